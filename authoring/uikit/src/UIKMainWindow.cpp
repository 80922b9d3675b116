// The main window.
#include "uikit/UIKMainWindow.h"

#include <algorithm>

#include "mfc/afxctl_bars.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKFrame.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKMainFrame.h"
#include "uikit/UIKMenuBar.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKStatusBar.h"

namespace {

constexpr int kMenuBarWidth = 350;

// A null window or one not yet created gives an empty rectangle, so the layout sums below start
// from zeros.
CRect ClientOf(CWnd* w) {
    CRect r(0, 0, 0, 0);
    if (w && w->GetSafeHwnd()) w->GetClientRect(&r);
    return r;
}

constexpr UINT kDrawAnew = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;

// Moves a frame; one whose size changed is drawn anew whole, with all it
// holds: its views lay their contents out by its size, and a frame grown
// from very low uncovers what other windows left on the screen.
void PlaceFrame(CUIKFrame* frame, int x, int y, int width, int height) {
    if (!frame) return;
    CWnd* wnd = frame->GetWinFrame();
    const CRect before = ClientOf(wnd);
    frame->MoveWindow(x, y, width, height, TRUE);
    const CRect after = ClientOf(wnd);
    if (wnd->GetSafeHwnd() && (before.Width() != after.Width() || before.Height() != after.Height()))
        wnd->RedrawWindow(nullptr, nullptr, kDrawAnew);
}

}  // namespace

CUIKMainWindow::CUIKMainWindow() {
    SetClassID(UIK_CLASS_MAINWINDOW);
    ghostDrawer_ = new CUIKDrawer(2);
}

// Gives back the reference of a drag still under way, then those on the frames and bars. The main
// frame is not owned; it is just told to forget this window.
CUIKMainWindow::~CUIKMainWindow() {
    if (ghostDrawer_) ghostDrawer_->Release();
    ghostDrawer_ = nullptr;
    delete dragImage_;
    dragImage_ = nullptr;
    if (dragSet_) dragSet_->Release();
    dragSet_ = nullptr;
    for (CUIKFrame** f : {&frame3D_, &organizerFrame_, &schematicFrame_}) {
        if (*f) (*f)->Release();
        *f = nullptr;
    }
    if (statusBar_) statusBar_->Release();
    statusBar_ = nullptr;
    if (menuBar_) menuBar_->Release();
    menuBar_ = nullptr;
    if (mainFrame_) mainFrame_->SetMainWindow(nullptr);
    mainFrame_ = nullptr;
}

int CUIKMainWindow::SetMainFrame(CUIKWinMainFrame* frame) {
    if (!frame) {
        if (!mainFrame_) return UIKResult::NothingDone;
        mainFrame_->SetMainWindow(nullptr);
        mainFrame_ = nullptr;
        return 0;
    }
    mainFrame_ = frame;
    frame->SetMainWindow(this);
    return 0;
}

// Needs SetMainFrame first, else -27. The frames are made with an empty rectangle and get their
// places from LayoutWindows at the end. If one cannot be created its error is returned at once,
// and what was made so far stays in the members for the destructor to release.
int CUIKMainWindow::CreateWindows() {
    if (!mainFrame_) return -27;
    frame3D_ = new CUIKFrame;
    organizerFrame_ = new CUIKFrame;
    schematicFrame_ = new CUIKFrame;
    statusBar_ = new CUIKStatusBar;
    menuBar_ = new CUIKMenuBar;
    menuBar_->Create("Zelk Menu Bar", mainFrame_);
    menuBar_->Hide();
    CRect empty(0, 0, 0, 0);
    const char* names[3] = {"3DWindow", "OrganizerWindow", "SchematicWindow"};
    CUIKFrame* frames[3] = {frame3D_, organizerFrame_, schematicFrame_};
    for (int i = 0; i < 3; ++i) {
        int r = frames[i]->Create(names[i], empty, mainFrame_, 0, 0, 0);
        if (r != 0) return r;
    }
    statusBar_->Create(mainFrame_);
    CRect client = ClientOf(mainFrame_);
    int h = client.bottom - client.top;
    horizontalY_ = static_cast<int>(h * horizontalRatio_) - static_cast<int>(statusBarHeight_ * 0.5) + client.top + 4;
    LayoutWindows(TRUE, TRUE, TRUE, TRUE);
    return 0;
}

void CUIKMainWindow::ResetLayout() {
    topStripHeight_ = 15;
    statusBarHeight_ = 23;
    horizontalRatio_ = verticalRatio_ = 0.5f;
    horizontalY_ = verticalX_ = -1;
    CRect client = ClientOf(mainFrame_);
    int h = client.bottom - client.top;
    // With a client area 1000 high this gives 500 - 11 + 0 + 4 = 493: half the height, less half
    // the status bar cut to a whole number, plus 4.
    horizontalY_ = static_cast<int>(h * horizontalRatio_) - static_cast<int>(statusBarHeight_ * 0.5) + client.top + 4;
    LayoutWindows(TRUE, TRUE, TRUE, TRUE);
    // Asked for when the windows show wrong: all are drawn anew, moved or not.
    if (mainFrame_ && mainFrame_->GetSafeHwnd()) mainFrame_->RedrawWindow(nullptr, nullptr, kDrawAnew);
}

// The boundary between the upper frames and the schematic frame as shown:
// where it was put, kept inside a main frame made lower than that within
// the limits a drag keeps it to. The place it was put is kept, so that the
// frames come back as they were once the main frame grows again.
int CUIKMainWindow::ShownHorizontalY() const {
    CRect c = ClientOf(mainFrame_);
    // The strip's height cancels out, which leaves the height less the status bar: 600 - 23 = 577
    // with the bar ResetLayout sets. A stored 700 is then shown at 577.
    int lowest = c.Height() - topStripHeight_ - statusBarHeight_ + topStripHeight_;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // forbids. A client area 10 high gives lowest = -13, and the boundary stays at the strip's 15.
    return std::clamp(horizontalY_, topStripHeight_, std::max(topStripHeight_, lowest));
}

// With layoutLower FALSE the status bar and the schematic frame stay where they are, whatever
// moveStatusBar says. With fromRatios TRUE verticalX_ is set anew from its ratio, so the split
// follows the main frame's width. The two upper frames are placed in either case.
int CUIKMainWindow::LayoutWindows(BOOL layoutLower, BOOL moveStatusBar, BOOL moveMenuBar, BOOL fromRatios) {
    if (!mainFrame_) return -27;
    CRect c = ClientOf(mainFrame_);
    int y0 = c.top + topStripHeight_;
    const int boundary = ShownHorizontalY();
    if (moveMenuBar && menuBar_) menuBar_->Move(kMenuBarWidth);
    if (layoutLower) {
        if (moveStatusBar && statusBar_) statusBar_->Layout(c.left, c.bottom - statusBarHeight_, c.right, c.bottom);
        PlaceFrame(schematicFrame_, c.left, boundary, c.Width(), c.bottom - boundary - statusBarHeight_);
    }
    if (fromRatios) verticalX_ = static_cast<int>((c.right - c.left) * verticalRatio_);
    // The upper frames meet one pixel left of the bar: verticalX_ 500 gives x = 499, where the 3D
    // frame ends and the organizer begins. A value of 1 or less is used unchanged.
    int x = verticalX_ > 1 ? verticalX_ - 1 : verticalX_;
    PlaceFrame(organizerFrame_, x, y0, c.right - x, boundary - y0);
    PlaceFrame(frame3D_, c.left, y0, x - c.left, boundary - y0);
    // Done last, since the calls above have just put the frames back in their split places.
    CUIKAppServices* app = GetUIKApp();
    if (app && app->IsViewFullScreen())
        for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_})
            if (f && f->IsVisible()) f->ShowOverMainArea();
    return 0;
}

// Polls the mouse instead of waiting for its messages: the cursor is compared with the place the
// previous call stored, and the button is read as it is now. A movement is applied before a
// release is acted on, so the last step of a drag still counts.
int CUIKMainWindow::Update() {
    POINT p;
    ::GetCursorPos(&p);
    bool down = ::GetAsyncKeyState(VK_LBUTTON) < 0;
    if (draggingStatusBar_) {
        TranslateStatusBar(p.y - lastCursorY_);
        if (!down) EndDragStatusBar();
    } else if (draggingVerticalBar_) {
        TranslateVerticalBar(p.x - lastCursorX_);
        if (!down) EndDragVerticalBar();
    }
    MoveDragImage(p.x, p.y);
    lastCursorX_ = p.x;
    lastCursorY_ = p.y;
    if (!down && dragging_) EndDrag(nullptr, nullptr, nullptr);
    return 1;
}

// Moves the boundary and its ghost line but no frame; the frames follow once, in EndDragStatusBar.
// The old line has to come off before the new one is drawn, and a dy of 0 leaves the line as it
// is.
int CUIKMainWindow::TranslateStatusBar(int dy) {
    if (dy == 0 || !mainFrame_) return 0;
    if (ghostDrawer_->RestoreGhostLine(mainFrame_, 0) != 0)
        UIMessageBox("CUIKMainWindow::TranslateStatusBar, restore ghost line error", nullptr, MB_OK);
    CRect c = ClientOf(mainFrame_);
    int height = c.Height() - topStripHeight_;
    // From the boundary as the user sees it.
    horizontalY_ = std::clamp(ShownHorizontalY() + dy, topStripHeight_,
                              std::max(topStripHeight_, height - statusBarHeight_ + topStripHeight_));
    POINT from{c.left + 2, c.top + horizontalY_};
    POINT to{c.right - 3, c.top + horizontalY_};
    if (ghostDrawer_->DrawGhostLine(&from, &to, mainFrame_, TRUE, 0, FALSE, FALSE) != 0)
        UIMessageBox("CUIKMainWindow::TranslateStatusBar, draw ghost line error", nullptr, MB_OK);
    return 0;
}

// Takes the ghost lines off before the layout, as what lies under them is about to move. The last
// FALSE keeps verticalX_, and the menu bar, which does not depend on the boundary, is left alone.
int CUIKMainWindow::EndDragStatusBar() {
    draggingStatusBar_ = FALSE;
    if (mainFrame_)
        for (int i = 0; i < 2; ++i)
            if (ghostDrawer_->RestoreGhostLine(mainFrame_, i) != 0)
                UIMessageBox("CUIKMainWindow::EndDragStatusBar, restore ghost line error", nullptr, MB_OK);
    ghostDrawer_->SetGhostLineSaved(0, 0);
    ghostDrawer_->SetGhostLineSaved(0, 1);
    LayoutWindows(TRUE, TRUE, FALSE, FALSE);
    return 0;
}

int CUIKMainWindow::TranslateVerticalBar(int dx) {
    if (dx == 0 || !mainFrame_) return 0;
    if (ghostDrawer_->RestoreGhostLine(mainFrame_, 0) != 0)
        UIMessageBox("CUIKMainWindow::TranslateVerticalBar, restore ghost line error", nullptr, MB_OK);
    CRect c = ClientOf(mainFrame_);
    verticalX_ = std::clamp(verticalX_ + dx, static_cast<int>(c.left), static_cast<int>(c.right));
    // Kept along with the pixel place so that a later layout from ratios splits the same way: 250
    // of 1000 is 0.25, which gives 200 at a width of 800. An empty client area would divide by
    // zero, so the ratio then stays.
    if (c.right > c.left) verticalRatio_ = static_cast<float>(verticalX_) / static_cast<float>(c.right - c.left);
    POINT from{verticalX_, c.top + topStripHeight_ + 2};
    POINT to{verticalX_, c.top + ShownHorizontalY() - 3};
    if (ghostDrawer_->DrawGhostLine(&from, &to, mainFrame_, TRUE, 0, FALSE, FALSE) != 0)
        UIMessageBox("CUIKMainWindow::TranslateVerticalBar, draw ghost line error", nullptr, MB_OK);
    return 0;
}

int CUIKMainWindow::EndDragVerticalBar() {
    if (mainFrame_ && ghostDrawer_->RestoreGhostLine(mainFrame_, 0) != 0)
        UIMessageBox("CUIKMainWindow::TranslateVerticalBar, restore ghost line error", nullptr, MB_OK);
    draggingVerticalBar_ = FALSE;
    ghostDrawer_->SetGhostLineSaved(0, 0);
    LayoutWindows(FALSE, FALSE, FALSE, FALSE);
    return 0;
}

// On success the drag takes over the image list, which EndDrag or the destructor deletes, and
// holds its own reference on the set. On a refusal nothing is taken and the caller still owns the
// images. The source is kept as a plain pointer, so it has to live until the drag ends.
int CUIKMainWindow::BeginDrag(CUIKEntitySet* set, CImageList* images, int hotX, int hotY, CUIKObject* source,
                              int data) {
    if (dragging_) return -36;
    if (!images) return UIKResult::NothingDone;
    if (set) set->AddRef();
    CRect frame(0, 0, 0, 0);
    if (mainFrame_ && mainFrame_->GetSafeHwnd()) mainFrame_->GetWindowRect(&frame);
    // DragEnter and DragMove count from the window's corner, not the screen's, so the corner is
    // added to the hot spot once. With the frame's left at 100, hotX 10 and the cursor at 700, the
    // image goes to 700 - (110 + 1) = 589.
    dragHotX_ = hotX + frame.left;
    dragHotY_ = hotY + frame.top;
    dragSet_ = set;
    dragSource_ = source;
    dragData_ = data;
    dragging_ = TRUE;
    dragImage_ = images;
    CImageList::DragShowNolock(TRUE);
    images->SetDragCursorImage(0, CPoint(0, 0));
    images->BeginDrag(0, CPoint(0, 0));
    POINT p;
    ::GetCursorPos(&p);
    CImageList::DragEnter(mainFrame_, CPoint(p.x - (dragHotX_ + 1), p.y - (dragHotY_ + 1)));
    return 0;
}

// Ends the drag in one of two ways. A caller passing set takes over the reference BeginDrag added
// and has to release it; source and data are filled in that case alone. With a null set the
// reference is released here, and a tab bar source is told to drop its tab. Gives 1 if a drag was
// ended, 0 if none was running.
int CUIKMainWindow::EndDrag(CUIKEntitySet** set, CUIKObject** source, int* data) {
    if (!dragging_) return 0;
    CImageList::DragLeave(mainFrame_);
    CImageList::EndDrag();
    delete dragImage_;
    dragImage_ = nullptr;
    // Cleared before DropTab is called below, so code reached from there finds no drag running.
    dragging_ = FALSE;
    CUIKObject* from = dragSource_;
    dragSource_ = nullptr;
    if (set) {
        *set = dragSet_;
        dragSet_ = nullptr;
        if (data) *data = dragData_;
        if (source) *source = from;
    } else {
        if (dragSet_) dragSet_->Release();
        dragSet_ = nullptr;
        if (IsUIObjectOfClass(from, UIK_CLASS_TABBAR)) static_cast<CUIKTabBar*>(from)->DropTab();
    }
    return 1;
}

void CUIKMainWindow::MoveDragImage(int x, int y) {
    if (dragging_ && dragImage_) CImageList::DragMove(CPoint(x - (dragHotX_ + 1), y - (dragHotY_ + 1)));
}

int CUIKMainWindow::GetMinimumSize(SIZE* size) {
    if (!size) return UIKResult::NothingDone;
    size->cx = 400;
    size->cy = topStripHeight_ + statusBarHeight_;
    return 0;
}

CUIKFrame* CUIKMainWindow::GetActiveFrame() {
    for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_})
        if (f && f->IsActive()) return f;
    return nullptr;
}

void CUIKMainWindow::Show() {
    for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_})
        if (f) f->Show();
    if (menuBar_) menuBar_->Show();
    if (statusBar_) statusBar_->ShowBar();
}

int CUIKMainWindow::HideOtherFrames(CUIKFrame* frame) {
    for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_})
        if (f && f != frame && f->GetWinFrame()->GetSafeHwnd()) f->GetWinFrame()->ShowWindow(SW_HIDE);
    return 0;
}

int CUIKMainWindow::ShowFrames(CUIKFrame* frame) {
    if (!frame) return UIKResult::NothingDone;
    if (CUIKFrame* active = GetActiveFrame()) active->Show();
    frame->Show();
    return 0;
}

void CUIKMainWindow::Hide() {
    if (mainFrame_ && mainFrame_->GetSafeHwnd()) mainFrame_->ShowWindow(SW_HIDE);
}

// The list holds plain pointers, so a window has to be removed before it is destroyed. A second
// add of the same window is refused.
int CUIKMainWindow::AddWindow(CUIKWinWnd* window) {
    if (windows_.Contains(window)) return UIKResult::NothingDone;
    windows_.AddTail(window);
    return 0;
}

int CUIKMainWindow::RemoveWindow(CUIKWinWnd* window) { return windows_.Remove(window) ? 0 : -3; }

void CUIKMainWindow::DeactivateOtherWindows(CUIKWinWnd* window) {
    // A window may leave the list while it is deactivated: walk a copy.
    CUIKList copy;
    windows_.Rewind();
    for (void* w = windows_.GetCurrent(); !windows_.IsAtEnd(); w = windows_.Next()) copy.AddTail(w);
    copy.Rewind();
    for (void* w = copy.GetCurrent(); !copy.IsAtEnd(); w = copy.Next()) {
        auto* other = static_cast<CUIKWinWnd*>(w);
        // The message sent to one window may have made another leave the list, and that one may be
        // gone, so membership is checked before the pointer is used.
        if (other == window || !windows_.Contains(other)) continue;
        if (::IsWindow(other->GetSafeHwnd()) && other->IsActive()) other->SendMessage(CUIKWM_DEACTIVATE, 0, 0);
    }
}

void CUIKMainWindow::SetActiveFrameOf(CWnd* window) {
    HWND h = window ? window->GetSafeHwnd() : nullptr;
    for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_}) {
        if (!f || !h) continue;
        HWND fh = f->GetWinFrame()->GetSafeHwnd();
        // IsChild also holds for windows nested deeper, so a control inside a view still finds its
        // frame.
        if (fh && (fh == h || ::IsChild(fh, h))) {
            ShowFrames(f);
            return;
        }
    }
}

// Gives 16 while there is no main frame window to ask, and 0, after a status message, when no
// device context can be had.
int CUIKMainWindow::GetBitsPerPixel() {
    if (!mainFrame_ || !mainFrame_->GetSafeHwnd()) return 16;
    CDC* dc = mainFrame_->GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    int bits = dc->GetDeviceCaps(BITSPIXEL);
    mainFrame_->ReleaseDC(dc);
    return bits;
}

void CUIKMainWindow::ReleaseTabBars() {
    for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_})
        if (f) f->ReleaseTabBar();
}

void CUIKMainWindow::CloseFrameTabs() {
    for (CUIKFrame* f : {frame3D_, organizerFrame_, schematicFrame_})
        if (f && f->GetTabBar()) f->GetTabBar()->CloseSeparatedWindows();
}
