// Render contexts: the frame (cameras, clearing, the scene between the two
// 2D passes, presenting), the viewport fitted to the camera, and picking.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzRenderFunctions.h"
#include "QzRenderContextPrivate.h"
#include "WyArray.h"
#include "WyMatrix.h"
#include "win/winuser.h"

namespace {

using qzrender::ReadDevice;
using qzrender::WriteDevice;

// Draws a frame and answers picks through the render engine's device. Render aims target cameras
// and lights, copies the attached camera to the viewpoint and the device, then clears, draws and
// presents, where a failed clear or draw skips what follows it. DrawScene puts background sprites
// under the 3D scene and foreground sprites over it, then runs the callbacks. Drawing and picking
// share one z-sorted sprite list, so a sprite drawn later wins a pick. The fitted viewport lives
// in the device description, which Render widens for the clear and then puts back.
void LookAtTarget(Qz3dEntity* entity, Qz3dEntity* target) {
    if (!target) return;
    WyVector position;
    target->GetPosition(&position, nullptr);
    entity->LookAt(&position, nullptr);
}

}  // namespace

// ---- the frame ----

QZERROR QzRenderContext::Render(int clear) {
    const bool profiling = QzIsProfilingEnable() != 0;
    const std::int64_t start = profiling ? QzReadCounter() : 0;
    if (!active_) return QZERR_RENDERCONTEXTINACTIVE;
    if (!device_ || !scene_) return QZERR_INVALIDRENDERCONTEXT;
    // Cameras come first because they may refit the viewport, and the description read below must
    // already hold the new one.
    PrepareCameras();
    PrepareBackground();

    WyDeviceDesc d;
    ReadDevice(GetWyDevice(), &d);
    QZERROR result = QZ_OK;
    // A viewport as large as the device needs no widening. With a 960x720 viewport in a 1280x720
    // window the other branch runs, and the side bars are cleared too.
    if (d.ViewportWidth == d.Width && d.ViewportHeight == d.Height) {
        result = Clear(clear, clear);
    } else {
        // The whole window is cleared, also around a letterboxed viewport.
        WyDeviceDesc saved = d;
        d.ViewportX = 0;
        d.ViewportY = 0;
        d.ViewportWidth = d.Width;
        d.ViewportHeight = d.Height;
        d.ApplyNow = 1;
        WriteDevice(GetWyDevice(), &d);
        result = Clear(clear, clear);
        // The fitted viewport goes back even when the clear failed, so an error does not leave the
        // device with the full-window one.
        saved.ApplyNow = 1;
        WriteDevice(GetWyDevice(), &saved);
    }
    if (result == QZ_OK) result = DrawScene();
    if (result == QZ_OK) {
        int x = 0, y = 0;
        RECT r;
        // A windowed context passes its window's screen position to BackToFront. Full screen, no
        // window or a failed query leaves 0, 0.
        if (!fullScreen_ && window_ && GetWindowRect(window_, &r)) {
            x = r.left;
            y = r.top;
        }
        result = BackToFront(x, y, 0);
    }
    if (profiling)
        QzGetCurrentStats()->RenderTime += static_cast<float>(QzReadCounter() - start) * QzGetCounterFactor();
    return result;
}

// Target cameras are aimed before the attached camera's world matrix is read; the other way round,
// the viewpoint would trail a moving target by one frame. The matrix is copied on every call, but
// the projection settings and the viewport are redone just when the camera reports them out of
// date.
void QzRenderContext::PrepareCameras() {
    for (cameras_.Reset(); !cameras_.EndOfList(); cameras_.Next()) {
        QzObject* o = cameras_.GetData();
        if (!o || o->GetClassID() != QZCID_TARGETCAMERA) continue;
        auto* camera = static_cast<QzTargetCamera*>(o);
        if (camera->GetTargetId()) LookAtTarget(camera, camera->GetTarget());
    }
    for (lights_.Reset(); !lights_.EndOfList(); lights_.Next()) {
        QzObject* o = lights_.GetData();
        if (!o || o->GetClassID() != QZCID_TARGETLIGHT) continue;
        auto* light = static_cast<QzTargetLight*>(o);
        // Point lights are skipped: they shine the same in every direction, so turning them has no
        // effect.
        if (light->GetTargetId() && light->GetType() != WYLIGHT_POINT) LookAtTarget(light, light->GetTarget());
    }
    QzCamera* camera = GetAttachedCamera();
    Qz3dEntity* viewpoint = GetViewpoint();
    if (!camera || !viewpoint) return;
    WyMatrix m;
    camera->GetWorldMatrix(m);
    viewpoint->SetWorldMatrix(m, 0);
    if (camera->AreSettingsUpToDate()) return;
    CameraSettingsToDevice(camera, false);
    UpdateViewportAspect();
    camera->MarkSettingsUpToDate(1);
}

// Does the camera part of PrepareCameras without asking whether the settings are up to date, and
// has the device apply them at once. Without an attached camera or a viewpoint it does nothing.
void QzRenderContext::ForceCameraSettingsUpdate() {
    QzCamera* camera = GetAttachedCamera();
    Qz3dEntity* viewpoint = GetViewpoint();
    if (!camera || !viewpoint) return;
    WyMatrix m;
    camera->GetWorldMatrix(m);
    viewpoint->SetWorldMatrix(m, 0);
    CameraSettingsToDevice(camera, true);
    UpdateViewportAspect();
}

// Starts from the device's current description and replaces just the five projection fields, so
// that writing it back keeps the size and viewport. If the description cannot be read nothing is
// written, since a zeroed one would wipe those fields.
void QzRenderContext::CameraSettingsToDevice(QzCamera* camera, bool force) {
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return;
    const int perspective = camera->GetProjectionType() == QZPROJECTION_PERSPECTIVE ? 1 : 0;
    // The values are compared exactly, so an unchanged camera costs one read and no write unless
    // the caller forces it.
    const bool changed = d.Perspective != perspective || d.Zoom != camera->GetOrthographicZoom() ||
                         d.FieldOfView != camera->GetFov() || d.NearPlane != camera->GetFrontPlane() ||
                         d.FarPlane != camera->GetBackPlane();
    if (!changed && !force) return;
    d.Perspective = perspective;
    d.Zoom = camera->GetOrthographicZoom();
    d.FieldOfView = camera->GetFov();
    d.NearPlane = camera->GetFrontPlane();
    d.FarPlane = camera->GetBackPlane();
    if (force) d.ApplyNow = 1;
    WriteDevice(GetWyDevice(), &d);
}

// Fits the largest centred viewport with the camera's ratio into the device. It acts just when the
// context keeps the camera aspect and the camera does not ask to keep the viewport as it is.
void QzRenderContext::UpdateViewportAspect() {
    if (!(options_ & QZRENDER_KEEPCAMERAASPECT)) return;
    QzCamera* camera = GetAttachedCamera();
    if (!camera || (camera->GetFlags() & QZENTITY_KEEPVIEWPORT)) return;
    WyDeviceDesc d;
    if (!ReadDevice(GetWyDevice(), &d)) return;
    int aw = 0, ah = 0;
    camera->GetAspectRatio(aw, ah);
    const int W = d.Width, H = d.Height;
    // A degenerate window or ratio has no aspect to fit.
    if (W <= 0 || H <= 0 || aw <= 0 || ah <= 0) return;
    // Both ratios compared to one decimal place.
    const int D = static_cast<int>(10.0 * W / H);
    // Cutting to one decimal absorbs small differences: 1366x768 gives 17 and so does 16:9, so the
    // whole window is used without thin bars.
    const int E = static_cast<int>(10.0 * aw / ah);
    int width = W, height = H;
    // The window is wider than the ratio, so the height stays and bars appear at the sides. For
    // 1280x720 and 4:3, 17 > 13 gives a width of 720 * 4 / 3 = 960 and an X of 160.
    if (D > E) {
        height = H;
        width = H * aw / ah;
    } else if (D < E) {
        // The window is narrower, so the bars go above and below. For 600x800 and 4:3, 7 < 13
        // gives a height of 600 * 3 / 4 = 450 and a Y of 175.
        width = W;
        height = W * ah / aw;
    }
    if (width == d.ViewportWidth && height == d.ViewportHeight) return;
    d.ViewportWidth = width;
    d.ViewportHeight = height;
    d.ViewportX = static_cast<int>((W - width) * 0.5);
    d.ViewportY = static_cast<int>((H - height) * 0.5);
    d.ApplyNow = 1;
    WriteDevice(GetWyDevice(), &d);
}

void QzRenderContext::SortSprites() {
    // Ascending z-order, equal z-orders keeping their list order (what an
    // exchange sort swapping only strictly smaller neighbours gives).
    const int count = sprites_.GetCount();
    if (count < 2) return;
    // The ids are kept beside their z-orders because the list is emptied and refilled from this
    // copy. An entry without an object sorts as z-order 0.
    std::vector<std::pair<int, QZ_ID>> order;
    order.reserve(static_cast<std::size_t>(count));
    bool sorted = true;
    for (sprites_.Reset(); !sprites_.EndOfList(); sprites_.Next()) {
        auto* sprite = static_cast<Qz2dEntity*>(sprites_.GetData());
        const int z = sprite ? sprite->GetZOrder() : 0;
        if (!order.empty() && z < order.back().first) sorted = false;
        order.emplace_back(z, sprites_.GetDataId());
    }
    // An order that is already ascending leaves the list untouched, which spares the rebuild on
    // frames where no z-order changed.
    if (sorted) return;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sprites_.Clear();
    for (const auto& entry : order) sprites_.InsertRearNoCheck(entry.second);
}

// Draws one of the two passes: the flag selects sprites whose background state equals it, so a
// visible sprite belongs to exactly one pass.
void QzRenderContext::DrawSprites(bool background) {
    for (int i = 0; i < sprites_.GetCount(); ++i) {
        auto* sprite = static_cast<Qz2dEntity*>(sprites_.PositionFind(i));
        if (!sprite || !sprite->IsVisible() || (sprite->IsBackground() != 0) != background) continue;
        if (sprite->GetClassID() == QZCID_SPRITETEXT) {
            auto* text = static_cast<QzSpriteText*>(sprite);
            // Text that changed since its last redraw is brought up to date just before drawing,
            // so hidden text costs nothing.
            if (!text->IsUpToDate()) text->Redraw();
        }
        sprite->Draw(this);
    }
}

QZERROR QzRenderContext::DrawScene() {
    if (!device_ || !scene_) return QZERR_INVALIDRENDERCONTEXT;
    auto flush = QzRenderFunctions().WyDevice_FlushSprites;
    QzEnterEngineLock();
    SortSprites();
    if (options_ & QZRENDER_BACKGROUNDSPRITES) DrawSprites(true);
    // Sprites queued so far are flushed before the scene is drawn, or background sprites could
    // land on top of it. The table entry may be null, hence the test.
    if (flush) flush(GetWyDevice());
    // The result is kept until the end: even after a failed scene the foreground sprites and
    // callbacks run and the lock is released.
    const int drawn = QzRenderCall(&Wy3DFunctionTable::WyDevice_DrawScene, GetWyDevice(), scene_);
    if (options_ & QZRENDER_FOREGROUNDSPRITES) DrawSprites(false);
    // A callback may remove itself: walk a copy of the list.
    // A few fit on the stack, so that a frame allocates nothing for them.
    if (const std::size_t count = callbacks_.size(); count > 0) {
        PostSpriteCallback stack[8];
        std::vector<PostSpriteCallback> heap;
        const PostSpriteCallback* copy = stack;
        if (count <= std::size(stack)) {
            std::copy(callbacks_.begin(), callbacks_.end(), stack);
        } else {
            heap = callbacks_;
            copy = heap.data();
        }
        // The count was taken before the first call, so callbacks added meanwhile wait for the
        // next frame.
        for (std::size_t i = 0; i < count; ++i) copy[i].fn(this, copy[i].arg);
    }
    if (flush) flush(GetWyDevice());
    QzLeaveEngineLock();
    // Matrices are stored after the scene is drawn, so during the next frame they still describe
    // this one.
    for (entities_.Reset(); !entities_.EndOfList(); entities_.Next()) {
        auto* entity = static_cast<Qz3dEntity*>(entities_.GetData());
        if (entity && (entity->GetFlags() & QZENTITY_KEEPLASTFRAMEMATRIX)) entity->KeepLastFrameMatrix();
    }
    return drawn ? QZ_OK : QZERR_RENDERENGINEERROR;
}

// ---- picking ----

Qz3dEntity* QzRenderContext::Pick(QzPOINT point, QzPICKRESULT* result) { return Pick(point.x, point.y, result); }

// Returns the 3D entity the device finds under the point. The sprite test is separate and runs
// just when a result is wanted, so one call can report both a sprite and an entity.
Qz3dEntity* QzRenderContext::Pick(int x, int y, QzPICKRESULT* result) {
    if (!device_) return nullptr;
    WyIntersectionDesc desc{};
    WyObject* picked = QzRenderCall(&Wy3DFunctionTable::WyDevice_Pick, GetWyDevice(), x, y, &desc, nullptr);
    if (result) {
        SortSprites();
        QZ_ID hit = 0;
        auto test = [&](std::uint32_t wanted) {
            for (int i = 0; i < sprites_.GetCount(); ++i) {
                auto* sprite = static_cast<Qz2dEntity*>(sprites_.PositionFind(i));
                if (!sprite) continue;
                const std::uint32_t flags = sprite->GetFlags();
                if ((flags & QZ2D_NOTPICKABLE) || (flags & (QZ2D_BACKGROUND | QZ2D_VISIBLE)) != wanted) continue;
                QZRECT e{};
                sprite->GetExtents(&e);
                // Each match overwrites the last one, and the list ascends in z-order, so the
                // topmost sprite remains. The edges count as inside: with left 10 and right 20,
                // both 10 and 20 hit.
                if (x >= e.left && x <= e.right && y >= e.top && y <= e.bottom) hit = sprite->GetID();
            }
        };
        if (options_ & QZRENDER_BACKGROUNDSPRITES) test(QZ2D_BACKGROUND | QZ2D_VISIBLE);
        // The foreground is tested after the background, as it is drawn, so a foreground hit
        // replaces a background one whatever their z-orders.
        if (options_ & QZRENDER_FOREGROUNDSPRITES) test(QZ2D_VISIBLE);
        result->HitX = desc.Point.x;
        result->HitY = desc.Point.y;
        result->HitZ = desc.Point.z;
        result->NormalX = desc.Normal.x;
        result->NormalY = desc.Normal.y;
        result->NormalZ = desc.Normal.z;
        result->U = desc.U;
        result->V = desc.V;
        result->Distance = desc.Distance;
        result->FaceIndex = desc.Face;
        result->Sprite = hit;
    }
    QzObject* o = qzrender::EngineObjectOf(picked);
    // The class is checked before the cast because the device may return an object bound to
    // something other than a 3D entity.
    return (o && QzIsChildClassOf(o->GetClassID(), QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

// Adds the picked objects to the caller's array without emptying it first. The temporary array
// belongs to this method and is deleted before it returns.
QZERROR QzRenderContext::RectPick(QZRECT rect, QzObjectArray* array, int fullyInside) {
    if (!array) return QZERR_INVALIDPARAMETER;
    if (!device_) return QZERR_INVALIDRENDERCONTEXT;
    WyArray* found = WyCreateArray();
    if (!found) return QZERR_OUTOFMEMORY;
    QzRenderCall(&Wy3DFunctionTable::WyDevice_RectPick, GetWyDevice(), rect.left, rect.top, rect.right, rect.bottom,
                 found, fullyInside);
    for (found->Reset(); !found->EndOfList(); found->Next()) {
        QzObject* o = qzrender::EngineObjectOf(static_cast<WyObject*>(found->GetData()));
        // Objects already in the array are not added twice. Inserting at the front leaves new ones
        // in the reverse of the order the device listed them.
        if (o && !array->PtrFind(o)) array->InsertFront(o);
    }
    WyDeleteArray(found);
    return QZ_OK;
}
