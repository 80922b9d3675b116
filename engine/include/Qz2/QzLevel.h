// Levels: the root of a composition. A level lists its objects, places,
// scenes and the render contexts that show it, owns its level scene and
// switches its current scene.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzObjectArray.h"

class QzPlace;
struct WyVector;

class QzLevel : public QzBeObject {
public:
    explicit QzLevel(const char* name = nullptr);
    ~QzLevel() override;

    QZ_CLASSID GetClassID() override { return QZCID_LEVEL; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return QZ_OK; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;

    void CreateLevelScene();
    QzScene* GetLevelScene();
    QzScene* GetCurrentScene();
    QZERROR SetNextActiveScene(QzScene* scene, int reset, int resume);
    QZERROR LaunchScene(QzScene* scene, int reset, int resume);
    QZERROR PreProcess();
    QZERROR LaunchNextScene();

    QZERROR AddRenderContext(QzRenderContext* rc, int front);
    QZERROR RemoveRenderContext(QzRenderContext* rc);
    int GetRenderContextCount() const { return renderContexts_.GetCount(); }
    QzRenderContext* GetRenderContext(int index);
    QzObjectArray* GetRenderContexts() { return &renderContexts_; }

    Qz3dEntity* RayIntersection(WyVector* p1, WyVector* p2, WyVector* point, WyVector* normal);

    QZERROR AddObject(QzObject* obj);
    // AddObject of each of `objects` in turn (null entries and levels
    // skipped), the level scene's part done as one AddObjectsToScene.
    void AddObjects(QzObject* const* objects, int count);
    // As AddObjects, except that a place among `objects` joins as AddPlace
    // takes it (among the level's places, not its objects): what a file
    // without a level brings joins the level made for it in one
    // AddObjectsToScene, in the order given.
    void AddObjectsAndPlaces(QzObject* const* objects, int count);
    QZERROR RemoveObject(QzObject* obj);
    QZERROR RemoveObject(QZ_ID id);
    QzObject* RemoveObject(int index);
    int GetObjectCount() const { return objects_.GetCount(); }
    QzObject* GetObjectA(int index);
    QZERROR ComputeObjectList(QzObjectArray* out, QZ_CLASSID cid, int derived);

    QZERROR AddPlace(QzPlace* place);
    QZERROR RemovePlace(QzPlace* place);
    QzPlace* RemovePlace(int index);
    QzPlace* GetPlace(int index);
    int GetPlaceCount() const { return places_.GetCount(); }

    QZERROR AddScene(QzScene* scene);
    QZERROR RemoveScene(QzScene* scene);
    QzScene* RemoveScene(int index);
    QzScene* GetScene(int index);
    int GetSceneCount() const { return scenes_.GetCount(); }

    void CallBehaviorCallbacks(int message, int mask);
    QZERROR ActivateAllScripts();

private:
    QzObjectArray places_;
    QzObjectArray scenes_;
    QzObjectArray objects_;
    QzObjectArray renderContexts_;
    QZ_ID currentScene_ = 0;
    QZ_ID levelScene_ = 0;
    QZ_ID nextScene_ = 0;
    std::int32_t nextReset_ = 0;
    std::int32_t nextResume_ = 0;
};

QzLevel* CreateQzLevel(const char* name);
