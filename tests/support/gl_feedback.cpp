/*
 * Runs a drawing callback in GL feedback mode and decodes the stream of floats that GL leaves in
 * the buffer into a list of primitives.
 */
#include "gl_feedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

std::vector<gl_fb_prim> gl_feedback(const std::function<void()>& f)
{
    std::vector<GLfloat> buf(1 << 20);
    glFeedbackBuffer((GLsizei)buf.size(), GL_3D_COLOR_TEXTURE, buf.data());
    glRenderMode(GL_FEEDBACK);
    f();
    const GLint n = glRenderMode(GL_RENDER);
    // GL returns a negative count on overflow. The expectation doesn't stop the function, so the
    // loop below is skipped and the list comes back empty.
    EXPECT_GE(n, 0) << "feedback buffer overflow";

    std::vector<gl_fb_prim> out;
    // x, y, z, r, g, b, a, s, t, r, q
    auto vertex = [&](GLint& i) {
        gl_fb_vertex v = {buf[i],     buf[i + 1], buf[i + 2], buf[i + 3], buf[i + 4], buf[i + 5],
                          buf[i + 6], buf[i + 7], buf[i + 8], buf[i + 9], buf[i + 10]};
        // The caller's index moves on too: a line's token and two vertices take 1 + 2 * 11 = 23
        // values.
        i += 11;
        return v;
    };
    for (GLint i = 0; i < n;) {
        const GLint token = (GLint)buf[i++];
        if (token == GL_POINT_TOKEN) {
            out.push_back({gl_fb_prim::point, {vertex(i)}});
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            const gl_fb_vertex a = vertex(i);
            out.push_back({gl_fb_prim::line, {a, vertex(i)}});
        } else if (token == GL_POLYGON_TOKEN) {
            const int count = (int)buf[i++];
            gl_fb_prim p{gl_fb_prim::polygon, {}};
            for (int k = 0; k < count; ++k)
                p.v.push_back(vertex(i));
            out.push_back(p);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            // The length of an unknown token's data isn't known either, so decoding stops; the
            // primitives read so far are still returned.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return out;
}
