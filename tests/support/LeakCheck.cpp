// The test program under LeakSanitizer: no leak check when it ends, unless TESSARO_TEST_LEAKS is
// set. The program launches the app many times in one process; each launch's singletons, meant
// to live until their process ends, are left behind by the next launch, and the fixtures keep
// views as the app does (views are never deleted), so a check at exit would list every earlier
// launch. Leaks are checked where one process is one run: the tessaro program that the tests
// start (the sanitizer build's own program) and the fuzz targets. A single test can still be
// checked: TESSARO_TEST_LEAKS=1 tessaro_tests --gtest_filter=...
#include <cstdlib>

extern "C" int __lsan_is_turned_off()
{
    return std::getenv("TESSARO_TEST_LEAKS") == nullptr ? 1 : 0;
}
