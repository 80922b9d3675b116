// Fixtures of the message and attribute tests: behavioral objects of any
// class, a current level and scene, and the body-part stand-in.
#pragma once

#include <cstdint>
#include <map>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzScene.h"

namespace msgtest {

class Be : public QzBeObject {
public:
    explicit Be(QZ_CLASSID cid = QZCID_BEOBJECT, const char* name = nullptr) : QzBeObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }

private:
    QZ_CLASSID cid_;
};

// The parameter types messages and attributes carry, by GUID; kNone for an
// attribute without a parameter.
inline constexpr QzGUID kNone{0, 0};
inline constexpr QzGUID kMessageGuid{0x03881E12, 0x5BA34E2B};
inline constexpr QzGUID kAttributeGuid{0x3EA34EE9, 0x09FA5366};

// The engine's attribute manager.
inline QzAttributeManager* Manager() { return QzGetAttributeManager(); }

// Body part id -> character the stand-in answers.
std::map<QZ_ID, QzObject*>& Characters();

// A level made current with one launched scene.
struct World {
    World();
    ~World();
    // Adds `object` to the scene; active unless `active` is false.
    void Add(QzObject* object, bool active = true);
    QzLevel* level;
    QzScene* scene;
};

}  // namespace msgtest
