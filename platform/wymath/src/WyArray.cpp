/*
 * Holds pointers in one contiguous block with spare room at either end, so inserting shifts
 * nothing until that end runs out and the block doubles. The cursor counts from the first element,
 * so growth leaves it alone, while front insertion and removal adjust it. Only the block is freed,
 * not the elements.
 */
#include "WyArray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

WyArray::~WyArray() { std::free(m_data); }

void WyArray::Grow(bool front) {
    if (m_capacity > std::numeric_limits<int>::max() / 2) throw std::bad_alloc();
    const int capacity = m_capacity ? m_capacity * 2 : 8;
    void** data = static_cast<void**>(std::malloc(sizeof(void*) * size_t(capacity)));
    if (!data) throw std::bad_alloc();
    // The new room goes to the end that ran out.
    const int rearRoom = m_capacity - m_head - m_count;
    // Rear room stays the same: a full block of 8 with head 0 becomes 16 with head 8.
    const int head = front ? capacity - m_count - rearRoom : m_head;
    if (m_count) std::memcpy(data + head, m_data + m_head, sizeof(void*) * size_t(m_count));
    std::free(m_data);
    m_data = data;
    m_head = head;
    m_capacity = capacity;
}

void WyArray::InsertRear(void* p) {
    if (m_head + m_count == m_capacity) Grow(false);
    m_data[m_head + m_count++] = p;
}

void WyArray::InsertFront(void* p) {
    if (m_head == 0) Grow(true);
    m_data[--m_head] = p;
    ++m_count;
    ++m_cursor;
}

int WyArray::Remove(void* p) {
    void** first = m_data + m_head;
    for (int i = 0; i < m_count; ++i) {
        if (first[i] != p) continue;
        std::memmove(first + i, first + i + 1, sizeof(void*) * size_t(m_count - i - 1));
        --m_count;
        // A cursor equal to i stays, since the following element has just moved into that
        // position.
        if (m_cursor > i) --m_cursor;
        return 1;
    }
    return 0;
}

void WyArray::Clear() {
    // The block is kept, and starting midway leaves room for both kinds of insertion.
    m_head = m_capacity / 2;
    m_count = 0;
    m_cursor = 0;
}

int WyArray::PtrSeek(void* p) {
    for (int i = 0; i < m_count; ++i) {
        if (m_data[m_head + i] == p) {
            m_cursor = i;
            return 1;
        }
    }
    return 0;
}

WyArray* WyCreateArray() { return new WyArray; }
void WyDeleteArray(WyArray* array) { delete array; }
