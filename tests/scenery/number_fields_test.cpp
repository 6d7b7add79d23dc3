// Every reader that takes numbers through the data-file scanner refuses a
// word in a number's place, or a number too large to keep, naming its line:
// a file refused whole, or the statement or row left out where the reader
// reads on.

#include "airports/apt_file.h"
#include "airports/apt_records.h"
#include "airports/nav_file.h"
#include "assets/beach.h"
#include "assets/facade_file.h"
#include "assets/feature_defs.h"
#include "assets/forest_file.h"
#include "assets/obj_model.h"
#include "assets/road_def.h"
#include "foundation/nav_records.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "scenery/terrain_def.h"

#include "asset_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

namespace
{

// Fixture for readers that leave their results in globals instead of an object the caller passes
// in. It keeps those globals aside for the length of a test, so rows read here don't reach other
// tests.
class NumberFields : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        // These lists and the frequency hash are what the airport, navaid, fix and airway readers
        // work on. The base set-up runs first, and TearDown undoes the two in reverse order.
        kept_.set_aside(vec_apt, vec_nav, nav_freq_hash, vec_fix, vec_loa, vec_hia);
    }
    void TearDown() override
    {
        kept_.restore();
        AssetFolderTest::TearDown();
    }
    state_guard kept_;
};

// The pointer goes into the string's own buffer, so it holds only while s lives unchanged. The
// length travels separately, as t.size().
const unsigned char* bytes(const std::string& s)
{
    return (const unsigned char*)s.data();
}

// Texture callback for REN_lights_read: it answers 0 for every name, so the light cases need no
// image files.
int no_texture(const std::string&)
{
    return 0;
}

// A reader given the file's text: true when the file was refused, or the
// statement with the word left out.
using reader = std::function<bool(const std::string& text)>;

} // namespace

TEST_F(NumberFields, EveryReaderRefusesAWordForANumberWithItsLine)
{
    // The bad words are ones a plain strtod would let through: it accepts "nan" as a value and
    // reads "1x" as 1, stopping at the x.
    const struct {
        const char* name;
        std::string text; // the word stands on line 5
        reader refused;
    } cases[] = {
        {"roads", "A\n800\nROADS\n\nROAD_TYPE 1 8 nan 0 0 0 0\n",
         [](const std::string& t) {
             RoadDef_t d;
             return d.ReadFromDefData(0, 0, "roads/t.net", bytes(t), t.size()) == 0;
         }},
        {"facades", "A\n800\nFACADE\n\nLOD 0 nan\n",
         [this](const std::string& t) {
             // This reader takes a path, not bytes, so the text must first be written into the
             // test folder.
             dir.write("facades/t.fac", t);
             FacadeObj_t f;
             return ReadFacadeObjFile("facades/t.fac", f) == 0;
         }},
        {"forests", "A\n800\nFOREST\n\nSPACING 10 nan\n",
         [](const std::string& t) {
             forest_info_struct f;
             return io_read_forest_data("forests/t.for", bytes(t), t.size(), f) == 0;
         }},
        {"objects", "A\n800\nOBJ\n\nPOINT_COUNTS nan 0 0 0\n",
         [](const std::string& t) {
             return build_obs_memory("objects/t.obj", bytes(t), t.size(), 0, 0, 0) == nullptr;
         }},
        {"libraries", "A\n800\nLIBRARY\n\nEXPORT_RATIO nan a.obj b.obj\n",
         [](const std::string& t) {
             // The read's result isn't used; the statement counts as left out when its a.obj can't
             // be found afterwards.
             DSF_ReadLibrary(0, "lib/library.txt", bytes(t), t.size());
             std::string path = "a.obj";
             return DSF_LookupLibraryResourceAnywhere(path, 0) == 0;
         }},
        {"library regions",
         "A\n800\nLIBRARY\nREGION_DEFINE r\nREGION_RECT 10 40 1x 40\nREGION r\nEXPORT r.obj "
         "b.obj\n",
         [](const std::string& t) {
             DSF_ReadLibrary(0, "lib/library.txt", bytes(t), t.size());
             std::string path = "r.obj";
             // The export after it is kept, in a region of no cells.
             const bool at_tile = DSF_LookupLibraryResource(10, 40, path, 0) != 0;
             // Two lookups tell a dropped rectangle from a dropped export: at 10, 40, the
             // rectangle's first two numbers, r.obj must be missing, yet without a place it must
             // be found.
             const bool kept = DSF_LookupLibraryResourceAnywhere(path, 0) != 0;
             // Cleared only after both answers are stored, because the lookups read the library.
             DSF_ClearLibrary();
             return !at_tile && kept;
         }},
        {"terrain", "A\n800\nTERRAIN\n\nPROJECT_OFFSET 1 nan\n",
         [](const std::string& t) {
             terrain_info_struct info;
             return io_read_terrain_data("terrain/t.ter", bytes(t), t.size(), info) == 0;
         }},
        {"line paint", "A\n850\nLINE_PAINT\n\nLOD nan\n",
         [](const std::string& t) {
             REN_line_paint_def d;
             return REN_read_line_paint_data(0, 0, "lines/t.lin", bytes(t), t.size(), d) == 0;
         }},
        {"object strings", "A\n850\nOBJECT_STRING\n\nOFFSET nan\n",
         [](const std::string& t) {
             REN_obj_string_def d;
             return REN_read_obj_string_data(0, 0, "lines/t.str", bytes(t), t.size(), d) == 0;
         }},
        {"draped polygons", "A\n850\nDRAPED_POLYGON\n\nSCALE 1 nan\n",
         [](const std::string& t) {
             REN_draped_poly_def d;
             return REN_read_draped_poly_data(0, 0, "polys/t.pol", bytes(t), t.size(), d) == 0;
         }},
        {"beaches", "A\n800\nBEACH\n\nSIZE_X nan\n",
         [](const std::string& t) {
             BeachDef_t d;
             return LoadBeachDefData("beaches/t.bch", bytes(t), t.size(), d) == 0;
         }},
        {"light definitions", "A\n850\nLIGHT_SPECS\n\nLIGHT_GROUND g nan 0 0\n",
         [](const std::string& t) {
             REN_lights_read(bytes(t), t.size(), "lights/t.txt", no_texture);
             REN_lightinfo l;
             return REN_lights_get_light_def_by_name("g", &l) == 0;
         }},
        {"light texture cells",
         "A\n850\nLIGHT_SPECS\nX_DIVISIONS 4\nX_DIVISIONS 1x\nLIGHT_GROUND g 0 1 0\n",
         [](const std::string& t) {
             REN_lights_read(bytes(t), t.size(), "lights/t.txt", no_texture);
             REN_lightinfo l;
             // Here the light must exist, unlike the case above. The bad "1x" leaves the earlier 4
             // divisions standing, so the cell is 1 / 4 = 0.25 wide; taking it as 1 would give 1.
             // The exact comparison works because 0.25 has an exact float form.
             return REN_lights_get_light_def_by_name("g", &l) && REN_lightinfo_word(l, 12) == 0.25f;
         }},
        {"airports", "A\n850\n1 0 0 0 KNUM Numbers\n\n15 1 1 nan Gate\n",
         [](const std::string& t) {
             // Emptied first so the search below sees only airports from this text.
             vec_apt.clear();
             IO_apt_from_memory(bytes(t), t.size(), 2, "apt/apt.dat");
             for (const vec_apt_struct& a : vec_apt)
                 for (const vec_sta_struct& s : a.stas)
                     if (s.name == "Gate") return false;
             return true;
         }},
        {"navaids", "A\n810\n\n3 1 1 0 11370 40 0 V ok\n3 1 1 0 11370 40 nan V v\n",
         [](const std::string& t) { return IO_nav_from_memory(bytes(t), t.size()) == 0; }},
        {"fixes", "A\n600\n\n1 1 OK\nnan 1 V\n",
         [](const std::string& t) { return IO_fix_from_memory(bytes(t), t.size()) == 0; }},
        {"airways", "A\n640\n\nA 1 1 B 2 2 1 0 0 OK\nA 1 1 B 2 nan 1 0 0 V\n",
         [](const std::string& t) { return IO_awy_from_memory(bytes(t), t.size()) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xer.close();
        xer.open(dir.path() + "Log.txt", std::ios::trunc);
        testing::internal::CaptureStderr();
        // EXPECT rather than ASSERT, so a failure still reaches the call that ends the stderr
        // capture, and the remaining cases run.
        EXPECT_TRUE(c.refused(c.text));
        // Stderr and the log are joined, so the message may appear in either.
        std::string said = testing::internal::GetCapturedStderr() + log();
        // Lower case makes the checks independent of the message's capitals. The unsigned char
        // parameter matters because tolower is undefined for negative values other than EOF.
        std::transform(said.begin(), said.end(), said.begin(),
                       [](unsigned char ch) { return (char)std::tolower(ch); });
        EXPECT_NE(said.find("line 5"), std::string::npos) << said;
        EXPECT_NE(said.find("not a number"), std::string::npos) << said;
    }
}
