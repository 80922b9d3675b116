// The profiler: the engine's statistics of the last frame, its gauges and
// the tree of behavior execution times.
#include "app/ProfilerDialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTimeManager.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/DialogFrame.h"
#include "host/Notifications.h"
#include "zelk_ids.h"

namespace {

// Bounds both the walk up the parents in OnTreeCustomDraw and the number of leading spaces in
// TimeText.
constexpr int kMaxTimeIndent = 6;

CString FormatValue(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

CString Count(std::int32_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(n));
    return buf;
}

// The last execution time (seconds) of an engine object, 0 when it is gone
// or runs no behaviors.
float LastExecutionTime(LPARAM datum) {
    // Negative datums mark the user profile rows, which have no engine object behind them. They
    // count as 0 here, and ItemMilliseconds reads their times by another way.
    if (datum < 0) return 0.0f;
    // Tree items hold ids and not pointers, so an object deleted since the tree was filled is
    // looked up afresh and yields 0 instead of a stale access.
    QzObject* o = QzGetObject(static_cast<QZ_ID>(datum));
    if (!o) return 0.0f;
    if (QzIsChildClassOf(o, QZCID_BEOBJECT)) return static_cast<QzBeObject*>(o)->GetLastExecutionTime();
    if (QzIsChildClassOf(o, QZCID_BEHAVIOR)) return static_cast<QzBehavior*>(o)->GetLastExecutionTime();
    return 0.0f;
}

}  // namespace

ProfilerDialog::ProfilerDialog(CWnd* parent) : CDialog(IDD, parent), parent_(parent) {}

ProfilerDialog::~ProfilerDialog() {
    // The window may not have been created, or may already be gone, so the handle is tested first.
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL ProfilerDialog::CreateProfiler() { return CDialog::Create(IDD, parent_); }

// The ratio is limited to 0..1 before it is formatted: 0.256 gives "25.60%", and 1.3 gives
// "100.00%".
CString ProfilerDialog::GaugeLabel(float ratio) {
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    return FormatValue("%.2f%%", ratio * 100.0);
}

// Indents the time by one space per level so that the column mirrors the nesting of the tree.
// Depth 2 with 1.5 gives two spaces and "1.500 ms"; depths beyond kMaxTimeIndent share the largest
// indent.
CString ProfilerDialog::TimeText(int depth, float milliseconds) {
    depth = std::clamp(depth, 0, kMaxTimeIndent);
    return CString(std::string(static_cast<size_t>(depth), ' ').c_str()) + FormatValue("%.3f ms", milliseconds);
}

// Decodes the datum stored in a tree item. Zero and above is an object id; a negative one maps to
// -datum - 1, so -1 reads profile slot 0 and -8 reads slot 7. A datum of -9 gives k = 8, which is
// the sum of the eight slots. Times arrive in seconds and leave in milliseconds.
float ProfilerDialog::ItemMilliseconds(LPARAM datum) {
    if (datum >= 0) return LastExecutionTime(datum) * 1000.0f;
    const LPARAM k = -datum - 1;
    if (k == 8) {
        float sum = 0.0f;
        for (unsigned i = 0; i < 8; ++i) sum += QzGetLastUserProfileTime(i);
        return sum * 1000.0f;
    }
    return QzGetLastUserProfileTime(static_cast<unsigned>(k)) * 1000.0f;
}

// ---------------------------------------------------------------- set-up

void ProfilerDialog::FitGaugeColors(int width) {
    if (width <= 0) {
        colors_.clear();
        return;
    }
    // A gauge may be wider than the base table: every column still takes the
    // base colour of its place along the gauge.
    colors_.resize(static_cast<size_t>(width));
    // Because i stays below width, the index stays below kGaugeColors. The product is taken in 64
    // bits so that a wide gauge cannot overflow it before the division.
    for (int i = 0; i < width; ++i)
        colors_[static_cast<size_t>(i)] = base_[static_cast<std::int64_t>(kGaugeColors) * i / width];
}

BOOL ProfilerDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    tree_.SubclassDlgItem(IDC_PROF_TREE, this);

    // 1. The gauge colours, green to red, fitted to the gauges' width.
    for (int i = 0; i < kGaugeColors; ++i) base_[i] = RGB(i, std::max(0, 200 - i), 0);
    // One gauge stands for all of them here; DrawGauge refits the table if it meets one that needs
    // more columns.
    if (CWnd* gauge = GetDlgItem(IDC_PROF_GAUGE_INTERFACE)) {
        CRect r;
        gauge->GetClientRect(&r);
        FitGaugeColors(r.Width());
    }

    // 2. Fonts.
    if (CFont* f0 = GetUIFont(0)) {
        SetFont(f0, FALSE);
        tree_.SetFont(f0, FALSE);
        if (CWnd* times = GetDlgItem(IDC_PROF_TIMES)) times->SetFont(f0, FALSE);
    }
    if (CFont* f1 = GetUIFont(1))
        for (UINT id : {IDC_PROF_HEAD_DETAILS, IDC_PROF_HEAD_DATABASE, IDC_PROF_HEAD_CODE, IDC_PROF_HEAD_TIMES,
                        IDC_PROF_HEAD_ITERATIONS})
            if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->SetFont(f1, FALSE);

    // 3. The separator lines, one pixel wide.
    for (UINT id : {IDC_PROF_LINE_1, IDC_PROF_LINE_2, IDC_PROF_LINE_3, IDC_PROF_LINE_4, IDC_PROF_LINE_5,
                    IDC_PROF_LINE_6, IDC_PROF_LINE_7})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) {
            CRect r;
            w->GetWindowRect(&r);
            // SWP_NOMOVE makes the zero position ignored, so the line keeps its place and height
            // and just its width changes.
            w->SetWindowPos(nullptr, 0, 0, 1, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
        }

    // 4. The buttons.
    auto size = [](CWnd& w, int cx, int cy) { w.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER); };
    details_.SubclassDlgItem(IDC_PROF_DETAILS, this);
    details_.LoadBitmaps(1114, 1115, 1117, 1118, 1117);
    size(details_, 18, 17);
    hide_.SubclassDlgItem(IDC_PROF_HIDE, this);
    hide_.LoadBitmaps(933, 934, 930, 930, 933);
    PlaceHideButton();
    sort_.SubclassDlgItem(IDC_PROF_SORT, this);
    sort_.LoadBitmaps(610, 612, 609, 611, 611);
    size(sort_, 11, 11);
    totals_.SubclassDlgItem(IDC_PROF_REFRESH_TOTALS, this);
    totals_.LoadBitmaps(1143, 1144, 1140, 1140, 1143);
    size(totals_, 50, 17);

    // 5. The totals of the level's meshes, 6. the tree hidden.
    ComputeFacesAndVerticesCount();
    // This flips treeShown_ rather than setting it, so the result depends on the value the flag
    // starts with. It has to follow the subclassing above, because it measures tree_ and moves the
    // hide button.
    ToggleBehaviorDetails();
    return TRUE;
}

void ProfilerDialog::PlaceHideButton() {
    if (!hide_.GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    // Anchored to the bottom right corner: 75 - 63 leaves 12 pixels on the right and 26 - 23
    // leaves 3 below. The position is absolute, so this must run again whenever the client area
    // changes size.
    hide_.SetWindowPos(nullptr, client.right - 75, client.bottom - 26, 63, 23, SWP_NOZORDER);
}

// ---------------------------------------------------------------- refresh

void ProfilerDialog::SetValue(UINT id, const char* text) {
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->SetWindowText(text);
}

// Pulls fresh figures from the engine and pushes them into the controls, then has the tree repaint
// its times. It does nothing while the dialog is inactive or has no window. A null text leaves the
// displayed frame rate as it is, which is how the dialog's own handlers call it.
void ProfilerDialog::Refresh(const char* frameRateText) {
    if (!active_ || !m_hWnd) return;
    if (frameRateText) SetValue(IDC_PROF_FRAMERATE, frameRateText);
    QzStats stats{};
    QzGetProfileStats(&stats);
    ShowStatistics(stats);
    if (QzLevel* level = QzGetCurrentLevel())
        if (QzRenderContext* context = level->GetRenderContext(0)) {
            WyStats ws{};
            context->GetStats(&ws);
            SetValue(IDC_PROF_FACES_DRAWN, Count(ws.FacesDrawn));
            SetValue(IDC_PROF_LINES_DRAWN, Count(ws.LinesDrawn));
            SetValue(IDC_PROF_OBJECTS_DRAWN, Count(ws.ObjectsDrawn));
        }
    RefreshTreeTimes();
}

// Shows two groups of times with different bases: the main rows are shares of the total frame
// time, while the detail rows are shares of the building block time alone. A full detail gauge
// therefore does not mean a full frame.
void ProfilerDialog::ShowStatistics(const QzStats& s) {
    struct Row {
        UINT value, gauge;
        float time;
    };
    const Row main[] = {
        {IDC_PROF_INTERFACE, IDC_PROF_GAUGE_INTERFACE, s.OtherTime},
        {IDC_PROF_RENDER, IDC_PROF_GAUGE_RENDER, s.RenderTime},
        {IDC_PROF_MESSAGES, IDC_PROF_GAUGE_MESSAGES, s.MessageTime},
        {IDC_PROF_SOUND, IDC_PROF_GAUGE_SOUND, s.SoundTime},
        {IDC_PROF_BEHAVIOR_GRAPH, IDC_PROF_GAUGE_BEHAVIOR_GRAPH, s.BehaviorGraphTime},
        {IDC_PROF_BEHAVIOR_CODE, IDC_PROF_GAUGE_BEHAVIOR_CODE, s.BuildingBlockTime},
    };
    // The total is the divisor of every main gauge, so a zero total shows "NA" instead of
    // dividing.
    if (s.TotalFrameTime == 0.0f) {
        for (UINT id : {IDC_PROF_BEHAVIOR_CODE, IDC_PROF_BEHAVIOR_GRAPH, IDC_PROF_MESSAGES, IDC_PROF_RENDER,
                        IDC_PROF_INTERFACE, IDC_PROF_SOUND})
            SetValue(id, "NA");
    } else {
        for (const Row& r : main) {
            SetValue(r.value, FormatValue("%.2f ms", r.time * 1000.0));
            DrawGauge(r.time / s.TotalFrameTime, GetDlgItem(static_cast<int>(r.gauge)));
        }
    }

    SetValue(IDC_PROF_BEHAVIORS, Count(s.BehaviorCount));
    SetValue(IDC_PROF_OBJECTS, Count(s.EntityCount));
    SetValue(IDC_PROF_TEXTURES, Count(s.TextureCount));
    SetValue(IDC_PROF_SPRITES, Count(s.SpriteCount));
    SetValue(IDC_PROF_FACES, Count(s.FaceCount));
    SetValue(IDC_PROF_VERTICES, Count(s.VertexCount));

    const float code = s.BuildingBlockTime;
    // The same guard for the detail rows, whose divisor is the building block time.
    if (code <= 0.0f) {
        for (UINT id : {IDC_PROF_OTHER, IDC_PROF_IK, IDC_PROF_ANIMATIONS, IDC_PROF_COLLISIONS, IDC_PROF_PARAMETRIC,
                        IDC_PROF_FLOORS})
            SetValue(id, "NA");
    } else {
        // What the five measured parts leave over. With 0.010 s of code and parts that add up to
        // 0.007 s, 0.003 s remains, shown as "3.00 ms" with a gauge at 30%.
        const float other =
            code - (s.FloorTime + s.IKTime + s.AnimationTime + s.ParameterOperationsTime + s.CollisionTime);
        const Row details[] = {
            {IDC_PROF_PARAMETRIC, IDC_PROF_GAUGE_PARAMETRIC, s.ParameterOperationsTime},
            {IDC_PROF_COLLISIONS, IDC_PROF_GAUGE_COLLISIONS, s.CollisionTime},
            {IDC_PROF_ANIMATIONS, IDC_PROF_GAUGE_ANIMATIONS, s.AnimationTime},
            {IDC_PROF_FLOORS, IDC_PROF_GAUGE_FLOORS, s.FloorTime},
            {IDC_PROF_IK, IDC_PROF_GAUGE_IK, s.IKTime},
            {IDC_PROF_OTHER, IDC_PROF_GAUGE_OTHER, other},
        };
        for (const Row& r : details) {
            SetValue(r.value, FormatValue("%.2f ms", r.time * 1000.0));
            DrawGauge(r.time / code, GetDlgItem(static_cast<int>(r.gauge)));
        }
    }
    SetValue(IDC_PROF_BEHAVIORS_EXECUTED, Count(s.BehaviorsExecuted));
    SetValue(IDC_PROF_BUILDING_BLOCKS, Count(s.BuildingBlockCalls));
    SetValue(IDC_PROF_OBJECTS_EXECUTED, Count(s.BeObjectsExecuted));
    SetValue(IDC_PROF_LINKS_PARSED, Count(s.LinksTested));
    SetValue(IDC_PROF_DELAYED_LINKS, Count(s.DelayedLinksQueued));
}

// The items do not store their times: OnTreeCustomDraw reads them while each row is painted.
// Repainting the tree is therefore what updates the time column.
void ProfilerDialog::RefreshTreeTimes() {
    if (treeShown_ && tree_.GetSafeHwnd()) {
        // The sort button's state is read at each refresh, which is why its click needs no
        // handling of its own in OnCmdMsg.
        if (sort_.GetCheck()) {
            // Painting is held back while the items move, then done once for the finished order;
            // RDW_UPDATENOW makes it happen before the call returns.
            tree_.SetRedraw(FALSE);
            SortBehaviorTree(nullptr);
            tree_.SetRedraw(TRUE);
            tree_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        } else {
            tree_.Invalidate(FALSE);
        }
    }
}

// Paints straight onto the control through its own DC, outside the control's paint cycle. The
// drawing is lost when the area is repainted, so OnPaint ends with a Refresh.
void ProfilerDialog::DrawGauge(float ratio, CWnd* gauge) {
    if (!gauge || !::IsWindow(gauge->GetSafeHwnd())) return;
    CDC* dc = gauge->GetDC();
    if (!dc) return;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    CString label = GaugeLabel(ratio);
    CRect client;
    gauge->GetClientRect(&client);
    // Truncates to whole pixels: a gauge 150 wide at a ratio of 0.5 fills 75 columns, and x runs
    // from 0 to 74.
    const int filled = static_cast<int>(static_cast<float>(client.Width()) * ratio);
    // The loop below indexes colors_ up to filled - 1, so the table must be at least that long. It
    // is refitted to the full width, not to the filled part, to keep the gradient spread along the
    // whole gauge.
    if (filled > static_cast<int>(colors_.size())) FitGaugeColors(client.Width());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(0xCCCCCC);
    for (int x = 0; x < filled; ++x) dc->FillSolidRect(x, 0, 1, client.Height(), colors_[static_cast<size_t>(x)]);
    // Blackens the rest, which erases a longer bar left from an earlier frame.
    if (filled < client.Width()) dc->FillSolidRect(filled, 0, client.Width() - filled, client.Height(), 0x000000);
    dc->DrawText(label, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    gauge->ReleaseDC(dc);
}

// ---------------------------------------------------------------- the tree

void ProfilerDialog::ToggleBehaviorDetails() {
    // Flips the flag first; the visibility, the sizes and the filling below all follow its new
    // value.
    treeShown_ = !treeShown_;
    CWnd* frame = GetDlgItem(IDC_PROF_FRAME);
    CRect dialog, framed, treeClient;
    GetWindowRect(&dialog);
    if (frame) frame->GetWindowRect(&framed);
    tree_.GetClientRect(&treeClient);
    // The dialog and its frame grow or shrink by the height of the tree itself. Showing or hiding
    // the tree does not change that height, so two toggles cancel out: with h = 200, a dialog 300
    // high goes to 500 and back to 300.
    const int h = treeClient.Height();
    const int show = treeShown_ ? SW_SHOW : SW_HIDE;
    for (UINT id : {IDC_PROF_TIMES, IDC_PROF_TREE, IDC_PROF_SORT, IDC_PROF_SORT_LABEL})
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(show);
    dialog.bottom += treeShown_ ? h : -h;
    framed.bottom += treeShown_ ? h : -h;
    SetWindowPos(nullptr, 0, 0, dialog.Width(), dialog.Height(), SWP_NOMOVE | SWP_NOZORDER);
    if (frame) frame->SetWindowPos(nullptr, 0, 0, framed.Width(), framed.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // Must come after the dialog is resized, since it reads the new client area.
    PlaceHideButton();
    Invalidate(TRUE);
    // The tree is built anew each time it is shown, so it reflects the objects and behaviors that
    // exist at that moment.
    if (treeShown_) FillTree();
    Refresh(nullptr);
}

// Builds the root for the user profiles and then one root per object of the behavior manager, with
// its behaviors and scripts nested below. Each item's datum is either a negative profile number or
// an engine id; sorting, drawing and double clicks all rely on that sign to tell them apart.
void ProfilerDialog::FillTree() {
    tree_.DeleteAllItems();
    HTREEITEM user = tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, "User Profile Times", 0, 0, 0, 0, kUserProfileRoot,
                                      TVI_ROOT, TVI_LAST);
    // Counting from 1 keeps -i below zero, as 0 would be taken for an object id. "Profile 1" gets
    // -1 and so shows slot 0.
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Profile %d", i);
        tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, name, 0, 0, 0, 0, -i, user, TVI_LAST);
    }
    QzBehaviorManager* manager = QzGetBehaviorManager();
    if (!manager) return;
    // The first object goes to the end of the root level and each later one directly after its
    // predecessor, which keeps the manager's order until a sort.
    HTREEITEM previous = TVI_LAST;
    for (int i = 0; i < manager->GetObjectsCount(); ++i) {
        QzBeObject* object = manager->GetObjectA(i);
        if (!object) continue;
        const char* name = object->GetName();
        HTREEITEM item = tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, name ? name : "", 0, 0, 0, 0,
                                          static_cast<LPARAM>(object->GetID()), TVI_ROOT, previous);
        previous = item;
        for (int b = 0; b < object->GetBehaviorCount(); ++b) AddBehaviorItem(object->GetBehavior(b), item);
        for (int s = 0; s < object->GetScriptCount(); ++s) AddBehaviorItem(object->GetScript(s), item);
    }
}

void ProfilerDialog::AddBehaviorItem(QzBehavior* behavior, HTREEITEM parent) {
    if (!behavior) return;
    const char* name = behavior->GetName();
    HTREEITEM item = tree_.InsertItem(TVIF_TEXT | TVIF_PARAM, name ? name : "", 0, 0, 0, 0,
                                      static_cast<LPARAM>(behavior->GetID()), parent, TVI_LAST);
    // Recurses through the sub-behaviors, so the tree nests as deeply as the graph does.
    for (int i = 0; i < behavior->GetSubBehaviorCount(); ++i) AddBehaviorItem(behavior->GetSubBehavior(i), item);
}

// Orders by descending time: for 0.002 against 0.005 it returns 1, which puts the slower item
// first. Profile rows and vanished objects compare as 0 and so sink below anything that took time.
int ProfilerDialog::CompareItems(LPARAM a, LPARAM b, LPARAM) {
    const float ta = LastExecutionTime(a), tb = LastExecutionTime(b);
    if (tb > ta) return 1;
    if (ta > tb) return -1;
    return 0;
}

void ProfilerDialog::SortBehaviorTree(HTREEITEM parent) {
    if (!tree_.GetSafeHwnd()) return;
    // A null parent means the root level. The children of every root item are sorted afterwards as
    // well, while with a null parent the deeper levels keep the order in which they were inserted.
    TVSORTCB sort{parent ? parent : TVI_ROOT, &ProfilerDialog::CompareItems, 0};
    tree_.SortChildrenCB(&sort);
    for (HTREEITEM top = tree_.GetRootItem(); top; top = tree_.GetNextSiblingItem(top)) {
        TVSORTCB children{top, &ProfilerDialog::CompareItems, 0};
        tree_.SortChildrenCB(&children);
    }
}

LRESULT ProfilerDialog::OnTreeCustomDraw(NMTVCUSTOMDRAW* draw) {
    NMCUSTOMDRAW& cd = draw->nmcd;
    // Without this answer the control would not send the per-item stage, and no times would be
    // drawn.
    if (cd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;

    auto item = reinterpret_cast<HTREEITEM>(cd.dwItemSpec);
    int depth = 0;
    // Counts the item itself, so a root item has depth 1 and its child depth 2. The walk stops at
    // kMaxTimeIndent, as deeper levels would not be indented further.
    for (HTREEITEM i = item; i && depth < kMaxTimeIndent; i = tree_.GetParentItem(i)) ++depth;
    CString text = TimeText(depth, ItemMilliseconds(cd.lItemlParam));
    const bool selected = (cd.uItemState & CDIS_SELECTED) != 0;

    CWnd* times = GetDlgItem(IDC_PROF_TIMES);
    CRect itemRect;
    // Fails for an item that is not visible, in which case there is no row to put the time beside.
    if (times && tree_.GetItemRect(item, &itemRect, FALSE)) {
        // The times live in a separate control next to the tree, so the row's rectangle is
        // converted to that control's coordinates to make the two line up.
        tree_.MapWindowPoints(times, &itemRect);
        CRect column;
        times->GetClientRect(&column);
        // A row that would be cut off at the bottom of the column is left out.
        if (itemRect.bottom <= column.bottom)
            if (CDC* dc = times->GetDC()) {
                CFont* font = GetUIFont(selected ? 3 : 0);
                CFont* old = font ? dc->SelectObject(font) : nullptr;
                dc->SetTextColor(GetUIColor(7));
                dc->SetBkColor(GetUIColor(1));
                CRect band(0, itemRect.top, column.Width(), itemRect.bottom);
                // Clears the band first; otherwise a new time would be drawn over the wider
                // remains of the old one.
                dc->FillSolidRect(&band, GetUIColor(1));
                dc->TextOut(band.left, band.top, text);
                // The previous font goes back in before the DC is released, so that the shared UI
                // font is not left selected in it.
                if (old) dc->SelectObject(old);
                times->ReleaseDC(dc);
            }
    }

    draw->clrText = GetUIColor(7);
    draw->clrTextBk = GetUIColor(1);
    if (selected) {
        if (CFont* font = GetUIFont(3)) ::SelectObject(cd.hdc, font->GetSafeHandle());
        // Tells the control that the font in its DC was changed, so it uses that font for the
        // item's text.
        return CDRF_NEWFONT;
    }
    return CDRF_DODEFAULT;
}

void ProfilerDialog::OnTreeDoubleClick() {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // The hit test expects client coordinates of the tree, while the cursor position is in screen
    // coordinates.
    tree_.ScreenToClient(&cursor);
    UINT flags = 0;
    HTREEITEM item = tree_.HitTest(cursor, &flags);
    // A double click on the expand button, the indent or the empty area is ignored.
    if (!item || !(flags & TVHT_ONITEMLABEL)) return;
    const auto datum = static_cast<LPARAM>(tree_.GetItemData(item));
    // Profile rows have no object that the schematic could show.
    if (datum < 0) return;
    // The object may have been deleted since the tree was filled, so the lookup is checked before
    // the notification is sent.
    QzObject* object = QzGetObject(static_cast<QZ_ID>(datum));
    if (object && (QzIsChildClassOf(object, QZCID_BEHAVIOR) || QzIsChildClassOf(object, QZCID_BEOBJECT)))
        SendUINotification(UINotify::ShowInSchematic, nullptr, object);
}

// ---------------------------------------------------------------- messages

LRESULT ProfilerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->idFrom == IDC_PROF_TREE) {
            if (nm->code == NM_CUSTOMDRAW) return OnTreeCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
            if (nm->code == TVN_ITEMEXPANDED) {
                // Expanding or collapsing moves the rows below, so their times have to be drawn at
                // new positions.
                Refresh(nullptr);
                if (CWnd* times = GetDlgItem(IDC_PROF_TIMES))
                    if (CDC* dc = times->GetDC()) {
                        CRect r;
                        times->GetClientRect(&r);
                        // Each row paints just its own band of the column, so after a collapse the
                        // bands of the rows that disappeared would otherwise keep their old times.
                        dc->FillSolidRect(&r, GetUIColor(1));
                        times->ReleaseDC(dc);
                    }
                return 0;
            }
            if (nm->code == NM_DBLCLK) {
                OnTreeDoubleClick();
                // A nonzero answer keeps the tree control from also expanding or collapsing the
                // item that was double clicked.
                return 1;
            }
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL ProfilerDialog::OnCmdMsg(UINT id, int code) {
    if (code == BN_CLICKED) switch (id) {
        case IDC_PROF_DETAILS:
            ToggleBehaviorDetails();
            return TRUE;
        case IDC_PROF_HIDE:
            OnHide();
            return TRUE;
        case IDC_PROF_REFRESH_TOTALS:
            OnRefreshTotals();
            return TRUE;
        case IDC_PROF_SORT:
            // The click is consumed here without further work; the next refresh reads the button's
            // check state.
            return TRUE;
        default:
            break;
        }
    return CDialog::OnCmdMsg(id, code);
}

void ProfilerDialog::OnHide() {
    if (hide_.GetSafeHwnd()) hide_.SetCheck(0);
    // From here on Refresh returns at once, even when a later paint calls it.
    active_ = 0;
    EndProfiling();
    ShowWindow(SW_HIDE);
}

void ProfilerDialog::OnRefreshTotals() {
    if (totals_.GetSafeHwnd()) totals_.SetCheck(0);
    // The mesh totals are computed at set-up and on this request, not on each refresh.
    ComputeFacesAndVerticesCount();
    Refresh(nullptr);
}

void ProfilerDialog::OnPaint() {
    {
        // The inner scope ends the paint cycle before Refresh runs, because Refresh draws the
        // gauges through separate DCs of their own.
        CPaintDC dc(this);
        PaintDialogFrame(this);
        CRect client, frame;
        GetClientRect(&client);
        if (CWnd* f = GetDlgItem(IDC_PROF_FRAME)) {
            f->GetWindowRect(&frame);
            ScreenToClient(&frame);
            const COLORREF c = GetUIColor(3);
            // Fills four bands around the frame: above, below, left and right. The area inside the
            // frame is left alone, so the controls there are not painted over.
            dc.FillSolidRect(CRect(client.left, client.top, client.right, frame.top), c);
            dc.FillSolidRect(CRect(client.left, frame.bottom, client.right, client.bottom), c);
            dc.FillSolidRect(CRect(client.left, frame.top, frame.left, frame.bottom), c);
            dc.FillSolidRect(CRect(frame.right, frame.top, client.right, frame.bottom), c);
        }
    }
    // The gauges are drawn directly and do not repaint themselves, so they are drawn again after
    // the dialog's background.
    Refresh(nullptr);
}

// The border is custom painted, so it is drawn again here and in the activation handlers below,
// where the window's state changes.
void ProfilerDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL ProfilerDialog::OnNcActivate(BOOL active) {
    PaintDialogFrame(this);
    return CDialog::OnNcActivate(active);
}

void ProfilerDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CDialog::OnActivate(state, other, minimized);
    PaintDialogFrame(this);
}

HBRUSH ProfilerDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // The result of the base call is dropped; it runs first so that the colours set below are the
    // ones that stay in the DC.
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (dc) {
        dc->SetBkColor(GetUIColor(1));
        dc->SetTextColor(GetUIColor(7));
    }
    CBrush* brush = GetUIBrush(GetUIColor(1));
    // The brush has the same colour as the text background set above, so text does not stand out
    // as a box against its control.
    return brush ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr;
}
