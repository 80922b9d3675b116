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
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/editor/BehaviorParametersDialog.h"
#include "host/EditParameterDialog.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"

using vtest::App;
using vtest::TypeIndex;

namespace {

// What every test panel heard, by window.
struct PanelLog {
    std::vector<UINT> messages;
    QzParameterOut* shown = nullptr;
    HWND window = nullptr;
};
std::vector<PanelLog>* thePanels = nullptr;
constexpr UINT kGrow = WM_USER + 77;

LRESULT CALLBACK TestPanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    for (PanelLog& log : *thePanels) {
        if (log.window != hwnd) continue;
        if (message >= 1225 && message <= 1229) log.messages.push_back(message);
        if (message == 1227) log.shown = reinterpret_cast<QzParameterOut*>(lParam);
        if (message == kGrow) {
            ::SetWindowPos(hwnd, nullptr, 0, 0, 200, 80, SWP_NOMOVE | SWP_NOZORDER);
            ::SendMessage(::GetParent(hwnd), 1233, 0, 0);
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeTestPanel(QzParameterOut*, HWND parent, int) {
    static ATOM atom = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = TestPanelProc;
        wc.lpszClassName = "SchematicTestPanel";
        return ::RegisterClass(&wc);
    }();
    HWND panel =
        ::CreateWindowEx(0, MAKEINTATOM(atom), "panel", WS_CHILD, 0, 0, 150, 30, parent, nullptr, nullptr, nullptr);
    PanelLog log;
    log.window = panel;
    thePanels->push_back(log);
    return panel;
}

// The Integer and Float types make test panels for the fixture's lifetime.
class ParameterDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        thePanels = &panels;
        for (const char* name : {"Integer", "Float"}) UseTestPanel(TypeIndex(name));
    }
    void UseTestPanel(int type) {
        QZ_PARAMETER_TYPE* t = QzGetParameterManager()->GetParameterTypeDescription(type);
        ASSERT_NE(t, nullptr);
        if (!saved.count(t)) saved[t] = t->UIFunction;
        t->UIFunction = reinterpret_cast<QZ_PARAMETERUIFUNCTION>(&MakeTestPanel);
    }
    void TearDown() override {
        for (auto& [type, function] : saved) type->UIFunction = function;
        WinSetModalScript({});
        thePanels = nullptr;
    }
    void Run(const std::function<void(HWND)>& act, UINT button) {
        WinSetModalScript([act, button](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            if (act) act(s.window);
            if (button) ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return TRUE;
        });
    }
    App app;
    std::vector<PanelLog> panels;
    std::map<QZ_PARAMETER_TYPE*, QZ_PARAMETERUIFUNCTION> saved;
};

bool Visible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != 0; }

// A behavior whose two integer inputs, "a" and "b", are fed by locals.
QzBehavior* TwoFedInputs(const char* name) {
    QzBehavior* behavior = CreateQzBehavior(name);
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
    int typeDuringDialog = -1;
    Run(
        [&](HWND d) {
            HWND combo = ::GetDlgItem(d, IDC_SC_PARAM_TYPE_COMBO);
            const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i)
                if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == integer)
                    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_SC_PARAM_TYPE_COMBO, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo));
            ::SendMessage(d, WM_NULL, 0, 0);  // the next message applies it
            typeDuringDialog = local->GetType();
        },
        IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(typeDuringDialog, integer);
    EXPECT_EQ(local->GetType(), integer);
    EXPECT_EQ(dialog.GetType(), integer);
    // The first panel was dropped and replaced by one of the new type.
    ASSERT_EQ(panels.size(), 2u);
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
                input.valueRow = Visible(d, IDC_SC_PARAM_VALUE_LABEL) || dialog.GetValueEditor();
                char text[64] = {};
                ::GetDlgItemText(d, IDC_SC_PARAM_NAME_EDIT, text, sizeof text);
                input.name = text;
            },
            IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_FALSE(input.valueRow);
        EXPECT_EQ(input.name, "Count In");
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
    EXPECT_EQ(std::string(static_cast<LPCSTR>(dialog.GetName())), "Total");
    EXPECT_EQ(dialog.GetValueText(), "12");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].messages, (std::vector<UINT>{1229, 1227, 1225, 1226}));
    QzDestroyObject(owner);
}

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
    behavior->SetAsTargetable(1);
    ASSERT_EQ(behavior->UseTarget(1), QZ_OK);
    ASSERT_NE(behavior->GetTargetParameter(), nullptr);
    const int targetType = behavior->GetTargetParameter()->GetType();
    UseTestPanel(targetType);
    QzParameterIn* byLocal = behavior->CreateInputParameter("by local", QZPARAM_INTEGER);
    QzParameterIn* byBehavior = behavior->CreateInputParameter("by behavior", QZPARAM_INTEGER);
    QzParameterLocal* local = CreateQzParameterLocal("local", QZPARAM_INTEGER);
    ASSERT_EQ(byLocal->SetDirectSource(local), QZ_OK);
    ASSERT_EQ(byBehavior->SetDirectSource(fed), QZ_OK);
    QzParameterLocal* targetSource = CreateQzParameterLocal("target value", targetType);
    ASSERT_EQ(behavior->GetTargetParameter()->SetDirectSource(targetSource), QZ_OK);

    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), 0, 0);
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
    EXPECT_EQ(panels[0].shown, targetSource);
    EXPECT_EQ(panels[1].shown, local);
    EXPECT_EQ(panels[1].messages, (std::vector<UINT>{1229, 1227, 1225}));
    EXPECT_EQ(secondPanelTop, firstPanelBottom);
    EXPECT_GE(separatorTop, firstPanelBottom - 1);
    QzDestroyObject(behavior);
    QzDestroyObject(feeder);
}

TEST_F(ParameterDialogs, AnEmptyStackClosesWithOkOnlyWhenAsked) {
    QzBehavior* feeder = CreateQzBehavior("feeder");
    QzParameterOut* fed = feeder->CreateOutputParameter("out", QZPARAM_INTEGER);
    QzBehavior* behavior = CreateQzBehavior("all fed");
    ASSERT_EQ(behavior->CreateInputParameter("in", QZPARAM_INTEGER)->SetDirectSource(fed), QZ_OK);
    struct Case {
        bool closeWhenEmpty;
        INT_PTR result;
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

TEST_F(ParameterDialogs, APanelThatGrowsRestacksTheOthers) {
    QzBehavior* behavior = TwoFedInputs("two");
    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), 0, 0);
    int before = -1, after = -1;
    Run(
        [&](HWND) {
            RECT r;
            ::GetWindowRect(dialog.GetPanels()[1], &r);
            before = r.top;
            ::SendMessage(dialog.GetPanels()[0], kGrow, 0, 0);
            ::GetWindowRect(dialog.GetPanels()[1], &r);
            after = r.top;
        },
        IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(after - before, 50);
    for (const PanelLog& log : panels) EXPECT_EQ(log.messages, (std::vector<UINT>{1229, 1227, 1226}));
    QzDestroyObject(behavior);
}

// An input without a source, with local sources asked for, gets a new local
// parameter of its name and type as its source and default value; the local
// joins the owner's script that holds the behavior.
TEST_F(ParameterDialogs, AnInputWithoutSourceGetsALocalInTheScriptThatHoldsTheBehavior) {
    Qz3dEntity* owner = CreateQz3dEntity("owner");
    QzBehavior* script = CreateQzBehavior("script");
    script->UseGraph();
    QzBehavior* behavior = CreateQzBehavior("fed later");
    ASSERT_EQ(script->AddSubBehavior(behavior), QZ_OK);
    ASSERT_EQ(owner->AddScript(script), QZ_OK);
    QzParameterIn* in = behavior->CreateInputParameter("speed", QZPARAM_INTEGER);
    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), owner->GetID(), 0);
    dialog.SetCreateLocalSources(1);
    Run({}, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    auto* local = static_cast<QzParameterLocal*>(in->GetDirectSource());
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->GetName(), "speed");
    EXPECT_EQ(local->GetType(), in->GetType());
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
    const int frameW = (window.right - window.left) - client.right;
    const int frameH = (window.bottom - window.top) - client.bottom;
    const int row = std::max(ok.bottom - ok.top, cancel.bottom - cancel.top) + 5;
    EXPECT_EQ(window.right - window.left, frameW + 150);
    EXPECT_EQ(window.bottom - window.top, frameH + 60 + row + ::GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(ok.bottom, client.bottom);
    EXPECT_EQ(cancel.bottom, client.bottom);
    EXPECT_EQ(client.right - cancel.right, ok.left);
    QzDestroyObject(behavior);
}
