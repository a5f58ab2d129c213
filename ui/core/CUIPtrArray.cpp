/*
 * Stores untyped pointers in a malloc block. Additions go through Grow, which counts the new
 * element before the caller fills its slot; removal closes the gap and keeps the storage for later
 * additions. An addition that cannot get memory returns false and leaves the contents as they
 * were.
 */
#include "CUIPtrArray.h"

#include <cstdlib>
#include <cstring>

namespace SkinUI {

CUIPtrArray::CUIPtrArray(int preallocate) : m_capacity(preallocate > 0 ? preallocate : 0)
{
    if (m_capacity > 0) {
        m_items = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(m_capacity)));
        if (!m_items)
            m_capacity = 0;
    }
}

// Copies element by element through Add, so the capacity follows the growth steps and not the
// other array's capacity.
CUIPtrArray::CUIPtrArray(const CUIPtrArray& other)
{
    for (int i = 0; i < other.GetSize(); ++i)
        Add(other.m_items[i]);
}

CUIPtrArray::~CUIPtrArray() { std::free(m_items); }

void CUIPtrArray::Empty()
{
    std::free(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CUIPtrArray::Resize(int size)
{
    Empty();
    if (size <= 0)
        return;
    m_items = static_cast<void**>(std::calloc(static_cast<size_t>(size), sizeof(void*)));
    if (m_items)
        m_count = m_capacity = size;
}

int CUIPtrArray::Find(void* pointer) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i] == pointer)
            return i;
    }
    return -1;
}

// Counts one more element, growing the storage when the count reaches the capacity; on failure
// the array is as before.
bool CUIPtrArray::Grow()
{
    ++m_count;
    if (m_count >= m_capacity) {
        // Counting first makes growth come early: from empty, the first addition gives 11 slots,
        // and the eleventh, with the count now 11, already doubles them to 22.
        const int capacity = m_capacity == 0 ? 11 : m_capacity * 2;
        void** items = static_cast<void**>(std::realloc(m_items, sizeof(void*) * static_cast<size_t>(capacity)));
        // A failed realloc leaves the old block intact, so only the count has to be undone.
        if (!items) {
            --m_count;
            return false;
        }
        m_items = items;
        m_capacity = capacity;
    }
    return true;
}

bool CUIPtrArray::Add(void* pointer)
{
    if (!Grow())
        return false;
    m_items[m_count - 1] = pointer;
    return true;
}

bool CUIPtrArray::InsertAt(int index, void* pointer)
{
    if (index == m_count)
        return Add(pointer);
    if (index < 0 || index > m_count)
        return false;
    if (!Grow())
        return false;
    // The count already includes the new element: inserting at 2 into five elements moves 6 - 1 -
    // 2 = 3 pointers up by one.
    std::memmove(&m_items[index + 1], &m_items[index], sizeof(void*) * static_cast<size_t>(m_count - 1 - index));
    m_items[index] = pointer;
    return true;
}

bool CUIPtrArray::Remove(int index)
{
    if (index < 0 || index >= m_count)
        return false;
    if (index < m_count - 1)
        std::memmove(&m_items[index], &m_items[index + 1], sizeof(void*) * static_cast<size_t>(m_count - 1 - index));
    --m_count;
    return true;
}

// Null means either an index out of range or a stored null pointer.
void* CUIPtrArray::GetAt(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_items[index];
}

} // namespace SkinUI
