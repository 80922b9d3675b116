// Matrices and quaternions of the math library.
//
// Convention: a 4x4 float matrix stored row by row, m[row][column]. Points
// are row vectors multiplied on the left, p' = p x M: rows 0 to 2 are the
// images of the X, Y and Z axes, row 3 is the translation, so p maps to
// p.x row0 + p.y row1 + p.z row2 + row3. Stored as sixteen floats this is
// what OpenGL loads directly.
//
// "Affine" functions read only the first three columns (the fourth column of
// a transform is (0, 0, 0, 1)) and write (0, 0, 0, 1) there.
//
// Every function taking matrices or vectors exists in a pointer form and a
// reference form; results may alias arguments.
#pragma once

#include "WyVector.h"

struct WyQuaternion;

struct WyMatrix {
    // A new matrix is the identity.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
    // Row i's first three elements as a vector (axis i, or the position for 3).
    WyVector GetRow(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    void SetRow(int i, const WyVector& v) {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
    }
    bool operator==(const WyMatrix& o) const;
    bool operator!=(const WyMatrix& o) const { return !(*this == o); }
};

static_assert(sizeof(WyMatrix) == 64 && std::is_trivially_copyable_v<WyMatrix> && std::is_standard_layout_v<WyMatrix>);

// A rotation quaternion; the identity is (0, 0, 0, 1). The rotation it
// stands for turns vectors as its matrix (ToMatrix) does, in the row-vector
// convention above.
struct WyQuaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr WyQuaternion() = default;
    constexpr WyQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    constexpr bool operator==(const WyQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const WyQuaternion& o) const { return !(*this == o); }

    // Composes in place with q applied second: the result turns first as this
    // quaternion did, then as q. Its matrix is ToMatrix(this) x ToMatrix(q).
    WyQuaternion& Multiply(const WyQuaternion& q);
    // Unit length in place; a zero quaternion becomes the identity.
    WyQuaternion& Normalize();
    // The inverse rotation of a unit quaternion (x, y, z negated).
    WyQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    // Fills the 3x3 part of m with the rotation; row 3 and column 3 are left
    // untouched. A quaternion that is not unit gives the rotation of its
    // normalised form.
    void ToMatrix(WyMatrix& m) const;
    void ToMatrix(WyMatrix* m) const { ToMatrix(*m); }
    // The rotation of the 3x3 part of m. The rows may be scaled: each is
    // normalised first. Returns *this.
    WyQuaternion& FromMatrix(const WyMatrix& m);
    WyQuaternion& FromMatrix(const WyMatrix* m) { return FromMatrix(*m); }
    // The rotation of angle radians about axis (counter-clockwise looking
    // down the axis towards the origin, as Wy3DMatrixFromRotation).
    WyQuaternion& FromRotation(const WyVector& axis, float angle);
    // Spherical interpolation along the shorter arc: the rotation of a at
    // t = 0, of b at t = 1. Sets and returns *this.
    WyQuaternion& Slerp(float t, const WyQuaternion& a, const WyQuaternion& b);
    WyQuaternion& Slerp(float t, const WyQuaternion* a, const WyQuaternion* b) { return Slerp(t, *a, *b); }
};

static_assert(sizeof(WyQuaternion) == 16 && std::is_trivially_copyable_v<WyQuaternion> &&
              std::is_standard_layout_v<WyQuaternion>);

WyQuaternion Slerp(float t, const WyQuaternion& a, const WyQuaternion& b);
float DotProduct(const WyQuaternion& a, const WyQuaternion& b);

// --- matrix functions -------------------------------------------------------

void Wy3DMatrixIdentity(WyMatrix* m);

// r = a o b: b applies first, then a (in storage order r = b x a). Affine.
void Wy3DMultiplyMatrix(WyMatrix* r, const WyMatrix* a, const WyMatrix* b);
// The same order over the full 4x4 (projections included).
void Wy3DMultiplyMatrix4(WyMatrix* r, const WyMatrix* a, const WyMatrix* b);

// r = the inverse of m. An affine m is inverted as a transform, any other
// as a full 4x4. A singular m (or one whose inverse does not fit in floats)
// gives the identity and answers 0; otherwise 1.
int Wy3DInverseMatrix(WyMatrix* r, const WyMatrix* m);

// r = the point v transformed by m, translation included (no division by w).
// Inline: these run per vertex.
inline void Wy3DMultiplyMatrixVector(WyVector* r, const WyMatrix* m, const WyVector* v) {
    if (!r || !m || !v) return;
    const WyVector p = *v;
    const auto& a = m->m;
    *r = WyVector(p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0] + a[3][0],
                  p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1] + a[3][1],
                  p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2] + a[3][2]);
}
// r = v turned by the 3x3 part of m only.
inline void Wy3DRotateVector(WyVector* r, const WyMatrix* m, const WyVector* v) {
    if (!r || !m || !v) return;
    const WyVector p = *v;
    const auto& a = m->m;
    *r = WyVector(p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0], p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1],
                  p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2]);
}
// count points: the i-th is read at v + i x stride bytes and written at
// r + i x stride bytes. r may be v.
void Wy3DMultiplyMatrixVectorMany(void* r, const WyMatrix* m, const void* v, int count, int stride);

// m = the rotation of angle radians about axis (axis need not be unit; a zero
// axis gives the identity). Translation zero.
void Wy3DMatrixFromRotation(WyMatrix* m, const WyVector* axis, float angle);
// m = the rotation turning about X by x first, then about Y by y, then about
// Z by z (radians). Translation zero.
void Wy3DMatrixFromEulerAngles(WyMatrix* m, float x, float y, float z);
// The angles that Wy3DMatrixFromEulerAngles turns back into the rotation of
// m (scaled rows accepted). y lies in [-pi/2, pi/2], x and z in [-pi, pi];
// at y = +-pi/2 (gimbal lock) z is 0.
void Wy3DMatrixToEulerAngles(const WyMatrix* m, float* x, float* y, float* z);

// Splits the transform m into rotation R, position, scale and stretch
// rotation S so that the 3x3 part equals R o (C o S), C being the transpose
// of S's matrix with row i multiplied by scale i: the stretch along the
// axes of S, then the rotation R. A 3x3 part with negative determinant gets
// negative scales. Null outputs are skipped.
void Wy3DDecomposeMatrixTotalPtr(const WyMatrix* m, WyQuaternion* R, WyVector* position, WyVector* scale,
                                 WyQuaternion* S);
void Wy3DDecomposeMatrixTotal(const WyMatrix* m, WyQuaternion* R, WyVector* position, WyVector* scale, WyQuaternion* S);

// r = the transform between a (t = 0) and b (t = 1): positions and stretches
// linearly, rotations along the shorter arc.
void Wy3DInterpolateMatrix(float t, WyMatrix* r, const WyMatrix* a, const WyMatrix* b);

// --- reference forms --------------------------------------------------------

inline void Wy3DMatrixIdentity(WyMatrix& m) { Wy3DMatrixIdentity(&m); }
inline void Wy3DMultiplyMatrix(WyMatrix& r, const WyMatrix& a, const WyMatrix& b) { Wy3DMultiplyMatrix(&r, &a, &b); }
inline void Wy3DMultiplyMatrix4(WyMatrix& r, const WyMatrix& a, const WyMatrix& b) { Wy3DMultiplyMatrix4(&r, &a, &b); }
inline int Wy3DInverseMatrix(WyMatrix& r, const WyMatrix& m) { return Wy3DInverseMatrix(&r, &m); }
inline void Wy3DMultiplyMatrixVector(WyVector& r, const WyMatrix& m, const WyVector& v) {
    Wy3DMultiplyMatrixVector(&r, &m, &v);
}
inline void Wy3DRotateVector(WyVector& r, const WyMatrix& m, const WyVector& v) { Wy3DRotateVector(&r, &m, &v); }
inline void Wy3DMatrixFromRotation(WyMatrix& m, const WyVector& axis, float angle) {
    Wy3DMatrixFromRotation(&m, &axis, angle);
}
inline void Wy3DMatrixFromEulerAngles(WyMatrix& m, float x, float y, float z) {
    Wy3DMatrixFromEulerAngles(&m, x, y, z);
}
inline void Wy3DMatrixToEulerAngles(const WyMatrix& m, float& x, float& y, float& z) {
    Wy3DMatrixToEulerAngles(&m, &x, &y, &z);
}
inline void Wy3DDecomposeMatrixTotal(const WyMatrix& m, WyQuaternion& R, WyVector& position, WyVector& scale,
                                     WyQuaternion& S) {
    Wy3DDecomposeMatrixTotal(&m, &R, &position, &scale, &S);
}
inline void Wy3DInterpolateMatrix(float t, WyMatrix& r, const WyMatrix& a, const WyMatrix& b) {
    Wy3DInterpolateMatrix(t, &r, &a, &b);
}
