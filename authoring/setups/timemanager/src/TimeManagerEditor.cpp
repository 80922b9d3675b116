// The time manager editor and its view: identities, notifications, the
// toolbar and the track control, the rows of the current scene, the work
// parameter, and the dispatch of window messages and commands.
#include <cstdint>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "host/Notifications.h"
#include "setups/base/SetupChanges.h"
#include "setups/timemanager/TimeManager.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"

namespace {

// Connects the time manager's view to the application: a registered factory makes the editor, the
// editor makes the view and passes notifications on to it, and the view turns window messages into
// commands and redraws. Rows are not patched but rebuilt whole from the engine's time manager. The
// view keeps the current time line, event and cell between messages, so a menu command acts on
// what was stored earlier. After a clear-all ResetTracks has to run, since it drops the stored
// time lines and events and makes a new work parameter.
CUIKEditor* MakeTimeManagerEditor() { return new TimeManagerEditor; }
// The constructor of this static object registers the factory during start-up, so no other code
// here has to call it.
CUIKEditorRegistration gRegistration("Time Manager Editor", MakeTimeManagerEditor);

}  // namespace

// ---------------------------------------------------------------- editor

TimeManagerEditor::TimeManagerEditor(CUIKEntitySet* edited, CUIKWindow* window)
    : CUIKEditor(kTimeManagerEditorGuid, edited, window) {
    SetClassID(UIK_CLASS_TIMEMANAGEREDITOR);
    SetName("Time Manager Editor");
    SetUnique(1);
    ObserveNotifications();
}

// The ids here and the cases in HandleNotification belong together: a case added there receives
// nothing until its id is observed here. Without a notification center the editor still works, but
// is not told of changes.
void TimeManagerEditor::ObserveNotifications() {
    CUIKNotificationCenter* center = GetHost()->GetNotificationCenter();
    if (!center) return;
    for (std::uint32_t id : {UINotify::CurrentSceneChanged, UINotify::ClearEnd, UINotify::Reset, UINotify::EngineStep})
        center->AddObserver(this, id);
}

CUIKView* TimeManagerEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Time Manager")) return nullptr;
    auto* view = new TimeManagerView(this, nullptr, 0);
    // Notifications go to the view made last; the list takes every view.
    view_ = view;
    GetViews()->AddTail(view);
    return view;
}

int TimeManagerEditor::HandleNotification(CUIKNotification* n) {
    // Notifications can arrive before CreateView has run, when there is nothing to update.
    if (!n || !view_) return 0;
    switch (n->GetNotificationID()) {
    case UINotify::ClearEnd:
        view_->ResetTracks();
        break;
    case UINotify::EngineStep:
    case UINotify::Reset:
        view_->Redraw();
        break;
    case UINotify::CurrentSceneChanged:
        view_->RefreshScene();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

TimeManagerView::TimeManagerView(CUIKEditor* editor, CUIKWindow* window, UINT word) : CUIKView(editor, window, word) {
    SetClassID(UIK_CLASS_TIMEMANAGERVIEW);
    SetName("Time Manager");
}

TimeManagerView::~TimeManagerView() {
    // Frees the work parameter if an earlier close has not done so; after one the id is 0 and that
    // step does nothing.
    TimeManagerView::CloseView();
    // The view owns these menu objects, as the vector holds plain pointers.
    for (CMenu* submenu : submenus_) delete submenu;
    submenus_.clear();
    if (menu_.GetSafeHmenu()) menu_.DestroyMenu();
    if (track_.GetSafeHwnd()) track_.DestroyWindow();
}

// Does nothing when the window or the control is missing or the control is not a button, so
// callers need no check of their own.
void TimeManagerView::CheckButton(UINT id, int check) {
    CUIKWindow* w = GetWindow();
    if (auto* b = w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr) b->SetCheck(check);
}

// Answers -1 when there is no such button, which callers must tell apart from 0, unchecked.
int TimeManagerView::IsButtonChecked(UINT id) {
    CUIKWindow* w = GetWindow();
    auto* b = w ? dynamic_cast<CUIKButton*>(w->GetControl(id)) : nullptr;
    return b ? b->GetCheck() : -1;
}

// Relies on the caller for a window that exists. The item numbers are used again elsewhere:
// LayoutControls resizes 16 and 17, and RefreshScene writes its caption into 23.
void TimeManagerView::BuildToolbar() {
    CUIKWindow* w = GetWindow();
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    const COLORREF p0 = GetUIColor(0), p2 = GetUIColor(2), p6 = GetUIColor(6), p7 = GetUIColor(7);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(w->AddGraphicItem(
            "TOOLBARBITMAP", CUIK_GRAPHICITEM_FRAME, RECT{c.left + 6, c.top, c.right, c.top + 21}, p7, 16, nullptr))) {
        i->SetColors(p7, p7, p7, p7, p0);
        i->SetBackColor(p2);
        i->SetDrawBorder(1);
    }
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("Free Space", CUIK_GRAPHICITEM_FRAME, RECT{0, c.top + 21, 6, c.bottom}, p6, 17, nullptr)))
        i->SetDrawBorder(0);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{1, 1, 7, 20}, p2, 20, nullptr)))
        i->SetBitmap(834);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{7, 1, 8, 20}, p2, 21, nullptr)))
        i->SetBitmap(705);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("Context", CUIK_GRAPHICITEM_TEXT, RECT{11, 1, 136, 16}, p7, 23, nullptr))) {
        i->SetColors(p7, p0, p7, p7, p0);
        i->SetFontProperties(1);
    }
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            w->AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, RECT{146, 1, 147, 20}, p2, 22, nullptr)))
        i->SetBitmap(705);
    // One row per toolbar button. The horizontal positions are fixed, while the vertical ones are
    // counted from the top of the client area. In each row the fifth bitmap repeats the first.
    struct Button {
        UINT id;
        const char* name;
        int left, right;
        const char* tip;
        UINT bitmaps[5];
    };
    const Button buttons[] = {
        {kTimeAddTimeLine, "l", 151, 217, "Add TimeLine", {1200, 1201, 1202, 1203, 1200}},
        {kTimePan, "u", 221, 238, "Pan TimeLines", {877, 878, 879, 880, 877}},
        {kTimeZoom, "z", 242, 259, "Zoom TimeLines", {893, 894, 895, 845, 893}},
        {kTimeScaleMilliseconds, "f", 263, 329, "TimeScale in MilliSecond", {1208, 1209, 1210, 1211, 1208}},
        {kTimeScaleSeconds, "s", 333, 399, "TimeScale in Second", {1212, 1213, 1214, 1215, 1212}},
        {kTimeScaleMinutes, "m", 403, 469, "TimeScale in Minutes", {1204, 1205, 1206, 1207, 1204}},
    };
    for (const Button& b : buttons) {
        auto* button = dynamic_cast<CUIKButton*>(w->AddGraphicItem(b.name, CUIK_GRAPHICITEM_BUTTON,
                                                                   RECT{b.left, c.top + 2, b.right, c.top + 19}, p0,
                                                                   b.id, const_cast<char*>(b.tip)));
        if (!button) continue;
        button->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], b.bitmaps[4]);
        // Agrees with the base cell duration of 100 ms that InitializeView sets.
        if (b.id == kTimeScaleMilliseconds) button->SetCheck(1);
    }
    // Placed from the right edge, unlike the other buttons.
    if (auto* close = dynamic_cast<CUIKButton*>(w->AddGraphicItem("Close Setup", CUIK_GRAPHICITEM_BUTTON,
                                                                  RECT{c.right - 25, 4, c.right - 9, 17}, p2,
                                                                  kTimeCloseSetup, nullptr))) {
        close->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        close->LoadBitmaps(613, 613, 614, 614, 613);
    }
}

// Needs a frame window that already exists; without one it leaves the view as it is. The answer is
// 0 in both cases, so it does not tell the caller whether the controls were made.
int TimeManagerView::InitializeView() {
    CUIKWindow* w = GetWindow();
    CWnd* parent = w ? w->GetWnd() : nullptr;
    if (!parent) return 0;
    BuildToolbar();
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    // A second initialization replaces the track window instead of creating another on the same
    // object.
    if (track_.GetSafeHwnd()) track_.DestroyWindow();
    track_.Create(WS_CHILD | WS_VISIBLE, RECT{c.left + 6, c.top + 21, c.right, c.bottom}, parent, kTimeTrack);
    // The drawing function gets this view as its data and reads the state it needs through that
    // pointer.
    track_.SetSubItemDefaultDrawFunction(DrawTimeLineTrack, this);
    track_.SetSubItemHeight(32);
    track_.SetFont(GetUIFont(0), TRUE);
    track_.SetBackColor(GetUIColor(2));
    track_.SetSplitBarPosition(200);
    track_.GetSplitBar()->SetSize(2);
    CreateWorkParameter();
    // The state is put back before RefreshScene, because that can end in a redraw which paints at
    // once and would otherwise use the old zoom.
    zoom_ = 1.0f;
    baseCellDuration_ = kTimeBaseCellDuration;
    draggedEvent_ = nullptr;
    dropTime_ = -1;
    viewDrag_ = 0;
    pendingLoop_ = nullptr;
    pendingLine_ = nullptr;
    mouseMode_ = 0;
    RefreshScene();
    return 0;
}

// The integer type is only a start, since the parameter is edited as other types too. The id is
// kept rather than the pointer, and is 0 when the creation failed.
void TimeManagerView::CreateWorkParameter() {
    QzParameterOut* p = CreateQzParameterOut("Parameter", kTimeIntegerGuid);
    workParameter_ = p ? p->GetID() : 0;
}

// Looks the parameter up at each use, because a clear-all can destroy it without the view taking
// part. The class check comes before the cast, so an id that names another kind of object gives
// null.
QzParameterOut* TimeManagerView::WorkParameter() {
    QzObject* o = workParameter_ ? QzGetObject(workParameter_) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_PARAMETEROUT) ? static_cast<QzParameterOut*>(o) : nullptr;
}

void TimeManagerView::DestroyWorkParameter() {
    // A clear-all at exit may have destroyed it already: only a parameter
    // that still exists goes, and the id is forgotten either way.
    if (QzParameterOut* p = WorkParameter()) QzDestroyObject(p);
    workParameter_ = 0;
}

int TimeManagerView::CloseView() {
    DestroyWorkParameter();
    CUIKView::CloseView();
    return 0;
}

int TimeManagerView::RedrawSelection() { return CUIKView::RedrawSelection(); }

int TimeManagerView::Redraw() {
    // Painting is forced before the call returns instead of waiting for the next paint message, so
    // the track follows each engine step.
    if (track_.GetSafeHwnd()) track_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

int TimeManagerView::LayoutControls() {
    CUIKWindow* w = GetWindow();
    if (!w) return 0;
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    w->SetGraphicItemRect(16, c.left + 6, c.top, c.right, c.top + 21);
    w->SetGraphicItemRect(17, 0, c.top + 21, 6, c.bottom);
    // The track gets what the 6-pixel left strip and the 21-pixel toolbar leave: a client area of
    // 760 by 260 gives 754 by 239.
    if (track_.GetSafeHwnd())
        track_.MoveWindow(c.left + 6, c.top + 21, c.right - c.left - 6, c.bottom - c.top - 21, TRUE);
    return 0;
}

void TimeManagerView::RefreshScene() {
    QzScene* scene = QzGetCurrentScene();
    QzLevel* level = QzGetCurrentLevel();
    // Without a current scene or level the caption and the old rows stay as they are.
    if (!scene || !level) return;
    // The level's own scene is shown under the level's name, other scenes under theirs.
    const char* caption = scene == level->GetLevelScene() ? level->GetName() : scene->GetName();
    CUIKWindow* w = GetWindow();
    if (CUIKGraphicItem* item = w ? w->GetGraphicItem(23) : nullptr; item && caption) {
        item->SetText(caption);
        CWnd* wnd = w->GetWnd();
        // The caption is drawn straight away into the window's own context, which has to be
        // released afterwards. A window without a handle only gets the new text.
        if (CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr) {
            item->Draw(dc);
            wnd->ReleaseDC(dc);
        }
    }
    FillTracks();
}

void TimeManagerView::FillTracks() {
    // The rows are made again: a pending loop of a time line no longer shown
    // is not offered any more.
    ForgetPendingLoop();
    if (!track_.GetSafeHwnd()) return;
    track_.DeleteAllItem();
    if (QzTimeManager* tm = QzGetTimeManager()) {
        for (int i = 0; i < tm->GetTimeLinedObjectsCount(); ++i) {
            QzBeObject* object = tm->GetTimeLinedObjects(i);
            if (!object) continue;
            // The object's id, not its address, is packed into the pointer-sized item data;
            // RowObject unpacks it with the reverse casts.
            const int row = track_.AddItem(object->GetName() ? object->GetName() : "",
                                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
            for (int j = 0; j < tm->GetTimeLineCount(object); ++j) {
                TimeLine* line = tm->GetTimeLine(object, j);
                // A null time line still gets a sub-row, so sub-row numbers stay equal to the
                // engine's time line indices.
                track_.AddSubItem(row, line ? line->GetName() : nullptr, line);
            }
        }
    }
    Redraw();
}

// The stored pointers are cleared before Redraw, which runs drawing code at once.
void TimeManagerView::ResetTracks() {
    ForgetPendingLoop();
    currentLine_ = nullptr;
    currentEvent_ = nullptr;
    draggedEvent_ = nullptr;
    if (track_.GetSafeHwnd()) track_.DeleteAllItem();
    Redraw();
    // The clear-all destroyed the old parameter with every other object.
    workParameter_ = 0;
    CreateWorkParameter();
}

// Null for a row out of range, for an id whose object is gone, and for an object that is not of
// the expected class. Callers can therefore pass a row number remembered from an earlier message.
QzBeObject* TimeManagerView::RowObject(int item) {
    if (!track_.GetSafeHwnd() || item < 0 || item >= track_.GetItemCount()) return nullptr;
    QzObject* o = QzGetObject(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(track_.GetItemData(item))));
    return o && QzIsChildClassOf(o, QZCID_BEOBJECT) ? static_cast<QzBeObject*>(o) : nullptr;
}

TimeLine* TimeManagerView::ResolveTimeLine(int item, int subItem) {
    QzBeObject* object = RowObject(item);
    QzTimeManager* tm = QzGetTimeManager();
    // The order of the tests counts: the sub-items are only counted once RowObject has accepted
    // the row.
    if (!object || !tm || subItem < 0 || subItem >= track_.GetSubItemCount(item)) return nullptr;
    // The stored address is compared and never read through, so it may belong to a time line that
    // no longer exists.
    const void* key = track_.GetSubItemData(item, subItem);
    for (int j = 0; j < tm->GetTimeLineCount(object); ++j)
        if (tm->GetTimeLine(object, j) == key) return tm->GetTimeLine(object, j);
    return nullptr;
}

// Compares addresses only and does not read the event, so a pointer to a deleted one gives null.
// It needs a current time line to search, and searches no other.
TimeEvent* TimeManagerView::ResolveEvent(TimeEvent* event) {
    if (!event || !currentLine_) return nullptr;
    for (auto p = currentLine_->Begin(); p != currentLine_->End(); ++p)
        if (*p == event) return event;
    return nullptr;
}

void TimeManagerView::ForgetPendingLoop() {
    pendingLoop_ = nullptr;
    pendingLine_ = nullptr;
}

// A pending loop counts only on the time line where it was started. Its address is searched for
// among that line's events and not read, so a loop deleted in the meantime is simply not found.
bool TimeManagerView::PendingLoopIsOn(TimeLine* line) {
    if (!pendingLoop_ || !line || line != pendingLine_) return false;
    for (auto p = line->Begin(); p != line->End(); ++p)
        if (*p == pendingLoop_) return true;
    return false;
}

TimeEventStartLoop* TimeManagerView::GetPendingStartLoop() {
    return PendingLoopIsOn(pendingLine_) ? pendingLoop_ : nullptr;
}

// The numbers are stored as given even when they name no row; currentLine_ is then null, which
// shows that there is no time line to act on. The current event is not changed here.
void TimeManagerView::SetCurrentCell(int item, int subItem, int cellStart, int cellEnd) {
    currentRow_ = item;
    currentSubRow_ = subItem;
    cellStart_ = cellStart;
    cellEnd_ = cellEnd;
    currentLine_ = ResolveTimeLine(item, subItem);
}

LRESULT TimeManagerView::HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that cannot change the time lines skip the snapshot and its cost.
    if (!MayChangeEditedObjects(message, wParam, lParam))
        return CUIKView::HandleWindowMessage(window, message, wParam, lParam);
    // The view may close itself while it handles the message: only the
    // snapshot is used afterwards.
    const TimeLinesSnapshot before;
    const LRESULT result = CUIKView::HandleWindowMessage(window, message, wParam, lParam);
    MarkModifiedWhenChanged(before);
    return result;
}

LRESULT TimeManagerView::HandleViewEvent(CUIKView*, CUIKWindow*, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, GetUIColor(0));
        ::SetBkColor(dc, GetUIColor(7));
        CBrush* brush = GetUIBrush(GetUIColor(1));
        return brush ? reinterpret_cast<LRESULT>(brush->GetSafeHandle()) : 0;
    }
    case WM_SIZE:
        LayoutControls();
        return 0;
    case WM_NOTIFY:
        return OnTrackNotify(reinterpret_cast<ZELKTRACKNMHDR*>(lParam));
    // The cursor is chosen only over the client area. For this message 1 means that it has been
    // dealt with, so Windows does not put the class cursor back.
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) UpdateCursor();
        return 1;
    case WM_COMMAND:
        // The low word carries the control's or menu's id; the notification code in the high word
        // is not looked at.
        OnCommand(LOWORD(wParam));
        return 0;
    default:
        return 0;
    }
}

// Fixed ids are matched first; what is left, from kTimeFirstEventCommand up, is decoded as a
// command on one event of the current cell.
void TimeManagerView::OnCommand(UINT id) {
    switch (id) {
    case kTimeCloseSetup:
        // Nothing may touch the view after this call, as closing can end its life.
        Close();
        return;
    case kTimeAddTimeLine:
        // The button triggers an action and is not a switch, so its check is taken off again at
        // once.
        CheckButton(kTimeAddTimeLine, 0);
        AddTimeLine();
        return;
    case kTimeInsertScript:
        InsertScriptEvent();
        return;
    case kTimeInsertBlockingScript:
        InsertBlockingScriptEvent();
        return;
    case kTimeInsertDeActivateScript:
        InsertDeActivateScriptEvent();
        return;
    case kTimeInsertStartLoop:
        InsertStartLoopEvent();
        return;
    case kTimeInsertSynchro:
        InsertSynchroEvent();
        return;
    case kTimeInsertEndLoop:
        InsertEndLoopEvent();
        return;
    case kTimeEdit:
        EditEvent(currentEvent_);
        return;
    case kTimeEditTime:
        EditEventTime(currentEvent_);
        return;
    case kTimeDeleteEvent:
        DeleteEvent(currentEvent_);
        return;
    case kTimePan:
        // Pan and zoom exclude each other: the other button is released, then the mode follows
        // this button's new state, 1 for pan and 2 for zoom. Clicking a checked button again gives
        // 0, the normal mouse. A missing button changes nothing.
        if (IsButtonChecked(kTimePan) < 0) return;
        CheckButton(kTimeZoom, 0);
        mouseMode_ = IsButtonChecked(kTimePan) ? 1 : 0;
        UpdateCursor();
        return;
    case kTimeZoom:
        if (IsButtonChecked(kTimeZoom) < 0) return;
        CheckButton(kTimePan, 0);
        mouseMode_ = IsButtonChecked(kTimeZoom) ? 2 : 0;
        UpdateCursor();
        return;
    case kTimeDeleteObject:
        DeleteObjectTimeLines();
        return;
    case kTimeRenameTimeLine:
        RenameTimeLine();
        return;
    case kTimeDeleteTimeLine:
        DeleteTimeLine();
        return;
    case kTimeScaleMilliseconds:
    case kTimeScaleSeconds:
    case kTimeScaleMinutes:
        SetTimeScale(id);
        return;
    default:
        break;
    }
    if (id < kTimeFirstEventCommand) return;
    // Each event of the cell has three ids in a row. The quotient picks the event and the
    // remainder the action: 46004 gives n = 4, so 4 / 3 = 1 is the second event and 4 % 3 = 1
    // edits its time.
    const int n = static_cast<int>(id - kTimeFirstEventCommand);
    std::list<TimeEvent*> events;
    // The events are collected again instead of being kept from the menu, so the numbering holds
    // only while the cell lists them in the same order.
    GetEventsInCell(&events);
    auto at = events.begin();
    // A list has no index, so the iterator is stepped. It stops at the end, and an id beyond the
    // last event is ignored.
    for (int k = 0; k < n / 3 && at != events.end(); ++k) ++at;
    if (at == events.end()) return;
    switch (n % 3) {
    case 0:
        EditEvent(*at);
        break;
    case 1:
        EditEventTime(*at);
        break;
    default:
        DeleteEvent(*at);
        break;
    }
}
