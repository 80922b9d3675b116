// The notification center.
#include "uikit/UIKNotification.h"

#include <algorithm>
#include <new>

#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"

namespace {

// Observer lists are found by the low 16 bits alone: 0x10005 and 0x20005 both use list 5.
WORD LowWordKey(std::uint32_t id) { return static_cast<WORD>(id & 0xFFFF); }

// The centers alive, newest first.
CUIKNotificationCenter* gCenters = nullptr;

}  // namespace

// ---------------------------------------------------------------- notifications and receivers

namespace {

// Blocks of freed notifications, per thread; a few are enough, since a
// send's notification is freed before the next one is made.
struct NotificationBlocks {
    static constexpr int kKept = 8;
    // Used as a stack, with the block freed last at count - 1.
    void* blocks[kKept] = {};
    int count = 0;
    // Objects destroyed at exit after the thread's own storage (the object
    // manager's) free their blocks plainly.
    bool gone = false;
    ~NotificationBlocks() {
        while (count > 0) ::operator delete(blocks[--count]);
        gone = true;
    }
};
// One stack per thread needs no lock. A block freed on another thread simply joins that thread's
// stack, since all of them come from the global operator new.
thread_local NotificationBlocks tNotificationBlocks;

}  // namespace

// Reuses the block freed last if there is one. The size test matters for derived classes, whose
// larger objects would not fit a kept block.
void* CUIKNotification::operator new(std::size_t size) {
    NotificationBlocks& kept = tNotificationBlocks;
    if (size == sizeof(CUIKNotification) && !kept.gone && kept.count > 0) return kept.blocks[--kept.count];
    return ::operator new(size);
}

// An operator new declared in a class hides the global ones, so new (std::nothrow) needs this
// overload. It turns a failed allocation into null, which the senders test for.
void* CUIKNotification::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The counterpart of operator new: up to kKept blocks of exactly this size are kept, the rest go
// back to the heap.
void CUIKNotification::operator delete(void* block, std::size_t size) noexcept {
    NotificationBlocks& kept = tNotificationBlocks;
    if (block && size == sizeof(CUIKNotification) && !kept.gone && kept.count < NotificationBlocks::kKept) {
        kept.blocks[kept.count++] = block;
        return;
    }
    ::operator delete(block);
}

CUIKNotification::CUIKNotification(std::uint32_t id, CUIKObject* sender, void* data)
    : id_(id), sender_(sender), data_(data) {
    SetClassID(UIK_CLASS_NOTIFICATION);
}

// The base is built fresh instead of copied, so the copy does not take over the original's object
// id. The sender and data pointers are shared, not duplicated.
CUIKNotification::CUIKNotification(const CUIKNotification& other)
    : CUIKObject(), id_(other.id_), sender_(other.sender_), data_(other.data_) {
    SetClassID(UIK_CLASS_NOTIFICATION);
}

CUIKNotificationReceiver::CUIKNotificationReceiver() { SetClassID(UIK_CLASS_RECEIVER); }

CUIKNotificationReceiver::~CUIKNotificationReceiver() {
    // A receiver may observe any number of centers under any ids, so all living centers are asked
    // to forget it. Otherwise a later send would call a destroyed object.
    for (CUIKNotificationCenter* center = gCenters; center; center = center->nextCenter_) center->RemoveObserver(this);
}

// ---------------------------------------------------------------- the center

CUIKNotificationCenter::CUIKNotificationCenter() {
    SetClassID(UIK_CLASS_NOTIFICATIONCENTER);
    nextCenter_ = gCenters;
    if (gCenters) gCenters->previousCenter_ = this;
    gCenters = this;
}

// Leaves the list of living centers, so receivers destroyed later do not visit it. Notifications
// still queued are released without being sent.
CUIKNotificationCenter::~CUIKNotificationCenter() {
    (previousCenter_ ? previousCenter_->nextCenter_ : gCenters) = nextCenter_;
    if (nextCenter_) nextCenter_->previousCenter_ = previousCenter_;
    while (!queue_.IsEmpty()) static_cast<CUIKNotification*>(queue_.RemoveHead())->Release();
    observers_.clear();
    for (Delivery* d = deliveries_; d; d = d->outer) {
        d->list = nullptr;
        d->changed = true;
    }
}

// For changes that can move a list's storage, such as an append. A Deliver working on that list
// sees the mark after its handler returns and reads the pointer and count again.
void CUIKNotificationCenter::ListChanged(const Observers* list) {
    for (Delivery* d = deliveries_; d; d = d->outer)
        if (d->list == list) d->changed = true;
}

// Null when the table does not reach this key, or when nobody has registered under it.
CUIKNotificationCenter::Observers* CUIKNotificationCenter::ListOf(std::uint32_t id) const {
    WORD key = LowWordKey(id);
    return key < observers_.size() ? observers_[key].get() : nullptr;
}

int CUIKNotificationCenter::GetObserverCount(std::uint32_t id) const {
    Observers* list = ListOf(id);
    return list ? static_cast<int>(list->size()) : 0;
}

int CUIKNotificationCenter::AddObserver(CUIKNotificationReceiver* receiver, std::uint32_t id) {
    if (!receiver) return UIKResult::NothingDone;
    Observers* list = ListOf(id);
    if (!list) {
        WORD key = LowWordKey(id);
        // The table grows only as far as the largest key in use, at most 65536 entries. The lists
        // are separate heap objects, so growing it does not move a list that a delivery is
        // reading.
        if (key >= observers_.size()) observers_.resize(std::size_t{key} + 1);
        observers_[key].reset(new (std::nothrow) Observers);
        list = observers_[key].get();
        if (!list) return -7;
    }
    // A receiver already in the list is not added twice, so it gets each notification once. A new
    // one goes to the end, where a delivery under way will still reach it.
    if (std::find(list->begin(), list->end(), receiver) == list->end()) {
        list->push_back(receiver);
        ListChanged(list);
    }
    return 0;
}

// Removes the receiver and corrects the position of running deliveries. With A, B, C in the list
// and B's handler running, next is 2. Removing A moves C to index 1, so next drops to 1 and C is
// still called. Removing C leaves next at 2, equal to the new count, and the loop ends.
void CUIKNotificationCenter::RemoveFrom(Observers* list, CUIKNotificationReceiver* receiver) {
    auto at = std::find(list->begin(), list->end(), receiver);
    if (at == list->end()) return;
    auto index = static_cast<std::size_t>(at - list->begin());
    list->erase(at);
    // Deliveries under way keep pointing at the element that followed.
    for (Delivery* d = deliveries_; d; d = d->outer)
        if (d->list == list) {
            if (index < d->next) --d->next;
            d->changed = true;
        }
}

int CUIKNotificationCenter::RemoveObserver(CUIKNotificationReceiver* receiver, std::uint32_t id) {
    if (!receiver) return UIKResult::NothingDone;
    if (Observers* list = ListOf(id)) RemoveFrom(list, receiver);
    return 0;
}

int CUIKNotificationCenter::RemoveObserver(CUIKNotificationReceiver* receiver) {
    if (!receiver) return UIKResult::NothingDone;
    for (auto& list : observers_)
        if (list) RemoveFrom(list.get(), receiver);
    return 0;
}

// Calls the observers in the order they were added and combines their results with OR, so 1 and 4
// give 5. Handlers may add or remove observers or send again. Each call therefore keeps a Delivery
// on its own stack, linked through outer to the one it interrupted.
int CUIKNotificationCenter::Deliver(Observers* list, CUIKNotification* n, bool skipSender, std::uint32_t classFilter) {
    int total = 0;
    Delivery d{list, 0, deliveries_, false};
    deliveries_ = &d;
    CUIKObject* sender = n->GetSender();
    // The entries, their count and the place stay in registers across the
    // handlers; the delivery's record holds the place only for what a
    // handler may change, and is read back only when it says so.
    CUIKNotificationReceiver* const* entries = list->data();
    std::size_t count = list->size();
    std::size_t next = 0;
    while (next < count) {
        CUIKNotificationReceiver* r = entries[next++];
        if (skipSender && r == sender) continue;
        if (classFilter && !IsUIClassDerivedFrom(r->GetClassID(), classFilter)) continue;
        // Stored before the handler runs, because RemoveFrom may have to adjust it.
        d.next = next;
        total |= r->ReceiveNotification(n);
        if (d.changed) {
            d.changed = false;
            // A null list means the observers were dropped during the handler, so nobody further
            // is called.
            if (!d.list) break;
            entries = d.list->data();
            count = d.list->size();
            next = d.next;
        }
    }
    deliveries_ = d.outer;
    return total;
}

int CUIKNotificationCenter::SendNotification(CUIKNotification* notification) {
    if (!notification) return UIKResult::NothingDone;
    Observers* list = ListOf(notification->GetNotificationID());
    // The sender is skipped even if it observes the id, so it does not hear its own notification.
    return list ? Deliver(list, notification, true, 0) : 0;
}

int CUIKNotificationCenter::SendNotification(std::uint32_t id, CUIKObject* sender, void* data) {
    // A notification of its own, under an id of its own, for every send.
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    int result = SendNotification(n);
    n->Release();
    return result;
}

int CUIKNotificationCenter::SendNotificationAsynch(CUIKNotification* notification) {
    if (!notification) return UIKResult::NothingDone;
    // The queue holds a reference of its own until dispatch. A caller that still keeps one by then
    // makes the dispatch show its warning.
    notification->AddRef();
    queue_.AddTail(notification);
    return 0;
}

int CUIKNotificationCenter::SendNotificationAsynch(std::uint32_t id, CUIKObject* sender, void* data) {
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return UIKResult::NothingDone;
    // No AddRef here: the reference the object was created with passes to the queue.
    queue_.AddTail(n);
    return 0;
}

// Removes the queued notifications with this id, comparing all 32 bits and not just the list key.
void CUIKNotificationCenter::DropQueued(std::uint32_t id, const char* warning) {
    queue_.Rewind();
    while (!queue_.IsAtEnd()) {
        auto* n = static_cast<CUIKNotification*>(queue_.GetCurrent());
        if (n->GetNotificationID() != id) {
            queue_.Next();
            continue;
        }
        // The cursor moves on to the following node (or back to the new
        // tail, already stepped over, when the tail goes).
        bool tail = queue_.GetCurrentIndex() == queue_.GetCount() - 1;
        queue_.RemoveCurrent();
        // A count above 0 means someone else still holds the notification.
        if (n->Release() != 0) UIMessageBox(warning, nullptr, MB_OK);
        if (tail) break;
    }
}

// Older notifications with the same id are dropped, and the new one goes to the end of the queue.
// The caller must hold a reference, because this very object may already be queued and be released
// by the drop.
int CUIKNotificationCenter::SendNotificationAsynchCoalesce(CUIKNotification* notification) {
    if (!notification) return UIKResult::NothingDone;
    DropQueued(notification->GetNotificationID(),
               "CUIKNotificationCenter::SendNotificationAsynchCoalesce, warning, notification non destroyed");
    notification->AddRef();
    queue_.AddTail(notification);
    return 0;
}

int CUIKNotificationCenter::SendNotificationAsynchCoalesce(std::uint32_t id, CUIKObject* sender, void* data) {
    DropQueued(id, "CUIKNotificationCenter::SendNotificationAsynchCoalesce, warning, notification not destroyed");
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    // The older ones are already gone at this point, so a failed allocation leaves none with this
    // id queued.
    if (!n) return -7;
    queue_.AddTail(n);
    return 0;
}

// Reaches only observers whose class is, or derives from, classId. Unlike a plain send it does not
// skip the sender.
int CUIKNotificationCenter::SendNotificationTo(std::uint32_t classId, std::uint32_t id, CUIKObject* sender,
                                               void* data) {
    Observers* list = ListOf(id);
    if (!list || list->empty()) return 0;
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    // A class filter of 0 would match nothing: IsUIClassDerivedFrom(x, 0) is 0.
    int result = classId ? Deliver(list, n, false, classId) : 0;
    n->Release();
    return result;
}

int CUIKNotificationCenter::SendNotificationTo(CUIKNotificationReceiver* receiver, std::uint32_t id, CUIKObject* sender,
                                               void* data) {
    // Without a receiver this becomes an ordinary send to the observers of the id.
    if (!receiver) return SendNotification(id, sender, data);
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    Observers* list = ListOf(id);
    bool observes = list && std::find(list->begin(), list->end(), receiver) != list->end();
    // The receiver is called only if it observes the id. The list is not read after the handler,
    // so no Delivery record is needed.
    int result = observes ? receiver->ReceiveNotification(n) : 0;
    n->Release();
    return result;
}

// Drops the observers of this id, along with those of other ids that share its low 16 bits. Queued
// notifications stay.
int CUIKNotificationCenter::RemoveNotificationsMatching(std::uint32_t id) {
    Observers* list = ListOf(id);
    if (!list) return 0;
    // Running deliveries are told before the list is freed, so they stop after their present
    // handler.
    for (Delivery* d = deliveries_; d; d = d->outer)
        if (d->list == list) {
            d->list = nullptr;
            d->changed = true;
        }
    observers_[LowWordKey(id)].reset();
    return 0;
}

int CUIKNotificationCenter::DispatchAsynchronousNotifications() {
    CUIKList local;
    // Takes the whole queue at once. What handlers queue meanwhile waits for the next dispatch, so
    // this loop ends even if each handler queues again.
    local.Swap(&queue_);
    while (!local.IsEmpty()) {
        auto* n = static_cast<CUIKNotification*>(local.RemoveHead());
        SendNotification(n);
        if (n->Release() != 0)
            UIMessageBox(
                "CUIKNotificationCenter::DispatchAsynchronousNotifications, warning notification not destroyed",
                nullptr, MB_OK);
    }
    return 0;
}

CUIKNotification* CUIKNotificationCenter::GetQueued(int index) {
    // The queue keeps its reference; a caller that wants to hold on to the notification has to add
    // one.
    return static_cast<CUIKNotification*>(queue_.GetAt(index));
}
