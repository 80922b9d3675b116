// A place where the engine draws (a window, a full screen or a texture):
// a render-engine device bound to a render-engine scene, the engine objects
// attached to it, the attached camera turned into the device's view and
// projection, the 2D entities drawn before and after the 3D scene, picking
// and screen dumps.
//
// Render contexts are made and destroyed by the render manager
// (Qz2/QzRenderManager.h); they are never written to composition files.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers: the callback entries and the
// window's user data); none of them is saved.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Wy3D/Wy3DRect.h"
#include "win/windef.h"

struct WyObject;
struct WyDevice;
struct WyScene;
struct WyVector;
struct WyMatrix;
struct WyBbox;
struct WyStats;
struct WyImageDesc;
struct WyTransformData;
struct WyDrawPrimitiveData;
class WyArray;
class Qz3dEntity;
class QzCamera;
class QzMaterial;
class QzTexture;

// Render options of a context.
enum : std::uint32_t {
    QZRENDER_BACKGROUNDSPRITES = 0x1,  // draw and pick the background 2D entities
    QZRENDER_FOREGROUNDSPRITES = 0x2,  // draw and pick the foreground 2D entities
    QZRENDER_KEEPCAMERAASPECT = 0x8,   // fit the viewport to the attached camera's aspect ratio
    QZRENDER_DEFAULTOPTIONS = 0xB,
};

// Buffers of CopyFromBuffer, LockBuffer and DumpTo.
enum WYBUFFER_TYPE : int {
    WYBUFFER_COLOR = 1,
    WYBUFFER_DEPTH = 2,
};

enum WYFOG_MODE : int {
    WYFOG_NONE = 0,
    WYFOG_EXP = 1,
    WYFOG_EXP2 = 2,
    WYFOG_LINEAR = 3,
};

// Shading limit of the global render mode (0 wireframe, 1 flat, 2 Gouraud).
enum WyShadeType : int {
    WYSHADETYPE_WIREFRAME = 0,
    WYSHADETYPE_FLAT = 1,
    WYSHADETYPE_GOURAUD = 2,
};

// Whatever the render engine keeps in the first reserved word of its
// device description; opaque to the engine.
struct WyDirectXData;

// The result of QzRenderContext::Pick.
struct QzPICKRESULT {
    float HitX, HitY, HitZ;  // in the picked object's frame
    float NormalX, NormalY, NormalZ;
    float U, V;
    float Distance;
    std::int32_t FaceIndex;
    QZ_ID Sprite;  // the 2D entity hit, 0 for none
};

using QzDeviceRenderCallback = void (*)(WyDevice* device, WyScene* scene, void* arg);
using QzSortFunction = void (*)(WyArray* objects, WyDevice* device, WyScene* scene, void* arg);
using QzPostSpriteRenderCallback = void (*)(QzRenderContext* context, void* arg);

class QzRenderContext : public QzObject {
public:
    explicit QzRenderContext(const char* name = nullptr);
    ~QzRenderContext() override;

    QZ_CLASSID GetClassID() override { return QZCID_RENDERCONTEXT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    // Set-up (the render manager calls one of them on a new context).
    QZERROR Create(HWND hwnd, const QZRECT& rect, int fullScreen, int bitsPerPixel, int driver);
    QZERROR Create(QzTexture* texture, int width, int height, int bitsPerPixel);

    // Drawing.
    QZERROR Render(int clear = 1);
    void PrepareCameras();
    void ForceCameraSettingsUpdate();
    void PrepareBackground();
    QZERROR Clear(int background = 1, int depth = 1);
    QZERROR DrawScene();
    QZERROR BackToFront(int x = 0, int y = 0, int flag = 0);
    void Activate(int active = 1) { active_ = active ? 1 : 0; }
    int IsActive() const { return active_; }
    void SetCurrentRenderOptions(std::uint32_t options) { options_ = options; }
    std::uint32_t GetCurrentRenderOptions() const { return options_; }
    void SetCurrentMaterial(QzMaterial* material);
    int DrawPrimitive(int type, std::uint16_t* indices, int count, WyDrawPrimitiveData* data);
    int SetState(int state, std::uint32_t value);
    std::uint32_t GetState(int state);
    int SetWorldTransformationMatrix(WyMatrix* m);
    int SetViewTransformationMatrix(WyMatrix* m);
    int SetProjectionTransformationMatrix(WyMatrix* m);
    int GetWorldTransformationMatrix(WyMatrix* m);
    int GetViewTransformationMatrix(WyMatrix* m);
    int GetProjectionTransformationMatrix(WyMatrix* m);
    // dest receives screen x, y and depth of src (in ref's frame, world for null).
    int Transform(WyVector* dest, const WyVector* src, Qz3dEntity* ref = nullptr);
    int TransformVertices(int count, WyTransformData* data, Qz3dEntity* ref = nullptr);
    int AddPreRenderCallBack(QzDeviceRenderCallback fn, void* arg);
    int RemovePreRenderCallBack(QzDeviceRenderCallback fn, void* arg);
    int AddPostRenderCallBack(QzDeviceRenderCallback fn, void* arg);
    int RemovePostRenderCallBack(QzDeviceRenderCallback fn, void* arg);
    // 1 when added; 0 with 16 functions in use or the pair already there.
    int AddSortFunction(QzSortFunction fn, void* arg);
    void RemoveSortFunction(QzSortFunction fn, void* arg);
    void AddPostSpriteRenderCallBack(QzPostSpriteRenderCallback fn, void* arg);
    void RemovePostSpriteRenderCallBack(QzPostSpriteRenderCallback fn, void* arg);
    int GetPostSpriteRenderCallBackCount() const { return static_cast<int>(callbacks_.size()); }
    void ClearPostSpriteRenderCallBacks();

    // Objects.
    void AddObject(QzObject* object);
    void AddObjectWithHierarchy(QzObject* object);
    void RemoveObject(QzObject* object);
    void DetachAll();
    int IsObjectAttached(QzObject* object);
    QZERROR ComputeRootObjects(QzObjectArray* array);
    QZERROR ComputeObjectList(QzObjectArray* array, QZ_CLASSID cid, int derived);
    QzObject* GetSprite(int index) { return sprites_.PositionFind(index); }
    int GetSpriteCount() const { return sprites_.GetCount(); }
    int Get3dEntityCount() const { return entities_.GetCount(); }
    int GetCameraCount() const { return cameras_.GetCount(); }
    int GetLightCount() const { return lights_.GetCount(); }
    Qz3dEntity* GetViewpoint();
    QzCamera* GetAttachedCamera();
    QzMaterial* GetBackgroundMaterial();
    void AttachViewpointToCamera(QzCamera* camera);
    void DetachViewpointFromCamera() { attachedCamera_ = 0; }

    // Picking.
    Qz3dEntity* Pick(int x, int y, QzPICKRESULT* result = nullptr);
    Qz3dEntity* Pick(QzPOINT point, QzPICKRESULT* result = nullptr);
    QZERROR RectPick(QZRECT rect, QzObjectArray* array, int fullyInside = 0);

    // Environment.
    void SetAmbientLight(std::uint32_t color);
    void SetAmbientLight(float r, float g, float b);
    std::uint32_t GetAmbientLight();
    void SetFogMode(WYFOG_MODE mode);
    void SetFogStart(float start);
    void SetFogEnd(float end);
    void SetFogDensity(float density);
    void SetFogColor(std::uint32_t color);
    WYFOG_MODE GetFogMode();
    float GetFogStart();
    float GetFogEnd();
    float GetFogDensity();
    std::uint32_t GetFogColor();
    int GetBoundingBox(WyBbox* box);

    // Device settings.
    void SetClearBackground(int clear = 1);
    void SetClearZBuffer(int clear = 1);
    void SetGlobalRenderMode(WyShadeType shade, int texturing, int wireframe);
    void GetGlobalRenderMode(WyShadeType* shade, int* texturing, int* wireframe);
    void SetViewClipRect(float left, float top, float width, float height);
    void SetClipRect(QZRECT* rect);
    void GetClipRect(QZRECT* rect);
    void SetCurrentExtents(QZRECT* rect);
    void GetCurrentExtents(QZRECT* rect);
    int GetWidth();
    int GetHeight();
    QZERROR Resize(int width, int height);
    QZERROR GoFullScreen(int width, int height, int bitsPerPixel, int driver);
    QZERROR StopFullScreen();
    int IsFullScreen() const { return fullScreen_; }
    HWND GetWindowHandle() const { return window_; }
    WyDevice* GetWyDevice() const { return reinterpret_cast<WyDevice*>(device_); }
    WyScene* GetWyScene() const { return reinterpret_cast<WyScene*>(scene_); }
    WyObject* GetDevice() const { return device_; }
    WyObject* GetScene() const { return scene_; }
    void GetStats(WyStats* stats);
    WyDirectXData* GetDirectXInfo();
    int SetBestTextureFormat(WyImageDesc* format);
    int GetBestTextureFormat(WyImageDesc* format);
    QzTexture* GetTargetTexture();

    // Buffers.
    int CopyFromBuffer(QZRECT* rect, WYBUFFER_TYPE type, WyImageDesc* desc, void* dest);
    int CopyToBuffer(QZRECT* rect, WYBUFFER_TYPE type, WyImageDesc* desc, void* source);
    void* LockBuffer(WYBUFFER_TYPE type, WyImageDesc* desc);
    void ReleaseBuffer(WYBUFFER_TYPE type);
    // The colour (0xAARRGGBB words) and depth (the buffer's values scaled
    // to 32 bits) of a rectangle of the window, rows from the bottom up;
    // either array may be null. Written back, the same words give the same
    // pixels. False when the render engine cannot transfer pixels.
    bool ReadPixels(const QZRECT& rect, std::uint32_t* colours, std::uint32_t* depths);
    bool WritePixels(const QZRECT& rect, const std::uint32_t* colours, const std::uint32_t* depths);
    // The pixels put over the buffers as opaque faces drawn with the depth
    // test "less or equal" would: where a depth is not greater than the
    // buffer's, its colour and depth replace the buffer's; a colour of alpha
    // 0 with the farthest depth leaves its pixel as it is. Nothing is read
    // back. False when the render engine cannot (the caller then reads,
    // merges and writes).
    bool PutPixelsOver(const QZRECT& rect, const std::uint32_t* colours, const std::uint32_t* depths);
    // Writes the buffer as a 24-bit BMP file: -1 for a null name, a buffer
    // that cannot be read or a file that cannot be written.
    QZERROR DumpTo(const char* file, QZRECT* rect = nullptr, WYBUFFER_TYPE type = WYBUFFER_COLOR);

    // Fits the viewport to the attached camera's aspect ratio (option 0x8).
    void UpdateViewportAspect();

private:
    QZERROR CommonSetUp();
    void SortSprites();
    void DrawSprites(bool background);
    void CleanLists();
    // The list an object of its class is attached in; null for other objects.
    QzObjectArray* ListOf(QzObject* object);
    void CameraSettingsToDevice(QzCamera* camera, bool force);

    struct PostSpriteCallback {
        QzPostSpriteRenderCallback fn;
        void* arg;
    };

    WyObject* device_ = nullptr;
    WyObject* scene_ = nullptr;
    QzObjectArray sprites_;
    QzObjectArray entities_;
    QzObjectArray cameras_;
    QzObjectArray lights_;
    HWND window_ = nullptr;
    int fullScreen_ = 0;
    int active_ = 0;
    QZ_ID viewpoint_ = 0;
    QZ_ID attachedCamera_ = 0;
    QZ_ID backgroundMaterial_ = 0;
    std::uint32_t options_ = QZRENDER_DEFAULTOPTIONS;
    std::vector<PostSpriteCallback> callbacks_;
};

// The render context a window was set up with (its user data), or null.
QzRenderContext* QzGetRenderContextOfWindow(HWND hwnd);
