// A tree of boxes over a mesh's faces in face order, kept between collision
// queries so that the face-against-face test visits only the faces near the
// plane of each face of the other mesh instead of every face each time.
//
// The tree holds a copy of the positions and face indices it was built
// from; it is used only while the mesh's current data still equals that
// copy, and is rebuilt otherwise. A view that carries its mesh's change
// stamp, equal to the stamp the tree was last found current under, is
// known to equal it without the comparison. Its boxes decide nothing on their own:
// they only skip groups of faces that the exact per-face tests would all
// reject, so a query answers the same with or without the tree.
//
// Each node holds its four children's boxes side by side and each leaf the
// corners of four consecutive faces side by side, one child or face per
// lane, so that a query tests four of them with the same instructions.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"

namespace qzcoll {

// Four floats, and four lane masks (all bits set or clear), in one register.
typedef float Lanes __attribute__((vector_size(16)));
typedef std::int32_t LaneMask __attribute__((vector_size(16)));

inline Lanes Splat(float v) { return Lanes{v, v, v, v}; }

// Lane j's mask as bit j.
inline int LaneBits(LaneMask m) {
#if defined(__SSE__)
    return __builtin_ia32_movmskps(Lanes(m));
#else
    return (m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8);
#endif
}

class FaceTree {
public:
    // Consecutive faces per leaf, and children per node: one per lane.
    static constexpr int kLanes = 4;

    // The boxes of a node's four children, one child per lane, in two
    // cache lines.
    struct alignas(64) Children {
        Lanes min[3], max[3];
        // The largest magnitude of a coordinate below.
        Lanes magnitude;
        // As lane bits: no valid face below (nothing to visit); a position
        // below is not finite or too large for the bounds of the plane test
        // (the child is always opened).
        int emptyBits;
        int unboundedBits;
    };

    // Four consecutive faces, one per lane: coordinate k of the lane's
    // corner c at corner[c][k]. A lane without a valid face holds zeros:
    // its corners, one point, all take the same side of any plane, so it
    // is never counted.
    struct Leaf {
        Lanes corner[3][3];
    };

    // The tree for the mesh: built, or taken from the trees kept since the
    // mesh's data last changed.
    static const FaceTree& For(const QzCollisionMesh& mesh);
    // Drops every kept tree.
    static void ReleaseAll();

    // Nodes in heap order: the root at 0, the children of i at 4i + 1 to
    // 4i + 4; nodes from FirstLeaf() on are leaves, leaf k holding faces
    // [4k, 4k + 4). Children() is defined for the nodes before FirstLeaf().
    // The root's children are never leaves (FirstLeaf() is at least 5).
    int FirstLeaf() const { return firstLeaf_; }
    int LeafCount() const { return static_cast<int>(leaves_.size()); }
    const Children& ChildrenOf(int node) const { return children_[static_cast<std::size_t>(node)]; }
    const Leaf& LeafAt(int leaf) const { return leaves_[static_cast<std::size_t>(leaf)]; }

private:
    // The same arrays, strides and counts as the tree was built from.
    bool SameArrays(const QzCollisionMesh& mesh) const;
    bool Matches(const QzCollisionMesh& mesh) const;
    void Build(const QzCollisionMesh& mesh);

    const void* vertices_ = nullptr;
    int vertexStride_ = 0;
    const void* faces_ = nullptr;
    int faceStride_ = 0;
    std::vector<WyVector> positions_;
    // The three indices of each face, packed in the low 48 bits.
    std::vector<std::uint64_t> indices_;
    std::vector<Children> children_;
    std::vector<Leaf> leaves_;
    int firstLeaf_ = 5;
    // The change stamp of the view the tree was last found current for.
    std::uint64_t stamp_ = 0;
};

}  // namespace qzcoll
