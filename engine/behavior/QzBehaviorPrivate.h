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
    struct OutputEntry {
        QzBehaviorIO* output = nullptr;
        std::vector<QzBehaviorLink*> links;  // links of the parent whose source is `output`
    };
    std::vector<QzBehavior*> subBehaviors;
    std::vector<QzBehaviorLink*> links;
    std::vector<OutputEntry> outputs;
};
