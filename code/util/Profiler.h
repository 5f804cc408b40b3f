// Named profiling scopes. The hooks record nothing; the names mark the sections of the
// frame and the audio block ("frame", "gfx", "dsp:events", "dsp:voices", ...) for tools
// that attach to them.
#pragma once

#include <map>
#include <string>

class Profiler {
public:
    struct Record {
        double totalSeconds = 0.0;
        int count = 0;
    };

    void beginScope(const std::string& name);
    void endScope(const std::string& name);

    const std::map<std::string, Record>& records() const { return _records; }

private:
    std::map<std::string, Record> _records;
};

class ProfileScope {
public:
    explicit ProfileScope(const char* name);
    ~ProfileScope();

private:
    std::string _name;
};

// The app's profiler: App::init creates it, it is never destroyed.
extern Profiler* mainProfiler;
