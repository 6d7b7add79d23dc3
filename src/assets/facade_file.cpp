#include "assets/facade_file.h"

FacadeWall_t::FacadeWall_t()
    : min_width(0), max_width(0), x_scale(0), y_scale(0), roof_slope(0), left(0), center(0),
      right(0), bottom(0), middle(0), top(0)
{
}

FacadeLOD_t::FacadeLOD_t() : near_dist(0), far_dist(0) {}

FacadeObj_t::FacadeObj_t()
    : tex_ref(0), tex_lit_ref(0), ring(0), two_sided(0), no_blend(0), hard_roof(0), hard_wall(0)
{
}
