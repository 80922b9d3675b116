/*
 * Finds the driver library next to this module, binds it and copies its table of function pointers
 * into one shared record that the engine draws through. Binding happens twice: briefly while the
 * module loads, to learn whether a driver exists, and again once a main window is known. The
 * window and instance must be stored before that second binding, since the driver's init function
 * takes them. Releasing the driver empties the record and drops the modes and formats, which are
 * gathered again when a description is next asked for.
 */
#include "interface/GlDriver.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "WyArray.h"
#include "objects/WyObject.h"
#include "objects/WyTexture.h"
#include "sys/module.h"

namespace wy3d {
namespace {

// Each pointer is null while no driver is bound, so callers can test a member before they use it.
GlFunctions g_gl{};
HMODULE g_driverModule = nullptr;
fendrel::GlExitDrvFn g_exitDrv = nullptr;
void* g_mainWindow = nullptr;
void* g_mainInstance = nullptr;
WyMatrix g_identity;
bool g_foundAtLoad = false;

template <typename T>
void Take(T& member, void** table, int slot) {
    // The type comes from the member, so the compiler cannot notice a wrong slot number: it would
    // call another function with the wrong arguments.
    member = reinterpret_cast<T>(table[slot]);
}

void CopyTable(void** t) {
    GlFunctions& g = g_gl;
    // Copying starts at slot 1; slot 0 is not read. The raw pointers are kept beside the typed
    // members filled below.
    for (int i = 1; i < fendrel::kSlotCount; ++i) g.slots[i] = t[i];
    // Slots 106, 107, 115 and 116 are never read.
    g.slots[106] = g.slots[107] = g.slots[115] = g.slots[116] = nullptr;
    Take(g.AlphaFunc, t, 2);
    Take(g.Begin, t, 5);
    Take(g.BindTexture, t, 6);
    Take(g.BlendFunc, t, 8);
    Take(g.Clear, t, 11);
    Take(g.ClearColor, t, 13);
    Take(g.ClearDepth, t, 14);
    Take(g.ClearStencil, t, 16);
    Take(g.Color4f, t, 38);
    Take(g.Color4fv, t, 39);
    Take(g.Color4ub, t, 44);
    Take(g.ColorMask, t, 50);
    Take(g.ColorPointer, t, 52);
    Take(g.CullFace, t, 58);
    Take(g.DeleteLists, t, 59);
    Take(g.DeleteTextures, t, 60);
    Take(g.DepthFunc, t, 61);
    Take(g.DepthMask, t, 62);
    Take(g.DepthRange, t, 63);
    Take(g.Disable, t, 64);
    Take(g.DisableClientState, t, 65);
    Take(g.DrawBuffer, t, 67);
    Take(g.DrawElements, t, 68);
    Take(g.DrawPixels, t, 69);
    Take(g.Enable, t, 73);
    Take(g.EnableClientState, t, 74);
    Take(g.End, t, 75);
    Take(g.Flush, t, 91);
    Take(g.Fogf, t, 92);
    Take(g.Fogfv, t, 93);
    Take(g.FrontFace, t, 96);
    Take(g.Frustum, t, 97);
    Take(g.GenLists, t, 98);
    Take(g.GenTextures, t, 99);
    Take(g.GetFloatv, t, 104);
    Take(g.GetIntegerv, t, 105);
    Take(g.GetString, t, 122);
    Take(g.GetTexParameteriv, t, 132);
    Take(g.Hint, t, 133);
    Take(g.IsEnabled, t, 148);
    Take(g.IsTexture, t, 150);
    Take(g.LoadIdentity, t, 165);
    Take(g.LoadMatrixf, t, 167);
    Take(g.MatrixMode, t, 182);
    Take(g.Ortho, t, 197);
    Take(g.PixelStorei, t, 203);
    Take(g.PixelZoom, t, 206);
    Take(g.PolygonMode, t, 208);
    Take(g.PopAttrib, t, 211);
    Take(g.PopClientAttrib, t, 212);
    Take(g.PopMatrix, t, 213);
    Take(g.PushAttrib, t, 216);
    Take(g.PushClientAttrib, t, 217);
    Take(g.PushMatrix, t, 218);
    Take(g.RasterPos2i, t, 224);
    Take(g.ReadPixels, t, 245);
    Take(g.Scissor, t, 259);
    Take(g.ShadeModel, t, 261);
    Take(g.StencilFunc, t, 262);
    Take(g.StencilOp, t, 264);
    Take(g.TexCoord2f, t, 275);
    Take(g.TexCoord2fv, t, 276);
    Take(g.TexCoordPointer, t, 297);
    Take(g.TexEnvi, t, 300);
    Take(g.TexImage2D, t, 309);
    Take(g.TexParameterfv, t, 311);
    Take(g.TexParameteri, t, 312);
    Take(g.Vertex2i, t, 322);
    Take(g.Vertex3fv, t, 329);
    Take(g.Vertex4fv, t, 337);
    Take(g.VertexPointer, t, 342);
    Take(g.Viewport, t, 343);
    Take(g.Present, t, fendrel::kPresent);
    Take(g.GenTextureHandles, t, fendrel::kGenTextures);
    Take(g.DeleteTextureHandles, t, fendrel::kDeleteTextures);
    Take(g.IsTextureHandleValid, t, fendrel::kIsTextureValid);
    Take(g.BindTextureHandle, t, fendrel::kBindTexture);
    Take(g.TexImage, t, fendrel::kTexImage);
    Take(g.Blit, t, fendrel::kBlit);
    Take(g.EnumModes, t, fendrel::kEnumModes);
    Take(g.CreateContext, t, fendrel::kCreateContext);
    Take(g.DestroyContext, t, fendrel::kDestroyContext);
    Take(g.GetMode, t, fendrel::kGetMode);
    g.Slot355 = t[355];
    g.Slot356 = t[356];
    Take(g.MakeCurrent, t, fendrel::kMakeCurrent);
    Take(g.TextureMemoryValid, t, fendrel::kTextureMemoryValid);
    Take(g.ChangeMode, t, fendrel::kChangeMode);
}

// The folder of the module that holds this code, with its separator.
std::string OwnFolder() {
    // The address of a function in this code picks out the module that holds it. Asking with a
    // null module would give the program's path instead.
    HMODULE self = zsys::ModuleFromAddress(reinterpret_cast<const void*>(&OwnFolder));
    char path[4096];
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    // A length equal to the buffer means the path was cut short. The empty string makes
    // LoadGLDriver give up without trying a wrong folder.
    if (n == 0 || n >= sizeof path) return std::string();
    std::string p(path, n);
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

void InitDriverDesc(WyDriverDesc& d) {
    // Zeroing leaves the mode and format pointers null and their counts 0, which ReleaseDriver and
    // GetDriverDescription depend on.
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.Description, "OpenGL");
    std::strcpy(d.Name, "OpenGL");
}

// Proves at load time that the driver can be bound; the table used for
// drawing comes from Wy3DRegisterMainWindow.
struct LoadCheck {
    LoadCheck() {
        // Called so that the driver object is complete before this constructor ends. Statics are
        // destroyed in reverse order, so the destructor below can still use it.
        Driver();
        void** table = LoadGLDriver();
        g_foundAtLoad = table != nullptr;
        // This trial binding is made with a null window and instance, so it is undone at once.
        if (table) UnloadGLDriver(table);
    }
    ~LoadCheck() {
        ReleaseDriver();
        if (Driver().textures) {
            WyDeleteArray(Driver().textures);
            Driver().textures = nullptr;
        }
    }
};
// Globals in one source file are set up in the order they are written, so this one must stay below
// those its constructor uses.
LoadCheck g_loadCheck;

}  // namespace

GlFunctions& Gl() { return g_gl; }

// In the module's own storage: a render engine unloaded leaves none of it
// behind (made while the module loads, it goes after the load check).
DriverObject& Driver() {
    static DriverObject d;
    static std::once_flag once;
    std::call_once(once, [] {
        InitDriverDesc(d.desc);
        d.textures = WyCreateArray();
    });
    return d;
}

void** LoadGLDriver() {
    std::string folder = OwnFolder();
    if (folder.empty()) return nullptr;
    std::string path = folder + "Fendrel.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) return nullptr;
    auto init = reinterpret_cast<fendrel::GlInitDrvFn>(GetProcAddress(module, "GlInitDrv"));
    auto exit = reinterpret_cast<fendrel::GlExitDrvFn>(GetProcAddress(module, "GlExitDrv"));
    // Only the init function is required. A missing exit function is stored as null and skipped
    // when unloading.
    if (!init) {
        FreeLibrary(module);
        return nullptr;
    }
    void** table = init(g_mainInstance, g_mainWindow);
    // On failure the library is freed and the globals are still untouched, so an earlier binding
    // goes on working.
    if (!table) {
        FreeLibrary(module);
        return nullptr;
    }
    // A second binding replaces the first one's library handle.
    if (g_driverModule && g_driverModule != module) FreeLibrary(g_driverModule);
    g_driverModule = module;
    g_exitDrv = exit;
    CopyTable(table);
    return table;
}

void UnloadGLDriver(void** table) {
    // The exit function lives inside the library, so it must run before FreeLibrary. The shared
    // table is emptied before that too, leaving no pointers into unloaded code.
    if (g_exitDrv) g_exitDrv(table);
    g_gl = GlFunctions{};
    if (g_driverModule) FreeLibrary(g_driverModule);
    g_driverModule = nullptr;
    g_exitDrv = nullptr;
}

void ReleaseDriver() {
    DriverObject& d = Driver();
    // The table is tested and then cleared, so releasing twice in a row does no harm.
    if (d.table) {
        UnloadGLDriver(d.table);
        d.table = nullptr;
    }
    // The next description asks the driver for its modes again.
    delete[] d.desc.TextureFormats;
    d.desc.TextureFormats = nullptr;
    d.desc.TextureFormatCount = 0;
    delete[] d.desc.Modes;
    d.desc.Modes = nullptr;
    d.desc.ModeCount = 0;
}

bool DriverFoundAtLoad() { return g_foundAtLoad; }
void* MainWindow() { return g_mainWindow; }
void SetMainWindow(void* window, void* instance) {
    g_mainWindow = window;
    g_mainInstance = instance;
}
const WyMatrix& IdentityMatrix() { return g_identity; }

// Returns false for an unknown code and leaves the description as it was. A null description just
// asks whether the code is known.
bool TextureFormatFromCode(uint32_t code, WyImageDesc* desc) {
    static const struct {
        uint32_t code;
        int32_t bpp;
        uint32_t r, g, b, a;
    } kFormats[] = {
        {RGBA2, 8, 0xC0, 0x30, 0x0C, 0x03},
        {RGBA4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {RGB5_A1, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {RGBA8, 32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu},
    };
    for (const auto& f : kFormats) {
        if (f.code != code) continue;
        if (desc) {
            desc->BitsPerPixel = f.bpp;
            desc->RedMask = f.r;
            desc->GreenMask = f.g;
            desc->BlueMask = f.b;
            desc->AlphaMask = f.a;
        }
        return true;
    }
    return false;
}

namespace {
int AddMode(const fendrel::Mode* m) {
    if (!m) return 1;
    // Modes with no size, or with neither bit 4 nor bit 8 set in their flags, are passed over. The
    // result is 1 on every path, so the driver is not told which modes were kept.
    if (m->width == 0 || m->height == 0 || (m->flags & 0xC) == 0) return 1;
    WyDriverDesc& d = Driver().desc;
    // The low two flag bits give the depth: 0 is 8 bits per pixel, 1 is 16, 2 is 24 and 3 is 32.
    WyDisplayMode mode{m->width, m->height, static_cast<int32_t>(8 * (m->flags & 3) + 8), m->word};
    for (int i = 0; i < d.ModeCount; ++i) {
        const WyDisplayMode& o = d.Modes[i];
        if (o.Width == mode.Width && o.Height == mode.Height && o.BitsPerPixel == mode.BitsPerPixel &&
            o.DriverWord == mode.DriverWord)
            return 1;
    }
    // The list grows by one into a new array, and the old one is freed only after the copy. If
    // memory runs out, the modes found so far remain.
    auto* grown = new (std::nothrow) WyDisplayMode[d.ModeCount + 1];
    if (!grown) return 1;
    if (d.ModeCount) std::memcpy(grown, d.Modes, sizeof(WyDisplayMode) * d.ModeCount);
    grown[d.ModeCount] = mode;
    delete[] d.Modes;
    d.Modes = grown;
    ++d.ModeCount;
    return 1;
}
}  // namespace

WyDriverDesc* GetDriverDescription() {
    DriverObject& drv = Driver();
    WyDriverDesc& d = drv.desc;
    // Modes are asked for only while the list is empty, so later calls reuse it.
    if (d.ModeCount == 0 && Gl().EnumModes) {
        int32_t filter[13] = {};
        Gl().EnumModes(filter, &AddMode);
    }
    // Formats are rebuilt on every call, so a format pointer kept from an earlier description is
    // no longer valid. The count stays 0 if the allocation fails.
    delete[] d.TextureFormats;
    d.TextureFormats = new (std::nothrow) WyImageDesc[4];
    d.TextureFormatCount = 0;
    if (d.TextureFormats) {
        const uint32_t codes[4] = {RGBA2, RGBA4, RGB5_A1, RGBA8};
        for (int i = 0; i < 4; ++i) {
            d.TextureFormats[i] = WyImageDesc{};
            TextureFormatFromCode(codes[i], &d.TextureFormats[i]);
        }
        d.TextureFormatCount = 4;
    }
    // Capability words by their offsets in the original record (1048 + 4 i).
    std::memset(d.Caps, 0, sizeof d.Caps);
    // An offset becomes an index by taking off 1048 and dividing by 4: 1052 gives word 1, 1228
    // gives word 45, and 1156 below gives word 27.
    for (int offset : {1052, 1096, 1104, 1164, 1192, 1196, 1200, 1204, 1208, 1212, 1216, 1228})
        d.Caps[(offset - 1048) / 4] = 1;
    d.Caps[(1156 - 1048) / 4] = 1024;
    d.Described = 1;
    d.FullScreen = Registry().fullScreen;
    // Callers get the shared record itself, so a later call or a release changes what they hold.
    return &d;
}

}  // namespace wy3d
