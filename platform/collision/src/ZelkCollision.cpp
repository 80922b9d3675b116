/*
 * Collects triangles into a model, builds an OBB tree from them with FCL and answers which
 * triangles of two placed models touch. A model goes from Building to Ended, and Collide accepts
 * only ended ones. The tree numbers triangles in the order they were added, and the id list kept
 * beside it turns those numbers back into the caller's ids. Results go into a per-thread list that
 * ContactCount and Contact read until that thread collides again.
 */
#include "ZelkCollision.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBB.h>
#include <fcl/narrowphase/collision.h>

#include <limits>
#include <memory>
#include <vector>

namespace zcoll {

namespace {
// Empty holds only until the first BeginModel; no call leads back to it.
enum class State { Empty, Building, Ended };

thread_local std::vector<ContactPair> g_contacts;
}  // namespace

struct Model::Impl {
    State state = State::Empty;
    std::vector<fcl::Vector3d> points;
    std::vector<fcl::Triangle> triangles;
    // One id per triangle, in the order of AddTri. Unlike the points and triangles it outlives
    // EndModel, because Collide looks ids up by triangle number.
    std::vector<int32_t> ids;
    // Stays null for a model ended without triangles, which is how Collide recognises one.
    std::shared_ptr<fcl::BVHModel<fcl::OBBd>> tree;
};

Model::Model() : impl_(new Impl) {}
Model::~Model() { delete impl_; }

// Allowed in any state; dropping the tree and the ids together keeps them from describing
// different content.
int Model::BeginModel() {
    impl_->state = State::Building;
    impl_->points.clear();
    impl_->triangles.clear();
    impl_->ids.clear();
    impl_->tree.reset();
    return kOk;
}

int Model::AddTri(const double p1[3], const double p2[3], const double p3[3], int id) {
    if (impl_->state == State::Empty) return kErrModelNotBegun;
    if (impl_->state == State::Ended) return kErrModelEnded;
    // Points are not shared between triangles: the third one added starts at base 6 and uses 6, 7
    // and 8.
    const std::size_t base = impl_->points.size();
    impl_->points.emplace_back(p1[0], p1[1], p1[2]);
    impl_->points.emplace_back(p2[0], p2[1], p2[2]);
    impl_->points.emplace_back(p3[0], p3[1], p3[2]);
    impl_->triangles.emplace_back(base, base + 1, base + 2);
    impl_->ids.push_back(id);
    return kOk;
}

int Model::AddTri(const float p1[3], const float p2[3], const float p3[3], int id) {
    const double a[3] = {p1[0], p1[1], p1[2]};
    const double b[3] = {p2[0], p2[1], p2[2]};
    const double c[3] = {p3[0], p3[1], p3[2]};
    return AddTri(a, b, c, id);
}

int Model::EndModel() {
    if (impl_->state == State::Empty) return kErrModelNotBegun;
    if (impl_->state == State::Ended) return kErrModelEnded;
    if (!impl_->triangles.empty()) {
        // Built in a local and stored only when each step has succeeded. On failure the state
        // stays Building, so Collide refuses the model.
        auto tree = std::make_shared<fcl::BVHModel<fcl::OBBd>>();
        if (tree->beginModel(static_cast<int>(impl_->triangles.size()), static_cast<int>(impl_->points.size())) !=
                fcl::BVH_OK ||
            tree->addSubModel(impl_->points, impl_->triangles) != fcl::BVH_OK || tree->endModel() != fcl::BVH_OK)
            return kErrBuildFailed;
        impl_->tree = std::move(tree);
    }
    // The tree holds its own copy of the vertices.
    impl_->points.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    impl_->points.shrink_to_fit();
    impl_->triangles.clear();
    impl_->triangles.shrink_to_fit();
    impl_->state = State::Ended;
    return kOk;
}

// Counted from the ids, since the triangle list is emptied by EndModel.
int Model::TriangleCount() const { return static_cast<int>(impl_->ids.size()); }
bool Model::IsEnded() const { return impl_->state == State::Ended; }

namespace {
fcl::Transform3d Placement(const double R[3][3], const double T[3]) {
    fcl::Transform3d tf = fcl::Transform3d::Identity();
    fcl::Matrix3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = R[i][j];
    tf.linear() = r;
    tf.translation() = fcl::Vector3d(T[0], T[1], T[2]);
    return tf;
}
}  // namespace

int Collide(const double R1[3][3], const double T1[3], const Model* model1, const double R2[3][3], const double T2[3],
            const Model* model2, int mode) {
    // Cleared ahead of the checks, so a call that fails leaves no contacts from an earlier one.
    g_contacts.clear();
    if (!model1 || !model2 || !R1 || !T1 || !R2 || !T2) return kErrNullModel;
    if (!model1->IsEnded() || !model2->IsEnded()) return kErrModelNotEnded;
    if (mode != kAllContacts && mode != kFirstContact) return kErrBadMode;
    const Model::Impl* a = model1->impl();
    const Model::Impl* b = model2->impl();
    if (!a->tree || !b->tree) return kOk;  // an empty model touches nothing

    fcl::CollisionRequestd request;
    request.num_max_contacts = mode == kFirstContact ? 1 : std::numeric_limits<std::size_t>::max();
    // Only the triangle numbers are used, so contact points and normals are not requested.
    request.enable_contact = false;
    fcl::CollisionResultd result;
    fcl::collide(a->tree.get(), Placement(R1, T1), b->tree.get(), Placement(R2, T2), request, result);
    const std::size_t n = result.numContacts();
    g_contacts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& c = result.getContact(i);
        // The primitive numbers are the order of AddTri; the contact reports
        // the caller's ids, first model first.
        const bool swapped = c.o1 == b->tree.get() && c.o2 == a->tree.get() && a != b;
        const int p1 = swapped ? c.b2 : c.b1;
        const int p2 = swapped ? c.b1 : c.b2;
        if (p1 < 0 || p2 < 0 || p1 >= static_cast<int>(a->ids.size()) || p2 >= static_cast<int>(b->ids.size()))
            continue;
        g_contacts.push_back({a->ids[p1], b->ids[p2]});
    }
    return kOk;
}

int ContactCount() { return static_cast<int>(g_contacts.size()); }

ContactPair Contact(int i) {
    if (i < 0 || i >= static_cast<int>(g_contacts.size())) return {-1, -1};
    return g_contacts[static_cast<std::size_t>(i)];
}

}  // namespace zcoll
