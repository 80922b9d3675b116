// Edit > Undo and Redo go to every editor that keeps a history of its own
// (the schematic's scripts, the 3D layout's placements). So that the keys
// follow the order in which the user made the edits, whatever editor made
// them, each step carries a stamp from one counter, taken when the step is
// made and again each time undo or redo moves it to the other list: undo
// puts back the step with the newest stamp among the editors' undo lists,
// redo the newest among their redo lists.
// Every editor that takes part is asked once per command, in the order the
// notification reaches them; the first one asked decides for all, so that
// the one that acts does not change the answer the others get.
#pragma once

#include <cstdint>

class CUIKUndoParticipant {
public:
    // The stamp of the step undo (redo) would put back next, 0 without one.
    virtual std::uint64_t NewestUndoStamp() const = 0;
    virtual std::uint64_t NewestRedoStamp() const = 0;

protected:
    ~CUIKUndoParticipant() = default;
};

// A stamp newer than every one given before.
std::uint64_t NextUndoStamp();

// An editor's history takes part from its editor's making to its going; a
// history is kept once.
void AddUndoParticipant(CUIKUndoParticipant* participant);
void RemoveUndoParticipant(CUIKUndoParticipant* participant);

// Asked by each participant when the undo (redo) command reaches it: true
// when it holds the step to put back. With no step anywhere every one is
// answered true (each has nothing to put back).
bool TakesUndoTurn(const CUIKUndoParticipant* participant, bool redo);
