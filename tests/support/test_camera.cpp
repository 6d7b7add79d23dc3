/*
 * Prepares the current GL context for drawing through a given camera, and leaves the model-view
 * matrix selected.
 */
#include "test_camera.h"

#include "gfx/camera.h"

#include <GL/gl.h>

void test_load_camera(const xcam_class& cam, int size)
{
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(cam.proj_matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(cam.mv_matrix);
    glFogf(GL_FOG_DENSITY, 0);
    const float white[4] = {1, 1, 1, 1};
    // With lighting on, the ambient term is light times material, here 1 * 1 per channel.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
}
