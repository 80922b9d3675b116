// Vectors of the math library: 3D and 2D vectors, texture coordinates,
// packed normals, and the table trigonometry in integer angle units.
//
// Every record here is stored as is in files and chunks: the layouts are
// fixed and checked below.
#pragma once

#include <cstdint>
#include <type_traits>

struct WyVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr WyVector() = default;
    constexpr WyVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    // Component 0, 1 or 2 (x, y, z).
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    const float& operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    constexpr WyVector operator-() const { return {-x, -y, -z}; }
    constexpr WyVector operator+(const WyVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr WyVector operator-(const WyVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    // Component-wise product.
    constexpr WyVector operator*(const WyVector& o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Component-wise quotient.
    constexpr WyVector operator/(const WyVector& o) const { return {x / o.x, y / o.y, z / o.z}; }
    constexpr WyVector operator*(float f) const { return {x * f, y * f, z * f}; }
    // Division by a scalar multiplies by its inverse: one division, three
    // products. Dividing by 0 gives infinities (NaN for a zero component).
    constexpr WyVector operator/(float f) const {
        const float inv = 1.0f / f;
        return {x * inv, y * inv, z * inv};
    }
    WyVector& operator+=(const WyVector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    WyVector& operator-=(const WyVector& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    WyVector& operator*=(const WyVector& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    WyVector& operator/=(const WyVector& o) {
        x /= o.x;
        y /= o.y;
        z /= o.z;
        return *this;
    }
    WyVector& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    WyVector& operator/=(float f) {
        *this = *this / f;
        return *this;
    }
    constexpr bool operator==(const WyVector& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const WyVector& o) const { return !(*this == o); }

    // Makes the vector unit length in place. The zero vector (and any vector
    // whose length is not a positive finite number) is left as it is.
    WyVector& Normalize();
};

constexpr WyVector operator*(float f, const WyVector& v) { return v * f; }

struct Wy2DVector {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Wy2DVector() = default;
    constexpr Wy2DVector(float ax, float ay) : x(ax), y(ay) {}

    float& operator[](int i) { return i == 0 ? x : y; }
    const float& operator[](int i) const { return i == 0 ? x : y; }

    constexpr Wy2DVector operator-() const { return {-x, -y}; }
    constexpr Wy2DVector operator+(const Wy2DVector& o) const { return {x + o.x, y + o.y}; }
    constexpr Wy2DVector operator-(const Wy2DVector& o) const { return {x - o.x, y - o.y}; }
    constexpr Wy2DVector operator*(const Wy2DVector& o) const { return {x * o.x, y * o.y}; }
    constexpr Wy2DVector operator/(const Wy2DVector& o) const { return {x / o.x, y / o.y}; }
    constexpr Wy2DVector operator*(float f) const { return {x * f, y * f}; }
    // A true division of each component (unlike WyVector, which multiplies by
    // the inverse).
    constexpr Wy2DVector operator/(float f) const { return {x / f, y / f}; }
    Wy2DVector& operator+=(const Wy2DVector& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Wy2DVector& operator-=(const Wy2DVector& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Wy2DVector& operator*=(float f) {
        x *= f;
        y *= f;
        return *this;
    }
    Wy2DVector& operator/=(float f) {
        x /= f;
        y /= f;
        return *this;
    }
    constexpr bool operator==(const Wy2DVector& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Wy2DVector& o) const { return !(*this == o); }

    // Unit length in place; the zero vector is left as it is.
    Wy2DVector& Normalize();
};

constexpr Wy2DVector operator*(float f, const Wy2DVector& v) { return v * f; }

// One pair of texture coordinates.
struct WyUV {
    float u = 0.0f;
    float v = 0.0f;

    constexpr WyUV() = default;
    constexpr WyUV(float au, float av) : u(au), v(av) {}
    constexpr bool operator==(const WyUV& o) const { return u == o.u && v == o.v; }
    constexpr bool operator!=(const WyUV& o) const { return !(*this == o); }
};

// A unit normal packed as two integer angles (16384 units to a turn):
// first the elevation, then the azimuth. Only the low 14 bits of the
// azimuth are meaningful. See WyCompressVector / WyUncompressVector.
struct WyCompressedVector {
    int32_t alpha = 0;  // elevation
    int32_t beta = 0;   // azimuth
};

static_assert(sizeof(WyVector) == 12 && std::is_trivially_copyable_v<WyVector> && std::is_standard_layout_v<WyVector>);
static_assert(sizeof(Wy2DVector) == 8 && std::is_trivially_copyable_v<Wy2DVector>);
static_assert(sizeof(WyUV) == 8 && std::is_trivially_copyable_v<WyUV>);
static_assert(sizeof(WyCompressedVector) == 8 && std::is_trivially_copyable_v<WyCompressedVector>);

// --- vector functions -------------------------------------------------------

float Magnitude(const WyVector& v);
float SquareMagnitude(const WyVector& v);
float DotProduct(const WyVector& a, const WyVector& b);
// Right-handed: CrossProduct((1,0,0), (0,1,0)) is (0,0,1).
WyVector CrossProduct(const WyVector& a, const WyVector& b);
// A unit vector in the direction of v; v itself is unchanged. The zero
// vector gives the zero vector.
WyVector Normalize(const WyVector& v);
// v reflected about the unit normal n: v - 2 (v.n) n.
WyVector Reflect(const WyVector& v, const WyVector& n);

float Magnitude(const Wy2DVector& v);
float SquareMagnitude(const Wy2DVector& v);
float DotProduct(const Wy2DVector& a, const Wy2DVector& b);
Wy2DVector Normalize(const Wy2DVector& v);

// r[i] = a[i] + t (b[i] - a[i]) for count vectors. Strides are in bytes:
// resultStride between the vectors of r, sourceStride between those of a
// and of b. r may be a or b.
void InterpolateVectorArray(void* r, const void* a, const void* b, float t, int count, int resultStride,
                            int sourceStride);

// --- integer angles: 16384 units to a full turn -----------------------------

inline constexpr int WY_ANGLE_UNITS = 16384;
inline constexpr int WY_ANGLE_MASK = WY_ANGLE_UNITS - 1;

// Table sine and cosine of an integer angle; any int is accepted, only its
// low 14 bits count (negative angles wrap as expected).
float Tsin(int angle);
float Tcos(int angle);
// Radians to integer angle units, rounded to the nearest unit.
int radToAngle(float radians);

// Packs a unit normal as (-radToAngle(asin(n.y)), radToAngle(atan2(n.x, n.z)))
// and unpacks it as (Tsin(b) Tcos(a), -Tsin(a), Tcos(b) Tcos(a)).
WyCompressedVector WyCompressVector(const WyVector& n);
WyVector WyUncompressVector(const WyCompressedVector& c);
