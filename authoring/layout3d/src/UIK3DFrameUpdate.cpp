// The per-frame update of the layout: input sampling, the view under the
// cursor, picking, object drags, resuming a displaced tool, the read-out,
// rendering, the setups' real-time refresh and the frame rate.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSpriteText.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "layout3d/UIK3DFrameUpdate.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winuser.h"

namespace {

using FrameState = CUIK3DFrameState;

// Shows the camera in the view's camera box. The entry is found by the id in its item data, so two
// cameras of one name don't get mixed up. The edit text is set even when no entry matches, so the
// box names the camera while the list lacks it.
void SelectCamera(CUIK3DLayoutView* view, QzCamera* camera) {
    CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
    if (!list || !camera) return;
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == camera->GetID()) {
            list->SetCurSel(i);
            break;
        }
    list->SetEditText(layout3d::DisplayName(camera).c_str());
}

// One read-out line: class, name cut to 32 characters, then (S) when selected and (D) when it is
// the drop target. It always ends in a newline, which ReadoutText relies on when it takes that
// last character off to extend the texture's line.
std::string Line(QzObject* o, bool selected, bool dropTarget) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: %.32s", layout3d::ClassDisplayName(o).c_str(),
                  o->GetName() ? o->GetName() : "-noname-");
    std::string line = text;
    if (selected) line += " (S)";
    if (dropTarget) line += " (D)";
    return line + "\n";
}

// Modifiers, as they are now; the mouse movement, none in the frame where
// the buttons change.
void SampleInput(CUIK3DEditor* e, FrameState& s, CUIK3DEditorHost* host) {
    e->m_ctrlDown = host->IsKeyDown(VK_CONTROL);
    e->m_shiftDown = host->IsKeyDown(VK_SHIFT);
    e->m_altDown = host->IsKeyDown(VK_MENU);
    if (e->m_cursorScreenX != s.lastX || e->m_cursorScreenY != s.lastY) {
        // The delta is the old position minus the new one: a cursor going from x 100 to x 110
        // gives -10. Code that reads the deltas has to expect this sign.
        e->m_mouseDeltaX = s.lastX - e->m_cursorScreenX;
        e->m_mouseDeltaY = s.lastY - e->m_cursorScreenY;
        s.lastX = e->m_cursorScreenX;
        s.lastY = e->m_cursorScreenY;
    } else {
        e->m_mouseDeltaX = e->m_mouseDeltaY = 0;
    }
    // Comes after the position was stored, so movement made in the same frame as a button change
    // is dropped for good and not handed to the next frame.
    if (e->m_mouseButtons != s.lastButtons) {
        e->m_mouseDeltaX = e->m_mouseDeltaY = 0;
        s.lastButtons = e->m_mouseButtons;
    }
    if (!e->m_mouseButtons) e->m_rubberBandActive = 0;
}

// The view under the cursor; a camera another hand attached to its context
// becomes the view's camera (cameraChanged tells).
CUIK3DLayoutView* ViewUnderMouse(CUIK3DEditor* e, bool* cameraChanged) {
    for (int i = 0; i < e->GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = e->GetLayoutView(i);
        if (!e->m_mouseWindow || (view->GetWindow() != e->m_mouseWindow && view->GetRenderWindow() != e->m_mouseWindow))
            continue;
        QzRenderContext* rc = view->GetRenderContext();
        // The cursor is in this view's window, so no other view is tried. Without a context there
        // is nothing to pick in or to attach a camera to.
        if (!rc) return nullptr;
        QzCamera* camera = view->GetCamera();
        if (!camera) continue;
        QzCamera* attached = rc->GetAttachedCamera();
        // An empty context gets the view's own camera. This does not count as a camera change, so
        // it alone brings no new pick.
        if (!attached) {
            rc->AttachViewpointToCamera(camera);
        } else if (attached != camera) {
            *cameraChanged = true;
            if (e->m_authoringMode) view->RenderIfNeeded();
            view->SetCameraId(attached->GetID());
            SelectCamera(view, attached);
        }
        return view;
    }
    return nullptr;
}

// The cursor inside the window of the view under it.
bool CursorInside(CUIK3DEditor* e, CUIK3DEditorHost* host, CUIK3DLayoutView* mouseView) {
    // Without a view or a window there is nothing to measure, and the answer is true. UpdatePick
    // and FollowDrag therefore test mouseView as well and must not rely on this result alone.
    if (!mouseView || !e->m_mouseWindow) return true;
    RECT r{};
    e->m_mouseWindow->GetWindowRect(&r);
    POINT p{0, 0};
    host->GetCursorPos(&p);
    // The right and bottom edges lie outside, as usual for a RECT: with left 0 and right 100, x
    // from 0 to 99 is inside.
    return !(p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom);
}

// Picking, only when something may have changed; nothing is picked
// outside the views.
void UpdatePick(CUIK3DEditor* e, CUIK3DLayoutView* mouseView, bool cursorIn, bool moved, bool cameraChanged) {
    if (mouseView && cursorIn) {
        // While playing, a held button picks again every frame, even with the cursor at rest. In
        // authoring mode a new pick needs a cursor movement or a change of camera.
        if (moved || (!e->m_authoringMode && e->m_mouseButtons) || cameraChanged) e->ClassifyPick(mouseView);
        return;
    }
    // All picked ids and their selected flags go together, so that the read-out and the drag code
    // don't act on an object the cursor has left.
    e->m_dropTargetId = 0;
    e->m_picked2dEntityId = e->m_picked3dEntityId = e->m_pickedCharacterId = 0;
    e->m_pickedMeshId = e->m_pickedMaterialId = e->m_pickedTextureId = 0;
    e->m_picked3dEntitySelected = e->m_picked2dEntitySelected = e->m_pickedCharacterSelected = 0;
}

// Object drags of the main window choose a drop target; without one the
// cursor follows what lies under it.
void FollowDrag(CUIK3DEditor* e, CUIK3DEditorHost* host, CUIK3DLayoutView* mouseView, bool cursorIn,
                bool cursorMayChange) {
    bool carries = false;
    if (host->GetDraggedEntities(&carries)) {
        e->m_dragOverView = 1;
        if (mouseView && carries && e->m_picked3dEntityId != e->m_gridEntityId) {
            const QZ_ID before = e->m_dropTargetId;
            // A picked character is preferred to the 3D entity hit; holding Ctrl takes the entity
            // itself. The views are redrawn only when the target differs from the one before.
            e->m_dropTargetId =
                e->m_pickedCharacterId && !e->m_ctrlDown ? e->m_pickedCharacterId : e->m_picked3dEntityId;
            if (e->m_dropTargetId != before) e->InvalidateLayoutViews();
        }
        return;
    }
    // Runs once, in the first update after a drag has ended: the flag is cleared here, so later
    // updates go straight to the cursor.
    if (e->m_dragOverView) {
        e->m_dropTargetId = 0;
        e->m_dragOverView = 0;
        e->InvalidateLayoutViews();
    }
    if (mouseView && cursorIn && cursorMayChange) mouseView->UpdateCursor();
}

// A tool displaced by a temporary one comes back, its control checked.
void ResumeTool(CUIK3DEditor* e, FrameState& s) {
    // Zero stands for no tool in both fields. A tool waiting to resume stays put as long as
    // another one is current.
    if (!e->m_resumeTool || e->m_currentTool) return;
    const int tool = e->m_resumeTool;
    e->m_currentTool = tool;
    e->m_currentToolButton = e->m_resumeToolButton;
    e->m_currentToolOption = e->m_resumeToolOption;
    // Cleared at once, so the tool resumes a single time. This happens before the view is tested:
    // without a view the tool is still current, but no button is checked and no action started.
    e->m_resumeTool = 0;
    e->m_resumeToolButton = 0;
    e->m_resumeToolOption = 0;
    CUIK3DLayoutView* tv = e->m_toolView;
    if (!tv || !tv->GetWindow()) return;
    const UINT button = e->m_currentToolButton;
    if (button) {
        // These four controls are fetched as menu buttons, the others as plain buttons. A new tool
        // control of the menu kind has to be added here to be checked on resuming.
        if (button == 10 || button == 20 || button == 27 || button == 39) {
            if (CUIKMenuButton* b = tv->GetMenuButton(button)) b->SetCheck(1);
        } else if (CUIKButton* b = tv->GetButton(button)) {
            b->SetCheck(1);
        }
    }
    e->ApplyConstraintDisplay(tv, tool);
    s.actions->StartAction(e->m_toolNames[tool], e->m_toolView);
}

// The mouse, the picked objects and, on a mesh, the face under the mouse.
std::string ReadoutText(CUIK3DEditor* e, const FrameState& s) {
    char text[512];
    std::snprintf(text, sizeof text, "X:%d Y:%d M:%d", e->m_mouseX, e->m_mouseY, e->m_mouseButtons);
    std::string t = text;
    // The rate is counted only outside authoring mode. The text is the one the last full count
    // left, since CountFrameRate runs after the read-out.
    if (!e->m_authoringMode) t += " Fps:" + s.fps;
    t += "\n";
    for (QZ_ID id : {e->m_picked2dEntityId, e->m_pickedCharacterId, e->m_picked3dEntityId})
        if (QzObject* o = id ? QzGetObject(id) : nullptr)
            t += Line(o, e->m_selection->IDFind(id) != nullptr, id == e->m_dropTargetId);
    const QzPICKRESULT& pick = e->m_pickResult;
    if (QzObject* o = e->m_pickedMeshId ? QzGetObject(e->m_pickedMeshId) : nullptr) {
        t += Line(o, false, false);
        auto* mesh = static_cast<QzMesh*>(o);
        // Stays zero when the mesh has no faces or the index is out of range; the line is still
        // written, with a zero normal.
        WyVector n(0, 0, 0);
        if (mesh->GetFacesPtr() && pick.FaceIndex >= 0 && pick.FaceIndex < mesh->GetFaceCount()) {
            mesh->GetFaceNormal(pick.FaceIndex, &n);
            // A face without area can have a normal of length zero, which cannot be normalized.
            if (Magnitude(n) > 0) n.Normalize();
        }
        std::snprintf(text, sizeof text, "Face:%d  Normal:%.4f %.4f %.4f\n", pick.FaceIndex, n.x, n.y, n.z);
        t += text;
    }
    if (QzObject* o = e->m_pickedMaterialId ? QzGetObject(e->m_pickedMaterialId) : nullptr) t += Line(o, false, false);
    if (QzObject* o = e->m_pickedTextureId ? QzGetObject(e->m_pickedTextureId) : nullptr) {
        std::string line = Line(o, false, false);
        // Takes off the newline from Line so that U and V follow on the same line. Both branches
        // below put a newline back.
        line.pop_back();
        t += line;
        if (e->m_pickedMeshId) {
            std::snprintf(text, sizeof text, "  U:%.2f V:%.2f\n", pick.U, pick.V);
            t += text;
        } else {
            t += "\n";
        }
    }
    return t;
}

// The read-out sprite, when shown, says what lies under the mouse.
void UpdateReadout(CUIK3DEditor* e, FrameState& s, CUIK3DLayoutView* mouseView, QzRenderContext* fullScreen) {
    QzObject* readout = e->m_debugSprite ? QzGetObject(e->m_debugSprite) : nullptr;
    if (!readout || !QzIsChildClassOf(readout, QZCID_SPRITETEXT) || !static_cast<Qz2dEntity*>(readout)->IsVisible() ||
        !mouseView)
        return;
    const std::string t = ReadoutText(e, s);
    // Only a changed text reaches the sprite and redraws the views, so a still mouse costs no
    // redraw. In full screen the views are not what is rendered, and they are left alone.
    if (t != s.shown) {
        static_cast<QzSpriteText*>(readout)->SetText(const_cast<char*>(t.c_str()));
        s.shown = t;
        if (!fullScreen) e->InvalidateLayoutViews();
    }
    s.readout = t;
}

// A view follows the camera attached to its context, or attaches its own.
void FollowAttachedCamera(CUIK3DLayoutView* view, QzRenderContext* rc) {
    QzCamera* attached = rc->GetAttachedCamera();
    if (attached && attached->GetID() != view->GetCameraId()) {
        // ViewUnderMouse has already done this for the view under the cursor; here the other views
        // catch up. The entry is sought by name, not by id as in SelectCamera, and the edit text
        // is set whether or not one is found.
        view->SetCameraId(attached->GetID());
        if (CUIKComboBox* list = view->GetComboBox(kLayoutCameraList)) {
            std::string name = layout3d::DisplayName(attached);
            list->SelectString(name.c_str());
            list->SetEditText(name.c_str());
        }
    } else if (!attached) {
        if (QzCamera* camera = view->GetCamera()) rc->AttachViewpointToCamera(camera);
    }
}

// Every view renders, or the full-screen context alone; each counts.
void RenderEachView(CUIK3DEditor* e, FrameState& s, QzRenderContext* fullScreen, int render) {
    if (fullScreen) {
        if (!render) return;
        ++s.frameCounter;
        ++s.notifyCounter;
        fullScreen->Render(1);
        return;
    }
    for (int i = 0; i < e->GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = e->GetLayoutView(i);
        QzRenderContext* rc = view->GetRenderContext();
        if (!rc) continue;
        FollowAttachedCamera(view, rc);
        if (render) {
            // Counts views, not updates: four views with a context add four to each counter per
            // update.
            ++s.frameCounter;
            ++s.notifyCounter;
            view->RenderIfNeeded();
        }
    }
}

// The setups' real-time refresh while playing.
void RefreshSetups(CUIK3DEditor* e, FrameState& s, QzRenderContext* fullScreen) {
    const int every = e->m_settings.playerRealTimeNotifications;
    // A setting of zero turns the refresh off. With a setting of 10 and four views the counter
    // goes 4, 8, 12, so the third update refreshes and counting starts again from zero.
    if (!every || fullScreen || s.notifyCounter < every) return;
    s.notifyCounter = 0;
    SendUINotificationToClass(UIK_CLASS_SETUPEDITOR, UINotify::SetupRefresh, e, nullptr);
}

// The frame rate once per 25 counted renders, on a 64-bit clock.
void CountFrameRate(FrameState& s, CUIK3DEditorHost* host) {
    constexpr int kFramesPerRate = 25;
    if (s.frameCounter < kFramesPerRate) return;
    s.frameCounter = 0;
    const auto now = std::chrono::steady_clock::now();
    // The first full count only notes the time, as there is no earlier one to measure from. Later,
    // 25 renders in 500,000,000 ns give 25 * 1e9 / 500,000,000, shown as 50.0.
    if (s.ticking) {
        const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - s.lastTick).count();
        if (ns > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%3.1f", kFramesPerRate * 1e9 / static_cast<double>(ns));
            s.fps = text;
            host->SetStatusFpsText(text);
        }
    }
    s.lastTick = now;
    s.ticking = true;
}

// Null for id 0, for an object that no longer exists and for one of another class, derived classes
// included. The update then renders the views as usual.
QzRenderContext* FullScreenContext(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && o->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(o) : nullptr;
}

}  // namespace

// Compares with the position SampleInput last stored and changes nothing, so it may be asked any
// number of times between two updates.
bool CUIK3DFrameUpdate::CursorMoved(int cursorX, int cursorY) const {
    return started_ && (state_.lastX != cursorX || state_.lastY != cursorY);
}

bool CUIK3DFrameUpdate::ButtonsChanged(int buttons) const { return started_ && state_.lastButtons != buttons; }

void CUIK3DFrameUpdate::Run(CUIK3DEditor& editor, int render) {
    CUIK3DEditor* e = &editor;
    FrameState& s = state_;
    started_ = true;
    // Asked every frame: the host's action manager of the moment.
    s.actions = GetHost()->GetActionManager();
    // ResumeTool uses the manager without testing it. With none, the whole update is skipped,
    // input sampling included.
    if (!s.actions) return;
    // The selection's text a long piece of work kept waiting, once it ended.
    e->ShowWaitingSelectionStatus();
    CUIK3DEditorHost* host = Get3DEditorHost();
    // Goes first: the steps below read the keys, buttons and deltas it stores.
    SampleInput(e, s, host);
    bool cameraChanged = false;
    QzRenderContext* fullScreen = FullScreenContext(e->m_fullScreenContextId);
    CUIK3DLayoutView* mouseView = ViewUnderMouse(e, &cameraChanged);
    const bool cursorIn = CursorInside(e, host, mouseView);
    const bool moved = e->m_mouseDeltaX != 0 || e->m_mouseDeltaY != 0;
    // The pick comes before the drag, which takes its drop target from the picked ids, and both
    // come before the read-out, which prints them. Rendering is last, so a changed text or drop
    // target shows in the same update.
    UpdatePick(e, mouseView, cursorIn, moved, cameraChanged);
    FollowDrag(e, host, mouseView, cursorIn, moved || cameraChanged);
    ResumeTool(e, s);
    UpdateReadout(e, s, mouseView, fullScreen);
    RenderEachView(e, s, fullScreen, render);
    // In authoring mode the update ends here.
    if (e->m_authoringMode) return;
    RefreshSetups(e, s, fullScreen);
    CountFrameRate(s, host);
}
