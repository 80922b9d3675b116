/*
 * Runs an OpenGL rendering device for a window: makes and destroys its context, converts matrices
 * between the engine's conventions and OpenGL's, goes in and out of full screen and draws frames.
 * A frame sets the background colour, clears, draws the scene between its callbacks and presents;
 * presenting also releases the context, so the steps bind it again themselves. Create has to
 * succeed before a frame can be drawn. The members modelView, projection and combined hold OpenGL
 * forms, while world and view stay in the engine's. The registry's full-screen state and the
 * driver's lastRenderDevice are shared between devices.
 */
#include "device/WyDevice.h"

#include <cmath>
#include <cstring>
#include <new>

#include "WyArray.h"
#include "interface/GlDriver.h"
#include "interface/RenderStates.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"
#include "objects/WyTexture.h"
#include "win/windows.h"

using namespace wy3d;

namespace {
// Camera y and z change sign between the engine's camera space and
// OpenGL's eye space.
void ToGlModelView(WyMatrix& m) {
    // Points are row vectors here, so columns 1 and 2 produce the output y and z; negating them
    // flips the result after the whole transform, translation in row 3 included.
    for (int r = 0; r < 4; ++r) {
        m.m[r][1] = -m.m[r][1];
        m.m[r][2] = -m.m[r][2];
    }
}
// Rows 1 and 2 take in the y and z that ToGlModelView has negated, so the sign changes here cancel
// those. ProjectionFromGl must stay the exact inverse: an entry changed in one has to be changed
// in the other.
void ProjectionToGl(WyMatrix& m) {
    m.m[1][1] = -m.m[1][1];
    m.m[2][2] = -m.m[2][2];
    m.m[2][3] = -m.m[2][3];
    m.m[3][2] = 2.0f * m.m[3][2];
}
void ProjectionFromGl(WyMatrix& m) {
    m.m[1][1] = -m.m[1][1];
    m.m[2][2] = -m.m[2][2];
    m.m[2][3] = -m.m[2][3];
    m.m[3][2] = 0.5f * m.m[3][2];
}
HWND H(void* w) { return static_cast<HWND>(w); }

// The size of a window's rectangle.
void WindowRectSize(void* window, int& width, int& height) {
    // GetWindowRect measures the outer rectangle, borders included. A null window, or a failed
    // call, leaves the size at 0 by 0.
    RECT r{0, 0, 0, 0};
    if (window) GetWindowRect(H(window), &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

constexpr size_t kInitialPickCapacity = 500;
}  // namespace

namespace wy3d {

// Computes b times a: with row vectors, b acts on a point first and a second, so
// MultiplyMatrix(combined, projection, modelView) goes through modelView and then projection. The
// sum is built in a temporary because result may be the same matrix as a or b.
void MultiplyMatrix(WyMatrix& result, const WyMatrix& a, const WyMatrix& b) {
    WyMatrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i][j] = b.m[i][0] * a.m[0][j] + b.m[i][1] * a.m[1][j] + b.m[i][2] * a.m[2][j] + b.m[i][3] * a.m[3][j];
    result = t;
}

// Takes p as a row with w = 1 and leaves the result undivided, since ClipFlags compares the
// coordinates with w itself.
void TransformPoint4(float r[4], const WyVector& p, const WyMatrix& m) {
    for (int j = 0; j < 4; ++j) r[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
}

// Gives one bit per clip plane that the point lies beyond, 0 when none. Non-negative floats order
// the same way as their bit patterns, so integer comparison is enough, and the sign bit then picks
// the side. For c = (-3, 0, 0, 2), x without its sign is 0x40400000, above w's 0x40000000, and the
// sign selects 0x10. A coordinate equal to w in size counts as inside.
uint32_t ClipFlags(const float c[4]) {
    uint32_t w;
    std::memcpy(&w, &c[3], 4);
    uint32_t flags = 0;
    static const uint32_t kBits[3][2] = {{0x20, 0x10}, {0x80, 0x40}, {0x200, 0x100}};
    for (int axis = 0; axis < 3; ++axis) {
        uint32_t bits;
        std::memcpy(&bits, &c[axis], 4);
        // |c| against w as unsigned integers: a negative w (sign bit set) is
        // never exceeded.
        if ((bits & 0x7FFFFFFFu) > w) flags |= kBits[axis][bits >> 31];
    }
    return flags;
}

void TransformPointClip(float r[4], uint32_t* flags, const WyVector& p, const WyMatrix& m) {
    TransformPoint4(r, p, m);
    if (flags) *flags = ClipFlags(r);
}

}  // namespace wy3d

// modelView and combined are derived here so that they agree with the initial matrices before the
// first SetTransformationMatrix. The material is allocated without exceptions and may be null,
// which is why readers go through DefaultMaterial().
WyDevice::WyDevice(const char* n) : WyObject(n) {
    classId = WYCLASS_DEVICE;
    preRender = WyCreateArray();
    postRender = WyCreateArray();
    modelView = world;
    ToGlModelView(modelView);
    MultiplyMatrix(combined, modelView, projection);
    pickRecords.resize(kInitialPickCapacity);
    defaultMaterial = new (std::nothrow) WyMaterial("Default Mat");
}

// The order matters: the context goes first, and the callback records are deleted while the arrays
// that list them still exist.
WyDevice::~WyDevice() {
    if (!targetTexture) Destroy();
    // The default material is the device's own: left in the registry it
    // would outlive every device made and destroyed until the engine ends.
    if (Registry().IsObjectSafe(defaultMaterial)) wy3d::Destroy(defaultMaterial);
    defaultMaterial = nullptr;
    DeleteCallbacks();
    WyDeleteArray(preRender);
    WyDeleteArray(postRender);
    // Destroy clears this pointer too, but it is skipped for a device with a target texture and
    // returns early for one that was not created.
    if (Driver().lastRenderDevice == this) Driver().lastRenderDevice = nullptr;
}

int WyDevice::GetMemorySize() { return WyObject::GetMemorySize() + 700; }

// --- matrices -------------------------------------------------------------------------------

void WyDevice::UpdateMirrorFlag() {
    // The triple product is the determinant of the upper 3x3 part, negative when the world matrix
    // turns handedness over. Scaling by (-1, 1, 1) gives x cross y = (0, 0, -1), and its dot
    // product with z is -1, so mirrored becomes 1. A flattened matrix gives 0 and counts as not
    // mirrored.
    const WyVector x = world.GetRow(0), y = world.GetRow(1), z = world.GetRow(2);
    mirrored = DotProduct(CrossProduct(x, y), z) < 0.0f ? 1 : 0;
}

// Types are 1 world, 2 view and 3 projection, given in the engine's conventions. The matrices are
// loaded into whichever context is current, so the caller must have bound this device's. A
// projection set here lasts until UpdateProjection next recomputes it, which MakeCurrent forces.
int WyDevice::SetTransformationMatrix(int type, const WyMatrix& m) {
    GlFunctions& gl = Gl();
    switch (type) {
    case 1:
    case 2:
        if (type == 1) {
            world = m;
            UpdateMirrorFlag();
            Wy3DInverseMatrix(inverseWorld, world);
        } else {
            view = m;
        }
        // World and view share this branch because modelView depends on both and has to be rebuilt
        // from the unconverted matrices; converting the stored modelView again would undo the sign
        // change.
        Wy3DMultiplyMatrix4(modelView, view, world);  // world first, then view
        ToGlModelView(modelView);
        if (gl.Bound()) {
            gl.MatrixMode(MODELVIEW);
            // Row vectors stored by rows have the same memory layout as OpenGL's column vectors
            // stored by columns, so no transpose is needed.
            gl.LoadMatrixf(&modelView.m[0][0]);
        }
        break;
    case 3:
        projection = m;
        ProjectionToGl(projection);
        if (gl.Bound()) {
            gl.MatrixMode(PROJECTION);
            gl.LoadMatrixf(&projection.m[0][0]);
        }
        break;
    default:
        break;
    }
    // combined has to follow any change of either factor, since it takes points straight to clip
    // space.
    MultiplyMatrix(combined, projection, modelView);
    return 1;
}

int WyDevice::GetTransformationMatrix(int type, WyMatrix* m) {
    if (!m) return 0;
    switch (type) {
    case 1:
        *m = world;
        return 1;
    case 2:
        *m = view;
        return 1;
    case 3:
        // The current context's matrix is the reference, so it is read back first; projection
        // stays in OpenGL form and the caller's copy alone is converted.
        if (Gl().Bound()) Gl().GetFloatv(PROJECTION_MATRIX, &projection.m[0][0]);
        *m = projection;
        ProjectionFromGl(*m);
        return 1;
    default:
        return 0;
    }
}

// Rebuilds projection, viewport and scissor from the camera and window fields. Unless forced, it
// does nothing while projectionValid is set, so code that changes one of those fields must clear
// the flag or force the call.
int WyDevice::UpdateProjection(bool force) {
    if (!force && projectionValid) return 1;
    GlFunctions& gl = Gl();
    if (!gl.Bound()) return 0;
    MakeContextCurrent();
    // Height over width: the field of view, in radians, spans the width and the height follows.
    // With an 800 by 600 viewport a is 0.75, so at 90 degrees and a near plane of 1, t is 1 and
    // the vertical half extent 0.75.
    const float a = static_cast<float>(viewport[3]) / static_cast<float>(viewport[2]);
    gl.MatrixMode(PROJECTION);
    gl.LoadIdentity();
    if (perspective) {
        const float t = nearPlane * std::tan(fieldOfView / 2.0f);
        // Bottom and top are passed swapped, which negates y and so matches the negated y of
        // modelView. The Ortho call below does the same.
        gl.Frustum(-t, t, t * a, -t * a, nearPlane, farPlane);
    } else {
        const float s = 1.0f / zoom;
        gl.Ortho(-s, s, s * a, -s * a, nearPlane, farPlane);
    }
    // projWindow is the left, top, width and height of the part of the -1 to 1 image that fills
    // the viewport. For (-0.5, 0.5, 1, 1) in an 800 by 600 window and viewport, W is 1600 and Hh
    // 1200, with x = -400 and y = -300: the middle half in each direction lands on the 800 by 600
    // pixels.
    const float W = std::trunc(2.0f / projWindow[2] * static_cast<float>(viewport[2]));
    const float Hh = std::trunc(2.0f / projWindow[3] * static_cast<float>(viewport[3]));
    const int x = static_cast<int>(viewport[0] + (-1.0f - projWindow[0]) * W * 0.5f);
    const int y = static_cast<int>(static_cast<float>(windowSize[1]) - (static_cast<float>(viewport[1]) + Hh) +
                                   (1.0f - projWindow[1]) * Hh * 0.5f);
    gl.Viewport(x, y, static_cast<int>(W), static_cast<int>(Hh));
    // The OpenGL viewport may reach beyond the device's own, so the scissor cuts drawing back to
    // it. OpenGL counts y from the bottom of the window, hence the subtraction from the window
    // height.
    gl.Scissor(viewport[0], windowSize[1] - viewport[1] - viewport[3], viewport[2], viewport[3]);
    gl.Enable(SCISSOR_TEST);
    // Read back so that the CPU copy, and combined with it, match what OpenGL computed.
    gl.GetFloatv(PROJECTION_MATRIX, &projection.m[0][0]);
    MultiplyMatrix(combined, projection, modelView);
    projectionValid = 1;
    return 1;
}

// --- extents and pick records ----------------------------------------------------------------

void WyDevice::DeleteCallbacks() {
    DeleteCallbackRecords(preRender);
    DeleteCallbackRecords(postRender);
}

void WyDevice::ResetObjectExtents() {
    // The bounds start inside out, so the first rectangle added replaces them all. If nothing is
    // drawn, left stays greater than right, which readers can test for.
    objectExtents[0] = objectExtents[1] = 1000000;
    objectExtents[2] = objectExtents[3] = -1000000;
}

void WyDevice::GetObjectExtents(int32_t* out) const {
    for (int i = 0; i < 4; ++i) out[i] = objectExtents[i];
}

// Widens the frame's extents and, for a non-null object, appends a pick record. Growing the vector
// can move it, so pointers to records must not be kept across calls.
void WyDevice::AddDrawnObject(int32_t l, int32_t t, int32_t r, int32_t b, WyMoveable* object) {
    if (l < objectExtents[0]) objectExtents[0] = l;
    if (t < objectExtents[1]) objectExtents[1] = t;
    if (r > objectExtents[2]) objectExtents[2] = r;
    if (b > objectExtents[3]) objectExtents[3] = b;
    if (!object) return;
    if (static_cast<size_t>(pickCount) >= pickRecords.size()) pickRecords.resize(pickCount + 100u);
    pickRecords[static_cast<size_t>(pickCount)] = PickRecord{{l, t, r, b}, object};
    ++pickCount;
    // Leaves at least one unused record after the last one: when the 500th fills a vector of 500,
    // it grows to 600 at once.
    if (static_cast<size_t>(pickCount) >= pickRecords.size()) pickRecords.resize(pickCount + 100u);
}

// --- lifecycle ---------------------------------------------------------------------------------

void WyDevice::MakeContextCurrent() const {
    // Binds the context and nothing more; MakeCurrent also recomputes the projection and records
    // this device as the one drawing.
    if (Gl().MakeCurrent) Gl().MakeCurrent(window);
}

WyScene* WyDevice::Scene() const { return IsObjectOfClass(currentScene, WYCLASS_SCENE) ? currentScene : nullptr; }
WyMaterial* WyDevice::DefaultMaterial() const {
    return IsObjectOfClass(defaultMaterial, WYCLASS_MATERIAL) ? defaultMaterial : nullptr;
}
WyMaterial* WyDevice::CurrentMaterial() const {
    return IsObjectOfClass(currentMaterial, WYCLASS_MATERIAL) ? currentMaterial : nullptr;
}

int WyDevice::MakeCurrent() {
    if (!created) return 0;
    UpdateProjection(true);
    Driver().lastRenderDevice = this;
    return 1;
}

void WyDevice::SetWindowSize(int width, int height) {
    windowSize[0] = width;
    windowSize[1] = height;
    // The driver makes its buffers again at the new size.
    stencilMark = 0;
    // The viewport is reset to the whole window, so a smaller one has to be set again after each
    // size change. The projection is left to the caller, which must invalidate or recompute it.
    viewport[0] = viewport[1] = 0;
    viewport[2] = width;
    viewport[3] = height;
}

// Returns 0 if the device already exists or any device is full screen. A width and height both 0
// mean the window's own size. The window is stored before anything can fail in the driver, so a
// later Resize can try again with it.
int WyDevice::Create(void* w, int width, int height) {
    if (Registry().fullScreen || created) return 0;
    window = w;
    InvalidateRenderStateCache();
    if (width == 0 && height == 0) WindowRectSize(window, width, height);
    SetWindowSize(width, height);
    fullScreenField = 0;
    // The display's colour depth (the screen's, on this window system).
    if (HDC dc = GetDC(nullptr)) {
        displayBitsPerPixel = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(nullptr, dc);
    }
    GlFunctions& gl = Gl();
    if (!gl.CreateContext) return 0;
    int32_t request[13] = {};
    // 16, 24 and 32 bits become 1, 2 and 3, bytes per pixel less one, and any other depth becomes
    // 0. At 32 bits the request holds 3 | 0x44 = 0x47.
    const int code = displayBitsPerPixel == 16 ? 1 : displayBitsPerPixel == 24 ? 2 : displayBitsPerPixel == 32 ? 3 : 0;
    request[3] = code | 0x44;
    if (!gl.CreateContext(window, request)) return 0;
    MakeContextCurrent();
    if (const auto* r = reinterpret_cast<const char*>(gl.GetString(RENDERER))) {
        WyDriverDesc& d = Driver().desc;
        // strncpy does not terminate a string that fills its limit, so the last byte is set by
        // hand.
        std::strncpy(d.Description, r, sizeof d.Description - 1);
        d.Description[sizeof d.Description - 1] = '\0';
        std::strncpy(d.Name, r, sizeof d.Name - 1);
        d.Name[sizeof d.Name - 1] = '\0';
    }
    // Has to be set before MakeCurrent, which returns 0 for a device not yet created.
    created = 1;
    ApplyDefaultRenderStates();
    return MakeCurrent();
}

int WyDevice::Destroy() {
    if (!created) return -1;
    // A device that goes while it holds the full screen gives the screen
    // back: else no windowed device could be made any more.
    if (Registry().fullScreen && Registry().fullScreenDevice == this) StopFullScreen();
    // While this is set, a Resize arriving during the teardown returns before it touches the mode
    // or creates a context. StopFullScreen has to run earlier, because it relies on Resize
    // working.
    destroying = 1;
    if (Gl().DestroyContext) Gl().DestroyContext(window);
    created = 0;
    destroying = 0;
    if (Driver().lastRenderDevice == this) Driver().lastRenderDevice = nullptr;
    return 1;
}

int WyDevice::CreateOnTexture(WyTexture* texture) {
    if (!texture) return 0;
    targetTexture = texture;
    texture->SetSlotCount(1);
    return 1;
}

// Also creates a device that has no context yet. Calls made while a mode change moves the window
// are ignored, since GoFullScreen and StopFullScreen resize once themselves when the window is in
// place.
int WyDevice::Resize(int width, int height) {
    if (modeChange) return 1;
    MakeContextCurrent();
    if (destroying) return 0;
    if (!created) {
        // Creation failing is reported: a device without a context cannot draw.
        if (targetTexture) return CreateOnTexture(targetTexture);
        return Create(window, width, height);
    }
    if (width == 0 && height == 0) WindowRectSize(window, width, height);
    SetWindowSize(width, height);
    // The early return below skips MakeCurrent, so the flag makes the next UpdateProjection
    // recompute for the new size.
    projectionValid = 0;
    fendrel::Mode mode{};
    if (!Gl().GetMode || !Gl().GetMode(window, &mode)) return 1;
    mode.width = width;
    mode.height = height;
    if (Gl().ChangeMode) Gl().ChangeMode(window, &mode, fendrel::kChangeResize);
    ApplyDefaultRenderStates();
    return MakeCurrent();
}

namespace {
// One word is enough for all devices, because only one can be full screen at a time.
// StopFullScreen and the failure paths of GoFullScreen put it back.
uint32_t g_savedFpuWord = 0;
}

// Detaches the window from its parent, moves it to the screen's corner and asks the driver for the
// full-screen mode. The saved parent and rectangle serve both to undo a failure and to return
// later in StopFullScreen.
int WyDevice::GoFullScreen(int width, int height, int depth) {
    if (Registry().fullScreen) return 0;
    g_savedFpuWord = GetFpuControlWord();
    modeChange = 1;
    MakeContextCurrent();
    HWND w = H(window);
    savedParent = GetParent(w);
    RECT r{0, 0, 0, 0};
    GetWindowRect(w, &r);
    ::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // MoveWindow places a child relative to its parent's client area, so the screen corners are
    // converted. With the parent's client area starting at (100, 50), a window at (110, 70) is
    // saved as (10, 20).
    if (savedParent) MapWindowPoints(nullptr, H(savedParent), corners, 2);
    savedRect[0] = corners[0].x, savedRect[1] = corners[0].y;
    savedRect[2] = corners[1].x, savedRect[3] = corners[1].y;
    if (savedParent && !SetParent(w, nullptr)) {
        modeChange = 0;
        SetFpuControlWord(g_savedFpuWord);
        return 0;
    }
    if (!MoveWindow(w, 0, 0, width, height, FALSE)) {
        modeChange = 0;
        if (savedParent) SetParent(w, H(savedParent));
        SetFpuControlWord(g_savedFpuWord);
        return 0;
    }
    if (width == 0 && height == 0) WindowRectSize(window, width, height);
    SetWindowSize(width, height);
    // This value stands only when the mode cannot be read; otherwise the driver's answer replaces
    // it.
    bool ok = depth != 0;
    fendrel::Mode mode{};
    if (Gl().GetMode && Gl().GetMode(window, &mode)) {
        mode.width = width;
        mode.height = height;
        mode.flags |= fendrel::kModeFullScreen;
        // The low two flag bits hold bytes per pixel less one. A depth of 0 or less keeps the
        // current one: bits of 3 give 32, which codes back to 3. Video memory is freed only if the
        // code changes, and before the mode does.
        if (depth <= 0) depth = static_cast<int>(mode.flags & 3) * 8 + 8;
        const uint32_t code = static_cast<uint32_t>(depth / 8 - 1) & 3;
        if (code != (mode.flags & 3)) Registry().FreeAllVideoMemory();
        mode.flags = (mode.flags & ~3u) | code;
        ok = Gl().ChangeMode && (Gl().ChangeMode(window, &mode, fendrel::kChangeFullScreen) & 0xFF) != 0;
    }
    if (ok) {
        Registry().fullScreen = 1;
        Registry().fullScreenDevice = this;
        // modeChange is still set, so a Resize caused by this move is ignored; it must be cleared
        // before the explicit Resize below, which would otherwise return at once.
        MoveWindow(w, 0, 0, width, height, FALSE);
        modeChange = 0;
        Resize(windowSize[0], windowSize[1]);
        ApplyDefaultRenderStates();
        return 1;
    }
    Registry().fullScreen = 0;
    MoveWindow(w, savedRect[0], savedRect[1], savedRect[2] - savedRect[0], savedRect[3] - savedRect[1], FALSE);
    if (savedParent) SetParent(w, H(savedParent));
    modeChange = 0;
    ApplyDefaultRenderStates();
    // Zero sizes make Resize measure the window, so this has to come after its rectangle and
    // parent are restored.
    Resize(0, 0);
    SetFpuControlWord(g_savedFpuWord);
    return 0;
}

// Must be called on the device that went full screen, since the rectangle, parent and display
// depth used are its own. The screen returns to the depth found by Create.
int WyDevice::StopFullScreen() {
    if (!Registry().fullScreen) return 0;
    modeChange = 1;
    MakeContextCurrent();
    Registry().fullScreen = 0;
    Registry().fullScreenDevice = nullptr;
    SetWindowSize(savedRect[2] - savedRect[0], savedRect[3] - savedRect[1]);
    fendrel::Mode mode{};
    if (Gl().GetMode && Gl().GetMode(window, &mode)) {
        mode.width = windowSize[0];
        mode.height = windowSize[1];
        mode.flags &= ~fendrel::kModeFullScreen;
        const uint32_t code = static_cast<uint32_t>(displayBitsPerPixel / 8 - 1) & 3;
        if (code != (mode.flags & 3)) Registry().FreeAllVideoMemory();
        mode.flags = (mode.flags & ~3u) | code;
        if (Gl().ChangeMode) Gl().ChangeMode(window, &mode, fendrel::kChangeFullScreen);
    }
    HWND w = H(window);
    // The parent comes first because savedRect is relative to its client area.
    if (savedParent) SetParent(w, H(savedParent));
    MoveWindow(w, savedRect[0], savedRect[1], windowSize[0], windowSize[1], FALSE);
    modeChange = 0;
    ApplyDefaultRenderStates();
    const int result = Resize(0, 0);
    // Leaves no context bound, so later OpenGL work has to start with MakeContextCurrent.
    if (Gl().MakeCurrent) Gl().MakeCurrent(nullptr);
    SetFpuControlWord(g_savedFpuWord);
    return result;
}

// --- the render pass ---------------------------------------------------------------------------

int WyDevice::Render(WyScene* scene) {
    if (!created) return 0;
    // Recomputes the projection only when another device, or none, was the last to draw.
    if (Driver().lastRenderDevice != this) MakeCurrent();
    PrepareBackground(scene);
    Clear(1, 1);
    DrawScene(scene);
    BackToFront();
    return 1;
}

int WyDevice::PrepareBackground(WyScene* scene) {
    if (!scene || !Gl().Bound()) return 0;
    MakeContextCurrent();
    // Sets the colour that Clear will use without clearing anything; the material's alpha is
    // ignored. Without a scene the earlier colour stays.
    if (WyMaterial* m = scene->background)
        Gl().ClearColor(m->diffuse.r, m->diffuse.g, m->diffuse.b, 1.0f);
    else
        Gl().ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return 1;
}

int WyDevice::Clear(int colour, int depth) {
    MakeContextCurrent();
    if (!created || !Gl().Bound()) return 0;
    if (Driver().lastRenderDevice != this) MakeCurrent();
    GlFunctions& gl = Gl();
    // The caller's arguments and the device's own switches must both allow a buffer to be cleared.
    bool c = colour && clearBackground;
    bool d = depth && clearDepth;
    WyScene* scene = Scene();
    WyMaterial* bg = scene ? scene->background : nullptr;
    const bool textured = bg && bg->texture;
    if (textured) {
        // The textured quad covers the viewport, so a colour clear would only wipe it out. Depth
        // test and writes are off so that old depth values cannot hide it.
        c = false;
        SetZWriteEnable(0);
        SetZEnable(0);
        SetAlphaBlendEnable(0);
        gl.MatrixMode(PROJECTION);
        gl.PushMatrix();
        gl.LoadIdentity();
        // Makes one unit a pixel with y growing downwards from the window's top, so texture corner
        // (0, 0) lands at the top left.
        gl.Ortho(viewport[0], viewport[0] + viewport[2], viewport[1] + viewport[3], viewport[1], -1, 1);
        gl.MatrixMode(MODELVIEW);
        gl.PushMatrix();
        gl.LoadIdentity();
        SetTextureCurrent(this, bg->texture, 0, bg);
        gl.Begin(QUADS);
        gl.Color4f(1, 1, 1, 1);
        const int l = viewport[0], t = viewport[1], r = viewport[0] + viewport[2], b = viewport[1] + viewport[3];
        gl.TexCoord2f(0, 0);
        gl.Vertex2i(l, t);
        gl.TexCoord2f(1, 0);
        gl.Vertex2i(r, t);
        gl.TexCoord2f(1, 1);
        gl.Vertex2i(r, b);
        gl.TexCoord2f(0, 1);
        gl.Vertex2i(l, b);
        gl.End();
    }
    // glClear obeys the depth write mask, so depth would not be cleared with writes still off from
    // the quad.
    if (d) SetZWriteEnable(1);
    gl.Clear((c ? COLOR_BUFFER_BIT : 0u) | (d ? DEPTH_BUFFER_BIT : 0u));
    if (textured) {
        SetZEnable(1);
        // The matrix mode is still modelview here, so the stacks are popped in the reverse order
        // of the pushes.
        gl.PopMatrix();
        gl.MatrixMode(PROJECTION);
        gl.PopMatrix();
    }
    return 1;
}

int WyDevice::DrawScene(WyScene* scene) {
    MakeContextCurrent();
    if (!created || !scene) return 0;
    stats = WyStats{};
    if (Driver().lastRenderDevice != this) MakeCurrent();
    ResetObjectExtents();
    pickCount = 0;
    const size_t objects = static_cast<size_t>(scene->all.GetCount());
    // Makes room for one record per scene object up front; AddDrawnObject grows the vector if more
    // are added.
    if (objects > pickRecords.size()) pickRecords.assign(objects, PickRecord{{0, 0, 0, 0}, nullptr});
    currentScene = scene;
    auto call = [&](WyArray* list) {
        // The count is read again on each turn, so a callback appended to this list while it runs
        // is called in the same frame.
        for (int i = 0; i < list->GetCount(); ++i) {
            auto* r = static_cast<WyCallbackRecord*>(list->PositionFind(i));
            if (r && r->function)
                reinterpret_cast<void (*)(WyDevice*, WyScene*, void*)>(r->function)(this, scene, r->argument);
        }
    };
    call(preRender);
    scene->Draw(this);
    call(postRender);
    // Taken after the post-render callbacks, so faces they add to FacesDrawn are included.
    stats.SceneFaces = stats.FacesDrawn;
    return 1;
}

// A device with a target texture hands over to the texture's Restore and presents no window.
// Otherwise the context is released after presenting, and the next frame has to bind it again.
int WyDevice::BackToFront() {
    if (targetTexture) return targetTexture->Restore(0);
    if (!created || !Gl().Bound()) return 0;
    MakeContextCurrent();
    Gl().Flush();
    if (Gl().Present) Gl().Present(window);
    if (Gl().MakeCurrent) Gl().MakeCurrent(nullptr);
    return 1;
}
