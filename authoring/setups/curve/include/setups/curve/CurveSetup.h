// The curve setup: CurveEditor ("CurveEditor") and its view "Curve Setup".
// The curve is the edited object, its current point the viewed object. Page
// 0 holds, below the curve's transform lines and the current point's
// position, the General, Curve type, Curve aspect and Modify Curve groups,
// the TCB values of the current point and the Current Point lines (number,
// navigation, linear flag, distance along the curve). The point tools run in
// the 3D layout editor; the view starts and ends them and shows which runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setups/base/SetupEditor.h"
#include "setups/base/SetupView.h"

constexpr QzGUID kCurveEditorGuid{kSetupGuidFirst, 0x46053B03};
constexpr std::uint32_t UIK_CLASS_CURVEEDITOR = 0xC0000077;

class QzCurve;
class QzCurvePoint;
class CurveSetupView;

class CurveEditor : public SetupEditor {
public:
    CurveEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr);
    int HandleNotification(CUIKNotification* notification) override;
    CUIKView* CreateView(CUIKString name) override;

    // The current point: the viewed object when it is a point of the curve.
    QzCurvePoint* CurrentPoint(QzCurve* curve, int* index);

private:
    using ViewStep = std::function<bool(CurveSetupView*)>;
    // Runs the step on each curve view (only those showing the parameter
    // page, when asked) until one fails; false then.
    bool ForEachCurveView(bool shownOnly, const ViewStep& step);
    // The point tool buttons follow a tool's start and end.
    void ShowPointToolState(std::uint32_t id);
    // Makes the notified point of the curve the viewed one; false when the
    // news is about no point of the curve, or moves one that is not current.
    bool FollowNotifiedPoint(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current);
    void NotifyPointChanged(CUIKNotification* n, QzCurvePoint* point);
    void OnSetupOpened(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current);
    void OnCurvePointChanged(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current, int index);
    void OnPointDeleting(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current, int index);
    void OnPointMoved(CUIKNotification* n, QzCurve* curve, QzCurvePoint* current);
};

class CurveSetupView : public SetupView {
public:
    CurveSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD subSetupMask);
    ~CurveSetupView() override;

    int InitializeView() override;
    int CloseView() override;
    LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BuildLines() override;
    int RefreshValues() override;

    void RefreshPointValues(CDC* dc);
    void ShowPointLines(int show);
    void ShowTCBLines(int show);
    // Writes the curve length (and the current point's distance) again.
    void RewriteLengths(CDC* dc, QzCurve* curve, QzCurvePoint* current);
    // Ends the point tool this view started.
    void EndPointTool();
    void ForgetPointTool() override { SetPointToolMode(0); }
    int GetPointToolMode() const { return pointToolMode_; }
    int GetReferential() const { return referential_; }

private:
    // The tool this view started (0 none); the layout knows the view while
    // its tool runs.
    void SetPointToolMode(int mode);
    void OnCommand(UINT id, QzCurve* curve);
    // Starts the point tool of the button, or ends it when it runs.
    void TogglePointTool(UINT id, QzCurve* curve);
    void TogglePlayerMode(QzCurve* curve);
    void PickReferential();
    // False when the curve's points must stay shown (one is a helper).
    bool ToggleShownPoints(QzCurve* curve, QzCurvePoint* current);
    void OnCommit(UINT id, QzCurve* curve);
    void OnShow(bool shown, QzCurve* curve);
    void SelectPoint(QzCurve* curve, int index);
    void ShowItems(bool points, int show);

    int pointToolMode_ = 0;
    std::vector<std::string> referentials_{"Grid", "View Plane"};
    int referential_ = 0;
};

// The current-point marker in the layout views (only while the curve's points
// are shown).
void TakeMarkerOff(QzCurve* curve, QzCurvePoint* point);
void PutMarkerOn(QzCurve* curve, QzCurvePoint* point);
