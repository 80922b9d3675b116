// The key panel choosing the key pressed, and the structure panel as a host
// of its members' panels.
#include <gtest/gtest.h>

#include <memory>

#include "ParamUiTest.h"
#include "Qz2/QzInputManager.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "input/dinput.h"

namespace {

class MorePanels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Started());
        panels = std::make_unique<puitest::PanelHost>(host.MainWindow(), 0, 0, 500, 440);
    }
    void TearDown() override { panels.reset(); }
    puitest::Host host;
    std::unique_ptr<puitest::PanelHost> panels;
};

TEST_F(MorePanels, KeyPanelTakesTheKeyPressedWhileSelecting) {
    ASSERT_NE(QzGetInputManager(), nullptr);
    QzParameterOut* p = puitest::NewParameter("Keyboard Key");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(puitest::Text(panel, 1155), "None");
    CheckDlgButton(panel, 1154, BST_CHECKED);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1154, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1154)));
    std::vector<WinTimerInfo> timers = WinWindowTimers(panel);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].elapse, 10u);
    // A tick with no key down changes nothing.
    SendMessage(panel, WM_TIMER, timers[0].id, 0);
    EXPECT_EQ(IsDlgButtonChecked(panel, 1154), BST_CHECKED);
    // Of two keys down together, the lower code is taken.
    zinput::InjectKey(0x30, true);  // B
    zinput::InjectKey(0x1E, true);  // A
    SendMessage(panel, WM_TIMER, timers[0].id, 0);
    zinput::InjectKey(0x1E, false);
    zinput::InjectKey(0x30, false);
    EXPECT_EQ(puitest::Text(panel, 1155), zinput::KeyName(0x1E));
    EXPECT_EQ(IsDlgButtonChecked(panel, 1154), BST_UNCHECKED);
    EXPECT_TRUE(WinWindowTimers(panel).empty());
    panels->PaintControls(RGB(176, 176, 176));
    puitest::Repaint(panels->Handle());
    EXPECT_TRUE(puitest::Looks(panel, "panel-key-chosen"));
    SendMessage(panel, PPM_APPLY, 0, 0);
    std::int32_t code = 0;
    p->GetValue(&code, 1);
    EXPECT_EQ(code, 0x1E);
    // Each message of the host is answered 1, with a parameter or without.
    for (auto [m, l] : {std::pair<UINT, LPARAM>{PPM_APPLY, 0},
                        {PPM_CANCEL, 0},
                        {PPM_LOAD, reinterpret_cast<LPARAM>(p)},
                        {PPM_LOAD, 0},
                        {PPM_STORE, reinterpret_cast<LPARAM>(p)},
                        {PPM_STORE, 0}})
        EXPECT_EQ(SendMessage(panel, m, 0, l), 1) << m << " " << l;
}

TEST_F(MorePanels, StructureHostsItsMembersPanels) {
    const QzGUID floatType = puitest::Type("Float")->Guid, vectorType = puitest::Type("Vector")->Guid;
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5A5A, 1}, "Pair", "Speed,Where", floatType, vectorType), QZ_OK);
    QzParameterOut* p = puitest::NewParameter("Pair");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    // The members: a float panel and a vector panel under the header.
    HWND floatPanel = nullptr, vectorPanel = nullptr;
    for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgItem(c, 1013)) floatPanel = c;
        if (GetDlgItem(c, 1054)) vectorPanel = c;
    }
    ASSERT_NE(floatPanel, nullptr);
    ASSERT_NE(vectorPanel, nullptr);
    RECT f{}, v{};
    GetWindowRect(floatPanel, &f);
    GetWindowRect(vectorPanel, &v);
    EXPECT_EQ(v.top, f.bottom);
    const int full = puitest::ClientRect(panel).bottom;
    // Folding the vector member relays out the structure and its host.
    const int relayouts = panels->relayouts;
    SendMessage(vectorPanel, WM_COMMAND, MAKEWPARAM(1054, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(vectorPanel, 1054)));
    EXPECT_EQ(panels->relayouts, relayouts + 1);
    EXPECT_EQ(puitest::WindowSize(vectorPanel).cy, 22);
    EXPECT_EQ(puitest::ClientRect(panel).bottom, full - (v.bottom - v.top) + 22);
    panels->PaintControls(RGB(176, 176, 176));
    puitest::Repaint(panels->Handle());
    EXPECT_TRUE(puitest::Looks(panel, "structure-with-a-folded-member"));
    // Applying the structure applies every member.
    puitest::SetText(floatPanel, 1013, "4.5");
    puitest::SetText(vectorPanel, 1002, "3");
    SendMessage(panel, PPM_APPLY, 0, 0);
    QZ_ID members[2] = {};
    p->GetValue(members, 1);
    float speed = 0.0f, where[3] = {};
    static_cast<QzParameterOut*>(QzGetObject(members[0]))->GetValue(&speed, 1);
    static_cast<QzParameterOut*>(QzGetObject(members[1]))->GetValue(where, 1);
    EXPECT_FLOAT_EQ(speed, 4.5f);
    EXPECT_FLOAT_EQ(where[1], 3.0f);
    // An edit ended in a member is the structure's to tell.
    const int changed = panels->changed;
    SendMessage(floatPanel, WM_CHAR, 13, 0);
    EXPECT_EQ(panels->changed, changed + 1);
    EXPECT_EQ(panels->lastChanged, panel);
    // Folding the structure hides its members down to the header.
    const int header = puitest::ClientRect(panel).bottom - (f.bottom - f.top) - 22;
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1072, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1072)));
    EXPECT_FALSE(IsWindowVisible(floatPanel));
    EXPECT_FALSE(IsWindowVisible(vectorPanel));
    EXPECT_EQ(puitest::ClientRect(panel).bottom, header);
    puitest::Repaint(panels->Handle());
    EXPECT_TRUE(puitest::Looks(panel, "structure-folded"));
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1072, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1072)));
    EXPECT_TRUE(IsWindowVisible(floatPanel));
    EXPECT_TRUE(IsWindowVisible(vectorPanel));
    // Loading shows the given structure's name.
    QzParameterOut* named = puitest::NewParameter("Pair", "Second Pair");
    EXPECT_EQ(SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(named)), 1);
    EXPECT_EQ(puitest::Text(panel, 1073), "Second Pair");
    // Storing writes what the members show into the given structure's own
    // members.
    puitest::SetText(floatPanel, 1013, "7.5");
    EXPECT_EQ(SendMessage(panel, PPM_STORE, 0, reinterpret_cast<LPARAM>(named)), 1);
    QZ_ID stored[2] = {};
    named->GetValue(stored, 1);
    float storedSpeed = 0.0f;
    static_cast<QzParameterOut*>(QzGetObject(stored[0]))->GetValue(&storedSpeed, 1);
    EXPECT_FLOAT_EQ(storedSpeed, 7.5f);
}

// A member that changes its size while its structure is folded: the folded
// structure keeps its header's height, and unfolding it shows the member at
// the size it has now.
TEST_F(MorePanels, AFoldedStructureTakesItsMembersNewSizeWhenUnfolded) {
    const QzGUID floatType = puitest::Type("Float")->Guid, vectorType = puitest::Type("Vector")->Guid;
    ASSERT_EQ(QzRegisterNewStructure(QzGUID{0x5A5A, 2}, "Couple", "Speed,Where", floatType, vectorType), QZ_OK);
    HWND panel = panels->Add(puitest::NewParameter("Couple"));
    ASSERT_NE(panel, nullptr);
    HWND floatPanel = nullptr, vectorPanel = nullptr;
    for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgItem(c, 1013)) floatPanel = c;
        if (GetDlgItem(c, 1054)) vectorPanel = c;
    }
    ASSERT_NE(floatPanel, nullptr);
    ASSERT_NE(vectorPanel, nullptr);
    RECT f{}, v{};
    GetWindowRect(floatPanel, &f);
    GetWindowRect(vectorPanel, &v);
    const int full = puitest::ClientRect(panel).bottom;
    const int header = full - (f.bottom - f.top) - (v.bottom - v.top);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1072, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1072)));
    ASSERT_EQ(puitest::ClientRect(panel).bottom, header);
    // The vector member folds while hidden: the structure stays folded.
    SendMessage(vectorPanel, WM_COMMAND, MAKEWPARAM(1054, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(vectorPanel, 1054)));
    EXPECT_EQ(puitest::ClientRect(panel).bottom, header);
    // Unfolded, the structure is as tall as its members are now.
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1072, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1072)));
    EXPECT_EQ(puitest::WindowSize(vectorPanel).cy, 22);
    EXPECT_EQ(puitest::ClientRect(panel).bottom, full - (v.bottom - v.top) + 22);
}

}  // namespace
