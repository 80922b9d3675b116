// What the application's full-screen command reads and keeps in the editor:
// the view shown full screen, the context put in full screen, the player's
// display mode, the tools resumed after the switch, and the views' camera
// lists filled again on the way back.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKSimpleControls.h"

namespace {

int FindCamera(CUIKComboBox* list, QZ_ID id) {
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == id) return i;
    return -1;
}

}  // namespace

int CUIK3DEditor::RememberFullScreenView() {
    if (!m_toolView) m_toolView = GetLayoutView(0);
    return m_toolView ? 1 : 0;
}

QZ_ID CUIK3DEditor::GetFullScreenViewContext() { return m_toolView ? m_toolView->GetRenderContextId() : 0; }

void CUIK3DEditor::ResumeToolActions() {
    CUIKAppServices* app = GetUIKApp();
    CUIKActionManager* actions = app ? app->GetActionManager() : nullptr;
    if (!actions) return;
    if (m_currentTool > 0 && m_currentTool < kToolCount) actions->ResumeAction(m_toolNames[m_currentTool]);
    if (m_auxTool > 0 && m_auxTool < kToolCount) actions->ResumeAction(m_toolNames[m_auxTool]);
}

void CUIK3DEditor::RefreshViewCameraLists() {
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        CUIKComboBox* list = view ? view->GetComboBox(kLayoutCameraList) : nullptr;
        if (!list) continue;
        list->ResetContent();
        QZ_ID last = 0;
        auto add = [&](QzObject* o) {
            const int index = list->AddString(layout3d::DisplayName(o).c_str());
            if (index < 0) return;
            list->SetItemData(index, o->GetID());
            last = o->GetID();
        };
        for (m_authorCameras->Reset(); !m_authorCameras->EndOfList(); m_authorCameras->Next())
            if (QzObject* o = m_authorCameras->GetData()) add(o);
        for (m_cameras->Reset(); !m_cameras->EndOfList(); m_cameras->Next()) {
            QzObject* o = m_cameras->GetData();
            if (o && (o->IsInScene(scene, nullptr) ||
                      (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag)))
                add(o);
        }
        int index = FindCamera(list, view->GetCameraId());
        if (index < 0 && m_authoringMode && last) {
            // The view's camera is not in this scene: it shows the last one listed.
            view->SetCameraId(last);
            if (QzRenderContext* rc = view->GetRenderContext())
                rc->AttachViewpointToCamera(static_cast<QzCamera*>(QzGetObject(last)));
            index = FindCamera(list, last);
        }
        if (index < 0) continue;
        list->SetCurSel(index);
        list->SetEditText(layout3d::DisplayName(QzGetObject(static_cast<QZ_ID>(list->GetItemData(index)))).c_str());
    }
}
