// Classes, creation and destruction, the window tree, per-window data and geometry.
#include <cstring>
#include <string>

#include "window_helpers.h"

using namespace wtest;

// One class goes through its whole life here: a duplicate registration, a lookup, use by a window,
// removal and a failed creation. The order matters, since each step relies on the state the step
// before left.
TEST(WinClass, RegisterLookupAndUnregister) {
    // By Win32 convention a class background may be a system colour index plus one in place of a
    // brush handle. The added one keeps colour index 0 apart from a null brush.
    RegisterRecorder("Klass", CS_DBLCLKS | CS_HREDRAW, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), 16);
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "klass";  // names compare without regard to case
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(WinGetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    // The lookup must give back the first registration. The refused one had zero for style and
    // extra bytes, so a leak of its fields would show in these comparisons.
    WNDCLASS got{};
    ASSERT_TRUE(GetClassInfo(nullptr, "KLASS", &got));
    EXPECT_EQ(got.style, CS_DBLCLKS | CS_HREDRAW);
    EXPECT_EQ(got.cbWndExtra, 16);
    EXPECT_EQ(got.lpfnWndProc, &RecordProc);
    EXPECT_EQ(got.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

    HWND h = CreateWindowEx(0, "Klass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // While h exists its class is in use, so the call must fail and leave the class registered.
    // The same call succeeds below only because DestroyWindow comes between them.
    EXPECT_FALSE(UnregisterClass("Klass", nullptr));
    EXPECT_EQ(WinGetLastError(), ERROR_CLASS_HAS_WINDOWS);
    char name[32];
    // The count leaves out the terminator, so "Klass" gives 5. The name also comes back in its
    // registered spelling, not in the lower case tried above.
    EXPECT_EQ(GetClassName(h, name, sizeof name), 5);
    EXPECT_STREQ(name, "Klass");
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("Klass", nullptr));
    EXPECT_FALSE(GetClassInfo(nullptr, "Klass", &got));
    EXPECT_EQ(CreateWindowEx(0, "Klass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinGetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

// One record is reused so that each refusal has a single cause: first a name without a procedure,
// then a procedure without a name, then no record at all.
TEST(WinClass, RejectsMissingProcedureOrName) {
    WNDCLASS wc{};
    wc.lpszClassName = "NoProc";
    EXPECT_EQ(RegisterClass(&wc), 0);
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = nullptr;
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);
    WNDCLASSEX ex{};
    ex.cbSize = 12;  // wrong record size
    ex.lpfnWndProc = RecordProc;
    ex.lpszClassName = "Ex";
    EXPECT_EQ(RegisterClassEx(&ex), 0);
    // Only cbSize changes between the two calls, so the success here shows that the size alone
    // caused the refusal before it.
    ex.cbSize = sizeof ex;
    EXPECT_NE(RegisterClassEx(&ex), 0);
}

TEST(WinCreate, MessagesInOrderWithCreateStruct) {
    RegisterRecorder();
    std::string seenName;
    LPVOID seenParam = nullptr;
    // The handle is not known until CreateWindowEx returns, and WM_CREATE has gone by then. The
    // handler is therefore keyed by message alone, where Handlers() is keyed by window and
    // message.
    ClassHandlers()[WM_CREATE] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
        // The name is copied into a string during the message, because the test reads it after the
        // creation call that supplied the structure has returned.
        seenName = cs->lpszName;
        seenParam = cs->lpCreateParams;
        return 0;
    };
    int param = 7;
    HWND h = CreateWindowEx(0, "Recorder", "Hello", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr, nullptr,
                            &param);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(seenName, "Hello");
    EXPECT_EQ(seenParam, &param);
    auto msgs = MessagesOf(h);
    std::vector<UINT> expect{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
    // This must be an ASSERT: the comparison below takes six entries from msgs and would run past
    // its end on a shorter list. Messages after the sixth are left open.
    ASSERT_GE(msgs.size(), expect.size());
    EXPECT_EQ(std::vector<UINT>(msgs.begin(), msgs.begin() + 6), expect);
    char buf[16];
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Hello");
    // An overlapped window always gets a caption and clips its siblings.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & (WS_CAPTION | WS_CLIPSIBLINGS),
              WS_CAPTION | WS_CLIPSIBLINGS);
}

// The two refusals use different answers: FALSE from WM_NCCREATE and -1 from WM_CREATE. Zero from
// WM_CREATE means go on, as the test above relies on.
TEST(WinCreate, RefusedByNcCreateOrCreate) {
    RegisterRecorder();
    ClassHandlers()[WM_NCCREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return FALSE; };
    EXPECT_EQ(CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
    // Without this erase the second creation would again stop at WM_NCCREATE and never reach the
    // WM_CREATE handler. The log is cleared too, so the destroy messages counted below belong to
    // the second attempt alone.
    ClassHandlers().erase(WM_NCCREATE);
    ClearLog();
    ClassHandlers()[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    EXPECT_EQ(CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A window refused in WM_CREATE is destroyed properly.
    auto d = RecordsOf(WM_DESTROY);
    // CreateWindowEx returned null, so the record is the only place to learn which handle the
    // refused window had. The size checks must come before the indexing.
    auto nd = RecordsOf(WM_NCDESTROY);
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(nd.size(), 1u);
    EXPECT_FALSE(IsWindow(d[0].hwnd));
}

// The two failures are told apart by their error codes: a null parent is one case, and a handle
// that names no window is another.
TEST(WinCreate, ChildNeedsAParent) {
    RegisterRecorder();
    EXPECT_EQ(CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinGetLastError(), ERROR_TLW_WITH_WSCHILD);
    // The number is widened to pointer size before the cast to a handle, which avoids a conversion
    // from an integer of a different size.
    HWND bogus = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x12345678));
    EXPECT_EQ(CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 5, 5, bogus, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinGetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// The tree is top, then child, then grand. The fourth window, owned, is created with child as its
// parent argument, but as a popup it gets an owner instead, and that is child's top-level window.
TEST(WinDestroy, DestroyOrderParentNotifyAndOwnedWindows) {
    RegisterRecorder();
    HWND top = CreateWindowEx(0, "Recorder", "top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child =
        CreateWindowEx(0, "Recorder", "c", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    HWND grand = CreateWindowEx(0, "Recorder", "g", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
    HWND owned = CreateWindowEx(0, "Recorder", "o", WS_POPUP, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
    ASSERT_TRUE(grand && owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);  // the owner is always a top-level window
    ClearLog();
    ASSERT_TRUE(DestroyWindow(top));
    // The two messages are collected in separate lists, so the test fixes the order of the windows
    // within each message and says nothing about how the two kinds interleave.
    std::vector<HWND> destroy, ncdestroy;
    for (auto& r : RecordsOf(WM_DESTROY)) destroy.push_back(r.hwnd);
    for (auto& r : RecordsOf(WM_NCDESTROY)) ncdestroy.push_back(r.hwnd);
    // Owned windows go first; then WM_DESTROY from the top down and WM_NCDESTROY from the bottom up.
    EXPECT_EQ(destroy, (std::vector<HWND>{owned, top, child, grand}));
    EXPECT_EQ(ncdestroy, (std::vector<HWND>{owned, grand, child, top}));
    for (HWND h : {top, child, grand, owned}) EXPECT_FALSE(IsWindow(h));
    // The handle is stale now. A second destroy must fail with an error code and must not act on a
    // window that has already gone.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(WinGetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// The log is not cleared after creation, so it holds the notes for both making and destroying. Two
// children would give four, but WS_EX_NOPARENTNOTIFY silences quiet both times and leaves two.
TEST(WinDestroy, ParentHearsOfChildren) {
    RegisterRecorder();
    HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND c =
        CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(42), nullptr, nullptr);
    HWND quiet = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "Recorder", "", WS_CHILD, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(43), nullptr, nullptr);
    DestroyWindow(c);
    DestroyWindow(quiet);
    auto notes = RecordsOf(WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), 2u);
    // The low word of wParam is the event and the high word the child's id, here 42. lParam
    // carries the child's handle.
    EXPECT_EQ(notes[0].wParam, MAKEWPARAM(WM_CREATE, 42));
    EXPECT_EQ(notes[0].lParam, reinterpret_cast<LPARAM>(c));
    EXPECT_EQ(notes[1].wParam, MAKEWPARAM(WM_DESTROY, 42));
}

TEST(WinDestroy, OtherThreadCannotDestroy) {
    RegisterRecorder();
    HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // r starts as TRUE so that the FALSE checked below can only come from the call. The join makes
    // the write finish before r is read.
    BOOL r = TRUE;
    std::thread([&] { r = DestroyWindow(top); }).join();
    EXPECT_FALSE(r);
    EXPECT_TRUE(IsWindow(top));
}

// The layout is top with children a and b, c inside a, and popup owned by top. The checks mostly
// turn on the difference between parent and owner, and between direct children and deeper
// descendants.
TEST(WinTree, NavigationAndLookup) {
    RegisterRecorder();
    HWND top =
        CreateWindowEx(0, "Recorder", "Main Title", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND a =
        CreateWindowEx(0, "Recorder", "a", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND b =
        CreateWindowEx(0, "Recorder", "b", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    HWND c =
        CreateWindowEx(0, "Recorder", "c", WS_CHILD, 0, 0, 10, 10, a, reinterpret_cast<HMENU>(3), nullptr, nullptr);
    // For a WS_POPUP window the parent argument names an owner. That is why GetParent(popup) gives
    // top while IsChild(top, popup) is false.
    HWND popup = CreateWindowEx(0, "Recorder", "p", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetParent(c), a);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetParent(popup), top);        // a popup answers its owner
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // children in the order they were made
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetAncestor(c, GA_PARENT), a);
    EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetDlgItem(top, 2), b);
    EXPECT_EQ(GetDlgItem(top, 3), nullptr);  // only direct children
    EXPECT_EQ(GetDlgCtrlID(c), 3);
    EXPECT_TRUE(IsChild(top, c));
    EXPECT_FALSE(IsChild(top, popup));
    EXPECT_FALSE(IsChild(a, b));
    // Titles and class names both match without regard to case, and a null argument matches
    // anything. The title is stored as "Main Title" and the class as "Recorder".
    EXPECT_EQ(FindWindow(nullptr, "main title"), top);
    EXPECT_EQ(FindWindow("recorder", "Main Title"), top);
    EXPECT_EQ(FindWindow("NoSuchClass", nullptr), nullptr);
    // A null second argument starts the search at the first child of top, and a null class leaves
    // only the title to decide.
    EXPECT_EQ(FindWindowEx(top, nullptr, nullptr, "b"), b);

    // The callbacks capture nothing, as they must to convert to plain function pointers, so the
    // vector's address travels through the LPARAM.
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // The walk goes depth first: c is inside a, so it comes before a's sibling b.
    EXPECT_EQ(seen, (std::vector<HWND>{a, c, b}));
    seen.clear();
    // A callback that returns FALSE ends the walk, and the enumeration itself then returns FALSE.
    // One entry in seen shows that it stopped after the first window.
    EXPECT_FALSE(EnumChildWindows(
        top,
        [](HWND h, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen.size(), 1u);
}

// SetParent returns the previous parent on success and null on refusal. The refused calls in the
// middle must change nothing, which the later answer of t2 as the old parent confirms.
TEST(WinTree, SetParentMovesBetweenParentsAndToTheDesktop) {
    RegisterRecorder();
    HWND t1 =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND t2 =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND c = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, t1, nullptr, nullptr, nullptr);
    EXPECT_EQ(SetParent(c, t2), t1);
    EXPECT_EQ(GetParent(c), t2);
    RECT r;
    GetWindowRect(c, &r);
    // The child keeps its position relative to its parent: x is 5 inside t2, whose borderless
    // client area starts at 200, so the screen position is 205.
    EXPECT_EQ(r.left, 205);
    EXPECT_EQ(SetParent(c, c), nullptr);   // never its own parent
    EXPECT_EQ(SetParent(t2, c), nullptr);  // nor its descendant's child
    EXPECT_EQ(SetParent(c, GetDesktopWindow()), t2);
    // Under the desktop the window is its own root. It must still count as visible, though no
    // ordinary parent is left whose visibility it could depend on.
    EXPECT_EQ(GetAncestor(c, GA_ROOT), c);
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(DestroyWindow(c));  // no parent left to tell
}

// The class reserves 12 extra bytes for each window. Non-negative offsets address those bytes,
// while the negative GWLP_ and GWL_ indexes reach the system's own fields.
TEST(WinData, LongsUserDataAndExtraBytes) {
    RegisterRecorder("Extra", 0, nullptr, 12);
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "Extra", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                            reinterpret_cast<HINSTANCE>(0x400000), nullptr);
    int anything = 0;
    // The setter returns the value it replaces, so 0 shows that user data starts out zeroed. The
    // writes at offsets 0 and 4 check the same for the extra bytes.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&anything)), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&anything));  // a full pointer
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_HINSTANCE), 0x400000);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(SetWindowLong(h, 0, 0x11223344), 0);
    EXPECT_EQ(SetWindowLong(h, 4, 0x55667788), 0);
    EXPECT_EQ(GetWindowLong(h, 0), 0x11223344);
    EXPECT_EQ(GetWindowLong(h, 4), 0x55667788);
    // The two 4-byte values are neighbours, so one 8-byte read covers both. In little-endian order
    // the value at offset 0 becomes the low half and the one at offset 4 the high half.
    EXPECT_EQ(GetWindowLongPtr(h, 0), static_cast<LONG_PTR>(0x5566778811223344LL));
    // A 4-byte read at 9 would end at 13, beyond the 12 reserved. The 8-byte read at 8 would end
    // at 16, although a 4-byte read there would still fit.
    EXPECT_EQ(GetWindowLong(h, 9), 0);  // past the end
    EXPECT_EQ(WinGetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongPtr(h, 8), 0);  // 8 bytes do not fit at 8
    EXPECT_EQ(WinGetLastError(), ERROR_INVALID_INDEX);
}

TEST(WinData, StyleChangesAreAnnounced) {
    RegisterRecorder();
    HWND h = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    ClearLog();
    LONG old = SetWindowLong(h, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    EXPECT_EQ(static_cast<DWORD>(old), WS_POPUP);
    // The whole list is compared, so this also requires that setting the style by itself sends no
    // WM_NCCALCSIZE, even though a border was added.
    EXPECT_EQ(MessagesOf(h), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), WS_POPUP | WS_BORDER);
}

// A window procedure is a plain function pointer and cannot capture, so the counter and the
// replaced procedure are kept at file scope for SubclassProc to reach.
static LRESULT g_prevCalls = 0;
static WNDPROC g_prev = nullptr;
// It answers WM_USER + 1 itself and hands everything else to the replaced procedure. g_prev must
// be set before any such other message arrives, and the counter rises only for messages handed on.
static LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1) return 99;
    ++g_prevCalls;
    return CallWindowProc(g_prev, h, m, w, l);
}

TEST(WinData, SubclassingReplacesAndChainsTheProcedure) {
    RegisterRecorder();
    HWND h = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    g_prev = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_prev, &RecordProc);
    ClearLog();
    // WM_USER + 1 gets 99 and never reaches RecordProc, so it is not in the log. WM_USER + 2 is
    // passed on, logged once and counted once.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 99);
    EXPECT_EQ(Count(h, WM_USER + 1), 0);
    SendMessage(h, WM_USER + 2, 0, 0);
    EXPECT_EQ(Count(h, WM_USER + 2), 1);
    EXPECT_EQ(g_prevCalls, 1);
    // Restoring the procedure ends the subclassing.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev)),
              reinterpret_cast<LONG_PTR>(SubclassProc));
    // The same message that gave 99 now gives 0, because it goes to RecordProc directly again.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 0);
}

TEST(WinData, PropertiesAndText) {
    RegisterRecorder();
    HWND h = CreateWindowEx(0, "Recorder", "abc", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    int v = 0;
    // A property holds only the pointer, and its name is matched without regard to case.
    // RemoveProp returns the stored pointer, so a caller can release what it points to.
    EXPECT_TRUE(SetProp(h, "instance->pdata", &v));
    EXPECT_EQ(GetProp(h, "Instance->PData"), &v);
    EXPECT_EQ(GetProp(h, "other"), nullptr);
    EXPECT_EQ(RemoveProp(h, "instance->pdata"), &v);
    EXPECT_EQ(GetProp(h, "instance->pdata"), nullptr);
    EXPECT_TRUE(SetWindowText(h, "A longer title"));
    EXPECT_EQ(GetWindowTextLength(h), 14);
    char small[5];
    // A buffer of 5 holds four characters and the terminator, so the 14-character title is cut to
    // "A lo" and the count returned is 4.
    EXPECT_EQ(GetWindowText(h, small, sizeof small), 4);
    EXPECT_STREQ(small, "A lo");
    char from[32] = {};
    std::thread([&] { GetWindowText(h, from, sizeof from); }).join();  // answered without the owner pumping
    EXPECT_STREQ(from, "A longer title");
    EXPECT_EQ(GetWindowText(nullptr, small, sizeof small), 0);
}

// Each case gives the frame thickness its styles should produce. Three routes are checked against
// it: the client size, the client origin on the screen, and AdjustWindowRectEx working the other
// way.
TEST(WinGeometry, ClientAreaFollowsTheFrame) {
    RegisterRecorder();
    struct Case {
        DWORD style, ex;
        RECT insets;  // left, top, right, bottom thickness
    } cases[] = {
        {WS_POPUP, 0, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {WS_POPUP | WS_CAPTION, 0, {3, 22, 3, 3}},
        {WS_OVERLAPPEDWINDOW, 0, {4, 23, 4, 4}},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
        {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 16, 16}},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 19, 3, 3}},
    };
    for (const Case& c : cases) {
        HWND h = CreateWindowEx(c.ex, "Recorder", "", c.style, 100, 50, 200, 150, nullptr, nullptr, nullptr, nullptr);
        RECT cr, wr;
        GetClientRect(h, &cr);
        GetWindowRect(h, &wr);
        EXPECT_EQ(wr.left, 100);
        // For WS_OVERLAPPEDWINDOW the insets are 4, 23, 4 and 4, so a 200 by 150 window leaves a
        // client area of 192 by 123 with its origin at (104, 73).
        EXPECT_EQ(cr.right, 200 - c.insets.left - c.insets.right) << std::hex << c.style;
        EXPECT_EQ(cr.bottom, 150 - c.insets.top - c.insets.bottom) << std::hex << c.style;
        POINT p{0, 0};
        ClientToScreen(h, &p);
        EXPECT_EQ(p.x, 100 + c.insets.left);
        EXPECT_EQ(p.y, 50 + c.insets.top);
        RECT adj{0, 0, 100, 100};
        // AdjustWindowRectEx does not allow for scroll bars, so their bits are masked out and the
        // comparison is skipped for that case. For WS_OVERLAPPEDWINDOW, a 100 by 100 client area
        // grows to 108 by 127.
        AdjustWindowRectEx(&adj, c.style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, c.ex);
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            EXPECT_EQ(adj.right - adj.left, 100 + c.insets.left + c.insets.right);
            EXPECT_EQ(adj.bottom - adj.top, 100 + c.insets.top + c.insets.bottom);
        }
        DestroyWindow(h);
    }
}

TEST(WinGeometry, MappingBetweenWindows) {
    RegisterRecorder();
    HWND top =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_BORDER, 100, 100, 300, 300, nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindowEx(0, "Recorder", "", WS_CHILD, 10, 20, 100, 100, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_BORDER, 50, 60, 100, 100, top, nullptr, nullptr, nullptr);
    // The sums below are the top window's position, its one-pixel border, the child's position and
    // the point itself. ScreenToClient must undo exactly that.
    POINT p{5, 5};
    ClientToScreen(a, &p);
    EXPECT_EQ(p.x, 100 + 1 + 10 + 5);
    EXPECT_EQ(p.y, 100 + 1 + 20 + 5);
    ScreenToClient(a, &p);
    EXPECT_EQ(p.x, 5);
    POINT pts[2] = {{0, 0}, {3, 4}};
    // Within top's client area, a's client area starts at (10, 20) and b's at (51, 61), one pixel
    // inside b's border. The shift from a to b is therefore -41 both ways.
    int r = MapWindowPoints(a, b, pts, 2);
    EXPECT_EQ(pts[0].x, 10 - 51);
    EXPECT_EQ(pts[0].y, 20 - 61);
    // The result packs the horizontal shift in the low word and the vertical one in the high word.
    // Going through SHORT restores the sign, without which -41 would read as 65495.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(static_cast<DWORD>(r))), -41);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(static_cast<DWORD>(r))), -41);
    RECT wr;
    GetWindowRect(b, &wr);
    // This is 100 + 1 + 50. The window rectangle starts at b's outer edge, so b's own border does
    // not count here as it did in the mapping.
    EXPECT_EQ(wr.left, 151);
    POINT q{0, 0};
    // A null window stands for the screen. The screen's origin lies 100 + 1 pixels to the left of
    // top's client area, hence -101.
    MapWindowPoints(nullptr, top, &q, 1);
    EXPECT_EQ(q.x, -101);
}

TEST(WinGeometry, SetWindowPosMessagesAndSizeOnlyWhenChanged) {
    RegisterRecorder();
    HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    HWND c = CreateWindowEx(0, "Recorder", "", WS_CHILD, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
    ClearLog();
    // The zero size is ignored because of SWP_NOSIZE. The exact list below therefore also shows
    // that a pure move sends no WM_SIZE.
    SetWindowPos(c, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(MessagesOf(c), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE}));
    auto moves = RecordsOf(WM_MOVE);
    EXPECT_EQ(moves.back().lParam, MAKELPARAM(20, 30));
    ClearLog();
    // The position repeats the current one and only the size differs, so WM_SIZE must come once
    // and WM_MOVE not at all.
    MoveWindow(c, 20, 30, 70, 40, TRUE);
    auto sizes = RecordsOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(70, 40));
    EXPECT_EQ(Count(c, WM_MOVE), 0);
    // WM_WINDOWPOSCHANGING may change where the window goes.
    Handlers()[{c, WM_WINDOWPOSCHANGING}] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
        // lParam points to the request itself, so the change takes effect after the handler
        // returns. Only cx is rewritten: the 99 by 99 asked for becomes 11 by 99.
        reinterpret_cast<WINDOWPOS*>(l)->cx = 11;
        return 0;
    };
    SetWindowPos(c, nullptr, 0, 0, 99, 99, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 11);
    EXPECT_EQ(r.bottom, 99);
}

TEST(WinGeometry, ZOrderAmongSiblings) {
    RegisterRecorder();
    HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND c = CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    // New children go behind the earlier ones, so the order from the front is a, b, c. This call
    // makes it c, a, b, and the next one puts c last again.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    // The second argument is the window to be placed behind, so a goes directly after b and the
    // order becomes b, a, c.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    // Topmost windows stay above the others.
    HWND t1 = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(t1, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND t2 = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // t2 was made after t1 was set topmost and must still come second. A null argument asks about
    // the top-level windows.
    EXPECT_EQ(GetTopWindow(nullptr), t1);
    EXPECT_EQ(GetWindow(t1, GW_HWNDNEXT), t2);
    EXPECT_TRUE(GetWindowLong(t1, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(WinShow, ShowStatesAndMessages) {
    RegisterRecorder();
    HWND top =
        CreateWindowEx(0, "Recorder", "", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND c = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    EXPECT_FALSE(IsWindowVisible(c));  // its parent is hidden
    ClearLog();
    // ShowWindow returns whether the window was visible before, not whether the call worked: FALSE
    // for this first show, TRUE for the repeated one.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_TRUE(IsWindowVisible(c));
    auto shows = RecordsOf(WM_SHOWWINDOW);
    // The child becomes visible too, but it already had WS_VISIBLE and was only waiting for its
    // parent. It gets no message of its own, so the count is one.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));  // already shown: no second message
    EXPECT_EQ(RecordsOf(WM_SHOWWINDOW).size(), 1u);

    ClearLog();
    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(top));
    auto sizes = RecordsOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
    RECT cr;
    GetClientRect(top, &cr);
    // The client area alone is as wide as the screen, so the side borders of a maximized window
    // take no room from it.
    EXPECT_EQ(cr.right, GetSystemMetrics(SM_CXSCREEN));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    RECT wr;
    GetWindowRect(top, &wr);
    // The restored window is back at its old place, from 10 to 10 + 300. The position from before
    // the maximize must therefore have been remembered.
    EXPECT_EQ(wr.left, 10);
    EXPECT_EQ(wr.right, 310);
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    EXPECT_EQ(RecordsOf(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_EQ(RecordsOf(WM_SHOWWINDOW).back().wParam, static_cast<WPARAM>(FALSE));
}

// Minimized, a window takes the popups it owns off the screen (they hear
// why); restored, it is maximized again when it was, and brings back those
// popups, but not one that was hidden already.
TEST(WinShow, MinimizingTakesTheOwnedPopupsAlongAndRestoringKeepsMaximized) {
    RegisterRecorder();
    HWND top =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND bar =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 26, 10, 200, 20, top, nullptr, nullptr, nullptr);
    // This popup is never shown. It checks that restoring brings back only what the minimize took
    // away, and not every window that top owns.
    HWND hidden = CreateWindowEx(0, "Recorder", "", WS_POPUP, 40, 40, 50, 50, top, nullptr, nullptr, nullptr);
    // Maximizing must come before minimizing, so that the first restore has a maximized state to
    // return to.
    ShowWindow(top, SW_SHOWMAXIMIZED);
    ClearLog();
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    EXPECT_FALSE(IsWindowVisible(bar));
    auto closing = RecordsOf(WM_SHOWWINDOW);
    ASSERT_FALSE(closing.empty());
    EXPECT_EQ(closing.back().hwnd, bar);
    // lParam gives the reason. A popup hidden along with its owner can tell this from being hidden
    // itself, and SW_PARENTOPENING does the same on the way back.
    EXPECT_EQ(closing.back().lParam, SW_PARENTCLOSING);

    ClearLog();
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    EXPECT_TRUE(IsZoomed(top)) << "maximized before it was minimized";
    EXPECT_EQ(RecordsOf(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_FALSE(IsWindowVisible(hidden));
    auto opening = RecordsOf(WM_SHOWWINDOW);
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening.back().hwnd, bar);
    EXPECT_EQ(opening.back().lParam, SW_PARENTOPENING);
    // Leaving the minimized state and leaving the maximized state take one restore each, so only
    // this second one gives the normal window.
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    DestroyWindow(top);
}

// A window of the screen's size maximized and restored keeps its size, yet
// hears each new state in WM_SIZE: a frame that shows its state (a caption
// button's picture) follows it.
TEST(WinShow, AStateChangeThatKeepsTheSizeIsStillToldInWmSize) {
    RegisterRecorder();
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // A borderless popup with the screen's exact size already covers what maximizing would give
    // it, so the state can change without the rectangle changing.
    HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    const struct {
        int command;
        WPARAM kind;
    } steps[] = {{SW_SHOWMAXIMIZED, SIZE_MAXIMIZED}, {SW_RESTORE, SIZE_RESTORED}, {SW_SHOWMAXIMIZED, SIZE_MAXIMIZED}};
    // The steps alternate so that each is a real change of state, and clearing the log each time
    // ties one WM_SIZE to one step. The last step leaves the window maximized for the repeat
    // below.
    for (const auto& step : steps) {
        ClearLog();
        ShowWindow(top, step.command);
        RECT r;
        GetWindowRect(top, &r);
        EXPECT_EQ(r.right - r.left, w);
        EXPECT_EQ(r.bottom - r.top, h);
        const auto sizes = RecordsOf(WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u) << step.command;
        EXPECT_EQ(sizes[0].wParam, step.kind) << step.command;
        EXPECT_EQ(sizes[0].lParam, MAKELPARAM(w, h)) << step.command;
    }
    ClearLog();
    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(RecordsOf(WM_SIZE).empty()) << "maximized again: no change to tell";
    DestroyWindow(top);
}

TEST(WinHitTesting, ChildWindowFromPointFlags) {
    RegisterRecorder();
    HWND top =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    // The four children cover the same square, with the earliest made in front. Each flag added in
    // the table takes away the front one and uncovers the next.
    HWND hidden = CreateWindowEx(0, "Recorder", "", WS_CHILD, 0, 0, 100, 100, top, nullptr, nullptr, nullptr);
    HWND disabled = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 100, 100, top, nullptr,
                                   nullptr, nullptr);
    HWND transparent = CreateWindowEx(WS_EX_TRANSPARENT, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top,
                                      nullptr, nullptr, nullptr);
    HWND plain =
        CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr, nullptr, nullptr);
    // top sits at the screen's origin without a border, so the same point serves as client
    // coordinates for ChildWindowFromPointEx and as screen coordinates for WindowFromPoint.
    POINT p{50, 50};
    struct Case {
        UINT flags;
        HWND expect;
    } cases[] = {
        {CWP_ALL, hidden},
        {CWP_SKIPINVISIBLE, disabled},
        {CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, transparent},
        {CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT, plain},
    };
    for (const Case& c : cases) EXPECT_EQ(ChildWindowFromPointEx(top, p, c.flags), c.expect) << c.flags;
    EXPECT_EQ(ChildWindowFromPoint(top, p), hidden);  // the plain form includes hidden and disabled children
    // A point in the parent but in no child gives the parent itself, while one outside the parent
    // gives null.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{200, 200}, CWP_ALL), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{400, 10}, CWP_ALL), nullptr);  // outside the parent
    // WindowFromPoint skips hidden and transparent windows; a disabled one hands the point to its parent.
    EXPECT_EQ(WindowFromPoint(p), top);
    // With the disabled child out of the way, the transparent one is passed over and the point
    // reaches plain.
    ShowWindow(disabled, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(p), plain);
    EXPECT_EQ(WindowFromPoint(POINT{1000, 1000}), nullptr);
}

TEST(WinState, EnableWindowAnswersThePreviousState) {
    RegisterRecorder();
    HWND h = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    ClearLog();
    // The answer is whether the window was disabled before the call, so the three calls give
    // FALSE, TRUE and TRUE. The repeated disable changes nothing, which leaves two WM_ENABLE
    // messages.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, FALSE));
    EXPECT_TRUE(EnableWindow(h, TRUE));
    EXPECT_TRUE(IsWindowEnabled(h));
    auto en = RecordsOf(WM_ENABLE);
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[0].wParam, 0u);
    EXPECT_EQ(en[1].wParam, 1u);
}

TEST(WinRectangles, UserRectangleFunctions) {
    RECT a, b, r;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 20, 20);
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    RECT want{5, 5, 10, 10};
    EXPECT_TRUE(EqualRect(&r, &want));
    EXPECT_TRUE(UnionRect(&r, &a, &b));
    EXPECT_EQ(r.right, 20);
    RECT far{30, 30, 40, 40};
    // r still holds the union from above, so finding it empty shows that a failed intersection
    // clears the result and does not leave the old value there.
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));  // right and bottom edges are outside
    // Moving (0, 0, 10, 10) by 2 and 3 gives (2, 3, 12, 13). Growing it by 1 across and -1 down
    // then gives (1, 4, 13, 12).
    OffsetRect(&a, 2, 3);
    EXPECT_EQ(a.left, 2);
    EXPECT_EQ(a.bottom, 13);
    InflateRect(&a, 1, -1);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.top, 4);
    // Subtraction can only give one rectangle, so a cut takes effect only when it spans the full
    // width or height at an edge. Otherwise the first rectangle comes back unchanged.
    struct Sub {
        RECT a, b, expect;
        BOOL ok;
    } subs[] = {
        {{0, 0, 10, 10}, {5, 0, 10, 10}, {0, 0, 5, 10}, TRUE},    // right part cut
        {{0, 0, 10, 10}, {0, 0, 10, 4}, {0, 4, 10, 10}, TRUE},    // top part cut
        {{0, 0, 10, 10}, {3, 3, 6, 6}, {0, 0, 10, 10}, TRUE},     // a hole leaves the rectangle whole
        {{0, 0, 10, 10}, {-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},  // all gone
    };
    for (const Sub& s : subs) {
        EXPECT_EQ(SubtractRect(&r, &s.a, &s.b), s.ok);
        EXPECT_TRUE(EqualRect(&r, &s.expect));
    }
    // a and b overlap at this point, so the FALSE comes from the null destination and not from an
    // empty intersection.
    EXPECT_FALSE(IntersectRect(nullptr, &a, &b));
    EXPECT_TRUE(SetRectEmpty(&a));
    EXPECT_TRUE(IsRectEmpty(&a));
    EXPECT_TRUE(CopyRect(&a, &b));
    EXPECT_TRUE(EqualRect(&a, &b));
}

TEST(WinGeometry, SizableWindowsKeepWithinTheirTrackingSizes) {
    RegisterRecorder();
    // The handler is set by message before the window exists, because WM_GETMINMAXINFO is already
    // sent during creation.
    ClassHandlers()[WM_GETMINMAXINFO] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        mmi->ptMinTrackSize = POINT{300, 150};
        mmi->ptMaxSize = POINT{640, 480};
        mmi->ptMaxPosition = POINT{5, 6};
        return 0;
    };
    HWND h =
        CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_THICKFRAME, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    // Both dimensions asked for are below the minimum, so 100 by 100 is raised to 300 by 150. The
    // window starts at 400 by 400, which shows that it did shrink.
    SetWindowPos(h, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 150);
    // Maximizing takes its place and size from the handler's ptMaxPosition and ptMaxSize, not from
    // the screen.
    ShowWindow(h, SW_SHOWMAXIMIZED);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right - r.left, 640);
    // A plain popup is not held to them.
    HWND p = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    // This window has the same class and so the same handler. Only the absence of WS_THICKFRAME
    // explains why a width of 10 is kept.
    MoveWindow(p, 0, 0, 10, 10, FALSE);
    GetWindowRect(p, &r);
    EXPECT_EQ(r.right - r.left, 10);
}
