// The 3D layout's undo history of placements.
#include "UIK3DHistory.h"

#include <algorithm>
#include <unordered_set>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKApp.h"

namespace {

// Placements hold ids rather than pointers, so the entity is looked up at each use. Id zero, an id
// that finds no object and an object of another class give null, which the callers skip.
Qz3dEntity* EntityOfId(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

// Counts the parents by walking up: 0 for an entity without a parent, 2 for a grandchild.
int DepthOf(Qz3dEntity* e) {
    int depth = 0;
    for (Qz3dEntity* p = e->GetParent(); p; p = p->GetParent()) ++depth;
    return depth;
}

}  // namespace

void LayoutHistory::Begin(QzObjectArray* selection) {
    // Before new notes: a forgotten id may come back with a new object.
    Settle();
    pending_.clear();
    dragging_ = true;
    if (!selection) return;
    // Each selected entity and everything below it: a drag may keep the
    // children where they stand, which changes their own placement.
    std::unordered_set<QZ_ID> noted;
    std::vector<Qz3dEntity*> open;
    for (selection->Reset(); !selection->EndOfList(); selection->Next()) {
        QzObject* o = selection->GetData();
        if (o && QzIsChildClassOf(o, QZCID_3DENTITY)) open.push_back(static_cast<Qz3dEntity*>(o));
    }
    while (!open.empty()) {
        Qz3dEntity* e = open.back();
        open.pop_back();
        // An entity selected along with its parent is reached twice. The second insert fails, so
        // it is noted once and its children are not walked again.
        if (!noted.insert(e->GetID()).second) continue;
        Placement p;
        p.id = e->GetID();
        p.depth = DepthOf(e);
        e->GetWorldMatrix(p.before);
        pending_.push_back(p);
        for (int i = 0; i < e->GetChildrenCount(); ++i)
            if (Qz3dEntity* child = e->GetChild(i)) open.push_back(child);
    }
    // The walk takes entities from a stack, in no useful order. Sorted by depth, say 0, 2, 1 into
    // 0, 1, 2, the notes have the order Apply relies on when it sets world matrices.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Placement& a, const Placement& b) { return a.depth < b.depth; });
}

void LayoutHistory::Commit() {
    if (!dragging_) return;
    Settle();
    dragging_ = false;
    bool moved = false;
    for (Placement& p : pending_)
        if (Qz3dEntity* e = EntityOfId(p.id)) {
            e->GetWorldMatrix(p.after);
            // One changed matrix is enough to make a step, which then holds the unmoved entities
            // too. Undo thus restores children that kept their place while a parent moved.
            moved = moved || p.after != p.before;
        }
    if (!moved) {
        pending_.clear();
        return;
    }
    Step step;
    step.stamp = NextUndoStamp();
    step.placements = std::move(pending_);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    pending_.clear();
    undo_.push_back(std::move(step));
    while (undo_.size() > kDepth) undo_.pop_front();
    // The redo steps lead on from a state this new step has replaced. A drag that moved nothing
    // returned earlier and leaves them alone.
    redo_.clear();
    layout3d::MarkCompositionModified();
}

// Only the notes go; the entities are not put back here.
void LayoutHistory::Drop() {
    dragging_ = false;
    pending_.clear();
}

int LayoutHistory::Undo(CUIKObject* sender) { return Apply(sender, undo_, redo_, true); }

int LayoutHistory::Redo(CUIKObject* sender) { return Apply(sender, redo_, undo_, false); }

// Serves both directions: the newest step leaves `from`, its matrices are set, and it joins the
// end of `to`. With three undo steps and no redo step, one undo leaves two and one.
int LayoutHistory::Apply(CUIKObject* sender, std::deque<Step>& from, std::deque<Step>& to, bool undo) {
    Settle();
    // Settling comes first, so that a step emptied by deletions is not taken for one to put back.
    if (from.empty() || dragging_) return 0;
    Step step = std::move(from.back());
    from.pop_back();
    // Parents first: each entity then gets its own matrix exactly.
    for (const Placement& p : step.placements)
        if (Qz3dEntity* e = EntityOfId(p.id)) e->SetWorldMatrix(undo ? p.before : p.after, 0);
    // A second pass, so that whoever hears of one entity finds all the matrices of the step
    // already set.
    for (const Placement& p : step.placements)
        if (Qz3dEntity* e = EntityOfId(p.id))
            for (std::uint32_t id : {UINotify::PlacementChanged, UINotify::OrientationChanged, UINotify::ScaleChanged})
                SendUINotification(id, sender, e);
    // A new stamp makes the step the newest of the list it joins, whose last stamp is the one
    // reported.
    step.stamp = NextUndoStamp();
    to.push_back(std::move(step));
    layout3d::MarkCompositionModified();
    return 1;
}

void LayoutHistory::Forget(QZ_ID id) {
    // With no notes and no steps, nothing can hold the id, so it need not be gathered.
    if (undo_.empty() && redo_.empty() && pending_.empty()) return;
    forgotten_.insert(id);
    // A long run of deletions with no read between settles now and then,
    // so that the gathered ids stay few.
    constexpr std::size_t kManyForgotten = 4096;
    if (forgotten_.size() >= kManyForgotten) Settle();
}

void LayoutHistory::Settle() const {
    if (forgotten_.empty()) return;
    // Each placement is tested once against the whole set of ids, however many were gathered.
    const auto forget = [this](std::vector<Placement>& placements) {
        placements.erase(std::remove_if(placements.begin(), placements.end(),
                                        [this](const Placement& p) { return forgotten_.count(p.id) != 0; }),
                         placements.end());
    };
    forget(pending_);
    for (std::deque<Step>* steps : {&undo_, &redo_}) {
        for (Step& step : *steps) forget(step.placements);
        steps->erase(std::remove_if(steps->begin(), steps->end(), [](const Step& s) { return s.placements.empty(); }),
                     steps->end());
    }
    forgotten_.clear();
}

void LayoutHistory::Clear() {
    forgotten_.clear();
    undo_.clear();
    redo_.clear();
    // This also ends a running drag, so a Commit that follows does nothing.
    Drop();
}
