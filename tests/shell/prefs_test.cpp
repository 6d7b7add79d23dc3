#include "shell/prefs.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace
{

const char* display_file = "Resources/preferences/Res Q-System.prf";
const char* settings_file = "Resources/preferences/Set Veldmark.prf";

// The display fields as start-up leaves them before the preferences are read.
struct DisplayPrefs : ::testing::Test {
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    state_guard kept{mnw, xtim};
    DisplayPrefs()
    {
        mnw = mnw_struct();
        mnw.lang = -1;
        mnw.x_res_req = 1024;
        mnw.y_res_req = 768;
        mnw.col_res_req = 32;
    }
};

struct SettingsPrefs : ::testing::Test {
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    state_guard kept{stg};
    SettingsPrefs()
    {
        stg = stg_class();
        mkdir((dir.path() + "Resources").c_str(), 0755);
        mkdir((dir.path() + "Resources/preferences").c_str(), 0755);
    }
};

} // namespace

TEST_F(DisplayPrefs, KeysReachTheirFieldsWithTheCorrections)
{
    const struct {
        const char* lines; // after the header
        int x, y, col, set_res, lang, alias;
    } cases[] = {
        {"", 1024, 768, 32, 0, -1, 0},
        {"_x_res_req 800\n_y_res_req 10000\n", 1024, 768, 32, 0, -1, 0},
        {"_x_res_req 9999\n_y_res_req 9999\n", 9999, 9999, 32, 0, -1, 0},
        {"_x_res_req 1280\n_y_res_req 1024\n_col_res_req 16\n_set_res 1\n", 1280, 1024, 16, 1, -1,
         0},
        {"_lang 6\n", 1024, 768, 32, 0, 0, 0},
        {"_lang 9\n_alias_req 9\n", 1024, 768, 32, 0, 9, 9},
        {"_lang 2\n\n\n_lang 3\n", 1024, 768, 32, 0, 3, 0},              // the later line wins
        {"_alias_req\n_lang   \t 4 trailing\n", 1024, 768, 32, 0, 4, 0}, // no value reads as 0
        {"_x_res_req abc\n", 1024, 768, 32, 0, -1, 0},                   // 0, then corrected
        {"_col_res_req 24\r\n_set_res 1\r\n", 1024, 768, 24, 1, -1, 0},
        {"_unknown 5\n_alias_req 2", 1024, 768, 32, 0, -1, 2}, // no final line feed
    };
    for (const auto& c : cases) {
        mnw = mnw_struct();
        mnw.lang = -1;
        mnw.x_res_req = 1024;
        mnw.y_res_req = 768;
        mnw.col_res_req = 32;
        dir.write(display_file, std::string("A\n8500 version\n") + c.lines);
        pref.IO_set(pref_op_display, 0);
        EXPECT_EQ(mnw.x_res_req, c.x) << c.lines;
        EXPECT_EQ(mnw.y_res_req, c.y) << c.lines;
        EXPECT_EQ(mnw.col_res_req, c.col) << c.lines;
        EXPECT_EQ(mnw.set_res, c.set_res) << c.lines;
        EXPECT_EQ(mnw.lang, c.lang) << c.lines;
        EXPECT_EQ(mnw.alias_req, c.alias) << c.lines;
    }
}

TEST_F(DisplayPrefs, EveryKeyIsRead)
{
    dir.write(display_file, "I\n8500 version whatever\n"
                            "_x_res_req 1600\n_y_res_req 1200\n_col_res_req 16\n_set_res 1\n"
                            "_lang 1\n_alias_req 3\n_keylist_up 0\n_sec_mon_inuse 1\n"
                            "_prefs_found 1\n_prd_FM 0.010000\n_prd_UI 0.050000\n");
    pref.IO_set(pref_op_display, 0);
    EXPECT_EQ(mnw.x_res_req, 1600);
    EXPECT_EQ(mnw.y_res_req, 1200);
    EXPECT_EQ(mnw.col_res_req, 16);
    EXPECT_EQ(mnw.set_res, 1);
    EXPECT_EQ(mnw.lang, 1);
    EXPECT_EQ(mnw.alias_req, 3);
    EXPECT_EQ(mnw.keylist_up, 0);
    EXPECT_EQ(mnw.sec_mon_inuse, 1);
    EXPECT_EQ(mnw.prefs_found, 1);
    EXPECT_FLOAT_EQ(xtim.prd_FM, 0.01f);
    EXPECT_FLOAT_EQ(xtim.prd_UI, 0.05f);
}

TEST_F(DisplayPrefs, ABadOrMissingFileChangesNothing)
{
    const char* files[] = {
        nullptr, // no file at all
        "",      "B\n8500 version\n_set_res 1\n", "A\n8400 version\n_set_res 1\n", "A\n",
    };
    for (const char* f : files) {
        if (f) dir.write(display_file, f);
        pref.IO_set(pref_op_display, 0);
        EXPECT_EQ(mnw.set_res, 0) << (f ? f : "(none)");
        EXPECT_EQ(mnw.x_res_req, 1024);
        EXPECT_EQ(mnw.lang, -1);
        EXPECT_EQ(mnw.keylist_up, 1);
    }
}

TEST_F(SettingsPrefs, WrittenByteForByteInKeyOrder)
{
    stg.plot_objects = 1;
    stg.plot_roads = 0;
    stg.plot_soft = 1;
    stg.plot_2D = -3;
    strcpy(stg.facade_file_name, "Custom Scenery:my town:house 1.fac");
    pref.IO_set(pref_op_settings, 1);
    EXPECT_EQ(TempDir::read(dir.path() + settings_file),
              "A\n8500 version\n"
              "_planet 0\n_lon_wes -118.000000\n_lat_sou 34.000000\n"
              "_map_is_3d 0\n_viewer_x 0.000000\n_viewer_y 0.000000\n_viewer_z 0.000000\n"
              "_plot_objects 1\n_plot_roads 0\n_plot_soft 1\n_plot_2D -3\n"
              "_facade_file_name Custom Scenery:my town:house 1.fac\n");
}

TEST_F(SettingsPrefs, ReadBackWhatWasWritten)
{
    stg.plot_objects = 1;
    stg.plot_2D = 1;
    strcpy(stg.facade_file_name, "objects/a b.fac");
    pref.IO_set(pref_op_settings, 1);
    stg = stg_class();
    pref.IO_set(pref_op_settings, 0);
    EXPECT_EQ(stg.plot_objects, 1);
    EXPECT_EQ(stg.plot_roads, 0);
    EXPECT_EQ(stg.plot_2D, 1);
    EXPECT_STREQ(stg.facade_file_name, "objects/a b.fac");
}

// A path is kept on its line as it is, trailing blanks and tabs too, where it
// reads back as it was; one with a line end, which would start another key's
// line, or with leading blanks or tabs, which the reader steps over, is
// written empty and logged. Read afresh, the file holds the twelve keys and
// every other setting reads as it was written.
TEST_F(SettingsPrefs, APathThatCantBeKeptOnItsLineIsWrittenEmpty)
{
    const std::string log_path = dir.path() + "Log.txt";
    const struct {
        const char* path;
        bool kept;
    } cases[] = {
        {"objects/a b.fac", true},
        {"objects/a.fac  ", true},
        {"objects/a\tb.fac\t", true},
        {"", true},
        {"a.fac\n_plot_objects 7", false},
        {"a.fac\r_plot_2D 7", false},
        {"a.fac\r\n", false},
        {"  objects/a.fac", false},
        {"\tobjects/a.fac", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.path)));
        stg = stg_class();
        stg.plot_objects = 2;
        stg.plot_roads = 3;
        stg.plot_soft = 4;
        stg.plot_2D = 5;
        strcpy(stg.facade_file_name, c.path);
        xer.open(log_path);
        pref.IO_set(pref_op_settings, 1);
        xer.close();
        stg = stg_class();
        pref.IO_set(pref_op_settings, 0);
        EXPECT_EQ(stg.plot_objects, 2);
        EXPECT_EQ(stg.plot_roads, 3);
        EXPECT_EQ(stg.plot_soft, 4);
        EXPECT_EQ(stg.plot_2D, 5);
        EXPECT_EQ(std::string(stg.facade_file_name), c.kept ? c.path : "");
        EXPECT_EQ(scan_class(pref_settings_path, 0).values.size(), 12u);
        EXPECT_EQ(TempDir::read(log_path),
                  c.kept ? ""
                         : "Warning: the preferences file Resources/preferences/Set Veldmark.prf "
                           "does not keep _facade_file_name: its value starts with a blank or "
                           "holds a line end.\n");
    }
}

TEST_F(SettingsPrefs, MissingKeysLeaveFieldsAndALongPathIsCut)
{
    stg.plot_roads = 7;
    strcpy(stg.forest_file_name, "keep");
    const std::string long_path(600, 'p');
    dir.write(settings_file,
              "A\n8500 version\n_plot_soft 1\n_facade_file_name " + long_path + "\n");
    pref.IO_set(pref_op_settings, 0);
    EXPECT_EQ(stg.plot_roads, 7);
    EXPECT_EQ(stg.plot_soft, 1);
    EXPECT_EQ(std::string(stg.facade_file_name), long_path.substr(0, 499));
    EXPECT_STREQ(stg.forest_file_name, "keep");
}

TEST_F(SettingsPrefs, OtherOperationsWriteOnlyTheHeader)
{
    pref.IO_set(12, 1);
    EXPECT_EQ(TempDir::read(dir.path() + settings_file), "A\n8500 version\n");
    EXPECT_EQ(pref.IO_sta(12, 0, ""), 0);
}

// The preferences are written through a new file that replaces the old one
// only once it is wholly on disk: a write that the system refuses midway (a
// full disk, here the file-size limit, a byte short of the new text) keeps
// the old file as it was, leaves nothing beside it and is logged; with room
// for the new text to the byte, it is written. Both files of preferences.
TEST_F(SettingsPrefs, AFailedWriteKeepsTheOldFile)
{
    state_guard display(mnw, xtim);
    const std::string folder = dir.path() + "Resources/preferences/";
    const std::string log_path = dir.path() + "Log.txt";
    mnw.x_res_req = 1280; // a size the display preferences keep as it is
    mnw.y_res_req = 1024;
    stg.plot_2D = 1;
    strcpy(stg.facade_file_name, "objects/a b.fac");
    const std::string old = "A\n8500 version\n_plot_2D 0\n_x_res_req 1280\n";
    for (int op : {pref_op_settings, pref_op_display}) {
        const std::string name = op == pref_op_display ? display_file : settings_file;
        const std::string file = dir.path() + name;
        // The whole new text, written without a limit.
        pref.IO_set(op, 1);
        const std::string text = TempDir::read(file);
        ASSERT_GT(text.size(), old.size());
        for (size_t room : {text.size() - 1, text.size()}) {
            SCOPED_TRACE(testing::Message() << name << " " << room);
            dir.write(name, old);
            ASSERT_EQ(chmod(file.c_str(), 0640), 0);
            xer.open(log_path);
            {
                ScopedFileSizeLimit limit((off_t)room);
                pref.IO_set(op, 1);
                xer.close();
            }
            const bool fits = room == text.size();
            EXPECT_EQ(TempDir::read(file), fits ? text : old);
            EXPECT_EQ(TempDir::names(folder), name.substr(name.rfind('/') + 1));
            struct stat st;
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            const std::string line = "Warning: the preferences file " + std::string(name) +
                                     " could not be saved (File too large); the old one is "
                                     "kept.\n";
            EXPECT_EQ(TempDir::read(log_path), fits ? "" : line);
        }
        std::remove(file.c_str());
    }
}

// A settings file that can't be opened for writing, its folder gone, is shown
// as every file the stream's opener can't open is, and logged.
TEST_F(SettingsPrefs, AFileThatCantBeOpenedIsShownAndLogged)
{
    const std::string log_path = dir.path() + "Log.txt";
    ASSERT_EQ(rmdir((dir.path() + "Resources/preferences").c_str()), 0);
    xer.open(log_path);
    testing::internal::CaptureStderr();
    pref.IO_set(pref_op_settings, 1);
    const std::string shown = testing::internal::GetCapturedStderr();
    xer.close();
    EXPECT_NE(shown.find("I could not save the file! Could the directory that the file sits in be "
                         "missing? Or flagged as READ-ONLY by the operating system? (Windows "
                         "machines typically do this). " +
                         dir.path() + "Resources:preferences:Set Veldmark.prf\n"),
              std::string::npos)
        << shown;
    // The log's line, then the warning as every alert is logged.
    EXPECT_EQ(TempDir::read(log_path).find("Warning: the preferences file "
                                           "Resources/preferences/Set Veldmark.prf could not be "
                                           "saved (No such file or directory); the old one is "
                                           "kept.\nI could not save the file!"),
              0u);
    EXPECT_EQ(TempDir::names(dir.path() + "Resources/"), "");
}
