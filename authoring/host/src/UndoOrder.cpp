// One order of the editors' undo steps.
#include "host/UndoOrder.h"

#include <algorithm>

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
    if (participant->order_ && participant->order_ != this) participant->order_->Remove(participant);
    if (std::find(participants_.begin(), participants_.end(), participant) == participants_.end())
        participants_.push_back(participant);
    participant->order_ = this;
    open_ = false;
}

void CUIKUndoOrder::Remove(CUIKUndoParticipant* participant) {
    const auto kept = std::remove(participants_.begin(), participants_.end(), participant);
    if (kept != participants_.end()) participant->order_ = nullptr;
    participants_.erase(kept, participants_.end());
    open_ = false;
}

const CUIKUndoParticipant* CUIKUndoOrder::Newest(bool redo) const {
    const CUIKUndoParticipant* newest = nullptr;
    std::uint64_t stamp = 0;
    for (const CUIKUndoParticipant* p : participants_) {
        const std::uint64_t s = redo ? p->NewestRedoStamp() : p->NewestUndoStamp();
        if (s > stamp) {
            stamp = s;
            newest = p;
        }
    }
    return newest;
}

bool CUIKUndoOrder::TakesTurn(const CUIKUndoParticipant* participant, bool redo) {
    // A participant asked twice, or a command of the other kind, begins a
    // new command: one whose participants were not all asked is over.
    const bool askedBefore = std::find(asked_.begin(), asked_.end(), participant) != asked_.end();
    if (!open_ || askedBefore || redo_ != redo) {
        open_ = true;
        redo_ = redo;
        turn_ = Newest(redo);
        asked_.clear();
    }
    asked_.push_back(participant);
    const bool takes = !turn_ || turn_ == participant;
    const bool everyAsked = std::all_of(participants_.begin(), participants_.end(), [&](const CUIKUndoParticipant* p) {
        return std::find(asked_.begin(), asked_.end(), p) != asked_.end();
    });
    if (everyAsked) open_ = false;
    return takes;
}
