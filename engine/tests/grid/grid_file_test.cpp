// Grids, layers and layer types through composition files and state
// chunks: values, colours carried by layer names, and the renumbering of
// "Layer Type" parameter values on save that the load maps back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "GridTestSupport.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzTexture.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "WyColor.h"
#include "WyImage.h"

using gridtest::GM;

namespace {

class GridFileTest : public ::testing::Test {
protected:
    // The tests count on fixed type numbers: 0 and 1 are taken from the start, so the first type a
    // test registers gets 2.
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    gridtest::Engine engine;
};

QzParameterOut* LayerTypeParameter(const char* name, std::int32_t value) {
    QzParameterOut* p = CreateQzParameterOut(name, QzGridManager::kLayerTypeGuid);
    if (p) p->SetValue(&value, sizeof value);
    return p;
}

std::int32_t ValueOf(QzParameterOut* p) {
    // No test expects -99, so a missing parameter or a value that was not written shows up as a
    // failed comparison and not as a plausible type.
    std::int32_t v = -99;
    if (p) p->GetValue(&v, 0);
    return v;
}

// The function returns void because the ASSERT macros need it. A failure leaves only this helper,
// and the calling test goes on.
void Save(const std::string& path, std::initializer_list<QzObject*> objects) {
    QzFile file;
    ASSERT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
    for (QzObject* o : objects) file.SaveObject(o, 0);
    ASSERT_EQ(file.EndSave(), QZ_OK);
}

// Loads the file and finds the loaded objects by name and class (the
// saved objects are destroyed before the load).
struct Loaded {
    QzObjectArray objects;
    QzObject* Find(const char* name, QZ_CLASSID cid) { return QzGetObjectByNameAndClass(name, cid); }
    QzParameterOut* Parameter(const char* name) { return static_cast<QzParameterOut*>(Find(name, QZCID_PARAMETEROUT)); }
};

void Load(const std::string& path, Loaded& loaded) {
    QzFile file;
    ASSERT_EQ(file.Load(path.c_str(), &loaded.objects, 0), QZ_OK);
}

// A grid whose only layer is of type "Sand" (type 3 after Water and Sand),
// and two "Layer Type" parameters: one naming Sand, one naming Water,
// which no saved layer uses.
std::string SaveSandComposition(const char* file) {
    // EXPECT is used here because an ASSERT cannot return from a function that yields a string.
    EXPECT_EQ(GM()->RegisterType("Water"), 2);
    EXPECT_EQ(GM()->RegisterType("Sand"), 3);
    QzGrid* grid = CreateQzGrid("G");
    grid->SetDimensions(2, 2, 2, 2);
    std::int32_t v = 8;
    // The 8 in cell (1, 0) is what the test with the cleared engine reads back to show that cell
    // values survive along with the type.
    grid->AddLayer("Sand", 0)->SetValue(1, 0, &v);
    QzParameterOut* sand = LayerTypeParameter("PSand", 3);
    QzParameterOut* water = LayerTypeParameter("PWater", 2);
    QzParameterOut* fallback = LayerTypeParameter("PDefault", 1);
    std::string path = gridtest::TempFile(file);
    Save(path, {grid, sand, water, fallback});
    // The originals must go before the load, since Loaded finds objects by name across the engine
    // and could otherwise return a saved one.
    for (QzObject* o : std::initializer_list<QzObject*>{grid, sand, water, fallback}) QzDestroyObject(o);
    return path;
}

}  // namespace

TEST_F(GridFileTest, GridAndLayersKeepTheirValuesThroughAFile) {
    int water = GM()->RegisterType("Water");
    WyColor blue{0.0f, 0.0f, 1.0f, 1.0f};
    GM()->SetAssociatedColor(water, &blue);
    QzGrid* grid = CreateQzGrid("G");
    grid->SetDimensions(3, 2, 6.0f, 4.0f);
    grid->SetPriority(6);
    grid->SetOrientationMode(QZ_GRIDORIENTATION_XZ);
    QzLayer* base = grid->AddLayer(1, 0);
    QzLayer* wet = grid->AddLayer(water, 0);
    std::int32_t a = 5, b = -7;
    // Each layer gets its own value in its own cell, one of them negative, and only one layer is
    // hidden, so layers swapped by the load would be noticed.
    base->SetValue(0, 1, &a);
    wet->SetValue(2, 1, &b);
    wet->SetVisible(0);
    std::string path = gridtest::TempFile("grid.qcp");
    Save(path, {grid});
    QzDestroyObject(grid);

    // Clearing also forgets the registered types, leaving the two built-in ones. Water and its
    // colour can then come back only from the file.
    ASSERT_EQ(QzClearAll(), QZ_OK);
    ASSERT_EQ(GM()->GetLayerTypeCount(), 2);
    Loaded loaded;
    Load(path, loaded);
    auto* g = static_cast<QzGrid*>(loaded.Find("G", QZCID_GRID));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetWidth(), 3);
    EXPECT_EQ(g->GetLength(), 2);
    EXPECT_EQ(g->GetPriority(), 6);
    EXPECT_EQ(g->GetOrientationMode(), QZ_GRIDORIENTATION_XZ);
    ASSERT_EQ(g->GetLayerCount(), 2);
    // The layer's name carries its type, registered again with its colour.
    EXPECT_EQ(GM()->GetTypeFromName("Water"), 2);
    WyColor c;
    GM()->GetAssociatedColor(2, &c);
    EXPECT_NEAR(c.b, 1.0f, 1e-6f);
    EXPECT_EQ(c.r, 0.0f);
    QzLayer* lw = g->GetLayer("Water");
    QzLayer* lb = g->GetLayer(1);
    ASSERT_NE(lw, nullptr);
    ASSERT_NE(lb, nullptr);
    // A layer refers to its grid by object ID, and the loaded grid need not have the ID it was
    // saved with, so the reference has to follow the new one.
    EXPECT_EQ(lw->GetOwner(), g->GetID());
    EXPECT_EQ(lw->IsVisible(), 0);
    EXPECT_EQ(lb->IsVisible(), 1);
    std::int32_t v = 0;
    lb->GetValue(0, 1, &v);
    EXPECT_EQ(v, 5);
    lw->GetValue(2, 1, &v);
    EXPECT_EQ(v, -7);
    // Visible on load: the visual mesh is built again, and shows the values
    // of the layers read after the grid.
    ASSERT_NE(g->GetVisualMeshId(), 0u);
    auto* mesh = static_cast<QzMesh*>(QzGetObject(g->GetVisualMeshId()));
    QzTexture* texture = mesh->GetFaceMaterial(0)->GetTexture();
    ASSERT_NE(texture, nullptr);
    WyImageDesc desc;
    texture->GetSystemTextureDesc(&desc);
    auto* pixels = static_cast<std::uint8_t*>(texture->LockSurfacePtr(0));
    ASSERT_NE(pixels, nullptr);
    // Cell (0, 1) of the default layer: 5 x (0.91, 0.91, 0.19), truncated.
    std::uint32_t texel = reinterpret_cast<std::uint32_t*>(pixels + 2 * desc.BytesPerLine)[0];
    texture->ReleaseSurfacePtr(0);
    EXPECT_EQ(texel, 0xFF040400u);
}

TEST_F(GridFileTest, SavedLayerTypeValuesAreRenumberedAndMappedBackInTheSameSession) {
    std::string path = SaveSandComposition("same.qcp");
    Loaded loaded;
    Load(path, loaded);
    // The file holds 2 for this parameter, because Sand is the first non-default type that a saved
    // layer uses. Sand is still registered as 3 in this session, so the load turns the 2 back into
    // 3.
    EXPECT_EQ(ValueOf(loaded.Parameter("PSand")), 3);
    EXPECT_EQ(ValueOf(loaded.Parameter("PDefault")), 1);
    // Water is used by no saved layer: it was saved as 0.
    EXPECT_EQ(ValueOf(loaded.Parameter("PWater")), 0);
    auto* g = static_cast<QzGrid*>(loaded.Find("G", QZCID_GRID));
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->GetLayer(3), nullptr);
}

TEST_F(GridFileTest, CompactValuesAfterAClearAll) {
    std::string path = SaveSandComposition("clear.qcp");
    ASSERT_EQ(QzClearAll(), QZ_OK);
    Loaded loaded;
    Load(path, loaded);
    // Sand is registered again as type 2, the value it was saved with.
    EXPECT_EQ(GM()->GetTypeFromName("Sand"), 2);
    EXPECT_EQ(ValueOf(loaded.Parameter("PSand")), 2);
    EXPECT_EQ(ValueOf(loaded.Parameter("PWater")), 0);
    auto* g = static_cast<QzGrid*>(loaded.Find("G", QZCID_GRID));
    ASSERT_NE(g, nullptr);
    QzLayer* layer = g->GetLayer("Sand");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetType(), 2);
    std::int32_t v = 0;
    layer->GetValue(1, 0, &v);
    EXPECT_EQ(v, 8);
}

TEST_F(GridFileTest, ValuesFollowTheTypeOfTheLayerName) {
    std::string path = SaveSandComposition("moved.qcp");
    ASSERT_EQ(QzClearAll(), QZ_OK);
    // These three take the numbers 2 to 4 and push Sand to 5. The saved 2 would now mean Rock if
    // it were used as it stands; the load goes by the layer name and gives 5.
    for (const char* name : {"Rock", "Grass", "Snow"}) GM()->RegisterType(name);
    ASSERT_EQ(GM()->RegisterType("Sand"), 5);
    Loaded loaded;
    Load(path, loaded);
    EXPECT_EQ(ValueOf(loaded.Parameter("PSand")), 5);
    // The default type keeps the number 1 on save and on load, whatever else is registered.
    EXPECT_EQ(ValueOf(loaded.Parameter("PDefault")), 1);
    EXPECT_EQ(ValueOf(loaded.Parameter("PWater")), 0);
    auto* g = static_cast<QzGrid*>(loaded.Find("G", QZCID_GRID));
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->GetLayer(5), nullptr);
}

TEST_F(GridFileTest, DefaultLayersTakeNoPlaceInTheLoadRenumbering) {
    ASSERT_EQ(GM()->RegisterType("Sand"), 2);
    QzGrid* grid = CreateQzGrid("G");
    grid->SetDimensions(2, 2, 2, 2);
    // The default layer is added first on purpose, so that it comes before Sand's layer in the
    // grid. If it took a place in the numbering, Sand would no longer match the saved 2.
    ASSERT_NE(grid->AddLayer(1, 0), nullptr);
    ASSERT_NE(grid->AddLayer("Sand", 0), nullptr);
    QzParameterOut* sand = LayerTypeParameter("PSand", 2);
    std::string path = gridtest::TempFile("defaultfirst.qcp");
    Save(path, {grid, sand});
    QzDestroyObject(grid);
    QzDestroyObject(sand);

    ASSERT_EQ(QzClearAll(), QZ_OK);
    for (const char* name : {"Rock", "Grass", "Snow"}) GM()->RegisterType(name);
    ASSERT_EQ(GM()->RegisterType("Sand"), 5);
    Loaded loaded;
    Load(path, loaded);
    // The layer of the default type, saved before Sand's, is not counted.
    EXPECT_EQ(ValueOf(loaded.Parameter("PSand")), 5);
}

TEST_F(GridFileTest, StateChunksRestoreDimensionsLayersAndValues) {
    QzGrid* grid = CreateQzGrid("G");
    grid->SetDimensions(2, 3, 2, 3);
    grid->SetPriority(3);
    QzLayer* layer = grid->AddLayer(1, 0);
    std::int32_t v = 11;
    layer->SetValue(1, 2, &v);
    // The two flags ask for the grid's own data and for its layers; the checks below need both.
    QzStateChunk* state = grid->SaveState(std::uint32_t{QZGRID_CHUNK_ID} | QZLAYER_CHUNK_ID);
    ASSERT_NE(state, nullptr);

    grid->SetPriority(9);
    v = 0;
    layer->SetValue(1, 2, &v);
    layer->SetVisible(0);
    // A second layer that the chunk does not know. Reading the state must remove it and refill the
    // first layer in place, as the test goes on using the same layer pointer.
    grid->AddLayer(0, 0);
    ASSERT_EQ(grid->GetLayerCount(), 2);

    ASSERT_EQ(grid->ReadState(state), 0);
    DeleteQzStateChunk(state);
    EXPECT_EQ(grid->GetPriority(), 3);
    EXPECT_EQ(grid->GetWidth(), 2);
    EXPECT_EQ(grid->GetLength(), 3);
    EXPECT_EQ(grid->GetLayerCount(), 1);
    EXPECT_EQ(layer->IsVisible(), 1);
    layer->GetValue(1, 2, &v);
    EXPECT_EQ(v, 11);

    // Without the grid's flag the chunk holds only the entity's part.
    QzStateChunk* bare = grid->SaveState(0);
    // The priority is not in the bare chunk, so the 1 set here must still be there after the read.
    grid->SetPriority(1);
    grid->ReadState(bare);
    DeleteQzStateChunk(bare);
    EXPECT_EQ(grid->GetPriority(), 1);
    EXPECT_EQ(grid->ReadState(nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(GridFileTest, LongLayerNamesFromAFileEnterTheDeclaration) {
    // The name alone has 3000 characters, so the declaration that lists it must be able to grow
    // with the names and not stop at some shorter length.
    const std::string longName(3000, 'w');
    ASSERT_EQ(GM()->RegisterType(longName.c_str()), 2);
    QzGrid* grid = CreateQzGrid("G");
    grid->SetDimensions(1, 1, 1, 1);
    ASSERT_NE(grid->AddLayer(longName.c_str(), 0), nullptr);
    std::string path = gridtest::TempFile("long.qcp");
    Save(path, {grid});
    ASSERT_EQ(QzClearAll(), QZ_OK);
    Loaded loaded;
    Load(path, loaded);
    EXPECT_EQ(GM()->GetTypeFromName(longName.c_str()), 2);
    // The declaration joins name=number pairs with commas, in order of number, and starts at type
    // 1; type 0 does not appear in it.
    EXPECT_EQ(std::string(GM()->GetLayerTypeDeclaration()), "- default -=1," + longName + "=2");
}
