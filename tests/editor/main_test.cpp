// The veldmark executable, run from a private copy of it: its install folder
// is the folder it sits in, where it writes its logs.
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

struct RunResult {
    int status = -1;
    std::string out;
};

// Copies the executable into the folder and runs it there with the arguments,
// after the command prefix `env` (e.g. "env -u NAME").
RunResult run_copy(const TempDir& dir, const std::string& args, const std::string& env = "")
{
    namespace fs = std::filesystem;
    const std::string exe = dir.path() + "veldmark";
    if (!fs::exists(exe)) fs::copy_file(std::string(VELDMARK_DEMO_DIR) + "/veldmark", exe);
    RunResult r;
    FILE* p = popen((env + " '" + exe + "' " + args + " </dev/null").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string real_folder(const TempDir& dir)
{
    char real[PATH_MAX];
    return realpath(dir.path().c_str(), real) ? std::string(real) + "/" : dir.path();
}

} // namespace

TEST(Main, HelpPrintsTheUsageAndEndsWithStatusZero)
{
    TempDir dir;
    const RunResult r = run_copy(dir, "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: Aviorne [options...]\n", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    const std::string log = TempDir::read(dir.path() + "Log.txt");
    EXPECT_NE(log.find("\n     '--help'\n"), std::string::npos) << log;
}

TEST(Main, HelpEndsWithStatusZeroWhereTheGlDriverTriesTheHardware)
{
    // Without the tests' software-renderer setting the GL driver first tries
    // a hardware path that isn't there; what that leaves behind in the
    // dynamic loader is no leak of the program's (a sanitized build would
    // end with the leak checker's code 66).
    TempDir dir;
    const RunResult r = run_copy(dir, "-h", "env -u LIBGL_ALWAYS_SOFTWARE -u LP_NUM_THREADS");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: Aviorne [options...]\n", 0), 0u) << r.out;
}

TEST(Main, RunWritesBothLogsInTheInstallFolder)
{
    TempDir dir;
    dir.write("Log.txt", "old log");
    dir.write("Data.txt", "old data");
    // Without "--force_run" the software renderer of the tests is refused:
    // start-up ends with the graphics alert, which frame-rate test mode only
    // logs, and exits with status 1.
    const RunResult r = run_copy(dir, "--no_vbos --fps_test=123");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string log = TempDir::read(dir.path() + "Log.txt");
    const std::string first = "log.txt for Aviorne 8.50 Veldmark  build 85017 compiled on ";
    EXPECT_EQ(log.rfind(first, 0), 0u) << log;
    const std::string options = "\nQ-System folder=" + real_folder(dir) +
                                " case sensitive=1\n"
                                "     '--no_vbos'\n"
                                "     '--fps_test'='123'\n";
    const size_t at = log.find(options);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("\nI could not set up the graphics for Aviorne!", at), std::string::npos)
        << log;
    EXPECT_EQ(TempDir::read(dir.path() + "Data.txt"), "");
}
