// Handles looked up after deletions. A deleted handle is never found again,
// from the thread that deleted it or from any other that had looked it up;
// an address a new object takes resolves to that object and its kind; and
// the look-ups of the objects that stay keep being answered by each thread's
// own cache, however many others are made and deleted beside them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GdiInternal.h"
#include "win/windows.h"

namespace {

gdi::Object* Find(const void* h) {
    GDI_LOCK;
    return gdi::Lookup(h);
}

// Whether this thread's cache answered the look-up of a live object.
bool FoundInCache(const void* h) {
    GDI_LOCK;
    const std::uint64_t before = gdi::LookupsFromSet();
    return gdi::Lookup(h) != nullptr && gdi::LookupsFromSet() == before;
}

// A second thread that runs steps when told, its look-up cache kept from one
// step to the next.
class Peer {
public:
    Peer() : thread_([this] { Serve(); }) {}
    ~Peer() {
        {
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void Run(const std::function<void()>& step) {
        std::unique_lock<std::mutex> l(m_);
        step_ = &step;
        cv_.notify_all();
        cv_.wait(l, [this] { return step_ == nullptr; });
    }
    gdi::Object* Find(const void* h) {
        gdi::Object* o = nullptr;
        Run([&] { o = ::Find(h); });
        return o;
    }
    bool FoundInCache(const void* h) {
        bool hit = false;
        Run([&] { hit = ::FoundInCache(h); });
        return hit;
    }
    HGDIOBJ Make(const std::function<HGDIOBJ()>& make) {
        HGDIOBJ h = nullptr;
        Run([&] { h = make(); });
        return h;
    }

private:
    void Serve() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            cv_.wait(l, [this] { return stop_ || step_ != nullptr; });
            if (stop_) return;
            (*step_)();
            step_ = nullptr;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    const std::function<void()>* step_ = nullptr;
    bool stop_ = false;
    std::thread thread_;
};

// ---- every kind of object, deleted after one thread or two looked it up ----

struct ObjectKind {
    const char* name;
    std::function<HGDIOBJ()> make;
    std::function<BOOL(HGDIOBJ)> remove;
};

HGDIOBJ G(void* h) { return static_cast<HGDIOBJ>(h); }

const ObjectKind kKinds[] = {
    {"Brush", [] { return G(CreateSolidBrush(RGB(1, 2, 3))); }, [](HGDIOBJ h) { return DeleteObject(h); }},
    {"Pen", [] { return G(CreatePen(PS_SOLID, 1, RGB(4, 5, 6))); }, [](HGDIOBJ h) { return DeleteObject(h); }},
    {"Font", [] { return G(CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial")); },
     [](HGDIOBJ h) { return DeleteObject(h); }},
    {"Region", [] { return G(CreateRectRgn(0, 0, 5, 5)); }, [](HGDIOBJ h) { return DeleteObject(h); }},
    {"Bitmap", [] { return G(CreateBitmap(4, 4, 1, 32, nullptr)); }, [](HGDIOBJ h) { return DeleteObject(h); }},
    {"MemoryDc", [] { return G(CreateCompatibleDC(nullptr)); },
     [](HGDIOBJ h) { return DeleteDC(reinterpret_cast<HDC>(h)); }},
    {"Icon", [] { return G(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION))); },
     [](HGDIOBJ h) { return DestroyIcon(reinterpret_cast<HICON>(h)); }},
};

// Who made the object and who looked it up before this thread deletes it.
enum class Before { OnlyTheDeleter, AnotherMadeIt, TheDeleterThenAnother, AnotherThenTheDeleter };

class DeletedHandle : public ::testing::TestWithParam<std::tuple<ObjectKind, Before>> {};

TEST_P(DeletedHandle, IsFoundByNoThreadThatLookedItUp) {
    const auto& [kind, before] = GetParam();
    Peer peer;
    HGDIOBJ h = nullptr;
    bool peerKnows = before != Before::OnlyTheDeleter;
    switch (before) {
    case Before::OnlyTheDeleter:
        h = kind.make();
        ASSERT_NE(Find(h), nullptr);
        break;
    case Before::AnotherMadeIt:
        h = peer.Make(kind.make);
        ASSERT_NE(peer.Find(h), nullptr);
        break;
    case Before::TheDeleterThenAnother:
        h = kind.make();
        ASSERT_NE(Find(h), nullptr);
        ASSERT_NE(peer.Find(h), nullptr);
        break;
    case Before::AnotherThenTheDeleter:
        h = peer.Make(kind.make);
        ASSERT_NE(peer.Find(h), nullptr);
        ASSERT_NE(Find(h), nullptr);
        ASSERT_NE(peer.Find(h), nullptr);
        break;
    }
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(kind.remove(h));
    EXPECT_EQ(Find(h), nullptr) << "the deleting thread";
    if (peerKnows) {
        EXPECT_EQ(peer.Find(h), nullptr) << "the other thread";
    }
    EXPECT_FALSE(kind.remove(h)) << "deleted twice";
}

std::string DeletedHandleName(const ::testing::TestParamInfo<std::tuple<ObjectKind, Before>>& info) {
    static const char* const kBefore[] = {"OnlyTheDeleter", "AnotherMadeIt", "TheDeleterThenAnother",
                                          "AnotherThenTheDeleter"};
    return std::string(std::get<0>(info.param).name) + "_" + kBefore[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeletedHandle,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::Values(Before::OnlyTheDeleter, Before::AnotherMadeIt,
                                                              Before::TheDeleterThenAnother,
                                                              Before::AnotherThenTheDeleter)),
                         DeletedHandleName);

// Many objects at once share the thread's cache slots: a deleted one is
// forgotten wherever in its slot it was kept.
TEST(GdiRegistry, ManyObjectsMadeTogetherAreFoundByNoneOnceDeleted) {
    std::vector<std::pair<HGDIOBJ, const ObjectKind*>> made;
    for (int i = 0; i < 300; ++i) {
        const ObjectKind& kind = kKinds[i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 5];  // brushes, pens, memory DCs
        made.push_back({kind.make(), &kind});
        ASSERT_NE(Find(made.back().first), nullptr);
    }
    for (const auto& [h, kind] : made) ASSERT_NE(Find(h), nullptr);
    for (const auto& [h, kind] : made) {
        ASSERT_TRUE(kind->remove(h));
        EXPECT_EQ(Find(h), nullptr);
    }
    for (const auto& [h, kind] : made) EXPECT_EQ(Find(h), nullptr);
}

// ---- an address taken by an object of another kind ----

// Objects of the registry's kinds made in one place of the test's own, so
// that the next one made takes the address of the one deleted before it,
// whatever the allocator would do.
alignas(64) unsigned char theOneAddress[512];

template <class Base>
struct AtTheOneAddress : Base {
    static void* operator new(std::size_t n) {
        EXPECT_LE(n, sizeof theOneAddress);
        return theOneAddress;
    }
    static void operator delete(void*) {}
};

template <class Base>
HGDIOBJ MakeAtTheOneAddress() {
    GDI_LOCK;
    return gdi::Register(new AtTheOneAddress<Base>);
}

BOOL DeleteAny(HGDIOBJ h) {
    if (gdi::Object* o = Find(h); o && o->kind == gdi::Kind::Dc) return DeleteDC(reinterpret_cast<HDC>(h));
    if (gdi::Object* o = Find(h); o && o->kind == gdi::Kind::Icon) return DestroyIcon(reinterpret_cast<HICON>(h));
    return DeleteObject(h);
}

struct Reuse {
    const char* name;
    HGDIOBJ (*first)();
    HGDIOBJ (*second)();
    gdi::Kind secondKind;
};

const Reuse kReuses[] = {
    {"BrushThenPen", MakeAtTheOneAddress<gdi::BrushObj>, MakeAtTheOneAddress<gdi::PenObj>, gdi::Kind::Pen},
    {"FontThenIcon", MakeAtTheOneAddress<gdi::FontObj>, MakeAtTheOneAddress<gdi::IconObj>, gdi::Kind::Icon},
    {"IconThenBitmap", MakeAtTheOneAddress<gdi::IconObj>, MakeAtTheOneAddress<gdi::BitmapObj>, gdi::Kind::Bitmap},
    {"DcThenRegion", MakeAtTheOneAddress<gdi::DcObj>, MakeAtTheOneAddress<gdi::RegionObj>, gdi::Kind::Region},
};

class ReusedAddress : public ::testing::TestWithParam<Reuse> {};

TEST_P(ReusedAddress, ResolvesToTheNewObjectOnEveryThread) {
    const Reuse& r = GetParam();
    Peer peer;
    for (bool peerMadeIt : {false, true}) {
        SCOPED_TRACE(peerMadeIt ? "the other thread made it" : "this thread made it");
        HGDIOBJ old = peerMadeIt ? peer.Make(r.first) : r.first();
        ASSERT_NE(Find(old), nullptr);
        ASSERT_NE(peer.Find(old), nullptr);
        ASSERT_TRUE(DeleteAny(old));
        EXPECT_EQ(Find(old), nullptr);
        EXPECT_EQ(peer.Find(old), nullptr);

        HGDIOBJ now = peerMadeIt ? r.second() : peer.Make(r.second);
        ASSERT_EQ(now, old);
        for (gdi::Object* o : {Find(now), peer.Find(now)}) {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->kind, r.secondKind);
        }
        ASSERT_TRUE(DeleteAny(now));
        EXPECT_EQ(Find(now), nullptr);
        EXPECT_EQ(peer.Find(now), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReusedAddress, ::testing::ValuesIn(kReuses),
                         [](const ::testing::TestParamInfo<Reuse>& info) { return std::string(info.param.name); });

// ---- objects that stay while others come and go ----

// What a row of a list paints with: a brush and a memory DC of its own.
struct RowObjects {
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    HDC dc = CreateCompatibleDC(nullptr);
    RowObjects() {
        RECT r{0, 0, 1, 1};
        FillRect(dc, &r, brush);
    }
    void Delete() const {
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_TRUE(DeleteObject(brush));
        EXPECT_EQ(Find(dc), nullptr);
        EXPECT_EQ(Find(brush), nullptr);
    }
};

struct Kept {
    const char* name;
    std::function<HGDIOBJ()> make;  // null: a stock object, never deleted
    std::function<void(HGDIOBJ)> remove;
};

// Objects made by the test first, then stock ones.
const Kept kKept[] = {
    {"Font", kKinds[2].make, [](HGDIOBJ h) { DeleteObject(h); }},
    {"Bitmap", kKinds[4].make, [](HGDIOBJ h) { DeleteObject(h); }},
    {"Brush", kKinds[0].make, [](HGDIOBJ h) { DeleteObject(h); }},
    {"MemoryDc", kKinds[5].make, [](HGDIOBJ h) { DeleteDC(reinterpret_cast<HDC>(h)); }},
    {"StockFont", [] { return GetStockObject(DEFAULT_GUI_FONT); }, nullptr},
    {"StockBrush", [] { return GetStockObject(WHITE_BRUSH); }, nullptr},
};
constexpr std::size_t kMadeKept = 4;

class KeptObject : public ::testing::TestWithParam<Kept> {};

// The thread's own deletions of what only it looked up leave its other
// look-ups in its cache. Making and drawing with a row's objects may throw
// the kept one out of its slot (they may share it): only the rounds where it
// stayed through the making show what the deletion does. The kept one is
// the first of a few made that no row's objects share a slot with (every row
// looks up the stock objects a new DC holds), and each round's row lands at
// new addresses (the last round's are taken by objects kept to the end).
class MadeObject : public ::testing::TestWithParam<Kept> {};

TEST_P(MadeObject, StaysCachedThroughThisThreadsDeletions) {
    const Kept& k = GetParam();
    std::vector<HGDIOBJ> made;
    HGDIOBJ kept = nullptr;
    while (!kept && made.size() < 8) {
        made.push_back(k.make());
        ASSERT_NE(Find(made.back()), nullptr);
        RowObjects row;
        if (FoundInCache(made.back())) kept = made.back();
        row.Delete();
    }
    ASSERT_NE(kept, nullptr) << "every one made shares a slot with a row's objects";
    std::vector<RowObjects> spacers;
    spacers.reserve(50);
    int telling = 0;
    for (int round = 0; round < 50; ++round) {
        spacers.emplace_back();
        ASSERT_NE(Find(kept), nullptr);
        RowObjects row;
        const bool stayedThroughMaking = FoundInCache(kept);
        row.Delete();
        if (!stayedThroughMaking) continue;
        ++telling;
        EXPECT_TRUE(FoundInCache(kept)) << "round " << round;
    }
    EXPECT_GT(telling, 25) << "the rows' objects threw the kept one out in most rounds";
    for (const RowObjects& spacer : spacers) spacer.Delete();
    for (HGDIOBJ h : made) k.remove(h);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MadeObject, ::testing::ValuesIn(kKept, kKept + kMadeKept),
                         [](const ::testing::TestParamInfo<Kept>& info) { return std::string(info.param.name); });

// Another thread's look-up of it stays too: that thread looked up nothing
// else, so nothing shares its slot.
TEST_P(KeptObject, StaysCachedOnAnotherThreadThroughThisThreadsDeletions) {
    const Kept& k = GetParam();
    Peer peer;
    HGDIOBJ kept = k.make();
    ASSERT_NE(peer.Find(kept), nullptr);
    for (int round = 0; round < 20; ++round) {
        RowObjects row;
        row.Delete();
    }
    EXPECT_TRUE(peer.FoundInCache(kept));
    EXPECT_NE(Find(kept), nullptr);
    if (k.remove) k.remove(kept);
}

// Once the other thread has looked up an object that goes, its look-ups are
// dropped, the kept one's with them, and found again.
TEST_P(KeptObject, IsFoundAgainAfterADeletionThatDropsAnotherThreadsLookUps) {
    const Kept& k = GetParam();
    Peer peer;
    HGDIOBJ kept = k.make();
    ASSERT_NE(peer.Find(kept), nullptr);
    RowObjects row;
    ASSERT_NE(peer.Find(row.brush), nullptr);
    ASSERT_NE(peer.Find(row.dc), nullptr);
    row.Delete();
    EXPECT_EQ(peer.Find(row.brush), nullptr);
    EXPECT_EQ(peer.Find(row.dc), nullptr);
    gdi::Object* o = peer.Find(kept);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(static_cast<const void*>(o), kept);
    EXPECT_TRUE(peer.FoundInCache(kept));
    if (k.remove) k.remove(kept);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptObject, ::testing::ValuesIn(kKept),
                         [](const ::testing::TestParamInfo<Kept>& info) { return std::string(info.param.name); });

// ---- stock objects ----

TEST(GdiRegistry, StockObjectsOutliveDeletionAndDeletedObjectsOfTheirKindGo) {
    Peer peer;
    for (int index : {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT, DC_BRUSH}) {
        SCOPED_TRACE(index);
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(Find(stock), nullptr);
        ASSERT_NE(peer.Find(stock), nullptr);
        const DWORD type = GetObjectType(stock);
        EXPECT_TRUE(DeleteObject(stock));
        for (gdi::Object* o : {Find(stock), peer.Find(stock)}) {
            ASSERT_NE(o, nullptr);
            EXPECT_TRUE(o->stock);
        }
        EXPECT_EQ(GetObjectType(stock), type);
        // One of its kind made, looked up on both threads and deleted.
        HGDIOBJ made = type == OBJ_BRUSH ? G(CreateSolidBrush(0))
                       : type == OBJ_PEN ? G(CreatePen(PS_SOLID, 1, 0))
                                         : kKinds[2].make();
        ASSERT_NE(Find(made), nullptr);
        ASSERT_NE(peer.Find(made), nullptr);
        EXPECT_TRUE(DeleteObject(made));
        EXPECT_EQ(Find(made), nullptr);
        EXPECT_EQ(peer.Find(made), nullptr);
        EXPECT_NE(Find(stock), nullptr);
        EXPECT_NE(peer.Find(stock), nullptr);
    }
}

// ---- a DC deleted with a brush selected into it ----

enum class OtherThread { LooksUpNothing, LooksUpTheBrush, LooksUpBoth };

class DeletedDc : public ::testing::TestWithParam<OtherThread> {};

TEST_P(DeletedDc, GoesWhileTheBrushSelectedIntoItStays) {
    const OtherThread other = GetParam();
    const bool peerBrush = other != OtherThread::LooksUpNothing, peerDc = other == OtherThread::LooksUpBoth;
    Peer peer;
    HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(dc, brush), nullptr);
    EXPECT_FALSE(DeleteObject(brush)) << "selected into a DC";
    if (peerBrush) {
        ASSERT_NE(peer.Find(brush), nullptr);
    }
    if (peerDc) {
        ASSERT_NE(peer.Find(dc), nullptr);
    }
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Find(dc), nullptr);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), 0u);
    if (peerDc) {
        EXPECT_EQ(peer.Find(dc), nullptr);
    } else if (peerBrush) {
        // Only this thread looked the DC up: the other's look-up of the brush stays.
        EXPECT_TRUE(peer.FoundInCache(brush));
    }
    gdi::Object* b = Find(brush);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, gdi::Kind::Brush);
    EXPECT_EQ(b->selected, 0);
    if (peerBrush) {
        EXPECT_EQ(peer.Find(brush), b);
    }
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(DeleteObject(brush)) << "no longer selected";
    EXPECT_EQ(Find(brush), nullptr);
    if (peerBrush) {
        EXPECT_EQ(peer.Find(brush), nullptr);
    }
}

std::string OtherThreadName(const ::testing::TestParamInfo<OtherThread>& info) {
    static const char* const kNames[] = {"LooksUpNothing", "LooksUpTheBrush", "LooksUpBoth"};
    return std::string("OtherThread") + kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletedDc,
                         ::testing::Values(OtherThread::LooksUpNothing, OtherThread::LooksUpTheBrush,
                                           OtherThread::LooksUpBoth),
                         OtherThreadName);

// ---- an object only another thread looked up ----

// The registry's own deletions (shared images going with their module) need
// no look-up by the deleting thread first.
TEST(GdiRegistry, ObjectOnlyAnotherThreadLookedUpIsDroppedFromItsCache) {
    Peer peer;
    HGDIOBJ h = peer.Make([] { return G(CreateSolidBrush(RGB(7, 8, 9))); });
    ASSERT_NE(peer.Find(h), nullptr);
    {
        GDI_LOCK;
        gdi::Unregister(reinterpret_cast<gdi::Object*>(h));
    }
    EXPECT_EQ(peer.Find(h), nullptr);
    EXPECT_EQ(Find(h), nullptr);
}

}  // namespace
