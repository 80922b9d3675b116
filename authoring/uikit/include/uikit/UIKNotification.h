// Notifications: how editors, views and windows report changes to each other
// without calling each other. A notification (an id, the sender, one data
// word) goes through the one notification center of the application to the
// receivers registered as observers of its id: at once (synchronous sends),
// or from a queue that the application's idle pass dispatches.
//
// The centers take no reference on their observers; a receiver leaves the
// observer lists of every center when it is destroyed, so that a delivery
// calls its observers straight from the list.
// Notification ids used by the application:
//   0 bulk changes of the level        28 one engine frame processed
//   6 objects created or added          34 reset, 35 play, 36 pause, 37 step
//   7 an object is about to be deleted  39 schematic preferences changed
//  10 an object was renamed             43 current scene changed
//  12 before clear-all or exit          44 composition created or loaded
//  13 after clear-all                   47 setups' values are stale
//  19, 20 save begins, save ended       64 a debug-mode status text
//  21 an object has been deleted        74 the clipboard was cleared
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mfc/afxcoll.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"

class CUIKNotification : public CUIKObject {
public:
    CUIKNotification(std::uint32_t id, CUIKObject* sender, void* data);
    // A new notification of its own (own object id) with the same fields.
    CUIKNotification(const CUIKNotification& other);
    ~CUIKNotification() override = default;

    std::uint32_t GetNotificationID() const { return id_; }
    void SetNotificationID(std::uint32_t id) { id_ = id; }
    CUIKObject* GetSender() const { return sender_; }
    void SetSender(CUIKObject* sender) { sender_ = sender; }
    void* GetData() const { return data_; }
    void SetData(void* data) { data_ = data; }

private:
    std::uint32_t id_;
    CUIKObject* sender_;
    void* data_;
};

class CUIKNotificationReceiver : public CUIKObject {
public:
    CUIKNotificationReceiver();
    // Leaves every observer list of every center.
    ~CUIKNotificationReceiver() override;
    // The handler; its result is ORed into the sender's result.
    virtual int ReceiveNotification(CUIKNotification* notification) = 0;
};

class CUIKNotificationCenter : public CUIKObject {
public:
    CUIKNotificationCenter();
    // Releases the queued notifications and destroys the observer lists.
    ~CUIKNotificationCenter() override;

    // -3 for null, -7 when a list cannot be made; an observer is kept once.
    int AddObserver(CUIKNotificationReceiver* receiver, std::uint32_t id);
    int RemoveObserver(CUIKNotificationReceiver* receiver, std::uint32_t id);
    int RemoveObserver(CUIKNotificationReceiver* receiver);
    // Delivers at once to every observer of the id but the sender: the OR of
    // the handlers' results (-3 for null). The caller keeps its notification.
    int SendNotification(CUIKNotification* notification);
    int SendNotification(std::uint32_t id, CUIKObject* sender, void* data);
    // Queues the notification (with a reference) for the next dispatch.
    int SendNotificationAsynch(CUIKNotification* notification);
    int SendNotificationAsynch(std::uint32_t id, CUIKObject* sender, void* data);
    // Drops the queued notifications of the same id first.
    int SendNotificationAsynchCoalesce(CUIKNotification* notification);
    int SendNotificationAsynchCoalesce(std::uint32_t id, CUIKObject* sender, void* data);
    // Only to the observers whose class is or derives from the class id,
    // the sender included.
    int SendNotificationTo(std::uint32_t classId, std::uint32_t id, CUIKObject* sender, void* data);
    // Only to that receiver, when it observes the id (null: to everybody).
    int SendNotificationTo(CUIKNotificationReceiver* receiver, std::uint32_t id, CUIKObject* sender, void* data);
    // Forgets the observer list of the id.
    int RemoveNotificationsMatching(std::uint32_t id);
    // Delivers what was queued before the call, in order.
    int DispatchAsynchronousNotifications();

    // What the queue holds (oldest first), for the application's diagnostics.
    int GetQueuedCount() const { return queue_.GetCount(); }
    CUIKNotification* GetQueued(int index);
    int GetObserverCount(std::uint32_t id) const;

private:
    // The receivers observing one notification id, in the order they came.
    using Observers = std::vector<CUIKNotificationReceiver*>;
    // A delivery walks its list by its own position, so that handlers that
    // remove observers or send the same id again change nothing for it but
    // the removed entries.
    struct Delivery {
        Observers* list;
        std::size_t next;
        Delivery* outer;
    };
    Observers* ListOf(std::uint32_t id) const;
    int Deliver(Observers* list, CUIKNotification* n, bool skipSender, std::uint32_t classFilter);
    void RemoveFrom(Observers* list, CUIKNotificationReceiver* receiver);
    void DropQueued(std::uint32_t id, const char* warning);
    // A notification for a send by id: the kept one when nobody holds it.
    CUIKNotification* TakeNotification(std::uint32_t id, CUIKObject* sender, void* data);
    void GiveBack(CUIKNotification* n);
    CUIKNotification* KeptSpare() const;

    CUIKList queue_;
    // Indexed by the id's low 16 bits (ids equal there share one list), so
    // that a send finds its list without a search.
    std::vector<std::unique_ptr<Observers>> observers_;
    Delivery* deliveries_ = nullptr;
    CUIKNotification* spare_ = nullptr;
    int spareId_ = 0;
    // Every center alive, for the receivers that go.
    CUIKNotificationCenter* nextCenter_ = nullptr;
    CUIKNotificationCenter* previousCenter_ = nullptr;
    friend class CUIKNotificationReceiver;
};
