// The deletor: the question before objects are deleted and the deletion of
// an object with its dependents.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzTexture.h"
#include "host/DialogFrame.h"
#include "host/GlobalHelpers.h"
#include "host/ObjectCopierDeletor.h"
#include "host/Host.h"
#include "sys/prefetch.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKStatusBar.h"
#include "zelk_ids.h"

namespace {

// Which boxes of the question are a choice.
constexpr int kMaskMesh = 0x1;
constexpr int kMaskMaterials = 0x2;
constexpr int kMaskTextures = 0x4;

bool IsKindOf(QzObject* object, QZ_CLASSID cid) { return object && QzIsChildClassOf(object, cid); }

using sys::AskFor;

// A deletion of many objects reads, for each one, memory no cache holds any
// more: the object, its mesh, its render engine twin, one after the other.
// Those of the deletions a few steps ahead are asked for while this one
// runs, so that their reads overlap: the object `far` ahead first, then,
// once it has come, what the object `near` ahead leads to.
void AskAhead(QZ_ID near, QZ_ID far) {
    if (QzObject* o = far ? QzGetObject(far) : nullptr) AskFor(o, sizeof(Qz3dEntity));
    QzObject* o = near ? QzGetObject(near) : nullptr;
    if (!IsKindOf(o, QZCID_3DENTITY)) return;
    auto* entity = static_cast<Qz3dEntity*>(o);
    if (WyObject* twin = entity->GetWyMoveable()) AskFor(twin, 256);
    if (QzObject* mesh = QzGetObject(entity->GetCurrentMeshId())) AskFor(mesh, sizeof(QzMesh));
}

}  // namespace

bool IsKeptByDeletor(QzObject* object) {
    if (!object) return true;
    return IsKindOf(object, QZCID_BEOBJECT) &&
           (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL);
}

// ---------------------------------------------------------------- the question

DeleteObjectsDialog::DeleteObjectsDialog(CWnd* parent) : CDialog(IDD, parent) {}

BOOL DeleteObjectsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    ::CheckDlgButton(m_hWnd, IDC_DELETE_MESH, deleteMesh ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_DELETE_MATERIALS, deleteMaterials ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_DELETE_TEXTURES, deleteTextures ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemText(m_hWnd, IDC_DELETE_OBJECT_NAME, name_);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE_MESH), (mask_ & kMaskMesh) != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE_MATERIALS), (mask_ & kMaskMaterials) != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE_TEXTURES), (mask_ & kMaskTextures) != 0);
    // What is no choice goes with the object: checked, out of sight.
    if (!(mask_ & kMaskMesh)) {
        ::CheckDlgButton(m_hWnd, IDC_DELETE_MESH, BST_CHECKED);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DELETE_MESH), SW_HIDE);
    }
    if (!(mask_ & kMaskMaterials)) {
        ::CheckDlgButton(m_hWnd, IDC_DELETE_MATERIALS, BST_CHECKED);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DELETE_MATERIALS), SW_HIDE);
    }
    ApplyEnableRules();
    return TRUE;
}

void DeleteObjectsDialog::ApplyEnableRules() {
    const bool mesh = ::IsDlgButtonChecked(m_hWnd, IDC_DELETE_MESH) == BST_CHECKED;
    const bool materials = ::IsDlgButtonChecked(m_hWnd, IDC_DELETE_MATERIALS) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE_MATERIALS), mesh);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DELETE_TEXTURES), mesh && materials);
}

BOOL DeleteObjectsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == IDC_DELETE_MESH || id == IDC_DELETE_MATERIALS)) {
        ApplyEnableRules();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void DeleteObjectsDialog::OnOK() {
    deleteMesh = ::IsDlgButtonChecked(m_hWnd, IDC_DELETE_MESH) == BST_CHECKED;
    deleteMaterials = ::IsDlgButtonChecked(m_hWnd, IDC_DELETE_MATERIALS) == BST_CHECKED;
    deleteTextures = ::IsDlgButtonChecked(m_hWnd, IDC_DELETE_TEXTURES) == BST_CHECKED;
    CDialog::OnOK();
}

void DeleteObjectsDialog::OnNcPaint() { PaintDialogFrame(this); }

BOOL DeleteObjectsDialog::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

HBRUSH DeleteObjectsDialog::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }

// ---------------------------------------------------------------- deleting

int CUIKQzObjectDeletor::DeleteObjects(QzObjectArray* objects, CUIKObject* sender, int notify, int engineNotify) {
    if (!objects || objects->ListEmpty()) return 0;
    std::optional<CWaitCursor> wait(std::in_place);
    // Deleting one object deletes others of the array: ids first, each
    // resolved when its turn comes.
    std::vector<QZ_ID> ids;
    ids.reserve(static_cast<std::size_t>(objects->GetCount()));
    for (objects->Reset(); !objects->EndOfList(); objects->Next()) ids.push_back(objects->GetDataId());
    const bool several = ids.size() > 1;

    int mask = 0;
    for (QZ_ID id : ids) {
        QzObject* object = QzGetObject(id);
        if (IsKindOf(object, QZCID_3DENTITY)) {
            mask = kMaskMesh | kMaskMaterials | kMaskTextures;
            break;
        }
        if (IsKindOf(object, QZCID_MESH)) mask |= kMaskMaterials | kMaskTextures;
        if (IsKindOf(object, QZCID_MATERIAL)) mask |= kMaskTextures;
    }

    bool asked = false;
    // Each deletion prints its line; the status line is drawn as the work
    // goes and at its end, not once a line.
    std::optional<CUIKStatusBatch> lines;
    // One line's room for all of them.
    std::string line;
    constexpr std::size_t kNear = 2, kFar = 4;
    for (std::size_t at = 0; at < ids.size(); ++at) {
        const QZ_ID id = ids[at];
        AskAhead(at + kNear < ids.size() ? ids[at + kNear] : 0, at + kFar < ids.size() ? ids[at + kFar] : 0);
        QzObject* object = QzGetObject(id);
        if (!object || object->GetClassID() == QZCID_LEVEL) continue;
        if (!asked && mask) {
            // The question waits for the user, not the program: the arrow
            // shows everywhere while it is asked, the wait cursor again for
            // the work after the answer.
            wait.reset();
            DeleteObjectsDialog dialog(GetHost()->GetMainFrameWnd());
            const char* name = object->GetName();
            dialog.SetName(several ? "Multi Selection" : (name ? name : ""));
            dialog.SetMask(mask);
            dialog.deleteMesh = deleteMesh;
            dialog.deleteMaterials = deleteMaterials;
            dialog.deleteTextures = deleteTextures;
            if (dialog.DoModal() != IDOK) return 0;
            deleteMesh = dialog.deleteMesh;
            deleteMaterials = dialog.deleteMaterials;
            deleteTextures = dialog.deleteTextures;
            // What the question covered is drawn again before the work.
            if (CWnd* frame = GetHost()->GetMainFrameWnd(); frame && frame->GetSafeHwnd()) frame->UpdateWindow();
            wait.emplace();
        }
        asked = true;
        if (!lines) lines.emplace();
        // An object the engine keeps for another one's use stays: it is
        // not announced as deleted.
        if (!IsKeptByDeletor(object)) {
            const char* name = object->GetName();
            line.assign("Object Deleted : ").append(name ? name : "");
            PrintStatus(line.c_str(), 0);
        }
        DeleteObject(object, 1, sender, notify, engineNotify);
    }
    return 1;
}

void CUIKQzObjectDeletor::DeleteObject(QzObject* object, int, CUIKObject* sender, int notify, int engineNotify) {
    if (IsKeptByDeletor(object)) return;
    switch (object->GetClassID()) {
    case QZCID_BEHAVIOR: {
        auto* behavior = static_cast<QzBehavior*>(object);
        if (QzBeObject* owner = behavior->GetOwner()) {
            if (behavior->GetType() == QZBEHAVIOR_TYPE_SCRIPT)
                owner->RemoveScript(behavior->GetID());
            else
                owner->RemoveBehavior(behavior->GetID());
        }
        break;
    }
    case QZCID_MATERIAL:
        DeleteMaterial(static_cast<QzMaterial*>(object), 1, sender, notify, engineNotify);
        return;
    case QZCID_TEXTURE:
        DeleteTexture(static_cast<QzTexture*>(object), 1, sender);
        return;
    case QZCID_MESH:
    case QZCID_PATCHMESH:
        DeleteMesh(static_cast<QzMesh*>(object), 1, sender, notify, engineNotify);
        return;
    case QZCID_TARGETCAMERA:
        DeleteEngineObject(static_cast<QzTargetCamera*>(object)->GetTarget(), sender, 1, 1);
        break;
    case QZCID_TARGETLIGHT:
        DeleteEngineObject(static_cast<QzTargetLight*>(object)->GetTarget(), sender, 1, 1);
        break;
    case QZCID_SPRITE3D:
        if (QzMaterial* material = static_cast<QzSprite3D*>(object)->GetMaterial())
            DeleteMaterial(material, 0, sender, notify, engineNotify);
        break;
    case QZCID_CHARACTER: {
        auto* character = static_cast<QzCharacter*>(object);
        for (int i = 0; i < character->GetBodyPartCount(); ++i) {
            QzBodyPart* part = character->GetBodyPart(i);
            if (QzMesh* mesh = part ? part->GetCurrentMesh() : nullptr)
                DeleteMesh(mesh, 0, sender, notify, engineNotify);
        }
        break;
    }
    case QZCID_3DOBJECT:
        if (QzMesh* mesh = static_cast<Qz3dEntity*>(object)->GetCurrentMesh())
            DeleteMesh(mesh, 0, sender, notify, engineNotify);
        break;
    default:
        break;
    }
    DeleteEngineObject(object, sender, 1, 1);
}

void CUIKQzObjectDeletor::DeleteMesh(QzMesh* mesh, int explicitDelete, CUIKObject* sender, int notify,
                                     int engineNotify) {
    // Without an option the mesh, its materials and their textures all stay:
    // nothing to look through.
    if (!explicitDelete && !deleteMesh && !deleteMaterials && !deleteTextures) return;
    QzObjectArray* materials = CreateQzObjectArray();
    mesh->ComputeMaterialList(materials);
    std::vector<QZ_ID> ids;
    for (materials->Reset(); !materials->EndOfList(); materials->Next()) ids.push_back(materials->GetDataId());
    DeleteQzObjectArray(materials);
    for (QZ_ID id : ids) {
        QzObject* material = QzGetObject(id);
        if (IsKindOf(material, QZCID_MATERIAL))
            DeleteMaterial(static_cast<QzMaterial*>(material), 0, sender, notify, engineNotify);
    }
    if (explicitDelete || deleteMesh) DeleteEngineObject(mesh, sender, notify, engineNotify);
}

void CUIKQzObjectDeletor::DeleteMaterial(QzMaterial* material, int explicitDelete, CUIKObject* sender, int notify,
                                         int engineNotify) {
    if (QzTexture* texture = material->GetTexture()) DeleteTexture(texture, 0, sender);
    if (explicitDelete || deleteMaterials) DeleteEngineObject(material, sender, notify, engineNotify);
}

void CUIKQzObjectDeletor::DeleteTexture(QzTexture* texture, int explicitDelete, CUIKObject* sender) {
    if (explicitDelete || deleteTextures) DeleteEngineObject(texture, sender, 1, 1);
}
