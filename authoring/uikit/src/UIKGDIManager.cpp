// The GDI manager over the resource module.
#include "uikit/UIKGDIManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "mfc/afxresource.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "uikit/UIKApp.h"

const char* const kResourcesLow = "Resources low, you should save your level & quit";

COLORREF theUIColors[8];
CBrush theUIBrushes[8];
HFONT theUIFontHandles[7];
HCURSOR theArrowCursor = nullptr;
HCURSOR theUICursors[15];

const UINT kUICursorIds[15] = {331, 104, 332, 333, 334, 354, 356, 355, 365, 357, 353, 352, 366, 367, 673};

const UINT kSmallIconIds[60] = {373, 374, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,  206,  207,
                                208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 376, 375,  380,  382,
                                383, 384, 385, 386, 387, 390, 389, 388, 392, 393, 526, 532, 533,  539,  949,
                                952, 950, 953, 534, 951, 963, 961, 960, 962, 964, 966, 965, 1011, 1122, 1156};

void ReportSelectFailure(const char* where) {
    PrintStatus("GDI error", 1);
    OutputDebugString(where);
}

namespace {

std::string& ModuleName() {
    static std::string name = "Gliferu.dll";
    return name;
}

struct FontSpec {
    const char* face;
    int height, width, weight;
    BYTE italic, underline;
};
const FontSpec kFonts[7] = {
    {"Arial", 12, 5, 0, 0, 0}, {"Arial", 14, 5, 700, 0, 0}, {"Arial", 14, 5, 700, 0, 1}, {"Arial", 12, 5, 0, 1, 0},
    {"Arial", 12, 5, 0, 0, 1}, {"Arial", 12, 5, 0, 1, 1},   {"System", 20, 10, 0, 1, 1},
};

const COLORREF kGreys[8] = {0xFFFFFF, 0xC8C8C8, 0xB0B0B0, 0x808080, 0x606060, 0x404040, 0x202020, 0x000000};

UINT ListFlags() {
    CUIKAppServices* app = GetUIKApp();
    switch (app ? app->GetScreenBitDepth() : 0) {
    case 4:
        return ILC_COLOR4 | ILC_MASK;
    case 8:
        return ILC_COLOR8 | ILC_MASK;
    case 24:
        return ILC_COLOR24 | ILC_MASK;
    case 32:
        return ILC_COLOR32 | ILC_MASK;
    default:
        return ILC_COLOR16 | ILC_MASK;
    }
}

void* Key(UINT id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

HBITMAP LoadProgramBitmap(UINT id) {
    HINSTANCE holder = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
    return holder ? ::LoadBitmap(holder, MAKEINTRESOURCE(id)) : nullptr;
}

}  // namespace

void CUIKGDIManager::SetResourceModuleName(const char* file) { ModuleName() = file ? file : "Gliferu.dll"; }

CUIKGDIManager::CUIKGDIManager(const char* name) : CUIKObject(name) {
    SetClassID(UIK_CLASS_GDIMANAGER);
    UINT flags = ListFlags();
    small_.Create(11, 11, flags, 10, 10);
    medium_.Create(15, 15, flags, 10, 10);
    large_.Create(32, 32, flags, 10, 10);
    module_ = LoadLibrary(ModuleName().c_str());
}

CUIKGDIManager::~CUIKGDIManager() {
    for (HCURSOR& c : theUICursors) {
        if (c) DestroyCursor(c);
        c = nullptr;
    }
    for (int i = 0; i < fontCount_; ++i) delete fonts_[i];
    delete[] fonts_;
    for (int i = 0; i < brushCount_; ++i) delete brushes_[i];
    delete[] brushes_;
    smallIconBitmaps_.clear();
    small_.DeleteImageList();
    medium_.DeleteImageList();
    large_.DeleteImageList();
    POSITION pos = bitmaps_.GetStartPosition();
    while (pos) {
        void* key;
        void* bitmap;
        bitmaps_.GetNextAssoc(pos, key, bitmap);
        delete static_cast<CBitmap*>(bitmap);
    }
    bitmaps_.RemoveAll();
    if (defaultIcon_) DestroyIcon(defaultIcon_);
    if (module_) FreeLibrary(module_);
}

int CUIKGDIManager::Initialize() {
    if (!module_) {
        UIMessageBox("Can't find Gliferu.dll, Exiting", nullptr, MB_OK);
        return 0;
    }
    CreateFonts();
    InitColors();
    InitBrushes();
    LoadSmallIcons();
    LoadCursors();
    return 1;
}

// ---------------------------------------------------------------- fonts

void CUIKGDIManager::CreateFonts() {
    for (int i = 0; i < fontCount_; ++i) delete fonts_[i];
    delete[] fonts_;
    fontCount_ = 7;
    fonts_ = new CFont*[7];
    for (int i = 0; i < 7; ++i) {
        const FontSpec& f = kFonts[i];
        fonts_[i] = new CFont;
        fonts_[i]->CreateFont(f.height, f.width, 0, 0, f.weight, f.italic, f.underline, 0, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, f.face);
        theUIFontHandles[i] = fonts_[i]->GetSafeHandle();
    }
}

CFont* CUIKGDIManager::GetFont(int index) {
    if (index < 0 || index >= fontCount_) return nullptr;
    CFont* font = fonts_[index];
    // Fonts appended by AddFont have no recorded handle to compare with.
    if (index < 7 && font->GetSafeHandle() != theUIFontHandles[index]) {
        UIMessageBox("Warning : your fonts has just been destroyed", "Warning", MB_OK);
        theUIFontHandles[index] = font->GetSafeHandle();
    }
    return font;
}

int CUIKGDIManager::AddFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                            BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                            BYTE quality, BYTE pitchAndFamily, const char* face) {
    auto* font = new CFont;
    if (!font->CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                          outPrecision, clipPrecision, quality, pitchAndFamily, face)) {
        delete font;
        return -1;
    }
    auto** grown = new CFont*[static_cast<size_t>(fontCount_) + 1];
    for (int i = 0; i < fontCount_; ++i) grown[i] = fonts_[i];
    grown[fontCount_] = font;
    delete[] fonts_;
    fonts_ = grown;
    return fontCount_++;
}

// ---------------------------------------------------------------- colours and brushes

void CUIKGDIManager::InitColors() {
    lastColor_ = 7;
    for (int i = 0; i < 8; ++i) colors_[i] = kGreys[i];
    CUIKAppServices* app = GetUIKApp();
    CWnd* main = app ? app->GetMainFrameWnd() : nullptr;
    if (main && main->GetSafeHwnd()) {
        CDC* dc = main->GetDC();
        if (!dc) {
            // The palette keeps the requested values.
            PrintStatus(kResourcesLow, 1);
            for (int i = 0; i < 8; ++i) theUIColors[i] = colors_[i];
            return;
        }
        for (int i = 0; i < 8; ++i) colors_[i] = dc->GetNearestColor(kGreys[i]);
        main->ReleaseDC(dc);
    }
    for (int i = 0; i < 8; ++i) theUIColors[i] = colors_[i];
}

void CUIKGDIManager::InitBrushes() {
    for (int i = 0; i < 8; ++i) {
        theUIBrushes[i].DeleteObject();
        theUIBrushes[i].CreateSolidBrush(theUIColors[i]);
    }
}

COLORREF CUIKGDIManager::GetColor(int index) {
    if (index < 0 || index > lastColor_) return 0xFFFFFF;
    return colors_[index];
}

CBrush* CUIKGDIManager::GetBrush(COLORREF color) {
    for (int i = 0; i < brushCount_; ++i) {
        LOGBRUSH lb{};
        if (brushes_[i]->GetLogBrush(&lb) && lb.lbColor == color) return brushes_[i];
    }
    auto* brush = new CBrush;
    brush->CreateSolidBrush(color);
    auto** grown = new CBrush*[static_cast<size_t>(brushCount_) + 1];
    for (int i = 0; i < brushCount_; ++i) grown[i] = brushes_[i];
    grown[brushCount_] = brush;
    delete[] brushes_;
    brushes_ = grown;
    ++brushCount_;
    return brush;
}

// ---------------------------------------------------------------- image lists

HICON CUIKGDIManager::LoadModuleIcon(UINT id, int size) {
    if (!module_) return nullptr;
    return static_cast<HICON>(LoadImage(module_, MAKEINTRESOURCE(id), IMAGE_ICON, size, size, 0));
}

HBITMAP CUIKGDIManager::LoadModuleBitmap(UINT id) {
    return module_ ? ::LoadBitmap(module_, MAKEINTRESOURCE(id)) : nullptr;
}

int CUIKGDIManager::AddIcon(CImageList& list, HICON icon) { return icon ? list.Add(icon) : -1; }

int CUIKGDIManager::AddIconByID(CImageList& list, UINT id, int size) {
    HICON icon = LoadModuleIcon(id, size);
    int index = AddIcon(list, icon);
    if (icon) DestroyIcon(icon);
    return index;
}

int CUIKGDIManager::AddModuleIconOrDefault(CImageList& list, UINT id, int size) {
    HICON icon = LoadModuleIcon(id, size);
    if (!icon) return AddIcon(list, defaultIcon_);
    const int index = AddIcon(list, icon);
    DestroyIcon(icon);
    return index;
}

int CUIKGDIManager::AddBitmapTo(CImageList& list, HBITMAP bitmap) {
    if (!bitmap) return -1;
    return ImageList_Add(list.GetSafeHandle(), bitmap, nullptr);
}

int CUIKGDIManager::AddSmallBitmapByID(UINT id) {
    HBITMAP b = LoadProgramBitmap(id);
    int index = AddBitmapTo(small_, b);
    if (b) DeleteObject(b);
    return index;
}

int CUIKGDIManager::AddMediumBitmapByID(UINT id) {
    HBITMAP b = LoadProgramBitmap(id);
    int index = AddBitmapTo(medium_, b);
    if (b) DeleteObject(b);
    return index;
}

int CUIKGDIManager::AddLargeBitmapByID(UINT id) {
    HBITMAP b = LoadModuleBitmap(id);
    int index = AddBitmapTo(large_, b);
    if (b) DeleteObject(b);
    return index;
}

int CUIKGDIManager::AddSmallIconOrDefault(HICON icon) {
    int index = icon ? AddIcon(small_, icon) : -1;
    if (index < 0) index = AddIcon(small_, defaultIcon_);
    if (icon) DestroyIcon(icon);
    return index;
}

int CUIKGDIManager::AddSmallIconOrDefaultByID(UINT id) { return AddSmallIconOrDefault(LoadModuleIcon(id, 11)); }

CBitmap* CUIKGDIManager::KeptSmallIconBitmap(int icon, COLORREF background, const std::function<CBitmap*()>& make) {
    std::unique_ptr<CBitmap>& kept = smallIconBitmaps_[{icon, background}];
    if (!kept && make) kept.reset(make());
    return kept.get();
}

void CUIKGDIManager::LoadSmallIcons() {
    if (defaultIcon_) DestroyIcon(defaultIcon_);
    defaultIcon_ = LoadModuleIcon(374, 11);
    for (UINT id : kSmallIconIds) AddSmallIconOrDefaultByID(id);
}

void CUIKGDIManager::LoadCursors() {
    theArrowCursor = LoadCursor(nullptr, IDC_ARROW);
    for (int i = 0; i < 15; ++i) {
        LPCSTR name = MAKEINTRESOURCE(kUICursorIds[i]);
        HINSTANCE holder = AfxFindResourceHandle(name, RT_GROUP_CURSOR);
        theUICursors[i] = holder ? LoadCursor(holder, name) : nullptr;
    }
}

// ---------------------------------------------------------------- bitmaps

CBitmap* CUIKGDIManager::GetBitmap(UINT id) {
    void* cached = nullptr;
    if (bitmaps_.Lookup(Key(id), cached) && cached) return static_cast<CBitmap*>(cached);
    HBITMAP b = LoadModuleBitmap(id);
    if (!b) return nullptr;
    auto* bitmap = new CBitmap;
    bitmap->Attach(b);
    bitmaps_.SetAt(Key(id), bitmap);
    return bitmap;
}

void CUIKGDIManager::ReleaseBitmap(UINT id) {
    void* cached = nullptr;
    if (!bitmaps_.Lookup(Key(id), cached) || !cached) return;
    delete static_cast<CBitmap*>(cached);
    // The entry stays, empty: the next GetBitmap loads the bitmap anew.
    bitmaps_.SetAt(Key(id), nullptr);
}

int CUIKGDIManager::AddBitmap(UINT id) {
    void* cached = nullptr;
    if (bitmaps_.Lookup(Key(id), cached)) {
        OutputDebugString("Warning, duplicate Ressource ID\n");
        return 0;
    }
    HBITMAP b = LoadModuleBitmap(id);
    if (!b) return 0;
    auto* bitmap = new CBitmap;
    bitmap->Attach(b);
    bitmaps_.SetAt(Key(id), bitmap);
    return 1;
}

// ---------------------------------------------------------------- the application's short-hands

namespace {

CUIKGDIManager* Manager() {
    CUIKAppServices* app = GetUIKApp();
    return app ? app->GetGDIManager() : nullptr;
}

}  // namespace

CFont* GetUIFont(int index) {
    CUIKGDIManager* m = Manager();
    return m ? m->GetFont(index) : nullptr;
}

CBrush* GetUIBrush(COLORREF color) {
    CUIKGDIManager* m = Manager();
    return m ? m->GetBrush(color) : nullptr;
}

COLORREF GetUIColor(int index) {
    CUIKGDIManager* m = Manager();
    return m ? m->GetColor(index) : 0xFFFFFF;
}

namespace {

// The relative luminance of a colour as the contrast of two colours is
// reckoned, from its sRGB channels.
double Luminance(COLORREF c) {
    auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 4.5;

}  // namespace

COLORREF ReadableTextColor(COLORREF text, COLORREF back) {
    if (Contrast(text, back) >= kReadableContrast) return text;
    constexpr COLORREF kBlackText = 0x000000, kWhiteText = 0xFFFFFF;
    return Contrast(kBlackText, back) >= Contrast(kWhiteText, back) ? kBlackText : kWhiteText;
}

CBitmap* GetUIBitmap(UINT id) {
    CUIKGDIManager* m = Manager();
    return m ? m->GetBitmap(id) : nullptr;
}

void ReleaseUIBitmap(UINT id) {
    if (CUIKGDIManager* m = Manager()) m->ReleaseBitmap(id);
}

CImageList* GetSmallImageList() {
    CUIKGDIManager* m = Manager();
    return m ? m->GetSmallImageList() : nullptr;
}

CBitmap* KeptSmallIconBitmap(int icon, COLORREF background, const std::function<CBitmap*()>& make) {
    CUIKGDIManager* m = Manager();
    return m ? m->KeptSmallIconBitmap(icon, background, make) : nullptr;
}

CImageList* GetMediumImageList() {
    CUIKGDIManager* m = Manager();
    return m ? m->GetMediumImageList() : nullptr;
}

CImageList* GetLargeImageList() {
    CUIKGDIManager* m = Manager();
    return m ? m->GetLargeImageList() : nullptr;
}
