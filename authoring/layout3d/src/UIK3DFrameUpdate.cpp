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
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winuser.h"

namespace {

// What the update keeps from one call to the next (one for the application).
struct FrameState {
    CUIK3DEditor* editor = nullptr;
    int lastX = 0, lastY = 0;
    int lastButtons = -1;
    CUIKActionManager* actions = nullptr;
    std::string readout, shown;
    std::string fps;
    int frameCounter = 0;
    int notifyCounter = 0;
    std::chrono::steady_clock::time_point lastTick{};
    bool ticking = false;
};

FrameState& State(CUIK3DEditor* editor) {
    static FrameState state;
    if (state.editor != editor) {
        state = FrameState();
        state.editor = editor;
    }
    return state;
}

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

std::string Line(QzObject* o, bool selected, bool dropTarget) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: %.32s", layout3d::ClassDisplayName(o).c_str(),
                  o->GetName() ? o->GetName() : "-noname-");
    std::string line = text;
    if (selected) line += " (S)";
    if (dropTarget) line += " (D)";
    return line + "\n";
}

}  // namespace

void CUIK3DEditor::UpdateFrame(int render) {
    FrameState& s = State(this);
    // Asked every frame: a later editor made at the address of a released
    // one must not inherit its action manager.
    s.actions = GetUIKApp() ? GetUIKApp()->GetActionManager() : nullptr;
    if (!s.actions) return;
    CUIK3DEditorHost* host = Get3DEditorHost();

    // 2. Modifiers, as they are now.
    m_ctrlDown = host->IsKeyDown(VK_CONTROL);
    m_shiftDown = host->IsKeyDown(VK_SHIFT);
    m_altDown = host->IsKeyDown(VK_MENU);

    // 3. Mouse movement; none in the frame where the buttons change.
    if (m_cursorScreenX != s.lastX || m_cursorScreenY != s.lastY) {
        m_mouseDeltaX = s.lastX - m_cursorScreenX;
        m_mouseDeltaY = s.lastY - m_cursorScreenY;
        s.lastX = m_cursorScreenX;
        s.lastY = m_cursorScreenY;
    } else {
        m_mouseDeltaX = m_mouseDeltaY = 0;
    }
    if (m_mouseButtons != s.lastButtons) {
        m_mouseDeltaX = m_mouseDeltaY = 0;
        s.lastButtons = m_mouseButtons;
    }
    if (!m_mouseButtons) m_rubberBandActive = 0;

    // 4, 5. The view under the cursor.
    bool cameraChanged = false;
    CUIK3DLayoutView* mouseView = nullptr;
    QzObject* fsObject = m_fullScreenContextId ? QzGetObject(m_fullScreenContextId) : nullptr;
    QzRenderContext* fullScreen =
        fsObject && fsObject->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(fsObject) : nullptr;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        if (!m_mouseWindow || (view->GetWindow() != m_mouseWindow && view->GetRenderWindow() != m_mouseWindow))
            continue;
        QzRenderContext* rc = view->GetRenderContext();
        if (!rc) break;
        QzCamera* camera = view->GetCamera();
        if (!camera) continue;
        QzCamera* attached = rc->GetAttachedCamera();
        if (!attached) {
            rc->AttachViewpointToCamera(camera);
        } else if (attached != camera) {
            cameraChanged = true;
            if (m_authoringMode) view->RenderIfNeeded();
            view->SetCameraId(attached->GetID());
            SelectCamera(view, attached);
        }
        mouseView = view;
        break;
    }

    // 6. The cursor inside the view's window.
    bool cursorIn = true;
    if (mouseView && m_mouseWindow) {
        RECT r{};
        m_mouseWindow->GetWindowRect(&r);
        POINT p{0, 0};
        host->GetCursorPos(&p);
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) cursorIn = false;
    }

    // 7. Picking, only when something may have changed.
    const bool moved = m_mouseDeltaX != 0 || m_mouseDeltaY != 0;
    if (mouseView && cursorIn) {
        if (moved || (!m_authoringMode && m_mouseButtons) || cameraChanged) ClassifyPick(mouseView);
    } else {
        m_dropTargetId = 0;
        m_picked2dEntityId = m_picked3dEntityId = m_pickedCharacterId = 0;
        m_pickedMeshId = m_pickedMaterialId = m_pickedTextureId = 0;
        m_picked3dEntitySelected = m_picked2dEntitySelected = m_pickedCharacterSelected = 0;
    }

    // 8. Object drags of the main window.
    bool carries = false;
    if (host->GetDraggedEntities(&carries)) {
        m_dragOverView = 1;
        if (mouseView && carries && m_picked3dEntityId != m_gridEntityId) {
            const QZ_ID before = m_dropTargetId;
            m_dropTargetId = m_pickedCharacterId && !m_ctrlDown ? m_pickedCharacterId : m_picked3dEntityId;
            if (m_dropTargetId != before) InvalidateLayoutViews();
        }
    } else {
        if (m_dragOverView) {
            m_dropTargetId = 0;
            m_dragOverView = 0;
            InvalidateLayoutViews();
        }
        if (mouseView && cursorIn && (moved || cameraChanged)) mouseView->UpdateCursor();
    }

    // 9. A tool displaced by a temporary one comes back.
    if (m_resumeTool && !m_currentTool) {
        const int tool = m_resumeTool;
        m_currentTool = tool;
        m_currentToolButton = m_resumeToolButton;
        m_currentToolOption = m_resumeToolOption;
        m_resumeTool = 0;
        m_resumeToolButton = 0;
        m_resumeToolOption = 0;
        CUIK3DLayoutView* tv = m_toolView;
        if (tv && tv->GetWindow()) {
            const UINT button = m_currentToolButton;
            if (button) {
                if (button == 10 || button == 20 || button == 27 || button == 39) {
                    if (CUIKMenuButton* b = tv->GetMenuButton(button)) b->SetCheck(1);
                } else if (CUIKButton* b = tv->GetButton(button)) {
                    b->SetCheck(1);
                }
            }
            ApplyConstraintDisplay(tv, tool);
            s.actions->StartAction(m_toolNames[tool], m_toolView);
        }
    }

    // 10. The read-out.
    QzObject* readout = m_debugSprite ? QzGetObject(m_debugSprite) : nullptr;
    if (readout && QzIsChildClassOf(readout, QZCID_SPRITETEXT) && static_cast<Qz2dEntity*>(readout)->IsVisible() &&
        mouseView) {
        char text[512];
        std::snprintf(text, sizeof text, "X:%d Y:%d M:%d", m_mouseX, m_mouseY, m_mouseButtons);
        std::string t = text;
        if (!m_authoringMode) t += " Fps:" + s.fps;
        t += "\n";
        for (QZ_ID id : {m_picked2dEntityId, m_pickedCharacterId, m_picked3dEntityId})
            if (QzObject* o = id ? QzGetObject(id) : nullptr)
                t += Line(o, m_selection->IDFind(id) != nullptr, id == m_dropTargetId);
        if (QzObject* o = m_pickedMeshId ? QzGetObject(m_pickedMeshId) : nullptr) {
            t += Line(o, false, false);
            auto* mesh = static_cast<QzMesh*>(o);
            WyVector n(0, 0, 0);
            if (mesh->GetFacesPtr() && m_pickResult.FaceIndex >= 0 && m_pickResult.FaceIndex < mesh->GetFaceCount()) {
                mesh->GetFaceNormal(m_pickResult.FaceIndex, &n);
                if (Magnitude(n) > 0) n.Normalize();
            }
            std::snprintf(text, sizeof text, "Face:%d  Normal:%.4f %.4f %.4f\n", m_pickResult.FaceIndex, n.x, n.y, n.z);
            t += text;
        }
        if (QzObject* o = m_pickedMaterialId ? QzGetObject(m_pickedMaterialId) : nullptr) t += Line(o, false, false);
        if (QzObject* o = m_pickedTextureId ? QzGetObject(m_pickedTextureId) : nullptr) {
            std::string line = Line(o, false, false);
            line.pop_back();
            t += line;
            if (m_pickedMeshId) {
                std::snprintf(text, sizeof text, "  U:%.2f V:%.2f\n", m_pickResult.U, m_pickResult.V);
                t += text;
            } else {
                t += "\n";
            }
        }
        if (t != s.shown) {
            static_cast<QzSpriteText*>(readout)->SetText(const_cast<char*>(t.c_str()));
            s.shown = t;
            if (!fullScreen) InvalidateLayoutViews();
        }
        s.readout = t;
    }

    // 11. Rendering.
    if (!fullScreen) {
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIK3DLayoutView* view = GetLayoutView(i);
            QzRenderContext* rc = view->GetRenderContext();
            if (!rc) continue;
            QzCamera* attached = rc->GetAttachedCamera();
            if (attached && attached->GetID() != view->GetCameraId()) {
                view->SetCameraId(attached->GetID());
                if (CUIKComboBox* list = view->GetComboBox(kLayoutCameraList)) {
                    std::string name = layout3d::DisplayName(attached);
                    list->SelectString(name.c_str());
                    list->SetEditText(name.c_str());
                }
            } else if (!attached) {
                if (QzCamera* camera = view->GetCamera()) rc->AttachViewpointToCamera(camera);
            }
            if (render) {
                ++s.frameCounter;
                ++s.notifyCounter;
                view->RenderIfNeeded();
            }
        }
    } else if (render) {
        ++s.frameCounter;
        ++s.notifyCounter;
        fullScreen->Render(1);
    }

    // 12. In authoring mode the update ends here.
    if (m_authoringMode) return;

    // 13. The setups' real-time refresh while playing.
    if (m_settings.playerRealTimeNotifications && !fullScreen &&
        s.notifyCounter >= m_settings.playerRealTimeNotifications) {
        s.notifyCounter = 0;
        SendUINotificationToClass(UIK_CLASS_SETUPEDITOR, UINotify::SetupRefresh, this, nullptr);
    }

    // 14. The frame rate once per 25 counted renders, on a 64-bit clock.
    if (s.frameCounter >= 25) {
        s.frameCounter = 0;
        const auto now = std::chrono::steady_clock::now();
        if (s.ticking) {
            const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - s.lastTick).count();
            if (ns > 0) {
                char text[64];
                std::snprintf(text, sizeof text, "%3.1f", 25.0 * 1e9 / static_cast<double>(ns));
                s.fps = text;
                host->SetStatusFpsText(text);
            }
        }
        s.lastTick = now;
        s.ticking = true;
    }
}
