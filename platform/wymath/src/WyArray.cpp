#include "WyArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

WyArray::~WyArray() { std::free(m_data); }

void WyArray::Grow() {
  const int capacity = m_capacity ? m_capacity * 2 : 8;
  void* data = std::realloc(m_data, sizeof(void*) * size_t(capacity));
  if (!data) throw std::bad_alloc();
  m_data = static_cast<void**>(data);
  m_capacity = capacity;
}

void WyArray::InsertRear(void* p) {
  if (m_count == m_capacity) Grow();
  m_data[m_count++] = p;
}

void WyArray::InsertFront(void* p) {
  if (m_count == m_capacity) Grow();
  std::memmove(m_data + 1, m_data, sizeof(void*) * size_t(m_count));
  m_data[0] = p;
  ++m_count;
  ++m_cursor;
}

int WyArray::Remove(void* p) {
  for (int i = 0; i < m_count; ++i) {
    if (m_data[i] != p) continue;
    std::memmove(m_data + i, m_data + i + 1, sizeof(void*) * size_t(m_count - i - 1));
    --m_count;
    if (m_cursor > i) --m_cursor;
    return 1;
  }
  return 0;
}

void WyArray::Clear() {
  m_count = 0;
  m_cursor = 0;
}

int WyArray::PtrSeek(void* p) {
  for (int i = 0; i < m_count; ++i) {
    if (m_data[i] == p) {
      m_cursor = i;
      return 1;
    }
  }
  return 0;
}

WyArray* WyCreateArray() { return new WyArray; }
void WyDeleteArray(WyArray* array) { delete array; }
