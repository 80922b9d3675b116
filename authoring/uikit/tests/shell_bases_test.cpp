// The editor and view bases, and popup menus tracked with a script of input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit_windows.h"
#include "win/winmodal.h"

using namespace uiktest;

namespace {

// Checks how an editor finds, guards and drops its views, how a view binds to a window and goes
// full screen, and how a popup menu is built, tracked and emptied. TestView and TestEditor write
// their life events into a vector lent by the test, so the order of creation, closing and
// destruction can be compared as one list. The menu tests install their script before calling
// Track, because its steps run inside the menu's own loop while Track is still on the stack. Most
// objects are reference counted and made with new, so a test ends by giving its own reference
// back.
constexpr std::uint32_t kOtherViewClass = 0xC0000030;

class TestView : public CUIKView {
public:
    TestView(CUIKEditor* editor, const char* name, std::uint32_t classId = UIK_CLASS_VIEW,
             std::vector<std::string>* log = nullptr)
        : CUIKView(editor), log_(log) {
        // The qualified call runs only the base's SetName, so nothing CUIKView adds to renaming
        // takes part in construction.
        CUIKObject::SetName(name);
        SetClassID(classId);
    }
    ~TestView() override {
        // The derived destructor runs before the base's, so the name can still be read here.
        if (log_) log_->push_back(std::string("~") + GetName());
    }
    int InitializeView() override {
        if (log_) log_->push_back(std::string("init ") + GetName());
        return 0;
    }
    int CloseView() override {
        if (log_) log_->push_back(std::string("close ") + GetName());
        return 0;
    }
    // Keeps each message the view is handed, in order of arrival, which lets a test compare the
    // whole list and notice an extra one.
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow*, UINT message, WPARAM, LPARAM) override {
        heard.push_back(message);
        return 0;
    }
    std::vector<UINT> heard;

private:
    // Borrowed and may be null. The destructor still writes to it, so the vector must outlive the
    // view; the tests declare it first.
    std::vector<std::string>* log_;
};

class TestEditor : public CUIKEditor {
public:
    explicit TestEditor(std::vector<std::string>* log = nullptr)
        : CUIKEditor(QzGUID(0x1234, 0x5678), nullptr, nullptr), log_(log) {
        SetName("Test Editor");
    }
    ~TestEditor() override {
        if (log_) log_->push_back("~editor");
    }
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    // Makes a view for three known names and appends it, so a view's index is its order of
    // creation. The pointer returned is borrowed: the editor's list keeps the view. An unknown
    // name gives null and leaves the list as it was.
    CUIKView* CreateView(CUIKString name) override {
        // "Main" and "Second" share a class while "Other" is alone in its own, the mix the
        // one-view-of-each-class rule needs.
        std::uint32_t cls = name == CString("Other") ? kOtherViewClass : UIK_CLASS_VIEW;
        if (name != CString("Main") && name != CString("Other") && name != CString("Second")) return nullptr;
        auto* v = new TestView(this, name.GetString(), cls, log_);
        GetViews()->AddTail(v);
        return v;
    }

private:
    std::vector<std::string>* log_;
};

class BasesTest : public WindowTest {};

TEST_F(BasesTest, CurrentViewIsTheActiveOneElseTheLastAndNamesMatchExactly) {
    auto* editor = new TestEditor;
    EXPECT_EQ(editor->GetCurrentView(), nullptr);
    EXPECT_EQ(editor->HasEditedEntity(), 1) << "a fresh editor edits an empty set";
    CUIKView* a = editor->CreateView("Main");
    CUIKView* b = editor->CreateView("Second");
    CUIKView* c = editor->CreateView("Other");
    EXPECT_EQ(editor->CreateView("Unknown"), nullptr);
    // No view is active yet, so the last one added answers. Once b is active it wins, although c
    // still comes after it.
    EXPECT_EQ(editor->GetCurrentView(), c);
    b->SetActive(1);
    EXPECT_EQ(editor->GetCurrentView(), b);
    EXPECT_EQ(editor->GetView(CUIKString("Second")), b);
    EXPECT_EQ(editor->GetView(CUIKString("second")), nullptr);
    // Three views make 0 to 2 the valid indexes; 3 and -1 test both edges.
    EXPECT_EQ(editor->GetView(0), a);
    EXPECT_EQ(editor->GetView(3), nullptr);
    EXPECT_EQ(editor->GetView(-1), nullptr);
    // The id is separate from the index: c sits at index 2 and is found by 7.
    c->SetViewId(7);
    EXPECT_EQ(editor->GetViewFromID(7), c);
    EXPECT_EQ(editor->GetViewFromID(8), nullptr);
    EXPECT_EQ(editor->SetActiveView(a), 1);
    editor->Release();
}

TEST_F(BasesTest, AnIndestructibleEditorKeepsOneViewOfEachClass) {
    auto* editor = new TestEditor;
    CUIKView* main = editor->CreateView("Main");
    CUIKView* second = editor->CreateView("Second");
    CUIKView* other = editor->CreateView("Other");
    struct Case {
        int indestructible;
        CUIKView* view;
        int answer;
    };
    // With the flag at 0 any view may go. With it at 1 "Other", alone in its class, must stay,
    // while "Main" and "Second" cover for each other. The call only asks, so every row sees the
    // same three views.
    const Case cases[] = {{0, other, 1}, {0, main, 1}, {1, other, 0}, {1, main, 1}, {1, second, 1}};
    for (const Case& c : cases) {
        editor->SetIndestructible(c.indestructible);
        EXPECT_EQ(editor->CanDeleteView(c.view), c.answer) << c.view->GetName() << " " << c.indestructible;
    }
    // The last row left the flag at 1, which is the answer given here while it is cleared.
    EXPECT_EQ(editor->SetIndestructible(0), 1);
    editor->Release();
}

TEST_F(BasesTest, RemovingTheLastViewUnregistersAndReleasesTheEditor) {
    std::vector<std::string> log;
    auto* editor = new TestEditor(&log);
    CUIKView* a = editor->CreateView("Main");
    CUIKView* b = editor->CreateView("Second");
    // A view the editor does not hold changes nothing.
    TestView stranger(nullptr, "stranger");
    EXPECT_EQ(editor->RemoveView(&stranger), 0);
    EXPECT_EQ(editor->GetViewCount(), 2);
    EXPECT_TRUE(app.removedEditors.empty());
    EXPECT_EQ(editor->RemoveView(a), 0);
    EXPECT_EQ(editor->GetViewCount(), 1);
    // The list held the only reference, so removal destroyed the view and a must not be used
    // again.
    EXPECT_EQ(log, (std::vector<std::string>{"~Main"}));
    editor->RemoveView(b);
    // The editor is already destroyed at this point. Only its address is compared, and there is no
    // Release at the end because removing the last view took that reference.
    EXPECT_EQ(app.removedEditors, std::vector<CUIKEditor*>{editor});
    EXPECT_EQ(log, (std::vector<std::string>{"~Main", "~Second", "~editor"}));
}

TEST_F(BasesTest, HoldingTheSetAlreadyHeldAddsNoReference) {
    auto* editor = new TestEditor;
    auto* set = new CUIKEntitySet;
    auto* other = new CUIKEntitySet;
    using Setter = std::function<void(CUIKEntitySet*)>;
    // Both setters must follow the same counting rule, so one sequence of checks runs through
    // each.
    const std::pair<const char*, Setter> setters[] = {
        {"selection", [&](CUIKEntitySet* s) { editor->SetSelection(s, nullptr); }},
        {"edited entity", [&](CUIKEntitySet* s) { editor->SetEditedEntity(s); }},
    };
    for (const auto& [name, set_] : setters) {
        SCOPED_TRACE(name);
        set_(set);
        // A new set starts at 1 for its creator and the editor adds one. Trading it for the other
        // set moves that extra reference across, and null gives it back, so the next setter starts
        // from 1 and 1 again.
        EXPECT_EQ(set->GetRefCount(), 2);
        set_(set);
        set_(set);
        EXPECT_EQ(set->GetRefCount(), 2) << "the same set again";
        set_(other);
        EXPECT_EQ(set->GetRefCount(), 1);
        EXPECT_EQ(other->GetRefCount(), 2);
        set_(nullptr);
        EXPECT_EQ(other->GetRefCount(), 1);
    }
    EXPECT_EQ(editor->GetSelection(), nullptr);
    EXPECT_EQ(editor->HasEditedEntity(), 1);
    set->AddObject(CreateQzObject("held"));
    editor->SetEditedEntity(set);
    // The answer is 1 while there is nothing to edit, whether the set is empty or null, and 0 once
    // the set holds an object.
    EXPECT_EQ(editor->HasEditedEntity(), 0);
    editor->Release();
    EXPECT_EQ(set->GetRefCount(), 1) << "the editor gave its reference back";
    set->Release();
    other->Release();
}

TEST_F(BasesTest, AViewIsItsWindowsHookAndShowsOnlyWithAWindow) {
    std::vector<std::string> log;
    TestView* view = new TestView(nullptr, "v", UIK_CLASS_VIEW, &log);
    EXPECT_EQ(view->Show(1), 0);
    EXPECT_EQ(view->IsShown(), 0) << "no window, not shown";
    CUIKWindow* w1 = MakeWindow("w1", CRect(10, 10, 110, 60));
    CUIKWindow* w2 = MakeWindow("w2", CRect(10, 70, 110, 120));
    EXPECT_EQ(view->SetWindowsFrame(w1), 0);
    // One reference belongs to the test and one to the view.
    EXPECT_EQ(w1->GetRefCount(), 2);
    EXPECT_EQ(w1->GetMessageHook(), view);
    // SendMessage returns only after the window has handled the message, so the hook has heard it
    // by the next line.
    w1->GetWnd()->SendMessage(WM_USER + 5, 0, 0);
    EXPECT_EQ(view->heard, std::vector<UINT>{WM_USER + 5});
    EXPECT_EQ(view->SetWindowsFrame(w1), 0) << "the same window: nothing";
    view->SetWindowsFrame(w2);
    // The first window gives one "init", the repeated one nothing, and the change to w2 a "close"
    // before the new "init". Treating the same window as new would add another pair.
    EXPECT_EQ(log, (std::vector<std::string>{"init v", "close v", "init v"}));
    EXPECT_EQ(w1->GetRefCount(), 1);
    EXPECT_EQ(w1->GetMessageHook(), nullptr);
    EXPECT_EQ(view->Show(1), 0);
    EXPECT_TRUE(w2->GetWnd()->IsWindowVisible());
    // Show answers the state before the call: 0 when the view was hidden, 1 now that it was shown.
    EXPECT_EQ(view->Show(0), 1);
    EXPECT_FALSE(w2->GetWnd()->IsWindowVisible());
    w1->Release();
    w2->Release();
    view->Release();
}

TEST_F(BasesTest, FullScreenTwiceGivesTheWindowItsParentAndPlaceBack) {
    TestView* view = new TestView(nullptr, "v");
    CUIKWindow* w = MakeWindow("w", CRect(30, 40, 230, 140));
    view->SetWindowsFrame(w);
    HWND h = w->GetWnd()->GetSafeHwnd();
    // The box fills the 200 by 100 client, giving the before and after pictures something other
    // than background to lose.
    w->AddGraphicItem("red", CUIK_GRAPHICITEM_BOX, RECT{0, 0, 200, 100}, 0, 1, nullptr);
    w->GetGraphicItem(1u)->SetBackColor(RGB(255, 0, 0));
    EXPECT_EQ(view->IsActivatedInTab(), 0) << "no main window";
    // Pending paints must be done before the first picture is taken.
    WinPumpMessages();
    std::vector<COLORREF> before;
    {
        ClientShot shot(h);
        // Every ninth pixel is enough: 12 rows of 23 make 276 samples, read in the same order both
        // times.
        for (int y = 0; y < 100; y += 9)
            for (int x = 0; x < 200; x += 9) before.push_back(shot.At(x, y));
    }
    view->OnFullScreen();
    // GetAncestor names the desktop as parent of a top-level window, where GetParent would not.
    EXPECT_EQ(::GetAncestor(h, GA_PARENT), ::GetDesktopWindow());
    RECT r;
    ::GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    view->OnFullScreen();
    EXPECT_EQ(::GetParent(h), top.GetSafeHwnd());
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, top.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    // The rectangle was read in screen coordinates and both corners mapped into the parent, so it
    // compares directly with the 30, 40, 230, 140 the window was made with.
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.bottom, 140);
    EXPECT_TRUE(::IsWindowVisible(h));
    // Back in its place it is drawn again, as it was before.
    WinPumpMessages();
    std::vector<COLORREF> after;
    {
        ClientShot shot(h);
        for (int y = 0; y < 100; y += 9)
            for (int x = 0; x < 200; x += 9) after.push_back(shot.At(x, y));
    }
    EXPECT_EQ(after, before);
    w->Release();
    view->Release();
}

// ---------------------------------------------------------------- popup menus

// An owner that keeps the commands it receives.
class CommandOwner : public CWnd {
public:
    // Notes the command id from the low word, then lets the base class handle the command as
    // usual.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    std::vector<UINT> commands;
};

// Runs the steps one per idle moment of the menu's loop (each gives the
// loop input, or it would wait for some); a script that runs out closes the
// menu.
void Script(std::vector<std::function<void()>>* steps) {
    // The counter is shared because the lambda outlives this call and may be copied; each copy
    // must go on from the same step.
    auto next = std::make_shared<size_t>(0);
    // The steps are held by pointer, so the caller's vector must stay alive until the script is
    // replaced.
    WinSetModalScript([steps, next](const WinModalState&) -> BOOL {
        if (*next >= steps->size()) return FALSE;
        (*steps)[(*next)++]();
        return TRUE;
    });
}

void PressKey(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
}

class PopupMenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RECT r{100, 100, 300, 200};
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_POPUP | WS_VISIBLE, r.left, r.top, 200, 100,
                                   nullptr, nullptr));
    }
    // The script goes first, since it may point at locals of a finished test. Pausing keeps a
    // playing engine from leaking into the next test.
    void TearDown() override {
        WinSetModalScript({});
        owner.DestroyWindow();
        QzPause();
        WindowTest::TearDown();
    }
    CommandOwner owner;
};

TEST_F(PopupMenuTest, TrackPausesAPlayingEngineWhileTheMenuIsOpen) {
    struct Case {
        const char* name;
        bool playing;
        bool withApp;  // without one the engine itself is asked
    };
    for (const Case& c : {Case{"playing", true, true}, Case{"paused", false, true},
                          Case{"playing, no app", true, false}, Case{"paused, no app", false, false}}) {
        SCOPED_TRACE(c.name);
        // Taking the application out hands back the one installed, which has to be put back before
        // the next case and the teardown. The checks in between are EXPECTs, so a failure cannot
        // skip that.
        CUIKAppServices* installed = c.withApp ? nullptr : SetUIKApp(nullptr);
        if (c.playing)
            QzPlay();
        else
            QzPause();
        owner.commands.clear();
        auto* menu = new CUIKPopupMenu(static_cast<CWnd*>(&owner));
        menu->AddItem("First", 101, FALSE, FALSE, FALSE);
        menu->AddItem("Second", 102, FALSE, FALSE, FALSE);
        // Stays -1 if the script never ran, which a paused engine's 0 could not be mistaken for.
        int playingInside = -1;
        // Nothing is selected when the menu opens: the first Down reaches "First", the second
        // "Second", and Return chooses 102.
        std::vector<std::function<void()>> steps = {[&] {
                                                        playingInside = QzIsPlaying();
                                                        PressKey(VK_DOWN);
                                                    },
                                                    [] { PressKey(VK_DOWN); }, [] { PressKey(VK_RETURN); }};
        Script(&steps);
        EXPECT_EQ(menu->Track(120, 120), 0);
        WinSetModalScript({});
        // A command that was posted reaches the owner only when messages are pumped.
        WinPumpMessages();
        EXPECT_EQ(playingInside, 0) << "the engine does not run behind the menu";
        EXPECT_EQ(QzIsPlaying(), c.playing ? 1 : 0);
        EXPECT_EQ(owner.commands, std::vector<UINT>{102});
        menu->Release();
        if (!c.withApp) SetUIKApp(installed);
    }
}

TEST_F(PopupMenuTest, SubMenusFlagsAndRemoval) {
    WinClearMessageBoxLog();
    auto* menu = new CUIKPopupMenu(static_cast<CWnd*>(&owner));
    EXPECT_EQ(menu->GetClassID(), static_cast<std::uint32_t>(UIK_CLASS_POPUPMENU));
    EXPECT_EQ(menu->AddItem("Grey", 1, FALSE, TRUE, TRUE), 0);
    EXPECT_EQ(menu->AddItem("More", 50, TRUE, FALSE, FALSE), 0);
    EXPECT_EQ(menu->AddItem("Again", 50, TRUE, FALSE, FALSE), -22) << "a sub-menu id already taken";
    EXPECT_EQ(menu->AddSubMenuItem(50, "Off", 2, FALSE, FALSE, TRUE), 0);
    EXPECT_EQ(menu->AddSubMenuItem(50, "Deeper", 60, TRUE, FALSE, FALSE), 0);
    EXPECT_EQ(menu->AddSubMenuItem(60, "Leaf", 3, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(menu->AddSubMenuItem(99, "Nowhere", 4, FALSE, FALSE, FALSE), 0) << "no such parent: nothing, still 0";
    EXPECT_EQ(menu->AddSubMenuSeparator(99), 0);
    EXPECT_EQ(menu->InsertItem(0, "Top", 5, FALSE, FALSE, TRUE), 0);
    EXPECT_EQ(menu->InsertSeparator(1), 0);
    EXPECT_EQ(menu->GetItemCount(), 4) << "Top, separator, Grey, More (a sub-menu counts once)";
    HMENU h = menu->GetMenu()->GetSafeHmenu();
    EXPECT_EQ(::GetMenuItemID(h, 0), 5u) << "inserted at the top";
    // The order is now Top, separator, Grey, More, so Grey has moved from position 0 to 2.
    EXPECT_EQ(::GetMenuItemID(h, 2), 1u);
    EXPECT_NE(::GetMenuState(h, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u) << "the separator goes by position";
    struct Flags {
        UINT id;
        UINT set;
        UINT clear;
    };
    // The same last argument greys an entry made by AddItem, but the sub-menu entry 2 is disabled
    // without being grey.
    const Flags flags[] = {{1, MF_GRAYED | MF_CHECKED, 0},
                           {2, MF_DISABLED, MF_GRAYED & ~MF_DISABLED},
                           {5, MF_DISABLED, MF_CHECKED},
                           {3, 0, MF_DISABLED | MF_CHECKED}};
    for (const Flags& f : flags) {
        // A search by command also goes through sub-menus, so entries 2 and 3 are found from the
        // top menu.
        UINT state = ::GetMenuState(h, f.id, MF_BYCOMMAND);
        // A missing entry answers all bits set, which would pass the check of the set flags, so it
        // has to be ruled out first.
        ASSERT_NE(state, 0xFFFFFFFFu) << f.id;
        EXPECT_EQ(state & f.set, f.set) << f.id;
        EXPECT_EQ(state & f.clear, 0u) << f.id;
    }
    // "Off" and "Deeper"; "Leaf" belongs to the menu below, 60.
    EXPECT_EQ(::GetMenuItemCount(menu->GetSubMenu(50)->GetSafeHmenu()), 2);
    EXPECT_EQ(menu->RemoveItem(5), 0);
    // Removing Top by its id moved the separator to position 0, so this takes the separator and
    // leaves Grey and More.
    EXPECT_EQ(menu->RemoveItemAt(0), 0);
    EXPECT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->RemoveAllItems(), 0);
    EXPECT_EQ(menu->GetItemCount(), 0);
    EXPECT_EQ(menu->GetSubMenu(50), nullptr);
    // Had the clearing kept the old sub-menu ids, this would answer -22 as the duplicate above
    // did.
    EXPECT_EQ(menu->AddItem("More", 50, TRUE, FALSE, FALSE), 0) << "the ids are free again";
    EXPECT_EQ(menu->AddSeparator(), 0);
    EXPECT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->InsertSeparator(0), 0);
    EXPECT_EQ(menu->GetItemCount(), 3);
    EXPECT_NE(::GetMenuState(menu->GetMenu()->GetSafeHmenu(), 0, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    // The streamed text is evaluated only when the check fails, and then the log has a front
    // entry.
    EXPECT_TRUE(WinMessageBoxLog().empty()) << WinMessageBoxLog().front().text;
    menu->Release();

    // Without a menu in use every operation answers -1.
    CUIKPopupMenu none(static_cast<CMenu*>(nullptr));
    EXPECT_EQ(none.AddItem("x", 1, FALSE, FALSE, FALSE), -1);
    EXPECT_EQ(none.AddSeparator(), -1);
    // No script is installed here, so Track must return before it enters a menu loop.
    EXPECT_EQ(none.Track(0, 0), -1);
    EXPECT_EQ(none.GetItemCount(), -1);
    EXPECT_EQ(none.RemoveAllItems(), -1);
}

// A wrapper whose window is missing or not made answers nothing and leaves
// what it is given alone.
TEST(Wrapper, WithoutAWindowItLeavesTheRectangleAlone) {
    CUIKWrapper* bare = new CUIKWrapper;
    CUIKWrapper* unmade = new CUIKFrame;
    for (CUIKWrapper* w : {bare, unmade}) {
        // Four different values, so a write to any side shows.
        RECT r{1, 2, 3, 4};
        w->GetClientRect(&r);
        EXPECT_EQ(CRect(r), CRect(1, 2, 3, 4));
        EXPECT_EQ(w->GetText(), CString(""));
    }
    unmade->Release();
    bare->Release();
}

}  // namespace
