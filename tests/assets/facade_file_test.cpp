#include "assets/facade_file.h"

#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "asset_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A private install folder with the facades' textures in "facades/", and a
// texture manager on a GL context of its own to load them.
class FacadeFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 5;
        xer.open(dir.path() + "Log.txt");
        const std::string png = test_png(200, 100, 50);
        for (const char* t : {"house.png", "house_lit.png", "wall.png"})
            dir.write(std::string("facades/") + t, png);
    }
    void TearDown() override
    {
        xer.close();
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 0;
    }
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    // Reads a facade given as text from facades/test.fac.
    int read_text(const std::string& text, FacadeObj_t& fac)
    {
        dir.write("facades/test.fac", text);
        return ReadFacadeObjFile("facades:test.fac", fac);
    }
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
    TestGLContext gl{16, 16};
};

} // namespace

TEST_F(FacadeFile, FixturesReadAndWriteBackInCanonicalForm)
{
    struct Case {
        const char* fixture;
        const char* canonical; // the fixture itself when null
    } cases[] = {
        {"house.fac", nullptr},
        {"messy.fac", "messy.canonical"},
        {"chain.fac", "chain.canonical"},
        {"bare.fac", "bare.canonical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string want = TempDir::read(
            testdata_path(std::string("facade/") + (c.canonical ? c.canonical : c.fixture)));
        ASSERT_FALSE(want.empty());
        dir.write(std::string("facades/") + c.fixture,
                  TempDir::read(testdata_path(std::string("facade/") + c.fixture)));

        FacadeObj_t fac;
        ASSERT_EQ(ReadFacadeObjFile((std::string("facades:") + c.fixture).c_str(), fac), 1);
        ASSERT_EQ(SaveFacadeObjFile("facades:out.fac", fac), 1);
        EXPECT_EQ(TempDir::read(dir.path() + "facades/out.fac"), want);

        // What was written reads back, and writes the same text again.
        FacadeObj_t again;
        ASSERT_EQ(ReadFacadeObjFile("facades:out.fac", again), 1);
        ASSERT_EQ(SaveFacadeObjFile("facades:out2.fac", again), 1);
        EXPECT_EQ(TempDir::read(dir.path() + "facades/out2.fac"), want);
    }
    EXPECT_EQ(log(), "");
}

TEST_F(FacadeFile, FieldsAndDefaults)
{
    FacadeObj_t fac;
    ASSERT_EQ(ReadFacadeObjFile("facades:missing.fac", fac), 0);
    dir.write("facades/house.fac", TempDir::read(testdata_path("facade/house.fac")));
    ASSERT_EQ(ReadFacadeObjFile("facades:house.fac", fac), 1);
    EXPECT_EQ(fac.texture, "house.png");
    EXPECT_EQ(fac.texture_lit, "house_lit.png");
    // Both textures are loaded, each into a slot of its own found by path.
    ASSERT_GE(fac.tex_ref, tex_slot_first_auto);
    ASSERT_GE(fac.tex_lit_ref, tex_slot_first_auto);
    EXPECT_NE(fac.tex_ref, fac.tex_lit_ref);
    EXPECT_EQ(tman.refs[fac.tex_ref].path, "facades/house.png");
    EXPECT_EQ(tman.refs[fac.tex_ref].tex_name, (unsigned)fac.tex_ref);
    EXPECT_EQ(tman.refs[fac.tex_lit_ref].path, "facades/house_lit.png");
    EXPECT_EQ(fac.ring, 1);
    EXPECT_EQ(fac.no_blend, 0.25f);
    EXPECT_EQ(fac.hard_roof_name, "concrete");
    EXPECT_EQ(fac.hard_wall_name, "asphalt");
    ASSERT_EQ(fac.lods.size(), 2u);
    EXPECT_EQ(fac.lods[1].near_dist, 2000);
    EXPECT_EQ(fac.lods[0].roof_s.size(), 4u);
    ASSERT_EQ(fac.lods[0].walls.size(), 2u);
    const FacadeWall_t& w = fac.lods[0].walls[0];
    EXPECT_EQ(w.max_width, 15);
    EXPECT_EQ(w.x_scale, 10);
    EXPECT_EQ(w.left + w.center + w.right, 4);
    EXPECT_EQ(w.center, 2);
    EXPECT_EQ(w.s_panels[3], std::make_pair(0.375f, 0.5f));
    EXPECT_EQ(w.bottom, 1);
    EXPECT_EQ(w.middle, 1);
    EXPECT_EQ(w.top, 1);
    EXPECT_EQ(fac.lods[0].walls[1].roof_slope, 30);

    // Defaults that come from the reader, whatever the record held before.
    struct Case {
        const char* body;
        int ring;
        float no_blend;
        int two_sided;
    } cases[] = {
        {"", 1, 0, 0},
        {"RING 0\n", 0, 0, 0},
        {"RING 7\nTWO_SIDED -2\n", 1, 0, 1},
        {"RING\nTWO_SIDED\n", 1, 0, 0}, // a keyword right before the line end is none
        {"NO_BLEND\n", 1, 0.5f, 0},
        {"NO_BLEND 0\n", 1, 0.5f, 0},
        {"NO_BLEND 0.25 0.75\n", 1, 0.25f, 0},
        {"NO_BLEND", 1, 0.5f, 0},
        {"NO_BLENDING 0.25\n", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        FacadeObj_t f = fac;
        ASSERT_EQ(read_text(std::string("A\n800\nFACADE\n") + c.body, f), 1);
        EXPECT_EQ(f.ring, c.ring);
        EXPECT_EQ(f.no_blend, c.no_blend);
        EXPECT_EQ(f.two_sided, c.two_sided);
        EXPECT_TRUE(f.lods.empty());
        EXPECT_EQ(f.texture, "");
        EXPECT_EQ(f.hard_roof_name, "");
    }
}

TEST_F(FacadeFile, StatementsOutOfPlaceAndBadHeaders)
{
    const std::string huge(60, '9');
    const std::string huge_scale = "A\n800\nFACADE\nLOD 0 100\nWALL 0 9\nSCALE 1 " + huge + "\n";
    const std::string huge_lod = "A\n800\nFACADE\nLOD 0 " + huge + "\n";
    struct Case {
        const char* text;
        size_t lods; // what the record holds after the read
        const char* texture;
    } cases[] = {
        {"A\n800\nFACADE\nTEXTURE wall.png\nWALL 0 10\nLOD 0 100\n", 0, "wall.png"},
        {"A\n800\nFACADE\nROOF 0 0\n", 0, ""},
        {"A\n800\nFACADE\nLOD 0 100\nSCALE 1 1\n", 1, ""},
        {"A\n800\nFACADE\nLOD 0 100\nROOF_SLOPE 10\n", 1, ""},
        {"A\n800\nFACADE\nLOD 0 100\nLEFT 0 1\n", 1, ""},
        {"A\n800\nFACADE\nLOD 0 100\nWALL 0 9\nLOD 100 200\nTOP 0 1\n", 2, ""},
        {"A\n700\nFACADE\nLOD 0 100\n", 0, ""},
        {"A\n800\nFOREST\nLOD 0 100\n", 0, ""},
        {"X\n800\nFACADE\nLOD 0 100\n", 0, ""},
        {"", 0, ""},
        // A number too long for a float is infinite.
        {huge_scale.c_str(), 1, ""},
        {huge_lod.c_str(), 1, ""},
    };
    FacadeObj_t before;
    before.texture = "old.png";
    before.ring = 0;
    before.lods.resize(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FacadeObj_t fac = before;
        EXPECT_EQ(read_text(c.text, fac), 0);
        EXPECT_EQ(fac.lods.size(), c.lods);
        EXPECT_EQ(fac.texture, c.texture);
        EXPECT_EQ(fac.ring, 1);
    }
    // A ROOF after its LOD but before any WALL is fine.
    FacadeObj_t fac;
    EXPECT_EQ(read_text("A\n800\nFACADE\nLOD 0 100\nROOF 0.5 1\nWALL 0 9\n", fac), 1);
    EXPECT_EQ(fac.lods[0].roof_t, std::vector<double>{1.0});
}

TEST_F(FacadeFile, MissingTextureWarnsAndLeavesTheFacadeAsItWas)
{
    struct Case {
        const char* body;
        const char* message;
        const char* name;
    } cases[] = {
        {"TEXTURE gone.png\nLOD 0 100\n", "Unable to locate facade texture", "gone.png"},
        {"TEXTURE wall.png\nTEXTURE_LIT dark.png\n", "Unable to locate facade lit texture",
         "dark.png"},
    };
    FacadeObj_t before;
    before.texture = "house.png";
    before.two_sided = 1;
    before.lods.resize(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        xer.close();
        xer.open(dir.path() + "Log.txt", std::ios::trunc);
        FacadeObj_t fac = before;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(std::string("A\n800\nFACADE\n") + c.body, fac), 0);
        std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_EQ(fac.texture, "house.png");
        EXPECT_EQ(fac.two_sided, 1);
        EXPECT_EQ(fac.lods.size(), 2u);
        // The search is logged, then the warning with its four lines.
        std::string want = std::string(c.message) + "\n\nfacades:\n" + c.name + "\n(";
        EXPECT_NE(log().find("Failed to find resource '" + std::string(c.name) + "'"),
                  std::string::npos);
        EXPECT_NE(log().find(want), std::string::npos) << log();
    }
}

// No number that isn't finite is ever written: "inf" would read back as
// whatever its letters give as digits.
TEST_F(FacadeFile, NonFiniteValuesAreNotWritten)
{
    const std::string target = dir.write("facades/kept.fac", "A\n800\nFACADE\n");
    FacadeObj_t good;
    good.lods.resize(1);
    good.lods[0].walls.resize(1);
    good.lods[0].walls[0].s_panels.push_back({0.0f, 0.5f});
    good.lods[0].roof_s = {0.5};
    good.lods[0].roof_t = {0.5};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::function<void(FacadeObj_t&)>> spoil = {
        [&](FacadeObj_t& f) { f.no_blend = nan; },
        [&](FacadeObj_t& f) { f.lods[0].far_dist = inf; },
        [&](FacadeObj_t& f) { f.lods[0].roof_t[0] = -inf; },
        [&](FacadeObj_t& f) { f.lods[0].walls[0].x_scale = inf; },
        [&](FacadeObj_t& f) { f.lods[0].walls[0].roof_slope = nan; },
        [&](FacadeObj_t& f) { f.lods[0].walls[0].s_panels[0].second = inf; },
    };
    for (size_t i = 0; i < spoil.size(); ++i) {
        FacadeObj_t fac = good;
        spoil[i](fac);
        EXPECT_EQ(SaveFacadeObjFile("facades:kept.fac", fac), 0) << i;
        EXPECT_EQ(TempDir::read(target), "A\n800\nFACADE\n") << i;
    }
    EXPECT_EQ(SaveFacadeObjFile("facades:kept.fac", good), 1);
}

// A number that can't be written is named with its part, its field and its
// value, the parts by their index from 0 as the editor lists them.
TEST_F(FacadeFile, ARefusedValueNamesItsPartAndField)
{
    FacadeObj_t good;
    good.lods.resize(2);
    good.lods[1].walls.resize(2);
    good.lods[1].walls[1].s_panels = {{0.0f, 0.25f}, {0.25f, 0.5f}};
    good.lods[1].walls[1].t_floors = {{0.0f, 0.5f}, {0.5f, 1.0f}};
    good.lods[1].roof_s = {0.5, 0.25};
    good.lods[1].roof_t = {0.5, 0.25};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::function<void(FacadeObj_t&)> spoil;
        const char* why;
    } cases[] = {
        {[&](FacadeObj_t& f) { f.no_blend = nan; }, "The facade: its NO_BLEND is nan"},
        {[&](FacadeObj_t& f) { f.lods[1].far_dist = inf; }, "LOD 1: its far distance is inf"},
        {[&](FacadeObj_t& f) { f.lods[1].roof_t[1] = -inf; },
         "LOD 1, roof point 1: its ROOF t is -inf"},
        {[&](FacadeObj_t& f) { f.lods[1].walls[1].x_scale = inf; },
         "LOD 1, wall 1: its SCALE x is inf"},
        {[&](FacadeObj_t& f) { f.lods[1].walls[0].max_width = inf; },
         "LOD 1, wall 0: its maximum width is inf"},
        {[&](FacadeObj_t& f) { f.lods[1].walls[1].s_panels[1].second = inf; },
         "LOD 1, wall 1, panel 1: its s2 is inf"},
        {[&](FacadeObj_t& f) { f.lods[1].walls[1].t_floors[1].first = -inf; },
         "LOD 1, wall 1, floor 1: its t1 is -inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FacadeObj_t fac = good;
        c.spoil(fac);
        std::string why;
        EXPECT_EQ(SaveFacadeObjFile("facades:kept.fac", fac, &why), 0);
        EXPECT_EQ(why, std::string(c.why) + ", which a facade file can't hold.");
    }
}

// A save the system refuses says why, in the system's words.
TEST_F(FacadeFile, AFailedWriteGivesTheSystemsReason)
{
    FacadeObj_t fac;
    fac.lods.resize(1);
    const std::string target = dir.write("facades/kept.fac", "earlier");
    ASSERT_EQ(mkdir((dir.path() + "facades/folder.fac").c_str(), 0755), 0);
    const struct {
        const char* path;
        bool full; // the write refused midway, as on a full disk
        int err;
    } cases[] = {
        {"facades:kept.fac", true, EFBIG},
        {"nowhere:kept.fac", false, ENOENT},   // no such folder
        {"facades/folder.fac", false, EISDIR}, // the target a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        {
            std::optional<ScopedFileSizeLimit> full;
            if (c.full) full.emplace(2);
            EXPECT_EQ(SaveFacadeObjFile(c.path, fac, &why), 0);
        }
        EXPECT_EQ(why, strerror(c.err));
    }
    EXPECT_EQ(TempDir::read(target), "earlier");
    EXPECT_EQ(TempDir::names(dir.path() + "facades/"),
              "folder.fac house.png house_lit.png kept.fac wall.png");
}

// Files the editor may be asked to open that it can't take: each is refused
// with a warning naming the file and the fault, which also goes to the log;
// none ends the program, none freezes it.
TEST_F(FacadeFile, RefusedFilesWarnWithTheFileAndTheFault)
{
    // A picture cut short, as "head -c 300" leaves it, and a JPEG named ".png".
    std::vector<unsigned char> noise(32 * 32 * 4);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (unsigned char)(i * 2654435761u >> 13);
    std::string png;
    ASSERT_EQ(IMG_write_png(noise.data(), 32, 32, 4, &png), 1);
    ASSERT_GT(png.size(), 300u);
    dir.write("facades/cut.png", png.substr(0, 300));
    dir.write("facades/photo.png", TempDir::read(testdata_path("images/photo_jpeg.png")));

    const std::string wall = "LOD 0 100\nWALL 0 50\nLEFT 0 0.5\nBOTTOM 0 1\n";
    struct Case {
        std::string text;
        const char* fault; // in the warning, or the picture's own warning
    } cases[] = {
        {"X\n800\nFACADE\n" + wall, "Its header is not that of a version 800 facade file."},
        {"A\n700\nFACADE\n" + wall, "Its header is not that of a version 800 facade file."},
        {"A\n800\nFOREST\n" + wall, "It is not a facade file"},
        {std::string("\x89PNG\r\n\x1a\n", 8) + png, "Its header is not that of"},
        {"A\n800\nFACADE\nWALL 0 50\nLOD 0 100\n", "It has a WALL line before the LOD"},
        {"A\n800\nFACADE\nLOD nan 100\n", "Line 4: \"nan\" is not a number."},
        {"A\n800\nFACADE\n" + wall + "RING 99999999999\n",
         "Line 8: \"99999999999\" is too large a number."},
        {"A\n800\nFACADE\n" + wall + "\r\nBOTTOM 0 inf\n", "Line 9: \"inf\" is not a number."},
        {"A\n800\nFACADE\n" + wall + "SCALE 0.000001 14\n", "smaller than 1 cm"},
        {"A\n800\nFACADE\n" + wall + "SCALE 10 0.000001\n", "smaller than 1 cm"},
        {"A\n800\nFACADE\nTEXTURE " + std::string(5000, 'n') + ".png\n" + wall,
         "Its texture name is too long"},
        {"A\n800\nFACADE\nTEXTURE " + std::string(600, 'n') + ".png\n" + wall,
         "Its texture name is too long"},
        {"A\n800\nFACADE\nTEXTURE_LIT " + std::string(600, 'n') + ".png\n" + wall,
         "Its lit texture name is too long"},
        {"A\n800\nFACADE\nTEXTURE x" + app_path + "facades/wall.png\n" + wall,
         "not relative to the install folder"},
        {"A\n800\nFACADE\nTEXTURE cut.png\n" + wall, "PNG error!"},
        {"A\n800\nFACADE\nTEXTURE photo.png\n" + wall, "PING-FILE ERROR!"},
    };
    FacadeObj_t before;
    before.texture = "house.png";
    before.lods.resize(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        xer.close();
        xer.open(dir.path() + "Log.txt", std::ios::trunc);
        FacadeObj_t fac = before;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(c.text, fac), 0);
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(c.fault), std::string::npos) << shown;
        EXPECT_NE(log().find(c.fault), std::string::npos) << log();
        if (strncmp(c.fault, "P", 1) != 0)
            EXPECT_NE(log().find("Warning: this facade file can't be opened:\nfacades:test.fac\n"),
                      std::string::npos)
                << log();
        else
            EXPECT_NE(log().find("facades/"), std::string::npos) << "names the picture";
    }
    // The picture fails as a missing one does: the slot shows the
    // placeholder, and a second read of it is refused the same way.
    FacadeObj_t fac = before;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_text("A\n800\nFACADE\nTEXTURE cut.png\n" + wall, fac), 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("PNG error!"), std::string::npos) << "read again, warned again";
    EXPECT_EQ(fac.texture, "house.png");
    // Walls of small but real spans are read.
    EXPECT_EQ(read_text("A\n800\nFACADE\n" + wall + "SCALE 0.04 0.02\n", fac), 1);
}

// A wall type's SCALE and spans: the reader takes a wall whose panels, and
// whose floors, are 1 cm or more on average (as the file's floats give them),
// and the writer writes only what its text reads back as that; a wall it
// refuses is named, and nothing is written. Each row is read as its text
// and saved from the values the text gives (the scale as a double, the
// CENTER count the row's, which may be past the spans held).
TEST_F(FacadeFile, AWallIsWrittenOnlyAsItsReaderTakesIt)
{
    typedef std::vector<std::pair<float, float>> spans;
    const spans whole = {{0.0f, 1.0f}};
    const spans thirds = {{0.0f, 0.25f}, {0.25f, 0.75f}, {0.75f, 1.0f}}; // 0.333 on average
    const struct {
        const char* scale;
        spans panels, floors;
        bool read;
        const char* refused; // the writer's reason; null when written
        int written_panels;  // the CENTER count; -1 all
    } cases[] = {
        {"0.02 1", thirds, whole, false, "its SCALE x of 0.020000 makes its panels", -1},
        {"0.02 1", whole, whole, true, nullptr, -1},
        {"0.02 1", {{0.25f, 0.75f}}, whole, true, nullptr, -1}, // 1 cm
        {"0.01 1", whole, whole, true, nullptr, -1},
        {"0.009999 1", whole, whole, false, "its SCALE x of 0.009999 makes its panels", -1},
        // Below 0.01 as a double, written 0.010000, which reads back.
        {"0.0099999 1", whole, whole, false, nullptr, -1},
        {"1 0.02", whole, thirds, false, "its SCALE y of 0.020000 makes its floors", -1},
        {"1 0.01", whole, whole, true, nullptr, -1},
        // A span no count names is not written, and not judged.
        {"0.015 1", {{0.0f, 1.0f}, {0.0f, 0.0f}}, whole, true, nullptr, 1},
        // A count past the spans held writes and judges those it holds.
        {"0.02 1", whole, whole, true, nullptr, 3},
        // Panels of no width, which the builder takes.
        {"1 1", {{0.5f, 0.5f}}, whole, true, nullptr, -1},
        // Mirrored spans are judged by their width.
        {"0.02 1", {{1.0f, 0.0f}}, whole, true, nullptr, -1},
        {"0.009999 1",
         {{1.0f, 0.0f}},
         whole,
         false,
         "its SCALE x of 0.009999 makes its panels",
         -1},
        {"1 0.02", whole, {{1.0f, 0.0f}}, true, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << &c - cases << ", " << c.scale);
        const size_t panels = c.written_panels < 0 ? c.panels.size() : (size_t)c.written_panels;
        std::string text =
            "A\n800\nFACADE\nLOD 0 100\nWALL 0 50\nSCALE " + std::string(c.scale) + "\n";
        for (size_t i = 0; i < panels && i < c.panels.size(); ++i)
            text += "CENTER " + std::to_string(c.panels[i].first) + " " +
                    std::to_string(c.panels[i].second) + "\n";
        for (const auto& f : c.floors)
            text += "MIDDLE " + std::to_string(f.first) + " " + std::to_string(f.second) + "\n";
        FacadeObj_t fac;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(text, fac), c.read ? 1 : 0) << text;
        const std::string shown = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown.find("smaller than 1 cm") != std::string::npos, !c.read) << shown;

        FacadeObj_t out;
        out.lods.resize(1);
        out.lods[0].far_dist = 100;
        FacadeWall_t& w = out.lods[0].walls.emplace_back();
        w.max_width = 50;
        char* end = nullptr;
        w.x_scale = strtod(c.scale, &end);
        w.y_scale = strtod(end, nullptr);
        w.s_panels = c.panels;
        w.center = (int)panels;
        w.t_floors = c.floors;
        w.middle = (int)c.floors.size();
        const std::string target = dir.write("facades/kept.fac", "earlier");
        std::string why;
        EXPECT_EQ(SaveFacadeObjFile("facades:kept.fac", out, &why), c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(why, std::string("LOD 0, wall 0: ") + c.refused +
                               " smaller than 1 cm on average, more than a wall can build.");
            EXPECT_EQ(TempDir::read(target), "earlier");
            EXPECT_EQ(TempDir::names(dir.path() + "facades/"),
                      "house.png house_lit.png kept.fac test.fac wall.png");
        } else {
            EXPECT_EQ(why, "");
            FacadeObj_t back;
            EXPECT_EQ(ReadFacadeObjFile("facades:kept.fac", back), 1) << TempDir::read(target);
        }
    }
}

TEST_F(FacadeFile, FailedSaveLeavesTheOldFile)
{
    FacadeObj_t fac;
    fac.texture = "wall.png";
    fac.lods.resize(1);
    std::string target = dir.write("facades/kept.fac", "A\n800\nFACADE\n\nTEXTURE old.png\n");

    // The new text can't be written, as on a full disk.
    {
        ScopedFileSizeLimit full(2);
        EXPECT_EQ(SaveFacadeObjFile("facades:kept.fac", fac), 0);
    }
    EXPECT_EQ(TempDir::read(target), "A\n800\nFACADE\n\nTEXTURE old.png\n");
    EXPECT_EQ(TempDir::names(dir.path() + "facades/"), "house.png house_lit.png kept.fac wall.png");

    // A folder that isn't there.
    EXPECT_EQ(SaveFacadeObjFile("nowhere:kept.fac", fac), 0);

    // Then a save that works replaces the file whole.
    ASSERT_EQ(SaveFacadeObjFile("facades:kept.fac", fac), 1);
    EXPECT_EQ(TempDir::read(target),
              "A\n800\nFACADE\n\nTEXTURE wall.png\nRING 0\nTWO_SIDED 0\nLOD 0.000000 0.000000\n");
    EXPECT_EQ(TempDir::names(dir.path() + "facades/"), "house.png house_lit.png kept.fac wall.png");
}

// A facade saved into another folder names the same pictures from there:
// each row saves the facade of "top dir/a/b/fac/" (its day picture in a
// subfolder, its lit one beside it) into a folder, or is refused, nothing
// written and the earlier file kept.
TEST_F(FacadeFile, SavedIntoAnotherFolderNamesTheSamePictures)
{
    const std::string base = "top dir/a/b/";
    const std::string png = test_png(200, 100, 50);
    dir.write(base + "fac/tex/wall.png", png);
    dir.write(base + "fac/lit.png", png);
    const std::string deep = make_save_folders(dir, "a/b/fac/");
    const std::string text = "A\n800\nFACADE\n\nTEXTURE tex/wall.png\nTEXTURE_LIT lit.png\n"
                             "RING 1\nTWO_SIDED 0\nLOD 0.000000 1000.000000\n";
    dir.write(base + "fac/h.fac", text);

    const struct {
        std::string folder;        // below "top dir/", or from the install folder with '/' first
        const char *texture, *lit; // null: refused
        const char* why;
    } cases[] = {
        {"a/b/fac/", "tex/wall.png", "lit.png", nullptr},
        {"a/b/", "fac/tex/wall.png", "fac/lit.png", nullptr},
        {"a/", "b/fac/tex/wall.png", "b/fac/lit.png", nullptr},
        {"a/b/other/", "../fac/tex/wall.png", "../fac/lit.png", nullptr},
        {"a/b/fac/sub/", "../tex/wall.png", "../lit.png", nullptr},
        {"/elsewhere/", nullptr, nullptr, "which holds a blank"},
        {"/" + deep, nullptr, nullptr, "can't be named from there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = c.folder[0] == '/' ? c.folder.substr(1) : "top dir/" + c.folder;
        FacadeObj_t fac;
        ASSERT_EQ(ReadFacadeObjFile((base + "fac/h.fac").c_str(), fac), 1) << log();
        const FacadeObj_t read = fac;
        dir.write(folder + "out.fac", "earlier");
        std::string why;
        const int written = SaveFacadeObjFile((folder + "out.fac").c_str(), fac, &why);
        const std::string out = TempDir::read(dir.path() + folder + "out.fac");
        if (!c.texture) {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(out, "earlier");
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(fac.texture, read.texture);
            continue;
        }
        ASSERT_EQ(written, 1) << why;
        std::string want = text;
        want.replace(want.find("lit.png"), 7, c.lit);
        want.replace(want.find("tex/wall.png"), 12, c.texture);
        EXPECT_EQ(out, want);
        EXPECT_EQ(fac.texture, c.texture);
        EXPECT_EQ(fac.texture_lit, c.lit);
        // Read back from there, the file names the same pictures, and
        // written again there it is the same text.
        auto names_the_same_pictures = [&](const std::string& at) {
            const std::string text = TempDir::read(dir.path() + at + "out.fac");
            FacadeObj_t back;
            ASSERT_EQ(ReadFacadeObjFile((at + "out.fac").c_str(), back), 1) << text << log();
            EXPECT_EQ(normal_path(tman.refs[(size_t)back.tex_ref].path),
                      normal_path(tman.refs[(size_t)read.tex_ref].path));
            EXPECT_EQ(normal_path(tman.refs[(size_t)back.tex_lit_ref].path),
                      normal_path(tman.refs[(size_t)read.tex_lit_ref].path));
            ASSERT_EQ(SaveFacadeObjFile((at + "again.fac").c_str(), back), 1);
            EXPECT_EQ(TempDir::read(dir.path() + at + "again.fac"), text);
        };
        names_the_same_pictures(folder);

        // The facade holds what it wrote, and the file it wrote as the one
        // it was read from: saved again to that file it writes the same
        // text, and saved on into a folder one deeper it names the same
        // pictures from there.
        ASSERT_EQ(SaveFacadeObjFile((folder + "out.fac").c_str(), fac, &why), 1) << why;
        EXPECT_EQ(TempDir::read(dir.path() + folder + "out.fac"), out);
        dir.write(folder + "on/x", "");
        ASSERT_EQ(SaveFacadeObjFile((folder + "on/out.fac").c_str(), fac, &why), 1) << why;
        names_the_same_pictures(folder + "on/");
    }
}
