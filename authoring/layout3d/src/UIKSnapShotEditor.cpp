// The snapshot buffer and its panel.
#include "layout3d/UIKSnapShotEditor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "UIK3DToolCommon.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "mfc/afxgdi.h"
#include "pixafel/Pixafel.h"
#include "sys/debugout.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKListCtrl.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKPopupMenu.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/winmodal.h"
#include "win/winuser.h"

using namespace layout3d;

namespace {

// Resource id passed to GetUIBitmap for the picture an empty slot shows. WithEmptySlotPicture has
// a grey fallback for when that lookup answers null.
constexpr UINT kEmptySlotBitmap = 929;
constexpr int kTitleBarHeight = 18;
// The list, button and menu ids come back through HandleMessage: the list's as idFrom of
// WM_NOTIFY, the buttons' and menu items' as the low word of WM_COMMAND. Buttons and menu items
// share one switch there, so their values must stay distinct.
constexpr UINT kShotListId = 5;
constexpr UINT kTakeButton = 6;
constexpr UINT kCaptureButton = 8;
constexpr UINT kOkButton = 2;
constexpr UINT kMenuDelete = 261, kMenuSave = 262, kMenuLoad = 263;
constexpr UINT kButtonReleased = 1130;

// The editor constructed last, or null. It is a plain pointer that owns nothing; the panel's
// methods fetch it through GetCurrent at each call, so most of them test it for null first.
CUIKSnapShotEditor* gCurrent = nullptr;

CUIKEditor* MakeSnapShotEditor() { return new CUIKSnapShotEditor; }
// A namespace-scope object, so its constructor runs during static initialisation and hands over
// the name and the factory without any explicit call.
CUIKEditorRegistration gRegistration("SnapShots Editor", MakeSnapShotEditor);

// A 52 x 40 colour bitmap of the pixels (COLORREFs), whatever the depth
// of the context it was taken from; `trace` names the capture that could
// not make it, in the debugger's output.
HBITMAP PictureBitmap(const COLORREF* pixels, const char* trace = nullptr) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSnapShotWidth;
    // A negative height makes the section top-down, so word 0 is the top left pixel and the rows
    // follow in the same order as in the pixels array. With a positive height the picture would
    // come out upside down.
    info.bmiHeader.biHeight = -kSnapShotHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // No device context is needed because DIB_RGB_COLORS takes nothing from a palette. The caller
    // owns the handle returned; in this code it is attached to a CBitmap.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        // The picture cannot be made: nothing is stored.
        if (trace) ::OutputDebugStringA(trace);
        if (bitmap) ::DeleteObject(bitmap);
        return nullptr;
    }
    auto* row = static_cast<std::uint32_t*>(bits);
    // One running index serves both arrays because 32-bit rows need no padding: 52 words are 208
    // bytes, already a multiple of four. A 24-bit format would need a stride here.
    for (int i = 0; i < kSnapShotWidth * kSnapShotHeight; ++i) {
        // For example the COLORREF 0x00112233 has red 0x33, green 0x22 and blue 0x11, and is
        // stored as the word 0x00332211.
        const COLORREF c = pixels[i];
        // DIB words are 0x00RRGGBB; COLORREFs hold red in the low byte.
        row[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    return bitmap;
}

// Reads a picture's pixels as GetPixel answers them, a few rows at a time:
// the rows a read falls in are taken out in 32 bits once, straight from a
// memory context's bitmap or else through one blit into a bitmap of the
// source's kind, and the pixels are read from there. It serves a context
// whose visible area is one rectangle in plain pixel units; Ready() says so.
class RowBandReader {
public:
    // Every early return leaves pixels_ empty, which is what makes Ready answer false; the caller
    // must then read the source some other way. The source context is only borrowed and must
    // outlive the reader.
    RowBandReader(HDC source, int width) : source_(source) {
        RECT box{0, 0, 0, 0};
        // Logical and device units agree in MM_TEXT, apart from the origins. An empty or complex
        // clip region, or an error, is refused too, since one rectangle could not tell which
        // pixels are visible.
        if (::GetMapMode(source) != MM_TEXT || ::GetClipBox(source, &box) != SIMPLEREGION) return;
        // A section in another format is converted whole at every blit or
        // row taken out of it: GetPixel reads it faster.
        BITMAP selected{};
        if (HGDIOBJ bitmap = ::GetCurrentObject(source, OBJ_BITMAP);
            bitmap && ::GetObject(bitmap, sizeof selected, &selected) && selected.bmBits && selected.bmBitsPixel != 32)
            return;
        box_ = box;
        // Only the columns up to the width are ever read.
        left_ = std::max<int>(box.left, 0);
        // Columns at or past the width are treated as not visible, so ReduceRows counts them as
        // white. With W = 104 the last output column taps 103, 104 and 105, and the last two of
        // these are white.
        right_ = std::min<int>(box.right, width);
        if (right_ <= left_) return;
        // The height is that of the blit bitmap, 18 rows, unless ReadsBitmapOf accepts the source
        // and replaces it with the height of the source's own bitmap. That call compares against
        // right_, so right_ must be set before it.
        int height = kRowsPerBand * kBands;
        if (!ReadsBitmapOf(source, &height)) {
            band_ = ::CreateCompatibleBitmap(source, right_ - left_, height);
            memory_ = band_ ? ::CreateCompatibleDC(source) : nullptr;
            // A failure here leaves the reader not ready. band_ may already exist at this point,
            // which is why the destructor deletes it separately from memory_.
            if (!memory_) return;
            old_ = ::SelectObject(memory_, band_);
            from_ = band_;
            // The blit copies from the first visible column on, so a band's word 0 is column
            // left_. When rows come straight from the source's bitmap they start at column 0, and
            // first_ keeps its initial 0.
            first_ = left_;
        }
        info_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info_.bmiHeader.biWidth = right_ - first_;
        info_.bmiHeader.biHeight = -height;  // top-down: scan line n is row n
        info_.bmiHeader.biPlanes = 1;
        info_.bmiHeader.biBitCount = 32;
        info_.bmiHeader.biCompression = BI_RGB;
        // Sized last, since a non-empty buffer is the sign of readiness. It must not be resized
        // afterwards: rows_ holds pointers into it.
        pixels_.resize(static_cast<std::size_t>(right_ - first_) * kRowsPerBand * kBands);
        rows_.assign(static_cast<std::size_t>(box.bottom - box.top), nullptr);
    }
    // The old bitmap is selected back first, because a bitmap cannot be deleted while it is
    // selected into a context. from_ is not deleted: it is either band_ itself or the source's own
    // bitmap.
    ~RowBandReader() {
        if (memory_) {
            ::SelectObject(memory_, old_);
            ::DeleteDC(memory_);
        }
        if (band_) ::DeleteObject(band_);
    }
    // A copy would delete the same GDI handles a second time, and its row pointers would still
    // lead into the first reader's buffer.
    RowBandReader(const RowBandReader&) = delete;
    RowBandReader& operator=(const RowBandReader&) = delete;

    bool Ready() const { return !pixels_.empty(); }

    // Row y's words (0x00RRGGBB), column x at [x - First()]; null outside the
    // visible area. Valid until kBands more bands are loaded.
    const std::uint32_t* Row(int y) {
        // Rows are numbered in the source's coordinates, while rows_ starts at the top of the clip
        // box. With box_.top = 10, row 12 is entry 2.
        if (y < box_.top || y >= box_.bottom) return nullptr;
        const std::uint32_t* row = rows_[static_cast<std::size_t>(y - box_.top)];
        return row ? row : Load(y);
    }
    int First() const { return first_; }
    // Whether column x lies in the visible area.
    bool Shows(int x) const { return x >= left_ && x < right_; }

private:
    // The filter reads three rows at each of two lines at a time: a line
    // loads at most two bands, so that an output row loads at most four
    // while it holds the rows it took, and six bands, reused oldest first,
    // keep every row it took until it is done.
    static constexpr int kRowsPerBand = 3;
    static constexpr int kBands = 6;

    // A memory context drawing at its bitmap's own pixels: the rows are
    // taken from that bitmap (of `height` rows) with no blit.
    bool ReadsBitmapOf(HDC source, int* height) {
        // With both origins at zero, and MM_TEXT already checked by the constructor, pixel (x, y)
        // of the context is pixel (x, y) of its bitmap. Any offset would make GetDIBits take the
        // wrong rows.
        POINT viewport{0, 0}, window{0, 0};
        if (::GetObjectType(source) != OBJ_MEMDC || !::GetViewportOrgEx(source, &viewport) ||
            !::GetWindowOrgEx(source, &window) || viewport.x || viewport.y || window.x || window.y)
            return false;
        auto* bitmap = static_cast<HBITMAP>(::GetCurrentObject(source, OBJ_BITMAP));
        BITMAP bm{};
        // The bitmap must reach the last column to be read. The height is written only on success,
        // so a refusal leaves the caller's 18 rows for the blit.
        if (!bitmap || !::GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth < right_) return false;
        from_ = bitmap;
        *height = bm.bmHeight;
        return true;
    }

    // Copies the rows from y into the band loaded longest ago; answers row
    // y. Kept out of line, so that Row stays small enough to be inlined.
    [[gnu::noinline]] const std::uint32_t* Load(int y) {
        // Bands are replaced in turn, 0 to 5 and round again, whichever row is asked for. A
        // pointer from Row therefore goes stale once its band's turn comes back.
        const int band = next_;
        next_ = (next_ + 1) % kBands;
        const std::size_t width = static_cast<std::size_t>(right_ - first_);
        std::uint32_t* first = pixels_.data() + static_cast<std::size_t>(band * kRowsPerBand) * width;
        // The rows the band held are no longer at hand.
        for (int k = 0; k < kRowsPerBand; ++k) {
            const std::size_t held = static_cast<std::size_t>(held_[band] + k);
            // Bands can overlap, so an entry is cleared only if it still points into this band. If
            // one band holds rows 5 to 7 and a later one loads 4 to 6, rows 5 and 6 already point
            // to the later band, and reusing the first clears just row 7. The size test covers a
            // band that ran past the bottom.
            if (held_[band] >= 0 && held < rows_.size() && rows_[held] == first + k * width) rows_[held] = nullptr;
        }
        held_[band] = y - box_.top;
        // A band starting near the bottom takes fewer than three rows, which keeps the writes to
        // rows_ inside the visible area.
        const int rows = std::min(kRowsPerBand, static_cast<int>(box_.bottom) - y);
        for (int k = 0; k < rows; ++k) rows_[static_cast<std::size_t>(y + k - box_.top)] = first + k * width;
        int scan = y;
        if (memory_) {
            ::BitBlt(memory_, 0, band * kRowsPerBand, right_ - left_, rows, source_, left_, y, SRCCOPY);
            scan = band * kRowsPerBand;
        }
        ::GetDIBits(memory_ ? memory_ : source_, from_, static_cast<UINT>(scan), static_cast<UINT>(rows), first, &info_,
                    DIB_RGB_COLORS);
        return first;
    }

    HDC source_;
    RECT box_{0, 0, 0, 0};
    int left_ = 0, right_ = 0;
    int first_ = 0;           // the column of the bands' first pixel
    HBITMAP from_ = nullptr;  // the bitmap the rows are taken from
    HBITMAP band_ = nullptr;  // the blit's bitmap, when there is one
    HDC memory_ = nullptr;
    HGDIOBJ old_ = nullptr;
    BITMAPINFO info_{};
    std::vector<std::uint32_t> pixels_;
    // Each row of the visible area: where a band holds it, or null.
    std::vector<const std::uint32_t*> rows_;
    int held_[kBands] = {-1, -1};  // each band's first row in rows_; -1 none
    int next_ = 0;
};

// ReduceArea over the rows taken out: the same taps and sums, each sample
// read from its row's word rather than asked for one by one.
void ReduceRows(RowBandReader& bands, int W, int H, COLORREF* out) {
    constexpr int kWhite = 0xFF;  // a sample outside the picture counts as white
    for (int j = 0; j < kSnapShotHeight; ++j) {
        // The integer division picks the top row of each tap. With H = 600 and j = 1 the lines are
        // 1200 / 80 = 15 and 1800 / 80 = 22, so rows 15 to 17 and 22 to 24 are read.
        const int lines[2] = {(2 * j * H) / 80, ((2 * j + 1) * H) / 80};
        const std::uint32_t* rows[2][3];
        for (int l = 0; l < 2; ++l)
            for (int k = 0; k < 3; ++k) rows[l][k] = bands.Row(lines[l] + k);
        auto add = [&bands](const std::uint32_t* row, int x, int* rgb) {
            // White stands in for a row outside the visible area, where Row answered null, and for
            // a column outside it. The test must come before the indexing, since a band has no
            // word for such a column.
            if (!row || !bands.Shows(x)) {
                rgb[0] += kWhite;
                rgb[1] += kWhite;
                rgb[2] += kWhite;
                return;
            }
            const std::uint32_t p = row[x - bands.First()];
            rgb[0] += static_cast<int>((p >> 16) & 0xFF);
            rgb[1] += static_cast<int>((p >> 8) & 0xFF);
            rgb[2] += static_cast<int>(p & 0xFF);
        };
        for (int i = 0; i < kSnapShotWidth; ++i) {
            // The same division across: with W = 800 and i = 1 the columns are 1600 / 104 = 15 and
            // 2400 / 104 = 23.
            const int columns[2] = {(2 * i * W) / 104, ((2 * i + 1) * W) / 104};
            // The corners of the ReduceArea taps: (x0,y0), (x1,y0), (x1,y1), (x0,y1).
            const int taps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            int total[3] = {0, 0, 0};
            for (const auto& t : taps) {
                const int bx = columns[t[0]];
                const std::uint32_t* const* r = rows[t[1]];
                int sum[3] = {0, 0, 0};
                add(r[0], bx, sum);
                add(r[2], bx + 2, sum);
                add(r[2], bx, sum);
                add(r[0], bx + 2, sum);
                int centre[3] = {0, 0, 0};
                add(r[1], bx + 1, centre);
                // Four corners of weight 1 and a centre of weight 4 make 8, hence the shift by 3.
                // Corners 10, 20, 30 and 40 with a centre of 50 give (100 + 200) >> 3 = 37. All
                // white stays white: (1020 + 1020) >> 3 = 255. The four taps are averaged
                // afterwards by the shift by 2.
                for (int k = 0; k < 3; ++k) total[k] += (sum[k] + 4 * centre[k]) >> 3;
            }
            out[j * kSnapShotWidth + i] =
                static_cast<COLORREF>((total[0] >> 2) | ((total[1] >> 2) << 8) | ((total[2] >> 2) << 16));
        }
    }
}

// Hands the empty-slot picture to `use`: the resource module's, or
// without it a grey one.
template <class Use>
void WithEmptySlotPicture(Use use) {
    // The resource module's bitmap is borrowed and is not deleted here.
    if (CBitmap* empty = GetUIBitmap(kEmptySlotBitmap)) {
        use(empty);
        return;
    }
    // The grey bitmap is destroyed when this function returns, so `use` must copy the picture and
    // not keep the pointer. The image list's Add and Replace do copy it.
    const std::vector<COLORREF> grey(kSnapShotWidth * kSnapShotHeight, 0x808080);
    CBitmap b;
    b.Attach(PictureBitmap(grey.data()));
    use(&b);
}

// The folder of a chosen file, kept as the bitmap directory.
std::string FolderOf(const char* path) {
    std::string p = path ? path : "";
    // Either kind of slash counts, and the last one is dropped with the file name: "C:\pics\a.bmp"
    // gives "C:\pics", while a bare "a.bmp" gives an empty string.
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

}  // namespace

// ---------------------------------------------------------------- the editor

CUIKSnapShotEditor::CUIKSnapShotEditor(CUIKEntitySet* set, CUIKWindow* window)
    : CUIKEditor(kUIKSnapShotEditorGuid, set, window) {
    SetClassID(UIK_CLASS_SNAPSHOTEDITOR);
    SetName("SnapShots Editor");
    m_imageList.Create(kSnapShotWidth, kSnapShotHeight, ILC_COLOR24 | ILC_MASK, 10, 10);
    // Each slot gets a placeholder picture up front, so that an image's index in the list is its
    // slot number. Later changes replace pictures in place and keep the two in step.
    for (int i = 0; i < kSnapShotSlots; ++i) {
        m_slotUsed[i] = 0;
        WithEmptySlotPicture([this](CBitmap* empty) { m_imageList.Add(empty, static_cast<CBitmap*>(nullptr)); });
    }
    m_imageList.SetBkColor(CLR_NONE);
    // The newest editor takes over as the current one, even if an earlier one is still alive.
    gCurrent = this;
}

// The global is cleared only if it still means this editor; a later one may have taken it over and
// must stay current.
CUIKSnapShotEditor::~CUIKSnapShotEditor() {
    m_imageList.DeleteImageList();
    if (gCurrent == this) gCurrent = nullptr;
}

CUIKSnapShotEditor* CUIKSnapShotEditor::GetCurrent() { return gCurrent; }

// An out-of-range slot answers 0, so the panel can pass the -1 it starts from when no item was
// clicked.
int CUIKSnapShotEditor::IsSlotUsed(int slot) const { return slot >= 0 && slot < kSnapShotSlots ? m_slotUsed[slot] : 0; }

int CUIKSnapShotEditor::GetFreeSlot() const {
    for (int i = 0; i < kSnapShotSlots; ++i)
        if (!m_slotUsed[i]) return i;
    return -1;
}

// Counts the pictures in the image list, placeholders included, so it does not tell how many slots
// are in use. GetFreeSlot tells whether there is room.
int CUIKSnapShotEditor::GetSnapShotCount() { return m_imageList.GetImageCount(); }

// The slot is a wish: it is taken if it is valid and free, otherwise the first free one is. With
// slots 0 and 1 used, asking for slot 1 stores in slot 2. An occupied slot is not overwritten, and
// with no slot free the call does nothing and gives no sign of it. The picture is copied, so the
// caller keeps its bitmap.
void CUIKSnapShotEditor::AddSnapShot(CBitmap* image, int slot) {
    if (!image || !image->GetSafeHandle()) return;
    const int target = slot >= 0 && slot < kSnapShotSlots && !m_slotUsed[slot] ? slot : GetFreeSlot();
    if (target < 0) return;
    m_imageList.Replace(target, image, nullptr);
    m_slotUsed[target] = 1;
}

void CUIKSnapShotEditor::RemoveSnapShot(int slot) {
    if (slot < 0 || slot >= kSnapShotSlots || !m_slotUsed[slot]) return;
    m_slotUsed[slot] = 0;
    // The picture is replaced rather than removed from the image list, because a removal would
    // shift the slots behind it down by one.
    WithEmptySlotPicture([this, slot](CBitmap* empty) { m_imageList.Replace(slot, empty, nullptr); });
}

// Answers 1 when the picture was stored, 0 when the bitmap could not be made or the buffer is
// full.
int CUIKSnapShotEditor::StorePicture(const COLORREF* pixels, const char* trace) {
    HBITMAP handle = PictureBitmap(pixels, trace);
    if (!handle) return 0;
    CBitmap image;
    image.Attach(handle);
    // Asked here because AddSnapShot returns nothing when it finds no room. The CBitmap already
    // owns the handle, so this early return frees it.
    if (GetFreeSlot() < 0) {
        Get3DEditorHost()->PrintStatus("No more room for Snapshots", 1);
        return 0;
    }
    AddSnapShot(&image, -1);
    return 1;
}

// Only the right and bottom of the area are used, as width and height; the picture starts at (0,
// 0) of the context whatever its left and top say.
int CUIKSnapShotEditor::TakeSnapShots(HDC source, RECT* area) {
    if (!source || !area) return 0;
    std::vector<COLORREF> pixels(kSnapShotWidth * kSnapShotHeight);
    RowBandReader bands(source, area->right);
    // The row reader avoids one GetPixel call per sample, but serves only some contexts. The
    // others go through ReduceArea, which asks for the pixels one at a time.
    if (bands.Ready())
        ReduceRows(bands, area->right, area->bottom, pixels.data());
    else
        ReduceArea(
            area->right, area->bottom, [source](int x, int y) { return ::GetPixel(source, x, y); }, pixels.data());
    return StorePicture(pixels.data(), "SelectObject, CUIKSnapShotEditor::TakeSnapShots 1");
}

// Takes the 104 by 80 pixels at (x, y) at a fixed scale of one half: each output pixel is the mean
// of a 2 by 2 block, with no other filtering. Output pixel (3, 1) covers columns x + 6 and x + 7,
// rows y + 2 and y + 3.
int CUIKSnapShotEditor::TakeSnapShotsSized(HDC source, int x, int y) {
    if (!source) return 0;
    std::vector<COLORREF> pixels(kSnapShotWidth * kSnapShotHeight);
    for (int j = 0; j < kSnapShotHeight; ++j)
        for (int i = 0; i < kSnapShotWidth; ++i) {
            int rgb[3] = {0, 0, 0};
            const int at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& d : at) {
                COLORREF c = ::GetPixel(source, x + 2 * i + d[0], y + 2 * j + d[1]);
                // GetPixel answers CLR_INVALID for a point outside the clipping region, so the
                // part of the frame lying there comes out white.
                if (c == CLR_INVALID) c = 0xFFFFFF;
                rgb[0] += static_cast<int>(c & 0xFF);
                rgb[1] += static_cast<int>((c >> 8) & 0xFF);
                rgb[2] += static_cast<int>((c >> 16) & 0xFF);
            }
            // The mean is rounded down: samples of 10, 11, 11 and 11 sum to 43 and give 10.
            pixels[j * kSnapShotWidth + i] =
                static_cast<COLORREF>((rgb[0] >> 2) | ((rgb[1] >> 2) << 8) | ((rgb[2] >> 2) << 16));
        }
    return StorePicture(pixels.data(), "SelectObject, CUIKSnapShotEditor::TakeSnapShotsSized 1");
}

// Writes 52 * 40 = 2080 COLORREFs, row by row, which `out` must have room for. It does not ask
// whether the slot is used; an empty one yields its placeholder.
bool CUIKSnapShotEditor::GetSlotPicture(int slot, COLORREF* out) {
    if (slot < 0 || slot >= GetSnapShotCount() || !out) return false;
    // An image list keeps its pictures together in one bitmap, so rcImage is needed to find this
    // slot's part. The bitmap belongs to the list: it is selected for reading, then deselected,
    // and not deleted.
    IMAGEINFO info{};
    if (!m_imageList.GetImageInfo(slot, &info) || !info.hbmImage) return false;
    HDC memory = ::CreateCompatibleDC(nullptr);
    if (!memory) return false;
    HGDIOBJ old = ::SelectObject(memory, info.hbmImage);
    for (int j = 0; j < kSnapShotHeight; ++j)
        for (int i = 0; i < kSnapShotWidth; ++i)
            out[j * kSnapShotWidth + i] = ::GetPixel(memory, info.rcImage.left + i, info.rcImage.top + j) & 0xFFFFFF;
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return true;
}

// Answers a new bitmap independent of the image list, or null on failure. SaveSnapShot deletes the
// copy it gets; BeginSnapShotDrag hands its copy to the dragged entity.
CBitmap* CUIKSnapShotEditor::CopySlotBitmap(int slot) {
    std::vector<COLORREF> pixels(kSnapShotWidth * kSnapShotHeight);
    if (!GetSlotPicture(slot, pixels.data())) return nullptr;
    HBITMAP handle = PictureBitmap(pixels.data());
    if (!handle) return nullptr;
    auto* bitmap = new CBitmap;
    bitmap->Attach(handle);
    return bitmap;
}

// ---------------------------------------------------------------- the panel

CUIKSnapShotWindow::CUIKSnapShotWindow(CUIKWindow* parent) {
    // The panel opens 30 pixels right of the screen's middle, 416 wide and 383 high. On a screen
    // 1920 wide it spans 990 to 1406.
    const int sw = ::GetSystemMetrics(SM_CXSCREEN);
    const RECT r{sw / 2 + 30, 60, sw / 2 + 30 + 416, 60 + 383};
    if (Create("SnapShot Buffer", r, parent, kTitleBarHeight, 0, 0xFFFFFF, 0xFFFFFF) != 0) return;
    SetTitleFontProperties(1);
    CreateControls();
    // Set last, once the controls exist: while it is zero, HandleMessage leaves every message to
    // the base class.
    m_panelOpen = 1;
}

CUIKSnapShotWindow::~CUIKSnapShotWindow() {
    // The 3D editor's pointer is cleared only if it means this panel, so that it is not left
    // dangling and another tool window is not forgotten.
    if (CUIK3DEditor* e = Get3DEditor())
        if (e->m_toolWindow == this) e->m_toolWindow = nullptr;
    delete m_menu;
    m_menu = nullptr;
    // AddPanelListView reports through m_ownsList whether the panel holds a reference to release.
    if (m_ownsList && m_list) m_list->Release();
    m_list = nullptr;
}

void CUIKSnapShotWindow::CreateControls() {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    const int T = kTitleBarHeight, R = client.right, B = client.bottom;
    AddGraphicItem("Background", CUIK_GRAPHICITEM_FRAME, RECT{0, T, R, B}, GetUIColor(3), 3, nullptr);
    m_list = AddPanelListView(this, RECT{10, T + 15, R - 10, B - 40}, kShotListId, {1, 7, 1, 7, 3}, &m_ownsList);
    m_list->SetIconView();
    // The control is looked up again by id after it is added. If it is missing or is not a
    // CUIKButton, its style and bitmaps are simply not set.
    auto button = [this](const char* name, RECT rect, UINT id, UINT up, UINT down, UINT focus) {
        AddGraphicItem(name, CUIK_GRAPHICITEM_BUTTON, rect, GetUIColor(2), id, nullptr);
        if (auto* b = dynamic_cast<CUIKButton*>(GetControl(id))) {
            b->SetButtonStyle(4);
            b->LoadBitmaps(up, down, focus, focus, up);
        }
    };
    button("Take Snapshot", RECT{10, B - 30, 73, B - 7}, kTakeButton, 921, 922, 923);
    button("Capture Snapshot", RECT{83, B - 30, 146, B - 7}, kCaptureButton, 917, 918, 919);
    button("OK", RECT{R - 53, B - 30, R - 10, B - 7}, kOkButton, 655, 657, 656);
    m_menu = new CUIKPopupMenu(static_cast<CUIKWindow*>(this));
    RefreshList();
}

// Rebuilds the whole list from the image list, which also drops the selection. It must be called
// after any change to the slots for the panel to show it.
void CUIKSnapShotWindow::RefreshList() {
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    if (!m_list || !snapshots) return;
    m_list->Clear();
    m_list->SetImageLists(snapshots->GetImageList(), snapshots->GetImageList());
    for (int i = 0; i < snapshots->GetSnapShotCount(); ++i) {
        // Item, image and item data all carry the slot number. The other methods rely on this when
        // they use a list index as a slot.
        const int at = m_list->InsertItem(i, "", i, static_cast<DWORD>(i));
        if (CUIKWinListCtrl* w = m_list->GetWindow(); w && w->GetSafeHwnd())
            w->SetItemPosition(at, CPoint(10 + 56 * (i % 6), 10 + 48 * (i / 6)));
    }
    m_list->Draw();
}

void CUIKSnapShotWindow::ReleaseButton(UINT id) {
    if (auto* b = dynamic_cast<CUIKButton*>(GetControl(id))) b->SetCheck(0);
}

// The button is released and the list redrawn even when there is no 3D editor to take a view from.
void CUIKSnapShotWindow::TakeSnapShot() {
    if (CUIK3DEditor* e = Get3DEditor()) e->TakeViewSnapshot();
    ReleaseButton(kTakeButton);
    RefreshList();
}

// Lets the user place a frame with the mouse: the left button accepts, the right one or Escape
// cancels. It runs its own message loop and returns when the placing is over.
void CUIKSnapShotWindow::CaptureSnapShot() {
    CUIK3DEditorHost* host = Get3DEditorHost();
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    CWnd* frame = GetHost()->GetMainFrameWnd();
    HWND panel = GetWnd() ? GetWnd()->GetSafeHwnd() : nullptr;
    // The placing waits on the window system's queue, not in a busy loop:
    // each message that arrives is handled, then the keys are looked at.
    WinModalLoop loop(WinModalKind::Dialog, panel, panel, -1);
    MSG msg;
    auto anyDown = [host](bool left) {
        return (left && host->IsKeyDown(VK_LBUTTON)) || host->IsKeyDown(VK_RBUTTON) || host->IsKeyDown(VK_ESCAPE);
    };
    bool cancelled = false;
    // Waits until the buttons and Escape are up. Otherwise a left button still held from pressing
    // Capture would be taken as the placing click at once.
    while (anyDown(true)) {
        const int got = loop.GetMessage(&msg);
        // Zero means a quit message and a negative value an error; either way the capture is given
        // up.
        if (got <= 0) {
            cancelled = true;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    CDC* dc = !cancelled && frame && frame->GetSafeHwnd() ? frame->GetDC() : nullptr;
    if (!cancelled && !dc) host->PrintStatus("Resources low, you should save your level & quit", 1);
    bool accepted = false;
    if (dc) {
        POINT p{0, 0};
        host->GetCursorPos(&p);
        // The frame is 104 by 80, twice the stored picture each way, which is exactly the block
        // TakeSnapShotsSized reads from its top left corner.
        RECT rect{p.x, p.y, p.x + 104, p.y + 80};
        const SIZE edge{2, 2}, none{0, 0};
        dc->DrawDragRect(&rect, edge, nullptr, edge);
        for (;;) {
            // The keys are looked at before waiting for the next message, so the accepted
            // rectangle is the one last drawn on the screen.
            if (host->IsKeyDown(VK_LBUTTON)) {
                accepted = true;
                break;
            }
            if (host->IsKeyDown(VK_RBUTTON) || host->IsKeyDown(VK_ESCAPE)) break;
            const int got = loop.GetMessage(&msg);
            if (got <= 0) break;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
            host->GetCursorPos(&p);
            const RECT next{p.x, p.y, p.x + 104, p.y + 80};
            // The drag frame is drawn by inverting, so the previous rectangle must be passed along
            // to be inverted back. For that reason rect is updated only after the call.
            dc->DrawDragRect(&next, edge, &rect, edge);
            rect = next;
        }
        // An edge of zero draws no new frame and just erases the last one. This must come before
        // the pixels are read, or the frame would be in the picture.
        dc->DrawDragRect(&rect, none, &rect, edge);
        if (accepted && snapshots) snapshots->TakeSnapShotsSized(dc->GetSafeHdc(), rect.left, rect.top);
        frame->ReleaseDC(dc);
        if (accepted) RefreshList();
    }
    ReleaseButton(kCaptureButton);
}

void CUIKSnapShotWindow::DeleteSelectedSnapShots() {
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    if (!snapshots || !m_list) return;
    // Removing a snapshot leaves the other slots and the list items where they are, so counting
    // upwards skips nothing. The list is refreshed after the loop, since a refresh clears the
    // selection being read.
    for (int i = 0; i < snapshots->GetSnapShotCount() && i < m_list->GetItemCount(); ++i)
        if (m_list->IsItemSelected(i)) snapshots->RemoveSnapShot(i);
    RefreshList();
}

void CUIKSnapShotWindow::ShowContextMenu(int slot) {
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    // Kept for the WM_COMMAND that a menu choice sends, which carries the item's id but not the
    // slot.
    m_clickedSlot = slot;
    if (!m_menu) return;
    m_menu->RemoveAllItems();
    m_menu->AddItem("Load bitmap", kMenuLoad, FALSE, FALSE, FALSE);
    // Saving and deleting are offered for a used slot only. Loading is offered anywhere, even with
    // slot -1, as AddSnapShot then finds a free one.
    if (snapshots && snapshots->IsSlotUsed(slot)) {
        m_menu->AddItem("Save to file", kMenuSave, FALSE, FALSE, FALSE);
        m_menu->AddSeparator();
        m_menu->AddItem("Delete <Del>", kMenuDelete, FALSE, FALSE, FALSE);
    }
    POINT p{0, 0};
    Get3DEditorHost()->GetCursorPos(&p);
    m_menu->Track(p.x, p.y);
}

void CUIKSnapShotWindow::SaveSnapShot(int slot) {
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    if (!snapshots || !snapshots->IsSlotUsed(slot)) return;
    CBitmap* bitmap = snapshots->CopySlotBitmap(slot);
    if (!bitmap) return;
    char path[256] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetWnd() ? GetWnd()->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = "Bmp Files (*.bmp)\0*.bmp\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    // The dialog is given a pointer into this string, so it must be a named variable that lives
    // until the dialog returns.
    const std::string start = Get3DEditorHost()->GetBitmapDirectory();
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrTitle = "Select file to save";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetSaveFileNameA(&ofn)) {
        // A file that could not be written is told, not passed over.
        if (!WYSaveBitmap(path, bitmap->GetSafeHandle()))
            Get3DEditorHost()->PrintStatus((std::string("Cannot save bitmap ") + path).c_str(), 1);
        Get3DEditorHost()->SetBitmapDirectory(FolderOf(path).c_str());
    }
    // Reached after a save, a failed write and a cancelled dialog alike, so the copy is freed on
    // each of these paths.
    delete bitmap;
}

void CUIKSnapShotWindow::LoadSnapShot(int slot) {
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    char path[256] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetWnd() ? GetWnd()->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = "Bmp Files (*.bmp)\0*.bmp\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    const std::string start = Get3DEditorHost()->GetBitmapDirectory();
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) return;
    // A file that cannot be loaded adds nothing, yet its folder is still remembered below. If the
    // clicked slot is in use the picture goes to the first free slot instead.
    if (HBITMAP loaded = WYLoadBitmap(path)) {
        CBitmap bitmap;
        bitmap.Attach(loaded);
        if (snapshots) snapshots->AddSnapShot(&bitmap, slot);
    }
    Get3DEditorHost()->SetBitmapDirectory(FolderOf(path).c_str());
    RefreshList();
}

void CUIKSnapShotWindow::BeginSnapShotDrag(UINT) {
    CUIKSnapShotEditor* snapshots = CUIKSnapShotEditor::GetCurrent();
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    if (!snapshots || !m_list) return;
    int slot = -1;
    m_list->GetClickedItem(&slot, nullptr, nullptr);
    if (!snapshots->IsSlotUsed(slot)) return;
    CImageList* image = m_list->CreateDragImage(slot);
    auto* set = new CUIKEntitySet(CUIKString("Bitmap"));
    set->Rewind();
    // The entity gets its own copy of the picture, so the drag does not depend on what happens to
    // the slot meanwhile.
    if (CUIKEntity* entity = set->GetCurrent()) entity->SetBitmap(snapshots->CopySlotBitmap(slot));
    if (main) main->BeginDrag(set, image, 30, 20, this, 0);
    // Gives up the reference from the creation above, also when there was no main window to start
    // the drag.
    set->Release();
}

void CUIKSnapShotWindow::EndForeignDrag() {
    if (CUIKMainWindow* main = GetHost()->GetMainWindow()) main->EndDrag(nullptr, nullptr, nullptr);
}

void CUIKSnapShotWindow::ClosePanel() {
    // Cleared before closing, so that messages arriving while the window goes away reach only the
    // base class.
    m_panelOpen = 0;
    SetMessageHook(nullptr);
    Close();
}

// The base class goes first, and -1 from it means the message is still open. Any other answer is
// final, and here too -1 tells the caller that no result of its own was produced.
LRESULT CUIKSnapShotWindow::HandleMessage(CWnd* panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT base = CUIKDialogWindow::HandleMessage(panel, message, wParam, lParam);
    if (base != -1 || !m_panelOpen) return base;
    switch (message) {
    case WM_KEYDOWN:
        // The Delete key removes all selected snapshots, whereas the menu's delete item removes
        // the one that was right-clicked.
        if (wParam == VK_DELETE) DeleteSelectedSnapShots();
        return -1;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE) ClosePanel();
        return -1;
    case WM_LBUTTONUP:
    case kButtonReleased:
        EndForeignDrag();
        return -1;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kShotListId) return -1;
        // Notification codes are negative numbers held in an unsigned field, so both sides are
        // cast to int for the comparison.
        const int code = static_cast<int>(header->code);
        if (code == static_cast<int>(LVN_BEGINDRAG)) {
            BeginSnapShotDrag(static_cast<UINT>(header->idFrom));
        } else if (code == static_cast<int>(NM_RCLICK)) {
            int slot = -1;
            if (m_list) m_list->GetClickedItem(&slot, nullptr, nullptr);
            ShowContextMenu(slot);
        } else if (code == static_cast<int>(NM_CUSTOMDRAW)) {
            // The list's answer to custom drawing must be returned as the result, because it tells
            // the control how to go on drawing.
            if (m_list && m_list->GetWindow())
                return m_list->GetWindow()->SendMessage(CUIKWM_CUSTOMDRAW, wParam, lParam);
        }
        return -1;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kOkButton:
            ReleaseButton(kOkButton);
            ClosePanel();
            return -1;
        case kTakeButton:
            TakeSnapShot();
            return -1;
        case kCaptureButton:
            CaptureSnapShot();
            return -1;
        case kMenuDelete:
            if (CUIKSnapShotEditor* s = CUIKSnapShotEditor::GetCurrent()) s->RemoveSnapShot(m_clickedSlot);
            // Forgotten after each menu command, so that a later one cannot act on an old click;
            // RemoveSnapShot and SaveSnapShot ignore -1.
            m_clickedSlot = -1;
            RefreshList();
            return -1;
        case kMenuSave:
            SaveSnapShot(m_clickedSlot);
            m_clickedSlot = -1;
            return -1;
        case kMenuLoad:
            LoadSnapShot(m_clickedSlot);
            m_clickedSlot = -1;
            return -1;
        default:
            return -1;
        }
    default:
        return -1;
    }
}
