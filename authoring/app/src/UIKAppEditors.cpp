// The editor factory: editors by type name or by the GUID of their saved
// data, each with its default view in one of the main window's three panes,
// the look-ups over the list of open editors, and the preferences the
// application reads and writes together with every open editor's own.
#include <cstring>

#include "host/PermanentEditors.h"
#include "app/UIKApp.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKResult.h"

namespace {

// Named opens the row's viewName, Organizer adds two fixed views by name, and None leaves the
// editor without a view.
enum class DefaultView { Named, Organizer, None };

// viewName is null in rows that are not Named, so it may be read only after testing view.
struct EditorRow {
    const char* typeName;
    const char* viewName;
    DefaultView view;
};

// Matched in this order, exactly, letter case included.
const EditorRow kEditorRows[] = {
    {"3DEditor", "3D Layout", DefaultView::Named},
    {"SnapShots Editor", nullptr, DefaultView::None},
    {"Organizer", nullptr, DefaultView::Organizer},
    {"SchematicEditor", "Schematic ", DefaultView::Named},
    {"Level Editor", "Level View", DefaultView::Named},
    {"HTML Editor", "Online Reference", DefaultView::Named},
    {"CameraEditor", "Camera Setup", DefaultView::Named},
    {"LightEditor", "Light Setup", DefaultView::Named},
    {"CurveEditor", "Curve Setup", DefaultView::Named},
    {"FrameEditor", "Frame Setup", DefaultView::Named},
    {"3DObjectEditor", "3D Object Setup", DefaultView::Named},
    {"GroupEditor", "Group Setup", DefaultView::Named},
    {"TextureEditor", "Texture Setup", DefaultView::Named},
    {"MeshEditor", "Mesh Setup", DefaultView::Named},
    {"GridEditor", "Grid Setup", DefaultView::Named},
    {"Sound Editor", "Sound Setup", DefaultView::Named},
    {"Time Manager Editor", "Time Manager", DefaultView::Named},
    {"MaterialEditor", "Material Setup", DefaultView::Named},
    {"Sprite2DEditor", "2D Sprite Setup", DefaultView::Named},
    {"Sprite3DEditor", "3D Sprite Setup", DefaultView::Named},
    {"DataArray Editor", "Array Setup", DefaultView::Named},
    {"Watch Editor", "Watch View", DefaultView::Named},
    {"Attribut Manager Editor", "Attributes Manager", DefaultView::Named},
    {"Hierarchy Manager Editor", "Hierarchy View", DefaultView::Named},
};

// Leads from a GUID to a type name, which must be spelled exactly as in kEditorRows; otherwise
// BuildEditor finds no row and returns null.
struct GuidRow {
    QzGUID guid;
    const char* typeName;
};

// The editors whose saved data brings them back.
const GuidRow kGuidRows[] = {
    {{0x8C734F30u, 0x27967875u}, "Watch Editor"},        {{0x023E7DEEu, 0x46053B01u}, "CameraEditor"},
    {{0x023E7DEEu, 0x46053B02u}, "LightEditor"},         {{0x023E7DEEu, 0x46053B03u}, "CurveEditor"},
    {{0x023E7DEEu, 0x46053B04u}, "FrameEditor"},         {{0x023E7DEEu, 0x46053B05u}, "3DObjectEditor"},
    {{0x023E7DEEu, 0x46053B06u}, "TextureEditor"},       {{0x023E7DEEu, 0x46053B07u}, "MeshEditor"},
    {{0x75F150EFu, 0x085E607Bu}, "GridEditor"},          {{0x5D9D6874u, 0x4E6C1401u}, "Sound Editor"},
    {{0x0B417DBAu, 0x05574C47u}, "Time Manager Editor"}, {{0x023E7DEEu, 0x46053B08u}, "MaterialEditor"},
    {{0x023E7DEEu, 0x46053B09u}, "Sprite3DEditor"},      {{0x023E7DEEu, 0x46053B0Au}, "Sprite2DEditor"},
    {{0x023E7DEEu, 0x46053B0Bu}, "DataArray Editor"},
};

const EditorRow* FindRow(const char* typeName) {
    if (!typeName) return nullptr;
    for (const EditorRow& row : kEditorRows)
        if (std::strcmp(row.typeName, typeName) == 0) return &row;
    return nullptr;
}

// A null or empty name matches nothing, on either side, so a look-up for an empty name does not
// find an unnamed editor.
bool SameName(CUIKEditor* editor, const char* name) {
    const char* own = editor ? editor->GetName() : nullptr;
    return own && *own && name && std::strcmp(own, name) == 0;
}

template <typename F>
void ForEachEditor(CUIKList* editors, F&& call) {
    // Moves the list's own cursor, so a call made from here must not walk the same list this way;
    // the look-ups below go by index instead.
    editors->Rewind();
    for (void* e = editors->GetCurrent(); !editors->IsAtEnd(); e = editors->Next()) call(static_cast<CUIKEditor*>(e));
}

}  // namespace

// Reaches the engine options and the editors listed at this moment; one opened later is not
// covered.
void CUIKApp::LoadPreferences() {
    engineOptions_.Load();
    ForEachEditor(&editors_, [](CUIKEditor* e) { e->LoadPreferences(); });
}

void CUIKApp::SavePreferences() {
    engineOptions_.Save();
    ForEachEditor(&editors_, [](CUIKEditor* e) { e->SavePreferences(); });
}

// Resets the editors only. The engine options keep their values, and the save that follows in
// ReadInterfacePreferences writes them as they stand.
void CUIKApp::RestoreDefaultPreferences() {
    ForEachEditor(&editors_, [](CUIKEditor* e) { e->ResetPreferences(); });
}

CUIKFrame* CUIKApp::GetPaneFrame(int pane) const {
    if (!mainWindow_) return nullptr;
    switch (pane) {
    case 0:
        return mainWindow_->Get3DWindow();
    case 1:
        return mainWindow_->GetOrganizerWindow();
    // Pane 2, and any number other than 0 and 1, means the schematic window.
    default:
        return mainWindow_->GetSchematicWindow();
    }
}

int CUIKApp::CanCreateEditor(CUIKString typeName) {
    for (int i = 0; i < editors_.GetCount(); ++i) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetAt(i));
        // The first open editor of that name decides: a unique one forbids a second, another kind
        // allows it. With none open the answer is 1.
        if (SameName(editor, typeName)) return editor->IsUnique() ? 0 : 1;
    }
    return 1;
}

// Makes the editor, gives it its default view and lists it. Whether a second one is allowed is not
// asked here; CreateEditor does that beforehand.
CUIKEditor* CUIKApp::BuildEditor(const char* typeName, int pane) {
    const EditorRow* row = FindRow(typeName);
    if (!row) return nullptr;
    // A row whose editor's folder is not part of the program is absent.
    CUIKEditorConstructor make = FindEditorConstructor(row->typeName);
    CUIKEditor* editor = make ? make() : nullptr;
    if (!editor) return nullptr;
    CUIKFrame* frame = GetPaneFrame(pane);
    // Without a main window there is no frame: the editor is still made and listed, but gets no
    // view.
    if (frame) {
        if (row->view == DefaultView::Named) {
            if (CUIKView* view = editor->CreateView(row->viewName)) frame->AddView(editor, view);
        } else if (row->view == DefaultView::Organizer) {
            frame->AddViewByName(editor, "In Memory");
            frame->AddViewByName(editor, "Zelk Resources");
        }
    }
    AddEditor(editor);
    if (frame) frame->EraseBackground(nullptr);
    return editor;
}

// Adds two things to BuildEditor: the test for unique editors, and the change of the held editor
// when the type is the 3D layout or the snapshot editor.
CUIKEditor* CUIKApp::CreateEditor(CUIKString typeName, int pane, int) {
    if (!CanCreateEditor(typeName)) return nullptr;
    const char* name = typeName;
    const EditorRow* row = FindRow(name);
    if (!row) return nullptr;
    CUIKEditor** held = nullptr;
    // Tells whether the held editor carries the extra reference. Null means it does, since
    // CreatePermanentEditors takes one for the layout editor; the snapshot editor gets none there
    // and so needs a flag.
    int* heldRef = nullptr;
    if (std::strcmp(row->typeName, kUIK3DEditorType) == 0) {
        held = &layoutEditor_;
        heldRef = nullptr;
    } else if (std::strcmp(row->typeName, kUIKSnapShotEditorType) == 0) {
        held = &snapshotEditor_;
        heldRef = &snapshotHeldRef_;
    }
    CUIKEditor* editor = BuildEditor(name, pane);
    if (!editor || !held) return editor;
    // The held editor carries one reference more than the list's; the one
    // it replaces gives that reference back and stays in the list.
    if (*held && (!heldRef || *heldRef)) (*held)->Release();
    *held = editor;
    editor->AddRef();
    // From now on the field has a reference to give back. With the flag at 0, the first
    // replacement releases nothing and sets it to 1; the second releases the editor that the first
    // put in.
    if (heldRef) *heldRef = 1;
    return editor;
}

// A GUID outside the table gives null, as does a type whose constructor is absent.
CUIKEditor* CUIKApp::CreateEditorFromGuid(QzGUID guid, int pane, int) {
    for (const GuidRow& row : kGuidRows)
        if (row.guid == guid) return BuildEditor(row.typeName, pane);
    return nullptr;
}

// The first match in list order wins when several open editors share a name.
CUIKEditor* CUIKApp::GetEditor(CUIKString name) {
    for (int i = 0; i < editors_.GetCount(); ++i) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetAt(i));
        if (SameName(editor, name)) return editor;
    }
    return nullptr;
}

CUIKEditor* CUIKApp::GetEditorByGUID(QzGUID guid) {
    for (int i = 0; i < editors_.GetCount(); ++i) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetAt(i));
        if (editor && editor->GetGUID() == guid) return editor;
    }
    return nullptr;
}

// Returns 0 in every case, so a caller can't tell from it whether a view came up. A missing editor
// is created with its default view, and viewName plays no part then.
int CUIKApp::ShowEditorView(CUIKString editorName, CUIKString viewName, int pane, int reserved) {
    CUIKEditor* editor = GetEditor(editorName);
    if (!editor) {
        CreateEditor(editorName, pane, reserved);
        return 0;
    }
    CUIKFrame* frame = GetPaneFrame(pane);
    CUIKView* view = editor->GetView(viewName);
    // A view the editor does not have is not created here; nothing happens.
    if (frame && view) frame->ActivateView(view);
    return 0;
}

// Remembers the last answer, so that repeated questions about the same class don't walk the list
// again.
bool CUIKApp::HasEditors(std::uint32_t classId) {
    EditorsOfClass& kept = editorsOfClass_;
    // Holds for one class and one state of the list: asking about another class, or any counted
    // change to the list, starts a new search.
    if (kept.asOf == editorsChanged_ && kept.classId == classId) return kept.any;
    kept = EditorsOfClass{classId, editorsChanged_, false};
    for (int i = 0; i < editors_.GetCount() && !kept.any; ++i) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetAt(i));
        // Class 0 accepts any editor; otherwise the editor's class must derive from the given one.
        // The loop ends at the first match, as only yes or no is wanted.
        kept.any = editor && (classId == 0 || IsUIClassDerivedFrom(editor->GetClassID(), classId));
    }
    return kept.any;
}

// Appends to what the caller's list already holds and does not empty it first. The class test is
// the one HasEditors uses, so class 0 gives all open editors.
int CUIKApp::GetEditors(CUIKList* list, std::uint32_t classId) {
    if (!list) return UIKResult::NothingDone;
    for (int i = 0; i < editors_.GetCount(); ++i) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetAt(i));
        if (!editor) continue;
        if (classId == 0 || IsUIClassDerivedFrom(editor->GetClassID(), classId)) list->AddTail(editor);
    }
    return 0;
}
