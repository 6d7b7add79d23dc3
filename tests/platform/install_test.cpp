/*
 * Checks how the program finds its install folder, names processors, writes its log header and
 * prepares its tables and signals at start-up. The folder, processor and header tests feed in
 * literal values and compare exact text; the others look at the running process and its machine.
 * Globals such as g_case_sensitive and the lookup tables outlive a test, so a change made in one
 * can reach the next in the same process. The file-size test runs in a child process, which keeps
 * its limit and signal settings out of the rest.
 */
#include "platform/install.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TEST(Install, InstallFolderOfTheExecutable)
{
    // A bundle path is cut at the last "/Contents/MacOS/", and the component before it goes too.
    // The third path holds that part twice: cutting the second one and then "MacOS" leaves
    // "/x/Q-System/Veldmark.app/Contents/", where cutting at the first would leave "/x/Q-System/".
    // A program directly under the root gives an empty string, not "/".
    const struct {
        const char* exe;
        const char* folder;
    } cases[] = {
        {"/Users/a/Q-System/Veldmark.app/Contents/MacOS/Veldmark", "/Users/a/Q-System/"},
        {"/Users/a/Q-System/Veldmark", "/Users/a/Q-System/"},
        {"/x/Q-System/Veldmark.app/Contents/MacOS/Contents/MacOS/V",
         "/x/Q-System/Veldmark.app/Contents/"},
        {"/home/me/Q System/build/demo/veldmark", "/home/me/Q System/build/demo/"},
        {"Disk:Q-System:Veldmark", "Disk:Q-System:"},
        {"/Veldmark", ""},
        {"/a/", ""},
        {"ab", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MACIBM_install_folder_of(c.exe), c.folder) << c.exe;
}

TEST(Install, AppPathIsTheFolderOfThisProgram)
{
    // Starts non-empty to show that the call replaces the string and doesn't append to it.
    std::string path = "old";
    MACIBM_set_app_path(&path);
    char real[PATH_MAX];
    // realpath resolves symbolic links and gives no trailing slash, hence the one added below.
    ASSERT_NE(realpath(VELDMARK_BINARY_DIR "/tests", real), nullptr);
    EXPECT_EQ(path, std::string(real) + "/");
    EXPECT_EQ(g_case_sensitive, 1);
    g_case_sensitive = 0;
}

TEST(Install, ProcessorNames)
{
    // A code that matches no name falls back on its bytes: four printable characters are shown as
    // they are, a top byte of 0x69 ('i') gives the unknown intel text, and the rest, 0 included,
    // count as PowerPC.
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x108, " (G3) "},
        {0x10C, " (G4) "},
        {0x13C, " (G5/FX) "},
        {0x69343836, " (i486) "},      // 'i486'
        {0x69787878, " (X86) "},       // 'ixxx'
        {0x69356976, " (Pentium 4) "}, // 'i5iv'
        {0x61626364, " (abcd) "},      // 'abcd'
        {0x12345678, " (unknown PowerPC) "},
        {0x69000001, " (unknown intel) "},
        {0, " (unknown PowerPC) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MACIBM_cpu_name(c.code), c.name) << c.code;
}

TEST(Install, LogHeaderPiecesInTheirOrder)
{
    ScopedInstallFolder inst("/x/Q-System/");
    MACIBM_sysinfo info;
    info.os_name = "Linux";
    info.os_version[0] = 6;
    info.os_version[1] = 1;
    info.cpu_known = true;
    info.cpu_type = 0x69787878;
    info.cpu_mhz = 2400;
    info.ram_mb = 512;
    const std::string h = MACIBM_log_header(info);
    const std::string first = "log.txt for Aviorne 8.50 Veldmark  build 85017 compiled on ";
    EXPECT_EQ(h.compare(0, first.size(), first), 0) << h;
    const size_t end_of_first = h.find('\n');
    ASSERT_NE(end_of_first, std::string::npos);
    // Only the width of the build stamp is checked, as its value changes with each build: 11
    // characters of date, a space and 8 of time make 20.
    EXPECT_EQ(end_of_first, first.size() + 20); // "Oct 13 2006 16:34:05"
    // The type is printed in decimal, 0x69787878 being 1769502840. The third part of the version
    // was never set and shows as a question mark.
    const std::string tail = "\n\nLinux 6.1.?\nCPU type: 1769502840 (X86) CPU speed (mhz): "
                             "2400Bus speed (mhz): ?RAM (MB): 512\n"
                             "Q-System folder=/x/Q-System/ case sensitive=1\n";
    // Must stop the test here: with a shorter header the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(h.size(), tail.size());
    EXPECT_EQ(h.substr(h.size() - tail.size()), tail);
    // The tail holds five of these newlines, so three come before it.
    EXPECT_EQ(std::count(h.begin(), h.end(), '\n'), 8);

    info = MACIBM_sysinfo();
    const std::string unknown = "\n\n? ?.?.?\nCPU type: ? (unknown PowerPC) CPU speed (mhz): "
                                "?Bus speed (mhz): ?RAM (MB): ?\n";
    EXPECT_NE(MACIBM_log_header(info).find(unknown), std::string::npos);
}

TEST(Install, SystemFiguresOfThisMachine)
{
    const MACIBM_sysinfo info = MACIBM_query_sysinfo();
    EXPECT_EQ(info.os_name, "Linux");
    EXPECT_GE(info.os_version[0], 2);
    EXPECT_TRUE(info.cpu_known);
    EXPECT_GT(info.ram_mb, 0);
}

TEST(Install, StartUpTables)
{
    MACIBM_init_tables();
    // Aligning the start may skip some bytes of the storage, so the next two checks make sure that
    // the full scratch_array_size still fits behind it.
    EXPECT_EQ((uintptr_t)scratch_array % 16, 0u);
    EXPECT_GE(scratch_array, scratch_array_storage);
    EXPECT_LE(scratch_array + scratch_array_size,
              scratch_array_storage + sizeof scratch_array_storage);
    // The extremes start swapped, so that entries between 0 and 1 pull them apart.
    float lo = 1, hi = 0;
    for (float r : randrat) {
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 0.9999f);
    EXPECT_GT(hi, 0.9f); // really spread over the range
    // The tables are indexed in whole degrees, and 360 is an entry of its own, not wrapped to 0.
    EXPECT_FLOAT_EQ(lookup_sin[90], 1.0f);
    EXPECT_FLOAT_EQ(lookup_cos[180], -1.0f);
    EXPECT_FLOAT_EQ(lookup_sin[30], 0.5f);
    EXPECT_NEAR(lookup_cos[360], 1.0f, 1e-6f);
}

// Past the file-size limit a write fails with EFBIG, as one on a full disk
// fails with ENOSPC, and the program goes on to report it: start-up ignores
// the signal that would end it. The child starts as the program does from a
// shell, with the signal's default disposition, under a limit of 4 KB; the
// first write is cut at the limit, the next one fails.
TEST(Install, WritePastTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    TempDir dir;
    const std::string file = dir.path() + "big";
    // The order in the child matters: MACIBM_init_process comes after the default disposition is
    // set, or that would undo its work and the signal would end the child before it could exit
    // with 0. Only the soft limit is lowered. Of the 6000 bytes the first write stores 4096, which
    // leaves the offset at the limit, so the second can store nothing and returns -1. The parent
    // matches the text that the child prints to stderr.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            MACIBM_init_process();
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const std::string bytes(6000, 'x');
            const ssize_t first = write(fd, bytes.data(), bytes.size());
            const ssize_t next = write(fd, bytes.data(), bytes.size());
            fprintf(stderr, "wrote %zd, then %zd: %s\n", first, next, strerror(errno));
            _exit(0);
        },
        testing::ExitedWithCode(0), "wrote 4096, then -1: File too large");
}
