// The grid manager: layer types and the "Layer Type" enumeration,
// colours and parameter types, classifications, grid lists, and the
// nearest and preferred grid of a position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzScene.h"
#include "WyVector.h"

using gridtest::GM;

namespace {

// The items of the "Layer Type" enumeration as "name=value" texts.
std::vector<std::string> EnumItems() {
    std::vector<std::string> items;
    int type = QzGetParameterType(QzGridManager::kLayerTypeGuid);
    QZ_PARAMETER_TYPE* t = QzGetParameterManager()->GetParameterTypeDescription(type);
    if (!t || t->TableIndex < 0 || t->TableIndex >= NbEnumDefined) return items;
    const QzEnumStruct& e = Enums[t->TableIndex];
    for (int i = 0; i < e.NbItems; ++i) items.push_back(std::string(e.Names[i]) + "=" + std::to_string(e.Values[i]));
    return items;
}

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class GridManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    gridtest::Engine engine;
};

// A grid of w x l cells of world size 1, placed with its corner at `at`,
// active in the current scene.
QzGrid* ActiveGrid(QzScene* scene, const char* name, int w, int l, WyVector at, int priority) {
    QzGrid* grid = CreateQzGrid(name);
    grid->SetDimensions(w, l, static_cast<float>(w), static_cast<float>(l));
    grid->SetPosition(at.x, at.y, at.z);
    grid->SetPriority(priority);
    QzGetCurrentLevel()->AddObject(grid);
    scene->SetObjectFlags(grid, scene->GetObjectFlags(grid) | QZ_SCENEOBJECT_ACTIVE);
    QzObjectArray one;
    one.InsertRear(grid);
    GM()->AddGridObjects(&one);
    return grid;
}

}  // namespace

TEST_F(GridManagerTest, DefaultTypesAfterInit) {
    ASSERT_EQ(GM()->GetLayerTypeCount(), 2);
    EXPECT_STREQ(GM()->GetTypeName(0), "invalid layer type");
    EXPECT_STREQ(GM()->GetTypeName(1), "- default -");
    EXPECT_EQ(GM()->GetTypeName(2), nullptr);
    EXPECT_EQ(GM()->GetTypeName(-1), nullptr);
    WyColor c;
    ASSERT_EQ(GM()->GetAssociatedColor(0, &c), 0);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 1.0f);
    ASSERT_EQ(GM()->GetAssociatedColor(1, &c), 0);
    EXPECT_EQ(Bits(c.r), 0x3F68E8E9u);
    EXPECT_EQ(Bits(c.g), 0x3F68E8E9u);
    EXPECT_EQ(Bits(c.b), 0x3E44C4C5u);
    EXPECT_EQ(Bits(c.a), 0x3F800000u);
    EXPECT_EQ(GM()->GetAssociatedParam(0), (QzGUID{0x1CB10760, 0x419F50C5}));
    EXPECT_EQ(GM()->GetAssociatedParam(1), (QzGUID{0x5A5716FD, 0x44E276D7}));
    EXPECT_STREQ(GM()->GetLayerTypeDeclaration(), "- default -=1");
    EXPECT_EQ(EnumItems(), (std::vector<std::string>{"- default -=1"}));
}

TEST_F(GridManagerTest, RegisteringTypesExtendsTheDeclaration) {
    EXPECT_EQ(GM()->RegisterType("Water"), 2);
    EXPECT_EQ(GM()->RegisterType("Sand"), 3);
    EXPECT_EQ(GM()->RegisterType("Water"), 2);
    EXPECT_STREQ(GM()->GetLayerTypeDeclaration(), "- default -=1,Water=2,Sand=3");
    EXPECT_EQ(EnumItems(), (std::vector<std::string>{"- default -=1", "Water=2", "Sand=3"}));
    EXPECT_EQ(GM()->GetAssociatedParam(3), (QzGUID{0x5A5716FD, 0x44E276D7}));

    struct Case {
        int type;
        const char* name;
        int result;
    };
    const Case cases[] = {
        {3, "Water", QZERR_ALREADYPRESENT}, {3, "- default -", QZERR_ALREADYPRESENT}, {4, "Rock", QZERR_NOTPRESENT},
        {-1, "Rock", QZERR_NOTPRESENT},     {2, nullptr, QZERR_NOTPRESENT},
    };
    for (const Case& c : cases) EXPECT_EQ(GM()->SetTypeName(c.type, c.name), c.result) << c.type;
    EXPECT_STREQ(GM()->GetTypeName(3), "Sand");
    EXPECT_EQ(GM()->SetTypeName(3, "Dune"), 0);
    EXPECT_EQ(EnumItems(), (std::vector<std::string>{"- default -=1", "Water=2", "Dune=3"}));
    EXPECT_EQ(GM()->UnRegisterType("Water"), 0);
    EXPECT_EQ(GM()->GetLayerTypeCount(), 4);
}

TEST_F(GridManagerTest, NamesWithoutTypeAndTheInvalidType) {
    EXPECT_EQ(GM()->RegisterType(nullptr), 0);
    EXPECT_EQ(GM()->GetTypeFromName(nullptr), 0);
    EXPECT_EQ(GM()->GetTypeFromName("nothing"), 0);
    EXPECT_EQ(GM()->GetTypeFromName("invalid layer type"), 0);
    EXPECT_EQ(GM()->RegisterType("- default -"), 1);
    EXPECT_EQ(GM()->GetLayerTypeCount(), 2);
    // The invalid type's name is no type: registering it adds a new one.
    EXPECT_EQ(GM()->RegisterType("invalid layer type"), 2);
    EXPECT_EQ(GM()->GetTypeFromName("invalid layer type"), 2);
}

TEST_F(GridManagerTest, DeclarationOfLongNamesHasNoLimit) {
    std::string expected = "- default -=1";
    for (int i = 0; i < 40; ++i) {
        std::string name(300, static_cast<char>('a' + i % 26));
        name += std::to_string(i);
        int type = GM()->RegisterType(name.c_str());
        ASSERT_EQ(type, i + 2);
        expected += "," + name + "=" + std::to_string(type);
    }
    EXPECT_GT(expected.size(), 10000u);
    EXPECT_EQ(GM()->GetLayerTypeDeclaration(), expected);
    std::vector<std::string> items = EnumItems();
    ASSERT_EQ(items.size(), 41u);
    EXPECT_EQ(items.back(), std::string(300, 'a' + 39 % 26) + "39=41");
}

TEST_F(GridManagerTest, RandomColoursOfNewTypes) {
    std::srand(1234);
    int e = (std::rand() & 1) + (std::rand() & 1);
    int rgb[3] = {std::rand() & 0xFF, std::rand() & 0xFF, std::rand() & 0xFF};
    // Red keeps 7 bits when e is 1, green when e is 0, blue when e is 2.
    const int narrowed[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i)
        if (narrowed[i] == e) rgb[i] &= 0x7F;
    std::srand(1234);
    int type = GM()->RegisterType("Grass");
    WyColor c;
    ASSERT_EQ(GM()->GetAssociatedColor(type, &c), 0);
    EXPECT_EQ(c.r, static_cast<float>(rgb[0]) * 0.003921569f);
    EXPECT_EQ(c.g, static_cast<float>(rgb[1]) * 0.003921569f);
    EXPECT_EQ(c.b, static_cast<float>(rgb[2]) * 0.003921569f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST_F(GridManagerTest, ColoursAndParametersOutsideTheTable) {
    WyColor c{0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(GM()->GetAssociatedColor(2, &c), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(GM()->GetAssociatedColor(-1, &c), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(GM()->SetAssociatedColor(2, &c), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(GM()->SetAssociatedColor(1, nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(GM()->SetAssociatedColor(1, &c), 0);
    WyColor back;
    GM()->GetAssociatedColor(1, &back);
    EXPECT_EQ(back.g, 0.5f);
    EXPECT_EQ(GM()->GetAssociatedParam(7), (QzGUID{0x1CB10760, 0x419F50C5}));
    EXPECT_EQ(GM()->SetAssociatedParam(7, QzGUID{1, 2}), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(GM()->SetAssociatedParam(1, QzGUID{1, 2}), 0);
    EXPECT_EQ(GM()->GetAssociatedParam(1), (QzGUID{1, 2}));
    // The invalid type is in the table too.
    EXPECT_EQ(GM()->SetAssociatedParam(0, QzGUID{3, 4}), 0);
    EXPECT_EQ(GM()->GetAssociatedParam(0), (QzGUID{3, 4}));
    EXPECT_EQ(GM()->SetAssociatedParam(-1, QzGUID{1, 2}), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(GM()->GetAssociatedParam(-1), (QzGUID{0x1CB10760, 0x419F50C5}));
}

TEST_F(GridManagerTest, ClearAllForgetsUserTypes) {
    GM()->RegisterType("Water");
    GM()->RegisterType("Sand");
    ASSERT_EQ(QzClearAll(), QZ_OK);
    EXPECT_EQ(GM()->GetLayerTypeCount(), 2);
    EXPECT_STREQ(GM()->GetTypeName(1), "- default -");
    EXPECT_EQ(EnumItems(), (std::vector<std::string>{"- default -=1"}));
    EXPECT_GE(GM()->GetGridAttributeType(), 0);
    EXPECT_EQ(GM()->RegisterType("Sand"), 2);
}

TEST_F(GridManagerTest, ClassificationsAndTheirCategory) {
    QzAttributeManager* am = QzGetAttributeManager();
    int category = GM()->GetGridClassificationCatego();
    ASSERT_GE(category, 0);
    EXPECT_STREQ(am->GetCategoryName(category), "Grid Classification");
    EXPECT_EQ(am->GetCategoryFlags("Grid Manager"), 4u);
    int grid = am->GetAttributeTypeByName("Grid");
    EXPECT_EQ(grid, GM()->GetGridAttributeType());
    EXPECT_STREQ(am->GetAttributeCategory(grid), "Grid Manager");
    EXPECT_EQ(am->GetAttributeFlags(grid), 4u);
    EXPECT_EQ(am->GetAttributeCompatibleClassId(grid), QZCID_3DENTITY);

    int fallback = GM()->GetClassificationFromName("- Default Grid Class -");
    ASSERT_GE(fallback, 0);
    EXPECT_EQ(am->GetAttributeCategoryIndex(fallback), category);
    int roads = GM()->RegisterClassification("Roads");
    EXPECT_EQ(GM()->GetClassificationFromName("Roads"), roads);
    EXPECT_STREQ(GM()->GetClassificationName(roads), "Roads");
    EXPECT_EQ(am->GetAttributeCategoryIndex(roads), category);
    EXPECT_EQ(am->GetAttributeCompatibleClassId(roads), QZCID_3DENTITY);
}

TEST_F(GridManagerTest, GridListsFollowTheGridAttribute) {
    QzGrid* a = CreateQzGrid("A");
    QzGrid* b = CreateQzGrid("B");
    QzObjectArray both;
    both.InsertRear(a);
    both.InsertRear(b);
    GM()->AddGridObjects(&both);
    GM()->AddGridObjects(nullptr);
    EXPECT_EQ(GM()->GetGridObjectCount(1), 2);
    EXPECT_EQ(GM()->GetGridObjectCount(0), 2);  // no current scene: the global list
    EXPECT_EQ(GM()->GetGridObjectCount(2), 0);
    EXPECT_EQ(GM()->GetGridArray(5), nullptr);
    EXPECT_EQ(GM()->GetGridObject(0, 1), a);
    EXPECT_EQ(GM()->GetGridObject(1, 1), b);
    EXPECT_EQ(GM()->GetGridObject(2, 1), nullptr);
    EXPECT_TRUE(QzObjectAttributes::HasAttribute(a, "Grid"));

    GM()->RemoveGridObject(a);
    GM()->RemoveGridObject(nullptr);
    EXPECT_FALSE(QzObjectAttributes::HasAttribute(a, "Grid"));
    EXPECT_EQ(GM()->GetGridObjectCount(1), 1);
    EXPECT_EQ(GM()->GetGridObject(0, 1), b);
    GM()->RemoveGridObjects(&both);
    EXPECT_EQ(GM()->GetGridObjectCount(1), 0);

    GM()->AddGridObjects(&both);
    GM()->RemoveAllObjects();
    EXPECT_EQ(GM()->GetGridObjectCount(0), 0);

    GM()->AddGridObject(a);
    EXPECT_EQ(GM()->GetNearestGrid(static_cast<Qz3dEntity*>(a)), nullptr);
    EXPECT_EQ(GM()->GetPreferredGrid(static_cast<Qz3dEntity*>(a)), nullptr);
    EXPECT_EQ(GM()->IsInGrid(b, static_cast<Qz3dEntity*>(a)), 1);
}

TEST_F(GridManagerTest, NearestAndPreferredGrids) {
    QzScene* scene = engine.Scene();
    ASSERT_NE(scene, nullptr);
    WyVector p(1.5f, 0.5f, 1.5f);
    EXPECT_EQ(GM()->GetNearestGrid(&p, nullptr), nullptr);

    QzGrid* low = ActiveGrid(scene, "Low", 4, 4, WyVector(0, 0, 0), 2);
    QzGrid* high = ActiveGrid(scene, "High", 4, 4, WyVector(-1, 0, -1), 7);
    QzGrid* far = ActiveGrid(scene, "Far", 4, 4, WyVector(100, 0, 0), 50);
    ASSERT_EQ(GM()->GetGridObjectCount(0), 3);
    EXPECT_EQ(low->IsActive(), 1);

    EXPECT_EQ(GM()->IsInGrid(low, &p, nullptr), 1);
    EXPECT_EQ(GM()->IsInGrid(far, &p, nullptr), 0);
    EXPECT_EQ(GM()->IsInGrid(nullptr, &p, nullptr), 0);
    // The validity height is 10 (scale 10 on the unit height).
    WyVector above(1.5f, 10.5f, 1.5f), below(1.5f, -0.1f, 1.5f);
    EXPECT_EQ(GM()->IsInGrid(low, &above, nullptr), 0);
    EXPECT_EQ(GM()->IsInGrid(low, &below, nullptr), 0);

    EXPECT_EQ(GM()->GetPreferredGrid(&p, nullptr), high);
    high->SetPriority(2);
    EXPECT_EQ(GM()->GetPreferredGrid(&p, nullptr), low);  // equal priorities: the first

    // Centre of Low: (2, 5, 2) in the world; of High: (1, 5, 1).
    WyVector nearLow(2.2f, 5.0f, 2.2f);
    EXPECT_EQ(GM()->GetNearestGrid(&nearLow, nullptr), low);
    WyVector nearHigh(0.8f, 5.0f, 0.8f);
    EXPECT_EQ(GM()->GetNearestGrid(&nearHigh, nullptr), high);

    // The position may be given in another entity's frame.
    Qz3dEntity* frame = CreateQz3dEntity("Frame");
    frame->SetPosition(100, 0, 0);
    WyVector local(1.0f, 0.5f, 1.0f);
    EXPECT_EQ(GM()->GetPreferredGrid(&local, frame), far);
    EXPECT_EQ(GM()->GetNearestGrid(&local, frame), far);

    // Inactive grids are skipped.
    scene->SetObjectFlags(low, scene->GetObjectFlags(low) & ~QZ_SCENEOBJECT_ACTIVE);
    EXPECT_EQ(low->IsActive(), 0);
    EXPECT_EQ(GM()->IsInGrid(low, &p, nullptr), 0);
    EXPECT_EQ(GM()->GetPreferredGrid(&p, nullptr), high);
    EXPECT_EQ(GM()->GetNearestGrid(&nearLow, nullptr), high);

    // Distances run to the middle of the unit height: a point just above
    // High (local y 1.04) is nearer to it than to a grid stacked on it whose
    // floor it nearly touches (local y -0.06).
    QzGrid* stacked = ActiveGrid(scene, "Stacked", 4, 4, WyVector(-1, 11, -1), 0);
    WyVector between(1.0f, 10.4f, 1.0f);
    EXPECT_EQ(GM()->GetNearestGrid(&between, nullptr), high);
    WyVector onStacked(1.0f, 11.2f, 1.0f);
    EXPECT_EQ(GM()->GetNearestGrid(&onStacked, nullptr), stacked);

    // A grid 6 wide along x and 2 long along z holds what lies within those
    // bounds, and nothing past either.
    QzGrid* strip = ActiveGrid(scene, "Strip", 6, 2, WyVector(0, 0, 20), 1);
    struct Case {
        float x, z;
        int inside;
    };
    const Case cases[] = {{5.5f, 1.5f, 1}, {0.5f, 0.5f, 1}, {1.5f, 2.5f, 0},
                          {5.5f, 3.5f, 0}, {6.5f, 0.5f, 0}, {-0.5f, 1.0f, 0}};
    for (const Case& c : cases) {
        WyVector at(c.x, 0.5f, 20 + c.z);
        EXPECT_EQ(GM()->IsInGrid(strip, &at, nullptr), c.inside) << c.x << ", " << c.z;
    }
}

// The distance runs to the middle of each grid, half its width across x and
// half its length across z: a point near the far end of a long, narrow grid
// is nearer to it than to a small square grid beside that end.
TEST_F(GridManagerTest, TheNearestGridIsMeasuredToTheMiddleOfItsWidthAndLength) {
    QzScene* scene = engine.Scene();
    ASSERT_NE(scene, nullptr);
    // Middle of Long: (4, 5, 1) in the world; of Square: (9, 5, 4).
    QzGrid* narrow = ActiveGrid(scene, "Long", 8, 2, WyVector(0, 0, 0), 0);
    QzGrid* square = ActiveGrid(scene, "Square", 2, 2, WyVector(8, 0, 3), 0);
    WyVector nearLongEnd(6.0f, 5.0f, 1.0f);
    EXPECT_EQ(GM()->GetNearestGrid(&nearLongEnd, nullptr), narrow);
    WyVector nearSquare(8.5f, 5.0f, 3.5f);
    EXPECT_EQ(GM()->GetNearestGrid(&nearSquare, nullptr), square);
}

// A player shows each page on an engine started and ended again in the same
// process: the "Layer Type" enumeration must follow the layer types as on
// the first start.
TEST(GridManagerRestart, LayerTypeEnumerationFollowsTheTypesAfterTheEngineStartsAgain) {
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        gridtest::Engine engine;
        ASSERT_TRUE(engine.Started());
        EXPECT_EQ(GM()->RegisterType("Water"), 2);
        EXPECT_EQ(EnumItems(), (std::vector<std::string>{"- default -=1", "Water=2"}));
    }
}
