// ZELK busy with long work on a private X server: while Resources > Import
// File reads a large 3DS file, the server shows the wait cursor over the
// program's window (read back with the XFixes extension) and the place of
// the closed file dialog shows the window under it, not the dialog; after
// the work the cursor is the arrow again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "zelktest/ScreenTest.h"
#include "zelktest/Writer3DS.h"
// Last: it brings the X client library, whose macros name types of the
// test framework.
#include "zelktest/ServerCursor.h"

namespace {

using namespace screentest;
using zelktest::OneOf;
using zelktest::ServerCursor;
using Client = zelktest::CursorClient;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr auto kLimit = 30s;
// A place of the status bar where the pointer rests during the work.
constexpr int kQuietX = 700, kQuietY = kHeight - 12;
// Enough boxes that the import lasts long enough to be watched.
constexpr int kBoxes = 6000;
// Long enough for a few turns of an animated cursor.
constexpr auto kWaitCursorRead = 3s;

// A 3DS file of `count` boxes side by side.
void WriteBoxes(const std::filesystem::path& path, int count) {
    std::ofstream(path, std::ios::binary) << zelktest::w3ds::Boxes(count);
}

// Of the pixels where the dialog differed from what it covered, outside
// the rectangles `covered` (screen coordinates), the share (per cent) that
// shows the dialog still; -1 when too few such pixels were left to judge.
int DialogShare(const ScreenImage& now, const ScreenImage& dialog, const ScreenImage& under, const ScreenRect& at,
                const std::vector<ScreenRect>& covered) {
    int differing = 0, dialogs = 0;
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x) {
            if (dialog.At(x, y) == under.At(x, y)) continue;
            bool hidden = false;
            for (const ScreenRect& c : covered) hidden = hidden || c.Contains(at.x + x, at.y + y);
            if (hidden) continue;
            ++differing;
            if (now.At(x, y) == dialog.At(x, y)) ++dialogs;
        }
    return differing < 2000 ? -1 : dialogs * 100 / differing;
}

TEST(LongWorkScreen, AnImportShowsTheWaitCursorAndNotItsClosedDialog) {
    zelktest::TempDir dir;
    const std::filesystem::path file = dir / "boxes.3ds";
    WriteBoxes(file, kBoxes);
    ScreenOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.start = false;
    ScreenSession session(o);
    ASSERT_TRUE(session.ServerUp()) << session.Error();
    Client x(session.DisplayName());
    ASSERT_NE(x.d, nullptr);
    ASSERT_TRUE(x.fixes) << "the server has the XFixes extension";
    const std::vector<ServerCursor> waitCursor = x.WaitCursor(kWaitCursorRead);
    ASSERT_FALSE(waitCursor.empty());
    ASSERT_TRUE(session.Start()) << session.Error();
    ScreenWindow frame;
    ASSERT_TRUE(session.WaitForProgramFrame(&frame)) << session.Error() << session.Output();
    session.WaitForQuiet(frame.rect, 1500ms, kLimit);
    session.MoveTo(kQuietX, kQuietY);
    session.Sync();
    std::this_thread::sleep_for(300ms);
    const ServerCursor arrow = x.Cursor();
    ASSERT_FALSE(OneOf(arrow, waitCursor)) << "the program shows its arrow before the work";

    session.Click(kQuietX, kQuietY);
    session.WaitForQuiet(frame.rect);
    const ScreenImage before = session.Grab();
    session.Key("Alt+R");
    ASSERT_TRUE(ScreenSession::WaitUntil(
        [&] {
            for (const ScreenWindow& w : session.Windows())
                if (w.id != frame.id && w.title != "Menu Bar") return true;
            return false;
        },
        kLimit))
        << "Alt+R opens Resources";
    session.Key("i");
    ScreenWindow dialog;
    ASSERT_TRUE(session.WaitForWindow(&dialog, "Import File", 200, 100, kLimit)) << "Resources > Import File";
    session.WaitForQuiet(dialog.rect);
    session.Type(file.string());
    session.WaitForQuiet(dialog.rect);
    const ScreenImage shown = session.Grab(dialog.rect);
    // What the dialog covers, as the frame showed it before.
    ScreenImage under;
    under.width = dialog.rect.width;
    under.height = dialog.rect.height;
    for (int y = 0; y < under.height; ++y)
        for (int x = 0; x < under.width; ++x) under.pixels.push_back(before.At(dialog.rect.x + x, dialog.rect.y + y));
    session.Key("Return");

    // Watched until the work ends: the cursor the server shows and, once
    // the dialog's window is gone, what stands where it was (the program's
    // progress window, centred too, left out).
    bool sawWait = false, backToArrow = false;
    int mostOfTheDialog = 0, looks = 0;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end && !backToArrow) {
        const ServerCursor now = x.Cursor();
        if (OneOf(now, waitCursor)) sawWait = true;
        if (sawWait && now == arrow) backToArrow = true;
        if (!sawWait || backToArrow) continue;
        bool dialogGone = true;
        std::vector<ScreenRect> covered;
        for (const ScreenWindow& w : session.Windows()) {
            if (w.id == dialog.id) dialogGone = false;
            if (w.id != frame.id && w.id != dialog.id && w.title != "Menu Bar") covered.push_back(w.rect);
        }
        if (!dialogGone) continue;
        const int share = DialogShare(session.Grab(dialog.rect), shown, under, dialog.rect, covered);
        if (share < 0) continue;
        mostOfTheDialog = std::max(mostOfTheDialog, share);
        ++looks;
    }
    session.SaveFrame("longwork-import-done");
    EXPECT_TRUE(sawWait) << "the wait cursor shows during the import";
    EXPECT_TRUE(backToArrow) << "the arrow comes back after it";
    EXPECT_GT(looks, 0) << "the place of the dialog was seen during the work";
    EXPECT_LT(mostOfTheDialog, 50) << "per cent of the closed dialog's pixels still shown during the work";
}

}  // namespace
