// Fixtures of the level tests: behavioral objects of any class with one
// observable value in their state, and recorders of what levels and scenes
// asked of render contexts and of the collision and floor managers.
#pragma once

#include <cstdint>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzStateChunk.h"
#include "WyVector.h"

namespace leveltest {

// A behavioral object answering a chosen class id; `value` travels in its
// state chunks, so restoring a saved state is visible.
class Thing : public QzBeObject {
public:
    explicit Thing(const char* name = nullptr, QZ_CLASSID cid = QZCID_BEOBJECT) : QzBeObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    int value = 0;
    int reads = 0;

private:
    QZ_CLASSID cid_;
};

// A state chunk of a Thing holding `value`.
QzStateChunk* ValueChunk(int value);

struct ContextCall {
    QzObject* context;
    QzObject* object;
    bool add;
};
std::vector<ContextCall>& ContextCalls();

// What the collision and floor managers answer to a ray, and how often
// they were asked.
struct RayAnswer {
    QzObject* entity = nullptr;
    WyVector point;
    WyVector normal;
};
RayAnswer& CollisionAnswer();
RayAnswer& FloorAnswer();
int& RayQueries();
void ResetRecorders();

}  // namespace leveltest
