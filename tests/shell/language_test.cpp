/*
 * Checks the reading of a language's text file into the global table stls, where the text of file
 * index n lands in slot n + 1. Most tests write a small file into a temporary install folder, have
 * MACIBM_read_texts read it, then compare the slots and the line it leaves in the log. The demo
 * folder's files go through MACIBM_setupforlang instead, which fills the menus too. Faulty files
 * end the program, so those reads run in death tests.
 */
#include "shell/language.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/menus.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

// Each test gets an install folder of its own with a log to read back.
class LanguageText : public testing::Test
{
  protected:
    void SetUp() override { xer.open(dir.path() + "Log.txt"); }
    void TearDown() override
    {
        xer.close();
        // Reading leaves slot 0 and the slots above 1800 as they are, so a text put there by one
        // test would otherwise reach the next.
        for (auto& s : stls)
            s.clear();
    }
    // Puts a valid header before the body, so that a test gives only entries. Each call replaces
    // the file of the call before.
    std::string text_file(const std::string& body)
    {
        dir.write("Resources/text/english/Veldmark.txt", "A\n1 version\n" + body);
        return MACIBM_text_path(0);
    }
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    ScopedInstallFolder inst{dir.path()};
};

TEST_F(LanguageText, PathsByLanguage)
{
    EXPECT_EQ(MACIBM_text_path(0), "Resources:text:english:Veldmark.txt");
    EXPECT_EQ(MACIBM_text_path(5), "Resources:text:portugese:Veldmark.txt");
    EXPECT_EQ(MACIBM_text_path(6), "Resources:text:korean:Veldmark.txt");
    EXPECT_EQ(MACIBM_text_path(7), "Resources:Veldmark.txt");
    EXPECT_EQ(MACIBM_text_path(-1), "Resources:Veldmark.txt");
}

TEST_F(LanguageText, EntriesFillTheirSlotsAndTheListEndsAtANegativeIndex)
{
    stls[0] = "title";
    stls[1500] = "stale";
    stls[1803] = "help";
    // Indices may come in any order and blank lines are skipped. For 600 the tabs and spaces
    // before the text and the carriage return are dropped, but the two trailing spaces stay.
    MACIBM_read_texts(text_file("601 Save changes?\n"
                                "\n"
                                "600\t \tAlert  \r\n"
                                "5\n"
                                "1799 last one\n"
                                "-1\n"
                                "7 after the end\n"));
    EXPECT_EQ(stls[601], "Alert  ");
    EXPECT_EQ(stls[602], "Save changes?");
    EXPECT_EQ(stls[6], ""); // an index with no text
    EXPECT_EQ(stls[1800], "last one");
    EXPECT_EQ(stls[8], "");      // past the end of the list
    EXPECT_EQ(stls[1500], "");   // emptied before reading
    EXPECT_EQ(stls[0], "title"); // slot 0 and the slots above 1800 stay
    EXPECT_EQ(stls[1803], "help");
    // No entry has index 0, so slot 1 is empty and 0 is the lowest free index.
    EXPECT_EQ(log(), "lowest free text index=0\n");
}

// An index without text leaves the slot empty, so it may come again.
TEST_F(LanguageText, DataEndingWithoutANegativeIndexEndsTheList)
{
    MACIBM_read_texts(text_file("0 first\n1\n1 again\n2 no end"));
    EXPECT_EQ(stls[1], "first");
    EXPECT_EQ(stls[2], "again");
    EXPECT_EQ(stls[3], "no end");
    EXPECT_EQ(log(), "lowest free text index=3\n");
}

TEST_F(LanguageText, EveryIndexFilledLogs9999)
{
    std::string body;
    for (int i = 0; i < stls_text_count; ++i)
        body += std::to_string(i) + " t\n";
    // With no index free, the log shows 9999 in place of one.
    MACIBM_read_texts(text_file(body + "-1\n"));
    EXPECT_EQ(log(), "lowest free text index=9999\n");
}

TEST_F(LanguageText, TheEnglishFilesOfTheDemoFolderRead)
{
    // The log was opened in SetUp under the temporary folder, so log() still reads it there while
    // the install folder is another.
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    mnw.lang = 0;
    MACIBM_clear_menus(1);
    MACIBM_setupforlang();
    // The menu bar the editor's commands are on.
    EXPECT_EQ(menu[0].title, "Veldmark");
    int ids = 0;
    for (const menu_struct& m : menu)
        for (const item_struct& it : m.items)
            if (it.text[0] != '-')
                ids += it.id == 0 || it.id == 300 || it.id == 301 || it.id == 305 ||
                       (it.id >= 400 && it.id <= 402) || (it.id >= 500 && it.id <= 502);
    // Four single ids, three from 400 and three from 500 make 10; separators, whose text starts
    // with a dash, are not counted.
    EXPECT_EQ(ids, 10);
    // TearDown empties only the texts, so the menus are cleared here.
    menu.clear();
    // Every text the screens, widgets and editors show.
    const int named[] = {72,  100, 101, 102, 103, 104, 339, 340, 527, 528, 600, 601,
                         602, 606, 607, 608, 609, 610, 611, 612, 613, 723, 724, 725,
                         726, 727, 728, 729, 730, 731, 800, 801, 802, 804};
    for (int i : named)
        EXPECT_NE(stls[i + 1], "") << "text " << i;
    EXPECT_EQ(log(), "lowest free text index=0\n");
}

// The test programs have no window: the fatal alerts show on standard error.
using LanguageTextDeathTest = LanguageText;

TEST_F(LanguageTextDeathTest, FaultsEndTheProgramNamingTheFile)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"3 one\n3 two\n-1\n", "Trying to read a text string we already have! one\n\n path"},
        {"1800 x\n-1\n", "Too many text strings! 1800\n\n path"},
        {"1799 x\n123456 y\n-1\n", "Too many text strings! 123456\n\n path"},
    };
    // Index 1799 is the last that fits: the third case gets past it and fails at 123456. For a
    // repeated index the message shows the text already held, "one".
    for (const auto& c : cases) {
        std::string path = text_file(c.body);
        std::string expected = c.message;
        expected.replace(expected.find("path"), 4, path);
        // The read runs in a child process, so neither its exit nor the slots it filled touch this
        // one.
        EXPECT_EXIT(MACIBM_read_texts(path), testing::ExitedWithCode(1), expected) << c.body;
    }
    EXPECT_EXIT(MACIBM_read_texts("Resources:text:french:Veldmark.txt"), testing::ExitedWithCode(1),
                "Could not open text file! Resources:text:french:Veldmark.txt");
    // A wrong header is taken for a missing file.
    for (const char* bytes : {"A\n2 version\n0 x\n-1\n", "B\n1 version\n0 x\n-1\n", ""}) {
        // Written directly, since text_file would add a valid header.
        dir.write("Resources/text/english/Veldmark.txt", bytes);
        EXPECT_EXIT(MACIBM_read_texts(MACIBM_text_path(0)), testing::ExitedWithCode(1),
                    "Could not open text file!");
    }
}
