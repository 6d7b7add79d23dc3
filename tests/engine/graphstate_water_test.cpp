// The water graphics state: its key, the sea animation by sea state and
// phase, the unit budget of its passes, the sun-reflection commands; and the
// engine's start values.

#include "engine/graphstate_water.h"
#include "foundation/redraw.h"

#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/graphstate_terrain.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "foundation/xtime.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"

#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

TEST(WaterState, Key)
{
    REN_graphstate_water a, b;
    REN_graphstate_terrain t;
    EXPECT_EQ(a.get_type(), gs_water);
    EXPECT_EQ(a.matches(&b), 1);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.matches(&t), 0);
    EXPECT_EQ(t.matches(&a), 0);
    EXPECT_EQ(a.matches_base(138), 1);
    EXPECT_EQ(a.matches_base(139), 0);
    EXPECT_EQ(a.can_be_lit(), 0);
    a.units_used = 2;
    REN_graphstate* c = a.clone();
    EXPECT_EQ(static_cast<REN_graphstate_water*>(c)->units_used, 0);
    delete c;
}

class WaterStateGL : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        kept_.save(ren, atmo, xtim.sec_since_start, xtim.prd_FM);
        OGL_forget_state();
        tman = tman_class();
        tman.refs.resize(400);
        for (int s = 138; s < 400; ++s) {
            tman.refs[(size_t)s].load_time = tex_load_now;
            tman.refs[(size_t)s].tex_name = (unsigned)s;
            tman.refs[(size_t)s].format = GL_RGBA;
        }
        tman.refs[342].load_time = tex_load_world; // the sun reflection: not loaded
        REN_graphstate_water::o_time = -1;
        REN_graphstate_water::phase = 0;
        xtim.prd_FM = 0.02f;
        xtim.sec_since_start = 1;
    }
    void TearDown() override
    {
        for (int u = 0; u < ren.tex_units; ++u)
            set_proj_tex(proj_off, u, nullptr, 0, 0);
        tman = tman_class();
        kept_.restore();
    }
    static int bound_on(int u)
    {
        int name = 0;
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(GL_TEXTURE0);
        return name;
    }
    // Draws frames of 0.02 s and gathers the sea slots used.
    std::pair<int, int> slots_over_frames(int frames)
    {
        int lo = 9999, hi = 0;
        REN_graphstate_water w;
        for (int f = 0; f < frames; ++f) {
            xtim.sec_since_start += 0.02f;
            w.setup_world(0, 0);
            const int slot = REN_graphstate_water::water_tex_ref;
            EXPECT_EQ(bound_on(0), slot);
            lo = std::min(lo, slot);
            hi = std::max(hi, slot);
            w.setup_reset();
        }
        return {lo, hi};
    }
    TestGLContext gl;
    state_guard kept_;
};

TEST_F(WaterStateGL, SeaStateChoosesTheFolder)
{
    atmo.wave_height = 999; // the editor's start-up setting
    EXPECT_EQ(slots_over_frames(200), std::make_pair(234, 249));
    atmo.wave_height = 0;
    atmo.wind_speed[0] = 0;
    EXPECT_EQ(slots_over_frames(200), std::make_pair(138, 153));
}

TEST_F(WaterStateGL, PhaseOneIsTheLastFrameAndOneStepPerTime)
{
    atmo.wave_height = 0;
    atmo.wind_speed[0] = 0;
    xtim.prd_FM = 0; // no growth: the phase stays exactly 1, not wrapped
    REN_graphstate_water::phase = 1.0f;
    REN_graphstate_water w;
    w.setup_world(0, 0);
    EXPECT_EQ(REN_graphstate_water::phase, 1.0f);
    EXPECT_EQ(REN_graphstate_water::water_tex_ref, 138 + 15);

    xtim.prd_FM = 0.02f;
    REN_graphstate_water::phase = 0.5f;
    xtim.sec_since_start = 2;
    w.setup_world(0, 0);
    REN_graphstate_water other;
    other.setup_world(0, 0); // a second water layer in the same time step
    EXPECT_FLOAT_EQ(REN_graphstate_water::phase, 0.51f);
    EXPECT_EQ(REN_graphstate_water::o_time, 2.0f);
    w.setup_reset();
}

// The water drawn in a frame names its step: a frame not drawn moves the
// sea frame and the waves on as drawing it would, and the water asks for a
// frame once it shows another sea frame or its waves moved by a window
// pixel of what was drawn.
TEST_F(WaterStateGL, ItsStepTellsWhenItShowsOtherwise)
{
    atmo.wave_height = 0;
    atmo.wind_speed[0] = 0;
    atmo.wave_speed = 5; // metres a second
    REN_graphstate_water::phase = 0.5f;
    proj_otime[proj_waves] = 0;
    wave_os_meter = 0;
    REN_graphstate_water w;
    REDRAW_frame_begin();
    w.setup_world(0, 0);
    const int drawn = REN_graphstate_water::water_tex_ref;
    const float os = wave_os_meter;
    // A metre of the water is 0.25 pixel: 4 m of the waves make a pixel.
    REN_water_drawn_scale(0.25);
    w.setup_reset();
    REDRAW_frame_end();

    // One frame of 0.02 s: the phase moves 0.01, the waves 0.1 m.
    const double t = xtim.sec_since_start;
    EXPECT_FLOAT_EQ(REN_graphstate_water::phase, 0.51f);
    EXPECT_EQ(REDRAW_step_animations(t + 0.02, 0), 0);
    EXPECT_EQ(wave_os_meter, os) << "only asked";
    EXPECT_EQ(REDRAW_step_animations(t + 0.02, 1), 0);
    EXPECT_FLOAT_EQ(wave_os_meter, os + 0.1f);
    EXPECT_FLOAT_EQ(REN_graphstate_water::phase, 0.52f);
    // The same time again moves nothing.
    EXPECT_EQ(REDRAW_step_animations(t + 0.02, 1), 0);
    EXPECT_FLOAT_EQ(REN_graphstate_water::phase, 0.52f);
    // Phase 0.51 shows frame 8 (7.65 + 0.5), up to phase 0.5667.
    int frames = 1;
    while (!REDRAW_step_animations(t + 0.02 * (frames + 1), 0)) {
        ASSERT_EQ(REDRAW_step_animations(t + 0.02 * (frames + 1), 1), 0);
        ++frames;
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(REN_graphstate_water::water_tex_ref, drawn) << "only asked";

    // The waves alone: a frame period of 2 s turns the phase a whole round
    // and moves the waves 10 m, half a pixel of 20 m.
    xtim.prd_FM = 2.0f;
    xtim.sec_since_start = 10;
    REDRAW_frame_begin();
    w.setup_world(0, 0);
    REN_water_drawn_scale(0.05);
    w.setup_reset();
    REDRAW_frame_end();
    EXPECT_EQ(REDRAW_step_animations(11, 0), 0);
    EXPECT_EQ(REDRAW_step_animations(11, 1), 0);
    EXPECT_EQ(REDRAW_step_animations(12, 0), 1);
}

TEST_F(WaterStateGL, PassesWithinTheUnits)
{
    tman.refs[342].load_time = tex_load_now;
    ren.sun_reflection = 1;
    struct {
        int units, overlay, map, hits;
        int used;
        int bound[4];
    } cases[] = {
        {2, 0, 0, 0, 1, {153, 0, 0, 0}},         // no room for the reflection
        {4, 0, 1, 0, 3, {342, 153, 153, 0}},     // the reflection leaves out the map pass
        {4, 200, 0, 0, 4, {342, 153, 153, 200}}, // overlay, then the reflection
        {4, 200, 1, 1, 1, {153, 0, 0, 0}},       // hits: the plain pass only
        {2, 200, 1, 0, 2, {153, 200, 0, 0}},
    };
    atmo.wave_height = 0;
    atmo.wind_speed[0] = 0;
    xtim.prd_FM = 0;
    REN_graphstate_water::phase = 1.0f; // slot 153
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.overlay << " " << c.map);
        ren.tex_units = c.units;
        ren.overlay_tex = c.overlay;
        ren.map_pass = c.map;
        tman.reset_bind();
        REN_graphstate_water w;
        w.setup_world(0, c.hits);
        EXPECT_EQ(w.units_used, c.used);
        for (int u = 0; u < c.used; ++u)
            EXPECT_EQ(bound_on(u), c.bound[u]) << "unit " << u;
        GLboolean on = GL_FALSE;
        glActiveTexture(GL_TEXTURE0);
        glGetBooleanv(GL_TEXTURE_GEN_S, &on);
        EXPECT_EQ(on, GL_TRUE);
        w.setup_reset();
        glGetBooleanv(GL_TEXTURE_GEN_S, &on);
        EXPECT_EQ(on, GL_FALSE);
    }
}

TEST_F(WaterStateGL, WaterColourAndMapSetUps)
{
    ren.tex_units = 4;
    REN_graphstate_water w;
    w.setup_world(0, 0);
    float col[4];
    glGetFloatv(GL_CURRENT_COLOR, col);
    EXPECT_FLOAT_EQ(col[0], 45.0f / 255.0f);
    EXPECT_FLOAT_EQ(col[2], 75.0f / 255.0f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    w.setup_reset();
    w.setup_map_alt(0, 0);
    EXPECT_EQ(bound_on(0), 384);
    EXPECT_EQ(w.units_used, 1);
    w.setup_map_untex();
    EXPECT_EQ(bound_on(0), 381);
    w.setup_reset();
}

TEST_F(WaterStateGL, SunReflectionCommandsLeaveAnEmptySlotAlone)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    ref_tex.clear();
    do_reload_tex();
    do_clear_tex();
    EXPECT_EQ(tman.refs[342].load_time, tex_load_world);
    REN_graphstate_water().dump();
    xer.close();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt"), "[water]");
}

TEST(EngineStartValues, StatisticsCommandsAndTasks)
{
    EXPECT_STREQ(g_water_stretch_ratio.name, "water/stretch_ratio");
    EXPECT_EQ(g_water_stretch_ratio.type, UTL_stat_tunable);
    EXPECT_EQ(g_water_stretch_ratio.value, 0.5f);
    EXPECT_STREQ(g_min_water_proj.name, "water/min_proj_dist");
    EXPECT_EQ(g_min_water_proj.value, 10000.0f);
    EXPECT_EQ(g_water_limbo.value, 0.0f);
    EXPECT_STREQ(async_ctr.name, "bkgndtask/queue_ctr");

    // The sun-reflection commands, in their construction order.
    const char* names[3] = {"Remove Sun Reflection Texture", "Reload Sun Reflection Texture...",
                            "Pick Sun Reflection Texture..."};
    int ids[3] = {0, 0, 0};
    for (UTL_remote_cmd* c = UTL_remote_cmd::cmd_list; c; c = c->next)
        for (int i = 0; i < 3; ++i)
            if (std::string(c->name) == names[i]) ids[i] = c->id;
    EXPECT_GT(ids[0], 0);
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);

    REN_bkgndtask::reset_queue();
    {
        REN_bkgndtask_loadtex task;
        task.queue();
        EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 1);
    }
    EXPECT_EQ(REN_bkgndtask::get_queue_depth(), 0);
}
