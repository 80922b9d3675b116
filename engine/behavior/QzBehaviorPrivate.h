// Shared inside the behavior subsystem: chunk framing, the graph cache and
// the engine-wide scratch state of a graph pass.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzBehavior.h"

// A new chunk of class `cid` holding `base` (deleted); null on failure.
QzStateChunk* QzBehaviorBeginChunk(QZ_CLASSID cid, QzStateChunk* base);

// Execution view of a graph, rebuilt after every structural change.
struct QzBehaviorGraphCache {
    struct OutputEntry {
        QzBehaviorIO* output = nullptr;
        std::vector<QzBehaviorLink*> links;   // links of the parent whose source is `output`
    };
    std::vector<QzBehavior*> subBehaviors;
    std::vector<QzBehaviorLink*> links;
    std::vector<OutputEntry> outputs;
};

