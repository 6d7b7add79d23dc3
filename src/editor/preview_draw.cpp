/*
 * Submits vertex arrays to OpenGL and folds the same positions into bounds the caller owns, so
 * they accumulate over several draws.
 */
#include "editor/preview_draw.h"

#include <GL/gl.h>

void PRV_widen_bounds(int n, const float* xyz, float* min, float* max)
{
    for (int i = 0; i < n; ++i) {
        const float* v = xyz + 3 * i;
        for (int k = 0; k < 3; ++k) {
            // Both tests run: from inverted bounds such as 9.9e9 / -9.9e9, the first position must
            // set min and max alike.
            if (v[k] < min[k]) min[k] = v[k];
            if (v[k] > max[k]) max[k] = v[k];
        }
    }
}

void PRV_draw_primitive(unsigned prim, int n, const float* xyz, const float* normals,
                        const float* rgba, const float* st, float* min, float* max)
{
    glBegin((GLenum)prim);
    for (int i = 0; i < n; ++i) {
        if (st) glTexCoord2fv(st + 2 * i);
        if (normals) glNormal3fv(normals + 3 * i);
        if (rgba) glColor4fv(rgba + 4 * i);
        // Comes last because it emits the vertex with the attributes current at that moment.
        glVertex3fv(xyz + 3 * i);
    }
    glEnd();
    PRV_widen_bounds(n, xyz, min, max);
}
