// The bytes of a small composition holding a hierarchy of entities, groups
// within groups and a script of nested graphs, saved from its top objects:
// the order in which saving gathers what each object takes along decides
// where every object lies in the file, and it must stay exactly as it was.
// Alone in its program, so that the ids the objects get are always the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "QzTestEngine.h"

namespace {

std::uint64_t Fnv1a(const std::vector<char>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

QzBehavior* Graph(const char* name, QzBehavior* parent) {
    QzBehavior* g = CreateQzBehavior(name);
    g->UseGraph();
    g->AddInput("In");
    g->AddOutput("Out");
    if (!parent) return g;
    parent->AddSubBehavior(g);
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    l->SetInBehaviorIO(parent->GetInput(0));
    l->SetOutBehaviorIO(g->GetInput(0));
    parent->AddSubBehaviorLink(l);
    return g;
}

TEST(SaveOrder, ASmallCompositionIsSavedToTheSameBytes) {
    qztest::Engine engine;
    ASSERT_TRUE(engine.Started()) << "the OpenGL render engine could not be bound";
    // Entities: a root with two children, the first with two of its own.
    Qz3dEntity* root = CreateQz3dEntity("root");
    Qz3dEntity* a = CreateQz3dEntity("a");
    Qz3dEntity* b = CreateQz3dEntity("b");
    Qz3dEntity* a1 = CreateQz3dEntity("a1");
    Qz3dEntity* a2 = CreateQz3dEntity("a2");
    a->SetParent(root, 0);
    b->SetParent(root, 0);
    a1->SetParent(a, 0);
    a2->SetParent(a, 0);
    // Groups: an outer group holding an entity, an inner group (holding a
    // second inner group and the same entity) and another entity.
    QzGroup* outer = CreateQzGroup("outer");
    QzGroup* inner = CreateQzGroup("inner");
    QzGroup* innermost = CreateQzGroup("innermost");
    outer->AddObject(b);
    outer->AddObject(inner);
    inner->AddObject(innermost);
    inner->AddObject(b);
    outer->AddObject(a2);
    innermost->AddObject(a1);
    // A script on the root: a graph holding two graphs, the first holding
    // one more.
    QzBehavior* script = Graph("script", nullptr);
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    root->AddScript(script);
    QzBehavior* first = Graph("first", script);
    Graph("second", script);
    Graph("nested", first);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("save_order." + std::to_string(::getpid()) + ".cmo")).string();
    QzFile* file = CreateQzFile();
    ASSERT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    file->SaveObject(outer, 0xFFFFFFFF);
    file->SaveObject(root, 0x40000);
    ASSERT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    // What the engine wrote for this composition when each object's PreSave
    // gathered what it takes along by calling the file back.
    EXPECT_EQ(bytes.size(), 3488u);
    EXPECT_EQ(Fnv1a(bytes), 18122713857147315272ull);
}

}  // namespace
