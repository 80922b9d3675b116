// The 2D sprite setup's colour key: the swatch, the colour box a click on it
// opens, and the picker. The picker is a modal loop on the window system's
// queue: it waits for input, reads the keys' state after each message and
// ends on Escape or a mouse button, so that injected input drives it as a
// user's would.
#include <algorithm>
#include <cstdint>

#include "Qz2/QzSprite.h"
#include "host/GlobalHelpers.h"
#include "host/SetupLayout.h"
#include "setups/sprite2d/Sprite2DSetup.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKWindow.h"
#include "win/winmodal.h"

namespace {

// Chooses which colour of the edited sprite is transparent, from a colour box or from a pixel of
// the preview. Both ways do nothing without an edited sprite. The picker maps the cursor to an
// image pixel, shows its colour on the swatch and in a colour box that is open, and stores it in
// the sprite only when a left click ends it. The box reports through the view's message hook, so
// its colour is stored by HandleViewEvent.
bool Down(int vk) { return ::GetAsyncKeyState(vk) != 0; }

// Both loops of PickColorKey hold these messages back from dispatch, so the click or key that ends
// the picking does not also act on a control of the page.
bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

void Sprite2DSetupView::DrawSwatch() {
    if (QzSprite* s = Edited())
        DrawColourKeySwatch(colourKeyButton_, static_cast<std::uint32_t>(s->GetTransparentColor()));
}

void Sprite2DSetupView::OpenColorBox() {
    QzSprite* s = Edited();
    // One box at a time: colourBox_ stays set until HandleViewEvent hears that the box closed or
    // DeleteColorBox drops it.
    if (!s || colourBox_) return;
    const std::uint32_t key = static_cast<std::uint32_t>(s->GetTransparentColor());
    // Red, green and blue sit below the top byte in that order: 0xFF804000 gives r = 128/255, g =
    // 64/255 and b = 0.
    const float r = ((key >> 16) & 0xFF) / 255.0f, g = ((key >> 8) & 0xFF) / 255.0f, b = (key & 0xFF) / 255.0f;
    colourBox_ = new CUIKColorBox(GetWindow());
    colourBox_->SetMessageHook(this);
    colourBox_->SetOriginalColor(r, g, b);
    colourBox_->Show();
    colourBox_->SetColor(r, g, b);
}

int Sprite2DSetupView::PickColorKey() {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    HWND preview = previewButton_.GetSafeHwnd();
    if (!s || !page || !preview) return 0;
    const int width = s->GetWidth(), height = s->GetHeight();
    int pw = 0, ph = 0;
    SpritePreviewSize(width, height, &pw, &ph);
    // A sprite without an image has no pixel to pick.
    if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0) return 0;
    // Set only after the early returns, because the paths from here on all reach the matching
    // reset near the end.
    SetButtonCheck(kSpritePicker, 1);
    WinModalLoop loop(WinModalKind::Dialog, page->GetSafeHwnd(), page->GetSafeHwnd(), -1);
    int result = 0;
    // Keys held when picking starts are waited for first.
    bool cancelled = false;
    // Without this wait the click that pressed the picker button could itself end the picking.
    while (Down(VK_ESCAPE) || Down(VK_LBUTTON) || Down(VK_RBUTTON)) {
        MSG msg;
        if (loop.GetMessage(&msg) <= 0) {
            cancelled = true;
            break;
        }
        if (!IsInput(msg.message)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    RECT client{0, 0, 0, 0};
    ::GetClientRect(preview, &client);
    // A 512 by 256 image has a 256 by 128 preview; in a 256 by 256 button that gives ox = 0, oy =
    // 64 and inclusive bounds from 0,64 to 255,191.
    const int ox = (client.right - pw) / 2, oy = (client.bottom - ph) / 2;
    const RECT image{ox, oy, ox + pw - 1, oy + ph - 1};
    ::SetCapture(page->GetSafeHwnd());
    ::SetCursor(theUICursors[0] ? theUICursors[0] : theArrowCursor);
    std::uint32_t candidate = 0;
    unsigned long picked = 0;
    {
        TimePauseGuard pause;
        int lastX = -1, lastY = -1;
        bool first = true;
        while (!cancelled && result == 0) {
            POINT p{0, 0};
            ::GetCursorPos(&p);
            ::ScreenToClient(preview, &p);
            // The clamped point is used for the lookup below, so the pixel is valid even in the
            // pass where the cursor had strayed and is being moved back.
            POINT c{std::clamp<LONG>(p.x, image.left, image.right), std::clamp<LONG>(p.y, image.top, image.bottom)};
            if (c.x != p.x || c.y != p.y) {
                POINT screen = c;
                ::ClientToScreen(preview, &screen);
                ::SetCursorPos(screen.x, screen.y);
            }
            // Later tests override earlier ones: a right button wins over a left one, and a left
            // one over Escape.
            if (Down(VK_ESCAPE)) result = 1;
            if (Down(VK_LBUTTON)) result = 2;
            if (Down(VK_RBUTTON)) result = 4;
            // Scales the preview back to the image: with the 512 wide image above, c.x = 255 gives
            // 255 * 512 / 256 = 510.
            const int ix = (c.x - ox) * width / pw, iy = (c.y - oy) * height / ph;
            if (ix >= 0 && ix < width && iy >= 0 && iy < height) {
                picked = s->GetPixel(ix, iy, -1);
                candidate = ColourKeyToColorRef(static_cast<std::uint32_t>(picked));
            } else {
                picked = 0;
                candidate = 0;
            }
            if (first || ix != lastX || iy != lastY) {
                first = false;
                FillSwatch(colourKeyButton_, candidate, 0x000000);
                if (colourBox_)
                    colourBox_->SetColor(((picked >> 16) & 0xFF) / 255.0f, ((picked >> 8) & 0xFF) / 255.0f,
                                         (picked & 0xFF) / 255.0f);
            }
            lastX = ix;
            lastY = iy;
            // Leaves before waiting for another message; candidate already holds the pixel sampled
            // in this pass.
            if (result) break;
            MSG msg;
            if (loop.GetMessage(&msg) <= 0) {
                // The loop was ended from outside: as Escape.
                result = 1;
                break;
            }
            if (!IsInput(msg.message)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        if (cancelled) result = 1;
        if (result == 2) {
            const std::uint32_t rgb = candidate;
            // Swaps red and blue back from COLORREF order and sets the top byte: 0x00332211
            // becomes 0xFF112233.
            s->SetTransparentColor(0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        }
        // The loop painted candidates straight onto the swatch; this repaint shows the stored key
        // again, also after a cancel.
        if (colourKeyButton_.GetSafeHwnd()) colourKeyButton_.Invalidate(FALSE);
        if (result == 2) RedrawLayout();
        ::SetCursor(theArrowCursor);
        ::ReleaseCapture();
        SetButtonCheck(kSpritePicker, 0);
    }
    return result;
}
