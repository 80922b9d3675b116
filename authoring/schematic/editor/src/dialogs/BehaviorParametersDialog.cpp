// The behavior parameters dialog.
#include "schematic/editor/dialogs/BehaviorParametersDialog.h"

#include <algorithm>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "host/ParametersPageDialog.h"
#include "schematic/editor/dialogs/ScrollWindow.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Edits a behavior's parameters through a column of child panels inside a scrolling pane.
// OnInitDialog creates a panel for each parameter that can be edited, Stack places them and Fit
// sizes the dialog around them. The dialog talks to its panels by messages: prepare and show when
// one is added, store on OK, drop on Cancel, while a relayout message coming in makes it fit
// again. panels_ may hold null for a row without a panel, so loops over it must test each handle.
// SetBehavior has to be called before the dialog opens.
QzObject* Lookup(QZ_ID id) { return id ? QzGetObject(id) : nullptr; }

// Gives a control's rectangle in the dialog's client coordinates, or all zeros if there is no such
// control. MapWindowPoints treats the RECT as two points, hence the count of 2.
RECT ItemRect(HWND dialog, int id) {
    RECT r{0, 0, 0, 0};
    if (HWND h = ::GetDlgItem(dialog, id)) {
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

}  // namespace

// The brush is made once and returned from each OnCtlColor call. Windows does not free a brush
// returned that way, so it must live as long as the dialog and is deleted in the destructor.
BehaviorParametersDialog::BehaviorParametersDialog(CWnd* parent)
    : SchematicDialog(IDD_SC_BEHAVIOR_PARAMETERS, parent), brush_(::CreateSolidBrush(GetUIColor(2))) {}

BehaviorParametersDialog::~BehaviorParametersDialog() {
    if (brush_) ::DeleteObject(brush_);
}

// The owner is a fallback: SourceFor searches its scripts only when the script id does not
// resolve.
void BehaviorParametersDialog::SetBehavior(QZ_ID behavior, QZ_ID owner, QZ_ID script) {
    behavior_ = behavior;
    owner_ = owner;
    script_ = script;
}

// Null before the window exists or when the control is absent, so callers test the result.
HWND BehaviorParametersDialog::GetSeparator() const {
    return m_hWnd ? ::GetDlgItem(m_hWnd, IDC_SC_BPARAMS_SEPARATOR) : nullptr;
}

CWnd* BehaviorParametersDialog::GetPanelHost() { return host_; }

HBRUSH BehaviorParametersDialog::OnCtlColor(CDC* dc, CWnd*, UINT) {
    if (dc) {
        // The same colour as brush_, so the text background blends into the dialog.
        dc->SetBkColor(GetUIColor(2));
        dc->SetTextColor(GetUIColor(7));
    }
    return brush_;
}

// Finds the parameter whose value a row edits. An input without a source gives null, unless
// createLocalSources_ is set; then a new local parameter is made, attached as the direct source
// and added to the script that holds the behavior.
QzParameterOut* BehaviorParametersDialog::SourceFor(QzBehavior* behavior, QzParameterIn* in) {
    QzParameterOut* source = in->GetRealSource();
    if (source || !createLocalSources_) return source;
    QzParameterLocal* local = CreateQzParameterLocal(in->GetName(), in->GetType());
    if (!local) return nullptr;
    in->SetDirectSource(local);
    behavior->SetInputParameterDefaultValue(in, local);
    QzObject* script = Lookup(script_);
    if (!script) {
        // The owner's script that holds the behavior among its sub-behaviors.
        QzObject* owner = Lookup(owner_);
        if (owner && QzIsChildClassOf(owner, QZCID_BEOBJECT)) {
            auto* o = static_cast<QzBeObject*>(owner);
            // Only the direct sub-behaviors of each script are compared, and the search ends with
            // the first script that matches.
            for (int s = 0; s < o->GetScriptCount() && !script; ++s) {
                QzBehavior* candidate = o->GetScript(s);
                for (int i = 0; candidate && i < candidate->GetSubBehaviorCount(); ++i)
                    if (candidate->GetSubBehavior(i) == behavior) script = candidate;
            }
        }
    }
    // script may come from script_ unchecked, so its class is tested before the cast.
    if (script && QzIsChildClassOf(script, QZCID_BEHAVIOR)) static_cast<QzBehavior*>(script)->AddLocalParameter(local);
    return local;
}

// A null panel is stored too, which keeps the target parameter at index 0 even when it has no
// panel. SendMessage waits for the panel, so its value is loaded before it becomes visible.
void BehaviorParametersDialog::AddPanel(HWND panel, QzParameterOut* shown) {
    panels_.push_back(panel);
    if (!panel) return;
    ::SendMessage(panel, kPanelPrepare, 0, 0);
    ::SendMessage(panel, kPanelShow, 0, reinterpret_cast<LPARAM>(shown));
    ::ShowWindow(panel, SW_SHOW);
}

BOOL BehaviorParametersDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    RECT client;
    GetClientRect(&client);
    // The class keyword is needed because CWnd has a member function called ScrollWindow, which
    // hides the type name here.
    auto* pane = new class ScrollWindow;
    scroll_ = pane;
    pane->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS | CS_PARENTDC), "scrollwindow",
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL, client, this,
                   kScrollWindowId);
    // Starts with an empty range and a hidden bar; Fit decides later whether scrolling is needed.
    SCROLLINFO cleared{};
    cleared.cbSize = sizeof cleared;
    cleared.fMask = SIF_ALL;
    ::SetScrollInfo(pane->GetSafeHwnd(), SB_VERT, &cleared, FALSE);
    ::ShowScrollBar(pane->GetSafeHwnd(), SB_VERT, FALSE);
    // The panels are created on this page rather than on the dialog. Fit gives the page the full
    // height of the stack, while the pane around it shows only what fits.
    host_ = new ParametersPageDialog(pane);
    host_->Create(ParametersPageDialog::IDD, pane);
    host_->ShowWindow(SW_SHOW);
    HWND hostWnd = host_->GetSafeHwnd();

    QzObject* object = Lookup(behavior_);
    QzBehavior* behavior =
        object && QzIsChildClassOf(object, QZCID_BEHAVIOR) ? static_cast<QzBehavior*>(object) : nullptr;
    if (behavior) {
        char title[320];
        const char* name = behavior->GetName();
        std::snprintf(title, sizeof title, "Edit behavior <%s> parameters", name && *name ? name : "noname");
        SetWindowText(title);
        if (settingsMode_ == 0) {
            QzParameterIn* target = behavior->GetTargetParameter();
            hasTarget_ = target != nullptr;
            std::vector<QzParameterIn*> rows;
            // The target goes first because Stack draws the separator under row 0 when hasTarget_
            // is set.
            if (target) rows.push_back(target);
            for (int i = 0; i < behavior->GetInputParameterCount(); ++i) rows.push_back(behavior->GetInputParameter(i));
            for (QzParameterIn* in : rows) {
                QzParameterOut* source = in ? SourceFor(behavior, in) : nullptr;
                HWND panel = nullptr;
                // Another behavior's output is not edited here.
                if (source && source->GetClassID() != QZCID_PARAMETEROUT && in->IsEnabled()) {
                    panel = CreateParameterPanel(source->GetType(), source, hostWnd);
                    // The source's type can differ from the input's, so the input's type is tried
                    // when the source's type has no panel.
                    if (!panel) panel = CreateParameterPanel(in->GetType(), source, hostWnd);
                    // With several keyboard-key panels, the last one created receives the keys.
                    if (panel && IsKeyboardKeyType(source->GetType())) keyPanel_ = panel;
                }
                AddPanel(panel, source);
            }
        } else {
            if (HWND s = GetSeparator()) ::ShowWindow(s, SW_HIDE);
            if (behavior->GetLocalParameterCount() == 0) return TRUE;
            for (int i = 0; i < behavior->GetLocalParameterCount(); ++i) {
                // Locals that are not settings are skipped and leave no null entry, unlike inputs
                // without a panel.
                if (!behavior->IsLocalParameterSetting(i)) continue;
                QzParameterLocal* local = behavior->GetLocalParameter(i);
                HWND panel = local ? CreateParameterPanel(local->GetType(), local, hostWnd) : nullptr;
                if (panel && IsKeyboardKeyType(local->GetType())) keyPanel_ = panel;
                AddPanel(panel, local);
            }
        }
        const bool anyPanel = std::any_of(panels_.begin(), panels_.end(), [](HWND h) { return h != nullptr; });
        if (anyPanel) {
            // Sizing waits until all the panels exist, since the window is computed from the whole
            // stack.
            Fit(true);
        } else if (closeWhenEmpty_ == 2) {
            // Ending the dialog during initialisation closes it before it is ever shown. With
            // other values of closeWhenEmpty_ the empty dialog opens.
            EndDialog(IDOK);
            return TRUE;
        }
    }
    GotoDlgCtrl(this);
    if (CWnd* ok = GetDlgItem(IDOK)) GotoDlgCtrl(ok);
    for (HWND panel : panels_)
        if (panel) {
            ::SetFocus(panel);
            break;
        }
    // FALSE tells Windows that the focus was set here; TRUE would move it to the default control.
    return FALSE;
}

// Places the panels from top to bottom at their client size and returns the widest width and the
// total height. Heights of 40, 24, none and 30 put the panels at 0, 40 and 64, with a total of 94.
void BehaviorParametersDialog::Stack(int* width, int* height) {
    int y = 0, w = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        HWND panel = panels_[i];
        if (panel) {
            RECT r;
            ::GetClientRect(panel, &r);
            ::SetWindowPos(panel, nullptr, 0, y, r.right, r.bottom, SWP_NOZORDER);
            y += r.bottom;
            w = std::max<int>(w, r.right);
        }
        if (i == 0 && hasTarget_ && settingsMode_ == 0) {
            // The separator under the target parameter's row, in dialog
            // coordinates (it is a control of the dialog).
            if (HWND s = GetSeparator()) {
                ::SetWindowPos(s, nullptr, 0, y, std::max(w, 1), 2, SWP_NOZORDER);
                ::ShowWindow(s, SW_SHOW);
            }
        }
    }
    *width = w;
    *height = y;
}

// Stacks the panels and sizes the window to them, up to the screen's usable height, above which it
// scrolls. The first call centres it on the mouse; a relayout keeps its top left corner unless the
// window would leave the screen.
void BehaviorParametersDialog::Fit(bool center) {
    int W = 0, H = 0;
    Stack(&W, &H);
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int frameW = (window.right - window.left) - client.right;
    const int frameH = (window.bottom - window.top) - client.bottom;
    const RECT ok = ItemRect(m_hWnd, IDOK), cancel = ItemRect(m_hWnd, IDCANCEL);
    // The strip kept free at the bottom for the taller of the two buttons, plus a gap of 5.
    const int R = std::max<int>(ok.bottom - ok.top, cancel.bottom - cancel.top) + 5;
    const int full = ::GetSystemMetrics(SM_CYFULLSCREEN), caption = ::GetSystemMetrics(SM_CYCAPTION);
    int newW, newH;
    // With H 200, frameH 39, caption 23, R 28 and full 1017, 239 is within 1012, so the window
    // becomes 290 high. With H 1200, 1239 is too much: the height is 1017 and the page 966.
    if (frameH + H <= full + caption - R) {
        newW = frameW + W;
        newH = frameH + H + R + caption;
        ::ShowScrollBar(scroll_->GetSafeHwnd(), SB_VERT, FALSE);
    } else {
        newH = full;
        // Widened by the scroll bar, so that the bar does not cover the panels.
        newW = frameW + W + ::GetSystemMetrics(SM_CXVSCROLL);
        ::ShowScrollBar(scroll_->GetSafeHwnd(), SB_VERT, TRUE);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = H;
        info.nPage = static_cast<UINT>(full - caption - R);
        ::SetScrollInfo(scroll_->GetSafeHwnd(), SB_VERT, &info, TRUE);
    }
    int x = window.left, y = window.top;
    if (center) {
        POINT mouse;
        ::GetCursorPos(&mouse);
        x = mouse.x - newW / 2;
        y = mouse.y - newH / 2;
    }
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom are corrected before left and top, so a window larger than the screen still
    // shows its title bar. On a 1920 wide screen, a 400 wide window centred on x 1900 starts at
    // 1700 and is moved to 1520.
    if (x + newW > sw) x = sw - newW;
    if (y + newH > sh) y = sh - newH;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(nullptr, x, y, newW, newH, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Read again because the resize has changed it, and the pane and buttons are placed by the new
    // size.
    GetClientRect(&client);
    scroll_->SetWindowPos(nullptr, 0, 0, client.right, client.bottom - R, SWP_NOZORDER);
    host_->SetWindowPos(nullptr, 0, 0, W, H, SWP_NOZORDER);
    // OK keeps its left margin and Cancel mirrors it on the right: margin 10, client width 300 and
    // button width 75 put Cancel at 215.
    const int cancelWidth = cancel.right - cancel.left;
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDOK), nullptr, ok.left, client.bottom - (ok.bottom - ok.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDCANCEL), nullptr, client.right - ok.left - cancelWidth,
                   client.bottom - (cancel.bottom - cancel.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT BehaviorParametersDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPanelRelayout) {
        // Sent when a panel's size may have changed. Fit moves the windows, so everything is then
        // redrawn, children included.
        Fit(false);
        if (settingsMode_ != 0)
            if (HWND s = GetSeparator()) ::ShowWindow(s, SW_HIDE);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return 0;
    }
    return SchematicDialog::WindowProc(message, wParam, lParam);
}

BOOL BehaviorParametersDialog::PreTranslateMessage(MSG* msg) {
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
    // While a keyboard-key panel exists it takes every key press and release, Enter and Escape
    // included, so neither can close the dialog. The panel gets lParam in both arguments, not the
    // virtual-key code.
    if (key && keyPanel_) {
        ::SendMessage(keyPanel_, msg->message, static_cast<WPARAM>(msg->lParam), msg->lParam);
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() == ::GetDlgItem(m_hWnd, IDOK)) {
        OnOK();
        return TRUE;
    }
    // Releasing Enter accepts the dialog wherever the focus is, whereas pressing it does so here
    // only on the OK button.
    if (msg->message == WM_KEYUP && msg->wParam == VK_RETURN) {
        OnOK();
        return TRUE;
    }
    return SchematicDialog::PreTranslateMessage(msg);
}

// The panels hold the edits until this message, so each must store before the dialog ends and its
// windows are destroyed.
void BehaviorParametersDialog::OnOK() {
    for (HWND panel : panels_)
        if (panel) ::SendMessage(panel, kPanelStore, 0, 0);
    EndDialog(IDOK);
}

void BehaviorParametersDialog::OnCancel() {
    for (HWND panel : panels_)
        if (panel) ::SendMessage(panel, kPanelDrop, 0, 0);
    EndDialog(IDCANCEL);
}

// The page is a child of the pane, so it is taken down first, while its own window still exists.
// The panel handles are only forgotten, because their windows go with the page.
void BehaviorParametersDialog::OnDestroy() {
    if (host_) {
        if (host_->GetSafeHwnd()) host_->DestroyWindow();
        delete host_;
        host_ = nullptr;
    }
    if (scroll_) {
        if (scroll_->GetSafeHwnd()) scroll_->DestroyWindow();
        delete scroll_;
        scroll_ = nullptr;
    }
    panels_.clear();
    // Cleared so that PreTranslateMessage cannot send keys to a destroyed window.
    keyPanel_ = nullptr;
    SchematicDialog::OnDestroy();
}
