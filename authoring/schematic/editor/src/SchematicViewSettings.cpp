// The view's settings and top bar: the "Schematic" settings applied to the
// caption column, the origin limits and the toggles; what follows every
// top-bar command; the scene caption; and the entry points the debugging
// tools and the keyboard use.
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "host/Host.h"
#include "schematic/VManager.h"
#include "schematic/VSettings.h"
#include "schematiceditor/SchematicActions.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKWindow.h"

// Carries theSchematicSettings over to the view and its buttons. ScriptLeftPartWidth has to be set
// before UpdateHScrollbar, which derives the extent and position from it. Without a manager the
// width and the buttons are still updated; without an editor nothing is and the result is -1.
int CUIKSchematicView::ApplySettings() {
    if (!editor_) return -1;
    const SchematicSettings& s = theSchematicSettings;
    VManager* m = vectorWindow_ ? vectorWindow_->GetManager() : nullptr;
    if (s.showScriptLeftPart) {
        ScriptLeftPartWidth = kScriptLeftColumn;
        SetButtonCheck(kTbLeftPart, 0);
        if (m) {
            m->SetOriginLimits(0.0f, 0.0f, 0.0f, 0.0f);
            UpdateHScrollbar();
            VPointF origin = m->GetOrigin(vectorWindow_);
            // Only an origin exactly at the column's edge, the leftmost one while the column was
            // hidden, goes back to 0. A view scrolled further right stays where it is.
            if (origin.x == kScriptLeftColumn) {
                VPointF to(0.0f, origin.y);
                vectorWindow_->ScrollTo(&to, false, true);
            }
        }
    } else {
        ScriptLeftPartWidth = 0.0f;
        SetButtonCheck(kTbLeftPart, 1);
        if (m) {
            m->SetOriginLimits(kScriptLeftColumn, 0.0f, kScriptLeftColumn, 0.0f);
            UpdateHScrollbar();
            VPointF origin = m->GetOrigin(vectorWindow_);
            // An origin inside the column, now hidden, is moved to its right edge; one beyond it
            // is kept.
            if (origin.x < kScriptLeftColumn) {
                VPointF to(kScriptLeftColumn, origin.y);
                vectorWindow_->ScrollTo(&to, false, true);
            }
        }
    }
    // These two buttons work the other way round from the next two: checked means hidden.
    SetButtonCheck(kTbControlPoints, s.showControlPoints ? 0 : 1);
    SetButtonCheck(kTbLinkDelay, s.showLinkDelay ? 0 : 1);
    // Checked means the priorities are shown, as the toggle leaves it.
    SetButtonCheck(kTbPriorities, s.showPriorities ? 1 : 0);
    SetButtonCheck(kTbGrid, s.showGrid ? 1 : 0);
    return 0;
}

void CUIKSchematicView::RefreshAfterToolbarCommand() {
    // The first command after the view was made resets the mouse actions.
    Activate();
    if (vectorWindow_) vectorWindow_->SetFocus();
}

int CUIKSchematicView::UpdateTitle() {
    UpdateSceneCaption();
    return 0;
}

void CUIKSchematicView::UpdateSceneCaption() {
    QzScene* scene = QzGetCurrentScene();
    QzLevel* level = QzGetCurrentLevel();
    if (!scene || !level) return;
    // The level's own scene is shown under the name of the level, other scenes under their own.
    const char* name = scene == level->GetLevelScene() ? level->GetName() : scene->GetName();
    if (CUIKWindow* window = GetWindow(); window && name) {
        if (CUIKGraphicItem* item = window->GetGraphicItem(static_cast<UINT>(kTbContext))) {
            item->SetText(name);
            window->DrawGraphicItems();
        }
    }
    // Restacking and repainting do not depend on the caption: they also happen when the window or
    // its item is absent.
    RestackScripts(nullptr);
    if (vectorWindow_ && vectorWindow_->GetMode() == 1) vectorWindow_->Draw(nullptr, true, nullptr, false);
}

int CUIKSchematicView::AfterClear() {
    ResetFilterBox();
    return 0;
}

void CUIKSchematicView::ResetFilterBox() {
    if (filterBox_) filterBox_->Clear();
}

void CUIKSchematicView::RevealNode(VNode* node, int flag) {
    if (vectorWindow_ && node) vectorWindow_->ShowNode(node, flag != 0);
}

void CUIKSchematicView::ReleaseDebugToolsButton() {
    if (vectorWindow_) vectorWindow_->SetFocus();
    // Unchecks the button that OnFrame and UpdateTraceDisplay check when a breakpoint brings up
    // the debugging tools.
    SetButtonCheck(kTbDebug, 0);
    if (CUIKWindow* window = GetWindow()) window->DrawGraphicItems();
    if (vectorWindow_) vectorWindow_->SetFocus();
}
