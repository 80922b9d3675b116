// The print set-up and print dialogs over the one printer this system has:
// the printer, paper size, orientation and print quality (set-up), or the
// printer, quality, pages and copies (print); the choice comes back as
// device mode and device names blocks and, when asked, a printer DC.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "commdlg/CommDlgInternal.h"
#include "sys/memory.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/windows.h"

namespace winsys::cdlg {
namespace {

// Runs the print and print set-up dialogs from the caller's PRINTDLGA and writes the choice back
// into it. Run checks the record, prepares a working device mode and a dialog template, and
// creates the window with a pointer to its PrintDialog. DialogProc stores that pointer under this
// window property and finds it again for later messages. Fill loads the controls and Take reads
// them back on OK. Only then do StoreMode and StoreNames update the caller's blocks, which Finish
// needs to make a DC. With PD_RETURNDEFAULT no window is shown and the defaults go straight to
// Finish.
constexpr const char* kPrintDialogProp = "ZelkPrintDialog";

// The papers offered by name; a device mode holding another known size adds it.
struct PaperName {
    short code;
    const char* name;
};
constexpr PaperName kPapers[] = {
    {DMPAPER_LETTER, "Letter 8 1/2 x 11 in"}, {DMPAPER_LEGAL, "Legal 8 1/2 x 14 in"}, {DMPAPER_A3, "A3 297 x 420 mm"},
    {DMPAPER_A4, "A4 210 x 297 mm"},          {DMPAPER_B4, "B4 250 x 354 mm"},
};
// The DMRES_ values are negative codes, while a positive print quality is a number of dots per
// inch. The order matters: Fill falls back on index 1, DMRES_LOW.
constexpr short kQualities[] = {DMRES_DRAFT, DMRES_LOW, DMRES_MEDIUM, DMRES_HIGH};

// One dialog's state, living on Run's stack for as long as the modal loop runs. The mode is a
// working copy, so a cancelled dialog leaves the caller's block as it was. Positions in the two
// vectors must equal positions in the combo boxes, as Take turns a selection back into a code by
// index.
struct PrintDialog {
    PRINTDLGA* pd = nullptr;
    bool setup = false;
    DEVMODEA mode{};
    std::vector<short> papers;     // the paper combo's codes
    std::vector<short> qualities;  // the quality combo's values
    ModalRun run;
    HWND dlg = nullptr;

    // Gives the hook that belongs to the kind of dialog, or null when its flag is off. Null with
    // the flag on means the caller gave no procedure, which Run refuses before creating a window.
    LPSETUPHOOKPROC Hook() const {
        if (setup) return (pd->Flags & PD_ENABLESETUPHOOK) ? pd->lpfnSetupHook : nullptr;
        return (pd->Flags & PD_ENABLEPRINTHOOK) ? pd->lpfnPrintHook : nullptr;
    }
};

// Null until WM_INITDIALOG has set the property, and again after WM_DESTROY has removed it.
PrintDialog* FindPrintDialog(HWND dlg) { return static_cast<PrintDialog*>(GetProp(dlg, kPrintDialogProp)); }

int Dpi(short quality) {
    switch (quality) {
    case DMRES_HIGH:
        return 1200;
    case DMRES_MEDIUM:
        return 600;
    case DMRES_LOW:
        return 300;
    case DMRES_DRAFT:
        return 150;
    default:
        // A value outside the four codes is taken as dots per inch already, such as the extra
        // entry Fill adds.
        return quality;
    }
}

std::string PaperText(short code) {
    for (const PaperName& p : kPapers)
        if (p.code == code) return p.name;
    int w = 0, l = 0;
    WinPaperSize(code, &w, &l);
    // WinPaperSize measures in tenths of a millimetre, so a width of 1820 shows as 182; fractions
    // are dropped.
    return "Paper " + std::to_string(code) + " (" + std::to_string(w / 10) + " x " + std::to_string(l / 10) + " mm)";
}

// Builds the template used when the caller brings none. Both dialogs share control numbers with
// different meanings: rad1 and rad2 are the orientation in the set-up but the print range in the
// print dialog, so Fill and Take must look at `setup` before touching them.
std::vector<std::uint8_t> StandardTemplate(const PrintDialog& d) {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The Help button is always in the template and merely stays invisible without PD_SHOWHELP.
    const DWORD help = (d.pd->Flags & PD_SHOWHELP) ? WS_VISIBLE : 0;
    if (d.setup) {
        WinDialogTemplate t(DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 113,
                            "Print Setup");
        t.Item("Button", "Printer", 0xFFFF, child | BS_GROUPBOX, 7, 4, 190, 40)
            .Item("Static", "&Name:", 0xFFFF, child | SS_LEFT, 14, 18, 36, 8)
            .Item("ComboBox", "", cmb4, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 52, 16, 138, 80)
            .Item("Static", "Writes each page into a PDF file.", 0xFFFF, child | SS_LEFT, 14, 31, 176, 8)
            .Item("Button", "Paper", 0xFFFF, child | BS_GROUPBOX, 7, 48, 120, 58)
            .Item("Static", "Si&ze:", 0xFFFF, child | SS_LEFT, 14, 62, 30, 8)
            .Item("ComboBox", "", cmb5, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 14, 72, 106, 100)
            .Item("Static", "&Quality:", 0xFFFF, child | SS_LEFT, 14, 88, 30, 8)
            .Item("ComboBox", "", cmb6, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 46, 86, 74, 80)
            .Item("Button", "Orientation", 0xFFFF, child | BS_GROUPBOX, 133, 48, 64, 58)
            .Item("Button", "P&ortrait", rad1, child | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 140, 64, 52, 10)
            .Item("Button", "&Landscape", rad2, child | BS_AUTORADIOBUTTON, 140, 80, 52, 10)
            .Item("Button", "OK", IDOK, child | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 204, 8, 50, 14)
            .Item("Button", "Cancel", IDCANCEL, child | BS_PUSHBUTTON | WS_TABSTOP, 204, 26, 50, 14)
            .Item("Button", "&Help", pshHelp, WS_CHILD | help | BS_PUSHBUTTON | WS_TABSTOP, 204, 44, 50, 14);
        return t.Bytes();
    }
    // Ranges the caller rules out are greyed rather than left out; Fill likewise does not
    // preselect them.
    const DWORD pages = (d.pd->Flags & PD_NOPAGENUMS) ? WS_DISABLED : 0;
    const DWORD selection = (d.pd->Flags & PD_NOSELECTION) ? WS_DISABLED : 0;
    WinDialogTemplate t(DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 119,
                        "Print");
    t.Item("Button", "Printer", 0xFFFF, child | BS_GROUPBOX, 7, 4, 190, 40)
        .Item("Static", "&Name:", 0xFFFF, child | SS_LEFT, 14, 18, 36, 8)
        .Item("ComboBox", "", cmb4, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 52, 16, 138, 80)
        .Item("Static", "&Quality:", 0xFFFF, child | SS_LEFT, 14, 30, 36, 8)
        .Item("ComboBox", "", cmb6, child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 52, 28, 138, 80)
        .Item("Button", "Print range", 0xFFFF, child | BS_GROUPBOX, 7, 48, 120, 64)
        .Item("Button", "&All", rad1, child | BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 14, 62, 100, 10)
        .Item("Button", "S&election", rad2, child | selection | BS_AUTORADIOBUTTON, 14, 76, 100, 10)
        .Item("Button", "&Pages", rad3, child | pages | BS_AUTORADIOBUTTON, 14, 92, 32, 10)
        .Item("Edit", "", edt1, child | pages | WS_BORDER | ES_NUMBER | WS_TABSTOP | WS_GROUP, 48, 91, 26, 12)
        .Item("Static", "to", 0xFFFF, child | SS_CENTER, 76, 93, 12, 8)
        .Item("Edit", "", edt2, child | pages | WS_BORDER | ES_NUMBER | WS_TABSTOP, 90, 91, 26, 12)
        .Item("Button", "Copies", 0xFFFF, child | BS_GROUPBOX, 133, 48, 64, 64)
        .Item("Static", "&Copies:", 0xFFFF, child | SS_LEFT, 140, 63, 28, 8)
        .Item("Edit", "", edt3, child | WS_BORDER | ES_NUMBER | WS_TABSTOP | WS_GROUP, 168, 61, 22, 12)
        .Item("Button", "C&ollate", chx2, child | BS_AUTOCHECKBOX | WS_TABSTOP, 140, 80, 50, 10)
        .Item("Button", "OK", IDOK, child | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 204, 8, 50, 14)
        .Item("Button", "Cancel", IDCANCEL, child | BS_PUSHBUTTON | WS_TABSTOP, 204, 26, 50, 14)
        .Item("Button", "&Help", pshHelp, WS_CHILD | help | BS_PUSHBUTTON | WS_TABSTOP, 204, 44, 50, 14);
    return t.Bytes();
}

void Fill(PrintDialog* d) {
    HWND dlg = d->dlg;
    SendDlgItemMessage(dlg, cmb4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kWinPrinterName));
    SendDlgItemMessage(dlg, cmb4, CB_SETCURSEL, 0, 0);

    for (const PaperName& p : kPapers) d->papers.push_back(p.code);
    // Called without outputs, WinPaperSize only tells whether the code is known. A known size not
    // among the five named papers becomes a sixth entry, at index 5.
    if (WinPaperSize(d->mode.dmPaperSize, nullptr, nullptr) &&
        std::find(d->papers.begin(), d->papers.end(), d->mode.dmPaperSize) == d->papers.end())
        d->papers.push_back(d->mode.dmPaperSize);
    // The standard combo boxes lack CBS_SORT, so strings stay in the order added and match the
    // vectors.
    for (short code : d->papers)
        SendDlgItemMessage(dlg, cmb5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PaperText(code).c_str()));
    auto paper = std::find(d->papers.begin(), d->papers.end(), d->mode.dmPaperSize);
    // A4 gives index 3. For an unknown paper -1 clears the selection, and Take then leaves the
    // paper size alone.
    SendDlgItemMessage(dlg, cmb5, CB_SETCURSEL, paper == d->papers.end() ? -1 : paper - d->papers.begin(), 0);

    d->qualities.assign(std::begin(kQualities), std::end(kQualities));
    // A quality in dots per inch gets an entry of its own at index 4, so that pressing OK without
    // a change keeps the caller's value.
    if (d->mode.dmPrintQuality > 0) d->qualities.push_back(d->mode.dmPrintQuality);
    for (short q : d->qualities) {
        std::string text = std::to_string(Dpi(q)) + " dots per inch";
        SendDlgItemMessage(dlg, cmb6, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    auto quality = std::find(d->qualities.begin(), d->qualities.end(), d->mode.dmPrintQuality);
    SendDlgItemMessage(dlg, cmb6, CB_SETCURSEL, quality == d->qualities.end() ? 1 : quality - d->qualities.begin(), 0);

    if (d->setup) {
        CheckRadioButton(dlg, rad1, rad2, d->mode.dmOrientation == DMORIENT_LANDSCAPE ? rad2 : rad1);
        return;
    }
    const DWORD flags = d->pd->Flags;
    // Pages win over a selection when both flags are set, and a flag whose range is ruled out
    // counts for nothing.
    int range = (flags & PD_PAGENUMS) && !(flags & PD_NOPAGENUMS)     ? rad3
                : (flags & PD_SELECTION) && !(flags & PD_NOSELECTION) ? rad2
                                                                      : rad1;
    CheckRadioButton(dlg, rad1, rad3, range);
    SetDlgItemInt(dlg, edt1, d->pd->nFromPage, FALSE);
    SetDlgItemInt(dlg, edt2, d->pd->nToPage, FALSE);
    // A caller that leaves nCopies at 0 sees 1, since Take would refuse 0.
    SetDlgItemInt(dlg, edt3, std::max<WORD>(d->pd->nCopies, 1), FALSE);
    CheckDlgButton(dlg, chx2, (flags & PD_COLLATE) ? BST_CHECKED : BST_UNCHECKED);
}

// Reads the controls back; false (after telling the user) for a page range
// or copy count that cannot be taken.
bool Take(PrintDialog* d) {
    HWND dlg = d->dlg;
    LRESULT quality = SendDlgItemMessage(dlg, cmb6, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative value when nothing is selected; the quality and its dmFields
    // bit then stay as they were.
    if (quality >= 0 && static_cast<size_t>(quality) < d->qualities.size()) {
        d->mode.dmPrintQuality = d->qualities[quality];
        d->mode.dmFields |= DM_PRINTQUALITY;
    }
    if (d->setup) {
        LRESULT paper = SendDlgItemMessage(dlg, cmb5, CB_GETCURSEL, 0, 0);
        if (paper >= 0 && static_cast<size_t>(paper) < d->papers.size()) {
            d->mode.dmPaperSize = d->papers[paper];
            int w = 0, l = 0;
            // Width and length follow the chosen paper, so the mode does not keep the measures of
            // the former one.
            if (WinPaperSize(d->mode.dmPaperSize, &w, &l)) {
                d->mode.dmPaperWidth = static_cast<short>(w);
                d->mode.dmPaperLength = static_cast<short>(l);
            }
            d->mode.dmFields |= DM_PAPERSIZE;
        }
        d->mode.dmOrientation = IsDlgButtonChecked(dlg, rad2) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        d->mode.dmFields |= DM_ORIENTATION;
        // The set-up has no copies or page range, so the checks below apply to the print dialog
        // alone.
        return true;
    }
    PRINTDLGA* pd = d->pd;
    BOOL ok = FALSE;
    UINT copies = GetDlgItemInt(dlg, edt3, &ok, FALSE);
    // `ok` is false for an empty or unreadable field. The upper limit also keeps the number within
    // the short that dmCopies holds. Both refusals in this function come before the first write to
    // the caller's record, so a refused OK leaves it unchanged.
    if (!ok || copies < 1 || copies > 9999) {
        MessageBox(dlg, "The number of copies must lie between 1 and 9999.", "Print", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (IsDlgButtonChecked(dlg, rad3) == BST_CHECKED) {
        BOOL okFrom = FALSE, okTo = FALSE;
        UINT from = GetDlgItemInt(dlg, edt1, &okFrom, FALSE), to = GetDlgItemInt(dlg, edt2, &okTo, FALSE);
        // Without a maximum the document's length is not known: any pages go.
        const UINT first = std::max<UINT>(pd->nMinPage, 1), last = pd->nMaxPage ? pd->nMaxPage : 0xFFFF;
        if (!okFrom || !okTo || from > to || from < first || to > last) {
            std::string text =
                "The pages must lie between " + std::to_string(first) + " and " + std::to_string(last) + ".";
            MessageBox(dlg, text.c_str(), "Print", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        pd->nFromPage = static_cast<WORD>(from);
        pd->nToPage = static_cast<WORD>(to);
    }
    // The old choices are cleared first, so the flags show just what is checked now; the other
    // flags stay.
    pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE);
    if (IsDlgButtonChecked(dlg, rad3) == BST_CHECKED) pd->Flags |= PD_PAGENUMS;
    if (IsDlgButtonChecked(dlg, rad2) == BST_CHECKED) pd->Flags |= PD_SELECTION;
    if (IsDlgButtonChecked(dlg, chx2) == BST_CHECKED) pd->Flags |= PD_COLLATE;
    pd->nCopies = static_cast<WORD>(copies);
    d->mode.dmCopies = static_cast<short>(copies);
    d->mode.dmFields |= DM_COPIES;
    return true;
}

INT_PTR DialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The PrintDialog arrives as the creation parameter. Messages sent before this one find no
    // property and are turned away below.
    if (msg == WM_INITDIALOG) {
        auto* d = reinterpret_cast<PrintDialog*>(lp);
        d->dlg = h;
        SetProp(h, kPrintDialogProp, d);
        Fill(d);
        // The hook runs after Fill, so it sees filled controls and can change them. It gets the
        // caller's PRINTDLGA, not the internal state, and its answer decides whether the system
        // sets the default focus.
        if (LPSETUPHOOKPROC hook = d->Hook())
            return static_cast<INT_PTR>(hook(h, msg, wp, reinterpret_cast<LPARAM>(d->pd)));
        return TRUE;
    }
    PrintDialog* d = FindPrintDialog(h);
    if (!d) return FALSE;
    // A non-zero answer from the hook means it has dealt with the message, and the handling below
    // is skipped.
    if (LPSETUPHOOKPROC hook = d->Hook(); hook && hook(h, msg, wp, lp)) return TRUE;
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) != BN_CLICKED) return FALSE;
        // When Take refuses, End is not called and the dialog stays open for another try.
        if (LOWORD(wp) == IDOK && Take(d)) End(h, &d->run, IDOK);
        if (LOWORD(wp) == IDCANCEL) End(h, &d->run, IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        RemoveProp(h, kPrintDialogProp);
        return FALSE;
    default:
        return FALSE;
    }
}

// The device mode the caller gave (its known part over the defaults), or the defaults.
DEVMODEA StartingMode(HGLOBAL given) {
    DEVMODEA mode{};
    HGLOBAL defaults = nullptr;
    if (WinPrinterDefaults(&defaults, nullptr)) {
        mode = *static_cast<const DEVMODEA*>(GlobalLock(defaults));
        GlobalUnlock(defaults);
        GlobalFree(defaults);
    }
    SIZE_T size = given ? GlobalSize(given) : 0;
    // The block must reach at least up to dmFormName, or it is ignored. Copying the smaller of the
    // two sizes keeps the defaults in the part a shorter block lacks and never reads past its end.
    if (size >= offsetof(DEVMODEA, dmFormName)) {
        std::memcpy(&mode, GlobalLock(given), std::min<SIZE_T>(size, sizeof mode));
        GlobalUnlock(given);
    }
    return mode;
}

// Puts `mode` into the caller's block (a new one when it has none or it is too small).
bool StoreMode(PRINTDLGA* pd, const DEVMODEA& mode) {
    if (!pd->hDevMode || GlobalSize(pd->hDevMode) < sizeof(DEVMODEA)) {
        // The new block is allocated before the old one is freed, so on failure the caller still
        // holds a valid handle. After a replacement the caller's former handle is dead and
        // hDevMode names the new one.
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODEA));
        if (!block) return false;
        if (pd->hDevMode) GlobalFree(pd->hDevMode);
        pd->hDevMode = block;
    }
    std::memcpy(GlobalLock(pd->hDevMode), &mode, sizeof mode);
    GlobalUnlock(pd->hDevMode);
    return true;
}

// The caller's names block comes back naming this system's printer.
bool StoreNames(PRINTDLGA* pd) {
    HGLOBAL names = nullptr;
    // Fetched before the old names are freed, for the same reason; the caller owns the block that
    // comes back.
    if (!WinPrinterDefaults(nullptr, &names)) return false;
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = names;
    return true;
}

// Must run after both blocks are in the record, as the printer DC is made from them. Without
// either DC flag there is nothing to do.
BOOL Finish(PRINTDLGA* pd) {
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        pd->hDC = WinCreatePrinterDC(pd->hDevNames, pd->hDevMode);
        if (!pd->hDC) {
            SetError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL Run(LPPRINTDLGA pd) {
    // Clears the error of an earlier call, so that a cancel can be told from a failure, both of
    // which answer FALSE.
    SetError(0);
    if (!pd) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (pd->lStructSize != sizeof(PRINTDLGA) && pd->lStructSize != PRINTDLG_SIZE_VERSION_400) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (pd->Flags & PD_RETURNDEFAULT) {
        // The defaults are written over both handles, so a caller's own block would be lost; both
        // must be null.
        if (pd->hDevMode || pd->hDevNames) {
            SetError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        if (!WinPrinterDefaults(&pd->hDevMode, &pd->hDevNames)) {
            SetError(CDERR_MEMALLOCFAILURE);
            return FALSE;
        }
        return Finish(pd);
    }
    PrintDialog d;
    d.pd = pd;
    d.setup = (pd->Flags & PD_PRINTSETUP) != 0;
    // The flag is set but Hook found no procedure behind it.
    if (d.Hook() == nullptr && (pd->Flags & (d.setup ? PD_ENABLESETUPHOOK : PD_ENABLEPRINTHOOK))) {
        SetError(CDERR_NOHOOK);
        return FALSE;
    }
    d.mode = StartingMode(pd->hDevMode);

    std::vector<std::uint8_t> bytes;
    const DWORD useTemplate = d.setup ? PD_ENABLESETUPTEMPLATE : PD_ENABLEPRINTTEMPLATE;
    const DWORD useHandle = d.setup ? PD_ENABLESETUPTEMPLATEHANDLE : PD_ENABLEPRINTTEMPLATEHANDLE;
    // A template given by handle wins over one given by name when both flags are set.
    if (pd->Flags & useHandle) {
        HGLOBAL t = d.setup ? pd->hSetupTemplate : pd->hPrintTemplate;
        const void* p = t ? GlobalLock(t) : nullptr;
        // A null handle, a failed lock and a template without a usable length all end as 0 and are
        // refused together.
        size_t length = p ? TemplateLength(p, GlobalSize(t)) : 0;
        if (!length) {
            if (p) GlobalUnlock(t);
            SetError(CDERR_NOTEMPLATE);
            return FALSE;
        }
        // Copied while the block is locked, because the pointer need not hold after GlobalUnlock.
        bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + length);
        GlobalUnlock(t);
    } else if (pd->Flags & useTemplate) {
        const void* p = nullptr;
        size_t length = 0;
        DWORD error = 0;
        if (!ApplicationTemplate(pd->hInstance, d.setup ? pd->lpSetupTemplateName : pd->lpPrintTemplateName, false, &p,
                                 &length, &error)) {
            SetError(error);
            return FALSE;
        }
        bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + length);
    } else {
        bytes = StandardTemplate(d);
    }

    HWND owner = OwnerWindow(pd->hwndOwner);
    HWND dlg = CreateDialogIndirectParamA(pd->hInstance, reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), owner,
                                          DialogProc, reinterpret_cast<LPARAM>(&d));
    if (!dlg) {
        SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // The window keeps a pointer to `d`, so the modal loop has to finish before this function
    // returns. Any answer but IDOK leaves before the blocks are stored.
    if (RunModal(dlg, owner, &d.run) != IDOK) return FALSE;
    if (!StoreMode(pd, d.mode) || !StoreNames(pd)) {
        SetError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
    return Finish(pd);
}

}  // namespace
}  // namespace winsys::cdlg

BOOL PrintDlgA(LPPRINTDLGA pd) { return winsys::cdlg::Run(pd); }
