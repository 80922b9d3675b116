// Sets of engine objects that editors and views exchange (an editor's edited
// entity and selection, the objects dragged between views, the rows of a
// list), and the application's clipboard theClipBoard.
//
// An entity names one engine object by id (resolved with QzGetObject at each
// use) and class, or carries only a class id and texts. A set holds one
// reference on each entity; its source field is the object it is dragged from.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "mfc/afxcoll.h"
#include "mfc/afxtypes.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKString.h"

class CBitmap;
class QzObject;

class CUIKEntity : public CUIKObject {
public:
    CUIKEntity();
    // The class is `classId` when not 0, else the object's.
    CUIKEntity(std::uint32_t classId, const char* name, const char* info, QzObject* object);
    // An entity for no engine object.
    CUIKEntity(std::uint32_t classId, const char* info, int x, int y);
    explicit CUIKEntity(QzObject* object);
    // Deletes the bitmap the entity owns.
    ~CUIKEntity() override;

    QZ_ID GetQzID() const { return objectId_; }
    CUIKEntity* SetQzID(QZ_ID id);
    // Null once the object no longer exists.
    QzObject* GetQzObject() const;
    std::int32_t GetQzClassID() const { return classId_; }
    void SetQzClassID(std::int32_t classId) { classId_ = classId; }
    // Takes the object's id and class; a null object sets the id to 0.
    void SetQzObject(QzObject* object);
    CUIKString GetNameText() const { return name_; }
    void SetNameText(const char* text) { name_ = text; }
    CUIKString GetInfoText() const { return info_; }
    void SetInfoText(const char* text) { info_ = text; }
    CPoint GetPoint() const { return point_; }
    CUIKEntity* SetPoint(int x, int y);
    int GetTag() const { return tag_; }
    CUIKEntity* SetTag(int tag);
    CBitmap* GetBitmap() const { return bitmap_; }
    // The entity owns the bitmap set last; the one it replaces is deleted,
    // except by null, which gives it up undeleted to the one that took it.
    void SetBitmap(CBitmap* bitmap);
    // Both name the same engine object id, or are the same entity.
    int IsSameAs(CUIKEntity* other) const;
    // Copies ids, class, texts, point and tag; each entity keeps its bitmap.
    void Assign(CUIKEntity* other);

private:
    QZ_ID objectId_ = 0;
    std::int32_t classId_ = 0;
    CUIKString name_;
    CUIKString info_;
    CPoint point_;
    int tag_ = -1;
    CBitmap* bitmap_ = nullptr;
};

class CUIKEntitySet : public CUIKObject {
public:
    CUIKEntitySet();
    // The same entities, one more reference on each.
    explicit CUIKEntitySet(CUIKEntitySet* other);
    CUIKEntitySet(std::uint32_t classId, const char* info, int x, int y);
    CUIKEntitySet(std::uint32_t classId, const char* info);
    explicit CUIKEntitySet(const CUIKString& info);
    CUIKEntitySet(std::uint32_t classId, const char* name, const char* info, QzObject* object);
    ~CUIKEntitySet() override;

    // -3 null, -22 when the object is in the set already.
    int AddObject(QzObject* object);
    // -1 when that entity is in the set already.
    int AddEntity(CUIKEntity* entity);
    // Appends the other set's entities that are not the same as one present.
    int Merge(CUIKEntitySet* other);
    int AddText(const char* text);
    int AddClassText(std::uint32_t classId, const char* text);
    int AddNamedText(const char* name, const char* info);
    int AddItem(std::uint32_t classId, const char* info, int x, int y);
    int RemoveObject(QzObject* object);
    int RemoveEntity(CUIKEntity* entity);
    int RemoveByClass(std::int32_t classId);
    int RemoveByInfoText(const char* text);
    int Clear();

    // The set's own cursor, as CUIKList's.
    void Rewind() { list_.Rewind(); }
    CUIKEntity* Next() { return static_cast<CUIKEntity*>(list_.Next()); }
    CUIKEntity* Previous() { return static_cast<CUIKEntity*>(list_.Previous()); }
    CUIKEntity* GetCurrent() const { return static_cast<CUIKEntity*>(list_.GetCurrent()); }
    int IsAtEnd() const { return list_.IsAtEnd(); }
    CUIKEntity* GetAt(int position) { return static_cast<CUIKEntity*>(list_.GetAt(position)); }
    int Find(CUIKEntity* entity) { return list_.Find(entity); }
    CUIKEntity* GetFirst();
    CUIKEntity* GetNext() { return Next(); }
    int IsEmpty() const { return list_.IsEmpty(); }
    int GetCount() const { return list_.GetCount(); }

    QzObject* GetCurrentQzObject() const;
    std::int32_t GetCurrentQzClassID() const;
    CPoint GetCurrentPoint() const;
    CUIKString GetCurrentInfoText() const;

private:
    void Append(CUIKEntity* entity) { list_.AddTail(entity); }
    template <class Pred>
    void RemoveIf(Pred pred);
    CUIKList list_;
};

class CUIKClipBoard {
public:
    CUIKClipBoard();
    // Deletes, without notifications, the engine objects of its items.
    virtual ~CUIKClipBoard();
    CUIKClipBoard(const CUIKClipBoard&) = delete;
    CUIKClipBoard& operator=(const CUIKClipBoard&) = delete;

    // A copy of the object (same name) goes on the clipboard, mapped to it.
    int CopyObject(QZ_ID id, int mode);
    int CopyObjects(CUIKList* ids, int mode);
    // The object itself, mapped to the given source.
    int AddObject(QZ_ID id, QZ_ID source, int mode);
    // Every existing object of the list, each mapped to itself.
    int AddObjects(CUIKList* ids, int mode);
    int RemoveObject(QZ_ID id);
    // With the flag, deletes the items copied from another object (with
    // notifications 7 and 21); empties the clipboard; sends `ClipboardCleared`.
    int Clear(int destroyCopies);
    int IsEmpty() const { return items_.IsEmpty(); }
    int HasOneItem() const { return items_.GetCount() == 1; }
    int GetCount() const { return items_.GetCount(); }
    int GetMode() const { return mode_; }
    int GetItems(CUIKList* ids, CUIKList* sources);
    // A new copy of every existing item; the clipboard keeps its items.
    int PasteCopies(CUIKList* ids, CUIKList* sources);
    // 0 when the id is not an item.
    QZ_ID GetSourceID(QZ_ID item) const;
    // The id of item `index`, 0 out of range; read in order, each step is one.
    QZ_ID ItemAt(int index);
    QzObject* GetObject(int index);
    QzObject* GetSourceObject(int index);
    std::int32_t GetClassID(int index);
    std::int32_t GetSourceClassID(int index);

private:
    void Append(QZ_ID item, QZ_ID source);
    void StoreMode(int mode) {
        if (mode > 0) mode_ = mode;
    }
    CUIKList items_;
    CMapPtrToPtr sources_{10};
    int mode_ = 0;
};

extern CUIKClipBoard theClipBoard;
