// The object graphics state: its key, its log line, and what its set-ups
// leave in GL; the extra world light.

#include "engine/graphstate.h"

#include "foundation/globals.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"

#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// A state that is not an object state, with the same base texture.
class OtherState : public REN_graphstate
{
  public:
    // Reporting gs_terrain is what makes this a foreign state, while matches_base below still says
    // yes to texture 12, the day texture of the object state it is compared with. A mismatch can
    // therefore not be put down to the base texture.
    int get_type() const override { return gs_terrain; }
    int matches(const REN_graphstate*) const override { return 0; }
    int matches_base(int tex) const override { return tex == 12; }
    REN_graphstate* clone() const override { return new OtherState; }
    int can_be_lit() const override { return 0; }
    void dump() const override {}
    void setup_map_alt(int, int) override {}
    void setup_map_untex() override {}
    void setup_world(int, int) override {}
    void setup_reset() override {}
};

// Goes through set_for_facade because that call takes the sides and rat values as well, where
// set_for_object takes only two arguments and leaves both of those at zero.
REN_graphstate_object object_state(int day, int lit, int sides, float rat)
{
    REN_graphstate_object s;
    s.set_for_facade(day, lit, sides, rat);
    return s;
}

} // namespace

TEST(ObjectState, Matching)
{
    REN_graphstate_object a = object_state(12, 13, 0, 0.0f);
    // Each row after the first changes one of the four values against a, so a field left out of
    // the key shows up as a wrong match in its own row.
    struct {
        int day, lit, sides;
        float rat;
        int match;
    } cases[] = {
        {12, 13, 0, 0.0f, 1}, {12, 13, 0, 0.5f, 0}, {12, 14, 0, 0.0f, 0},
        {11, 13, 0, 0.0f, 0}, {12, 13, 1, 0.0f, 0},
    };
    for (const auto& c : cases) {
        REN_graphstate_object b = object_state(c.day, c.lit, c.sides, c.rat);
        EXPECT_EQ(a.matches(&b), c.match) << c.day << " " << c.lit << " " << c.rat;
        EXPECT_EQ(a == b, c.match == 1);
    }
    OtherState other;
    EXPECT_EQ(a.matches(&other), 0);
    EXPECT_EQ(a.get_type(), gs_object);

    // The clone is a heap object that belongs to the caller, hence the delete.
    REN_graphstate* copy = a.clone();
    EXPECT_EQ(copy->matches(&a), 1);
    delete copy;

    // A state reused for an object must lose what the facade left in it: two_sided goes from 1 to
    // 0 and rat from 0.3 to 0.
    REN_graphstate_object o;
    o.set_for_facade(1, 2, 1, 0.3f);
    o.set_for_object(12, 0);
    EXPECT_EQ(o.two_sided, 0);
    EXPECT_EQ(o.rat, 0.0f);
}

TEST(ObjectState, BaseAndLit)
{
    // The base is the day texture alone, so day 12 with lit 99 does not match 99. Any non-zero lit
    // slot counts as lightable, even -3, and day 0 matches texture 0.
    struct {
        int day, lit, tex, base, can_lit;
    } cases[] = {
        {12, 0, 12, 1, 0},  {12, 99, 12, 1, 1}, {12, 99, 99, 0, 1},
        {12, -3, 12, 1, 1}, {0, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        REN_graphstate_object s = object_state(c.day, c.lit, 0, 0);
        EXPECT_EQ(s.matches_base(c.tex), c.base) << c.day << " " << c.lit << " " << c.tex;
        EXPECT_EQ(s.can_be_lit(), c.can_lit) << c.lit;
    }
}

// Gives each test its own GL context and three texture slots that differ in format, since the
// alpha mode expected below follows from the formats. A failed assertion in SetUp keeps the test
// body from running.
class ObjectStateGL : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        // Slots 0 to 19 exist after this, enough for 12 to 14 filled in below.
        tman.refs.resize(20);
        const struct {
            int slot, format;
            const char* path;
        } texes[] = {{12, GL_RGBA, "objects/tree.png"},
                     {13, GL_RGB, "objects/house.png"},
                     {14, GL_ALPHA, "objects/lit.png"}};
        for (const auto& t : texes) {
            tman.refs[(size_t)t.slot].format = t.format;
            tman.refs[(size_t)t.slot].path = t.path;
            tman.refs[(size_t)t.slot].load_time = tex_load_now;
        }
        xer.open(dir.path() + "Log.txt");
        // GL starts with culling off and the alpha function at GL_ALWAYS. Culling must be on for a
        // two-sided state to be seen switching it off, and the tests expect GL_GREATER with 0 as
        // the resting state.
        glEnable(GL_CULL_FACE);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    void TearDown() override
    {
        xer.close();
        tman = tman_class();
        glDisable(GL_LIGHT2);
    }
    std::string log()
    {
        // The log is still open for writing here, so buffered text has to reach the file before it
        // is read.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    static float alpha_ref()
    {
        // Starts at -1 so that a query that writes nothing cannot pass for the expected 0.
        float v = -1;
        glGetFloatv(GL_ALPHA_TEST_REF, &v);
        return v;
    }
    static int alpha_func()
    {
        int v = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
        return v;
    }
    TempDir dir;
    TestGLContext gl;
};

TEST_F(ObjectStateGL, AlphaModeReadBack)
{
    // day, lit, rat, lite: blending, alpha test, alpha function and its value.
    struct {
        int day, lit;
        float rat;
        int lite;
        int blend, test;
        float ref;
    } cases[] = {
        {12, 0, 0.0f, 0, 1, 1, 0.0f},  // RGBA, no cut-off: al_both
        {12, 0, 0.5f, 0, 0, 1, 0.5f},  // cut-off: al_test at GL_GREATER 0.5
        {13, 14, 0.0f, 1, 1, 1, 0.0f}, // RGB day, alpha lit, lit: al_both
        {13, 14, 0.5f, 1, 0, 1, 0.5f}, // ... with a cut-off: al_test
        {13, 14, 0.0f, 0, 0, 0, 0.0f}, // not lit: al_none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << " " << c.lit << " " << c.rat << " " << c.lite);
        REN_graphstate_object s = object_state(c.day, c.lit, 0, c.rat);
        s.setup_world(c.lite, 0);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.test ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(alpha_func(), GL_GREATER);
        EXPECT_FLOAT_EQ(alpha_ref(), c.ref);
        EXPECT_EQ(glIsEnabled(GL_FOG), GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
        // The reset has to bring the reference back to 0. If 0.5 stayed behind, later alpha-tested
        // drawing would lose its fragments of alpha 0.5 and below.
        s.setup_reset();
        EXPECT_FLOAT_EQ(alpha_ref(), 0.0f);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    }
}

TEST_F(ObjectStateGL, MapSetUpsUseTheDayTextureOnly)
{
    // The lit texture 14 is GL_ALPHA, and with lite set the world set-up blends for this same
    // pair. The map set-up must go by the RGB day texture and leave blending off.
    REN_graphstate_object s = object_state(13, 14, 0, 0.0f);
    s.setup_map_alt(3, 4);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    s.setup_reset();
    // Here the day texture has alpha and there is a cut-off, so the map set-up tests at 0.25
    // instead of blending.
    REN_graphstate_object t = object_state(12, 0, 0, 0.25f);
    t.setup_map_untex();
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), GL_TRUE);
    EXPECT_FLOAT_EQ(alpha_ref(), 0.25f);
    t.setup_reset();
    EXPECT_FLOAT_EQ(alpha_ref(), 0.0f);
}

TEST_F(ObjectStateGL, TwoSidedSwitchesCullingOffUntilTheReset)
{
    // Runs the world set-up first, then the map one, as both must honour the two-sided flag.
    for (int map : {0, 1}) {
        REN_graphstate_object s = object_state(13, 0, 1, 0.0f);
        if (map)
            s.setup_map_untex();
        else
            s.setup_world(0, 0);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE) << map;
        s.setup_reset();
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE) << map;
    }
    REN_graphstate_object one = object_state(13, 0, 0, 0.0f);
    one.setup_world(0, 0);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    one.setup_reset();
}

TEST_F(ObjectStateGL, BaseColourFollowsNightVisionAndAlpha)
{
    // The loop writes night_vision and global_alpha into the global ren, so it is guarded for the
    // length of this test.
    state_guard keep(ren);
    struct {
        int night;
        float alpha;
        float rgba[4];
    } cases[] = {{0, 1.0f, {1, 1, 1, 1}}, {1, 0.5f, {0, 1, 0, 0.5f}}};
    // Night vision turns the white base colour to pure green, and the global alpha passes through
    // as the fourth component: 1 and 0.5 give 0, 1, 0, 0.5.
    for (const auto& c : cases) {
        ren.night_vision = c.night;
        ren.global_alpha = c.alpha;
        REN_graphstate_object s = object_state(13, 0, 0, 0.0f);
        s.setup_world(0, 0);
        float col[4];
        glGetFloatv(GL_CURRENT_COLOR, col);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(col[i], c.rgba[i]) << c.night;
        s.setup_reset();
    }
}

TEST_F(ObjectStateGL, Dump)
{
    // Slot 0 prints as (null). The sides field is a flag, not a count: 0 prints as 1, while both 1
    // and 3 print as 2.
    struct {
        int day, lit, sides;
        float rat;
        const char* line;
    } cases[] = {
        {0, 0, 0, 0.0f, "(null)/(null)/ sides=1/ rat=0"},
        {12, 14, 1, 0.5f, "objects/tree.png/objects/lit.png/ sides=2/ rat=0.5"},
        {13, 0, 3, 0.25f, "objects/house.png/(null)/ sides=2/ rat=0.25"},
    };
    std::string want;
    for (const auto& c : cases) {
        object_state(c.day, c.lit, c.sides, c.rat).dump();
        xer << "|";
        want += std::string(c.line) + "|";
    }
    // Compares the whole log, so dump may add no line end or other text of its own between the
    // bars.
    EXPECT_EQ(log(), want);
}

TEST_F(ObjectStateGL, ExtraWorldLight)
{
    turn_lite_on();
    EXPECT_EQ(glIsEnabled(GL_LIGHT2), GL_TRUE);
    float v[4];
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, v);
    for (float x : v)
        EXPECT_FLOAT_EQ(x, 1.0f);
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, v);
    for (float x : v)
        EXPECT_FLOAT_EQ(x, 1.0f);
    // A fourth component of 1 makes this a point light rather than a direction, which the
    // attenuation needs to have an effect. GL returns the position in eye coordinates.
    glGetLightfv(GL_LIGHT2, GL_POSITION, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    // This query writes only v[0]. At a distance of 100 the linear term adds 0.015 * 100 = 1.5 to
    // the divisor of the light.
    glGetLightfv(GL_LIGHT2, GL_LINEAR_ATTENUATION, v);
    EXPECT_FLOAT_EQ(v[0], 0.015f);
    // Remembers light 0 as it was, because switching the extra light on and off must not disturb
    // it. The arguments of turn_lite_off make no difference to the outcome for 0, 7 or -1.
    const GLboolean light0 = glIsEnabled(GL_LIGHT0);
    for (int a : {0, 7, -1}) {
        turn_lite_on();
        turn_lite_off(a, a);
        EXPECT_EQ(glIsEnabled(GL_LIGHT2), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_LIGHT0), light0);
    }
}
