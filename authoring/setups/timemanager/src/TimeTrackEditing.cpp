// What the author does in the time manager view: the track control's
// notifications (clicks, menus, event drags, pan and zoom drags) and the
// editing commands on time lines and their events.
#include <cstdint>
#include <cstring>
#include <list>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "host/Notifications.h"
#include "setups/timemanager/TimeManager.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"

namespace {

// Longest event description, in characters, that the status text shows.
constexpr std::size_t kDescriptionLimit = 64;

std::string Describe(TimeEvent* event) {
    // Zeroed first, so the result is an empty string if the event writes nothing.
    char text[QZ_TIMEEVENT_DESCRIPTION_SIZE] = {};
    event->GetDescription(text, sizeof text);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- cells

int TimeManagerView::GetEventsInCell(std::list<TimeEvent*>* events) {
    // Cleared before the early returns, so callers get an empty list together with the count 0.
    events->clear();
    if (currentRow_ == -1 || currentSubRow_ == -1) return 0;
    // Looked up anew from the row numbers instead of trusting the stored pointer, as the time line
    // may have been removed since the last call.
    currentLine_ = ResolveTimeLine(currentRow_, currentSubRow_);
    if (!currentLine_) return 0;
    // The range is the cell under the pointer, so OnTrackNotify has to set cellStart_ and cellEnd_
    // before this runs.
    const int n = currentLine_->GetEventsInRange(static_cast<float>(cellStart_), static_cast<float>(cellEnd_), *events);
    // Only a cell with exactly one event selects it. With several there is no single choice, and
    // CellMenu offers commands for each one instead.
    currentEvent_ = n == 1 ? events->front() : nullptr;
    return n;
}

// ---------------------------------------------------------------- menus

int TimeManagerView::NewMenu() {
    // The previous popup is kept until the next one is needed and destroyed here. A zero result
    // means no menu could be made, and the callers then show nothing.
    if (menu_.GetSafeHmenu()) menu_.DestroyMenu();
    return menu_.CreatePopupMenu();
}

void TimeManagerView::ShowMenu(ZELKTRACKNMHDR* record) {
    // The record holds coordinates of the track window, while TrackPopupMenu expects screen
    // coordinates.
    POINT p{record->pointX, record->pointY};
    if (track_.GetSafeHwnd()) track_.ClientToScreen(&p);
    CUIKWindow* w = GetWindow();
    // The owner window receives the chosen item as a command.
    CWnd* owner = w ? w->GetWnd() : nullptr;
    menu_.TrackPopupMenu(0, p.x, p.y, owner);
}

void TimeManagerView::CellMenu(ZELKTRACKNMHDR* record) {
    std::list<TimeEvent*> events;
    // Also refreshes currentLine_ and currentEvent_, which the commands chosen from this menu work
    // on.
    const int n = GetEventsInCell(&events);
    if (!NewMenu()) return;
    if (n == 0) {
        menu_.AppendMenu(MF_STRING, kTimeInsertScript, "Insert Script");
        menu_.AppendMenu(MF_STRING, kTimeInsertBlockingScript, "Insert Blocking Script");
        menu_.AppendMenu(MF_STRING, kTimeInsertDeActivateScript, "Insert DeActivate Script");
        // A start loop waiting on this time line turns the entry into End Loop, so the two are
        // inserted in turn.
        if (PendingLoopIsOn(currentLine_))
            menu_.AppendMenu(MF_STRING, kTimeInsertEndLoop, "Insert End Loop");
        else
            menu_.AppendMenu(MF_STRING, kTimeInsertStartLoop, "Insert Start Loop");
        menu_.AppendMenu(MF_STRING, kTimeInsertSynchro, "Insert Synchro");
    } else if (n == 1) {
        menu_.AppendMenu(MF_STRING, kTimeMenuTitle, Describe(events.front()).c_str());
        menu_.AppendMenu(MF_SEPARATOR);
        menu_.AppendMenu(MF_STRING, kTimeEdit, "Edit");
        menu_.AppendMenu(MF_STRING, kTimeEditTime, "Edit Time");
        menu_.AppendMenu(MF_STRING, kTimeDeleteEvent, "Delete");
    } else {
        // Each event takes three ids in a row, in list order: edit, edit time, delete. The third
        // event gets the first id plus 6, 7 and 8, so a handler finds the event by dividing by 3
        // and the action by the remainder.
        UINT id = kTimeFirstEventCommand;
        for (TimeEvent* event : events) {
            auto* submenu = new CMenu;
            // Stored before its popup is created, so that the cleanup below also deletes a submenu
            // whose creation failed.
            submenus_.push_back(submenu);
            if (!submenu->CreatePopupMenu()) {
                // Without a handle the test after the loop fails, so a half-built menu isn't
                // shown.
                menu_.DestroyMenu();
                break;
            }
            submenu->AppendMenu(MF_STRING, id, "Edit");
            submenu->AppendMenu(MF_STRING, id + 1, "Edit Time");
            submenu->AppendMenu(MF_STRING, id + 2, "Delete");
            id += 3;
            menu_.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(submenu->GetSafeHmenu()), Describe(event).c_str());
            if (event->IsAnchor()) menu_.AppendMenu(MF_SEPARATOR);
        }
    }
    if (menu_.GetSafeHmenu()) ShowMenu(record);
    // The context menu holds the submenus' handles and destroys them with
    // itself; their objects let go of them here.
    for (CMenu* submenu : submenus_) {
        submenu->Detach();
        delete submenu;
    }
    submenus_.clear();
}

// ---------------------------------------------------------------- notifications

void TimeManagerView::DragOnTrack(ZELKTRACKNMHDR* record) {
    // With no pan or zoom running, the drag carries an event: dropTime_ follows the pointer and
    // the track drawing marks the cell that contains it.
    if (!viewDrag_) {
        if (static_cast<float>(dropTime_) != cursorTime_) {
            dropTime_ = static_cast<int>(cursorTime_);
            Redraw();
        }
        return;
    }
    if (mouseMode_ == 2) {
        if (record->pointX == lastMouseX_) return;
        // Each pixel to the left adds 0.01, which puts more time into a cell. Dragging 100 pixels
        // left takes zoom 1 to 2. The limits of 0.1 and 100 keep the cell duration above zero.
        zoom_ += static_cast<float>(lastMouseX_ - record->pointX) * 0.01f;
        if (zoom_ < 0.1f) zoom_ = 0.1f;
        if (zoom_ > 100.0f) zoom_ = 100.0f;
        lastMouseX_ = record->pointX;
        // Scrolls so that the time under the press keeps its place on screen. Pressing at track
        // position 520 with offset 260 and zoom 1 anchors 2000 ms; at zoom 2 that time lies at
        // 260, so the offset becomes 260 + 260 - 520 = 0.
        int offset = static_cast<int>(static_cast<float>(zoomAnchorOffset_) +
                                      zoomAnchorTime_ * 26.0f / (100.0f * zoom_) - static_cast<float>(zoomAnchorX_));
        if (offset < 0) offset = 0;
        track_.SetSubItemHOffset(offset);
        Redraw();
        return;
    }
    // The content follows the pointer. With offset 100, a move from x 300 to 280 gives 120.
    // lastMouseX_ is renewed at every step, so each notification adds only its own movement.
    int offset = track_.GetSubItemHOffset() - record->pointX + lastMouseX_;
    if (offset < 0) offset = 0;
    track_.SetSubItemHOffset(offset);
    lastMouseX_ = record->pointX;
    Redraw();
}

void TimeManagerView::EndDragOnTrack(int eventsInCell) {
    // Ending a pan or zoom only clears the flag; no event is touched.
    if (viewDrag_) {
        viewDrag_ = 0;
    } else {
        dropTime_ = -1;
        // The event may have been deleted during the drag, so the stored pointer is checked before
        // use.
        TimeEvent* dragged = ResolveEvent(draggedEvent_);
        // An occupied cell refuses the drop. That covers the event's own cell too, so a drag that
        // ends where it began moves nothing. Otherwise the event lands on the cell's start, not on
        // the exact pointer time.
        if (eventsInCell == 0 && dragged && currentLine_)
            currentLine_->MoveEvent(dragged, static_cast<float>(cellStart_), 1);
        draggedEvent_ = nullptr;
    }
    Redraw();
}

LRESULT TimeManagerView::BeginDragOnTrack(ZELKTRACKNMHDR* record, const std::list<TimeEvent*>& events, int n) {
    dropTime_ = -1;
    // Pan and zoom modes take over any drag on the track. Without a mode, dragging an empty cell
    // pans as well.
    if (mouseMode_ == 1 || mouseMode_ == 2 || (mouseMode_ == 0 && n == 0)) {
        viewDrag_ = 1;
        lastMouseX_ = record->pointX;
        lastMouseY_ = record->pointY;
        if (mouseMode_ == 2) {
            // The press position, its time and the offset stay fixed for the whole drag, because
            // DragOnTrack computes each new offset from them and not from the previous step.
            zoomAnchorX_ = record->trackX;
            zoomAnchorTime_ = static_cast<float>(zoomAnchorX_) * 100.0f * zoom_ / 26.0f;
            zoomAnchorOffset_ = track_.GetSubItemHOffset();
            Redraw();
        }
        return 1;
    }
    // 1 accepts the drag. A cell with several events returns 0, since nothing says which of them
    // is meant.
    if (n == 1) {
        draggedEvent_ = events.front();
        return 1;
    }
    return 0;
}

void TimeManagerView::ShowObjectMenu(ZELKTRACKNMHDR* record) {
    QzBeObject* object = RowObject(currentRow_);
    // A row without an object, or a popup that can't be created, ends here with nothing shown.
    if (!object || !NewMenu()) return;
    menu_.AppendMenu(MF_STRING, kTimeMenuTitle, object->GetName() ? object->GetName() : "");
    menu_.AppendMenu(MF_SEPARATOR);
    menu_.AppendMenu(MF_STRING, kTimeDeleteObject, "Delete");
    ShowMenu(record);
}

void TimeManagerView::ShowTimeLineMenu(ZELKTRACKNMHDR* record) {
    // Relies on OnTrackNotify having resolved currentLine_ for the clicked row.
    if (!currentLine_ || !NewMenu()) return;
    menu_.AppendMenu(MF_STRING, kTimeMenuTitle, currentLine_->GetName() ? currentLine_->GetName() : "");
    menu_.AppendMenu(MF_SEPARATOR);
    menu_.AppendMenu(MF_STRING, kTimeRenameTimeLine, "Rename");
    menu_.AppendMenu(MF_STRING, kTimeDeleteTimeLine, "Delete");
    ShowMenu(record);
}

void TimeManagerView::ShowCurrentEvent() {
    // currentEvent_ is null for an empty cell and also for one with several events, so both show
    // as nothing selected.
    if (currentEvent_) {
        std::string text = Describe(currentEvent_);
        if (text.size() > kDescriptionLimit) text.resize(kDescriptionLimit);
        SetStatusSelectionText(text.c_str());
    } else {
        SetStatusSelectionText("Nothing Selected");
    }
    Redraw();
}

LRESULT TimeManagerView::OnTrackNotify(ZELKTRACKNMHDR* record) {
    if (!record) return 0;
    const UINT code = record->hdr.code;
    const UINT from = static_cast<UINT>(record->hdr.idFrom);
    // In pan or zoom mode a right click only leaves the mode. This comes before the menu handling,
    // so the same click doesn't open a menu.
    if (code == ZelkTrackCtrl::kRightClick && (mouseMode_ == 1 || mouseMode_ == 2)) {
        CheckButton(kTimePan, 0);
        CheckButton(kTimeZoom, 0);
        mouseMode_ = 0;
        UpdateCursor();
        return 0;
    }
    // A right click on the zoom button itself sets the scale back to 1.
    if (code == static_cast<UINT>(NM_RCLICK) && from == kTimeZoom) {
        zoom_ = 1.0f;
        Redraw();
        return 0;
    }
    if (from != kTimeTrack) return 0;
    // Taken before the cursor and row are updated, because EndRename works from the record's own
    // row and sub row.
    if (code == ZelkTrackCtrl::kNameEditDone) {
        EndRename(record);
        return 0;
    }
    // Comes before GetEventsInCell and the drag handlers, which all read the cell under the
    // pointer.
    cursorTime_ = PixelToTime(record->trackX);
    GetCellRange(cursorTime_, &cellStart_, &cellEnd_);
    // During a drag the row of the press is kept, so an event stays on its time line even if the
    // pointer wanders over another row; only the cell changes.
    if (code != ZelkTrackCtrl::kLeftDrag && code != ZelkTrackCtrl::kLeftEndDrag) {
        currentRow_ = record->item;
        currentSubRow_ = record->subItem;
        currentLine_ = nullptr;
        // RenameTimeLine later places its editor at this height.
        if (!viewDrag_) lastMouseY_ = record->pointY;
    }
    if (currentRow_ == -1) return 0;
    std::list<TimeEvent*> events;
    const int n = GetEventsInCell(&events);
    // Drags are handled ahead of the column tests below, so a release over the name column still
    // ends the drag.
    if (code == ZelkTrackCtrl::kLeftDrag) DragOnTrack(record);
    if (code == ZelkTrackCtrl::kLeftEndDrag) EndDragOnTrack(n);
    // A row without a sub row stands for the object itself, so only its own menu applies.
    if (currentSubRow_ == -1) {
        if (code == ZelkTrackCtrl::kRightClick) ShowObjectMenu(record);
        return 0;
    }
    // trackX includes the scroll offset, so a smaller value lies left of the visible track, over
    // the time line's name.
    if (record->trackX < track_.GetSubItemHOffset()) {
        if (code == ZelkTrackCtrl::kRightClick) ShowTimeLineMenu(record);
        return 0;
    }
    switch (code) {
    case ZelkTrackCtrl::kLeftClick:
        ShowCurrentEvent();
        return 0;
    case ZelkTrackCtrl::kRightClick:
        CellMenu(record);
        return 0;
    case ZelkTrackCtrl::kLeftDoubleClick:
        if (currentEvent_) EditEvent(currentEvent_);
        return 0;
    case ZelkTrackCtrl::kLeftBeginDrag:
        // The result tells the track whether the drag is accepted.
        return BeginDragOnTrack(record, events, n);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- commands

int TimeManagerView::RunParameterDialog(const QzGUID& type, const void* value, int size) {
    // The dialog edits one shared work parameter. After a result of 1 the caller reads the answer
    // with WorkParameterId, before another dialog reuses it.
    QzParameterOut* p = WorkParameter();
    if (!p) return 0;
    p->SetGUID(type);
    if (value) p->SetValue(const_cast<void*>(value), size);
    return GetTimeManagerDialogs()->EditParameter(p) == 1;
}

QZ_ID TimeManagerView::WorkParameterId() {
    QzParameterOut* p = WorkParameter();
    if (!p) return 0;
    // An object value is a 32-bit id whatever the parameter's storage.
    std::uint32_t id = 0;
    // Storage smaller than an id leaves it at 0, the same answer as a missing parameter.
    if (p->GetDataSize() >= static_cast<int>(sizeof id)) std::memcpy(&id, p->GetReadDataPtr(0), sizeof id);
    return id;
}

void TimeManagerView::AddTimeLine() {
    if (!RunParameterDialog(kTimeBehavioralObjectGuid, nullptr, 0)) return;
    const QZ_ID id = WorkParameterId();
    QzObject* object = id ? QzGetObject(id) : nullptr;
    QzTimeManager* tm = QzGetTimeManager();
    // The class test has to precede the cast to QzBeObject further down.
    if (!object || !tm || !QzIsChildClassOf(object, QZCID_BEOBJECT) || !track_.GetSafeHwnd()) return;
    int row = -1;
    // Rows carry the object's id as their data. An object that already has a row gets the new time
    // line there instead of a second row.
    for (int i = 0; i < track_.GetItemCount() && row < 0; ++i)
        if (static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(track_.GetItemData(i))) == id) row = i;
    if (row < 0)
        row = track_.AddItem(object->GetName() ? object->GetName() : "",
                             reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    TimeLine* line = tm->AddTimeLine(static_cast<QzBeObject*>(object));
    if (!line) return;
    line->SetName("TimeLine");
    // The sub row keeps the time line pointer as its data.
    track_.AddSubItem(row, "TimeLine", line);
    Redraw();
}

void TimeManagerView::InsertScriptKind(int kind) {
    currentLine_ = ResolveTimeLine(currentRow_, currentSubRow_);
    TimeLine* line = currentLine_;
    if (!line) return;
    QzBeObject* object = RowObject(currentRow_);
    // The dialog opens with the object's first script, or with 0 if it has none.
    QzBehavior* first = object ? object->GetScript(0) : nullptr;
    const std::uint32_t script = first ? first->GetID() : 0;
    if (!RunParameterDialog(kTimeScriptGuid, &script, 0)) return;
    const QZ_ID id = WorkParameterId();
    // The dialog's modal loop may have let the time line go.
    line = ResolveTimeLine(currentRow_, currentSubRow_);
    if (!line) return;
    // For both starting kinds, the lowest flag bit of the script in the current scene is cleared,
    // the others are kept, and the editor is notified. A deactivating event leaves the flags
    // alone.
    if (kind != QZTIMEEVENT_DEACTIVATESCRIPT) {
        QzObject* target = id ? QzGetObject(id) : nullptr;
        if (QzScene* scene = QzGetCurrentScene(); scene && target) {
            scene->SetObjectFlags(target, scene->GetObjectFlags(target) & ~static_cast<QZ_SCENEOBJECT_FLAGS>(1));
            SendUINotification(UINotify::ScriptActivationChanged, GetEditor(), target);
        }
    }
    // Events are placed on the start of the cell, not at the exact pointer time.
    const float time = static_cast<float>(cellStart_);
    if (kind == QZTIMEEVENT_SCRIPT)
        line->InsertScriptEvent(id, time);
    else if (kind == QZTIMEEVENT_BLOCKINGSCRIPT)
        line->InsertBlockingScriptEvent(id, time);
    else
        line->InsertDeActivateScriptEvent(id, time);
    Redraw();
}

void TimeManagerView::InsertScriptEvent() { InsertScriptKind(QZTIMEEVENT_SCRIPT); }
void TimeManagerView::InsertBlockingScriptEvent() { InsertScriptKind(QZTIMEEVENT_BLOCKINGSCRIPT); }
void TimeManagerView::InsertDeActivateScriptEvent() { InsertScriptKind(QZTIMEEVENT_DEACTIVATESCRIPT); }

void TimeManagerView::InsertStartLoopEvent() {
    // Checked once so that no dialog opens without a time line, and again after it, because the
    // line may be gone by then.
    if (!ResolveTimeLine(currentRow_, currentSubRow_)) return;
    QZ_ID selected = 0;
    if (GetTimeManagerDialogs()->SelectBoolParameter(&selected) != 1) return;
    TimeLine* line = ResolveTimeLine(currentRow_, currentSubRow_);
    if (!line) return;
    // The parameter chosen here is used only when the loop is closed: InsertEndLoopEvent passes it
    // on with the start event.
    loopParameter_ = selected;
    pendingLoop_ = line->InsertStartLoopEvent(static_cast<float>(cellStart_));
    // Line and loop are set together, so that DeleteTimeLine can tell when the waiting start loop
    // goes away with its line.
    pendingLine_ = pendingLoop_ ? line : nullptr;
    Redraw();
}

void TimeManagerView::InsertEndLoopEvent() {
    TimeLine* line = ResolveTimeLine(currentRow_, currentSubRow_);
    // Only a start loop that still lies on this very time line is closed;
    // one deleted meanwhile, or on another time line, is forgotten.
    TimeEventStartLoop* start = PendingLoopIsOn(line) ? pendingLoop_ : nullptr;
    // The start was copied above, so the pending state can be dropped first; every path then ends
    // with no loop waiting.
    ForgetPendingLoop();
    if (!line || !start) {
        Redraw();
        return;
    }
    line->InsertEndLoopEvent(loopParameter_, start, static_cast<float>(cellStart_));
    Redraw();
}

void TimeManagerView::InsertSynchroEvent() {
    if (!ResolveTimeLine(currentRow_, currentSubRow_)) return;
    TimeSynchro* synchro = nullptr;
    if (GetTimeManagerDialogs()->SelectSynchro(&synchro) != 1) return;
    // Looked up a second time, as the dialog may have outlived the time line.
    TimeLine* line = ResolveTimeLine(currentRow_, currentSubRow_);
    if (!line) return;
    line->InsertSynchroEvent(synchro, static_cast<float>(cellStart_));
    Redraw();
}

void TimeManagerView::EditEvent(TimeEvent* event) {
    // Callers may hold an old pointer; an event that no longer resolves is ignored.
    event = ResolveEvent(event);
    if (!event) return;
    switch (event->GetType()) {
    case QZTIMEEVENT_SCRIPT:
    case QZTIMEEVENT_BLOCKINGSCRIPT:
    case QZTIMEEVENT_DEACTIVATESCRIPT: {
        auto* scripted = static_cast<ScriptTimeEventBase*>(event);
        // A script that no longer exists is offered as 0 instead of a dead id.
        const std::uint32_t script = QzGetObject(scripted->GetScript()) ? scripted->GetScript() : 0;
        if (!RunParameterDialog(kTimeScriptGuid, &script, 0)) return;
        // The event may have been removed while the dialog was open, and writing through scripted
        // would then touch freed memory.
        if (ResolveEvent(event)) scripted->SetScript(WorkParameterId());
        return;
    }
    case QZTIMEEVENT_STARTLOOP:
    case QZTIMEEVENT_ENDLOOP: {
        // Both ends of a loop lead to the same parameter, which the end event holds. A start loop
        // without an end has nothing to edit yet.
        EndLoopTimeEvent* end = event->GetType() == QZTIMEEVENT_ENDLOOP
                                    ? static_cast<EndLoopTimeEvent*>(event)
                                    : static_cast<TimeEventStartLoop*>(event)->GetEndLoop();
        if (!end) return;
        QZ_ID selected = QzGetObject(end->GetParameter()) ? end->GetParameter() : 0;
        if (GetTimeManagerDialogs()->SelectBoolParameter(&selected) != 1) return;
        // The end is checked, not the event that was passed in, because it is the one written to.
        if (ResolveEvent(end)) end->SetParameter(selected);
        return;
    }
    case QZTIMEEVENT_SYNCHRO: {
        auto* synchroEvent = static_cast<TimeEventSynchro*>(event);
        TimeSynchro* synchro = synchroEvent->GetSynchro();
        if (GetTimeManagerDialogs()->SelectSynchro(&synchro) != 1) return;
        if (ResolveEvent(event)) synchroEvent->SetSynchro(synchro);
        return;
    }
    default:
        return;
    }
}

void TimeManagerView::EditEventTime(TimeEvent* event) {
    event = ResolveEvent(event);
    if (!event) return;
    const int t = static_cast<int>(event->GetRelativeTime());
    // 83456 ms opens the dialog with 1, 23 and 456, and the sum below turns them back into 83456.
    // The fields aren't limited here, so 0 minutes and 75 seconds simply count as 75000 ms.
    int minutes = t / 60000, seconds = (t % 60000) / 1000, milliseconds = (t % 60000) % 1000;
    if (GetTimeManagerDialogs()->EditEventTime(&minutes, &seconds, &milliseconds) != 1) return;
    if (!ResolveEvent(event)) return;
    const int time = seconds * 1000 + milliseconds + minutes * 60000;
    // The time line may refuse the new time; the event is then reported on the console and nothing
    // is redrawn.
    if (!event->ChangeTime(static_cast<float>(time))) {
        QzOutputToConsole(const_cast<char*>("Invalid Occuring Time"), 1);
        return;
    }
    Redraw();
}

void TimeManagerView::DeleteEvent(TimeEvent* event) {
    event = ResolveEvent(event);
    if (!event || !currentLine_) return;
    // Every stored pointer to the event is dropped before it is removed, so none is left pointing
    // at it.
    if (event == currentEvent_) currentEvent_ = nullptr;
    if (event == draggedEvent_) draggedEvent_ = nullptr;
    if (event == pendingLoop_) ForgetPendingLoop();
    currentLine_->RemoveEvent(event, 1);
    Redraw();
}

void TimeManagerView::RenameTimeLine() {
    if (!track_.GetSafeHwnd()) return;
    // Begins the track's own name editing; the rest of the method places and fills the edit
    // control it uses.
    track_.EditSubItemName(currentRow_, currentSubRow_);
    TimeLine* line = ResolveTimeLine(currentRow_, currentSubRow_);
    CWnd* edit = track_.GetDlgItem(ZelkTrackCtrl::kNameEditId);
    if (!line || !edit) return;
    // The track's own name editor goes over the name column of the row the
    // menu was opened on; the track reports its end with code 19.
    const int top = lastMouseY_ - 10 > 0 ? lastMouseY_ - 10 : 0;
    // Starts 4 pixels in and ends 4 before the split bar: a bar at 150 gives a width of 142. A
    // very narrow column gives 0 instead of a negative width.
    const int right = track_.GetSplitBarPosition();
    edit->MoveWindow(4, top, right > 8 ? right - 8 : 0, 20, TRUE);
    edit->SetWindowText(line->GetName() ? line->GetName() : "");
    edit->ShowWindow(SW_SHOW);
    edit->SetFocus();
    // 0 to -1 selects the whole name, so typing replaces it.
    edit->SendMessage(EM_SETSEL, 0, -1);
}

void TimeManagerView::EndRename(ZELKTRACKNMHDR* record) {
    CWnd* edit = track_.GetSafeHwnd() ? track_.GetDlgItem(ZelkTrackCtrl::kNameEditId) : nullptr;
    // Uses the row from the record, since the current row may have changed since the editor was
    // opened.
    TimeLine* line = ResolveTimeLine(record->item, record->subItem);
    if (!edit || !line) return;
    CString typed;
    edit->GetWindowText(typed);
    // An empty name keeps the old one.
    if (typed.IsEmpty()) return;
    line->SetName(typed.GetString());
    // The row's text is made again at its place.
    const int added = track_.AddSubItem(record->item, typed.GetString(), line);
    // The time line already has its new name here; only the row keeps the old text.
    if (added < 0) return;
    // Moving the new row into place pushes the old one down by one, so it is the next index that
    // is removed. Renaming sub row 1 with the new one added at 3: it moves to 1, the old row
    // becomes 2 and goes.
    track_.MoveSubItem(record->item, added, record->subItem);
    track_.RemoveSubItem(record->item, record->subItem + 1);
    Redraw();
}

void TimeManagerView::DeleteTimeLine() {
    TimeLine* line = ResolveTimeLine(currentRow_, currentSubRow_);
    QzTimeManager* tm = QzGetTimeManager();
    if (!line || !tm) return;
    // The waiting start loop lies on this line and would go with it, so it is forgotten first.
    if (line == pendingLine_) ForgetPendingLoop();
    tm->RemoveTimeLine(line);
    currentLine_ = nullptr;
    currentEvent_ = nullptr;
    track_.RemoveSubItem(currentRow_, currentSubRow_);
    // An object whose last time line is gone loses its row as well.
    if (track_.GetSubItemCount(currentRow_) == 0) track_.RemoveItem(currentRow_);
    Redraw();
}

void TimeManagerView::DeleteObjectTimeLines() {
    QzTimeManager* tm = QzGetTimeManager();
    if (!tm || !track_.GetSafeHwnd() || currentRow_ < 0 || currentRow_ >= track_.GetItemCount()) return;
    const int count = track_.GetSubItemCount(currentRow_);
    // The sub rows stay in the track while the time lines are removed, so index i keeps its
    // meaning; the whole row goes in one step after the loop.
    for (int i = 0; i < count; ++i) {
        TimeLine* line = ResolveTimeLine(currentRow_, i);
        if (!line) continue;
        if (line == pendingLine_) ForgetPendingLoop();
        tm->RemoveTimeLine(line);
    }
    // Both may point into a removed time line.
    currentLine_ = nullptr;
    currentEvent_ = nullptr;
    track_.RemoveItem(currentRow_);
    Redraw();
}
