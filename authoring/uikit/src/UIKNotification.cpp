// The notification center.
#include "uikit/UIKNotification.h"

#include <new>

#include "uikit/UIKApp.h"

namespace {

WORD Key(std::uint32_t id) { return static_cast<WORD>(id & 0xFFFF); }

}  // namespace

// ---------------------------------------------------------------- notifications and receivers

CUIKNotification::CUIKNotification(std::uint32_t id, CUIKObject* sender, void* data)
    : id_(id), sender_(sender), data_(data) {
    SetClassID(UIK_CLASS_NOTIFICATION);
}

CUIKNotification::CUIKNotification(const CUIKNotification& other)
    : CUIKObject(), id_(other.id_), sender_(other.sender_), data_(other.data_) {
    SetClassID(UIK_CLASS_NOTIFICATION);
}

CUIKNotificationReceiver::CUIKNotificationReceiver() { SetClassID(UIK_CLASS_RECEIVER); }

CUIKNotificationReceiver::~CUIKNotificationReceiver() {
    if (CUIKAppServices* app = GetUIKApp())
        if (CUIKNotificationCenter* center = app->GetNotificationCenter()) center->RemoveObserver(this);
}

// ---------------------------------------------------------------- the center

CUIKNotificationCenter::CUIKNotificationCenter() { SetClassID(UIK_CLASS_NOTIFICATIONCENTER); }

CUIKNotificationCenter::~CUIKNotificationCenter() {
    while (!queue_.IsEmpty()) static_cast<CUIKNotification*>(queue_.RemoveHead())->Release();
    POSITION pos = observers_.GetStartPosition();
    while (pos) {
        WORD key;
        void* list;
        observers_.GetNextAssoc(pos, key, list);
        delete static_cast<CUIKList*>(list);
    }
    observers_.RemoveAll();
    for (Delivery* d = deliveries_; d; d = d->outer) d->list = nullptr;
}

CUIKList* CUIKNotificationCenter::ListOf(std::uint32_t id) const {
    void* list = nullptr;
    return observers_.Lookup(Key(id), list) ? static_cast<CUIKList*>(list) : nullptr;
}

int CUIKNotificationCenter::GetObserverCount(std::uint32_t id) const {
    CUIKList* list = ListOf(id);
    return list ? list->GetCount() : 0;
}

int CUIKNotificationCenter::AddObserver(CUIKNotificationReceiver* receiver, std::uint32_t id) {
    if (!receiver) return -3;
    CUIKList* list = ListOf(id);
    if (!list) {
        list = new (std::nothrow) CUIKList;
        if (!list) return -7;
        observers_.SetAt(Key(id), list);
    }
    list->AddUnique(UIKWord(receiver->GetID()));
    return 0;
}

void CUIKNotificationCenter::RemoveFrom(CUIKList* list, int objectId) {
    if (!list->Find(UIKWord(objectId))) return;
    int index = list->GetCurrentIndex();
    list->RemoveCurrent();
    // Deliveries under way keep pointing at the element that followed.
    for (Delivery* d = deliveries_; d; d = d->outer)
        if (d->list == list && index < d->next) --d->next;
}

int CUIKNotificationCenter::RemoveObserver(CUIKNotificationReceiver* receiver, std::uint32_t id) {
    if (!receiver) return -3;
    if (CUIKList* list = ListOf(id)) RemoveFrom(list, receiver->GetID());
    return 0;
}

int CUIKNotificationCenter::RemoveObserver(CUIKNotificationReceiver* receiver) {
    if (!receiver) return -3;
    POSITION pos = observers_.GetStartPosition();
    while (pos) {
        WORD key;
        void* list;
        observers_.GetNextAssoc(pos, key, list);
        RemoveFrom(static_cast<CUIKList*>(list), receiver->GetID());
    }
    return 0;
}

int CUIKNotificationCenter::Deliver(CUIKList* list, CUIKNotification* n, bool skipSender, std::uint32_t classFilter) {
    int total = 0;
    Delivery d{list, 0, deliveries_};
    deliveries_ = &d;
    CUIKObject* sender = n->GetSender();
    while (d.list && d.next < d.list->GetCount()) {
        int id = static_cast<int>(UIKWordValue(d.list->GetAt(d.next)));
        ++d.next;
        CUIKObject* o = TheObjectManager.GetObject(id);
        if (!o || (skipSender && o == sender)) continue;
        if (classFilter && !IsUIClassDerivedFrom(o->GetClassID(), classFilter)) continue;
        total |= static_cast<CUIKNotificationReceiver*>(o)->ReceiveNotification(n);
    }
    deliveries_ = d.outer;
    return total;
}

int CUIKNotificationCenter::SendNotification(CUIKNotification* notification) {
    if (!notification) return -3;
    CUIKList* list = ListOf(notification->GetNotificationID());
    return list ? Deliver(list, notification, true, 0) : 0;
}

int CUIKNotificationCenter::SendNotification(std::uint32_t id, CUIKObject* sender, void* data) {
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    int result = SendNotification(n);
    n->Release();
    return result;
}

int CUIKNotificationCenter::SendNotificationAsynch(CUIKNotification* notification) {
    if (!notification) return -3;
    notification->AddRef();
    queue_.AddTail(notification);
    return 0;
}

int CUIKNotificationCenter::SendNotificationAsynch(std::uint32_t id, CUIKObject* sender, void* data) {
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -3;
    queue_.AddTail(n);
    return 0;
}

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
        if (n->Release() != 0) UIMessageBox(warning, nullptr, MB_OK);
        if (tail) break;
    }
}

int CUIKNotificationCenter::SendNotificationAsynchCoalesce(CUIKNotification* notification) {
    if (!notification) return -3;
    DropQueued(notification->GetNotificationID(),
               "CUIKNotificationCenter::SendNotificationAsynchCoalesce, warning, notification non destroyed");
    notification->AddRef();
    queue_.AddTail(notification);
    return 0;
}

int CUIKNotificationCenter::SendNotificationAsynchCoalesce(std::uint32_t id, CUIKObject* sender, void* data) {
    DropQueued(id, "CUIKNotificationCenter::SendNotificationAsynchCoalesce, warning, notification not destroyed");
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    queue_.AddTail(n);
    return 0;
}

int CUIKNotificationCenter::SendNotificationTo(std::uint32_t classId, std::uint32_t id, CUIKObject* sender,
                                               void* data) {
    CUIKList* list = ListOf(id);
    if (!list || list->IsEmpty()) return 0;
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    // A class filter of 0 would match nothing: IsUIClassDerivedFrom(x, 0) is 0.
    int result = classId ? Deliver(list, n, false, classId) : 0;
    n->Release();
    return result;
}

int CUIKNotificationCenter::SendNotificationTo(CUIKNotificationReceiver* receiver, std::uint32_t id, CUIKObject* sender,
                                               void* data) {
    if (!receiver) return SendNotification(id, sender, data);
    CUIKNotification* n = new (std::nothrow) CUIKNotification(id, sender, data);
    if (!n) return -7;
    CUIKList* list = ListOf(id);
    int result = list && list->Contains(UIKWord(receiver->GetID())) ? receiver->ReceiveNotification(n) : 0;
    n->Release();
    return result;
}

int CUIKNotificationCenter::RemoveNotificationsMatching(std::uint32_t id) {
    CUIKList* list = ListOf(id);
    if (!list) return 0;
    observers_.RemoveKey(Key(id));
    for (Delivery* d = deliveries_; d; d = d->outer)
        if (d->list == list) d->list = nullptr;
    delete list;
    return 0;
}

int CUIKNotificationCenter::DispatchAsynchronousNotifications() {
    CUIKList local;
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
    return static_cast<CUIKNotification*>(queue_.GetAt(index));
}
