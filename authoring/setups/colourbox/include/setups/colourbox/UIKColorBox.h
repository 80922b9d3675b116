// CUIKColorBox: the "Color Box" panel. A field (saturation across, lightness
// upwards) for the current hue, a hue bar, a frame showing the colour being
// made, and rows of label, edit and slider for R, G, B, H, S, L with OK and
// Cancel. Every change goes at once to the owner: message 0x473 with code 0
// (the colour changed; also on Cancel after the starting colour is back),
// 1 (OK, closing) or 2 (Cancel, closing). The owner is the view set as the
// box's message hook, else the box window's parent window.
//
// One box serves one owner at a time; the owner re-targets it with
// SetOriginalColor, Show and SetColor. After OK or Cancel the box has closed
// and released itself: the owner forgets its pointer.
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "uikit/UIKDialogWindow.h"

// The owner's report codes (wParam of 0x473).
enum : WPARAM { kColorBoxChanged = 0, kColorBoxOk = 1, kColorBoxCancel = 2 };

// The conversions the box uses; all values 0..1 except the lightness, which
// exceeds 1 for light saturated colours (see RGBToHSL).
void RGBToHSL(float r, float g, float b, float* h, float* s, float* l);
void HSLToRGB(float h, float s, float l, float* r, float* g, float* b);
void HueToRGB(float h, float* r, float* g, float* b);

class CUIKColorBox : public CUIKDialogWindow {
public:
    explicit CUIKColorBox(CUIKWindow* parent);
    ~CUIKColorBox() override;

    int ReceiveNotification(CUIKNotification* notification) override;
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetOriginalColor(float r, float g, float b);
    void SetColor(float r, float g, float b);
    void SetHLS(float h, float l, float s);

    float GetRed() const { return red_; }
    float GetGreen() const { return green_; }
    float GetBlue() const { return blue_; }
    float GetHue() const { return hue_; }
    float GetSaturation() const { return saturation_; }
    float GetLightness() const { return lightness_; }
    int IsActive() const { return active_; }
    int GetDragMode() const { return dragMode_; }
    CButton* GetColorField() { return &field_; }
    CButton* GetHueBar() { return &hueBar_; }

    // Paints the field into the field button, the bar into the box window,
    // the new colour into frame 36.
    void DrawColorField();
    void DrawHueBar();
    void DrawNewColor();
    // Fills `bits` (256 rows of 256 blue, green, red triples, the bottom row
    // first) with the field of the current hue: the per-pixel work of
    // DrawColorField.
    void ComputeColorField(std::uint8_t* bits) const;
    // Closes the box's window and releases the box, without telling the
    // owner (the owner is going away).
    void Discard();

    // The process-wide tables the box builds.
    static COLORREF HueTableEntry(int index);
    static std::uint8_t ScaleTableEntry(int a, int b);

private:
    void CreateControls();
    void Tell(WPARAM code);
    void Refresh(float oldHue, float oldR, float oldG, float oldB);
    void CancelObjectDrag();
    void DragTo(POINT screen, bool testInside);
    // A press in the title bar lets go of the drag it interrupts.
    void OnLeftButtonDown();
    // OK (1) keeps the colour, Cancel (2) restores the first; both close the
    // box. False for any other button.
    bool CloseOnButton(UINT id);
    // The colour after a typed red, green, blue, hue, saturation or lightness.
    void ApplyTypedValue(UINT id);
    // The field in pixels of `bytesPerPixel` bytes (3, or 4 with the fourth 0).
    void FillField(std::uint8_t* bits, int bytesPerPixel) const;
    bool KeepField();
    void ReleaseField();

    float hue_ = 0.0f;
    float saturation_ = 0.0f;
    float lightness_ = 0.0f;
    float red_ = 0.0f;
    float green_ = 0.0f;
    float blue_ = 0.0f;
    float startRed_ = 0.0f;
    float startGreen_ = 0.0f;
    float startBlue_ = 0.0f;
    CButton hueBar_;
    CButton field_;
    // The field kept between paints in the screen's own pixel format, so
    // that a paint copies it as it stands, and made again only for a new hue.
    HBITMAP fieldBitmap_ = nullptr;
    HDC fieldDC_ = nullptr;
    std::uint8_t* fieldBits_ = nullptr;
    float fieldHue_ = -1.0f;  // the hue the kept field shows; none yet
    int active_ = 0;
    int dragMode_ = 0;
};
