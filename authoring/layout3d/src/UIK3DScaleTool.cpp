// The Scale tool: the mouse motion of each frame of a drag multiplies the
// scale of the selected 3D entities (free, volumetric or uniform, along the
// constrained axes), as one group about the selection's centre or, with
// Shift, each object about itself; a right press cancels the drag.
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "UIK3DToolCommon.h"
#include "UIK3DTransformTool.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMenuButton.h"

using namespace layout3d;

namespace {

struct ScaleRecord {
    // These five arrays share one index per object. PressScale fills the first three as it hangs
    // an object on the pivot, and worlds and scales in a second pass.
    std::vector<QZ_ID> objects;
    std::vector<QZ_ID> parents;
    std::vector<int> keepChildren;
    std::vector<WyMatrix> worlds;
    // Scale of each object at the press, the base of the 5 % floor when objects are scaled one by
    // one.
    std::vector<WyVector> scales;
    bool arrays = false;
    QZ_ID pivot = 0;
    // The pivot's scale at the press: the floor for a group, and what CancelScale puts back.
    WyVector pivotScale{1, 1, 1};
    WyMatrix pivotWorld;
    // Shift at the press; it holds for the whole drag.
    int perObject = 0;
    // The axis mask and the mode are copied at the press, so changing either in the editor does
    // not alter a drag under way.
    int constraint = 0;
    int mode = 1;
    // The tool option the controls were last arranged for; -1 matches no option and makes the next
    // ControlUpdate act.
    int modeSeen = -1;
    // Multiplier of the latest step alone, not the total since the press.
    WyVector factor{1, 1, 1};
    WyVector shown{1, 1, 1};
};

ScaleRecord& ScaleState() {
    static ScaleRecord r;
    return r;
}

void PanesNA() { PanesText("N/A", "N/A", "N/A"); }

// Keeps the pivot, perObject, constraint and mode; PressScale has already set perObject when it
// calls this.
void FreeScaleArrays() {
    ScaleRecord& r = ScaleState();
    r.objects.clear();
    r.parents.clear();
    r.keepChildren.clear();
    r.worlds.clear();
    r.scales.clear();
    r.arrays = false;
}

// Parents come back before the notification goes out, so a listener finds the object under its own
// parent. Call it before FreeScaleArrays; deleted objects are skipped.
void ReattachScaled(CUIK3DEditor* e, bool notify) {
    ScaleRecord& r = ScaleState();
    for (size_t i = 0; i < r.objects.size(); ++i) {
        Qz3dEntity* o = EntityOf(r.objects[i]);
        if (!o) continue;
        o->SetParent(EntityOf(r.parents[i]), 1);
        if (notify) SendUINotification(UINotify::ScaleChanged, e, o);
    }
}

// Cameras, lights, 3D sprites and curve points are passed over even when selected; PressScale
// scales what remains.
bool TakenByScale(QzObject* o) {
    return o && QzIsChildClassOf(o, QZCID_3DENTITY) && !QzIsChildClassOf(o, QZCID_CURVEPOINT) &&
           !QzIsChildClassOf(o, QZCID_SPRITE3D) && !QzIsChildClassOf(o, QZCID_CAMERA) &&
           !QzIsChildClassOf(o, QZCID_LIGHT);
}

int KeepScaledChildren(QzObject* o) {
    return QzIsChildClassOf(o, QZCID_CURVE) || QzIsChildClassOf(o, QZCID_CHARACTER) ? 0 : 1;
}

void AxisControls(CUIK3DLayoutView* view, bool show) {
    for (UINT id : {kLayoutXAxis, kLayoutYAxis, kLayoutZAxis})
        if (CUIKButton* b = view->GetButton(id)) show ? b->Show() : b->Hide();
    if (CUIKGraphicItem* item = view->GetGraphicItem(kLayoutCombiAxis)) show ? item->Show() : item->Hide();
    if (CUIKMenuButton* plane = view->GetItemMenuButton(kLayoutCombiAxis)) {
        if (show) {
            plane->Show();
        } else {
            plane->Hide();
            plane->Draw();
        }
    }
}

// Paints the box once straight into the window's device context: it is shown just for the Draw
// call, then hidden again. The context taken with GetDC has to go back through ReleaseDC, hence no
// return between the two.
void PaintButtonsBox(CUIK3DLayoutView* view) {
    CUIKGraphicItem* box = view->GetGraphicItem(kLayoutButtonsBox);
    CUIKWinWnd* wnd = view->GetWindow() ? view->GetWindow()->GetWnd() : nullptr;
    if (!box || !wnd || !wnd->GetSafeHwnd()) return;
    CDC* dc = wnd->GetDC();
    box->Show();
    box->Draw(dc);
    box->Hide();
    wnd->ReleaseDC(dc);
}

// Acts on a change of option alone. Option 3 scales uniformly and has no use for axes, so the axis
// controls go when it is entered and return when it is left; going from 1 to 2 just records the
// new value.
void ControlUpdate(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    ScaleRecord& r = ScaleState();
    const int mode = e->m_currentToolOption;
    if (mode == r.modeSeen) return;
    if (r.modeSeen == 3) {
        AxisControls(view, true);
    } else if (mode == 3) {
        AxisControls(view, false);
        PaintButtonsBox(view);
    }
    r.modeSeen = mode;
}

void ReadyStatus(CUIK3DEditor* e) { e->ShowToolStatus(e->m_selectionLocked ? 6 : 5); }

// Whether every axis of scale x factor stays above 5 % of the press's.
bool Allowed(const WyVector& now, const WyVector& f, const WyVector& atPress) {
    // One axis at the floor refuses the whole factor, so the proportions of a step are never half
    // applied. Example: an axis at 2 when pressed has its floor at 0.1; now at 0.2, a factor of
    // 0.4 would give 0.08 and is refused.
    return now.x * f.x > 0.05f * atPress.x && now.y * f.y > 0.05f * atPress.y && now.z * f.z > 0.05f * atPress.z;
}

}  // namespace

// The factor of one frame of motion d for a mode and an axis constraint.
WyVector ScaleFactor(int mode, int constraint, float d) {
    // No motion gives 1, which changes nothing. Example with d = 0.25, so f = 1.25: mode 3 gives
    // (1.25, 1.25, 1.25) whatever the constraint; constraint 3 gives (1.25, 1.25, 1) in mode 1 and
    // (1.25, 1.25, 0.64) in mode 2, where the product stays 1.
    const float f = 1 + d;
    WyVector v(1, 1, 1);
    if (mode == 3) return WyVector(f, f, f);
    const bool vol = mode == 2;
    // The same mask as in the Rotate tool: 1 for X, 2 for Y, 4 for Z, and their sums for two axes.
    // Other values leave the factor at 1.
    switch (constraint) {
    case 1:
        v = vol ? WyVector(f, 1 / f, 1 / f) : WyVector(f, 1, 1);
        break;
    case 2:
        v = vol ? WyVector(1 / f, f, 1 / f) : WyVector(1, f, 1);
        break;
    case 4:
        v = vol ? WyVector(1 / f, 1 / f, f) : WyVector(1, 1, f);
        break;
    case 3:
        v = vol ? WyVector(f, f, 1 / f / f) : WyVector(f, f, 1);
        break;
    case 5:
        v = vol ? WyVector(f, 1 / f / f, f) : WyVector(f, 1, f);
        break;
    case 6:
        v = vol ? WyVector(1 / f / f, f, f) : WyVector(1, f, f);
        break;
    default:
        break;
    }
    return v;
}

namespace {

// The press on the selection: the group on the pivot, or each object by
// itself with Shift.
TransformPress PressScale(CUIK3DEditor* e) {
    ScaleRecord& r = ScaleState();
    if (!e->m_selectionLocked) {
        // The grid entity never starts a drag when unlocked, even if it is selected. A body part
        // counts when its character is selected.
        const bool onSelection =
            e->m_picked3dEntityId && e->m_picked3dEntityId != e->m_gridEntityId &&
            (e->m_picked3dEntitySelected || (e->m_pickedCharacterId && e->m_pickedCharacterSelected));
        if (!onSelection) return TransformPress::Reselect;
    }
    r.perObject = e->m_shiftDown;
    QzObjectArray* sel = e->m_selection;
    if (sel->GetCount() == 0) return TransformPress::Nothing;
    Qz3dEntity* pivot = EntityOf(r.pivot);
    if (!pivot) return TransformPress::Nothing;
    FreeScaleArrays();
    r.arrays = true;
    if (sel->GetCount() == 1) {
        QzObject* o = sel->Seek(0);
        if (TakenByScale(o)) {
            auto* ent = static_cast<Qz3dEntity*>(o);
            // The pivot takes over the object's position, axes and scale, so that the factor works
            // along the object's own axes and the panes show its real scale.
            WyVector p, dir, up, right, s;
            ent->GetPosition(&p, nullptr);
            ent->GetOrientation(&dir, &up, &right, nullptr);
            ent->GetScale(&s);
            pivot->SetPosition(&p, nullptr, 1);
            pivot->SetOrientation(&dir, &up, &right, nullptr, 1);
            pivot->SetScale(&s, 1);
            // Read before SetParent replaces it with the pivot.
            Qz3dEntity* parent = ent->GetParent();
            r.objects.push_back(ent->GetID());
            r.parents.push_back(parent ? parent->GetID() : 0);
            r.keepChildren.push_back(KeepScaledChildren(o));
            ent->SetParent(pivot, 1);
        }
    } else {
        // For a group the pivot is lined up with the world's axes at scale 1, so the panes start
        // from 1, 1, 1 and show the group's factor since the press.
        WyVector dir(0, 0, 1), up(0, 1, 0), right(1, 0, 0), one(1, 1, 1);
        pivot->SetOrientation(&dir, &up, &right, nullptr, 1);
        pivot->SetScale(&one, 1);
        for (sel->Reset(); !sel->EndOfList(); sel->Next()) {
            QzObject* o = sel->GetData();
            if (!TakenByScale(o)) continue;
            auto* ent = static_cast<Qz3dEntity*>(o);
            Qz3dEntity* parent = ent->GetParent();
            r.objects.push_back(ent->GetID());
            r.parents.push_back(parent ? parent->GetID() : 0);
            r.keepChildren.push_back(KeepScaledChildren(o));
            ent->SetParent(pivot, 1);
        }
        WyVector centre;
        if (SelectionBounds(sel, &centre, nullptr)) pivot->SetPosition(&centre, nullptr, 1);
    }
    // The selection held nothing that can be scaled; the press is ended by zeroing the buttons.
    if (r.objects.empty()) {
        FreeScaleArrays();
        e->m_mouseButtons = 0;
        return TransformPress::Nothing;
    }
    // Read once the objects hang on the pivot, the same state in which StepScale and CancelScale
    // later read or set them. An object that is gone still gets an entry, which keeps the indices
    // in step.
    for (QZ_ID id : r.objects) {
        WyMatrix m;
        WyVector s(1, 1, 1);
        if (Qz3dEntity* o = EntityOf(id)) {
            o->GetWorldMatrix(m);
            o->GetScale(&s);
        }
        r.worlds.push_back(m);
        r.scales.push_back(s);
    }
    pivot->GetScale(&r.pivotScale);
    pivot->GetWorldMatrix(r.pivotWorld);
    r.shown = r.pivotScale;
    PanesVector(r.pivotScale);
    r.constraint = e->m_toolAxisMask[kToolScale];
    // An option outside 1 to 3 becomes 1 and is written back to the editor, so ControlUpdate sees
    // the same mode as the drag. The status number that follows is 7, 8 or 9.
    if (e->m_currentToolOption < 1 || e->m_currentToolOption > 3) e->m_currentToolOption = 1;
    r.mode = e->m_currentToolOption;
    e->ShowToolStatus(6 + r.mode);
    return TransformPress::Dragging;
}

void CancelScale(CUIK3DEditor* e) {
    ScaleRecord& r = ScaleState();
    const bool notify = e->m_settings.authorRealTimeNotifications != 0;
    // Single objects get their matrices back one by one; a group comes back through the pivot,
    // which works only as long as the objects are its children. ReattachScaled therefore follows.
    if (r.perObject) {
        for (size_t i = 0; i < r.objects.size(); ++i)
            if (Qz3dEntity* o = EntityOf(r.objects[i])) o->SetWorldMatrix(r.worlds[i], r.keepChildren[i]);
        if (r.objects.size() == 1) {
            WyVector s(1, 1, 1);
            if (Qz3dEntity* o = EntityOf(r.objects[0])) o->GetScale(&s);
            PanesVector(s);
        } else {
            PanesNA();
        }
    } else if (Qz3dEntity* pivot = EntityOf(r.pivot)) {
        pivot->SetScale(&r.pivotScale, 0);
        pivot->SetWorldMatrix(r.pivotWorld, 0);
        PanesVector(r.pivotScale);
    }
    ReattachScaled(e, notify);
    FreeScaleArrays();
    e->InvalidateLayoutViews();
    e->m_mouseButtons = 0;
    ReadyStatus(e);
}

void StepScale(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    ScaleRecord& r = ScaleState();
    const bool notify = e->m_settings.authorRealTimeNotifications != 0;
    RECT rect;
    view->GetViewRect(&rect);
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.bottom - rect.top);
    const float step = e->m_settings.objectScaleStep;
    // Both directions add up, each as a share of its side of the view; a side without size counts
    // 0 and avoids the division. Example: 80 of 800 pixels across and 30 of 600 down with a step
    // of 1 give d = 0.15, so f = 1.15.
    const float d = (width > 0 ? static_cast<float>(e->m_mouseDeltaX) / width * step : 0) +
                    (height > 0 ? static_cast<float>(e->m_mouseDeltaY) / height * step : 0);
    // The factor multiplies the present scale, so steps compound: three steps of 1.1 make 1.331.
    r.factor = ScaleFactor(r.mode, r.constraint, d);
    if (!r.perObject) {
        Qz3dEntity* pivot = EntityOf(r.pivot);
        if (pivot) {
            WyVector now;
            pivot->GetScale(&now);
            // Stays in the panes when the step is refused below.
            r.shown = now;
            if (Allowed(now, r.factor, r.pivotScale)) {
                pivot->AddScale(&r.factor, 0);
                r.shown = WyVector(now.x * r.factor.x, now.y * r.factor.y, now.z * r.factor.z);
            }
            // Each object goes back to its own parent for the time of the notification, so
            // listeners meet it in its usual hierarchy. It has to return to the pivot afterwards,
            // or the next step would leave it behind.
            if (notify)
                for (size_t i = 0; i < r.objects.size(); ++i) {
                    Qz3dEntity* o = EntityOf(r.objects[i]);
                    if (!o) continue;
                    o->SetParent(EntityOf(r.parents[i]), 1);
                    SendUINotification(UINotify::ScaleChanged, e, o);
                    o->SetParent(pivot, 1);
                }
            PanesVector(r.shown);
        }
    } else {
        for (size_t i = 0; i < r.objects.size(); ++i) {
            Qz3dEntity* o = EntityOf(r.objects[i]);
            if (!o) continue;
            WyVector now;
            o->GetScale(&now);
            // Measured against the object's own scale at the press: one object may have reached
            // its floor while the others go on shrinking.
            if (Allowed(now, r.factor, r.scales[i])) o->AddScale(&r.factor, r.keepChildren[i]);
            if (notify) SendUINotification(UINotify::ScaleChanged, e, o);
        }
        if (r.objects.size() == 1) {
            WyVector s(1, 1, 1);
            if (Qz3dEntity* o = EntityOf(r.objects[0])) o->GetScale(&s);
            PanesVector(s);
        } else {
            PanesNA();
        }
    }
    e->InvalidateLayoutViews();
}

class ScaleToolSteps final : public TransformTool {
    bool Start(CUIK3DEditor* e, CUIK3DLayoutView* view) override {
        ScaleRecord& r = ScaleState();
        FreeScaleArrays();
        if (!view->GetRenderContextId() || !GetHost()->GetNotificationCenter() || !GetHost()->GetActionManager())
            return false;
        r.pivot = EntityOf(e->m_temporaryObjectId) ? e->m_temporaryObjectId : 0;
        if (!r.pivot) return false;
        r.perObject = 0;
        AxisControls(view, true);
        // Set after the axis controls are shown, so that the first Check hides them again if the
        // uniform option is already chosen.
        r.modeSeen = -1;
        return true;
    }
    void Check(CUIK3DEditor* e, CUIK3DLayoutView* view) override { ControlUpdate(e, view); }
    void ShowReady(CUIK3DEditor* e) override { ReadyStatus(e); }
    TransformPress Press(CUIK3DEditor* e, CUIK3DLayoutView*, QzCamera*) override { return PressScale(e); }
    void Cancel(CUIK3DEditor* e) override { CancelScale(e); }
    void Release(CUIK3DEditor* e) override {
        // Notifies here when the steps did not; with real-time notifications on, listeners have
        // already heard of each step.
        ReattachScaled(e, e->m_settings.authorRealTimeNotifications == 0);
        FreeScaleArrays();
        ReadyStatus(e);
    }
    void Drag(CUIK3DEditor* e, CUIK3DLayoutView* view) override { StepScale(e, view); }
    int Close(CUIK3DEditor* e, CUIK3DLayoutView* view) override {
        // Ids left in the record mean a drag is still open, because Release and Cancel both empty
        // it. The objects keep the scale reached and no notification is sent.
        if (!ScaleState().objects.empty()) ReattachScaled(e, false);
        FreeScaleArrays();
        if (CUIKMenuButton* b = view->GetMenuButton(kLayoutScaleMenu)) b->SetCheck(0);
        AxisControls(view, false);
        PaintButtonsBox(view);
        return CloseViewTool(view);
    }
};

}  // namespace

// A missing view or an editor of another type ends in NothingDone. As with the Rotate tool, the
// static object holds no data; the drag lives in ScaleState.
int ScaleTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    auto* e = view ? dynamic_cast<CUIK3DEditor*>(view->GetEditor()) : nullptr;
    if (!e) return UIKResult::NothingDone;
    static ScaleToolSteps tool;
    return tool.Run(action, state, e, view);
}
