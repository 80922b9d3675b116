// The file plug-in as the engine's plug-in manager sees it: its record and
// its load and save entries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FileLoaderRecord.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzSynchro.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "zelktest/TestSupport.h"

namespace {

// Opens the plug-in's shared library by path and calls the three entries found in it by name, with
// no engine in between. A Plugin holds the library for the length of a test: its constructor looks
// the entries up and its destructor unloads the library, so the pointers must not outlive it. The
// tests check the module before they call through a pointer, then send objects through a save and
// a load in a temporary directory and look at the return codes, the file and the objects that come
// back.
struct Plugin {
    HMODULE module = nullptr;
    QzPluginDeclareFunction declare = nullptr;
    QzPluginLoadFunction load = nullptr;
    QzPluginSaveFunction save = nullptr;
    Plugin() {
        module = LoadLibraryA((std::string(ZELK_PLUGINS_DIR) + "/ZelkFileLoader.so").c_str());
        // A failed load leaves the three entries null as well; the tests stop at their check of
        // module before a call through one of them.
        if (!module) return;
        declare = reinterpret_cast<QzPluginDeclareFunction>(GetProcAddress(module, "PluginDeclare"));
        load = reinterpret_cast<QzPluginLoadFunction>(GetProcAddress(module, "PluginLoad"));
        save = reinterpret_cast<QzPluginSaveFunction>(GetProcAddress(module, "PluginSave"));
    }
    ~Plugin() {
        if (module) FreeLibrary(module);
    }
};

TEST(FileLoader, DeclaresTheEngineFormat) {
    Plugin plugin;
    ASSERT_NE(plugin.module, nullptr);
    ASSERT_TRUE(plugin.declare && plugin.load && plugin.save);
    QzLoadSavePluginInfo info;
    // Filled with a non-zero pattern so that a field the plug-in leaves unwritten can't pass for a
    // null or zero it set.
    std::memset(&info, 0x7F, sizeof info);
    ASSERT_EQ(plugin.declare(&info), 0);
    EXPECT_STREQ(info.readerName, "Zelk File Loader");
    EXPECT_STREQ(info.extensions, ".qcp,.qob,.qsc");
    EXPECT_GT(std::strlen(info.description), 0u);
    EXPECT_EQ(plugin.declare(nullptr), 1);
}

// Saves one active state object, loads the file again and looks for a second object of the same
// name. The extension is in upper case here, while the record lists it in lower case.
TEST(FileLoader, SavesAndLoadsByName) {
    Plugin plugin;
    ASSERT_NE(plugin.module, nullptr);
    zelktest::TempDir dir;
    std::string path = (dir / "scene.QCP").string();
    auto* state = CreateQzStateObject(const_cast<char*>("lamp"));
    // Entered before the save, so that the check of IsStateActive on the loaded object has a state
    // to find.
    state->EnterState();
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(state);
    ASSERT_EQ(plugin.save(path.data(), objects, 0, nullptr), QZ_OK);
    QzFileInfo info{};
    ASSERT_EQ(QzGetFileInfo(path.c_str(), &info), QZ_OK);
    EXPECT_EQ(info.ObjectCount, 1u);
    state->SetName("other");  // so that the load creates a new object
    QzObjectArray* loaded = CreateQzObjectArray();
    ASSERT_EQ(plugin.load(path.data(), loaded, 0, nullptr), QZ_OK);
    auto* back = static_cast<QzStateObject*>(QzGetObjectByNameAndClass("lamp", QZCID_STATEOBJECT));
    ASSERT_NE(back, nullptr);
    // A different address shows that the load made an object of its own and did not hand back the
    // renamed one.
    EXPECT_NE(back, state);
    EXPECT_EQ(back->IsStateActive(), 1);
    std::string missing = (dir / "missing.qcp").string();
    EXPECT_EQ(plugin.load(missing.data(), loaded, 0, nullptr), QZERR_INVALIDFILE);
    EXPECT_EQ(plugin.load(nullptr, loaded, 0, nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(plugin.save(nullptr, objects, 0, nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzObjectArray(loaded);
    DeleteQzObjectArray(objects);
}

// Opening a file by name says what a save of it cut short left beside it,
// where the user reads it, and removes nothing: the next save does.
TEST(FileLoader, AnOpenSaysWhatASaveCutShortLeftBesideTheFile) {
    Plugin plugin;
    ASSERT_NE(plugin.module, nullptr);
    zelktest::TempDir dir;
    std::string path = (dir / "kept.qcp").string();
    const std::string leftover = path + ".saving~";
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(CreateQzStateObject(const_cast<char*>("kept")));
    // The first save gives the load a whole file to open; the leftover is written after it, since
    // a save removes one.
    ASSERT_EQ(plugin.save(path.data(), objects, 0, nullptr), QZ_OK);
    ASSERT_TRUE(zelktest::WriteFile(leftover, "HALF"));
    // Has to exist before the load, whose message it collects.
    zsys::DebugOutputCapture told;
    QzObjectArray* loaded = CreateQzObjectArray();
    EXPECT_EQ(plugin.load(path.data(), loaded, 0, nullptr), QZ_OK);
    EXPECT_NE(told.Text().find("Open: " + leftover + " was left beside " + path), std::string::npos) << told.Text();
    EXPECT_EQ(zelktest::ReadFile(leftover), "HALF");
    ASSERT_EQ(plugin.save(path.data(), objects, 0, nullptr), QZ_OK);
    // symlink_status does not follow links, so even a dangling link of that name would count as
    // still there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(leftover)));
    DeleteQzObjectArray(loaded);
    DeleteQzObjectArray(objects);
}

}  // namespace
