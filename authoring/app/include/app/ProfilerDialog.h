// ProfilerDialog: the engine's timings of the last frame per category, in
// milliseconds and as coloured gauges, the database and render counters, and
// on demand a tree of every object that runs behaviors with the last
// execution time of each object, script and behavior. The status bar makes
// it once (modeless, hidden) and shows it from its profiler button; while
// shown it is active and holds one profiling request.
#pragma once

#include <vector>

#include "Qz2/QzEngine.h"
#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"

class ProfilerDialog : public CDialog, public CUIKProfilerDialog {
public:
    static constexpr UINT IDD = 588;
    // Entries of the gauge colour table before it is fitted to a gauge.
    static constexpr int kGaugeColors = 256;
    // Item data of the tree's user-profile entries: the root, and -1 .. -8.
    static constexpr LPARAM kUserProfileRoot = -9;

    explicit ProfilerDialog(CWnd* parent);
    ~ProfilerDialog() override;
    ProfilerDialog(const ProfilerDialog&) = delete;
    ProfilerDialog& operator=(const ProfilerDialog&) = delete;

    // The modeless window on its template, hidden, over the parent given at
    // construction; FALSE when it cannot be made.
    BOOL CreateProfiler();

    CWnd* GetWnd() override { return this; }
    int IsActive() override { return active_; }
    void SetActive(int active) override { active_ = active; }
    // Nothing while inactive. Else the frame-rate text (when not null), then
    // every value, gauge and counter from the engine's last frame, and the
    // tree's times when it is shown.
    void Refresh(const char* frameRateText) override;
    // The values, gauges and counters of one frame's statistics (what
    // Refresh shows of the engine's last frame), whether active or not.
    void ShowStatistics(const QzStats& stats);

    // Fills the gauge's client area from the left with the colour table for
    // the ratio (clamped to 0 .. 1), the rest black, and writes the
    // percentage over it. Nothing without a device context.
    void DrawGauge(float ratio, CWnd* gauge);
    // Shows or hides the behaviors tree, growing or shrinking the dialog by
    // its height; a tree shown again is rebuilt from the objects of now.
    void ToggleBehaviorDetails();
    // Slowest first: the children of the parent (null: the top level), then
    // the children of every top-level item.
    void SortBehaviorTree(HTREEITEM parent);
    void OnHide();
    void OnRefreshTotals();

    int IsTreeShown() const { return treeShown_; }
    CTreeCtrl& GetTree() { return tree_; }
    CUIKWinButton& GetSortButton() { return sort_; }
    // The colours of the gauge columns from the left, as wide as the widest
    // gauge drawn so far (at first the "Interface/Windows" gauge).
    const std::vector<COLORREF>& GetGaugeColors() const { return colors_; }
    // The label of a gauge: the clamped ratio as a percentage, "%.2f%%".
    static CString GaugeLabel(float ratio);
    // The text of a tree item's time: one space per level (at most six),
    // then the time "%.3f ms".
    static CString TimeText(int depth, float milliseconds);
    // The last execution time, in milliseconds, of what an item datum names:
    // an object or behavior by id (0 when gone), else a user profile slot.
    static float ItemMilliseconds(LPARAM datum);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    // Fits the colour table to a gauge `width` pixels wide: entry i takes
    // the base colour 256 * i / width.
    void FitGaugeColors(int width);
    void PlaceHideButton();
    void FillTree();
    void AddBehaviorItem(class QzBehavior* behavior, HTREEITEM parent);
    void SetValue(UINT id, const char* text);
    LRESULT OnTreeCustomDraw(NMTVCUSTOMDRAW* draw);
    void OnTreeDoubleClick();
    static int CompareItems(LPARAM a, LPARAM b, LPARAM);
    // The tree's times written again, sorted first when the sort button is
    // set; nothing while the tree is hidden.
    void RefreshTreeTimes();

    CWnd* parent_;
    int treeShown_ = 1;
    int active_ = 0;
    COLORREF base_[kGaugeColors] = {};
    std::vector<COLORREF> colors_;
    CTreeCtrl tree_;
    CUIKWinButton details_;
    CUIKWinButton hide_;
    CUIKWinButton sort_;
    CUIKWinButton totals_;
};
