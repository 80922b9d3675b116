// The helper drawing of a layout view, run after its scene is drawn: the
// template meshes on frames, lights, cameras, targets and curve points (each
// recorded for picking), the ranges and cones of lights, the frustums of
// cameras, then the selection boxes, the drop-target box, the object axes
// and the world-axis gizmo.
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "UIK3DHelperBatch.h"
#include "UIK3DToolCommon.h"

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"

namespace {

constexpr std::uint32_t kRangeColor = 0xFFA0D0FF;
constexpr std::uint32_t kFallOffColor = 0xFF4080FF;
constexpr std::uint32_t kYellow = 0xFFFFFF00;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr float kPi = 3.14159265358979f;
// Render flags of an entity that the mesh drawing applies to it alone: no
// depth writes, no depth test. A helper carrying one is drawn on its own.
constexpr std::uint32_t kOwnDepthFlags = 0x80000 | 0x200000;

// The axis labels were moved off the screen (shared by every view).
bool gLabelsMoved = false;

QzMesh* Mesh(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_MESH) ? static_cast<QzMesh*>(o) : nullptr;
}

// The words of a plain value, for a kept drawing's key.
template <class T>
void Append(std::vector<std::uint32_t>* key, const T& value) {
    std::uint32_t words[(sizeof(T) + 3) / 4] = {};
    std::memcpy(words, &value, sizeof(T));
    key->insert(key->end(), std::begin(words), std::end(words));
}

// Whether a template's faces come out opaque, whatever lies under them:
// without a material (the default one), or with one that is not blended,
// fully opaque and untextured. Only such faces may be kept as pixels.
bool Opaque(QzMesh* mesh, std::vector<std::uint32_t>* key) {
    QzMaterial* m = mesh && mesh->GetMaterialCount() > 0 ? mesh->GetMaterial(0) : nullptr;
    if (!m) return true;
    WyColor diffuse{}, ambient{}, specular{}, emissive{};
    m->GetDiffuse(&diffuse);
    m->GetAmbient(&ambient);
    m->GetSpecular(&specular);
    m->GetEmissive(&emissive);
    if (diffuse.a < 1.0f || m->GetSourceBlend() != WYBLEND_ONE || m->GetDestBlend() != WYBLEND_ZERO || m->GetTexture())
        return false;
    for (const WyColor& c : {diffuse, ambient, specular, emissive}) Append(key, c);
    Append(key, m->GetPower());
    Append(key, m->GetFillMode());
    Append(key, m->GetShadeMode());
    Append(key, m->IsTwoSided());
    return true;
}

// What lights the helpers: the ambient light and every light of the
// layout as the render engine reads it.
void AppendLights(QzObjectArray* lights, QzScene* scene, QzRenderContext* rc, std::vector<std::uint32_t>* key) {
    Append(key, rc->GetAmbientLight());
    for (lights->Reset(); !lights->EndOfList(); lights->Next()) {
        QzObject* o = lights->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_LIGHT)) continue;
        auto* l = static_cast<QzLight*>(o);
        WyMatrix world;
        l->GetWorldMatrix(world);
        Append(key, l->GetID());
        Append(key, l->IsInScene(scene, nullptr));
        Append(key, l->GetActivity());
        Append(key, l->GetType());
        Append(key, l->GetColor());
        const float values[8] = {l->GetConstantAttenuation(),
                                 l->GetLinearAttenuation(),
                                 l->GetQuadraticAttenuation(),
                                 l->GetRange(),
                                 l->GetHotSpot(),
                                 l->GetFallOff(),
                                 l->GetFallOffShape(),
                                 static_cast<float>(l->GetSpecularFlag())};
        Append(key, values);
        Append(key, world);
    }
}

// One drawing pass of a view.
class HelperPass {
public:
    HelperPass(CUIK3DEditor* e, CUIK3DLayoutView* v, QzRenderContext* rc, QzCamera* camera, QzScene* scene)
        : e_(e), view_(v), rc_(rc), camera_(camera), scene_(scene), projection_(rc) {
        if (!v->m_helperBatches) v->m_helperBatches = std::make_unique<HelperBatches>();
        batches_ = v->m_helperBatches.get();
        // The wireframe overlay follows each mesh's faces at once: helpers
        // drawn together would have all the overlays come last.
        int overlay = 0;
        WyShadeType shade = WYSHADETYPE_GOURAUD;
        rc->GetGlobalRenderMode(&shade, nullptr, &overlay);
        batching_ = overlay == 0;
        WyMatrix eye;
        camera->GetWorldMatrix(eye);
        viewer_.perspective = camera->GetProjectionType() == 1;
        viewer_.eye = eye.GetRow(3);
        viewer_.forward = eye.GetRow(2);
        viewer_.cullsBackFaces = DotProduct(CrossProduct(eye.GetRow(0), eye.GetRow(1)), eye.GetRow(2)) > 0.0f;
        viewer_.leavesOutEmptyFaces = shade != WYSHADETYPE_WIREFRAME && v->m_leaveOutEmptyHelperFaces;
        k_ = 18.0f / std::tan(camera->GetFov() / 2);
        ortho_ = camera->GetProjectionType() == 2;
        zoom_ = ortho_ ? camera->GetOrthographicZoom() : 0;
    }

    void Run();

private:
    struct Scaling {
        Qz3dEntity* entity = nullptr;
        Qz3dEntity* parent = nullptr;
        WyVector scale;
        bool done = false;
    };

    float Divisor(float percentage) const {
        const float d = (101.0f - percentage) * 2.0f;
        return ortho_ ? d * 250.0f * zoom_ : d / 70.0f * k_;
    }
    Scaling BeginScale(Qz3dEntity* e, int on, float divisor);
    void EndScale(const Scaling& s);
    void DrawMesh(Qz3dEntity* e, QZ_ID meshId);
    bool PlacedBefore(HelperRecord* r) const;
    void SetWorld(Qz3dEntity* e) {
        WyMatrix m;
        e->GetWorldMatrix(m);
        rc_->SetWorldTransformationMatrix(&m);
    }
    // In the lists of lights and cameras an entity's world matrix is given
    // to the render context only when something is drawn in it there and
    // then: most draw nothing but a line to their target, which joins the
    // others in world coordinates (Sync gives the matrix still owed).
    void SetWorldWhenDrawn(Qz3dEntity* e) {
        e->GetWorldMatrix(world_);
        worldOwed_ = true;
    }
    void Sync() {
        FlushTargetLines();
        if (!worldOwed_) return;
        rc_->SetWorldTransformationMatrix(&world_);
        worldOwed_ = false;
    }
    // The target lines gathered so far, drawn before anything that follows
    // them in the drawing order; the render context's world matrix is the
    // identity after them.
    void FlushTargetLines() {
        HelperLines& lines = batches_->Lines();
        if (lines.Empty()) return;
        lines.Draw(rc_, *e_->m_drawData);
        worldOwed_ = true;
    }
    void Lines(int vertices, int indices) {
        Sync();
        e_->m_drawData->VertexCount = vertices;
        rc_->DrawPrimitive(WYPT_LINELIST, e_->m_drawIndices, indices, e_->m_drawData);
    }
    void Vertex(int i, WyVector p, std::uint32_t color) {
        e_->m_drawPositions[i] = p;
        e_->m_drawColors[i] = color;
    }
    // The yellow line from the entity whose world matrix was set last to
    // `p`, in its coordinates.
    void TargetLine(WyVector p) {
        if (view_->m_gatherHelperLines) {
            batches_->Lines().Add(world_, WyVector(0, 0, 0), p, kYellow);
            return;
        }
        Vertex(0, WyVector(0, 0, 0), kYellow);
        Vertex(1, p, kYellow);
        e_->m_drawIndices[0] = 0;
        e_->m_drawIndices[1] = 1;
        Lines(2, 2);
    }
    // The lights' or cameras' helper meshes, after what they drew on their own.
    void DrawBatches() {
        Sync();
        batches_->Draw(rc_, viewer_, projection_);
    }
    bool Usable(QzObject* o) const {
        return o && QzIsChildClassOf(o, QZCID_3DENTITY) && o->IsInScene(scene_, nullptr) &&
               static_cast<Qz3dEntity*>(o)->IsVisible();
    }
    QzObjectArray* ListOf(int authorShow, int playerShow, QzObjectArray* all, QzObjectArray* shownInPlay) const {
        if (e_->m_authoringMode && !authorShow) return nullptr;
        return !e_->m_authoringMode && !playerShow ? shownInPlay : all;
    }
    void Frames();
    std::vector<std::uint64_t> FrameInputs(QzObjectArray* list) const;
    bool RepeatFrames(const HelperWalk& walk, const std::vector<std::uint64_t>& inputs);
    void DrawFrameBatches();
    void Lights();
    void Cameras();
    void CurvePoints();
    void Box(const WyBbox& b);
    void SelectionBoxes();
    void DropTargetBox();
    void ObjectAxes();
    void Gizmo();

    CUIK3DEditor* e_;
    CUIK3DLayoutView* view_;
    QzRenderContext* rc_;
    QzCamera* camera_;
    QzScene* scene_;
    HelperProjection projection_;
    HelperBatches* batches_ = nullptr;
    bool batching_ = true;
    // The template of the helpers drawn last.
    struct Template {
        QZ_ID id = 0;
        QzMesh* mesh = nullptr;
        bool batchable = false;
        bool known = false;
    } template_;
    // The records of the last drawing while this one is recorded over
    // them, and whether it placed helpers as this one does.
    const HelperRecord* previous_ = nullptr;
    int previousCount_ = 0;
    bool placesAsBefore_ = false;
    // Helpers of this drawing placed in a batch and drawn on their own.
    size_t batched_ = 0;
    int drawnAlone_ = 0;
    HelperViewer viewer_;
    float k_ = 0, zoom_ = 0;
    bool ortho_ = false;
    // The world matrix set last in the lists of lights and cameras, and
    // whether the render context is still to be given it.
    WyMatrix world_{};
    bool worldOwed_ = false;
};

HelperPass::Scaling HelperPass::BeginScale(Qz3dEntity* e, int on, float divisor) {
    Scaling s;
    if (!on || !e) return s;
    s.entity = e;
    s.parent = e->GetParent();
    e->SetParent(nullptr, 1);
    e->GetScale(&s.scale);
    WyVector pos;
    e->GetPosition(&pos, camera_);
    float f = divisor != 0 ? Magnitude(pos) / divisor : 0.001f;
    if (f < 0.001f) f = 0.001f;
    WyVector scale(f, f, f);
    e->SetScale(&scale, 1);
    s.done = true;
    return s;
}

void HelperPass::EndScale(const Scaling& s) {
    if (!s.done) return;
    WyVector scale = s.scale;
    s.entity->SetScale(&scale, 1);
    s.entity->SetParent(s.parent, 1);
}

// A template that can be batched is only placed and recorded here: the
// batch draws it with the others of its kind at the end of the list.
void HelperPass::DrawMesh(Qz3dEntity* e, QZ_ID meshId) {
    // Helpers of a kind come one after another: their template is looked
    // up once for the run.
    if (meshId != template_.id || !template_.known) {
        template_.id = meshId;
        template_.mesh = Mesh(meshId);
        template_.batchable = batching_ && HelperBatches::Batchable(template_.mesh);
        template_.known = true;
    }
    QzMesh* mesh = template_.mesh;
    if (template_.batchable && !(e->GetMoveableFlags() & kOwnDepthFlags)) {
        HelperRecord r{};
        e->GetWorldMatrix(r.world);
        mesh->GetLocalBox(&r.box);
        r.entity = e->GetID();
        r.mesh = mesh->GetID();
        if (!PlacedBefore(&r) && !projection_.Place(r.world, r.box, &r.extents)) return;
        e_->AddHelperRecord(r);
        batches_->Add(mesh, r.world);
        ++batched_;
        return;
    }
    ++drawnAlone_;
    Sync();
    e->SetCurrentMesh(mesh, 0);
    if (mesh && e->IsInViewFrustrum(rc_)) {
        HelperRecord r{};
        e->GetWorldMatrix(r.world);
        rc_->SetWorldTransformationMatrix(&r.world);
        QZRECT empty{1000000, 1000000, -1000000, -1000000};
        rc_->SetCurrentExtents(&empty);
        mesh->Render(rc_, e);
        rc_->GetCurrentExtents(&r.extents);
        r.entity = e->GetID();
        r.mesh = mesh->GetID();
        mesh->GetLocalBox(&r.box);
        e_->AddHelperRecord(r);
    }
    e->SetCurrentMesh(nullptr, 0);
}

// The helper at the same place of the last drawing's records, with the
// same template, world matrix and box, placed the same way, covered the
// same pixels: its extents are taken again.
bool HelperPass::PlacedBefore(HelperRecord* r) const {
    const int index = view_->m_helpers.count;
    if (!placesAsBefore_ || view_->m_helpers.records != previous_ || index >= previousCount_) return false;
    const HelperRecord& old = previous_[index];
    if (old.entity != r->entity || old.mesh != r->mesh || std::memcmp(&old.world, &r->world, sizeof r->world) != 0 ||
        std::memcmp(&old.box, &r->box, sizeof r->box) != 0)
        return false;
    r->extents = old.extents;
    return true;
}

// Everything the walk over the frames reads besides the frames themselves
// and the view's placing: the entities' edits, the scene, the list and its
// ids, the template and whether it is batched.
std::vector<std::uint64_t> HelperPass::FrameInputs(QzObjectArray* list) const {
    QzMesh* mesh = Mesh(e_->m_tplFrame);
    return {QzGetEntityEditCount(),
            reinterpret_cast<std::uintptr_t>(scene_),
            scene_->GetID(),
            reinterpret_cast<std::uintptr_t>(list),
            list->GetChangeStamp(),
            static_cast<std::uint64_t>(e_->m_authoringMode),
            e_->m_tplFrame,
            reinterpret_cast<std::uintptr_t>(mesh),
            mesh ? mesh->GetChangeStamp() : 0,
            batching_};
}

// The walk's records are still at the head of the records and its instances
// in the template's batch when nothing it read changed: the frames keep
// them, neither fetched nor placed again.
bool HelperPass::RepeatFrames(const HelperWalk& walk, const std::vector<std::uint64_t>& inputs) {
    if (!walk.usable || !placesAsBefore_ || walk.records > previousCount_ || inputs != walk.inputs) return false;
    QzMesh* mesh = Mesh(e_->m_tplFrame);
    if (walk.batched > 0 && !(mesh && batches_->Repeat(mesh, walk.batched, walk.rebuilds))) return false;
    view_->m_helpers.count = walk.records;
    return true;
}

void HelperPass::Frames() {
    QzObjectArray* list = ListOf(e_->m_settings.showFramesAuthorMode, e_->m_settings.showFramesPlayerMode, e_->m_frames,
                                 e_->m_framesShownInPlay);
    HelperWalk& walk = batches_->FramesWalk();
    if (!list) {
        walk.usable = false;
        return;
    }
    std::vector<std::uint64_t> inputs = FrameInputs(list);
    if (RepeatFrames(walk, inputs)) return;
    walk.usable = false;
    ++walk.walks;
    const float D = Divisor(e_->m_settings.frameZoomPercentage);
    for (list->Reset(); !list->EndOfList(); list->Next()) {
        QzObject* o = list->GetData();
        if (!Usable(o) || static_cast<Qz3dEntity*>(o)->GetCurrentMesh()) continue;
        auto* f = static_cast<Qz3dEntity*>(o);
        Scaling s = BeginScale(f, e_->m_settings.constantFrame, D);
        DrawMesh(f, e_->m_tplFrame);
        EndScale(s);
    }
    // Sized to the screen's distance, or drawn on their own, the frames are
    // changed by the walk itself: it is made again each time.
    walk.usable = !e_->m_settings.constantFrame && drawnAlone_ == 0 && QzGetEntityEditCount() == inputs[0];
    walk.inputs = std::move(inputs);
    walk.records = view_->m_helpers.count;
    walk.batched = batched_;
}

// The frames' batches come first in a pass, before any line: kept as
// pixels, they are put over the scene at the same place in the drawing.
// What they look like beside their meshes and the view: the lights, the
// template's material, how the view draws.
void HelperPass::DrawFrameBatches() {
    std::vector<std::uint32_t> key;
    if (!view_->m_keepHelperLayer || !Opaque(Mesh(e_->m_tplFrame), &key)) {
        batches_->Draw(rc_, viewer_, projection_);
        return;
    }
    // Without a frame nothing is kept: the key (every light of the layout
    // among it) is not made.
    if (!batches_->AnyDrawn()) {
        batches_->DrawKept(rc_, viewer_, projection_, {});
        return;
    }
    WyMatrix view, projection;
    rc_->GetViewTransformationMatrix(&view);
    rc_->GetProjectionTransformationMatrix(&projection);
    Append(&key, view);
    Append(&key, projection);
    int texturing = 0, overlay = 0;
    WyShadeType shade = WYSHADETYPE_GOURAUD;
    rc_->GetGlobalRenderMode(&shade, &texturing, &overlay);
    const int mode[3] = {static_cast<int>(shade), texturing, overlay};
    Append(&key, mode);
    Append(&key, rc_->GetID());
    Append(&key, rc_->GetWidth());
    Append(&key, rc_->GetHeight());
    AppendLights(e_->m_lights, scene_, rc_, &key);
    batches_->DrawKept(rc_, viewer_, projection_, std::move(key));
}

void HelperPass::Lights() {
    QzObjectArray* list = ListOf(e_->m_settings.showLightsAuthorMode, e_->m_settings.showLightsPlayerMode, e_->m_lights,
                                 e_->m_lightsShownInPlay);
    if (!list) return;
    const float D = Divisor(e_->m_settings.lightZoomPercentage);
    for (list->Reset(); !list->EndOfList(); list->Next()) {
        QzObject* o = list->GetData();
        if (!Usable(o) || !QzIsChildClassOf(o, QZCID_LIGHT)) continue;
        auto* light = static_cast<QzLight*>(o);
        const int type = static_cast<int>(light->GetType());
        Qz3dEntity* target =
            o->GetClassID() == QZCID_TARGETLIGHT ? static_cast<QzTargetLight*>(o)->GetTarget() : nullptr;
        WyVector P(0, 0, 10);
        if (target) target->GetPosition(&P, light);
        SetWorldWhenDrawn(light);
        if (e_->m_lightConesShown->IDFind(light->GetID())) {
            const float R = light->GetRange();
            if (type == 1 || type == 2) {
                const float rh = type == 2 ? std::tan(light->GetHotSpot() / 2) * R : R;
                const float rf = type == 2 ? std::tan(light->GetFallOff() / 2) * R : R;
                for (int i = 0; i < 32; ++i) {
                    const float a = static_cast<float>(i) * 11.25f * kPi / 180.0f;
                    const float c = std::cos(a), s = std::sin(a);
                    if (type == 1) {
                        Vertex(i, WyVector(R * c, 0, R * s), kRangeColor);
                        Vertex(32 + i, WyVector(R * c, R * s, 0), kRangeColor);
                        Vertex(64 + i, WyVector(0, R * c, R * s), kRangeColor);
                    } else {
                        Vertex(i, WyVector(rh * c, rh * s, R), kRangeColor);
                        Vertex(32 + i, WyVector(rf * c, rf * s, R), kFallOffColor);
                    }
                }
                const int circles = type == 1 ? 3 : 2;
                int n = 0;
                for (int c = 0; c < circles; ++c) {
                    const int base = c * 32;
                    for (int i = 0; i < 31; ++i) {
                        e_->m_drawIndices[n++] = static_cast<std::uint16_t>(base + i);
                        e_->m_drawIndices[n++] = static_cast<std::uint16_t>(base + i + 1);
                    }
                    e_->m_drawIndices[n++] = static_cast<std::uint16_t>(base + 31);
                    e_->m_drawIndices[n++] = static_cast<std::uint16_t>(base);
                }
                if (type == 1) {
                    Lines(96, n);
                } else {
                    Vertex(64, WyVector(0, 0, 0), kRangeColor);
                    Vertex(65, WyVector(0, 0, 0), kFallOffColor);
                    Vertex(66, WyVector(0, 0, 0), kYellow);
                    Vertex(67, P, kYellow);
                    const int cone[9][2] = {{64, 0},  {64, 8},  {64, 16}, {64, 24}, {65, 32},
                                            {65, 40}, {65, 48}, {65, 56}, {66, 67}};
                    for (const auto& seg : cone) {
                        e_->m_drawIndices[n++] = static_cast<std::uint16_t>(seg[0]);
                        e_->m_drawIndices[n++] = static_cast<std::uint16_t>(seg[1]);
                    }
                    Lines(68, n);
                }
            } else if (type == 3) {
                TargetLine(P);
            }
        } else if (type != 1 && type != 4) {
            TargetLine(P);
        }
        Scaling s = BeginScale(light, e_->m_settings.constantLight, D);
        if (s.done) SetWorldWhenDrawn(light);
        if (!light->GetCurrentMesh()) {
            const QZ_ID meshes[5] = {0, e_->m_tplPoint, e_->m_tplSpot, e_->m_tplDirectional, e_->m_tplParallel};
            if (type >= 1 && type <= 4) DrawMesh(light, meshes[type]);
        }
        if (type >= 2 && type <= 4 && target && Mesh(e_->m_tplLightTarget) && !target->GetCurrentMesh() &&
            target->IsVisible()) {
            Scaling ts = BeginScale(target, e_->m_settings.constantLight, D);
            DrawMesh(target, e_->m_tplLightTarget);
            EndScale(ts);
        }
        EndScale(s);
    }
}

void HelperPass::Cameras() {
    for (int i = 0; i < 18; ++i) e_->m_drawColors[i] = kWhite;
    QzObjectArray* list = ListOf(e_->m_settings.showCamerasAuthorMode, e_->m_settings.showCamerasPlayerMode,
                                 e_->m_cameras, e_->m_camerasShownInPlay);
    if (!list) return;
    const float D = Divisor(e_->m_settings.cameraZoomPercentage);
    for (list->Reset(); !list->EndOfList(); list->Next()) {
        QzObject* o = list->GetData();
        if (o == camera_ || !Usable(o) || !QzIsChildClassOf(o, QZCID_CAMERA)) continue;
        auto* cam = static_cast<QzCamera*>(o);
        Qz3dEntity* target =
            o->GetClassID() == QZCID_TARGETCAMERA ? static_cast<QzTargetCamera*>(o)->GetTarget() : nullptr;
        WyVector P(0, 0, 10);
        if (target) target->GetPosition(&P, cam);
        SetWorldWhenDrawn(cam);
        if (e_->m_cameraConesShown->IDFind(cam->GetID())) {
            const float f = cam->GetFov(), n = cam->GetFrontPlane(), b = cam->GetBackPlane();
            int w = 4, h = 3;
            cam->GetAspectRatio(w, h);
            const float xn = std::tan(f / 2) * n, yn = static_cast<float>(h) * xn / static_cast<float>(w);
            const float xb = std::tan(f / 2) * b, yb = static_cast<float>(h) * xb / static_cast<float>(w);
            const WyVector v[9] = {{0, 0, 0},   {xn, yn, n},  {-xn, yn, n},  {-xn, -yn, n}, {xn, -yn, n},
                                   {xb, yb, b}, {-xb, yb, b}, {-xb, -yb, b}, {xb, -yb, b}};
            for (int i = 0; i < 9; ++i) Vertex(i, v[i], kWhite);
            Vertex(9, WyVector(0, 0, 0), kYellow);
            Vertex(10, P, kYellow);
            static const std::uint16_t kIdx[34] = {0, 5, 0, 6, 0, 7, 0, 8, 1, 2, 2, 3, 3, 4, 4, 1, 1,
                                                   3, 2, 4, 5, 7, 6, 8, 5, 6, 6, 7, 7, 8, 8, 5, 9, 10};
            for (int i = 0; i < 34; ++i) e_->m_drawIndices[i] = kIdx[i];
            Lines(11, 34);
        } else {
            TargetLine(P);
        }
        Scaling s = BeginScale(cam, e_->m_settings.constantCamera, D);
        if (s.done) SetWorldWhenDrawn(cam);
        if (!cam->GetCurrentMesh()) DrawMesh(cam, e_->m_tplCamera);
        if (target && Mesh(e_->m_tplCameraTarget) && !target->GetCurrentMesh() && target->IsVisible()) {
            Scaling ts = BeginScale(target, e_->m_settings.constantCamera, D);
            DrawMesh(target, e_->m_tplCameraTarget);
            EndScale(ts);
        }
        EndScale(s);
    }
}

void HelperPass::CurvePoints() {
    if (e_->m_authoringMode && !e_->m_settings.showCurvesAuthorMode) return;
    const float D = Divisor(e_->m_settings.curvePointZoomPercentage);
    QzObjectArray* curves = e_->m_curves;
    for (curves->Reset(); !curves->EndOfList(); curves->Next()) {
        QzObject* o = curves->GetData();
        if (!Usable(o) || !QzIsChildClassOf(o, QZCID_CURVE)) continue;
        if (!e_->m_authoringMode && !e_->m_settings.showCurvesPlayerMode &&
            !e_->m_curvesShownInPlay->IDFind(o->GetID()))
            continue;
        auto* curve = static_cast<QzCurve*>(o);
        if (curve->IsAllOutsideFrustrum()) continue;
        for (int i = 0; i < curve->GetControlPointCount(); ++i) {
            QzCurvePoint* q = curve->GetControlPoint(i);
            if (!q || q->GetCurrentMesh()) continue;
            if (e_->m_authoringMode && e_->m_currentCurvePoints->IDFind(q->GetID())) continue;
            Scaling s = BeginScale(q, e_->m_settings.constantCurvePoint, D);
            DrawMesh(q, e_->m_tplCurvePoint);
            EndScale(s);
        }
    }
    if (!e_->m_authoringMode) return;
    QzObjectArray* current = e_->m_currentCurvePoints;
    for (current->Reset(); !current->EndOfList(); current->Next()) {
        QzObject* o = current->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_CURVEPOINT)) continue;
        auto* q = static_cast<QzCurvePoint*>(o);
        if (q->GetCurrentMesh() || !q->IsVisible()) continue;
        QzCurve* curve = q->GetCurve();
        if (!curve || !curve->IsInScene(scene_, nullptr) || !curve->IsVisible() || curve->IsAllOutsideFrustrum())
            continue;
        Scaling s = BeginScale(q, e_->m_settings.constantCurvePoint, D);
        DrawMesh(q, e_->m_tplCurrentCurvePoint);
        EndScale(s);
    }
}

void HelperPass::Box(const WyBbox& b) {
    for (int i = 0; i < 8; ++i) {
        const bool x = i == 1 || i == 2 || i == 5 || i == 6;
        const bool y = i == 2 || i == 3 || i == 6 || i == 7;
        e_->m_drawPositions[i] = WyVector(x ? b.Max.x : b.Min.x, y ? b.Max.y : b.Min.y, i >= 4 ? b.Max.z : b.Min.z);
    }
    Lines(8, 24);
}

void WriteBoxIndices(std::uint16_t* idx) {
    static const std::uint16_t kIdx[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    for (int i = 0; i < 24; ++i) idx[i] = kIdx[i];
}

void HelperPass::SelectionBoxes() {
    QzObjectArray* sel = e_->m_selection;
    if (sel->GetCount() == 0) return;
    for (int i = 0; i < 8; ++i) e_->m_drawColors[i] = e_->m_selectionBoxColor;
    WriteBoxIndices(e_->m_drawIndices);
    for (sel->Reset(); !sel->EndOfList(); sel->Next()) {
        QzObject* o = sel->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_3DENTITY) || !static_cast<Qz3dEntity*>(o)->IsVisible()) continue;
        auto* e = static_cast<Qz3dEntity*>(o);
        WyBbox box;
        if (QzIsChildClassOf(o, QZCID_CHARACTER)) {
            WyMatrix id;
            Wy3DMatrixIdentity(&id);
            rc_->SetWorldTransformationMatrix(&id);
            e->GetHierarchicalBox(&box, 0);
            Box(box);
            continue;
        }
        if (e->IsAllOutsideFrustrum()) continue;
        QzMesh* mesh = e->GetCurrentMesh();
        if (!QzIsChildClassOf(o, QZCID_SPRITE3D) && !(mesh && mesh->IsVisible())) continue;
        SetWorld(e);
        e->GetBoundingBox(&box, 1);
        Box(box);
    }
    const HelperRecordArray* records = e_->m_drawingRecords;
    for (int i = 0; records && i < records->count; ++i) {
        const HelperRecord& r = records->records[i];
        QzObject* o = QzGetObject(r.entity);
        if (!o || !QzIsChildClassOf(o, QZCID_3DENTITY) || !sel->IDFind(r.entity)) continue;
        WyMatrix m = r.world;
        rc_->SetWorldTransformationMatrix(&m);
        Box(r.box);
    }
}

void HelperPass::DropTargetBox() {
    if (!e_->m_authoringMode) return;
    Qz3dEntity* e = layout3d::EntityOf(e_->m_dropTargetId);
    if (!e) return;
    for (int i = 0; i < 8; ++i) e_->m_drawColors[i] = kYellow;
    WyMatrix world;
    WyBbox box;
    if (QzIsChildClassOf(e, QZCID_CHARACTER)) {
        Wy3DMatrixIdentity(&world);
        e->GetHierarchicalBox(&box, 0);
    } else {
        e->GetBoundingBox(&box, 1);
        e->GetWorldMatrix(world);
    }
    const HelperRecordArray* records = e_->m_drawingRecords;
    for (int i = 0; records && i < records->count; ++i)
        if (records->records[i].entity == e->GetID()) {
            world = records->records[i].world;
            box = records->records[i].box;
            break;
        }
    if (e_->m_selection->GetCount() == 0) WriteBoxIndices(e_->m_drawIndices);
    rc_->SetWorldTransformationMatrix(&world);
    Box(box);
}

void HelperPass::ObjectAxes() {
    QzObjectArray* sel = e_->m_selection;
    if (!e_->m_settings.showObjectAxisAuthorMode || sel->GetCount() == 0) return;
    const WyVector v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    const std::uint32_t c[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 6; ++i) {
        Vertex(i, v[i], c[i / 2]);
        e_->m_drawIndices[i] = static_cast<std::uint16_t>(i);
    }
    rc_->SetState(kStateDepthFunc, 8);
    for (sel->Reset(); !sel->EndOfList(); sel->Next()) {
        QzObject* o = sel->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
        auto* e = static_cast<Qz3dEntity*>(o);
        if (!e->IsVisible() || e->IsAllOutsideFrustrum()) continue;
        SetWorld(e);
        Lines(6, 6);
    }
}

void HelperPass::Gizmo() {
    QZ_ID labels[3] = {e_->m_axisLabelX, e_->m_axisLabelY, e_->m_axisLabelZ};
    if (!e_->m_authoringMode || !e_->m_settings.showWorldAxisAuthorMode) {
        if (!gLabelsMoved) {
            for (QZ_ID id : labels)
                if (QzObject* o = id ? QzGetObject(id) : nullptr)
                    if (QzIsChildClassOf(o, QZCID_2DENTITY)) static_cast<Qz2dEntity*>(o)->SetPosition(-100, -100);
            gLabelsMoved = true;
        }
        return;
    }
    WyMatrix saved;
    rc_->GetProjectionTransformationMatrix(&saved);
    WyMatrix projection = camera_->GetProjectionType() == 1 ? e_->m_perspectiveProjection : e_->m_orthoProjection;
    rc_->SetProjectionTransformationMatrix(&projection);
    int aw = 4, ah = 3;
    camera_->GetAspectRatio(aw, ah);
    int W = rc_->GetWidth(), H = rc_->GetHeight();
    if (H > 0 && ah > 0 && aw > 0) {
        const float r1 = static_cast<float>(W * 10 / H) / 10.0f;
        const float r2 = static_cast<float>(aw * 10 / ah) / 10.0f;
        if (r1 > r2)
            W = H * aw / ah;
        else if (r1 < r2)
            H = W * ah / aw;
    }
    const int ox = (W / 2) * 42 / 50, oy = (H / 2) * 35 / 50;
    const float L = 2.0f;
    const WyVector A[4] = {{0, 0, L}, {0, L, 0}, {L, 0, 0}, {0, 0, 0}};
    WyVector Bv[4], S[4];
    for (int i = 0; i < 4; ++i) {
        WyVector b(0, 0, 0);
        if (i < 3) {
            camera_->InverseTransformVector(&b, &A[i], nullptr);
            b.Normalize();
            b = b * L;
        }
        b = WyVector(layout3d::Round2(b.x), layout3d::Round2(b.y), layout3d::Round2(b.z));
        Bv[i] = b;
        WyVector p = b + WyVector(0, 0, 50);
        WyVector s;
        rc_->Transform(&s, &p, camera_);
        s.x = layout3d::Round2(s.x - static_cast<float>(ox));
        s.y = layout3d::Round2(s.y + static_cast<float>(oy));
        S[i] = s;
    }
    WyVector barbs[3][2];
    for (int i = 0; i < 3; ++i) {
        WyVector d(S[3].x - S[i].x, S[3].y - S[i].y, 0);
        if (d.x == 0 && d.y == 0) {
            barbs[i][0] = barbs[i][1] = S[i];
            continue;
        }
        const WyVector axis(0, 0, 1);
        for (int k = 0; k < 2; ++k) {
            WyMatrix rot;
            Wy3DMatrixFromRotation(&rot, &axis, k == 0 ? 0.436332f : -0.436332f);
            WyVector r;
            Wy3DRotateVector(&r, &rot, &d);
            r.Normalize();
            r = r * (4 * L);
            barbs[i][k] = WyVector(S[i].x + r.x, S[i].y + r.y, 0);
        }
    }
    // Labels: X from the X tip (2), Y from 1, Z from 0.
    const int tips[3] = {2, 1, 0};
    for (int l = 0; l < 3; ++l) {
        Qz2dEntity* label = layout3d::Entity2dOf(labels[l]);
        if (!label) continue;
        const int i = tips[l];
        const float u = Bv[i].x / L, v = -(Bv[i].y / L);
        label->SetPosition(static_cast<int>(S[i].x - (8 - 8 * u) + 0.5f),
                           static_cast<int>(S[i].y - (8 - 8 * v) + 0.5f));
    }
    // Centre, tip, two barbs for X, Y, Z.
    const int order[3] = {2, 1, 0};
    for (int a = 0; a < 3; ++a) {
        const int i = order[a];
        const WyVector pts[4] = {S[3], S[i], barbs[i][0], barbs[i][1]};
        for (int k = 0; k < 4; ++k) {
            float* g = e_->m_axisGizmoPoints[a * 4 + k];
            g[0] = pts[k].x;
            g[1] = pts[k].y;
            g[2] = 0;
            g[3] = 1;
        }
    }
    rc_->SetProjectionTransformationMatrix(&saved);
    gLabelsMoved = false;
}

void HelperPass::Run() {
    const std::uint32_t depthFunc = rc_->GetState(kStateDepthFunc);
    rc_->SetState(kStateDepthFunc, 4);
    const std::uint32_t shade = rc_->GetState(kStateShadeMode);
    rc_->SetState(kStateShadeMode, 1);
    const std::uint32_t blend = rc_->GetState(kStateAlphaBlend);
    rc_->SetState(kStateAlphaBlend, 0);
    const std::uint32_t specular = rc_->GetState(kStateSpecular);
    rc_->SetState(kStateSpecular, 0);
    const std::uint32_t fog = rc_->GetState(kStateFog);
    rc_->SetState(kStateFog, 0);
    rc_->SetState(kStateTexturing, 0);

    previous_ = view_->m_helpers.records;
    previousCount_ = view_->m_helpers.count;
    placesAsBefore_ = batches_->PlacesAsBefore(projection_, batching_);
    view_->m_helpers.count = 0;
    e_->m_drawingRecords = &view_->m_helpers;
    layout3d::SetLastFlag(e_->m_drawData, 1);
    e_->m_drawData->Positions = e_->m_drawPositions;
    e_->m_drawData->PositionStride = 12;
    // Each list's helper meshes are drawn when the list is done, so that
    // they come before the next list's lines as they did one by one.
    batches_->Begin();
    Frames();
    DrawFrameBatches();
    e_->m_drawData->Transform = 1;
    e_->m_drawData->Lighting = 0;
    for (int i = 0; i < 36; ++i) e_->m_drawSpecular[i] = 0;
    Lights();
    DrawBatches();
    Cameras();
    DrawBatches();
    CurvePoints();
    batches_->Draw(rc_, viewer_, projection_);
    SelectionBoxes();
    DropTargetBox();
    ObjectAxes();
    Gizmo();
    batches_->FramesWalk().rebuilds = batches_->Rebuilds();

    rc_->SetState(kStateDepthFunc, depthFunc);
    rc_->SetState(kStateShadeMode, shade);
    rc_->SetState(kStateAlphaBlend, blend);
    rc_->SetState(kStateSpecular, specular);
    rc_->SetState(kStateFog, fog);
    e_->m_drawingRecords = nullptr;
    e_->m_helperRecords = view_->m_helpers.records;
    e_->m_helperRecordCount = view_->m_helpers.count;
    e_->m_helperRecordCapacity = view_->m_helpers.capacity;
}

}  // namespace

void DrawHelpersCallback(WyDevice*, WyScene*, void* argument) {
    layout3d::LayoutDrawing d;
    if (!layout3d::LayoutDrawingOf(argument, &d)) return;
    HelperPass(d.editor, d.view, d.rc, d.camera, d.scene).Run();
}
