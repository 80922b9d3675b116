// Composition files holding chunks of older forms: each one read through a
// real file load ends the load with the request to save the file again;
// current forms, older forms that are still current enough, and marks made
// outside the load or on another thread leave the console silent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestConsole.h"
#include "zelktest/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kObsolete = "Obsolete File Format,Please Re-Save...";

// A word of the file; a walk that leaves the file fails the test.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    if (at > b.size() || b.size() - at < sizeof v) {
        ADD_FAILURE() << "word at " << at << " past the file's " << b.size() << " bytes";
        return 0;
    }
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (at > b.size() || b.size() - at < sizeof v) {
        ADD_FAILURE() << "word at " << at << " past the file's " << b.size() << " bytes";
        return;
    }
    std::memcpy(b.data() + at, &v, sizeof v);
}

int CountObsolete(const qztest::Console& console) {
    int n = 0;
    for (const std::string& line : console.Lines()) n += line == kObsolete;
    return n;
}

// A saved, unpacked composition whose object entries can be replaced.
class Composition {
public:
    explicit Composition(const std::vector<QzObject*>& objects) {
        const std::string path = (dir_.Path() / "c.qcp").string();
        QzFile file;
        EXPECT_EQ(file.StartSave(path.c_str(), 0), QZ_OK);
        for (QzObject* o : objects) file.SaveObject(o, 0xFFFFFFFF);
        EXPECT_EQ(file.EndSave(), QZ_OK);
        std::string s = zelktest::ReadFile(path);
        bytes_.assign(s.begin(), s.end());
    }

    // Puts the image of `chunk` (then freed) in place of the entry of the
    // object of that file id, and reseals the data block.
    void Replace(QZ_ID id, QzStateChunk* chunk) {
        const std::uint32_t count = Get32(bytes_, 44);
        std::size_t at = 64;
        int index = -1;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (Get32(bytes_, at) == id) index = static_cast<int>(i);
            at += 16 + Get32(bytes_, at + 12);
        }
        ASSERT_GE(index, 0) << "object " << id << " is not in the file";
        const std::size_t block = at;
        at += 8;
        for (std::uint32_t m = 0; m < Get32(bytes_, 40); ++m) at += 12 + Get32(bytes_, at + 8);
        for (int i = 0; i < index; ++i) at += 4 + Get32(bytes_, at);
        Bytes image(static_cast<std::size_t>(chunk->ConvertToBuffer(nullptr)));
        chunk->ConvertToBuffer(image.data());
        DeleteQzStateChunk(chunk);
        const std::uint32_t old = Get32(bytes_, at);
        bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4 + old));
        bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4), image.begin(), image.end());
        Set32(bytes_, at, static_cast<std::uint32_t>(image.size()));
        Set32(bytes_, 8, QzComputeDataCRC(bytes_.data() + block, bytes_.size() - block));
    }

    QZERROR Load() {
        QzFile file;
        return file.Load(bytes_.data(), bytes_.size(), nullptr, 0);
    }

private:
    zelktest::TempDir dir_;
    Bytes bytes_;
};

// A small composition: a level, a scene holding one member, the member
// (a behavioral object with an attribute) and a keyed animation.
struct Cast {
    QZ_ID level, scene, hero, walk;
    std::vector<QzObject*> objects;
};

Cast MakeCast() {
    QzLevel* level = CreateQzLevel("World");
    QzScene* scene = CreateQzScene("Intro");
    QzGroup* hero = CreateQzGroup("Hero");
    QzKeyedAnimation* walk = CreateQzKeyedAnimation("Walk");
    level->AddScene(scene);
    scene->AddObjectToScene(hero, 0);
    scene->SetObjectFlags(hero, 0x9);
    QzAttributeManager* attributes = QzGetAttributeManager();
    int type = attributes->RegisterNewAttributeType("Speed", QzGUID{0, 0}, QZCID_BEOBJECT, 0);
    QzObjectAttributes::SetAttribute(hero, type);
    return {level->GetID(), scene->GetID(), hero->GetID(), walk->GetID(), {level, scene, hero, walk}};
}

void Destroy(Cast& cast) {
    for (QzObject* o : cast.objects) QzDestroyObject(o);
    cast.objects.clear();
}

template <class T>
T* Loaded(const char* name, QZ_CLASSID cid) {
    return static_cast<T*>(QzGetObjectByNameAndClass(name, cid));
}

// ---- chunks of older forms ----

// A scene of data version 0 in its first layout: no base part, the level at
// 0x80 and descriptor items of class 47 at 256.
QzStateChunk* SceneFirstLayout(const Cast& cast) {
    QzStateChunk* item = CreateQzStateChunk(QZCID_SCENEOBJECTDESC);
    item->StartWrite();
    item->WriteIdentifier(255);
    item->WriteObjectID(cast.hero);
    item->WriteSubChunk(nullptr);
    item->WriteSubChunk(nullptr);
    item->WriteIdentifier(2);
    item->WriteDword(0x9);
    item->WriteInt(3);
    item->CloseChunk();
    QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
    c->StartWrite();
    c->WriteIdentifier(0x80);
    c->WriteObjectID(cast.level);
    c->WriteIdentifier(256);
    c->WriteDword(1);
    c->WriteSubChunk(item);
    DeleteQzStateChunk(item);
    c->CloseChunk();
    return c;
}

// The second older scene layout: the base part, the level at 0x8000 and the
// items at 0x10000 (identifier 256 starting with an object array marker).
QzStateChunk* SceneSecondLayout(const Cast& cast) {
    QzStateChunk* item = CreateQzStateChunk(QZCID_SCENEOBJECTDESC);
    item->StartWrite();
    item->WriteIdentifier(255);
    item->WriteObjectID(cast.hero);
    item->WriteSubChunk(nullptr);
    item->WriteSubChunk(nullptr);
    item->WriteDword(0x9 | (3u << 16));
    item->CloseChunk();
    QzStateChunk* c = CreateQzStateChunk(QZCID_SCENE);
    c->StartWrite();
    c->WriteIdentifier(256);
    c->WriteDword(0xE192BD47u);
    c->WriteIdentifier(0x8000);
    c->WriteObjectID(cast.level);
    c->WriteIdentifier(0x10000);
    c->WriteDword(1);
    c->WriteSubChunk(item);
    DeleteQzStateChunk(item);
    c->CloseChunk();
    return c;
}

// Attribute records under identifier 16, with or without class ids.
QzStateChunk* OlderAttributes(bool withClass) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_GROUP);
    c->StartWrite();
    c->WriteIdentifier(16);
    c->WriteInt(1);
    if (withClass) c->WriteInt(QZCID_BEOBJECT);
    c->WriteString("Speed");
    c->WriteString("");
    c->WriteGuid(QzGUID{0, 0});
    c->WriteObjectID(0);
    c->CloseChunk();
    return c;
}

// An animation whose flags block is the 12-byte one (interrupt, linked,
// rate) or the current 8-byte one (flags, rate).
QzStateChunk* AnimationFlags(bool older) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_KEYEDANIMATION);
    c->StartWrite();
    c->WriteIdentifier(0x10);
    if (older) {
        c->WriteInt(1);
        c->WriteInt(1);
    } else {
        c->WriteDword(QZANIMATION_CANBEINTERRUPT | QZANIMATION_LINKEDTOFRAMERATE);
    }
    c->WriteFloat(25.0f);
    c->CloseChunk();
    return c;
}

void ExpectSceneRead() {
    auto* scene = Loaded<QzScene>("Intro", QZCID_SCENE);
    auto* hero = Loaded<QzBeObject>("Hero", QZCID_GROUP);
    ASSERT_TRUE(scene && hero);
    EXPECT_EQ(scene->GetLevel(), Loaded<QzLevel>("World", QZCID_LEVEL));
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(scene->GetObjectA(0), hero);
    EXPECT_EQ(scene->GetObjectFlags(hero), 0x9u);
}

void ExpectAttributeRead() {
    auto* hero = Loaded<QzBeObject>("Hero", QZCID_GROUP);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(QzObjectAttributes::HasAttribute(hero, "Speed"), 1);
}

void ExpectAnimationRead() {
    auto* walk = Loaded<QzKeyedAnimation>("Walk", QZCID_KEYEDANIMATION);
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->CanBeInterrupt(), 0);
    EXPECT_NE(walk->IsLinkedToFrameRate(), 0);
    EXPECT_FLOAT_EQ(walk->GetLinkedFrameRate(), 25.0f);
}

TEST(FileOlderForms, OlderChunksMarkTheLoadAndCurrentOnesDoNot) {
    struct Case {
        const char* what;
        QZ_ID Cast::*target;  // null: the file is loaded as saved
        std::function<QzStateChunk*(const Cast&)> chunk;
        std::function<void()> check;
        bool obsolete;
    } cases[] = {
        {"current forms", nullptr, nullptr, ExpectSceneRead, false},
        {"scene of the first layout", &Cast::scene, SceneFirstLayout, ExpectSceneRead, true},
        {"scene of the second layout", &Cast::scene, SceneSecondLayout, ExpectSceneRead, false},
        {"attributes without class ids", &Cast::hero, [](const Cast&) { return OlderAttributes(false); },
         ExpectAttributeRead, true},
        {"attributes with class ids", &Cast::hero, [](const Cast&) { return OlderAttributes(true); },
         ExpectAttributeRead, false},
        {"animation flags of 12 bytes", &Cast::walk, [](const Cast&) { return AnimationFlags(true); },
         ExpectAnimationRead, true},
        {"animation flags of 8 bytes", &Cast::walk, [](const Cast&) { return AnimationFlags(false); },
         ExpectAnimationRead, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cast cast = MakeCast();
        Composition file(cast.objects);
        if (k.target) file.Replace(cast.*k.target, k.chunk(cast));
        Destroy(cast);
        qztest::Console console;
        ASSERT_EQ(file.Load(), QZ_OK);
        EXPECT_EQ(CountObsolete(console), k.obsolete ? 1 : 0);
        k.check();
        // The next load starts unmarked.
        Cast again = MakeCast();
        Composition current(again.objects);
        Destroy(again);
        ASSERT_EQ(current.Load(), QZ_OK);
        EXPECT_EQ(CountObsolete(console), k.obsolete ? 1 : 0);
        for (const char* name : {"World", "Intro", "Hero", "Walk"})
            while (QzObject* o = QzGetObjectByName(name)) QzDestroyObject(o);
    }
}

TEST(FileOlderForms, OlderChunksReadOutsideALoadMarkNothing) {
    Cast cast = MakeCast();
    Composition file(cast.objects);
    qztest::Console console;
    // Read directly, not through a file: there is no load to mark.
    auto* scene = static_cast<QzScene*>(QzGetObject(cast.scene));
    QzStateChunk* older = SceneFirstLayout(cast);
    EXPECT_EQ(scene->Load(older), QZ_OK);
    DeleteQzStateChunk(older);
    QzNoteObsoleteFormat();
    Destroy(cast);
    ASSERT_EQ(file.Load(), QZ_OK);
    EXPECT_EQ(CountObsolete(console), 0);
}

// An object whose reading marks the load from its own thread or from
// another one, as its name tells.
class Marker : public QzObject {
public:
    explicit Marker(const char* name = nullptr) : QzObject(name) {}
    QZ_CLASSID GetClassID() override { return QZCID_OBJECT; }
    QZERROR Load(QzStateChunk* chunk) override {
        QzObject::Load(chunk);
        const char* name = GetName();
        if (name && std::strcmp(name, "here") == 0) QzNoteObsoleteFormat();
        if (name && std::strcmp(name, "elsewhere") == 0) std::thread([] { QzNoteObsoleteFormat(); }).join();
        return QZ_OK;
    }
};

QzObject* NewMarker() { return new Marker(); }

TEST(FileOlderForms, OnlyTheLoadingThreadMarksItsLoad) {
    QzRegisterObjectFactory(QZCID_OBJECT, &NewMarker);
    for (const char* name : {"elsewhere", "here"}) {
        SCOPED_TRACE(name);
        auto* marker = new Marker(name);
        Composition file({marker});
        QzDestroyObject(marker);
        qztest::Console console;
        ASSERT_EQ(file.Load(), QZ_OK);
        ASSERT_NE(QzGetObjectByName(name), nullptr) << "the marker was loaded";
        EXPECT_EQ(CountObsolete(console), std::strcmp(name, "here") == 0 ? 1 : 0);
    }
}

}  // namespace
