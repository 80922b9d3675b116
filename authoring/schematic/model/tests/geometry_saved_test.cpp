// The geometry chunk word for word: a script drawn with every kind of part
// saves as the listing below, and a load followed by a save gives it again;
// and a graph drawn, saved in a composition file, read by a restarted engine
// and drawn again, pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestEngine.h"
#include "blocks/Blocks.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VShapes.h"
#include "zelktest/TestSupport.h"

using namespace vtest;

namespace {

class SaveView : public VGraphWindow {
public:
    RECT GetClientRect() override { return RECT{0, 0, 1024, 768}; }
};

// The expected words, written section by section; object ids by name. Each
// identifier is followed by the chunk's word that tells where the next
// identifier starts (0 after the last), which the listing fills in itself.
class Golden {
public:
    Golden& Id(std::uint32_t identifier) {
        if (last_ >= 0) words_[static_cast<std::size_t>(last_) + 1] = static_cast<std::uint32_t>(words_.size());
        last_ = static_cast<int>(words_.size());
        words_.push_back(identifier);
        words_.push_back(0);
        return *this;
    }
    Golden& I(std::int32_t v) {
        words_.push_back(static_cast<std::uint32_t>(v));
        return *this;
    }
    Golden& F(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        words_.push_back(bits);
        return *this;
    }
    Golden& Obj(QZ_ID id) {
        words_.push_back(id);
        return *this;
    }
    Golden& Str(const char* text) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text) + 1);
        words_.push_back(n);
        std::vector<std::uint32_t> packed((n + 3) / 4, 0);
        std::memcpy(packed.data(), text, n);
        words_.insert(words_.end(), packed.begin(), packed.end());
        return *this;
    }
    Golden& NoBitmap() { return I(0).I(0); }
    const std::vector<std::uint32_t>& Words() const { return words_; }

private:
    std::vector<std::uint32_t> words_;
    int last_ = -1;
};

}  // namespace

// A script "S" on an object, drawn in one view: behavior A in it holds a
// "Parameter Setter" and a local; the script's start reaches A's input over
// two bends; a comment "Note" and an operation sit in the script or in A.
class GeometrySaved : public ::testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        m_ = new VManager;
        m_->ClearAll(1, 0);
        m_->AddGraph(&view_);
        m_->ResetVersionPrompt();
    }
    void TearDown() override {
        m_->RemoveGraph(&view_);
        m_->ClearAll(1, 0);
        ClearQzNodeMap();
        m_->Release();
    }
    void StartEngine() {
        engine_ = std::make_unique<qztest::Engine>();
        ASSERT_TRUE(engine_->Started());
        // As in the authoring application: files carry the editors' chunks.
        QzSetInterfaceMode(1);
        ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), 0);
        QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str());
    }
    VNode* Box(QzBehavior* b, VNode* parent, VPointF at, VPointF size) {
        VNode* n = m_->CreateObject(VT_BEHAVIOR);
        auto* box = static_cast<VBehavior*>(n->GetObject());
        box->SetQzObject(b);
        box->SetRect(0, 0, size.x, size.y);
        parent->AddChild(n);
        n->SetPosition(at);
        SetNodeForQzObject(b, n);
        box->Update();
        box->Resize(size.x, size.y, true, false);
        // As the editor does for a box it places: it and the boxes around it
        // take the style of their depth.
        box->UpdateDepth(0);
        return n;
    }
    static VBehavior* BoxOf(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    QzBehavior* Block(QzGUID guid, QzBehavior* owner) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        EXPECT_EQ(b->InitFromGuid(guid), 0);
        EXPECT_EQ(owner->AddSubBehavior(b), 0);
        return b;
    }
    // A link of the two pins, bent at the points, registered with its ends.
    VNode* Join(VNode* from, VNode* fromOwner, VNode* to, VNode* toOwner, std::vector<VPointF> bends, VNode* graph) {
        VNode* ln = m_->CreateObject(VT_LINK);
        auto* link = static_cast<VLink*>(ln->GetObject());
        if (IsVNodeKindOf(from, VT_PARAMIN) || IsVNodeKindOf(from, VT_PARAMOUT) || IsVNodeKindOf(from, VT_PARAMLOCAL))
            link->SetLinkType(VLINK_PARAMETER);
        EXPECT_EQ(link->SetSourcePin(from, fromOwner), 0);
        for (VPointF p : bends) {
            VNode* cp = m_->CreateObject(VT_FILLEDRECT);
            cp->SetPosition(p);
            link->AddControlPoint(cp);
            graph->AddChild(cp);
        }
        EXPECT_EQ(link->SetDestinationPin(to, toOwner), 0);
        for (VNode* end : {fromOwner, toOwner}) {
            if (IsVNodeKindOf(end, VT_SCRIPT)) static_cast<VScript*>(end->GetObject())->AddLink(ln);
            if (IsVNodeKindOf(end, VT_PARAMABLE)) static_cast<VParamAble*>(end->GetObject())->AddLink(ln);
        }
        link->RegisterWithOwner();
        return ln;
    }
    VNode* Operation(QzBehavior* owner, VNode* graph, VPointF at) {
        VNode* n = m_->CreateObject(VT_PARAMOP);
        auto* op = static_cast<VParamOp*>(n->GetObject());
        QzParameterManager* pm = QzGetParameterManager();
        const int integer = pm->ParameterGuidToType(QZPARAM_INTEGER);
        EXPECT_EQ(op->CreateOperation(pm->OperationNameToCode("Addition"), integer, integer, integer), 0);
        EXPECT_EQ(owner->AddParameterOperation(op->GetQzOperation()), 0);
        graph->AddChild(n);
        n->SetPosition(at);
        SetNodeForQzObject(op->GetQzOperation(), n);
        return n;
    }
    // The script, its box "A" with a setter and a local; `full` adds a
    // "Delayer" before the setter and feeds the setter's value from an
    // operation in A instead of from the local.
    void Build(const char* name, bool full) {
        s = CreateQzBehavior("S");
        s->UseGraph();
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        s->AddInput("Start");
        holder = CreateQzBeObject("Holder");
        ASSERT_EQ(holder->AddScript(s), 0);
        // The script band and its starter come from a bare chunk.
        QzStateChunk* c = CreateQzStateChunk(0x51);
        c->StartWrite();
        c->WriteIdentifier(1);
        c->WriteInt(16);
        c->WriteIdentifier(2);
        c->WriteInt(1);
        c->WriteIdentifier(0x7000000u);
        c->WriteInt(1);
        c->WriteInt(0);
        c->WriteObjectID(s->GetID());
        c->WriteInt(0);
        for (float f : {0.0f, 40.0f, 180.0f, 20.0f, 300.0f}) c->WriteFloat(f);
        c->WriteBitmap(nullptr, nullptr);
        c->CloseChunk();
        s->SetInterfaceChunk(c);
        ASSERT_EQ(m_->LoadBehaviorGeometry(0, 0, s->GetID(), &sn), 0);
        script = static_cast<VScript*>(sn->GetObject());
        VNode* starter = script->GetStarter()->GetNode();

        a = CreateQzBehavior(name);
        a->UseGraph();
        a->AddInput("In");
        a->AddOutput("Out");
        ASSERT_EQ(s->AddSubBehavior(a), 0);
        an = Box(a, sn, VPointF(300, 60), VPointF(300, 220));
        setter = Block(zblocks::kParameterSetter, a);
        setterNode = Box(setter, an, VPointF(500, 120), VPointF(80, 40));
        value = setter->GetInputParameter(0);
        ASSERT_NE(value, nullptr);
        local = a->CreateLocalParameter("L", value->GetGUID());
        ASSERT_NE(local, nullptr);
        localBox = BoxOf(an)->AddLocalParameter(40, 140, local, VPL_MODE_NAME, 0);
        ASSERT_NE(localBox, nullptr);
        if (full) {
            QzBehavior* delayer = Block(zblocks::kDelayer, a);
            VNode* dn = Box(delayer, an, VPointF(340, 120), VPointF(80, 40));
            Join(BoxOf(dn)->GetOutputIOPin(0), dn, BoxOf(setterNode)->GetInputIOPin(0), setterNode,
                 {VPointF(440, 100), VPointF(460, 140)}, an);
            opNode = Operation(a, an, VPointF(420, 220));
            auto* op = static_cast<VParamOp*>(opNode->GetObject());
            Join(localBox, an, op->GetInputPin(0), opNode, {}, an);
            Join(op->GetOutputPin(0), opNode, BoxOf(setterNode)->GetInputParameterPin(0), setterNode, {}, an);
        } else {
            shared = s->CreateLocalParameter("Shared", QZPARAM_INTEGER);
            VNode* sharedBox = script->AddLocalParameter(200, 200, shared, VPL_MODE_NAME, 0);
            ASSERT_NE(sharedBox, nullptr);
            VNode* shortcut = BoxOf(an)->AddShortcut(340, 220, shared, VPL_MODE_NAME, 0, -1);
            ASSERT_NE(shortcut, nullptr);
            static_cast<VParam*>(shortcut->GetObject())->SetSource(sharedBox);
            Join(localBox, an, BoxOf(setterNode)->GetInputParameterPin(0), setterNode, {}, an);
            opNode = Operation(s, sn, VPointF(200, 260));
        }
        Join(starter, starter, BoxOf(an)->GetInputIOPin(0), an, {VPointF(240, 60), VPointF(240, 80)}, sn);
        VNode* cn = m_->CreateObject(VT_COMMENT);
        auto* note = static_cast<VComment*>(cn->GetObject());
        note->Build();
        note->SetName("Note");
        sn->AddChild(cn);
        cn->SetPosition(VPointF(600, 40));
    }

    std::unique_ptr<qztest::Engine> engine_;
    VManager* m_ = nullptr;
    SaveView view_;
    QzBeObject* holder = nullptr;
    QzBehavior* s = nullptr;
    QzBehavior* a = nullptr;
    QzBehavior* setter = nullptr;
    QzParameterIn* value = nullptr;
    QzParameterLocal* local = nullptr;
    QzParameterLocal* shared = nullptr;
    VScript* script = nullptr;
    VNode* sn = nullptr;
    VNode* an = nullptr;
    VNode* setterNode = nullptr;
    VNode* localBox = nullptr;
    VNode* opNode = nullptr;
};

// The listing of the script built by Build("A", false): the header, then
// each graph's sections in the order written (script k = 0, A k = 1, the
// setter k = 2, a building block: no sections of its own graph). Object ids
// by name; the elements' local ids and the bend points' node positions as
// the graph holds them.
std::vector<std::uint32_t> GeometrySavedListing(QzBehavior* s, QzBehavior* a, QzBehavior* setter,
                                                QzParameterLocal* shared, QZ_ID op, int scriptId, int aId, int setterId,
                                                VPointF bend0, VPointF bend1) {
    Golden g;
    g.Id(1).I(16);
    g.Id(2).I(3);
    // The script: its record, the start link, the operation, the comment,
    // the local "Shared", no shortcut, not minimized.
    g.Id(0x7000000).I(scriptId).I(0).Obj(s->GetID()).I(0).F(0).F(40).F(180).F(20).F(300).NoBitmap();
    g.Id(0x3000000).I(1);
    g.I(0).I(1).Obj(s->GetSubBehaviorLink(0)->GetID()).Obj(s->GetInput(0)->GetID()).I(0).I(278);
    g.I(2).F(bend0.x).F(bend0.y).F(bend1.x).F(bend1.y).Obj(a->GetID()).I(0).I(286);
    g.Id(0x2000000).I(1).Obj(op).F(200).F(260);
    g.Id(0x8000000).I(1).F(600).F(40).F(100).F(60).Str("Note").I(0);
    g.Id(0x4000000).I(1).I(10).I(10).I(0x200);
    g.Id(0x9000000).I(0);
    g.Id(0xA000000).I(0);
    // A: its record (the main box 300 x 220), the parameter link from its
    // local 0 to the setter's input 0, its local at cell (2, 7), the
    // shortcut of the script's "Shared" at (2, 8), no parameter pins.
    g.Id(0x1000001).I(aId).I(scriptId).Obj(a->GetID()).I(0).F(300).F(60).F(0).F(300).F(0).F(220).NoBitmap();
    g.Id(0x3000001).I(1);
    g.I(0).I(2).Obj(0).Obj(a->GetID()).I(0).I(290).I(0).Obj(setter->GetID()).I(0).I(288);
    g.Id(0x2000001).I(0);
    g.Id(0x8000001).I(0);
    g.Id(0x4000001).I(1).I(2).I(7).I(0x200);
    g.Id(0x9000001).I(1).I(2).I(8).I(0x200).I(1).Obj(s->GetID()).I(1).Obj(shared->GetID()).I(290);
    g.Id(0x5000001).I(0).I(0);
    g.Id(0x6000001).I(0).I(0);
    g.Id(0xA000001).I(0);
    // The setter, minimized as every building block: its record (main box
    // 80 x 40), one input parameter pin above the box, one output below.
    g.Id(0x1000002).I(setterId).I(aId).Obj(setter->GetID()).I(1).F(500).F(120).F(0).F(80).F(0).F(40).NoBitmap();
    g.Id(0x5000002).I(1).I(0).I(-1).I(0);
    g.Id(0x6000002).I(1).I(0).I(1).I(0);
    g.Id(0xA000002).I(0);
    return g.Words();
}

TEST_F(GeometrySaved, AScriptOfEveryPartSavesAsTheListingAndAgainAfterALoad) {
    App app;
    app.WithStatusBar();
    Build("A", false);
    ASSERT_FALSE(HasFailure());
    const QZ_ID op = static_cast<VParamOp*>(opNode->GetObject())->GetQzOperation()->GetID();
    // The bend points of the link with two of them.
    auto bends = [this]() {
        CUIKList* links = m_->GetLinkList(0);
        for (links->Rewind(); !links->IsAtEnd(); links->Next()) {
            auto* link = static_cast<VLink*>(static_cast<VNode*>(links->GetCurrent())->GetObject());
            if (link->GetControlPointCount() == 2)
                return std::vector<VPointF>{link->GetControlPointAt(0)->GetPosition(),
                                            link->GetControlPointAt(1)->GetPosition()};
        }
        return std::vector<VPointF>{VPointF(), VPointF()};
    };
    auto lid = [](QzObject* o) { return GetNodeFromQzObject(o)->GetObject()->GetLocalId(); };
    std::vector<VPointF> b = bends();
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    EXPECT_EQ(Words(s->GetInterfaceChunk()),
              GeometrySavedListing(s, a, setter, shared, op, lid(s), lid(a), lid(setter), b[0], b[1]));
    EXPECT_EQ(app.Lines().find("error while saving shortcuts"), std::string::npos);

    // Read back, the chunk is gone from the behavior; saved again, the same
    // words but for the local ids the new elements took.
    m_->ClearAll(1, 0);
    ClearQzNodeMap();
    VNode* back = nullptr;
    ASSERT_EQ(m_->LoadBehaviorGeometry(0, 0, s->GetID(), &back), 0);
    EXPECT_EQ(s->GetInterfaceChunk(), nullptr);
    m_->PostLoadShortcuts(nullptr);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(back, nullptr, 0), 0);
    b = bends();
    EXPECT_EQ(Words(s->GetInterfaceChunk()),
              GeometrySavedListing(s, a, setter, shared, op, lid(s), lid(a), lid(setter), b[0], b[1]));
}

// A box saved minimized comes back minimized, and the links drawn inside it
// stay hidden; the script's own links are shown.
TEST_F(GeometrySaved, TheLinksInsideABoxLoadedMinimizedAreHidden) {
    App app;
    Build("A", false);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(BoxOf(an)->Minimize(1), 0);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    m_->ClearAll(1, 0);
    ClearQzNodeMap();
    VNode* back = nullptr;
    ASSERT_EQ(m_->LoadBehaviorGeometry(0, 0, s->GetID(), &back), 0);
    VNode* box = GetNodeFromQzObject(a);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxOf(box)->IsMinimized(), 1);
    int inside = 0, outside = 0;
    CUIKList* links = m_->GetLinkList(0);
    for (links->Rewind(); !links->IsAtEnd(); links->Next()) {
        auto* ln = static_cast<VNode*>(links->GetCurrent());
        const bool inBox = static_cast<VLink*>(ln->GetObject())->GetOwnerNode() == box;
        (inBox ? inside : outside) += 1;
        EXPECT_EQ(ln->IsVisible(), !inBox) << (inBox ? "inside" : "outside");
    }
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(outside, 1);
}

// After a load, the building blocks whose code or prototype is gone show
// in red or orange and are named on the status bar, once.
TEST_F(GeometrySaved, LoadedBlocksWithoutCodeOrPrototypeAreMarkedAndReported) {
    App app;
    app.WithStatusBar();
    Build("A", false);
    ASSERT_FALSE(HasFailure());
    struct Case {
        const char* name;
        void (*damage)(QzBehavior*);
        COLORREF color;
        bool reported;
    };
    const Case cases[] = {
        {"Fine", [](QzBehavior*) {}, 0, false},
        {"NoCode",
         [](QzBehavior* b) {
             b->UseFunction();
             b->SetFunction(nullptr);
         },
         0x0000FF, true},
        {"NoPrototype",
         [](QzBehavior* b) {
             b->SetPrototypeGuid(QzGUID{0x0DEAD001, 0x0DEAD002});
         },
         0x0080FF, true},
    };
    std::vector<QzBehavior*> blocks;
    float x = 400;
    for (const Case& c : cases) {
        QzBehavior* b = Block(zblocks::kDelayer, s);
        b->SetName(const_cast<char*>(c.name));
        Box(b, sn, VPointF(x += 150, 300), VPointF(100, 60));
        blocks.push_back(b);
    }
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    m_->ClearAll(1, 0);
    ClearQzNodeMap();
    for (size_t i = 0; i < blocks.size(); ++i) cases[i].damage(blocks[i]);
    VNode* back = nullptr;
    ASSERT_EQ(m_->LoadBehaviorGeometry(0, 0, s->GetID(), &back), 0);
    EXPECT_EQ(m_->CheckLoadedBehaviors(), 0);
    const std::string lines = app.Lines();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Case& c = cases[i];
        VNode* node = GetNodeFromQzObject(blocks[i]);
        ASSERT_TRUE(IsVNodeKindOf(node, VT_BEHAVIOR)) << c.name;
        VNode* mainBox = BoxOf(node)->FindChildById(VLID_MAINBOX);
        ASSERT_NE(mainBox, nullptr);
        if (c.reported)
            EXPECT_EQ(mainBox->GetObject()->GetBackColor(), c.color) << c.name;
        else
            EXPECT_EQ(mainBox->GetObject()->GetBackColor(), GetUIColor(1)) << c.name;
        const std::string text = std::string("Behavior <") + c.name +
                                 "> is invalid (DLL not here / behavior's guid has changed from the last DLL)";
        EXPECT_EQ(lines.find(text) != std::string::npos, c.reported) << lines;
    }
    // The list was emptied: a second check reports nothing.
    EXPECT_EQ(m_->CheckLoadedBehaviors(), 0);
    EXPECT_EQ(app.Lines(), lines);
}

namespace {

// The pixels of a canvas, row by row.
std::vector<COLORREF> Pixels(Canvas& canvas, int width, int height) {
    std::vector<COLORREF> p;
    p.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.push_back(canvas.At(x, y));
    return p;
}

}  // namespace

TEST_F(GeometrySaved, AGraphSavedInACompositionIsDrawnAlikeByARestartedEngine) {
    App app;
    app.WithStatusBar();
    Build("User Bhv1", true);
    ASSERT_FALSE(HasFailure());
    Canvas before(1024, 768);
    CUIKList roots;
    roots.AddTail(sn);
    ASSERT_EQ(m_->drawObjectListInPlane(&roots, &before.dc, 0, &view_, 1, 1), 0);
    const std::vector<COLORREF> drawn = Pixels(before, 1024, 768);
    ASSERT_GT(before.CountNot(before.At(1000, 700)), 1000) << "the graph is drawn";

    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    zelktest::TempDir dir;
    const std::string path = (dir / "graph.qcp").string();
    QzObjectArray saved;
    saved.InsertRear(holder);
    ASSERT_EQ(QzSave(path.c_str(), nullptr, &saved, 0), 0);

    // The view and the engine go; a new engine reads the file.
    m_->ClearAll(1, 0);
    ClearQzNodeMap();
    engine_.reset();
    StartEngine();
    QzObjectArray loaded;
    ASSERT_EQ(QzLoad(path.c_str(), nullptr, &loaded, 0), 0);
    auto* back = static_cast<QzBehavior*>(QzGetObjectByNameAndClass("S", QZCID_BEHAVIOR));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetInterfaceChunk(), nullptr);
    VNode* top = nullptr;
    EXPECT_EQ(m_->LoadBehaviorGeometry(0, 0, back->GetID(), &top), 0);
    ASSERT_TRUE(IsVNodeKindOf(top, VT_SCRIPT));
    EXPECT_EQ(app.Lines().find("invalid links"), std::string::npos) << app.Lines();
    CUIKList* links = m_->GetLinkList(0);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->GetCount(), 4);
    for (links->Rewind(); !links->IsAtEnd(); links->Next())
        EXPECT_NE(static_cast<VNode*>(links->GetCurrent())->GetObject()->GetColor(), kLinkInvalidColor);
    Canvas after(1024, 768);
    roots.RemoveAll();
    roots.AddTail(top);
    ASSERT_EQ(m_->drawObjectListInPlane(&roots, &after.dc, 0, &view_, 1, 1), 0);
    const std::vector<COLORREF> again = Pixels(after, 1024, 768);
    int differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != again[i];
    EXPECT_EQ(differing, 0);
}

// The pass draws the links of the script's graph with its boxes: hiding
// them changes the picture.
TEST_F(GeometrySaved, TheGraphPassDrawsTheScriptsLinks) {
    App app;
    app.WithStatusBar();
    Build("User Bhv1", true);
    ASSERT_FALSE(HasFailure());
    CUIKList roots;
    roots.AddTail(sn);
    Canvas shown(1024, 768), hidden(1024, 768);
    ASSERT_EQ(m_->drawObjectListInPlane(&roots, &shown.dc, 0, &view_, 1, 1), 0);
    CUIKList* links = m_->GetLinkList(0);
    ASSERT_NE(links, nullptr);
    ASSERT_GT(links->GetCount(), 0);
    for (links->Rewind(); !links->IsAtEnd(); links->Next())
        static_cast<VNode*>(links->GetCurrent())->SetVisible(false, false, nullptr);
    ASSERT_EQ(m_->drawObjectListInPlane(&roots, &hidden.dc, 0, &view_, 1, 1), 0);
    const std::vector<COLORREF> a = Pixels(shown, 1024, 768), b = Pixels(hidden, 1024, 768);
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_GT(differing, 0);
}

namespace {

// The first n words of a section of a chunk, slot by slot.
std::vector<std::uint32_t> Section(QzStateChunk* c, std::uint32_t id, int n) {
    std::vector<std::uint32_t> words;
    if (!c) return words;
    c->StartRead();
    if (!c->SeekIdentifier(id)) return words;
    for (int i = 0; i < n; ++i) words.push_back(c->ReadDword());
    return words;
}

}  // namespace

// The records the listing leaves plain: links in the order a box meets
// them, ends of different indices, a minimized comment, and shortcut references
// written for a copy, inside and outside the graph, without an owner, and
// for a slot that lost its box.
TEST_F(GeometrySaved, LinkEndsCommentStateAndShortcutReferencesForACopy) {
    App app;
    app.WithStatusBar();
    Build("A", false);
    ASSERT_FALSE(HasFailure());
    // A's own list meets its links in another order than its children do.
    a->AddInput("In2");
    BoxOf(an)->UpdatePins(1, 1, 1, 1, 1);
    QzBehavior* delayer = Block(zblocks::kDelayer, a);
    VNode* dn = Box(delayer, an, VPointF(340, 160), VPointF(80, 40));
    VNode* toDelayer = Join(BoxOf(an)->GetInputIOPin(1), an, BoxOf(dn)->GetInputIOPin(0), dn, {}, an);
    VNode* toSetter = Join(BoxOf(an)->GetInputIOPin(0), an, BoxOf(setterNode)->GetInputIOPin(0), setterNode, {}, an);
    for (int i = 0; i < sn->GetChildCount(); ++i)
        if (IsVNodeKindOf(sn->GetChild(i), VT_COMMENT))
            static_cast<VComment*>(sn->GetChild(i)->GetObject())->SetMinimized(1);
    QzBehavior* far = CreateQzBehavior("Far");
    QzParameterLocal* farLocal = far->CreateLocalParameter("F", QZPARAM_INTEGER);
    QzParameterOut* loose = CreateQzParameterOut("Loose", QZPARAM_INTEGER);
    for (QzParameterOut* p : {static_cast<QzParameterOut*>(farLocal), loose}) {
        VNode* box = BoxOf(an)->AddShortcut(340, 260, p, VPL_MODE_NAME, 0, -1);
        ASSERT_NE(box, nullptr);
        static_cast<VParam*>(box->GetObject())->SetSourceQzObject(p);
    }
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 1), 0);
    QzStateChunk* c = s->GetInterfaceChunk();

    // A's links in the order its own list holds them: the parameter link,
    // from its second input to the delayer's, from its first to the setter's.
    const std::vector<std::uint32_t> links = Section(c, 0x3000001, 1 + 3 * 10);
    ASSERT_EQ(links.size(), 31u);
    EXPECT_EQ(links[0], 3u);
    auto engineLink = [](VNode* n) { return n->GetObject()->GetQzID(); };
    const std::vector<std::uint32_t> io(links.begin() + 11, links.end());
    EXPECT_EQ(
        io, (std::vector<std::uint32_t>{0, 1, engineLink(toDelayer), a->GetID(), 1, 286, 0, delayer->GetID(), 0, 286,
                                        0, 1, engineLink(toSetter),  a->GetID(), 0, 286, 0, setter->GetID(),  0, 286}));
    // The comment: x, y, width, height, its text, then minimized.
    EXPECT_EQ(Section(c, 0x8000000, 9).back(), 1u);
    // The script's state is the view's flag, not the band's minimizing,
    // which its record holds.
    EXPECT_EQ(Section(c, 0xA000000, 1), std::vector<std::uint32_t>{0});
    script->SetViewMinimized(1);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 1), 0);
    c = s->GetInterfaceChunk();
    EXPECT_EQ(Section(c, 0xA000000, 1), std::vector<std::uint32_t>{1});
    EXPECT_EQ(Section(c, 0x7000000, 4).back(), 0u);
    script->SetViewMinimized(0);
    script->Minimize(1);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 1), 0);
    c = s->GetInterfaceChunk();
    EXPECT_EQ(Section(c, 0xA000000, 1), std::vector<std::uint32_t>{0});
    EXPECT_EQ(Section(c, 0x7000000, 4).back(), 1u);
    script->Minimize(1);
    // The shortcuts: three boxes, cells and modes, then their references.
    const std::vector<std::uint32_t> refs = Section(c, 0x9000001, 1 + 6 + 3 + 15);
    ASSERT_EQ(refs.size(), 25u);
    EXPECT_EQ(refs[0], 3u);
    const std::vector<std::uint32_t> expected = {
        1,   s->GetID(),
        1,   shared->GetID(),
        290,  // owned inside the graph: remapped
        0,   far->GetID(),
        0,   farLocal->GetID(),
        0,  // owned outside: plain
        1,   0,
        0,   loose->GetID(),
        0,  // no owner: object id 0
    };
    EXPECT_EQ(std::vector<std::uint32_t>(refs.begin() + 10, refs.end()), expected);
    // Written for no copy, every reference is remapped.
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    const std::vector<std::uint32_t> own = Section(s->GetInterfaceChunk(), 0x9000001, 25);
    ASSERT_EQ(own.size(), 25u);
    EXPECT_EQ(own[15] + own[17] + own[20] + own[22], 4u);

    // A slot whose box is gone is written empty, with the message.
    VNode* last = BoxOf(an)->GetShortcutBoxAt(2);
    ASSERT_NE(last, nullptr);
    BoxOf(an)->RemoveChild(last, false);
    ASSERT_EQ(VManager::SaveBehaviorGeometry(sn, nullptr, 0), 0);
    const std::vector<std::uint32_t> lost = Section(s->GetInterfaceChunk(), 0x9000001, 25);
    ASSERT_EQ(lost.size(), 25u);
    EXPECT_EQ(std::vector<std::uint32_t>(lost.begin() + 20, lost.end()), (std::vector<std::uint32_t>{1, 0, 1, 0, 0}));
    EXPECT_NE(app.Lines().find("VManager::SaveBehaviorGeometry, error while saving shortcuts"), std::string::npos);
}
