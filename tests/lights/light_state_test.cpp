// The light graphics state: its key, its log line, and what its set-ups
// leave in GL.

#include "lights/light_state.h"

#include "lights_gl.h"

#include "gfx/display_list.h"

#include <sstream>

// The two fields are checked at 0 first, so the values compared later can only come from the
// setter.
TEST(LightState, MatchesOnlyTheSameKindAndFlag)
{
    REN_lightstate a;
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.airport, 0);
    REN_lightstate_set_for_light_type(&a, 2, 1);
    // Just the first row repeats a's kind 2 and flag 1. The second differs in the flag and the
    // last two in the kind, so a match that left out either field would fail a row.
    struct {
        int kind, airport, match;
    } cases[] = {{2, 1, 1}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}};
    for (const auto& c : cases) {
        REN_lightstate b;
        REN_lightstate_set_for_light_type(&b, c.kind, c.airport);
        EXPECT_EQ(REN_lightstate_matches(a, b), c.match) << c.kind << " " << c.airport;
    }
    REN_lightstate copy = a;
    EXPECT_TRUE(copy == a);
}

TEST(LightState, DumpWritesOneLine)
{
    REN_lightstate s;
    REN_lightstate_set_for_light_type(&s, 3, 1);
    std::ostringstream out;
    REN_lightstate_dump(s, out);
    EXPECT_EQ(out.str(), "light type = 3 airport 1");
}

TEST(LightState, AirportLayersShineAtTheLightAlphaWithEveryLightOn)
{
    // 0.6 differs from the 1.0 expected without the airport flag, so the checks show which state
    // reads this global.
    ren.light_alpha = 0.6f;
    REN_lightstate airport, other;
    REN_lightstate_set_for_light_type(&airport, 1, 1);
    REN_lightstate_set_for_light_type(&other, 1, 0);
    EXPECT_EQ(REN_lightstate_master_alpha(airport), 0.6f);
    EXPECT_EQ(REN_lightstate_night_ratio(airport), 1.0f);
    EXPECT_EQ(REN_lightstate_master_alpha(other), 1.0f);
    EXPECT_EQ(REN_lightstate_night_ratio(other), 0.0f);
    ren.light_alpha = 0.0f;
}

using LightStateGL = LightsGL;

TEST_F(LightStateGL, SetupsRouteTheListsAndTheResetClearsThePolygonOffset)
{
    for (int kind : {1, 2, 3}) {
        for (int world : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " world " << world);
            REN_lightstate s;
            REN_lightstate_set_for_light_type(&s, kind, 0);
            // Clears the routing before each pass, so the 1, 2, 1 expected below can't be left
            // over from the pass before.
            xdl_texmap(0, 0, 0);
            if (world)
                REN_lightstate_setup_world(s);
            else
                REN_lightstate_setup_map(s);
            EXPECT_EQ(gTex_Map1, 1);
            EXPECT_EQ(gTex_Map2, 2);
            EXPECT_EQ(gTex_Color, 1);
            EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL), world ? GL_TRUE : GL_FALSE);
            // A world pass is followed by the next kind's map pass, which expects the offset off,
            // so the reset has to undo it.
            REN_lightstate_setup_reset(s);
            EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
            EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
        }
    }
}

TEST_F(LightStateGL, GroundLightsGetTheLightTextureAndAColour)
{
    // With the airport flag set below, this 0.5 has to arrive as the alpha of GL's current colour,
    // c[3].
    ren.light_alpha = 0.5f;
    REN_lightstate s;
    REN_lightstate_set_for_light_type(&s, light_kind_ground, 1);
    REN_lightstate_setup_world(s);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The fixture has asserted that this texture isn't 0, so GL's default binding can't pass here.
    EXPECT_EQ(bound, g_light_info.texture);
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[3], 0.5f);
    REN_lightstate_setup_reset(s);
    // The fixture's TearDown doesn't restore light_alpha, so the test puts it back itself.
    ren.light_alpha = 0.0f;
}
