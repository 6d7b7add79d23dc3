// Drawing the layers of a generated tile with plot_group_layers, timed in
// each iteration beside a frame that only clears and presents (the counter
// "x_clear" is the ratio of their medians), on Mesa's software renderer
// through an offscreen window of 1024 x 768.
//
// The tile is 4 x 4 km with a culling tree of depth 5: ten terrain layers
// (numbers 5 to 14, each its own textures and projection) of 400 patches
// each, every patch a small grid of triangles on gently rolling ground, seen
// in perspective from 300 m above one corner. The cull nodes are marked from
// the camera once, as the culling pass would.
#include "engine/degree.h"
#include "engine/graphstate_terrain.h"
#include "engine/layer.h"
#include "engine/layer_draw.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "ui/interface_space.h"

#include "bench_support.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

const int kLayers = 10;
const int kPatchesPerSide = 20; // per layer: 20 x 20 patches of 200 m
const float kTile = 4000;
REN_region region;
xcam_class view;

float ground(float x, float z)
{
    return 20.0f * std::sin(x * 0.003f) * std::cos(z * 0.002f);
}

// A texture of its own for each layer: a checker in the layer's colour.
void make_texture(int slot, int layer)
{
    unsigned char px[16 * 16 * 3];
    for (int i = 0; i < 16 * 16; ++i) {
        const bool dark = ((i % 16) / 4 + (i / 16) / 4) % 2;
        px[i * 3 + 0] = (unsigned char)(dark ? 40 : 60 + 19 * layer);
        px[i * 3 + 1] = (unsigned char)(dark ? 60 : 200 - 10 * layer);
        px[i * 3 + 2] = (unsigned char)(dark ? 30 : 80);
    }
    glBindTexture(GL_TEXTURE_2D, (GLuint)slot);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    if ((int)tman.refs.size() <= slot) tman.refs.resize((size_t)slot + 1);
    tman.refs[(size_t)slot].tex_name = (unsigned)slot;
    tman.refs[(size_t)slot].format = GL_RGB;
    tman.refs[(size_t)slot].load_time = tex_load_now;
}

// A patch of 4 x 4 cells of 50 m: triangles with normals, in its layer's group.
scene_patch_struct* make_patch(xdl_group* g, float x0, float z0)
{
    xdl* list = xdl_allocate(g, GL_TRIANGLES, 1, 0, 0, 0);
    const float cell = 50;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float xa = x0 + i * cell, za = z0 + j * cell;
            float xyz[12] = {xa,
                             ground(xa, za),
                             za,
                             xa,
                             ground(xa, za + cell),
                             za + cell,
                             xa + cell,
                             ground(xa + cell, za),
                             za,
                             xa + cell,
                             ground(xa + cell, za + cell),
                             za + cell};
            float n[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
            xdl_add_command(list, GL_TRIANGLE_STRIP, 4, xyz, n, nullptr, nullptr, nullptr);
        }
    xdl_finish(list);
    scene_patch_struct* p = new scene_patch_struct(list);
    p->x = x0 + 100;
    p->y = 0;
    p->z = z0 + 100;
    p->radius = 150;
    p->near2 = 0;
    p->far2 = -1;
    return p;
}

// What the culling pass writes: each node's squared distance, -1 out of view.
int mark_nodes(REN_cull_node* n, const double* eye)
{
    if (!n) return 0;
    if (n->sphere[3] == 0 || !REN_sphere_visible(&view, n->sphere)) {
        n->dist2 = -1;
        return 0;
    }
    const double dx = eye[0] - n->sphere[0], dy = eye[1] - n->sphere[1], dz = eye[2] - n->sphere[2];
    const double d = std::max(0.0, std::sqrt(dx * dx + dy * dy + dz * dz) - n->sphere[3]);
    n->dist2 = d * d;
    int count = 1;
    for (REN_cull_node* c : n->child)
        count += mark_nodes(c, eye);
    return count;
}

bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_gl_window("layer drawing", 1024, 768)) return false;
    mnw.x_res = 1024;
    mnw.y_res = 768;
    glViewport(0, 0, 1024, 768);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 1e5f);
    glFogf(GL_FOG_END, 2e5f);
    glEnable(GL_CULL_FACE);

    REN_degree* deg = new REN_degree;
    deg->cull.reset(5, 0, -100, 0, kTile, 100, kTile);
    region.degrees.push_back(deg);
    const float size = kTile / kPatchesPerSide;
    for (int l = 0; l < kLayers; ++l) {
        make_texture(100 + l, l);
        ogl_proj_struct proj;
        proj.s_size = 100.0f + 20 * l;
        proj.t_size = 120.0f + 10 * l;
        REN_graphstate_terrain* s = new REN_graphstate_terrain;
        s->set_for_terrain(100 + l, 0, 0, 0, l > 0, 0, 0, &proj, nullptr);
        REN_layer* layer = deg->UTIL_find_build_layer(5 + l, s, nullptr, 1);
        xdl_group* g = xdl_allocate_group(xdl_store_memory);
        for (int i = 0; i < kPatchesPerSide; ++i)
            for (int j = 0; j < kPatchesPerSide; ++j) {
                scene_patch_struct* p = make_patch(g, i * size, j * size);
                double sphere[4] = {p->x, p->y, p->z, p->radius};
                deg->cull.insert(sphere, p->far2, p, &layer->patches);
            }
        xdl_finalize_group(g);
    }
    view.SetupPerspective(60, 1024.0 / 768.0, 1, 10000);
    view.LookAtPtFromPt(-100, 300, -100, 1500, 0, 1500, 0, 1, 0);
    view.fetch_modelview = 0;
    double eye[3];
    view.CalcLocation(eye);
    deg->visible = mark_nodes(deg->cull.root, eye);
    state = deg->visible > 0 ? 1 : 2;
    return state == 1;
}

void BM_tile_layers(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window, or the tile is out of view");
        return;
    }
    time_beside_clear(state, [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(view.proj_matrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(view.mv_matrix);
        num_patch_draw.value = 0;
        plot_group_layers(&region, 0, 59, 0, 0, 0, &view);
    });
    state.counters["patches_drawn"] = num_patch_draw.value;
    state.counters["layers"] = kLayers;
}

} // namespace

BENCHMARK(BM_tile_layers)->UseManualTime()->Unit(benchmark::kMillisecond);
