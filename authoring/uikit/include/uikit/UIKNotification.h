// Notifications: how editors, views and windows report changes to each other
// without calling each other. A notification (an id, the sender, one data
// word) goes through the one notification center of the application to the
// receivers registered as observers of its id: at once (synchronous sends),
// or from a queue that the application's idle pass dispatches.
//
// The centers take no reference on their observers; a receiver leaves the
// observer lists of every center when it is destroyed, so that a delivery
// calls its observers straight from the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>
#include <vector>

#include "mfc/afxcoll.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"

// The notification ids that the framework itself sends. The application's
// full list, with these among them, is host/Notifications.h.
namespace UIKNotify {
enum : std::uint32_t {
    ObjectDeleting = 7,           // DeleteEngineObjectByID: the object's id, before it goes
    ObjectsDeleted = 21,          // DeleteEngineObjectByID: the object's id, after it went
    ScriptAboutToCopy = 31,       // main window, from the engine: the script about to be copied
    ScriptCopied = 32,            // main window, from the engine: the script copied
    Reset = 34,                   // status bar's rewind button
    Play = 35,                    // status bar's play button
    Pause = 36,                   // status bar's play button, released
    Step = 37,                    // status bar's step button
    CurrentSceneChanged = 43,     // main window, from the engine's host message
    ObjectAddedToScene = 49,      // main window: array [scene, object]
    ObjectRemovedFromScene = 50,  // main window: array [scene, object]
    ObjectAddedToGroup = 52,      // main window: array [group, object]
    ObjectRemovedFromGroup = 53,  // main window: array [group, object]
    ClipboardCleared = 74,        // CUIKClipBoard::Clear, no data
};
}  // namespace UIKNotify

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

    // Every send by id makes one and destroys it (one a frame at least):
    // their blocks are kept for the next ones on the thread that frees them.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;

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
    // the removed entries. What changes a list under delivery marks the
    // delivery, which reads the list again only then: a delivery whose
    // handlers change nothing walks the entries it read at its start.
    struct Delivery {
        Observers* list;
        std::size_t next;
        Delivery* outer;
        bool changed;
    };
    // Marks the deliveries walking the list.
    void ListChanged(const Observers* list);
    Observers* ListOf(std::uint32_t id) const;
    int Deliver(Observers* list, CUIKNotification* n, bool skipSender, std::uint32_t classFilter);
    void RemoveFrom(Observers* list, CUIKNotificationReceiver* receiver);
    void DropQueued(std::uint32_t id, const char* warning);

    CUIKList queue_;
    // Indexed by the id's low 16 bits (ids equal there share one list), so
    // that a send finds its list without a search.
    std::vector<std::unique_ptr<Observers>> observers_;
    Delivery* deliveries_ = nullptr;
    // Every center alive, for the receivers that go.
    CUIKNotificationCenter* nextCenter_ = nullptr;
    CUIKNotificationCenter* previousCenter_ = nullptr;
    friend class CUIKNotificationReceiver;
};
