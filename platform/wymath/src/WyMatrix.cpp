#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "WyMathInternal.h"

namespace wymath {

void Store3x3(WyMatrix& m, const double a[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = float(a[i][j]);
}

namespace {

// Eigen-decomposition of the symmetric 3x3 b by cyclic Jacobi rotations:
// b = V diag(lambda) V^T, the columns of V its unit eigenvectors.
void SymmetricEigen(double b[3][3], double V[3][3], double lambda[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) V[i][j] = i == j ? 1.0 : 0.0;
    const double scale = std::fabs(b[0][0]) + std::fabs(b[1][1]) + std::fabs(b[2][2]);
    for (int sweep = 0; sweep < 64; ++sweep) {
        const double off = std::fabs(b[0][1]) + std::fabs(b[0][2]) + std::fabs(b[1][2]);
        if (off <= 1e-18 * scale || off == 0.0) break;
        static constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& pq : pairs) {
            const int p = pq[0], q = pq[1];
            if (b[p][q] == 0.0) continue;
            const double theta = (b[q][q] - b[p][p]) / (2.0 * b[p][q]);
            const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            const double c = 1.0 / std::sqrt(t * t + 1.0);
            const double s = t * c;
            // b = J^T b J and V = V J with J the rotation in the (p, q) plane.
            for (int k = 0; k < 3; ++k) {
                const double bkp = b[k][p], bkq = b[k][q];
                b[k][p] = c * bkp - s * bkq;
                b[k][q] = s * bkp + c * bkq;
            }
            for (int k = 0; k < 3; ++k) {
                const double bpk = b[p][k], bqk = b[q][k];
                b[p][k] = c * bpk - s * bqk;
                b[q][k] = s * bpk + c * bqk;
            }
            for (int k = 0; k < 3; ++k) {
                const double vkp = V[k][p], vkq = V[k][q];
                V[k][p] = c * vkp - s * vkq;
                V[k][q] = s * vkp + c * vkq;
            }
        }
    }
    for (int i = 0; i < 3; ++i) lambda[i] = b[i][i];
}

double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross3(const double a[3], const double b[3], double r[3]) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

bool Unit3(double v[3]) {
    const double n = std::sqrt(Dot3(v, v));
    if (!(n > 0.0) || !std::isfinite(n)) return false;
    v[0] /= n;
    v[1] /= n;
    v[2] /= n;
    return true;
}

}  // namespace

Polar PolarSplit(const WyMatrix& m) {
    Polar p;
    double A[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A[i][j] = m.m[i][j];
    // A A^T = K R R^T K = K^2.
    double B[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) B[i][j] = Dot3(A[i], A[j]);
    double lambda[3];
    SymmetricEigen(B, p.V, lambda);
    // Decreasing eigenvalues.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return lambda[a] > lambda[b]; });
    double V[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) V[i][j] = p.V[i][order[j]];
    for (int j = 0; j < 3; ++j) p.s[j] = std::sqrt(std::max(lambda[order[j]], 0.0));
    {
        double c0[3] = {V[0][0], V[1][0], V[2][0]}, c1[3] = {V[0][1], V[1][1], V[2][1]};
        double c2[3];
        Cross3(c0, c1, c2);
        for (int i = 0; i < 3; ++i) V[i][2] = c2[i];  // right-handed axes
    }
    std::memcpy(p.V, V, sizeof V);

    // W = V^T A: row i has length s_i and points along row i of V^T R.
    double W[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) W[i][j] = V[0][i] * A[0][j] + V[1][i] * A[1][j] + V[2][i] * A[2][j];
    const double tol = p.s[0] * 1e-7;
    // Where A has no extent along an axis, R is free there; the axes of V
    // complete it, which gives R = identity for a zero matrix and keeps flat
    // transforms unturned.
    auto column = [&](int k, double out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = V[i][k];
    };
    double u[3][3];
    std::memcpy(u, W, sizeof W);
    if (!(p.s[0] > 0.0) || !Unit3(u[0])) column(0, u[0]);
    // u1: W's row 1 when A has extent there, else the first axis of V that
    // is far enough from u0; either made orthogonal to u0.
    auto orthogonalTo0 = [&](double v[3]) {
        const double d = Dot3(v, u[0]);
        for (int i = 0; i < 3; ++i) v[i] -= d * u[0][i];
        return std::sqrt(Dot3(v, v));
    };
    bool have1 = p.s[1] > tol && orthogonalTo0(u[1]) > 0.0 && Unit3(u[1]);
    for (int k = 1; !have1 && k <= 3; ++k) {
        column(k % 3, u[1]);
        have1 = orthogonalTo0(u[1]) > 0.1 && Unit3(u[1]);
    }
    double u2[3];
    Cross3(u[0], u[1], u2);
    if (p.s[2] > tol && Dot3(W[2], u2) < 0.0) p.s[2] = -p.s[2];  // mirrored frame
    std::memcpy(u[2], u2, sizeof u2);
    // R = V R'.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p.R[i][j] = V[i][0] * u[0][j] + V[i][1] * u[1][j] + V[i][2] * u[2][j];
    return p;
}

}  // namespace wymath

using wymath::Polar;
using wymath::PolarSplit;

bool WyMatrix::operator==(const WyMatrix& o) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j]) return false;
    return true;
}

void Wy3DMatrixIdentity(WyMatrix* m) {
    if (m) *m = WyMatrix();
}

namespace {

// Four floats in one register; the matrix rows are 16-byte rows.
typedef float Row4 __attribute__((vector_size(16)));
typedef int32_t Mask4 __attribute__((vector_size(16)));

inline Row4 LoadRow(const float* p) {
    Row4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

void Wy3DMultiplyMatrix(WyMatrix* r, const WyMatrix* a, const WyMatrix* b) {
    if (!r || !a || !b) return;
    // The fourth column of a is taken as (0, 0, 0, 1) whatever it holds: the
    // lanes are cleared bitwise, so that no stray value there can leak into
    // the result through 0 x inf.
    const Mask4 keep3 = {-1, -1, -1, 0};
    const Row4 one3 = {0.0f, 0.0f, 0.0f, 1.0f};
    const Row4 a0 = Row4(Mask4(LoadRow(a->m[0])) & keep3);
    const Row4 a1 = Row4(Mask4(LoadRow(a->m[1])) & keep3);
    const Row4 a2 = Row4(Mask4(LoadRow(a->m[2])) & keep3);
    const Row4 a3 = Row4(Mask4(LoadRow(a->m[3])) & keep3) + one3;
    Row4 rows[4];
    for (int i = 0; i < 4; ++i) rows[i] = b->m[i][0] * a0 + b->m[i][1] * a1 + b->m[i][2] * a2;
    rows[3] += a3;
    // Everything was read before r is written: r may be a or b.
    std::memcpy(r->m, rows, sizeof rows);
}

void Wy3DMultiplyMatrix4(WyMatrix* r, const WyMatrix* a, const WyMatrix* b) {
    if (!r || !a || !b) return;
    const auto& A = a->m;
    const auto& B = b->m;
    WyMatrix R;
    for (int i = 0; i < 4; ++i) {
        const float b0 = B[i][0], b1 = B[i][1], b2 = B[i][2], b3 = B[i][3];
        for (int j = 0; j < 4; ++j) R.m[i][j] = b0 * A[0][j] + b1 * A[1][j] + b2 * A[2][j] + b3 * A[3][j];
    }
    *r = R;
}

namespace {

bool IsAffine(const WyMatrix& m) {
    return m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f;
}

double RowNorm(const double* row, int n) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += row[k] * row[k];
    return std::sqrt(s);
}

// Singular when the determinant is negligible beside the product of the row
// lengths (the largest it can be): rows that are parallel within rounding.
bool Negligible(double det, double hadamard) { return !(std::fabs(det) > 1e-12 * hadamard) || !std::isfinite(det); }

bool StoreChecked(WyMatrix* r, const double inv[4][4]) {
    WyMatrix out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float f = float(inv[i][j]);
            if (!std::isfinite(f)) return false;
            out.m[i][j] = f;
        }
    *r = out;
    return true;
}

bool InverseAffine(WyMatrix* r, const WyMatrix& m) {
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = m.m[i][j];
    double c[3][3];  // cofactors
    c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    c[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    c[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    c[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    c[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    c[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const double det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    if (Negligible(det, RowNorm(a[0], 3) * RowNorm(a[1], 3) * RowNorm(a[2], 3))) return false;
    double inv[4][4] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv[i][j] = c[j][i] / det;  // adjugate / det
    // The translation undone: t' = -t x A^-1.
    for (int j = 0; j < 3; ++j) inv[3][j] = -(m.m[3][0] * inv[0][j] + m.m[3][1] * inv[1][j] + m.m[3][2] * inv[2][j]);
    inv[3][3] = 1.0;
    return StoreChecked(r, inv);
}

bool InverseFull(WyMatrix* r, const WyMatrix& m) {
    double a[4][8];
    double hadamard = 1.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.m[i][j];
            a[i][4 + j] = i == j ? 1.0 : 0.0;
        }
        hadamard *= RowNorm(a[i], 4);
    }
    double det = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int i = col + 1; i < 4; ++i)
            if (std::fabs(a[i][col]) > std::fabs(a[pivot][col])) pivot = i;
        if (a[pivot][col] == 0.0) return false;
        if (pivot != col) {
            for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[col][k]);
            det = -det;
        }
        const double pv = a[col][col];
        det *= pv;
        for (int k = 0; k < 8; ++k) a[col][k] /= pv;
        for (int i = 0; i < 4; ++i) {
            if (i == col || a[i][col] == 0.0) continue;
            const double f = a[i][col];
            for (int k = 0; k < 8; ++k) a[i][k] -= f * a[col][k];
        }
    }
    if (Negligible(det, hadamard)) return false;
    double inv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) inv[i][j] = a[i][4 + j];
    return StoreChecked(r, inv);
}

}  // namespace

int Wy3DInverseMatrix(WyMatrix* r, const WyMatrix* m) {
    if (!r || !m) return 0;
    const WyMatrix M = *m;
    const bool ok = IsAffine(M) ? InverseAffine(r, M) : InverseFull(r, M);
    if (!ok) *r = WyMatrix();
    return ok ? 1 : 0;
}

void Wy3DMultiplyMatrixVectorMany(void* r, const WyMatrix* m, const void* v, int count, int stride) {
    if (!r || !m || !v || count <= 0) return;
    const auto& a = m->m;
    const float m00 = a[0][0], m01 = a[0][1], m02 = a[0][2];
    const float m10 = a[1][0], m11 = a[1][1], m12 = a[1][2];
    const float m20 = a[2][0], m21 = a[2][1], m22 = a[2][2];
    const float m30 = a[3][0], m31 = a[3][1], m32 = a[3][2];
    if (stride == int(sizeof(WyVector))) {
        // Packed vectors: a plain loop the compiler can vectorise. Each vector
        // is read before it is written, so r may be v.
        auto* out = static_cast<float*>(r);
        auto* in = static_cast<const float*>(v);
        for (int i = 0; i < count; ++i, in += 3, out += 3) {
            const float x = in[0], y = in[1], z = in[2];
            out[0] = x * m00 + y * m10 + z * m20 + m30;
            out[1] = x * m01 + y * m11 + z * m21 + m31;
            out[2] = x * m02 + y * m12 + z * m22 + m32;
        }
        return;
    }
    auto* out = static_cast<unsigned char*>(r);
    auto* in = static_cast<const unsigned char*>(v);
    for (int i = 0; i < count; ++i) {
        float p[3];
        std::memcpy(p, in, sizeof p);
        const float q[3] = {p[0] * m00 + p[1] * m10 + p[2] * m20 + m30, p[0] * m01 + p[1] * m11 + p[2] * m21 + m31,
                            p[0] * m02 + p[1] * m12 + p[2] * m22 + m32};
        std::memcpy(out, q, sizeof q);
        in += stride;
        out += stride;
    }
}

void Wy3DMatrixFromRotation(WyMatrix* m, const WyVector* axis, float angle) {
    if (!m) return;
    WyMatrix r;
    if (axis) {
        double x = axis->x, y = axis->y, z = axis->z;
        const double n = std::sqrt(x * x + y * y + z * z);
        if (n > 0.0 && std::isfinite(n)) {
            x /= n;
            y /= n;
            z /= n;
            const double c = std::cos(double(angle)), s = std::sin(double(angle)), C = 1.0 - c;
            const double rot[3][3] = {{c + x * x * C, x * y * C + z * s, x * z * C - y * s},
                                      {x * y * C - z * s, c + y * y * C, y * z * C + x * s},
                                      {x * z * C + y * s, y * z * C - x * s, c + z * z * C}};
            wymath::Store3x3(r, rot);
        }
    }
    *m = r;
}

void Wy3DMatrixFromEulerAngles(WyMatrix* m, float x, float y, float z) {
    if (!m) return;
    const double cx = std::cos(double(x)), sx = std::sin(double(x));
    const double cy = std::cos(double(y)), sy = std::sin(double(y));
    const double cz = std::cos(double(z)), sz = std::sin(double(z));
    // Rx x Ry x Rz in storage order: X turns first.
    const double rot[3][3] = {{cy * cz, cy * sz, -sy},
                              {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
                              {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy}};
    WyMatrix r;
    wymath::Store3x3(r, rot);
    *m = r;
}

void Wy3DMatrixToEulerAngles(const WyMatrix* m, float* x, float* y, float* z) {
    if (!m) return;
    // The rotation alone: scaled rows and shear are taken out first.
    const Polar p = PolarSplit(*m);
    const auto& r = p.R;
    const double cy = std::sqrt(r[0][0] * r[0][0] + r[0][1] * r[0][1]);
    double ax, ay, az;
    ay = std::atan2(-r[0][2], cy);
    if (cy > 1e-6) {
        ax = std::atan2(r[1][2], r[2][2]);
        az = std::atan2(r[0][1], r[0][0]);
    } else {
        // Gimbal lock: only x - z (or x + z) is defined; z is taken as 0.
        az = 0.0;
        ax = r[0][2] < 0.0 ? std::atan2(r[1][0], r[1][1]) : std::atan2(-r[1][0], r[1][1]);
    }
    if (x) *x = float(ax);
    if (y) *y = float(ay);
    if (z) *z = float(az);
}

namespace {

WyQuaternion QuaternionOf(const double r[3][3]) {
    WyMatrix m;
    wymath::Store3x3(m, r);
    // The rows are orthonormal: FromMatrix's own split changes nothing.
    WyQuaternion q;
    q.FromMatrix(m);
    return q;
}

}  // namespace

void Wy3DDecomposeMatrixTotalPtr(const WyMatrix* m, WyQuaternion* R, WyVector* position, WyVector* scale,
                                 WyQuaternion* S) {
    if (!m) return;
    const WyMatrix M = *m;
    if (position) *position = M.GetRow(3);
    if (!R && !scale && !S) return;
    const Polar p = PolarSplit(M);
    if (R) *R = QuaternionOf(p.R);
    if (scale) *scale = WyVector(float(p.s[0]), float(p.s[1]), float(p.s[2]));
    if (S) *S = QuaternionOf(p.V);
}

void Wy3DDecomposeMatrixTotal(const WyMatrix* m, WyQuaternion* R, WyVector* position, WyVector* scale,
                              WyQuaternion* S) {
    Wy3DDecomposeMatrixTotalPtr(m, R, position, scale, S);
}

void Wy3DInterpolateMatrix(float t, WyMatrix* r, const WyMatrix* a, const WyMatrix* b) {
    if (!r || !a || !b) return;
    if (t == 0.0f) {
        *r = *a;
        return;
    }
    if (t == 1.0f) {
        *r = *b;
        return;
    }
    const WyMatrix A = *a, B = *b;
    const Polar pa = PolarSplit(A), pb = PolarSplit(B);
    // Stretches K = V diag(s) V^T blend linearly (a blend of symmetric
    // matrices stays symmetric), rotations along the shorter arc.
    double ka[3][3], kb[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            ka[i][j] = kb[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) {
                ka[i][j] += pa.V[i][k] * pa.s[k] * pa.V[j][k];
                kb[i][j] += pb.V[i][k] * pb.s[k] * pb.V[j][k];
            }
        }
    WyQuaternion q;
    q.Slerp(t, QuaternionOf(pa.R), QuaternionOf(pb.R));
    WyMatrix rot;
    q.ToMatrix(rot);
    WyMatrix out;
    for (int i = 0; i < 3; ++i) {
        double k[3];
        for (int j = 0; j < 3; ++j) k[j] = ka[i][j] + double(t) * (kb[i][j] - ka[i][j]);
        for (int j = 0; j < 3; ++j) out.m[i][j] = float(k[0] * rot.m[0][j] + k[1] * rot.m[1][j] + k[2] * rot.m[2][j]);
    }
    for (int j = 0; j < 3; ++j) out.m[3][j] = A.m[3][j] + t * (B.m[3][j] - A.m[3][j]);
    *r = out;
}
