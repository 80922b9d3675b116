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
struct SchematicViewContext;

class SchematicReplacer {
public:
    SchematicReplacer(SchematicViewContext& ctx, SchematicShortcutRegistry& shortcuts)
        : ctx_(ctx), shortcuts_(shortcuts) {}

    // 0 without behavior, 1 without owner, else whether the owner's class
    // derives from the behavior's compatible class.
    static int IsBehaviorCompatible(QzBehavior* behavior, QzObject* owner);
    // 1 done, 0 refused (the new behavior is then the caller's).
    int ReplaceBehavior(VNode* node, QzBehavior* fresh, int cleanUp);
    int TestBuildingBlocks();
    void RefreshSealedPins(VNode* node);
    // 1 when links were deleted.
    int CheckParameterTypeChange(VNode* node, QzStateChunk* saved);

private:
    void DeleteUnmatchedLinks(const std::vector<int>& linkIds, int cleanUp);

    SchematicViewContext& ctx_;
    SchematicShortcutRegistry& shortcuts_;
};
