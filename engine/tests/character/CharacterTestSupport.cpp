/*
 * Starts the engine with a chosen plug-in folder and builds keyed animations that slide an entity
 * along X, handing back raw pointers the tests use and destroy.
 */
#include "CharacterTestSupport.h"

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "WyVector.h"

namespace chartest {

namespace {
qztest::EngineOptions Options(const std::string& folder) {
    qztest::EngineOptions options;
    options.renderEngines = folder;
    return options;
}
}  // namespace

// The options are built by a function because the base class needs them before this constructor's
// body runs.
Engine::Engine(const std::string& folder) : qztest::Engine(Options(folder)) {}

QzObjectAnimation* AddMove(QzKeyedAnimation* keyed, Qz3dEntity* entity, float x0, float x1, float length) {
    QzObjectAnimation* a = CreateQzObjectAnimation(nullptr);
    a->SetLength(length);
    WyVector p0(x0, 0.0f, 0.0f), p1(x1, 0.0f, 0.0f);
    a->AddPositionKey(0.0f, &p0);
    a->AddPositionKey(length, &p1);
    a->Set3dEntity(entity);
    keyed->AddAnimation(a);
    return a;
}

QzKeyedAnimation* MakeAnimation(QzCharacter* character, QzBodyPart* part, const char* name, float length, float x0,
                                float x1) {
    QzKeyedAnimation* k = CreateQzKeyedAnimation(name);
    AddMove(k, part, x0, x1, length);
    // Set after the move is attached, because a keyed animation passes its length on to the
    // animations it holds.
    k->SetLength(length);
    if (character) character->AddAnimation(k);
    return k;
}

void DestroyAll(std::initializer_list<QzObject*> objects) {
    for (QzObject* o : objects) QzDestroyObject(o);
}

}  // namespace chartest
