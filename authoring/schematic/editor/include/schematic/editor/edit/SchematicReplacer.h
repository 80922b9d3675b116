// Replacing the engine behavior a drawn building block shows by a fresh one
// made from a prototype (the box, its place and every link whose end can be
// matched stay), the consistency test that compares every building block
// with its prototype and replaces the obsolete ones, and the re-validation
// of links after a building block's pins or a parameter's type changed.
#pragma once

#include <vector>

class QzBehavior;
class QzObject;
class QzStateChunk;
class SchematicShortcutRegistry;
class VNode;
class CUIKVectorWindow;
class SchematicRemoval;

class SchematicReplacer {
public:
    // `removal` takes out the links and boxes a replacement leaves behind.
    SchematicReplacer(SchematicRemoval& removal, SchematicShortcutRegistry& shortcuts)
        : removal_(removal), shortcuts_(shortcuts) {}

    // 0 without behavior, 1 without owner, else whether the owner's class
    // derives from the behavior's compatible class.
    static int IsOwnerCompatible(QzBehavior* behavior, QzObject* owner);
    // 1 done, 0 refused (the new behavior is then the caller's).
    int ReplaceBehavior(CUIKVectorWindow* window, VNode* node, QzBehavior* fresh, int cleanUp);
    int TestBuildingBlocks(CUIKVectorWindow* window);
    void RefreshSealedPins(CUIKVectorWindow* window, VNode* node);
    // 1 when links were deleted.
    int CheckParameterTypeChange(CUIKVectorWindow* window, VNode* node, QzStateChunk* saved);

private:
    void DeleteUnmatchedLinks(CUIKVectorWindow* window, const std::vector<int>& linkIds, int cleanUp);

    SchematicRemoval& removal_;
    SchematicShortcutRegistry& shortcuts_;
};
