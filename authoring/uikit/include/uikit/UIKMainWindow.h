// CUIKMainWindow: the framework object behind the application's main frame
// window. It owns the three frames, the status bar and the menu bar and lays
// them out in the main frame's client area (a 15-pixel top strip with the
// menu bar, the 3D and organizer frames side by side, the schematic frame
// below them, the 23-pixel status bar at the bottom); it lets the user drag
// the two boundaries between the frames with ghost lines, runs the drag and
// drop of objects between windows with an image-list drag image, and keeps
// the list of framework windows so that one active window deactivates the
// others.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKWindow.h"

class CImageList;
class CUIKDrawer;
class CUIKEntitySet;
class CUIKFrame;
class CUIKMenuBar;
class CUIKStatusBar;
class CUIKWinMainFrame;

class CUIKMainWindow : public CUIKObject, public CUIKWindowHost {
public:
    CUIKMainWindow();
    ~CUIKMainWindow() override;

    // Null detaches: -3 when none is attached; 0.
    int SetMainFrame(CUIKWinMainFrame* frame);
    // -27 without main frame; a frame's error; 0.
    int CreateWindows();
    int LayoutWindows(BOOL layoutLower, BOOL moveStatusBar, BOOL moveMenuBar, BOOL fromRatios);
    void ResetLayout();
    int Update();
    void StartDragStatusBar() { draggingStatusBar_ = TRUE; }
    void StartDragVerticalBar() { draggingVerticalBar_ = TRUE; }
    int TranslateStatusBar(int dy);
    int EndDragStatusBar();
    int TranslateVerticalBar(int dx);
    int EndDragVerticalBar();
    int IsDraggingStatusBar() const { return draggingStatusBar_; }
    int IsDraggingVerticalBar() const { return draggingVerticalBar_; }
    // -36 while a drag is on, -3 without image list; 0. The image list
    // becomes the main window's.
    int BeginDrag(CUIKEntitySet* set, CImageList* images, int hotX, int hotY, CUIKObject* source, int data);
    // 0 when no drag is on; else 1, the set handed over (with its
    // reference) where an address is given, released otherwise.
    int EndDrag(CUIKEntitySet** set, CUIKObject** source, int* data);
    int IsDragging() override { return dragging_; }
    void MoveDragImage(int x, int y);
    CUIKFrame* Get3DWindow() const { return frame3D_; }
    CUIKFrame* GetOrganizerWindow() const { return organizerFrame_; }
    CUIKFrame* GetSchematicWindow() const { return schematicFrame_; }
    CUIKStatusBar* GetStatusBar() const { return statusBar_; }
    CUIKMenuBar* GetMenuBar() const { return menuBar_; }
    CUIKWinMainFrame* GetMainFrame() const { return mainFrame_; }
    int GetTopStripHeight() const { return topStripHeight_; }
    int GetStatusBarHeight() const { return statusBarHeight_; }
    // Where the boundary was put, and where it is shown (inside a main
    // frame too low for it).
    int GetHorizontalY() const { return horizontalY_; }
    int ShownHorizontalY() const;
    int GetVerticalX() const { return verticalX_; }
    float GetVerticalRatio() const { return verticalRatio_; }
    int GetMinimumSize(SIZE* size);
    CUIKFrame* GetActiveFrame();
    void Show();
    int HideOtherFrames(CUIKFrame* frame);
    int ShowFrames(CUIKFrame* frame);
    void Hide();
    int AddWindow(CUIKWinWnd* window) override;
    int RemoveWindow(CUIKWinWnd* window) override;
    void DeactivateOtherWindows(CUIKWinWnd* window) override;
    void SetActiveFrameOf(CWnd* window) override;
    int GetBitsPerPixel();
    void ReleaseTabBars();
    void CloseFrameTabs();

private:
    CUIKEntitySet* dragSet_ = nullptr;
    BOOL dragging_ = FALSE;
    int dragHotX_ = 0;
    int dragHotY_ = 0;
    CUIKObject* dragSource_ = nullptr;
    int dragData_ = 0;
    CImageList* dragImage_ = nullptr;
    BOOL draggingStatusBar_ = FALSE;
    BOOL draggingVerticalBar_ = FALSE;
    int lastCursorX_ = 0;
    int lastCursorY_ = 0;
    CUIKWinMainFrame* mainFrame_ = nullptr;
    CUIKFrame* frame3D_ = nullptr;
    CUIKFrame* organizerFrame_ = nullptr;
    CUIKFrame* schematicFrame_ = nullptr;
    CUIKStatusBar* statusBar_ = nullptr;
    CUIKMenuBar* menuBar_ = nullptr;
    int topStripHeight_ = 15;
    int statusBarHeight_ = 23;
    float horizontalRatio_ = 0.5f;
    int horizontalY_ = -1;
    float verticalRatio_ = 0.5f;
    int verticalX_ = -1;
    CUIKDrawer* ghostDrawer_ = nullptr;
    CUIKList windows_;
};
