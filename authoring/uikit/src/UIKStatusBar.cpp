// The status bar, the engine's console.
#include "uikit/UIKStatusBar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Qz2/QzEngine.h"
#include "sys/clock.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKResult.h"

// Lays out the panes of the status bar and brings the text of the engine and the application into
// them, the error log and the error button. Window messages enter through WindowProc and go to
// HandleMessage, which sends console output to PrintMessage and button clicks to OnCommand. Create
// has to come before Layout, whose first call with a live window makes the panes and the companion
// dialogs. Between BeginBatch and EndBatch printed texts are held in a ring of reused strings, so
// that the drawing and the logging happen at intervals instead of once per line.
int theStatusErrorFlag = 0;
// Nonzero suppresses the flashing button and the beep in PrintMessage; theStatusErrorFlag is still
// raised.
int theStatusQuietFlag = 0;

namespace {

constexpr UINT kErrorLogString = 61464;
constexpr UINT kNothingSelected = 61470;
constexpr UINT kNoAction = 61471;

// Packs a string resource id into a pointer for the tip arguments. The result has no characters
// behind it, so it must not be read as text.
const char* StringId(UINT id) { return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)); }

CString LoadText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// The panes from the right edge leftwards: id (0 for the empty place 4097),
// width, and whether it takes the button rows.
struct Place {
    UINT id;
    int width;
    bool button;
};
// The order matters: Layout walks the table once and places each entry against the one before it.
// Moving a row or changing a width shifts the panes that follow, and 4102 has to stay last because
// its left edge bounds the selection pane.
const Place kPlaces[] = {
    {kStatusStep, 38, true},
    {kStatusPlayPause, 38, true},
    {kStatusRewind, 38, true},
    {4098, 2, true},
    {kStatusFpsLabel, 30, true},
    {kStatusFps, 30, false},
    {kStatusProfiler, 17, true},
    {0, 2, true},
    {kStatusMessage, 200, false},
    {kStatusErrorButton, 19, true},
    {kStatusZ, 70, false},
    {kStatusZLabel, 20, true},
    {4099, 2, true},
    {kStatusY, 70, false},
    {kStatusYLabel, 20, true},
    {4100, 2, true},
    {kStatusX, 70, false},
    {kStatusXLabel, 20, true},
    {4101, 2, true},
    {kStatusAction, 150, true},
    {4102, 2, true},
};

}  // namespace

// ---------------------------------------------------------------- the application's short-hands

void PrintStatus(const char* text, int level) {
    // With no application or no bar yet, the message is dropped without an error, so this can be
    // called early in startup or late in shutdown.
    CUIKAppServices* app = GetUIKApp();
    if (CUIKStatusBar* bar = app ? app->GetStatusBar() : nullptr) bar->PrintMessage(text, level);
}

void SetStatusSelectionText(const char* text) {
    CUIKAppServices* app = GetUIKApp();
    if (CUIKStatusBar* bar = app ? app->GetStatusBar() : nullptr) bar->SetSelectionText(text);
}

void SetPlayButtonCheck(BOOL check) {
    CUIKAppServices* app = GetUIKApp();
    if (CUIKStatusBar* bar = app ? app->GetStatusBar() : nullptr) bar->SetPlayButtonCheck(check);
}

// ---------------------------------------------------------------- CUIKStatusBar

CUIKStatusBar::CUIKStatusBar() { SetClassID(UIK_CLASS_STATUSBAR); }

CUIKStatusBar::~CUIKStatusBar() {
    // The lines still kept from a batch go to the error log here, so this has to run before the
    // log is deleted.
    HandOverBatchLines();
    delete errorLog_;
    delete profiler_;
    delete timeSettings_;
    errorLog_ = nullptr;
    profiler_ = nullptr;
    timeSettings_ = nullptr;
    // The engine was given this window's handle in Create; it is cleared so that console output is
    // no longer directed at a bar that is gone.
    QzSetConsoleWnd(nullptr);
}

int CUIKStatusBar::Create(CWnd* parent) {
    auto* w = new CUIKWinStatusBar;
    // Linked before CreateEx, because WindowProc already runs during window creation and looks up
    // the bar through this link.
    w->SetCUIKWindow(this);
    SetWnd(w);
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    if (!w->CreateEx(0, cls, "Status Bar", WS_CHILD, CRect(0, 0, 0, 0), parent, kStatusBarControlId)) return -1;
    QzSetConsoleWnd(w->GetSafeHwnd());
    return 0;
}

// The dynamic_cast gives null both for an id that is not there and for a control that is no
// button, so callers test the result.
CUIKButton* CUIKStatusBar::GetButton(UINT id) { return dynamic_cast<CUIKButton*>(GetControl(id)); }

void CUIKStatusBar::CreatePanes(const RECT& client) {
    auto text = [&](UINT id, const char* name, int colour, int font, const char* tip) {
        AddGraphicItem(name, CUIK_GRAPHICITEM_TEXT, client, theUIColors[colour], id, tip);
        CUIKGraphicItem* item = GetGraphicItem(id);
        item->SetColors(theUIColors[7], theUIColors[0], theUIColors[7], theUIColors[7], theUIColors[0]);
        item->SetFontProperties(font);
    };
    auto button = [&](UINT id, const char* name, const char* tip, UINT b0, UINT b1, UINT b2, UINT b3, UINT b4) {
        auto* b =
            static_cast<CUIKButton*>(AddGraphicItem(name, CUIK_GRAPHICITEM_BUTTON, client, theUIColors[0], id, tip));
        if (!b) return;
        b->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
        b->LoadBitmaps(b0, b1, b2, b3, b4);
    };
    auto separator = [&](UINT id) {
        AddGraphicItem("", CUIK_GRAPHICITEM_BITMAP, client, theUIColors[2], id, nullptr);
        GetGraphicItem(id)->SetBitmap(705);
    };
    AddGraphicItem("frame", CUIK_GRAPHICITEM_FRAME, client, theUIColors[6], kStatusFrame, nullptr);
    CUIKGraphicItem* frame = GetGraphicItem(kStatusFrame);
    frame->SetDrawBorder(0);
    frame->SetBackColor(theUIColors[6]);
    AddGraphicItem("Status Bar Bitmap", CUIK_GRAPHICITEM_FRAME, client, theUIColors[7], kStatusBitmap, nullptr);
    CUIKGraphicItem* bitmap = GetGraphicItem(kStatusBitmap);
    bitmap->SetColors(theUIColors[7], theUIColors[2], theUIColors[7], theUIColors[7], theUIColors[2]);
    bitmap->SetBackColor(theUIColors[2]);
    bitmap->SetDrawBorder(1);
    button(kStatusStep, "Step", StringId(61468), 914, 915, 916, 916, 914);
    button(kStatusPlayPause, "Play/Pause Button", StringId(61469), 907, 908, 909, 910, 907);
    button(kStatusRewind, "Rewind", StringId(61467), 911, 912, 913, 913, 911);
    separator(4098);
    text(kStatusFpsLabel, "Fps", 7, 1, nullptr);
    text(kStatusFps, "NA", 7, 0, nullptr);
    button(kStatusProfiler, "Profiler", "Profiler", 961, 961, 961, 961, 961);
    text(kStatusMessage, "", 7, 0, StringId(kErrorLogString));
    button(kStatusErrorButton, "Bomb", StringId(kErrorLogString), 608, 608, 608, 608, 608);
    text(kStatusZ, "", 0, 0, nullptr);
    text(kStatusZLabel, "Z:", 7, 1, nullptr);
    separator(4099);
    text(kStatusY, "", 0, 0, nullptr);
    text(kStatusYLabel, "Y:", 7, 1, nullptr);
    separator(4100);
    text(kStatusX, "", 7, 0, nullptr);
    text(kStatusXLabel, "X:", 7, 1, nullptr);
    separator(4101);
    text(kStatusAction, "", 7, 1, nullptr);
    separator(4102);
    text(kStatusSelection, "", 7, 0, nullptr);
}

// Lines up the dialogs just above the bar at its right end. A dialog that is null or has no window
// yet is passed over, which lets Layout call this before the profiler exists.
void CUIKStatusBar::PlaceDialogs() {
    CUIKWinWnd* w = GetWnd();
    CRect bar;
    w->GetWindowRect(&bar);
    for (CUIKAppDialog* d :
         {static_cast<CUIKAppDialog*>(errorLog_), timeSettings_, static_cast<CUIKAppDialog*>(profiler_)}) {
        CWnd* dw = d ? d->GetWnd() : nullptr;
        if (!dw || !dw->GetSafeHwnd()) continue;
        CRect r;
        dw->GetWindowRect(&r);
        // Its bottom right corner on the bar's top right corner.
        POINT corner{bar.right, bar.top};
        // SetWindowPos takes a child's position in its parent's client coordinates, while
        // GetWindowRect gave screen coordinates.
        if (HWND parent = ::GetParent(dw->GetSafeHwnd())) ::ScreenToClient(parent, &corner);
        dw->SetWindowPos(nullptr, corner.x - r.Width(), corner.y - r.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void CUIKStatusBar::Layout(int left, int top, int right, int bottom) {
    CUIKWinWnd* w = GetWnd();
    if (!w || !w->GetSafeHwnd()) return;
    w->MoveWindow(left, top, right - left, bottom - top, TRUE);
    CRect client;
    w->GetClientRect(&client);
    // Panes and dialogs are made once, at the first layout, since they need an existing window and
    // its client rectangle. Later calls just move the panes.
    if (!itemsCreated_) {
        itemsCreated_ = 1;
        CreatePanes(client);
        CUIKAppServices* app = GetUIKApp();
        if (app) {
            errorLog_ = app->CreateErrorLog(w);
            if (errorLog_) errorLog_->AddText("Zelk Started");
            timeSettings_ = app->CreateTimeSettings(w);
        }
        PlaceDialogs();
        SetStatusSelectionText(LoadText(kNothingSelected));
        if (app) profiler_ = app->CreateProfiler(app->GetMainFrameWnd());
        // Repeated because the profiler was created after the first placing and would otherwise
        // stay where it was made.
        PlaceDialogs();
    }
    const int L = client.left, T = client.top, R = client.right, B = client.bottom;
    SetGraphicItemRect(kStatusFrame, L, T, R, B);
    SetGraphicItemRect(kStatusBitmap, L + 7, T + 2, R, B);
    // Places run leftwards with one free pixel between them. With R = 1000 the step button spans
    // 961 to 999, play/pause 922 to 960 and rewind 883 to 921. An entry with id 0 moves the edge
    // along without placing anything.
    int paneRight = R - 1;
    for (const Place& p : kPlaces) {
        int paneLeft = paneRight - p.width;
        if (p.id) SetGraphicItemRect(p.id, paneLeft, p.button ? T + 3 : T + 6, paneRight, p.button ? T + 22 : T + 18);
        paneRight = paneLeft - 1;
    }
    CRect last;
    // The selection pane has no fixed width: it takes what is left between the bar's left end and
    // the leftmost separator.
    GetGraphicItemRect(4102, &last);
    SetGraphicItemRect(kStatusSelection, L + 10, T + 6, last.left - 5, T + 18);
}

// Keeps the pane's object id rather than a pointer, so a deleted pane cannot leave a dangling
// pointer behind. An id of 0 means not found yet, and the lookup is then tried again at the next
// call.
CUIKGraphicItem* CUIKStatusBar::MessagePane() {
    // Object ids are never handed out twice: the id resolves to the pane
    // found before, or to nothing once that pane has gone.
    if (CUIKObject* kept = messagePaneId_ ? TheObjectManager.GetObject(messagePaneId_) : nullptr)
        return static_cast<CUIKGraphicItem*>(kept);
    CUIKGraphicItem* item = GetGraphicItem(kStatusMessage);
    messagePaneId_ = item ? item->GetID() : 0;
    return item;
}

// Outside a batch the text is drawn and logged at once. Inside one the pane's text changes at once
// too, but drawing and logging wait for ShowBatchedLines. Without a pane or a window nothing is
// logged, though a nonzero level still flashes and beeps.
void CUIKStatusBar::PrintMessage(const char* text, int level) {
    CUIKGraphicItem* item = MessagePane();
    CUIKWinWnd* w = GetWnd();
    if (item && w && w->GetSafeHwnd()) {
        // A line per object of a long piece of work: the pane's text takes
        // each in place.
        item->ReplaceText(text);
        ++printed_;
        // The sizeof counts the terminating zero, so one less compares just the wording and lets
        // more text follow it. This relies on the constant being a character array, not a pointer.
        showsDropRefusal_ = text && std::strncmp(text, kDroppedFileUnusedText, sizeof kDroppedFileUnusedText - 1) == 0;
        if (batchDepth_ > 0) {
            batchPrinted_ = true;
            if (errorLog_ && text) KeepBatchLine(text);
            // Long batches still show progress: once kBatchDrawMs has passed since the last
            // showing, the newest text is drawn and the kept lines go to the log.
            if (GetTickCount() - batchShown_ >= kBatchDrawMs) ShowBatchedLines();
        } else {
            if (CDC* dc = w->GetDC()) {
                item->Draw(dc);
                w->ReleaseDC(dc);
            }
            if (errorLog_) errorLog_->AddText(text);
        }
        if (level) theStatusErrorFlag = 1;
    }
    if (level && !theStatusQuietFlag) {
        SetErrorIndicator();
        if (!MessageBeep(MB_ICONASTERISK)) Beep(1000, 500);
    }
}

void CUIKStatusBar::BeginFileDrop() { printedBeforeDrop_ = printed_; }

void CUIKStatusBar::EndFileDrop() {
    // A refusal left by an earlier drop is wiped only if this drop printed nothing. If printed_
    // went from 7 to 8 meanwhile, the pane holds this drop's own message and stays; if it is still
    // 7, the old refusal is cleared.
    if (printed_ != printedBeforeDrop_ || !showsDropRefusal_) return;
    showsDropRefusal_ = false;
    CUIKGraphicItem* item = MessagePane();
    CUIKWinWnd* w = GetWnd();
    if (!item || !w || !w->GetSafeHwnd()) return;
    item->ReplaceText("");
    if (CDC* dc = w->GetDC()) {
        item->Draw(dc);
        w->ReleaseDC(dc);
    }
}

void CUIKStatusBar::BeginBatch() {
    // Batches nest, and just the outermost one starts the clock, so an inner batch does not put
    // off the next drawing.
    if (batchDepth_++ == 0) batchShown_ = GetTickCount();
}

void CUIKStatusBar::EndBatch() {
    // An EndBatch without a matching begin is ignored, which keeps the depth from going below
    // zero. Inner ends merely count down.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (batchPrinted_) ShowBatchedLines();
}

// Callers must have checked errorLog_ and text, as both are used without a test. With a limit of
// 3, the texts A, B, C, D fill slots 0 to 2, then D replaces A in slot 0 and batchOldest_ becomes
// 1.
void CUIKStatusBar::KeepBatchLine(const char* text) {
    // Each text is a line or more: a log that keeps only its last lines
    // needs only the last texts. Once as many are kept, the oldest gives its
    // place, and its storage, to the newest. The strings of a handed-over
    // batch stay for the next one's texts.
    const auto limit = static_cast<std::size_t>(std::max(errorLog_->GetLineLimit(), 0));
    std::size_t next = 0;
    if (limit == 0 || batchCount_ < limit) {
        if (batchCount_ < batchLines_.size())
            batchLines_[batchCount_].assign(text);
        else
            batchLines_.emplace_back(text);
        next = ++batchCount_;
        // The ring has just become full, so the next text will go to slot 0, where the oldest one
        // lies.
        if (limit != 0 && next == limit) next = 0;
    } else {
        batchLines_[batchOldest_].assign(text);
        next = batchOldest_ = (batchOldest_ + 1) % limit;
    }
    // The lines come one per piece of work that reads much memory of its
    // own: the strings the next lines go to are asked for now, the one after
    // next first, so that its text's storage can be asked for on the next line.
    if (next < batchLines_.size()) __builtin_prefetch(batchLines_[next].data(), 1);
    if (next + 1 < batchLines_.size()) __builtin_prefetch(&batchLines_[next + 1], 1);
}

// Turns the ring so that the oldest text comes first, then passes the lot to the log. Slots
// holding D, B, C with batchOldest_ 1 become B, C, D. Strings beyond batchCount_ are leftovers of
// earlier batches and take no part.
void CUIKStatusBar::HandOverBatchLines() {
    const auto used = batchLines_.begin() + static_cast<std::ptrdiff_t>(batchCount_);
    std::rotate(batchLines_.begin(), batchLines_.begin() + static_cast<std::ptrdiff_t>(batchOldest_), used);
    batchOldest_ = 0;
    if (errorLog_ && batchCount_ > 0)
        errorLog_->AddTexts(std::span<const std::string>(batchLines_.data(), batchCount_));
    // Resetting the count, not the vector, keeps the strings' storage for reuse by KeepBatchLine.
    batchCount_ = 0;
    // A log keeping every line had every text of the batch kept: none stays.
    if (!errorLog_ || errorLog_->GetLineLimit() <= 0) batchLines_.clear();
}

void CUIKStatusBar::ShowBatchedLines() {
    batchShown_ = GetTickCount();
    batchPrinted_ = false;
    CUIKGraphicItem* item = MessagePane();
    CUIKWinWnd* w = GetWnd();
    if (!item || !w || !w->GetSafeHwnd()) {
        // With no pane or window the kept lines are discarded and do not reach the log, matching
        // PrintMessage, which logs nothing in that state. Both counters go back together because
        // batchOldest_ is an index into the used slots.
        batchCount_ = 0;
        batchOldest_ = 0;
        return;
    }
    if (CDC* dc = w->GetDC()) {
        item->Draw(dc);
        w->ReleaseDC(dc);
    }
    HandOverBatchLines();
}

CUIKStatusBatch::CUIKStatusBatch() {
    CUIKAppServices* app = GetUIKApp();
    bar_ = app ? app->GetStatusBar() : nullptr;
    if (bar_) bar_->BeginBatch();
    // Begun whether or not there is a bar, so the destructor can end it without a condition.
    WinBeginPresentBatch();
}

CUIKStatusBatch::~CUIKStatusBatch() {
    // The bar may have gone with its main window meanwhile.
    CUIKAppServices* app = GetUIKApp();
    // The pointer is compared with the application's current bar before it is used, so a bar that
    // was destroyed during the batch is not touched.
    if (bar_ && app && app->GetStatusBar() == bar_) bar_->EndBatch();
    WinEndPresentBatch();
}

// Draws the pane straight away through a window DC instead of waiting for a paint message, so the
// new text shows even while the caller is busy.
void CUIKStatusBar::SetPaneText(UINT id, const char* text) {
    CUIKGraphicItem* item = GetGraphicItem(id);
    CUIKWinWnd* w = GetWnd();
    if (!item || !w || !w->GetSafeHwnd()) return;
    item->SetText(text);
    CDC* dc = w->GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    item->Draw(dc);
    w->ReleaseDC(dc);
}

void CUIKStatusBar::SetSelectionText(const char* text) {
    // Null stands for no selection and brings up the resource text; an empty string is shown as
    // empty. Both branches yield a CString that lives until the call returns.
    SetPaneText(kStatusSelection, text ? CString(text) : LoadText(kNothingSelected));
}

void CUIKStatusBar::SetActionText(const char* text) {
    SetPaneText(kStatusAction, text ? CString(text) : LoadText(kNoAction));
}

void CUIKStatusBar::SetXText(const char* text) { SetPaneText(kStatusX, text); }
void CUIKStatusBar::SetYText(const char* text) { SetPaneText(kStatusY, text); }
void CUIKStatusBar::SetZText(const char* text) { SetPaneText(kStatusZ, text); }

void CUIKStatusBar::SetFpsText(const char* text) {
    SetPaneText(kStatusFps, text);
    // The frame rate text also drives the profiler, which is refreshed here for as long as it is
    // active.
    if (profiler_ && profiler_->IsActive()) profiler_->Refresh(text);
}

void CUIKStatusBar::SetPlayButtonCheck(BOOL check) {
    if (CUIKButton* b = GetButton(kStatusPlayPause)) b->SetCheck(check);
}

void CUIKStatusBar::SetStepButtonCheck(BOOL check) {
    if (CUIKButton* b = GetButton(kStatusStep)) b->SetCheck(check);
}

void CUIKStatusBar::SetRewindButtonCheck(BOOL check) {
    if (CUIKButton* b = GetButton(kStatusRewind)) b->SetCheck(check);
}

int CUIKStatusBar::SetErrorIndicator() {
    if (CUIKButton* b = GetButton(kStatusErrorButton)) b->Flash(0x0000FF, 4000, 250);
    return 1;
}

int CUIKStatusBar::ShowErrorLog() {
    if (errorLog_ && errorLog_->GetWnd()) errorLog_->GetWnd()->ShowWindow(SW_SHOW);
    return 1;
}

void CUIKStatusBar::ShowTimeSettings() {
    if (timeSettings_ && timeSettings_->GetWnd()) timeSettings_->GetWnd()->ShowWindow(SW_SHOW);
}

void CUIKStatusBar::ShowBar() {
    if (GetWnd() && GetWnd()->GetSafeHwnd()) GetWnd()->ShowWindow(SW_SHOW);
}

void CUIKStatusBar::HideBar() {
    if (GetWnd() && GetWnd()->GetSafeHwnd()) GetWnd()->ShowWindow(SW_HIDE);
}

// Gives NothingDone for a null rect, -1 when the bar has no window or no parent, and 0 on success.
// The rect is written only in the last case.
int CUIKStatusBar::GetRectInParent(RECT* rect) {
    if (!rect) return UIKResult::NothingDone;
    CUIKWinWnd* w = GetWnd();
    HWND parent = w && w->GetSafeHwnd() ? ::GetParent(w->GetSafeHwnd()) : nullptr;
    if (!parent) return -1;
    w->GetWindowRect(rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
    return 0;
}

void CUIKStatusBar::OnCommand(UINT id) {
    CUIKAppServices* app = GetUIKApp();
    switch (id) {
    case kStatusErrorButton:
        ShowErrorLog();
        break;
    case kStatusRewind: {
        CWaitCursor wait;
        if (app) app->Reset();
        // The three buttons are released after the reset and before the notification, so listeners
        // find them already up.
        SetRewindButtonCheck(FALSE);
        SetStepButtonCheck(FALSE);
        SetPlayButtonCheck(FALSE);
        SendUINotification(UIKNotify::Reset, this, nullptr);
        break;
    }
    case kStatusStep:
        if (!GetButton(kStatusStep)) break;
        if (app) app->Step();
        SendUINotification(UIKNotify::Step, this, nullptr);
        SetStepButtonCheck(FALSE);
        SetPlayButtonCheck(FALSE);
        if (profiler_ && profiler_->IsActive()) profiler_->Refresh(nullptr);
        break;
    case kStatusPlayPause: {
        CUIKButton* play = GetButton(kStatusPlayPause);
        if (!play) break;
        // The button's check state decides the action: unchecked pauses, checked plays. If there
        // is no application or Play returns zero, the check is taken back so the button does not
        // show a run that has not begun.
        if (!play->GetCheck()) {
            if (app) app->Pause();
            SendUINotification(UIKNotify::Pause, this, nullptr);
        } else if (app && app->Play()) {
            SendUINotification(UIKNotify::Play, this, nullptr);
        } else {
            play->SetCheck(FALSE);
        }
        break;
    }
    case kStatusProfiler:
        if (!profiler_) break;
        BeginProfiling();
        if (profiler_->GetWnd()) profiler_->GetWnd()->ShowWindow(SW_SHOW);
        // From here on SetFpsText and the step command refresh the profiler, as both test
        // IsActive.
        profiler_->SetActive(1);
        profiler_->Refresh(" - ");
        break;
    default:
        break;
    }
}

void CUIKStatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case QZWM_CONSOLEOUTPUT:
        // The level travels in wParam and the text pointer in lParam, so the text has to stay
        // valid until this message has been handled.
        PrintMessage(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam));
        break;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        break;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && nm->idFrom == kStatusPlayPause && nm->code == NM_RCLICK) ShowTimeSettings();
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- CUIKWinStatusBar

CUIKWinStatusBar::CUIKWinStatusBar(CWnd* parent) {
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    CreateEx(0, cls, "Status Bar", WS_CHILD, CRect(0, 0, 0, 0), parent, 0xC0000043);
}

LRESULT CUIKWinStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* bar = static_cast<CUIKStatusBar*>(GetCUIKWindow())) bar->HandleMessage(message, wParam, lParam);
    // The base class gets the message even when the bar has acted on it, since HandleMessage
    // returns nothing and cannot hold it back.
    return CUIKWinWnd::WindowProc(message, wParam, lParam);
}
