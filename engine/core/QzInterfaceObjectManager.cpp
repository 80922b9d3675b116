/*
 * Holds a growing array of state chunks and a GUID, and carries both to and from a file as one
 * object. Chunks arrive through AddStateChunk or Load and belong to the object from then on; the
 * destructor and each Load of a non-null chunk release them through FreeChunks. Save writes the
 * count, the chunks in order and then the GUID, under two identifiers that Load looks up
 * separately, so either part may be absent.
 */
#include "Qz2/QzInterfaceObjectManager.h"

#include <new>

#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"

namespace {
QzObject* CreateForFile() { return new (std::nothrow) QzInterfaceObjectManager(); }
struct InterfaceManagerFactory {
    InterfaceManagerFactory() { QzRegisterObjectFactory(QZCID_INTERFACEOBJECTMANAGER, &CreateForFile); }
} g_interfaceManagerFactory;

// Counts beyond this are damage: every sub-chunk takes at least one word.
bool CountFits(QzStateChunk* chunk, std::int32_t count) {
    const QzStateChunk::Cursor* cursor = chunk->GetCursor();
    // Testing for a positive count first keeps a negative one from turning into a huge unsigned
    // number. With a data size of 10 and the cursor at 4, a count of 6 passes and 7 does not.
    return count > 0 && cursor && static_cast<std::uint32_t>(count) <= chunk->GetDataSize() - cursor->position;
}
}  // namespace

static const bool kInterfaceDeleteReactions = QzDeclareDeleteReactions(typeid(QzInterfaceObjectManager), {});

QzInterfaceObjectManager::QzInterfaceObjectManager() : QzObject(nullptr) {}

QzInterfaceObjectManager::~QzInterfaceObjectManager() { FreeChunks(); }

QzInterfaceObjectManager* CreateQzInterfaceObjectManager() { return new (std::nothrow) QzInterfaceObjectManager(); }

void DeleteQzInterfaceObjectManager(QzInterfaceObjectManager* object) {
    if (object) QzDeleteObject(object);
}

void QzInterfaceObjectManager::FreeChunks() {
    for (std::int32_t i = 0; i < count_; ++i) DeleteQzStateChunk(chunks_[i]);
    delete[] chunks_;
    chunks_ = nullptr;
    count_ = 0;
}

// Takes ownership of the chunk, which the caller must not delete afterwards. The array holds
// exactly count_ entries, so each call copies the pointers into one that is longer by one.
void QzInterfaceObjectManager::AddStateChunk(QzStateChunk* chunk) {
    auto** grown = new QzStateChunk*[static_cast<std::size_t>(count_) + 1];
    for (std::int32_t i = 0; i < count_; ++i) grown[i] = chunks_[i];
    grown[count_] = chunk;
    delete[] chunks_;
    chunks_ = grown;
    ++count_;
}

QzStateChunk* QzInterfaceObjectManager::GetChunk(int index) {
    return (index >= 0 && index < count_) ? chunks_[index] : nullptr;
}

QZ_CLASSID QzInterfaceObjectManager::GetClassID() { return QZCID_INTERFACEOBJECTMANAGER; }

QzStateChunk* QzInterfaceObjectManager::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* chunk = CreateQzStateChunk(QZCID_INTERFACEOBJECTMANAGER);
    chunk->StartWrite();
    QzStateChunk* base = QzObject::Save(file, flags);
    // A base chunk without data is not taken over; it is dropped here.
    if (base && !base->GetData())
        DeleteQzStateChunk(base);
    else
        chunk->AddChunkAndDelete(base);
    chunk->WriteIdentifier(QZ_IOM_CHUNKS);
    chunk->WriteInt(count_);
    for (std::int32_t i = 0; i < count_; ++i) chunk->WriteSubChunk(chunks_[i]);
    chunk->WriteIdentifier(QZ_IOM_GUID);
    chunk->WriteGuid(guid_);
    chunk->CloseIfExactClass(GetClassID());
    return chunk;
}

QZERROR QzInterfaceObjectManager::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    // Chunks held before are replaced, and freed rather than lost.
    FreeChunks();
    if (chunk->SeekIdentifier(QZ_IOM_CHUNKS)) {
        std::int32_t count = chunk->ReadInt();
        if (CountFits(chunk, count)) {
            chunks_ = new QzStateChunk*[static_cast<std::size_t>(count)];
            for (std::int32_t i = 0; i < count; ++i) chunks_[i] = chunk->ReadSubChunk();
            count_ = count;
        }
    }
    // A chunk without this part resets the GUID to zero instead of keeping the earlier one.
    guid_ = chunk->SeekIdentifier(QZ_IOM_GUID) ? chunk->ReadGuid() : QzGUID(0, 0);
    return QZ_OK;
}
