// The airport light library loaded from copies of the demo install folder:
// every table filled from our own resources, and each kind of missing or
// broken resource ending start-up with its alert.
#include "airports/light_library.h"

#include "airports/apt_app_lights.h"
#include "foundation/alert.h"
#include "assets/obj_model.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

const char* const lib_folder = "Resources/default scenery/Sample Objects/";

// A copy of the demo folder's resources as the install folder, with a GL
// context for the textures; prepare() reads the light definitions and scans
// the packages once the test has changed what it needs. A death test's copy
// of the program shares the parent's folder, so each case copies into a
// folder of its own.
class LightLibrary : public testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(mnw.tex_res);
        mnw.tex_res = 5;
    }
    void TearDown() override
    {
        DSF_ClearLibrary();
        obj_cache_reset();
        kept_.restore();
    }
    // Copies the demo folder's resources into the folder `name` and makes it
    // the install folder.
    void use_copy(const std::string& name)
    {
        namespace fs = std::filesystem;
        const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/";
        root = dir.path() + name + "/";
        fs::create_directories(root);
        for (const char* sub : {"Resources", "Custom Scenery"})
            fs::copy(demo + sub, root + sub,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        install = std::make_unique<ScopedInstallFolder>(root);
    }
    void prepare()
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
        obj_cache_reset();
        g_light_info = REN_light_table();
        REN_lights_init_from_disk("Resources:bitmaps:world:lites:lights.txt");
        DSF_ScanSceneryFolder();
    }
    std::string lib(const std::string& rel) const { return root + lib_folder + rel; }
    void put(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(lib(rel), std::ios::binary) << bytes;
    }

    TempDir dir;
    std::string root;
    std::unique_ptr<ScopedInstallFolder> install;
    TestGLContext gl{32, 32};
    state_guard kept_;
};

// The GL driver runs threads of its own: each death test runs in a fresh
// copy of the test program.
class LightLibraryDeathTest : public LightLibrary
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        LightLibrary::SetUp();
    }
};

} // namespace

TEST_F(LightLibrary, DemoFolderFillsEveryTable)
{
    use_copy("demo");
    prepare();
    REN_airport_load_lights();
    REN_airport_load_curved_defs();

    EXPECT_STREQ(kLightModelNamesSlow[0], "lib/airport/lights/slow/taxi_edge.obj");
    EXPECT_STREQ(kLightModelNamesFast[62], "lib/airport/lights/fast/rway_guard.obj");
    EXPECT_STREQ(kStringNamesFast[5], "lib/airport/lights/fast/106_edge_twy_R.str");
    EXPECT_STREQ(kLineNames[20], "lib/airport/lines/22_road_edge_dash.lin");
    for (int i = 0; i < light_model_count; ++i) {
        ASSERT_NE(kLightModelsSlow[i], nullptr) << i;
        ASSERT_NE(kLightModelsFast[i], nullptr) << i;
        EXPECT_NE(kLightModelsSlow[i], kLightModelsFast[i]) << i;
    }
    EXPECT_EQ(kLightModelsSlow[33], build_obs_lib("lib/airport/lights/slow/TDZL.obj", 0));
    for (int i = 0; i < light_string_count; ++i) {
        EXPECT_FALSE(kStringModelsSlow[i].groups.empty()) << i;
        EXPECT_FALSE(kStringModelsFast[i].groups.empty()) << i;
    }
    // The alternating string takes its lights from its own set.
    ASSERT_EQ(kStringModelsSlow[4].groups.size(), 2u);
    EXPECT_EQ(kStringModelsSlow[4].groups[1][0], kLightModelsSlow[25]);
    EXPECT_EQ(kStringModelsFast[4].groups[1][0], kLightModelsFast[25]);
    for (int i = 0; i < line_paint_count; ++i) {
        EXPECT_NE(kLineModels[i].texture, 0) << i;
        EXPECT_FALSE(kLineModels[i].s_left.empty()) << i;
    }

    ASSERT_EQ(kLightSubs.size(), 63u);
    size_t rows = 0;
    for (int i = 0; i < 63; ++i) {
        rows += kLightSubs[i].size();
        const bool composite = (i >= 31 && i <= 32) || (i >= 34 && i <= 55);
        EXPECT_EQ(kLightSubs[i].empty(), !composite) << i;
    }
    EXPECT_EQ(rows, 264u);
    const float faa_5c[] = {1.524f, 0, 0.762f, -0.762f, -1.524f};
    ASSERT_EQ(kLightSubs[34].size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(kLightSubs[34][k].model, 56);
        EXPECT_EQ(kLightSubs[34][k].offset, faa_5c[k]);
    }
    // First and last rows of lists that mix models.
    const struct {
        int light, entry, model;
        float offset;
    } rows_of[] = {
        {31, 0, 58, 0},         {35, 5, 57, 14.0239f}, {35, 10, 57, -10.9761f},
        {36, 0, 56, 9.144f},    {39, 5, 58, 0},        {41, 21, 58, 0},
        {42, 0, 57, 10.668f},   {43, 5, 57, 7.61995f}, {47, 0, 56, -0.761952f},
        {51, 18, 56, 1.52395f}, {55, 0, 56, 0},        {55, 18, 57, 12.5f},
    };
    for (const auto& r : rows_of) {
        ASSERT_LT((size_t)r.entry, kLightSubs[r.light].size()) << r.light;
        EXPECT_EQ(kLightSubs[r.light][r.entry].model, r.model) << r.light << " " << r.entry;
        EXPECT_EQ(kLightSubs[r.light][r.entry].offset, r.offset) << r.light << " " << r.entry;
    }

    // Loading again gives the same table, not a doubled one.
    REN_airport_load_lights();
    EXPECT_EQ(kLightSubs[34].size(), 5u);
}

// Every bar of an approach light table has its flush lights, the first of
// which replaces it on pavement.
TEST_F(LightLibrary, EveryApproachBarHasFlushLights)
{
    use_copy("demo");
    prepare();
    REN_airport_load_lights();
    EXPECT_TRUE(kLightSubs[0].empty());
    for (int kind = 1; kind < app_light_kind_count; ++kind)
        for (const app_light_placement_t* row = kAppLightTables[kind]; row->model != -1; ++row) {
            ASSERT_GE(row->model, 0);
            ASSERT_LT(row->model, light_model_count);
            EXPECT_FALSE(kLightSubs[row->model].empty()) << kind << " " << row->model;
        }
}

// A custom package exporting a light object, a light string or a line paint
// of the library as a file that can't be read: reported against that
// package, and the install's own file is used.
TEST_F(LightLibrary, AnUnreadableFileOfAPackageFallsBackOnTheInstalledOne)
{
    use_copy("custom");
    const struct {
        const char* virtual_path;
        const char* junk;
        const char* failure;
    } cases[] = {
        {"lib/airport/lights/slow/TDZL.obj", "junk.obj", "Unable to load a light object file."},
        {"lib/airport/lights/fast/102_edge_twy_B.str", "junk.str",
         "Could not load a needed scenery file defining airport lights."},
        {"lib/airport/lines/7_taxi_hold.lin", "junk.lin",
         "Could not load a needed scenery file defining airport line paint"},
    };
    const std::string pkg = "Custom Scenery/Junk Lights/";
    std::string library = "A\n800\nLIBRARY\n\n";
    for (const auto& c : cases)
        library += std::string("EXPORT ") + c.virtual_path + " " + c.junk + "\n";
    std::filesystem::create_directories(root + pkg);
    std::ofstream(root + pkg + "library.txt") << library;
    for (const auto& c : cases)
        std::ofstream(root + pkg + c.junk) << "a line of text\n";
    xer.open(dir.path() + "Log.txt");
    prepare();
    REN_airport_load_lights();
    xer.close();
    const std::string log = TempDir::read(dir.path() + "Log.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.virtual_path);
        EXPECT_NE(log.find("***Error with scenery file \"" + pkg + c.junk + "\""),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string(c.failure) + " " + c.virtual_path + "; the installed "),
                  std::string::npos)
            << log;
    }
    ASSERT_NE(kLightModelsSlow[33], nullptr);
    EXPECT_NE(obj_get_path(kLightModelsSlow[33]).find(lib_folder), std::string::npos)
        << obj_get_path(kLightModelsSlow[33]);
    EXPECT_FALSE(kStringModelsFast[1].groups.empty());
    EXPECT_FALSE(kLineModels[6].s_left.empty());
    EXPECT_NE(kLineModels[6].texture, 0);
}

// A package replacing the light object that the install's own light strings
// name (fixture "badlight": both taxiway edge objects as a line of text):
// each look-up made while reading the install's strings reports the
// package's file against that package and uses the install's own object;
// nothing is fatal.
TEST_F(LightLibrary, APackageObjectNamedByAnInstalledLightStringFallsBack)
{
    struct fatal_alert {
    };
    use_copy("badlight");
    const std::string pkg = install_test_package(root, "badlight");
    xer.open(dir.path() + "Log.txt");
    MACIBM_hooks.finishup = [](int) { throw fatal_alert(); };
    prepare();
    EXPECT_NO_THROW(REN_airport_load_lights());
    MACIBM_hooks.finishup = nullptr;
    xer.close();
    const std::string log = TempDir::read(dir.path() + "Log.txt");
    EXPECT_NE(log.find("***Error with scenery file \"" + pkg + "bad_light.obj\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Unable to load obj lib/airport/lights/slow/taxi_edge.obj; the installed " +
                       std::string("Resources/default scenery/Sample Objects/")),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Error loading the scenery package:\nResources/"), std::string::npos)
        << "the install's own package is not blamed: " << log;
    // The blue edge string holds the install's own taxiway edge light.
    ASSERT_EQ(kStringModelsSlow[1].groups.size(), 1u);
    ASSERT_EQ(kStringModelsFast[1].groups.size(), 1u);
    EXPECT_EQ(kStringModelsSlow[1].groups[0][0], kLightModelsSlow[0]);
    EXPECT_EQ(kStringModelsFast[1].groups[0][0], kLightModelsFast[0]);
    ASSERT_NE(kLightModelsSlow[0], nullptr);
    EXPECT_NE(obj_get_path(kLightModelsSlow[0]).find(lib_folder), std::string::npos);
}

TEST_F(LightLibraryDeathTest, FirstMissingOrBrokenResourceEndsStartUp)
{
    // A missing fast object, though nothing draws the fast set.
    EXPECT_EXIT(
        {
            use_copy("fast_object");
            std::filesystem::remove(lib("airport/lights/fast/TDZL.obj"));
            prepare();
            REN_airport_load_lights();
        },
        testing::ExitedWithCode(1),
        "Unable to load a light object file. Please rerun the installer to get this scenery "
        "file.\n\nlib/airport/lights/fast/TDZL.obj");
    // A slow light string without its header.
    EXPECT_EXIT(
        {
            use_copy("string_header");
            put("airport/lights/slow/104_hold_short_flash_Y.str",
                "A\n850\n\nOBJECT 0 0 lib/airport/lights/slow/MIRL_yy.obj\n");
            prepare();
            REN_airport_load_lights();
        },
        testing::ExitedWithCode(1),
        "Could not load a needed scenery file defining airport lights\\. .*\n\n"
        ".*/Sample Objects/airport/lights/slow/104_hold_short_flash_Y\\.str");
    // A line paint without a layer: the message has no full stop.
    EXPECT_EXIT(
        {
            use_copy("line_layers");
            put("airport/lines/7_taxi_hold.lin",
                "A\n850\nLINE_PAINT\n\nTEXTURE lines.png\nTEX_WIDTH 256\nSCALE 1 8\n");
            prepare();
            REN_airport_load_lights();
        },
        testing::ExitedWithCode(1),
        "defining airport line paint Please.*\n\n.*/airport/lines/7_taxi_hold\\.lin");
    // Light strings and line paints the library does not export.
    const struct {
        const char* virtual_path;
        const char* message;
    } unexported[] = {
        {"lib/airport/lights/fast/101_centerline_twy_GG.str",
         "Could not locate a needed scenery file defining airport lights\\."},
        {"lib/airport/lines/59_double_parking_b.lin",
         "Could not locate a needed scenery file defining airport line paint\\."},
    };
    for (const auto& u : unexported) {
        EXPECT_EXIT(
            {
                use_copy("unexported_" + std::to_string(&u - unexported));
                std::string text = TempDir::read(lib("library.txt"));
                const size_t at = text.find(std::string("EXPORT ") + u.virtual_path + " ");
                text.erase(at, text.find('\n', at) + 1 - at);
                put("library.txt", text);
                prepare();
                REN_airport_load_lights();
            },
            testing::ExitedWithCode(1), std::string(u.message) + ".*\n\n" + u.virtual_path);
    }
}

TEST(LightLibraryNames, LoNameAppendsAWordThatIsThere)
{
    const struct {
        const char* src;
        const char* dst;
        int result;
        const char* after;
    } cases[] = {
        {"", "x", 0, "x"},
        {"abc", "x", 1, "xabc"},
        {"abc", "", 1, "abc"},
    };
    for (const auto& c : cases) {
        char dst[16];
        std::strcpy(dst, c.dst);
        EXPECT_EQ(lo_name(c.src, dst), c.result) << c.src;
        EXPECT_STREQ(dst, c.after) << c.src;
    }
}
