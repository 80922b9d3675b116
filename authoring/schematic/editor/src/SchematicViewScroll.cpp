// The script window's scroll bars, computed from the column after every
// change of layout, zoom or origin, and what the view shows of the last
// engine step: the trace of the behaviors and links that ran, and the value
// boxes that follow the engine's parameters.
#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "Qz2/QzBehavior.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "schematic/VBehavior.h"
#include "schematic/VLink.h"
#include "schematic/VManager.h"
#include "schematic/VNode.h"
#include "schematic/VScript.h"
#include "schematic/VSettings.h"
#include "schematic/VTypes.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "SchematicEditorCommon.h"

namespace {

// SIF_RANGE and SIF_PAGE go together because Windows sizes the thumb from the ratio of the page to
// the range.
constexpr UINT kScrollInfoMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Fills and sets one bar; the position is the scroll position the window
// keeps for the origin.
void SetBar(CUIKWinVectorWnd* wnd, int bar, float extent, float span, float position, const char* failure) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = kScrollInfoMask;
    si.nMin = 0;
    // The fraction is cut off, so an extent of 812.7 gives a range end of 812. Windows keeps the
    // position at or below nMax - nPage + 1: with an extent of 1000 and a page of 400 the thumb
    // stops at 601.
    si.nMax = static_cast<int>(extent);
    // A page cannot be negative: with an empty column and the caption column
    // hidden the range is negative and the page is kept at 0.
    si.nPage = static_cast<UINT>(std::max(0, static_cast<int>(std::min(span, extent))));
    si.nPos = static_cast<int>(position);
    si.nTrackPos = si.nPos;
    if (!wnd->SetScrollInfo(bar, &si, TRUE)) PrintStatus(failure, 1);
    // This also runs after SetScrollInfo has reported a failure, so the position is still
    // attempted on its own.
    wnd->SetScrollPos(bar, static_cast<int>(position), TRUE);
}

}  // namespace

// ---------------------------------------------------------------- scroll bars

void CUIKSchematicView::UpdateScrollbars() {
    UpdateHScrollbar();
    UpdateVScrollbar();
}

// Measures the widest visible script against the client width and hands both to SetBar in graph
// units. With the setting off, or without a window handle, the bar keeps whatever state it had.
void CUIKSchematicView::UpdateHScrollbar() {
    if (!theSchematicSettings.horizontalScrollbar) return;
    // The bars belong to the mode 1 window, which need not be vectorWindow_, so it is looked up
    // here.
    CUIKVectorWindow* window = FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!m || !window->GetWindow() || !window->GetWindow()->GetSafeHwnd()) return;
    float widest = 0.0f;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        // Hidden scripts do not count. With none visible the width stays 0, which is how the
        // extent below can become negative.
        if (VScript* s = ScriptOf(node); s && node->IsVisible()) widest = std::max(widest, s->GetContentWidth());
    }
    // The shift is 0 while the caption column is shown and the full column width while it is
    // hidden, because ApplySettings switches ScriptLeftPartWidth between those two. If the column
    // were 100 wide and hidden, a widest script of 900 and an origin x of 100 would give an extent
    // of 800 and a position of 0.
    const float shift = kScriptLeftColumn - ScriptLeftPartWidth;
    const float extent = widest - shift;
    RECT c = window->GetClientRect();
    // Dividing client pixels by the zoom gives graph units, the unit of the extent: 800 pixels at
    // zoom 2 show 400 units.
    const float span = static_cast<float>(c.right - c.left) / m->GetZoom(window);
    SetBar(window->GetWindow(), SB_HORZ, extent, span, m->GetOrigin(window).x - shift,
           "Schematic::cannot update H-scrollbar");
}

void CUIKSchematicView::UpdateVScrollbar() {
    if (!theSchematicSettings.verticalScrollbar) return;
    CUIKVectorWindow* window = FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!m || !window->GetWindow() || !window->GetWindow()->GetSafeHwnd()) return;
    VNode* bottom = nullptr;
    // Walks backwards to the lowest visible script. When all are hidden it settles on the first
    // entry, and with no scripts bottom stays null.
    for (int i = scripts_.GetCount() - 1; i >= 0; --i) {
        bottom = static_cast<VNode*>(scripts_.GetAt(i));
        if (i == 0 || (bottom && bottom->IsVisible())) break;
    }
    RECT c = window->GetClientRect();
    const float span = static_cast<float>(c.bottom - c.top) / m->GetZoom(window);
    // The default for a column without a measurable script: range and page are then equal.
    float extent = span;
    // The lower edge of the last visible script is taken as the height of the column: a script at
    // y 600 that is 150 high gives 750.
    if (VScript* s = ScriptOf(bottom)) extent = bottom->GetPosition().y + s->GetHeight();
    SetBar(window->GetWindow(), SB_VERT, extent, span, m->GetOrigin(window).y, "Schematic::cannot update V-scrollbar");
}

void CUIKSchematicView::UpdateScrollBars() { UpdateScrollbars(); }
void CUIKSchematicView::UpdateScrollRanges() { UpdateScrollbars(); }
void CUIKSchematicView::UpdateHorizontalScrollRange() { UpdateHScrollbar(); }

int CUIKSchematicView::ApplyPreferences() {
    ApplyScrollbarSettings();
    return 0;
}

// Restacks from the first script that has a behavior, lets each mode 1 window show its bars, and
// computes the ranges last so that they measure the restacked column.
void CUIKSchematicView::ApplyScrollbarSettings() {
    QzBehavior* first = nullptr;
    for (int i = 0; i < scripts_.GetCount() && !first; ++i)
        if (VScript* s = ScriptOf(static_cast<VNode*>(scripts_.GetAt(i)))) first = s->GetQzBehavior();
    RestackScripts(first);
    for (int i = 0; i < vectorWindows_.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetAt(i));
        if (v && v->GetMode() == 1) v->ShowScrollBars();
    }
    UpdateScrollbars();
}

// ---------------------------------------------------------------- value boxes and trace

int CUIKSchematicView::RefreshValueBoxes(int redraw) {
    // Scripts that are minimized or outside the visible part are passed over. The result is useful
    // only without redraw: 1 then tells the caller that some box changed and that painting is left
    // to it. With redraw the window is painted in any case and the result is 0.
    if (!vectorWindow_) return 0;
    VManager* m = vectorWindow_->GetManager();
    bool any = false;
    for (int i = 0; m && i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        VScript* s = ScriptOf(node);
        if (!s || !m->IsObjectVisible(node, vectorWindow_) || s->IsMinimized()) continue;
        if (s->RefreshValueBoxes(nullptr)) any = true;
    }
    if (redraw) {
        vectorWindow_->Draw(nullptr, true, nullptr, false);
        return 0;
    }
    return any ? 1 : 0;
}

int CUIKSchematicView::RefreshActiveState() {
    ClearTraceMarks();
    return 0;
}

// Takes the marks of the last traced step off and repaints. The trace is kept as ids, not
// pointers, so a node deleted since then fails to resolve and is skipped.
void CUIKSchematicView::ClearTraceMarks() {
    for (int i = 0; i < tracedNodeIds_.GetCount(); ++i) {
        VNode* node = NodeFromId(tracedNodeIds_.ElementAt(i));
        if (!node || !node->GetObject()) continue;
        node->GetObject()->SetSelected(false);
        if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(node->GetObject())->ClearSelectionMark();
    }
    // The ids go only after the loop, which needs them to find the marked nodes.
    tracedNodeIds_.Clear(0);
    if (CUIKVectorWindow* w = FindWindowByMode(1)) w->Draw(nullptr, true, nullptr, false);
    SetButtonCheck(kTbTrace, GetHost()->IsTraceMode() ? 1 : 0);
}

int CUIKSchematicView::OnFrame() {
    if (GetHost()->IsTraceMode()) {
        // The trace update looks at the breakpoints itself once it has painted, so the check below
        // must not run as well.
        UpdateTraceDisplay();
        return 0;
    }
    // Outside trace mode only the breakpoints are looked at.
    if (debuggingTools_ && debuggingTools_->CheckBreakpointsReached() && !debuggingTools_->IsShown()) {
        SetButtonCheck(kTbDebug, 1);
        debuggingTools_->ShowWindow(false);
    }
    return 0;
}

void CUIKSchematicView::UpdateTraceDisplay() {
    if (!vectorWindow_ || vectorWindow_->GetMode() == 0) return;
    VManager* m = vectorWindow_->GetManager();
    if (!m) return;
    // The previous step's marks.
    for (int i = 0; i < tracedNodeIds_.GetCount(); ++i) {
        VNode* node = NodeFromId(tracedNodeIds_.ElementAt(i));
        if (!node || !node->GetObject()) continue;
        if (IsVNodeKindOf(node, VT_BEHAVIORCONTAINER))
            static_cast<VBehaviorContainer*>(node->GetObject())->CommitSelectionMark();
        else if (IsVNodeKindOf(node, VT_LINK))
            static_cast<VLink*>(node->GetObject())->CommitSelectionMark();
        // The old mark is committed before the selected flag drops. The marks are updated further
        // down, when the flags already describe the new step.
        node->GetObject()->SetSelected(false);
    }
    tracedNodeIds_.Clear(0);

    // A null behavior counts as not having run, so elements without an engine object need no test
    // of their own.
    auto ran = [](QzBehavior* b) { return b && (b->GetFlags() & QZBEHAVIOR_EXECUTEDTHISFRAME); };
    // The nodes the last paint would draw, in drawing order.
    m->GetVisibleRect(vectorWindow_, 0);
    CUIKList* roots = vectorWindow_->GetMode() == 1 ? &scripts_ : m->GetElementList(0);
    m->BuildDrawingOrder(roots, m->GetZoom(vectorWindow_), m->GetVisibleArea(vectorWindow_), -1);
    VirtualArray& order = m->GetDrawingOrder();
    CUIKList work;
    // A node reached twice (as a root and as a child) is traced once.
    std::unordered_set<VNode*> seen;
    for (int i = 0; i < order.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(order.ElementAt(i));
        if (!node || !node->GetObject() || !seen.insert(node).second) continue;
        if (IsVNodeKindOf(node, VT_SCRIPT)) {
            auto* s = static_cast<VScript*>(node->GetObject());
            // The flag is dropped first and set again only if the value boxes report a change, so
            // it never carries over from an earlier step.
            s->SetFlag4(false);
            if (!s->IsMinimized() && ran(s->GetQzBehavior())) {
                s->GetGraphLinks(&work, 0);
                if (s->RefreshValueBoxes(nullptr)) s->SetFlag4(true);
            }
        } else if (IsVNodeKindOf(node, VT_BEHAVIOR)) {
            auto* b = static_cast<VBehavior*>(node->GetObject());
            bool rebuilt = false;
            if (ran(b->GetQzBehavior())) {
                tracedNodeIds_.Append(UIKWord(node->GetID()));
                b->SetSelected(true);
                // A minimized behavior is still marked as run, but its value boxes and inner links
                // are left alone.
                if (!b->IsMinimized()) {
                    rebuilt = b->RefreshValueBoxes(nullptr);
                    b->GetGraphLinks(&work, 0);
                }
            }
            b->UpdateSelectionMark();
            if (rebuilt) b->SetFlag4(true);
        }
        for (work.Rewind(); !work.IsAtEnd(); work.Next()) {
            auto* ln = static_cast<VNode*>(work.GetCurrent());
            auto* link = ln && IsVNodeKindOf(ln, VT_LINK) ? static_cast<VLink*>(ln->GetObject()) : nullptr;
            if (!link) continue;
            // Only links of type VLINK_IO are asked for an engine link. Other kinds are never
            // selected here, but their mark is still updated.
            QzBehaviorLink* engineLink = link->GetLinkType() == VLINK_IO ? link->GetQzLink() : nullptr;
            if (engineLink && (engineLink->GetFlags() & 4)) {
                tracedNodeIds_.Append(UIKWord(ln->GetID()));
                link->SetSelected(true);
            }
            link->UpdateSelectionMark();
        }
        // The list is shared by all turns of the outer loop. Left filled, it would make the next
        // node handle these links again and append their ids twice.
        work.RemoveAll();
    }
    // With redrawOnBreakpoint_ set, the window is painted only on steps that reach a breakpoint;
    // otherwise it is painted on each step, before the breakpoints are checked.
    if (!redrawOnBreakpoint_) vectorWindow_->Draw(nullptr, true, nullptr, false);
    if (debuggingTools_ && debuggingTools_->CheckBreakpointsReached()) {
        if (redrawOnBreakpoint_) vectorWindow_->Draw(nullptr, true, nullptr, false);
        if (!debuggingTools_->IsShown()) {
            SetButtonCheck(kTbDebug, 1);
            debuggingTools_->ShowWindow(false);
        }
    }
}
