// The save wrapper over the real engine, and the exiting flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "host/SaveObjectFile.h"
#include "app/UIKAppState.h"
#include "zelktest/TestSupport.h"

namespace {

// Lends the string's own buffer as writable text; the pointer holds only while the string lives
// and isn't resized.
char* Text(std::string& s) { return s.data(); }

}  // namespace

TEST(SaveObjectFile, AnswersTheEnginesCodeForEachFileAndPlugIn) {
    zelktest::TempDir dir;
    // Runs before the array exists, so a failed assertion returns with nothing to delete.
    ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
    QzObjectArray* objects = CreateQzObjectArray();
    objects->InsertRear(CreateQzLevel("Saved Level"));
    struct Case {
        const char* what;
        // Owns its text, because the path's string() is a temporary that a bare pointer would
        // outlive.
        std::string file;
        // Null leaves the choice to the file's extension, as for d.qsc.
        const char* plugin;
        long result;
        bool written;
    };
    const Case cases[] = {
        {"no plug-in saves that extension", (dir / "a.xyz").string(), nullptr, QZERR_NOSAVEPLUGIN, false},
        {"an unknown plug-in name", (dir / "b.qcp").string(), "No Such Saver", QZERR_NOSAVEPLUGIN, false},
        {"a composition by the file plug-in", (dir / "c.qcp").string(), kFileLoaderReaderName, 0, true},
        {"a script by its extension", (dir / "d.qsc").string(), nullptr, 0, true},
    };
    for (const Case& c : cases) {
        std::string file = c.file;
        // A std::string can't be built from null, so the call below tests c.plugin again to pass a
        // real null.
        std::string plugin = c.plugin ? c.plugin : "";
        long r = SaveObjectFile(Text(file), c.plugin ? Text(plugin) : nullptr, objects, kSaveAllFlags);
        EXPECT_EQ(r, c.result) << c.what;
        // A refused save must also leave no file behind.
        EXPECT_EQ(std::filesystem::exists(c.file), c.written) << c.what;
        // The array stays the caller's, untouched.
        EXPECT_EQ(objects->GetCount(), 1) << c.what;
    }
    EXPECT_EQ(SaveObjectFile(nullptr, nullptr, objects, kSaveAllFlags), QZERR_INVALIDPARAMETER);
    // EXPECT lets a failing case carry on, so this is still reached.
    DeleteQzObjectArray(objects);
}

TEST(UIKAppState, TheExitingFlagIsSetOnceByTheExitSequence) {
    CUIKAppState state;
    EXPECT_EQ(state.IsExiting(), 0);
    state.SetExiting();
    // Exactly 1, not just nonzero.
    EXPECT_EQ(state.IsExiting(), 1);
}
