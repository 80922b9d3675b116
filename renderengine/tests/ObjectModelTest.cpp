// The render engine's description, class ids, registry, index lists and
// driver description, with the recording driver bound.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "RecorderLog.h"
#include "Wy3DApi.h"
#include "WyArray.h"
#include "objects/WyObject.h"
#include "sys/blockpool.h"

namespace {

class Wy3DObjects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr)); }
    void TearDown() override { Wy3DDeleteAllObjects(0); }
};

WyObject* Create(uint32_t id, const char* name = nullptr) { return static_cast<WyObject*>(Wy3DCreateObject(id, name)); }

TEST(Wy3DDescription, FillsOnlyTheRenderEngineFields) {
    std::vector<unsigned char> record(1344, 0xAB);
    // The engine's record, seen byte by byte: the render engine writes its
    // fields at their offsets.
    ASSERT_EQ(1, Wy3DGetThisDllDescription(reinterpret_cast<WyDllDesc*>(record.data())));
    EXPECT_STREQ("Wy3D_GLR.dll", reinterpret_cast<char*>(&record[516]));
    EXPECT_STREQ("3D Engine using OpenGL for Transform & Rasterization.", reinterpret_cast<char*>(&record[772]));
    EXPECT_NE(0, record[1028]);  // a notice is written
    EXPECT_STREQ("Wy3D OpenGL", reinterpret_cast<char*>(&record[1284]));
    uint32_t word;
    std::memcpy(&word, &record[1316], 4);
    EXPECT_EQ(1u, word);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0xAB, record[i]) << "word 0 byte " << i;
    for (int i = 4; i < 516; ++i) ASSERT_EQ(0xAB, record[i]) << "path byte " << i;
    for (int i = 1320; i < 1344; ++i) EXPECT_EQ(0xAB, record[i]) << "tail byte " << i;
    EXPECT_EQ(0, Wy3DGetThisDllDescription(nullptr));
}

TEST(Wy3DClassIds, ParentsAndKinds) {
    const struct {
        uint32_t id, parent;
    } parents[] = {{0x20201, 0x201}, {0x201, 0x1}, {0x1, 0}, {0, 0}, {0x10401, 0x401}, {0x101, 0x1}};
    for (const auto& c : parents) EXPECT_EQ(c.parent, Wy3DGetParentClassID(c.id)) << std::hex << c.id;
    EXPECT_EQ(1, Wy3DIsChildClassOf(0x20201, 0x201));
    EXPECT_EQ(0, Wy3DIsChildClassOf(0x201, 0x20201));
    for (uint32_t id : {0x101u, 0x201u, 0x10201u, 0x20201u, 0x401u, 0x10401u, 0x801u, 0x1001u, 0x2001u})
        EXPECT_EQ(1, Wy3DIsChildClassOf(id, 0x1));
}

TEST_F(Wy3DObjects, CreatesOnlyKnownClasses) {
    EXPECT_EQ(nullptr, Wy3DCreateObject(0x1, "base"));
    EXPECT_EQ(nullptr, Wy3DCreateObject(0x301, "unknown"));
    for (uint32_t id : {0x101u, 0x201u, 0x10201u, 0x20201u, 0x401u, 0x10401u, 0x801u, 0x1001u, 0x2001u}) {
        WyObject* o = Create(id, "x");
        ASSERT_NE(nullptr, o) << std::hex << id;
        EXPECT_EQ(id, WyObject_GetClassID(o));
        EXPECT_EQ(1, Wy3DIsObjectSafe(o));
        EXPECT_STREQ("x", WyObject_GetName(o));
        EXPECT_GT(Wy3DGetObjectSize(o), 0);
    }
    EXPECT_EQ(0, Wy3DGetObjectSize(nullptr));
    EXPECT_EQ(0, Wy3DIsObjectSafe(nullptr));
    EXPECT_EQ(nullptr, WyObject_GetQzObject(nullptr));
}

// A device goes with what it made for itself: its default material leaves
// the registry with it, whether or not the device was ever created.
TEST_F(Wy3DObjects, ADeviceTakesItsDefaultMaterialAlong) {
    WyObject* device = Create(WYCLASS_DEVICE, "alone");
    ASSERT_NE(device, nullptr);
    WyObject* material = Wy3DGetObjectByName("Default Mat");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(1, Wy3DIsObjectSafe(material));
    ASSERT_EQ(1, Wy3DDeleteObject(device));
    EXPECT_EQ(0, Wy3DIsObjectSafe(material));
    EXPECT_EQ(nullptr, Wy3DGetObjectByName("Default Mat"));
}

// The registry keeps a slot that a list still names from being handed out:
// a stale list entry must never come to name a later object. Slots are
// told apart through the search by name, which answers the lowest index.
TEST_F(Wy3DObjects, ReusesAFreedSlotOnlyWhenNoListNamesIt) {
    WyObject* a = Create(0x801, "a");
    WyObject* b = Create(0x801, "b");
    WyObject* c = Create(0x801, "c");
    ASSERT_TRUE(a && b && c);
    // Unlisted: the fourth object takes the second one's slot, below c's.
    ASSERT_EQ(1, Wy3DDeleteObject(b));
    EXPECT_EQ(0, Wy3DIsObjectSafe(b));
    WyObject_SetName(c, "same");
    WyObject* b2 = Create(0x801, "same");
    EXPECT_EQ(b2, Wy3DGetObjectByName("same"));

    // Listed: a scene names b2; once b2 is destroyed its slot is not reused.
    WyObject* scene = Create(0x2001, "s");
    ASSERT_EQ(1, WyScene_AttachObject(scene, b2));
    const int countBefore = WyScene_GetObjectCount(scene);
    ASSERT_EQ(1, Wy3DDeleteObject(b2));
    WyObject_SetName(c, "next");
    WyObject* d = Create(0x801, "next");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(c, Wy3DGetObjectByName("next"));
    EXPECT_EQ(0, WyScene_IsObjectAttached(scene, d));
    EXPECT_EQ(nullptr, WyScene_GetObjectByName(scene, "next", nullptr));
    EXPECT_EQ(countBefore, WyScene_GetObjectCount(scene));
    WyArray* list = WyCreateArray();
    ASSERT_EQ(1, WyScene_ComputeObjectList(scene, 0x801, list));
    EXPECT_EQ(0, list->GetCount());
    WyDeleteArray(list);

    // Once the lists let go of the slot, it is handed out again.
    WyScene_DetachAll(scene);
    WyObject* e = Create(0x801, "next");
    EXPECT_EQ(e, Wy3DGetObjectByName("next"));
}

// The registry's table of live addresses: addresses 16 bytes apart, as
// objects lie, many enough to grow it several times and crowd its runs,
// erased in an order unlike the insertions', checked against a map.
TEST(Wy3DAddressTable, FindsWhatIsInsertedAndNothingErased) {
    constexpr int kAddresses = 5000;
    std::vector<char> block(16 * kAddresses + 16);
    auto address = [&block](int i) { return static_cast<const void*>(&block[16 * static_cast<size_t>(i)]); };
    wy3d::AddressTable table;
    EXPECT_EQ(0, table.Find(address(0)));
    table.Erase(address(0));
    std::map<const void*, int32_t> expected;
    for (int i = 0; i < kAddresses; ++i) {
        table.Insert(address(i), i + 1);
        expected[address(i)] = i + 1;
    }
    table.Insert(address(7), 70000);  // a second insertion replaces the slot
    expected[address(7)] = 70000;
    table.Insert(nullptr, 3);
    EXPECT_EQ(0, table.Find(nullptr));
    for (int i = 0; i < kAddresses; i += 3) {
        table.Erase(address((i * 7919) % kAddresses));
        expected.erase(address((i * 7919) % kAddresses));
    }
    for (int i = 0; i < kAddresses; ++i) {
        auto found = expected.find(address(i));
        EXPECT_EQ(found != expected.end() ? found->second : 0, table.Find(address(i))) << i;
    }
    EXPECT_EQ(0, table.Find(&block[8])) << "an address inside an object is not the object";
}

TEST_F(Wy3DObjects, FindsTheLowestIndexByName) {
    WyObject* first = Create(0x101, "twin");
    Create(0x201, nullptr);
    WyObject* second = Create(0x801, "twin");
    EXPECT_EQ(first, Wy3DGetObjectByName("twin"));
    EXPECT_EQ(nullptr, Wy3DGetObjectByName("Twin"));
    Wy3DDeleteObject(first);
    EXPECT_EQ(second, Wy3DGetObjectByName("twin"));
    WyObject_SetName(second, nullptr);
    EXPECT_EQ(nullptr, Wy3DGetObjectByName("twin"));
}

TEST_F(Wy3DObjects, CopyCreatesTheSourceClassAndKeepsAppData) {
    WyObject* light = Create(0x10201, "L");
    int tag = 0;
    WyObject_SetAppData(light, &tag);
    WyLightDesc desc{};
    ASSERT_EQ(1, WyLight_GetLightDesc(light, &desc));
    desc.Range = 42.0f;
    desc.Type = 2;
    ASSERT_EQ(1, WyLight_SetLightDesc(light, &desc));
    WyObject* copy = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("L2", light, &copy));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0x10201u, WyObject_GetClassID(copy));
    EXPECT_STREQ("L2", WyObject_GetName(copy));
    EXPECT_EQ(&tag, WyObject_GetAppData(copy));
    WyLightDesc got{};
    WyLight_GetLightDesc(copy, &got);
    EXPECT_EQ(42.0f, got.Range);
    EXPECT_EQ(2, got.Type);
    EXPECT_EQ(0, Wy3DCreateCopy("x", nullptr, &copy));
    // Never into an object of another class.
    WyObject* mesh = Create(0x101, "m");
    EXPECT_EQ(0, Wy3DCreateCopy(nullptr, light, &mesh));
}

// A material's copy draws as its source: every field of the description
// comes across.
TEST_F(Wy3DObjects, MaterialCopiesCarryEveryField) {
    WyObject* source = Create(0x801, "M");
    WyObject* texture = Create(0x401, "T");
    WyMaterialDesc d{};
    ASSERT_EQ(1, WyMaterial_GetMaterialDesc(source, &d));
    d.Diffuse = WyColor(0.1f, 0.2f, 0.3f, 0.4f);
    d.Ambient = WyColor(0.5f, 0.6f, 0.7f, 0.8f);
    d.Specular = WyColor(0.9f, 0.15f, 0.25f, 0.35f);
    d.Emissive = WyColor(0.45f, 0.55f, 0.65f, 0.75f);
    d.Power = 12.5f;
    d.Texture = reinterpret_cast<WyTexture*>(texture);
    d.TwoSided = 1, d.TextureBlend = 7, d.MinFilter = 5, d.MagFilter = 1, d.SourceBlend = 5, d.DestBlend = 6;
    d.ShadeMode = 1, d.FillMode = 2, d.AddressMode = 3, d.BorderColor = 0x80402010u;
    ASSERT_EQ(1, WyMaterial_SetMaterialDesc(source, &d));
    WyObject* copy = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("M2", source, &copy));
    WyMaterialDesc a{}, b{};
    WyMaterial_GetMaterialDesc(source, &a);
    WyMaterial_GetMaterialDesc(copy, &b);
    EXPECT_EQ(0, std::memcmp(&d, &a, sizeof a));  // the source reads back as written
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    EXPECT_EQ(12.5f, b.Power);
}

// A 3D sprite's copy takes its mode, material, size and offset; its texture
// coordinates and vertex colours stay the copy's own.
TEST_F(Wy3DObjects, SpriteCopiesCarryModeMaterialSizeAndOffset) {
    WyObject* source = Create(0x20201, "S");
    WyObject* material = Create(0x801, "M");
    WySprite3DDesc d{};
    ASSERT_EQ(1, WySprite3D_GetSpriteDesc(source, &d));
    const WySprite3DDesc fresh = d;
    d.Mode = 3;
    d.Material = reinterpret_cast<WyMaterial*>(material);
    d.HalfWidth = 2.5f, d.HalfHeight = 1.5f, d.OffsetX = 0.5f, d.OffsetY = 0.25f;
    d.LeftU = 0.1f, d.TopV = 0.2f, d.RightU = 0.3f, d.BottomV = 0.4f;
    d.Color = 0x80FF0000u, d.SpecularColor = 0x00102030u;
    ASSERT_EQ(1, WySprite3D_SetSpriteDesc(source, &d));
    WyObject* copy = nullptr;
    ASSERT_EQ(1, Wy3DCreateCopy("S2", source, &copy));
    ASSERT_EQ(0x20201u, WyObject_GetClassID(copy));
    WySprite3DDesc c{};
    ASSERT_EQ(1, WySprite3D_GetSpriteDesc(copy, &c));
    EXPECT_EQ(3, c.Mode);
    EXPECT_EQ(d.Material, c.Material);
    EXPECT_EQ(2.5f, c.HalfWidth);
    EXPECT_EQ(1.5f, c.HalfHeight);
    EXPECT_EQ(0.5f, c.OffsetX);
    EXPECT_EQ(0.25f, c.OffsetY);
    EXPECT_EQ(fresh.LeftU, c.LeftU);
    EXPECT_EQ(fresh.BottomV, c.BottomV);
    EXPECT_EQ(fresh.Color, c.Color);
}

// A long list finds a removed object through its index rather than a walk:
// the cursor must end where the walk would have left it, wherever it stood
// against the removed node.
TEST_F(Wy3DObjects, RemovalFromALongListKeepsTheCursorAsAWalkWould) {
    constexpr int kLong = 40;
    std::vector<WyObject*> o;
    for (int i = 0; i <= kLong; ++i) o.push_back(Create(0x801, "o"));
    struct Case {
        const char* name;
        int cursor;   // -1: off the list
        int removed;  // kLong: not listed
    };
    const Case cases[] = {
        {"cursor off, middle", -1, 17},
        {"cursor before, middle", 5, 17},
        {"cursor after, middle", 30, 17},
        {"cursor after, first", 30, 0},
        {"cursor before, last", 5, kLong - 1},
        {"cursor on it", 17, 17},
        {"cursor on the last", kLong - 1, kLong - 1},
        {"not listed", 12, kLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyObjectList list;
        std::vector<WyObject*> model(o.begin(), o.begin() + kLong);
        for (WyObject* x : model) list.AddRear(x);
        EXPECT_EQ(o[0], list.PtrFind(o[0]));  // the index made
        list.Seek(c.cursor >= 0 ? c.cursor : kLong - 1);
        if (c.cursor < 0) list.Next();  // off the rear
        WyObject* const gone = o[static_cast<size_t>(c.removed)];
        const auto at = std::find(model.begin(), model.end(), gone);
        // The cursor stays on its node, or moves on to the next one (off the
        // list past the end).
        WyObject* expected = c.cursor >= 0 ? model[static_cast<size_t>(c.cursor)] : nullptr;
        if (at != model.end()) {
            if (c.cursor == at - model.begin()) expected = at + 1 == model.end() ? nullptr : *(at + 1);
            model.erase(at);
        }
        EXPECT_EQ(gone == o[kLong] ? 0 : 1, list.Remove(gone));
        EXPECT_EQ(static_cast<int>(model.size()), list.GetCount());
        EXPECT_EQ(expected, list.GetData());
        const int position =
            expected ? static_cast<int>(std::find(model.begin(), model.end(), expected) - model.begin()) : -1;
        EXPECT_EQ(position, list.GetPosition());
        if (expected && position + 1 < static_cast<int>(model.size())) {
            list.Next();
            EXPECT_EQ(position + 1, list.GetPosition());
            EXPECT_EQ(model[static_cast<size_t>(position + 1)], list.GetData());
        }
        for (int i = 0; i < static_cast<int>(model.size()); ++i)
            EXPECT_EQ(model[static_cast<size_t>(i)], list.GetAt(i)) << i;
        EXPECT_EQ(0, list.Remove(gone));
        EXPECT_EQ(1, Wy3DIsObjectSafe(gone));  // the creator's reference is kept
    }
}

// A short list keeps its cursor on its node through additions in front and
// removals before, after and on it.
TEST_F(Wy3DObjects, ShortListCursorFollowsItsNode) {
    std::vector<WyObject*> o;
    for (int i = 0; i < 6; ++i) o.push_back(Create(0x801, "o"));
    WyObjectList list;
    for (int i = 0; i < 5; ++i) list.AddRear(o[static_cast<size_t>(i)]);
    ASSERT_EQ(1, list.Seek(2));
    list.AddFront(o[5]);
    EXPECT_EQ(3, list.GetPosition());
    EXPECT_EQ(o[2], list.GetData());
    ASSERT_EQ(1, list.Remove(o[0]));  // before the cursor
    EXPECT_EQ(2, list.GetPosition());
    EXPECT_EQ(o[2], list.GetData());
    ASSERT_EQ(1, list.Remove(o[4]));  // after it
    EXPECT_EQ(2, list.GetPosition());
    ASSERT_EQ(1, list.Remove(o[2]));  // on it: the next node takes its place
    EXPECT_EQ(2, list.GetPosition());
    EXPECT_EQ(o[3], list.GetData());
    list.Next();
    EXPECT_TRUE(list.EndOfList());
    EXPECT_EQ(-1, list.GetPosition());
    // Seeking: [o5, o1, o3]; a position outside the list leaves the cursor
    // where it is, any inside it is reached from off the list, forward and
    // back.
    EXPECT_EQ(0, list.Seek(-1));
    EXPECT_EQ(0, list.Seek(3));
    EXPECT_TRUE(list.EndOfList());
    const struct {
        int position;
        WyObject* object;
    } seeks[] = {{0, o[5]}, {2, o[3]}, {1, o[1]}, {0, o[5]}};
    for (const auto& k : seeks) {
        EXPECT_EQ(1, list.Seek(k.position)) << k.position;
        EXPECT_EQ(k.position, list.GetPosition());
        EXPECT_EQ(k.object, list.GetData()) << k.position;
    }
}

// Clearing lowers the highest index to the highest slot still taken.
TEST_F(Wy3DObjects, ClearAllLowersTheHighestIndex) {
    const int before = Wy3DClearAll();
    std::vector<WyObject*> made;
    do {
        made.push_back(Create(0x801, nullptr));
    } while (made.back()->index <= before && made.size() < 1000);
    ASSERT_GT(made.back()->index, before);
    EXPECT_EQ(made.back()->index, Wy3DClearAll());
    for (WyObject* m : made) Wy3DDeleteObject(m);
    EXPECT_EQ(before, Wy3DClearAll());
}

TEST_F(Wy3DObjects, ReleaseFollowsListReferences) {
    WyObject* scene = Create(0x2001, nullptr);
    WyObject* mat = Create(0x801, "m");
    ASSERT_EQ(1, WyScene_AttachObject(scene, mat));
    EXPECT_EQ(0, WyScene_AttachObject(scene, mat));  // twice: refused
    // The creator's reference and the scene's lists keep it alive.
    EXPECT_GT(mat->Release(), 0);
    EXPECT_EQ(1, Wy3DIsObjectSafe(mat));
    // Detaching drops the last references.
    ASSERT_EQ(1, WyScene_DetachObject(scene, mat));
    EXPECT_EQ(0, Wy3DIsObjectSafe(mat));
}

TEST_F(Wy3DObjects, DeleteAllDestroysEverything) {
    WyObject* scene = Create(0x2001, "S");
    WyObject* m = Create(0x201, "m");
    WyScene_AttachObject(scene, m);
    EXPECT_EQ(1, Wy3DDeleteAllObjects(1));
    EXPECT_EQ(0, Wy3DIsObjectSafe(scene));
    EXPECT_EQ(0, Wy3DIsObjectSafe(m));
    EXPECT_EQ(nullptr, Wy3DGetObjectByName("Viewpoint_S"));
}

TEST_F(Wy3DObjects, ClearAllEmptiesScenesButKeepsTheirCamera) {
    WyObject* scene = Create(0x2001, "S");
    WyObject* m = Create(0x201, "m");
    WyScene_AttachObject(scene, m);
    WySceneDesc desc{};
    WyScene_GetSceneDesc(scene, &desc);
    desc.FogMode = 3;
    desc.SortCount = 2;
    WyScene_SetSceneDesc(scene, &desc);
    Wy3DClearAll();
    EXPECT_EQ(1, WyScene_GetObjectCount(scene));
    EXPECT_EQ(1, WyScene_IsObjectAttached(scene, WyScene_GetCamera(scene)));
    EXPECT_EQ(0, WyScene_IsObjectAttached(scene, m));
    WyScene_GetSceneDesc(scene, &desc);
    EXPECT_EQ(0, desc.FogMode);
    EXPECT_EQ(0, desc.SortCount);
}

void CountCall(WyDevice*, WyScene*, void* calls) { ++*static_cast<int*>(calls); }

// Clearing everything drops the callbacks hung on devices as well.
TEST_F(Wy3DObjects, ClearAllDropsTheDevicesCallbacks) {
    auto* device = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "dev"));
    ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, reinterpret_cast<void*>(0x5150), 64, 64));
    WyObject* scene = Create(0x2001, "S");
    int calls = 0;
    void* f = reinterpret_cast<void*>(&CountCall);
    ASSERT_EQ(1, WyDevice_AddPreRenderCallBack(device, f, &calls));
    ASSERT_EQ(1, WyDevice_AddPostRenderCallBack(device, f, &calls));
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    ASSERT_EQ(2, calls);
    Wy3DClearAll();
    ASSERT_EQ(1, WyDevice_DrawScene(device, scene));
    EXPECT_EQ(2, calls);
    // Nothing is left to remove.
    EXPECT_EQ(0, WyDevice_RemovePreRenderCallBack(device, f, &calls));
}

// --- driver description -------------------------------------------------------------

TEST_F(Wy3DObjects, DriverDescriptionListsModesOnceWithoutDuplicates) {
    wytest::RecorderLog::SetModes({{640, 480, 60, 0x0C | 1},
                                   {640, 480, 60, 0x0C | 1},  // repeated: one entry
                                   {640, 480, 60, 0x0C | 3},  // other depth: own entry
                                   {0, 480, 60, 0x0C | 3},    // no width: skipped
                                   {800, 600, 60, 0x03},      // not usable: skipped
                                   {1024, 768, 75, 0x08 | 2}});
    WyDriverDesc* d = Wy3DGetDriverDescription(0);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(3, d->ModeCount);
    EXPECT_EQ(16, d->Modes[0].BitsPerPixel);
    EXPECT_EQ(32, d->Modes[1].BitsPerPixel);
    EXPECT_EQ(1024, d->Modes[2].Width);
    EXPECT_EQ(24, d->Modes[2].BitsPerPixel);
    EXPECT_EQ(75, d->Modes[2].DriverWord);
    EXPECT_EQ(1, wytest::RecorderLog::EnumCount());
    EXPECT_EQ(d, Wy3DGetDriverDescription(3));
    EXPECT_EQ(1, wytest::RecorderLog::EnumCount());
    EXPECT_EQ(1, d->Described);
    EXPECT_EQ(0, d->FullScreen);
    // "OpenGL" until a device names the renderer in both.
    EXPECT_STREQ(d->Description, d->Name);
    EXPECT_EQ(1, Wy3DGetDriverCount());
    EXPECT_STREQ("", Wy3DErrorToString(-1));
}

// Registering the main window again binds the driver anew: the modes it
// describes then are asked for again, not those of the driver bound before.
TEST_F(Wy3DObjects, RegisteringAgainAsksTheDriverForItsModesAgain) {
    wytest::RecorderLog::SetModes({{640, 480, 60, 0x0C | 1}});
    ASSERT_EQ(1, Wy3DGetDriverDescription(0)->ModeCount);
    ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
    wytest::RecorderLog::SetModes({{800, 600, 60, 0x0C | 3}, {1024, 768, 75, 0x0C | 3}});
    WyDriverDesc* d = Wy3DGetDriverDescription(0);
    ASSERT_EQ(2, d->ModeCount);
    EXPECT_EQ(800, d->Modes[0].Width);
    EXPECT_EQ(1024, d->Modes[1].Width);
}

TEST_F(Wy3DObjects, DriverDescriptionAlwaysHoldsTheFourTextureFormats) {
    const struct {
        int bpp;
        uint32_t r, g, b, a;
    } expected[4] = {{8, 0xC0, 0x30, 0x0C, 0x03},
                     {16, 0x0F00, 0x00F0, 0x000F, 0xF000},
                     {16, 0x7C00, 0x03E0, 0x001F, 0x8000},
                     {32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}};
    for (int call = 0; call < 2; ++call) {
        WyDriverDesc* d = Wy3DGetDriverDescription(0);
        ASSERT_EQ(4, d->TextureFormatCount);
        for (int i = 0; i < 4; ++i) {
            const WyImageDesc& f = d->TextureFormats[i];
            EXPECT_EQ(expected[i].bpp, f.BitsPerPixel) << i;
            EXPECT_EQ(expected[i].r, f.RedMask) << i;
            EXPECT_EQ(expected[i].g, f.GreenMask) << i;
            EXPECT_EQ(expected[i].b, f.BlueMask) << i;
            EXPECT_EQ(expected[i].a, f.AlphaMask) << i;
        }
        // Capability words by their offsets in the original record.
        for (int w = 0; w < 59; ++w) {
            const int offset = 1048 + 4 * w;
            uint32_t want = 0;
            for (int one : {1052, 1096, 1104, 1164, 1192, 1196, 1200, 1204, 1208, 1212, 1216, 1228})
                if (offset == one) want = 1;
            if (offset == 1156) want = 1024;
            EXPECT_EQ(want, d->Caps[w]) << "offset " << offset;
        }
    }
}

TEST_F(Wy3DObjects, DeleteAllObjectsForgetsTheModes) {
    auto* device = static_cast<WyDevice*>(Wy3DCreateObject(WYCLASS_DEVICE, "dev"));
    ASSERT_EQ(1, WyDevice_CreateDevice(device, 0, reinterpret_cast<void*>(0x5150), 64, 64));
    Wy3DGetDriverDescription(0);
    ASSERT_EQ(1, wytest::RecorderLog::EnumCount());
    Wy3DDeleteAllObjects(0);
    WyDriverDesc* d = Wy3DGetDriverDescription(0);
    EXPECT_EQ(0, d->ModeCount);  // no driver bound now
    // The renderer's name stays until a device is made on another driver.
    EXPECT_STREQ("Fendrel recording driver", d->Description);
    EXPECT_STREQ("Fendrel recording driver", d->Name);
    ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
    // The list was freed, so the modes are enumerated again.
    EXPECT_GT(Wy3DGetDriverDescription(0)->ModeCount, 0);
}

TEST(Wy3DDriver, RegisteringFailsWhenTheDriverGivesNoTable) {
    // Keep the recorder loaded so that its setting survives the binding.
    void* keep = nullptr;
    {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        ASSERT_GT(n, 0);
        std::string path(exe, static_cast<size_t>(n));
        path = path.substr(0, path.find_last_of('/') + 1) + "Fendrel.so";
        keep = dlopen(path.c_str(), RTLD_NOW);
    }
    ASSERT_NE(nullptr, keep);
    auto fail = reinterpret_cast<void (*)(int)>(dlsym(keep, "FendrelRecorderFailInit"));
    ASSERT_NE(nullptr, fail);
    fail(1);
    EXPECT_EQ(0, Wy3DRegisterMainWindow(nullptr));
    // No OpenGL pointer is bound, so no state reaches a driver.
    EXPECT_EQ(0, WyDevice_SetState(nullptr, WYRENDERSTATE_ZENABLE, 1));
    fail(0);
    EXPECT_EQ(1, Wy3DRegisterMainWindow(nullptr));
    dlclose(keep);
}

}  // namespace

// A long list's index answers membership and finds the node to remove while
// objects come and go in any order, twice over, and after the list was
// emptied and filled again: each step is checked against a plain vector,
// removing the first entry as a walk would.
TEST_F(Wy3DObjects, LongListAnswersAsAVectorThroughRandomChanges) {
    constexpr int kObjects = 300;
    std::vector<WyObject*> o;
    for (int i = 0; i < kObjects; ++i) o.push_back(Create(0x801, "o"));
    struct Case {
        const char* name;
        int emptyEvery;  // 0: never emptied
    };
    const Case cases[] = {{"growing and shrinking", 0}, {"emptied now and then", 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyObjectList list;
        std::vector<WyObject*> model;
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int step = 0; step < 4000; ++step) {
            SCOPED_TRACE(step);
            WyObject* x = o[next(kObjects)];
            const bool growing = step % 1000 < 500;
            int kind = static_cast<int>(next(3));  // 0 rear, 1 front, 2 remove
            if (!growing && kind < 2 && next(3) != 0) kind = 2;
            const auto first = std::find(model.begin(), model.end(), x);
            if (c.emptyEvery && step % c.emptyEvery == c.emptyEvery - 1) {
                while (!list.IsEmpty()) list.RemoveHead();
                model.clear();
            } else if (kind == 0) {
                list.AddRear(x);
                model.push_back(x);
            } else if (kind == 1) {
                list.AddFront(x);
                model.insert(model.begin(), x);
            } else {
                EXPECT_EQ(first == model.end() ? 0 : 1, list.Remove(x));
                if (first != model.end()) model.erase(first);
            }
            ASSERT_EQ(static_cast<int>(model.size()), list.GetCount());
            WyObject* probe = o[next(kObjects)];
            const bool listed = std::find(model.begin(), model.end(), probe) != model.end();
            EXPECT_EQ(listed ? probe : nullptr, list.PtrFind(probe));
            if (step % 97 == 0) {
                for (int i = 0; i < static_cast<int>(model.size()); ++i)
                    ASSERT_EQ(model[static_cast<size_t>(i)], list.GetAt(i)) << i;
            }
        }
        for (int i = 0; i < static_cast<int>(model.size()); ++i)
            EXPECT_EQ(model[static_cast<size_t>(i)], list.GetAt(i)) << i;
    }
    // Every reference the lists took went back with them.
    for (WyObject* x : o) EXPECT_EQ(1, x->refCount);
}

// A list's nodes are used again once their objects leave: objects joining
// and leaving a list by the thousand, one staying throughout, leave it
// holding no more memory than the first time.
TEST_F(Wy3DObjects, ListNodesAreUsedAgainOnceTheirObjectsLeave) {
    if (sys::kBlocksAlone) GTEST_SKIP() << "every node is the heap's own under the sanitizer";
    std::vector<WyObject*> o;
    for (int i = 0; i < 40; ++i) o.push_back(Create(0x801, "o"));
    auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    WyObjectList list;
    list.AddRear(o[0]);
    std::size_t afterFirst = 0;
    for (int round = 0; round < 2000; ++round) {
        for (std::size_t i = 1; i < o.size(); ++i) list.AddRear(o[i]);
        for (std::size_t i = 1; i < o.size(); ++i) ASSERT_EQ(1, list.Remove(o[i]));
        if (round == 0) afterFirst = heapInUse();
    }
    // The nodes of every round kept apart would be close to 2 MB.
    EXPECT_LT(heapInUse(), afterFirst + 64 * 1024);
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(o[0], list.GetAt(0));
}

// A short list keeps its first nodes inside itself and hands them out again
// in any order, next to nodes from its storage: after each edit of a table
// the list read head to tail and tail to head matches a vector (a node
// handed out while still linked breaks one of the walks), and every
// reference the list took goes back with its node.
TEST_F(Wy3DObjects, ShortListReusesItsInsideNodesInAnyOrder) {
    std::vector<WyObject*> o;
    for (int i = 0; i < 6; ++i) o.push_back(Create(0x801, "o"));
    enum class Op { Rear, Front, Remove, RemoveHead, RemoveTail, RemoveCurrent, Clear };
    struct Edit {
        Op op;
        int object;  // index into o; for RemoveCurrent, the position sought
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
    };
    const std::vector<Case> cases = {
        {"the first inside node freed and taken again",
         {{Op::Rear, 0}, {Op::Rear, 1}, {Op::Remove, 0}, {Op::Front, 2}, {Op::Remove, 1}, {Op::Rear, 3}}},
        {"the second freed while a stored node follows",
         {{Op::Rear, 0},
          {Op::Rear, 1},
          {Op::Rear, 2},
          {Op::Remove, 1},
          {Op::Rear, 3},
          {Op::Front, 4},
          {Op::RemoveTail, 0}}},
        {"both freed while stored nodes stay",
         {{Op::Rear, 0},
          {Op::Rear, 1},
          {Op::Rear, 2},
          {Op::Rear, 3},
          {Op::RemoveHead, 0},
          {Op::RemoveHead, 0},
          {Op::Front, 4},
          {Op::Rear, 5},
          {Op::RemoveCurrent, 1},
          {Op::Front, 0}}},
        {"emptied and filled again",
         {{Op::Rear, 0}, {Op::Rear, 1}, {Op::Rear, 2}, {Op::Clear, 0}, {Op::Front, 3}, {Op::Rear, 4}, {Op::Rear, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WyObjectList list;
        std::vector<WyObject*> model;
        int step = 0;
        for (const Edit& e : c.edits) {
            SCOPED_TRACE(step++);
            WyObject* x = o[static_cast<size_t>(e.object)];
            switch (e.op) {
            case Op::Rear:
                list.AddRear(x);
                model.push_back(x);
                break;
            case Op::Front:
                list.AddFront(x);
                model.insert(model.begin(), x);
                break;
            case Op::Remove:
                EXPECT_EQ(1, list.Remove(x));
                model.erase(std::find(model.begin(), model.end(), x));
                break;
            case Op::RemoveHead:
                list.RemoveHead();
                model.erase(model.begin());
                break;
            case Op::RemoveTail:
                list.RemoveTail();
                model.pop_back();
                break;
            case Op::RemoveCurrent:
                ASSERT_EQ(1, list.Seek(e.object));
                list.RemoveCurrent();
                model.erase(model.begin() + e.object);
                break;
            case Op::Clear:
                list.Clear();
                model.clear();
                break;
            }
            std::vector<WyObject*> forward, backward;
            for (list.Reset(); !list.EndOfList() && forward.size() <= model.size(); list.Next())
                forward.push_back(list.GetData());
            if (!model.empty() && list.Seek(list.GetCount() - 1))
                for (; !list.EndOfList() && backward.size() <= model.size(); list.Previous())
                    backward.push_back(list.GetData());
            std::reverse(backward.begin(), backward.end());
            EXPECT_EQ(static_cast<int>(model.size()), list.GetCount());
            EXPECT_EQ(model, forward);
            EXPECT_EQ(model, backward);
            for (WyObject* y : o) EXPECT_EQ(1 + std::count(model.begin(), model.end(), y), y->refCount);
        }
    }
    for (WyObject* x : o) EXPECT_EQ(1, x->refCount);
}
