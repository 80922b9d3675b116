// The worksets of one level view: the author's own folders of references in
// the level's and the scenes' branches of the view's tree, their scripts
// shown or hidden at once, and their saved form in the level editor's
// interface data. The view owns its worksets part and answers for the tree.
#pragma once

class CUIKTreeItem;
class LevelTreeSite;
class QzObject;
class QzObjectArray;
class QzStateChunk;
struct SceneNode;

class LevelWorksets {
public:
    explicit LevelWorksets(LevelTreeSite& site) : site_(site) {}

    // A new workset under the parent (or, without one, under the folder of
    // the selection's branch); named, selected and renamed when `select`.
    CUIKTreeItem* NewWorkset(CUIKTreeItem* parent, const char* name, int select);
    void CreateWorkset();
    // 1 when the object, referenced in the workset's scene, was added.
    int AddToWorkset(QzObject* object, CUIKTreeItem* workset);
    int SendToWorkset(CUIKTreeItem* workset);
    void ShowWorksetScripts(int show);
    // The scripts below the item, each once.
    static void CollectScripts(CUIKTreeItem* item, QzObjectArray* array);

    // The view's chunk of the interface data; null when no workset holds
    // anything.
    QzStateChunk* SaveWorksets();
    void LoadWorksets(QzStateChunk* chunk);
    QzStateChunk* WriteWorksetChunk(CUIKTreeItem* workset);
    QzStateChunk* WriteSceneWorksetsChunk(SceneNode* node);
    void ReadWorksetChunk(QzStateChunk* chunk, CUIKTreeItem* parent);
    void ReadSceneWorksetsChunk(QzStateChunk* chunk);

private:
    LevelTreeSite& site_;
};
