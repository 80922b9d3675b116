// The scene layer's implementation of QzSceneServices, installed while the
// library loads; its answers are defined beside the classes they forward to
// (see QzSceneSubsystem.h), except the one below.
#include "scene/QzSceneSubsystem.h"

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"

void* QzSceneSubsystem::GetWyObject(QzObject* object) {
    if (!object) return nullptr;
    QZ_CLASSID cid = object->GetClassID();
    auto is = [cid](QZ_CLASSID family) { return cid == family || QzIsChildClassOf(cid, family); };
    // Most specific families first: lights and 3D sprites are 3D entities too.
    if (is(QZCID_MESH)) return static_cast<QzMesh*>(object)->GetWyMesh();
    if (is(QZCID_MATERIAL)) return static_cast<QzMaterial*>(object)->GetWyMaterial();
    if (is(QZCID_TEXTURE)) return static_cast<QzTexture*>(object)->GetWyTexture();
    if (is(QZCID_SPRITE3D)) return static_cast<QzSprite3D*>(object)->GetWySprite3D();
    if (is(QZCID_LIGHT)) return static_cast<QzLight*>(object)->GetWyLight();
    if (is(QZCID_3DENTITY)) return static_cast<Qz3dEntity*>(object)->GetWyMoveable();
    if (is(QZCID_SPRITE)) return static_cast<QzSprite*>(object)->GetWySprite();
    return nullptr;
}

namespace {

// No state and a trivial destructor: it outlives every call, including the
// ones made while the library unloads.
constinit QzSceneSubsystem gSceneSubsystem;

// Before the library's start-up routine (priority 400).
__attribute__((constructor(350))) void InstallSceneSubsystem() { QzInstallSceneServices(&gSceneSubsystem); }

}  // namespace
