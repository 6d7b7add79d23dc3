// The demo's sample tile of the degree (34, -118), loaded, finished and
// inflated around a viewer near its centre, then drawn through the layer
// drawing: its facades, forest, objects and roads each put pixels on the
// screen, and the whole view is written as a PNG.
#include "scenery/dsf_load.h"

#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/car_nav.h"
#include "engine/degree.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/graphstate.h"
#include "engine/inflatable_group.h"
#include "engine/layer.h"
#include "engine/layer_draw.h"
#include "engine/region.h"
#include "engine/yter.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "demo_scenery.h"
#include "sample_tile.h"
#include "test_region.h"
#include "test_camera.h"
#include "test_support.h"
#include "tile_reference.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

const int kSize = 512;
double g_viewer[3];
int viewer(double* xyz)
{
    std::copy(g_viewer, g_viewer + 3, xyz);
    return 1;
}
int hidden_state()
{
    return 0;
}

// The layers and the local (x, z) bounds of what the cells of one group
// filed into the tile.
struct filed_t {
    std::set<REN_layer*> layers;
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    int items = 0;
    double first[4] = {}; // centre x, y, z and radius of the first item
    void add(const extrude_result_t& r, double x, double y, double z, double radius)
    {
        if (!items) {
            first[0] = x;
            first[1] = y;
            first[2] = z;
            first[3] = radius;
        }
        layers.insert(r.layer);
        lo[0] = std::min(lo[0], x - radius);
        lo[1] = std::min(lo[1], z - radius);
        hi[0] = std::max(hi[0], x + radius);
        hi[1] = std::max(hi[1], z + radius);
        ++items;
    }
};

filed_t filed_by(REN_inflatablegroup* g)
{
    filed_t f;
    for (REN_inflatablegroup::inflatable_info& c : g->cells) {
        for (const extrude_result_t& r : c.patches) {
            const scene_patch_struct* p = static_cast<const scene_patch_struct*>(r.item);
            // Light layers hold no geometry of the kind.
            if (r.layer->number >= 1960 || r.layer->number == 1929) continue;
            f.add(r, p->x, p->y, p->z, p->radius);
        }
        for (const extrude_result_t& r : c.objects) {
            const REN_object_placement* o = static_cast<const REN_object_placement*>(r.item);
            f.add(r, o->x, o->y, o->z, 20);
        }
    }
    return f;
}

} // namespace

TEST(SampleInflate, FinishedTileInflatesAndDraws)
{
    TempDir dir;
    TestGLContext gl(kSize, kSize);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    OGL_forget_state();
    ASSERT_TRUE(master_region.degrees.empty());
    state_guard keep(mnw.x_res);
    mnw.x_res = 1024; // objects' own far distances are measured on the screen
    ScopedTileReference reference(sample_tile_lat, sample_tile_lon);
    yter.clear_all_checkers();
    REN_bkgndtask::reset_queue();
    inflate_count = 0;
    {
        ScopedDemoScenery demo(dir);
        std::string png;
        REN_degree* deg = sample_tile_in_region();

        // Near the centre, within reach of the wood's forest cell.
        const float s[2] = {-117.45f, 34.45f};
        const double d2r = M_PI / 180.0;
        g_viewer[0] = (s[0] + 117.5) * d2r * atmo.radius * geoid.cos_lat;
        g_viewer[2] = -(s[1] - 34.5) * d2r * atmo.radius;
        REN_hooks.viewer = viewer;
        deg->do_processing_per_frame();
        // The textures the tile uses load in the background too.
        REN_bkgndtask_loadtex loader;
        loader.queue();
        int steps = 0;
        while (REN_bkgndtask::get_queue_depth() > 0 && steps++ < 100000)
            REN_bkgndtask::do_opengl_work();
        EXPECT_GT(REN_inflatablegroup::inflated_groups(), 0);

        // Every cull node in view at distance 0.
        std::function<void(REN_cull_node*)> near = [&](REN_cull_node* n) {
            if (!n) return;
            n->dist2 = 0;
            for (REN_cull_node* c : n->child)
                near(c);
        };
        near(deg->cull.root);
        deg->visible = 1;
        std::vector<int (*)()> shows;
        for (REN_layer* l = deg->layers; l; l = l->next)
            shows.push_back(l->show);

        // Each kind alone, framed on what it filed, from above, north up.
        auto draw = [&](const filed_t* only, double cx, double cy, double cz, double half) {
            int k = 0;
            for (REN_layer* l = deg->layers; l; l = l->next, ++k)
                l->show = !only || only->layers.count(l) ? shows[(size_t)k] : hidden_state;
            xcam_class cam;
            cam.SetupOrtho(-half, half, -half, half, 1, 60000);
            // From the south, 45 degrees up: trees stand, roads lie.
            cam.LookAtPtFromPt(cx, cy + 20000, cz + 20000, cx, cy, cz, 0, 1, 0);
            test_load_camera(cam, kSize);
            plot_group_layers(&master_region, 0, 2000, 0, 0, 0, &cam);
            glFinish();
            int lit = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if ((gl.pixel(x, y) >> 8) != 0) ++lit;
            return lit;
        };
        for (const char* kind : {"facades", "forests", "objects", "roads"}) {
            REN_inflatablegroup* g = nullptr;
            for (REN_inflatablegroup* h : deg->groups)
                if (h->name == kind) g = h;
            ASSERT_NE(g, nullptr) << kind;
            filed_t f = filed_by(g);
            EXPECT_GT(f.items, 0) << kind;
            if (f.items == 0) continue;
            EXPECT_GT(
                draw(&f, f.first[0], f.first[1], f.first[2], std::max(f.first[3], 20.0) * 1.5), 0)
                << kind;
        }
        // The whole view around the viewer, as a picture.
        EXPECT_GT(draw(nullptr, g_viewer[0], 0, g_viewer[2], 25000), 0);
        std::vector<unsigned char> rgb((size_t)kSize * kSize * 3);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        EXPECT_NE(IMG_write_png(rgb.data(), kSize, kSize, 3, &png), 0);
        dir.write("sample_tile.png", png);

        REN_hooks.viewer = nullptr;
        REN_bkgndtask::reset_queue();
        test_region_clear();
        EXPECT_FALSE(png.empty());
        EXPECT_EQ(demo.log().find("Object outside terrain"), std::string::npos);
        EXPECT_EQ(inflate_count, 0);
    }
}
