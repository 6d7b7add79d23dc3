/*
 * Filters fixed-function state changes so that the GL is called only when a request differs from
 * the remembered one. OGL_setstate covers server state and OGL_setclientstate the vertex arrays,
 * while the two bind functions each remember one buffer name. The caches are file-wide, and the
 * small helpers that issue the calls also count them. Both state functions expect texture unit 0
 * to be selected on entry and select it again after touching higher units.
 */
#include "gfx/gl_state.h"

#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/extensions.h"

#include <GL/gl.h>
#include <GL/glext.h>

int num_units = 1;
unsigned long OGL_state_gl_calls = 0;

// Only units 0 to 5 are ever switched.
static const int kMaxSwitchedUnits = 6;

namespace
{

// Cache of OGL_setstate, in the callers' own codes (fog 0/1, lighting 2/3,
// depth test 8/9, depth write 10/11, blending and alpha test 1/0).
struct state_cache {
    // While false, the next OGL_setstate queries the GL before comparing anything.
    bool filled = false;
    int fog = 1, tex = 0, lit = 3, blend = 0, alpha_test = 0, depth_test = 9, depth_write = 11;
};

// Has no filled flag: it is never read from the GL, and starts from the GL's default of all arrays
// off.
struct client_cache {
    int vertices = 0, normals = 0, colors = 0;
    int texes[4] = {0, 0, 0, 0};
};

state_cache st;
client_cache cl;
unsigned long last_vbo = 0;
unsigned long last_vbo_ind = 0;

void gl_switch(GLenum cap, bool on)
{
    ++OGL_state_gl_calls;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void gl_client_switch(GLenum array, bool on)
{
    ++OGL_state_gl_calls;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void gl_select_unit(int unit)
{
    ++OGL_state_gl_calls;
    glActiveTexture(GL_TEXTURE0_ARB + unit);
}

void gl_select_client_unit(int unit)
{
    ++OGL_state_gl_calls;
    glClientActiveTexture(GL_TEXTURE0_ARB + unit);
}

} // namespace

void OGL_forget_state()
{
    // Zero buffer names and disabled arrays match a new context, so these need no query later.
    st = state_cache();
    cl = client_cache();
    last_vbo = last_vbo_ind = 0;
}

void OGL_setstate(int fog, int tex_units, int lighting, int alpha, int depth_test, int depth_write)
{
    if (!st.filled) {
        st.filled = true;
        st.fog = glIsEnabled(GL_FOG) ? 0 : 1;
        // glIsEnabled answers for the active unit only, so the count of enabled units has to come
        // from num_units.
        st.tex = glIsEnabled(GL_TEXTURE_2D) ? num_units : 0;
        st.lit = glIsEnabled(GL_LIGHTING) ? 2 : 3;
        st.blend = glIsEnabled(GL_BLEND) ? 1 : 0;
        st.alpha_test = glIsEnabled(GL_ALPHA_TEST) ? 1 : 0;
        st.depth_test = glIsEnabled(GL_DEPTH_TEST) ? 8 : 9;
        st.depth_write = 11;
    }

    // Raw codes are compared, so two different "off" values cost one redundant disable but leave
    // the state right.
    if (fog != st.fog) gl_switch(GL_FOG, fog == 0);

    if (tex_units != st.tex) {
        // The active unit first, whatever it is; then the units between the
        // old and the new count, when either is above 1.
        gl_switch(GL_TEXTURE_2D, tex_units >= 1);
        int want = tex_units < 0 ? 0 : tex_units;
        if (want > ren.tex_units) want = ren.tex_units;
        num_units = want;
        int old = st.tex;
        if (want > 1 || old > 1) {
            // Going from 1 unit to 3 enables units 1 and 2 here and the next loop does nothing;
            // going from 3 to 1 skips this loop and disables units 1 and 2 below.
            for (int i = old < 0 ? 0 : old; i < kMaxSwitchedUnits && i < want; ++i) {
                gl_select_unit(i);
                gl_switch(GL_TEXTURE_2D, true);
            }
            for (int i = want; i < kMaxSwitchedUnits && i < old; ++i) {
                gl_select_unit(i);
                gl_switch(GL_TEXTURE_2D, false);
            }
            // The next call switches the active unit without selecting it, so unit 0 must be
            // active again.
            gl_select_unit(0);
        }
        // Stores the limited count, the number of units the loops worked towards, not the caller's
        // figure.
        st.tex = want;
    }

    if (lighting != st.lit) {
        gl_switch(GL_LIGHTING, lighting == 2);
        // Light 0 has no cache entry of its own; it follows the lighting switch.
        gl_switch(GL_LIGHT0, lighting == 2);
    }

    // Splits one code into two independent switches: 7 gives 1 and 1, 5 gives 1 and 0, 4 gives 0
    // and 0.
    int blend = (alpha == 5 || alpha == 7) ? 1 : 0;
    int alpha_test = (alpha == 6 || alpha == 7) ? 1 : 0;
    if (blend != st.blend) gl_switch(GL_BLEND, blend);
    if (alpha_test != st.alpha_test) gl_switch(GL_ALPHA_TEST, alpha_test);

    if (depth_test != st.depth_test) gl_switch(GL_DEPTH_TEST, depth_test == 8);

    if (depth_write != st.depth_write) {
        ++OGL_state_gl_calls;
        glDepthMask(depth_write == 10 ? GL_TRUE : GL_FALSE);
    }

    st.fog = fog;
    st.lit = lighting;
    st.blend = blend;
    st.alpha_test = alpha_test;
    st.depth_test = depth_test;
    st.depth_write = depth_write;
}

void OGL_setclientstate(int vertices, int normals, int colors, unsigned char tex_mask)
{
    // Reduced to 0 or 1, so that different nonzero arguments count as the same request.
    int want[3] = {vertices != 0, normals != 0, colors != 0};
    int* have[3] = {&cl.vertices, &cl.normals, &cl.colors};
    static const GLenum arrays[3] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY};
    for (int i = 0; i < 3; ++i)
        if (want[i] && !*have[i]) gl_client_switch(arrays[i], true);
    for (int i = 0; i < 3; ++i)
        if (!want[i] && *have[i]) gl_client_switch(arrays[i], false);

    // Unit 0 on whichever client unit is selected; units 1 to 3 only where
    // the hardware has them, then back to client unit 0.
    int bit0 = tex_mask & 1;
    if (bit0 != cl.texes[0]) gl_client_switch(GL_TEXTURE_COORD_ARRAY, bit0);
    bool selected = false;
    for (int u = 1; u < 4; ++u) {
        int bit = (tex_mask >> u) & 1;
        if (ren.tex_units > u && bit != cl.texes[u]) {
            gl_select_client_unit(u);
            gl_client_switch(GL_TEXTURE_COORD_ARRAY, bit);
            selected = true;
        }
    }
    // Unit 0's array is switched without a select, so a later call relies on this.
    if (selected) gl_select_client_unit(0);

    for (int i = 0; i < 3; ++i)
        *have[i] = want[i];
    for (int u = 0; u < 4; ++u)
        cl.texes[u] = (tex_mask >> u) & 1;
}

// One real bind: counted in the target's statistic and remembered.
static void bind_buffer(GLenum target, unsigned long buffer, UTL_stat& binds, unsigned long& last)
{
    binds.value += 1.0f;
    ++OGL_state_gl_calls;
    glExt.glBindBufferARB(target, (GLuint)buffer);
    // Writes through the reference into the caller's cache, which lets the next bind of the same
    // name return early.
    last = buffer;
}

void OGL_bind_vbo(const unsigned long& buffer)
{
    if (buffer == last_vbo) return;
    static UTL_stat binds("num_xdl_bind", UTL_stat_per_draw, 0.0f);
    bind_buffer(GL_ARRAY_BUFFER_ARB, buffer, binds, last_vbo);
}

void OGL_bind_vbo_ind(const unsigned long& buffer)
{
    // The element-array target has its own remembered name, so binding a vertex buffer never hides
    // a needed index bind.
    if (buffer == last_vbo_ind) return;
    static UTL_stat binds("num_xdl_bind_ind", UTL_stat_per_draw, 0.0f);
    bind_buffer(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer, binds, last_vbo_ind);
}
