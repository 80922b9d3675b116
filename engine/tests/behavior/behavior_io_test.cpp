// Activation inputs and outputs, and links: flags, delays, copies, chunks
// and the deletion of the objects they name.
#include <gtest/gtest.h>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzStateChunk.h"

namespace {

// Checks activation inputs and outputs and the links between them on their own, without running a
// graph. The tests set fields, then delete, save, load or copy an object and look at what is left.
// Both kinds of object refer to others by ID, so much of this concerns IDs whose object is gone: a
// delete or check notice must set them to 0, and a copy must not take them over. Save and
// SaveState hand back chunks that the tests delete once they have been read.
TEST(BehaviorIO, TypeAndActiveBitsAreIndependent) {
    QzBehaviorIO* io = CreateQzBehaviorIO("io");
    EXPECT_EQ(io->GetFlags(), 0u);
    io->SetFlags(0x101);
    io->SetType(2);
    EXPECT_EQ(io->GetFlags(), 0x102u);
    // The result is the masked bit, 0x100, and not 1, so callers must compare it with 0.
    EXPECT_EQ(io->IsActive(), 0x100u);
    io->Activate(0);
    EXPECT_EQ(io->GetFlags(), 0x2u);
    io->SetFlags(0xABCD0000);
    // Any value other than 0 sets bit 0x100 and nothing else: the 7 itself is not stored, and the
    // upper half of the word stays as it was.
    io->Activate(7);
    EXPECT_EQ(io->GetFlags(), 0xABCD0100u);
}

TEST(BehaviorIO, OwnerIsDroppedWhenItDies) {
    QzBehavior* b = CreateQzBehavior("b");
    QzBehaviorIO* io = CreateQzBehaviorIO("io");
    EXPECT_EQ(io->SetOwner(b), 0);
    EXPECT_EQ(io->GetOwner(), b);
    EXPECT_EQ(io->Notify(QZNOTIFY_ISUSED, 0, 0), 1);
    QZ_ID bid = b->GetID();
    // The notice is sent by hand while b still exists, so this checks the answer to the notice
    // alone, apart from the deletion itself.
    io->Notify(QZNOTIFY_DELETE, bid, 0);
    EXPECT_EQ(io->GetOwnerID(), 0u);
    // An IO accepts null as its owner, whereas a link refuses null for either of its ends.
    io->SetOwner(nullptr);
    EXPECT_EQ(io->GetOwnerID(), 0u);
}

TEST(BehaviorLink, DefaultsAndDelayWidth) {
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    EXPECT_EQ(l->GetActivationDelay(), 1);
    EXPECT_EQ(l->GetInitialActivationDelay(), 1);
    EXPECT_EQ(l->GetFlags(), 0u);
    l->SetInitialActivationDelay(0);
    l->ResetActivationDelay();
    EXPECT_EQ(l->GetActivationDelay(), 0);
    // The delay is kept in 16 signed bits: 70000 - 65536 = 4464. The sign survives too, as -1
    // comes back as -1.
    l->SetActivationDelay(70000);
    EXPECT_EQ(l->GetActivationDelay(), 4464);
    l->SetActivationDelay(-1);
    EXPECT_EQ(l->GetActivationDelay(), -1);
}

// A refused call returns -1 and leaves the end as it was, so the earlier a is still there
// afterwards.
TEST(BehaviorLink, NullEndsAreRefusedAndChangeNothing) {
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    QzBehaviorIO* a = CreateQzBehaviorIO("a");
    ASSERT_EQ(l->SetInBehaviorIO(a), 0);
    EXPECT_EQ(l->SetInBehaviorIO(nullptr), -1);
    EXPECT_EQ(l->SetOutBehaviorIO(nullptr), -1);
    EXPECT_EQ(l->GetInBehaviorIO(), a);
    EXPECT_EQ(l->GetOutBehaviorIO(), nullptr);
}

TEST(BehaviorLink, DeletedOutEndLeavesNoIdAndNoCachedPointer) {
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    QzBehaviorIO* a = CreateQzBehaviorIO("a");
    QzBehaviorIO* b = CreateQzBehaviorIO("b");
    l->SetInBehaviorIO(a);
    l->SetOutBehaviorIO(b);
    // The cached pointers are filled in by hand here. The notice about b must clear the out side,
    // both ID and pointer, and leave the in side alone.
    l->cachedIn = a;
    l->cachedOut = b;
    l->Notify(QZNOTIFY_DELETE, b->GetID(), 0);
    EXPECT_EQ(l->GetOutID(), 0u);
    EXPECT_EQ(l->cachedOut, nullptr);
    EXPECT_EQ(l->GetInID(), a->GetID());
    EXPECT_EQ(l->cachedIn, a);
}

TEST(BehaviorLink, CheckDropsIdsOfVanishedObjects) {
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    QzBehaviorIO* a = CreateQzBehaviorIO("a");
    QzBehaviorIO* b = CreateQzBehaviorIO("b");
    l->SetInBehaviorIO(a);
    l->SetOutBehaviorIO(b);
    QzDeleteObject(a);
    // The check notice names no object. The link looks up both of its IDs and drops the one that
    // no longer leads to an object.
    l->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(l->GetInID(), 0u);
    EXPECT_EQ(l->GetOutID(), b->GetID());
}

TEST(BehaviorLink, SavedDelaysShareOneWord) {
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    QzBehaviorIO* a = CreateQzBehaviorIO("a");
    QzBehaviorIO* b = CreateQzBehaviorIO("b");
    l->SetInBehaviorIO(a);
    l->SetOutBehaviorIO(b);
    l->SetActivationDelay(2);
    l->SetInitialActivationDelay(5);
    l->SetFlags(3);
    QzStateChunk* c = l->Save(nullptr, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), QZCID_BEHAVIORLINK);
    c->StartRead();
    ASSERT_TRUE(c->SeekIdentifier(32));
    // The initial delay is in the upper half and the current one in the lower: 5 and 2 give
    // 0x00050002. The IDs of the in end and the out end follow in that order.
    EXPECT_EQ(c->ReadDword(), (5u << 16) | 2u);
    EXPECT_EQ(c->ReadObjectID(), a->GetID());
    EXPECT_EQ(c->ReadObjectID(), b->GetID());

    QzBehaviorLink* m = CreateQzBehaviorLink("m");
    // Load works although the chunk was just read by hand up to the second ID, so it does not
    // depend on where the last reader stopped.
    ASSERT_EQ(m->Load(c), 0);
    EXPECT_EQ(m->GetActivationDelay(), 2);
    EXPECT_EQ(m->GetInitialActivationDelay(), 5);
    EXPECT_EQ(m->GetInBehaviorIO(), a);
    EXPECT_EQ(m->GetOutBehaviorIO(), b);
    EXPECT_EQ(m->GetFlags(), 0u);  // never saved
    DeleteQzStateChunk(c);
    EXPECT_EQ(m->Load(nullptr), -1);
    EXPECT_EQ(m->ReadState(nullptr), -1);
}

// Here the data is spread over three identifiers: 4 for the current delay, 8 for the two ends and
// 16 for the initial delay.
TEST(BehaviorLink, OlderChunkLayoutIsRead) {
    QzBehaviorIO* a = CreateQzBehaviorIO("a");
    QzBehaviorIO* b = CreateQzBehaviorIO("b");
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEHAVIORLINK);
    c->StartWrite();
    c->WriteIdentifier(4);
    // Only the lower half counts as the delay, which gives 3. The upper half is filled with ones
    // to show that it does not end up in the initial delay, which is 7 from identifier 16.
    c->WriteDword(0xFFFF0003);
    c->WriteIdentifier(8);
    c->WriteObjectID(a->GetID());
    c->WriteObjectID(b->GetID());
    c->WriteIdentifier(16);
    c->WriteDword(7);
    c->CloseChunk();
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    ASSERT_EQ(l->Load(c), 0);
    EXPECT_EQ(l->GetActivationDelay(), 3);
    EXPECT_EQ(l->GetInitialActivationDelay(), 7);
    EXPECT_EQ(l->GetInBehaviorIO(), a);
    EXPECT_EQ(l->GetOutBehaviorIO(), b);
    DeleteQzStateChunk(c);
}

TEST(BehaviorIO, ChunksCarryTheFlagsWord) {
    QzBehaviorIO* io = CreateQzBehaviorIO("io");
    // Bits are set in the upper half as well, so a loader that kept only the type and active bits
    // would fail.
    io->SetFlags(0x12345102);
    QzStateChunk* saved = io->Save(nullptr, 0);
    QzBehaviorIO* back = CreateQzBehaviorIO("back");
    ASSERT_EQ(back->Load(saved), 0);
    EXPECT_EQ(back->GetFlags(), 0x12345102u);
    DeleteQzStateChunk(saved);

    // The state carries the flags only when asked with bit 3.
    QzStateChunk* without = io->SaveState(0);
    QzBehaviorIO* other = CreateQzBehaviorIO("other");
    // Starts with a value that differs from the saved one, so it shows whether reading a state
    // without flags leaves the old ones in place.
    other->SetFlags(0x2);
    other->ReadState(without);
    EXPECT_EQ(other->GetFlags(), 0x2u);
    QzStateChunk* with = io->SaveState(8);
    other->ReadState(with);
    EXPECT_EQ(other->GetFlags(), 0x12345102u);
    DeleteQzStateChunk(without);
    DeleteQzStateChunk(with);
}

TEST(BehaviorIO, OlderChunkGivesTheOwner) {
    QzBehavior* b = CreateQzBehavior("b");
    QzStateChunk* c = CreateQzStateChunk(QZCID_BEHAVIORIO);
    c->StartWrite();
    // The flags are written ahead of the owner although their identifier is the higher one, and
    // both must be found.
    c->WriteIdentifier(8);
    c->WriteDword(0x101);
    c->WriteIdentifier(4);
    c->WriteObjectID(b->GetID());
    c->CloseChunk();
    QzBehaviorIO* io = CreateQzBehaviorIO("io");
    ASSERT_EQ(io->Load(c), 0);
    EXPECT_EQ(io->GetFlags(), 0x101u);
    EXPECT_EQ(io->GetOwner(), b);
    DeleteQzStateChunk(c);
}

TEST(BehaviorObjects, MemorySizesAddTheirOwnFields) {
    QzBehaviorIO* io = CreateQzBehaviorIO("io");
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    QzBehavior* b = CreateQzBehavior("b");
    const struct {
        QzObject* object;
        int own;
    } cases[] = {{io, 8}, {l, 24}, {b, 152 + 20 + 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object->GetName());
        // The qualified call skips the override and gives the size of the base class alone, so the
        // difference is what the derived class adds; for a behavior that is 152 + 20 + 20 = 192.
        EXPECT_EQ(c.object->Notify(QZNOTIFY_GETSIZE, 0, 0), c.object->QzObject::Notify(QZNOTIFY_GETSIZE, 0, 0) + c.own);
    }
}

TEST(BehaviorIOCopies, CopiesTakeTheDocumentedFields) {
    QzBehavior* owner = CreateQzBehavior("owner");
    QzBehaviorIO* io = CreateQzBehaviorIO("io");
    io->SetOwner(owner);
    io->SetFlags(0x102);
    // Null on entry asks CreateCopy to make the new object and return it here. Once it is filled,
    // the same variable serves below as the target that is refused.
    QzObject* copy = nullptr;
    ASSERT_EQ(io->CreateCopy(const_cast<char*>("copy"), &copy), 0);
    ASSERT_NE(copy, nullptr);
    auto* ioCopy = static_cast<QzBehaviorIO*>(copy);
    EXPECT_EQ(ioCopy->GetFlags(), 0x102u);
    EXPECT_EQ(ioCopy->GetOwnerID(), owner->GetID());
    EXPECT_EQ(io->CreateCopy(nullptr, nullptr), -1);
    // A target of exactly the copied class is refused.
    EXPECT_EQ(io->CreateCopy(nullptr, &copy), -1);

    QzBehaviorIO* a = CreateQzBehaviorIO("a");
    QzBehaviorIO* gone = CreateQzBehaviorIO("gone");
    QzBehaviorLink* l = CreateQzBehaviorLink("l");
    l->SetInBehaviorIO(a);
    l->SetOutBehaviorIO(gone);
    l->SetActivationDelay(3);
    l->SetInitialActivationDelay(4);
    l->SetFlags(3);
    // The out end goes before the copy is made. The copy must then hold 0 for it and not the ID of
    // an object that no longer exists.
    QzDeleteObject(gone);
    QzObject* lc = nullptr;
    ASSERT_EQ(l->CreateCopy(const_cast<char*>("lc"), &lc), 0);
    auto* linkCopy = static_cast<QzBehaviorLink*>(lc);
    EXPECT_EQ(linkCopy->GetInBehaviorIO(), a);
    EXPECT_EQ(linkCopy->GetOutID(), 0u);
    EXPECT_EQ(linkCopy->GetActivationDelay(), 3);
    EXPECT_EQ(linkCopy->GetInitialActivationDelay(), 4);
    // Unlike an IO, a link does not pass on its flags: the source has 3 and the copy starts at 0,
    // though both delays are taken over.
    EXPECT_EQ(linkCopy->GetFlags(), 0u);
}

}  // namespace
