// Places and groups: members on both sides, common class, scenes following
// their members, bounding box, copies and chunks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LevelTestSupport.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "WyBbox.h"

using namespace leveltest;

namespace {

// Places call their entities, so the entities are real ones (with no render
// engine started they have no moveable and no box).
Qz3dEntity* NewEntity(const char* name) { return CreateQz3dEntity(name); }
// Hands its argument back unchanged, so AddEntity(Entity(e)) passes e itself.
Qz3dEntity* Entity(Qz3dEntity* e) { return e; }

// The expected class is the closest one shared by the members: camera and light meet at the 3D
// entity, while camera and sound meet only at QZCID_BEOBJECT, which is also the answer for an
// empty group.
TEST(LevelGroups, CommonClassOfMembers) {
    struct Case {
        const char* what;
        std::vector<QZ_CLASSID> classes;
        QZ_CLASSID expected;
    } cases[] = {
        {"empty", {}, QZCID_BEOBJECT},
        {"camera and light", {QZCID_CAMERA, QZCID_LIGHT}, QZCID_3DENTITY},
        {"two cameras", {QZCID_CAMERA, QZCID_CAMERA}, QZCID_CAMERA},
        {"camera and sound", {QZCID_CAMERA, QZCID_SOUND}, QZCID_BEOBJECT},
        // A member of the base class after a derived one widens the class.
        {"camera then 3D entity", {QZCID_CAMERA, QZCID_3DENTITY}, QZCID_3DENTITY},
        {"3D entity then camera", {QZCID_3DENTITY, QZCID_CAMERA}, QZCID_3DENTITY},
    };
    for (const Case& c : cases) {
        // Names the running case in a failure message, since the expectation below is the same
        // line for each row.
        SCOPED_TRACE(c.what);
        QzGroup* g = CreateQzGroup("G");
        for (QZ_CLASSID cid : c.classes) g->AddObject(new Thing("M", cid));
        EXPECT_EQ(g->GetCommonClassID(), c.expected);
    }
}

// The common class is asked for between the changes, so an answer kept from before a change would
// show up as stale at the next question.
TEST(LevelGroups, AddingInvalidatesTheCommonClassMovingDoesNot) {
    QzGroup* g = CreateQzGroup("G");
    auto* camera = new Thing("C", QZCID_CAMERA);
    auto* light = new Thing("L", QZCID_LIGHT);
    g->AddObject(camera);
    EXPECT_EQ(g->GetCommonClassID(), QZCID_CAMERA);
    g->AddObject(light);
    EXPECT_EQ(g->GetCommonClassID(), QZCID_3DENTITY);
    // The light goes from index 1 to index 0. The order of members has no part in the common
    // class, so the answer stays the same.
    g->MoveObjectUp(light);
    EXPECT_EQ(g->GetObjectA(0), light);
    EXPECT_EQ(g->GetCommonClassID(), QZCID_3DENTITY);
    // With the camera gone the light stands alone, so the class has to narrow again from 3D entity
    // to light, not only widen as members arrive.
    g->RemoveObject(camera);
    EXPECT_EQ(g->GetCommonClassID(), QZCID_LIGHT);
}

TEST(LevelGroups, MembershipIsKeptOnBothSides) {
    QzGroup* g = CreateQzGroup("G");
    auto* a = new Thing("A");
    auto* b = new Thing("B");
    // A null member and the group itself are refused with the same error, and neither takes up an
    // index: the members checked below start at 0 with b.
    EXPECT_EQ(g->AddObject(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(g->AddObject(g), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(g->AddObject(a), QZ_OK);
    // The front insert puts b ahead of a, which was added first, so the order is b, a.
    EXPECT_EQ(g->AddObjectFront(b), QZ_OK);
    EXPECT_EQ(g->AddObject(a), QZERR_ALREADYPRESENT);
    EXPECT_EQ(g->GetObjectA(0), b);
    EXPECT_EQ(g->GetObjectA(1), a);
    EXPECT_EQ(a->IsInGroup(g), 1);
    // The literal 0 is an int, so this call removes by index and returns the member taken out,
    // unlike the call that takes an object.
    EXPECT_EQ(g->RemoveObject(0), b);
    EXPECT_EQ(b->IsInGroup(g), 0);
    // After the removal a sits alone at index 0. Index 5 is far outside and index 1 just outside;
    // both must return null and leave the count and a's own record of the group untouched.
    EXPECT_EQ(g->RemoveObject(5), nullptr);
    EXPECT_EQ(g->RemoveObject(1), nullptr) << "one past the last member";
    EXPECT_EQ(g->GetObjectCount(), 1);
    EXPECT_EQ(a->IsInGroup(g), 1);
    // Clearing must also tell the members, or a would still claim to be in a group that no longer
    // lists it.
    g->Clear();
    EXPECT_EQ(g->GetObjectCount(), 0);
    EXPECT_EQ(a->IsInGroup(g), 0);
}

TEST(LevelGroups, InsertAtPlacesTheMemberAtTheIndex) {
    QzGroup* g = CreateQzGroup("G");
    Thing* t[3] = {new Thing("A"), new Thing("B"), new Thing("C")};
    g->AddObject(t[0]);
    g->AddObject(t[1]);
    // Inserting C at index 1 of A, B gives A, C, B.
    EXPECT_EQ(g->InsertObjectAt(t[2], 1), QZ_OK);
    EXPECT_EQ(g->GetObjectA(1), t[2]);
    // A member already present is refused even when another index is asked for, so an insert
    // cannot be used to move it.
    EXPECT_EQ(g->InsertObjectAt(t[2], 0), QZERR_ALREADYPRESENT);
}

// Links are cut from either end: destroying a member shortens the group's list, and destroying the
// group drops it from the count kept by the surviving member. The destroyed pointers are not used
// again.
TEST(LevelGroups, DeletedMemberAndDeletedGroupLeaveNoTrace) {
    QzGroup* g = CreateQzGroup("G");
    auto* a = new Thing("A");
    auto* b = new Thing("B");
    g->AddObject(a);
    g->AddObject(b);
    QzDestroyObject(a);
    EXPECT_EQ(g->GetObjectCount(), 1);
    QzDestroyObject(g);
    EXPECT_EQ(b->GetGroupCount(), 0);
}

TEST(LevelGroups, DeletingAMemberInvalidatesTheCommonClass) {
    QzGroup* g = CreateQzGroup("G");
    auto* camera = new Thing("C", QZCID_CAMERA);
    auto* light = new Thing("L", QZCID_LIGHT);
    g->AddObject(camera);
    g->AddObject(light);
    // Asking here makes the group work out its class while both members exist. Without this
    // question a stale answer after the destruction could not be noticed.
    ASSERT_EQ(g->GetCommonClassID(), QZCID_3DENTITY);
    // The member leaves by being destroyed, not through RemoveObject, so this path has to reset
    // the common class on its own.
    QzDestroyObject(camera);
    EXPECT_EQ(g->GetCommonClassID(), QZCID_LIGHT);
    QzDestroyObject(g);
}

TEST(LevelGroups, CopyHoldsTheSameMembersInBothGroups) {
    QzGroup* g = CreateQzGroup("G");
    auto* a = new Thing("A");
    g->AddObject(a);
    QzObject* copy = nullptr;
    ASSERT_EQ(g->CreateCopy(const_cast<char*>("G2"), &copy), QZ_OK);
    auto* g2 = static_cast<QzGroup*>(copy);
    // The copy refers to the same member object, not to a duplicate, so a now counts two groups.
    EXPECT_EQ(g2->GetObjectA(0), a);
    EXPECT_EQ(a->GetGroupCount(), 2);
}

// Each row adds the group with or without dependencies, then adds the member once directly, and
// last removes the group to see how many references to the member are left.
TEST(LevelGroups, ScenesTakeMembersOnlyWithDependencies) {
    struct Case {
        int dependencies;
        int memberHere;
    } cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dependencies);
        QzScene* s = CreateQzScene("S");
        QzGroup* g = CreateQzGroup("G");
        auto* a = new Thing("A");
        g->AddObject(a);
        s->AddObjectToScene(g, c.dependencies);
        EXPECT_EQ(s->IsObjectHere(g), 1);
        EXPECT_EQ(s->IsObjectHere(a), c.memberHere);
        // Removal from a scene always takes the members along.
        s->AddObjectToScene(a, 0);
        s->RemoveObjectFromScene(g, 0);
        EXPECT_EQ(s->IsObjectHere(g), 0);
        // With dependencies 0 the member was added once, directly, and the group's removal uses
        // that up, so it leaves. With 1 it came once with the group and once directly, so 2 - 1 =
        // 1 reference keeps it in the scene.
        EXPECT_EQ(s->IsObjectHere(a), c.memberHere ? 1 : 0);
    }
}

// A scene's members in order, each with its reference count.
std::vector<std::pair<std::string, int>> Members(QzScene* s) {
    // Comparing two such lists with == checks the names, the order and the counts at once, and it
    // works for different objects that carry the same names.
    std::vector<std::pair<std::string, int>> members;
    for (int i = 0; i < s->GetObjectCount(); ++i) {
        QzObject* o = s->GetObjectA(i);
        // A null entry keeps its place in the list as "(none)" with count 0, so a gap in one scene
        // makes the comparison fail instead of passing unseen.
        QzSceneObjectDesc* d = o ? s->GetObjectDescriptor(o) : nullptr;
        members.emplace_back(o ? o->GetName() : "(none)", d ? d->refCount : 0);
    }
    return members;
}

// What each target camera and target light of a scene aims at, in order.
std::vector<std::string> Aims(QzScene* s) {
    std::vector<std::string> aims;
    for (int i = 0; i < s->GetObjectCount(); ++i) {
        QzObject* o = s->GetObjectA(i);
        Qz3dEntity* target = nullptr;
        // The exact class id is checked before each cast, because only these two classes are asked
        // for a target here.
        if (o && o->GetClassID() == QZCID_TARGETCAMERA) target = static_cast<QzTargetCamera*>(o)->GetTarget();
        if (o && o->GetClassID() == QZCID_TARGETLIGHT) target = static_cast<QzTargetLight*>(o)->GetTarget();
        // Objects without a target add nothing, so an index in this list is not an index in the
        // scene.
        if (target) aims.push_back(std::string(o->GetName()) + " > " + target->GetName());
    }
    return aims;
}

QzGroup* GroupOf(const char* name, std::initializer_list<QzBeObject*> members) {
    // The list order becomes the member order. An empty list gives an empty group, which lets
    // callers build loops by adding the members afterwards.
    QzGroup* g = CreateQzGroup(name);
    for (QzBeObject* m : members) g->AddObject(m);
    return g;
}

QzBeObject* WithScript(QzBeObject* owner) {
    // The script is named after its owner, so "x" gets "x script" and the member lists can tell
    // scripts of different owners apart.
    QzBehavior* script = CreateQzBehavior((std::string(owner->GetName()) + " script").c_str());
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    owner->AddScript(script);
    // Returning the owner lets the call be nested inside a member list. The type is the base one,
    // so a caller that needs a group has to cast it back.
    return owner;
}

// Objects added to a scene together join as they do one at a time: the
// same members in the same order with the same reference counts, however
// often a member is reached through the groups above it.
TEST(LevelGroups, ObjectsAddedTogetherJoinAsTheyDoOneAtATime) {
    struct Case {
        const char* what;
        int dependencies;
        // This is a function and not a ready list because the table is run twice, and each run
        // needs objects that have not joined a scene yet.
        std::function<std::vector<QzObject*>()> objects;
    } cases[] = {
        {"a chain of groups holding a shared object and a place", 1,
         [] {
             QzPlace* place = CreateQzPlace("place");
             place->AddEntity(NewEntity("entity"));
             auto* shared = new Thing("shared");
             std::vector<QzObject*> list{shared, place};
             QzGroup* below = nullptr;
             for (int i = 5; i >= 0; --i) {
                 const std::string name = "group " + std::to_string(i);
                 // The first round, i = 5, has no group below and holds only the shared object.
                 // Each later group holds the one before it plus the shared object and the place,
                 // so both are reached again at every level.
                 below = below ? GroupOf(name.c_str(), {below, shared, place}) : GroupOf(name.c_str(), {shared});
                 // Odd numbers go to the front and even ones to the back, giving 1, 3, 5, shared,
                 // place, 4, 2, 0. Some groups are thus listed ahead of a group that holds them
                 // and others after it.
                 list.insert(list.begin() + (i % 2 ? 0 : static_cast<std::ptrdiff_t>(list.size())), below);
             }
             return list;
         }},
        {"two ways to one group", 1,
         [] {
             auto* x = new Thing("x");
             QzGroup* c = GroupOf("C", {x});
             QzGroup* a = GroupOf("A", {c});
             QzGroup* b = GroupOf("B", {c, x});
             // C is reached directly, through A and through B, and x also directly from B, so the
             // counts are right only if each way is counted as often as single joins count it.
             return std::vector<QzObject*>{c, GroupOf("top", {a, b}), x, a, b};
         }},
        {"groups and members with scripts", 1,
         [] {
             auto* x = WithScript(new Thing("x"));
             QzGroup* inner = static_cast<QzGroup*>(WithScript(GroupOf("inner", {x})));
             return std::vector<QzObject*>{inner, WithScript(GroupOf("outer", {inner, x}))};
         }},
        {"repeats and empty entries", 1,
         [] {
             auto* x = new Thing("x");
             QzGroup* g = GroupOf("G", {x});
             // The null entry is passed on to the joint call as it stands, while the loop that
             // adds one at a time skips it, so the joint call has to pass over it itself.
             return std::vector<QzObject*>{g, nullptr, g, x, x, GroupOf("H", {g})};
         }},
        {"groups holding each other", 1,
         [] {
             auto* x = new Thing("x");
             QzGroup* a = GroupOf("A", {});
             QzGroup* b = GroupOf("B", {a, x});
             // A must exist before B can hold it, so the ring is closed afterwards. Following
             // members must stop at a group already being visited, or it would never end.
             a->AddObject(b);
             return std::vector<QzObject*>{a, x, b, GroupOf("C", {b})};
         }},
        {"a loop of groups, the deepest holding the top, entered at several groups", 1,
         [] {
             auto* x = new Thing("x");
             std::vector<QzGroup*> loop;
             for (int i = 0; i < 6; ++i) loop.push_back(GroupOf(("ring " + std::to_string(i)).c_str(), {}));
             // Group i holds group i + 1, and the remainder makes group 5 hold group 0, which
             // closes the ring.
             for (int i = 0; i < 6; ++i) loop[static_cast<std::size_t>(i)]->AddObject(loop[(i + 1) % 6]);
             loop[2]->AddObject(x);
             loop[4]->AddObject(WithScript(new Thing("y")));
             return std::vector<QzObject*>{loop[3], x, loop[0], GroupOf("outside", {loop[5], x}), loop[5], loop[1]};
         }},
        {"a chain of target cameras, each aiming at the one before, listed from either end", 1,
         [] {
             std::vector<QzObject*> list{NewEntity("aimed at")};
             for (int i = 0; i < 5; ++i) {
                 QzTargetCamera* c = CreateQzTargetCamera(("camera " + std::to_string(i)).c_str());
                 // The last object listed is the plain entity or the camera made just before, each
                 // a 3D entity, so the cast from the base type holds.
                 c->SetTarget(static_cast<Qz3dEntity*>(list.back()));
                 list.push_back(c);
             }
             // Camera 1 is repeated at the end, then camera 3 is put at the front. The order
             // becomes camera 3, the entity, cameras 0 to 4, camera 1, so the chain is entered
             // from its middle before its end is met.
             list.push_back(list[2]);
             list.insert(list.begin(), list[4]);
             return list;
         }},
        {"target cameras and lights naming each other in a ring, entered from a group and a place", 1,
         [] {
             QzTargetCamera* a = CreateQzTargetCamera("a");
             QzTargetLight* b = CreateQzTargetLight("b");
             QzTargetCamera* c = CreateQzTargetCamera("c");
             // The aims form a ring, a to b to c and back to a, so following targets must also end
             // by itself.
             a->SetTarget(b);
             b->SetTarget(c);
             c->SetTarget(a);
             WithScript(b);
             QzPlace* place = CreateQzPlace("place");
             place->AddEntity(c);
             place->AddEntity(NewEntity("beside"));
             return std::vector<QzObject*>{GroupOf("holder", {place, b}), a, place, c};
         }},
        {"without dependencies", 0,
         [] {
             auto* x = new Thing("x");
             QzGroup* g = GroupOf("G", {x});
             // Without dependencies only H and G join, each by its own entry, and x stays out.
             return std::vector<QzObject*>{GroupOf("H", {g, x}), g};
         }},
    };
    // Objects are found by their ids while the engine's ids are few, by
    // their addresses once many more ids were given out than objects join.
    for (const char* ids : {"few ids", "many ids"}) {
        SCOPED_TRACE(ids);
        // The label is a plain character pointer, so it is turned into a string to compare the
        // text and not the address.
        if (ids == std::string("many ids")) {
            std::vector<QZ_ID> spent;
            // Only the ids matter, so the objects are destroyed right after. The pass with few ids
            // must run first, since ids once given out cannot be made few again for it.
            for (int i = 0; i < 6000; ++i) spent.push_back((new Thing("spent"))->GetID());
            for (QZ_ID id : spent) QzDestroyObject(id);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both scenes receive the same objects, so any difference between them comes from the
            // way of joining.
            const std::vector<QzObject*> objects = c.objects();
            QzScene* oneAtATime = CreateQzScene("one at a time");
            for (QzObject* o : objects)
                if (o) oneAtATime->AddObjectToScene(o, c.dependencies);
            QzScene* together = CreateQzScene("together");
            // The aims are read before the joint call. As the scenes share their objects, a target
            // changed by that call would look the same in both if this were read later.
            const std::vector<std::string> aims = Aims(oneAtATime);
            together->AddObjectsToScene(objects.data(), static_cast<int>(objects.size()), c.dependencies);
            EXPECT_EQ(Members(together), Members(oneAtATime));
            // Guards against two scenes that agree only because both are nearly empty. The
            // smallest case, without dependencies, reaches exactly 2.
            EXPECT_GE(Members(together).size(), 2u);
            EXPECT_EQ(Aims(together), aims) << "the targets are kept";
        }
    }
}

// An object whose joining a scene makes a join of its own: `list` joins
// `other` together the first time, as a host told of the addition might add
// more objects to another scene.
class JoinsAnother : public Thing {
public:
    JoinsAnother(const char* name, std::vector<QzObject*> list) : Thing(name), list_(std::move(list)) {}
    void AddToScene(QzScene* scene, int dependencies) override {
        // The object first joins the outer scene as usual, so the inner join starts while the
        // outer one is still under way.
        Thing::AddToScene(scene, dependencies);
        if (!other_ || scene == other_) return;
        // The pointer is cleared before the inner join begins, so the join runs once even if this
        // object is added again during it or later.
        QzScene* other = std::exchange(other_, nullptr);
        other->AddObjectsToScene(list_.data(), static_cast<int>(list_.size()), 1);
    }
    // Null until a test sets it; while null the object joins scenes like a plain Thing.
    QzScene* other_ = nullptr;

private:
    std::vector<QzObject*> list_;
};

// A join made while another is halfway (an object of a loop of groups,
// joining, joins a chain and a loop of groups to another scene together)
// leaves both scenes as each join alone leaves it.
TEST(LevelGroups, AJoinWithinAJoinLeavesBothScenesAsEachAlone) {
    std::vector<QzGroup*> inner;
    for (int i = 0; i < 8; ++i) inner.push_back(GroupOf(("inner " + std::to_string(i)).c_str(), {}));
    for (int i = 0; i + 1 < 8; ++i)
        inner[static_cast<std::size_t>(i)]->AddObject(inner[static_cast<std::size_t>(i + 1)]);
    // Groups 0 to 7 form a chain, and this link back makes 4 to 7 a loop. The inner join enters it
    // at 0, 5 and 2, both ahead of the loop and inside it.
    inner[7]->AddObject(inner[4]);
    auto* joining = new JoinsAnother("joining", {inner[0], inner[5], inner[2]});
    std::vector<QzGroup*> outer;
    for (int i = 0; i < 6; ++i) outer.push_back(GroupOf(("outer " + std::to_string(i)).c_str(), {}));
    for (int i = 0; i < 6; ++i) outer[static_cast<std::size_t>(i)]->AddObject(outer[(i + 1) % 6]);
    outer[2]->AddObject(joining);
    outer[4]->AddObject(new Thing("after"));
    const std::vector<QzObject*> objects{outer[3], outer[0], joining, outer[5]};

    // The scenes to compare with are filled while other_ is still null, so no inner join mixes
    // into them.
    QzScene* innerAlone = CreateQzScene("inner alone");
    for (QzObject* o : {inner[0], inner[5], inner[2]}) innerAlone->AddObjectToScene(o, 1);
    QzScene* outerAlone = CreateQzScene("outer alone");
    for (QzObject* o : objects) outerAlone->AddObjectToScene(o, 1);

    QzScene* innerTogether = CreateQzScene("inner together");
    QzScene* outerTogether = CreateQzScene("outer together");
    // Set only now, so that the next join is the one that starts the inner join.
    joining->other_ = innerTogether;
    outerTogether->AddObjectsToScene(objects.data(), static_cast<int>(objects.size()), 1);
    EXPECT_EQ(joining->other_, nullptr) << "the inner join was made";
    EXPECT_EQ(Members(outerTogether), Members(outerAlone));
    EXPECT_EQ(Members(innerTogether), Members(innerAlone));
    EXPECT_EQ(innerTogether->GetObjectCount(), 8);
    // Six outer groups, the joining object and "after" make 8. The inner scene holds its eight
    // groups and nothing of the outer join.
    EXPECT_EQ(outerTogether->GetObjectCount(), 8);
}

// A scene that many objects join together after a larger scene was
// destroyed holds its own records only: those it had before, each with its
// initial value, then the members that joined, none with a value or flag of
// the destroyed scene's records.
TEST(LevelGroups, AJoinAfterALargerSceneWasDestroyedHoldsOnlyItsOwnRecords) {
    QzScene* destroyed = CreateQzScene("destroyed");
    for (int i = 0; i < 3000; ++i) {
        auto* t = new Thing("old");
        destroyed->AddObjectToScene(t, 0);
        // Each record of this scene gets an initial value and a flag that new records lack, so
        // anything carried over to another scene can be recognised.
        destroyed->SetObjectInitialValue(t, t->SaveState(0xFFFFFFFF));
        destroyed->SetObjectFlags(t, QZ_SCENEOBJECT_KEEP_STATE);
    }
    auto* before = new Thing("before");
    QzScene* together = CreateQzScene("together");
    together->AddObjectToScene(before, 0);
    QzStateChunk* value = before->SaveState(0xFFFFFFFF);
    together->SetObjectInitialValue(before, value);
    // Destroyed after the other scene has its first record but before that scene grows, so any
    // storage given back here may be taken up by the growth.
    QzDestroyObject(destroyed);

    std::vector<QzGroup*> chain;
    for (int i = 0; i < 100; ++i) {
        chain.push_back(GroupOf(("group " + std::to_string(i)).c_str(), {}));
        // Each group holds the next, so adding group 0 with dependencies already reaches all 100.
        if (i > 0) chain[static_cast<std::size_t>(i - 1)]->AddObject(chain.back());
    }
    const std::vector<QzObject*> objects(chain.begin(), chain.end());
    QzScene* oneAtATime = CreateQzScene("one at a time");
    // Starts with the same object as the other scene, because the member lists are compared from
    // index 0.
    oneAtATime->AddObjectToScene(before, 0);
    for (QzObject* o : objects) oneAtATime->AddObjectToScene(o, 1);
    together->AddObjectsToScene(objects.data(), static_cast<int>(objects.size()), 1);

    EXPECT_EQ(Members(together), Members(oneAtATime));
    // The record made before the growth must still point to the very same chunk, not to an equal
    // copy.
    EXPECT_EQ(together->GetObjectInitialValue(before), value);
    // Starts at 1 because index 0 is the object added before, the only one with an initial value.
    for (int i = 1; i < together->GetObjectCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together->GetObjectInitialValue(i), nullptr);
        EXPECT_EQ(together->GetObjectLastTimeValue(i), nullptr);
        EXPECT_EQ(together->GetObjectFlags(i), QZ_SCENEOBJECT_ACTIVATE_AT_START);
    }
}

// Objects and places added to a level together join it as AddObject and
// AddPlace one at a time do: the places among the level's places and in
// it, the other objects among its objects, and the level scene's members in
// the same order with the same counts.
TEST(LevelGroups, ObjectsAndPlacesAddedTogetherJoinALevelAsOneAtATime) {
    // Called once per level, so neither level takes objects from the other. The names repeat,
    // which is what lets the two scenes' member lists be compared.
    auto build = [] {
        QzPlace* place = CreateQzPlace("place");
        QzTargetCamera* camera = CreateQzTargetCamera("camera");
        Qz3dEntity* aimed = NewEntity("aimed at");
        camera->SetTarget(aimed);
        place->AddEntity(camera);
        QzGroup* group = GroupOf("group", {place, camera});
        return std::vector<QzObject*>{aimed, group, place, camera, CreateQzPlace("empty place")};
    };
    QzLevel* oneAtATime = CreateQzLevel("one at a time");
    oneAtATime->CreateLevelScene();
    for (QzObject* o : build()) {
        // The caller has to sort places from other objects here, which the joint call does by
        // itself from one mixed list.
        if (o->GetClassID() == QZCID_PLACE)
            oneAtATime->AddPlace(static_cast<QzPlace*>(o));
        else
            oneAtATime->AddObject(o);
    }
    QzLevel* together = CreateQzLevel("together");
    together->CreateLevelScene();
    const std::vector<QzObject*> objects = build();
    together->AddObjectsAndPlaces(objects.data(), static_cast<int>(objects.size()));
    EXPECT_EQ(Members(together->GetLevelScene()), Members(oneAtATime->GetLevelScene()));
    ASSERT_EQ(together->GetPlaceCount(), 2);
    // Of the list aimed, group, place, camera, empty place, the entries 2 and 4 are places and 0,
    // 1 and 3 are objects. Both kinds keep their relative order.
    EXPECT_EQ(together->GetPlace(0), objects[2]);
    EXPECT_EQ(together->GetPlace(1), objects[4]);
    EXPECT_EQ(together->GetPlace(0)->GetLevel(), together);
    EXPECT_EQ(together->GetPlace(1)->GetLevel(), together);
    ASSERT_EQ(together->GetObjectCount(), 3);
    EXPECT_EQ(together->GetObjectA(0), objects[0]);
    EXPECT_EQ(together->GetObjectA(1), objects[1]);
    EXPECT_EQ(together->GetObjectA(2), objects[3]);
}

TEST(LevelGroups, ChunkRoundTripRestoresMembersOnBothSides) {
    QzGroup* g = CreateQzGroup("G");
    auto* a = new Thing("A");
    auto* b = new Thing("B");
    g->AddObject(a);
    g->AddObject(b);
    QzStateChunk* c = g->SaveState(0xFFFFFFFF);
    ASSERT_NE(c, nullptr);
    // Emptying the group first makes sure that the members found afterwards come from the chunk.
    g->Clear();
    ASSERT_EQ(g->ReadState(c), QZ_OK);
    ASSERT_EQ(g->GetObjectCount(), 2);
    EXPECT_EQ(g->GetObjectA(0), a);
    // Reading the chunk must also restore the member's own record of the group, not just the
    // group's list.
    EXPECT_EQ(b->IsInGroup(g), 1);
    DeleteQzStateChunk(c);
    // A save with no flags still returns a chunk that can be read, but seeking 0xFFFFF in it finds
    // nothing and answers 0.
    QzStateChunk* none = g->SaveState(0);
    c = none;
    none->StartRead();
    EXPECT_EQ(none->SeekIdentifier(0xFFFFF), 0);
    DeleteQzStateChunk(none);
    EXPECT_EQ(g->ReadState(nullptr), QZERR_INVALIDPARAMETER);
}

// ---- places ----

TEST(LevelPlaces, EmptyPlaceKeepsTheInvertedBox) {
    QzPlace* p = CreateQzPlace("P");
    p->AddEntity(NewEntity("E"));  // no bounding box answered
    p->ComputeBoundingBox();
    WyBbox box;
    p->GetCurrentBoundingBox(&box);
    // Max lies below Min, so the box holds no point and the first real extent would replace both:
    // for a value of 5, max(-1000000, 5) and min(1000000, 5) are both 5.
    for (float v : {box.Max.x, box.Max.y, box.Max.z}) EXPECT_EQ(v, -1000000.0f);
    for (float v : {box.Min.x, box.Min.y, box.Min.z}) EXPECT_EQ(v, 1000000.0f);
}

TEST(LevelPlaces, ANewPlaceRunsAheadOfPlainObjects) {
    QzPlace* place = CreateQzPlace("P");
    QzBeObject* plain = CreateQzBeObject("O");
    EXPECT_EQ(place->GetPriority(), 20000);
    // A negative result puts the first argument ahead, so a list sorted with this comparison has
    // the place before the plain object.
    EXPECT_LT(CompareBeObjectPriority(place, plain), 0) << "higher priority sorts first";
}

TEST(LevelPlaces, EntitiesFollowThePlaceIntoScenes) {
    QzLevel* level = CreateQzLevel("L");
    // A current level is set so that an entity sent to its scene by mistake would be noticed
    // below.
    QzSetCurrentLevel(level);
    QzPlace* p = CreateQzPlace("P");
    level->AddPlace(p);
    QzScene* other = CreateQzScene("O");
    other->AddObjectToScene(p, 0);
    Qz3dEntity* e = NewEntity("E");
    p->AddEntity(Entity(e));
    // Joins the other scene, not the current level's level scene.
    EXPECT_EQ(other->IsObjectHere(e), 1);
    EXPECT_EQ(level->GetLevelScene()->IsObjectHere(e), 0);
    EXPECT_EQ(p->GetEntityCount(), 1);
    // Adding the same entity again changes nothing, so the count stays 1.
    p->AddEntity(Entity(e));
    EXPECT_EQ(p->GetEntityCount(), 1);
    // Adding the place later brings its entities whatever the dependencies.
    QzScene* third = CreateQzScene("T");
    third->AddObjectToScene(p, 0);
    EXPECT_EQ(third->IsObjectHere(e), 1);
    // One removal takes the entity out of both scenes it had followed the place into.
    p->RemoveEntity(Entity(e));
    EXPECT_EQ(other->IsObjectHere(e), 0);
    EXPECT_EQ(third->IsObjectHere(e), 0);
    EXPECT_EQ(p->GetEntity(0), nullptr);
    // The current level is shared state, so it is reset to keep this level out of later tests.
    QzSetCurrentLevel(nullptr);
}

TEST(LevelPlaces, DeletionClearsLevelCameraAndEntity) {
    QzLevel* level = CreateQzLevel("L");
    QzPlace* p = CreateQzPlace("P");
    // Deleting a camera reaches every entity, so it must be a real one.
    QzCamera* camera = CreateQzCamera("C");
    Qz3dEntity* e = NewEntity("E");
    p->SetLevel(level);
    p->SetDefaultCamera(camera);
    p->AddEntity(Entity(e));
    EXPECT_EQ(QzIsObjectUsed(p, e), 1);
    QzDestroyObject(camera);
    QzDestroyObject(e);
    // The place must drop its pointers to the destroyed camera and entity, while the level, which
    // was not destroyed, stays set.
    EXPECT_EQ(p->GetDefaultCamera(), nullptr);
    EXPECT_EQ(p->GetEntityCount(), 0);
    EXPECT_EQ(p->GetLevel(), level);
}

TEST(LevelPlaces, MemorySizeCountsEntitiesAndMembers) {
    // Same name length as the plain object, so only the own fields differ.
    const int plain = QzGetObjectSize(CreateQzBeObject(const_cast<char*>("X")));
    QzPlace* place = CreateQzPlace("P");
    QzGroup* group = CreateQzGroup("G");
    // Written as exact differences from a plain object, so a change in what either class counts
    // for itself breaks the test.
    EXPECT_EQ(QzGetObjectSize(place), plain + 52);
    EXPECT_EQ(QzGetObjectSize(group), plain + 28);
    for (int i = 0; i < 2; ++i) {
        place->AddEntity(NewEntity("E"));
        group->AddObject(CreateQzBeObject(const_cast<char*>("M")));
    }
    // Each entity or member adds 12, so two of them bring the place to plain + 76 and the group to
    // plain + 52.
    EXPECT_EQ(QzGetObjectSize(place), plain + 52 + 2 * 12);
    EXPECT_EQ(QzGetObjectSize(group), plain + 28 + 2 * 12);
}

TEST(LevelPlaces, StateChunkRestoresEntitiesCameraAndLevel) {
    QzLevel* level = CreateQzLevel("L");
    QzPlace* p = CreateQzPlace("P");
    Qz3dEntity* e = NewEntity("E");
    QzCamera* camera = CreateQzCamera("C");
    p->AddEntity(Entity(e));
    p->SetLevel(level);
    p->SetDefaultCamera(camera);
    p->SetPriority(123);
    // 0xE000 is 0x2000 + 0x4000 + 0x8000, the three identifiers looked for one by one further
    // down.
    QzStateChunk* c = p->SaveState(0xE000);
    // Reading into a second, fresh place shows that the values come from the chunk. The pointers
    // match because the objects saved are still alive.
    QzPlace* r = CreateQzPlace("R");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetEntityObject(0), e);
    EXPECT_EQ(r->GetLevel(), level);
    EXPECT_EQ(r->GetDefaultCamera(), camera);
    DeleteQzStateChunk(c);
    // Only the parts asked for are written.
    c = p->SaveState(0x2000);
    c->StartRead();
    // The missing identifier is sought first, which also shows that a failed seek does not hinder
    // the next one.
    EXPECT_EQ(c->SeekIdentifier(0x4000), 0);
    EXPECT_EQ(c->SeekIdentifier(0x2000), 1);
    DeleteQzStateChunk(c);
    // The level goes under identifier 0x8000.
    c = p->SaveState(0x8000);
    c->StartRead();
    // Must succeed before going on, as the object id is read from the position that the seek
    // found.
    ASSERT_EQ(c->SeekIdentifier(0x8000), 1);
    EXPECT_EQ(c->ReadObjectID(), level->GetID());
    DeleteQzStateChunk(c);
}

TEST(LevelPlaces, CopyIsANewEmptyPlaceAndExactClassTargetIsRefused) {
    QzPlace* p = CreateQzPlace("P");
    p->AddEntity(NewEntity("E"));
    QzObject* copy = nullptr;
    ASSERT_EQ(p->CreateCopy(const_cast<char*>("P2"), &copy), QZ_OK);
    // The entity stays with the source place and is neither shared nor duplicated.
    EXPECT_EQ(static_cast<QzPlace*>(copy)->GetEntityCount(), 0);
    // Unlike the null target above, this one already points to a place, the exact class of the
    // source, and the copy refuses to write into it.
    QzObject* same = CreateQzPlace("Same");
    EXPECT_EQ(p->CreateCopy(nullptr, &same), QZERR_INVALIDPARAMETER);
}

// A copy through a context: the caller's callback hears of a place copied,
// and a target the copy refuses is left to its owner.
TEST(LevelPlaces, ContextCopiesCallTheCallbackAndKeepARefusedTarget) {
    QzPlace* p = CreateQzPlace("P");
    struct Heard {
        QzObject* source = nullptr;
        int calls = 0;
    } heard;
    QzObject* copy = nullptr;
    QzCopyContext context;
    context.target = &copy;
    context.userData = &heard;
    // The function captures nothing and reaches the counters through the user pointer set above.
    context.callback = [](QzObject* source, std::uint32_t*, std::uint32_t*, void* user) {
        auto* h = static_cast<Heard*>(user);
        h->source = source;
        ++h->calls;
    };
    ASSERT_EQ(p->Copy(&context), QZ_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), QZCID_PLACE);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.source, p);

    QzObject* other = CreateQzBeObject(const_cast<char*>("other"));
    // The id is noted beforehand, so the later lookup can tell whether the object still exists
    // without touching it.
    const QZ_ID otherId = other->GetID();
    QzObject* target = other;
    context.target = &target;
    // The context is used again with its callback and counters in place, so the count staying at 1
    // shows that a refused copy does not call back.
    EXPECT_NE(p->Copy(&context), QZ_OK);
    EXPECT_EQ(QzGetObject(otherId), other) << "not the copy's to destroy";
    EXPECT_EQ(target, other);
    EXPECT_EQ(heard.calls, 1);
}

}  // namespace
