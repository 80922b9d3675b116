/*
 * Gives the level tests objects whose saved state is one integer, and scene and ray services that
 * record calls or return preset answers. A test sets an answer, runs engine code, then reads the
 * recorders. These are shared by the whole program, so calls and answers carry over until
 * ResetRecorders runs.
 */
#include "LevelTestSupport.h"

#include "core/QzServiceManagers.h"
#include "kernel_fixtures.h"
#include "services/QzServiceSubsystem.h"

namespace leveltest {

namespace {
// Written by ValueChunk and sought by ReadState; both must use the same identifier or the value is
// not restored.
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

// A null chunk is refused before it is counted. A chunk lacking the identifier still counts as a
// read and returns QZ_OK, with value unchanged.
QZERROR Thing::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    ++reads;
    chunk->StartRead();
    if (chunk->SeekIdentifier(kIdValue)) value = chunk->ReadInt();
    return QZ_OK;
}

// Built on the first call, so static initializers can use it in any order.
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

namespace {

using namespace leveltest;

// The render contexts' side of the levels, recorded, over the kernel
// tests' render manager.
class LevelScene : public kerneltest::FakeRenderManager {
public:
    void RenderContextAddObject(QzObject* context, QzObject* object) override {
        ContextCalls().push_back({context, object, true});
    }
    void RenderContextRemoveObject(QzObject* context, QzObject* object) override {
        ContextCalls().push_back({context, object, false});
    }
};

QzObject* Answer(const RayAnswer& answer, WyVector* point, WyVector* normal) {
    // Counts misses too, for both managers together: one collision ray and one floor ray make 2.
    ++RayQueries();
    // On a miss, point and normal keep what the caller had in them.
    if (!answer.entity) return nullptr;
    *point = answer.point;
    if (normal) *normal = answer.normal;
    return answer.entity;
}

// The collision and floor managers' ray tests, answered as set.
class LevelServices : public QzServiceSubsystem {
public:
    QzObject* CollisionRayIntersection(WyVector*, WyVector*, WyVector* point, WyVector* normal, int) override {
        return Answer(CollisionAnswer(), point, normal);
    }
    QzObject* FloorRayIntersection(WyVector*, WyVector*, WyVector* point, WyVector* normal) override {
        return Answer(FloorAnswer(), point, normal);
    }
};

// For the whole program, over the kernel fixtures' stand-in, and never
// removed (see kernel_fixtures.cpp).
struct Installer {
    Installer() {
        QzInstallSceneServices(new LevelScene);
        QzInstallServiceManagers(new LevelServices);
    }
} gInstaller;

}  // namespace
