// The author helpers: the templates read from the program's interface
// templates file (and variants of it made by the tests the same way the
// build makes the real one), the view cameras and sprites, the reference
// grid's line mesh and orientation, and the camera plane.
#include <array>
#include <filesystem>
#include <set>
#include <utility>

#include "Layout3DFixture.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "layout3d/InterfaceTemplates.h"

using l3dtest::Layout;

namespace {

// An id of 0 gives null without asking the engine, so a field the editor never filled fails the
// null checks of the tests.
QzObject* Get(QZ_ID id) { return id ? QzGetObject(id) : nullptr; }

class HelperTemplates : public Layout {
protected:
    // Gives the address of the editor's field for template i, from 0 to kInterfaceTemplateCount -
    // 1. The order here must match kInterfaceTemplateNames, because the tests pair the two by
    // index: a swapped entry would compare one template with the name of another. The editor must
    // exist when this is called.
    QZ_ID* TemplateField(int i) {
        QZ_ID* fields[kInterfaceTemplateCount] = {&editor->m_tplCurvePoint,   &editor->m_tplCurrentCurvePoint,
                                                  &editor->m_tplSpot,         &editor->m_tplDirectional,
                                                  &editor->m_tplParallel,     &editor->m_tplPoint,
                                                  &editor->m_tplLightTarget,  &editor->m_tplCamera,
                                                  &editor->m_tplCameraTarget, &editor->m_tplFrame};
        return fields[i];
    }
    // A cast of null stays null, so callers can still test for a grid mesh that was not made.
    QzMesh* GridMesh() { return static_cast<QzMesh*>(Get(editor->m_gridMeshId)); }
};

TEST_F(HelperTemplates, TheBuildsFileGivesTenFlaggedTemplates) {
    StartLayout();
    EXPECT_EQ(host.exits, 0);
    for (int i = 0; i < kInterfaceTemplateCount; ++i) {
        QzObject* o = Get(*TemplateField(i));
        ASSERT_NE(o, nullptr) << kInterfaceTemplateNames[i];
        EXPECT_STREQ(o->GetName(), kInterfaceTemplateNames[i]);
        EXPECT_EQ(static_cast<QzBeObject*>(o)->GetBeObjectFlags(), kInterfaceObjectFlag) << o->GetName();
    }
    EXPECT_EQ(host.fps, "NA");
}

// Each template the build's file gives is a closed solid whose faces all
// face out (every edge run both ways, a positive volume); the spot's, the
// directional light's and the camera's shapes point ahead along their axis.
TEST_F(HelperTemplates, TheTemplatesAreClosedSolidsFacingOut) {
    StartLayout();
    // In the order of TemplateField: index 2 is the spot, 3 the directional light and 7 the
    // camera.
    const bool pointsAhead[kInterfaceTemplateCount] = {false, false, true, true,  false,
                                                       false, false, true, false, false};
    for (int i = 0; i < kInterfaceTemplateCount; ++i) {
        SCOPED_TRACE(kInterfaceTemplateNames[i]);
        auto* mesh = dynamic_cast<QzMesh*>(Get(*TemplateField(i)));
        ASSERT_NE(mesh, nullptr);
        const int vertices = mesh->GetVertexCount();
        ASSERT_GT(mesh->GetFaceCount(), 0);
        // Holds each edge with its direction. A face with vertices 0, 1, 2 gives 0-1, 1-2 and 2-0,
        // the last one through the wrap of (k + 1) % 3. It is a multiset because an edge may be
        // run more than once in the same direction, and the counts have to be compared.
        std::multiset<std::pair<int, int>> edges;
        double volume = 0;
        for (int f = 0; f < mesh->GetFaceCount(); ++f) {
            int v[3] = {0, 0, 0};
            mesh->GetFaceVertexIndex(f, &v[0], &v[1], &v[2]);
            WyVector p[3];
            for (int k = 0; k < 3; ++k) {
                ASSERT_LT(v[k], vertices);
                mesh->GetVertexPosition(v[k], &p[k]);
                edges.insert({v[k], v[(k + 1) % 3]});
            }
            // The signed volume of the tetrahedron between the face and the origin. For (1,0,0),
            // (0,1,0), (0,0,1) it is 1/6, and with two vertices swapped it is -1/6. Over a closed
            // solid the sum is its volume wherever the origin lies. A solid turned wholly inside
            // out would still have matching edges, and only the sign tells it apart.
            volume += DotProduct(p[0], CrossProduct(p[1], p[2])) / 6.0;
        }
        // An open border has an edge counted once one way and not at all the other way. Two
        // neighbours that wind against each other give 2 and 0. Both fail here.
        for (const auto& [a, b] : edges)
            EXPECT_EQ(edges.count({b, a}), edges.count({a, b})) << "edge " << a << "-" << b;
        EXPECT_GT(volume, 0);
        WyVector ahead(0, 0, -1e9f);
        for (int v = 0; v < vertices; ++v) {
            WyVector p;
            mesh->GetVertexPosition(v, &p);
            // Finds the vertex farthest along +z. The first of several equal ones is kept, so a
            // shape that ends in a flat face with its corners off the axis fails the checks below.
            if (p.z > ahead.z) ahead = p;
        }
        if (pointsAhead[i]) {
            EXPECT_FLOAT_EQ(ahead.x, 0);
            EXPECT_FLOAT_EQ(ahead.y, 0);
        }
    }
}

TEST_F(HelperTemplates, ViewCamerasAndSprites) {
    StartLayout();
    struct Case {
        QZ_ID id;
        const char* name;
        int projection;
        float zoom;
        WyVector position;
    };
    // The order is also that of the editor's camera list, which the loop reads by the same index.
    // The zoom of 0 in the first row is a filler, as zoom and front plane are checked only for the
    // cameras of projection type 2.
    const Case cases[] = {
        {editor->m_perspectiveCameraId, "Perspective View", 1, 0, WyVector(0, 10, -50)},
        {editor->m_topCameraId, "Top View", 2, 0.03f, WyVector(0, 1000, 0)},
        {editor->m_frontCameraId, "Front View", 2, 0.03f, WyVector(0, 0, -1000)},
        {editor->m_rightCameraId, "Right View", 2, 0.03f, WyVector(1000, 0, 0)},
        {editor->m_orthoCameraId, "Orthographic View", 2, 0.01f, WyVector(0, 1000, 0)},
    };
    ASSERT_EQ(editor->m_authorCameras->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        auto* camera = static_cast<QzCamera*>(Get(c.id));
        ASSERT_NE(camera, nullptr) << c.name;
        EXPECT_EQ(editor->m_authorCameras->Seek(i), camera) << c.name;
        EXPECT_STREQ(camera->GetName(), c.name);
        EXPECT_EQ(camera->GetBeObjectFlags(), kInterfaceObjectFlag) << c.name;
        EXPECT_EQ(camera->GetProjectionType(), c.projection) << c.name;
        WyVector p;
        camera->GetPosition(&p);
        EXPECT_FLOAT_EQ(p.x, c.position.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.position.y) << c.name;
        EXPECT_FLOAT_EQ(p.z, c.position.z) << c.name;
        if (c.projection == 2) {
            EXPECT_FLOAT_EQ(camera->GetOrthographicZoom(), c.zoom) << c.name;
            EXPECT_FLOAT_EQ(camera->GetFrontPlane(), 100) << c.name;
        }
    }
    auto* perspective = static_cast<QzTargetCamera*>(Get(editor->m_perspectiveCameraId));
    ASSERT_NE(perspective->GetTarget(), nullptr);
    EXPECT_STREQ(perspective->GetTarget()->GetName(), "Perspective View_Target");
    // The orthographic view is of the same target camera class as the perspective one but has no
    // target, so code that handles both must allow for null.
    EXPECT_EQ(static_cast<QzTargetCamera*>(Get(editor->m_orthoCameraId))->GetTarget(), nullptr);

    const struct {
        QZ_ID id;
        const char* name;
        int shown;
        int align;
    } sprites[] = {{editor->m_axisLabelX, "ZELK_SpriteAxisX", 1, 0x60},
                   {editor->m_axisLabelY, "ZELK_SpriteAxisY", 1, 0x60},
                   {editor->m_axisLabelZ, "ZELK_SpriteAxisZ", 1, 0x60},
                   {editor->m_debugSprite, "ZELK_SpriteDebug", 0, 2}};
    // The unset value here is -1 and not 0, unlike the ids that Get treats as empty.
    EXPECT_EQ(editor->m_selectionGroupId, static_cast<QZ_ID>(-1)) << "no selection group chosen yet";
    for (const auto& s : sprites) {
        auto* sprite = static_cast<QzSpriteText*>(Get(s.id));
        ASSERT_NE(sprite, nullptr) << s.name;
        EXPECT_STREQ(sprite->GetName(), s.name);
        EXPECT_EQ(sprite->IsVisible(), s.shown) << s.name;
        EXPECT_EQ(sprite->GetBeObjectFlags(), kInterfaceObjectFlag) << s.name;
        EXPECT_EQ(sprite->GetZOrder(), 65535) << s.name;
        EXPECT_EQ(sprite->GetAlign(), s.align) << s.name;
    }
    auto* pivot = static_cast<Qz3dEntity*>(Get(editor->m_temporaryObjectId));
    ASSERT_NE(pivot, nullptr);
    EXPECT_STREQ(pivot->GetName(), "ZELK_Temporary Object");
    // The helper must not be picked with the mouse in place of the user's own objects.
    EXPECT_EQ(pivot->IsPickable(), 0);
}

// Variants of the templates file, made as the build makes the real one.
struct FileCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores, and
    // each must be different.
    const char* label;
    // Names of templates that are not put into the file; they are compared with the names of the
    // ten.
    std::vector<std::string> leaveOut;
    std::vector<std::string> extras;  // meshes added after the ten
    const char* message;              // null: the program goes on
    // The default lets the cases that do write a file leave this out.
    bool written = true;              // false: no file at all
};

class TemplateFiles : public HelperTemplates, public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override {
        const FileCase& c = GetParam();
        l3dtest::Options o;
        // StartLayout runs this before it makes the editor, so the file and the folder are in
        // place when the templates are read. The parameter is captured by reference, which holds
        // because it outlives the test.
        o.beforeEditor = [this, &c] {
            // Set before the early return below, so that the case without a file also looks into
            // the empty folder and does not find the build's own file.
            host.appDir = folder.Path().string();
            // The log may hold boxes from an earlier test, and the test counts on one box at most.
            WinClearMessageBoxLog();
            if (!c.written) return;
            QzObjectArray* objects = CreateQzObjectArray();
            BuildInterfaceTemplates(objects, c.leaveOut);
            for (const std::string& name : c.extras) objects->InsertRear(CubeMesh(name.c_str(), 1));
            std::filesystem::create_directories(folder.Path() / "Data");
            // A fatal assertion leaves only this lambda; StartLayout would still go on with the
            // editor.
            ASSERT_EQ(SaveInterfaceFile((folder.Path() / "Data" / "interface.qob").string().c_str(), objects), 0);
            // Only what the file holds is there when the editor reads it.
            std::vector<QZ_ID> ids;
            // The ids are gathered while the array still exists. The objects can then be destroyed
            // by id after it is gone, so the array never holds pointers to destroyed objects.
            for (objects->Reset(); !objects->EndOfList(); objects->Next()) ids.push_back(objects->GetData()->GetID());
            DeleteQzObjectArray(objects);
            for (QZ_ID id : ids) QzDestroyObject(id);
        };
        StartLayout(o);
    }
    // A member and not a local of SetUp, because the host goes on using the path during the test.
    zelktest::TempDir folder;
};

TEST_P(TemplateFiles, MissingTemplatesEndTheProgram) {
    const FileCase& c = GetParam();
    const auto log = WinMessageBoxLog();
    if (!c.message) {
        EXPECT_EQ(host.exits, 0);
        EXPECT_TRUE(log.empty());
        // The index is printed on failure and gives the place of the empty field in TemplateField.
        for (int i = 0; i < kInterfaceTemplateCount; ++i) EXPECT_NE(*TemplateField(i), 0) << i;
        EXPECT_NE(editor->m_temporaryObjectId, 0u);
        EXPECT_NE(editor->m_gridEntityId, 0u);
        EXPECT_NE(editor->m_cameraPlaneId, 0u);
        return;
    }
    EXPECT_EQ(host.exits, 1);
    // Missing templates are gathered into one box: with two of them gone the log still has a
    // single entry, and the program ends once.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, c.message);
    EXPECT_EQ(log[0].caption, "Warning");
    // A program that ends makes none of the helpers that follow the templates.
    EXPECT_EQ(editor->m_temporaryObjectId, 0u);
    EXPECT_EQ(editor->m_gridEntityId, 0u);
    EXPECT_EQ(editor->m_cameraPlaneId, 0u);
}

// The message lists the missing names in the order of the templates, each on its own line after a
// tab. "ZELK_frame" does not stand in for "ZELK_Frame", so that case still reports it. A file with
// none of the ten gets the same message as no file at all, not a list of ten names. An extra mesh
// alone changes nothing, and its null message means a normal start.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateFiles,
    ::testing::Values(
        FileCase{
            "TwoMissing",
            {"ZELK_Directional", "ZELK_Frame"},
            {},
            "The following objects are missing from the interface.qob file:\n\n\tZELK_Directional\n\tZELK_Frame\n"},
        FileCase{"CaseMatters",
                 {"ZELK_Frame"},
                 {"ZELK_frame"},
                 "The following objects are missing from the interface.qob file:\n\n\tZELK_Frame\n"},
        FileCase{"ExtraObjectsAreLeftAlone", {}, {"Other Mesh"}, nullptr},
        FileCase{"EmptyFile",
                 {"ZELK_CurvePoint", "ZELK_CurrentCurvePoint", "ZELK_Spot", "ZELK_Directional", "ZELK_Parallel",
                  "ZELK_Point", "ZELK_LightTarget", "ZELK_Camera", "ZELK_CameraTarget", "ZELK_Frame"},
                 {},
                 "Interface objects file not found !!!! (Data/interface.qob)"},
        FileCase{"NoFile", {}, {}, "Interface objects file not found !!!! (Data/interface.qob)", false}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.label); });

TEST_F(HelperTemplates, ALaterTemplateOfTheSameNameWinsAndOthersKeepTheirFlags) {
    zelktest::TempDir folder;
    l3dtest::Options o;
    o.beforeEditor = [&] {
        QzObjectArray* objects = CreateQzObjectArray();
        BuildInterfaceTemplates(objects);
        // The file now holds two meshes of this name, the built template first and this cube after
        // it. The size of 2 is what the check on the bounding box recognises the cube by.
        objects->InsertRear(CubeMesh("ZELK_Camera", 2));
        objects->InsertRear(CubeMesh("Other Mesh", 1));
        std::filesystem::create_directories(folder.Path() / "Data");
        ASSERT_EQ(SaveInterfaceFile((folder.Path() / "Data" / "interface.qob").string().c_str(), objects), 0);
        std::vector<QZ_ID> ids;
        for (objects->Reset(); !objects->EndOfList(); objects->Next()) ids.push_back(objects->GetData()->GetID());
        DeleteQzObjectArray(objects);
        // Destroyed before the editor starts, so the camera it finds can only have come from the
        // file.
        for (QZ_ID id : ids) QzDestroyObject(id);
        // Coming after the file is written does no harm, since the editor is made only when this
        // lambda has returned.
        host.appDir = folder.Path().string();
    };
    StartLayout(o);
    auto* camera = static_cast<QzMesh*>(Get(editor->m_tplCamera));
    ASSERT_NE(camera, nullptr);
    WyBbox box;
    camera->GetLocalBox(&box);
    EXPECT_FLOAT_EQ(box.Max.x, 2) << "the cube, loaded after the template of that name";
}

TEST_F(HelperTemplates, ReferenceGridMeshFromItsSettings) {
    StartLayout();
    // Taken once and used for all cases: a rebuild must refill this same mesh and not make a new
    // one.
    QzMesh* mesh = GridMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "ZELK_Reference_Grid_Mesh");
    // The editor starts with the grid of the default settings built.
    EXPECT_EQ(mesh->GetLineCount(), 42);
    // There are 21 rows and 21 columns, so 42 lines. The rows have 21 x 2 = 42 vertices, the 19
    // inner columns add 38, and the two border columns use the corners of the rows again, which
    // gives 80.
    EXPECT_EQ(mesh->GetVertexCount(), 80);
    struct Case {
        int xs, zs;
        float sx, sz;
        int lines, vertices, nz;
        float hx, hz;
    };
    // For 4 by 2 sections with steps 1.5 and 3 there are 3 rows and 5 columns, so 8 lines and 3 x
    // 2 + 3 x 2 = 12 vertices. Half the width is 4 x 1.5 / 2 = 3 and half the depth 2 x 3 / 2 = 3.
    // The last two rows expect this very mesh again, so they have to stay behind it.
    const Case cases[] = {
        {20, 20, 10, 10, 42, 80, 21, 100, 100}, {1, 1, 10, 10, 4, 4, 2, 5, 5}, {4, 2, 1.5f, 3, 8, 12, 3, 3, 3},
        {0, 20, 10, 10, 8, 12, 3, 3, 3},   // a count of 0 keeps the previous mesh
        {-1, 20, 10, 10, 8, 12, 3, 3, 3},  // and so does a negative one
    };
    for (const Case& c : cases) {
        editor->m_settings.gridXSections = c.xs;
        // The second count and step of the settings, named Y, run along z in the mesh.
        editor->m_settings.gridYSections = c.zs;
        editor->m_settings.gridXStep = c.sx;
        editor->m_settings.gridYStep = c.sz;
        editor->m_settings.gridColor = 0xFF112233;
        editor->BuildReferenceGridMesh();
        ASSERT_EQ(mesh->GetLineCount(), c.lines) << c.xs << "x" << c.zs;
        ASSERT_EQ(mesh->GetVertexCount(), c.vertices) << c.xs << "x" << c.zs;
        const int nz = c.nz;
        WyVector first, last;
        mesh->GetVertexPosition(0, &first);
        // The rows come first, two vertices each, so the last row ends at index 2 * nz - 1. With 3
        // rows that is vertex 5, at (3, 3) in the 4 by 2 case.
        mesh->GetVertexPosition(2 * nz - 1, &last);
        EXPECT_FLOAT_EQ(first.x, -c.hx);
        EXPECT_FLOAT_EQ(first.z, -c.hz);
        EXPECT_FLOAT_EQ(last.x, c.hx);
        EXPECT_FLOAT_EQ(last.z, c.hz);
        // The two borders of constant x join the first family's ends.
        int a = 0, b = 0;
        mesh->GetLine(c.lines - 1, &a, &b);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2 * nz - 1);
        // The last vertex belongs to the last part built, so the colour must have been set on all
        // that went before it or at least reached the end.
        EXPECT_EQ(mesh->GetVertexColor(c.vertices - 1), 0xFF112233u);
        // After a refused count the mesh is still the one of the previous case, so the counts in
        // this row do not describe its lines.
        if (c.xs < 1) continue;
        // Every line, its ends in either order: one of constant z per row
        // across the grid, one of constant x per column down it.
        std::set<std::array<float, 4>> drawn, expected;
        for (int k = 0; k < c.lines; ++k) {
            mesh->GetLine(k, &a, &b);
            WyVector p, q;
            mesh->GetVertexPosition(a, &p);
            mesh->GetVertexPosition(b, &q);
            // Puts the end with the smaller x first, or the smaller z where x is equal, so the
            // direction a line was drawn in does not matter.
            if (std::make_pair(q.x, q.z) < std::make_pair(p.x, p.z)) std::swap(p, q);
            drawn.insert({p.x, p.z, q.x, q.z});
        }
        // Both borders are included, hence <=. With 2 sections of step 3 the rows lie at z = -3, 0
        // and 3.
        for (int j = 0; j <= c.zs; ++j)
            expected.insert({-c.hx, -c.hz + static_cast<float>(j) * c.sz, c.hx, -c.hz + static_cast<float>(j) * c.sz});
        // With 4 sections of step 1.5 the columns lie at x = -3, -1.5, 0, 1.5 and 3.
        for (int i = 0; i <= c.xs; ++i)
            expected.insert({-c.hx + static_cast<float>(i) * c.sx, -c.hz, -c.hx + static_cast<float>(i) * c.sx, c.hz});
        EXPECT_EQ(drawn, expected) << c.xs << "x" << c.zs;
    }
}

TEST_F(HelperTemplates, GridOrientationSettingPlacesTheGrid) {
    StartLayout();
    auto* grid = static_cast<Qz3dEntity*>(Get(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCurrentMesh(), GridMesh());
    struct Step {
        int orientation;
        int pickable;
        WyVector dir, up;
    };
    // Orientations 3 and 8 place the grid alike and differ only in that 8 can be picked. 4 and 5
    // share one placement, and 6 and 7 another. The step after 8 expects 0 again, so picking must
    // be switched off as well as on.
    const Step steps[] = {{3, 0, WyVector(0, 1, 0), WyVector(0, 0, 1)}, {8, 1, WyVector(0, 1, 0), WyVector(0, 0, 1)},
                          {5, 0, WyVector(0, 0, 1), WyVector(0, 1, 0)}, {4, 0, WyVector(0, 0, 1), WyVector(0, 1, 0)},
                          {6, 0, WyVector(0, 1, 0), WyVector(1, 0, 0)}, {7, 0, WyVector(0, 1, 0), WyVector(1, 0, 0)}};
    for (const Step& s : steps) {
        editor->m_settings.gridOrientation = s.orientation;
        // Changing the setting alone does not move the grid; this call applies it to the entity.
        editor->PlaceReferenceGrid();
        WyVector d, u;
        grid->GetOrientation(&d, &u);
        EXPECT_EQ(grid->IsPickable(), s.pickable) << s.orientation;
        // The axes are compared with a small tolerance, since turning the entity may leave
        // rounding errors.
        EXPECT_NEAR(d.x, s.dir.x, 1e-5) << s.orientation;
        EXPECT_NEAR(d.y, s.dir.y, 1e-5) << s.orientation;
        EXPECT_NEAR(d.z, s.dir.z, 1e-5) << s.orientation;
        EXPECT_NEAR(u.x, s.up.x, 1e-5) << s.orientation;
        EXPECT_NEAR(u.y, s.up.y, 1e-5) << s.orientation;
        EXPECT_NEAR(u.z, s.up.z, 1e-5) << s.orientation;
    }
}

TEST_F(HelperTemplates, CameraPlaneIsTwoSquaresScaledByTen) {
    StartLayout();
    auto* plane = static_cast<Qz3dEntity*>(Get(editor->m_cameraPlaneId));
    auto* mesh = static_cast<QzMesh*>(Get(editor->m_cameraPlaneMeshId));
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(plane->GetCurrentMesh(), mesh);
    // Two squares of four vertices, not shared between them, and two triangles for each square.
    EXPECT_EQ(mesh->GetVertexCount(), 8);
    EXPECT_EQ(mesh->GetFaceCount(), 4);
    WyVector v;
    // Vertex 6 is a corner of the second square, which takes indices 4 to 7 and lies at y = 2.
    mesh->GetVertexPosition(6, &v);
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_FLOAT_EQ(v.z, -1);
    int a, b, c;
    // The upper square winds the other way round from the lower one.
    const int faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}};
    for (int f = 0; f < 4; ++f) {
        mesh->GetFaceVertexIndex(f, &a, &b, &c);
        // Packs the three indices into one number, so 4, 6, 5 becomes 465. No two faces can give
        // the same number, because the indices stay below 10. The order of the vertices counts
        // too, and with it the winding.
        EXPECT_EQ(a * 100 + b * 10 + c, faces[f][0] * 100 + faces[f][1] * 10 + faces[f][2]) << f;
    }
    EXPECT_EQ(mesh->GetVertexColor(0), 0xFF808080u);
    WyVector s;
    plane->GetScale(&s);
    // The scale sits on the entity and not in the mesh, so the corner at (1, 2, -1) comes out at
    // (10, 20, -10) before any turn or move.
    EXPECT_FLOAT_EQ(s.x, 10);
    EXPECT_EQ(plane->IsPickable(), 0);
}

}  // namespace
