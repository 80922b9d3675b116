// The parameter information dialogs.
#include "schematic/editor/dialogs/ParameterInfoDialogs.h"

#include <cstdio>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "mfc/afxcmn.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Fills two read-only views of a parameter: an input with its real and shared sources, and an
// output with a list of its destinations. Both dialogs work wholly in OnInitDialog, from the
// parameter_ set before they open. Each checks the class of parameter_ before casting it and shows
// an error text instead when it is null or of the wrong kind. Missing owners read "none" and
// unnamed ones "noname", so the two cases stay distinct.
const char* OwnerName(QzObject* owner) {
    if (!owner) return "none";
    const char* name = owner->GetName();
    return name && *name ? name : "noname";
}

void SetId(HWND dialog, int id, QZ_ID value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    ::SetDlgItemText(dialog, id, text);
}

}  // namespace

InputParameterInfoDialog::InputParameterInfoDialog(CWnd* parent)
    : SchematicDialog(IDD_SC_INPUT_PARAMETER_INFO, parent) {}

BOOL InputParameterInfoDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    MakeBitmapButton(okButton_, IDOK, IDB_HIDE_LOG_UP, IDB_HIDE_LOG_DOWN);
    // The class test has to precede the static_cast below, which checks nothing at run time. On
    // failure the name and owner fields carry the error, and the ID fields are not written.
    if (!parameter_ || !QzIsChildClassOf(parameter_, QZCID_PARAMETERIN)) {
        for (int id :
             {IDC_SC_INFO_REAL_NAME, IDC_SC_INFO_REAL_OWNER, IDC_SC_INFO_SHARED_NAME, IDC_SC_INFO_SHARED_OWNER})
            ::SetDlgItemText(m_hWnd, id, "error, invalid parameter");
        return TRUE;
    }
    auto* in = static_cast<QzParameterIn*>(parameter_);
    SetId(m_hWnd, IDC_SC_INFO_ID, in->GetID());
    ::SetDlgItemText(m_hWnd, IDC_SC_INFO_OWNER, OwnerName(in->GetOwner()));
    // The real source is an output parameter and the shared source an input, so each has its own
    // block. Either may be null, and then its name and owner read "none" while its ID field is not
    // written.
    if (QzParameterOut* real = in->GetRealSource()) {
        SetId(m_hWnd, IDC_SC_INFO_REAL_ID, real->GetID());
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_REAL_NAME, real->GetName() ? real->GetName() : "");
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_REAL_OWNER, OwnerName(real->GetOwner()));
    } else {
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_REAL_NAME, "none");
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_REAL_OWNER, "none");
    }
    if (QzParameterIn* shared = in->GetSharedSource()) {
        SetId(m_hWnd, IDC_SC_INFO_SHARED_ID, shared->GetID());
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_SHARED_NAME, shared->GetName() ? shared->GetName() : "");
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_SHARED_OWNER, OwnerName(shared->GetOwner()));
    } else {
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_SHARED_NAME, "none");
        ::SetDlgItemText(m_hWnd, IDC_SC_INFO_SHARED_OWNER, "none");
    }
    return TRUE;
}

OutputParameterInfoDialog::OutputParameterInfoDialog(CWnd* parent)
    : SchematicDialog(IDD_SC_OUTPUT_PARAMETER_INFO, parent) {}

BOOL OutputParameterInfoDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    MakeBitmapButton(okButton_, IDOK, IDB_HIDE_LOG_UP, IDB_HIDE_LOG_DOWN);
    HWND list = ::GetDlgItem(m_hWnd, IDC_SC_OUTINFO_LIST);
    ::SendMessage(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetUIColor(2)));
    ::SendMessage(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(GetUIColor(2)));
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Destination", 130}, {"Dest Type", 70}, {"Dest Owner", 130}, {"QZ_ID", 70}};
    for (int c = 0; c < 4; ++c) {
        LVCOLUMN column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        column.cx = columns[c].width;
        column.pszText = const_cast<char*>(columns[c].title);
        ::SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    // Adds one row of four cells. A list view takes only the first cell with the new item, so the
    // other three are set afterwards as sub-items 1 to 3.
    auto insert = [list](int index, const char* cells[4]) {
        LVITEM item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<char*>(cells[0]);
        // The list returns the index the row really got, which can differ from the one asked for,
        // so the sub-items go to the returned index.
        const int at = static_cast<int>(::SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
        for (int c = 1; c < 4; ++c) {
            LVITEM sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<char*>(cells[c]);
            ::SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
        }
    };
    if (!parameter_ || !QzIsChildClassOf(parameter_, QZCID_PARAMETEROUT)) {
        const char* row[4] = {"invalid parameter", "", "", ""};
        insert(0, row);
        return TRUE;
    }
    auto* out = static_cast<QzParameterOut*>(parameter_);
    SetId(m_hWnd, IDC_SC_OUTINFO_ID, out->GetID());
    ::SetDlgItemText(m_hWnd, IDC_SC_OUTINFO_OWNER, OwnerName(out->GetOwner()));
    // Held as strings outside the branches so that the pointers put in row stay valid until insert
    // has sent them.
    std::string name = "none", owner = "none";
    for (int i = 0; i < out->GetDestinationCount(); ++i) {
        QzParameterOut* d = out->GetDestination(i);
        if (d) {
            name = d->GetName() && *d->GetName() ? d->GetName() : "none";
            owner = OwnerName(d->GetOwner());
        }
        // A null destination or one of another class still gets a row, so row i stands for
        // destination i.
        if (d && QzIsChildClassOf(d, QZCID_PARAMETEROUT)) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", static_cast<int>(d->GetID()));
            // A local parameter also passes the output class test above, so the exact class ID is
            // what tells LOCAL from OUTPUT.
            const char* row[4] = {name.c_str(), d->GetClassID() == QZCID_PARAMETERLOCAL ? "LOCAL" : "OUTPUT",
                                  owner.c_str(), id};
            insert(i, row);
        } else {
            const char* row[4] = {"invalid destination", "----", "----------", "----"};
            insert(i, row);
        }
    }
    return TRUE;
}
