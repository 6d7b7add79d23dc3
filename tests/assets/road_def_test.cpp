/*
 * Checks that road files are read into a RoadDef_t, refused or mended as they should be, and
 * written back so that they read the same. The fixture gives each test an install folder of its
 * own; a test writes a road file there as text, calls ReadFromDef with a path relative to that
 * folder and SaveToDef with a full path, then looks at the definition, the saved bytes and the
 * log. Comparison helpers turn records into tuples so that whole definitions can be compared. Some
 * tests also fill the global scenery library, which has to be loaded before the read and cleared
 * after it. Refused saves are checked against a file with known text, to show that it was left
 * alone.
 */
#include "assets/road_def.h"

#include "assets/obj_model.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "packages/scenery_packages.h"
#include "asset_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// A private install folder with road textures and objects in "roads/", and a
// texture manager on a GL context of its own to load them.
class RoadDef : public AssetFolderTest
{
  protected:
    // The base class sets up the folder, so it has to run before any file is written. The three
    // pictures have the same bytes and differ in name alone, which is why tests compare slots,
    // names or paths and not pixels.
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with a folder that may not be there.
        if (HasFatalFailure()) return;
        const std::string png = test_png(90, 90, 90);
        for (const char* name : {"road.png", "road_lit.png", "bridge.png"})
            dir.write(std::string("roads/") + name, png);
        // A header with nothing after it is enough for an object to load, as the tests that expect
        // a model pointer from these files show.
        dir.write("roads/lamp.obj", "A\n800\nOBJ\n\n");
        dir.write("roads/car.obj", "A\n800\nOBJ\n\n");
    }
    // Reads a road file given as text from roads/test.net, or from the file
    // given (an install-relative path with ':' separators).
    int read_text(const std::string& text, RoadDef_t& def,
                  const std::string& file = "roads:test.net")
    {
        // The file is written with '/' separators while ReadFromDef gets the name as given, so
        // "roads:test.net" also tests that ':' is taken as a separator. The result is that of
        // ReadFromDef: 1 when read, 0 when not.
        std::string rel = file;
        std::replace(rel.begin(), rel.end(), ':', '/');
        dir.write(rel, text);
        // Tile (-72, 42) matters to the library test below, whose region covers just this tile.
        return def.ReadFromDef(-72, 42, file.c_str());
    }
    // A definition of one road type, for checking it stays as it was.
    static RoadDef_t before()
    {
        // Type 5 and the name kept.png are in none of the texts read over this definition, so any
        // trace of a refused read, or any loss by it, shows up in expect_as_before.
        RoadDef_t d;
        d.road_types[5].width = 3;
        d.texture_names.push_back("kept.png");
        return d;
    }
    static void expect_as_before(const RoadDef_t& d)
    {
        // The sizes catch records that were added, the values catch records that were changed. The
        // sizes are asserted first because at(5) throws and texture_names[0] reads past the end
        // when the lists are empty.
        ASSERT_EQ(d.road_types.size(), 1u);
        EXPECT_EQ(d.road_types.at(5).width, 3);
        ASSERT_EQ(d.texture_names.size(), 1u);
        EXPECT_EQ(d.texture_names[0], "kept.png");
    }
};

// The fields of each record of a definition, copied into one tuple to compare
// and print.
auto fields(const RoadDef_t::SegPart& p)
{
    // A new member of SegPart has to be added here too, or expect_same passes when it is lost on
    // the way through a file. The same goes for the other overloads.
    return std::make_tuple(p.lod_near, p.lod_far, p.lat1, p.lat2, p.height1, p.height2, p.s1, p.s2,
                           p.surface, p.surface_name);
}
auto fields(const RoadDef_t::WireSpec& p)
{
    return std::make_tuple(p.lod_near, p.lod_far, p.lat, p.height, p.droop);
}
auto fields(const RoadDef_t::ObjSpec& p)
{
    // The model goes in as a pointer, so two equal records must name the object alike and also
    // share one loaded model.
    return std::make_tuple(p.name, p.model, p.lat, p.on_ground, p.rotation, p.spacing, p.offset);
}
auto fields(const RoadDef_t::CarSpec& p)
{
    return std::make_tuple(p.lat, p.speed, p.opposite, p.density, p.model_index);
}
auto fields(const RoadDef_t::RoadType& t)
{
    // The lists of segments, wires, objects and cars aren't in the tuple. A test that compares
    // road types with this alone must compare the lists as well, as expect_same does.
    return std::make_tuple(t.texture, t.has_wires, t.width, t.length, t.require_even, t.show_level,
                           t.color_r, t.color_g, t.color_b);
}

// Two lists of records, record by record.
template <class T> void expect_same_list(const std::vector<T>& a, const std::vector<T>& b)
{
    // The loop takes its bound from a and indexes b with it, so different lengths have to end the
    // function here. The ASSERT returns from this helper and not from the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (size_t n = 0; n < a.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(fields(a[n]), fields(b[n]));
    }
}

// Every field of two definitions, compared exactly (models by pointer).
void expect_same(const RoadDef_t& a, const RoadDef_t& b)
{
    EXPECT_EQ(a.texture_names, b.texture_names);
    // These are slots of the texture manager. Two reads in one test are expected to find the same
    // picture in the same slot, so plain numbers can be compared.
    EXPECT_EQ(a.textures, b.textures);
    EXPECT_EQ(a.lit_textures, b.lit_textures);
    EXPECT_EQ(a.lit_texture_names, b.lit_texture_names);
    EXPECT_EQ(a.texture_offsets, b.texture_offsets);
    EXPECT_EQ(a.texture_bridge, b.texture_bridge);
    EXPECT_EQ(a.car_model_names, b.car_model_names);
    EXPECT_EQ(a.car_models, b.car_models);
    // The two maps are walked in step with the end test on a alone; equal sizes keep k from
    // running past the end of b.
    ASSERT_EQ(a.road_types.size(), b.road_types.size());
    for (auto i = a.road_types.begin(), k = b.road_types.begin(); i != a.road_types.end();
         ++i, ++k) {
        SCOPED_TRACE(i->first);
        const RoadDef_t::RoadType &s = i->second, &t = k->second;
        // Entries are paired by position and not by key, so a type number that was changed on the
        // way shows here, ahead of any differences in its fields.
        EXPECT_EQ(i->first, k->first);
        EXPECT_EQ(fields(s), fields(t));
        expect_same_list(s.segments, t.segments);
        expect_same_list(s.wires, t.wires);
        expect_same_list(s.objects, t.objects);
        expect_same_list(s.cars, t.cars);
    }
}

} // namespace

// power-line-lit.net: a TEXTURE_LIT past the named textures gives the
// power lines' texture its lit one. wires-switched-off.net: a second
// ROAD_TYPE statement of a type keeps its wires and switches them off.
TEST_F(RoadDef, ReadWriteReadGivesTheSameDefinition)
{
    // Each fixture goes through read, save, read, save. Comparing the two definitions shows that
    // nothing was lost, and comparing the two saved files shows that the writer's own text is a
    // fixed point, even where the first text had comments, other line ends or another layout.
    for (const char* fixture :
         {"full.net", "bare.net", "crlf.net", "power-line-lit.net", "wires-switched-off.net"}) {
        SCOPED_TRACE(fixture);
        dir.write("roads/test.net", TempDir::read(testdata_path(std::string("roads/") + fixture)));
        RoadDef_t first;
        ASSERT_EQ(first.ReadFromDef(-72, 42, "roads:test.net"), 1);
        // The ':' is on purpose: the file has to turn up as roads/saved.net, where it is read for
        // the byte comparison below.
        ASSERT_EQ(first.SaveToDef((dir.path() + "roads:saved.net").c_str()), 1);
        RoadDef_t again;
        ASSERT_EQ(again.ReadFromDef(-72, 42, "roads:saved.net"), 1);
        expect_same(first, again);
        ASSERT_EQ(again.SaveToDef((dir.path() + "roads/saved2.net").c_str()), 1);
        EXPECT_EQ(TempDir::read(dir.path() + "roads/saved.net"),
                  TempDir::read(dir.path() + "roads/saved2.net"));
    }
}

// Pins single values of the fixture, where the round trip above would also pass if reading and
// writing were wrong in the same way.
TEST_F(RoadDef, FullFixtureReadsAsWritten)
{
    dir.write("roads/test.net", TempDir::read(testdata_path("roads/full.net")));
    RoadDef_t d;
    ASSERT_EQ(d.ReadFromDef(-72, 42, "roads:test.net"), 1);
    // Two file textures and the power line after them.
    EXPECT_EQ(d.texture_names, (std::vector<std::string>{"road.png", "bridge.png"}));
    // One more than the names: a road type with wires needs the power lines' picture, which has a
    // fixed slot and no name in the file. It comes last, so the indexes used by ROAD_TYPE lines
    // keep their meaning.
    ASSERT_EQ(d.textures.size(), 3u);
    EXPECT_GT(d.textures[0], 0);
    EXPECT_GT(d.textures[1], 0);
    EXPECT_EQ(d.textures[2], road_power_line_slot);
    EXPECT_EQ(d.texture_offsets, (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(d.texture_bridge, (std::vector<int>{0, 1, 0}));
    // "//" holds the place of a texture without a lit picture, so that later entries still line up
    // with their textures. It loads nothing, hence slot 0 at index 1.
    EXPECT_EQ(d.lit_texture_names, (std::vector<std::string>{"road_lit.png", "//"}));
    ASSERT_EQ(d.lit_textures.size(), 3u);
    EXPECT_GT(d.lit_textures[0], 0);
    EXPECT_EQ(d.lit_textures[1], 0);
    EXPECT_EQ(d.lit_textures[2], 0);
    // Each CAR_MODEL line gives a list of models to choose from. With no library loaded that list
    // has one entry, the file beside the road file.
    ASSERT_EQ(d.car_models.size(), 2u);
    ASSERT_EQ(d.car_models[0].size(), 1u);
    EXPECT_NE(d.car_models[0][0], nullptr);
    ASSERT_EQ(d.car_models[1].size(), 1u);
    EXPECT_NE(d.car_models[1][0], d.car_models[0][0]);

    const RoadDef_t::RoadType& t = d.road_types.at(1);
    EXPECT_EQ(t.width, 8.5f);
    EXPECT_EQ(t.length, 25.75f);
    EXPECT_EQ(t.color_r, 0.25f);
    EXPECT_EQ(t.require_even, 1);
    EXPECT_EQ(t.show_level, 3);
    EXPECT_EQ(t.has_wires, 1);
    ASSERT_EQ(t.segments.size(), 2u);
    // SCALE 512 divides the s values.
    EXPECT_EQ(t.segments[0].s2, 1.0f);
    EXPECT_EQ(t.segments[0].lat2, 1.0f);
    EXPECT_EQ(t.segments[0].height1, 0.1f);
    // 12.5 / 512 is 25 / 1024, which a float holds exactly, so exact equality is right here.
    EXPECT_EQ(t.segments[1].s1, 12.5f / 512);
    EXPECT_EQ(t.segments[1].surface_name, "asphalt");
    ASSERT_EQ(t.objects.size(), 2u);
    EXPECT_NE(t.objects[0].model, nullptr);
    EXPECT_EQ(t.objects[0].rotation, 90);
    EXPECT_EQ(t.objects[0].on_ground, 1);
    EXPECT_EQ(t.objects[0].offset, 12.5f);
    ASSERT_EQ(t.cars.size(), 2u);
    EXPECT_EQ(t.cars[1].opposite, 1);
    EXPECT_EQ(t.cars[1].density, 0.05f);
    EXPECT_EQ(t.cars[1].model_index, 1);
    EXPECT_EQ(d.road_types.at(7).segments[0].lod_far, 20.5f);

    // Canonical text: no SCALE, no comments, each TEXTURE_LIT after its
    // texture, the power line not written, reals that need no more digits
    // with the usual ones.
    ASSERT_EQ(d.SaveToDef((dir.path() + "roads/out.net").c_str()), 1);
    // The rfind call with position 0 can match at the very start alone, so the result 0 means that
    // the text begins with this header and these lines.
    const std::string text = TempDir::read(dir.path() + "roads/out.net");
    EXPECT_EQ(text.rfind("A\n800\nROADS\n\nTEXTURE 0 road.png\nTEXTURE_LIT road_lit.png\n"
                         "TEXTURE_BRIDGE 2 bridge.png\nTEXTURE_LIT //\n\nCAR_MODEL car.obj\n",
                         0),
              0u)
        << text;
    // The s values are written as stored, already divided. The SEGMENT line checked below ends in
    // 1.000000, and a SCALE line would make the next read divide it again.
    EXPECT_EQ(text.find("SCALE"), std::string::npos);
    // The two blanks after the slashes keep this from matching the "TEXTURE_LIT //" line, which
    // has to stay.
    EXPECT_EQ(text.find("//  "), std::string::npos);
    EXPECT_NE(text.find("ROAD_TYPE 1   8.500000  25.750000 0   0.25 0.333333 1.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "SEGMENT 0.0 2000.0     0.000000 0.100000 0.000000     1.000000 0.100000 1.000000\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("CAR 0 0.25 13.875 0.25 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WIRE 0.0 3000.0    0.500000  9.750000  0.125000\n"), std::string::npos)
        << text;
}

TEST_F(RoadDef, StatementsAndKeywords)
{
    RoadDef_t d;
    // Type 4 is stated twice. The second statement replaces its numbers and puts REQUIRE_EVEN,
    // SHOW_LEVEL and the wires switch back to 0, yet keeps the segments and wires gathered so far.
    // REQUIRE_EVENLY and TEXTURE_LITX begin with known keywords but must count as unknown words,
    // so a keyword has to match as a whole.
    ASSERT_EQ(read_text("A\n800\nROADS\nTEXTURE 0 road.png\n"
                        "SEGMENT 0 1 0 0 0 1 0 1\n" // road type 0
                        "ROAD_TYPE 4 2 2 0 0 0 0\nREQUIRE_EVEN\nSHOW_LEVEL 2\nWIRE 0 1 0 1 0\n"
                        "SEGMENT 0 1 0 0 0 1 0 1\n"
                        "ROAD_TYPE 4 3 3 0 0 0 0\n" // the same type again
                        "REQUIRE_EVENLY\nTEXTURE_LITX x\n\tSEGMENT_HARD 0 1 0 0 0 1 0 1 grass\n"
                        "ROAD_TYPE 0 1 1 0 0 0 0\n",
                        d),
              1);
    ASSERT_EQ(d.road_types.size(), 2u);
    // The segment came before any ROAD_TYPE line and so went to type 0; the ROAD_TYPE 0 line at
    // the end gives that type its numbers and leaves the segment in place.
    EXPECT_EQ(d.road_types.at(0).segments.size(), 1u);
    const RoadDef_t::RoadType& t = d.road_types.at(4);
    EXPECT_EQ(t.width, 3);
    // One segment from before the second ROAD_TYPE 4 and one after it. The latter starts with a
    // tab, so leading white space must not hide a keyword.
    EXPECT_EQ(t.segments.size(), 2u);
    EXPECT_EQ(t.wires.size(), 1u);
    EXPECT_EQ(t.require_even, 0);
    EXPECT_EQ(t.show_level, 0);
    EXPECT_EQ(t.has_wires, 0);
    // No name was taken from TEXTURE_LITX. The list of lit slots still has two entries, one for
    // road.png and one for the power lines that the WIRE line brought in.
    EXPECT_TRUE(d.lit_texture_names.empty());
    // The lit list is as long as the texture list, 0 for none.
    EXPECT_EQ(d.lit_textures, (std::vector<int>{0, 0}));

    // A second read leaves nothing of the first.
    ASSERT_EQ(read_text("A\n800\nROADS\nROAD_TYPE 0 1 1 0 0 0 0\nWIRE 0 1 0 1 0\n", d), 1);
    EXPECT_TRUE(d.texture_names.empty());
    // With no TEXTURE line the power lines' slot is at index 0, which is what makes texture 0 of
    // this ROAD_TYPE valid.
    EXPECT_EQ(d.textures, (std::vector<int>{road_power_line_slot}));
    EXPECT_EQ(d.road_types.size(), 1u);
}

TEST_F(RoadDef, WrongHeaderOrMissingFileEmptiesTheDefinition)
{
    // A wrong version, a wrong kind of file and an empty file. All three fail at the header and
    // empty the definition, unlike a bad statement further down, which leaves the definition as it
    // was.
    for (const char* text : {"A\n700\nROADS\n", "A\n800\nFOREST\n", ""}) {
        RoadDef_t d = before();
        EXPECT_EQ(read_text(text, d), 0);
        EXPECT_TRUE(d.road_types.empty());
        EXPECT_TRUE(d.texture_names.empty());
    }
    // A file that can't be opened has the same effect as a wrong header: the result is 0 and
    // nothing is left of the earlier definition.
    RoadDef_t d = before();
    EXPECT_EQ(d.ReadFromDef(0, 0, "roads:missing.net"), 0);
    EXPECT_TRUE(d.road_types.empty());
}

TEST_F(RoadDef, RefusedStatementsWarnNamingTheLineAndLeaveTheDefinition)
{
    struct Case {
        const char* body; // from line 4
        // Looked for as a part of the output, so a row may give just the start of a long message.
        const char* why;
        // The folder decides how far ".." may climb. From roads/ one step reaches the install
        // folder, so ../gone.png is merely missing, while ../../x.png leaves the folder and is
        // refused as outside. The row with its own file lies four folders deep, where four steps
        // end exactly on the install folder.
        const char* file = "roads:test.net"; // where the road file lies
    } cases[] = {
        // The image named from the install folder, in normal form; a name
        // that is the install folder itself, whose normal form is empty, as
        // the line gave it.
        {"TEXTURE 0 gone.png\n",
         "Line 4: Error, could not locate image for terrain: roads/gone.png "},
        {"TEXTURE 0 sub/../gone.png\n",
         "Line 4: Error, could not locate image for terrain: roads/gone.png "},
        {"TEXTURE 0 ../gone.png\n", "Line 4: Error, could not locate image for terrain: gone.png "},
        {"TEXTURE 0 ../g\n", "Line 4: Error, could not locate image for terrain: g "},
        {"TEXTURE 0 ../\n", "Line 4: Error, could not locate image for terrain: ../ "},
        {"TEXTURE 0 ..\n", "Line 4: Error, could not locate image for terrain: .. "},
        {"TEXTURE 0 ./../.\n", "Line 4: Error, could not locate image for terrain: ./../. "},
        {"TEXTURE 0 ../../../../\n",
         "Line 4: Error, could not locate image for terrain: ../../../../ ",
         "Resources:default scenery:town:roads:test.net"},
        {"TEXTURE 0 /etc/passwd\n", "Line 4: The name /etc/passwd lies outside"},
        {"\nTEXTURE_BRIDGE 0 ../../../x.png\n", "Line 5: The name ../../../x.png lies outside"},
        {"TEXTURE_LIT ../../x.png\n", "Line 4: The name ../../x.png lies outside"},
        {"OBJECT gone.obj 0 0 0 0 0\n", "Line 4: Unable to locate object definition: gone.obj"},
        {"OBJECT /etc/x.obj 0 0 0 0 0\n", "Line 4: The name /etc/x.obj lies outside"},
        {"OBJECT lamp.obj 0 0 0 0.001 0\n", "Line 4: OBJECT spacing 0.001000 is below the least"},
        {"CAR_MODEL ../../../car.obj\n", "Line 4: The name ../../../car.obj lies outside"},
        {"CAR_MODEL car.obj\nCAR_MODEL no_such_car.obj\n",
         "Line 5: Unable to locate object definition: no_such_car.obj"},
        {"TEXTURE 0 road.png\nROAD_TYPE 1 nan inf 0 0.6 0.6 0.6\n",
         "Line 5: \"nan\" is not a number."},
        {"CAR_MODEL car.obj\nROAD_TYPE 1 2 2 0 0 0 0\nCAR 0 0.5 inf 0.3 0\n",
         "Line 6: \"inf\" is not a number."},
        {"CAR_MODEL car.obj\nCAR 0 0.5 10 0.3 1x\n", "Line 5: \"1x\" is not a number."},
        {"TEXTURE 1x road.png\n", "Line 4: \"1x\" is not a number."},
        {"ROAD_TYPE 1 2 2 0 0 0 0\nSHOW_LEVEL 99999999999\n",
         "Line 5: \"99999999999\" is too large a number."},
        {"SEGMENT 0 1 0 0 1e3 1 0 1\n", "Line 4: \"1e3\" is not a number."},
        {"TEXTURE 0 road.png\nROAD_TYPE 1 0 1 0 0 0 0\n",
         "Line 5: Road segment not greater than 0!"},
        {"TEXTURE 0 road.png\nROAD_TYPE 1 -2 1 0 0 0 0\n", "Line 5: Road segment not greater"},
        {"TEXTURE 0 road.png\nROAD_TYPE 1 2 0 0 0 0 0\n",
         "Line 5: A road type needs a texture repeat"},
        {"TEXTURE 0 road.png\nROAD_TYPE 1 2 2 1 0 0 0\n",
         "Line 5: Road type 1 uses texture 1, which is not defined."},
        {"ROAD_TYPE 1 2 2 -1 0 0 0\nTEXTURE 0 road.png\n", "Line 4: Road type 1 uses texture -1"},
        {"WIRE 0 1 0 1 0\n", "Line 4: Road type 0 has no ROAD_TYPE statement."},
        {"WIRE 0 1 0 1 0\nSEGMENT 0 1 0 0 0 1 0 1\nROAD_TYPE 0 2 2 1 0 0 0\n",
         "Line 6: Road type 0 uses texture 1, which is not"},
        {"CAR_MODEL car.obj\nCAR_MODEL car.obj\nCAR 0 0.5 10 0.5 2\n",
         "Line 6: CAR line requires car type 2 but we have 2 cars defined."},
        {"CAR 0 0.5 10 0.5 -1\n", "Line 4: CAR line requires car type -1 but we have 0 cars"},
        {"SCALE 0\n", "Line 4: SCALE must not be 0."},
        {"WIRE 0 1 0 99999999999999999999999999999999999999999 0\n",
         "Line 4: \"99999999999999999999999999999999999999999\" is too large a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh definition for each row, so that what one row leaves behind can't hide a change
        // made by the next.
        RoadDef_t d = before();
        testing::internal::CaptureStderr();
        // Some rows fail on their last statement, after good ones were read. The earlier
        // definition has to survive these too, so nothing may reach it before the whole file is
        // accepted.
        EXPECT_EQ(read_text(std::string("A\n800\nROADS\n") + c.body, d, c.file), 0);
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("This road file can't be read."), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.file), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        expect_as_before(d);
    }
}

// Two road files as an artist would have them: words for numbers, and a car
// model that isn't there, each refused with its line; the same file with
// its car model there reads.
TEST_F(RoadDef, FoundFilesAreRefusedWithTheirLine)
{
    const std::string png = test_png(90, 90, 90);
    for (const char* name : {"roads/roads.png", "roads/roads_lit.png"})
        dir.write(name, png);
    for (const char* name : {"house", "shed", "kiosk"})
        dir.write(std::string("objects/") + name + ".obj", "A\n800\nOBJ\n\n");
    const std::string missing = TempDir::read(testdata_path("roads/missing-car-model.net"));
    // The first file fails on a number and the second on a model, and each message has to carry
    // the line number as it stands in the fixture.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {TempDir::read(testdata_path("roads/nan-inf.net")), "Line 10: \"nan\" is not a number."},
        {missing, "Line 8: Unable to locate object definition: ../objects/no_such_car.obj"},
    };
    for (const auto& c : cases) {
        RoadDef_t d = before();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(c.text, d), 0);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        expect_as_before(d);
    }
    std::string there = missing;
    // 11 is the length of "no_such_car", so ../objects/no_such_car.obj becomes
    // ../objects/shed.obj, which was written above. If the fixture stops naming that model, find
    // returns npos and replace throws.
    there.replace(there.find("no_such_car"), 11, "shed");
    RoadDef_t d;
    ASSERT_EQ(read_text(there, d), 1);
    ASSERT_EQ(d.car_models.size(), 1u);
    EXPECT_EQ(d.car_models[0].size(), 1u);
}

TEST_F(RoadDef, CarModelsComeFromTheLibraryFirst)
{
    dir.write("Custom Scenery/Lib/cars/van.obj", "A\n800\nOBJ\n\n");
    // The three lists run side by side, one entry for each package, and index 0 is the package
    // number given to DSF_ReadLibrary. An entry added to one needs its partner in the others.
    scenery_packages = {"Custom Scenery/Lib/"};
    package_problems = {0};
    package_is_custom = {1};
    // The road files read at the tile (-72, 42).
    const std::string lib = "A\n800\nLIBRARY\nREGION_DEFINE here\nREGION_RECT -72 42 -72 42\n"
                            "REGION here\nEXPORT_RATIO 2 car.obj cars/van.obj\n"
                            "REGION_DEFINE far\nREGION_RECT 0 0 0 0\nREGION far\n"
                            "EXPORT lamp.obj cars/van.obj\n";
    // The library has to be in place before the road file is read, because the car models are
    // looked up during the read.
    DSF_ReadLibrary(0, "Custom Scenery/Lib/library.txt", (const unsigned char*)lib.data(),
                    lib.size());
    RoadDef_t d;
    ASSERT_EQ(read_text("A\n800\nROADS\nCAR_MODEL car.obj\nCAR_MODEL lamp.obj\n", d), 1);
    // Loading a path that is loaded already is expected to give the same pointer. That is what
    // lets these models be compared with those in the definition.
    obj_mod_struct* van = build_obs("Custom Scenery/Lib/cars/van.obj", 0, 0, 0);
    obj_mod_struct* car = build_obs("roads/car.obj", 0, 0, 0);
    obj_mod_struct* lamp = build_obs("roads/lamp.obj", 0, 0, 0);
    ASSERT_NE(van, nullptr);
    ASSERT_EQ(d.car_models.size(), 2u);
    // The van comes with the weight 2 of its EXPORT_RATIO line, and the file beside the road file
    // joins it with weight 1. The library adds to the local model here and doesn't replace it.
    weighted_list<obj_mod_struct*> cars;
    cars.add(van, 2);
    cars.add(car, 1);
    EXPECT_EQ(d.car_models[0], cars);
    EXPECT_EQ(d.car_models[1], weighted_list<obj_mod_struct*>({lamp}));
    // The library is global, so its exports would otherwise still answer look-ups made by later
    // tests.
    DSF_ClearLibrary();
}

// A car model named by a path of the scenery library keeps that name in
// another folder, whose files are the library's wherever the road file lies;
// one that is a file beside the road file as well can't be named from there.
// A lit picture that isn't there stays a name that finds no picture: from
// another folder its shorter path would find one (the image look-up takes
// the last four characters for the extension, and a folder that isn't there
// stops a path), and such a save is refused with nothing written.
TEST_F(RoadDef, AMissingPictureIsNeverNamedAsOneThatIsThere)
{
    const std::string png = test_png(90, 90, 90);
    // The pictures that a shortened name would wrongly reach. Without them the save would have
    // nothing to mistake the missing picture for.
    dir.write("a/roads/road.png", png);
    dir.write("a/roads/road_lit.png", png);
    // The folder "gone" doesn't exist, so the first name finds nothing, yet with "gone/.." taken
    // out it is road_lit.png, which is there. In the second the two separators fold into one: the
    // last four characters are then "_/ab" and what is left is "road", the stem of road.png.
    for (const char* lit : {"gone/../road_lit.png", "road_::ab"}) {
        SCOPED_TRACE(lit);
        dir.write("a/roads/test.net",
                  std::string("A\n800\nROADS\nTEXTURE 0 road.png\nTEXTURE_LIT ") + lit +
                      "\nROAD_TYPE 1 8 30 0 1 1 1\n");
        RoadDef_t d;
        ASSERT_EQ(d.ReadFromDef(-72, 42, "a/roads/test.net"), 1) << log();
        // A missing lit picture doesn't stop the read. It leaves slot 0 and the name stays in the
        // definition, which is how a save comes to deal with it.
        ASSERT_EQ(d.lit_textures.size(), 1u);
        EXPECT_EQ(d.lit_textures[0], 0) << "the lit picture is found";
        dir.write("a/out.net", "earlier");
        // The log grows through the whole test, so the searches start at this point and can't find
        // a message left by an earlier save.
        const size_t before = log().size();
        testing::internal::CaptureStderr();
        // The target is one folder above roads/, so each name has to be rewritten, and rewriting
        // is where the path gets shortened.
        EXPECT_EQ(d.SaveToDef((dir.path() + "a/out.net").c_str()), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(TempDir::read(dir.path() + "a/out.net"), "earlier");
        EXPECT_NE(log().find("can't be named from there", before), std::string::npos)
            << log().substr(before);
        // Into its own folder it is written as it was read.
        EXPECT_EQ(d.SaveToDef((dir.path() + "a/roads/test.net").c_str()), 1)
            << log().substr(before);
    }
}

TEST_F(RoadDef, ALibraryCarModelKeepsItsNameInAnotherFolder)
{
    dir.write("Custom Scenery/Lib/cars/van.obj", "A\n800\nOBJ\n\n");
    // Writing a small file makes roads/sub; SaveToDef fails when the folder of its target doesn't
    // exist.
    dir.write("roads/sub/x", "");
    scenery_packages = {"Custom Scenery/Lib/"};
    package_problems = {0};
    package_is_custom = {1};
    // These exports stand outside any region. libcar.obj has no file of its own, while car.obj is
    // also the file roads/car.obj that SetUp wrote, and the two rows below turn on that
    // difference.
    const std::string lib = "A\n800\nLIBRARY\nEXPORT car.obj cars/van.obj\n"
                            "EXPORT libcar.obj cars/van.obj\n";
    DSF_ReadLibrary(0, "Custom Scenery/Lib/library.txt", (const unsigned char*)lib.data(),
                    lib.size());
    for (const char* name : {"libcar.obj", "car.obj"}) {
        SCOPED_TRACE(name);
        RoadDef_t d;
        ASSERT_EQ(read_text(std::string("A\n800\nROADS\nCAR_MODEL ") + name + "\n", d), 1);
        // Copied before the save, since saving into another folder may change the names that the
        // definition holds.
        const auto models = d.car_models;
        dir.write("roads/sub/out.net", "earlier");
        const size_t before = log().size();
        testing::internal::CaptureStderr();
        const int written = d.SaveToDef((dir.path() + "roads/sub/out.net").c_str());
        testing::internal::GetCapturedStderr();
        if (std::string(name) == "car.obj") {
            // From roads/, car.obj means the library's van together with roads/car.obj. From
            // roads/sub, car.obj would lose the local file and ../car.obj would lose the van, so
            // no single name keeps both and the save is refused.
            EXPECT_EQ(written, 0);
            EXPECT_EQ(TempDir::read(dir.path() + "roads/sub/out.net"), "earlier");
            EXPECT_NE(log().find("is a name of the scenery library", before), std::string::npos)
                << log().substr(before);
            continue;
        }
        ASSERT_EQ(written, 1) << log().substr(before);
        EXPECT_EQ(d.car_model_names, std::vector<std::string>{name});
        RoadDef_t back;
        ASSERT_EQ(back.ReadFromDef(-72, 42, "roads/sub/out.net"), 1) << log().substr(before);
        // Equal lists hold the same model pointers, so the unchanged name still leads to the same
        // van when it is read from roads/sub.
        EXPECT_EQ(back.car_models, models);
    }
    DSF_ClearLibrary();
}

TEST_F(RoadDef, CarDensityAndSpeedAreMendedWithAWarning)
{
    RoadDef_t d;
    testing::internal::CaptureStderr();
    ASSERT_EQ(
        read_text("A\n800\nROADS\nROAD_TYPE 0 1 1 0 0 0 0\nWIRE 0 1 0 1 0\nCAR_MODEL car.obj\n"
                  "CAR 0 0.5 10 1.5 0\nCAR 1 0.5 -3 0.5 0\n",
                  d),
        1);
    // Mended values are scenery error reports: logged, shown once per package.
    std::string shown = testing::internal::GetCapturedStderr() + log();
    EXPECT_NE(shown.find("Car spawn density must be between 0.0 and 1.0, CAR line has 1.500000."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Car velocities must be greater than zero, CAR line has -3.000000."),
              std::string::npos)
        << shown;
    const auto& cars = d.road_types.at(0).cars;
    ASSERT_EQ(cars.size(), 2u);
    // A density of 1.5 becomes 0 and isn't cut down to 1, so the mended line puts no cars on the
    // road.
    EXPECT_EQ(cars[0].density, 0);
    EXPECT_EQ(cars[0].speed, 10);
    // A speed of -3 becomes 1. Unlike a refused statement, a mended one lets the read succeed.
    EXPECT_EQ(cars[1].speed, 1.0f);
    EXPECT_EQ(cars[1].density, 0.5f);
}

TEST_F(RoadDef, RealsAreWrittenToReadBackExactly)
{
    RoadDef_t d;
    // No texture is named, so the power lines' slot is index 0. The wire added below makes the
    // reader append it again, and texture 0 of the type is valid both times.
    d.textures.push_back(road_power_line_slot);
    RoadDef_t::RoadType& t = d.road_types[0];
    // Values that need different numbers of digits: a third has no finite decimal, 1e-7 would turn
    // into 0.000000 with six places, and 0.25 needs just two digits.
    t.width = 1.0f / 3;
    t.length = 1e-7f;
    t.color_r = 0.25f;
    t.color_g = 0.1f;
    t.color_b = 123456.789f;
    RoadDef_t::CarSpec c;
    c.lat = 0.125f;
    c.speed = 27.77f;
    c.density = 0.0625f;
    t.cars.push_back(c);
    d.car_model_names.push_back("car.obj");
    RoadDef_t::WireSpec w;
    w.lod_near = 0.3f;
    w.lod_far = 2999.99f;
    w.droop = -0.01f;
    t.wires.push_back(w);
    t.has_wires = 1;
    ASSERT_EQ(d.SaveToDef((dir.path() + "roads/r.net").c_str()), 1);
    RoadDef_t back;
    ASSERT_EQ(back.ReadFromDef(0, 0, "roads:r.net"), 1)
        << TempDir::read(dir.path() + "roads/r.net");
    const RoadDef_t::RoadType& b = back.road_types.at(0);
    // Exact equality and not EXPECT_FLOAT_EQ: each save would otherwise be free to move a value a
    // little, and repeated saves would let it drift.
    EXPECT_EQ(b.width, t.width);
    EXPECT_EQ(b.length, t.length);
    EXPECT_EQ(b.color_r, t.color_r);
    EXPECT_EQ(b.color_g, t.color_g);
    EXPECT_EQ(b.color_b, t.color_b);
    EXPECT_EQ(b.cars[0].lat, c.lat);
    EXPECT_EQ(b.cars[0].speed, c.speed);
    EXPECT_EQ(b.cars[0].density, c.density);
    EXPECT_EQ(b.wires[0].lod_near, w.lod_near);
    EXPECT_EQ(b.wires[0].lod_far, w.lod_far);
    EXPECT_EQ(b.wires[0].droop, w.droop);
    // Plain decimals only: the reader takes no exponent.
    const std::string text = TempDir::read(dir.path() + "roads/r.net");
    EXPECT_EQ(text.find("e-"), std::string::npos) << text;
    EXPECT_EQ(text.find("e+"), std::string::npos) << text;
}

// A value stepped to a decimal is written as that decimal, padded to six
// places, not as its float's own digits; a file so written keeps its bytes.
TEST_F(RoadDef, ASteppedValueIsWrittenAsTheNumberShown)
{
    // The text is laid out just as the writer does it, blank lines and column widths included,
    // because the saved file is compared with it byte by byte. A change of the writer's layout has
    // to be made here as well.
    const std::string text = "A\n800\nROADS\n\nTEXTURE 0 road.png\n\n\n"
                             "ROAD_TYPE 0   8.000000  32.100000 0   1.0 1.0 1.0\n"
                             "OBJECT     lamp.obj  0.500000 0.000000   1  150.100000 40.100000\n"
                             "\n\n";
    RoadDef_t d;
    ASSERT_EQ(read_text(text, d), 1) << log();
    // The values as the editor's steps store them: the floats nearest the
    // decimals shown.
    const RoadDef_t::RoadType& t = d.road_types.at(0);
    // The float nearest 32.1 is about 32.0999985, which six plain decimals would show as
    // 32.099998. The writer has to find the shorter decimal that reads back as the same float and
    // pad it to 32.100000. In the same way 150.1 must not turn into 150.100006.
    EXPECT_EQ(t.length, 32.1f);
    EXPECT_EQ(t.objects.at(0).spacing, 150.1f);
    EXPECT_EQ(t.objects.at(0).offset, 40.1f);
    ASSERT_EQ(d.SaveToDef((dir.path() + "roads/out.net").c_str()), 1);
    EXPECT_EQ(TempDir::read(dir.path() + "roads/out.net"), text);
}

TEST_F(RoadDef, FailedSaveWarnsAndKeepsTheEarlierFile)
{
    RoadDef_t d;
    d.road_types[1].width = 2;
    // Known text in the target: a save that opened the file before it had checked the values would
    // leave it empty or half written.
    dir.write("roads/keep.net", "earlier");
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.SaveToDef((dir.path() + "no_folder/x.net").c_str()), 0);
    // NaN can't be put in a road file, since the reader refuses "nan" as a number, so the save has
    // to fail before it touches keep.net.
    d.road_types[1].width = NAN;
    EXPECT_EQ(d.SaveToDef((dir.path() + "roads/keep.net").c_str()), 0);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Could not save road file"), std::string::npos) << shown;
    EXPECT_EQ(TempDir::read(dir.path() + "roads/keep.net"), "earlier");
}

// The writer refuses what its reader would refuse, and what it writes
// reads back: each row spoils a good definition on one side of a limit.
TEST_F(RoadDef, WriterWritesOnlyWhatItsReaderTakesBack)
{
    // Builds a new definition on each call, so a row can spoil its own copy freely. It has one
    // record of each kind that the rows change, and "as it is" shows that it can be saved before
    // anything is spoiled.
    auto good = [] {
        RoadDef_t d;
        // The lists about textures run side by side: entry 1 is a bridge texture with offset 2 and
        // "//" for no lit picture. The slot lists stay empty here, as the expected success of the
        // untouched definition needs just the names.
        d.texture_names = {"road.png", "bridge.png"};
        d.texture_offsets = {0, 2};
        d.texture_bridge = {0, 1};
        d.lit_texture_names = {"road_lit.png", "//"};
        d.car_model_names = {"car.obj"};
        RoadDef_t::RoadType& t = d.road_types[1];
        t.width = 8;
        t.length = 30;
        // Index 1 is the last of the two names, so 2 is the first value past the list and -1 is
        // below it, the two sides that the rows below try.
        t.texture = 1;
        RoadDef_t::SegPart s;
        s.lod_far = 1000;
        s.surface_name = "asphalt";
        t.segments.push_back(s);
        RoadDef_t::ObjSpec o;
        o.name = "lamp.obj";
        o.spacing = 50;
        t.objects.push_back(o);
        RoadDef_t::CarSpec c;
        c.speed = 10;
        t.cars.push_back(c);
        return d;
    };
    // Uses at() and not [], so that a wrong type number throws and doesn't quietly add an empty
    // road type to the definition under test.
    auto type1 = [](RoadDef_t& d) -> RoadDef_t::RoadType& { return d.road_types.at(1); };
    const struct {
        const char* what;
        // Changes one thing in a good definition, so a refusal can be put down to that one change.
        std::function<void(RoadDef_t&)> spoil;
        const char* why; // null: written, and read back the same
    } cases[] = {
        {"as it is", [](RoadDef_t&) {}, nullptr},
        {"texture blank", [](RoadDef_t& d) { d.texture_names[0] = "my road.png"; }, "blank"},
        {"texture tab", [](RoadDef_t& d) { d.texture_names[1] = "a\tb.png"; }, "blank"},
        {"texture empty", [](RoadDef_t& d) { d.texture_names[0].clear(); }, "has no name"},
        {"texture root", [](RoadDef_t& d) { d.texture_names[0] = "/tmp/r.png"; }, "outside"},
        {"lit empty", [](RoadDef_t& d) { d.lit_texture_names[0].clear(); }, nullptr},
        {"lit line end", [](RoadDef_t& d) { d.lit_texture_names[0] = "road_lit.png\nROAD_TYPE"; },
         "line end"},
        {"lit root", [](RoadDef_t& d) { d.lit_texture_names[1] = "/x"; }, "outside"},
        {"car model blank", [](RoadDef_t& d) { d.car_model_names[0] = "my car.obj"; }, "blank"},
        {"car model empty", [](RoadDef_t& d) { d.car_model_names[0].clear(); }, "has no name"},
        {"object blank",
         [&](RoadDef_t& d) { type1(d).objects[0].name = "../Sample Objects/lamp.obj"; }, "blank"},
        {"object empty", [&](RoadDef_t& d) { type1(d).objects[0].name.clear(); }, "has no name"},
        {"object root", [&](RoadDef_t& d) { type1(d).objects[0].name = "\\lamp.obj"; }, "outside"},
        {"surface blank", [&](RoadDef_t& d) { type1(d).segments[0].surface_name = "wet asphalt"; },
         "blank"},
        {"plain segment", [&](RoadDef_t& d) { type1(d).segments[0].surface_name.clear(); },
         nullptr},
        // A surface is no file: a first '/' or '\' is part of its name.
        {"surface /", [&](RoadDef_t& d) { type1(d).segments[0].surface_name = "/asphalt"; },
         nullptr},
        {"surface \\", [&](RoadDef_t& d) { type1(d).segments[0].surface_name = "\\asphalt"; },
         nullptr},
        {"width 0", [&](RoadDef_t& d) { type1(d).width = 0; }, "width"},
        {"width just above 0", [&](RoadDef_t& d) { type1(d).width = 1e-6f; }, nullptr},
        // Numbers are checked as written: below about 1e-36 most floats are
        // written as 0.000000, the float minimum too.
        {"width written as 0", [&](RoadDef_t& d) { type1(d).width = 1e-38f; }, "width"},
        {"width float minimum", [&](RoadDef_t& d) { type1(d).width = 1e-40f; }, "width"},
        {"width 2e-38 written whole", [&](RoadDef_t& d) { type1(d).width = 2e-38f; }, nullptr},
        {"length 0", [&](RoadDef_t& d) { type1(d).length = 0; }, "repeat length"},
        {"length written as 0", [&](RoadDef_t& d) { type1(d).length = 1e-38f; }, "repeat length"},
        {"length 2e-38 written whole", [&](RoadDef_t& d) { type1(d).length = 2e-38f; }, nullptr},
        {"texture past the list", [&](RoadDef_t& d) { type1(d).texture = 2; }, "texture 2"},
        {"texture below the list", [&](RoadDef_t& d) { type1(d).texture = -1; }, "texture -1"},
        // With a wire the power lines' texture follows the named ones.
        {"power-line texture",
         [&](RoadDef_t& d) {
             // Names take the indexes 0 and 1, so the power lines' texture is 2, the same number
             // that is refused above when the type has no wire.
             type1(d).wires.resize(1);
             type1(d).has_wires = 1;
             type1(d).texture = 2;
         },
         nullptr},
        {"spacing below 0.1", [&](RoadDef_t& d) { type1(d).objects[0].spacing = 0.09f; },
         "below 0.1"},
        {"spacing 0.1", [&](RoadDef_t& d) { type1(d).objects[0].spacing = 0.1f; }, nullptr},
        {"spacing 0", [&](RoadDef_t& d) { type1(d).objects[0].spacing = 0; }, nullptr},
        // Too small to write, and too close as it is.
        {"spacing written as 0", [&](RoadDef_t& d) { type1(d).objects[0].spacing = 1e-40f; },
         "below 0.1"},
        // The reader mends a speed of 0 or less to 1.
        {"speed 0", [&](RoadDef_t& d) { type1(d).cars[0].speed = 0; }, "speed"},
        {"speed below 0", [&](RoadDef_t& d) { type1(d).cars[0].speed = -1; }, "speed"},
        {"speed written as 0", [&](RoadDef_t& d) { type1(d).cars[0].speed = 1e-38f; }, "speed"},
        {"speed just above 0", [&](RoadDef_t& d) { type1(d).cars[0].speed = 1e-6f; }, nullptr},
        {"car model past the list", [&](RoadDef_t& d) { type1(d).cars[0].model_index = 1; },
         "model 1"},
        {"car model below the list", [&](RoadDef_t& d) { type1(d).cars[0].model_index = -1; },
         "model -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RoadDef_t d = good();
        c.spoil(d);
        // Written anew for each row, because a row that succeeds replaces the file, and the next
        // refusal has to be checked against known text.
        dir.write("roads/out.net", "earlier");
        const size_t before = log().size();
        testing::internal::CaptureStderr();
        const int written = d.SaveToDef((dir.path() + "roads/out.net").c_str());
        testing::internal::GetCapturedStderr();
        const std::string text = TempDir::read(dir.path() + "roads/out.net");
        if (c.why) {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(text, "earlier");
            EXPECT_NE(log().find("Could not save road file", before), std::string::npos);
            // Checked on top of the general message, so a row that is refused for some other
            // reason doesn't pass.
            EXPECT_NE(log().find(c.why, before), std::string::npos) << log().substr(before);
            continue;
        }
        ASSERT_EQ(written, 1);
        RoadDef_t back;
        // The proof that a row was rightly accepted: the reader takes the file. When it doesn't,
        // the saved text and the new part of the log are shown.
        ASSERT_EQ(back.ReadFromDef(-72, 42, "roads:out.net"), 1) << text << log().substr(before);
        EXPECT_EQ(back.texture_names, d.texture_names);
        EXPECT_EQ(back.lit_texture_names, d.lit_texture_names);
        EXPECT_EQ(back.car_model_names, d.car_model_names);
        const RoadDef_t::RoadType& b = back.road_types.at(1);
        // Compares the type's own numbers exactly, very small widths and lengths included. The
        // tuple leaves out the part lists, so the members that the rows change are checked one by
        // one below.
        EXPECT_EQ(fields(b), fields(type1(d)));
        ASSERT_EQ(b.segments.size(), 1u);
        EXPECT_EQ(b.segments[0].surface_name, type1(d).segments[0].surface_name);
        ASSERT_EQ(b.objects.size(), 1u);
        EXPECT_EQ(b.objects[0].name, type1(d).objects[0].name);
        EXPECT_EQ(b.objects[0].spacing, type1(d).objects[0].spacing);
        ASSERT_EQ(b.cars.size(), 1u);
        EXPECT_EQ(b.cars[0].speed, type1(d).cars[0].speed);
    }
}

// A value the writer refuses is named with its road type, its part (by
// index from 0, as the editor lists them), its field and its value.
TEST_F(RoadDef, ARefusedValueNamesItsPartAndField)
{
    // Each list gets two parts and the rows spoil the second. Its index is 1 when counted from 0,
    // so a message that counted from 1 would say 2 and fail.
    RoadDef_t good;
    good.texture_names = {"road.png"};
    good.car_model_names = {"car.obj"};
    RoadDef_t::RoadType& t = good.road_types[3];
    t.width = 8;
    t.length = 30;
    t.segments.resize(2);
    t.wires.resize(2);
    t.has_wires = 1;
    t.objects.resize(2);
    // A default ObjSpec has no name, which the writer refuses, so both objects are filled in to
    // keep the definition writable.
    for (RoadDef_t::ObjSpec& o : t.objects) {
        o.name = "lamp.obj";
        o.spacing = 50;
    }
    t.cars.resize(2);
    // Both cars get a speed because 0 or less is refused. A row must be able to spoil one car with
    // the other one staying valid.
    for (RoadDef_t::CarSpec& c : t.cars)
        c.speed = 10;
    auto type3 = [](RoadDef_t& d) -> RoadDef_t::RoadType& { return d.road_types.at(3); };
    const struct {
        std::function<void(RoadDef_t&)> spoil;
        // The exact sentence, with the value as the writer prints it: a width of -1 shows as
        // -1.000000 and a speed of -2 as -2.0.
        const char* why;
    } cases[] = {
        {[&](RoadDef_t& d) { type3(d).color_g = NAN; },
         "Road type 3: its green is nan, which a road file can't hold."},
        {[&](RoadDef_t& d) { type3(d).segments[1].height2 = INFINITY; },
         "Road type 3, segment 1: its height2 is inf, which a road file can't hold."},
        {[&](RoadDef_t& d) { type3(d).wires[1].droop = -INFINITY; },
         "Road type 3, wire 1: its droop is -inf, which a road file can't hold."},
        {[&](RoadDef_t& d) { type3(d).objects[1].offset = INFINITY; },
         "Road type 3, object 1: its offset is inf, which a road file can't hold."},
        {[&](RoadDef_t& d) { type3(d).cars[1].density = NAN; },
         "Road type 3, car 1: its density is nan, which a road file can't hold."},
        {[&](RoadDef_t& d) { type3(d).width = -1; },
         "Road type 3: its width -1.000000 is not greater than 0."},
        {[&](RoadDef_t& d) { type3(d).length = 0; },
         "Road type 3 has no texture repeat length: its length is 0.000000."},
        {[&](RoadDef_t& d) { type3(d).objects[1].spacing = 0.09f; },
         "Road type 3, object 1: lamp.obj has a spacing of 0.090000, below 0.1 metres."},
        {[&](RoadDef_t& d) { type3(d).objects[1].name.clear(); },
         "Road type 3, object 1 has no name."},
        {[&](RoadDef_t& d) { type3(d).segments[1].surface_name = "wet asphalt"; },
         "Road type 3, segment 1: its surface \"wet asphalt\" holds a blank or a line end."},
        {[&](RoadDef_t& d) { type3(d).cars[1].speed = -2; },
         "Road type 3, car 1: its speed -2.0 is not greater than 0."},
        {[&](RoadDef_t& d) { type3(d).cars[1].model_index = 1; },
         "Road type 3, car 1 is of model 1, which is not defined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Copied for each row, so the faults don't add up and the first one found is the one the
        // row made.
        RoadDef_t d = good;
        c.spoil(d);
        const size_t before = log().size();
        testing::internal::CaptureStderr();
        EXPECT_EQ(d.SaveToDef((dir.path() + "roads/out.net").c_str()), 0);
        testing::internal::GetCapturedStderr();
        // Heading, file and reason are searched for as one string, so they have to follow each
        // other directly, with the file given from the install folder and not as the full path
        // passed in.
        EXPECT_NE(
            log().find(std::string("Could not save road file\nroads/out.net\n") + c.why, before),
            std::string::npos)
            << log().substr(before);
    }
    // The unspoiled definition can be saved, so the refusals above come from the spoiled values
    // and not from something that all rows share.
    RoadDef_t d = good;
    EXPECT_EQ(d.SaveToDef((dir.path() + "roads/out.net").c_str()), 1) << log();
}

// A refused save names the file it was to write, and the files of its
// reason, relative to the install folder in normal form, and gives the
// system's reason when the write failed.
TEST_F(RoadDef, ARefusedSaveNamesFilesFromTheInstallFolder)
{
    // Makes the folder roads/sub, which has to exist for the texture name sub/../road.png to lead
    // to the picture.
    dir.write("roads/sub/x.png", test_png(90, 90, 90));
    // A folder below the install folder, with '/' at its end, from which the files in roads/ can't
    // be named.
    const std::string deep = make_save_folders(dir, "roads/");
    RoadDef_t d;
    ASSERT_EQ(read_text("A\n800\nROADS\nTEXTURE 0 sub/../road.png\nROAD_TYPE 1 8 30 0 1 1 1\n", d),
              1)
        << log();
    // A folder with the name of the target file lets the values pass and makes the write itself
    // fail, with EISDIR as the system's reason.
    ASSERT_EQ(mkdir((dir.path() + "roads/folder.net").c_str(), 0755), 0);
    // A definition read from no file keeps its names anywhere.
    RoadDef_t plain;
    plain.texture_names = {"road.png"};
    plain.road_types[1].width = 8;
    plain.road_types[1].length = 30;
    const struct {
        // A pointer, so a definition is shared between rows: plain fails twice, and the second
        // failure must not be affected by the first.
        RoadDef_t* def;
        std::string path; // below the install folder
        // In the first row the message gives the name as the definition holds it, sub/../road.png,
        // and then the file it leads to, roads/road.png. In the second, roads/../gone/out.net is
        // shown as gone/out.net.
        std::string shown;
    } cases[] = {
        {&d, deep + "out.net",
         "Could not save road file\n" + deep +
             "out.net\nThe texture sub/../road.png: roads/road.png can't be "
             "named from there.\n"},
        {&plain, "roads/../gone/out.net",
         "Could not save road file\ngone/out.net\n" + std::string(strerror(ENOENT)) + "\n"},
        {&plain, "roads/folder.net",
         "Could not save road file\nroads/folder.net\n" + std::string(strerror(EISDIR)) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t before = log().size();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.def->SaveToDef((dir.path() + c.path).c_str()), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(log().find(c.shown, before), std::string::npos) << log().substr(before);
    }
}

TEST_F(RoadDef, UsesSameTexComparesSlots)
{
    RoadDef_t d;
    // Types 1 and 2 use the texture indexes 0 and 2, which both hold slot 30, so comparing the
    // indexes themselves would wrongly call them different. Type 3 uses slot 31.
    d.textures = {30, 31, 30};
    d.road_types[1].texture = 0;
    d.road_types[2].texture = 2;
    d.road_types[3].texture = 1;
    EXPECT_TRUE(d.UsesSameTex(1, 2));
    EXPECT_FALSE(d.UsesSameTex(1, 3));
    EXPECT_FALSE(d.UsesSameTex(1, 9));
    // A type that isn't defined has no texture, so it doesn't match even itself.
    EXPECT_FALSE(d.UsesSameTex(9, 9));
    d.Clear();
    EXPECT_TRUE(d.road_types.empty());
    EXPECT_TRUE(d.textures.empty());
}

// A road file saved into another folder names the same files from there:
// each row saves the file of "top dir/a/b/roads/" into a folder and gives
// the names it must write, or the refusal (nothing written, the earlier
// file kept). A name the look-up finds in the installation's own folders
// (post.obj) stays as it is.
TEST_F(RoadDef, SavedIntoAnotherFolderNamesTheSameFiles)
{
    const std::string png = test_png(90, 90, 90);
    // The blank in "top dir" is on purpose. Names between folders inside it never spell it out,
    // but from outside a name would have to go through "top dir/", and a road file can't hold a
    // name with a blank.
    const std::string base = "top dir/a/b/";
    dir.write(base + "roads/road.png", png);
    dir.write(base + "roads/road_lit.png", png);
    dir.write(base + "objects/lamp.obj", "A\n800\nOBJ\n\n");
    dir.write(base + "objects/car.obj", "A\n800\nOBJ\n\n");
    // In one of the installation's own folders and not beside the road file, so post.obj is found
    // wherever the road file lies.
    dir.write("Resources/objects/post.obj", "A\n800\nOBJ\n\n");
    const std::string deep = make_save_folders(dir, "a/b/roads/");
    dir.write(base + "roads/test.net",
              "A\n800\nROADS\nTEXTURE 0 road.png\nTEXTURE_LIT road_lit.png\n"
              "TEXTURE_BRIDGE 0 road.png\nTEXTURE_LIT missing_lit.png\n"
              "CAR_MODEL ../objects/car.obj\nROAD_TYPE 1 8 30 0 1 1 1\n"
              "OBJECT ../objects/lamp.obj 0.5 0 1 50 0\nOBJECT post.obj 0.5 0 1 50 0\n"
              "CAR 0 0.5 10 0.5 0\n");
    // The file as its writer writes it, in its own folder.
    RoadDef_t canonical;
    // Saving the hand-written file once over itself turns it into the writer's own layout. The
    // text read below can then be compared byte by byte, and canonical keeps the loaded files that
    // later reads are checked against.
    ASSERT_EQ(canonical.ReadFromDef(-72, 42, (base + "roads/test.net").c_str()), 1) << log();
    ASSERT_EQ(canonical.SaveToDef((dir.path() + base + "roads/test.net").c_str()), 1);
    const std::string text = TempDir::read(dir.path() + base + "roads/test.net");

    const struct {
        // Saving into a/ shows the rewriting: road.png lies in top dir/a/b/roads, so from top
        // dir/a it is b/roads/road.png, and ../objects/lamp.obj turns into b/objects/lamp.obj. The
        // missing lit picture is rewritten too, although no file stands behind it.
        std::string folder; // below "top dir/", or from the install folder with '/' first
        const char *texture, *lit, *missing_lit, *object, *car; // null: refused
        const char* why;
    } cases[] = {
        {"a/b/roads/", "road.png", "road_lit.png", "missing_lit.png", "../objects/lamp.obj",
         "../objects/car.obj", nullptr},
        {"a/b/", "roads/road.png", "roads/road_lit.png", "roads/missing_lit.png",
         "objects/lamp.obj", "objects/car.obj", nullptr},
        {"a/", "b/roads/road.png", "b/roads/road_lit.png", "b/roads/missing_lit.png",
         "b/objects/lamp.obj", "b/objects/car.obj", nullptr},
        {"a/b/other/", "../roads/road.png", "../roads/road_lit.png", "../roads/missing_lit.png",
         "../objects/lamp.obj", "../objects/car.obj", nullptr},
        {"a/b/roads/sub/", "../road.png", "../road_lit.png", "../missing_lit.png",
         "../../objects/lamp.obj", "../../objects/car.obj", nullptr},
        {"/elsewhere/", nullptr, nullptr, nullptr, nullptr, nullptr, "which holds a blank"},
        {"/" + deep, nullptr, nullptr, nullptr, nullptr, nullptr, "can't be named from there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // A leading '/' just marks a folder outside "top dir/" and is cut off here; it doesn't
        // make an absolute path.
        const std::string folder = c.folder[0] == '/' ? c.folder.substr(1) : "top dir/" + c.folder;
        dir.write(base + "roads/test.net", text);
        // Makes the folder as well as the earlier text, so a refusal can't come from a folder that
        // doesn't exist.
        dir.write(folder + "out.net", "earlier");
        RoadDef_t d;
        // Read anew for each row, because a save into another folder changes the names in the
        // definition and the file they are relative to.
        ASSERT_EQ(d.ReadFromDef(-72, 42, (base + "roads/test.net").c_str()), 1) << log();
        const size_t before = log().size();
        testing::internal::CaptureStderr();
        const int written = d.SaveToDef((dir.path() + folder + "out.net").c_str());
        testing::internal::GetCapturedStderr();
        const std::string out = TempDir::read(dir.path() + folder + "out.net");
        // The texture stands for the whole row: where it is null, the other names are null as well
        // and the save has to be refused.
        if (!c.texture) {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(out, "earlier");
            EXPECT_NE(log().find("Could not save road file", before), std::string::npos);
            EXPECT_NE(log().find(c.why, before), std::string::npos) << log().substr(before);
            continue;
        }
        ASSERT_EQ(written, 1) << log().substr(before);
        // In its own folder no name needs to change, so the whole text has to come out the same.
        if (c.folder == "a/b/roads/") {
            EXPECT_EQ(out, text);
        }
        // Looks at the definition after the save, not at the file: SaveToDef puts the rewritten
        // names into d. Both entries are equal because the TEXTURE and TEXTURE_BRIDGE lines name
        // the same picture.
        EXPECT_EQ(d.texture_names, (std::vector<std::string>{c.texture, c.texture})) << out;
        EXPECT_EQ(d.lit_texture_names, (std::vector<std::string>{c.lit, c.missing_lit})) << out;
        EXPECT_EQ(d.car_model_names, (std::vector<std::string>{c.car})) << out;
        ASSERT_EQ(d.road_types.at(1).objects.size(), 2u);
        EXPECT_EQ(d.road_types.at(1).objects[0].name, c.object) << out;
        // The look-up finds this object from any folder, so a path worked out from the old folder
        // would be needless and must not be written.
        EXPECT_EQ(d.road_types.at(1).objects[1].name, "post.obj") << out;

        // Read back from there, the file names the same pictures and objects,
        // and written again there it is the same text.
        auto names_the_same_files = [&](const std::string& at) {
            const std::string file = at + "out.net", text = TempDir::read(dir.path() + file);
            RoadDef_t back;
            ASSERT_EQ(back.ReadFromDef(-72, 42, file.c_str()), 1) << text << log().substr(before);
            ASSERT_EQ(back.textures.size(), canonical.textures.size());
            // A slot is an index into tman.refs. The paths are compared and not the slots, in
            // normal form, because the same picture reached through ".." may be held under a path
            // that is spelled differently.
            for (size_t i = 0; i < back.textures.size(); ++i)
                EXPECT_EQ(normal_path(tman.refs[(size_t)back.textures[i]].path),
                          normal_path(tman.refs[(size_t)canonical.textures[i]].path));
            // The rewritten road_lit.png still loads, and missing_lit.png still finds nothing, so
            // the rewriting has neither lost a picture nor hit upon one by chance.
            EXPECT_GT(back.lit_textures[0], 0);
            EXPECT_EQ(back.lit_textures[1], 0);
            // Covers lamp.obj, whose name changed with the folder, and post.obj, whose name
            // didn't.
            for (size_t i = 0; i < 2; ++i)
                EXPECT_EQ(normal_path(back.road_types.at(1).objects[i].model->path),
                          normal_path(canonical.road_types.at(1).objects[i].model->path));
            ASSERT_EQ(back.car_models.size(), 1u);
            ASSERT_EQ(back.car_models[0].size(), 1u);
            EXPECT_EQ(normal_path(back.car_models[0][0]->path),
                      normal_path(canonical.car_models[0][0]->path));
            const std::string again = at + "again.net";
            ASSERT_EQ(back.SaveToDef((dir.path() + again).c_str()), 1);
            // Here text is the file just read and not the outer text of the original folder. Equal
            // bytes show that the rewritten names stay put when nothing moves.
            EXPECT_EQ(TempDir::read(dir.path() + again), text);
        };
        names_the_same_files(folder);

        // The definition holds what it wrote, and the file it wrote as the
        // one it was read from: saved again to that file it writes the same
        // text, and saved on into a folder one deeper it names the same
        // files from there.
        ASSERT_EQ(d.SaveToDef((dir.path() + folder + "out.net").c_str()), 1)
            << log().substr(before);
        EXPECT_EQ(TempDir::read(dir.path() + folder + "out.net"), out);
        // Makes the folder "on" for the next save to write into.
        dir.write(folder + "on/x", "");
        ASSERT_EQ(d.SaveToDef((dir.path() + folder + "on/out.net").c_str()), 1)
            << log().substr(before);
        // The names now have to start from the folder of the last save. If d still took them as
        // relative to the file it was first read from, they would lead to the wrong files after
        // this second move.
        names_the_same_files(folder + "on/");
    }
}
