// Frame windows of the class library: CFrameWnd with its menu, its
// accelerator table translated before messages are dispatched, and command
// routing from the frame to the application. A frame deletes its object
// when its window goes: make frames with new.
#pragma once

#include "mfc/afxtypes.h"
#include "mfc/afxwnd.h"
#include "win/windows.h"

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;

    // A frame's window; a null class is the frame's own class (arrow cursor,
    // window-coloured background). `menuName` names a menu resource for the bar.
    using CWnd::Create;
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0);
    // A frame from the resources sharing one id: the menu, the icon, the
    // accelerator table and the title (a string, up to its first '\n'), each
    // when present.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr);
    // The frame's accelerator table, from the resources (LoadAccelerators).
    BOOL LoadAccelTable(LPCSTR name);
    BOOL LoadAccelTable(UINT id) { return LoadAccelTable(MAKEINTRESOURCEA(static_cast<WORD>(id))); }
    // Shows and raises the frame (SW_SHOW unless told otherwise).
    virtual void ActivateFrame(int cmdShow = -1);

    // Frames are drawn with a client edge unless told otherwise.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Keys become commands through the accelerator table while the frame is
    // enabled (a modal loop has not disabled it).
    BOOL PreTranslateMessage(MSG* msg) override;
    // The frame's handlers, then the application.
    BOOL OnCmdMsg(UINT id, int code) override;
    // The main frame going ends the application's message loop.
    void OnNcDestroy() override;
    void PostNcDestroy() override { delete this; }

    HACCEL m_hAccelTable = nullptr;
    static const CRect rectDefault;  // CW_USEDEFAULT position and size
};
