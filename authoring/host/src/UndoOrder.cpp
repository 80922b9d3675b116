// One order of the editors' undo steps.
#include "host/UndoOrder.h"

#include <algorithm>
#include <vector>

namespace {

struct UndoOrder {
    std::uint64_t clock = 0;
    std::vector<CUIKUndoParticipant*> participants;
    // The command being delivered: whether it is a redo, the participant
    // that acts (null when none has a step) and those asked so far.
    bool open = false;
    bool redo = false;
    const CUIKUndoParticipant* turn = nullptr;
    std::vector<const CUIKUndoParticipant*> asked;
};

UndoOrder& Order() {
    static UndoOrder order;
    return order;
}

const CUIKUndoParticipant* Newest(const UndoOrder& order, bool redo) {
    const CUIKUndoParticipant* newest = nullptr;
    std::uint64_t stamp = 0;
    for (const CUIKUndoParticipant* p : order.participants) {
        const std::uint64_t s = redo ? p->NewestRedoStamp() : p->NewestUndoStamp();
        if (s > stamp) {
            stamp = s;
            newest = p;
        }
    }
    return newest;
}

}  // namespace

std::uint64_t NextUndoStamp() { return ++Order().clock; }

void AddUndoParticipant(CUIKUndoParticipant* participant) {
    UndoOrder& order = Order();
    if (participant &&
        std::find(order.participants.begin(), order.participants.end(), participant) == order.participants.end())
        order.participants.push_back(participant);
    order.open = false;
}

void RemoveUndoParticipant(CUIKUndoParticipant* participant) {
    UndoOrder& order = Order();
    order.participants.erase(std::remove(order.participants.begin(), order.participants.end(), participant),
                             order.participants.end());
    order.open = false;
}

bool TakesUndoTurn(const CUIKUndoParticipant* participant, bool redo) {
    UndoOrder& order = Order();
    // A participant asked twice, or a command of the other kind, begins a
    // new command: one whose participants were not all asked is over.
    const bool askedBefore = std::find(order.asked.begin(), order.asked.end(), participant) != order.asked.end();
    if (!order.open || askedBefore || order.redo != redo) {
        order.open = true;
        order.redo = redo;
        order.turn = Newest(order, redo);
        order.asked.clear();
    }
    order.asked.push_back(participant);
    const bool takes = !order.turn || order.turn == participant;
    const bool everyAsked =
        std::all_of(order.participants.begin(), order.participants.end(), [&](const CUIKUndoParticipant* p) {
            return std::find(order.asked.begin(), order.asked.end(), p) != order.asked.end();
        });
    if (everyAsked) order.open = false;
    return takes;
}
