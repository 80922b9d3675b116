// The worksets of one level view: the author's own folders of references in
// the level's and the scenes' branches of the view's tree, their scripts
// shown or hidden at once, and their saved form in the level editor's
// interface data. It files into the tree's items the view shares with it.
#pragma once

class CUIKTreeItem;
class CUIKEditor;
class LevelTreeItems;
class QzObject;
class QzObjectArray;
class QzStateChunk;
struct SceneNode;

class LevelWorksets {
public:
    LevelWorksets(LevelTreeItems& items, CUIKEditor* notifier) : items_(items), notifier_(notifier) {}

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
    // The view's tree and fixed items, which this part files into.
    LevelTreeItems& items_;
    // The sender of this part's notifications: the level editor, which has
    // made its own changes already.
    CUIKEditor* notifier_;
};
