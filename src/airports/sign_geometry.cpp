/*
 * Turns a sign's text into textured geometry: the text becomes glyphs, the glyphs become one row
 * of atlas tiles for each face, and the rows become quads given to an extrude patch. Each face is
 * measured in a first pass that draws nothing, then drawn widened to the length of the longer one,
 * so that both meet the same ends, top and poles. Sizes are worked out in atlas texels and turned
 * into metres through gMasterScale, which the functions here share with the pole and width
 * settings. The scale must therefore be set before a row is measured and stay the same until the
 * sign is finished.
 */
#include "airports/sign_geometry.h"

#include "airports/sign_text.h"
#include "assets/receivers.h"
#include "foundation/globals.h"

#include <cmath>
#include <cstring>

namespace
{

const float kStartScale = 0.75f;
const float kStartPoleHeight = 0.3f;
const float kStartWidthBottom = 0.08f;
const float kStartWidthTop = 0.04f;
const float kStartPoleRadius = 0.04f;

// Metres become texels by * 32 / gMasterScale, and texels become metres the other way round. At
// scale 1.22 a 16-texel tile is 0.61 m wide.
const float kCellTexels = 32; // texels of the atlas that gMasterScale metres hold
const float kSignFar = 3000;  // metres
// A tile from texel 100 to 120 with blanks on both sides is drawn from 97 to 123, so it is 26
// texels wide instead of 20.
const float kGrowTexels = 3;  // widening of a tile beside a blank
// A padding this close to a whole number of texels is that number.
const double kWholeTexel = 0.001;
// Poles stand this share of the length from the middle.
const float kPoleShare = 0.3f;

// Master scale by sign size 0 to 5.
const float kSizeScale[] = {0.61f, 0.46f, 0.61f, 0.76f, 1.22f, 0.76f};
// Must equal the number of entries in kSizeScale, as it is the bound checked before that table is
// indexed.
const int kSizeCount = 6;

// Plain end pieces: a 32-texel piece for 24 to 32 texels, else a 16-texel
// strip; the panel's ends and top and the poles.
const float kWideCapMin = 24, kWideCapMax = 32;
// The two 16-texel strips are the halves of the 608 to 640 region that the panel's ends and top
// use whole.
const float kLeftWideS = 640, kRightWideS = 672, kWideW = 32;
const float kLeftStripS = 608, kRightStripS = 624, kStripW = 16;
const float kCapS0 = 608, kCapS1 = 640;
const float kPoleS[5] = {704, 712, 720, 728, 736};

float atlas_s(float texels)
{
    return texels / kSignAtlasWidth;
}

float atlas_t(float texels)
{
    return texels / kSignAtlasHeight;
}

void emit(REN_extrude_patch* patch, int type, int count, float* xyz, float* normals, float* st)
{
    patch->extrude_patch(type, count, xyz, normals, nullptr, st, nullptr, 0, 0, kSignFar);
}

// The placing of one face: a point on the ground line, the height of the face's lower edge above
// it, and the horizontal direction (dx, dz) in which u runs, in metres from the middle.
// splat_tiles fills it by position, so the order of the fields matters.
struct row_frame {
    float x, y, z, base, height, off_bottom, off_top, dx, dz;

    // The face's quad from u0 to u1 with the atlas rectangle s1..s2, t1..t2.
    void quad(float u0, float u1, float s1, float t1, float s2, float t2,
              REN_extrude_patch* patch) const
    {
        float xyz[12], normals[12];
        const float us[4] = {u0, u0, u1, u1};
        // Corners go bottom, top, top, bottom; the texture coordinates below follow the same
        // order, and normals_for_quads gets an outward normal from it.
        const int high[4] = {0, 1, 1, 0};
        for (int i = 0; i < 4; ++i) {
            float off = high[i] ? off_top : off_bottom;
            // The face stands off the middle plane along (-dz, dx): for direction (1, 0) that is
            // towards +z. Different offsets at bottom and top make it lean.
            xyz[i * 3] = x + dx * us[i] - dz * off;
            xyz[i * 3 + 1] = y + base + (high[i] ? height : 0);
            xyz[i * 3 + 2] = z + dz * us[i] + dx * off;
        }
        float st[8] = {atlas_s(s1), atlas_t(t1), atlas_s(s1), atlas_t(t2),
                       atlas_s(s2), atlas_t(t2), atlas_s(s2), atlas_t(t1)};
        normals_for_quads(4, xyz, normals);
        emit(patch, REN_patch_quads, 4, xyz, normals, st);
    }

    // A plain end piece of length metres from u, textured with the 32-texel
    // piece at wide_s when it is 24 to 32 texels long, else with the 16-texel
    // strip at strip_s; returns the position after it.
    float end_piece(float u, float length, float wide_s, float strip_s,
                    REN_extrude_patch* patch) const
    {
        float w = length * kCellTexels / gMasterScale;
        // At scale 0.61 a piece of 0.5 m is about 26 texels and takes the wide texture; one of 0.2
        // m is about 10 and takes the strip. Either texture is stretched or squeezed whole over
        // the length.
        bool wide = w >= kWideCapMin && w <= kWideCapMax;
        float s = wide ? wide_s : strip_s;
        quad(u, u + length, s, 0, s + (wide ? kWideW : kStripW), kCellTexels, patch);
        return u + length;
    }
};

bool valid_tile(int i)
{
    return i >= 0 && i < kGlyphTileCount;
}

bool closing(const glyph_tile_t& t)
{
    return t.glyph == glyph_close || t.right_bracket;
}

bool opening(const glyph_tile_t& t)
{
    return t.glyph == glyph_open || t.left_bracket;
}

// Metres of a face's growth e that its padding capacity cap can't take. Float
// rounding leaves a hair of a growth the padding takes whole; that is none.
float end_pieces(float e, float cap)
{
    // Without the cut to 0 below, a rounding remainder would count as a length above 0 and
    // splat_tiles would draw sliver end pieces for it.
    float d = std::fmax(e - cap, 0.f);
    return d * kCellTexels / gMasterScale <= kWholeTexel ? 0 : d;
}

} // namespace

float gMasterScale = kStartScale;
float gPoleHeight = kStartPoleHeight;
float gWidthBottom = kStartWidthBottom;
float gWidthTop = kStartWidthTop;
float gPoleRadius = kStartPoleRadius;

void REN_signs_init()
{
    gMasterScale = kStartScale;
    gPoleHeight = kStartPoleHeight;
    gWidthBottom = kStartWidthBottom;
    gWidthTop = kStartWidthTop;
    gPoleRadius = kStartPoleRadius;
}

void REN_signs_finish()
{
    REN_signs_init();
}

// Gives the four corners of each quad one flat normal, taken from its first three corners, so the
// corner order decides which way it points. A quad without area gets a zero normal rather than a
// division by zero, and vertices after the last whole quad are left alone.
void normals_for_quads(int vertex_count, float* xyz, float* normals)
{
    for (int q = 0; q + 4 <= vertex_count; q += 4) {
        const float* a = xyz + q * 3;
        const float* b = a + 3;
        const float* c = a + 6;
        double ca[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        double ba[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        double n[3] = {ca[1] * ba[2] - ca[2] * ba[1], ca[2] * ba[0] - ca[0] * ba[2],
                       ca[0] * ba[1] - ca[1] * ba[0]};
        double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0)
            for (double& v : n)
                v /= len;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                normals[(q + i) * 3 + k] = float(n[k]);
    }
}

// Lays one face's tiles from u0 and returns the position after the last piece. With a null patch
// it only measures: nothing is drawn and the end caps are not counted. The pad, in metres, is
// shared among the padded tiles; pad_total, when given, receives how much they can take together.
// The caller keeps pad within that, as it is not checked here. The list is taken by value because
// bad entries are overwritten.
float splat_tiles(std::vector<int> tiles, float u0, float pad, float left_cap, float right_cap,
                  float x, float y, float z, float base, float height, float off_bottom,
                  float off_top, float dx, float dz, REN_extrude_patch* patch, float* pad_total)
{
    const row_frame f{x, y, z, base, height, off_bottom, off_top, dx, dz};
    // Entries that are no tile of the atlas draw nothing, as blanks.
    for (int& i : tiles)
        if (!valid_tile(i)) i = kBlankTile;
    if (pad_total) *pad_total = 0;
    int padded = 0;
    for (int i : tiles)
        if (i != kBlankTile && kGlyphs[i].padded) {
            ++padded;
            if (pad_total) *pad_total += kGlyphs[i].pad_capacity * gMasterScale / kCellTexels;
        }
    // The pad goes back to texels because tiles are widened by whole texels only.
    double p = double(pad) * kCellTexels / gMasterScale;
    // Float rounding brings a whole padding in a hair short of its number.
    if (std::fabs(p - std::round(p)) <= kWholeTexel)
        p = std::round(p);
    else
        xer << "WARNING: padding is not integral!\n";

    float u = u0;
    if (left_cap > 0 && patch) u = f.end_piece(u, left_cap, kLeftWideS, kLeftStripS, patch);
    const int n = int(tiles.size());
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // A blank takes no width itself; it only lets its neighbours grow.
        if (tiles[i] == kBlankTile) continue;
        const glyph_tile_t& t = kGlyphs[tiles[i]];
        float s1 = t.s1, s2 = t.s2;
        const int prev = i > 0 ? tiles[i - 1] : kBlankTile;
        const int next = i + 1 < n ? tiles[i + 1] : kBlankTile;
        // A tile at either end of the list has no blank beside it and does not grow there. This
        // applies when measuring too, so both passes agree on the width.
        if (i > 0 && prev == kBlankTile && t.grow_left) s1 -= kGrowTexels;
        if (i + 1 < n && next == kBlankTile && t.grow_right) s2 += kGrowTexels;
        // Two frame ends meeting at a divider lose one texel each.
        if (prev != kBlankTile && closing(kGlyphs[prev]) && opening(t)) s1 += 1;
        if (next != kBlankTile && opening(kGlyphs[next]) && closing(t)) s2 -= 1;
        if (t.padded && p > 0) {
            // The difference of two floors spreads the padding evenly without losing a texel: 5
            // texels over 2 padded tiles give 2 to the first and 3 to the second.
            float share = float(std::floor((k + 1) * p / padded) - std::floor(k * p / padded));
            // The tile grows on the side away from its bracket, so the bracket stays at the outer
            // edge of its frame.
            if (closing(t))
                s1 -= share;
            else if (opening(t))
                s2 += share;
            else
                xer << "Warning: glyph " << t.glyph << " name = " << kGlyphNames[t.glyph]
                    << "has no bracket status.\n";
        }
        // Counts every padded tile, even one that took no share, to stay in step with the count
        // made above.
        if (t.padded) ++k;
        float u1 = u + (s2 - s1) * gMasterScale / kCellTexels;
        if (patch) f.quad(u, u1, s1, t.t1, s2, t.t2, patch);
        u = u1;
    }
    if (right_cap > 0 && patch) u = f.end_piece(u, right_cap, kRightWideS, kRightStripS, patch);
    return u;
}

// A four-sided pole as one quad strip of five corner pairs; the fifth repeats the first corner to
// close it, with its own texture column. Normals point straight out from the axis at each corner.
void splat_pole(float x, float y, float z, float y0, float y1, float radius,
                REN_extrude_patch* patch)
{
    const float cx[5] = {0, 1, 0, -1, 0};
    const float cz[5] = {1, 0, -1, 0, 1};
    float xyz[30], normals[30], st[20];
    for (int c = 0; c < 5; ++c)
        for (int h = 0; h < 2; ++h) {
            int v = c * 2 + h;
            xyz[v * 3] = x + cx[c] * radius;
            xyz[v * 3 + 1] = y + (h ? y1 : y0);
            xyz[v * 3 + 2] = z + cz[c] * radius;
            normals[v * 3] = cx[c];
            normals[v * 3 + 1] = 0;
            normals[v * 3 + 2] = cz[c];
            st[v * 2] = atlas_s(kPoleS[c]);
            st[v * 2 + 1] = atlas_t(h ? kCellTexels : 0);
        }
    emit(patch, REN_patch_quad_strip, 10, xyz, normals, st);
}

void splat_end_caps_and_poles(float length, float x, float y, float z, float base, float height,
                              float w_bottom, float w_top, float dx, float dz,
                              REN_extrude_patch* patch)
{
    // This normal is opposite to the side on which row_frame puts a face of the same direction.
    // Given the back's direction, side 1 is thus the front's side.
    const float nx = dz, nz = -dx;
    const float ax = x - length / 2 * dx, az = z - length / 2 * dz;
    const float bx = x + length / 2 * dx, bz = z + length / 2 * dz;
    const float yl = y + base, yh = y + base + height;
    struct corner {
        float px, pz, side, w; // point, side of the middle plane, width there
        float yy, s, t;
    };
    // Three quads: one end, the top, the other end. Their t values run 0 to 8, 8 to 24 and 24 to
    // 32, so the texture continues over the edges. The underside gets no quad.
    const corner c[12] = {
        {ax, az, 1, w_bottom, yl, kCapS1, 0},   {ax, az, 1, w_top, yh, kCapS1, 8},
        {ax, az, -1, w_top, yh, kCapS0, 8},     {ax, az, -1, w_bottom, yl, kCapS0, 0},
        {ax, az, -1, w_top, yh, kCapS0, 8},     {ax, az, 1, w_top, yh, kCapS1, 8},
        {bx, bz, 1, w_top, yh, kCapS1, 24},     {bx, bz, -1, w_top, yh, kCapS0, 24},
        {bx, bz, -1, w_bottom, yl, kCapS0, 32}, {bx, bz, -1, w_top, yh, kCapS0, 24},
        {bx, bz, 1, w_top, yh, kCapS1, 24},     {bx, bz, 1, w_bottom, yl, kCapS1, 32},
    };
    float xyz[36], normals[36], st[24];
    for (int i = 0; i < 12; ++i) {
        xyz[i * 3] = c[i].px + c[i].side * c[i].w * nx;
        xyz[i * 3 + 1] = c[i].yy;
        xyz[i * 3 + 2] = c[i].pz + c[i].side * c[i].w * nz;
        st[i * 2] = atlas_s(c[i].s);
        st[i * 2 + 1] = atlas_t(c[i].t);
    }
    normals_for_quads(12, xyz, normals);
    emit(patch, REN_patch_quads, 12, xyz, normals, st);
    splat_pole(x - kPoleShare * length * dx, y, z - kPoleShare * length * dz, 0, base, gPoleRadius,
               patch);
    splat_pole(x + kPoleShare * length * dx, y, z + kPoleShare * length * dz, 0, base, gPoleRadius,
               patch);
}

void splat_sign(float x, float y, float z, float heading, const std::vector<int>& front,
                const std::vector<int>& back, REN_extrude_patch* patch)
{
    float pf = 0, pb = 0;
    // Measuring pass: no padding, no caps and no patch, so position and direction don't matter
    // here.
    const float lf = splat_tiles(front, 0, 0, 0, 0, x, y, z, gPoleHeight, gMasterScale,
                                 gWidthBottom, gWidthTop, 1, 0, nullptr, &pf);
    const float lb = splat_tiles(back, 0, 0, 0, 0, x, y, z, gPoleHeight, gMasterScale, gWidthBottom,
                                 gWidthTop, 1, 0, nullptr, &pb);
    const float length = std::fmax(lf, lb);
    const float ef = std::fmax(lb - lf, 0.f), eb = std::fmax(lf - lb, 0.f);
    // Padding takes what it can of the shorter face's growth and end pieces the rest. With a front
    // of 128 texels and a back of 96 that can take 12, the back grows by 32: 12 of padding and two
    // end pieces of 10.
    const float df = end_pieces(ef, pf), db = end_pieces(eb, pb);
    const double rad = heading * M_PI / 180.0;
    // The back runs the opposite way along the same middle line, which also puts its offset on the
    // other side of the plane.
    const double back_rad = (heading + 180.0) * M_PI / 180.0;
    const float cf = float(std::cos(rad)), sf = float(std::sin(rad));
    const float cb = float(std::cos(back_rad)), sb = float(std::sin(back_rad));
    patch->extrude_patch(REN_patch_begin_state, REN_list_quads, nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, 0);
    // The right piece is df - df / 2 so that the two add up to df and the face ends at length / 2.
    splat_tiles(front, -length / 2, ef - df, df / 2, df - df / 2, x, y, z, gPoleHeight,
                gMasterScale, gWidthBottom, gWidthTop, cf, sf, patch, nullptr);
    splat_tiles(back, -length / 2, eb - db, db / 2, db - db / 2, x, y, z, gPoleHeight, gMasterScale,
                gWidthBottom, gWidthTop, cb, sb, patch, nullptr);
    splat_end_caps_and_poles(length, x, y, z, gPoleHeight, gMasterScale, gWidthBottom, gWidthTop,
                             cb, sb, patch);
    patch->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
}

void REN_extrude_sign(float x, float y, float z, float heading, sign_style_type,
                      sign_size_type size, const char* text, REN_extrude_patch* patch)
{
    // A size outside 0 to 5 keeps the scale left by the sign before, or the start value.
    if (size >= 0 && size < kSizeCount) gMasterScale = kSizeScale[size];
    std::vector<glyph_t> glyphs;
    string_to_glyphs(text, text + std::strlen(text), glyphs);
    // Returns before splat_sign begins any state on the patch, so a text without glyphs leaves no
    // poles or empty panel.
    if (glyphs.empty()) return;
    glyph_scanner scanner(glyphs);
    std::vector<int> front, back;
    build_tiles(&scanner, front, back);
    splat_sign(x, y, z, heading, front, back, patch);
}
