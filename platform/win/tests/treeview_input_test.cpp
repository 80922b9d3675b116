// Tree view input: injected clicks on buttons and items, double and right
// clicks, drags, the keyboard, type-ahead, focus, and the selection's
// notifications.
#include <chrono>
#include <thread>

#include "treeview_fixture.h"

using namespace tvtest;

namespace {

// A tree with buttons at the root: A (A1, A2 (A21)), B, C.
struct Sample {
    // The digits follow the nesting: a1 and a2 are children of a, and a21 is a child of a2. The
    // handles belong to one tree window and mean nothing once it is destroyed, so a rebuilt tree
    // needs a new set.
    HTREEITEM a, a1, a2, a21, b, c;
};

}  // namespace

// Fixture for tests that drive the tree with injected mouse and keyboard input. A test that reads
// s calls Build first; Build leaves notes empty, so what a test finds there comes from its own
// input.
class TreeInputTest : public TreeTest {
protected:
    Sample s{};
    // Makes the six items with every branch closed. Each item data value echoes the label (A21
    // carries 121), so a notification's newParam or oldParam shows which item it is about.
    void Build(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT) {
        MakeTree(style, 200, 200);
        s.a = Add(TVI_ROOT, "A", 1);
        s.a1 = Add(s.a, "A1", 11);
        s.a2 = Add(s.a, "A2", 12);
        s.a21 = Add(s.a2, "A21", 121);
        s.b = Add(TVI_ROOT, "B", 2);
        s.c = Add(TVI_ROOT, "C", 3);
        // Messages left over from creating the window are handled before notes is emptied;
        // otherwise their notifications would turn up in the test's first check.
        WinPumpMessages();
        notes.clear();
    }
    // The middle of an item's button (its own indent column).
    POINT Button(HTREEITEM h) {
        RECT r{};
        // FALSE asks for the whole row, not just the label; only its top and bottom are used.
        EXPECT_TRUE(TreeView_GetItemRect(tree, h, &r, FALSE));
        int indent = static_cast<int>(TreeView_GetIndent(tree));
        int depth = 0;
        // The number of ancestors gives the button's column. A21 has two, so with an indent of 19
        // its button centre is at x = 2 * 19 + 9 = 47. This holds for trees with TVS_LINESATROOT,
        // where root items have a column of their own.
        for (HTREEITEM p = TreeView_GetParent(tree, h); p; p = TreeView_GetParent(tree, p)) ++depth;
        return POINT{depth * indent + indent / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(TreeInputTest, TwoClicksOnAButtonExpandThenCollapse) {
    Build();
    POINT p = Button(s.a);
    TVHITTESTINFO ht{p, 0, nullptr};
    // These two checks stop the test if the computed point misses the button, since the clicks
    // below would then prove nothing about buttons.
    ASSERT_EQ(TreeView_HitTest(tree, &ht), s.a);
    ASSERT_EQ(ht.flags, TVHT_ONITEMBUTTON);
    Click(p.x, p.y);
    Click(p.x, p.y);  // the second arrives as a double click
    auto expanded = Of(TVN_ITEMEXPANDED);
    ASSERT_EQ(expanded.size(), 2u);
    // The codes are negative numbers kept in an unsigned field, hence the cast before comparing.
    EXPECT_EQ(expanded[0].code, static_cast<UINT>(-406));
    EXPECT_EQ(expanded[0].action, TVE_EXPAND);
    EXPECT_EQ(expanded[1].action, TVE_COLLAPSE);
    EXPECT_EQ(expanded[0].newItem, s.a);
    EXPECT_EQ(expanded[0].newParam, 1);
    // NM_SETFOCUS comes once, because the second click finds the focus already there. No NM_CLICK
    // and no selection change appears: the button takes the clicks for itself.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, TVN_ITEMEXPANDING,
                                          TVN_ITEMEXPANDED}));
    EXPECT_EQ(Shown(), "A B C");
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);  // a button does not select
}

TEST_F(TreeInputTest, AClickOnAnItemTellsTheClickThenMovesTheSelection) {
    Build();
    POINT b = LabelCentre(s.b);
    Click(b.x, b.y);
    // NM_CLICK comes before the selection moves, and that order is what lets the owner's answer
    // further down stop the move.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}));
    auto changed = Of(TVN_SELCHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].action, TVC_BYMOUSE);
    EXPECT_EQ(changed[0].newItem, s.b);
    EXPECT_EQ(changed[0].oldItem, nullptr);
    EXPECT_EQ(changed[0].newState & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(TreeView_GetSelection(tree), s.b);
    // An owner answering NM_CLICK keeps the selection where it is.
    answers[NM_CLICK] = [](NMHDR*) -> LRESULT { return TRUE; };
    notes.clear();
    POINT c = LabelCentre(s.c);
    Click(c.x, c.y);
    // The tree already has the focus, so NM_SETFOCUS is not repeated, and the nonzero answer ends
    // the handling before TVN_SELCHANGING.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK}));
    EXPECT_EQ(TreeView_GetSelection(tree), s.b);
    // A click beside the items is still a click.
    answers.clear();
    notes.clear();
    Click(150, 190);
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK}));
}

TEST_F(TreeInputTest, ADoubleClickOnALabelTogglesUnlessTheOwnerAnswers) {
    Build();
    POINT a = LabelCentre(s.a);
    Click(a.x, a.y);
    Click(a.x, a.y);
    // The first click selects A. The second arrives as NM_DBLCLK in place of a second NM_CLICK,
    // finds A already selected and so goes straight to opening it.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED, NM_DBLCLK,
                                          TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(Shown(), "A A1 A2 B C");
    answers[NM_DBLCLK] = [](NMHDR*) -> LRESULT { return TRUE; };
    // Waiting out the double click time makes the next click the start of a new pair. Without the
    // pause it could be joined to the clicks above, and the codes expected below would not match.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 20));
    notes.clear();
    Click(a.x, a.y);
    Click(a.x, a.y);
    // A is still selected, so no selection change is told, and the nonzero answer to NM_DBLCLK
    // leaves the branch open instead of toggling it shut.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_CLICK, NM_DBLCLK}));
    EXPECT_EQ(Shown(), "A A1 A2 B C");
}

TEST_F(TreeInputTest, RightClicksTellTheOwnerThenAskForTheContextMenu) {
    Build();
    POINT b = LabelCentre(s.b);
    // The last argument picks the button: 2 is the right one.
    Click(b.x, b.y, 2);
    // ASSERT, because notes[2] is read next and must exist.
    ASSERT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, NM_RCLICK, kContextMenu}));
    // The context menu position is told in screen coordinates, so the client point is converted
    // before the comparison.
    POINT screen = Screen(b.x, b.y);
    EXPECT_EQ(notes[2].drag.x, screen.x);
    EXPECT_EQ(notes[2].drag.y, screen.y);
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
    answers[NM_RCLICK] = [](NMHDR*) -> LRESULT { return TRUE; };
    notes.clear();
    Click(150, 190, 2);
    // The nonzero answer to NM_RCLICK keeps the context menu request from being sent. The click
    // lies beside the items, which shows that NM_RCLICK does not need an item under it.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_RCLICK}));
}

TEST_F(TreeInputTest, PressingAnItemAndMovingAwayBeginsADrag) {
    // One press, move and release: button is 1 for left or 2 for right, and told lists the codes
    // expected in order.
    struct Case {
        DWORD style;
        int button;
        std::vector<UINT> told;
    };
    const Case cases[] = {
        {TVS_HASBUTTONS, 1, {NM_SETFOCUS, TVN_BEGINDRAG}},
        {TVS_HASBUTTONS, 2, {NM_SETFOCUS, TVN_BEGINRDRAG}},
        {TVS_HASBUTTONS | TVS_DISABLEDRAGDROP, 1, {NM_SETFOCUS, NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}},
    };
    for (const Case& c : cases) {
        Build(c.style);
        POINT p = LabelCentre(s.c);
        POINT from = Screen(p.x, p.y);
        // The press, the move and the release are injected separately so that the button is still
        // down while the mouse moves.
        WinInjectMouse(from.x, from.y, c.button, true);
        // Button 0 stands for a plain move. With TVS_DISABLEDRAGDROP the same movement ends as an
        // ordinary click that selects the item.
        WinInjectMouse(from.x + 30, from.y + 3, 0, false);
        WinInjectMouse(from.x + 30, from.y + 3, c.button, false);
        WinPumpMessages();
        EXPECT_EQ(Codes(), c.told) << "style " << c.style << " button " << c.button;
        // The two drag cases expect two codes and the disabled one expects four, so the size tells
        // them apart.
        if (c.told.size() == 2) {
            EXPECT_EQ(notes[1].newItem, s.c);
            EXPECT_EQ(notes[1].newParam, 3);
            // The drag point is where the button went down, in client coordinates, not the place
            // 30 pixels away where the mouse ended up.
            EXPECT_EQ(notes[1].drag.x, p.x);
            EXPECT_EQ(notes[1].drag.y, p.y);
            EXPECT_EQ(TreeView_GetSelection(tree), nullptr);  // a drag leaves the selection alone
        }
        // Each case builds its own tree. The focus goes back to the top window so that the next
        // press must move it again and NM_SETFOCUS is told anew.
        DestroyWindow(tree);
        SetFocus(top);
        WinPumpMessages();
    }
}

TEST_F(TreeInputTest, KeysMoveOpenAndCloseAndAreToldFirst) {
    Build();
    SetFocus(tree);
    WinPumpMessages();
    // One key and the state after it: the selected item's text and the rows on show.
    struct Step {
        int vk;
        const char* caret;
        const char* shown;
    };
    // The steps run on one tree, each starting where the last one stopped, so a row cannot be
    // moved or dropped alone. All six rows fit in the window, which is why VK_NEXT goes from A
    // straight to C. VK_SUBTRACT finds A already closed and changes nothing.
    const Step steps[] = {
        {VK_DOWN, "A", "A B C"},  // nothing selected: the first row
        {VK_DOWN, "B", "A B C"},
        {VK_UP, "A", "A B C"},
        {VK_RIGHT, "A", "A A1 A2 B C"},   // opens
        {VK_RIGHT, "A1", "A A1 A2 B C"},  // then goes in
        {VK_DOWN, "A2", "A A1 A2 B C"},
        {VK_ADD, "A2", "A A1 A2 A21 B C"},
        {VK_END, "C", "A A1 A2 A21 B C"},
        {VK_HOME, "A", "A A1 A2 A21 B C"},
        {VK_NEXT, "C", "A A1 A2 A21 B C"},
        {VK_PRIOR, "A", "A A1 A2 A21 B C"},
        {VK_DOWN, "A1", "A A1 A2 A21 B C"},
        {VK_LEFT, "A", "A A1 A2 A21 B C"},  // to the parent
        {VK_LEFT, "A", "A B C"},            // then closes
        {VK_SUBTRACT, "A", "A B C"},
        {VK_MULTIPLY, "A", "A A1 A2 A21 B C"},  // the whole branch
        {VK_DOWN, "A1", "A A1 A2 A21 B C"},
        {VK_BACK, "A", "A A1 A2 A21 B C"},
    };
    for (const Step& st : steps) {
        notes.clear();
        Key(st.vk);
        ASSERT_FALSE(notes.empty());
        // TVN_KEYDOWN must be the first note, ahead of any change of selection or expansion the
        // key causes.
        EXPECT_EQ(notes[0].code, static_cast<UINT>(-412));
        EXPECT_EQ(notes[0].vkey, st.vk);
        EXPECT_EQ(Text(TreeView_GetSelection(tree)), st.caret) << "key " << st.vk;
        EXPECT_EQ(Shown(), st.shown) << "key " << st.vk;
        // Keys that leave the selection alone give no TVN_SELCHANGED, and the loop then checks
        // nothing.
        for (const Note& n : Of(TVN_SELCHANGED)) EXPECT_EQ(n.action, TVC_BYKEYBOARD);
    }
    // Enter is passed on as NM_RETURN.
    notes.clear();
    Key(VK_RETURN);
    EXPECT_EQ(Codes({NM_CUSTOMDRAW, TVN_KEYDOWN}), (std::vector<UINT>{NM_RETURN}));
}

TEST_F(TreeInputTest, TypingSelectsTheNextItemStartingWithTheLetters) {
    MakeTree(TVS_HASBUTTONS, 200, 200);
    Add(TVI_ROOT, "apple");
    Add(TVI_ROOT, "Banana");
    HTREEITEM cherry = Add(TVI_ROOT, "cherry");
    HTREEITEM cranberry = Add(TVI_ROOT, "Cranberry");
    // The characters are sent straight to the tree, so no TVN_KEYDOWN is involved until the last
    // part of the test.
    SendMessage(tree, WM_CHAR, 'c', 0);
    EXPECT_EQ(TreeView_GetSelection(tree), cherry);
    // The letter extends the search to "cR" and matches Cranberry without regard to case. Taken
    // alone, R would match none of the four items.
    SendMessage(tree, WM_CHAR, 'R', 0);
    EXPECT_EQ(TreeView_GetSelection(tree), cranberry);
    char search[16] = {};
    // The returned length leaves out the terminating null, and the text keeps the letters as they
    // were typed.
    EXPECT_EQ(SendMessage(tree, TVM_GETISEARCHSTRING, 0, reinterpret_cast<LPARAM>(search)), 2);
    EXPECT_STREQ(search, "cR");
    // An owner answering TVN_KEYDOWN keeps the key out of the search.
    answers[TVN_KEYDOWN] = [](NMHDR*) -> LRESULT { return TRUE; };
    TreeView_SelectItem(tree, cherry);
    // The refused key press is followed by its character. Had the search accepted it, the
    // selection would have moved to apple, or to Cranberry if the letter were added to "cR";
    // staying on cherry shows it was dropped.
    SendMessage(tree, WM_KEYDOWN, 'A', 0);
    SendMessage(tree, WM_CHAR, 'a', 0);
    EXPECT_EQ(TreeView_GetSelection(tree), cherry);
}

TEST_F(TreeInputTest, SelectingByMessageTellsBothItemsAndMayBeRefused) {
    Build();
    // B is selected first so that the next change has an old item to report.
    TreeView_SelectItem(tree, s.b);
    notes.clear();
    EXPECT_TRUE(TreeView_SelectItem(tree, s.a21));  // its parents open to show it
    auto changing = Of(TVN_SELCHANGING);
    auto changed = Of(TVN_SELCHANGED);
    ASSERT_EQ(changing.size(), 1u);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changing[0].action, TVC_UNKNOWN);
    EXPECT_EQ(changing[0].oldItem, s.b);
    EXPECT_EQ(changing[0].newItem, s.a21);
    EXPECT_EQ(changing[0].oldParam, 2);
    EXPECT_EQ(changing[0].newParam, 121);
    // Both states are taken after the move: in TVN_SELCHANGED the old item has already lost
    // TVIS_SELECTED and the new one has it.
    EXPECT_EQ(changed[0].oldState & TVIS_SELECTED, 0u);
    EXPECT_EQ(changed[0].newState & TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(Shown(), "A A1 A2 A21 B C");
    EXPECT_EQ(TreeView_GetItemState(tree, s.b, TVIS_SELECTED), 0u);
    // Selecting it again tells nothing.
    notes.clear();
    EXPECT_TRUE(TreeView_SelectItem(tree, s.a21));
    EXPECT_TRUE(Codes().empty());
    // Collapsing a branch that holds the selection moves it to the branch.
    TreeView_Expand(tree, s.a, TVE_COLLAPSE);
    EXPECT_EQ(TreeView_GetSelection(tree), s.a);
    // The owner may refuse a change.
    answers[TVN_SELCHANGING] = [](NMHDR*) -> LRESULT { return TRUE; };
    EXPECT_FALSE(TreeView_SelectItem(tree, s.c));
    EXPECT_EQ(TreeView_GetSelection(tree), s.a);
    // A handle the tree does not know and a code that TreeView_Select does not know both give
    // FALSE.
    EXPECT_FALSE(TreeView_SelectItem(tree, reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0xABCDEF))));
    EXPECT_FALSE(TreeView_Select(tree, s.c, 0x55));
}

TEST_F(TreeInputTest, FocusIsToldAndAnOwnerMayDestroyTheTreeWhileTold) {
    Build();
    SetFocus(tree);
    SetFocus(top);
    // The focus messages are sent, not posted, so the notes are complete without pumping.
    EXPECT_EQ(Codes(), (std::vector<UINT>{NM_SETFOCUS, NM_KILLFOCUS}));
    // Destroying the control from inside a notification ends the handling cleanly.
    answers[TVN_SELCHANGED] = [this](NMHDR*) -> LRESULT {
        DestroyWindow(tree);
        return 0;
    };
    TreeView_SelectItem(tree, s.b);
    // The selection call above was still running when its notification destroyed the window, so
    // the control has to return through its own code without using the window again.
    EXPECT_FALSE(IsWindow(tree));
    WinPumpMessages();
}
