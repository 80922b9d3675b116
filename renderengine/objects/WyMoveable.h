// A placed object of the render engine: local, world and inverse world
// matrices, parent and children, an optional mesh, cached boxes, render
// callbacks, frustum and ray tests.
#pragma once

#include <vector>

#include "objects/WyObject.h"

struct WyMoveable : WyObject {
    explicit WyMoveable(const char* name);
    ~WyMoveable() override;
    int GetMemorySize() override;
    int Copy(WyObject** destination, const char* name, int flags) override;

    // Slots 5 to 8.
    virtual int Render(WyDevice* device, int keepExtents);
    virtual void UpdateBox();
    virtual int RayIntersection(const WyVector* origin, const WyVector* end, WyIntersectionDesc* desc,
                                WyMoveable* reference);
    virtual int IsInViewFrustrum(WyDevice* device);

    int SetParent(WyMoveable* parent, int keepWorld);
    int AddChild(WyMoveable* child, int keepWorld);
    int RemoveChild(WyMoveable* child);
    bool IsAncestor(const WyMoveable* candidate) const;
    WyMesh* SetMesh(WyMesh* mesh);

    int SetLocalMatrix(const WyMatrix& m, int keepChildrenWorld);
    // Hands `local` to `edit` in place; a changed local is kept as
    // SetLocalMatrix keeps it on a moveable marked local-only: no world
    // matrix is made again. Answers whether it changed.
    bool EditLocalMatrix(WyLocalMatrixEdit edit, int index, void* context) {
        Settle();
        if (!edit(&local, index, context)) return false;
        LocalChanged();
        return true;
    }
    int SetWorldMatrix(const WyMatrix& m, int keepChildrenWorld);
    // SetWorldMatrix(m, 0), then SetWorldMatrix of that world with `onto`'s
    // world position and the children's world matrices kept: the same
    // operations on every matrix, one walk when `onto` is a child.
    int SetWorldMatrixOnto(const WyMatrix& m, WyMoveable* onto);
    void UpdateWorldFromLocal(bool invalidateAncestors, bool keepChildrenWorld);
    void UpdateLocalFromWorld(bool invalidateAncestors, bool keepChildrenWorld);
    // The local matrix made again from the world matrix after invalidating
    // this moveable (and its ancestors when asked); the children stay.
    void LocalFromWorld(bool invalidateAncestors);

    // While a file's hierarchies are read, each entity attached or placed
    // with the ones below it already hanging from it, a walk after a change
    // reaches only the children: what lies further down owes the update the
    // walk would have made and is brought up to date when first touched (or
    // at the end), from the same matrices the walk would have read, so the
    // bits are those of the full walks. Nested; the last end settles every
    // hierarchy.
    static void DeferDeepWalks(bool defer);
    // This moveable's matrices and flags as the walks owed above it would
    // have left them, and its children's too. Costs a test when nothing is
    // owed.
    void Settle() {
        if (owing_ != 0) SettlePath();
    }
    // Settle, and the same for every moveable below.
    void SettleBelow();

    float GetRadius();
    int GetBaryCenter(WyVector* out);
    int GetBoundingBox(WyBbox* out, int local);
    int SetBoundingBox(const WyBbox* box, int local);
    void UpdateHierarchicalBox();
    int GetHierarchicalBox(WyBbox* out, int local);
    int IsInViewFrustrumHierarchic(WyDevice* device);

    int AddCallBack(WyArray* list, const char* name, void* function, void* argument);
    void* RemoveCallBack(WyArray* list, const char* name);
    int SetRenderCallBack(WyMoveableCallback function, void* argument);
    void DeleteAllCallbacks();

    void GetPosition(WyVector* out, WyMoveable* reference);
    void Transform(WyVector* out, const WyVector* point, WyMoveable* reference);
    void InverseTransform(WyVector* out, const WyVector* point, WyMoveable* reference);
    void GetOrientation(WyVector* direction, WyVector* up, WyVector* right, WyMoveable* reference);
    void SetOrientation(const WyVector* direction, const WyVector* up, const WyVector* right, WyMoveable* reference,
                        int keepChildrenWorld);
    void GetScale(WyVector* out);
    void SetScale(const WyVector* scale);

    // Before the fields an update reads: no update of a hierarchy reads it.
    WyMesh* mesh = nullptr;

    // What every update of an animated hierarchy reads and writes, from the
    // flags to the count of children, lies together in the record's bytes 64
    // to 244 (three or four cache lines wherever the record lies), nothing
    // of the base's fields above.
    uint32_t flags = WYMOVEABLE_PICKABLE | WYMOVEABLE_VISIBLE | WYMOVEABLE_RENDERCHANNELS | WYMOVEABLE_NEVERMOVED;

private:
    // Each update of a hierarchy writes it.
    mutable bool inverseStale_ = false;
    // Everything below the children owes a walk that updates its world
    // from its local (see DeferDeepWalks). In the bytes the flag above
    // leaves before the extents.
    bool owesBelow_ = false;

public:
    // The description that carries the flags carries them.
    int32_t extents[4] = {0, 0, 0, 0};  // left, top, right, bottom
    WyMoveable* parent = nullptr;

private:
    // Counts the writes of `world`. A child whose world was made from its
    // parent's world and its own local records the parent's count
    // (`madeFrom_`, 0 for none); while both are unchanged, making it again
    // would give the same bits, so a walk that only rewrites a parent's local
    // (keeping its world) does not multiply every child's matrices again.
    uint64_t worldVersion_ = 1;
    uint64_t madeFrom_ = 0;

public:
    // Written only by the moveable's own members, which keep the marks above.
    WyMatrix local;
    WyMatrix world;
    // The inverse of `world`, worked out when first asked for after the world
    // matrix moved: hierarchies moved every frame seldom need it.
    const WyMatrix& InverseWorld() const {
        if (inverseStale_) {
            Wy3DInverseMatrix(inverseWorld_, world);
            inverseStale_ = false;
        }
        return inverseWorld_;
    }
    // Last of the hot lines: an update reads only its count (a leaf's empty
    // list is not walked), which the list keeps first.
    WyObjectList children;
    WyBbox localBox, localHBox, worldBox, worldHBox;
    WyBbox cameraBox;
    WyVector cameraBaryCenter;

private:
    // The slot of this moveable's flattened hierarchy (below), in the four
    // bytes before the callbacks' pointers: a wider field would move every
    // later record the allocator lays out beside it.
    uint32_t flattened_ = 0;

public:
    WyArray* preRender = nullptr;
    WyArray* postRender = nullptr;
    WyCallbackRecord* renderCallback = nullptr;

private:
    // UpdateWorldFromLocal without the walk of the children (put in place
    // in the walks of this file, which alone call it).
    void WorldFromLocal(bool invalidateAncestors);
    // The matrices of every moveable below this one after its own changed:
    // the children's local from their world when `keepChildrenWorld`, else
    // their world from their local, and the world of all below them.
    void UpdateChildren(bool keepChildrenWorld);
    // Pays the walk this moveable owes below: each child's world from its
    // local, the children owing the rest.
    void PayBelow();
    void OweBelow();
    void SettlePath();
    // How many moveables owe a walk below; whether walks are deferred.
    static inline std::size_t owing_ = 0;
    static inline int deferring_ = 0;
    // The moveables last settled, known to owe nothing from above while no
    // walk has been marked owing since (`marks_` counts the marks): a walk
    // up from a moveable stops at one of them, so that a hierarchy read
    // from its top down while others owe walks goes up one level each.
    static inline uint64_t marks_ = 0;
    static inline uint64_t settledAt_ = 0;
    static inline WyMoveable* settled_[8] = {};
    static inline unsigned nextSettled_ = 0;
    static bool KnownSettled(const WyMoveable* m);
    // The moveables marked owing, oldest first (some paid since).
    static std::vector<WyMoveable*>& Owing();
    // Marks that `local` or the parent changed: `world` no longer follows
    // from the parent's world and `local`.
    void LocalChanged() { madeFrom_ = 0; }
    // `world` was written: children made from it and its inverse are out of
    // date.
    void WorldChanged() {
        ++worldVersion_;
        inverseStale_ = true;
    }

    mutable WyMatrix inverseWorld_;

    // The moveables below this one in the order of a walk of its hierarchy
    // (each before its children, children in their list's order), each
    // marked when it is one of this moveable's children; made again at the
    // first walk after any hierarchy changed (a child added or removed, a
    // parent set, a moveable destroyed), so that a walk of a hierarchy moved
    // every frame reads one array in order instead of every list of children
    // and the registry slot of each child.
    struct Below {
        WyMoveable* moveable;
        bool child;
    };
    struct Flattened {
        uint64_t changes = 0;
        std::vector<Below> order;
    };
    // The flattened hierarchies by slot (0 for none), slots freed with their
    // moveable taken again.
    struct FlatSlots {
        std::vector<Flattened> slots = std::vector<Flattened>(1);
        std::vector<uint32_t> free;
    };
    static FlatSlots& Flats();
    const std::vector<Below>& Flatten();

protected:
    // Classifies 8 points through the device's combined matrix and sets the
    // frustum flags; the answer of the frustum tests.
    int ClassifyCorners(WyDevice* device, const WyVector* corners);
};

namespace wy3d {
// Marks the hierarchical boxes above `m` out of date. A box is made only
// after those below it, so a valid one has only valid ones below it: the
// walk stops at the first ancestor already out of date, and moving each
// level of a deep chain in turn walks no chain. Whatever clears a box keeps
// that true by calling this.
void InvalidateAncestorBoxes(WyMoveable* m);
// Clip code of a point: 16 x < -w, 32 x > w, 128 y < -w, 64 y > w,
// 256 z < -w, 512 z > w.
uint32_t ClipCode(const WyMatrix& combined, const WyVector& p);
// The triangle test of ray picking; t, the hit point and the barycentric
// weights of A, B, C on a hit.
bool RayTriangle(const WyVector& a, const WyVector& b, const WyVector& c, const WyVector& n, const WyVector& origin,
                 const WyVector& dir, bool twoSided, float* t, WyVector* hit, float weights[3]);
}  // namespace wy3d
