/*
 * Turns the description of a ground layer into fixed-function OpenGL state. A set_for_ method
 * fills the fields; setup_world or a map set-up then shares out the texture units, binds the
 * textures and picks the source of each unit's coordinates; setup_reset undoes that from the same
 * fields and units_used. So each set-up needs its setup_reset on the same object, with the fields
 * unchanged in between. set_proj_tex does the coordinate generation, and its clock and wave offset
 * are file-level state that the water set-up shares.
 */
#include "engine/graphstate_terrain.h"

#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/gl_state.h"
#include "gfx/matrix.h"
#include "gfx/texture_manager.h"
#include "ui/interface_space.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

// Indexed by project_type 0 to 9, so a further type needs a longer array.
float proj_otime[10] = {};
float wave_os_meter = 0;
const float wave_tp_meter = 0.005f;
float snow_dx_apt = 0, snow_dz_apt = 0;
// Column-major, the last four values being the translation: x = -1 gives -0.5 + 0.5 = 0 and x = 1
// gives 1. The translation is scaled by w, so the mapping also holds before the perspective
// division.
const double SMatrix[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};
double shadow_pr[16] = {};
double shadow_mv[16] = {};

// Texture-manager environments of the set-ups (0 is GL_MODULATE).
enum {
    env_modulate = 0,
    env_add_lit = 1, // adds the night texture
    env_base_under_comp = 2,
    env_composite = 4,
    env_base_again = 6,
    env_border_comp_bord = 8, // composite, composite borders
    env_border_comp = 7,      // composite, no composite borders
    env_base_comp_bord = 9,
    env_border_alone = 10, // composite borders, no composite
    env_pass = 13,         // passes the previous unit's result through
    env_no_alpha = 15,
};

bool ogl_proj_struct::operator==(const ogl_proj_struct& o) const
{
    return s_size == o.s_size && t_size == o.t_size && normal[0] == o.normal[0] &&
           normal[1] == o.normal[1] && normal[2] == o.normal[2] && angle == o.angle &&
           s_offset == o.s_offset && t_offset == o.t_offset;
}

// [SECTION] set_proj_tex

namespace
{

const GLenum gen_coords[4] = {GL_S, GL_T, GL_R, GL_Q};
const GLenum gen_enables[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                               GL_TEXTURE_GEN_Q};

// Matrices are column-major, so row r is m[r], m[r + 4], m[r + 8], m[r + 12]. Used as a generation
// plane, that row yields the coordinate the matrix would compute for a vertex.
void plane_of_row(const double* m, int row, float* plane)
{
    for (int c = 0; c < 4; ++c)
        plane[c] = (float)m[c * 4 + row];
}

// Touches s and t only; a caller that needs r or q enables them itself, and proj_off switches all
// four off.
void object_planes(const float* s, const float* t)
{
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

} // namespace

// Several calls with the same time move the waves once, so each layer of a frame sees the same
// offset. The time is stored even when it went backwards, so the waves go on from the new time.
void REN_waves_step(float now)
{
    const float before = proj_otime[proj_waves];
    proj_otime[proj_waves] = now;
    if (now > before) {
        wave_os_meter += atmo.wave_speed * xtim.prd_FM;
        // The step back of 400 m is two whole 200 m repeats, so the jump does not show: 201
        // becomes -199, and 0.005 * 400 = 2.
        while (wave_os_meter > 200.0f)
            wave_os_meter -= 400.0f;
        while (wave_os_meter < -200.0f)
            wave_os_meter += 400.0f;
    }
}

void set_proj_tex(project_type type, int unit, const ogl_proj_struct* proj, int lon_os, int lat_os)
{
    if (unit < 0 || unit >= ren.tex_units) return;
    // No call is made for unit 0, so the caller must enter with unit 0 active; the exits restore
    // it for the same reason.
    if (unit > 0) glActiveTexture(GL_TEXTURE0 + unit);
    // Has to return before the clock is written, because proj_off is -1 and would index proj_otime
    // out of range.
    if (type == proj_off) {
        for (int i = 0; i < 4; ++i) {
            glTexGeni(gen_coords[i], GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glDisable(gen_enables[i]);
        }
        if (unit > 0) glActiveTexture(GL_TEXTURE0);
        return;
    }
    const float now = xtim.sec_since_start;
    // Must run before the time is stored below: it compares now with the previous time, and the
    // waves would stand still if both were already equal.
    if (type == proj_waves) REN_waves_step(now);
    proj_otime[type] = now;
    float s[4] = {0, 0, 0, 0};
    float t[4] = {0, 0, 0, 0};
    switch (type) {
    case proj_waves: {
        // With a = 0 the planes give s = 0.005 * (x - os) and t = 0.005 * (os - z). Other angles
        // turn this pair, which stays perpendicular, about the vertical.
        const float a = (float)(atmo.wave_dir - 120) * degtorad;
        const float tp = wave_tp_meter;
        const float os = wave_os_meter;
        const float sp[4] = {tp * std::cos(a), 0, tp * std::sin(a), -tp * os};
        const float tq[4] = {tp * std::sin(a), 0, -tp * std::cos(a), tp * os};
        object_planes(sp, tq);
        break;
    }
    case proj_camera_grid: {
        double eye[3];
        xcam.CalcLocation(eye);
        // Since 25 * 0.04 = 1, the constant terms come out as whole repeats: an eye at x = 60
        // gives round(2.4) = 2. A repeating texture therefore does not slide as the camera moves.
        const double ix = std::round(std::fabs(eye[0]) / 25.0);
        const double iz = std::round(std::fabs(eye[2]) / 25.0);
        s[0] = 0.04f;
        s[3] = (float)(ix * 25.0 * 0.04);
        t[2] = 0.04f;
        t[3] = (float)(iz * 25.0 * 0.04);
        object_planes(s, t);
        break;
    }
    case proj_snow: {
        const float a = (atmo.wind_dir[0] - magv) * degtorad;
        const float c = std::cos(a), sn = std::sin(a);
        const float dx = snow_dx_apt, dz = snow_dz_apt;
        // The constant terms make s = t = 0 at the point (snow_dx_apt, snow_dz_apt), whatever the
        // wind angle, so the pattern turns about that point.
        const float sp[4] = {0.02f * c, 0, 0.02f * sn, -(0.02f * c * dx + 0.02f * sn * dz)};
        const float tq[4] = {0.02f * sn, 0, -0.02f * c, -(0.02f * sn * dx - 0.02f * c * dz)};
        object_planes(sp, tq);
        break;
    }
    case proj_alt_map: {
        // Metres per degree of longitude at the middle of the drawn tile.
        const double w = 1852.0 * 60.0 * std::cos((lat_os + geoid.lat_sou + 0.5) * degtorad);
        const double tilt_x = 1.9138233e-06, tilt_z = 9.569117e-07;
        // The tilt terms add to the height colour away from the middle. The x tilt is zero at x =
        // -w/2 for lon_os 0 and at x = w/2 for lon_os 2, and grows outwards from there. The z tilt
        // is zero at z = 0 and grows southwards for lat_os 0, northwards for lat_os 1; 111120 m
        // adds about 0.106.
        s[0] = (float)(lon_os == 0 ? -tilt_x : lon_os == 2 ? tilt_x : 0.0);
        s[1] = 0.00010936133f; // 1 / 9144 m
        s[2] = (float)(lat_os == 0 ? tilt_z : lat_os == 1 ? -tilt_z : 0.0);
        s[3] = (float)(lon_os == 0 || lon_os == 2 ? w * -tilt_x * 0.5 : 0.0);
        object_planes(s, t);
        break;
    }
    case proj_powerlines: {
        double pm[16], m[16];
        // Object-linear planes see untransformed vertices, so the camera's matrices are multiplied
        // into the planes. OpenGL divides s by q, which turns row 2 over row 3 into a depth of 0
        // at the near plane and 1 at the far plane.
        multMatrices(pm, xcam.proj_matrix, xcam.mv_matrix);
        multMatrices(m, SMatrix, pm);
        plane_of_row(m, 2, s);
        float q[4];
        plane_of_row(m, 3, q);
        object_planes(s, t);
        glTexGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_Q, GL_OBJECT_PLANE, q);
        glEnable(GL_TEXTURE_GEN_Q);
        break;
    }
    case proj_shadow: {
        double pm[16], m[16];
        multMatrices(pm, shadow_pr, shadow_mv);
        multMatrices(m, SMatrix, pm);
        for (int i = 0; i < 4; ++i) {
            float plane[4];
            plane_of_row(m, i, plane);
            glTexGeni(gen_coords[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
            glTexGenfv(gen_coords[i], GL_EYE_PLANE, plane);
            glEnable(gen_enables[i]);
        }
        break;
    }
    case proj_definition: {
        // Row 0 serves as s and row 2 as t. The minus sign makes t grow northwards although z
        // points south. With s_size 500, x = 1000 gives s = 2. Both sizes must be nonzero and proj
        // must not be null.
        double m[16] = {};
        m[15] = 1;
        m[0] = 1.0 / proj->s_size;
        m[10] = -1.0 / proj->t_size;
        if (proj->s_offset != 0 || proj->t_offset != 0)
            applyTranslation(m, proj->s_offset, 0, proj->t_offset);
        if (proj->angle != 0) applyRotation(m, proj->angle, 0, 1, 0);
        if (proj->normal[1] != 1.0) {
            // The normal must have unit length for acos to give its angle from the vertical. The
            // axis is horizontal and perpendicular to the normal: (0.6, 0.8, 0) gives a tilt of
            // -36.9 degrees about (0, 0, -1).
            const double tilt = -std::acos(proj->normal[1]) * radtodeg;
            if (tilt != 0) {
                double axis[3] = {proj->normal[2], 0, -proj->normal[0]};
                vec3_normalize(axis);
                applyRotation(m, tilt, axis[0], axis[1], axis[2]);
            }
        }
        plane_of_row(m, 0, s);
        plane_of_row(m, 2, t);
        object_planes(s, t);
        break;
    }
    default: // the map passes and the sun reflection: every vertex at s = t = 0
        object_planes(s, t);
        break;
    }
    if (unit > 0) glActiveTexture(GL_TEXTURE0);
}

// The caller must have counted these units against ren.tex_units beforehand, since k is not
// checked before the textures are bound.
int REN_setup_map_passes(int overlay, int map, int k)
{
    if (overlay) {
        tman.bind_ref(ren.overlay_tex, k, env_modulate);
        set_proj_tex(proj_overlay, k, nullptr, 0, 0);
        ++k;
    }
    if (map) {
        tman.bind_ref(tex_slot_map_pass, k, env_modulate);
        set_proj_tex(proj_map_pass, k, nullptr, 0, 0);
        ++k;
    }
    return k;
}

// [SECTION] The terrain state

REN_graphstate_terrain::REN_graphstate_terrain(const REN_graphstate_terrain& o)
{
    *this = o;
}

// units_used stays this object's own, because it tells setup_reset which units this object
// prepared. The copy constructor and clone come through here too, so a new field has to be added
// here as well as in operator== and reset_to_new.
REN_graphstate_terrain& REN_graphstate_terrain::operator=(const REN_graphstate_terrain& o)
{
    const int keep = units_used;
    base_tex = o.base_tex;
    composite_tex = o.composite_tex;
    lit_tex = o.lit_tex;
    border_tex = o.border_tex;
    alpha_kind = o.alpha_kind;
    two_sided = o.two_sided;
    offset = o.offset;
    offset_depth_write = o.offset_depth_write;
    zap = o.zap;
    comp_bord = o.comp_bord;
    proj[0] = o.proj[0];
    proj[1] = o.proj[1];
    proj_type[0] = o.proj_type[0];
    proj_type[1] = o.proj_type[1];
    airport = o.airport;
    units_used = keep;
    return *this;
}

bool REN_graphstate_terrain::operator==(const REN_graphstate_terrain& o) const
{
    if (base_tex != o.base_tex || composite_tex != o.composite_tex || lit_tex != o.lit_tex ||
        border_tex != o.border_tex)
        return false;
    if (alpha_kind != o.alpha_kind || two_sided != o.two_sided || offset != o.offset ||
        offset_depth_write != o.offset_depth_write || comp_bord != o.comp_bord || zap != o.zap)
        return false;
    // reset_to_new leaves old projections in proj, so comparing them for other types would tell
    // apart states that draw the same. units_used is left out because it says nothing about the
    // look.
    if (proj_type[0] != o.proj_type[0] || proj_type[1] != o.proj_type[1]) return false;
    if (proj_type[0] == proj_definition && !(proj[0] == o.proj[0])) return false;
    if (proj_type[1] == proj_definition && !(proj[1] == o.proj[1])) return false;
    return airport == o.airport;
}

// Every field as in a new state, but the projections, which only the
// terrain set-fors write.
void REN_graphstate_terrain::reset_to_new()
{
    // units_used is kept as well. Refill a state only after its setup_reset, which reads
    // two_sided, offset and alpha_kind to know what to restore.
    base_tex = composite_tex = lit_tex = border_tex = 0;
    alpha_kind = 0;
    two_sided = 0;
    offset = offset_depth_write = 0;
    zap = 0;
    comp_bord = 0;
    proj_type[0] = proj_type[1] = proj_off;
    airport = 0;
}

void REN_graphstate_terrain::set_for_terrain(int base, int composite, int lit, int border, int off,
                                             int z, int cb, const ogl_proj_struct* p0,
                                             const ogl_proj_struct* p1)
{
    reset_to_new();
    base_tex = base;
    composite_tex = composite;
    lit_tex = lit;
    border_tex = border;
    // Composite borders count only together with a border texture; cb alone leaves the alpha kind
    // plain.
    alpha_kind = border && cb ? 1 : 0;
    offset = off;
    zap = (unsigned char)z;
    comp_bord = cb;
    // Each projection is switched on by itself, so p1 without p0 projects only the composite while
    // the base keeps the list's coordinates.
    if (p0) {
        proj[0] = *p0;
        proj_type[0] = proj_definition;
    }
    if (p1) {
        proj[1] = *p1;
        proj_type[1] = proj_definition;
    }
}

// One definition serves two layers: border_layer 0 gives the base layer, with no border and no
// offset, and nonzero gives the overlay layer with its border at offset level 1.
void REN_graphstate_terrain::set_for_terrain_def(const terrain_info_struct* def, int border_layer)
{
    reset_to_new();
    const int cb = (def->flags & terrain_flag_composite_borders) ? 1 : 0;
    base_tex = def->base_tex;
    composite_tex = def->composite_tex;
    lit_tex = def->lit_tex;
    border_tex = border_layer ? def->border_tex : 0;
    alpha_kind = border_layer && cb ? 1 : 0;
    offset = border_layer ? 1 : 0;
    zap = (unsigned char)def->no_alpha;
    comp_bord = cb;
    if (def->projected) {
        proj[0] = def->base_proj;
        proj[1] = def->composite_proj;
        proj_type[0] = proj_type[1] = proj_definition;
    }
}

void REN_graphstate_terrain::set_for_forest(int tex)
{
    reset_to_new();
    base_tex = tex;
    // Kind 2 selects the alpha test at 0.5 in setup_world, but only when the texture has alpha;
    // otherwise no alpha state is switched on.
    alpha_kind = 2;
    two_sided = 1;
}

void REN_graphstate_terrain::set_for_road(int tex, int lit, int off, int depth_write)
{
    reset_to_new();
    base_tex = tex;
    lit_tex = lit;
    two_sided = 1;
    offset = off;
    // Matters only when off is nonzero, as a layer without offset writes depth in either case.
    offset_depth_write = depth_write;
}

void REN_graphstate_terrain::set_for_powerlines(int tex, int lit)
{
    reset_to_new();
    base_tex = tex;
    lit_tex = lit;
    two_sided = 1;
    // The night texture follows this projection too, because setup_world gives the lit unit the
    // coordinates of the base.
    proj_type[0] = proj_powerlines;
}

void REN_graphstate_terrain::set_for_beach(int tex, int lit)
{
    reset_to_new();
    base_tex = tex;
    lit_tex = lit;
    offset = 2;
}

void REN_graphstate_terrain::set_for_airport_pavement(int tex, int border)
{
    reset_to_new();
    base_tex = tex;
    border_tex = border;
    offset = 2;
    // Makes setup_map take the airport colour slot and drop the border, which setup_world still
    // draws.
    airport = 1;
}

void REN_graphstate_terrain::set_for_snow(int tex)
{
    reset_to_new();
    base_tex = tex;
    offset = 2;
    proj_type[0] = proj_snow;
}

int REN_graphstate_terrain::get_type() const
{
    return gs_terrain;
}

int REN_graphstate_terrain::matches(const REN_graphstate* other) const
{
    // other must not be null. The type test has to come before the cast.
    if (other->get_type() != gs_terrain) return 0;
    return *this == *static_cast<const REN_graphstate_terrain*>(other) ? 1 : 0;
}

int REN_graphstate_terrain::matches_base(int tex) const
{
    return base_tex == tex ? 1 : 0;
}

REN_graphstate* REN_graphstate_terrain::clone() const
{
    // The caller owns the new object. Its units_used is 0, so it has no units to reset until its
    // own set-up has run.
    return new REN_graphstate_terrain(*this);
}

int REN_graphstate_terrain::can_be_lit() const
{
    return lit_tex != 0 ? 1 : 0;
}

void REN_graphstate_terrain::dump() const
{
    // The alpha kind, projections, airport flag and depth-write flag are not printed, so states
    // that print alike can still be unequal.
    xer << REN_tex_path(base_tex) << "/" << REN_tex_path(composite_tex) << "/"
        << REN_tex_path(lit_tex) << "/" << REN_tex_path(border_tex)
        << " sides=" << (two_sided ? "2" : "1") << " offset=" << offset
        << " zap=" << (zap ? "y" : "n") << " comp_bord=" << (comp_bord ? "y" : "n");
}

// Counts the units first, because OGL_setstate needs the number, then binds them in another order:
// base, composite, border or base again, overlay, map, lit. Both passes must agree, so that k ends
// equal to n. A texture that finds no room is dropped: with four units, border, composite and lit
// leave none for the overlay.
void REN_graphstate_terrain::setup_world(int lite, int hits)
{
    // The unit budget, in this order: border, composite, lit, overlay, map.
    const int u = ren.tex_units;
    const bool border_used = border_tex != 0 && u > 1;
    int n = border_used ? 2 : 1;
    // A composite always comes with a third unit. With a border that unit is already counted;
    // without one the base is bound a second time, so two more are needed, and on two units the
    // composite is dropped.
    const int comp_need = border_used ? 1 : 2;
    const bool comp_used = composite_tex != 0 && n + comp_need <= u;
    if (comp_used) n += comp_need;
    const bool lit_used = lit_tex != 0 && n < u;
    if (lit_used) ++n;
    bool overlay_used = false, map_used = false;
    if (!hits) {
        overlay_used = ren.overlay_tex != 0 && n < u;
        if (overlay_used) ++n;
        map_used = ren.map_pass != 0 && n < u;
        if (map_used) ++n;
    }
    const bool comp_borders = border_used && comp_bord;
    const bool base_alpha = REN_tex_has_alpha(base_tex) && !zap;

    int alpha = al_none;
    if (border_used || base_alpha) alpha = alpha_kind == 2 ? al_test : al_both;
    // Offset 1 with the flag at 0 turns depth writes off; offset 0, or a nonzero flag, leaves them
    // on.
    const int depth_write = offset != 0 && offset_depth_write == 0 ? deW_fals : deW_true;
    OGL_setstate(fog_true, n, lit_true, alpha, deR_true, depth_write);
    REN_graphstate_base_colour();
    // Kind 0 sets no threshold and relies on the GL_GREATER 0 that setup_reset restores after the
    // other kinds.
    if (alpha != al_none) {
        if (alpha_kind == 2) glAlphaFunc(GL_GREATER, 0.5f);
        if (alpha_kind == 1) glAlphaFunc(GL_GREATER, 0.1f);
    }

    // Masks of the units that xdl_texmap is to feed, bit k for unit k; a unit in neither mask
    // relies on coordinate generation.
    unsigned char map1 = 0, map2 = 0;
    const bool projected0 = proj_type[0] != proj_off;
    const bool both_projected = projected0 && proj_type[1] != proj_off;

    // The order is a priority: zap picks the environment only for a base with neither composite
    // nor composite borders, though it suppresses the base's alpha in every case.
    int base_env = env_modulate;
    if (comp_used)
        base_env = env_base_under_comp;
    else if (comp_borders)
        base_env = env_base_comp_bord;
    else if (zap)
        base_env = env_no_alpha;
    tman.bind_ref(base_tex, 0, base_env);
    if (projected0)
        set_proj_tex((project_type)proj_type[0], 0, &proj[0], 0, 0);
    else
        map1 |= 1;

    int k = 1;
    if (comp_used) {
        tman.bind_ref(composite_tex, 1, env_composite);
        if (proj_type[1] != proj_off)
            set_proj_tex((project_type)proj_type[1], 1, &proj[1], 0, 0);
        else
            map1 |= 2;
        k = 2;
    }

    bool taken = true;
    if (border_used) {
        int env = env_modulate;
        if (comp_used)
            env = comp_borders ? env_border_comp_bord : env_border_comp;
        else if (comp_borders)
            env = env_border_alone;
        tman.bind_ref(border_tex, k, env);
    } else if (comp_used) {
        tman.bind_ref(base_tex, k, env_base_again);
    } else {
        taken = false;
    }
    if (taken) {
        // With composite and border and nothing projected, map1 is 3 and map2 is 4. With both
        // projected, units 0 and 1 need nothing from the list and the border moves to map1, giving
        // 4 and 0.
        if (both_projected)
            map1 |= (unsigned char)(1 << k);
        else
            map2 |= (unsigned char)(1 << k);
        ++k;
    }

    k = REN_setup_map_passes(overlay_used, map_used, k);
    if (lit_used) {
        // Without lite the unit passes the result through, so the unit count
        // does not depend on the time of day.
        if (lite)
            tman.bind_ref(lit_tex, k, env_add_lit);
        else
            tman.bind_ref(base_tex, k, env_pass);
        // Uses the base's projection or its list coordinates, so that the night texture lines up
        // with the day texture.
        if (projected0)
            set_proj_tex((project_type)proj_type[0], k, &proj[0], 0, 0);
        else
            map1 |= (unsigned char)(1 << k);
        ++k;
    }

    if (offset != 0) OGL_poly_offset(offset);
    if (two_sided) glDisable(GL_CULL_FACE);
    xdl_texmap(map1, map2, 1);
    // Includes units without generation, so setup_reset can simply run from 0 up to this count.
    units_used = k;
}

// Shared by both map set-ups: a map colour slot replaces the base on unit 0, and of the other
// textures only the border remains. The base texture still decides whether alpha is used.
void REN_graphstate_terrain::setup_map(int tex_land, int tex_airport, int generate, int lon_os,
                                       int lat_os)
{
    const bool base_alpha = REN_tex_has_alpha(base_tex) && !zap;
    const bool with_border = border_tex != 0 && airport == 0;
    const int units = with_border ? 2 : 1;
    const int alpha = with_border || base_alpha ? al_both : al_none;
    const int depth_write = offset != 0 && offset_depth_write == 0 ? deW_fals : deW_true;
    OGL_setstate(fog_true, units, lit_true, alpha, deR_true, depth_write);
    REN_graphstate_base_colour();

    tman.bind_ref(airport ? tex_airport : tex_land, 0, env_no_alpha);
    units_used = 1;
    if (generate) set_proj_tex(proj_alt_map, 0, nullptr, lon_os, lat_os);

    unsigned char map1 = 0, map2 = 0;
    if (with_border) {
        tman.bind_ref(border_tex, 1, env_modulate);
        units_used = 2;
        // Same rule as in setup_world, so the border finds its coordinates in the same place of
        // the list.
        if (proj_type[0] != proj_off && proj_type[1] != proj_off)
            map1 |= 2;
        else
            map2 |= 2;
    }
    if (offset != 0) OGL_poly_offset(offset);
    if (two_sided) glDisable(GL_CULL_FACE);
    xdl_texmap(map1, map2, 0);
}

void REN_graphstate_terrain::setup_map_alt(int lon_os, int lat_os)
{
    setup_map(tex_slot_alt_land, tex_slot_alt_airport, 1, lon_os, lat_os);
}

void REN_graphstate_terrain::setup_map_untex()
{
    // Unit 0 gets no coordinates: the whole layer takes one colour.
    setup_map(tex_slot_flat_land, tex_slot_flat_airport, 0, 0, 0);
}

void REN_graphstate_terrain::setup_reset()
{
    // Generation left on would override the list coordinates of the next layer that uses the unit.
    for (int i = 0; i < units_used; ++i)
        set_proj_tex(proj_off, i, nullptr, 0, 0);
    // These tests mirror those of the set-ups. Culling on, no offset and a threshold of 0 are the
    // state that the next layer starts from.
    if (two_sided) glEnable(GL_CULL_FACE);
    if (offset != 0) OGL_poly_offset(0);
    if (alpha_kind != 0) glAlphaFunc(GL_GREATER, 0.0f);
}
