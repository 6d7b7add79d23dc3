// The terrain graphics state: its key, its set-for rows, its log line, what
// its set-ups leave in GL per texture unit, and the planes of set_proj_tex.

#include "engine/graphstate_terrain.h"

#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"

#include "test_support.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{

// Only the two sizes are set; offsets, angle and normal keep their defaults, which project
// straight down. Sizes 100 and 50 then give s = x / 100 and t = -z / 50, as the "flat" case of
// ProjectionPlanes checks.
ogl_proj_struct proj_of(float s, float t)
{
    ogl_proj_struct p;
    p.s_size = s;
    p.t_size = t;
    return p;
}

} // namespace

// Each set-for call runs on a state already filled with other values, and thirteen of its fields
// are compared with one row of a table. A field that a set-for forgets to write therefore shows up
// as a stale value in its row.
TEST(TerrainState, SetForRows)
{
    const ogl_proj_struct p = proj_of(100, 50);
    terrain_info_struct def;
    def.base_tex = 11;
    def.composite_tex = 12;
    def.lit_tex = 13;
    def.border_tex = 14;
    def.no_alpha = 1;
    def.flags = terrain_flag_composite | terrain_flag_composite_borders;
    def.projected = 1;
    def.base_proj = p;
    def.composite_proj = proj_of(7, 8);
    // The same definition without flags or projection. Row 4 expects alpha_kind, zap and comp_bord
    // to be 0 and both projections off, although no_alpha is still 1 and the composite texture is
    // still handed over.
    terrain_info_struct plain_def = def;
    plain_def.projected = 0;
    plain_def.flags = 0;

    // base, comp, lit, border, alpha_kind, sides, offset, odw, zap, cb, proj 0/1, airport
    auto make = [&](int which) {
        REN_graphstate_terrain s;
        // Start from a state full of other values: every row sets every field.
        s.set_for_terrain(91, 92, 93, 94, 5, 1, 1, &p, &p);
        // These three are set by hand because set_for_terrain leaves them 0, as rows 0 and 1
        // expect. Without a 1 here, a set-for that skips one of them would go unnoticed.
        s.two_sided = 1;
        s.offset_depth_write = 1;
        s.airport = 1;
        switch (which) {
        case 0:
            // The sixth argument is the zap flag: 0x101 must come back as plain 1, so the raw
            // argument is not what the state keeps.
            s.set_for_terrain(1, 2, 3, 4, 1, 0x101, 1, &p, nullptr);
            break;
        case 1:
            s.set_for_terrain(1, 2, 3, 0, 0, 0, 1, nullptr, &p);
            break;
        case 2:
            // Rows 2 and 3 differ only in the second argument. With 1 the border 14 is kept, along
            // with alpha_kind 1 and offset 1; with 0 all three are 0 while the rest of the row
            // stays the same.
            s.set_for_terrain_def(&def, 1);
            break;
        case 3:
            s.set_for_terrain_def(&def, 0);
            break;
        case 4:
            s.set_for_terrain_def(&plain_def, 1);
            break;
        case 5:
            s.set_for_forest(21);
            break;
        case 6:
            s.set_for_road(22, 23, 3, 1);
            break;
        case 7:
            s.set_for_powerlines(24, 25);
            break;
        case 8:
            s.set_for_beach(26, 27);
            break;
        case 9:
            s.set_for_airport_pavement(28, 29);
            break;
        case 10:
            s.set_for_snow(30);
            break;
        }
        return s;
    };
    // The rows follow the case numbers in make, so a new case needs its row at the same index and
    // a higher bound in the loop below. In the projection columns 9 goes with a record that was
    // passed in and -1 with none. In the terrain rows 0 to 4, the offset is 1 exactly where a
    // border is expected.
    const std::array<int, 13> want[] = {
        {1, 2, 3, 4, 1, 0, 1, 0, 1, 1, 9, -1, 0},      {1, 2, 3, 0, 0, 0, 0, 0, 0, 1, -1, 9, 0},
        {11, 12, 13, 14, 1, 0, 1, 0, 1, 1, 9, 9, 0},   {11, 12, 13, 0, 0, 0, 0, 0, 1, 1, 9, 9, 0},
        {11, 12, 13, 14, 0, 0, 1, 0, 1, 0, -1, -1, 0}, {21, 0, 0, 0, 2, 1, 0, 0, 0, 0, -1, -1, 0},
        {22, 0, 23, 0, 0, 1, 3, 1, 0, 0, -1, -1, 0},   {24, 0, 25, 0, 0, 1, 0, 0, 0, 0, 6, -1, 0},
        {26, 0, 27, 0, 0, 0, 2, 0, 0, 0, -1, -1, 0},   {28, 0, 0, 29, 0, 0, 2, 0, 0, 0, -1, -1, 1},
        {30, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, -1, 0},
    };
    for (int i = 0; i < 11; ++i) {
        const REN_graphstate_terrain s = make(i);
        const std::array<int, 13> got = {s.base_tex,   s.composite_tex,      s.lit_tex,
                                         s.border_tex, s.alpha_kind,         s.two_sided,
                                         s.offset,     s.offset_depth_write, s.zap,
                                         s.comp_bord,  s.proj_type[0],       s.proj_type[1],
                                         s.airport};
        EXPECT_EQ(got, want[i]) << "row " << i;
    }
    // The definition's composite record (7 by 8) belongs in slot 1. Both slots held the 100 by 50
    // record beforehand, so a slot left alone or filled from base_proj would differ.
    EXPECT_TRUE(make(2).proj[1] == def.composite_proj);
    EXPECT_TRUE(make(0).proj[0] == p);
}

// Two states match when their textures and settings agree, but the projection records count only
// while the type is the one that reads them. The checks go from projection off, to a record in
// use, to a type that takes no record.
TEST(TerrainState, MatchingComparesProjectionsOnlyForDefinitions)
{
    REN_graphstate_terrain a, b;
    const ogl_proj_struct p = proj_of(100, 50), q = proj_of(100, 51);
    a.set_for_terrain(1, 2, 3, 0, 0, 0, 0, nullptr, nullptr);
    b = a;
    // The records are written directly, leaving both types off. They differ only in t_size, 50
    // against 51, which is enough to break the match once the type is 9.
    a.proj[0] = p;
    b.proj[0] = q;
    EXPECT_EQ(a.matches(&b), 1); // both off: the records don't count
    a.set_for_terrain(1, 2, 3, 0, 0, 0, 0, &p, nullptr);
    b.set_for_terrain(1, 2, 3, 0, 0, 0, 0, &q, nullptr);
    EXPECT_EQ(a.matches(&b), 0);
    b.set_for_terrain(1, 2, 3, 0, 0, 0, 0, &p, nullptr);
    EXPECT_EQ(a.matches(&b), 1);
    a.set_for_powerlines(5, 6);
    b.set_for_powerlines(5, 6);
    a.proj[0] = p;
    b.proj[0] = q;
    EXPECT_EQ(a.matches(&b), 1); // type 6 ignores the records
    b.set_for_powerlines(5, 7);
    EXPECT_EQ(a.matches(&b), 0);
    // A state of another class must be refused, whatever its fields hold.
    REN_graphstate_object o;
    EXPECT_EQ(a.matches(&o), 0);

    // A copy carries every field but units_used.
    a.units_used = 3;
    // The clone comes back as a base pointer that the caller owns, hence the delete at the end.
    // Its units_used starts at 0 because that count says which units setup_reset has to clear, and
    // the copy has not set up any.
    REN_graphstate* c = a.clone();
    EXPECT_EQ(static_cast<REN_graphstate_terrain*>(c)->units_used, 0);
    EXPECT_EQ(c->matches(&a), 1);
    EXPECT_EQ(c->can_be_lit(), 1);
    // The base texture is 5 and the lit texture 6, so this shows that only the base is compared.
    EXPECT_EQ(c->matches_base(5), 1);
    EXPECT_EQ(c->matches_base(6), 0);
    delete c;
}

// Runs the set-ups against a real GL context and reads the outcome back from GL, rather than from
// the state object. The texture manager is filled with made-up entries whose GL name equals their
// slot number, so a bound name can be compared with a slot directly. Tests change ren.tex_units to
// choose how many passes fit; TearDown puts ren back.
class TerrainStateGL : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        // The tests inspect units 0 to 5, so the hardware must have at least six, whatever count a
        // test later writes into ren.tex_units.
        ASSERT_GE(ren.tex_units, 6);
        kept_.save(ren);
        OGL_forget_state();
        // The cache takes depth writes to be off until told: tell it.
        OGL_setstate(fog_fals, 0, lit_fals, al_none, deR_fals, deW_true);
        tman = tman_class();
        // The highest slot used below is 385, and the entries are written by index, so the vector
        // must be sized first.
        tman.refs.resize(400);
        // The formats matter as much as the slots: the alpha tests rely on 11 being RGB and on 12
        // and 15 being RGBA.
        const struct {
            int slot, format;
            const char* path;
        } texes[] = {{11, GL_RGB, "terrain/base.png"},   {12, GL_RGBA, "terrain/comp.png"},
                     {13, GL_RGB, "terrain/lit.png"},    {14, GL_RGBA, "terrain/border.png"},
                     {15, GL_RGBA, "forests/trees.png"}, {16, GL_RGBA, "overlay.png"},
                     {326, GL_RGB, "map_pass.png"},      {380, GL_RGB, "flat_land.png"},
                     {382, GL_RGB, "flat_apt.png"},      {383, GL_RGB, "alt_land.png"},
                     {385, GL_RGB, "alt_apt.png"}};
        for (const auto& t : texes) {
            tman.refs[(size_t)t.slot].format = t.format;
            tman.refs[(size_t)t.slot].path = t.path;
            tman.refs[(size_t)t.slot].load_time = tex_load_now;
            tman.refs[(size_t)t.slot].tex_name = (unsigned)t.slot;
        }
        xer.open(dir.path() + "Log.txt");
        // Culling on and an alpha reference of 0 are the baseline that setup_reset is expected to
        // bring back.
        glEnable(GL_CULL_FACE);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    void TearDown() override
    {
        // Generated coordinates are GL state that would outlast the test, so each unit within the
        // test's own tex_units is switched off before ren is restored.
        for (int u = 0; u < ren.tex_units; ++u)
            set_proj_tex(proj_off, u, nullptr, 0, 0);
        OGL_setstate(fog_fals, 0, lit_fals, al_none, deR_fals, deW_true);
        xer.close();
        tman = tman_class();
        kept_.restore();
    }

    // What GL holds for texture unit u: the bound texture, the environment
    // and its combiner settings.
    static std::array<int, 16> env_of(int u)
    {
        // The environment and binding queries answer for the active unit only. Unit 0 is made
        // active again afterwards so that later GL calls are not sent to unit u.
        glActiveTexture(GL_TEXTURE0 + u);
        const GLenum names[] = {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,    GL_COMBINE_ALPHA,
                                GL_SRC0_RGB,         GL_SRC1_RGB,       GL_SRC2_RGB,
                                GL_SRC0_ALPHA,       GL_SRC1_ALPHA,     GL_SRC2_ALPHA,
                                GL_OPERAND0_RGB,     GL_OPERAND1_RGB,   GL_OPERAND2_RGB,
                                GL_OPERAND0_ALPHA,   GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
        // Entries 0 to 14 hold the environment values in the order of names; entry 15 holds the
        // bound texture, which expect_unit reads by that index.
        std::array<int, 16> e{};
        for (int i = 0; i < 15; ++i)
            glGetTexEnviv(GL_TEXTURE_ENV, names[i], &e[(size_t)i]);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &e[15]);
        glActiveTexture(GL_TEXTURE0);
        return e;
    }
    // Checks that unit u holds slot bound with environment code, by binding
    // them afresh and comparing what GL then holds.
    static void expect_unit(int u, int slot, int code)
    {
        SCOPED_TRACE(testing::Message() << "unit " << u << " slot " << slot << " code " << code);
        // The state must be read before the rebind, which overwrites it. Comparing the two
        // readings spares the test from spelling out the combiner settings behind each code. The
        // unit is left holding the expected binding.
        const std::array<int, 16> got = env_of(u);
        tman.reset_bind();
        tman.bind_ref(slot, u, code);
        EXPECT_EQ(got, env_of(u));
        EXPECT_EQ(got[15], slot);
    }
    static bool unit_enabled(int u, GLenum what)
    {
        glActiveTexture(GL_TEXTURE0 + u);
        const bool on = glIsEnabled(what) == GL_TRUE;
        glActiveTexture(GL_TEXTURE0);
        return on;
    }
    static int units_on()
    {
        // Each enabled unit adds 1. Only units 0 to 5 are looked at, matching the six that SetUp
        // demands.
        int n = 0;
        for (int u = 0; u < 6; ++u)
            n += unit_enabled(u, GL_TEXTURE_2D);
        return n;
    }
    // GL generates a coordinate as the dot product of these four coefficients with the vertex (x,
    // y, z, w). A plane of {0.01, 0, 0, 0} thus reaches 1 at x = 100, and the fourth coefficient
    // is a constant shift.
    static std::array<float, 4> plane(int u, GLenum coord, GLenum which = GL_OBJECT_PLANE)
    {
        std::array<float, 4> p{};
        glActiveTexture(GL_TEXTURE0 + u);
        glGetTexGenfv(coord, which, p.data());
        glActiveTexture(GL_TEXTURE0);
        return p;
    }
    static float alpha_ref()
    {
        // GL keeps the reference within 0 to 1, so -1 can only mean that the query wrote nothing.
        float v = -1;
        glGetFloatv(GL_ALPHA_TEST_REF, &v);
        return v;
    }
    static bool depth_writes()
    {
        GLboolean m = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m);
        return m == GL_TRUE;
    }
    std::string log()
    {
        // The log is still open while it is read, so buffered text has to reach the file first.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    TempDir dir;
    TestGLContext gl;
    state_guard kept_;
};

void expect_plane(const std::array<float, 4>& got, const std::array<float, 4>& want)
{
    // The allowance grows with the coefficient because float rounding does: 1.1e-6 for 0.01, about
    // 1.5e-6 for -0.053.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[(size_t)i], want[(size_t)i], 1e-6f + 1e-5f * std::fabs(want[(size_t)i]))
            << "coefficient " << i;
}

// Four textures are asked for but only two units exist: the base and the border stay, while the
// composite and lit textures are dropped.
TEST_F(TerrainStateGL, TwoUnitsDropCompositeAndLit)
{
    ren.tex_units = 2;
    REN_graphstate_terrain s;
    s.set_for_terrain(11, 12, 13, 14, 1, 0, 1, nullptr, nullptr);
    s.setup_world(1, 0);
    EXPECT_EQ(s.units_used, 2);
    EXPECT_EQ(units_on(), 2);
    expect_unit(0, 11, 9);  // composite borders, no composite
    expect_unit(1, 14, 10); // border alone with composite borders
    // Bit u of these masks stands for unit u: the base on unit 0 reads the first coordinate set
    // and the border on unit 1 the second.
    EXPECT_EQ(gTex_Map1, 1);
    EXPECT_EQ(gTex_Map2, 2);
    EXPECT_EQ(gTex_Color, 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FLOAT_EQ(alpha_ref(), 0.1f);
    EXPECT_FALSE(depth_writes()); // an offset without offset_depth_write
    GLfloat factor = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_FLOAT_EQ(factor, -10.0f);
    s.setup_reset();
    EXPECT_FLOAT_EQ(alpha_ref(), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(TerrainStateGL, FourUnitsPutTheBaseAgainUnderTheLitUnit)
{
    ren.tex_units = 4;
    // The lit unit is taken either way. With lite 0 it holds the base texture under code 13
    // instead of the lit texture, so the unit count and the coordinate masks stay the same.
    for (int lite : {1, 0}) {
        SCOPED_TRACE(lite);
        REN_graphstate_terrain s;
        s.set_for_terrain(11, 12, 13, 0, 0, 0, 0, nullptr, nullptr);
        s.setup_world(lite, 0);
        EXPECT_EQ(s.units_used, 4);
        EXPECT_EQ(units_on(), 4);
        expect_unit(0, 11, 2);
        expect_unit(1, 12, 4);
        expect_unit(2, 11, 6);
        if (lite)
            expect_unit(3, 13, 1);
        else
            expect_unit(3, 11, 13);
        // Units 0, 1 and 3 read the first coordinate set, and unit 2, the repeated base, reads the
        // second.
        EXPECT_EQ(gTex_Map1, 1 | 2 | 8);
        EXPECT_EQ(gTex_Map2, 4);
        EXPECT_FALSE(glIsEnabled(GL_BLEND)); // RGB base, no border
        EXPECT_TRUE(depth_writes());
        s.setup_reset();
    }
}

TEST_F(TerrainStateGL, EightUnitsTakeEveryPassAndHitsLeaveTheMapPassesOut)
{
    ren.tex_units = 8;
    // The overlay and the map pass each claim a unit only in this test: slot 16 on unit 3 and slot
    // 326 on unit 4.
    ren.overlay_tex = 16;
    ren.map_pass = 1;
    // The sizes differ so that the planes reveal which record a unit uses. Unit 1 has t = -z / 40
    // from the composite's record, while the lit unit 5 has t = -z / 50 and so shares the base's.
    const ogl_proj_struct p = proj_of(100, 50), q = proj_of(20, 40);
    REN_graphstate_terrain s;
    s.set_for_terrain(11, 12, 13, 14, 0, 0, 1, &p, &q);
    s.setup_world(1, 0);
    EXPECT_EQ(s.units_used, 6);
    expect_unit(0, 11, 2);
    expect_unit(1, 12, 4);
    expect_unit(2, 14, 8);
    expect_unit(3, 16, 0);
    expect_unit(4, 326, 0);
    expect_unit(5, 13, 1);
    // Both projected: the border takes the first set; the rest generate.
    EXPECT_EQ(gTex_Map1, 4);
    EXPECT_EQ(gTex_Map2, 0);
    expect_plane(plane(0, GL_S), {0.01f, 0, 0, 0});
    expect_plane(plane(1, GL_T), {0, 0, -0.025f, 0});
    expect_plane(plane(3, GL_S), {0, 0, 0, 0});
    expect_plane(plane(5, GL_T), {0, 0, -0.02f, 0});
    for (int u : {0, 1, 3, 4, 5})
        EXPECT_TRUE(unit_enabled(u, GL_TEXTURE_GEN_S)) << u;
    EXPECT_FALSE(unit_enabled(2, GL_TEXTURE_GEN_S));
    s.setup_reset();
    for (int u = 0; u < 6; ++u)
        EXPECT_FALSE(unit_enabled(u, GL_TEXTURE_GEN_S) || unit_enabled(u, GL_TEXTURE_GEN_T)) << u;

    // A second argument of 1 leaves out the overlay and the map pass. Six units become four, and
    // the lit texture moves down from unit 5 to unit 3.
    s.setup_world(1, 1);
    EXPECT_EQ(s.units_used, 4);
    expect_unit(3, 13, 1);
    s.setup_reset();
}

// The RGBA forest is alpha tested at 0.5, while the RGB one has no alpha to test. The beach has an
// offset and loses depth writes; the road has one too but keeps them through its last argument.
// The zapped state is neither blended nor tested although its texture is RGBA. Forests and roads
// are two-sided, so culling goes off for them.
TEST_F(TerrainStateGL, AlphaAndDepthOfTheSetFors)
{
    ren.tex_units = 4;
    struct {
        const char* name;
        void (*make)(REN_graphstate_terrain&);
        bool blend, test, depth_write, cull;
        float ref;
    } cases[] = {
        {"forest rgba", [](REN_graphstate_terrain& s) { s.set_for_forest(15); }, false, true, true,
         false, 0.5f},
        {"forest rgb", [](REN_graphstate_terrain& s) { s.set_for_forest(11); }, false, false, true,
         false, 0.0f},
        {"beach", [](REN_graphstate_terrain& s) { s.set_for_beach(11, 0); }, false, false, false,
         true, 0.0f},
        {"road keeping depth", [](REN_graphstate_terrain& s) { s.set_for_road(11, 0, 1, 1); },
         false, false, true, false, 0.0f},
        {"zapped rgba",
         [](REN_graphstate_terrain& s) {
             s.set_for_terrain(12, 0, 0, 0, 0, 1, 0, nullptr, nullptr);
         },
         false, false, true, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        REN_graphstate_terrain s;
        c.make(s);
        s.setup_world(0, 0);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blend);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.test);
        EXPECT_EQ(depth_writes(), c.depth_write);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cull);
        EXPECT_FLOAT_EQ(alpha_ref(), c.ref);
        // The reset has to undo the culling and alpha reference of each case, or the next case
        // would start from the wrong baseline.
        s.setup_reset();
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FLOAT_EQ(alpha_ref(), 0.0f);
    }
    REN_graphstate_terrain zap;
    zap.set_for_terrain(12, 0, 0, 0, 0, 1, 0, nullptr, nullptr);
    zap.setup_world(0, 0);
    expect_unit(0, 12, 15);
    zap.setup_reset();
}

TEST_F(TerrainStateGL, MapSetUps)
{
    // The altitude map's planes are worked out from this latitude. The fixture saves only ren, so
    // the test sets it back to 0 itself at the end.
    geoid.lat_sou = 33.0f;
    REN_graphstate_terrain land, apt;
    land.set_for_terrain(11, 0, 0, 14, 0, 0, 0, nullptr, nullptr);
    apt.set_for_airport_pavement(11, 14);

    // The state's own base 11 gives way to the altitude texture 383, whose coordinates are
    // generated; that is why no unit reads the first set. The border stays on unit 1 with the
    // second set.
    land.setup_map_alt(0, 0);
    EXPECT_EQ(land.units_used, 2);
    expect_unit(0, 383, 15);
    expect_unit(1, 14, 0);
    EXPECT_TRUE(unit_enabled(0, GL_TEXTURE_GEN_S));
    EXPECT_EQ(gTex_Map1, 0);
    EXPECT_EQ(gTex_Map2, 2);
    EXPECT_EQ(gTex_Color, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    land.setup_reset();

    // The pavement state has a border texture as well, but here it takes a single unit and airport
    // textures: 385 for altitude, 382 for the flat map.
    apt.setup_map_alt(0, 0);
    EXPECT_EQ(apt.units_used, 1);
    EXPECT_EQ(units_on(), 1);
    expect_unit(0, 385, 15);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)); // border ignored, RGB base
    EXPECT_FALSE(depth_writes());
    apt.setup_reset();

    land.setup_map_untex();
    expect_unit(0, 380, 15);
    EXPECT_FALSE(unit_enabled(0, GL_TEXTURE_GEN_S));
    land.setup_reset();
    apt.setup_map_untex();
    expect_unit(0, 382, 15);
    apt.setup_reset();
    geoid.lat_sou = 0;
}

TEST_F(TerrainStateGL, ResetOfAStateNeverSetUp)
{
    ren.tex_units = 4;
    // Generation is switched on behind the state's back. The reset clears units by units_used, so
    // this one must survive, while culling and the alpha reference are restored without any set-up
    // having run.
    set_proj_tex(proj_overlay, 1, nullptr, 0, 0);
    REN_graphstate_terrain s;
    s.set_for_forest(15);
    glAlphaFunc(GL_GREATER, 0.5f);
    glDisable(GL_CULL_FACE);
    s.setup_reset();
    EXPECT_TRUE(unit_enabled(1, GL_TEXTURE_GEN_S)); // units_used 0: no unit touched
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FLOAT_EQ(alpha_ref(), 0.0f);
}

TEST_F(TerrainStateGL, DumpOfAForestState)
{
    REN_graphstate_terrain s;
    s.set_for_forest(15);
    s.dump();
    xer << "|";
    REN_graphstate_terrain t;
    t.set_for_terrain(11, 12, 0, 14, 1, 1, 1, nullptr, nullptr);
    t.dump();
    // The four textures are joined by slashes in the order base, composite, lit, border, and slot
    // 0 prints as (null). The bar written between the dumps separates the two states.
    EXPECT_EQ(log(), "forests/trees.png/(null)/(null)/(null) sides=2 offset=0 zap=n comp_bord=n|"
                     "terrain/base.png/terrain/comp.png/(null)/terrain/border.png sides=1 "
                     "offset=1 zap=y comp_bord=y");
}

TEST_F(TerrainStateGL, ProjectionPlanes)
{
    state_guard keep(xtim.sec_since_start, atmo.wave_dir, atmo.wind_dir[0], xcam);
    xtim.sec_since_start = 5;
    wave_os_meter = 10;
    proj_otime[proj_waves] = 5; // no step: the same time
    atmo.wave_dir = 120;        // a = 0
    set_proj_tex(proj_waves, 1, nullptr, 0, 0);
    // One repeat of the wave texture spans 200 m, so the offset of 10 m shifts the coordinates by
    // 0.005 * 10 = 0.05.
    const float tp = 0.005f;
    expect_plane(plane(1, GL_S), {tp, 0, 0, -tp * 10});
    expect_plane(plane(1, GL_T), {0, 0, -tp, tp * 10});

    atmo.wind_dir[0] = 90; // snow turned to the wind, magv 0
    // At 90 degrees the axes trade places: s follows z and t follows x, both with one repeat in 50
    // m.
    set_proj_tex(proj_snow, 0, nullptr, 0, 0);
    expect_plane(plane(0, GL_S), {0, 0, 0.02f, 0});
    expect_plane(plane(0, GL_T), {0.02f, 0, 0, 0});

    // The middle of the tile is half a degree north of its south edge, at 60 degrees, so W = 60 *
    // 1852 * 0.5 = 55560. The constant term is half of W times the x coefficient, about -0.053.
    // With t fixed at 0, the texture is read along s alone.
    geoid.lat_sou = 59.5f; // cos 60 degrees: W = 55560 m
    set_proj_tex(proj_alt_map, 0, nullptr, 0, 0);
    expect_plane(plane(0, GL_S), {-1.9138233e-06f, 0.00010936133f, 9.569117e-07f,
                                  55560.0f * -1.9138233e-06f * 0.5f});
    expect_plane(plane(0, GL_T), {0, 0, 0, 0});
    // These offsets flip the signs of the x and z slopes, while the height coefficient stays. The
    // offsets 1 and 2 further down leave the height term alone.
    set_proj_tex(proj_alt_map, 0, nullptr, 2, 1);
    // lat_os 1: the middle of the tile a degree further north.
    const float w61 = (float)(1852.0 * 60.0 * std::cos(61.0 * 3.14159265358979 / 180.0));
    expect_plane(plane(0, GL_S),
                 {1.9138233e-06f, 0.00010936133f, -9.569117e-07f, w61 * -1.9138233e-06f * 0.5f});
    set_proj_tex(proj_alt_map, 0, nullptr, 1, 2);
    expect_plane(plane(0, GL_S), {0, 0.00010936133f, 0, 0});
    geoid.lat_sou = 0;

    // An orthographic camera with depth 0 to 10 and no turn makes the result easy to work out: s =
    // -z / 10 reaches 1 at z = -10, and q stays 1 because nothing is divided by distance.
    xcam.SetupOrtho(-1, 1, -1, 1, 0, 10);
    xcam.Identity();
    set_proj_tex(proj_powerlines, 2, nullptr, 0, 0);
    expect_plane(plane(2, GL_S), {0, 0, -0.1f, 0});
    expect_plane(plane(2, GL_Q), {0, 0, 0, 1});
    EXPECT_TRUE(unit_enabled(2, GL_TEXTURE_GEN_Q));

    struct {
        const char* name;
        ogl_proj_struct p;
        std::array<float, 4> s, t;
    } defs[] = {
        {"flat", proj_of(100, 50), {0.01f, 0, 0, 0}, {0, 0, -0.02f, 0}},
        {"offset", proj_of(100, 50), {0.01f, 0, 0, 0.1f}, {0, 0, -0.02f, -0.4f}},
        {"turned 90", proj_of(100, 50), {0, 0, 0.01f, 0}, {0.02f, 0, 0, 0}},
        {"wall facing east", proj_of(100, 50), {0, -0.01f, 0, 0}, {0, 0, -0.02f, 0}},
    };
    // Offsets count in metres and are divided by the size: 10 / 100 gives 0.1 for s, and 20 / 50
    // gives -0.4 for t, whose axis is reversed. The indexes here must follow the order of the rows
    // above.
    defs[1].p.s_offset = 10;
    defs[1].p.t_offset = 20;
    defs[2].p.angle = 90;
    defs[3].p.normal[0] = 1;
    defs[3].p.normal[1] = 0;
    for (const auto& d : defs) {
        SCOPED_TRACE(d.name);
        set_proj_tex(proj_definition, 3, &d.p, 0, 0);
        expect_plane(plane(3, GL_S), d.s);
        expect_plane(plane(3, GL_T), d.t);
    }
}

TEST_F(TerrainStateGL, WavesStepOncePerTimeAndWrap)
{
    state_guard keep(xtim.sec_since_start, xtim.prd_FM, atmo.wave_speed);
    xtim.prd_FM = 0.02f;
    atmo.wave_speed = 15.0f; // 0.3 m per frame
    // One step adds 0.02 * 15 = 0.3 and gives 200.2, which wraps by 400 to -199.8. At 0.005
    // repeats a metre, 400 m is exactly two repeats, so the pattern does not jump.
    wave_os_meter = 199.9f;
    // The stored time differs from the clock, so the first call steps and records 2. The second
    // call finds the same time and leaves the offset alone; otherwise the waves would run faster
    // with each water layer drawn.
    proj_otime[proj_waves] = 1;
    xtim.sec_since_start = 2;
    set_proj_tex(proj_waves, 0, nullptr, 0, 0);
    EXPECT_NEAR(wave_os_meter, -199.8f, 1e-3f);
    set_proj_tex(proj_waves, 1, nullptr, 0, 0); // a second water layer in the same frame
    EXPECT_NEAR(wave_os_meter, -199.8f, 1e-3f);

    // A unit at the hardware's count: nothing at all, not even the time.
    xtim.sec_since_start = 3;
    set_proj_tex(proj_waves, ren.tex_units, nullptr, 0, 0);
    EXPECT_EQ(proj_otime[proj_waves], 2.0f);
    EXPECT_NEAR(wave_os_meter, -199.8f, 1e-3f);
}
