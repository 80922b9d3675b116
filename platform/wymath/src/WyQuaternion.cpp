/*
 * Composes, normalises and interpolates rotations held as quaternions, and converts them to and
 * from matrices and axis-angle form. Matrices follow the row-vector convention. FromMatrix first
 * has the polar split reduce its input to a pure rotation, then reads the quaternion off that. The
 * conversions compute in double and narrow to float at the end.
 */
#include <cmath>

#include "WyMathInternal.h"

WyQuaternion& WyQuaternion::Multiply(const WyQuaternion& q) {
    // Hamilton product q * this: this rotation first, then q.
    const WyQuaternion p = *this;
    x = q.w * p.x + q.x * p.w + q.y * p.z - q.z * p.y;
    y = q.w * p.y - q.x * p.z + q.y * p.w + q.z * p.x;
    z = q.w * p.z + q.x * p.y - q.y * p.x + q.z * p.w;
    w = q.w * p.w - q.x * p.x - q.y * p.y - q.z * p.z;
    // The length of the result is the product of the two lengths; nothing is renormalised here, so
    // rounding error builds up over a long chain until Normalize is called.
    return *this;
}

WyQuaternion& WyQuaternion::Normalize() {
    // In double, the squares of even the largest finite floats do not overflow.
    const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (len > 0.0 && std::isfinite(len)) {
        x = float(x / len);
        y = float(y / len);
        z = float(z / len);
        w = float(w / len);
    } else {
        *this = WyQuaternion();
    }
    return *this;
}

void WyQuaternion::ToMatrix(WyMatrix& m) const {
    double qx = x, qy = y, qz = z, qw = w;
    const double n = qx * qx + qy * qy + qz * qz + qw * qw;
    // Dividing by the squared length lets a quaternion of another length give a pure rotation: (0,
    // 0, 2, 2) has n = 8 and k = 0.25, so zz = wz = 1 and row 0 is (0, 1, 0), a quarter turn about
    // z. A zero quaternion gives k = 0 and the identity.
    const double k = n > 0.0 ? 2.0 / n : 0.0;
    const double xx = qx * qx * k, yy = qy * qy * k, zz = qz * qz * k;
    const double xy = qx * qy * k, xz = qx * qz * k, yz = qy * qz * k;
    const double wx = qw * qx * k, wy = qw * qy * k, wz = qw * qz * k;
    // Row i is the image of axis i (row-vector convention).
    const double r[3][3] = {
        {1.0 - (yy + zz), xy + wz, xz - wy}, {xy - wz, 1.0 - (xx + zz), yz + wx}, {xz + wy, yz - wx, 1.0 - (xx + yy)}};
    // Only the 3x3 part is written; m keeps its fourth row and column.
    wymath::Store3x3(m, r);
}

namespace {

// Quaternion of an orthonormal row-vector rotation matrix r (det +1).
WyQuaternion FromRotation3x3(const double r[3][3]) {
    // r is the transpose of the column-vector matrix c: c[i][j] = r[j][i].
    auto c = [&](int i, int j) { return r[j][i]; };
    double qx, qy, qz, qw;
    const double trace = c(0, 0) + c(1, 1) + c(2, 2);
    // Each branch takes a root for one component and divides by s, four times that component. The
    // tests pick one that is not small, which keeps s at about 2 or more. A half turn about z has
    // diagonal (-1, -1, 1) and trace -1, so the last branch runs with s = 4 and qz = 1.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (c(2, 1) - c(1, 2)) / s;
        qy = (c(0, 2) - c(2, 0)) / s;
        qz = (c(1, 0) - c(0, 1)) / s;
    } else if (c(0, 0) > c(1, 1) && c(0, 0) > c(2, 2)) {
        const double s = std::sqrt(1.0 + c(0, 0) - c(1, 1) - c(2, 2)) * 2.0;
        qw = (c(2, 1) - c(1, 2)) / s;
        qx = 0.25 * s;
        qy = (c(0, 1) + c(1, 0)) / s;
        qz = (c(0, 2) + c(2, 0)) / s;
    } else if (c(1, 1) > c(2, 2)) {
        const double s = std::sqrt(1.0 + c(1, 1) - c(0, 0) - c(2, 2)) * 2.0;
        qw = (c(0, 2) - c(2, 0)) / s;
        qx = (c(0, 1) + c(1, 0)) / s;
        qy = 0.25 * s;
        qz = (c(1, 2) + c(2, 1)) / s;
    } else {
        const double s = std::sqrt(1.0 + c(2, 2) - c(0, 0) - c(1, 1)) * 2.0;
        qw = (c(1, 0) - c(0, 1)) / s;
        qx = (c(0, 2) + c(2, 0)) / s;
        qy = (c(1, 2) + c(2, 1)) / s;
        qz = 0.25 * s;
    }
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (!(n > 0.0) || !std::isfinite(n)) return {};
    return {float(qx / n), float(qy / n), float(qz / n), float(qw / n)};
}

}  // namespace

WyQuaternion& WyQuaternion::FromMatrix(const WyMatrix& m) {
    // The rotation part of the polar split: scaled rows, shear and mirrored
    // frames all give the nearest proper rotation.
    const wymath::Polar p = wymath::PolarSplit(m);
    *this = FromRotation3x3(p.R);
    return *this;
}

WyQuaternion& WyQuaternion::FromRotation(const WyVector& axis, float angle) {
    const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (!(len > 0.0) || !std::isfinite(len)) {
        *this = WyQuaternion();
        return *this;
    }
    const double h = 0.5 * double(angle);
    // Dividing by the length here means the axis need not be a unit vector: axis (0, 0, 2) with
    // angle pi gives s = 0.5, z = 1 and w = 0.
    const double s = std::sin(h) / len;
    x = float(axis.x * s);
    y = float(axis.y * s);
    z = float(axis.z * s);
    w = float(std::cos(h));
    return *this;
}

WyQuaternion& WyQuaternion::Slerp(float t, const WyQuaternion& a, const WyQuaternion& b) {
    // Copies let a or b be this object. Both should be unit quaternions, since cosom is used as
    // the cosine of the angle between them.
    const WyQuaternion qa = a;
    WyQuaternion qb = b;
    double cosom = double(qa.x) * qb.x + double(qa.y) * qb.y + double(qa.z) * qb.z + double(qa.w) * qb.w;
    if (cosom < 0.0) {
        // q and -q are the same rotation: go the shorter way.
        cosom = -cosom;
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    }
    double ka, kb;
    // Near 1, sinom approaches 0 and the divisions lose accuracy; the limit also keeps a cosom
    // rounded above 1 away from acos, which would return NaN. t is not clamped, so values outside
    // 0 to 1 extrapolate.
    if (cosom < 0.9999) {
        const double omega = std::acos(cosom);
        const double sinom = std::sin(omega);
        ka = std::sin((1.0 - t) * omega) / sinom;
        kb = std::sin(double(t) * omega) / sinom;
    } else {
        // Nearly equal: linear blend, then renormalised below.
        ka = 1.0 - t;
        kb = t;
    }
    double rx = ka * qa.x + kb * qb.x, ry = ka * qa.y + kb * qb.y;
    double rz = ka * qa.z + kb * qb.z, rw = ka * qa.w + kb * qb.w;
    // Only the linear blend shortens the result; the sine weights already keep unit inputs at unit
    // length.
    if (cosom >= 0.9999) {
        const double n = std::sqrt(rx * rx + ry * ry + rz * rz + rw * rw);
        if (n > 0.0) {
            rx /= n;
            ry /= n;
            rz /= n;
            rw /= n;
        }
    }
    x = float(rx);
    y = float(ry);
    z = float(rz);
    w = float(rw);
    return *this;
}

WyQuaternion Slerp(float t, const WyQuaternion& a, const WyQuaternion& b) {
    WyQuaternion r;
    r.Slerp(t, a, b);
    return r;
}

// For unit quaternions this is the cosine of half the angle between the rotations, up to sign, as
// q and -q are the same rotation.
float DotProduct(const WyQuaternion& a, const WyQuaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
