// The open and save dialogs: a folder line, the list of the folder's
// sub-folders and of its files of the chosen type, the name field, the type
// list, and the checks made before a name is taken (the file or its folder
// must exist, a file about to be replaced is asked about). An application
// extends the explorer-style dialog with a child dialog of its own, placed
// by its static stc32, whose hook hears WM_INITDIALOG and the CDN_*
// notifications.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commdlg/CommDlgInternal.h"
#include "commdlg/FileNames.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/shellapi.h"
#include "win/windows.h"

namespace winsys::cdlg {
namespace {

// Runs the open and save dialogs on one FileDialog record per call. Run checks the caller's
// structure, fills the record and creates the window; FrameProc stores the record as a window
// property, where later messages and the child dialog find it. Folder, type and wildcard changes
// set `folder` or `patterns` and then refill the list. A chosen name goes through TakeName,
// Acceptable and Finish, which writes the answer and ends the modal loop. Run owns the record, so
// the window must be gone before Run returns.
constexpr const char* kFileDialogProp = "ZelkFileDialog";

// The standard dialog in dialog units ("MS Sans Serif" 8).
constexpr short kWidth = 280;
constexpr short kHeightFull = 164;   // with the read-only box or the Help button
constexpr short kHeightShort = 148;  // without both

// `ofn` is borrowed from the caller and written to when a choice is made. The window handles stay
// null until Init and MakeChild set them, and `list` and `edit` may remain null when an
// application template lacks those controls.
struct FileDialog {
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    bool explorer = false;
    bool multi = false;
    std::vector<FilterEntry> filters;
    // Counts from 0, while the caller's nFilterIndex counts from 1.
    int type = 0;          // the entry of `filters` chosen
    std::string patterns;  // what the list shows: the type's patterns or a typed wildcard
    std::string folder;    // absolute
    std::string defExt;
    std::string title;
    // Kept in the order of the list's items, so an item's index is also the index here.
    std::vector<FolderEntry> entries;
    std::vector<std::string> chain;  // the folder combo's folders, root first
    HWND dlg = nullptr, child = nullptr, list = nullptr, edit = nullptr;
    ModalRun run;
    bool filling = false;  // list changes made here hear no selection echo
    std::vector<std::uint8_t> childTemplate;

    // Without OFN_EXPLORER the hook sees the messages of the dialog itself; with it, those of the
    // child dialog. At most one of these two tests is true.
    bool OldStyleHook() const { return !explorer && (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook; }
    bool ChildHook() const { return explorer && (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook; }
};

// Null before WM_INITDIALOG has stored the property and after WM_DESTROY has removed it, so both
// dialog procedures must check.
FileDialog* FindFileDialog(HWND dlg) { return static_cast<FileDialog*>(GetProp(dlg, kFileDialogProp)); }

std::string TextOf(HWND h) {
    int n = GetWindowTextLength(h);
    // One byte more than the length leaves room for the terminator. The string is then cut at the
    // first zero, as the reported length may exceed the text really copied.
    std::string s(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    if (h) GetWindowText(h, s.data(), n + 1);
    s.resize(std::strlen(s.c_str()));
    return s;
}

// ---------------------------------------------------------------- template
std::vector<std::uint8_t> StandardTemplate(const FileDialog& d) {
    const DWORD flags = d.ofn->Flags;
    const bool readOnlyBox = !(flags & OFN_HIDEREADONLY);
    const bool help = (flags & OFN_SHOWHELP) != 0;
    // The read-only box and the Help button share the bottom row, so the shorter height is right
    // only when both are hidden.
    const short height = (readOnlyBox || help) ? kHeightFull : kHeightShort;
    WinDialogTemplate t(DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kWidth,
                        height, d.title.c_str());
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // LVS_SHAREIMAGELISTS matters: the icons come from the system image list, which the list view
    // would otherwise destroy along with itself.
    const DWORD listStyle = LVS_LIST | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_NOLABELWRAP |
                            (d.multi ? 0 : LVS_SINGLESEL) | WS_BORDER | WS_TABSTOP;
    // The order of the items is also the Tab order. The read-only box and Help are created even
    // when unwanted, only without WS_VISIBLE, so lookups by their ids still succeed.
    t.Item("Static", "Look &in:", stc4, child | SS_LEFT, 7, 6, 40, 8)
        .Item("ComboBox", "", cmb2, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 4, 174, 150)
        .Item("Button", "Up", psh1, child | BS_PUSHBUTTON | WS_TABSTOP, 228, 3, 45, 14)
        .Item("SysListView32", "", lst1, child | listStyle, 7, 20, 266, 88, WS_EX_CLIENTEDGE)
        .Item("Static", "File &name:", stc3, child | SS_LEFT, 7, 115, 50, 8)
        .Item("Edit", "", edt1, child | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 113, 155, 12)
        .Item("Static", "Files of &type:", stc2, child | SS_LEFT, 7, 132, 50, 8)
        .Item("ComboBox", "", cmb1, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 130, 155, 100)
        .Item("Button", "Open as &read-only", chx1,
              (readOnlyBox ? WS_VISIBLE : 0) | WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 60, 147, 100, 10)
        .Item("Button", d.save ? "&Save" : "&Open", IDOK, child | BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 112, 50, 14)
        .Item("Button", "Cancel", IDCANCEL, child | BS_PUSHBUTTON | WS_TABSTOP, 223, 129, 50, 14)
        .Item("Button", "&Help", pshHelp, (help ? WS_VISIBLE : 0) | WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP, 223, 146, 50,
              14);
    return t.Bytes();
}

// ---------------------------------------------------------------- notifications
// Tells the explorer-style hook; answers what it left in DWLP_MSGRESULT.
LRESULT NotifyHook(FileDialog* d, UINT code, const char* file = nullptr) {
    // With no child there is nobody to object, and the 0 lets Finish go on.
    if (!d->child || !IsWindow(d->child)) return 0;
    OFNOTIFYA n{};
    n.hdr.hwndFrom = d->dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = d->ofn;
    n.pszFile = const_cast<LPSTR>(file);
    return SendMessage(d->child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// ---------------------------------------------------------------- the folder and its list
int IconOf(const FolderEntry& e, HIMAGELIST* list) {
    SHFILEINFOA info{};
    // SHGFI_USEFILEATTRIBUTES picks the icon from the name and the given attribute without
    // touching the disk, so a bare name without its folder is enough.
    DWORD_PTR r = SHGetFileInfoA(e.name.c_str(), e.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info,
                                 sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    // The call's return value is the system image list itself, or 0 on failure; then the caller's
    // handle is left alone.
    if (list && r) *list = reinterpret_cast<HIMAGELIST>(r);
    return info.iIcon;
}

void FillList(FileDialog* d) {
    d->entries = ListFolder(d->folder, d->patterns);
    if (!d->list) return;
    // Deleting and inserting items makes the list send change notifications. With this flag set,
    // ListNotify does not take them for choices of the user, which would overwrite the name field.
    d->filling = true;
    // Redrawing is off while rows are added and on again afterwards; the InvalidateRect below then
    // paints the list once.
    SendMessage(d->list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(d->list);
    HIMAGELIST images = nullptr;
    for (size_t i = 0; i < d->entries.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPSTR>(d->entries[i].name.c_str());
        // The image list is asked for only until one call has delivered it.
        item.iImage = IconOf(d->entries[i], images ? nullptr : &images);
        item.lParam = static_cast<LPARAM>(i);
        ListView_InsertItem(d->list, &item);
    }
    // Set once; later fills find the list already attached.
    if (images && !ListView_GetImageList(d->list, LVSIL_SMALL)) ListView_SetImageList(d->list, images, LVSIL_SMALL);
    SendMessage(d->list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(d->list, nullptr, TRUE);
    d->filling = false;
}

void FillFolders(FileDialog* d) {
    d->chain.clear();
    std::string path = d->folder;
    // Climbs from the current folder and puts each parent in front, so /usr/share gives "/",
    // "/usr", "/usr/share". The loop ends at the root or at an empty path.
    while (true) {
        d->chain.insert(d->chain.begin(), path);
        if (path == "/" || path.empty()) break;
        path = FolderOf(path);
    }
    HWND combo = GetDlgItem(d->dlg, cmb2);
    if (!combo) return;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& f : d->chain) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    // The chain holds at least the current folder, so the subtraction cannot wrap. Setting the
    // selection by message sends no CBN_SELCHANGE, so this does not enter the folder again.
    SendMessage(combo, CB_SETCURSEL, d->chain.size() - 1, 0);
}

void EnterFolder(FileDialog* d, const std::string& folder) {
    // The copy has to come first: Command passes an element of `chain`, which FillFolders clears.
    // Both fill functions also read the new folder from here.
    d->folder = folder;
    FillFolders(d);
    FillList(d);
    // Told last, so a hook that asks for the folder or looks at the list sees the new state.
    NotifyHook(d, CDN_FOLDERCHANGE);
}

void FillTypes(FileDialog* d) {
    HWND combo = GetDlgItem(d->dlg, cmb1);
    if (!combo) return;
    for (const FilterEntry& f : d->filters)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.label.c_str()));
    if (!d->filters.empty()) SendMessage(combo, CB_SETCURSEL, d->type, 0);
}

// The names of the files selected in the list, in list order.
std::vector<std::string> SelectedFiles(FileDialog* d) {
    std::vector<std::string> names;
    if (!d->list) return names;
    // Starting at -1 includes the first item. Selected folders are passed over, since only files
    // can be put in the name field.
    for (int i = ListView_GetNextItem(d->list, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(d->list, i, LVNI_SELECTED)) {
        if (static_cast<size_t>(i) < d->entries.size() && !d->entries[i].folder) names.push_back(d->entries[i].name);
    }
    return names;
}

// The folder the list's focused (or only selected) item names, or "".
std::string SelectedFolder(FileDialog* d) {
    if (!d->list) return std::string();
    // Prefers the item that is both focused and selected. When the focus is elsewhere, a single
    // selected item still counts, but several give no answer.
    int i = ListView_GetNextItem(d->list, -1, LVNI_FOCUSED | LVNI_SELECTED);
    if (i < 0 && ListView_GetSelectedCount(d->list) == 1) i = ListView_GetNextItem(d->list, -1, LVNI_SELECTED);
    if (i < 0 || static_cast<size_t>(i) >= d->entries.size() || !d->entries[i].folder) return std::string();
    return Resolve(d->folder, d->entries[i].name);
}

void SelectionChanged(FileDialog* d) {
    std::vector<std::string> names = SelectedFiles(d);
    // With only folders selected the name field keeps its text, though the hook still hears of the
    // change.
    if (!names.empty() && d->edit) SetWindowText(d->edit, JoinTypedNames(names).c_str());
    NotifyHook(d, CDN_SELCHANGE);
}

// ---------------------------------------------------------------- taking a name
int Ask(FileDialog* d, const std::string& text, UINT type) {
    return MessageBox(d->dlg, text.c_str(), d->title.c_str(), type);
}

void Refuse(FileDialog* d, const std::string& text) {
    Ask(d, text, MB_OK | MB_ICONEXCLAMATION);
    // After the message the whole name is selected, so that typing replaces it.
    if (d->edit && IsWindow(d->edit)) {
        SetFocus(d->edit);
        SendMessage(d->edit, EM_SETSEL, 0, -1);
    }
}

// Applies a typed wildcard: the list shows what it matches (in the folder it names).
void ApplyWildcard(FileDialog* d, const std::string& typed) {
    std::string t = Slashes(typed);
    std::string where = FolderOf(t);
    if (!where.empty()) {
        std::string target = Resolve(d->folder, where);
        // Checked before anything is changed, so a wrong folder leaves the dialog as it was.
        if (!IsFolder(target)) {
            Refuse(d, where + "\nThe folder does not exist.\nCheck the path and try again.");
            return;
        }
        // EnterFolder is not used here because it would fill the list with the old patterns first.
        d->folder = target;
        FillFolders(d);
        NotifyHook(d, CDN_FOLDERCHANGE);
    }
    d->patterns = NameOf(t);
    FillList(d);
    if (d->edit) SetWindowText(d->edit, d->patterns.c_str());
}

// Checks one chosen path as the flags ask; false (after telling the user)
// when the dialog must stay open.
bool Acceptable(FileDialog* d, const std::string& path) {
    const DWORD flags = d->ofn->Flags;
    const std::string name = NameOf(path);
    // Only the last part of the path is tested for forbidden characters; the folder part is
    // covered by the existence check, when the flags ask for it.
    if (name.empty() || name.find_first_of("*?\"<>|") != std::string::npos) {
        Refuse(d, name + "\nThe file name is not valid.");
        return false;
    }
    // OFN_FILEMUSTEXIST brings the folder check with it. It comes before the file check, so the
    // user hears about the missing folder and not just a missing file.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(FolderOf(path))) {
        Refuse(d, name + "\nThe folder does not exist.\nCheck the path and try again.");
        return false;
    }
    const bool exists = IsFile(path);
    if ((flags & OFN_FILEMUSTEXIST) && !exists) {
        Refuse(d, name + "\nFile not found.\nCheck the file name and try again.");
        return false;
    }
    // Reached for a missing file only when OFN_FILEMUSTEXIST is off; that flag has already refused
    // it above.
    if (!exists && (flags & OFN_CREATEPROMPT) && !d->save) {
        if (Ask(d, name + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
            return false;
    }
    if (exists && d->save && (flags & OFN_OVERWRITEPROMPT)) {
        if (Ask(d, name + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    return true;
}

// Any dot in the name stops the extension: with "txt", "notes" becomes "notes.txt" but "notes.v2"
// stays as typed.
std::string WithDefaultExtension(const FileDialog* d, const std::string& path) {
    if (d->defExt.empty() || NameOf(path).find('.') != std::string::npos) return path;
    return path + "." + d->defExt;
}

void Finish(FileDialog* d, const std::string& folder, const std::vector<std::string>& names) {
    OPENFILENAMEA* ofn = d->ofn;
    // The type is turned back into a count from 1. Without a filter list the caller's own index is
    // handed back unchanged.
    DWORD error = WriteChoice(ofn, folder, names, d->filters.empty() ? ofn->nFilterIndex : DWORD(d->type + 1));
    if (error) {
        SetError(error);
        // The choice could not be written, so the dialog closes. IDABORT makes Run answer FALSE,
        // with the error code already set.
        End(d->dlg, &d->run, IDABORT);
        return;
    }
    // The bit is cleared as well as set, because the flags still hold whatever the caller passed
    // in.
    if (!(ofn->Flags & OFN_HIDEREADONLY) && IsDlgButtonChecked(d->dlg, chx1) == BST_CHECKED)
        ofn->Flags |= OFN_READONLY;
    else
        ofn->Flags &= ~OFN_READONLY;
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    // Compared for a single name only, and without regard to case, so "TXT" and "txt" count as the
    // same extension.
    if (!d->defExt.empty() && names.size() == 1 && strcasecmp(ExtensionOf(names[0]).c_str(), d->defExt.c_str()) != 0)
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    // The hook may still keep the dialog open (it reads the choice from the record).
    if (NotifyHook(d, CDN_FILEOK, ofn->lpstrFile)) return;
    // Reached only when the hook answered 0. If it objected, the dialog stays open and a later
    // choice overwrites the one written above.
    End(d->dlg, &d->run, IDOK);
}

void TakeName(FileDialog* d) {
    // Enter on a folder of the list opens it.
    if (d->list && GetFocus() == d->list) {
        std::string sub = SelectedFolder(d);
        if (!sub.empty()) {
            EnterFolder(d, sub);
            return;
        }
    }
    // Also reached with the focus in the list when no folder is selected there; the name field
    // then decides.
    std::vector<std::string> typed = SplitTypedNames(TextOf(d->edit));
    // With no name typed, a folder selected in the list is opened. Otherwise the button does
    // nothing and the dialog stays open.
    if (typed.empty()) {
        std::string sub = SelectedFolder(d);
        if (!sub.empty()) EnterFolder(d, sub);
        return;
    }
    if (typed.size() == 1) {
        // Wildcards are handled before the checks, as Acceptable would refuse their characters.
        if (HasWildcard(typed[0])) {
            ApplyWildcard(d, typed[0]);
            return;
        }
        std::string path = Resolve(d->folder, typed[0]);
        // Tested before the default extension is added; otherwise the existing folder "docs" would
        // be looked for as "docs.txt". The field is emptied after entering, so the next Enter does
        // not take the same name again.
        if (IsFolder(path)) {
            EnterFolder(d, path);
            if (d->edit) SetWindowText(d->edit, "");
            return;
        }
        path = WithDefaultExtension(d, path);
        if (!Acceptable(d, path)) return;
        Finish(d, FolderOf(path), {NameOf(path)});
        return;
    }
    if (!d->multi) {
        Refuse(d, TextOf(d->edit) + "\nThe file name is not valid.");
        return;
    }
    std::string folder;
    std::vector<std::string> names;
    // All names must pass before Finish runs, so one refusal writes nothing. The first name fixes
    // the folder that the others are compared with.
    for (const std::string& one : typed) {
        std::string path = WithDefaultExtension(d, Resolve(d->folder, one));
        if (!folder.empty() && FolderOf(path) != folder) {
            Refuse(d, "The files chosen must all lie in one folder.");
            return;
        }
        if (!Acceptable(d, path)) return;
        folder = FolderOf(path);
        names.push_back(NameOf(path));
    }
    Finish(d, folder, names);
}

// ---------------------------------------------------------------- the application's child dialog
// Places the standard controls where the child's stc32 lies (or the child
// below them) and sizes the dialog around both.
void LayoutChild(FileDialog* d) {
    // The sizes read here are client sizes, taken before anything moves; all later sums start from
    // them.
    HWND dlg = d->dlg, child = d->child;
    RECT std{};
    GetClientRect(dlg, &std);
    RECT own{};
    GetClientRect(child, &own);
    const int sw = std.right, sh = std.bottom;
    int cw = own.right, ch = own.bottom;
    int offX = 0, offY = 0;
    HWND place = GetDlgItem(child, stc32);
    if (place) {
        RECT r{};
        GetWindowRect(place, &r);
        // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into
        // the child's coordinates, the ones SetWindowPos expects for the child's controls.
        MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&r), 2);
        // The placeholder has to hold the standard part. If it is 100 wide and that part 400, dx
        // is 300 and the controls to its right move by 300. A placeholder that is already large
        // enough gives 0, and nothing beside it moves.
        const int dx = std::max(0, sw - static_cast<int>(r.right - r.left));
        const int dy = std::max(0, sh - static_cast<int>(r.bottom - r.top));
        for (HWND c = GetWindow(child, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c == place) continue;
            RECT cr{};
            GetWindowRect(c, &cr);
            MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&cr), 2);
            // Compared with the placeholder's old edges, which `r` still holds, so the order in
            // which the controls are visited does not matter.
            int x = cr.left + (cr.left >= r.right ? dx : 0);
            int y = cr.top + (cr.top >= r.bottom ? dy : 0);
            if (x != cr.left || y != cr.top)
                SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SetWindowPos(place, nullptr, r.left, r.top, sw, sh, SWP_NOZORDER | SWP_NOACTIVATE);
        // It only marks the spot and is hidden, as the standard controls are laid over it.
        ShowWindow(place, SW_HIDE);
        offX = r.left;
        offY = r.top;
        cw += dx;
        ch += dy;
    }
    // The standard controls move to the place the child keeps for them.
    if (offX || offY) {
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            // The application's child is also a child of the dialog, but it covers the whole area
            // and must not shift with the controls.
            if (c == child) continue;
            RECT cr{};
            GetWindowRect(c, &cr);
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&cr), 2);
            SetWindowPos(c, nullptr, cr.left + offX, cr.top + offY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    int clientW, clientH, childY;
    if (place) {
        // Large enough for both the widened child and the shifted standard part, whichever reaches
        // further.
        clientW = std::max(cw, sw + offX);
        clientH = std::max(ch, sh + offY);
        childY = 0;
    } else {
        // Without a placeholder the child goes below: a standard part of 400 by 250 and a child of
        // 300 by 80 give 400 by 330, with the child at y 250.
        clientW = std::max(sw, cw);
        clientH = sh + ch;
        childY = sh;
    }
    // At the bottom of the z-order, so that the standard controls lying over the child stay in
    // front of it.
    SetWindowPos(child, HWND_BOTTOM, 0, childY, clientW, place ? clientH : ch, SWP_NOACTIVATE);
    RECT frame{0, 0, clientW, clientH};
    // Turns the wanted client size into a window size with border and caption; FALSE says there is
    // no menu bar.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(dlg, GWL_EXSTYLE)));
    SetWindowPos(dlg, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The parent's property is already there when the child is created, because FrameProc stores it
// before calling Init.
INT_PTR ChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    FileDialog* d = FindFileDialog(GetParent(h));
    if (!d) return FALSE;
    if (msg == WM_INITDIALOG) {
        // Set here and not just after creation, because LayoutChild reads it while
        // CreateDialogIndirectParamA is still running.
        d->child = h;
        LayoutChild(d);
    }
    // The hook hears WM_INITDIALOG after the layout, so it finds its controls in their final
    // places. Its answer is passed on unchanged.
    if (d->ChildHook()) return static_cast<INT_PTR>(d->ofn->lpfnHook(h, msg, wp, lp));
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// An empty child, so that a hook without a template of its own hears the dialog.
std::vector<std::uint8_t> EmptyChildTemplate() {
    // Zero size and no stc32, so LayoutChild places it below and adds no height.
    WinDialogTemplate t(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_CONTROL | DS_3DLOOK, 0, 0, 0, 0, "");
    return t.Bytes();
}

// True without a child when the caller gave neither a template nor a hook. On failure the error
// code is set before false is answered.
bool MakeChild(FileDialog* d) {
    OPENFILENAMEA* ofn = d->ofn;
    if (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
        const void* bytes = nullptr;
        size_t length = 0;
        DWORD error = 0;
        if (!ApplicationTemplate(ofn->hInstance, ofn->lpTemplateName, (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) != 0,
                                 &bytes, &length, &error)) {
            SetError(error);
            return false;
        }
        // The child lives inside the dialog whatever frame its template was drawn with.
        d->childTemplate = CopyTemplate(
            bytes, length,
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER | DS_ABSALIGN | WS_DISABLED,
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_CONTROL);
    } else if (d->ChildHook()) {
        d->childTemplate = EmptyChildTemplate();
    } else {
        return true;
    }
    // The caller's record is the creation parameter, so the hook receives it as the lParam of
    // WM_INITDIALOG.
    HWND child = CreateDialogIndirectParamA(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATE>(d->childTemplate.data()),
                                            d->dlg, ChildProc, reinterpret_cast<LPARAM>(ofn));
    if (!child) {
        SetError(CDERR_DIALOGFAILURE);
        return false;
    }
    d->child = child;
    return true;
}

// ---------------------------------------------------------------- the dialog's procedure
BOOL Init(FileDialog* d) {
    // An application template may leave out these controls, so their later uses check for null.
    d->list = GetDlgItem(d->dlg, lst1);
    d->edit = GetDlgItem(d->dlg, edt1);
    if (d->list) SendMessage(d->list, LVM_SETCOLUMNWIDTH, 0, 180);
    FillTypes(d);
    std::string initial = d->ofn->lpstrFile ? std::string(d->ofn->lpstrFile) : std::string();
    if (!initial.empty()) {
        std::string t = Slashes(initial);
        if (t.find('/') != std::string::npos) initial = NameOf(t);
        if (HasWildcard(initial)) d->patterns = initial;
    }
    if (d->edit) SetWindowText(d->edit, initial.c_str());
    FillFolders(d);
    FillList(d);
    // The standard controls are filled before the child exists. On failure End only records
    // IDABORT; RunModal then skips showing the window and destroys it.
    if (d->explorer && !MakeChild(d)) {
        End(d->dlg, &d->run, IDABORT);
        return FALSE;
    }
    if (d->edit) {
        SetFocus(d->edit);
        SendMessage(d->edit, EM_SETSEL, 0, -1);
    }
    // Sent last, when the lists, the name field and the child are ready for the hook to use.
    NotifyHook(d, CDN_INITDONE);
    // FALSE tells the dialog manager to leave the focus where it was just set.
    return FALSE;
}

// Answers a CDM_* message of a hook; false for other messages.
bool HookRequest(FileDialog* d, UINT msg, WPARAM wp, LPARAM lp, LRESULT* answer) {
    // Copies only when the whole text and its terminator fit into `wp` bytes, and answers the size
    // needed in either case. A text of 5 characters needs 6, so a buffer of 5 is left untouched.
    auto give = [&](const std::string& text) {
        if (lp && wp > text.size()) std::memcpy(reinterpret_cast<char*>(lp), text.c_str(), text.size() + 1);
        *answer = static_cast<LRESULT>(text.size() + 1);
    };
    switch (msg) {
    case CDM_GETSPEC:
        give(TextOf(d->edit));
        return true;
    case CDM_GETFILEPATH: {
        // The path the name field makes, with the default extension a typed name would get.
        std::string typed = TextOf(d->edit);
        std::string path = Resolve(d->folder, typed);
        // Wildcards and folders get no extension, in line with TakeName, which handles both before
        // adding one.
        if (!HasWildcard(typed) && !IsFolder(path)) path = WithDefaultExtension(d, path);
        give(path);
        return true;
    }
    case CDM_GETFOLDERPATH:
        give(d->folder);
        return true;
    case CDM_SETCONTROLTEXT:
        *answer = SetDlgItemTextA(d->dlg, static_cast<int>(wp), reinterpret_cast<LPCSTR>(lp));
        return true;
    case CDM_HIDECONTROL:
        *answer = ShowWindow(GetDlgItem(d->dlg, static_cast<int>(wp)), SW_HIDE);
        return true;
    case CDM_SETDEFEXT:
        // Names taken from now on get the new extension, and Finish compares against it.
        d->defExt = DefaultExtension(reinterpret_cast<LPCSTR>(lp));
        *answer = TRUE;
        return true;
    default:
        return false;
    }
}

void Command(FileDialog* d, WORD id, WORD code) {
    switch (id) {
    // Enter and Escape arrive here too: IsDialogMessage turns them into clicks of IDOK and
    // IDCANCEL.
    case IDOK:
        if (code == BN_CLICKED) TakeName(d);
        break;
    case IDCANCEL:
        if (code == BN_CLICKED) End(d->dlg, &d->run, IDCANCEL);
        break;
    case psh1:
        // The root has no parent to go up to.
        if (code == BN_CLICKED && d->folder != "/") EnterFolder(d, FolderOf(d->folder));
        break;
    case pshHelp:
        if (code == BN_CLICKED) NotifyHook(d, CDN_HELP);
        break;
    case cmb1:
        if (code == CBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessage(d->dlg, cmb1, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL answers -1 when nothing is selected, so the sign is tested before the
            // cast to an unsigned type.
            if (sel >= 0 && static_cast<size_t>(sel) < d->filters.size()) {
                d->type = static_cast<int>(sel);
                // Choosing a type replaces a wildcard typed earlier. The name field keeps its
                // text.
                d->patterns = d->filters[d->type].patterns;
                FillList(d);
                NotifyHook(d, CDN_TYPECHANGE);
            }
        }
        break;
    case cmb2:
        if (code == CBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessage(d->dlg, cmb2, CB_GETCURSEL, 0, 0);
            // Choosing the current folder again does nothing, which saves a refill and a
            // notification to the hook.
            if (sel >= 0 && static_cast<size_t>(sel) < d->chain.size() && d->chain[sel] != d->folder)
                EnterFolder(d, d->chain[sel]);
        }
        break;
    default:
        break;
    }
}

void ListNotify(FileDialog* d, const NMHDR* hdr) {
    if (hdr->code == NM_SETFOCUS) {
        // A list reached by Tab with no item chosen yet marks its first one,
        // so that the user sees where the arrow keys and Space start; the
        // mark chooses nothing.
        if (ListView_GetItemCount(d->list) > 0 && ListView_GetNextItem(d->list, -1, LVNI_FOCUSED) < 0)
            ListView_SetItemState(d->list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (hdr->code == LVN_ITEMCHANGED) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(hdr);
        // The exclusive or leaves only state bits that differ, so an item that merely gains or
        // loses the focus mark is ignored.
        if (!d->filling && (nm->uChanged & LVIF_STATE) && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED))
            SelectionChanged(d);
    } else if (hdr->code == LVN_ITEMACTIVATE) {
        const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
        // The index is negative when the activation hit no item.
        if (nm->iItem < 0 || static_cast<size_t>(nm->iItem) >= d->entries.size()) return;
        // Copied, not referenced, because entering the folder replaces `entries`.
        const FolderEntry e = d->entries[nm->iItem];
        if (e.folder) {
            EnterFolder(d, Resolve(d->folder, e.name));
        } else {
            // A file goes the same way as a typed name, so activating it runs the same checks as
            // the button.
            if (d->edit) SetWindowText(d->edit, e.name.c_str());
            TakeName(d);
        }
    }
}

INT_PTR FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        // The pointer that Run passed as the creation parameter.
        auto* d = reinterpret_cast<FileDialog*>(lp);
        d->dlg = h;
        // Must come before Init, since the child created there looks up the record through this
        // property.
        SetProp(h, kFileDialogProp, d);
        BOOL focus = Init(d);
        // The old-style hook hears WM_INITDIALOG after the standard setup, with the caller's
        // record as lParam, so it can change what was filled in.
        if (d->OldStyleHook() && !d->run.ended)
            d->ofn->lpfnHook(h, WM_INITDIALOG, wp, reinterpret_cast<LPARAM>(d->ofn));
        return focus;
    }
    FileDialog* d = FindFileDialog(h);
    if (!d) return FALSE;
    // For all later messages the hook comes first, and a nonzero answer keeps the message from the
    // code below.
    if (d->OldStyleHook() && d->ofn->lpfnHook(h, msg, wp, lp)) return TRUE;
    LRESULT answer = 0;
    if (HookRequest(d, msg, wp, lp, &answer)) {
        // A dialog procedure's own return value only says that the message was handled; the sender
        // receives the value stored here.
        SetWindowLongPtr(h, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    switch (msg) {
    case WM_COMMAND:
        Command(d, LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->hwndFrom == d->list) ListNotify(d, hdr);
        return FALSE;
    }
    case WM_DESTROY:
        // The record belongs to Run and is not freed here. Messages that arrive afterwards find no
        // property and are left alone.
        RemoveProp(h, kFileDialogProp);
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL Run(LPOPENFILENAMEA ofn, bool save) {
    // Clears the code of an earlier call, so that after FALSE a 0 means the user cancelled.
    SetError(0);
    if (!ofn) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Accepts the current structure size and the shorter one of older callers.
    if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return FALSE;
    }
    // The buffer is required because it supplies the initial name and receives the result.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    auto d = std::make_unique<FileDialog>();
    d->ofn = ofn;
    d->save = save;
    d->explorer = (ofn->Flags & OFN_EXPLORER) != 0;
    d->multi = (ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
    d->title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    d->defExt = DefaultExtension(ofn->lpstrDefExt);
    d->filters = ParseFilterList(ofn->lpstrFilter);
    if (!d->filters.empty()) {
        DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
        // An index of 0 counts as 1, and one past the end is held to the last entry: 5 with three
        // filters gives type 2.
        d->type = static_cast<int>(std::min<size_t>(index, d->filters.size()) - 1);
        d->patterns = d->filters[d->type].patterns;
    }
    if (ofn->nFilterIndex == 0 && ofn->lpstrCustomFilter && *ofn->lpstrCustomFilter) {
        // The buffer holds a label and then its pattern, each ended by a zero; this steps over the
        // label. It is used only when the caller gave no filter index.
        const char* custom = ofn->lpstrCustomFilter + std::strlen(ofn->lpstrCustomFilter) + 1;
        if (*custom) d->patterns = custom;
    }

    // The folder: the one the initial name gives, else the initial folder,
    // else the working folder; a folder missing here gives the home folder.
    std::string here = WinDialogStartFolder(nullptr);
    std::string initial = Slashes(ofn->lpstrFile);
    if (initial.find('/') != std::string::npos && IsFolder(Resolve(here, FolderOf(initial))))
        d->folder = Resolve(here, FolderOf(initial));
    else
        d->folder = Resolve(here, WinDialogStartFolder(ofn->lpstrInitialDir));

    // An application template without OFN_EXPLORER replaces the standard one.
    std::vector<std::uint8_t> bytes;
    // With OFN_EXPLORER the same flags describe the child dialog instead, and MakeChild deals with
    // them.
    if (!d->explorer && (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE))) {
        const void* t = nullptr;
        size_t length = 0;
        DWORD error = 0;
        if (!ApplicationTemplate(ofn->hInstance, ofn->lpTemplateName, (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) != 0, &t,
                                 &length, &error)) {
            SetError(error);
            return FALSE;
        }
        bytes.assign(static_cast<const std::uint8_t*>(t), static_cast<const std::uint8_t*>(t) + length);
    } else {
        bytes = StandardTemplate(*d);
    }

    // The top-level window is the one RunModal disables, even if the caller passed one of its
    // controls.
    HWND owner = OwnerWindow(ofn->hwndOwner);
    HWND dlg = CreateDialogIndirectParamA(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), owner,
                                          FrameProc, reinterpret_cast<LPARAM>(d.get()));
    if (!dlg) {
        // A more exact code set during creation is kept.
        if (!CommDlgExtendedError()) SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // RunModal destroys the window before it returns, so no message can reach the record once it
    // is freed. Cancel and abort both become FALSE, and the error code tells them apart.
    INT_PTR result = RunModal(dlg, owner, &d->run);
    return result == IDOK ? TRUE : FALSE;
}

}  // namespace
}  // namespace winsys::cdlg

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return winsys::cdlg::Run(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return winsys::cdlg::Run(ofn, true); }
