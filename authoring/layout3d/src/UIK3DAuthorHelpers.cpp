// The author helpers: the objects of the layout that are not part of the
// user's composition. The five view cameras, the axis letters and the
// read-out sprite, the ten template meshes of the interface templates file
// (the program does not run without them), the pivot of the transform and
// camera tools, the reference grid with its line mesh, and the camera
// plane the curve point tools cast the mouse ray against.
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "layout3d/InterfaceTemplates.h"
#include "fileloader/ReaderName.h"
#include "host/LoadFileChecked.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"

namespace {

// The whole flags word: an interface object is nothing else.
template <class T>
T* Interface(T* o) {
    // Null passes straight through, so a caller can create, flag and test an object in one
    // condition. The flags are replaced, not added to: whatever the object held before is lost.
    if (o) o->SetBeObjectFlags(kInterfaceObjectFlag);
    return o;
}

// One row of the view camera table. `target` picks the camera class, dir, up and right are read
// where `oriented` is set, and zoom is read where `ortho` is set; elsewhere those fields are
// fillers.
struct ViewCameraRow {
    const char* name;
    bool target;
    WyVector position;
    bool oriented;
    WyVector dir, up, right;
    bool ortho;
    float zoom;
};

// The row order is fixed by CreateViewCameras, which pairs row i with the i-th id member. The last
// row asks for a target camera but gets no target entity, because the caller passes withTarget for
// row 0 alone.
const ViewCameraRow kViewCameras[5] = {
    {"Perspective View", true, WyVector(0, 10, -50), false, {}, {}, {}, false, 0},
    {"Top View", false, WyVector(0, 1000, 0), true, WyVector(0, -1, 0), WyVector(0, 0, 1), WyVector(1, 0, 0), true,
     0.03f},
    {"Front View", false, WyVector(0, 0, -1000), false, {}, {}, {}, true, 0.03f},
    {"Right View", false, WyVector(1000, 0, 0), true, WyVector(-1, 0, 0), WyVector(0, 1, 0), WyVector(0, 0, 1), true,
     0.03f},
    {"Orthographic View", true, WyVector(0, 1000, 0), true, WyVector(0, -1, 0), WyVector(0, 0, 1), WyVector(1, 0, 0),
     true, 0.01f},
};

// Builds one camera from its row, or returns null when the engine cannot create it. Pass
// withTarget as true just for a row whose `target` is set: the static_cast below relies on the
// object being a QzTargetCamera.
QzCamera* MakeViewCamera(const ViewCameraRow& row, bool withTarget) {
    QzCamera* camera = row.target ? CreateQzTargetCamera(row.name) : CreateQzCamera(row.name);
    if (!camera) return nullptr;
    Interface(camera)->SetRenderChannels(0);
    if (withTarget) {
        // The target is named after its camera, as in "Perspective View_Target". If it cannot be
        // created, the camera is still returned, without a target.
        const std::string name = std::string(row.name) + "_Target";
        if (Qz3dEntity* target = Interface(CreateQz3dEntity(name.c_str()))) {
            target->SetRenderChannels(0);
            static_cast<QzTargetCamera*>(camera)->SetTarget(target);
        }
    }
    WyVector p = row.position;
    camera->SetPosition(&p);
    if (row.oriented) {
        WyVector d = row.dir, u = row.up, r = row.right;
        camera->SetOrientation(&d, &u, &r);
    }
    camera->SetAspectRatio(4, 3);
    // Projection type 2 is the orthographic one, which the lens tools test for as well. The planes
    // suit a camera 1000 units from the origin: the top camera at y = 1000 looking down sees from
    // y = 900 to y = -1000.
    if (row.ortho) {
        camera->SetProjectionType(2);
        camera->SetOrthographicZoom(row.zoom);
        camera->SetFrontPlane(100);
        camera->SetBackPlane(2000);
    }
    return camera;
}

struct SpriteRow {
    const char* name;
    int width, height;
    const char* face;
    const char* text;
    unsigned long colour;
    int x, y;
    int align;
};

// The order matters twice: CreateHelperSprites pairs row i with the i-th id member, and treats row
// 3 as the read-out.
const SpriteRow kSprites[4] = {
    {"ZELK_SpriteAxisX", 16, 16, "Times New Roman", "X", 0xFFFF0000, -100, -100, 0x60},
    {"ZELK_SpriteAxisY", 16, 16, "Times New Roman", "Y", 0xFF00FF00, -100, -100, 0x60},
    {"ZELK_SpriteAxisZ", 16, 16, "Times New Roman", "Z", 0xFF0000FF, -100, -100, 0x60},
    {"ZELK_SpriteDebug", 256, 128, "Arial", "", 0xFFFFFFFF, 10, 10, 2},
};

// Returns the sprite's id, not its pointer, and 0 on failure. The editor stores ids and looks the
// object up again when it needs it, so 0 has to be tested before a lookup.
QZ_ID MakeSprite(const SpriteRow& row, bool debug) {
    QzSpriteText* s = CreateQzSpriteText(row.name);
    if (!s) return 0;
    s->Create(row.width, row.height, 1, 0);
    s->SetFont(const_cast<char*>(row.face), -12, 400, 0, 0);
    Interface(s);
    s->SetZOrder(65535);
    s->SetPickable(0);
    s->EnableClipToCamera(1);
    s->SetText(const_cast<char*>(row.text));
    s->SetTextColor(row.colour);
    s->SetPosition(row.x, row.y);
    s->SetAlign(row.align);
    // The read-out starts hidden. The letters can be shown at once, since their place at (-100,
    // -100) already keeps them out of the picture.
    if (debug) {
        s->Show(0);
        s->EnableRatioOffset(1);
    } else {
        s->Show(1);
    }
    return s->GetID();
}

// Shows the message before asking the host to end. Callers still return false afterwards, so that
// helper creation stops even if ExitProgram returns.
void Exit(const std::string& text) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    host->MessageBox(text.c_str(), nullptr, 0);
    host->ExitProgram();
}

// The camera plane's mesh: two squares of side 2 at y = -2 and y = 2.
void FillCameraPlane(QzMesh* mesh) {
    // The two squares are wound in opposite ways. The cross product of the first two edges of face
    // {0, 1, 2} points to +y and that of {4, 6, 5} to -y, so the squares face each other. Swapping
    // two indices of a face would turn it round.
    static const float kPoints[8][3] = {{-1, -2, 1}, {1, -2, 1}, {1, -2, -1}, {-1, -2, -1},
                                        {-1, 2, 1},  {1, 2, 1},  {1, 2, -1},  {-1, 2, -1}};
    static const int kFaces[4][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}};
    // The counts come first because they make the room that the indexed setters below write into.
    mesh->SetVertexCount(8);
    mesh->SetFaceCount(4);
    for (int i = 0; i < 8; ++i) {
        WyVector p(kPoints[i][0], kPoints[i][1], kPoints[i][2]);
        mesh->SetVertexPosition(i, &p);
        mesh->SetVertexColor(i, 0xFF808080);
        mesh->SetVertexSpecularColor(i, 0xFF808080);
    }
    for (int f = 0; f < 4; ++f) {
        mesh->SetFaceVertexIndex(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
        mesh->SetFaceEdgeFlags(f, 7);
        // No material yet: CreateCameraPlane applies one to the whole mesh after this function
        // returns.
        mesh->SetFaceMaterial(f, nullptr);
    }
    // Last, because the normals are worked out from the positions and face indices set above.
    mesh->BuildFaceNormals();
}

}  // namespace

// Builds the helpers in order of need. When the templates fail to load, the method stops there, so
// no pivot, grid or camera plane is made and no view is attached. The views come last, once the
// helper ids they may look up are set.
void CUIK3DEditor::CreateAuthorHelpers() {
    Get3DEditorHost()->SetStatusFpsText("NA");
    m_selectionGroupId = static_cast<QZ_ID>(-1);
    CreateViewCameras();
    CreateHelperSprites();
    if (!LoadInterfaceTemplates()) return;
    CreateTemporaryObject();
    CreateReferenceGrid();
    CreateCameraPlane();
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->AttachHelpers(1);
}

void CUIK3DEditor::CreateViewCameras() {
    // Must stay in the order of the rows of kViewCameras: index i addresses both. A camera that
    // could not be made leaves 0 in its member.
    QZ_ID* cameraIds[5] = {&m_perspectiveCameraId, &m_topCameraId, &m_frontCameraId, &m_rightCameraId,
                           &m_orthoCameraId};
    for (int i = 0; i < 5; ++i) {
        QzCamera* camera = MakeViewCamera(kViewCameras[i], i == 0);
        // The list is optional. Without it the camera is still made and its id recorded.
        if (camera && m_authorCameras) m_authorCameras->InsertRear(camera);
        *cameraIds[i] = camera ? camera->GetID() : 0;
    }
}

// The axis letters, kept out of sight until a view places them, and the
// read-out sprite.
void CUIK3DEditor::CreateHelperSprites() {
    // Same order as kSprites, with the read-out at index 3. A sprite that failed has id 0 and is
    // passed over in the loop that places the letters.
    QZ_ID* spriteIds[4] = {&m_axisLabelX, &m_axisLabelY, &m_axisLabelZ, &m_debugSprite};
    for (int i = 0; i < 4; ++i) *spriteIds[i] = MakeSprite(kSprites[i], i == 3);
    for (QZ_ID id : {m_axisLabelX, m_axisLabelY, m_axisLabelZ})
        if (QzObject* o = id ? QzGetObject(id) : nullptr) static_cast<QzSpriteText*>(o)->SetPosition(-100, -100);
}

// The template objects of the interface file, each found by its name and
// marked an interface object. A file that cannot be read, or one that lacks
// a template, ends the program.
bool CUIK3DEditor::LoadInterfaceTemplates() {
    CUIK3DEditorHost* host = Get3DEditorHost();
    QzObjectArray* loaded = CreateQzObjectArray();
    if (!loaded) return false;
    // Must follow the order of kInterfaceTemplateNames, because index i ties a name to its member
    // both when matching and when listing what is missing.
    QZ_ID* templates[kInterfaceTemplateCount] = {
        &m_tplCurvePoint, &m_tplCurrentCurvePoint, &m_tplSpot,   &m_tplDirectional,  &m_tplParallel,
        &m_tplPoint,      &m_tplLightTarget,       &m_tplCamera, &m_tplCameraTarget, &m_tplFrame};
    // Cleared before loading, since 0 is what marks a template as missing further down. An id left
    // from an earlier load would hide the gap.
    for (QZ_ID* t : templates) *t = 0;
    const std::string path =
        std::string(static_cast<const char*>(host->GetApplicationDirectory())) + "/Data/interface.qob";
    // A file that cannot be read leaves the program without templates, as
    // a file holding none does.
    const bool read = LoadFileChecked(path.c_str(), kFileLoaderReaderName, loaded, 2) == 0;
    if (!read || loaded->GetCount() == 0) {
        DeleteQzObjectArray(loaded);
        Exit("Interface objects file not found !!!! (Data/interface.qob)");
        return false;
    }
    for (loaded->Reset(); !loaded->EndOfList(); loaded->Next()) {
        QzObject* o = loaded->GetData();
        // Unnamed objects are skipped, as building a std::string from a null pointer is undefined
        // behaviour.
        if (!o || !o->GetName()) continue;
        for (int i = 0; i < kInterfaceTemplateCount; ++i) {
            // The match is exact, case included. If two loaded objects share a template's name,
            // both are flagged and the later one in the list supplies the id.
            if (std::string(o->GetName()) != kInterfaceTemplateNames[i]) continue;
            *templates[i] = o->GetID();
            static_cast<QzBeObject*>(o)->SetBeObjectFlags(kInterfaceObjectFlag);
            break;
        }
    }
    // Gathers every missing name before reporting, so one message lists them all. Without the spot
    // and the camera the list reads "\tZELK_Spot\n\tZELK_Camera\n".
    std::string missing;
    for (int i = 0; i < kInterfaceTemplateCount; ++i)
        if (*templates[i] == 0) missing += std::string("\t") + kInterfaceTemplateNames[i] + "\n";
    // Deleted before the test so that success and failure both release the array. From here on the
    // templates are known by their ids.
    DeleteQzObjectArray(loaded);
    if (!missing.empty()) {
        Exit("The following objects are missing from the interface.qob file:\n\n" + missing);
        return false;
    }
    return true;
}

// The pivot of the transform and camera tools: never drawn, never picked.
void CUIK3DEditor::CreateTemporaryObject() {
    // Cleared first, so a failed creation leaves 0. The zoom tool borrows this object as a
    // stand-by target for a camera that has none, and ends when it cannot find it.
    m_temporaryObjectId = 0;
    if (Qz3dEntity* pivot = Interface(CreateQz3dEntity("ZELK_Temporary Object"))) {
        m_temporaryObjectId = pivot->GetID();
        pivot->SetRenderChannels(0);
        pivot->SetPickable(0);
    }
}

// The reference grid at the origin, hidden, with its line mesh placed and
// built from the grid settings.
void CUIK3DEditor::CreateReferenceGrid() {
    if (Qz3dEntity* grid = Interface(CreateQz3dEntity("ZELK_Reference_Grid"))) {
        m_gridEntityId = grid->GetID();
        WyVector origin(0, 0, 0);
        grid->SetPosition(&origin);
        grid->SetRenderChannels(0);
        grid->SetPickable(0);
        grid->Show(0);
        if (QzMesh* mesh = Interface(CreateQzMesh("ZELK_Reference_Grid_Mesh"))) {
            // The id has to be stored before the two calls below: PlaceReferenceGrid and
            // BuildReferenceGridMesh find the entity and the mesh through their id members, and
            // return without doing anything when an id is 0.
            m_gridMeshId = mesh->GetID();
            mesh->SetLineMode(1);
            grid->SetCurrentMesh(mesh, 1);
            PlaceReferenceGrid();
            BuildReferenceGridMesh();
        }
    }
}

// The plane the curve point tools cast the mouse ray against: a two-sided
// mesh ten units across, never drawn, never picked.
void CUIK3DEditor::CreateCameraPlane() {
    if (Qz3dEntity* plane = Interface(CreateQz3dEntity("ZELK_CameraPlane"))) {
        m_cameraPlaneId = plane->GetID();
        WyVector origin(0, 0, 0);
        plane->SetPosition(&origin);
        plane->SetRenderChannels(0);
        plane->SetPickable(0);
        if (QzMesh* mesh = Interface(CreateQzMesh("ZELK_CameraPlaneMesh"))) {
            m_cameraPlaneMeshId = mesh->GetID();
            FillCameraPlane(mesh);
            if (QzMaterial* material = Interface(CreateQzMaterial(const_cast<char*>("ZELK_CameraPlaneMaterial")))) {
                material->SetDiffuse(0.0f, 0.0f, 0.0f, 0.0f);
                material->SetFillMode(static_cast<WYFILL_MODE>(3));
                material->SetShadeMode(static_cast<WYSHADE_MODE>(2));
                material->SetTwoSided(1);
                mesh->ApplyGlobalMaterial(material);
            }
            plane->SetCurrentMesh(mesh, 1);
            // Scales the squares about the origin: side 2 becomes 20, and y = -2 and 2 become -20
            // and 20.
            plane->SetScale(10, 10, 10);
        }
    }
}

// Turns the grid to the plane chosen in the settings. The mesh is built flat in its own x and z
// axes, so `r` says where its x lines run and `d` where its z lines run. Does nothing until the
// grid entity exists.
void CUIK3DEditor::PlaceReferenceGrid() {
    QzObject* o = m_gridEntityId ? QzGetObject(m_gridEntityId) : nullptr;
    if (!o) return;
    auto* grid = static_cast<Qz3dEntity*>(o);
    WyVector d, u, r;
    switch (m_settings.gridOrientation) {
    case 3:
        // Own x goes to world x and own z to world y, so the grid stands in the XY plane. Case 5
        // leaves it flat in XZ, and case 6 sends x to z and z to y, which gives the YZ plane.
        d = WyVector(0, 1, 0), u = WyVector(0, 0, 1), r = WyVector(1, 0, 0);
        break;
    case 5:
        d = WyVector(0, 0, 1), u = WyVector(0, 1, 0), r = WyVector(1, 0, 0);
        break;
    case 6:
        d = WyVector(0, 1, 0), u = WyVector(1, 0, 0), r = WyVector(0, 0, 1);
        break;
    case 8:
        // Here the grid keeps its present orientation and can be picked. The three fixed planes
        // undo this below; an unknown value changes nothing.
        grid->SetPickable(1);
        return;
    default:
        return;
    }
    grid->SetPickable(0);
    grid->SetOrientation(&d, &u, &r);
}

// Rebuilds the line mesh from the section counts and steps. It can be called again after a
// settings change, since it sets the counts and rewrites all vertices and lines.
void CUIK3DEditor::BuildReferenceGridMesh() {
    const int xs = m_settings.gridXSections, zs = m_settings.gridYSections;
    if (xs < 0 || zs < 0) return;
    const int nx = xs + 1, nz = zs + 1;
    // Zero sections give one line, which spans nothing, so the mesh is left as it was.
    if (nx < 2 || nz < 2) return;
    QzObject* o = m_gridMeshId ? QzGetObject(m_gridMeshId) : nullptr;
    if (!o) return;
    auto* mesh = static_cast<QzMesh*>(o);
    const float sx = m_settings.gridXStep, sz = m_settings.gridYStep;
    // Half the extent each way, which centres the grid on its entity. Four sections of step 10
    // give nx = 5 and hx = 20, so x runs from -20 to 20.
    const float hx = static_cast<float>(nx - 1) / 2.0f * sx, hz = static_cast<float>(nz - 1) / 2.0f * sz;
    mesh->SetLineCount(nx + nz);
    // The nz rows take two vertices each and so do the nx - 2 inner columns; the two outer columns
    // reuse the row ends. With nx = nz = 5 that is 10 + 6 = 16 vertices for 10 lines.
    mesh->SetVertexCount(2 * (nx + nz) - 4);
    // The strides are in bytes and come from the mesh, so the code steps through byte pointers and
    // assumes no vertex layout.
    std::uint32_t posStride = 0, colStride = 0, specStride = 0;
    auto* positions = reinterpret_cast<std::uint8_t*>(mesh->GetPositionsPtr(&posStride));
    auto* colours = reinterpret_cast<std::uint8_t*>(mesh->GetColorsPtr(&colStride));
    auto* speculars = reinterpret_cast<std::uint8_t*>(mesh->GetSpecularColorsPtr(&specStride));
    if (!positions || !colours || !speculars) return;
    auto set = [&](int v, float x, float z) {
        *reinterpret_cast<WyVector*>(positions + static_cast<size_t>(v) * posStride) = WyVector(x, 0, z);
        *reinterpret_cast<std::uint32_t*>(colours + static_cast<size_t>(v) * colStride) = m_settings.gridColor;
        *reinterpret_cast<std::uint32_t*>(speculars + static_cast<size_t>(v) * specStride) = 0;
    };
    // Row j owns vertices 2j (left end) and 2j + 1 (right end). The outer columns below rely on
    // this numbering.
    for (int j = 0; j < nz; ++j) {
        const float z = -hz + static_cast<float>(j) * sz;
        set(2 * j, -hx, z);
        set(2 * j + 1, hx, z);
        mesh->SetLine(j, 2 * j, 2 * j + 1);
    }
    // Inner columns follow the rows in both vertices and lines. With nx = nz = 5, step 10 and i =
    // 0, x is -10, the vertices are 10 and 11, and the line is number 5. With nx = 2 the loop does
    // not run.
    for (int i = 0; i <= nx - 3; ++i) {
        const float x = -hx + static_cast<float>(i + 1) * sx;
        const int v = 2 * (nz + i);
        set(v, x, -hz);
        set(v + 1, x, hz);
        mesh->SetLine(nz + i, v, v + 1);
    }
    mesh->SetLine(nz + nx - 2, 0, 2 * nz - 2);
    mesh->SetLine(nz + nx - 1, 1, 2 * nz - 1);
}

// The three members mirror m_drawingRecords, so they are copied again after each Add, which
// changes the count and may change the array and its capacity. Adding to the list by another route
// would leave them out of date.
void CUIK3DEditor::AddHelperRecord(const HelperRecord& record) {
    if (!m_drawingRecords) return;
    m_drawingRecords->Add(record);
    m_helperRecords = m_drawingRecords->records;
    m_helperRecordCount = m_drawingRecords->count;
    m_helperRecordCapacity = m_drawingRecords->capacity;
}
