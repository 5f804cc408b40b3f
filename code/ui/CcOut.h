// Control Change out for named parameters: knobs, toggles and switches report a value the user
// set by touch here, and the CC table sends the controller mapped to that name (if any).
//
// Until a sink is installed nothing is sent. Main thread (touch handlers); the sink is
// installed once at start-up, or by a test around its run.
#pragma once

#include <string>

class CcOutSink {
public:
    virtual ~CcOutSink() = default;
    // value 0..1 as the widget holds it; the sink scales and clamps.
    virtual void sendCcForParam(const std::string& name, float value) = 0;
};

// Sends the Control Change mapped to the parameter name through the installed sink.
void sendCcForParam(const std::string& name, float value);
// Installs sink (not owned; null for none) and returns the one it replaces.
CcOutSink* setCcOutSink(CcOutSink* sink);
