// Entities, entity sets and the clipboard, over the real engine's objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/QzObject.h"
#include "mfc/afxgdi.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKResult.h"
#include "uikit_fake_app.h"

using uiktest::FakeApp;
using uiktest::Recorder;

namespace {

// An object id as a list word.
void* IdWord(QZ_ID id) { return UIKWord(static_cast<std::intptr_t>(id)); }

}  // namespace

TEST(UIKClipboard, ACopyMapsToItsSourceAndClearingKeepsSelfMappedItems) {
    // The application must exist before the clipboard is used, as the test reads both its
    // notification center and its list of forgotten previews.
    FakeApp app;
    std::vector<std::string> heard;
    // Writes what it hears as its name and the notification's id, such as schematic:7, into the
    // shared vector.
    auto* schematic = new Recorder(&heard, "schematic");
    for (std::uint32_t id : {7u, 21u, 74u}) app.center->AddObserver(schematic, id);

    QzObject* original = CreateQzObject("o");
    QzObject* kept = CreateQzObject("kept");
    // The clipboard is one object shared by these tests, so each of them has to leave it without
    // items for the next.
    EXPECT_EQ(theClipBoard.CopyObject(original->GetID(), 2), 0);
    ASSERT_EQ(theClipBoard.GetCount(), 1);
    QzObject* copy = theClipBoard.GetObject(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy->GetName(), "o");
    // Kept as an id because the copy is deleted by the clear below, after which its pointer must
    // not be used.
    QZ_ID copyId = copy->GetID();
    EXPECT_EQ(theClipBoard.GetSourceID(copyId), original->GetID());
    // The map leads from item to source only. The original is a source and not an item, so looking
    // it up gives 0.
    EXPECT_EQ(theClipBoard.GetSourceID(original->GetID()), 0u);
    EXPECT_EQ(theClipBoard.GetSourceObject(0), original);
    EXPECT_EQ(theClipBoard.GetMode(), 2);

    CUIKList ids;
    // AddObjects takes the object itself and no copy, and maps it to itself. That mapping later
    // tells Clear to leave it alone.
    ids.AddTail(IdWord(kept->GetID()));
    ids.AddTail(IdWord(9999));  // no such object: skipped
    EXPECT_EQ(theClipBoard.AddObjects(&ids, 0), 0);
    EXPECT_EQ(theClipBoard.AddObjects(nullptr, 0), 0);
    EXPECT_EQ(theClipBoard.GetCount(), 2);
    EXPECT_EQ(theClipBoard.GetSourceID(kept->GetID()), kept->GetID());
    // AddObjects was given 0 as its second argument, yet the mode set by the copy stays 2.
    EXPECT_EQ(theClipBoard.GetMode(), 2);
    // Two items allow positions 0 and 1. Both -1 and 2 give null, and the class of a missing item
    // is 0.
    EXPECT_EQ(theClipBoard.GetObject(-1), nullptr);
    EXPECT_EQ(theClipBoard.GetObject(2), nullptr);
    EXPECT_EQ(theClipBoard.GetClassID(2), 0);

    // With the flag set, an item is deleted only if its source is another object: the copy goes,
    // and the self-mapped one stays in the engine. Both leave the clipboard and its map.
    EXPECT_EQ(theClipBoard.Clear(1), 0);
    EXPECT_EQ(QzGetObject(copyId), nullptr);
    EXPECT_EQ(QzGetObject(kept->GetID()), kept);
    EXPECT_EQ(theClipBoard.IsEmpty(), 1);
    EXPECT_EQ(theClipBoard.GetSourceID(copyId), 0u);
    // Adding a copy, adding a list and clearing together send each of the three notifications just
    // once, in this order.
    EXPECT_EQ(heard, (std::vector<std::string>{"schematic:7", "schematic:21", "schematic:74"}));
    // Only the deleted copy has its preview forgotten, not the object that lives on.
    EXPECT_EQ(app.forgottenPreviews, (std::vector<QZ_ID>{copyId}));
    schematic->Release();
}

TEST(UIKClipboard, CopiesOfMissingObjectsAddNothingAndPastingKeepsTheItems) {
    FakeApp app;
    // A missing object is no error: the answer is 0 and the clipboard stays empty.
    EXPECT_EQ(theClipBoard.CopyObject(12345, 0), 0);
    EXPECT_EQ(theClipBoard.IsEmpty(), 1);
    QzObject* o = CreateQzObject("source");
    // Object, source and mode are given separately, so the source is recorded as the plain id 77
    // and handed back unchanged by PasteCopies and GetItems.
    theClipBoard.AddObject(o->GetID(), 77, 3);
    EXPECT_EQ(theClipBoard.HasOneItem(), 1);
    EXPECT_EQ(theClipBoard.GetMode(), 3);
    CUIKList pasted, sources;
    EXPECT_EQ(theClipBoard.PasteCopies(nullptr, nullptr), UIKResult::NothingDone);
    EXPECT_EQ(theClipBoard.PasteCopies(&pasted, &sources), 0);
    ASSERT_EQ(pasted.GetCount(), 1);
    // Pasting makes a new object from the item, so its id differs, and the item stays on the
    // clipboard for another paste. GetItems, further down, lists the item itself.
    EXPECT_NE(pasted.GetHead(), IdWord(o->GetID()));
    EXPECT_EQ(sources.GetHead(), IdWord(77));
    EXPECT_EQ(theClipBoard.GetCount(), 1);
    CUIKList items, itemSources;
    EXPECT_EQ(theClipBoard.GetItems(&items, &itemSources), 0);
    EXPECT_EQ(items.GetHead(), IdWord(o->GetID()));
    EXPECT_EQ(itemSources.GetHead(), IdWord(77));
    // Removing an item deletes its object without notifications.
    EXPECT_EQ(theClipBoard.RemoveObject(o->GetID()), 0);
    // The id is read back from the list, which still holds it, because the object behind o is
    // gone. An empty list would give id 0.
    EXPECT_EQ(QzGetObject(items.GetHead() ? static_cast<QZ_ID>(UIKWordValue(items.GetHead())) : 0), nullptr);
    EXPECT_EQ(theClipBoard.IsEmpty(), 1);
}

TEST(UIKEntitySets, ObjectsAreKeptOnceAndEntitiesAreShared) {
    QzObject* a = CreateQzObject("a");
    QzObject* b = CreateQzObject("b");
    auto* set = new CUIKEntitySet;
    EXPECT_EQ(set->GetClassID(), UIK_CLASS_ENTITYSET);
    EXPECT_EQ(set->AddObject(nullptr), UIKResult::NothingDone);
    EXPECT_EQ(set->AddObject(a), 0);
    // The same object twice is refused with -22, and the same entity twice with -1 below.
    EXPECT_EQ(set->AddObject(a), -22);
    EXPECT_EQ(set->AddObject(b), 0);
    EXPECT_EQ(set->GetCount(), 2);
    CUIKEntity* first = set->GetFirst();
    EXPECT_EQ(set->AddEntity(first), -1);
    EXPECT_EQ(set->GetCurrentQzObject(), a);
    EXPECT_EQ(set->GetCurrentQzClassID(), a->GetClassID());

    // The new set shares the entities and takes a reference on each, so releasing the first set
    // brings the count from 2 to 1 and leaves the entity alive in the copy.
    auto* copy = new CUIKEntitySet(set);
    EXPECT_EQ(first->GetRefCount(), 2);
    set->Release();
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(copy->GetFirst(), first);

    // The copy holds a and b, and the other set holds b and a note. Merging skips b, which is
    // already there, and appends the note: 3 entities with the note at index 2.
    CUIKEntitySet other;
    other.AddObject(b);
    other.AddText("note");
    EXPECT_EQ(copy->Merge(&other), 0);
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->GetAt(2)->GetInfoText(), CString("note"));
    // The other set's first entity counts like the others.
    CUIKEntitySet lead;
    lead.AddText("lead");
    EXPECT_EQ(copy->Merge(&lead), 0);
    ASSERT_EQ(copy->GetCount(), 4);
    EXPECT_EQ(copy->GetAt(3)->GetInfoText(), CString("lead"));
    EXPECT_EQ(copy->RemoveByInfoText("lead"), 0);
    EXPECT_EQ(copy->RemoveByInfoText("note"), 0);
    EXPECT_EQ(copy->RemoveObject(b), 0);
    EXPECT_EQ(copy->GetCount(), 1);
    // An entity whose object was deleted resolves to nothing.
    QzDestroyObject(a);
    // The entity still exists but finds its object by looking it up, so a deleted object gives
    // null and no stale pointer.
    EXPECT_EQ(copy->GetFirst()->GetQzObject(), nullptr);
    copy->Release();
}

TEST(UIKEntitySets, AnEntityOwnsOnlyTheBitmapSetLast) {
    auto* e = new CUIKEntity(0xC0000000u, "info", 3, 4);
    EXPECT_EQ(e->GetPoint(), CPoint(3, 4));
    EXPECT_EQ(e->GetTag(), -1);
    auto* first = new CBitmap;
    first->CreateBitmap(4, 4, 1, 32, nullptr);
    // The raw handle is kept so that GetObjectType can tell whether the bitmap still exists:
    // OBJ_BITMAP while it does, 0 once it has been deleted.
    HGDIOBJ firstHandle = first->GetSafeHandle();
    e->SetBitmap(first);
    e->SetBitmap(first);  // the same bitmap again: kept
    EXPECT_EQ(GetObjectType(firstHandle), static_cast<DWORD>(OBJ_BITMAP));
    auto* second = new CBitmap;
    second->CreateBitmap(4, 4, 1, 32, nullptr);
    // Setting another bitmap does not free the one before. Whoever replaces it still has to delete
    // it, as the test does with the first.
    e->SetBitmap(second);
    EXPECT_EQ(e->GetBitmap(), second);
    EXPECT_EQ(GetObjectType(firstHandle), static_cast<DWORD>(OBJ_BITMAP)) << "the replaced one is not freed";
    delete first;
    // Null hands the bitmap over: it lives on with its new owner.
    HGDIOBJ secondHandle = second->GetSafeHandle();
    // The bitmap must be taken out before the test deletes it, since the entity frees whatever it
    // holds when it ends.
    e->SetBitmap(nullptr);
    EXPECT_EQ(e->GetBitmap(), nullptr);
    EXPECT_EQ(GetObjectType(secondHandle), static_cast<DWORD>(OBJ_BITMAP));
    delete second;
    CUIKEntity other;
    other.Assign(e);
    EXPECT_EQ(other.GetBitmap(), nullptr);
    EXPECT_EQ(other.GetInfoText(), CString("info"));
    // These entities have no object, and a copy with equal text is not the same. In the next test
    // a copy that does refer to an object counts as the same.
    EXPECT_EQ(other.IsSameAs(e), 0);
    EXPECT_EQ(e->IsSameAs(e), 1);
    auto* last = new CBitmap;
    last->CreateBitmap(4, 4, 1, 32, nullptr);
    // Read before the release, because the CBitmap is deleted together with the entity.
    HGDIOBJ lastHandle = last->GetSafeHandle();
    e->SetBitmap(last);
    e->Release();
    EXPECT_EQ(GetObjectType(lastHandle), 0u) << "the entity frees the bitmap it holds";
}

TEST(UIKEntitySets, ConstructorsAndAdditionsFillTheirEntitiesAndRemovalsReleaseThem) {
    QzObject* a = CreateQzObject("a");
    // The class given wins over the object's; without either it is 0.
    CUIKEntity given(0xC0000001u, "name", "info", a);
    // The class is passed unsigned and read back as a signed 32-bit value, so the expected number
    // needs the same cast to compare equal.
    EXPECT_EQ(given.GetQzClassID(), static_cast<std::int32_t>(0xC0000001u));
    EXPECT_EQ(given.GetQzID(), a->GetID());
    EXPECT_EQ(given.GetNameText(), CString("name"));
    EXPECT_EQ(given.GetInfoText(), CString("info"));
    CUIKEntity fromObject(0, nullptr, nullptr, a);
    EXPECT_EQ(fromObject.GetQzClassID(), a->GetClassID());
    // The class can be changed apart from the object. Setting a null object clears the id but
    // keeps the 5; setting a real one writes its class over it.
    fromObject.SetQzClassID(5);
    fromObject.SetQzObject(nullptr);
    EXPECT_EQ(fromObject.GetQzID(), 0u);
    EXPECT_EQ(fromObject.GetQzClassID(), 5) << "a null object leaves the class";
    fromObject.SetQzObject(a);
    EXPECT_EQ(fromObject.GetQzClassID(), a->GetClassID());
    // SetPoint hands back the entity, which lets SetTag follow in the same statement.
    given.SetPoint(3, 4)->SetTag(9);
    CUIKEntity copy;
    copy.Assign(&given);
    EXPECT_EQ(copy.GetQzClassID(), static_cast<std::int32_t>(0xC0000001u));
    EXPECT_EQ(copy.GetPoint(), CPoint(3, 4));
    EXPECT_EQ(copy.GetTag(), 9);
    EXPECT_EQ(copy.IsSameAs(&given), 1);

    CUIKEntitySet item(7, "at", 1, 2);
    ASSERT_EQ(item.GetCount(), 1);
    EXPECT_EQ(item.GetFirst()->GetPoint(), CPoint(1, 2));
    EXPECT_EQ(item.GetCurrentPoint(), CPoint(1, 2));
    EXPECT_EQ(item.GetCurrentInfoText(), CString("at"));

    CUIKEntitySet set;
    // An empty set has no current entity, and the getters answer the origin and an empty text.
    EXPECT_EQ(set.GetCurrentPoint(), CPoint(0, 0));
    EXPECT_EQ(set.GetCurrentInfoText(), CString(""));
    EXPECT_EQ(set.Merge(nullptr), UIKResult::NothingDone);
    EXPECT_EQ(set.AddClassText(7, "seven"), 0);
    EXPECT_EQ(set.AddNamedText("named", "informed"), 0);
    EXPECT_EQ(set.AddClassText(8, "eight"), 0);
    // Made by the test and then shared: it has 1 reference of its own and 1 from the set, so
    // removing it from the set must not free it.
    auto* shared = new CUIKEntity(7, "tail", 0, 0);
    EXPECT_EQ(set.AddEntity(shared), 0);
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(set.GetAt(0)->GetQzClassID(), 7);
    EXPECT_EQ(set.GetAt(0)->GetPoint(), CPoint(0, 0));
    EXPECT_EQ(set.GetAt(2)->GetPoint(), CPoint(0, 0));
    EXPECT_EQ(set.GetAt(1)->GetNameText(), CString("named"));
    EXPECT_EQ(set.GetAt(1)->GetInfoText(), CString("informed"));
    // Class 7 at the head and at the tail both go, class 8 stays.
    EXPECT_EQ(set.RemoveByClass(7), 0);
    // Of seven, named, eight and tail, the first and last have class 7. The two left are named at
    // index 0 and eight at index 1.
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(set.GetAt(1)->GetQzClassID(), 8);
    set.AddEntity(shared);
    EXPECT_EQ(set.RemoveEntity(shared), 0);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
    QzDestroyObject(a);
}

TEST(UIKClipboard, ListsMapsAndPositionsFollowTheItems) {
    FakeApp app;
    QzObject* first = CreateQzObject("first");
    QzObject* second = CreateQzObject("second");
    CUIKList ids;
    ids.AddTail(IdWord(first->GetID()));
    ids.AddTail(IdWord(second->GetID()));
    EXPECT_EQ(theClipBoard.CopyObjects(&ids, 0), 0);
    ASSERT_EQ(theClipBoard.GetCount(), 2);
    EXPECT_EQ(theClipBoard.GetSourceObject(1), second);
    EXPECT_EQ(theClipBoard.GetSourceClassID(1), second->GetClassID());
    EXPECT_EQ(theClipBoard.GetObject(2), nullptr);
    EXPECT_EQ(theClipBoard.GetSourceObject(2), nullptr);
    EXPECT_EQ(theClipBoard.AddObject(9999, 5, 0), 0);
    EXPECT_EQ(theClipBoard.GetCount(), 2) << "a missing object is not added";
    EXPECT_EQ(theClipBoard.GetItems(nullptr, nullptr), UIKResult::NothingDone);
    QZ_ID copy = theClipBoard.GetObject(0)->GetID();
    // Removing an item also drops its entry in the map, and the second copy moves up to position
    // 0.
    EXPECT_EQ(theClipBoard.RemoveObject(copy), 0);
    EXPECT_EQ(theClipBoard.GetSourceID(copy), 0u);
    // Without its flag a clear deletes nothing.
    QZ_ID other = theClipBoard.GetObject(0)->GetID();
    EXPECT_EQ(theClipBoard.Clear(0), 0);
    EXPECT_NE(QzGetObject(other), nullptr);
    // Clear(0) took the copy off the clipboard but left it in the engine, so the test has to
    // destroy it itself.
    QzDestroyObject(QzGetObject(other));
    // A clipboard that ends deletes the items still there.
    {
        CUIKClipBoard board;
        // The object is mapped to itself, which would protect it from Clear(1), but the end of the
        // clipboard deletes it all the same.
        board.AddObject(first->GetID(), first->GetID(), 0);
    }
    // The id comes from the list because the pointer named first is no longer valid here.
    EXPECT_EQ(QzGetObject(ids.GetHead() ? static_cast<QZ_ID>(UIKWordValue(ids.GetHead())) : 0), nullptr);
    QzDestroyObject(second);
}
