// Scene chunks: the current layout (data version 1) and the two older
// layouts of data version 0 that are still read.
#include <new>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"

namespace {

constexpr std::uint32_t kIdDescriptors = 0x20000;
constexpr std::uint32_t kIdLaunched = 0x40000;
constexpr std::uint32_t kIdOldItems = 256;
constexpr std::uint32_t kIdOldSkip = 0x40;
constexpr std::uint32_t kIdOldLevel = 0x80;
constexpr std::uint32_t kIdOld2Level = 0x8000;
constexpr std::uint32_t kIdOld2Items = 0x10000;
constexpr std::uint32_t kIdDescObject = 255;
constexpr std::uint32_t kIdDescCount = 2;
constexpr std::uint32_t kIdAttributes = 17;
// First marker word of an older-layout object array.
constexpr std::uint32_t kOldArrayMarker = 0xE192BD47u;

// A count read from a chunk cannot exceed the words the chunk holds.
std::int32_t Bounded(std::int32_t n, const QzStateChunk* chunk) {
    // The sign is tested first because -3 cast to unsigned would exceed the word count and come
    // back as that count instead of 0. With 10 words, 5000 gives 10.
    if (n < 0) return 0;
    std::uint32_t words = chunk->GetDataSize();
    return static_cast<std::uint32_t>(n) > words ? static_cast<std::int32_t>(words) : n;
}

// Fills `d` from one descriptor sub-chunk of the older layouts. When the object identifier is
// absent, `d` stays as it was, so the caller must pass a cleared slot.
void ReadDescriptorChunk(QzStateChunk* c, QzSceneObjectDesc* d) {
    c->StartRead();
    if (!c->SeekIdentifier(kIdDescObject)) return;
    // A scene holds neither scenes nor levels.
    d->object = QzRefuseReference(c->ReadObjectID(), QZCID_SCENE, QZCID_LEVEL);
    d->initialValue = c->ReadSubChunk();
    d->lastTimeValue = c->ReadSubChunk();
    // Flags and count come in two forms. Under this identifier they are separate words, and a
    // count of 0 or less becomes 1. Otherwise one word after the two sub-chunks packs both:
    // 0x00030005 gives flags 5 and refCount 3.
    if (c->SeekIdentifier(kIdDescCount)) {
        d->flags = static_cast<std::uint16_t>(c->ReadDword() & 0xFFFF);
        std::int32_t count = c->ReadInt();
        d->refCount = static_cast<std::int16_t>(count <= 0 ? 1 : count);
    } else {
        std::uint32_t word = c->ReadDword();
        d->flags = static_cast<std::uint16_t>(word & 0xFFFF);
        d->refCount = static_cast<std::int16_t>(word >> 16);
    }
}

}  // namespace

// SaveState and Save both end here, each passing the chunk its base class wrote. The order of
// writes below is the order ReadChunk reads, so the two must change together.
QzStateChunk* QzScene::WriteChunk(QzStateChunk* base) {
    QzStateChunk* chunk = QzStartDerivedChunk(QZCID_SCENE, base);
    if (!chunk) return nullptr;
    chunk->SetDataVersion(1);
    chunk->WriteIdentifier(kIdDescriptors);
    chunk->WriteObjectID(level_);
    bool missing = false;
    // The indices to write are gathered first, since the count precedes the data and the three
    // passes below must pick the same descriptors in the same order.
    auto written = new (std::nothrow) int[count_ > 0 ? count_ : 1];
    std::int32_t n = 0;
    for (int i = 0; written && i < count_; ++i) {
        QzObject* o = QzGetObject(descriptors_[i].object);
        if (!o) {
            missing = true;
            continue;
        }
        // Internal behavioral objects are left out of the chunk but keep their descriptors, so
        // they don't set `missing`.
        if (QzIsChildClassOf(o, QZCID_BEOBJECT) &&
            (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL))
            continue;
        written[n++] = i;
    }
    chunk->WriteDword(static_cast<std::uint32_t>(n));
    if (n > 0) {
        chunk->StartObjectIDSequence(n);
        for (int k = 0; k < n; ++k) chunk->WriteObjectIDSequence(descriptors_[written[k]].object);
        // Two sub-chunks for each descriptor, initial value then last-time value; either pointer
        // may be null in memory, yet its place in the sequence is still written.
        chunk->StartSubChunkSequence(2 * n);
        for (int k = 0; k < n; ++k) {
            chunk->WriteSubChunkSequence(descriptors_[written[k]].initialValue);
            chunk->WriteSubChunkSequence(descriptors_[written[k]].lastTimeValue);
        }
        for (int k = 0; k < n; ++k) {
            const QzSceneObjectDesc& d = descriptors_[written[k]];
            chunk->WriteDword(d.flags | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(d.refCount)) << 16));
        }
    }
    delete[] written;
    chunk->WriteIdentifier(kIdLaunched);
    chunk->WriteDword(static_cast<std::uint32_t>(launchedBefore_));
    chunk->CloseChunk();
    // Compaction waits until the writing is over because `written` holds indices into
    // `descriptors_`, which moving entries would invalidate.
    if (missing) CompactDescriptors();
    return chunk;
}

QzStateChunk* QzScene::SaveState(std::uint32_t flags) { return WriteChunk(QzBeObject::SaveState(flags)); }

QzStateChunk* QzScene::Save(QzFile* file, std::uint32_t flags) { return WriteChunk(QzBeObject::Save(file, flags)); }

QZERROR QzScene::ReadState(QzStateChunk* chunk) { return ReadChunk(chunk, true); }

QZERROR QzScene::Load(QzStateChunk* chunk) { return ReadChunk(chunk, false); }

// `state` is true for ReadState and false for Load; it picks the base-class reader and enables the
// attribute remapping below. The launch value is reset first, so a chunk without that section
// leaves it at 0.
QZERROR QzScene::ReadChunk(QzStateChunk* chunk, bool state) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    launchedBefore_ = 0;
    chunk->StartRead();
    // The base class is not read before this branch, because only ReadOlderLayout can tell whether
    // the chunk calls for it.
    if (chunk->GetDataVersion() < 1) {
        ReadOlderLayout(chunk, state);
        return QZ_OK;
    }
    if (state)
        QzBeObject::ReadState(chunk);
    else
        QzBeObject::Load(chunk);
    if (chunk->SeekIdentifier(kIdDescriptors)) {
        level_ = chunk->ReadObjectID(QZCID_LEVEL);
        // Old descriptors go only when the section is present; without it the scene keeps those it
        // has.
        DropDescriptors();
        std::int32_t n = Bounded(chunk->ReadInt(), chunk);
        if (n > 0) {
            try {
                descriptors_.resize(static_cast<std::size_t>(n));
            } catch (const std::bad_alloc&) {
                return QZERR_OUTOFMEMORY;
            }
            bool missing = false;
            chunk->StartReadSequence();
            for (int i = 0; i < n; ++i) {
                descriptors_[i].object = QzRefuseReference(chunk->ReadObjectIDSequence(), QZCID_SCENE, QZCID_LEVEL);
                // The object is told its slot number, which must match its place in
                // `descriptors_`. Unresolved slots stay as holes for now: the sub-chunks and words
                // that follow are matched by position, so closing a gap here would pair them with
                // the wrong objects.
                if (QzObject* o = QzGetObject(descriptors_[i].object))
                    o->AddToSceneList(this, i);
                else
                    missing = true;
            }
            chunk->StartReadSequence();
            for (int i = 0; i < n; ++i) {
                QzStateChunk* initial = chunk->ReadSubChunk();
                // Attribute types are remapped only in a state read, for a behavioral object's
                // initial value whose manager list is absent or empty.
                if (state && initial && QzIsChildClassOf(initial->GetChunkClassID(), QZCID_BEOBJECT) &&
                    (!initial->GetManagerList() || initial->GetManagerList()->count == 0)) {
                    initial->StartRead();
                    if (initial->SeekIdentifier(kIdAttributes)) QzGetAttributeManager()->RemapStateChunkTypes(initial);
                }
                descriptors_[i].initialValue = initial;
                descriptors_[i].lastTimeValue = chunk->ReadSubChunk();
            }
            for (int i = 0; i < n; ++i) {
                std::uint32_t word = chunk->ReadDword();
                descriptors_[i].flags = static_cast<std::uint16_t>(word & 0xFFFF);
                descriptors_[i].refCount = static_cast<std::int16_t>(word >> 16);
            }
            count_ = n;
            if (missing) CompactDescriptors();
        }
    }
    if (chunk->SeekIdentifier(kIdLaunched)) launchedBefore_ = static_cast<std::int32_t>(chunk->ReadDword());
    return QZ_OK;
}

// Tells the two older layouts apart by probing the items section: the class of its first non-null
// sub-chunk decides. A Load that finds the array marker where the count would be goes straight to
// the second layout.
void QzScene::ReadOlderLayout(QzStateChunk* chunk, bool state) {
    bool first = false;
    if (chunk->SeekIdentifier(kIdOldItems)) {
        std::uint32_t n = chunk->ReadDword();
        if (state || n != kOldArrayMarker) {
            std::int32_t items = Bounded(static_cast<std::int32_t>(n), chunk);
            for (int i = 0; i < items; ++i) {
                // State chunks put an object ID before each sub-chunk; it must be consumed to
                // reach the sub-chunk.
                if (state) chunk->ReadObjectID();
                QzStateChunk* sub = chunk->ReadSubChunk();
                if (!sub) continue;
                first = sub->GetChunkClassID() == QZCID_SCENEOBJECTDESC;
                DeleteQzStateChunk(sub);
                break;
            }
        }
    }
    // The probe moved the read position, so reading starts over.
    chunk->StartRead();
    // This layout never calls the base-class reader; the other one does so before looking for its
    // own level and items identifiers.
    if (first) {
        if (!state) QzNoteObsoleteFormat();
        if (state && chunk->SeekIdentifier(kIdOldSkip)) chunk->ReadDword();
        if (chunk->SeekIdentifier(kIdOldLevel)) level_ = chunk->ReadObjectID(QZCID_LEVEL);
        if (!chunk->SeekIdentifier(kIdOldItems)) return;
        RebuildFromItems(chunk, state);
        return;
    }
    if (state)
        QzBeObject::ReadState(chunk);
    else
        QzBeObject::Load(chunk);
    if (chunk->SeekIdentifier(kIdOld2Level)) level_ = chunk->ReadObjectID(QZCID_LEVEL);
    if (chunk->SeekIdentifier(kIdOld2Items)) RebuildFromItems(chunk, state);
}

// Expects the read position just after an items identifier, at the count.
void QzScene::RebuildFromItems(QzStateChunk* chunk, bool state) {
    DropDescriptors();
    std::int32_t n = Bounded(chunk->ReadInt(), chunk);
    if (n <= 0) return;
    try {
        descriptors_.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return;
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (state) chunk->ReadObjectID();
        QzStateChunk* sub = chunk->ReadSubChunk();
        // Items land at `kept`, not `i`, so the result has no holes: if the second of three items
        // has no object, the third takes slot 1 and is registered under that number.
        QzSceneObjectDesc* d = &descriptors_[kept];
        if (sub) {
            ReadDescriptorChunk(sub, d);
            DeleteQzStateChunk(sub);
        }
        QzObject* o = QzGetObject(d->object);
        if (sub && o) {
            o->AddToSceneList(this, kept);
            ++kept;
        } else {
            // The slot is reused by the next item, which could otherwise inherit this one's
            // values.
            d->Clear();
        }
    }
    count_ = kept;
}
