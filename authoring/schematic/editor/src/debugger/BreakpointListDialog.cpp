// The breakpoint list.
#include "schematic/editor/debugger/BreakpointListDialog.h"

#include <iterator>
#include <string>

#include "schematic/model/VNode.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/debugger/Breakpoint.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKList.h"
#include "zelk_ids.h"

namespace {

// Lists the breakpoint table in a child dialog, with buttons to remove one, remove all or go to
// the selected one. FillList turns the table into rows under a header per kind and stores a plain
// record pointer in the first row of each label. GetSelectedBreakpoint gets that pointer back, and
// the handlers pass it to the owner, which holds the table and does the work. The rows do not own
// the records, so the list has to be refilled whenever records are deleted. Without an owner the
// handlers do nothing.
constexpr int kBreakpointListId = 256;

// The buttons, bitmap buttons with the resource module's bitmaps (normal,
// hot, pressed, pressed and hot, disabled).
struct ListButton {
    int id;
    UINT bitmaps[5];
};
constexpr ListButton kListButtons[] = {
    {IDC_SC_BPL_REMOVE, {1097, 1098, 1099, 1099, 1097}},
    {IDC_SC_BPL_REMOVE_ALL, {1095, 1096, 1105, 1105, 1095}},
    {IDC_SC_BPL_GOTO, {1093, 1120, 1121, 1121, 1093}},
};

const char* const kHeaders[5] = {
    "-----Unidentified Breakpoints--------", "-----Parameters Breakpoints----------",
    "-----Behavior Breakpoints------------", "-----Link Breakpoints----------------",
    "-----Messages Breakpoints------------",
};

// Adds the text's lines as rows; only the first carries the record.
void AddLines(CUIKEntityListCtrl* list, const std::string& text, Breakpoint* record) {
    // A header is added with a null record, which lets GetSelectedBreakpoint tell it from a
    // breakpoint. For a label "a\nb" the row "a" gets the record and the row "b" gets none.
    std::size_t from = 0;
    bool first = true;
    for (;;) {
        const std::size_t cut = text.find('\n', from);
        CUIKListRow* row = list->InsertRow(
            text.substr(from, cut == std::string::npos ? std::string::npos : cut - from).c_str(), -1, nullptr);
        if (row && first) list->SetRowData(row, reinterpret_cast<std::uintptr_t>(record));
        first = false;
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
}

}  // namespace

BreakpointListDialog::BreakpointListDialog() : CDialog(static_cast<UINT>(IDD_SC_BREAKPOINT_LIST), nullptr) {}

BreakpointListDialog::~BreakpointListDialog() {
    if (list_) {
        // The window is destroyed while the control object that handles its messages still exists.
        if (list_->GetSafeHwnd()) list_->DestroyWindow();
        delete list_;
    }
}

BOOL BreakpointListDialog::Create(CWnd* parent) { return CDialog::Create(IDD_SC_BREAKPOINT_LIST, parent); }

CUIKWinButton* BreakpointListDialog::GetButton(int id) {
    // buttons_ runs parallel to kListButtons and shares its index, so a new button needs an entry
    // in both; this check stops the build if the sizes differ.
    static_assert(std::size(kListButtons) == std::tuple_size_v<decltype(buttons_)>);
    for (std::size_t i = 0; i < std::size(kListButtons); ++i)
        if (kListButtons[i].id == id) return &buttons_[i];
    return nullptr;
}

void BreakpointListDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (const ListButton& b : kListButtons) DDX_Control(dx, b.id, *GetButton(b.id));
}

BOOL BreakpointListDialog::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches the buttons to their windows, so it comes
    // before the bitmaps are loaded.
    CDialog::OnInitDialog();
    for (const ListButton& b : kListButtons)
        GetButton(b.id)->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], b.bitmaps[4]);
    list_ = new CUIKEntityListCtrl;
    RECT r{5, 5, 255, 140};
    if (list_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, kBreakpointListId)) {
        list_->SetFont(GetUIFont(0), FALSE);
        list_->SetRowHeight(14);
        list_->SetWindowText("BreakpointList");
    }
    RECT client;
    GetClientRect(&client);
    Layout(client.right, client.bottom);
    return TRUE;
}

void BreakpointListDialog::OnSize(UINT, int w, int h) { Layout(w, h); }

void BreakpointListDialog::Layout(int w, int h) {
    auto place = [this](int id, int x, int y, int cw, int ch) {
        // An item that does not exist yet is skipped, since a size message can come before the
        // dialog is complete.
        if (HWND item = ::GetDlgItem(m_hWnd, id)) ::SetWindowPos(item, nullptr, x, y, cw, ch, SWP_NOZORDER);
    };
    place(IDC_SC_BPL_REMOVE, 5, h - 22, 104, 17);
    place(IDC_SC_BPL_REMOVE_ALL, w / 2 - 26, h - 22, 70, 17);
    place(IDC_SC_BPL_GOTO, w - 75, h - 22, 70, 17);
    // With h = 200 the buttons start at 178 and the list runs from 5 to 173, which leaves 5 pixels
    // between them.
    if (list_ && list_->GetSafeHwnd()) list_->SetWindowPos(nullptr, 5, 5, w - 10, h - 32, SWP_NOZORDER);
}

void BreakpointListDialog::FillList(VirtualArray* table) {
    if (!list_) return;
    list_->DeleteAllRows(FALSE);
    // The walk starts as if after an unidentified record.
    int previous = BREAKPOINT_UNIDENTIFIED;
    // A null table leaves the list empty.
    for (int i = 0; table && i < table->GetCount(); ++i) {
        auto* b = static_cast<Breakpoint*>(table->ElementAt(i));
        if (!b) continue;
        // One header per kind relies on the table being sorted by kind; a kind outside 0 to 4
        // takes the first header.
        if (b->kind != previous) AddLines(list_, kHeaders[b->kind >= 0 && b->kind <= 4 ? b->kind : 0], nullptr);
        previous = b->kind;
        AddLines(list_, b->label, b);
    }
    if (list_->GetSafeHwnd()) list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

Breakpoint* BreakpointListDialog::GetSelectedBreakpoint(bool* headerRow) {
    if (headerRow) *headerRow = false;
    if (!list_) return nullptr;
    CUIKListRow* first = nullptr;
    int firstIndex = 0;
    for (CUIKListRow* row : list_->GetSelection()) {
        const int at = list_->FindRow(row);
        // The selection may come in any order, so the topmost selected row is picked by its index;
        // rows no longer in the list give a negative index and are passed over.
        if (row && at >= 0 && (!first || at < firstIndex)) {
            first = row;
            firstIndex = at;
        }
    }
    if (first) {
        auto* b = reinterpret_cast<Breakpoint*>(list_->GetRowData(first));
        // headerRow separates a selected row without a record from no selection at all, as both
        // return null.
        if (!b && headerRow) *headerRow = true;
        return b;
    }
    return nullptr;
}

void BreakpointListDialog::OnRemove() {
    if (!owner_) return;
    bool header = false;
    Breakpoint* b = GetSelectedBreakpoint(&header);
    if (!b) {
        if (header) owner_->AddMessage("The selected item is not a breakpoint\n unable to focus it in schematic");
        return;
    }
    // The owner deletes the record and refills this list, so b must not be used after this call.
    owner_->RemoveBreakpoint(b, 1);
}

void BreakpointListDialog::OnRemoveAll() {
    if (owner_) owner_->RemoveAllBreakpoints();
}

void BreakpointListDialog::OnGoto() {
    if (!owner_) return;
    bool header = false;
    Breakpoint* b = GetSelectedBreakpoint(&header);
    // A record without an element has nothing to show in the schematic. The message appears for
    // such a record or a header, and an empty selection stays silent.
    if (!b || !b->elementId) {
        if (b || header) owner_->AddMessage("Cannot focus this kind of breakpoint in schematic");
        return;
    }
    VNode* node = GetSchematicNode(static_cast<int>(b->elementId));
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) || IsVNodeKindOf(node, VT_PARAM) || IsVNodeKindOf(node, VT_LINK))
        owner_->FocusElement(node);
}

void BreakpointListDialog::OnSelectionChanged() {
    if (!owner_) return;
    Breakpoint* b = GetSelectedBreakpoint();
    // Moving through the list selects the element in the schematic; rows without an element leave
    // the schematic's selection as it is and give no message.
    if (!b || !b->elementId) return;
    VNode* node = GetSchematicNode(static_cast<int>(b->elementId));
    if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER) || IsVNodeKindOf(node, VT_PARAM) || IsVNodeKindOf(node, VT_LINK))
        owner_->SelectElement(node, 1);
}

BOOL BreakpointListDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDC_SC_BPL_REMOVE:
            OnRemove();
            break;
        case IDC_SC_BPL_REMOVE_ALL:
            OnRemoveAll();
            break;
        case IDC_SC_BPL_GOTO:
            OnGoto();
            break;
        default:
            return CDialog::OnCommand(wParam, lParam);
        }
        // A button of the list is up again once its action is done.
        if (CUIKWinButton* b = GetButton(id); b->GetSafeHwnd()) b->SetCheck(0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL BreakpointListDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Other notifications, and those from other controls, go on to the base class.
    if (header && header->idFrom == kBreakpointListId && static_cast<int>(header->code) == -402) {
        OnSelectionChanged();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
