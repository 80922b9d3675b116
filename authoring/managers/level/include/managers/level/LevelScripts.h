// The scripts of one level view's objects: empty scripts made on objects,
// script and building-block files loaded onto an object, copies and moves of
// scripts between objects, a building block added to a script, and the
// script items of the view's tree. The view owns its scripts part and is the tree it works on.
#pragma once

class CUIKTreeItem;
class LevelTreeSite;
class QzBeObject;
class QzBehavior;
class QzObjectArray;

class LevelScripts {
public:
    explicit LevelScripts(LevelTreeSite& site) : site_(site) {}

    // An empty script with a "Start" input on the item's object.
    QzBehavior* CreateScript(CUIKTreeItem* item);
    void OnCreateScript();
    void LoadScript();
    void LoadScriptFile(const char* path, CUIKTreeItem* item);
    void CopyScriptTo(QzBehavior* script, CUIKTreeItem* target);
    void MoveScript(QzBeObject* newOwner, QzBeObject* oldOwner, QzBehavior* script);
    void DropScriptOnItem(CUIKTreeItem* scriptItem, CUIKTreeItem* target, int redraw);
    // 1 when the block joined the script; a refused block is destroyed.
    int AddBehaviorToScript(QzBehavior* behavior, QzBehavior* script, int ask);
    // The script's items under every item of its owner.
    void AddScriptItems(QzBeObject* owner, QzBehavior* script);

private:
    // A file of scripts: each joins the target, other blocks join its first
    // shown script.
    void AddLoadedScripts(QzBeObject* target, QzObjectArray* behaviors);
    // A file of building blocks: the compatible ones join the target's first
    // shown script, made when it has none.
    void AddLoadedBlocks(QzBeObject* target, CUIKTreeItem* item, QzObjectArray* behaviors);

    LevelTreeSite& site_;
};
