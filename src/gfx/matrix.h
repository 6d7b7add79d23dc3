// 4x4 matrix helpers that mirror the OpenGL and GLU matrix calls, so that
// the camera, object drawing and light drawing compute with exactly the
// matrices they load into the GL.
//
// A matrix is 16 doubles in column-major order: element (row r, column c) is
// at index c * 4 + r, the layout of glLoadMatrixd; translation sits in
// elements 12, 13 and 14. Products follow OpenGL: a × b applies b to a vertex
// first. A vector is 3 doubles. Angles are degrees.
#pragma once

extern const double gIdentity[16];

// out = m⁻¹ by Gauss-Jordan elimination with partial pivoting. Returns 1, or
// 0 for a singular m, leaving out untouched. out may be m itself.
int invertMatrix(double* out, const double* m);

void setIdentityMatrix(double* m);
// out = mᵀ; out must not be m.
void transposeMatrix(double* out, const double* m);
void addMatrices(double* out, const double* a, const double* b);
// out = a × b; out must be neither a nor b.
void multMatrices(double* out, const double* a, const double* b);
void copyMatrix(double* out, const double* m);

// The glFrustum, gluPerspective (fovy in degrees), glOrtho and gluLookAt
// matrices. None checks its input: equal bounds or a zero-length look-at axis
// give non-finite or degenerate elements.
void buildFrustumMatrix(double* m, double left, double right, double bottom, double top,
                        double near_d, double far_d);
void buildPerspectiveMatrix(double* m, double fovy, double aspect, double near_d, double far_d);
void buildOrthoMatrix(double* m, double left, double right, double bottom, double top,
                      double near_d, double far_d);
void buildLookAtMatrix(double* m, double eye_x, double eye_y, double eye_z, double centre_x,
                       double centre_y, double centre_z, double up_x, double up_y, double up_z);

// The glRotate matrix for an axis of any length. An axis along one
// coordinate rotates however short it is (only its sign counts); any other
// axis of length 0.0001 or less leaves the identity.
void buildRotation(double* m, double angle, double x, double y, double z);

// m = m × translation and m = m × rotation, as glTranslate and glRotate do.
void applyTranslation(double* m, double x, double y, double z);
void applyRotation(double* m, double angle, double x, double y, double z);

void vec3_assign(double* v, double x, double y, double z);
// out = a × b; out may be a or b.
void vec3_cross(double* out, const double* a, const double* b);
// Divides v by its length; a zero-length v is left as it is.
void vec3_normalize(double* v);

// Prints the name and the matrix row by row to standard output.
void printMatrix(const char* name, const double* m);
