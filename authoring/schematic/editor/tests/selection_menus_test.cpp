// The selection and its caption, clicks on pins and scripts, renaming from
// the caption, what an open filter box is told, the scripts' deletion
// question and deleting while debugging, the context menu's entries, drops
// on a building block, and the debugging tools window kept once per view.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Qz2/QzDll.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "SchematicFixture.h"
#include "blocks/Blocks.h"
#include "host/Notifications.h"
#include "editblocks/EditBlocks.h"
#include "schematic/model/VLink.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VParamOp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKPopupMenu.h"

namespace {

using stest::Schematic;

class Selection : public Schematic {
protected:
    // A context menu asked for over `picked` (its active part `child`) with
    // the mouse at `mouse`, and the entries it must list.
    struct MenuCase {
        const char* what;
        VNode* picked;
        VNode* child;
        POINT mouse;
        bool selected;
        std::vector<std::string> entries;
    };
    void ExpectMenus(std::span<const MenuCase> cases) {
        // Each menu the view tracks is cancelled at once.
        WinModalScript previous = WinSetModalScript([](const WinModalState&) { return FALSE; });
        for (const MenuCase& c : cases) {
            view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
            if (c.selected) view->GetSelection().AddToSelection(c.picked, 1, 0);
            if (IsVNodeKindOf(c.picked, VT_COMPOSITE)) {
                auto* composite = static_cast<VComposite*>(c.picked->GetObject());
                composite->SetActiveChild(c.child);
                composite->SetActiveChildObject(c.child ? c.child->GetObject() : nullptr);
            }
            Window()->SetPickedNode(c.picked);
            view->GetMouseEvent().current = c.mouse;
            EXPECT_EQ(view->ShowContextMenu(0, 0), 0);
            EXPECT_EQ(Entries(), c.entries) << c.what;
        }
        WinSetModalScript(previous);
    }
    VBehavior* Box(VNode* n) { return static_cast<VBehavior*>(n->GetObject()); }
    std::string Caption() {
        CUIKString text;
        frame->GetGraphicItemText(kTbSelection, &text);
        return static_cast<const char*>(text);
    }
    std::vector<std::string> Menu() {
        std::vector<std::string> out;
        auto* popup = dynamic_cast<CUIKPopupMenu*>(frame->GetControl(kTbPopup));
        CMenu* menu = popup ? popup->GetMenu() : nullptr;
        if (!menu) return out;
        for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(i, text, MF_BYPOSITION);
            out.push_back(menu->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR ? "-" : static_cast<const char*>(text));
        }
        return out;
    }
    // The entries with their command ids, a sub-menu's after a colon.
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        auto* popup = dynamic_cast<CUIKPopupMenu*>(frame->GetControl(kTbPopup));
        CMenu* menu = popup ? popup->GetMenu() : nullptr;
        if (!menu) return out;
        auto entry = [](CMenu* m, UINT i, UINT id) {
            CString text;
            m->GetMenuString(i, text, MF_BYPOSITION);
            char hex[16];
            std::snprintf(hex, sizeof hex, "/%X", id);
            return static_cast<const char*>(text) + std::string(hex);
        };
        for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
            if (menu->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) {
                out.push_back("-");
                continue;
            }
            CMenu* sub = menu->GetSubMenu(i);
            UINT id = menu->GetMenuItemID(i);
            for (UINT known : {0x107Fu, 0x10A4u})
                if (sub && popup->GetSubMenu(known) && popup->GetSubMenu(known)->GetSafeHmenu() == sub->GetSafeHmenu())
                    id = known;
            std::string text = entry(menu, i, id);
            for (UINT k = 0; sub && k < sub->GetMenuItemCount(); ++k)
                text += (k ? ", " : ": ") + entry(sub, k, sub->GetMenuItemID(k));
            out.push_back(text);
        }
        return out;
    }
    VNode* Link(VNode* from, VNode* to, bool parameters) {
        VNode* node = Manager()->CreateObjectInGraph(VT_LINK, Window());
        auto* l = static_cast<VLink*>(node->GetObject());
        if (parameters) {
            EXPECT_EQ(l->SetSourcePin(Box(from)->GetOutputParameterPin(0), from), 0);
            EXPECT_EQ(l->SetDestinationPin(Box(to)->GetInputParameterPin(0), to), 0);
        } else {
            EXPECT_EQ(l->SetSourcePin(Box(from)->GetOutputIOPin(0), from), 0);
            EXPECT_EQ(l->SetDestinationPin(Box(to)->GetInputIOPin(0), to), 0);
            script->AddSubBehaviorLink(l->GetQzLink());
        }
        Box(from)->AddLink(node);
        Box(to)->AddLink(node);
        return node;
    }
    // A client point on a link's straight path that picks it.
    POINT OnLink(VNode* link) {
        auto* l = static_cast<VLink*>(link->GetObject());
        VPointF a = l->GetSourceAnchor(), b = l->GetDestinationAnchor();
        for (float t = 0.3f; t <= 0.7f; t += 0.02f) {
            POINT p = At(VPointF(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
            if (Manager()->PickObject(&view->GetScriptColumn().Scripts(), p.x, p.y, nullptr, Window(), 1, 1, -1) ==
                link)
                return p;
        }
        ADD_FAILURE() << "no point picks the link";
        return POINT{-1, -1};
    }
};

TEST_F(Selection, TheCaptionNamesOneElementOrSaysHowMany) {
    VNode* a = AddGraphBehavior(scriptNode, "Walker", 220, 60, 80, 40);
    VNode* b = AddGraphBehavior(scriptNode, "Runner", 420, 60, 80, 40);
    struct Case {
        std::vector<VNode*> selected;
        const char* caption;
        const char* kept;  // the view's picture, where one is kept
    };
    const Case cases[] = {{{}, "No Selection", nullptr},
                          {{a}, "Walker", nullptr},
                          {{a, b}, "Multi selection", "view-two-boxes-selected"},
                          {{b}, "Runner", nullptr}};
    // Each menu the view tracks is cancelled at once.
    WinModalScript previous = WinSetModalScript([](const WinModalState&) { return FALSE; });
    for (const Case& c : cases) {
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : c.selected) view->GetSelection().AddToSelection(n, 1, 0);
        view->GetSelection().UpdateSelectionCaption(view->GetVectorWindow());
        EXPECT_EQ(Caption(), c.caption);
        if (c.kept) {
            EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept(c.kept)));
        }
    }
    EXPECT_EQ(view->GetSelection().RemoveFromSelection(a, 0), -23);
    EXPECT_EQ(static_cast<VObject*>(Box(b))->IsHighlighted(), 1);
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    EXPECT_EQ(static_cast<VObject*>(Box(b))->IsHighlighted(), 0);
}

// Loading another composition clears the composition first: the caption is
// emptied as in a new view, no longer naming what was selected before.
TEST_F(Selection, ClearingTheCompositionEmptiesTheCaption) {
    VNode* a = AddGraphBehavior(scriptNode, "Walker", 220, 60, 80, 40);
    view->GetSelection().AddToSelection(a, 1, 0);
    view->GetSelection().UpdateSelectionCaption(view->GetVectorWindow());
    ASSERT_EQ(Caption(), "Walker");
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 0);
    EXPECT_EQ(Caption(), "");
}

TEST_F(Selection, AClickSelectsByItsKeysAndForce) {
    VNode* a = AddGraphBehavior(scriptNode, "Walker", 220, 60, 80, 40);
    VNode* b = AddGraphBehavior(scriptNode, "Runner", 420, 60, 80, 40);
    struct Case {
        const char* name;
        std::vector<VNode*> before;
        VNode* picked;
        bool ctrl;
        int force;
        std::vector<VNode*> after;
    };
    const Case cases[] = {
        {"another element", {a}, b, false, 0, {b}},
        {"a member keeps the selection", {a, b}, a, false, 0, {a, b}},
        {"a member with force", {a, b}, a, false, 1, {a}},
        {"ctrl on a member", {a, b}, a, true, 0, {b}},
        {"ctrl on another", {a}, b, true, 1, {a, b}},
        {"nothing under the mouse", {a, b}, nullptr, false, 1, {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : c.before) view->GetSelection().AddToSelection(n, 1, 0);
        WinInjectKey(VK_CONTROL, c.ctrl);
        Window()->SetPickedNode(c.picked);
        EXPECT_EQ(view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), c.force), 0);
        ASSERT_EQ(view->GetSelection().GetSelectionCount(), static_cast<int>(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(view->GetSelection().GetSelectedElement(static_cast<int>(i)), c.after[i]);
        for (VNode* n : {a, b})
            EXPECT_EQ(n->GetObject()->IsHighlighted(), view->GetSelection().IsInSelection(n))
                << n->GetObject()->GetName();
    }
    WinInjectKey(VK_CONTROL, false);
}

TEST_F(Selection, SelectedScriptsAskBeforeTheyGo) {
    view->GetSelection().SelectOnly(view->GetVectorWindow(), scriptNode, 0);
    WinSetMessageBoxAnswer(IDNO);
    EXPECT_EQ(view->GetSelection().DeleteSelection(view->GetVectorWindow(), 1), -2);
    auto boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Confirm scripts deletion?");
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(owner->GetScriptCount(), 1);
    // Elements without scripts go without a question.
    WinClearMessageBoxLog();
    VNode* a = AddGraphBehavior(scriptNode, "Gone", 220, 60, 80, 40);
    QZ_ID id = Box(a)->GetQzBehavior()->GetID();
    view->GetSelection().SelectOnly(view->GetVectorWindow(), a, 0);
    EXPECT_EQ(view->GetSelection().DeleteSelection(view->GetVectorWindow(), 1), 0);
    EXPECT_TRUE(WinMessageBoxLog().empty());
    EXPECT_EQ(QzGetObject(id), nullptr);
    EXPECT_EQ(script->GetSubBehaviorCount(), 0);
}

TEST_F(Selection, TheContextMenuFitsWhatIsUnderTheMouse) {
    QzBehavior* s1 = Block(zblocks::kParameterSetter);
    QzBehavior* s2 = Block(zblocks::kParameterSetter);
    VNode* a = AddBehavior(scriptNode, s1, 220, 80);
    VNode* b = AddBehavior(scriptNode, s2, 520, 80);
    // Sized as the editor leaves a new block.
    for (VNode* n : {a, b}) Box(n)->FitToPins(1);
    VNode* io = Link(a, b, false);
    Window()->Draw(nullptr, true, nullptr, false);
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-io-link")));

    POINT free = At(VPointF(600, 480));
    zelktest::Picture menuShown;
    RightClick(free.x, free.y, &menuShown);
    EXPECT_EQ(Menu(), (std::vector<std::string>{"Create New Behavior Mode <C>"}));
    EXPECT_TRUE(zelktest::MatchesPicture(menuShown, stest::Kept("menu-free-space")));
    view->OnCommand(kScCmdCreateBehaviorMode);
    RightClick(free.x, free.y);
    EXPECT_EQ(Menu(), (std::vector<std::string>{"Move'n'Scroll Mode <C>"}));
    view->OnCommand(kScCmdMoveScrollMode);

    POINT onIo = OnLink(io);
    // The smallest thing under the point is the link between the script's boxes.
    EXPECT_EQ(
        Manager()->PickSmallestObject(&view->GetScriptColumn().Scripts(), onIo.x, onIo.y, nullptr, Window(), 1, 1, -1),
        io);
    RightClick(onIo.x, onIo.y, &menuShown);
    // The press selects what it is on, so that the menu's commands act on it.
    ASSERT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().GetSelectedElement(0), io);
    EXPECT_TRUE(zelktest::MatchesPicture(menuShown, stest::Kept("menu-io-link")));
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-io-link-selected")));
    std::vector<std::string> menu = Menu();
    ASSERT_GE(menu.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(menu.begin(), menu.begin() + 4),
        (std::vector<std::string>{"Edit Link Delay <E>", "Insert Control Point", "-", "Create New Behavior Mode <C>"}));
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "Paste <Ctrl V>"), 0);

    view->GetRemoval().RemoveNode(view->GetVectorWindow(), io, nullptr, 0);
    VNode* parameter = Link(a, b, true);
    Window()->Draw(nullptr, true, nullptr, false);
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-parameter-link")));
    POINT onParameter = OnLink(parameter);
    RightClick(onParameter.x, onParameter.y, &menuShown);
    EXPECT_TRUE(zelktest::MatchesPicture(menuShown, stest::Kept("menu-parameter-link")));
    menu = Menu();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0], "Insert Control Point");
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "Edit Link Delay <E>"), 0);
}

namespace {

const char kModeEntry[] = "Create New Behavior Mode <C>/1064";
const char kConstructEntry[] =
    "Construct/107F: Add Input <I>/1080, Add Output <O>/1081, Add Input Parameter <Alt I>/1082, Add Output "
    "Parameter <Alt O>/1083";

// The entries of a graph behavior's body, open.
std::vector<std::string> GraphBodyEntries(const std::string& name) {
    return {"Edit " + name + "'s Parameters /1078",
            "Create Local Parameter <Alt L>/107D",
            "Create <This> Parameter <Alt T>/1088",
            "Create Parameter Operation <Alt P>/107E",
            "Add Comment/1085",
            "Edit Priority/1086",
            kConstructEntry};
}

// A shortcut box of the column tied both ways to its source, as the editor
// makes one: the column's own call leaves the two apart.
VNode* ShortcutTo(VBehaviorContainer* column, VNode* source, VPointF at) {
    QzObject* parameter = source->GetObject()->GetQzObject();
    VNode* shortcut = column->AddShortcut(at.x, at.y, parameter, VPL_MODE_NAME, 0, -1);
    if (!shortcut) return nullptr;
    static_cast<VParam*>(source->GetObject())->AddShortcut(shortcut);
    static_cast<VParam*>(shortcut->GetObject())->SetSource(source);
    static_cast<VParam*>(shortcut->GetObject())->SetSourceQzObject(parameter);
    return shortcut;
}

std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

// The whole menu of each kind of element in its visible order, each entry
// with its command id and each sub-menu with its entries.
TEST_F(Selection, EachContextMenuListsItsEntriesInTheirOrder) {
    ASSERT_EQ(QzParseDll(ZELK_EDIT_BLOCKS_DIR), 0);
    VNode* graph = AddGraphBehavior(scriptNode, "G", 220, 80, 160, 100);
    VNode* minimized = AddGraphBehavior(scriptNode, "M", 220, 300, 160, 100);
    ASSERT_EQ(Box(minimized)->Minimize(1), 0);
    QzBehavior* flexible = Block(editblocks::kFlexible);
    flexible->SetName(const_cast<char*>("Flex"));
    flexible->SetFlags(flexible->GetFlags() | QZBEHAVIOR_TARGETABLE);
    ASSERT_EQ(flexible->UseTarget(1), 0);
    VNode* block = AddBehavior(scriptNode, flexible, 520, 80);
    Box(block)->UpdatePins(1, 1, 1, 1, 1);
    auto* column = static_cast<VBehaviorContainer*>(scriptNode->GetObject());
    VNode* local = column->AddLocalParameter(400, 300, nullptr, 0x1000, 0);
    local->GetObject()->GetQzObject()->SetName(const_cast<char*>("L"));
    VNode* source = column->AddLocalParameter(40, 380, nullptr, 0x1000, 0);
    source->GetObject()->GetQzObject()->SetName(const_cast<char*>("S"));
    VNode* shortcut = ShortcutTo(column, source, VPointF(400, 380));
    ASSERT_NE(shortcut, nullptr);
    VNode* second = AddBehavior(scriptNode, Block(editblocks::kFlexible), 520, 300);
    VNode* io = Link(block, second, false);
    VNode* operation = AddAdditionOperation(scriptNode);
    ASSERT_NE(operation, nullptr);
    static_cast<VParamOp*>(operation->GetObject())->GetQzOperation()->SetName(const_cast<char*>("Sum"));
    operation->SetPosition(VPointF(700, 300));
    const POINT body = At(VPointF(600, 480));
    const POINT leftPart{10, body.y};
    const std::string mode = kModeEntry;
    const std::string construct = kConstructEntry;
    const std::vector<std::string> graphEntries = GraphBodyEntries("G");
    const MenuCase cases[] = {
        {"graph body", graph, nullptr, body, false, Joined(graphEntries, {"-", mode, "-", "Load Behavior/1069"})},
        {"graph body, selected", graph, nullptr, body, true,
         Joined(graphEntries, {"-", mode, "-", "Save Selection <Alt S>/1068", "Copy Selection <Ctrl C>/106B", "-",
                               "Delete Selection <Del>/1067", "-", "Load Behavior/1069"})},
        {"minimized graph body",
         minimized,
         nullptr,
         body,
         false,
         {"Edit M's Parameters /1078", "Edit Priority/1086", construct, "-", mode}},
        {"block body",
         block,
         nullptr,
         body,
         false,
         {"Edit Flex's Parameters /106E", "Remove target parameter/1072", "Edit Priority/1086", construct,
          "Html Help/1071", "-", mode}},
        {"input parameter",
         block,
         Box(block)->GetInputParameterPin(0),
         body,
         false,
         {"Edit A/1096", "Parameter Information/10A1", "-", mode}},
        {"output parameter",
         block,
         Box(block)->GetOutputParameterPin(0),
         body,
         false,
         {"Edit R/1096", "Parameter Information/10A2", "-", mode}},
        {"input", block, Box(block)->GetInputIOPin(0), body, false, {"Activate/108E", "-", mode}},
        {"script local",
         scriptNode,
         local,
         body,
         false,
         {"Edit L/1096", "Parameter Information/10A2",
          "Change display/10A4: Close/10A5, Display value/10A7, Display name/10A6", "-", mode}},
        {"script shortcut",
         scriptNode,
         shortcut,
         body,
         false,
         {"Edit S/1096", "Show shortcut source/10A0", "Parameter Information/10A2",
          "Change display/10A4: Close/10A5, Display value/10A7, Display name and value/10A8", "-", mode}},
        {"script body",
         scriptNode,
         nullptr,
         body,
         false,
         {mode, "-", "Create Local Parameter <Alt L>/10CA", "Create <This> Parameter <Alt T>/1088",
          "Create Parameter Operation <Alt P>/10CB", "Add Comment/10CD", "-", "Load Behavior/1069"}},
        {"selected link",
         io,
         nullptr,
         body,
         true,
         {"Edit Link Delay <E>/10AA", "Insert Control Point/10AE", "-", mode, "-", "Delete Selection <Del>/1067"}},
        {"operation body", operation, nullptr, body, false, {"Edit Sum/10BE", "-", mode}},
        {"script left part",
         scriptNode,
         nullptr,
         leftPart,
         false,
         {"Load snapshot for script/10CC", "Edit Priority/1086"}},
    };
    ExpectMenus(cases);
}

TEST_F(Selection, ABehaviorDroppedOnABuildingBlockIsRefused) {
    QzBehavior* block = Block(zblocks::kDelayer);
    VNode* target = AddBehavior(scriptNode, block, 300, 100);
    Window()->Draw(nullptr, true, nullptr, false);
    CUIKMainWindow main;
    host.mainWindow = &main;
    QzBehavior* dragged = CreateQzBehavior("Dragged");
    auto* set = new CUIKEntitySet(QZCID_BEHAVIOR, "Dragged", "Dragged", dragged);
    ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
    set->Release();
    view->GetMouseEvent().current = CenterOf(target);
    Window()->SetPickedNode(target);
    EXPECT_EQ(view->OnDrop(kVectorWindowId), 0);
    EXPECT_NE(Lines().find("Cannot drop something other than a Building Block on a Building Block"), std::string::npos)
        << Lines();
    EXPECT_EQ(dragged->GetParent(), nullptr);
    EXPECT_EQ(script->GetSubBehaviorCount(), 1);
    host.mainWindow = nullptr;
    QzDeleteObject(dragged);
}

// A recording debugging tools window: how many were made and how many are
// still there.
struct CountingTools : DebuggingToolsWindowBase {
    static int made;
    static int alive;
    CountingTools() {
        ++made;
        ++alive;
    }
    ~CountingTools() override { --alive; }
    int Create(CUIKSchematicView*) override { return 0; }
    int IsShown() override { return 0; }
    int ShowWindow(bool) override { return 0; }
    int HideWindow() override { return 0; }
    void RemoveBreakpointsOfElements(VirtualArray*) override {}
    int RemoveBreakpointByElementId(std::uint32_t) override { return 0; }
    int AddBreakpoint(VNode*) override { return 0; }
    int SaveBreakpoints(QzStateChunk*) override { return 0; }
    int LoadBreakpoints(QzStateChunk*) override { return 0; }
    int CheckBreakpointsReached() override { return 0; }
    static DebuggingToolsWindowBase* Make() { return new CountingTools; }
};
int CountingTools::made = 0;
int CountingTools::alive = 0;

// A filter box that only counts how many are there.
struct CountingFilterBox : CUIKSchematicFilterBoxBase {
    static int alive;
    CountingFilterBox() { ++alive; }
    ~CountingFilterBox() override { --alive; }
    int Create(CUIKSchematicView*) override { return 0; }
    int IsOpen() override { return 0; }
    int Open() override { return 0; }
    int Close() override { return 0; }
    void OnElementSelected(VNode*) override {}
    void OnElementDeselected(VNode*) override {}
    void OnSelectionCleared() override {}
    void OnElementsSelected(CUIKList*) override {}
    void RenameElement(VNode*) override {}
    void RemoveElement(VNode*) override {}
    static CUIKSchematicFilterBoxBase* Make() { return new CountingFilterBox; }
};
int CountingFilterBox::alive = 0;

// The filter box belongs to the window the view is in; the debugging tools
// window to the view.
TEST_F(Selection, TheFilterBoxGoesWithTheWindowAndTheDebuggingToolsWithTheView) {
    DebuggingToolsWindowMaker previousTools = SetDebuggingToolsWindowMaker(&CountingTools::Make);
    SchematicFilterBoxMaker previousBox = SetSchematicFilterBoxMaker(&CountingFilterBox::Make);
    CountingTools::alive = CountingFilterBox::alive = 0;
    auto* lone = new CUIKSchematicView(editor, nullptr);
    auto* window = new CUIKWindow;
    ASSERT_EQ(window->Create("Lone", RECT{0, 0, 800, 500}, &top, WS_CHILD, 0, 0), 0);
    lone->SetWindowsFrame(window);
    EXPECT_EQ(CountingFilterBox::alive, 1);
    EXPECT_EQ(CountingTools::alive, 1);
    lone->SetWindowsFrame(nullptr);
    EXPECT_EQ(CountingFilterBox::alive, 0);
    EXPECT_EQ(CountingTools::alive, 1);
    EXPECT_EQ(lone->Release(), 0);
    EXPECT_EQ(CountingTools::alive, 0);
    window->Release();
    SetSchematicFilterBoxMaker(previousBox);
    SetDebuggingToolsWindowMaker(previousTools);
}

TEST_F(Selection, AViewGivenAnotherWindowKeepsItsOneDebuggingToolsWindow) {
    DebuggingToolsWindowMaker previous = SetDebuggingToolsWindowMaker(&CountingTools::Make);
    CountingTools::made = 0;
    auto* fresh = static_cast<CUIKSchematicView*>(editor->CreateView(kSchematicViewType));
    auto* first = new CUIKWindow;
    ASSERT_EQ(first->Create("First", RECT{0, 0, 800, 500}, &top, WS_CHILD, 0, 0), 0);
    auto* second = new CUIKWindow;
    ASSERT_EQ(second->Create("Second", RECT{0, 0, 800, 500}, &top, WS_CHILD, 0, 0), 0);
    fresh->SetWindowsFrame(first);
    EXPECT_EQ(CountingTools::made, 1);
    DebuggingToolsWindowBase* tools = fresh->GetPanels().debuggingTools;
    fresh->SetWindowsFrame(second);
    EXPECT_EQ(CountingTools::made, 1);
    EXPECT_EQ(fresh->GetPanels().debuggingTools, tools);
    EXPECT_NE(fresh->GetVectorWindow(), nullptr);
    fresh->SetWindowsFrame(nullptr);
    first->Release();
    second->Release();
    SetDebuggingToolsWindowMaker(previous);
}

// Tools hidden while a breakpoint is reached at each engine step.
struct ReachingTools : CountingTools {
    int shown = 0;
    int reset = -1;
    int IsShown() override { return shown; }
    int ShowWindow(bool withReset) override {
        shown = 1;
        reset = withReset ? 1 : 0;
        return 0;
    }
    int CheckBreakpointsReached() override { return 1; }
    static DebuggingToolsWindowBase* Make() { return new ReachingTools; }
};

TEST_F(Selection, ABreakpointReachedWhileTheToolsAreHiddenShowsThemAsTheyWere) {
    DebuggingToolsWindowMaker previous = SetDebuggingToolsWindowMaker(&ReachingTools::Make);
    auto* fresh = static_cast<CUIKSchematicView*>(editor->CreateView(kSchematicViewType));
    auto* window = new CUIKWindow;
    ASSERT_EQ(window->Create("Reach", RECT{0, 0, 800, 500}, &top, WS_CHILD, 0, 0), 0);
    fresh->SetWindowsFrame(window);
    auto* tools = static_cast<ReachingTools*>(fresh->GetPanels().debuggingTools);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(GetSchematicButtonCheck(fresh->GetWindow(), kTbDebug), 0);
    // The step's notification reaches each view.
    fresh->OnFrame();
    EXPECT_EQ(tools->shown, 1);
    EXPECT_EQ(tools->reset, 0);
    EXPECT_EQ(GetSchematicButtonCheck(fresh->GetWindow(), kTbDebug), 1);
    // Shown already: the next reach leaves the window as it is.
    tools->reset = -1;
    fresh->OnFrame();
    EXPECT_EQ(tools->reset, -1);
    fresh->SetWindowsFrame(nullptr);
    window->Release();
    SetDebuggingToolsWindowMaker(previous);
}

}  // namespace

// Drops on the view: where the drop lands, what comes from where, and what
// each kind of entity of the set does.
TEST_F(Selection, ADropTakesBehaviorsAndBitmapsAndRefusesWhatCannotTakeThem) {
    VNode* minimized = AddGraphBehavior(scriptNode, "Folded", 300, 100, 100, 60);
    static_cast<VBehavior*>(minimized->GetObject())->SetMinimizedFlag(1);
    Window()->Draw(nullptr, true, nullptr, false);
    CUIKMainWindow main;
    host.mainWindow = &main;
    auto* scriptElement = static_cast<VScript*>(scriptNode->GetObject());
    enum class Picked { Nothing, Minimized, Script, HiddenScript };
    struct Case {
        const char* what;
        Picked picked;
        UINT control;
        bool fromThisView;
        bool otherFirst;  // an entity of another class before the behavior
        bool bitmapFirst;
        bool dropped;
        const char* line;
    } cases[] = {
        {"on a minimized behavior", Picked::Minimized, kVectorWindowId, false, false, false, false,
         "Cannot drop anything on minimized behavior"},
        {"on a script with its graph hidden", Picked::HiddenScript, kVectorWindowId, false, false, false, false,
         "Cannot drop anything on script with hidden graph"},
        {"over another vector window of the view", Picked::Nothing, kVectorWindowId + 5, false, false, false, true,
         nullptr},
        {"over a window that is no vector window", Picked::Nothing, kVectorWindowId + 0x100, false, false, false, false,
         nullptr},
        {"back where it came from", Picked::Nothing, kVectorWindowId, true, false, false, false, nullptr},
        {"after something else", Picked::Nothing, kVectorWindowId, false, true, false, true,
         "Warning : tried to drop something else than a behavior in Schematic"},
        {"after a snapshot on a script", Picked::Script, kVectorWindowId, false, false, true, true, nullptr},
        {"after a snapshot on no script", Picked::Nothing, kVectorWindowId, false, false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app.log) app.log->lines.clear();
        QzBehavior* dragged = CreateQzBehavior("Dragged");
        auto* set = new CUIKEntitySet;
        CBitmap* bitmap = nullptr;
        if (c.otherFirst) set->AddClassText(0, "a note");
        if (c.bitmapFirst) {
            bitmap = new CBitmap;
            bitmap->CreateBitmap(kScriptSnapshotWidth, kScriptSnapshotHeight, 1, 32, nullptr);
            set->AddText("Bitmap");
            set->GetAt(set->GetCount() - 1)->SetBitmap(bitmap);
        }
        auto* entity = new CUIKEntity(QZCID_BEHAVIOR, "Dragged", "", dragged);
        set->AddEntity(entity);
        entity->Release();
        CUIKEntity* bitmapEntity = c.bitmapFirst ? set->GetAt(0) : nullptr;
        if (bitmapEntity) bitmapEntity->AddRef();
        if (c.fromThisView) set->SetSource(view);
        ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
        set->Release();
        scriptElement->SetGraphHidden(c.picked == Picked::HiddenScript);
        VNode* picked = c.picked == Picked::Minimized                                    ? minimized
                        : c.picked == Picked::Script || c.picked == Picked::HiddenScript ? scriptNode
                                                                                         : nullptr;
        view->GetMouseEvent().current = At(VPointF(600, 300));
        Window()->SetPickedNode(picked);
        HGDIOBJ bitmapHandle = bitmap ? bitmap->GetSafeHandle() : nullptr;
        EXPECT_EQ(view->OnDrop(c.control), 0);
        EXPECT_EQ(GetNodeFromQzObject(dragged) != nullptr, c.dropped);
        if (c.line) {
            EXPECT_NE(Lines().find(c.line), std::string::npos) << Lines();
        }
        if (bitmapEntity) {
            EXPECT_EQ(bitmapEntity->GetBitmap(), nullptr) << "the script owns the bitmap now";
            if (c.picked == Picked::Script)
                EXPECT_EQ(scriptElement->HasSnapshot(), bitmap);
            else
                EXPECT_EQ(::GetObjectType(bitmapHandle), 0u) << "a bitmap dropped on no script is deleted";
            bitmapEntity->Release();
        }
        if (!c.dropped) QzDeleteObject(dragged);
    }
    scriptElement->SetGraphHidden(0);
    host.mainWindow = nullptr;
}

namespace {

// The ids a change or deletion notice is sent with, by id.
class NoticeWatcher : public CUIKNotificationReceiver {
public:
    int ReceiveNotification(CUIKNotification* n) override {
        seen.push_back({n->GetNotificationID(), n->GetData()});
        return 0;
    }
    std::vector<std::pair<std::uint32_t, void*>> seen;
};

}  // namespace

// Clicks on scripts: a plain click selects one and makes it the anchor;
// Shift selects the visible scripts from the anchor, Shift and Ctrl add
// them; Ctrl toggles one and moves the anchor; Shift on the anchor selects
// it alone; without an anchor Shift selects nothing new.
TEST_F(Selection, ClicksOnScriptsSelectRangesFromTheAnchor) {
    std::vector<VNode*> s{scriptNode};
    for (const char* name : {"Second", "Third", "Fourth"}) {
        QzBehavior* b = CreateQzBehavior(name);
        b->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        b->UseGraph();
        owner->AddScript(b);
        s.push_back(view->GetScriptColumn().AddScript(b, 0));
        ASSERT_NE(s.back(), nullptr);
    }
    // The column's order, whatever the names: the range runs along it.
    CUIKList& column = view->GetScriptColumn().Scripts();
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<VNode*>(column.GetAt(i));
    VNode* box = AddGraphBehavior(scriptNode, "Walker", 220, 60, 80, 40);
    struct Case {
        const char* name;
        std::vector<VNode*> before;
        VNode* anchor;  // clicked first without keys; null: none
        VNode* clicked;
        bool shift, ctrl;
        std::vector<VNode*> after;
    };
    const Case cases[] = {
        {"plain", {box}, nullptr, s[1], false, false, {s[1]}},
        {"shift down the column", {}, s[0], s[2], true, false, {s[0], s[1], s[2]}},
        {"shift up the column", {}, s[3], s[1], true, false, {s[1], s[2], s[3]}},
        {"shift up to the column's first", {}, s[2], s[0], true, false, {s[0], s[1], s[2]}},
        {"shift on the anchor", {}, s[2], s[2], true, false, {s[2]}},
        {"shift and ctrl add", {box}, s[1], s[2], true, true, {box, s[1], s[2]}},
        {"ctrl adds", {s[0]}, nullptr, s[2], false, true, {s[0], s[2]}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.anchor) {
            Window()->SetPickedNode(k.anchor);
            view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
        }
        view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
        for (VNode* n : k.before) view->GetSelection().AddToSelection(n, 1, 0);
        WinInjectKey(VK_SHIFT, k.shift);
        WinInjectKey(VK_CONTROL, k.ctrl);
        Window()->SetPickedNode(k.clicked);
        view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
        WinInjectKey(VK_SHIFT, false);
        WinInjectKey(VK_CONTROL, false);
        std::vector<VNode*> after;
        for (int i = 0; i < view->GetSelection().GetSelectionCount(); ++i)
            after.push_back(view->GetSelection().GetSelectedElement(i));
        EXPECT_EQ(after, k.after);
    }
    // Ctrl moved the anchor: a Shift-click now ranges from it.
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    WinInjectKey(VK_SHIFT, true);
    Window()->SetPickedNode(s[3]);
    view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
    WinInjectKey(VK_SHIFT, false);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 2);
    // A hidden script inside the range is left out.
    s[1]->SetVisible(false, true, nullptr);
    Window()->SetPickedNode(s[0]);
    view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
    WinInjectKey(VK_SHIFT, true);
    Window()->SetPickedNode(s[2]);
    view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
    WinInjectKey(VK_SHIFT, false);
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 2);
    EXPECT_EQ(view->GetSelection().IsInSelection(s[1]), 0);
}

// A click on a behavior's pin selects the pin; deselecting inside the
// behavior then takes the pin out, leaves the rest and shows it at once.
TEST_F(Selection, AClickOnAPinSelectsItAndDeselectingInsideItsBehaviorTakesItOut) {
    VNode* a = AddBehavior(scriptNode, Block(zblocks::kParameterSetter), 220, 60);
    VNode* b = AddGraphBehavior(scriptNode, "Runner", 420, 60, 80, 40);
    if (Box(a)->IsMinimized()) Box(a)->Minimize(1);
    VNode* pin = Box(a)->GetInputParameterPin(0);
    ASSERT_NE(pin, nullptr);
    Box(a)->SetActiveChild(pin);
    Window()->SetPickedNode(a);
    view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
    ASSERT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().GetSelectedElement(0), pin);
    view->GetSelection().AddToSelection(b, 1, 0);
    Window()->Draw(nullptr, true, nullptr, false);
    const Picture selected = Snap();
    view->GetSelection().DeselectInside(view->GetVectorWindow(), a, 1);
    ASSERT_EQ(view->GetSelection().GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelection().GetSelectedElement(0), b);
    EXPECT_EQ(pin->GetObject()->IsHighlighted(), 0);
    // The window shows the pin deselected at once.
    const Picture shown = Snap();
    Window()->Draw(nullptr, true, nullptr, false);
    EXPECT_TRUE(Changes(shown, Snap()).empty());
    EXPECT_FALSE(Changes(selected, shown).empty());
}

// The caption renames the one selected element, its engine object too, and
// tells of a script's new name; a building block and a link keep theirs.
TEST_F(Selection, TheCaptionRenamesTheElementButNoBuildingBlockOrLink) {
    VNode* walker = AddGraphBehavior(scriptNode, "Walker", 220, 60, 80, 40);
    QzBehavior* blockBehavior = Block(zblocks::kDelayer);
    VNode* block = AddBehavior(scriptNode, blockBehavior, 420, 60);
    VNode* counter = AddBehavior(scriptNode, Block(zblocks::kPerFrameCounter), 420, 220);
    VNode* link = Link(block, counter, false);
    NoticeWatcher watcher;
    app.center->AddObserver(&watcher, UINotify::ObjectChanged);
    struct Case {
        VNode* node;
        const char* kept;  // null: renamed
    };
    const std::string blockName = blockBehavior->GetName();
    const Case cases[] = {{walker, nullptr}, {scriptNode, nullptr}, {block, blockName.c_str()}, {link, ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.node->GetObject()->GetType());
        view->GetSelection().SelectOnly(view->GetVectorWindow(), k.node, 0);
        const std::string before = k.node->GetObject()->GetName() ? k.node->GetObject()->GetName() : "";
        frame->SetGraphicItemText(kTbSelection, "Renamed");
        view->GetSelection().RenameFromCaption(view->GetVectorWindow());
        const std::string now = k.node->GetObject()->GetName() ? k.node->GetObject()->GetName() : "";
        if (k.kept) {
            EXPECT_EQ(now, before);
        } else {
            EXPECT_EQ(now, "Renamed");
            EXPECT_STREQ(k.node->GetObject()->GetQzObject()->GetName(), "Renamed");
        }
    }
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].second, reinterpret_cast<void*>(static_cast<std::uintptr_t>(script->GetID())));
    app.center->RemoveObserver(&watcher, UINotify::ObjectChanged);
}

// A deletion while debugging is refused with a message; one made tells the
// composition and the 3D views, forgets the picked node and an isolated
// behavior that went, and a reset empties the caption.
TEST_F(Selection, DeletingWhileDebuggingIsRefusedAndADeletionTellsWhatWent) {
    VNode* a = AddGraphBehavior(scriptNode, "Gone", 220, 60, 80, 40);
    view->GetSelection().SelectOnly(view->GetVectorWindow(), a, 0);
    host.debugMode = 1;
    EXPECT_EQ(view->GetSelection().DeleteSelection(view->GetVectorWindow(), 1), 0);
    auto boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Debug session running, you cannot delete the selection");
    EXPECT_EQ(view->GetSelection().GetSelectionCount(), 1);
    host.debugMode = 0;

    NoticeWatcher watcher;
    app.center->AddObserver(&watcher, UINotify::ObjectsDeleted);
    view->GetIsolation().isolatedBehavior = a->GetID();
    view->GetToolbar().SetButtonCheck(kTbIsolate, 1);
    Window()->SetPickedNode(a);
    hosttest::FakeLayout layout;
    host.shortcuts = &layout;
    EXPECT_EQ(view->GetSelection().DeleteSelection(view->GetVectorWindow(), 1), 0);
    // A behavior went: the 3D views are drawn again.
    EXPECT_GT(layout.invalidated, 0);
    host.shortcuts = nullptr;
    EXPECT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(Window()->GetPickedNode(), nullptr);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, 0);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbIsolate), 0);
    app.center->RemoveObserver(&watcher, UINotify::ObjectsDeleted);

    frame->SetGraphicItemText(kTbSelection, "Something");
    view->GetSelection().ResetSelection(view->GetVectorWindow());
    EXPECT_EQ(Caption(), "");
}

// While the filter box is open the view tells it each change of the
// selection that asks for it, and each element it adds once only when asked
// for unique ones; the marks follow the selection.
TEST_F(Selection, TheOpenFilterBoxHearsEachChangeOfTheSelection) {
    VNode* a = AddGraphBehavior(scriptNode, "Walker", 220, 60, 80, 40);
    VNode* b = AddGraphBehavior(scriptNode, "Runner", 420, 60, 80, 40);
    stest::BoxRecorder box;
    CUIKSchematicFilterBoxBase* real = view->GetPanels().filterBox;
    view->GetPanels().filterBox = &box;
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> told;
        std::vector<VNode*> selected;
    };
    CUIKList both;
    both.AddTail(reinterpret_cast<void*>(static_cast<std::intptr_t>(a->GetID())));
    both.AddTail(reinterpret_cast<void*>(static_cast<std::intptr_t>(b->GetID())));
    const Step steps[] = {
        {"add", [&] { view->GetSelection().AddToSelection(a, 1, 1); }, {"+Walker"}, {a}},
        {"add again, unique", [&] { view->GetSelection().AddToSelection(a, 1, 1); }, {}, {a}},
        {"add again, not unique", [&] { view->GetSelection().AddToSelection(a, 0, 0); }, {}, {a, a}},
        {"remove one", [&] { view->GetSelection().RemoveFromSelection(a, 1); }, {"-Walker"}, {a}},
        {"set both",
         [&] { view->GetSelection().SetSelection(view->GetVectorWindow(), &both, 1, 0); },
         {"cleared", "cleared", "+2"},
         {a, b}},
        {"a click on nothing",
         [&] {
             Window()->SetPickedNode(nullptr);
             view->GetSelection().SelectUnderMouse(view->GetVectorWindow(), 1);
         },
         {"cleared"},
         {a, b}},
        {"only b",
         [&] { view->GetSelection().SelectOnly(view->GetVectorWindow(), b, 1); },
         {"cleared", "cleared", "+Runner"},
         {b}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        box.told.clear();
        step.act();
        EXPECT_EQ(box.told, step.told);
        std::vector<VNode*> selected;
        for (int i = 0; i < view->GetSelection().GetSelectionCount(); ++i)
            selected.push_back(view->GetSelection().GetSelectedElement(i));
        EXPECT_EQ(selected, step.selected);
        // A removal of one of two entries of a node clears its mark all the same.
        if (std::string(step.name) != "remove one") {
            for (VNode* n : {a, b}) EXPECT_EQ(n->GetObject()->IsHighlighted(), view->GetSelection().IsInSelection(n));
        }
    }
    box.told.clear();
    EXPECT_EQ(view->GetSelection().DeleteSelection(view->GetVectorWindow(), 1), 0);
    ASSERT_FALSE(box.told.empty());
    EXPECT_EQ(box.told.front(), "gone Runner");
    EXPECT_EQ(box.told.back(), "cleared");
    view->GetPanels().filterBox = real;
}

// A refusal that concerns the whole set stops it: the entities after the
// refused one are not looked at.
TEST_F(Selection, ADropStopsAtARefusalOfTheWholeSet) {
    VNode* block = AddBehavior(scriptNode, Block(zblocks::kDelayer), 300, 100);
    Window()->Draw(nullptr, true, nullptr, false);
    CUIKMainWindow main;
    host.mainWindow = &main;
    struct Case {
        const char* what;
        VNode* picked;
        VPointF at;
        const char* line;
    };
    const Case cases[] = {
        {"below every script", nullptr, VPointF(600, 3000), "Dragged dropped on nothing"},
        {"on a building block", block, VPointF(600, 300),
         "Cannot drop something other than a Building Block on a Building Block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app.log) app.log->lines.clear();
        QzBehavior* dragged = CreateQzBehavior("Dragged");
        auto* set = new CUIKEntitySet;
        auto* entity = new CUIKEntity(QZCID_BEHAVIOR, "Dragged", "Dragged", dragged);
        set->AddEntity(entity);
        entity->Release();
        set->AddClassText(0, "a note");
        ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
        set->Release();
        view->GetMouseEvent().current = At(c.at);
        Window()->SetPickedNode(c.picked);
        EXPECT_EQ(view->OnDrop(kVectorWindowId), 0);
        EXPECT_EQ(GetNodeFromQzObject(dragged), nullptr);
        EXPECT_NE(Lines().find(c.line), std::string::npos) << Lines();
        EXPECT_EQ(Lines().find("Warning : tried to drop"), std::string::npos) << Lines();
        QzDeleteObject(dragged);
    }
    host.mainWindow = nullptr;
}

// After a drop the drag's highlight is gone, the vector window has the
// focus and the view is active; the column's scroll bars follow when a
// dropped entity asked for it, even if a later one did not.
TEST_F(Selection, AfterADropTheHighlightIsGoneAndTheViewHasTheFocusAndItsBars) {
    VNode* target = AddGraphBehavior(scriptNode, "Target", 300, 100, 160, 100);
    Window()->Draw(nullptr, true, nullptr, false);
    Manager()->UpdateHighlight(CenterOf(target).x, CenterOf(target).y, Window());
    ASSERT_EQ(Manager()->GetHighlightedNode(), target);
    ASSERT_EQ(target->GetObject()->IsHighlighted(), 1);
    CUIKMainWindow main;
    host.mainWindow = &main;
    QzBehavior* dragged = CreateQzBehavior("Dragged");
    auto* set = new CUIKEntitySet(QZCID_BEHAVIOR, "Dragged", "", dragged);
    // A declaration without its GUID is dropped without asking for a refresh.
    QzObjectDeclaration* half = CreateQzObjectDeclaration("Half");
    half->SetGuid(QzGUID{0, 0x3A0B0004});
    auto* second = new CUIKEntity(QZCID_OBJECTDECLARATION, "Half", "", half);
    set->AddEntity(second);
    second->Release();
    ASSERT_EQ(main.BeginDrag(set, CreateSchematicImageList(), 0, 0, nullptr, 0), 0);
    set->Release();
    // The window passes activations on to the view, as a tab of the
    // application does.
    frame->SetActivatable(1);
    view->HandleViewEvent(view, frame, 1135, 0, 0);
    ::SetFocus(top.GetSafeHwnd());
    const int laidOut = VerticalRangeEnd();
    StretchVerticalRange(4000);
    view->GetMouseEvent().current = At(VPointF(700, 300));
    Window()->SetPickedNode(nullptr);
    EXPECT_EQ(view->OnDrop(kVectorWindowId), 0);
    host.mainWindow = nullptr;
    frame->SetActivatable(0);
    ASSERT_NE(GetNodeFromQzObject(dragged), nullptr);
    EXPECT_EQ(Manager()->GetHighlightedNode(), nullptr);
    EXPECT_EQ(target->GetObject()->IsHighlighted(), 0);
    EXPECT_EQ(::GetFocus(), Hwnd());
    EXPECT_EQ(view->IsActive(), 1);
    EXPECT_EQ(VerticalRangeEnd(), laidOut);
    QzDestroyObject(half);
}
