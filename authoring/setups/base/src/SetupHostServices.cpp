// The setup editors answering the application's 3D layout host.
#include "setups/base/SetupHostServices.h"

#include "Qz2/QzObject.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "setups/base/SetupEditor.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKList.h"

namespace {

// Installed through SetGridSetupHooks and null until then, so calls through it are guarded by a
// null test.
CUIKGridSetupHooks* gGridHooks = nullptr;

// Gives null for a null editor as well as for one that is not a SetupEditor.
SetupEditor* SetupOf(CUIKEditor* editor) { return dynamic_cast<SetupEditor*>(editor); }
SetupEditor* SetupOf(CUIKView* view) { return view ? SetupOf(view->GetEditor()) : nullptr; }

QZ_ID IdOf(QzObject* o) { return o ? o->GetID() : 0; }

// The grid editor's current view brought forward and filled from the grid.
void ShowGridIn(CUIKEditor* editor, QzObject* grid) {
    CUIKView* view = editor ? editor->GetCurrentView() : nullptr;
    if (!view) return;
    view->ActivateTab();
    if (gGridHooks && grid) gGridHooks->FillFromGrid(editor, grid);
}

class SetupEditorHostServices : public CUIKSetupHostServices {
public:
    // Returns 1 only when a new editor was made. Reusing an editor that already edits the object
    // returns 0, just as a null object or a failed creation does. On reuse, second and announcer
    // are ignored.
    int OpenSetupEditor(const char* name, std::uint32_t editorClass, std::uint32_t viewClass, QzObject* object,
                        QzObject* second, int page, CUIKObject* announcer) override {
        if (!object) return 0;
        CUIKList editors;
        GetHost()->GetEditors(&editors, editorClass);
        SetupEditor* shown = nullptr;
        for (editors.Rewind(); !editors.IsAtEnd() && !shown; editors.Next()) {
            SetupEditor* s = SetupOf(static_cast<CUIKEditor*>(editors.GetCurrent()));
            QzObject* edited = nullptr;
            if (s && s->GetEditedObject(&edited, kSetupClassBeObject) && edited == object) shown = s;
        }
        // Empties the local list; shown still points to the editor found.
        editors.RemoveAll();
        if (shown) {
            for (int i = 0; i < shown->GetViewCount(); ++i)
                if (CUIKView* v = shown->GetView(i); v && v->GetClassID() == viewClass) v->ActivateTab();
            shown->ActivateSubSetup(page);
            return 0;
        }
        SetupEditor* made = SetupOf(name ? GetHost()->CreateEditor(name, 2, -1) : nullptr);
        if (!made) return 0;
        // The objects must be set before SetupOpened goes out, because HandleNotification drops
        // notifications while no edited object resolves.
        made->SetEditedObject(object);
        if (second) made->SetViewedObject(second);
        if (announcer) SendUINotification(UINotify::SetupOpened, announcer, object);
        // Comes after the announcement, since the handling of SetupOpened can itself select the
        // parameter page.
        made->ActivateSubSetup(page);
        return 1;
    }

    void GetSetupObjects(CUIKEditor* setup, QZ_ID* a, QZ_ID* b) override {
        // Zeroed first, so that the early returns and failed look-ups below leave 0 behind. Either
        // output pointer may be null.
        if (a) *a = 0;
        if (b) *b = 0;
        if (!setup) return;
        if (setup->GetGUID() == kSetupGridEditorGuid) {
            // A grid editor reports one object, so b stays 0.
            if (a && gGridHooks) *a = IdOf(gGridHooks->GetEditedGrid(setup));
            return;
        }
        SetupEditor* s = SetupOf(setup);
        if (!s) return;
        QzObject* o = nullptr;
        if (a && s->GetEditedObject(&o, kSetupClassBeObject)) *a = IdOf(o);
        if (b && s->GetViewedObject(&o, kSetupClassBeObject)) *b = IdOf(o);
    }

    // Returns true as soon as the editor exists, whatever its type. For a grid editor b is not
    // used; for a setup editor a null object clears the stored id.
    bool RestoreSetup(QzGUID guid, QzObject* a, QzObject* b) override {
        CUIKEditor* editor = GetHost()->CreateEditorFromGuid(guid, 2, -1);
        if (!editor) return false;
        if (guid == kSetupGridEditorGuid) {
            ShowGridIn(editor, a);
        } else if (SetupEditor* s = SetupOf(editor)) {
            s->SetEditedObject(a);
            s->SetViewedObject(b);
        }
        return true;
    }

    QzObject* GetSetupEditedObject(CUIKView* view) override {
        QzObject* edited = nullptr;
        if (SetupEditor* s = SetupOf(view)) s->GetEditedObject(&edited, kSetupClassBeObject);
        return edited;
    }

    void SetSetupObjects(CUIKView* view, QzObject* a, QzObject* b) override {
        SetupEditor* s = SetupOf(view);
        if (!s) return;
        s->SetEditedObject(a);
        s->SetViewedObject(b);
    }

    void ClearSetupSecondObject(CUIKEditor* setup) override {
        if (SetupEditor* s = SetupOf(setup)) s->SetViewedObject(nullptr);
    }

    void ShowGridSetup(QzObject* grid) override {
        // An existing grid editor is reused before a new one is made. ShowGridIn copes with null
        // if the creation fails too.
        CUIKEditor* editor = GetHost()->GetEditor(kSetupGridEditorType);
        if (!editor) editor = GetHost()->CreateEditor(kSetupGridEditorType, 2, -1);
        ShowGridIn(editor, grid);
    }
};

SetupEditorHostServices gServices;

}  // namespace

// Returns the hooks that were installed before, so a caller can put them back. The pointer is
// stored without taking ownership.
CUIKGridSetupHooks* SetGridSetupHooks(CUIKGridSetupHooks* hooks) {
    CUIKGridSetupHooks* previous = gGridHooks;
    gGridHooks = hooks;
    return previous;
}

CUIKGridSetupHooks* GetGridSetupHooks() { return gGridHooks; }

// Points to a static object, so the caller must not delete it.
CUIKSetupHostServices* GetSetupEditorHostServices() { return &gServices; }
