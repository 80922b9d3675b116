// Collections of the class library: the pointer list and the hash maps from
// pointers, strings and words to pointers.
//
// A POSITION names an element of a list or an association of a map; it
// stays valid until that element is removed. Maps hand out associations from
// blocks of `blockSize` records that are reused once freed, and walk their
// hash table bucket by bucket, the newest association of a bucket first.
#pragma once

#include <cstddef>
#include <vector>

#include "mfc/afxstr.h"
#include "mfc/afxtypes.h"
#include "win/windef.h"

struct __POSITION {};
using POSITION = __POSITION*;

class CPtrList : public CObject {
public:
    explicit CPtrList(INT_PTR blockSize = 10);
    ~CPtrList() override;
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    // The first and last elements; the list must not be empty.
    void*& GetHead();
    void* GetHead() const;
    void*& GetTail();
    void* GetTail() const;

    POSITION AddHead(void* value);
    POSITION AddTail(void* value);
    void AddHead(CPtrList* other);  // other's elements, in their order, before ours
    void AddTail(CPtrList* other);
    void* RemoveHead();  // the list must not be empty
    void* RemoveTail();
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at `pos`; `pos` moves on to the next (or previous) one, null past the end.
    void*& GetNext(POSITION& pos);
    void* GetNext(POSITION& pos) const;
    void*& GetPrev(POSITION& pos);
    void* GetPrev(POSITION& pos) const;
    void*& GetAt(POSITION pos);
    void* GetAt(POSITION pos) const;
    void SetAt(POSITION pos, void* value);
    void RemoveAt(POSITION pos);
    POSITION InsertBefore(POSITION pos, void* value);  // null pos: at the head
    POSITION InsertAfter(POSITION pos, void* value);   // null pos: at the tail

    // The first element equal to `value` after `startAfter` (from the head when null).
    POSITION Find(void* value, POSITION startAfter = nullptr) const;
    // The element at a 0-based index, or null.
    POSITION FindIndex(INT_PTR index) const;

    struct Node;  // what a POSITION points to

private:
    Node* NewNode(Node* prev, Node* next, void* value);
    void FreeNode(Node* node);
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* free_ = nullptr;
    INT_PTR count_ = 0;
    INT_PTR blockSize_;
    std::vector<Node*> blocks_;
};

namespace afxcoll {

// The hash map shared by the three map classes; Key is void*, CString or WORD.
template <class Key, class ArgKey>
class PtrMap : public CObject {
public:
    explicit PtrMap(INT_PTR blockSize) : blockSize_(blockSize > 0 ? blockSize : 10) {}
    ~PtrMap() override { RemoveAll(); }
    PtrMap(const PtrMap&) = delete;
    PtrMap& operator=(const PtrMap&) = delete;

    INT_PTR GetCount() const { return count_; }
    INT_PTR GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    BOOL Lookup(ArgKey key, void*& value) const {
        Assoc* a = Find(key);
        if (!a) return FALSE;
        value = a->value;
        return TRUE;
    }
    // The value slot of `key`, added (null) when missing.
    void*& operator[](ArgKey key) {
        if (Assoc* a = Find(key)) return a->value;
        if (table_.empty()) InitHashTable(tableSize_);
        Assoc* a = NewAssoc();
        a->key = key;
        a->value = nullptr;
        size_t b = Bucket(key);
        a->next = table_[b];
        table_[b] = a;
        return a->value;
    }
    void SetAt(ArgKey key, void* value) { (*this)[key] = value; }
    BOOL RemoveKey(ArgKey key) {
        if (table_.empty()) return FALSE;
        for (Assoc** link = &table_[Bucket(key)]; *link; link = &(*link)->next) {
            if (Equal((*link)->key, key)) {
                Assoc* gone = *link;
                *link = gone->next;
                FreeAssoc(gone);
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        for (Assoc* block : blocks_) delete[] block;
        blocks_.clear();
        table_.clear();
        free_ = nullptr;
        count_ = 0;
    }

    POSITION GetStartPosition() const {
        return count_ == 0 ? nullptr : reinterpret_cast<POSITION>(const_cast<Assoc*>(First(0)));
    }
    void GetNextAssoc(POSITION& pos, Key& key, void*& value) const {
        auto* a = reinterpret_cast<Assoc*>(pos);
        key = a->key;
        value = a->value;
        const Assoc* next = a->next ? a->next : First(Bucket(a->key) + 1);
        pos = reinterpret_cast<POSITION>(const_cast<Assoc*>(next));
    }

    // Sets the number of buckets; takes effect only while the map is empty.
    void InitHashTable(UINT size, BOOL = TRUE) {
        if (count_ != 0) return;
        tableSize_ = size ? size : 17;
        table_.assign(tableSize_, nullptr);
    }
    UINT GetHashTableSize() const { return tableSize_; }

private:
    struct Assoc {
        Assoc* next;
        Key key;
        void* value;
    };
    static bool Equal(const Key& a, ArgKey b) { return a == b; }
    size_t Bucket(ArgKey key) const { return HashKey(key) % tableSize_; }
    static UINT HashKey(const void* key) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(key) >> 4); }
    static UINT HashKey(WORD key) { return static_cast<UINT>(key) >> 4; }
    static UINT HashKey(LPCSTR key) {
        UINT h = 0;
        for (const char* p = key; p && *p; ++p) h = (h << 5) + h + static_cast<unsigned char>(*p);
        return h;
    }
    Assoc* Find(ArgKey key) const {
        if (table_.empty()) return nullptr;
        for (Assoc* a = table_[Bucket(key)]; a; a = a->next)
            if (Equal(a->key, key)) return a;
        return nullptr;
    }
    const Assoc* First(size_t bucket) const {
        for (size_t b = bucket; b < table_.size(); ++b)
            if (table_[b]) return table_[b];
        return nullptr;
    }
    Assoc* NewAssoc() {
        if (!free_) {
            Assoc* block = new Assoc[static_cast<size_t>(blockSize_)];
            blocks_.push_back(block);
            for (INT_PTR i = blockSize_ - 1; i >= 0; --i) {
                block[i].next = free_;
                free_ = &block[i];
            }
        }
        Assoc* a = free_;
        free_ = a->next;
        ++count_;
        return a;
    }
    void FreeAssoc(Assoc* a) {
        a->key = Key();
        a->next = free_;
        free_ = a;
        if (--count_ == 0) RemoveAll();  // every block back at once, as a fresh map
    }

    std::vector<Assoc*> table_;
    std::vector<Assoc*> blocks_;
    Assoc* free_ = nullptr;
    INT_PTR count_ = 0;
    INT_PTR blockSize_;
    UINT tableSize_ = 17;
};

}  // namespace afxcoll

class CMapPtrToPtr : public afxcoll::PtrMap<void*, void*> {
public:
    explicit CMapPtrToPtr(INT_PTR blockSize = 10) : PtrMap(blockSize) {}
};

class CMapWordToPtr : public afxcoll::PtrMap<WORD, WORD> {
public:
    explicit CMapWordToPtr(INT_PTR blockSize = 10) : PtrMap(blockSize) {}
};

class CMapStringToPtr : public afxcoll::PtrMap<CString, LPCSTR> {
public:
    explicit CMapStringToPtr(INT_PTR blockSize = 10) : PtrMap(blockSize) {}
};
