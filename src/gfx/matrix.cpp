/*
 * Computes camera and object matrices on the CPU, with the small vector operations they need. The
 * functions work on arrays the caller owns and keep no state between calls. The builders write all
 * sixteen elements, so their destination needs no preparation, while applyTranslation and
 * applyRotation update a matrix that must already be valid. The perspective builder goes through
 * the frustum one, the look-at builder through the vector helpers, and applyRotation through
 * buildRotation, multMatrices and copyMatrix.
 */
#include "gfx/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

const double gIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

static const double kPi = 3.14159265358979323846;

// Row operations that turn the left half of w into the identity turn the right half into the
// inverse. The output is written only at the very end, which is why it may be the input and stays
// untouched on failure.
int invertMatrix(double* out, const double* m)
{
    // Four rows of the matrix, each followed by the same row of the identity.
    double w[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            w[r][c] = m[c * 4 + r];
            w[r][4 + c] = (r == c) ? 1.0 : 0.0;
        }

    // Column 3 has no rows below it to clear, so the loop stops at 2 and the last pivot is tested
    // separately.
    for (int k = 0; k < 3; ++k) {
        int p = k;
        // Taking the largest pivot keeps the factors f within -1 to 1, which limits rounding
        // growth.
        for (int r = k + 1; r < 4; ++r)
            if (std::fabs(w[r][k]) > std::fabs(w[p][k])) p = r;
        // Only an exact zero counts as singular; a nearly singular matrix continues.
        if (w[p][k] == 0.0) return 0;
        if (p != k)
            for (int c = 0; c < 8; ++c)
                std::swap(w[p][c], w[k][c]);
        for (int r = k + 1; r < 4; ++r) {
            double f = w[r][k] / w[k][k];
            if (f == 0.0) continue;
            for (int c = k; c < 8; ++c)
                w[r][c] -= f * w[k][c];
        }
    }
    if (w[3][3] == 0.0) return 0;

    // Going upwards, each row below already has a 1 on its diagonal, so the element above that 1
    // is itself the factor.
    for (int r = 3; r >= 0; --r) {
        for (int below = r + 1; below < 4; ++below) {
            double f = w[r][below];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c)
                w[r][c] -= f * w[below][c];
        }
        // Copied first, because the loop overwrites w[r][r] on its way.
        double piv = w[r][r];
        for (int c = 0; c < 8; ++c)
            w[r][c] /= piv;
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = w[r][4 + c];
    return 1;
}

void setIdentityMatrix(double* m)
{
    copyMatrix(m, gIdentity);
}

void transposeMatrix(double* out, const double* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = m[r * 4 + c];
}

void addMatrices(double* out, const double* a, const double* b)
{
    for (int i = 0; i < 16; ++i)
        out[i] = a[i] + b[i];
}

void multMatrices(double* out, const double* a, const double* b)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0.0;
            // Row r of a times column c of b. Writing to a or b directly would corrupt elements
            // that later sums still read.
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
}

void copyMatrix(double* out, const double* m)
{
    std::memmove(out, m, 16 * sizeof(double));
}

void buildFrustumMatrix(double* m, double left, double right, double bottom, double top,
                        double near_d, double far_d)
{
    // Also leaves m[15] at 0, so the resulting w is just -z, from m[11].
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = 2.0 * near_d / (right - left);
    m[5] = 2.0 * near_d / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    // With near 1 and far 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    m[10] = -(far_d + near_d) / (far_d - near_d);
    m[11] = -1.0;
    m[14] = -2.0 * far_d * near_d / (far_d - near_d);
}

void buildPerspectiveMatrix(double* m, double fovy, double aspect, double near_d, double far_d)
{
    // Dividing by 360 halves the angle while converting to radians: fovy 90 and near 1 give top 1.
    double top = near_d * std::tan(fovy * kPi / 360.0);
    buildFrustumMatrix(m, -top * aspect, top * aspect, -top, top, near_d, far_d);
}

void buildOrthoMatrix(double* m, double left, double right, double bottom, double top,
                      double near_d, double far_d)
{
    std::memset(m, 0, 16 * sizeof(double));
    m[0] = 2.0 / (right - left);
    m[5] = 2.0 / (top - bottom);
    m[10] = -2.0 / (far_d - near_d);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(far_d + near_d) / (far_d - near_d);
    m[15] = 1.0;
}

void buildLookAtMatrix(double* m, double eye_x, double eye_y, double eye_z, double centre_x,
                       double centre_y, double centre_z, double up_x, double up_y, double up_z)
{
    double eye[3] = {eye_x, eye_y, eye_z};
    double up[3] = {up_x, up_y, up_z};
    // Points from the centre back to the eye, so the view looks along negative z.
    double z[3] = {eye_x - centre_x, eye_y - centre_y, eye_z - centre_z};
    double x[3], y[3];
    vec3_normalize(z);
    vec3_cross(x, up, z);
    vec3_cross(y, z, x);
    // The up vector need be neither unit length nor perpendicular to the view, so x and y are
    // normalized after the cross products.
    vec3_normalize(x);
    vec3_normalize(y);
    for (int c = 0; c < 3; ++c) {
        // The axes become rows, the transpose and thus the inverse of the camera's rotation.
        m[c * 4 + 0] = x[c];
        m[c * 4 + 1] = y[c];
        m[c * 4 + 2] = z[c];
        m[c * 4 + 3] = 0.0;
    }
    // Moves the eye to the origin: an eye at (0, 0, 5) looking at the origin gives m[14] = -5.
    m[12] = -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]);
    m[13] = -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]);
    m[14] = -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]);
    m[15] = 1.0;
}

void buildRotation(double* m, double angle, double x, double y, double z)
{
    double a = angle * kPi / 180.0;
    double s = std::sin(a), c = std::cos(a);
    setIdentityMatrix(m);

    // A single-axis rotation needs no normalizing. A negative axis flips the sine: 90 degrees
    // about (0, 0, -2) takes (1, 0, 0) to (0, -1, 0).
    if (x == 0.0 && y == 0.0 && z != 0.0) {
        if (z < 0.0) s = -s;
        m[0] = m[5] = c;
        m[1] = s;
        m[4] = -s;
    } else if (x == 0.0 && z == 0.0 && y != 0.0) {
        if (y < 0.0) s = -s;
        m[0] = m[10] = c;
        m[8] = s;
        m[2] = -s;
    } else if (y == 0.0 && z == 0.0 && x != 0.0) {
        if (x < 0.0) s = -s;
        m[5] = m[10] = c;
        m[6] = s;
        m[9] = -s;
    } else {
        double len = std::sqrt(x * x + y * y + z * z);
        // A zero axis also ends here, with the identity set above.
        if (len <= 1.0e-4) return;
        x /= len;
        y /= len;
        z /= len;
        double t = 1.0 - c;
        m[0] = x * x * t + c;
        m[4] = x * y * t - z * s;
        m[8] = x * z * t + y * s;
        m[1] = x * y * t + z * s;
        m[5] = y * y * t + c;
        m[9] = y * z * t - x * s;
        m[2] = x * z * t - y * s;
        m[6] = y * z * t + x * s;
        m[10] = z * z * t + c;
    }
}

void applyTranslation(double* m, double x, double y, double z)
{
    // Translation changes only the last column, and each row reads its old value before replacing
    // it, so no temporary matrix is needed.
    for (int r = 0; r < 4; ++r)
        m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void applyRotation(double* m, double angle, double x, double y, double z)
{
    double rot[16], tmp[16];
    buildRotation(rot, angle, x, y, z);
    multMatrices(tmp, m, rot);
    copyMatrix(m, tmp);
}

void vec3_assign(double* v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void vec3_cross(double* out, const double* a, const double* b)
{
    // Held in locals so that out may overlap an input.
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void vec3_normalize(double* v)
{
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

void printMatrix(const char* name, const double* m)
{
    std::puts(name);
    for (int r = 0; r < 4; ++r)
        std::printf(r == 3 ? " [ %f %f %f %f ]\n\n" : " [ %f %f %f %f ]\n", m[r], m[4 + r],
                    m[8 + r], m[12 + r]);
}
