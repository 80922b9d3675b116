// The schematic's undo history. Before a gesture or command that may edit
// scripts, the scripts it can touch (the one under the pointer and those of
// the selection) are copied whole: the engine script with its behaviors,
// links and parameters, the copy carrying the drawn graph's geometry in its
// interface chunk. When the edit reports a change the copies become one
// undo step; when nothing changed they are dropped at the next gesture.
// Undo puts the copies back in place of the scripts as they are now, and
// those become the step that redo puts back. A restored script is a new
// engine object: every kept step that named the replaced one is renamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "Qz2/QzTypes.h"

class CUIKSchematicView;
class QzBehavior;
class VNode;

class SchematicHistory {
public:
    // Steps kept for undo, the oldest dropped first.
    static constexpr std::size_t kDepth = 32;

    ~SchematicHistory();

    // Copies of the scripts of `picked` and of the view's selection, held
    // until the edit commits them or the next preparation replaces them.
    void Prepare(CUIKSchematicView* view, VNode* picked);
    // The prepared copies become an undo step and the redo steps go; without
    // prepared copies nothing happens (a gesture commits once).
    void Commit();
    // 1 when a step was put back, 0 when there was none.
    int Undo(CUIKSchematicView* view);
    int Redo(CUIKSchematicView* view);
    // Every step and copy dropped: the composition is cleared.
    void Clear();

    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

private:
    // One script as it was: its owner, the live script the copy stands for
    // (0 when there was none), and the detached copy (0 when the script did
    // not exist then).
    struct Kept {
        QZ_ID owner = 0;
        QZ_ID script = 0;
        QZ_ID copy = 0;
    };
    using Step = std::vector<Kept>;

    static Kept Take(QzBehavior* script);
    // Puts `kept` in place of its live script; what it replaced, kept for
    // the other direction.
    Kept Restore(CUIKSchematicView* view, const Kept& kept);
    int Apply(CUIKSchematicView* view, std::deque<Step>& from, std::deque<Step>& to);
    void Rename(QZ_ID from, QZ_ID to);
    static void Destroy(Step& step);
    static void Destroy(std::deque<Step>& steps);

    std::deque<Step> undo_;
    std::deque<Step> redo_;
    Step pending_;
};

// The one history of the application's schematic views.
SchematicHistory& TheSchematicHistory();

// An edit of the schematic changed the composition: it is marked modified
// and the prepared copies become an undo step.
void MarkSchematicEdited();
