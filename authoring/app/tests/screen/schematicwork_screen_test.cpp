// The schematic editor busy with long work on a private X server: on a
// script of thousands of boxes a gesture that lasts shows the wait cursor
// while it works (read back with the XFixes extension), as the level view
// and the file commands do, and the arrow again after it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "blocks/Blocks.h"
#include "zelktest/HeadlessEngine.h"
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

// The script shown whole, selected by a click on its caption and deleted
// by the Delete key: the deletion of thousands of boxes lasts, and the
// server shows the wait cursor meanwhile; then the arrow again. Ctrl+Z
// brings the script back under the wait cursor too.
TEST(SchematicWorkScreen, ADeletionAndItsUndoOfThousandsOfBoxesShowTheWaitCursor) {
    zelktest::TempDir dir;
    const std::filesystem::path file = dir / "boxes.qcp";
    {
        const zelktest::HeadlessEngine engine("BoxesComposition");
        ASSERT_TRUE(engine.Started());
        ASSERT_TRUE(zelktest::WriteChainedScript(file.string(), kBoxes, zblocks::kDelayer));
    }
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
    // The screen can stay still while the program still works (thousands of
    // boxes laid out before they are drawn, a slow build): each step waits
    // for the program to rest as well.
    const auto settle = [&](std::chrono::milliseconds still) {
        session.WaitForQuiet(frame.rect, still, kLimit);
        ScreenSession::WaitUntil([&] { return session.CpuShare(300ms) < 0.1; }, kLimit);
    };
    settle(1500ms);
    session.Click(kSchematicTabX, kSchematicTabY);
    settle(400ms);
    session.DoubleClick(kBandX, kBandY);
    settle(1000ms);
    session.MoveTo(kBandX, kBandY);
    session.Sync();
    std::this_thread::sleep_for(300ms);
    const ServerCursor arrow = x.Cursor();
    ASSERT_FALSE(OneOf(arrow, waitCursor)) << "the program shows its arrow before the work";

    // Watched from the key until the arrow is back. The cursor's picture is
    // read as often as the server answers; its changes are heard too, so a
    // wait cursor shown between two reads (the program's work quicker than
    // a read on a busy machine) is seen by its serial, once a read has
    // matched that serial to a picture of the wait cursor (an animated one
    // shows its pictures as cursors of their own, the same each turn).
    x.WatchChanges();
    std::set<unsigned long> waitSerials;
    auto watch = [&](const std::string& chord, const char* frameName, const char* question = nullptr) {
        bool sawWait = false, backToArrow = false;
        x.ShownSince();
        session.Key(chord);
        if (question) {
            ScreenWindow asked;
            ASSERT_TRUE(session.WaitForWindow(&asked, question, 100, 50, kLimit)) << chord << " asks first";
            session.Key("Return");
        }
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < end && !backToArrow) {
            for (unsigned long shown : x.ShownSince()) {
                if (waitSerials.count(shown)) sawWait = true;
                if (sawWait && shown == arrow.serial) backToArrow = true;
            }
            const ServerCursor now = x.Cursor();
            if (OneOf(now, waitCursor)) {
                sawWait = true;
                waitSerials.insert(now.serial);
            }
            if (sawWait && now == arrow) backToArrow = true;
            // Each picture of an animated cursor lasts longer than this.
            std::this_thread::sleep_for(1ms);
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
