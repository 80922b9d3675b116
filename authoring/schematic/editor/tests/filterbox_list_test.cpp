// The schematic filter box over a real graph of script and behavior nodes:
// what it lists by kind and text, how its selection reaches the schematic
// (at once as marks, as a whole selection once the mouse is released), and
// what Cancel gives back, the commands by their ids, the tree, renaming in
// place and deleting. The view is a stand-in that keeps a selection of node
// ids and marks the elements as the schematic view does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "host/Notifications.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/view/UIKSchematicFilterBox.h"
#include "sys/debugout.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKSimpleControls.h"
#include "zelktest/WindowPictures.h"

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
    int DeleteSelection(int) override { return ++deletions, deleteResult; }
    void ShowNode(VNode* node) override { shown.push_back(node); }
    void SetFilterBoxButton(int check) override { button = check; }
    void FocusGraphWindow() override {}
    void Redraw() override { ++redraws; }
    CWnd* GetFilterParentWindow() override { return &window; }
    bool Has(int id) const { return std::find(selection.begin(), selection.end(), id) != selection.end(); }

    CWnd window;
    CUIKList scripts;
    std::vector<int> selection;
    std::vector<VNode*> shown;
    int button = -1;
    int wholeSelections = 0;
    int deletions = 0;
    int deleteResult = 1;
    int redraws = 0;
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
    // The box as the user sees it with the behaviors' kind on.
    const HWND shown = box.GetWnd()->GetSafeHwnd();
    for (HWND w = shown; w; w = ::GetParent(w)) ::ShowWindow(w, SW_SHOWNA);
    ::RedrawWindow(shown, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_WINDOW_PICTURE(shown, "authoring/schematic/editor/tests/pictures/filter-box-behaviors.png");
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
    // Opened again, the box lists its kinds anew.
    box.Open();
    EXPECT_EQ(Listed(), behaviors);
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

namespace {

// The ids of the objects a change notice names.
class ChangeWatcher : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        changed.push_back(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData())));
        return 0;
    }
    std::vector<QZ_ID> changed;
};

}  // namespace

// Labels edited in the list or the tree rename the element: a behavior by
// its element, a script by its engine object with a change notice; an edit
// cannot start without a row or on a building block, and one that ends
// without text changes nothing. F2 starts an edit, Delete asks before the
// selection goes.
TEST_F(FilterBox, ALabelEditRenamesABehaviorOrAScriptButNoBuildingBlock) {
    QzBehavior* block = static_cast<VBehavior*>(graph.boxes[1]->GetObject())->GetQzBehavior();
    block->SetFlags(block->GetFlags() | 0x8000);
    box.Open();
    for (std::uint32_t kind : {kFilterScripts, kFilterBehaviors, kFilterBuildingBlocks}) box.ToggleKind(kind);
    box.RefreshList(0);
    ASSERT_EQ(Listed().size(), 4u);
    HWND list = box.GetList()->GetWindow()->GetSafeHwnd();
    auto notify = [&](UINT from, int code, NMHDR* header) {
        header->idFrom = from;
        header->code = static_cast<UINT>(code);
        return box.HandleMessage(box.GetWnd(), WM_NOTIFY, from, reinterpret_cast<LPARAM>(header));
    };
    auto selectOnly = [&](VNode* node) {
        box.GetList()->DeselectAll();
        if (node) box.GetList()->SetItemSelected(IndexOf(node), TRUE);
    };
    auto begin = [&](VNode* node) {
        selectOnly(node);
        NMLVDISPINFO edit{};
        return notify(0x105, -105, &edit.hdr);
    };
    EXPECT_EQ(begin(nullptr), 1);
    EXPECT_EQ(begin(graph.boxes[1]), 1);
    EXPECT_EQ(begin(graph.boxes[0]), 0);

    ChangeWatcher watcher;
    app.center->AddObserver(&watcher, UINotify::ObjectChanged);
    auto end = [&](VNode* node, const char* text) {
        NMLVDISPINFO edit{};
        edit.item.iItem = IndexOf(node);
        edit.item.pszText = const_cast<char*>(text);
        return notify(0x105, -106, &edit.hdr);
    };
    EXPECT_EQ(end(graph.boxes[0], nullptr), 0);
    EXPECT_EQ(end(graph.boxes[0], ""), 0);
    EXPECT_STREQ(graph.boxes[0]->GetObject()->GetName(), "Local Var");
    EXPECT_EQ(view.redraws, 0);
    EXPECT_EQ(end(graph.boxes[0], "Walker"), 0);
    EXPECT_STREQ(graph.boxes[0]->GetObject()->GetName(), "Walker");
    EXPECT_EQ(view.redraws, 1);
    EXPECT_TRUE(watcher.changed.empty());
    end(graph.script, "Run");
    QzObject* walk = graph.script->GetObject()->GetQzObject();
    EXPECT_STREQ(walk->GetName(), "Run");
    EXPECT_EQ(watcher.changed, std::vector<QZ_ID>{walk->GetID()});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"BLOCK", "Lo c", "Run", "Walker"}));

    // In the tree: the item takes the new name too.
    box.ToggleTreeView();
    CUIKWinTreeCtrl* tree = box.GetTree();
    HTREEITEM item = tree->FindItemByData(static_cast<DWORD_PTR>(graph.boxes[2]->GetID()), nullptr, TRUE, nullptr, -1);
    ASSERT_NE(item, nullptr);
    NMTVDISPINFO treeEdit{};
    treeEdit.item.hItem = item;
    treeEdit.item.lParam = static_cast<LPARAM>(graph.boxes[2]->GetID());
    treeEdit.item.pszText = const_cast<char*>("Loc");
    EXPECT_EQ(notify(0x106, -411, &treeEdit.hdr), 1);
    EXPECT_STREQ(graph.boxes[2]->GetObject()->GetName(), "Loc");
    EXPECT_EQ(std::string(static_cast<LPCSTR>(tree->GetItemText(item))), "Loc");
    box.ToggleTreeView();
    app.center->RemoveObserver(&watcher, UINotify::ObjectChanged);

    // F2 opens an edit on the selected row.
    selectOnly(graph.boxes[0]);
    NMKEY key{};
    key.nVKey = VK_F2;
    notify(0x105, -15, &key.hdr);
    EXPECT_NE(ListView_GetEditControl(list), nullptr);
    ::SendMessage(ListView_GetEditControl(list), WM_KEYDOWN, VK_ESCAPE, 0);

    // Delete asks first; only Yes deletes.
    view.AddToSelection(graph.boxes[0], 1, 0);
    for (int answer : {IDNO, IDYES}) {
        WinSetMessageBoxAnswer(answer);
        key.nVKey = VK_DELETE;
        notify(0x105, -15, &key.hdr);
        EXPECT_EQ(view.deletions, answer == IDYES ? 1 : 0);
    }
    WinSetMessageBoxAnswer(0);
}

namespace {

// The behaviors' pins: "Local Var" gets an input and an output parameter and
// a behavior input and output.
void AddPins(Graph& graph) {
    auto* box = static_cast<VBehavior*>(graph.boxes[0]->GetObject());
    QzBehavior* b = box->GetQzBehavior();
    b->CreateInputParameter("pIn", 1);
    b->CreateOutputParameter("pOut", 1);
    b->CreateInput("In");
    b->CreateOutput("Out");
    box->Update();
}

LRESULT Command(CUIKSchematicFilterBox& box, UINT id, UINT code = BN_CLICKED) {
    return box.HandleMessage(box.GetWnd(), WM_COMMAND, MAKEWPARAM(id, code), 0);
}

constexpr UINT kSyncTimerId = 0x8A14F8;

}  // namespace

// Each command id toggles its kind: the check buttons show the kind's bit
// inverted, the pin kinds list the pins of their side; a kind turned off
// takes its rows' ids out of the selection that the timer passes on.
TEST_F(FilterBox, EachKindCommandListsItsKindAndTheCheckButtonsShowItInverted) {
    AddPins(graph);
    box.Open();
    auto check = [&](UINT id) { return dynamic_cast<CUIKButton*>(box.GetControl(id))->GetCheck(); };
    struct Case {
        UINT command;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {0x114, {"pIn"}}, {0x114, {}},      {0x115, {"pOut"}}, {0x115, {}},       {0x117, {"In"}},
        {0x117, {}},      {0x118, {"Out"}}, {0x118, {}},       {0x110, {"Walk"}}, {0x110, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        Command(box, k.command);
        EXPECT_EQ(Listed(), k.listed);
    }
    // Set at first: no kind is listed.
    for (UINT id : {0x110u, 0x111u, 0x112u, 0x113u, 0x121u}) EXPECT_EQ(check(id), 1) << id;
    Command(box, 0x111);
    EXPECT_EQ(check(0x111), 0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"BLOCK", "Lo c", "Local Var"}));

    // A selected row whose kind goes leaves the selection.
    const int at = IndexOf(graph.boxes[0]);
    box.GetList()->SetItemSelected(at, TRUE);
    box.OnListItemChanged(at, true);
    Command(box, 0x111);
    EXPECT_EQ(check(0x111), 1);
    EXPECT_TRUE(Listed().empty());
    box.HandleMessage(box.GetWnd(), WM_TIMER, kSyncTimerId, 0);
    EXPECT_TRUE(view.selection.empty());
}

// Each kind's rows carry that kind's image of the lists: a script 40, a
// behavior 9, a parameter pin or a behavior input 0.
TEST_F(FilterBox, EachKindsRowsShowTheKindsImage) {
    AddPins(graph);
    box.Open();
    auto imageOf = [&](int row) {
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = -1;
        ::SendMessage(box.GetList()->GetWindow()->GetSafeHwnd(), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    };
    struct Case {
        UINT command;
        int rows;
        int image;
    };
    const Case cases[] = {{0x110, 1, 40}, {0x111, 3, 9}, {0x114, 1, 0}, {0x115, 1, 0}, {0x117, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        Command(box, k.command);
        ASSERT_EQ(box.GetList()->GetItemCount(), k.rows);
        for (int row = 0; row < k.rows; ++row) EXPECT_EQ(imageOf(row), k.image) << row;
        Command(box, k.command);
    }
}

// The view's selection changes reach the rows: removed, renamed, deselected
// and cleared.
TEST_F(FilterBox, TheViewsChangesReachTheRows) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    for (VNode* n : graph.boxes) {
        view.AddToSelection(n, 1, 0);
        box.OnElementSelected(n);
    }
    EXPECT_EQ(box.GetList()->GetSelectedCount(), 3);
    box.OnElementDeselected(graph.boxes[0]);
    EXPECT_EQ(box.GetList()->IsItemSelected(IndexOf(graph.boxes[0])), 0);
    EXPECT_EQ(box.GetList()->GetSelectedCount(), 2);
    box.OnSelectionCleared();
    EXPECT_EQ(box.GetList()->GetSelectedCount(), 0);
    graph.boxes[1]->GetObject()->SetName("Renamed");
    EXPECT_EQ(box.RenameElement(graph.boxes[1]), 0);
    box.RemoveElement(graph.boxes[2]);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Local Var", "Renamed"}));
}

// In the tree "All", "None" and "Invert" are hidden, a tree selection makes
// its node the only one, and the count line reads the count given; back in
// the list its rows follow the schematic's marks.
TEST_F(FilterBox, TheTreeHidesTheListButtonsAndItsSelectionIsTheOnlyOne) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    view.AddToSelection(graph.boxes[0], 1, 0);
    view.AddToSelection(graph.boxes[1], 1, 0);
    auto shown = [&](UINT id) { return box.GetControl(id)->GetCWnd()->IsWindowVisible() != 0; };
    Command(box, 0x137);
    ASSERT_EQ(box.IsListMode(), 0);
    for (UINT id : {0x130u, 0x131u, 0x132u}) EXPECT_FALSE(shown(id)) << id;
    CUIKWinTreeCtrl* tree = box.GetTree();
    HTREEITEM item = tree->FindItemByData(static_cast<DWORD_PTR>(graph.boxes[2]->GetID()), nullptr, TRUE, nullptr, -1);
    ASSERT_NE(item, nullptr);
    NMTREEVIEW change{};
    change.hdr.idFrom = 0x106;
    change.hdr.code = static_cast<UINT>(-402);
    change.itemNew.hItem = item;
    change.itemNew.lParam = static_cast<LPARAM>(graph.boxes[2]->GetID());
    box.HandleMessage(box.GetWnd(), WM_NOTIFY, 0x106, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(view.selection, std::vector<int>{graph.boxes[2]->GetID()});
    box.HandleMessage(box.GetWnd(), WM_TIMER, kSyncTimerId, 0);
    EXPECT_EQ(box.GetCountLine(), "1 Entities Selected.");
    view.AddToSelection(graph.boxes[0], 1, 0);
    Command(box, 0x137);
    ASSERT_EQ(box.IsListMode(), 1);
    for (UINT id : {0x130u, 0x131u, 0x132u}) EXPECT_TRUE(shown(id)) << id;
    EXPECT_NE(box.GetList()->IsItemSelected(IndexOf(graph.boxes[0])), 0);
    EXPECT_NE(box.GetList()->IsItemSelected(IndexOf(graph.boxes[2])), 0);
    EXPECT_EQ(box.GetList()->IsItemSelected(IndexOf(graph.boxes[1])), 0);
}

// An arrow key held, like the mouse button, keeps the sync waiting; the
// rows' "Goto" shows the selected row listed last; Escape closes the box,
// after which scene changes leave it alone.
TEST_F(FilterBox, AnArrowKeyHoldsTheSyncGotoShowsTheLastRowAndEscapeCloses) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    for (VNode* n : {graph.boxes[0], graph.boxes[2]}) {
        const int at = IndexOf(n);
        box.GetList()->SetItemSelected(at, TRUE);
        box.OnListItemChanged(at, true);
    }
    const int before = view.wholeSelections;
    BYTE keys[256] = {};
    keys[VK_DOWN] = 0x80;
    ::SetKeyboardState(keys);
    box.HandleMessage(box.GetWnd(), WM_TIMER, kSyncTimerId, 0);
    EXPECT_EQ(view.wholeSelections, before);
    keys[VK_DOWN] = 0;
    ::SetKeyboardState(keys);
    box.HandleMessage(box.GetWnd(), WM_TIMER, kSyncTimerId, 0);
    EXPECT_EQ(view.wholeSelections, before + 1);

    Command(box, 0x133);
    const int last = std::max(IndexOf(graph.boxes[0]), IndexOf(graph.boxes[2]));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(static_cast<int>(view.shown[0]->GetID()), static_cast<int>(box.GetList()->GetItemData(last)));

    const unsigned items = box.GetTree()->GetCount();
    box.HandleMessage(box.GetWnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(box.IsOpen(), 0);
    EXPECT_EQ(view.button, 0);
    graph.script->RemoveChild(graph.boxes[2]);
    graph.boxes[2]->Release();
    SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
    EXPECT_EQ(box.GetTree()->GetCount(), items);
}

// The text filter's edit, the parent's clear button and a right click on a
// row that holds nothing set the list again; "All" drops a row whose node
// went and hands the schematic the whole selection at once.
TEST_F(FilterBox, TheTextEditTheParentClearButtonAndAllRefillTheList) {
    AddPins(graph);
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.ToggleKind(kFilterInputParameters);
    box.RefreshList(0);
    CWnd* edit = box.GetControl(0x161)->GetCWnd();
    edit->SetWindowText("lo");
    Command(box, 0x161, EN_CHANGE);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"BLOCK", "Lo c", "Local Var"}));
    edit->SetWindowText("");
    Command(box, 0x161, EN_CHANGE);
    EXPECT_EQ(Listed().size(), 4u);
    box.KeepOnlyChildrenOf(graph.boxes[0]);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Local Var", "pIn"}));
    Command(box, 0x164);
    EXPECT_EQ(Listed().size(), 4u);
    box.KeepOnlyChildrenOf(graph.boxes[0]);
    // A pin holds nothing: the restriction goes.
    box.KeepOnlyChildrenOf(static_cast<VBehavior*>(graph.boxes[0]->GetObject())->GetInputPin(0));
    EXPECT_EQ(Listed().size(), 4u);

    graph.script->RemoveChild(graph.boxes[2]);
    graph.boxes[2]->Release();
    const int before = view.wholeSelections;
    Command(box, 0x130);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"BLOCK", "Local Var", "pIn"}));
    EXPECT_EQ(view.wholeSelections, before + 1);
    EXPECT_EQ(view.selection.size(), 3u);
}

// A deletion the view refuses keeps the box open; one it makes refills the
// list and the tree.
TEST_F(FilterBox, ADeletionRefusedKeepsTheBoxOpenAndOneMadeRefillsIt) {
    box.Open();
    box.ToggleKind(kFilterBehaviors);
    box.RefreshList(0);
    view.AddToSelection(graph.boxes[2], 1, 0);
    WinSetMessageBoxAnswer(IDYES);
    Command(box, 0x136);
    EXPECT_EQ(view.deletions, 1);
    EXPECT_EQ(box.IsOpen(), 1);
    EXPECT_EQ(Listed().size(), 3u);
    // The view deletes it: the list and the tree lose it.
    graph.script->RemoveChild(graph.boxes[2]);
    static_cast<QzBehavior*>(graph.script->GetObject()->GetQzObject())
        ->RemoveSubBehavior(static_cast<VBehavior*>(graph.boxes[2]->GetObject())->GetQzBehavior()->GetID());
    graph.boxes[2]->Release();
    view.deleteResult = 0;
    Command(box, 0x136);
    EXPECT_EQ(box.IsOpen(), 1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"BLOCK", "Local Var"}));
    EXPECT_EQ(box.GetTree()->GetCount(), 3u);
    WinSetMessageBoxAnswer(0);
}

// Every button draws its five bitmaps (normal, hot, checked, checked hot,
// disabled) from the application's resources: the five kind check buttons
// alike, each push button its own.
TEST_F(FilterBox, EachButtonDrawsItsFiveBitmaps) {
    struct Case {
        UINT id;
        UINT bitmaps[5];
    };
    const Case cases[] = {
        {0x110, {609, 611, 610, 612, 609}},      {0x111, {609, 611, 610, 612, 609}},
        {0x112, {609, 611, 610, 612, 609}},      {0x113, {609, 611, 610, 612, 609}},
        {0x121, {609, 611, 610, 612, 609}},      {0x137, {995, 996, 999, 1000, 652}},
        {0x130, {1164, 1165, 1166, 1166, 1164}}, {0x131, {1176, 1177, 1178, 1178, 1176}},
        {0x132, {1173, 1174, 1175, 1175, 1173}}, {0x133, {1170, 1171, 1172, 1172, 1170}},
        {0x136, {1167, 1168, 1169, 1169, 1167}}, {0x101, {652, 654, 653, 653, 652}},
        {0x102, {658, 660, 659, 659, 658}},      {0x164, {993, 994, 997, 998, 652}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* button = dynamic_cast<CUIKButton*>(box.GetControl(c.id));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetWinButton(), nullptr);
        for (int state = 0; state < 5; ++state) EXPECT_EQ(button->GetWinButton()->GetBitmapID(state), c.bitmaps[state]);
    }
}

// The push buttons have the check style: a click leaves them checked, and
// each command sets its button back, "Select" last since it closes the box.
TEST_F(FilterBox, EachPushButtonIsSetBackUncheckedByItsCommand) {
    box.Open();
    for (UINT id : {0x130u, 0x131u, 0x132u, 0x133u, 0x136u, 0x164u, 0x102u}) {
        auto* button = dynamic_cast<CUIKButton*>(box.GetControl(id));
        ASSERT_NE(button, nullptr) << id;
        button->SetCheck(1);
        Command(box, id);
        EXPECT_EQ(button->GetCheck(), 0) << id;
    }
    EXPECT_EQ(box.IsOpen(), 0);
}

// The tree is a hidden child whose labels can be edited by a second click,
// with lines from its root, no dragging of items and its selection shown
// while another control has the focus.
TEST_F(FilterBox, TheTreeIsAHiddenChildWithItsStyles) {
    ASSERT_NE(box.GetTree(), nullptr);
    const DWORD style = static_cast<DWORD>(::GetWindowLong(box.GetTree()->GetSafeHwnd(), GWL_STYLE));
    for (DWORD bit : {DWORD(WS_CHILD), DWORD(TVS_HASBUTTONS), DWORD(TVS_HASLINES), DWORD(TVS_LINESATROOT),
                      DWORD(TVS_EDITLABELS), DWORD(TVS_DISABLEDRAGDROP), DWORD(TVS_SHOWSELALWAYS)})
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    EXPECT_EQ(style & WS_VISIBLE, 0u);
    EXPECT_EQ(::GetDlgCtrlID(box.GetTree()->GetSafeHwnd()), 0x106);
}
