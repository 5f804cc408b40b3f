// Profiler hooks: deliberately empty.
#include "util/Profiler.h"

Profiler* mainProfiler = nullptr;

// Both hooks ignore the name and record nothing; records() stays an empty map.
void Profiler::beginScope(const std::string&) {}
void Profiler::endScope(const std::string&) {}

ProfileScope::ProfileScope(const char*) {}
ProfileScope::~ProfileScope() = default;
