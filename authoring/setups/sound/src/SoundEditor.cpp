// The sound setup's editor and view: identities, the dialog that fills the
// page, and the notifications passed on to it.
#include <cstdint>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "host/Notifications.h"
#include "setups/sound/SoundSetup.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"

namespace {

CUIKEditor* MakeSoundEditor() { return new SoundEditor; }
CUIKEditorRegistration gRegistration("Sound Editor", MakeSoundEditor);

Qz3dEntity* AsEntity(QzObject* object) {
    return object && QzIsChildClassOf(object, kSetupClass3dEntity) ? static_cast<Qz3dEntity*>(object) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- editor

SoundEditor::SoundEditor(CUIKEntitySet* edited, CUIKWindow* frame) : SetupEditor(edited, frame, kSoundEditorGuid) {
    SetClassID(UIK_CLASS_SOUNDEDITOR);
    SetName("Sound Editor");
    Observe({UINotify::ObjectCreated});
}

SoundEditor::~SoundEditor() {
    // A page's dialog asks this editor for its sound as its window goes: it
    // goes while the editor is whole, since the base editor releases the
    // views only after this part is gone.
    for (int i = 0; i < GetViewCount(); ++i)
        if (auto* view = dynamic_cast<SoundSetupView*>(GetView(i))) view->CloseView();
}

CUIKView* SoundEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Sound Setup")) return nullptr;
    auto* view = new SoundSetupView(this, nullptr, 65);
    view_ = view;
    GetViews()->AddTail(view);
    return view;
}

int SoundEditor::HandleNotification(CUIKNotification* n) {
    SetupEditor::HandleNotification(n);
    if (!n) return 0;
    auto* view = dynamic_cast<SoundSetupView*>(GetCurrentView());
    if (!view) return 0;
    switch (n->GetNotificationID()) {
    case UINotify::ObjectCreated:
        if (Qz3dEntity* entity = AsEntity(QzGetObject(NotificationId(n)))) view->OnEntityCreated(entity);
        break;
    case UINotify::ObjectChanged:
        if (Qz3dEntity* entity = AsEntity(QzGetObject(NotificationId(n)))) view->OnEntityRenamed(entity);
        break;
    case UINotify::PlacementChanged:
        if (Qz3dEntity* entity = AsEntity(NotificationObject(n))) view->OnEntityMoved(entity);
        break;
    case UINotify::ObjectsDeleted:
        // The object is gone: its id alone finds its entry.
        view->OnEntityDeleted(NotificationId(n));
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

SoundSetupView::SoundSetupView(CUIKEditor* editor, CUIKWindow* window, DWORD word) : SetupView(editor, window, word) {
    SetClassID(UIK_CLASS_SOUNDSETUPVIEW);
    SetName("Sound Setup");
    SetSubSetupMask(0);
    SetPageSize(0, 830, 350);
}

SoundSetupView::~SoundSetupView() { DropDialog(); }

void SoundSetupView::DropDialog() {
    SoundPropertiesDialog* dialog = dialog_;
    dialog_ = nullptr;
    if (!dialog) return;
    // The dialog's WM_DESTROY ends a running preview.
    if (dialog->GetSafeHwnd() && ::IsWindow(dialog->GetSafeHwnd())) dialog->DestroyWindow();
    delete dialog;
}

int SoundSetupView::InitializeView() {
    if (GetWindow()) SetupView::InitializeView();
    return 0;
}

int SoundSetupView::CloseView() {
    DropDialog();
    CUIKView::CloseView();
    return 0;
}

int SoundSetupView::RedrawSelection() { return CUIKView::RedrawSelection(); }
int SoundSetupView::Redraw() { return CUIKView::Redraw(); }

LRESULT SoundSetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    QzObject* sound = nullptr;
    if (!GetEditedObject(&sound, kSoundClassSound)) return 0;
    if (message == WM_SIZE) LayoutLines();
    SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
    return 0;
}

int SoundSetupView::BuildLines() {
    CUIKWindow* page = GetPageWindow();
    CWnd* pageWnd = page ? page->GetWnd() : nullptr;
    if (!pageWnd || !pageWnd->GetSafeHwnd()) return 0;
    // The old dialog's window went with the old page window; the object is
    // dropped with it and never used again.
    DropDialog();
    dialog_ = new SoundPropertiesDialog(nullptr, static_cast<SoundEditor*>(GetEditor()));
    dialog_->Create(kSoundDialogTemplate, pageWnd);
    dialog_->ShowWindow(SW_SHOW);
    return 0;
}

int SoundSetupView::RefreshValues() {
    if (dialog_) dialog_->RefreshFromSound();
    return 0;
}

void SoundSetupView::OnEntityCreated(Qz3dEntity* entity) {
    if (dialog_) dialog_->AddEntityToList(entity);
}

void SoundSetupView::OnEntityRenamed(Qz3dEntity* entity) {
    if (dialog_) dialog_->RenameEntityInList(entity);
}

void SoundSetupView::OnEntityDeleted(QZ_ID id) {
    if (dialog_) dialog_->RemoveEntityFromList(id);
}

void SoundSetupView::OnEntityMoved(Qz3dEntity* entity) {
    if (dialog_) dialog_->OnEntityMoved(entity);
}
