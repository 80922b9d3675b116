// The OpenGL driver over Mesa's off-screen software renderer: one context
// and one colour buffer the size of the window's client area per window,
// all sharing one set of texture objects; presenting copies the buffer into
// the window's surface through the window system's GDI.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "fendrel/Fendrel.h"
#include "fendrel/GlConstants.h"
#include "fendrel/SlotNames.h"
#include "win/windows.h"

#define FENDREL_EXPORT extern "C" __attribute__((visibility("default")))

// Our own enumerant table must agree with the OpenGL implementation.
static_assert(fendrel::gl::DEPTH_TEST == GL_DEPTH_TEST && fendrel::gl::BGRA_EXT == 0x80E1 &&
              fendrel::gl::FOG_COLOR == GL_FOG_COLOR && fendrel::gl::CLAMP == GL_CLAMP &&
              fendrel::gl::SRC_ALPHA_SATURATE == GL_SRC_ALPHA_SATURATE &&
              fendrel::gl::TEXTURE_BORDER_COLOR == GL_TEXTURE_BORDER_COLOR &&
              fendrel::gl::PERSPECTIVE_CORRECTION_HINT == GL_PERSPECTIVE_CORRECTION_HINT &&
              fendrel::gl::RGBA8 == GL_RGBA8 && fendrel::gl::UNPACK_ROW_LENGTH == GL_UNPACK_ROW_LENGTH);

namespace {

struct WindowContext {
    OSMesaContext context = nullptr;
    std::vector<uint32_t> pixels;  // bottom row first, 0xAARRGGBB words
    int width = 0;
    int height = 0;
    bool fullScreen = false;
};

struct Texture {
    GLuint name = 0;
    int width = 0;
    int height = 0;
    bool loaded = false;
};

struct Driver {
    std::recursive_mutex lock;
    int users = 0;
    void* table[fendrel::kSlotCount] = {};
    // Holds the texture objects that every window context shares.
    OSMesaContext root = nullptr;
    uint32_t rootPixel = 0;
    std::map<void*, std::unique_ptr<WindowContext>> windows;
    std::map<uint32_t, Texture> textures;
    uint32_t nextHandle = 1;
    uint32_t current = 0;

    // Releases every context, the root last (the others share its objects).
    void ReleaseContexts() {
        if (!root && windows.empty()) return;
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        for (auto& [window, wc] : windows) OSMesaDestroyContext(wc->context);
        windows.clear();
        textures.clear();
        current = 0;
        if (root) OSMesaDestroyContext(root);
        root = nullptr;
    }
    // The module may be unloaded while a user still holds the table (a
    // binding replaced by another): the contexts go with it.
    ~Driver() {
        if (root || !windows.empty()) ReleaseContexts();
    }
};

Driver& D() {
    static Driver d;
    return d;
}

HWND W(void* window) { return static_cast<HWND>(window); }

void ClientSize(void* window, int& w, int& h) {
    RECT r{0, 0, 0, 0};
    if (window && GetClientRect(W(window), &r)) {
        w = r.right - r.left;
        h = r.bottom - r.top;
    } else {
        w = h = 0;
    }
    if (w < 1) w = 1;
    if (h < 1) h = 1;
}

// At the program's end Mesa frees its own state in a handler it registers
// when its first context is made; contexts destroyed after that fault. The
// driver's contexts go in a handler registered after Mesa's, which runs
// before it (and when this library is unloaded, as its own).
void ReleaseContextsAtEnd() {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    D().ReleaseContexts();
}

bool EnsureRoot() {
    if (D().root) return true;
    D().root = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    if (!D().root) return false;
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&ReleaseContextsAtEnd); });
    return true;
}

// Runs f with some context current (the caller's, else the root one).
template <typename F>
void WithContext(F f) {
    if (OSMesaGetCurrentContext()) {
        f();
        return;
    }
    if (!EnsureRoot()) return;
    OSMesaMakeCurrent(D().root, &D().rootPixel, GL_UNSIGNED_BYTE, 1, 1);
    f();
    OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
}

WindowContext* Find(void* window) {
    auto it = D().windows.find(window);
    return it == D().windows.end() ? nullptr : it->second.get();
}

bool Bind(WindowContext* wc) {
    return OSMesaMakeCurrent(wc->context, wc->pixels.data(), GL_UNSIGNED_BYTE, wc->width, wc->height) == GL_TRUE;
}

// --- the driver's own slots -------------------------------------------------

int Present(void* window) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    WindowContext* wc = Find(window);
    if (!wc) return 0;
    if (OSMesaGetCurrentContext() == wc->context) glFinish();
    HDC dc = GetDC(W(window));
    if (!dc) return 0;
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = wc->width;
    bmi.bmiHeader.biHeight = wc->height;  // bottom-up, as the renderer writes
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    int lines = SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(wc->width), static_cast<DWORD>(wc->height), 0, 0, 0,
                                  static_cast<UINT>(wc->height), wc->pixels.data(), &bmi, DIB_RGB_COLORS);
    ReleaseDC(W(window), dc);
    return lines > 0 ? 1 : 0;
}

void GenTextures(int32_t count, uint32_t* handles) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    for (int32_t i = 0; handles && i < count; ++i) {
        Texture t;
        WithContext([&] { glGenTextures(1, &t.name); });
        handles[i] = D().nextHandle++;
        D().textures[handles[i]] = t;
    }
}

void DeleteTextures(int32_t count, const uint32_t* handles) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    for (int32_t i = 0; handles && i < count; ++i) {
        auto it = D().textures.find(handles[i]);
        if (it == D().textures.end()) continue;
        GLuint name = it->second.name;
        WithContext([&] { glDeleteTextures(1, &name); });
        if (D().current == handles[i]) D().current = 0;
        D().textures.erase(it);
    }
}

uint8_t IsTextureValid(uint32_t handle) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    auto it = D().textures.find(handle);
    return it != D().textures.end() && it->second.loaded ? 1 : 0;
}

void BindTexture(uint32_t handle) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    auto it = D().textures.find(handle);
    if (it == D().textures.end()) return;
    D().current = handle;
    WithContext([&] { glBindTexture(GL_TEXTURE_2D, it->second.name); });
}

void TexImage(uint32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type,
              const void* pixels) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    auto it = D().textures.find(D().current);
    if (it == D().textures.end() || width < 1 || height < 1) return;
    Texture& t = it->second;
    WithContext([&] {
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, pixels);
        // Only one level is ever uploaded: OpenGL's default minifying filter
        // wants mipmaps and would leave the texture unusable, so a first upload
        // sets one that needs none. Filters set later by the caller are kept.
        if (!t.loaded) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    });
    t.width = width;
    t.height = height;
    t.loaded = true;
}

void Blit(const int32_t* src, const int32_t* dst) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    auto it = D().textures.find(D().current);
    if (!src || !dst || it == D().textures.end() || !OSMesaGetCurrentContext()) return;
    const Texture& t = it->second;
    if (t.width < 1 || t.height < 1) return;
    GLint w = 0, h = 0;
    OSMesaGetIntegerv(OSMESA_WIDTH, &w);
    OSMesaGetIntegerv(OSMESA_HEIGHT, &h);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_TEXTURE_BIT);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);  // window pixels, origin top left
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    // The device scissors a letterboxed viewport; a sprite is placed in window
    // pixels and clips itself to the viewport when it asks for that, so the
    // scissor must not cut it here.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t.name);
    const float u0 = float(src[0]) / t.width, v0 = float(src[1]) / t.height;
    const float u1 = float(src[2]) / t.width, v1 = float(src[3]) / t.height;
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex2i(dst[0], dst[1]);
    glTexCoord2f(u1, v0);
    glVertex2i(dst[2], dst[1]);
    glTexCoord2f(u1, v1);
    glVertex2i(dst[2], dst[3]);
    glTexCoord2f(u0, v1);
    glVertex2i(dst[0], dst[3]);
    glEnd();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

// The screen's size and, below it, the usual smaller sizes, each at 16 and
// 32 bits per pixel.
int EnumModes(const int32_t* /*filter*/, fendrel::EnumModesCallback callback) {
    if (!callback) return 0;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    static const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    std::vector<std::pair<int, int>> list;
    for (const auto& s : sizes)
        if (s[0] <= sw && s[1] <= sh) list.emplace_back(s[0], s[1]);
    if (sw > 0 && sh > 0) list.emplace_back(sw, sh);
    for (const auto& [w, h] : list) {
        for (int bpp : {16, 32}) {
            fendrel::Mode m{w, h, 0, fendrel::kModeUsable | fendrel::DepthCode(bpp)};
            if (!callback(&m)) return 1;
        }
    }
    return 1;
}

int CreateContext(void* window, const int32_t* request) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    if (!window || Find(window) || !EnsureRoot()) return 0;
    GLint depthBits = request && request[5] > 0 ? request[5] : 24;
    GLint stencilBits = request && request[6] > 0 ? request[6] : 8;
    auto wc = std::make_unique<WindowContext>();
    wc->context = OSMesaCreateContextExt(OSMESA_BGRA, depthBits, stencilBits, 0, D().root);
    if (!wc->context) return 0;
    ClientSize(window, wc->width, wc->height);
    wc->pixels.assign(static_cast<size_t>(wc->width) * wc->height, 0);
    D().windows[window] = std::move(wc);
    return 1;
}

void DestroyContext(void* window) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    auto it = D().windows.find(window);
    if (it == D().windows.end()) return;
    if (OSMesaGetCurrentContext() == it->second->context) OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(it->second->context);
    D().windows.erase(it);
}

int GetMode(void* window, fendrel::Mode* mode) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    WindowContext* wc = Find(window);
    if (!wc || !mode) return 0;
    mode->width = wc->width;
    mode->height = wc->height;
    mode->word = 0;
    mode->flags = fendrel::kModeUsable | fendrel::DepthCode(32) | (wc->fullScreen ? fendrel::kModeFullScreen : 0u);
    return 1;
}

int MakeCurrent(void* window) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    if (!window) {
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        return 1;
    }
    WindowContext* wc = Find(window);
    return wc && Bind(wc) ? 1 : 0;
}

int TextureMemoryValid() { return 1; }

// The buffer follows the window: a resize takes the window's client size
// (or the mode's size when it gives one); the full-screen bit is kept.
int ChangeMode(void* window, fendrel::Mode* mode, uint32_t /*flags*/) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    WindowContext* wc = Find(window);
    if (!wc) return 0;
    int w = 0, h = 0;
    if (mode && mode->width > 0 && mode->height > 0) {
        w = mode->width;
        h = mode->height;
    } else {
        ClientSize(window, w, h);
    }
    if (mode) wc->fullScreen = (mode->flags & fendrel::kModeFullScreen) != 0;
    const bool wasCurrent = OSMesaGetCurrentContext() == wc->context;
    wc->width = w;
    wc->height = h;
    wc->pixels.assign(static_cast<size_t>(w) * h, 0);
    if (wasCurrent) Bind(wc);
    return 1;
}

bool BuildTable(void** t) {
    for (int slot = 1; slot < 344; ++slot) {
        const char* name = fendrel::SlotName(slot);
        if (!name) continue;
        t[slot] = reinterpret_cast<void*>(OSMesaGetProcAddress(name));
        if (!t[slot]) return false;  // no complete OpenGL 1.1 behind us
    }
    t[fendrel::kPresent] = reinterpret_cast<void*>(&Present);
    t[fendrel::kGenTextures] = reinterpret_cast<void*>(&GenTextures);
    t[fendrel::kDeleteTextures] = reinterpret_cast<void*>(&DeleteTextures);
    t[fendrel::kIsTextureValid] = reinterpret_cast<void*>(&IsTextureValid);
    t[fendrel::kBindTexture] = reinterpret_cast<void*>(&BindTexture);
    t[fendrel::kTexImage] = reinterpret_cast<void*>(&TexImage);
    t[fendrel::kBlit] = reinterpret_cast<void*>(&Blit);
    t[fendrel::kEnumModes] = reinterpret_cast<void*>(&EnumModes);
    t[fendrel::kCreateContext] = reinterpret_cast<void*>(&CreateContext);
    t[fendrel::kDestroyContext] = reinterpret_cast<void*>(&DestroyContext);
    t[fendrel::kGetMode] = reinterpret_cast<void*>(&GetMode);
    t[fendrel::kMakeCurrent] = reinterpret_cast<void*>(&MakeCurrent);
    t[fendrel::kTextureMemoryValid] = reinterpret_cast<void*>(&TextureMemoryValid);
    t[fendrel::kChangeMode] = reinterpret_cast<void*>(&ChangeMode);
    return true;
}

}  // namespace

namespace {

// Mesa sets up its software renderer once per load of its library and
// frees none of it when unloaded; the driver is loaded and unloaded with
// every render engine binding, so Mesa stays resident after the first
// (which also spares each later binding the renderer's set-up).
void KeepMesaLoaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&OSMesaCreateContextExt), &info) && info.dli_fname)
            dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    });
}

}  // namespace

FENDREL_EXPORT void** GlInitDrv(void* /*instance*/, void* /*window*/) {
    KeepMesaLoaded();
    std::lock_guard<std::recursive_mutex> g(D().lock);
    if (D().users == 0 && !BuildTable(D().table)) {
        std::memset(D().table, 0, sizeof D().table);
        return nullptr;
    }
    ++D().users;
    return D().table;
}

FENDREL_EXPORT void GlExitDrv(void** table) {
    std::lock_guard<std::recursive_mutex> g(D().lock);
    if (table != D().table || D().users == 0) return;
    if (--D().users > 0) return;
    // The last user is gone: nothing may outlive the table.
    D().ReleaseContexts();
}
