#include "objects/WyScene.h"

#include <new>
#include <string>

#include "WyArray.h"
#include "objects/WyMaterial.h"
#include "objects/WyMesh.h"
#include "objects/WyHierarchyWalk.h"
#include "objects/WyMoveable.h"

WyScene::WyScene(const char* n) : WyObject(n) {
    classId = WYCLASS_SCENE;
    wy3d::Registry().RegisterScene(this);
    opaque.reserve(50);
    second.reserve(50);
    transparent.reserve(50);
    CreateCameraAndBackground();
}

WyScene::~WyScene() {
    wy3d::Registry().UnregisterScene(this);
    if (wy3d::Registry().IsObjectSafe(camera)) wy3d::Destroy(camera);
    camera = nullptr;
    if (wy3d::Registry().IsObjectSafe(background)) wy3d::Destroy(background);
    background = nullptr;
    for (WyObjectList* l : {&all, &moveables, &lights, &sprites3D, &materials, &sprites, &textures, &meshes, &roots})
        l->Clear();
}

int WyScene::GetMemorySize() {
    return WyObject::GetMemorySize() + static_cast<int>(sizeof(WyScene) - sizeof(WyObject));
}

void WyScene::CreateCameraAndBackground() {
    if (camera) {
        roots.Remove(camera);
        if (wy3d::Registry().IsObjectSafe(camera)) wy3d::Destroy(camera);
        camera = nullptr;
    }
    if (background) {
        if (wy3d::Registry().IsObjectSafe(background)) wy3d::Destroy(background);
        background = nullptr;
    }
    const std::string suffix = name ? name : "Scene";
    camera = new (std::nothrow) WyMoveable(("Viewpoint_" + suffix).c_str());
    if (camera) AttachObject(camera);
    background = new (std::nothrow) WyMaterial(("Background Mat_" + suffix).c_str());
    if (background) {
        background->SetDiffuse(WyColor(0, 0, 0, 1));
        background->ambient = background->specular = background->emissive = WyColor(0, 0, 0, 1);
    }
}

WyObjectList* WyScene::ClassList(uint32_t id) {
    switch (id) {
    case WYCLASS_LIGHT:
        return &lights;
    case WYCLASS_MESH:
        return &meshes;
    case WYCLASS_TEXTURE:
        return &textures;
    case WYCLASS_MATERIAL:
        return &materials;
    case WYCLASS_SPRITE:
        return &sprites;
    case WYCLASS_SPRITE3D:
        return &sprites3D;
    default:
        return nullptr;
    }
}

int WyScene::AttachObject(WyObject* object) {
    auto& reg = wy3d::Registry();
    if (!reg.IsObjectSafe(object) || reg.IsMember(this, object)) return 0;
    if (!reg.AddMembership(object, this)) return 0;
    all.AddFront(object);
    if (WyObjectList* l = ClassList(object->classId)) l->AddFront(object);
    if (object->IsOfClass(WYCLASS_MOVEABLE)) {
        auto* m = static_cast<WyMoveable*>(object);
        moveables.AddFront(m);
        if (!m->parent && !roots.PtrFind(m)) roots.AddFront(m);
    }
    return 1;
}

int WyScene::DetachObject(WyObject* object) {
    auto& reg = wy3d::Registry();
    // The slot is read once for every list the object leaves: the reference
    // held below keeps it the object's until the end.
    const int32_t index = reg.LiveIndex(object);
    // Taking the membership out answers whether there was one: no walk of
    // the memberships before it. The memberships hold the scene, not the
    // object, so the object's count is not touched yet.
    if (!index || !reg.RemoveMembership(index, this)) return 0;
    // Hold the object while its last list references go.
    ++object->refCount;
    all.Remove(object, index);
    if (WyObjectList* l = ClassList(object->classId)) l->Remove(object, index);
    if (object->IsOfClass(WYCLASS_MOVEABLE)) {
        moveables.Remove(object, index);
        if (!static_cast<WyMoveable*>(object)->parent) roots.Remove(object, index);
    }
    object->Release();
    return 1;
}

int WyScene::DetachAll() {
    auto& reg = wy3d::Registry();
    for (int i = all.GetCount() - 1; i >= 0; --i) {
        WyObject* o = all.GetAt(i);
        if (o) reg.RemoveMembership(o, this);
    }
    for (WyObjectList* l : {&all, &moveables, &lights, &sprites3D, &materials, &sprites, &textures, &meshes, &roots})
        l->Clear();
    if (camera && reg.IsObjectSafe(camera)) AttachObject(camera);
    return 1;
}

void WyScene::ClearForClearAll() {
    DetachAll();
    sortCount = 0;
    fogMode = 0;
}

WyObject* WyScene::GetObjectByName(const char* n, WyObject* after) { return all.FindObjectByName(n, after); }

int WyScene::ComputeObjectList(uint32_t id, WyArray* array) {
    switch (id) {
    case WYCLASS_OBJECT:
    case WYCLASS_MESH:
    case WYCLASS_MOVEABLE:
    case WYCLASS_LIGHT:
    case WYCLASS_SPRITE3D:
    case WYCLASS_TEXTURE:
    case WYCLASS_SPRITE:
    case WYCLASS_MATERIAL:
        break;
    default:
        return 0;
    }
    if (!array) return 0;
    for (int i = 0; i < all.GetCount(); ++i) {
        WyObject* o = all.GetAt(i);
        if (o && o->IsOfClass(id)) array->InsertFront(o);
    }
    return 1;
}

int WyScene::GetBoundingBox(WyBbox* out) {
    WyBbox box;
    box.Reset();
    for (int i = 0; i < roots.GetCount(); ++i) {
        auto* m = static_cast<WyMoveable*>(roots.GetAt(i));
        WyBbox b;
        if (m && m->GetHierarchicalBox(&b, 0)) box.Merge(b);
    }
    if (out) *out = box;
    return 1;
}

void WyScene::GetDesc(WySceneDesc* d) const {
    d->Ambient = ambient;
    d->FogMode = fogMode;
    d->FogStart = fogStart;
    d->FogEnd = fogEnd;
    d->FogDensity = fogDensity;
    d->FogColor = fogColor;
    for (int i = 0; i < WYSCENE_MAXSORT; ++i) {
        d->SortFunctions[i] = sortFunctions[i];
        d->SortArguments[i] = sortArguments[i];
    }
    d->SortCount = sortCount;
}

void WyScene::SetDesc(const WySceneDesc* d) {
    ambient = d->Ambient;
    fogMode = d->FogMode;
    fogStart = d->FogStart;
    fogEnd = d->FogEnd;
    fogDensity = d->FogDensity;
    fogColor = d->FogColor;
    for (int i = 0; i < WYSCENE_MAXSORT; ++i) {
        sortFunctions[i] = d->SortFunctions[i];
        sortArguments[i] = d->SortArguments[i];
    }
    // The drawing pass calls the first sortCount functions: never more than
    // the record holds.
    sortCount = d->SortCount < 0 ? 0 : d->SortCount > WYSCENE_MAXSORT ? WYSCENE_MAXSORT : d->SortCount;
}

// --- render lists ------------------------------------------------------------------

void WyScene::ClearRenderLists() {
    opaque.clear();
    second.clear();
    transparent.clear();
}

void WyScene::PutInRenderList(WyMoveable* m) {
    bool isTransparent = false;
    if (m->classId == WYCLASS_SPRITE3D) {
        auto* s = static_cast<WySprite3D*>(m);
        isTransparent = s->material && s->material->IsTransparent();
    } else if (m->mesh) {
        if (!(m->mesh->flags & WYMESH_VISIBLE)) return;
        isTransparent = m->mesh->IsTransparent();
    }
    std::vector<WyMoveable*>& list = (isTransparent || (m->flags & WYMOVEABLE_TRANSPARENT)) ? transparent
                                     : (m->flags & WYMOVEABLE_SECONDLIST)                   ? second
                                                                                            : opaque;
    if (list.size() == list.capacity()) list.reserve(list.size() + 50);
    list.push_back(m);
}

void WyScene::SkipHierarchy(WyMoveable* top) {
    if (!top) return;
    auto& reg = wy3d::Registry();
    wy3d::HierarchyWalk walk;
    walk.Push(top);
    while (!walk.Empty()) {
        WyMoveable* m = walk.Pop();
        reg.SetVisited(m);
        walk.PushChildren(m);
    }
}

void WyScene::ClassifyHierarchy(WyMoveable* m) { Classify(m, false); }

void WyScene::ClassifyHierarchyInside(WyMoveable* m) { Classify(m, true); }

void WyScene::Classify(WyMoveable* top, bool topInside) {
    auto& reg = wy3d::Registry();
    // Most moveables of the scene's list were classified with their roots'
    // hierarchies already: no walk is set up for them.
    if (!top || reg.IsVisited(top)) return;
    // Each moveable before its children, a child's whole hierarchy before the
    // next child's. Below a moveable all inside the frustum nothing is tested
    // again: the walk goes on "inside" under a null mark, which comes off the
    // stack once that moveable's hierarchy is classified.
    wy3d::HierarchyWalk walk;
    int insideMarks = 0;
    if (topInside) {
        walk.Push(nullptr);
        ++insideMarks;
    }
    walk.Push(top);
    while (!walk.Empty()) {
        WyMoveable* m = walk.Pop();
        if (!m) {
            --insideMarks;
            continue;
        }
        if (reg.IsVisited(m)) continue;
        const bool inside = insideMarks > 0;
        if (!inside && !m->IsInViewFrustrumHierarchic(drawingDevice)) {
            SkipHierarchy(m);
            continue;
        }
        if (reg.IsMarked(m) && (m->flags & WYMOVEABLE_VISIBLE)) {
            if (inside) {
                m->flags |= WYMOVEABLE_INSIDE;
                m->flags &= ~WYMOVEABLE_OUTSIDE;
            }
            PutInRenderList(m);
        }
        // Visited before its children rather than after them: no walk of a
        // tree meets a moveable again below it.
        reg.SetVisited(m);
        if (m->children.IsEmpty()) continue;
        if (!inside && (m->flags & WYMOVEABLE_INSIDE)) {
            walk.Push(nullptr);
            ++insideMarks;
        }
        walk.PushChildren(m);
    }
}
