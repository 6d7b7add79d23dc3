/*
 * Builds the terrain of one ENV tile into a degree: textures, edges, bounds, trees and drawable
 * patches. read_ENV_file opens the tile and read_ENV_mem parses it in full before running the
 * build passes. The passes hand their results on through the program-wide grid arrays, so their
 * order is fixed: vertices get textures and normals, cells get layers, layers get coordinates, and
 * one drawing layer is then built per texture and border pair. Because these arrays and
 * texref_rank are shared, two tiles can't be built at the same time.
 */
#include "scenery/env_load.h"

#include "scenery/dsf_load.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/graphstate_terrain.h"
#include "engine/graphstate_water.h"
#include "engine/layer.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "foundation/xtime.h"
#include "gfx/display_list.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"
#include "platform/install.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

// Texture slot to the rank of the first land use found with it. vertex_pass fills it,
// sort_by_landuse reads it, and read_ENV_mem empties it after each tile it builds.
std::map<int, int> texref_rank;

namespace
{

const int terrain_layer_number = 5;
const int cull_levels = 7;
const int ytest_levels = 10;
const float box_margin = 100.0f;
const int edge_band = 10; // vertices along each edge that give the bounds

const int surface_water = 1;
const int surface_ground = 11;

// Load flags of the textures.
const int custom_tex_flags = tex_color_file_rgba | tex_flag_mipmap | tex_flag_clamp;
const int land_use_tex_flags = tex_color_rgb | tex_flag_mipmap;
const int border_tex_flags = tex_color_alpha | tex_flag_mipmap;

// Blocks of cells per patch: Earth 15 x 20 (10 x 10 blocks), Mars 16 x 16.
const int block_cols[2] = {15, 16};
const int block_rows[2] = {20, 16};

// Corner bits and the corners' grid offsets, SW, NW, NE, SE.
const int corner_di[env_corners] = {0, 0, 1, 1};
const int corner_dj[env_corners] = {0, 1, 1, 0};

// One drawing layer's key. custom takes no part in either comparison, so a custom texture and a
// borderless land use on the same slot are one type, and a set keeps whichever was inserted first.
struct terrain_type {
    unsigned char custom = 0;
    int tex = 0;
    int border = 0;
    bool operator<(const terrain_type& o) const
    {
        return tex != o.tex ? tex < o.tex : border < o.border;
    }
    bool operator==(const terrain_type& o) const { return tex == o.tex && border == o.border; }
};

struct cell_layer {
    int tex = 0, border = 0, pattern = 0;
};

bool is_water_use(int use)
{
    return use == env_water_use || use == env_unknown_use;
}

// [SECTION] Grid decoding

void decode_grid(const ENV_tile& t)
{
    for (int j = 0; j <= t.jmax; ++j)
        for (int i = 0; i <= t.imax; ++i) {
            // The file runs row by row while the store runs column by column: Earth vertex (2, 3)
            // is entry 3 * 151 + 2 = 455 in the file and 2 * 201 + 3 = 405 in the store.
            const ENV_vertex& v = t.grid[(size_t)j * (size_t)(t.imax + 1) + (size_t)i];
            const int e = env_index(i, j);
            const ENV_terrain_code code = ENV_decode_terrain(v.ter_code);
            land_use7[e] = code.land_use;
            ter_body_id7[e] = code.body;
            for (int k = 0; k < env_layers; ++k)
                for (int c = 0; c < env_corners; ++c)
                    color_st7[e][k][c][0] = color_st7[e][k][c][1] = alpha_st7[e][k][c][0] =
                        alpha_st7[e][k][c][1] = 0.0f;
            ENV_piece_st(code, color_st7[e][0]); // class 0 leaves the zeros
            double lat = v.lat, lon = v.lon;
            // Edge vertices are moved to the exact degree before conversion, because decoded
            // positions may be off by up to 0.001 degree and the tile should reach its borders
            // exactly.
            if (i == 0) lon = t.lon;
            if (i == t.imax) lon = t.lon + 1;
            if (j == 0) lat = t.lat;
            if (j == t.jmax) lat = t.lat + 1;
            // Taken after the snap, so at a corner the key is the whole degree. vertex_pass passes
            // these keys to handle_edge.
            if (i == 0) left_key[j] = (float)lat;
            if (i == t.imax) right_key[j] = (float)lat;
            if (j == 0) bottom_key[i] = (float)lon;
            if (j == t.jmax) top_key[i] = (float)lon;
            double p[3];
            DSF_LonLatToLocal(lon, lat, v.elevation, p);
            for (int k = 0; k < 3; ++k)
                plane_xyz7[e][k] = (float)p[k];
            // Clears what the last tile left. load_custom_textures writes layer 0 afterwards, so
            // it has to run after this pass.
            for (int k = 0; k < env_layers; ++k)
                plane_tex_ref7[e][k] = plane_bor_ref7[e][k] = 0;
        }
}

void load_custom_textures(const ENV_tile& t, REN_degree* degree, const std::string& package)
{
    OGL_setstate(1, 1, 3, 4, 9, 11);
    for (int k = 0; k < (int)t.custom_names.size(); ++k) {
        const std::string& name = t.custom_names[(size_t)k];
        // The name comes from the tile file and becomes part of a path, so it is checked before
        // use. An empty name is an unused place.
        if (name.empty() || !data_path_allowed(name)) continue;
        const int slot = tman.load_texture(tex_fail_scenery, 0, custom_tex_flags, tex_load_deferred,
                                           package + "custom terrain textures/" + name + ".png");
        // Without a slot the cells keep texture 0, and texture_coordinates then leaves them with
        // water alone.
        if (!slot) continue;
        degree->textures.push_back(slot);
        tman.start_use_tex(slot);
        // A cell is stored at its south-west vertex, so the last column and row own none and the
        // loops stop before them.
        for (int i = 0; i < t.imax; ++i)
            for (int j = 0; j < t.jmax; ++j)
                if (land_use7[env_index(i, j)] == env_custom_first + k)
                    plane_tex_ref7[env_index(i, j)][0] = (unsigned short)slot;
    }
}

// [SECTION] Terrain

struct env_build {
    const ENV_tile* t;
    REN_degree* degree;
    std::map<int, std::pair<int, int>> tex_cache; // land use -> texture, border
    std::map<int, terrain_type> use_types;        // land use -> its type
};

void vertex_pass(env_build& b)
{
    const ENV_tile& t = *b.t;
    auto P = [&](int i, int j) {
        // Clamping makes the differences below one-sided at the tile's edges, where no neighbour
        // is at hand.
        return plane_xyz7[env_index(std::min(std::max(i, 0), t.imax),
                                    std::min(std::max(j, 0), t.jmax))];
    };
    for (int i = 0; i <= t.imax; ++i)
        for (int j = 0; j <= t.jmax; ++j) {
            const int e = env_index(i, j);
            float a[3], c[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = P(i + 1, j)[k] - P(i - 1, j)[k];
                c[k] = P(i, j + 1)[k] - P(i, j - 1)[k];
            }
            // Makes the relief look steeper in the lighting: a rise of 20 over 200 metres gives
            // the normal of a rise of 40. Only the normal changes, not the position.
            a[1] *= 2.0f; // the slopes count double
            c[1] *= 2.0f;
            // The cross product of the eastward and northward differences, in the order that
            // points up. On flat ground a = (200, 0, 0) and c = (0, 0, -200) give (0, 40000, 0),
            // which normalises to (0, 1, 0).
            float n[3] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2],
                          a[0] * c[1] - a[1] * c[0]};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Coinciding or non-finite positions have no usable normal; straight up is stored
            // instead of the NaN a division would give.
            if (len > 0 && std::isfinite(len)) {
                for (float& v : n)
                    v /= len;
            } else {
                n[0] = 0, n[1] = 1, n[2] = 0;
            }
            for (int k = 0; k < 3; ++k)
                plane_nrm7[e][k] = n[k];
            // Follows the normal's storing because the edge call is handed it. North and south
            // edges are keyed by longitude, east and west by latitude, and a corner vertex is
            // reported to both of its edges.
            if (j == t.jmax) b.degree->handle_edge(2, top_key[i], 0, plane_xyz7[e], plane_nrm7[e]);
            if (i == t.imax)
                b.degree->handle_edge(4, 0, right_key[j], plane_xyz7[e], plane_nrm7[e]);
            if (j == 0) b.degree->handle_edge(6, bottom_key[i], 0, plane_xyz7[e], plane_nrm7[e]);
            if (i == 0) b.degree->handle_edge(0, 0, left_key[j], plane_xyz7[e], plane_nrm7[e]);

            int use = land_use7[e];
            // Written back to the grid too, so that mostly_water later counts these vertices as
            // water. As the table reader refuses codes above 97, uses 98 to 999 normally end up
            // here. Custom uses from 1000 on are left alone.
            if (use < env_custom_first && !landuse_path.count(use))
                use = land_use7[e] = env_unknown_use;
            // Tested before the table lookup, so water uses load no texture even when the table
            // lists them. Custom uses match neither branch and keep the slot from
            // load_custom_textures.
            if (is_water_use(use)) {
                plane_tex_ref7[e][0] = env_water_tex;
                plane_bor_ref7[e][0] = 0;
            } else if (use < env_custom_first) {
                auto it = b.tex_cache.find(use);
                // The first vertex of a use loads its texture and its border mask, the same base
                // name with _C; later vertices take the pair from the cache.
                if (it == b.tex_cache.end()) {
                    const std::string& base = landuse_path[use];
                    const int tex = tman.load_texture(tex_fail_instrument, 0, land_use_tex_flags,
                                                      tex_load_now, base + ".png");
                    const int border = tman.load_texture(tex_fail_instrument, 0, border_tex_flags,
                                                         tex_load_now, base + "_C.png");
                    it = b.tex_cache.emplace(use, std::make_pair(tex, border)).first;
                }
                plane_tex_ref7[e][0] = (unsigned short)it->second.first;
                plane_bor_ref7[e][0] = (unsigned short)it->second.second;
            }
            if (!b.use_types.count(use)) {
                terrain_type ty;
                ty.tex = plane_tex_ref7[e][0];
                ty.border = plane_bor_ref7[e][0];
                b.use_types[use] = ty;
            }
            const int rank = landuse_rank[use]; // a land use the table lacks: rank 0
            // Several land uses can share a slot, as both water uses do. The first one met, going
            // north along each column from the west, sets the rank.
            if (!texref_rank.count(plane_tex_ref7[e][0])) texref_rank[plane_tex_ref7[e][0]] = rank;
        }
}

// More than half of the 3 x 3 vertices about (i, j), clamped to the grid,
// are water.
bool mostly_water(const ENV_tile& t, int i, int j)
{
    int count = 0;
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
            const int ii = std::min(std::max(i + di, 0), t.imax);
            const int jj = std::min(std::max(j + dj, 0), t.jmax);
            if (is_water_use(land_use7[env_index(ii, jj)])) ++count;
        }
    // True from 5 of 9 on, as 4 / 9 is 0.44. At the grid's edge a clamped vertex counts more than
    // once: about (0, 0) that vertex alone gives four of the nine.
    return count / 9.0 > 0.5;
}

// Whether a diagonal pattern stays whole for the body code.
bool diagonal_stays(const ENV_tile& t, int pattern, int body, int i, int j)
{
    // Pattern 13 covers NW and SE, pattern 14 SW and NE. Bodies 2 and 6 keep the first joined, 1
    // and 5 the second, while 0 and 4 keep either one only where water prevails.
    if (pattern == 13 && (body == 2 || body == 6)) return true;
    if (pattern == 14 && (body == 1 || body == 5)) return true;
    return (body == 0 || body == 4) && mostly_water(t, i, j);
}

void cell_layers(const ENV_tile& t)
{
    // Both loops must ascend. A cell overwrites layer 0 of its south-west vertex, which until then
    // holds the vertex's own texture; going up, the corners a cell reads to its north and east
    // have not been overwritten yet.
    for (int i = 0; i < t.imax; ++i)
        for (int j = 0; j < t.jmax; ++j) {
            const int e = env_index(i, j);
            int tex[env_corners], bor[env_corners];
            bool custom = false;
            for (int c = 0; c < env_corners; ++c) {
                const int v = env_index(i + corner_di[c], j + corner_dj[c]);
                tex[c] = plane_tex_ref7[v][0];
                bor[c] = plane_bor_ref7[v][0];
                if (land_use7[v] >= env_custom_first) custom = true;
            }
            // A cell of one texture needs no blending, and one touching a custom land use gets
            // none. Layer 0 stays as it is and the overlays are cleared.
            if (custom || (tex[0] == tex[1] && tex[1] == tex[2] && tex[2] == tex[3])) {
                for (int k = 0; k < env_layers; ++k) {
                    if (k) plane_tex_ref7[e][k] = 0;
                    plane_bor_ref7[e][k] = 0;
                }
                continue;
            }
            // Sorts the corner textures by rank, so the lowest becomes the base and higher ones
            // are laid over it. Textures of equal rank count as the same key, and the one from the
            // earlier corner stays.
            std::map<int, int, sort_by_landuse> by_rank; // texture -> border
            for (int c = 0; c < env_corners; ++c)
                by_rank.emplace(tex[c], bor[c]);
            cell_layer L[env_layers];
            int k = 0;
            for (const auto& tb : by_rank) {
                L[k].tex = tb.first;
                L[k].border = k ? tb.second : 0;
                if (k) {
                    int corners = 0;
                    for (int c = 0; c < env_corners; ++c)
                        if (tex[c] == tb.first) corners |= 1 << c;
                    L[k].pattern = ENV_pattern_of_corners(corners);
                }
                // Four corners give at most four textures, so the break only guards the array's
                // end.
                if (++k == env_layers) break;
            }
            const int body = ter_body_id7[e];
            // Diagonals of the first two overlays that don't stay split into
            // their two corners, the second after the first.
            for (int o = 1; o <= 2; ++o) {
                const int p = L[o].pattern;
                if (!L[o].tex || (p != 13 && p != 14) || diagonal_stays(t, p, body, i, j)) continue;
                const cell_layer first = {L[o].tex, L[o].border, p == 13 ? 8 : 7};
                const cell_layer second = {L[o].tex, L[o].border, p == 13 ? 6 : 5};
                if (o == 1) {
                    // Nothing is lost by the move: a diagonal overlay takes two corners and the
                    // base at least one, so at most one other texture exists and L[3] is still
                    // empty. After the split, L[2] has a single-corner pattern, and the second
                    // round passes over it.
                    L[3] = L[2];
                    L[1] = first;
                    L[2] = second;
                } else {
                    L[2] = first;
                    L[3] = second;
                }
            }
            // The base's own diagonal.
            int base_corners = 0;
            for (int c = 0; c < env_corners; ++c)
                if (tex[c] == L[0].tex) base_corners |= 1 << c;
            // Runs after the splits and overrides them. With the base at SW and NE (bits 1 and 4)
            // and body 3, the first overlay gets pattern 13 and so joins NW and SE, whichever of
            // them it held before.
            if (base_corners == (1 | 4) && body != 0 && body != 1 && body != 5) L[1].pattern = 13;
            if (base_corners == (2 | 8) && body != 0 && body != 2 && body != 6) L[1].pattern = 14;
            for (int l = 0; l < env_layers; ++l) {
                plane_tex_ref7[e][l] = (unsigned short)L[l].tex;
                plane_bor_ref7[e][l] = (unsigned short)(l ? L[l].border : 0);
                // Only overlays with a texture have a border mask to address; other layers keep
                // the zeros from decode_grid.
                if (l && L[l].tex) st_of_border_texes(L[l].pattern, alpha_st7[e][l]);
            }
        }
}

void texture_coordinates(const ENV_tile& t)
{
    for (int i = 0; i < t.imax; ++i)
        for (int j = 0; j < t.jmax; ++j) {
            const int e = env_index(i, j);
            // Custom textures move up to layer 1 with a water base under them, taking along the
            // piece coordinates that decode_grid stored in layer 0. drawing_order and build_layer
            // rely on this place.
            if (land_use7[e] >= env_custom_first) {
                plane_tex_ref7[e][1] = plane_tex_ref7[e][0];
                plane_bor_ref7[e][1] = 0;
                for (int c = 0; c < env_corners; ++c)
                    for (int s = 0; s < 2; ++s)
                        color_st7[e][1][c][s] = color_st7[e][0][c][s];
                plane_tex_ref7[e][0] = env_water_tex;
                plane_bor_ref7[e][0] = 0;
                continue;
            }
            // The shift depends on the row alone, so neighbours within a row still join, while the
            // rows start at different places and the repetition shows less.
            const int r = (int)(randrat[j % randrat_count] * 11);
            for (int k = 0; k < env_layers; ++k) {
                const int tex = plane_tex_ref7[e][k];
                if (!tex || tex == env_water_tex) continue;
                // Scales s by the texture's proportions and stays 1 when the size is not known.
                // With q 0.25, column 2 and shift 3, the cell runs from s = 1.25 to 1.5, where
                // column 3 goes on; t spans 0 to 1 in each cell.
                float q = 1.0f;
                if (tex < (int)tman.refs.size() && tman.refs[(size_t)tex].tex_w > 0)
                    q = tman.refs[(size_t)tex].tex_h / tman.refs[(size_t)tex].tex_w;
                const float a = q * (float)(i + r), c = q * (float)(i + r + 1);
                const float st[env_corners][2] = {{a, 0}, {a, 1}, {c, 1}, {c, 0}};
                for (int n = 0; n < env_corners; ++n)
                    for (int s = 0; s < 2; ++s)
                        color_st7[e][k][n][s] = st[n][s];
            }
        }
}

// The layer list: base layers by rank, then border layers by rank, then the
// custom textures.
std::vector<terrain_type> drawing_order(const env_build& b)
{
    const ENV_tile& t = *b.t;
    std::map<int, terrain_type> rank_order;
    for (const auto& ur : landuse_rank) {
        auto it = b.use_types.find(ur.first);
        if (it != b.use_types.end()) rank_order.emplace(ur.second, it->second);
    }
    std::map<terrain_type, int> lowest;
    for (const auto& rt : rank_order)
        lowest.emplace(rt.second, rt.first); // ranks ascend: the first is the lowest
    // What the cells really use. A land use may occur only at vertices that own no cell, or have
    // its texture covered by a merge, and then needs no layer.
    std::set<terrain_type> used;
    bool base_water = false;
    for (int i = 0; i < t.imax; ++i)
        for (int j = 0; j < t.jmax; ++j) {
            const int e = env_index(i, j);
            if (land_use7[e] >= env_custom_first) {
                terrain_type ty;
                ty.custom = 1;
                ty.tex = plane_tex_ref7[e][1];
                used.insert(ty);
                continue;
            }
            if (plane_tex_ref7[e][0] == env_water_tex) base_water = true;
            for (int k = 0; k < env_layers; ++k) {
                terrain_type ty;
                ty.tex = plane_tex_ref7[e][k];
                ty.border = plane_bor_ref7[e][k];
                used.insert(ty);
            }
        }
    std::map<int, terrain_type> ranks;
    for (const auto& tr : lowest)
        ranks.emplace(tr.second, tr.first);
    // Custom cells have a water base too but skip the test above. Without this entry a tile whose
    // only water lies under custom textures would have no water layer. Rank -1 puts it before the
    // land uses, whose ranks start at 0.
    if (!base_water) {
        terrain_type water;
        water.tex = env_water_tex;
        used.insert(water);
        ranks.emplace(-1, water);
    }
    std::vector<terrain_type> list;
    auto add = [&](const terrain_type& ty) {
        if (std::find(list.begin(), list.end(), ty) == list.end()) list.push_back(ty);
    };
    for (const auto& rt : ranks) {
        terrain_type base = rt.second;
        // The first pass looks for the type without its border. A land use with texture 12 and
        // border 13 can thus give two layers: (12, 0) here and (12, 13) in the second pass, after
        // the bases.
        base.border = 0;
        auto it = used.find(base);
        if (it != used.end()) add(*it);
    }
    for (const auto& rt : ranks)
        if (rt.second.border && used.count(rt.second)) add(rt.second);
    // A custom texture that also ranks as a land use is drawn once.
    for (const terrain_type& ty : used)
        if (ty.custom) add(ty);
    return list;
}

void set_bounds(const ENV_tile& t, REN_degree* d)
{
    float x0 = 9.9e9f, x1 = -9.9e9f, z0 = 9.9e9f, z1 = -9.9e9f;
    for (int i = 0; i <= t.imax; ++i)
        for (int j = 0; j <= t.jmax; ++j) {
            // Skips the interior: on Earth, columns 0 to 9 and 141 to 150 count, and rows 0 to 9
            // and 191 to 200.
            if (!(i < edge_band || i > t.imax - edge_band || j < edge_band ||
                  j > t.jmax - edge_band))
                continue;
            const float* p = plane_xyz7[env_index(i, j)];
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            z0 = std::min(z0, p[2]);
            z1 = std::max(z1, p[2]);
        }
    const float y0 = (float)DSF_SeaLevelY(x0, z0), y1 = (float)DSF_SeaLevelY(x1, z1);
    if (!DSF_TreesEmpty(d)) {
        // Terrain of an earlier package's overlay is filed already: the
        // trees keep their box and the degree's box takes this tile's in.
        d->box[0] = std::min(d->box[0], x0);
        d->box[1] = std::max(d->box[1], x1);
        d->box[2] = std::min(d->box[2], y0);
        d->box[3] = std::max(d->box[3], y1);
        d->box[4] = std::min(d->box[4], z0);
        d->box[5] = std::max(d->box[5], z1);
        return;
    }
    // The box is ordered by axis, low then high, whereas the trees below take the three lows first
    // and then the three highs.
    const float box[6] = {x0, x1, y0, y1, z0, z1};
    std::copy(box, box + 6, d->box);
    const float m = box_margin;
    // Sized before build_layer files patches and triangles into them. The margin leaves room for
    // terrain reaching beyond the edge positions and sea level.
    d->cull.reset(cull_levels, x0 - m, y0 - m, z0 - m, x1 + m, y1 + m, z1 + m);
    d->terrain_tree.reset(ytest_levels, x0 - m, y0 - m, z0 - m, x1 + m, y1 + m, z1 + m);
    d->hard_tree.reset(ytest_levels, x0 - m, y0 - m, z0 - m, x1 + m, y1 + m, z1 + m);
}

// The top base layer of a cell: no border, and nothing drawn over it in the
// cell except border layers.
bool top_base(int e, int k)
{
    if (plane_bor_ref7[e][k]) return false;
    // Picks one ground surface per cell for the terrain tree. In a custom cell the water base
    // fails here since a borderless layer 1 lies on it, and layer 1 passes; in a blended cell the
    // base passes under its bordered overlays.
    return k == env_layers - 1 || !plane_tex_ref7[e][k + 1] || plane_bor_ref7[e][k + 1];
}

// Makes the layer of one texture and border pair and fills it with one patch per block of cells
// that uses the pair. set_bounds must have run, since the patches and triangles go into the
// degree's trees.
void build_layer(const ENV_tile& t, REN_degree* d, const terrain_type& ty)
{
    REN_graphstate* state;
    if (ty.tex == env_water_tex) {
        state = new REN_graphstate_water;
    } else {
        REN_graphstate_terrain* ts = new REN_graphstate_terrain;
        ts->set_for_terrain(ty.tex, 0, 0, ty.border, ty.border ? 1 : 0, 0, 0, nullptr, nullptr);
        state = ts;
    }
    REN_layer* layer = d->UTIL_find_build_layer(terrain_layer_number, state, nullptr, 1);
    layer->group = xdl_allocate_group(xdl_store_vbo_stream);
    const int surface = ty.tex == env_water_tex ? surface_water : surface_ground;
    layer->surface = surface;
    layer->st_count = 2;
    layer->rgba_count = 0;
    // Floats per vertex: 3 position, 3 normal and two coordinate pairs of 2.
    layer->vertex_size = 10;

    const int bw = block_cols[t.planet], bh = block_rows[t.planet];
    std::vector<float> xyz, nrm, st, st2, tris;
    for (int bi = 0; bi * bw < t.imax; ++bi)
        for (int bj = 0; bj * bh < t.jmax; ++bj) {
            xyz.clear(), nrm.clear(), st.clear(), st2.clear(), tris.clear();
            for (int i = bi * bw; i < std::min(t.imax, (bi + 1) * bw); ++i)
                for (int j = bj * bh; j < std::min(t.jmax, (bj + 1) * bh); ++j) {
                    const int e = env_index(i, j);
                    for (int k = 0; k < env_layers; ++k) {
                        if (plane_tex_ref7[e][k] != ty.tex || plane_bor_ref7[e][k] != ty.border)
                            continue;
                        static const int order[6] = {0, 1, 3,
                                                     1, 2, 3}; // (SW, NW, SE), (NW, NE, SE)
                        // An index rather than an iterator, because the inserts below may move the
                        // vector's storage.
                        const size_t first = xyz.size();
                        for (int c : order) {
                            // Position and normal belong to the vertex, but the coordinates belong
                            // to the cell and its layer. Neighbouring cells differ in them, so
                            // each cell writes out six vertices of its own.
                            const int v = env_index(i + corner_di[c], j + corner_dj[c]);
                            xyz.insert(xyz.end(), plane_xyz7[v], plane_xyz7[v] + 3);
                            nrm.insert(nrm.end(), plane_nrm7[v], plane_nrm7[v] + 3);
                            st.insert(st.end(), color_st7[e][k][c], color_st7[e][k][c] + 2);
                            st2.insert(st2.end(), alpha_st7[e][k][c], alpha_st7[e][k][c] + 2);
                        }
                        // Copies the 18 floats just added. Blended overlays lie on the same
                        // surface and would only file it twice.
                        if (top_base(e, k))
                            tris.insert(tris.end(), xyz.begin() + (long)first, xyz.end());
                    }
                }
            // Most types occur in some blocks only; the others get no display list and no patch.
            if (xyz.empty()) continue;
            if (!tris.empty())
                d->terrain_tree.add_tris(tris.data(), tris.data() + tris.size(), surface,
                                         terrain_layer_number);
            xdl* list = xdl_allocate(layer->group, GL_TRIANGLES, 1, 0, 1, 1);
            scene_patch_struct* patch = new scene_patch_struct(list);
            patch->near2 = 0;
            patch->far2 = -1;
            const int n = (int)(xyz.size() / 3);
            xdl_add_command(list, GL_TRIANGLES, n, xyz.data(), nrm.data(), nullptr, st.data(),
                            st2.data());
            xdl_finish(list);
            float lo[3] = {9.9e9f, 9.9e9f, 9.9e9f}, hi[3] = {-9.9e9f, -9.9e9f, -9.9e9f};
            for (size_t v = 0; v < xyz.size(); v += 3)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], xyz[v + (size_t)k]);
                    hi[k] = std::max(hi[k], xyz[v + (size_t)k]);
                }
            patch->x = (lo[0] + hi[0]) * 0.5f;
            patch->y = (lo[1] + hi[1]) * 0.5f;
            patch->z = (lo[2] + hi[2]) * 0.5f;
            const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
            // Half the diagonal of the box about its centre, which encloses all of the block's
            // vertices: a box of 30 x 0 x 40 gives 25.
            patch->radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
            double sphere[4] = {patch->x, patch->y, patch->z, patch->radius};
            d->cull.insert(sphere, -1.0, patch, &layer->patches);
        }
}

} // namespace

bool sort_by_landuse::operator()(int a, int b) const
{
    // The lookup enters a slot it lacks with rank 0. vertex_pass has ranked the layer 0 slot of
    // every vertex before cell_layers sorts, so there the ranks exist.
    return texref_rank[a] < texref_rank[b];
}

// Maps the set of corners an overlay holds to its border pattern. SW and NW give 1 + 2 = 3 and so
// pattern 2; NW and SE give 10 and pattern 13. No corner and all four give 0, for which there is
// no mask.
int ENV_pattern_of_corners(int corners)
{
    // Corner bits SW 1, NW 2, NE 4, SE 8.
    static const int patterns[16] = {0, 7, 8, 2, 5, 14, 3, 10, 6, 1, 13, 9, 4, 12, 11, 0};
    return patterns[corners & 15];
}

// The mask texture is a sheet of 8 columns and 2 rows, one cell per pattern. Pattern 8 lies at
// column 4, row 1, so s runs from 0.5 to 0.625 and t from 0.5 to 1. Outside 1 to 14, st is left as
// it was.
int st_of_border_texes(int pattern, float st[env_corners][2])
{
    static const int cells[15][2] = {{0, 0}, {3, 0}, {6, 1}, {3, 1}, {5, 1}, {7, 0}, {7, 1}, {4, 0},
                                     {4, 1}, {2, 0}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
    if (pattern < 1 || pattern > 14) return 0;
    const float c = (float)cells[pattern][0], r = (float)cells[pattern][1];
    const float v[env_corners][2] = {
        {c / 8, r / 2}, {c / 8, (r + 1) / 2}, {(c + 1) / 8, (r + 1) / 2}, {(c + 1) / 8, r / 2}};
    for (int k = 0; k < env_corners; ++k) {
        st[k][0] = v[k][0];
        st[k][1] = v[k][1];
    }
    return 1;
}

// Returns 0 when the data is no ENV tile, 1 when a tile was refused and 2 when it was built.
// Parsing comes first and whole, so the first two cases leave the degree untouched.
int read_ENV_mem(const unsigned char* data, size_t size, const std::string& path, int lat, int lon,
                 REN_degree* degree, const std::string& package)
{
    const unsigned long long t0 = xtim_class::microsecs();
    ENV_tile t;
    std::string problem;
    const int parsed = ENV_parse(data, size, lat, lon, atmo.planet, &t, &problem);
    if (parsed == env_absent) {
        // A file in a tile's place that is no ENV tile: said, and left out.
        DSF_NonFatalError(DSF_SlashedPath(path).c_str(),
                          "This is not an ENV file of a version this program reads.");
        return 0;
    }
    // Must be filled before vertex_pass, which would otherwise take each land use below 1000 for
    // water.
    if (!land_use_inited) {
        ENV_read_land_use();
        land_use_inited = 1;
    }
    if (parsed == env_refused) {
        DSF_NonFatalError(DSF_SlashedPath(path).c_str(), "%s", problem.c_str());
        return 1;
    }

    decode_grid(t);
    // The northernmost row repeats the row below it.
    for (int i = 0; i <= t.imax; ++i)
        land_use7[env_index(i, env_rows - 1)] = land_use7[env_index(i, env_rows - 2)];
    // The parser reads only the grid on Mars, so there is nothing to place there.
    if (t.planet == 0) {
        ENV_place_objects(t, degree, package);
        ENV_read_segments(t, degree);
        load_custom_textures(t, degree, package);
    }

    env_build b;
    b.t = &t;
    b.degree = degree;
    vertex_pass(b);
    cell_layers(t);
    texture_coordinates(t);
    const std::vector<terrain_type> layers = drawing_order(b);
    set_bounds(t, degree);
    for (const terrain_type& ty : layers)
        if (ty.tex) build_layer(t, degree, ty);

    ENV_finish_roads(degree, lat, lon);
    // vertex_pass keeps the first rank it finds for a slot, so entries left over from this tile
    // would decide the order in the next.
    texref_rank.clear();
    // Written out at once: the log shows which tiles a start-up has loaded.
    xer << "ENV load time: " << (xtim_class::microsecs() - t0) << " for file " << path << "\n";
    xer.flush();
    return 2;
}

int read_ENV_file(int lat, int lon, REN_degree* degree, const std::string& package)
{
    // Set before the file is opened, so reports can quote the path of a failed attempt too.
    env_file = ENV_tile_name(lat, lon);
    env_path = ENV_tile_path(lat, lon, atmo.planet, package);
    xmap_class file;
    // A tile that can't be opened gives 0 without a report, the same value as data that is no ENV
    // tile, which read_ENV_mem does report.
    if (!file.retry(env_path)) return 0;
    return read_ENV_mem(file.begin(), (size_t)(file.end() - file.begin()), env_path, lat, lon,
                        degree, package);
}
