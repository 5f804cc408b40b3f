// Whether this build runs under AddressSanitizer (gcc or clang): the program and the apps it
// starts then run several times slower, and a bound that stands for a promise of the built app
// (a time a musician waits) holds only outside it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TESSARO_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARO_TESTS_UNDER_ASAN 1
#endif
#endif

#ifdef TESSARO_TESTS_UNDER_ASAN
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif
