// Pictures drawn by the demo-folder generators: an RGBA image with its rows
// stored from the bottom up (row 0 is the picture's bottom row, as the
// program's textures and the interface atlas count t), simple flat drawing,
// and PNG files written with the program's own encoder.
#pragma once

#include "ui/atlas_cells.h"

#include <functional>
#include <string>
#include <vector>

struct art_rgba {
    unsigned char r, g, b, a;
};

// A colour from the palette's 0..1 components.
art_rgba ART_rgb(float r, float g, float b, float a = 1.0f);

struct art_image {
    int w = 0, h = 0;
    std::vector<unsigned char> px; // w * h * 4 bytes, row 0 at the bottom
};

art_image ART_image(int w, int h, art_rgba fill);

// Pixel access; positions outside the image are ignored (reads give 0).
art_rgba ART_get(const art_image& img, int x, int y);
void ART_put(art_image* img, int x, int y, art_rgba c);
// Paints c over the pixel with coverage 0..1 (source over destination).
void ART_blend(art_image* img, int x, int y, art_rgba c, float coverage = 1.0f);

// Rectangles are half open, as the atlas's: [s0, s1) x [t0, t1).
void ART_fill(art_image* img, atlas_rect_t r, art_rgba c);      // replaces
void ART_fill_over(art_image* img, atlas_rect_t r, art_rgba c); // blends
void ART_outline(art_image* img, atlas_rect_t r, art_rgba c);   // 1-pixel border, blends

// Shapes given by an inside test in pixel units (the pixel (x, y) covers
// [x, x + 1) x [y, y + 1)), sampled 4 x 4 times per pixel inside the box
// and blended with their coverage: smooth round edges on a flat picture.
typedef std::function<bool(float x, float y)> art_inside_fn;
void ART_shape(art_image* img, atlas_rect_t box, const art_inside_fn& inside, art_rgba c);

// Ready-made inside tests.
art_inside_fn ART_in_round_rect(float x0, float y0, float x1, float y1, float radius);
art_inside_fn ART_in_disc(float cx, float cy, float r);
art_inside_fn ART_in_ring(float cx, float cy, float r0, float r1);
art_inside_fn ART_in_polygon(std::vector<float> xy); // x0, y0, x1, y1, ... any winding
art_inside_fn ART_in_thick_line(float x0, float y0, float x1, float y1, float half_width);

// Copies a whole picture into img with its lower-left corner at (x, y),
// blending it over what is there.
void ART_paste(art_image* img, const art_image& src, int x, int y);

// Writes the picture as an 8-bit PNG file (RGBA, or RGB when with_alpha is
// 0) with the program's own encoder, its last file row being the image's
// row 0; the encoder writes no gamma or colour-space chunk, which the
// program's reader would apply. Pictures are at most IMG_MAX_DIM pixels a
// side, as the program's are. Returns 0 on success, else non-zero with *err
// set.
int ART_write_png(const std::string& path, const art_image& img, int with_alpha, std::string* err);
