// The curve setup: its editor, page 0, the current point, and the hand-over
// of the point tools, referential and point display to the layout editor.
#include "setups/curve/CurveSetup.h"

#include <cstdlib>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzObjectArray.h"
#include "WyVector.h"
#include "host/Notifications.h"
#include "setups/base/SetupItems.h"
#include "host/SetupLayout.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

using namespace setupitems;

namespace {

CUIKEditor* MakeCurveEditor() { return new CurveEditor; }
// The registration is a namespace-scope object, built during static initialisation. Its factory
// uses the constructor's defaults, so the editor starts with no edited set and no frame.
CUIKEditorRegistration gRegistration("CurveEditor", MakeCurveEditor);

// These ids come back in the low word of wParam and select the case in OnCommand or OnCommit, so a
// control and its case must share one id.
enum : UINT {
    kAddPoints = 128,
    kInsertPoints = 129,
    kEditPoints = 130,
    kDeletePoints = 131,
    kOpened = 132,
    kClosed = 133,
    kStepCount = 134,
    kLengthText = 135,
    kBias = 137,
    kTension = 138,
    kContinuity = 139,
    kPointLinear = 140,
    kPointNumber = 145,
    kPrev = 146,
    kNext = 147,
    kFittingCoeff = 149,
    kFirst = 150,
    kLast = 151,
    kBiasSlider = 152,
    kTensionSlider = 153,
    kContinuitySlider = 154,
    kDistanceText = 155,
    kFittingSlider = 156,
    // Many labels share this id, and many lines and boxes share kAreas, so the id alone does not
    // tell them apart. ShowItems finds them by name and id together.
    kLabels = 157,
    kAreas = 158,
    kPlayerMode = 167,
    kSpline = 168,
    kLinear = 169,
    kStepSlider = 170,
    kLengthBox = 176,
    kDistanceBox = 177,
    kReferential = 178,
    kShowPoints = 183,
    kOutOfText = 184,
    kOutOfBox = 185,
};

// The point tools: button, tool, mode, start and end notifications.
struct PointTool {
    UINT button;
    int tool;
    int mode;
    std::uint32_t started, ended;
};
// In each row the tool number is 15 plus the mode, for example mode 3 with tool 18. EndPointTool
// relies on this sum instead of searching the table, so a new row must keep to it.
constexpr PointTool kPointTools[] = {
    {kAddPoints, 16, 1, UINotify::AddPointsStarted, UINotify::AddPointsEnded},
    {kInsertPoints, 17, 2, UINotify::InsertPointsStarted, UINotify::InsertPointsEnded},
    {kEditPoints, 18, 3, UINotify::EditPointsStarted, UINotify::EditPointsEnded},
    {kDeletePoints, 19, 4, UINotify::DeletePointsStarted, UINotify::DeletePointsEnded}};

// Gives null for a null editor or when the edited object is not of the curve class. A non-null
// curve therefore also proves that the editor passed in was not null, which callers use before
// they dereference it.
QzCurve* EditedCurve(SetupEditor* e) {
    QzObject* o = nullptr;
    return e && e->GetEditedObject(&o, kSetupClassCurve) ? static_cast<QzCurve*>(o) : nullptr;
}

// A missing list counts as an empty one, and null points are skipped, so callers may pass a layout
// list without checking it.
bool AnyPointIn(QzCurve* curve, QzObjectArray* list) {
    if (!list) return false;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (QzCurvePoint* p = curve->GetControlPoint(i))
            if (list->PtrFind(p)) return true;
    return false;
}

void Notify(std::uint32_t id, CUIKObject* sender, void* data) { SendUINotification(id, sender, data); }

// Text is drawn over whatever is there, so callers first wipe the box behind the item. Otherwise
// the old characters would show through the new ones.
void WriteText(CUIKWindow* w, UINT id, const CUIKString& text, CDC* dc) {
    CUIKGraphicItem* item = w ? w->GetGraphicItem(id) : nullptr;
    if (!item) return;
    item->SetText(text);
    item->Draw(dc);
}

}  // namespace

// Does nothing unless the curve is in the shown list, so it has to run before the curve is taken
// off that list. ToggleShownPoints, which changes the list first, removes the markers directly
// instead.
void TakeMarkerOff(QzCurve* curve, QzCurvePoint* point) {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout || !curve || !point || !layout->ShownPointCurves() || !layout->MarkedPoints()) return;
    if (layout->ShownPointCurves()->PtrFind(curve)) layout->MarkedPoints()->Remove(point);
}

// The search before the insert keeps a point from being listed twice. The setup opening and a
// value refresh may both mark the same point, and one removal must be enough to unmark it.
void PutMarkerOn(QzCurve* curve, QzCurvePoint* point) {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout || !curve || !point || !layout->ShownPointCurves() || !layout->MarkedPoints()) return;
    if (layout->ShownPointCurves()->PtrFind(curve) && !layout->MarkedPoints()->PtrFind(point))
        layout->MarkedPoints()->InsertRear(point);
}

// ---------------------------------------------------------------- editor

CurveEditor::CurveEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kCurveEditorGuid) {
    SetClassID(UIK_CLASS_CURVEEDITOR);
    SetName("CurveEditor");
    // The start and end pairs of the four point tools are observed so that the page's buttons
    // follow the tool itself, not just the click that started it.
    Observe({UINotify::CurveChanged, UINotify::CurvePointChanged, UINotify::AddPointsEnded, UINotify::EditPointsEnded,
             UINotify::InsertPointsEnded, UINotify::DeletePointsEnded, UINotify::AddPointsStarted,
             UINotify::EditPointsStarted, UINotify::InsertPointsStarted, UINotify::DeletePointsStarted});
    SetViewedObjectTitle("Current Point");
}

CUIKView* CurveEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Curve Setup")) return nullptr;
    auto* view = new CurveSetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// The viewed object is compared by address with the curve's own points, so a viewed point of
// another curve gives null and index -1. The index counts from 0, while the page shows it from 1:
// index 2 reads as point 3.
QzCurvePoint* CurveEditor::CurrentPoint(QzCurve* curve, int* index) {
    QzObject* o = nullptr;
    if (index) *index = -1;
    if (!curve || !GetViewedObject(&o, kSetupClassCurvePoint)) return nullptr;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (curve->GetControlPoint(i) == o) {
            if (index) *index = i;
            return static_cast<QzCurvePoint*>(o);
        }
    return nullptr;
}

namespace {

// The point lines of the page: shown with the page widened for them, or
// hidden with the page narrowed again.
bool ShowPointPage(CurveSetupView* v, int show) {
    // The current point group is laid out from x = 620 to the right, so a page width of 620 leaves
    // it out and 860 makes room for it. The size is set before the lines are shown or hidden.
    v->SetPageSize(0, show ? 860 : 620, 320);
    v->UpdateSeparator();
    v->ShowViewedObjectLines(show);
    v->ShowPointLines(show);
    v->ShowTCBLines(show);
    return true;
}

// False when the page window gives no drawing context.
bool RewriteLengthsNow(CurveSetupView* v, QzCurve* curve, QzCurvePoint* current) {
    // The context belongs to this scope and is released on return. A false result passed on by a
    // step stops the loop in ForEachCurveView, so the remaining views are not updated.
    WindowDC dc(v->GetPageWindow());
    if (!dc) return false;
    v->RewriteLengths(dc.get(), curve, current);
    return true;
}

}  // namespace

// Views of another class are skipped. With shownOnly set, a step can rely on a non-null page
// window; without it, the step must check for itself, as the one in OnCurvePointChanged does.
bool CurveEditor::ForEachCurveView(bool shownOnly, const ViewStep& step) {
    for (int i = 0; i < GetSetupViewCount(); ++i) {
        auto* v = dynamic_cast<CurveSetupView*>(GetSetupView(i));
        if (!v || v->GetClassID() != UIK_CLASS_CURVESETUPVIEW) continue;
        if (shownOnly && (v->GetCurrentPage() != kPageParameter || !v->GetPageWindow())) continue;
        if (!step(v)) return false;
    }
    return true;
}

// A start notification checks the matching button and an end notification unchecks it. The page
// window is used unchecked because the loop is asked for shown pages only.
void CurveEditor::ShowPointToolState(std::uint32_t id) {
    for (const PointTool& t : kPointTools) {
        if (id != t.started && id != t.ended) continue;
        ForEachCurveView(true, [&](CurveSetupView* v) {
            if (auto* b = dynamic_cast<CUIKButton*>(v->GetPageWindow()->GetControl(t.button)))
                b->SetCheck(id == t.started ? 1 : 0);
            return true;
        });
    }
}

// A point matches when it is the notification's data or, for a deletion, when it is the object
// found through the notification's id. The search stops at the first match, and on success the
// viewed object has changed, so the caller must fetch the current point and index again.
bool CurveEditor::FollowNotifiedPoint(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current) {
    const std::uint32_t id = n->GetNotificationID();
    void* data = n->GetData();
    QzCurvePoint* matched = nullptr;
    for (int i = 0; i < curve->GetControlPointCount() && !matched; ++i) {
        QzCurvePoint* p = curve->GetControlPoint(i);
        if (p && (p == data || (id == UINotify::ObjectDeleting && p == QzGetObject(NotificationId(n))))) matched = p;
    }
    if (!matched) return false;
    // Moving, turning or scaling a point that is not current must not switch the page to it, so
    // this returns before the viewed object is touched.
    if ((id == UINotify::PlacementChanged || id == UINotify::OrientationChanged || id == UINotify::ScaleChanged) &&
        matched != current)
        return false;
    SetViewedObject(matched);
    return true;
}

// Sends a copy back through this editor's own handler, leaving the caller's notification
// unchanged. As the data is a point and not the curve, the copy passes through
// FollowNotifiedPoint, which makes that point the viewed one before OnCurvePointChanged runs.
void CurveEditor::NotifyPointChanged(CUIKNotification* n, QzCurvePoint* point) {
    CUIKNotification copy(*n);
    copy.SetNotificationID(UINotify::CurvePointChanged);
    copy.SetData(point);
    HandleNotification(&copy);
}

void CurveEditor::OnSetupOpened(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current) {
    // A curve without points has nothing to view, so the page keeps its narrow form until a first
    // point arrives.
    if (curve->GetControlPointCount() == 0) return;
    if (!current) {
        SetViewedObject(curve->GetControlPoint(0));
        current = CurrentPoint(curve, nullptr);
    }
    NotifyPointChanged(n, current);
    ForEachCurveView(false, [](CurveSetupView* v) { return ShowPointPage(v, 1); });
    // This has to follow NotifyPointChanged, whose handling takes the markers off all the curve's
    // points. A marker put on earlier would be lost.
    PutMarkerOn(curve, current);
    GetSetupLayout()->InvalidateLayoutViews();
}

void CurveEditor::OnCurvePointChanged(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current, int index) {
    CUIKNotification copy(*n);
    copy.SetNotificationID(UINotify::PlacementChanged);
    copy.SetData(current);
    // The previously current point is no longer known here, because the viewed object has already
    // changed. Clearing every point's marker covers it, and RefreshPointValues then marks the
    // current point again for a view that is active in its tab.
    for (int i = 0; i < curve->GetControlPointCount(); ++i) TakeMarkerOff(curve, curve->GetControlPoint(i));
    ForEachCurveView(false, [&](CurveSetupView* v) {
        v->RefreshPointValues(nullptr);
        // Returning true skips the rest for this view but lets the loop go on. Returning false
        // would cut off the views after it.
        if (v->GetCurrentPage() != kPageParameter || !v->GetPageWindow()) return true;
        SetEditText(v->GetPageWindow(), kPointNumber, FormatInt("%d", index + 1));
        if (!RewriteLengthsNow(v, curve, current)) return false;
        // With exactly one point the curve may have just gained its first, and the page may still
        // be narrow with its point lines hidden. They are brought back here.
        if (curve->GetControlPointCount() == 1) ShowPointPage(v, 1);
        // The base class is called by name so that its part of the page follows the current point.
        // Going through this class's own handler would lead on to OnPointMoved and repeat the
        // length work.
        SetupEditor::HandleNotification(&copy);
        return true;
    });
}

void CurveEditor::OnPointDeleting(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current, int index) {
    if (curve->GetControlPointCount() > 1) {
        // The neighbour is picked before the removal because the indexes shift afterwards.
        // Deleting index 2 makes index 1 current; deleting index 0 takes index 1, which then
        // becomes the new index 0.
        QzCurvePoint* next = curve->GetControlPoint(index == 0 ? 1 : index - 1);
        curve->RemoveControlPoint(current, 0);
        SetViewedObject(next);
        NotifyPointChanged(n, next);
        PutMarkerOn(curve, next);
        GetSetupLayout()->InvalidateLayoutViews();
        return;
    }
    // This was the last point, so no neighbour can take over. The editor stops viewing it and the
    // point lines are hidden before it leaves the curve.
    SetViewedObject(nullptr);
    ForEachCurveView(true, [](CurveSetupView* v) { return ShowPointPage(v, 0); });
    curve->RemoveControlPoint(current, 0);
}

// Moving a point can change both the curve's length and the point's distance along it, so both
// texts are rewritten before the base class receives the current point's placement change.
void CurveEditor::OnPointMoved(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current) {
    CUIKNotification copy(*n);
    copy.SetNotificationID(UINotify::PlacementChanged);
    copy.SetData(current);
    ForEachCurveView(true, [&](CurveSetupView* v) {
        if (!RewriteLengthsNow(v, curve, current)) return false;
        SetupEditor::HandleNotification(&copy);
        return true;
    });
}

// The base class sees each notification first. Tool news is then settled by itself, news about a
// point may change the current point, and what remains is dispatched by id. The result is 0 on
// every path.
int CurveEditor::HandleNotification(CUIKNotification* n) {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!n || !layout || !layout->HasCurrentLayoutView()) return 0;
    SetupEditor::HandleNotification(n);
    QzCurve* curve = EditedCurve(this);
    if (!curve) return 0;
    const std::uint32_t id = n->GetNotificationID();
    void* data = n->GetData();
    // The tool notifications are recognised as one range of ids, so their values have to lie
    // between these two bounds, with no unrelated id among them.
    if (id >= UINotify::AddPointsStarted && id <= UINotify::DeletePointsEnded) {
        // Tool news without data counts for this curve too. News that names another object is
        // dropped, so its tool does not change the buttons here.
        if (!data || data == curve) ShowPointToolState(id);
        return 0;
    }
    int index = -1;
    QzCurvePoint* current = CurrentPoint(curve, &index);
    // When the data is the curve itself, the viewed object already says which point is meant.
    // SelectPoint depends on this: it sets the viewed object first and then notifies with the
    // curve.
    if (data != curve) {
        if (!FollowNotifiedPoint(n, curve, current)) return 0;
        current = CurrentPoint(curve, &index);
    }
    if (id == UINotify::SetupOpened) {
        OnSetupOpened(n, curve, current);
        return 0;
    }
    if (id == UINotify::CurveChanged) {
        ForEachCurveView(true, [&](CurveSetupView* v) {
            WindowDC dc(v->GetPageWindow());
            if (!dc) return false;
            // A curve change can leave no current point, and then the point lines would show
            // values of nothing. RewriteLengths accepts the null point and writes the curve length
            // alone.
            if (!current) v->ShowPointLines(0);
            v->RewriteLengths(dc.get(), curve, current);
            return true;
        });
        return 0;
    }
    // The cases below use the point and its index without checking them, so they must not be
    // reached without a current point.
    if (!current) return 0;
    switch (id) {
    case UINotify::CurvePointChanged:
        OnCurvePointChanged(n, curve, current, index);
        break;
    case UINotify::ObjectDeleting:
        OnPointDeleting(n, curve, current, index);
        break;
    case UINotify::PlacementChanged:
    case UINotify::OrientationChanged:
    case UINotify::ScaleChanged:
        OnPointMoved(n, curve, current);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

CurveSetupView::CurveSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask)
    : SetupView(editor, window, subSetupMask) {
    SetClassID(UIK_CLASS_CURVESETUPVIEW);
    SetName("Curve Setup");
    SetLineFlags(0x2F);
    // The page starts at the narrow width used for a curve without points. ShowPointPage widens it
    // when there is a point to show.
    SetPageSize(0, 620, 320);
}

// Closing here ends a tool this view still has running, which also clears the layout's pointer to
// the view before the view is gone.
CurveSetupView::~CurveSetupView() { CurveSetupView::CloseView(); }

int CurveSetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

// The layout's pointer is cleared only when it still names this view. Another view may have
// started a tool in the meantime, and its entry must survive.
void CurveSetupView::SetPointToolMode(int mode) {
    pointToolMode_ = mode;
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout) return;
    if (mode)
        layout->SetPointToolView(this);
    else if (layout->PointToolView() == this)
        layout->SetPointToolView(nullptr);
}

void CurveSetupView::EndPointTool() {
    CUIKSetupLayout* layout = GetSetupLayout();
    // Outside modes 1 to 4 this view has no tool of its own to end, so a second call does nothing
    // and a tool started by another view keeps running.
    if (!layout || pointToolMode_ < 1 || pointToolMode_ > 4) return;
    layout->EndTool(15 + pointToolMode_);
    SetPointToolMode(0);
}

int CurveSetupView::CloseView() {
    if (!GetSetupLayout()) return 0;
    EndPointTool();
    SetupView::CloseView();
    return 0;
}

// Creates the items at fixed page coordinates, while RefreshValues fills in the curve's values.
// The names of labels, lines and eraser boxes must match those in ShowItems, because an item not
// found there is silently skipped and would stay on the page.
int CurveSetupView::BuildLines() {
    BuildTransformLines();
    CUIKWindow* w = GetPageWindow();
    if (!w) return 0;
    const COLORREF p1 = GetUIColor(1), p2 = GetUIColor(2), p7 = GetUIColor(7);
    // The edit box is passed as an argument, so it exists before its slider is created and the two
    // can be tied together.
    auto slider = [&](const char* name, const RECT& r, UINT id, float min, float max, int steps, CUIKEdit* edit) {
        Slider(w, name, r, id, min, max, steps, edit, p1, p2, p7, p7, p7);
    };
    Line(w, "General Line", RECT{25, 110, 26, 130}, kAreas);
    CheckBox(w, "Check InPlayerMode", RECT{45, 114, 57, 126}, kPlayerMode);
    Label(w, "Show in player mode", RECT{60, 110, 200, 130}, kLabels);
    Line(w, "Curve Type Line", RECT{25, 150, 26, 210}, kAreas);
    Label(w, "Curve type", RECT{20, 130, 100, 150}, kLabels);
    CheckBox(w, "Check Spline", RECT{45, 154, 57, 166}, kSpline);
    Label(w, "Spline", RECT{60, 150, 120, 170}, kLabels);
    CheckBox(w, "Check Linear", RECT{125, 154, 137, 166}, kLinear);
    Label(w, "Linear", RECT{140, 150, 200, 170}, kLabels);
    CheckBox(w, "Check Opened", RECT{45, 174, 57, 186}, kOpened);
    Label(w, "Opened", RECT{60, 170, 120, 190}, kLabels);
    CheckBox(w, "Check Closed", RECT{125, 174, 137, 186}, kClosed);
    Label(w, "Closed", RECT{140, 170, 200, 190}, kLabels);
    Line(w, "Curve Aspect Line", RECT{25, 210, 26, 310}, kAreas);
    Label(w, "Curve aspect", RECT{20, 190, 100, 210}, kLabels);
    Label(w, "Step count", RECT{40, 210, 140, 230}, kLabels);
    slider("Step count Slider", RECT{45, 230, 170, 250}, kStepSlider, 1.0f, 1000.0f, 1000,
           Edit(w, "Step count EditBox", RECT{145, 213, 195, 226}, kStepCount));
    Label(w, "Fitting coef.", RECT{40, 250, 140, 270}, kLabels);
    slider("Fitting coef. Slider", RECT{45, 270, 170, 290}, kFittingSlider, -1.0f, 1.0f, 100,
           Edit(w, "Fitting coef. EditBox", RECT{145, 253, 195, 266}, kFittingCoeff));
    Label(w, "Curve length is:", RECT{40, 290, 140, 310}, kLabels);
    // The length is an empty label lying on a box of nearly the same place. RewriteLengths wipes
    // the box and then writes the label; the point distance and the point count work the same way.
    Area(w, "Curve Length Box", RECT{140, 293, 200, 310}, kLengthBox, false);
    Label(w, "", RECT{140, 293, 200, 310}, kLengthText);
    Label(w, "Modify Curve", RECT{220, 110, 400, 130}, kLabels);
    Line(w, "Modify Curve Line", RECT{225, 130, 226, 270}, kAreas);
    BitmapButton(w, "Add Points", RECT{250, 151, 368, 168}, p7, kAddPoints, 636, 1179, 637, 637, 636);
    BitmapButton(w, "Insert Points", RECT{250, 171, 368, 188}, p7, kInsertPoints, 644, 1183, 645, 645, 644);
    BitmapButton(w, "Edit Points", RECT{250, 191, 367, 208}, p7, kEditPoints, 640, 1181, 641, 641, 640);
    BitmapButton(w, "Delete Points", RECT{250, 211, 368, 228}, p7, kDeletePoints, 638, 1180, 639, 639, 638);
    Label(w, "Referential", RECT{230, 230, 300, 250}, kLabels);
    if (CUIKComboBox* c = Combo(w, "Referential ComboBox", RECT{310, 230, 400, 240}, p7, kReferential)) {
        // The names are added in the order of referentials_, and the earlier choice is selected
        // again, so rebuilding the page does not lose it.
        for (const std::string& name : referentials_) c->AddString(name.c_str());
        c->SelectString(referentials_[static_cast<size_t>(referential_)].c_str());
    }
    CheckBox(w, "Check ShowPoints", RECT{245, 254, 257, 266}, kShowPoints);
    Label(w, "Show curve points", RECT{260, 250, 400, 270}, kLabels);
    // Spans the whole TCB group, because ShowItems wipes this box to clear the group's area once
    // its items are hidden.
    Area(w, "TCB Box", RECT{425, 150, 595, 270}, kAreas, true);
    Line(w, "TCB Line", RECT{425, 150, 426, 270}, kAreas);
    Label(w, "Bias:", RECT{445, 150, 545, 170}, kLabels);
    slider("Bias Slider", RECT{450, 170, 595, 190}, kBiasSlider, -10.0f, 10.0f, 100,
           Edit(w, "Bias EditBox", RECT{545, 153, 595, 166}, kBias));
    Label(w, "Tension:", RECT{445, 190, 545, 210}, kLabels);
    slider("Tension Slider", RECT{450, 210, 595, 230}, kTensionSlider, -10.0f, 10.0f, 100,
           Edit(w, "Tension EditBox", RECT{545, 193, 595, 206}, kTension));
    Label(w, "Continuity:", RECT{445, 230, 545, 250}, kLabels);
    slider("Continuity Slider", RECT{450, 250, 595, 270}, kContinuitySlider, -10.0f, 10.0f, 100,
           Edit(w, "Continuity EditBox", RECT{545, 233, 595, 246}, kContinuity));
    Label(w, "Current Point", RECT{620, 110, 700, 130}, kLabels);
    Edit(w, "Current Point EditBox", RECT{720, 113, 750, 126}, kPointNumber);
    Area(w, "NbPoints Box", RECT{750, 110, 840, 130}, kOutOfBox, false);
    Label(w, "", RECT{750, 110, 840, 130}, kOutOfText);
    Line(w, "Current Point Line", RECT{625, 130, 626, 270}, kAreas);
    BitmapButton(w, "First", RECT{650, 151, 694, 168}, p7, kFirst, 642, 1182, 643, 643, 642);
    BitmapButton(w, "Prev.", RECT{700, 151, 744, 168}, p7, kPrev, 650, 1186, 651, 651, 650);
    BitmapButton(w, "Next", RECT{750, 151, 794, 168}, p7, kNext, 648, 1185, 649, 649, 648);
    BitmapButton(w, "Last", RECT{800, 151, 844, 168}, p7, kLast, 646, 1184, 647, 647, 646);
    // The name is the same as that of the curve type's Linear box, so this one must be reached by
    // its id.
    CheckBox(w, "Check Linear", RECT{645, 194, 657, 206}, kPointLinear);
    Mark(w, kPointLinear, false);
    Label(w, "Next Segment Is Linear", RECT{660, 190, 800, 210}, kLabels);
    Label(w, "Point distance on curve is:", RECT{650, 230, 800, 250}, kLabels);
    Area(w, "Curve Length Box", RECT{800, 233, 850, 250}, kDistanceBox, false);
    Label(w, "", RECT{800, 233, 850, 250}, kDistanceText);
    // Serves as the eraser for the current point group, in the way the TCB box does for its group.
    // It has to cover the lines that ShowItems hides.
    Area(w, "Point Infos Box", RECT{620, 110, 844, 270}, kAreas, true);
    return 0;
}

// Walks one of two tables and shows or hides what it names. Without a page window or a drawing
// context nothing changes, so it can be called for views whose page is not up.
void CurveSetupView::ShowItems(bool points, int show) {
    CUIKWindow* w = GetPageWindow();
    if (!w) return;
    WindowDC dc(w);
    if (!dc) return;
    struct Ref {
        const char* name;  // null: by id
        UINT id;
    };
    static const Ref kPoints[] = {{"Current Point", kLabels},
                                  {nullptr, kPointNumber},
                                  {"Current Point Line", kAreas},
                                  {nullptr, kFirst},
                                  {nullptr, kPrev},
                                  {nullptr, kNext},
                                  {nullptr, kLast},
                                  {nullptr, kPointLinear},
                                  {"Next Segment Is Linear", kLabels},
                                  {"Point distance on curve is:", kLabels},
                                  {nullptr, kDistanceText}};
    static const Ref kTcb[] = {{"TCB Line", kAreas},        {"Bias:", kLabels},       {nullptr, kBias},
                               {nullptr, kBiasSlider},      {"Tension:", kLabels},    {nullptr, kTension},
                               {nullptr, kTensionSlider},   {"Continuity:", kLabels}, {nullptr, kContinuity},
                               {nullptr, kContinuitySlider}};
    const Ref* refs = points ? kPoints : kTcb;
    const size_t count = points ? std::size(kPoints) : std::size(kTcb);
    for (size_t i = 0; i < count; ++i) {
        // Entries with a name are looked up by name and id, since their id is shared. The others
        // have an id of their own.
        CUIKGraphicItem* item =
            refs[i].name ? w->GetGraphicItem(refs[i].name, refs[i].id) : w->GetGraphicItem(refs[i].id);
        if (!item) continue;
        CUIKWrapper* control = item->GetControl();
        if (show) {
            item->Show();
            // The kinds of control need different handling: an edit box is redrawn after its item
            // changes, a slider has to be shown and drawn itself, other controls are shown, and an
            // item without a control is drawn into the context.
            if (auto* edit = dynamic_cast<CUIKEdit*>(control))
                edit->Draw();
            else if (auto* s = dynamic_cast<CUIKSlider*>(control)) {
                s->Show();
                s->Draw();
            } else if (control)
                control->Show();
            else
                item->Draw(dc.get());
        } else {
            item->Hide();
            // A slider's item leaves its window up: it is hidden by itself, or
            // it would stand over the eraser's paint.
            if (auto* edit = dynamic_cast<CUIKEdit*>(control))
                edit->Draw();
            else if (auto* s = dynamic_cast<CUIKSlider*>(control)) {
                s->Hide();
                s->Draw();
            }
        }
    }
    // The distance box is hidden in both directions. It is merely the ground that RewriteLengths
    // wipes under the text.
    if (points)
        if (CUIKGraphicItem* box = w->GetGraphicItem(kDistanceBox)) box->Hide();
    // The eraser comes after the loop: wiping the area earlier would leave it open to items that
    // were still visible. While the group is shown the eraser is hidden, so it does not cover the
    // items.
    CUIKGraphicItem* eraser = w->GetGraphicItem(points ? "Point Infos Box" : "TCB Box", kAreas);
    if (show) {
        if (eraser) eraser->Hide();
    } else {
        Wipe(eraser, dc.get());
    }
}

void CurveSetupView::ShowPointLines(int show) { ShowItems(true, show); }
void CurveSetupView::ShowTCBLines(int show) { ShowItems(false, show); }

// A null current point leaves the distance text as it is, which lets a caller refresh the curve
// length alone. The drawing context belongs to the caller.
void CurveSetupView::RewriteLengths(CDC* dc, QzCurve* curve, QzCurvePoint* current) {
    CUIKWindow* w = GetPageWindow();
    if (!w || !curve) return;
    Wipe(w->GetGraphicItem(kLengthBox), dc);
    WriteText(w, kLengthText, Format("%g", curve->GetLength()), dc);
    if (!current) return;
    Wipe(w->GetGraphicItem(kDistanceBox), dc);
    WriteText(w, kDistanceText, Format("%g", current->GetLength()), dc);
}

int CurveSetupView::RefreshValues() {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout) return 0;
    SetupView::RefreshValues();
    auto* editor = dynamic_cast<CurveEditor*>(GetSetupEditor());
    QzCurve* curve = EditedCurve(editor);
    CUIKWindow* w = GetPageWindow();
    if (!curve || !w) return 0;
    int index = -1;
    QzCurvePoint* current = editor->CurrentPoint(curve, &index);
    Mark(w, kPlayerMode, layout->PlayerModeCurves() && layout->PlayerModeCurves()->PtrFind(curve));
    // One linear point is enough to mark the curve as linear: with four points of which only the
    // third is linear, Linear is marked and Spline is not. A curve without points shows as Spline.
    bool linear = false;
    for (int i = 0; i < curve->GetControlPointCount() && !linear; ++i)
        if (QzCurvePoint* p = curve->GetControlPoint(i)) linear = p->IsLinear() != 0;
    Mark(w, kLinear, linear);
    Mark(w, kSpline, !linear);
    Mark(w, kOpened, curve->IsOpen() != 0);
    Mark(w, kClosed, curve->IsOpen() == 0);
    SetEditText(w, kStepCount, FormatInt("%d", curve->GetStepCount()));
    SetSlider(w, kStepSlider, static_cast<float>(curve->GetStepCount()));
    SetEditText(w, kFittingCoeff, Format("%g", curve->GetFittingCoeff()));
    SetSlider(w, kFittingSlider, curve->GetFittingCoeff());
    Mark(w, kShowPoints, layout->ShownPointCurves() && layout->ShownPointCurves()->PtrFind(curve));
    {
        WindowDC dc(w);
        if (!dc) return 0;
        // Only the length is written at this stage, because the current point may not be chosen
        // yet. The distance follows below, after the point lines are visible.
        RewriteLengths(dc.get(), curve, nullptr);
        if (curve->GetControlPointCount() > 0) {
            // A curve with points always gets a current one here, so index is valid when the
            // number is written as index + 1.
            if (!current) {
                editor->SetViewedObject(curve->GetControlPoint(0));
                current = editor->CurrentPoint(curve, &index);
            }
            ShowPointLines(1);
            RewriteLengths(dc.get(), curve, current);
            SetEditText(w, kPointNumber, FormatInt("%d", index + 1));
            ShowTCBLines(1);
            RefreshPointValues(dc.get());
        } else {
            editor->SetViewedObject(nullptr);
            ShowPointLines(0);
            ShowTCBLines(0);
        }
    }
    if (auto* c = dynamic_cast<CUIKComboBox*>(w->GetControl(kReferential))) {
        const char* name = referentials_[static_cast<size_t>(referential_)].c_str();
        c->SelectString(name);
        c->SetEditText(name);
    }
    return 0;
}

// Reads the TCB values, linear flag and point count of the current point into the page, and leaves
// everything alone if there is none. A caller already holding a drawing context lends it; with
// null, one is opened for the call.
void CurveSetupView::RefreshPointValues(CDC* given) {
    auto* editor = dynamic_cast<CurveEditor*>(GetSetupEditor());
    QzCurve* curve = EditedCurve(editor);
    QzCurvePoint* current = curve ? editor->CurrentPoint(curve, nullptr) : nullptr;
    if (!GetSetupLayout() || !current) return;
    CUIKWindow* w = GetPageWindow();
    if (GetCurrentPage() == kPageParameter && w) {
        // Stays null when the caller lent a context, so the delete at the end frees only what was
        // created here.
        WindowDC* own = nullptr;
        CDC* dc = given;
        if (!dc) {
            own = new WindowDC(w);
            dc = own->get();
            if (!dc) {
                delete own;
                return;
            }
        }
        SetEditText(w, kBias, Format("%g", current->GetBias()));
        SetSlider(w, kBiasSlider, current->GetBias());
        SetEditText(w, kTension, Format("%g", current->GetTension()));
        SetSlider(w, kTensionSlider, current->GetTension());
        SetEditText(w, kContinuity, Format("%g", current->GetContinuity()));
        SetSlider(w, kContinuitySlider, current->GetContinuity());
        Mark(w, kPointLinear, current->IsLinear() != 0);
        // The box is wiped first because the new text can be shorter, as when "out of 10" becomes
        // "out of 9".
        Wipe(w->GetGraphicItem(kOutOfBox), dc);
        WriteText(w, kOutOfText, FormatInt("out of %d", curve->GetControlPointCount()), dc);
        delete own;
    }
    // The marker lives in the layout, not on the page, so it is set even when another page is
    // showing. An inactive tab must not mark its point.
    if (IsActivatedInTab()) PutMarkerOn(curve, current);
}

// The old point's marker has to come off before the viewed object changes, because afterwards
// CurrentPoint would return the new point. The index must lie within the curve's points; the
// caller works it out from a valid current index.
void CurveSetupView::SelectPoint(QzCurve* curve, int index) {
    auto* editor = dynamic_cast<CurveEditor*>(GetSetupEditor());
    QzCurvePoint* current = editor->CurrentPoint(curve, nullptr);
    TakeMarkerOff(curve, current);
    editor->SetViewedObject(curve->GetControlPoint(index));
    Notify(UINotify::CurvePointChanged, this, curve);
}

void CurveSetupView::TogglePointTool(UINT id, QzCurve* curve) {
    CUIKSetupLayout* layout = GetSetupLayout();
    const PointTool* t = nullptr;
    // OnCommand passes just the four tool buttons' ids, so a row is found and t is not null below.
    for (const PointTool& p : kPointTools)
        if (p.button == id) t = &p;
    CUIKActionManager* actions = GetHost()->GetActionManager();
    // The action manager is asked whether the tool runs, not pointToolMode_, which knows only of a
    // tool started by this view. A click can thus also end a tool that another view started.
    if (!actions || !actions->IsActionRunning(layout->ToolName(t->tool))) {
        // The layout is told the curve before the tool starts, so the tool already has its curve
        // when it begins.
        layout->SetPointToolCurve(curve->GetID());
        layout->SetCurrentTool(t->tool, 0, 0);
        SetPointToolMode(t->mode);
    } else {
        layout->EndTool(t->tool);
        SetPointToolMode(0);
    }
    layout->SetPointReferential(referential_);
}

void CurveSetupView::TogglePlayerMode(QzCurve* curve) {
    CUIKSetupLayout* layout = GetSetupLayout();
    CUIKWindow* w = GetPageWindow();
    QzObjectArray* helpers = layout->SelectionHelpers();
    // A curve that is a selection helper outside authoring mode, or that has a point among the
    // helpers, cannot be toggled. The box is marked again because the click may have altered it,
    // and the list stays unchanged.
    if ((!layout->AuthoringMode() && helpers && helpers->PtrFind(curve)) || AnyPointIn(curve, helpers)) {
        Mark(w, kPlayerMode, true);
        return;
    }
    QzObjectArray* list = layout->PlayerModeCurves();
    if (list && list->PtrFind(curve)) {
        Mark(w, kPlayerMode, false);
        list->Remove(curve);
    } else if (list) {
        Mark(w, kPlayerMode, true);
        list->InsertRear(curve);
    }
    if (!layout->AuthoringMode()) layout->ShowSceneCurves(0);
}

void CurveSetupView::PickReferential() {
    CUIKSetupLayout* layout = GetSetupLayout();
    auto* c = dynamic_cast<CUIKComboBox*>(GetPageWindow()->GetControl(kReferential));
    if (!c) return;
    const CUIKString text = c->GetSelectedString();
    // The stored choice is an index into referentials_. Text that matches no name leaves the
    // earlier choice in force.
    for (size_t i = 0; i < referentials_.size(); ++i)
        if (std::strcmp(referentials_[i].c_str(), text) == 0) {
            referential_ = static_cast<int>(i);
            break;
        }
    // Only a running Add Points tool takes the new choice at once. Otherwise it is kept, and
    // TogglePointTool hands it over at the next click on a tool button.
    if (layout->CurrentTool() == kSetupToolAddPoints) layout->SetPointReferential(referential_);
}

bool CurveSetupView::ToggleShownPoints(QzCurve* curve, QzCurvePoint* current) {
    CUIKSetupLayout* layout = GetSetupLayout();
    CUIKWindow* w = GetPageWindow();
    QzObjectArray* shown = layout->ShownPointCurves();
    // Returning false tells OnCommand that nothing changed, so it sends no notification and
    // redraws nothing.
    if (AnyPointIn(curve, layout->SelectionHelpers())) {
        Mark(w, kShowPoints, true);
        return false;
    }
    // The direction is settled before the list is altered, since the same search afterwards would
    // give the opposite answer.
    const bool hide = shown && shown->PtrFind(curve);
    if (hide)
        shown->Remove(curve);
    else if (shown)
        shown->InsertRear(curve);
    Mark(w, kShowPoints, !hide);
    // Each point's marker is removed from the list directly, because TakeMarkerOff would do
    // nothing once the curve is off the shown list. Points can be picked only while they are
    // shown.
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (QzCurvePoint* p = curve->GetControlPoint(i)) {
            if (layout->MarkedPoints()) layout->MarkedPoints()->Remove(p);
            p->SetPickable(hide ? 0 : 1);
        }
    // By now the curve is on the shown list, which PutMarkerOn requires, and the stale markers are
    // gone.
    if (!hide) PutMarkerOn(curve, current);
    return true;
}

// Cases that break have changed the curve or its display and end in a CurveChanged notification
// and a redraw. Cases that return have nothing to announce or do so by their own means.
void CurveSetupView::OnCommand(UINT id, QzCurve* curve) {
    CUIKSetupLayout* layout = GetSetupLayout();
    auto* editor = dynamic_cast<CurveEditor*>(GetSetupEditor());
    CUIKWindow* w = GetPageWindow();
    int index = -1;
    QzCurvePoint* current = editor->CurrentPoint(curve, &index);
    const int count = curve->GetControlPointCount();
    switch (id) {
    case kAddPoints:
    case kInsertPoints:
    case kEditPoints:
    case kDeletePoints:
        TogglePointTool(id, curve);
        break;
    // Opened and Closed act as a pair: the clicked box is always marked, even if it was marked
    // before, and the other is cleared. The curve is touched only when its state really differs.
    case kOpened:
        Mark(w, kOpened, true);
        if (!curve->IsOpen()) curve->Open();
        Mark(w, kClosed, false);
        break;
    case kClosed:
        Mark(w, kClosed, true);
        if (curve->IsOpen()) curve->Close();
        Mark(w, kOpened, false);
        break;
    case kPointLinear:
        if (!current) return;
        // Changing a single point's flag moves the curve type mark from Linear to Spline. The
        // other points keep their own flags.
        if (IsMarked(w, kLinear)) {
            Mark(w, kLinear, false);
            Mark(w, kSpline, true);
        }
        // The mark shows the opposite of the flag as it is before the change, so this must precede
        // SetLinear. In the other order the box would show the old state.
        Mark(w, kPointLinear, !current->IsLinear());
        current->SetLinear(current->IsLinear() ? 0 : 1);
        break;
    case kPrev:
    case kNext:
    case kFirst:
    case kLast: {
        if (auto* b = dynamic_cast<CUIKButton*>(w->GetControl(id))) b->SetCheck(0);
        if (!current) return;
        // Prev. and Next wrap around: with five points, Prev. from index 0 goes to 4 and Next from
        // index 4 goes to 0. The check for a current point above ensures that the index is not -1
        // and the count not zero.
        int to = id == kFirst ? 0 : (id == kLast ? count - 1 : index);
        if (id == kPrev) to = index == 0 ? count - 1 : index - 1;
        if (id == kNext) to = index == count - 1 ? 0 : index + 1;
        SelectPoint(curve, to);
        break;
    }
    case kPlayerMode:
        TogglePlayerMode(curve);
        return;
    case kSpline:
    case kLinear:
        Mark(w, id, true);
        Mark(w, id == kSpline ? kLinear : kSpline, false);
        Mark(w, kPointLinear, id == kLinear);
        // The curve type has no flag of its own here; choosing it writes the flag of every point
        // and so overrides settings made point by point.
        for (int i = 0; i < count; ++i)
            if (QzCurvePoint* p = curve->GetControlPoint(i)) p->SetLinear(id == kLinear ? 1 : 0);
        RefreshPointValues(nullptr);
        break;
    case kReferential:
        PickReferential();
        return;
    case kShowPoints:
        if (!ToggleShownPoints(curve, current)) return;
        break;
    default:
        return;
    }
    Notify(UINotify::CurveChanged, this, curve);
    layout->InvalidateLayoutViews();
}

void CurveSetupView::OnCommit(UINT id, QzCurve* curve) {
    CUIKSetupLayout* layout = GetSetupLayout();
    auto* editor = dynamic_cast<CurveEditor*>(GetSetupEditor());
    CUIKWindow* w = GetPageWindow();
    if (!w->GetControl(id)) return;
    const CUIKString text = GetControlText(w, id);
    int n = std::atoi(text);
    const float v = UIKTypedNumber(text);
    int index = -1;
    QzCurvePoint* current = editor->CurrentPoint(curve, &index);
    bool changed = false;
    switch (id) {
    case kStepCount:
        // Text that is not a number converts to 0, so both "abc" and "0" give a step count of 100.
        // The value used is written back into the box.
        if (n == 0) n = 100;
        curve->SetStepCount(n);
        SetEditText(w, id, FormatInt("%d", n));
        changed = true;
        break;
    case kPointNumber:
        if (!current) break;
        // The typed number counts from 1. On a five-point curve with point 3 current, typing 5
        // selects index 4, while typing 7 selects nothing and the box goes back to 3.
        if (n >= 1 && n <= curve->GetControlPointCount()) {
            // As in SelectPoint, the marker must leave the old point before the viewed object
            // changes.
            TakeMarkerOff(curve, current);
            editor->SetViewedObject(curve->GetControlPoint(n - 1));
            Notify(UINotify::CurvePointChanged, this, curve);
        } else {
            n = index + 1;
        }
        SetEditText(w, id, FormatInt("%d", n));
        changed = true;
        break;
    case kBias:
    case kTension:
    case kContinuity:
        if (!current) break;
        if (id == kBias) current->SetBias(v);
        if (id == kTension) current->SetTension(v);
        if (id == kContinuity) current->SetContinuity(v);
        SetEditText(w, id, Format("%g", v));
        changed = true;
        break;
    case kFittingCoeff:
        curve->SetFittingCoeff(v);
        SetEditText(w, id, Format("%g", v));
        changed = true;
        break;
    default:
        break;
    }
    if (id == 36 || id == 37 || id == 38) {
        // The points' markers keep their size whatever the curve's scale.
        WyVector s(1.0f, 1.0f, 1.0f);
        curve->GetScale(&s);
        // The points get the inverse of the curve's scale, axis by axis: a curve scale of (2, 1,
        // 0.5) gives a marker scale of (0.2, 0.4, 0.8), so the product is 0.4 on each axis.
        WyVector marker(0.4f / s.x, 0.4f / s.y, 0.4f / s.z);
        for (int i = 0; i < curve->GetControlPointCount(); ++i)
            if (QzCurvePoint* p = curve->GetControlPoint(i)) p->SetScale(&marker, 0);
        return;
    }
    // Ids 41 to 43 have no case above, so nothing is set for them here; they just announce that
    // the curve changed and have the layout redrawn.
    if (id == 41 || id == 42 || id == 43 || changed) {
        Notify(UINotify::CurveChanged, this, curve);
        layout->InvalidateLayoutViews();
    }
}

// Acts in authoring mode only. Showing the view marks the current point and gives the curve its
// highlight colour; hiding it undoes both.
void CurveSetupView::OnShow(bool shown, QzCurve* curve) {
    CUIKSetupLayout* layout = GetSetupLayout();
    if (!layout->AuthoringMode()) return;
    QzCurvePoint* current = dynamic_cast<CurveEditor*>(GetSetupEditor())->CurrentPoint(curve, nullptr);
    if (shown) {
        PutMarkerOn(curve, current);
        curve->SetColor(0xFFFF0000u);
    } else {
        // The tool is ended first, since it must not go on editing the curve when the view that
        // started it is out of sight.
        EndPointTool();
        TakeMarkerOff(curve, current);
        curve->SetColor(0xFFFFFFFFu);
    }
    layout->InvalidateLayoutViews();
}

LRESULT CurveSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    // The base class comes first, and a non-zero result means the message is dealt with. The
    // handlers below therefore see just what it left over.
    const LRESULT base = SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
    if (base) return base;
    CUIKSetupLayout* layout = GetSetupLayout();
    QzCurve* curve = EditedCurve(GetSetupEditor());
    // The command, commit and show handlers use the layout, the host's managers and the curve
    // without checking them, so this test has to stay ahead of the switch.
    if (!GetHost()->GetActionManager() || !GetHost()->GetNotificationCenter() || !layout || !curve) return 0;
    CUIKWindow* w = GetPageWindow();
    const UINT id = LOWORD(wParam);
    switch (message) {
    case WM_COMMAND:
        // Accepts only commands from the page window whose id belongs to one of its items, so id 0
        // and ids unknown to the page go no further.
        if (w && window == w && id && w->GetGraphicItem(id)) OnCommand(id, curve);
        return 0;
    case CUIKWM_VALIDATE:
        if (w && window == w && id) OnCommit(id, curve);
        return 0;
    case WM_SHOWWINDOW:
        // Compared with the view's own window and not the page window, so showing or hiding the
        // page alone does not count as showing the setup.
        if (window == GetWindow()) OnShow(wParam != 0, curve);
        return 0;
    default:
        return 0;
    }
}
