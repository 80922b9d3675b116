// The mesh setup's two information boxes ("Mesh Info", "Geometry Info
// (Local)") and its two usage lists ("Used By": the entities of the current
// scene that use the mesh; "Materials Used"), with their menus.
#include <cstdio>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "host/EngineObjectHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "setups/mesh/MeshSetup.h"
#include "setups/base/SetupItems.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"

namespace {

// The name is the lookup key, so it must match the string BuildLines gave the label; a name that
// finds no item draws nothing. Drawing right after Show puts the label on the page without waiting
// for a repaint.
void ShowLabel(CUIKWindow* w, const char* name, CDC* dc) {
    if (CUIKGraphicItem* label = w->GetGraphicItem(name)) {
        label->Show();
        label->Draw(dc);
    }
}

// Values are found by control id, not by name, because BuildLines gives several of them the same
// name: "Count" stands for three items and "Pos" for two.
void ShowValue(CUIKWindow* w, UINT id, const char* text, CDC* dc) {
    if (CUIKGraphicItem* item = w->GetGraphicItem(id)) {
        item->SetText(text);
        item->Show();
        item->Draw(dc);
    }
}

// Builds the row as name, then class in brackets, such as "User (3D Entity)". snprintf cuts the
// text at 511 characters, so an overlong name is shortened instead of running past the buffer.
std::string RowText(QzObject* o) {
    char text[512];
    std::snprintf(text, sizeof text, "%s (%s)", static_cast<const char*>(GetObjectDisplayName(o)),
                  static_cast<const char*>(GetObjectClassDisplayName(o)));
    return text;
}

}  // namespace

// Works on the page's device context directly. The context is taken only when both the mesh and
// the window exist, so the one early return covers each missing piece, and whatever passes it must
// reach ReleaseDC at the end.
void MeshSetupView::ShowMeshInfo() {
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    CDC* dc = mesh && wnd ? wnd->GetDC() : nullptr;
    if (!dc) return;
    // The wipe has to come before the first label: it clears the whole box, so run later it would
    // take the fresh texts with it.
    setupitems::Wipe(w->GetGraphicItem("Mesh Info Box", 138), dc);
    const bool lines = mesh->GetLineMode() != 0;
    char text[32];
    ShowLabel(w, "Vertices:", dc);
    std::snprintf(text, sizeof text, "%d", mesh->GetVertexCount());
    ShowValue(w, kMeshVertices, text, dc);
    ShowLabel(w, lines ? "Lines:" : "Faces:", dc);
    // Both labels share one place: the other one stays out of every repaint.
    if (CUIKGraphicItem* other = w->GetGraphicItem(lines ? "Faces:" : "Lines:")) other->Hide();
    // One item serves both modes. A strip of two segments in line mode shows "2" beside "Lines:",
    // while a box in triangle mode shows "12" beside "Faces:".
    std::snprintf(text, sizeof text, "%d", lines ? mesh->GetLineCount() : mesh->GetFaceCount());
    ShowValue(w, kMeshFaces, text, dc);
    ShowLabel(w, "Channels:", dc);
    std::snprintf(text, sizeof text, "%d", mesh->GetChannelCount());
    ShowValue(w, kMeshChannels, text, dc);
    ShowLabel(w, "Type:", dc);
    ShowValue(w, kMeshType, lines ? "Line Mode" : "Triangle Mode", dc);
    wnd->ReleaseDC(dc);
}

// Follows the same order as ShowMeshInfo: take the context, wipe the box, draw each label with its
// value, release the context.
void MeshSetupView::ShowGeometryInfo() {
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* wnd = w ? w->GetWnd() : nullptr;
    CDC* dc = mesh && wnd ? wnd->GetDC() : nullptr;
    if (!dc) return;
    setupitems::Wipe(w->GetGraphicItem("Geometry Box", 138), dc);
    char text[128];
    ShowLabel(w, "Radius:", dc);
    // For a box with corners at (±1, ±2, ±3) the radius is the square root of 1 + 4 + 9, shown as
    // "3.74".
    std::snprintf(text, sizeof text, "%.2f", mesh->GetRadius());
    ShowValue(w, kMeshRadius, text, dc);
    WyBbox box;
    mesh->GetLocalBox(&box);
    ShowLabel(w, "BBox:", dc);
    std::snprintf(text, sizeof text, "Min: %.2f %.2f %.2f", box.Min.x, box.Min.y, box.Min.z);
    ShowValue(w, kMeshMin, text, dc);
    std::snprintf(text, sizeof text, "Max: %.2f %.2f %.2f", box.Max.x, box.Max.y, box.Max.z);
    ShowValue(w, kMeshMax, text, dc);
    WyVector center;
    mesh->GetBaryCenter(&center);
    ShowLabel(w, "Barycenter:", dc);
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", center.x, center.y, center.z);
    ShowValue(w, kMeshBarycenter, text, dc);
    wnd->ReleaseDC(dc);
}

// Rebuilds the list from the scene instead of patching it, so it suits both a page refresh and a
// changed entity. Each row carries the entity's id as its data; the editor's deletion handling and
// the row's menu find the object through that id.
void MeshSetupView::FillUsedByList() {
    QzScene* scene = QzGetCurrentScene();
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(kMeshUsedBy)) : nullptr;
    if (!scene || !mesh || !list) return;
    list->Clear();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return;
    // The result takes in derived classes as well: characters and cameras that use the mesh get
    // rows too.
    scene->ComputeObjectList(array, kSetupClass3dEntity, 1);
    int position = 0;
    for (array->Reset(); !array->EndOfList(); array->Next(), ++position) {
        auto* entity = static_cast<Qz3dEntity*>(array->GetData());
        // Entities with this flag bit get no row, even when they use the mesh.
        if (!entity || (entity->GetBeObjectFlags() & 0x400)) continue;
        bool uses = false;
        // The search stops at the first match, so an entity gets one row however often it holds
        // the mesh, and a match in second place counts as much as one in first.
        for (int i = 0; i < entity->GetMeshCount() && !uses; ++i) uses = entity->GetMesh(i) == mesh;
        if (uses) list->InsertItem(position, RowText(entity).c_str(), 0, static_cast<DWORD>(entity->GetID()));
    }
    // The array was created here and has to be deleted here; a new early return inside or after
    // the loop would leak it.
    DeleteQzObjectArray(array);
}

// Takes its rows from the mesh's own material list. A material used only by a channel is not among
// them, which is why the editor asks for channels separately when a material is deleted.
void MeshSetupView::FillMaterialsUsedList() {
    QzMesh* mesh = Edited();
    CUIKWindow* w = GetPageWindow();
    auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(kMeshMaterialsUsed)) : nullptr;
    if (!mesh || !list) return;
    list->Clear();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return;
    mesh->ComputeMaterialList(array);
    int position = 0;
    for (array->Reset(); !array->EndOfList(); array->Next(), ++position) {
        auto* material = static_cast<QzBeObject*>(array->GetData());
        if (!material || (material->GetBeObjectFlags() & 0x400)) continue;
        list->InsertItem(position, RowText(material).c_str(), 0, static_cast<DWORD>(material->GetID()));
    }
    DeleteQzObjectArray(array);
}

// Rebuilds the shared popup as a single item for the list that was clicked. A material needs only
// to be the one selected row; an entity must also still be found by its id, since its class
// supplies the words.
void MeshSetupView::UsageMenu(UINT listId) {
    CUIKWindow* w = GetPageWindow();
    auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(listId)) : nullptr;
    if (!list || !menu_) return;
    const int n = list->GetSelectedCount();
    bool enabled = n == 1;
    CUIKString text("Show Material Setup");
    if (listId == kMeshUsedBy) {
        text = "Show ";
        enabled = false;
        if (n == 1) {
            int item = -1;
            // The call writes into a single int, so it may be made only after the count was found
            // to be 1.
            list->GetSelectedItems(&item);
            QzObject* o = item >= 0 ? QzGetObject(static_cast<QZ_ID>(list->GetItemData(item))) : nullptr;
            if (o) {
                // The exact class is compared, not its ancestors. A camera matches no case and
                // gets plain "Show Setup", yet the item stays enabled.
                switch (o->GetClassID()) {
                case kSetupClass3dEntity:
                    text += "3D Entity ";
                    break;
                case kSetupClassBodyPart:
                    text += "Bodypart ";
                    break;
                case kSetupClassCharacter:
                    text += "Character ";
                    break;
                case kSetupClass3dObject:
                    text += "3D Object ";
                    break;
                default:
                    break;
                }
                enabled = true;
            }
        }
        text += "Setup";
    }
    // The menu object is reused from click to click, so the last item must go before the new one
    // is added.
    menu_->RemoveAllItems();
    menu_->AddItem(text, listId == kMeshUsedBy ? kMeshShowEntity : kMeshShowUsedMaterial, FALSE, FALSE, !enabled);
    POINT p{0, 0};
    ::GetCursorPos(&p);
    menu_->Track(p.x, p.y);
}

// Serves both the double click and the menu command. The command carries no row, so the selection
// is read again here, and the object is looked up again by id.
void MeshSetupView::OpenUsageSelection(UINT listId) {
    CUIKWindow* w = GetPageWindow();
    auto* list = w ? dynamic_cast<CUIKListCtrl*>(w->GetControl(listId)) : nullptr;
    if (!list || list->GetSelectedCount() != 1) return;
    int item = -1;
    list->GetSelectedItems(&item);
    QzObject* o = item >= 0 ? QzGetObject(static_cast<QZ_ID>(list->GetItemData(item))) : nullptr;
    CUIK3DEditorShortcuts* layout = GetLive3DLayout();
    if (o && layout) layout->OpenSetupForObject(o);
}
