// The "Debugging Tools" panel.
#include "schematic/editor/debugger/DebuggingToolsWindow.h"

#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKString.h"

namespace {

// Runs the panel that hosts the schematic debugger's tools dialog and shows the current scene's
// name. Create builds the window, its graphic items and the child dialog, then subscribes to
// notifications; after that ShowWindow and HideWindow switch it on and off. Breakpoint and
// debug-context calls go straight to dialog_, and do nothing or return 0 when it is null. The
// shown_ flag is shared state: while it is 0, ShowSceneName does nothing and HandleMessage adds
// nothing to the base class's handling.
constexpr int kToolsTitleHeight = 18;
// Item ids share one number space with kSceneName and kClose, because items are later found by id
// alone.
constexpr UINT kBackground = 338;
constexpr UINT kInProgress = 336;

}  // namespace

// Centres the window on the primary screen: 520 x 240 on 1920 x 1080 gives left 700, top 420,
// right 1220, bottom 660. Create reports success as 0, so any other value is a failure, and client
// is then left unwritten.
bool CreateDebuggerWindow(CUIKDialogWindow& window, const char* title, int width, int height, SchematicDebugView& view,
                          RECT* client) {
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    RECT r{(sw - width) / 2, (sh - height) / 2, (sw - width) / 2 + width, (sh - height) / 2 + height};
    if (window.Create(title, r, view.GetDebugParentWindow(), kToolsTitleHeight, 0x000000, 0xFFFFFF, 0xFFFFFF) != 0)
        return false;
    window.SetTitleFontProperties(1);
    window.GetClientRect(client);
    return true;
}

// The reference to an array of exactly five ids makes a table of another size a compile error. The
// id passed here is what HandleMessage later compares with the low word of WM_COMMAND.
void AddDebuggerButton(CUIKDialogWindow& window, const char* name, const RECT& rect, UINT id,
                       const UINT (&bitmaps)[5]) {
    auto* button = dynamic_cast<CUIKButton*>(
        window.AddGraphicItem(name, CUIK_GRAPHICITEM_BUTTON, rect, GetUIColor(2), id, nullptr));
    if (!button) return;
    button->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
    button->LoadBitmaps(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3], bitmaps[4]);
}

DebuggingToolsWindow::~DebuggingToolsWindow() {
    if (dialog_) {
        // The window goes first, while the dialog object is still whole and can receive the
        // messages its destruction sends.
        if (dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
        delete dialog_;
        dialog_ = nullptr;
    }
    // The view is only borrowed, so the pointer is dropped and nothing is deleted.
    view_ = nullptr;
}

// Returns 0 for a null view or a failed window. A tools dialog that cannot be created is not a
// failure: the panel stays, dialog_ is null, and the result is still 1.
int DebuggingToolsWindow::Create(SchematicDebugView* view) {
    if (!view) return 0;
    view_ = view;
    RECT client{0, 0, 0, 0};
    if (!CreateDebuggerWindow(*this, "Debugging Tools", 520, 240, *view, &client)) return 0;
    const int T = GetTitleHeight(), R = client.right, B = client.bottom;
    AddGraphicItem("B", CUIK_GRAPHICITEM_FRAME, RECT{0, T, R, B}, GetUIColor(3), kBackground, nullptr);
    if (auto* text = dynamic_cast<CUIKGraphicItem*>(AddGraphicItem(
            "In Progress", CUIK_GRAPHICITEM_TEXT, RECT{20, T + 4, 90, T + 19}, GetUIColor(7), kInProgress, nullptr)))
        text->SetBackColor(GetUIColor(3));
    if (auto* scene = dynamic_cast<CUIKGraphicItem*>(AddGraphicItem(
            "Scene000", CUIK_GRAPHICITEM_TEXT, RECT{95, T + 1, 250, T + 21}, GetUIColor(0), kSceneName, nullptr))) {
        scene->SetBackColor(GetUIColor(3));
        scene->SetFontProperties(1);
    }
    AddDebuggerButton(*this, "close", RECT{R - 73, B - 26, R - 10, B - 3}, kClose, kCloseBitmaps);
    dialog_ = new DebuggingToolsDialog;
    // The view is handed over before Create, so it is already set when the dialog initialises.
    dialog_->SetView(view);
    if (!GetWnd() || !dialog_->Create(GetWnd())) {
        delete dialog_;
        dialog_ = nullptr;
    } else {
        LayOut();
        dialog_->ShowWindow(SW_SHOW);
    }
    if (CUIKNotificationCenter* center = GetHost()->GetNotificationCenter())
        for (UINT id : {UINotify::CurrentSceneChanged, UINotify::StatusText, UINotify::ClearEnd, UINotify::Reset})
            center->AddObserver(this, id);
    // ShowSceneName returns at once while shown_ is 0, so the flag is raised just for this call;
    // the panel counts as hidden until ShowWindow.
    shown_ = 1;
    ShowSceneName();
    shown_ = 0;
    return 1;
}

// Places the items by the client size, on creation and on each WM_SIZE that reaches it. With a 520
// x 240 client and a title height of 18, the tools start at (10, 38) and measure 500 x 172, ending
// at 210, two pixels above the close button at 212.
void DebuggingToolsWindow::LayOut() {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    const int T = GetTitleHeight(), R = client.right, B = client.bottom;
    SetGraphicItemRect(kBackground, 0, T, R, B);
    SetGraphicItemRect(kClose, R - 73, B - 28, R - 10, B - 5);
    if (dialog_ && dialog_->GetSafeHwnd()) dialog_->SetWindowPos(nullptr, 10, T + 20, R - 20, B - T - 50, SWP_NOZORDER);
}

void DebuggingToolsWindow::ShowWindow(int reset) {
    // Set before Show, so that a WM_SIZE sent while the window appears can already reach LayOut.
    shown_ = 1;
    Show();
    if (auto* close = dynamic_cast<CUIKButton*>(GetControl(kClose))) close->SetCheck(0);
    if (dialog_) {
        dialog_->ShowWindow(SW_SHOW);
        dialog_->Refresh(reset);
    }
}

// The shared way out for Escape, the close button and ClearEnd. It also releases the view's debug
// button and stops debugging, so hiding the window by another route would leave both as they were.
void DebuggingToolsWindow::HideWindow() {
    shown_ = 0;
    Hide();
    if (view_) view_->UncheckDebugButton();
    if (auto* close = dynamic_cast<CUIKButton*>(GetControl(kClose))) close->SetCheck(0);
    if (dialog_) dialog_->StopDebugging();
}

// Reads the text back from the panel's item, not from the engine. The const_cast is there because
// the item getter is called on a non-const window.
std::string DebuggingToolsWindow::GetSceneName() const {
    CUIKString text;
    const_cast<DebuggingToolsWindow*>(this)->GetGraphicItemText(kSceneName, &text);
    return static_cast<LPCSTR>(text);
}

void DebuggingToolsWindow::ShowSceneName() {
    if (!shown_) return;
    QzScene* scene = QzGetCurrentScene();
    QzLevel* level = QzGetCurrentLevel();
    if (!scene || !level) return;
    // When the current scene is the level's own scene, the level's name is shown in place of the
    // scene's.
    const char* name = scene != level->GetLevelScene() ? scene->GetName() : level->GetName();
    CUIKGraphicItem* item = GetGraphicItem(kSceneName);
    if (!name || !item) return;
    SetGraphicItemText(kSceneName, name);
    // The name alone, and not over the tools: they are a child window of
    // the panel, drawn again only when they repaint, and the panel's other
    // items (its background first) or the name's lowest row would cover them.
    CUIKWinWnd* panel = GetWnd();
    CDC* dc = panel && panel->GetSafeHwnd() ? panel->GetDC() : nullptr;
    if (!dc) return;
    if (dialog_ && dialog_->GetSafeHwnd() && dialog_->IsWindowVisible()) {
        RECT tools{0, 0, 0, 0};
        dialog_->GetWindowRect(&tools);
        // Clipping works in the panel's client coordinates, while GetWindowRect gives screen
        // coordinates.
        panel->ScreenToClient(&tools);
        dc->ExcludeClipRect(&tools);
    }
    item->Draw(dc);
    panel->ReleaseDC(dc);
}

void DebuggingToolsWindow::UpdateDebugContext() {
    if (dialog_) dialog_->UpdateDebugContext();
}

int DebuggingToolsWindow::CheckBreakpointsReached() { return dialog_ ? dialog_->CheckBreakpointsReached() : 0; }

int DebuggingToolsWindow::AddBreakpoint(VNode* element) { return dialog_ ? dialog_->AddBreakpoint(element, 1) : 0; }

int DebuggingToolsWindow::RemoveBreakpointByElementId(std::uint32_t id, int redraw) {
    return dialog_ ? dialog_->RemoveBreakpointByElementId(id, redraw) : 0;
}

void DebuggingToolsWindow::RemoveBreakpointsOfElements(VirtualArray* ids) {
    if (dialog_) dialog_->RemoveBreakpointsOfElements(ids);
}

void DebuggingToolsWindow::SaveBreakpoints(QzStateChunk* chunk) {
    if (dialog_) dialog_->SaveBreakpoints(chunk);
}

void DebuggingToolsWindow::LoadBreakpoints(QzStateChunk* chunk) {
    if (dialog_) dialog_->LoadBreakpoints(chunk);
}

// StatusText must carry a C string as its data, since the pointer is cast without a check.
int DebuggingToolsWindow::ReceiveNotification(CUIKNotification* notification) {
    if (!notification) return 0;
    switch (notification->GetNotificationID()) {
    case UINotify::ClearEnd:
        if (dialog_) {
            // The tools are reset before HideWindow, which then calls StopDebugging on the same
            // dialog.
            dialog_->ResetDebugTools();
            HideWindow();
        }
        break;
    case UINotify::Reset:
        if (dialog_) dialog_->UpdateDebugContext();
        break;
    // The braces give the stopwatch its own scope; without them the later case labels would jump
    // past its initialisation and not compile.
    case UINotify::CurrentSceneChanged: {
        Stopwatch watch("=> Debug Tools Dialog Scene Changed : ");
        ShowSceneName();
        break;
    }
    case UINotify::StatusText:
        if (dialog_) dialog_->AddMessage(static_cast<const char*>(notification->GetData()));
        break;
    default:
        break;
    }
    return 0;
}

LRESULT DebuggingToolsWindow::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class goes first, and -1 from it means not handled. Any other result is final, so a
    // key or command it consumes does not reach the tests below.
    const LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    if (base != -1 || !shown_) return base;
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        HideWindow();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kClose) {
        HideWindow();
        return 0;
    }
    if (message == WM_SIZE) {
        LayOut();
        return -1;
    }
    return -1;
}
