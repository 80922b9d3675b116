// The curve setup on a real curve: the current point and its navigation,
// the entries, deleting points, the point tools handed to the layout editor
// and the curve's colour while the setup shows.
#include <cstdio>
#include <string>
#include <vector>

#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "SetupFixture.h"
#include "setups/curve/CurveSetup.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKMainFrame.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKSimpleControls.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

// Each test runs in the same order: SetUp makes an empty curve and the setup view, the test adds
// its points, and OpenCurve then shows the curve and fetches the page. Clicks and entries go
// through that page, and results are read back from the curve, its points, the page items or a
// kept picture.
class CurveSetupTest : public Setup {
protected:
    // A failed ASSERT here keeps the test body from running, so tests can use view without
    // checking it again.
    void SetUp() override {
        StartSetups();
        // The top window as wide as the setup: the whole page shows.
        top.SetWindowPos(nullptr, 0, 0, 900, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        curve = Add(CreateQzCurve("Path"));
        // MakeSetup hands the editor back through its last argument, so editor and view are both
        // set by this one call.
        view = MakeSetup<CurveEditor, CurveSetupView>("CurveEditor", "Curve Setup", 900, 380, &editor);
        ASSERT_NE(view, nullptr);
    }
    // Points lie on the x axis, so x alone tells them apart. The page is not told of the new point
    // here: one added before OpenCurve is found on opening, one added later has to be announced
    // with notification 5.
    QzCurvePoint* AddPoint(float x) {
        QzCurvePoint* p = Add(CreateQzCurvePoint("P"));
        WyVector at(x, 0.0f, 0.0f);
        p->SetPosition(&at);
        curve->AddControlPoint(p);
        return p;
    }
    // The page is fetched after the curve is opened, so tests that set point values beforehand see
    // them arrive through the opening.
    void OpenCurve() {
        Open(editor, curve);
        page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
    }
    // The pointer starts as null, so an editor that has no current point to give reads as null.
    QzObject* Current() {
        QzObject* o = nullptr;
        editor->GetViewedObject(&o, 36);
        return o;
    }
    // The page as drawn, against the kept picture of that name.
    ::testing::AssertionResult LooksAsKept(const char* name) {
        // Messages still waiting are handled first, so that a redraw caused by the last click is
        // in the picture.
        WinPumpMessages();
        zelktest::Picture drawn = zelktest::PictureOf(view->GetPageWindow()->GetWnd()->GetSafeHwnd());
        return zelktest::MatchesPicture(drawn, std::string("authoring/setups/curve/tests/pictures/") + name + ".png");
    }
    QzCurve* curve = nullptr;
    CurveEditor* editor = nullptr;
    CurveSetupView* view = nullptr;
    // Null until OpenCurve has run.
    CUIKWindow* page = nullptr;
};

// Three points are the least with which first, middle and last differ, so a wrong step cannot land
// on the right point by chance.
TEST_F(CurveSetupTest, NavigationWrapsAroundThePoints) {
    QzCurvePoint* p[3] = {AddPoint(0), AddPoint(10), AddPoint(20)};
    OpenCurve();
    ASSERT_EQ(Current(), p[0]) << "opening makes the first point current";
    int w = 0, h = 0;
    view->GetPageSize(0, &w, &h);
    EXPECT_EQ(w, 860);
    EXPECT_EQ(h, 320);
    // A button to click, the index in p that must then be current, and the number the edit must
    // show, which is that index plus one.
    struct Case {
        UINT button;
        int expected;
        const char* number;
    };
    // Each case starts where the one before ended. From index 0, 146 steps back round to 2 and 147
    // steps on round to 0; 151 jumps to 2, 147 wraps to 0 again, 150 stays at 0, and 147 ends on
    // 1. The picture and the entries below rely on ending there.
    const Case cases[] = {{146, 2, "3"}, {147, 0, "1"}, {151, 2, "3"}, {147, 0, "1"}, {150, 0, "1"}, {147, 1, "2"}};
    for (const Case& c : cases) {
        Click(page, c.button);
        EXPECT_EQ(Current(), p[c.expected]) << c.button;
        EXPECT_EQ(Text(page, 145), c.number) << c.button;
        EXPECT_EQ(Check(page, c.button), 0) << c.button << " springs back after its click";
    }
    EXPECT_TRUE(LooksAsKept("curve-second-of-three-points"));
    // A number outside 1..count leaves the current point.
    for (const char* typed : {"0", "9", "x"}) {
        // With three points, 0 is below the range, 9 above it and x no number. The edit must also
        // drop what was typed and show 2 again.
        Commit(page, 145, typed);
        EXPECT_EQ(Current(), p[1]) << typed;
        EXPECT_EQ(Text(page, 145), "2") << typed;
    }
    // The count itself is still a valid number: 3 selects index 2.
    Commit(page, 145, "3");
    EXPECT_EQ(Current(), p[2]);
}

// The texts of the page: the point count, the curve's length and the
// current point's distance along it.
TEST_F(CurveSetupTest, TheTextsShowTheCountTheLengthAndThePointDistance) {
    QzCurvePoint* p[3] = {AddPoint(0), AddPoint(10), AddPoint(20)};
    OpenCurve();
    // These texts are graphic items and not controls, so they are read through GetGraphicItem and
    // not with the Text helper.
    auto itemText = [&](UINT id) {
        CUIKString text;
        page->GetGraphicItem(id)->GetText(&text);
        return std::string(static_cast<const char*>(text));
    };
    // The page's number format: %g keeps six significant digits and drops trailing zeros, so 2.5
    // gives "2.5" and 20 gives "20". Expected texts are made from the curve's own values, so the
    // test fixes no particular length.
    auto number = [](float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return std::string(text);
    };
    EXPECT_EQ(itemText(184), "out of 3");
    EXPECT_EQ(itemText(135), number(curve->GetLength()));
    Click(page, 147);
    ASSERT_EQ(Current(), p[1]);
    // The two lengths must differ, or a page that wrote the whole curve's length into the distance
    // text would pass too.
    ASSERT_GT(curve->GetLength(), p[1]->GetLength());
    EXPECT_EQ(itemText(155), number(p[1]->GetLength()));
}

TEST_F(CurveSetupTest, StepCountEntries) {
    AddPoint(0);
    OpenCurve();
    struct Case {
        const char* typed;
        int steps;
    };
    // An empty entry and 0 both end at 100 steps, while 5000 and 25 are taken as typed. The edit
    // is checked as well, because it must show the count in use and not the rejected text.
    for (const Case& c : {Case{"", 100}, Case{"0", 100}, Case{"5000", 5000}, Case{"25", 25}}) {
        Commit(page, 134, c.typed);
        EXPECT_EQ(curve->GetStepCount(), c.steps) << c.typed;
        EXPECT_EQ(Text(page, 134), std::to_string(c.steps)) << c.typed;
    }
    // Bias belongs to the current point, the fitting coefficient below to the curve, so the two
    // entries are read back from different objects.
    Commit(page, 137, "2.5");
    EXPECT_FLOAT_EQ(static_cast<QzCurvePoint*>(Current())->GetBias(), 2.5f);
    Commit(page, 149, "0.5");
    EXPECT_FLOAT_EQ(curve->GetFittingCoeff(), 0.5f);
}

TEST_F(CurveSetupTest, DeletingPointsMovesTheCurrentPointAndTheLastHidesTheLines) {
    QzCurvePoint* a = AddPoint(0);
    QzCurvePoint* b = AddPoint(10);
    OpenCurve();
    Click(page, 147);
    ASSERT_EQ(Current(), b);
    // Notification 7 carries the point's ID. The test does not take the point off the curve
    // itself; the count of 1 below shows that handling the notification does.
    app.center->SendNotification(7, nullptr, IdData(b->GetID()));
    EXPECT_EQ(Current(), a) << "the previous point";
    EXPECT_EQ(curve->GetControlPointCount(), 1);
    // Now no previous point is left to fall back on, so the current point becomes null.
    app.center->SendNotification(7, nullptr, IdData(a->GetID()));
    EXPECT_EQ(curve->GetControlPointCount(), 0);
    EXPECT_EQ(Current(), nullptr);
    // The point and TCB lines are gone, their area painted over with the
    // sliders, and the page narrowed.
    EXPECT_TRUE(LooksAsKept("curve-no-point"));
    int w = 0, h = 0;
    view->GetPageSize(0, &w, &h);
    // The width drops from 860 to 620, which is where the current point column starts in the
    // layout test below. The TCB column, from 425 to 595, still lies inside the narrow page, so
    // its items have to be hidden as well.
    EXPECT_EQ(w, 620);
    EXPECT_EQ(h, 320);
    // Many labels share the id 157, so the name is needed to pick one out.
    EXPECT_TRUE(page->GetGraphicItem("Current Point", 157)->IsHidden());
    EXPECT_TRUE(page->GetGraphicItem("Bias:", 157)->IsHidden());
    // A first point again brings the lines back, the sliders with them.
    QzCurvePoint* c = AddPoint(5);
    // Notification 5 carries the point itself, where 7 carries an ID. The point is already on the
    // curve when it is sent, and it becomes current because there was none.
    app.center->SendNotification(5, nullptr, c);
    EXPECT_EQ(Current(), c);
    EXPECT_TRUE(LooksAsKept("curve-first-point-again"));
}

// A curve opened without points: the page stays narrow, without the point
// and TCB lines, and no point is current.
TEST_F(CurveSetupTest, ACurveWithoutPointsShowsNoPointLines) {
    // Here the lines were not shown before, unlike after a deletion, so this state has a kept
    // picture of its own.
    OpenCurve();
    EXPECT_EQ(Current(), nullptr);
    int w = 0, h = 0;
    view->GetPageSize(0, &w, &h);
    EXPECT_EQ(w, 620);
    EXPECT_TRUE(LooksAsKept("curve-opened-without-points"));
}

TEST_F(CurveSetupTest, AddPointsStartsAndEndsTheToolWhichLightsTheButton) {
    AddPoint(0);
    OpenCurve();
    // Takes the layout editor's place and keeps the tool calls as text, so it has to exist before
    // the click.
    RecordingLayout recording;
    // StartAction below names this action, so it has to be created first.
    app.actions->CreateAction("AddPoints", "", "", nullptr, 2, nullptr, 0);
    Click(page, 128);
    ASSERT_EQ(recording.calls.size(), 1u);
    EXPECT_EQ(recording.calls[0], "SetCurrentTool(16, 0, 0)");
    EXPECT_EQ(recording.PointToolCurve(), curve->GetID());
    // The button shows the tool running only once the tool says so.
    auto* add = dynamic_cast<CUIKButton*>(page->GetControl(128));
    // Clears whatever check the click left, so that the check seen after notification 66 can come
    // from the notification alone. The view's own tool mode is already 1 by then, set by the
    // click.
    add->SetCheck(0);
    EXPECT_EQ(view->GetPointToolMode(), 1);
    app.actions->StartAction("AddPoints", nullptr);
    app.center->SendNotification(66, nullptr, curve);
    EXPECT_EQ(add->GetCheck(), 1);
    EXPECT_TRUE(LooksAsKept("curve-adding-points"));
    // The same button ends the tool when the view counts it as running. The mode returns to 0 with
    // the click; the button is checked after notification 70.
    Click(page, 128);
    ASSERT_EQ(recording.calls.size(), 2u);
    EXPECT_EQ(recording.calls[1], "EndTool(16)");
    EXPECT_EQ(view->GetPointToolMode(), 0);
    app.center->SendNotification(70, nullptr, curve);
    EXPECT_EQ(add->GetCheck(), 0);
    EXPECT_TRUE(LooksAsKept("curve-one-point")) << "the button on grey again";
    // Another curve's tool changes nothing here.
    QzCurve* other = Add(CreateQzCurve("Other"));
    // The notification names its curve, and the button must react to the curve of this setup
    // alone.
    app.center->SendNotification(66, nullptr, other);
    EXPECT_EQ(add->GetCheck(), 0);
}

// The referential chosen reaches the layout editor at once while the add
// tool runs, else at the next start of a point tool.
TEST_F(CurveSetupTest, TheReferentialReachesTheLayoutWithThePointTools) {
    AddPoint(0);
    OpenCurve();
    RecordingLayout recording;
    // A known 0 is put in first, so a 1 found later must have been sent by the setup.
    recording.SetPointReferential(0);
    Choose(page, 178, 1);
    EXPECT_EQ(recording.PointReferential(), 0) << "no tool runs";
    EXPECT_TRUE(LooksAsKept("curve-view-plane"));
    // Starting the insert tool, 17, passes on the 1 chosen earlier while no tool ran.
    Click(page, 129);
    ASSERT_EQ(recording.current, 17);
    EXPECT_EQ(recording.PointReferential(), 1) << "given with the tool";
    // The combo box already stands at 1, so after the reset it goes to 0 and back to make 1 a real
    // change. The layout's value stays 0, since the insert tool does not take a choice while it
    // runs.
    recording.SetPointReferential(0);
    Choose(page, 178, 0);
    Choose(page, 178, 1);
    EXPECT_EQ(recording.PointReferential(), 0) << "the insert tool takes it at its next start";
    // The add tool is made current by setting the recorder directly, with no click that would pass
    // the referential on by itself.
    recording.current = 16;
    Choose(page, 178, 0);
    // With 1 planted here, the final 0 can only be there if the last choice was sent on at once.
    recording.SetPointReferential(1);
    Choose(page, 178, 1);
    Choose(page, 178, 0);
    EXPECT_EQ(recording.PointReferential(), 0) << "the add tool takes it at once";
}

// A Picker click while a point tool runs ends the tool first: its button
// goes out, the view that started it no longer counts it, and picking for
// the setup begins.
TEST_F(CurveSetupTest, APickerClickEndsTheRunningPointTool) {
    AddPoint(0);
    OpenCurve();
    RecordingLayout recording;
    // Each point tool has a button, a mode in the view and a tool number: 128, 1 and 16 for
    // adding, 129, 2 and 17 for inserting, 130, 3 and 18 for editing.
    Click(page, 129);
    ASSERT_EQ(view->GetPointToolMode(), 2);
    ASSERT_EQ(recording.CurrentTool(), kSetupToolInsertPoints);
    auto* insert = dynamic_cast<CUIKButton*>(page->GetControl(129));
    // No notification lights the button in this test, so it is checked by hand; otherwise its
    // going out could not be seen.
    insert->SetCheck(1);
    Click(view->GetWindow(), kIdPicker);
    // The list must hold something before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ(recording.calls.back(), "EndTool(17)");
    EXPECT_EQ(insert->GetCheck(), 0);
    EXPECT_EQ(view->GetPointToolMode(), 0);
    EXPECT_EQ(recording.PointToolView(), nullptr);
    EXPECT_EQ(recording.IsPickingForSetup(), 1);
    EXPECT_EQ(recording.PickRequester(), view);
    // The second click turns picking off and ends nothing more.
    const size_t calls = recording.calls.size();
    Click(view->GetWindow(), kIdPicker);
    EXPECT_EQ(recording.IsPickingForSetup(), 0);
    EXPECT_EQ(recording.calls.size(), calls);
}

TEST_F(CurveSetupTest, TheCurveIsRedWhileItsSetupShowsAndHidingEndsTheTool) {
    AddPoint(0);
    OpenCurve();
    RecordingLayout recording;
    Click(page, 130);
    EXPECT_EQ(view->GetPointToolMode(), 3);
    // The message is sent straight to the window, 1 for showing and 0 for hiding, so the handler
    // has finished before the colour is read.
    view->GetWindow()->GetWnd()->SendMessage(WM_SHOWWINDOW, 1, 0);
    // Colours are written alpha first: FF alpha with FF red is opaque red, all FF is opaque white.
    EXPECT_EQ(curve->GetColor(), 0xFFFF0000u);
    view->GetWindow()->GetWnd()->SendMessage(WM_SHOWWINDOW, 0, 0);
    EXPECT_EQ(curve->GetColor(), 0xFFFFFFFFu);
    ASSERT_FALSE(recording.calls.empty());
    EXPECT_EQ(recording.calls.back(), "EndTool(18)");
    EXPECT_EQ(view->GetPointToolMode(), 0);
}

// The curve of the setup page in front of its frame is white while the
// composition plays and red again when authoring resumes.
TEST_F(CurveSetupTest, TheCurveOfThePageInFrontIsWhiteWhilePlaying) {
    AddPoint(0);
    OpenCurve();
    // The page is in front only in a main window's frame.
    struct Shell {
        CUIKWinMainFrame* frame = new CUIKWinMainFrame;
        CUIKMainWindow* main = new CUIKMainWindow;
        ~Shell() {
            main->CloseFrameTabs();
            main->ReleaseTabBars();
            main->Release();
            delete frame;
        }
    } shell;
    ASSERT_TRUE(shell.frame->Create("Zelk", CRect(0, 0, 400, 300)));
    ASSERT_EQ(shell.main->SetMainFrame(shell.frame), 0);
    ASSERT_EQ(shell.main->CreateWindows(), 0);
    app.mainWindow = shell.main;
    // The host has to list this editor and name the curve as the edited object, as it would with
    // the setup open in the real program.
    host.editors.push_back(editor);
    host.edited = curve->GetID();
    ASSERT_EQ(shell.main->Get3DWindow()->AddView(editor, view), 0);
    shell.main->Get3DWindow()->ActivateView(view);
    // Checked before playing starts, since the colour change is expected of the page in front.
    ASSERT_NE(view->IsActivatedInTab(), 0);
    Layout::editor->SetAuthoringMode(0);
    EXPECT_EQ(curve->GetColor(), 0xFFFFFFFFu);
    Layout::editor->SetAuthoringMode(1);
    EXPECT_EQ(curve->GetColor(), 0xFFFF0000u);
    // Undone by hand before the shell goes at the end of the test, so that app does not keep a
    // pointer to a released main window.
    host.editors.pop_back();
    app.mainWindow = nullptr;
}

TEST_F(CurveSetupTest, PointMarkersKeepTheirSizeWhenTheCurveIsScaled) {
    QzCurvePoint* p = AddPoint(0);
    OpenCurve();
    // The marker's scale is divided by the curve's on the same axis: 0.4 / 2 = 0.2 in x, while y
    // stays at 0.4. The entry of 4 below gives 0.4 / 4 = 0.1 in z.
    Commit(page, 36, "2");
    WyVector s;
    p->GetScale(&s);
    EXPECT_FLOAT_EQ(s.x, 0.2f);
    EXPECT_FLOAT_EQ(s.y, 0.4f);
    Commit(page, 38, "4");
    p->GetScale(&s);
    EXPECT_FLOAT_EQ(s.z, 0.1f);
}

TEST_F(CurveSetupTest, TypeAndOpeningBoxes) {
    QzCurvePoint* p = AddPoint(0);
    AddPoint(10);
    OpenCurve();
    // These boxes read 0 when they are the ticked one, so 0 here means that spline is the type
    // shown.
    EXPECT_EQ(Check(page, 168), 0) << "spline";
    // The curve's type is written to its points: choosing linear for the curve makes the current
    // point linear and ticks its own box.
    Click(page, 169);
    EXPECT_TRUE(p->IsLinear());
    EXPECT_EQ(Check(page, 140), 0) << "the point's linear box";
    EXPECT_TRUE(LooksAsKept("curve-linear"));
    // The link works the other way too: once this point is no longer linear, the curve's type goes
    // back to spline.
    Click(page, 140);
    EXPECT_FALSE(p->IsLinear());
    EXPECT_EQ(Check(page, 168), 0) << "the type shows spline again";
    // The starting state is read and not assumed. An open curve gets 133 (closed) and then 132
    // (opened), a closed one the reverse, so both boxes are tried either way.
    const int open = curve->IsOpen();
    Click(page, open ? 133 : 132);
    EXPECT_NE(curve->IsOpen(), open);
    Click(page, open ? 132 : 133);
    EXPECT_EQ(curve->IsOpen() != 0, open != 0) << "and back";
}

TEST_F(CurveSetupTest, EachTcbEntryWritesItsOwnValue) {
    QzCurvePoint* p = AddPoint(0);
    AddPoint(10);
    OpenCurve();
    ASSERT_EQ(Current(), p);
    // Three different values, one of them negative, so an entry wired to the wrong property shows
    // up.
    Commit(page, 137, "0.25");
    Commit(page, 138, "-0.5");
    Commit(page, 139, "0.75");
    EXPECT_FLOAT_EQ(p->GetBias(), 0.25f);
    EXPECT_FLOAT_EQ(p->GetTension(), -0.5f);
    EXPECT_FLOAT_EQ(p->GetContinuity(), 0.75f);
    EXPECT_TRUE(LooksAsKept("curve-tcb-entered")) << "each value in its edit, each slider at its value";
}

// Each point brings its own bias, tension and continuity into the three
// edits and sliders as it becomes current.
TEST_F(CurveSetupTest, TheCurrentPointsTcbValuesFillTheirOwnLines) {
    // The values are set before opening, so the page has to read them from the points, and no
    // value occurs twice.
    QzCurvePoint* p[2] = {AddPoint(0), AddPoint(10)};
    p[0]->SetBias(0.25f);
    p[0]->SetTension(-0.5f);
    p[0]->SetContinuity(0.75f);
    p[1]->SetBias(-2.0f);
    p[1]->SetTension(3.0f);
    p[1]->SetContinuity(-4.0f);
    OpenCurve();
    // A missing slider gives -100, far outside the tolerance of every expected position, so it
    // fails the check and does not crash the test.
    auto slider = [this](UINT id) {
        auto* s = dynamic_cast<CUIKSlider*>(page->GetControl(id));
        return s ? s->GetPos() : -100.0f;
    };
    // One row of the TCB column; the index into text and pos is the point's index in p.
    struct Line {
        UINT edit, slider;
        const char* text[2];
        float pos[2];
    };
    const Line lines[] = {{137, 152, {"0.25", "-2"}, {0.25f, -2.0f}},
                          {138, 153, {"-0.5", "3"}, {-0.5f, 3.0f}},
                          {139, 154, {"0.75", "-4"}, {0.75f, -4.0f}}};
    for (int i = 0; i < 2; ++i) {
        // Opening already made the first point current, so one step on is needed for the second
        // alone.
        if (i == 1) Click(page, 147);
        ASSERT_EQ(Current(), p[i]);
        for (const Line& l : lines) {
            EXPECT_EQ(Text(page, l.edit), l.text[i]) << l.edit << " point " << i;
            // The slider moves in steps of 0.2.
            EXPECT_NEAR(slider(l.slider), l.pos[i], 0.2f) << l.slider << " point " << i;
        }
    }
}

TEST_F(CurveSetupTest, ShowPointsTogglesTheDisplayList) {
    QzCurvePoint* p = AddPoint(0);
    OpenCurve();
    CUIKSetupLayout* layout = GetSetupLayout();
    Click(page, 183);
    // The layout keeps two lists: the curves whose points are shown and the points that carry a
    // marker. The box must change both, along with whether the point can be picked.
    EXPECT_NE(layout->ShownPointCurves()->PtrFind(curve), nullptr);
    EXPECT_NE(layout->MarkedPoints()->PtrFind(p), nullptr) << "the current point's marker";
    EXPECT_EQ(p->IsPickable(), 1) << "shown points can be picked";
    EXPECT_TRUE(LooksAsKept("curve-points-shown"));
    Click(page, 183);
    EXPECT_EQ(layout->ShownPointCurves()->PtrFind(curve), nullptr);
    EXPECT_EQ(layout->MarkedPoints()->PtrFind(p), nullptr);
    EXPECT_EQ(p->IsPickable(), 0);
    // With one of its points selected the box cannot be cleared.
    Click(page, 183);
    // Putting the point in this list is what makes it count as selected.
    layout->SelectionHelpers()->InsertRear(p);
    Click(page, 183);
    EXPECT_NE(layout->ShownPointCurves()->PtrFind(curve), nullptr);
    // 0 is the ticked state here, so the box still agrees with the list after the refused click.
    EXPECT_EQ(Check(page, 183), 0);
    // Takes back the insertion above, so the point is not left in the layout's selection after the
    // test.
    layout->SelectionHelpers()->Remove(p);
}

// Every item of the page, in the order it is made: its name, id and kind,
// its place, and for the buttons the window at that place and the five
// pictures (normal, hot, checked, checked and hot, disabled).
TEST_F(CurveSetupTest, TheItemsSitWhereThePageLaysThemOut) {
    // One point is needed, since without any the point and TCB items are hidden and the page is
    // narrower.
    AddPoint(0);
    OpenCurve();
    // Places are left, top, right, bottom: the first check box, 45 to 57 by 114 to 126, is 12 by
    // 12. Names and ids repeat (157 for labels, 158 for lines, two items named Check Linear), so
    // the order of the rows matters. Tick boxes have a separate picture for checked and hot, while
    // the other buttons use their checked one again.
    const std::vector<LaidOutItem> items = {
        {"General Line", 158, 0, {25, 110, 26, 130}, {}},
        {"Check InPlayerMode", 167, 2, {45, 114, 57, 126}, {609, 611, 610, 612, 609}},
        {"Show in player mode", 157, 11, {60, 110, 200, 130}, {}},
        {"Curve Type Line", 158, 0, {25, 150, 26, 210}, {}},
        {"Curve type", 157, 11, {20, 130, 100, 150}, {}},
        {"Check Spline", 168, 2, {45, 154, 57, 166}, {609, 611, 610, 612, 609}},
        {"Spline", 157, 11, {60, 150, 120, 170}, {}},
        {"Check Linear", 169, 2, {125, 154, 137, 166}, {609, 611, 610, 612, 609}},
        {"Linear", 157, 11, {140, 150, 200, 170}, {}},
        {"Check Opened", 132, 2, {45, 174, 57, 186}, {609, 611, 610, 612, 609}},
        {"Opened", 157, 11, {60, 170, 120, 190}, {}},
        {"Check Closed", 133, 2, {125, 174, 137, 186}, {609, 611, 610, 612, 609}},
        {"Closed", 157, 11, {140, 170, 200, 190}, {}},
        {"Curve Aspect Line", 158, 0, {25, 210, 26, 310}, {}},
        {"Curve aspect", 157, 11, {20, 190, 100, 210}, {}},
        {"Step count", 157, 11, {40, 210, 140, 230}, {}},
        {"Step count EditBox", 134, 5, {145, 213, 195, 226}, {}},
        {"Step count Slider", 170, 8, {45, 230, 170, 250}, {}},
        {"Fitting coef.", 157, 11, {40, 250, 140, 270}, {}},
        {"Fitting coef. EditBox", 149, 5, {145, 253, 195, 266}, {}},
        {"Fitting coef. Slider", 156, 8, {45, 270, 170, 290}, {}},
        {"Curve length is:", 157, 11, {40, 290, 140, 310}, {}},
        {"Curve Length Box", 176, 0, {140, 293, 200, 310}, {}},
        {"", 135, 11, {140, 293, 200, 310}, {}},
        {"Modify Curve", 157, 11, {220, 110, 400, 130}, {}},
        {"Modify Curve Line", 158, 0, {225, 130, 226, 270}, {}},
        {"Add Points", 128, 2, {250, 151, 368, 168}, {636, 1179, 637, 637, 636}},
        {"Insert Points", 129, 2, {250, 171, 368, 188}, {644, 1183, 645, 645, 644}},
        {"Edit Points", 130, 2, {250, 191, 367, 208}, {640, 1181, 641, 641, 640}},
        {"Delete Points", 131, 2, {250, 211, 368, 228}, {638, 1180, 639, 639, 638}},
        {"Referential", 157, 11, {230, 230, 300, 250}, {}},
        {"Referential ComboBox", 178, 1, {310, 230, 400, 240}, {}},
        {"Check ShowPoints", 183, 2, {245, 254, 257, 266}, {609, 611, 610, 612, 609}},
        {"Show curve points", 157, 11, {260, 250, 400, 270}, {}},
        {"TCB Box", 158, 0, {425, 150, 595, 270}, {}},
        {"TCB Line", 158, 0, {425, 150, 426, 270}, {}},
        {"Bias:", 157, 11, {445, 150, 545, 170}, {}},
        {"Bias EditBox", 137, 5, {545, 153, 595, 166}, {}},
        {"Bias Slider", 152, 8, {450, 170, 595, 190}, {}},
        {"Tension:", 157, 11, {445, 190, 545, 210}, {}},
        {"Tension EditBox", 138, 5, {545, 193, 595, 206}, {}},
        {"Tension Slider", 153, 8, {450, 210, 595, 230}, {}},
        {"Continuity:", 157, 11, {445, 230, 545, 250}, {}},
        {"Continuity EditBox", 139, 5, {545, 233, 595, 246}, {}},
        {"Continuity Slider", 154, 8, {450, 250, 595, 270}, {}},
        {"Current Point", 157, 11, {620, 110, 700, 130}, {}},
        {"Current Point EditBox", 145, 5, {720, 113, 750, 126}, {}},
        {"NbPoints Box", 185, 0, {750, 110, 840, 130}, {}},
        {"", 184, 11, {750, 110, 840, 130}, {}},
        {"Current Point Line", 158, 0, {625, 130, 626, 270}, {}},
        {"First", 150, 2, {650, 151, 694, 168}, {642, 1182, 643, 643, 642}},
        {"Prev.", 146, 2, {700, 151, 744, 168}, {650, 1186, 651, 651, 650}},
        {"Next", 147, 2, {750, 151, 794, 168}, {648, 1185, 649, 649, 648}},
        {"Last", 151, 2, {800, 151, 844, 168}, {646, 1184, 647, 647, 646}},
        {"Check Linear", 140, 2, {645, 194, 657, 206}, {609, 611, 610, 612, 609}},
        {"Next Segment Is Linear", 157, 11, {660, 190, 800, 210}, {}},
        {"Point distance on curve is:", 157, 11, {650, 230, 800, 250}, {}},
        {"Curve Length Box", 177, 0, {800, 233, 850, 250}, {}},
        {"", 155, 11, {800, 233, 850, 250}, {}},
        {"Point Infos Box", 158, 0, {620, 110, 844, 270}, {}},
    };
    ExpectLaidOut(page, items);
    // The add tool test ends on this same picture, so replacing it affects both tests.
    EXPECT_TRUE(LooksAsKept("curve-one-point"));
}

// A change of the curve told by another view (notification 4) rewrites the
// curve's length and the current point's distance on the page.
TEST_F(CurveSetupTest, AChangedCurveRewritesItsLengthAndThePointDistance) {
    AddPoint(0);
    // The middle point is the one moved, so both its own distance and the length of the whole
    // curve can change.
    QzCurvePoint* b = AddPoint(10);
    AddPoint(20);
    OpenCurve();
    Click(page, 147);
    ASSERT_EQ(Current(), b);
    auto itemText = [&](UINT id) {
        CUIKString text;
        page->GetGraphicItem(id)->GetText(&text);
        return std::string(static_cast<const char*>(text));
    };
    const std::string length = itemText(135), distance = itemText(155);
    // Beyond the third point at 20, so the curve now has to run out and come back.
    WyVector at(40.0f, 0.0f, 0.0f);
    b->SetPosition(&at);
    auto number = [](float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return std::string(text);
    };
    // Compared as the page would write them: if the new values gave the same texts, the checks
    // below would pass even if nothing was rewritten.
    ASSERT_NE(number(curve->GetLength()), length);
    ASSERT_NE(number(b->GetLength()), distance);
    // The point was moved directly on the curve, so this notification is what tells the page to
    // read the values again.
    app.center->SendNotification(4, nullptr, curve);
    EXPECT_EQ(itemText(135), number(curve->GetLength()));
    EXPECT_EQ(itemText(155), number(b->GetLength()));
}

}  // namespace
