// The texture setup's slot commands (step, add, remove, replace, reload),
// the choice of files, the alpha operations and the files dropped on the
// previews. Chosen paths are kept in std::string, never in fixed buffers.
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzTexture.h"
#include "host/GlobalHelpers.h"
#include "host/Layout3DShortcuts.h"
#include "host/SetupLayout.h"
#include "setups/texture/TextureSetup.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKPopupMenu.h"
#include "uikit/UIKWindow.h"
#include "win/commdlg.h"

namespace {

// Splits a path after its last backslash, slash or colon. The separator stays with the directory,
// so directory + name gives the path back: "C:\art\a.bmp" becomes "C:\art\" and "a.bmp", and
// "C:a.bmp" becomes "C:" and "a.bmp".
void Directory(const std::string& path, std::string* directory, std::string* name) {
    const std::size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) {
        directory->clear();
        *name = path;
    } else {
        *directory = path.substr(0, cut + 1);
        *name = path.substr(cut + 1);
    }
}

// The high bit tells whether the key is down at this moment; the mask drops the low bit, which can
// still be set for a key already let go.
bool KeyDown(int key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; }

}  // namespace

// Asks for the files of one command. The directory comes back with its separator at the end, ready
// to be put before each name. Names are appended, so the caller passes an empty list. A cancelled
// or failed dialog returns false and leaves both results as they were.
bool TextureSetupView::ChooseFiles(int command, QzTexture* t, std::string* directory, std::vector<std::string>* names) {
    const bool movie = t->GetAviFileName() && command != kSlotAdd;
    // A filter is a run of zero-separated pairs closed by an empty string. The literal's own
    // terminator supplies that last zero, so the text has to stay a char array: a std::string made
    // from it would end at the first zero.
    static const char kMovies[] = "Movie Files (*.Avi)\0*.avi\0";
    static const char kImages[] = "Images Files (Bmp, Tga, Jpg, Dib, Pcx)\0*.bmp;*.tga;*.jpg;*.dib;*.pcx\0";
    // The dialog reads the first buffer as the name to propose, so it must start with a zero. Its
    // size also limits how many names one choice can hold; a longer list makes the dialog fail.
    std::vector<char> file(4096, '\0'), title(4096, '\0');
    const std::string initial = GetBitmapDirectory() ? GetBitmapDirectory() : "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    CUIKWindow* page = GetPageWindow();
    CWnd* owner = page ? page->GetWnd() : nullptr;
    ofn.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = movie ? kMovies : kImages;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
    ofn.lpstrInitialDir = initial.c_str();
    ofn.lpstrTitle = command == kSlotAdd                                       ? "Select Pictures Files To Add"
                     : command == kSlotReplace || command == kSlotReplaceAlpha ? "Select New File"
                     : command == kSlotSave                                    ? "Save Slot As"
                                                                               : nullptr;
    if (command == kSlotSave) {
        // A new file may be named; an existing one is replaced after a question.
        static const char kSaved[] = "Images Files (Bmp, Tga, Jpg)\0*.bmp;*.tga;*.jpg\0";
        ofn.lpstrFilter = kSaved;
        // Added to a name typed without an extension: "chosen" becomes "chosen.bmp". The extension
        // then decides the format that is written.
        ofn.lpstrDefExt = "bmp";
        ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (!GetSaveFileNameA(&ofn)) return false;
    } else {
        // The two values differ in the bit 0x200, set for adding. Adding is also the one command
        // that uses the whole list of names; the others take the first.
        ofn.Flags = command == kSlotAdd ? 0x81A14 : 0x81814;
        if (!GetOpenFileNameA(&ofn)) return false;
    }
    // One file comes back as a full path, several as the directory, a zero, then the names. The
    // character before the offset tells which: with offset 7, "C:\art\a.bmp" has a backslash at
    // index 6, while "C:\art", zero, "a.bmp" has the zero there and needs its separator added.
    const std::size_t offset = ofn.nFileOffset;
    if (offset > 0 && offset <= file.size() && file[offset - 1] == '\0') {
        *directory = std::string(file.data()) + "\\";
    } else {
        *directory = std::string(file.data(), offset);
    }
    // Each step skips a name and its zero; an empty name ends the list. A single file is a list of
    // one.
    for (std::size_t at = offset; at < file.size() && file[at]; at += std::strlen(&file[at]) + 1)
        names->emplace_back(&file[at]);
    return !names->empty();
}

// Appends each file as a slot. A file that fails does not stop the others, and those that loaded
// stay even though the result is then 0.
int TextureSetupView::AddSlotFiles(QzTexture* t, const std::string& directory, const std::vector<std::string>& names) {
    int failed = 0;
    for (const std::string& name : names) {
        std::string full = directory + name;
        // Loading at the index equal to the count appends a slot. The count is read again for each
        // file, so a failure leaves no gap: from one slot, a good, a bad and a good file fill
        // slots 1 and 2.
        if (!t->LoadImageA(full.data(), t->GetSlotCount())) ++failed;
    }
    if (failed) {
        const bool one = failed == 1;
        char text[256];
        std::snprintf(text, sizeof text,
                      "Cannot add the picture%sto the texture !\nReason may be that the picture%scan't be read, "
                      "or %s a different size.",
                      one ? " " : "s ", one ? " " : "s ", one ? "it has" : "they have");
        PrintStatus(text, 1);
        return 0;
    }
    t->SetCurrentSlot(t->GetSlotCount() - 1);
    RefreshSlotInfo();
    return 1;
}

// Needs at least one name, which SlotCommand sees to.
int TextureSetupView::ApplySlotFiles(int command, QzTexture* t, const std::string& directory,
                                     const std::vector<std::string>& names) {
    const int current = t->GetCurrentSlot();
    if (command == kSlotSave) {
        // The current slot's pixels, in the format of the name's extension.
        std::string full = directory + names.front();
        if (!t->SaveImage(full.data(), current)) {
            PrintStatus("Cannot save the current slot !", 1);
            return 0;
        }
        return 1;
    }
    if (command == kSlotAdd) return AddSlotFiles(t, directory, names);
    std::string full = directory + names.front();
    if (command == kSlotReplace) {
        // A texture that plays a movie is replaced by a movie, matching the filter ChooseFiles
        // offered.
        const int loaded =
            t->GetAviFileName() ? t->LoadMovie(full.data(), current, 0, 16) : t->LoadImageA(full.data(), current);
        if (!loaded) {
            PrintStatus(
                "Cannot replace current texture !\nReason may be that the picture can't be read, or it has a "
                "different size.",
                1);
            return 0;
        }
        // The sole slot may take a picture of another size, so the preview has to be fitted again.
        // With more slots another size is refused.
        if (t->GetSlotCount() == 1) ResetPreview();
        RefreshSlotInfo();
        return 1;
    }
    // Replace the alpha channel from the file's colour channels.
    char alphaName[] = "Alpha";
    // A temporary texture owned here: it must live until its channels are read and be destroyed on
    // both ways out below.
    QzTexture* source = CreateQzTexture(alphaName);
    if (!source) return 0;
    const int loaded =
        t->GetAviFileName() ? source->LoadMovie(full.data(), 0, 0, 16) : source->LoadImageA(full.data(), 0);
    if (!loaded) {
        PrintStatus("Cannot replace current alpha channel because the picture can't be read !", 1);
        QzDestroyObject(source);
        return 0;
    }
    // Bit 1 switches the copy on; without it ChannelToAlpha writes nothing. The other bits are the
    // channels last chosen.
    ChannelToAlpha(source, channelMask_ | 1);
    QzDestroyObject(source);
    RefreshSlotInfo();
    return 1;
}

// Runs one slot command on the edited texture and returns 1 if it was carried out. The path serves
// the four file commands: given, it is used at once, and null opens the dialog.
int TextureSetupView::SlotCommand(int command, const char* path) {
    if (command == 0) return 0;
    QzTexture* t = Edited();
    if (!t) return 0;
    const int count = t->GetSlotCount();
    const int current = t->GetCurrentSlot();
    switch (command) {
    case kSlotRemove:
        if (count < 2) return 0;
        t->ReleaseSlot(current);
        RefreshSlotInfo();
        return 1;
    case kSlotReload: {
        const char* name = t->GetSlotFileName(current);
        if (!name) return 0;
        std::string file(name);
        return t->LoadImageA(file.data(), current) ? 1 : 0;
    }
    case kSlotPrevious:
        // From slot 0 the count stands in for the index: with three slots, 3 - 1 gives slot 2.
        t->SetCurrentSlot((current < 1 ? count : current) - 1);
        RefreshSlotInfo();
        return 1;
    case kSlotNext:
        t->SetCurrentSlot(current < count - 1 ? current + 1 : 0);
        RefreshSlotInfo();
        return 1;
    case kSlotFirst:
        if (current == 0) return 0;
        t->SetCurrentSlot(0);
        RefreshSlotInfo();
        return 1;
    case kSlotLast:
        if (current == count - 1) return 0;
        t->SetCurrentSlot(count - 1);
        RefreshSlotInfo();
        return 1;
    case kSlotAdd:
    case kSlotReplace:
    case kSlotReplaceAlpha:
    case kSlotSave:
        break;
    default:
        return 0;
    }
    std::string directory;
    std::vector<std::string> names;
    if (path) {
        std::string name;
        Directory(path, &directory, &name);
        names.push_back(name);
    } else if (!ChooseFiles(command, t, &directory, &names)) {
        return 0;
    }
    // Kept before the files are tried, so the next dialog starts in this directory even if loading
    // fails.
    SetBitmapDirectory(directory.c_str());
    return ApplySlotFiles(command, t, directory, names);
}

// Operation 17 sets each alpha byte to the value, 18 inverts it and ignores the value. Other
// depths and other nonzero operations change no pixel but still repaint and return 1.
int TextureSetupView::ApplyAlphaOperation(int operation, int value) {
    if (operation == 0) return 0;
    QzTexture* t = Edited();
    if (!t) return 0;
    const int slot = t->GetCurrentSlot();
    auto* bits = static_cast<std::uint8_t*>(t->LockSurfacePtr(slot));
    if (!bits) return 0;
    // The layout is read at the lock: a slot reloaded at another size since
    // the last zoom must not be walked with the old one.
    const int width = t->GetWidth(), height = t->GetHeight(), pitch = t->GetBytesPerLine();
    if (t->GetBitsPerPixel() == 32 && (operation == 17 || operation == 18))
        for (int y = 0; y < height; ++y) {
            std::uint8_t* p = bits + static_cast<std::ptrdiff_t>(y) * pitch;
            // Alpha is byte 3 of a pixel. Inverting 128 gives 127, and inverting again gives 128.
            for (int x = 0; x < width; ++x, p += 4) p[3] = operation == 17 ? static_cast<std::uint8_t>(value) : ~p[3];
        }
    t->ReleaseSurfacePtr(slot);
    if (alphaButton_.GetSafeHwnd()) alphaButton_.Invalidate(FALSE);
    if (CUIKSetupLayout* layout = GetSetupLayout()) layout->InvalidateLayoutViews();
    return 1;
}

// Writes the mean of the chosen source channels (2 red, 4 green, 8 blue) into the alpha of the
// current slot, taking the source pixel at each scaled position without blending. Colours stay as
// they are. An unsuitable depth, size or mask writes nothing and still returns 1.
int TextureSetupView::ChannelToAlpha(QzTexture* source, int flags) {
    QzTexture* t = Edited();
    if (!source || !t) return 0;
    int count = 0;
    for (int bit : {2, 4, 8})
        if (flags & bit) ++count;
    const int slot = t->GetCurrentSlot();
    auto* dst = static_cast<std::uint8_t*>(t->LockSurfacePtr(slot));
    if (!dst) return 0;
    auto* src = static_cast<const std::uint8_t*>(source->LockSurfacePtr(source->GetCurrentSlot()));
    if (!src) {
        t->ReleaseSurfacePtr(slot);
        return 0;
    }
    const int w = source->GetWidth(), h = source->GetHeight(), srcPitch = source->GetBytesPerLine();
    const int width = t->GetWidth(), height = t->GetHeight(), pitch = t->GetBytesPerLine();
    if (t->GetBitsPerPixel() == 32 && source->GetBitsPerPixel() == 32 && (flags & 1) && count && width > 0 &&
        height > 0 && w > 0 && h > 0) {
        // Source pixels per target pixel in 16.16 fixed point. For 128 into 256 the step is 32768,
        // so columns 2 and 3 both read source column 1.
        const int stepX = static_cast<int>((w * 65536.0) / width + 0.5);
        const int stepY = static_cast<int>((h * 65536.0) / height + 0.5);
        // Red is byte 2 and blue byte 0 of a 0xAARRGGBB pixel in memory.
        const int bytes[3] = {2, 1, 0};
        unsigned sy = 0;
        for (int y = 0; y < height; ++y, sy += stepY) {
            // The rounded step adds up a small error over many rows, so the index is held to the
            // last source row.
            const int row = std::min(static_cast<int>(sy >> 16), h - 1);
            const std::uint8_t* line = src + static_cast<std::ptrdiff_t>(row) * srcPitch;
            std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * pitch;
            unsigned sx = 0;
            for (int x = 0; x < width; ++x, sx += stepX) {
                const std::uint8_t* p = line + 4 * std::min(static_cast<int>(sx >> 16), w - 1);
                unsigned sum = 0;
                for (int k = 0; k < 3; ++k)
                    if (flags & (2 << k)) sum += p[bytes[k]];
                out[4 * x + 3] = static_cast<std::uint8_t>(sum / count);
            }
        }
    }
    t->ReleaseSurfacePtr(slot);
    return 1;
}

// Sends dropped texture files to the preview under the cursor. The colour preview replaces the
// slot, or adds one with Ctrl or Shift; the alpha preview fills the alpha channel.
int TextureSetupView::HandleDroppedSet(CUIKEntitySet* set) {
    if (!GetEditor()) return 0;
    POINT screen{0, 0};
    ::GetCursorPos(&screen);
    auto visibleAt = [&](CButton& b) { return b.GetSafeHwnd() && b.IsWindowVisible() && InWindow(b, screen); };
    const bool onColour = visibleAt(previewButton_);
    const bool onAlpha = !onColour && visibleAt(alphaButton_);
    if (!onColour && !onAlpha) return 0;
    const bool modifier = KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT);
    // Entities dragged out of this view itself are not taken back.
    if (set && set->GetSource() != this) {
        for (set->Rewind(); !set->IsAtEnd(); set->Next()) {
            CUIKEntity* e = set->GetCurrent();
            if (!e || !QzIsChildClassOf(e->GetQzClassID(), kSetupClassTexture)) continue;
            const std::string path = static_cast<const char*>(e->GetInfoText());
            if (path.empty()) continue;
            NoteDroppedFileTaken(path);
            if (onColour) {
                // Without a modifier, several files go into the same slot one after another, so
                // the last one that loads is what remains.
                SlotCommand(modifier ? kSlotAdd : kSlotReplace, path.c_str());
            } else {
                CUIK3DEditorShortcuts* layout = GetLive3DLayout();
                if (!layout || !layout->IsModifierKeyDown()) {
                    // 14 is 2 + 4 + 8, the three channels together. It stays set for later alpha
                    // replacements.
                    channelMask_ = 14;
                    SlotCommand(kSlotReplaceAlpha, path.c_str());
                } else {
                    // With the modifier the file is set aside and the menu asks which channel to
                    // use.
                    alphaFileName_ = path;
                    BuildChannelMenu();
                    TrackMenu(screen);
                }
            }
        }
    }
    if (set) set->Release();
    return 0;
}
