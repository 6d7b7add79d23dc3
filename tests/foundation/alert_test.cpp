#include "foundation/alert.h"

#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <streambuf>
#include <string>

// The test programs run with the offscreen video driver: the system alert
// has no display and writes its texts to standard error.
class Alert : public testing::Test
{
  protected:
    void SetUp() override { xer.open(log_path); }
    void TearDown() override { xer.close(); }
    std::string log() { return TempDir::read(log_path); }
    TempDir dir;
    std::string log_path = dir.path() + "Log.txt";
};

TEST_F(Alert, WarningIsShownLoggedWithItsLocationAndReturns)
{
    testing::internal::CaptureStderr();
    int line = __LINE__ + 1;
    MACIBM_alert(0, "Cannot read the file!", "Custom Scenery:a.fac", "third", "fourth", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot read the file! Custom Scenery:a.fac\n\nthird fourth\n");
    EXPECT_EQ(log(), "Cannot read the file!\nCustom Scenery:a.fac\nthird\nfourth\n(" +
                         std::string(__FILE__) + " line " + std::to_string(line) + ")\n");

    // The program goes on, and a second warning is not taken for a nested one.
    testing::internal::CaptureStderr();
    MACIBM_alert(0, "again", "", "", "", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "again \n");
    EXPECT_NE(log().find("again\n\n\n\n("), std::string::npos);
}

TEST_F(Alert, LocatorIsPlainDecimal)
{
    const struct {
        const char* file;
        int line;
        const char* locator;
    } cases[] = {
        {"qm_init.cpp", 7, "(qm_init.cpp line 7)"},
        {"a.cpp", 0, "(a.cpp line 0)"},
        {"b.cpp", -12, "(b.cpp line -12)"},
        {"c.cpp", 2147483647, "(c.cpp line 2147483647)"},
    };
    for (const auto& c : cases) {
        xer.close();
        xer.open(log_path, std::ios::trunc);
        testing::internal::CaptureStderr();
        __MACIBM_alert(0, "x", "", "", "", 1, c.file, c.line);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(log(), std::string("x\n\n\n\n") + c.locator + "\n");
    }
}

// An alert may send the user to the log: what was written to it before the
// alert is in the file while the alert shows, on the system alert and on the
// in-window screen alike.
namespace
{
std::string g_log_path, g_log_at_alert;
void read_log_at_alert()
{
    g_log_at_alert = TempDir::read(g_log_path);
}
} // namespace

TEST_F(Alert, TheLogHoldsWhatWasWrittenBeforeTheAlertShows)
{
    g_log_path = log_path;
    MACIBM_hooks.message_box = [](const std::string&) {
        read_log_at_alert();
        return true;
    };
    MACIBM_hooks.alert_screen = [](int, const std::string&, const std::string&, const std::string&,
                                   const std::string&, int,
                                   const std::string&) { read_log_at_alert(); };
    for (int window : {0, 1}) {
        ogl_inited = window;
        g_log_at_alert = "not shown";
        const std::string line =
            "WARNING: we are missing the texture: t" + std::to_string(window) + ".png.\n";
        xer << line;
        MACIBM_alert(0, "Some scenery textures could not be loaded.", "",
                     "Please see the log.txt file for a detailed list of missing files.", "",
                     ALERT_warning);
        EXPECT_NE(g_log_at_alert.find(line), std::string::npos) << window << ": " << g_log_at_alert;
    }
    ogl_inited = 0;
    MACIBM_hooks.message_box = nullptr;
    MACIBM_hooks.alert_screen = nullptr;
}

// Kind 0 and kinds other than 1 and 2 are shown but never logged.
TEST_F(Alert, OtherKindsAreShownButNotLogged)
{
    for (int kind : {0, 3, -1}) {
        testing::internal::CaptureStderr();
        MACIBM_alert(0, "odd kind", "", "", "", kind);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "odd kind \n");
    }
    EXPECT_EQ(log(), "");
}

// With the window up and nothing to say, nothing is shown, yet a warning is
// still logged.
TEST_F(Alert, EmptyLinesWithTheWindowUpShowNothing)
{
    ogl_inited = 1;
    testing::internal::CaptureStderr();
    MACIBM_alert(0, "", "", "", "", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ogl_inited = 0;
    EXPECT_EQ(log().rfind("\n\n\n\n(", 0), 0u);
}

TEST(AlertDeathTest, FatalAlertIsLoggedAndEndsWithCodeOne)
{
    TempDir dir;
    std::string log_path = dir.path() + "Log.txt";
    int line = __LINE__ + 4;
    EXPECT_EXIT(
        {
            xer.open(log_path);
            MACIBM_alert(0, "Fatal one", "two", "three", "", 2);
            fprintf(stderr, "went on\n");
        },
        testing::ExitedWithCode(1), "^Fatal one two\n\nthree \n$");
    EXPECT_EQ(TempDir::read(log_path), "Fatal one\ntwo\nthree\n\n(" + std::string(__FILE__) +
                                           " line " + std::to_string(line) + ")\n");
}

// A log whose second flush raises an alert: code that runs while an alert
// is being handled (the first flush comes before the alert shows, the
// second writes its log entry). Everything written to it goes to standard
// error.
class NestingLog : public std::streambuf
{
  protected:
    int overflow(int c) override
    {
        if (c != EOF) fputc(c, stderr);
        return c;
    }
    int sync() override
    {
        if (++flushes == 2) MACIBM_alert(0, "nested", "warning", "", "", 1);
        return 0;
    }
    int flushes = 0;
};

// A nested alert is shown with the system alert, logged, and ends the
// program with code 1 even though it is only a warning.
TEST(AlertDeathTest, NestedAlertEndsTheProgram)
{
    EXPECT_EXIT(
        {
            static NestingLog nesting;
            static_cast<std::ios&>(xer).rdbuf(&nesting);
            MACIBM_alert(0, "outer", "warning", "", "", 1);
            fprintf(stderr, "went on\n");
        },
        testing::ExitedWithCode(1),
        "^outer warning\nouter\nwarning\n\n\n\\([^)]* line [0-9]+\\)\n"
        "nested warning\nnested\nwarning\n\n\n\\([^)]* line [0-9]+\\)\n$");
}

// In frame-rate test mode nothing is shown: every kind is logged, and a
// fatal alert ends the program at once.
TEST(AlertDeathTest, FrameRateTestModeOnlyLogs)
{
    TempDir dir;
    std::string log_path = dir.path() + "Log.txt";
    const char* argv[] = {"veldmark", "--fps_test=123"};
    EXPECT_EXIT(
        {
            cmdline.init_unix(2, argv);
            xer.open(log_path);
            for (int kind : {0, 1, 3})
                __MACIBM_alert(0, "k" + std::to_string(kind), "", "", "", kind, "f.cpp", 1);
            __MACIBM_alert(0, "k2", "", "", "", 2, "f.cpp", 2);
            fprintf(stderr, "went on\n");
        },
        testing::ExitedWithCode(1), "^$");
    EXPECT_EQ(TempDir::read(log_path), "k0\n\n\n\n(f.cpp line 1)\nk1\n\n\n\n(f.cpp line 1)\n"
                                       "k3\n\n\n\n(f.cpp line 1)\nk2\n\n\n\n(f.cpp line 2)\n");
}
