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
using msgtest::World;

namespace {

constexpr QzGUID kMessageParameterGuid{0x03881E12, 0x5BA34E2B};

QzMessageManager* Manager() { return QzGetMessageManager(); }

Be* Waiting(QZ_CLASSID cid = QZCID_BEOBJECT, const char* name = nullptr) {
    auto* o = new Be(cid, name);
    o->SetAsWaitingForMessages(1);
    return o;
}

TEST(Messages, PostedInOneFrameReadInTheNextAndGoneAfterIt) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    int type = Manager()->AddMessageType("Hit");
    QzMessage* m = QzSendMessageSingle(type, target, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Manager()->GetPostedCount(), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 0);  // nothing is delivered at once
    Manager()->Process();                              // end of frame N
    ASSERT_EQ(QzGetLastFrameMessageCount(target), 1);  // read during N+1
    EXPECT_EQ(QzGetLastFrameMessage(target, 0), m);
    EXPECT_EQ(m->GetMsgType(), type);
    EXPECT_EQ(m->GetRefCount(), 1);  // only the receiver holds it now
    EXPECT_EQ(Manager()->GetPostedCount(), 0);
    Manager()->Process();  // end of frame N+1
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 0);
    EXPECT_EQ(Manager()->GetReceivers()->GetCount(), 0);
}

TEST(Messages, ObjectsNotWaitingRecordNothing) {
    World world;
    auto* idle = new Be();
    world.Add(idle);
    QzSendMessageSingle(0, idle, nullptr);
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(idle), 0);
    EXPECT_EQ(Manager()->GetReceivers()->GetCount(), 0);
}

TEST(Messages, RefusedRecipientOrClassStillPostsASingleMessage) {
    QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_SINGLE);
    EXPECT_EQ(m->GetRecipientCount(), 0);
    QzMessage* b = QzSendMessageBroadcast(0, QZCID_PARAMETEROUT, nullptr);  // not a behavioral class
    EXPECT_EQ(b->GetSendingType(), QZ_MESSAGE_SINGLE);
    EXPECT_EQ(b->GetBroadcastObjectType(), QZCID_BEOBJECT);
    EXPECT_EQ(Manager()->GetPostedCount(), 2);
    Manager()->FlushWaiting();
    EXPECT_EQ(Manager()->GetPostedCount(), 0);
}

TEST(Messages, SettersAndTheirRefusals) {
    World world;
    auto* a = new Be();
    auto* b = new Be();
    QzMessage* m = QzSendMessageSingle(0, a, nullptr);
    m->AddRef();  // keep it past the delivery
    EXPECT_EQ(m->SetRecipient(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->AddRecipient(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->SetRecipientList(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->AddRecipient(b), QZ_OK);
    EXPECT_EQ(m->AddRecipient(b), QZ_OK);
    EXPECT_EQ(m->GetRecipientCount(), 2);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_SINGLE);  // adding keeps the send type
    EXPECT_EQ(m->SetBroadcastObjectType(QZCID_3DENTITY), QZ_OK);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_BROADCAST);
    EXPECT_EQ(m->GetRecipientCount(), 0);
    QzObjectArray list;
    list.InsertRear(a);
    list.InsertRear(b);
    EXPECT_EQ(m->SetRecipientList(&list), QZ_OK);
    EXPECT_EQ(m->GetSendingType(), QZ_MESSAGE_GROUP);
    EXPECT_EQ(m->GetRecipient(1), b);
    m->SetSender(a);
    EXPECT_EQ(m->GetSender(), a);
    m->SetSender(nullptr);
    EXPECT_EQ(m->GetSender(), nullptr);
    Manager()->Process();
    EXPECT_EQ(m->Release(), 0);
}

TEST(Messages, MessageOwnedParametersDieWithTheLastReference) {
    QzParameterOut* owned = CreateQzParameterOut("owned", kMessageParameterGuid);
    QzParameterOut* kept = CreateQzParameterOut("kept", kMessageParameterGuid);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(kept, nullptr);
    QZ_ID ownedId = owned->GetID(), keptId = kept->GetID();
    QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
    EXPECT_EQ(m->AddParameter(nullptr, 1), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->AddParameter(owned, 1), QZ_OK);
    EXPECT_EQ(m->AddParameter(kept, 0), QZ_OK);
    EXPECT_EQ(m->GetParameterCount(), 2);
    EXPECT_EQ(m->GetParameter(1), kept);
    Manager()->Process();  // the manager's reference was the last one
    EXPECT_EQ(QzGetObject(ownedId), nullptr);
    EXPECT_NE(QzGetObject(keptId), nullptr);
}

TEST(Messages, RemovingTheLastParameterDropsTheList) {
    QzParameterOut* p = CreateQzParameterOut("p", kMessageParameterGuid);
    QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
    EXPECT_EQ(m->RemoveParameter(p), QZERR_INVALIDPARAMETER);  // no list yet
    m->AddParameter(p, 1);
    EXPECT_EQ(m->RemoveParameter(p), QZ_OK);
    EXPECT_EQ(m->GetParameterCount(), 0);
    EXPECT_EQ(m->GetParameter(0), nullptr);
    EXPECT_EQ(m->RemoveParameter(p), QZERR_INVALIDPARAMETER);
    QZ_ID id = p->GetID();
    Manager()->Process();
    EXPECT_NE(QzGetObject(id), nullptr);  // a removed parameter is not the message's any more
}

TEST(Messages, ABodyPartRecipientAddsItsCharacter) {
    World world;
    auto* character = Waiting(QZCID_CHARACTER);
    auto* part = Waiting(QZCID_BODYPART);
    auto* loose = Waiting(QZCID_BODYPART);
    world.Add(character);
    world.Add(part);
    msgtest::Characters()[part->GetID()] = character;
    QzMessage* m = QzSendMessageSingle(0, part, nullptr);
    ASSERT_EQ(m->GetRecipientCount(), 2);
    EXPECT_EQ(m->GetRecipient(1), character);
    QzMessage* n = QzSendMessageSingle(0, loose, nullptr);  // no character: nothing added
    EXPECT_EQ(n->GetRecipientCount(), 1);
    Manager()->Process();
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
    group->AddObject(active);
    group->AddObject(inactive);
    group->AddObject(idle);

    QzSendMessageSingle(0, group, nullptr);  // group not waiting
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(active), 0);

    group->SetAsWaitingForMessages(1);
    QzSendMessageSingle(0, group, nullptr);
    Manager()->Process();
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
    world.Add(plain);
    QzBehavior* b = CreateQzBehavior("wait");
    b->AddOutput("out");
    ASSERT_EQ(Manager()->RegisterWait(0, b, 0, sleeping), QZ_OK);

    QzSendMessageBroadcast(0, QZCID_3DENTITY, nullptr);
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(camera), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(light), 1);
    EXPECT_EQ(QzGetLastFrameMessageCount(outside), 0);
    EXPECT_EQ(QzGetLastFrameMessageCount(plain), 0);
    // The registration matches by class alone, active or not.
    EXPECT_EQ(QzGetLastFrameMessageCount(sleeping), 1);
    EXPECT_TRUE(b->GetOutput(0)->IsActive());
}

TEST(Messages, BroadcastWithoutACurrentSceneReachesNoOne) {
    auto* camera = Waiting(QZCID_CAMERA);
    QzSendMessageBroadcast(0, QZCID_3DENTITY, nullptr);
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(camera), 0);
}

TEST(Messages, AWaitRegistrationFiresOnce) {
    World world;
    auto* target = new Be();
    world.Add(target);
    QzBehavior* b = CreateQzBehavior("wait");
    b->AddOutput("out0");
    b->AddOutput("out1");
    int type = Manager()->AddMessageType("Go");
    ASSERT_EQ(Manager()->RegisterWait(type, b, 1, target), QZ_OK);
    EXPECT_TRUE(b->WaitsForMessage());
    EXPECT_EQ(Manager()->GetWaitCount(type), 1);

    QzSendMessageSingle(type + 0, new Be(), nullptr);  // another object: no match
    Manager()->Process();
    EXPECT_EQ(Manager()->GetWaitCount(type), 1);

    QzSendMessageSingle(type, target, nullptr);
    Manager()->Process();
    EXPECT_TRUE(b->GetOutput(1)->IsActive());
    EXPECT_FALSE(b->GetOutput(0)->IsActive());
    EXPECT_FALSE(b->WaitsForMessage());
    EXPECT_EQ(Manager()->GetWaitCount(type), 0);
    // The registration delivered the message although the object does not wait.
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 1);

    b->GetOutput(1)->Activate(0);
    QzSendMessageSingle(type, target, nullptr);
    Manager()->Process();
    EXPECT_FALSE(b->GetOutput(1)->IsActive());
}

TEST(Messages, ReceivedAsRecipientAndThroughAWaitIsListedOnce) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzBehavior* b = CreateQzBehavior("wait");
    Manager()->RegisterWait(0, b, 0, target);
    QzSendMessageSingle(0, target, nullptr);
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 1);
}

TEST(Messages, UnRegisterWaitLeavesOtherBehaviors) {
    QzBehavior* a = CreateQzBehavior("a");
    QzBehavior* b = CreateQzBehavior("b");
    a->AddOutput("o");
    EXPECT_EQ(Manager()->RegisterWait(5, a, 0, nullptr), QZERR_UNKNOWNMESSAGETYPE);
    EXPECT_EQ(Manager()->UnRegisterWait(-1, a, 0), QZERR_UNKNOWNMESSAGETYPE);
    Manager()->RegisterWait("Ping", a, 0, nullptr);
    Manager()->RegisterWait("Ping", b, 0, nullptr);
    int type = Manager()->AddMessageType("Ping");
    EXPECT_EQ(Manager()->GetWaitCount(type), 2);
    EXPECT_EQ(Manager()->UnRegisterWait("Ping", a, 0), QZ_OK);
    EXPECT_EQ(Manager()->GetWaitCount(type), 1);
    Manager()->UnRegisterWait(type, a, 0);
    EXPECT_EQ(Manager()->GetWaitCount(type), 1);
    Manager()->UnRegisterWait(type, b, 0);
    EXPECT_EQ(Manager()->GetWaitCount(type), 0);
}

TEST(Messages, AMessageOutsideTheTypeTableIsDeliveredWithoutWaits) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzBehavior* b = CreateQzBehavior("wait");
    Manager()->RegisterWait(0, b, 0, target);
    QzSendMessageSingle(999, target, nullptr);
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 1);
    EXPECT_EQ(Manager()->GetWaitCount(0), 1);
}

TEST(Messages, MessagesPostedDuringTheDeliveryAreDeliveredToo) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    // More than the first hundred posting slots.
    for (int i = 0; i < 250; ++i) QzSendMessageSingle(i % 2, target, nullptr);
    EXPECT_EQ(Manager()->GetPostedCount(), 250);
    Manager()->Process();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 250);
    Manager()->FlushWaiting();
    EXPECT_EQ(QzGetLastFrameMessageCount(target), 0);
}

TEST(Messages, ADeletedReceiverStillHasItsMessagesReleased) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzMessage* m = QzSendMessageSingle(0, target, nullptr);
    m->AddRef();
    Manager()->Process();
    EXPECT_EQ(m->GetRefCount(), 2);
    QzDestroyObject(target);
    Manager()->Process();
    EXPECT_EQ(m->GetRefCount(), 1);
    EXPECT_EQ(m->Release(), 0);
}

TEST(Messages, PostingInADebugFrameTellsTheHostInInterfaceModeOnly) {
    kerneltest::PluginFolder folder{{"kernel_render_full", "engine.so"}};
    kerneltest::HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    QzDebugContext* debug = QzGetDebugContext();
    ASSERT_NE(debug, nullptr);
    struct Case {
        int interfaceMode;
        std::uint32_t debugging;
        bool told;
    } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        QzSetInterfaceMode(c.interfaceMode);
        debug->debugging = c.debugging;
        window.Clear();
        QzMessage* m = QzSendMessageSingle(0, nullptr, nullptr);
        int told = 0;
        for (const auto& h : window.Messages())
            if (h.message == 1243u) {
                ++told;
                EXPECT_EQ(h.wParam, reinterpret_cast<std::uintptr_t>(m));
                EXPECT_EQ(h.lParam, 0);
            }
        EXPECT_EQ(told, c.told ? 1 : 0) << c.interfaceMode << " " << c.debugging;
    }
    debug->debugging = 0;
    Manager()->FlushWaiting();
}

TEST(Messages, DeliveryTimeIsProfiled) {
    World world;
    Be* target = Waiting();
    world.Add(target);
    QzEnableProfiling(1);
    QzGetCurrentStats()->MessageTime = -1.0f;
    QzSendMessageSingle(0, target, nullptr);
    Manager()->Process();
    EXPECT_GE(QzGetCurrentStats()->MessageTime, 0.0f);
    QzEnableProfiling(0);
}

TEST(MessageTypes, TableNamesAndRenames) {
    EXPECT_EQ(Manager()->AddMessageType("OnClick"), 0);
    EXPECT_EQ(Manager()->AddMessageType("OnDblClick"), 1);
    EXPECT_EQ(Manager()->AddMessageType(nullptr), -1);
    int a = Manager()->AddMessageType("Alpha");
    EXPECT_EQ(Manager()->AddMessageType("alpha"), a + 1);  // names are case-sensitive
    EXPECT_STREQ(QzGetMessageTypeName(a), "Alpha");
    EXPECT_EQ(QzGetMessageTypeName(-1), nullptr);
    EXPECT_EQ(QzGetMessageTypeName(Manager()->GetMessageTypeCount()), nullptr);
    Manager()->RenameMessageType(a, "Beta");
    EXPECT_STREQ(QzGetMessageTypeName(a), "Beta");
    Manager()->RenameMessageType(a, nullptr);
    Manager()->RenameMessageType(99, "X");
    EXPECT_STREQ(QzGetMessageTypeName(a), "Beta");
    int before = Manager()->GetMessageTypeCount();
    Manager()->RenameMessageType("Unknown", "Gamma");  // registered, then renamed
    EXPECT_EQ(Manager()->GetMessageTypeCount(), before + 1);
    EXPECT_STREQ(QzGetMessageTypeName(before), "Gamma");
    int count = 0;
    QzMessageType* list = Manager()->GetMessageTypeList(&count);
    EXPECT_EQ(count, before + 1);
    EXPECT_EQ(list[a].type, a);
}

TEST(MessageTypes, ClearAllForgetsTypesAndWaitsAndKeepsTheDefaults) {
    int t = Manager()->AddMessageType("Extra");
    QzBehavior* b = CreateQzBehavior("b");
    Manager()->RegisterWait(t, b, 0, nullptr);
    QzSendMessageSingle(t, nullptr, nullptr);
    Manager()->PreClearAll();
    EXPECT_EQ(Manager()->GetMessageTypeCount(), 2);
    EXPECT_EQ(Manager()->AddMessageType("OnClick"), 0);
    EXPECT_EQ(Manager()->GetPostedCount(), 0);
    EXPECT_EQ(Manager()->GetWaitCount(t), 0);
}

TEST(MessageTypes, UsedTypesAreSavedByNameAndRenumberedOnLoad) {
    int first = Manager()->AddMessageType("First");
    int second = Manager()->AddMessageType("Second");
    Manager()->AddMessageType("Unused");
    QzParameterOut* p = CreateQzParameterOut("m", kMessageParameterGuid);
    std::int32_t value = second;
    ASSERT_EQ(p->SetValue(&value), QZ_OK);
    QzObjectDescriptor d{};
    d.id = p->GetID();
    d.classId = QZCID_PARAMETEROUT;
    d.object = p;
    QzStateChunk* saved = Manager()->SaveData(&d, 1);
    ASSERT_NE(saved, nullptr);
    saved->StartRead();
    ASSERT_TRUE(saved->SeekIdentifier(QzMessageManager::kChunkId));
    EXPECT_EQ(saved->ReadInt(), 5);
    char* name = nullptr;
    for (int i = 0; i < 5; ++i) {
        saved->ReadString(&name);
        if (i == second)
            EXPECT_STREQ(name, "Second");
        else
            EXPECT_EQ(name, nullptr) << i;
        delete[] name;
        name = nullptr;
    }

    // The same file into an engine where "Second" is a different number.
    Manager()->PreClearAll();
    Manager()->AddMessageType("Other");
    Manager()->AddMessageType("Another");
    int expected = Manager()->AddMessageType("Second");
    ASSERT_NE(expected, second);
    QzStateChunk* object = CreateQzStateChunk(QZCID_PARAMETEROUT);
    object->StartWrite();
    object->WriteIdentifier(1);
    object->WriteManagerInt(QzMessageManager::kGuid, second);
    object->CloseChunk();
    QzObjectDescriptor loaded{};
    loaded.chunk = object;
    EXPECT_EQ(Manager()->LoadData(saved, &loaded, 1), QZ_OK);
    object->StartRead();
    object->SeekIdentifier(1);
    QzGUID guid{};
    EXPECT_EQ(object->ReadManagerInt(&guid), expected);
    EXPECT_EQ(Manager()->GetMessageTypeCount(), 5);  // "Second" was known, "First"'s slot was empty
    (void)first;
    DeleteQzStateChunk(object);
    DeleteQzStateChunk(saved);
    EXPECT_EQ(Manager()->LoadData(nullptr, nullptr, 0), QZERR_INVALIDPARAMETER);
}

TEST(MessageTypes, ADamagedTypeCountLoadsNothing) {
    QzStateChunk* c = CreateQzStateChunk(83);
    c->StartWrite();
    c->WriteIdentifier(83);
    c->WriteInt(0x7FFFFFFF);
    c->CloseChunk();
    EXPECT_EQ(Manager()->LoadData(c, nullptr, 0), QZ_OK);
    EXPECT_EQ(Manager()->GetMessageTypeCount(), 2);
    DeleteQzStateChunk(c);
}

TEST(MessageTypes, NoMessageParameterNoChunk) {
    auto* o = new Be();
    QzObjectDescriptor d{};
    d.id = o->GetID();
    d.object = o;
    EXPECT_EQ(Manager()->SaveData(&d, 1), nullptr);
    QzParameterOut* p = CreateQzParameterOut("m", kMessageParameterGuid);
    std::int32_t outside = 77;
    p->SetValue(&outside);
    d.object = p;
    EXPECT_EQ(Manager()->SaveData(&d, 1), nullptr);
}

}  // namespace
