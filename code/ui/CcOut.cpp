// Control Change out for named parameters: the replaceable sink.
#include "ui/CcOut.h"

namespace {
CcOutSink* ccOutSink = nullptr;
}

void sendCcForParam(const std::string& name, float value)
{
    if (ccOutSink)
        ccOutSink->sendCcForParam(name, value);
}

CcOutSink* setCcOutSink(CcOutSink* sink)
{
    CcOutSink* previous = ccOutSink;
    ccOutSink = sink;
    return previous;
}
