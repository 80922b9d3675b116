// The box every picture test and the sample compositions draw: six sides of
// four corners each (24 vertices, so that each side keeps its own normal and
// texture corners) and two faces a side, clockwise as seen from outside.
#pragma once

#include <cstdint>

#include "WyVector.h"

namespace zelktest {

struct BoxCorner {
    WyVector position;
    WyVector normal;
    float u, v;
};

constexpr int kBoxVertices = 24;
constexpr int kBoxFaces = 12;

// Calls corner(index, BoxCorner) for the 24 corners and face(index, a, b, c,
// normal) for the 12 faces of a box of half sizes hx, hy, hz centred `ox`
// along x from the mesh's origin.
template <class Corner, class Face>
void BuildBox(float hx, float hy, float hz, float ox, Corner&& corner, Face&& face) {
    const WyVector normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float k[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int s = 0; s < 6; ++s) {
        const WyVector n = normals[s];
        // Two axes across the side.
        const WyVector a = n.x != 0 ? WyVector(0, 1, 0) : WyVector(1, 0, 0);
        const WyVector b = CrossProduct(n, a);
        for (int i = 0; i < 4; ++i) {
            const WyVector p = n + a * k[i][0] + b * k[i][1];
            corner(s * 4 + i, BoxCorner{WyVector(p.x * hx + ox, p.y * hy, p.z * hz), n, uv[i][0], uv[i][1]});
        }
        const int base = s * 4;
        face(s * 2, base, base + 2, base + 1, n);
        face(s * 2 + 1, base, base + 3, base + 2, n);
    }
}

}  // namespace zelktest
