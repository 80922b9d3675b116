// The snapshot buffer: 36 slots of 52 x 40 pictures taken of the 3D layout
// view or of any 104 x 80 area of the screen, loaded from and saved to BMP
// files, deleted, and dragged out as a "Bitmap" entity.
//
// CUIKSnapShotEditor ("SnapShots Editor", UI class 0xC0000091) keeps the
// slots in an image list; it has no views and writes nothing into
// compositions. CUIKSnapShotWindow is the "SnapShot Buffer" panel that
// shows them and offers the commands.
#pragma once

#include <cstdint>
#include <functional>

#include "Qz2/QzTypes.h"
#include "mfc/afxctl_bars.h"
#include "uikit/UIKDialogWindow.h"
#include "uikit/UIKEditor.h"
#include "win/wingdi.h"

class CBitmap;
class CUIKListCtrl;
class CUIKPopupMenu;

constexpr std::uint32_t UIK_CLASS_SNAPSHOTEDITOR = 0xC0000091;
constexpr QzGUID kUIKSnapShotEditorGuid{0x558157ED, 0x0F5564EF};

namespace layout3d {

constexpr int kSnapShotSlots = 36;
constexpr int kSnapShotWidth = 52;
constexpr int kSnapShotHeight = 40;

// The picture of a whole W x H area: each output pixel averages four bases
// spread over the area, each base five samples around it (the centre
// counted four times); `read`(x, y) answers a COLORREF, CLR_INVALID where
// the area cannot be seen, which counts as white.
template <class Read>
void ReduceArea(int W, int H, Read read, COLORREF out[kSnapShotWidth * kSnapShotHeight]) {
    auto channels = [](COLORREF c, int* rgb) {
        if (c == CLR_INVALID) c = 0xFFFFFF;
        rgb[0] += static_cast<int>(c & 0xFF);
        rgb[1] += static_cast<int>((c >> 8) & 0xFF);
        rgb[2] += static_cast<int>((c >> 16) & 0xFF);
    };
    for (int j = 0; j < kSnapShotHeight; ++j) {
        const int y0 = (2 * j * H) / 80, y1 = ((2 * j + 1) * H) / 80;
        for (int i = 0; i < kSnapShotWidth; ++i) {
            const int x0 = (2 * i * W) / 104, x1 = ((2 * i + 1) * W) / 104;
            const int bases[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            int total[3] = {0, 0, 0};
            for (const auto& b : bases) {
                int sum[3] = {0, 0, 0};
                const int bx = b[0], by = b[1];
                channels(read(bx, by), sum);
                channels(read(bx + 2, by + 2), sum);
                channels(read(bx, by + 2), sum);
                channels(read(bx + 2, by), sum);
                int centre[3] = {0, 0, 0};
                channels(read(bx + 1, by + 1), centre);
                for (int k = 0; k < 3; ++k) total[k] += (sum[k] + 4 * centre[k]) >> 3;
            }
            out[j * kSnapShotWidth + i] =
                static_cast<COLORREF>((total[0] >> 2) | ((total[1] >> 2) << 8) | ((total[2] >> 2) << 16));
        }
    }
}

}  // namespace layout3d

class CUIKSnapShotEditor : public CUIKEditor {
public:
    CUIKSnapShotEditor(CUIKEntitySet* set = nullptr, CUIKWindow* window = nullptr);
    ~CUIKSnapShotEditor() override;

    int ReceiveNotification(CUIKNotification*) override { return 0; }
    CUIKView* CreateView(CUIKString) override { return nullptr; }

    // Copies the picture into the slot when it is in 0..35 and free, else
    // into the lowest free slot; nothing when none is free or no image.
    void AddSnapShot(CBitmap* image, int slot);
    int IsSlotUsed(int slot) const;
    int GetFreeSlot() const;
    void RemoveSnapShot(int slot);
    int GetSnapShotCount();
    CImageList* GetImageList() { return &m_imageList; }
    // A picture of a whole client area (from 0, 0), or of the 104 x 80
    // area at (x, y) halved, stored in the lowest free slot: 1 when stored;
    // with every slot used "No more room for Snapshots" and 0.
    int TakeSnapShots(HDC source, RECT* area);
    int TakeSnapShotsSized(HDC source, int x, int y);
    // The slot's picture as 52 x 40 COLORREFs, read back from the list.
    bool GetSlotPicture(int slot, COLORREF out[layout3d::kSnapShotWidth * layout3d::kSnapShotHeight]);
    // The picture of a slot as a new bitmap (the caller owns it).
    CBitmap* CopySlotBitmap(int slot);

    // The snapshot editor the application keeps (the last one made).
    static CUIKSnapShotEditor* GetCurrent();

    int m_slotUsed[layout3d::kSnapShotSlots] = {};

private:
    // Stores the picture in the lowest free slot; `trace` names the
    // capture in the debugger's output when no bitmap could be made.
    int StorePicture(const COLORREF* pixels, const char* trace);
    CImageList m_imageList;
};

class CUIKSnapShotWindow : public CUIKDialogWindow {
public:
    explicit CUIKSnapShotWindow(CUIKWindow* parent);
    ~CUIKSnapShotWindow() override;

    int ReceiveNotification(CUIKNotification*) override { return 0; }
    LRESULT HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The commands.
    void TakeSnapShot();
    void CaptureSnapShot();
    void DeleteSelectedSnapShots();
    void RefreshList();
    void BeginSnapShotDrag(UINT controlId);
    void ShowContextMenu(int slot);
    void SaveSnapShot(int slot);
    void LoadSnapShot(int slot);
    void EndForeignDrag();

    int IsOpen() const { return m_panelOpen; }
    CUIKListCtrl* GetList() const { return m_list; }
    CUIKPopupMenu* GetMenu() const { return m_menu; }

    int m_panelOpen = 0;
    int m_clickedSlot = -1;

private:
    void CreateControls();
    void ClosePanel();
    void ReleaseButton(UINT button);

    CUIKListCtrl* m_list = nullptr;
    bool m_ownsList = false;
    CUIKPopupMenu* m_menu = nullptr;
};
