// The sound setup on real wave sounds (played into the sound library's
// loopback output): the view's names, the dialog's refresh and its groups by
// type, typed values written character by character, the attenuation curve
// and its drawing, the carrier list following the scene, the preview timer,
// the file filter and the keys passed to the page's owner.
#include <algorithm>
#include <functional>
#include <cmath>
#include <string>

#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzWaveSound.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "host/Host.h"
#include "setups/sound/SoundSetup.h"
#include "sound/audio3d.h"
#include "uikit/UIKEditorRegistry.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"

using namespace setuptest;

namespace {

// These are the ids of the dialog's controls. The tests below also write many ids as bare numbers,
// some for the same controls (1354 is kFileName, 1358 is kListenerDistance), so a renumbered
// control has to be changed in both places.
enum : UINT {
    kGain = 1321,
    kPriority = 1317,
    kAttenuation = 1318,
    kGainSlider = 1104,
    kBackground = 1261,
    kPoint = 1262,
    kLoop = 1276,
    kCanBeRestarted = 1349,
    kNoDuplicate = 1351,
    kPlayPause = 1279,
    kDuration = 1251,
    kEntityList = 1344,
    kListenerDistance = 1358,
    kFileName = 1354,
};

// What the setup shows, the file line painted over: it names a scratch
// folder that changes from run to run.
zelktest::Picture PictureWithoutFileLine(SoundSetupView* view, SoundPropertiesDialog* d) {
    zelktest::Picture shown = PictureOfSetup(view->GetWindow());
    CWnd* line = d->GetDlgItem(static_cast<int>(kFileName));
    // Without the line or without any pixels there is nothing to paint over, and the picture goes
    // back as it was taken.
    if (!line || shown.pixels.empty()) return shown;
    RECT r{}, origin{};
    line->GetWindowRect(&r);
    view->GetWindow()->GetWnd()->GetWindowRect(&origin);
    // Both rectangles are in screen coordinates, so subtracting the window's origin gives
    // coordinates within the picture. The bounds are clamped to the picture because the line may
    // reach past its edge: a top of -3 starts at row 0, and the index below never leaves the pixel
    // array, which is stored row by row.
    for (int y = std::max<int>(r.top - origin.top, 0); y < std::min<int>(r.bottom - origin.top, shown.height); ++y)
        for (int x = std::max<int>(r.left - origin.left, 0); x < std::min<int>(r.right - origin.left, shown.width); ++x)
            shown.pixels[static_cast<size_t>(y) * static_cast<size_t>(shown.width) + static_cast<size_t>(x)] = 0xFF00FF;
    return shown;
}

// Each test gets a sound editor with its view, and helpers to make a sound from a generated wave,
// open it and act on the dialog as a user would. The usual course is NewSound, then any setters,
// then OpenSound, because the values read by the tests are those the dialog picked up on opening.
class SoundSetupTest : public Setup {
protected:
    // The loopback output is chosen before the setups start, so it is in force for the whole test.
    // The manager's distance factor is set to 1 because it is multiplied into the attenuation
    // curve, and a value left at 2 would change every expected gain.
    void SetUp() override {
        zsnd::SetLoopbackOutput(true);
        StartSetups();
        QzGetSoundManager()->SetDistanceFactor(1.0f);
        view = MakeSetup<SoundEditor, SoundSetupView>("Sound Editor", "Sound Setup", 920, 420, &editor);
        ASSERT_NE(view, nullptr);
    }
    // The order is the reverse of SetUp: the base takes its setups down while the loopback output
    // is still on, and only then is the output switched back.
    void TearDown() override {
        Setup::TearDown();
        zsnd::SetLoopbackOutput(false);
    }
    // Writes a mono 16-bit sine wave into the scratch folder and makes a sound from it. The length
    // is frames divided by rate, so the defaults give 800 / 8000 = 0.1 seconds. The file takes the
    // sound's name, so a second sound of the same name in one test writes to the same path.
    QzWaveSound* NewSound(const char* name, int frames = 800, std::uint32_t rate = 8000) {
        const auto path = dir / (std::string(name) + ".wav");
        zelktest::WriteFile(path, zelktest::MakeWave(1, 16, rate, zelktest::Sine(rate, frames, 1)));
        QzWaveSound* s = Add(CreateQzWaveSound(name));
        EXPECT_EQ(s->Create(false, path.string().c_str()), 0);
        return s;
    }
    // Makes the sound the edited object and returns the dialog the view holds for it. The check is
    // an EXPECT because an ASSERT can't be used in a function that returns a value; callers
    // therefore test the pointer again with ASSERT_NE before using it.
    SoundPropertiesDialog* OpenSound(QzWaveSound* s) {
        Open(editor, s);
        SoundPropertiesDialog* d = view->GetDialog();
        EXPECT_NE(d, nullptr);
        return d;
    }
    // Reads the control's own WS_VISIBLE bit instead of asking IsWindowVisible, which would also
    // answer no when a parent is hidden. A control that doesn't exist counts as hidden.
    static bool Visible(SoundPropertiesDialog* d, UINT id) {
        CWnd* w = d->GetDlgItem(static_cast<int>(id));
        return w && (::GetWindowLong(w->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    // Sends the text one WM_CHAR at a time, so the dialog reacts to each character before the next
    // one arrives. Text already in the edit is not cleared: callers set it to "" first, or the new
    // characters would join the old value. A failed ASSERT here leaves only this helper, not the
    // calling test.
    static void Type(SoundPropertiesDialog* d, UINT id, const char* text) {
        CUIKWinEdit* edit = d->GetEdit(id);
        ASSERT_NE(edit, nullptr);
        for (const char* c = text; *c; ++c) edit->SendMessage(WM_CHAR, static_cast<WPARAM>(*c), 0);
    }
    // Imitates a click: the check state is flipped first, then the dialog is told with BN_CLICKED,
    // so its handler sees the new state. A button that must not change on a press, such as the
    // type already selected, has to be set back by the handler.
    static void Press(SoundPropertiesDialog* d, UINT id) {
        CUIKWinButton* b = d->GetButton(id);
        ASSERT_NE(b, nullptr);
        b->SetCheck(b->GetCheck() ? 0 : 1);
        d->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b->GetSafeHwnd()));
    }
    zelktest::TempDir dir;
    // Filled by MakeSetup through its last argument, while the view is its return value. Both are
    // set anew in SetUp for every test.
    SoundEditor* editor = nullptr;
    SoundSetupView* view = nullptr;
};

// The value lines show their values from the dialog's first paint, with
// nothing but the messages of its opening.
TEST_F(SoundSetupTest, TheValueLinesShowTheirValuesFromTheFirstPaint) {
    SoundPropertiesDialog* d = OpenSound(NewSound("shown"));
    ASSERT_NE(d, nullptr);
    // The pixels are read from the window further down, so the paint messages still waiting have
    // to be handled first.
    WinPumpMessages();
    for (UINT id : {kGain, kAttenuation}) {
        CUIKWinEdit* edit = d->GetEdit(id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_FALSE(d->GetControlText(id).empty()) << id;
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(WinReadWindowPixels(edit->GetSafeHwnd(), &pixels, &w, &h)) << id;
        // The top left pixel is taken as the background, and every pixel of another colour counts
        // as ink, the top byte being masked off. More than 10 such pixels means that text was
        // really drawn, which the control's text alone would not prove.
        int inked = 0;
        for (std::uint32_t p : pixels) inked += (p & 0xFFFFFF) != (pixels.front() & 0xFFFFFF);
        EXPECT_GT(inked, 10) << "edit " << id << " shows " << d->GetControlText(id);
    }
}

// Besides the class ids and names, this fixes which names CreateView accepts. "Sound" is a
// beginning of "Sound Setup", which in turn is a beginning of "Sound Setup 2", and all three make
// a view. "Sound Editor" shares only its first word with the view's name and makes none.
TEST_F(SoundSetupTest, TheEditorMakesItsViewByPrefix) {
    EXPECT_EQ(editor->GetClassID(), UIK_CLASS_SOUNDEDITOR);
    EXPECT_EQ(editor->GetGUID(), kSoundEditorGuid);
    EXPECT_EQ(view->GetClassID(), UIK_CLASS_SOUNDSETUPVIEW);
    EXPECT_STREQ(view->GetName(), "Sound Setup");
    EXPECT_EQ(view->GetSubSetupMask(), 0u);
    struct Case {
        const char* name;
        bool made;
    };
    for (const Case& c : {Case{"Sound", true}, Case{"Sound Setup", true}, Case{"Sound Setup 2", true},
                          Case{"Sound Editor", false}, Case{"Light Setup", false}}) {
        CUIKView* made = editor->CreateView(c.name);
        EXPECT_EQ(made != nullptr, c.made) << c.name;
    }
    // Its notification handler answers 0, to a missing notification too.
    EXPECT_EQ(editor->HandleNotification(nullptr), 0);
}

// In a setup window lower than the dialog, the page scrolls just far enough
// to bring the dialog's bottom row into view.
TEST_F(SoundSetupTest, ALowSetupWindowScrollsToTheDialogsBottom) {
    ASSERT_NE(OpenSound(NewSound("scrolled")), nullptr);
    CWnd* frame = view->GetWindow()->GetWnd();
    ASSERT_NE(frame, nullptr);
    // A height of 200 is less than the dialog's 350 rows, so there is something to scroll. The
    // view is then handed the WM_SIZE directly, to work out the scroll range for the new size.
    frame->MoveWindow(0, 0, 900, 200);
    view->HandleViewEvent(view, view->GetWindow(), WM_SIZE, 0, 0);
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    ::SendMessage(parent, WM_VSCROLL, SB_BOTTOM, 0);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(parent, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 350);
    // The offset has to be 350 less the visible page. With a page of 180 rows this gives 170, so
    // rows 170 to 349 fill the window. A scroll bar by itself allows positions up to nMax - nPage
    // + 1, here 171, which would show one empty row below the dialog.
    EXPECT_EQ(view->GetVerticalOffset(), 350 - static_cast<int>(si.nPage));
}

// The setup window's messages reach the setup base only while a sound is
// edited: a resize then lays the page out again, otherwise it is dropped.
TEST_F(SoundSetupTest, TheSetupWindowsMessagesCountOnlyForASound) {
    QzWaveSound* s = NewSound("laid out");
    ASSERT_NE(OpenSound(s), nullptr);
    CUIKWindow* parent = view->GetPageParent();
    ASSERT_TRUE(parent && parent->GetWnd());
    // Turns the page's rectangle into text, so that two placements can be compared with a single
    // ==.
    auto placed = [&] {
        RECT r{0, 0, 0, 0};
        parent->GetWnd()->GetWindowRect(&r);
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    const std::string laidOut = placed();
    Qz3dEntity* entity = Add(CreateQz3dEntity("Not a sound"));
    struct Case {
        QzObject* edited;
        bool laysOut;
    } cases[] = {{s, true}, {entity, false}};
    for (const Case& c : cases) {
        editor->SetEditedObject(c.edited);
        // The page is first pushed to a 10 x 10 corner. If the resize is acted on, the layout
        // brings it back to the recorded rectangle; if the message is dropped, it stays in the
        // corner and the texts differ.
        parent->MoveWindow(RECT{0, 0, 10, 10});
        view->HandleViewEvent(view, view->GetWindow(), WM_SIZE, 0, 0);
        EXPECT_EQ(placed() == laidOut, c.laysOut) << c.edited->GetName();
    }
}

TEST_F(SoundSetupTest, TheCurveFallsWithDistance) {
    QzWaveSound* s = NewSound("curve");
    s->SetGain(1.0f);
    s->SetDistanceFactor(1.0f);
    s->SetMinMaxDistance(1.0f, 10.0f, 0);
    // The curve function receives the sound's id packed into the pointer, not the address of the
    // sound. That is why it can still be called at the end of this test, after the sound has been
    // destroyed.
    void* data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(s->GetID()));
    struct Case {
        float distance, gain;
    };
    // With a factor of 1 and a minimum of 1 the expected values are gain * minimum / distance: 1/2
    // at 2, 1/4 at 4, 1/8 at 8. Up to the minimum the gain is whole, and from the maximum on it is
    // 0, the maximum itself included.
    for (const Case& c : {Case{0.5f, 1.0f}, Case{1.0f, 1.0f}, Case{2.0f, 0.5f}, Case{4.0f, 0.25f}, Case{8.0f, 0.125f},
                          Case{10.0f, 0.0f}, Case{12.0f, 0.0f}})
        EXPECT_FLOAT_EQ(SoundAttenuationCurve(c.distance, data), c.gain) << c.distance;
    s->SetGain(0.5f);
    EXPECT_FLOAT_EQ(SoundAttenuationCurve(2.0f, data), 0.25f) << "the fall-off scales the sound's gain";
    s->SetGain(1.0f);
    s->SetDistanceFactor(2.0f);
    // The numbers fit gain * min / (min + factor * (distance - min)): 1 / (1 + 2 * (2 - 1)) = 1/3,
    // where a factor of 1 gave 1/2.
    EXPECT_NEAR(SoundAttenuationCurve(2.0f, data), 1.0f / 3.0f, 1e-6f) << "a factor product of 2 falls faster";
    s->SetDistanceFactor(1.0f);
    // Now the sound's own factor is 1 and the manager's is 2. The product is 2 again, so the same
    // third is expected.
    QzGetSoundManager()->SetDistanceFactor(2.0f);
    EXPECT_NEAR(SoundAttenuationCurve(2.0f, data), 1.0f / 3.0f, 1e-6f) << "the manager's factor enters the product";
    QzGetSoundManager()->SetDistanceFactor(1.0f);
    // A minimum of 0 and a factor of 0 make the divisor 0 + 0 * 5 = 0, which must yield 0 and not
    // an infinite or undefined gain. At distance 0 the point is not beyond the minimum, so the
    // full gain holds there.
    s->SetDistanceFactor(0.0f);
    s->SetMinMaxDistance(0.0f, 10.0f, 0);
    EXPECT_EQ(SoundAttenuationCurve(5.0f, data), 0.0f) << "no divisor: the curve lies at 0";
    EXPECT_EQ(SoundAttenuationCurve(0.0f, data), 1.0f);
    // The id is saved first because the object can't be asked once it is destroyed. Distance 0 is
    // where the living sound just answered 1, so the 0 expected now can only come from the id no
    // longer leading to a sound.
    const QZ_ID gone = s->GetID();
    QzDestroyObject(s);
    EXPECT_EQ(SoundAttenuationCurve(0.0f, reinterpret_cast<void*>(static_cast<std::uintptr_t>(gone))), 0.0f);
}

TEST_F(SoundSetupTest, TypingWritesOneValuePerCharacter) {
    QzWaveSound* s = NewSound("typed");
    s->SetType(2);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    d->GetEdit(kGain)->SetWindowText("");
    std::vector<float> written;
    for (char c : std::string("0.5")) {
        // The flag is cleared before each character, so every single one has to mark the level
        // modified again, even "." which leaves the value at 0.
        GetHost()->SetLevelModified(0);
        d->GetEdit(kGain)->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 0);
        written.push_back(s->GetGain());
        EXPECT_EQ(GetHost()->IsLevelModified(), 1) << c;
    }
    // The text after each key is "0", "0." and "0.5", which read as 0, 0 and 0.5.
    EXPECT_EQ(written, (std::vector<float>{0.0f, 0.0f, 0.5f}));
    EXPECT_NEAR(d->GetSlider(kGainSlider)->GetFloatPos(), 0.5f, 1e-6f) << "the slider follows";
    // A text that is no number writes 0; an outside gain goes through the cone.
    d->GetEdit(kAttenuation)->SetWindowText("");
    Type(d, kAttenuation, "x");
    // A distance factor of 1 or any other old value would show that the unreadable text had been
    // ignored instead of written as 0.
    EXPECT_EQ(s->GetDistanceFactor(), 0.0f);
    d->GetEdit(1326)->SetWindowText("");
    Type(d, 1326, ".25");
    float inside = 0, outside = 0, outsideGain = 0;
    s->GetCone(&inside, &outside, &outsideGain);
    EXPECT_FLOAT_EQ(outsideGain, 0.25f);
    // The first of the value lines, the priority, writes its value as the others.
    d->GetEdit(kPriority)->SetWindowText("");
    Type(d, kPriority, "0.75");
    EXPECT_FLOAT_EQ(s->GetPriority(), 0.75f);
}

TEST_F(SoundSetupTest, TheRefreshShowsFeaturesAndGroupsByType) {
    struct Duration {
        int frames;
        const char* text;
    };
    // At 8000 frames a second, 489872 frames are 61.234 seconds, shown as 1:01:234 (minutes,
    // seconds, milliseconds). 7992 frames are 0.999 seconds and must stay 0:00:999, without being
    // rounded up to a second.
    for (const Duration& c : {Duration{489872, "1:01:234"}, Duration{7992, "0:00:999"}}) {
        SoundPropertiesDialog* d = OpenSound(NewSound(c.text, c.frames));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetControlText(kDuration), c.text);
        EXPECT_EQ(d->GetControlText(1252), "8000");
        EXPECT_EQ(d->GetControlText(1250), "16");
        EXPECT_EQ(d->GetControlText(1253), "1");
    }
    // Within this test the struct hides the fixture's Type helper of the same name, so nothing can
    // be typed here through that helper.
    struct Type {
        std::uint32_t type;
        bool pan, spatial, cone;
        const char* picture;
    };
    // Type 1 shows the pan line and no 3D controls, type 2 the 3D controls without the cone, type
    // 3 the 3D controls with the cone. The picture then compares the whole page, which also
    // catches controls that the single checks leave out.
    for (const Type& c :
         {Type{1, true, false, false, "sound-page-background.png"}, Type{2, false, true, false, "sound-page-point.png"},
          Type{3, false, true, true, "sound-page-cone.png"}}) {
        QzWaveSound* s = NewSound("typed");
        ASSERT_EQ(s->SetType(c.type), 0);
        SoundPropertiesDialog* d = OpenSound(s);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Visible(d, 1322), c.pan) << "pan";
        EXPECT_EQ(Visible(d, 1289), c.spatial) << "3D title";
        EXPECT_EQ(Visible(d, 1327), c.spatial) << "minimum";
        // Unlike Visible, this also needs the curve's parents to be shown, so it holds only while
        // the dialog itself is on display.
        EXPECT_EQ(d->GetCurve()->IsWindowVisible() != 0, c.spatial) << "curve";
        EXPECT_EQ(Visible(d, 1293), c.cone) << "cone title";
        EXPECT_EQ(Visible(d, 1362), c.cone) << "orientation";
        EXPECT_FALSE(Visible(d, 1266)) << "occlusions stay hidden";
        // A type 3 sound leaves both of these boxes unchecked.
        EXPECT_EQ(d->GetButton(kBackground)->GetCheck(), c.type == 1 ? 1 : 0);
        EXPECT_EQ(d->GetButton(kPoint)->GetCheck(), c.type == 2 ? 1 : 0);
        EXPECT_TRUE(zelktest::MatchesPicture(PictureWithoutFileLine(view, d),
                                             std::string("authoring/setups/sound/tests/pictures/") + c.picture));
    }
}

// The cone lines show the sound's cone whatever its type, one the dialog
// knows or not.
TEST_F(SoundSetupTest, TheRefreshWritesTheConeForEveryType) {
    // Types 0 and 5 lie outside the three that have a page picture of their own. SetType accepts
    // them too, and the dialog still has to fill the cone lines, even where those are hidden.
    for (std::uint32_t type : {0u, 1u, 2u, 3u, 5u}) {
        QzWaveSound* s = NewSound("coned");
        ASSERT_EQ(s->SetType(type), 0);
        s->SetCone(30.0f, 90.0f, 0.5f);
        SoundPropertiesDialog* d = OpenSound(s);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(type);
        EXPECT_EQ(d->GetControlText(1324), "30.00");
        EXPECT_EQ(d->GetControlText(1325), "90.00");
        EXPECT_EQ(d->GetControlText(1326), "0.50");
    }
}

TEST_F(SoundSetupTest, StateBoxesFollowTheirBitsBothWays) {
    QzWaveSound* first = NewSound("first");
    // The three bits together make 0x188, the mask cleared from the second sound below. 0x80
    // belongs to kCanBeRestarted, 0x100 to kNoDuplicate and 0x08 to the loop box.
    first->SetState(first->GetState() | 0x08 | 0x80 | 0x100);
    SoundPropertiesDialog* d = OpenSound(first);
    ASSERT_NE(d, nullptr);
    for (UINT id : {kLoop, kCanBeRestarted, kNoDuplicate}) EXPECT_EQ(d->GetButton(id)->GetCheck(), 1) << id;
    QzWaveSound* second = NewSound("second");
    second->SetState(second->GetState() & ~0x188u);
    // The second sound is opened right after one with all boxes checked, so the refresh has to
    // clear boxes as well as set them.
    d = OpenSound(second);
    for (UINT id : {kLoop, kCanBeRestarted, kNoDuplicate}) EXPECT_EQ(d->GetButton(id)->GetCheck(), 0) << id;
    // Each state box sets its own bit and no other.
    for (const auto& [box, bit] : {std::pair{kCanBeRestarted, 0x80u}, std::pair{kNoDuplicate, 0x100u}}) {
        const std::uint32_t before = second->GetState();
        Press(d, box);
        // The whole state word is compared, not just the one bit, so a box that touched a
        // neighbouring bit would fail. The boxes start unchecked, therefore the press sets the
        // bit.
        EXPECT_EQ(second->GetState(), before | bit) << box;
    }
    Press(d, kLoop);
    EXPECT_EQ(second->GetLoopMode(), 1);
    // The selected type pressed again stays selected and changes nothing.
    EXPECT_EQ(second->GetType(), 1u);
    // The flag may still be set from the presses above. Clearing it here makes the 0 expected
    // below speak for the press of kBackground alone.
    GetHost()->SetLevelModified(0);
    Press(d, kBackground);
    EXPECT_EQ(d->GetButton(kBackground)->GetCheck(), 1);
    EXPECT_EQ(second->GetType(), 1u);
    EXPECT_EQ(GetHost()->IsLevelModified(), 0);
    Press(d, kPoint);
    EXPECT_EQ(second->GetType(), 2u);
    EXPECT_EQ(d->GetButton(kBackground)->GetCheck(), 0);
    EXPECT_EQ(GetHost()->IsLevelModified(), 1) << "a new type marks the composition modified";
}

// Every value line's slider writes its own value through its own setter,
// the others of a shared setter passed back as they were.
TEST_F(SoundSetupTest, EachSliderWritesItsOwnValue) {
    QzWaveSound* s = NewSound("lines");
    s->SetType(3);
    // "Mute after max distance" on: the distance sliders keep it.
    s->SetMinMaxDistance(100.0f, 4900.0f, 1);
    s->SetCone(10.0f, 20.0f, 0.5f);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    // Reads one part of the cone: 0 is the inside angle, 1 the outside angle, 2 the gain outside.
    // The three share one getter and one setter, so a slider for one of them has to hand the other
    // two back.
    auto cone = [s](int which) {
        float v[3] = {};
        s->GetCone(&v[0], &v[1], &v[2]);
        return v[which];
    };
    // Reads the minimum (0) or the maximum (1) distance. The mute flag comes from the same getter
    // and is checked on its own in the loop.
    auto distance = [s](int which) {
        float v[2] = {};
        int mute = 0;
        s->GetMinMaxDistance(&v[0], &v[1], &mute);
        return v[which];
    };
    // Each row names a slider, the edit beside it, the position to drag to and the value expected.
    // The values fit a linear scale over positions 0 to 100: 40 on a pan from -1 to 1 gives -0.2,
    // 40 on an angle from 0 to 180 gives 72, and 10 on a distance from 0 to 5000 gives 500.
    struct Case {
        UINT slider, edit;
        int pos;
        float value;
        std::function<float()> read;
    } cases[] = {
        {1100, 1317, 40, 0.4f, [s] { return s->GetPriority(); }},
        {1104, 1321, 30, 0.3f, [s] { return s->GetGain(); }},
        {1106, 1323, 40, 1.1f, [s] { return s->GetPitch(); }},
        {1105, 1322, 40, -0.2f, [s] { return s->GetPan(); }},
        {1101, 1318, 25, 0.5f, [s] { return s->GetDistanceFactor(); }},
        {1102, 1319, 60, 1.4f, [s] { return s->GetDopplerFactor(); }},
        {1103, 1320, 70, 0.7f, [s] { return s->GetEq(); }},
        {1107, 1327, 10, 500.0f, [&] { return distance(0); }},
        {1108, 1328, 80, 4000.0f, [&] { return distance(1); }},
        {1109, 1324, 40, 72.0f, [&] { return cone(0); }},
        {1110, 1325, 60, 108.0f, [&] { return cone(1); }},
        {1111, 1326, 20, 0.2f, [&] { return cone(2); }},
    };
    // The rows run in order on one sound, so earlier writes are still in place. The inside angle
    // of 72 is expected straight away although the outside angle is still 20 at that moment; it
    // only grows to 108 with the next row.
    for (const Case& c : cases) {
        CUIKWinSlider* slider = d->GetSlider(c.slider);
        ASSERT_NE(slider, nullptr) << c.slider;
        slider->SetPos(c.pos);
        // This is the message a parent gets while a thumb is dragged. The slider's handle in
        // lParam is what tells the dialog which of its sliders moved.
        d->SendMessage(WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
        EXPECT_NEAR(c.read(), c.value, 1e-3f) << c.slider;
        char text[32];
        // The edit beside the slider has to show the same value with two decimals, so 500 reads
        // "500.00" and -0.2 reads "-0.20".
        std::snprintf(text, sizeof text, "%.2lf", static_cast<double>(c.value));
        EXPECT_EQ(d->GetControlText(c.edit), text) << c.slider;
        float v[2] = {};
        int mute = 0;
        s->GetMinMaxDistance(&v[0], &v[1], &mute);
        EXPECT_EQ(mute, 1) << c.slider << ": the mute flag stays";
    }
    // Everything written last stands together.
    EXPECT_NEAR(distance(0), 500.0f, 1e-3f);
    // The outside angle and the outside gain were written after this one through the same setter.
    // A slider that passed back a wrong inside angle would show here, although its own row passed.
    EXPECT_NEAR(cone(0), 72.0f, 1e-3f);
    EXPECT_NEAR(cone(1), 108.0f, 1e-3f);
}

// The coordinate edits write one coordinate of the position or direction;
// the streaming and mute boxes write their own flags.
TEST_F(SoundSetupTest, CoordinateEditsAndBoxesWriteTheirOwnValue) {
    QzWaveSound* s = NewSound("placed");
    s->SetType(2);
    WyVector at(1.0f, 2.0f, 3.0f), towards(0.0f, 0.0f, 1.0f);
    // A null entity places the sound freely in the world, so the coordinates typed below are world
    // coordinates and no carrier shifts them.
    s->PositionSound(nullptr, &at, &towards, 0);
    s->SetMinMaxDistance(5.0f, 50.0f, 0);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    struct Case {
        UINT edit;
        // The rows build on each other: x becomes 7 first, then y, then z, and each row expects
        // the earlier ones to have stayed. The ids are not consecutive, since 1306 is the thin
        // line drawn under the x field.
        float position[3];
    } cases[] = {{1305, {7.0f, 2.0f, 3.0f}}, {1307, {7.0f, 7.0f, 3.0f}}, {1308, {7.0f, 7.0f, 7.0f}}};
    for (const Case& c : cases) {
        d->GetEdit(c.edit)->SetWindowText("");
        Type(d, c.edit, "7");
        WyVector p;
        s->GetPosition(p);
        EXPECT_EQ(p.x, c.position[0]) << c.edit;
        EXPECT_EQ(p.y, c.position[1]) << c.edit;
        EXPECT_EQ(p.z, c.position[2]) << c.edit;
    }
    // Typing 1 turns the direction (0, 0, 1) into (1, 0, 1). Only the sign of x is checked further
    // down, which holds whether the vector is kept as it is or brought to length 1, where x would
    // be about 0.707.
    d->GetEdit(1309)->SetWindowText("");
    Type(d, 1309, "1");
    WyVector p, direction;
    s->GetPosition(p);
    s->GetDirection(direction);
    EXPECT_EQ(p.x, 7.0f) << "the direction leaves the position alone";
    EXPECT_GT(direction.x, 0.0f);
    // The test needs no particular start value: it remembers the current one and expects the press
    // to change it.
    const int streaming = s->GetFileStreaming();
    Press(d, 1278);
    EXPECT_NE(s->GetFileStreaming(), streaming);
    // The mute flag shares its setter with both distances, so the box has to read 5 and 50 and
    // pass them back unchanged.
    Press(d, 1301);
    float minimum = 0, maximum = 0;
    int mute = 0;
    s->GetMinMaxDistance(&minimum, &maximum, &mute);
    EXPECT_EQ(mute, 1);
    EXPECT_EQ(minimum, 5.0f);
    EXPECT_EQ(maximum, 50.0f);
}

TEST_F(SoundSetupTest, TheRefreshShowsEveryValueInItsOwnLine) {
    QzWaveSound* s = NewSound("values");
    // Type 3 is the one that shows the distances as well as the cone. Nearly every value set below
    // is different from the others, so two lines that were mixed up would show in the texts.
    s->SetType(3);
    s->SetPriority(0.11f);
    s->SetGain(0.22f);
    s->SetPitch(1.33f);
    s->SetPan(-0.44f);
    s->SetDistanceFactor(1.55f);
    s->SetDopplerFactor(1.66f);
    s->SetEq(0.77f);
    s->SetMinMaxDistance(8.0f, 900.0f, 1);
    s->SetCone(12.0f, 34.0f, 0.56f);
    // The direction (0.6, 0, 0.8) already has length 1, so its texts come out the same even if the
    // sound brings directions to unit length.
    WyVector at(1.5f, 2.5f, 3.5f), towards(0.6f, 0.0f, 0.8f);
    s->PositionSound(nullptr, &at, &towards, true);
    // One bit is cleared and the other set, so that the two boxes must differ; a refresh giving
    // both the same state would fail.
    s->SetState((s->GetState() & ~0x100u) | 0x80u);
    s->SetHeadRelative(true);
    ASSERT_EQ(s->IsHeadRelative(), 1);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    struct Case {
        UINT edit;
        const char* text;
    } cases[] = {{1317, "0.11"}, {1321, "0.22"}, {1323, "1.33"},   {1322, "-0.44"}, {1318, "1.55"},  {1319, "1.66"},
                 {1320, "0.77"}, {1327, "8.00"}, {1328, "900.00"}, {1324, "12.00"}, {1325, "34.00"}, {1326, "0.56"},
                 {1305, "1.50"}, {1307, "2.50"}, {1308, "3.50"},   {1309, "0.60"},  {1310, "0.00"},  {1311, "0.80"}};
    for (const Case& c : cases) EXPECT_EQ(d->GetControlText(c.edit), c.text) << c.edit;
    EXPECT_EQ(d->GetButton(kCanBeRestarted)->GetCheck(), 1);
    EXPECT_EQ(d->GetButton(kNoDuplicate)->GetCheck(), 0);
    EXPECT_EQ(d->GetButton(1301)->GetCheck(), 1) << "mute after the maximum";
    EXPECT_EQ(d->GetButton(1341)->GetCheck(), 1) << "relative to the listener (a box kept hidden)";
}

TEST_F(SoundSetupTest, ReleasingASliderWritesNothing) {
    QzWaveSound* s = NewSound("slid");
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    CUIKWinSlider* slider = d->GetSlider(kGainSlider);
    slider->SetPos(30);
    const LPARAM from = reinterpret_cast<LPARAM>(slider->GetSafeHwnd());
    d->SendMessage(WM_HSCROLL, TB_THUMBTRACK, from);
    EXPECT_NEAR(s->GetGain(), 0.3f, 1e-6f);
    EXPECT_EQ(d->GetControlText(kGain), "0.30");
    // The gain is changed behind the dialog's back while the slider still stands at 30. If the
    // release wrote the slider's value, the gain would fall back to 0.3.
    s->SetGain(0.9f);
    d->SendMessage(WM_HSCROLL, TB_ENDTRACK, from);
    EXPECT_NEAR(s->GetGain(), 0.9f, 1e-6f);
}

TEST_F(SoundSetupTest, TheDrawerShowsTheDistanceBarAndTheHalfGainLine) {
    QzWaveSound* s = NewSound("drawn");
    s->SetType(2);
    s->SetMinMaxDistance(1.0f, 10.0f, 0);
    Qz3dEntity* listener = Add(CreateQz3dEntity("Ear"));
    // The sound stays at the origin and the listener sits 5 along x, which lies within the curve's
    // range of 0 to 10, so the distance bar has a place on the drawing.
    WyVector at(5.0f, 0.0f, 0.0f);
    listener->SetPosition(&at, nullptr);
    QzGetSoundManager()->SetListener(listener);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetControlText(1358), "5.00") << "the listener's distance from the world origin";
    EXPECT_EQ(d->GetControlText(1360), "0.00 0.00 0.00 ");
    ZelkFunctionDrawer* curve = d->GetCurve();
    // The test's top window is 640 pixels wide: the page slides left so that
    // the curve shows.
    d->MoveWindow(-300, 0, 830, 350);
    WinPumpMessages();
    // RDW_UPDATENOW paints before the call returns, so the pixels read next are those of the
    // finished drawing.
    curve->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT c{0, 0, 0, 0};
    curve->GetClientRect(&c);
    int red = 0, grey = 0;
    // The distance bar is upright, so one row across the drawing has to meet it; the row a quarter
    // of the way down is used. The half-gain line is level and is looked for in the same way down
    // column 5. The outermost pixels are skipped so that a border can't count.
    for (int x = 1; x < c.right - 1; ++x)
        if (Pixel(curve, x, c.bottom / 4) == 0xFF0000u) ++red;
    for (int y = 1; y < c.bottom - 1; ++y)
        if (Pixel(curve, 5, y) == 0x646464u) ++grey;
    EXPECT_GE(red, 1) << "the distance bar";
    EXPECT_GE(grey, 1) << "the half-gain line";
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    curve->GetRange(&xMin, &xMax, &yMin, &yMax);
    // The drawing's x axis ends at the sound's maximum distance and its y axis at a gain of 1.
    EXPECT_EQ(xMax, 10.0f);
    EXPECT_EQ(yMax, 1.0f);
}

TEST_F(SoundSetupTest, TheCarrierListFollowsTheScene) {
    QzWaveSound* s = NewSound("carried");
    s->SetType(2);
    Qz3dEntity* a = Add(CreateQz3dEntity("Alpha"));
    Qz3dEntity* b = Add(CreateQz3dEntity("Beta"));
    s->PositionSound(a, nullptr, nullptr, 0);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    CUIKWinComboBox* list = d->GetEntityList();
    // Gives the text of the selected entry, or an empty string when nothing is selected, which no
    // expectation below would match.
    auto selectedText = [&] {
        CString t;
        if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), t);
        return std::string(t.GetString());
    };
    EXPECT_EQ(selectedText(), "Alpha");
    a->SetName("Gamma");
    // Renaming alone does not reach the dialog here; it learns of it through notification 10. The
    // message carries only the entity's id, and the new name is already set when it is sent.
    app.center->SendNotification(10, nullptr, IdData(a->GetID()));
    EXPECT_EQ(selectedText(), "Gamma") << "a renamed carrier stays selected";
    // Choosing Beta attaches the sound and keeps its relative place.
    WyVector rel(1.0f, 2.0f, 3.0f);
    s->PositionSound(a, &rel, nullptr, 0);
    // Each entry keeps the id of its entity as item data, so Beta is found by id and not by its
    // text or place in the list.
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == b->GetID()) list->SetCurSel(i);
    GetHost()->SetLevelModified(0);
    // Setting the selection from code sends no CBN_SELCHANGE in Windows, so the message that a
    // user's choice would cause is sent by hand.
    d->SendMessage(WM_COMMAND, MAKEWPARAM(kEntityList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    EXPECT_EQ(s->GetAttachedEntity(), b);
    EXPECT_EQ(GetHost()->IsLevelModified(), 1) << "a new carrier marks the composition modified";
    WyVector kept;
    s->GetPosition(kept);
    EXPECT_EQ(kept.y, 2.0f);
    EXPECT_TRUE(zelktest::MatchesPicture(PictureWithoutFileLine(view, d),
                                         "authoring/setups/sound/tests/pictures/sound-page-carried.png"));
    // The entity is already gone when notification 21 is sent, so the dialog can only use the id
    // to find the entry it has to remove.
    const QZ_ID gone = b->GetID();
    QzDestroyObject(b);
    app.center->SendNotification(21, nullptr, IdData(gone));
    EXPECT_EQ(selectedText(), "NULL") << "the deleted carrier's entry goes, NULL is selected";
    // What remains is NULL and Gamma. The entity announced by notification 6 below makes it three,
    // and having no name it is listed as "noname".
    EXPECT_EQ(list->GetCount(), 2);
    Qz3dEntity* c = Add(CreateQz3dEntity(nullptr));
    app.center->SendNotification(6, nullptr, IdData(c->GetID()));
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_GE(list->FindStringExact(-1, "noname"), 0);
}

TEST_F(SoundSetupTest, ThePreviewTimerRunsOnlyWhileTheCompositionStands) {
    QzWaveSound* s = NewSound("preview", 80);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    Press(d, kPlayPause);
    EXPECT_NE(s->IsPlaying(), 0u);
    EXPECT_TRUE(d->IsTimerRunning());
    // The timer is also looked up in the window's own list, so that IsTimerRunning is not trusted
    // alone: there has to be exactly one, with the right id and an interval of 200 milliseconds.
    const std::vector<WinTimerInfo> timers = WinWindowTimers(d->GetSafeHwnd());
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].id, kSoundPreviewTimer);
    EXPECT_EQ(timers[0].elapse, 200u);
    EXPECT_EQ(d->GetButton(kPlayPause)->GetCheck(), 1);
    Press(d, kPlayPause);
    EXPECT_EQ(s->IsPlaying(), 0u) << "a second press pauses";
    EXPECT_FALSE(d->IsTimerRunning());
    Press(d, kPlayPause);
    // The sound is stopped directly and not through the button, so the dialog still believes it is
    // playing. The next tick has to notice, stop the timer and release the button; the tick is
    // sent by hand instead of waiting for it.
    s->Stop(0.0f);
    d->SendMessage(WM_TIMER, kSoundPreviewTimer, 0);
    EXPECT_FALSE(d->IsTimerRunning()) << "the tick sees the end";
    EXPECT_EQ(d->GetButton(kPlayPause)->GetCheck(), 0);
    // While the composition runs, it keeps its own sounds going: no timer.
    ASSERT_EQ(QzPlay(), 0);
    ASSERT_TRUE(QzIsPlaying());
    Press(d, kPlayPause);
    EXPECT_NE(s->IsPlaying(), 0u);
    EXPECT_FALSE(d->IsTimerRunning());
    Press(d, kPlayPause);
    QzPause();
}

// While the composition stands, each tick of the preview has the sound
// manager place the playing sound at its carrier.
TEST_F(SoundSetupTest, ThePreviewTickPlacesThePlayingSound) {
    // 8000 frames at 8000 a second last a full second, so that the sound is still playing when the
    // tick is sent.
    QzWaveSound* s = NewSound("placed", 8000);
    s->SetType(2);
    Qz3dEntity* carrier = Add(CreateQz3dEntity("Carrier"));
    s->PositionSound(carrier, nullptr, nullptr, 0);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    Press(d, kPlayPause);
    ASSERT_NE(s->IsPlaying(), 0u);
    ASSERT_NE(s->GetSource(), nullptr);
    // The carrier moves after the sound has started, so the source only reaches x = 3 if the tick
    // places it anew.
    carrier->SetPosition(3.0f, 0.0f, 0.0f);
    QzGetSoundManager()->SetListener(nullptr);
    d->SendMessage(WM_TIMER, kSoundPreviewTimer, 0);
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(s->GetSource()->GetPosition3f(&x, &y, &z), zsnd::A3D_OK);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_EQ(d->GetControlText(kListenerDistance), "3.00")
        << "no listener set: measured from the viewpoint, at the origin";
    s->Stop(0.0f);
}

// With neither a listener nor a render context to lend its viewpoint, the
// distance is measured from the origin.
TEST_F(SoundSetupTest, WithNoListenerNorViewpointTheDistanceIsFromTheOrigin) {
    QzWaveSound* s = NewSound("alone");
    s->SetType(2);
    Qz3dEntity* carrier = Add(CreateQz3dEntity("Carrier"));
    carrier->SetPosition(0.0f, 4.0f, 0.0f);
    s->PositionSound(carrier, nullptr, nullptr, 0);
    QzGetSoundManager()->SetListener(nullptr);
    QzRenderManager* renderer = QzGetRenderManager();
    // Each pass destroys the first context, which shortens the list. The ASSERT also ends the loop
    // when a context can't be destroyed, since the count would then never reach 0.
    while (renderer->GetRenderContextCount() > 0)
        ASSERT_EQ(renderer->DestroyRenderContext(renderer->GetRenderContext(0)), QZ_OK);
    ASSERT_EQ(QzGetSoundManager()->GetListener(), nullptr);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetControlText(kListenerDistance), "4.00");
    EXPECT_EQ(d->GetControlText(1360), "0.00 4.00 0.00 ") << "the carrier's position, x, y and z";
}

TEST_F(SoundSetupTest, TheFilterListsEveryFormat) {
    // A file dialog's filter is a row of label and pattern pairs, each text ended by a NUL, with
    // an empty text closing the list. Being full of NULs, the string has to be taken apart by its
    // size and not by its first end.
    const std::string two = BuildSoundFileFilter({"wav", "aif"});
    std::vector<std::string> parts;
    // Each part is read up to its next NUL, and the step of size + 1 moves past that NUL. Two
    // formats give 7 parts: a label and pattern for all of them together, a pair for each format,
    // and the empty closing text.
    for (std::size_t at = 0; at < two.size(); at += parts.back().size() + 1) parts.emplace_back(two.c_str() + at);
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0], "SoundFiles (*.wav;*.aif;)");
    EXPECT_EQ(parts[1], "*.wav;*.aif");
    // Only the end of the label is compared, because the words before it come from the name of the
    // file type and may differ from one system to another.
    EXPECT_NE(parts[2].find(" (*.wav)"), std::string::npos);
    EXPECT_EQ(parts[3], "*.wav");
    EXPECT_NE(parts[4].find(" (*.aif)"), std::string::npos);
    EXPECT_EQ(parts[5], "*.aif");
    EXPECT_EQ(parts[6], "");
    // Each format is named by its file type, an unknown one by its extension.
    const std::string unknown = BuildSoundFileFilter({"zzq"});
    // The inner search finds the NUL that ends the first label, the outer one the NUL that ends
    // its pattern. One further on begins the label of the first single format.
    EXPECT_EQ(std::string(unknown.c_str() + unknown.find('\0', unknown.find('\0') + 1) + 1), "ZZQ File (*.zzq)");
    // The length is given because a string made from the literal alone would stop at the first
    // NUL. "SoundFiles ()" has 13 characters, and three NULs follow: for the label, for the empty
    // pattern and for the end of the list, 16 in all.
    EXPECT_EQ(BuildSoundFileFilter({}), std::string("SoundFiles ()\0\0\0", 16));
    // The extension has 13 letters, so 400 of them need 5200 characters in the first label alone,
    // well beyond 4096.
    std::vector<std::string> many(400, "longextension");
    EXPECT_GT(BuildSoundFileFilter(many).size(), 4096u) << "a long list is not cut";
}

// A parent that records the keys it hears.
class KeyParent : public CWnd {
public:
    std::vector<std::pair<UINT, WPARAM>> keys;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The keys are only noted, and every message still goes on to the normal handling.
        if (message == WM_KEYDOWN || message == WM_KEYUP) keys.emplace_back(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(SoundSetupTest, EnterAndEscapeReachThePageOwner) {
    QzWaveSound* s = NewSound("keys");
    // OpenSound is not used here because the dialog is created by hand below, under a parent that
    // can record what reaches it. The editor still needs an edited sound for the dialog to show.
    editor->SetEditedObject(s);
    KeyParent parent;
    ASSERT_TRUE(parent.Create(nullptr, "keys", WS_CHILD | WS_VISIBLE, RECT{0, 0, 900, 400}, &top, 77));
    SoundPropertiesDialog d(nullptr, editor);
    ASSERT_TRUE(d.Create(kSoundDialogTemplate, &parent));
    struct Case {
        UINT message;
        WPARAM key;
        bool passed;
    };
    for (const Case& c :
         {Case{WM_KEYDOWN, VK_RETURN, true}, Case{WM_KEYUP, VK_ESCAPE, true}, Case{WM_KEYDOWN, 'A', false}}) {
        parent.keys.clear();
        // The message is addressed to the gain edit, as if that had the focus, and is handed
        // straight to PreTranslateMessage, which an MFC message loop calls before dispatching.
        MSG msg{d.GetEdit(kGain)->GetSafeHwnd(), c.message, c.key, 0, 0, {0, 0}};
        const BOOL handled = d.PreTranslateMessage(&msg);
        EXPECT_EQ(parent.keys.size(), c.passed ? 1u : 0u) << c.key;
        if (c.passed) {
            EXPECT_FALSE(handled) << "the key still reaches the focused control";
            EXPECT_EQ(parent.keys[0].second, c.key);
        }
    }
    // In an ordinary dialog Enter and Escape are turned into OK and Cancel, which close it. A
    // window still standing after both keys shows that this did not happen.
    EXPECT_TRUE(::IsWindow(d.GetSafeHwnd())) << "the dialog manager did not end the page";
    // Both windows belong to local objects, so they are destroyed explicitly, the child before its
    // parent.
    d.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(SoundSetupTest, ClosingTheViewDropsTheDialogAndStopsThePreview) {
    QzWaveSound* s = NewSound("closing");
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    Press(d, kPlayPause);
    EXPECT_NE(s->IsPlaying(), 0u);
    // The dialog pointer is not touched after this, since the view has dropped its dialog. The
    // sound belongs to the scene and outlives it, so it can still be asked whether it plays.
    // Closing a second time must do no harm.
    view->CloseView();
    EXPECT_EQ(view->GetDialog(), nullptr);
    EXPECT_EQ(s->IsPlaying(), 0u);
    view->CloseView();
    EXPECT_EQ(view->GetDialog(), nullptr);
}

TEST_F(SoundSetupTest, TheChosenFileIsLoadedAndShown) {
    QzWaveSound* s = NewSound("first", 800);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    const auto chosen = dir / "chosen.wav";
    // 16000 frames at 8000 a second last 2 seconds, against 0.1 for the sound's first wave, so the
    // duration shown tells which file is loaded.
    zelktest::WriteFile(chosen, zelktest::MakeWave(1, 16, 8000, zelktest::Sine(8000, 16000, 1)));
    std::string title;
    int answered = 0;
    // The script has to be in place before the button is pressed, because the press returns only
    // after the file dialog has closed. It answers the first common dialog and no later one; the
    // kind is tested first, so other modal windows don't use up that one answer.
    WinSetModalScript([&](const WinModalState& m) -> BOOL {
        if (m.kind != WinModalKind::CommonDialog || answered++) return FALSE;
        // The window handed in need not be the file dialog's outermost one, so the script climbs
        // to the root before reading the title and looking up the controls.
        HWND dlg = ::GetAncestor(m.window, GA_ROOT);
        char text[128] = {};
        ::GetWindowText(dlg, text, sizeof text);
        title = text;
        ::SetDlgItemTextA(dlg, edt1, chosen.string().c_str());
        ::SendMessage(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
        return TRUE;
    });
    GetHost()->SetLevelModified(0);
    Press(d, 1353);
    // The script holds references to locals of this test, so it is taken out again before they go.
    WinSetModalScript(nullptr);
    EXPECT_EQ(title, "Select Sound File");
    EXPECT_EQ(std::string(s->GetSoundFileName()), chosen.string());
    EXPECT_EQ(s->GetFileStreaming(), 1) << "a chosen file streams";
    EXPECT_EQ(d->GetControlText(kDuration), "0:02:000");
    EXPECT_EQ(d->GetControlText(1354), chosen.string());
    EXPECT_EQ(d->GetButton(1278)->GetCheck(), 1) << "Streamed";
    // The press had checked the button, so the dialog must release it again once the file is
    // chosen.
    EXPECT_EQ(d->GetButton(1353)->GetCheck(), 0);
    EXPECT_EQ(GetHost()->IsLevelModified(), 1);
    // Cancel loads nothing.
    WinSetModalScript([&](const WinModalState& m) -> BOOL {
        if (m.kind == WinModalKind::CommonDialog)
            ::SendMessage(::GetDlgItem(::GetAncestor(m.window, GA_ROOT), IDCANCEL), BM_CLICK, 0, 0);
        return m.kind == WinModalKind::CommonDialog;
    });
    Press(d, 1353);
    WinSetModalScript(nullptr);
    EXPECT_EQ(std::string(s->GetSoundFileName()), chosen.string());
}

// A window of the main frame that answers the object under a point.
class PickedChild : public CWnd {
public:
    // The id given back as the object under the point; 0 means that nothing is there.
    QZ_ID answer = 0;
    int asked = 0;
    LPARAM askedClass = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The test's stand for a 3D view: it counts the question, keeps the class it was asked for
        // and answers with the id as the message's result, without looking at the point.
        if (message == kMessageObjectAtPoint) {
            ++asked;
            askedClass = lParam;
            return static_cast<LRESULT>(answer);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(SoundSetupTest, PickingInAViewAttachesThePickedEntity) {
    QzWaveSound* s = NewSound("picked");
    s->SetType(2);
    Qz3dEntity* carrier = Add(CreateQz3dEntity("Carrier"));
    Qz3dEntity* picked = Add(CreateQz3dEntity("Picked"));
    // The place and direction are relative to the carrier. Both entities stand at the same spot,
    // so what is compared after the pick is whether the relative values were carried over.
    WyVector rel(0.0f, 4.0f, 0.0f), towards(1.0f, 0.0f, 0.0f);
    s->PositionSound(carrier, &rel, &towards, 0);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), "Main", WS_POPUP | WS_VISIBLE, 0, 500, 300, 200, nullptr, nullptr));
    PickedChild view3d;
    ASSERT_TRUE(view3d.Create(nullptr, "3D", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &main, 9));
    view3d.answer = picked->GetID();
    // The pointers lead to a local window, so both are set back to null at the end, before that
    // window is destroyed.
    app.mainFrame = &main;
    appHost.mainFrame = &main;
    Press(d, 1343);
    EXPECT_TRUE(d->IsPicking());
    // With the mouse captured, clicks reach the dialog wherever they fall on the screen, including
    // over other windows.
    EXPECT_EQ(::GetCapture(), d->GetSafeHwnd());
    ::SetCursorPos(100, 600);
    // The click's own coordinates are 0. The cursor was put at (100, 600), which lies inside the
    // main window spanning 0 to 300 across and 500 to 700 down, so the view can only be found by
    // way of the cursor.
    d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(view3d.asked, 1);
    EXPECT_EQ(view3d.askedClass, 33);
    EXPECT_EQ(s->GetAttachedEntity(), picked);
    WyVector kept;
    s->GetPosition(kept);
    EXPECT_EQ(kept.x, 0.0f);
    EXPECT_EQ(kept.y, 4.0f) << "the relative place stays";
    EXPECT_EQ(kept.z, 0.0f);
    WyVector facing;
    s->GetDirection(facing);
    EXPECT_EQ(facing.x, 1.0f) << "the relative direction stays";
    EXPECT_EQ(facing.y, 0.0f);
    EXPECT_EQ(facing.z, 0.0f);
    CString shown;
    d->GetEntityList()->GetLBText(d->GetEntityList()->GetCurSel(), shown);
    EXPECT_STREQ(shown.GetString(), "Picked");
    EXPECT_FALSE(d->IsPicking());
    EXPECT_EQ(d->GetButton(1343)->GetCheck(), 0);
    // A second press while picking leaves the picker pressed in.
    Press(d, 1343);
    Press(d, 1343);
    EXPECT_TRUE(d->IsPicking());
    EXPECT_EQ(d->GetButton(1343)->GetCheck(), 1);
    // A click on nothing ends picking without a change.
    view3d.answer = 0;
    // Picking is still on from the two presses above, so no new press is needed. An answer of 0
    // has to leave the carrier as it is.
    d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(s->GetAttachedEntity(), picked);
    EXPECT_FALSE(d->IsPicking());
    // ...and so does a click outside the main window and the dialog.
    RECT dialog{0, 0, 0, 0};
    d->GetWindowRect(&dialog);
    ::SetCursorPos(dialog.right + 20, 20);
    Press(d, 1343);
    d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(s->GetAttachedEntity(), picked);
    EXPECT_FALSE(d->IsPicking());
    app.mainFrame = nullptr;
    appHost.mainFrame = nullptr;
    view3d.DestroyWindow();
    main.DestroyWindow();
}

TEST_F(SoundSetupTest, EveryButtonOfTheSoundPageAndTheTimeManagerHasItsPictures) {
    const UINT ids[] = {1192, 1193, 1194, 1195, 1196, 1197, 1198, 1199, 1158, 1159, 1160, 609,  610,
                        611,  612,  1200, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210,
                        1211, 1212, 1213, 1214, 1215, 877,  878,  879,  880,  893,  894,  895,  845};
    for (UINT id : ids) {
        CBitmap* bitmap = GetUIBitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        BITMAP info{};
        bitmap->GetBitmap(&info);
        EXPECT_GT(info.bmWidth, 0) << id;
    }
    // The play picture has to be 19 x 19, the size of the button that carries it in the page's
    // layout.
    CBitmap* play = GetUIBitmap(1194);
    BITMAP info{};
    play->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 19);
    EXPECT_EQ(info.bmHeight, 19);
}

// Each button of the opened dialog holds its own pictures in state order:
// normal, hot, checked, checked-hot, disabled.
TEST_F(SoundSetupTest, TheDialogsButtonsHoldTheirPicturesInStateOrder) {
    SoundPropertiesDialog* d = OpenSound(NewSound("Bell"));
    ASSERT_NE(d, nullptr);
    // Every button lists five pictures, but not all are different: the disabled state repeats the
    // normal one, and the buttons 1343 and 1353 use the same picture for checked and checked-hot.
    const struct {
        UINT id;
        std::vector<UINT> pictures;
    } cases[] = {
        {kLoop, {610, 612, 609, 611, 610}},     {kPlayPause, {1194, 1195, 1192, 1193, 1194}},
        {1281, {1196, 1197, 1199, 1198, 1196}}, {1343, {1158, 1159, 1160, 1160, 1158}},
        {1353, {1158, 1159, 1160, 1160, 1158}},
    };
    for (const auto& c : cases) {
        CUIKWinButton* b = d->GetButton(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(b->GetBitmapID(state));
        EXPECT_EQ(pictures, c.pictures) << c.id;
    }
}

TEST_F(SoundSetupTest, MovesOfTheListenerOrACameraRefreshTheDistanceOthersDoNot) {
    QzWaveSound* s = NewSound("heard");
    s->SetType(2);
    Qz3dEntity* ear = Add(CreateQz3dEntity("Ear"));
    Qz3dEntity* other = Add(CreateQz3dEntity("Other"));
    QzCamera* camera = Add(CreateQzCamera("Camera"));
    ear->SetPosition(5.0f, 0.0f, 0.0f);
    QzGetSoundManager()->SetListener(ear);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetControlText(1358), "5.00");
    struct Case {
        QzObject* moved;
        float earX;
        const char* shown;
    };
    // The listener is moved in every row, but the notification names the object in the first
    // column. For the other entity and for the sound the old text must stay (5.00 with the
    // listener at 7, 8.00 with it at 9); for the listener and the camera the new distance has to
    // appear.
    for (const Case& c :
         {Case{other, 7.0f, "5.00"}, Case{ear, 8.0f, "8.00"}, Case{s, 9.0f, "8.00"}, Case{camera, 6.0f, "6.00"}}) {
        ear->SetPosition(c.earX, 0.0f, 0.0f);
        app.center->SendNotification(16, nullptr, c.moved);
        EXPECT_EQ(d->GetControlText(1358), c.shown) << c.moved->GetName();
    }
    // The listener's move also sets the curve again, over the range the
    // sound has now.
    s->SetMinMaxDistance(1.0f, 20.0f, 0);
    app.center->SendNotification(16, nullptr, ear);
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    d->GetCurve()->GetRange(&xMin, &xMax, &yMin, &yMax);
    EXPECT_EQ(xMax, 20.0f);
}

}  // namespace

// Every control sits at its own place on the 830 x 350 page, whatever the
// template said.
TEST_F(SoundSetupTest, TheControlsSitWhereThePageLaysThemOut) {
    QzWaveSound* s = NewSound("placed");
    s->SetType(2);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    struct Place {
        UINT id;
        int x, y, w, h;
    } places[] = {
        // the file line and the sound's features
        {1353, 17, 5, 19, 19},
        {1354, 44, 8, 500, 12},
        {1259, 25, 25, 125, 17},
        {1260, 25, 45, 1, 120},
        {1257, 35, 45, 125, 17},
        {1252, 160, 47, 40, 17},
        {1302, 202, 45, 20, 17},
        {1250, 160, 67, 40, 17},
        {1253, 160, 87, 40, 17},
        {1256, 35, 105, 75, 17},
        {1251, 110, 107, 90, 17},
        {1278, 188, 127, 12, 12},
        // type boxes and the listener texts
        {1261, 35, 167, 12, 12},
        {1264, 55, 165, 70, 17},
        {1262, 35, 187, 12, 12},
        {1265, 55, 185, 70, 17},
        {1357, 35, 230, 120, 17},
        {1358, 155, 232, 60, 17},
        {1359, 35, 245, 120, 17},
        {1360, 35, 265, 120, 17},
        // a value line (priority at 235, 45) and a check line (loop at 235, 90)
        {1273, 235, 45, 125, 17},
        {1317, 360, 47, 40, 15},
        {1329, 360, 62, 40, 1},
        {1100, 240, 65, 160, 20},
        {1276, 235, 92, 12, 12},
        {1274, 255, 90, 125, 17},
        {1279, 235, 150, 19, 19},
        {1281, 255, 150, 19, 19},
        // 3D properties
        {1289, 425, 25, 125, 17},
        {1290, 435, 180, 95, 17},
        {1343, 540, 180, 19, 19},
        {1291, 435, 222, 160, 17},
        {1305, 435, 240, 40, 15},
        {1307, 480, 240, 40, 15},
        {1306, 435, 255, 40, 1},
        {1292, 435, 262, 160, 17},
        {1311, 525, 282, 40, 15},
        // distances and cone
        {1297, 635, 45, 200, 17},
        {1328, 770, 132, 40, 15},
        {1108, 650, 150, 160, 20},
        {1301, 645, 112, 12, 12},
        {1300, 665, 110, 125, 17},
        {1293, 635, 195, 200, 17},
        {3256, 645, 195, 123, 100},
    };
    // The window rectangle comes in screen coordinates and is converted to the dialog's own before
    // comparing, so the page's place on the screen does not matter. Right and bottom are position
    // plus size: 1353 at 17, 5 with 19 x 19 has to give 17, 5, 36, 24.
    for (const Place& p : places) {
        CWnd* w = d->GetDlgItem(static_cast<int>(p.id));
        ASSERT_NE(w, nullptr) << p.id;
        CRect r;
        w->GetWindowRect(&r);
        d->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(p.x, p.y, p.x + p.w, p.y + p.h)) << p.id;
    }
}

// A typed gain, distance factor, minimum or maximum redraws the curve by
// itself: what shows is the curve of the new value, as a fresh paint draws it.
TEST_F(SoundSetupTest, TypedValuesOfTheCurveRedrawIt) {
    QzWaveSound* s = NewSound("reshaped");
    s->SetType(2);
    s->SetGain(1.0f);
    s->SetDistanceFactor(1.0f);
    s->SetMinMaxDistance(1.0f, 10.0f, 0);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    ZelkFunctionDrawer* curve = d->GetCurve();
    d->MoveWindow(-300, 0, 830, 350);  // the curve within the test's top window
    WinPumpMessages();
    RECT r{0, 0, 0, 0};
    curve->GetClientRect(&r);
    // Copies every pixel of the curve's client area, so that two drawings can be compared as a
    // whole.
    auto picture = [&] {
        std::vector<std::uint32_t> px;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) px.push_back(Pixel(curve, x, y));
        return px;
    };
    struct Case {
        UINT edit;
        const char* text;
    } cases[] = {{kGain, "0.3"}, {kAttenuation, "1.9"}, {1327, "3"}, {1328, "5"}};  // each changes the curve
    // Three pictures are taken: a forced paint of the old value, what stands after typing with
    // only the waiting messages handled, and a forced paint of the new value. The last two must be
    // equal. The rows add up on one sound, and the maximum of 5 still lies above the minimum of 3
    // typed just before.
    for (const Case& c : cases) {
        curve->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const std::vector<std::uint32_t> before = picture();
        d->GetEdit(c.edit)->SetWindowText("");
        Type(d, c.edit, c.text);
        WinPumpMessages();
        const std::vector<std::uint32_t> shown = picture();
        curve->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const std::vector<std::uint32_t> fresh = picture();
        // If the new value drew the same picture as the old one, the comparison below would pass
        // without any redraw, so this has to hold first.
        ASSERT_NE(fresh, before) << c.edit << ": the value changes the curve's picture";
        EXPECT_EQ(shown, fresh) << c.edit;
    }
}

// The carrier list is coloured as the page's other fields: colour 6 behind,
// its bottom line in the text colour 0.
TEST_F(SoundSetupTest, TheCarrierListTakesThePagesFieldColours) {
    QzWaveSound* s = NewSound("coloured");
    s->SetType(2);
    SoundPropertiesDialog* d = OpenSound(s);
    ASSERT_NE(d, nullptr);
    CUIKWinComboBox* list = d->GetEntityList();
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect r;
    list->GetClientRect(&r);
    // A COLORREF keeps red in its lowest byte, while Pixel gives red in the highest of three.
    // Swapping the outer two bytes makes them comparable: 0x0000FF becomes 0xFF0000.
    auto rgb = [](COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    // With equal colours the two pixel checks could not tell the field from its bottom line.
    ASSERT_NE(GetUIColor(6), GetUIColor(0));
    const int x = r.Width() / 2;  // right of the chosen entry's name, left of the arrow
    EXPECT_EQ(Pixel(list, x, r.Height() / 2), rgb(GetUIColor(6)));
    // The bottom of a client rectangle lies just past the last row, so the line is read one row
    // above it.
    EXPECT_EQ(Pixel(list, x, r.bottom - 1), rgb(GetUIColor(0)));
}
