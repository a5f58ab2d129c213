#pragma once

namespace SkinUI {

// A growable array of untyped pointers; it never owns or deletes what they point at. After every
// successful addition one slot stays free: capacities run 11, 22, 44, ... from empty, and twice
// the preallocation onwards otherwise.
class CUIPtrArray {
public:
    explicit CUIPtrArray(int preallocate = 0);
    CUIPtrArray(const CUIPtrArray& other);
    ~CUIPtrArray();
    CUIPtrArray& operator=(const CUIPtrArray&) = delete;

    void Empty();
    // Frees the storage and makes `size` slots set to none: count and capacity both become `size`.
    void Resize(int size);
    bool IsEmpty() const { return m_count == 0; }
    int Find(void* pointer) const;
    bool Add(void* pointer);
    bool InsertAt(int index, void* pointer);
    bool Remove(int index);
    int GetSize() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    void* GetAt(int index) const;
    // Unchecked, for loops that know their bounds.
    void* operator[](int index) const { return m_items[index]; }

private:
    bool Grow();

    void** m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

} // namespace SkinUI
