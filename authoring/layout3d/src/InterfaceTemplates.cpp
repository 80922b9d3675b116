// The ten template meshes, each a closed solid of our own: octahedra for
// the points and targets, square pyramids for the spot and the camera's
// lens, long and flat boxes for the directional and parallel lights, and a
// three-armed solid for frames.
//
// The templates are prelit: each vertex carries its colour, shaded once
// here by a light of the template's own, so that a helper looks the same
// in every scene and the render engine lights none of them. Lit by the
// scene, every vertex of every helper would be lit by every light of the
// layout: a layout of many cameras and lights would cost their number
// squared to draw.
#include "layout3d/InterfaceTemplates.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "WyVector.h"
#include "fileloader/ReaderName.h"

const char* const kInterfaceTemplateNames[kInterfaceTemplateCount] = {
    "ZELK_CurvePoint", "ZELK_CurrentCurvePoint", "ZELK_Spot",   "ZELK_Directional",  "ZELK_Parallel",
    "ZELK_Point",      "ZELK_LightTarget",       "ZELK_Camera", "ZELK_CameraTarget", "ZELK_Frame"};

namespace {

struct Solid {
    std::vector<WyVector> points;
    std::vector<std::array<int, 3>> faces;

    // Appends another solid, its indices shifted.
    void Add(const Solid& other) {
        const int base = static_cast<int>(points.size());
        points.insert(points.end(), other.points.begin(), other.points.end());
        for (auto f : other.faces) faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    }
};

Solid Box(WyVector lo, WyVector hi) {
    Solid s;
    for (int i = 0; i < 8; ++i)
        s.points.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    s.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return s;
}

Solid Octahedron(float r) {
    Solid s;
    s.points = {WyVector(r, 0, 0),  WyVector(-r, 0, 0), WyVector(0, r, 0),
                WyVector(0, -r, 0), WyVector(0, 0, r),  WyVector(0, 0, -r)};
    s.faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    return s;
}

// A square pyramid: base of half side `h` at z = 0, apex at z = `length`.
Solid Pyramid(float h, float length) {
    Solid s;
    s.points = {WyVector(-h, -h, 0), WyVector(h, -h, 0), WyVector(h, h, 0), WyVector(-h, h, 0), WyVector(0, 0, length)};
    s.faces = {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    return s;
}

Solid Shifted(Solid s, WyVector by) {
    for (WyVector& p : s.points) p = WyVector(p.x + by.x, p.y + by.y, p.z + by.z);
    return s;
}

Solid Make(int index) {
    switch (index) {
    case 0:
        return Octahedron(0.5f);
    case 1:
        return Octahedron(0.8f);
    case 2: {
        Solid s = Box(WyVector(-0.4f, -0.4f, -1.2f), WyVector(0.4f, 0.4f, 0));
        s.Add(Pyramid(1.0f, 1.5f));
        return s;
    }
    case 3: {
        Solid s = Box(WyVector(-0.25f, -0.25f, -2.5f), WyVector(0.25f, 0.25f, 1.5f));
        s.Add(Shifted(Pyramid(0.6f, 1.0f), WyVector(0, 0, 1.5f)));
        return s;
    }
    case 4:
        return Box(WyVector(-1.5f, -1.5f, -0.3f), WyVector(1.5f, 1.5f, 0.3f));
    case 5:
        return Octahedron(1.2f);
    case 6:
        return Octahedron(0.4f);
    case 7: {
        Solid s = Box(WyVector(-1.0f, -0.8f, -2.0f), WyVector(1.0f, 0.8f, 0.5f));
        s.Add(Shifted(Pyramid(0.6f, 1.0f), WyVector(0, 0, 0.5f)));
        return s;
    }
    case 8:
        return Octahedron(0.35f);
    default: {
        Solid s = Box(WyVector(0, -0.1f, -0.1f), WyVector(2, 0.1f, 0.1f));
        s.Add(Box(WyVector(-0.1f, 0, -0.1f), WyVector(0.1f, 2, 0.1f)));
        s.Add(Box(WyVector(-0.1f, -0.1f, 0), WyVector(0.1f, 0.1f, 2)));
        return s;
    }
    }
}

// Lights yellow, cameras blue, points and frames white.
std::uint32_t ColourOf(int index) {
    if (index >= 2 && index <= 6) return 0xFFFFFF00;
    if (index == 7 || index == 8) return 0xFF4080FF;
    if (index == 1) return 0xFFFF4040;
    return 0xFFFFFFFF;
}

WyVector Unit(const WyVector& v) {
    const float m = Magnitude(v);
    return m > 0 ? v * (1.0f / m) : v;
}

// Each vertex's normal: the mean of the normals of the faces around it,
// weighted by their areas.
std::vector<WyVector> VertexNormals(const Solid& s) {
    std::vector<WyVector> normals(s.points.size(), WyVector(0, 0, 0));
    for (const auto& f : s.faces) {
        const WyVector n = CrossProduct(s.points[f[1]] - s.points[f[0]], s.points[f[2]] - s.points[f[0]]);
        for (int v : f) normals[static_cast<size_t>(v)] = normals[static_cast<size_t>(v)] + n;
    }
    for (WyVector& n : normals) n = Unit(n);
    return normals;
}

// The template's colour at a vertex of normal `n`: lit from above, the
// left and the front of its own axes, with a third of the colour where the
// light does not reach, so that the solid's sides stay apart.
std::uint32_t Shaded(std::uint32_t colour, const WyVector& n) {
    static const WyVector light = Unit(WyVector(-0.4f, 0.8f, -0.45f));
    const float lit = 0.35f + 0.65f * std::max(0.0f, DotProduct(n, light));
    std::uint32_t out = colour & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const float c = static_cast<float>((colour >> shift) & 0xFFu) * lit;
        out |= static_cast<std::uint32_t>(std::min(255.0f, c + 0.5f)) << shift;
    }
    return out;
}

}  // namespace

int BuildInterfaceTemplates(QzObjectArray* out, const std::vector<std::string>& leaveOut) {
    if (!out) return 0;
    int made = 0;
    for (int i = 0; i < kInterfaceTemplateCount; ++i) {
        if (std::find(leaveOut.begin(), leaveOut.end(), kInterfaceTemplateNames[i]) != leaveOut.end()) continue;
        const Solid s = Make(i);
        QzMesh* mesh = CreateQzMesh(kInterfaceTemplateNames[i]);
        if (!mesh) continue;
        // Prelit before its vertices are made: the mode decides what a
        // vertex holds (its colour, not its normal).
        mesh->SetLitMode(WYMESH_PRELITMODE);
        mesh->SetVertexCount(static_cast<int>(s.points.size()));
        const std::vector<WyVector> normals = VertexNormals(s);
        for (size_t v = 0; v < s.points.size(); ++v) {
            WyVector p = s.points[v];
            mesh->SetVertexPosition(static_cast<int>(v), &p);
            mesh->SetVertexColor(static_cast<int>(v), Shaded(ColourOf(i), normals[v]));
        }
        mesh->SetFaceCount(static_cast<int>(s.faces.size()));
        for (size_t f = 0; f < s.faces.size(); ++f)
            mesh->SetFaceVertexIndex(static_cast<int>(f), s.faces[f][0], s.faces[f][1], s.faces[f][2]);
        mesh->BuildFaceNormals();
        out->InsertRear(mesh);
        ++made;
    }
    return made;
}

QZERROR SaveInterfaceFile(const char* path, QzObjectArray* objects) {
    return QzSave(path, kFileLoaderReaderName, objects, 0);
}
