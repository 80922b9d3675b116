// State chunks of object animations: the written layout, round trips, the
// older layout, refused records, and re-attaching loaded animations.
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ObjAnimTestSupport.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "zelktest/TestSupport.h"
#include "core/QzSceneServices.h"

namespace objanimtest {
namespace {

using ObjAnimState = ObjAnimTest;

// Reinterprets a stored word as the float with the same bits. Copying the bytes is the defined way
// to do this in C++; reading through a cast pointer would break the aliasing rules.
float AsFloat(std::uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// A plain animation with every kind of key and morph keys with normals.
QzObjectAnimation* Full(Qz3dEntity* e) {
    QzObjectAnimation* a = CreateQzObjectAnimation("full");
    a->Set3dEntity(e);
    a->SetLength(40);
    WyVector offset(1, 2, 3);
    a->Translate(&offset);
    // Already of unit length, as 0.36 + 0.64 = 1, so normalising it on the way in has no visible
    // effect and the components can be looked for in the chunk.
    WyQuaternion rot(0, 0.6f, 0, 0.8f);
    a->Rotate(&rot);
    a->SetFlags(QZOBJANIM_DEFAULT | QZOBJANIM_NOSCALE);
    // Positions, scales and factors all depend on t, with factors of 0, 0.5 and 1, so keys stored
    // in the wrong order or mixed between channels give different bytes.
    for (float t : {0.0f, 20.0f, 40.0f}) {
        WyVector p(t, 1, 2), s(1, t, 1);
        WyQuaternion q(0, 0, 0, 1);
        a->AddKeys(t, &q, &p, &s, &q, t / 40);
    }
    // The vertex count has to be set before the morph keys are added, since it decides how many
    // entries are copied from p and n.
    a->SetMorphVertexCount(3);
    for (float t : {0.0f, 30.0f}) {
        WyVector p[3] = {{t, 0, 0}, {0, t, 0}, {0, 0, t}};
        // The third normal carries the key time in alpha, which lets a later test recognise the
        // key at 30 after a load.
        WyCompressedVector n[3] = {{1, 2}, {3, 4}, {static_cast<int>(t), 6}};
        a->AddMorphKey(t, p, n, 1);
    }
    return a;
}

// Reads the chunk back word by word. Each read advances the position, so the statements must stay
// in the order of the layout: offsets, morph counts, flags, entity id, length, morph keys, then
// the key arrays.
TEST_F(ObjAnimState, ChunkLayout) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Full(e);
    QzStateChunk* c = a->SaveState(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), QZCID_OBJECTANIMATION);
    EXPECT_EQ(c->GetDataVersion(), 1);
    ASSERT_TRUE(c->SeekIdentifier(QZOBJANIM_CHUNK_DATA));
    // The translation offset comes first, then the rotation offset as x, y, z, w.
    const float head[7] = {1, 2, 3, 0, 0.6f, 0, 0.8f};
    for (float f : head) EXPECT_FLOAT_EQ(AsFloat(c->ReadDword()), f);
    EXPECT_EQ(c->ReadDword(), 3u);  // morph vertex count
    EXPECT_EQ(c->ReadDword(), 2u);  // morph key count
    EXPECT_EQ(c->ReadDword(), QZOBJANIM_DEFAULT | QZOBJANIM_NOSCALE);
    EXPECT_EQ(c->ReadObjectID(), e->GetID());
    EXPECT_EQ(c->ReadFloat(), 40.0f);
    EXPECT_EQ(c->ReadFloat(), 0.0f);  // first morph key: time, then 36 bytes
    void* buffer = nullptr;
    // Three vertices of 12 bytes make 36. The buffer is allocated by ReadBuffer and belongs to the
    // caller, so it is released here with delete[].
    EXPECT_EQ(c->ReadBuffer(&buffer), 36);
    delete[] static_cast<std::uint8_t*>(buffer);
    EXPECT_EQ(c->ReadFloat(), 30.0f);
    // With a null pointer the data is skipped, but the size is still returned and the position
    // still moves on to the key arrays.
    EXPECT_EQ(c->ReadBuffer(nullptr), 36);
    // The position array: byte size, count, records of 16 bytes.
    EXPECT_EQ(c->ReadDword(), 48u);
    // Three records of 16 bytes, a time and three coordinates each, agree with the 48 bytes read
    // just before.
    EXPECT_EQ(c->ReadDword(), 3u);
    // The normals have a block of their own: 3 vertices with two 4-byte integers each make 24
    // bytes.
    ASSERT_TRUE(c->SeekIdentifier(QZOBJANIM_CHUNK_NORMALS));
    EXPECT_EQ(c->ReadBuffer(nullptr), 24);
    // Saving to a file writes the same chunk.
    QzStateChunk* f = a->Save(nullptr, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetDataSize(), c->GetDataSize());
    // GetDataSize counts 4-byte words, hence the factor of 4 for the byte comparison.
    EXPECT_EQ(std::memcmp(f->GetData(), c->GetData(), c->GetDataSize() * 4), 0);
    // SaveState and Save both hand over a new chunk, so the caller deletes each of them.
    DeleteQzStateChunk(c);
    DeleteQzStateChunk(f);
}

TEST_F(ObjAnimState, RoundTripKeepsEveryField) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Full(e);
    QzStateChunk* c = a->SaveState(0xFFFFFFFFu);
    QzObjectAnimation* r = NewAnimation("read");
    // Gives the target a key that is not in the chunk. Reading must replace the old content, which
    // the failed lookup at 77 confirms further down.
    WyVector junk(9, 9, 9);
    r->AddPositionKey(77, &junk);
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetLength(), 40.0f);
    EXPECT_EQ(r->GetFlags(), a->GetFlags());
    EXPECT_EQ(r->Get3dEntity(), e);
    EXPECT_EQ(e->GetAnimationCount(), 1);  // reading does not list it
    EXPECT_EQ(r->GetTranslationOffset(), a->GetTranslationOffset());
    EXPECT_EQ(r->GetRotationOffset(), a->GetRotationOffset());
    const QzKeyBlock* ka = a->GetKeyBlock();
    const QzKeyBlock* kr = r->GetKeyBlock();
    ASSERT_EQ(kr->positionKeyCount, 3);
    ASSERT_EQ(kr->scaleKeyCount, 3);
    ASSERT_EQ(kr->rotationKeyCount, 3);
    ASSERT_EQ(kr->scaleRotationKeyCount, 3);
    // The records are compared as raw bytes, so times and values have to come back bit for bit,
    // not just within a tolerance.
    EXPECT_EQ(std::memcmp(kr->positionKeys, ka->positionKeys, 3 * sizeof(QzPositionKey)), 0);
    EXPECT_EQ(std::memcmp(kr->scaleKeys, ka->scaleKeys, 3 * sizeof(QzScaleKey)), 0);
    EXPECT_EQ(std::memcmp(kr->rotationKeys, ka->rotationKeys, 3 * sizeof(QzRotationKey)), 0);
    EXPECT_EQ(std::memcmp(kr->scaleRotationKeys, ka->scaleRotationKeys, 3 * sizeof(QzScaleRotationKey)), 0);
    ASSERT_EQ(kr->morphKeyCount, 2);
    EXPECT_EQ(kr->morphVertexCount, 3);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(kr->morphKeys[k].time, ka->morphKeys[k].time);
        EXPECT_EQ(std::memcmp(kr->morphKeys[k].positions, ka->morphKeys[k].positions, 36), 0);
        // Has to stop the test before the next line, as comparing memory through a null pointer is
        // undefined.
        ASSERT_NE(kr->morphKeys[k].normals, nullptr);
        EXPECT_EQ(std::memcmp(kr->morphKeys[k].normals, ka->morphKeys[k].normals, 24), 0);
    }
    EXPECT_EQ(r->GetPositionKey(77, nullptr), QZERR_NOANIMATIONKEY);
    // Loading the same chunk a second time must again replace the content: the morph keys stay at
    // 2 and do not become 4.
    EXPECT_EQ(r->Load(c), QZ_OK);
    EXPECT_EQ(r->GetKeyBlock()->morphKeyCount, 2);
    EXPECT_EQ(r->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(r->Load(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(c);
}

TEST_F(ObjAnimState, MergedFieldsRoundTripAndMorphWithoutNormalsHasNoNormalsBlock) {
    QzObjectAnimation* a = NewAnimation("a");
    QzObjectAnimation* b = NewAnimation("b");
    // Two vertices without normals, used in the second half to show that the normals block is left
    // out entirely rather than written empty.
    a->SetMorphVertexCount(2);
    a->AddMorphKey(0, nullptr, nullptr, 0);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    m->SetMergeFactor(0.2f);
    // Stores the merge factor and the ids of both sources. The sources are still alive when the
    // chunk is read, so the ids lead back to the same objects.
    QzStateChunk* c = m->SaveState(0);
    QzObjectAnimation* r = NewAnimation("r");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_TRUE(r->IsMerged());
    EXPECT_EQ(r->GetMergeFactor(), 0.2f);
    EXPECT_EQ(r->GetFirstSource(), a);
    EXPECT_EQ(r->GetSecondSource(), b);
    DeleteQzStateChunk(c);
    c = a->SaveState(0);
    EXPECT_FALSE(c->SeekIdentifier(QZOBJANIM_CHUNK_NORMALS));
    // The target was merged a moment ago. Reading a plain animation into it must also clear that
    // state, or it would go on evaluating its former sources.
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_FALSE(r->IsMerged());
    ASSERT_EQ(r->GetKeyBlock()->morphKeyCount, 1);
    EXPECT_EQ(r->GetMorphKeyNormals(0), nullptr);
    DeleteQzStateChunk(c);
}

// Version 0 spreads the fields over separate blocks, each with its own identifier, where version 1
// has one continuous data block. The chunk is written by hand here, so the identifiers and the
// order within each block are what this test fixes.
TEST_F(ObjAnimState, ReadsTheOlderLayout) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* src = NewAnimation("src");
    QzStateChunk* c = CreateQzStateChunk(QZCID_OBJECTANIMATION);
    c->StartWrite();
    c->SetDataVersion(0);
    c->WriteIdentifier(0x10000);
    c->WriteIdentifier(0x200000);
    // The older block gives the key count before the vertex count, the reverse of the version 1
    // head.
    c->WriteInt(1);  // morph keys
    c->WriteInt(2);  // vertices
    c->WriteFloat(5);
    const WyVector mp[2] = {{1, 2, 3}, {4, 5, 6}};
    c->WriteBuffer(sizeof mp, mp);
    const QzPositionKey pk[2] = {{0, {1, 1, 1}}, {8, {2, 2, 2}}};
    c->WriteIdentifier(0x4000);
    c->WriteArray(2, sizeof(QzPositionKey), pk);
    const QzRotationKey rk[1] = {{3, {0, 0, 0, 1}}};
    // A scale-rotation record holds time, factor and then rotation, so the 1.0 is the factor and
    // not part of the quaternion.
    const QzScaleRotationKey sk[1] = {{3, 1.0f, {0, 0, 0, 1}}};
    c->WriteIdentifier(0x8000);
    c->WriteArray(1, sizeof(QzRotationKey), rk);
    c->WriteArray(1, sizeof(QzScaleRotationKey), sk);
    const QzScaleKey ck[1] = {{4, {2, 2, 2}}};
    c->WriteIdentifier(0x20000);
    c->WriteArray(1, sizeof(QzScaleKey), ck);
    c->WriteIdentifier(0x40000);
    // The merged flag is deliberately missing from this word. It is expected in GetFlags below, so
    // it has to be derived from the merge block.
    c->WriteDword(QZOBJANIM_DEFAULT | QZOBJANIM_NOROTATION);
    c->WriteIdentifier(0x80000);
    c->WriteObjectID(e->GetID());
    c->WriteIdentifier(0x2000);
    c->WriteFloat(8);
    c->WriteIdentifier(0x100000);
    // The merge block holds the factor, a word saying that the animation is merged, and the two
    // source ids, the second of them 0 for no source.
    c->WriteFloat(0.7f);
    c->WriteDword(1);
    c->WriteObjectID(src->GetID());
    c->WriteObjectID(0);
    c->WriteIdentifier(0x1000);
    // Three translation components and four of the rotation, followed by the vertex count once
    // more. The quaternion is not of unit length, yet the same four numbers are expected back, so
    // reading must store it as it is without normalising.
    for (float f : {3.0f, 1.0f, 2.0f, 0.5f, 0.25f, 0.125f, 0.75f}) c->WriteFloat(f);
    c->WriteInt(2);
    c->CloseChunk();
    QzObjectAnimation* r = NewAnimation("r");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetLength(), 8.0f);
    EXPECT_EQ(r->GetFlags(), QZOBJANIM_DEFAULT | QZOBJANIM_NOROTATION | QZOBJANIM_MERGED);
    EXPECT_EQ(r->Get3dEntity(), e);
    EXPECT_EQ(r->GetMergeFactor(), 0.7f);
    EXPECT_EQ(r->GetFirstSource(), src);
    EXPECT_EQ(r->GetTranslationOffset(), WyVector(3, 1, 2));
    const WyQuaternion& ro = r->GetRotationOffset();
    EXPECT_EQ((std::array{ro.x, ro.y, ro.z, ro.w}), (std::array{0.5f, 0.25f, 0.125f, 0.75f}));
    const QzKeyBlock* k = r->GetKeyBlock();
    EXPECT_EQ(k->positionKeyCount, 2);
    EXPECT_EQ(k->rotationKeyCount, 1);
    EXPECT_EQ(k->scaleRotationKeyCount, 1);
    EXPECT_EQ(k->scaleKeyCount, 1);
    ASSERT_EQ(k->morphKeyCount, 1);
    EXPECT_EQ(k->morphKeys[0].time, 5.0f);
    // The second vertex is checked because it shows that the whole buffer was copied and not only
    // its first entry.
    EXPECT_EQ(k->morphKeys[0].positions[1], WyVector(4, 5, 6));
    DeleteQzStateChunk(c);

    // Without morph keys, the vertex count of the offsets block is the last
    // word: a count of 0 there replaces the one the morph block gave.
    c = CreateQzStateChunk(QZCID_OBJECTANIMATION);
    c->StartWrite();
    c->SetDataVersion(0);
    c->WriteIdentifier(0x200000);
    c->WriteInt(0);  // morph keys
    c->WriteInt(3);  // vertices
    c->WriteIdentifier(0x1000);
    for (int i = 0; i < 7; ++i) c->WriteFloat(0);
    c->WriteInt(0);
    c->CloseChunk();
    // The same animation still holds keys from the first chunk, so the zeros below also show that
    // the earlier morph data is gone.
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetKeyBlock()->morphKeyCount, 0);
    EXPECT_EQ(r->GetKeyBlock()->morphVertexCount, 0);
    DeleteQzStateChunk(c);
}

// A version 1 chunk with the given head counts and a position array whose
// declared byte size and count are given.
QzStateChunk* Crafted(std::int32_t vertices, std::int32_t morphKeys, std::uint32_t arrayBytes,
                      std::uint32_t arrayCount) {
    // The caller decides whether size and count agree. No morph data follows the head, so any
    // positive morph count claims more than the chunk contains.
    QzStateChunk* c = CreateQzStateChunk(QZCID_OBJECTANIMATION);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(QZOBJANIM_CHUNK_DATA);
    for (int i = 0; i < 7; ++i) c->WriteFloat(0);
    c->WriteInt(vertices);
    c->WriteInt(morphKeys);
    c->WriteDword(1);
    c->WriteObjectID(0);
    c->WriteFloat(10);
    c->WriteDword(arrayBytes);
    c->WriteDword(arrayCount);
    // The payload matches the declared byte size whatever count is claimed, so the reader stays
    // aligned with the arrays that follow.
    for (std::uint32_t i = 0; i < arrayBytes / 4; ++i) c->WriteFloat(1);
    // The three remaining key arrays are written as empty, each with a size and a count of 0.
    for (int i = 0; i < 3; ++i) {
        c->WriteDword(0);
        c->WriteDword(0);
    }
    c->CloseChunk();
    return c;
}

TEST_F(ObjAnimState, RecordsOfTheWrongSizeAreRefused) {
    QzObjectAnimation* r = NewAnimation("r");
    // Five records claimed over the bytes of one.
    QzStateChunk* c = Crafted(0, 0, 16, 5);
    // A key array whose count does not fit its size is dropped, but the read as a whole still
    // succeeds: five records would need 80 bytes, not 16.
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetKeyBlock()->positionKeyCount, 0);
    EXPECT_EQ(r->GetKeyBlock()->positionKeys, nullptr);
    DeleteQzStateChunk(c);
    // The matching case: two records of 16 bytes make 32, so both are accepted.
    c = Crafted(0, 0, 32, 2);
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetKeyBlock()->positionKeyCount, 2);
    DeleteQzStateChunk(c);
    // Morph counts far beyond the chunk's data.
    for (auto counts : {std::pair{0x10000000, 1}, std::pair{3, 0x7FFFFFFF}, std::pair{3, -4}}) {
        c = Crafted(counts.first, counts.second, 0, 0);
        // Bad morph counts fail the whole read, unlike a bad key array. The first pair would need
        // 0x10000000 * 12 bytes, more than a signed 32-bit size can express; the others cover a
        // huge key count and a negative one.
        EXPECT_EQ(r->ReadState(c), QZERR_INVALIDFILE) << counts.first << " " << counts.second;
        EXPECT_EQ(r->GetKeyBlock()->morphKeyCount, 0);
        DeleteQzStateChunk(c);
    }
}

// Three situations in one array: an animation with a matching entity, one that shares that name
// but already has an entity, and one without a match. Only the first may change.
TEST_F(ObjAnimState, LoadedAnimationsWithoutEntityAttachByName) {
    Qz3dEntity* box = NewEntity("Box");
    Qz3dEntity* other = NewEntity("Other");
    QzObjectAnimation* named = NewAnimation("Box");
    QzObjectAnimation* attached = NewAnimation("Box", other);
    QzObjectAnimation* unmatched = NewAnimation("Nothing");
    QzObjectArray objects;
    objects.InsertRear(named);
    objects.InsertRear(attached);
    objects.InsertRear(unmatched);
    objects.InsertRear(box);
    QzGetSceneServices().AttachLoadedAnimations(&objects);
    // Passing no array has to be accepted and do nothing.
    QzGetSceneServices().AttachLoadedAnimations(nullptr);
    EXPECT_EQ(named->Get3dEntity(), box);
    // Counts just the one animation; the other called Box stays with the entity it had.
    EXPECT_EQ(box->GetAnimationCount(), 1);
    EXPECT_EQ(attached->Get3dEntity(), other);
    EXPECT_EQ(unmatched->Get3dEntity(), nullptr);
}

TEST_F(ObjAnimState, RemappedIdsReattachTheEntity) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = NewAnimation("a");
    QzObjectAnimation* src = NewAnimation("src");
    QzObjectManager* om = QzGetObjectManager();
    // Without an open remapping the ids stay.
    a->RemapIds();
    // File indices that are no live object's id.
    const int entityIndex = static_cast<int>(src->GetID()) + 1000, sourceIndex = entityIndex + 1;
    // The size is one more than the largest index, so that both indices fall inside the table.
    om->BeginIdRemap(sourceIndex + 1);
    om->SetRemappedId(e, entityIndex);
    om->SetRemappedId(src, sourceIndex);
    QzStateChunk* c = CreateQzStateChunk(QZCID_OBJECTANIMATION);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(QZOBJANIM_CHUNK_DATA);
    // Only the seventh value, w, is 1, which makes the rotation offset the identity.
    for (int i = 0; i < 7; ++i) c->WriteFloat(i == 6 ? 1.0f : 0.0f);
    c->WriteInt(0);
    c->WriteInt(0);
    c->WriteDword(QZOBJANIM_DEFAULT | QZOBJANIM_MERGED);
    c->WriteObjectID(static_cast<QZ_ID>(entityIndex));
    c->WriteFloat(10);
    // The merged flag written above makes the reader expect the factor and two source ids at this
    // point, between the length and the key arrays. Leaving them out would shift everything after
    // them.
    c->WriteFloat(0.5f);
    c->WriteObjectID(static_cast<QZ_ID>(sourceIndex));
    c->WriteObjectID(static_cast<QZ_ID>(sourceIndex));
    // Four key arrays, each given as a size and a count of 0.
    for (int i = 0; i < 4; ++i) {
        c->WriteDword(0);
        c->WriteDword(0);
    }
    c->CloseChunk();
    ASSERT_EQ(a->ReadState(c), QZ_OK);
    // Must run before EndIdRemap, since ids are only translated while a remapping is open. It
    // turns the indices read from the chunk into the ids of live objects.
    a->RemapIds();
    om->EndIdRemap();
    EXPECT_EQ(a->Get3dEntity(), e);
    // Plain reading does not list the animation with its entity; after the remapping it has to be
    // listed, and only once.
    EXPECT_EQ(e->GetAnimationCount(), 1);
    EXPECT_EQ(a->GetFirstSource(), src);
    EXPECT_EQ(a->GetSecondSource(), src);
    DeleteQzStateChunk(c);
}

// Writes one or two objects to a file and returns its bytes, so that the caller can load from
// memory. EXPECT is used because ASSERT needs a function returning void. The objects stay with the
// caller; a file that cannot be opened gives an empty vector.
std::vector<char> SaveToFile(const std::string& path, QzObject* a, QzObject* b = nullptr) {
    QzFile* file = CreateQzFile();
    EXPECT_EQ(file->StartSave(path.c_str(), 0), QZ_OK);
    file->SaveObject(a, 0xFFFFFFFFu);
    if (b) file->SaveObject(b, 0xFFFFFFFFu);
    EXPECT_EQ(file->EndSave(), QZ_OK);
    DeleteQzFile(file);
    // Binary mode keeps the bytes unchanged on Windows, where text mode would translate line ends
    // and shorten the data.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the first object animation in the array, or null if there is none. The class id is
// checked before the cast, which does no checking itself. The walk uses the array's own cursor, so
// an iteration the caller has in progress would lose its place.
QzObjectAnimation* LoadedAnimation(QzObjectArray& objects) {
    for (objects.Reset(); !objects.EndOfList(); objects.Next())
        if (QzObject* o = objects.GetData(); o && o->GetClassID() == QZCID_OBJECTANIMATION)
            return static_cast<QzObjectAnimation*>(o);
    return nullptr;
}

TEST_F(ObjAnimState, FileRoundTripTranslatesTheEntityId) {
    zelktest::TempDir dir;
    Qz3dEntity* e = NewEntity("Mover");
    QzObjectAnimation* a = Full(e);
    // The animation is saved before its entity, so its reference points to an object that comes
    // later in the file.
    std::vector<char> bytes = SaveToFile((dir / "anim.qcp").string(), a, e);
    ASSERT_FALSE(bytes.empty());
    // Both originals are destroyed before loading, so an entity found afterwards can only be the
    // one from the file and not a leftover with the old id.
    QzDestroyObject(a);
    QzDestroyObject(e);
    QzObjectArray objects;
    ASSERT_EQ(QzLoad(static_cast<int>(bytes.size()), bytes.data(), &objects, 0), QZ_OK);
    QzObjectAnimation* r = LoadedAnimation(objects);
    ASSERT_NE(r, nullptr);
    Qz3dEntity* loadedEntity = r->Get3dEntity();
    ASSERT_NE(loadedEntity, nullptr);
    EXPECT_STREQ(loadedEntity->GetName(), "Mover");
    EXPECT_EQ(r->GetKeyBlock()->morphKeyCount, 2);
    ASSERT_NE(r->GetMorphKeyNormals(30), nullptr);
    // Only the key at 30 has this value in its third normal, which ties the normals to the right
    // key after the load.
    EXPECT_EQ(r->GetMorphKeyNormals(30)[2].alpha, 30);
    EXPECT_EQ(r->GetLength(), 40.0f);
}

// The animation is saved alone and without an entity, so nothing in the file links it to one. The
// same bytes are then loaded twice, and only the flags value of 1 makes the loader look for an
// entity of the same name.
TEST_F(ObjAnimState, LoadWithFlagsOneAttachesByName) {
    zelktest::TempDir dir;
    QzObjectAnimation* a = NewAnimation("Walker");
    WyVector p(1, 2, 3);
    a->AddPositionKey(0, &p);
    std::vector<char> bytes = SaveToFile((dir / "walk.qcp").string(), a);
    QzDestroyObject(a);
    // Created after saving and before either load, so the first load could find it by name as well
    // and must still leave the animation unattached.
    Qz3dEntity* walker = NewEntity("Walker");
    QzObjectArray plain;
    ASSERT_EQ(QzLoad(static_cast<int>(bytes.size()), bytes.data(), &plain, 0), QZ_OK);
    ASSERT_NE(LoadedAnimation(plain), nullptr);
    EXPECT_EQ(LoadedAnimation(plain)->Get3dEntity(), nullptr);
    QzObjectArray attached;
    ASSERT_EQ(QzLoad(static_cast<int>(bytes.size()), bytes.data(), &attached, 1), QZ_OK);
    QzObjectAnimation* r = LoadedAnimation(attached);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Get3dEntity(), walker);
    // The count is 1 although two animations called Walker have been loaded by now.
    EXPECT_EQ(walker->GetAnimationCount(), 1);
    // Evaluates the attached animation through its entity: the single key's position must end up
    // in row 3 of the entity's local matrix, which holds the translation.
    EXPECT_EQ(r->SetStep(0), QZ_OK);
    EXPECT_TRUE(NearVector(LocalOf(walker).GetRow(3), p));
}

}  // namespace
}  // namespace objanimtest
