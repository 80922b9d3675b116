// Copying and deleting engine objects together with the objects that belong
// to them. Each asks the author once per operation, in a small modal
// dialog, which dependent objects (meshes, materials, textures, body parts,
// scripts, attributes) go along, and keeps the answers for the next time
// (not between runs). The application's globals theCUIKQzObjectCopier and
// theCUIKQzObjectDeletor are the ones the editors use.
#pragma once

#include <memory>

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"

class CBitmapButton;
class CUIKObject;
class QzBeObject;
class QzMaterial;
class QzMesh;
class QzObject;
class QzObjectArray;
class QzTexture;

// The copy options dialog ("Copying Objects") is the copier itself.
class CUIKQzObjectCopier : public CDialog {
public:
    static constexpr UINT IDD = 587;

    CUIKQzObjectCopier();
    ~CUIKQzObjectCopier() override;

    // After the author's OK: 1; 0 for a null argument or a cancel.
    int CopyObject(QzObject* object, QzObjectArray* result);
    // The source's objects in order with the options chosen once; 0 also
    // for an empty source.
    int CopyObjects(QzObjectArray* source, QzObjectArray* result);
    // Without asking: every copy made goes to the front of the result, so
    // that the result lists them in the reverse order of completion.
    int Copy(QzObject* object, QzObjectArray* result);

    // The options, as the check boxes show them.
    int copyMaterials = 0;
    int copyMesh = 0;
    int copyTextures = 0;
    int copyBodyPartMaterials = 0;
    int copyBodyPartMeshes = 0;
    int copyBodyPartTextures = 0;
    int copyAttributes = 1;
    int copySprite3DMaterials = 0;
    int copySprite3DTextures = 0;
    int copyScripts = 1;
    int copySurface = 0;
    int copyBodyPartScripts = 0;
    int copyBodyPartAttributes = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    int Ask();
    void ApplyEnableRules();
    // Each answers the copy made (finished), or null.
    QzObject* CopyPlain(QzObject* object, QzObjectArray* result);
    QzObject* CopyMesh(QzMesh* mesh, QzObjectArray* result);
    QzObject* CopyMaterial(QzMaterial* material, QzObjectArray* result);
    QzObject* CopyTexture(QzTexture* texture, QzObjectArray* result);
    QzObject* Copy3DObject(QzObject* object, QzObjectArray* result);
    QzObject* CopyCharacter(QzObject* object, QzObjectArray* result);
    QzObject* CopySprite3D(QzObject* object, QzObjectArray* result);
    QzObject* CopySprite(QzObject* object, QzObjectArray* result);
    QzObject* CopyTargeted(QzObject* object, QzObjectArray* result);
    void Finish(QzObject* source, QzObject* copy, QzObjectArray* result);
    void CopyScripts(QzObject* source, QzObject* copy);
    void CopyScriptsOf(QzBeObject* source, QzBeObject* copy);
    void CopyAttributes(QzObject* source, QzObject* copy);

    std::unique_ptr<CBitmapButton> ok_;
    std::unique_ptr<CBitmapButton> cancel_;
};

// The question before objects are deleted: which of their meshes,
// materials and textures go too. The mask says which boxes are a choice:
// bit 0 the mesh box, bit 1 the materials box, bit 2 the textures box; a
// box that is no choice is checked and hidden.
class DeleteObjectsDialog : public CDialog {
public:
    static constexpr UINT IDD = 573;

    explicit DeleteObjectsDialog(CWnd* parent = nullptr);

    void SetName(const char* name) { name_ = name ? name : ""; }
    void SetMask(int mask) { mask_ = mask; }
    // The boxes' values: given before, read back after OK.
    int deleteMesh = 0;
    int deleteMaterials = 0;
    int deleteTextures = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnNcPaint() override;
    BOOL OnNcActivate(BOOL active) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    void ApplyEnableRules();
    CString name_;
    int mask_ = 0;
};

class CUIKQzObjectDeletor {
public:
    // Every deletion announces the object (notifications 7 and 21 when
    // `notify`) and forgets its preview. 1 when the deletions ran; 0 for a
    // null or empty array or a cancelled question.
    int DeleteObjects(QzObjectArray* objects, CUIKObject* sender, int notify, int engineNotify);
    // Nothing for null or for an object the engine made for another one's
    // use; else the object with its dependents by its class.
    void DeleteObject(QzObject* object, int explicitDelete, CUIKObject* sender, int notify, int engineNotify);

    int deleteMesh = 0;
    int deleteMaterials = 0;
    int deleteTextures = 0;

private:
    void DeleteMesh(QzMesh* mesh, int explicitDelete, CUIKObject* sender, int notify, int engineNotify);
    void DeleteMaterial(QzMaterial* material, int explicitDelete, CUIKObject* sender, int notify, int engineNotify);
    void DeleteTexture(QzTexture* texture, int explicitDelete, CUIKObject* sender);
};

// Whether DeleteObject leaves the object alone (null, or made by the
// engine for another object's use).
bool IsKeptByDeletor(QzObject* object);

extern CUIKQzObjectDeletor theCUIKQzObjectDeletor;
extern CUIKQzObjectCopier theCUIKQzObjectCopier;
