// Terrain definition files: each keyword, the image search and its load
// flags, projections, surfaces, the composite on two texture units, and the
// files that are refused.

#include "scenery/terrain_def.h"

#include "engine/yter.h"
#include "foundation/globals.h"
#include "gfx/texture_manager.h"

#include "asset_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* ter_header = "A\n800\nTERRAIN\n\n";
// Digits enough to overflow a float.
#define BIG "00000000000000000000000000000000000000000000000000"
// Relative to the install folder and ending in a slash, because file names are simply appended to
// it.
const char* pack = "Custom Scenery/Pack/terrain/";

// Each test works in a temporary install folder that holds one package with five pictures. The
// tests write a small definition there, read it, and look at the record, at the texture slots it
// points to and at the log.
class TerrainDef : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so the changes made here lie wholly
        // inside its own.
        AssetFolderTest::SetUp();
        // Saved before the change below. Four units keep the composite;
        // TwoTextureUnitsDropTheComposite lowers the count itself, and TearDown puts the old value
        // back.
        kept_.save(ren.tex_units);
        ren.tex_units = 4;
        png = test_png(90, 160, 60);
        // All five hold the same PNG bytes, even ground.bmp, so the tests tell images apart by
        // slot path and not by picture.
        for (const char* t : {"ground.png", "ground.bmp", "blend.png", "night.png", "edge.png"})
            dir.write(std::string(pack) + t, png);
    }
    void TearDown() override
    {
        kept_.restore();
        AssetFolderTest::TearDown();
    }
    // Reads the commands after a standard header from the package's
    // terrain folder.
    int read(const std::string& commands, terrain_info_struct& info)
    {
        // Every call overwrites the same t.ter, so one test can read several definitions in turn.
        // Images named in it are looked for beside it, where SetUp wrote them.
        dir.write(std::string(pack) + "t.ter", ter_header + commands);
        return io_read_terrain(std::string(pack) + "t.ter", info);
    }
    // Slot 0 means no texture; the placeholder makes a failed comparison readable instead of
    // showing the path of slot 0.
    std::string slot_path(int slot) { return slot ? tman.refs[(size_t)slot].path : "(none)"; }
    // Has no check for slot 0, so callers must assert that the slot is set first.
    int slot_flags(int slot) { return tman.refs[(size_t)slot].flags; }
    state_guard kept_;
    std::string png;
};

} // namespace

TEST_F(TerrainDef, BaseTextureAloneGivesTheDefaults)
{
    terrain_info_struct t;
    ASSERT_EQ(read("BASE_TEX ground.png\n", t), 1);
    EXPECT_EQ(slot_path(t.base_tex), std::string(pack) + "ground.png");
    // The slot number is handed out by the manager, from tex_slot_first_auto upwards.
    EXPECT_GE(t.base_tex, tex_slot_first_auto);
    EXPECT_EQ(t.composite_tex, 0);
    EXPECT_EQ(t.lit_tex, 0);
    EXPECT_EQ(t.border_tex, 0);
    EXPECT_EQ(t.projected, 0);
    EXPECT_EQ(t.no_alpha, 0);
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.surface, surf_ground);
    EXPECT_EQ(log().find("Error"), std::string::npos) << log();
}

TEST_F(TerrainDef, ImageKeywordsAndTheirLoadFlags)
{
    // The member pointer lets one table check four different texture fields. Bit 0x10 is the one
    // for no wrapping: 0x0D becomes 0x1D with BASE_TEX_NOWRAP. Borders work the other way round:
    // BORDER_TEX gives 0x1B, and BORDER_TEX_WRAP takes the bit away, leaving 0x0B. Only a
    // composite image sets a flag in the terrain record itself.
    struct Case {
        const char* lines;
        int terrain_info_struct::*field;
        int flags;     // of the slot loaded
        int ter_flags; // of the record
    } cases[] = {
        {"BASE_TEX ground.png\n", &terrain_info_struct::base_tex, 0x0D, 0},
        {"BASE_TEX_NOWRAP ground.png\n", &terrain_info_struct::base_tex, 0x1D, 0},
        {"BASE_TEX ground.png\nCOMPOSITE_TEX blend.png\n", &terrain_info_struct::composite_tex,
         0x0D, 1},
        {"BASE_TEX ground.png\nCOMPOSITE_TEX_NOWRAP blend.png\n",
         &terrain_info_struct::composite_tex, 0x1D, 1},
        {"BASE_TEX ground.png\nLIT_TEX night.png\n", &terrain_info_struct::lit_tex, 0x0C, 0},
        {"BASE_TEX ground.png\nLIT_TEX_NOWRAP night.png\n", &terrain_info_struct::lit_tex, 0x1C, 0},
        {"BASE_TEX ground.png\nBORDER_TEX edge.png\n", &terrain_info_struct::border_tex, 0x1B, 0},
        {"BASE_TEX ground.png\nBORDER_TEX_WRAP edge.png\n", &terrain_info_struct::border_tex, 0x0B,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case its own slots: a path loaded before keeps its slot.
        tman = tman_class();
        // Without the reset, ground.png would keep the flags 0x0D of the first case and the
        // second, which expects 0x1D, would fail.
        tex_hash.clear();
        terrain_info_struct t;
        ASSERT_EQ(read(c.lines, t), 1);
        ASSERT_NE(t.*c.field, 0);
        EXPECT_EQ(slot_flags(t.*c.field), c.flags);
        EXPECT_EQ(t.flags, c.ter_flags);
    }
}

TEST_F(TerrainDef, ImageNamesStayInsideTheInstallFolder)
{
    // The install folder one level down, a picture beside it.
    dir.write("outside.png", png);
    // From here on the root is inst/, so outside.png, written just before, lies one level above
    // it.
    ScopedInstallFolder inner(dir.path() + "inst/");
    dir.write("inst/Custom Scenery/Pack/terrain/ground.png", png);
    dir.write("inst/inside.png", png);
    // Counted from Custom Scenery/Pack/terrain, three steps up reach the install folder and four
    // reach its parent. Since outside.png does exist there, its refusal comes from where it lies
    // and not from a missing file.
    struct Case {
        const char* name;
        int taken;
    } cases[] = {
        {"../../../inside.png", 1},     // climbs out of the package only
        {"../../../../outside.png", 0}, // out of the install folder
        {"/etc/passwd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base texture is valid in every case, so the result depends on the LIT_TEX name
        // alone. An image that is refused there fails the whole definition, not just the night
        // texture.
        dir.write("inst/Custom Scenery/Pack/terrain/t.ter",
                  std::string(ter_header) + "BASE_TEX ground.png\nLIT_TEX " + c.name + "\n");
        terrain_info_struct t;
        EXPECT_EQ(io_read_terrain("Custom Scenery/Pack/terrain/t.ter", t), c.taken);
    }
}

TEST_F(TerrainDef, ImagesAreFoundAsPngFirstBesideTheFileThenGlobally)
{
    // This picture is in the global folder only, and the definition asks for it as far.bmp, so
    // both the changed extension and the second search place are needed to find it.
    dir.write("Resources/bitmaps/terrain/far.png", png);
    terrain_info_struct t;
    // The package holds both ground.bmp and ground.png; the PNG wins although the definition names
    // the other.
    ASSERT_EQ(read("BASE_TEX ground.bmp\nLIT_TEX far.bmp\n", t), 1);
    EXPECT_EQ(slot_path(t.base_tex), std::string(pack) + "ground.png");
    EXPECT_EQ(slot_path(t.lit_tex), "Resources/bitmaps/terrain/far.png");

    // A terrain path without a separator past its first character has no
    // folder: only the global folders are searched.
    dir.write("t.ter", std::string(ter_header) + "BASE_TEX ground.png\n");
    // The package's ground.png doesn't help here, and the global folder has none yet.
    EXPECT_EQ(io_read_terrain("t.ter", t), 0);
    EXPECT_NE(log().find("Failed to find resource 'ground.png'"), std::string::npos);
    // The same t.ter now reads, with nothing changed but the global folder.
    dir.write("Resources/bitmaps/terrain/ground.png", png);
    ASSERT_EQ(io_read_terrain("t.ter", t), 1);
    EXPECT_EQ(slot_path(t.base_tex), "Resources/bitmaps/terrain/ground.png");
}

TEST_F(TerrainDef, Projections)
{
    terrain_info_struct t;
    // The normal defaults to straight up, (0, 1, 0), with no turn and no offset.
    ASSERT_EQ(read("BASE_TEX ground.png\nPROJECTED 100 200\n", t), 1);
    EXPECT_EQ(t.projected, 1);
    EXPECT_EQ(t.base_proj.s_size, 100.0f);
    EXPECT_EQ(t.base_proj.t_size, 200.0f);
    EXPECT_EQ(t.base_proj.normal[0], 0.0);
    EXPECT_EQ(t.base_proj.normal[1], 1.0);
    EXPECT_EQ(t.base_proj.normal[2], 0.0);
    EXPECT_EQ(t.base_proj.angle, 0.0);
    EXPECT_EQ(t.base_proj.s_offset, 0.0f);
    EXPECT_EQ(t.base_proj.t_offset, 0.0f);
    EXPECT_TRUE(t.composite_proj == t.base_proj) << "copied whole, sizes included";

    // COMPOSITE_PROJECTED stops the copy of the base projection: the base's angle of 30 must not
    // show up in the composite.
    ASSERT_EQ(read("BASE_TEX ground.png\nPROJECTED 100 100\nPROJECT_ANGLE 0.5 0.8 -0.25 30\n"
                   "PROJECT_OFFSET 12.5 -3\nCOMPOSITE_PROJECTED 50 50\n",
                   t),
              1);
    // Values such as 0.5, -0.25 and 12.5 have exact binary forms, so plain equality holds at float
    // or double precision.
    EXPECT_EQ(t.base_proj.normal[0], 0.5);
    EXPECT_EQ(t.base_proj.normal[2], -0.25);
    EXPECT_EQ(t.base_proj.angle, 30.0);
    EXPECT_EQ(t.base_proj.s_offset, 12.5f);
    EXPECT_EQ(t.base_proj.t_offset, -3.0f);
    EXPECT_EQ(t.composite_proj.s_size, 50.0f);
    EXPECT_EQ(t.composite_proj.normal[1], 1.0) << "its own defaults, nothing copied";
    EXPECT_EQ(t.composite_proj.angle, 0.0);

    // A composite projection alone is enough to set `projected`, while the base sizes stay at 0.
    ASSERT_EQ(read("BASE_TEX ground.png\nCOMPOSITE_PROJECTED 64 32\n"
                   "COMPOSITE_PROJECT_ANGLE 0 1 0 45\nCOMPOSITE_PROJECT_OFFSET 1 2\n",
                   t),
              1);
    EXPECT_EQ(t.projected, 1);
    EXPECT_EQ(t.base_proj.s_size, 0.0f);
    EXPECT_EQ(t.composite_proj.t_size, 32.0f);
    EXPECT_EQ(t.composite_proj.angle, 45.0);
    EXPECT_EQ(t.composite_proj.t_offset, 2.0f);
}

TEST_F(TerrainDef, SurfacesAndOptions)
{
    // Keywords and surface names match whole and by case: "Grass" leaves the default ground, and
    // neither "wet" nor "WETLAND" counts as WET. The two inversion flags are 2 and 4, hence the 6.
    struct Case {
        const char* lines;
        int surface, no_alpha, flags;
    } cases[] = {
        {"WET\n", surf_water, 0, 0},
        {"WET\nSURFACE grass\n", surf_grass, 0, 0},
        {"WET\nSURFACE tarmac\n", surf_water, 0, 0}, // no built-in surface: kept
        {"SURFACE Grass\n", surf_ground, 0, 0},
        {"BUMPY 1.0 0.02 4.0 0.025\n", surf_none, 0, 0}, // the same waves as "__none"
        {"SURFACE dirt\nWET\n", surf_water, 0, 0},       // the later one
        {"NO_ALPHA\n", surf_ground, 1, 0},               // may end the line
        {"NO_ALPHA  trailing words\n", surf_ground, 1, 0},
        {"BASE_ALPHA_INVERT\nCOMPOSITE_ALPHA_INVERT\n", surf_ground, 0, 6},
        {"COMPOSITE_BORDERS\n", surf_ground, 0, 8},
        {"wet\n# WET\nWETLAND\n", surf_ground, 0, 0}, // no keyword
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        terrain_info_struct t;
        ASSERT_EQ(read(std::string("BASE_TEX ground.png\n") + c.lines, t), 1);
        EXPECT_EQ(t.surface, c.surface);
        EXPECT_EQ(t.no_alpha, c.no_alpha);
        EXPECT_EQ(t.flags, c.flags);
    }
    // New waves get a surface of their own, the same one each time.
    terrain_info_struct a, b;
    // The two files give the same four wave numbers but in a different order of commands, so the
    // shared surface depends on the numbers and not on where BUMPY stands.
    ASSERT_EQ(read("BASE_TEX ground.png\nBUMPY 0.7 0.05 3 0.01\n", a), 1);
    ASSERT_EQ(read("BUMPY 0.7 0.05 3 0.01\nBASE_TEX ground.png\n", b), 1);
    // Surfaces made from new waves are numbered after the built-in ones, and the number indexes
    // yter.surfaces.
    EXPECT_GE(a.surface, surf_builtin_count);
    EXPECT_EQ(a.surface, b.surface);
    EXPECT_EQ(yter.surfaces[(size_t)a.surface].bump_freq1, 0.7f);
    EXPECT_EQ(yter.surfaces[(size_t)a.surface].flag1, 1);
}

TEST_F(TerrainDef, TwoTextureUnitsDropTheComposite)
{
    const char* lines = "BASE_TEX ground.png\nCOMPOSITE_TEX blend.png\nBASE_ALPHA_INVERT\n"
                        "COMPOSITE_BORDERS\n";
    terrain_info_struct t;
    ASSERT_EQ(read(lines, t), 1);
    EXPECT_NE(t.composite_tex, 0);
    // Composite, base inversion and borders, 11 in all.
    EXPECT_EQ(t.flags, 1 | 2 | 8);
    EXPECT_EQ(t.no_alpha, 0);
    // Kept because the next read into t sets composite_tex to 0, and the slot is still to be
    // checked.
    const int blend = t.composite_tex;

    // The same lines are read again, so the unit count is the only difference.
    ren.tex_units = 2;
    ASSERT_EQ(read(lines, t), 1);
    EXPECT_EQ(t.composite_tex, 0);
    // The base inversion goes along with the composite's own flags, and no_alpha is set although
    // the file has no NO_ALPHA.
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.no_alpha, 1);
    EXPECT_EQ(slot_path(blend), std::string(pack) + "blend.png") << "still loaded";
    // Without a composite nothing changes.
    ASSERT_EQ(read("BASE_TEX ground.png\nBASE_ALPHA_INVERT\n", t), 1);
    // Still on two units: the inversion survives because there was no composite to drop.
    EXPECT_EQ(t.flags, 2);
    EXPECT_EQ(t.no_alpha, 0);
}

TEST_F(TerrainDef, RefusedFiles)
{
    // Each refusal but the header's is reported; none ends the program, and
    // the record holds the defaults.
    struct Case {
        const char* text; // the whole file
        const char* report;
    } cases[] = {
        {"A\n850\nTERRAIN\n\nBASE_TEX ground.png\n", nullptr},
        {"A\n800\nFOREST\n\nBASE_TEX ground.png\n", nullptr},
        {"", nullptr},
        {"A\n800\nTERRAIN\n\nBASE_TEX\nNO_ALPHA\n", "Error, never got base texture, "},
        {"A\n800\nTERRAIN\n\nLIT_TEX night.png\n", "Error, never got base texture, "},
        {"A\n800\nTERRAIN\n\nBASE_TEX missing.png\n", "Error, could not locate image for terrain"},
        {"A\n800\nTERRAIN\n\nBASE_TEX /etc/passwd\n", "Error, could not locate image for terrain"},
        {"A\n800\nTERRAIN\n\nBASE_TEX ground.png\nBUMPY 1 1" BIG " 1 1\n", "BUMPY value"},
        {"A\n800\nTERRAIN\n\nBASE_TEX ground.png\nPROJECT_ANGLE 0 1 0 -1" BIG "\n",
         "PROJECT_ANGLE value"},
        {"A\n800\nTERRAIN\n\nBASE_TEX ground.png\nPROJECT_OFFSET nan 1\n",
         "Line 6: A PROJECT_OFFSET value of the terrain is not a number. \"nan\" is not a number."},
        {"A\n800\nTERRAIN\n\nBASE_TEX ground.png\nPROJECTED 512 5x\n",
         "Line 6: \"5x\" is not a number."},
        {"A\n800\nTERRAIN\n\nBASE_TEX ground.png\nBUMPY 1 1 inf 1\n", "Line 6: A BUMPY value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        xer.close();
        xer.open(dir.path() + "Log.txt");
        dir.write(std::string(pack) + "bad.ter", c.text);
        terrain_info_struct t;
        // Values that differ from the defaults go in first, so the checks below prove that a
        // refused read resets the record and doesn't just leave it alone.
        t.base_tex = 7;
        t.surface = 4;
        EXPECT_EQ(io_read_terrain(std::string(pack) + "bad.ter", t), 0);
        EXPECT_EQ(t.base_tex, 0);
        EXPECT_EQ(t.surface, surf_ground);
        // A wrong version, a wrong kind or an empty file is refused in silence. Every other
        // refusal must give its reason and also name the file.
        if (c.report) {
            EXPECT_NE(log().find(c.report), std::string::npos) << log();
            EXPECT_NE(log().find("bad.ter"), std::string::npos) << log();
        } else {
            EXPECT_EQ(log(), "");
        }
    }
    terrain_info_struct t;
    // A file that doesn't exist is refused by the return value as well.
    EXPECT_EQ(io_read_terrain(std::string(pack) + "none.ter", t), 0);
}

TEST_F(TerrainDef, FromMemory)
{
    // The header ends its lines with LF and the commands with CR LF. A carriage return left on the
    // name would make ground.png impossible to find.
    const std::string text = std::string(ter_header) + "BASE_TEX ground.png\r\nWET\r\n";
    terrain_info_struct t;
    // No m.ter is ever written; the path only tells the reader which folder to search for images.
    // The length is passed along, so the text needs no closing zero.
    ASSERT_EQ(io_read_terrain_data(std::string(pack) + "m.ter",
                                   reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                   t),
              1);
    EXPECT_EQ(slot_path(t.base_tex), std::string(pack) + "ground.png");
    EXPECT_EQ(t.surface, surf_water);
}
