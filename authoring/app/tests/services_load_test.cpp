// The load wrapper over the real engine and its file plug-in: what it
// answers and what it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"
#include "services_fixture.h"
#include "zelktest/TestSupport.h"

using apptest::ObjectsTest;

// Runs LoadFileChecked on files on disk and checks the code it returns, the objects it puts in the
// caller's array and what shows on the status bar. The first test walks a table of good and
// failing inputs, and the second loads into an array that already holds a level. Both parse the
// plug-in folder first, then write their composition with SaveObjectFile before loading it back.
TEST_F(ObjectsTest, LoadFileCheckedAnswersTheEnginesCodeAndReportsOnlyAnInvalidFile) {
    zelktest::TempDir dir;
    ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
    // A composition written by the engine, a file that is not one, and a
    // format no plug-in reads.
    const std::string good = (dir / "good.qcp").string();
    {
        QzObjectArray* saved = CreateQzObjectArray();
        saved->InsertRear(CreateQzLevel("Saved Level"));
        // SaveObjectFile is handed a writable buffer, so it gets a copy and the const name stays
        // intact for the cases below.
        std::string path = good;
        ASSERT_EQ(SaveObjectFile(path.data(), nullptr, saved, kSaveAllFlags), 0);
        DeleteQzObjectArray(saved);
    }
    const std::string bad = (dir / "bad.qcp").string();
    std::ofstream(bad, std::ios::binary) << "this is no composition at all, only text";
    const std::string foreign = (dir / "scene.xyz").string();
    std::ofstream(foreign, std::ios::binary) << "data";

    struct Case {
        const char* what;
        std::string file;
        const char* reader;
        QZERROR result;
        bool reported;
        int objects;  // at least this many appended
    };
    // Only QZERR_INVALIDFILE is expected to be reported; QZERR_NOLOADPLUGIN comes back silently.
    // The last case pairs a readable file with an unknown reader name, so a fallback to the
    // extension would return 0 and fail it.
    const Case cases[] = {
        {"a composition by its extension", good, nullptr, 0, false, 1},
        {"a composition by the plug-in's name", good, kFileLoaderReaderName, 0, false, 1},
        {"an invalid file", bad, nullptr, QZERR_INVALIDFILE, true, 0},
        {"a missing file", (dir / "none.qcp").string(), kFileLoaderReaderName, QZERR_INVALIDFILE, true, 0},
        {"no plug-in reads the extension", foreign, nullptr, QZERR_NOLOADPLUGIN, false, 0},
        {"an unknown plug-in name", good, "No Such Reader", QZERR_NOLOADPLUGIN, false, 0},
    };
    // The engine's own console lines are kept off the bar: what is printed
    // below is the wrapper's alone.
    void* console = QzGetConsoleWnd();
    QzSetConsoleWnd(nullptr);
    for (const Case& c : cases) {
        // Gives the pane a known text, so a silent case can show it was left untouched. NewLines
        // then moves the row mark past anything this printed, and the flag is cleared because a
        // reported case leaves it at 1.
        PrintStatus("before", 0);
        NewLines();
        theStatusErrorFlag = 0;
        QzObjectArray* objects = CreateQzObjectArray();
        QZERROR r = LoadFileChecked(c.file.c_str(), c.reader, objects, 2);
        // The loop uses EXPECT, not ASSERT: a fatal failure would leave the test before the
        // console window is put back.
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_GE(objects->GetCount(), c.objects) << c.what;
        if (c.reported) {
            EXPECT_EQ(NewLines(), std::vector<std::string>{"Invalid File"}) << c.what;
            EXPECT_EQ(MessagePane(), "Invalid File") << c.what;
            EXPECT_EQ(theStatusErrorFlag, 1) << c.what;
        } else {
            EXPECT_TRUE(NewLines().empty()) << c.what;
            EXPECT_EQ(MessagePane(), "before") << c.what;
            EXPECT_EQ(theStatusErrorFlag, 0) << c.what;
        }
        DeleteQzObjectArray(objects);
    }
    QzSetConsoleWnd(console);
}

TEST_F(ObjectsTest, LoadFileCheckedAppendsToWhatTheArrayHolds) {
    zelktest::TempDir dir;
    ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
    std::string path = (dir / "two.qcp").string();
    QzObjectArray* saved = CreateQzObjectArray();
    QzLevel* level = CreateQzLevel("Saved Level");
    saved->InsertRear(level);
    ASSERT_EQ(SaveObjectFile(path.data(), nullptr, saved, kSaveAllFlags), 0);
    DeleteQzObjectArray(saved);

    QzObjectArray* objects = CreateQzObjectArray();
    QzLevel* kept = CreateQzLevel("Kept");
    objects->InsertRear(kept);
    ASSERT_EQ(LoadFileChecked(path.c_str(), nullptr, objects, 2), 0);
    ASSERT_GE(objects->GetCount(), 2);
    // Comparing pointers shows that the load kept the first object in place instead of clearing or
    // replacing it.
    EXPECT_EQ(objects->PositionFind(0), kept);
    EXPECT_NE(objects->NameFind("Saved Level"), nullptr);
    DeleteQzObjectArray(objects);
}
