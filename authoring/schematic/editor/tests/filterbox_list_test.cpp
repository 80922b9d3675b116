// The schematic filter box over a real graph of script and behavior nodes:
// what it lists by kind and text, how its selection reaches the schematic
// (at once as marks, as a whole selection once the mouse is released), and
// what Cancel gives back. The view is a stand-in that keeps a selection of
// node ids and marks the elements as the schematic view does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "host/Notifications.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/UIKSchematicFilterBox.h"
#include "sys/debugout.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKSimpleControls.h"

using vtest::App;

namespace {

class SelectionView : public SchematicFilterView {
public:
    SelectionView() {
        RECT r{0, 0, 800, 600};
        window.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_POPUP, r.left, r.top, 800, 600, nullptr, nullptr);
    }
    ~SelectionView() override { window.DestroyWindow(); }
    CUIKList* GetScriptList() override { return &scripts; }
    int GetSelectionIDs(CUIKList* ids) override {
        for (int id : selection) ids->AddTail(UIKWord(id));
        return static_cast<int>(selection.size());
    }
    int GetSelectionCount() override { return static_cast<int>(selection.size()); }
    int AddToSelection(VNode* node, int, int) override {
        if (!node || Has(node->GetID())) return 0;
        selection.push_back(node->GetID());
        node->GetObject()->SetHighlight(true);
        return 1;
    }
    int RemoveFromSelection(VNode* node, int) override {
        if (!node || !Has(node->GetID())) return 0;
        selection.erase(std::find(selection.begin(), selection.end(), node->GetID()));
        node->GetObject()->SetHighlight(false);
        return 1;
    }
    int DeselectAll(int, int) override {
        for (int id : selection)
            if (VNode* n = GetSchematicNode(id)) n->GetObject()->SetHighlight(false);
        selection.clear();
        return 0;
    }
    int SelectOnly(VNode* node, int notify) override {
        DeselectAll(0, notify);
        return AddToSelection(node, 1, notify);
    }
    int SetSelection(CUIKList* ids, int notify, int) override {
        ++wholeSelections;
        DeselectAll(0, notify);
        for (int i = 0; ids && i < ids->GetCount(); ++i)
            AddToSelection(GetSchematicNode(static_cast<int>(UIKWordValue(ids->GetAt(i)))), 1, notify);
        return 0;
    }
    int DeleteSelection(int) override { return 1; }
    void ShowNode(VNode* node) override { shown.push_back(node); }
    void SetFilterBoxButton(int check) override { button = check; }
    void FocusGraphWindow() override {}
    void Redraw() override {}
    CWnd* GetFilterParentWindow() override { return &window; }
    bool Has(int id) const { return std::find(selection.begin(), selection.end(), id) != selection.end(); }

    CWnd window;
    CUIKList scripts;
    std::vector<int> selection;
    std::vector<VNode*> shown;
    int button = -1;
    int wholeSelections = 0;
};

// One script "Walk" holding behaviors "Local Var", "BLOCK" and "Lo c".
struct Graph {
    Graph() {
        script = new VNode;
        auto* band = new VScript(9);
        script->SetObject(band);
        QzBehavior* s = CreateQzBehavior("Walk");
        s->UseGraph();
        band->SetQzObject(s);
        SetNodeForQzObject(s, script);
        const char* names[] = {"Local Var", "BLOCK", "Lo c"};
        for (int i = 0; i < 3; ++i) {
            QzBehavior* b = CreateQzBehavior(names[i]);
            b->UseGraph();
            s->AddSubBehavior(b);
            boxes[i] = new VNode;
            auto* box = new VBehavior(10 + i);
            boxes[i]->SetObject(box);
            box->SetQzObject(b);
            box->SetRect(0, 0, 100, 60);
            box->Update();
            SetNodeForQzObject(b, boxes[i]);
            script->AddChild(boxes[i]);
        }
    }
    ~Graph() { script->Release(); }
    VNode* script;
    VNode* boxes[3];
};

class FilterBox : public ::testing::Test {
protected:
    void SetUp() override {
        view.scripts.AddTail(graph.script);
        ASSERT_EQ(box.CreateFor(&view), 1);
    }
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        CUIKListCtrl* list = box.GetList();
        for (int i = 0; list && i < list->GetItemCount(); ++i) {
            CString text;
            list->GetItemText(&text, i, 0);
            names.emplace_back(static_cast<LPCSTR>(text));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    int IndexOf(VNode* node) { return box.GetList()->FindItem(static_cast<DWORD>(node->GetID())); }

    App app;
    Graph graph;
    SelectionView view;
    CUIKSchematicFilterBox box;
};

}  // namespace

TEST_F(FilterBox, ANewBoxListsNothingAndAKindOnThenOffRestoresTheList) {
    box.Open();
    EXPECT_EQ(box.IsOpen(), 1);
    EXPECT_EQ(view.button, 1);
    EXPECT_TRUE(Listed().empty());
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    const std::vector<std::string> behaviors = Listed();
    EXPECT_EQ(behaviors, (std::vector<std::string>{"BLOCK", "Lo c", "Local Var"}));
    box.ToggleKind(kFilterScripts);
    box.RefreshList(0);
    EXPECT_EQ(Listed().size(), 4u);
    box.ToggleKind(kFilterScripts);
    box.RefreshList(0);
    EXPECT_EQ(Listed(), behaviors);
    // A refresh with the kinds unchanged leaves the list alone.
    box.RefreshList(0);
    EXPECT_EQ(Listed(), behaviors);
    box.Close();
    EXPECT_EQ(view.button, 0);
}

TEST_F(FilterBox, TheTextFilterIgnoresCaseButNotSpaces) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    struct Case {
        const char* filter;
        std::vector<std::string> kept;
    } cases[] = {
        {"loc", {"BLOCK", "Local Var"}},
        {"", {"BLOCK", "Lo c", "Local Var"}},
        {"VAR", {"Local Var"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        box.SetTextFilter(c.filter);
        EXPECT_EQ(Listed(), c.kept) << c.filter;
    }
}

TEST_F(FilterBox, CancelGivesBackTheOpeningSelection) {
    view.AddToSelection(graph.boxes[2], 1, 0);
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    // The marked element's item comes selected.
    EXPECT_NE(box.GetList()->IsItemSelected(IndexOf(graph.boxes[2])), 0);
    box.SelectAll();
    EXPECT_EQ(view.selection.size(), 3u);
    box.Cancel();
    EXPECT_EQ(view.selection, std::vector<int>{graph.boxes[2]->GetID()});
    EXPECT_EQ(box.IsOpen(), 0);
    EXPECT_TRUE(graph.boxes[2]->GetObject()->IsHighlighted());
    EXPECT_FALSE(graph.boxes[0]->GetObject()->IsHighlighted());
}

TEST_F(FilterBox, RowsPickedWithTheButtonHeldReplaceTheSelectionOnRelease) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    const int before = view.wholeSelections;
    for (VNode* node : {graph.boxes[0], graph.boxes[1]}) {
        const int at = IndexOf(node);
        box.GetList()->SetItemSelected(at, TRUE);
        box.OnListItemChanged(at, true);
    }
    // Marked at once, the whole selection not yet replaced.
    EXPECT_TRUE(graph.boxes[0]->GetObject()->IsHighlighted());
    EXPECT_TRUE(graph.boxes[1]->GetObject()->IsHighlighted());
    EXPECT_EQ(box.IsSyncPending(), 1);
    box.OnSyncTimer(true);
    EXPECT_EQ(view.wholeSelections, before);
    box.OnSyncTimer(false);
    EXPECT_EQ(view.wholeSelections, before + 1);
    EXPECT_EQ(box.IsSyncPending(), 0);
    EXPECT_EQ(view.selection, (std::vector<int>{graph.boxes[0]->GetID(), graph.boxes[1]->GetID()}));
    EXPECT_EQ(box.GetCountLine(), "2 Entities Selected.");
    // A row whose node is gone is dropped when met.
    const int at = IndexOf(graph.boxes[2]);
    graph.script->RemoveChild(graph.boxes[2]);
    graph.boxes[2]->Release();
    box.OnListItemChanged(at, true);
    EXPECT_EQ(box.GetList()->GetItemCount(), 2);
}

TEST_F(FilterBox, KeepOnlyChildrenOfABehaviorAndInvert) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.ToggleKind(kFilterScripts);
    box.RefreshList(0);
    box.KeepOnlyChildrenOf(graph.boxes[1]);
    EXPECT_EQ(Listed(), std::vector<std::string>{"BLOCK"});
    box.KeepOnlyChildrenOf(nullptr);
    EXPECT_EQ(Listed().size(), 4u);
    view.AddToSelection(graph.boxes[0], 1, 0);
    box.OnElementSelected(graph.boxes[0]);
    box.InvertSelection();
    EXPECT_EQ(view.selection.size(), 3u);
    EXPECT_FALSE(view.Has(graph.boxes[0]->GetID()));
    box.ShowInSchematic();
    ASSERT_EQ(view.shown.size(), 1u);
}

TEST_F(FilterBox, TheTreeIsRebuiltAtEachSceneChange) {
    box.Open();
    ASSERT_NE(box.GetTree(), nullptr);
    // The script and its three behaviors, once each however often the scene
    // changes while the box is open.
    EXPECT_EQ(box.GetTree()->GetCount(), 4u);
    zsys::DebugOutputCapture capture;
    for (int change = 0; change < 3; ++change) SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
    // Objects loaded into the composition refresh it the same way.
    CUIKNotification loaded(UINotify::LoadedObjects, nullptr, nullptr);
    EXPECT_EQ(box.ReceiveNotification(&loaded), 0);
    EXPECT_EQ(box.GetTree()->GetCount(), 4u);
    EXPECT_TRUE(Listed().empty());
    // Each refresh is timed on the debugger output.
    const std::vector<std::string> timed = capture.Texts();
    ASSERT_EQ(timed.size(), 4u);
    for (const std::string& line : timed)
        EXPECT_EQ(line.rfind("=> Filter Box Scene Changed :  Time = ", 0), 0u) << line;
}
