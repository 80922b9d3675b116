// The schematic's small dialogs, driven as a user would through the window
// system's modal script: the link delay options, the priority and link delay
// numbers, the type change question, the print parameters and the parameter
// operation's types and operations, also picked from the schematic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"
#include "model_fixture.h"
#include "schematic/model/VSettings.h"
#include "schematic/editor/dialogs/EditLinkDelayDialog.h"
#include "schematic/editor/dialogs/EditPriorityDialog.h"
#include "schematic/editor/dialogs/LinkDelayOptionsDialog.h"
#include "schematic/editor/dialogs/ParameterOperationDialog.h"
#include "schematic/editor/dialogs/ParameterTypeChangeDialog.h"
#include "schematic/editor/dialogs/SchematicPrintDialog.h"
#include "uikit/UIKApp.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using vtest::App;
using vtest::TypeIndex;

namespace {

// Runs `act` once the dialog is idle, then presses `button` (0: none, the
// act ends the dialog itself).
void Script(const std::function<void(HWND)>& act, UINT button) {
    // The script is installed now but runs later, inside DoModal, so act and button are captured
    // by value. Whatever act itself captures by reference must still be alive when the dialog
    // runs.
    WinSetModalScript([act, button](const WinModalState& s) -> BOOL {
        // Message boxes and later idles pass through untouched, so act runs at the first idle of a
        // dialog and does not repeat while it stays open.
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        if (act) act(s.window);
        // Sends the command a click on the button would cause. SendMessage returns after the
        // dialog has handled it, so everything act typed is in place before the dialog is told to
        // close.
        if (button)
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(s.window, static_cast<int>(button))));
        return TRUE;
    });
}

// Takes the script away at the end of the test, also when an ASSERT leaves it early. The tests
// declare it after App, so it is destroyed first and no script outlives the application it was
// written for.
struct ScriptGuard {
    ~ScriptGuard() { WinSetModalScript({}); }
};

// Replaces the whole text without sending characters, so a field's filter on typed keys is not
// involved. That is how "-5" and "x" get into fields that accept digits only. An edit still
// reports the change to its dialog, which the print test relies on.
void Type(HWND dialog, int id, const char* text) { ::SetDlgItemText(dialog, id, text); }

// Reads at most 63 characters, the buffer less its terminator; longer texts come back cut. A
// control without text gives an empty string.
std::string Text(HWND dialog, int id) {
    char text[64] = {};
    ::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

TEST(LinkDelayOptions, NegativeValuesReadAsZeroAndCancelAnswersNothing) {
    App app;
    ScriptGuard guard;
    WinSetBackend(WinBackend::Headless);
    // delayOut and limitOut are what the caller's variables hold afterwards. Cancel leaves them at
    // 1 and 8000 although -5 and -3 were typed. On OK a negative number becomes 0, and so does
    // "x", which holds no number.
    struct Case {
        const char* delay;
        const char* limit;
        UINT button;
        int result, delayOut, limitOut;
    } cases[] = {
        {"-5", "-3", IDCANCEL, 0, 1, 8000},
        {"-5", "-3", IDOK, 1, 0, 0},
        {"7", "900", IDOK, 1, 7, 900},
        {"x", "12", IDOK, 1, 0, 12},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, because OK writes through these pointers and the next case
        // again expects to see 1 and 8000 in the fields.
        int delay = 1, autoLoop = 0, limit = 8000;
        std::string shownDelay, shownLimit;
        Script(
            [&](HWND d) {
                // Read before typing, so these are the values the dialog was opened with.
                shownDelay = Text(d, IDC_SC_DEFAULT_DELAY);
                shownLimit = Text(d, IDC_SC_MAX_ITERATION);
                Type(d, IDC_SC_DEFAULT_DELAY, c.delay);
                Type(d, IDC_SC_MAX_ITERATION, c.limit);
            },
            c.button);
        // The answer is 1 for OK and 0 for Cancel, not the id of the button.
        EXPECT_EQ(RunLinkDelayOptions(nullptr, &delay, &autoLoop, &limit), c.result) << c.delay << " " << c.button;
        EXPECT_EQ(shownDelay, "1");
        EXPECT_EQ(shownLimit, "8000");
        EXPECT_EQ(delay, c.delayOut) << c.delay << " " << c.button;
        EXPECT_EQ(limit, c.limitOut) << c.limit << " " << c.button;
    }
    // The dialog itself reads its edits back whichever button closed it.
    LinkDelayOptionsDialog dialog;
    Script([](HWND d) { Type(d, IDC_SC_DEFAULT_DELAY, "-2"); }, IDCANCEL);
    // The getter gives 0 for "-2" even after Cancel. Keeping the caller's values on Cancel is
    // therefore the work of RunLinkDelayOptions and not of the dialog's own reading.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetDefaultLinkDelay(), 0);
}

// The options dialog takes its fixed size and places its controls by
// pixels; the automatic loop delay is read back on OK.
TEST(LinkDelayOptions, AFixedLayoutAndTheAutomaticLoopDelayReadBackOnOk) {
    App app;
    ScriptGuard guard;
    WinSetBackend(WinBackend::Headless);
    for (int checked : {1, 0}) {
        // autoLoop starts at the opposite of what is expected. For checked 1 it starts at 0 and
        // one click has to bring it to 1; for checked 0 it goes the other way, so both directions
        // are covered.
        int delay = 1, autoLoop = 1 - checked, limit = 8000;
        SIZE size{};
        std::vector<RECT> placed;
        std::vector<std::string> typed;
        std::vector<COLORREF> fieldColours;
        std::vector<UINT> bitmaps;
        RECT frame{};
        COLORREF background = 0;
        Script(
            [&](HWND d) {
                RECT w{};
                ::GetWindowRect(d, &w);
                frame = w;
                size = SIZE{w.right - w.left, w.bottom - w.top};
                // The client area between the controls, in the panel colour.
                ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                // GetPixel reads what has been painted, so the redraw above has to finish first;
                // RDW_UPDATENOW makes it do so before returning.
                HDC dc = ::GetDC(d);
                // No control covers this point: x 150 is right of the labels, which end at 125,
                // and y 75 lies between the box ending at 62 and the number field starting at 90.
                background = ::GetPixel(dc, 150, 75);
                ::ReleaseDC(d, dc);
                // The order here is the order of the expected rectangles below, with OK at index 8
                // and Cancel at index 9.
                for (int id : {IDC_SC_DEFAULT_DELAY, IDC_SC_AUTO_LOOP, IDC_SC_MAX_ITERATION_TEXT,
                               IDC_SC_DEFAULT_DELAY_TEXT, IDC_SC_DELAY_LINE, IDC_SC_AUTO_LOOP_TEXT,
                               IDC_SC_MAX_ITERATION, IDC_SC_ITERATION_LINE, IDOK, IDCANCEL}) {
                    // GetWindowRect answers in screen coordinates. Mapping the two corners into
                    // the dialog makes the numbers independent of where it opened.
                    RECT r{};
                    ::GetWindowRect(::GetDlgItem(d, id), &r);
                    ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
                    placed.push_back(r);
                }
                // The number fields take digits only, in their own colours.
                for (int id : {IDC_SC_DEFAULT_DELAY, IDC_SC_MAX_ITERATION}) {
                    HWND field = ::GetDlgItem(d, id);
                    ::SetWindowText(field, "");
                    // Sent as characters and not through Type, so that the field's own filter sees
                    // them: of a, 5, - and 2 the text "52" must remain.
                    for (char ch : {'a', '5', '-', '2'}) ::SendMessage(field, WM_CHAR, ch, 0);
                    typed.push_back(Text(d, id));
                    // A field without a CUIKWinEdit attached gives a null pointer here. Its
                    // colours are then recorded as 0, so the comparison fails without a crash.
                    auto* edit = dynamic_cast<CUIKWinEdit*>(CWnd::FromHandlePermanent(field));
                    // Five colours for each field, ten in all, which is why the expected list
                    // holds the same run of five twice.
                    for (int i = 1; i <= 5; ++i) fieldColours.push_back(edit ? edit->GetColor(i) : 0);
                }
                // The automatic delay is a bitmap button; a click turns it over.
                HWND box = ::GetDlgItem(d, IDC_SC_AUTO_LOOP);
                if (auto* button = dynamic_cast<CUIKWinButton*>(CWnd::FromHandlePermanent(box)))
                    for (int state = 0; state < 5; ++state) bitmaps.push_back(button->GetBitmapID(state));
                ::SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
                ::SendMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            },
            IDOK);
        // An ASSERT, since the values checked below are written back only when the dialog was
        // closed with OK.
        ASSERT_EQ(RunLinkDelayOptions(nullptr, &delay, &autoLoop, &limit), 1);
        EXPECT_EQ(autoLoop, checked);
        EXPECT_EQ(typed, (std::vector<std::string>{"52", "52"}));
        const COLORREF c1 = GetUIColor(1), c7 = GetUIColor(7), c2 = GetUIColor(2);
        EXPECT_EQ(fieldColours, (std::vector<COLORREF>{c1, c7, c1, c7, c2, c1, c7, c1, c7, c2}));
        EXPECT_EQ(bitmaps, (std::vector<UINT>{610, 612, 609, 611, 610}));
        // The 52 comes from the characters sent to the field, so the filtered text is also what OK
        // reads back. The same holds for the limit.
        EXPECT_EQ(delay, 52);
        EXPECT_EQ(limit, 52);
        EXPECT_EQ(size.cx, 190);
        EXPECT_EQ(size.cy, 170);
        // Resized where it opened, not moved to the screen's corner.
        EXPECT_FALSE(frame.left == 0 && frame.top == 0);
        EXPECT_EQ(background, GetUIColor(2));
        ASSERT_EQ(placed.size(), 10u);
        const RECT expected[] = {{125, 5, 165, 22},  {125, 50, 137, 62}, {5, 80, 125, 114},   {5, 5, 125, 22},
                                 {125, 22, 165, 23}, {5, 30, 125, 70},   {125, 90, 165, 107}, {125, 107, 165, 108}};
        // Only the first eight have fixed rectangles. OK and Cancel are checked by their distance,
        // Cancel's width and their common top edge.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(placed[i].left, expected[i].left) << i;
            EXPECT_EQ(placed[i].top, expected[i].top) << i;
            EXPECT_EQ(placed[i].right, expected[i].right) << i;
            EXPECT_EQ(placed[i].bottom, expected[i].bottom) << i;
        }
        // OK and Cancel share a row, 10 pixels apart.
        EXPECT_EQ(placed[9].left - placed[8].right, 10);
        EXPECT_EQ(placed[9].right - placed[9].left, 63);
        EXPECT_EQ(placed[8].top, placed[9].top);
    }
}

TEST(PriorityAndLinkDelay, TheTypedNumberGoesToTheEngineOnOk) {
    App app;
    ScriptGuard guard;
    QzBehavior* behavior = CreateQzBehavior("prioritised");
    behavior->SetPriority(3);
    std::string shown;
    Script(
        [&](HWND d) {
            shown = Text(d, IDC_SC_PRIORITY);
            Type(d, IDC_SC_PRIORITY, "42");
        },
        IDOK);
    // Answers the button that closed the dialog, and the priority is stored in the behavior on OK.
    EXPECT_EQ(EditBehaviorPriority(nullptr, behavior), IDOK);
    EXPECT_EQ(shown, "3");
    EXPECT_EQ(behavior->GetPriority(), 42);
    Script([&](HWND d) { Type(d, IDC_SC_PRIORITY, "7"); }, IDCANCEL);
    // The typed 7 is dropped on Cancel, so the 42 stored by the run before must still be there.
    EXPECT_EQ(EditBehaviorPriority(nullptr, behavior), IDCANCEL);
    EXPECT_EQ(behavior->GetPriority(), 42);
    // Without a behavior the answer is -1001, which is neither button id, so a caller can tell it
    // from a cancelled dialog.
    EXPECT_EQ(EditBehaviorPriority(nullptr, nullptr), -1001);
    // A composition that is not playing is neither paused nor played by the
    // dialog (the host's flag is a marker nothing else sets).
    ASSERT_EQ(QzIsPlaying(), 0);
    app.host.playing = 7;
    // No act: the dialog is opened and confirmed as it stands, which is enough to pass through
    // whatever it does to the playing state on the way in and out.
    Script(nullptr, IDOK);
    EXPECT_EQ(EditBehaviorPriority(nullptr, behavior), IDOK);
    EXPECT_EQ(app.host.playing, 7);
    // Put back before the link dialogs run, so that they do not meet the marker.
    app.host.playing = 0;

    QzBehaviorLink* link = CreateQzBehaviorLink(nullptr);
    // A start value none of the cases stores. The first case must turn 4 into 9, and "-6" must
    // then bring 9 down to 0, so each of these two shows a real write.
    link->SetInitialActivationDelay(4);
    struct Case {
        const char* typed;
        int stored;
    } cases[] = {{"9", 9}, {"-6", 0}, {"abc", 0}};
    for (const Case& c : cases) {
        Script([&](HWND d) { Type(d, IDC_SC_LINK_DELAY, c.typed); }, IDOK);
        EXPECT_EQ(EditBehaviorLinkDelay(nullptr, link), IDOK);
        EXPECT_EQ(link->GetInitialActivationDelay(), c.stored) << c.typed;
        // OK has to set the current delay together with the initial one, or the link would go on
        // with its old count.
        EXPECT_EQ(link->GetActivationDelay(), c.stored) << c.typed;
    }
    QzDestroyObject(link);
    QzDestroyObject(behavior);
}

TEST(ParameterTypeChange, EscapeAsksToDeleteTheLinks) {
    App app;
    ScriptGuard guard;
    {
        ParameterTypeChangeDialog dialog;
        // Escape arrives here as a key pressed and released, not as a command. The focus must be
        // on the dialog first, since an injected key goes to the window that has it.
        WinSetModalScript([](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            ::SetFocus(s.window);
            WinInjectKey(VK_ESCAPE, true);
            WinInjectKey(VK_ESCAPE, false);
            return TRUE;
        });
        // Escape has to give the same answer as a Cancel button, so a caller need not treat it
        // separately.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    {
        ParameterTypeChangeDialog dialog;
        Script(nullptr, IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
}

namespace {

// What a person would see wrong in a dialog as it shows: a text wider or
// taller than its control, two shown controls over each other, a control
// outside the dialog's client area. One line per fault.
std::vector<std::string> LayoutFaults(HWND dialog) {
    std::vector<std::string> faults;
    struct Shown {
        HWND window;
        RECT rect;
        std::string text;
    };
    std::vector<Shown> shown;
    RECT client{};
    ::GetClientRect(dialog, &client);
    // Walks the direct children in their stacking order. Hidden ones are passed over, because a
    // control nobody sees can neither be cut nor cover another.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        Shown c{child, {}, {}};
        ::GetWindowRect(child, &c.rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c.rect), 2);
        char text[256] = {};
        ::GetWindowText(child, text, sizeof text);
        c.text = text;
        // Used in the messages only: a control without text is named by its id, for example
        // "control 1205", so that its fault can still be traced.
        const std::string name = c.text.empty() ? "control " + std::to_string(::GetDlgCtrlID(child)) : c.text;
        // right and bottom are exclusive edges, so a control that ends exactly at the client
        // area's border is still inside.
        if (c.rect.left < 0 || c.rect.top < 0 || c.rect.right > client.right || c.rect.bottom > client.bottom)
            faults.push_back("\"" + name + "\" lies outside the dialog");
        char cls[64] = {};
        ::GetClassName(child, cls, sizeof cls);
        // Only labels with a text are measured; edits, combos and buttons are checked for their
        // place and for overlaps alone.
        if (!c.text.empty() && std::string(cls) == "Static") {
            HDC dc = ::GetDC(child);
            // A fresh DC carries the system font, so the label's own font is selected before
            // measuring. The old font goes back before the DC is released.
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(child, WM_GETFONT, 0, 0)));
            // A label's text wraps at its width, as the label draws it.
            RECT need{0, 0, c.rect.right - c.rect.left, 0};
            ::DrawText(dc, c.text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK);
            ::SelectObject(dc, old);
            ::ReleaseDC(child, dc);
            // With word wrapping the measured text grows downwards at first, so too many lines
            // show in the height. The width is exceeded only when a single word does not fit. A
            // label 120 wide and 34 high may thus hold two lines of up to 17 pixels.
            if (need.right > c.rect.right - c.rect.left || need.bottom > c.rect.bottom - c.rect.top)
                faults.push_back("\"" + name + "\" is cut");
        }
        shown.push_back(c);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t k = i + 1; k < shown.size(); ++k) {
            // Each pair is looked at once, as k starts after i. IntersectRect answers zero for
            // rectangles that merely touch, so a label ending at 125 and a field starting at 125
            // are no fault.
            RECT both{};
            if (::IntersectRect(&both, &shown[i].rect, &shown[k].rect))
                faults.push_back("\"" + shown[i].text + "\" and \"" + shown[k].text + "\" overlap");
        }
    return faults;
}

// The layout faults of a dialog once it shows, then cancelled.
std::vector<std::string> FaultsOf(CDialog& dialog, const char* kept) {
    // Filled while the dialog is open and returned after DoModal, because the windows are gone by
    // then.
    std::vector<std::string> faults;
    Script(
        [&](HWND d) {
            faults = LayoutFaults(d);
            ::RedrawWindow(d, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
            // The children are redrawn just before, so the picture is compared with everything
            // painted. kept is the bare name, to which the folder and the extension are added
            // here.
            EXPECT_WINDOW_PICTURE(d, std::string("authoring/schematic/editor/tests/pictures/") + kept + ".png");
        },
        IDCANCEL);
    dialog.DoModal();
    return faults;
}

}  // namespace

// Every text of the small dialogs shows whole, beside the others, and each
// dialog looks as kept.
TEST(SmallDialogs, EveryTextShowsWholeAndApart) {
    App app;
    ScriptGuard guard;
    EditLinkDelayDialog delay;
    EditPriorityDialog priority;
    SchematicPrintDialog print;
    LinkDelayOptionsDialog options;
    // Pairs each dialog with a name for the failure messages and the name of its kept picture. The
    // dialogs are held by pointer, so the objects above must outlive the loop.
    const struct {
        const char* name;
        CDialog* dialog;
        const char* kept;
    } dialogs[] = {
        {"Edit Link delay", &delay, "edit-link-delay"},
        {"Edit behavior's priority", &priority, "edit-priority"},
        {"Schematic Print Parameters", &print, "print-parameters"},
        {"Default link delay options", &options, "link-delay-options"},
    };
    for (const auto& [name, dialog, kept] : dialogs) {
        SCOPED_TRACE(name);
        const std::vector<std::string> faults = FaultsOf(*dialog, kept);
        // Joins the faults into one text, one per line, so that a failure lists all of them for
        // this dialog at once.
        std::string all;
        for (const std::string& f : faults) all += f + "\n";
        EXPECT_TRUE(faults.empty()) << all;
    }
}

// ApplyField works on the members alone, so no window is needed here. Its field numbers are 1 and
// 2 for the pixels per millimetre, 3 and 4 for the pixels per page, and 5 and 6 for the pages,
// horizontal before vertical. Page sizes are in tenths of a millimetre and margins in whole ones.
TEST(SchematicPrint, AnyOneFieldDecidesTheOtherTwo) {
    SchematicPrintDialog d;
    d.totalWidth = 1000;
    d.pageWidth = 2100;
    d.horizontalMargin = 10;
    d.totalHeight = 600;
    d.pageHeight = 2970;
    d.verticalMargin = 10;
    // The usable width is 2100 / 10 - 10 = 200 mm. At 4 pixels per mm a page holds 800 pixels, and
    // a drawing 1000 wide needs 2 pages, rounded up.
    d.ApplyField(1, 4);
    EXPECT_EQ(d.horizontalResolution, 800);
    EXPECT_EQ(d.horizontalPages, 2);
    // One page has to hold all 1000 pixels, and 1000 / 200 mm gives 5 pixels per mm.
    d.ApplyField(5, 1);
    EXPECT_EQ(d.horizontalResolution, 1000);
    EXPECT_EQ(d.horizontalPixelsPerMm, 5);
    // The usable height is 2970 / 10 - 10 = 287 mm. 600 pixels at 250 a page fill 2.4 pages,
    // counted as 3.
    d.ApplyField(4, 250);
    EXPECT_EQ(d.verticalPixelsPerMm, 0);  // 250 / 287, whole-number division
    EXPECT_EQ(d.verticalPages, 3);
    // With 1 pixel per mm a page holds 287 pixels, and 600 / 287 is just above 2, so again 3
    // pages.
    d.ApplyField(2, 0);  // below 1 counts as 1
    EXPECT_EQ(d.verticalPixelsPerMm, 1);
    EXPECT_EQ(d.verticalResolution, 287);
    EXPECT_EQ(d.verticalPages, 3);
    // All 600 pixels go on one page; 600 / 287 gives 2 in whole numbers.
    d.ApplyField(6, 1);
    EXPECT_EQ(d.verticalResolution, 600);
    EXPECT_EQ(d.verticalPixelsPerMm, 2);
}

TEST(SchematicPrint, DivisionsByZeroKeepThePreviousValues) {
    SchematicPrintDialog d;
    d.totalWidth = 1000;
    d.pageWidth = 100;  // 10 mm, all of it margin
    d.horizontalMargin = 10;
    d.horizontalPixelsPerMm = 3;
    d.horizontalResolution = 300;
    d.horizontalPages = 4;
    // A usable width of 0 mm would give a page of 0 pixels and then a page count divided by 0.
    // Only the field that was set changes; 300 and 4 stay.
    d.ApplyField(1, 6);
    EXPECT_EQ(d.horizontalPixelsPerMm, 6);
    EXPECT_EQ(d.horizontalResolution, 300);
    EXPECT_EQ(d.horizontalPages, 4);
    // The pixels per mm would need a division by 0 mm and stay 6, while the pages can still be
    // worked out: 1000 / 500 is 2.
    d.ApplyField(3, 500);
    EXPECT_EQ(d.horizontalPixelsPerMm, 6);
    EXPECT_EQ(d.horizontalPages, 2);
    // More pages than pixels would make a page of none.
    d.pageWidth = 2100;
    // The usable width is now 200 mm, but 1000 / 5000 is 0 in whole numbers. The typed 5000 is
    // kept, and the page size and the pixels per mm stay at 500 and 6.
    d.ApplyField(5, 5000);
    EXPECT_EQ(d.horizontalPages, 5000);
    EXPECT_EQ(d.horizontalResolution, 500);
    EXPECT_EQ(d.horizontalPixelsPerMm, 6);
}

TEST(SchematicPrint, TypingRecomputesTheOtherEdits) {
    App app;
    ScriptGuard guard;
    // The switches are one global record that outlives each dialog, so the test starts from the
    // defaults.
    SchematicPrintSwitches = SchematicPrintSwitchesRecord{};
    SchematicPrintDialog d;
    d.totalWidth = 1000;
    d.totalHeight = 500;
    d.pageWidth = 2100;
    d.pageHeight = 2100;
    d.horizontalMargin = 10;
    d.verticalMargin = 10;
    // These start values agree with each other: 4 pixels on 200 mm make 800, and the 1000 by 500
    // drawing then takes 2 pages by 1. The dialog is opened on them as they stand.
    d.horizontalPixelsPerMm = 4;
    d.verticalPixelsPerMm = 4;
    d.horizontalResolution = 800;
    d.verticalResolution = 800;
    d.horizontalPages = 2;
    d.verticalPages = 1;
    std::string total, resolution, pixels, typed;
    Script(
        [&](HWND w) {
            // Read before anything is typed: 2 pages across times 1 down.
            total = Text(w, IDC_SC_PRINT_TOTAL);
            // Setting the text notifies the dialog before the call returns, so the two reads that
            // follow already see the new values: 1000 pixels on the single page, and 1000 / 200 mm
            // = 5.
            Type(w, IDC_SC_PRINT_HPAGES, "1");
            resolution = Text(w, IDC_SC_PRINT_HRES);
            pixels = Text(w, IDC_SC_PRINT_HPIXELS);
            // The edit being typed in must not be rewritten with the 1 it counts as, or a user
            // could not clear it and type a new number.
            Type(w, IDC_SC_PRINT_VPAGES, "x");
            typed = Text(w, IDC_SC_PRINT_VPAGES);
        },
        IDCANCEL);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(total, "2");
    EXPECT_EQ(resolution, "1000");
    EXPECT_EQ(pixels, "5");
    EXPECT_EQ(d.verticalPages, 1);  // "x" counts 1
    EXPECT_EQ(typed, "x");          // what is being typed is left alone
}

// Each check button sets its own switch at once, also when the dialog is
// then cancelled, and no other.
TEST(SchematicPrint, EachCheckButtonSetsItsOwnSwitch) {
    App app;
    ScriptGuard guard;
    using Record = SchematicPrintSwitchesRecord;
    // Ties each button's id to the member it should set, through a pointer to member, so that one
    // loop can both press a button and check all five switches.
    const std::pair<int, std::int32_t Record::*> buttons[] = {
        {IDC_SC_PRINT_BITMAPS, &Record::printBitmaps},           {IDC_SC_PRINT_FILL_LEFT, &Record::fillScriptLeftPart},
        {IDC_SC_PRINT_FILL_RIGHT, &Record::fillScriptRightPart}, {IDC_SC_PRINT_LINK_COLORS, &Record::useColorForLinks},
        {IDC_SC_PRINT_FILL_SHAPES, &Record::fillShapes},
    };
    for (const auto& [id, flag] : buttons) {
        SCOPED_TRACE(id);
        // Cleared on each round; a switch left over from the round before would look as if this
        // button had set it.
        SchematicPrintSwitches = Record{};
        SchematicPrintDialog d;
        // The id is copied into the lambda by an initialiser, because C++17 does not let a lambda
        // capture a structured binding directly. The button is clicked itself, and the dialog is
        // then cancelled.
        Script([id = id](HWND w) { ::SendMessage(::GetDlgItem(w, id), BM_CLICK, 0, 0); }, IDCANCEL);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        for (const auto& [other, otherFlag] : buttons)
            EXPECT_EQ(SchematicPrintSwitches.*otherFlag, other == id ? 1 : 0) << other;
    }
    // Leaves the global switches at their defaults for the tests that follow.
    SchematicPrintSwitches = Record{};
}

// Each option's label lies beside its box on the box's row, whole, and clear
// of the OK and Cancel buttons below the options.
// The row labels and the six edits at their places in the client area.
TEST(SchematicPrint, TheRowLabelsAndEditsStandAtTheirPlaces) {
    App app;
    ScriptGuard guard;
    SchematicPrintDialog d;
    // x and y are in the dialog's client area, and w and h are the outer size of the control.
    struct Row {
        int id, x, y, w, h;
    };
    // The two rows lie 20 pixels apart, and each label stands 2 pixels lower than the edits of its
    // row: 32 against 30, and 52 against 50.
    const Row rows[] = {{IDC_SC_PRINT_HORIZONTAL, 10, 32, 95, 15}, {IDC_SC_PRINT_VERTICAL, 10, 52, 95, 15},
                        {IDC_SC_PRINT_HPIXELS, 110, 30, 40, 15},   {IDC_SC_PRINT_VPIXELS, 110, 50, 40, 15},
                        {IDC_SC_PRINT_HRES, 210, 30, 40, 15},      {IDC_SC_PRINT_VRES, 210, 50, 40, 15},
                        {IDC_SC_PRINT_HPAGES, 310, 30, 40, 15},    {IDC_SC_PRINT_VPAGES, 310, 50, 40, 15}};
    std::vector<std::string> faults;
    Script(
        [&](HWND w) {
            for (const Row& row : rows) {
                RECT r{};
                ::GetWindowRect(::GetDlgItem(w, row.id), &r);
                ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
                // A control that is off in any of the four values is noted once, by its id. The
                // list is printed after the dialog has closed, so one run tells all that moved.
                if (r.left != row.x || r.top != row.y || r.right - r.left != row.w || r.bottom - r.top != row.h)
                    faults.push_back(std::to_string(row.id));
            }
        },
        IDCANCEL);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(SchematicPrint, EveryOptionLabelSitsBesideItsBoxClearOfTheButtons) {
    App app;
    ScriptGuard guard;
    SchematicPrintDialog d;
    struct Row {
        int box, label;
    };
    const Row rows[] = {{IDC_SC_PRINT_FILL_LEFT, IDC_SC_PRINT_FILL_LEFT_LABEL},
                        {IDC_SC_PRINT_FILL_RIGHT, IDC_SC_PRINT_FILL_RIGHT_LABEL},
                        {IDC_SC_PRINT_FILL_SHAPES, IDC_SC_PRINT_FILL_SHAPES_LABEL},
                        {IDC_SC_PRINT_BITMAPS, IDC_SC_PRINT_BITMAPS_LABEL},
                        {IDC_SC_PRINT_LINK_COLORS, IDC_SC_PRINT_LINK_COLORS_LABEL}};
    std::vector<std::string> faults;
    Script(
        [&](HWND w) {
            // Gives a control's rectangle in the dialog's client coordinates, so boxes, labels and
            // the OK button can be compared with each other directly.
            auto rectOf = [w](int id) {
                RECT r{};
                HWND c = ::GetDlgItem(w, id);
                ::GetWindowRect(c, &r);
                ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
                return r;
            };
            const RECT ok = rectOf(IDOK);
            RECT client;
            ::GetClientRect(w, &client);
            for (const Row& row : rows) {
                HWND label = ::GetDlgItem(w, row.label);
                char text[64] = {};
                ::GetWindowText(label, text, sizeof text);
                const RECT box = rectOf(row.box), at = rectOf(row.label);
                HDC dc = ::GetDC(label);
                // Measures with the label's own font, as in LayoutFaults, but on a single line. An
                // option's label is therefore expected to fit without wrapping.
                HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(label, WM_GETFONT, 0, 0)));
                SIZE extent{};
                ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &extent);
                ::SelectObject(dc, old);
                ::ReleaseDC(label, dc);
                // Beside means that the label starts at or after the box's right edge and that
                // their tops differ by 4 pixels at most, which leaves room for centring a text on
                // its box.
                if (!label || at.left < box.right || std::abs(at.top - box.top) > 4)
                    faults.push_back(text + std::string(": not beside its box"));
                // OK's top edge bounds the options: a label may end exactly there but not below
                // it.
                if (at.bottom > ok.top) faults.push_back(text + std::string(": runs under OK"));
                if (at.right - at.left < extent.cx || at.right > client.right)
                    faults.push_back(text + std::string(": cut"));
            }
        },
        IDCANCEL);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

namespace {

// Holds what a script reads off an open dialog, so that the checks can be made after it has
// closed.
struct OperationRun {
    std::vector<std::string> typeTexts;
    std::vector<int> operations;
    INT_PTR result = 0;
};

// The operation codes the parameter manager offers for two inputs and an
// output of the given types, in its order.
std::vector<int> AvailableCodes(QzGUID first, QzGUID second, QzGUID output) {
    QzParameterManager* pm = QzGetParameterManager();
    QzParameterIn* p1 = CreateQzParameterIn("a", first);
    QzParameterIn* p2 = CreateQzParameterIn("b", second);
    QzParameterOut* r = CreateQzParameterOut("r", output);
    // Left at its default, so the query is not narrowed to one operation and answers by the three
    // types.
    QzGUID none;
    // The manager is asked twice: without a buffer it answers the number of operations, and then
    // it fills the array. The lower bound of 0 matters, because a negative answer cast to size_t
    // would ask for an enormous vector.
    std::vector<QzOperationDesc> descs(
        static_cast<std::size_t>(std::max(0, pm->GetAvailableOperationsDesc(none, r, p1, p2, nullptr))));
    // Skipped when nothing fits, and the empty list is returned.
    if (!descs.empty()) pm->GetAvailableOperationsDesc(none, r, p1, p2, descs.data());
    std::vector<int> codes;
    for (const QzOperationDesc& d : descs) codes.push_back(pm->OperationGuidToCode(d.OpGuid));
    // The three parameters exist only for the query. They must be gone before the function
    // returns, because a test counts the engine's parameters around a run of the dialog.
    for (QzObject* o : {static_cast<QzObject*>(p1), static_cast<QzObject*>(p2), static_cast<QzObject*>(r)})
        QzDestroyObject(o);
    return codes;
}

QzGUID GuidOf(int type) { return QzGetParameterManager()->ParameterTypeToGuid(type); }

// The item data of every entry of a combo.
std::vector<int> EntriesOf(HWND d, int id) {
    HWND combo = ::GetDlgItem(d, id);
    std::vector<int> data;
    // A missing combo gives 0, and an error from the combo gives a negative count; in both cases
    // the loop does not run and the list stays empty.
    const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        data.push_back(static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    // Sorted so that comparisons depend on which types are listed and not on the order the combo
    // shows them in.
    std::sort(data.begin(), data.end());
    return data;
}

// The operations the dialog lists when opened on these types.
std::vector<int> ListedFor(int input1, int input2, int output) {
    ParameterOperationDialog d(nullptr, input1, input2, output, -1);
    std::vector<int> listed;
    // The list is read while the dialog is open, and Cancel then ends it. Callers pass -1 for a
    // type that is not chosen.
    Script([&](HWND) { listed = d.GetListedOperations(); }, IDCANCEL);
    d.DoModal();
    std::sort(listed.begin(), listed.end());
    return listed;
}

std::string Selected(HWND d, int id) {
    HWND combo = ::GetDlgItem(d, id);
    // Negative when nothing is selected, which is answered as an empty string and not by asking
    // for the text of entry -1.
    const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return "";
    char text[64] = {};
    ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

}  // namespace

TEST(ParameterOperation, NoneShowsNoOperationsAndTheCombosListOnlyTheShownTypes) {
    App app;
    ScriptGuard guard;
    QzParameterManager* pm = QzGetParameterManager();
    // Starts with -1, the item data of the "NONE" entry. The types follow in rising order, so the
    // list is already sorted as EntriesOf returns it.
    std::vector<int> shown{-1};
    for (int t = 0; t < pm->GetParameterTypesCount(); ++t)
        if (pm->IsParameterTypeToBeShown(t)) shown.push_back(t);
    // Makes sure there is a hidden type at all; otherwise the comparison below could not tell a
    // combo that leaves some out from one that lists everything.
    ASSERT_EQ(pm->IsParameterTypeToBeShown(TypeIndex("Pointer")), 0);
    ParameterOperationDialog d(nullptr, -1, -1, -1, -1);
    OperationRun run;
    std::vector<std::vector<int>> entries;
    Script(
        [&](HWND w) {
            for (int id : {IDC_SC_OP_INPUT1, IDC_SC_OP_INPUT2, IDC_SC_OP_OUTPUT}) {
                run.typeTexts.push_back(Selected(w, id));
                entries.push_back(EntriesOf(w, id));
            }
            run.operations = d.GetListedOperations();
            ::RedrawWindow(w, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
            EXPECT_WINDOW_PICTURE(w, "authoring/schematic/editor/tests/pictures/parameter-operation-none.png");
        },
        IDOK);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(run.typeTexts, std::vector<std::string>(3, "NONE"));
    EXPECT_EQ(entries, std::vector<std::vector<int>>(3, shown));
    EXPECT_TRUE(run.operations.empty());
    // Confirming without a change is no modification, so OK alone does not count.
    EXPECT_EQ(d.IsModified(), 0);
}

TEST(ParameterOperation, InputsOfTwoTypesAlsoOfferTheSwappedOperationsOnce) {
    App app;
    ScriptGuard guard;
    const int integer = TypeIndex("Integer"), real = TypeIndex("Float");
    ASSERT_GE(integer, 0);
    ASSERT_GE(real, 0);
    // What the manager has for each order of the inputs.
    std::vector<int> expected = AvailableCodes(GuidOf(integer), GuidOf(real), GuidOf(real));
    for (int code : AvailableCodes(GuidOf(real), GuidOf(integer), GuidOf(real)))
        if (std::find(expected.begin(), expected.end(), code) == expected.end()) expected.push_back(code);
    ASSERT_FALSE(expected.empty());
    // Sorted for the comparison, which also makes front() the smallest code; the dialog is opened
    // on that one.
    std::sort(expected.begin(), expected.end());

    ParameterOperationDialog d(nullptr, integer, real, real, expected.front());
    OperationRun run;
    std::string shownOperation;
    Script(
        [&](HWND w) {
            run.operations = d.GetListedOperations();
            shownOperation = Selected(w, IDC_SC_OP_CODE);
        },
        IDOK);
    EXPECT_EQ(d.DoModal(), IDOK);
    std::sort(run.operations.begin(), run.operations.end());
    EXPECT_EQ(run.operations, expected);
    // The operation passed to the constructor must be selected in the combo when the dialog opens,
    // not merely listed.
    EXPECT_FALSE(shownOperation.empty());
    EXPECT_EQ(d.IsModified(), 0);
}

TEST(ParameterOperation, AMissingTypeAsksForTheNullTypeAndLeavesNoParameterBehind) {
    App app;
    ScriptGuard guard;
    const int integer = TypeIndex("Integer");
    // Shows the rule for a missing type: the -1 handed to the dialog below must list what the
    // manager offers for QZPARAM_NULL in that place.
    std::vector<int> expected = AvailableCodes(GuidOf(integer), QZPARAM_NULL, GuidOf(integer));
    ASSERT_FALSE(expected.empty());
    std::sort(expected.begin(), expected.end());
    // Counted after AvailableCodes has destroyed its own parameters, so a difference afterwards
    // comes from the dialog alone.
    const int inputs = QzGetObjectsCountByClassID(QZCID_PARAMETERIN);
    const int outputs = QzGetObjectsCountByClassID(QZCID_PARAMETEROUT);
    EXPECT_EQ(ListedFor(integer, -1, integer), expected);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_PARAMETERIN), inputs);
    EXPECT_EQ(QzGetObjectsCountByClassID(QZCID_PARAMETEROUT), outputs);
}

// An operation handed to the dialog gives its two input types, its output
// type and its operation; choosing another operation is a modification.
TEST(ParameterOperation, AnOperationGivesItsFourValuesAndAnotherOperationIsAModification) {
    App app;
    ScriptGuard guard;
    const int integer = TypeIndex("Integer"), real = TypeIndex("Float");
    QzParameterManager* pm = QzGetParameterManager();
    const std::vector<int> codes = AvailableCodes(GuidOf(integer), GuidOf(real), GuidOf(real));
    // Two are needed: the operation is built with codes[1], and the user then chooses codes[0].
    ASSERT_GE(codes.size(), 2u);
    // The types are passed with the output first and then the two inputs. The dialog shows them as
    // input 1, input 2 and output, hence Integer, Float, Float below.
    QzParameterOperation* op = CreateQzParameterOperation("op", pm->OperationCodeToGuid(codes[1]), GuidOf(real),
                                                          GuidOf(integer), GuidOf(real));
    ASSERT_NE(op, nullptr);
    ParameterOperationDialog d(nullptr, -1, -1, -1, -1);
    // Has to come before DoModal, and it replaces the four -1 given to the constructor, so the
    // dialog opens on the operation's own values.
    d.SetOperation(op);
    std::vector<std::string> shown;
    Script(
        [&](HWND w) {
            for (int id : {IDC_SC_OP_INPUT1, IDC_SC_OP_INPUT2, IDC_SC_OP_OUTPUT, IDC_SC_OP_CODE})
                shown.push_back(Selected(w, id));
            ::RedrawWindow(w, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
            EXPECT_WINDOW_PICTURE(w, "authoring/schematic/editor/tests/pictures/parameter-operation.png");
            HWND combo = ::GetDlgItem(w, IDC_SC_OP_CODE);
            const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
            // Looks for the entry by its code, since its place in the combo is not known. Setting
            // the selection by message does not notify the dialog, so CBN_SELCHANGE is sent by
            // hand afterwards, as a user's choice would cause it.
            for (int i = 0; i < n; ++i)
                if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == codes[0])
                    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ::SendMessage(w, WM_COMMAND, MAKEWPARAM(IDC_SC_OP_CODE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        },
        IDOK);
    EXPECT_EQ(d.DoModal(), IDOK);
    const std::vector<std::string> expected{"Integer", "Float", "Float",
                                            pm->OperationGuidToName(pm->OperationCodeToGuid(codes[1]))};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(d.GetInput1Type(), integer);
    EXPECT_EQ(d.GetInput2Type(), real);
    EXPECT_EQ(d.GetOutputType(), real);
    // The code is the one chosen in the combo, while the three types stay those of the operation.
    EXPECT_EQ(d.GetOperationCode(), codes[0]);
    EXPECT_EQ(d.IsModified(), 1);
    QzDestroyObject(op);
}

namespace {

// A window of the main frame that answers the pick question as the
// schematic window does, with the ids it is given, and counts the asks.
class PickAnswer : public CWnd {
public:
    // The ids to answer with; 0 says that there is no such parameter under the mouse.
    QZ_ID output = 0, input = 0;
    int outputAsks = 0, inputAsks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kPickParameterMessage) {
            // An lParam of 3 asks for an output and 2 for an input. The count goes up even when
            // the answer is 0, so the test can see that a question was put. Any other value falls
            // through to CWnd.
            if (lParam == 3) return ++outputAsks, static_cast<LRESULT>(output);
            if (lParam == 2) return ++inputAsks, static_cast<LRESULT>(input);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(ParameterOperation, APickTakesTheOutputUnderTheMouseElseTheInput) {
    App app;
    ScriptGuard guard;
    const int integer = TypeIndex("Integer"), real = TypeIndex("Float");
    ASSERT_GE(integer, 0);
    ASSERT_GE(real, 0);
    QzParameterManager* pm = QzGetParameterManager();
    QzParameterOut* out = CreateQzParameterOut("out", pm->ParameterTypeToGuid(real));
    QzParameterIn* in = CreateQzParameterIn("in", pm->ParameterTypeToGuid(integer));
    QzParameterOut* pointer = CreateQzParameterOut("pointer", pm->ParameterTypeToGuid(TypeIndex("Pointer")));
    QzParameterOut* gone = CreateQzParameterOut("gone", pm->ParameterTypeToGuid(real));
    // Taken while the parameter still exists. Once it is destroyed the number names no object,
    // which is the case of an output that vanished before the dialog looks it up.
    const QZ_ID goneId = gone->GetID();
    QzDestroyObject(gone);
    CWnd main;
    ASSERT_TRUE(
        main.CreateEx(0, AfxRegisterWndClass(0), "Main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    PickAnswer schematic;
    ASSERT_TRUE(schematic.CreateEx(0, AfxRegisterWndClass(0), "Schematic", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300},
                                   &main, 0));
    // A hidden window above it, which would answer an output each time:
    // the pick passes over it.
    PickAnswer hidden;
    // Created without WS_VISIBLE and put on top of its sibling, covering the same area. If the
    // pick asked it, every case would take the Float output, and outputAsks would tell.
    ASSERT_TRUE(hidden.CreateEx(0, AfxRegisterWndClass(0), "Hidden", WS_CHILD, RECT{0, 0, 400, 300}, &main, 0));
    hidden.output = out->GetID();
    ::SetWindowPos(hidden.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    hosttest::InstalledHost host(&app, nullptr);
    // The windows made above are children of this frame, which is how the pick can come upon them
    // although the dialog is opened without a parent.
    host.mainFrame = &main;
    // combo is the one the pressed button should fill, and shown is the text expected in it.
    // inputAsks is 0 whenever the schematic answers an output id, even if that output is gone or
    // of a type not listed: the dialog then shows "NONE" and does not fall back to the input.
    struct Case {
        const char* name;
        int button, combo;
        QZ_ID output, input;
        const char* shown;
        int inputAsks;
    };
    // The dialog starts on an integer and a float input and no output.
    const Case cases[] = {
        {"an output", IDC_SC_OP_PICK_OUTPUT, IDC_SC_OP_OUTPUT, out->GetID(), in->GetID(), "Float", 0},
        {"no output, an input", IDC_SC_OP_PICK_OUTPUT, IDC_SC_OP_OUTPUT, 0, in->GetID(), "Integer", 1},
        {"an output that is gone", IDC_SC_OP_PICK_OUTPUT, IDC_SC_OP_OUTPUT, goneId, in->GetID(), "NONE", 0},
        {"nothing", IDC_SC_OP_PICK_OUTPUT, IDC_SC_OP_OUTPUT, 0, 0, "NONE", 1},
        {"a type the combos do not list", IDC_SC_OP_PICK_OUTPUT, IDC_SC_OP_OUTPUT, pointer->GetID(), 0, "NONE", 0},
        {"an output for input 1", IDC_SC_OP_PICK1, IDC_SC_OP_INPUT1, out->GetID(), 0, "Float", 0},
        {"an input for input 2", IDC_SC_OP_PICK2, IDC_SC_OP_INPUT2, 0, in->GetID(), "Integer", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        schematic.output = c.output;
        schematic.input = c.input;
        // One window serves all the cases, so its counts start again for each.
        schematic.outputAsks = schematic.inputAsks = 0;
        ParameterOperationDialog d(nullptr, integer, real, -1, -1);
        std::vector<std::string> shown;
        std::vector<int> listed;
        Script(
            [&](HWND w) {
                ::SendMessage(w, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
                // The middle of the 400 by 300 schematic. The button has started the pick; the
                // cursor is then moved there, and the press is sent to the dialog, not to the
                // window under the mouse.
                POINT p{200, 150};
                ::ClientToScreen(schematic.GetSafeHwnd(), &p);
                ::SetCursorPos(p.x, p.y);
                ::SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                for (int id : {IDC_SC_OP_INPUT1, IDC_SC_OP_INPUT2, IDC_SC_OP_OUTPUT}) shown.push_back(Selected(w, id));
                listed = d.GetListedOperations();
            },
            IDOK);
        EXPECT_EQ(d.DoModal(), IDOK);
        std::vector<std::string> expected{"Integer", "Float", "NONE"};
        // Replaces just the picked combo's entry. For an output picked into input 1 the expected
        // texts become Float, Float, NONE.
        expected[c.combo == IDC_SC_OP_INPUT1 ? 0 : c.combo == IDC_SC_OP_INPUT2 ? 1 : 2] = c.shown;
        EXPECT_EQ(shown, expected);
        // The output is asked for first and exactly once, whatever the answer; the input is asked
        // for when the output came back as 0.
        EXPECT_EQ(schematic.outputAsks, 1);
        EXPECT_EQ(schematic.inputAsks, c.inputAsks);
        // The operations are those of the types now chosen.
        std::sort(listed.begin(), listed.end());
        // Runs a second dialog on the types now chosen and compares the lists. This replaces the
        // installed script, which is fine because the first dialog has already closed.
        EXPECT_EQ(listed, ListedFor(d.GetInput1Type(), d.GetInput2Type(), d.GetOutputType()));
    }
    // Gives the comparison above its worth: the lists for a Float output and for none differ, so a
    // list left as it was before the pick would be noticed.
    EXPECT_NE(ListedFor(integer, real, real), ListedFor(integer, real, -1));
    EXPECT_EQ(hidden.outputAsks, 0);
    // The child windows go before the frame that holds them, and the frame before the C++ object
    // main leaves scope.
    hidden.DestroyWindow();
    schematic.DestroyWindow();
    main.DestroyWindow();
    QzDestroyObject(out);
    QzDestroyObject(in);
    QzDestroyObject(pointer);
}

TEST(ParameterOperation, OnlyTheOutputTypeChangedIsAModification) {
    App app;
    ScriptGuard guard;
    const int integer = TypeIndex("Integer"), real = TypeIndex("Float");
    // All three types start as Integer, so after the change the output alone differs from what the
    // dialog was opened with.
    ParameterOperationDialog d(nullptr, integer, integer, integer, -1);
    Script(
        [&](HWND w) {
            HWND combo = ::GetDlgItem(w, IDC_SC_OP_OUTPUT);
            const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i)
                if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == real)
                    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ::SendMessage(w, WM_COMMAND, MAKEWPARAM(IDC_SC_OP_OUTPUT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        },
        IDOK);
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.GetOutputType(), real);
    // An input must stay as it was, which shows that the output alone is enough to count as a
    // modification.
    EXPECT_EQ(d.GetInput1Type(), integer);
    EXPECT_EQ(d.IsModified(), 1);
}
