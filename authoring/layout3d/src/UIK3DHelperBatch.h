// The helper meshes of one view drawn together. Every frame, light, camera,
// target and curve point shows a template mesh at its own world matrix;
// drawn one by one, each costs the render engine a matrix change, a draw and
// its states. Here the instances of one template are copied once into a
// mesh of their own, already in world coordinates, and that mesh is drawn
// in one call. The copy is kept and made again only when a world matrix,
// the set of instances or the template itself changed.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyMatrix.h"

class QzMesh;

// Where a box lands on the screen of the view being drawn: the view's
// transforms read once per drawing, each box then placed with plain math,
// as the render engine places a mesh it draws.
class HelperProjection {
public:
    explicit HelperProjection(QzRenderContext* rc);
    // False when the box, placed by `world`, lies wholly beyond one side of
    // the view's frustum; otherwise the screen pixels its corners cover.
    bool Place(const WyMatrix& world, const WyBbox& box, QZRECT* extents) const;

private:
    WyMatrix view_{};
    WyMatrix projection_{};  // as the driver holds it
    float viewport_[4] = {0, 0, 0, 0};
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
    // The instances added since the last call, one render call per batch
    // mesh; the world matrix of the context is left at the identity.
    void Draw(QzRenderContext* rc);
    // How many times batch meshes were filled (their copies made again).
    int Rebuilds() const { return rebuilds_; }

private:
    struct Batch {
        QZ_ID mesh = 0;
        std::uint64_t meshStamp = 0;
        std::vector<WyMatrix> worlds;  // this drawing's instances
        std::vector<WyMatrix> built;   // the instances the batch meshes hold
        std::vector<QZ_ID> parts;      // the batch meshes, each a run of instances
    };
    bool Stale(const Batch& b, QzMesh* mesh) const;
    void Rebuild(Batch& b, QzMesh* mesh);

    std::vector<Batch> batches_;
    int rebuilds_ = 0;
};
