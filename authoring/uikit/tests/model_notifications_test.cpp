// The notification center: synchronous sends, the queue, coalescing, sends
// by class and to one receiver, and what handlers may do during a delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIKResult.h"
#include "uikit_fake_app.h"
#include "win/windows.h"

using uiktest::FakeApp;
using uiktest::Recorder;

namespace {

std::vector<std::uint32_t> QueuedIds(CUIKNotificationCenter* c) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < c->GetQueuedCount(); ++i) ids.push_back(c->GetQueued(i)->GetNotificationID());
    return ids;
}

}  // namespace

TEST(UIKNotifications, CoalescingLeavesOnlyTheLastPostBehindTheOthers) {
    FakeApp app;
    WinClearMessageBoxLog();  // only this case's own warnings count
    CUIKNotificationCenter* c = app.center;
    // The boxes of the cases run before in the process are not this one's.
    WinClearMessageBoxLog();
    int marker = 0;
    EXPECT_EQ(c->SendNotificationAsynchCoalesce(5, nullptr, nullptr), 0);
    EXPECT_EQ(c->SendNotificationAsynch(6, nullptr, nullptr), 0);
    EXPECT_EQ(c->SendNotificationAsynchCoalesce(5, nullptr, nullptr), 0);
    EXPECT_EQ(c->SendNotificationAsynchCoalesce(5, nullptr, &marker), 0);
    EXPECT_EQ(QueuedIds(c), (std::vector<std::uint32_t>{6, 5}));
    EXPECT_EQ(c->GetQueued(1)->GetData(), &marker);
    // Coalescing a notification object: same rule, the queue holds a reference.
    auto* n = new CUIKNotification(6, nullptr, nullptr);
    EXPECT_EQ(c->SendNotificationAsynchCoalesce(n), 0);
    EXPECT_EQ(QueuedIds(c), (std::vector<std::uint32_t>{5, 6}));
    EXPECT_EQ(n->GetRefCount(), 2);
    n->Release();
    EXPECT_TRUE(WinMessageBoxLog().empty());
}

TEST(UIKNotifications, ANotificationKeptAliveByAnotherHolderIsReportedWhenDropped) {
    FakeApp app;
    auto* n = new CUIKNotification(9, nullptr, nullptr);
    app.center->SendNotificationAsynch(n);  // queue reference; ours stays
    WinClearMessageBoxLog();
    app.center->SendNotificationAsynchCoalesce(9, nullptr, nullptr);
    auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text,
              "CUIKNotificationCenter::SendNotificationAsynchCoalesce, warning, notification not destroyed");
    EXPECT_EQ(log[0].caption, "Warning");
    EXPECT_EQ(n->GetRefCount(), 1);
    n->Release();
}

TEST(UIKNotifications, ASenderMissesItsOwnSendButASendByClassReachesIt) {
    FakeApp app;
    std::vector<std::string> log;
    auto* sender = new Recorder(&log, "sender", 1);
    auto* other = new Recorder(&log, "other", 4);
    app.center->AddObserver(sender, 12);
    app.center->AddObserver(other, 12);
    EXPECT_EQ(app.center->SendNotification(12, sender, nullptr), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"other:12"}));
    log.clear();
    EXPECT_EQ(app.center->SendNotificationTo(UIK_CLASS_RECEIVER, 12, sender, nullptr), 5);
    EXPECT_EQ(log, (std::vector<std::string>{"sender:12", "other:12"}));
    log.clear();
    // By a class nobody derives from: nobody.
    EXPECT_EQ(app.center->SendNotificationTo(UIK_CLASS_WINDOW, 12, sender, nullptr), 0);
    // To one receiver: only when it observes the id.
    EXPECT_EQ(app.center->SendNotificationTo(sender, 12, sender, nullptr), 1);
    EXPECT_EQ(app.center->SendNotificationTo(sender, 13, sender, nullptr), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"sender:12"}));
    sender->Release();
    other->Release();
}

TEST(UIKNotifications, IdsEqualInTheirLowSixteenBitsShareOneList) {
    FakeApp app;
    auto* r = new Recorder;
    app.center->AddObserver(r, 70000);
    EXPECT_EQ(app.center->GetObserverCount(4464), 1);
    app.center->SendNotification(4464, nullptr, nullptr);
    EXPECT_EQ(r->heard, 1);
    EXPECT_EQ(r->last, 4464u);
    app.center->RemoveObserver(r, 4464);
    EXPECT_EQ(app.center->GetObserverCount(70000), 0);
    r->Release();
}

TEST(UIKNotifications, RegistrationRulesAndAnswersWithoutObservers) {
    FakeApp app;
    auto* r = new Recorder(nullptr, "r", 2);
    EXPECT_EQ(app.center->AddObserver(nullptr, 1), UIKResult::NothingDone);
    EXPECT_EQ(app.center->RemoveObserver(nullptr), UIKResult::NothingDone);
    EXPECT_EQ(app.center->SendNotification(nullptr), UIKResult::NothingDone);
    EXPECT_EQ(app.center->SendNotificationAsynch(nullptr), UIKResult::NothingDone);
    EXPECT_EQ(app.center->SendNotification(1, nullptr, nullptr), 0);
    EXPECT_EQ(app.center->SendNotificationTo(UIK_CLASS_RECEIVER, 1, nullptr, nullptr), 0) << "an id no one observes";
    app.center->AddObserver(r, 1);
    app.center->AddObserver(r, 1);
    EXPECT_EQ(app.center->GetObserverCount(1), 1);
    EXPECT_EQ(app.center->SendNotification(1, nullptr, nullptr), 2);
    EXPECT_EQ(r->heard, 1);
    // A destroyed receiver leaves the lists.
    auto* gone = new Recorder(nullptr, "gone", 8);
    app.center->AddObserver(gone, 1);
    gone->Release();
    EXPECT_EQ(app.center->GetObserverCount(1), 1);
    EXPECT_EQ(app.center->SendNotification(1, nullptr, nullptr), 2);
    app.center->RemoveNotificationsMatching(1);
    EXPECT_EQ(app.center->SendNotification(1, nullptr, nullptr), 0);
    r->Release();
}

TEST(UIKNotifications, APostFromAHandlerWaitsForTheNextDispatch) {
    FakeApp app;
    std::vector<std::string> log;
    auto* r = new Recorder(&log);
    app.center->AddObserver(r, 30);
    app.center->AddObserver(r, 31);
    r->during = [&](CUIKNotification* n) {
        if (n->GetNotificationID() == 30) app.center->SendNotificationAsynch(31, nullptr, nullptr);
    };
    app.center->SendNotificationAsynch(30, nullptr, nullptr);
    EXPECT_EQ(app.center->DispatchAsynchronousNotifications(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"r:30"}));
    EXPECT_EQ(QueuedIds(app.center), (std::vector<std::uint32_t>{31}));
    app.center->DispatchAsynchronousNotifications();
    EXPECT_EQ(log, (std::vector<std::string>{"r:30", "r:31"}));
    EXPECT_EQ(app.center->GetQueuedCount(), 0);
    r->Release();
}

// Each delivery keeps its own place in the list: handlers that change the
// list or send the same id again take nothing from the delivery under way.
TEST(UIKNotifications, HandlersChangingTheListDoNotStopTheDelivery) {
    struct Case {
        const char* what;
        std::function<void(FakeApp&, std::vector<Recorder*>&)> firstHandler;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"the first removes itself",
         [](FakeApp& app, std::vector<Recorder*>& r) { app.center->RemoveObserver(r[0], 40); },
         {"a:40", "b:40", "c:40"}},
        {"the first removes the second",
         [](FakeApp& app, std::vector<Recorder*>& r) { app.center->RemoveObserver(r[1], 40); },
         {"a:40", "c:40"}},
        {"the first destroys itself",
         [](FakeApp&, std::vector<Recorder*>& r) {
             r[0]->Release();
             r[0] = nullptr;
         },
         {"a:40", "b:40", "c:40"}},
        {"the first registers a newcomer",
         [](FakeApp& app, std::vector<Recorder*>& r) { app.center->AddObserver(r[3], 40); },
         {"a:40", "b:40", "c:40", "d:40"}},
        {"the first sends the same id again",
         [](FakeApp& app, std::vector<Recorder*>&) { app.center->SendNotification(40, nullptr, nullptr); },
         {"a:40", "a:40", "b:40", "c:40", "b:40", "c:40"}},
    };
    for (const Case& c : cases) {
        FakeApp app;
        std::vector<std::string> log;
        std::vector<Recorder*> r = {new Recorder(&log, "a"), new Recorder(&log, "b"), new Recorder(&log, "c"),
                                    new Recorder(&log, "d")};
        for (int i = 0; i < 3; ++i) app.center->AddObserver(r[i], 40);
        bool fired = false;
        r[0]->during = [&](CUIKNotification*) {
            if (fired) return;
            fired = true;
            c.firstHandler(app, r);
        };
        app.center->SendNotification(40, nullptr, nullptr);
        EXPECT_EQ(log, c.heard) << c.what;
        for (Recorder* x : r)
            if (x) x->Release();
    }
}

TEST(UIKNotifications, TheCenterReleasesWhatIsStillQueued) {
    auto* app = new FakeApp;
    auto* n = new CUIKNotification(3, nullptr, nullptr);
    app->center->SendNotificationAsynch(n);
    EXPECT_EQ(n->GetRefCount(), 2);
    delete app;
    EXPECT_EQ(n->GetRefCount(), 1);
    CUIKNotification copy(*n);
    EXPECT_NE(copy.GetID(), n->GetID());
    EXPECT_EQ(copy.GetNotificationID(), 3u);
    n->Release();
}

// A receiver leaves every center when it goes, the application's or not, so
// that no send reaches it afterwards.
TEST(UIKNotifications, AReceiverLeavesEveryCenterWhenItGoes) {
    FakeApp app;
    auto* own = new CUIKNotificationCenter;
    std::vector<std::string> log;
    auto* gone = new Recorder(&log, "gone", 1);
    auto* stays = new Recorder(&log, "stays", 2);
    for (CUIKNotificationCenter* c : {app.center, own}) {
        c->AddObserver(gone, 50);
        c->AddObserver(stays, 50);
    }
    gone->Release();
    EXPECT_EQ(own->GetObserverCount(50), 1);
    EXPECT_EQ(app.center->GetObserverCount(50), 1);
    EXPECT_EQ(own->SendNotification(50, nullptr, nullptr), 2);
    EXPECT_EQ(app.center->SendNotification(50, nullptr, nullptr), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"stays:50", "stays:50"}));
    own->Release();
    stays->Release();  // after its center went: nothing left to leave
}

// Sends by id fill one notification again and again; a handler that keeps
// the one it was given keeps it as it was, and the next send has its own.
// Every send by id makes a notification of its own, a UI object under a
// fresh id, gone after the send unless a handler keeps it.
TEST(UIKNotifications, EverySendByIdIsANotificationOfItsOwn) {
    FakeApp app;
    auto* r = new Recorder;
    app.center->AddObserver(r, 60);
    app.center->AddObserver(r, 61);
    std::vector<int> ids;
    CUIKNotification* kept = nullptr;
    r->during = [&](CUIKNotification* n) {
        ids.push_back(n->GetID());
        EXPECT_EQ(TheObjectManager.GetObject(n->GetID()), n) << "a registered UI object";
        if (!kept) {
            kept = n;
            n->AddRef();
        }
    };
    int marker = 0;
    app.center->SendNotification(60, nullptr, &marker);
    app.center->SendNotification(61, nullptr, nullptr);
    app.center->SendNotificationTo(UIK_CLASS_OBJECT, 61, nullptr, nullptr);
    app.center->SendNotificationTo(r, 61, nullptr, nullptr);
    ASSERT_EQ(ids.size(), 4u);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]) << "a fresh id for each send";
    EXPECT_EQ(TheObjectManager.GetObject(ids[1]), nullptr) << "gone after its send";
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetNotificationID(), 60u);
    EXPECT_EQ(kept->GetData(), &marker);
    EXPECT_EQ(kept->Release(), 0);
    r->Release();
}
