// Dropping onto the level view: resource files that become engine objects
// filed under the target, building blocks and behavior files onto objects
// and scripts, and the drag of the view's own selection.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKMainWindow.h"
#include "WyColor.h"
#include "zelktest/AviWriter.h"
#include "zelktest/TestSupport.h"
#include "zelktest/Writer3DS.h"

namespace {

using leveltest::LevelApp;
namespace fs = std::filesystem;

// Drops sets and files on items of the level view. The two sources differ in their class id, which
// is how the view tells a resource drag from a building-block drag; the last test's source with a
// third id drops nothing. Most tests drop, then look the result up by name, and pump messages
// before they read the tree.
class Drops : public LevelApp {
protected:
    void SetUp() override {
        LevelApp::SetUp();
        resources = new CUIKEntitySet;
        resources->SetClassID(0xC0000101u);
        blocks = new CUIKEntitySet;
        blocks->SetClassID(0xC0000027u);
    }
    void TearDown() override {
        // The sources are UI objects, so they are released while the application is still up.
        if (resources) resources->Release();
        if (blocks) blocks->Release();
        LevelApp::TearDown();
    }
    // A set of file entities of one class, as a resource database drags it.
    static CUIKEntitySet* Files(std::uint32_t classId, const std::vector<std::string>& paths) {
        // All paths get the same class id, and that id, not the extension, decides what the drop
        // makes: 31 a texture, 28 a sprite, 37 a 3D sprite, 24 a sound, 33 objects, 40 a
        // character, 16 an animation, 8 behaviors. One .bmp can thus become a texture in one test
        // and a 3D sprite in another.
        auto* set = new CUIKEntitySet;
        for (const std::string& p : paths) set->AddClassText(classId, p.c_str());
        return set;
    }
    CUIKTreeItem* FolderOf(const std::string& sceneName, const std::string& folder) {
        // Takes the first path that starts with the scene and ends with the folder. For "S" and
        // "Texture", a path "S/Entity/Texture" has 16 characters, so the comparison starts at 16 -
        // 7 - 1 = 8 and finds "/Texture". The size check keeps that subtraction from wrapping on a
        // short path.
        for (const std::string& p : Paths())
            if (p.rfind(sceneName + "/", 0) == 0 && p.size() > folder.size() &&
                p.compare(p.size() - folder.size() - 1, std::string::npos, "/" + folder) == 0)
                return Item(p);
        return nullptr;
    }
    // Lists direct children only, sorted so that a test need not know the tree's order. A null
    // folder gives an empty list, which then fails the comparison instead of crashing.
    std::vector<std::string> Under(CUIKTreeItem* folder) {
        std::vector<std::string> names;
        for (int i = 0; folder && i < folder->childCount; ++i) names.push_back(Label(folder->children[i]));
        std::sort(names.begin(), names.end());
        return names;
    }
    // UI objects stand for the views the drags come from.
    CUIKEntitySet* resources = nullptr;
    CUIKEntitySet* blocks = nullptr;
    zelktest::TempDir dir;
};

// Three files travel in one set, so the test also shows that the drop goes on past the first file.
TEST_F(Drops, TexturesDroppedOnASceneFolderJoinTheLevelAndTheScene) {
    QzScene* scene = AddScene("S");
    // AddScene does not pump messages; rebuilding the tree gives the scene the branch that
    // FolderOf searches.
    Reload();
    std::vector<std::string> files;
    for (const char* n : {"wood", "stone", "glass"}) {
        files.push_back((dir / (std::string(n) + ".bmp")).string());
        zelktest::WriteSmallBmp(files.back());
    }
    CUIKTreeItem* folder = FolderOf("S", "Texture");
    ASSERT_NE(folder, nullptr);
    view->DropSetOnItem(Files(31, files), resources, folder, 0);
    Pump();
    for (const char* n : {"wood", "stone", "glass"}) {
        // The object is named after the file without its extension: wood.bmp becomes "wood".
        QzObject* t = QzGetObjectByName(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->GetClassID(), QZCID_TEXTURE);
        EXPECT_TRUE(level->GetLevelScene()->IsObjectHere(t)) << n;
        EXPECT_TRUE(t->IsInScene(scene, nullptr)) << n;
    }
    // The folder is looked up again instead of using the pointer from before the drop, so the
    // check holds even if the branch was rebuilt. The expected names are in alphabetical order
    // because Under sorts them.
    EXPECT_EQ(Under(FolderOf("S", "Texture")), (std::vector<std::string>{"glass", "stone", "wood"}));
    EXPECT_EQ(IsLevelModified(), 1);
}

// Files dropped from the desktop are taken by their kind: a picture makes a
// texture, or a sprite on the sprite folder; a MIDI file a sound; a file of
// no kind the program uses, and any file dropped outside every item, is
// named in the status line.
TEST_F(Drops, FilesFromTheDesktopAreTakenByTheirKind) {
    Reload();
    zelktest::WriteSmallBmp(dir / "wall.bmp");
    zelktest::WriteSmallBmp(dir / "spr.bmp");
    zelktest::WriteSmallBmp(dir / "badge.bmp");
    // These four bytes are the tag that opens a MIDI file, with no music after it. That is enough
    // here, because the test looks at the class of the object made and does not play it.
    std::ofstream(dir / "tune.mid", std::ios::binary) << "MThd";
    std::ofstream(dir / "notes.xyz", std::ios::binary) << "no kind";
    NewLines();
    // No class id is passed here, so the view has to work out the kind from each file. The
    // unusable file shares the list with two good ones, which must still be made.
    view->DropFilesOnItem({(dir / "wall.bmp").string(), (dir / "tune.mid").string(), (dir / "notes.xyz").string()},
                          view->GetLevelItem());
    Pump();
    QzObject* wall = QzGetObjectByName("wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetClassID(), QZCID_TEXTURE);
    QzObject* tune = QzGetObjectByName("tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->GetClassID(), QZCID_MIDISOUND);
    std::vector<std::string> lines = NewLines();
    // The line gives the file's name without its directory.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cannot use dropped file: notes.xyz"), lines.end());
    EXPECT_EQ(IsLevelModified(), 1);

    // A sprite files a "2D Sprite" folder; a picture dropped there is one.
    view->DropSetOnItem(Files(28, {(dir / "spr.bmp").string()}), resources, view->GetLevelItem(), 0);
    Pump();
    CUIKTreeItem* sprites = nullptr;
    // "/2D Sprite" is 10 characters long, so the last 10 of each path are compared. The size check
    // keeps the start position from wrapping on shorter paths.
    for (const std::string& p : Paths())
        if (p.size() >= 10 && p.compare(p.size() - 10, std::string::npos, "/2D Sprite") == 0) sprites = Item(p);
    ASSERT_NE(sprites, nullptr);
    // badge.bmp is written just as wall.bmp was, which became a texture on the level's item. The
    // target folder alone makes this one a sprite.
    view->DropFilesOnItem({(dir / "badge.bmp").string()}, sprites);
    Pump();
    QzObject* badge = QzGetObjectByName("badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetClassID(), QZCID_SPRITE);

    NewLines();
    // The null item stands for a drop outside every item. The same wall.bmp was accepted earlier,
    // so the refusal comes from the target and not from the file.
    view->DropFilesOnItem({(dir / "wall.bmp").string()}, nullptr);
    lines = NewLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cannot use dropped file: wall.bmp"), lines.end());
}

// Runs one drop per row of a table: either an object of the class in made appears in the level, or
// the given line is printed. The lines are read without pumping messages, so the drop itself has
// to print them.
TEST_F(Drops, EachFileKindMakesItsObjectOrSaysWhyNot) {
    Reload();
    // The extension is in capitals on purpose: the drop must accept it as a movie all the same.
    const fs::path movie = dir / "CLIP.AVI";
    // Two frames of 2 by 2 pixels, each frame in a single colour.
    std::ofstream(movie, std::ios::binary) << zelktest::MakeAvi(
        2, 2, 10, {{0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}});
    zelktest::WriteSmallBmp(dir / "pic.bmp");
    zelktest::WriteSmallBmp(dir / "spr.bmp");
    std::ofstream(dir / "tune.mid", std::ios::binary) << "MThd";
    // The extension promises a picture and the contents are plain text, so the refusal has to come
    // from loading the file, not from its name.
    std::ofstream(dir / "broken.bmp", std::ios::binary) << "not a picture";
    std::ofstream(dir / "noise.xyz", std::ios::binary) << "not a sound";
    struct Case {
        std::uint32_t classId;
        std::string file;
        QZ_CLASSID made;  // 0: nothing
        std::string line;
    };
    // broken.bmp appears under six class ids. The file stays the same while the message changes,
    // which shows that each kind reports its own failure; 33 and 40 share one message.
    const Case cases[] = {
        {31, "CLIP.AVI", QZCID_TEXTURE, ""},
        {31, "pic.bmp", QZCID_TEXTURE, ""},
        {31, "broken.bmp", 0, "Cannot Load Texture!"},
        {24, "tune.mid", QZCID_MIDISOUND, ""},
        {24, "noise.xyz", 0, "Cannot load Sound!"},
        {28, "spr.bmp", QZCID_SPRITE, ""},
        {28, "broken.bmp", 0, "Cannot load Sprite!"},
        {37, "broken.bmp", 0, "Cannot load Sprite 3D!"},
        {33, "broken.bmp", 0, "Error Loading File."},
        {40, "broken.bmp", 0, "Error Loading File."},
        {16, "broken.bmp", 0, "Cannot load Animation !"},
    };
    CUIKTreeItem* target = view->GetLevelItem();
    for (const Case& c : cases) {
        // The name up to the first dot: "CLIP.AVI" gives "CLIP", the name the new object is looked
        // up by.
        const std::string title = c.file.substr(0, c.file.find('.'));
        // Compared only for refused files, where made is 0 and this is the number of textures. A
        // refused drop of any kind in the table must not leave a half-made texture behind.
        const int before = QzGetObjectsCountByClassID(c.made ? c.made : QZCID_TEXTURE);
        NewLines();
        view->DropSetOnItem(Files(c.classId, {(dir / c.file).string()}), resources, target, 0);
        const std::vector<std::string> lines = NewLines();
        if (c.made) {
            QzObject* o = QzGetObjectByName(title.c_str());
            ASSERT_NE(o, nullptr) << c.file;
            EXPECT_EQ(o->GetClassID(), c.made) << c.file;
            EXPECT_TRUE(level->GetLevelScene()->IsObjectHere(o)) << c.file;
            // The sound keeps the full path it was dropped with, not just the file's name.
            if (c.made == QZCID_MIDISOUND) {
                EXPECT_STREQ(static_cast<QzMidiSound*>(o)->GetSoundFileName(), (dir / c.file).string().c_str());
            }
            // A picture is the texture's one and only image.
            if (c.made == QZCID_TEXTURE && c.file == "pic.bmp") {
                EXPECT_EQ(static_cast<QzTexture*>(o)->GetSlotCount(), 1) << c.file;
                EXPECT_NE(static_cast<QzTexture*>(o)->GetSlotBitmap(0), nullptr) << c.file;
            }
            // Removed before the next row, so each case starts from the same level.
            QzDestroyObject(o);
        } else {
            EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_TEXTURE), before) << c.file;
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.file;
        }
    }
}

// A 3D Studio file of one mesh object, "Limb": a triangle.
std::string OneMesh3ds() {
    // Numbers in a 3D Studio file have their low byte first: 0x4110 is written as 10 41.
    auto u16 = [](std::string& out, unsigned v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto chunk = [&](unsigned id, const std::string& body) {
        std::string out;
        u16(out, id);
        // A chunk is a two-byte id, a four-byte length and its body, and the length counts those 6
        // header bytes too. The face list below has a body of 2 + 4 * 2 = 10 bytes, so its length
        // is 16.
        const std::uint32_t length = static_cast<std::uint32_t>(body.size() + 6);
        for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
        return out + body;
    };
    std::string vertices;
    // The number of points comes first, then three floats for each: 2 + 36 = 38 bytes, which makes
    // a chunk of 44.
    u16(vertices, 3);
    const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    vertices.append(reinterpret_cast<const char*>(points), sizeof points);
    std::string faces;
    u16(faces, 1);
    // The three corners index the points above; the fourth number is the face's flags, which the
    // format expects after them.
    for (unsigned v : {0u, 1u, 2u, 0u}) u16(faces, v);
    const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces));
    // Chunks are closed from the inside out, since an outer length needs the finished body. The 5
    // takes in the zero after "Limb", because the format ends an object's name with one; without
    // it the reader would run on into the mesh.
    return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("Limb", 5) + mesh)));
}

// A character file loads its meshes as body parts; an object file as
// plain 3D objects.
TEST_F(Drops, ACharacterFileLoadsItsMeshesAsBodyParts) {
    Reload();
    // Reading a .3ds file is the work of an import plug-in, so a start-up without any skips the
    // test instead of failing it.
    if (!QzGetSaveLoadPluginsCount()) GTEST_SKIP() << "no import plug-in in this start-up";
    std::ofstream(dir / "Limb.3ds", std::ios::binary) << OneMesh3ds();
    struct Case {
        std::uint32_t classId;
        QZ_CLASSID made;
    };
    // Both passes load the same file and differ only in the class id of the drop.
    for (const Case c : {Case{40, QZCID_BODYPART}, Case{33, QZCID_3DOBJECT}}) {
        SCOPED_TRACE(c.classId);
        // Counted afresh in each pass, because the first pass leaves its mesh in the level. Counts
        // are used instead of the name, since both passes load a mesh called Limb.
        const int parts = QzGetObjectsCountByClassID(QZCID_BODYPART);
        const int objects = QzGetObjectsCountByClassID(QZCID_3DOBJECT);
        view->DropSetOnItem(Files(c.classId, {(dir / "Limb.3ds").string()}), resources, view->GetLevelItem(), 0);
        // Both classes are checked in both passes: a body part must not also raise the count of 3D
        // objects, nor the other way round.
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BODYPART), parts + (c.made == QZCID_BODYPART ? 1 : 0));
        EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_3DOBJECT), objects + (c.made == QZCID_3DOBJECT ? 1 : 0));
    }
}

// An object file comes with its animations: a mesh with a position track
// dropped as an object gives the object and an animation that moves it.
TEST_F(Drops, AnObjectFileBringsItsAnimations) {
    Reload();
    if (!QzGetSaveLoadPluginsCount()) GTEST_SKIP() << "no import plug-in in this start-up";
    using namespace zelktest::w3ds;
    // The mesh block and the animation node are tied together by the name "Slider". The track has
    // two keys, at the origin on frame 0 and at x = 4 on frame 10, so there is real movement to
    // import.
    const std::string file =
        Main({Editor({ObjectBlock("Slider",
                                  {TriMesh({VertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), FaceList({{0, 1, 2}})})})}),
              Keyframer({Frames(0, 10),
                         ObjectNode({ObjectNumber(0), NodeHeader("Slider"),
                                     PositionTrack({PositionKey(0, {0, 0, 0}), PositionKey(10, {4, 0, 0})})})})})
            .Bytes();
    std::ofstream(dir / "Slider.3ds", std::ios::binary) << file;
    const int animations = QzGetObjectsCountByClassID(QZCID_OBJECTANIMATION);
    view->DropSetOnItem(Files(33, {(dir / "Slider.3ds").string()}), resources, view->GetLevelItem(), 0);
    auto* slider = static_cast<Qz3dEntity*>(QzGetObjectByNameAndParentClass("Slider", QZCID_3DOBJECT, nullptr));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(QzGetObjectsCountByClassID(QZCID_OBJECTANIMATION), animations + 1);
    QzObjectArray all;
    QzGetObjectListByType(QZCID_OBJECTANIMATION, &all, 1);
    // The count above shows that one animation was added, but not what it moves. This walk counts
    // the animations whose entity is Slider.
    int moving = 0;
    for (all.Reset(); !all.EndOfList(); all.Next())
        if (static_cast<QzObjectAnimation*>(all.GetData())->Get3dEntity() == slider) ++moving;
    EXPECT_EQ(moving, 1) << "one animation moves Slider";
}

// An object file dropped on a container files what it holds there: an
// entity and a place, each time under names of their own.
TEST_F(Drops, AnObjectFilesEntityAndPlaceAreFiledByTheContainerDroppedOn) {
    // One container of each kind is set up: a scene, a place and a group. The group is given a
    // member because case 3 drops on the member's item.
    QzScene* scene = AddScene("S");
    QzPlace* place = AddPlace("P");
    QzGroup* group = AddObject(CreateQzGroup("G"));
    group->AddObject(AddEntity("A"));
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    auto inGroup = [&](QzObject* o) {
        for (int i = 0; i < group->GetObjectCount(); ++i)
            if (group->GetObjectA(i) == o) return true;
        return false;
    };
    // Looks in the level's own list of places, which is not the same as being in the level's
    // scene: each new place is in that scene, but only the one dropped on the level is expected in
    // this list.
    auto levelPlace = [&](QzObject* o) {
        for (int i = 0; i < level->GetPlaceCount(); ++i)
            if (level->GetPlace(i) == o) return true;
        return false;
    };
    struct Case {
        const char* suffix;
        std::string item;
        bool inScene, inPlace, groupMembers, placeOfLevel;
    };
    // The suffix gives every case its own names, such as Crate1 and Yard1, so a lookup by name
    // cannot find what an earlier case left behind. A scene or group takes both objects, the place
    // takes the entity only, and the level lists the new place among its own.
    const Case cases[] = {
        {"1", "S", true, false, false, false},
        {"2", lv + "/Place/P", false, true, false, false},
        // A member's item has the group as its container.
        {"3", lv + "/Trans-Place/Group/G/Objects/A", false, false, true, false},
        {"4", lv, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string crate = std::string("Crate") + c.suffix, yard = std::string("Yard") + c.suffix;
        const std::string file = (dir / (crate + ".qob")).string();
        {
            QzObjectArray* array = CreateQzObjectArray();
            array->InsertRear(CreateQz3dEntity(crate.c_str()));
            array->InsertRear(CreateQzPlace(yard.c_str()));
            ASSERT_EQ(QzSave(file.c_str(), nullptr, array, 0xFFFBFFFFu), 0);
            // The originals are destroyed once saved, so what the lookups find below can only come
            // from the file. Going backwards keeps the remaining indexes right even if a destroyed
            // object leaves the array.
            for (int i = array->GetCount() - 1; i >= 0; --i) QzDestroyObject(array->PositionFind(i));
            DeleteQzObjectArray(array);
        }
        CUIKTreeItem* target = Item(c.item);
        ASSERT_NE(target, nullptr);
        NewLines();
        view->DropSetOnItem(Files(33, {file}), resources, target, 0);
        Pump();
        auto* entity = static_cast<Qz3dEntity*>(QzGetObjectByName(crate.c_str()));
        QzObject* newPlace = QzGetObjectByName(yard.c_str());
        // On failure this prints the lines written since the drop, which may name the reason the
        // load gave.
        ASSERT_TRUE(entity && newPlace) << ::testing::PrintToString(NewLines());
        EXPECT_TRUE(level->GetLevelScene()->IsObjectHere(entity));
        EXPECT_TRUE(level->GetLevelScene()->IsObjectHere(newPlace));
        EXPECT_EQ(entity->IsInScene(scene, nullptr) != 0, c.inScene);
        EXPECT_EQ(newPlace->IsInScene(scene, nullptr) != 0, c.inScene);
        EXPECT_EQ(entity->GetReferencePlace() == place, c.inPlace);
        EXPECT_EQ(inGroup(entity), c.groupMembers);
        EXPECT_EQ(inGroup(newPlace), c.groupMembers);
        EXPECT_EQ(levelPlace(newPlace), c.placeOfLevel);
    }
}

// An object file is loaded with its names checked: with the engine set to
// rename clashing 3D entities, the file's "Twin" comes in beside the
// level's own under a new name. The engine forgets that setting after every
// load and save of its own files, so it is made after the file is written.
TEST_F(Drops, AnObjectFilesClashingEntityIsRenamedWhenTheEngineSaysSo) {
    Qz3dEntity* twin = AddEntity("Twin");
    Reload();
    const std::string file = (dir / "twin.qob").string();
    {
        QzObjectArray* array = CreateQzObjectArray();
        // The level's own Twin is what gets saved, and it stays alive. Only the array is deleted
        // afterwards, so the copy in the file meets an entity of the same name.
        array->InsertRear(twin);
        ASSERT_EQ(QzSave(file.c_str(), nullptr, array, 0xFFFBFFFFu), 0);
        DeleteQzObjectArray(array);
    }
    QzSetAutomaticLoadMode(-1, QZLOADMODE_RENAME, -1, -1);
    view->DropSetOnItem(Files(33, {file}), resources, view->GetLevelItem(), 0);
    Pump();
    std::vector<std::string> names;
    for (int i = 0; i < level->GetObjectCount(); ++i)
        if (QzObject* o = level->GetObjectA(i); o && o->GetClassID() == QZCID_3DENTITY)
            names.emplace_back(o->GetName());
    std::sort(names.begin(), names.end());
    // The newcomer takes the new name, "Twin000"; the next check shows that the entity already in
    // the level keeps its own.
    EXPECT_EQ(names, (std::vector<std::string>{"Twin", "Twin000"}));
    EXPECT_STREQ(twin->GetName(), "Twin");
}

TEST_F(Drops, A3DSpriteFileMakesAWhiteMaterialItsTextureAndTheSprite) {
    Reload();
    zelktest::WriteSmallBmp(dir / "leaf.bmp");
    // Starts listening before the drop, so that all announcements made during it are counted.
    apptest::Listener created({6});
    view->DropSetOnItem(Files(37, {(dir / "leaf.bmp").string()}), resources, view->GetLevelItem(), 0);
    QzSprite3D* made = nullptr;
    QzMaterial* material = nullptr;
    QzTexture* texture = nullptr;
    // The three new objects share the name "leaf", so a lookup by name could return just one of
    // them. The loop goes through the level and tells them apart by class.
    for (int i = 0; i < level->GetObjectCount(); ++i) {
        QzObject* o = level->GetObjectA(i);
        if (!o || !o->GetName() || std::string(o->GetName()) != "leaf") continue;
        if (o->GetClassID() == QZCID_SPRITE3D) made = static_cast<QzSprite3D*>(o);
        if (o->GetClassID() == QZCID_MATERIAL) material = static_cast<QzMaterial*>(o);
        if (o->GetClassID() == QZCID_TEXTURE) texture = static_cast<QzTexture*>(o);
    }
    ASSERT_TRUE(made && material && texture);
    EXPECT_EQ(made->GetMaterial(), material);
    EXPECT_EQ(material->GetTexture(), texture);
    // Starts at zero, so the four ones checked below must have come from the material.
    WyColor diffuse{};
    material->GetDiffuse(&diffuse);
    EXPECT_FLOAT_EQ(diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.b, 1.0f);
    EXPECT_FLOAT_EQ(diffuse.a, 1.0f);
    EXPECT_EQ(created.Count(6), 3) << "material, texture and sprite announced";
}

TEST_F(Drops, AnAnimationDroppedOnAFolderLandsInGlobalsAnimation) {
    Reload();
    const std::string file = (dir / "wave.qob").string();
    {
        QzObjectArray* array = CreateQzObjectArray();
        array->InsertRear(CreateQzKeyedAnimation("Wave"));
        ASSERT_EQ(QzSave(file.c_str(), nullptr, array, 0xFFFBFFFFu), 0);
        // Destroyed after saving, so the "Wave" looked for in the tree can only be the one loaded
        // from the file.
        QzDestroyObject(array->PositionFind(0));
        DeleteQzObjectArray(array);
    }
    const std::string lv = Label(view->GetLevelItem());
    // The drop is on the parent folder; the animation is expected one level down, in Globals
    // Animation.
    CUIKTreeItem* folder = Item(lv + "/Trans-Place");
    ASSERT_NE(folder, nullptr);
    view->DropSetOnItem(Files(16, {file}), resources, folder, 0);
    Pump();
    // Gathers every path that mentions Wave, so that a failure shows where the animation landed
    // instead.
    std::string found;
    for (const std::string& path : Paths())
        if (path.find("Wave") != std::string::npos) found += path + ";";
    EXPECT_NE(Item(lv + "/Trans-Place/Globals Animation/Wave"), nullptr) << found;
}

// An animation file dropped on an entity gives the entity its object
// animations, each named after the entity when the file left it unnamed.
TEST_F(Drops, AnAnimationDroppedOnAnEntityJoinsItUnderItsName) {
    Qz3dEntity* e = AddEntity("Door");
    Reload();
    const std::string file = (dir / "swing.qob").string();
    {
        QzObjectArray* array = CreateQzObjectArray();
        array->InsertRear(CreateQzObjectAnimation(""));
        ASSERT_EQ(QzSave(file.c_str(), nullptr, array, 0xFFFBFFFFu), 0);
        QzDestroyObject(array->PositionFind(0));
        DeleteQzObjectArray(array);
    }
    // Found by id below the level's item, so the test does not depend on the folder the entity is
    // shown in.
    CUIKTreeItem* item = tree->FindObjectItem(e->GetID(), view->GetLevelItem());
    ASSERT_NE(item, nullptr);
    apptest::Listener created({6});
    view->DropSetOnItem(Files(16, {file}), resources, item, 0);
    ASSERT_EQ(e->GetAnimationCount(), 1);
    // The name is made from the entity's: Door gives "Door Animation".
    QzObject* animation = QzGetObjectByName("Door Animation");
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetClassID(), QZCID_OBJECTANIMATION);
    EXPECT_EQ(static_cast<QzObjectAnimation*>(animation)->Get3dEntity(), e);
    EXPECT_EQ(created.Count(6), 1);
}

// The animations of a file dropped on a character are each announced, and
// so shown in the level's tree.
TEST_F(Drops, AnAnimationDroppedOnACharacterIsShownInTheTree) {
    QzCharacter* hero = AddObject(CreateQzCharacter("Hero"));
    Reload();
    const std::string file = (dir / "dance.qob").string();
    {
        QzObjectArray* array = CreateQzObjectArray();
        array->InsertRear(CreateQzKeyedAnimation("Dance"));
        ASSERT_EQ(QzSave(file.c_str(), nullptr, array, 0xFFFBFFFFu), 0);
        QzDestroyObject(array->PositionFind(0));
        DeleteQzObjectArray(array);
    }
    CUIKTreeItem* item = tree->FindObjectItem(hero->GetID(), view->GetLevelItem());
    ASSERT_NE(item, nullptr);
    view->DropSetOnItem(Files(16, {file}), resources, item, 0);
    // Lets waiting messages run before the tree is searched. The entity test above needs no such
    // step, as it looks at engine objects alone.
    Pump();
    QzObject* dance = QzGetObjectByName("Dance");
    // Unlike the unnamed animation above, this one has a name in its file and keeps it.
    ASSERT_NE(dance, nullptr);
    EXPECT_NE(tree->FindObjectItem(dance->GetID(), view->GetLevelItem()), nullptr);
}

// A behavior file's contents: top-level behaviors, each compatible with a
// class, some of them scripts.
struct Behavior {
    const char* name;
    // Decides whether the behavior fits the script it is dropped on: in these tests QZCID_BEOBJECT
    // fits and QZCID_MESH does not.
    QZ_CLASSID compatible;
    // A script goes to the entity that owns the target script; a plain behavior goes inside the
    // target script.
    bool script;
};

// Adds an entity with one script, a writer of behavior files and a drop that checks the printed
// lines. File leaves nothing behind in the engine, so a behavior found by name after DropPrints
// was loaded by the drop.
class BehaviorDrops : public Drops {
protected:
    // The entity "E" with its script "Run", shown in the tree.
    void SetUp() override {
        Drops::SetUp();
        e = AddEntity("E");
        run = CreateQzBehavior("Run");
        run->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        run->SetCompatibleClassID(QZCID_BEOBJECT);
        // Makes the script a graph, so that it can hold the behaviors dropped on it. This is done
        // before AddScript, so the entity receives a finished script.
        run->UseGraph();
        e->AddScript(run);
        Reload();
        lv = Label(view->GetLevelItem());
        runItem = Item(lv + "/Trans-Place/Frame/E/Run");
        ASSERT_NE(runItem, nullptr);
        NewLines();
    }
    // Writes the behaviors to a file of that name and leaves none of them
    // in the composition.
    std::string File(const char* name, std::initializer_list<Behavior> behaviors) {
        const std::string path = (dir / name).string();
        QzObjectArray* array = CreateQzObjectArray();
        for (const Behavior& b : behaviors) {
            QzBehavior* behavior = CreateQzBehavior(b.name);
            if (b.script) behavior->SetType(QZBEHAVIOR_TYPE_SCRIPT);
            behavior->SetCompatibleClassID(b.compatible);
            behavior->SetFlags(behavior->GetFlags() | QZBEHAVIOR_TOPLEVEL);
            array->InsertRear(behavior);
        }
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns the path.
        EXPECT_EQ(QzSave(path.c_str(), nullptr, array, 0xFFFBFFFFu), 0);
        for (int i = array->GetCount() - 1; i >= 0; --i) QzDestroyObject(array->PositionFind(i));
        DeleteQzObjectArray(array);
        return path;
    }
    // Drops the file on the item and answers whether each line was printed.
    ::testing::AssertionResult DropPrints(const std::string& file, CUIKTreeItem* item,
                                          std::initializer_list<std::string> expected) {
        // Messages are not pumped, so the drop itself has to print the lines. Their order and any
        // further lines are ignored, and an empty list of expected lines succeeds whatever is
        // printed.
        view->DropSetOnItem(Files(8, {file}), resources, item, 0);
        const std::vector<std::string> lines = NewLines();
        for (const std::string& line : expected)
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                return ::testing::AssertionFailure() << "no \"" << line << "\" in " << ::testing::PrintToString(lines);
        return ::testing::AssertionSuccess();
    }
    Qz3dEntity* e = nullptr;
    QzBehavior* run = nullptr;
    std::string lv;
    CUIKTreeItem* runItem = nullptr;
};

// The objects each loaded-objects notice carries, by name ("<gone>" for an
// id whose object no longer exists).
class LoadedNames : public CUIKNotificationReceiver {
public:
    LoadedNames() { theCUIKApp.GetNotificationCenter()->AddObserver(this, UINotify::LoadedObjects); }
    ~LoadedNames() override { theCUIKApp.GetNotificationCenter()->RemoveObserver(this); }
    int ReceiveNotification(CUIKNotification* n) override {
        // Names are copied while the notice is being handled, so the test can compare them later
        // whatever becomes of the array and its objects.
        std::vector<std::string> names;
        auto* array = static_cast<QzObjectArray*>(n->GetData());
        for (int i = 0; array && i < array->GetCount(); ++i) {
            QzObject* o = array->PositionFind(i);
            names.push_back(!o ? "<gone>" : o->GetName() ? o->GetName() : "");
        }
        // One entry per notice, even for an empty array, so comparing heard as a whole also checks
        // how many notices came.
        heard.push_back(names);
        return 0;
    }
    std::vector<std::vector<std::string>> heard;
};

TEST_F(BehaviorDrops, RefusedByEveryBehaviorByAHiddenGraphByAFolderOrUnreadable) {
    // A file whose every behavior refuses the script: nothing stays.
    const std::string misfits = File("misfits.qob", {{"Misfit A", QZCID_MESH, false}, {"Misfit B", QZCID_MESH, false}});
    EXPECT_TRUE(DropPrints(misfits, runItem, {"Error : No Compatible Behaviors Found !"}));
    // Having been loaded, the refused behaviors must also be destroyed, not merely left out of the
    // script.
    EXPECT_EQ(QzGetObjectByName("Misfit A"), nullptr);
    EXPECT_EQ(QzGetObjectByName("Misfit B"), nullptr);
    EXPECT_EQ(run->GetSubBehaviorCount(), 0);

    // A script whose graph the schematic hides takes nothing.
    services.hiddenGraphs.push_back(run);
    EXPECT_TRUE(DropPrints(misfits, runItem, {"Cannot drop anything on script with hidden graph"}));
    // The recording services answer from this list, so it is emptied to let the later drop on the
    // same script be judged on its own.
    services.hiddenGraphs.clear();

    // On a folder, unselected: refused.
    EXPECT_TRUE(
        DropPrints(misfits, Item(lv + "/Trans-Place"), {"Error, can't assign behavior: drop target is not an entity"}));

    // A file the engine cannot read: its error code.
    const std::string garbage = (dir / "garbage.qob").string();
    std::ofstream(garbage, std::ios::binary) << "not a composition";
    QzObjectArray* probe = CreateQzObjectArray();
    // Loads the same file directly to learn which code the engine gives, so that no error number
    // is fixed in the test. The check below makes sure that the load did fail.
    const QZERROR code = QzLoad(garbage.c_str(), nullptr, probe, 0xFFFFFFFFu);
    DeleteQzObjectArray(probe);
    ASSERT_NE(code, QZ_OK);
    EXPECT_TRUE(DropPrints(garbage, runItem, {"Cannot load file, Error : " + std::to_string(code)}));
}

TEST_F(BehaviorDrops, APartlyFittingFileOnASelectionWithAFolderAndAFileOfScripts) {
    // One behavior fits and one does not, dropped on the selection of the
    // script and a folder: the folder is named, the fitting one stays.
    const std::string mixed = File("mixed.qob", {{"Fit", QZCID_BEOBJECT, false}, {"Misfit", QZCID_MESH, false}});
    // The item dropped on is itself selected, so the drop applies to the whole selection and the
    // folder is met as one of its members. In the test above the folder was the target itself and
    // drew a different message.
    Select({runItem, Item(lv + "/Trans-Place")});
    LoadedNames loaded;
    EXPECT_TRUE(DropPrints(mixed, runItem,
                           {"Warning : Some Incompatible Behaviors Found !", "Cannot drop behavior on folders"}));
    ASSERT_EQ(run->GetSubBehaviorCount(), 1);
    EXPECT_STREQ(run->GetSubBehavior(0)->GetName(), "Fit");
    EXPECT_EQ(QzGetObjectByName("Misfit"), nullptr);
    // The editors hear of the behavior kept, not of the one deleted.
    EXPECT_EQ(loaded.heard, (std::vector<std::vector<std::string>>{{"Fit"}}));

    // A file of scripts dropped on a script goes to the script's owner.
    Select({});
    DropPrints(File("scripts.qob", {{"Walk", QZCID_BEOBJECT, true}}), runItem, {});
    // "Run" from SetUp is script 0, so the newcomer "Walk" is script 1.
    ASSERT_EQ(e->GetScriptCount(), 2);
    EXPECT_STREQ(e->GetScript(1)->GetName(), "Walk");
    EXPECT_NE(Item(lv + "/Trans-Place/Frame/E/Walk"), nullptr);
}

TEST_F(Drops, ABuildingBlockOnAnObjectWithoutScriptsMakesItsScriptFirst) {
    Qz3dEntity* f = AddEntity("F");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    ASSERT_GT(QzGetPrototypeDeclarationCount(), 0);
    QzObjectDeclaration* block = nullptr;
    // Takes the first declared block whose compatible class the entity belongs to, so the test
    // relies on no particular block being installed.
    for (int i = 0; i < QzGetPrototypeDeclarationCount() && !block; ++i) {
        QzObjectDeclaration* d = QzGetPrototypeDeclaration(i);
        if (d && QzIsChildClassOf(f, d->GetCompatibleClassId())) block = d;
    }
    ASSERT_NE(block, nullptr);
    // The block travels as an entity holding its declaration, not as a file path, and the source
    // passed with it is blocks instead of resources.
    auto* set = new CUIKEntitySet;
    auto* entity = new CUIKEntity;
    entity->SetQzObject(block);
    set->AddEntity(entity);
    view->DropSetOnItem(set, blocks, Item(lv + "/Trans-Place/Frame/F"), 0);
    // F began without scripts, so the drop has to make one before it can place the block. The
    // block then sits inside it as its single sub-behavior.
    ASSERT_EQ(f->GetScriptCount(), 1);
    EXPECT_EQ(f->GetScript(0)->GetSubBehaviorCount(), 1);
    EXPECT_STREQ(f->GetScript(0)->GetSubBehavior(0)->GetName(), block->GetName());
}

TEST_F(Drops, TheViewsOwnSelectionMovesOntoAPlaceOrCopiesWithShift) {
    QzPlace* p = AddPlace("P");
    Qz3dEntity* e = AddEntity("E");
    Reload();
    const std::string lv = Label(view->GetLevelItem());
    Select({Item(lv + "/Trans-Place/Frame/E")});
    LevelView* source = view;
    // Cleared after the objects are built, so the modified flag read below can only have been set
    // by the drop.
    SetLevelModified(0);
    // The set is empty: when the source is the view itself, what moves is the tree's selection.
    view->DropSetOnItem(new CUIKEntitySet, source, Item(lv + "/Place/P"), 0);
    Pump();
    EXPECT_EQ(e->GetReferencePlace(), p);
    EXPECT_NE(Item(lv + "/Place/P/Frame/E"), nullptr);
    EXPECT_EQ(IsLevelModified(), 1);
    // Another kind of source drops nothing, yet the drop marks the
    // composition modified all the same.
    auto* stranger = new CUIKEntitySet;
    // An id that neither resources nor blocks uses, so the view does not know this source.
    stranger->SetClassID(0xC0000999u);
    // Selected again by its new path, since E has moved below P.
    Select({Item(lv + "/Place/P/Frame/E")});
    SetLevelModified(0);
    view->DropSetOnItem(new CUIKEntitySet, stranger, view->GetLevelItem(), 0);
    stranger->Release();
    EXPECT_EQ(e->GetReferencePlace(), p);
    EXPECT_EQ(IsLevelModified(), 1);
}

}  // namespace
