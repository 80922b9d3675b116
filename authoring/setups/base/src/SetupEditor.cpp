// The setup editor base: object ids, typed look-ups and the notifications
// every setup shares.
#include "setups/base/SetupEditor.h"

#include <cstdint>
#include <cstdio>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "host/Notifications.h"
#include "host/PreviewBitmaps.h"
#include "setups/base/SetupView.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit/UIKWindow.h"

namespace {

// Shown in the snapshot item when GetPreviewBitmap has no bitmap for the opened object.
constexpr UINT kDefaultSnapshotBitmap = 835;

QzObject* Resolve(QZ_ID id) { return id ? QzGetObject(id) : nullptr; }

// Returns 1 with *out set when the id resolves to an object that passes the class test. Otherwise
// it returns 0, and a non-null out is left holding null.
int GetTyped(QZ_ID id, QzObject** out, QZ_CLASSID classId) {
    if (!out) return 0;
    *out = Resolve(id);
    if (!*out) return 0;
    if (QzIsChildClassOf(*out, classId)) return 1;
    *out = nullptr;
    return 0;
}

void SetEditText(CUIKWindow* window, UINT id, const char* text) {
    if (!window) return;
    if (auto* edit = dynamic_cast<CUIKEdit*>(window->GetControl(id))) edit->SetText(text ? text : "");
}

}  // namespace

QzObject* NotificationObject(CUIKNotification* n) { return n ? static_cast<QzObject*>(n->GetData()) : nullptr; }

// ObjectChanged carries an object id in the value of its data pointer, not an address, so the
// pointer is turned back into a number here.
QZ_ID NotificationId(CUIKNotification* n) {
    return n ? static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(n->GetData())) : 0;
}

SetupEditor::SetupEditor(CUIKEntitySet* edited, CUIKWindow* frame, QzGUID guid) : CUIKEditor(guid, edited, frame) {
    SetClassID(UIK_CLASS_SETUPEDITOR);
    Observe({UINotify::SetupOpened, UINotify::ObjectChanged, UINotify::ObjectDeleting, UINotify::ObjectsDeleted,
             UINotify::PlacementChanged, UINotify::OrientationChanged, UINotify::ScaleChanged, UINotify::SetupRefresh});
}

SetupEditor::~SetupEditor() = default;

// Does nothing when the host has no notification center; such an editor is simply not registered.
void SetupEditor::Observe(std::initializer_list<std::uint32_t> ids) {
    CUIKNotificationCenter* center = GetHost()->GetNotificationCenter();
    if (!center) return;
    for (std::uint32_t id : ids) center->AddObserver(this, id);
}

// Keeps the id instead of the pointer, so later uses look the object up again and must cope with
// null. Passing null stores 0, which Resolve answers with null without a look-up.
void SetupEditor::SetEditedObject(QzObject* object) { edited_ = object ? object->GetID() : 0; }
void SetupEditor::SetViewedObject(QzObject* object) { viewed_ = object ? object->GetID() : 0; }
int SetupEditor::GetEditedObject(QzObject** out, QZ_CLASSID classId) { return GetTyped(edited_, out, classId); }
int SetupEditor::GetViewedObject(QzObject** out, QZ_CLASSID classId) { return GetTyped(viewed_, out, classId); }

// "Cube" becomes "Cube Position", and null becomes " Position". BuildTransformLines uses this text
// as the name of the label item and ShowGroup finds the label by it, so both must see the same
// title.
void SetupEditor::SetViewedObjectTitle(const char* name) {
    viewedTitle_ = name ? name : "";
    viewedTitle_ += " Position";
}

SetupView* SetupEditor::GetSetupView(int index) {
    return dynamic_cast<SetupView*>(static_cast<CUIKView*>(GetViews()->GetAt(index)));
}

// Brings the views to the given page; a number other than the three known pages is ignored.
void SetupEditor::ActivateSubSetup(int page) {
    if (page != kPageParameter && page != kPageText && page != kPageAttribute) return;
    for (int i = 0; i < GetSetupViewCount(); ++i) {
        SetupView* view = GetSetupView(i);
        if (!view) continue;
        // A view already on the page is not switched again, only its tab button is set. The tab
        // buttons have consecutive ids in page order, starting at kIdFirstTab.
        if (view->GetCurrentPage() == page) {
            CUIKWindow* w = view->GetWindow();
            if (auto* tab = w ? dynamic_cast<CUIKButton*>(w->GetControl(kIdFirstTab + page)) : nullptr)
                tab->SetCheck(1);
            continue;
        }
        view->ShowSubSetup(page);
    }
}

namespace {

// Shows the opened object's name and snapshot and brings the view's page up
// to date; false when no drawing context is left for the snapshot.
bool ShowOpenedSetup(SetupView* view, QzObject* object) {
    CUIKWindow* w = view->GetWindow();
    SetEditText(w, kIdName, object->GetName());
    if (CUIKGraphicItem* snapshot = w ? w->GetGraphicItem(kIdSnapshot) : nullptr) {
        if (CBitmap* preview = GetPreviewBitmap(object->GetID()))
            snapshot->SetBitmap(preview, 0);
        else
            snapshot->SetBitmap(static_cast<int>(kDefaultSnapshotBitmap));
        CWnd* wnd = w->GetWnd();
        CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
        // Leaving here skips the title and page refresh below, and the false result makes
        // HandleNotification stop before the remaining views.
        if (!dc) {
            PrintStatus(kResourcesLow, 1);
            return false;
        }
        snapshot->Draw(dc);
        wnd->ReleaseDC(dc);
    }
    view->UpdateContextTitle();
    switch (view->GetCurrentPage()) {
    case kPageParameter:
        view->RefreshValues();
        break;
    case kPageText:
        view->RefreshTextPage();
        break;
    case kPageAttribute:
    case -1:
        // A view on the attribute page or on page -1 is moved to the parameter page. The order
        // matters: BuildLines puts its items into the page window, and RefreshValues writes into
        // the edits that BuildLines made.
        view->SelectSubSetup(kPageParameter);
        view->BuildLines();
        view->RefreshValues();
        break;
    default:
        break;
    }
    return true;
}

// The window of the view's parameter page, or null when another page shows.
CUIKWindow* ParameterPageWindow(SetupView* view) {
    // Accepts a null view, which lets callers pass the result of GetSetupView unchecked.
    return view && view->GetCurrentPage() == kPageParameter ? view->GetPageWindow() : nullptr;
}

// Writes three values into the consecutive edit fields from `first` on.
void SetTripleText(CUIKWindow* page, UINT first, const float (&values)[3], float factor) {
    // With first = 31 the fields 31, 32 and 33 receive values[0], values[1] and values[2], each
    // multiplied by factor.
    for (UINT k = 0; k < 3; ++k) SetEditText(page, first + k, FormatValue(values[k] * factor));
}

void RefreshSetupPage(SetupView* view) {
    view->RefreshSnapshot();
    if (view->GetCurrentPage() == kPageParameter)
        view->RefreshValues();
    else if (view->GetCurrentPage() == kPageText)
        view->RefreshTextPage();
    else if (view->GetCurrentPage() == kPageAttribute)
        if (CUIKSetupAttributePage* attributes = GetSetupAttributePage()) attributes->Refresh(view);
}

}  // namespace

// Decides whether a notification matters to this editor; n must not be null. The data pointer is
// compared but not dereferenced, because for ObjectChanged it holds an id. The test of viewed_
// against 0 keeps a notification with empty data from matching an editor that has no viewed
// object; edited_ needs no such test, since HandleNotification has already resolved it.
bool SetupEditor::Concerns(CUIKNotification* n, QzObject* object, QzObject* viewed) const {
    const std::uint32_t id = n->GetNotificationID();
    QzObject* data = NotificationObject(n);
    return id == UINotify::SetupRefresh || (data && (data == object || data == viewed)) ||
           (id == UINotify::ObjectChanged &&
            (NotificationId(n) == edited_ || (viewed_ && NotificationId(n) == viewed_)));
}

// The caller must have checked that data is a 3D entity, because it is cast without a test.
void SetupEditor::ShowPlacement(QzObject* object, QzObject* viewed, QzObject* data) {
    WyVector p(0.0f, 0.0f, 0.0f);
    static_cast<Qz3dEntity*>(data)->GetPosition(&p, nullptr);
    // Fields 28 to 30 belong to the edited object, 41 to 43 to the viewed one. If both are the
    // same object, the edited fields win.
    const UINT first = data == object ? 28 : (data == viewed ? 41 : 0);
    if (!first) return;
    const float values[3] = {p.x, p.y, p.z};
    for (int i = 0; i < GetSetupViewCount(); ++i)
        if (CUIKWindow* page = ParameterPageWindow(GetSetupView(i))) SetTripleText(page, first, values, 1.0f);
}

void SetupEditor::ShowOrientation(QzObject* object) {
    WyMatrix m;
    static_cast<Qz3dEntity*>(object)->GetWorldMatrix(m);
    float a[3] = {0.0f, 0.0f, 0.0f};
    Wy3DMatrixToEulerAngles(&m, &a[0], &a[1], &a[2]);
    for (int i = 0; i < GetSetupViewCount(); ++i) {
        SetupView* view = GetSetupView(i);
        if (!view) continue;
        // The cache takes the angles in radians, even for a view that shows another page; the
        // fields below get them multiplied by 57.295776, so 1.5708 appears as about 90 degrees.
        view->SetCachedAngles(a[0], a[1], a[2]);
        if (CUIKWindow* page = ParameterPageWindow(view)) SetTripleText(page, 31, a, 57.295776f);
    }
}

// Returns 0 on every path. Nothing is handled once the edited object no longer resolves, and
// Concerns then drops notifications about unrelated objects.
int SetupEditor::HandleNotification(CUIKNotification* n) {
    if (!n) return 0;
    QzObject* object = Resolve(edited_);
    if (!object) return 0;
    QzObject* viewed = Resolve(viewed_);
    const bool entity = QzIsChildClassOf(object, kSetupClass3dEntity) != 0;
    if (!Concerns(n, object, viewed)) return 0;
    QzObject* data = NotificationObject(n);
    const int count = GetSetupViewCount();
    switch (n->GetNotificationID()) {
    case UINotify::SetupOpened:
        for (int i = 0; i < count; ++i) {
            SetupView* view = GetSetupView(i);
            if (view && !ShowOpenedSetup(view, object)) return 0;
        }
        break;
    case UINotify::ObjectChanged:
        // A change of the viewed object also passes Concerns, but the name field belongs to the
        // edited object.
        if (NotificationId(n) != edited_) break;
        for (int i = 0; i < count; ++i) {
            SetupView* view = GetSetupView(i);
            // The view that sent the notification is passed over, so its name field is not
            // overwritten by its own change.
            if (view && view != n->GetSender()) SetEditText(view->GetWindow(), kIdName, object->GetName());
        }
        break;
    case UINotify::PlacementChanged:
        // The class test guards the cast in ShowPlacement.
        if (data && QzIsChildClassOf(data, kSetupClass3dEntity)) ShowPlacement(object, viewed, data);
        break;
    case UINotify::OrientationChanged:
        if (entity) ShowOrientation(object);
        break;
    case UINotify::ScaleChanged:
        if (!entity) break;
        for (int i = 0; i < count; ++i) {
            SetupView* view = GetSetupView(i);
            // Also filters out a null view, which the two calls below rely on. World size is
            // computed from the scale, so both groups are refreshed.
            if (!ParameterPageWindow(view)) continue;
            view->RefreshScaleValues();
            view->RefreshWorldSizeValues();
        }
        break;
    case UINotify::SetupRefresh:
        for (int i = 0; i < count; ++i)
            if (SetupView* view = GetSetupView(i)) RefreshSetupPage(view);
        break;
    default:
        break;
    }
    return 0;
}
