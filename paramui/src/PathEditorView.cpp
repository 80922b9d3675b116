// The path editor's 3D view: its own render context over the current
// level from six axis-aligned directions, the graph drawn over the picture,
// and the mouse tools.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCollisionManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderManager.h"
#include "Wy3D/Wy3DRecords.h"
#include "WyArray.h"
#include "WyColor.h"
#include "WyMatrix.h"
#include "paramui/PathEditor.h"
#include "sys/clock.h"

namespace paramui {

namespace {

struct Direction {
    const char* name;
    WyVector start, direction, up;
    int across, upAxis, along;  // axis indices of the scene-box extents
};

const Direction kDirections[6] = {
    {"Top", {0, 50, 0}, {0, -1, 0}, {0, 0, 1}, 0, 2, 1},   {"Front", {0, 0, -50}, {0, 0, 1}, {0, 1, 0}, 0, 1, 2},
    {"Right", {50, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 2, 1, 0}, {"Bottom", {0, -50, 0}, {0, 1, 0}, {0, 0, 1}, 0, 2, 1},
    {"Back", {0, 0, 50}, {0, 0, -1}, {0, 1, 0}, 0, 1, 2},  {"Left", {-50, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 1, 0},
};

float& Axis(WyVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float Axis(const WyVector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

Qz3dEntity* EntityOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

WyVector PositionOf(Qz3dEntity* e) {
    WyVector p;
    e->GetPosition(&p, nullptr);
    return p;
}

// One overlay primitive: screen points (x, y, 0, 1), one colour each.
void Primitive(QzRenderContext* rc, int type, const float (*points)[4], const std::uint32_t* colours, int count) {
    std::uint16_t indices[3] = {0, 1, 2};
    WyDrawPrimitiveData d{};
    d.VertexCount = count;
    d.Transform = 0;
    d.Positions = points;
    d.PositionStride = 16;
    d.Colors = colours;
    d.ColorStride = 4;
    rc->DrawPrimitive(type, indices, count, &d);
}

std::uint32_t Colour(float r, float g, float b) { return RGBAFTOCOLOR(r, g, b, 0.6f); }

}  // namespace

// ---------------------------------------------------------------- edit info

PathEditInfo::PathEditInfo() : boxes(WyCreateArray()), pathGroup(0), selected(0) {
    if (QzGroup* g = CreateQzGroup("Graph Path")) pathGroup = g->GetID();
}

PathEditInfo::~PathEditInfo() {
    ClearBoxes();
    WyDeleteArray(boxes);
    if (QzObject* g = pathGroup ? QzGetObject(pathGroup) : nullptr) QzDestroyObject(g);
}

void PathEditInfo::ClearBoxes() {
    if (!boxes) return;
    for (int i = 0; i < boxes->GetCount(); ++i) delete static_cast<PathHitBox*>(boxes->PositionFind(i));
    boxes->Clear();
}

QzGroup* PathEditInfo::PathGroup() const {
    QzObject* o = pathGroup ? QzGetObject(pathGroup) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_GROUP) ? static_cast<QzGroup*>(o) : nullptr;
}

// ---------------------------------------------------------------- the view

PathEditorView::PathEditorView(PathEditorDialog* dialog) : dialog_(dialog) {
    for (int i = 0; i < 6; ++i) viewPositions[i] = kDirections[i].start;
    sceneBox.Max = WyVector(-1e6f, -1e6f, -1e6f);
    sceneBox.Min = WyVector(1e6f, 1e6f, 1e6f);
}

PathEditorView::~PathEditorView() = default;

QzCamera* PathEditorView::Camera() const {
    QzObject* o = camera_ ? QzGetObject(camera_) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_CAMERA) ? static_cast<QzCamera*>(o) : nullptr;
}

QzRenderContext* PathEditorView::Context() const {
    QzObject* o = context_ ? QzGetObject(context_) : nullptr;
    return o && QzIsChildClassOf(o, QZCID_RENDERCONTEXT) ? static_cast<QzRenderContext*>(o) : nullptr;
}

Qz3dEntity* PathEditorView::GetSelectedNode() const { return EntityOf(selectedNode_); }

BOOL PathEditorView::CreateIn(CWnd* frame) {
    RECT r{};
    frame->GetClientRect(&r);
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW, LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, "Render Window", WS_CHILD | WS_VISIBLE, r, frame, 0);
}

int PathEditorView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    QzRenderManager* rm = QzGetRenderManager();
    QzRenderContext* rc =
        rm ? rm->CreateRenderContext(QZRECT{r.left, r.top, r.right, r.bottom}, m_hWnd, "SynchroRenderContext")
           : nullptr;
    if (!rc) return 0;  // an inert view: no drawing, no tools
    context_ = rc->GetID();
    rc->SetCurrentRenderOptions(rc->GetCurrentRenderOptions() &
                                ~(QZRENDER_BACKGROUNDSPRITES | QZRENDER_FOREGROUNDSPRITES));
    if (QzLevel* level = QzGetCurrentLevel()) level->AddRenderContext(rc, 0);
    if (QzObjectArray* objects = CreateQzObjectArray()) {
        rc->ComputeObjectList(objects, QZCID_3DOBJECT, 1);
        for (int i = 0; i < objects->GetCount(); ++i)
            if (Qz3dEntity* e = EntityOf(objects->PositionFind(i) ? objects->PositionFind(i)->GetID() : 0)) {
                WyBbox box;
                if (e->GetBoundingBox(&box, 0)) sceneBox.Merge(box);
            }
        DeleteQzObjectArray(objects);
    }
    if (QzCamera* cam = CreateQzCamera("cam")) {
        camera_ = cam->GetID();
        rc->AddObject(cam);
        rc->AttachViewpointToCamera(cam);
    }
    rc->AddPostRenderCallBack(DrawPathGraph, dialog_->Graph());
    ComputePixelScale();
    return 0;
}

void PathEditorView::OnDestroy() {
    if (QzCamera* cam = Camera()) QzDestroyObject(cam);
    camera_ = 0;
    if (QzRenderContext* rc = Context()) {
        rc->RemovePostRenderCallBack(DrawPathGraph, dialog_->Graph());
        if (QzLevel* level = QzGetCurrentLevel()) level->RemoveRenderContext(rc);
        if (QzRenderManager* rm = QzGetRenderManager()) rm->DestroyRenderContext(rc);
    }
    context_ = 0;
    CWnd::OnDestroy();
}

void PathEditorView::ComputePixelScale() {
    QzRenderContext* rc = Context();
    QzCamera* cam = Camera();
    if (!rc || !cam) return;
    float t = std::tan(cam->GetFov() / 2.0f);
    int w = rc->GetWidth(), h = rc->GetHeight();
    // A context without pixels has no scale.
    if (w <= 0 || h <= 0) {
        pixelToWorldX = pixelToWorldY = 0.0f;
        return;
    }
    pixelToWorldX = 2.0f * t / static_cast<float>(w);
    pixelToWorldY = 2.0f * t / static_cast<float>(h) / (static_cast<float>(w) / static_cast<float>(h));
}

float PathEditorView::Depth() const {
    QzCamera* cam = Camera();
    if (!cam) return 0.0f;
    WyVector p;
    cam->GetPosition(&p, nullptr);
    int axis = kDirections[viewIndex].along;
    return std::fabs(Axis(p, axis) - Axis(anchor, axis));
}

void PathEditorView::Redraw() {
    dialog_->UpdateStatus();
    if (QzRenderContext* rc = Context()) rc->Render(1);
}

void PathEditorView::OnPaint() {
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    if (QzRenderContext* rc = Context()) rc->Render(1);
}

void PathEditorView::SelectNode(Qz3dEntity* entity, bool syncList) {
    selectedNode_ = entity ? entity->GetID() : 0;
    if (entity) anchor = PositionOf(entity);
    if (PathGraph* g = dialog_->Graph(); g && g->editInfo) g->editInfo->selected = selectedNode_;
    if (!syncList) return;
    TreeListCtrl& list = dialog_->List();
    TreeListItem* top = nullptr;
    for (TreeListItem* item : list.GetRoot()->children)
        if (item->id == selectedNode_ && selectedNode_) {
            top = item;
            break;
        }
    if (top)
        list.SelectById(selectedNode_, top);
    else
        list.ClearSelection(TRUE, TRUE);
}

float PathEditorView::ClipDistance(int index, const WyVector& cam) const {
    switch (index) {
    case 0:
        return cam.y - sceneBox.Max.y;
    case 1:
        return sceneBox.Min.z - cam.z;
    case 2:
        return cam.x - sceneBox.Max.x;
    case 3:
        return sceneBox.Min.y - cam.y;
    case 4:
        return cam.z - sceneBox.Max.z;
    default:
        return sceneBox.Min.x - cam.x;
    }
}

void PathEditorView::UpdateDepthSlider() {
    const Direction& d = kDirections[viewIndex];
    WyVector size = sceneBox.Max - sceneBox.Min;
    float clip = std::max(ClipDistance(viewIndex, viewPositions[viewIndex]), 0.0f);
    int range = static_cast<int>(clip + Axis(size, d.along));
    CSliderCtrl& slider = dialog_->Slider();
    if (!slider.m_hWnd) return;
    slider.SetRange(1, std::max(range, 1), TRUE);
    if (QzCamera* cam = Camera()) slider.SetPos(static_cast<int>(cam->GetFrontPlane()));
}

void PathEditorView::SetViewDirection(const char* name) {
    int index = -1;
    for (int i = 0; i < 6; ++i)
        if (name && std::strcmp(name, kDirections[i].name) == 0) index = i;
    if (index < 0) return;
    dialog_->UpdateData(TRUE);
    const Direction& d = kDirections[index];
    WyVector size = sceneBox.Max - sceneBox.Min;
    viewIndex = index;
    viewSize[0] = Axis(size, d.across);
    viewSize[1] = Axis(size, d.upAxis);
    viewSize[2] = Axis(size, d.along);
    UpdateDepthSlider();
    if (QzCamera* cam = Camera()) {
        WyVector position = viewPositions[index], direction = d.direction, up = d.up;
        cam->SetPosition(&position, nullptr, 0);
        cam->SetOrientation(&direction, &up, nullptr, nullptr, 0);
    }
    Redraw();
}

QZ_ID PathEditorView::HitNode(int x, int y) const {
    PathGraph* g = dialog_->Graph();
    if (!g || !g->editInfo || !g->editInfo->boxes) return 0;
    WyArray* boxes = g->editInfo->boxes;
    for (int i = 0; i < boxes->GetCount(); ++i) {
        auto* box = static_cast<PathHitBox*>(boxes->PositionFind(i));
        if (box && x >= box->rect.left && x <= box->rect.right && y >= box->rect.top && y <= box->rect.bottom)
            return box->node;
    }
    return 0;
}

void PathEditorView::OnLButtonDown(UINT flags, CPoint point) {
    pressX = point.x;
    pressY = point.y;
    buttonDown = 1;
    SetCapture();
    if (Context()) ActOnPress(point.x, point.y);
    CWnd::OnLButtonDown(flags, point);
}

void PathEditorView::ActOnPress(int x, int y) {
    PathGraph* graph = dialog_->Graph();
    QzRenderContext* rc = Context();
    QZ_ID hit = HitNode(x, y);
    Qz3dEntity* hitEntity = EntityOf(hit);
    switch (tool) {
    case kToolCreateNode: {
        QzCamera* cam = Camera();
        if (!cam) break;
        WyVector p;
        cam->GetPosition(&p, nullptr);
        float d = Depth();
        float dx = (static_cast<float>(x) - static_cast<float>(rc->GetWidth()) / 2.0f) * pixelToWorldX * d;
        float dy = (static_cast<float>(y) - static_cast<float>(rc->GetHeight()) / 2.0f) * pixelToWorldY * d;
        WyVector at;
        switch (viewIndex) {
        case 0:
            at = WyVector(p.x + dx, p.y - d, p.z - dy);
            break;
        case 1:
            at = WyVector(p.x + dx, p.y - dy, p.z + d);
            break;
        case 2:
            at = WyVector(p.x - d, p.y - dy, p.z + dx);
            break;
        case 3:
            at = WyVector(p.x - dx, p.y + d, p.z - dy);
            break;
        case 4:
            at = WyVector(p.x - dx, p.y - dy, p.z - d);
            break;
        default:
            at = WyVector(p.x + d, p.y - dy, p.z - dx);
            break;
        }
        char name[64];
        std::snprintf(name, sizeof name, "New Node %d", dialog_->nodeCounter);
        dialog_->UpdateData(TRUE);
        if (Qz3dEntity* node =
                dialog_->CreateNodeAt(name, at, dialog_->checkFloors, dialog_->checkObstacles, dialog_->autoLink,
                                      dialog_->corridorWidth, dialog_->corridorHeight)) {
            SelectNode(node, true);
            ++dialog_->nodeCounter;
        }
        Redraw();
        return;
    }
    case kToolDeleteNode:
        if (hitEntity) {
            if (hit == selectedNode_) SelectNode(nullptr, false);
            dialog_->DeleteNode(hitEntity, true, true);
            return;
        }
        break;
    case kToolObstacle: {
        Qz3dEntity* picked = rc->Pick(x, y, nullptr);
        QzCollisionManager* cm = QzGetCollisionManager();
        if (picked && cm && cm->IsObstacle(picked, 0)) {
            dialog_->UpdateData(TRUE);
            dialog_->AddObstacleFrames(picked, dialog_->checkFloors, dialog_->checkObstacles, dialog_->autoLink,
                                       dialog_->corridorWidth, dialog_->corridorHeight);
        }
        Redraw();
        return;
    }
    case kToolLink2:
    case kToolLink1:
    case kToolDeleteLink:
    case kToolFindPath: {
        Qz3dEntity* selected = GetSelectedNode();
        if (!selected) {
            if (hitEntity) {
                SelectNode(hitEntity, true);
            } else {
                SelectNode(nullptr, true);
                Redraw();
            }
            return;
        }
        if (hitEntity) {
            if (tool == kToolLink2)
                dialog_->LinkBothWays(selected, hitEntity);
            else if (tool == kToolLink1)
                dialog_->Link(selected, hitEntity);
            else if (tool == kToolDeleteLink)
                dialog_->DeleteLink(selected, hitEntity, true, true);
            else if (graph) {
                QzGroup* path = graph->editInfo ? graph->editInfo->PathGroup() : nullptr;
                if (path) path->Clear();
                graph->Refresh();
                LARGE_INTEGER start{}, end{}, frequency{};
                QueryPerformanceCounter(&start);
                graph->FindPath(selected, hitEntity, path, 0, 0);
                QueryPerformanceCounter(&end);
                QueryPerformanceFrequency(&frequency);
                dialog_->findPathTime = frequency.QuadPart
                                            ? static_cast<float>(static_cast<double>(end.QuadPart - start.QuadPart) *
                                                                 1000.0 / static_cast<double>(frequency.QuadPart))
                                            : 0.0f;
            }
        }
        SelectNode(nullptr, true);
        Redraw();
        return;
    }
    default:
        break;
    }
    // The default action: a hit selects its node, a miss deselects.
    if (hitEntity) {
        SelectNode(hitEntity, true);
    } else {
        SelectNode(nullptr, true);
        Redraw();
    }
}

void PathEditorView::OnMouseMove(UINT flags, CPoint point) {
    QzCamera* cam = Camera();
    if (buttonDown && Context() && cam) {
        const WyVector& from = viewPositions[viewIndex];
        if (tool == kToolZoom) {
            float amount = static_cast<float>(pressX - point.x) * 0.1f + static_cast<float>(point.y - pressY);
            WyVector p = from;
            switch (viewIndex) {
            case 0:
                p.y += amount;
                break;
            case 1:
                p.z -= amount;
                break;
            case 2:
                p.x += amount;
                break;
            case 3:
                p.y -= amount;
                break;
            case 4:
                p.z += amount;
                break;
            default:
                p.x -= amount;
                break;
            }
            cam->SetPosition(&p, nullptr, 0);
        } else if (tool == kToolPan) {
            float dx = static_cast<float>(pressX - point.x), dy = static_cast<float>(pressY - point.y);
            WyVector p = from;
            switch (viewIndex) {
            case 0:
                p.x += dx, p.z -= dy;
                break;
            case 1:
                p.x += dx, p.y -= dy;
                break;
            case 2:
                p.z += dx, p.y -= dy;
                break;
            case 3:
                p.x -= dx, p.z -= dy;
                break;
            case 4:
                p.x -= dx, p.y -= dy;
                break;
            default:
                p.z -= dx, p.y -= dy;
                break;
            }
            cam->SetPosition(&p, nullptr, 0);
        } else if (tool == kToolMoveNode) {
            if (Qz3dEntity* node = GetSelectedNode()) {
                float d = Depth();
                float wx = d * pixelToWorldX * static_cast<float>(pressX - point.x);
                float wy = d * pixelToWorldY * static_cast<float>(pressY - point.y);
                WyVector p = anchor;
                switch (viewIndex) {
                case 0:
                    p.x -= wx, p.z += wy;
                    break;
                case 1:
                    p.x -= wx, p.y += wy;
                    break;
                case 2:
                    p.z -= wx, p.y += wy;
                    break;
                case 3:
                    p.x += wx, p.z += wy;
                    break;
                case 4:
                    p.x += wx, p.y += wy;
                    break;
                default:
                    p.z += wx, p.y += wy;
                    break;
                }
                node->SetPosition(&p, nullptr, 0);
            }
        }
    }
    Redraw();
    UpdateDepthSlider();
    CWnd::OnMouseMove(flags, point);
}

void PathEditorView::OnLButtonUp(UINT flags, CPoint point) {
    buttonDown = 0;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (QzCamera* cam = Camera()) cam->GetPosition(&viewPositions[viewIndex], nullptr);
    Redraw();
    CWnd::OnLButtonUp(flags, point);
}

// ---------------------------------------------------------------- the overlay

void PathEditorView::DrawPathGraph(WyDevice* device, WyScene*, void* argument) {
    auto* graph = static_cast<PathGraph*>(argument);
    QzRenderContext* rc = WyDeviceToQzRenderContext(reinterpret_cast<WyObject*>(device));
    if (!graph || !rc) return;
    rc->SetState(1, 0);
    rc->SetState(7, 1);
    rc->SetState(14, 0);
    rc->SetState(27, 1);
    rc->SetState(19, 5);
    rc->SetState(20, 6);
    WyMatrix identity;
    Wy3DMatrixIdentity(&identity);
    rc->SetWorldTransformationMatrix(&identity);
    PathEditInfo* info = graph->editInfo;
    if (info) info->ClearBoxes();
    const int width = rc->GetWidth(), height = rc->GetHeight();
    auto screen = [&](Qz3dEntity* e) {
        WyVector world = PositionOf(e), out;
        rc->Transform(&out, &world, nullptr);
        return out;
    };
    for (int i = 0; i < graph->GetNodeCount(); ++i) {
        PathNode* node = graph->GetNode(i);
        const QZ_ID nodeId = node->entityId;
        Qz3dEntity* entity = graph->GetNodeEntity(node);
        if (!entity) {
            // The node went with its entity: the next one took its index.
            if (i < graph->GetNodeCount() && graph->GetNode(i)->entityId != nodeId) --i;
            continue;
        }
        WyVector a = screen(entity);
        if (a.x >= 0 && a.x < static_cast<float>(width) && a.y >= 0 && a.y < static_cast<float>(height)) {
            if (info && info->boxes) {
                int x = static_cast<int>(a.x), y = static_cast<int>(a.y);
                info->boxes->InsertRear(new PathHitBox{nodeId, RECT{x - 6, y - 6, x + 6, y + 6}});
            }
            const bool selected = info && info->selected == nodeId;
            const float k = selected ? 2.0f : 1.0f;
            std::uint32_t c = selected ? Colour(1, 0, 1) : node->blockerId ? Colour(1, 0, 0) : Colour(0.3f, 0.3f, 1);
            const float tri[3][4] = {
                {a.x, a.y - 5 * k, 0, 1}, {a.x + 4 * k, a.y + 4 * k, 0, 1}, {a.x - 4 * k, a.y + 4 * k, 0, 1}};
            const std::uint32_t colours[3] = {c, c, c};
            Primitive(rc, 4, tri, colours, 3);
        }
        for (PathEdge* e = graph->GetNode(i)->edges; e; e = e->next) {
            if (e->target < 0 || e->target >= graph->GetNodeCount()) continue;
            PathNode* target = graph->GetNode(e->target);
            Qz3dEntity* targetEntity = EntityOf(target->entityId);
            if (!targetEntity) return;  // the drawing of this frame ends here
            const PathEdge* back = nullptr;
            for (PathEdge* r = target->edges; r; r = r->next)
                if (r->target == i) back = r;
            if (back && e->target < i) continue;  // the pair is drawn from the lower index
            WyVector b = screen(targetEntity);
            const float line[2][4] = {{a.x, a.y, 0, 1}, {b.x, b.y, 0, 1}};
            const std::uint32_t colours[2] = {
                (e->flags & 2) ? Colour(0, 1, 0) : Colour(1, 0, 0),
                back ? ((back->flags & 2) ? Colour(0, 1, 0) : Colour(1, 0, 0)) : Colour(0, 0, 1)};
            Primitive(rc, 3, line, colours, 2);
        }
    }
    QzGroup* path = info ? info->PathGroup() : nullptr;
    if (path && path->GetObjectCount() >= 2)
        for (int k = 0; k + 1 < path->GetObjectCount(); ++k) {
            Qz3dEntity* ea = EntityOf(path->GetObjectA(k) ? path->GetObjectA(k)->GetID() : 0);
            Qz3dEntity* eb = EntityOf(path->GetObjectA(k + 1) ? path->GetObjectA(k + 1)->GetID() : 0);
            if (!ea || !eb) continue;
            WyVector a = screen(ea), b = screen(eb);
            WyVector u = b - a;
            u.z = 0;
            float len = std::sqrt(u.x * u.x + u.y * u.y);
            if (len > 0) u = u * (1.0f / len);
            const float wedge[3][4] = {
                {a.x - 3 * u.y, a.y + 3 * u.x, 0, 1}, {a.x + 3 * u.y, a.y - 3 * u.x, 0, 1}, {b.x, b.y, 0, 1}};
            const std::uint32_t c = Colour(1, 0, 1);
            const std::uint32_t colours[3] = {c, c, c};
            Primitive(rc, 4, wedge, colours, 3);
        }
}

}  // namespace paramui
