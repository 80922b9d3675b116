// The schematic editor busy with long work on a private X server: on a
// script of thousands of boxes a gesture that lasts shows the wait cursor
// while it works (read back with the XFixes extension), as the level view
// and the file commands do, and the arrow again after it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderEngine.h"
#include "blocks/Blocks.h"
#include "win/windows.h"
#include "zelktest/ScreenTest.h"
// Last: it brings the X client library, whose macros name types of the
// test framework.
#include "zelktest/ServerCursor.h"

namespace {

using namespace screentest;
using zelktest::OneOf;
using zelktest::ServerCursor;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr auto kLimit = 60s;
// Enough boxes that a deletion of them lasts long enough to be watched.
constexpr int kBoxes = 3000;
// The lower pane's schematic tab, the first script's caption and a place of
// its band where nothing is drawn.
constexpr int kSchematicTabX = 60, kSchematicTabY = 507;
constexpr int kCaptionX = 69, kCaptionY = 546;
constexpr int kBandX = 500, kBandY = 590;

// Writes a composition whose one object holds a script of `count` Delayer
// blocks, each started by the one before (the first by the script's start);
// the program lays the graph out when it shows it. The engine runs here
// headless for the time it takes.
bool MakeBoxesComposition(const std::filesystem::path& path, int count) {
    const std::string bin = zelktest::BinDir().string() + "/";
    WinSetBackend(WinBackend::Headless);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "BoxesComposition";
    RegisterClass(&wc);
    HWND host =
        CreateWindowEx(0, "BoxesComposition", "Boxes", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    QzParseRenderDll((bin + "RenderEngines").c_str());
    if (QzGetRenderEngineCount() < 1 || QzInit(host, 0, QZSTART_NOSOUND | QZSTART_NODIRECTINPUT) != QZ_OK) {
        DestroyWindow(host);
        return false;
    }
    QzParsePluginDll((bin + "Plugins").c_str());
    QzParseDll((bin + "BuildingBlocks").c_str());
    QzLevel* level = CreateQzLevel("Boxes");
    level->CreateLevelScene();
    Qz3dEntity* holder = CreateQz3dEntity("Holder");
    QzBehavior* script = CreateQzBehavior("Boxes");
    script->UseGraph();
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    script->AddInput("Start");
    QzBehaviorIO* previous = script->GetInput(0);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        QzBehavior* block = CreateQzBehavior(nullptr);
        ok = block->InitFromGuid(zblocks::kDelayer) == 0;
        script->AddSubBehavior(block);
        QzBehaviorLink* link = CreateQzBehaviorLink("link");
        link->SetInBehaviorIO(previous);
        link->SetOutBehaviorIO(block->GetInput(0));
        script->AddSubBehaviorLink(link);
        previous = block->GetOutput(0);
    }
    holder->AddScript(script);
    level->AddObject(holder);
    QzObjectArray array;
    array.InsertRear(level);
    array.InsertRear(holder);
    ok = ok && QzSave(path.c_str(), nullptr, &array, 0) == QZ_OK;
    QzEnd();
    DestroyWindow(host);
    return ok;
}

// The script shown whole, selected by a click on its caption and deleted
// by the Delete key: the deletion of thousands of boxes lasts, and the
// server shows the wait cursor meanwhile; then the arrow again. Ctrl+Z
// brings the script back under the wait cursor too.
TEST(SchematicWorkScreen, ADeletionAndItsUndoOfThousandsOfBoxesShowTheWaitCursor) {
    zelktest::TempDir dir;
    const std::filesystem::path file = dir / "boxes.qcp";
    ASSERT_TRUE(MakeBoxesComposition(file, kBoxes));
    ScreenOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.args = {file.string()};
    o.start = false;
    ScreenSession session(o);
    ASSERT_TRUE(session.ServerUp()) << session.Error();
    zelktest::CursorClient x(session.DisplayName());
    ASSERT_NE(x.d, nullptr);
    ASSERT_TRUE(x.fixes) << "the server has the XFixes extension";
    const std::vector<ServerCursor> waitCursor = x.WaitCursor();
    ASSERT_FALSE(waitCursor.empty());
    ASSERT_TRUE(session.Start()) << session.Error();
    ScreenWindow frame;
    ASSERT_TRUE(session.WaitForProgramFrame(&frame)) << session.Error() << session.Output();
    session.WaitForQuiet(frame.rect, 1500ms, kLimit);
    session.Click(kSchematicTabX, kSchematicTabY);
    session.WaitForQuiet(frame.rect, 400ms, kLimit);
    session.DoubleClick(kBandX, kBandY);
    session.WaitForQuiet(frame.rect, 1000ms, kLimit);
    session.MoveTo(kBandX, kBandY);
    session.Sync();
    std::this_thread::sleep_for(300ms);
    const ServerCursor arrow = x.Cursor();
    ASSERT_FALSE(OneOf(arrow, waitCursor)) << "the program shows its arrow before the work";

    // Watched from the key until the arrow is back.
    auto watch = [&](const std::string& chord, const char* frameName, const char* question = nullptr) {
        bool sawWait = false, backToArrow = false;
        session.Key(chord);
        if (question) {
            ScreenWindow asked;
            ASSERT_TRUE(session.WaitForWindow(&asked, question, 100, 50, kLimit)) << chord << " asks first";
            session.Key("Return");
        }
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < end && !backToArrow) {
            const ServerCursor now = x.Cursor();
            if (OneOf(now, waitCursor)) sawWait = true;
            if (sawWait && now == arrow) backToArrow = true;
        }
        session.WaitForQuiet(frame.rect, 1000ms, kLimit);
        session.SaveFrame(frameName);
        EXPECT_TRUE(sawWait) << chord << ": the wait cursor shows during the work";
        EXPECT_TRUE(backToArrow) << chord << ": the arrow comes back after it";
    };
    session.Click(kCaptionX, kCaptionY);
    session.WaitForQuiet(frame.rect, 400ms, kLimit);
    session.MoveTo(kBandX, kBandY);
    const ScreenRect band{150, 560, 1400, 100};
    const ScreenImage shown = session.Grab(band);
    watch("Delete", "schematicwork-deleted", "Warning");
    const ScreenRect inBand{0, 0, band.width, band.height};
    EXPECT_GT(session.Grab(band).CountDifferent(shown, inBand), 20 * kDrawn) << "the script's boxes are gone";
    watch("ctrl+z", "schematicwork-undone");
    EXPECT_LT(session.Grab(band).CountDifferent(shown, inBand), 20 * kDrawn) << "the script's boxes are back";
    int code = 0;
    EXPECT_FALSE(session.WaitExit(&code, 1s)) << "ended with " << code << "\n" << session.Output();
}

}  // namespace
