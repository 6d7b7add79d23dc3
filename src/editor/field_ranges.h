// Ranges edited in two fields, a lower and an upper end (a facade's LOD
// distances and wall widths, a tree's edges): after a click on one end's
// field the other gives way, so that the lower end never passes the upper
// (nor comes nearer to it than a gap). The lower end's field ranges from 0
// to top - gap, the upper end's from gap to top.
//
// An end read from a file may lie outside its field's range, where the
// field's step leaves it (no farther out, but not in): clicked, it comes
// within the range first, so that the other end can give way to it.
#pragma once

#include <algorithm>

// After a click on the lower end's field: the lower end is kept within 0
// and top - gap, then the upper end is raised to it (to gap above it), and
// kept at most top.
template <class T> void lower_end_clicked(T* lower, T* upper, T top, T gap = 0)
{
    *lower = std::clamp(*lower, T(0), top - gap);
    *upper = *upper < *lower + gap ? *lower + gap : std::min(*upper, top);
}

// After a click on the upper end's field: the upper end is kept within gap
// and top, then the lower end within 0 and the upper end (gap below it).
template <class T> void upper_end_clicked(T* lower, T* upper, T top, T gap = 0)
{
    *upper = std::clamp(*upper, gap, top);
    *lower = *lower < 0 ? 0 : std::min(*lower, *upper - gap);
}
