// The engine started on the OpenGL render engine for one character test,
// and small builders of animated hierarchies.
#pragma once

#include <initializer_list>
#include <string>

#include "QzTestEngine.h"

class QzBodyPart;
class QzCharacter;
class QzKeyedAnimation;
class QzObjectAnimation;
class Qz3dEntity;
class QzObject;

namespace chartest {

class Engine : public qztest::Engine {
public:
    // folder: the folder holding the render engine plug-ins; empty for the
    // test binaries' RenderEngines.
    explicit Engine(const std::string& folder = std::string());
};

// An object animation of `entity` moving it along X from x0 at frame 0 to
// x1 at frame `length`, attached to `keyed`.
QzObjectAnimation* AddMove(QzKeyedAnimation* keyed, Qz3dEntity* entity, float x0, float x1, float length);

// A keyed animation of `length` frames moving `part` from x0 to x1, added
// to `character`.
QzKeyedAnimation* MakeAnimation(QzCharacter* character, QzBodyPart* part, const char* name, float length,
                                float x0 = 0.0f, float x1 = 10.0f);

// Destroys each object in turn.
void DestroyAll(std::initializer_list<QzObject*> objects);

}  // namespace chartest
