// Drawing of meshes (the default mesh render callback), of 3D sprites, and
// the line-pick geometry of line meshes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "device/WyDevice.h"
#include "device/Drawing.h"
#include "device/WyVertexLighting.h"
#include "interface/GlDriver.h"
#include "interface/RenderStates.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"

namespace wy3d {

namespace {

// Turns meshes and 3D sprites into driver calls and notes on the device which pixels they cover.
// DefaultMeshRender is the way in for meshes: line meshes are drawn at once and end there, while
// others go group by group through DrawMaterialGroup, opaque before translucent, and then through
// DrawChannels. Lighting is prepared once per mesh and coloured per group, and its results sit in
// shared tables that the next computation replaces, so each group is drawn before the next is lit.
// Render states set on the way last until something sets them again, which is why the order of
// material, state changes and drawing matters.
void ColorUb(GlFunctions& gl, uint32_t c) {
    gl.Color4ub(static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8), static_cast<GLubyte>(c),
                static_cast<GLubyte>(c >> 24));
}

// The camera's position in the moveable's coordinates (world without one),
// turned through the origin on a mirrored device.
WyVector EyeFor(WyDevice* device, WyMoveable* moveable) {
    WyVector eye(0, 0, 0);
    WyScene* scene = device->Scene();
    if (scene && scene->camera) {
        eye = scene->camera->world.GetRow(3);
        // The copy keeps the input apart from the output, which is the same variable.
        if (moveable) Wy3DMultiplyMatrixVector(eye, moveable->InverseWorld(), WyVector(eye));
    }
    if (device->mirrored) eye = -eye;
    return eye;
}

// The gate before the direct reads of the vertex array by index: a face, line or group may hold a
// number at or above the vertex count.
bool IndexValid(const WyMesh* mesh, uint16_t v) { return v < mesh->vertexCount; }

// The triangles of one group pass: prelit colours, lit colours, or
// positions only.
enum class Colours { Prelit, Lit, None };

// Scratch arrays of the group being drawn, kept from draw to draw on each
// drawing thread.
struct GroupArrays {
    std::vector<uint16_t> indices;
    std::vector<uint32_t> colours;  // RGBA bytes
};
// One set per thread, so two threads that draw don't overwrite each other's arrays. What it
// returns is good until the next group on the same thread.
GroupArrays& Scratch() {
    thread_local GroupArrays arrays;
    return arrays;
}

// The group's indices less those naming no vertex (skipped, as one by one
// they were, so the triangles after them are put together the same way).
const std::vector<uint16_t>& DrawnIndices(const WyMesh* mesh, const WyMesh::MaterialGroup& g) {
    const auto invalid = [mesh](uint16_t v) { return !IndexValid(mesh, v); };
    // The usual case returns the group's own list without a copy. Otherwise the result lives in
    // the scratch arrays: with 5 vertices {0, 1, 9, 2, 3, 4} becomes {0, 1, 2, 3, 4}, which draws
    // the triangle 0, 1, 2 and leaves 3 and 4 without a third corner.
    if (std::none_of(g.indices.begin(), g.indices.end(), invalid)) return g.indices;
    std::vector<uint16_t>& kept = Scratch().indices;
    kept.clear();
    std::remove_copy_if(g.indices.begin(), g.indices.end(), std::back_inserter(kept), invalid);
    return kept;
}

// Prelit colours (0xAARRGGBB words) as the RGBA bytes a colour array takes,
// for the vertices the group's triangles name: the draw reads no others.
const uint32_t* PrelitColours(const WyMesh* mesh, const std::vector<uint16_t>& indices) {
    std::vector<uint32_t>& out = Scratch().colours;
    // Sized by vertex count because the driver looks colours up by vertex number. Entries not
    // named by the group may hold colours of an earlier mesh. The indices must have been through
    // DrawnIndices, or the write below could run past the end.
    out.resize(static_cast<size_t>(mesh->vertexCount));
    for (uint16_t v : indices) {
        const uint32_t c = mesh->vertices[v].Color();
        // Swaps red and blue and keeps alpha and green: 0x80FF4020 becomes 0x802040FF, whose bytes
        // in little-endian memory are FF, 40, 20, 80.
        out[v] = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    }
    return out.data();
}

// The colour array of a group pass: RGBA bytes or floats; no type for
// positions only.
struct ColourArray {
    GLenum type = 0;
    const void* data = nullptr;
};

// Pairs the driver's type with the data. The pointer leads into the scratch arrays or the
// lighting's table, so the group has to be drawn before either is filled again.
ColourArray GroupColours(const WyMesh* mesh, const std::vector<uint16_t>& indices, Colours c) {
    switch (c) {
    case Colours::Prelit:
        return {UNSIGNED_BYTE, PrelitColours(mesh, indices)};
    case Colours::Lit:
        return {FLOAT, Lighting().Colors()};
    case Colours::None:
        break;
    }
    return {};
}

// The group's triangles handed to the driver as arrays in one call: Mesa
// then takes the vertices in bulk and works out each shared vertex once,
// where a call per vertex and attribute cost it more than the drawing.
void EmitGroup(GlFunctions& gl, const WyMesh* mesh, const std::vector<uint16_t>& indices, const ColourArray& colours) {
    // The driver gets pointers into the mesh itself, so the vertices must stay where they are
    // until DrawElements returns.
    const WyVertex* vertices = mesh->vertices.data();
    // A mesh without vertices draws nothing, but still as one call.
    const auto field = [vertices](size_t offset) {
        return vertices ? reinterpret_cast<const uint8_t*>(vertices) + offset : nullptr;
    };
    gl.EnableClientState(VERTEX_ARRAY);
    gl.VertexPointer(3, FLOAT, sizeof(WyVertex), field(offsetof(WyVertex, Position)));
    // Type 0 marks a group of positions only; it gets neither a colour array nor texture
    // coordinates.
    if (colours.type) {
        gl.EnableClientState(COLOR_ARRAY);
        gl.ColorPointer(4, colours.type, 0, colours.data);
        gl.EnableClientState(TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, FLOAT, sizeof(WyVertex), field(offsetof(WyVertex, U)));
    }
    gl.DrawElements(TRIANGLES, static_cast<GLsizei>(indices.size()), UNSIGNED_SHORT, indices.data());
    // Switched off again so that a later draw with fewer arrays does not read through pointers
    // left from this mesh.
    gl.DisableClientState(VERTEX_ARRAY);
    if (!colours.type) return;
    gl.DisableClientState(COLOR_ARRAY);
    gl.DisableClientState(TEXTURE_COORD_ARRAY);
    // A draw after this one without texture coordinates takes the last
    // vertex's, as it did when they were sent one by one.
    if (!indices.empty()) gl.TexCoord2fv(&vertices[indices.back()].U);
}

}  // namespace

namespace {

// Converting a float beyond the range of int is undefined in C++, so the value is first held
// within a billion either way, which an int takes. A NaN would pass through the clamp; the caller
// sorts those out before.
int PixelOf(float v) {
    constexpr float kFar = 1.0e9f;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

}  // namespace

// Projects the eight corners of the mesh's local box and reports each as a rectangle of one pixel,
// from which the device can build the area covered. It uses the combined matrix as it stands, so
// the mesh's world matrix must already be set.
void AddScreenExtents(WyMesh* mesh, WyDevice* device) {
    if (mesh->vertexCount <= 0) return;
    WyBbox box;
    mesh->GetLocalBox(&box);
    const float vw = static_cast<float>(device->viewport[2]), vh = static_cast<float>(device->viewport[3]);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the corner: i = 5 is binary 101 and takes the largest x, the
        // smallest y and the largest z.
        const WyVector c(i & 1 ? box.Max.x : box.Min.x, i & 2 ? box.Max.y : box.Min.y, i & 4 ? box.Max.z : box.Min.z);
        float p[4];
        TransformPoint4(p, c, device->combined);
        // The absolute value keeps a corner behind the eye on its own side of the screen, where a
        // negative w would mirror it to the other.
        const float r = std::fabs(1.0f / p[3]);
        const float x = p[0] * r * vw / 2 + static_cast<float>(device->viewport[0]) + vw / 2;
        const float y = static_cast<float>(device->viewport[1]) + vh / 2 - p[1] * r * vh / 2;
        // A corner at the eye, or a box that is no number (a damaged file),
        // lands on no pixel; one far away on the farthest an int holds.
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const int sx = PixelOf(x), sy = PixelOf(y);
        device->AddDrawnObject(sx, sy, sx, sy, nullptr);
    }
}

// Draws one group with the material already made current by the caller; this function works out
// colours and passes and does not set the material itself. The order of its steps is states,
// colours, index list, then one or two draws.
int DrawMaterialGroup(WyMesh* mesh, int i, WyDevice* device, WyMoveable* moveable) {
    GlFunctions& gl = Gl();
    const WyMesh::MaterialGroup& g = mesh->groups[static_cast<size_t>(i)];
    WyMaterial* m = g.material ? g.material : device->DefaultMaterial();
    if (!m) return 1;
    const int mode = device->shadeLimit == 0 ? 2 : m->fillMode;
    // The wireframe render type draws every group as its edges, whatever
    // fill its material asks for; the next material made current sets its
    // own fill again.
    if (mode != m->fillMode) SetFillMode(static_cast<uint32_t>(mode));
    if (moveable) {
        // Comes after the material was made current, so the moveable's flags have the last word on
        // depth. DefaultMeshRender turns both back on after the last group.
        if (moveable->flags & 0x80000) SetZWriteEnable(0);
        if (moveable->flags & 0x200000) SetZEnable(0);
    }
    // Two passes are used for a two-sided material that blends, that is with alpha below 1 or a
    // destBlend other than 1; an opaque one gets by with a single draw.
    const bool twoPass = m->twoSided && (m->diffuse.a < 1.0f || m->destBlend != 1);
    const bool prelit = (mesh->flags & WYMESH_PRELIT) != 0;
    Colours colours = prelit ? Colours::Prelit : Colours::Lit;
    if (!prelit) {
        if (mode == 4) {
            colours = Colours::None;
        } else {
            // The material must be set before the colours are computed. Both arrays are stepped by
            // 32 bytes, and just the vertices in the group's list are asked for. Mode 4 skips this
            // work, as it sends no colours.
            Lighting().SetMaterial(m, device->Scene());
            Lighting().ComputeColors(mesh->vertexCount, &mesh->vertices[0].Position, 32, &mesh->vertices[0].Words, 32,
                                     g.indices.data(), static_cast<int>(g.indices.size()));
        }
    }
    // Both passes of a two-sided group draw the same arrays.
    const std::vector<uint16_t>& indices = DrawnIndices(mesh, g);
    const ColourArray array = GroupColours(mesh, indices, colours);
    if (colours != Colours::None && twoPass) {
        // Each pass culls the winding that the other shows, so one side is drawn first and the
        // other blends over it. A mirrored device reverses the winding on screen, hence the
        // swapped values.
        SetCullMode(device->mirrored ? 3 : 2);
        EmitGroup(gl, mesh, indices, array);
        SetCullMode(device->mirrored ? 2 : 3);
    }
    EmitGroup(gl, mesh, indices, array);
    // Draws the group again as white edges without texture. Left out for mode 2, which draws edges
    // already, and for mode 4.
    if (device->wireframeOverlay && mode != 2 && mode != 4) {
        SetFillMode(2);
        SetTextureEnable(0);
        gl.Begin(TRIANGLES);
        gl.Color4f(1, 1, 1, 1);
        for (uint16_t v : g.indices) {
            if (!IndexValid(mesh, v)) continue;
            gl.TexCoord2fv(&mesh->vertices[v].U);
            gl.Vertex3fv(&mesh->vertices[v].Position.x);
        }
        gl.End();
    }
    return 1;
}

// Draws the whole mesh once more for each channel that is active and has a material and
// coordinates, blended over what the groups left.
int DrawChannels(WyMesh* mesh, WyDevice* device) {
    if (mesh->faceCount <= 0) return 0;
    GlFunctions& gl = Gl();
    const bool prelit = (mesh->flags & WYMESH_PRELIT) != 0;
    for (int c = 0; c < mesh->channelCount; ++c) {
        WyMesh::Channel& ch = mesh->channels[c];
        if (!ch.material || !ch.active || !ch.hasCoords) continue;
        // The coordinates are looked up by vertex number, so a channel with fewer entries than the
        // mesh has vertices is skipped whole. With IndexValid below, this keeps ch.uv[v] in range.
        if (ch.uv.size() < static_cast<size_t>(mesh->vertexCount)) continue;
        MaterialSetAsCurrent(ch.material, device);
        // These follow MaterialSetAsCurrent because the channel's own blend and fill take the
        // place of the material's.
        SetAlphaBlendEnable(1);
        SetFillMode(3);
        SetBlendFactors(static_cast<uint32_t>(ch.sourceBlend), static_cast<uint32_t>(ch.destBlend));
        SetZFunc(4);
        SetZWriteEnable(0);
        if (prelit) {
            gl.Color4f(1, 1, 1, 1);
        } else {
            Lighting().SetMaterial(ch.material, device->Scene());
            // No index list is given, since the loop below runs over all faces of the mesh and not
            // over one group.
            Lighting().ComputeColors(mesh->vertexCount, &mesh->vertices[0].Position, 32, &mesh->vertices[0].Words, 32,
                                     nullptr, 0);
        }
        gl.Begin(TRIANGLES);
        for (int f = 0; f < mesh->faceCount; ++f) {
            for (uint16_t v : mesh->faces[static_cast<size_t>(f)].V) {
                if (!IndexValid(mesh, v)) continue;
                if (!prelit) gl.Color4fv(Lighting().Color(v));
                gl.TexCoord2fv(&ch.uv[v].u);
                gl.Vertex3fv(&mesh->vertices[v].Position.x);
            }
        }
        gl.End();
    }
    // Depth writes were off for each channel and are turned on again for what is drawn next.
    SetZWriteEnable(1);
    return 1;
}

// Gives each line a flat strip that a pick ray can hit, linesPickWidth pixels to either side of
// it. The strip faces the camera, so it has to be rebuilt when the camera or the object moves.
// Without a camera nothing is changed, and 1 is still returned.
int BuildLinePickGeometry(WyMesh* mesh, WyDevice* device, WyMoveable* moveable) {
    WyScene* scene = device->Scene();
    WyMoveable* camera = scene ? scene->camera : nullptr;
    if (!camera) return 1;
    mesh->linePickPositions.clear();
    mesh->linePickFaces.clear();
    // Positions in the camera's coordinates.
    std::vector<WyVector> cam(static_cast<size_t>(mesh->vertexCount));
    for (int i = 0; i < mesh->vertexCount; ++i) {
        WyVector w = mesh->vertices[static_cast<size_t>(i)].Position;
        if (moveable) Wy3DMultiplyMatrixVector(w, moveable->world, WyVector(w));
        Wy3DMultiplyMatrixVector(cam[static_cast<size_t>(i)], camera->InverseWorld(), w);
    }
    mesh->linePickPositions.reserve(static_cast<size_t>(mesh->lineCount) * 4);
    mesh->linePickFaces.reserve(static_cast<size_t>(mesh->lineCount) * 6);
    // The points handed to TransformVertices below are in the camera's coordinates, so the
    // camera's matrix stands in as the world matrix. The moveable's own is put back at the end.
    device->SetTransformationMatrix(1, camera->world);
    auto toMoveable = [&](const WyVector& c) {
        WyVector w;
        Wy3DMultiplyMatrixVector(w, camera->world, c);
        if (moveable) Wy3DMultiplyMatrixVector(w, moveable->InverseWorld(), WyVector(w));
        return w;
    };
    for (int l = 0; l < mesh->lineCount; ++l) {
        const WyLine& line = mesh->lines[static_cast<size_t>(l)];
        if (!IndexValid(mesh, line.V[0]) || !IndexValid(mesh, line.V[1])) continue;
        const WyVector A = cam[line.V[0]], B = cam[line.V[1]];
        // Gives a direction at right angles to the line and flat to the screen: a line along (3,
        // 0, 4) gives (0, -3, 0), normalized to (0, -1, 0).
        WyVector p = CrossProduct(B - A, WyVector(0, 0, 1));
        p.z = 0;
        p = Normalize(p);
        // Each end is projected along with a point 100 units to the side, to measure how many
        // pixels that distance covers there.
        WyVector in[4] = {A, A + p * 100.0f, B, B + p * 100.0f};
        float screen[4][4];
        WyTransformData td{};
        td.Input = in;
        td.InputStride = sizeof(WyVector);
        td.Screen = screen;
        td.ScreenStride = sizeof screen[0];
        TransformVertices(device, 4, &td);
        const float width = static_cast<float>(mesh->linesPickWidth);
        // Units that make up the pick width at one end. With a width of 5 and 100 units covering
        // 250 pixels it gives 5 * 100 / 250 = 2. Each end has its own factor, since a farther end
        // needs a wider strip for the same pixels.
        auto factor = [&](int a, int b) {
            const float m = std::fabs(screen[b][0] - screen[a][0]) + std::fabs(screen[b][1] - screen[a][1]);
            return width * 100.0f / m;
        };
        const float sA = factor(0, 1), sB = factor(2, 3);
        const uint16_t base = static_cast<uint16_t>(mesh->linePickPositions.size());
        const WyVector Ap = toMoveable(A + p * sA), Bp = toMoveable(B + p * sB), Bm = toMoveable(B - p * sB),
                       Am = toMoveable(A - p * sA);
        mesh->linePickPositions.insert(mesh->linePickPositions.end(), {Ap, Bp, Bm, Am});
        // Two triangles over the corners stored as A+, B+, B-, A-: the first line's faces are (0,
        // 2, 1) and (0, 3, 2). base moves them to the four positions just added.
        mesh->linePickFaces.insert(mesh->linePickFaces.end(),
                                   {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1), base,
                                    static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2)});
    }
    if (moveable) device->SetTransformationMatrix(1, moveable->world);
    mesh->flags |= WYMESH_LINEPICKVALID;
    return 1;
}

void DefaultMeshRender(WyDevice* device, WyMoveable* moveable, WyMesh* mesh, void* /*argument*/) {
    if (!device || !mesh || !device->created || !Gl().Bound()) return;
    GlFunctions& gl = Gl();
    ++device->stats.ObjectsDrawn;
    AddScreenExtents(mesh, device);
    SetZFunc(4);
    device->stats.VerticesProcessed += mesh->vertexCount;
    if ((mesh->flags & WYMESH_LINES) && mesh->lineCount > 0) {
        device->stats.LinesDrawn += mesh->lineCount;
        // Done before Begin, because it changes the world matrix and then sets the moveable's
        // again.
        BuildLinePickGeometry(mesh, device, moveable);
        SetTextureEnable(0);
        gl.Begin(LINES);
        for (int l = 0; l < mesh->lineCount; ++l) {
            for (uint16_t v : mesh->lines[static_cast<size_t>(l)].V) {
                if (!IndexValid(mesh, v)) continue;
                ColorUb(gl, mesh->vertices[v].Color());
                gl.Vertex3fv(&mesh->vertices[v].Position.x);
            }
        }
        gl.End();
        // A line mesh ends here; materials, channels and the depth flags of the moveable apply to
        // meshes of faces.
        return;
    }
    // Must run before the groups are read below, as it may bring them up to date with the faces.
    if (!(mesh->flags & WYMESH_OPTIMIZED)) mesh->Optimize();
    device->stats.FacesDrawn += mesh->faceCount;
    int channels = 0;
    for (int c = 0; c < mesh->channelCount; ++c)
        if (mesh->channels[c].active) ++channels;
    // With a moveable, channels need its flag and the mesh's as well; -1 turns them off. Without
    // one, the count of active channels decides alone.
    if (moveable && (!(moveable->flags & WYMOVEABLE_RENDERCHANNELS) || !(mesh->flags & WYMESH_CHANNELS))) channels = -1;
    if (!(mesh->flags & WYMESH_PRELIT) && mesh->vertexCount > 0) {
        // Eye and matrices are the same for all groups, so they are prepared once; the groups then
        // add their material and compute their colours.
        const WyVector eye = EyeFor(device, moveable);
        if (moveable)
            Lighting().PrepareForMoveable(moveable, eye);
        else
            Lighting().PrepareForMatrix(IdentityMatrix(), IdentityMatrix(), eye);
    }
    const int n = static_cast<int>(mesh->groups.size());
    // Groups without a material come first, with the device's default made current for them. The
    // passes below skip them.
    for (int i = 0; i < n; ++i) {
        if (mesh->groups[static_cast<size_t>(i)].material) continue;
        if (device->DefaultMaterial()) MaterialSetAsCurrent(device->DefaultMaterial(), device);
        DrawMaterialGroup(mesh, i, device, moveable);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            WyMaterial* m = mesh->groups[static_cast<size_t>(i)].material;
            // Alpha above 1 draws with the opaque groups.
            if (!m || (pass == 0) != (m->diffuse.a >= 1.0f)) continue;
            MaterialSetAsCurrent(m, device);
            DrawMaterialGroup(mesh, i, device, moveable);
        }
    }
    if (channels > 0) DrawChannels(mesh, device);
    if (moveable) {
        // Undoes what DrawMaterialGroup switched off for this moveable, so the next object starts
        // with depth on.
        if (moveable->flags & 0x80000) SetZWriteEnable(1);
        if (moveable->flags & 0x200000) SetZEnable(1);
    }
    SetColorWriteEnable(1);
}

int DrawSprite3D(WyDevice* device, WySprite3D* s) {
    if (!device || !s || !device->created || !Gl().Bound()) return 0;
    GlFunctions& gl = Gl();
    if (s->material)
        MaterialSetAsCurrent(s->material, device);
    else
        SetTextureEnable(0);
    // The quad's corners are read twice below, for the covered pixels and for the drawing, so they
    // are brought up to date first.
    s->ValidateQuad();
    ++device->stats.ObjectsDrawn;
    // Turning the sprite changes its world matrix, so this has to come before that matrix is given
    // to the device.
    OrientSprite3D(s, device);
    device->SetTransformationMatrix(1, s->world);
    const float hw = static_cast<float>(device->viewport[2]) * 0.5f,
                hh = static_cast<float>(device->viewport[3]) * 0.5f;
    const float cx = static_cast<float>(device->viewport[0]) + hw, cy = static_cast<float>(device->viewport[1]) + hh;
    for (const WyVertex& v : s->quad) {
        float p[4];
        TransformPoint4(p, v.Position, device->combined);
        const int x = static_cast<int>(p[0] / p[3] * hw + cx), y = static_cast<int>(cy - p[1] / p[3] * hh);
        device->AddDrawnObject(x, y, x, y, nullptr);
    }
    gl.Begin(QUADS);
    if (s->material)
        gl.Color4f(s->material->diffuse.r, s->material->diffuse.g, s->material->diffuse.b, s->material->diffuse.a);
    else
        gl.Color4f(1, 1, 1, 1);
    for (const WyVertex& v : s->quad) {
        gl.TexCoord2fv(&v.U);
        gl.Vertex3fv(&v.Position.x);
    }
    gl.End();
    return 1;
}

// Turns the sprite towards the camera in the way its mode asks for. Without a camera, or for a
// mode other than 0, 1 and 2, it keeps the orientation it has.
void OrientSprite3D(WySprite3D* s, WyDevice* device) {
    WyScene* scene = device->Scene();
    WyMoveable* camera = scene ? scene->camera : nullptr;
    if (!camera) return;
    WyVector sp, cp;
    s->GetPosition(&sp, nullptr);
    camera->GetPosition(&cp, nullptr);
    switch (s->mode) {
    case 0: {
        // Takes over the camera's axes and keeps the sprite's own position in row 3, so the sprite
        // lies parallel to the view wherever it stands.
        WyMatrix m = camera->world;
        for (int j = 0; j < 3; ++j) m.m[3][j] = s->world.m[3][j];
        m.m[3][3] = s->world.m[3][3];
        s->SetWorldMatrix(m, 0);
        break;
    }
    case 1:
    case 2: {
        // Mode 2 drops the height difference: for a sprite at (3, 5, 4) and a camera at (0, 1, 0)
        // the direction (3, 4, 4) becomes (3, 0, 4), normalized (0.6, 0, 0.8). Mode 1 drops x in
        // the same way.
        WyVector D = sp - cp;
        if (s->mode == 1)
            D.x = 0;
        else
            D.y = 0;
        // With nothing left after the dropped axis there is no direction to normalize, so the
        // sprite keeps its orientation.
        if (SquareMagnitude(D) == 0.0f) return;
        D = Normalize(D);
        WyVector dir, up, right;
        s->GetOrientation(&dir, &up, &right, nullptr);
        if (s->mode == 1) {
            // One axis is kept and the other rebuilt at right angles to it and D; the minus sign
            // fits the order of the axes. Right (1, 0, 0) and D (0, 0, 1) have the cross product
            // (0, -1, 0), so up becomes (0, 1, 0).
            up = -CrossProduct(right, D);
        } else {
            right = -CrossProduct(D, up);
        }
        s->SetOrientation(&D, &up, &right, nullptr, 0);
        break;
    }
    default:
        break;
    }
}

}  // namespace wy3d
