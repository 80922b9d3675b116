// Tree view label editing: the edit control over a label, ended by Enter,
// Escape, losing the focus or TVM_ENDEDITLABELNOW, and started by a click on
// the selected item's label.
#include <chrono>
#include <thread>

#include "treeview_fixture.h"

using namespace tvtest;

// Drives label editing on a tree of two root items and checks the edit control, the notifications
// sent to the parent and the label left behind. Build comes first in each test: it creates the
// tree and empties the notes, so that what is counted later belongs to the edit. The answers map
// then decides what the parent returns when an edit begins or ends. Edits start by message or by
// mouse, and the tests end them by key, focus change, message or deletion of the item.
class TreeEditTest : public TreeTest {
protected:
    HTREEITEM a = nullptr, b = nullptr;
    // The item data 1 and 2 identify the items in notifications, so a newParam of 2 means Bravo.
    // Build clears the notes but not the answers.
    void Build(DWORD style = TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS) {
        MakeTree(style, 200, 200);
        a = Add(TVI_ROOT, "Alpha", 1);
        b = Add(TVI_ROOT, "Bravo", 2);
        WinPumpMessages();
        notes.clear();
    }
    // Replaces the whole text at once without any key messages, so typing cannot itself end the
    // edit.
    static void Type(HWND edit, const char* text) { SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
};

TEST_F(TreeEditTest, EnterEscapeFocusAndEndNowEndTheEditAsTheOwnerAnswers) {
    struct Case {
        const char* how;
        LRESULT answer;      // to TVN_ENDLABELEDIT
        bool textNull;       // what TVN_ENDLABELEDIT carries
        const char* result;  // the label afterwards
    };
    // A label changes only if text is delivered and the owner answers TRUE. Enter with FALSE
    // delivers "x" but keeps "Bravo"; Escape delivers null text, so even TRUE keeps "Bravo".
    const Case cases[] = {
        {"enter", TRUE, false, "x"}, {"enter", FALSE, false, "Bravo"}, {"escape", TRUE, true, "Bravo"},
        {"focus", TRUE, false, "x"}, {"now", TRUE, false, "x"},        {"cancel", TRUE, true, "Bravo"},
    };
    for (const Case& c : cases) {
        Build();
        answers[TVN_ENDLABELEDIT] = [&c](NMHDR*) -> LRESULT { return c.answer; };
        HWND edit = TreeView_EditLabel(tree, b);
        ASSERT_NE(edit, nullptr) << c.how;
        EXPECT_EQ(TreeView_GetEditControl(tree), edit);
        EXPECT_EQ(GetParent(edit), tree);
        EXPECT_EQ(GetFocus(), edit);
        char cls[32] = {};
        GetClassName(edit, cls, sizeof cls);
        EXPECT_STREQ(cls, "Edit");
        char text[32] = {};
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(text, "Bravo");
        EXPECT_EQ(TreeView_GetSelection(tree), b);  // editing selects the item
        Type(edit, "x");
        std::string how = c.how;
        if (how == "enter") SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
        if (how == "escape") SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        if (how == "focus") SetFocus(top);
        if (how == "now") TreeView_EndEditLabelNow(tree, FALSE);
        if (how == "cancel") TreeView_EndEditLabelNow(tree, TRUE);
        // No messages are pumped before this check: the edit must already be gone when the ending
        // call returns.
        EXPECT_FALSE(IsWindow(edit)) << c.how;
        EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
        auto begin = Of(TVN_BEGINLABELEDIT);
        auto end = Of(TVN_ENDLABELEDIT);
        ASSERT_EQ(begin.size(), 1u);
        ASSERT_EQ(end.size(), 1u) << c.how;
        // Of has already matched the named constant, so this pins its numeric value.
        EXPECT_EQ(begin[0].code, static_cast<UINT>(-410));
        EXPECT_EQ(begin[0].text, "Bravo");
        EXPECT_EQ(begin[0].newItem, b);
        EXPECT_EQ(begin[0].newParam, 2);
        EXPECT_EQ(end[0].code, static_cast<UINT>(-411));
        EXPECT_EQ(end[0].newItem, b);
        EXPECT_EQ(end[0].textNull, c.textNull) << c.how;
        if (!c.textNull) {
            EXPECT_EQ(end[0].text, "x");
        }
        EXPECT_EQ(Text(b), c.result) << c.how;
        // The popup lasts for the whole test, so each case removes its own tree and answers before
        // the next Build.
        DestroyWindow(tree);
        answers.clear();
    }
}

TEST_F(TreeEditTest, TheOwnerMayRefuseToStartAnEdit) {
    Build();
    // TRUE refuses here, the reverse of TVN_ENDLABELEDIT, where TRUE accepts the new text.
    answers[TVN_BEGINLABELEDIT] = [](NMHDR*) -> LRESULT { return TRUE; };
    EXPECT_EQ(TreeView_EditLabel(tree, a), nullptr);
    EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
    EXPECT_EQ(Of(TVN_ENDLABELEDIT).size(), 0u);
    EXPECT_EQ(TreeView_EditLabel(tree, nullptr), nullptr);
    EXPECT_FALSE(TreeView_EndEditLabelNow(tree, FALSE));  // nothing to end
}

TEST_F(TreeEditTest, DeletingTheEditedItemCancelsTheEdit) {
    Build();
    HWND edit = TreeView_EditLabel(tree, a);
    ASSERT_NE(edit, nullptr);
    // The owner still gets one end notification, with null text as for any cancelled edit.
    TreeView_DeleteItem(tree, a);
    EXPECT_FALSE(IsWindow(edit));
    auto end = Of(TVN_ENDLABELEDIT);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(end[0].textNull);
}

TEST_F(TreeEditTest, AClickOnTheSelectedLabelStartsAnEditAfterTheDoubleClickTime) {
    UINT usual = GetDoubleClickTime();
    SetDoubleClickTime(150);  // keeps the waits short
    Build();
    POINT p = LabelCentre(b);
    Click(p.x, p.y);  // selects
    EXPECT_EQ(TreeView_GetSelection(tree), b);
    // Waiting 150 + 20 ms keeps the next click from pairing with this one as a double click.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 20));
    notes.clear();
    Click(p.x, p.y);  // on the selected label
    // The edit must not open at once, as the click could still be the first half of a double
    // click.
    EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
    // Allows three double-click times, 450 ms here; pumping on each turn lets the delayed start
    // run.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetDoubleClickTime() * 3);
    while (!TreeView_GetEditControl(tree) && std::chrono::steady_clock::now() < until) {
        WinPumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(TreeView_GetEditControl(tree), nullptr);
    EXPECT_EQ(Of(TVN_BEGINLABELEDIT).size(), 1u);
    // Without TVS_EDITLABELS the same clicks only select.
    DestroyWindow(tree);
    Build(TVS_HASBUTTONS | TVS_LINESATROOT);
    p = LabelCentre(b);
    Click(p.x, p.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 20));
    Click(p.x, p.y);
    // Outlasts the delay after which an edit would have opened, so that its absence means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 20));
    WinPumpMessages();
    EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
    // The double-click time is not part of the fixture, so it has to be put back by hand.
    SetDoubleClickTime(usual);
}
