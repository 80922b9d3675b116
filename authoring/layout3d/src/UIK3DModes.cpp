// Modes of the layout.
//
// Sections:
//   modes         authoring and playing modes, the helper lists kept for
//                 playing, and the redraw policy of the layout views
//   full screen   what the application's full-screen command reads and keeps
//                 in the editor: the view shown full screen, the context put
//                 in full screen, the player's display mode, the tools
//                 resumed after the switch, and the views' camera lists
//                 filled again on the way back
#include <chrono>
#include <thread>
#include <vector>

#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "uikit/UIKAction.h"
#include "UIK3DToolCommon.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winuser.h"

// ---------------------------------------------------------------- modes

namespace {

// Waits until the key is up, at most until the deadline.
void WaitKeyUp(int vk, std::chrono::steady_clock::time_point deadline) {
    // Blocks the calling thread and asks again every 5 ms. With the deadline already past it
    // returns without waiting.
    while (Get3DEditorHost()->IsKeyDown(vk) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

// Any value but 0 means authoring, 0 means playing. A call for authoring goes through again even
// when the mode is already set. m_authoringMode changes early because InvalidateLayoutViews,
// called at the end, tests it.
void CUIK3DEditor::SetAuthoringMode(int mode) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    if (mode) {
        m_authoringMode = 1;
        host->SetStatusFpsText("NA");
        // The context is looked up by id, since it may have been deleted in the meantime, and its
        // class is checked before the cast. The main window is restored only if the context really
        // was full screen.
        QzObject* o = m_fullScreenContextId ? QzGetObject(m_fullScreenContextId) : nullptr;
        if (o && o->GetClassID() == QZCID_RENDERCONTEXT && static_cast<QzRenderContext*>(o)->IsFullScreen()) {
            static_cast<QzRenderContext*>(o)->StopFullScreen();
            host->RestoreMainWindow();
        }
        m_fullScreenContextId = 0;
        if (m_settings.showWorldAxisAuthorMode)
            for (QZ_ID id : {m_axisLabelX, m_axisLabelY, m_axisLabelZ})
                if (Qz2dEntity* l = layout3d::Entity2dOf(id)) l->Show(1);
        // Playing hides the grid without changing m_showGridAuthor, so the flag still tells here
        // whether the grid was on before.
        if (m_showGridAuthor)
            if (Qz3dEntity* grid = layout3d::EntityOf(m_gridEntityId)) grid->Show(1);
        ShowSceneCurves(1);
    } else {
        // Without this test a second call for playing would wait for the keys again and could
        // toggle full screen back.
        if (!m_authoringMode) return;
        m_authoringMode = 0;
        // The play command comes from Enter or Alt+Enter: wait for both keys
        // to be up, but never long, so that a lost key release cannot hang
        // the application.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKeyReleaseWaitMs);
        // Both waits share one deadline, so together they last about kKeyReleaseWaitMs at most,
        // not twice that.
        WaitKeyUp(VK_RETURN, deadline);
        WaitKeyUp(VK_MENU, deadline);
        if (m_settings.showWorldAxisAuthorMode)
            for (QZ_ID id : {m_axisLabelX, m_axisLabelY, m_axisLabelZ})
                if (Qz2dEntity* l = layout3d::Entity2dOf(id)) l->Show(0);
        if (Qz3dEntity* grid = layout3d::EntityOf(m_gridEntityId)) grid->Show(0);
        ShowSceneCurves(0);
    }
    // The curve edited in the active page of a curve setup shows red while
    // authoring and white while playing.
    CUIKList setups;
    host->GetEditors(&setups, UIK_CLASS_CURVESETUP);
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) {
        auto* setup = static_cast<CUIKEditor*>(setups.GetCurrent());
        for (int i = 0; i < setup->GetViewCount(); ++i) {
            CUIKView* v = setup->GetView(i);
            // Pages that are not the active one of their tab are skipped, so their curves keep
            // their colour.
            if (!v || !v->IsActivatedInTab()) continue;
            QzObject* edited = host->GetSetupEditedObject(v);
            if (edited && QzIsChildClassOf(edited, QZCID_CURVE))
                static_cast<QzCurve*>(edited)->SetColor(mode ? 0xFFFF0000 : 0xFFFFFFFF);
        }
    }
    if (mode) SendUINotificationToClass(UIK_CLASS_SETUPEDITOR, UINotify::SetupRefresh, this, nullptr);
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        QzRenderContext* rc = view->GetRenderContext();
        if (!rc) continue;
        if (mode) {
            rc->SetGlobalRenderMode(static_cast<WyShadeType>(m_settings.authorShadeType),
                                    m_settings.authorRenderTypeTextured, m_settings.authorRenderTypeWireframe);
        } else {
            rc->SetGlobalRenderMode(static_cast<WyShadeType>(m_settings.playerShadeType),
                                    m_settings.playerRenderTypeTextured, m_settings.playerRenderTypeWireframe);
            view->EndSetupPick(3);
        }
    }
    if (!mode && m_settings.playerAutoFullScreen) {
        // The full-screen command takes its view from m_toolView, so one is chosen before the
        // toggle: the first layout view if there is none yet.
        if (!m_toolView) m_toolView = GetLayoutView(0);
        host->ToggleFullScreen();
        // Skipping the invalidation loses nothing, as it does nothing while playing.
        return;
    }
    InvalidateLayoutViews();
}

// Compares helpers with the lists of those shown in play. kHelpersForPlay reduces the selection to
// 3D entities that are not hidden helpers. kHelpersForPlayShowingSelection adds the selection's
// helpers to the shown lists and notes them in m_playHelpers. kHelpersForPauseShowingSelection
// takes the noted ones out again. Other requests return at once.
void CUIK3DEditor::UpdateHelperLists(int request) {
    if (request != kHelpersForPlay && request != kHelpersForPlayShowingSelection &&
        request != kHelpersForPauseShowingSelection)
        return;
    QzObjectArray* source = request == kHelpersForPauseShowingSelection ? m_playHelpers : m_selection;
    if (request == kHelpersForPlayShowingSelection) m_playHelpers->Clear();
    QzObjectArray* kept = request == kHelpersForPlay ? CreateQzObjectArray() : nullptr;
    // Ids first: the lists change while the source is walked.
    std::vector<QZ_ID> ids;
    for (source->Reset(); !source->EndOfList(); source->Next()) ids.push_back(source->GetDataId());
    // Puts a helper in its shown list and notes it in m_playHelpers. One that was already in the
    // shown list is not noted, so the pause request leaves it there.
    auto show = [&](QzObjectArray* list, QzObject* o) {
        list->InsertRear(o);
        m_playHelpers->InsertRear(o);
    };
    for (QZ_ID id : ids) {
        QzObject* o = QzGetObject(id);
        if (!o) continue;
        if (request == kHelpersForPlay && !QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
        bool keep = true;
        // The exact class, not a derived one: frames and the targets of cameras and lights are
        // plain 3D entities, told apart by their flags.
        if (o->GetClassID() == QZCID_3DENTITY) {
            const std::uint32_t flags = static_cast<Qz3dEntity*>(o)->GetFlags();
            if (flags & kFrameEntityFlag) {
                if (!m_framesShownInPlay->IDFind(id)) {
                    if (request == kHelpersForPlayShowingSelection) show(m_framesShownInPlay, o);
                    keep = false;
                } else if (request == kHelpersForPauseShowingSelection) {
                    m_framesShownInPlay->Remove(id);
                }
            } else if (flags & (QZENTITY_TARGETCAMERA | QZENTITY_TARGETLIGHT)) {
                const bool cam = (flags & QZENTITY_TARGETCAMERA) != 0;
                QzObjectArray* owners = cam ? m_cameras : m_lights;
                QzObjectArray* shown = cam ? m_camerasShownInPlay : m_lightsShownInPlay;
                QzObject* owner = nullptr;
                // The target is traced back by searching for the camera or light that points to
                // it; the walk ends at the first match.
                for (owners->Reset(); !owners->EndOfList() && !owner; owners->Next()) {
                    QzObject* c = owners->GetData();
                    if (!c || c->GetClassID() != (cam ? QZCID_TARGETCAMERA : QZCID_TARGETLIGHT)) continue;
                    Qz3dEntity* t = cam ? static_cast<QzTargetCamera*>(c)->GetTarget()
                                        : static_cast<QzTargetLight*>(c)->GetTarget();
                    if (t == o) owner = c;
                }
                // The owner, not the target, is looked for and added. On pause the noted object is
                // therefore the camera or light, which the class tests further down handle.
                if (owner && !shown->IDFind(owner->GetID())) {
                    if (request == kHelpersForPlayShowingSelection) show(shown, owner);
                    keep = false;
                }
            }
        } else if (QzIsChildClassOf(o, QZCID_3DENTITY)) {
            struct Kind {
                QZ_CLASSID cid;
                QzObjectArray* shown;
            };
            const Kind kinds[2] = {{QZCID_LIGHT, m_lightsShownInPlay}, {QZCID_CAMERA, m_camerasShownInPlay}};
            // Becomes true once the object is found not to be shown, and the remaining tests are
            // then skipped. A light that is shown leaves it false, and the light is kept.
            bool decided = false;
            for (const Kind& k : kinds) {
                if (decided || !QzIsChildClassOf(o, k.cid)) continue;
                if (!k.shown->IDFind(id)) {
                    if (request == kHelpersForPlayShowingSelection) show(k.shown, o);
                    keep = false;
                    decided = true;
                } else if (request == kHelpersForPauseShowingSelection) {
                    k.shown->Remove(id);
                }
            }
            // A point goes by its curve. If the curve of two selected points is not shown yet, the
            // play request adds it for the first point, and the second finds it there and adds
            // nothing. A point without a curve is kept.
            if (!decided && QzIsChildClassOf(o, QZCID_CURVEPOINT)) {
                QzCurve* curve = static_cast<QzCurvePoint*>(o)->GetCurve();
                if (curve && !m_curvesShownInPlay->IDFind(curve->GetID())) {
                    if (request == kHelpersForPlayShowingSelection) {
                        m_curvesShownInPlay->InsertRear(curve);
                        m_curves->AddIfNotHere(curve);
                        m_playHelpers->InsertRear(curve);
                    }
                    keep = false;
                    decided = true;
                }
            }
            if (!decided && QzIsChildClassOf(o, QZCID_CURVE)) {
                if (!m_curvesShownInPlay->IDFind(id)) {
                    if (request == kHelpersForPlayShowingSelection) show(m_curvesShownInPlay, o);
                    keep = false;
                } else if (request == kHelpersForPauseShowingSelection) {
                    m_curvesShownInPlay->Remove(id);
                }
            }
        }
        if (request == kHelpersForPlay && keep) kept->InsertRear(o);
    }
    if (request == kHelpersForPlay) {
        // The member now points to a new array, so a pointer to the selection taken before this
        // call is no longer valid.
        DeleteQzObjectArray(m_selection);
        m_selection = kept;
    }
    if (request == kHelpersForPauseShowingSelection) m_playHelpers->Clear();
}

void CUIK3DEditor::SetViewsAlwaysRender(int flag) {
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->m_alwaysRender = flag;
}

// Only marks the views; nothing is drawn in this call, and while playing it does nothing.
void CUIK3DEditor::InvalidateLayoutViews() {
    if (!m_authoringMode) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->m_invalidated = 1;
}

void CUIK3DEditor::RenderLayoutViews() {
    if (!m_authoringMode) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i)
        if (QzRenderContext* rc = GetLayoutView(i)->GetRenderContext()) rc->Render(1);
}

void CUIK3DEditor::TakeViewSnapshot() {
    auto* first = static_cast<CUIKView*>(GetViews()->GetHead());
    if (!first || first->GetClassID() != UIK_CLASS_3DLAYOUTVIEW) return;
    CUIKWindow* window = first->GetWindow();
    CUIKWinWnd* wnd = window ? window->GetWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd()) return;
    RECT client;
    ::GetClientRect(wnd->GetSafeHwnd(), &client);
    // The device context has to be given back with the same window handle after the snapshot, so
    // no return may be put in between.
    HDC dc = ::GetDC(wnd->GetSafeHwnd());
    Get3DEditorHost()->TakeSnapShots(dc, client);
    ::ReleaseDC(wnd->GetSafeHwnd(), dc);
}

// ---------------------------------------------------------------- full screen

namespace {

// The item data of an entry holds the object's id, so the search does not depend on names. -1
// means not listed.
int FindCamera(CUIKComboBox* list, QZ_ID id) {
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == id) return i;
    return -1;
}

}  // namespace

// A view chosen earlier is kept; the first layout view is taken only when there is none. 0 means
// that no view was found.
int CUIK3DEditor::RememberFullScreenView() {
    if (!m_toolView) m_toolView = GetLayoutView(0);
    return m_toolView ? 1 : 0;
}

// Gives 0 until a view is chosen, which RememberFullScreenView takes care of.
QZ_ID CUIK3DEditor::GetFullScreenViewContext() { return m_toolView ? m_toolView->GetRenderContextId() : 0; }

// The tool numbers index m_toolNames. 0 and numbers from kToolCount on are left out, so a state
// without a tool resumes nothing.
void CUIK3DEditor::ResumeToolActions() {
    CUIKActionManager* actions = GetHost()->GetActionManager();
    if (!actions) return;
    if (m_currentTool > 0 && m_currentTool < kToolCount) actions->ResumeAction(m_toolNames[m_currentTool]);
    if (m_auxTool > 0 && m_auxTool < kToolCount) actions->ResumeAction(m_toolNames[m_auxTool]);
}

// Refills each view's camera box for the current scene, then makes the box agree with the camera
// the view uses. Without a current scene the boxes stay as they are.
void CUIK3DEditor::RefreshViewCameraLists() {
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        CUIKComboBox* list = view ? view->GetComboBox(kLayoutCameraList) : nullptr;
        if (!list) continue;
        list->ResetContent();
        view->ListedIds(kLayoutCameraList).Forget();
        QZ_ID last = 0;
        // A negative result means that no entry was added, so last is the id of an object that
        // really is listed, or 0.
        auto add = [&](QzObject* o) {
            if (layout3d::AddComboEntry(list, o) >= 0) last = o->GetID();
        };
        for (m_authorCameras->Reset(); !m_authorCameras->EndOfList(); m_authorCameras->Next())
            if (QzObject* o = m_authorCameras->GetData()) add(o);
        for (m_cameras->Reset(); !m_cameras->EndOfList(); m_cameras->Next()) {
            QzObject* o = m_cameras->GetData();
            // The authoring cameras above are listed for any scene; these only if they are in the
            // current one or carry the interface flag.
            if (o && (o->IsInScene(scene, nullptr) ||
                      (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag)))
                add(o);
        }
        int index = FindCamera(list, view->GetCameraId());
        if (index < 0 && m_authoringMode && last) {
            // The view's camera is not in this scene: it shows the last one listed.
            view->SetCameraId(last);
            // Changing the id alone would not be enough; the context's viewpoint has to be
            // attached to the camera as well.
            if (QzRenderContext* rc = view->GetRenderContext())
                rc->AttachViewpointToCamera(static_cast<QzCamera*>(QzGetObject(last)));
            index = FindCamera(list, last);
        }
        // While playing, a view keeps a camera that is not listed, and its box is then left
        // without a choice. An empty list ends here too.
        if (index < 0) continue;
        list->SetCurSel(index);
        list->SetEditText(layout3d::DisplayName(QzGetObject(static_cast<QZ_ID>(list->GetItemData(index)))).c_str());
    }
}
