// The facade screen's panels and fields, driven frame by frame with the mouse
// on the offscreen GL context: the correction rules, the panel and floor
// counts, the list buttons and which edits mark the document.
#include "editor/facade_editor.h"

#include "editor/facade_doc.h"
#include "ui/atlas_cells.h"
#include "test_support.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The screen is taller than the layout, so positions that hang from the top
// edge are told apart from fixed ones.
constexpr float h = 900;

class FacadePanels : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        mnw.scr_dy = h;
        reset();
    }
    void TearDown() override
    {
        reset();
        WidgetTest::TearDown();
    }
    static void reset()
    {
        facade = FacadeObj_t();
        fac_is_dirty = 0;
        fac_needs_rebuild = 0;
        fac_selected_lod = 0;
        fac_selected_wall = 0;
        fac_show_floors = 2;
        fac_tex_drag_s = fac_tex_drag_t = fac_tex_drag_roof = -1;
        fac_base_points = {Point3(10, 0, 10), Point3(10, 0, -10), Point3(-10, 0, -10),
                           Point3(-10, 0, 10)};
    }

    // One frame with the button pressed at (x, y).
    static void click(float x, float y)
    {
        frame(x, y, 1);
        fac_panels();
        frame(-1000, -1000);
    }
    // Everything one frame writes in the proportional font, the mouse at
    // (x, y) and pressed when click is 1.
    std::string shown(float x = -1000, float y = -1000, int click = 0)
    {
        frame(x, y, click);
        std::string all;
        for (const drawn_text& t : texts([] { fac_panels(); }))
            all += t.text + "\n";
        frame(-1000, -1000);
        return all;
    }
    static bool has(const std::string& all, const std::string& s)
    {
        return all.find(s) != std::string::npos;
    }

    // A wall with the given numbers of horizontal and vertical pairs, every
    // pair repeatable.
    static FacadeWall_t wall(int panels, int floors)
    {
        FacadeWall_t w;
        w.max_width = 100;
        w.x_scale = w.y_scale = 1;
        for (int i = 0; i < panels; ++i)
            w.s_panels.push_back({i * 0.25f, (i + 1) * 0.25f});
        for (int i = 0; i < floors; ++i)
            w.t_floors.push_back({i * 0.5f, (i + 1) * 0.5f});
        w.center = panels;
        w.middle = floors;
        return w;
    }
    // One LOD of one wall, the LOD's distances or the wall's widths lo and hi.
    static void ends(bool widths, double lo, double hi)
    {
        reset();
        FacadeWall_t& w = walls();
        FacadeLOD_t& lod = facade.lods[0];
        if (widths)
            w.min_width = lo, w.max_width = hi;
        else
            lod.near_dist = (float)lo, lod.far_dist = (float)hi;
    }
    // `lods` LODs of `walls` walls each; returns the first wall.
    static FacadeWall_t& walls(int lods = 1, int walls = 1, FacadeWall_t w = wall(4, 2))
    {
        facade.lods.assign((size_t)lods, FacadeLOD_t());
        for (FacadeLOD_t& lod : facade.lods) {
            lod.far_dist = 1000;
            lod.walls.assign((size_t)walls, w);
        }
        return facade.lods[0].walls[0];
    }
};

struct counts {
    int a, b, c; // left, centre, right or bottom, middle, top
    bool operator==(const counts& o) const { return a == o.a && b == o.b && c == o.c; }
};
std::ostream& operator<<(std::ostream& os, const counts& c)
{
    return os << c.a << "/" << c.b << "/" << c.c;
}

} // namespace

// Upper halves of the cells step up, lower halves down; units cells:
// Near/Far Distance x 500, Min/Max Width x 655. The distances' fields range
// from 0 to 99999, the widths' from 0 to 9999: after any click on an end, it
// lies within its field's range and the range is never inside out.
TEST_F(FacadePanels, DistancesAndWidthsCorrectTheOtherEnd)
{
    const struct {
        const char* what;
        float x, y;
        bool widths; // the wall's widths, else the LOD's distances
        double lo0, hi0, lo, hi;
    } cases[] = {
        {"near up past far", 500, h - 80, false, 499, 300, 500, 500},
        {"near up below far", 500, h - 80, false, 100, 300, 101, 300},
        {"far down below near", 500, h - 150, false, 500, 500, 499, 499},
        {"far up", 500, h - 130, false, 100, 300, 100, 301},
        {"min up past max", 655, h - 80, true, 99, 50, 100, 100},
        {"min up below max", 655, h - 80, true, 10, 50, 11, 50},
        {"max down below min", 655, h - 150, true, 100, 100, 99, 99},
        // Ends read from a file at, inside or past the ends of their fields'
        // ranges: clicked, the end comes within its range (moved the way
        // clicked where it can), then the other end gives way.
        {"near read at the top, up", 500, h - 80, false, 99999, 99999, 99999, 99999},
        {"near read a step below the top, up", 500, h - 80, false, 99998, 99999, 99999, 99999},
        {"near read a step past the top, up", 500, h - 80, false, 100000, 100000, 99999, 99999},
        {"near read past the top, up", 500, h - 80, false, 150000, 160000, 99999, 99999},
        {"near read past the top, down", 500, h - 100, false, 150000, 160000, 99999, 99999},
        {"near read at 0, down", 500, h - 100, false, 0, 300, 0, 300},
        {"near read a step below 0, up", 500, h - 80, false, -1, 300, 0, 300},
        {"near read a step below 0, down", 500, h - 100, false, -1, 300, 0, 300},
        {"near read below 0, up", 500, h - 80, false, -5, 300, 0, 300},
        {"far read at the top, up", 500, h - 130, false, 0, 99999, 0, 99999},
        {"far read a step past the top, up", 500, h - 130, false, 0, 100000, 0, 99999},
        {"far read a step past the top, down", 500, h - 150, false, 0, 100000, 0, 99999},
        {"far read past the top, up", 500, h - 130, false, 150000, 160000, 99999, 99999},
        {"far read past the top, down", 500, h - 150, false, 150000, 160000, 99999, 99999},
        {"far read at 0, down", 500, h - 150, false, 0, 0, 0, 0},
        {"far read a step above 0, down", 500, h - 150, false, 0, 1, 0, 0},
        {"far read below 0, up", 500, h - 130, false, -10, -5, 0, 0},
        {"far read below 0, down", 500, h - 150, false, 0, -5, 0, 0},
        {"far read inside out, up", 500, h - 130, false, 500, 300, 301, 301},
        {"min read at the top, up", 655, h - 80, true, 9999, 9999, 9999, 9999},
        {"min read a step below the top, up", 655, h - 80, true, 9998.99, 9999, 9999, 9999},
        {"min read a step past the top, up", 655, h - 80, true, 9999.01, 9999.01, 9999, 9999},
        {"min read past the top, up", 655, h - 80, true, 12000, 15000, 9999, 9999},
        {"min read past the top, down", 655, h - 100, true, 12000, 15000, 9999, 9999},
        {"min read at 0, down", 655, h - 100, true, 0, 50, 0, 50},
        {"min read a step below 0, up", 655, h - 80, true, -0.01, 50, 0.99, 50},
        {"min read below 0, down", 655, h - 100, true, -5, 50, 0, 50},
        {"max read at the top, up", 655, h - 130, true, 0, 9999, 0, 9999},
        {"max read a step past the top, up", 655, h - 130, true, 0, 9999.01, 0, 9999},
        {"max read past the top, up", 655, h - 130, true, 12000, 15000, 9999, 9999},
        {"max read past the top, down", 655, h - 150, true, 12000, 15000, 9999, 9999},
        {"max read at 0, down", 655, h - 150, true, 0, 0, 0, 0},
        {"max read a step above 0, down", 655, h - 150, true, 0, 0.01, 0, 0},
        {"max read below 0, up", 655, h - 130, true, -10, -5, 0, 0},
        {"max read below 0, down", 655, h - 150, true, 0, -5, 0, 0},
        {"max read inside out, down", 655, h - 150, true, 60, 50, 49, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ends(c.widths, c.lo0, c.hi0);
        const FacadeWall_t& w = facade.lods[0].walls[0];
        const FacadeLOD_t& lod = facade.lods[0];

        click(c.x, c.y);
        const double lo = c.widths ? w.min_width : lod.near_dist;
        const double hi = c.widths ? w.max_width : lod.far_dist;
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
        EXPECT_LE(lo, hi) << "inside out";
        EXPECT_EQ(fac_is_dirty, 1);
        EXPECT_EQ(fac_needs_rebuild, 1);
    }
}

// What the panels show after a click on a field, in the frame of the click
// and in the next, is what the facade holds once the rules that follow the
// click have run (the other end of a range given way, an end read past its
// field's range come within it, the counts of a pair split anew): the two
// fields of the range or pair, each read in the box of its digits, and the
// LOD list's label of the LOD (its middle row, from x 50). The frame of the
// click draws what the next one draws, primitive by primitive. Near and Far
// Distance stand at x 455, y h - 90 and h - 140, Min and Max Width at x 620;
// Left and Right Panels at x 870 and 980, y h - 190; Bottom and Top Floors
// at x 980, y h - 140 and h - 90.
TEST_F(FacadePanels, PanelsShowWhatTheFacadeHoldsInTheFrameOfAClick)
{
    struct field {
        float x, y;
        int digits;
        const char* shown;
    };
    auto range = [](bool widths, double lo, double hi) { return [=] { ends(widths, lo, hi); }; };
    auto pair = [](bool floors, int pairs, counts n) {
        return [=] {
            reset();
            FacadeWall_t& w = walls(1, 1, floors ? wall(1, pairs) : wall(pairs, 1));
            int* c[3] = {&w.left, &w.center, &w.right};
            if (floors) c[0] = &w.bottom, c[1] = &w.middle, c[2] = &w.top;
            *c[0] = n.a, *c[1] = n.b, *c[2] = n.c;
        };
    };
    auto distances = [](const char* lo, const char* hi) {
        return std::vector<field>{{455, h - 90, 5, lo}, {455, h - 140, 5, hi}};
    };
    auto widths = [](const char* lo, const char* hi) {
        return std::vector<field>{{620, h - 90, 6, lo}, {620, h - 140, 6, hi}};
    };
    auto panels = [](const char* left, const char* right) {
        return std::vector<field>{{870, h - 190, 2, left}, {980, h - 190, 2, right}};
    };
    auto floors = [](const char* bottom, const char* top) {
        return std::vector<field>{{980, h - 140, 2, bottom}, {980, h - 90, 2, top}};
    };
    // Two LODs of two walls; the second LOD reaches 2000.
    auto lods = [] {
        reset();
        walls(2, 2);
        facade.lods[1].far_dist = 2000;
    };
    // A wall cut into two panels over s 0 to 0.5 and one floor over t 0 to
    // 0.25, on the atlas as its texture.
    auto cut = [] {
        reset();
        FacadeWall_t& w = walls();
        w.s_panels = {{0, 0.25f}, {0.25f, 0.5f}};
        w.left = 0, w.center = 2, w.right = 0;
        w.t_floors = {{0, 0.25f}};
        w.bottom = 0, w.middle = 1, w.top = 0;
        facade.tex_ref = ATL_SLOT;
    };
    auto no_footprint = [] {
        reset();
        walls();
        fac_base_points.clear();
    };
    const struct {
        const char* what;
        float x, y;
        std::function<void()> make;
        std::vector<field> fields;
        const char* lod;              // the LOD list's middle row
        const char* status = nullptr; // the status line, when read
        const char* button = nullptr; // the label of the button clicked
    } cases[] = {
        {"near read past the top, up", 500, h - 80, range(false, 150000, 160000),
         distances("99,999", "99,999"), "LOD 0 (99999-99999)"},
        {"near read past the top, down", 500, h - 100, range(false, 150000, 160000),
         distances("99,999", "99,999"), "LOD 0 (99999-99999)"},
        {"far read past the top, up", 500, h - 130, range(false, 150000, 160000),
         distances("99,999", "99,999"), "LOD 0 (99999-99999)"},
        {"far down below near", 500, h - 150, range(false, 500, 500), distances("00,499", "00,499"),
         "LOD 0 (499-499)"},
        {"near up past far", 500, h - 80, range(false, 499, 300), distances("00,500", "00,500"),
         "LOD 0 (500-500)"},
        {"near up below far", 500, h - 80, range(false, 0, 2000), distances("00,001", "02,000"),
         "LOD 0 (1-2000)"},
        {"min read past the top, up", 655, h - 80, range(true, 12000, 15000),
         widths("9,999.00", "9,999.00"), "LOD 0 (0-1000)"},
        {"max down below min", 655, h - 150, range(true, 100, 100), widths("0,099.00", "0,099.00"),
         "LOD 0 (0-1000)"},
        {"left takes the right", 885, h - 180, pair(false, 4, {3, 0, 1}), panels("04", "00"),
         "LOD 0 (0-1000)"},
        {"right past the centre", 995, h - 180, pair(false, 4, {2, 0, 2}), panels("02", "02"),
         "LOD 0 (0-1000)"},
        {"bottom takes the top", 995, h - 130, pair(true, 2, {1, 0, 1}), floors("02", "00"),
         "LOD 0 (0-1000)"},
        {"top into the middle", 995, h - 80, pair(true, 3, {1, 2, 0}), floors("01", "01"),
         "LOD 0 (0-1000)"},
        // Sides (x 660, y h - 190) shows the points the footprint took: an
        // empty one takes none.
        {"sides of an empty footprint, up",
         665,
         h - 180,
         no_footprint,
         {{660, h - 190, 1, "0"}},
         "LOD 0 (0-1000)"},
        // The list buttons (drawn pressed in the frame of the click alone):
        // the lists show the count the click left, their rows and their
        // sliders' range.
        {"Add LOD", 65, h - 170, lods, {}, "LOD 0 (0-1000)", nullptr, "Add LOD"},
        {"Delete LOD", 135, h - 170, lods, {}, "LOD 0 (0-2000)", nullptr, "Delete LOD"},
        {"Add wall", 245, h - 170, lods, {}, "LOD 0 (0-1000)", nullptr, "Add Wall"},
        {"Delete wall", 325, h - 170, lods, {}, "LOD 0 (0-1000)", nullptr, "Delete Wall"},
        // The rulers under and left of the texture (the atlas, 512 x 512
        // texels: x = 512 s + 100, y = 512 t + 150): a click right of the
        // last panel edge (s 0.5) adds a right panel, a click above the
        // last floor edge (t 0.25) adds a top floor; the count fields and
        // the status line at (100, 142) show them.
        {"ruler adds a right panel",
         500,
         115,
         cut,
         {{980, h - 190, 2, "01"}, {980, h - 90, 2, "00"}},
         "LOD 0 (0-1000)",
         "1 floors, 3 panels"},
        {"ruler adds a top floor",
         65,
         450,
         cut,
         {{870, h - 190, 2, "00"}, {980, h - 90, 2, "01"}},
         "LOD 0 (0-1000)",
         "2 floors, 2 panels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        auto screen = [] { fac_panels_and_texture(); };
        const auto shots = c.button ? button_click_frames(c.x, c.y, c.button, screen)
                                    : click_frames(c.x, c.y, screen);
        for (size_t i = 0; i < shots.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "in the frame of the click" : "in the frame after");
            for (const field& f : c.fields)
                EXPECT_EQ(mono_text(shots[i], f.x - 5, f.x + 10 * (float)f.digits + 5, f.y - 10,
                                    f.y + 10),
                          f.shown)
                    << f.x << ", " << f.y;
            EXPECT_EQ(line_at(shots[i], 50, 180, h - 115, h - 100), c.lod);
            if (c.status) {
                EXPECT_EQ(line_at(shots[i], 100, 300, 135, 150), c.status);
            }
        }
    }
}

// The texture view (the atlas, 512 x 512 texels at zoom 1: x = 512 s + 100,
// y = 512 t + 150) shows in the frame of a wheel step, a pan and a roof
// point's drag what each made, as the frame after does; and it lies over the
// panels' fields where a short window makes them meet (Near Distance at y
// h - 90 = 510 on a window 600 high, inside the view).
TEST_F(FacadePanels, TheTextureViewShowsWhatTheMouseMadeInTheFrameOfTheMove)
{
    const float zoom = fac_tex_zoom, x_off = fac_tex_x_off, y_off = fac_tex_y_off;
    auto start = [] {
        reset();
        walls();
        facade.lods[0].roof_s = {0.5};
        facade.lods[0].roof_t = {0.5};
        facade.tex_ref = ATL_SLOT;
        fac_tex_zoom = 1;
        fac_tex_x_off = fac_tex_y_off = 0;
    };
    auto screen = [] { fac_panels_and_texture(); };
    const struct {
        const char* what;
        float x0, y0; // the press (or the wheel's place)
        float x1, y1; // where the mouse is held next
        int wheel;
    } cases[] = {
        {"a wheel step", 300, 300, 300, 300, 1},
        {"a pan", 300, 300, 330, 320, 0},
        {"a roof point's drag", 356, 406, 380, 420, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        std::vector<std::vector<fb_prim>> shots;
        if (c.wheel) {
            frame(c.x0, c.y0);
            mnw.wheel = c.wheel;
            shots.push_back(capture(screen));
        } else {
            frame(c.x0, c.y0, 1);
            capture(screen);
            frame(c.x1, c.y1, 0, 1);
            shots.push_back(capture(screen));
        }
        frame(c.x1, c.y1, 0, !c.wheel);
        shots.push_back(capture(screen));
        EXPECT_TRUE(same_drawing(shots[0], shots[1])) << "the frame of the move and the next";
    }
    EXPECT_EQ(facade.lods[0].roof_s[0], fac_tex_s(380)) << "the point was dragged";

    start();
    mnw.scr_dy = 600;
    frame(0, 0);
    const std::vector<fb_prim> drawn = capture(screen);
    size_t view = drawn.size();
    for (size_t i = 0; i < drawn.size() && view == drawn.size(); ++i)
        for (const fb_vertex& v : drawn[i].v)
            if (drawn[i].kind == fb_prim::polygon && v.x == 100 && v.y == 150 && v.s == 0 &&
                v.t == 0)
                view = i;
    ASSERT_LT(view, drawn.size()) << "the texture's quad, its first corner (s 0, t 0)";
    const std::vector<fb_prim> before(drawn.begin(), drawn.begin() + (long)view),
        after(drawn.begin() + (long)view, drawn.end());
    EXPECT_EQ(mono_text(before, 450, 510, 500, 520), "00,000");
    EXPECT_EQ(mono_text(after, 450, 510, 500, 520), "");
    mnw.scr_dy = h;
    fac_tex_zoom = zoom, fac_tex_x_off = x_off, fac_tex_y_off = y_off;
}

// A facade whose LOD distances and wall widths lie past their fields'
// ranges is saved as it was read while nobody clicks; a click on an end
// saves both pairs the right way round.
TEST_F(FacadePanels, RangesReadPastTheirFieldsAreSavedAsReadOrTheRightWayRound)
{
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    const std::string read = "A\n800\nFACADE\n\nTEXTURE \nRING 1\nTWO_SIDED 0\n"
                             "LOD 150000.000000 160000.000000\n"
                             "  WALL 12000.000000 15000.000000\n"
                             "    SCALE 1.000000 1.000000\n"
                             "    ROOF_SLOPE 0.000000\n"
                             "    CENTER 0.000000 1.000000\n"
                             "    MIDDLE 0.000000 1.000000\n";
    const std::string lod_read = "LOD 150000.000000 160000.000000\n";
    const std::string wall_read = "WALL 12000.000000 15000.000000\n";
    const std::string lod_top = "LOD 99999.000000 99999.000000\n";
    const std::string wall_top = "WALL 9999.000000 9999.000000\n";
    const struct {
        const char* what;
        float x, y; // a units cell, its upper (up) or lower (down) half
        int click;  // 0: the mouse only rests there
        std::string lod, wall;
    } cases[] = {
        {"over Near, no click", 500, h - 80, 0, lod_read, wall_read},
        {"over Min, no click", 655, h - 80, 0, lod_read, wall_read},
        {"Near up", 500, h - 80, 1, lod_top, wall_read},
        {"Near down", 500, h - 100, 1, lod_top, wall_read},
        {"Far up", 500, h - 130, 1, lod_top, wall_read},
        {"Far down", 500, h - 150, 1, lod_top, wall_read},
        {"Min up", 655, h - 80, 1, lod_read, wall_top},
        {"Min down", 655, h - 100, 1, lod_read, wall_top},
        {"Max up", 655, h - 130, 1, lod_read, wall_top},
        {"Max down", 655, h - 150, 1, lod_read, wall_top},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        dir.write("town/house.fac", read);
        ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
        frame(c.x, c.y, c.click);
        fac_panels();
        frame(-1000, -1000);
        EXPECT_EQ(fac_is_dirty, c.click);
        ASSERT_EQ(SaveFacadeObjFile("town/saved.fac", facade), 1);
        const std::string saved = TempDir::read(dir.path() + "town/saved.fac");
        if (!c.click) {
            EXPECT_EQ(saved, read);
        }
        EXPECT_NE(saved.find("\n" + c.lod), std::string::npos) << saved;
        EXPECT_NE(saved.find("  " + c.wall), std::string::npos) << saved;
    }
}

// Left/Right Panels at x 870/980, y h - 190; Bottom/Top Floors at x 980,
// y h - 140/h - 90; Roof slope at x 760, y h - 190. Counts must add up to the
// pairs and never name a pair that doesn't exist.
TEST_F(FacadePanels, CountsFollowTheRulesAndStayWithinThePairs)
{
    enum { horz, vert };
    const struct {
        const char* what;
        float x, y;
        int axis, pairs;
        double slope;
        counts before, after;
    } cases[] = {
        {"left into the centre", 885, h - 180, horz, 4, 0, {1, 2, 1}, {2, 1, 1}},
        {"left takes the right", 885, h - 180, horz, 4, 0, {3, 0, 1}, {4, 0, 0}},
        {"left past the pairs", 875, h - 180, horz, 4, 0, {1, 2, 1}, {4, 0, 0}},
        {"left without pairs", 885, h - 180, horz, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {"right into the centre", 995, h - 180, horz, 4, 0, {1, 2, 1}, {1, 1, 2}},
        {"right past the centre", 995, h - 180, horz, 4, 0, {2, 0, 2}, {2, 0, 2}},
        {"right down", 995, h - 200, horz, 4, 0, {1, 1, 2}, {1, 2, 1}},
        {"bottom past the pairs", 995, h - 130, vert, 2, 0, {2, 0, 0}, {2, 0, 0}},
        {"top into the middle", 995, h - 80, vert, 3, 0, {1, 2, 0}, {1, 1, 1}},
        {"top without pairs", 995, h - 80, vert, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {"slope takes a middle floor", 765, h - 180, vert, 1, 0, {0, 1, 0}, {0, 0, 1}},
        {"slope takes a bottom floor", 765, h - 180, vert, 2, 0, {2, 0, 0}, {1, 0, 1}},
        {"slope without floors", 765, h - 180, vert, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {"slope with a top floor", 765, h - 180, vert, 2, 0, {0, 1, 1}, {0, 1, 1}},
        {"slope down to flat", 775, h - 200, vert, 1, 1, {0, 1, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        FacadeWall_t& w = walls(1, 1, c.axis == horz ? wall(c.pairs, 1) : wall(1, c.pairs));
        int* n[3] = {&w.left, &w.center, &w.right};
        if (c.axis == vert) n[0] = &w.bottom, n[1] = &w.middle, n[2] = &w.top;
        *n[0] = c.before.a, *n[1] = c.before.b, *n[2] = c.before.c;
        w.roof_slope = c.slope;

        click(c.x, c.y);
        EXPECT_EQ((counts{*n[0], *n[1], *n[2]}), c.after);
        EXPECT_EQ(fac_is_dirty, 1);
        EXPECT_EQ(fac_needs_rebuild, 1);
    }
}

TEST_F(FacadePanels, AddRoofPtWalksRoundASquareInSinglePrecision)
{
    click(65, h - 170); // Add LOD: one roof point (0.5, 0.5)
    ASSERT_EQ(facade.lods.size(), 1u);
    for (int i = 0; i < 5; ++i)
        click(325, h - 210);
    // The steps are floats: 0.5 + 0.1f, not 0.6.
    const double a = 0.5, b = 0.5 + (double)0.1f;
    EXPECT_EQ(facade.lods[0].roof_s, (std::vector<double>{a, a, b, b, a, a}));
    EXPECT_EQ(facade.lods[0].roof_t, (std::vector<double>{a, b, b, a, a, b}));

    // A LOD read without roof points starts both lists at 0.5.
    facade.lods[0].roof_s.clear();
    facade.lods[0].roof_t.clear();
    fac_is_dirty = fac_needs_rebuild = 0;
    click(325, h - 210);
    EXPECT_EQ(facade.lods[0].roof_s, std::vector<double>{0.5});
    EXPECT_EQ(facade.lods[0].roof_t, std::vector<double>{0.5});
    EXPECT_EQ(fac_is_dirty, 1);
    EXPECT_EQ(fac_needs_rebuild, 1);
}

TEST_F(FacadePanels, WithoutLodsTheHintAndAddLodOnly)
{
    std::string all = shown();
    // The hint wraps at the list's width, 150 units.
    EXPECT_TRUE(has(all, "No LODs defined.  Click Add \nLOD to create one.\n")) << all;
    EXPECT_TRUE(has(all, "Add LOD"));
    EXPECT_TRUE(has(all, "Is Ring") && has(all, "Sides"));
    EXPECT_FALSE(has(all, "Delete LOD"));
    EXPECT_FALSE(has(all, "Far Distance"));
    EXPECT_FALSE(has(all, "Add Wall"));

    click(65, h - 170);
    EXPECT_EQ(fac_is_dirty, 1);
    EXPECT_EQ(fac_needs_rebuild, 1);
    all = shown();
    EXPECT_TRUE(has(all, "LOD 0 (0-0)"));
    EXPECT_TRUE(has(all, "No  walls defined.  Click Add \n") && has(all, "\nwall to create one.\n"))
        << all;
    EXPECT_TRUE(has(all, "Delete LOD") && has(all, "Add Wall") && has(all, "Add Roof Pt"));
    EXPECT_TRUE(has(all, "Far Distance"));
    EXPECT_FALSE(has(all, "Delete Wall"));
    EXPECT_FALSE(has(all, "floors,"));

    // With a wall: its list, its fields and the status line.
    walls(1, 1, wall(3, 5));
    facade.lods[0].near_dist = 20.9f;
    all = shown();
    EXPECT_TRUE(has(all, "LOD 0 (20-1000)"));
    EXPECT_TRUE(has(all, "Facade 0"));
    EXPECT_TRUE(has(all, "Roof slope"));
    EXPECT_TRUE(has(all, "5 floors, 3 panels"));
}

// The LOD list's labels: the distances truncated toward zero to whole
// metres, and one past the int range (read from a file) at its end.
TEST_F(FacadePanels, LodLabelsTruncateTheDistancesWithinTheIntRange)
{
    const struct {
        float near, far;
        const char* label;
    } cases[] = {
        {20.9f, 99998, "LOD 0 (20-99998)"},
        {-20.9f, 99998, "LOD 0 (-20-99998)"},
        {2147483520.0f, 99998, "LOD 0 (2147483520-99998)"}, // the float below 2^31
        {2147483648.0f, 99998, "LOD 0 (2147483647-99998)"}, // 2^31
        {1e10f, 99998, "LOD 0 (2147483647-99998)"},
        {-2147483648.0f, 99998, "LOD 0 (-2147483648-99998)"},
        {-2147483904.0f, 99998, "LOD 0 (-2147483648-99998)"}, // the float below -2^31
        {-1e10f, 99998, "LOD 0 (-2147483648-99998)"},
        {-1e30f, 99998, "LOD 0 (-2147483648-99998)"},
        {0, 1e10f, "LOD 0 (0-2147483647)"},
    };
    walls();
    for (const auto& c : cases) {
        facade.lods[0].near_dist = c.near;
        facade.lods[0].far_dist = c.far;
        EXPECT_EQ(GenLODNames(0), c.label) << c.near << " " << c.far;
    }
}

TEST_F(FacadePanels, DeletingTheLastLod)
{
    walls(2, 1);
    fac_selected_lod = 1;
    fac_is_dirty = fac_needs_rebuild = 0;
    std::string all = shown(135, h - 170, 1); // Delete LOD
    ASSERT_EQ(facade.lods.size(), 1u);
    EXPECT_EQ(fac_is_dirty, 1);
    EXPECT_EQ(fac_needs_rebuild, 1);
    // For the rest of that frame the selection names no LOD, and the list's
    // row of the LOD deleted has no label.
    EXPECT_EQ(fac_selected_lod, 1);
    EXPECT_FALSE(has(all, "Far Distance"));
    EXPECT_FALSE(has(all, "Facade 0"));
    EXPECT_TRUE(has(all, "LOD 0 (0-1000)"));
    EXPECT_FALSE(has(all, "LOD 1")) << all;
    // The next frame's list selects the new last LOD.
    all = shown();
    EXPECT_EQ(fac_selected_lod, 0);
    EXPECT_TRUE(has(all, "Far Distance"));

    click(135, h - 170);
    EXPECT_TRUE(facade.lods.empty());
    EXPECT_TRUE(has(shown(), "No LODs defined."));
}

TEST_F(FacadePanels, DeletingTheLastWall)
{
    walls(1, 2);
    fac_selected_wall = 1;
    std::string all = shown(325, h - 170, 1); // Delete Wall
    ASSERT_EQ(facade.lods[0].walls.size(), 1u);
    // For the rest of that frame the selection names no wall; the list
    // shows the wall that is left.
    EXPECT_EQ(fac_selected_wall, 1);
    EXPECT_FALSE(has(all, "Min Width"));
    EXPECT_TRUE(has(all, "Facade 0"));
    EXPECT_FALSE(has(all, "Facade 1")) << all;
    // The next frame's list selects it.
    all = shown();
    EXPECT_EQ(fac_selected_wall, 0);
    EXPECT_TRUE(has(all, "Min Width"));
}

// A list button clicked in the frame after a deletion acts on the selection
// as the list holds it, within the items: the last LOD, the last wall.
TEST_F(FacadePanels, ListButtonsRightAfterADeletionActOnTheLastItem)
{
    walls(3, 1);
    fac_selected_lod = 2;
    click(135, h - 170); // Delete LOD, twice
    click(135, h - 170);
    EXPECT_EQ(facade.lods.size(), 1u);

    walls(1, 3);
    facade.lods[0].walls[1].min_width = 7;
    fac_selected_wall = 2;
    click(325, h - 170); // Delete Wall, then Add Wall
    click(245, h - 170);
    const std::vector<FacadeWall_t>& ws = facade.lods[0].walls;
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(ws[2].min_width, 7);
    EXPECT_EQ(fac_selected_wall, 2);
}

TEST_F(FacadePanels, AddWallCopiesTheCurrentWallAndSelectsIt)
{
    FacadeWall_t& first = walls(1, 2, wall(3, 2));
    first.min_width = 7;
    first.roof_slope = 30;
    first.left = 1, first.center = 1, first.right = 1;
    first.bottom = 1, first.middle = 0, first.top = 1;
    const FacadeWall_t original = first;

    click(245, h - 170);
    const std::vector<FacadeWall_t>& ws = facade.lods[0].walls;
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(fac_selected_wall, 2);
    EXPECT_EQ(ws[2].min_width, 7);
    EXPECT_EQ(ws[2].roof_slope, 30);
    EXPECT_EQ(ws[2].s_panels, original.s_panels);
    EXPECT_EQ(ws[2].t_floors, original.t_floors);
    EXPECT_EQ((counts{ws[2].left, ws[2].center, ws[2].right}), (counts{1, 1, 1}));
    EXPECT_EQ((counts{ws[2].bottom, ws[2].middle, ws[2].top}), (counts{1, 0, 1}));
    EXPECT_EQ(fac_is_dirty, 1);
    EXPECT_EQ(fac_needs_rebuild, 1);

    // Without a wall to copy: a wall of one repeatable panel and floor.
    facade.lods[0].walls.clear();
    click(245, h - 170);
    ASSERT_EQ(ws.size(), 1u);
    EXPECT_EQ(fac_selected_wall, 0);
    EXPECT_EQ(ws[0].min_width, 0);
    EXPECT_EQ(ws[0].max_width, 100);
    EXPECT_EQ(ws[0].x_scale, 1);
    EXPECT_EQ(ws[0].y_scale, 1);
    EXPECT_EQ(ws[0].roof_slope, 0);
    const std::vector<std::pair<float, float>> whole = {{0.0f, 1.0f}};
    EXPECT_EQ(ws[0].s_panels, whole);
    EXPECT_EQ(ws[0].t_floors, whole);
    EXPECT_EQ((counts{ws[0].left, ws[0].center, ws[0].right}), (counts{0, 1, 0}));
    EXPECT_EQ((counts{ws[0].bottom, ws[0].middle, ws[0].top}), (counts{0, 1, 0}));
}

// Which edits mark the document changed and which only rebuild the preview.
TEST_F(FacadePanels, MarksOfTheListsAndFields)
{
    const struct {
        const char* what;
        float x, y;
        int wheel; // steps instead of a click
        int dirty, rebuild;
        std::function<bool()> done;
    } cases[] = {
        {"Two Sided", 500, h - 186, 0, 1, 0, [] { return facade.two_sided == 1; }},
        {"Is Ring", 420, h - 186, 0, 1, 1, [] { return facade.ring == 1; }},
        {"Floors", 595, h - 180, 0, 0, 1, [] { return fac_show_floors == 3; }},
        // The footprint itself is resized by the preview.
        {"Sides", 665, h - 180, 0, 0, 1, [] { return true; }},
        {"X Scale", 805, h - 80, 0, 1, 1, [] { return facade.lods[0].walls[0].x_scale == 2; }},
        {"Y Scale", 805, h - 130, 0, 1, 1, [] { return facade.lods[0].walls[0].y_scale == 2; }},
        {"LOD list click", 100, h - 115, 0, 0, 1, [] { return fac_selected_lod == 1; }},
        {"LOD list wheel", 100, h - 105, -1, 0, 0, [] { return fac_selected_lod == 1; }},
        {"wall list click", 280, h - 115, 0, 0, 0, [] { return fac_selected_wall == 1; }},
        {"wall list wheel", 280, h - 105, -1, 0, 0, [] { return fac_selected_wall == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        walls(2, 2);
        if (c.wheel) {
            mnw.wheel = c.wheel;
            frame(c.x, c.y);
            fac_panels();
            EXPECT_EQ(mnw.wheel, 0) << "the list takes the steps";
        } else {
            click(c.x, c.y);
        }
        EXPECT_TRUE(c.done());
        EXPECT_EQ(fac_is_dirty, c.dirty);
        EXPECT_EQ(fac_needs_rebuild, c.rebuild);
    }
}
