// The time manager editor ("Time Manager Editor") and its view "Time
// Manager": the time lines of the current scene in a track control, one row
// per object that has time lines, one sub-row per time line, drawn as cells
// of 26 pixels on a ruler. The author adds time lines to objects, inserts,
// moves, edits and deletes events, pans and zooms the time axis and picks
// its scale. The time lines belong to the engine's time manager; the view
// only shows them and calls the engine to change them.
//
// Notifications: 43 (a scene was launched) fills the rows again, 13 (after
// clear-all) empties them, 28 and 34 repaint.
//
// Rows keep the object's id and the time line's address only as a key: the
// view looks the time line up among the object's time lines at every use,
// so a row whose time line went elsewhere is simply not used.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Qz2/QzTypes.h"
#include "controls/ZelkTrackCtrl.h"
#include "mfc/afxdlg.h"
#include "mfc/afxmenu.h"
#include "uikit/UIKEditor.h"

class QzBeObject;
class QzParameterOut;
class TimeEvent;
class TimeEventStartLoop;
class TimeLine;
class TimeSynchro;

constexpr QzGUID kTimeManagerEditorGuid{0x0B417DBA, 0x05574C47};
constexpr std::uint32_t UIK_CLASS_TIMEMANAGEREDITOR = 0xC00000A2;
constexpr std::uint32_t UIK_CLASS_TIMEMANAGERVIEW = 0xC00000A3;

// Parameter types the view edits its work parameter as.
constexpr QzGUID kTimeIntegerGuid{0x5A5716FD, 0x44E276D7};
constexpr QzGUID kTimeBehavioralObjectGuid{0x71D80779, 0x402F42F3};
constexpr QzGUID kTimeScriptGuid{0x7EA4176D, 0x1B405D30};
constexpr QzGUID kTimeBooleanGuid{0x1AD52A8E, 0x5E741920};

// Control ids and commands of the view.
enum : UINT {
    kTimeCloseSetup = 27,
    kTimeAddTimeLine = 45621,
    kTimeTrack = 45622,
    kTimeInsertScript = 45623,
    kTimeInsertBlockingScript = 45624,
    kTimeInsertDeActivateScript = 45625,
    kTimeInsertStartLoop = 45626,
    kTimeInsertSynchro = 45627,
    kTimeInsertEndLoop = 45628,
    kTimeMenuTitle = 45629,
    kTimeEdit = 45630,
    kTimeEditTime = 45631,
    kTimeDeleteEvent = 45632,
    kTimePan = 45633,
    kTimeZoom = 45634,
    kTimeDeleteObject = 45635,
    kTimeRenameTimeLine = 45636,
    kTimeDeleteTimeLine = 45637,
    kTimeScaleMilliseconds = 45638,
    kTimeScaleSeconds = 45639,
    kTimeScaleMinutes = 45640,
    kTimeFirstEventCommand = 46000,
};

// Pixels of one cell, and its milliseconds at zoom 1.
constexpr int kTimeCellWidth = 26;
constexpr int kTimeBaseCellDuration = 100;

// The dialogs the view runs. Unless another is installed, the view runs the
// real ones: the schematic's "Edit parameter" dialog and the three event
// dialogs. Each answers 1 for OK.
class TimeManagerDialogs {
public:
    virtual ~TimeManagerDialogs() = default;
    // The parameter's type and value are set; the dialog edits its value.
    virtual int EditParameter(QzParameterOut* parameter);
    virtual int SelectBoolParameter(QZ_ID* selected);
    virtual int SelectSynchro(TimeSynchro** selected);
    virtual int EditEventTime(int* minutes, int* seconds, int* milliseconds);
};
// Null puts the real dialogs back; answers the one replaced.
TimeManagerDialogs* SetTimeManagerDialogs(TimeManagerDialogs* dialogs);
TimeManagerDialogs* GetTimeManagerDialogs();

// The ruler's label of a time, by zoom: below 10 minutes'seconds"ms (or
// seconds"ms), below 600 "%dmin%ds" (or "%ds"), else "%dmin". Answers the
// number of characters written (cut to the buffer's size).
int FormatTrackTime(int milliseconds, char* buffer, std::size_t size, float zoom);
// The track control's default sub-item drawing: ruler, ticks, labels and one
// marker per cell (data: the view).
void DrawTimeLineTrack(ZelkTrackCtrl* track, int item, int subItem, CDC* dc, RECT area, void* data);

class TimeManagerView;

class TimeManagerEditor : public CUIKEditor {
public:
    TimeManagerEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* window = nullptr);
    int ReceiveNotification(CUIKNotification* notification) override { return HandleNotification(notification); }
    int HandleNotification(CUIKNotification* notification);
    // "Time Manager", or a name that agrees with it over the shorter length.
    CUIKView* CreateView(CUIKString name) override;
    TimeManagerView* GetTimeManagerView() const { return view_; }

private:
    void ObserveNotifications();
    TimeManagerView* view_ = nullptr;
};

class TimeManagerView : public CUIKView {
public:
    TimeManagerView(CUIKEditor* editor, CUIKWindow* window, UINT word);
    ~TimeManagerView() override;

    int InitializeView() override;
    int CloseView() override;
    int RedrawSelection() override;
    int Redraw() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Around the handling: a message that changed the time lines marks the
    // composition modified.
    LRESULT HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int LayoutControls();

    void RefreshScene();
    void FillTracks();
    void ResetTracks();

    // Time and cells.
    float PixelToTime(int contentX) const;
    void GetCellRange(float time, int* start, int* end) const;
    void SetTimeScale(UINT command);
    void UpdateCursor();

    // Mouse and commands.
    LRESULT OnTrackNotify(ZELKTRACKNMHDR* record);
    void OnCommand(UINT id);
    int GetEventsInCell(std::list<TimeEvent*>* events);

    void AddTimeLine();
    void InsertScriptEvent();
    void InsertBlockingScriptEvent();
    void InsertDeActivateScriptEvent();
    void InsertStartLoopEvent();
    void InsertEndLoopEvent();
    void InsertSynchroEvent();
    void EditEvent(TimeEvent* event);
    void EditEventTime(TimeEvent* event);
    void DeleteEvent(TimeEvent* event);
    // The track's name editor over the row; its end (code 19) names the
    // time line, an empty text keeps the old name.
    void RenameTimeLine();
    void EndRename(ZELKTRACKNMHDR* record);
    void DeleteTimeLine();
    void DeleteObjectTimeLines();

    // The time line of a row, looked up among its object's time lines; null
    // when the row or the time line is gone.
    TimeLine* ResolveTimeLine(int item, int subItem);
    // The event, when it still lies on the current time line.
    TimeEvent* ResolveEvent(TimeEvent* event);

    // State, for drawing and for the tests.
    ZelkTrackCtrl* GetTrack() { return &track_; }
    CMenu* GetContextMenu() { return &menu_; }
    float GetZoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    int GetMouseMode() const { return mouseMode_; }
    int GetDropTime() const { return dropTime_; }
    int IsViewDragging() const { return viewDrag_; }
    TimeLine* GetCurrentTimeLine() const { return currentLine_; }
    TimeEvent* GetCurrentEvent() const { return currentEvent_; }
    TimeEvent* GetDraggedEvent() const { return draggedEvent_; }
    int GetCellStart() const { return cellStart_; }
    int GetCellEnd() const { return cellEnd_; }
    QZ_ID GetWorkParameterId() const { return workParameter_; }
    QZ_ID GetLoopParameter() const { return loopParameter_; }
    TimeEventStartLoop* GetPendingStartLoop();
    void SetCurrentCell(int item, int subItem, int cellStart, int cellEnd);

private:
    void BuildToolbar();
    void CreateWorkParameter();
    void DestroyWorkParameter();
    QzParameterOut* WorkParameter();
    QzBeObject* RowObject(int item);
    int RunParameterDialog(const QzGUID& type, const void* value, int size);
    QZ_ID WorkParameterId();
    void InsertScriptKind(int kind);
    void ForgetPendingLoop();
    bool PendingLoopIsOn(TimeLine* line);
    int NewMenu();
    void ShowMenu(ZELKTRACKNMHDR* record);
    void CellMenu(ZELKTRACKNMHDR* record);
    // Steps of a mouse drag on the track: the drop time, a pan or a zoom of
    // the view, or the move of the dragged event at the end.
    void DragOnTrack(ZELKTRACKNMHDR* record);
    void EndDragOnTrack(int eventsInCell);
    LRESULT BeginDragOnTrack(ZELKTRACKNMHDR* record, const std::list<TimeEvent*>& events, int eventsInCell);
    void ShowObjectMenu(ZELKTRACKNMHDR* record);
    void ShowTimeLineMenu(ZELKTRACKNMHDR* record);
    // The clicked event's description in the status bar.
    void ShowCurrentEvent();
    void CheckButton(UINT id, int check);
    int IsButtonChecked(UINT id);

    float zoom_ = 1.0f;
    std::int32_t baseCellDuration_ = kTimeBaseCellDuration;
    TimeEvent* draggedEvent_ = nullptr;
    std::int32_t dropTime_ = -1;
    std::int32_t viewDrag_ = 0;
    std::int32_t lastMouseX_ = 0, lastMouseY_ = 0;
    std::int32_t currentRow_ = -1;
    std::int32_t currentSubRow_ = -1;
    float cursorTime_ = 0.0f;
    std::int32_t cellStart_ = 0, cellEnd_ = 0;
    TimeLine* currentLine_ = nullptr;
    TimeEvent* currentEvent_ = nullptr;
    std::int32_t zoomAnchorX_ = 0;
    float zoomAnchorTime_ = 0.0f;
    std::int32_t zoomAnchorOffset_ = 0;
    ZelkTrackCtrl track_;
    CMenu menu_;
    std::vector<CMenu*> submenus_;
    QZ_ID loopParameter_ = 0;
    // The pending start loop and the time line it lies on: both only keys,
    // compared against what the time line holds before any use.
    TimeEventStartLoop* pendingLoop_ = nullptr;
    TimeLine* pendingLine_ = nullptr;
    QZ_ID workParameter_ = 0;
    std::int32_t mouseMode_ = 0;
};
