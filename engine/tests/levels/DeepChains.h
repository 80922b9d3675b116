// Chains as deep as a file can describe, built through the engine: an
// entity hierarchy, groups holding groups and a script of graphs nested in
// graphs. Shared by the deep-chain tests and their benchmark.
#pragma once

#include <string>
#include <vector>

#include "ManyObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzTargetCamera.h"

namespace deepchains {

// `depth` entities, each the parent of the next.
inline std::vector<Qz3dEntity*> EntityChain(int depth) {
    std::vector<Qz3dEntity*> chain = manyobjects::Entities(depth);
    for (int i = 1; i < depth; ++i)
        chain[static_cast<std::size_t>(i)]->SetParent(chain[static_cast<std::size_t>(i - 1)], 0);
    return chain;
}

// `depth` groups, each holding the next.
inline std::vector<QzGroup*> GroupChain(int depth) {
    std::vector<QzGroup*> chain;
    for (int i = 0; i < depth; ++i) {
        const std::string name = "group " + std::to_string(i);
        chain.push_back(CreateQzGroup(name.c_str()));
        if (i > 0) chain[static_cast<std::size_t>(i - 1)]->AddObject(chain.back());
    }
    return chain;
}

// `depth` groups, each holding the next, the last holding the first.
inline std::vector<QzGroup*> GroupLoop(int depth) {
    std::vector<QzGroup*> loop = GroupChain(depth);
    if (depth > 1) loop.back()->AddObject(loop.front());
    return loop;
}

// `depth` target cameras, each aiming at the one before; with `ring` the
// first aims at the last.
inline std::vector<QzTargetCamera*> TargetChain(int depth, bool ring = false) {
    std::vector<QzTargetCamera*> chain;
    for (int i = 0; i < depth; ++i) {
        const std::string name = "camera " + std::to_string(i);
        chain.push_back(CreateQzTargetCamera(name.c_str()));
        if (i > 0) chain.back()->SetTarget(chain[static_cast<std::size_t>(i - 1)]);
    }
    if (ring && depth > 1) chain.front()->SetTarget(chain.back());
    return chain;
}

inline int Stay(QzBehavior*, int) { return 1; }

// A link inside `graph` from its input to the input of `to`.
inline void LinkInput(QzBehavior* graph, QzBehavior* to) {
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    l->SetInBehaviorIO(graph->GetInput(0));
    l->SetOutBehaviorIO(to->GetInput(0));
    graph->AddSubBehaviorLink(l);
}

// A graph with one input.
inline QzBehavior* Graph() {
    QzBehavior* g = CreateQzBehavior("graph");
    g->UseGraph();
    g->AddInput("In");
    return g;
}

// A block with one input that stays active.
inline QzBehavior* Block() {
    QzBehavior* block = CreateQzBehavior("innermost");
    block->AddInput("In");
    block->SetFunction(Stay);
    return block;
}

// An object whose script holds graphs nested `depth` deep, the innermost
// holding a block that stays active.
inline QzBeObject* ScriptChain(int depth) {
    QzBeObject* owner = CreateQzBeObject("owner");
    std::vector<QzBehavior*> graphs;
    for (int i = 0; i < depth; ++i) {
        QzBehavior* g = Graph();
        if (i == 0) {
            g->SetType(QZBEHAVIOR_TYPE_SCRIPT);
            owner->AddScript(g);
        } else {
            graphs.back()->AddSubBehavior(g);
            LinkInput(graphs.back(), g);
        }
        graphs.push_back(g);
    }
    QzBehavior* block = Block();
    graphs.back()->AddSubBehavior(block);
    LinkInput(graphs.back(), block);
    graphs.front()->Activate(1, 1);
    return owner;
}

// The same script built from the innermost block up, each graph made
// around the ones already nested, and only then given to its object.
inline QzBeObject* ScriptChainFromBelow(int depth) {
    QzBehavior* below = Block();
    for (int i = 0; i < depth; ++i) {
        QzBehavior* g = Graph();
        g->AddSubBehavior(below);
        LinkInput(g, below);
        below = g;
    }
    below->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    QzBeObject* owner = CreateQzBeObject("owner");
    owner->AddScript(below);
    below->Activate(1, 1);
    return owner;
}

// Activation reaches one level further each frame: every level of the
// script of `owner` is made active, so that each frame runs the whole depth.
inline void ActivateEveryLevel(QzBeObject* owner) {
    for (QzBehavior* b = owner->GetScript(0); b; b = b->GetSubBehavior(0)) {
        b->Activate(1, 0);
        b->ActivateInput(0, 1);
    }
}

}  // namespace deepchains
