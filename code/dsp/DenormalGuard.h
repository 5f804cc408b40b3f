// DenormalGuard: flushes denormal floats to zero for the life of a scope (the audio block).
// A decaying filter, envelope or delay tail otherwise crawls through denormal numbers, which
// the processor handles many times slower than normal ones.
#pragma once

class DenormalGuard {
public:
#if defined(__SSE__)
    DenormalGuard() : _saved(__builtin_ia32_stmxcsr())
    {
        __builtin_ia32_ldmxcsr(_saved | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard() { __builtin_ia32_ldmxcsr(_saved); }

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned _saved;
#else
    DenormalGuard() = default;
#endif
public:
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};
