/*
 * Checks how errors in scenery files reach the user and the log. The fixture opens a log in a
 * temporary folder, registers one custom and one default package, and puts a recorder in place of
 * the message box. Each test then reports errors against chosen file paths and compares the
 * recorded alerts, the log text and the per-package marks. Fatal reports end the program, so they
 * run as death tests with the recorder taken out. The hook and the package lists are globals, so
 * they have to be set before a report and cleared after each test.
 */
#include "packages/scenery_errors.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "packages/scenery_packages.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Lies outside the fixture because the hook's lambda captures nothing and so can reach only
// variables with static storage.
std::vector<std::string> shown_alerts;

class SceneryErrors : public testing::Test
{
  protected:
    void SetUp() override
    {
        xer.open(dir.path() + "Log.txt");
        shown_alerts.clear();
        MACIBM_hooks.message_box = [](const std::string& text) {
            shown_alerts.push_back(text);
            return true;
        };
        // The three lists run in parallel by index: entry 0 is the custom package North, entry 1
        // the default package West. They have to change together, and a problem mark of 0 means
        // that the package hasn't alerted yet.
        scenery_packages = {"Custom Scenery/North/", "Resources/default scenery/West/"};
        package_problems = {0, 0};
        package_is_custom = {1, 0};
    }
    void TearDown() override
    {
        MACIBM_hooks.message_box = nullptr;
        scenery_packages.clear();
        package_problems.clear();
        package_is_custom.clear();
        xer.close();
    }
    std::string log()
    {
        // Entries may still be buffered, so they are flushed before the file is read back.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    // Has to be declared before inst, which is built from its path and, as members are destroyed
    // in reverse order, goes first.
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
};

const std::string first_line = "Error loading the scenery package:";
const std::string last_line = "Please see the log.txt file for detailed error information.";

// The system alert's text: the first two lines, a blank line, the last two.
std::string alert_text(const std::string& second, const std::string& third)
{
    return first_line + " " + second + "\n\n" + third + " " + last_line;
}

// A death test's pattern that matches the text as it is.
std::string literal(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        // Puts a backslash before each character special to a regular expression, so "log.txt"
        // becomes "log\.txt" and its dot matches a dot alone.
        if (std::string("\\.^$|()[]{}*+?").find(ch) != std::string::npos) out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

TEST_F(SceneryErrors, NonFatalReportsLogEveryTimeAndAlertOncePerPackage)
{
    const std::string problem = "The scenery may not look correct.";
    // Six reports follow but only four alerts: this one for North, the one for West and both for
    // apt.dat. The a.net report and the prefix report fall to North, which has alerted by then.
    __DSF_NonFatalError("reader.cpp", 12, "Custom Scenery/North/library.txt", "bad %s %d", "x", 7);
    __DSF_NonFatalError("reader.cpp", 13, "Custom Scenery/North/a.net", "plain 100%% text");
    __DSF_NonFatalError("reader.cpp", 14, "Resources/default scenery/West/b.pol", "third");
    // Outside every package, such as the default airport data: every time.
    __DSF_NonFatalError("apt.cpp", 1, "Resources/Earth nav data/apt.dat", "outside");
    __DSF_NonFatalError("apt.cpp", 2, "Resources/Earth nav data/apt.dat", "outside");
    // A file path that is a prefix of a package path matches that package.
    __DSF_NonFatalError("x.cpp", 3, "Custom Scenery/No", "prefix");

    // A package's one alert names its first file in error and the message.
    const std::string first = problem + " The first error is in ";
    EXPECT_EQ(shown_alerts, std::vector<std::string>(
                                {alert_text("Custom Scenery/North/",
                                            first + "Custom Scenery/North/library.txt: bad x 7"),
                                 alert_text("Resources/default scenery/West/",
                                            first + "Resources/default scenery/West/b.pol: third"),
                                 alert_text("Resources/Earth nav data/apt.dat", problem),
                                 alert_text("Resources/Earth nav data/apt.dat", problem)}));
    // North has had three reports and its mark is still 1, so the mark is a flag and not a count.
    EXPECT_EQ(package_problems, std::vector<int>({1, 1}));

    // The comparison below cuts the log at the start of the first line that holds
    // "scenery_errors.cpp line", so it doesn't depend on the source line number given there.
    const std::string l = log();
    // The report, then the alert's own log entry.
    EXPECT_EQ(l.substr(0, l.rfind('\n', l.find("scenery_errors.cpp line")) + 1),
              "***Error with scenery file \"Custom Scenery/North/library.txt\" (reader.cpp: 12.)\n"
              "  bad x 7\n" +
                  first_line + "\nCustom Scenery/North/\n" + first +
                  "Custom Scenery/North/library.txt: bad x 7\n" + last_line + "\n");
    // A format without conversions is logged as it is printed.
    EXPECT_NE(l.find("***Error with scenery file \"Custom Scenery/North/a.net\" (reader.cpp: 13.)\n"
                     "  plain 100% text\n***Error"),
              std::string::npos)
        << l;
    // This report raised no alert, yet it has to be in the log.
    EXPECT_NE(l.find("(x.cpp: 3.)\n  prefix\n"), std::string::npos) << l;

    // A new scan clears the marks: each package may alert once again.
    package_problems = {0, 0};
    shown_alerts.clear();
    // The alert now names a.net, since the first file in error is counted from the cleared marks
    // and not from the earlier library.txt.
    __DSF_NonFatalError("reader.cpp", 15, "Custom Scenery/North/a.net", "again");
    EXPECT_EQ(shown_alerts,
              std::vector<std::string>({alert_text("Custom Scenery/North/",
                                                   first + "Custom Scenery/North/a.net: again")}));

    // With no packages every report lies outside every package.
    scenery_packages.clear();
    package_problems.clear();
    package_is_custom.clear();
    shown_alerts.clear();
    __DSF_NonFatalError("reader.cpp", 16, "Custom Scenery/North/a.net", "none");
    __DSF_NonFatalError("reader.cpp", 17, "Custom Scenery/North/a.net", "none");
    // Without a package the alert's second line is the file's own path, and the part about the
    // first error is left out.
    EXPECT_EQ(shown_alerts,
              std::vector<std::string>(2, alert_text("Custom Scenery/North/a.net", problem)));
}

TEST_F(SceneryErrors, LongMessagesAreCutToTheBuffer)
{
    const std::string long_text(10000, 'z');
    __DSF_NonFatalError("r.cpp", 1, "x.txt", "%s", long_text.c_str());
    // The two blanks before and the line break after fix the length: of 10000 characters exactly
    // 4095 remain, which with the ending null fill 4096 bytes.
    EXPECT_NE(log().find("  " + std::string(4095, 'z') + "\n"), std::string::npos);
}

TEST_F(SceneryErrors, FatalReportsNameTheCure)
{
    // EXPECT_EXIT matches its pattern against the child's stderr. The recorder would keep the text
    // in a vector there, so it is taken out.
    MACIBM_hooks.message_box = nullptr;
    struct Case {
        // The second line is the package path, or the file itself outside every package. The third
        // depends on package_is_custom: North is 1 and may be removed, West is 0 and calls for a
        // reinstall. The double blank after "custom" is part of the expected text.
        const char* file;
        const char* second;
        const char* third;
    } cases[] = {
        {"Custom Scenery/North/x.net", "Custom Scenery/North/",
         "Aviorne cannot run with this package installed - you may need to remove the custom  "
         "scenery package."},
        {"Resources/default scenery/West/x.net", "Resources/default scenery/West/",
         "Aviorne cannot run with this package installed - You may need to reinstall Aviorne."},
        {"Resources/roads.net", "Resources/roads.net",
         "Aviorne cannot run with this corrupt file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EXIT(__DSF_FatalError("r.cpp", 9, c.file, "broken"), testing::ExitedWithCode(1),
                    literal(alert_text(c.second, c.third)));
    }
    // The report reaches the log before the program ends.
    EXPECT_EXIT({ __DSF_FatalError("r.cpp", 9, "Resources/roads.net", "broken %d", 5); },
                testing::ExitedWithCode(1), "");
    // The child wrote to the log file and has exited by now, so the parent reads what was on disk
    // at its end. The alert's first line has to follow the report directly.
    EXPECT_NE(log().find("***Error with scenery file \"Resources/roads.net\" (r.cpp: 9.)\n  "
                         "broken 5\nError loading the scenery package:\n"),
              std::string::npos)
        << log();
}

// The alert sends the user to the log: the report is in the file while the
// alert shows.
TEST_F(SceneryErrors, TheReportIsInTheLogWhenItsAlertShows)
{
    // Static so that the lambda, which captures nothing, can use them. They are assigned in
    // separate statements because an initialiser would run just once, though the folder changes if
    // the test is repeated.
    static std::string log_path, at_alert;
    log_path = dir.path() + "Log.txt";
    at_alert.clear();
    // Reads the file directly, without the flush that log() does, so the report is found only if
    // it was written out before the alert was raised.
    MACIBM_hooks.message_box = [](const std::string&) {
        at_alert = TempDir::read(log_path);
        return true;
    };
    // The marks are fresh from SetUp, so this first report for North is sure to raise an alert.
    DSF_NonFatalError("Custom Scenery/North/Earth nav data/+30-120/+34-118.dsf",
                      "The DSF file can't be read: %s.", "bad header");
    EXPECT_NE(at_alert.find("***Error with scenery file \"Custom Scenery/North/Earth nav "
                            "data/+30-120/+34-118.dsf\""),
              std::string::npos)
        << at_alert;
    EXPECT_NE(at_alert.find("  The DSF file can't be read: bad header.\n"), std::string::npos)
        << at_alert;
}
