// Grids and layers: dimensions, cells and positions, layers by type and
// name, checked cell access across dimension changes, classifications,
// copies and the visual mesh with its layer texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GridTestSupport.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "WyImage.h"
#include "WyVector.h"

using gridtest::GM;

namespace {

// Each test gets its own engine: the member is constructed with the fixture and destroyed after
// the test body, so pointers obtained in one test must not be kept for another. The fatal
// assertion in SetUp keeps a test body from running on an engine that did not start.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    gridtest::Engine engine;
};

// The cell counts double as the world size, so a grid made here has cells of 1 x 1 world units and
// tests can read cell coordinates as distances until they set another scale.
QzGrid* MakeGrid(const char* name, int w, int l) {
    QzGrid* grid = CreateQzGrid(name);
    grid->SetDimensions(w, l, static_cast<float>(w), static_cast<float>(l));
    return grid;
}

// Follows the visual mesh to the material of face 0, which belongs to the textured top. The result
// is null while the grid has no visual mesh. The pointer is borrowed and dies when the grid is
// hidden, so fetch it again after each Show(0) and Show(1) pair.
QzTexture* VisualTexture(QzGrid* grid) {
    auto* mesh = static_cast<QzMesh*>(QzGetObject(grid->GetVisualMeshId()));
    QzMaterial* top = mesh ? mesh->GetFaceMaterial(0) : nullptr;
    return top ? top->GetTexture() : nullptr;
}

// Reads one texel of the system memory copy as 0xAARRGGBB. It assumes 32 bits per texel and does
// not check x or y, so callers must stay within the texture.
std::uint32_t Texel(QzTexture* texture, int x, int y) {
    WyImageDesc desc;
    texture->GetSystemTextureDesc(&desc);
    auto* p = static_cast<std::uint8_t*>(texture->LockSurfacePtr(0));
    // BytesPerLine counts bytes, so the row offset is added to the byte pointer before the cast.
    // Added after it, the offset would be four times too large.
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(p + static_cast<std::size_t>(y) * desc.BytesPerLine)[x];
    texture->ReleaseSurfacePtr(0);
    return v;
}

}  // namespace

TEST_F(GridTest, NewGridDefaults) {
    QzGrid* grid = CreateQzGrid("G");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetClassID(), QZCID_GRID);
    EXPECT_EQ(grid->GetWidth(), 0);
    EXPECT_EQ(grid->GetLength(), 0);
    EXPECT_EQ(grid->GetLayerCount(), 0);
    EXPECT_EQ(grid->GetPriority(), 0);
    EXPECT_EQ(grid->GetOrientationMode(), QZ_GRIDORIENTATION_FREE);
    EXPECT_EQ(grid->GetVisualMeshId(), 0u);
    EXPECT_FLOAT_EQ(grid->GetHeightValidity(), 10.0f);
    EXPECT_EQ(grid->Copy(nullptr), 0);

    // The scale is the world size of one cell: 8 / 4 = 2 along x and 20 / 5 = 4 along z. Its y
    // part is the height validity, still at its default of 10.
    grid->SetDimensions(4, 5, 8.0f, 20.0f);
    WyVector s;
    grid->GetScale(&s);
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.y, 10.0f);
    EXPECT_FLOAT_EQ(s.z, 4.0f);
    // Height validity lives in the y scale, so setting it must leave the cell size along x as it
    // was.
    grid->SetHeightValidity(3.0f);
    grid->GetScale(&s);
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(grid->GetHeightValidity(), 3.0f);
    grid->SetOrientationMode(QZ_GRIDORIENTATION_XY);
    EXPECT_EQ(grid->GetOrientationMode(), QZ_GRIDORIENTATION_XY);
    EXPECT_EQ(grid->IsActive(), 0);  // no current scene
}

TEST_F(GridTest, CellsAndPositions) {
    QzGrid* grid = MakeGrid("G", 8, 8);
    grid->SetScale(2.0f, 5.0f, 3.0f);
    grid->SetPosition(10.0f, 1.0f, -4.0f);
    struct Case {
        WyVector local;
        int x, z;
    };
    // With no rotation, world = position + local * scale. The first case goes to (10 + 5.4, 1 +
    // 1.5, -4 + 12.6) = (15.4, 2.5, 8.6) and must come back as cell (2, 4). The second lies half a
    // cell outside the grid and still gives column 0, because the conversion truncates towards
    // zero instead of rounding down; a cell index alone therefore does not prove that a position
    // is inside.
    const Case cases[] = {
        {{2.7f, 0.3f, 4.2f}, 2, 4},
        {{-0.5f, 0.5f, 1.0f}, 0, 1},
        {{7.99f, 0.0f, 0.0f}, 7, 0},
    };
    for (const Case& c : cases) {
        WyVector world;
        grid->Transform(&world, &c.local, nullptr);
        int x = -1, z = -1;
        // The return value is the height in the grid's own frame, not in world units: 0.3 for the
        // first case, although the point lies 1.5 above the grid's origin.
        float y = grid->Get2dCoordsForm3dPos(&world, &x, &z);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(z, c.z);
        EXPECT_NEAR(y, c.local.y, 1e-5f);
    }
    // A cell's position is its middle on the grid's floor, hence the local half steps in x and z
    // and the zero height.
    WyVector centre, expected, local(0.5f, 0.0f, 0.5f);
    grid->Get3dPosFrom2dCoords(&centre, 0, 0);
    grid->Transform(&expected, &local, nullptr);
    EXPECT_NEAR(centre.x, expected.x, 1e-5f);
    EXPECT_NEAR(centre.y, expected.y, 1e-5f);
    EXPECT_NEAR(centre.z, expected.z, 1e-5f);
    // 10 + 0.5 * 2 = 11 along x, and -4 + 0.5 * 3 = -2.5 along z on the next line.
    EXPECT_NEAR(centre.x, 11.0f, 1e-5f);
    EXPECT_NEAR(centre.z, -2.5f, 1e-5f);
    // Off the diagonal a cell's column runs along X and its row along Z.
    const struct {
        int x, z;
        float worldX, worldZ;
    } cells[] = {{3, 1, 17.0f, 0.5f}, {1, 5, 13.0f, 12.5f}};
    // Cell (3, 1) has its middle at x = 10 + 3.5 * 2 = 17 and z = -4 + 1.5 * 3 = 0.5. The
    // differing indices and scales make a swap of the two axes show up, which cell (0, 0) could
    // not do.
    for (const auto& c : cells) {
        grid->Get3dPosFrom2dCoords(&centre, c.x, c.z);
        EXPECT_NEAR(centre.x, c.worldX, 1e-5f) << c.x << " " << c.z;
        EXPECT_NEAR(centre.y, 1.0f, 1e-5f) << c.x << " " << c.z;
        EXPECT_NEAR(centre.z, c.worldZ, 1e-5f) << c.x << " " << c.z;
    }
}

TEST_F(GridTest, LayersByTypeAndName) {
    QzGrid* grid = MakeGrid("G", 3, 2);
    int water = GM()->RegisterType("Water");
    // A layer takes its name from its type, and a grid holds at most one layer of a type. Type 1
    // is the built-in default type.
    QzLayer* base = grid->AddLayer(1, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "- default -");
    EXPECT_EQ(base->GetType(), 1);
    EXPECT_EQ(base->GetFormat(), 0);
    EXPECT_EQ(base->IsVisible(), 1);
    EXPECT_EQ(base->GetOwner(), grid->GetID());
    EXPECT_EQ(base->GetSquareCount(), 6);
    EXPECT_EQ(grid->AddLayer(1, 0), nullptr);      // duplicate
    EXPECT_EQ(grid->AddLayer(water, 1), nullptr);  // format
    EXPECT_EQ(grid->AddLayer(9, 0), nullptr);      // no such type
    // Looking up a type by this name yields 0, the same answer as for an unknown name, so adding
    // by name is refused. The number 0 is accepted below, which makes the invalid type reachable
    // by number only.
    EXPECT_EQ(grid->AddLayer("invalid layer type", 0), nullptr);
    EXPECT_EQ(grid->AddLayer("Nothing", 0), nullptr);
    QzLayer* invalid = grid->AddLayer(0, 0);
    ASSERT_NE(invalid, nullptr);
    EXPECT_STREQ(invalid->GetName(), "invalid layer type");
    QzLayer* wet = grid->AddLayer("Water", 0);
    ASSERT_NE(wet, nullptr);
    EXPECT_EQ(wet->GetType(), water);
    EXPECT_EQ(grid->GetLayerCount(), 3);
    EXPECT_EQ(grid->GetLayers()->GetCount(), 3);

    EXPECT_EQ(grid->GetLayer(water), wet);
    EXPECT_EQ(grid->GetLayer("Water"), wet);
    // The layer of type 0 exists at this point, yet the name does not find it; the lookup by
    // number on the next line does.
    EXPECT_EQ(grid->GetLayer("invalid layer type"), nullptr);
    EXPECT_EQ(grid->GetLayer(0), invalid);

    EXPECT_EQ(grid->RemoveLayer(7), QZERR_NOTPRESENT);
    EXPECT_EQ(grid->RemoveLayer("Nothing"), QZERR_NOTPRESENT);
    // The id is taken before the removal because the layer is destroyed with it and its pointer
    // can no longer be used. Looking the id up afterwards is how the test sees that the object is
    // gone.
    QZ_ID wetId = wet->GetID();
    EXPECT_EQ(grid->RemoveLayer("Water"), 0);
    EXPECT_EQ(QzGetObject(wetId), nullptr);
    EXPECT_EQ(grid->GetLayerCount(), 2);

    // A layer deleted directly leaves its grid.
    QzDestroyObject(invalid);
    EXPECT_EQ(grid->GetLayerCount(), 1);
    EXPECT_EQ(grid->GetLayer(0), nullptr);

    QZ_ID baseId = base->GetID();
    EXPECT_EQ(grid->RemoveAllLayers(), 0);
    EXPECT_EQ(grid->GetLayerCount(), 0);
    EXPECT_EQ(QzGetObject(baseId), nullptr);
}

// GetValue2 and SetValue2 report 1 for a cell they reached and 0 otherwise, while GetValue and
// SetValue give no such report. Both readers write 0 to the output when the cell is outside the
// grid.
TEST_F(GridTest, CheckedCellAccess) {
    QzGrid* grid = MakeGrid("G", 4, 3);
    QzLayer* layer = grid->AddLayer(1, 0);
    std::int32_t v = 41;
    EXPECT_EQ(layer->SetValue2(3, 2, &v), 1);
    v = 0;
    EXPECT_EQ(layer->GetValue2(3, 2, &v), 1);
    EXPECT_EQ(v, 41);
    // Cells are stored row by row at x + z * width. Here that is 3 + 2 * 4 = 11, the last of the
    // 12 cells.
    EXPECT_EQ(layer->GetSquareArray()[3 + 2 * 4], 41);

    struct Cell {
        int x, z;
    };
    // Each coordinate needs its own bounds check. Cell (4, 0) would give index 4, which is inside
    // the array but belongs to cell (0, 1), so testing the index alone would let it through.
    for (Cell c : {Cell{4, 0}, Cell{0, 3}, Cell{-1, 0}, Cell{0, -1}, Cell{100000, 100000}}) {
        // The nonzero start value shows that a failed read overwrites the output instead of
        // leaving it alone.
        v = 77;
        EXPECT_EQ(layer->GetValue2(c.x, c.z, &v), 0);
        EXPECT_EQ(v, 0);
        v = 5;
        EXPECT_EQ(layer->SetValue2(c.x, c.z, &v), 0);
        v = 77;
        layer->GetValue(c.x, c.z, &v);
        EXPECT_EQ(v, 0);
        layer->SetValue(c.x, c.z, &v);  // ignored
    }
    v = 77;
    layer->SetValue(1, 1, &v);
    std::int32_t back = 0;
    layer->GetValue(1, 1, &back);
    EXPECT_EQ(back, 77);
    layer->SetVisible(0);
    EXPECT_EQ(layer->IsVisible(), 0);
}

TEST_F(GridTest, GrowingAGridReallocatesItsLayers) {
    QzGrid* grid = MakeGrid("G", 2, 2);
    QzLayer* layer = grid->AddLayer(1, 0);
    std::int32_t v = 9;
    layer->SetValue(1, 1, &v);
    // The layer goes from 4 cells to 50 * 40 = 2000. Existing values are dropped, not moved to
    // their new index, so anything worth keeping must be read before the dimensions change.
    grid->SetDimensions(50, 40, 50.0f, 40.0f);
    EXPECT_EQ(layer->GetSquareCount(), 2000);
    v = 123;
    // The last cell, at index 49 + 39 * 50 = 1999, fails if the array kept its old size.
    EXPECT_EQ(layer->SetValue2(49, 39, &v), 1);
    std::int32_t back = 0;
    EXPECT_EQ(layer->GetValue2(49, 39, &back), 1);
    EXPECT_EQ(back, 123);
    layer->GetValue(1, 1, &back);
    EXPECT_EQ(back, 0);  // cleared
    // A layer created later is sized to the new dimensions.
    QzLayer* second = grid->AddLayer(0, 0);
    EXPECT_EQ(second->GetSquareCount(), 2000);

    // Values read for a grid of other dimensions are never overrun.
    QzGrid* small = MakeGrid("S", 2, 2);
    QzLayer* smallLayer = small->AddLayer(1, 0);
    QzStateChunk* state = smallLayer->SaveState(QZLAYER_CHUNK_ID);
    // Reading the state replaces the cell array with the 4 cells saved from the 2 x 2 grid, and
    // the layer's owner with that grid.
    ASSERT_EQ(second->ReadState(state), 0);
    DeleteQzStateChunk(state);
    EXPECT_EQ(second->GetSquareCount(), 4);
    // Handing the layer back to the large grid leaves 4 cells under a grid 50 wide, and the index
    // now uses that width. Cell (0, 3) becomes 150 and is refused, while (3, 0) becomes 3 and is
    // still within the 4 cells. Access must therefore be checked against the array's own size as
    // well as the grid's dimensions.
    second->SetOwner(grid->GetID());
    back = 5;
    EXPECT_EQ(second->GetValue2(0, 3, &back), 0);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(second->SetValue2(49, 39, &v), 0);
    EXPECT_EQ(second->GetValue2(3, 0, &back), 1);

    // An array handed over holds the grid's cells; with none the layer
    // holds no cell. Each array it replaces stays the caller's.
    QzSquare* const own = layer->GetSquareArray();
    auto* given = new QzSquare[2000]();
    // Index 1 + 1 * 50 = 51 is cell (1, 1) of the 50-wide grid; the other cells start at zero.
    given[1 + 1 * 50] = 31;
    // No length is passed. The layer takes the count from its grid, so the array must hold at
    // least width * length cells, 2000 here.
    layer->SetSquareArray(given);
    EXPECT_EQ(layer->GetSquareCount(), 2000);
    EXPECT_EQ(layer->GetValue2(1, 1, &back), 1);
    EXPECT_EQ(back, 31);
    layer->SetSquareArray(nullptr);
    EXPECT_EQ(layer->GetSquareArray(), nullptr);
    EXPECT_EQ(layer->GetSquareCount(), 0);
    EXPECT_EQ(layer->GetValue2(1, 1, &back), 0);
    // Both arrays are released only now, when the layer points to neither of them.
    delete[] own;
    delete[] given;
}

// Grid and entity are compatible when they share an attribute of the classification category.
// Having none on either side does not count as a match, and neither does an entity whose only
// class is one the grid lacks.
TEST_F(GridTest, CompatibleClassifications) {
    QzGrid* grid = MakeGrid("G", 2, 2);
    Qz3dEntity* walker = CreateQz3dEntity("Walker");
    int roads = GM()->RegisterClassification("Roads");
    int fields = GM()->RegisterClassification("Fields");
    EXPECT_EQ(grid->HasCompatibleClass(nullptr), 0);
    EXPECT_EQ(grid->HasCompatibleClass(walker), 0);
    EXPECT_EQ(grid->AddClassification("Roads"), 0);
    EXPECT_EQ(grid->AddClassification("Nothing"), QZERR_NOTPRESENT);
    EXPECT_EQ(grid->AddClassification(roads), QZERR_NOTPRESENT);  // already there
    QzObjectAttributes::SetAttribute(walker, fields);
    EXPECT_EQ(grid->HasCompatibleClass(walker), 0);
    QzObjectAttributes::SetAttribute(walker, roads);
    EXPECT_EQ(grid->HasCompatibleClass(walker), 1);
    EXPECT_EQ(grid->RemoveClassification(roads), 0);
    EXPECT_EQ(grid->RemoveClassification("Roads"), QZERR_NOTPRESENT);
    EXPECT_EQ(grid->HasCompatibleClass(walker), 0);
    // An attribute of another category does not count.
    int grids = GM()->GetGridAttributeType();
    QzObjectArray both;
    both.InsertRear(grid);
    both.InsertRear(walker);
    GM()->AddGridObjects(&both);
    EXPECT_TRUE(QzObjectAttributes::HasAttribute(walker, grids));
    EXPECT_EQ(grid->HasCompatibleClass(walker), 0);
}

TEST_F(GridTest, VisualMeshAndTextureSizes) {
    struct Case {
        int w, l, texelsW, texelsL;
    };
    // A texture side is twice the cell count, rounded up to a power of two and kept between 16 and
    // 256. So 20 cells need 40 texels and get 64, 1 cell gets 16 instead of 2, and 200 cells would
    // need 400 but stop at 256.
    const Case cases[] = {{8, 20, 16, 64}, {1, 9, 16, 32}, {16, 17, 32, 64}, {33, 64, 128, 128}, {65, 200, 256, 256}};
    for (const Case& c : cases) {
        QzGrid* grid = MakeGrid("G", c.w, c.l);
        grid->Show(0);
        EXPECT_EQ(grid->GetVisualMeshId(), 0u);
        grid->Show(1);
        ASSERT_NE(grid->GetVisualMeshId(), 0u);
        auto* mesh = static_cast<QzMesh*>(QzGetObject(grid->GetVisualMeshId()));
        EXPECT_EQ(grid->GetCurrentMesh(), mesh);
        EXPECT_STREQ(mesh->GetName(), "G mesh");
        EXPECT_EQ(mesh->GetVertexCount(), 8);
        EXPECT_EQ(mesh->GetFaceCount(), 10);
        EXPECT_NE(mesh->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL, 0u);
        // Top corners white, bottom corners orange, both at alpha 0.5.
        EXPECT_EQ(mesh->GetVertexColor(0), 0x7FFFFFFFu);
        // Half of 255 is 127.5, which truncates to the 0x7F in the alpha byte.
        EXPECT_EQ(mesh->GetVertexColor(4), 0x7FFF7F19u);
        EXPECT_EQ(mesh->GetVertexSpecularColor(7), 0xFF000000u);
        QzTexture* texture = VisualTexture(grid);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.texelsW) << c.w;
        EXPECT_EQ(texture->GetHeight(), c.texelsL) << c.l;
        WyImageDesc format;
        // This is the 16-bit format asked for in video memory. The system copy that Texel reads is
        // separate and holds 32 bits per texel.
        ASSERT_TRUE(texture->GetDesiredVideoFormat(&format));
        EXPECT_EQ(format.BitsPerPixel, 16);
        EXPECT_EQ(format.RedMask, 0xF800u);
        EXPECT_EQ(format.GreenMask, 0x07E0u);
        EXPECT_EQ(format.BlueMask, 0x001Fu);
        EXPECT_EQ(format.AlphaMask, 0u) << "no alpha: the top face's alpha comes from the vertex colours";
        EXPECT_EQ(format.BytesPerLine, 2 * c.texelsW);
        float u = 0, v = 0;
        mesh->GetVertexTextureCoordinates(2, &u, &v);
        // The far corner's coordinates cover just the painted part of the texture: 1 cell in 16
        // texels ends at 2 / 16 = 0.125, and 20 cells in 64 end at 0.625. With 200 cells the ratio
        // is 400 / 256, so it is capped at 1.
        EXPECT_FLOAT_EQ(u, std::min(2.0f * c.w / c.texelsW, 1.0f));
        EXPECT_FLOAT_EQ(v, std::min(2.0f * c.l / c.texelsL, 1.0f));
        QzMaterial* top = mesh->GetFaceMaterial(0);
        QzMaterial* edges = mesh->GetFaceMaterial(2);
        EXPECT_EQ(top->GetSourceBlend(), WYBLEND_SRCALPHA);
        EXPECT_EQ(top->GetDestBlend(), WYBLEND_INVSRCALPHA);
        EXPECT_EQ(top->GetTextureBlendMode(), WYTEXTUREBLEND_MODULATEALPHA);
        EXPECT_EQ(edges->GetFillMode(), WYFILL_WIREFRAME);
        EXPECT_EQ(mesh->GetVertexColor(0) >> 24, 127u);

        // Showing again keeps the mesh; hiding destroys it with its resources.
        QZ_ID meshId = grid->GetVisualMeshId(), textureId = texture->GetID(), topId = top->GetID();
        grid->Show(1);
        EXPECT_EQ(grid->GetVisualMeshId(), meshId);
        grid->Show(0);
        EXPECT_EQ(grid->GetVisualMeshId(), 0u);
        EXPECT_EQ(QzGetObject(meshId), nullptr);
        EXPECT_EQ(QzGetObject(textureId), nullptr);
        EXPECT_EQ(QzGetObject(topId), nullptr);
        QzDestroyObject(grid);
    }
}

TEST_F(GridTest, LayerColoursSumIntoTexels) {
    QzGrid* grid = MakeGrid("G", 3, 2);
    WyColor red{1, 0, 0, 1}, green{0, 1, 0, 1};
    int a = GM()->RegisterType("Red");
    int b = GM()->RegisterType("Green");
    GM()->SetAssociatedColor(a, &red);
    GM()->SetAssociatedColor(b, &green);
    QzLayer* la = grid->AddLayer(a, 0);
    QzLayer* lb = grid->AddLayer(b, 0);
    // The 300 is above what a colour byte can hold and the -50 below it, so the test reaches both
    // ends of the clamping.
    std::int32_t hundred = 100, three = 300, negative = -50;
    la->SetValue(1, 1, &hundred);
    lb->SetValue(1, 1, &three);
    la->SetValue(2, 0, &negative);
    // Show(1) on a grid already shown keeps its mesh. Hiding first forces a new mesh, and with it
    // a texture painted from the values just set.
    grid->Show(0);
    grid->Show(1);
    QzTexture* texture = VisualTexture(grid);
    ASSERT_NE(texture, nullptr);
    // Cell (1, 1) covers texels 2 to 3 both ways. Each layer adds value * colour: red gives 100 =
    // 0x64, green gives 300 and is clamped to 0xFF.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(Texel(texture, 2 + dx, 2 + dy), 0xFF64FF00u);
    EXPECT_EQ(Texel(texture, 0, 0), 0xFF000000u);
    EXPECT_EQ(Texel(texture, 4, 0), 0xFF000000u);  // negative sums show no colour

    // An invisible layer counts as black.
    lb->SetVisible(0);
    grid->Show(0);
    grid->Show(1);
    EXPECT_EQ(Texel(VisualTexture(grid), 2, 2), 0xFF640000u);

    // A grid whose cells fill its texture's width: each cell keeps its 2 x 2
    // texels, the last of a row too, and nothing spills into the next row.
    QzGrid* wide = MakeGrid("W", 8, 2);
    QzLayer* lw = wide->AddLayer(a, 0);
    std::int32_t ten = 10, twenty = 20;
    lw->SetValue(0, 0, &hundred);
    lw->SetValue(7, 0, &ten);
    lw->SetValue(0, 1, &twenty);
    wide->Show(0);
    wide->Show(1);
    QzTexture* wideTexture = VisualTexture(wide);
    ASSERT_NE(wideTexture, nullptr);
    ASSERT_EQ(wideTexture->GetWidth(), 16);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            EXPECT_EQ(Texel(wideTexture, dx, dy), 0xFF640000u) << dx << "," << dy;
            EXPECT_EQ(Texel(wideTexture, 14 + dx, dy), 0xFF0A0000u) << dx << "," << dy;
            EXPECT_EQ(Texel(wideTexture, dx, 2 + dy), 0xFF140000u) << dx << "," << dy;
        }
}

TEST_F(GridTest, CopiesTakeLayersAndClassifications) {
    QzGrid* grid = MakeGrid("G", 3, 2);
    grid->SetPriority(4);
    grid->SetOrientationMode(QZ_GRIDORIENTATION_YZ);
    grid->AddClassification("- Default Grid Class -");
    QzLayer* layer = grid->AddLayer(1, 0);
    std::int32_t v = 17;
    layer->SetValue(2, 1, &v);
    layer->SetVisible(0);
    // The source must have a visual mesh when it is copied, or the later checks that the copy has
    // a different one would prove nothing.
    grid->Show(0);
    grid->Show(1);

    // CreateCopy wants the address of a null pointer. A pointer already set is refused whether it
    // holds a grid or another entity, and so is a missing address.
    QzObject* existing = CreateQzGrid("Other");
    EXPECT_EQ(grid->CreateCopy(const_cast<char*>("C"), &existing), QZERR_INVALIDPARAMETER);
    QzObject* entity = CreateQz3dEntity("E");
    EXPECT_EQ(grid->CreateCopy(const_cast<char*>("C"), &entity), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(grid->CreateCopy(const_cast<char*>("C"), nullptr), QZERR_INVALIDPARAMETER);

    QzObject* out = nullptr;
    ASSERT_EQ(grid->CreateCopy(const_cast<char*>("C"), &out), 0);
    auto* copy = static_cast<QzGrid*>(out);
    EXPECT_EQ(copy->GetWidth(), 3);
    EXPECT_EQ(copy->GetLength(), 2);
    EXPECT_EQ(copy->GetPriority(), 4);
    EXPECT_EQ(copy->GetOrientationMode(), QZ_GRIDORIENTATION_YZ);
    ASSERT_EQ(copy->GetLayerCount(), 1);
    QzLayer* copied = copy->GetLayer(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, layer);
    EXPECT_EQ(copied->GetOwner(), copy->GetID());
    EXPECT_EQ(copied->IsVisible(), 0);
    EXPECT_STREQ(copied->GetName(), "- default -");
    std::int32_t back = 0;
    copied->GetValue(2, 1, &back);
    EXPECT_EQ(back, 17);
    EXPECT_TRUE(QzObjectAttributes::HasAttribute(copy, "- Default Grid Class -"));
    // The copy shows its own visual mesh, not the source's.
    EXPECT_NE(copy->GetVisualMeshId(), 0u);
    EXPECT_NE(copy->GetVisualMeshId(), grid->GetVisualMeshId());
    // The copy's mesh list is checked as well as its visual mesh id, since the source's mesh could
    // otherwise stay attached to the copy and be drawn with it.
    for (int i = 0; i < copy->GetMeshCount(); ++i) EXPECT_NE(copy->GetMesh(i)->GetID(), grid->GetVisualMeshId());

    // Destroying a grid destroys its layers and its visual mesh.
    QZ_ID layerId = copied->GetID(), meshId = copy->GetVisualMeshId();
    QzDestroyObject(copy);
    EXPECT_EQ(QzGetObject(layerId), nullptr);
    EXPECT_EQ(QzGetObject(meshId), nullptr);
    // The source's layer outlives the copy, so the two grids share no layer object.
    EXPECT_NE(QzGetObject(layer->GetID()), nullptr);
}

TEST_F(GridTest, NotificationsAndSizes) {
    QzGrid* grid = MakeGrid("G", 2, 2);
    QzLayer* layer = grid->AddLayer(1, 0);
    Qz3dEntity* plain = CreateQz3dEntity("E");
    // Sizes are compared with a plain object of the base kind, so the 44 is what a grid adds on
    // its own and does not depend on what the base reports.
    EXPECT_EQ(grid->Notify(QZNOTIFY_GETSIZE, 0, 0), plain->Notify(QZNOTIFY_GETSIZE, 0, 0) + 44);
    // The bare object carries the layer's own name, so a difference in names cannot enter the
    // comparison.
    QzObject* bare = CreateQzObject("- default -");
    EXPECT_EQ(layer->Notify(QZNOTIFY_GETSIZE, 0, 0), bare->Notify(QZNOTIFY_GETSIZE, 0, 0) + 20);
    // The check notification clears an owner id that leads to no object, leaving 0 instead of a
    // dangling id.
    layer->SetOwner(999999);
    layer->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(layer->GetOwner(), 0u);
}

TEST_F(GridTest, ReadingALayerRepaintsItsGrid) {
    QzGrid* grid = MakeGrid("G", 2, 2);
    QzLayer* layer = grid->AddLayer(1, 0);
    grid->Show(0);
    grid->Show(1);
    std::int32_t v = 5;
    layer->SetValue(0, 0, &v);
    QzStateChunk* chunk = layer->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    v = 0;
    layer->SetValue(0, 0, &v);
    // Setting a value does not promise a repaint, so the texture is refreshed by hand to be black
    // before the load. No such call follows Load, which shows that Load repaints by itself, into
    // the same texture.
    grid->RefreshMeshTexture();
    QzTexture* texture = VisualTexture(grid);
    EXPECT_EQ(Texel(texture, 0, 0), 0xFF000000u);
    ASSERT_EQ(layer->Load(chunk), 0);
    DeleteQzStateChunk(chunk);
    // 5 x the default type's colour (0.91, 0.91, 0.19), truncated.
    EXPECT_EQ(Texel(texture, 1, 1), 0xFF040400u);
    EXPECT_EQ(layer->Load(nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(GridTest, OlderLayerChunksAndUnknownTypeNames) {
    QzGrid* grid = MakeGrid("G", 2, 1);
    struct Case {
        const char* name;
        std::uint32_t version;
        std::uint32_t colour;  // written from version 1 on
        std::uint32_t flags;   // written from version 2 on
        int visible;
    };
    const Case cases[] = {
        {"Mud", 0, 0, 0, 1},
        {"Clay", 1, 0xFF00FF00u, 0, 1},
        {"Silt", 2, 0xFF0000FFu, 0, 0},
    };
    // Each chunk is written by hand in the field order Load expects: owner id, a zero, the
    // version, the fields that version has, then the cells. Changing the order or leaving out a
    // field shifts what is read after it.
    for (const Case& c : cases) {
        QzStateChunk* chunk = CreateQzStateChunk(QZCID_LAYER);
        chunk->StartWrite();
        chunk->WriteIdentifier(QZLAYER_CHUNK_ID);
        chunk->WriteObjectID(grid->GetID());
        chunk->WriteDword(0);
        chunk->WriteDword(c.version);
        if (c.version > 0) chunk->WriteDword(c.colour);
        if (c.version > 1) chunk->WriteDword(c.flags);
        const std::int32_t values[2] = {3, 4};
        chunk->WriteBuffer(sizeof values, values);
        chunk->CloseChunk();

        auto* layer = new QzLayer(c.name, 0);
        // Hiding the layer first proves that Load itself sets visibility: a chunk before version 2
        // has no flags and must make the layer visible, while version 2 with flags 0 must leave it
        // hidden.
        layer->SetVisible(0);
        ASSERT_EQ(layer->Load(chunk), 0);
        DeleteQzStateChunk(chunk);
        int type = GM()->GetTypeFromName(c.name);
        // Types 0 and 1 are built in and an unknown name yields 0, so a number above 1 means that
        // the name has been registered by the time Load returns.
        ASSERT_GT(type, 1) << c.name;
        EXPECT_EQ(layer->GetType(), type);
        EXPECT_EQ(layer->GetOwner(), grid->GetID());
        EXPECT_EQ(layer->IsVisible(), c.visible) << c.name;
        std::int32_t v = 0;
        EXPECT_EQ(layer->GetValue2(1, 0, &v), 1);
        EXPECT_EQ(v, 4);
        // A version 0 chunk brings no colour, so there is no expected value to compare for its
        // type.
        if (c.version > 0) {
            WyColor colour;
            GM()->GetAssociatedColor(type, &colour);
            // The saved colour is packed as 0xAARRGGBB: 0xFF00FF00 must give green 1 and blue 0,
            // and 0xFF0000FF the reverse, both with alpha 1.
            EXPECT_NEAR(colour.g, (c.colour & 0xFF00) ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(colour.b, (c.colour & 0xFF) ? 1.0f : 0.0f, 1e-6f);
            EXPECT_NEAR(colour.a, 1.0f, 1e-6f);
        }
    }
}

TEST_F(GridTest, ALayerOfAnUnknownTypeSavesNoColour) {
    QzGrid* grid = MakeGrid("G", 2, 1);
    QzLayer* layer = grid->AddLayer(1, 0);
    // Valid types run from 0 to the count minus 1, so this number lies well past the table and the
    // colour lookup fails for it while saving.
    layer->SetType(GM()->GetLayerTypeCount() + 5);  // no colour is known for it
    QzStateChunk* chunk = layer->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    // Read back under a new name: the new type takes the colour saved.
    auto* back = new QzLayer("Ghost", 0);
    ASSERT_EQ(back->Load(chunk), 0);
    DeleteQzStateChunk(chunk);
    // Starting from 0.5 makes the zeros below meaningful: they must come from the colour saved,
    // alpha included, and not from an output left untouched.
    WyColor colour{0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_EQ(GM()->GetAssociatedColor(back->GetType(), &colour), 0);
    EXPECT_FLOAT_EQ(colour.r, 0.0f);
    EXPECT_FLOAT_EQ(colour.g, 0.0f);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.0f);
}
