// Moveables (hierarchy, matrices, boxes, frustum, rays) and scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "Wy3DApi.h"
#include "WyArray.h"
#include "device/WyDevice.h"
#include "objects/WyMoveable.h"

namespace {

class Wy3DScene : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr)); }
    void TearDown() override { Wy3DDeleteAllObjects(0); }
    static WyObject* Create(uint32_t id, const char* name = nullptr) {
        return static_cast<WyObject*>(Wy3DCreateObject(id, name));
    }
    static WyMoveable* Moveable(const char* name) { return static_cast<WyMoveable*>(Create(0x201, name)); }
    // A turn about a slanted axis and a move, so that no product of two
    // comes out exact by chance.
    static WyMatrix Turn(float angle, float x) {
        WyMatrix m;
        Wy3DMatrixFromRotation(m, Normalize(WyVector(1, 2, 3)), angle);
        m.SetRow(3, WyVector(x, 0.5f * x, -x));
        return m;
    }
    static WyMatrix Translation(float x, float y, float z) {
        WyMatrix m;
        m.SetRow(3, WyVector(x, y, z));
        return m;
    }
    // A 3D sprite in mode 3, 2 by 1 either side of its middle, moved to
    // x = 10; its description is given back in *desc when asked for.
    static WyObject* SpriteAt10(WySprite3DDesc* desc = nullptr) {
        WyObject* s = Create(0x20201, "s");
        WySprite3DDesc d{};
        WySprite3D_GetSpriteDesc(s, &d);
        d.Mode = 3;
        d.HalfWidth = 2, d.HalfHeight = 1;
        WySprite3D_SetSpriteDesc(s, &d);
        WyMatrix t = Translation(10, 0, 0);
        WyMoveable_SetWorldMatrix(s, &t, 0);
        if (desc) *desc = d;
        return s;
    }
    // A mesh of triangles given as 3 vertices each, with their face normals.
    static WyObject* Triangles(const std::vector<WyVector>& pts) {
        WyObject* mesh = Create(0x101, "tris");
        const int n = static_cast<int>(pts.size());
        WyMesh_SetVertexCount(mesh, n);
        WyMesh_SetFaceCount(mesh, n / 3);
        int stride;
        auto* v = static_cast<WyVertex*>(WyMesh_GetPositionsPtr(mesh, &stride));
        WyFace* f = WyMesh_GetFacesPtr(mesh);
        for (int i = 0; i < n; ++i) {
            v[i].Position = pts[i];
            v[i].U = float(i);
        }
        for (int t = 0; t < n / 3; ++t) {
            for (int k = 0; k < 3; ++k) f[t].V[k] = static_cast<uint16_t>(3 * t + k);
            f[t].Normal = Normalize(CrossProduct(pts[3 * t + 1] - pts[3 * t], pts[3 * t + 2] - pts[3 * t]));
        }
        return mesh;
    }
};

TEST_F(Wy3DScene, ParentCyclesAreRefused) {
    WyObject* a = Create(0x201, "a");
    WyObject* b = Create(0x201, "b");
    WyObject* c = Create(0x201, "c");
    ASSERT_EQ(1, WyMoveable_AddChild(a, b, 0));
    ASSERT_EQ(1, WyMoveable_SetParent(c, b, 0));
    EXPECT_EQ(0, WyMoveable_SetParent(a, b, 1));
    EXPECT_EQ(0, WyMoveable_SetParent(a, c, 1));
    EXPECT_EQ(0, WyMoveable_AddChild(c, a, 1));
    EXPECT_EQ(0, WyMoveable_SetParent(a, a, 1));
    EXPECT_EQ(1, WyMoveable_SetParent(b, a, 1));  // already its parent
    EXPECT_EQ(nullptr, WyMoveable_GetParent(a));
    EXPECT_EQ(a, WyMoveable_GetParent(b));
    EXPECT_EQ(1, WyMoveable_GetChildrenCount(a));
    EXPECT_EQ(b, WyMoveable_GetChild(a, 0));
    EXPECT_EQ(nullptr, WyMoveable_GetChild(a, 1));
}

TEST_F(Wy3DScene, ChildWorldIsParentAfterLocal) {
    WyObject* parent = Create(0x201, "p");
    WyObject* child = Create(0x201, "c");
    WyMatrix p;
    Wy3DMatrixFromRotation(p, WyVector(0, 0, 1), 1.5707964f);
    p.SetRow(3, WyVector(10, 0, 0));
    WyMoveable_SetWorldMatrix(parent, &p, 0);
    WyMatrix local = Translation(1, 0, 0);
    WyMoveable_SetLocalMatrix(child, &local, 0);
    ASSERT_EQ(1, WyMoveable_AddChild(parent, child, 0));
    WyMatrix world;
    WyMoveable_GetWorldMatrix(child, &world);
    // (1, 0, 0) turned a quarter about z is (0, 1, 0), then moved by (10, 0, 0).
    EXPECT_NEAR(10.0f, world[3][0], 1e-5);
    EXPECT_NEAR(1.0f, world[3][1], 1e-5);
    WyMatrix keptLocal;
    WyMoveable_GetLocalMatrix(child, &keptLocal);
    EXPECT_EQ(local, keptLocal);
    // Keep-world: the child stays where it is.
    WyObject* other = Create(0x201, "o");
    WyMatrix o = Translation(0, 0, 5);
    WyMoveable_SetWorldMatrix(other, &o, 0);
    ASSERT_EQ(1, WyMoveable_SetParent(child, other, 1));
    WyMoveable_GetWorldMatrix(child, &world);
    EXPECT_NEAR(10.0f, world[3][0], 1e-5);
    WyMoveable_GetLocalMatrix(child, &keptLocal);
    EXPECT_NEAR(-5.0f, keptLocal[3][2], 1e-5);
    // Moving the parent moves the child.
    o = Translation(0, 0, 6);
    WyMoveable_SetWorldMatrix(other, &o, 0);
    WyMoveable_GetWorldMatrix(child, &world);
    EXPECT_NEAR(1.0f, world[3][2], 1e-5);
}

// Leaving a parent: with keep world the moveable stays in place and its
// local becomes that place; without, both matrices stay as they were, and
// the world position read back is the one it had under the parent.
TEST_F(Wy3DScene, LeavingTheParentKeepsTheWorldPosition) {
    for (int keepWorld : {0, 1}) {
        WyMoveable* parent = Moveable("p");
        WyMoveable* child = Moveable("c");
        WyMatrix p = Turn(0.7f, 4.0f), local = Translation(1, 2, 3);
        WyMoveable_SetWorldMatrix(parent, &p, 0);
        WyMoveable_SetLocalMatrix(child, &local, 0);
        ASSERT_EQ(1, WyMoveable_AddChild(parent, child, 0));
        WyMatrix before;
        WyMoveable_GetWorldMatrix(child, &before);
        ASSERT_EQ(1, WyMoveable_SetParent(child, nullptr, keepWorld));
        WyVector position;
        child->GetPosition(&position, nullptr);
        EXPECT_EQ(before.GetRow(3), position) << keepWorld;
        WyMatrix world, after;
        WyMoveable_GetWorldMatrix(child, &world);
        EXPECT_EQ(before, world) << keepWorld;
        WyMoveable_GetLocalMatrix(child, &after);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR((keepWorld ? before : local)[r][c], after[r][c], 1e-5) << keepWorld;
    }
}

// A child's world is made again from its parent's world and its local after
// every path that changes either, also when the walk that reaches it keeps
// its parent's world and only works out the parent's local again.
TEST_F(Wy3DScene, ChildWorldFollowsEveryChangeOfItsParentOrLocal) {
    auto madeFromParent = [](WyMoveable* m) {
        WyMatrix w;
        Wy3DMultiplyMatrix(w, m->parent->world, m->local);
        return w;
    };
    // g holds p, which holds c: the character, its root and a part.
    WyMoveable* g = Moveable("g");
    WyMoveable* p = Moveable("p");
    WyMoveable* c = Moveable("c");
    g->SetWorldMatrix(Turn(0.2f, 1.0f), 0);
    ASSERT_EQ(1, g->AddChild(p, 0));
    ASSERT_EQ(1, p->AddChild(c, 0));
    p->SetLocalMatrix(Turn(0.7f, 2.0f), 0);
    c->SetLocalMatrix(Turn(1.1f, 3.0f), 0);
    ASSERT_EQ(madeFromParent(c), c->world);

    struct Case {
        const char* change;
        std::function<WyMoveable*()> apply;  // answers the child to check
    } const cases[] = {
        {"local set while deferred, then the grandparent moved keeping its children",
         [&] {
             c->flags |= WYMOVEABLE_LOCALONLY;
             c->SetLocalMatrix(Turn(1.3f, 4.0f), 0);
             c->flags &= ~WYMOVEABLE_LOCALONLY;
             g->SetWorldMatrix(Turn(0.25f, 1.5f), 1);
             return c;
         }},
        {"world set, then the grandparent moved keeping its children",
         [&] {
             c->SetWorldMatrix(Turn(0.9f, 5.0f), 0);
             g->SetWorldMatrix(Turn(0.3f, 2.5f), 1);
             return c;
         }},
        {"scale set",
         [&] {
             const WyVector s(2.0f, 0.5f, 3.0f);
             c->SetScale(&s);
             return c;
         }},
        {"orientation set",
         [&] {
             const WyVector d(0, 0, 1), u(0, 1, 0), r(1, 0, 0);
             c->SetOrientation(&d, &u, &r, nullptr, 0);
             return c;
         }},
        {"moved under a parent whose world was written as often as the old one's",
         [&] {
             WyMoveable* first = Moveable("first");
             WyMoveable* second = Moveable("second");
             first->SetWorldMatrix(Turn(0.4f, 6.0f), 0);
             second->SetWorldMatrix(Turn(1.4f, 7.0f), 0);
             WyMoveable* child = Moveable("child");
             child->SetLocalMatrix(Turn(0.6f, 1.0f), 0);
             EXPECT_EQ(1, first->AddChild(child, 0));
             EXPECT_EQ(1, child->SetParent(second, 0));
             return child;
         }},
        {"parent copied over",
         [&] {
             WyMoveable* target = Moveable("target");
             WyMoveable* child = Moveable("child");
             target->SetWorldMatrix(Turn(0.8f, 8.0f), 0);
             child->SetLocalMatrix(Turn(0.5f, 1.0f), 0);
             EXPECT_EQ(1, target->AddChild(child, 0));
             WyObject* into = target;
             // The copy takes c's matrices and parent, keeping its world.
             EXPECT_EQ(1, c->Copy(&into, "copy", 0));
             EXPECT_EQ(p, target->parent);
             return child;
         }},
    };
    for (const Case& k : cases) {
        WyMoveable* child = k.apply();
        ASSERT_NE(nullptr, child->parent) << k.change;
        EXPECT_EQ(madeFromParent(child), child->world) << k.change;
    }
}

// The walk over a moveable's children follows the list as it changes: after
// each change, moving the parent moves exactly the children it has then.
TEST_F(Wy3DScene, MovingTheParentReachesTheChildrenItHasNow) {
    WyObject* parent = Create(0x201, "p");
    WyObject* kids[4] = {Create(0x201, "a"), Create(0x201, "b"), Create(0x201, "c"), Create(0x201, "d")};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(1, WyMoveable_AddChild(parent, kids[i], 0));
    auto worldX = [](WyObject* m) {
        WyMatrix w;
        WyMoveable_GetWorldMatrix(m, &w);
        return w[3][0];
    };
    struct Stage {
        const char* change;
        float parentX;
        float x[4];  // a negative figure: the child was destroyed
    } const stages[] = {
        {"none", 10.0f, {10.0f, 10.0f, 10.0f, 0.0f}},
        {"add d", 20.0f, {20.0f, 20.0f, 20.0f, 20.0f}},
        {"remove b", 30.0f, {30.0f, 20.0f, 30.0f, 30.0f}},
        {"destroy c", 40.0f, {40.0f, 20.0f, -1.0f, 40.0f}},
    };
    for (const Stage& stage : stages) {
        const std::string change = stage.change;
        if (change == "add d") {
            ASSERT_EQ(1, WyMoveable_AddChild(parent, kids[3], 0));
        }
        if (change == "remove b") {
            ASSERT_EQ(1, WyMoveable_RemoveChild(parent, kids[1]));
        }
        if (change == "destroy c") {
            ASSERT_EQ(1, Wy3DDeleteObject(kids[2]));
        }
        WyMatrix at = Translation(stage.parentX, 0, 0);
        WyMoveable_SetLocalMatrix(parent, &at, 0);
        for (int i = 0; i < 4; ++i) {
            if (stage.x[i] >= 0.0f) {
                EXPECT_NEAR(stage.x[i], worldX(kids[i]), 1e-5) << stage.change << " child " << i;
            }
        }
    }
}

// Moving a hierarchy onto one of its children in one walk leaves every
// matrix as the two moves one after another do, after each change of the
// hierarchy made between two walks: a part added under a part or under a
// leaf, a part destroyed, a branch brought in from outside, one taken out.
TEST_F(Wy3DScene, MovingOntoAChildFollowsEveryChangeOfTheHierarchy) {
    // Two equal hierarchies: a top, its root and parts; the first moved by
    // the one walk, the second by the two moves.
    struct Twin {
        WyMoveable* top;
        WyMoveable* root;
        std::vector<WyMoveable*> parts;
    } twins[2];
    for (Twin& t : twins) {
        t.top = Moveable("top");
        t.root = Moveable("root");
        t.top->SetWorldMatrix(Turn(0.2f, 1.0f), 0);
        EXPECT_EQ(1, t.top->AddChild(t.root, 0));
        t.root->SetLocalMatrix(Turn(0.7f, 2.0f), 0);
        for (int i = 0; i < 3; ++i) {
            t.parts.push_back(Moveable("part"));
            t.parts.back()->SetLocalMatrix(Turn(0.3f * static_cast<float>(i + 1), 1.0f + static_cast<float>(i)), 0);
            EXPECT_EQ(1, t.root->AddChild(t.parts.back(), 0));
        }
    }
    auto add = [&](Twin& t, WyMoveable* under, float angle) {
        t.parts.push_back(Moveable("added"));
        t.parts.back()->SetLocalMatrix(Turn(angle, 2.5f), 0);
        EXPECT_EQ(1, under->AddChild(t.parts.back(), 0));
    };
    struct Change {
        const char* what;
        std::function<void(Twin&)> apply;
    } const changes[] = {
        {"none", [](Twin&) {}},
        {"a part added under the root", [&](Twin& t) { add(t, t.root, 0.9f); }},
        {"a part added under a leaf", [&](Twin& t) { add(t, t.parts[0], 1.2f); }},
        {"a part destroyed",
         [&](Twin& t) {
             EXPECT_EQ(1, Wy3DDeleteObject(t.parts[1]));
             t.parts.erase(t.parts.begin() + 1);
         }},
        {"a branch brought in from outside",
         [&](Twin& t) {
             WyMoveable* branch = Moveable("branch");
             branch->SetWorldMatrix(Turn(0.4f, 6.0f), 0);
             WyMoveable* leaf = Moveable("leaf");
             leaf->SetLocalMatrix(Turn(0.6f, 1.0f), 0);
             EXPECT_EQ(1, branch->AddChild(leaf, 0));
             EXPECT_EQ(1, branch->SetParent(t.parts[0], 0));
             t.parts.push_back(branch);
             t.parts.push_back(leaf);
         }},
        {"a part taken out",
         [&](Twin& t) {
             EXPECT_EQ(1, t.root->RemoveChild(t.parts[2]));
             t.parts.erase(t.parts.begin() + 2);
         }},
    };
    float x = 3.0f;
    for (const Change& change : changes) {
        for (Twin& t : twins) change.apply(t);
        x += 1.0f;
        const WyMatrix placed = Turn(0.1f * x, x);
        twins[0].top->SetWorldMatrixOnto(placed, twins[0].root);
        Twin& two = twins[1];
        two.top->SetWorldMatrix(placed, 0);
        WyMatrix moved = two.top->world;
        moved.SetRow(3, two.root->world.GetRow(3));
        two.top->SetWorldMatrix(moved, 1);
        ASSERT_EQ(twins[0].parts.size(), two.parts.size()) << change.what;
        EXPECT_EQ(two.top->world, twins[0].top->world) << change.what;
        EXPECT_EQ(two.root->world, twins[0].root->world) << change.what;
        EXPECT_EQ(two.root->local, twins[0].root->local) << change.what;
        for (std::size_t i = 0; i < two.parts.size(); ++i) {
            EXPECT_EQ(two.parts[i]->world, twins[0].parts[i]->world) << change.what << ", part " << i;
            EXPECT_EQ(two.parts[i]->local, twins[0].parts[i]->local) << change.what << ", part " << i;
        }
    }
}

// Random runs of hierarchy changes (parents set and taken away, world and
// local matrices set keeping the children's world or not, flags written,
// moveables destroyed), with matrices and flags read between them: run with
// every walk made in full and again with the walks below the children
// deferred, every value read and every matrix and flag left at the end are
// the same bits.
TEST_F(Wy3DScene, DeferredWalksLeaveTheBitsOfFullWalks) {
    constexpr int kCount = 16;
    auto run = [&](unsigned seed, bool defer) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<WyObject*> m;
        for (int i = 0; i < kCount; ++i) m.push_back(Create(0x201, "m"));
        std::vector<bool> alive(kCount, true);
        std::vector<uint32_t> seen;
        auto keep = [&](const WyMatrix& w) {
            const auto* bits = reinterpret_cast<const uint32_t*>(&w);
            seen.insert(seen.end(), bits, bits + 16);
        };
        auto read = [&](int i) {
            WyMatrix w;
            WyMoveable_GetWorldMatrix(m[i], &w);
            keep(w);
            WyMoveable_GetLocalMatrix(m[i], &w);
            keep(w);
            WyMoveableDesc d{};
            WyMoveable_GetMoveableDesc(m[i], &d);
            seen.push_back(d.Flags);
        };
        if (defer) WyMoveable::DeferDeepWalks(true);
        for (int step = 0; step < 300; ++step) {
            const int op = pick(12), a = pick(kCount), b = pick(kCount + 1);
            const int keepWorld = pick(2);
            WyMatrix w = Turn(0.1f * static_cast<float>(pick(60)), 0.5f * static_cast<float>(pick(20)));
            for (int c = 0; c < 3; ++c) w.m[pick(3)][c] *= 0.5f + 0.25f * static_cast<float>(pick(6));
            if (!alive[a]) continue;
            if (op < 4) {
                WyMoveable_SetParent(m[a], b < kCount && alive[b] ? m[b] : nullptr, keepWorld);
            } else if (op < 6) {
                WyMoveable_SetWorldMatrix(m[a], &w, keepWorld);
            } else if (op < 8) {
                WyMoveable_SetLocalMatrix(m[a], &w, keepWorld);
            } else if (op == 8) {
                read(a);
            } else if (op == 9) {
                WyMoveableDesc d{};
                WyMoveable_GetMoveableDesc(m[a], &d);
                d.Flags ^= WYMOVEABLE_PICKABLE | WYMOVEABLE_NEVERMOVED;
                WyMoveable_SetMoveableDesc(m[a], &d);
            } else if (op == 10) {
                if (WyObject* p = WyMoveable_GetParent(m[a])) WyMoveable_RemoveChild(p, m[a]);
            } else if (pick(4) == 0) {
                Wy3DDeleteObject(m[a]);
                alive[a] = false;
            }
        }
        if (defer) WyMoveable::DeferDeepWalks(false);
        for (int i = 0; i < kCount; ++i)
            if (alive[i]) read(i);
        Wy3DDeleteAllObjects(0);
        return seen;
    };
    for (unsigned seed = 1; seed <= 40; ++seed) EXPECT_EQ(run(seed, false), run(seed, true)) << "seed " << seed;
}

// The scene's box is the union of its roots' hierarchical boxes, which
// shows which moveables are roots.
TEST_F(Wy3DScene, RootListFollowsTheParent) {
    WyObject* scene = Create(0x2001, nullptr);
    WyObject* a = Create(0x201, "a");
    WyObject* b = Create(0x201, "b");
    WyScene_AttachObject(scene, a);
    WyScene_AttachObject(scene, b);
    WyBbox box{WyVector(1, 1, 1), WyVector(-1, -1, -1)};
    WyMoveable_SetBoundingBox(b, &box, 1);
    WyMatrix far = Translation(100, 0, 0);
    WyMoveable_SetWorldMatrix(b, &far, 0);
    WyBbox sb;
    WyScene_GetBoundingBox(scene, &sb);
    EXPECT_NEAR(101.0f, sb.Max.x, 1e-4);
    ASSERT_EQ(1, WyMoveable_AddChild(a, b, 1));
    // b is no root now: without a in the scene, nothing covers it.
    ASSERT_EQ(1, WyScene_DetachObject(scene, a));
    WyScene_GetBoundingBox(scene, &sb);
    EXPECT_LT(sb.Max.x, 100.0f);
    ASSERT_EQ(1, WyMoveable_RemoveChild(a, b));
    EXPECT_EQ(nullptr, WyMoveable_GetParent(b));
    EXPECT_EQ(0, WyMoveable_RemoveChild(a, b));
    EXPECT_EQ(1, Wy3DIsObjectSafe(b));
    // Parentless again, b is back among the scene's roots.
    WyScene_GetBoundingBox(scene, &sb);
    EXPECT_NEAR(101.0f, sb.Max.x, 1e-4);
}

// An object's scenes, whichever it joined first and in whatever order it
// leaves them: each one it is in holds it (and among its roots while it has
// no parent) and is held by it once, none it left does.
TEST_F(Wy3DScene, MembershipsFollowEveryOrderOfJoiningAndLeaving) {
    std::vector<int> order = {0, 1, 2};
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        WyObject* scenes[3];
        int held[3];
        for (int i = 0; i < 3; ++i) {
            scenes[i] = Create(0x2001, ("S" + std::to_string(i)).c_str());
            held[i] = scenes[i]->refCount;
        }
        WyObject* parent = Create(0x201, "parent");
        WyObject* m = Create(0x201, "m");
        WyBbox box{WyVector(1, 1, 1), WyVector(-1, -1, -1)};
        WyMoveable_SetBoundingBox(m, &box, 1);
        WyMatrix far = Translation(100, 0, 0);
        WyMoveable_SetWorldMatrix(m, &far, 0);
        for (WyObject* s : scenes) {
            ASSERT_EQ(1, WyScene_AttachObject(s, m));
            EXPECT_EQ(0, WyScene_AttachObject(s, m));
        }
        bool in[3] = {true, true, true};
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(in[i] ? 1 : 0, WyScene_IsObjectAttached(scenes[i], m)) << i;
                EXPECT_EQ(held[i] + (in[i] ? 1 : 0), scenes[i]->refCount) << i;
                WyBbox sb;
                WyScene_GetBoundingBox(scenes[i], &sb);
                if (in[i]) {
                    EXPECT_NEAR(101.0f, sb.Max.x, 1e-4) << i;
                } else {
                    EXPECT_LT(sb.Max.x, 100.0f) << i;
                }
            }
            // With a parent outside every scene, the object is a root of none.
            ASSERT_EQ(1, WyMoveable_AddChild(parent, m, 1));
            for (WyObject* s : scenes) {
                WyBbox sb;
                WyScene_GetBoundingBox(s, &sb);
                EXPECT_LT(sb.Max.x, 100.0f);
            }
            ASSERT_EQ(1, WyMoveable_RemoveChild(parent, m));
            WyMoveable_SetWorldMatrix(m, &far, 0);
            for (int i = 0; i < 3; ++i) {
                WyBbox sb;
                WyScene_GetBoundingBox(scenes[i], &sb);
                if (in[i]) {
                    EXPECT_NEAR(101.0f, sb.Max.x, 1e-4) << i;
                }
            }
        };
        check("all joined");
        for (int k = 0; k < 3; ++k) {
            const int i = order[static_cast<size_t>(k)];
            ASSERT_EQ(1, WyScene_DetachObject(scenes[i], m));
            EXPECT_EQ(0, WyScene_DetachObject(scenes[i], m));
            in[i] = false;
            check(("left " + std::to_string(i)).c_str());
        }
        // Joined again, in another order than at first.
        ASSERT_EQ(1, WyScene_AttachObject(scenes[order[0]], m));
        ASSERT_EQ(1, WyScene_AttachObject(scenes[order[2]], m));
        in[order[0]] = in[order[2]] = true;
        check("joined again");
        ASSERT_EQ(1, WyScene_DetachObject(scenes[order[0]], m));
        in[order[0]] = false;
        check("left again");
        // Deleted while in a scene, the object lets go of it.
        ASSERT_EQ(1, Wy3DDeleteObject(m));
        EXPECT_EQ(held[order[2]], scenes[order[2]]->refCount);
        EXPECT_EQ(held[order[0]], scenes[order[0]]->refCount);
        Wy3DDeleteAllObjects(0);
        ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Wy3DScene, DestroyedParentLeavesNoDanglingParent) {
    WyObject* a = Create(0x201, "a");
    WyObject* b = Create(0x201, "b");
    ASSERT_EQ(1, WyMoveable_AddChild(a, b, 0));
    ASSERT_EQ(1, Wy3DDeleteObject(a));
    EXPECT_EQ(nullptr, WyMoveable_GetParent(b));
}

TEST_F(Wy3DScene, BoxesNeedAMeshOrAUserBox) {
    WyObject* m = Create(0x201, "m");
    WyBbox box;
    EXPECT_EQ(0, WyMoveable_GetBoundingBox(m, &box, 0));
    EXPECT_EQ(0.0f, WyMoveable_GetRadius(m));
    WyObject* mesh = Triangles({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    WyMoveable_SetMesh(m, mesh);
    WyMatrix t = Translation(0, 0, 3);
    WyMoveable_SetWorldMatrix(m, &t, 0);
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(m, &box, 0));
    EXPECT_EQ(WyVector(2, 2, 3), box.Max);
    EXPECT_EQ(WyVector(0, 0, 3), box.Min);
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(m, &box, 1));
    EXPECT_EQ(WyVector(2, 2, 0), box.Max);
    // Moved, its world box moves with it; the local one stays.
    t = Translation(5, 0, 3);
    EXPECT_EQ(1, WyMoveable_SetWorldMatrix(m, &t, 0));
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(m, &box, 0));
    EXPECT_EQ(WyVector(7, 2, 3), box.Max);
    EXPECT_EQ(WyVector(5, 0, 3), box.Min);
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(m, &box, 1));
    EXPECT_EQ(WyVector(2, 2, 0), box.Max);
    WyObject* child = Create(0x201, "child");
    WyBbox cb{WyVector(10, 1, 1), WyVector(9, 0, 0)};
    WyMoveable_SetBoundingBox(child, &cb, 0);
    WyMoveable_AddChild(m, child, 1);
    ASSERT_EQ(1, WyMoveable_GetHierarchicalBox(m, &box, 0));
    EXPECT_EQ(10.0f, box.Max.x);
    EXPECT_EQ(0.0f, box.Min.z);
}

TEST_F(Wy3DScene, RayTestsFollowTheFacesRules) {
    // Face 0 and face 1 lie in the same plane z = 0, facing +z; face 2 faces -z.
    WyObject* mesh = Triangles(
        {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 5}, {0, 1, 5}, {1, -1, 5}});
    WyObject* m = Create(0x201, "m");
    WyMoveable_SetMesh(m, mesh);
    WyIntersectionDesc d{};
    WyVector origin(0, 0, 2), end(0, 0, 1);
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    EXPECT_EQ(0, d.Face);  // equal distances: the lower index wins
    EXPECT_FLOAT_EQ(2.0f, d.Distance);
    EXPECT_EQ(WyVector(0, 0, 0), d.Point);
    EXPECT_EQ(m, d.Object);
    // Starting on the face (t = 0) hits nothing.
    origin = WyVector(0, 0, 0);
    end = WyVector(0, 0, -1);
    EXPECT_EQ(0, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    EXPECT_FLOAT_EQ(-1.0f, d.Distance);
    // From below, the backs of faces 0 and 1 are skipped: face 2 is met.
    origin = WyVector(0, 0, -1);
    end = WyVector(0, 0, 0);
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    EXPECT_EQ(2, d.Face);
    EXPECT_FLOAT_EQ(6.0f, d.Distance);
    // A two-sided material makes the back of face 1 count.
    WyObject* mat = Create(0x801, "two");
    WyMaterialDesc md{};
    WyMaterial_GetMaterialDesc(mat, &md);
    md.TwoSided = 1;
    WyMaterial_SetMaterialDesc(mat, &md);
    WyMesh_GetFacesPtr(mesh)[1].Material = reinterpret_cast<WyMaterial*>(mat);
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    EXPECT_EQ(1, d.Face);
    EXPECT_FLOAT_EQ(1.0f, d.Distance);
    // The ray is a half-line: the end only gives the direction; from above
    // face 2 shows its back.
    origin = WyVector(0, 0, 10);
    end = WyVector(0, 0, 9.5f);
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    EXPECT_EQ(0, d.Face);
    EXPECT_FLOAT_EQ(10.0f, d.Distance);
    // In world coordinates the moveable's placement counts.
    WyMatrix t = Translation(0, 0, 100);
    WyMoveable_SetWorldMatrix(m, &t, 0);
    origin = WyVector(0, 0, 102);
    end = WyVector(0, 0, 101);
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    EXPECT_FLOAT_EQ(2.0f, d.Distance);
    // With the moveable itself as reference the points are taken as local.
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, m));
    EXPECT_FLOAT_EQ(102.0f, d.Distance);
}

TEST_F(Wy3DScene, RayInterpolatesTextureCoordinates) {
    WyObject* mesh = Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    WyObject* m = Create(0x201, "m");
    WyMoveable_SetMesh(m, mesh);
    WyIntersectionDesc d{};
    WyVector origin(0.5f, 0.25f, 1), end(0.5f, 0.25f, 0);
    ASSERT_EQ(1, WyMoveable_RayIntersection(m, &origin, &end, &d, nullptr));
    // u of the vertices is 0, 1, 2: weights (0.25, 0.5, 0.25).
    EXPECT_NEAR(1.0f, d.U, 1e-5);
}

TEST_F(Wy3DScene, FrustumTestOfAMeshAgainstTheDeviceMatrices) {
    WyDevice* device = static_cast<WyDevice*>(Wy3DCreateObject(0x1001, "dev"));
    WyObject* m = Create(0x201, "m");
    EXPECT_EQ(1, WyMoveable_IsInViewFrustrum(m, device));  // no mesh
    WyObject* mesh = Triangles({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}});
    WyMoveable_SetMesh(m, mesh);
    // Identity matrices: the clip cube is [-1, 1] (z sign flipped by the
    // model-view conversion, which the cube ignores).
    EXPECT_EQ(1, WyMoveable_IsInViewFrustrum(m, device));
    WyMoveableDesc md{};
    WyMoveable_GetMoveableDesc(m, &md);
    EXPECT_TRUE(md.Flags & 0x200);
    // Beyond each of the six planes of the clip cube: wholly outside.
    const WyVector beyond[] = {{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}, {0, -5, 0}, {0, 0, 5}, {0, 0, -5}};
    WyMatrix t;
    for (const WyVector& at : beyond) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.y << " " << at.z);
        t = Translation(at.x, at.y, at.z);
        WyMoveable_SetWorldMatrix(m, &t, 0);
        EXPECT_EQ(0, WyMoveable_IsInViewFrustrum(m, device));
        WyMoveable_GetMoveableDesc(m, &md);
        EXPECT_TRUE(md.Flags & 0x400);
        EXPECT_FALSE(md.Flags & 0x200);
    }
    // A box that reaches a plane exactly is wholly inside: a value equal
    // to w (or -w) is not beyond it.
    const WyVector touching[] = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const WyVector& at : touching) {
        SCOPED_TRACE(testing::Message() << "touching " << at.x << " " << at.y << " " << at.z);
        t = Translation(at.x, at.y, at.z);
        WyMoveable_SetWorldMatrix(m, &t, 0);
        EXPECT_EQ(1, WyMoveable_IsInViewFrustrum(m, device));
        WyMoveable_GetMoveableDesc(m, &md);
        EXPECT_EQ(0x200u, md.Flags & 0x600);
    }
    t = Translation(1, 0, 0);  // straddles x = w
    WyMoveable_SetWorldMatrix(m, &t, 0);
    EXPECT_EQ(1, WyMoveable_IsInViewFrustrum(m, device));
    WyMoveable_GetMoveableDesc(m, &md);
    EXPECT_FALSE(md.Flags & 0x600);
}

TEST_F(Wy3DScene, UnnamedSceneOwnsCameraAndBackground) {
    WyObject* scene = Create(0x2001, nullptr);
    WyObject* camera = WyScene_GetCamera(scene);
    ASSERT_NE(nullptr, camera);
    EXPECT_STREQ("Viewpoint_Scene", WyObject_GetName(camera));
    EXPECT_EQ(1, WyScene_IsObjectAttached(scene, camera));
    WyObject* bg = WyScene_GetBackgroundMaterial(scene);
    EXPECT_STREQ("Background Mat_Scene", WyObject_GetName(bg));
    WyMaterialDesc md{};
    WyMaterial_GetMaterialDesc(bg, &md);
    EXPECT_EQ(WyColor(0, 0, 0, 1), md.Diffuse);
    EXPECT_EQ(WyColor(0, 0, 0, 1), md.Emissive);
    WyObject* named = Create(0x2001, "Main");
    EXPECT_STREQ("Viewpoint_Main", WyObject_GetName(WyScene_GetCamera(named)));
    WySceneDesc sd{};
    WyScene_GetSceneDesc(scene, &sd);
    EXPECT_EQ(0xF0F0Fu, sd.Ambient);
    EXPECT_EQ(100.0f, sd.FogEnd);
    // Destroying the scene destroys what it owns.
    Wy3DDeleteObject(scene);
    EXPECT_EQ(0, Wy3DIsObjectSafe(camera));
    EXPECT_EQ(0, Wy3DIsObjectSafe(bg));
}

TEST_F(Wy3DScene, ObjectListsByClass) {
    WyObject* scene = Create(0x2001, "S");
    WyObject* light = Create(0x10201, "light");
    WyObject* sprite = Create(0x20201, "sprite");
    WyObject* mesh = Create(0x101, "mesh");
    WyObject* device = Create(0x1001, "device");
    WyObject* other = Create(0x2001, "other");
    EXPECT_EQ(1, WyScene_AttachObject(scene, light));
    EXPECT_EQ(1, WyScene_AttachObject(scene, sprite));
    EXPECT_EQ(1, WyScene_AttachObject(scene, mesh));
    EXPECT_EQ(0, WyScene_AttachObject(scene, device));
    EXPECT_EQ(0, WyScene_AttachObject(scene, other));
    EXPECT_EQ(4, WyScene_GetObjectCount(scene));
    WyArray* a = WyCreateArray();
    ASSERT_EQ(1, WyScene_ComputeObjectList(scene, 0x201, a));
    ASSERT_EQ(3, a->GetCount());  // camera, light and 3D sprite
    // Reverse order of the all-objects list, which itself is newest first.
    EXPECT_EQ(WyScene_GetCamera(scene), a->PositionFind(0));
    EXPECT_EQ(sprite, a->PositionFind(2));
    EXPECT_EQ(0, WyScene_ComputeObjectList(scene, 0x2001, a));
    EXPECT_EQ(0, WyScene_ComputeObjectList(scene, 0x101, nullptr));
    WyDeleteArray(a);
    EXPECT_EQ(light, WyScene_GetObjectByName(scene, "light", nullptr));
    EXPECT_EQ(nullptr, WyScene_GetObjectByName(scene, "light", light));
    ASSERT_EQ(1, WyScene_DetachAll(scene));
    EXPECT_EQ(1, WyScene_GetObjectCount(scene));
    EXPECT_EQ(0, WyScene_IsObjectAttached(scene, light));
    EXPECT_EQ(1, WyScene_AttachObject(scene, light));
    EXPECT_EQ(1, WyScene_DetachObject(scene, light));
    EXPECT_EQ(0, WyScene_DetachObject(scene, light));
}

// Detaching takes an object out of this scene's lists and membership only:
// the other scene keeps it, the rest keep their order, and a second detach,
// a pointer that is no object and an object never attached answer 0. Over
// short lists and lists long enough to be indexed, detached in either order.
TEST_F(Wy3DScene, DetachLeavesOtherScenesAndTheOrderOfTheRest) {
    for (int count : {3, 40, 300}) {
        for (bool newestFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(count) + (newestFirst ? " newest first" : " oldest first"));
            WyObject* scene = Create(0x2001, "S");
            WyObject* other = Create(0x2001, "O");
            std::vector<WyObject*> objects;
            for (int i = 0; i < count; ++i) {
                WyObject* o = Create(i % 3 == 2 ? 0x101 : 0x201, ("o" + std::to_string(i)).c_str());
                objects.push_back(o);
                ASSERT_EQ(1, WyScene_AttachObject(scene, o));
                ASSERT_EQ(1, WyScene_AttachObject(other, o));
            }
            WyObject* stranger = Create(0x201, "stranger");
            int notAnObject = 0;
            EXPECT_EQ(0, WyScene_DetachObject(scene, stranger));
            EXPECT_EQ(0, WyScene_DetachObject(scene, reinterpret_cast<WyObject*>(&notAnObject)));
            // Made last, it holds the registry's highest slot: attached, it detaches.
            ASSERT_EQ(1, WyScene_AttachObject(scene, stranger));
            EXPECT_EQ(1, WyScene_DetachObject(scene, stranger));
            EXPECT_EQ(0, WyScene_IsObjectAttached(scene, stranger));
            // Every other object goes.
            std::vector<WyObject*> kept;
            for (int k = 0; k < count; ++k) {
                const int i = newestFirst ? count - 1 - k : k;
                if (i % 2 == 0) {
                    ASSERT_EQ(1, WyScene_DetachObject(scene, objects[i]));
                    EXPECT_EQ(0, WyScene_DetachObject(scene, objects[i]));
                    EXPECT_EQ(0, WyScene_IsObjectAttached(scene, objects[i]));
                    EXPECT_EQ(1, WyScene_IsObjectAttached(other, objects[i]));
                }
            }
            for (int i = count - 1; i >= 0; --i)
                if (i % 2 != 0) kept.push_back(objects[i]);  // newest first, as attached
            // The camera plus what is kept, and the same order as before.
            EXPECT_EQ(1 + static_cast<int>(kept.size()), WyScene_GetObjectCount(scene));
            EXPECT_EQ(1 + count, WyScene_GetObjectCount(other));
            WyArray* a = WyCreateArray();
            ASSERT_EQ(1, WyScene_ComputeObjectList(scene, 0x1, a));
            std::vector<WyObject*> listed;
            for (int i = 0; i < a->GetCount(); ++i) {
                auto* o = static_cast<WyObject*>(a->PositionFind(i));
                if (o != WyScene_GetCamera(scene)) listed.push_back(o);
            }
            WyDeleteArray(a);
            std::vector<WyObject*> expected(kept.rbegin(), kept.rend());  // the list read oldest first
            EXPECT_EQ(expected, listed);
            for (WyObject* o : kept) EXPECT_EQ(1, WyScene_IsObjectAttached(scene, o));
            // Detached from the other scene too, an object is in none.
            ASSERT_EQ(1, WyScene_DetachObject(other, objects[0]));
            EXPECT_EQ(0, WyScene_IsObjectAttached(other, objects[0]));
            Wy3DDeleteAllObjects(0);
            ASSERT_EQ(1, Wy3DRegisterMainWindow(nullptr));
        }
    }
}

// Children are read by position from an array of the list's slots: every
// change of the list must show in the next read.
TEST_F(Wy3DScene, ChildrenByPositionFollowEveryChangeOfTheList) {
    WyObject* parent = Create(0x201, "parent");
    std::vector<WyObject*> expected;  // newest first, as children are added
    for (int i = 0; i < 40; ++i) {
        WyObject* child = Create(0x201, ("child " + std::to_string(i)).c_str());
        ASSERT_EQ(1, WyMoveable_AddChild(parent, child, 0));
        expected.insert(expected.begin(), child);
    }
    auto expectChildren = [&](const char* after) {
        ASSERT_EQ(static_cast<int>(expected.size()), WyMoveable_GetChildrenCount(parent)) << after;
        for (int i = 0; i < WyMoveable_GetChildrenCount(parent); ++i)
            EXPECT_EQ(expected[static_cast<size_t>(i)], WyMoveable_GetChild(parent, i)) << after << ", " << i;
        EXPECT_EQ(nullptr, WyMoveable_GetChild(parent, WyMoveable_GetChildrenCount(parent))) << after;
        EXPECT_EQ(nullptr, WyMoveable_GetChild(parent, -1)) << after;
    };
    expectChildren("added");
    ASSERT_EQ(1, WyMoveable_RemoveChild(parent, expected[10]));
    expected.erase(expected.begin() + 10);
    expectChildren("one removed");
    WyObject* moved = expected[3];
    ASSERT_EQ(1, WyMoveable_SetParent(moved, nullptr, 1));
    ASSERT_EQ(1, WyMoveable_SetParent(moved, parent, 1));
    expected.erase(expected.begin() + 3);
    expected.insert(expected.begin(), moved);
    expectChildren("one moved to the front");
    // A destroyed child stays listed, read back as none.
    ASSERT_EQ(1, Wy3DDeleteObject(expected[20]));
    expected[20] = nullptr;
    expectChildren("one destroyed");
}

TEST_F(Wy3DScene, SortCountNeverExceedsTheRecord) {
    WyObject* scene = Create(0x2001, "S");
    WySceneDesc sd{};
    WyScene_GetSceneDesc(scene, &sd);
    sd.SortCount = 40;
    // Every pair of the record is kept and read back.
    for (int i = 0; i < 16; ++i) {
        sd.SortFunctions[i] =
            reinterpret_cast<std::remove_reference_t<decltype(sd.SortFunctions[i])>>(static_cast<intptr_t>(0x1000 + i));
        sd.SortArguments[i] = reinterpret_cast<void*>(static_cast<intptr_t>(0x2000 + i));
    }
    WyScene_SetSceneDesc(scene, &sd);
    WySceneDesc back{};
    WyScene_GetSceneDesc(scene, &back);
    EXPECT_EQ(16, back.SortCount);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(sd.SortFunctions[i], back.SortFunctions[i]) << i;
        EXPECT_EQ(sd.SortArguments[i], back.SortArguments[i]) << i;
    }
    EXPECT_EQ(0, WyScene_SetSceneDesc(scene, nullptr));
}

}  // namespace

namespace {

int g_seen[8];
int g_count = 0;
int Note(WyDevice*, WyMoveable*, void* arg) {
    g_seen[g_count++] = int(reinterpret_cast<intptr_t>(arg));
    return 1;
}
void MeshNote(WyDevice*, WyMoveable*, WyMesh*, void* arg) { g_seen[g_count++] = int(reinterpret_cast<intptr_t>(arg)); }

TEST_F(Wy3DScene, RenderRunsCallbacksAroundTheMesh) {
    WyDevice* device = static_cast<WyDevice*>(Wy3DCreateObject(0x1001, "dev"));
    WyObject* m = Create(0x201, "m");
    WyObject* mesh = Triangles({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}});
    WyMoveable_SetMesh(m, mesh);
    ASSERT_EQ(1, WyMesh_SetRenderCallBack(mesh, &MeshNote, reinterpret_cast<void*>(2)));
    EXPECT_EQ(0, WyMoveable_AddPreRenderCallBack(m, nullptr, &Note, nullptr));
    ASSERT_EQ(1, WyMoveable_AddPreRenderCallBack(m, "pre", &Note, reinterpret_cast<void*>(1)));
    EXPECT_EQ(0, WyMoveable_AddPreRenderCallBack(m, "again", &Note, reinterpret_cast<void*>(1)));
    g_count = 0;
    EXPECT_EQ(1, WyMoveable_Render(m, device, 1));
    ASSERT_EQ(2, g_count);
    EXPECT_EQ(1, g_seen[0]);
    EXPECT_EQ(2, g_seen[1]);
    // Hidden mesh: only the moveable's callbacks run.
    WyMeshDesc d{};
    WyMesh_GetMeshDesc(mesh, &d);
    d.Flags &= ~0x2u;
    WyMesh_SetMeshDesc(mesh, &d);
    g_count = 0;
    WyMoveable_Render(m, device, 1);
    EXPECT_EQ(1, g_count);
    // Outside the frustum nothing runs (the drawing pass tests the frustum
    // first; a moveable found wholly inside is not tested again).
    WyMatrix t = Translation(50, 0, 0);
    WyMoveable_SetWorldMatrix(m, &t, 0);
    EXPECT_EQ(0, WyMoveable_IsInViewFrustrum(m, device));
    g_count = 0;
    EXPECT_EQ(1, WyMoveable_Render(m, device, 1));
    EXPECT_EQ(0, g_count);
    EXPECT_EQ(reinterpret_cast<void*>(1), WyMoveable_RemovePreRenderCallBack(m, "pre"));
    EXPECT_EQ(nullptr, WyMoveable_RemovePreRenderCallBack(m, "pre"));
}

// Only a render asked to keep its extents leaves the object's rectangle
// with the moveable and a pick record on the device.
TEST_F(Wy3DScene, RenderKeepsExtentsOnlyWhenAsked) {
    auto* device = static_cast<WyDevice*>(Wy3DCreateObject(0x1001, "dev"));
    WyObject* m = Create(0x201, "m");
    WyObject* mesh = Triangles({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}});
    WyMoveable_SetMesh(m, mesh);
    ASSERT_EQ(1, WyMesh_SetRenderCallBack(mesh, &MeshNote, reinterpret_cast<void*>(2)));
    ASSERT_EQ(1, WyMoveable_Render(m, device, 0));
    EXPECT_EQ(0, device->pickCount);
    ASSERT_EQ(1, WyMoveable_Render(m, device, 1));
    ASSERT_EQ(1, device->pickCount);
    EXPECT_EQ(static_cast<WyMoveable*>(m), device->pickRecords[0].moveable);
}

// Scaling rescales the three axes of the local matrix to the given
// lengths; the turn and the place stay.
TEST_F(Wy3DScene, ScaleKeepsTheTurnAndThePlace) {
    WyMoveable* m = Moveable("m");
    const WyMatrix turned = Turn(0.7f, 3.0f);
    m->SetLocalMatrix(turned, 0);
    const WyVector s(2.0f, 0.5f, 4.0f);
    m->SetScale(&s);
    WyVector got;
    m->GetScale(&got);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(s[r], got[r], 1e-5f) << r;
        const WyVector axis = m->local.GetRow(r) * (1.0f / s[r]);
        const WyVector was = turned.GetRow(r);
        EXPECT_NEAR(was.x, axis.x, 1e-5f) << r;
        EXPECT_NEAR(was.y, axis.y, 1e-5f) << r;
        EXPECT_NEAR(was.z, axis.z, 1e-5f) << r;
    }
    EXPECT_EQ(turned.GetRow(3), m->local.GetRow(3));
    EXPECT_EQ(turned.GetRow(3), m->world.GetRow(3));
}

// A 3D sprite's box is that of its rectangle; a new size shows in it only
// once its matrices change.
TEST_F(Wy3DScene, SpriteBoxFollowsItsMatricesNotItsSize) {
    WySprite3DDesc d{};
    WyObject* s = SpriteAt10(&d);
    WyBbox box;
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(s, &box, 0));
    EXPECT_EQ(WyVector(12, 1, 0), box.Max);
    EXPECT_EQ(WyVector(8, -1, 0), box.Min);
    d.HalfWidth = 4, d.HalfHeight = 3;
    WySprite3D_SetSpriteDesc(s, &d);
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(s, &box, 0));
    EXPECT_EQ(WyVector(12, 1, 0), box.Max);
    WyMatrix t = Translation(20, 0, 0);
    WyMoveable_SetWorldMatrix(s, &t, 0);
    ASSERT_EQ(1, WyMoveable_GetBoundingBox(s, &box, 0));
    EXPECT_EQ(WyVector(24, 3, 0), box.Max);
    EXPECT_EQ(WyVector(16, -3, 0), box.Min);
}

// A ray given in another moveable's frame meets a 3D sprite where the
// same ray in world coordinates does.
TEST_F(Wy3DScene, SpriteRayInAReferenceFrameIsTheWorldRay) {
    WyObject* s = SpriteAt10();
    WyMoveable* reference = Moveable("reference");
    int hits = 0;
    for (float side : {-5.0f, 5.0f}) {
        SCOPED_TRACE(side);
        WyMatrix r = Translation(10, 0, side);
        WyMoveable_SetWorldMatrix(reference, &r, 0);
        WyVector worldOrigin(10.5f, 0.25f, side), worldEnd(10.5f, 0.25f, side * 0.8f);
        WyIntersectionDesc inWorld{};
        const int hitInWorld = WyMoveable_RayIntersection(s, &worldOrigin, &worldEnd, &inWorld, nullptr);
        WyVector origin(0.5f, 0.25f, 0), end(0.5f, 0.25f, -side * 0.2f);
        WyIntersectionDesc inReference{};
        EXPECT_EQ(hitInWorld, WyMoveable_RayIntersection(s, &origin, &end, &inReference, reference));
        EXPECT_FLOAT_EQ(inWorld.Distance, inReference.Distance);
        hits += hitInWorld;
    }
    EXPECT_EQ(hits, 2) << "the quad is met from either side";
}

// A 3D sprite's frustum test takes its rectangle where its world matrix
// puts it.
TEST_F(Wy3DScene, SpriteFrustumTestPlacesItsRectangle) {
    WyDevice* device = static_cast<WyDevice*>(Wy3DCreateObject(0x1001, "dev"));
    WyObject* s = Create(0x20201, "s");
    WyVector origin(0, 0, 5), end(0, 0, 4);
    WyMoveable_RayIntersection(s, &origin, &end, nullptr, nullptr);  // the rectangle is computed
    const struct {
        float x;
        int inView;
        uint32_t flags;  // of 0x600
    } rows[] = {{5, 0, 0x400}, {0, 1, 0x200}, {0.5f, 1, 0}, {-3, 0, 0x400}};
    WyMoveableDesc md{};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        WyMatrix t = Translation(r.x, 0, 0);
        WyMoveable_SetWorldMatrix(s, &t, 0);
        EXPECT_EQ(r.inView, WyMoveable_IsInViewFrustrum(s, device));
        WyMoveable_GetMoveableDesc(s, &md);
        EXPECT_EQ(r.flags, md.Flags & 0x600);
    }
}

// A moveable's radius is its mesh's, scaled by the largest axis scale of
// its world matrix.
TEST_F(Wy3DScene, RadiusFollowsTheLargestScale) {
    WyObject* m = Create(0x201, "m");
    WyMoveable_SetMesh(m, Triangles({{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
    WyMatrix w;
    w.m[0][0] = 1, w.m[1][1] = 3, w.m[2][2] = 2;
    WyMoveable_SetWorldMatrix(m, &w, 0);
    EXPECT_FLOAT_EQ(3.0f, WyMoveable_GetRadius(m));
}

}  // namespace
