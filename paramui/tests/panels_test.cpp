// Panels in a host window: what PPM_LOAD shows and what PPM_APPLY and
// PPM_STORE write, the protocol's notifications, folding, picking, and the
// lists of the object, enumeration and flags panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ParamUiTest.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "win/winmodal.h"

namespace {

using puitest::NewParameter;
using puitest::PanelHost;
using puitest::Text;

// The tests drive real parameter panels inside a host window and compare what the controls show
// with what the parameters hold. A typical test creates a parameter, hands it to the panel host,
// edits or clicks controls by their numeric ids, sends PPM_APPLY, PPM_STORE or PPM_LOAD, and reads
// the value back. The panel host shared through the fixture counts the notices it gets (changed,
// relayouts, picksAsked, colourMessages), so the tests take a count before an action and compare
// afterwards. The application host must have started before the panel host can use its main
// window, and the panel host goes first at the end.
class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use panels
        // without checking it for null.
        ASSERT_TRUE(host.Started());
        panels = std::make_unique<PanelHost>(host.MainWindow());
    }
    // Runs before the members are destroyed, so the panel window is gone while the host that owns
    // its parent window still stands. The reset does no harm when SetUp stopped early and panels
    // is still null.
    void TearDown() override { panels.reset(); }

    template <class T>
    static T Value(QzParameterOut* p) {
        // Starts from zero, so a read that delivers nothing shows up as 0 rather than as garbage.
        // T has to match what the parameter stores, since nothing here compares the sizes: float
        // for an angle, std::int32_t for an enumeration, QZ_ID for an object.
        T v{};
        p->GetValue(&v, 1);
        return v;
    }
    template <class T>
    static void SetValue(QzParameterOut* p, T v) {
        // Passes the address of the local copy. The size 0 stands for the type's own size; only
        // data of another length, such as a string, needs a size given.
        p->SetValue(&v, 0);
    }

    // Declared before panels on purpose: members are destroyed in reverse order, so the host
    // outlives the window built on it.
    puitest::Host host;
    std::unique_ptr<PanelHost> panels;
};

TEST_F(Panels, AngleShowsTurnsAndDegrees) {
    QzParameterOut* p = NewParameter("Angle");
    // 7 radians are one full turn of 6.2832 and a rest of 0.7168 radians, which is 41.07 degrees.
    // Edit 1075 holds the turns and edit 1074 the degrees.
    SetValue(p, 7.0f);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel, 1075), "1");
    EXPECT_NEAR(std::stod(Text(panel, 1074)), 41.07, 0.01);
    puitest::SetText(panel, 1075, "1");
    puitest::SetText(panel, 1074, "90");
    SendMessage(panel, PPM_APPLY, 0, 0);
    // One turn and 90 degrees are 6.2832 + 1.5708 = 7.854 radians, so applying adds both edits
    // together.
    EXPECT_NEAR(Value<float>(p), 7.854f, 1e-3f);
    // Turns are cut toward zero, never rounded.
    struct Case {
        float radians;
        const char* turns;
        // 5 radians are 0.796 of a turn: rounding would show 1 turn and a negative rest, cutting
        // shows 0 turns and 286.479 degrees. For -7 the turns and the rest both carry the minus
        // sign, -1 and -41.07, so that they still add up to the value.
        double degrees;
    } cases[] = {{5.0f, "0", 286.479}, {-7.0f, "-1", -41.07}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radians);
        SetValue(p, c.radians);
        // The value was changed behind the panel's back, so the panel is told to read the
        // parameter again before its texts are compared.
        SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(p));
        EXPECT_EQ(Text(panel, 1075), c.turns);
        EXPECT_NEAR(std::stod(Text(panel, 1074)), c.degrees, 0.01);
    }
}

TEST_F(Panels, BooleanNotifiesOnClickAndBoxKeepsItsColumns) {
    QzParameterOut* b = NewParameter("Boolean");
    HWND check = panels->Add(b);
    ASSERT_NE(check, nullptr);
    const int before = panels->changed;
    puitest::ClickCentre(check, 1029);
    EXPECT_EQ(panels->changed, before + 1);
    EXPECT_EQ(panels->lastChanged, check);
    // No PPM_APPLY is sent here. The host applies the panel when it is told of the change, so the
    // click alone brings the parameter to 1.
    EXPECT_EQ(Value<std::int32_t>(b), 1);

    QzParameterOut* box = NewParameter("Box");
    const float six[6] = {1, 2, 3, 4, 5, 6};
    box->SetValue(const_cast<float*>(six), 0);
    HWND panel = panels->Add(box);
    ASSERT_NE(panel, nullptr);
    // The edit ids follow no order, so this table ties each of the six stored floats to its edit:
    // the first three are the minimum's X, Y and Z, the last three the maximum's.
    const int minimumThenMaximum[6] = {1040, 1038, 1036, 1008, 1130, 1011};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(panel, minimumThenMaximum[i]), std::to_string(i + 1));
        // Six different values, 10 to 60, so that two edits swapped on reading would be noticed as
        // surely as two swapped on showing.
        puitest::SetText(panel, minimumThenMaximum[i], std::to_string(10 * (i + 1)).c_str());
    }
    SendMessage(panel, PPM_APPLY, 0, 0);
    float applied[6] = {};
    box->GetValue(applied, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(applied[i], 10.0f * static_cast<float>(i + 1));
}

// A matrix panel takes the world or the local matrix of the entity a view
// answers, as its last button asked, and tells its host.
TEST_F(Panels, MatrixPickTakesTheMatrixItsButtonAskedFor) {
    Qz3dEntity* parent = CreateQz3dEntity("matrix parent");
    Qz3dEntity* child = CreateQz3dEntity("matrix child");
    parent->SetPosition(10.0f, 0.0f, 0.0f);
    child->SetParent(parent, 0);
    // The position is given relative to the parent, so the child lies at 1 in its parent's space
    // and at 10 + 1 = 11 in the world. The two matrices therefore differ in their last row and
    // cannot be mistaken for each other.
    child->SetPosition(1.0f, 0.0f, 0.0f, parent);
    // A second host window stands in for a 3D view. It has to be another window than the panels'
    // own host, because a press inside that host counts as no pick.
    PanelHost view(host.MainWindow(), 420, 20, 200, 200);
    view.pickAnswer = child->GetID();
    QzParameterOut* m = NewParameter("Matrix");
    HWND panel = panels->Add(m);
    ASSERT_NE(panel, nullptr);
    struct Case {
        int button;
        float x;
        const char* lastRow;
    } cases[] = {{1025, 11.0f, "[11,0,0,1]"}, {1146, 1.0f, "[1,0,0,1]"}, {1025, 11.0f, "[11,0,0,1]"}};
    int at = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // BM_SETCHECK only changes the button's state and notifies nobody, so the click is sent to
        // the panel by hand as the WM_COMMAND that a real press would cause.
        SendDlgItemMessage(panel, c.button, BM_SETCHECK, BST_CHECKED, 0);
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(panel, c.button)));
        EXPECT_EQ(Text(panel, 1155), "Pick a 3DEntity in the 3dView");
        const int before = panels->changed;
        // Presses apart, so that no two make a double click.
        puitest::Click(view.Handle(), at, at);
        // The presses fall at 20, 80 and 140, all still inside the view of 200 by 200.
        at += 60;
        EXPECT_EQ(panels->changed, before + 1);
        EXPECT_EQ(SendDlgItemMessage(panel, c.button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // The pick works by capturing the mouse, which is how a press in another window reaches
        // the panel. One press ends it: the button is up again and the capture is given back.
        EXPECT_NE(GetCapture(), panel);
        float matrix[16] = {};
        m->GetValue(matrix, 1);
        // Element 12 is the first of the fourth row, the X of the translation. The stored matrix
        // and the text shown in control 1155 are both checked, since either could lag behind.
        EXPECT_FLOAT_EQ(matrix[12], c.x);
        EXPECT_NE(Text(panel, 1155).find(c.lastRow), std::string::npos) << Text(panel, 1155);
    }
}

// Text that reads as no number a float holds gives 0, as other text does.
TEST_F(Panels, FloatsVectorsAndAnglesReadNanInfAndOverflowAsZero) {
    QzParameterOut* f = NewParameter("Float");
    HWND floatPanel = panels->Add(f);
    QzParameterOut* v = NewParameter("Vector");
    HWND vectorPanel = panels->Add(v);
    QzParameterOut* a = NewParameter("Angle");
    HWND anglePanel = panels->Add(a);
    ASSERT_TRUE(floatPanel && vectorPanel && anglePanel);
    // The number -1e39 is an ordinary double but lies beyond the largest float, about 3.4e38, so
    // it has to be caught when it is narrowed, not when it is parsed.
    for (const char* typed : {"nan", "inf", "-1e39"}) {
        SCOPED_TRACE(typed);
        // Set to something other than 0 each time round, so that the 0 read after applying must
        // have come from the text.
        SetValue(f, 3.0f);
        puitest::SetText(floatPanel, 1013, typed);
        SendMessage(floatPanel, PPM_APPLY, 0, 0);
        EXPECT_EQ(Value<float>(f), 0.0f);
        for (int id : {1005, 1002, 1003}) puitest::SetText(vectorPanel, id, typed);
        SendMessage(vectorPanel, PPM_APPLY, 0, 0);
        const WyVector got = Value<WyVector>(v);
        EXPECT_EQ(got.x, 0.0f);
        EXPECT_EQ(got.y, 0.0f);
        EXPECT_EQ(got.z, 0.0f);
        // Only the degrees are unreadable. The turns beside them must still count, which leaves 2
        // * pi = 6.2831855 and not 0.
        puitest::SetText(anglePanel, 1075, "1");
        puitest::SetText(anglePanel, 1074, typed);
        SendMessage(anglePanel, PPM_APPLY, 0, 0);
        EXPECT_NEAR(Value<float>(a), 6.2831855f, 1e-5f) << "one turn and no degrees";
    }
}

TEST_F(Panels, TextsAppliedAndStored) {
    struct Case {
        const char* type;
        int edit;
        const char* text;
        int applied;  // int value after PPM_APPLY
        int stored;   // int value after PPM_STORE
    } cases[] = {
        {"Integer", 1015, "010", 10, 8},
        {"Integer", 1015, "0x1F", 0, 31},
        {"Integer", 1015, "junk", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QzParameterOut* p = NewParameter(c.type);
        // A second parameter receives the store, so that its result cannot be confused with the
        // one just applied to the panel's own parameter.
        QzParameterOut* other = NewParameter(c.type, "other");
        HWND panel = panels->Add(p);
        ASSERT_NE(panel, nullptr);
        puitest::SetText(panel, c.edit, c.text);
        SendMessage(panel, PPM_APPLY, 0, 0);
        EXPECT_EQ(Value<std::int32_t>(p), c.applied);
        SendMessage(panel, PPM_STORE, 0, reinterpret_cast<LPARAM>(other));
        EXPECT_EQ(Value<std::int32_t>(other), c.stored);
    }
    QzParameterOut* f = NewParameter("Percentage");
    // The parameter holds a fraction while the edit shows hundredths: 0.25 appears as 25, and a
    // typed 12.5 comes back as 0.125.
    SetValue(f, 0.25f);
    HWND percent = panels->Add(f);
    EXPECT_EQ(Text(percent, 1013), "25");
    puitest::SetText(percent, 1013, "12.5");
    SendMessage(percent, PPM_APPLY, 0, 0);
    EXPECT_FLOAT_EQ(Value<float>(f), 0.125f);
}

TEST_F(Panels, StringEscapesTurnIntoCharactersByApplyOnly) {
    QzParameterOut* p = NewParameter("String");
    QzParameterOut* other = NewParameter("String", "other");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char* text;
        const char* applied;
    } cases[] = {{"a\\tb", "a\tb"}, {"x\\ny\\tz\\n", "x\ny\tz\n"}, {"", ""}, {"plain", "plain"}, {"\\", "\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        puitest::SetText(panel, 1017, c.text);
        EXPECT_EQ(SendMessage(panel, PPM_APPLY, 0, 0), 1);
        EXPECT_STREQ(static_cast<const char*>(p->GetReadDataPtr()), c.applied);
        // The size counts the closing null and follows the converted text: "a\tb" gives 4, the
        // empty string 1. A size taken from the typed text would be one too large for each escape.
        EXPECT_EQ(p->GetDataSize(), static_cast<int>(std::strlen(c.applied) + 1));
        // Storing after the apply still gives the text as typed, backslashes included, so applying
        // must not put the converted text in place of the edit's own.
        SendMessage(panel, PPM_STORE, 0, reinterpret_cast<LPARAM>(other));
        EXPECT_STREQ(static_cast<const char*>(other->GetReadDataPtr()), c.text);
    }
}

TEST_F(Panels, ColourChannelsAndMatrixElements) {
    QzParameterOut* c = NewParameter("Color(r,g,b,a)");
    // Channels are shown as 0 to 255 and cut, not rounded: 0.5 * 255 = 127.5 appears as 127.
    float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    c->SetValue(colour, 0);
    HWND panel = panels->Add(c);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel, 1044), "255");
    EXPECT_EQ(Text(panel, 1041), "127");
    EXPECT_EQ(Text(panel, 1037), "0");
    EXPECT_EQ(Text(panel, 1032), "255");
    // The swatch shows the colour.
    HWND swatch = GetDlgItem(panel, 1034);
    ASSERT_NE(swatch, nullptr);
    // Paints the swatch at once; otherwise the pixels read next could be from before it was drawn.
    RedrawWindow(swatch, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(WinReadWindowPixels(swatch, &px, &w, &h));
    ASSERT_GT(w * h, 0);
    // The pixel at the centre of the swatch, with the top byte masked off because it is not part
    // of the colour. Red 255, green 127 and blue 0 make 0xFF7F00, the same cut values that the
    // edits show.
    EXPECT_EQ(px[static_cast<std::size_t>((h / 2) * w + w / 2)] & 0xFFFFFF, 0xFF7F00u);
    SendMessage(panel, PPM_APPLY, 0, 0);
    float applied[4] = {};
    c->GetValue(applied, 1);
    // Applying reads the edits, so an untouched 0.5 comes back as 127 / 255, about 0.498. A colour
    // finer than 255 steps does not survive an apply.
    EXPECT_FLOAT_EQ(applied[1], 127.0f / 255.0f);

    QzParameterOut* m = NewParameter("Matrix");
    // The second element, 1e-6, is too small for the text and is shown as 0. It is there to tell
    // the stored matrix from the shown one.
    float matrix[16] = {1, 1e-6f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5f, 0, -3, 1};
    m->SetValue(matrix, 0);
    HWND mp = panels->Add(m);
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(Text(mp, 1155), "[1,0,0,0]\n[0,1,0,0]\n[0,0,1,0]\n[2.5,0,-3,1]");
    SendMessage(mp, PPM_APPLY, 0, 0);
    float kept[16] = {};
    m->GetValue(kept, 1);
    // Unlike the colour, the matrix must not be read back from its text: applying an untouched
    // panel keeps 1e-6, where the text would have made it 0.
    EXPECT_FLOAT_EQ(kept[1], 1e-6f);
}

// Each component of a vector has its own edit, X first.
TEST_F(Panels, VectorComponentsKeepTheirOwnEdits) {
    struct Case {
        const char* type;
        int count;
    };
    // Both types use the same edit ids for their common components. The two-component type takes
    // only the first two of the three floats set below, and the edit of the third is not looked
    // at.
    for (const Case& c : {Case{"Vector", 3}, Case{"Vector 2D", 2}}) {
        SCOPED_TRACE(c.type);
        QzParameterOut* p = NewParameter(c.type);
        float value[3] = {1.0f, 2.0f, 3.0f};
        p->SetValue(value, 0);
        HWND panel = panels->Add(p);
        ASSERT_NE(panel, nullptr);
        const int ids[3] = {1005, 1002, 1003};
        for (int k = 0; k < c.count; ++k) EXPECT_EQ(Text(panel, ids[k]), std::to_string(k + 1)) << k;
        // Only the middle edit changes, so X staying 1 shows that the components are read from
        // separate edits and not shifted by one.
        puitest::SetText(panel, 1002, "5");
        SendMessage(panel, PPM_APPLY, 0, 0);
        float applied[3] = {};
        p->GetValue(applied, 1);
        EXPECT_FLOAT_EQ(applied[0], 1.0f);
        EXPECT_FLOAT_EQ(applied[1], 5.0f);
    }
}

TEST_F(Panels, NullParameterShowsNothingAndIgnoresEdits) {
    // Calls the creator directly, without the panel host's Add, to get a panel with no parameter
    // at all. The test therefore destroys this window itself.
    HWND panel = puitest::Creator("Float")(nullptr, panels->Handle(), 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel, 1013), "");
    QzParameterOut* other = NewParameter("Float");
    SetValue(other, 2.5f);
    // Loading cannot give such a panel a parameter afterwards: the edit stays empty, and the 7
    // typed next does not reach the other parameter through PPM_STORE either.
    SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(other));
    EXPECT_EQ(Text(panel, 1013), "");
    puitest::SetText(panel, 1013, "7");
    SendMessage(panel, PPM_STORE, 0, reinterpret_cast<LPARAM>(other));
    EXPECT_FLOAT_EQ(Value<float>(other), 2.5f);
    DestroyWindow(panel);
    // A live panel given no parameter answers 1 and changes nothing.
    HWND live = panels->Add(other);
    EXPECT_EQ(SendMessage(live, PPM_LOAD, 0, 0), 1);
    EXPECT_EQ(SendMessage(live, PPM_STORE, 0, 0), 1);
    EXPECT_EQ(Text(live, 1013), "2.5");
}

TEST_F(Panels, EditsNotifyOnFocusLossAndEnterNotOnTyping) {
    QzParameterOut* p = NewParameter("Float");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    HWND edit = GetDlgItem(panel, 1013);
    SetFocus(edit);
    // Selects the whole text, so that the typed characters replace it and the result is 12
    // whatever stood there before.
    SendMessage(edit, EM_SETSEL, 0, -1);
    puitest::Pump();
    // Counted after the pending messages have been handled, so that anything caused by taking the
    // focus does not count as typing.
    const int before = panels->changed;
    puitest::TypeText("12");
    EXPECT_EQ(panels->changed, before);
    SetFocus(panels->Handle());
    puitest::Pump();
    EXPECT_EQ(panels->changed, before + 1);
    EXPECT_EQ(panels->lastChanged, panel);
    // The host applied what the panel showed.
    EXPECT_FLOAT_EQ(Value<float>(p), 12.0f);
    // Enter is sent to the panel itself, not to the edit, and is told to the host even though the
    // text has not changed since the last notice.
    SendMessage(panel, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(panels->changed, before + 2);
}

// The host decides the colours of the panels' controls: the colour
// messages of controls reach it with their arguments and its answer comes
// back; a message box's colour is none of the panels' business.
TEST_F(Panels, ControlColoursAreTheHostsToDecide) {
    for (const char* type : {"Float", "Script", "Synchronisation Object"}) {
        SCOPED_TRACE(type);
        HWND panel = panels->Add(NewParameter(type));
        ASSERT_NE(panel, nullptr);
        const WPARAM dc = 0x1234;
        const LPARAM control = reinterpret_cast<LPARAM>(GetDlgItem(panel, 1016));
        for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG, WM_CTLCOLORSCROLLBAR,
                       WM_CTLCOLORSTATIC}) {
            SCOPED_TRACE(m);
            // Emptied before each message, so the comparison proves that this message reached the
            // host exactly once and brought no other with it.
            panels->colourMessages.clear();
            EXPECT_EQ(SendMessage(panel, m, dc, control), PanelHost::kColourAnswer);
            EXPECT_EQ(panels->colourMessages, std::vector<UINT>{m});
        }
        panels->colourMessages.clear();
        SendMessage(panel, WM_CTLCOLOR, dc, control);
        EXPECT_EQ(panels->colourMessages, std::vector<UINT>{WM_CTLCOLOR});
        panels->colourMessages.clear();
        SendMessage(panel, WM_CTLCOLORMSGBOX, dc, control);
        EXPECT_TRUE(panels->colourMessages.empty());
    }
}

// Folding restores the prepared size, and the fold button shows the
// unfolded picture (146) from the start, the folded one (145) when folded.
TEST_F(Panels, FoldingRestoresThePreparedSize) {
    panels->PaintControls(RGB(176, 176, 176));
    for (const char* type : {"Vector", "Color(r,g,b,a)", "Box"}) {
        SCOPED_TRACE(type);
        HWND panel = panels->Add(NewParameter(type));
        ASSERT_NE(panel, nullptr);
        // The pictures are loaded from the module that the panel window belongs to, where its own
        // resources are found. They are compared byte by byte, because a bitmap handle says
        // nothing about the picture behind it.
        auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(panel, GWLP_HINSTANCE));
        const std::vector<unsigned char> unfolded =
            puitest::BitmapBytes(LoadBitmap(module, MAKEINTRESOURCE(kUnfoldedBitmap)));
        const std::vector<unsigned char> folded =
            puitest::BitmapBytes(LoadBitmap(module, MAKEINTRESOURCE(kFoldedBitmap)));
        ASSERT_FALSE(unfolded.empty());
        ASSERT_NE(unfolded, folded);
        const SIZE full = puitest::WindowSize(panel);
        // Each foldable panel has its own fold button: 1054 for the vector, 1050 for the box and
        // 1053 for the colour.
        const int fold = std::string(type) == "Vector" ? 1054 : std::string(type) == "Box" ? 1050 : 1053;
        const auto picture = [&] {
            return puitest::BitmapBytes(
                reinterpret_cast<HBITMAP>(SendDlgItemMessage(panel, fold, BM_GETIMAGE, IMAGE_BITMAP, 0)));
        };
        EXPECT_EQ(picture(), unfolded);
        const int relayouts = panels->relayouts;
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(fold, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, fold)));
        // A folded panel keeps a strip 22 high and its full width. The host is told once for each
        // fold or unfold, so it can move the panels below.
        EXPECT_EQ(puitest::WindowSize(panel).cy, 22);
        EXPECT_EQ(puitest::WindowSize(panel).cx, full.cx);
        EXPECT_EQ(panels->relayouts, relayouts + 1);
        EXPECT_EQ(picture(), folded);
        puitest::Repaint(panels->Handle());
        EXPECT_TRUE(puitest::Looks(panel, fold == 1054   ? "panel-vector-folded"
                                          : fold == 1050 ? "panel-box-folded"
                                                         : "panel-colour-folded"));
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(fold, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, fold)));
        EXPECT_EQ(puitest::WindowSize(panel).cy, full.cy);
        EXPECT_EQ(puitest::WindowSize(panel).cx, full.cx);
        EXPECT_EQ(panels->relayouts, relayouts + 2);
        EXPECT_EQ(picture(), unfolded);
    }
}

// Gives the entries in list order, so an index in the result is also the index that CB_SETCURSEL
// takes. An empty list gives an empty vector, which callers must rule out before they look at the
// first name.
std::vector<std::string> ComboTexts(HWND dialog, int id) {
    std::vector<std::string> out;
    HWND combo = GetDlgItem(dialog, id);
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

TEST_F(Panels, ObjectListsOfferTheClassWithoutAuthoringObjectsOrTheLevelScene) {
    CreateQzCamera("cam1");
    QzCamera* hidden = CreateQzCamera("cam2");
    // Marks the second camera with 0x400 and keeps the flags it already has. It differs from the
    // first camera in nothing else that matters to the list, so its absence is due to this flag.
    hidden->SetBeObjectFlags(hidden->GetBeObjectFlags() | 0x400);
    CreateQz3dEntity("frame");
    HWND cameras = panels->Add(NewParameter("Camera"));
    ASSERT_NE(cameras, nullptr);
    std::vector<std::string> names = ComboTexts(cameras, 1009);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "-NULL-");
    EXPECT_EQ(std::count(names.begin(), names.end(), "cam1"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "cam2"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "frame"), 0);

    QzLevel* level = CreateQzLevel("level");
    QzSetCurrentLevel(level);
    // Makes sure that the level really has a scene of its own. Without one, finding only "scene
    // one" in the list below would prove nothing.
    ASSERT_NE(level->GetLevelScene(), nullptr);
    CreateQzScene("scene one");
    HWND scenes = panels->Add(NewParameter("Scene"));
    names = ComboTexts(scenes, 1009);
    EXPECT_EQ(names[0], "-NULL-");
    EXPECT_EQ(std::count(names.begin(), names.end(), "scene one"), 1);
    EXPECT_EQ(names.size(), 2u);  // "-NULL-" and "scene one": not the level's own scene
}

// With a null character the animation stays free, belonging to nobody. The flags are added to
// those the new animation already has.
QzKeyedAnimation* AnimationOf(QzCharacter* character, const char* name, std::uint32_t flags = 0) {
    QzKeyedAnimation* a = CreateQzKeyedAnimation(name);
    if (character) a->SetCharacter(character);
    a->SetFlags(a->GetFlags() | flags);
    return a;
}

// Answers -1 for a text that is not in the list, so one comparison can check both presence and
// order: an index greater than another one is never -1.
std::ptrdiff_t IndexOf(const std::vector<std::string>& list, const char* text) {
    auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : it - list.begin();
}

// An animation panel offers the animations of the character its parameter
// belongs to (through a behavior's target or a body part) under one header,
// the last listed on top, without the character's warper nor the hidden
// ones; without such a character the free animations come first.
TEST_F(Panels, AnimationListsFollowTheOwningCharacter) {
    QzCharacter* hero = CreateQzCharacter("Hero");
    QzCharacter* other = CreateQzCharacter("Other");
    QzKeyedAnimation* walk = AnimationOf(hero, "walk");
    AnimationOf(hero, "run");
    AnimationOf(hero, "hidden", 0x20);
    AnimationOf(nullptr, "free");
    AnimationOf(nullptr, "free2");
    AnimationOf(other, "jump");
    ASSERT_NE(hero->GetWarper(), nullptr);
    // Takes the flag 0x20, the one that hides an animation, off the warper. If the warper is still
    // left out of the list, it is for being the warper and not for being hidden.
    hero->GetWarper()->SetFlags(hero->GetWarper()->GetFlags() & ~0x20u);

    QzBehavior* behavior = CreateQzBehavior("moves the hero");
    behavior->SetOwner(hero);
    QzBodyPart* arm = CreateQzBodyPart("arm");
    arm->SetCharacter(hero);
    // A header stands alone in brackets, while each animation is written with a leading "  -" and
    // a trailing space, and the texts have to match exactly. "run" was made after "walk" and so
    // stands above it.
    const std::vector<std::string> heroOnly{"(On Hero)", "  -run ", "  -walk "};
    for (QzObject* owner : {static_cast<QzObject*>(behavior), static_cast<QzObject*>(arm)}) {
        SCOPED_TRACE(owner->GetName());
        QzParameterOut* p = NewParameter("Animation");
        // The owner is set before the panel is made, because the panel derives the character from
        // it when it fills its list.
        p->SetOwner(owner);
        HWND panel = panels->Add(p);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(ComboTexts(panel, 1071), heroOnly);
        // A header names a character, which is no animation.
        SendDlgItemMessage(panel, 1071, CB_SETCURSEL, 0, 0);
        SendMessage(panel, PPM_APPLY, 0, 0);
        EXPECT_EQ(Value<QZ_ID>(p), 0);
        // Index 0 is the header, 1 is "run" and 2 is "walk", so the applied id has to be that of
        // "walk".
        SendDlgItemMessage(panel, 1071, CB_SETCURSEL, 2, 0);
        SendMessage(panel, PPM_APPLY, 0, 0);
        EXPECT_EQ(Value<QZ_ID>(p), walk->GetID());
    }

    HWND all = panels->Add(NewParameter("Animation"));
    ASSERT_NE(all, nullptr);
    const std::vector<std::string> list = ComboTexts(all, 1071);
    EXPECT_EQ(IndexOf(list, "  -free2 "), 0);
    EXPECT_EQ(IndexOf(list, "  -free "), 1);
    const std::ptrdiff_t header = IndexOf(list, "(On Other)");
    // Neither header can be missing here: Other's index must be greater than Hero's, and the entry
    // right after it must be the one animation that Other has.
    ASSERT_GT(header, IndexOf(list, "(On Hero)"));
    EXPECT_EQ(IndexOf(list, "  -jump "), header + 1);
    EXPECT_EQ(IndexOf(list, "  -hidden "), -1);
}

TEST_F(Panels, ObjectAnimationListsFollowTheOwningEntity) {
    Qz3dEntity* box = CreateQz3dEntity("box");
    Qz3dEntity* ball = CreateQz3dEntity("ball");
    const auto animationOf = [](Qz3dEntity* entity, const char* name, QZ_OBJECTANIMATION_FLAGS flags) {
        QzObjectAnimation* a = CreateQzObjectAnimation(name);
        a->Set3dEntity(entity);
        a->SetFlags(static_cast<QZ_OBJECTANIMATION_FLAGS>(a->GetFlags() | flags));
        return a;
    };
    QzObjectAnimation* slide = animationOf(box, "slide", QZ_OBJECTANIMATION_FLAGS{});
    animationOf(box, nullptr, QZ_OBJECTANIMATION_FLAGS{});
    animationOf(box, "mark", QZOBJANIM_TRANSITIONMARK2);
    animationOf(ball, "bounce", QZ_OBJECTANIMATION_FLAGS{});
    QzParameterOut* p = NewParameter("Object Animation");
    p->SetOwner(box);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ComboTexts(panel, 1071), (std::vector<std::string>{"slide", "(unnamed)"}));
    // A choice in the list is told to the host, which applies it.
    const int before = panels->changed;
    HWND list = GetDlgItem(panel, 1071);
    // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE that a user's choice would cause is
    // sent by hand.
    SendMessage(list, CB_SETCURSEL, 0, 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1071, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(panels->changed, before + 1);
    EXPECT_EQ(Value<QZ_ID>(p), slide->GetID());
    // So is Enter (its key data: one press of the key with scan code 0x1C).
    SendMessage(panel, WM_CHAR, VK_RETURN, 0x1C0001);
    EXPECT_EQ(panels->changed, before + 2);
}

TEST_F(Panels, PickPressedInsideTheHostPicksNothingAndEndsTheCapture) {
    QzParameterOut* p = NewParameter("3D Entity");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    SendDlgItemMessage(panel, 1025, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1025, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1025)));
    // Pressing the pick button starts the capture at once. Checking it here gives the check after
    // the click its meaning: the capture has really ended and was not simply never taken.
    EXPECT_EQ(GetCapture(), panel);
    const int before = panels->changed;
    // The host could answer a pick, but a press inside it is no pick.
    panels->pickAnswer = CreateQz3dEntity("under the press")->GetID();
    puitest::Click(panels->Handle(), 300, 300);
    EXPECT_EQ(panels->picksAsked, 0);
    EXPECT_NE(GetCapture(), panel);
    EXPECT_EQ(SendDlgItemMessage(panel, 1025, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(panels->changed, before);
    EXPECT_EQ(Value<QZ_ID>(p), 0);
}

// A view's answer is taken when it is of the panel's class; any answer is
// told to the host.
TEST_F(Panels, ObjectPickTakesAnAnswerOfItsClass) {
    QzCamera* camera = CreateQzCamera("picked camera");
    Qz3dEntity* entity = CreateQz3dEntity("picked entity");
    QzParameterOut* p = NewParameter("Camera");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    PanelHost view(host.MainWindow(), 420, 20, 200, 200);
    struct Case {
        QZ_ID answer;
        // The second answer is an entity that is no camera: the list keeps the camera from the
        // first pick, but the host is told all the same. Being told of a pick therefore does not
        // mean that the selection changed.
        QZ_ID selected;
    } cases[] = {{camera->GetID(), camera->GetID()}, {entity->GetID(), camera->GetID()}};
    int at = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        view.pickAnswer = c.answer;
        SendDlgItemMessage(panel, 1025, BM_SETCHECK, BST_CHECKED, 0);
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(1025, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1025)));
        const int before = panels->changed;
        puitest::Click(view.Handle(), at, at);
        at += 60;
        EXPECT_EQ(panels->changed, before + 1);
        EXPECT_EQ(view.lastPickClass, camera->GetClassID()) << "the pick asks for the panel's class";
        EXPECT_EQ(SendDlgItemMessage(panel, 1025, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        SendMessage(panel, PPM_APPLY, 0, 0);
        EXPECT_EQ(Value<QZ_ID>(p), c.selected);
    }
}

// An animation panel's pick asks the view under the press for its own
// class: an animation, or an object animation.
TEST_F(Panels, AnimationPicksAskForTheirOwnClass) {
    PanelHost view(host.MainWindow(), 420, 20, 200, 200);
    struct Case {
        const char* type;
        QZ_CLASSID asked;
    } cases[] = {{"Animation", QZCID_ANIMATION}, {"Object Animation", QZCID_OBJECTANIMATION}};
    int at = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        HWND panel = panels->Add(NewParameter(c.type));
        ASSERT_NE(panel, nullptr);
        // Cleared for each type, so the second check cannot pass on the class that the first pick
        // left behind.
        view.lastPickClass = 0;
        SendDlgItemMessage(panel, 1070, BM_SETCHECK, BST_CHECKED, 0);
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(1070, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1070)));
        puitest::Click(view.Handle(), at, at);
        at += 60;
        EXPECT_EQ(view.lastPickClass, c.asked);
        EXPECT_EQ(SendDlgItemMessage(panel, 1070, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
}

// The 2D curve panel's grid button shows the grid picture (106) while the
// grid is on and the plain one (149) while it is off.
TEST_F(Panels, TheCurveGridButtonShowsWhetherTheGridIsOn) {
    HWND panel = panels->Add(NewParameter("2D Curve"));
    ASSERT_NE(panel, nullptr);
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(panel, GWLP_HINSTANCE));
    const std::vector<unsigned char> on = puitest::BitmapBytes(LoadBitmap(module, MAKEINTRESOURCE(106)));
    const std::vector<unsigned char> off = puitest::BitmapBytes(LoadBitmap(module, MAKEINTRESOURCE(149)));
    ASSERT_FALSE(on.empty());
    ASSERT_NE(on, off);
    const auto shown = [&] {
        return puitest::BitmapBytes(
            reinterpret_cast<HBITMAP>(SendDlgItemMessage(panel, 1119, BM_GETIMAGE, IMAGE_BITMAP, 0)));
    };
    // The grid is off when the panel opens, so the first click below has to show the "on" picture
    // and the second the "off" picture again.
    EXPECT_EQ(shown(), off);
    panels->PaintControls(RGB(176, 176, 176));
    puitest::Repaint(panels->Handle());
    EXPECT_TRUE(puitest::Looks(panel, "curve-panel-grid-off"));
    for (const auto& expected : {on, off}) {
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(1119, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1119)));
        EXPECT_EQ(shown(), expected);
        if (expected == on) {
            puitest::Repaint(panels->Handle());
            EXPECT_TRUE(puitest::Looks(panel, "curve-panel-grid-on"));
        }
    }
}

TEST_F(Panels, EnumerationWithoutTheValueSelectsNothingAndAppliesMinusOne) {
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE1A6, 2}, "Two Values", "A=1,B=4"), QZ_OK);
    QzParameterOut* p = NewParameter("Two Values");
    // The value 4 belongs to B, the second entry, so index 1 must be selected: the list position
    // and the enumeration's value are different things.
    SetValue<std::int32_t>(p, 4);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ComboTexts(panel, 1030), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(SendDlgItemMessage(panel, 1030, CB_GETCURSEL, 0, 0), 1);
    // No entry stands for 2, so the list ends up with nothing selected. Applying then writes -1,
    // and the parameter does not keep the 2 it had.
    SetValue<std::int32_t>(p, 2);
    SendMessage(panel, PPM_LOAD, 0, reinterpret_cast<LPARAM>(p));
    EXPECT_EQ(SendDlgItemMessage(panel, 1030, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Value<std::int32_t>(p), -1);
    SendDlgItemMessage(panel, 1030, CB_SETCURSEL, 0, 0);
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Value<std::int32_t>(p), 1);
    // A choice in the list is a finished edit: the host hears of it.
    const int before = panels->changed;
    SendDlgItemMessage(panel, 1030, CB_SETCURSEL, 1, 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1030, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1030)));
    EXPECT_EQ(panels->changed, before + 1);
    EXPECT_EQ(panels->lastChanged, panel);
    // The host has applied the choice by itself: entry 1 is B, whose value is 4.
    EXPECT_EQ(Value<std::int32_t>(p), 4);
}

TEST_F(Panels, ComboHelpersSelectByDataAndByExactText) {
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE1A6, 3}, "Combo Values", "First=1,Second=4"), QZ_OK);
    HWND panel = panels->Add(NewParameter("Combo Values"));
    ASSERT_NE(panel, nullptr);
    const auto data = [&](int i) {
        return static_cast<DWORD_PTR>(SendDlgItemMessage(panel, 1030, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    };
    const auto selected = [&] { return SendDlgItemMessage(panel, 1030, CB_GETCURSEL, 0, 0); };
    SendDlgItemMessage(panel, 1030, CB_SETCURSEL, 1, 0);
    // The sum of both items' data plus one is used as a value that neither item carries. Searching
    // for it must answer 0 and leave the second entry selected.
    EXPECT_EQ(SelectComboItemByData(panel, 1030, data(0) + data(1) + 1), 0);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(SelectComboItemByData(panel, 1030, data(0)), 1);
    EXPECT_EQ(selected(), 0);
    // Case is ignored, but the whole text has to match. The prefix "Sec" finds nothing and clears
    // the selection, whereas a failed search by data keeps it.
    SelectComboItemByText(panel, 1030, "SECOND");
    EXPECT_EQ(selected(), 1);
    SelectComboItemByText(panel, 1030, "Sec");
    EXPECT_EQ(selected(), CB_ERR);
}

TEST_F(Panels, FlagsShowOneBoxPerDefinedBit) {
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xF1A6, 2}, "Three Bits", "One=1,Two=2,Sixteen=16"), QZ_OK);
    QzParameterOut* p = NewParameter("Three Bits");
    // 16 | 1 sets bits 0 and 4 and leaves bit 1, which is defined, unset. That gives a checked and
    // an unchecked box among the visible ones.
    SetValue<std::int32_t>(p, 16 | 1);
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    for (int b = 0; b < 32; ++b) {
        SCOPED_TRACE(b);
        // The box of bit b has the id 1083 + b, so the flag 16, bit 4, is box 1087. Boxes exist
        // for all 32 bits and the undefined ones are hidden.
        HWND box = GetDlgItem(panel, 1083 + b);
        const bool shown = b == 0 || b == 1 || b == 4;
        EXPECT_EQ(IsWindowVisible(box) != FALSE, shown);
    }
    EXPECT_EQ(Text(panel, 1087), "Sixteen");
    EXPECT_EQ(IsDlgButtonChecked(panel, 1083), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(panel, 1084), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(panel, 1087), BST_CHECKED);
    RECT box{};
    GetWindowRect(GetDlgItem(panel, 1087), &box);
    // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into the
    // panel's client area, where the panel's height can be compared with it: it ends 8 below the
    // last visible box.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(puitest::ClientRect(panel).bottom, box.bottom + 8);
    CheckDlgButton(panel, 1084, BST_CHECKED);
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Value<std::int32_t>(p), 16 | 2 | 1);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(1156, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, 1156)));
    EXPECT_EQ(puitest::ClientRect(panel).bottom, 22);
    panels->PaintControls(RGB(176, 176, 176));
    puitest::Repaint(panels->Handle());
    EXPECT_TRUE(puitest::Looks(panel, "panel-flags-folded"));
    // A box ends an edit: the host hears it from the panel, the first box's as well.
    for (int id : {1083, 1087}) {
        const int before = panels->changed;
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
        EXPECT_EQ(panels->changed, before + 1) << id;
        EXPECT_EQ(panels->lastChanged, panel);
    }
    // Each message of the host is answered 1, with a parameter or without.
    const LPARAM given = reinterpret_cast<LPARAM>(p);
    for (auto [m, l] : {std::pair<UINT, LPARAM>{PPM_APPLY, 0},
                        {PPM_CANCEL, 0},
                        {PPM_LOAD, given},
                        {PPM_LOAD, 0},
                        {PPM_STORE, given},
                        {PPM_STORE, 0}})
        EXPECT_EQ(SendMessage(panel, m, 0, l), 1) << m << " " << l;
}

// Each panel, loaded with a known value, looks as kept: the name at the
// left, the value in its controls, fold buttons and pictures where they lie.
TEST_F(Panels, EachPanelLooksAsKeptWithItsValue) {
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE1A6, 5}, "Looks Enum", "Near=1,Far=4"), QZ_OK);
    ASSERT_EQ(QzRegisterNewFlags(QzGUID{0xF1A6, 5}, "Looks Flags", "One=1,Two=2,Sixteen=16"), QZ_OK);
    const float two[2] = {4.5f, -2}, three[3] = {1, 2.5f, -3}, colour[4] = {1, 0.5f, 0, 1};
    const float box[6] = {1, 2, 3, 4, 5, 6};
    const float matrix[16] = {1, 1e-05f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5f, 0, -3, 1};
    const char text[] = "Looked at";
    const float angle = 7.0f, number = 2.5f, percent = 0.25f;
    const std::int32_t integer = 42, yes = 1, flags = 16 | 1, far = 4;
    struct Case {
        const char* type;
        const void* value;  // null: the type's default
        const char* picture;
        // Only the string needs a size of its own: "Looked at" is nine characters and the closing
        // null, so sizeof gives 10.
        int size = 0;  // of the value, when the type's own size is not it
    } cases[] = {
        {"Float", &number, "panel-float"},
        {"Percentage", &percent, "panel-percentage"},
        {"Angle", &angle, "panel-angle"},
        {"Integer", &integer, "panel-integer"},
        {"Boolean", &yes, "panel-boolean"},
        {"String", text, "panel-string", sizeof text},
        {"Vector", three, "panel-vector"},
        {"Vector 2D", two, "panel-vector-2d"},
        {"Color(r,g,b,a)", colour, "panel-colour"},
        {"Box", box, "panel-box"},
        {"Matrix", matrix, "panel-matrix"},
        {"Keyboard Key", nullptr, "panel-key"},
        {"3D Entity", nullptr, "panel-entity"},
        {"Basic Object", nullptr, "panel-object"},
        {"Behavioral Object", nullptr, "panel-filtered-object"},
        {"Script", nullptr, "panel-script"},
        {"Animation", nullptr, "panel-animation"},
        {"Object Animation", nullptr, "panel-object-animation"},
        {"Synchronisation Object", nullptr, "panel-synchronisation-object"},
        {"Message", nullptr, "panel-message"},
        {"Attribute", nullptr, "panel-attribute"},
        {"Object Array", nullptr, "panel-object-array"},
        {"Looks Enum", &far, "panel-enumeration"},
        {"Looks Flags", &flags, "panel-flags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each panel gets a host window to itself, so its picture holds no neighbours and its
        // place does not depend on the cases before it.
        PanelHost own(host.MainWindow(), 0, 0, 400, 400);
        own.PaintControls(RGB(176, 176, 176));
        QzParameterOut* p = NewParameter(c.type, "Looked");
        if (c.value) p->SetValue(const_cast<void*>(c.value), c.size);
        HWND panel = own.Add(p);
        ASSERT_NE(panel, nullptr);
        // The filter a panel opens on is the one last chosen in any panel, by
        // whichever test ran before: shown here on the parameter's own class.
        if (std::string(c.type) == "Behavioral Object")
            SendDlgItemMessage(panel, 1010, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("Behavioral Object"));
        // Takes the focus off the panel's controls before the picture is compared, so that no
        // caret or focus mark can appear in it.
        SetFocus(own.Handle());
        puitest::Repaint(own.Handle());
        EXPECT_TRUE(puitest::Looks(panel, c.picture));
        // Each message of the host is answered 1.
        QzParameterOut* other = NewParameter(c.type, "Other");
        for (auto [m, l] : {std::pair<UINT, LPARAM>{PPM_LOAD, reinterpret_cast<LPARAM>(p)},
                            {PPM_STORE, reinterpret_cast<LPARAM>(other)},
                            {PPM_CANCEL, 0}})
            EXPECT_EQ(SendMessage(panel, m, 0, l), 1) << m;
    }
}

// The first enumeration the engine declared lists its values like any other.
TEST_F(Panels, TheFirstEnumerationDeclaredListsItsValues) {
    QzParameterManager* pm = QzGetParameterManager();
    // This enumeration is registered only to learn which function creates enumeration panels. The
    // loop then searches the types for one with the same function and table index 0.
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE1A6, 6}, "Any Enum", "One=1"), QZ_OK);
    const ParameterUIFunction enumPanel = puitest::Creator("Any Enum");
    ASSERT_NE(enumPanel, nullptr);
    const char* first = nullptr;
    for (int t = 0; t < pm->GetParameterTypesCount(); ++t) {
        QZ_PARAMETER_TYPE* d = pm->GetParameterTypeDescription(t);
        if (d && reinterpret_cast<ParameterUIFunction>(d->UIFunction) == enumPanel && d->TableIndex == 0)
            first = d->TypeName;
    }
    ASSERT_NE(first, nullptr);
    HWND panel = panels->Add(NewParameter(first));
    ASSERT_NE(panel, nullptr);
    // Index 0 is a valid place in the table. A panel that took it to mean "no enumeration" would
    // show an empty list here.
    EXPECT_GT(SendDlgItemMessage(panel, 1030, CB_GETCOUNT, 0, 0), 0) << first;
}

// Names differing only in case are different entries.
TEST_F(Panels, EnumerationMatchesNamesWithTheirCase) {
    ASSERT_EQ(QzRegisterNewEnum(QzGUID{0xE1A6, 4}, "Cased", "Alpha=1,ALPHA=2"), QZ_OK);
    QzParameterOut* p = NewParameter("Cased");
    HWND panel = panels->Add(p);
    ASSERT_NE(panel, nullptr);
    // Entry 1 is "ALPHA" with the value 2. A search that ignored case would meet "Alpha" first and
    // apply 1.
    SendDlgItemMessage(panel, 1030, CB_SETCURSEL, 1, 0);
    SendMessage(panel, PPM_APPLY, 0, 0);
    EXPECT_EQ(Value<std::int32_t>(p), 2);
}

}  // namespace
