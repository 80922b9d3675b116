// The process's clipboard: opening, owners, blocks by format, delayed
// rendering and registered formats.
#include <cstring>
#include <thread>

#include "window_helpers.h"

using namespace wtest;

namespace {

// Checks the clipboard calls by the order real programs use them in: open, empty, set, close, then
// read. Text makes the movable blocks that are handed over, and Read opens and closes the
// clipboard by itself, so it is called after the setter has closed it. Window makes owners of a
// recording class, whose message counts show what an owner was told. The clipboard outlives each
// test, so the tests empty it or look just at what they changed.
HGLOBAL Text(const char* s) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, std::strlen(s) + 1);
    std::memcpy(GlobalLock(g), s, std::strlen(s) + 1);
    GlobalUnlock(g);
    return g;
}

std::string Read(UINT format = CF_TEXT) {
    std::string out;
    if (!OpenClipboard(nullptr)) return "<closed>";
    if (HANDLE h = GetClipboardData(format)) {
        out = static_cast<const char*>(GlobalLock(h));
        // The block belongs to the clipboard, so it is unlocked but not freed.
        GlobalUnlock(h);
    } else {
        out = "<none>";
    }
    CloseClipboard();
    return out;
}

HWND Window(const char* name = "clip") {
    WNDCLASS wc{};
    // Registers the class just when it is not there yet, as several tests and windows share it.
    if (!GetClassInfo(nullptr, "Recorder", &wc)) RegisterRecorder();
    return CreateWindowEx(0, "Recorder", name, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(Clipboard, TextSetByOneWindowIsReadBack) {
    HWND w = Window();
    ASSERT_TRUE(OpenClipboard(w));
    EXPECT_EQ(GetOpenClipboardWindow(), w);
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL g = Text("line one\r\nline two");
    EXPECT_EQ(SetClipboardData(CF_TEXT, g), g);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    // Closing clears the window that has it open, but the owner stays.
    EXPECT_EQ(GetClipboardOwner(), w);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_EQ(Read(), "line one\r\nline two");
    DestroyWindow(w);
}

TEST(Clipboard, CallsNeedTheClipboardOpenByTheThread) {
    HGLOBAL g = Text("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, g), nullptr);  // not open: refused, the block stays the caller's
    GlobalFree(g);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Starts as true, so the check below passes only if the thread really stored a refusal.
    bool otherOpened = true;
    std::thread([&] { otherOpened = OpenClipboard(nullptr) != FALSE; }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_TRUE(OpenClipboard(nullptr));  // the same thread may open again
    EXPECT_TRUE(CloseClipboard());
    // One close was enough after two opens by this thread: another thread can now open it.
    std::thread([&] {
        otherOpened = OpenClipboard(nullptr) != FALSE;
        CloseClipboard();
    }).join();
    EXPECT_TRUE(otherOpened);
}

TEST(Clipboard, EmptyingTellsThePreviousOwnerAndFreesItsBlocks) {
    HWND a = Window("a"), b = Window("b");
    ASSERT_TRUE(OpenClipboard(a));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Text("from a"));
    UINT mine = RegisterClipboardFormat("Zelk Private");
    SetClipboardData(mine, Text("private"));
    CloseClipboard();
    // Window a emptied the clipboard before it owned anything there, so it has heard nothing yet.
    EXPECT_EQ(Count(a, WM_DESTROYCLIPBOARD), 0);
    EXPECT_EQ(EnumClipboardFormats(0), 0u);  // enumeration needs the clipboard open
    ASSERT_TRUE(OpenClipboard(b));
    // Zero starts the walk, each format found asks for the next one, and zero ends it. The formats
    // come in the order they were set.
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), mine);
    EXPECT_EQ(EnumClipboardFormats(mine), 0u);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(Count(a, WM_DESTROYCLIPBOARD), 1);
    // Emptying alone makes b the owner, though it puts nothing there.
    EXPECT_EQ(GetClipboardOwner(), b);
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(Read(), "<none>");
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Clipboard, DelayedFormatIsRenderedByTheOwnerWhenAskedFor) {
    HWND w = Window();
    // Runs while the reader has the clipboard open, so it sets the data without opening or
    // emptying it.
    ClassHandlers()[WM_RENDERFORMAT] = [](HWND, WPARAM fmt, LPARAM) -> LRESULT {
        SetClipboardData(static_cast<UINT>(fmt), Text("rendered late"));
        return 0;
    };
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    // A null block promises the format; the null returned here is the expected answer, not a
    // refusal.
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(Read(), "rendered late");
    EXPECT_EQ(Count(w, WM_RENDERFORMAT), 1);
    EXPECT_EQ(Read(), "rendered late");  // rendered once
    EXPECT_EQ(Count(w, WM_RENDERFORMAT), 1);
    // The handlers belong to the class, so this one would still answer in later tests.
    ClassHandlers().clear();
    DestroyWindow(w);
}

TEST(Clipboard, RegisteredFormatsKeepTheirNumbersAndNames) {
    UINT a = RegisterClipboardFormat("Zelk Objects");
    UINT b = RegisterClipboardFormat("Zelk Scripts");
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterClipboardFormat("Zelk Objects"), a);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    char name[32] = {};
    // The length is counted without the terminator: "Zelk Scripts" has 12 characters.
    EXPECT_EQ(GetClipboardFormatName(b, name, sizeof name), 12);
    EXPECT_STREQ(name, "Zelk Scripts");
    // Predefined formats have no registered name, so nothing is returned.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    DWORD seq = GetClipboardSequenceNumber();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    // Emptying is enough to raise the number, even with no data set.
    EXPECT_GT(GetClipboardSequenceNumber(), seq);
}

}  // namespace
