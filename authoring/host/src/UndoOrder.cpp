// One order of the editors' undo steps.
#include "host/UndoOrder.h"

#include <algorithm>

// Picks which of several histories answers an undo or redo command: the one whose newest step has
// the highest stamp. Participants and their order point at each other, and both destructors cut
// that link, so either may go first. A participant without an order takes every turn.
bool CUIKUndoParticipant::TakesUndoTurn(bool redo) { return !order_ || order_->TakesTurn(this, redo); }

CUIKUndoParticipant::~CUIKUndoParticipant() {
    if (order_) order_->Remove(this);
}

std::uint64_t CUIKUndoParticipant::NextUndoStamp() { return order_ ? order_->NextStamp() : 1; }

CUIKUndoOrder::~CUIKUndoOrder() {
    for (CUIKUndoParticipant* p : participants_) p->order_ = nullptr;
}

void CUIKUndoOrder::Add(CUIKUndoParticipant* participant) {
    if (!participant) return;
    // A participant belongs to one order at a time, so it leaves the old one first.
    if (participant->order_ && participant->order_ != this) participant->order_->Remove(participant);
    if (std::find(participants_.begin(), participants_.end(), participant) == participants_.end())
        participants_.push_back(participant);
    participant->order_ = this;
}

void CUIKUndoOrder::Remove(CUIKUndoParticipant* participant) {
    const auto kept = std::remove(participants_.begin(), participants_.end(), participant);
    if (kept != participants_.end()) participant->order_ = nullptr;
    participants_.erase(kept, participants_.end());
    if (turn_ == participant) turn_ = nullptr;
}

const CUIKUndoParticipant* CUIKUndoOrder::Newest(bool redo) const {
    const CUIKUndoParticipant* newest = nullptr;
    std::uint64_t stamp = 0;
    for (const CUIKUndoParticipant* p : participants_) {
        const std::uint64_t s = redo ? p->NewestRedoStamp() : p->NewestUndoStamp();
        // Stamp 0 means no step, so empty histories never win.
        if (s > stamp) {
            stamp = s;
            newest = p;
        }
    }
    return newest;
}

CUIKUndoOrder::Turn::Turn(CUIKUndoOrder& order, bool redo) : order_(order) {
    order_.fixed_ = true;
    order_.fixedRedo_ = redo;
    // The choice is fixed for the whole command. Otherwise, once one history undid step 4, another
    // holding step 3 would become newest and act on the same command.
    order_.turn_ = order_.Newest(redo);
    order_.anyStep_ = order_.turn_ != nullptr;
}

CUIKUndoOrder::Turn::~Turn() {
    order_.fixed_ = false;
    order_.turn_ = nullptr;
}

bool CUIKUndoOrder::TakesTurn(const CUIKUndoParticipant* participant, bool redo) const {
    // If the chosen participant is removed meanwhile, turn_ is null but anyStep_ stays true, so no
    // other takes over.
    if (fixed_ && fixedRedo_ == redo) return !anyStep_ || turn_ == participant;
    const CUIKUndoParticipant* newest = Newest(redo);
    return !newest || newest == participant;
}
