// The preferences window: construction, the bottom bar, page switching, the
// message chain, OK and Cancel, the snapshots and their restores, the
// page-building conventions and the openers.
#include "PreferencesPages.h"
#include "app/PreferencesSetupWindow.h"
#include "app/UIKApp.h"

#include <cstdlib>
#include <cstring>

#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/Qz2dEntity.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"

// Runs the preferences window from opening to OK or Cancel. The constructor builds the bottom bar
// and the first page and then takes a snapshot of the settings. HandleMessage passes messages to
// the bar's commands and to the page handlers, and choosing a page clears the old page's items and
// builds the new one's. Settings are reached through GetPreferencesApp; OK may save them as they
// stand, while Cancel writes the snapshots back. The page index ties names, sizes and builders
// together, so their order must agree.
const char* const kUIKRenderTypeNames[3] = {"Wireframe", "Flat", "Gouraud"};
const char* const kUIKFogTypeNames[4] = {"None", "Exponential", "Exponential Squared", "Linear"};

// The index of a name is the page number used by kPageWidths, kPageHeights, the switch in ShowPage
// and the openers. OnPageSelector finds a page by this text, so no two names may be equal.
const char* const PreferencesSetupWindow::kPageNames[kPageCount] = {
    "3D Layout - Rendering", "3D Layout - Actions & Interface", "3D Layout - Reference Grid", "Schematic",
    "Miscellaneous Controls"};

// Nonzero while OnPageSelector runs. It is static, so it holds back selection changes in every
// window of this class, not just the one that is switching.
int PreferencesSetupWindow::switching_ = 0;

// ---------------------------------------------------------------- the application

namespace {

// Null means that GetPreferencesApp uses its built-in object. The pointer is only borrowed:
// nothing here deletes it.
CUIKPrefsApp* gPrefsApp = nullptr;

// Client sizes by page number, title bar included: page 2, the reference grid, is 390 wide and 330
// high.
constexpr int kPageWidths[PreferencesSetupWindow::kPageCount] = {640, 940, 390, 370, 500};
constexpr int kPageHeights[PreferencesSetupWindow::kPageCount] = {485, 525, 330, 410, 360};

// The windowed word of a driver description: the second capability word
// (offset 1052 of the 32-bit record).
constexpr int kWindowedCapWord = 1;

// Where the bottom bar's items lie in a client area of w x h.
RECT FixedRect(UINT id, int w, int h) {
    // Items keep their distance from the left or right edge and from the top or bottom one. In a
    // client area of 640 x 485 the OK button spans 570 to 613 across and 455 to 478 down.
    switch (id) {
    case kPrefsBackgroundId:
        return RECT{0, T, w, h};
    case kPrefsSetupBackgroundId:
        // Leaves 30 pixels under the title bar for the page selector, 40 at the bottom for the
        // boxes and buttons, and 10 on either side.
        return RECT{10, T + 30, w - 10, h - 40};
    case kPrefsCurrentLabelId:
        return RECT{w - 330, T + 5, w - 230, T + 20};
    case kPrefsPageSelectorId:
        return RECT{w - 230, T + 6, w - 30, T + 19};
    case kPrefsAutoSaveBoxId:
        return RECT{25, h - 33, 35, h - 23};
    case kPrefsAutoSaveLabelId:
        return RECT{40, h - 35, 130, h - 20};
    case kPrefsSaveOnExitBoxId:
        return RECT{25, h - 18, 35, h - 8};
    case kPrefsSaveOnExitLabelId:
        return RECT{40, h - 20, 130, h - 5};
    case kPrefsCancelId:
        return RECT{w - 150, h - 30, w - 87, h - 7};
    case kPrefsOkId:
        return RECT{w - 70, h - 30, w - 27, h - 7};
    default:
        return RECT{0, 0, 0, 0};
    }
}

// The items that outlive a page switch: ClearPage keeps them and ShowPage moves them. A new item
// in the bar needs an entry here and a case in FixedRect, or it goes with the page or gets an
// empty rectangle.
constexpr UINT kFixedIds[10] = {
    kPrefsBackgroundId,    kPrefsSetupBackgroundId, kPrefsCurrentLabelId,    kPrefsPageSelectorId, kPrefsAutoSaveBoxId,
    kPrefsAutoSaveLabelId, kPrefsSaveOnExitBoxId,   kPrefsSaveOnExitLabelId, kPrefsCancelId,       kPrefsOkId};

}  // namespace

int CUIKPrefsApp::GetRenderDriverCount() { return QzGetRenderDriverCount(); }
WyDriverDesc* CUIKPrefsApp::GetRenderDriverDescription(int index) {
    // An index outside the driver count gives null instead of reaching the engine.
    return index >= 0 && index < GetRenderDriverCount() ? QzGetRenderDriverDescription(index) : nullptr;
}
int CUIKPrefsApp::GetRenderEngineCount() { return QzGetRenderEngineCount(); }
WyDllDesc* CUIKPrefsApp::GetRenderEngineDescription(int index) { return QzGetRenderEngineDescription(index); }

// Returns the former pointer so that a caller can put it back later. It may be null, which stands
// for the built-in object; passing null brings that object back.
CUIKPrefsApp* SetPreferencesApp(CUIKPrefsApp* app) {
    CUIKPrefsApp* old = gPrefsApp;
    gPrefsApp = app;
    return old;
}

CUIKPrefsApp* GetPreferencesApp() {
    // Built on the first call and kept until the program ends. Because of it the function never
    // returns null, and callers use the result without a check.
    static CUIKAppPreferences application;
    return gPrefsApp ? gPrefsApp : &application;
}

int DriverCanRenderInWindow(const WyDriverDesc* driver) {
    // Gives exactly 1 or 0: a nonzero capability word of whatever value counts as 1, and a null
    // driver as 0.
    return driver && driver->Caps[kWindowedCapWord] != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- construction

PreferencesSetupWindow::PreferencesSetupWindow(CUIKWindow* parent, int firstPage) {
    // HandleMessage leaves the commands and pages alone while this is 0, which OnOk and OnCancel
    // set before closing.
    active_ = 1;
    // A page number outside the table, such as -1 or 5, opens page 0.
    currentPage_ = firstPage >= 0 && firstPage < kPageCount ? firstPage : 0;
    colorBox_ = nullptr;
    colorTarget_ = 0;
    int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // A centred starting size; ShowPage fits the window to its page afterwards. On a 1920 x 1080
    // screen this gives left 640 and top 285.
    int left = (sw - 640) / 2, top = (sh - 510) / 2;
    RECT r{left, top, left + 640, top + 510};
    Create("Preferences Setup", r, parent, kTitleHeight, 0x000000, 0xFFFFFF, 0xFFFFFF);
    SetTitleFontProperties(1);
    // Must come first: BuildBottomBar fills the selector from the page names, and ShowPage reads
    // the page sizes.
    InitPages();
    BuildBottomBar(1);
    ShowPage();
    // Every page is recorded now, not just the one shown, because the user may change several
    // pages before pressing Cancel.
    SnapshotSaveMode();
    SnapshotRenderingPage();
    SnapshotActionsPage();
    SnapshotSchematicPage();
    SnapshotGridPage();
    SnapshotMiscPage();
}

PreferencesSetupWindow::~PreferencesSetupWindow() {
    DeleteColorBox();
    for (char*& name : pageNames_) {
        delete[] name;
        name = nullptr;
    }
    pageCount_ = 0;
    // The preferences may already point to no window or to a newer one, so the pointer is cleared
    // only if it still names this window.
    if (CUIKPrefs3DEditor* editor = Editor3D())
        if (editor->GetPreferencesWindow() == this) editor->SetPreferencesWindow(nullptr);
    DestroySwatches();
}

void PreferencesSetupWindow::InitPages() {
    pageCount_ = kPageCount;
    for (int i = 0; i < kPageCount; ++i) {
        // Frees an earlier copy, so the method can run again without leaking; deleting a null
        // pointer does nothing.
        delete[] pageNames_[i];
        // One byte more than the length, so that the copy takes the terminating zero along.
        size_t n = std::strlen(kPageNames[i]) + 1;
        pageNames_[i] = new char[n];
        std::memcpy(pageNames_[i], kPageNames[i], n);
        pageSizes_[i] = RECT{0, 0, kPageWidths[i], kPageHeights[i]};
    }
}

const char* PreferencesSetupWindow::GetPageName(int page) const {
    // The bound is pageCount_, not kPageCount, so once the destructor has set it to 0 no freed
    // name can be handed out.
    return page >= 0 && page < pageCount_ ? pageNames_[page] : nullptr;
}

RECT PreferencesSetupWindow::GetPageSize(int page) const {
    return page >= 0 && page < pageCount_ ? pageSizes_[page] : RECT{0, 0, 0, 0};
}

// Adds the items around the page at the places FixedRect gives for the present client size. They
// are made once and kept across page switches. With withSelector 0 the page list is left out, and
// later code has to cope with its absence.
void PreferencesSetupWindow::BuildBottomBar(int withSelector) {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    int w = client.right - client.left, h = client.bottom - client.top;
    // The colour is an index into theUIColors. The result has to be cast to the class that matches
    // kind, and may be null, so each use that goes on to set it up tests it first.
    auto add = [&](const char* name, int kind, UINT id, int color, const char* tip) {
        return AddGraphicItem(name, kind, FixedRect(id, w, h), theUIColors[color], id, tip);
    };
    add("Background", CUIK_GRAPHICITEM_FRAME, kPrefsBackgroundId, 3, nullptr);
    if (auto* bg = static_cast<CUIKGraphicItem*>(
            add("Setup Background", CUIK_GRAPHICITEM_FRAME, kPrefsSetupBackgroundId, 1, nullptr)))
        bg->SetDrawBorder(1);
    if (auto* label = static_cast<CUIKGraphicItem*>(
            add("Current Prefs:", CUIK_GRAPHICITEM_TEXT, kPrefsCurrentLabelId, 7, nullptr))) {
        label->SetTextColor(theUIColors[7]);
        label->SetBackColor(theUIColors[3]);
        label->SetFontProperties(1);
    }
    if (withSelector) {
        if (auto* combo = static_cast<CUIKComboBox*>(
                add("Current Prefs Combo", CUIK_GRAPHICITEM_COMBOBOX, kPrefsPageSelectorId, 3, nullptr))) {
            combo->SetColors(theUIColors[3], theUIColors[7], theUIColors[3], theUIColors[3], theUIColors[7]);
            if (CUIKWinEdit* edit = combo->GetWinComboBox() ? combo->GetWinComboBox()->GetWinEdit() : nullptr) {
                // The user may pick a name but not type one, since OnPageSelector looks the text
                // up among the page names.
                edit->SendMessage(EM_SETREADONLY, TRUE, 0);
                edit->SetColors(theUIColors[3], theUIColors[7], theUIColors[3], theUIColors[3], theUIColors[7]);
            }
            for (int i = 0; i < pageCount_; ++i) combo->AddString(pageNames_[i]);
            combo->SetCurSel(currentPage_);
            // Comes after the strings and the selection, when the list is complete.
            FitPageListHeight();
        }
    }
    auto box = [&](const char* name, UINT id, const char* tip) {
        if (auto* b = static_cast<CUIKButton*>(add(name, CUIK_GRAPHICITEM_BUTTON, id, 2, tip))) {
            b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
            b->LoadBitmaps(609u, 611u, 610u, 612u, 609u);
        }
    };
    auto label = [&](const char* name, UINT id) {
        if (auto* t = static_cast<CUIKGraphicItem*>(add(name, CUIK_GRAPHICITEM_TEXT, id, 4, nullptr))) {
            t->SetTextColor(theUIColors[4]);
            t->SetBackColor(theUIColors[3]);
            t->SetFontProperties(0);
        }
    };
    box("Check AutoSave Prefs", kPrefsAutoSaveBoxId, "Save preferences when leaving this setup (using OK)");
    label("Automatic Save", kPrefsAutoSaveLabelId);
    box("Check SaveOnExit", kPrefsSaveOnExitBoxId, "Save preferences only when leaving Zelk");
    label("Save on exit", kPrefsSaveOnExitLabelId);
    auto command = [&](const char* name, UINT id, UINT first) {
        if (auto* b = static_cast<CUIKButton*>(add(name, CUIK_GRAPHICITEM_BUTTON, id, 2, nullptr))) {
            b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
            // The three pictures have consecutive numbers, and some serve twice: Cancel loads 652,
            // 654, 653, 653, 652, and OK loads 655, 657, 656, 656, 655.
            b->LoadBitmaps(first, first + 2, first + 1, first + 1, first);
        }
    };
    command("Cancel", kPrefsCancelId, 652);
    command("OK", kPrefsOkId, 655);
    // Mode 0 saves when OK is pressed; any other value ticks the box for saving on exit. Just one
    // of the two boxes is therefore ticked.
    int mode = GetPreferencesApp()->GetSaveMode();
    SetTick(kPrefsAutoSaveBoxId, mode == 0);
    SetTick(kPrefsSaveOnExitBoxId, mode != 0);
}

// Fits the window to the current page and then adds the page's items. It removes nothing, so on a
// switch ClearPage must have run before.
void PreferencesSetupWindow::ShowPage() {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    const RECT& size = pageSizes_[currentPage_];
    int pw = size.right - size.left, ph = size.bottom - size.top;
    // A window that already has the page's size is neither moved nor laid out again, so it stays
    // where the user put it.
    if (client.right - client.left != pw || client.bottom - client.top != ph) {
        int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
        int left = (sw - pw) / 2, top = (sh - ph) / 2;
        MoveWindow(RECT{left, top, left + pw, top + ph});
        // The layout below has to use the size the window really got, not the one asked for.
        GetClientRect(&client);
        CUIKWinWnd* wnd = GetWnd();
        CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
        if (!dc) {
            PrintStatus(kResourcesLow, 1);
            // Without a device context the method stops after the status message, and the page's
            // own items are not built.
            return;
        }
        int w = client.right - client.left, h = client.bottom - client.top;
        if (CUIKGraphicItem* title = GetTitleItem()) title->SetRect(RECT{0, 0, w, kTitleHeight});
        // The bar's items hang on the right and bottom edges, so a new size shifts most of them.
        for (UINT id : kFixedIds)
            if (CUIKGraphicItem* item = GetGraphicItem(id)) item->SetRect(FixedRect(id, w, h));
        // The selector was just given the rectangle of its closed field, so room for the open list
        // has to be added again.
        FitPageListHeight();
        if (CUIKGraphicItem* title = GetTitleItem()) title->Draw(dc);
        // The order matters: the two backgrounds are drawn first, since drawn later they would
        // cover the labels.
        for (UINT id : {kPrefsBackgroundId, kPrefsSetupBackgroundId, kPrefsCurrentLabelId, kPrefsAutoSaveLabelId,
                        kPrefsSaveOnExitLabelId})
            if (CUIKGraphicItem* item = GetGraphicItem(id)) item->Draw(dc);
        wnd->ReleaseDC(dc);
    }
    // The cases follow the order of kPageNames, with the last page as the default.
    switch (currentPage_) {
    case 0:
        BuildRenderingPage();
        break;
    case 1:
        BuildActionsPage();
        break;
    case 2:
        BuildGridPage();
        break;
    case 3:
        BuildSchematicPage();
        break;
    default:
        BuildMiscPage();
        break;
    }
}

// Makes the selector's window tall enough to open its list without scrolling. The height of a
// combo box window includes the open list: with a field of 21, rows of 16 and five pages it
// becomes 21 + 80 + 2 = 103.
void PreferencesSetupWindow::FitPageListHeight() {
    constexpr int kListBorder = 2;
    CUIKComboBox* combo = ComboItem(kPrefsPageSelectorId);
    CWnd* box = combo ? combo->GetWinComboBox() : nullptr;
    // There is nothing to fit if the bar was built without the selector or its window does not
    // exist yet.
    if (!box || !box->GetSafeHwnd()) return;
    CRect field;
    box->GetWindowRect(&field);
    const int row = static_cast<int>(box->SendMessage(CB_GETITEMHEIGHT, 0, 0));
    // Position and stacking order are left alone by the flags, so the two zeros have no effect.
    box->SetWindowPos(nullptr, 0, 0, field.Width(), field.Height() + row * pageCount_ + kListBorder,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PreferencesSetupWindow::ClearPage() {
    // Room for the title and the ten entries of kFixedIds; a longer table needs a larger array.
    CUIKGraphicItem* kept[11] = {};
    int n = 0;
    if (CUIKGraphicItem* title = GetTitleItem()) kept[n++] = title;
    for (UINT id : kFixedIds)
        if (CUIKGraphicItem* item = GetGraphicItem(id)) kept[n++] = item;
    // ReleaseGraphicItems takes no list of exceptions. The extra reference taken here is what sets
    // the title and the bar apart from the page's items, so it must come before the release.
    for (int i = 0; i < n; ++i) kept[i]->AddRef();
    ReleaseGraphicItems();
    // The colour box and the swatches belong to page 0. The test looks at the page being left, so
    // currentPage_ must not change before this method has run.
    if (currentPage_ == 0) {
        DeleteColorBox();
        colorTarget_ = 0;
        DestroySwatches();
    }
}

// ---------------------------------------------------------------- messages

LRESULT PreferencesSetupWindow::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class sees each message first. An answer other than -1 means that it dealt with the
    // message, and nothing below runs.
    LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    if (base != -1) return base;
    // A window that is closing, or one without 3D editor preferences, does no work of its own.
    if (!active_ || !Editor3D()) return -1;
    if (message == WM_DRAWITEM) {
        UINT id = static_cast<UINT>(wParam);
        // Other owner-drawn items go on to the page handlers.
        if (id == 44 || id == 48 || id == 56) return DrawSwatch(id);
    }
    if (message == WM_KEYUP && wParam == VK_ESCAPE) {
        // Escape acts as Cancel. The window is gone when OnCancel returns, so the method must
        // leave without touching its members; the same goes for the Cancel and OK commands.
        OnCancel();
        return 0;
    }
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kPrefsCancelId:
            OnCancel();
            return 0;
        case kPrefsOkId:
            OnOk();
            return 0;
        case kPrefsPageSelectorId:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                // Filling or changing the selector during a switch can report a selection change
                // of its own, which must not start a second switch.
                if (switching_) return -1;
                OnPageSelector(wParam);
                return 0;
            }
            break;
        case kPrefsAutoSaveBoxId:
        case kPrefsSaveOnExitBoxId:
            // Unlike the other commands of the bar, this one goes on to the page handlers
            // afterwards.
            OnSaveModeBox(LOWORD(wParam));
            break;
        default:
            break;
        }
    }
    // The pages' handlers, whichever page is shown, until one takes it.
    CUIKWindow* self = this;
    // A handler's true only keeps the message from the handlers after it. The caller gets -1 in
    // either case.
    if (HandleRenderingPage(self, message, wParam, lParam)) return -1;
    if (HandleActionsPage(self, message, wParam, lParam)) return -1;
    if (HandleSchematicPage(self, message, wParam, lParam)) return -1;
    if (HandleGridPage(self, message, wParam, lParam)) return -1;
    HandleMiscPage(self, message, wParam, lParam);
    return -1;
}

// Switches to the page whose name the selector shows. The page is found by text rather than by
// list position, and a text that matches no name leaves the current page standing.
void PreferencesSetupWindow::OnPageSelector(WPARAM) {
    switching_ = 1;
    CUIKComboBox* combo = ComboItem(kPrefsPageSelectorId);
    if (combo) {
        CUIKString text = combo->GetSelectedString();
        int found = -1;
        for (int i = 0; i < pageCount_ && found < 0; ++i)
            if (pageNames_[i] && std::strcmp(pageNames_[i], text.GetString()) == 0) found = i;
        // Choosing the page already shown rebuilds nothing.
        if (found >= 0 && found != currentPage_) {
            // The old page is cleared while currentPage_ still names it; the new number has to be
            // set before ShowPage reads it.
            ClearPage();
            currentPage_ = found;
            ShowPage();
            // The whole window is repainted at once, so that nothing of the old page remains on
            // screen.
            if (CUIKWinWnd* w = GetWnd())
                ::RedrawWindow(w->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
    }
    switching_ = 0;
}

// The two boxes work as a pair of radio buttons: the one clicked ends up ticked and the other not.
// A click on a ticked box therefore leaves it ticked.
void PreferencesSetupWindow::OnSaveModeBox(UINT id) {
    GetPreferencesApp()->SetSaveMode(id == kPrefsAutoSaveBoxId ? 0 : 1);
    SetTick(kPrefsAutoSaveBoxId, id == kPrefsAutoSaveBoxId);
    SetTick(kPrefsSaveOnExitBoxId, id == kPrefsSaveOnExitBoxId);
}

// Copies no values, because the settings are changed in place while the window is open. In mode 0
// they are also saved now; otherwise they just stay in memory.
void PreferencesSetupWindow::OnOk() {
    active_ = 0;
    if (GetPreferencesApp()->GetSaveMode() == 0) GetPreferencesApp()->SavePreferences();
    SetMessageHook(nullptr);
    Close();  // the window is gone from here on
}

void PreferencesSetupWindow::OnCancel() {
    // Set before the restores, so that messages they may cause do not reach the page handlers and
    // change the settings again.
    active_ = 0;
    // The save mode is restored too, although it belongs to the bar and not to a page.
    RestoreSaveMode();
    RestoreActionsPage();
    RestoreRenderingPage();
    RestoreSchematicPage();
    RestoreGridPage();
    RestoreMiscPage();
    SetMessageHook(nullptr);
    Close();  // the window is gone from here on
}

// ---------------------------------------------------------------- snapshots

void PreferencesSetupWindow::SnapshotSaveMode() { saveModeSnapshot_ = GetPreferencesApp()->GetSaveMode(); }

void PreferencesSetupWindow::RestoreSaveMode() { GetPreferencesApp()->SetSaveMode(saveModeSnapshot_); }

void PreferencesSetupWindow::SnapshotRenderingPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    // Remembers whether there was anything to record. Without this flag a restore could write an
    // unfilled snapshot over real settings.
    haveRendering_ = editor != nullptr;
    if (!editor) return;
    RenderingSnapshot& s = renderingSnapshot_;
    // The whole structure is copied for simplicity of taking it; RestoreRenderingPage writes back
    // only the fields of its own page.
    s.settings = editor->Settings();
    // The fog, ambient and background values are read through the editor one by one and kept
    // beside the copied structure.
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGMODE, &s.fogMode);
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGCOLOR, &s.fogColor);
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGDENSITY, &s.fogDensity);
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &s.fogStart);
    editor->GetRenderSetting(CUIK_RENDERSETTING_FOGEND, &s.fogEnd);
    editor->GetRenderSetting(CUIK_RENDERSETTING_AMBIENT, &s.ambient);
    editor->GetRenderSetting(CUIK_RENDERSETTING_BACKGROUND, &s.background);
}

void PreferencesSetupWindow::RestoreRenderingPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor || !haveRendering_) return;
    const RenderingSnapshot& s = renderingSnapshot_;
    // A reference to the live settings, so each assignment below takes effect directly. Copying
    // field by field leaves the other pages' values alone; a setting added to this page needs a
    // line here, or Cancel will not undo it.
    CUIK3DLayoutSettings& d = editor->Settings();
    const CUIK3DLayoutSettings& k = s.settings;
    d.authorRenderTypeIndex = k.authorRenderTypeIndex;
    d.authorShadeType = k.authorShadeType;
    d.authorRenderTypeTextured = k.authorRenderTypeTextured;
    d.authorRenderTypeWireframe = k.authorRenderTypeWireframe;
    d.playerRenderTypeIndex = k.playerRenderTypeIndex;
    d.playerShadeType = k.playerShadeType;
    d.playerRenderTypeTextured = k.playerRenderTypeTextured;
    d.playerRenderTypeWireframe = k.playerRenderTypeWireframe;
    d.playerDriverIndex = k.playerDriverIndex;
    d.playerRenderModeIndex = k.playerRenderModeIndex;
    d.playerAutoFullScreen = k.playerAutoFullScreen;
    d.showFramesAuthorMode = k.showFramesAuthorMode;
    d.showCurvesAuthorMode = k.showCurvesAuthorMode;
    d.showWorldAxisAuthorMode = k.showWorldAxisAuthorMode;
    d.showLightsAuthorMode = k.showLightsAuthorMode;
    d.showCamerasAuthorMode = k.showCamerasAuthorMode;
    d.showObjectAxisAuthorMode = k.showObjectAxisAuthorMode;
    d.showFramesPlayerMode = k.showFramesPlayerMode;
    d.showCurvesPlayerMode = k.showCurvesPlayerMode;
    d.showLightsPlayerMode = k.showLightsPlayerMode;
    d.showCamerasPlayerMode = k.showCamerasPlayerMode;
    d.showSelectionInPlayerMode = k.showSelectionInPlayerMode;
    d.updateCursorInPlayerMode = k.updateCursorInPlayerMode;
    d.authorRealTimeNotifications = k.authorRealTimeNotifications;
    d.playerRealTimeNotifications = k.playerRealTimeNotifications;
    editor->SetRenderSetting(CUIK_RENDERSETTING_AMBIENT, &s.ambient);
    editor->SetRenderSetting(CUIK_RENDERSETTING_FOGMODE, &s.fogMode);
    editor->SetRenderSetting(CUIK_RENDERSETTING_FOGCOLOR, &s.fogColor);
    editor->SetRenderSetting(CUIK_RENDERSETTING_FOGSTART, &s.fogStart);
    editor->SetRenderSetting(CUIK_RENDERSETTING_FOGEND, &s.fogEnd);
    editor->SetRenderSetting(CUIK_RENDERSETTING_FOGDENSITY, &s.fogDensity);
    editor->SetRenderSetting(CUIK_RENDERSETTING_BACKGROUND, &s.background);
    // The visibility recorded with the actions page is used here as well, so that snapshot must
    // have been taken too.
    if (Qz2dEntity* debug = editor->GetDebugEntity()) debug->Show(actionsSnapshot_.debugVisible);
    // The mode the editor is in now decides which set of values the views get: the author fields
    // when authoring, the player fields otherwise.
    int authoring = editor->IsAuthoringMode();
    editor->ShowSceneCurves(authoring);
    // Restoring the fields alone does not change open views. Each existing render context is given
    // the mode again, after the fields above have their old values.
    for (int i = 0; i < editor->GetLayoutViewContextCount(); ++i)
        if (QzRenderContext* rc = editor->GetLayoutViewContext(i)) {
            if (authoring)
                rc->SetGlobalRenderMode(static_cast<WyShadeType>(d.authorShadeType), d.authorRenderTypeTextured,
                                        d.authorRenderTypeWireframe);
            else
                rc->SetGlobalRenderMode(static_cast<WyShadeType>(d.playerShadeType), d.playerRenderTypeTextured,
                                        d.playerRenderTypeWireframe);
        }
}

void PreferencesSetupWindow::SnapshotActionsPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    haveActions_ = editor != nullptr;
    if (!editor) return;
    actionsSnapshot_.settings = editor->Settings();
    Qz2dEntity* debug = editor->GetDebugEntity();
    // With no debug entity the recorded state is hidden, and the restore shows or hides one only
    // if it exists by then.
    actionsSnapshot_.debugVisible = debug ? debug->IsVisible() : 0;
}

void PreferencesSetupWindow::RestoreActionsPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor || !haveActions_) return;
    CUIK3DLayoutSettings& d = editor->Settings();
    const CUIK3DLayoutSettings& k = actionsSnapshot_.settings;
    // Just the steps, zooms, cone and size options of this page return; the rendering and grid
    // fields in the same structure are left to their own restores.
    d.objectRotateStep = k.objectRotateStep;
    d.objectScaleStep = k.objectScaleStep;
    d.cameraRotateStep = k.cameraRotateStep;
    d.cameraTranslateStep = k.cameraTranslateStep;
    d.cameraZoomStep = k.cameraZoomStep;
    d.cameraOrthographicZoomStep = k.cameraOrthographicZoomStep;
    d.cameraRollStep = k.cameraRollStep;
    d.cameraFovStep = k.cameraFovStep;
    d.cameraPlaneDistance = k.cameraPlaneDistance;
    d.cameraPlaneDistanceOrtho = k.cameraPlaneDistanceOrtho;
    d.freeCameraOrbitType = k.freeCameraOrbitType;
    d.freeCameraOrbitValue = k.freeCameraOrbitValue;
    d.orbitSelectionType = k.orbitSelectionType;
    d.frameZoomPercentage = k.frameZoomPercentage;
    d.cameraZoomPercentage = k.cameraZoomPercentage;
    d.lightZoomPercentage = k.lightZoomPercentage;
    d.curvePointZoomPercentage = k.curvePointZoomPercentage;
    d.constantFrame = k.constantFrame;
    d.constantCamera = k.constantCamera;
    d.constantLight = k.constantLight;
    d.constantCurvePoint = k.constantCurvePoint;
    d.autoShowCameraCone = k.autoShowCameraCone;
    d.autoShowLightCone = k.autoShowLightCone;
    d.autoShowEntitiesInPlayerMode = k.autoShowEntitiesInPlayerMode;
    d.autoShowSetup = k.autoShowSetup;
    d.worldSize = k.worldSize;
    if (Qz2dEntity* debug = editor->GetDebugEntity()) debug->Show(actionsSnapshot_.debugVisible);
}

void PreferencesSetupWindow::SnapshotGridPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    haveGrid_ = editor != nullptr;
    // A full copy of the settings, of which the restore uses only the seven grid fields.
    if (editor) gridSnapshot_ = editor->Settings();
}

void PreferencesSetupWindow::RestoreGridPage() {
    CUIKPrefs3DEditor* editor = Editor3D();
    if (!editor || !haveGrid_) return;
    CUIK3DLayoutSettings& d = editor->Settings();
    d.gridOrientation = gridSnapshot_.gridOrientation;
    d.gridXSections = gridSnapshot_.gridXSections;
    d.gridYSections = gridSnapshot_.gridYSections;
    d.gridXStep = gridSnapshot_.gridXStep;
    d.gridYStep = gridSnapshot_.gridYStep;
    d.gridSnap = gridSnapshot_.gridSnap;
    d.gridColor = gridSnapshot_.gridColor;
    // The grid is placed and its mesh rebuilt from the values just restored, and the views are
    // then told to redraw. Run before the assignments, these calls would use the cancelled values.
    editor->PlaceReferenceGrid();
    editor->BuildReferenceGridMesh();
    editor->InvalidateLayoutViews();
}

void PreferencesSetupWindow::SnapshotSchematicPage() {
    CUIKPrefsSchematic* schematic = Schematic();
    haveSchematic_ = schematic != nullptr;
    if (schematic) schematicSnapshot_ = schematic->Options();
}

void PreferencesSetupWindow::RestoreSchematicPage() {
    CUIKPrefsSchematic* schematic = Schematic();
    if (!schematic || !haveSchematic_) return;
    // All ten options come back, and the schematic views hear of it when
    // any of them was changed, so that they do not keep the changed look.
    CUIKSchematicOptions& o = schematic->Options();
    // The comparison has to come before the assignment, after which the two would be equal and no
    // notification would go out.
    bool changed = std::memcmp(&o, &schematicSnapshot_, sizeof o) != 0;
    o = schematicSnapshot_;
    // Sent after the options are back, so that a receiver reading them finds the restored values.
    if (changed) SendUINotification(UINotify::SchematicPrefsChanged, this, nullptr);
}

// Needs no flag like the other snapshots, because GetPreferencesApp always returns an object.
void PreferencesSetupWindow::SnapshotMiscPage() { GetPreferencesApp()->GetEngineOptions(&engineSnapshot_); }

void PreferencesSetupWindow::RestoreMiscPage() {
    // The stored options come back first. The calls below then hand the same values to the engine
    // and to the file write mode, which keep settings of their own.
    GetPreferencesApp()->SetEngineOptions(engineSnapshot_);
    QzSetCompressionLevel(engineSnapshot_.compressedDataLevel);
    QzSetImageCompressionMode(engineSnapshot_.imageCompressionMode);
    QzSetJpegQuality(engineSnapshot_.jpegQuality);
    SetFileWriteModeBit(kWriteCompressed, engineSnapshot_.compressedData);
    SetFileWriteModeBit(kWriteExternalTextures, engineSnapshot_.externalTextures);
}

// ---------------------------------------------------------------- items

CUIKButton* PreferencesSetupWindow::ButtonItem(UINT id) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    // The kind is checked before the cast, because an id may belong to an item of another class. A
    // missing or different item gives null. The three lookups that follow work the same way for
    // their kinds.
    return item && item->GetKind() == CUIK_GRAPHICITEM_BUTTON ? static_cast<CUIKButton*>(item->GetControl()) : nullptr;
}

CUIKEdit* PreferencesSetupWindow::EditItem(UINT id) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    return item && item->GetKind() == CUIK_GRAPHICITEM_EDIT ? static_cast<CUIKEdit*>(item->GetControl()) : nullptr;
}

CUIKComboBox* PreferencesSetupWindow::ComboItem(UINT id) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    return item && item->GetKind() == CUIK_GRAPHICITEM_COMBOBOX ? static_cast<CUIKComboBox*>(item->GetControl())
                                                                : nullptr;
}

CUIKSlider* PreferencesSetupWindow::SliderItem(UINT id) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    return item && item->GetKind() == CUIK_GRAPHICITEM_SLIDER ? static_cast<CUIKSlider*>(item->GetControl()) : nullptr;
}

bool PreferencesSetupWindow::EditText(UINT id, CString* text) {
    CUIKEdit* edit = EditItem(id);
    // False leaves the caller's text untouched, so a missing field can be told from an empty one.
    if (!edit || !edit->GetWinEdit()) return false;
    edit->GetText(text);
    return true;
}

void PreferencesSetupWindow::SetTick(UINT id, int ticked) {
    // The control's check value is reversed: 0 shows the box ticked and 1 shows it empty.
    // AddCheckBox follows the same rule, so code that sets or reads a check directly must do so
    // too.
    if (CUIKButton* b = ButtonItem(id)) b->SetCheck(ticked ? 0 : 1);
}

// Adds a text item; the colours are indices into theUIColors. A negative textColor means that the
// text takes the item's own colour.
CUIKGraphicItem* PreferencesSetupWindow::AddText(const char* name, UINT id, const RECT& r, int color, int font,
                                                 int textColor, int backColor) {
    auto* item =
        static_cast<CUIKGraphicItem*>(AddGraphicItem(name, CUIK_GRAPHICITEM_TEXT, r, theUIColors[color], id, nullptr));
    if (!item) return nullptr;
    item->SetTextColor(theUIColors[textColor >= 0 ? textColor : color]);
    item->SetBackColor(theUIColors[backColor]);
    item->SetFontProperties(font);
    return item;
}

CUIKGraphicItem* PreferencesSetupWindow::AddHeader(const char* name, UINT id, const RECT& r) {
    // Item colour 4, font setting 1, text colour 6 on background 1, which is the colour
    // AddBackground uses for its frames.
    return AddText(name, id, r, 4, 1, 6, 1);
}

CUIKGraphicItem* PreferencesSetupWindow::AddBackground(const char* name, UINT id, const RECT& r) {
    auto* item =
        static_cast<CUIKGraphicItem*>(AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, theUIColors[1], id, nullptr));
    if (item) item->SetDrawBorder(1);
    return item;
}

CUIKGraphicItem* PreferencesSetupWindow::AddLine(const char* name, UINT id, const RECT& r) {
    auto* item =
        static_cast<CUIKGraphicItem*>(AddGraphicItem(name, CUIK_GRAPHICITEM_FRAME, r, theUIColors[3], id, nullptr));
    // The same colour for item and background makes the frame a plain bar of the size of r.
    if (item) item->SetBackColor(theUIColors[3]);
    return item;
}

CUIKButton* PreferencesSetupWindow::AddCheckBox(const char* name, UINT id, const RECT& r, int ticked) {
    auto* b = static_cast<CUIKButton*>(AddGraphicItem(name, CUIK_GRAPHICITEM_BUTTON, r, theUIColors[2], id, nullptr));
    if (!b) return nullptr;
    b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
    b->LoadBitmaps(609u, 611u, 610u, 612u, 609u);
    // Set after the style and pictures; the value is reversed as in SetTick.
    b->SetCheck(ticked ? 0 : 1);
    return b;
}

CUIKComboBox* PreferencesSetupWindow::AddCombo(const char* name, UINT id, const RECT& r) {
    auto* c =
        static_cast<CUIKComboBox*>(AddGraphicItem(name, CUIK_GRAPHICITEM_COMBOBOX, r, theUIColors[2], id, nullptr));
    if (!c) return nullptr;
    c->SetColors(theUIColors[1], theUIColors[7], theUIColors[1], theUIColors[1], theUIColors[7]);
    if (CUIKWinEdit* edit = c->GetWinComboBox() ? c->GetWinComboBox()->GetWinEdit() : nullptr) {
        // As with the page selector, values are picked from the list and cannot be typed.
        edit->SendMessage(EM_SETREADONLY, TRUE, 0);
        edit->SetColors(theUIColors[1], theUIColors[7], theUIColors[1], theUIColors[1], theUIColors[7]);
    }
    return c;
}

CUIKEdit* PreferencesSetupWindow::AddEdit(const char* name, UINT id, const RECT& r, const char* text) {
    auto* e = static_cast<CUIKEdit*>(AddGraphicItem(name, CUIK_GRAPHICITEM_EDIT, r, theUIColors[7], id, nullptr));
    if (!e) return nullptr;
    e->SetColors(theUIColors[1], theUIColors[7], theUIColors[1], theUIColors[1], theUIColors[7]);
    // A null text leaves the field as it was created, while an empty string is set like any other.
    if (text) e->SetText(text);
    return e;
}

CUIKSlider* PreferencesSetupWindow::AddSlider(const char* name, UINT id, const RECT& r, float minimum, float maximum,
                                              int steps, float position, CUIKEdit* edit, int gridColors) {
    auto* s = static_cast<CUIKSlider*>(AddGraphicItem(name, CUIK_GRAPHICITEM_SLIDER, r, theUIColors[7], id, nullptr));
    if (!s) return nullptr;
    // The two looks differ in more than colour: the grid one is set on the slider itself, the
    // other on the graphic item that holds it, looked up by name and id.
    if (gridColors) {
        s->SetColors(theUIColors[1], theUIColors[2], theUIColors[7], theUIColors[7], theUIColors[7]);
    } else if (CUIKGraphicItem* item = GetGraphicItem(name, id)) {
        item->SetColors(theUIColors[1], theUIColors[5], theUIColors[7], theUIColors[7], theUIColors[7]);
    }
    // The range goes first, so that the position is set against the right limits.
    s->SetRange(minimum, maximum, steps);
    s->SetPos(position);
    if (edit) {
        // The link is made in both directions, so slider and field each know the other. Without a
        // field the slider stands alone.
        s->SetAttachedControl(edit);
        edit->SetAttachedControl(s);
    }
    return s;
}

// ---------------------------------------------------------------- openers

PreferencesSetupWindow* OpenPreferencesSetupWindow(int firstPage, int takeFocus) {
    CUIKPrefs3DEditor* editor = Editor3D();
    // There is no window without 3D editor preferences, so callers must expect null.
    if (!editor) return nullptr;
    // The preferences record one window at a time; an earlier one is taken down before the new one
    // is made, and its edits stay in the settings.
    if (PreferencesSetupWindow* old = editor->GetPreferencesWindow()) {
        old->Hide();
        old->SetMessageHook(nullptr);
        // Forgotten before it is released, so the record never names a window that is being
        // destroyed.
        editor->SetPreferencesWindow(nullptr);
        // Its settings stay as they are: no restore.
        while (old->Release() > 0) {}
    }
    auto* w = new PreferencesSetupWindow(editor->GetMainViewWindow(), firstPage);
    editor->SetPreferencesWindow(w);
    // The main view receives the window's messages through this hook until OnOk, OnCancel or the
    // next opening takes it away.
    w->SetMessageHook(editor->GetMainView());
    w->Show();
    if (takeFocus) w->SetFocus();
    return w;
}

// Opens on page 0 without taking the focus, as the render tool does.
PreferencesSetupWindow* OnPreferencesCommand() { return OpenPreferencesSetupWindow(0, 0); }
PreferencesSetupWindow* OnRenderSetupTool() { return OpenPreferencesSetupWindow(0, 0); }
// Page 2 is the reference grid; unlike the other two openers, this one also gives the window the
// focus.
PreferencesSetupWindow* OnGridSetupTool() { return OpenPreferencesSetupWindow(2, 1); }
