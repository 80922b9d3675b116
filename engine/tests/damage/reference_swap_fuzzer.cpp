// libFuzzer entry: compositions whose object references are swapped
// between the objects they hold (an id a chunk holds turned to another
// object of the file, or two ids exchanged), or whose parameters are
// retyped (ParameterHarness.h), the checksum summed again; each input is
// loaded, its objects added to a level, played and drawn with the building
// blocks registered, so that a reference of the wrong class or a parameter
// of the wrong type that the load lets through faults here.
// Seeds: the compositions of corpus/ (saved by damage_tests, and the
// player folder's sample composition, whose scripts run building blocks).

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "FuzzerPlugins.h"
#include "ParameterHarness.h"
#include "Qz2/QzDll.h"
#include "QzTestEngine.h"
#include "ReferenceHarness.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// The engine's options with a shown host window.
qztest::EngineOptions ShownWindow() {
    qztest::EngineOptions options;
    options.shown = true;
    return options;
}

constexpr int kFramesPlayed = 3;
QzRenderContext* gContext = nullptr;

// A slot of a chunk that names an object of the file.
struct Reference {
    const damage::ChunkEntry* entry;
    std::size_t slot;
    QZ_ID id;
};

std::vector<Reference> References(const damage::Bytes& file, const std::vector<damage::ChunkEntry>& entries,
                                  const std::vector<damage::FileObject>& objects) {
    std::vector<Reference> refs;
    for (const damage::ChunkEntry& e : entries) {
        std::vector<QZ_ID> ids = damage::ChunkIds(file, e);
        for (std::size_t slot = 0; slot < ids.size(); ++slot)
            for (const damage::FileObject& o : objects)
                if (o.id == ids[slot]) {
                    refs.push_back({&e, slot, ids[slot]});
                    break;
                }
    }
    return refs;
}

// One to three references turned: to another object of the file, or two
// references exchanged.
bool SwapReferences(damage::Bytes& file, std::mt19937& rng) {
    std::vector<damage::ChunkEntry> entries = damage::ChunkEntries(file);
    std::vector<damage::FileObject> objects = damage::FileObjects(file);
    std::vector<Reference> refs = References(file, entries, objects);
    if (refs.empty() || objects.empty()) return false;
    bool changed = false;
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
        const Reference& a = refs[rng() % refs.size()];
        if (rng() % 2) {
            changed |= damage::SetChunkId(file, *a.entry, a.slot, objects[rng() % objects.size()].id);
        } else {
            const Reference& b = refs[rng() % refs.size()];
            changed |= damage::SetChunkId(file, *a.entry, a.slot, b.id);
            changed |= damage::SetChunkId(file, *b.entry, b.slot, a.id);
        }
    }
    return changed;
}

// Adds what the load gave to its level (or a new one), launches it, plays
// and draws a few frames, as the players do.
void Play(QzObjectArray* objects) {
    QzLevel* level = nullptr;
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); o && o->GetClassID() == QZCID_LEVEL) level = static_cast<QzLevel*>(o);
    if (!level) {
        level = CreateQzLevel("The Level");
        level->CreateLevelScene();
    }
    QzSetCurrentLevel(level);
    level->AddRenderContext(gContext, 0);
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); o && o->GetClassID() != QZCID_LEVEL) level->AddObject(o);
    QzReset();
    level->LaunchScene(nullptr, 1, 1);
    QzPlay();
    for (int frame = 0; frame < kFramesPlayed; ++frame) {
        QzProcess();
        gContext->Render(1);
    }
    QzPause();
    QzReset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::KeepRenderEnginesLoaded();
    static qztest::Engine* engine = new qztest::Engine(ShownWindow());
    if (!engine->Started()) std::abort();
    fuzzsupport::RegisterBuildingBlocks();
    gContext = QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, 64, 64}, engine->Window(), "Render Context");
    if (!gContext) std::abort();
    return 0;
}

// Swaps references of a composition or retypes its parameters; other
// inputs get libFuzzer's own mutation.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    damage::Bytes file(data, data + size);
    std::mt19937 rng(seed);
    if (!damage::Normalize(file) || file.size() > maxSize ||
        !(rng() % 2 ? SwapReferences(file, rng) : damage::RetypeParameters(file, rng)))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, file.data(), file.size());
    return file.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    damage::Bytes file(data, data + size);
    if (!damage::Normalize(file)) return 0;
    QzObjectArray* array = CreateQzObjectArray();
    QzFile* reader = CreateQzFile();
    if (reader->Load(file.data(), file.size(), array, 0) == QZ_OK) Play(array);
    DeleteQzFile(reader);
    DeleteQzObjectArray(array);
    // The objects of the input go again (the render context stays, as in
    // the players), so that runs do not pile them up.
    QzClearAll();
    return 0;
}
