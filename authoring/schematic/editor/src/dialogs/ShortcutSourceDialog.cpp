// The shortcut source analysis dialog.
#include "schematic/editor/dialogs/ShortcutSourceDialog.h"

#include "Qz2/QzObject.h"
#include "mfc/afxcmn.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VTypes.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"
#include "SchematicEditorCommon.h"

namespace {

// Lists the shortcuts of one parameter with their owner, script and behavior, and shows a chosen
// one in the schematic window. SetSource must run before the dialog opens, since OnInitDialog
// fills the list from the stored source. Nodes are kept by id, in sourceId_ and in each row's item
// data, and looked up again on use, so a node deleted meanwhile is noticed. The button and a
// double click both lead to Goto. One class serves modal and modeless use, and modeless_ decides
// how it closes.
HWND List(HWND dialog) { return ::GetDlgItem(dialog, IDC_SC_SHORTCUT_LIST); }

}  // namespace

ShortcutSourceDialog::ShortcutSourceDialog(CWnd* parent) : SchematicDialog(IDD_SC_SHORTCUT_SOURCE, parent) {}

int ShortcutSourceDialog::SetSource(VNode* node) {
    // An id of 0 stands for no source; a node that is not a parameter clears an earlier source and
    // the call returns 0.
    sourceId_ = IsVNodeKindOf(node, VT_PARAM) ? node->GetID() : 0;
    return sourceId_ != 0;
}

BOOL ShortcutSourceDialog::Create(CWnd* parent, bool selfDelete) {
    selfDelete_ = selfDelete;
    modeless_ = true;
    return CDialog::Create(IDD_SC_SHORTCUT_SOURCE, parent);
}

void ShortcutSourceDialog::End() {
    // Posting defers the close until the running handler has returned, which matters when
    // OnInitDialog ends the dialog while it is still being set up. EndDialog is meant for modal
    // dialogs and would just hide a modeless one.
    if (modeless_)
        ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
    else
        EndDialog(1);
}

void ShortcutSourceDialog::OnOK() { modeless_ ? (void)DestroyWindow() : SchematicDialog::OnOK(); }

void ShortcutSourceDialog::OnCancel() { modeless_ ? (void)DestroyWindow() : SchematicDialog::OnCancel(); }

void ShortcutSourceDialog::PostNcDestroy() {
    SchematicDialog::PostNcDestroy();
    // A self-deleting dialog must be allocated with new, and nothing may touch a member after this
    // line.
    if (selfDelete_) delete this;
}

BOOL ShortcutSourceDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    VNode* source = GetSchematicNode(sourceId_);
    if (!IsVNodeKindOf(source, VT_PARAM)) {
        End();
        return TRUE;
    }
    ::SetDlgItemText(m_hWnd, IDC_SC_SHORTCUT_SOURCE, ElementName(source));
    MakeBitmapButton(okButton_, IDOK, IDB_HIDE_LOG_UP, IDB_HIDE_LOG_DOWN);
    HWND list = List(m_hWnd);
    ::SendMessage(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetUIColor(2)));
    ::SendMessage(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(GetUIColor(2)));
    const char* titles[3] = {"Script's owner", "Script", "Behavior"};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        column.cx = 150;
        column.pszText = const_cast<char*>(titles[c]);
        ::SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    CUIKList shortcuts;
    static_cast<VParam*>(source->GetObject())->GetShortcutNodes(&shortcuts);
    for (int i = 0; i < shortcuts.GetCount(); ++i) {
        auto* shortcut = static_cast<VNode*>(shortcuts.GetAt(i));
        // A default stays in its cell when the shortcut has no such parent; an owner that exists
        // but has no name shows as empty instead.
        std::string owner = "none", script = "none", behavior = "none";
        if (VNode* parent = shortcut->GetParentObjectNode(); IsVNodeKindOf(parent, VT_BEHAVIOR))
            behavior = ElementName(parent);
        if (VNode* top = shortcut->GetTopParent(0); IsVNodeKindOf(top, VT_SCRIPT)) {
            script = ElementName(top);
            if (QzObject* o = static_cast<VScript*>(top->GetObject())->GetOwnerObject())
                owner = o->GetName() ? o->GetName() : "";
        }
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = owner.data();
        // The row carries the id, which Goto turns back into a node.
        item.lParam = shortcut->GetID();
        // The other cells are set at the index the list returns, which differs from i if the list
        // places the row elsewhere.
        const int at = static_cast<int>(::SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
        const std::string* cells[2] = {&script, &behavior};
        for (int c = 0; c < 2; ++c) {
            LVITEM sub{};
            sub.iSubItem = c + 1;
            sub.pszText = const_cast<char*>(cells[c]->c_str());
            ::SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
        }
    }
    return TRUE;
}

std::vector<std::vector<std::string>> ShortcutSourceDialog::GetRows() const {
    std::vector<std::vector<std::string>> rows;
    HWND list = m_hWnd ? List(m_hWnd) : nullptr;
    const int n = list ? static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < 3; ++c) {
            // Text beyond 127 characters is cut, as the last byte holds the terminator.
            char text[128] = {};
            LVITEM item{};
            item.iSubItem = c;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            row.emplace_back(text);
        }
        rows.push_back(row);
    }
    return rows;
}

void ShortcutSourceDialog::Goto() {
    if (!IsVNodeKindOf(GetSchematicNode(sourceId_), VT_PARAM)) {
        UIMessageBox("Shortcut Source has been destroyed, window will be closed", nullptr, MB_OK);
        End();
        return;
    }
    HWND list = List(m_hWnd);
    // Starting at -1 searches from the first row; the row must have both focus and selection, and
    // -1 comes back when there is none.
    const int current =
        static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED));
    if (current < 0) return;
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = current;
    ::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    VNode* shortcut = GetSchematicNode(static_cast<int>(item.lParam));
    // The shortcut may have been deleted since the list was filled, so a null node is passed over.
    if (shortcut && window_) window_->ShowNode(shortcut, true);
}

BOOL ShortcutSourceDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_SC_SHORTCUT_GOTO && HIWORD(wParam) == BN_CLICKED) {
        Goto();
        return TRUE;
    }
    return SchematicDialog::OnCommand(wParam, lParam);
}

BOOL ShortcutSourceDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_SC_SHORTCUT_LIST && header->code == static_cast<UINT>(NM_DBLCLK)) {
        Goto();
        if (result) *result = 0;
        return TRUE;
    }
    return SchematicDialog::OnNotify(wParam, lParam, result);
}
