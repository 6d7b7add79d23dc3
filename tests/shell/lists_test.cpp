#include "ui/lists.h"

#include "foundation/file_list.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "shell/keys.h"
#include "shell/menus.h"
#include "ui/atlas_cells.h"
#include "ui/layout_log.h"
#include "ui/numeric_fields.h"
#include "widget_fixture.h"
#include "test_support.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

class Lists : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        MACIBM_clear_menus(1);
        active_popup_code = select_popup_code = popup_menu_select = 0;
        mnw.x_res = mnw.y_res = 768;
    }
    void TearDown() override
    {
        active_popup_code = select_popup_code = popup_menu_select = 0;
        menu.clear();
        WidgetTest::TearDown();
    }
    static std::string name(int i) { return "N" + std::to_string(i); }
    // A name list at x 100 with its middle row on y 300, default size
    // (280 x 220, rows 200 .. 400).
    int list(int* cur, int* hil, int first, int last, float height = 0)
    {
        return BTN_big_name_list(BTN_list_names, 0, 100, 300, 0, height, cur, hil, first, last,
                                 nullptr, name);
    }
};

TEST_F(Lists, RowsAroundTheCurrentItem)
{
    int cur = 50, hil = 0;
    frame(0, 0);
    auto rows = texts([&] { list(&cur, &hil, 0, 99); });
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows.front().text, "N40");
    EXPECT_EQ(rows[10].text, "N50");
    EXPECT_EQ(rows.back().text, "N60");
    EXPECT_NEAR3(rows[10].x, 120);
    EXPECT_EQ(texts([&] { list(&cur, &hil, 0, 99, 70); }).size(), 5u);
    cur = 1;
    rows = texts([&] { list(&cur, &hil, 0, 3); });
    ASSERT_EQ(rows.size(), 4u) << "only items within first .. last";
    EXPECT_EQ(rows.front().text, "N0");
}

TEST_F(Lists, HighlightFollowsTheMouseRoundingHalvesAwayFromZero)
{
    const struct {
        float my;
        int hil;
    } cases[] = {{300, 50}, {305, 49}, {304.9f, 50}, {295, 51}, {295.1f, 50}, {400, 40}, {200, 60}};
    for (const auto& c : cases) {
        int cur = 50, hil = 0;
        frame(200, c.my);
        EXPECT_EQ(list(&cur, &hil, 0, 99), 0);
        EXPECT_EQ(hil, c.hil) << c.my;
        EXPECT_EQ(cur, 50);
    }
    int cur = 50, hil = 45;
    frame(90, 300); // left of the list: the highlight stays
    list(&cur, &hil, 0, 99);
    EXPECT_EQ(hil, 45);
    hil = 120;
    list(&cur, &hil, 0, 99);
    EXPECT_EQ(hil, 99) << "clamped like the current index";
}

TEST_F(Lists, ClickMakesTheRowCurrentAndTheClampHoldsIt)
{
    int cur = 2, hil = 0;
    frame(200, 260, 1); // four rows below the middle
    EXPECT_EQ(list(&cur, &hil, 0, 3), 1);
    EXPECT_EQ(cur, 3) << "past the last item, brought back";
    EXPECT_EQ(hil, 3);
    frame(200, 330, 1);
    EXPECT_EQ(list(&cur, &hil, 0, 3), 1);
    EXPECT_EQ(cur, 0);
    cur = hil = 0;
    frame(200, 300, 1);
    EXPECT_EQ(list(&cur, &hil, 0, -1), 0) << "no items";
    EXPECT_EQ(cur, 0);
}

TEST_F(Lists, WheelMovesTheCurrentItemOnlyOverTheList)
{
    int cur = 5, hil = 0;
    mnw.wheel = 2;
    frame(200, 300);
    list(&cur, &hil, 0, 9);
    EXPECT_EQ(cur, 3);
    EXPECT_EQ(mnw.wheel, 0);
    mnw.wheel = -20;
    list(&cur, &hil, 0, 9);
    EXPECT_EQ(cur, 9);
    mnw.wheel = 2;
    frame(200, 189);
    list(&cur, &hil, 0, 9);
    EXPECT_EQ(cur, 9);
    EXPECT_EQ(mnw.wheel, 2);
}

TEST_F(Lists, OneItemHasNoSlider)
{
    const atlas_rect_t vbar_cap = {ATL_VBAR.s0, ATL_VBAR.s1, ATL_VBAR.t_bottom, ATL_VBAR.t_middle};
    int cur = 0, hil = 0;
    frame(0, 0);
    EXPECT_TRUE(pieces([&] { list(&cur, &hil, 0, 0); }, vbar_cap).empty());
    auto knob = pieces([&] { list(&cur, &hil, 0, 1); }, ATL_VSLIDER_KNOB);
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_NEAR3(knob[0].x0, 100 + 280 + 16 - 9);
    // The slider edits the current index.
    frame(396, 190, 1); // its down arrow
    list(&cur, &hil, 0, 1);
    EXPECT_EQ(cur, 1);
}

// While a field group lives, a list takes its click at once and draws its
// rows when the group ends: the names as they are then, around the current
// index as the caller then holds it, kept within the call's range, with the
// rows' texts in the list's control of the layout log. Alone, it draws the
// names of its call, around the index the click made current. A list 70
// high (five rows) at x 100, its middle row on y 300, items 0 to 9.
TEST_F(Lists, InAGroupTheRowsShowTheItemsAsTheGroupEnds)
{
    static std::string edited;
    const struct {
        bool grouped;
        std::vector<std::string> rows; // from the top
    } cases[] = {{true, {"N7b", "N8b", "N9b"}}, {false, {"N1", "N2", "N3", "N4", "N5"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouped ? "grouped" : "alone");
        edited.clear();
        int cur = 2, hil = 0;
        frame(200, 290, 1); // the row below the middle
        std::vector<BTN_layout_box> log;
        std::vector<std::string> rows;
        for (const drawn_text& t : texts([&] {
                 BTN_layout_start(&log);
                 {
                     std::optional<BTN_field_group> group;
                     if (c.grouped) group.emplace();
                     EXPECT_EQ(BTN_big_name_list(
                                   BTN_list_names, 0, 100, 300, 0, 70, &cur, &hil, 0, 9, nullptr,
                                   [](int i) { return "N" + std::to_string(i) + edited; }),
                               1);
                     EXPECT_EQ(cur, 3);
                     // What the caller makes of the items and the index after
                     // the list's call.
                     edited = "b";
                     cur = 12;
                 }
                 BTN_layout_stop();
             }))
            rows.push_back(t.text);
        EXPECT_EQ(rows, c.rows);
        int texts_of_the_list = 0;
        for (const BTN_layout_box& b : log)
            if (b.kind == BTN_layout_box::text) {
                ASSERT_GE(b.owner, 0) << b.what;
                EXPECT_EQ(log[(size_t)b.owner].what, "list") << b.what;
                ++texts_of_the_list;
            }
        EXPECT_EQ(texts_of_the_list, (int)c.rows.size());
    }
}

TEST_F(Lists, FileEntriesShowTheirTypeIcons)
{
    g_file[0] = "objects";
    g_file_type[0] = file_type_folder;
    g_file[1] = "house.obj";
    g_file_type[1] = 7;
    g_file[2] = "notes.txt";
    g_file_type[2] = 11;
    int cur = 1, hil = 1;
    frame(0, 0);
    for (int kind : {993, 998, 999}) {
        auto all = quads([&] {
            BTN_big_name_list(kind, 0, 20, 180, 0, 0, &cur, &hil, 0, 2, &stl_input, nullptr);
        });
        std::vector<fb_quad> icons;
        for (const fb_quad& q : all)
            if (q.x1 - q.x0 == 12 && q.y1 - q.y0 == 12) icons.push_back(q);
        ASSERT_EQ(icons.size(), 2u) << kind;
        atlas_rect_t folder, object;
        ATL_file_icon(1, &folder);
        ATL_file_icon(7, &object);
        EXPECT_EQ(icons[0].s0, folder.s0);
        EXPECT_NEAR3(icons[0].y0, 190 - 6);
        EXPECT_NEAR3(icons[0].x0, 24);
        EXPECT_EQ(icons[1].s0, object.s0);
    }
}

TEST_F(Lists, UnknownKindIsFatal)
{
    int cur = 0, hil = 0;
    EXPECT_EXIT(BTN_big_name_list(994, 0, 100, 300, 0, 0, &cur, &hil, 0, 3, nullptr, nullptr),
                testing::ExitedWithCode(1), "Bad big_name_list type!");
}

TEST_F(Lists, CodeBoxTakesFourCapitals)
{
    std::string search = "typed";
    int cur = 0, hil = 0;
    frame(100 + 260, 300 - 128, 1); // the code box
    EXPECT_EQ(
        BTN_big_name_list(BTN_list_airports, 0, 100, 300, 0, 0, &cur, &hil, 0, 0, &search, nullptr),
        1);
    EXPECT_EQ(mnw.field_active, 1);
    EXPECT_EQ(search, "");
    search = "abcde";
    frame(0, 0);
    BTN_big_name_list(BTN_list_airports, 0, 100, 300, 0, 0, &cur, &hil, 0, 0, &search, nullptr);
    EXPECT_EQ(search, "ABCD");
    mnw.field_active = -1;
    search = "abcde";
    BTN_big_name_list(BTN_list_airports, 0, 100, 300, 0, 0, &cur, &hil, 0, 0, &search, nullptr);
    EXPECT_EQ(search, "abcde") << "untouched while neither box is active";
}

// The caret of the name box and of the code box under a record list (drawn
// downwards from its top) asks for its step inside the box of what the step
// changes, that box and two pixels round it at most.
TEST_F(Lists, TheSearchBoxesCaretsAskForTheirStepsInTheirBoxes)
{
    mnw.x_res = gl.width();
    mnw.y_res = gl.height();
    mnw.ui_scale = 1; // as the window's layout sets it
    const double saved = xtim.sec_since_start;
    const int saved_count = xtim.frame_count;
    for (int field : {0, 1}) {
        mnw.field_active = field;
        std::string search = "AB";
        int cur = 0, hil = 0;
        frame(0, 0);
        std::vector<unsigned char> shown[2];
        int box[2][4];
        for (int lit = 0; lit < 2; ++lit) {
            plain_view();
            REDRAW_init();
            ++xtim.frame_count; // each drawing a frame of its own
            xtim.sec_since_start = lit ? 4.1 : 4.6;
            BTN_big_name_list(BTN_list_airports, 0, 100, 300, 0, 0, &cur, &hil, 0, 0, &search,
                              nullptr);
            shown[lit] = window_pixels();
            ASSERT_TRUE(REDRAW_areas_box(xtim.sec_since_start, box[lit])) << field;
        }
        const int* b = box[0];
        int c[4];
        ASSERT_TRUE(changed_box(shown[0], shown[1], c)) << field;
        EXPECT_TRUE(std::equal(b, b + 4, box[1])) << field;
        EXPECT_TRUE(b[0] <= c[0] && b[1] <= c[1] && b[2] >= c[2] && b[3] >= c[3]) << field;
        EXPECT_TRUE(b[0] >= c[0] - 2 && b[1] >= c[1] - 2 && b[2] <= c[2] + 2 && b[3] <= c[3] + 2)
            << field;
    }
    mnw.field_active = -1;
    xtim.sec_since_start = saved;
    xtim.frame_count = saved_count;
}

TEST_F(Lists, RecordListsShowTheNavaidsAndTheInstalledAirports)
{
    state_guard keep;
    keep.set_aside(vec_nav);
    vec_nav.resize(2);
    vec_nav[0].name = "ALPHA VOR";
    strcpy(vec_nav[0].id, "ALF");
    vec_nav[1].name = "BRAVO NDB";
    strcpy(vec_nav[1].id, "BR");
    keep.save(BTN_list_hooks);
    static int searched_type = -1;
    static std::string searched_id;
    BTN_list_hooks.airport_text = [](int i, std::string* name, std::string* code) {
        *name = "Airport " + std::to_string(i);
        *code = "K" + std::to_string(i);
    };
    BTN_list_hooks.index_from_id = [](const std::string& id, int type, int* index, float, float) {
        searched_id = id;
        searched_type = type;
        *index = 1;
        return 1;
    };

    std::string search;
    int cur = 0, hil = 0;
    frame(0, 0);
    auto rows = texts([&] {
        BTN_big_name_list(BTN_list_navaids, 0, 100, 300, 0, 0, &cur, &hil, 0, 1, &search, nullptr);
    });
    std::vector<std::string> shown;
    for (const auto& r : rows)
        shown.push_back(r.text);
    // Name and code share a row's baseline.
    EXPECT_EQ(shown, (std::vector<std::string>{"ALPHA VORALF", "BRAVO NDBBR"}));

    rows = texts([&] {
        BTN_big_name_list(BTN_list_airports, 0, 100, 300, 0, 0, &cur, &hil, 0, 2, &search, nullptr);
    });
    shown.clear();
    for (const auto& r : rows)
        shown.push_back(r.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Airport 0K0", "Airport 1K1", "Airport 2K2"}));

    // Return in the code box searches the code in the list's lookup mode.
    mnw.field_active = 1;
    mnw.apt_lookup_mode = 1;
    search = "ksea";
    return_hit = 1;
    BTN_big_name_list(BTN_list_airports, 0, 100, 300, 0, 0, &cur, &hil, 0, 2, &search, nullptr);
    return_hit = 0;
    EXPECT_EQ(searched_id, "KSEA");
    EXPECT_EQ(searched_type, 1);
    EXPECT_EQ(cur, 1);
}

// [SECTION] Choice field

constexpr const char* kModes = "Preview-Tex One-Tex Two-Alpha One-Alpha Two-Shader";

TEST_F(Lists, ChoiceFieldClampsAndShowsTheChosenItem)
{
    int chosen = 9;
    frame(0, 0);
    auto drawn = texts([&] { BTN_textlist(300, 100, &chosen, kModes, ""); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Shader");
    EXPECT_EQ(chosen, 5);
    chosen = -2;
    BTN_textlist(300, 100, &chosen, kModes, "");
    EXPECT_EQ(chosen, 0);
}

TEST_F(Lists, ChoiceFieldOpensItsPopUpAndStoresThePick)
{
    int chosen = 2;
    frame(300, 100, 1);
    EXPECT_EQ(BTN_textlist(300, 100, &chosen, kModes, "Mode"), 0);
    EXPECT_EQ(active_popup_code, 100 * 1024 + 300);
    EXPECT_EQ(mnw.menu_open, menu_popup);

    // Rows 12 high, the chosen one on the field's line.
    const menu_struct& pop = menu[menu_popup];
    ASSERT_EQ(pop.items.size(), 6u);
    const short bottoms[6] = {124, 112, 100, 88, 76, 64};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pop.items[i].rect.y1, bottoms[i]);
        EXPECT_EQ(pop.items[i].rect.y2, bottoms[i] + 12);
    }
    EXPECT_EQ(pop.items[3].text, "Alpha One");
    EXPECT_EQ(pop.rect.y1, 60);
    EXPECT_EQ(pop.rect.y2, 134);
    EXPECT_EQ(pop.parent, -1);

    // A later frame: the menu code takes the click on item 4.
    mnw.scr_id = 998;
    frame(pop.items[4].rect.x1 + 5, 80, 1);
    MACIBM_handleclick(0);
    EXPECT_EQ(select_popup_code, 100 * 1024 + 300);
    EXPECT_EQ(mnw.menu_open, -1);
    EXPECT_EQ(BTN_textlist(300, 100, &chosen, kModes, "Mode"), 1);
    EXPECT_EQ(chosen, 4);
    EXPECT_EQ(select_popup_code, 0);
    EXPECT_EQ(mnw.menu_open, -1);
    frame(0, 0);
    EXPECT_EQ(BTN_textlist(300, 100, &chosen, kModes, "Mode"), 0);
}

TEST_F(Lists, PopUpMovesIntoTheWindowOneRowAFrame)
{
    int chosen = 0;
    active_popup_code = 20 * 1024 + 300;
    frame(0, 0);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        BTN_textlist(300, 20, &chosen, kModes, "");
        seen.push_back(chosen);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4, 4}));
    // Near the top: item 0 of a field at 750 reaches 750 + 12 chosen + 12.
    chosen = 2;
    active_popup_code = 750 * 1024 + 300;
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        BTN_textlist(300, 750, &chosen, kModes, "");
        seen.push_back(chosen);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0}));
}

TEST_F(Lists, ItemStringsSplitAtDashes)
{
    int chosen = 0;
    active_popup_code = 100 * 1024 + 300;
    frame(0, 0);
    BTN_textlist(300, 100, &chosen, "A--B", "");
    ASSERT_EQ(menu[menu_popup].items.size(), 3u);
    EXPECT_EQ(menu[menu_popup].items[1].text, "");
    BTN_textlist(300, 100, &chosen, "", "");
    EXPECT_EQ(menu[menu_popup].items.size(), 1u);
    BTN_textlist(300, 100, &chosen, std::string(299, '-'), "");
    EXPECT_EQ(menu[menu_popup].items.size(), 300u);
    EXPECT_EXIT(BTN_textlist(300, 100, &chosen, std::string(300, '-'), ""),
                testing::ExitedWithCode(1), "BTN_text_list overflow!");
    EXPECT_EXIT(BTN_textlist(300, 100, &chosen, "A|B", ""), testing::ExitedWithCode(1),
                "Found | char in text string!");
}

} // namespace

// On the file panel (a sub-screen 484 high) the folder field's pop-up, the
// deepest folder chosen, keeps below the title bar, the top 24 units: it
// moves down by what it would cover, rows and all, the choice unchanged. On
// the main screen it stays where it opens.
TEST_F(Lists, PopUpKeepsBelowASubScreensTitleBar)
{
    const struct {
        int modal;
        int top; // the pop-up's top
    } cases[] = {{1, 484 - 24}, {0, 434 + 12 * 2 + 14}};
    for (const auto& c : cases) {
        mnw.scr_modal = c.modal;
        mnw.scr_dy = 484;
        int chosen = 2;
        active_popup_code = 438 * 1024 + 170;
        BTN_textlist(170.5f, 438, &chosen, "Q System folder-Custom Scenery-Long", "");
        EXPECT_EQ(chosen, 2);
        const menu_struct& pop = menu[menu_popup];
        EXPECT_EQ(pop.rect.y2, c.top) << "modal " << c.modal;
        EXPECT_EQ(pop.rect.y2 - pop.rect.y1, 12 * 2 + 14);
        // Item 0 stays at the top, the chosen item at the bottom.
        EXPECT_EQ(pop.items[0].rect.y2, c.top + 2);
        EXPECT_EQ(pop.items[2].rect.y1, pop.rect.y1 + 4);
    }
    mnw.scr_modal = 0;
}
