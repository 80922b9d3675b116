// The shortcut source analysis dialog over real parameter elements: one row
// per shortcut with the owner, script and behavior it lies in ("none" where
// there is none), Goto on the current row only, and a source gone in the
// meantime.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "SchematicFixture.h"
#include "model_fixture.h"
#include "mfc/afxcmn.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VScript.h"
#include "schematic/editor/dialogs/ShortcutSourceDialog.h"
#include "uikit/UIKApp.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"

using vtest::App;

namespace {

// Takes the dialog's requests to show a node and appends each to two parallel vectors. Entry i of
// one belongs to entry i of the other, so a test can compare the whole sequence of calls after the
// dialog has closed.
class RecordingShower : public SchematicNodeShower {
public:
    void ShowNode(VNode* node, bool select) override {
        shown.push_back(node);
        selected.push_back(select);
    }
    // Borrowed pointers: the test compares them before it releases the nodes.
    std::vector<VNode*> shown;
    std::vector<bool> selected;
};

// Wraps an engine parameter in a pin object and the pin in a new node. Pin must be constructible
// from a local id and offer SetQzObject. The caller either releases the node or hands it to a
// parent with AddChild.
template <class Pin>
VNode* MakePin(int localId, QzObject* parameter) {
    auto* node = new VNode;
    auto* pin = new Pin(localId);
    node->SetObject(pin);
    pin->SetQzObject(parameter);
    return node;
}

}  // namespace

TEST(ShortcutSource, RowsTellWhereEachShortcutLies) {
    App app;
    QzParameterOut* p = CreateQzParameterOut("Speed", QZPARAM_INTEGER);
    VNode* source = MakePin<VParamOut>(0x4000, p);
    source->GetObject()->SetName("Speed");
    // One shortcut inside behavior "Mover" of script "Walk" owned by "Hero";
    // one on its own.
    QzBeObject* hero = CreateQzBeObject("Hero");
    QzBehavior* engineScript = CreateQzBehavior("Walk");
    engineScript->UseGraph();
    hero->AddScript(engineScript);
    auto* script = new VNode;
    auto* band = new VScript(9);
    script->SetObject(band);
    band->SetQzObject(engineScript);
    band->SetOwner(hero);
    auto* mover = new VNode;
    auto* box = new VBehavior(10);
    mover->SetObject(box);
    box->SetQzObject(CreateQzBehavior("Mover"));
    box->Update();
    script->AddChild(mover);
    VNode* inside = MakePin<VParamLocal>(0x6000, p);
    mover->AddChild(inside);
    // AddChild links the nodes, and SetParent separately tells the pin which box it lies in. The
    // node "alone" gets neither, which is why its row reads "none" three times.
    inside->GetObject()->SetParent(box);
    VNode* alone = MakePin<VParamLocal>(0x6001, p);
    auto* out = static_cast<VParam*>(source->GetObject());
    // The order of these two calls is the order of the rows: inside is row 0, which is selected
    // below, and alone is row 1.
    out->AddShortcut(inside);
    out->AddShortcut(alone);

    RecordingShower shower;
    ShortcutSourceDialog dialog;
    EXPECT_EQ(dialog.SetSource(source), 1);
    dialog.SetVectorWindow(&shower);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::pair<std::string, int>> columns;
    std::vector<COLORREF> listColours;
    // Starts at -1 so that the 0 checked later can come only from the dialog's answer.
    LRESULT doubleClickAnswer = -1;
    std::string sourceName;
    // Runs inside the loop of DoModal. Work is done at the first idle only; without the idleCount
    // test the picture, the double click and the commands could run again. Results go to locals
    // outside the lambda and are checked after the dialog has closed.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        rows = dialog.GetRows();
        char text[64] = {};
        ::GetDlgItemText(s.window, IDC_SC_SHORTCUT_SOURCE, text, sizeof text);
        sourceName = text;
        EXPECT_TRUE(zelktest::MatchesPicture(stest::ShownPicture(s.window), stest::Kept("shortcut-source-two-rows")));
        // If this showed a node after all, the recorder would hold three entries at the end
        // instead of two.
        dialog.Goto();  // no current row: nothing
        HWND list = ::GetDlgItem(s.window, IDC_SC_SHORTCUT_LIST);
        columns = stest::ListColumns(list, 3);
        listColours = {static_cast<COLORREF>(::SendMessage(list, LVM_GETBKCOLOR, 0, 0)),
                       static_cast<COLORREF>(::SendMessage(list, LVM_GETTEXTBKCOLOR, 0, 0))};
        LVITEM state{};
        // The list changes just the bits named in stateMask, so the mask has to name both flags
        // for row 0 to become selected and focused.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        // A list reports a double click to its parent through WM_NOTIFY. The message is built by
        // hand here, with the list's handle and id, so no mouse position is involved.
        NMHDR click{list, IDC_SC_SHORTCUT_LIST, static_cast<UINT>(NM_DBLCLK)};
        doubleClickAnswer = ::SendMessage(s.window, WM_NOTIFY, IDC_SC_SHORTCUT_LIST, reinterpret_cast<LPARAM>(&click));
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDC_SC_SHORTCUT_GOTO, BN_CLICKED), 0);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    dialog.DoModal();
    // The script captures locals by reference, so it is removed before they go out of scope.
    WinSetModalScript({});
    EXPECT_EQ(sourceName, "Speed");
    const std::vector<std::vector<std::string>> expected = {{"Hero", "Walk", "Mover"}, {"none", "none", "none"}};
    EXPECT_EQ(rows, expected);
    const std::vector<std::pair<std::string, int>> expectedColumns = {
        {"Script's owner", 150}, {"Script", 150}, {"Behavior", 150}};
    EXPECT_EQ(columns, expectedColumns);
    EXPECT_EQ(listColours, std::vector<COLORREF>(2, GetUIColor(2)));
    // The double click and the Goto button both show the current row's
    // shortcut, selected.
    EXPECT_EQ(doubleClickAnswer, 0);
    EXPECT_EQ(shower.shown, std::vector<VNode*>(2, inside));
    EXPECT_EQ(shower.selected, std::vector<bool>(2, true));
    // Mover and inside were added under script, so only the root of that tree is released; alone
    // has no parent and needs its own release.
    alone->Release();
    script->Release();
    source->Release();
}

TEST(ShortcutSource, ANodeThatIsNoParameterEndsTheDialogAtOnce) {
    App app;
    VNode* plain = new VNode;
    plain->SetObject(new VBehavior(1));
    ShortcutSourceDialog dialog;
    EXPECT_EQ(dialog.SetSource(plain), 0);
    // Stays false if the modal loop is not entered, since the script would be called from that
    // loop. DoModal has to answer 1 without showing anything.
    bool ran = false;
    WinSetModalScript([&](const WinModalState&) -> BOOL {
        ran = true;
        return FALSE;
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    WinSetModalScript({});
    EXPECT_FALSE(ran);
    plain->Release();
}

TEST(ShortcutSource, GotoAfterTheSourceWentClosesTheDialog) {
    App app;
    // The log is shared between tests, and this one counts its entries.
    WinClearMessageBoxLog();
    QzParameterOut* p = CreateQzParameterOut("Gone", QZPARAM_INTEGER);
    VNode* source = MakePin<VParamOut>(0x4000, p);
    ShortcutSourceDialog dialog;
    ASSERT_EQ(dialog.SetSource(source), 1);
    // One script serves two nested loops. Goto opens a message box while the dialog's own call is
    // still running, and the box's loop calls the script again. The box must be handled before the
    // test for dialogs, or it would be waved through unanswered and Goto would not return.
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::MessageBox) {
            ::SendMessage(::GetDlgItem(s.window, IDOK), BM_CLICK, 0, 0);
            return TRUE;
        }
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        // This is the node's one release; nothing releases it again after the dialog has closed.
        source->Release();
        dialog.Goto();
        return TRUE;
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    WinSetModalScript({});
    const auto boxes = WinMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Shortcut Source has been destroyed, window will be closed");
    // The parameter was created apart from the node, so the test destroys it itself.
    QzDestroyObject(p);
}
