// The create-object dialog on template 627, driven as a user would through
// the window system's modal script: a camera's target, a light's type,
// Cancel, and the layout of each variant.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Qz2/QzTypes.h"
#include "layout3d/CreateObjectDialog.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit_fake_app.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

namespace {

// What one run of the dialog showed and answered. The caption, visibility, positions and sizes are
// read while the window is open. The result, target and type are read once DoModal has returned,
// so they are the dialog's final answers.
struct Outcome {
    INT_PTR result = 0;
    int target = -1, type = -1;
    std::string caption;
    bool lightControlsShown = false, targetShown = false;
    // Tops of OK, Cancel and the light-type group within the dialog, its
    // height, and the buttons' sizes.
    long okTop = 0, cancelTop = 0, groupTop = 0, height = 0;
    SIZE okSize{}, cancelSize{};
    bool pointChecked = false;
};

// Screen coordinates, as GetWindowRect gives them. Callers subtract the dialog's own top, so that
// positions from two runs compare wherever each dialog opened.
long TopOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return r.top;
}

SIZE SizeOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Runs the dialog; `act` is done once it is idle, then OK (or Cancel).
Outcome RunDialog(int cls, const std::function<void(HWND)>& act, UINT button = IDOK) {
    WinSetBackend(WinBackend::Headless);
    CreateObjectDialog dialog;
    dialog.SetObjectClass(cls);
    Outcome out;
    // The script runs inside DoModal and holds references to `out` and `act`. It acts at the
    // dialog's first idle call alone (idleCount 0) and lets the other calls pass.
    WinSetModalScript([&](const WinModalState& s) {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        char text[64] = {};
        GetWindowText(s.window, text, sizeof text);
        out.caption = text;
        // The spot radio button stands for the light controls as a group; the others are not
        // looked at.
        out.lightControlsShown = IsWindowVisible(GetDlgItem(s.window, IDC_CREATE_SPOT)) != 0;
        out.targetShown = IsWindowVisible(GetDlgItem(s.window, IDC_CREATE_TARGET)) != 0;
        RECT w{};
        GetWindowRect(s.window, &w);
        out.height = w.bottom - w.top;
        out.okTop = TopOf(s.window, IDOK) - w.top;
        out.cancelTop = TopOf(s.window, IDCANCEL) - w.top;
        out.okSize = SizeOf(s.window, IDOK);
        out.cancelSize = SizeOf(s.window, IDCANCEL);
        // The layout is measured before `act` runs, so that nothing the test does to the controls
        // can affect the positions.
        out.groupTop = TopOf(s.window, IDC_CREATE_LIGHT_TYPE) - w.top;
        if (act) act(s.window);
        // Read after `act`, unlike the fields above, so it shows what the test's clicks left
        // checked. It has to come before the button command, which closes the dialog.
        out.pointChecked = IsDlgButtonChecked(s.window, IDC_CREATE_POINT) == BST_CHECKED;
        // The same message a button sends its parent when clicked: id and notification code in
        // wParam, the control's handle in lParam.
        SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(s.window, static_cast<int>(button))));
        return TRUE;
    });
    out.result = dialog.DoModal();
    // The script refers to locals of this function, so it must be cleared before they go out of
    // scope.
    WinSetModalScript({});
    out.target = dialog.m_createTarget;
    out.type = dialog.m_lightType;
    return out;
}

// BM_CLICK changes the button and notifies the dialog as a real click does, so the dialog's own
// handlers run. CheckDlgButton only sets the mark. A failed ASSERT here leaves this helper alone;
// the calling test goes on.
void Click(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    SendMessage(control, BM_CLICK, 0, 0);
}

// The target box starts checked, giving 1 when OK is pressed straight away; one click clears it
// and gives 0.
TEST(CreateObjectDialog, ACameraAsksForItsTarget) {
    Outcome kept = RunDialog(QZCID_CAMERA, nullptr);
    EXPECT_EQ(kept.result, IDOK);
    EXPECT_EQ(kept.caption, "Create Camera");
    EXPECT_EQ(kept.target, 1);
    EXPECT_FALSE(kept.lightControlsShown);
    Outcome unchecked = RunDialog(QZCID_CAMERA, [](HWND d) { Click(d, IDC_CREATE_TARGET); });
    EXPECT_EQ(unchecked.target, 0);
}

// Among the four types only the spot light (type 2) comes back with a target. The radio buttons
// are set without notifying the dialog, so the type has to come from their state when OK is
// pressed.
TEST(CreateObjectDialog, ALightsTypeComesFromItsRadioButtons) {
    struct Case {
        int radio;
        int type;
        int target;
    } cases[] = {
        {IDC_CREATE_POINT, 1, 0}, {IDC_CREATE_SPOT, 2, 1}, {IDC_CREATE_DIRECTIONAL, 3, 0}, {IDC_CREATE_PARALLEL, 4, 0}};
    for (const Case& c : cases) {
        Outcome o = RunDialog(QZCID_LIGHT, [&](HWND d) {
            // One choice at a time, as the radio group shows it.
            for (int id : {IDC_CREATE_POINT, IDC_CREATE_SPOT, IDC_CREATE_DIRECTIONAL, IDC_CREATE_PARALLEL})
                CheckDlgButton(d, id, id == c.radio ? BST_CHECKED : BST_UNCHECKED);
        });
        EXPECT_EQ(o.result, IDOK);
        EXPECT_EQ(o.caption, "Create Light");
        EXPECT_FALSE(o.targetShown);
        EXPECT_TRUE(o.lightControlsShown);
        EXPECT_EQ(o.type, c.type) << c.radio;
        EXPECT_EQ(o.target, c.target) << c.radio;
    }
}

// The buttons move up by as much as the window shrinks, 110 pixels for a camera and 70 for a
// light, so the margin below them stays the same. The light-type group moves up by the same 70. A
// light also starts with the point type checked.
TEST(CreateObjectDialog, EachVariantDropsTheSpaceOfWhatItHides) {
    // Any other class shows the template as it is.
    const Outcome plain = RunDialog(0, nullptr);
    const Outcome camera = RunDialog(QZCID_CAMERA, nullptr);
    const Outcome light = RunDialog(QZCID_LIGHT, nullptr);
    EXPECT_EQ(plain.caption, "Create New Object");
    EXPECT_EQ(plain.okTop - camera.okTop, 110);
    EXPECT_EQ(plain.cancelTop - camera.cancelTop, 110);
    EXPECT_EQ(plain.cancelTop - light.cancelTop, 70);
    EXPECT_EQ(plain.height - camera.height, 110);
    EXPECT_EQ(plain.okTop - light.okTop, 70);
    EXPECT_EQ(plain.groupTop - light.groupTop, 70);
    EXPECT_EQ(plain.height - light.height, 70);
    EXPECT_TRUE(light.pointChecked);
}

TEST(CreateObjectDialog, TheButtonsTakeTheSizeOfTheirFaces) {
    for (int cls : {0, static_cast<int>(QZCID_CAMERA), static_cast<int>(QZCID_LIGHT)}) {
        const Outcome o = RunDialog(cls, nullptr);
        EXPECT_EQ(o.okSize.cx, 63) << cls;
        EXPECT_EQ(o.okSize.cy, 23) << cls;
        EXPECT_EQ(o.cancelSize.cx, 63) << cls;
        EXPECT_EQ(o.cancelSize.cy, 23) << cls;
    }
}

// Each button shows its up face at rest and its down face pressed.
TEST(CreateObjectDialog, TheButtonsFacesAreTheirUpAndDownBitmaps) {
    WinSetBackend(WinBackend::Headless);
    CreateObjectDialog dialog;
    dialog.SetObjectClass(QZCID_CAMERA);
    WinSetModalScript([](const WinModalState& s) {
        if (s.kind != WinModalKind::Dialog) return TRUE;
        SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(s.window, IDOK)));
        return TRUE;
    });
    dialog.DoModal();
    WinSetModalScript({});
    // The buffer has room for 64 x 24 pixels of 4 bytes, 6144 in all; a 63 x 23 face at that depth
    // takes 5796. When nothing can be read the result is empty.
    auto bits = [](HBITMAP bitmap) {
        std::vector<unsigned char> out(64 * 24 * 4);
        const LONG n = GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data());
        out.resize(n > 0 ? static_cast<size_t>(n) : 0u);
        return out;
    };
    const struct {
        CBitmap& face;
        UINT id;
    } faces[] = {{dialog.m_okButton.m_bitmap, IDB_OK_UP},
                 {dialog.m_okButton.m_bitmapSel, IDB_OK_DOWN},
                 {dialog.m_cancelButton.m_bitmap, IDB_CANCEL_UP},
                 {dialog.m_cancelButton.m_bitmapSel, IDB_CANCEL_DOWN}};
    for (const auto& f : faces) {
        CBitmap expected;
        ASSERT_TRUE(expected.LoadBitmap(f.id)) << f.id;
        const auto want = bits(expected);
        // Two unreadable bitmaps would both give empty vectors and compare equal, so the expected
        // one must have content.
        ASSERT_FALSE(want.empty()) << f.id;
        EXPECT_EQ(bits(f.face), want) << f.id;
    }
}

// The caption band takes the background colour, the 4-pixel bands inside
// the edges the frame colour.
TEST(CreateObjectDialog, TheFrameIsPaintedInTheApplicationsColours) {
    WinSetBackend(WinBackend::Headless);
    uiktest::FakeApp app;
    app.gdi = new CUIKGDIManager("GDI Manager");
    ASSERT_EQ(app.gdi->Initialize(), 1);
    const COLORREF background = GetUIColor(2), frame = GetUIColor(1);
    // With equal colours the checks below could not tell the bands from the edges.
    ASSERT_NE(background, frame);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0, caption = 0;
    RunDialog(QZCID_LIGHT, [&](HWND d) {
        // A wParam of 1 asks for the whole frame to be painted, not just a region of it.
        SendMessage(d, WM_NCPAINT, 1, 0);
        RECT window{}, client{};
        GetWindowRect(d, &window);
        GetClientRect(d, &client);
        POINT origin{0, 0};
        ClientToScreen(d, &origin);
        // The height of everything above the client area: the client's origin on the screen less
        // the window's top.
        caption = origin.y - window.top;
        ASSERT_TRUE(WinReadWindowPixels(d, &px, &w, &h));
    });
    // Done ahead of the assertions that follow, since a failing one returns from the test at once.
    app.gdi->Release();
    app.gdi = nullptr;
    ASSERT_GT(caption, 6);
    ASSERT_GT(w, 10);
    auto at = [&](int x, int y) {
        // Rows are w pixels long, top row first. COLORREF keeps red in the low byte, so the
        // channels are swapped round: 0xFF112233 becomes 0x00332211.
        const std::uint32_t argb = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        return static_cast<COLORREF>(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    };
    EXPECT_EQ(at(w - 2, 1), background);      // caption band, clear of the text
    EXPECT_EQ(at(0, h / 2), background);      // left edge
    EXPECT_EQ(at(w - 1, h / 2), background);  // right edge
    EXPECT_EQ(at(3, h / 2), frame);           // left band
    EXPECT_EQ(at(w - 3, h / 2), frame);       // right band
    EXPECT_EQ(at(w / 2, h - 3), frame);       // bottom band
    EXPECT_NE(at(w - 3, caption), frame) << "the bands begin below the client's top row";
    // The caption's text (what differs from the band's colour in its left
    // half) is centred down the band.
    int top = -1, bottom = -1;
    for (int y = 0; y < caption; ++y)
        for (int x = 0; x < w / 2; ++x)
            if (at(x, y) != background) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    // The band's rows run from 0 to caption - 1, so centred text has top + bottom equal to caption
    // - 1. In a band of 20 rows, text on rows 6 to 13 gives 19. The tolerance of 1 allows for a
    // spare row that cannot be split evenly.
    EXPECT_NEAR(top + bottom, caption - 1, 1) << top << "-" << bottom << " of " << caption;
}

// Each variant as the user sees it, frame and bitmap buttons included, and
// the light's radio group after another type was chosen.
TEST(CreateObjectDialog, EachVariantLooksAsKept) {
    WinSetBackend(WinBackend::Headless);
    uiktest::FakeApp app;
    app.gdi = new CUIKGDIManager("GDI Manager");
    ASSERT_EQ(app.gdi->Initialize(), 1);
    // A click of 0 means that the variant is pictured as it opens.
    const struct {
        int cls;
        int click;
        const char* kept;
    } cases[] = {
        {0, 0, "create-object-other.png"},
        {QZCID_CAMERA, 0, "create-object-camera.png"},
        {QZCID_CAMERA, IDC_CREATE_TARGET, "create-object-camera-no-target.png"},
        {QZCID_LIGHT, 0, "create-object-light.png"},
        {QZCID_LIGHT, IDC_CREATE_SPOT, "create-object-light-spot.png"},
    };
    for (const auto& c : cases) {
        RunDialog(c.cls, [&](HWND d) {
            if (c.click) Click(d, c.click);
            // RDW_UPDATENOW paints the client area and the child controls before the call returns,
            // so the picture shows the state after the click. The frame is painted separately by
            // the message below.
            RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            SendMessage(d, WM_NCPAINT, 1, 0);
            EXPECT_WINDOW_PICTURE(d, std::string("authoring/layout3d/tests/pictures/") + c.kept);
        });
    }
    app.gdi->Release();
    app.gdi = nullptr;
}

// The light controls exist in the camera variant too, only hidden. Spot is checked by hand first,
// so that the click on the target box has something to undo: spot ends unchecked and disabled, and
// point is checked in its place.
TEST(CreateObjectDialog, UncheckingTheTargetFallsBackToAPointLight) {
    const Outcome o = RunDialog(QZCID_CAMERA, [](HWND d) {
        CheckDlgButton(d, IDC_CREATE_SPOT, BST_CHECKED);
        CheckDlgButton(d, IDC_CREATE_POINT, BST_UNCHECKED);
        Click(d, IDC_CREATE_TARGET);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_CREATE_SPOT), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_CREATE_SPOT)));
    });
    EXPECT_TRUE(o.pointChecked);
}

// The same choice confirmed with OK would give type 2 and target 1. After Cancel both are still 0,
// so the click alone does not write them.
TEST(CreateObjectDialog, CancelLeavesTheAnswersAlone) {
    Outcome o = RunDialog(
        QZCID_LIGHT, [](HWND d) { Click(d, IDC_CREATE_SPOT); }, IDCANCEL);
    EXPECT_EQ(o.result, IDCANCEL);
    EXPECT_EQ(o.type, 0);
    EXPECT_EQ(o.target, 0);
}

}  // namespace
