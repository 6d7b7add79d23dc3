/*
 * Checks the 4 by 4 matrix functions, whose 16 doubles run column by column, so that elements 12
 * to 14 hold the translation. Most cases are small enough to work out by hand; one test sends the
 * same arguments to a live OpenGL context and compares the matrix read back. The builders
 * overwrite their target, while the apply functions multiply onto what it holds, so a test sets
 * the identity before them.
 */
#include "gfx/matrix.h"

#include "test_support.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A failure names the storage index, which is column * 4 + row: element 13 is row 1 of the last
// column. A tolerance of 0 demands equal values.
void expect_matrix_near(const double* want, const double* got, double tol = 1e-9)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(want[i], got[i], tol) << "element " << i;
}

// m × (x, y, z, 1), x, y, z of the result.
void transform(const double* m, const double* v, double* out)
{
    // Row r is spread over elements r, 4 + r, 8 + r and 12 + r. The bottom row is ignored, so this
    // suits only matrices that keep w at 1.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r];
}

void translation(double* m, double x, double y, double z)
{
    setIdentityMatrix(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

} // namespace

TEST(Matrix, InvertTranslation)
{
    double m[16], inv[16], want[16];
    translation(m, 1, 2, 3);
    ASSERT_EQ(invertMatrix(inv, m), 1);
    translation(want, -1, -2, -3);
    expect_matrix_near(want, inv);
}

TEST(Matrix, InvertSingularLeavesOutUntouched)
{
    double m[16];
    setIdentityMatrix(m);
    for (int c = 0; c < 4; ++c)
        m[c * 4 + 2] = 0.0; // row 2 all zero
    double out[16];
    for (double& v : out)
        v = 7.0;
    // The result 0 reports a singular matrix. The sevens show that no partial result reached the
    // output.
    EXPECT_EQ(invertMatrix(out, m), 0);
    for (double v : out)
        EXPECT_EQ(v, 7.0);

    // Singular only at the last pivot: row 3 = row 0 + row 1 + row 2.
    double s[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 2, 3, 6};
    // Elimination gets through three pivots before the last one becomes 6 - 1 - 2 - 3 = 0, so a
    // result written along the way would show in out.
    EXPECT_EQ(invertMatrix(out, s), 0);
    EXPECT_EQ(out[0], 7.0);
}

TEST(Matrix, InvertNeedsRowExchangeAndMayAlias)
{
    // The first column is 0 except in the last row, so the pivot rows must
    // be exchanged; every later column needs pivoting as well.
    double m[16] = {0, 0, 0, 4, 2, 0, 1, 0, 0, 3, 0, 1, 1, 0, 5, 2};
    double inv[16], prod[16];
    ASSERT_EQ(invertMatrix(inv, m), 1);
    // Both orders are multiplied out, so the result has to be an inverse from the left and from
    // the right.
    multMatrices(prod, m, inv);
    expect_matrix_near(gIdentity, prod, 1e-12);
    multMatrices(prod, inv, m);
    expect_matrix_near(gIdentity, prod, 1e-12);

    double copy[16];
    copyMatrix(copy, m);
    ASSERT_EQ(invertMatrix(copy, copy), 1);
    // Inverting in place has to give exactly the values of the call with a separate output, hence
    // the tolerance of 0.
    expect_matrix_near(inv, copy, 0.0);
}

TEST(Matrix, RotationSigns)
{
    // Only the direction of the axis counts, so -5 about z turns like -1. The pair of 5e-5 has
    // length 7.1e-5 and the triple 8.7e-5, both under the 0.0001 limit.
    struct Case {
        double angle, ax, ay, az;
        double in[3], out[3];
    } cases[] = {
        {90, 0, 0, 1, {1, 0, 0}, {0, 1, 0}},
        {90, 0, 0, -5, {1, 0, 0}, {0, -1, 0}},
        {90, 0, 1, 0, {1, 0, 0}, {0, 0, -1}},
        {90, 0, -0.5, 0, {1, 0, 0}, {0, 0, 1}},
        {90, 1, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {90, -2, 0, 0, {0, 1, 0}, {0, 0, -1}},
        {180, 1, 1, 0, {1, 0, 0}, {0, 1, 0}},
        {120, 1, 1, 1, {1, 0, 0}, {0, 1, 0}},
        // A single-axis rotation turns however short the axis.
        {90, 0, 0, 1e-9, {1, 0, 0}, {0, 1, 0}},
        // Other axes of length 0.0001 or less leave the identity.
        {90, 0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {90, 5e-5, 5e-5, 0, {1, 2, 3}, {1, 2, 3}},
        {90, 5e-5, 5e-5, 5e-5, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        double m[16], got[3];
        buildRotation(m, c.angle, c.ax, c.ay, c.az);
        transform(m, c.in, got);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-12)
                << "angle " << c.angle << " axis " << c.ax << "," << c.ay << "," << c.az;
    }
}

TEST(Matrix, LookAtFromAlongZIsATranslation)
{
    double m[16], want[16];
    // A GL camera looks down its negative z axis, so from (0, 0, 5) towards the origin no turn is
    // needed and the world just moves by -5.
    buildLookAtMatrix(m, 0, 0, 5, 0, 0, 0, 0, 1, 0);
    translation(want, 0, 0, -5);
    expect_matrix_near(want, m);
}

TEST(Matrix, TranslateThenRotateRotatesTheVertexFirst)
{
    double m[16];
    setIdentityMatrix(m);
    applyTranslation(m, 10, 0, 0);
    // Each apply call multiplies on the right, so the last one acts on the vertex first: (1, 0, 0)
    // turns to (0, 1, 0), then moves to (10, 1, 0). The other order would give (0, 11, 0).
    applyRotation(m, 90, 0, 0, 1);
    double v[3] = {1, 0, 0}, got[3];
    transform(m, v, got);
    EXPECT_NEAR(got[0], 10, 1e-12);
    EXPECT_NEAR(got[1], 1, 1e-12);
    EXPECT_NEAR(got[2], 0, 1e-12);
}

TEST(Matrix, PerspectiveMatchesFrustum)
{
    double p[16], f[16];
    // Half of 90 degrees has tangent 1, so at near distance 1 and aspect 1 the view spans -1 to 1
    // both ways.
    buildPerspectiveMatrix(p, 90, 1, 1, 100);
    buildFrustumMatrix(f, -1, 1, -1, 1, 1, 100);
    expect_matrix_near(f, p, 1e-12);
}

// The builders must give the very matrices that the GL and GLU calls make.
TEST(Matrix, BuildersMatchTheGL)
{
    TestGLContext gl(16, 16);
    ASSERT_TRUE(gl.ok());
    glMatrixMode(GL_MODELVIEW);
    double got[16], want[16];

    // Lopsided limits keep the off-centre terms from vanishing, so a swapped side or sign shows.
    buildFrustumMatrix(got, -2, 1, -1, 3, 0.5, 40);
    // glFrustum multiplies onto the current matrix, so each comparison has to start from the
    // identity.
    glLoadIdentity();
    glFrustum(-2, 1, -1, 3, 0.5, 40);
    glGetDoublev(GL_MODELVIEW_MATRIX, want);
    expect_matrix_near(want, got, 1e-5);

    buildOrthoMatrix(got, -2, 7, -1, 3, -4, 40);
    glLoadIdentity();
    glOrtho(-2, 7, -1, 3, -4, 40);
    glGetDoublev(GL_MODELVIEW_MATRIX, want);
    expect_matrix_near(want, got, 1e-5);

    // The up vector is neither of unit length nor at right angles to the view, so the builder has
    // to straighten it as GLU does.
    buildLookAtMatrix(got, 3, 4, 5, -1, 0.5, 2, 0.2, 1, 0.1);
    glLoadIdentity();
    gluLookAt(3, 4, 5, -1, 0.5, 2, 0.2, 1, 0.1);
    glGetDoublev(GL_MODELVIEW_MATRIX, want);
    expect_matrix_near(want, got, 1e-5);

    setIdentityMatrix(got);
    applyTranslation(got, 1, -2, 3);
    applyRotation(got, 33, 1, 2, -3);
    applyRotation(got, -70, 0, 1, 0);
    glLoadIdentity();
    glTranslated(1, -2, 3);
    glRotated(33, 1, 2, -3);
    glRotated(-70, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, want);
    expect_matrix_near(want, got, 1e-5);
}

TEST(Matrix, PrintsRowByRow)
{
    double m[16];
    translation(m, 1, 2, 3);
    testing::internal::CaptureStdout();
    // The translation has to appear at the row ends; printing in storage order would put it in the
    // bottom row.
    printMatrix("T", m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "T\n"
              " [ 1.000000 0.000000 0.000000 1.000000 ]\n"
              " [ 0.000000 1.000000 0.000000 2.000000 ]\n"
              " [ 0.000000 0.000000 1.000000 3.000000 ]\n"
              " [ 0.000000 0.000000 0.000000 1.000000 ]\n\n");
}
