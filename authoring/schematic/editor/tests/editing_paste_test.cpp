// Copy and paste from end to end: a script Start -> "Delayer" -> "Per Frame
// Counter"; the two blocks and their link copied and pasted twice into the
// script, saved and read back; the refusals; and an emptied clipboard.
#include <filesystem>
#include <set>
#include <string>

#include "EditingFixture.h"
#include "Qz2/QzObjectArray.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"

namespace {

using etest::Editing;

class Paste : public Editing {
protected:
    void SetUp() override {
        Editing::SetUp();
        // Behaviors read back carry their drawn graphs.
        QzSetInterfaceMode(1);
        delayer = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
        counter = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 500, 100);
        VNode* start = static_cast<VScript*>(scriptNode->GetObject())->GetStarter()->GetNode();
        Link(start, start, Box(delayer)->GetInputIOPin(0), delayer);
        link = Link(Box(delayer)->GetOutputIOPin(0), delayer, Box(counter)->GetInputIOPin(0), counter);
        static_cast<VLink*>(link->GetObject())->GetQzLink()->SetInitialActivationDelay(1);
    }
    static VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    // Ctrl-clicks on both blocks and on their link, then Ctrl+C.
    void Copy() {
        view->DeselectAll(0, 0);
        for (VNode* n : {delayer, counter, link}) view->AddToSelection(n, 1, 0);
        view->OnKey('C', 0, 1, 0);
    }
    void PasteAt(VPointF g) {
        PointAt(g);
        Window()->SetPickedNode(scriptNode);
        view->OnKey('V', 0, 1, 0);
    }
    int Links() { return script->GetSubBehaviorLinkCount(); }
    VNode* delayer = nullptr;
    VNode* counter = nullptr;
    VNode* link = nullptr;
};

TEST_F(Paste, TwoPastesMakeTwoIndependentCopiesThatSurviveSaveAndReload) {
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    Copy();
    EXPECT_EQ(theClipBoard.GetCount(), 2);
    ASSERT_EQ(script->GetSubBehaviorCount(), 2);
    ASSERT_EQ(Links(), 2);
    std::set<QZ_ID> seen{BehaviorOf(delayer)->GetID(), BehaviorOf(counter)->GetID()};
    for (int round = 1; round <= 2; ++round) {
        PasteAt(VPointF(300, 200 + 60 * round));
        ASSERT_EQ(script->GetSubBehaviorCount(), 2 + 2 * round);
        ASSERT_EQ(Links(), 2 + round);
        int fresh = 0;
        for (int i = 0; i < script->GetSubBehaviorCount(); ++i) {
            QzBehavior* b = script->GetSubBehavior(i);
            if (seen.insert(b->GetID()).second) {
                ++fresh;
                VNode* n = GetNodeFromQzObject(b);
                ASSERT_NE(n, nullptr);
                EXPECT_TRUE(view->IsInSelection(n));
                EXPECT_EQ(n->GetParent(), scriptNode);
            }
        }
        EXPECT_EQ(fresh, 2);
        QzBehaviorLink* made = script->GetSubBehaviorLink(Links() - 1);
        EXPECT_EQ(made->GetInitialActivationDelay(), 1);
        EXPECT_EQ(view->GetSelectionCount(), 3);
    }
    // Saved with the composition's graphs and read back.
    VManager::SaveBehaviorGeometry(scriptNode, nullptr, 0);
    const std::string path = (std::filesystem::temp_directory_path() / "sedit_paste.qob").string();
    QzObjectArray* out = CreateQzObjectArray();
    out->InsertRear(owner);
    std::string name = path;
    ASSERT_EQ(SaveObjectFile(name.data(), nullptr, out, 0xFFFFFFFF), 0);
    DeleteQzObjectArray(out);
    view->Clear();
    QzDeleteObject(owner);
    owner = nullptr;
    QzObjectArray* in = CreateQzObjectArray();
    ASSERT_EQ(LoadFileChecked(path.c_str(), nullptr, in, 0xFFFFFFFF), 0);
    QzBehavior* loaded = nullptr;
    for (int i = 0; i < in->GetCount(); ++i)
        if (QzObject* o = in->PositionFind(i); o && QzIsChildClassOf(o->GetClassID(), QZCID_BEOBJECT)) {
            owner = static_cast<QzBeObject*>(o);
            loaded = owner->GetScript(0);
        }
    DeleteQzObjectArray(in);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSubBehaviorCount(), 6);
    EXPECT_EQ(loaded->GetSubBehaviorLinkCount(), 4);
    // The graph comes back through the view's graph load.
    QzObjectArray* graphs = CreateQzObjectArray();
    graphs->InsertRear(loaded);
    view->LoadGraphs(graphs, 0);
    DeleteQzObjectArray(graphs);
    VNode* again = GetNodeFromQzObject(loaded);
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < loaded->GetSubBehaviorCount(); ++i)
        EXPECT_NE(GetNodeFromQzObject(loaded->GetSubBehavior(i)), nullptr) << i;
    std::filesystem::remove(path);
}

TEST_F(Paste, RefusalsAndAnEmptiedClipboard) {
    Copy();
    PointAt(VPointF(60, 200));
    Window()->SetPickedNode(scriptNode);
    view->OnKey('V', 0, 1, 0);
    EXPECT_NE(Lines().find("Cannot paste on this part of a script"), std::string::npos) << Lines();
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    Window()->SetPickedNode(delayer);
    view->OnKey('V', 0, 1, 0);
    EXPECT_NE(Lines().find("Cannot paste anything on a minmized behavior/building block"), std::string::npos);
    Window()->SetPickedNode(nullptr);
    view->OnCommand(kScCmdPaste);
    EXPECT_NE(Lines().find("Cannot paste there"), std::string::npos);
    // Whoever empties the clipboard empties the stores (through
    // notification 74 to the editor): nothing pastes.
    EXPECT_FLOAT_EQ(CUIKSchematicView::GetCopyOrigin().x, 300.0f);
    theClipBoard.Clear(1);
    EXPECT_FLOAT_EQ(CUIKSchematicView::GetCopyOrigin().x, 0.0f);
    EXPECT_FLOAT_EQ(CUIKSchematicView::GetCopyOrigin().y, 0.0f);
    PasteAt(VPointF(300, 300));
    EXPECT_EQ(script->GetSubBehaviorCount(), 2);
    EXPECT_EQ(Links(), 2);
}

TEST_F(Paste, ACopiedBoxDeletedBeforeThePasteLeavesNoDanglingEntry) {
    auto* box = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = box->AddLocalParameter(600, 300, nullptr, 0x2000, 0);
    ASSERT_NE(local, nullptr);
    view->DeselectAll(0, 0);
    view->AddToSelection(local, 1, 0);
    view->OnKey('C', 0, 1, 0);
    ASSERT_EQ(theClipBoard.GetCount(), 1);
    EXPECT_EQ(view->DeleteElement(local, nullptr, 0), 0);
    const int before = script->GetLocalParameterCount();
    PasteAt(VPointF(400, 300));
    EXPECT_EQ(script->GetLocalParameterCount(), before + 1);
}

}  // namespace
