// Ranges edited in two fields, a lower and an upper end (a facade's LOD
// distances and wall widths, a tree's edges): after one end was edited the
// other gives way, so that the lower end never passes the upper (nor
// comes nearer to it than a gap).
#pragma once

#include <algorithm>

// After the lower end was edited: the upper end is raised to it (to gap
// above it), and kept at most top.
template <class T> void follow_lower(T lower, T* upper, T top, T gap = 0)
{
    *upper = *upper < lower + gap ? lower + gap : std::min(*upper, top);
}

// After the upper end was edited: the lower end is kept within 0 and the
// upper end (gap below it).
template <class T> void follow_upper(T* lower, T upper, T gap = 0)
{
    *lower = *lower < 0 ? 0 : std::min(*lower, upper - gap);
}
