// Kinds of objects that hear fewer than every deletion: each, referring to
// an object of each kind it can refer to, refers afterwards to what it
// would after a walk of the deletion over every object, also once a later
// object has taken the deleted object's id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CamlightSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "Qz2/QzTexture.h"

namespace {

// Checks deletions by comparison instead of by expected values written down. For one Case,
// RefersAfterDeletion builds a World, links the referrer to the referent, destroys the referent,
// puts a successor on its id and flattens what the referrer then reports into a vector of ints.
// The test does this once with every object hearing deletions and once with that switch off, and
// the two vectors must match. Both runs share one engine, so a completed run resets the switch and
// destroys its objects before it returns. The vectors hold flags, counts and places, not raw ids,
// which keeps two separately built worlds comparable.
enum class Referrer {
    Camera,
    TargetCamera,
    Light,
    TargetLight,
    Sprite3D,
    CurvePoint,
    Curve,
    BodyPart,
    Grid,
    Material,
    Sprite,
    SpriteText,
};

// What the referrer refers to, by the kind of the deleted object.
enum class Referent {
    // In the three Parent cases the referent sits between the grandparent and the referrer, so its
    // deletion takes a link out of the middle of a chain.
    Parent3dObject,
    Parent3dEntity,
    ParentCamera,
    // In the three Child cases the roles turn round: the referrer is the parent, and the deleted
    // object hangs under it.
    Child3dObject,
    Child3dEntity,
    ChildLight,
    // The Target cases fit only a referrer that is a target camera or a target light; SetTarget
    // leaves others unlinked.
    Target3dObject,
    Target3dEntity,
    TargetCamera,
    TargetLight,
    Texture,
    SharedSprite,
    SharedSpriteText,
    Material,
    Curve,
    ControlPoint,
    Character,
    ExclusiveAnimation,
    // For Scene and Group the link is made from the referent's side, which takes the referrer in
    // as a member. A Script is added by the referrer itself.
    Scene,
    Group,
    Script,
};

// One test parameter. Not every pair is valid: Build casts the referrer with static_cast on the
// strength of the referent alone, so a Material paired with Curve, say, would be cast to a type it
// does not have. Cases() must list only pairs that fit.
struct Case {
    Referrer referrer;
    Referent referent;
};

const char* NameOf(Referrer r) {
    // Indexed by the enumerator's value, so the order must be that of Referrer: Curve is 6 and
    // finds the seventh string. A new enumerator needs its name at the same position.
    static const char* const kNames[] = {"Camera", "TargetCamera", "Light", "TargetLight", "Sprite3D", "CurvePoint",
                                         "Curve",  "BodyPart",     "Grid",  "Material",    "Sprite",   "SpriteText"};
    return kNames[static_cast<int>(r)];
}

const char* NameOf(Referent r) {
    // Kept in the order of Referent for the same reason. The last enumerator, Script, is 20 and
    // reads the last of the 21 names.
    static const char* const kNames[] = {
        "Parent3dObject", "Parent3dEntity", "ParentCamera",       "Child3dObject", "Child3dEntity",
        "ChildLight",     "Target3dObject", "Target3dEntity",     "TargetCamera",  "TargetLight",
        "Texture",        "SharedSprite",   "SharedSpriteText",   "Material",      "Curve",
        "ControlPoint",   "Character",      "ExclusiveAnimation", "Scene",         "Group",
        "Script"};
    return kNames[static_cast<int>(r)];
}

// Creates a fresh object of the kind under test. The switch names each enumerator and has no
// default; a value outside the enum falls through to null, which Build's assertion then reports.
QzObject* MakeReferrer(Referrer r) {
    switch (r) {
    case Referrer::Camera:
        return CreateQzCamera("referrer");
    case Referrer::TargetCamera:
        return CreateQzTargetCamera("referrer");
    case Referrer::Light:
        return CreateQzLight("referrer");
    case Referrer::TargetLight:
        return CreateQzTargetLight("referrer");
    case Referrer::Sprite3D:
        return CreateQzSprite3D("referrer");
    case Referrer::CurvePoint:
        return CreateQzCurvePoint("referrer");
    case Referrer::Curve:
        return CreateQzCurve("referrer");
    case Referrer::BodyPart:
        return CreateQzBodyPart("referrer");
    case Referrer::Grid:
        return CreateQzGrid("referrer");
    case Referrer::Material:
        return CreateQzMaterial(nullptr);
    case Referrer::Sprite:
        return CreateQzSprite("referrer");
    case Referrer::SpriteText:
        return CreateQzSpriteText("referrer");
    }
    return nullptr;
}

// An object of the referent's class (the deleted one and its successor).
QzObject* MakeReferent(Referent r) {
    // Several referents share a class, since the enum separates relations while this function
    // needs only the class. Calling it twice with the same value gives two objects of one class,
    // which is what lets the successor stand in for the deleted object.
    switch (r) {
    case Referent::Parent3dObject:
    case Referent::Child3dObject:
    case Referent::Target3dObject:
        return CreateQz3dObject("referent");
    case Referent::Parent3dEntity:
    case Referent::Child3dEntity:
    case Referent::Target3dEntity:
        return CreateQz3dEntity("referent");
    case Referent::ParentCamera:
    case Referent::TargetCamera:
        return CreateQzCamera("referent");
    case Referent::ChildLight:
    case Referent::TargetLight:
        return CreateQzLight("referent");
    case Referent::Texture:
        return CreateQzTexture(nullptr);
    case Referent::SharedSprite:
        return CreateQzSprite("referent");
    case Referent::SharedSpriteText:
        return CreateQzSpriteText("referent");
    case Referent::Material:
        return CreateQzMaterial(nullptr);
    case Referent::Curve:
        return CreateQzCurve("referent");
    case Referent::ControlPoint:
        return CreateQzCurvePoint("referent");
    case Referent::Character:
        return CreateQzCharacter("referent");
    case Referent::ExclusiveAnimation:
        return CreateQzKeyedAnimation("referent");
    case Referent::Scene:
        return CreateQzScene("referent");
    case Referent::Group:
        return CreateQzGroup("referent");
    case Referent::Script:
        return CreateQzBehavior("referent");
    }
    return nullptr;
}

// Checks the engine's class id before the static_cast, so a null object or one that is no 3D
// entity, such as a material, gives null.
Qz3dEntity* AsEntity(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

void SetTarget(QzObject* referrer, Qz3dEntity* target) {
    // Tries both classes that have a target; a referrer of neither class is left as it is, without
    // an error.
    if (auto* camera = dynamic_cast<QzTargetCamera*>(referrer)) camera->SetTarget(target);
    if (auto* light = dynamic_cast<QzTargetLight*>(referrer)) light->SetTarget(target);
}

// The referrer among objects of other kinds that hear deletions, its
// referent's parent a frame of its own.
struct World {
    // Ids in order of creation. Build gives the grandparent place 0, the referrer 4, the referent
    // 5 and the last material 6.
    std::vector<QZ_ID> ids;
    QzObject* referrer = nullptr;
    // Kept beside the pointer so that, after the deletion, the object can be looked up without
    // touching memory that may be gone.
    QZ_ID referrerId = 0;
    // Dangles once the referent is destroyed; its id has to be read before that.
    QzObject* referent = nullptr;
    // Parent of the referent in the Parent cases, so that a referrer handed up to it (place 0) can
    // be told from one left with no parent (-1).
    Qz3dEntity* grandparent = nullptr;

    // Records the id for the cleanup and for PlaceOf, and passes the object through. Null is
    // passed on unrecorded, for the caller to check.
    template <class T>
    T* Keep(T* o) {
        if (o) ids.push_back(o->GetID());
        return o;
    }
    // Turns an object into a number that means the same in both worlds: its index in ids, -1 for
    // null, -2 for an object the world did not make. The first match wins, so a successor,
    // recorded at place 7 with the id already at place 5, comes out as 5.
    int PlaceOf(QzObject* o) const {
        for (std::size_t i = 0; o && i < ids.size(); ++i)
            if (ids[i] == o->GetID()) return static_cast<int>(i);
        return o ? -2 : -1;
    }
};

// Creates the objects in a fixed order, then makes the one link the case names. It returns void
// because the ASSERT macros need that; a failed one leaves only this function, so the caller must
// ask for fatal failures.
void Build(World& w, const Case& c) {
    w.grandparent = w.Keep(CreateQz3dEntity("grandparent"));
    w.Keep(CreateQz3dObject("bystander box"));
    w.Keep(CreateQzCamera("bystander camera"));
    w.Keep(CreateQzSprite("bystander sprite"));
    w.referrer = w.Keep(MakeReferrer(c.referrer));
    // Read through a null check, because the assertion on the referrer comes only after all
    // objects are created.
    w.referrerId = w.referrer ? w.referrer->GetID() : 0;
    w.referent = w.Keep(MakeReferent(c.referent));
    // Created after the referent, so the referent is not the newest object when it is deleted.
    w.Keep(CreateQzMaterial(nullptr));
    ASSERT_NE(w.referrer, nullptr);
    ASSERT_NE(w.referent, nullptr);
    // Null for a material, a sprite or a sprite text. The Parent and Child branches use both
    // pointers unchecked and rely on Cases() pairing them with entities only.
    Qz3dEntity* entity = AsEntity(w.referrer);
    Qz3dEntity* other = AsEntity(w.referent);
    switch (c.referent) {
    case Referent::Parent3dObject:
    case Referent::Parent3dEntity:
    case Referent::ParentCamera:
        // The referent gets its own parent first, then takes the referrer, giving grandparent,
        // referent, referrer from top to bottom.
        ASSERT_NE(other->SetParent(w.grandparent, 1), 0);
        ASSERT_NE(entity->SetParent(other, 1), 0);
        break;
    case Referent::Child3dObject:
    case Referent::Child3dEntity:
    case Referent::ChildLight:
        ASSERT_NE(entity->AddChild(other, 1), 0);
        break;
    case Referent::Target3dObject:
    case Referent::Target3dEntity:
    case Referent::TargetCamera:
    case Referent::TargetLight:
        SetTarget(w.referrer, other);
        break;
    case Referent::Texture:
        static_cast<QzMaterial*>(w.referrer)->SetTexture(static_cast<QzTexture*>(w.referent));
        break;
    case Referent::SharedSprite:
    case Referent::SharedSpriteText:
        static_cast<QzSprite*>(w.referrer)->ShareSpriteImage(static_cast<QzSprite*>(w.referent));
        // Makes sure the share took hold; without it both runs could agree merely because there
        // was never a link to lose.
        ASSERT_EQ(static_cast<QzSprite*>(w.referrer)->GetSharedSprite(), w.referent);
        break;
    case Referent::Material:
        static_cast<QzSprite3D*>(w.referrer)->SetMaterial(static_cast<QzMaterial*>(w.referent));
        break;
    case Referent::Curve:
        // Not one of the curve's points, which go with it.
        static_cast<QzCurvePoint*>(w.referrer)->SetCurve(static_cast<QzCurve*>(w.referent));
        break;
    case Referent::ControlPoint:
        ASSERT_EQ(static_cast<QzCurve*>(w.referrer)->AddControlPoint(static_cast<QzCurvePoint*>(w.referent)), QZ_OK);
        break;
    case Referent::Character:
        // Not one of the character's parts, which go with it.
        static_cast<QzBodyPart*>(w.referrer)->SetCharacter(static_cast<QzCharacter*>(w.referent));
        break;
    case Referent::ExclusiveAnimation:
        ASSERT_EQ(static_cast<QzBodyPart*>(w.referrer)->SetExclusiveAnimation(static_cast<QzAnimation*>(w.referent)),
                  QZ_OK);
        break;
    case Referent::Scene:
        ASSERT_EQ(static_cast<QzScene*>(w.referent)->AddObjectToScene(w.referrer, 0), QZ_OK);
        break;
    case Referent::Group:
        ASSERT_EQ(static_cast<QzGroup*>(w.referent)->AddObject(static_cast<QzBeObject*>(w.referrer)), QZ_OK);
        break;
    case Referent::Script:
        ASSERT_EQ(static_cast<QzBeObject*>(w.referrer)->AddScript(static_cast<QzBehavior*>(w.referent)), QZ_OK);
        break;
    }
}

// What `r` refers to: the deleted object's id, now the successor's, as
// its own notification tells, its lists and its id fields.
void Describe(QzObject* r, const World& w, QZ_ID dead, QzObject* successor, std::vector<int>& refers) {
    // The referrer is asked about the id while the successor already holds it, so a reference that
    // outlived the deletion shows up as use of the new object.
    refers.push_back(r->Notify(QZNOTIFY_ISUSED, dead, 0));
    // The blocks from here on are not exclusive: an object adds entries for each class it belongs
    // to, in this fixed order. Both runs use the same kind of referrer, so equal positions in the
    // two vectors mean the same thing.
    if (auto* be = dynamic_cast<QzBeObject*>(r)) {
        refers.push_back(be->GetSceneCount());
        refers.push_back(be->GetGroupCount());
        refers.push_back(be->GetScriptCount());
    }
    if (Qz3dEntity* entity = AsEntity(r)) {
        // In a Parent case this tells apart the outcomes: 0 for the grandparent, -1 for no parent,
        // 5 for the successor mistaken for the old parent.
        refers.push_back(w.PlaceOf(entity->GetParent()));
        refers.push_back(entity->GetChildrenCount());
    }
    // An id field left uncleared equals dead and adds 1; a cleared one adds 0.
    if (auto* camera = dynamic_cast<QzTargetCamera*>(r)) refers.push_back(camera->GetTargetId() == dead);
    if (auto* light = dynamic_cast<QzTargetLight*>(r)) refers.push_back(light->GetTargetId() == dead);
    if (auto* material = dynamic_cast<QzMaterial*>(r)) refers.push_back(material->GetTextureID() == dead);
    if (auto* point = dynamic_cast<QzCurvePoint*>(r)) refers.push_back(point->GetCurveId() == dead);
    // This getter gives an object, not an id, so it is compared with the successor, the object
    // that a stale id would now lead to.
    if (auto* sprite = dynamic_cast<QzSprite*>(r)) refers.push_back(sprite->GetSharedSprite() == successor);
    if (auto* curve = dynamic_cast<QzCurve*>(r)) refers.push_back(curve->GetControlPointCount());
    if (auto* part = dynamic_cast<QzBodyPart*>(r)) {
        refers.push_back(part->GetCharacter() == successor);
        refers.push_back(part->GetExclusiveAnimationId() == dead);
    }
}

// What the referrer refers to once the referent is deleted and a later
// object of its class has taken its id.
std::vector<int> RefersAfterDeletion(const Case& c, bool every) {
    World w;
    Build(w, c);
    // An empty result marks a world that could not be built. A finished run has at least the entry
    // for referrerLives.
    if (::testing::Test::HasFatalFailure()) return {};
    QzGetObjectManager()->SetEveryObjectHearsDeletions(every);
    // Read now, as the next line destroys the object it comes from.
    const QZ_ID dead = w.referent->GetID();
    EXPECT_EQ(QzDestroyObject(dead), QZ_OK);
    // Reset straight after the deletion, so that the successor's creation and the cleanup run in
    // the same mode in both runs.
    QzGetObjectManager()->SetEveryObjectHearsDeletions(false);
    // The referrer may have gone along with the referent. Comparing the looked-up pointer with the
    // stored one settles that without dereferencing it.
    const bool referrerLives = QzGetObject(w.referrerId) == w.referrer;
    // Gives the id back so that the next object created takes it; the check two lines below fails
    // if it does not.
    QzGetObjectManager()->FreeId(dead);
    QzObject* successor = w.Keep(MakeReferent(c.referent));
    EXPECT_EQ(successor ? successor->GetID() : 0, dead);

    std::vector<int> refers{referrerLives};
    if (referrerLives) Describe(w.referrer, w, dead, successor, refers);
    // Destroys from newest to oldest. The dead id is in the list twice, for the referent and for
    // its successor, and some objects may have gone with others, hence the lookup before each
    // deletion.
    for (auto id = w.ids.rbegin(); id != w.ids.rend(); ++id)
        if (QzGetObject(*id)) QzDestroyObject(*id);
    return refers;
}

class DeleteReactions : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    camlighttest::Engine engine_;
};

// The run with the full walk comes first and serves as the expected value. Checking that it is not
// empty keeps two failed builds from passing as equal.
TEST_P(DeleteReactions, TheReferrerHearsItsReferentsDeletionAsTheWholeWalkDoes) {
    const std::vector<int> whole = RefersAfterDeletion(GetParam(), true);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> listeners = RefersAfterDeletion(GetParam(), false);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(listeners, whole);
}

// Each kind with every kind of object it can refer to.
std::vector<Case> Cases() {
    const Referent kEntityReferents[] = {Referent::Parent3dObject, Referent::Parent3dEntity, Referent::ParentCamera,
                                         Referent::Child3dObject,  Referent::Child3dEntity,  Referent::ChildLight,
                                         Referent::Scene,          Referent::Group,          Referent::Script};
    const Referent kTargets[] = {Referent::Target3dObject, Referent::Target3dEntity, Referent::TargetCamera,
                                 Referent::TargetLight};
    const Referent kBehavioral[] = {Referent::Scene, Referent::Group, Referent::Script};
    std::vector<Case> cases;
    for (Referrer r : {Referrer::Camera, Referrer::TargetCamera, Referrer::Light, Referrer::TargetLight,
                       Referrer::Sprite3D, Referrer::CurvePoint, Referrer::Curve, Referrer::BodyPart, Referrer::Grid})
        for (Referent k : kEntityReferents) cases.push_back({r, k});
    for (Referrer r : {Referrer::TargetCamera, Referrer::TargetLight})
        for (Referent k : kTargets) cases.push_back({r, k});
    cases.push_back({Referrer::Sprite3D, Referent::Material});
    cases.push_back({Referrer::CurvePoint, Referent::Curve});
    cases.push_back({Referrer::Curve, Referent::ControlPoint});
    cases.push_back({Referrer::BodyPart, Referent::Character});
    cases.push_back({Referrer::BodyPart, Referent::ExclusiveAnimation});
    // These three are not 3D entities, so they get the scene, group and script referents but no
    // parent or child.
    for (Referrer r : {Referrer::Material, Referrer::Sprite, Referrer::SpriteText})
        for (Referent k : kBehavioral) cases.push_back({r, k});
    cases.push_back({Referrer::Material, Referent::Texture});
    // Crosses both sprite classes with both, so a plain sprite also shares from a sprite text and
    // the other way round.
    for (Referrer r : {Referrer::Sprite, Referrer::SpriteText})
        for (Referent k : {Referent::SharedSprite, Referent::SharedSpriteText}) cases.push_back({r, k});
    return cases;
}

// Names each test after its pair, as in TargetLight_ChildLight. Names within a suite must be
// unique, so Cases() must not list a pair twice.
INSTANTIATE_TEST_SUITE_P(Kinds, DeleteReactions, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(NameOf(info.param.referrer)) + "_" + NameOf(info.param.referent);
                         });

}  // namespace
