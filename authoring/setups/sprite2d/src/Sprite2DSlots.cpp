// The 2D sprite setup's image slots: stepping, adding files as new slots,
// removing the current slot, loading another file into it, the preview with
// the source rectangle outlined, and the file name line. Chosen paths are
// kept in std::string, never in fixed buffers.
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzSprite.h"
#include "host/GlobalHelpers.h"
#include "host/SetupLayout.h"
#include "setups/sprite2d/Sprite2DSetup.h"
#include "setups/texture/TextureSetup.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKWindow.h"
#include "win/commdlg.h"

namespace {

// Each filter is a label and its patterns, both ended by a NUL. The written NUL at the end and the
// literal's own terminator form the double NUL that closes the list, so the written one must stay.
constexpr char kImageFilter[] = "Images Files (Gif,Bmp,Tga,Jpg,Dib,Pcx)\0*.bmp;*.gif;*.tga;*.jpg;*.dib;*.pcx\0";
constexpr char kChangeImageFilter[] =
    "Images Files (Gif, Bmp, Tga, Jpg, Dib, Pcx)\0*.bmp;*.gif;*.tga;*.jpg;*.dib;*.pcx\0";
constexpr char kMovieFilter[] = "Movie Files (*.Avi)\0*.avi\0";

// Runs the open-file dialog; false when cancelled. The directory ends with
// a separator.
bool ChooseFiles(CWnd* owner, const char* filter, const char* title, DWORD flags, std::string* directory,
                 std::vector<std::string>* names) {
    // The zero fill matters: an empty first byte opens the dialog without a preset name. A choice
    // too long for 4096 bytes makes the dialog fail, which callers see as a cancel.
    std::vector<char> file(4096, '\0'), fileTitle(4096, '\0');
    const std::string initial = GetBitmapDirectory() ? GetBitmapDirectory() : "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = fileTitle.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
    ofn.lpstrInitialDir = initial.c_str();
    ofn.lpstrTitle = title;
    ofn.Flags = flags;
    if (!GetOpenFileNameA(&ofn)) return false;
    // The offset is where the first file name starts, and the byte before it tells the two result
    // forms apart. For C:\pics\a.bmp the offset is 8 and byte 7 is a backslash, so the first 8
    // bytes are the directory. With several files chosen, byte 7 is a NUL.
    const std::size_t offset = ofn.nFileOffset;
    if (offset > 0 && offset <= file.size() && file[offset - 1] == '\0') {
        // Several files: the directory, then the names, each ended by a NUL.
        *directory = file.data();
        if (!directory->empty() && directory->back() != '/' && directory->back() != '\\')
            *directory += directory->find('/') != std::string::npos ? "/" : "\\";
    } else {
        *directory = std::string(file.data(), std::min(offset, std::strlen(file.data())));
    }
    // A single choice gives one name; several follow one another until an empty string ends the
    // loop.
    for (std::size_t at = offset; at < file.size() && file[at]; at += std::strlen(&file[at]) + 1)
        names->emplace_back(&file[at]);
    return !names->empty();
}

}  // namespace

// Returns 0 without a sprite, page or drawing context, else 1. The label and file name share one
// page context, which is released before the preview takes its own.
int Sprite2DSetupView::UpdateSlotDisplay() {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    if (!s || !page) return 0;
    SetSlotLabel(s);
    CDC* dc = page->GetDC();
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return 0;
    }
    if (CUIKGraphicItem* label = w->GetGraphicItem(kSpriteSlotLabel)) label->Draw(dc);
    DrawSlotFileName(dc);
    page->ReleaseDC(dc);
    DrawSlotPreview(s);
    RedrawLayout();
    return 1;
}

void Sprite2DSetupView::AddSlotFiles(const std::string& directory, const std::vector<std::string>& names) {
    QzSprite* s = Edited();
    if (!s) return;
    for (const std::string& name : names) {
        std::string path = directory + name;
        // The slot count is read anew for each file, so the file goes just past the last slot. A
        // refused file is reported and the loop goes on: sizes 16, 32 and 16 offered to a one-slot
        // 16 pixel sprite leave three slots.
        if (!s->LoadImageA(path.data(), s->GetSlotCount()))
            PrintStatus("Cannot add Image, unable to load it or it has not the same size", 1);
    }
}

void Sprite2DSetupView::ChooseFilesToAdd() {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!s || !w) return;
    std::string directory;
    std::vector<std::string> names;
    if (!ChooseFiles(w->GetWnd(), kImageFilter, "Select image files to add", 0x81A14, &directory, &names)) return;
    SetBitmapDirectory(directory.c_str());
    AddSlotFiles(directory, names);
    // The label contains the slot count, so it is set after the files are added.
    SetSlotLabel(s);
    CWnd* page = w->GetWnd();
    CDC* dc = page ? page->GetDC() : nullptr;
    if (!dc) {
        PrintStatus(kResourcesLow, 1);
        return;
    }
    if (CUIKGraphicItem* label = w->GetGraphicItem(kSpriteSlotLabel)) label->Draw(dc);
    page->ReleaseDC(dc);
    SetButtonCheck(kSpriteAddTextures, 0);
}

void Sprite2DSetupView::ChangeFile() {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    if (!s || !w) return;
    // Decided once, before the dialog, so that the filter offered and the loader used below agree.
    const bool movie = s->GetAviFileName() != nullptr;
    std::string directory;
    std::vector<std::string> names;
    if (!ChooseFiles(w->GetWnd(), movie ? kMovieFilter : kChangeImageFilter, "Select New File", 0x81814, &directory,
                     &names))
        return;
    SetBitmapDirectory(directory.c_str());
    // Taking the first name is valid because ChooseFiles returns true only with at least one.
    std::string path = directory + names.front();
    if (movie)
        s->LoadMovie(path.data(), s->GetCurrentSlot(), 0, 16);
    else
        s->LoadImageA(path.data(), s->GetCurrentSlot());
    SetButtonCheck(kSpriteChangeFile, 0);
    RefreshValues();
    UpdateSlotDisplay();
}

void Sprite2DSetupView::DrawSlotPreview(QzSprite* s) {
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    if (!s || !page || !previewButton_.GetSafeHwnd()) return;
    const int width = s->GetWidth(), height = s->GetHeight();
    int pw = 0, ph = 0;
    SpritePreviewSize(width, height, &pw, &ph);
    RECT source{0, 0, 0, 0};
    s->GetSourceRect(&source);
    // The rectangle is in image pixels and must shrink with the image. For a width of 512, a right
    // edge of 256 becomes 256 * 256 / 512 = 128. The test also keeps a zero width out of the
    // division.
    if (width > 256) {
        source = RECT{source.left * 256 / width, source.top * 256 / width, source.right * 256 / width,
                      source.bottom * 256 / width};
    }
    // The height as scaled by the first step decides the second.
    const int firstHeight = width > 256 ? height * 256 / width : height;
    // A 1024 by 2048 image has a first height of 512, so this step halves the rectangle again;
    // using the full 2048 would shrink it too much.
    if (firstHeight > 256) {
        source = RECT{source.left * 256 / firstHeight, source.top * 256 / firstHeight, source.right * 256 / firstHeight,
                      source.bottom * 256 / firstHeight};
    }
    // The image goes on the preview control's own surface, which the page
    // leaves out of its drawing; the frame around it on the page.
    RECT r;
    previewButton_.GetClientRect(&r);
    RECT placed;
    previewButton_.GetWindowRect(&placed);
    page->ScreenToClient(&placed);
    const int slot = s->GetCurrentSlot();
    // Both ways out below must hand this surface back with the same slot number.
    auto* surface = static_cast<HDC>(s->LockSurfaceDC(slot));
    CDC* dc = previewButton_.GetDC();
    CDC* pageDc = page->GetDC();
    if (!dc || !pageDc) {
        if (dc) previewButton_.ReleaseDC(dc);
        if (pageDc) page->ReleaseDC(pageDc);
        s->ReleaseSurfaceDC(surface, slot);
        PrintStatus(kResourcesLow, 1);
        return;
    }
    dc->FillSolidRect(&r, 0xB0B0B0);
    // Centres the image in the control: 256 by 64 in a 256 by 256 area gives x0 = 0 and y0 = 96.
    const int x0 = (r.left + r.right - pw) / 2, y0 = (r.top + r.bottom - ph) / 2;
    // An image without pixels has nothing to stretch.
    if (surface && pw > 0 && ph > 0) {
        HDC target = dc->GetSafeHdc();
        ::SetStretchBltMode(target, HALFTONE);
        ::StretchBlt(target, x0, y0, pw, ph, surface, 0, 0, width, height, SRCCOPY);
    }
    s->ReleaseSurfaceDC(surface, slot);
    // One pixel larger on each side, in page coordinates, so the frame lies just outside the
    // control and the image never covers it.
    RECT frame{placed.left - 1, placed.top - 1, placed.right + 1, placed.bottom + 1};
    if (CBrush* black = GetUIBrush(0x000000)) pageDc->FrameRect(&frame, black);
    page->ReleaseDC(pageDc);
    if (s->IsUsingSourceRect()) {
        // Shifts the scaled rectangle by the same offset as the image. It is drawn after the
        // stretch, which would otherwise paint over it.
        const RECT o{source.left + x0, source.top + y0, source.right + x0, source.bottom + y0};
        // Right and bottom are exclusive in a RECT, so the far edges start one pixel before them.
        const RECT bands[4] = {{o.left, o.top, o.right, o.top + 1},
                               {o.left, o.bottom - 1, o.right, o.bottom},
                               {o.left, o.top, o.left + 1, o.bottom},
                               {o.right - 1, o.top, o.right, o.bottom}};
        for (const RECT& band : bands) ::InvertRect(dc->GetSafeHdc(), &band);
    }
    previewButton_.ReleaseDC(dc);
}

void Sprite2DSetupView::DrawSlotFileName(CDC* given) {
    QzSprite* s = Edited();
    CUIKWindow* w = GetPageWindow();
    CWnd* page = w ? w->GetWnd() : nullptr;
    if (!s || !page) return;
    // A context passed in stays the caller's and is not released here; one obtained here is.
    // Without any, the text is still set but not drawn.
    CDC* dc = given ? given : page->GetDC();
    if (CUIKGraphicItem* item = w->GetGraphicItem(kSpriteFileName)) {
        // A movie's name takes precedence over the file name of the current slot.
        const char* path = s->GetAviFileName() ? s->GetAviFileName() : s->GetSlotFileName(s->GetCurrentSlot());
        item->SetText(TextureFileTitle(path).c_str());
        if (dc) item->Draw(dc);
    }
    if (!given && dc) page->ReleaseDC(dc);
}
