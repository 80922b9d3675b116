// Fixtures of the time tests: a hand-driven clock, engine objects of any
// class with a chosen scene membership, a real current level and scene,
// and a record of the script activations the time lines ask of the scene.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"

namespace timetest {

// The time manager reads this clock while a Clock object lives.
class Clock {
public:
    explicit Clock(double startMs = 1000.0);
    ~Clock();
    void Set(double ms);
    void Advance(double ms);
    double Now() const;
};

// A behavioral object (the time manager takes it as one) of a chosen class
// and scene membership.
class Obj : public QzBeObject {
public:
    explicit Obj(QZ_CLASSID cid, const char* name = nullptr) : QzBeObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }
    int IsInScene(QzScene* scene, int* descriptorIndex) override;
    void JoinScene(QzObject* scene) { scenes_.insert(scene->GetID()); }

private:
    QZ_CLASSID cid_;
    std::set<QZ_ID> scenes_;
};

QzBeObject* AsBeObject(QzObject* o);

// The engine's time manager.
inline QzTimeManager* TM() { return QzGetTimeManager(); }

// A new level made current; its level scene is its current scene.
QzLevel* MakeStage();
// Makes the scene current in the stage's level, launching it; null leaves
// no current level (so no current scene).
void SetCurrentScene(QzScene* scene);

// The activations and deactivations the scenes made, in order, of the
// scripts made by MakeScript.
struct Activation {
    std::string what;  // "on" or "off"
    QZ_ID scene;
    QZ_ID object;
    int reset;
    bool operator==(const Activation&) const = default;
};
std::vector<Activation>& Activations();
// A script of `scene`, inactive there, whose activations are recorded.
QzBehavior* MakeScript(QzScene* scene, const char* name);
// Marks the scene's scripts inactive with no pending request, so that the
// next frame's activations are all seen.
void StopScripts(QzScene* scene);
// A running script holds a blocking script event.
void SetRunning(QzBehavior* script, bool running);

}  // namespace timetest
