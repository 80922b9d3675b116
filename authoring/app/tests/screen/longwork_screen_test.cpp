// ZELK busy with long work on a private X server: while Resources > Import
// File reads a large 3DS file, the server shows the wait cursor over the
// program's window (read back with the XFixes extension) and the place of
// the closed file dialog shows the window under it, not the dialog; after
// the work the cursor is the arrow again. A question asked before long work
// waits for the user under the arrow.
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
// Boxes enough to take a while to delete.
constexpr int kDeletedBoxes = 400;
// A place of the level view's tree, below its rows.
constexpr int kTreeX = 800, kTreeY = 850;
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

// The program on its screen, still, with the pointer resting on the status
// bar; the server's pictures of the wait cursor, read before the program
// started, and of the program's arrow; a file of boxes to import.
struct Started {
    ScreenSession session;
    Client x;
    std::vector<ServerCursor> waitCursor;
    ServerCursor arrow;
    ScreenWindow frame;
    bool ok = false;
    std::string why;

    zelktest::TempDir dir;
    std::filesystem::path boxes;  // a 3DS file of the boxes asked for

    explicit Started(int boxCount) : session(Options()), x(session.DisplayName()), boxes(dir / "boxes.3ds") {
        WriteBoxes(boxes, boxCount);
        if (!session.ServerUp() || !x.d || !x.fixes) {
            why = "no server with the XFixes extension: " + session.Error();
            return;
        }
        waitCursor = x.WaitCursor(kWaitCursorRead);
        if (waitCursor.empty() || !session.Start() || !session.WaitForProgramFrame(&frame)) {
            why = "the program did not start: " + session.Error() + session.Output();
            return;
        }
        session.WaitForQuiet(frame.rect, 1500ms, kLimit);
        session.MoveTo(kQuietX, kQuietY);
        session.Sync();
        std::this_thread::sleep_for(300ms);
        arrow = x.Cursor();
        ok = !OneOf(arrow, waitCursor);
        if (!ok) why = "the program shows the wait cursor before any work";
    }
    static ScreenOptions Options() {
        ScreenOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.start = false;
        return o;
    }
    // Resources > Import File by keys, with `file` typed into its dialog
    // (not yet answered); false when the dialog did not come.
    bool OpenImport(const std::filesystem::path& file, ScreenWindow* dialog) {
        session.Key("Alt+R");
        if (!ScreenSession::WaitUntil(
                [&] {
                    for (const ScreenWindow& w : session.Windows())
                        if (w.id != frame.id && w.title != "Menu Bar") return true;
                    return false;
                },
                kLimit))
            return false;
        session.Key("i");
        if (!session.WaitForWindow(dialog, "Import File", 200, 100, kLimit)) return false;
        session.WaitForQuiet(dialog->rect);
        session.Type(file.string());
        session.WaitForQuiet(dialog->rect);
        return true;
    }
};

TEST(LongWorkScreen, AnImportShowsTheWaitCursorAndNotItsClosedDialog) {
    Started s(kBoxes);
    ASSERT_TRUE(s.ok) << s.why;
    const std::filesystem::path& file = s.boxes;
    ScreenSession& session = s.session;
    Client& x = s.x;
    const std::vector<ServerCursor>& waitCursor = s.waitCursor;
    const ServerCursor& arrow = s.arrow;
    const ScreenWindow& frame = s.frame;

    session.Click(kQuietX, kQuietY);
    session.WaitForQuiet(frame.rect);
    const ScreenImage before = session.Grab();
    ScreenWindow dialog;
    ASSERT_TRUE(s.OpenImport(file, &dialog)) << "Resources > Import File";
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

// The level view's Delete of many boxes asks first: while the question
// waits for its answer the program waits for the user, and shows the arrow
// outside the question too; the deletion after the answer is work.
TEST(LongWorkScreen, TheDeleteQuestionWaitsUnderTheArrow) {
    Started s(kDeletedBoxes);
    ASSERT_TRUE(s.ok) << s.why;
    ScreenWindow dialog;
    ASSERT_TRUE(s.OpenImport(s.boxes, &dialog)) << "Resources > Import File";
    s.session.Key("Return");
    ASSERT_TRUE(ScreenSession::WaitUntil([&] { return s.x.Cursor() == s.arrow; }, kLimit)) << "the import ends";
    s.session.WaitForQuiet(s.frame.rect, 1000ms, kLimit);

    // Every box selected in the level view by keys: its first row, the
    // folders down to the first box opened, then Shift+End.
    s.session.Click(kTreeX, kTreeY);
    s.session.WaitForQuiet(s.frame.rect);
    for (const char* key : {"Home", "Down", "Down", "Down", "Right", "Down", "Right", "Down", "shift+End"}) {
        s.session.Key(key);
        s.session.WaitForQuiet(s.frame.rect, 300ms);
    }
    s.session.Key("Delete");
    ScreenWindow question;
    ASSERT_TRUE(s.session.WaitForWindow(&question, "Deleting Objects", 100, 50, kLimit)) << "Delete asks";
    s.session.WaitForQuiet(question.rect);
    // The pointer over the level view, outside the question, resting.
    ASSERT_FALSE(question.rect.Contains(kTreeX, kTreeY));
    s.session.MoveTo(kTreeX, kTreeY);
    s.session.Sync();
    std::this_thread::sleep_for(500ms);
    const ServerCursor waiting = s.x.Cursor();
    s.session.SaveFrame("longwork-delete-question");
    EXPECT_FALSE(OneOf(waiting, s.waitCursor)) << "no wait cursor while the question waits";
    EXPECT_EQ(waiting, s.arrow) << "the arrow while the question waits";

    s.session.Key("Return");
    EXPECT_TRUE(
        ScreenSession::WaitUntil([&] { return s.session.Windows().size() > 0 && s.x.Cursor() == s.arrow; }, kLimit))
        << "the arrow after the deletion";
}
