// The order in which a load reads its objects, and what a save and a load
// ask of the behaviors and behavioral objects they meet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "FileTestSupport.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzParameter.h"

using chunktest::ConsoleCapture;
using namespace filetest;

namespace {

std::vector<std::string> g_events;

// An object of a real class recording its load; it saves its name, its
// class's flags (behavior flags or behavioral-object flags) and a
// behavior's type, and takes them back on load.
template <class Base>
class Recorder : public Base {
public:
    template <class... Args>
    explicit Recorder(Args... args) : Base(args...) {}
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override {
        QzStateChunk* chunk = QzObject::Save(file, flags);
        chunk->SetChunkClassID(this->GetClassID());
        chunk->WriteIdentifier(1);
        chunk->WriteString(this->GetName());
        chunk->WriteDword(Flags());
        chunk->WriteDword(Type());
        chunk->CloseChunk();
        return chunk;
    }
    QZERROR Load(QzStateChunk* chunk) override {
        chunk->StartRead();
        if (chunk->SeekIdentifier(1)) {
            char* name = nullptr;
            chunk->ReadString(&name);
            TakeFlags(chunk->ReadDword());
            TakeType(chunk->ReadDword());
            delete[] name;
        }
        g_events.push_back("load " + std::to_string(this->GetClassID()) + " " +
                           (this->GetName() ? this->GetName() : ""));
        Loaded();
        return QZ_OK;
    }
    // What a recorder does once loaded.
    std::function<void(Recorder*)> onLoad;

private:
    std::uint32_t Flags() {
        if constexpr (std::is_base_of_v<QzBehavior, Base>) return this->GetFlags();
        if constexpr (std::is_base_of_v<QzBeObject, Base>) return this->GetBeObjectFlags();
        return 0;
    }
    std::uint32_t Type() {
        if constexpr (std::is_base_of_v<QzBehavior, Base>) return this->GetType();
        return 0;
    }
    void TakeType([[maybe_unused]] std::uint32_t type) {
        if constexpr (std::is_base_of_v<QzBehavior, Base>) this->SetType(type);
    }
    void TakeFlags(std::uint32_t flags) {
        if constexpr (std::is_base_of_v<QzBehavior, Base>) this->SetFlags(flags);
        if constexpr (std::is_base_of_v<QzBeObject, Base>) this->SetBeObjectFlags(flags);
    }
    void Loaded() {
        if (onLoad) onLoad(this);
    }
};

using BehaviorProbe = Recorder<QzBehavior>;
using BeObjectProbe = Recorder<QzBeObject>;
using OutProbe = Recorder<QzParameterOut>;
using LocalProbe = Recorder<QzParameterLocal>;

QzObject* MakeBehavior() { return new BehaviorProbe(nullptr); }
QzObject* MakeOut() { return new OutProbe(nullptr, 0); }
QzObject* MakeLocal() { return new LocalProbe(nullptr, 0); }

// A loaded behavioral object named "old" holds a script among its plain
// behaviors, as the lists of older files did; the reader sorts it out.
QzObject* MakeBeObject() {
    auto* o = new BeObjectProbe(nullptr);
    o->onLoad = [](Recorder<QzBeObject>* self) {
        if (std::string(self->GetName() ? self->GetName() : "") != "old") return;
        QzBehavior* script = CreateQzBehavior("older script");
        self->AddBehavior(script);
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    };
    return o;
}

long RecordCallback(int message, QzBehavior* behavior, void*) {
    g_events.push_back("callback " + std::to_string(message) + " " + behavior->GetName());
    return 0;
}

// Notes the argument it is given; faults on purpose before a save (the
// engine's fault handling is what is tested, so the sanitizer lets it
// through).
__attribute__((no_sanitize("null"))) long ArgumentOrFault(int message, QzBehavior* behavior, void* argument) {
    g_events.push_back(std::to_string(message) + " " + behavior->GetName() + (argument ? " with" : " without"));
    if (message == QZCB_PRESAVE && std::string(behavior->GetName()) == "faulty") {
        volatile int* p = nullptr;
        *p = 1;
    }
    return 0;
}

}  // namespace

namespace {

TEST(FilePasses, SaveCallsBehaviorsAndSkipsInternalObjects) {
    zelktest::TempDir dir;
    g_events.clear();
    QzBeObject* owner = CreateQzBeObject("owner");
    // Called before and after the save: an owned behavior whose mask asks.
    QzBehavior* walk = CreateQzBehavior("walk");
    walk->SetOwner(owner);
    walk->SetCallbackFunction(&RecordCallback, QZCBMASK_PRESAVE | QZCBMASK_POSTSAVE, nullptr);
    // Not called: one without owner, one whose mask asks for another message.
    QzBehavior* loose = CreateQzBehavior("loose");
    loose->SetCallbackFunction(&RecordCallback, QZCBMASK_PRESAVE | QZCBMASK_POSTSAVE, nullptr);
    QzBehavior* other = CreateQzBehavior("other");
    other->SetOwner(owner);
    other->SetCallbackFunction(&RecordCallback, QZCBMASK_RESET, nullptr);
    QzBeObject* internal = CreateQzBeObject("internal");
    internal->SetBeObjectFlags(QZ_BEOBJECT_INTERNAL);
    QzBeObject* visible = CreateQzBeObject("visible");
    ASSERT_EQ(SaveAll(dir / "b.qcp", {internal, visible}), QZ_OK);
    EXPECT_EQ(g_events, (std::vector<std::string>{"callback 1 walk", "callback 10 walk"}));
    Bytes file = ReadBytes(dir / "b.qcp");
    EXPECT_EQ(Get32(file, 44), 1u) << "an internal behavioral object is not saved";
    EXPECT_EQ(Get32(file, 64), visible->GetID());
}

TEST(FilePasses, SaveCallbacksGetNoArgumentAndAFaultIsAnAccessViolation) {
    zelktest::TempDir dir;
    ConsoleCapture console;
    g_events.clear();
    QzBeObject* owner = CreateQzBeObject("owner");
    int argument = 7;
    QzBehavior* faulty = CreateQzBehavior("faulty");
    faulty->SetOwner(owner);
    faulty->SetCallbackFunction(&ArgumentOrFault, QZCBMASK_PRESAVE | QZCBMASK_POSTSAVE, &argument);
    QzBehavior* next = CreateQzBehavior("next");
    next->SetOwner(owner);
    next->SetCallbackFunction(&ArgumentOrFault, QZCBMASK_PRESAVE, &argument);
    ASSERT_EQ(SaveAll(dir / "f.qcp", {owner}), QZ_OK);
    EXPECT_EQ(g_events, (std::vector<std::string>{"1 faulty without", "1 next without", "10 faulty without"}));
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_EQ(console.Lines()[0].rfind("faulty=>Access Violation(Pre Save)", 0), 0u) << console.Lines()[0];
    for (QzObject* o : std::vector<QzObject*>{faulty, next, owner}) QzDestroyObject(o);
}

TEST(FilePasses, ObjectsLoadOtherClassesFirstThenParametersThenBehaviors) {
    zelktest::TempDir dir;
    QzRegisterObjectFactory(QZCID_BEHAVIOR, &MakeBehavior);
    QzRegisterObjectFactory(QZCID_PARAMETEROUT, &MakeOut);
    QzRegisterObjectFactory(QZCID_PARAMETERLOCAL, &MakeLocal);
    QzRegisterObjectFactory(QZCID_BEOBJECT, &MakeBeObject);
    auto* b1 = new BehaviorProbe("b1");
    b1->SetFlags(QZBEHAVIOR_TOPLEVEL);
    // A behavior inside a graph, and a script inside one.
    auto* b2 = new BehaviorProbe("b2");
    b2->SetFlags(b2->GetFlags() & ~static_cast<std::uint32_t>(QZBEHAVIOR_TOPLEVEL));
    auto* b3 = new BehaviorProbe("b3");
    b3->SetFlags(b2->GetFlags());
    b3->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    auto* out = new OutProbe("out", 0);
    auto* be = new BeObjectProbe("old");
    auto* local = new LocalProbe("local", 0);
    ASSERT_EQ(SaveAll(dir / "p.qcp", {b1, out, be, b2, local, b3}), QZ_OK);
    ConsoleCapture console;
    g_events.clear();
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(ReadBytes(dir / "p.qcp"), array), QZ_OK);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load 19 old", "load 3 out", "load 45 local", "load 8 b1",
                                                  "load 8 b2", "load 8 b3"}));
    // The behavioral object, then the top-level behavior and the script.
    ASSERT_EQ(array->GetCount(), 3);
    EXPECT_STREQ(array->PositionFind(0)->GetName(), "old");
    EXPECT_STREQ(array->PositionFind(1)->GetName(), "b1");
    EXPECT_STREQ(array->PositionFind(2)->GetName(), "b3");
    // The script the older list held as a behavior moved to the scripts.
    auto* old = static_cast<QzBeObject*>(array->PositionFind(0));
    EXPECT_EQ(old->GetScriptCount(), 1);
    EXPECT_EQ(old->GetBehaviorCount(), 0);
    EXPECT_TRUE(console.Saw("Obsolete File Format,Please Re-Save...")) << "older behavior lists were converted";
    DeleteQzObjectArray(array);
}

}  // namespace
