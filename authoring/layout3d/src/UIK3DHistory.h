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
#include <vector>

#include "Qz2/QzTypes.h"
#include "WyMatrix.h"
#include "host/UndoOrder.h"

class QzObjectArray;
class CUIKObject;

class LayoutHistory : public CUIKUndoParticipant {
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
    // The object is being deleted: the steps forget it.
    void Forget(QZ_ID id);
    // The composition is cleared: every step goes.
    void Clear();

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    std::uint64_t NewestUndoStamp() const override { return undo_.empty() ? 0 : undo_.back().stamp; }
    std::uint64_t NewestRedoStamp() const override { return redo_.empty() ? 0 : redo_.back().stamp; }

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

    std::deque<Step> undo_;
    std::deque<Step> redo_;
    std::vector<Placement> pending_;
    bool dragging_ = false;
};
