// Bars and the view layout.
//
// ZelkView is a container that lays out an optional tool bar along its top,
// an optional left bar along its left side and one managed window in the
// rest, and keeps them laid out when it is resized. ZelkLeftBar and
// ZelkToolBar are the plain framed panels it creates for the bars.
// ZelkPager and ZelkRebar wrap the system pager ("SysPager") and rebar
// ("ReBarWindow32") with ZelkControl colours.
#pragma once

#include "controls/ZelkControl.h"
#include "mfc/afxcmn.h"

// The frame classes' creation record; only passed through here.
class CCreateContext;

class ZELKCTL_API ZelkLeftBar : public CWnd, public ZelkControl {
public:
    ZelkLeftBar();
    ~ZelkLeftBar() override;
    // A hidden child of a plain window class, named `name`.
    virtual BOOL Create(const char* name, const RECT& rect, CWnd* parent, UINT id);

protected:
    // Back colour, framed in the border colour.
    BOOL OnEraseBkgnd(CDC* dc) override;
};

class ZELKCTL_API ZelkToolBar : public CWnd, public ZelkControl {
public:
    ZelkToolBar();
    ~ZelkToolBar() override;
    virtual BOOL Create(const char* name, const RECT& rect, CWnd* parent, UINT id);

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
};

class ZELKCTL_API ZelkPager : public CWnd, public ZelkControl {
public:
    ZelkPager();
    ~ZelkPager() override;
    // A "SysPager" window with exactly these arguments.
    virtual BOOL Create(const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        CCreateContext* context = nullptr);
};

class ZELKCTL_API ZelkRebar : public CWnd, public ZelkControl {
public:
    ZelkRebar();
    ~ZelkRebar() override;
    // A "ReBarWindow32" tool window: the style plus child, visible,
    // clip-siblings, clip-children, variable-height bands and no divider.
    virtual BOOL Create(const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        CCreateContext* context = nullptr);
};

class ZELKCTL_API ZelkView : public CWnd, public ZelkControl {
public:
    // The bars' child id.
    static constexpr UINT kBarId = 1001;

    ZelkView();
    // Deletes the bars and the managed window.
    ~ZelkView() override;

    // Showing creates the bar on first use; either way the view is laid out again.
    void ShowLeftBar(int show);
    void ShowToolBar(int show);
    int GetLeftBarSize() const { return m_leftBarSize; }
    void SetLeftBarSize(int width);
    int GetToolBarSize() const { return m_toolBarSize; }
    void SetToolBarSize(int height);
    ZelkLeftBar* GetLeftBar() const { return m_leftBar; }
    ZelkToolBar* GetToolBar() const { return m_toolBar; }
    // The view owns the window from now on, becomes its parent and lays it out.
    void SetManagedWnd(CWnd* window);
    CWnd* GetManagedWnd() const { return m_managed; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout();

    ZelkLeftBar* m_leftBar = nullptr;
    ZelkToolBar* m_toolBar = nullptr;
    CWnd* m_managed = nullptr;
    bool m_toolBarShown = false;
    bool m_leftBarShown = false;
    int m_toolBarSize = 20;
    int m_leftBarSize = 64;
};
