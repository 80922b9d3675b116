// The scripts of one level view's objects: empty scripts made on objects,
// script and building-block files loaded onto an object, copies and moves of
// scripts between objects, a building block added to a script, and the
// script items of the view's tree, which it reaches through the tree's items
// the view shares with it.
#pragma once

class CUIKTreeItem;
class CWnd;
class CUIKEditor;
class LevelTreeItems;
class QzBeObject;
class QzBehavior;
class QzObjectArray;

class LevelScripts {
public:
    LevelScripts(LevelTreeItems& items, CUIKEditor* notifier) : items_(items), notifier_(notifier) {}

    // An empty script with a "Start" input on the item's object.
    QzBehavior* CreateScript(CUIKTreeItem* item);
    void OnCreateScript();
    // A file picked in a dialog over `parent` loaded onto the selected item.
    void LoadScript(CWnd* parent);
    void LoadScriptFile(const char* path, CUIKTreeItem* item);
    void CopyScriptTo(QzBehavior* script, CUIKTreeItem* target);
    void MoveScript(QzBeObject* newOwner, QzBeObject* oldOwner, QzBehavior* script);
    void DropScriptOnItem(CUIKTreeItem* scriptItem, CUIKTreeItem* target, int redraw);
    // 1 when the block joined the script; a refused block is destroyed. The
    // parameters dialog, when asked, opens over `parent`.
    int AddBehaviorToScript(QzBehavior* behavior, QzBehavior* script, int ask, CWnd* parent);
    // The script's items under every item of its owner.
    void AddScriptItems(QzBeObject* owner, QzBehavior* script);

private:
    // A file of scripts: each joins the target, other blocks join its first
    // shown script.
    void AddLoadedScripts(QzBeObject* target, QzObjectArray* behaviors);
    // A file of building blocks: the compatible ones join the target's first
    // shown script, made when it has none.
    void AddLoadedBlocks(QzBeObject* target, CUIKTreeItem* item, QzObjectArray* behaviors);

    // The view's tree and fixed items, which this part files into.
    LevelTreeItems& items_;
    // The sender of this part's notifications: the level editor, which has
    // made its own changes already.
    CUIKEditor* notifier_;
};
