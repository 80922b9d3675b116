#include "LevelTestSupport.h"

#include "core/QzLevelLinks.h"

namespace leveltest {

namespace {
constexpr std::uint32_t kIdValue = 0x51;
}

QzStateChunk* ValueChunk(int value) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEOBJECT);
    c->StartWrite();
    c->WriteIdentifier(kIdValue);
    c->WriteInt(value);
    c->CloseChunk();
    return c;
}

QzStateChunk* Thing::SaveState(std::uint32_t) { return ValueChunk(value); }

QZERROR Thing::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    ++reads;
    chunk->StartRead();
    if (chunk->SeekIdentifier(kIdValue)) value = chunk->ReadInt();
    return QZ_OK;
}

std::vector<ContextCall>& ContextCalls() {
    static std::vector<ContextCall> calls;
    return calls;
}
RayAnswer& CollisionAnswer() {
    static RayAnswer a;
    return a;
}
RayAnswer& FloorAnswer() {
    static RayAnswer a;
    return a;
}
int& RayQueries() {
    static int n = 0;
    return n;
}
void ResetRecorders() {
    ContextCalls().clear();
    CollisionAnswer() = RayAnswer{};
    FloorAnswer() = RayAnswer{};
    RayQueries() = 0;
}

}  // namespace leveltest

// The scene subsystem's side, as the level tests observe it.
namespace qzscenelink {
using namespace leveltest;
void RenderContextAddObject(QzObject* context, QzObject* object) { ContextCalls().push_back({context, object, true}); }
void RenderContextRemoveObject(QzObject* context, QzObject* object) {
    ContextCalls().push_back({context, object, false});
}
QzObject* CollisionRayIntersection(WyVector*, WyVector*, WyVector* point, WyVector* normal, int) {
    ++RayQueries();
    if (!CollisionAnswer().entity) return nullptr;
    *point = CollisionAnswer().point;
    if (normal) *normal = CollisionAnswer().normal;
    return CollisionAnswer().entity;
}
QzObject* FloorRayIntersection(WyVector*, WyVector*, WyVector* point, WyVector* normal) {
    ++RayQueries();
    if (!FloorAnswer().entity) return nullptr;
    *point = FloorAnswer().point;
    if (normal) *normal = FloorAnswer().normal;
    return FloorAnswer().entity;
}
}  // namespace qzscenelink
