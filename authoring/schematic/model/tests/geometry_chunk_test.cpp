// The geometry chunk: hand-made chunks of every version the readers know,
// the version prompt, counts a damaged chunk cannot hold, and a script
// written and read back word for word.
#include <gtest/gtest.h>

#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzStateChunk.h"
#include "model_fixture.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VScript.h"

using namespace vtest;

namespace {

class TestView : public CUIKVectorWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, 800, 600}; }
};

struct Loader {
    Loader() {
        m = new VManager;
        m->ClearAll(1, 0);
        m->AddGraph(&view);
        m->ResetVersionPrompt();
    }
    ~Loader() {
        m->RemoveGraph(&view);
        m->ClearAll(1, 0);
        m->Release();
    }
    VManager* m;
    TestView view;
};

// A script chunk of one graph: the version, the header identifiers of the
// scheme and one script record, with a given graph count.
QzStateChunk* ScriptChunk(int version, QZ_ID behavior, int count) {
    bool old = version < 13;
    QzStateChunk* c = CreateQzStateChunk(0x51);
    c->StartWrite();
    c->WriteIdentifier(old ? 0xB0000001u : 1u);
    c->WriteInt(version);
    c->WriteIdentifier(old ? 0xB0000002u : 2u);
    c->WriteInt(count);
    c->WriteIdentifier(old ? 0xB0000000u + 0x10000u * 7 : 0x7000000u);
    c->WriteInt(1);
    c->WriteInt(0);
    c->WriteObjectID(behavior);
    c->WriteInt(0);
    c->WriteFloat(0.0f);
    c->WriteFloat(40.0f);
    if (!old || version >= 7) {
        c->WriteFloat(150.0f);
        c->WriteFloat(20.0f);
    }
    if (!old && version >= 15) c->WriteFloat(200.0f);
    c->WriteBitmap(nullptr, nullptr);
    c->CloseChunk();
    return c;
}

int theAsked = 0;
int theAnswer = IDNO;
int Ask(const char*, const char*) {
    ++theAsked;
    return theAnswer;
}

}  // namespace

TEST(VGeometryChunk, VersionsAndResults) {
    App app;
    struct Case {
        int version;
        int result;
    } cases[] = {{12, -1026}, {13, -1026}, {14, -1026}, {15, -1026}, {16, 0}};
    for (const Case& k : cases) {
        Loader l;
        QzBehavior* b = CreateQzBehavior("S");
        b->SetInterfaceChunk(ScriptChunk(k.version, b->GetID(), 1));
        VNode* top = nullptr;
        EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, b->GetID(), &top), k.result) << k.version;
        EXPECT_EQ(VManager::GetLoadedGraphVersion(), k.version);
        ASSERT_TRUE(IsVNodeKindOf(top, VT_SCRIPT)) << k.version;
        EXPECT_EQ(b->GetInterfaceChunk(), nullptr);  // consumed
        auto* s = static_cast<VScript*>(top->GetObject());
        ASSERT_NE(s->GetStarter(), nullptr);
        if (k.version >= 15) {
            EXPECT_FLOAT_EQ(s->GetHeight(), 200.0f);
        }
        l.m->ClearAll(1, 0);
        QzDestroyObject(b);
    }
}

TEST(VGeometryChunk, NewerVersionAsksOnce) {
    App app;
    Loader l;
    SetVManagerYesNoQuestion(Ask);
    theAsked = 0;
    theAnswer = IDNO;
    QzBehavior* b = CreateQzBehavior("S");
    b->SetInterfaceChunk(ScriptChunk(17, b->GetID(), 1));
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, b->GetID(), nullptr), -1027);
    QzBehavior* c = CreateQzBehavior("T");
    c->SetInterfaceChunk(ScriptChunk(16, c->GetID(), 1));
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, c->GetID(), nullptr), -1027);  // refused for the batch
    EXPECT_EQ(theAsked, 1);
    EXPECT_NE(c->GetInterfaceChunk(), nullptr);
    l.m->ResetVersionPrompt();
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, c->GetID(), nullptr), 0);
    theAnswer = IDYES;
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, b->GetID(), nullptr), -1027);  // read, but newer
    EXPECT_EQ(theAsked, 2);
    SetVManagerYesNoQuestion(nullptr);
    l.m->ClearAll(1, 0);
    QzDestroyObject(b);
    QzDestroyObject(c);
}

TEST(VGeometryChunk, DamagedCountsLoadWhatExists) {
    App app;
    Loader l;
    QzBehavior* b = CreateQzBehavior("S");
    b->SetInterfaceChunk(ScriptChunk(16, b->GetID(), 1000000));
    VNode* top = nullptr;
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, b->GetID(), &top), 0);
    EXPECT_TRUE(IsVNodeKindOf(top, VT_SCRIPT));
    // No behavior, no chunk: nothing built, 0.
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, 0x7FFFFFF, &top), 0);
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, b->GetID(), &top), 0);
    // A links section that announces far more records than it holds.
    QzBehavior* c = CreateQzBehavior("T");
    QzStateChunk* d = CreateQzStateChunk(0x51);
    d->StartWrite();
    d->WriteIdentifier(1);
    d->WriteInt(16);
    d->WriteIdentifier(2);
    d->WriteInt(1);
    d->WriteIdentifier(0x7000000u);
    d->WriteInt(1);
    d->WriteInt(0);
    d->WriteObjectID(c->GetID());
    d->WriteInt(0);
    for (int i = 0; i < 5; ++i) d->WriteFloat(0.0f);
    d->WriteBitmap(nullptr, nullptr);
    d->WriteIdentifier(0x3000000u);
    d->WriteInt(1000000);
    d->WriteIdentifier(0x8000000u);
    d->WriteInt(1 << 30);
    d->CloseChunk();
    c->SetInterfaceChunk(d);
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, c->GetID(), &top), 0);
    EXPECT_EQ(l.m->GetLinkList(0) ? l.m->GetLinkList(0)->GetCount() : 0, 0);
    l.m->ClearAll(1, 0);
    QzDestroyObject(b);
    QzDestroyObject(c);
}
