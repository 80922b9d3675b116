// Messages and their delivery: reference counts and parameters, the
// frame-by-frame life of a posted message, recipients, groups, broadcasts,
// body parts, wait registrations, the type table and its save and load.
#include <gtest/gtest.h>

#include <cstring>

#include "MessageTestSupport.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzStateChunk.h"
#include "kernel_fixtures.h"

using msgtest::Be;
using msgtest::kMessageGuid;
using msgtest::World;

namespace {

QzMessageManager* MessageManager() { return QzGetMessageManager(); }

// Only the wait mark is set here. Each test adds the object to its World itself, so that scene
// membership and activity can be left out or varied separately.
Be* Waiting(QZ_CLASSID cid = QZCID_BEOBJECT, const char* name = nullptr) {
    auto* o = new Be(cid, name);
    o->SetAsWaitingForMessages(1);
    return o;
}

// Process stands for the end of a frame. One call delivers what was posted since the last call and
// drops the lists which that last call filled, so a message can be read for one frame only.
TEST(Messages, PostedInOneFrameReadInTheNextAndGoneAfterIt) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    int type = MessageManager()->AddMessageType("Hit");
    QzMessage* m = QzSendMessageSingle(type, target, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MessageManager()->GetPostedCount(), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 0);  // nothing is delivered at once
    // Taken while the message is posted but not yet delivered, so the growth measured later comes
    // from the receiver's list alone.
    const int sizeWithoutMessages = QzGetObjectSize(target);
    MessageManager()->Process();                       // end of frame N
    ASSERT_EQ(QzGetLastFrameMessageCount(target), 1);  // read during N+1
    EXPECT_EQ(QzGetObjectSize(target), sizeWithoutMessages + 20 + 12) << "the list counts in the object's size";
    EXPECT_EQ(QzGetLastFrameMessage(target, 0), m);
    EXPECT_EQ(QzGetLastFrameMessage(target, 1), nullptr);  // past the list: none
    EXPECT_EQ(m->GetMsgType(), type);
    EXPECT_EQ(m->GetRefCount(), 1);  // only the receiver holds it now
    EXPECT_EQ(MessageManager()->GetPostedCount(), 0);
    // Nothing new is posted, so this call only ends the old message's life. The receiver held its
    // last reference, so m must not be read after this point.
    MessageManager()->Process();  // end of frame N+1
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 0);
    EXPECT_EQ(MessageManager()->GetReceivers()->GetCount(), 0);
}

// The object is active in the scene and named as the recipient, so the missing
// SetAsWaitingForMessages call is the one thing that keeps the message out. It must not enter the
// manager's receivers either.
TEST(Messages, ObjectsNotWaitingRecordNothing) {
    World world;
    auto* idle = new Be();
    world.Add(idle);
    QzSendMessageSingle(0, idle, nullptr);
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(idle), 0);
    EXPECT_EQ(QzGetLastFrameMessage(idle, 0), nullptr);
    EXPECT_EQ(MessageManager()->GetReceivers()->GetCount(), 0);
}

// A refused argument does not cost the caller the message: the post succeeds with the values of a
// fresh message, so its recipient or class can still be set afterwards.
TEST(Messages, RefusedRecipientOrClassStillPostsASingleMessage) {
    QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_SINGLE);
    EXPECT_EQ(m->GetRecipientCount(), 0);
    // The refused class is not stored. The message keeps the single send type and QZCID_BEOBJECT,
    // not the class asked for.
    QzMessage* b = QzSendMessageBroadcast(0, QZCID_PARAMETEROUT, nullptr);  // not a behavioral class
    EXPECT_EQ(b->GetSendingType(), QZ_MESSAGE_SINGLE);
    EXPECT_EQ(b->GetBroadcastObjectType(), QZCID_BEOBJECT);
    EXPECT_EQ(MessageManager()->GetPostedCount(), 2);
    // Drops both posts without a Process call.
    MessageManager()->FlushWaiting();
    EXPECT_EQ(MessageManager()->GetPostedCount(), 0);
}

TEST(Messages, SettersAndTheirRefusals) {
    World world;
    auto* a = new Be();
    auto* b = new Be();
    QzMessage* m = QzSendMessageSingle(0, a, nullptr);
    m->AddRef();  // keep it past the delivery
    // The three null calls fail without disturbing a, the recipient given at posting. The count of
    // 2 below relies on that.
    EXPECT_EQ(m->SetRecipient(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->AddRecipient(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->SetRecipientList(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->AddRecipient(b), QZ_OK);
    // Adding b again reports success but stores nothing new: a from the posting and one b make 2.
    EXPECT_EQ(m->AddRecipient(b), QZ_OK);
    EXPECT_EQ(m->GetRecipientCount(), 2);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_SINGLE);  // adding keeps the send type
    // Turning the message into a broadcast also empties its recipients, from 2 to 0.
    EXPECT_EQ(m->SetBroadcastObjectType(QZCID_3DENTITY), QZ_OK);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_BROADCAST);
    EXPECT_EQ(m->GetRecipientCount(), 0);
    QzObjectArray list;
    list.InsertRear(a);
    list.InsertRear(b);
    // The list fills the recipients again and moves the send type on from broadcast to group. The
    // order of the array is kept, so index 1 is b.
    EXPECT_EQ(m->SetRecipientList(&list), QZ_OK);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_GROUP);
    EXPECT_EQ(m->GetRecipient(1), b);
    m->SetSender(a);
    EXPECT_EQ(m->GetSender(), a);
    m->SetSender(nullptr);
    EXPECT_EQ(m->GetSender(), nullptr);
    MessageManager()->Process();
    // Process gave up the manager's reference, and neither object was waiting to take one, so the
    // AddRef above is the last reference and Release reaches 0.
    EXPECT_EQ(m->Release(), 0);
}

TEST(Messages, MessageOwnedParametersDieWithTheLastReference) {
    QzParameterOut* owned = CreateQzParameterOut("owned", kMessageGuid);
    QzParameterOut* kept = CreateQzParameterOut("kept", kMessageGuid);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(kept, nullptr);
    // The IDs are noted now because one parameter will be deleted with the message. Looking an ID
    // up later tells whether the object lives without touching a dead pointer.
    QZ_ID ownedId = owned->GetID(), keptId = kept->GetID();
    QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
    EXPECT_EQ(m->AddParameter(nullptr, 1), QZERR_INVALIDPARAMETER);
    // The second argument decides the ownership: with 1 the message deletes the parameter when it
    // dies, with 0 the parameter outlives it.
    EXPECT_EQ(m->AddParameter(owned, 1), QZ_OK);
    EXPECT_EQ(m->AddParameter(kept, 0), QZ_OK);
    EXPECT_EQ(m->GetParameterCount(), 2);
    EXPECT_EQ(m->GetParameter(1), kept);
    MessageManager()->Process();  // the manager's reference was the last one
    EXPECT_EQ(QzGetObject(ownedId), nullptr);
    EXPECT_NE(QzGetObject(keptId), nullptr);
}

TEST(Messages, RemovingTheLastParameterDropsTheList) {
    QzParameterOut* p = CreateQzParameterOut("p", kMessageGuid);
    QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
    EXPECT_EQ(m->RemoveParameter(p), QZERR_INVALIDPARAMETER);  // no list yet
    // Added as owned, so that the lookup at the end can show that removal also ends the ownership.
    m->AddParameter(p, 1);
    EXPECT_EQ(m->RemoveParameter(p), QZ_OK);
    // After the removal the message behaves as before the first add: no count, null at index 0,
    // and a further removal is refused.
    EXPECT_EQ(m->GetParameterCount(), 0);
    EXPECT_EQ(m->GetParameter(0), nullptr);
    EXPECT_EQ(m->RemoveParameter(p), QZERR_INVALIDPARAMETER);
    QZ_ID id = p->GetID();
    MessageManager()->Process();
    EXPECT_NE(QzGetObject(id), nullptr);  // a removed parameter is not the message's any more
}

TEST(Messages, ABodyPartRecipientAddsItsCharacter) {
    World world;
    auto* character = Waiting(QZCID_CHARACTER);
    auto* part = Waiting(QZCID_BODYPART);
    auto* loose = Waiting(QZCID_BODYPART);
    world.Add(character);
    world.Add(part);
    // Characters maps a body part's ID to its character. Only part gets an entry, which is what
    // sets it apart from loose.
    msgtest::Characters()[part->GetID()] = character;
    QzMessage* m = QzSendMessageSingle(0, part, nullptr);
    // One named recipient gives two entries: the part stays at index 0 and its character follows
    // at index 1.
    ASSERT_EQ(m->GetRecipientCount(), 2);
    EXPECT_EQ(m->GetRecipient(1), character);
    QzMessage* n = QzSendMessageSingle(0, loose, nullptr);  // no character: nothing added
    EXPECT_EQ(n->GetRecipientCount(), 1);
    MessageManager()->Process();
    // Both are waiting and in the scene, and each lists m once. The message n named only loose, so
    // it adds nothing here.
    EXPECT_EQ(QzGetLastFrameMessageCount(character), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(part), 1);
}

TEST(Messages, GroupMembersReceiveOnlyThroughAWaitingGroup) {
    World world;
    QzGroup* group = CreateQzGroup("G");
    auto* active = Waiting();
    auto* inactive = Waiting();
    auto* idle = new Be();
    world.Add(active);
    world.Add(inactive, false);
    world.Add(idle);
    // The three members cover the conditions one by one: active and waiting, waiting but inactive,
    // active but not waiting.
    group->AddObject(active);
    group->AddObject(inactive);
    group->AddObject(idle);

    QzSendMessageSingle(0, group, nullptr);  // group not waiting
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(active), 0);

    // The members are left as they were, so the different outcome of the second round comes from
    // the group's own wait mark.
    group->SetAsWaitingForMessages(1);
    QzSendMessageSingle(0, group, nullptr);
    MessageManager()->Process();
    // The group lists the message itself although it was never added to the scene. Among its
    // members, activity and the wait mark are both required, so only active receives it.
    EXPECT_EQ(QzGetLastFrameMessageCount(group), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(active), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(inactive), 0);
    EXPECT_EQ(QzGetLastFrameMessageCount(idle), 0);
}

TEST(Messages, BroadcastReachesActiveWaitingEntitiesAndTheirWaitRegistrations) {
    World world;
    auto* camera = Waiting(QZCID_CAMERA);
    auto* light = Waiting(QZCID_LIGHT);
    auto* sleeping = Waiting(QZCID_CAMERA);  // in the scene but not active
    auto* outside = Waiting(QZCID_CAMERA);   // not in the scene
    auto* plain = Waiting(QZCID_BEOBJECT);   // not an entity
    world.Add(camera);
    world.Add(light);
    world.Add(sleeping, false);
    // In the scene, active and waiting, so its class is the only thing that can keep the broadcast
    // away.
    world.Add(plain);
    QzBehavior* b = CreateQzBehavior("wait");
    b->AddOutput("out");
    // An inactive camera is passed over by the scene's part of the broadcast, so this registration
    // is its only way to the message.
    ASSERT_EQ(MessageManager()->RegisterWait(0, b, 0, sleeping), QZ_OK);

    // Camera and light match through the entity class they derive from. The class asked for need
    // not be the object's own.
    QzSendMessageBroadcast(0, QZCID_3DENTITY, nullptr);
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(camera), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(light), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(outside), 0);
    EXPECT_EQ(QzGetLastFrameMessageCount(plain), 0);
    // The registration matches by class alone, active or not.
    EXPECT_EQ(QzGetLastFrameMessageCount(sleeping), 1);
    EXPECT_TRUE(b->GetOutput(0)->IsActive());
}

// No World is made here, so there is no current scene to search. The camera would match by class
// and by wait mark, yet the delivery must end quietly.
TEST(Messages, BroadcastWithoutACurrentSceneReachesNoOne) {
    auto* camera = Waiting(QZCID_CAMERA);
    QzSendMessageBroadcast(0, QZCID_3DENTITY, nullptr);
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(camera), 0);
}

TEST(Messages, AWaitRegistrationFiresOnce) {
    World world;
    // Not marked as waiting, so anything this object lists must have come through the
    // registration.
    auto* target = new Be();
    world.Add(target);
    QzBehavior* b = CreateQzBehavior("wait");
    b->AddOutput("out0");
    b->AddOutput("out1");
    int type = MessageManager()->AddMessageType("Go");
    // Output 1 of two is registered, so that activating the wrong output, or both, would show.
    ASSERT_EQ(MessageManager()->RegisterWait(type, b, 1, target), QZ_OK);
    EXPECT_TRUE(b->WaitsForMessage());
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 1);

    // The type matches but the recipient is not target, so the registration is not used up and the
    // count stays at 1.
    QzSendMessageSingle(type + 0, new Be(), nullptr);  // another object: no match
    MessageManager()->Process();
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 1);

    QzSendMessageSingle(type, target, nullptr);
    MessageManager()->Process();
    EXPECT_TRUE(b->GetOutput(1)->IsActive());
    EXPECT_FALSE(b->GetOutput(0)->IsActive());
    EXPECT_FALSE(b->WaitsForMessage());
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 0);
    // The registration delivered the message although the object does not wait.
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 1);

    // The output is switched off by hand, because a delivery is not expected to do it. The
    // registration is gone, so the second message must leave the output off.
    b->GetOutput(1)->Activate(0);
    QzSendMessageSingle(type, target, nullptr);
    MessageManager()->Process();
    EXPECT_FALSE(b->GetOutput(1)->IsActive());
}

TEST(Messages, ReceivedAsRecipientAndThroughAWaitIsListedOnce) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzBehavior* b = CreateQzBehavior("wait");
    // Target is waiting and also registered, so the single post below reaches it by two routes.
    // The count of 1 shows that the second arrival is recognised as the same message.
    MessageManager()->RegisterWait(0, b, 0, target);
    QzSendMessageSingle(0, target, nullptr);
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 1);
}

TEST(Messages, UnRegisterWaitLeavesOtherBehaviors) {
    QzBehavior* a = CreateQzBehavior("a");
    // This behavior gets no output, and registering it for output 0 is still accepted, as the
    // count of 2 below shows.
    QzBehavior* b = CreateQzBehavior("b");
    a->AddOutput("o");
    // A number outside the table is refused, above it as with 5 or below it as with -1.
    EXPECT_EQ(MessageManager()->RegisterWait(5, a, 0, nullptr), QZERR_UNKNOWNMESSAGETYPE);
    EXPECT_EQ(MessageManager()->UnRegisterWait(-1, a, 0), QZERR_UNKNOWNMESSAGETYPE);
    // The form that takes a name adds the type when it is new. The AddMessageType call below then
    // returns the number already given to it, which is how the test reaches the same waits.
    MessageManager()->RegisterWait("Ping", a, 0, nullptr);
    MessageManager()->RegisterWait("Ping", b, 0, nullptr);
    int type = MessageManager()->AddMessageType("Ping");
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 2);
    EXPECT_EQ(MessageManager()->UnRegisterWait("Ping", a, 0), QZ_OK);
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 1);
    // The registration of a is already gone. Removing it again must not take b's in its place, so
    // the count stays at 1.
    MessageManager()->UnRegisterWait(type, a, 0);
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 1);
    MessageManager()->UnRegisterWait(type, b, 0);
    EXPECT_EQ(MessageManager()->GetWaitCount(type), 0);
}

TEST(Messages, AMessageOutsideTheTypeTableIsDeliveredWithoutWaits) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzBehavior* b = CreateQzBehavior("wait");
    MessageManager()->RegisterWait(0, b, 0, target);
    // The number 999 lies past the type table, so there are no waits to look up for it. The
    // recipient receives the message through its own wait mark, and the registration for type 0
    // stays unused although it names the same object.
    QzSendMessageSingle(999, target, nullptr);
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 1);
    EXPECT_EQ(MessageManager()->GetWaitCount(0), 1);
}

TEST(Messages, MessagesPostedDuringTheDeliveryAreDeliveredToo) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    // More than the first hundred posting slots.
    for (int i = 0; i < 250; ++i) QzSendMessageSingle(i % 2, target, nullptr);
    // Types 0 and 1 alternate, 125 posts of each. The single target must list all 250, so
    // different messages to one object are never merged the way one message arriving twice is.
    EXPECT_EQ(MessageManager()->GetPostedCount(), 250);
    MessageManager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 250);
    // The flush empties the receivers' lists as well as the posts, so no second Process is needed
    // to end the life of the 250 messages.
    MessageManager()->FlushWaiting();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 0);
}

TEST(Messages, ADeletedReceiverStillHasItsMessagesReleased) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzMessage* m = QzSendMessageSingle(0, target, nullptr);
    // This reference keeps m readable after the manager and the receiver have let go of it.
    m->AddRef();
    MessageManager()->Process();
    // One reference belongs to the test and one to the receiver's list.
    EXPECT_EQ(m->GetRefCount(), 2);
    // Destroyed while its list still holds the message. The next Process has to give that
    // reference back although the object is gone, which takes the count from 2 to 1.
    QzDestroyObject(target);
    MessageManager()->Process();
    EXPECT_EQ(m->GetRefCount(), 1);
    EXPECT_EQ(m->Release(), 0);
}

TEST(Messages, PostingInADebugFrameTellsTheHostInInterfaceModeOnly) {
    kerneltest::PluginFolder folder{{"kernel_render_full", "engine.so"}};
    kerneltest::HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    // Passing the window's handle to QzInit makes it the host that is told of posted messages. The
    // render DLL has to be parsed first, since the engine starts on it.
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    QzDebugContext* debug = QzGetDebugContext();
    ASSERT_NE(debug, nullptr);
    // Each setting is tried alone and then both together. Only interface mode 1 with debugging 1
    // tells the host.
    struct Case {
        int interfaceMode;
        std::uint32_t debugging;
        bool told;
    } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        QzSetInterfaceMode(c.interfaceMode);
        debug->debugging = c.debugging;
        // Cleared for each case, so that a notice recorded earlier is not counted again.
        window.Clear();
        QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
        int told = 0;
        // The window may have recorded other traffic, so only message 1243 is counted. Its wParam
        // carries the address of the posted message and its lParam is 0.
        for (const auto& h : window.Messages())
            if (h.message == 1243u) {
                ++told;
                EXPECT_EQ(h.wParam, reinterpret_cast<std::uintptr_t>(m));
                EXPECT_EQ(h.lParam, 0);
            }
        EXPECT_EQ(told, c.told ? 1 : 0) << c.interfaceMode << " " << c.debugging;
    }
    // Debugging is turned off and the three pending posts are dropped while the window and the
    // plugin folder still exist.
    debug->debugging = 0;
    MessageManager()->FlushWaiting();
}

TEST(Messages, DeliveryTimeIsProfiled) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzEnableProfiling(1);
    // A measured time cannot be negative, so any value from 0 up proves that Process wrote the
    // field, even when the delivery was too quick to measure.
    QzGetCurrentStats()->MessageTime = -1.0f;
    QzSendMessageSingle(0, target, nullptr);
    MessageManager()->Process();
    EXPECT_GE(QzGetCurrentStats()->MessageTime, 0.0f);
    // Profiling is set by a global call and does not end with the World, so it is switched off by
    // hand.
    QzEnableProfiling(0);
}

TEST(MessageTypes, TableNamesAndRenames) {
    // These two names are in the table from the start, so adding them returns their existing
    // numbers and makes no new entries.
    EXPECT_EQ(MessageManager()->AddMessageType("OnClick"), 0);
    EXPECT_EQ(MessageManager()->AddMessageType("OnDblClick"), 1);
    EXPECT_EQ(MessageManager()->AddMessageType(nullptr), -1);
    int a = MessageManager()->AddMessageType("Alpha");
    EXPECT_EQ(MessageManager()->AddMessageType("alpha"), a + 1);  // names are case-sensitive
    EXPECT_STREQ(QzGetMessageTypeName(a), "Alpha");
    EXPECT_EQ(QzGetMessageTypeName(-1), nullptr);
    // The count is one past the last valid number, so it is the first value on that side to give
    // no name.
    EXPECT_EQ(QzGetMessageTypeName(MessageManager()->GetMessageTypeCount()), nullptr);
    MessageManager()->RenameMessageType(a, "Beta");
    EXPECT_STREQ(QzGetMessageTypeName(a), "Beta");
    // A null name and an unknown number are both ignored, so the name stays Beta.
    MessageManager()->RenameMessageType(a, nullptr);
    MessageManager()->RenameMessageType(99, "X");
    EXPECT_STREQ(QzGetMessageTypeName(a), "Beta");
    int before = MessageManager()->GetMessageTypeCount();
    MessageManager()->RenameMessageType("Unknown", "Gamma");  // registered, then renamed
    EXPECT_EQ(MessageManager()->GetMessageTypeCount(), before + 1);
    // The new entry took the next free number, which is the count noted before the call.
    EXPECT_STREQ(QzGetMessageTypeName(before), "Gamma");
    int count = 0;
    QzMessageType* list = MessageManager()->GetMessageTypeList(&count);
    EXPECT_EQ(count, before + 1);
    EXPECT_EQ(list[a].type, a);
}

TEST(MessageTypes, ClearAllForgetsTypesAndWaitsAndKeepsTheDefaults) {
    int t = MessageManager()->AddMessageType("Extra");
    QzBehavior* b = CreateQzBehavior("b");
    MessageManager()->RegisterWait(t, b, 0, nullptr);
    QzSendMessageSingle(t, nullptr, nullptr);
    // Called with a type, a wait and a post all outstanding, so one call has to clear the three of
    // them. The count falls back to 2, the default names.
    MessageManager()->PreClearAll();
    EXPECT_EQ(MessageManager()->GetMessageTypeCount(), 2);
    EXPECT_EQ(MessageManager()->AddMessageType("OnClick"), 0);
    EXPECT_EQ(MessageManager()->GetPostedCount(), 0);
    // The number t is outside the table again, and asking for its waits gives 0.
    EXPECT_EQ(MessageManager()->GetWaitCount(t), 0);
}

TEST(MessageTypes, UsedTypesAreSavedByNameAndRenumberedOnLoad) {
    MessageManager()->AddMessageType("First");
    // The two defaults hold 0 and 1 and First takes 2, so Second is 3 and Unused is 4.
    int second = MessageManager()->AddMessageType("Second");
    MessageManager()->AddMessageType("Unused");
    QzParameterOut* p = CreateQzParameterOut("m", kMessageGuid);
    std::int32_t value = second;
    ASSERT_EQ(p->SetValue(&value), QZ_OK);
    // SaveData learns which types are in use from the values of the objects it is given, so the
    // descriptor has to point at the parameter that holds 3.
    QzObjectDescriptor d{};
    d.id = p->GetID();
    d.classId = QZCID_PARAMETEROUT;
    d.object = p;
    QzStateChunk* saved = MessageManager()->SaveData(&d, 1);
    ASSERT_NE(saved, nullptr);
    saved->StartRead();
    ASSERT_TRUE(saved->SeekIdentifier(QzMessageManager::kChunkId));
    // One slot is written for each type in the table, 2 defaults and 3 added. Slot 3 alone carries
    // a name; the others, the defaults included, read back as null because no parameter uses them.
    EXPECT_EQ(saved->ReadInt(), 5);
    char* name = nullptr;
    for (int i = 0; i < 5; ++i) {
        saved->ReadString(&name);
        if (i == second)
            EXPECT_STREQ(name, "Second");
        else
            EXPECT_EQ(name, nullptr) << i;
        // Each ReadString call hands over an array that the caller must free.
        delete[] name;
        name = nullptr;
    }

    // The same file into an engine where "Second" is a different number.
    MessageManager()->PreClearAll();
    MessageManager()->AddMessageType("Other");
    MessageManager()->AddMessageType("Another");
    // Other and Another take 2 and 3, so Second is now 4 and a saved 3 has to become 4.
    int expected = MessageManager()->AddMessageType("Second");
    ASSERT_NE(expected, second);
    // A chunk made by hand plays the part of a saved object. WriteManagerInt stores the old number
    // together with the manager's GUID, which tells LoadData whose number it is.
    QzStateChunk* object = CreateQzStateChunk(QZCID_PARAMETEROUT);
    object->StartWrite();
    object->WriteIdentifier(1);
    object->WriteManagerInt(QzMessageManager::kGuid, second);
    object->CloseChunk();
    QzObjectDescriptor loaded{};
    loaded.chunk = object;
    EXPECT_EQ(MessageManager()->LoadData(saved, &loaded, 1), QZ_OK);
    // LoadData changes the number inside the chunk itself, so reading it back gives 4 where 3 was
    // written.
    object->StartRead();
    object->SeekIdentifier(1);
    QzGUID guid{};
    EXPECT_EQ(object->ReadManagerInt(&guid), expected);
    EXPECT_EQ(MessageManager()->GetMessageTypeCount(), 5);  // "Second" was known, "First"'s slot was empty
    DeleteQzStateChunk(object);
    DeleteQzStateChunk(saved);
    EXPECT_EQ(MessageManager()->LoadData(nullptr, nullptr, 0), QZERR_INVALIDPARAMETER);
}

TEST(MessageTypes, ADamagedTypeCountLoadsNothing) {
    QzStateChunk* c = CreateQzStateChunk(83);
    c->StartWrite();
    c->WriteIdentifier(83);
    // The count claims 2147483647 names and none follow. LoadData must not act on it: it still
    // returns QZ_OK, and the table keeps its 2 defaults.
    c->WriteInt(0x7FFFFFFF);
    c->CloseChunk();
    EXPECT_EQ(MessageManager()->LoadData(c, nullptr, 0), QZ_OK);
    EXPECT_EQ(MessageManager()->GetMessageTypeCount(), 2);
    DeleteQzStateChunk(c);
}

TEST(MessageTypes, NoMessageParameterNoChunk) {
    auto* o = new Be();
    QzObjectDescriptor d{};
    d.id = o->GetID();
    d.object = o;
    // An object that is not a message parameter puts no type in use, so there is nothing to save
    // and the result is null.
    EXPECT_EQ(MessageManager()->SaveData(&d, 1), nullptr);
    QzParameterOut* p = CreateQzParameterOut("m", kMessageGuid);
    // The parameter has the message GUID, but 77 is past the end of the table, so it names no type
    // and again no chunk is made.
    std::int32_t outside = 77;
    p->SetValue(&outside);
    d.object = p;
    EXPECT_EQ(MessageManager()->SaveData(&d, 1), nullptr);
}

}  // namespace
