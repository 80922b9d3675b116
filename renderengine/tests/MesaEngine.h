// The built render engine loaded as the engine loads it (with the Mesa
// driver beside it), a headless window, and the exports a scene needs.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Wy3D/Wy3DFunctions.h"
#include "Wy3D/Wy3DRecords.h"
#include "win/windows.h"

namespace wytest {

// Loads a render-engine library at run time and gives its exports as callable members, with
// helpers that build simple scene objects from them. The constructor makes a headless window,
// opens the library, looks the exports up by name and registers the window; the result is left in
// ready, which a caller checks before it uses a helper or an export. Mesh, Place and
// DirectionalLight all start from Create and then go through the bound exports. The destructor
// deletes the engine's objects, closes the library and destroys the window, in that order.
class MesaEngine {
public:
    MesaEngine(const std::filesystem::path& plugin, int width, int height) {
        // The backend is chosen first, so that the class and the window below are made on the
        // headless one.
        WinSetBackend(WinBackend::Headless);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Wy3DMesaWindow";
        RegisterClass(&wc);
        window = CreateWindow("Wy3DMesaWindow", "wy3d", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
        WinPumpMessages();
        // RTLD_NOW resolves the library's undefined symbols at once, so a missing dependency fails
        // here and not at a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
        // afterwards.
        module = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Leaving early keeps ready false and the export pointers null; the destructor still
        // releases whichever of the two handles was obtained.
        if (!module || !window) return;
// One token serves as the member assigned, the type cast to and the string looked up, so a member
// must be spelled exactly like its export. A name the library lacks leaves its pointer null.
#define WY_BIND(name) name = reinterpret_cast<decltype(name)>(dlsym(module, #name))
        WY_BIND(Wy3DRegisterMainWindow);
        WY_BIND(Wy3DCreateObject);
        WY_BIND(Wy3DDeleteAllObjects);
        WY_BIND(WyDevice_CreateDevice);
        WY_BIND(WyDevice_Render);
        WY_BIND(WyDevice_DrawScene);
        WY_BIND(WyDevice_GetStats);
        WY_BIND(WyDevice_GetDeviceDesc);
        WY_BIND(WyDevice_SetDeviceDesc);
        WY_BIND(WyDevice_TransferPixels);
        WY_BIND(WyScene_AttachObject);
        WY_BIND(WyScene_GetBackgroundMaterial);
        WY_BIND(WyScene_GetSceneDesc);
        WY_BIND(WyScene_SetSceneDesc);
        WY_BIND(WyMaterial_GetMaterialDesc);
        WY_BIND(WyMaterial_SetMaterialDesc);
        WY_BIND(WyMesh_SetVertexCount);
        WY_BIND(WyMesh_SetFaceCount);
        WY_BIND(WyMesh_GetPositionsPtr);
        WY_BIND(WyMesh_GetFacesPtr);
        WY_BIND(WyMesh_GetMeshDesc);
        WY_BIND(WyMesh_SetMeshDesc);
        WY_BIND(WyMoveable_SetMesh);
        WY_BIND(WyMoveable_SetWorldMatrix);
        WY_BIND(WyLight_GetLightDesc);
        WY_BIND(WyLight_SetLightDesc);
        WY_BIND(WyTexture_Create);
        WY_BIND(WyTexture_SetPixel);
#undef WY_BIND
        // Only the registration export is tested, and the test comes before the call. True means
        // that the window was accepted, not that every other export was found.
        ready = Wy3DRegisterMainWindow && Wy3DRegisterMainWindow(window) == 1;
    }
    ~MesaEngine() {
        // The objects go while the library that made them is still loaded.
        if (ready) Wy3DDeleteAllObjects(0);
        // The bound pointers lead nowhere after this, so no copy of one may outlive this object.
        if (module) dlclose(module);
        if (window) DestroyWindow(window);
    }
    // A copy would hold the same handles, and both destructors would close the library and destroy
    // the window.
    MesaEngine(const MesaEngine&) = delete;
    MesaEngine& operator=(const MesaEngine&) = delete;

    WyObject* Create(uint32_t classId, const char* name = nullptr) {
        return static_cast<WyObject*>(Wy3DCreateObject(classId, name));
    }
    // A mesh of `faces` faces over `vertices` vertices, all given the
    // material; the caller fills the records.
    WyObject* Mesh(int vertices, int faces, WyVertex** v, WyFace** f) {
        WyObject* m = Create(WYCLASS_MESH);
        // The counts are set before the arrays are asked for. A later change of count may move an
        // array, so v and f should then be fetched again.
        WyMesh_SetVertexCount(m, vertices);
        WyMesh_SetFaceCount(m, faces);
        // The stride has to be passed, although its value is not used here: the export answers a
        // null stride with a null pointer.
        int stride = 0;
        *v = static_cast<WyVertex*>(WyMesh_GetPositionsPtr(m, &stride));
        *f = WyMesh_GetFacesPtr(m);
        return m;
    }
    // A moveable of the mesh at depth z on the camera's axis, in the scene.
    WyObject* Place(WyObject* scene, WyObject* mesh, const char* name, float z) {
        WyObject* m = Create(WYCLASS_MOVEABLE, name);
        WyMoveable_SetMesh(m, mesh);
        WyMatrix w;
        // A new matrix is the identity and row 3 holds the translation, so z = 5 puts the mesh's
        // origin at (0, 0, 5).
        w.m[3][2] = z;
        WyMoveable_SetWorldMatrix(m, &w, 0);
        WyScene_AttachObject(scene, m);
        return m;
    }
    // A directional light of the default colour, in the scene.
    WyObject* DirectionalLight(WyObject* scene, const char* name) {
        WyObject* light = Create(WYCLASS_LIGHT, name);
        WyLightDesc ld{};
        // The light's present values are read first, so that writing the record back changes the
        // type alone and keeps the default colour.
        WyLight_GetLightDesc(light, &ld);
        ld.Type = 3;
        WyLight_SetLightDesc(light, &ld);
        WyScene_AttachObject(scene, light);
        return light;
    }

    HWND window = nullptr;
    void* module = nullptr;
    bool ready = false;

    // A further export needs a declaration here and a WY_BIND line in the constructor. The
    // compiler cannot compare these signatures with the library's, so a change on either side must
    // be made on both.
    int (*Wy3DRegisterMainWindow)(void*) = nullptr;
    void* (*Wy3DCreateObject)(uint32_t, const char*) = nullptr;
    int (*Wy3DDeleteAllObjects)(int) = nullptr;
    int (*WyDevice_CreateDevice)(WyDevice*, int, void*, int, int) = nullptr;
    int (*WyDevice_Render)(WyDevice*, WyObject*) = nullptr;
    int (*WyDevice_DrawScene)(WyDevice*, WyObject*) = nullptr;
    void (*WyDevice_GetStats)(WyDevice*, WyStats*) = nullptr;
    int (*WyDevice_GetDeviceDesc)(WyDevice*, WyDeviceDesc*) = nullptr;
    int (*WyDevice_SetDeviceDesc)(WyDevice*, WyDeviceDesc*) = nullptr;
    int (*WyDevice_TransferPixels)(WyDevice*, const QZRECT*, uint32_t*, uint32_t*, int) = nullptr;
    int (*WyScene_AttachObject)(WyObject*, WyObject*) = nullptr;
    WyObject* (*WyScene_GetBackgroundMaterial)(WyObject*) = nullptr;
    int (*WyScene_GetSceneDesc)(WyObject*, WySceneDesc*) = nullptr;
    int (*WyScene_SetSceneDesc)(WyObject*, WySceneDesc*) = nullptr;
    int (*WyMaterial_GetMaterialDesc)(WyObject*, WyMaterialDesc*) = nullptr;
    int (*WyMaterial_SetMaterialDesc)(WyObject*, WyMaterialDesc*) = nullptr;
    int (*WyMesh_SetVertexCount)(WyObject*, int) = nullptr;
    int (*WyMesh_SetFaceCount)(WyObject*, int) = nullptr;
    void* (*WyMesh_GetPositionsPtr)(WyObject*, int*) = nullptr;
    WyFace* (*WyMesh_GetFacesPtr)(WyObject*) = nullptr;
    int (*WyMesh_GetMeshDesc)(WyObject*, WyMeshDesc*) = nullptr;
    int (*WyMesh_SetMeshDesc)(WyObject*, WyMeshDesc*) = nullptr;
    WyObject* (*WyMoveable_SetMesh)(WyObject*, WyObject*) = nullptr;
    int (*WyMoveable_SetWorldMatrix)(WyObject*, WyMatrix*, int) = nullptr;
    int (*WyLight_GetLightDesc)(WyObject*, WyLightDesc*) = nullptr;
    int (*WyLight_SetLightDesc)(WyObject*, WyLightDesc*) = nullptr;
    int (*WyTexture_Create)(WyObject*, int, int, int, int) = nullptr;
    int (*WyTexture_SetPixel)(WyObject*, int, int, uint32_t, int) = nullptr;
};

}  // namespace wytest
