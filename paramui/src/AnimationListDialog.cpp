// The animation list of the character-animation behavior: primary rows (an
// animation played when a message arrives, with its order, warp, time base
// and turning options) and secondary rows (an animation layered on top, with
// an action), kept by the behavior in its locals as 152-byte records.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "mfc/afxwin.h"
#include "win/commctrl.h"
#include "paramui/BehaviorDialogs.h"
#include "paramui/BehaviorRecords.h"
#include "paramui/HoverFocusBitmapButton.h"
#include "paramui/Module.h"
#include "paramui/Qz2UIRes.h"

namespace paramui {

namespace {

constexpr COLORREF kGround = RGB(128, 128, 128);
constexpr COLORREF kListGround = RGB(172, 172, 172);
// Besides being control ids, these two values say which list is meant: the loops in OnInitDialog
// and OnOK run over them, and Primary() compares a window handle with the control behind
// kPrimaryList.
constexpr int kPrimaryList = 1043, kSecondaryList = 2004;
constexpr int kAnimationPicker = 2001, kTextEditor = 2002, kMessagePicker = 2003;
// The angle is kept in radians in the behavior and shown in degrees, so OnInitDialog multiplies by
// this factor and OnOK by the one below.
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Indexed by AnimationRow::warpMode, so the order is fixed: Step cycles 0, 1, 2 through it, and
// OnOK turns 1 into both warp flags and 2 into ANIMREC_WARP alone.
const char* const kWarpNames[] = {"None", "Start", "Best"};
// Indexed by AnimationRow::action. The order has to agree with kActionFlags in OnOK and with the
// decoding in OnInitDialog, or an action would be saved as a different one.
const char* const kActionNames[] = {"Stop", "Play Once", "Play Loop", "Play Loop N"};

// One line of either list, held as the line's item data.
struct AnimationRow {
    // Zero stands for no animation. The row keeps an object id, not the array index found in the
    // record, because OnOK empties and rebuilds the array.
    QZ_ID animation = 0;
    // The record has a single four-byte field for this and for start: primary rows store the
    // integer there, secondary rows the bits of the float.
    std::int32_t order = 0;  // primary
    float start = 0.0f;      // secondary
    int warpMode = 0;        // primary: None, Start, Best
    bool warp = false;       // secondary
    int action = 0;          // secondary: Stop, Play Once, Play Loop, Play Loop N
    // No column shows this and no click changes it; it is carried from the record back to the
    // record, and is set on rows added here.
    bool kept = false;       // primary
    std::int32_t loopCount = 0;
    bool stopable = false;
    bool time = false;  // time base: true Time, false Frame
    std::string description;
    std::string message;
    float fps = 0.0f;
    float warpLength = 0.0f;
    bool turn = false, orient = false, stay = false;
};

struct Column {
    const char* caption;
    int width;
    int format;
};
// Entries are in the order of PrimaryColumn. The loops that create columns and refresh rows run to
// 11, so a new column needs an entry here, an enum value, a case in PrimaryCell and a higher limit
// in those loops.
const Column kPrimaryColumns[] = {
    {"Order", 45, LVCFMT_CENTER},    {"Message", 90, LVCFMT_CENTER},     {"Animation", 90, LVCFMT_CENTER},
    {"Warp", 50, LVCFMT_CENTER},     {"Warp Length", 70, LVCFMT_CENTER}, {"Stopable", 60, LVCFMT_CENTER},
    {"TimeBase", 60, LVCFMT_CENTER}, {"Fps", 37, LVCFMT_CENTER},         {"Turn", 37, LVCFMT_CENTER},
    {"Orient", 45, LVCFMT_CENTER},   {"Description", 85, LVCFMT_LEFT},
};
const Column kSecondaryColumns[] = {
    {"Message", 84, LVCFMT_CENTER}, {"Action", 72, LVCFMT_CENTER},      {"Animation", 85, LVCFMT_CENTER},
    {"Time ", 50, LVCFMT_CENTER},   {"Fps", 37, LVCFMT_CENTER},         {"Loop Cnt", 70, LVCFMT_CENTER},
    {"Start", 50, LVCFMT_CENTER},   {"Warp", 38, LVCFMT_CENTER},        {"Warp Length", 75, LVCFMT_CENTER},
    {"Stay", 38, LVCFMT_CENTER},    {"Description", 69, LVCFMT_CENTER},
};
// The values double as the list view's subitem numbers, so the iSubItem of a click can go straight
// into the switches of Step, OpenEditor and Commit.
enum PrimaryColumn {
    P_ORDER,
    P_MESSAGE,
    P_ANIMATION,
    P_WARP,
    P_WARPLENGTH,
    P_STOPABLE,
    P_TIMEBASE,
    P_FPS,
    P_TURN,
    P_ORIENT,
    P_DESCRIPTION
};
enum SecondaryColumn {
    S_MESSAGE,
    S_ACTION,
    S_ANIMATION,
    S_TIME,
    S_FPS,
    S_LOOPCNT,
    S_START,
    S_WARP,
    S_WARPLENGTH,
    S_STAY,
    S_DESCRIPTION
};

// One decimal, so 29.97 shows as 30.0. The buffer is ample even for the largest float, which
// prints 39 digits before the point.
std::string F1(float v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.1f", v);
    return t;
}
std::string D(int v) { return std::to_string(v); }
const char* YesNo(bool v) { return v ? "Yes" : "No"; }

// An id that finds no object and an object without a name both give an empty cell.
std::string AnimationName(QZ_ID id) {
    QzObject* o = QzGetObject(id);
    return o && o->GetName() ? o->GetName() : "";
}

// A dash marks a value that does not apply in the row's present state. The field behind it keeps
// its value, so switching the time base from Time to Frame and back brings the same Fps back.
std::string PrimaryCell(const AnimationRow& r, int column) {
    switch (column) {
    case P_ORDER:
        return D(r.order);
    case P_MESSAGE:
        return r.message;
    case P_ANIMATION:
        return AnimationName(r.animation);
    case P_WARP:
        return kWarpNames[r.warpMode];
    case P_WARPLENGTH:
        return r.warpMode != 0 ? F1(r.warpLength) : "-";
    case P_STOPABLE:
        return YesNo(r.stopable);
    case P_TIMEBASE:
        return r.time ? "Time" : "Frame";
    case P_FPS:
        return r.time ? F1(r.fps) : "-";
    case P_TURN:
        return YesNo(r.turn);
    case P_ORIENT:
        return YesNo(r.orient);
    case P_DESCRIPTION:
        return r.description;
    default:
        return "";
    }
}

// Same scheme as PrimaryCell, with more cells depending on the action: with Stop, the time base,
// Fps, start and stay cells all show a dash, and the loop count shows only for action 3.
std::string SecondaryCell(const AnimationRow& r, int column) {
    const bool playing = r.action != 0;
    switch (column) {
    case S_MESSAGE:
        return r.message;
    case S_ACTION:
        return kActionNames[r.action];
    case S_ANIMATION:
        return AnimationName(r.animation);
    case S_TIME:
        return playing ? (r.time ? "Time" : "Frame") : "-";
    case S_FPS:
        return playing && r.time ? F1(r.fps) : "-";
    case S_LOOPCNT:
        return r.action == 3 ? D(r.loopCount) : "-";
    case S_START:
        return playing ? F1(r.start) : "-";
    case S_WARP:
        return YesNo(r.warp);
    case S_WARPLENGTH:
        return r.warp ? F1(r.warpLength) : "-";
    case S_STAY:
        return playing ? YesNo(r.stay) : "-";
    case S_DESCRIPTION:
        return r.description;
    default:
        return "";
    }
}

// LVM_SORTITEMS passes the item data of two lines, which here are the row pointers, not their
// indexes. Lower orders come first: 2 against 5 gives -3, so 2 goes above.
int CALLBACK CompareOrder(LPARAM a, LPARAM b, LPARAM) {
    auto* x = reinterpret_cast<AnimationRow*>(a);
    auto* y = reinterpret_cast<AnimationRow*>(b);
    return x && y ? x->order - y->order : 0;
}

// The value of a local as an int32, a float or a pointer; false when it
// is missing or too small.
template <class T>
bool ReadLocal(QzBehavior* b, int i, T* out) {
    QzParameterLocal* local = b->GetLocalParameter(i);
    const void* data = local ? b->GetLocalParameterReadDataPtr(i) : nullptr;
    // A non-null data pointer implies a non-null local, so the size can be asked for without
    // another test. On false, *out is left alone, which lets callers preset a default.
    if (!data || local->GetDataSize() < static_cast<int>(sizeof(T))) return false;
    std::memcpy(out, data, sizeof(T));
    return true;
}

// The records of a buffer local, at most `count` and no more than it holds.
std::vector<AnimationRecord> ReadRecords(QzBehavior* b, int bufferLocal, int countLocal) {
    // Stays zero when the count local is missing or too small, so no records are asked for in that
    // case.
    std::int32_t count = 0;
    ReadLocal(b, countLocal, &count);
    QzParameterLocal* local = b->GetLocalParameter(bufferLocal);
    const void* data = local ? b->GetLocalParameterReadDataPtr(bufferLocal) : nullptr;
    if (!data) return {};
    // A negative size is raised to zero before the cast, since -1 as a size_t would become a huge
    // length.
    return DecodeAnimationRecords(data, static_cast<std::size_t>(std::max(local->GetDataSize(), 0)), count);
}

// Each list line owns a heap-allocated AnimationRow through its item data, and clicks and editors
// change only those rows and their cells. The behavior is read in OnInitDialog and written in
// OnOK, so closing with Cancel leaves its locals as they were.
class AnimationListDialog : public CDialog {
public:
    explicit AnimationListDialog(QzBehavior* behavior)
        : CDialog(IDD_ANIMATION_LIST, AfxGetMainWnd()), behavior_(behavior) {}
    ~AnimationListDialog() override {
        if (brush_) ::DeleteObject(brush_);
    }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    HWND List(int which) const { return ::GetDlgItem(m_hWnd, which); }
    bool Primary(HWND list) const { return list == List(kPrimaryList); }
    static int Count(HWND list) { return static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)); }
    static AnimationRow* Row(HWND list, int item);
    void SetCell(HWND list, int item, int column, const std::string& text);
    void RefreshRow(HWND list, int item);
    int Append(HWND list, AnimationRow* row);
    void SortPrimary();
    int FirstSelected(HWND list) const {
        return static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    void Remove(HWND list);
    void Step(HWND list, int item, int column, bool right);
    void OpenEditor(HWND list, int item, int column);
    void HideEditors();
    void Commit();
    RECT CellRect(HWND list, int item, int column) const;

    // Borrowed from the caller, not owned. Locals used here: 0 the animation array, 1 and 2 the
    // primary buffer and its count, 3 the check box, 4 the angle, 6 and 7 the secondary buffer and
    // its count.
    QzBehavior* behavior_;
    HBRUSH brush_ = nullptr;
    // One for each entry of the images table in OnInitDialog; the loop there runs to 6.
    HoverFocusBitmapButton buttons_[6];
    // The open in-place editor: list, row and column; none when list is null.
    HWND editList_ = nullptr;
    int editItem_ = -1, editColumn_ = -1;
    // The row that became selected last, until the next click on it.
    HWND markList_ = nullptr;
    int markItem_ = -1;
    bool dragging_ = false;
    // Cursor position, in screen coordinates, at the last drag step.
    POINT dragFrom_{};
};

// Gives a borrowed pointer that is good until the line is deleted. An index with no line, such as
// -1, gives null, so callers check the result.
AnimationRow* AnimationListDialog::Row(HWND list, int item) {
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    if (!::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
    return reinterpret_cast<AnimationRow*>(it.lParam);
}

// LVM_SETITEMTEXT takes the line from wParam and needs only the subitem and text in the structure,
// so no mask is set. The control reads the text without changing it, which is why the const_cast
// is acceptable.
void AnimationListDialog::SetCell(HWND list, int item, int column, const std::string& text) {
    LVITEM it{};
    it.iSubItem = column;
    it.pszText = const_cast<char*>(text.c_str());
    ::SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}

// Rewrites all the cells because one field can change several of them: turning the time base to
// Frame also turns Fps from 30.0 into a dash.
void AnimationListDialog::RefreshRow(HWND list, int item) {
    AnimationRow* r = Row(list, item);
    if (!r) return;
    for (int c = 0; c < 11; ++c) SetCell(list, item, c, Primary(list) ? PrimaryCell(*r, c) : SecondaryCell(*r, c));
}

// Takes ownership of the row: the line holds it from here on, and if the insertion fails it is
// deleted at once. The index returned is the place of insertion, and in the primary list the sort
// may then have moved the line.
int AnimationListDialog::Append(HWND list, AnimationRow* row) {
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = Count(list);
    // Held in a named string because pszText points into it until the insert message returns.
    std::string first = Primary(list) ? PrimaryCell(*row, 0) : SecondaryCell(*row, 0);
    it.pszText = const_cast<char*>(first.c_str());
    it.lParam = reinterpret_cast<LPARAM>(row);
    int at = static_cast<int>(::SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
    if (at < 0) {
        delete row;
        return -1;
    }
    RefreshRow(list, at);
    if (Primary(list)) SortPrimary();
    return at;
}

void AnimationListDialog::SortPrimary() {
    ::SendMessage(List(kPrimaryList), LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareOrder));
}

BOOL AnimationListDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    brush_ = ::CreateSolidBrush(kGround);
    // These two pickers are laid over list cells by OpenEditor, so their border style is taken off
    // here.
    for (int id : {kAnimationPicker, kMessagePicker}) {
        HWND combo = ::GetDlgItem(m_hWnd, id);
        ::SetWindowLongPtr(combo, GWL_STYLE, ::GetWindowLongPtr(combo, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_BORDER));
    }
    const struct {
        int id;
        UINT up, down, focus;
    } images[] = {
        {1047, IDB_ADD_UP, IDB_ADD_DOWN, IDB_ADD_FOCUS}, {2007, IDB_REMOVE_UP, IDB_REMOVE_DOWN, IDB_REMOVE_FOCUS},
        {2011, IDB_ADD_UP, IDB_ADD_DOWN, IDB_ADD_FOCUS}, {2012, IDB_REMOVE_UP, IDB_REMOVE_DOWN, IDB_REMOVE_FOCUS},
        {IDOK, IDB_OK_UP, IDB_OK_DOWN, IDB_OK_FOCUS},    {IDCANCEL, IDB_CANCEL_UP, IDB_CANCEL_DOWN, IDB_CANCEL_FOCUS}};
    for (int i = 0; i < 6; ++i) {
        buttons_[i].SubclassDlgItem(static_cast<UINT>(images[i].id), this);
        buttons_[i].LoadBitmaps(images[i].up, images[i].down, images[i].focus);
    }
    ::SendDlgItemMessage(m_hWnd, kMessagePicker, CB_LIMITTEXT, 63, 0);
    ::SendDlgItemMessage(m_hWnd, kTextEditor, EM_LIMITTEXT, 63, 0);
    HideEditors();

    // The columns are created before any record is loaded, because Append fills every subitem of a
    // line and those cells need their columns.
    for (int which : {kPrimaryList, kSecondaryList}) {
        HWND list = List(which);
        const Column* columns = which == kPrimaryList ? kPrimaryColumns : kSecondaryColumns;
        for (int c = 0; c < 11; ++c) {
            LVCOLUMN col{};
            col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            col.fmt = columns[c].format;
            col.cx = columns[c].width;
            col.pszText = const_cast<char*>(columns[c].caption);
            col.iSubItem = c;
            ::SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        }
        ::SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        ::SendMessage(list, LVM_SETBKCOLOR, 0, kListGround);
        ::SendMessage(list, LVM_SETTEXTBKCOLOR, 0, kListGround);
        ::SendMessage(list, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
    }

    std::int32_t floors = 0;
    ReadLocal(behavior_, 3, &floors);
    ::CheckDlgButton(m_hWnd, 1083, floors == 1 ? BST_CHECKED : BST_UNCHECKED);
    // Stays zero when the local cannot be read. Example: 0.06 radians times 57.29578 is about
    // 3.44, shown as 3.4.
    float angle = 0.0f;
    ReadLocal(behavior_, 4, &angle);
    ::SetDlgItemText(m_hWnd, 1021, F1(angle * kDegreesPerRadian).c_str());

    // The local's data is itself a pointer to the array, so ReadLocal copies the pointer and the
    // array stays the behavior's. Both lists index into this same array.
    QzObjectArray* array = nullptr;
    ReadLocal(behavior_, 0, &array);
    // An index of -1, which OnOK writes for a row without an animation, falls out of range here
    // and becomes id 0 again, as does any index past the end.
    auto animationAt = [&](std::int32_t index) -> QZ_ID {
        if (!array || index < 0 || index >= array->GetCount()) return 0;
        QzObject* o = array->PositionFind(index);
        return o ? o->GetID() : 0;
    };
    for (const AnimationRecord& rec : ReadRecords(behavior_, 1, 2)) {
        auto* r = new AnimationRow;
        r->animation = animationAt(rec.animationIndex);
        r->message = rec.messageName;
        r->description = rec.description;
        r->order = rec.orderOrStart;
        r->fps = rec.fps;
        r->warpLength = rec.warpLength;
        // WARP missing gives 0 (None) whatever WARPSTART says; WARP with WARPSTART gives 1
        // (Start); WARP alone gives 2 (Best). OnOK writes the same three combinations.
        r->warpMode = !(rec.flags & ANIMREC_WARP) ? 0 : (rec.flags & ANIMREC_WARPSTART) ? 1 : 2;
        r->kept = rec.flags & ANIMREC_KEPT;
        r->stopable = rec.flags & ANIMREC_STOPABLE;
        r->time = rec.flags & ANIMREC_TIME;
        r->turn = rec.flags & ANIMREC_TURN;
        r->orient = rec.flags & ANIMREC_ORIENT;
        Append(List(kPrimaryList), r);
    }
    for (const AnimationRecord& rec : ReadRecords(behavior_, 6, 7)) {
        auto* r = new AnimationRow;
        r->animation = animationAt(rec.animationIndex);
        r->message = rec.messageName;
        r->description = rec.description;
        // The bits are copied, not the number converted: a start of 1.0 is stored as the integer
        // 1065353216, and a plain assignment would yield that number as the start.
        std::memcpy(&r->start, &rec.orderOrStart, 4);
        r->fps = rec.fps;
        r->warpLength = rec.warpLength;
        r->loopCount = rec.loopCount;
        // Without PLAYING the action stays 0 (Stop) and the loop flags are ignored. The later test
        // wins, so a record with both loop flags reads as Play Loop N.
        if (rec.flags & ANIMREC_PLAYING) {
            r->action = 1;
            if (rec.flags & ANIMREC_LOOP) r->action = 2;
            if (rec.flags & ANIMREC_LOOPN) r->action = 3;
        }
        r->time = rec.flags & ANIMREC_TIME;
        r->warp = rec.flags & ANIMREC_WARP;
        r->stay = rec.flags & ANIMREC_STAY;
        Append(List(kSecondaryList), r);
    }
    return TRUE;
}

void AnimationListDialog::Remove(HWND list) {
    int sel = FirstSelected(list);
    // Nothing is selected. When there is a line to delete, its row is not freed here: the deletion
    // sends LVN_DELETEITEM and OnNotify frees it, so a delete here as well would free it twice.
    if (sel < 0) return;
    ::SendMessage(list, LVM_DELETEITEM, static_cast<WPARAM>(sel), 0);
    if (Primary(list)) SortPrimary();
}

BOOL AnimationListDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    ModuleState state;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        if (id == 1047) {
            // The order stays 0, so the sort in Append puts the new row above those with a
            // positive order. It starts as warp Start over 5.0, time based at 30 fps, with turning
            // on.
            auto* r = new AnimationRow;
            r->warpMode = 1;
            r->kept = true;
            r->time = true;
            r->fps = 30.0f;
            r->warpLength = 5.0f;
            r->turn = true;
            Append(List(kPrimaryList), r);
            return TRUE;
        }
        if (id == 2011) {
            // Warp is off in a new secondary row, so its length cell shows a dash although 5.0 is
            // already stored; switching warp on reveals it.
            auto* r = new AnimationRow;
            r->action = 1;
            r->time = true;
            r->fps = 30.0f;
            r->warpLength = 5.0f;
            Append(List(kSecondaryList), r);
            return TRUE;
        }
        if (id == 2007) {
            Remove(List(kPrimaryList));
            return TRUE;
        }
        if (id == 2012) {
            Remove(List(kSecondaryList));
            return TRUE;
        }
    }
    // Leaving an editor by any means accepts its content; Escape gets round this by forgetting the
    // cell first.
    if ((id == kTextEditor && code == EN_KILLFOCUS) ||
        ((id == kAnimationPicker || id == kMessagePicker) && code == CBN_KILLFOCUS)) {
        Commit();
        return TRUE;
    }
    // The OK and Cancel buttons arrive here too and go on to the base class, which calls OnOK or
    // OnCancel.
    return CDialog::OnCommand(wParam, lParam);
}

// Changes a cell in place on a click. Only the order cares about the button: left adds 1, right
// subtracts 1. The other columns toggle or move on to the next choice, and columns without a case
// are left to OpenEditor or do nothing.
void AnimationListDialog::Step(HWND list, int item, int column, bool right) {
    AnimationRow* r = Row(list, item);
    if (!r) return;
    if (Primary(list)) {
        switch (column) {
        case P_ORDER: {
            RECT before{};
            before.left = LVIR_BOUNDS;
            ::SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&before));
            r->order += right ? -1 : 1;
            // Written before the sort, while item still names this line.
            SetCell(list, item, P_ORDER, D(r->order));
            SortPrimary();
            // The sort may have changed the line's index, so the line is found again by its row
            // pointer, which is unique to it.
            LVFINDINFO find{};
            find.flags = LVFI_PARAM;
            find.lParam = reinterpret_cast<LPARAM>(r);
            int now = static_cast<int>(
                ::SendMessage(list, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
            RECT after{};
            after.left = LVIR_BOUNDS;
            ::SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(now), reinterpret_cast<LPARAM>(&after));
            // Moves the cursor by the distance the row moved, so that the next click lands on the
            // same row. A row going from 40..56 to 56..72 has its centre move from 48 to 64, and
            // the cursor goes down 16.
            POINT cursor{};
            ::GetCursorPos(&cursor);
            ::SetCursorPos(cursor.x, cursor.y + (after.top + after.bottom) / 2 - (before.top + before.bottom) / 2);
            return;
        }
        case P_WARP:
            // Goes 0, 1, 2 and back to 0, which keeps it a valid index into kWarpNames.
            r->warpMode = (r->warpMode + 1) % 3;
            break;
        case P_STOPABLE:
            r->stopable = !r->stopable;
            break;
        case P_TURN:
            r->turn = !r->turn;
            break;
        case P_ORIENT:
            r->orient = !r->orient;
            break;
        case P_TIMEBASE:
            r->time = !r->time;
            break;
        default:
            return;
        }
    } else {
        switch (column) {
        case S_ACTION:
            // Goes 0 to 3 and back to 0; both kActionNames and kActionFlags are indexed with it,
            // so it must stay in that range.
            r->action = (r->action + 1) % 4;
            break;
        case S_TIME:
            r->time = !r->time;
            break;
        case S_WARP:
            r->warp = !r->warp;
            break;
        case S_STAY:
            r->stay = !r->stay;
            break;
        default:
            return;
        }
    }
    RefreshRow(list, item);
}

RECT AnimationListDialog::CellRect(HWND list, int item, int column) const {
    RECT r{};
    // The message takes its input in the rectangle itself: the column in top and the wanted part
    // in left. The result is in the list's client coordinates.
    r.top = column;
    r.left = LVIR_BOUNDS;
    ::SendMessage(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    // For column 0 the bounds cover the whole line, so the right edge is cut back to the column's
    // width; with a width of 45, right becomes left + 45.
    if (column == 0) r.right = r.left + static_cast<int>(::SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0));
    return r;
}

// Chooses one of three shared controls for the cell, fills it from the row and lays it over the
// cell. Commit later takes the content back. Cells that only step on a click leave editor at zero,
// and nothing opens.
void AnimationListDialog::OpenEditor(HWND list, int item, int column) {
    AnimationRow* r = Row(list, item);
    if (!r) return;
    const bool primary = Primary(list);
    // The minimum is the least editor width in pixels; a 69-pixel Description cell, for instance,
    // gets an editor 80 wide.
    int editor = 0, minimum = 0;
    std::string text;
    if (primary) {
        switch (column) {
        case P_ORDER:
            editor = kTextEditor, minimum = 40, text = D(r->order);
            break;
        case P_MESSAGE:
            editor = kMessagePicker, minimum = 80;
            break;
        case P_ANIMATION:
            editor = kAnimationPicker, minimum = 80;
            break;
        case P_WARPLENGTH:
            // The commas make this one statement, so the condition covers all three assignments
            // and a row without warp opens no editor here.
            if (r->warpMode != 0) editor = kTextEditor, minimum = 37, text = F1(r->warpLength);
            break;
        case P_FPS:
            if (r->time) editor = kTextEditor, minimum = 37, text = F1(r->fps);
            break;
        case P_DESCRIPTION:
            editor = kTextEditor, minimum = 80, text = r->description;
            break;
        default:
            break;
        }
    } else {
        switch (column) {
        case S_MESSAGE:
            editor = kMessagePicker, minimum = 80;
            break;
        case S_ANIMATION:
            editor = kAnimationPicker, minimum = 80;
            break;
        case S_DESCRIPTION:
            editor = kTextEditor, minimum = 80, text = r->description;
            break;
        case S_FPS:
            if (r->action != 0 && r->time) editor = kTextEditor, minimum = 37, text = F1(r->fps);
            break;
        case S_LOOPCNT:
            editor = kTextEditor, minimum = 37, text = D(r->loopCount);
            break;
        case S_START:
            if (r->action != 0) editor = kTextEditor, minimum = 37, text = F1(r->start);
            break;
        case S_WARPLENGTH:
            if (r->warp) editor = kTextEditor, minimum = 37, text = F1(r->warpLength);
            break;
        default:
            break;
        }
    }
    if (!editor) return;
    HWND control = ::GetDlgItem(m_hWnd, editor);
    if (editor == kMessagePicker) {
        ::SendMessage(control, CB_RESETCONTENT, 0, 0);
        // The names are filled in anew at every opening, and without a manager the list stays
        // empty. The row's message is set as text afterwards, since resetting the content clears
        // the text too, and it need not be among the names.
        QzMessageManager* mm = QzGetMessageManager();
        for (int i = 0; mm && i < mm->GetMessageTypeCount(); ++i)
            if (const char* name = mm->GetMessageTypeName(i))
                ::SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        ::SetWindowText(control, r->message.c_str());
    } else if (editor == kAnimationPicker) {
        ::SendMessage(control, CB_RESETCONTENT, 0, 0);
        // Only a character owner has animations to offer; with any other owner the picker stays
        // empty.
        QzObject* owner = behavior_->GetOwner();
        if (owner && QzIsChildClassOf(owner, QZCID_CHARACTER)) {
            auto* character = static_cast<QzCharacter*>(owner);
            for (int i = 0; i < character->GetAnimationCount(); ++i) {
                QzAnimation* a = character->GetAnimation(i);
                if (!a) continue;
                // The id is attached at the index the combo box reports, which need not be the
                // last one if the control sorts its entries. Commit reads the id back, so entries
                // with equal names stay distinct.
                LRESULT at =
                    ::SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a->GetName() ? a->GetName() : ""));
                if (at >= 0)
                    ::SendMessage(control, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(a->GetID()));
            }
        }
        // Looks for the entry holding the row's current animation. If none does, found stays -1,
        // which clears the selection, and Commit then leaves the row alone.
        LRESULT count = ::SendMessage(control, CB_GETCOUNT, 0, 0), found = -1;
        for (LRESULT i = 0; i < count && found < 0; ++i)
            if (static_cast<QZ_ID>(::SendMessage(control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == r->animation)
                found = i;
        ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    } else {
        ::SetWindowText(control, text.c_str());
    }
    // Placed over the cell, in the dialog's coordinates.
    RECT cell = CellRect(list, item, column);
    ::MapWindowPoints(list, m_hWnd, reinterpret_cast<POINT*>(&cell), 2);
    const int width = std::max<int>(cell.right - cell.left, minimum);
    // The text editor takes the cell's height. The pickers get a fixed 90 instead, because a combo
    // box's height includes room for its drop-down list.
    if (editor == kTextEditor)
        ::SetWindowPos(control, HWND_TOP, cell.left, cell.top, width, cell.bottom - cell.top, SWP_SHOWWINDOW);
    else
        ::SetWindowPos(control, HWND_TOP, cell.left - 3, cell.top - 3, width, 90, SWP_SHOWWINDOW);
    // Recorded before the focus moves to the control, because from then on losing the focus calls
    // Commit, which needs to know the cell.
    editList_ = list;
    editItem_ = item;
    editColumn_ = column;
    ::SetFocus(control);
    // Selects the whole text, so typing replaces the old value.
    if (editor == kTextEditor) ::SendMessage(control, EM_SETSEL, 0, -1);
}

void AnimationListDialog::HideEditors() {
    for (int id : {kAnimationPicker, kTextEditor, kMessagePicker}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
}

// Moves the open editor's content into its row and redraws what changed. It can run more than once
// for one edit, for example on Enter and again when the focus leaves; later calls find no open
// cell and only hide the controls.
void AnimationListDialog::Commit() {
    if (!editList_) {
        HideEditors();
        return;
    }
    HWND list = editList_;
    const int item = editItem_, column = editColumn_;
    // Cleared before hiding: if hiding the control takes its focus away, the kill-focus notice
    // calls Commit again, and that call must not find the cell still open.
    editList_ = nullptr;
    editItem_ = editColumn_ = -1;
    HideEditors();
    AnimationRow* r = Row(list, item);
    if (!r) return;
    const bool primary = Primary(list);
    const bool isMessage = primary ? column == P_MESSAGE : column == S_MESSAGE;
    const bool isAnimation = primary ? column == P_ANIMATION : column == S_ANIMATION;
    if (isMessage) {
        char text[256] = {};
        ::GetDlgItemText(m_hWnd, kMessagePicker, text, sizeof text);
        // An empty entry leaves the old message in place.
        if (!text[0]) return;
        // Cut to 63 characters, the same limit OnOK applies when it fills the record.
        r->message.assign(text, std::min<std::size_t>(std::strlen(text), 63));
        SetCell(list, item, column, r->message);
        return;
    }
    if (isAnimation) {
        HWND combo = ::GetDlgItem(m_hWnd, kAnimationPicker);
        LRESULT sel = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        if (sel < 0) return;
        r->animation = static_cast<QZ_ID>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
        QzObject* o = QzGetObject(r->animation);
        auto* a = o && QzIsChildClassOf(o, QZCID_ANIMATION) ? static_cast<QzAnimation*>(o) : nullptr;
        // An animation with this flag bit brings its own settings, which replace the row's frame
        // rate, time base, stop option and warp mode. Without it, only the animation changes.
        // Secondary rows have a bit of their own below.
        if (a && primary && (a->GetFlags() & 0x01000000u)) {
            const std::uint32_t f = a->GetFlags();
            r->fps = a->GetLinkedFrameRate();
            r->time = a->IsLinkedToFrameRate() != 0;
            r->stopable = a->CanBeInterrupt() != 0;
            // None of the 0x0001FB00 bits gives None; 0x0200 or 0x1000 among them gives Start;
            // otherwise Best. So 0x0200 gives 1 and 0x0800 gives 2.
            r->warpMode = !(f & 0x0001FB00u) ? 0 : (f & 0x00001200u) ? 1 : 2;
        } else if (a && !primary && (a->GetFlags() & 0x02000000u)) {
            const std::uint32_t f = a->GetFlags();
            r->fps = a->GetLinkedFrameRate();
            r->time = a->IsLinkedToFrameRate() != 0;
            r->warp = (f & 0x00800000u) != 0;
            r->stay = (f & 0x00200000u) != 0;
            // With neither of the two bits set the row keeps its action, and the loop count is not
            // touched in any case.
            if (f & 0x00040000u)
                r->action = 1;
            else if (f & 0x00080000u)
                r->action = 2;
        }
        RefreshRow(list, item);
        return;
    }
    // Holds the 63 characters the control is limited to, plus the terminator.
    char text[64] = {};
    ::GetDlgItemText(m_hWnd, kTextEditor, text, sizeof text);
    int i = 0;
    float f = 0.0f;
    if (primary ? column == P_DESCRIPTION : column == S_DESCRIPTION) {
        r->description = text;
    } else if (primary && column == P_ORDER) {
        // Text that does not begin with a number leaves the old order standing; "12abc" is read as
        // 12.
        if (std::sscanf(text, "%d", &i) == 1) r->order = i;
        SortPrimary();
        // After the sort item may name another line, so the order cell of every line is rewritten
        // from its own row, and the function returns before the RefreshRow at the end.
        for (int k = 0; k < Count(list); ++k)
            if (AnimationRow* any = Row(list, k)) SetCell(list, k, P_ORDER, D(any->order));
        return;
    } else if (!primary && column == S_LOOPCNT) {
        if (std::sscanf(text, "%d", &i) == 1) r->loopCount = i;
    } else if (std::sscanf(text, "%f", &f) == 1) {
        if (primary ? column == P_FPS : column == S_FPS)
            r->fps = f;
        else if (primary ? column == P_WARPLENGTH : column == S_WARPLENGTH)
            r->warpLength = f;
        else if (!primary && column == S_START)
            r->start = f;
    }
    RefreshRow(list, item);
}

// The lists report here, and everything else goes to the base class. A list's notices drive the
// rows: deletion frees them, clicks call Step, a double click calls OpenEditor and the Delete key
// calls Remove.
BOOL AnimationListDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    ModuleState state;
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->idFrom != kPrimaryList && hdr->idFrom != kSecondaryList) return CDialog::OnNotify(wParam, lParam, result);
    HWND list = hdr->hwndFrom;
    switch (hdr->code) {
    case LVN_DELETEITEM:
        // The line's item data is the row that Append handed over; this is where that ownership
        // ends, for single deletions and for the clearing on WM_DESTROY.
        delete reinterpret_cast<AnimationRow*>(reinterpret_cast<NMLISTVIEW*>(lParam)->lParam);
        break;
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        // Only the change from unselected to selected marks the row; other state changes, such as
        // focus alone, pass by.
        if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
            markList_ = list;
            markItem_ = nm->iItem;
        }
        break;
    }
    case NM_CLICK:
    case NM_RCLICK: {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lParam);
        if (nm->iItem < 0) break;
        // The click that selects a row must not also change it. Selecting marks the row, the click
        // that follows finds the mark and only removes it, and the next click on the still
        // selected row reaches Step.
        if (list == markList_ && nm->iItem == markItem_) {
            markList_ = nullptr;
            markItem_ = -1;
            break;
        }
        if (::SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(nm->iItem), LVIS_SELECTED) & LVIS_SELECTED)
            Step(list, nm->iItem, nm->iSubItem, hdr->code == NM_RCLICK);
        break;
    }
    case NM_DBLCLK: {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lParam);
        if (nm->iItem >= 0) OpenEditor(list, nm->iItem, nm->iSubItem);
        break;
    }
    case LVN_KEYDOWN:
        if (reinterpret_cast<NMLVKEYDOWN*>(lParam)->wVKey == VK_DELETE) Remove(list);
        break;
    default:
        break;
    }
    *result = 0;
    return TRUE;
}

BOOL AnimationListDialog::PreTranslateMessage(MSG* msg) {
    // Both keys are swallowed whether or not an editor is open. Passed on, they would act as OK
    // and Cancel and close the dialog in the middle of an edit.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        ModuleState state;
        if (msg->wParam == VK_RETURN) {
            if (editList_) Commit();
        } else {
            // Forgetting the cell before hiding the control is what discards the text: a Commit
            // set off by the lost focus then finds nothing to store.
            editList_ = nullptr;
            editItem_ = editColumn_ = -1;
            HideEditors();
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH AnimationListDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // Edit fields keep their default colours; the other control kinds get black on the dialog's
    // grey. The brush returned below stays owned by the dialog, so it has to live as long as the
    // window.
    if (ctlColor == CTLCOLOR_EDIT) return CDialog::OnCtlColor(dc, wnd, ctlColor);
    ::SetBkColor(dc->m_hDC, kGround);
    ::SetTextColor(dc->m_hDC, RGB(0, 0, 0));
    return brush_;
}

LRESULT AnimationListDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    ModuleState state;
    switch (message) {
    case WM_LBUTTONDOWN:
        // Pressing the button on the dialog's own background starts moving the window. The capture
        // keeps the mouse messages coming here even when the cursor leaves it.
        dragging_ = true;
        ::SetCapture(m_hWnd);
        ::GetCursorPos(&dragFrom_);
        return 0;
    // Any move reported to the dialog itself, dragging or not, also gives the focus to the primary
    // list, so an editor that had the focus loses it and is committed.
    case WM_MOUSEMOVE: {
        if (dragging_ && (wParam & MK_LBUTTON)) {
            POINT now{};
            ::GetCursorPos(&now);
            RECT r{};
            ::GetWindowRect(m_hWnd, &r);
            ::SetWindowPos(m_hWnd, nullptr, r.left + now.x - dragFrom_.x, r.top + now.y - dragFrom_.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The start point moves along with every step, so each message adds only the distance
            // since the last one: from (100, 100) to (104, 98) shifts the window by 4 and -2.
            dragFrom_ = now;
        }
        ::SetFocus(List(kPrimaryList));
        return 0;
    }
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ::ReleaseCapture();
        }
        return 0;
    // The parent gets this message while its child windows still exist, so the lists can still
    // send LVN_DELETEITEM for each line. That depends on OnNotify answering LVN_DELETEALLITEMS
    // with zero, since a nonzero answer would suppress the single notices.
    case WM_DESTROY:
        // The rows go with their lines.
        for (int which : {kPrimaryList, kSecondaryList}) ::SendMessage(List(which), LVM_DELETEALLITEMS, 0, 0);
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Rebuilds the animation array and both record buffers from the rows, then stores the angle and
// the check box. Records refer to animations by array index, so array and buffers have to be
// written together.
void AnimationListDialog::OnOK() {
    QzObjectArray* array = nullptr;
    ReadLocal(behavior_, 0, &array);
    // Nothing is lost by emptying it, as the rows hold object ids by now.
    if (array) array->Clear();
    auto indexOf = [&](QZ_ID id) -> std::int32_t {
        // Gives -1 when there is no array or the id no longer finds an object; the row itself is
        // still saved.
        if (!array || !QzGetObject(id)) return -1;
        // Each row gets an entry of its own, even if another row uses the same animation. The
        // index runs on across both lists: after three primary rows with animations, the first
        // secondary one gets 3.
        array->InsertRearNoCheck(id);
        return array->GetCount() - 1;
    };
    auto messageType = [](const std::string& name) -> std::int32_t {
        QzMessageManager* mm = QzGetMessageManager();
        // A row without a message, or a missing manager, gets type -1; any other name is handed to
        // the manager to obtain its type number.
        return name.empty() || !mm ? -1 : mm->AddMessageType(name.c_str());
    };
    for (int which : {kPrimaryList, kSecondaryList}) {
        HWND list = List(which);
        const bool primary = which == kPrimaryList;
        std::vector<AnimationRecord> records;
        for (int i = 0; i < Count(list); ++i) {
            AnimationRow* r = Row(list, i);
            if (!r) continue;
            AnimationRecord rec;
            rec.animationIndex = indexOf(r->animation);
            if (primary) {
                rec.orderOrStart = r->order;
                std::uint16_t f = 0;
                if (r->warpMode != 0) f |= ANIMREC_WARP;
                if (r->warpMode == 1) f |= ANIMREC_WARPSTART;
                if (r->kept) f |= ANIMREC_KEPT;
                if (r->stopable) f |= ANIMREC_STOPABLE;
                if (r->time) f |= ANIMREC_TIME;
                if (r->turn) f |= ANIMREC_TURN;
                if (r->orient) f |= ANIMREC_ORIENT;
                rec.flags = f;
            } else {
                std::memcpy(&rec.orderOrStart, &r->start, 4);
                // Stored in 16 bits, which covers counts from 0 to 65535.
                rec.loopCount = static_cast<std::uint16_t>(r->loopCount);
                // One entry per action, in the order of kActionNames. The three playing actions
                // share the bit 0x0010; Play Loop adds 0x0001 and Play Loop N adds 0x0200.
                static const std::uint16_t kActionFlags[] = {0, 0x0010, 0x0011, 0x0210};
                std::uint16_t f = kActionFlags[r->action];
                if (r->time) f |= ANIMREC_TIME;
                if (r->warp) f |= ANIMREC_WARP;
                if (r->stay) f |= ANIMREC_STAY;
                rec.flags = f;
            }
            rec.fps = r->fps;
            rec.warpLength = r->warpLength;
            rec.description = r->description.substr(0, 63);
            rec.messageName = r->message.substr(0, 63);
            // Looked up from the shortened name, so that the type and the name in the record
            // belong together.
            rec.messageType = messageType(rec.messageName);
            records.push_back(std::move(rec));
        }
        const int bufferLocal = primary ? 1 : 6, countLocal = primary ? 2 : 7;
        std::int32_t count = static_cast<std::int32_t>(records.size());
        // With no rows the buffer local is given four zero bytes in place of encoded records, and
        // the count local below becomes 0.
        if (records.empty()) {
            std::int32_t zero = 0;
            behavior_->SetLocalParameterValue(bufferLocal, &zero, 4);
        } else {
            std::vector<std::uint8_t> bytes = EncodeAnimationRecords(records);
            behavior_->SetLocalParameterValue(bufferLocal, bytes.data(), static_cast<int>(bytes.size()));
        }
        behavior_->SetLocalParameterValue(countLocal, &count, 0);
    }
    char text[200] = {};
    ::GetDlgItemText(m_hWnd, 1021, text, sizeof text);
    // An empty field stores 0.06 radians, text that is not a number stores 0, and 90 stores about
    // 1.5708.
    float angle = 0.06f, degrees = 0.0f;
    if (text[0]) angle = std::sscanf(text, "%f", &degrees) == 1 ? degrees * kRadiansPerDegree : 0.0f;
    behavior_->SetLocalParameterValue(4, &angle, 0);
    std::int32_t floors = ::IsDlgButtonChecked(m_hWnd, 1083) == BST_CHECKED ? 1 : 0;
    behavior_->SetLocalParameterValue(3, &floors, 0);
    // The base class's OnOK is not called, so the dialog is closed here, after all the locals have
    // been written.
    EndDialog(IDOK);
}

}  // namespace

}  // namespace paramui

// Runs the dialog modally, so it returns only once the dialog is closed. The result is 1 after OK
// and after Cancel alike; kNoOwnerResult means that the behavior or its owner was missing and
// nothing was opened.
int OpenAnimationListDialog(QzBehavior* behavior, int) {
    if (!behavior || !behavior->GetOwner()) return kNoOwnerResult;
    paramui::ModuleState state;
    paramui::AnimationListDialog dialog(behavior);
    dialog.DoModal();
    return 1;
}
