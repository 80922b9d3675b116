// The kept face trees of the face-against-face test.
#include "QzCollisionFaceTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace qzcoll {

namespace {

// Trees of the meshes queried last, most recent first. Held by pointer: the
// collision manager frees them from its destructor, which runs after this
// file's plain statics are gone.
constexpr std::size_t kKeptTrees = 4;
std::vector<std::unique_ptr<FaceTree>>* g_trees = nullptr;

// Beyond this magnitude the plane test's bounds could overflow a float.
constexpr float kBoundedMagnitude = 1e15f;

std::uint64_t PackedIndices(const QzCollisionMesh& mesh, int f) {
    const std::uint16_t* idx = mesh.FaceIndices(f);
    return idx[0] | static_cast<std::uint64_t>(idx[1]) << 16 | static_cast<std::uint64_t>(idx[2]) << 32;
}

bool Bounded(const WyVector& p) {
    return std::fabs(p.x) < kBoundedMagnitude && std::fabs(p.y) < kBoundedMagnitude &&
           std::fabs(p.z) < kBoundedMagnitude;
}

// A box over positions while the tree is built.
struct Box {
    WyBbox box;
    float magnitude = 0;
    bool empty = true;
    bool unbounded = false;
};

void Merge(Box& into, const WyVector& p) {
    for (int k = 0; k < 3; ++k) into.magnitude = std::fmax(into.magnitude, std::fabs(p[k]));
    if (into.empty) {
        into.box.Min = into.box.Max = p;
        into.empty = false;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        into.box.Min[k] = std::fmin(into.box.Min[k], p[k]);
        into.box.Max[k] = std::fmax(into.box.Max[k], p[k]);
    }
}

void Merge(Box& into, const Box& child) {
    if (child.empty) return;
    into.unbounded = into.unbounded || child.unbounded;
    Merge(into, child.box.Min);
    Merge(into, child.box.Max);
}

}  // namespace

const FaceTree& FaceTree::For(const QzCollisionMesh& mesh) {
    if (!g_trees) g_trees = new std::vector<std::unique_ptr<FaceTree>>();
    std::vector<std::unique_ptr<FaceTree>>& trees = *g_trees;
    std::size_t at = 0;
    while (at < trees.size() && !(trees[at]->vertices_ == mesh.vertices && trees[at]->faces_ == mesh.faces)) ++at;
    if (at == trees.size()) {
        if (trees.size() < kKeptTrees)
            trees.push_back(std::make_unique<FaceTree>());
        else
            at = trees.size() - 1;  // the least recently used one is rebuilt
    }
    std::unique_ptr<FaceTree> tree = std::move(trees[at]);
    trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(at));
    const bool known = mesh.changeStamp != 0 && mesh.changeStamp == tree->stamp_ && tree->SameArrays(mesh);
    if (!known && !tree->Matches(mesh)) tree->Build(mesh);
    tree->stamp_ = mesh.changeStamp;
    trees.insert(trees.begin(), std::move(tree));
    return *trees.front();
}

void FaceTree::ReleaseAll() {
    delete g_trees;
    g_trees = nullptr;
}

bool FaceTree::SameArrays(const QzCollisionMesh& mesh) const {
    return mesh.vertices == vertices_ && mesh.faces == faces_ && mesh.vertexStride == vertexStride_ &&
           mesh.faceStride == faceStride_ && static_cast<std::size_t>(mesh.vertexCount) == positions_.size() &&
           static_cast<std::size_t>(mesh.faceCount) == indices_.size();
}

bool FaceTree::Matches(const QzCollisionMesh& mesh) const {
    if (!SameArrays(mesh)) return false;
    if (vertexStride_ == static_cast<int>(sizeof(WyVector))) {
        if (!positions_.empty() && std::memcmp(vertices_, positions_.data(), positions_.size() * sizeof(WyVector)) != 0)
            return false;
    } else {
        // Each position's twelve bytes as a word and a half word.
        std::uint64_t differ = 0;
        std::uint32_t differTail = 0;
        const auto* record = static_cast<const std::uint8_t*>(vertices_);
        const auto* kept = reinterpret_cast<const std::uint8_t*>(positions_.data());
        for (std::size_t i = 0; i < positions_.size(); ++i, record += vertexStride_, kept += sizeof(WyVector)) {
            std::uint64_t word, keptWord;
            std::uint32_t tail, keptTail;
            std::memcpy(&word, record, sizeof word);
            std::memcpy(&tail, record + sizeof word, sizeof tail);
            std::memcpy(&keptWord, kept, sizeof keptWord);
            std::memcpy(&keptTail, kept + sizeof keptWord, sizeof keptTail);
            differ |= word ^ keptWord;
            differTail |= tail ^ keptTail;
        }
        if (differ != 0 || differTail != 0) return false;
    }
    std::uint64_t differ = 0;
    if (faceStride_ >= 8) {
        // The three indices and the flags word in one load, four faces to a
        // step, two to a register; the kept words hold no flags, so the
        // flags' differences are masked off once at the end.
        typedef std::uint64_t Words __attribute__((vector_size(16)));
        constexpr std::uint64_t kIndices = 0xFFFFFFFFFFFFull;
        const auto* record = static_cast<const std::uint8_t*>(faces_);
        const std::size_t stride = static_cast<std::size_t>(faceStride_);
        const std::size_t count = indices_.size();
        const std::uint64_t* kept = indices_.data();
        Words low = {0, 0}, high = {0, 0};
        std::size_t f = 0;
#pragma GCC unroll 2
        for (; f + 4 <= count; f += 4, record += 4 * stride) {
            std::uint64_t w0, w1, w2, w3;
            std::memcpy(&w0, record, sizeof w0);
            std::memcpy(&w1, record + stride, sizeof w1);
            std::memcpy(&w2, record + 2 * stride, sizeof w2);
            std::memcpy(&w3, record + 3 * stride, sizeof w3);
            Words k0, k1;
            std::memcpy(&k0, kept + f, sizeof k0);
            std::memcpy(&k1, kept + f + 2, sizeof k1);
            low |= Words{w0, w1} ^ k0;
            high |= Words{w2, w3} ^ k1;
        }
        for (; f < count; ++f, record += stride) {
            std::uint64_t word;
            std::memcpy(&word, record, sizeof word);
            differ |= word ^ kept[f];
        }
        const Words both = low | high;
        differ = (differ | both[0] | both[1]) & kIndices;
    } else {
        for (int f = 0; f < mesh.faceCount; ++f)
            differ |= PackedIndices(mesh, f) ^ indices_[static_cast<std::size_t>(f)];
    }
    return differ == 0;
}

void FaceTree::Build(const QzCollisionMesh& mesh) {
    vertices_ = mesh.vertices;
    vertexStride_ = mesh.vertexStride;
    faces_ = mesh.faces;
    faceStride_ = mesh.faceStride;
    const int vertexCount = mesh.vertexCount > 0 ? mesh.vertexCount : 0;
    const int faceCount = mesh.faceCount > 0 ? mesh.faceCount : 0;
    positions_.resize(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
        std::memcpy(&positions_[static_cast<std::size_t>(i)], &mesh.Vertex(i), sizeof(WyVector));
    indices_.resize(static_cast<std::size_t>(faceCount));
    for (int f = 0; f < faceCount; ++f) indices_[static_cast<std::size_t>(f)] = PackedIndices(mesh, f);

    // Leaf slots: a power of four, at least sixteen, so that every node
    // before the leaves has four children and the root's children are
    // nodes (a query takes the leaves' nodes from their parents).
    const int leafCount = (faceCount + kLanes - 1) / kLanes;
    int slots = kLanes * kLanes;
    while (slots < leafCount) slots *= kLanes;
    firstLeaf_ = (slots - 1) / (kLanes - 1);
    leaves_.assign(static_cast<std::size_t>(leafCount), Leaf());
    std::vector<Box> boxes(static_cast<std::size_t>(firstLeaf_ + slots));
    for (int leaf = 0; leaf < leafCount; ++leaf) {
        Leaf& lanes = leaves_[static_cast<std::size_t>(leaf)];
        Box& box = boxes[static_cast<std::size_t>(firstLeaf_ + leaf)];
        for (int j = 0; j < kLanes; ++j) {
            const int f = leaf * kLanes + j;
            const bool valid = f < faceCount && mesh.FaceValid(f);
            if (!valid) continue;  // its corners stay zero
            const std::uint16_t* idx = mesh.FaceIndices(f);
            for (int c = 0; c < 3; ++c) {
                const WyVector& p = positions_[idx[c]];
                for (int k = 0; k < 3; ++k) lanes.corner[c][k][j] = p[k];
                if (!Bounded(p)) box.unbounded = true;  // also true for a position that is not a number
                Merge(box, p);
            }
        }
    }
    for (int i = firstLeaf_ - 1; i >= 0; --i)
        for (int j = 1; j <= kLanes; ++j)
            Merge(boxes[static_cast<std::size_t>(i)], boxes[static_cast<std::size_t>(kLanes * i + j)]);
    children_.assign(static_cast<std::size_t>(firstLeaf_), Children());
    for (int i = 0; i < firstLeaf_; ++i) {
        Children& c = children_[static_cast<std::size_t>(i)];
        for (int j = 0; j < kLanes; ++j) {
            const Box& box = boxes[static_cast<std::size_t>(kLanes * i + 1 + j)];
            for (int k = 0; k < 3; ++k) {
                c.min[k][j] = box.box.Min[k];
                c.max[k][j] = box.box.Max[k];
            }
            c.magnitude[j] = box.magnitude;
            c.emptyBits |= box.empty ? 1 << j : 0;
            c.unboundedBits |= box.unbounded ? 1 << j : 0;
        }
    }
}

}  // namespace qzcoll
