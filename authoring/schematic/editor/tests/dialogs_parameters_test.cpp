// The edit parameter and behavior parameters dialogs over real engine
// parameters, with a small edit panel standing in for the parameter types'
// panels: it records the messages it is sent (1229, 1227, 1225, 1226) and
// asks its dialog for a new layout (1233) when told to grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "blocks/Blocks.h"
#include "model_fixture.h"
#include "schematic/editor/dialogs/BehaviorParametersDialog.h"
#include "host/EditParameterDialog.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"

using vtest::App;
using vtest::TypeIndex;

namespace {

// What every test panel heard, by window.
struct PanelLog {
    // In order of arrival: the messages 1225 to 1229 and WM_KEYDOWN. Other messages are not kept.
    std::vector<UINT> messages;
    // The parameter that came with the latest 1227, or null before the first.
    QzParameterOut* shown = nullptr;
    // The key by which TestPanelProc finds the log of the window it is called for.
    HWND window = nullptr;
};
// Points at the running fixture's logs, since a window procedure and a panel function have no
// object to keep them in. TestPanelProc uses it unchecked, so it must be set for as long as a test
// panel can receive messages.
std::vector<PanelLog>* thePanels = nullptr;
// WM_USER + 77 is 1101, outside the recorded range, so telling a panel to grow never appears in
// its log.
constexpr UINT kGrow = WM_USER + 77;
// The id of the static control that carries the parameter's name; tests use it to read the caption
// and to post a key to a child of the panel.
constexpr int kCaptionId = 2;

// Records for the tests and then leaves the default handling to DefWindowProc. A window without a
// log, such as a panel still being created, passes the loop untouched.
LRESULT CALLBACK TestPanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    for (PanelLog& log : *thePanels) {
        if (log.window != hwnd) continue;
        // The range also takes in 1228, which no test expects, so an unexpected one would make the
        // comparison of the lists fail.
        if ((message >= 1225 && message <= 1229) || message == WM_KEYDOWN) log.messages.push_back(message);
        if (message == 1227) log.shown = reinterpret_cast<QzParameterOut*>(lParam);
        // Grows from 150 x 30 to 200 x 80 in place, then asks the parent for a new layout. Both
        // calls are synchronous, so the dialog has handled 1233 by the time kGrow returns to its
        // sender.
        if (message == kGrow) {
            ::SetWindowPos(hwnd, nullptr, 0, 0, 200, 80, SWP_NOMOVE | SWP_NOZORDER);
            ::SendMessage(::GetParent(hwnd), 1233, 0, 0);
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// The panel captions itself with the parameter's name, as the types' panels do.
HWND MakeTestPanel(QzParameterOut* parameter, HWND parent, int) {
    // A static initialiser runs once, so the window class is registered by the first panel and
    // shared by those of later tests.
    static ATOM atom = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = TestPanelProc;
        wc.lpszClassName = "SchematicTestPanel";
        return ::RegisterClass(&wc);
    }();
    // Made without WS_VISIBLE: the panel appears only when the dialog shows it, which lets the
    // tests tell a made panel from a shown one.
    HWND panel =
        ::CreateWindowEx(0, MAKEINTATOM(atom), "panel", WS_CHILD, 0, 0, 150, 30, parent, nullptr, nullptr, nullptr);
    // The caption second: only the first child's class name is compared
    // with its case.
    ::CreateWindowEx(0, "STATIC", "unit", WS_CHILD | WS_VISIBLE, 100, 0, 50, 14, panel, nullptr, nullptr, nullptr);
    ::CreateWindowEx(0, "STATIC", parameter && parameter->GetName() ? parameter->GetName() : "", WS_CHILD | WS_VISIBLE,
                     0, 0, 100, 14, panel, reinterpret_cast<HMENU>(kCaptionId), nullptr, nullptr);
    // The log is added only now that the window exists, so messages sent during creation are not
    // in it. Logs stand in the order of creation, which the tests rely on when they index
    // `panels`.
    PanelLog log;
    log.window = panel;
    thePanels->push_back(log);
    return panel;
}

// The Integer and Float types make test panels for the fixture's lifetime.
class ParameterDialogs : public ::testing::Test {
protected:
    // The pointer is set first, so that no panel can be made before there is a place for its log.
    void SetUp() override {
        thePanels = &panels;
        for (const char* name : {"Integer", "Float"}) UseTestPanel(TypeIndex(name));
    }
    // Replaces the panel function in the type description held by the parameter manager. The
    // change outlasts the test unless TearDown undoes it.
    void UseTestPanel(int type) {
        QZ_PARAMETER_TYPE* t = QzGetParameterManager()->GetParameterTypeDescription(type);
        ASSERT_NE(t, nullptr);
        // Saved only the first time. On a second call for the same type UIFunction is already
        // MakeTestPanel, and saving that would lose the original.
        if (!saved.count(t)) saved[t] = t->UIFunction;
        t->UIFunction = reinterpret_cast<QZ_PARAMETERUIFUNCTION>(&MakeTestPanel);
    }
    // Puts the original panel functions back, drops the script, which may refer to local variables
    // of the finished test, and only then takes the logs away.
    void TearDown() override {
        for (auto& [type, function] : saved) type->UIFunction = function;
        WinSetModalScript({});
        thePanels = nullptr;
    }
    // Arranges one run of the next DoModal: at the dialog's first idle `act` is called, if there
    // is one, and then `button` is clicked. With 0 for `button` nothing is clicked and the dialog
    // stays open. Variables captured by reference in `act` must outlive DoModal.
    void Run(const std::function<void(HWND)>& act, UINT button) {
        WinSetModalScript([act, button](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            if (act) act(s.window);
            if (button) ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return TRUE;
        });
    }
    // Declared first, so it is constructed before the other members and before SetUp looks up
    // types, and is destroyed last.
    App app;
    std::vector<PanelLog> panels;
    // The original panel function of each type that UseTestPanel has changed.
    std::map<QZ_PARAMETER_TYPE*, QZ_PARAMETERUIFUNCTION> saved;
};

// IsWindowVisible also needs the parents to be visible, so this gives an answer about a control
// only while its dialog is on the screen.
bool Visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != 0; }

// A behavior whose two integer inputs, "a" and "b", are fed by locals.
QzBehavior* TwoFedInputs(const char* name) {
    QzBehavior* behavior = CreateQzBehavior(name);
    // Each local bears the name of the input it feeds, and its Integer type gives it a test panel.
    for (const char* input : {"a", "b"})
        behavior->CreateInputParameter(input, QZPARAM_INTEGER)
            ->SetDirectSource(CreateQzParameterLocal(input, QZPARAM_INTEGER));
    return behavior;
}

}  // namespace

TEST_F(ParameterDialogs, ALocalsNewTypeIsAppliedAtOnceEvenWhenCancelled) {
    const int real = TypeIndex("Float"), integer = TypeIndex("Integer");
    QzParameterLocal* local = CreateQzParameterLocal("Speed", real);
    EditParameterDialog dialog;
    dialog.SetParameterLocal(local);
    // No type has the index -1, so the check below fails if the script never ran.
    int typeDuringDialog = -1;
    Run(
        [&](HWND d) {
            // Entries are found by their item data, which holds the type index, and not by
            // position. CB_SETCURSEL does not notify the parent, so the selection change has to be
            // sent by hand afterwards.
            HWND combo = ::GetDlgItem(d, IDC_SC_PARAM_TYPE_COMBO);
            const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i)
                if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == integer)
                    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_SC_PARAM_TYPE_COMBO, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo));
            ::SendMessage(d, WM_NULL, 0, 0);  // the next message applies it
            // Read while the dialog is still open, which shows that the parameter changed before
            // any button was pressed.
            typeDuringDialog = local->GetType();
        },
        IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(typeDuringDialog, integer);
    // Cancel does not put the old type back.
    EXPECT_EQ(local->GetType(), integer);
    EXPECT_EQ(dialog.GetType(), integer);
    // The first panel was dropped and replaced by one of the new type.
    ASSERT_EQ(panels.size(), 2u);
    // Neither list has 1225, the message that OK adds in the tests below: a replaced panel and a
    // cancelled one both go straight to 1226.
    EXPECT_EQ(panels[0].messages, (std::vector<UINT>{1229, 1227, 1226}));
    EXPECT_EQ(panels[1].messages, (std::vector<UINT>{1229, 1227, 1226}));
    EXPECT_EQ(panels[1].shown, local);
    QzDestroyObject(local);
}

TEST_F(ParameterDialogs, AnInputHasNoValueRowAndOkStoresAnOutputsValue) {
    QzBehavior* owner = CreateQzBehavior("owner");
    QzParameterIn* in = owner->CreateInputParameter("Count In", QZPARAM_INTEGER);
    struct Row {
        bool valueRow;
        std::string name;
    } input{}, output{};
    {
        EditParameterDialog dialog;
        dialog.SetParameterIn(in);
        Run(
            [&](HWND d) {
                // True if either the label or a panel is there, so the expected false means that
                // both are missing.
                input.valueRow = Visible(d, IDC_SC_PARAM_VALUE_LABEL) || dialog.GetValueEditor();
                char text[64] = {};
                ::GetDlgItemText(d, IDC_SC_PARAM_NAME_EDIT, text, sizeof text);
                input.name = text;
            },
            IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_FALSE(input.valueRow);
        EXPECT_EQ(input.name, "Count In");
        // The Integer type would have made a test panel, so an empty log shows that the dialog
        // never asked for one.
        EXPECT_TRUE(panels.empty());
    }
    QzParameterOut* out = owner->CreateOutputParameter("Count", QZPARAM_INTEGER);
    int value = 12;
    out->SetValue(&value, sizeof value);
    EditParameterDialog dialog;
    dialog.SetParameter(out);
    Run(
        [&](HWND d) {
            char text[64] = {};
            ::GetDlgItemText(d, IDC_SC_PARAM_NAME_EDIT, text, sizeof text);
            output.name = text;
            ::SetDlgItemText(d, IDC_SC_PARAM_NAME_EDIT, "Total");
        },
        IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(output.name, "Count");
    // The new name is handed back by the dialog object.
    EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetName())), "Total");
    // The test panel never changes the parameter, so the text is still the 12 set above.
    EXPECT_EQ(dialog.GetValueText(), "12");
    ASSERT_EQ(panels.size(), 1u);
    // Opening sends 1229 and 1227; OK adds 1225 before the final 1226.
    EXPECT_EQ(panels[0].messages, (std::vector<UINT>{1229, 1227, 1225, 1226}));
    QzDestroyObject(owner);
}

// The fixture replaces only the Integer and Float panels, so the String type keeps its own here.
// Of the 1000 characters set, the first 255 come back.
TEST_F(ParameterDialogs, TheValueTextIsBoundedTo255Characters) {
    QzParameterOut* text = CreateQzParameterOut("long", "String");
    ASSERT_NE(text, nullptr);
    std::string value(1000, 'a');
    text->SetStringValue(value.data());
    EditParameterDialog dialog;
    dialog.SetParameter(text);
    Run(nullptr, IDCANCEL);
    dialog.DoModal();
    EXPECT_EQ(dialog.GetValueText(), std::string(255, 'a'));
    QzDestroyObject(text);
}

TEST_F(ParameterDialogs, TheTargetComesFirstAndBehaviorOutputsGetNoPanel) {
    QzBehavior* feeder = CreateQzBehavior("feeder");
    QzParameterOut* fed = feeder->CreateOutputParameter("out", QZPARAM_INTEGER);
    QzBehavior* behavior = CreateQzBehavior("edited");
    // Makes the behavior targetable and then switches its target on; the target parameter checked
    // next is the one the dialog must put first.
    behavior->SetAsTargetable(1);
    ASSERT_EQ(behavior->UseTarget(1), QZ_OK);
    ASSERT_NE(behavior->GetTargetParameter(), nullptr);
    const int targetType = behavior->GetTargetParameter()->GetType();
    // The target's type is not among the two the fixture changes. Without this its usual panel
    // would be made and the count of logged panels would be wrong.
    UseTestPanel(targetType);
    QzParameterIn* byLocal = behavior->CreateInputParameter("by local", QZPARAM_INTEGER);
    QzParameterIn* byBehavior = behavior->CreateInputParameter("by behavior", QZPARAM_INTEGER);
    QzParameterLocal* local = CreateQzParameterLocal("local", QZPARAM_INTEGER);
    ASSERT_EQ(byLocal->SetDirectSource(local), QZ_OK);
    // Fed by the output of another behavior instead of a local: this is the input that must get no
    // panel.
    ASSERT_EQ(byBehavior->SetDirectSource(fed), QZ_OK);
    QzParameterLocal* targetSource = CreateQzParameterLocal("target value", targetType);
    ASSERT_EQ(behavior->GetTargetParameter()->SetDirectSource(targetSource), QZ_OK);

    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), 0, 0);
    // One entry for each parameter in the dialog's order: the target, "by local", "by behavior". A
    // null handle stands for a parameter without a panel.
    std::vector<bool> made;
    int separatorTop = -1, secondPanelTop = -1, firstPanelBottom = -1;
    std::string title;
    Run(
        [&](HWND d) {
            for (HWND p : dialog.GetPanels()) made.push_back(p != nullptr);
            RECT s, first, second;
            ::GetWindowRect(dialog.GetSeparator(), &s);
            ::GetWindowRect(dialog.GetPanels()[0], &first);
            ::GetWindowRect(dialog.GetPanels()[1], &second);
            // A hidden separator gives -1, which fails the comparison with the first panel's
            // bottom below.
            separatorTop = ::IsWindowVisible(dialog.GetSeparator()) ? s.top : -1;
            firstPanelBottom = first.bottom;
            secondPanelTop = second.top;
            char text[128] = {};
            ::GetWindowText(d, text, sizeof text);
            title = text;
        },
        IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Edit behavior <edited> parameters");
    EXPECT_EQ(made, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(panels.size(), 2u);
    // A panel is given the source that holds the value, not the input that reads it.
    EXPECT_EQ(panels[0].shown, targetSource);
    EXPECT_EQ(panels[1].shown, local);
    // With OK this dialog sends 1225 but no 1226, unlike the edit parameter dialog.
    EXPECT_EQ(panels[1].messages, (std::vector<UINT>{1229, 1227, 1225}));
    // Panels touch: the second starts at the pixel row where the first one ends.
    EXPECT_EQ(secondPanelTop, firstPanelBottom);
    // The separator may overlap the last pixel row of the target's panel but may not lie higher.
    EXPECT_GE(separatorTop, firstPanelBottom - 1);
    QzDestroyObject(behavior);
    QzDestroyObject(feeder);
}

// The only input is fed by another behavior, so there is nothing to edit in either case.
TEST_F(ParameterDialogs, AnEmptyStackClosesWithOkOnlyWhenAsked) {
    QzBehavior* feeder = CreateQzBehavior("feeder");
    QzParameterOut* fed = feeder->CreateOutputParameter("out", QZPARAM_INTEGER);
    QzBehavior* behavior = CreateQzBehavior("all fed");
    ASSERT_EQ(behavior->CreateInputParameter("in", QZPARAM_INTEGER)->SetDirectSource(fed), QZ_OK);
    struct Case {
        bool closeWhenEmpty;
        INT_PTR result;
        // With the switch set, DoModal gives IDOK without the script having run. Without it the
        // dialog opens and idles, and the script ends it with Cancel.
        bool scriptRan;
    } cases[] = {{true, IDOK, false}, {false, IDCANCEL, true}};
    for (const Case& c : cases) {
        BehaviorParametersDialog dialog;
        dialog.SetBehavior(behavior->GetID(), 0, 0);
        if (c.closeWhenEmpty) dialog.SetCloseWhenEmpty();
        bool ran = false;
        Run([&](HWND) { ran = true; }, IDCANCEL);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.closeWhenEmpty;
        EXPECT_EQ(ran, c.scriptRan) << c.closeWhenEmpty;
    }
    QzDestroyObject(behavior);
    QzDestroyObject(feeder);
}

// The settings of a building block are its local parameters declared as
// settings: the others get no panel, and there is no separator.
TEST_F(ParameterDialogs, SettingsModeEditsOnlyTheLocalsThatAreSettings) {
    // Loads the building blocks, so that InitFromGuid below can find the delayer by its id.
    ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), 0);
    QzBehavior* delayer = CreateQzBehavior(nullptr);
    ASSERT_EQ(delayer->InitFromGuid(zblocks::kDelayer), 0);
    // The test needs one local of each sort: the first a setting, the second not. If the block
    // were declared otherwise, the single panel expected below would prove nothing.
    ASSERT_EQ(delayer->GetLocalParameterCount(), 2);
    ASSERT_TRUE(delayer->IsLocalParameterSetting(0));
    ASSERT_FALSE(delayer->IsLocalParameterSetting(1));
    BehaviorParametersDialog dialog;
    dialog.SetBehavior(delayer->GetID(), 0, 0);
    dialog.SetSettingsMode(1);
    // Starts as true so that the check fails if the script never ran.
    bool separatorShown = true;
    Run([&](HWND) { separatorShown = ::IsWindowVisible(dialog.GetSeparator()) != 0; }, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(separatorShown);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].shown, delayer->GetLocalParameter(0));
    EXPECT_EQ(panels[0].messages, (std::vector<UINT>{1229, 1227, 1225}));
    QzDestroyObject(delayer);
}

TEST_F(ParameterDialogs, APanelThatGrowsRestacksTheOthers) {
    QzBehavior* behavior = TwoFedInputs("two");
    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), 0, 0);
    int before = -1, after = -1;
    // Four entries in the end: both widths before the growth, then both after it.
    std::vector<int> widths;  // each panel's, stacked and restacked
    Run(
        [&](HWND) {
            RECT r;
            ::GetWindowRect(dialog.GetPanels()[1], &r);
            before = r.top;
            for (HWND panel : dialog.GetPanels()) {
                ::GetWindowRect(panel, &r);
                widths.push_back(r.right - r.left);
            }
            ::SendMessage(dialog.GetPanels()[0], kGrow, 0, 0);
            ::GetWindowRect(dialog.GetPanels()[1], &r);
            // Can be read at once: kGrow is sent, not posted, and the panel asks for the new
            // layout before it returns.
            after = r.top;
            for (HWND panel : dialog.GetPanels()) {
                ::GetWindowRect(panel, &r);
                widths.push_back(r.right - r.left);
            }
        },
        IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The first panel grows from 30 to 80 pixels in height, so the second moves down by 80 - 30 =
    // 50.
    EXPECT_EQ(after - before, 50);
    // Stacking moves the panels and keeps their widths, the grown one's too.
    EXPECT_EQ(widths, (std::vector<int>{150, 150, 200, 150}));
    // Cancel: neither panel is sent 1225, not even the one that grew.
    for (const PanelLog& log : panels) EXPECT_EQ(log.messages, (std::vector<UINT>{1229, 1227, 1226}));
    QzDestroyObject(behavior);
}

// An input without a source, with local sources asked for, gets a new local
// parameter of its name and type as its source and default value; the local
// joins the owner's script that holds the behavior.
TEST_F(ParameterDialogs, AnInputWithoutSourceGetsALocalInTheScriptThatHoldsTheBehavior) {
    // Builds the nesting the dialog has to search: the entity owns the script, and the script,
    // made a graph first, holds the behavior.
    Qz3dEntity* owner = CreateQz3dEntity("owner");
    QzBehavior* script = CreateQzBehavior("script");
    script->UseGraph();
    QzBehavior* behavior = CreateQzBehavior("fed later");
    ASSERT_EQ(script->AddSubBehavior(behavior), QZ_OK);
    ASSERT_EQ(owner->AddScript(script), QZ_OK);
    QzParameterIn* in = behavior->CreateInputParameter("speed", QZPARAM_INTEGER);
    BehaviorParametersDialog dialog;
    // Passes the owner's id, where the other tests pass 0, so that the dialog can reach the script
    // the new local has to join.
    dialog.SetBehavior(behavior->GetID(), owner->GetID(), 0);
    dialog.SetCreateLocalSources(1);
    Run({}, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The static cast relies on the source being a local. The position check below bears this out,
    // as the script finds it among its locals.
    auto* local = static_cast<QzParameterLocal*>(in->GetDirectSource());
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->GetName(), "speed");
    EXPECT_EQ(local->GetType(), in->GetType());
    // The script had no locals before, so the new one stands at position 0.
    EXPECT_EQ(script->GetLocalParameterPosition(local), 0);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].shown, local);
    QzDestroyObject(owner);
}

// The window fits its stacked panels and the button row under them; Cancel
// stands as far from the right edge as OK from the left.
TEST_F(ParameterDialogs, TheDialogFitsItsPanelsAndItsButtonRow) {
    QzBehavior* behavior = TwoFedInputs("fitted");
    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), 0, 0);
    RECT window{}, client{}, ok{}, cancel{};
    Run(
        [&](HWND d) {
            ::GetWindowRect(d, &window);
            ::GetClientRect(d, &client);
            ::GetWindowRect(::GetDlgItem(d, IDOK), &ok);
            ::GetWindowRect(::GetDlgItem(d, IDCANCEL), &cancel);
            ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&ok), 2);
            ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&cancel), 2);
        },
        IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Border and caption sizes: the outer size less the client size. A client rectangle starts at
    // 0, so its right and bottom are its width and height.
    const int frameW = (window.right - window.left) - client.right;
    const int frameH = (window.bottom - window.top) - client.bottom;
    // The button row is as high as the taller button, plus 5 pixels.
    const int row = std::max(ok.bottom - ok.top, cancel.bottom - cancel.top) + 5;
    // Both panels are 150 wide and stacked, so the client area is one panel wide, not two.
    EXPECT_EQ(window.right - window.left, frameW + 150);
    // The two panels take 2 * 30 = 60 pixels. The window is one caption height taller than frame,
    // panels and button row together.
    EXPECT_EQ(window.bottom - window.top, frameH + 60 + row + ::GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(ok.bottom, client.bottom);
    EXPECT_EQ(cancel.bottom, client.bottom);
    EXPECT_EQ(client.right - cancel.right, ok.left);
    QzDestroyObject(behavior);
}

namespace {

// The window's rectangle in the dialog's client coordinates. MapWindowPoints is given the RECT as
// two points, its top-left and bottom-right corners.
RECT RectIn(HWND dialog, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Cuts a text at 255 characters and gives an empty string for a window without text.
std::string TextOf(HWND window) {
    char text[256] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
}

// The rows as the dialog stacks them: labels at x = 5 with the controls one
// widest label further, rows 5 pixels apart from y = 5, the panel in the
// value row at x = 5, the buttons under the last row. `shown` pairs the
// shown labels with their controls, the panel last as 0; `rects` follow
// kRowControls.
const int kRowControls[] = {IDC_SC_PARAM_NAME_LABEL,  IDC_SC_PARAM_NAME_EDIT,  IDC_SC_PARAM_NAME_TEXT,
                            IDC_SC_PARAM_TYPE_LABEL,  IDC_SC_PARAM_TYPE_COMBO, IDC_SC_PARAM_TYPE_TEXT,
                            IDC_SC_PARAM_VALUE_LABEL, IDC_SC_PARAM_VALUE_TEXT};

// Recomputes the layout from the measured sizes and compares it with the positions. `shown` must
// not be empty and holds pairs of label and control, with a single 0 at the end if the panel is
// shown.
void ExpectStacked(const std::vector<int>& shown, const std::vector<RECT>& rects, const RECT& panel, const RECT& ok,
                   const RECT& cancel, const RECT& client) {
    // An id has the same index in `rects` as in kRowControls. It must be one of those ids, since a
    // failed search would index past the end.
    auto rectOf = [&rects](int id) -> const RECT& {
        const int* at = std::find(std::begin(kRowControls), std::end(kRowControls), id);
        return rects[static_cast<std::size_t>(at - std::begin(kRowControls))];
    };
    int labelWidth = 0, labelHeight = 0;
    // The indexes of the name, type and value labels in kRowControls. Hidden labels are measured
    // too, so the controls keep the same left edge whichever rows are shown.
    for (int i : {0, 3, 6}) {
        labelWidth = std::max<int>(labelWidth, rects[i].right - rects[i].left);
        labelHeight = std::max<int>(labelHeight, rects[i].bottom - rects[i].top);
    }
    // `y` is the top of the next row. With labels 13 pixels high, for example, rows start at 5, 23
    // and 41.
    int y = 5, widest = 0;
    // Stops before a trailing 0: five entries give the pairs at 0 and 2, six entries the pairs at
    // 0, 2 and 4.
    for (std::size_t i = 0; i + 1 < shown.size(); i += 2) {
        const int label = shown[i], control = shown[i + 1];
        const RECT& l = rectOf(label);
        const RECT& r = rectOf(control);
        EXPECT_EQ(l.left, 5) << label;
        EXPECT_EQ(l.top, y) << label;
        // The left margin of 5, the widest label, and another 5 between label and control.
        EXPECT_EQ(r.left, labelWidth + 10) << control;
        EXPECT_EQ(r.top, y) << control;
        // The value text counts as 100 pixels wide from its left edge at labelWidth + 10, whatever
        // its real width; other controls count with their real right edge.
        widest = std::max<int>(widest, control == IDC_SC_PARAM_VALUE_TEXT ? labelWidth + 110 : r.right);
        y += labelHeight + 5;
    }
    if (shown.back() == 0) {
        EXPECT_EQ(panel.left, 5);
        EXPECT_EQ(panel.top, y);
        widest = std::max<int>(widest, panel.right);
        // After the panel the next row depends on the panel's own height, not on that of a label.
        y = panel.bottom + 5;
    }
    EXPECT_EQ(ok.left, 5);
    EXPECT_EQ(ok.top, y);
    EXPECT_EQ(cancel.top, y);
    // Cancel is placed by the width of OK, so its right margin is 5 when both buttons are equally
    // wide.
    EXPECT_EQ(cancel.left, client.right - 5 - (ok.right - ok.left));
    EXPECT_EQ(client.right, widest + 10);
    EXPECT_EQ(client.bottom, y + std::max(ok.bottom - ok.top, cancel.bottom - cancel.top) + 30);
}

}  // namespace

// Which rows show for which switches, what the read-only forms say, and the
// rows stacked under each other with the buttons under the last.
TEST_F(ParameterDialogs, TheRowsFollowTheSwitchesAndStackUnderEachOther) {
    QzBehavior* owner = CreateQzBehavior("owner");
    QzParameterOut* out = owner->CreateOutputParameter("Count", QZPARAM_INTEGER);
    int value = 12;
    out->SetValue(&value, sizeof value);
    const int integer = out->GetType();
    // The switches are handed to the dialog's setters one by one; `shown` lists the visible
    // controls in the order of kRowControls, as the script collects them.
    struct Case {
        const char* what;
        int hideName, hideType, nameEditable, typeEditable, valueEditable;
        std::vector<int> shown;  // the panel as 0
    } cases[] = {
        {"editable",
         0,
         0,
         1,
         1,
         1,
         {IDC_SC_PARAM_NAME_LABEL, IDC_SC_PARAM_NAME_EDIT, IDC_SC_PARAM_TYPE_LABEL, IDC_SC_PARAM_TYPE_COMBO, 0}},
        {"read-only",
         0,
         0,
         0,
         0,
         0,
         {IDC_SC_PARAM_NAME_LABEL, IDC_SC_PARAM_NAME_TEXT, IDC_SC_PARAM_TYPE_LABEL, IDC_SC_PARAM_TYPE_TEXT,
          IDC_SC_PARAM_VALUE_LABEL, IDC_SC_PARAM_VALUE_TEXT}},
        {"name hidden, type read-only", 1, 0, 1, 0, 1, {IDC_SC_PARAM_TYPE_LABEL, IDC_SC_PARAM_TYPE_TEXT, 0}},
        {"type hidden", 0, 1, 1, 1, 1, {IDC_SC_PARAM_NAME_LABEL, IDC_SC_PARAM_NAME_EDIT, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the panel of the previous case, so that the count and index 0 below refer to
        // this one.
        panels.clear();
        EditParameterDialog dialog;
        dialog.SetParameter(out);
        dialog.HideName(c.hideName);
        dialog.HideType(c.hideType);
        dialog.SetNameEditable(c.nameEditable);
        dialog.SetTypeEditable(c.typeEditable);
        dialog.SetValueEditable(c.valueEditable);
        std::vector<int> shown;
        std::vector<std::string> texts;
        std::string caption;
        std::vector<int> typeData;
        int selectedType = -1;
        RECT client{}, ok{}, cancel{}, panel{};
        std::vector<RECT> rects;
        Run(
            [&](HWND d) {
                for (int id : kRowControls) {
                    // Only visible controls are listed, but each rectangle is stored, so that
                    // `rects` keeps the indexes of kRowControls.
                    if (Visible(d, id)) shown.push_back(id);
                    rects.push_back(RectIn(d, ::GetDlgItem(d, id)));
                }
                // The panel is made in the read-only case as well and just stays hidden, so its
                // visibility is asked separately from its existence.
                if (HWND editor = dialog.GetValueEditor()) {
                    if (::IsWindowVisible(editor)) shown.push_back(0);
                    panel = RectIn(d, editor);
                    caption = TextOf(::GetDlgItem(editor, kCaptionId));
                }
                // Read from hidden controls too: the three read-only texts are filled in each
                // case, whichever form is shown.
                for (int id : {IDC_SC_PARAM_NAME_TEXT, IDC_SC_PARAM_TYPE_TEXT, IDC_SC_PARAM_VALUE_TEXT})
                    texts.push_back(TextOf(::GetDlgItem(d, id)));
                HWND combo = ::GetDlgItem(d, IDC_SC_PARAM_TYPE_COMBO);
                const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < n; ++i)
                    typeData.push_back(
                        static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
                // The selection is a position in the combo; its item data turns it into a type
                // index.
                const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
                selectedType = static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
                ::GetClientRect(d, &client);
                ok = RectIn(d, ::GetDlgItem(d, IDOK));
                cancel = RectIn(d, ::GetDlgItem(d, IDCANCEL));
            },
            IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(panels.size(), 1u);
        // OK stores the value only through an editable panel.
        const std::vector<UINT> stored = {1229, 1227, 1225, 1226}, notStored = {1229, 1227, 1226};
        EXPECT_EQ(panels[0].messages, c.valueEditable ? stored : notStored);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(texts, (std::vector<std::string>{"Count", "Integer", "12"}));
        EXPECT_EQ(caption, "Parameter Value") << "the panel's own caption names the row";
        // Every type to be shown, by its index, the parameter's selected.
        QzParameterManager* pm = QzGetParameterManager();
        // Built by rising type index. The combo's own order is not part of the check, so a sorted
        // copy of its data is compared.
        std::vector<int> expectedData;
        for (int t = 0; t < pm->GetParameterTypesCount(); ++t)
            if (pm->IsParameterTypeToBeShown(t)) expectedData.push_back(t);
        std::vector<int> sortedData = typeData;
        std::sort(sortedData.begin(), sortedData.end());
        EXPECT_EQ(sortedData, expectedData);
        EXPECT_EQ(selectedType, integer);

        ExpectStacked(c.shown, rects, panel, ok, cancel, client);
    }
    QzDestroyObject(owner);
}

namespace {

// The cursor moved, once the move has come through the input queue.
bool MoveCursorTo(POINT to) {
    ::SetCursorPos(to.x, to.y);
    // Starts off the target, as a position at the screen's corner is itself asked for below.
    POINT now{-1, -1};
    // Asks for the position up to 1000 times, handling the waiting messages of this thread in
    // between, so that a move that never arrives ends in false and not in an endless loop.
    for (int tries = 0; tries < 1000 && (::GetCursorPos(&now), now.x != to.x || now.y != to.y); ++tries) {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    }
    return now.x == to.x && now.y == to.y;
}

}  // namespace

// Centred on the mouse, moved back onto the screen at its edges.
TEST_F(ParameterDialogs, TheDialogOpensAroundTheMouseAndStaysOnTheScreen) {
    QzParameterOut* out = CreateQzParameterOut("Where", QZPARAM_INTEGER);
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // The middle, where nothing needs moving, and the first and last pixels of the screen, where
    // the dialog would hang over the edges.
    const POINT mice[] = {{sw / 2, sh / 2}, {0, 0}, {sw - 1, sh - 1}};
    POINT saved;
    ::GetCursorPos(&saved);
    // An owner away from the screen's corner, as the main window is.
    CWnd owner;
    // Stands away from (0, 0), so a dialog placed relative to its owner instead of the screen
    // would miss the expected position.
    owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_POPUP, 200, 150, 400, 300, nullptr, nullptr);
    for (const POINT& mouse : mice) {
        ASSERT_TRUE(MoveCursorTo(mouse));
        EditParameterDialog dialog(&owner);
        dialog.SetParameter(out);
        RECT r{};
        Run([&](HWND d) { ::GetWindowRect(d, &r); }, IDCANCEL);
        dialog.DoModal();
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Half the size is taken off the mouse position and the result kept on the screen. On a
        // screen 1000 wide, a dialog 200 wide has its left edge at 400 for the mouse at 500, at 0
        // for 0, and at 800 for 999. Only left and top are compared.
        const RECT expected = {std::clamp<int>(mouse.x - w / 2, 0, sw - w), std::clamp<int>(mouse.y - h / 2, 0, sh - h),
                               0, 0};
        EXPECT_EQ(r.left, expected.left) << mouse.x;
        EXPECT_EQ(r.top, expected.top) << mouse.y;
    }
    // Gives the user's cursor its old place back.
    EXPECT_TRUE(MoveCursorTo(saved));
    owner.DestroyWindow();
    QzDestroyObject(out);
}

// Key-downs in a keyboard key panel go to the panel; Enter let go is OK;
// a type chosen with an arrow key held waits for the key to be let go.
TEST_F(ParameterDialogs, KeysGoToAKeyPanelEnterIsOkAndArrowsHoldATypeBack) {
    const int key = TypeIndex("Keyboard Key"), integer = TypeIndex("Integer");
    // The fixture does not cover this type, and the test needs a panel that records the key-down.
    UseTestPanel(key);
    QzParameterOut* out = CreateQzParameterOut("Fire", key);
    EditParameterDialog dialog;
    dialog.SetParameter(out);
    int typeWhileHeld = -1, typeAfter = -1;
    bool keyWindow = false;
    // This script runs over several idles, so it keeps its own state: 0 posts the key, 1 does the
    // rest after the message loop has had its turn, 2 only waits for the dialog to close.
    int step = 0;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog) return TRUE;
        HWND d = s.window;
        if (step == 0) {
            // The key goes to the caption inside the panel, not to the panel itself, so the
            // WM_KEYDOWN in the panel's log shows that the dialog redirected it. It is posted
            // because a sent message would skip the message loop.
            keyWindow = dialog.GetKeyWindow() == dialog.GetValueEditor() && dialog.GetKeyWindow();
            ::PostMessage(::GetDlgItem(dialog.GetValueEditor(), kCaptionId), WM_KEYDOWN, 'A', 0);
            step = 1;
            return TRUE;
        }
        if (step != 1) return TRUE;
        BYTE keys[256] = {};
        // The high bit marks a key as held down.
        keys[VK_DOWN] = 0x80;
        ::SetKeyboardState(keys);
        HWND combo = ::GetDlgItem(d, IDC_SC_PARAM_TYPE_COMBO);
        const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == integer)
                ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_SC_PARAM_TYPE_COMBO, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(combo));
        ::SendMessage(d, WM_NULL, 0, 0);
        // The WM_NULL just sent would have applied the new type, as in the test of the cancelled
        // type change, had the arrow key not been down.
        typeWhileHeld = out->GetType();
        keys[VK_DOWN] = 0;
        ::SetKeyboardState(keys);
        ::SendMessage(d, WM_NULL, 0, 0);
        // With the key up, the next message applies the waiting type.
        typeAfter = out->GetType();
        // Enter let go closes with OK before the Cancel queued behind it.
        ::PostMessage(::GetDlgItem(d, IDC_SC_PARAM_NAME_EDIT), WM_KEYUP, VK_RETURN, 0);
        ::PostMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        step = 2;
        return TRUE;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(keyWindow);
    EXPECT_EQ(typeWhileHeld, key);
    EXPECT_EQ(typeAfter, integer);
    ASSERT_EQ(panels.size(), 2u);
    // The first panel got the key and was then dropped for the new type without 1225.
    EXPECT_EQ(panels[0].messages, (std::vector<UINT>{1229, 1227, WM_KEYDOWN, 1226}));
    // The second panel was there when Enter closed the dialog, so its list has the 1225 that comes
    // with OK.
    EXPECT_EQ(panels[1].messages, (std::vector<UINT>{1229, 1227, 1225, 1226}));
    QzDestroyObject(out);
}

// Cancel reads the name and the type back too; a parameter without a value
// text shows "n/a".
TEST_F(ParameterDialogs, CancelReadsBackAndAnEmptyValueReadsNA) {
    QzParameterOut* text = CreateQzParameterOut("empty", "String");
    ASSERT_NE(text, nullptr);
    char none[] = "";
    text->SetStringValue(none);
    const int integer = TypeIndex("Integer");
    EditParameterDialog dialog;
    dialog.SetParameter(text);
    // Makes the value row show its text control in place of a panel.
    dialog.SetValueEditable(0);
    std::string shown;
    Run(
        [&](HWND d) {
            shown = TextOf(::GetDlgItem(d, IDC_SC_PARAM_VALUE_TEXT));
            ::SetDlgItemText(d, IDC_SC_PARAM_NAME_EDIT, "renamed");
            HWND combo = ::GetDlgItem(d, IDC_SC_PARAM_TYPE_COMBO);
            const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
            // Here no CBN_SELCHANGE follows the selection, so the type reported after Cancel comes
            // from reading the combo as the dialog closes.
            for (int i = 0; i < n; ++i)
                if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == integer)
                    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        },
        IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, "n/a");
    EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetName())), "renamed");
    EXPECT_EQ(dialog.GetType(), integer);
    QzDestroyObject(text);
}
