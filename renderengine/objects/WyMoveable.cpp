/*
 * Places objects in a hierarchy and keeps each one's local matrix, world matrix and boxes in step.
 * A change to one matrix remakes the other and then walks down to the children, while stale boxes
 * are flagged upwards and rebuilt when asked for. During a deferred stretch the walks stop at the
 * direct children and record a debt, which is paid before a world matrix is relied on or when the
 * stretch ends. Frustum tests, rendering, picking and the placement helpers build on these
 * matrices. Debts, the settled cache and the hierarchy change count are shared by all moveables.
 */
#include "objects/WyMoveable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "WyArray.h"
#include "device/WyDevice.h"
#include "interface/GlDriver.h"
#include "objects/WyMaterial.h"
#include "objects/WyHierarchyWalk.h"
#include "objects/WyMesh.h"

namespace {

// Reset leaves a box ready for merging, so the first box merged in sets its extent.
WyBbox EmptyBox() {
    WyBbox b;
    b.Reset();
    return b;
}

void Corners(const WyBbox& b, WyVector* out) {
    // Bits 0, 1 and 2 of i choose the maximum for x, y and z. Corner 5, binary 101, is (Max.x,
    // Min.y, Max.z).
    for (int i = 0; i < 8; ++i)
        out[i] = WyVector(i & 1 ? b.Max.x : b.Min.x, i & 2 ? b.Max.y : b.Min.y, i & 4 ? b.Max.z : b.Min.z);
}

float RowLength(const WyMatrix& m, int row) { return Magnitude(m.GetRow(row)); }

// Counts the changes of any hierarchy: a flattened hierarchy made at another
// count may name moveables no longer below its top, or miss some.
uint64_t gHierarchyChanges = 1;
void HierarchyChanged() { ++gHierarchyChanges; }

}  // namespace

namespace wy3d {

uint32_t ClipCode(const WyMatrix& c, const WyVector& p) {
    float v[4];
    // The point is a row vector with w = 1, so the translation sits in row 3 of the matrix.
    for (int j = 0; j < 4; ++j) v[j] = p.x * c.m[0][j] + p.y * c.m[1][j] + p.z * c.m[2][j] + c.m[3][j];
    const float w = v[3];
    uint32_t code = 0;
    // One bit for each clip plane that the point lies beyond; a point exactly on a plane gets no
    // bit. With an identity matrix w is 1, so (-2, 3, 0) gives 16 | 64 = 80 and the origin gives
    // 0.
    if (v[0] < -w) code |= 16;
    if (v[0] > w) code |= 32;
    if (v[1] < -w) code |= 128;
    if (v[1] > w) code |= 64;
    if (v[2] < -w) code |= 256;
    if (v[2] > w) code |= 512;
    return code;
}

bool RayTriangle(const WyVector& A, const WyVector& B, const WyVector& C, const WyVector& N, const WyVector& O,
                 const WyVector& D, bool twoSided, float* tOut, WyVector* hit, float weights[3]) {
    const float d = DotProduct(D, N);
    // A single-sided triangle is hit only by a ray that runs against its normal. The next test
    // removes rays parallel to the plane, which would divide by zero.
    if (!twoSided && d >= 0.0f) return false;
    if (d == 0.0f) return false;
    // Measured in lengths of D, so it is a distance only when the caller passes a unit direction.
    const float t = -DotProduct(N, O - A) / d;
    // Written as a negation so that a NaN is rejected along with hits behind or at the origin.
    if (!(t > 0.0f)) return false;
    const WyVector P = O + D * t;
    const float ax = std::fabs(N.x), ay = std::fabs(N.y), az = std::fabs(N.z);
    int drop = 0;
    // Drops the axis along which the normal is longest, since the triangle keeps its largest area
    // in the other two. A normal of (0, 0, 1) drops z and leaves x and y for the tests below.
    if (ay > ax || az > ax) drop = az > ay ? 2 : 1;
    const int ia = drop == 0 ? 1 : 0;
    const int ib = drop == 2 ? 1 : 2;
    auto e = [&](const WyVector& p, const WyVector& u, const WyVector& v) {
        return (p[ia] - u[ia]) * (v[ib] - u[ib]) - (p[ib] - u[ib]) * (v[ia] - u[ia]);
    };
    const float e0 = e(P, A, B), e1 = e(P, B, C), e2 = e(P, C, A);
    // Dropping an axis can reverse the apparent winding, so three results of either sign mean that
    // the point is inside.
    const bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 < 0 && e1 < 0 && e2 < 0);
    if (!inside) return false;
    const WyVector p = P - A, b = B - A, c = C - A;
    float alpha, beta;
    // Solves p = alpha * b + beta * c in the two kept axes; the other branch avoids dividing by a
    // zero b[ia]. For A (0, 0, 0), B (1, 0, 0), C (0, 1, 0) and a hit at (0.25, 0.25, 0), both are
    // 0.25.
    if (b[ia] != 0.0f) {
        beta = (b[ia] * p[ib] - b[ib] * p[ia]) / (c[ib] * b[ia] - c[ia] * b[ib]);
        alpha = (p[ia] - beta * c[ia]) / b[ia];
    } else {
        beta = p[ia] / c[ia];
        alpha = (p[ib] - beta * c[ib]) / b[ib];
    }
    if (tOut) *tOut = t;
    if (hit) *hit = P;
    if (weights) {
        // Weights follow the order A, B, C and add up to 1; the hit in the example above gets 0.5,
        // 0.25, 0.25.
        weights[0] = 1.0f - alpha - beta;
        weights[1] = alpha;
        weights[2] = beta;
    }
    return true;
}

void InvalidateAncestorBoxes(WyMoveable* m) {
    // Stops at the first ancestor already stale. That is enough as long as a stale hierarchical
    // box implies stale ones all the way up, so code that clears this bit on a moveable must also
    // call this function for it.
    for (WyMoveable* p = m->parent; p && (p->flags & WYMOVEABLE_HBOXVALID); p = p->parent)
        p->flags &= ~WYMOVEABLE_HBOXVALID;
}

}  // namespace wy3d

WyMoveable::WyMoveable(const char* n) : WyObject(n) {
    localBox = localHBox = worldBox = worldHBox = cameraBox = EmptyBox();
    preRender = WyCreateArray();
    postRender = WyCreateArray();
    classId = WYCLASS_MOVEABLE;
}

WyMoveable::~WyMoveable() {
    // The children left behind keep the worlds the owed walks give them.
    Settle();
    // Only while walks are deferred may the lists still name it (or be
    // trusted).
    if (deferring_ != 0) {
        // A moveable can be listed more than once if it was paid and then marked again, so every
        // entry is erased. Its place in the settled cache is blanked, because a new object could
        // later have the same address.
        std::erase(Owing(), this);
        std::replace(std::begin(settled_), std::end(settled_), this, static_cast<WyMoveable*>(nullptr));
    }
    HierarchyChanged();
    if (flattened_) {
        FlatSlots& flats = Flats();
        // The slot goes back for another moveable to use. Clearing the order drops pointers to
        // moveables that may die before then.
        flats.slots[flattened_].order.clear();
        flats.free.push_back(flattened_);
    }
    // Children still alive lose a parent that no longer exists.
    for (int i = 0; i < children.GetCount(); ++i) {
        auto* child = static_cast<WyMoveable*>(children.GetAt(i));
        if (child && child->parent == this) {
            child->parent = nullptr;
            // A child without a parent is a root from now on and has to be found through the root
            // lists.
            wy3d::Registry().AddToRootLists(child);
        }
    }
    children.Clear();
    if (!parent) wy3d::Registry().RemoveFromRootLists(this);
    DeleteAllCallbacks();
    WyDeleteArray(preRender);
    WyDeleteArray(postRender);
}

int WyMoveable::GetMemorySize() {
    return WyObject::GetMemorySize() + static_cast<int>(sizeof(WyMoveable) - sizeof(WyObject));
}

int WyMoveable::Copy(WyObject** destination, const char* n, int f) {
    // The world matrix is copied below, so any walk still owed to it has to be paid first.
    Settle();
    if (!PrepareCopy(destination, n, WYCLASS_MOVEABLE,
                     [](const char* nm) { return new (std::nothrow) WyMoveable(nm); }))
        return 0;
    if (!WyObject::Copy(destination, n, f)) return 0;
    auto* d = static_cast<WyMoveable*>(*destination);
    if (d == this) return 1;
    d->local = local;
    d->world = world;
    d->LocalChanged();
    d->WorldChanged();
    // Assigned after WorldChanged, so the source's cached inverse and its stale mark are what the
    // copy ends up with.
    d->inverseWorld_ = inverseWorld_;
    d->inverseStale_ = inverseStale_;
    std::memcpy(d->extents, extents, sizeof extents);
    // Keeps the copied world and remakes the local matrix to suit the parent. The copy joins the
    // same parent as the source; children are not copied.
    d->SetParent(parent, 1);
    // A source without a mesh leaves the destination's mesh in place.
    if (mesh) d->mesh = mesh;
    return 1;
}

// --- hierarchy ---------------------------------------------------------------------

bool WyMoveable::IsAncestor(const WyMoveable* candidate) const {
    // The search starts at the parent, so a moveable does not count as its own ancestor.
    for (const WyMoveable* p = parent; p; p = p->parent)
        if (p == candidate) return true;
    return false;
}

int WyMoveable::SetParent(WyMoveable* newParent, int keepWorld) {
    if (newParent == this) return 0;
    // This early return also ends the mutual calls between SetParent and AddChild: when AddChild
    // has been entered from here, its own call to SetParent stops at this line.
    if (newParent == parent) return 1;
    Settle();
    // A moveable without children is no one's ancestor: attaching a leaf,
    // as every level of a chain built from its top is, walks no ancestors.
    if (newParent && !children.IsEmpty() && newParent->IsAncestor(this)) return 0;
    WyMoveable* old = parent;
    HierarchyChanged();
    if (old) {
        parent = nullptr;  // so that the old parent's removal does not recurse
        old->children.Remove(this);
    }
    // The root lists change only when a moveable gains its first parent or loses its last; moving
    // from one parent to another leaves them alone.
    if (!old && newParent) wy3d::Registry().RemoveFromRootLists(this);
    if (old && !newParent) wy3d::Registry().AddToRootLists(this);
    parent = newParent;
    LocalChanged();
    if (newParent) return newParent->AddChild(this, keepWorld);
    if (keepWorld) UpdateLocalFromWorld(true, false);
    return 1;
}

int WyMoveable::AddChild(WyMoveable* child, int keepWorld) {
    if (!child || child == this) return 0;
    // Refuses anything that would close a loop: the walks up and down the hierarchy have no other
    // guard and would not end.
    if (child == parent || (!child->children.IsEmpty() && IsAncestor(child))) return 0;
    // A child already listed is a success with no matrix work. This is where the nested call ends
    // when SetParent was entered from AddChild.
    if (children.PtrFind(child)) return 1;
    Settle();
    child->Settle();
    children.AddFront(child);
    HierarchyChanged();
    child->SetParent(this, 1);
    // Whichever method was entered first, the matrices are settled here. For a root at x = 3
    // joining a parent at x = 10, keeping the world makes its local x = -7; otherwise its local 3
    // stands and its world becomes 13.
    if (keepWorld)
        child->UpdateLocalFromWorld(true, false);
    else
        child->UpdateWorldFromLocal(true, false);
    return 1;
}

int WyMoveable::RemoveChild(WyMoveable* child) {
    if (!child || child->parent != this || !children.PtrFind(child)) return 0;
    child->Settle();
    // Keep the child alive while it leaves the list.
    ++child->refCount;
    children.Remove(child);
    HierarchyChanged();
    // Asks for the world to be kept, so the child stays where it was in space and its local matrix
    // becomes equal to its world.
    child->SetParent(nullptr, 1);
    child->Release();
    return 1;
}

WyMesh* WyMoveable::SetMesh(WyMesh* m) {
    // The previous mesh is handed back, not released here, so the caller decides what becomes of
    // it.
    WyMesh* old = mesh;
    mesh = m;
    flags &= ~(WYMOVEABLE_BOXVALID | WYMOVEABLE_HBOXVALID);
    wy3d::InvalidateAncestorBoxes(this);
    return old;
}

// --- matrices ------------------------------------------------------------------------------

namespace {
void Invalidate(WyMoveable* m, bool ancestors) {
    // Callers that walk down a hierarchy pass false: the top of the walk has already marked
    // everything above it, so doing so again for each child would be wasted work.
    if (ancestors) wy3d::InvalidateAncestorBoxes(m);
    m->flags &= ~(WYMOVEABLE_BOXVALID | WYMOVEABLE_HBOXVALID | WYMOVEABLE_NEVERMOVED);
    m->flags |= WYMOVEABLE_MOVED;
}

}  // namespace

__attribute__((always_inline)) inline void WyMoveable::WorldFromLocal(bool invalidateAncestors) {
    Invalidate(this, invalidateAncestors);
    if (!parent) {
        world = local;
        WorldChanged();
    } else if (madeFrom_ != parent->worldVersion_) {
        Wy3DMultiplyMatrix(world, parent->world, local);
        WorldChanged();
        madeFrom_ = parent->worldVersion_;
    }
}

namespace {
template <class Visit>
void ForEachChild(const WyMoveable* m, Visit visit) {
    m->children.ForEach(
        +[](WyObject* c, void* v) { (*static_cast<Visit*>(v))(static_cast<WyMoveable*>(c)); }, &visit);
}
}  // namespace

std::vector<WyMoveable*>& WyMoveable::Owing() {
    // Empty whenever no walks are deferred, as at the module's unloading.
    static std::vector<WyMoveable*> owing;
    return owing;
}

void WyMoveable::OweBelow() {
    // Leaves owe nothing, and a moveable already marked is not entered twice.
    if (owesBelow_ || children.IsEmpty()) return;
    owesBelow_ = true;
    ++owing_;
    // Moving this count on makes KnownSettled disregard the whole cache, because the new debt may
    // lie above any moveable in it.
    ++marks_;
    Owing().push_back(this);
}

bool WyMoveable::KnownSettled(const WyMoveable* m) {
    // The cache holds for one value of marks_ and says nothing once a later debt has been
    // recorded.
    if (settledAt_ != marks_) return false;
    return std::find(std::begin(settled_), std::end(settled_), m) != std::end(settled_);
}

void WyMoveable::PayBelow() {
    // Cleared before the children are visited. Paying brings the direct children up to date and
    // passes the debt down one level, so deeper moveables stay owed until somebody needs them.
    owesBelow_ = false;
    --owing_;
    ForEachChild(this, [](WyMoveable* c) {
        c->WorldFromLocal(false);
        c->OweBelow();
    });
}

void WyMoveable::SettlePath() {
    // The walks owed from the top down to this moveable, each paid before
    // the next one down reads the world it gives. Above a moveable known
    // settled nothing is owed, but its own walk may be.
    std::vector<WyMoveable*> path;
    for (WyMoveable* m = this; m; m = m->parent) {
        path.push_back(m);
        if (KnownSettled(m)) break;
    }
    // The path was gathered from the bottom up, so it is read backwards to start at the top. A
    // payment marks the next moveable on the path as owing, and the next turn of this loop pays
    // that in its turn.
    for (auto m = path.rbegin(); m != path.rend(); ++m)
        if ((*m)->owesBelow_) (*m)->PayBelow();
    // Checked after the payments, since they can record new debts and move marks_ on. Older
    // entries are then dropped and the cache is stamped with the present count.
    if (settledAt_ != marks_) {
        std::fill(std::begin(settled_), std::end(settled_), nullptr);
        settledAt_ = marks_;
    }
    // The cache is a small ring, so a new entry overwrites the oldest one.
    if (!KnownSettled(this)) settled_[nextSettled_++ % std::size(settled_)] = this;
}

void WyMoveable::SettleBelow() {
    Settle();
    // With no debts anywhere the whole walk below can be skipped.
    if (owing_ == 0) return;
    wy3d::HierarchyWalk walk;
    walk.Push(this);
    while (!walk.Empty()) {
        WyMoveable* m = walk.Pop();
        // Paying marks the children, which are pushed next, so the debt is followed down until it
        // reaches the leaves.
        if (m->owesBelow_) m->PayBelow();
        walk.PushChildren(m);
    }
}

void WyMoveable::DeferDeepWalks(bool defer) {
    if (defer) {
        // Calls nest: the debts are paid when the outermost stretch ends. An end without a
        // matching start is ignored below.
        ++deferring_;
        return;
    }
    if (deferring_ == 0 || --deferring_ > 0) return;
    // The latest marked first: a file read from its leaves up marks each
    // level after those below it, so the top's walk pays the rest.
    std::vector<WyMoveable*>& owing = Owing();
    while (!owing.empty()) {
        WyMoveable* m = owing.back();
        // Taken off before the walk, because SettleBelow can push more entries onto this same
        // list. Entries whose debt was paid in the meantime are recognised by a clear owesBelow_
        // and passed over.
        owing.pop_back();
        if (m->owesBelow_) m->SettleBelow();
    }
}

void WyMoveable::UpdateChildren(bool keepChildrenWorld) {
    // Most moveables of a hierarchy are leaves: their list is not walked.
    if (children.IsEmpty()) return;
    if (deferring_ != 0) {
        // The direct children are done at once because keepChildrenWorld is known only now. What
        // lies below them follows its local matrices in both cases, so it can wait as a plain
        // debt.
        ForEachChild(this, [keepChildrenWorld](WyMoveable* c) {
            if (keepChildrenWorld)
                c->LocalFromWorld(false);
            else
                c->WorldFromLocal(false);
            c->OweBelow();
        });
        return;
    }
    // Each moveable before its children, a child's whole hierarchy before the
    // next child's. The children themselves keep their world when asked
    // (their local made again); everything below them follows its local.
    wy3d::ForEachBelow(
        this,
        [keepChildrenWorld](WyMoveable* child) {
            if (keepChildrenWorld)
                child->LocalFromWorld(false);
            else
                child->WorldFromLocal(false);
        },
        [](WyMoveable* m) { m->WorldFromLocal(false); });
}

void WyMoveable::UpdateWorldFromLocal(bool invalidateAncestors, bool keepChildrenWorld) {
    // Earlier debts are paid before the world changes; otherwise children asked to keep their
    // world would keep an outdated one.
    Settle();
    WorldFromLocal(invalidateAncestors);
    UpdateChildren(keepChildrenWorld);
}

void WyMoveable::LocalFromWorld(bool invalidateAncestors) {
    Invalidate(this, invalidateAncestors);
    // The inverse of the parent's world undoes the product made in WorldFromLocal, so multiplying
    // back gives this same world.
    if (parent)
        Wy3DMultiplyMatrix(local, parent->InverseWorld(), world);
    else
        local = world;
    LocalChanged();
}

void WyMoveable::UpdateLocalFromWorld(bool invalidateAncestors, bool keepChildrenWorld) {
    Settle();
    LocalFromWorld(invalidateAncestors);
    UpdateChildren(keepChildrenWorld);
}

int WyMoveable::SetLocalMatrix(const WyMatrix& m, int keepChildrenWorld) {
    Settle();
    local = m;
    LocalChanged();
    // With WYMOVEABLE_LOCALONLY set, the new local matrix is stored and the world, the boxes and
    // the children are left as they are.
    if (!(flags & WYMOVEABLE_LOCALONLY)) UpdateWorldFromLocal(true, keepChildrenWorld != 0);
    return 1;
}

int WyMoveable::SetWorldMatrix(const WyMatrix& m, int keepChildrenWorld) {
    Settle();
    world = m;
    // Announced before the local matrix is derived, so that children comparing versions later see
    // a new world.
    WorldChanged();
    UpdateLocalFromWorld(true, keepChildrenWorld != 0);
    return 1;
}

int WyMoveable::SetWorldMatrixOnto(const WyMatrix& m, WyMoveable* onto) {
    SettleBelow();
    // When onto is not a direct child, two ordinary calls do the job: the first places this
    // moveable and carries its children along, the second moves it to where onto then stands while
    // the children keep their worlds.
    if (!onto || onto->parent != this) {
        SetWorldMatrix(m, 0);
        WyMatrix moved = world;
        moved.SetRow(3, onto ? onto->world.GetRow(3) : world.GetRow(3));
        return SetWorldMatrix(moved, 1);
    }
    // The first placing: this moveable's own matrices, then `onto`'s world,
    // whose position is where it moves.
    const WyMatrix placed = m;
    world = m;
    WorldChanged();
    LocalFromWorld(true);
    Invalidate(onto, false);
    Wy3DMultiplyMatrix(onto->world, placed, onto->local);
    onto->WorldChanged();
    // The move onto it: this moveable's matrices again.
    WyMatrix moved = world;
    // Only the position is taken over; the rotation and scale of m remain. With m a plain move to
    // (10, 0, 0) and onto at local (0, 5, 0), this moveable ends at (10, 5, 0).
    moved.SetRow(3, onto->world.GetRow(3));
    world = moved;
    WorldChanged();
    LocalFromWorld(true);
    // Each child's world from the first placing and its local from the
    // moved world; below them, the world matrices are made once, from
    // worlds the move keeps (the second walk of the two calls would find
    // every one of them made already). The walk reads the flattened order,
    // each moveable before its children, asking for the moveables a few
    // places ahead.
    if (children.IsEmpty()) return 1;
    const std::vector<Below>& order = Flatten();
    const size_t n = order.size();
    constexpr size_t kAhead = 4;
    for (size_t j = 0; j < kAhead && j < n; ++j) __builtin_prefetch(&order[j].moveable->flags);
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&order[i + kAhead].moveable->flags);
        WyMoveable* c = order[i].moveable;
        if (!order[i].child) {
            // Below the children: UpdateWorldFromLocal(false, false), its own
            // children reached by the walk.
            c->WorldFromLocal(false);
            continue;
        }
        // The world of onto was made before the loop, as its position was needed for the move.
        if (c != onto) {
            Invalidate(c, false);
            Wy3DMultiplyMatrix(c->world, placed, c->local);
            c->WorldChanged();
        }
        // Expresses the child in the moved space. In the example above onto's local position
        // becomes (0, 0, 0), and a sibling at local (1, 0, 0) keeps world (11, 0, 0) with a new
        // local of (1, -5, 0).
        Wy3DMultiplyMatrix(c->local, InverseWorld(), c->world);
        c->LocalChanged();
    }
    return 1;
}

WyMoveable::FlatSlots& WyMoveable::Flats() {
    // Left to the end of the process: moveables destroyed at its exit still
    // give back their slots.
    static FlatSlots* flats = new FlatSlots();
    return *flats;
}

const std::vector<WyMoveable::Below>& WyMoveable::Flatten() {
    FlatSlots& flats = Flats();
    // The order is reused only if no hierarchy anywhere has changed since it was made; an index of
    // 0 means that no slot is held yet.
    if (flattened_ && flats.slots[flattened_].changes == gHierarchyChanges) return flats.slots[flattened_].order;
    if (!flattened_) {
        // Slots given back by destroyed moveables are used before new ones are added.
        if (!flats.free.empty()) {
            flattened_ = flats.free.back();
            flats.free.pop_back();
        } else {
            flattened_ = static_cast<uint32_t>(flats.slots.size());
            flats.slots.emplace_back();
        }
    }
    Flattened& flat = flats.slots[flattened_];
    std::vector<Below>& order = flat.order;
    order.clear();
    wy3d::ForEachBelow(
        this,
        [&order](WyMoveable* child) {
            order.push_back(Below{child, true});
        },
        [&order](WyMoveable* m) {
            order.push_back(Below{m, false});
        });
    // Stamped after the walk, with the count that the order belongs to.
    flat.changes = gHierarchyChanges;
    return order;
}

// --- boxes -----------------------------------------------------------------------------------

void WyMoveable::UpdateBox() {
    if (flags & WYMOVEABLE_USERBOX) {
        flags |= WYMOVEABLE_HASBOX;
        // A box set by the user is held in local space and its world form is made again on each
        // call, so it follows the moveable without any valid bit.
        worldBox.TransformFrom(localBox, world);
        return;
    }
    if (mesh) {
        // Both bits are needed: one tells that the moveable has not moved, the other that the mesh
        // has not changed shape.
        if ((flags & WYMOVEABLE_BOXVALID) && (mesh->flags & WYMESH_BOUNDSVALID)) return;
        WyBbox b;
        if (mesh->GetLocalBox(&b)) {
            flags |= WYMOVEABLE_HASBOX;
            localBox = b;
            worldBox.TransformFrom(b, world);
            // The parent of this moveable merges its hierarchical box, so a new box here makes
            // this one and those above it stale.
            flags &= ~WYMOVEABLE_HBOXVALID;
            wy3d::InvalidateAncestorBoxes(this);
            flags |= WYMOVEABLE_BOXVALID;
        }
        return;
    }
    const WyVector pos = world.GetRow(3);
    // Without a mesh the box shrinks to the position, and clearing WYMOVEABLE_HASBOX keeps that
    // point out of the hierarchical boxes.
    worldBox = WyBbox(pos, pos);
    localBox = WyBbox(WyVector(0, 0, 0), WyVector(0, 0, 0));
    flags &= ~WYMOVEABLE_HASBOX;
}

float WyMoveable::GetRadius() {
    if (mesh) {
        // The longest row is the largest stretch along an axis, used so that uneven scaling does
        // not shrink the sphere too far. A mesh radius of 2 with row lengths 1, 2 and 3 gives 6.
        float s = std::max({RowLength(world, 0), RowLength(world, 1), RowLength(world, 2)});
        return mesh->GetRadius() * s;
    }
    UpdateBox();
    if (!(flags & WYMOVEABLE_HASBOX)) return 0.0f;
    WyVector size = worldBox.Max - worldBox.Min;
    return 0.5f * std::max({size.x, size.y, size.z});
}

int WyMoveable::GetBaryCenter(WyVector* out) {
    if (!out) return 0;
    if (mesh) {
        WyVector b = mesh->GetBaryCenter();
        Wy3DMultiplyMatrixVector(*out, world, b);
        return 1;
    }
    *out = world.GetRow(3);
    // The position is written out all the same; 0 tells the caller that it is not a mesh's
    // barycentre.
    return 0;
}

int WyMoveable::GetBoundingBox(WyBbox* out, int localBoxWanted) {
    UpdateBox();
    if (!(flags & WYMOVEABLE_HASBOX)) return 0;
    if (out) *out = localBoxWanted ? localBox : worldBox;
    return 1;
}

int WyMoveable::SetBoundingBox(const WyBbox* box, int isLocal) {
    if (!box) {
        // Passing no box drops the user's one, and the next UpdateBox goes back to the mesh.
        flags &= ~(WYMOVEABLE_BOXVALID | WYMOVEABLE_USERBOX | WYMOVEABLE_HBOXVALID);
        wy3d::InvalidateAncestorBoxes(this);
        return 1;
    }
    if (isLocal) {
        localBox = *box;
        worldBox.TransformFrom(localBox, world);
    } else {
        worldBox = *box;
        // The local form is the lasting one: the next UpdateBox makes the world box from it again,
        // even when a world box was given.
        localBox.TransformFrom(worldBox, InverseWorld());
    }
    flags &= ~WYMOVEABLE_HBOXVALID;
    wy3d::InvalidateAncestorBoxes(this);
    flags |= WYMOVEABLE_HASBOX | WYMOVEABLE_USERBOX;
    return 1;
}

void WyMoveable::UpdateHierarchicalBox() {
    SettleBelow();
    UpdateBox();
    if (flags & WYMOVEABLE_HBOXVALID) return;
    // Each box out of date is made after those of its children: a moveable
    // entered goes back on the stack under a null mark, above it its
    // children, and is finished when the mark comes off.
    wy3d::HierarchyWalk walk;
    auto enter = [&walk](WyMoveable* m) {
        // Cleared on entry and set again when the moveable is finished, if it or something below
        // it has a box.
        m->flags &= ~WYMOVEABLE_HASHBOX;
        // For a top R with one child A the stack reads R, null, A. A is taken first and finished,
        // then the null announces R, whose child box is ready by then.
        walk.Push(m);
        walk.Push(nullptr);
        walk.PushChildren(m);
    };
    enter(this);
    while (!walk.Empty()) {
        WyMoveable* m = walk.Pop();
        if (m) {
            m->UpdateBox();
            // A child whose hierarchical box is still valid is not entered, and its box is merged
            // by the parent as it stands.
            if (!(m->flags & WYMOVEABLE_HBOXVALID)) enter(m);
            continue;
        }
        m = walk.Pop();
        WyBbox box = EmptyBox();
        if (m->flags & WYMOVEABLE_HASBOX) {
            box = m->worldBox;
            m->flags |= WYMOVEABLE_HASHBOX;
        }
        struct Merged {
            WyMoveable* m;
            WyBbox* box;
        } merged{m, &box};
        m->children.ForEach(
            +[](WyObject* o, void* context) {
                auto* c = static_cast<WyMoveable*>(o);
                auto* into = static_cast<Merged*>(context);
                if (!(c->flags & WYMOVEABLE_HASHBOX)) return;
                into->box->Merge(c->worldHBox);
                into->m->flags |= WYMOVEABLE_HASHBOX;
            },
            &merged);
        m->worldHBox = box;
        // Derived from the finished world box, as the children's boxes are merged in world space.
        m->localHBox.TransformFrom(m->worldHBox, m->InverseWorld());
        m->flags |= WYMOVEABLE_HBOXVALID;
    }
}

int WyMoveable::GetHierarchicalBox(WyBbox* out, int isLocal) {
    UpdateHierarchicalBox();
    if (!(flags & WYMOVEABLE_HASHBOX)) return 0;
    if (out) *out = isLocal ? localHBox : worldHBox;
    return 1;
}

// --- frustum --------------------------------------------------------------------------------

int WyMoveable::ClassifyCorners(WyDevice* device, const WyVector* corners) {
    uint32_t all = 0xFFFFFFFFu, any = 0;
    for (int i = 0; i < 8; ++i) {
        // Uses the device's combined matrix, so each caller sets the transformation that suits its
        // corners beforehand.
        uint32_t c = wy3d::ClipCode(device->combined, corners[i]);
        all &= c;
        any |= c;
    }
    flags |= WYMOVEABLE_INSIDE;
    flags &= ~WYMOVEABLE_OUTSIDE;
    // A bit left in all means that every corner lies beyond the same plane, so the box cannot be
    // seen. Corners beyond different planes, say four with 32 and four with 64, give all = 0 and
    // any = 96: the box counts as visible, and neither flag stays set.
    if (all) {
        flags &= ~WYMOVEABLE_INSIDE;
        flags |= WYMOVEABLE_OUTSIDE;
        return 0;
    }
    if (any) flags &= ~WYMOVEABLE_INSIDE;
    return 1;
}

int WyMoveable::IsInViewFrustrum(WyDevice* device) {
    // Without a mesh there is nothing to test, so the moveable is let through and its inside and
    // outside flags keep their earlier values.
    if (!mesh) return 1;
    if (mesh->vertexCount <= 0) return 0;
    device->SetTransformationMatrix(1, world);
    WyBbox b;
    mesh->GetLocalBox(&b);
    WyVector corners[8];
    Corners(b, corners);
    return ClassifyCorners(device, corners);
}

int WyMoveable::IsInViewFrustrumHierarchic(WyDevice* device) {
    // The hierarchical box is already in world space, so its corners must not be moved by this
    // moveable's matrix again.
    device->SetTransformationMatrix(1, wy3d::IdentityMatrix());
    UpdateHierarchicalBox();
    if (!(flags & WYMOVEABLE_HASHBOX)) {
        // With no box at all nothing can be said about inside or outside, so the hierarchy is let
        // through and the flags are cleared.
        flags &= ~(WYMOVEABLE_INSIDE | WYMOVEABLE_OUTSIDE);
        return 1;
    }
    WyVector corners[8];
    Corners(worldHBox, corners);
    return ClassifyCorners(device, corners);
}

// --- rendering ---------------------------------------------------------------------------------

int WyMoveable::Render(WyDevice* device, int keepExtents) {
    device->ResetObjectExtents();
    // Starts as an inside-out rectangle, which is what remains if the moveable turns out not to be
    // drawn.
    extents[0] = extents[1] = 1000000;
    extents[2] = extents[3] = -1000000;
    // A moveable already marked as fully inside skips the test, but the test is also what sets the
    // matrix, so that has to be done here.
    if (flags & WYMOVEABLE_INSIDE) {
        device->SetTransformationMatrix(1, world);
    } else if (!IsInViewFrustrum(device)) {
        return 1;
    }
    if (mesh && !(mesh->flags & WYMESH_BOUNDSVALID)) flags &= ~WYMOVEABLE_BOXVALID;
    for (int i = 0; i < preRender->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(preRender->PositionFind(i));
        reinterpret_cast<WyMoveableCallback>(r->function)(device, this, r->argument);
    }
    int result = 0;
    // A render callback takes the place of the mesh's drawing. Its return value then decides
    // whether the screen extents are recorded below.
    if (renderCallback && renderCallback->function) {
        result = reinterpret_cast<WyMoveableCallback>(renderCallback->function)(device, this, renderCallback->argument);
    } else if (mesh && (mesh->flags & WYMESH_VISIBLE)) {
        mesh->Render(device, this);
        result = 1;
    }
    for (int i = 0; i < postRender->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(postRender->PositionFind(i));
        reinterpret_cast<WyMoveableCallback>(r->function)(device, this, r->argument);
    }
    if (keepExtents && result) {
        device->GetObjectExtents(extents);
        device->AddDrawnObject(extents[0], extents[1], extents[2], extents[3], this);
    }
    return 1;
}

// --- callbacks -------------------------------------------------------------------------------------

int WyMoveable::AddCallBack(WyArray* list, const char* n, void* function, void* argument) {
    if (!n || !function) return 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
        // The function and argument together identify an entry; the name is not compared, so two
        // records may share one.
        if (r->function == function && r->argument == argument) return 0;
    }
    auto* r = new (std::nothrow) WyCallbackRecord(n, function, argument);
    if (!r) return 0;
    list->InsertRear(r);
    return 1;
}

void* WyMoveable::RemoveCallBack(WyArray* list, const char* n) {
    if (!n) return nullptr;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
        if (r->name && std::strcmp(r->name, n) == 0) {
            // Read before the record is deleted. A null result can mean either that no such name
            // was found or that the argument was null.
            void* arg = r->argument;
            list->Remove(r);
            delete r;
            return arg;
        }
    }
    return nullptr;
}

int WyMoveable::SetRenderCallBack(WyMoveableCallback function, void* argument) {
    if (!function) return 0;
    // The old record goes first, so a failed allocation leaves no callback and Render falls back
    // to the mesh.
    delete renderCallback;
    renderCallback = new (std::nothrow) WyCallbackRecord(nullptr, reinterpret_cast<void*>(function), argument);
    return renderCallback ? 1 : 0;
}

void WyMoveable::DeleteAllCallbacks() {
    DeleteCallbackRecords(preRender);
    DeleteCallbackRecords(postRender);
    delete renderCallback;
    renderCallback = nullptr;
}

// --- ray test --------------------------------------------------------------------------------------

int WyMoveable::RayIntersection(const WyVector* origin, const WyVector* end, WyIntersectionDesc* desc,
                                WyMoveable* reference) {
    // Set to the values of a miss first, so the caller gets a defined result on each early return.
    if (desc) {
        desc->Object = this;
        desc->Point = desc->Normal = WyVector(0, 0, 0);
        desc->U = desc->V = 0.0f;
        desc->Distance = -1.0f;
        desc->Face = 0;
    }
    if (!mesh || !origin || !end) return 0;
    WyVector o = *origin, e = *end;
    // The points come in the space of reference, or in world space when it is null. They pass
    // through world space into this moveable's own, where the vertices are.
    if (reference != this) {
        if (reference) {
            reference->Transform(&o, origin, nullptr);
            reference->Transform(&e, end, nullptr);
        }
        Wy3DMultiplyMatrixVector(o, InverseWorld(), WyVector(o));
        Wy3DMultiplyMatrixVector(e, InverseWorld(), WyVector(e));
    }
    // The end point sets the direction, not the reach, so hits beyond it count. Distance and point
    // are in local space: under a uniform scale of 2, a hit 10 world units away is reported as 5.
    const WyVector dir = Normalize(e - o);
    float nearest = 1e35f;
    int face = -1;
    WyVector point;
    float w[3] = {0, 0, 0};
    if (mesh->flags & WYMESH_LINES) {
        const auto& pos = mesh->linePickPositions;
        const auto& tri = mesh->linePickFaces;
        for (size_t f = 0; f + 2 < tri.size(); f += 3) {
            // Triangles that name a missing position are skipped, so they cannot be read out of
            // range.
            if (tri[f] >= pos.size() || tri[f + 1] >= pos.size() || tri[f + 2] >= pos.size()) continue;
            const WyVector &a = pos[tri[f]], &b = pos[tri[f + 1]], &c = pos[tri[f + 2]];
            WyVector n = Normalize(CrossProduct(b - a, c - a));
            float t, ww[3];
            WyVector hp;
            if (wy3d::RayTriangle(a, b, c, n, o, dir, true, &t, &hp, ww) && t < nearest) {
                nearest = t;
                face = static_cast<int>(f / 3);
                point = hp;
                w[0] = w[1] = w[2] = 0;
            }
        }
    } else {
        for (int f = 0; f < mesh->faceCount; ++f) {
            const WyFace& fc = mesh->faces[f];
            if (fc.V[0] >= mesh->vertexCount || fc.V[1] >= mesh->vertexCount || fc.V[2] >= mesh->vertexCount) continue;
            // Faces without a material are single-sided and are missed from behind.
            const bool twoSided = fc.Material && fc.Material->twoSided;
            float t, ww[3];
            WyVector hp;
            if (wy3d::RayTriangle(mesh->vertices[fc.V[0]].Position, mesh->vertices[fc.V[1]].Position,
                                  mesh->vertices[fc.V[2]].Position, fc.Normal, o, dir, twoSided, &t, &hp, ww) &&
                t < nearest) {
                nearest = t;
                face = f;
                point = hp;
                std::copy(ww, ww + 3, w);
            }
        }
    }
    if (face < 0) return 0;
    if (desc) {
        desc->Point = point;
        desc->Distance = nearest;
        desc->Face = face;
        if (!(mesh->flags & WYMESH_LINES)) {
            const WyFace& fc = mesh->faces[face];
            WyVector n(0, 0, 0);
            float u = 0, v = 0;
            for (int k = 0; k < 3; ++k) {
                const WyVertex& vx = mesh->vertices[fc.V[k]];
                // Blended from the three vertex normals and not brought back to unit length.
                n += vx.GetNormal() * w[k];
                u += vx.U * w[k];
                v += vx.V * w[k];
            }
            desc->Normal = n;
            desc->U = u;
            desc->V = v;
        }
    }
    return 1;
}

// --- placement helpers ------------------------------------------------------------------------------

void WyMoveable::GetPosition(WyVector* out, WyMoveable* reference) {
    if (!out) return;
    *out = world.GetRow(3);
    if (reference) Wy3DMultiplyMatrixVector(*out, reference->InverseWorld(), WyVector(*out));
}

void WyMoveable::Transform(WyVector* out, const WyVector* point, WyMoveable* reference) {
    if (!out || !point) return;
    // Copied first, so out and point may be the same vector.
    WyVector p = *point;
    Wy3DMultiplyMatrixVector(*out, world, p);
    if (reference) Wy3DMultiplyMatrixVector(*out, reference->InverseWorld(), WyVector(*out));
}

void WyMoveable::InverseTransform(WyVector* out, const WyVector* point, WyMoveable* reference) {
    if (!out || !point) return;
    WyVector p = *point;
    // The reverse order of Transform: out of the reference's space into the world, then into this
    // moveable's own.
    if (reference) Wy3DMultiplyMatrixVector(p, reference->world, WyVector(p));
    Wy3DMultiplyMatrixVector(*out, InverseWorld(), p);
}

void WyMoveable::GetOrientation(WyVector* direction, WyVector* up, WyVector* right, WyMoveable* reference) {
    WyVector rows[3] = {world.GetRow(0), world.GetRow(1), world.GetRow(2)};
    for (auto& r : rows) {
        // Directions are rotated only, as the reference's position has no bearing on them.
        if (reference) Wy3DRotateVector(r, reference->InverseWorld(), WyVector(r));
        r.Normalize();
    }
    if (right) *right = rows[0];
    if (up) *up = rows[1];
    if (direction) *direction = rows[2];
}

void WyMoveable::SetOrientation(const WyVector* direction, const WyVector* up, const WyVector* right,
                                WyMoveable* reference, int keepChildrenWorld) {
    if (!direction || !up || !right) return;
    // Position and scale are saved from the local matrix, because the new basis replaces all of
    // it.
    const WyVector position = local.GetRow(3);
    WyVector scale;
    GetScale(&scale);
    WyMatrix m;
    m.SetRow(0, *right);
    m.SetRow(1, *up);
    m.SetRow(2, *direction);
    m.SetRow(3, WyVector(0, 0, 0));
    // Turns the axes from the reference's space to world space, and the next line from there into
    // the parent's. Any translation this brings in is overwritten by the saved position.
    if (reference) Wy3DMultiplyMatrix(m, reference->world, WyMatrix(m));
    if (parent) Wy3DMultiplyMatrix(m, parent->InverseWorld(), WyMatrix(m));
    m.SetRow(3, position);
    local = m;
    LocalChanged();
    UpdateWorldFromLocal(true, keepChildrenWorld != 0);
    // The products above can carry the scale of the reference or the parent into the rows, so each
    // is brought to unit length and then given its saved scale.
    for (int i = 0; i < 3; ++i) {
        WyVector r = local.GetRow(i);
        r.Normalize();
        local.SetRow(i, r * scale[i]);
    }
    LocalChanged();
    UpdateWorldFromLocal(true, keepChildrenWorld != 0);
}

void WyMoveable::GetScale(WyVector* out) {
    if (out) *out = WyVector(RowLength(local, 0), RowLength(local, 1), RowLength(local, 2));
}

void WyMoveable::SetScale(const WyVector* scale) {
    if (!scale) return;
    for (int i = 0; i < 3; ++i) {
        WyVector r = local.GetRow(i);
        // Normalising first makes the scale absolute: a row of length 2 with a requested scale of
        // 3 ends at length 3, not 6. Row 3, the position, is not touched.
        r.Normalize();
        local.SetRow(i, r * (*scale)[i]);
    }
    LocalChanged();
    UpdateWorldFromLocal(true, false);
}
