#include "scenery/tile_names.h"

// Writes the sign and the n lowest decimal digits of v at p; the leading
// position takes '0' when its digit would exceed 9.
static void tile_put(char* p, int v, int n)
{
    long long a = v < 0 ? -(long long)v : v;
    p[0] = v < 0 ? '-' : '+';
    long long div = 1;
    for (int i = 1; i < n; ++i)
        div *= 10;
    for (int i = 0; i < n; ++i, div /= 10) {
        long long d = a / div;
        if (i > 0)
            d %= 10;
        else if (d > 9)
            d = 0;
        p[1 + i] = (char)('0' + d);
    }
}

void return_latlon_str_dsf(int lat, int lon, std::string* out)
{
    // Integer division truncates towards zero; the shift by 90 and 180 makes
    // every valid corner non-negative, so the folder is rounded down.
    int folder_lat = (lat + 90) / 10 * 10 - 90;
    int folder_lon = (lon + 180) / 10 * 10 - 180;
    out->assign(19, ' ');
    char* p = &(*out)[0];
    tile_put(p, folder_lat, 2);
    tile_put(p + 3, folder_lon, 3);
    p[7] = '/';
    tile_put(p + 8, lat, 2);
    tile_put(p + 11, lon, 3);
    out->replace(15, 4, ".dsf");
}
