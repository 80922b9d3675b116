// The parameter dialogs with the parameter-editing manager's own edit
// panels (Managers/Qz2UI.so, loaded before the engine starts as the
// application loads it): the panel shows the parameter it is given, a value
// typed into it is stored by OK, and Cancel leaves the value alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "QzTestEngine.h"
#include "model_fixture.h"
#include "schematic/editor/dialogs/BehaviorParametersDialog.h"
#include "host/EditParameterDialog.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelktest/WindowPictures.h"

using vtest::App;

namespace {

// The Integer panel's edit.
constexpr int kIntegerEdit = 1015;

class RealPanels : public ::testing::Test {
protected:
    void SetUp() override {
        WinSetBackend(WinBackend::Headless);
        QzParseManagerDll(ZELK_MANAGERS_DIR);
        qztest::EngineOptions options;
        options.startFlags = 1;  // no sound
        engine = std::make_unique<qztest::Engine>(options);
        ASSERT_TRUE(engine->Started());
        QZ_PARAMETER_TYPE* integer = QzGetParameterManager()->GetParameterTypeDescription(
            QzGetParameterManager()->ParameterNameToType("Integer"));
        ASSERT_NE(integer, nullptr);
        if (!integer->UIFunction) GTEST_SKIP() << "the parameter-editing manager is not built";
    }
    void TearDown() override { WinSetModalScript({}); }
    static void Script(const std::function<void(HWND)>& act, UINT button) {
        WinSetModalScript([act, button](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            act(s.window);
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return TRUE;
        });
    }
    static int Value(QzParameterOut* p) {
        int v = 0;
        std::memcpy(&v, p->GetReadDataPtr(), sizeof v);
        return v;
    }
    std::unique_ptr<qztest::Engine> engine;
    App app;
};

bool HasChildText(HWND parent, const char* text) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char buffer[64] = {};
        ::GetWindowText(child, buffer, sizeof buffer);
        if (std::string(buffer) == text) return true;
    }
    return false;
}

}  // namespace

TEST_F(RealPanels, TheEditParameterDialogStoresWhatThePanelShows) {
    QzParameterLocal* local = CreateQzParameterLocal("Count", QZPARAM_INTEGER);
    int three = 3;
    local->SetValue(&three, sizeof three);
    struct Case {
        UINT button;
        int value;
    } cases[] = {{IDCANCEL, 3}, {IDOK, 42}};
    for (const Case& c : cases) {
        EditParameterDialog dialog;
        dialog.SetParameterLocal(local);
        bool shown = false;
        Script(
            [&](HWND d) {
                HWND panel = dialog.GetValueEditor();
                ASSERT_NE(panel, nullptr);
                // The panel shows the parameter it was given: its name and value.
                shown = HasChildText(panel, "Count") && HasChildText(panel, "3");
                ::RedrawWindow(d, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
                EXPECT_WINDOW_PICTURE(d, "authoring/schematic/editor/tests/pictures/edit-parameter-integer.png");
                ::SetDlgItemText(panel, kIntegerEdit, "42");
            },
            c.button);
        EXPECT_EQ(dialog.DoModal(), static_cast<INT_PTR>(c.button));
        EXPECT_TRUE(shown);
        EXPECT_EQ(Value(local), c.value) << c.button;
    }
    QzDestroyObject(local);
}

TEST_F(RealPanels, TheBehaviorParametersDialogStoresEveryPanelOnOk) {
    QzBehavior* behavior = CreateQzBehavior("edited");
    QzParameterIn* in = behavior->CreateInputParameter("speed", QZPARAM_INTEGER);
    QzParameterLocal* local = CreateQzParameterLocal("speed", QZPARAM_INTEGER);
    ASSERT_EQ(in->SetDirectSource(local), QZ_OK);
    BehaviorParametersDialog dialog;
    dialog.SetBehavior(behavior->GetID(), 0, 0);
    Script(
        [&](HWND d) {
            ASSERT_EQ(dialog.GetPanels().size(), 1u);
            ::RedrawWindow(d, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
            EXPECT_WINDOW_PICTURE(d, "authoring/schematic/editor/tests/pictures/behavior-parameters-one-integer.png");
            ::SetDlgItemText(dialog.GetPanels()[0], kIntegerEdit, "9");
        },
        IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Value(local), 9);
    QzDestroyObject(behavior);
}
