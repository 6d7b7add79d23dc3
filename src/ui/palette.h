// The colour palette `colr`: drawing never passes colours as numbers, it
// passes an index into this table and set_gl_col turns it into the current
// OpenGL colour.
//
// Indices 0..44 are interface colours and are tinted by the interface light
// colour `lite_rgb`; 45..99 are drawn as stored. 33..46 are sampled from the
// interface picture at start-up, 75..79 blink and are recomputed every frame,
// 47 is the lit colour of set_lit_col. Main thread only.
#pragma once

constexpr int colr_count = 100;           // palette entries
constexpr int colr_last_tinted = 44;      // last index tinted by lite_rgb
constexpr int colr_blink_first = 75;      // first of the blinking entries
constexpr int colr_blink_last = 79;       // last of the blinking entries
constexpr int colr_spectrum_count = 1000; // steps of the legend ramp

class colr_class
{
  public:
    colr_class();

    float rgb[colr_count][3];               // red, green, blue of each entry, 0..1
    float lite_rgb[3];                      // interface light colour, multiplies entries 0..44
    float scale_lo;                         // low end of the legend last drawn
    float scale_hi;                         // high end of the legend last drawn
    float scale_span;                       // scale_hi - scale_lo
    float spectrum[colr_spectrum_count][3]; // ramp: entry i is the colour of the value i/1000

    // Sets entry i (0..99; not checked).
    void assign(int i, float r, float g, float b);

    // Makes entry i the current GL colour: tinted by lite_rgb for i <= 44,
    // monochrome green while the render record's night vision is on, alpha
    // times the render record's global alpha; an alpha above 0.99 sets an
    // opaque three-component colour. The caller sets blending itself.
    void set_gl_col(int i, float alpha);
    // The same for a colour of its own, taken as given (not tinted).
    void set_gl_rgb(float r, float g, float b, float alpha);

    // Raises each channel of lite_rgb to at least 0.75.
    void set_lites_for_interface();

    // Entry 47 from the render record's lighting levels: 0 each channel the
    // larger of lite_rgb and level 1, 1 grey at level 1, 2 grey at level 2;
    // any other type is a fatal alert "bad col_type!".
    void set_lit_col(int col_type);

    // Fills the ramp: 0 red-orange-yellow-green-blue-purple, 1 red, 2 green,
    // 3 blue (each from black); any other mode leaves it.
    void spectrum_init(int mode);

    // A vertical legend 1000 units high at (x, y), interface units: 250
    // points of the ramp from lo (bottom) to hi (top) and both end values.
    // hi must differ from lo.
    void spectrum_plotscale(float x, float y, float lo, float hi);
};

extern colr_class colr;
