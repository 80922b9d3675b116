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

void Merge(FaceTree::Node& into, const WyVector& p) {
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

void Merge(FaceTree::Node& into, const FaceTree::Node& child) {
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
    if (!tree->Matches(mesh)) tree->Build(mesh);
    trees.insert(trees.begin(), std::move(tree));
    return *trees.front();
}

void FaceTree::ReleaseAll() {
    delete g_trees;
    g_trees = nullptr;
}

bool FaceTree::Matches(const QzCollisionMesh& mesh) const {
    if (mesh.vertices != vertices_ || mesh.faces != faces_ || mesh.vertexStride != vertexStride_ ||
        mesh.faceStride != faceStride_ || static_cast<std::size_t>(mesh.vertexCount) != positions_.size() ||
        static_cast<std::size_t>(mesh.faceCount) != indices_.size())
        return false;
    if (vertexStride_ == static_cast<int>(sizeof(WyVector))) {
        if (!positions_.empty() && std::memcmp(vertices_, positions_.data(), positions_.size() * sizeof(WyVector)) != 0)
            return false;
    } else {
        for (int i = 0; i < mesh.vertexCount; ++i)
            if (std::memcmp(&mesh.Vertex(i), &positions_[static_cast<std::size_t>(i)], sizeof(WyVector)) != 0)
                return false;
    }
    std::uint64_t differ = 0;
    if (faceStride_ >= 8) {
        // The three indices and the flags word in one load, the flags masked off.
        const auto* record = static_cast<const std::uint8_t*>(faces_);
        for (std::size_t f = 0; f < indices_.size(); ++f, record += faceStride_) {
            std::uint64_t word;
            std::memcpy(&word, record, sizeof word);
            differ |= (word & 0xFFFFFFFFFFFFull) ^ indices_[f];
        }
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

    leafCount_ = (faceCount + kLeafFaces - 1) / kLeafFaces;
    leafBase_ = 1;
    while (leafBase_ < leafCount_) leafBase_ *= 2;
    nodes_.assign(static_cast<std::size_t>(2 * leafBase_), Node());
    for (int leaf = 0; leaf < leafCount_; ++leaf) {
        Node& node = nodes_[static_cast<std::size_t>(leafBase_ + leaf)];
        const int end = std::min(faceCount, (leaf + 1) * kLeafFaces);
        for (int f = leaf * kLeafFaces; f < end; ++f) {
            if (!mesh.FaceValid(f)) continue;
            const std::uint16_t* idx = mesh.FaceIndices(f);
            for (int k = 0; k < 3; ++k) {
                const WyVector& p = positions_[idx[k]];
                if (!Bounded(p)) node.unbounded = true;  // also true for a position that is not a number
                Merge(node, p);
            }
        }
    }
    for (int i = leafBase_ - 1; i >= 1; --i) {
        Node& node = nodes_[static_cast<std::size_t>(i)];
        Merge(node, nodes_[static_cast<std::size_t>(2 * i)]);
        Merge(node, nodes_[static_cast<std::size_t>(2 * i + 1)]);
    }
}

}  // namespace qzcoll
