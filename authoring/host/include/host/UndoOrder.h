// Edit > Undo and Redo go to every editor that keeps a history of its own
// (the schematic's scripts, the 3D layout's placements). So that the keys
// follow the order in which the user made the edits, whatever editor made
// them, each step carries a stamp from one counter, taken when the step is
// made and again each time undo or redo moves it to the other list: undo
// puts back the step with the newest stamp among the editors' undo lists,
// redo the newest among their redo lists.
// The counter and the histories taking part are one CUIKUndoOrder, which
// the application owns and editors reach through their host
// (CUIKHost::GetUndoOrder); an editor adds its history to the order it was
// made under. Before the application sends the command to the editors, it
// fixes whose turn it is (CUIKUndoOrder::Turn); each history the command
// reaches then only asks whether the turn is its own, so that neither the
// order in which the editors hear it nor the step the one that acts moves
// changes the answer the others get.
#pragma once

#include <cstdint>
#include <vector>

class CUIKUndoOrder;

// A history whose steps take their turns in an order. It belongs to at
// most one order at a time and leaves it when it goes.
class CUIKUndoParticipant {
public:
    // The stamp of the step undo (redo) would put back next, 0 without one.
    virtual std::uint64_t NewestUndoStamp() const = 0;
    virtual std::uint64_t NewestRedoStamp() const = 0;

    // Asked when the undo (redo) command reaches the history: whether the
    // turn is its own (CUIKUndoOrder::TakesTurn). A history outside any
    // order is answered true.
    bool TakesUndoTurn(bool redo);

protected:
    CUIKUndoParticipant() = default;
    CUIKUndoParticipant(const CUIKUndoParticipant&) = delete;
    CUIKUndoParticipant& operator=(const CUIKUndoParticipant&) = delete;
    ~CUIKUndoParticipant();

    // A stamp newer than every one its order gave before; outside an order
    // 1, enough to tell a step from none.
    std::uint64_t NextUndoStamp();

private:
    friend class CUIKUndoOrder;
    CUIKUndoOrder* order_ = nullptr;
};

class CUIKUndoOrder {
public:
    CUIKUndoOrder() = default;
    // The histories still taking part are let go (they answer alone).
    ~CUIKUndoOrder();
    CUIKUndoOrder(const CUIKUndoOrder&) = delete;
    CUIKUndoOrder& operator=(const CUIKUndoOrder&) = delete;

    // The turn of one undo (redo) command, fixed by its sender before the
    // command reaches any history, for as long as the object lives: the
    // history holding the newest step of that kind takes it.
    class Turn {
    public:
        Turn(CUIKUndoOrder& order, bool redo);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        CUIKUndoOrder& order_;
    };

    // A stamp newer than every one given before.
    std::uint64_t NextStamp() { return ++clock_; }

    // A history takes part from its editor's making to its going; one
    // added again is kept once, one in another order leaves that one.
    void Add(CUIKUndoParticipant* participant);
    void Remove(CUIKUndoParticipant* participant);

    // Whether the turn of the undo (redo) command is the participant's: the
    // one a Turn fixed, or, without one, the history holding the newest step
    // now. With no step anywhere every one is answered true (each has
    // nothing to put back).
    bool TakesTurn(const CUIKUndoParticipant* participant, bool redo) const;

private:
    const CUIKUndoParticipant* Newest(bool redo) const;

    std::uint64_t clock_ = 0;
    std::vector<CUIKUndoParticipant*> participants_;
    // The turn a Turn fixed: of which kind, whether any history held a step
    // then, and the one that holds the newest (null once it left the order).
    bool fixed_ = false;
    bool fixedRedo_ = false;
    bool anyStep_ = false;
    const CUIKUndoParticipant* turn_ = nullptr;
};
