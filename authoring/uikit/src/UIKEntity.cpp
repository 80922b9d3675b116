// Entities, entity sets and the clipboard.
#include "uikit/UIKEntity.h"

#include <new>

#include "Qz2/QzObject.h"
#include "mfc/afxgdi.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKResult.h"

// The one clipboard of the whole program. Being global, it is destroyed at program end, and
// objects still on it are deleted then.
CUIKClipBoard theClipBoard;

// ---------------------------------------------------------------- CUIKEntity

CUIKEntity::CUIKEntity() { SetClassID(UIK_CLASS_ENTITY); }

// A class id that is not 0 wins over the object's own; 0 means "take it from the object", and
// without an object it stays 0. Only the object's id is kept, not the pointer.
CUIKEntity::CUIKEntity(std::uint32_t classId, const char* name, const char* info, QzObject* object)
    : objectId_(object ? object->GetID() : 0),
      classId_(classId  ? static_cast<std::int32_t>(classId)
               : object ? object->GetClassID()
                        : 0),
      name_(name),
      info_(info) {
    SetClassID(UIK_CLASS_ENTITY);
}

CUIKEntity::CUIKEntity(std::uint32_t classId, const char* info, int x, int y)
    : classId_(static_cast<std::int32_t>(classId)), info_(info), point_(x, y) {
    SetClassID(UIK_CLASS_ENTITY);
}

CUIKEntity::CUIKEntity(QzObject* object)
    : objectId_(object ? object->GetID() : 0), classId_(object ? object->GetClassID() : 0) {
    SetClassID(UIK_CLASS_ENTITY);
}

// Deletes the bitmap held at this moment. Those replaced through SetBitmap belong to others by
// then.
CUIKEntity::~CUIKEntity() { delete bitmap_; }

CUIKEntity* CUIKEntity::SetQzID(QZ_ID id) {
    // The class id is left as it was. SetQzObject is the call that sets both.
    objectId_ = id;
    return this;
}

// The object is looked up by id on each call, so no pointer to it is held in between. Id 0 means
// "no object" and is not looked up.
QzObject* CUIKEntity::GetQzObject() const { return objectId_ ? QzGetObject(objectId_) : nullptr; }

void CUIKEntity::SetQzObject(QzObject* object) {
    if (!object) {
        // Only the id is cleared: the entity still reports the class of the object it had.
        objectId_ = 0;
        return;
    }
    objectId_ = object->GetID();
    classId_ = object->GetClassID();
}

CUIKEntity* CUIKEntity::SetPoint(int x, int y) {
    point_ = CPoint(x, y);
    return this;
}

CUIKEntity* CUIKEntity::SetTag(int tag) {
    tag_ = tag;
    return this;
}

void CUIKEntity::SetBitmap(CBitmap* bitmap) {
    // The entity owns only the bitmap set last: the one it replaces goes back
    // to whoever set or took it (a drop target keeps it), so a pointer still
    // held to it stays good.
    bitmap_ = bitmap;
}

int CUIKEntity::IsSameAs(CUIKEntity* other) const {
    if (!other) return 0;
    if (other == this) return 1;
    // Two entities are the same when they stand for the same object. Id 0 never matches, so two
    // text entities without an object differ even when their texts are equal.
    return objectId_ && objectId_ == other->objectId_ ? 1 : 0;
}

void CUIKEntity::Assign(CUIKEntity* other) {
    if (!other || other == this) return;
    // The bitmap is left out on purpose of ownership: the destructor deletes it, and two entities
    // holding one bitmap would delete it twice.
    objectId_ = other->objectId_;
    classId_ = other->classId_;
    name_ = other->name_;
    info_ = other->info_;
    point_ = other->point_;
    tag_ = other->tag_;
}

// ---------------------------------------------------------------- CUIKEntitySet

CUIKEntitySet::CUIKEntitySet() { SetClassID(UIK_CLASS_ENTITYSET); }

CUIKEntitySet::CUIKEntitySet(CUIKEntitySet* other) : CUIKEntitySet() {
    if (!other) return;
    for (int i = 0; i < other->GetCount(); ++i) {
        CUIKEntity* e = other->GetAt(i);
        // The new set shares the entities and does not clone them, so a change to one shows in
        // both sets. Append adds no reference itself, hence the AddRef for each.
        e->AddRef();
        Append(e);
    }
}

CUIKEntitySet::CUIKEntitySet(std::uint32_t classId, const char* info, int x, int y) : CUIKEntitySet() {
    AddItem(classId, info, x, y);
}

CUIKEntitySet::CUIKEntitySet(std::uint32_t classId, const char* info) : CUIKEntitySet() { AddClassText(classId, info); }

CUIKEntitySet::CUIKEntitySet(const CUIKString& info) : CUIKEntitySet() { AddText(info.GetString()); }

CUIKEntitySet::CUIKEntitySet(std::uint32_t classId, const char* name, const char* info, QzObject* object)
    : CUIKEntitySet() {
    // The reference that comes with new passes to the set. If memory runs out the set is simply
    // left empty.
    if (auto* e = new (std::nothrow) CUIKEntity(classId, name, info, object)) Append(e);
}

CUIKEntitySet::~CUIKEntitySet() { Clear(); }

int CUIKEntitySet::AddObject(QzObject* object) {
    if (!object) return UIKResult::NothingDone;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->GetQzID() == object->GetID()) return -22;
    auto* e = new (std::nothrow) CUIKEntity(object);
    if (!e) return -7;
    Append(e);
    return 0;
}

int CUIKEntitySet::AddEntity(CUIKEntity* entity) {
    if (!entity) return UIKResult::NothingDone;
    // Here the pointer is compared, so a second entity for the same object is accepted; Merge is
    // the call that filters those out.
    if (list_.Contains(entity)) return -1;
    entity->AddRef();
    Append(entity);
    return 0;
}

int CUIKEntitySet::Merge(CUIKEntitySet* other) {
    if (!other) return UIKResult::NothingDone;
    // Adds the entities of the other set that have no match here, as IsSameAs sees it. {A, B}
    // merged with {B, C} gives {A, B, C}. Text entities without an object match only themselves,
    // so equal texts are added again.
    int n = other->GetCount();
    for (int i = 0; i < n; ++i) {
        CUIKEntity* e = other->GetAt(i);
        bool present = false;
        for (int j = 0; j < GetCount() && !present; ++j) present = GetAt(j)->IsSameAs(e) != 0;
        if (present) continue;
        e->AddRef();
        Append(e);
    }
    return 0;
}

// Plain text is an item with class 0 at the point (0, 0).
int CUIKEntitySet::AddText(const char* text) { return AddItem(0, text, 0, 0); }

int CUIKEntitySet::AddClassText(std::uint32_t classId, const char* text) { return AddItem(classId, text, 0, 0); }

int CUIKEntitySet::AddNamedText(const char* name, const char* info) {
    auto* e = new (std::nothrow) CUIKEntity(0, name, info, nullptr);
    if (!e) return -7;
    Append(e);
    return 0;
}

int CUIKEntitySet::AddItem(std::uint32_t classId, const char* info, int x, int y) {
    auto* e = new (std::nothrow) CUIKEntity(classId, info, x, y);
    if (!e) return -7;
    Append(e);
    return 0;
}

// Removes and releases the entities the predicate accepts, in one pass over the list's own cursor.
// The cursor is shared with GetCurrent, so a walk in progress elsewhere loses its place.
template <class Pred>
void CUIKEntitySet::RemoveIf(Pred pred) {
    list_.Rewind();
    while (!list_.IsAtEnd()) {
        auto* e = static_cast<CUIKEntity*>(list_.GetCurrent());
        if (!pred(e)) {
            list_.Next();
            continue;
        }
        // After a removal the loop does not call Next, as the cursor is expected to stand on the
        // following entity already. The tail has none, so this is worked out before removing and
        // ends the loop: index 2 of 3 equals 3 - 1.
        bool tail = list_.GetCurrentIndex() == list_.GetCount() - 1;
        list_.RemoveCurrent();
        // Released only after it has left the list and the predicate is done with it, as this may
        // destroy the entity.
        e->Release();
        if (tail) break;
    }
}

int CUIKEntitySet::RemoveObject(QzObject* object) {
    if (!object) return UIKResult::NothingDone;
    QZ_ID id = object->GetID();
    RemoveIf([id](CUIKEntity* e) { return e->GetQzID() == id; });
    return 0;
}

int CUIKEntitySet::RemoveEntity(CUIKEntity* entity) {
    if (!entity) return UIKResult::NothingDone;
    // The set gives back its reference only if it held the entity. An entity that is not in the
    // set also gives 0.
    if (list_.Remove(entity)) entity->Release();
    return 0;
}

int CUIKEntitySet::RemoveByClass(std::int32_t classId) {
    RemoveIf([classId](CUIKEntity* e) { return e->GetQzClassID() == classId; });
    return 0;
}

int CUIKEntitySet::RemoveByInfoText(const char* text) {
    CString wanted(text);
    RemoveIf([&wanted](CUIKEntity* e) { return e->GetInfoText() == wanted; });
    return 0;
}

int CUIKEntitySet::Clear() {
    while (!list_.IsEmpty()) static_cast<CUIKEntity*>(list_.RemoveHead())->Release();
    return 0;
}

CUIKEntity* CUIKEntitySet::GetFirst() {
    // Moves the shared cursor to the start, so the GetCurrent calls that follow speak of the first
    // entity.
    list_.Rewind();
    return GetCurrent();
}

QzObject* CUIKEntitySet::GetCurrentQzObject() const {
    // With no current entity the GetCurrent getters give a neutral value: null, 0, the point (0,
    // 0) or an empty string.
    CUIKEntity* e = GetCurrent();
    return e ? e->GetQzObject() : nullptr;
}

std::int32_t CUIKEntitySet::GetCurrentQzClassID() const {
    CUIKEntity* e = GetCurrent();
    return e ? e->GetQzClassID() : 0;
}

CPoint CUIKEntitySet::GetCurrentPoint() const {
    CUIKEntity* e = GetCurrent();
    return e ? e->GetPoint() : CPoint(0, 0);
}

CUIKString CUIKEntitySet::GetCurrentInfoText() const {
    CUIKEntity* e = GetCurrent();
    return e ? e->GetInfoText() : CUIKString();
}

// ---------------------------------------------------------------- CUIKClipBoard

namespace {

// The lists and the map store void pointers, and the clipboard keeps object ids in them as plain
// numbers. These words point at nothing and must never be dereferenced, only turned back by
// IdOfKey.
void* IdKey(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
QZ_ID IdOfKey(void* word) { return static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(word)); }

}  // namespace

CUIKClipBoard::CUIKClipBoard() = default;

CUIKClipBoard::~CUIKClipBoard() {
    while (!items_.IsEmpty()) {
        QZ_ID id = IdOfKey(items_.RemoveHead());
        // An object that was deleted elsewhere in the meantime is skipped.
        if (QzGetObject(id)) QzDeleteObject(id);
    }
    sources_.RemoveAll();
}

void CUIKClipBoard::Append(QZ_ID item, QZ_ID source) {
    // The list keeps the order and the map the origin of each item. Both must be filled together,
    // or GetSourceID would answer 0 for an item on the list.
    items_.AddTail(IdKey(item));
    sources_.SetAt(IdKey(item), IdKey(source));
}

int CUIKClipBoard::CopyObject(QZ_ID id, int mode) {
    // The mode is stored first, so it changes even when the object does not exist or cannot be
    // copied. Those cases also return 0.
    StoreMode(mode);
    QzObject* object = QzGetObject(id);
    if (!object) return 0;
    QzObject* copy = nullptr;
    if (object->CreateCopy(object->GetName(), &copy) != 0 || !copy) return 0;
    // What goes on the clipboard is the copy, with the original as its source. Later changes to
    // the original's own data do not replace the item.
    Append(copy->GetID(), id);
    return 0;
}

int CUIKClipBoard::CopyObjects(CUIKList* ids, int mode) {
    if (!ids) return 0;
    for (int i = 0; i < ids->GetCount(); ++i) CopyObject(IdOfKey(ids->GetAt(i)), mode);
    return 0;
}

int CUIKClipBoard::AddObject(QZ_ID id, QZ_ID source, int mode) {
    StoreMode(mode);
    // The object itself is put on the clipboard without a copy, under the source the caller names.
    if (QzGetObject(id)) Append(id, source);
    return 0;
}

int CUIKClipBoard::AddObjects(CUIKList* ids, int mode) {
    StoreMode(mode);
    if (!ids) return 0;
    for (int i = 0; i < ids->GetCount(); ++i) {
        QZ_ID id = IdOfKey(ids->GetAt(i));
        // Its own id as source marks the item as an original and not a copy; Clear relies on this
        // to spare it.
        if (QzGetObject(id)) Append(id, id);
    }
    return 0;
}

int CUIKClipBoard::RemoveObject(QZ_ID id) {
    if (!items_.Remove(IdKey(id))) return 0;
    // The engine object is deleted too, not just taken off the clipboard. An id that is not on the
    // clipboard is left untouched.
    DeleteEngineObjectByID(id, nullptr, 0, 0);
    sources_.RemoveKey(IdKey(id));
    return 0;
}

int CUIKClipBoard::Clear(int destroyCopies) {
    if (destroyCopies)
        for (int i = 0; i < items_.GetCount(); ++i) {
            QZ_ID id = IdOfKey(items_.GetAt(i));
            // Only copies are destroyed. Item 12 with source 7 is deleted, while item 7 with
            // source 7 is an original and stays. This has to run before sources_ is emptied,
            // because the sources tell the two apart.
            if (GetSourceID(id) != id) DeleteEngineObjectByID(id, nullptr, 1, 1);
        }
    items_.RemoveAll();
    sources_.RemoveAll();
    // Sent after both containers are empty, so a receiver that looks at the clipboard finds
    // nothing on it.
    SendUINotification(UIKNotify::ClipboardCleared, nullptr, nullptr);
    return 0;
}

int CUIKClipBoard::GetItems(CUIKList* ids, CUIKList* sources) {
    if (!ids) return UIKResult::NothingDone;
    for (int i = 0; i < items_.GetCount(); ++i) {
        QZ_ID id = IdOfKey(items_.GetAt(i));
        // Appends to the caller's lists without clearing them. Each id gets one source, so the two
        // lists stay in step if they started out equally long.
        ids->AddTail(IdKey(id));
        if (sources) sources->AddTail(IdKey(GetSourceID(id)));
    }
    return 0;
}

int CUIKClipBoard::PasteCopies(CUIKList* ids, CUIKList* sources) {
    if (!ids) return UIKResult::NothingDone;
    for (int i = 0; i < items_.GetCount(); ++i) {
        QZ_ID id = IdOfKey(items_.GetAt(i));
        QzObject* object = QzGetObject(id);
        // An item that is gone or cannot be copied is left out of both lists, which keeps their
        // positions matching.
        if (!object) continue;
        QzObject* copy = nullptr;
        if (object->CreateCopy(object->GetName(), &copy) != 0 || !copy) continue;
        // The caller gets fresh copies and the clipboard keeps its items, so the same content can
        // be pasted again. The source reported is the item's own: if object 7 was copied as 12 and
        // the paste makes 15, ids gets 15 and sources gets 7.
        ids->AddTail(IdKey(copy->GetID()));
        if (sources) sources->AddTail(IdKey(GetSourceID(id)));
    }
    return 0;
}

QZ_ID CUIKClipBoard::GetSourceID(QZ_ID item) const {
    void* source = nullptr;
    // 0 stands for an item that is not on the clipboard.
    return sources_.Lookup(IdKey(item), source) ? IdOfKey(source) : 0;
}

QZ_ID CUIKClipBoard::ItemAt(int index) {
    // An index out of range gives id 0, which the getters below turn into null or class 0.
    if (index < 0 || index >= items_.GetCount()) return 0;
    return IdOfKey(items_.GetAt(index));
}

QzObject* CUIKClipBoard::GetObject(int index) {
    QZ_ID id = ItemAt(index);
    return id ? QzGetObject(id) : nullptr;
}

QzObject* CUIKClipBoard::GetSourceObject(int index) {
    QZ_ID id = ItemAt(index);
    // Two steps, from index to item and from item to source. The source may have been deleted
    // since the copy was made, so callers must expect null.
    QZ_ID source = id ? GetSourceID(id) : 0;
    return source ? QzGetObject(source) : nullptr;
}

std::int32_t CUIKClipBoard::GetClassID(int index) {
    QzObject* o = GetObject(index);
    return o ? o->GetClassID() : 0;
}

std::int32_t CUIKClipBoard::GetSourceClassID(int index) {
    QzObject* o = GetSourceObject(index);
    return o ? o->GetClassID() : 0;
}
