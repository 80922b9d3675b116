// The helper meshes of one view drawn together. Every frame, light, camera,
// target and curve point shows a template mesh at its own world matrix;
// drawn one by one, each costs the render engine a matrix change, a draw and
// its states. Here the instances of one template are copied once into a
// mesh of their own, already in world coordinates, and that mesh is drawn
// in one call, without the faces turned away from the camera nor, when
// faces are drawn filled, those too small to cover a pixel's centre (the
// driver draws nothing of them, yet takes each through its pipeline).
// The copy is kept and made again only when a world matrix, the set of
// instances or the template itself changed; the faces left out, when the
// camera or the view's projection changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTypes.h"
#include "UIK3DHelperLayer.h"
#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "Wy3D/Wy3DRecords.h"

class QzMesh;

// Where a box lands on the screen of the view being drawn: the view's
// transforms read once per drawing, each box then placed with plain math,
// as the render engine places a mesh it draws.
class HelperProjection {
public:
    HelperProjection() = default;
    explicit HelperProjection(QzRenderContext* rc);
    // False when the box, placed by `world`, lies wholly beyond one side of
    // the view's frustum; otherwise the screen pixels its corners cover.
    bool Place(const WyMatrix& world, const WyBbox& box, QZRECT* extents) const;
    // Where a point given in world coordinates lands on the screen, in
    // pixels and fractions of one, as the driver places it; false when it
    // lies at or behind the camera's plane, where it has no such place, or
    // when the view is not drawn through the whole projection window.
    bool ToScreen(const WyVector& p, float* x, float* y) const;
    // The view's pixels: left, top, right and bottom edges.
    void ViewEdges(float edges[4]) const;
    bool operator==(const HelperProjection& o) const;
    // Whether Place answers as the other's does: the same transforms.
    bool PlacesAs(const HelperProjection& o) const;

private:
    WyMatrix view_{};
    WyMatrix projection_{};      // as the driver holds it
    WyMatrix viewProjection_{};  // world coordinates to the driver's clip space
    float viewport_[4] = {0, 0, 0, 0};
    bool driversPlaces_ = false;  // the viewport above is the driver's
};

// Where the helpers are seen from, for leaving out the faces turned away:
// the camera's position (perspective) or its looking direction (parallel
// projection). A mirroring camera turns the screen's winding round, so
// there nothing is left out.
struct HelperViewer {
    bool perspective = true;
    bool cullsBackFaces = false;
    // Faces that cover no pixel's centre may be left out: the view draws
    // faces filled (not as their edges), where such a face draws nothing.
    bool leavesOutEmptyFaces = false;
    WyVector eye{0, 0, 0};
    WyVector forward{0, 0, 1};
    bool operator==(const HelperViewer& o) const {
        return perspective == o.perspective && cullsBackFaces == o.cullsBackFaces &&
               leavesOutEmptyFaces == o.leavesOutEmptyFaces && eye.x == o.eye.x && eye.y == o.eye.y &&
               eye.z == o.eye.z && forward.x == o.forward.x && forward.y == o.forward.y && forward.z == o.forward.z;
    }
};

// What the walk over a view's frames found, used again while nothing it
// read changed: the entities' edit count, the list and its ids, the
// settings and the template, how the view places helpers.
struct HelperWalk {
    std::vector<std::uint64_t> inputs;  // the entities' edit count first
    int records = 0;                    // the records it made, the drawing's first
    size_t batched = 0;                 // the instances it gave the template's batch
    int rebuilds = -1;                  // the batches' fillings once the drawing was done
    bool usable = false;                // every frame batched, none changed by the walk
    int walks = 0;                      // how many times the frames were walked

    // The entities' edits from `before` to `after` were undone (a helper
    // given a mesh for picking, then none again): the walk stays usable.
    void PutBack(std::uint64_t before, std::uint64_t after) {
        if (usable && !inputs.empty() && inputs[0] == before) inputs[0] = after;
    }
};

// Lines in world coordinates gathered over a list of helpers and drawn
// together, in the order given, as one line list: drawn one by one in each
// helper's own coordinates, every line cost the driver a world matrix and a
// draw of its own. The room stays between drawings.
class HelperLines {
public:
    // The line from `from` to `to` in the helper's own coordinates, placed
    // by its world matrix, both ends of one colour.
    void Add(const WyMatrix& world, const WyVector& from, const WyVector& to, std::uint32_t colour);
    bool Empty() const { return positions_.empty(); }
    // The lines gathered, with the context's world matrix at the identity
    // and `form` telling the rest (transformed, unlit); none is left.
    void Draw(QzRenderContext* rc, const WyDrawPrimitiveData& form);

private:
    std::vector<WyVector> positions_;
    std::vector<std::uint32_t> colours_;
};

class HelperBatches {
public:
    HelperBatches() = default;
    ~HelperBatches();
    HelperBatches(const HelperBatches&) = delete;
    HelperBatches& operator=(const HelperBatches&) = delete;

    // Whether the template can be drawn in a batch: faces only (no lines,
    // no channels), one material that is not two-sided (a two-sided one
    // may be drawn in two passes) and few enough vertices for 16-bit
    // indices.
    static bool Batchable(QzMesh* mesh);
    // A new drawing: no instance yet.
    void Begin();
    void Add(QzMesh* mesh, const WyMatrix& world);
    // The instances of `mesh` are those of the batch meshes as they were
    // last filled, `count` of them: nothing is copied nor compared. False
    // (nothing done) when the batch holds other instances or none, or was
    // filled again since `rebuilds` (Rebuilds()) was read.
    bool Repeat(QzMesh* mesh, size_t count, int rebuilds);
    // The instances added since the last call, one render call per batch
    // mesh; the world matrix of the context is left at the identity. The
    // faces the render engine would cull (a template that can be batched
    // has one material, not two-sided) are left out before, and so are,
    // where faces are drawn filled, those that cover no pixel's centre.
    void Draw(QzRenderContext* rc, const HelperViewer& viewer, const HelperProjection& projection);
    // The same drawing kept as pixels and put over the scene again while
    // the batch meshes, the view and `key` (what else the picture depends
    // on: lights, materials, render mode) stay the same. Only one drawing
    // of a pass may be kept, and only one whose meshes are opaque.
    void DrawKept(QzRenderContext* rc, const HelperViewer& viewer, const HelperProjection& projection,
                  std::vector<std::uint32_t> key);
    // Whether this drawing has an instance to draw yet.
    bool AnyDrawn() const {
        return std::any_of(batches_.begin(), batches_.end(), [](const Batch& b) { return Drawn(b); });
    }
    // How many times batch meshes were filled (their copies made again).
    int Rebuilds() const { return rebuilds_; }
    // The lines of this view's helpers drawn together.
    HelperLines& Lines() { return lines_; }
    // The last walk over the view's frames.
    HelperWalk& FramesWalk() { return framesWalk_; }
    // How many times the kept drawing was drawn again.
    int KeptDrawings() const { return layer_.Captures(); }
    // Whether this drawing places helpers as the last did (the same
    // projection, batched or not alike); this drawing's is kept.
    bool PlacesAsBefore(const HelperProjection& projection, bool batching);

private:
    // A batch mesh, a run of instances, and every face of theirs.
    struct Part {
        QZ_ID id = 0;
        std::vector<WyFace> faces;
    };
    struct Batch {
        QZ_ID mesh = 0;
        std::uint64_t meshStamp = 0;
        std::vector<WyMatrix> worlds;  // this drawing's instances
        std::vector<WyMatrix> built;   // the instances the batch meshes hold
        bool repeated = false;         // this drawing's instances are `built`
        std::vector<Part> parts;
        bool culled = false;  // the parts' faces chosen for what follows
        HelperViewer culledFor;
        HelperProjection culledThrough;
    };
    static bool Drawn(const Batch& b) { return b.repeated || !b.worlds.empty(); }
    // The repeated instances as a list of their own, for adding to them or
    // filling the batch meshes again.
    static void Unrepeat(Batch& b) {
        if (!b.repeated) return;
        b.worlds = b.built;
        b.repeated = false;
    }
    static void Clear(Batch& b) {
        b.worlds.clear();
        b.repeated = false;
    }
    bool Stale(const Batch& b, QzMesh* mesh) const;
    void Rebuild(Batch& b, QzMesh* mesh);
    // The batch meshes of this drawing's instances brought up to date:
    // filled again, their faces chosen again when needed.
    void Prepare(Batch& b, QzMesh* mesh, const HelperViewer& viewer, const HelperProjection& projection);
    void Emit(QzRenderContext* rc);

    std::vector<Batch> batches_;
    int rebuilds_ = 0;
    // Fillings and face choices so far: a kept drawing is stale once it moves.
    std::uint32_t changes_ = 0;
    HelperLayer layer_;
    HelperLines lines_;
    HelperWalk framesWalk_;
    HelperProjection lastPlacement_;
    bool lastBatching_ = false;
    bool placedBefore_ = false;
};
