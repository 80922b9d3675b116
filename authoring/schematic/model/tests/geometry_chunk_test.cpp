// The geometry chunk: hand-made chunks of every version the readers know,
// the version prompt, the finishing of a load, counts a damaged chunk cannot
// hold, and a script written and read back word for word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzStateChunk.h"
#include "model_fixture.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"

using namespace vtest;

namespace {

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
    LoadView view;
};

// The state flag section of graph 0, when a state is given.
void WriteState(QzStateChunk* c, int state) {
    if (state < 0) return;
    c->WriteIdentifier(0xA000000u);
    c->WriteInt(state);
}

// The rest of a script's record: its place and the sizes its version
// stores, then no picture.
void WriteScriptPlace(QzStateChunk* c, int version) {
    const bool old = version < 13;
    c->WriteInt(0);
    c->WriteFloat(0.0f);
    c->WriteFloat(40.0f);
    if (!old || version >= 7) {
        c->WriteFloat(150.0f);
        c->WriteFloat(20.0f);
    }
    if (!old && version >= 15) c->WriteFloat(200.0f);
    c->WriteBitmap(nullptr, nullptr);
}

// A script chunk of one graph: the version, the header identifiers of the
// scheme and one script record, with a given graph count.
QzStateChunk* ScriptChunk(int version, QZ_ID behavior, int count, int localMode = -1, bool shortcut = false,
                          int state = -1) {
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
    WriteScriptPlace(c, version);
    // One local parameter box, its cell and its display mode as stored.
    if (localMode >= 0) {
        c->WriteIdentifier(0x4000000u);
        c->WriteInt(1);
        c->WriteInt(10);
        c->WriteInt(10);
        c->WriteInt(localMode);
    }
    // One shortcut box whose source is not bound.
    if (shortcut) {
        c->WriteIdentifier(0x9000000u);
        for (int v : {1, 10, 10, int(VPL_MODE_CLOSED), 0, 0, 0, 0, 0}) c->WriteInt(v);
    }
    WriteState(c, state);
    c->CloseChunk();
    return c;
}

// A behavior chunk of one open graph at version 16, with a state flag when
// one is given.
QzStateChunk* BehaviorChunk(QZ_ID behavior, int state) {
    QzStateChunk* c = CreateQzStateChunk(0x51);
    c->StartWrite();
    c->WriteIdentifier(1u);
    c->WriteInt(16);
    c->WriteIdentifier(3u);
    c->WriteInt(1);
    c->WriteIdentifier(0x1000000u);
    c->WriteInt(1);
    c->WriteInt(0);
    c->WriteObjectID(behavior);
    c->WriteInt(0);
    for (float f : {300.0f, 100.0f, 0.0f, 160.0f, 0.0f, 100.0f}) c->WriteFloat(f);
    c->WriteBitmap(nullptr, nullptr);
    WriteState(c, state);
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

// Before version 16 a local box's display mode was stored as a small
// number; from 16 on it is the mode itself.
TEST(VGeometryChunk, OlderDisplayModesAreConverted) {
    App app;
    struct Case {
        int version;
        int stored;
        std::uint32_t mode;
    } cases[] = {{14, 0, VPL_MODE_NAME},
                 {15, 3, VPL_MODE_NAMEVALUE},
                 {15, 4, VPL_MODE_VALUE},
                 {16, VPL_MODE_CLOSED, VPL_MODE_CLOSED}};
    for (const Case& k : cases) {
        Loader l;
        QzBehavior* b = CreateQzBehavior("S");
        b->UseGraph();
        ASSERT_NE(b->CreateLocalParameter("L", QZPARAM_INTEGER), nullptr);
        b->SetInterfaceChunk(ScriptChunk(k.version, b->GetID(), 1, k.stored));
        VNode* top = nullptr;
        l.m->LoadBehaviorGeometry(0, 0, b->GetID(), &top);
        ASSERT_TRUE(IsVNodeKindOf(top, VT_SCRIPT)) << k.version;
        CUIKList boxes;
        static_cast<VScript*>(top->GetObject())->GetChildrenOfType(&boxes, VT_PARAMLOCAL);
        ASSERT_EQ(boxes.GetCount(), 1) << k.version;
        EXPECT_EQ(static_cast<VParamLocal*>(static_cast<VNode*>(boxes.GetAt(0))->GetObject())->GetDisplayMode(), k.mode)
            << k.version << " " << k.stored;
        l.m->ClearAll(1, 0);
        QzDestroyObject(b);
    }
}

// A script chunk of two graphs: the script, and an open box G inside it
// whose input parameter cells are stored: the open layout's cell (2, 1)
// and, where the version has one, the minimized layout's cell (0, 3).
QzStateChunk* ScriptWithBoxCells(int version, QZ_ID script, QZ_ID box) {
    bool old = version < 13;
    auto id = [old](unsigned s, unsigned k) { return old ? 0xB0000000u + 0x10000u * s + k : 0x1000000u * s + k; };
    QzStateChunk* c = CreateQzStateChunk(0x51);
    c->StartWrite();
    c->WriteIdentifier(old ? 0xB0000001u : 1u);
    c->WriteInt(version);
    c->WriteIdentifier(old ? 0xB0000002u : 2u);
    c->WriteInt(2);
    c->WriteIdentifier(id(7, 0));
    for (int v : {1, 0}) c->WriteInt(v);
    c->WriteObjectID(script);
    WriteScriptPlace(c, version);
    c->WriteIdentifier(id(1, 1));
    for (int v : {2, 1}) c->WriteInt(v);
    c->WriteObjectID(box);
    c->WriteInt(0);
    for (float f : {300.0f, 100.0f, 0.0f, 160.0f, 0.0f, 100.0f}) c->WriteFloat(f);
    c->WriteBitmap(nullptr, nullptr);
    c->WriteIdentifier(id(5, 1));
    for (int v : {1, 2, 1}) c->WriteInt(v);
    if (!old || version >= 6)
        for (int v : {1, 0, 3}) c->WriteInt(v);
    c->CloseChunk();
    return c;
}

// A box's parameter cells are read in every version: the minimized layout's
// list from version 6 on; before it the section holds the open list alone.
TEST(VGeometryChunk, ABoxsParameterCellsAreReadInEveryVersion) {
    App app;
    struct Case {
        int version;
        int minimizedCells;
    } cases[] = {{16, 1}, {14, 1}, {6, 1}, {5, 0}};
    for (const Case& k : cases) {
        Loader l;
        QzBehavior* s = CreateQzBehavior("S");
        s->UseGraph();
        QzBehavior* g = CreateQzBehavior("G");
        g->UseGraph();
        g->CreateInputParameter("a", QZPARAM_INTEGER);
        ASSERT_EQ(s->AddSubBehavior(g), 0);
        s->SetInterfaceChunk(ScriptWithBoxCells(k.version, s->GetID(), g->GetID()));
        VNode* top = nullptr;
        l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &top);
        VNode* node = GetNodeFromQzObject(g);
        ASSERT_NE(node, nullptr) << k.version;
        auto* box = static_cast<VBehavior*>(node->GetObject());
        ASSERT_EQ(box->IsMinimized(), 0) << k.version;
        CUIKList mini;
        box->GetInParamPosMinimized(&mini);
        ASSERT_EQ(mini.GetCount(), k.minimizedCells) << k.version;
        if (k.minimizedCells) {
            auto* p = static_cast<PinPosition*>(mini.GetAt(0));
            EXPECT_EQ(p->column, 0) << k.version;
            EXPECT_EQ(p->row, 3) << k.version;
        }
        l.m->ClearAll(1, 0);
        QzDestroyObject(s);
    }
}

// The shortcuts of a loaded graph are bound after the batch; a graph
// deleted in between is reported, once.
TEST(VGeometryChunk, ShortcutsOfAGraphDeletedBeforeTheirBindingAreReported) {
    App app;
    app.WithStatusBar();
    const std::string message = "PostLoad shortcut : behavior with shortcut was deleted";
    for (bool deleted : {false, true}) {
        Loader l;
        QzBehavior* b = CreateQzBehavior("S");
        b->UseGraph();
        b->SetInterfaceChunk(ScriptChunk(16, b->GetID(), 1, -1, true));
        VNode* top = nullptr;
        ASSERT_EQ(l.m->LoadBehaviorGeometry(0, 0, b->GetID(), &top), 0);
        ASSERT_NE(top, nullptr);
        if (deleted) {
            EXPECT_EQ(l.m->DeleteObject(top), 0);
        }
        const size_t before = app.Lines().size();
        EXPECT_EQ(l.m->PostLoadShortcuts(nullptr), 0);
        EXPECT_EQ(app.Lines().find(message, before) != std::string::npos, deleted) << app.Lines();
        const size_t after = app.Lines().size();
        EXPECT_EQ(l.m->PostLoadShortcuts(nullptr), 0);
        EXPECT_EQ(app.Lines().size(), after) << "the list was emptied";
        l.m->ClearAll(1, 0);
        QzDestroyObject(b);
    }
}

// Finishing a load: a script's band takes the left column's width and a
// start element on a new "Start" input, its state flag minimizes its view;
// a behavior loaded on its own is shown minimized, and its state flag makes
// it the isolated node, taken once.
TEST(VGeometryChunk, ALoadedGraphIsFinished) {
    App app;
    Loader l;
    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    s->SetInterfaceChunk(ScriptChunk(16, s->GetID(), 1, -1, false, 1));
    VNode* top = nullptr;
    ASSERT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &top), 0);
    ASSERT_TRUE(IsVNodeKindOf(top, VT_SCRIPT));
    auto* band = static_cast<VScript*>(top->GetObject());
    EXPECT_FLOAT_EQ(band->GetRect().right - band->GetRect().left, 140.0f);
    // The band is drawn in the interface's own pen and fill.
    ASSERT_NE(GetUIColor(7), GetUIColor(1));
    EXPECT_EQ(band->GetColor(), GetUIColor(7));
    EXPECT_EQ(band->GetBackColor(), GetUIColor(1));
    ASSERT_EQ(s->GetInputCount(), 1);
    EXPECT_STREQ(s->GetInput(0)->GetName(), "Start");
    ASSERT_NE(band->GetStarter(), nullptr);
    EXPECT_EQ(band->GetStarter()->GetQzObject(), s->GetInput(0));
    EXPECT_EQ(band->IsViewMinimized(), 1);
    EXPECT_EQ(l.m->TakeIsolatedNode(), nullptr);

    QzBehavior* g = CreateQzBehavior("G");
    g->UseGraph();
    g->CreateInput("In");
    ASSERT_EQ(s->AddSubBehavior(g), 0);
    g->SetInterfaceChunk(BehaviorChunk(g->GetID(), 1));
    VNode* box = nullptr;
    ASSERT_EQ(l.m->LoadBehaviorGeometry(0, 0, g->GetID(), &box), 0);
    ASSERT_TRUE(IsVNodeKindOf(box, VT_BEHAVIOR));
    EXPECT_EQ(static_cast<VBehavior*>(box->GetObject())->IsMinimized(), 1);
    EXPECT_EQ(l.m->TakeIsolatedNode(), box);
    EXPECT_EQ(l.m->TakeIsolatedNode(), nullptr);
    l.m->ClearAll(1, 0);
    QzDestroyObject(s);
}

namespace {

// A window that keeps the ids of the behaviors dropped while playing.
class PlayingView : public LoadView {
public:
    void AddBehaviorDroppedWhilePlaying(int id) override { dropped.push_back(id); }
    std::vector<int> dropped;
};

int NotAtReset() { return 0; }

}  // namespace

// A behavior loaded while the composition runs shows the colours of a box
// dropped while playing, and the current window keeps its id.
TEST(VGeometryChunk, ABehaviorLoadedWhilePlayingTakesTheDroppedColours) {
    App app;
    auto* m = new VManager;
    m->ClearAll(1, 0);
    PlayingView view;
    m->AddGraph(&view);
    m->SetCurrentGraph(&view);
    m->ResetVersionPrompt();
    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    QzBehavior* g = CreateQzBehavior("G");
    g->UseGraph();
    g->CreateInput("In");
    ASSERT_EQ(s->AddSubBehavior(g), 0);
    g->SetInterfaceChunk(BehaviorChunk(g->GetID(), 1));
    SetVManagerResetStateQuery(NotAtReset);
    VNode* box = nullptr;
    const int loaded = m->LoadBehaviorGeometry(0, 0, g->GetID(), &box);
    SetVManagerResetStateQuery(nullptr);
    ASSERT_EQ(loaded, 0);
    ASSERT_TRUE(IsVNodeKindOf(box, VT_BEHAVIOR));
    VNode* main = BoxOf(box)->FindChildById(VLID_MAINBOX);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(GetUIColor(1), GetUIColor(2));
    EXPECT_EQ(main->GetObject()->GetColor(), GetUIColor(1));
    EXPECT_EQ(main->GetObject()->GetBackColor(), GetUIColor(2));
    EXPECT_EQ(view.dropped, std::vector<int>{box->GetID()});
    m->RemoveGraph(&view);
    m->ClearAll(1, 0);
    m->Release();
    QzDestroyObject(s);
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
    EXPECT_EQ(b->GetInterfaceChunk(), nullptr);
    // Accepted once, the rest of the batch loads without a question.
    QzBehavior* d = CreateQzBehavior("U");
    d->SetInterfaceChunk(ScriptChunk(17, d->GetID(), 1));
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, d->GetID(), nullptr), -1027);
    EXPECT_EQ(theAsked, 2);
    EXPECT_EQ(d->GetInterfaceChunk(), nullptr);
    SetVManagerYesNoQuestion(nullptr);
    l.m->ClearAll(1, 0);
    for (QzBehavior* x : {b, c, d}) QzDestroyObject(x);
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

TEST(VGeometryChunk, ScriptSavedLoadedAndSavedAgain) {
    App app;
    app.WithStatusBar();
    Loader l;
    // The script band and its start arrow, made by a load of a bare chunk.
    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    s->SetInterfaceChunk(ScriptChunk(16, s->GetID(), 1));
    VNode* sn = nullptr;
    ASSERT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &sn), 0);
    auto* script = static_cast<VScript*>(sn->GetObject());
    VNode* starter = script->GetStarter()->GetNode();
    // Behavior A with one input, inside the script.
    QzBehavior* a = CreateQzBehavior("A");
    a->UseGraph();
    a->AddInput("in");
    ASSERT_EQ(s->AddSubBehavior(a), 0);
    VNode* an = l.m->CreateObject(VT_BEHAVIOR);
    auto* box = static_cast<VBehavior*>(an->GetObject());
    box->SetQzObject(a);
    box->SetRect(0, 0, 100, 60);
    box->Update();
    an->SetPosition(VPointF(300, 60));
    sn->AddChild(an);
    SetNodeForQzObject(a, an);
    // A comment.
    VNode* cn = l.m->CreateObject(VT_COMMENT);
    auto* note = static_cast<VComment*>(cn->GetObject());
    note->Build();
    note->SetName("Note");
    sn->AddChild(cn);
    cn->SetPosition(VPointF(500, 60));
    // A start link with two bends.
    VNode* ln = l.m->CreateObject(VT_LINK);
    auto* link = static_cast<VLink*>(ln->GetObject());
    ASSERT_EQ(link->SetSourcePin(starter, starter), 0);
    for (VPointF p : {VPointF(200, 60), VPointF(200, 80)}) {
        VNode* cp = l.m->CreateObject(VT_FILLEDRECT);
        cp->SetPosition(p);
        link->AddControlPoint(cp);
        sn->AddChild(cp);
    }
    ASSERT_EQ(link->SetDestinationPin(box->GetInputIOPin(0), an), 0);
    script->AddLink(ln);
    box->AddLink(ln);
    link->RegisterWithOwner();
    ASSERT_EQ(s->GetSubBehaviorLinkCount(), 1);

    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    std::vector<std::uint32_t> first = Words(s->GetInterfaceChunk());
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(first[0], 1u);
    EXPECT_EQ(first[2], 16u);
    EXPECT_EQ(first[3], 2u);
    EXPECT_EQ(first[5], 2u);  // the script and A
    // The chunk carries the class that graph geometry is saved under.
    EXPECT_EQ(static_cast<int>(s->GetInterfaceChunk()->GetChunkClassID()), 0x51);

    // The view goes (the engine keeps its objects) and comes back from the chunk.
    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    VNode* back = nullptr;
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &back), 0);
    ASSERT_TRUE(IsVNodeKindOf(back, VT_SCRIPT));
    EXPECT_EQ(s->GetInterfaceChunk(), nullptr);
    EXPECT_EQ(s->GetSubBehaviorLinkCount(), 1);
    ASSERT_EQ(l.m->GetLinkList(0)->GetCount(), 1);
    auto* again = static_cast<VLink*>(static_cast<VNode*>(l.m->GetLinkList(0)->GetHead())->GetObject());
    EXPECT_EQ(again->GetControlPointCount(), 2);
    EXPECT_NE(again->GetColor(), kLinkInvalidColor);
    EXPECT_EQ(app.Lines().find("invalid"), std::string::npos);
    EXPECT_NE(l.m->FindObjectByName("Note"), nullptr);

    ASSERT_EQ(VManager::SaveBehaviorGeometry(back, nullptr, 0), 0);
    std::vector<std::uint32_t> second = Words(s->GetInterfaceChunk());
    EXPECT_EQ(second.size(), first.size());

    // Two engine links the chunk does not draw: reported, taken off the
    // script and destroyed, since no graph of the load draws them.
    QzBehaviorLink* extra[2] = {CreateQzBehaviorLink(nullptr), CreateQzBehaviorLink(nullptr)};
    QZ_ID extraIds[2] = {extra[0]->GetID(), extra[1]->GetID()};
    for (QzBehaviorLink* e : extra) s->AddSubBehaviorLink(e);
    ASSERT_EQ(s->GetSubBehaviorLinkCount(), 3);
    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &back), 0);
    EXPECT_NE(app.Lines().find("Warning : 2 extra links found in script <S> (owner <noname>)"), std::string::npos);
    EXPECT_EQ(s->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(QzGetObject(extraIds[0]), nullptr);
    EXPECT_EQ(QzGetObject(extraIds[1]), nullptr);
    EXPECT_EQ(app.Lines().find("reparented"), std::string::npos);
    l.m->ClearAll(1, 0);
    QzDestroyObject(a);
    QzDestroyObject(s);
}

namespace {

// A script chunk whose links section holds one parameter link from a local
// parameter the script does not have, with `points` control points.
QzStateChunk* ChunkWithBadLink(QZ_ID behavior, int points = 0) {
    QzStateChunk* c = CreateQzStateChunk(0x51);
    c->StartWrite();
    c->WriteIdentifier(1);
    c->WriteInt(16);
    c->WriteIdentifier(2);
    c->WriteInt(1);
    c->WriteIdentifier(0x7000000u);
    c->WriteInt(1);
    c->WriteInt(0);
    c->WriteObjectID(behavior);
    c->WriteInt(0);
    for (float f : {0.0f, 40.0f, 150.0f, 20.0f, 200.0f}) c->WriteFloat(f);
    c->WriteBitmap(nullptr, nullptr);
    c->WriteIdentifier(0x3000000u);
    c->WriteInt(1);
    c->WriteInt(0);
    c->WriteInt(2);
    c->WriteObjectID(0);
    c->WriteObjectID(behavior);
    c->WriteInt(0);
    c->WriteDword(VT_PARAMLOCAL);
    c->WriteInt(points);
    for (int i = 0; i < points; ++i) {
        c->WriteFloat(10.0f * static_cast<float>(i));
        c->WriteFloat(50.0f);
    }
    c->WriteObjectID(behavior);
    c->WriteInt(0);
    c->WriteDword(VT_PARAMIN);
    c->CloseChunk();
    return c;
}

}  // namespace

// Deleted, an invalid link leaves the graph; with the links' ends corrected
// it also leaves the boxes it joined, which list no link of it afterwards.
TEST(VGeometryChunk, InvalidLinksDeletedOrKeptRed) {
    App app;
    app.WithStatusBar();
    struct Case {
        int remove, correct;
    };
    for (const Case c : {Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "remove " << c.remove << ", correct " << c.correct);
        const int remove = c.remove;
        Loader l;
        theSchematicSettings.removeInvalidLink = remove;
        theSchematicSettings.correctParameterLink = c.correct;
        QzBehavior* s = CreateQzBehavior("S");
        s->SetInterfaceChunk(ChunkWithBadLink(s->GetID()));
        VNode* top = nullptr;
        EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &top), 0);
        CUIKList* links = l.m->GetLinkList(0);
        if (remove) {
            EXPECT_EQ(links ? links->GetCount() : 0, 0);
            EXPECT_NE(app.Lines().find("\n1 invalid links have been deleted\n"), std::string::npos);
            ASSERT_TRUE(IsVNodeKindOf(top, VT_PARAMABLE));
            if (c.correct) {
                EXPECT_EQ(static_cast<VParamAble*>(top->GetObject())->GetLinkCount(), 0);
            }
        } else {
            ASSERT_TRUE(links && links->GetCount() == 1);
            EXPECT_EQ(static_cast<VNode*>(links->GetHead())->GetObject()->GetColor(), kLinkInvalidColor);
            EXPECT_NE(app.Lines().find("\n1 invalid links have been detected and set in red\n"), std::string::npos);
        }
        l.m->ClearAll(1, 0);
        ClearQzNodeMap();
        QzDestroyObject(s);
    }
    ResetSchematicSettings();
}

// A graph of version 13 keeps its shortcuts' sources as two plain ids and a
// kind: the shortcut box is bound to the local parameter they name.
TEST(VGeometryChunk, AVersion13ShortcutIsBoundToTheParameterItsIdsName) {
    App app;
    Loader l;
    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    QzParameterLocal* local = s->CreateLocalParameter("P", QzGUID{0x47884C3Fu, 0x432C2C20u});
    ASSERT_NE(local, nullptr);
    QzStateChunk* c = CreateQzStateChunk(0x51);
    c->StartWrite();
    c->WriteIdentifier(1u);
    c->WriteInt(13);
    c->WriteIdentifier(2u);
    c->WriteInt(1);
    c->WriteIdentifier(0x7000000u);
    c->WriteInt(1);
    c->WriteInt(0);
    c->WriteObjectID(s->GetID());
    WriteScriptPlace(c, 13);
    c->WriteIdentifier(0x9000000u);
    for (int v : {1, 10, 10, int(VPL_MODE_CLOSED)}) c->WriteInt(v);
    c->WriteObjectID(s->GetID());
    c->WriteObjectID(local->GetID());
    c->WriteInt(VT_PARAMLOCAL);
    c->CloseChunk();
    s->SetInterfaceChunk(c);
    VNode* top = nullptr;
    l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &top);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(l.m->PostLoadShortcuts(nullptr), 0);
    auto* container = static_cast<VBehaviorContainer*>(top->GetObject());
    VNode* box = container->GetShortcutBoxAt(0);
    ASSERT_TRUE(IsVNodeKindOf(box, VT_PARAM));
    EXPECT_EQ(static_cast<VParam*>(box->GetObject())->GetSourceQzObject(), local);
    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    QzDestroyObject(s);
}

// A link kept red keeps its control points, also when they are the last
// but three numbers of the chunk.
TEST(VGeometryChunk, ALinkAtTheChunksEndKeepsItsTenControlPoints) {
    App app;
    Loader l;
    theSchematicSettings.removeInvalidLink = 0;
    QzBehavior* s = CreateQzBehavior("S");
    s->SetInterfaceChunk(ChunkWithBadLink(s->GetID(), 10));
    VNode* top = nullptr;
    l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &top);
    CUIKList* links = l.m->GetLinkList(0);
    ASSERT_TRUE(links && links->GetCount() == 1);
    CUIKList points;
    static_cast<VLink*>(static_cast<VNode*>(links->GetHead())->GetObject())->GetControlPoints(&points);
    EXPECT_EQ(points.GetCount(), 10);
    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    QzDestroyObject(s);
    ResetSchematicSettings();
}

// A graph whose behavior is gone is skipped with a warning.
TEST(VGeometryChunk, AGraphOfAMissingBehaviorWarns) {
    App app;
    Loader l;
    QzBehavior* s = CreateQzBehavior("S");
    s->SetInterfaceChunk(ChunkWithBadLink(0));
    WinClearMessageBoxLog();
    VNode* top = nullptr;
    l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &top);
    ASSERT_EQ(WinMessageBoxLog().size(), 1u);
    EXPECT_EQ(WinMessageBoxLog()[0].text, "Warning, loading a graph without qzbehavior");
    EXPECT_EQ(WinMessageBoxLog()[0].caption, "Warning");
    WinClearMessageBoxLog();
    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    QzDestroyObject(s);
}

namespace {

// A behavior box of a graph behavior with one input and one output, placed
// in `parent`'s graph.
QzBehavior* PlaceBox(VManager* m, const char* name, QzBehavior* owner, VNode* parent, VPointF at, VNode** node) {
    QzBehavior* b = CreateQzBehavior(name);
    b->UseGraph();
    b->AddInput("in");
    b->AddOutput("out");
    EXPECT_EQ(owner->AddSubBehavior(b), 0);
    VNode* n = m->CreateObject(VT_BEHAVIOR);
    auto* box = static_cast<VBehavior*>(n->GetObject());
    box->SetQzObject(b);
    box->SetRect(0, 0, 100, 60);
    box->Update();
    n->SetPosition(at);
    parent->AddChild(n);
    SetNodeForQzObject(b, n);
    *node = n;
    return b;
}

// A link from the source pin to the destination pin, registered with the
// boxes it joins and with its owner's engine behavior.
VNode* Join(VManager* m, VNode* from, VNode* fromBox, VNode* to, VNode* toBox) {
    VNode* ln = m->CreateObject(VT_LINK);
    auto* link = static_cast<VLink*>(ln->GetObject());
    EXPECT_EQ(link->SetSourcePin(from, fromBox), 0);
    EXPECT_EQ(link->SetDestinationPin(to, toBox), 0);
    for (VNode* box : {fromBox, toBox})
        if (IsVNodeKindOf(box, VT_PARAMABLE)) static_cast<VParamAble*>(box->GetObject())->AddLink(ln);
    link->RegisterWithOwner();
    return ln;
}

}  // namespace

TEST(VGeometryChunk, ALinkTheScriptHoldsButANestedGraphDrawsGoesBackToItsBehavior) {
    App app;
    app.WithStatusBar();
    Loader l;
    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    s->SetInterfaceChunk(ScriptChunk(16, s->GetID(), 1));
    VNode* sn = nullptr;
    ASSERT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &sn), 0);
    auto* script = static_cast<VScript*>(sn->GetObject());
    VNode* starter = script->GetStarter()->GetNode();
    // S draws start -> A; A's own graph draws C -> D.
    VNode *an = nullptr, *cn = nullptr, *dn = nullptr;
    QzBehavior* a = PlaceBox(l.m, "A", s, sn, VPointF(300, 60), &an);
    QzBehavior* c = PlaceBox(l.m, "C", a, an, VPointF(320, 80), &cn);
    QzBehavior* d = PlaceBox(l.m, "D", a, an, VPointF(460, 80), &dn);
    auto box = [](VNode* n) { return static_cast<VBehavior*>(n->GetObject()); };
    VNode* start = Join(l.m, starter, starter, box(an)->GetInputIOPin(0), an);
    script->AddLink(start);
    Join(l.m, box(cn)->GetOutputIOPin(0), cn, box(dn)->GetInputIOPin(0), dn);
    ASSERT_EQ(s->GetSubBehaviorLinkCount(), 1);
    ASSERT_EQ(a->GetSubBehaviorLinkCount(), 1);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);

    // The engine's graph goes wrong: A's link is held by the script, and the
    // script holds a link nobody draws.
    QzBehaviorLink* inner = a->RemoveSubBehaviorLink(0);
    ASSERT_NE(inner, nullptr);
    const QZ_ID innerId = inner->GetID();
    ASSERT_EQ(s->AddSubBehaviorLink(inner), 0);
    QzBehaviorLink* stray = CreateQzBehaviorLink(nullptr);
    const QZ_ID strayId = stray->GetID();
    ASSERT_EQ(s->AddSubBehaviorLink(stray), 0);
    const QZ_ID startId = s->GetSubBehaviorLink(0)->GetID();

    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    VNode* back = nullptr;
    EXPECT_EQ(l.m->LoadBehaviorGeometry(0, 0, s->GetID(), &back), 0);
    const std::string lines = app.Lines();
    EXPECT_NE(lines.find("Warning : 2 extra links found in script <S> (owner <noname>)"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Behavior correction : 1 links have been reparented"), std::string::npos) << lines;
    EXPECT_EQ(QzGetObject(strayId), nullptr) << "drawn by no graph: destroyed";
    ASSERT_NE(QzGetObject(innerId), nullptr);
    ASSERT_EQ(s->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(s->GetSubBehaviorLink(0)->GetID(), startId);
    ASSERT_EQ(a->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(a->GetSubBehaviorLink(0)->GetID(), innerId);
    EXPECT_EQ(c->GetSubBehaviorLinkCount() + d->GetSubBehaviorLinkCount(), 0);
    ASSERT_EQ(l.m->GetLinkList(0)->GetCount(), 2);
    l.m->ClearAll(1, 0);
    ClearQzNodeMap();
    QzDestroyObject(s);
}

namespace {

// A graph that goes with its view leaves the composition as it was: the
// link it drew, bent by control points, keeps its engine link, whichever
// of the graph's nodes goes first.
TEST(VManager, AGraphThatGoesLeavesItsLinksInTheComposition) {
    App app;
    app.WithStatusBar();
    LoadView view;
    auto* m = new VManager;
    m->ClearAll(1, 0);
    m->AddGraph(&view);
    QzBehavior* s = CreateQzBehavior("S");
    s->UseGraph();
    s->SetInterfaceChunk(ScriptChunk(16, s->GetID(), 1));
    VNode* sn = nullptr;
    ASSERT_EQ(m->LoadBehaviorGeometry(0, 0, s->GetID(), &sn), 0);
    auto* script = static_cast<VScript*>(sn->GetObject());
    VNode* starter = script->GetStarter()->GetNode();
    QzBehavior* a = CreateQzBehavior("A");
    a->UseGraph();
    a->AddInput("in");
    ASSERT_EQ(s->AddSubBehavior(a), 0);
    VNode* an = m->CreateObject(VT_BEHAVIOR);
    auto* box = static_cast<VBehavior*>(an->GetObject());
    box->SetQzObject(a);
    box->SetRect(0, 0, 100, 60);
    box->Update();
    sn->AddChild(an);
    SetNodeForQzObject(a, an);
    VNode* ln = m->CreateObject(VT_LINK);
    auto* link = static_cast<VLink*>(ln->GetObject());
    ASSERT_EQ(link->SetSourcePin(starter, starter), 0);
    VNode* cp = m->CreateObject(VT_FILLEDRECT);
    cp->SetPosition(VPointF(200, 60));
    link->AddControlPoint(cp);
    sn->AddChild(cp);
    ASSERT_EQ(link->SetDestinationPin(box->GetInputIOPin(0), an), 0);
    script->AddLink(ln);
    box->AddLink(ln);
    link->RegisterWithOwner();
    ASSERT_EQ(s->GetSubBehaviorLinkCount(), 1);
    QzObject* engineLink = s->GetSubBehaviorLink(0);
    ASSERT_NE(engineLink, nullptr);
    const QZ_ID engineLinkId = engineLink->GetID();

    m->RemoveGraph(&view);
    m->Release();
    ClearQzNodeMap();
    EXPECT_EQ(s->GetSubBehaviorLinkCount(), 1);
    EXPECT_EQ(QzGetObject(engineLinkId), engineLink);
    QzDestroyObject(a);
    QzDestroyObject(s);
}

}  // namespace
