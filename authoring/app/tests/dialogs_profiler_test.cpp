// The profiler as the status bar makes and drives it: its refresh of the
// engine's statistics, the gauges and their colours (also for a gauge wider
// than the colour table), the details tree, and the profiling hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzManager.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzTimeManager.h"
#include "Wy3D/Wy3DRecords.h"
#include "dialogs_fixture.h"
#include "uikit/UIKButton.h"
#include "zelk_ids.h"
#include "zelktest/BoxMesh.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WindowPictures.h"

using apptest::DialogTest;

namespace {

// Reads a control's current text as a std::string. The text is copied out of the local CString on
// return, so the result outlives it. The control must exist, since the pointer from GetDlgItem is
// used unchecked.
std::string Text(CWnd* dialog, UINT id) {
    CString s;
    dialog->GetDlgItem(static_cast<int>(id))->GetWindowText(s);
    return static_cast<const char*>(s);
}

// Reads what is on the screen now, not what a repaint would give. A hidden or clipped pixel has no
// colour to read, so the callers show the dialog before they draw and sample.
COLORREF GaugePixel(CWnd* gauge, int x, int y) {
    CDC* dc = gauge->GetDC();
    COLORREF c = dc->GetPixel(x, y);
    gauge->ReleaseDC(dc);
    return c;
}

// Counts the columns inside the borders, which are the ones that drawing in the window's client
// area can reach.
int ClientWidth(CWnd* w) {
    CRect r;
    w->GetClientRect(&r);
    return r.Width();
}

// The item drawn by the tree's custom drawing: its band of the times column
// holds exactly the pixels of `text` drawn there in the tree's font.
void ExpectTimesBandShows(ProfilerDialog* prof, HTREEITEM item, const char* text) {
    CTreeCtrl& tree = prof->GetTree();
    // The notification is filled in by hand as the tree would send it: the item's handle goes in
    // dwItemSpec and its data in lItemlParam, because the handler is given nothing else to tell
    // which row is being drawn.
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.hdr = {tree.GetSafeHwnd(), IDC_PROF_TREE, NM_CUSTOMDRAW};
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
    cd.nmcd.lItemlParam = static_cast<LPARAM>(tree.GetItemData(item));
    CDC* dc = tree.GetDC();
    cd.nmcd.hdc = dc->GetSafeHdc();
    // SendMessage returns only after the dialog has handled the notification, so the column is
    // already drawn when its pixels are read below, and cd may live on the stack.
    prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&cd));
    tree.ReleaseDC(dc);
    CWnd* times = prof->GetDlgItem(IDC_PROF_TIMES);
    CRect band;
    // FALSE asks for the rectangle of the whole row and not just the label. A failed assertion
    // leaves only this helper; the calling test goes on.
    ASSERT_TRUE(tree.GetItemRect(item, &band, FALSE));
    // The rectangle is in the tree's client coordinates and has to be moved into those of the
    // times column. Only its top and bottom are kept; sideways the band spans the full width of
    // the column.
    tree.MapWindowPoints(times, &band);
    band = CRect(0, band.top, ClientWidth(times), band.bottom);
    auto bandPixels = [&] {
        std::vector<COLORREF> out;
        CDC* tdc = times->GetDC();
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = band.left; x < band.right; ++x) out.push_back(tdc->GetPixel(x, y));
        times->ReleaseDC(tdc);
        return out;
    };
    // This must be captured before the reference text is painted, because that painting covers the
    // same band.
    const std::vector<COLORREF> drawn = bandPixels();
    // Rules out a blank band. If nothing had been drawn and the reference text also came out
    // empty, the comparison at the end would pass without showing anything.
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), GetUIColor(1)), static_cast<std::ptrdiff_t>(drawn.size()));
    // The reference goes onto the same window with the same font and colours, so differences
    // between devices or in text smoothing cannot cause a mismatch.
    CDC* tdc = times->GetDC();
    CFont* old = tdc->SelectObject(GetUIFont(0));
    tdc->SetTextColor(GetUIColor(7));
    tdc->SetBkColor(GetUIColor(1));
    tdc->FillSolidRect(&band, GetUIColor(1));
    tdc->TextOut(band.left, band.top, CString(text));
    // The earlier font is selected back before the DC is released, so the shared font does not
    // stay selected in it.
    tdc->SelectObject(old);
    times->ReleaseDC(tdc);
    EXPECT_EQ(drawn, bandPixels()) << text;
}

// Adds short cuts to the profiler on top of the common fixture. The tests drive the dialog partly
// through window messages, as a user's click would, and partly by calling its methods directly.
class ProfilerTest : public DialogTest {
protected:
    // The base has to run first: app.prof is filled in only when the status bar asks the
    // application for its profiler.
    void SetUp() override {
        DialogTest::SetUp();
        prof = app.prof;
    }
    // The status bar's profiler button, as its click reaches the bar.
    void PressProfilerButton() { bar->GetWnd()->SendMessage(WM_COMMAND, kStatusProfiler, 0); }
    CWnd* Item(UINT id) { return prof->GetDlgItem(static_cast<int>(id)); }
    // Borrowed from the application; the status bar's release in TearDown ends its life, so
    // nothing here deletes it.
    ProfilerDialog* prof = nullptr;
};

}  // namespace

// These are static functions, so the case needs neither the fixture nor a window.
TEST(ProfilerTexts, GaugeLabelsAndTreeTimes) {
    struct Label {
        float ratio;
        const char* text;
    };
    // The ratio is clamped to the range 0 to 1 before it is written as a percentage with two
    // decimals: 1.5 reads as 100.00% and -0.5 as 0.00%.
    for (const Label& l : {Label{1.5f, "100.00%"}, Label{1.0f, "100.00%"}, Label{0.25f, "25.00%"}, Label{0.0f, "0.00%"},
                           Label{-0.5f, "0.00%"}})
        EXPECT_STREQ(ProfilerDialog::GaugeLabel(l.ratio), l.text) << l.ratio;
    struct Time {
        int depth;
        float ms;
        const char* text;
    };
    // The depth becomes leading spaces, so that nested items are indented: one for depth 1 and
    // three for depth 3. The indent stops growing at six, so depth 9 gives the same text as depth
    // 6.
    for (const Time& t : {Time{1, 0.0f, " 0.000 ms"}, Time{3, 1.5f, "   1.500 ms"}, Time{6, 2.0f, "      2.000 ms"},
                          Time{9, 2.0f, "      2.000 ms"}})
        EXPECT_STREQ(ProfilerDialog::TimeText(t.depth, t.ms), t.text) << t.depth;
    // Items whose object is gone read 0; user profile slots read the engine's.
    EXPECT_EQ(ProfilerDialog::ItemMilliseconds(123456), 0.0f);
    // Negative item data names a user profile slot counted from 1, so -1 is the engine's slot 0.
    // The engine keeps seconds and the tree shows milliseconds, hence the factor of 1000.
    EXPECT_EQ(ProfilerDialog::ItemMilliseconds(-1), QzGetLastUserProfileTime(0) * 1000.0f);
}

TEST_F(ProfilerTest, ItIsMadeHiddenAndInactiveWithTheTreeHidden) {
    EXPECT_FALSE(prof->IsWindowVisible());
    EXPECT_EQ(prof->IsActive(), 0);
    EXPECT_EQ(prof->IsTreeShown(), 0);
    // The style bit is tested rather than IsWindowVisible, which also looks at the parents and
    // would be false for any child of the hidden dialog.
    for (UINT id : {IDC_PROF_TREE, IDC_PROF_TIMES, IDC_PROF_SORT, IDC_PROF_SORT_LABEL})
        EXPECT_FALSE(Item(id)->GetStyle() & WS_VISIBLE) << id;
    // Separators one pixel wide; the buttons at their pictures' sizes.
    CRect r;
    Item(IDC_PROF_LINE_1)->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 1);
    EXPECT_GT(r.Height(), 1);
    struct Size {
        UINT id;
        int cx, cy;
    };
    for (const Size& s : {Size{IDC_PROF_DETAILS, 18, 17}, Size{IDC_PROF_HIDE, 63, 23}, Size{IDC_PROF_SORT, 11, 11},
                          Size{IDC_PROF_REFRESH_TOTALS, 50, 17}}) {
        ASSERT_NE(Item(s.id), nullptr) << s.id;
        Item(s.id)->GetWindowRect(&r);
        EXPECT_EQ(r.Size(), CSize(s.cx, s.cy)) << s.id;
    }
    CRect client, hide;
    prof->GetClientRect(&client);
    Item(IDC_PROF_HIDE)->GetWindowRect(&hide);
    // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
    // compared with the client area.
    prof->ScreenToClient(&hide);
    // The button keeps its distance to the bottom right corner. With its size of 63 x 23 this
    // leaves 12 pixels to its right and 3 below it.
    EXPECT_EQ(hide.TopLeft(), CPoint(client.right - 75, client.bottom - 26));
    // Refreshing while inactive changes nothing.
    prof->Refresh("12 fps");
    EXPECT_EQ(Text(prof, IDC_PROF_FRAMERATE), "");
    EXPECT_EQ(Text(prof, IDC_PROF_INTERFACE), "");
}

TEST_F(ProfilerTest, BeforeAProfiledFrameTheTimesReadNAAndTheCountersAreFilled) {
    PressProfilerButton();
    EXPECT_TRUE(prof->IsWindowVisible());
    EXPECT_EQ(prof->IsActive(), 1);
    // No frame-rate text has been handed over yet, so the field holds a placeholder.
    EXPECT_EQ(Text(prof, IDC_PROF_FRAMERATE), " - ");
    for (UINT id : {IDC_PROF_INTERFACE, IDC_PROF_RENDER, IDC_PROF_MESSAGES, IDC_PROF_SOUND, IDC_PROF_BEHAVIOR_GRAPH,
                    IDC_PROF_BEHAVIOR_CODE, IDC_PROF_COLLISIONS, IDC_PROF_ANIMATIONS, IDC_PROF_PARAMETRIC, IDC_PROF_IK,
                    IDC_PROF_FLOORS, IDC_PROF_OTHER})
        EXPECT_EQ(Text(prof, id), "NA") << id;
    // The expected counts are asked from the engine rather than written down, since they depend on
    // the objects that exist at this moment.
    QzStats s{};
    QzGetProfileStats(&s);
    struct Counter {
        UINT id;
        std::int32_t value;
    };
    const Counter counters[] = {
        {IDC_PROF_BEHAVIORS, s.BehaviorCount},
        {IDC_PROF_OBJECTS, s.EntityCount},
        {IDC_PROF_TEXTURES, s.TextureCount},
        {IDC_PROF_SPRITES, s.SpriteCount},
        {IDC_PROF_FACES, s.FaceCount},
        {IDC_PROF_VERTICES, s.VertexCount},
        {IDC_PROF_BEHAVIORS_EXECUTED, s.BehaviorsExecuted},
        {IDC_PROF_BUILDING_BLOCKS, s.BuildingBlockCalls},
        {IDC_PROF_OBJECTS_EXECUTED, s.BeObjectsExecuted},
        {IDC_PROF_LINKS_PARSED, s.LinksTested},
        {IDC_PROF_DELAYED_LINKS, s.DelayedLinksQueued},
    };
    for (const Counter& c : counters) EXPECT_EQ(Text(prof, c.id), std::to_string(c.value)) << c.id;
    // Without a level the render counters keep their text.
    EXPECT_EQ(Text(prof, IDC_PROF_FACES_DRAWN), "");
    // The status bar's frame-rate text reaches it while it is active.
    bar->SetFpsText("60.0");
    EXPECT_EQ(Text(prof, IDC_PROF_FRAMERATE), "60.0");
    // Lets the pending paint messages through, so that the picture shows the new texts and not the
    // earlier drawing.
    WinPumpMessages();
    // The times and their gauges; the database counters on the right are
    // the engine's of the moment.
    const zelktest::Picture whole = zelktest::PictureOf(prof->GetSafeHwnd());
    EXPECT_TRUE(zelktest::MatchesPicture(whole.Crop(0, 0, 380, whole.height),
                                         "authoring/app/tests/pictures/profiler-before-a-profiled-frame.png"));
}

// Each statistic reaches its own control; "Other Code" is the behavior code
// time less its five listed parts.
TEST_F(ProfilerTest, EachStatisticReachesItsRowAndOtherCodeIsWhatThePartsLeave) {
    // The values are all different, so two rows that were swapped would show. Times are in seconds
    // here and in milliseconds in the rows.
    QzStats s{};
    s.TotalFrameTime = 0.040f;
    s.OtherTime = 0.001f;
    s.RenderTime = 0.002f;
    s.MessageTime = 0.003f;
    s.SoundTime = 0.004f;
    s.BehaviorGraphTime = 0.005f;
    s.BuildingBlockTime = 0.010f;
    // Each of these five parts is twice the one before it, so leaving one out or counting one
    // twice changes the remainder. They add up to 3.1 ms, and 10.0 ms of behavior code less 3.1 ms
    // leaves the 6.90 ms expected for the other code.
    s.ParameterOperationsTime = 0.0001f;
    s.CollisionTime = 0.0002f;
    s.AnimationTime = 0.0004f;
    s.FloorTime = 0.0008f;
    s.IKTime = 0.0016f;
    s.BehaviorCount = 11;
    s.EntityCount = 12;
    s.TextureCount = 13;
    s.SpriteCount = 14;
    s.FaceCount = 15;
    s.VertexCount = 16;
    s.BehaviorsExecuted = 17;
    s.BuildingBlockCalls = 18;
    s.BeObjectsExecuted = 19;
    s.LinksTested = 20;
    s.DelayedLinksQueued = 21;
    // Called directly, this fills the controls although the dialog is hidden and inactive; it is
    // Refresh that does nothing in that state.
    prof->ShowStatistics(s);
    struct Shown {
        UINT id;
        const char* text;
    } const rows[] = {
        {IDC_PROF_INTERFACE, "1.00 ms"},
        {IDC_PROF_RENDER, "2.00 ms"},
        {IDC_PROF_MESSAGES, "3.00 ms"},
        {IDC_PROF_SOUND, "4.00 ms"},
        {IDC_PROF_BEHAVIOR_GRAPH, "5.00 ms"},
        {IDC_PROF_BEHAVIOR_CODE, "10.00 ms"},
        {IDC_PROF_PARAMETRIC, "0.10 ms"},
        {IDC_PROF_COLLISIONS, "0.20 ms"},
        {IDC_PROF_ANIMATIONS, "0.40 ms"},
        {IDC_PROF_FLOORS, "0.80 ms"},
        {IDC_PROF_IK, "1.60 ms"},
        {IDC_PROF_OTHER, "6.90 ms"},
        {IDC_PROF_BEHAVIORS, "11"},
        {IDC_PROF_OBJECTS, "12"},
        {IDC_PROF_TEXTURES, "13"},
        {IDC_PROF_SPRITES, "14"},
        {IDC_PROF_FACES, "15"},
        {IDC_PROF_VERTICES, "16"},
        {IDC_PROF_BEHAVIORS_EXECUTED, "17"},
        {IDC_PROF_BUILDING_BLOCKS, "18"},
        {IDC_PROF_OBJECTS_EXECUTED, "19"},
        {IDC_PROF_LINKS_PARSED, "20"},
        {IDC_PROF_DELAYED_LINKS, "21"},
    };
    for (const Shown& r : rows) EXPECT_EQ(Text(prof, r.id), r.text) << r.id;
}

// The drawn faces, lines and objects are those of the current level's first
// render context, each in its own row.
TEST_F(ProfilerTest, TheRenderCountersComeFromTheCurrentLevelsFirstContext) {
    // A render context needs the engine running on a render engine.
    const bool started = !QzIsInitialized();
    // Remembers whether this case started the engine, so that it ends only an engine of its own.
    // The render engines are loaded before QzInit, which needs one to run on.
    if (started) {
        QzParseRenderDll((zelktest::BinDir() / "RenderEngines").string().c_str());
        ASSERT_EQ(QzInit(top.GetSafeHwnd(), 0, 3), QZ_OK);
    }
    QzLevel* level = CreateQzLevel("Profiled Level");
    QzSetCurrentLevel(level);
    char contextName[] = "profiled";
    QzRenderContext* rc =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 48}, top.GetSafeHwnd(), contextName);
    ASSERT_NE(rc, nullptr);
    // The only context added to this new level, and therefore the first one, whose counters the
    // profiler reads.
    level->AddRenderContext(rc, 1);
    char materialName[] = "profiled material";
    Qz3dEntity* box = CreateQz3dEntity("profiled box");
    box->SetCurrentMesh(zelktest::BoxMesh("profiled mesh", 1.0f, 1.0f, 1.0f, CreateQzMaterial(materialName)));
    // Moved away from the origin along z so that the box is in view; the check for drawn faces
    // below depends on it.
    box->SetPosition(0.0f, 0.0f, 5.0f);
    rc->AddObject(box);
    // The frame has to be rendered before the button is pressed, because the counters describe a
    // finished rendering. Nothing is rendered between GetStats and the press, so both see the same
    // numbers.
    rc->Render();
    WyStats drawn{};
    rc->GetStats(&drawn);
    // Three different counts, so that each row shows its own.
    EXPECT_GT(drawn.FacesDrawn, 0);
    EXPECT_NE(drawn.FacesDrawn, drawn.ObjectsDrawn);
    EXPECT_NE(drawn.LinesDrawn, drawn.ObjectsDrawn);
    PressProfilerButton();
    EXPECT_EQ(Text(prof, IDC_PROF_FACES_DRAWN), std::to_string(drawn.FacesDrawn));
    EXPECT_EQ(Text(prof, IDC_PROF_LINES_DRAWN), std::to_string(drawn.LinesDrawn));
    EXPECT_EQ(Text(prof, IDC_PROF_OBJECTS_DRAWN), std::to_string(drawn.ObjectsDrawn));
    // The order matters: the level stops being the current one, then lets go of the context, and
    // only then is the context destroyed. Nothing can reach the context through the level after
    // that.
    QzSetCurrentLevel(nullptr);
    level->RemoveRenderContext(rc);
    QzGetRenderManager()->DestroyRenderContext(rc);
    if (started) QzEnd();
}

TEST_F(ProfilerTest, GaugesFillTheirColoursUpToTheClampedRatio) {
    CWnd* gauge = Item(IDC_PROF_GAUGE_INTERFACE);
    const int w = ClientWidth(gauge);
    const std::vector<COLORREF>& colors = prof->GetGaugeColors();
    // The colour table has one entry for each pixel column of the gauge.
    ASSERT_EQ(static_cast<int>(colors.size()), w);
    // Keeps this case to gauges narrower than 256 columns; the wider one has its own case below.
    ASSERT_LT(w, 256);
    // Green to red, fitted to the gauge's width.
    for (int i : {0, 1, w / 2, w - 1}) {
        // Spreads 256 steps over the width. In a gauge 100 wide, column 50 gives 128 and thus
        // RGB(128, 72, 0). Red rises along the gauge while green falls and stays at 0 from step
        // 200 on.
        int e = 256 * i / w;
        EXPECT_EQ(colors[static_cast<size_t>(i)], RGB(e, std::max(0, 200 - e), 0)) << i;
    }
    prof->ShowWindow(SW_SHOW);
    struct Case {
        float ratio;
        int filled;
    };
    // The filled part is the clamped ratio times the width, cut to whole columns: 1.5 fills the
    // whole gauge and -1.0 none of it.
    for (const Case& c : {Case{1.5f, w}, Case{1.0f, w}, Case{0.5f, static_cast<int>(w * 0.5f)}, Case{-1.0f, 0}}) {
        prof->DrawGauge(c.ratio, gauge);
        // The label sits in the middle: the two columns at each end show the fill.
        for (int x : {0, 1, w - 2, w - 1}) {
            // A filled column has the colour of its own position, whatever the ratio, and the rest
            // is black. At 0.5 the two left columns are coloured and the two right ones black.
            COLORREF expected = x < c.filled ? colors[static_cast<size_t>(x)] : 0x000000;
            EXPECT_EQ(GaugePixel(gauge, x, 1), expected) << c.ratio << " at " << x;
        }
    }
    prof->DrawGauge(0.5f, gauge);
    EXPECT_WINDOW_PICTURE(gauge->GetSafeHwnd(), "authoring/app/tests/pictures/profiler-gauge-half.png");
    // Nothing for no gauge.
    prof->DrawGauge(0.5f, nullptr);
}

TEST_F(ProfilerTest, AGaugeWiderThanTheColourTableIsDrawnInFull) {
    CWnd* gauge = Item(IDC_PROF_GAUGE_RENDER);
    gauge->SetWindowPos(nullptr, 0, 0, 300, 12, SWP_NOMOVE | SWP_NOZORDER);
    // The dialog is enlarged as well, because a child is clipped to its parent's client area and
    // the far columns could not be read otherwise.
    prof->SetWindowPos(nullptr, 0, 0, 700, 700, SWP_NOMOVE | SWP_NOZORDER);
    prof->ShowWindow(SW_SHOW);
    prof->DrawGauge(1.0f, gauge);
    ASSERT_EQ(prof->GetGaugeColors().size(), 300u);
    struct Column {
        int x, entry;
    };
    // The same 256 steps now cover 300 columns, so neighbours can share one: 256 * 150 / 300 is
    // 128, and 256 * 299 / 300 is cut to 255, the last step.
    for (const Column& c : {Column{0, 0}, Column{150, 128}, Column{299, 255}})
        EXPECT_EQ(GaugePixel(gauge, c.x, 1), RGB(c.entry, std::max(0, 200 - c.entry), 0)) << c.x;
    // The narrower gauges take the same fitted colours.
    CWnd* narrow = Item(IDC_PROF_GAUGE_INTERFACE);
    prof->DrawGauge(1.0f, narrow);
    EXPECT_EQ(GaugePixel(narrow, 0, 1), RGB(0, 200, 0));
}

TEST_F(ProfilerTest, TheDetailsTreeGrowsTheDialogAndListsTheUserProfiles) {
    CRect before, frameBefore, treeClient;
    prof->GetWindowRect(&before);
    Item(IDC_PROF_FRAME)->GetWindowRect(&frameBefore);
    // Measured while the tree is still hidden; its height is the amount by which the dialog and
    // its frame must grow.
    prof->GetTree().GetClientRect(&treeClient);
    // This is the message a real button sends to its parent, so the dialog's own routing of the
    // click is tested too.
    prof->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROF_DETAILS, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Item(IDC_PROF_DETAILS)->GetSafeHwnd()));
    EXPECT_EQ(prof->IsTreeShown(), 1);
    CRect after, frameAfter;
    prof->GetWindowRect(&after);
    Item(IDC_PROF_FRAME)->GetWindowRect(&frameAfter);
    EXPECT_EQ(after.Height(), before.Height() + treeClient.Height());
    EXPECT_EQ(frameAfter.Height(), frameBefore.Height() + treeClient.Height());
    for (UINT id : {IDC_PROF_TREE, IDC_PROF_TIMES, IDC_PROF_SORT, IDC_PROF_SORT_LABEL})
        EXPECT_TRUE(Item(id)->GetStyle() & WS_VISIBLE) << id;
    CRect client, hide;
    prof->GetClientRect(&client);
    Item(IDC_PROF_HIDE)->GetWindowRect(&hide);
    prof->ScreenToClient(&hide);
    // The same offsets as before the growth, so the button has moved down with the lower edge.
    EXPECT_EQ(hide.TopLeft(), CPoint(client.right - 75, client.bottom - 26));

    CTreeCtrl& tree = prof->GetTree();
    HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(tree.GetItemText(root), "User Profile Times");
    // GetItemData returns an unsigned value, so it is cast back to LPARAM before it is compared
    // with signed marks.
    EXPECT_EQ(static_cast<LPARAM>(tree.GetItemData(root)), ProfilerDialog::kUserProfileRoot);
    int n = 0;
    // The captions count from 1 and the data from -1 downwards, so "Profile 3" carries -3. The
    // negative range keeps the slots apart from objects, whose items carry their IDs.
    for (HTREEITEM c = tree.GetChildItem(root); c; c = tree.GetNextSiblingItem(c)) {
        ++n;
        EXPECT_STREQ(tree.GetItemText(c), ("Profile " + std::to_string(n)).c_str());
        EXPECT_EQ(static_cast<LPARAM>(tree.GetItemData(c)), -n);
    }
    // Checked after the walk, since the loop alone would also pass with too few items or none.
    EXPECT_EQ(n, 8);
    // Pressed again, it hides the tree and gives the height back.
    prof->ToggleBehaviorDetails();
    prof->GetWindowRect(&after);
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_EQ(prof->IsTreeShown(), 0);
}

TEST_F(ProfilerTest, HideThenShowAgainLeavesExactlyOneProfilingHold) {
    while (GetProfilingUsers() > 0) EndProfiling();
    // The number of holds is shared by the whole process, so it is drained first and the counts
    // below start from zero.
    const int users = 0;
    PressProfilerButton();
    EXPECT_EQ(GetProfilingUsers(), users + 1);
    EXPECT_TRUE(QzIsProfilingEnable());
    prof->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROF_HIDE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Item(IDC_PROF_HIDE)->GetSafeHwnd()));
    EXPECT_FALSE(prof->IsWindowVisible());
    EXPECT_EQ(prof->IsActive(), 0);
    EXPECT_EQ(GetProfilingUsers(), users);
    PressProfilerButton();
    EXPECT_EQ(GetProfilingUsers(), users + 1);
    // Hiding by a direct call must give back the hold just as the button's message did.
    prof->OnHide();
    EXPECT_EQ(GetProfilingUsers(), users);
    EXPECT_FALSE(QzIsProfilingEnable());
    // More releases than holds leave none and profiling off.
    EndProfiling();
    // The count stops at 0. If it went negative, a later hold would only bring it back towards
    // zero instead of switching profiling on.
    EndProfiling();
    EXPECT_EQ(GetProfilingUsers(), 0);
    EXPECT_FALSE(QzIsProfilingEnable());
}

TEST_F(ProfilerTest, TheTreeListsTheBehavioralObjectsSlowestFirstAndOpensThem) {
    QzBehaviorManager* manager = QzGetBehaviorManager();
    // The baseline for the last check of this case, which makes sure that no behavior is left
    // behind.
    const int behaviorsBefore = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    struct Made {
        const char* name;
        float seconds;
        QzBeObject* object;
    };
    // The times are chosen so that sorting them gives B, C, A, which is neither the order of
    // creation nor that of the names.
    Made made[] = {{"A", 0.001f, nullptr}, {"B", 0.003f, nullptr}, {"C", 0.002f, nullptr}};
    for (Made& m : made) {
        m.object = CreateQzBeObject(m.name);
        m.object->SetLastExecutionTime(m.seconds);
        // The tree lists the objects that the behavior manager holds, so creating an object is not
        // enough.
        ASSERT_EQ(manager->AddObject(m.object), QZ_OK);
    }
    QzBehavior* script = CreateQzBehavior("Script of A");
    made[0].object->AddScript(script);
    QzBehavior* step = CreateQzBehavior("Step of the Script");
    ASSERT_EQ(script->AddSubBehavior(step), QZ_OK);
    PressProfilerButton();
    prof->ToggleBehaviorDetails();
    CTreeCtrl& tree = prof->GetTree();
    // Follows the siblings of the first item only, so scripts and other nested items are left out.
    auto tops = [&tree] {
        std::vector<std::string> out;
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            out.emplace_back(static_cast<const char*>(tree.GetItemText(i)));
        return out;
    };
    EXPECT_EQ(tops(), (std::vector<std::string>{"User Profile Times", "A", "B", "C"}));
    // Sorting on: the slowest first, the user profiles (no object) last.
    prof->GetSortButton().SetCheck(1);
    // SetCheck changes the button without sending a click, so the new order appears only with the
    // next refresh. The null text means there is no frame rate to show.
    prof->Refresh(nullptr);
    EXPECT_EQ(tops(), (std::vector<std::string>{"B", "C", "A", "User Profile Times"}));
    // After sorting, A stands third, behind B and C. The handle is fetched now because the sorting
    // has changed the places.
    HTREEITEM a = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetRootItem()));
    ASSERT_STREQ(tree.GetItemText(a), "A");
    HTREEITEM child = tree.GetChildItem(a);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(tree.GetItemText(child), "Script of A");
    // A script's own behaviors stand under it, not beside it.
    EXPECT_EQ(tree.GetNextSiblingItem(child), nullptr);
    HTREEITEM grandchild = tree.GetChildItem(child);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_STREQ(tree.GetItemText(grandchild), "Step of the Script");
    // The item holds the object's ID and not a pointer, so a deleted object can be looked up and
    // found missing.
    EXPECT_EQ(static_cast<QZ_ID>(tree.GetItemData(grandchild)), step->GetID());
    EXPECT_EQ(ProfilerDialog::ItemMilliseconds(static_cast<LPARAM>(tree.GetItemData(a))), 1.0f);

    // The custom drawing of an item: the tree's colours, the bold font when selected.
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.hdr = {tree.GetSafeHwnd(), IDC_PROF_TREE, NM_CUSTOMDRAW};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    // With this answer the dialog asks to be notified for each item; without it the tree would not
    // send the item stage tested next.
    EXPECT_EQ(prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&cd)), CDRF_NOTIFYITEMDRAW);
    CDC* dc = tree.GetDC();
    cd.nmcd.hdc = dc->GetSafeHdc();
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(a);
    cd.nmcd.lItemlParam = static_cast<LPARAM>(tree.GetItemData(a));
    // For an item that is not selected the handler only writes the colours back into the
    // structure, so the tree's default drawing goes on with them.
    EXPECT_EQ(prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&cd)), CDRF_DODEFAULT);
    EXPECT_EQ(cd.clrText, 0x000000u);
    EXPECT_EQ(cd.clrTextBk, 0xC8C8C8u);
    cd.nmcd.uItemState = CDIS_SELECTED;
    // CDRF_NEWFONT tells the tree that another font has been selected into the DC, so that it
    // measures and draws the label with that one.
    EXPECT_EQ(prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&cd)), CDRF_NEWFONT);
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    EXPECT_EQ(prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&cd)), CDRF_DODEFAULT);
    // Beside the top item B (3 ms, depth 1) the times column shows " 3.000 ms":
    // the pixels of that text drawn on its band in the tree's font.
    tree.ReleaseDC(dc);
    HTREEITEM b = tree.GetRootItem();
    ASSERT_STREQ(tree.GetItemText(b), "B");
    ExpectTimesBandShows(prof, b, " 3.000 ms");

    // A double click on an object's label asks for its script view.
    uiktest::Recorder heard;
    // Registered before the double click, so that heard.heard counts the requests from here on.
    app.center->AddObserver(&heard, 33);
    CRect label;
    // TRUE limits the rectangle to the label's text. It is then converted, because the injected
    // mouse position is in screen coordinates.
    tree.GetItemRect(a, &label, TRUE);
    tree.ClientToScreen(&label);
    // NM_DBLCLK carries no position, so the mouse must already be over the label when the
    // notification arrives.
    WinInjectMouse(label.CenterPoint().x, label.CenterPoint().y, 0, false);
    WinPumpMessages();
    NMHDR dbl{tree.GetSafeHwnd(), IDC_PROF_TREE, NM_DBLCLK};
    // A nonzero answer keeps the tree from its own handling of the double click, which would open
    // or close the item.
    EXPECT_EQ(prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&dbl)), 1);
    EXPECT_EQ(heard.heard, 1);
    // Off any label nothing is asked, and the answer is still 1.
    WinInjectMouse(label.right + 150, label.CenterPoint().y, 0, false);
    WinPumpMessages();
    EXPECT_EQ(prof->SendMessage(WM_NOTIFY, IDC_PROF_TREE, reinterpret_cast<LPARAM>(&dbl)), 1);
    EXPECT_EQ(heard.heard, 1);
    // The recorder is a local variable, so it must be taken off before it goes out of scope.
    app.center->RemoveObserver(&heard);
    // Makes the profiler inactive and gives back its profiling hold before the objects listed in
    // its tree are deleted.
    prof->OnHide();
    // What the case made goes with it: later cases count the engine's objects.
    const QZ_ID scriptId = script->GetID();
    const QZ_ID stepId = step->GetID();
    for (Made& m : made) {
        // Taken out of the manager before it is deleted, so that the manager keeps no reference to
        // a deleted object.
        manager->RemoveObject(m.object);
        QzDeleteObject(m.object);
    }
    // Looks each behavior up again by its ID and deletes it only if it is still there, so nothing
    // is deleted twice.
    for (QZ_ID id : {scriptId, stepId})
        if (QzObject* left = QzGetObject(id)) QzDeleteObject(left);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_BEHAVIOR), behaviorsBefore);
}
