// CUIKGDIManager: the one owner of the application's drawing resources: the
// resource module Gliferu (bitmaps and icons, no code), the framework's seven
// fonts, a palette of eight greys with a brush each, a cache of brushes by
// colour, a cache of bitmaps by resource id, three image lists (11, 15 and
// 32 pixels) and the application's cursors.
//
// The application constructs it after the notification center and ends its
// start-up when Initialize answers 0. Drawing code reads the global copies
// theUIColors, theUIBrushes, theArrowCursor and theUICursors directly.
//
// Rule for GDI failures throughout the framework: a device context that
// cannot be had prints kResourcesLow at error level and the drawing is
// skipped; a failed SelectObject prints "GDI error" at error level, writes
// "SelectObject, <class>::<method>" to the debugger output, and drawing goes on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "uikit/UIKObject.h"

extern const char* const kResourcesLow;  // "Resources low, you should save your level & quit"

// Reports a failed selection as the rule above says.
void ReportSelectFailure(const char* where);

extern COLORREF theUIColors[8];
extern CBrush theUIBrushes[8];
extern HFONT theUIFontHandles[7];
extern HCURSOR theArrowCursor;
extern HCURSOR theUICursors[15];
// The resource ids of theUICursors, in order.
extern const UINT kUICursorIds[15];
// The resource ids of the small image list, in index order.
extern const UINT kSmallIconIds[60];

class CUIKGDIManager : public CUIKObject {
public:
    // Creates the image lists at the screen's depth and loads the module.
    explicit CUIKGDIManager(const char* name = nullptr);
    ~CUIKGDIManager() override;

    // 0 (after "Can't find Gliferu.dll, Exiting") without the module; else
    // fonts, colours, brushes, small icons and cursors, and 1.
    int Initialize();

    // Null outside the font table.
    CFont* GetFont(int index);
    // The new font's index, or -1.
    int AddFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                const char* face);
    int GetFontCount() const { return static_cast<int>(fontCount_); }
    // The cached solid brush of the colour, made on first use.
    CBrush* GetBrush(COLORREF color);
    int GetBrushCount() const { return brushCount_; }
    // A palette entry; white outside 0 .. 7.
    COLORREF GetColor(int index);

    CImageList* GetSmallImageList() { return &small_; }
    // The small list's picture `icon` on `background` as a bitmap, made by
    // `make` the first time and kept while the list lives: the list only
    // ever grows, so a kept picture stays true. Views that draw the same
    // few icons thousands of times a paint make each once. Null when
    // `make` gives none.
    CBitmap* KeptSmallIconBitmap(int icon, COLORREF background, const std::function<CBitmap*()>& make);
    CImageList* GetMediumImageList() { return &medium_; }
    CImageList* GetLargeImageList() { return &large_; }
    int AddSmallIcon(HICON icon) { return AddIcon(small_, icon); }
    int AddMediumIcon(HICON icon) { return AddIcon(medium_, icon); }
    int AddLargeIcon(HICON icon) { return AddIcon(large_, icon); }
    int AddSmallBitmap(HBITMAP bitmap) { return AddBitmapTo(small_, bitmap); }
    int AddMediumBitmap(HBITMAP bitmap) { return AddBitmapTo(medium_, bitmap); }
    int AddLargeBitmap(HBITMAP bitmap) { return AddBitmapTo(large_, bitmap); }
    // Icons of the resource module, at the list's size.
    int AddSmallIconByID(UINT id) { return AddIconByID(small_, id, 11); }
    int AddMediumIconByID(UINT id) { return AddIconByID(medium_, id, 15); }
    int AddLargeIconByID(UINT id) { return AddIconByID(large_, id, 32); }
    // Bitmaps of the application's own resources, except the large list's.
    int AddSmallBitmapByID(UINT id);
    int AddMediumBitmapByID(UINT id);
    int AddLargeBitmapByID(UINT id);
    // The icon, or the default icon when it is null or cannot be added.
    int AddSmallIconOrDefault(HICON icon);
    int AddSmallIconOrDefaultByID(UINT id);

    // The cached bitmap of a module resource id, loaded on first use.
    CBitmap* GetBitmap(UINT id);
    void ReleaseBitmap(UINT id);
    // 1 when loaded into the cache, 0 when missing or already cached.
    int AddBitmap(UINT id);

    HMODULE GetResourceModule() const { return module_; }
    HICON GetDefaultIcon() const { return defaultIcon_; }
    // Adds the module's icon `id` at `size` to `list`, or the shared default
    // icon when the module has none. The list keeps a copy of the picture,
    // so the icon loaded for it goes again. The image's index, -1 for none.
    int AddModuleIconOrDefault(CImageList& list, UINT id, int size);

    // The file the manager loads as its resource module ("Gliferu.dll").
    // Tests point it at another module; null restores the default.
    static void SetResourceModuleName(const char* file);

private:
    void CreateFonts();
    void InitColors();
    void InitBrushes();
    void LoadSmallIcons();
    void LoadCursors();
    HICON LoadModuleIcon(UINT id, int size);
    HBITMAP LoadModuleBitmap(UINT id);
    int AddIcon(CImageList& list, HICON icon);
    int AddIconByID(CImageList& list, UINT id, int size);
    int AddBitmapTo(CImageList& list, HBITMAP bitmap);

    CFont** fonts_ = nullptr;
    std::int32_t fontCount_ = 0;
    CBrush** brushes_ = nullptr;
    std::int32_t brushCount_ = 0;
    COLORREF colors_[100] = {};
    std::int32_t lastColor_ = 7;
    HICON defaultIcon_ = nullptr;
    HMODULE module_ = nullptr;
    CImageList small_;
    CImageList medium_;
    CImageList large_;
    CMapPtrToPtr bitmaps_{10};
    std::map<std::pair<int, COLORREF>, std::unique_ptr<CBitmap>> smallIconBitmaps_;
};
