/*
 * Checks how command line arguments become stored options, log lines and, for help, the end of the
 * program. The parsing tests run with the global log xer open on a temporary file. Where the log
 * matters its whole text is compared, so wording and order count. The usage text is checked
 * without parsing.
 */
#include "foundation/cmdline.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Runs init_unix over the arguments with the log on a private file.
struct Parsed {
    TempDir dir;
    UTL_cmdline cl;
    std::string log;
    explicit Parsed(std::vector<const char*> args)
    {
        // The first argument stands for the program's own path, not an option, so it shows in none
        // of the expected logs.
        args.insert(args.begin(), "/x/veldmark");
        xer.open(dir.path() + "Log.txt");
        cl.init_unix((int)args.size(), args.data());
        xer.close();
        log = TempDir::read(dir.path() + "Log.txt");
    }
};

} // namespace

TEST(Cmdline, OptionsAreStoredAndLogged)
{
    // An argument is split at its first '=', so "a=b=c" gives the name "a" and the value "b=c". An
    // empty value is logged like no value, and the later of two values for one name stays.
    const struct {
        std::vector<const char*> args;
        std::vector<std::pair<const char*, const char*>> options;
        const char* log;
    } cases[] = {
        {{}, {}, ""},
        {{"--no_vbos"}, {{"--no_vbos", ""}}, "     '--no_vbos'\n"},
        {{"--fps_test=123"}, {{"--fps_test", "123"}}, "     '--fps_test'='123'\n"},
        {{"--no_vbos="}, {{"--no_vbos", ""}}, "     '--no_vbos'\n"},
        {{"a=b=c"}, {{"a", "b=c"}}, "     'a'='b=c'\n"},
        {{"=x"}, {{"", "x"}}, "     ''='x'\n"},
        {{"-psn_0_1234", "--force_run"},
         {{"-psn_0_1234", ""}, {"--force_run", ""}},
         "     '-psn_0_1234'\n     '--force_run'\n"},
        {{"--fps_test=1", "--fps_test=2"},
         {{"--fps_test", "2"}},
         "     '--fps_test'='1'\n"
         "WARNING: command line option --fps_test=2included twice.\n"
         "     '--fps_test'='2'\n"},
    };
    for (const auto& c : cases) {
        Parsed p(c.args);
        EXPECT_EQ(p.log, c.log);
        for (const auto& o : c.options) {
            EXPECT_EQ(p.cl.has_option(o.first), 1) << o.first;
            EXPECT_EQ(p.cl.get_option(o.first), o.second) << o.first;
        }
    }
}

TEST(Cmdline, AbsentOptionsAreNotAddedByAsking)
{
    Parsed p({"--No_vbos"});
    // Asked before has_option on purpose: a lookup that inserted the missing name would make the
    // next line see it.
    EXPECT_EQ(p.cl.get_option("--no_vbos"), "");
    EXPECT_EQ(p.cl.has_option("--no_vbos"), 0); // names keep their case
    EXPECT_EQ(p.cl.has_option("--No_vbos"), 1);
}

TEST(Cmdline, OneStringOfOptions)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    UTL_cmdline cl;
    // Any run of blanks separates words, and the first word is already an option. "=c" has no name
    // and is dropped here, whereas init_unix stores "=x" under the empty name.
    cl.init_win("  --a=1\t--b  =c --d\n");
    xer.close();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt"), "     '--a'='1'\n     '--b'\n     '--d'\n");
    EXPECT_EQ(cl.get_option("--a"), "1");
    EXPECT_EQ(cl.has_option("--b"), 1);
    EXPECT_EQ(cl.has_option(""), 0);
}

TEST(CmdlineDeathTest, HelpEndsTheProgramAfterEveryOptionIsLogged)
{
    for (const char* help : {"-h", "--help"}) {
        TempDir dir;
        const std::string log = dir.path() + "Log.txt";
        auto run = [&] {
            const char* args[] = {"/x/veldmark", "--x", help, "--y=1"};
            xer.open(log);
            UTL_cmdline cl;
            cl.init_unix(4, args);
        };
        // The lambda runs in a child process, so the log is read from disk afterwards. '--y' comes
        // after the help option, and its line shows that help waits until all arguments are read.
        EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
        EXPECT_EQ(TempDir::read(log),
                  "     '--x'\n     '" + std::string(help) + "'\n     '--y'='1'\n");
    }
}

TEST(Cmdline, UsageTextListsItsSectionsInOrder)
{
    const std::string u = UTL_cmdline::usage();
    EXPECT_EQ(u.rfind("Usage: Aviorne [options...]\n\n", 0), 0u);
    size_t at = 0;
    for (const char* entry :
         {"\n--help\n-h\n", "\nOPTIONS TO DISABLE HARDWARE ACCELERATION\n", "\n--no_vbos\n",
          "\n--no_sprites\n", "\n--no_pixel_counters\n", "\n--no_aniso_filtering\n",
          "\n--no_hw_mipmap\n", "\n--no_fshaders\n", "\n--no_vshaders\n",
          "\nOPTIONS TO ENABLE INCOMPATIBLE HARDWARE ACCELERATION\n", "\n--use_vbos\n",
          "\n--use_sprites\n", "\n--use_fshaders\n", "\n--use_vshaders\n",
          "\n--ati_always_fast_lights\n", "\n--force_run\n", "\nFRAMERATE TEST\n",
          "\n--fps_test=n\n", "\n--require_fps=n\n"}) {
        const size_t found = u.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry;
        // Steps past one character only, because the line break closing this entry may also open
        // the next one.
        at = found + 1;
    }
    EXPECT_NE(u.back(), '\n'); // the printer adds the line break
}
