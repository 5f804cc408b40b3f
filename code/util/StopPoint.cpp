// The test-only stop points.
#include "util/StopPoint.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct StopRequest {
    std::string name;
    long count = 1;
    long passed = 0;
};

// The points asked for, in the order named; empty in every ordinary run.
std::vector<StopRequest>& requests()
{
    // Runs once, at the first call: the variable is read once, and later changes to it are
    // ignored.
    static std::vector<StopRequest> wanted = [] {
        std::vector<StopRequest> list;
        const char* value = std::getenv("TESSARO_TEST_STOP_AT");
        if (!value)
            return list;
        const std::string text = value;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find(',', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string item = text.substr(start, end - start);
            start = end + 1;
            if (item.empty())
                continue;
            StopRequest r;
            // The last colon splits name from count: "save:3" gives "save" and 3; without a colon
            // the count stays 1, and a count reading 0 or less becomes 1.
            const size_t colon = item.rfind(':');
            r.name = item.substr(0, colon);
            if (colon != std::string::npos)
                r.count = std::max(1L, std::strtol(item.c_str() + colon + 1, nullptr, 10));
            list.push_back(r);
        }
        return list;
    }();
    return wanted;
}

} // namespace

void stopPointForTests(const char* name)
{
    std::vector<StopRequest>& wanted = requests();
    if (wanted.empty())
        return;
    bool stop = false;
    // No break at a match: each entry of that name counts its own passes, so "p:1,p:2" stops at
    // both the first and the second pass.
    for (StopRequest& r : wanted)
        if (r.name == name && ++r.passed == r.count)
            stop = true;
    if (stop)
        std::raise(SIGSTOP);
}
