/*
 * Builds a live schematic editor for a test and drives it from outside: a real engine, a window
 * with the view inside, and one script to hold behaviors. Tests add blocks through the builders,
 * which put each one both in the engine's graph and in the node tree. Input goes in as window
 * messages in client pixels, and the mouse helpers then run the action queue so that queued work
 * is done when they return. Results are read back from the screen, as pixels, pictures, list
 * contents and scroll ranges. The graph-to-screen helpers connect the two sides, turning node
 * positions into points to click.
 */
#include "SchematicFixture.h"

#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameterManager.h"
#include "mfc/afxcmn.h"
#include "win/winmodal.h"
#include "schematic/model/VComposite.h"
#include "schematic/model/VParamOp.h"
#include "uikit/UIKAction.h"

namespace stest {

// Static, so a value changed by one test would outlast it; SetUp puts it back to 1.
int DragAnswer::value = 1;

// A failed ASSERT leaves SetUp at that point, and the members after it are not built. TearDown
// still runs then, which is why it tests its pointers and the top window first.
void Schematic::SetUp() {
    ASSERT_TRUE(engine.Started());
    // Each test starts the engine afresh, with the sample blocks.
    ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), 0);
    ASSERT_TRUE(app.initialized);
    app.WithStatusBar();
    host.app = &app;
    // The host shares the application's action queue, the one Idle processes, so actions queued
    // through the host run there too.
    host.actions = app.actions;
    SetHost(&host);
    ResetSchematicSettings();
    // Must follow the reset, which would otherwise overwrite it.
    theSchematicSettings.showGrid = 0;
    ScriptLeftPartWidth = kScriptLeftColumn;
    DragAnswer::value = 1;
    SetSchematicDragDetector(&DragAnswer::Detect);
    WinSetMessageBoxAnswer(0);
    WinClearMessageBoxLog();

    ASSERT_TRUE(
        top.CreateEx(0, AfxRegisterWndClass(0), "Top", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 700, nullptr, nullptr));
    app.mainFrame = &top;
    host.mainFrame = &top;
    // The frame is a child of the top window, so that window has to exist first; TearDown takes
    // them down in the opposite order.
    frame = new CUIKWindow;
    ASSERT_EQ(frame->Create("Schematic Frame", RECT{0, 0, 1100, 620}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    ASSERT_NE(frame->GetWnd(), nullptr);
    editor = new CUIKSchematicEditor(nullptr, nullptr);
    view = static_cast<CUIKSchematicView*>(editor->CreateView(kSchematicViewType));
    ASSERT_NE(view, nullptr);
    view->SetWindowsFrame(frame);
    ASSERT_NE(view->GetVectorWindow(), nullptr);
    view->LayoutWindow();
    view->Activate();

    owner = CreateQzBeObject("Owner");
    script = CreateQzBehavior("Script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->UseGraph();
    // The engine side comes first: the script belongs to the owner before the column makes its
    // node.
    ASSERT_EQ(owner->AddScript(script), 0);
    scriptNode = view->GetScriptColumn().AddScript(script, 0);
    ASSERT_NE(scriptNode, nullptr);
    static_cast<VScript*>(scriptNode->GetObject())->SetHeight(400);
    // The height has just changed, so the scripts are stacked again with the new one.
    view->GetScriptColumn().RestackScripts();
}

// The hooks are dropped before the objects go. The view is cleared while its editor and frame
// still exist, and the node map is emptied last, after the owner's deletion.
void Schematic::TearDown() {
    SetHost(nullptr);
    SetSchematicDragDetector(nullptr);
    SetSchematicTickSource(nullptr);
    if (view) view->Clear();
    if (editor) editor->Release();
    if (frame) frame->Release();
    if (top.GetSafeHwnd()) top.DestroyWindow();
    if (owner) QzDeleteObject(owner);
    ClearQzNodeMap();
}

QzBehavior* Schematic::Block(QzGUID guid) {
    QzBehavior* b = CreateQzBehavior(nullptr);
    EXPECT_EQ(b->InitFromGuid(guid), 0);
    return b;
}

// The behavior is bound to its node and mapped before Update. It then joins the parent twice, as a
// sub-behavior in the engine and as a child in the node tree; with only one of these the two
// graphs would disagree. The position is in the container's coordinates.
VNode* Schematic::AddBehavior(VNode* container, QzBehavior* behavior, float x, float y) {
    VNode* node = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
    auto* box = static_cast<VBehavior*>(node->GetObject());
    box->SetQzObject(behavior);
    SetNodeForQzObject(behavior, node);
    box->Update();
    auto* parent = static_cast<VBehaviorContainer*>(container->GetObject());
    EXPECT_EQ(parent->GetQzBehavior()->AddSubBehavior(behavior), 0);
    container->AddChild(node);
    node->SetPosition(VPointF(x, y));
    return node;
}

// Returns null when the node, the operation or its entry in the parent behavior cannot be made;
// the node joins the container only after all three succeed. No position is set, so a caller that
// needs one sets it.
VNode* Schematic::AddAdditionOperation(VNode* container) {
    VNode* node = Manager()->CreateObject(VT_PARAMOP);
    if (!node) return nullptr;
    auto* op = static_cast<VParamOp*>(node->GetObject());
    QzParameterManager* pm = QzGetParameterManager();
    const int integer = pm->ParameterGuidToType(QZPARAM_INTEGER);
    if (op->CreateOperation(pm->OperationNameToCode("Addition"), integer, integer, integer) != 0) return nullptr;
    auto* parent = static_cast<VBehaviorContainer*>(container->GetObject());
    if (parent->GetQzBehavior()->AddParameterOperation(op->GetQzOperation()) != 0) return nullptr;
    container->AddChild(node);
    return node;
}

VNode* Schematic::AddGraphBehavior(VNode* container, const char* name, float x, float y, float w, float h) {
    QzBehavior* b = CreateQzBehavior(name);
    b->UseGraph();
    b->CreateInput("In");
    b->CreateOutput("Out");
    VNode* node = Manager()->CreateObjectInGraph(VT_BEHAVIOR, Window());
    auto* box = static_cast<VBehavior*>(node->GetObject());
    box->SetQzObject(b);
    SetNodeForQzObject(b, node);
    // The size is set before Update, and the rectangle starts at 0, 0 because SetPosition places
    // the box later.
    box->SetRect(VRectF(0, 0, w, h));
    box->Update();
    auto* parent = static_cast<VBehaviorContainer*>(container->GetObject());
    EXPECT_EQ(parent->GetQzBehavior()->AddSubBehavior(b), 0);
    container->AddChild(node);
    node->SetPosition(VPointF(x, y));
    return node;
}

void Schematic::Idle(int passes) {
    for (int i = 0; i < passes; ++i) app.actions->ProcessActions();
}

// `keys` holds only the extra flags, such as MK_CONTROL; the left button's own flag is added here.
// MoveTo adds nothing, so a drag has to pass MK_LBUTTON itself.
void Schematic::Press(int x, int y, std::uint32_t keys) {
    ::SendMessage(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
    Idle();
}

void Schematic::Release(int x, int y, std::uint32_t keys) {
    ::SendMessage(Hwnd(), WM_LBUTTONUP, keys, MAKELPARAM(x, y));
    Idle();
}

void Schematic::MoveTo(int x, int y, std::uint32_t keys) {
    ::SendMessage(Hwnd(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
    Idle();
}

void Schematic::RightClick(int x, int y, zelktest::Picture* menu) {
    // The menu the view tracks is cancelled at once, once it has been seen.
    if (menu) *menu = {};
    // The script captures the caller's pointer, so it stays installed only for this click, and the
    // test's own script is put back afterwards. If no menu opens, the picture stays empty.
    WinModalScript previous = WinSetModalScript([menu](const WinModalState& state) {
        if (menu && state.kind == WinModalKind::Menu) *menu = ShownPicture(state.window);
        return FALSE;
    });
    ::SendMessage(Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
    Idle();
    ::SendMessage(Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(x, y));
    Idle();
    WinSetModalScript(previous);
}

POINT Schematic::At(VPointF graph) { return Manager()->GraphToScreen(graph, Window()); }

POINT Schematic::CenterOf(VNode* node) {
    // The bounding rectangle lies in the parent's coordinates.
    VRectF r = node->GetBoundingRect();
    // The parent's origin in the graph: a node at (10, 20) in its parent and at (110, 220)
    // absolutely gives (100, 200). With a rectangle from 10 to 50 across, the center's x is 100 +
    // 30 = 130.
    VPointF shift = node->GetAbsolutePosition() - node->GetPosition();
    return At(VPointF(shift.x + (r.left + r.right) / 2.0f, shift.y + (r.top + r.bottom) / 2.0f));
}

// Finds the pin by trying pixels, row by row from the top left, over the owner's rectangle widened
// by 25 graph units on each side, so pins sticking out of the box are reached. The first hit is
// returned, which is the pin's edge rather than its middle.
POINT Schematic::PointOn(VNode* owner, VNode* pin) {
    VRectF r = owner->GetBoundingRect();
    VPointF shift = owner->GetAbsolutePosition() - owner->GetPosition();
    POINT a = At(VPointF(shift.x + r.left - 25, shift.y + r.top - 25));
    POINT b = At(VPointF(shift.x + r.right + 25, shift.y + r.bottom + 25));
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) {
            VNode* n = Manager()->PickObject(&view->GetScriptColumn().Scripts(), x, y, nullptr, Window(), 1, 1, -1);
            // A pick yields the owning node, and the pin hit is read from its active child, so
            // both are compared.
            if (n == owner && static_cast<VComposite*>(n->GetObject())->GetActiveChild() == pin) return POINT{x, y};
        }
    ADD_FAILURE() << "no point picks the pin";
    return POINT{-1, -1};
}

// Sets both bars to 0 through 5000 with a page of 100, which lets the thumb reach 5000 - 100 + 1 =
// 4901.
void Schematic::WideRanges() {
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMax = 5000;
        si.nPage = 100;
        ::SetScrollInfo(Hwnd(), bar, &si, TRUE);
    }
}

int Schematic::VerticalRangeEnd() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(Hwnd(), SB_VERT, &si);
    return si.nMax;
}

void Schematic::StretchVerticalRange(int by) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The page is read and written back with the range, so only the end moves; a negative `by`
    // shortens it.
    si.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(Hwnd(), SB_VERT, &si);
    si.nMax += by;
    ::SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
}

std::vector<std::pair<std::string, int>> ListColumns(HWND list, int count) {
    std::vector<std::pair<std::string, int>> out;
    for (int c = 0; c < count; ++c) {
        char title[64] = {};
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.pszText = title;
        column.cchTextMax = sizeof title;
        // A column that cannot be read is skipped, so the result may be shorter than `count`. A
        // width of -1 marks a column whose format is not plainly left-aligned. Titles are cut to
        // 63 characters.
        if (::SendMessage(list, LVM_GETCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)))
            out.emplace_back(title, column.fmt == LVCFMT_LEFT ? column.cx : -1);
    }
    return out;
}

std::vector<std::vector<std::string>> ListRows(HWND list, int columns) {
    std::vector<std::vector<std::string>> out;
    const int n = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < columns; ++c) {
            // Zeroed for each cell, so a cell without text gives an empty string.
            char text[64] = {};
            LVITEM item{};
            item.iSubItem = c;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            row.emplace_back(text);
        }
        out.push_back(row);
    }
    return out;
}

std::vector<COLORREF> SampledPixels(HWND hwnd) {
    std::vector<COLORREF> out;
    RECT c{0, 0, 0, 0};
    ::GetClientRect(hwnd, &c);
    HDC dc = ::GetDC(hwnd);
    // Takes one pixel in three both ways, which keeps the slow GetPixel calls down: a 10 by 7 area
    // gives 4 by 3, or 12 samples.
    for (int y = 0; y < c.bottom; y += 3)
        for (int x = 0; x < c.right; x += 3) out.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(hwnd, dc);
    return out;
}

// Pending painting of the window and its children is carried out first, so the picture does not
// show a stale state. Nothing is invalidated, so areas already valid are not painted again.
zelktest::Picture ShownPicture(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    return zelktest::PictureOf(window);
}

zelktest::Picture Schematic::FramePicture() { return ShownPicture(frame->GetWnd()->GetSafeHwnd()); }

zelktest::Picture Schematic::ToolbarPicture() {
    const HWND window = frame->GetWnd()->GetSafeHwnd();
    const zelktest::Picture whole = ShownPicture(window);
    RECT w{0, 0, 0, 0};
    ::GetWindowRect(window, &w);
    POINT client{0, 0};
    ::ClientToScreen(window, &client);
    // The client area's offset inside the window picture. With the window at (100, 50), its client
    // area at (104, 54) and a width of 400, the crop is called with 4, 4, 396 and 25; the right
    // border is taken to be as wide as the left.
    const int left = client.x - w.left, top = client.y - w.top;
    return whole.Crop(left, top, whole.width - left, top + 21);
}

Schematic::Picture Schematic::Snap() {
    Picture out;
    RECT c{0, 0, 0, 0};
    ::GetClientRect(Hwnd(), &c);
    out.width = c.right;
    out.height = c.bottom;
    HDC dc = ::GetDC(Hwnd());
    for (int y = 0; y < c.bottom; ++y)
        for (int x = 0; x < c.right; ++x) out.pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(Hwnd(), dc);
    return out;
}

// Pictures of different sizes give an empty list along with a noted failure, so an empty list
// alone does not prove them equal.
std::vector<POINT> Schematic::Changes(const Picture& before, const Picture& after) {
    std::vector<POINT> out;
    if (before.width != after.width || before.height != after.height) {
        ADD_FAILURE() << "the window changed its size";
        return out;
    }
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (before.At(POINT{x, y}) != after.At(POINT{x, y})) out.push_back(POINT{x, y});
    return out;
}

// Calls the view's handler directly and, unlike the mouse helpers, does not run Idle; actions the
// command queues wait until the test does.
LRESULT Schematic::Command(UINT id) { return view->HandleViewEvent(view, frame, WM_COMMAND, id, 0); }

}  // namespace stest
