// Shared inside the behavior subsystem: chunk framing, the graph cache and
// the engine-wide scratch state of a graph pass.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzBehavior.h"

// Animates a character (class 40) whose processing is automatic, through
// the scene layer; 1 when the animation ran. The behavior manager and the
// debug context call it for each object before its scripts.
int QzBehaviorAnimateCharacter(QzObject* object, QZ_CLASSID cid, float deltaTime);

// A new chunk of class `cid` holding `base` (deleted); null on failure.
QzStateChunk* QzBehaviorBeginChunk(QZ_CLASSID cid, QzStateChunk* base);

// Execution view of a graph, rebuilt after every structural change.
struct QzBehaviorGraphCache {
    // One step of following an output: a link of the parent whose source
    // is the output (null for an output no link leaves). The steps of all
    // outputs lie in one array, in output order, each output's first step
    // marked, so that following a behavior's outputs reads one block.
    struct OutputStep {
        QzBehaviorIO* output = nullptr;
        QzBehaviorLink* link = nullptr;
        bool first = false;
    };
    std::vector<QzBehavior*> subBehaviors;
    std::vector<QzBehaviorLink*> links;
    std::vector<OutputStep> outputs;
};
