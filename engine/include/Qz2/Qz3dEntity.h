// The object with a place in 3D space: position, orientation and scale,
// a parent and children, meshes with one current mesh, object animations
// and a reference place. Matrices, hierarchy, boxes and render callbacks
// live in the render engine's moveable the entity owns; the entity reads a
// matrix, computes on it and writes it back.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"

struct WyVector;
struct WyMatrix;
struct WyBbox;
struct WyQuaternion;
struct WyObject;
struct WyDevice;
struct WyMoveable;
struct WyIntersectionDesc;
struct RECT;
class QzMesh;
class QzPlace;
class QzRenderContext;
class QzObjectArray;

// Entity flags (GetFlags).
enum : std::uint32_t {
    QZENTITY_VISIBLE = 0x20,
    QZENTITY_TARGETLIGHT = 0x100,
    QZENTITY_TARGETCAMERA = 0x200,
    QZENTITY_IGNOREANIMATIONS = 0x400,
    QZENTITY_OBSTACLEHIERARCHY = 0x800,
    QZENTITY_KEEPLASTFRAMEMATRIX = 0x1000,
    QZENTITY_KEEPVIEWPORT = 0x2000,
    QZENTITY_AUTOMATICPROCESS = 0x80000000u,
};

// Identifiers of the entity's state chunk; SaveState writes those whose
// bit is set in its flags.
enum : std::uint32_t {
    QZENTITY_CHUNK_ANIMATIONS = 0x2000,
    QZENTITY_CHUNK_MESHES = 0x4000,
    QZENTITY_CHUNK_PARENT = 0x8000,
    QZENTITY_CHUNK_FLAGS = 0x10000,
    QZENTITY_CHUNK_MATRIX = 0x20000,
    QZENTITY_CHUNK_PLACE = 0x80000,
};

// Copy-flag bits of Qz3dEntity::Copy.
enum : std::uint32_t {
    QZENTITYCOPY_MESHES = 0x40,
    QZENTITYCOPY_CHILDREN = 0x200,
};

using QzMoveableCallback = int (*)(WyDevice* device, WyMoveable* moveable, void* argument);

class Qz3dEntity : public QzBeObject {
public:
    // The classes of the entities a frame or a 3D object acts on the
    // deletion of only while it is their parent or their child (it notes
    // each as held when the hierarchy joins them): a scene of many boxes
    // costs each deletion the few entities related to it, not all of them.
    static constexpr QzClassSet kHierarchyDeletions{QZCID_3DENTITY, QZCID_3DOBJECT};
    // What an entity's Notify acts on: every deletion but those of a
    // script's parts and of frames and 3D objects, which only of those it
    // holds. A kind of entity declares the same when its own Notify adds
    // only ids of other classes, or ids it notes as held.
    static constexpr QzClassSet kEntityDeletions = QzClassSet::All().Without(kHierarchyDeletions);
    static constexpr QzClassSet kEntityHeldDeletions = kScriptParts | kHierarchyDeletions;
    explicit Qz3dEntity(const char* name = nullptr);
    // Wraps an existing render-engine moveable instead of creating one.
    Qz3dEntity(const char* name, WyObject* moveable);
    ~Qz3dEntity() override;

    QZ_CLASSID GetClassID() override { return QZCID_3DENTITY; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;

    virtual void Rotate(WyVector* axis, float angle, Qz3dEntity* ref = nullptr, int keepChildren = 0);  // 17
    virtual void Translate(WyVector* v, Qz3dEntity* ref = nullptr, int keepChildren = 0);               // 18
    virtual void AddScale(WyVector* s, int keepChildren = 0);                                           // 19
    virtual void SetPosition(WyVector* pos, Qz3dEntity* ref = nullptr, int keepChildren = 0);           // 20
    virtual void SetOrientation(WyVector* dir, WyVector* up, WyVector* right = nullptr, Qz3dEntity* ref = nullptr,
                                int keepChildren = 0);                                             // 21
    virtual void SetQuaternion(WyQuaternion* q, Qz3dEntity* ref = nullptr, int keepChildren = 0);  // 22
    virtual void SetScale(WyVector* s, int keepChildren = 0);                                      // 23
    virtual int ConstructWorldMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat);          // 24
    virtual int ConstructWorldMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                                       float sign);                                        // 25
    virtual int ConstructLocalMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat);  // 26
    virtual int ConstructLocalMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                                       float sign);                       // 27
    virtual int SetLocalMatrix(const WyMatrix& m, int keepChildren = 0);  // 28
    virtual int SetWorldMatrix(const WyMatrix& m, int keepChildren = 0);  // 29
    virtual void Show(int show = 1);                                      // 30
    virtual int GetBoundingBox(WyBbox* box, int local = 0);               // 31
    virtual int SetBoundingBox(WyBbox* box, int local = 0);               // 32
    virtual int GetHierarchicalBox(WyBbox* box, int local = 0);           // 33
    virtual int GetBaryCenter(WyVector* center);                          // 34
    virtual float GetRadius();                                            // 35

    WyObject* GetWyMoveable() const { return moveable_; }
    // Where the fields an animation's step reads lie (for requests of their
    // cache line ahead of the step).
    const void* StepFields() const { return &moveable_; }

    // Flags and visibility.
    int IsVisible() const { return (flags_ & QZENTITY_VISIBLE) ? 1 : 0; }
    void SetFlags(std::uint32_t flags);
    std::uint32_t GetFlags() const { return flags_; }
    void IgnoreAnimations(int ignore);
    int AreAnimationIgnored() const { return static_cast<int>(flags_ & QZENTITY_IGNOREANIMATIONS); }
    void SetPickable(int pickable);
    int IsPickable();
    void SetRenderChannels(int visible);
    int AreRenderChannelsVisible();
    void SetRenderAsTransparent(int transparent);
    int IsAllInsideFrustrum();
    int IsAllOutsideFrustrum();
    void SetMoveableFlags(std::uint32_t flags);
    std::uint32_t GetMoveableFlags();

    // Meshes.
    int GetMeshCount() const;
    QzMesh* GetMesh(int index);
    QZERROR AddMesh(QzMesh* mesh);
    QZERROR RemoveMesh(QzMesh* mesh);
    QzMesh* SetCurrentMesh(QzMesh* mesh, int addToList = 1);
    QzMesh* GetCurrentMesh();
    QZ_ID GetCurrentMeshId() const { return currentMesh_; }

    // Object animations.
    void AddAnimation(QzObject* animation);
    void RemoveAnimation(QzObject* animation);
    int GetAnimationCount() const;
    QzObject* GetAnimation(int index);

    // Places.
    QzPlace* SetReferencePlace(QzPlace* place);
    QzPlace* GetReferencePlace();
    QZERROR ComputeEnclosingPlaces(QzObjectArray* places);

    // Hierarchy.
    int SetParent(Qz3dEntity* parent, int keepWorldPos = 1);
    int AddChild(Qz3dEntity* child, int keepWorldPos = 1);
    int RemoveChild(Qz3dEntity* child);
    int GetChildrenCount();
    Qz3dEntity* GetChild(int index);
    Qz3dEntity* GetParent();
    QZERROR GetChildren(QzObjectArray* children);

    // Position and orientation; ref null means world coordinates.
    void SetPosition(float x, float y, float z, Qz3dEntity* ref = nullptr, int keepChildren = 0);
    void GetPosition(WyVector* pos, Qz3dEntity* ref = nullptr);
    void Translate(float x, float y, float z, Qz3dEntity* ref = nullptr, int keepChildren = 0);
    void GetOrientation(WyVector* dir, WyVector* up, WyVector* right = nullptr, Qz3dEntity* ref = nullptr);
    void Rotate(float x, float y, float z, float angle, Qz3dEntity* ref = nullptr, int keepChildren = 0);
    void GetQuaternion(WyQuaternion* q, Qz3dEntity* ref = nullptr);
    void SetScale(float x, float y, float z, int keepChildren = 0);
    void GetScale(WyVector* s);
    void AddScale(float x, float y, float z, int keepChildren = 0);
    void LookAt(WyVector* target, Qz3dEntity* ref = nullptr);

    // Matrices.
    void GetLocalMatrix(WyMatrix& m);
    void GetWorldMatrix(WyMatrix& m);
    void GetInverseWorldMatrix(WyMatrix& m);
    int GetLastFrameMatrix(WyMatrix& m);
    // Copies the world matrix into the last frame matrix (after a drawn frame).
    void KeepLastFrameMatrix();

    // Points and vectors between frames.
    void Transform(WyVector* dest, const WyVector* src, Qz3dEntity* ref = nullptr);
    void InverseTransform(WyVector* dest, const WyVector* src, Qz3dEntity* ref = nullptr);
    void TransformVector(WyVector* dest, const WyVector* src, Qz3dEntity* ref = nullptr);
    void InverseTransformVector(WyVector* dest, const WyVector* src, Qz3dEntity* ref = nullptr);
    void TransformMany(WyVector* dest, const WyVector* src, int count, Qz3dEntity* ref = nullptr);
    void InverseTransformMany(WyVector* dest, const WyVector* src, int count, Qz3dEntity* ref = nullptr);

    // Tests.
    int RayIntersection(WyVector* origin, WyVector* end, WyIntersectionDesc* desc, Qz3dEntity* ref = nullptr);
    int IsInViewFrustrum(QzRenderContext* context);
    int IsInViewFrustrumHierarchic(QzRenderContext* context);
    void GetRenderExtents(RECT* rect);

    // Rendering.
    int Render(QzRenderContext* context, std::uint32_t flags);
    int AddPreRenderCallBack(const char* name, QzMoveableCallback callback, void* arg);
    void* RemovePreRenderCallBack(const char* name);
    int AddPostRenderCallBack(const char* name, QzMoveableCallback callback, void* arg);
    void* RemovePostRenderCallBack(const char* name);
    int SetRenderCallBack(QzMoveableCallback callback, void* arg);
    int RemoveRenderCallBack();
    // Bakes the transformation into the vertices of every mesh of the list.
    void TransformVertices(Qz3dEntity* ref);

private:
    // Copies the children into `target`, the copy of this entity.
    void CopyChildren(Qz3dEntity* target, const QzCopyContext& context);
    void Init();
    void CleanLists();
    void ReadFlagsBlock(QzStateChunk* chunk, bool keepNeverMoved, bool neverMovedBefore);
    int SetDescBit(std::uint32_t bit, int on);
    int GetDescBit(std::uint32_t bit);

    QzObjectArray* meshes_ = nullptr;
    QzObjectArray* animations_ = nullptr;
    float* lastFrameMatrix_ = nullptr;
    QZ_ID currentMesh_ = 0;
    QZ_ID referencePlace_ = 0;
    // Last, together: an animation's step reads these two of the entity's
    // fields, and a body part's exclusive animation follows them closely.
    WyObject* moveable_ = nullptr;
    std::uint32_t flags_ = QZENTITY_VISIBLE;
};

Qz3dEntity* CreateQz3dEntity(const char* name);
