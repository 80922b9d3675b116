// ZelkFunctionDrawer: plots a host-supplied y = f(x) over an x range, with
// an optional horizontal marker line (a y value) and an optional vertical
// marker line (an x value). It takes no input.
#pragma once

#include "controls/ZelkControl.h"

// The plotted function; `data` is what the host gave with it.
using ZelkFunction = float (*)(float x, void* data);

class ZELKCTL_API ZelkFunctionDrawer : public CWnd, public ZelkControl {
public:
    // Marker flags.
    static constexpr DWORD kHorizontalBarShown = 1;
    static constexpr DWORD kVerticalBarShown = 2;

    ZelkFunctionDrawer();
    ~ZelkFunctionDrawer() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Repaints (with erase) when the window exists; the other setters take
    // effect at the next paint.
    void SetFunction(ZelkFunction function, void* data);
    ZelkFunction GetFunction() const { return m_function; }
    void* GetFunctionData() const { return m_functionData; }

    // An empty range on either axis shows only the back colour and the frame.
    void SetRange(float xMin, float xMax, float yMin, float yMax);
    void GetRange(float* xMin, float* xMax, float* yMin, float* yMax) const;

    // Non-zero shows the marker, zero hides it.
    void ShowHorizontalBar(int show);
    void ShowVerticalBar(int show);
    void SetHorizontalBarPosition(float y) { m_horizontalPos = y; }
    void SetHorizontalBarColor(COLORREF color) { m_horizontalColor = color; }
    void SetVerticalBarPosition(float x) { m_verticalPos = x; }
    void SetVerticalBarColor(COLORREF color) { m_verticalColor = color; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void Draw(CDC* dc, int width, int height);

    float m_xMin = 0, m_xMax = 1, m_yMin = 0, m_yMax = 1;
    COLORREF m_verticalColor = RGB(0xFF, 0xFF, 0xFF);
    COLORREF m_horizontalColor = RGB(0xFF, 0xFF, 0xFF);
    float m_verticalPos = 0;
    float m_horizontalPos = 0;
    ZelkFunction m_function = nullptr;
    void* m_functionData = nullptr;
    DWORD m_markers = 0;
};
