// What the shell says of a file: type names of our own for the kinds of
// files the suite handles, display names, and small and large icons drawn
// here (a page with a coloured band per kind), kept in the system image
// lists.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "sys/files.h"
#include "win/commctrl.h"
#include "win/shellapi.h"
#include "win/wingdi.h"

namespace {

// Icon kinds: their position is the icon's index in the system image lists.
enum FileKind { kDocument, kFolder, kSound, kImage, kMovie, kZelk, kScene, kText, kModule, kKinds };

struct TypeRow {
    const char* ext;
    const char* name;
    FileKind kind;
};

// Extensions are written without the dot and compared without regard to case. The first matching
// row gives both the type name and the icon kind.
const TypeRow kTypes[] = {
    {"wav", "Wave Sound", kSound},
    {"aif", "AIFF Sound", kSound},
    {"aiff", "AIFF Sound", kSound},
    {"mid", "MIDI Sequence", kSound},
    {"midi", "MIDI Sequence", kSound},
    {"rmi", "MIDI Sequence", kSound},
    {"mp2", "MPEG Audio", kSound},
    {"bmp", "Bitmap Image", kImage},
    {"dib", "Bitmap Image", kImage},
    {"jpg", "JPEG Image", kImage},
    {"jpeg", "JPEG Image", kImage},
    {"tga", "Targa Image", kImage},
    {"pcx", "PCX Image", kImage},
    {"png", "PNG Image", kImage},
    {"avi", "Video Clip", kMovie},
    {"mpg", "Movie Clip", kMovie},
    {"mpeg", "Movie Clip", kMovie},
    {"mov", "Movie Clip", kMovie},
    {"qcp", "Zelk Composition", kZelk},
    {"qob", "Zelk Object", kZelk},
    {"qsc", "Zelk Script", kZelk},
    {"rsc", "Zelk Resource Database", kZelk},
    {"dsc", "Zelk Script Description", kZelk},
    {"3ds", "3D Studio Scene", kScene},
    {"x", "DirectX Model", kScene},
    {"txt", "Text Document", kText},
    {"htm", "HTML Document", kText},
    {"html", "HTML Document", kText},
    {"dll", "Application Extension", kModule},
    {"so", "Application Extension", kModule},
    {"exe", "Application", kModule},
};

// Indexed by FileKind, so the colours must stay in the order of the enum, and a new kind needs a
// colour here.
const COLORREF kBand[kKinds] = {RGB(128, 128, 128), RGB(230, 190, 60), RGB(40, 150, 60),
                                RGB(40, 90, 200),   RGB(140, 60, 170), RGB(230, 120, 20),
                                RGB(20, 150, 150),  RGB(90, 90, 90),   RGB(160, 40, 40)};

std::string FileName(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Takes what follows the last dot: "a.tar.gz" gives "gz". A name without a dot, or ending in one,
// gives an empty string.
std::string Extension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

const TypeRow* TypeOf(const std::string& ext) {
    for (const TypeRow& t : kTypes)
        if (strcasecmp(t.ext, ext.c_str()) == 0) return &t;
    return nullptr;
}

// An icon of one kind at one size: a white page with a folded corner and a
// band in the kind's colour, or a folder.
HICON DrawIcon(FileKind kind, int size) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, color);
    RECT all{0, 0, size, size};
    // Pixels outside the shape stay black. An icon's colours are combined by XOR with the screen
    // its mask keeps, and black leaves that screen unchanged.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The drawing is laid out on a 16 by 16 grid, with u pixels to a cell: 1 at size 16, 2 at size
    // 32. At 32 the page therefore covers x 6 to 26 and y 2 to 30.
    int u = size / 16;
    RECT shape = kind == kFolder ? RECT{u, 4 * u, 15 * u, 14 * u} : RECT{3 * u, u, 13 * u, 15 * u};
    HBRUSH band = CreateSolidBrush(kBand[kind]);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &shape, kind == kFolder ? band : white);
    FrameRect(dc, &shape, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (kind != kFolder) {
        RECT stripe{shape.left + u, shape.top + 6 * u, shape.right - u, shape.top + 10 * u};
        FillRect(dc, &stripe, band);
    }
    DeleteObject(band);
    // The bitmap is taken out of the DC before the DC is deleted, since it is still needed for the
    // icon.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The mask keeps the screen around the shape.
    std::vector<BYTE> mask(static_cast<size_t>(((size + 15) / 16) * 2 * size), 0xFF);
    int stride = ((size + 15) / 16) * 2;
    // Clears the bits inside the shape to make it opaque. The leftmost pixel is the highest bit of
    // its byte: x = 3 clears 0x10 in byte 0 of its row.
    for (int y = shape.top; y < shape.bottom; ++y)
        for (int x = shape.left; x < shape.right; ++x)
            mask[static_cast<size_t>(y * stride + x / 8)] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    HBITMAP maskBmp = CreateBitmap(size, size, 1, 1, mask.data());
    ICONINFO ii{TRUE, 0, 0, maskBmp, color};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect makes its own copies of both bitmaps, so these are released whether or
    // not it succeeded.
    DeleteObject(maskBmp);
    DeleteObject(color);
    return icon;
}

// The system image lists (small and large), made on first use; they live
// as long as the process, as the shell's do.
HIMAGELIST SystemList(bool small) {
    static std::mutex lock;
    static HIMAGELIST lists[2] = {nullptr, nullptr};
    // The lock covers both the check and the filling, so two threads asking at once cannot build a
    // list twice or see one half filled.
    std::lock_guard<std::mutex> g(lock);
    HIMAGELIST& list = lists[small ? 1 : 0];
    if (!list) {
        int size = small ? 16 : 32;
        list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kKinds, 4);
        // Icons are added in enum order, because SHGetFileInfoA hands out the FileKind itself as
        // the index. The same index thus means the same kind in both lists.
        for (int k = 0; k < kKinds; ++k) {
            HICON icon = DrawIcon(static_cast<FileKind>(k), size);
            ImageList_AddIcon(list, icon);
            // The list keeps its own copy of the image, so the icon made for it can go.
            DestroyIcon(icon);
        }
    }
    return list;
}

// `cap` counts the ending zero and must be at least 1, or cap - 1 would wrap. A cap of 80 keeps at
// most 79 characters.
void CopyOut(char* dst, size_t cap, const std::string& s) {
    size_t n = std::min(cap - 1, s.size());
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

}  // namespace

// Returns 0 on failure. On success it returns the image list when SHGFI_SYSICONINDEX is asked for,
// and 1 otherwise. `info` may be null, which still lets a caller obtain the list.
DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attrs, SHFILEINFOA* info, UINT size, UINT flags) {
    if (!path) return 0;
    if (info && size < sizeof(SHFILEINFOA)) return 0;
    std::string p = path;
    bool folder = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // With SHGFI_USEFILEATTRIBUTES the disk is not touched: the path need not exist, and `attrs`
    // alone decides whether it is a folder. Without it the file must exist, and what stat finds
    // replaces the caller's attributes.
    if (!(flags & SHGFI_USEFILEATTRIBUTES)) {
        const std::string native = zsys::NativePath(path);
        struct stat st {};
        if (stat(native.c_str(), &st) != 0) return 0;
        folder = S_ISDIR(st.st_mode);
    }
    std::string name = FileName(p);
    // A folder's extension is ignored, so a folder named "old.txt" is still a "File Folder" with
    // the folder icon.
    std::string ext = folder ? std::string() : Extension(name);
    const TypeRow* type = folder ? nullptr : TypeOf(ext);
    // An extension not in the table gets the plain document icon. Its type name is built from the
    // extension, so "data.xyz" becomes "XYZ File".
    FileKind kind = folder ? kFolder : type ? type->kind : kDocument;
    if (info) {
        if (flags & SHGFI_TYPENAME) {
            std::string typeName;
            if (folder) {
                typeName = "File Folder";
            } else if (type) {
                typeName = type->name;
            } else if (ext.empty()) {
                typeName = "File";
            } else {
                std::string upper = ext;
                for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                typeName = upper + " File";
            }
            CopyOut(info->szTypeName, sizeof info->szTypeName, typeName);
        }
        if (flags & SHGFI_DISPLAYNAME) CopyOut(info->szDisplayName, sizeof info->szDisplayName, name);
        // The index is filled in for SHGFI_ICON too, beside the icon handle. "notes.txt" gives
        // kText, which is 7.
        if (flags & (SHGFI_ICON | SHGFI_SYSICONINDEX)) info->iIcon = kind;
        if (flags & SHGFI_ICON) info->hIcon = ImageList_GetIcon(SystemList(flags & SHGFI_SMALLICON), kind, 0);
        if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = folder ? 0x20000000u : 0u;  // SFGAO_FOLDER
    }
    // SHGFI_SMALLICON picks the list here just as it does for the icon above, so the handle and
    // the index belong together.
    if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemList(flags & SHGFI_SMALLICON));
    return 1;
}
