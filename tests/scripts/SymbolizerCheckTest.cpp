// scripts/find-symbolizer.sh, which ./test.sh runs before anything is built: without a symbolizer
// the sanitizers' reports are bare addresses and no suppression can match, so the run stops at
// once with one line that names the package to install.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {
const std::string kCheck = TESSARO_SOURCE_DIR "/scripts/find-symbolizer.sh";

struct CheckRun {
    int status = -1;
    std::string output;  // standard output and error
};

CheckRun runCheck(std::vector<std::pair<std::string, std::string>> env)
{
    ChildSpec spec;
    spec.argv = {"/bin/bash", kCheck};
    spec.setEnv = std::move(env);
    CheckRun run;
    run.status = runChild(spec, run.output, std::chrono::seconds(60));
    return run;
}
}  // namespace

TEST(SymbolizerCheck, WithoutOneItStopsWithOneLineThatNamesThePackage)
{
    TempDir dir;
    dir.write("empty/.keep", "");
    dir.write("plain/llvm-symbolizer", "not a program\n");  // present but cannot be run
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const Case cases[] = {
        {"a PATH with neither clang nor a symbolizer", {{"PATH", dir.file("empty")}}},
        {"a named one that does not exist", {{"TESSARO_SYMBOLIZER", dir.file("missing/llvm-symbolizer")}}},
        {"a named one that cannot be run", {{"TESSARO_SYMBOLIZER", dir.file("plain/llvm-symbolizer")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckRun run = runCheck(c.env);
        EXPECT_EQ(run.status, 1);
        ASSERT_FALSE(run.output.empty());
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;  // one line
        EXPECT_NE(run.output.find("llvm-symbolizer"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("install the Debian package llvm-14"), std::string::npos) << run.output;
    }
}

TEST(SymbolizerCheck, PrintsTheNamedOneWhenItRuns)
{
    TempDir dir;
    dir.write("bin/llvm-symbolizer", "#!/bin/sh\necho 'llvm-symbolizer stand-in'\n");
    const std::string stub = dir.file("bin/llvm-symbolizer");
    ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
    const CheckRun run = runCheck({{"TESSARO_SYMBOLIZER", stub}});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, stub + "\n");
}
