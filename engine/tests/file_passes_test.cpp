// The order in which a load reads its objects, and the calls a save and a
// load make into the subsystems above the core (answered here by this
// program through the engine's weak calls).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "Qz2/QzParameter.h"
#include "core/QzFileLinks.h"

using chunktest::ConsoleCapture;
using namespace filetest;

namespace {

std::vector<std::string> g_events;

// An object answering a class id, recording its load. The save and load
// passes treat parameters as parameters, so a parameter class is answered by
// a real parameter underneath.
template <class Base>
class Recorder : public Base {
public:
    template <class... Args>
    explicit Recorder(QZ_CLASSID cid, Args... args) : Base(args...), cid_(cid) {}
    QZ_CLASSID GetClassID() override { return cid_; }
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override {
        QzStateChunk* chunk = QzObject::Save(file, flags);
        chunk->SetChunkClassID(cid_);
        chunk->WriteIdentifier(1);
        chunk->WriteString(this->GetName());
        chunk->WriteDword(beFlags);
        chunk->CloseChunk();
        return chunk;
    }
    QZERROR Load(QzStateChunk* chunk) override {
        chunk->StartRead();
        if (chunk->SeekIdentifier(1)) {
            char* name = nullptr;
            chunk->ReadString(&name);
            beFlags = chunk->ReadDword();
            delete[] name;
        }
        g_events.push_back("load " + std::to_string(cid_) + " " + (this->GetName() ? this->GetName() : ""));
        return QZ_OK;
    }
    std::uint32_t beFlags = 0;

private:
    QZ_CLASSID cid_;
};

class Probe : public Recorder<QzObject> {
public:
    explicit Probe(QZ_CLASSID cid, const char* name = nullptr) : Recorder<QzObject>(cid, name) {}
};

template <class Parameter>
class ParameterProbe : public Recorder<Parameter> {
public:
    explicit ParameterProbe(QZ_CLASSID cid, const char* name = nullptr) : Recorder<Parameter>(cid, name, 0) {}
};
using OutProbe = ParameterProbe<QzParameterOut>;
using LocalProbe = ParameterProbe<QzParameterLocal>;

template <int Cid>
QzObject* MakeProbe() {
    return new Probe(Cid);
}

template <class P, int Cid>
QzObject* MakeParameterProbe() {
    return new P(Cid);
}

}  // namespace

// The subsystems' side of the weak calls.
void qzfilelink::BehaviorSaveCallback(QzObject* behavior, int message, std::uint32_t maskBit) {
    g_events.push_back("callback " + std::to_string(message) + " " + std::to_string(maskBit) + " " +
                       behavior->GetName());
}
std::uint32_t qzfilelink::BehaviorGetFlags(QzObject* behavior) { return static_cast<Probe*>(behavior)->beFlags; }
// The probes standing in for behaviors have no behavior type.
std::uint32_t qzfilelink::BehaviorGetType(QzObject*) { return 0; }
std::uint32_t qzfilelink::BeObjectGetFlags(QzObject* object) { return static_cast<Probe*>(object)->beFlags; }
int qzfilelink::BeObjectFixBehaviorLists(QzObject* object) {
    g_events.push_back(std::string("fix ") + object->GetName());
    return std::string(object->GetName()) == "old";
}

namespace {

TEST(FilePasses, SaveCallsBehaviorsAndSkipsInternalObjects) {
    zelktest::TempDir dir;
    g_events.clear();
    Probe* behavior = new Probe(QZCID_BEHAVIOR, "walk");
    Probe* internal = new Probe(QZCID_BEOBJECT, "internal");
    internal->beFlags = 0x400;
    Probe* visible = new Probe(QZCID_BEOBJECT, "visible");
    ASSERT_EQ(SaveAll(dir / "b.qcp", {internal, visible}), QZ_OK);
    EXPECT_EQ(g_events, (std::vector<std::string>{"callback 1 1 walk", "callback 10 256 walk"}));
    Bytes file = ReadBytes(dir / "b.qcp");
    EXPECT_EQ(Get32(file, 44), 1u) << "an internal behavioral object is not saved";
    EXPECT_EQ(Get32(file, 64), visible->GetID());
    (void)behavior;
}

TEST(FilePasses, ObjectsLoadOtherClassesFirstThenParametersThenBehaviors) {
    zelktest::TempDir dir;
    QzRegisterObjectFactory(QZCID_BEHAVIOR, &MakeProbe<QZCID_BEHAVIOR>);
    QzRegisterObjectFactory(QZCID_PARAMETEROUT, &MakeParameterProbe<OutProbe, QZCID_PARAMETEROUT>);
    QzRegisterObjectFactory(QZCID_PARAMETERLOCAL, &MakeParameterProbe<LocalProbe, QZCID_PARAMETERLOCAL>);
    QzRegisterObjectFactory(QZCID_BEOBJECT, &MakeProbe<QZCID_BEOBJECT>);
    Probe* b1 = new Probe(QZCID_BEHAVIOR, "b1");
    b1->beFlags = 0x4000;
    Probe* b2 = new Probe(QZCID_BEHAVIOR, "b2");
    auto* out = new OutProbe(QZCID_PARAMETEROUT, "out");
    Probe* be = new Probe(QZCID_BEOBJECT, "old");
    auto* local = new LocalProbe(QZCID_PARAMETERLOCAL, "local");
    ASSERT_EQ(SaveAll(dir / "p.qcp", {b1, out, be, b2, local}), QZ_OK);
    ConsoleCapture console;
    g_events.clear();
    QzObjectArray* array = CreateQzObjectArray();
    ASSERT_EQ(LoadBytes(ReadBytes(dir / "p.qcp"), array), QZ_OK);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load 19 old", "load 3 out", "load 45 local", "load 8 b1",
                                                  "load 8 b2", "fix old"}));
    // The behavioral object, then the behavior flagged 0x4000.
    ASSERT_EQ(array->GetCount(), 2);
    EXPECT_STREQ(array->PositionFind(0)->GetName(), "old");
    EXPECT_STREQ(array->PositionFind(1)->GetName(), "b1");
    EXPECT_TRUE(console.Saw("Obsolete File Format,Please Re-Save...")) << "older behavior lists were converted";
    DeleteQzObjectArray(array);
}

}  // namespace
