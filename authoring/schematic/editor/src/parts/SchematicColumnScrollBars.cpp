// The scroll bars of the script window: the column's widest script and its
// last shown one give their ranges.
#include "schematic/editor/parts/SchematicScriptColumn.h"

#include <algorithm>

#include "host/GlobalHelpers.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/editor/parts/SchematicWindowSet.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "SchematicEditorCommon.h"

namespace {

constexpr UINT kScrollInfoMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Fills and sets one bar; the position is the scroll position the window
// keeps for the origin.
void SetBar(CUIKWinVectorWnd* wnd, int bar, float extent, float span, float position, const char* failure) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = kScrollInfoMask;
    si.nMin = 0;
    si.nMax = static_cast<int>(extent);
    // A page cannot be negative: with an empty column and the caption column
    // hidden the range is negative and the page is kept at 0.
    si.nPage = static_cast<UINT>(std::max(0, static_cast<int>(std::min(span, extent))));
    si.nPos = static_cast<int>(position);
    si.nTrackPos = si.nPos;
    // A bar that shows this already is left as it is: a paste or a restack
    // that moves nothing at the column's ends repaints no bar.
    SCROLLINFO now{};
    now.cbSize = sizeof now;
    now.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (wnd->GetScrollInfo(bar, &now, now.fMask) && now.nMin == si.nMin && now.nMax == si.nMax &&
        now.nPage == si.nPage && now.nPos == si.nPos)
        return;
    // Painted once, by the position's setting.
    if (!wnd->SetScrollInfo(bar, &si, FALSE)) PrintStatus(failure, 1);
    wnd->SetScrollPos(bar, static_cast<int>(position), TRUE);
}

}  // namespace

void SchematicScriptColumn::UpdateScrollRanges() {
    UpdateHorizontalScrollRange();
    UpdateVerticalScrollRange();
}

void SchematicScriptColumn::UpdateHorizontalScrollRange() {
    if (!theSchematicSettings.horizontalScrollbar) return;
    CUIKVectorWindow* window = windows_.FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!m || !window->GetWindow() || !window->GetWindow()->GetSafeHwnd()) return;
    float widest = 0.0f;
    for (int i = 0; i < scripts_.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts_.GetAt(i));
        if (VScript* s = ScriptOf(node); s && node->IsVisible()) widest = std::max(widest, s->GetContentWidth());
    }
    const float shift = kScriptLeftColumn - ScriptLeftPartWidth;
    const float extent = widest - shift;
    RECT c = window->GetClientRect();
    const float span = static_cast<float>(c.right - c.left) / m->GetZoom(window);
    SetBar(window->GetWindow(), SB_HORZ, extent, span, m->GetOrigin(window).x - shift,
           "Schematic::cannot update H-scrollbar");
}

void SchematicScriptColumn::UpdateVerticalScrollRange() {
    if (!theSchematicSettings.verticalScrollbar) return;
    CUIKVectorWindow* window = windows_.FindWindowByMode(1);
    VManager* m = window ? window->GetManager() : nullptr;
    if (!m || !window->GetWindow() || !window->GetWindow()->GetSafeHwnd()) return;
    VNode* bottom = nullptr;
    for (int i = scripts_.GetCount() - 1; i >= 0; --i) {
        bottom = static_cast<VNode*>(scripts_.GetAt(i));
        if (i == 0 || (bottom && bottom->IsVisible())) break;
    }
    RECT c = window->GetClientRect();
    const float span = static_cast<float>(c.bottom - c.top) / m->GetZoom(window);
    float extent = span;
    if (VScript* s = ScriptOf(bottom)) extent = bottom->GetPosition().y + s->GetHeight();
    SetBar(window->GetWindow(), SB_VERT, extent, span, m->GetOrigin(window).y, "Schematic::cannot update V-scrollbar");
}
