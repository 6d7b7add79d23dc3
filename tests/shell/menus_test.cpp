// In-window menus: the menu file into the table, the rectangles, and clicks
// driven through the frame loop with scripted mouse events.
#include "shell/menus.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/frame_loop.h"
#include "frame_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The fixture's menus read on a 1024 x 768 main screen.
class Menus : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        dir.write("Resources/menus/english/Veldmark.txt",
                  TempDir::read(testdata_path("menus/menus.txt")));
        MACIBM_read_menus("Resources:", "Veldmark.txt");
    }
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
};

struct rect_case {
    int menu, item; // item -1: the menu's own rectangle
    int x1, y1, x2, y2;
};

void expect_rect(const rect_case& c)
{
    const menu_rect& r = c.item < 0 ? menu[c.menu].rect : menu[c.menu].items[c.item].rect;
    EXPECT_EQ(r.x1, c.x1) << "menu " << c.menu << " item " << c.item;
    EXPECT_EQ(r.y1, c.y1) << "menu " << c.menu << " item " << c.item;
    EXPECT_EQ(r.x2, c.x2) << "menu " << c.menu << " item " << c.item;
    EXPECT_EQ(r.y2, c.y2) << "menu " << c.menu << " item " << c.item;
}

} // namespace

TEST_F(Menus, FileBecomesBarMenusItemsAndASubmenu)
{
    ASSERT_EQ(menu.size(), (size_t)menu_count);
    EXPECT_EQ(menu[0].title, "File");
    EXPECT_EQ(menu[0].parent, -1);
    ASSERT_EQ(menu[0].items.size(), 5u);
    EXPECT_EQ(menu[0].items[3].text, "Quit [Q]");
    EXPECT_EQ(menu[0].items[3].id, 305);
    EXPECT_EQ(menu[1].title, "Planet");
    EXPECT_EQ(menu[2].title, "More");
    EXPECT_EQ(menu[2].parent, 1); // 301: item 1 of menu 1
    EXPECT_EQ(menu[3].title, "");

    const rect_case cases[] = {
        // "File": F 5 + i 3 + l 3 + e 6 + 30 wide, the top 18 units.
        {0, -1, 0, 750, 47, 768},
        // Rows 12 high hang below the title, a separator 2; all as wide as
        // the widest text ("Open facade", 63) + 30.
        {0, 0, 0, 738, 93, 750},
        {0, 1, 0, 726, 93, 738},
        {0, 2, 0, 724, 93, 726},
        {0, 3, 0, 712, 93, 724},
        {0, 4, 0, 700, 93, 712},
        // "Planet" starts where "File" ends.
        {1, -1, 47, 750, 108, 768},
        {1, 0, 47, 738, 102, 750},
        {1, 1, 47, 726, 102, 738},
        // The submenu opens over the row of the item that opens it.
        {2, -1, 47, 726, 102, 738},
        {2, 0, 47, 726, 131, 738},
    };
    for (const auto& c : cases)
        expect_rect(c);
}

TEST_F(Menus, TheBarFollowsTheWindowTop)
{
    mnw.lay_y0 = 132; // a 900-pixel-high window
    MACIBM_clear_menus(1);
    MACIBM_read_menus("Resources:", "Veldmark.txt");
    expect_rect({0, -1, 0, 882, 47, 900});
    expect_rect({0, 0, 0, 870, 93, 882});
}

TEST_F(Menus, ClicksOpenMenusAndChooseItems)
{
    click_at(20, 760); // the "File" title
    EXPECT_EQ(mnw.menu_open, 0);
    EXPECT_EQ(mnw.click, 0); // used up by the menu

    // Moving along the bar switches menus without a click.
    move_to(70, 760);
    EXPECT_EQ(mnw.menu_open, 1);
    move_to(20, 760);
    EXPECT_EQ(mnw.menu_open, 0);

    // "=Options" can't be chosen: the menu closes and the click stays for
    // the widgets.
    click_at(30, 705);
    EXPECT_EQ(mnw.menu_open, -1);
    EXPECT_EQ(mnw.click, 1);
    EXPECT_EQ(app_done, 0);

    // A click on the open title closes it.
    click_at(20, 760);
    click_at(20, 760);
    EXPECT_EQ(mnw.menu_open, -1);

    // "Quit" passes 305 to the application, which ends the program.
    click_at(20, 760);
    click_at(30, 718);
    EXPECT_EQ(mnw.menu_open, -1);
    EXPECT_EQ(mnw.click, 0);
    EXPECT_EQ(app_done, 1);
}

TEST_F(Menus, AnItemWithASubmenuOpensIt)
{
    click_at(70, 760);
    EXPECT_EQ(mnw.menu_open, 1);
    click_at(60, 730); // "Mars", which opens "More"
    EXPECT_EQ(mnw.menu_open, 2);
    click_at(400, 400); // anywhere else closes it, leaving the click
    EXPECT_EQ(mnw.menu_open, -1);
    EXPECT_EQ(mnw.click, 1);
}

TEST_F(Menus, PopupChoiceIsRecordedForItsField)
{
    menu_struct& p = menu[menu_popup];
    p.parent = -1;
    p.rect = {200, 400, 300, 412};
    for (int k = 0; k < 3; ++k) {
        item_struct it;
        it.text = "choice " + std::to_string(k);
        it.rect = {200, (short)(400 - 12 * k), 300, (short)(412 - 12 * k)};
        p.items.push_back(it);
    }
    active_popup_code = 77;
    mnw.menu_open = menu_popup;
    click_at(250, 390); // the second row
    EXPECT_EQ(select_popup_code, 77);
    EXPECT_EQ(popup_menu_select, 1);
    EXPECT_EQ(active_popup_code, 0);
    EXPECT_EQ(mnw.menu_open, -1);
    EXPECT_EQ(mnw.click, 0);
    select_popup_code = 0;
}

TEST_F(Menus, KoreanWidthsAndRows)
{
    mnw.lang = 6;
    EXPECT_EQ(menu_dx("abc"), 24.0f);
    MACIBM_clear_menus(1);
    MACIBM_create_menu(0, 0, "ab");
    MACIBM_append_menu(0, 0, 1, "x", 0);
    MACIBM_append_menu(0, 1, 2, "y", 1);
    expect_rect({0, -1, 0, 750, 46, 768});
    expect_rect({0, 0, 0, 736, 38, 750}); // 14 high
    expect_rect({0, 1, 0, 724, 38, 736}); // latin: 12 high
    mnw.lang = 0;
}

using MenusDeathTest = Menus;

TEST_F(MenusDeathTest, FilesThisProgramCantUseEndIt)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"x File\n1 a\n-\n", "Cannot open file! Resources:menus:english:Veldmark.txt"},
        {"0 File\n1 a\n-\n302 Sub\n-\n", "Cannot open file!"},            // menu 1 not read yet
        {"0 File\n1 a\n-\n0 Edit\n-\n302 Sub\n-\n", "Cannot open file!"}, // menu 1 has no item 2
        {"0 File\n1 an item name of forty characters or more\n-\n",
         "Menu name too long in append_menu!"},
    };
    for (const auto& c : cases) {
        dir.write("Resources/menus/english/Veldmark.txt", std::string("A\n1 version\n") + c.body);
        EXPECT_EXIT(MACIBM_read_menus("Resources:", "Veldmark.txt"), testing::ExitedWithCode(1),
                    c.message)
            << c.body;
    }
    EXPECT_EXIT(MACIBM_read_menus("Resources:", "Missing.txt"), testing::ExitedWithCode(1),
                "Cannot open file! Resources:menus:english:Missing.txt\n\nTrash this copy and "
                "re-install Aviorne.");
    EXPECT_EXIT(MACIBM_append_menu(0, 300, 1, "x", 0), testing::ExitedWithCode(1),
                "Item index out of range in append_menu!");
    EXPECT_EXIT(MACIBM_create_menu(1520, 0, "x"), testing::ExitedWithCode(1),
                "Menu index out of range in create_menu!");
}

// A file that ends inside a block keeps what it read.
TEST_F(Menus, DataEndingInsideABlock)
{
    dir.write("Resources/menus/english/Veldmark.txt", "A\n1 version\n0 File\n401 Open\n402");
    MACIBM_clear_menus(1);
    MACIBM_read_menus("Resources:", "Veldmark.txt");
    ASSERT_EQ(menu[0].items.size(), 2u);
    EXPECT_EQ(menu[0].items[1].id, 402);
    EXPECT_EQ(menu[0].items[1].text, "");
    EXPECT_EQ(menu[1].title, "");
}
