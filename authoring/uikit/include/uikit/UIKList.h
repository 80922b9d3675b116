// The framework's two containers of pointer-sized words (object pointers or
// object ids); neither owns its elements.
//
// CUIKList: a doubly linked list with a built-in cursor and cursor index.
// Most walks of the application use this cursor, so its rules are part of
// the behaviour: index -1 whenever there is no cursor node.
//
// VirtualArray: a growable array with a cursor whose capacity doubles when it
// grows and halves when a removal asks for compression.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class CUIKList {
public:
    CUIKList() = default;
    virtual ~CUIKList() { RemoveAll(); }
    CUIKList(const CUIKList&) = delete;
    CUIKList& operator=(const CUIKList&) = delete;

    // The memory the list occupies: the object plus one node per element.
    virtual int GetMemorySize() const;

    int GetCount() const { return count_; }
    int IsEmpty() const { return count_ == 0; }
    int IsAtEnd() const { return cursor_ == nullptr; }
    int GetCurrentIndex() const { return index_; }
    void* GetCurrent() const { return cursor_ ? cursor_->element : nullptr; }
    // Overwrites the element at the cursor: 0 without a cursor, else 1.
    int SetCurrent(void* element);
    void* GetHead() const { return head_ ? head_->element : nullptr; }
    void* GetTail() const { return tail_ ? tail_->element : nullptr; }

    CUIKList* Rewind();
    // Move the cursor and answer the element there (0 when it falls off).
    void* Next();
    void* Previous();
    // The element at a position (the cursor goes there); 0 out of range.
    void* GetAt(int position);

    void AddHead(void* element);  // null is ignored
    void AddTail(void* element);  // null is accepted
    void InsertBeforeCurrent(void* element);
    // Rewinds and walks to the element (1, cursor there); stops with 0 at a
    // null element or the end.
    int Find(void* element);
    // The same answers with the cursor and its index put back.
    int Contains(void* element);
    int ContainsBeforeCursor(void* element);
    int AddUnique(void* element);

    void* RemoveHead();
    void* RemoveTail();
    void* RemoveCurrent();
    int Remove(void* element);
    // The same for a list that holds the element at most once. A long list
    // keeps, from its first such removal on, an index of its elements, so
    // that removing many from anywhere in it is linear; a short one is
    // searched from both ends at a time. The cursor stays.
    int RemoveOnce(void* element);
    void RemoveAll();
    // Exchanges everything with another list.
    void Swap(CUIKList* other);

private:
    struct Node {
        Node* previous;
        Node* next;
        void* element;
    };
    void Unlink(Node* node);
    // The index: `element` now held by `node` (change 1) or no longer (-1).
    void Indexed(void* element, Node* node, int change);
    // Removes `found` at `foundIndex` (-1: its place is not known).
    int RemoveFound(Node* found, int foundIndex);

    // Per element, how many nodes hold it and, while only one does, which.
    struct Held {
        int count = 0;
        Node* node = nullptr;
    };
    std::unique_ptr<std::unordered_map<void*, Held>> held_;

    Node* cursor_ = nullptr;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
    int index_ = -1;
};

// Ids travel in the lists as pointer-sized words.
inline void* UIKWord(std::intptr_t value) { return reinterpret_cast<void*>(value); }
inline std::intptr_t UIKWordValue(void* word) { return reinterpret_cast<std::intptr_t>(word); }

class VirtualArray {
public:
    using Word = void*;
    // What a failed allocation throws (the object is this text).
    static const char* const kLowMemory;

    explicit VirtualArray(int capacity = 1);
    virtual ~VirtualArray();
    VirtualArray(const VirtualArray&) = delete;
    VirtualArray& operator=(const VirtualArray&) = delete;

    VirtualArray* Append(Word element);
    void AppendArray(const Word* elements, int n);
    // An index out of range means the end; answers the index used.
    int InsertAt(int index, Word element);
    int AddUnique(Word element);
    int Find(Word element) const;
    int SeekValue(Word element);
    int Contains(Word element);
    int RemoveValue(Word element, int compress);
    // Index -1 means the cursor.
    void RemoveAt(int index, int compress);
    void RemoveAllValues(Word element, int compress);
    // Removes the zero slots, then compresses.
    void Pack();
    void SetAt(int index, Word element);
    // A reference to the slot, or to the spare slot out of range.
    Word& ElementAt(int index);
    void Clear(int freeBlock);

    int Rewind();
    Word Next();
    Word Previous();
    Word Seek(int index);
    int GetCursor() const { return cursor_; }
    Word GetCurrent() { return ElementAt(cursor_); }
    int IsAtEnd() const { return cursor_ >= count_ || count_ == 0 ? 1 : 0; }
    int IsBeforeStart() const { return cursor_ < 0 ? 1 : 0; }

    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    // Refused (0) below 1, equal to the capacity, or below the count.
    int SetCapacity(int capacity);
    void Sort(int (*compare)(const void*, const void*));
    void Swap(VirtualArray* other);
    void MoveToFront(int index);
    void MoveToBack(int index);
    void CompressSize();

private:
    void GrowFor(int more);
    void Reallocate(int capacity);
    void ClampCursor();

    Word* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 1;
    Word spare_ = nullptr;
    int cursor_ = -1;
};
