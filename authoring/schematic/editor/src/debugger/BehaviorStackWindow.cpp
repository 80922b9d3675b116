// The "Behavior Stack" panel.
#include "schematic/editor/debugger/BehaviorStackWindow.h"

#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"

namespace {

// Shows the behavior stack of a debug context as rows of a list inside a debugger panel. Create
// builds the panel, its close button and the list, and has to succeed before Refresh has anything
// to fill. Refresh empties the list and walks the stack again, so rows do not pile up between
// calls. The shown_ flag follows ShowWindow and HideWindow and decides whether HandleMessage
// reacts to Escape and the close button.
constexpr UINT kStackListId = 512;
constexpr int kRowLimit = 500;

}  // namespace

BehaviorStackWindow::~BehaviorStackWindow() {
    if (list_) {
        // The window has to go while its C++ object still exists, so it is destroyed before the
        // delete.
        if (list_->GetSafeHwnd()) list_->DestroyWindow();
        delete list_;
        list_ = nullptr;
    }
    view_ = nullptr;
}

int BehaviorStackWindow::Create(SchematicDebugView* view) {
    if (!view) return 0;
    view_ = view;
    RECT client{0, 0, 0, 0};
    if (!CreateDebuggerWindow(*this, "Behavior Stack", 150, 200, *view, &client)) return 0;
    const int T = GetTitleHeight(), R = client.right, B = client.bottom;
    AddGraphicItem("Background", CUIK_GRAPHICITEM_FRAME, RECT{0, T, R, B}, GetUIColor(3), 336, nullptr);
    AddDebuggerButton(*this, "close", RECT{R - 68, B - 28, R - 5, B - 5}, kClose, kCloseBitmaps);
    list_ = new CUIKEntityListCtrl;
    RECT listRect{5, T + 5, R - 5, B - 33};
    if (GetWnd() && list_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, listRect, GetWnd(), kStackListId)) {
        list_->SetFont(GetUIFont(0), FALSE);
        list_->SetRowHeight(14);
        list_->SetWindowText("Behavior Stack");
    }
    // Create succeeds even if the list got no window; the list object still takes rows, and the
    // redraw in Refresh checks for the window.
    shown_ = 0;
    return 1;
}

void BehaviorStackWindow::ShowWindow() {
    shown_ = 1;
    Show();
    if (auto* close = dynamic_cast<CUIKButton*>(GetControl(kClose))) close->SetCheck(0);
}

void BehaviorStackWindow::HideWindow() {
    shown_ = 0;
    Hide();
    if (auto* close = dynamic_cast<CUIKButton*>(GetControl(kClose))) close->SetCheck(0);
}

void BehaviorStackWindow::Refresh(QzDebugContext* context) {
    if (!context) context = QzGetDebugContext();
    if (!context || !list_) return;
    list_->DeleteAllRows(FALSE);
    QzObjectArray& stack = context->behaviorStack;
    for (stack.Reset(); !stack.EndOfList(); stack.Next()) {
        QzObject* object = stack.GetData();
        // Null, unnamed and empty-named objects all become "noname", so each stack entry gives at
        // least one row.
        const char* name = object && object->GetName() && *object->GetName() ? object->GetName() : "noname";
        std::string text = name;
        std::size_t from = 0;
        for (;;) {
            // A name with line breaks takes one row per line: "a\nb" cuts at 1, adds "a", goes on
            // from 2 and adds "b".
            const std::size_t cut = text.find('\n', from);
            // The test comes before the insert, so the list settles at 501 rows: 501 is above 500,
            // the oldest row goes, and the new one makes 501 again.
            if (list_->GetRowCount() > kRowLimit) list_->DeleteRowAt(0, FALSE);
            list_->InsertRow(text.substr(from, cut == std::string::npos ? std::string::npos : cut - from).c_str(), -1,
                             nullptr);
            if (cut == std::string::npos) break;
            from = cut + 1;
        }
    }
    if (list_->GetSafeHwnd()) list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

std::vector<std::string> BehaviorStackWindow::GetRows() const {
    std::vector<std::string> rows;
    for (int i = 0; list_ && i < list_->GetRowCount(); ++i)
        if (CUIKListRow* row = list_->GetRow(i)) rows.emplace_back(static_cast<LPCSTR>(row->text));
    return rows;
}

LRESULT BehaviorStackWindow::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    // The panel's own keys count only if the base class left the message unhandled (-1) and the
    // panel is shown.
    if (base != -1 || !shown_) return base;
    if ((message == WM_KEYDOWN && wParam == VK_ESCAPE) || (message == WM_COMMAND && LOWORD(wParam) == kClose)) {
        HideWindow();
        return 0;
    }
    return -1;
}
