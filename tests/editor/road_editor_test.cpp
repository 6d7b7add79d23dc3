// The road editor: its file commands against files of a temporary install
// folder (failed opens, re-reads and saves), the panels driven with the
// mouse on the offscreen GL context (a table of field edits and the part
// buttons, and which of them mark the definition), the cars' places on the
// test road, the receivers with the framing they give, and the preview's
// mouse.
#include "editor/road_editor.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "gfx/image_io.h"
#include "assets/obj_draw.h"
#include "assets/obj_model.h"
#include "foundation/file_list.h"
#include "ui/file_panel.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "widget_fixture.h"
#include "state_guard.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The editor test's install folder, with a texture manager on a GL context
// of its own to load the road files' textures into.
class RoadDoc : public EditorTest
{
  protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 5;
    }
    void TearDown() override
    {
        roa_reset();
        tman = tman_class();
        tex_hash.clear();
        EditorTest::TearDown();
    }
    TestGLContext gl{16, 16};
};

// A road file of one road type of the given width on "road.png".
std::string road_text(int width)
{
    return "A\n800\nROADS\n\nTEXTURE 0 road.png\n\nROAD_TYPE 1 " + std::to_string(width) +
           " 30 0 1 1 1\nSEGMENT 0 1000 0 0 0 1 0 1\n";
}

void put_texture(const TempDir& dir, const std::string& rel)
{
    const unsigned char pixels[4 * 4 * 3] = {90, 90, 90};
    std::string png;
    ASSERT_EQ(IMG_write_png(pixels, 4, 4, 3, &png), 1);
    dir.write(rel, png);
}

// The width of road type 1, or -1 when there is none.
float width_of_type_1()
{
    auto it = roads.road_types.find(1);
    return it == roads.road_types.end() ? -1 : it->second.width;
}

} // namespace

TEST_F(RoadDoc, FailedOpensAndReReadsKeepTheDocumentAndItsPath)
{
    put_texture(dir, "nets/road.png");
    dir.write("nets/good.net", road_text(12));
    dir.write("nets/facade.net", "A\n800\nFACADE\n");
    dir.write("nets/refused.net", "A\n800\nROADS\nTEXTURE 0 road.png\nROAD_TYPE 1 0 30 0 1 1 1\n");
    // Pictures that can't be decoded: cut short, and a JPEG under a ".png" name.
    std::string png;
    std::vector<unsigned char> noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (unsigned char)(i * 37 % 251);
    ASSERT_EQ(IMG_write_png(noise.data(), 64, 64, 3, &png), 1);
    dir.write("nets/cut.png", png.substr(0, 90));
    dir.write("nets/photo.png", "\xff\xd8\xff\xe0 JFIF" + png);
    dir.write("nets/cut.net", road_text(12).replace(road_text(12).find("road.png"), 8, "cut.png"));
    dir.write("nets/photo.net",
              road_text(12).replace(road_text(12).find("road.png"), 8, "photo.png"));
    script.panel_ok = 1;
    script.panel_path = "nets/good.net";
    roa_open();
    ASSERT_EQ(width_of_type_1(), 12);
    EXPECT_EQ(road_path, "nets/good.net");
    ASSERT_EQ(script.panels.size(), 1u);
    EXPECT_EQ(script.panels[0].open_save, 998);

    roads.road_types[1].width = 20;
    roa_is_dirty = 1;
    // Each Open asks first; answered "don't save", it goes on to the file.
    script.answer = 2;
    // The file and what the refusal names; the cut picture twice: a second
    // open reads it again and refuses again.
    const char* const cases[][2] = {
        {"nets/facade.net", "nets/facade.net"},   {"nets/missing.net", "nets/missing.net"},
        {"nets/refused.net", "nets/refused.net"}, {"nets/cut.net", "nets/cut.png"},
        {"nets/photo.net", "nets/photo.png"},     {"nets/cut.net", "nets/cut.png"}};
    for (const auto& c : cases) {
        const char* bad = c[1];
        SCOPED_TRACE(c[0]);
        const size_t before = log().size();
        script.panel_path = c[0];
        roa_open();
        EXPECT_EQ(width_of_type_1(), 20);
        EXPECT_EQ(road_path, "nets/good.net");
        EXPECT_EQ(roa_is_dirty, 1);
        // Every refusal is shown and logged, naming the file.
        EXPECT_NE(log().find(bad, before), std::string::npos) << log();
    }
    EXPECT_NE(log().find("Could not open roads\n\nnets/missing.net\ncorrupt file.\n"),
              std::string::npos)
        << log();

    // Space on the file spoilt on disk: the same.
    const size_t asked = script.questions.size();
    dir.write("nets/good.net", "A\n800\nOBJ\n");
    handle_roa_key(0, ' ');
    EXPECT_EQ(width_of_type_1(), 20);
    EXPECT_EQ(roa_is_dirty, 1);

    // Space reads the file again, dropping the edits without asking.
    dir.write("nets/good.net", road_text(12));
    handle_roa_key(0, ' ');
    EXPECT_EQ(width_of_type_1(), 12);
    EXPECT_EQ(roa_is_dirty, 0);
    EXPECT_EQ(script.questions.size(), asked);
}

// Open Roads with unsaved edits asks first, naming the road file (or, with
// none yet, the stand-in name): cancelled, nothing happens; "save" runs
// Save Roads, and only once it wrote the file does the open panel come;
// "don't save" opens, the file on disk as it was. Unchanged, nothing is
// asked.
TEST_F(RoadDoc, OpenAsksBeforeDroppingUnsavedEdits)
{
    put_texture(dir, "nets/road.png");
    state_guard texts(stls[681]);
    stls[681] = "the new road file";
    const struct {
        int dirty;
        const char* path; // the road path
        int answer;
        const char* chosen; // what each panel chooses, "" none
        std::vector<int> panels;
        const char* asked; // the question's name, "" not asked
        float width;       // of road type 1 afterwards
        bool saved;        // nets/old.net holds the edit
    } cases[] = {
        {0, "nets/old.net", 3, "nets/other.net", {998}, "", 9, false},
        {1, "nets/old.net", 3, "nets/other.net", {}, "nets/old.net", 20, false},
        {1, "nets/old.net", 0, "nets/other.net", {998}, "nets/old.net", 9, false},
        {1, "nets/old.net", 2, "nets/other.net", {998}, "nets/old.net", 9, false},
        // "Save" writes the road path with no panel; only a network with no
        // file yet gets the save panel (cancelled here: Open stops).
        {1, "nets/old.net", 1, "nets/old.net", {998}, "nets/old.net", 20, true},
        {1, "nets/old.net", 1, "", {998}, "nets/old.net", 20, true},
        {1, "", 1, "", {999}, "the new road file", 20, false},
        {1, "", 3, "nets/other.net", {}, "the new road file", 20, false},
        {1, "", 2, "nets/other.net", {998}, "the new road file", 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dirty " << c.dirty << " path " << c.path << " answer "
                                        << c.answer << " chosen " << c.chosen);
        dir.write("nets/old.net", road_text(7));
        dir.write("nets/other.net", road_text(9));
        road_path = "nets/old.net";
        ASSERT_EQ(roa_reread(), 1);
        road_path = c.path;
        roads.road_types[1].width = 20;
        roa_is_dirty = c.dirty;
        script = modal_script();
        script.answer = c.answer;
        script.panel_ok = c.chosen[0] != 0;
        script.panel_path = c.chosen;

        roa_open();
        EXPECT_EQ(script.questions,
                  c.asked[0] ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
        std::vector<int> panels;
        for (const auto& p : script.panels)
            panels.push_back(p.open_save);
        EXPECT_EQ(panels, c.panels);
        EXPECT_EQ(width_of_type_1(), c.width);
        EXPECT_EQ(roa_is_dirty, c.width == 20 && !c.saved ? 1 : 0);
        const std::string old_now = TempDir::read(dir.path() + "nets/old.net");
        if (c.saved) {
            EXPECT_NE(old_now.find("\nROAD_TYPE 1   20.000000  "), std::string::npos) << old_now;
        } else {
            EXPECT_EQ(old_now, road_text(7));
        }
        EXPECT_EQ(TempDir::read(dir.path() + "nets/other.net"), road_text(9));
    }
}

TEST_F(RoadDoc, KeysStepTheWheelOtherKeysDoNothing)
{
    const struct {
        int type, code, wheel;
    } cases[] = {{0, '=', 1}, {0, '+', 2}, {0, '-', -1}, {0, '_', -2},
                 {1, '+', 0}, {2, ' ', 0}, {0, 'a', 0}};
    roads.road_types[4].width = 9;
    for (const auto& c : cases) {
        mnw.wheel = 0;
        handle_roa_key(c.type, c.code);
        EXPECT_EQ(mnw.wheel, c.wheel) << c.type << " " << c.code;
    }
    EXPECT_EQ(roads.road_types.count(4), 1u);
}

TEST_F(RoadDoc, SaveAppendsTheExtensionAndAFailedSaveWarnsAndKeepsTheMark)
{
    roads.road_types[1].width = 7;
    roads.road_types[1].length = 30;
    roads.textures = {tex_slot_placeholder};
    roads.texture_names = {"road.png"};
    roa_is_dirty = 1;
    road_path = "nets/old.net";

    // Cancelled: nothing written, nothing changed.
    EXPECT_EQ(roa_save(), 0);
    ASSERT_EQ(script.panels.size(), 1u);
    EXPECT_EQ(script.panels[0].open_save, 999);
    EXPECT_EQ(script.panels[0].start, "nets/old.net");
    EXPECT_EQ(roa_is_dirty, 1);

    // A folder that doesn't exist: the writer's warning with the path from
    // the install folder and the system's reason; the road path and the
    // mark stay.
    script.panel_ok = 1;
    script.panel_path = "gone/new";
    EXPECT_EQ(roa_save(), 0);
    EXPECT_EQ(road_path, "nets/old.net");
    EXPECT_EQ(roa_is_dirty, 1);
    const std::string full = dir.path() + "gone/new.net";
    EXPECT_NE(log().find(" Saving: " + full + "\n"), std::string::npos) << log();
    EXPECT_NE(log().find("Could not save road file\ngone/new.net\nNo such file or directory\n"),
              std::string::npos)
        << log();

    // A path too long for a file name: refused before anything is spelt out.
    script.panel_path = std::string(600, 'a');
    EXPECT_EQ(roa_save(), 0);
    EXPECT_NE(log().find("Warning: the path of the road file is too long:"), std::string::npos);
    EXPECT_EQ(road_path, "nets/old.net");

    // A definition the reader would refuse is not written over a good file.
    dir.write("nets/new.net", "kept");
    script.panel_path = "nets/new";
    const struct {
        std::function<void()> spoil;
        const char* why;
    } unreadable[] = {
        {[] { roads.road_types[1].texture = 1; }, "Road type 1 uses texture 1, which is not"},
        {[] { roads.road_types[1].objects.resize(1); }, "Road type 1 has an object without"},
        {[] { roads.road_types[1].cars.resize(1); }, "Road type 1 has a car of model 0, which"},
    };
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.why);
        state_guard keep(roads);
        u.spoil();
        EXPECT_EQ(roa_save(), 0);
        EXPECT_NE(log().find(u.why), std::string::npos) << log();
        EXPECT_EQ(TempDir::read(dir.path() + "nets/new.net"), "kept");
        EXPECT_EQ(road_path, "nets/old.net");
        EXPECT_EQ(roa_is_dirty, 1);
    }

    // Written: the name with ".net" becomes the road path, the mark goes.
    // The file that was there is replaced as the user says.
    script.panel_path = "nets/new";
    script.replace = 1;
    EXPECT_EQ(roa_save(), 1);
    EXPECT_EQ(road_path, "nets/new.net");
    EXPECT_EQ(roa_is_dirty, 0);
    EXPECT_TRUE(exists("nets/new.net"));
    EXPECT_NE(TempDir::read(dir.path() + "nets/new.net").find("ROAD_TYPE 1 "), std::string::npos);

    // Typed with its extension, the name gets no second one.
    script.panel_path = "nets/typed.net";
    EXPECT_EQ(roa_save(), 1);
    EXPECT_EQ(road_path, "nets/typed.net");
    EXPECT_TRUE(exists("nets/typed.net"));
    EXPECT_FALSE(exists("nets/typed.net.net"));
}

// "Save Roads" into another folder: the file names the road's picture from
// there, the document takes the names as written, and Space reads the new
// file back whole.
TEST_F(RoadDoc, SaveIntoAnotherFolderNamesTheTextureFromThere)
{
    put_texture(dir, "pkg/nets/road.png");
    dir.write("pkg/nets/old.net", road_text(7));
    dir.write("pkg/other/x", "");
    road_path = "pkg/nets/old.net";
    ASSERT_EQ(roa_reread(), 1);
    for (const auto& c : {std::make_pair("pkg/up", "nets/road.png"),
                          std::make_pair("pkg/other/side", "../nets/road.png")}) {
        SCOPED_TRACE(c.first);
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = c.first;
        ASSERT_EQ(roa_save(), 1) << log();
        EXPECT_EQ(road_path, std::string(c.first) + ".net");
        EXPECT_EQ(roads.texture_names, std::vector<std::string>{c.second});
        const std::string text = TempDir::read(dir.path() + road_path);
        EXPECT_NE(text.find(std::string("TEXTURE 0 ") + c.second + "\n"), std::string::npos)
            << text;
        EXPECT_EQ(roa_reread(), 1) << log();
    }
}

// Where Save's panel names another file that is there, the user is asked
// first: replaced, the file holds the definition; kept, the file and the
// document stay as they were. A new name, or the document's own file however
// its path is spelt, asks nothing; saved there unedited, the file keeps its
// bytes.
TEST_F(RoadDoc, SaveAsksBeforeReplacingAnotherFile)
{
    put_texture(dir, "nets/road.png");
    dir.write("nets/old.net", road_text(7));
    road_path = "nets/old.net";
    ASSERT_EQ(roa_reread(), 1);
    ASSERT_TRUE(roads.SaveToDef((dir.path() + "nets/old.net").c_str()));
    const std::string own = TempDir::read(dir.path() + "nets/old.net");
    const struct {
        const char* chosen;
        int replace; // the answer, when asked
        bool asked, written;
    } cases[] = {
        {"nets/other.net", 1, true, true},
        {"nets/other.net", 0, true, false},
        {"nets/fresh.net", 0, false, true},
        {"nets/old.net", 0, false, true}, // its own, spelt "nets:old.net"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << " " << c.replace);
        dir.write("nets/old.net", own);
        dir.write("nets/other.net", road_text(9));
        std::remove((dir.path() + "nets/fresh.net").c_str());
        road_path = "nets:old.net";
        roa_is_dirty = 1;
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = c.chosen;
        script.replace = c.replace;

        EXPECT_EQ(roa_save(), c.written ? 1 : 0);
        EXPECT_EQ(script.replaces,
                  c.asked ? std::vector<std::string>{c.chosen} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(road_path, c.chosen);
            EXPECT_EQ(roa_is_dirty, 0);
            EXPECT_EQ(TempDir::read(dir.path() + c.chosen), own);
        } else {
            EXPECT_EQ(road_path, "nets:old.net");
            EXPECT_EQ(roa_is_dirty, 1);
            EXPECT_EQ(TempDir::read(dir.path() + "nets/other.net"), road_text(9));
        }
    }
}

TEST(RoadObjectName, RelativeToTheRoadFilesFolder)
{
    const struct {
        const char *road, *chosen, *want;
    } cases[] = {
        {"pkg/roads/a.net", "pkg/objects/lamp.obj", "../objects/lamp.obj"},
        {"pkg/roads/a.net", "pkg/roads/lamp.obj", "lamp.obj"},
        {"pkg/roads/a.net", "pkg/roads/deep/lamp.obj", "deep/lamp.obj"},
        {"pkg/a.net", "other/x/lamp.obj", "../other/x/lamp.obj"},
        {"", "pkg/objects/lamp.obj", "pkg/objects/lamp.obj"},
        {"a.net", "lamp.obj", "lamp.obj"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roa_object_name(c.road, c.chosen), c.want) << c.road << " " << c.chosen;
}

// [SECTION] The panels

namespace
{

class RoadPanels : public WidgetTest
{
  protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        roa_reset();
        RoadDef_t::RoadType& t = roads.road_types[1];
        t.width = 10;
        t.length = 30;
        t.color_r = t.color_g = t.color_b = 0.5f;
        RoadDef_t::SegPart s;
        s.lod_far = 1000, s.lat2 = 1, s.s2 = 1;
        t.segments.push_back(s);
        RoadDef_t::WireSpec w;
        w.lod_far = 1000, w.lat = 0.5f, w.height = 20, w.droop = 0.4f;
        t.wires.push_back(w);
        t.has_wires = 1;
        RoadDef_t::ObjSpec o;
        o.name = "lamp.obj", o.lat = 0.5f, o.spacing = 50;
        t.objects.push_back(o);
        RoadDef_t::CarSpec c;
        c.lat = 0.5f, c.speed = 10, c.density = 0.3f;
        t.cars.push_back(c);
        roads.road_types[3] = t;
        roads.road_types[3].width = 6;
        roads.road_types[3].cars.resize(2);
        // The first frame makes the test road; its type 0 becomes 1.
        idle();
    }
    void TearDown() override
    {
        roa_reset();
        WidgetTest::TearDown();
    }
    static void idle()
    {
        frame(-1000, -1000);
        handle_roa();
    }
    static void click(float x, float y)
    {
        frame(x, y, 1);
        handle_roa();
        idle();
    }
    static RoadDef_t::RoadType& type1() { return roads.road_types[1]; }
};

} // namespace

TEST_F(RoadPanels, FieldEditsChangeTheDefinitionAndMarkIt)
{
    ASSERT_TRUE(roa_chain);
    EXPECT_EQ(roa_chain->type, 1);
    EXPECT_EQ(roa_is_dirty, 0);

    // A click on the upper half of a cell adds one unit of its place, on the
    // lower half subtracts it.
    const struct {
        const char* what;
        int kind;
        float x, y;
        std::function<float()> value;
        float want;
    } cases[] = {
        {"tex index", 0, 125, 210, [] { return (float)type1().texture; }, 1},
        {"require even", 0, 250, 204, [] { return (float)type1().require_even; }, 1},
        {"road length", 0, 115, 160, [] { return type1().length; }, 40},
        {"road width", 0, 215, 160, [] { return type1().width; }, 11},
        {"road red", 0, 115, 110, [] { return type1().color_r; }, 0.6f},
        {"road blue", 0, 215, 95, [] { return type1().color_b; }, 0.4f},
        {"segment LOD far", 0, 865, 260, [] { return type1().segments[0].lod_far; }, 2000},
        {"segment lat 2", 0, 865, 195, [] { return type1().segments[0].lat2; }, 0},
        {"segment height 1", 0, 825, 160, [] { return type1().segments[0].height1; }, 1},
        {"segment s 2", 0, 875, 95, [] { return type1().segments[0].s2; }, 0.9f},
        {"wire lat", 1, 815, 210, [] { return type1().wires[0].lat; }, 0.6f},
        {"wire height", 1, 815, 160, [] { return type1().wires[0].height; }, 30},
        {"wire droop", 1, 815, 110, [] { return type1().wires[0].droop; }, 0.5f},
        {"object rotation", 2, 805, 210, [] { return type1().objects[0].rotation; }, 100},
        {"object on ground", 2, 900, 254, [] { return (float)type1().objects[0].on_ground; }, 1},
        {"object spacing", 2, 825, 160, [] { return type1().objects[0].spacing; }, 60},
        {"object offset", 2, 835, 110, [] { return type1().objects[0].offset; }, 1},
        {"car opposite", 3, 900, 254, [] { return (float)type1().cars[0].opposite; }, 1},
        {"car speed", 3, 815, 210, [] { return type1().cars[0].speed; }, 20},
        // No car models: any index the digits show is taken.
        {"car model", 3, 825, 160, [] { return (float)type1().cars[0].model_index; }, 1},
        {"car density", 3, 815, 110, [] { return type1().cars[0].density; }, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        roa_play_type = c.kind;
        idle();
        roa_is_dirty = 0;
        click(c.x, c.y);
        EXPECT_NEAR(c.value(), c.want, 1e-5);
        EXPECT_EQ(roa_is_dirty, 1);
    }

    // The type choice, the new type's number, the edited index and the
    // copy source are not edits of the definition.
    const RoadDef_t before = roads;
    roa_is_dirty = 0;
    roa_play_type = roa_kind_segments;
    for (const auto& at :
         {std::make_pair(125.f, 260.f), std::make_pair(125.f, 260.f), std::make_pair(250.f, 260.f),
          std::make_pair(615.f, 260.f), std::make_pair(825.f, 60.f)})
        click(at.first, at.second);
    EXPECT_EQ(roa_is_dirty, 0);
    // Type 2 doesn't exist: the second click chose type 3.
    EXPECT_EQ(roa_chain->type, 3);
    EXPECT_EQ(roa_chain_type, 2);
    EXPECT_EQ(roa_copy_from, 2);
    EXPECT_EQ(roads.road_types.size(), before.road_types.size());
}

// A car speed steps in whole metres per second down to 1, the least that
// the writer writes and the reader takes back as it is (no speed of 0). A
// file's speed below 1 (the reader takes any above 0) is held as it is: a
// step down would take it farther from the range, a step up goes into it.
TEST_F(RoadPanels, CarSpeedStepsDownToOne)
{
    roa_play_type = roa_kind_cars;
    const struct {
        float speed, y, want; // y: the ones cell's lower (down) or upper half
    } cases[] = {
        {2, 190, 1}, {1, 190, 1}, {0.5f, 190, 0.5f}, {0.5f, 210, 2}, {1, 210, 2}, {100, 210, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " at y " << c.y);
        type1().cars[0].speed = c.speed;
        idle();
        click(825, c.y);
        EXPECT_EQ(type1().cars[0].speed, c.want);
    }
}

TEST_F(RoadPanels, AddDeleteAddTypeAndCopyFrom)
{
    // "add a new one!" on each kind appends the kind's new part.
    for (int kind : {0, 1, 2, 3}) {
        roa_play_type = kind;
        idle();
        roa_is_dirty = 0;
        click(390, 25);
        EXPECT_EQ(roa_is_dirty, 1) << kind;
    }
    RoadDef_t::RoadType& t = type1();
    ASSERT_EQ(t.segments.size(), 2u);
    EXPECT_EQ(t.segments[1].lod_far, 1000);
    EXPECT_EQ(t.segments[1].lat2, 1);
    EXPECT_EQ(t.segments[1].s2, 1);
    ASSERT_EQ(t.wires.size(), 2u);
    EXPECT_EQ(t.wires[1].height, 20);
    EXPECT_FLOAT_EQ(t.wires[1].droop, 0.4f);
    // A new object copies the last one.
    ASSERT_EQ(t.objects.size(), 2u);
    EXPECT_EQ(t.objects[1].name, "lamp.obj");
    EXPECT_EQ(t.objects[1].spacing, 50);
    ASSERT_EQ(t.cars.size(), 2u);
    EXPECT_EQ(t.cars[1].speed, 10);
    EXPECT_EQ(t.cars[1].lat, 0.5f);
    // The edited index stays where it was; one past the list is the last
    // part, as its field shows.
    EXPECT_EQ(roa_ed_car, 0);
    roa_play_type = roa_kind_objects;
    roa_ed_obj = 5;
    idle();
    EXPECT_EQ(roa_ed_obj, 1);

    // Deleting the wires one by one: the flag goes with the last one; a
    // delete with none left changes nothing.
    roa_play_type = roa_kind_wires;
    roa_ed_wire = 1;
    idle();
    click(500, 25);
    EXPECT_EQ(t.wires.size(), 1u);
    EXPECT_EQ(roa_ed_wire, 0);
    EXPECT_EQ(t.has_wires, 1);
    click(500, 25);
    EXPECT_TRUE(t.wires.empty());
    EXPECT_EQ(t.has_wires, 0);
    roa_is_dirty = 0;
    click(500, 25);
    EXPECT_EQ(roa_is_dirty, 0);

    // The new type's number and the copy source are what their fields show:
    // untouched, "<-add type" acts on the shown 1, which exists.
    EXPECT_EQ(roa_chain_type, 1);
    click(176, 254);
    EXPECT_EQ(roads.road_types.count(0), 0u);
    roa_play_type = roa_kind_segments;
    roa_copy_from = 9;
    idle();
    EXPECT_EQ(roa_copy_from, 3);

    // "<-add type": a new number makes a type of width 15 and length 30; an
    // existing one is left alone.
    roa_chain_type = 2;
    click(176, 254);
    ASSERT_EQ(roads.road_types.count(2), 1u);
    EXPECT_EQ(roads.road_types[2].width, 15);
    EXPECT_EQ(roads.road_types[2].length, 30);
    EXPECT_EQ(roads.road_types[2].color_g, 1);
    EXPECT_TRUE(roads.road_types[2].segments.empty());
    EXPECT_EQ(roa_is_dirty, 1);
    roa_chain_type = 1;
    click(176, 254);
    EXPECT_EQ(type1().width, 10);

    // "Copy from" type 3: its segments, cars and width; the wires and
    // objects stay. From a number with no type, nothing.
    roa_play_type = roa_kind_segments;
    roa_copy_from = 3;
    type1().wires.resize(1);
    click(890, 50);
    EXPECT_EQ(type1().width, 6);
    EXPECT_EQ(type1().segments.size(), 1u);
    EXPECT_EQ(type1().cars.size(), 2u);
    EXPECT_EQ(type1().wires.size(), 1u);
    EXPECT_EQ(type1().objects.size(), 2u);
    roads.road_types.erase(2);
    roa_copy_from = 2;
    roa_is_dirty = 0;
    click(890, 50);
    EXPECT_EQ(type1().width, 6);
    EXPECT_EQ(roads.road_types.count(2), 0u);
}

// [SECTION] The object name field

namespace
{

// The object name field on a road file laid out as the install's sample
// package is, with blanks in its folders: the file panel runs for real, each
// frame between its passes a step of a script; the save panel is a stand-in.
class RoadObjectField : public RoadPanels
{
  protected:
    static constexpr const char* pkg = "Resources/default scenery/Sample Objects/";

    void SetUp() override
    {
        // The panels' fixture loads the interface pictures from the install
        // folder in force; the test's folder is taken afterwards.
        WidgetTest::SetUp();
        kept_.save(wrk_path, fac_file_panel, BTN_opensave_frame);
        install = std::make_unique<ScopedInstallFolder>(dir.path());
        xer.close();
        xer.open(dir.path() + "Log.txt", std::ios::trunc);
        obj_cache_reset();
        roa_reset();
        const std::string card = TempDir::read(testdata_path("obj/card_v7.obj"));
        const std::string objects = std::string(pkg) + "objects/";
        dir.write(objects + "house.obj", card);
        dir.write(objects + "kiosk.obj", card);
        dir.write(objects + "my kiosk.obj", card);
        dir.write(objects + "bad_1e39.obj", TempDir::read(testdata_path("obj/vertex_1e39_v7.obj")));
        put_texture(dir, std::string(pkg) + "roads/road.png");
        dir.write(std::string(pkg) + "roads/roads.net",
                  "A\n800\nROADS\n\nTEXTURE 0 road.png\n\nROAD_TYPE 1 8 32 0 1 1 1\n"
                  "SEGMENT 0 1000 0 0 0 1 0 1\n"
                  "OBJECT ../objects/house.obj 0.5 90 1 60 0\n");
        road_path = std::string(pkg) + "roads/roads.net";
        ASSERT_EQ(roa_reread(), 1);
        house = type1().objects.at(0).model;
        ASSERT_TRUE(house);
        roa_play_type = roa_kind_objects;
        idle();
        BTN_opensave_frame = next_frame;
        fac_file_panel = save_as_roads;
        running = this;
    }
    void TearDown() override
    {
        running = nullptr;
        roa_reset();
        obj_cache_reset();
        xer.close();
        install.reset();
        kept_.restore();
        WidgetTest::TearDown();
    }
    std::string log() const
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }

    static void next_frame()
    {
        RoadObjectField* t = running;
        frame(-1000, -1000);
        return_hit = 0;
        if (t->frames < (int)t->script.size()) {
            t->script[t->frames++]();
        } else {
            ADD_FAILURE() << "the panel is still open after " << t->frames << " frames";
            MACIBM_startwind(0);
        }
    }
    static int save_as_roads(int, int, std::string* path)
    {
        *path = std::string(pkg) + "roads/roads";
        return 1;
    }
    // The index of a file in the panel's listing, or n.
    static int listed(const std::string& name, int n)
    {
        int k = 0;
        while (k < n && g_file[k] != name)
            ++k;
        return k;
    }
    // A click on the object name field's file button; the panel's first
    // frame sees the folder it opened on, then name is clicked in its list.
    void choose(const std::string& name)
    {
        frames = 0;
        opened_on.clear();
        // The list opens on the object's file.
        const std::string current = BTN_path_shown(type1().objects.at(0).name);
        script = {[name, current] {
            running->opened_on = wrk_path;
            const int n = opensave_getitems(7);
            const int k = listed(name, n);
            ASSERT_LT(k, n) << name << " is not listed";
            const int centre = listed(current, n);
            ASSERT_LT(centre, n) << current << " is not listed";
            // The middle row (y 180) shows the centre entry, one row 10 units.
            frame(100, 180 - 10 * (float)(k - centre), 1);
        }};
        click(680 - 17, 53);
        EXPECT_EQ(frames, 1);
    }

    TempDir dir;
    std::unique_ptr<ScopedInstallFolder> install;
    std::vector<std::function<void()>> script;
    int frames = 0;
    std::string opened_on;
    obj_mod_struct* house = nullptr;
    state_guard kept_;
    static RoadObjectField* running;
};

RoadObjectField* RoadObjectField::running = nullptr;

} // namespace

TEST_F(RoadObjectField, AnObjectOfTheInstallIsChosenByItsNameInTheRoadFile)
{
    choose("kiosk.obj");
    EXPECT_EQ(opened_on, std::string(pkg) + "objects/") << "the folder the object is in";
    const RoadDef_t::ObjSpec& o = type1().objects.at(0);
    EXPECT_EQ(o.name, "../objects/kiosk.obj");
    ASSERT_TRUE(o.model);
    EXPECT_NE(o.model, house);
    EXPECT_EQ(o.model, build_obs(std::string(pkg) + "objects/kiosk.obj", 1, 1, 0));
    EXPECT_EQ(roa_is_dirty, 1);
    EXPECT_EQ(log().find("Warning"), std::string::npos) << log();

    // Saved under that name, the file reads back with the kiosk.
    ASSERT_EQ(roa_save(), 1);
    const std::string text = TempDir::read(dir.path() + road_path);
    EXPECT_NE(text.find("OBJECT     ../objects/kiosk.obj "), std::string::npos) << text;
    RoadDef_t back;
    ASSERT_EQ(back.ReadFromDef(-72, 42, road_path.c_str()), 1) << log();
    EXPECT_EQ(back.road_types.at(1).objects.at(0).name, "../objects/kiosk.obj");
}

// The panel opens with the object's file highlighted, whichever row of its
// folder it is: Return at once opens that file, and the object stays. The
// folder lists bad_1e39.obj, house.obj, kiosk.obj and my kiosk.obj: the middle
// row is kiosk.obj.
TEST_F(RoadObjectField, ThePanelStartsOnTheObjectsFile)
{
    const struct {
        const char* object; // the object's file before the panel opens
    } cases[] = {{"house.obj"}, {"kiosk.obj"}, {"bad_1e39.obj"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        RoadDef_t::ObjSpec& o = type1().objects.at(0);
        o.name = std::string("../objects/") + c.object;
        frames = 0;
        script = {[] { return_hit = 1; }};
        click(680 - 17, 53);
        return_hit = 0;
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(type1().objects.at(0).name, std::string("../objects/") + c.object);
    }
}

TEST_F(RoadObjectField, ARefusedChoiceLeavesTheObjectAsItWas)
{
    const struct {
        const char* file;
        const char* shown; // in the log
    } cases[] = {
        // Its name in the road file would hold a blank.
        {"my kiosk.obj", "can't hold a blank:\n../objects/my kiosk.obj"},
        // Its reader refuses it.
        {"bad_1e39.obj", "bad_1e39.obj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t before = log().size();
        roa_is_dirty = 0;
        choose(c.file);
        EXPECT_EQ(opened_on, std::string(pkg) + "objects/");
        const RoadDef_t::ObjSpec& o = type1().objects.at(0);
        EXPECT_EQ(o.name, "../objects/house.obj");
        EXPECT_EQ(o.model, house);
        EXPECT_EQ(roa_is_dirty, 0);
        EXPECT_NE(log().find(c.shown, before), std::string::npos) << log().substr(before);
    }
    // What is saved reads back.
    ASSERT_EQ(roa_save(), 1);
    RoadDef_t back;
    ASSERT_EQ(back.ReadFromDef(-72, 42, road_path.c_str()), 1) << log();
    EXPECT_EQ(back.road_types.at(1).objects.at(0).name, "../objects/house.obj");
}

// Parts beside the road lie outside the lat fields' range of -1 to 2: each
// lat field (object, segment, wire) shows the value the file holds, a frame
// without a click keeps it, and a click steps that value, toward the range
// only; Save writes what the field shows. Clicks on the hundredths cell.
TEST_F(RoadObjectField, LatFieldsShowAndStepTheHeldValue)
{
    dir.write(std::string(pkg) + "roads/roads.net",
              "A\n800\nROADS\n\nTEXTURE 0 road.png\n\nROAD_TYPE 1 8 32 0 1 1 1\n"
              "SEGMENT 0 1000 0 0 0 1 0 1\n"
              "OBJECT ../objects/house.obj -1.500000 90 1 60 0\n"
              "OBJECT ../objects/kiosk.obj 2.200000 0 0 60 0\n"
              "WIRE 0 1000 0.5 20 0.4\n");
    ASSERT_EQ(roa_reread(), 1) << log();
    RoadDef_t::RoadType& t = type1();
    ASSERT_EQ(t.objects.size(), 2u);
    const struct {
        int kind, index;
        float y; // the field's baseline
        std::function<float&()> lat;
        float held;
        const char* shown;
        bool up;
        float stepped;
    } cases[] = {
        {2, 0, 250, [&]() -> float& { return t.objects[0].lat; }, -1.5f, "-1.500", false, -1.5f},
        {2, 0, 250, [&]() -> float& { return t.objects[0].lat; }, -1.5f, "-1.500", true, -1.49f},
        {2, 1, 250, [&]() -> float& { return t.objects[1].lat; }, 2.2f, "2.200", true, 2.2f},
        {2, 1, 250, [&]() -> float& { return t.objects[1].lat; }, 2.2f, "2.200", false, 2.19f},
        {2, 1, 250, [&]() -> float& { return t.objects[1].lat; }, 2.0f, "2.000", true, 2.0f},
        {2, 1, 250, [&]() -> float& { return t.objects[1].lat; }, 1.99f, "1.990", true, 2.0f},
        {0, 0, 200, [&]() -> float& { return t.segments[0].lat1; }, 2.5f, "2.500", false, 2.49f},
        {0, 0, 200, [&]() -> float& { return t.segments[0].lat1; }, -1.01f, "-1.010", false,
         -1.01f},
        {1, 0, 200, [&]() -> float& { return t.wires[0].lat; }, -1.25f, "-1.250", true, -1.24f},
        {1, 0, 200, [&]() -> float& { return t.wires[0].lat; }, -1.0f, "-1.000", true, -0.99f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.held << (c.up ? " up" : " down"));
        roa_play_type = c.kind;
        roa_ed_seg = roa_ed_wire = 0;
        roa_ed_obj = c.index;
        c.lat() = c.held;
        // The panels alone, in the fixture's view (the preview leaves its own
        // view and face culling on).
        auto panels = [] {
            fixture_view();
            glDisable(GL_CULL_FACE);
            roa_panels();
        };
        frame(-1000, -1000);
        EXPECT_EQ(mono_text(panels, 785, 845, c.y - 12, c.y + 12), c.shown);
        EXPECT_EQ(c.lat(), c.held);
        click(825, c.up ? c.y + 10 : c.y - 10);
        EXPECT_FLOAT_EQ(c.lat(), c.stepped);
    }

    // The house as the file held it, the kiosk as stepped.
    t.objects[0].lat = -1.5f;
    t.objects[1].lat = 2.2f;
    roa_ed_obj = 1;
    roa_play_type = roa_kind_objects;
    click(825, 240);
    ASSERT_EQ(roa_save(), 1);
    const std::string text = TempDir::read(dir.path() + road_path);
    EXPECT_NE(text.find("OBJECT     ../objects/house.obj  -1.500000 "), std::string::npos) << text;
    EXPECT_NE(text.find("OBJECT     ../objects/kiosk.obj  2.190000 "), std::string::npos) << text;
}

// [SECTION] Cars, receivers, framing, mouse

TEST(RoadCars, PlaceOnTheTestRoadAtAGivenTime)
{
    const float p1[3] = {-100, 0, 0}, p2[3] = {100, 0, 0};
    const struct {
        float lat, speed;
        int opposite;
        double t;
        float x, z, heading;
    } cases[] = {
        {0.5f, 10, 0, 0, -100, 0, 90},
        {0.5f, 10, 0, 5, -50, 0, 90},
        // Back at the start every 200 / speed seconds.
        {0.5f, 10, 0, 25, -50, 0, 90},
        {0.5f, 10, 0, 20, -100, 0, 90},
        // The edges of an 8 m road.
        {0.0f, 10, 0, 5, -50, -4, 90},
        {0.25f, 10, 0, 5, -50, -2, 90},
        // The other way: from +100, the same lane position mirrored.
        {0.25f, 10, 1, 5, 50, 2, -90},
        {1.0f, 40, 1, 1, 60, -4, -90},
        // Speed 0 stands at its start, whatever the time.
        {0.5f, 0, 0, 1e9, -100, 0, 90},
        {0.5f, 0, 1, 3, 100, 0, -90},
        // A huge time takes no longer than a small one.
        {0.5f, 100, 0, 4e12, -100, 0, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lat " << c.lat << " speed " << c.speed << " opposite "
                                        << c.opposite << " t " << c.t);
        RoadDef_t::CarSpec car;
        car.lat = c.lat;
        car.speed = c.speed;
        car.opposite = c.opposite;
        const roa_car_place at = roa_car_at(p1, p2, car, 8, c.t);
        EXPECT_NEAR(at.x, c.x, 1e-3);
        EXPECT_NEAR(at.z, c.z, 1e-3);
        EXPECT_EQ(at.y, 0);
        EXPECT_NEAR(at.heading, c.heading, 1e-4);
    }
    // A road without length: the car stands at its one point.
    RoadDef_t::CarSpec car;
    car.lat = 0.5f;
    car.speed = 10;
    const roa_car_place at = roa_car_at(p1, p1, car, 8, 7);
    EXPECT_EQ(at.x, -100);
    EXPECT_EQ(at.z, 0);
}

namespace
{

using RoadReceivers = WidgetTest;

} // namespace

TEST_F(RoadReceivers, BoundsOfWhatIsDrawnFrameTheNextFrame)
{
    roa_reset();
    for (int k = 0; k < 3; ++k) {
        roa_model_min[k] = 9.9e9f;
        roa_model_max[k] = -9.9e9f;
    }
    float strip[4 * 3] = {-100, 0, -4, -100, 0, 4, 100, 2, -4, 100, 2, 4};
    float far_away[2 * 3] = {500, 500, 500, -500, -500, -500};
    extrude_draw_gl draw;
    // Lines and the state calls draw nothing and leave the bounds.
    draw.extrude_patch(REN_patch_begin_state, REN_list_quads, nullptr, nullptr, nullptr, nullptr,
                       nullptr, 0, 0, 0);
    draw.extrude_patch(REN_patch_lines, 2, far_away, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    draw.extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_GT(roa_model_min[0], roa_model_max[0]);
    // Nothing drawn keeps the framing of the frame before.
    roa_frame_from_bounds();
    EXPECT_EQ(roa_model_radius_sqr, 10000);
    EXPECT_EQ(roa_model_ctr[0], 0);

    draw.extrude_patch(REN_patch_quad_strip, 4, strip, nullptr, nullptr, nullptr, nullptr, 0, 0,
                       1000);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    roa_frame_from_bounds();
    EXPECT_FLOAT_EQ(roa_model_ctr[0], 0);
    EXPECT_FLOAT_EQ(roa_model_ctr[1], 1);
    EXPECT_FLOAT_EQ(roa_model_ctr[2], 0);
    EXPECT_FLOAT_EQ(roa_model_radius_sqr, 200 * 200 + 2 * 2 + 8 * 8);

    // Placements: one on the ground stands at 0, another keeps its height.
    obj_save_for_roads objs;
    EXPECT_EQ(objs.extrude_obj(1, 7, 2, 90, true, 3, nullptr), 0);
    EXPECT_EQ(objs.extrude_obj(4, 7, 5, 45, false, 3, nullptr), 7);
    ASSERT_EQ(sObjs.size(), 2u);
    EXPECT_EQ(sObjs[0].y, 0);
    EXPECT_EQ(sObjs[0].on_ground, 1);
    EXPECT_EQ(sObjs[1].y, 7);
    EXPECT_EQ(sObjs[1].heading, 45);
    roa_reset();
}

namespace
{

// A view of `cam`'s matrices, the model scaled by zoom, in the viewport vp.
roa_car_view car_view(const xcam_class& cam, float zoom, const int vp[4], int reach)
{
    roa_car_view v;
    for (int i = 0; i < 16; ++i) {
        v.proj[i] = cam.proj_matrix[i];
        // Column-major: the zoom scales the first three columns.
        v.mv[i] = cam.mv_matrix[i] * (i < 12 ? zoom : 1.0);
    }
    for (int k = 0; k < 4; ++k)
        v.vp[k] = vp[k];
    v.reach = reach;
    return v;
}

} // namespace

// A car drawn in the preview asks for the frame in which it has moved a
// window pixel, or changed its model (every 2 s) if that comes first; a car
// that stands still only for the change of its model.
TEST_F(RoadReceivers, ACarAsksForTheFrameInWhichItHasMovedAPixel)
{
    // A metre of the road is a window pixel at zoom 1.
    xcam_class cam;
    cam.SetupOrtho(-100, 100, -100, 100, -1000, 1000);
    cam.Identity();
    const int vp[4] = {0, 0, 200, 200};
    const float p1[3] = {-100, 0, 0}, p2[3] = {100, 0, 0};
    const struct {
        float speed, zoom;
        double t, at;
    } cases[] = {
        {10, 1, 5, 5.1},        // 10 pixels a second
        {10, 2, 5, 5.05},       // the preview zoomed: 20
        {10, 1, 5.95, 6},       // the model changes first
        {0, 1, 5, 6},           // standing: the model's change alone
        {1e-4f, 1, 5, 6},       // far under a pixel before the change
        {-10, 1, 4.5, 4.6},     // backwards, as fast
        {2000, 1, 0.01, 0.0105} // a lap in a tenth of a second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "speed " << c.speed << " zoom " << c.zoom << " t " << c.t);
        RoadDef_t::CarSpec car;
        car.lat = 0.5f;
        car.speed = c.speed;
        EXPECT_NEAR(roa_car_moves_at(car_view(cam, c.zoom, vp, 1), p1, p2, car, 8, c.t, nullptr),
                    c.at, 1e-4);
    }
}

// A car wholly behind the near plane shows nothing: it asks for no frame
// until a corner of its box comes in front of the plane, driving on or at
// the start of its next lap, and for none at all when it never does. One
// with a corner in front of the plane and another behind the eye asks at
// once: passing the eye it sweeps the view. One in front of the eye asks
// for the frame in which a corner has moved a pixel, though it drives
// straight at the eye and its centre stays on the same pixel. The eye
// stands at the origin looking along -z, the near plane 10 m in front of
// it; the road runs through the eye from z 100 to z -100 and the car is 30
// m long, its front in front of the plane from z 5 on and its back behind
// the eye until z -15.
TEST_F(RoadReceivers, ACarWhollyBehindTheEyeAsksNoFrameUntilItComesInFront)
{
    xcam_class cam;
    cam.SetupFrustum(-5, 5, -5, 5, 10, 1000);
    cam.Identity();
    const int vp[4] = {0, 0, 200, 200};
    const roa_car_view view = car_view(cam, 1, vp, 1);
    const float p1[3] = {0, 0, 100}, p2[3] = {0, 0, -100};
    const float box[6] = {-1, 0, -15, 1, 1.5f, 15};
    enum { at_once = -1, within_a_pixel = -2 };
    const struct {
        float speed;
        int opposite;
        double t, at;
    } cases[] = {
        // Towards the eye at 10 m/s: its front reaches the plane at 9.5 s.
        {10, 0, 5.0, 9.5},
        {10, 0, 9.45, 9.5},
        {10, 0, 9.55, at_once},
        {10, 0, 11.4, at_once},
        {10, 0, 11.6, within_a_pixel},
        // Away from it: behind until the lap starts again at z -100, at 20 s.
        {10, 1, 15.0, 20},
        {-10, 0, 15.0, 20},
        // Standing behind the eye: never seen.
        {0, 0, 3, HUGE_VAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "speed " << c.speed << " opposite " << c.opposite << " t " << c.t);
        RoadDef_t::CarSpec car;
        car.lat = 0.5f;
        car.speed = c.speed;
        car.opposite = c.opposite;
        const double at = roa_car_moves_at(view, p1, p2, car, 8, c.t, box);
        if (c.at == at_once) {
            EXPECT_EQ(at, c.t);
        } else if (c.at == within_a_pixel) {
            EXPECT_GT(at, c.t);
            EXPECT_LT(at, c.t + 0.01);
        } else if (c.at == HUGE_VAL) {
            EXPECT_EQ(at, HUGE_VAL);
        } else {
            // Never later, a little earlier at most.
            EXPECT_LE(at, c.at);
            EXPECT_GT(at, c.at - 0.01);
        }
    }
}

namespace
{

// The window positions of points seen through a view, as the GL puts them.
std::vector<std::array<float, 2>> projected(const roa_car_view& view,
                                            const std::vector<std::array<float, 3>>& points)
{
    std::vector<GLfloat> buffer(4 * points.size() + 16);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(view.vp[0], view.vp[1], view.vp[2], view.vp[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(view.proj);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(view.mv);
    glBegin(GL_POINTS);
    for (const auto& p : points)
        glVertex3f(p[0], p[1], p[2]);
    glEnd();
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<std::array<float, 2>> out;
    for (GLint i = 0; i + 3 < n; i += 4) {
        EXPECT_EQ(buffer[(size_t)i], (GLfloat)GL_POINT_TOKEN);
        out.push_back({buffer[(size_t)i + 1], buffer[(size_t)i + 2]});
    }
    return out;
}

} // namespace

// A car's window box, seen from its front, back and either side: it holds
// every corner of the model's box as the GL projects them and reaches no
// more than the pixel round them and a pixel's rounding beyond; with a
// corner behind the eye it is the viewport, and wholly behind the near plane
// nothing. The viewport doesn't start at 0, 0: the box is cut at the
// viewport where it starts, which points and lines pass by their reach.
TEST_F(RoadReceivers, ACarsBoxHoldsItsCornersAndNoMore)
{
    state_guard keep(mnw.x_res, mnw.y_res);
    mnw.x_res = 1000;
    mnw.y_res = 800;
    obj_mod_struct model;
    const float b[6] = {-1, 0, -2.5f, 1, 1.5f, 2.5f}; // 2 m wide, 1.5 m high, 5 m long
    for (int k = 0; k < 6; ++k)
        model.pool.box[k] = b[k];
    // Driving along +x on the test road: its front faces +x.
    roa_car_place at;
    at.x = 3;
    at.y = 0;
    at.z = 2;
    at.heading = 90;
    const int vp[4] = {37, 51, 400, 300}, reach = 3;
    const int vx1 = vp[0] + vp[2], vy1 = vp[1] + vp[3];
    enum { corners, whole_viewport, cut, nothing };
    const struct {
        const char* name;
        float zoom;
        float heading, elevation, distance; // of the eye from the target
        float target[3];                    // from the car
        int expect;
    } cases[] = {
        {"front", 1, 0, 20, 30, {0, 0, 0}, corners},
        {"back", 1, 180, 20, 30, {0, 0, 0}, corners},
        {"left", 1, -90, 20, 30, {0, 0, 0}, corners},
        {"right", 1, 90, 20, 30, {0, 0, 0}, corners},
        {"near, off the view's middle", 1, 90, 20, 20, {6, 1, 0}, corners},
        // Zoomed ten times: in front of the eye but wider than the view on
        // every side.
        {"wider than the view", 10, 90, 0, 25, {0, 0.75f, 0}, cut},
        // The eye inside the box.
        {"about the eye", 10, 90, 20, 5, {0, 0.7f, 0}, whole_viewport},
        // The eye 30 m off, looking away from the car.
        {"behind the eye", 1, 0, 20, 30, {-60, 0, 0}, nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xcam_class cam;
        // The preview's frustum: a tenth across the near distance, the
        // height by the viewport's shape.
        cam.SetupFrustum(-5, 5, -3.75, 3.75, 10, 1000);
        cam.LookAtPtFromDir((at.x + c.target[0]) * c.zoom, (at.y + c.target[1]) * c.zoom,
                            (at.z + c.target[2]) * c.zoom, c.heading, c.elevation, c.distance);
        const roa_car_view view = car_view(cam, c.zoom, vp, reach);
        int box[4] = {0, 0, 0, 0};
        ASSERT_TRUE(roa_car_box(view, &model, at, box));
        if (c.expect == nothing) {
            EXPECT_GE(box[0], box[2]);
            continue;
        }
        if (c.expect == whole_viewport) {
            EXPECT_EQ(box[0], vp[0] - 1);
            EXPECT_EQ(box[1], vp[1] - 1);
            EXPECT_EQ(box[2], vx1 + 1);
            EXPECT_EQ(box[3], vy1 + 1);
            continue;
        }
        if (c.expect == cut) {
            EXPECT_EQ(box[0], vp[0] - reach);
            EXPECT_EQ(box[1], vp[1] - reach);
            EXPECT_EQ(box[2], vx1 + reach);
            EXPECT_EQ(box[3], vy1 + reach);
            continue;
        }
        // The corners placed as plot_obj places the model.
        float place[16];
        obj_placement_matrix(at.x, at.y, at.z, at.heading, 0, 0, 1, place);
        std::vector<std::array<float, 3>> points;
        for (int corner = 0; corner < 8; ++corner) {
            float m[3], p[3];
            for (int k = 0; k < 3; ++k)
                m[k] = (corner >> k) & 1 ? b[k + 3] : b[k];
            for (int k = 0; k < 3; ++k)
                p[k] = place[k] * m[0] + place[4 + k] * m[1] + place[8 + k] * m[2] + place[12 + k];
            points.push_back({p[0], p[1], p[2]});
        }
        const auto seen = projected(view, points);
        ASSERT_EQ(seen.size(), 8u) << "a corner outside the view";
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (const auto& w : seen) {
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], w[k]);
                hi[k] = std::max(hi[k], w[k]);
            }
        }
        // Inside the viewport, with room round it.
        ASSERT_GT(lo[0], vp[0] + 2);
        ASSERT_GT(lo[1], vp[1] + 2);
        ASSERT_LT(hi[0], vx1 - 2);
        ASSERT_LT(hi[1], vy1 - 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_LE(box[k], lo[k] - 1) << k;
            EXPECT_GE(box[k], lo[k] - 2.01f) << k;
            EXPECT_GE(box[k + 2], hi[k] + 1) << k;
            EXPECT_LE(box[k + 2], hi[k] + 2.01f) << k;
        }
    }
}

TEST(RoadPreviewMouse, WheelZoomsAndDragsTurn)
{
    state_guard keep(mnw);
    roa_reset();
    const struct {
        float mx, my;
        int wheel, click, held;
        float zoom, psi, the;
        int wheel_left;
    } cases[] = {
        // Two steps in, one out; outside the preview the steps stay.
        {500, 500, 2, 0, 0, 1.0625f * 1.0625f, 10, 20, 0},
        {500, 500, -1, 0, 0, 1.0625f, 10, 20, 0},
        {500, 299, 3, 0, 0, 1.0625f, 10, 20, 3},
        {1015, 500, -3, 0, 0, 1.0625f, 10, 20, -3},
        // Edges are inside.
        {10, 708, 1, 0, 0, 1.0625f * 1.0625f, 10, 20, 0},
        // A press remembers the mouse; held, a preview's width turns 90 degrees.
        {100, 400, 0, 1, 1, 1.0625f * 1.0625f, 10, 20, 0},
        {351, 400, 0, 0, 1, 1.0625f * 1.0625f, 32.5f, 20, 0},
        {351, 502, 0, 0, 1, 1.0625f * 1.0625f, 32.5f, -2.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << ", " << c.my << " wheel " << c.wheel);
        mnw.mouse_x = c.mx;
        mnw.mouse_y = c.my;
        mnw.wheel = c.wheel;
        mnw.click = c.click;
        mnw.held = c.held;
        roa_preview_mouse();
        EXPECT_FLOAT_EQ(roa_preview_zoom, c.zoom);
        EXPECT_FLOAT_EQ(roa_preview_psi, c.psi);
        EXPECT_FLOAT_EQ(roa_preview_the, c.the);
        EXPECT_EQ(mnw.wheel, c.wheel_left);
    }
    roa_reset();
}
