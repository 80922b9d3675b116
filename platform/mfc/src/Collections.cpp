// The pointer list: a doubly linked list whose nodes come from blocks that
// are reused, so that adding and removing in a loop allocates nothing.
#include "mfc/afxcoll.h"

// Hands out list nodes from arrays allocated in bulk and links them between head_ and tail_. A
// POSITION is simply a node's address, so it stays good while that node is in the list, whatever
// is added or removed around it. Insertions take a slot through NewNode, and removals unlink the
// node before giving it back through FreeNode, which keep count_ in step. Slots on the free_ chain
// use only their next pointer. Once the last node is freed, all blocks go back to the heap and
// every POSITION is dead.
struct CPtrList::Node {
    Node* next;
    Node* prev;
    void* value;
};

namespace {

CPtrList::Node* N(POSITION pos) { return reinterpret_cast<CPtrList::Node*>(pos); }
POSITION P(CPtrList::Node* node) { return reinterpret_cast<POSITION>(node); }

}  // namespace

CPtrList::CPtrList(INT_PTR blockSize) : blockSize_(blockSize > 0 ? blockSize : 10) {}

CPtrList::~CPtrList() { RemoveAll(); }

CPtrList::Node* CPtrList::NewNode(Node* prev, Node* next, void* value) {
    if (!free_) {
        Node* block = new Node[static_cast<size_t>(blockSize_)];
        blocks_.push_back(block);
        // Chained from the last slot to the first, so that block[0] ends up on top and slots are
        // handed out in address order.
        for (INT_PTR i = blockSize_ - 1; i >= 0; --i) {
            block[i].next = free_;
            free_ = &block[i];
        }
    }
    Node* n = free_;
    free_ = n->next;
    // Only the new node's own links are set here; the caller must still point the neighbours, or
    // head_ and tail_, at it.
    n->prev = prev;
    n->next = next;
    n->value = value;
    ++count_;
    return n;
}

void CPtrList::FreeNode(Node* node) {
    node->next = free_;
    free_ = node;
    // This may delete the block that holds node, so callers read the value and finish relinking
    // before they call.
    if (--count_ == 0) RemoveAll();
}

void*& CPtrList::GetHead() { return head_->value; }
void* CPtrList::GetHead() const { return head_->value; }
void*& CPtrList::GetTail() { return tail_->value; }
void* CPtrList::GetTail() const { return tail_->value; }

POSITION CPtrList::AddHead(void* value) {
    Node* n = NewNode(nullptr, head_, value);
    if (head_)
        head_->prev = n;
    else
        tail_ = n;
    head_ = n;
    return P(n);
}

POSITION CPtrList::AddTail(void* value) {
    Node* n = NewNode(tail_, nullptr, value);
    if (tail_)
        tail_->next = n;
    else
        head_ = n;
    tail_ = n;
    return P(n);
}

void CPtrList::AddHead(CPtrList* other) {
    if (!other || other == this) return;
    // Walks other backwards because each call puts its value in front: [a, b] added to [c] adds b,
    // then a, and gives [a, b, c].
    for (POSITION pos = other->GetTailPosition(); pos;) AddHead(other->GetPrev(pos));
}

void CPtrList::AddTail(CPtrList* other) {
    if (!other || other == this) return;
    for (POSITION pos = other->GetHeadPosition(); pos;) AddTail(other->GetNext(pos));
}

void* CPtrList::RemoveHead() {
    Node* n = head_;
    // The list must not be empty: head_ is used without a test.
    void* v = n->value;
    head_ = n->next;
    if (head_)
        head_->prev = nullptr;
    else
        tail_ = nullptr;
    FreeNode(n);
    return v;
}

void* CPtrList::RemoveTail() {
    Node* n = tail_;
    void* v = n->value;
    tail_ = n->prev;
    if (tail_)
        tail_->next = nullptr;
    else
        head_ = nullptr;
    FreeNode(n);
    return v;
}

void CPtrList::RemoveAll() {
    for (Node* block : blocks_) delete[] block;
    blocks_.clear();
    head_ = tail_ = free_ = nullptr;
    count_ = 0;
}

POSITION CPtrList::GetHeadPosition() const { return P(head_); }
POSITION CPtrList::GetTailPosition() const { return P(tail_); }

void*& CPtrList::GetNext(POSITION& pos) {
    Node* n = N(pos);
    // The position moves on before the value is returned, so a loop may remove the node it has
    // just read. It becomes null after the last node.
    pos = P(n->next);
    return n->value;
}

void* CPtrList::GetNext(POSITION& pos) const {
    Node* n = N(pos);
    pos = P(n->next);
    return n->value;
}

void*& CPtrList::GetPrev(POSITION& pos) {
    Node* n = N(pos);
    pos = P(n->prev);
    return n->value;
}

void* CPtrList::GetPrev(POSITION& pos) const {
    Node* n = N(pos);
    pos = P(n->prev);
    return n->value;
}

void*& CPtrList::GetAt(POSITION pos) { return N(pos)->value; }
void* CPtrList::GetAt(POSITION pos) const { return N(pos)->value; }
void CPtrList::SetAt(POSITION pos, void* value) { N(pos)->value = value; }

void CPtrList::RemoveAt(POSITION pos) {
    Node* n = N(pos);
    // An end node has no neighbour on that side, so head_ or tail_ moves instead. A sole node
    // takes both branches and leaves both null.
    if (n == head_)
        head_ = n->next;
    else
        n->prev->next = n->next;
    if (n == tail_)
        tail_ = n->prev;
    else
        n->next->prev = n->prev;
    FreeNode(n);
}

POSITION CPtrList::InsertBefore(POSITION pos, void* value) {
    if (!pos) return AddHead(value);
    Node* at = N(pos);
    Node* n = NewNode(at->prev, at, value);
    if (at->prev)
        at->prev->next = n;
    else
        head_ = n;
    at->prev = n;
    return P(n);
}

POSITION CPtrList::InsertAfter(POSITION pos, void* value) {
    if (!pos) return AddTail(value);
    Node* at = N(pos);
    Node* n = NewNode(at, at->next, value);
    if (at->next)
        at->next->prev = n;
    else
        tail_ = n;
    at->next = n;
    return P(n);
}

POSITION CPtrList::Find(void* value, POSITION startAfter) const {
    // The search starts behind startAfter, so passing the last result back in finds the next
    // duplicate.
    Node* n = startAfter ? N(startAfter)->next : head_;
    for (; n; n = n->next)
        if (n->value == value) return P(n);
    return nullptr;
}

POSITION CPtrList::FindIndex(INT_PTR index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return P(n);
}
