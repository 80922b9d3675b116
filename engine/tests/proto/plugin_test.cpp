// Load and save plug-ins: choice by reader name and extension, registry,
// and the name-clash rules of loads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ProtoSupport.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "zelktest/TestSupport.h"

namespace {

using prototest::CopyModule;

// A folder with four modules: two working plug-ins, one of them in a subfolder, one that refuses
// to register, and a behavior DLL without the plug-in entry points. Parsing the folder must
// therefore give two plug-ins.
struct PluginTree {
    zelktest::TempDir dir;
    PluginTree() {
        CopyModule("proto_plugin_3ds", dir / "a3ds.so");
        CopyModule("proto_plugin_qcp", dir / "sub" / "qcp.so");
        CopyModule("proto_plugin_refuse", dir / "refuse.so");
        CopyModule("proto_alpha", dir / "notaplugin.so");
    }
};

// The test plug-ins append an object named after their reader, so the last name tells which one
// ran. A null or nameless last object gives an empty string.
std::string LastName(QzObjectArray& a) {
    QzObject* o = a.Seek(a.GetCount() - 1);
    return o && o->GetName() ? o->GetName() : "";
}

// Loading and saving have separate codes for "no plug-in found": -20 and -21. The file name is
// remembered even though the load failed.
TEST(Plugins, WithoutPluginsNothingLoadsOrSaves) {
    QzObjectArray objects;
    EXPECT_EQ(QzLoad("x.qcp", nullptr, &objects, 0), -20);
    EXPECT_EQ(QzSave("x.qcp", nullptr, &objects, 0), -21);
    EXPECT_STREQ(QzGetLastFileLoaded(), "x.qcp");
}

TEST(Plugins, RegistrationOnceAndRefusals) {
    PluginTree tree;
    ASSERT_EQ(QzParsePluginDll(tree.dir.Path().c_str()), 0);
    EXPECT_EQ(QzGetSaveLoadPluginsCount(), 2);
    // Parsing the same folder again must not add its plug-ins a second time.
    ASSERT_EQ(QzParsePluginDll(tree.dir.Path().c_str()), 0);
    ASSERT_EQ(QzGetSaveLoadPluginsCount(), 2);
    EXPECT_STREQ(QzGetPluginsPath(), tree.dir.Path().c_str());
    QzLoadSavePluginInfo* records = QzGetSaveLoadPlugins();
    EXPECT_STREQ(records[0].readerName, "3DS Reader");
    EXPECT_EQ(std::string(records[0].dllPath), (tree.dir / "a3ds.so").string());
    EXPECT_EQ(records[0].word1, 4096u);
    EXPECT_EQ(records[0].word2, 2u);
    EXPECT_STREQ(records[1].extensions, ".qcp,.qlv");
    QzSaveLoadManager* m = QzGetSaveLoadManager();
    // Three ways to be turned down: a plug-in that refuses gives 3, while a library that is no
    // plug-in and a missing file both give -23. None of them adds a record, so the count stays at
    // 2.
    EXPECT_EQ(m->RegisterPlugin((tree.dir / "refuse.so").string().c_str()), 3);
    EXPECT_EQ(m->RegisterPlugin((tree.dir / "notaplugin.so").string().c_str()), -23);
    EXPECT_EQ(m->RegisterPlugin((tree.dir / "missing.so").string().c_str()), -23);
    EXPECT_EQ(m->GetPluginsCount(), 2);
}

// The record holds 256 bytes of path, its end included: a path that does
// not fit whole is refused rather than recorded cut.
TEST(Plugins, APathLongerThanTheRecordHoldsIsRefused) {
    PluginTree tree;
    // The plug-in's own path, lengthened by "./" steps that name the same file.
    auto lengthened = [&](std::size_t length) {
        std::string folder = tree.dir.Path().string() + "/";
        const std::string file = "a3ds.so";
        // The wanted length must be at least that of folder and file name together, since the
        // subtraction is unsigned and would wrap.
        std::size_t pad = length - folder.size() - file.size();
        // Each step adds two characters; an odd one left over becomes a second slash, which does
        // not change the path either. A pad of 5 gives "././/".
        for (; pad >= 2; pad -= 2) folder += "./";
        if (pad) folder += "/";
        return folder + file;
    };
    // With the terminator, 255 characters fill the 256 bytes exactly, while 256 characters would
    // need 257.
    const std::string fits = lengthened(255), over = lengthened(256);
    ASSERT_EQ(fits.size(), 255u);
    ASSERT_EQ(over.size(), 256u);
    QzSaveLoadManager* m = QzGetSaveLoadManager();
    EXPECT_EQ(m->RegisterPlugin(over.c_str()), QZERR_INVALIDPLUGIN);
    // Relies on no plug-in being registered before this test.
    EXPECT_EQ(m->GetPluginsCount(), 0);
    ASSERT_EQ(m->RegisterPlugin(fits.c_str()), 0);
    ASSERT_EQ(m->GetPluginsCount(), 1);
    EXPECT_EQ(std::string(QzGetSaveLoadPlugins()[0].dllPath), fits);
    QzObjectArray objects;
    // The file need not exist, because the test plug-in does not open it. The load shows that the
    // longest accepted path still leads to a working plug-in.
    EXPECT_EQ(QzLoad("/data/walk.3ds", nullptr, &objects, 0), 0);
    EXPECT_EQ(LastName(objects), "3DS Reader");
}

TEST(Plugins, ChoiceByExtensionOrReaderName) {
    PluginTree tree;
    ASSERT_EQ(QzParsePluginDll(tree.dir.Path().c_str()), 0);
    QzObjectArray objects;
    // The plug-in declares ".qcp" in lower case, so extensions are matched without regard to case.
    EXPECT_EQ(QzLoad("/data/LEVEL.QCP", nullptr, &objects, 0), 0);
    EXPECT_EQ(LastName(objects), "Composition Reader");
    EXPECT_STREQ(QzGetLastFileLoaded(), "/data/LEVEL.QCP");
    // The second extension of the same plug-in. It returns the flags it is given, so the 5 shows
    // that flags and result both pass through unchanged.
    EXPECT_EQ(QzLoad("/data/level.qlv", nullptr, &objects, 5), 5);
    EXPECT_EQ(LastName(objects), "Composition Reader");
    // A reader name goes before the extension and ignores case: the 3DS reader is used for a .QCP
    // file.
    EXPECT_EQ(QzLoad("/data/LEVEL.QCP", "3ds reader", &objects, 0), 0);
    EXPECT_EQ(LastName(objects), "3DS Reader");
    EXPECT_EQ(QzLoad("/data/level", nullptr, &objects, 0), -20);
    // An unknown reader name fails even though the extension would have matched; there is no
    // falling back.
    EXPECT_EQ(QzLoad("/data/level.qcp", "Nobody", &objects, 0), -20);
    EXPECT_EQ(QzLoad(nullptr, nullptr, &objects, 0), -1);
    EXPECT_EQ(QzSave("/data/out.3DS", nullptr, &objects, 0), 0);
    EXPECT_EQ(LastName(objects), "3DS Reader save");
    EXPECT_EQ(QzSave("/data/out.3ds", nullptr, &objects, 7), 7);
    // An animation loaded onto a character is read with flags 1.
    EXPECT_EQ(QzLoadAnimationOnCharacter("/data/walk.3ds", nullptr, &objects, nullptr), 1);
    EXPECT_EQ(LastName(objects), "3DS Reader");
    EXPECT_EQ(QzSave("/data/out.abc", nullptr, &objects, 0), -21);
    EXPECT_EQ(QzSave(nullptr, nullptr, &objects, 0), -1);
}

// An object of a chosen class, standing for scene objects in name clashes
// (of classes the engine only names, never takes for their type).
class Classed : public QzObject {
public:
    // The tests drop the pointer from new, yet the object is found by name afterwards:
    // constructing it is enough to enter it in the engine.
    Classed(const char* name, QZ_CLASSID cid) : QzObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }

private:
    QZ_CLASSID cid_;
};

// What Dialog was asked and what it is to answer. These outlive a test, so each test sets or
// clears those it relies on.
int gAsked = 0;
int gAnswer = 0;
std::string gText;
int gShowUseCurrent = -1;
// Plays the host's question about duplicate names: counts the call, keeps the text and the "Use
// Current" switch, and returns the answer the test prepared.
int Dialog(const char* title, const char* text, int showUseCurrent, void*) {
    ++gAsked;
    EXPECT_STREQ(title, "Duplicate Names");
    gText = text;
    gShowUseCurrent = showUseCurrent;
    return gAnswer;
}

TEST(LoadModes, AutomaticRenameSkipsTakenNames) {
    new Classed("B", QZCID_MESH);
    new Classed("B000", QZCID_MESH);
    // The third mode is the one for meshes; 2 means rename and -1 means ask. The first free name
    // is taken, counting up from 000: B000 exists, so B becomes B001.
    QzSetAutomaticLoadMode(-1, -1, 2, -1);
    char name[] = "B";
    char newName[64] = {};
    QzObject* existing = nullptr;
    EXPECT_EQ(QzLoadVerifyObjectUnicity(name, QZCID_MESH, newName, &existing), 2);
    EXPECT_STREQ(newName, "B001");
    ASSERT_NE(existing, nullptr);
    EXPECT_STREQ(existing->GetName(), "B");
    // Sets all four modes at once: meshes go back to asking while objects get 3, which is returned
    // as it is.
    QzSetAutomaticLoadMode(3, -1, -1, -1);
    new Classed("Plain", QZCID_OBJECT);
    char plain[] = "Plain";
    // The address for the existing object may be null when the caller does not need it.
    EXPECT_EQ(QzLoadVerifyObjectUnicity(plain, QZCID_OBJECT, newName, nullptr), 3);
    char missing[] = "Nobody";
    // A name that is not in use, like a null name, is no clash and gives 0.
    EXPECT_EQ(QzLoadVerifyObjectUnicity(missing, QZCID_OBJECT, newName, nullptr), 0);
    EXPECT_EQ(QzLoadVerifyObjectUnicity(nullptr, QZCID_OBJECT, newName, nullptr), 0);
}

// Each automatic mode serves its own group of classes; a mode other than
// ask or rename is answered as it is.
TEST(LoadModes, EachGroupOfClassesHasItsOwnMode) {
    // Four different numbers, so that each answer shows which argument served it. Sprites,
    // materials and textures share the last one.
    QzSetAutomaticLoadMode(5, 6, 7, 8);
    struct Case {
        const char* name;
        QZ_CLASSID cid;
        QZ_LOADMODE mode;
    };
    const Case cases[] = {{"GroupObject", QZCID_OBJECT, 5},     {"GroupEntity", QZCID_3DENTITY, 6},
                          {"GroupMesh", QZCID_MESH, 7},         {"GroupSprite", QZCID_SPRITE, 8},
                          {"GroupMaterial", QZCID_MATERIAL, 8}, {"GroupTexture", QZCID_TEXTURE, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new Classed(c.name, c.cid);
        // A string of its own, because the call takes a writable buffer.
        std::string name = c.name;
        char newName[64] = {};
        EXPECT_EQ(QzLoadVerifyObjectUnicity(name.data(), c.cid, newName, nullptr), c.mode);
    }
    // The modes are engine-wide; this returns every group to asking.
    QzSetAutomaticLoadMode(-1, -1, -1, -1);
}

TEST(LoadModes, NeverAskedClassesAndNoHost) {
    // With a handler installed, a question would raise gAsked; it must stay 0 for the script and
    // the level although both names are taken.
    QzSetDuplicateNamesHandler(&Dialog, nullptr);
    gAsked = 0;
    // A script and a level are taken for what their classes say: real ones.
    CreateQzBehavior("S");
    CreateQzLevel("L");
    char s[] = "S", l[] = "L";
    char newName[64] = {};
    EXPECT_EQ(QzLoadVerifyObjectUnicity(s, QZCID_BEHAVIOR, newName, nullptr), 0);
    EXPECT_EQ(QzLoadVerifyObjectUnicity(l, QZCID_LEVEL, newName, nullptr), 0);
    EXPECT_EQ(gAsked, 0);
    QzSetDuplicateNamesHandler(nullptr, nullptr);
    new Classed("O", QZCID_OBJECT);
    char o[] = "O";
    // This name does clash, but with no handler there is nobody to ask and the answer is 0.
    EXPECT_EQ(QzLoadVerifyObjectUnicity(o, QZCID_OBJECT, newName, nullptr), 0);
}

TEST(LoadModes, AlwaysRenameIsForgottenByTheNextLoad) {
    PluginTree tree;
    ASSERT_EQ(QzParsePluginDll(tree.dir.Path().c_str()), 0);
    QzSetDuplicateNamesHandler(&Dialog, nullptr);
    new Classed("X", QZCID_OBJECT);
    char x[] = "X";
    char newName[64] = {};
    gAsked = 0;
    gAnswer = QZDUPLICATE_ALWAYSRENAME;
    EXPECT_EQ(QzLoadVerifyObjectUnicity(x, QZCID_OBJECT, newName, nullptr), 2);
    EXPECT_STREQ(newName, "X000");
    EXPECT_EQ(gAsked, 1);
    EXPECT_EQ(gText, "Object X already exists.\nType: " + std::string(QzClassIDToString(QZCID_OBJECT)) +
                         ".\n Replace it or Load anyway ?\n");
    EXPECT_EQ(gShowUseCurrent, 0);
    // Starts as a valid object so that the null stored by the call can be seen. A remembered
    // rename clears the pointer, whereas the automatic rename mode above stores the clashing
    // object.
    QzObject* existing = CreateQzObject("marker");
    EXPECT_EQ(QzLoadVerifyObjectUnicity(x, QZCID_OBJECT, newName, &existing), 2);
    EXPECT_EQ(existing, nullptr);
    EXPECT_EQ(gAsked, 1);
    QzObjectArray objects;
    // This load makes the engine forget the "Always" answer. The next clash asks again, so gAsked
    // goes from 1 to 2 and the new answer counts.
    ASSERT_EQ(QzLoad("a.qcp", nullptr, &objects, 0), 0);
    gAnswer = QZDUPLICATE_IGNORE;
    EXPECT_EQ(QzLoadVerifyObjectUnicity(x, QZCID_OBJECT, newName, nullptr), 0);
    EXPECT_EQ(gAsked, 2);
    // "Use Current" is offered for textures, materials, sprites and meshes only.
    new Classed("T", QZCID_TEXTURE);
    char t[] = "T";
    gAnswer = QZDUPLICATE_USECURRENT;
    EXPECT_EQ(QzLoadVerifyObjectUnicity(t, QZCID_TEXTURE, newName, nullptr), 3);
    EXPECT_EQ(gShowUseCurrent, 1);
    QzSetDuplicateNamesHandler(nullptr, nullptr);
}

// An "Always" answer serves every later clash of its group of classes
// without asking, until the next load.
TEST(LoadModes, AnAlwaysAnswerServesItsGroupUntilTheNextLoad) {
    QzSetDuplicateNamesHandler(&Dialog, nullptr);
    // Two objects share one name but differ in class. Each row must get the object of its own
    // class, so the clash is looked up by class as well as by name.
    QzObject* object = new Classed("Kept", QZCID_OBJECT);
    QzObject* texture = new Classed("Kept", QZCID_TEXTURE);
    const struct {
        QZ_CLASSID cid;
        int pressed;
        QZ_LOADMODE answer;
        QzObject* existing;   // stored by the answer
        const char* newName;  // written by the answer
    } rows[] = {{QZCID_OBJECT, QZDUPLICATE_ALWAYSIGNORE, 0, object, ""},
                {QZCID_TEXTURE, QZDUPLICATE_ALWAYSIGNORE, 0, texture, ""},
                {QZCID_TEXTURE, QZDUPLICATE_ALWAYSUSECURRENT, 3, texture, ""},
                {QZCID_OBJECT, QZDUPLICATE_ALWAYSRENAME, 2, nullptr, "Kept000"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.cid) + " " + std::to_string(row.pressed));
        QzObjectArray none;
        // No plug-in is registered by this test and the result is not looked at: a load that fails
        // forgets the answers as well.
        QzLoad("forget.qcp", nullptr, &none, 0);  // a load forgets the answers
        gAsked = 0;
        gAnswer = row.pressed;
        char kept[] = "Kept";
        char newName[64] = {};
        QzObject* existing = nullptr;
        EXPECT_EQ(QzLoadVerifyObjectUnicity(kept, row.cid, newName, &existing), row.answer);
        // Changes what the dialog would say, so that a question asked by mistake gives 0. For the
        // rows whose answer is 0 anyway, only the call counter shows it.
        gAnswer = QZDUPLICATE_IGNORE;
        for (int again = 0; again < 2; ++again) {
            existing = nullptr;
            // Cleared so that the name must be written anew by each call. Nothing is ever created
            // as "Kept000", so the same name stays free and comes back both times.
            std::memset(newName, 0, sizeof newName);
            EXPECT_EQ(QzLoadVerifyObjectUnicity(kept, row.cid, newName, &existing), row.answer);
            EXPECT_EQ(existing, row.existing);
            EXPECT_STREQ(newName, row.newName);
        }
        // Three calls for this group, one question.
        EXPECT_EQ(gAsked, 1);
        // The other group is still asked.
        const QZ_CLASSID other = row.cid == QZCID_OBJECT ? QZCID_TEXTURE : QZCID_OBJECT;
        EXPECT_EQ(QzLoadVerifyObjectUnicity(kept, other, newName, nullptr), 0);
        EXPECT_EQ(gAsked, 2);
    }
    QzSetDuplicateNamesHandler(nullptr, nullptr);
}

TEST(LoadModes, UserCallbackDecidesAndIsResetAfterALoad) {
    PluginTree tree;
    ASSERT_EQ(QzParsePluginDll(tree.dir.Path().c_str()), 0);
    new Classed("U", QZCID_OBJECT);
    // The callback answers 3 while the automatic modes below all say rename (2). Getting 3 shows
    // that the callback goes first.
    QzSetUserLoadCallback([](QZ_CLASSID, char*, char*, QzObject**, void*) -> QZ_LOADMODE { return 3; }, nullptr);
    QzSetAutomaticLoadMode(2, 2, 2, 2);
    char u[] = "U";
    char newName[64] = {};
    EXPECT_EQ(QzLoadVerifyObjectUnicity(u, QZCID_OBJECT, newName, nullptr), 3);
    QzObjectArray objects;
    ASSERT_EQ(QzLoad("a.qcp", nullptr, &objects, 0), 0);
    // Neither 3 nor 2: the load dropped the automatic modes along with the callback, and without a
    // handler the clash gives 0.
    EXPECT_EQ(QzLoadVerifyObjectUnicity(u, QZCID_OBJECT, newName, nullptr), 0);
}

}  // namespace
