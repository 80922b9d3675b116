// The time manager's three event dialogs, run modally and driven by a
// script as the author would: the event time's fields and their limits, the
// Boolean local parameters offered for a loop, and synchros picked or named.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "SetupFixture.h"
#include "setups/timemanager/TimeEventDialogs.h"
#include "setups/timemanager/TimeManager.h"
#include "win/winmodal.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

// Each test installs its script with Drive and then enters DoModal on the same thread. The script
// runs inside that call, so it may capture the test's locals by reference, and what it recorded is
// checked once the dialog has closed.
class EventDialogs : public Setup {
protected:
    void SetUp() override { StartSetups(); }
    // The last script still refers to locals of the finished test body, so it is taken out before
    // the base teardown runs.
    void TearDown() override {
        WinSetModalScript(nullptr);
        Setup::TearDown();
    }
    // Runs the script once per idle moment of the dialog's loop until it
    // answers false, then cancels whatever is left.
    void Drive(std::function<bool(HWND dialog, int step)> step) {
        // The step function is copied into the script because the loop calls it after Drive has
        // returned. Modal states other than dialogs, such as menus, are answered FALSE without
        // reaching the test's step.
        WinSetModalScript([step](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog) return FALSE;
            return step(s.window, static_cast<int>(s.idleCount)) ? TRUE : FALSE;
        });
    }
    // The buffer starts zeroed, so a control that is absent or empty gives an empty string; text
    // beyond 127 characters is cut.
    static std::string Text(HWND dialog, int id) {
        char text[128] = {};
        ::GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    static std::string Kept(const char* name) {
        return std::string("authoring/setups/timemanager/tests/pictures/") + name + ".png";
    }
    // Keeps the order of the combo's list, so a comparison checks sorting as well as content.
    // CB_GETLBTEXT takes no buffer size: an entry has to be shorter than 128 characters.
    static std::vector<std::string> Entries(HWND combo) {
        std::vector<std::string> out;
        const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[128] = {};
            ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
};

TEST_F(EventDialogs, EventTimeShowsAndTakesMinutesSecondsAndMilliseconds) {
    std::vector<std::string> shown;
    zelktest::Picture opened;
    Drive([&](HWND d, int step) {
        // All input happens at step 0. Reaching a later step means that OK did not close the
        // dialog; false then cancels it, and the check on DoModal fails instead of the loop
        // running on.
        if (step > 0) return false;
        // The picture and the three texts have to be taken before the fields are overwritten
        // below.
        opened = zelktest::PictureOf(d);
        shown = {Text(d, IDC_EVENT_MINUTES), Text(d, IDC_EVENT_SECONDS), Text(d, IDC_EVENT_MILLISECONDS)};
        ::SetDlgItemTextA(d, IDC_EVENT_MINUTES, "2");
        ::SetDlgItemTextA(d, IDC_EVENT_SECONDS, "0");
        ::SetDlgItemTextA(d, IDC_EVENT_MILLISECONDS, "5");
        ::SendMessage(d, WM_COMMAND, IDOK, 0);
        return true;
    });
    EditEventTimeDialog dialog(nullptr);
    dialog.minutes = 1;
    dialog.seconds = 1;
    dialog.milliseconds = 234;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "234"}));
    EXPECT_TRUE(zelktest::MatchesPicture(opened, Kept("event-time-dialog")));
    EXPECT_EQ(dialog.minutes, 2);
    EXPECT_EQ(dialog.seconds, 0);
    EXPECT_EQ(dialog.milliseconds, 5);
}

// The time manager's real dialog hands back what was typed on OK, and
// leaves the caller's values on Cancel.
TEST_F(EventDialogs, TheEventTimeReachesTheCallerOnlyOnOK) {
    struct Case {
        int button, answer;
        std::vector<int> after;
    };
    // Both cases type the same 2, 0, 5 over 1, 1, 234, so only the button can explain a difference
    // in the caller's values.
    const Case cases[] = {{IDOK, 1, {2, 0, 5}}, {IDCANCEL, 0, {1, 1, 234}}};
    for (const Case& c : cases) {
        Drive([&](HWND d, int step) {
            if (step > 0) return false;
            ::SetDlgItemTextA(d, IDC_EVENT_MINUTES, "2");
            ::SetDlgItemTextA(d, IDC_EVENT_SECONDS, "0");
            ::SetDlgItemTextA(d, IDC_EVENT_MILLISECONDS, "5");
            ::SendMessage(d, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
            return true;
        });
        int minutes = 1, seconds = 1, milliseconds = 234;
        // Goes through the installed dialogs object rather than DoModal, so it also checks that
        // IDOK becomes 1 and IDCANCEL becomes 0.
        EXPECT_EQ(GetTimeManagerDialogs()->EditEventTime(&minutes, &seconds, &milliseconds), c.answer);
        EXPECT_EQ((std::vector<int>{minutes, seconds, milliseconds}), c.after) << c.button;
    }
}

TEST_F(EventDialogs, AnEventTimeOutOfRangeKeepsTheDialogOpen) {
    int okPresses = 0;
    Drive([&](HWND d, int step) {
        // The seconds typed here must be refused. If they were accepted, the dialog would close
        // with IDOK and the cancelling step below would not run, so the IDCANCEL result is what
        // proves the refusal.
        if (step == 0) {
            ::SetDlgItemTextA(d, IDC_EVENT_SECONDS, "100000001");
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
            ++okPresses;
            return true;
        }
        // Still open after the refused OK: the script cancels it.
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EditEventTimeDialog dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(okPresses, 1) << "the refused OK left the dialog open";
}

TEST_F(EventDialogs, TheEventTimeDialogPaintsItsOwnFrame) {
    // editText starts at 1 and the ink rows at -1, so values that were not filled in cannot pass
    // for black text or for a title found.
    std::uint32_t caption = 0, border = 0, editBack = 0, editText = 1;
    std::pair<std::uint32_t, std::uint32_t> bandTop{0, 0};
    int inkTop = -1, inkBottom = -1, inkBelow = -1, okDiffers = 0;
    HBRUSH brush = nullptr;
    Drive([&](HWND d, int step) {
        if (step > 0) return false;
        // A window DC covers the caption and borders too, and its origin is the window's top left
        // corner. Screen rectangles are therefore reduced to widths and heights before they are
        // used as coordinates.
        HDC dc = ::GetWindowDC(d);
        RECT w{0, 0, 0, 0};
        ::GetWindowRect(d, &w);
        caption = ::GetPixel(dc, (w.right - w.left) - 3, 3) & 0xFFFFFF;
        border = ::GetPixel(dc, 2, (w.bottom - w.top) - 3) & 0xFFFFFF;
        // The caption's height, and the rows of the title's ink inside its
        // one-pixel white frame.
        POINT client{0, 0};
        ::ClientToScreen(d, &client);
        // The client area's top in window coordinates, which is the height of everything above it.
        const int c = static_cast<int>(client.y - w.top);
        bandTop = {::GetPixel(dc, 2, c) & 0xFFFFFF, ::GetPixel(dc, 2, c + 1) & 0xFFFFFF};
        // Walks the rows inside the white frame. The first pixel that is not black marks a row as
        // ink, and the break moves on to the next row, so inkTop keeps the first such row and
        // inkBottom the last.
        for (int y = 1; y < c - 1; ++y)
            for (int x = 5; x < (w.right - w.left) - 5; ++x)
                if ((::GetPixel(dc, x, y) & 0xFFFFFF) != 0) {
                    if (inkTop < 0) inkTop = y;
                    inkBottom = y;
                    break;
                }
        // Counts the blank rows under the title, to compare with the inkTop - 1 rows above it.
        // With c = 20 and ink in rows 6 to 13, that is 18 - 13 = 5 below and 6 - 1 = 5 above.
        inkBelow = (c - 2) - inkBottom;
        ::ReleaseDC(d, dc);
        // The OK button shows its picture.
        HWND ok = ::GetDlgItem(d, IDOK);
        HDC button = ::GetDC(ok);
        CBitmap up;
        if (up.LoadBitmap(IDB_OK_UP)) {
            HDC mem = ::CreateCompatibleDC(nullptr);
            HGDIOBJ old = ::SelectObject(mem, up.GetSafeHandle());
            BITMAP info{};
            up.GetBitmap(&info);
            RECT r{0, 0, 0, 0};
            ::GetClientRect(ok, &r);
            // Compares every second pixel in both directions, within whichever is smaller, the
            // picture or the button's client area.
            for (int y = 0; y < std::min<int>(info.bmHeight, r.bottom); y += 2)
                for (int x = 0; x < std::min<int>(info.bmWidth, r.right); x += 2)
                    if ((::GetPixel(button, x, y) & 0xFFFFFF) != (::GetPixel(mem, x, y) & 0xFFFFFF)) ++okDiffers;
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
        } else {
            // A picture that fails to load must not count as a match, so the result is made
            // unequal to 0.
            okDiffers = -1;
        }
        ::ReleaseDC(ok, button);
        // The edits are coloured by the dialog: black on the page grey.
        HDC edit = ::CreateCompatibleDC(nullptr);
        // Sends the message an edit control sends before it paints, with a throwaway DC. The
        // dialog's colours can then be read from that DC and its brush from the answer.
        brush = reinterpret_cast<HBRUSH>(::SendMessage(d, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(edit),
                                                       reinterpret_cast<LPARAM>(::GetDlgItem(d, IDC_EVENT_MINUTES))));
        editBack = ::GetBkColor(edit) & 0xFFFFFF;
        editText = ::GetTextColor(edit) & 0xFFFFFF;
        ::DeleteDC(edit);
        ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EditEventTimeDialog dialog(nullptr);
    dialog.DoModal();
    EXPECT_EQ(caption, 0x000000u) << "a black caption";
    EXPECT_EQ(border, 0xB0B0B0u) << "the grey inner border";
    EXPECT_NE(bandTop.first, 0xB0B0B0u) << "the grey band starts a row below the caption";
    EXPECT_EQ(bandTop.second, 0xB0B0B0u);
    ASSERT_GT(inkTop, 0) << "a title is drawn";
    EXPECT_LE(std::abs((inkTop - 1) - inkBelow), 1) << "the title stands centred in the caption";
    EXPECT_EQ(okDiffers, 0) << "the OK button shows its up picture";
    EXPECT_EQ(editBack, 0xB0B0B0u);
    EXPECT_EQ(editText, 0x000000u);
    ASSERT_NE(GetUIBrush(GetUIColor(2)), nullptr);
    // Compares handles: another brush of the same grey would not do.
    EXPECT_EQ(brush, static_cast<HBRUSH>(GetUIBrush(GetUIColor(2))->GetSafeHandle()));
}

// Beta is created before Alpha, so the sorted list cannot come from the order of creation, and the
// integer Count is there to be left out.
TEST_F(EventDialogs, OnlyBooleanLocalParametersAreOffered) {
    QzParameterLocal* b = CreateQzParameterLocal("Beta", kTimeBooleanGuid);
    QzParameterLocal* a = CreateQzParameterLocal("Alpha", kTimeBooleanGuid);
    ASSERT_NE(CreateQzParameterLocal("Count", kTimeIntegerGuid), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The dialog opens on the parameter given and answers the entry chosen.
    struct Case {
        QzParameterLocal* given;
        const char* shown;
        int chosen;
        QzParameterLocal* answer;
        const char* picture;
    };
    // Each case opens on one parameter and chooses the other. The list is Alpha at 0 and Beta at
    // 1, so opening on Beta and choosing 0 must answer Alpha.
    for (const Case& c :
         {Case{b, "Beta", 0, a, "bool-parameter-dialog-beta"}, Case{a, "Alpha", 1, b, "bool-parameter-dialog-alpha"}}) {
        SCOPED_TRACE(c.shown);
        std::vector<std::string> entries;
        std::string selected;
        zelktest::Picture opened;
        Drive([&](HWND d, int step) {
            if (step > 0) return false;
            opened = zelktest::PictureOf(d);
            HWND combo = ::GetDlgItem(d, IDC_BOOL_PARAMETERS);
            entries = Entries(combo);
            char text[64] = {};
            ::SendMessage(combo, CB_GETLBTEXT, ::SendMessage(combo, CB_GETCURSEL, 0, 0),
                          reinterpret_cast<LPARAM>(text));
            // CB_SETCURSEL sends no CBN_SELCHANGE to the dialog, so the choice made below counts
            // only if the combo is read on OK.
            selected = text;
            ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(c.chosen), 0);
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
            return true;
        });
        SelectBoolParameterDialog dialog(nullptr);
        dialog.selected = c.given->GetID();
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(entries, (std::vector<std::string>{"Alpha", "Beta"})) << "sorted by name, Booleans only";
        EXPECT_EQ(selected, c.shown);
        EXPECT_EQ(dialog.selected, c.answer->GetID());
        EXPECT_TRUE(zelktest::MatchesPicture(opened, Kept(c.picture)));
    }
}

TEST_F(EventDialogs, ASynchroIsPickedOrNamedAnew) {
    QzTimeManager* tm = QzGetTimeManager();
    TimeSynchro* meet = tm->GetTimeSynchroByName("Meet");
    // Counted after Meet has been looked up, so whatever that lookup does to the count stays out
    // of the final sum.
    const int before = tm->GetTimeSynchroCount();
    struct Case {
        const char* typed;  // null: the selected entry stays
        bool made;
    };
    // Of the four cases only Fresh makes a synchro, which gives the total of before + 1 checked at
    // the end.
    for (const Case& c : {Case{nullptr, false}, Case{"Meet", false}, Case{"Fresh", true}, Case{"", false}}) {
        const int count = tm->GetTimeSynchroCount();
        zelktest::Picture opened;
        Drive([&](HWND d, int step) {
            if (step > 0) return false;
            opened = zelktest::PictureOf(d);
            HWND combo = ::GetDlgItem(d, IDC_SYNCHROS);
            // Clearing the selection also empties the combo's edit field, so the typed text has to
            // be set after it.
            if (c.typed) {
                ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                ::SetWindowText(combo, c.typed);
            }
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
            return true;
        });
        SelectSynchroDialog dialog(nullptr);
        // Each pass starts from Meet, so the null expected for an empty name is a real change and
        // not a leftover.
        dialog.synchro = meet;
        ASSERT_EQ(dialog.DoModal(), IDOK);
        SCOPED_TRACE(c.typed ? c.typed : "(selected)");
        EXPECT_EQ(tm->GetTimeSynchroCount(), count + (c.made ? 1 : 0));
        if (!c.typed) {
            EXPECT_TRUE(zelktest::MatchesPicture(opened, Kept("synchro-dialog")));
        }
        if (!c.typed || std::string(c.typed) == "Meet") {
            EXPECT_EQ(dialog.synchro, meet);
        }
        if (c.made) {
            EXPECT_STREQ(dialog.synchro->GetName(), c.typed);
        }
        if (c.typed && !*c.typed) {
            EXPECT_EQ(dialog.synchro, nullptr);
        }
    }
    EXPECT_EQ(tm->GetTimeSynchroCount(), before + 1);
}

}  // namespace
