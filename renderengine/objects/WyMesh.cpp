/*
 * Holds a mesh's geometry together with what is derived from it: bounds, material groups and a
 * transparency answer, each computed on request and remembered through a bit in flags. The methods
 * that resize or renumber the geometry clear the bits they affect, and the next query rebuilds
 * what it needs. Code that writes the public arrays directly has to clear those bits itself.
 * Rendering runs the callbacks in three stages, with the middle one replaceable. Most operations
 * that allocate report failure by their return value.
 */
#include "objects/WyMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "WyArray.h"
#include "objects/WyMaterial.h"

namespace {

// Resizes v to n elements keeping the first min(old, n); false (v
// unchanged) when memory runs out.
template <typename T>
bool Resize(std::vector<T>& v, size_t n) {
    // The new contents are built aside and swapped in, so a failed allocation cannot leave v half
    // changed. Every successful call moves the elements to new storage, even when shrinking, which
    // invalidates pointers into the old array.
    try {
        std::vector<T> grown(n);
        std::copy_n(v.begin(), std::min(v.size(), n), grown.begin());
        v.swap(grown);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

WyMesh::WyMesh(const char* n) : WyObject(n) {
    preRender = WyCreateArray();
    postRender = WyCreateArray();
    // Installed as an ordinary record, so SetRenderCallBack can replace the default drawing
    // without Render having to know about it.
    renderCallback =
        new (std::nothrow) WyCallbackRecord(nullptr, reinterpret_cast<void*>(&wy3d::DefaultMeshRender), nullptr);
    classId = WYCLASS_MESH;
}

WyMesh::~WyMesh() {
    // The records are reached through the two arrays, so they must be deleted before the arrays
    // are.
    DeleteAllCallbacks();
    WyDeleteArray(preRender);
    WyDeleteArray(postRender);
}

int WyMesh::GetMemorySize() {
    // The base size already covers the WyObject part, hence the subtraction. The arrays are
    // counted by elements in use, not by reserved capacity.
    size_t n = WyObject::GetMemorySize() + sizeof(WyMesh) - sizeof(WyObject);
    n += vertices.size() * sizeof(WyVertex) + faces.size() * sizeof(WyFace) + lines.size() * sizeof(WyLine) +
         separateNormals.size() * sizeof(WyVector) +
         (separateColors.size() + separateSpeculars.size()) * sizeof(uint32_t);
    for (int i = 0; i < channelCount; ++i) n += channels[i].uv.size() * sizeof(WyUV);
    return static_cast<int>(n);
}

int WyMesh::SetVertexCount(int count) {
    if (count <= 0) {
        vertices.clear();
        vertices.shrink_to_fit();
    } else {
        const size_t old = vertices.size();
        if (!Resize(vertices, static_cast<size_t>(count))) return 0;
        for (size_t i = old; i < vertices.size(); ++i) vertices[i].Position = WyVector(0, 0, 0);
        // A channel without a material keeps coordinates too (a copy's, or
        // one whose material was taken away): they are handed out for every
        // vertex once it has one again, so they follow the count as well.
        for (int c = 0; c < channelCount; ++c) {
            Channel& ch = channels[c];
            if ((ch.material || ch.hasCoords) && Resize(ch.uv, static_cast<size_t>(count))) ch.hasCoords = true;
        }
    }
    vertexCount = count > 0 ? count : 0;
    // Added or removed vertices change the extent of the mesh. WyMoveable::UpdateBox also looks at
    // the bounds bit before it keeps its own cached box.
    flags &= ~(WYMESH_BOUNDSVALID | WYMESH_OPTIMIZED);
    return 1;
}

int WyMesh::SetFaceCount(int count) {
    if (count < 1) {
        faces.clear();
        faces.shrink_to_fit();
        faceCount = 0;
    } else {
        const bool wasEmpty = faces.empty();
        const size_t old = faces.size();
        if (!Resize(faces, static_cast<size_t>(count))) return 0;
        for (size_t i = old; i < faces.size(); ++i) {
            faces[i] = WyFace{};
            // Going from no faces to 2 gives both faces 7; growing from 2 to 3 afterwards leaves
            // the third with the WyFace default.
            if (wasEmpty) faces[i].EdgeFlags = 7;
        }
        faceCount = count;
    }
    // Material groups store face numbers and vertex indices, so they no longer match once the
    // number of faces changes.
    flags &= ~WYMESH_OPTIMIZED;
    return 1;
}

int WyMesh::SetLineCount(int count) {
    // Refused before anything is touched, so the existing lines and their count survive.
    if (count > 65536) return 0;
    if (count < 1) {
        lines.clear();
        lines.shrink_to_fit();
        lineCount = 0;
    } else {
        if (!Resize(lines, static_cast<size_t>(count))) return 0;
        lineCount = count;
    }
    flags &= ~WYMESH_LINEPICKVALID;
    return 1;
}

bool WyMesh::ComputeBounds() {
    // The remembered values stand until a method that changes the vertices clears this bit.
    if (flags & WYMESH_BOUNDSVALID) return true;
    if (vertexCount <= 0 || vertices.empty()) {
        baryCenter = WyVector(0, 0, 0);
        localBox = WyBbox(WyVector(0, 0, 0), WyVector(0, 0, 0));
        radius = 0.0f;
        // The valid bit stays clear for an empty mesh, so the next call looks again and notices
        // vertices added since.
        return false;
    }
    WyVector mn = vertices[0].Position, mx = mn, sum(0, 0, 0);
    for (int i = 0; i < vertexCount; ++i) {
        const WyVector& p = vertices[i].Position;
        mn = WyVector(std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z));
        mx = WyVector(std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z));
        sum += p;
    }
    // This is the mean of the vertices, not the centre of the box. For three vertices at x = 0, 0
    // and 3 it is 1, the radius is 2 and the box runs from 0 to 3. The radius needs a second pass
    // because it is measured from the finished mean.
    baryCenter = sum / static_cast<float>(vertexCount);
    float r2 = 0.0f;
    for (int i = 0; i < vertexCount; ++i) r2 = std::max(r2, SquareMagnitude(vertices[i].Position - baryCenter));
    radius = std::sqrt(r2);
    // WyBbox takes the maximum corner first.
    localBox = WyBbox(mx, mn);
    flags |= WYMESH_BOUNDSVALID;
    return true;
}

float WyMesh::GetRadius() {
    ComputeBounds();
    return radius;
}

WyVector WyMesh::GetBaryCenter() {
    ComputeBounds();
    return baryCenter;
}

int WyMesh::GetLocalBox(WyBbox* box) {
    bool ok = ComputeBounds();
    // Filled in for an empty mesh as well, with a zero-size box at the origin; the return value
    // tells the two cases apart.
    if (box) *box = localBox;
    return ok ? 1 : 0;
}

int WyMesh::AddChannel(WyMaterial* material, int copy) {
    if (!material) return -1;
    int slot = -1;
    // A slot that lost its material is used again before the list grows, so with materials A,
    // none, C the new channel gets index 1 and the count stays 3. Coordinates still held in that
    // slot are discarded.
    for (int i = 0; i < channelCount; ++i) {
        if (!channels[i].material) {
            slot = i;
            break;
        }
    }
    bool grew = false;
    if (slot < 0) {
        if (channelCount >= 8) return -1;
        slot = channelCount++;
        grew = true;
    }
    Channel& ch = channels[slot];
    ch = Channel{};
    try {
        ch.uv.assign(static_cast<size_t>(vertexCount), WyUV());
    } catch (const std::bad_alloc&) {
        // The count goes back down only if this call raised it. A reused slot simply stays without
        // a material.
        if (grew) --channelCount;
        return -1;
    }
    ch.hasCoords = true;
    // Set after the allocation has succeeded, so a slot whose coordinates could not be made still
    // reads as free.
    ch.material = material;
    if (copy && vertexCount > 0) {
        // Starts the channel from the vertices' own texture coordinates; without copy they keep
        // the WyUV default.
        for (int i = 0; i < vertexCount; ++i) ch.uv[i] = WyUV(vertices[i].U, vertices[i].V);
    }
    ch.sourceBlend = 1;
    ch.destBlend = 3;
    ch.active = 1;
    return slot;
}

int WyMesh::RemoveChannel(WyMaterial* material) {
    if (channelCount == 0 || !material) return 0;
    for (int i = 0; i < channelCount;) {
        if (channels[i].material == material && channels[i].hasCoords) {
            // The following channels slide down and i is not advanced, so the one that moved in is
            // examined next. Removing A from A, B, A, C leaves B, C. Channel indices kept by a
            // caller may therefore name another channel afterwards.
            for (int j = i; j + 1 < channelCount; ++j) channels[j] = std::move(channels[j + 1]);
            channels[channelCount - 1] = Channel{};
            --channelCount;
        } else {
            ++i;
        }
    }
    return 1;
}

int WyMesh::DeleteIsolatedVertices() {
    if (vertexCount <= 0 || faceCount <= 0) return 0;
    // Vertices used by lines count as used too, and the lines are renumbered
    // with the faces, so that no line is left naming a removed vertex.
    std::vector<int32_t> newIndex(static_cast<size_t>(vertexCount), -1);
    // Vertex numbers are checked before they are used as an index into newIndex. Marking changes
    // nothing in the mesh, so a bad face or line can still be refused here.
    auto mark = [&](uint16_t v) {
        if (v >= vertexCount) return false;
        newIndex[v] = 0;
        return true;
    };
    for (int f = 0; f < faceCount; ++f)
        for (uint16_t v : faces[f].V)
            if (!mark(v)) return 0;  // a face naming no vertex: leave the mesh alone
    for (int l = 0; l < lineCount; ++l)
        for (uint16_t v : lines[l].V)
            if (!mark(v)) return 0;
    int32_t kept = 0;
    // Marked entries hold 0 and unused ones -1, so the survivors are numbered in their old order.
    // With five vertices of which 0, 2 and 4 are used, the table becomes 0, -1, 1, -1, 2.
    for (auto& n : newIndex)
        if (n == 0) n = kept++;
    // The new arrays are allocated in full before the mesh is modified, so running out of memory
    // here leaves it as it was.
    std::vector<WyVertex> nv;
    std::vector<std::vector<WyUV>> nuv(static_cast<size_t>(channelCount));
    try {
        nv.resize(static_cast<size_t>(kept));
        for (int c = 0; c < channelCount; ++c)
            if (channels[c].material && channels[c].hasCoords) nuv[c].resize(static_cast<size_t>(kept));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (newIndex[i] < 0) continue;
        nv[newIndex[i]] = vertices[i];
        for (int c = 0; c < channelCount; ++c)
            if (channels[c].material && channels[c].hasCoords && i < int32_t(channels[c].uv.size()))
                nuv[c][newIndex[i]] = channels[c].uv[i];
    }
    vertices.swap(nv);
    for (int c = 0; c < channelCount; ++c)
        if (channels[c].material && channels[c].hasCoords) channels[c].uv.swap(nuv[c]);
    vertexCount = kept;
    // Every index was marked above, so none of the lookups can yield -1.
    for (int f = 0; f < faceCount; ++f)
        for (uint16_t& v : faces[f].V) v = static_cast<uint16_t>(newIndex[v]);
    for (int l = 0; l < lineCount; ++l)
        for (uint16_t& v : lines[l].V) v = static_cast<uint16_t>(newIndex[v]);
    flags &= ~(WYMESH_BOUNDSVALID | WYMESH_OPTIMIZED | WYMESH_LINEPICKVALID);
    return 1;
}

void WyMesh::Optimize() {
    groups.clear();
    firstMaterial = nullptr;
    // The material's scratch word holds its group number + 1 while grouping.
    for (int f = 0; f < faceCount; ++f)
        if (faces[f].Material) faces[f].Material->groupScratch = 0;
    int nullGroup = -1;
    for (int f = 0; f < faceCount; ++f) {
        WyMaterial* m = faces[f].Material;
        int g;
        if (!m) {
            if (nullGroup < 0) {
                nullGroup = static_cast<int>(groups.size());
                groups.push_back(MaterialGroup{});
            }
            g = nullGroup;
        } else {
            if (m->groupScratch == 0) {
                groups.push_back(MaterialGroup{m, {}, {}});
                // Taken after the push, so it is the group number plus one and 0 can mean no group
                // yet. Faces with materials A, none, B, A give the groups A with faces 0 and 3,
                // none with face 1, and B with face 2; B's word is 3.
                m->groupScratch = static_cast<int32_t>(groups.size());
            }
            g = m->groupScratch - 1;
        }
        groups[g].faces.push_back(f);
        for (uint16_t v : faces[f].V) groups[g].indices.push_back(v);
    }
    // Null when the first group belongs to faces without a material, as well as when there are no
    // groups.
    if (!groups.empty()) firstMaterial = groups.front().material;
    flags |= WYMESH_OPTIMIZED;
}

bool WyMesh::IsTransparent() {
    if (flags & WYMESH_ALWAYSTRANSPARENT) return true;
    // The remembered answer is skipped while any material has changed, even one this mesh does not
    // use.
    if ((flags & WYMESH_TRANSPARENCYKNOWN) && !wy3d::TransparencyChanged()) return (flags & WYMESH_TRANSPARENT) != 0;
    flags |= WYMESH_TRANSPARENCYKNOWN;
    // The groups name each material once, which spares testing it again for every face.
    if (!(flags & WYMESH_OPTIMIZED)) Optimize();
    flags &= ~WYMESH_TRANSPARENT;
    for (const auto& g : groups)
        if (g.material && g.material->IsTransparent()) flags |= WYMESH_TRANSPARENT;
    if (!(flags & WYMESH_TRANSPARENT) && !wy3d::TransparencyChanged() && (flags & WYMESH_PRELIT)) {
        for (int i = 0; i < vertexCount; ++i) {
            if ((vertices[i].Color() >> 24) < 0xFF) {
                flags |= WYMESH_TRANSPARENT;
                break;
            }
        }
    }
    return (flags & WYMESH_TRANSPARENT) != 0;
}

int WyMesh::Render(WyDevice* device, WyMoveable* moveable) {
    // The count is read again on each turn, so records added or removed by a callback are taken
    // into account.
    for (int i = 0; i < preRender->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(preRender->PositionFind(i));
        reinterpret_cast<WyMeshRenderCallback>(r->function)(device, moveable, this, r->argument);
    }
    if (renderCallback && renderCallback->function)
        reinterpret_cast<WyMeshRenderCallback>(renderCallback->function)(device, moveable, this,
                                                                         renderCallback->argument);
    for (int i = 0; i < postRender->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(postRender->PositionFind(i));
        reinterpret_cast<WyMeshRenderCallback>(r->function)(device, moveable, this, r->argument);
    }
    return 1;
}

int WyMesh::SetRenderCallBack(WyMeshRenderCallback function, void* argument) {
    if (!function) return 0;
    // The old record goes first, so if the new one cannot be allocated the mesh has no render
    // callback and Render skips that stage.
    delete renderCallback;
    renderCallback = new (std::nothrow) WyCallbackRecord(nullptr, reinterpret_cast<void*>(function), argument);
    return renderCallback ? 1 : 0;
}

void WyMesh::DeleteAllCallbacks() {
    DeleteCallbackRecords(preRender);
    DeleteCallbackRecords(postRender);
    delete renderCallback;
    renderCallback = nullptr;
}

int WyMesh::Copy(WyObject** destination, const char* n, int flags_) {
    if (!PrepareCopy(destination, n, WYCLASS_MESH, [](const char* nm) { return new (std::nothrow) WyMesh(nm); }))
        return 0;
    if (!WyObject::Copy(destination, n, flags_)) return 0;
    auto* d = static_cast<WyMesh*>(*destination);
    if (d == this) return 1;
    try {
        // The groups are cleared below instead of copied, so the copy must not claim to have them;
        // its first query builds them from its own faces.
        d->flags = flags & ~WYMESH_OPTIMIZED;
        d->baryCenter = baryCenter;
        d->radius = radius;
        d->localBox = localBox;
        d->vertexCount = vertexCount;
        d->faceCount = faceCount;
        d->lineCount = lineCount;
        d->linesPickWidth = linesPickWidth;
        d->channelCount = channelCount;
        for (int i = 0; i < 8; ++i) {
            d->channels[i] = channels[i];
            d->channels[i].material = nullptr;  // the caller sets it again
        }
        d->vertices = vertices;
        d->separateColors = separateColors;
        d->separateSpeculars = separateSpeculars;
        d->separateNormals = separateNormals;
        d->faces = faces;
        d->lines = lines;
        d->groups.clear();
        d->firstMaterial = nullptr;
        d->linePickPositions.clear();
        d->linePickFaces.clear();
    } catch (const std::bad_alloc&) {
        // A partly filled copy is destroyed and the caller's pointer cleared, so that no mesh with
        // counts that disagree with its arrays is handed out.
        wy3d::Destroy(d);
        *destination = nullptr;
        return 0;
    }
    return 1;
}
