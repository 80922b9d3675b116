// Fixtures of the time tests: a hand-driven clock, engine objects of any
// class with a chosen scene membership, a current level and scene, and a
// record of the scene activations the time lines ask for.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Qz2/QzObject.h"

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

class Obj : public QzObject {
public:
    explicit Obj(QZ_CLASSID cid, const char* name = nullptr) : QzObject(name), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }
    int IsInScene(QzScene* scene, int* descriptorIndex) override;
    void JoinScene(QzObject* scene) { scenes_.insert(scene->GetID()); }

private:
    QZ_CLASSID cid_;
    std::set<QZ_ID> scenes_;
};

QzScene* AsScene(QzObject* o);
QzBeObject* AsBeObject(QzObject* o);

// Makes `level` current with `scene` as its current scene (null for none)
// and `levelScene` as its level scene.
void SetStage(QzObject* level, QzObject* scene, QzObject* levelScene = nullptr);
void SetCurrentScene(QzObject* scene);

struct Activation {
    std::string what;  // "on" or "off"
    QZ_ID scene;
    QZ_ID object;
    int reset;
    bool operator==(const Activation&) const = default;
};
std::vector<Activation>& Activations();
// Behaviors answering IsActive; any behavior not listed is inactive.
std::set<QZ_ID>& ActiveBehaviors();

}  // namespace timetest
