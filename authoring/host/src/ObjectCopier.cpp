// The copier: the copy options dialog and the copy of an object with its
// dependents, scripts and attributes.
#include <string>
#include <utility>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzTexture.h"
#include "host/DialogFrame.h"
#include "host/Notifications.h"
#include "host/ObjectCopierDeletor.h"
#include "mfc/afxctl_std.h"
#include "mfc/afxdlg.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// Notifications of the schematic editor: a script's graph goes into its
// interface chunk before it is copied, and is rebuilt for the copy.

// The object's own copy, named after it with ".Copy" appended; null when
// the engine could not make it.
QzObject* MakeCopy(QzObject* object, const std::string& name) {
    // The copy is neither attached to anything nor put into a result array here; the callers do
    // that, most of them through Finish.
    if (!object) return nullptr;
    // CreateCopy takes the name as writable characters, so it gets a buffer of its own instead of
    // the caller's constant string.
    std::string text = name;
    QzObject* copy = nullptr;
    if (object->CreateCopy(text.data(), &copy) != QZ_OK) return nullptr;
    return copy;
}

// "Box" becomes "Box.Copy", a copy of that "Box.Copy.Copy", and an object without a name gives
// ".Copy".
std::string CopyName(QzObject* object) {
    const char* name = object->GetName();
    return std::string(name ? name : "") + ".Copy";
}

// True for derived classes as well, and false for null, so callers need no test of their own.
bool Is(QzObject* object, QZ_CLASSID cid) { return object && QzIsChildClassOf(object, cid); }

// Null for an object that cannot carry scripts or attributes; CopyScripts and CopyAttributes use
// that to leave such objects alone.
QzBeObject* AsBeObject(QzObject* object) {
    return Is(object, QZCID_BEOBJECT) ? static_cast<QzBeObject*>(object) : nullptr;
}

// Sets an option for a scope and puts the old value back after it.
class OptionStandIn {
public:
    // std::exchange stores the new value and hands back the old one in a single step. The option
    // is held by reference, so it must outlive this object.
    OptionStandIn(int& option, int value) : option_(option), saved_(std::exchange(option, value)) {}
    // Runs on every way out of the scope, so an early return can't leave the borrowed value in the
    // author's options.
    ~OptionStandIn() { option_ = saved_; }
    // A copy would put the old value back a second time, perhaps after the option had been changed
    // again.
    OptionStandIn(const OptionStandIn&) = delete;
    OptionStandIn& operator=(const OptionStandIn&) = delete;

private:
    int& option_;
    int saved_;
};

}  // namespace

CUIKQzObjectDeletor theCUIKQzObjectDeletor;
// The one copier keeps its option fields from one use to the next, so the dialog opens with the
// choices last accepted.
CUIKQzObjectCopier theCUIKQzObjectCopier;

CUIKQzObjectCopier::CUIKQzObjectCopier() : CDialog(IDD, nullptr) {}
CUIKQzObjectCopier::~CUIKQzObjectCopier() = default;

// ---------------------------------------------------------------- the dialog

int CUIKQzObjectCopier::Ask() {
    // The time the author spends choosing is not playing time.
    TimePauseGuard pause;
    // On OK the base class runs DoDataExchange and the fields take over the boxes. On cancel they
    // keep their former values.
    const INT_PTR answer = DoModal();
    // The window is gone by now, so the button objects can go too; OnInitDialog makes new ones the
    // next time.
    ok_.reset();
    cancel_.reset();
    return answer == IDOK;
}

BOOL CUIKQzObjectCopier::OnInitDialog() {
    // The base class comes first: it fills the boxes from the option fields, and ApplyEnableRules
    // at the end reads those boxes.
    CDialog::OnInitDialog();
    ok_ = std::make_unique<CBitmapButton>();
    cancel_ = std::make_unique<CBitmapButton>();
    // The button takes the size of its picture only if it was taken over and both bitmaps were
    // loaded; otherwise it keeps the size from the dialog template.
    if (ok_->SubclassDlgItem(IDOK, this) && ok_->LoadBitmaps(IDB_OK_UP, IDB_OK_DOWN))
        ok_->SetWindowPos(nullptr, 0, 0, 63, 23, SWP_NOMOVE | SWP_NOZORDER);
    if (cancel_->SubclassDlgItem(IDCANCEL, this) && cancel_->LoadBitmaps(IDB_CANCEL_UP, IDB_CANCEL_DOWN))
        cancel_->SetWindowPos(nullptr, 0, 0, 63, 23, SWP_NOMOVE | SWP_NOZORDER);
    ApplyEnableRules();
    return TRUE;
}

void CUIKQzObjectCopier::DoDataExchange(CDataExchange* dx) {
    // The same list serves both directions, from the fields to the boxes when the dialog opens and
    // back when it is accepted. An option missing here would never follow its box.
    DDX_Check(dx, IDC_COPY_MATERIALS, copyMaterials);
    DDX_Check(dx, IDC_COPY_MESH, copyMesh);
    DDX_Check(dx, IDC_COPY_TEXTURES, copyTextures);
    DDX_Check(dx, IDC_COPY_BODY_MATERIALS, copyBodyPartMaterials);
    DDX_Check(dx, IDC_COPY_BODY_MESHES, copyBodyPartMeshes);
    DDX_Check(dx, IDC_COPY_BODY_TEXTURES, copyBodyPartTextures);
    DDX_Check(dx, IDC_COPY_ATTRIBUTES, copyAttributes);
    DDX_Check(dx, IDC_COPY_SPRITE3D_MATERIALS, copySprite3DMaterials);
    DDX_Check(dx, IDC_COPY_SPRITE3D_TEXTURES, copySprite3DTextures);
    DDX_Check(dx, IDC_COPY_SCRIPTS, copyScripts);
    DDX_Check(dx, IDC_COPY_SURFACE, copySurface);
    DDX_Check(dx, IDC_COPY_BODY_SCRIPTS, copyBodyPartScripts);
    DDX_Check(dx, IDC_COPY_BODY_ATTRIBUTES, copyBodyPartAttributes);
}

// A dependent box is a choice only while the box it depends on is checked;
// it keeps its value while disabled.
void CUIKQzObjectCopier::ApplyEnableRules() {
    // Reads the box on the screen and not the option field, since the fields do not follow the
    // boxes until the dialog is accepted.
    auto checked = [this](int id) { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; };
    auto enable = [this](int id, bool on) {
        if (HWND box = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(box, on);
    };
    const bool mesh = checked(IDC_COPY_MESH);
    enable(IDC_COPY_MATERIALS, mesh);
    // Textures hang on two boxes. With the mesh box unchecked and the materials box still checked
    // but disabled, looking at materials alone would wrongly leave the textures box enabled.
    enable(IDC_COPY_TEXTURES, mesh && checked(IDC_COPY_MATERIALS));
    enable(IDC_COPY_SPRITE3D_TEXTURES, checked(IDC_COPY_SPRITE3D_MATERIALS));
    const bool bodyMeshes = checked(IDC_COPY_BODY_MESHES);
    enable(IDC_COPY_BODY_MATERIALS, bodyMeshes);
    enable(IDC_COPY_BODY_TEXTURES, bodyMeshes && checked(IDC_COPY_BODY_MATERIALS));
}

BOOL CUIKQzObjectCopier::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        // These are the boxes that others depend on. A click anywhere else, OK and Cancel
        // included, goes to the base class, which closes the dialog when needed.
        case IDC_COPY_MESH:
        case IDC_COPY_MATERIALS:
        case IDC_COPY_SPRITE3D_MATERIALS:
        case IDC_COPY_BODY_MESHES:
        case IDC_COPY_BODY_MATERIALS:
            ApplyEnableRules();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CUIKQzObjectCopier::OnNcPaint() { PaintDialogFrame(this); }

// TRUE lets the change of activation go ahead. The base class is not called, as it would draw the
// standard title bar over the painted frame.
BOOL CUIKQzObjectCopier::OnNcActivate(BOOL) {
    PaintDialogFrame(this);
    return TRUE;
}

HBRUSH CUIKQzObjectCopier::OnCtlColor(CDC* dc, CWnd*, UINT) { return ApplyDialogControlColors(dc); }

// ---------------------------------------------------------------- entry points

int CUIKQzObjectCopier::CopyObject(QzObject* object, QzObjectArray* result) {
    // Answers 0 for missing arguments and for a cancelled dialog alike. 1 says that the author
    // agreed, not that a copy was made.
    if (!object || !result) return 0;
    if (!Ask()) return 0;
    Copy(object, result);
    return 1;
}

int CUIKQzObjectCopier::CopyObjects(QzObjectArray* source, QzObjectArray* result) {
    // An empty source is turned away before the dialog, so the author is not asked about nothing.
    // One answer then holds for all the objects.
    if (!source || !result || source->ListEmpty()) return 0;
    if (!Ask()) return 0;
    // The source may name objects the copies' notifications delete: ids
    // first, each resolved when its turn comes.
    std::vector<QZ_ID> ids;
    for (source->Reset(); !source->EndOfList(); source->Next()) ids.push_back(source->GetDataId());
    // An id whose object has been deleted in the meantime resolves to null and is skipped.
    for (QZ_ID id : ids)
        if (QzObject* object = QzGetObject(id)) Copy(object, result);
    return 1;
}

int CUIKQzObjectCopier::Copy(QzObject* object, QzObjectArray* result) {
    if (!object || !result) return 1;
    // The test accepts derived classes, so a class must stand before its base: 3D objects before
    // 3D entities, sprites before 2D entities. A new class needs its place above its base, or the
    // general branch takes it. An object that fits no branch is not copied, and the answer is
    // still 1.
    if (Is(object, QZCID_SCENE))
        CopyPlain(object, result);
    else if (Is(object, QZCID_CHARACTER))
        CopyCharacter(object, result);
    else if (Is(object, QZCID_LIGHT) || Is(object, QZCID_CAMERA))
        CopyTargeted(object, result);
    else if (Is(object, QZCID_GRID))
        CopyPlain(object, result);
    else if (Is(object, QZCID_3DOBJECT))
        Copy3DObject(object, result);
    else if (Is(object, QZCID_CURVE))
        CopyPlain(object, result);
    else if (Is(object, QZCID_SPRITE3D))
        CopySprite3D(object, result);
    else if (Is(object, QZCID_3DENTITY))
        CopyPlain(object, result);
    else if (Is(object, QZCID_SPRITE))
        CopySprite(object, result);
    else if (Is(object, QZCID_2DENTITY) || Is(object, QZCID_GROUP))
        CopyPlain(object, result);
    else if (Is(object, QZCID_MESH))
        CopyMesh(static_cast<QzMesh*>(object), result);
    else if (Is(object, QZCID_MATERIAL))
        CopyMaterial(static_cast<QzMaterial*>(object), result);
    else if (Is(object, QZCID_TEXTURE))
        CopyTexture(static_cast<QzTexture*>(object), result);
    return 1;
}

// ---------------------------------------------------------------- by class

QzObject* CUIKQzObjectCopier::CopyPlain(QzObject* object, QzObjectArray* result) {
    // The whole job for classes whose dependents are not copied along: the copy keeps whatever
    // references its CreateCopy gave it.
    QzObject* copy = MakeCopy(object, CopyName(object));
    if (copy) Finish(object, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::CopyTexture(QzTexture* texture, QzObjectArray* result) {
    return CopyPlain(texture, result);
}

QzObject* CUIKQzObjectCopier::CopyMaterial(QzMaterial* material, QzObjectArray* result) {
    QzObject* copy = MakeCopy(material, CopyName(material));
    if (copyTextures) {
        if (QzTexture* texture = material->GetTexture()) {
            QzObject* textureCopy = CopyTexture(texture, result);
            // The copy is pointed at the new texture only when both exist; otherwise it keeps the
            // texture it came with.
            if (copy && textureCopy) static_cast<QzMaterial*>(copy)->SetTexture(static_cast<QzTexture*>(textureCopy));
        }
    }
    if (copy) Finish(material, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::CopyMesh(QzMesh* mesh, QzObjectArray* result) {
    QzObject* copy = MakeCopy(mesh, CopyName(mesh));
    // Pairs of original and copy. The second is null when a material could not be copied, which
    // the uses below must allow for.
    std::vector<std::pair<QzMaterial*, QzMaterial*>> materials;
    if (copyMaterials) {
        QzObjectArray* list = CreateQzObjectArray();
        mesh->ComputeMaterialList(list);
        for (list->Reset(); !list->EndOfList(); list->Next()) {
            QzObject* m = list->GetData();
            if (!Is(m, QZCID_MATERIAL)) continue;
            auto* material = static_cast<QzMaterial*>(m);
            // The material copies, and their textures if chosen, go into the result before the
            // mesh itself does.
            materials.emplace_back(material, static_cast<QzMaterial*>(CopyMaterial(material, result)));
        }
        DeleteQzObjectArray(list);
    }
    if (!copy) return nullptr;
    auto* meshCopy = static_cast<QzMesh*>(copy);
    // A single material needs no search face by face; it is applied to the mesh as a whole.
    if (materials.size() == 1) {
        if (materials[0].second) meshCopy->ApplyGlobalMaterial(materials[0].second);
    } else if (materials.size() > 1) {
        const int faces = meshCopy->GetFaceCount();
        for (int f = 0; f < faces; ++f) {
            // The copied mesh still refers to the original materials, and the search relies on
            // that. With pairs A to A2 and B to B2, a face showing B gets B2, while a face whose
            // material has no copy keeps what it has.
            QzMaterial* current = meshCopy->GetFaceMaterial(f);
            for (const auto& [from, to] : materials)
                if (current == from && to) {
                    meshCopy->SetFaceMaterial(f, to);
                    break;
                }
        }
    }
    Finish(mesh, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::Copy3DObject(QzObject* object, QzObjectArray* result) {
    auto* entity = static_cast<Qz3dEntity*>(object);
    QzObject* copy = MakeCopy(object, CopyName(object));
    if (copyMesh) {
        if (QzMesh* mesh = entity->GetCurrentMesh()) {
            QzObject* meshCopy = CopyMesh(mesh, result);
            if (copy && meshCopy) {
                auto* entityCopy = static_cast<Qz3dEntity*>(copy);
                // The mesh that came with the copy is taken off first, so the entity does not keep
                // it beside the new one.
                entityCopy->RemoveMesh(entityCopy->GetCurrentMesh());
                entityCopy->SetCurrentMesh(static_cast<QzMesh*>(meshCopy), 1);
            }
        }
    }
    if (copy) Finish(object, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::CopyCharacter(QzObject* object, QzObjectArray* result) {
    QzObject* copy = MakeCopy(object, CopyName(object));
    if (!copy) return nullptr;
    if (copyBodyPartMeshes) {
        // CopyMesh and CopyMaterial read the general options, so those for body parts stand in
        // while the parts are copied. With copyMaterials 1 and copyBodyPartMaterials 0, the part
        // meshes keep their materials, and copyMaterials is 1 again after the block.
        OptionStandIn materials(copyMaterials, copyBodyPartMaterials);
        OptionStandIn textures(copyTextures, copyBodyPartTextures);
        // The parts walked are those of the copy, not of the original, since they are the ones to
        // receive new meshes. A mesh used by two parts is copied once for each.
        auto* character = static_cast<QzCharacter*>(copy);
        for (int i = 0; i < character->GetBodyPartCount(); ++i) {
            QzBodyPart* part = character->GetBodyPart(i);
            QzMesh* mesh = part ? part->GetCurrentMesh() : nullptr;
            if (!mesh) continue;
            if (QzObject* meshCopy = CopyMesh(mesh, result)) part->SetCurrentMesh(static_cast<QzMesh*>(meshCopy), 1);
        }
    }
    Finish(object, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::CopySprite3D(QzObject* object, QzObjectArray* result) {
    QzObject* copy = MakeCopy(object, CopyName(object));
    if (!copy) return nullptr;
    if (copySprite3DMaterials) {
        if (QzMaterial* material = static_cast<QzSprite3D*>(object)->GetMaterial()) {
            OptionStandIn textures(copyTextures, copySprite3DTextures);
            if (QzObject* materialCopy = CopyMaterial(material, result))
                static_cast<QzSprite3D*>(copy)->SetMaterial(static_cast<QzMaterial*>(materialCopy));
        }
    }
    Finish(object, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::CopySprite(QzObject* object, QzObjectArray* result) {
    auto* sprite = static_cast<QzSprite*>(object);
    // Taken from the sprite asked for, because the object copied below may be the owner of its
    // image, which can have another name.
    const std::string name = CopyName(object);
    QzObject* copy = nullptr;
    if (copySurface) {
        // A copy of the image's owner carries its own image.
        QzSprite* owner = sprite->GetSharedSprite();
        copy = MakeCopy(owner ? owner : sprite, name);
    } else if (QzSprite* made = CreateQzSprite(name.c_str())) {
        // The new sprite shows the same image and has no pixels of its own, so a change to the
        // image shows in both.
        made->ShareSpriteImage(sprite);
        copy = made;
    }
    // The source is the sprite asked for even when the image's owner was copied, so scripts and
    // attributes come from the right object.
    if (copy) Finish(object, copy, result);
    return copy;
}

QzObject* CUIKQzObjectCopier::CopyTargeted(QzObject* object, QzObjectArray* result) {
    QzObject* copy = MakeCopy(object, CopyName(object));
    Qz3dEntity* target = nullptr;
    // The exact class id is compared because the two casts are valid for these classes only; a
    // plain light or camera has no target to copy.
    if (object->GetClassID() == QZCID_TARGETLIGHT)
        target = static_cast<QzTargetLight*>(object)->GetTarget();
    else if (object->GetClassID() == QZCID_TARGETCAMERA)
        target = static_cast<QzTargetCamera*>(object)->GetTarget();
    // The copy keeps the target its own copy operation gave it; the target
    // is copied beside it.
    if (target) CopyPlain(target, result);
    if (copy && Is(object, QZCID_BEOBJECT)) Finish(object, copy, result);
    return copy;
}

// ---------------------------------------------------------------- finishing

void CUIKQzObjectCopier::Finish(QzObject* source, QzObject* copy, QzObjectArray* result) {
    // Dependents are finished before the object that uses them, and each goes to the front, so
    // users come before what they use. A 3D object copied with mesh, material and texture leaves
    // the array as object, mesh, material, texture.
    result->InsertFront(copy);
    // This also gates the scripts of body parts: with copyScripts off, copyBodyPartScripts has no
    // effect. The same goes for the attributes below.
    if (copyScripts) CopyScripts(source, copy);
    if (copyAttributes) CopyAttributes(source, copy);
}

void CUIKQzObjectCopier::CopyScriptsOf(QzBeObject* source, QzBeObject* copy) {
    const int count = source->GetScriptCount();
    for (int i = 0; i < count; ++i) {
        QzBehavior* script = source->GetScript(i);
        if (!script) continue;
        // Must come before the copy is made, since the copy takes over what receivers write into
        // the script's interface chunk. The data is the script itself here, not an id.
        SendUINotification(UINotify::ScriptAboutToCopy, nullptr, script);
        const char* name = script->GetName();
        // Unlike other objects, a script copy keeps its name without ".Copy".
        QzObject* made = MakeCopy(script, name ? name : "");
        // The chunk served the copy alone and is dropped from the original, whether or not the
        // copy succeeded.
        script->SetInterfaceChunk(nullptr);
        // A script that cannot be copied ends the loop, while one that the new owner refuses is
        // reported and the loop goes on.
        if (!made) return;
        auto* scriptCopy = static_cast<QzBehavior*>(made);
        if (copy->AddScript(scriptCopy) != QZ_OK) {
            PrintStatus((std::string("Cannot copy behavior <") + (name ? name : "") + ">").c_str(), 1);
            // A refused copy belongs to no object and nothing else refers to it, so it is
            // destroyed here.
            QzDestroyObject(scriptCopy);
        } else {
            SendUINotification(UINotify::ScriptCopied, nullptr, scriptCopy);
        }
    }
}

void CUIKQzObjectCopier::CopyScripts(QzObject* source, QzObject* copy) {
    QzBeObject* from = AsBeObject(source);
    QzBeObject* to = AsBeObject(copy);
    if (!from || !to) return;
    // Parts are matched by index, which makes sense only when both characters have the same number
    // of them. With unequal counts the parts are left out and the character's own scripts are
    // still copied.
    if (copyBodyPartScripts && Is(source, QZCID_CHARACTER) && Is(copy, QZCID_CHARACTER)) {
        auto* a = static_cast<QzCharacter*>(source);
        auto* b = static_cast<QzCharacter*>(copy);
        if (a->GetBodyPartCount() == b->GetBodyPartCount())
            for (int i = 0; i < a->GetBodyPartCount(); ++i)
                if (a->GetBodyPart(i) && b->GetBodyPart(i)) CopyScriptsOf(a->GetBodyPart(i), b->GetBodyPart(i));
    }
    CopyScriptsOf(from, to);
}

namespace {

void CopyAttributesOf(QzBeObject* source, QzBeObject* copy) {
    const int count = QzObjectAttributes::GetAttributeCount(source);
    for (int i = 0; i < count; ++i) {
        const int type = QzObjectAttributes::GetAttributeType(source, i);
        // The attribute has to be set on the copy first, as its parameter can be fetched only once
        // the copy has the attribute.
        QzObjectAttributes::SetAttribute(copy, type);
        QzParameterOut* from = QzObjectAttributes::GetAttributeParameter(source, type);
        QzParameterOut* to = QzObjectAttributes::GetAttributeParameter(copy, type);
        // An attribute without a value has no parameter; setting it above is then all there is to
        // do.
        if (from && to) to->CopyValue(from);
    }
}

}  // namespace

void CUIKQzObjectCopier::CopyAttributes(QzObject* source, QzObject* copy) {
    QzBeObject* from = AsBeObject(source);
    QzBeObject* to = AsBeObject(copy);
    if (!from || !to) return;
    // The parts are paired by index under the same condition as for scripts, and the character's
    // own attributes follow in any case.
    if (copyBodyPartAttributes && Is(source, QZCID_CHARACTER) && Is(copy, QZCID_CHARACTER)) {
        auto* a = static_cast<QzCharacter*>(source);
        auto* b = static_cast<QzCharacter*>(copy);
        if (a->GetBodyPartCount() == b->GetBodyPartCount())
            for (int i = 0; i < a->GetBodyPartCount(); ++i)
                if (a->GetBodyPart(i) && b->GetBodyPart(i)) CopyAttributesOf(a->GetBodyPart(i), b->GetBodyPart(i));
    }
    CopyAttributesOf(from, to);
}
