// The light extruder: light layers found or made with their groups, draw
// functions and visibility, the detached lights of placed objects filed by
// kind into ordinary or airport layers, ground-light quads, the size
// variation, and the light graphics state.

#include "engine/extrude_lights.h"

#include "engine/graphstate_lights.h"
#include "engine/graphstate_terrain.h"
#include "engine/layer.h"
#include "lights/light_draw.h"

#include "engine_tile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace
{

class ExtrudeLights : public EngineTile
{
  protected:
    void SetUp() override
    {
        EngineTile::SetUp();
        kept_.save(light_random.value, light_allow_shaders.value);
        light_allow_shaders.value = 0;
        auto def = [](int kind, float size, float w14) {
            REN_lightinfo l = {};
            l.kind = kind;
            REN_lightinfo_word(l, 4) = 0.25f; // red, or the normal's x in the list
            REN_lightinfo_word(l, 8) = size;
            REN_lightinfo_word(l, 10) = 0.5f;  // s
            REN_lightinfo_word(l, 11) = 0.25f; // t
            REN_lightinfo_word(l, 12) = 0.125f;
            REN_lightinfo_word(l, 13) = 0.0625f;
            REN_lightinfo_word(l, 14) = w14;
            return l;
        };
        g_light_info.defs["flash"] = def(light_kind_flashing, 2, 0);
        g_light_info.defs["dir"] = def(light_kind_directional, 3, -1);
        g_light_info.defs["ground"] = def(light_kind_ground, 1, 0);
        g_light_info.defs["ground_rev"] = def(light_kind_ground, 1, 1);
        main_layer = open_layer(1950);
    }
    void TearDown() override
    {
        kept_.restore();
        EngineTile::TearDown();
    }
    obj_mod_struct* lit_object(const std::string& name, const std::string& attrs,
                               const std::string& lights)
    {
        return object(name, attrs, lights);
    }
    // The tile's layers of a number, in list order.
    std::vector<REN_layer*> layers_of(int number)
    {
        std::vector<REN_layer*> out;
        for (REN_layer* l = deg->layers; l; l = l->next)
            if (l->number == number) out.push_back(l);
        return out;
    }
    static int kind_of(REN_layer* l)
    {
        return static_cast<REN_graphstate_lights*>(l->state)->light.kind;
    }
    // The first patch of a light extruder's only cell.
    static scene_patch_struct* first_patch(REN_extrude* ex)
    {
        for (REN_extrude::cell_node* head : ex->grid)
            if (head) return head->patch;
        return nullptr;
    }
    state_guard kept_;
    REN_layer* main_layer = nullptr;
};

} // namespace

// Six light layers: three ordinary ones numbered 1980 told apart by kind,
// airport flashing and directional at 1990 always shown, airport ground at
// 1929 never shown; without the shader path their lists live in memory and
// draw with the software functions of their kind.
TEST_F(ExtrudeLights, LightLayersWithoutShaders)
{
    REN_extrude_lights ex(4, 4, -half, -half, half, half, main_layer, deg, 0);
    ASSERT_EQ(ex.new_light_layers.size(), 6u);
    std::vector<REN_layer*> ordinary = layers_of(1980);
    ASSERT_EQ(ordinary.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(kind_of(ordinary[k]), k + 1);
        EXPECT_EQ(ordinary[k]->draw, light_funcs[k]);
        EXPECT_EQ(ordinary[k]->show, nullptr);
        EXPECT_EQ(ordinary[k]->group->storage, xdl_store_memory);
        EXPECT_EQ(ex.light_ex(k + 1, 0)->layer, ordinary[k]);
    }
    EXPECT_EQ(ordinary[0]->draw, REN_lights_draw_flashing);
    std::vector<REN_layer*> airport = layers_of(1990);
    ASSERT_EQ(airport.size(), 2u);
    for (REN_layer* l : airport)
        EXPECT_EQ(l->show, show_for_airports);
    std::vector<REN_layer*> ground = layers_of(1929);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0]->show, show_if_tex_lights_and_airport);
    EXPECT_EQ(ground[0]->draw, xdl_draw);
    EXPECT_EQ(show_for_airports(), 1);
    EXPECT_EQ(show_if_tex_lights_and_airport(), 0);
    ex.bucket_extrusion(deg, nullptr);
    for (REN_layer* l : ex.new_light_layers)
        EXPECT_EQ(l->group, nullptr);
    for (REN_layer* l : ordinary)
        EXPECT_EQ(l->group, nullptr) << "closed after filing";
    close_layer(main_layer);
}

// With the shader path the layers keep their own draw function and their
// groups are stream buffers.
TEST_F(ExtrudeLights, LightLayersWithShaders)
{
    light_allow_shaders.value = 1;
    if (!REN_lights_can_accelerate()) GTEST_SKIP() << "this GL has no light programs";
    REN_extrude_lights ex(4, 4, -half, -half, half, half, main_layer, deg, 0);
    for (REN_layer* l : layers_of(1980)) {
        EXPECT_EQ(l->draw, xdl_draw);
        EXPECT_EQ(l->group->storage, xdl_store_vbo_stream);
    }
    ex.bucket_extrusion(deg, nullptr);
    close_layer(main_layer);
}

// A light layer found with an open group keeps it: it is not given a new
// one, not listed, and not finalised by this extruder. A second extruder
// after filing finds the layers again and opens fresh groups.
TEST_F(ExtrudeLights, AFoundLayerKeepsItsOpenGroup)
{
    REN_graphstate_lights* gs = new REN_graphstate_lights;
    gs->set_for_light_type(light_kind_flashing, 0);
    REN_layer* open = deg->UTIL_find_build_layer(1980, gs, nullptr, 0);
    xdl_group* group = xdl_allocate_group(xdl_store_memory);
    open->group = group;
    {
        REN_extrude_lights ex(4, 4, -half, -half, half, half, main_layer, deg, 0);
        EXPECT_EQ(ex.new_light_layers.size(), 5u);
        EXPECT_EQ(open->draw, xdl_draw) << "a found layer keeps its draw function";
        EXPECT_EQ(ex.light_ex(1, 0)->layer, open);
        ex.bucket_extrusion(deg, nullptr);
        EXPECT_EQ(open->group, group);
    }
    EXPECT_EQ(layers_of(1980).size(), 3u);
    REN_extrude_lights again(4, 4, -half, -half, half, half, main_layer, deg, 0);
    EXPECT_EQ(again.new_light_layers.size(), 5u);
    EXPECT_EQ(layers_of(1980).size(), 3u) << "the layers are found again";
    again.bucket_extrusion(deg, nullptr);
    close_layer(open);
    close_layer(main_layer);
}

// Lights of an object of layer 1955 go to the airport layers 1990 and 1929,
// those of any other object to the layers 1980; the placement itself goes
// through the main extruder. An object without lights opens and resets no
// light group.
TEST_F(ExtrudeLights, LightsFiledByTheObjectsLayer)
{
    light_random.value = 0;
    const std::string lights = "LIGHT_NAMED flash 1 0 0\nLIGHT_NAMED dir 0 0 1\n"
                               "LIGHT_NAMED ground 0 0 0\n";
    obj_mod_struct* plain = lit_object("plain.obj", "", lights);
    obj_mod_struct* apt = lit_object("apt.obj", "ATTR_layer_group light_objects 0\n", lights);
    obj_mod_struct* dark = object("dark.obj");
    ASSERT_TRUE(plain && apt && dark);
    REN_extrude_lights ex(1, 1, -half, -half, half, half, main_layer, deg, 0);

    // A state left open by hand shows whether a placement sends 8 or 9.
    for (int kind = 1; kind <= 3; ++kind)
        ex.light_ex(kind, 0)->extrude_patch(REN_patch_begin_state, 99, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(ex.extrude_obj(10, 4, 20, 0, false, 0, dark), 4.0f);
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(ex.light_ex(kind, 0)->cur_state, 99) << "no code 8 or 9 without lights";
    EXPECT_EQ(first_patch(ex.light_ex(1, 0)), nullptr);

    EXPECT_FLOAT_EQ(ex.extrude_obj(10, 4, 20, 0, false, 0, plain), 4.0f);
    for (int kind = 1; kind <= 3; ++kind) {
        EXPECT_EQ(ex.light_ex(kind, 0)->cur_state, -1) << "reset after the lights";
        ASSERT_NE(first_patch(ex.light_ex(kind, 0)), nullptr) << kind;
        EXPECT_EQ(first_patch(ex.light_ex(kind, 1)), nullptr) << kind;
    }
    float out[3] = {};
    ex.extrude_obj_lonlat(-118.5, 34.5, 0, 0, apt, out);
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_NE(first_patch(ex.light_ex(kind, 1)), nullptr) << kind;

    // The flashing light: one point at the placed position with its words.
    scene_patch_struct* flash = first_patch(ex.light_ex(1, 0));
    EXPECT_EQ(flash->list->gl_prim, 0);
    EXPECT_EQ(flash->far2, -1);
    scene_patch_struct* ground = first_patch(ex.light_ex(3, 1));
    EXPECT_EQ(ground->list->gl_prim, REN_list_quads);
    EXPECT_EQ(ground->far2, 1000.0f * 1000.0f);

    std::vector<extrude_result_t> results;
    ex.bucket_extrusion(deg, &results);
    ex.sink_objects(deg, &results);
    EXPECT_EQ(results.size(), 6u + 3u) << "six light patches and three placements";
    const float* xyz;
    const float* st2;
    int vertices = 0;
    xdl_get_data(flash->list, &xyz, nullptr, nullptr, nullptr, &st2, nullptr, &vertices, nullptr,
                 nullptr);
    ASSERT_EQ(vertices, 1);
    EXPECT_FLOAT_EQ(xyz[0], 11);
    EXPECT_FLOAT_EQ(xyz[1], 4);
    EXPECT_FLOAT_EQ(xyz[2], 20);
    EXPECT_FLOAT_EQ(st2[0], 2.0f) << "size unchanged with no variation";
    close_layer(main_layer);
}

// Ground-light quads by heading, forwards and reversed; with a variation of
// 0 the sizes stay and the random generator is not drawn from, with 0.5 a
// size lies within 0.5 to 1.5 times.
TEST_F(ExtrudeLights, GroundQuadsAndSizeVariation)
{
    obj_mod_struct* fwd = lit_object("fwd.obj", "", "LIGHT_NAMED ground 0 0 0\n");
    obj_mod_struct* rev = lit_object("rev.obj", "", "LIGHT_NAMED ground_rev 0 0 0\n");
    obj_mod_struct* flash = lit_object("flash.obj", "", "LIGHT_NAMED flash 0 0 0\n");
    ASSERT_TRUE(fwd && rev && flash);
    struct Case {
        obj_mod_struct* obj;
        float first[3];
    } cases[] = {
        {fwd, {-1, 0, 1}}, // (x - a, z + a)
        {rev, {1, 0, -1}}, // (x + a, z - a)
    };
    for (const Case& c : cases) {
        REN_extrude_lights ex(1, 1, -half, -half, half, half, main_layer, deg, 0);
        ex.extrude_obj(0, 0, 0, 0, false, 0, c.obj);
        std::vector<extrude_result_t> results;
        ex.bucket_extrusion(deg, &results);
        scene_patch_struct* p = first_patch(ex.light_ex(3, 0));
        ASSERT_EQ(p, nullptr) << "filed";
        ASSERT_EQ(results.size(), 1u);
        scene_patch_struct* q = static_cast<scene_patch_struct*>(results[0].item);
        const float *xyz, *st;
        int vertices = 0;
        xdl_get_data(q->list, &xyz, nullptr, nullptr, &st, nullptr, nullptr, &vertices, nullptr,
                     nullptr);
        ASSERT_EQ(vertices, 4);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(xyz[k], c.first[k], 1e-5) << k;
        EXPECT_FLOAT_EQ(st[0], 0.5f + 0.125f);
        EXPECT_FLOAT_EQ(st[1], 0.25f);
        ex.sink_objects(deg, nullptr);
    }

    light_random.value = 0;
    srand(7);
    const int next = rand();
    srand(7);
    {
        REN_extrude_lights ex(1, 1, -half, -half, half, half, main_layer, deg, 0);
        ex.extrude_obj(0, 0, 0, 0, false, 0, flash);
        EXPECT_EQ(rand(), next) << "no random number drawn";
        ex.bucket_extrusion(deg, nullptr);
        ex.sink_objects(deg, nullptr);
    }
    light_random.value = 0.5f;
    for (int i = 0; i < 5; ++i) {
        REN_extrude_lights ex(1, 1, -half, -half, half, half, main_layer, deg, 0);
        ex.extrude_obj(0, 0, 0, 0, false, 0, flash);
        scene_patch_struct* p = first_patch(ex.light_ex(1, 0));
        std::vector<extrude_result_t> results;
        ex.bucket_extrusion(deg, &results);
        const float* st2;
        xdl_get_data(p->list, nullptr, nullptr, nullptr, nullptr, &st2, nullptr, nullptr, nullptr,
                     nullptr);
        EXPECT_GE(st2[0], 1.0f);
        EXPECT_LE(st2[0], 3.0f);
        ex.sink_objects(deg, nullptr);
    }
    close_layer(main_layer);
}

TEST_F(ExtrudeLights, LightGraphicsState)
{
    REN_graphstate_lights a, b, c;
    a.set_for_light_type(2, 1);
    b.set_for_light_type(2, 1);
    c.set_for_light_type(2, 0);
    REN_graphstate_terrain t;
    EXPECT_EQ(a.get_type(), gs_lights);
    EXPECT_EQ(a.matches(&b), 1);
    EXPECT_EQ(a.matches(&c), 0);
    EXPECT_EQ(a.matches(&t), 0);
    EXPECT_EQ(a.matches_base(0), 0);
    EXPECT_EQ(a.can_be_lit(), 0);
    REN_graphstate* copy = a.clone();
    EXPECT_TRUE(*static_cast<REN_graphstate_lights*>(copy) == a);
    EXPECT_NE(copy, &a);
    delete copy;
    a.dump();
    EXPECT_NE(log().find("light type = 2 airport 1"), std::string::npos);
    a.setup_world(0, 0);
    a.setup_reset();
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    close_layer(main_layer);
}
