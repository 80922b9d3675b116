// A growable array of pointers with a cursor.
#pragma once

class WyArray {
public:
    WyArray() = default;
    ~WyArray();
    WyArray(const WyArray&) = delete;
    WyArray& operator=(const WyArray&) = delete;

    // Appends p; the cursor keeps its element.
    void InsertRear(void* p);
    // Puts p before the first element; the cursor keeps its element (a cursor
    // past the end stays past the end).
    void InsertFront(void* p);
    // Removes the first occurrence of p; nonzero when found. A cursor on the
    // removed element moves to the element that followed it.
    int Remove(void* p);
    // Removes every element; the cursor returns to the start.
    void Clear();

    // The cursor to the first element.
    void Reset() { m_cursor = 0; }
    // Nonzero when the cursor is past the last element (at once for an empty
    // array).
    int EndOfList() const { return m_cursor >= m_count; }
    // The element at the cursor, null past the end.
    void* GetData() const { return m_cursor < m_count ? m_data[m_head + m_cursor] : nullptr; }
    // Advances the cursor (not beyond the end).
    void Next() {
        if (m_cursor < m_count) ++m_cursor;
    }
    int GetCount() const { return m_count; }
    // The element at position i, null outside [0, count).
    void* PositionFind(int i) const { return i >= 0 && i < m_count ? m_data[m_head + i] : nullptr; }
    // Nonzero when p is present; the cursor then moves to its first occurrence
    // (it does not move otherwise).
    int PtrSeek(void* p);

private:
    // More room at the front or at the rear: both ends insert in amortised
    // constant time.
    void Grow(bool front);

    void** m_data = nullptr;
    int m_head = 0;  // index in m_data of the first element
    int m_count = 0;
    int m_capacity = 0;
    int m_cursor = 0;
};

WyArray* WyCreateArray();
// Frees the array (not the pointed-to elements); null is accepted.
void WyDeleteArray(WyArray* array);
