/*
 * Gives the panels their common life cycle and behaviour. A panel window is created first and then
 * gets a PanelRecord in its user data slot, which the message handling looks up again from the
 * window until WM_DESTROY frees it. The record names its parameter by id, so a deleted parameter
 * is noticed. Changes, colour requests and new sizes are passed to the parent window by message.
 * Folding and picking keep their state in the record between messages, and the combo box helpers
 * store object ids or other values as item data.
 */
#include "PanelKit.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzParameter.h"
#include "paramui/Module.h"

namespace paramui {

HBITMAP Bitmap(int id) {
    // The cache keeps one handle per id for all callers, so a handle from here must not be deleted
    // by them. A failed load is not stored and is tried again at the next call.
    static std::map<int, HBITMAP> loaded;
    auto it = loaded.find(id);
    if (it != loaded.end()) return it->second;
    HBITMAP b = LoadBitmap(Module(), MAKEINTRESOURCE(id));
    if (b) loaded[id] = b;
    return b;
}

PanelRecord* NewRecord(QzParameterOut* parameter, int classFilter, bool foldable) {
    auto* r = new PanelRecord{};
    // The id is kept, not the pointer: OwnParameter looks it up at each use and gets null once the
    // parameter is gone.
    r->parameterId = parameter ? parameter->GetID() : 0;
    r->picking = 0;
    r->classFilter = classFilter;
    if (foldable) {
        r->fold = new FoldState{};
        r->fold->expanded = 1;
    }
    return r;
}

void StoreRecord(HWND panel, PanelRecord* record) {
    SetWindowLongPtr(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
}

void FreeRecord(HWND panel) {
    PanelRecord* r = GetPanelRecord(panel);
    if (!r) return;
    // The slot is cleared before the memory goes, so a later GetPanelRecord gives null and not a
    // dangling pointer.
    SetWindowLongPtr(panel, GWLP_USERDATA, 0);
    delete r->fold;
    delete r;
}

QzParameterOut* OwnParameter(const PanelRecord* record) {
    if (!record || !record->parameterId) return nullptr;
    QzObject* o = QzGetObject(record->parameterId);
    // The class is checked before the cast, so an id that names some other kind of object gives
    // null.
    return o && QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}

QzParameterOut* GivenParameter(LPARAM lParam) { return reinterpret_cast<QzParameterOut*>(lParam); }

HWND MakePlainPanel(int templateId, DLGPROC proc, QzParameterOut* parameter, HWND parent, int classFilter,
                    bool foldable, bool load) {
    ModuleState state;
    HWND panel = CreateDialogParam(Module(), MAKEINTRESOURCE(templateId), parent, proc, 0);
    if (!panel) return nullptr;
    // The record is stored after creation, so messages sent while the window is being made,
    // WM_INITDIALOG among them, find none. PPM_LOAD comes after it because its handler needs the
    // record.
    StoreRecord(panel, NewRecord(parameter, classFilter, foldable));
    if (load) SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(parameter));
    return panel;
}

INT_PTR Answer(HWND dialog, LRESULT value) {
    // A dialog procedure's own return value says only whether it handled the message; the
    // message's result goes through DWLP_MSGRESULT.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, value);
    return TRUE;
}

bool IsPanelColourMessage(UINT message) {
    return message == WM_CTLCOLOR || (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC);
}

std::string ItemText(HWND dialog, int id, int max) {
    // One more than max for the terminating zero: with max 3 the buffer has 4 bytes. An unreadable
    // item gives an empty string.
    std::vector<char> buf(static_cast<std::size_t>(max) + 1, '\0');
    GetDlgItemText(dialog, id, buf.data(), max + 1);
    return buf.data();
}

void SetItemText(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }

std::string Format(const char* format, ...) {
    // Longer results are cut to 511 characters.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

void ShowName(HWND dialog, int id, QzObject* object) {
    if (object && object->GetName()) SetDlgItemText(dialog, id, object->GetName());
}

void SetButtonBitmap(HWND dialog, int id, int bitmap) {
    SendDlgItemMessage(dialog, id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(Bitmap(bitmap)));
}

void PrepareFold(HWND panel, PanelRecord* record, int foldButton) {
    if (!record || !record->fold) return;
    RECT w{};
    GetWindowRect(panel, &w);
    // Stored with its origin at zero, so right and bottom are the width and height: a window from
    // x 100 to x 300 gives right 200. ToggleFold passes them on as sizes, so this has to run
    // before the first unfolding.
    record->fold->fullSize = RECT{0, 0, w.right - w.left, w.bottom - w.top};
    SetButtonBitmap(panel, foldButton, kUnfoldedBitmap);
}

void ToggleFold(HWND panel, PanelRecord* record, int foldButton, const int* hideWhenFolded, int hideCount) {
    if (!record || !record->fold) return;
    FoldState& f = *record->fold;
    RECT w{};
    GetWindowRect(panel, &w);
    if (f.expanded) {
        for (int i = 0; i < hideCount; ++i) ShowWindow(GetDlgItem(panel, hideWhenFolded[i]), SW_HIDE);
        // Folding changes the height and keeps the present width; unfolding restores both from
        // fullSize.
        SetWindowPos(panel, nullptr, 0, 0, w.right - w.left, kFoldedHeight, SWP_NOMOVE | SWP_NOZORDER);
        f.expanded = 0;
        SetButtonBitmap(panel, foldButton, kFoldedBitmap);
    } else {
        for (int i = 0; i < hideCount; ++i) ShowWindow(GetDlgItem(panel, hideWhenFolded[i]), SW_SHOW);
        SetWindowPos(panel, nullptr, 0, 0, f.fullSize.right, f.fullSize.bottom, SWP_NOMOVE | SWP_NOZORDER);
        f.expanded = 1;
        SetButtonBitmap(panel, foldButton, kUnfoldedBitmap);
    }
    SendMessage(GetParent(panel), PPM_RELAYOUT, 0, 0);
}

void BeginPick(HWND panel, PanelRecord* record) {
    // With the mouse captured, a press over another window of this thread still reaches the panel,
    // which can then call AskPick.
    SetCapture(panel);
    record->picking = 1;
}

QZ_ID AskPick(HWND panel, const PanelRecord* record) {
    POINT screen{};
    GetCursorPos(&screen);
    // A press inside the window that holds the panel is no pick.
    HWND host = GetParent(panel);
    if (host) {
        POINT p = screen;
        ScreenToClient(host, &p);
        // ChildWindowFromPoint gives the host itself for a spot without a child and null outside
        // its client area, so any point within that area ends here.
        if (ChildWindowFromPoint(host, p)) return 0;
    }
    HWND main = static_cast<HWND>(QzGetMainWindow());
    if (!main) return 0;
    POINT p = screen;
    ScreenToClient(main, &p);
    // The main window itself is the target where it has no child.
    HWND target = ChildWindowFromPoint(main, p);
    if (!target) return 0;
    // ScreenToClient overwrites its point, so each conversion starts again from the screen
    // position. Passing the point's address works because SendMessage returns after the target has
    // handled it.
    p = screen;
    ScreenToClient(target, &p);
    return static_cast<QZ_ID>(SendMessage(target, PPM_PICK, reinterpret_cast<WPARAM>(&p), record->classFilter));
}

void EndPick(HWND panel, PanelRecord* record, int pickButton) {
    if (pickButton) CheckDlgButton(panel, pickButton, BST_UNCHECKED);
    // Checked first, so a capture that has passed to another window is left alone.
    if (GetCapture() == panel) ReleaseCapture();
    record->picking = 0;
}

bool FillObjectCombo(HWND combo, int classId) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return false;
    if (QzGetObjectListByType(classId, array, 1) != 0) {
        DeleteQzObjectArray(array);
        return false;
    }
    QzLevel* level = QzGetCurrentLevel();
    QzObject* levelScene = level ? level->GetLevelScene() : nullptr;
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        QzObject* o = array->GetData();
        if (!o || o == levelScene) continue;
        // Besides the level's scene, objects with flag 0x400 are not offered.
        if (QzIsChildClassOf(o, QZCID_BEOBJECT) && (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & 0x400)) continue;
        LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->GetName() ? o->GetName() : ""));
        if (i >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(o->GetID()));
    }
    DeleteQzObjectArray(array);
    // "-NULL-" stays first although the list is sorted.
    SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("-NULL-"));
    // Item data 0 is no object's id, so choosing "-NULL-" reads back as none.
    SendMessage(combo, CB_SETITEMDATA, 0, 0);
    return true;
}

}  // namespace paramui

// ---------------------------------------------------------------- the shared handling

using namespace paramui;

PanelRecord* GetPanelRecord(HWND panel) {
    return panel ? reinterpret_cast<PanelRecord*>(GetWindowLongPtr(panel, GWLP_USERDATA)) : nullptr;
}

LRESULT CommonPanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // The code is tested without looking at the kind of control, so 1 serves list boxes and
        // combo boxes alike.
        switch (HIWORD(wParam)) {
        case 1:    // list selection changed
        case 4:    // combo box lost the focus
        case 5:    // combo box text edited
        case 512:  // edit lost the focus
            SendMessage(GetParent(panel), PPM_CHANGED, reinterpret_cast<WPARAM>(panel), 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_CHAR:
        if (wParam == 13) SendMessage(GetParent(panel), PPM_CHANGED, reinterpret_cast<WPARAM>(panel), 0);
        return 0;
    default:
        return IsPanelColourMessage(message) ? SendMessage(GetParent(panel), message, wParam, lParam) : 0;
    }
}

namespace {

// Selects the first entry whose item data is `value`; false when none is.
bool SelectByData(HWND combo, DWORD_PTR value) {
    LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<DWORD_PTR>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    return false;
}

}  // namespace

int SelectComboItemByData(HWND dialog, int control, DWORD_PTR value) {
    return SelectByData(GetDlgItem(dialog, control), value) ? 1 : 0;
}

void SelectComboItemByText(HWND dialog, int control, const char* text) {
    HWND combo = GetDlgItem(dialog, control);
    LRESULT i =
        SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text ? text : ""));
    // Searching from -1 covers the whole list. Without a match the answer is negative, and setting
    // it clears the selection.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

int SelectItemByDataOrFirst(HWND combo, DWORD_PTR value) {
    if (SelectByData(combo, value)) return 1;
    // The first entry stands in when the value is missing; the returned 0 tells the caller so.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    return 0;
}
