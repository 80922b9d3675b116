// The colour box: conversions, its tables, its items, drawing and the owner
// protocol.
#include "setups/colourbox/UIKColorBox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "WyColor.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKSimpleControls.h"

namespace {

constexpr int kTitleHeight = 18;
constexpr int kWidth = 470;
constexpr int kHeight = 335;
constexpr UINT kFieldId = 4;
constexpr UINT kHueBarId = 5;
constexpr UINT kNewColorId = 36;
constexpr COLORREF kBlack = 0x000000;
constexpr const char* kResourcesLow = "Resources low, you should save your level & quit";

// The field: 256 x 256 pixels of 24 bits, rows of 768 bytes, or of 32 bits
// as the box keeps it, worked on sixteen or thirty-two bytes at a time.
constexpr int kFieldSide = 256;
constexpr int kFilePixelBytes = 3;  // a 24-bit field's pixels: blue, green, red
constexpr int kKeptPixelBytes = 4;  // the kept field's pixels: blue, green, red, 0
constexpr int kMaxFieldRowBytes = kKeptPixelBytes * kFieldSide;
constexpr int kFieldLanes = 16;

// One row of the field: each byte of `top` times q, cut to an integer, as
// the scale table's entries are made.
void ScaleFieldRow(const float* top, float q, std::uint8_t* row, int rowBytes) {
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(q);
    for (int i = 0; i < rowBytes; i += kFieldLanes) {
        auto part = [&](int k) { return _mm_cvttps_epi32(_mm_mul_ps(_mm_load_ps(top + i + 4 * k), scale)); };
        // The values lie in 0..255: both packs keep them as they are.
        const __m128i low = _mm_packs_epi32(part(0), part(1));
        const __m128i high = _mm_packs_epi32(part(2), part(3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(low, high));
    }
#else
    for (int i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(static_cast<int>(top[i] * q));
#endif
}

#if defined(__x86_64__)
// The same thirty-two bytes at a time, on processors with 256-bit integer
// operations (rows of 768 and 1024 bytes are multiples of 32).
__attribute__((target("avx2"))) void ScaleFieldRowWide(const float* top, float q, std::uint8_t* row, int rowBytes) {
    const __m256 scale = _mm256_set1_ps(q);
    // The packs below interleave the two 128-bit halves: this puts the
    // eight groups of four bytes back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int i = 0; i < rowBytes; i += 2 * kFieldLanes) {
        __m256i part[4];
        for (int k = 0; k < 4; ++k)
            part[k] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_load_ps(top + i + 8 * k), scale));
        const __m256i low = _mm256_packs_epi32(part[0], part[1]);
        const __m256i high = _mm256_packs_epi32(part[2], part[3]);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), bytes);
    }
}

bool HasWideOperations() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

COLORREF gHueTable[256];
// Entry [a][b] of the scale table (a scaled by b / 255) is kept at [b][a].
// The field computes its bytes with the same arithmetic rather than looking
// them up.
std::uint8_t gScaleByRow[256][256];

void BuildTables() {
    for (int i = 0; i < 256; ++i) {
        float r = 0, g = 0, b = 0;
        HueToRGB(i / 255.0f, &r, &g, &b);
        auto byte = [](float v) { return static_cast<COLORREF>(static_cast<unsigned>(v * 255.0f) & 0xFF); };
        gHueTable[i] = byte(r) | (byte(g) << 8) | (byte(b) << 16);
    }
    for (int b = 0; b < 256; ++b) {
        const float q = static_cast<float>(b) / 255.0f;
        for (int a = 0; a < 256; ++a) gScaleByRow[b][a] = static_cast<std::uint8_t>(static_cast<int>(a * q));
    }
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

constexpr const char* kRowLabels[6] = {"R:", "G:", "B:", "H:", "S:", "L:"};
constexpr const char* kRowNames[6] = {"R", "G", "B", "H", "S", "L"};

}  // namespace

// ---------------------------------------------------------------- conversions

void RGBToHSL(float r, float g, float b, float* h, float* s, float* l) {
    const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    float light = (mx + mn) * 0.5f;
    *l = light;
    if (light <= 0.0f) return;
    const float d = mx - mn;
    *s = d;
    if (d <= 0.0f) return;
    const float sat = light <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    *s = sat;
    const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    float hue;
    if (r == mx)
        hue = g == mn ? 5.0f + bc : 1.0f - gc;
    else if (g == mx)
        hue = b == mn ? 1.0f + rc : 3.0f - bc;
    else
        hue = r == mn ? 3.0f + gc : 5.0f - rc;
    // The box's lightness is where the colour stands in the field, whose
    // rows scale the column's colour by their height: the colour's brightest
    // channel. Up to half lightness (1 + s) * l is that channel; above it
    // the product runs past 1 (to 2 for a light saturated colour), off the
    // field and the 0-255 row, so the brightest channel is taken there.
    *l = light <= 0.5f ? (1.0f + sat) * light : mx;
    *h = hue * 0.16666667f;
}

namespace {

// One sextant of the hue circle (0 to 5, anything beyond as 5): each channel
// stands at the top `v`, at the bottom `m`, or between them rising (`up`)
// or falling (`down`).
void SextantToRGB(int sextant, float v, float m, float up, float down, float* r, float* g, float* b) {
    switch (sextant) {
    case 0:
        *r = v;
        *g = up;
        *b = m;
        break;
    case 1:
        *r = down;
        *g = v;
        *b = m;
        break;
    case 2:
        *r = m;
        *g = v;
        *b = up;
        break;
    case 3:
        *r = m;
        *g = down;
        *b = v;
        break;
    case 4:
        *r = up;
        *g = m;
        *b = v;
        break;
    default:
        *r = v;
        *g = m;
        *b = down;
        break;
    }
}

}  // namespace

void HSLToRGB(float h, float s, float l, float* r, float* g, float* b) {
    l = l / (1.0f + s);
    const float v = l <= 0.5f ? (1.0f + s) * l : l + s - l * s;
    if (v <= 0.0f) {
        *r = *g = *b = 0.0f;
        return;
    }
    const float m = 2.0f * l - v;
    const float sv = (v - m) / v;
    int sextant = static_cast<int>(6.0f * h);
    const float f = 6.0f * h - static_cast<float>(sextant);
    if (sextant == 6) sextant = 0;
    const float vsf = v * sv * f;
    SextantToRGB(sextant, v, m, m + vsf, v - vsf, r, g, b);
}

void HueToRGB(float h, float* r, float* g, float* b) {
    int sextant = static_cast<int>(6.0f * h);
    float f = 6.0f * h - static_cast<float>(sextant);
    if (sextant == 6) {
        sextant = 0;
        f = 0.0f;
    }
    SextantToRGB(sextant, 1, 0, f, 1 - f, r, g, b);
}

COLORREF CUIKColorBox::HueTableEntry(int index) { return index >= 0 && index < 256 ? gHueTable[index] : 0; }

std::uint8_t CUIKColorBox::ScaleTableEntry(int a, int b) {
    return a >= 0 && a < 256 && b >= 0 && b < 256 ? gScaleByRow[b][a] : 0;
}

// ---------------------------------------------------------------- the panel

CUIKColorBox::CUIKColorBox(CUIKWindow* parent) {
    const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2 - kWidth / 2;
    const int top = ::GetSystemMetrics(SM_CYSCREEN) / 2 - kHeight / 2;
    Create("Color Box", RECT{left, top, left + kWidth, top + kHeight}, parent, kTitleHeight, 0, 0xFFFFFF, 0xFFFFFF);
    SetTitleFontProperties(1);
    BuildTables();
    CreateControls();
    active_ = 1;
}

CUIKColorBox::~CUIKColorBox() { ReleaseField(); }

int CUIKColorBox::ReceiveNotification(CUIKNotification*) { return 0; }

void CUIKColorBox::CreateControls() {
    CWnd* wnd = GetWnd();
    if (!wnd || !wnd->GetSafeHwnd()) return;
    RECT c{0, 0, 0, 0};
    GetClientRect(&c);
    const int W = c.right, H = c.bottom, T = kTitleHeight;
    const COLORREF white = GetUIColor(0), grey = GetUIColor(1), mid = GetUIColor(2), dark = GetUIColor(3);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(
            AddGraphicItem("Background", CUIK_GRAPHICITEM_FRAME, RECT{0, T, W, H}, dark, 3, nullptr)))
        i->SetBackColor(kBlack);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(AddGraphicItem("Background", CUIK_GRAPHICITEM_FRAME,
                                                                RECT{10, T + 10, W - 10, H - 32}, grey, 30, nullptr))) {
        i->SetDrawBorder(1);
        i->SetBackColor(kBlack);
    }
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW;
    field_.Create("Preview", kStyle, RECT{20, T + 20, 277, T + 277}, wnd, kFieldId);
    hueBar_.Create("HueBar", kStyle, RECT{290, T + 20, 312, T + 277}, wnd, kHueBarId);
    if (auto* i = dynamic_cast<CUIKGraphicItem*>(AddGraphicItem(
            "New Color Frame", CUIK_GRAPHICITEM_FRAME, RECT{320, T + 20, 370, T + 60}, white, kNewColorId, nullptr))) {
        i->SetDrawBorder(1);
        i->SetBackColor(kBlack);
    }
    struct Button {
        const char* name;
        UINT id;
        RECT rect;
        UINT bitmaps[5];
    };
    const Button buttons[] = {{"OK", 1, RECT{W - 53, H - 28, W - 10, H - 5}, {655, 657, 656, 656, 655}},
                              {"Cancel", 2, RECT{W - 133, H - 28, W - 70, H - 5}, {652, 654, 653, 653, 652}}};
    for (const Button& b : buttons)
        if (auto* button = dynamic_cast<CUIKButton*>(
                AddGraphicItem(b.name, CUIK_GRAPHICITEM_BUTTON, b.rect, mid, b.id, nullptr))) {
            button->SetButtonStyle(CUIK_BUTTON_HOTBITMAP);
            button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], b.bitmaps[4]);
        }
    for (int i = 0; i < 6; ++i) {
        const int y = T + 20 + 34 * i + (i >= 3 ? 15 : 0);
        const UINT base = static_cast<UINT>(3 * i);
        if (auto* label = dynamic_cast<CUIKGraphicItem*>(AddGraphicItem(
                kRowLabels[i], CUIK_GRAPHICITEM_TEXT, RECT{330, y + 40, 350, y + 60}, kBlack, 6 + base, nullptr))) {
            label->SetTextColor(kBlack);
            label->SetBackColor(grey);
            label->SetFontProperties(1);
        }
        auto* edit = dynamic_cast<CUIKEdit*>(AddGraphicItem(kRowNames[i], CUIK_GRAPHICITEM_EDIT,
                                                            RECT{370, y + 43, 400, y + 56}, kBlack, 8 + base, nullptr));
        if (edit) {
            edit->SetColors(grey, kBlack, grey, grey, kBlack);
            edit->SetFontProperties(1);
            edit->SetText(kRowNames[i]);
        }
        char name[16];
        std::snprintf(name, sizeof name, "%s Slider", kRowNames[i]);
        auto* slider = dynamic_cast<CUIKSlider*>(
            AddGraphicItem(name, CUIK_GRAPHICITEM_SLIDER, RECT{335, y + 58, 440, y + 76}, mid, 7 + base, nullptr));
        if (slider) {
            slider->SetColors(grey, mid, grey, kBlack, kBlack);
            slider->SetRange(0.0f, 255.0f, 255);
        }
        if (slider && edit) {
            slider->SetAttachedControl(edit);
            edit->SetAttachedControl(slider);
        }
    }
}

void CUIKColorBox::SetOriginalColor(float r, float g, float b) {
    startRed_ = r;
    startGreen_ = g;
    startBlue_ = b;
}

void CUIKColorBox::SetColor(float r, float g, float b) {
    const float oldHue = hue_, oldR = red_, oldG = green_, oldB = blue_;
    red_ = Clamp01(r);
    green_ = Clamp01(g);
    blue_ = Clamp01(b);
    RGBToHSL(red_, green_, blue_, &hue_, &saturation_, &lightness_);
    Refresh(oldHue, oldR, oldG, oldB);
}

void CUIKColorBox::SetHLS(float h, float l, float s) {
    const float oldHue = hue_, oldR = red_, oldG = green_, oldB = blue_;
    hue_ = Clamp01(h);
    lightness_ = Clamp01(l);
    saturation_ = Clamp01(s);
    HSLToRGB(hue_, saturation_, lightness_, &red_, &green_, &blue_);
    Refresh(oldHue, oldR, oldG, oldB);
}

void CUIKColorBox::Refresh(float oldHue, float oldR, float oldG, float oldB) {
    // The box's own paint still due (it was just shown) covers its fields,
    // which do not clip it: it is done first, so that the rows written
    // below show on top of it.
    if (CWnd* wnd = GetWnd(); wnd && wnd->GetSafeHwnd()) ::UpdateWindow(wnd->GetSafeHwnd());
    // Rows in the order R, G, B, H, L, S.
    const std::pair<int, float> rows[] = {{0, red_}, {1, green_},     {2, blue_},
                                          {3, hue_}, {5, lightness_}, {4, saturation_}};
    for (const auto& [row, value] : rows) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value * 255.0f));
        if (auto* edit = dynamic_cast<CUIKEdit*>(GetControl(static_cast<UINT>(8 + 3 * row)))) edit->SetText(text);
        if (auto* slider = dynamic_cast<CUIKSlider*>(GetControl(static_cast<UINT>(7 + 3 * row))))
            slider->SetPos(value * 255.0f);
    }
    if (hue_ != oldHue) DrawHueBar();
    DrawColorField();
    DrawNewColor();
    if (red_ != oldR || green_ != oldG || blue_ != oldB) Tell(kColorBoxChanged);
}

void CUIKColorBox::Tell(WPARAM code) {
    if (CUIKMessageHook* owner = GetMessageHook()) {
        owner->HandleWindowMessage(this, CUIKWM_VALIDATE, code, 0);
        return;
    }
    CWnd* wnd = GetWnd();
    HWND parent = wnd && wnd->GetSafeHwnd() ? ::GetParent(wnd->GetSafeHwnd()) : nullptr;
    if (!parent && wnd && wnd->GetSafeHwnd()) parent = ::GetWindow(wnd->GetSafeHwnd(), GW_OWNER);
    if (parent) ::SendMessage(parent, CUIKWM_VALIDATE, code, 0);
}

void CUIKColorBox::ComputeColorField(std::uint8_t* bits) const { FillField(bits, kFilePixelBytes); }

void CUIKColorBox::FillField(std::uint8_t* bits, int bytesPerPixel) const {
    float cr = 0, cg = 0, cb = 0;
    HueToRGB(hue_, &cr, &cg, &cb);
    cr *= 255.0f;
    cg *= 255.0f;
    cb *= 255.0f;
    // One row of the field before scaling, as floats in pixel order (blue,
    // green, red, and a 0 in a fourth byte): column x holds its colour, from
    // white (x 0) to the pure hue.
    const int rowBytes = bytesPerPixel * kFieldSide;
    alignas(2 * kFieldLanes * sizeof(float)) float top[kMaxFieldRowBytes] = {};
    for (int x = 0; x < kFieldSide; ++x) {
        const float t = static_cast<float>(x) / 255.0f;
        float* px = top + bytesPerPixel * x;
        px[0] = static_cast<float>(static_cast<std::uint8_t>(255 + static_cast<int>((cb - 255.0f) * t)));
        px[1] = static_cast<float>(static_cast<std::uint8_t>(255 + static_cast<int>((cg - 255.0f) * t)));
        px[2] = static_cast<float>(static_cast<std::uint8_t>(255 + static_cast<int>((cr - 255.0f) * t)));
    }
    // Row y scales each byte by y / 255 (row 0, the bottom line, is black)
    // with the scale table's own arithmetic, a float product cut to an
    // integer, sixteen or thirty-two bytes at a time where the processor
    // allows.
#if defined(__x86_64__)
    if (rowBytes % (2 * kFieldLanes) == 0 && HasWideOperations()) {
        for (int y = 0; y < kFieldSide; ++y)
            ScaleFieldRowWide(top, static_cast<float>(y) / 255.0f, bits + rowBytes * y, rowBytes);
        return;
    }
#endif
    for (int y = 0; y < kFieldSide; ++y)
        ScaleFieldRow(top, static_cast<float>(y) / 255.0f, bits + rowBytes * y, rowBytes);
}

// The kept field's section, 32 bits a pixel as the screen holds them, and a
// memory context it stays selected into.
bool CUIKColorBox::KeepField() {
    if (fieldDC_) return true;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kFieldSide;
    info.bmiHeader.biHeight = kFieldSide;  // the bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8 * kKeptPixelBytes;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    fieldBitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    fieldDC_ = fieldBitmap_ && bits ? ::CreateCompatibleDC(nullptr) : nullptr;
    if (!fieldDC_) {
        ReleaseField();
        return false;
    }
    ::SelectObject(fieldDC_, fieldBitmap_);
    fieldBits_ = static_cast<std::uint8_t*>(bits);
    fieldHue_ = -1.0f;
    return true;
}

void CUIKColorBox::ReleaseField() {
    if (fieldDC_) ::DeleteDC(fieldDC_);
    if (fieldBitmap_) ::DeleteObject(fieldBitmap_);
    fieldDC_ = nullptr;
    fieldBitmap_ = nullptr;
    fieldBits_ = nullptr;
}

void CUIKColorBox::DrawColorField() {
    HWND h = field_.GetSafeHwnd();
    if (!h) return;
    HDC dc = ::GetDC(h);
    if (!dc) return;
    RECT client{0, 0, 0, 0};
    ::GetClientRect(h, &client);
    // The crosshair's pixels are turned to their opposite colour. Those on
    // the field are turned in the kept field for the copy and back after it;
    // others (the pointer near an edge) on the window.
    const int cx = static_cast<int>(saturation_ * 255.0f) + 1;
    const int cy = 256 - static_cast<int>(lightness_ * 255.0f);
    POINT marks[16];
    for (int k = 0; k < 4; ++k) {
        marks[4 * k] = POINT{cx, cy + 3 + k};
        marks[4 * k + 1] = POINT{cx, cy - 3 - k};
        marks[4 * k + 2] = POINT{cx + 3 + k, cy};
        marks[4 * k + 3] = POINT{cx - 3 - k, cy};
    }
    auto shown = [&](POINT p) { return p.x > 0 && p.x < client.right && p.y > 0 && p.y < client.bottom; };
    const bool kept = KeepField();
    auto keptPixel = [&](POINT p) -> std::uint32_t* {
        if (!kept || p.x > kFieldSide || p.y > kFieldSide) return nullptr;
        auto* pixels = reinterpret_cast<std::uint32_t*>(fieldBits_);
        return pixels + (kFieldSide - p.y) * kFieldSide + (p.x - 1);  // the bottom row first
    };
    auto turnKept = [&] {
        for (POINT p : marks)
            if (std::uint32_t* px = shown(p) ? keptPixel(p) : nullptr) *px ^= 0xFFFFFFu;
    };
    if (kept) {
        // A drag in the field moves the crosshair only: the field stays.
        if (hue_ != fieldHue_) {
            FillField(fieldBits_, kKeptPixelBytes);
            fieldHue_ = hue_;
        }
        turnKept();
        ::BitBlt(dc, 1, 1, kFieldSide, kFieldSide, fieldDC_, 0, 0, SRCCOPY);
        turnKept();
    }
    for (POINT p : marks) {
        if (!shown(p) || keptPixel(p)) continue;
        const COLORREF c = ::GetPixel(dc, p.x, p.y);
        ::SetPixel(dc, p.x, p.y, ~c & 0xFFFFFF);
    }
    HBRUSH black = ::CreateSolidBrush(kBlack);
    const RECT lines[4] = {{0, 0, client.right, 1},
                           {0, client.bottom, client.right, client.bottom + 1},
                           {0, 0, 1, client.bottom},
                           {client.right, 0, client.right + 1, client.bottom}};
    for (const RECT& r : lines) ::FillRect(dc, &r, black);
    ::DeleteObject(black);
    ::ReleaseDC(h, dc);
}

void CUIKColorBox::DrawHueBar() {
    CWnd* wnd = GetWnd();
    if (!wnd || !wnd->GetSafeHwnd() || !hueBar_.GetSafeHwnd()) return;
    RECT r;
    hueBar_.GetWindowRect(&r);
    wnd->ScreenToClient(&r);
    CDC* dc = wnd->GetDC();
    if (!dc) return;
    const int W = r.right - r.left;
    for (int i = 0; i < 256; ++i) dc->FillSolidRect(r.left + 1, r.top + 1 + i, W - 1, 1, gHueTable[i]);
    dc->FillSolidRect(r.left, r.top + static_cast<int>(hue_ * 255.0f), W, 1, kBlack);
    dc->FillSolidRect(r.left, r.top, W, 1, kBlack);
    dc->FillSolidRect(r.left, r.bottom, W, 1, kBlack);
    dc->FillSolidRect(r.left, r.top, 1, r.bottom - r.top, kBlack);
    dc->FillSolidRect(r.right, r.top, 1, r.bottom - r.top, kBlack);
    wnd->ReleaseDC(dc);
}

void CUIKColorBox::DrawNewColor() {
    // Red lands in the low byte: the packer takes blue first.
    const COLORREF color = RGBAFTOCOLOR(blue_, green_, red_, 0.0f) & 0xFFFFFF;
    CUIKGraphicItem* item = GetGraphicItem(kNewColorId);
    if (!item) return;
    item->SetColor(color);
    CWnd* wnd = GetWnd();
    CDC* dc = wnd && wnd->GetSafeHwnd() ? wnd->GetDC() : nullptr;
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    item->Draw(dc);
    wnd->ReleaseDC(dc);
}

void CUIKColorBox::CancelObjectDrag() {
    if (CUIKMainWindow* main = GetHost()->GetMainWindow()) main->EndDrag(nullptr, nullptr, nullptr);
}

void CUIKColorBox::DragTo(POINT p, bool testInside) {
    auto inner = [](CButton& b, RECT* r) {
        if (!b.GetSafeHwnd()) return false;
        b.GetWindowRect(r);
        ::InflateRect(r, -1, -1);
        return true;
    };
    auto inside = [](const RECT& r, POINT q) {
        return q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom;
    };
    RECT f{}, hb{};
    const bool haveField = inner(field_, &f), haveBar = inner(hueBar_, &hb);
    if (dragMode_ == 1 || (testInside && haveField && inside(f, p))) {
        SetHLS(hue_, 1.0f - (p.y - f.top) / 255.0f, (p.x - f.left) / 255.0f);
        if (testInside) dragMode_ = 1;
    } else if (dragMode_ == 2 || (testInside && haveBar && inside(hb, p))) {
        SetHLS((p.y - hb.top) / 255.0f, lightness_, saturation_);
        if (testInside) dragMode_ = 2;
    } else {
        return;
    }
    if (testInside && GetWnd()) GetWnd()->SetCapture();
}

void CUIKColorBox::OnLeftButtonDown() {
    POINT p{0, 0};
    ::GetCursorPos(&p);
    const int before = dragMode_;
    dragMode_ = 0;
    DragTo(p, true);
    if (dragMode_ || !before) return;
    POINT client = p;
    if (GetWnd()) GetWnd()->ScreenToClient(&client);
    if (client.y <= kTitleHeight) {
        ::ReleaseCapture();
    } else {
        dragMode_ = before;
    }
}

bool CUIKColorBox::CloseOnButton(UINT id) {
    if (id != 1 && id != 2) return false;
    active_ = 0;
    if (id == 1) {
        Tell(kColorBoxOk);
    } else {
        red_ = startRed_;
        green_ = startGreen_;
        blue_ = startBlue_;
        Tell(kColorBoxChanged);
        Tell(kColorBoxCancel);
    }
    SetMessageHook(nullptr);
    Close();
    return true;
}

void CUIKColorBox::ApplyTypedValue(UINT id) {
    auto* edit = dynamic_cast<CUIKEdit*>(GetControl(id));
    if (!edit) return;
    CString text;
    edit->GetText(&text);
    // A number beyond either end, an infinity included, is clamped as any
    // other; "nan" names no number and counts as 0, as other text that is no
    // number does (fmax passes over a NaN). Clamped here, before the float.
    const double typed = std::atof(text.GetString());
    const float v = static_cast<float>(std::fmin(std::fmax(typed / 255.0, 0.0), 1.0));
    switch (id) {
    case 8:
        SetColor(v, green_, blue_);
        break;
    case 11:
        SetColor(red_, v, blue_);
        break;
    case 14:
        SetColor(red_, green_, v);
        break;
    case 17:
        SetHLS(v, lightness_, saturation_);
        break;
    case 20:
        SetHLS(hue_, lightness_, v);
        break;
    case 23:
        SetHLS(hue_, v, saturation_);
        break;
    default:
        break;
    }
}

LRESULT CUIKColorBox::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!active_) return -1;
    switch (message) {
    case WM_DRAWITEM:
        if (wParam == kFieldId) {
            DrawColorField();
            return 1;
        }
        if (wParam == kHueBarId) {
            DrawHueBar();
            return 1;
        }
        // The OK and Cancel buttons draw themselves, from the first paint on.
        return -1;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && nm->code == NM_CUSTOMDRAW && nm->hwndFrom)
            return ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
        break;
    }
    case WM_LBUTTONDOWN:
        OnLeftButtonDown();
        break;
    case WM_MOUSEMOVE:
        if (dragMode_) {
            POINT p{0, 0};
            ::GetCursorPos(&p);
            DragTo(p, false);
        }
        break;
    case WM_LBUTTONUP:
        ::ReleaseCapture();
        dragMode_ = 0;
        CancelObjectDrag();
        break;
    case CUIKWM_CLICK:
        CancelObjectDrag();
        break;
    case WM_COMMAND:
        if (CloseOnButton(LOWORD(wParam))) return -1;
        break;
    case CUIKWM_VALIDATE:
        if (const UINT id = LOWORD(wParam)) ApplyTypedValue(id);
        break;
    default:
        break;
    }
    if (message != WM_MOUSEMOVE && !dragMode_) {
        const LRESULT r = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
        if (r != -1) return r;
    }
    return -1;
}

void CUIKColorBox::Discard() {
    active_ = 0;
    ReleaseField();
    SetMessageHook(nullptr);
    Close();
}
