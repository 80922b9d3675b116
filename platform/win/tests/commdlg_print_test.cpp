// The print set-up and print dialogs, driven by a script: the choice comes
// back as device mode and device names blocks and a printer DC made from
// them; the default printer's blocks without a dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commdlg_fixture.h"
#include "sys/memory.h"

namespace {

using cdtest::DialogOf;
using cdtest::Press;
using cdtest::Script;

// Runs PrintDlgA with scripted steps and checks the PRINTDLGA record it hands back. A Blocks
// object carries that record from the flags given, through the dialog, to the release of its
// handles. Steps run inside the modal call, so a test installs its Script before calling PrintDlgA
// and reads results only afterwards. Mode and Device unpack the returned global blocks and need
// handles that are set, which is why success is asserted before they are used.
struct Blocks {
    PRINTDLGA pd{};
    Blocks(DWORD flags) {
        pd.lStructSize = PRINTDLG_SIZE_VERSION_400;
        pd.Flags = flags;
    }
    // The caller owns what PrintDlgA returns. Handles may still be null here, after a cancelled or
    // refused call.
    ~Blocks() {
        if (pd.hDC) DeleteDC(pd.hDC);
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
    }
    // Returns a copy, so the block can be unlocked before the caller reads a field.
    DEVMODEA Mode() const {
        DEVMODEA m{};
        std::memcpy(&m, GlobalLock(pd.hDevMode), sizeof m);
        GlobalUnlock(pd.hDevMode);
        return m;
    }
    std::string Device() const {
        auto* n = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
        // wDeviceOffset counts characters from the start of the DEVNAMES block, hence the char
        // pointer; the name is copied before the unlock.
        std::string device = reinterpret_cast<const char*>(n) + n->wDeviceOffset;
        GlobalUnlock(pd.hDevNames);
        return device;
    }
};

void Choose(HWND dlg, int combo, int index) {
    SendDlgItemMessage(dlg, combo, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL notifies nobody, so the dialog would not learn of the choice without this
    // hand-made CBN_SELCHANGE.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, combo)));
}

void Click(HWND dlg, int id) { SendDlgItemMessage(dlg, id, BM_CLICK, 0, 0); }

std::string Selected(HWND dlg, int combo) {
    char buf[128] = {};
    LRESULT i = SendDlgItemMessage(dlg, combo, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL gives CB_ERR (-1) and the result is an empty string. The
    // message carries no buffer size, so entries must fit in 128 bytes with their terminator.
    if (i >= 0) SendDlgItemMessage(dlg, combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
    return buf;
}

TEST(PrintSetup, TheChosenQualityPaperAndOrientationMakeTheDC) {
    struct Case {
        int quality;  // entry of the quality list
        short mode;
        int dpi;
        int paper;  // entry of the paper list
        short code;
        // Landscape puts the long side across: A3 is 297 x 420 mm and A4 210 x 297 mm, so HORZSIZE
        // must be 420 or 297.
        int landscapeWidthMm;
    };
    for (const Case c : {Case{0, DMRES_DRAFT, 150, 2, DMPAPER_A3, 420}, Case{1, DMRES_LOW, 300, 3, DMPAPER_A4, 297}}) {
        SCOPED_TRACE(c.dpi);
        Blocks b(PD_PRINTSETUP | PD_RETURNDC);
        std::string printer;
        Script script;
        script.steps = {[&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            printer = Selected(dlg, cmb4);
            Choose(dlg, cmb6, c.quality);
            Choose(dlg, cmb5, c.paper);
            Click(dlg, rad2);
            Press(VK_RETURN);
        }};
        script.Install();
        ASSERT_TRUE(PrintDlgA(&b.pd));
        EXPECT_EQ(script.kinds.front(), WinModalKind::CommonDialog);
        EXPECT_EQ(printer, "Zelk PDF Printer");
        ASSERT_NE(b.pd.hDC, nullptr);
        EXPECT_EQ(GetDeviceCaps(b.pd.hDC, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(b.pd.hDC, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(b.pd.hDC, HORZSIZE), c.landscapeWidthMm);
        DEVMODEA m = b.Mode();
        // dmPrintQuality holds a negative DMRES code, not dots per inch: draft is -1 and low is
        // -2. The resolution itself is checked on the DC above.
        EXPECT_EQ(m.dmPrintQuality, c.mode);
        EXPECT_EQ(m.dmPaperSize, c.code);
        EXPECT_EQ(m.dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(b.Device(), "Zelk PDF Printer");
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
}

TEST(PrintSetup, AGivenDeviceModeIsShownAndKeptWhereNotChanged) {
    Blocks b(PD_PRINTSETUP);
    b.pd.lStructSize = sizeof(PRINTDLGA);
    // Only the mode block is given; the names block that Device reads at the end must come from
    // the dialog.
    ASSERT_TRUE(WinPrinterDefaults(&b.pd.hDevMode, nullptr));
    {
        auto* m = static_cast<DEVMODEA*>(GlobalLock(b.pd.hDevMode));
        m->dmOrientation = DMORIENT_LANDSCAPE;
        m->dmPaperSize = DMPAPER_LEGAL;
        m->dmPrintQuality = DMRES_DRAFT;
        // The script touches no control for the scale, so 77 shows whether the given block was
        // kept or rebuilt from defaults.
        m->dmScale = 77;
        GlobalUnlock(b.pd.hDevMode);
    }
    std::string paper, quality;
    UINT landscape = 0;
    Script script;
    script.steps = {[&](const WinModalState& s) {
        HWND dlg = DialogOf(s);
        paper = Selected(dlg, cmb5);
        quality = Selected(dlg, cmb6);
        landscape = IsDlgButtonChecked(dlg, rad2);
        Click(dlg, rad1);
        Click(dlg, IDOK);
    }};
    script.Install();
    ASSERT_TRUE(PrintDlgA(&b.pd));
    EXPECT_EQ(paper, "Legal 8 1/2 x 14 in");
    EXPECT_EQ(quality, "150 dots per inch");
    EXPECT_EQ(landscape, BST_CHECKED);
    EXPECT_EQ(b.pd.hDC, nullptr) << "no DC without PD_RETURNDC";
    DEVMODEA m = b.Mode();
    EXPECT_EQ(m.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(m.dmPaperSize, DMPAPER_LEGAL);
    // Sizes are in tenths of a millimetre: 8 1/2 in is 215.9 mm, hence 2159. The test set only
    // dmPaperSize.
    EXPECT_EQ(m.dmPaperWidth, 2159);
    EXPECT_EQ(m.dmPaperLength, 3555);
    EXPECT_EQ(m.dmScale, 77);
    EXPECT_EQ(b.Device(), "Zelk PDF Printer");
}

TEST(PrintSetup, CancelLeavesTheBlocksAlone) {
    Blocks b(PD_PRINTSETUP | PD_RETURNDC);
    Script script;
    script.steps = {[](const WinModalState&) { Press(VK_ESCAPE); }};
    script.Install();
    EXPECT_FALSE(PrintDlgA(&b.pd));
    // FALSE with error 0 is how a caller tells a cancel from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(b.pd.hDevMode, nullptr);
    EXPECT_EQ(b.pd.hDevNames, nullptr);
    EXPECT_EQ(b.pd.hDC, nullptr);
}

TEST(PrintSetup, TheDefaultPrinterComesWithoutADialog) {
    Blocks b(PD_RETURNDEFAULT | PD_RETURNDC);
    Script script;  // no steps: a dialog would end cancelled and count as ran out
    script.Install();
    ASSERT_TRUE(PrintDlgA(&b.pd));
    EXPECT_FALSE(script.ranOut);
    EXPECT_EQ(b.Device(), "Zelk PDF Printer");
    EXPECT_EQ(b.Mode().dmPaperSize, DMPAPER_A4);
    ASSERT_NE(b.pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(b.pd.hDC, LOGPIXELSX), 300);
    // Blocks already given are refused.
    Blocks again(PD_RETURNDEFAULT);
    // The names block stays null: one given handle is enough for the refusal.
    ASSERT_TRUE(WinPrinterDefaults(&again.pd.hDevMode, nullptr));
    EXPECT_FALSE(PrintDlgA(&again.pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
}

TEST(PrintSetup, BadRecordsAreRefused) {
    Blocks b(PD_RETURNDEFAULT);
    b.pd.lStructSize = 64;
    EXPECT_FALSE(PrintDlgA(&b.pd));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    EXPECT_FALSE(PrintDlgA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    // The hook flag is set while the zeroed record holds no hook procedure.
    Blocks hook(PD_PRINTSETUP | PD_ENABLESETUPHOOK);
    EXPECT_FALSE(PrintDlgA(&hook.pd));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
}

// The first step enters pages 4 to 9 against limits of 1 to 5, gets a message box and stays open;
// the second enters 2 to 3 and is accepted.
TEST(PrintDialog, PagesAndCopiesComeBackAndAWrongRangeIsRefused) {
    WinClearMessageBoxLog();
    Blocks b(PD_NOSELECTION | PD_RETURNDC);
    b.pd.nMinPage = 1;
    b.pd.nMaxPage = 5;
    b.pd.nFromPage = 1;
    b.pd.nToPage = 5;
    b.pd.nCopies = 1;
    std::string caption;
    bool selectionEnabled = true;
    auto pages = [](UINT from, UINT to) {
        // The numbers are captured by value because the step runs after this maker has returned.
        return [from, to](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            Click(dlg, rad3);
            SetDlgItemInt(dlg, edt1, from, FALSE);
            SetDlgItemInt(dlg, edt2, to, FALSE);
            SetDlgItemInt(dlg, edt3, 2, FALSE);
            // BM_CLICK toggles, so an unconditional click in the second step would clear the
            // collate box again.
            if (!IsDlgButtonChecked(dlg, chx2)) Click(dlg, chx2);
            // Posted, so that the loop has work and becomes idle again after a refusal.
            PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
        };
    };
    // The answer is set ahead because the message box comes up inside PrintDlgA; it is put back to
    // 0 after the call.
    WinSetMessageBoxAnswer(IDOK);
    Script script;
    script.steps = {
        [&](const WinModalState& s) {
            HWND dlg = DialogOf(s);
            char buf[32] = {};
            GetWindowText(dlg, buf, sizeof buf);
            caption = buf;
            selectionEnabled = IsWindowEnabled(GetDlgItem(dlg, rad2));
            pages(4, 9)(s);
        },
        pages(2, 3),
    };
    script.Install();
    ASSERT_TRUE(PrintDlgA(&b.pd));
    WinSetMessageBoxAnswer(0);
    EXPECT_EQ(caption, "Print");
    EXPECT_FALSE(selectionEnabled);
    ASSERT_EQ(WinMessageBoxLog().size(), 1u);
    EXPECT_NE(WinMessageBoxLog()[0].text.find("between 1 and 5"), std::string::npos);
    // Masked to the three flags that report a choice, since the flags passed in share the same
    // word.
    EXPECT_EQ(b.pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE), PD_PAGENUMS | PD_COLLATE);
    EXPECT_EQ(b.pd.nFromPage, 2);
    EXPECT_EQ(b.pd.nToPage, 3);
    EXPECT_EQ(b.pd.nCopies, 2);
    EXPECT_EQ(b.Mode().dmCopies, 2);
    EXPECT_NE(b.pd.hDC, nullptr);
}

}  // namespace
