// The author helpers: the objects of the layout that are not part of the
// user's composition (the five view cameras, the axis letters, the read-out
// sprite, the pivot, the reference grid entity) and the template meshes
// drawn on the objects that have no mesh of their own. The templates are
// built here, in the program, as small closed solids.
#include <cstring>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "layout3d/UIK3DEditor.h"

namespace {

void MarkInterface(QzBeObject* o) {
    if (o) o->SetBeObjectFlags(o->GetBeObjectFlags() | kInterfaceObjectFlag);
}

// A closed box from `lo` to `hi` (8 corners, 12 faces).
QZ_ID BoxMesh(const char* name, WyVector lo, WyVector hi) {
    QzMesh* mesh = CreateQzMesh(name);
    if (!mesh) return 0;
    mesh->SetVertexCount(8);
    for (int i = 0; i < 8; ++i) {
        WyVector p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        mesh->SetVertexPosition(i, &p);
    }
    static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    mesh->SetFaceCount(12);
    for (int f = 0; f < 12; ++f) mesh->SetFaceVertexIndex(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
    mesh->BuildFaceNormals();
    mesh->BuildNormals();
    MarkInterface(mesh);
    return mesh->GetID();
}

QZ_ID Cube(const char* name, float h) { return BoxMesh(name, WyVector(-h, -h, -h), WyVector(h, h, h)); }

QzCamera* ViewCamera(QzCamera* camera, WyVector pos, WyVector dir, WyVector up, WyVector right, int ortho, float zoom) {
    if (!camera) return nullptr;
    camera->SetFov(0.5f);
    camera->SetPosition(&pos);
    camera->SetOrientation(&dir, &up, &right);
    camera->SetProjectionType(ortho ? 2 : 1);
    camera->SetOrthographicZoom(zoom);
    camera->SetPickable(0);
    MarkInterface(camera);
    return camera;
}

}  // namespace

void CUIK3DEditor::CreateAuthorHelpers() {
    m_tplFrame = Cube("ZELK_Frame", 1.0f);
    m_tplPoint = Cube("ZELK_Point", 1.5f);
    m_tplSpot = BoxMesh("ZELK_Spot", WyVector(-1, -1, -2), WyVector(1, 1, 2));
    m_tplDirectional = BoxMesh("ZELK_Directional", WyVector(-0.5f, -0.5f, -3), WyVector(0.5f, 0.5f, 3));
    m_tplParallel = BoxMesh("ZELK_Parallel", WyVector(-2, -2, -0.5f), WyVector(2, 2, 0.5f));
    m_tplLightTarget = Cube("ZELK_LightTarget", 0.5f);
    m_tplCamera = BoxMesh("ZELK_Camera", WyVector(-1.5f, -1, -2.5f), WyVector(1.5f, 1, 2.5f));
    m_tplCameraTarget = Cube("ZELK_CameraTarget", 0.5f);
    m_tplCurvePoint = Cube("ZELK_CurvePoint", 0.5f);
    m_tplCurrentCurvePoint = Cube("ZELK_CurrentCurvePoint", 0.75f);

    const char* labels[3] = {"ZELK_SpriteAxisX", "ZELK_SpriteAxisY", "ZELK_SpriteAxisZ"};
    char letters[3][2] = {"X", "Y", "Z"};
    QZ_ID* ids[3] = {&m_axisLabelX, &m_axisLabelY, &m_axisLabelZ};
    for (int i = 0; i < 3; ++i) {
        QzSpriteText* s = CreateQzSpriteText(labels[i]);
        if (s) {
            s->SetText(letters[i]);
            MarkInterface(s);
        }
        *ids[i] = s ? s->GetID() : 0;
    }
    QzSpriteText* readout = CreateQzSpriteText("ZELK_DebugSprite");
    if (readout) {
        readout->Show(0);
        MarkInterface(readout);
    }
    m_debugSprite = readout ? readout->GetID() : 0;

    Qz3dEntity* pivot = CreateQz3dEntity("ZELK_Temporary Object");
    if (pivot) {
        MarkInterface(pivot);
        pivot->SetRenderChannels(0);
        pivot->SetPickable(0);
    }
    m_temporaryObjectId = pivot ? pivot->GetID() : 0;
    Qz3dEntity* grid = CreateQz3dEntity("ZELK_Reference_Grid");
    MarkInterface(grid);
    m_gridEntityId = grid ? grid->GetID() : 0;
    Qz3dEntity* plane = CreateQz3dEntity("ZELK_CameraPlane");
    if (plane) {
        MarkInterface(plane);
        plane->Show(0);
        plane->SetPickable(0);
    }
    m_cameraPlaneId = plane ? plane->GetID() : 0;

    m_authorCameras->Clear();
    QzTargetCamera* persp = CreateQzTargetCamera("Perspective View");
    ViewCamera(persp, WyVector(0, 10, -50), WyVector(0, 0, 1), WyVector(0, 1, 0), WyVector(1, 0, 0), 0, 0.03f);
    if (persp) {
        Qz3dEntity* target = CreateQz3dEntity("Perspective View Target");
        MarkInterface(target);
        if (target) persp->SetTarget(target);
    }
    QzCamera* top = ViewCamera(CreateQzCamera("Top View"), WyVector(0, 1000, 0), WyVector(0, -1, 0), WyVector(0, 0, 1),
                               WyVector(1, 0, 0), 1, 0.03f);
    QzCamera* front = ViewCamera(CreateQzCamera("Front View"), WyVector(0, 0, -1000), WyVector(0, 0, 1),
                                 WyVector(0, 1, 0), WyVector(1, 0, 0), 1, 0.03f);
    QzCamera* right = ViewCamera(CreateQzCamera("Right View"), WyVector(1000, 0, 0), WyVector(-1, 0, 0),
                                 WyVector(0, 1, 0), WyVector(0, 0, 1), 1, 0.03f);
    QzTargetCamera* ortho = CreateQzTargetCamera("Orthographic View");
    ViewCamera(ortho, WyVector(0, 1000, 0), WyVector(0, -1, 0), WyVector(0, 0, 1), WyVector(1, 0, 0), 1, 0.01f);
    QzCamera* all[5] = {persp, top, front, right, ortho};
    QZ_ID* camIds[5] = {&m_perspectiveCameraId, &m_topCameraId, &m_frontCameraId, &m_rightCameraId, &m_orthoCameraId};
    for (int i = 0; i < 5; ++i) {
        *camIds[i] = all[i] ? all[i]->GetID() : 0;
        if (all[i]) m_authorCameras->InsertRear(all[i]);
    }
}
