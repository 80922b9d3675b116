// A tree of boxes over a mesh's faces in face order, kept between collision
// queries so that the face-against-face test visits only the faces near the
// plane of each face of the other mesh instead of every face each time.
//
// The tree holds a copy of the positions and face indices it was built
// from; it is used only while the mesh's current data still equals that
// copy, and is rebuilt otherwise. Its boxes decide nothing on their own:
// they only skip groups of faces that the exact per-face tests would all
// reject, so a query answers the same with or without the tree.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"

namespace qzcoll {

// Whether the segment test's parameter -numerator / nd (nd not 0), as
// the float division rounds it, passes its check (not below 0, not above 1),
// decided without the division where the operands leave no doubt: a
// positive quotient passes up to 1 + 2^-24, which still rounds to 1; a
// negative one well away from the smallest floats fails.
inline bool SegmentParameterPasses(float numerator, float nd) {
    const float an = std::fabs(numerator), ad = std::fabs(nd);
    if (an >= 0x1p-100f && an <= 0x1p100f && ad >= 0x1p-100f && ad <= 0x1p100f) {
        if ((numerator > 0.0f) != (nd > 0.0f))
            return static_cast<double>(an) <= static_cast<double>(ad) * (1.0 + 0x1p-24);
        if (static_cast<double>(an) >= static_cast<double>(ad) * 0x1p-120) return false;
    }
    const float t = -numerator / nd;
    return !(t < 0.0f) && !(t > 1.0f);
}

class FaceTree {
public:
    // Consecutive faces per leaf.
    static constexpr int kLeafFaces = 4;

    struct Node {
        WyBbox box;
        // The largest magnitude of a coordinate below.
        float magnitude = 0;
        // No valid face below: nothing to visit.
        bool empty = true;
        // A position below is not finite or too large for the bounds of the
        // plane test: the node is always opened.
        bool unbounded = false;
    };

    // The tree for the mesh: built, or taken from the trees kept since the
    // mesh's data last changed.
    static const FaceTree& For(const QzCollisionMesh& mesh);
    // Drops every kept tree.
    static void ReleaseAll();

    int LeafCount() const { return leafCount_; }
    // Nodes in heap order: the root at 1, the children of i at 2i and 2i + 1,
    // leaves from LeafBase() on, leaf k holding faces [k * kLeafFaces, ...).
    int LeafBase() const { return leafBase_; }
    const Node& At(int node) const { return nodes_[static_cast<std::size_t>(node)]; }

private:
    bool Matches(const QzCollisionMesh& mesh) const;
    void Build(const QzCollisionMesh& mesh);

    const void* vertices_ = nullptr;
    int vertexStride_ = 0;
    const void* faces_ = nullptr;
    int faceStride_ = 0;
    std::vector<WyVector> positions_;
    // The three indices of each face, packed in the low 48 bits.
    std::vector<std::uint64_t> indices_;
    std::vector<Node> nodes_;
    int leafCount_ = 0;
    int leafBase_ = 1;
};

}  // namespace qzcoll
