// The 3D layout's undo history of placements. When a move, rotate or scale
// drag begins, the world matrices of the selected entities and of every
// entity below them are noted; when the drag ends with something placed
// elsewhere, the notes and the new matrices become one step. Undo and redo
// put the matrices back, parents before their children, so that every
// entity stands exactly where it stood whatever the drag did to the
// hierarchy in between. The steps share Edit > Undo and Redo with the other
// editors' histories in the order the user made them (host/UndoOrder.h).
// The 3D layout editor owns it (CUIK3DEditor::History()); its tools record
// into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "Qz2/QzTypes.h"
#include "WyMatrix.h"
#include "host/UndoOrder.h"

class QzObjectArray;
class CUIKObject;

class LayoutHistory final : public CUIKUndoParticipant {
public:
    // Steps kept for undo, the oldest dropped first.
    static constexpr std::size_t kDepth = 64;

    // A drag begins on `selection`: its entities' placements are noted.
    void Begin(QzObjectArray* selection);
    // The drag ended: when an entity stands elsewhere, the notes become an
    // undo step and the redo steps go. Nothing happens without a drag.
    void Commit();
    // The drag was cancelled: the notes go.
    void Drop();
    // 1 when a step was put back, 0 when there was none (or a drag runs).
    // The entities put back are announced from `sender`, which redraws
    // its views when a step was put back.
    int Undo(CUIKObject* sender);
    int Redo(CUIKObject* sender);
    // The object is being deleted: the steps forget it, and a step left
    // with nothing goes. The ids gather and leave the steps together when
    // the history is next read: a deletion of many objects would otherwise
    // walk every step's placements once an object.
    void Forget(QZ_ID id);
    // The composition is cleared: every step goes.
    void Clear();

    std::size_t UndoCount() const {
        Settle();
        return undo_.size();
    }
    std::size_t RedoCount() const {
        Settle();
        return redo_.size();
    }
    std::uint64_t NewestUndoStamp() const override {
        Settle();
        return undo_.empty() ? 0 : undo_.back().stamp;
    }
    std::uint64_t NewestRedoStamp() const override {
        Settle();
        return redo_.empty() ? 0 : redo_.back().stamp;
    }

private:
    struct Placement {
        QZ_ID id = 0;
        int depth = 0;  // parents above it when noted
        WyMatrix before;
        WyMatrix after;
    };
    struct Step {
        std::uint64_t stamp = 0;
        std::vector<Placement> placements;
    };
    int Apply(CUIKObject* sender, std::deque<Step>& from, std::deque<Step>& to, bool undo);
    // Takes the forgotten ids out of the notes and steps. Every reader
    // settles first, the const ones too: what they answer is the settled
    // history, which is why the containers below are mutable.
    void Settle() const;

    mutable std::deque<Step> undo_;
    mutable std::deque<Step> redo_;
    mutable std::vector<Placement> pending_;
    mutable std::unordered_set<QZ_ID> forgotten_;
    bool dragging_ = false;
};
