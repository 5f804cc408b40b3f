// The test-only stop points.
#include "util/StopPoint.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

struct StopRequest {
    std::string name; // empty: no stop requested
    long count = 1;
    long passed = 0;
};

StopRequest& request()
{
    static StopRequest wanted = [] {
        StopRequest r;
        const char* value = std::getenv("TESSARO_TEST_STOP_AT");
        if (!value || !*value)
            return r;
        const std::string text = value;
        const size_t colon = text.rfind(':');
        r.name = text.substr(0, colon);
        if (colon != std::string::npos)
            r.count = std::max(1L, std::strtol(text.c_str() + colon + 1, nullptr, 10));
        return r;
    }();
    return wanted;
}

} // namespace

void stopPointForTests(const char* name)
{
    StopRequest& wanted = request();
    if (wanted.name.empty() || wanted.name != name)
        return;
    if (++wanted.passed == wanted.count)
        std::raise(SIGSTOP);
}
