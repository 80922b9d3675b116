// Deletions reach the objects whose class acts on them, in id order, as a
// walk over every object would reach them; and look-ups by name and class
// among same-named objects of other classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "kernel_fixtures.h"

namespace deletenotify {

// One deletion as a listener saw it: the listener's place in the scene,
// the deleted object's place, the class the notification named, and
// whether the listener's class acts on it.
using Seen = std::tuple<int, int, int, bool>;

struct Scene;

// Records each deletion it hears; may act on the scene while it hears one.
class Listener : public QzObject {
public:
    Listener(Scene& scene, QZ_CLASSID cid) : QzObject(nullptr), scene_(scene), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }
    int Notify(int kind, QZ_ID id, int arg) override;
    // Whether the class acts on deletions of `cid`: what it declares for
    // built-in classes, always beyond them.
    bool Acts(QZ_CLASSID cid) const { return cid > QZCID_LASTBUILTIN || ActsOn(cid); }
    virtual bool ActsOn(QZ_CLASSID) const { return true; }
    // Whether it acts on the deletion of `id`, of class `cid`.
    virtual bool ActsOnDeletion(QZ_ID, QZ_CLASSID cid) const { return Acts(cid); }
    std::function<void()> onDelete;

private:
    Scene& scene_;
    QZ_CLASSID cid_;
};

class ActsOnGroups : public Listener {
public:
    using Listener::Listener;
    bool ActsOn(QZ_CLASSID cid) const override { return cid == QZCID_GROUP; }
};

class ActsOnNothing : public Listener {
public:
    using Listener::Listener;
    bool ActsOn(QZ_CLASSID) const override { return false; }
};

// Acts on the deletions of the ids it holds, and of itself, whatever their
// class, noting each id as it takes it.
class ActsOnWhatItHolds : public Listener {
public:
    using Listener::Listener;
    void Hold(QZ_ID id) {
        held_.push_back(id);
        QzNoteHeld(GetID(), id);
    }
    // Deletions of classes beyond the built-in ones go to every object.
    bool ActsOnDeletion(QZ_ID id, QZ_CLASSID cid) const override {
        return cid > QZCID_LASTBUILTIN || id == GetID() || std::find(held_.begin(), held_.end(), id) != held_.end();
    }

private:
    std::vector<QZ_ID> held_;
};

const bool kGroupsDeclared = QzDeclareDeleteReactions(typeid(ActsOnGroups), {QZCID_GROUP});
const bool kHoldersDeclared = QzDeclareDeleteReactionsByHolding(typeid(ActsOnWhatItHolds));
const bool kNothingDeclared = QzDeclareDeleteReactions(typeid(ActsOnNothing), {});

// Objects made in one order, known by their place in it, so that two runs
// compare whatever ids they got.
struct Scene {
    std::vector<QZ_ID> ids;
    std::vector<Seen> seen;

    ~Scene() {
        for (QZ_ID id : ids) QzDeleteObject(id);
    }
    template <class T>
    T* Add(QZ_CLASSID cid) {
        T* o = new T(*this, cid);
        ids.push_back(o->GetID());
        return o;
    }
    QzObject* AddPlain(QzObject* o) {
        ids.push_back(o->GetID());
        return o;
    }
    int PlaceOf(QZ_ID id) const {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return static_cast<int>(i);
        return -1;
    }
    Listener* At(int place) { return dynamic_cast<Listener*>(QzGetObject(ids[place])); }
};

int Listener::Notify(int kind, QZ_ID id, int arg) {
    if (kind == QZNOTIFY_DELETE) {
        scene_.seen.emplace_back(scene_.PlaceOf(GetID()), scene_.PlaceOf(id), arg, ActsOnDeletion(id, arg));
        if (onDelete) onDelete();
    }
    return QzObject::Notify(kind, id, arg);
}

// Listeners of every kind interleaved with engine objects, then listeners
// acting on what they hold, then the objects to delete, one of each class
// of `victims`, and a last listener. Of those acting on what they hold, the
// first holds every victim, the second a plain object, the third both.
void Build(Scene& s, const std::vector<QZ_CLASSID>& victims) {
    for (int round = 0; round < 3; ++round) {
        s.Add<Listener>(QZCID_OBJECT);
        s.Add<ActsOnGroups>(QZCID_BEOBJECT);
        s.Add<ActsOnNothing>(QZCID_OBJECT);
        s.AddPlain(CreateQzObject(nullptr));
        s.AddPlain(CreateQzBeObject(nullptr));
        s.Add<ActsOnGroups>(QZCID_OBJECT);
    }
    std::vector<ActsOnWhatItHolds*> holders;
    for (int i = 0; i < 3; ++i) holders.push_back(s.Add<ActsOnWhatItHolds>(QZCID_OBJECT));
    holders[1]->Hold(s.ids[3]);
    for (QZ_CLASSID cid : victims) {
        s.AddPlain(new kerneltest::TestObject(cid));
        for (ActsOnWhatItHolds* h : {holders[2], holders[0]}) h->Hold(s.ids.back());
    }
    holders[2]->Hold(s.ids[3]);
    s.Add<Listener>(QZCID_OBJECT);
}

// The deletions heard by listeners acting on them, in order, from the
// `from`th on.
std::vector<Seen> Acting(const std::vector<Seen>& seen, std::size_t from = 0) {
    std::vector<Seen> acting;
    for (std::size_t i = from; i < seen.size(); ++i)
        if (std::get<3>(seen[i])) acting.push_back(seen[i]);
    return acting;
}

// Each deletion through the engine against the walk over every object.
std::vector<Seen> Reference(Scene& s, int victim) {
    s.seen.clear();
    const QZ_ID id = s.ids[victim];
    QzGetObjectManager()->NotifyDeleteFrom(0, id, QzGetObject(id)->GetClassID(), nullptr);
    return s.seen;
}

class DeleteNotify : public ::testing::TestWithParam<QZ_CLASSID> {};

TEST_P(DeleteNotify, ReachesTheActingObjectsAsTheWholeWalkDoes) {
    const QZ_CLASSID victimClass = GetParam();
    Scene s;
    Build(s, {victimClass});
    const int victim = static_cast<int>(s.ids.size()) - 2;
    const std::vector<Seen> whole = Reference(s, victim);
    ASSERT_FALSE(whole.empty());

    s.seen.clear();
    ASSERT_EQ(QzDestroyObject(s.ids[victim]), QZ_OK);
    EXPECT_EQ(QzGetObject(s.ids[victim]), nullptr);
    EXPECT_EQ(s.seen, Acting(whole));
    for (const auto& [listener, deleted, cid, acts] : s.seen) {
        EXPECT_EQ(deleted, victim);
        EXPECT_EQ(cid, victimClass);
    }
}

// Built-in classes some listener acts on and some not, and one beyond them.
INSTANTIATE_TEST_SUITE_P(DeletedClasses, DeleteNotify,
                         ::testing::Values(QZCID_GROUP, QZCID_OBJECT, QZCID_BEHAVIOR, QZCID_MESH, QZCID_PARAMETEROUT,
                                           QZCID_LASTBUILTIN + 7));

// The same deletion twice, once walking every object and once through the
// engine, with `act` arming listeners of each run. Once the deleted object
// is gone, after the `goneAfter`th notice, every listener hears the rest.
void CompareRuns(const std::function<void(Scene&)>& act, std::size_t goneAfter = SIZE_MAX) {
    std::vector<Seen> runs[2];
    for (int run = 0; run < 2; ++run) {
        Scene s;
        Build(s, {QZCID_GROUP});
        act(s);
        const int victim = static_cast<int>(s.ids.size()) - 2;
        if (run == 0) {
            Reference(s, victim);
            QzDeleteObject(s.ids[victim]);
            const std::size_t split = std::min(goneAfter, s.seen.size());
            runs[run] = Acting(std::vector<Seen>(s.seen.begin(), s.seen.begin() + split));
            runs[run].insert(runs[run].end(), s.seen.begin() + split, s.seen.end());
        } else {
            s.seen.clear();
            QzDestroyObject(s.ids[victim]);
            runs[run] = s.seen;
        }
    }
    EXPECT_EQ(runs[1], runs[0]);
}

// An object array held by an object notes it as the holder of each id it
// takes, at whichever end or place: the holder hears that id's deletion.
TEST(DeleteNotifyHeld, AnArrayNotesItsHolderWhereverItTakesAnId) {
    const std::vector<std::pair<const char*, void (*)(QzObjectArray&, QzObject*)>> insertions = {
        {"front", [](QzObjectArray& a, QzObject* o) { a.InsertFront(o); }},
        {"front by id", [](QzObjectArray& a, QzObject* o) { a.InsertFrontNoCheck(o->GetID()); }},
        {"rear", [](QzObjectArray& a, QzObject* o) { a.InsertRear(o); }},
        {"rear by id", [](QzObjectArray& a, QzObject* o) { a.InsertRearNoCheck(o->GetID()); }},
        {"before the first",
         [](QzObjectArray& a, QzObject* o) {
             a.PositionSeek(0);
             a.InsertAt(o);
         }},
    };
    for (const auto& [name, insert] : insertions) {
        SCOPED_TRACE(name);
        Scene s;
        ActsOnWhatItHolds* holder = s.Add<ActsOnWhatItHolds>(QZCID_OBJECT);
        QzObjectArray list;
        list.HeldBy(holder->GetID());
        list.InsertRear(s.AddPlain(CreateQzObject(nullptr)));
        QzObject* victim = s.AddPlain(new kerneltest::TestObject(QZCID_OBJECT));
        insert(list, victim);
        const QZ_ID victimId = victim->GetID();
        s.seen.clear();
        ASSERT_EQ(QzDestroyObject(victimId), QZ_OK);
        EXPECT_EQ(std::count_if(s.seen.begin(), s.seen.end(),
                                [&](const Seen& seen) {
                                    return std::get<0>(seen) == s.PlaceOf(holder->GetID()) &&
                                           std::get<1>(seen) == s.PlaceOf(victimId);
                                }),
                  1);
    }
}

TEST(DeleteNotifyMidWalk, ObjectsMadeAndDestroyedWhileHearingBehaveAsInTheWholeWalk) {
    CompareRuns([](Scene& s) {
        // The second listener makes listeners after every id and destroys
        // one ahead of the walk and one behind it.
        Listener* maker = s.At(1);
        maker->onDelete = [&s, maker] {
            maker->onDelete = nullptr;
            s.Add<Listener>(QZCID_OBJECT);
            s.Add<ActsOnGroups>(QZCID_OBJECT);
            s.Add<ActsOnNothing>(QZCID_OBJECT);
            QzDestroyObject(s.ids[7]);
            QzDestroyObject(s.ids[0]);
        };
    });
}

TEST(DeleteNotifyMidWalk, AHolderMadeWhileHearingIsReachedAsInTheWholeWalk) {
    CompareRuns([](Scene& s) {
        // The first listener makes one listener acting on what it holds,
        // which takes the victim, and another one that does not.
        const QZ_ID victim = s.ids[s.ids.size() - 2];
        Listener* maker = s.At(0);
        maker->onDelete = [&s, maker, victim] {
            // Read before the function that holds them goes.
            Scene& scene = s;
            const QZ_ID held = victim;
            maker->onDelete = nullptr;
            scene.Add<ActsOnWhatItHolds>(QZCID_OBJECT)->Hold(held);
            scene.Add<ActsOnWhatItHolds>(QZCID_OBJECT);
            // Until then an object still being made hears every deletion.
            QzGetObjectsCountByClassID(QZCID_OBJECT);
        };
    });
}

// Notices before the killer's (place 6): places 0, 1 and 5 act on groups;
// the killer's own is the fourth.
constexpr std::size_t kKillerNotice = 4;

TEST(DeleteNotifyMidWalk, AfterTheDeletedObjectIsGoneEveryLaterObjectHears) {
    CompareRuns(
        [](Scene& s) {
            Listener* killer = s.At(6);
            killer->onDelete = [&s, killer] {
                killer->onDelete = nullptr;
                QzDeleteObject(s.ids[s.ids.size() - 2]);
            };
        },
        kKillerNotice);
}

TEST(DeleteNotifyMidWalk, AFreedIdTakenBehindTheWalkIsNotVisited) {
    CompareRuns([](Scene& s) {
        Listener* reuser = s.At(8);
        reuser->onDelete = [&s, reuser] {
            reuser->onDelete = nullptr;
            QzDestroyObjectAndFreeID(s.ids[2]);
            s.ids[2] = s.Add<Listener>(QZCID_OBJECT)->GetID();
            s.ids.pop_back();
        };
    });
}

// ---------------------------------------------------------------- names

TEST(NameAndClass, FindsEachDerivedObjectInIdOrderAmongOtherClasses) {
    std::vector<QzObject*> made;
    const QZ_CLASSID classes[] = {QZCID_MESH, QZCID_3DENTITY, QZCID_PATCHMESH, QZCID_3DOBJECT, QZCID_MESH, QZCID_LIGHT};
    for (int round = 0; round < 4; ++round)
        for (QZ_CLASSID cid : classes) made.push_back(new kerneltest::TestObject(cid, "same"));
    QzObject* other = new kerneltest::TestObject(QZCID_MESH, "other");
    // Renamed into and out of the name: the index follows both.
    made[3]->SetName("gone");
    other->SetName("same");
    made.push_back(other);

    const QZ_CLASSID wanted[] = {QZCID_MESH, QZCID_3DENTITY, QZCID_LIGHT, QZCID_BEOBJECT, QZCID_TEXTURE, 200};
    for (QZ_CLASSID cid : wanted) {
        std::vector<QzObject*> expected;
        for (QzObject* o : made)
            if (o->GetName() && std::string(o->GetName()) == "same" && QzIsChildClassOf(o, cid)) expected.push_back(o);
        std::vector<QzObject*> found;
        for (QzObject* o = QzGetObjectByName("same", cid, nullptr); o; o = QzGetObjectByName("same", cid, o))
            found.push_back(o);
        EXPECT_EQ(found, expected) << "class " << cid;
    }
    // Resuming after an object of another class, and after one no longer alive.
    EXPECT_EQ(QzGetObjectByName("same", QZCID_3DENTITY, made[0]), made[1]);
    EXPECT_EQ(QzGetObjectByName("same", QZCID_MESH, made[1]), made[2]);
    QzObject* dead = made[6];
    QzDestroyObject(dead);
    made.erase(made.begin() + 6);
    EXPECT_EQ(QzGetObjectByName("same", QZCID_MESH, dead), nullptr);
    EXPECT_EQ(QzGetObjectByName(nullptr, QZCID_MESH, nullptr), nullptr);
    for (QzObject* o : made) QzDestroyObject(o);
}

TEST(NameAndClass, AnObjectStillBeingMadeIsFoundByTheClassItHasSoFar) {
    QzObject* mesh = new kerneltest::TestObject(QZCID_MESH, "fresh");
    // Not yet in its class list: no other object was made or listed since.
    EXPECT_EQ(QzGetObjectByName("fresh", QZCID_MESH, nullptr), mesh);
    EXPECT_EQ(QzGetObjectByName("fresh", QZCID_TEXTURE, nullptr), nullptr);
    QzDestroyObject(mesh);
}

}  // namespace deletenotify
