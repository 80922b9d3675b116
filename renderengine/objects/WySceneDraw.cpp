// The scene drawing pass and the depth sort of transparent objects.
#include <utility>

#include "WyArray.h"
#include "device/WyDevice.h"
#include "device/WyVertexLighting.h"
#include "interface/GlDriver.h"
#include "interface/RenderStates.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyScene.h"

using namespace wy3d;

// The order matters: camera matrix and lights first, then marks, then classification, then the
// sort, because each step reads what the one before it left. The render lists exist only within
// this call and are emptied again before it returns.
int WyScene::Draw(WyDevice* device) {
    if (!device) return 0;
    // Classify hands this to the frustum test, so it must be set before the first
    // ClassifyHierarchy.
    drawingDevice = device;
    if (camera) device->SetTransformationMatrix(2, camera->InverseWorld());
    device->SetTransformationMatrix(1, IdentityMatrix());
    VertexLighting& lighting = Lighting();
    lighting.ClearLights();
    for (int i = 0; i < lights.GetCount(); ++i) {
        auto* l = static_cast<WyLight*>(lights.GetAt(i));
        if (l && (l->flags & WYMOVEABLE_VISIBLE)) lighting.AddLight(l);
    }
    device->UpdateProjection(false);
    SetZEnable(1);
    GlFunctions& gl = Gl();
    if (fogMode == 0) {
        SetFogEnable(0);
    } else if (gl.Bound()) {
        SetFogEnable(1);
        // Linear whatever the mode asked.
        gl.Fogf(FOG_MODE, static_cast<GLfloat>(LINEAR));
        gl.Fogf(FOG_START, fogStart);
        gl.Fogf(FOG_END, fogEnd);
        gl.Fogf(FOG_DENSITY, fogDensity);
        // About 1/255, turning a colour byte into 0..1. The colour is packed alpha, red, green,
        // blue from the top byte down: 0xFF804020 gives red 0.502, green 0.251, blue 0.125, alpha
        // 1.
        const float k = 0.003921569f;
        const GLfloat c[4] = {static_cast<float>((fogColor >> 16) & 0xFF) * k,
                              static_cast<float>((fogColor >> 8) & 0xFF) * k, static_cast<float>(fogColor & 0xFF) * k,
                              static_cast<float>(fogColor >> 24) * k};
        gl.Fogfv(FOG_COLOR, c);
    }
    ObjectRegistry& reg = Registry();
    // Classify lists a moveable only when it is marked, so a child that hangs below a root without
    // belonging to this scene is walked but not drawn.
    reg.ClearMarks();
    reg.MarkList(moveables);
    ClearRenderLists();
    for (int i = 0; i < roots.GetCount(); ++i) ClassifyHierarchy(static_cast<WyMoveable*>(roots.GetAt(i)));
    // Catches moveables that no root leads to, such as one whose parent is not in the scene. Those
    // already visited return at once.
    for (int i = 0; i < moveables.GetCount(); ++i) {
        auto* m = static_cast<WyMoveable*>(moveables.GetAt(i));
        if (!m) continue;
        m->flags &= ~WYMOVEABLE_MOVED;
        ClassifyHierarchy(m);
    }
    SetTransparencyChanged(false);
    SortTransparent();
    // Transparent objects come last so that they blend over what is already drawn.
    if (sortCount < 1) {
        // Copies: a moveable's drawing may run host code that changes the lists.
        for (auto* list : {&second, &opaque, &transparent}) {
            const std::vector<WyMoveable*> items = *list;
            for (WyMoveable* m : items) m->Render(device, 1);
        }
    } else {
        WyArray* array = WyCreateArray();
        for (auto* list : {&second, &opaque, &transparent})
            for (WyMoveable* m : *list) array->InsertRear(m);
        // Each function gets the array as the previous one left it, starting from the order
        // second, opaque, transparent. Null entries are skipped.
        for (int i = 0; i < WYSCENE_MAXSORT && i < sortCount; ++i)
            if (sortFunctions[i]) sortFunctions[i](array, device, this, sortArguments[i]);
        for (int i = 0; i < array->GetCount(); ++i) {
            auto* m = static_cast<WyMoveable*>(array->PositionFind(i));
            // A sort function may put anything in the array: only live moveables draw.
            if (IsObjectOfClass(m, WYCLASS_MOVEABLE)) m->Render(device, 1);
        }
        WyDeleteArray(array);
    }
    ClearRenderLists();
    drawingDevice = nullptr;
    return 1;
}

void WyScene::SortTransparent() {
    if (!camera || transparent.empty()) return;
    for (WyMoveable* m : transparent) {
        WyMatrix toCamera;
        // Takes local coordinates to camera space, where z is the depth the sort compares; row 3
        // holds the translation.
        Wy3DMultiplyMatrix(toCamera, camera->InverseWorld(), m->world);
        WyBbox local;
        if (m->GetBoundingBox(&local, 1)) {
            m->cameraBox.TransformFrom(local, toCamera);
        } else {
            // Without a box the object is its origin.
            const WyVector origin = toCamera.GetRow(3);
            m->cameraBox = WyBbox(origin, origin);
        }
        WyVector bary;
        m->GetBaryCenter(&bary);
        camera->InverseTransform(&m->cameraBaryCenter, &bary, nullptr);
    }
    const int count = static_cast<int>(transparent.size());
    // A bubble sort from the end, putting larger z first. With a at z 8..10 behind b at 2..4,
    // neither test below holds and they swap. Overlapping boxes fall back on the barycentres:
    // depths 6 for a and 5 for b also swap. A pass without a swap ends the sort early.
    for (int p = 1; p < count; ++p) {
        bool swapped = false;
        for (int j = count - 1; j >= p; --j) {
            WyMoveable* a = transparent[static_cast<size_t>(j)];
            WyMoveable* b = transparent[static_cast<size_t>(j - 1)];
            if (a->cameraBox.Max.z < b->cameraBox.Min.z) continue;
            if (b->cameraBox.Max.z >= a->cameraBox.Min.z && b->cameraBaryCenter.z >= a->cameraBaryCenter.z) continue;
            std::swap(transparent[static_cast<size_t>(j)], transparent[static_cast<size_t>(j - 1)]);
            swapped = true;
        }
        if (!swapped) break;
    }
}
