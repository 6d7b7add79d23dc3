// The light definition file read from memory and from the install folder,
// and the lookup by name.

#include "lights/light_defs.h"

#include "lights/light_draw.h"

#include "foundation/globals.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{

const char* kPath = "Resources:bitmaps:world:lites:lights.txt";
// The three lines a file must open with; AWrongHeaderGivesAnEmptyTable gets them wrong one at a
// time.
const char* kHeader = "A\n850 Version\nLIGHT_SPECS\n";

// The texture loads asked for; each returns slot 77.
std::vector<std::string> g_loads;
// Takes the place of the texture loader, so no image file is needed. The path is kept for
// checking, and 77 is easy to tell from the 0 of a table with no texture.
int record_load(const std::string& path)
{
    g_loads.push_back(path);
    return 77;
}

// Gives each test an empty light table, an empty load record and a log in a temporary folder. The
// table and the three tunables are globals, so TearDown puts them back; otherwise a LIGHT_PARAMS
// line would change later tests.
class LightDefs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_light_info = REN_light_table();
        g_loads.clear();
        kept_.save(light_decay_exponent.value, light_intensity_scale.value,
                   light_minimum_size.value);
        xer.open(dir.path() + "Log.txt");
    }
    void TearDown() override
    {
        kept_.restore();
        g_light_info = REN_light_table();
        xer.close();
    }
    int read(const std::string& body, const char* path = kPath)
    {
        const std::string text = kHeader + body;
        return REN_lights_read((const unsigned char*)text.data(), text.size(), path, record_load);
    }
    REN_lightinfo def(const std::string& name)
    {
        REN_lightinfo l = {};
        // ASSERT cannot be used in a function that returns a value, so an unknown name is reported
        // and a zeroed record comes back.
        EXPECT_NE(REN_lights_get_light_def_by_name(name, &l), 0) << name;
        return l;
    }
    std::string log()
    {
        // Buffered text must reach the file before it is read back.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }

    TempDir dir;
    state_guard kept_;
};

// Words 0 to 15 of a record, the integer words of a custom light as numbers.
std::vector<float> words(const REN_lightinfo& l)
{
    // Word 0 is the kind and word i is w[i - 1]. Words 5 and 6 of a custom light hold integers,
    // the first being the texture slot, so they cannot be read as floats.
    std::vector<float> w{(float)l.kind};
    for (int i = 1; i <= 15; ++i) {
        const bool as_int = l.kind == light_kind_custom && (i == 5 || i == 6);
        w.push_back(as_int ? (float)REN_lightinfo_int(l, i) : l.w[i - 1]);
    }
    return w;
}

} // namespace

TEST_F(LightDefs, EveryKeywordFillsItsWords)
{
    // With 8 by 4 divisions the steps are 0.125 and 0.25, and cell numbers are multiplied by them:
    // cell 3 1 of the flashing light gives 0.375 and 0.25 in words 10 and 11. The animation's cell
    // 1 2 gives 0.125 and 0.5, followed by the far corner one step on, 0.25 and 0.75. Ground
    // lights keep the steps themselves in words 12 and 13, and word 14 tells LIGHT_GROUND_REV from
    // LIGHT_GROUND.
    struct {
        const char* line;
        const char* name;
        std::vector<float> words;
    } cases[] = {
        {"LIGHT_FLASHING f 0.1 0.2 0.3 0.4 0.5 0.6 3 1 0.9 1.0 1.1 1.2",
         "f",
         {1, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f, 0.4f, 0.375f, 0.25f, 0.9f, 1.0f, 1.1f, 1.2f}},
        {"LIGHT_DIRECTIONAL d 1 1 0 2 7 0.8 1 2 0 0 -1 0.5",
         "d",
         {2, 0, 0, 0, 1, 1, 0, 7, 0.8f, 2, 0.125f, 0.5f, 0, 0, -1, 0.5f}},
        {"LIGHT_GROUND g 0.5 2 3",
         "g",
         {3, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0.25f, 0.75f, 0.125f, 0.25f, 0, 0}},
        {"LIGHT_GROUND_REV gr 0.5 2 3",
         "gr",
         {3, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, 0.25f, 0.75f, 0.125f, 0.25f, 1, 0}},
        {"LIGHT_ANIMATION a 6 0.1 0.2 0.3 0.4 0.5 1 2 ignored",
         "a",
         {5, 0, 0, 0, 0, 77, 6, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.125f, 0.5f, 0.25f, 0.75f}},
        // Fields missing at the end of the line read as 0.
        {"LIGHT_FLASHING short 1 0.5",
         "short",
         {1, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"LIGHT_GROUND\tbare", "bare", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.125f, 0.25f, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        g_light_info = REN_light_table();
        ASSERT_EQ(
            read(std::string("TEXTURE lights.png\nX_DIVISIONS 8\nY_DIVISIONS 4\n") + c.line + "\n"),
            1);
        EXPECT_EQ(g_light_info.texture, 77);
        const std::vector<float> got = words(def(c.name));
        ASSERT_EQ(got.size(), c.words.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.words[i], 1e-6) << "word " << i;
        EXPECT_EQ(g_light_info.defs.size(), 1u);
    }
}

TEST_F(LightDefs, LinesThatAreNoKeywordAreSkipped)
{
    // A keyword must be the first word of its line, whole and in capitals. Leading blanks are
    // allowed, so only the indented line defines a light, and the skipped lines do not make the
    // read fail.
    ASSERT_EQ(read("# a comment\n\n   \nLIGHT_FLASHINGS x 1 1 1 1 0 1 0 0 0 0 0 0\n"
                   "light_flashing y 1 1 1 1 0 1 0 0 0 0 0 0\n"
                   "Flashing: LIGHT_FLASHING z 1\n"
                   "  LIGHT_GROUND indented 1 0 0\n"
                   "LIGHT_GROUND_REVERSED r 1 0 0\n"),
              1);
    ASSERT_EQ(g_light_info.defs.size(), 1u);
    EXPECT_EQ(def("indented").kind, light_kind_ground);
}

TEST_F(LightDefs, StepsAndSlotAreTakenWhenTheLineIsRead)
{
    // Each line uses what the lines before it have set: early names cell 3 1 while both steps are
    // still 0, and no_tex comes before TEXTURE, so its slot is 0. The second late gives 2 x 0.125
    // = 0.25 where the first gave 0.375.
    ASSERT_EQ(read("LIGHT_FLASHING early 1 1 1 1 0 1 3 1 0 0 0 0\n"
                   "LIGHT_ANIMATION no_tex 0 1 1 1 1 1 0 0 x\n"
                   "X_DIVISIONS 8\nY_DIVISIONS 4\nTEXTURE lights.png\n"
                   "LIGHT_FLASHING late 1 1 1 1 0 1 3 1 0 0 0 0\n"
                   "LIGHT_FLASHING late 1 1 1 1 0 1 2 1 0 0 0 0\n"),
              1);
    EXPECT_EQ(def("early").w[9], 0.0f);  // s
    EXPECT_EQ(def("early").w[10], 0.0f); // t
    EXPECT_EQ(REN_lightinfo_int(def("no_tex"), 5), 0);
    // The later definition of a name replaces the earlier one.
    EXPECT_EQ(def("late").w[9], 0.25f);
    EXPECT_EQ(def("late").w[10], 0.25f);
}

TEST_F(LightDefs, ADivisionCountOfZeroKeepsTheStepZero)
{
    ASSERT_EQ(read("X_DIVISIONS 0\nY_DIVISIONS -2\nLIGHT_GROUND g 1 3 1\n"), 1);
    EXPECT_EQ(g_light_info.x_step, 0.0f);
    EXPECT_EQ(g_light_info.y_step, 0.0f);
    // Words 10 to 13 hold the cell and the steps, which would not be finite if the step were
    // worked out as 1 / 0.
    const REN_lightinfo g = def("g");
    for (int i = 10; i <= 13; ++i)
        EXPECT_TRUE(std::isfinite(g.w[i - 1]) && g.w[i - 1] == 0.0f);
    EXPECT_NE(log().find("X_DIVISIONS 0"), std::string::npos) << log();
    EXPECT_NE(log().find("Y_DIVISIONS -2"), std::string::npos) << log();
}

TEST_F(LightDefs, LightParamsSetTheTunables)
{
    ASSERT_EQ(read("LIGHT_PARAMS 0.5 2000 3\n"), 1);
    EXPECT_EQ(light_decay_exponent.value, 0.5f);
    EXPECT_EQ(light_intensity_scale.value, 2000.0f);
    EXPECT_EQ(light_minimum_size.value, 3.0f);
}

TEST_F(LightDefs, TheTextureLiesBesideTheDefinitionFile)
{
    // The texture name is joined to the path up to its last colon or slash, and a bare file name
    // adds no folder. A name that climbs out with .. is not loaded and leaves the slot at 0.
    struct {
        const char* path;
        const char* texture;
        const char* loaded; // null: not loaded
    } cases[] = {
        {kPath, "lights.png", "Resources:bitmaps:world:lites:lights.png"},
        {"Resources/lites/l.txt", "sub/t.png", "Resources/lites/sub/t.png"},
        {"lights.txt", "lights.png", "lights.png"},
        {kPath, "../../../../../etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        g_loads.clear();
        g_light_info = REN_light_table();
        read(std::string("TEXTURE ") + c.texture + "\n", c.path);
        if (c.loaded) {
            EXPECT_EQ(g_loads, std::vector<std::string>{c.loaded});
        } else {
            EXPECT_TRUE(g_loads.empty());
            EXPECT_EQ(g_light_info.texture, 0);
        }
    }
}

TEST_F(LightDefs, AWrongHeaderGivesAnEmptyTable)
{
    const char* files[] = {
        "A\n810 Version\nLIGHT_SPECS\nLIGHT_GROUND g 1 0 0\n",
        "B\n850 Version\nLIGHT_SPECS\nLIGHT_GROUND g 1 0 0\n",
        "A\n850 Version\nLIGHT_SPEC\nLIGHT_GROUND g 1 0 0\n",
        "",
    };
    for (const char* f : files) {
        SCOPED_TRACE(f);
        // An old entry is planted for each file, to show that a refused file empties the table
        // rather than leaving earlier lights in it.
        g_light_info.defs["old"] = REN_lightinfo{light_kind_ground, {}};
        EXPECT_EQ(REN_lights_read((const unsigned char*)f, std::strlen(f), kPath, record_load), 0);
        EXPECT_TRUE(g_light_info.defs.empty());
    }
}

TEST_F(LightDefs, ReadsTheFileOfTheInstallFolder)
{
    ScopedInstallFolder install(dir.path());
    // These stand for an earlier reading: the definition must go even when the file is missing,
    // while the slot stays.
    g_light_info.texture = 12;
    g_light_info.defs["old"] = REN_lightinfo{light_kind_ground, {}};
    REN_lights_init_from_disk(kPath);
    EXPECT_TRUE(g_light_info.defs.empty()); // missing: nothing, and nothing reported
    EXPECT_EQ(log(), "");

    dir.write("Resources/bitmaps/world/lites/lights.txt",
              std::string(kHeader) + "X_DIVISIONS 2\nLIGHT_GROUND g 1 1 0\n");
    REN_lights_init_from_disk(kPath);
    EXPECT_EQ(def("g").w[9], 0.5f);
    EXPECT_EQ(g_light_info.texture, 12); // a second reading keeps the slot
}

TEST_F(LightDefs, LookupIsByTheWholeExactName)
{
    ASSERT_EQ(read("LIGHT_DIRECTIONAL Nav 1 0 0 1 0 1 0 0 1 0 0 0\n"), 1);
    REN_lightinfo out;
    // The fill pattern makes stray writes show up, since a failed lookup must leave the caller's
    // record untouched.
    std::memset(&out, 0xAB, sizeof out);
    REN_lightinfo before = out;
    for (const char* name : {"nav", "Na", "Nav ", "object_v7"}) {
        EXPECT_EQ(REN_lights_get_light_def_by_name(name, &out), 0) << name;
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << name;
    }
    EXPECT_EQ(REN_lights_get_light_def_by_name("Nav", &out), light_kind_directional);
    EXPECT_EQ(out.w[3], 1.0f);
    EXPECT_EQ(out.w[0], 0.0f); // the position is the caller's to fill
}

// Every file of the reader's fuzzing corpus reads without fault.
TEST_F(LightDefs, TheFuzzCorpusReads)
{
    const std::string folder =
        std::string(VELDMARK_TESTDATA_DIR) + "/../tests/fuzz/corpus/light_defs/";
    DIR* d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr) << folder;
    int files = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string bytes = TempDir::read(folder + e->d_name);
        REN_lights_read((const unsigned char*)bytes.data(), bytes.size(), kPath, record_load);
        ++files;
    }
    closedir(d);
    // Keeps the test from passing on an empty folder. What each read returns is not checked, only
    // that it comes back.
    EXPECT_GE(files, 3);
}
