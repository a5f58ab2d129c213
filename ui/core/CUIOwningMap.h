#pragma once
// A string map that owns its values: each value is released with `Release` when it is replaced,
// removed, or when the map is emptied or destroyed. It is CUIStringMap underneath, so lookup order,
// move-to-front and enumeration order stay the framework's own.

#include "ui/core/CUIStringMap.h"

#include <memory>
#include <utility>

namespace SkinUI {

// Releases a value with plain delete.
template <typename T>
struct DeleteValue {
    void operator()(T* value) const { delete value; }
};

template <typename T, typename Release = DeleteValue<T>>
class CUIOwningMap {
public:
    explicit CUIOwningMap(int buckets = CUIStringMap::kDefaultBuckets) : m_map(buckets) {}
    ~CUIOwningMap() { ReleaseAll(); }
    CUIOwningMap(const CUIOwningMap&) = delete;
    CUIOwningMap& operator=(const CUIOwningMap&) = delete;

    T* Find(const char* key, bool moveToFront = true) const { return static_cast<T*>(m_map.Find(key, moveToFront)); }

    // Stores `value` under `key`, releasing a value stored there before. False (and `value`
    // released) when the map cannot hold it.
    bool Set(const char* key, T* value)
    {
        if (!value)
            return false;
        T* previous = static_cast<T*>(m_map.Set(key, value));
        if (Find(key, false) != value) { // a map without buckets holds nothing
            Release()(value);
            return false;
        }
        if (previous && previous != value)
            Release()(previous);
        return true;
    }

    // Stores `value` only when `key` is absent; otherwise `value` is released and false returned.
    bool Insert(const char* key, T* value)
    {
        if (!value)
            return false;
        if (!m_map.Insert(key, value)) {
            Release()(value);
            return false;
        }
        return true;
    }

    bool Remove(const char* key)
    {
        T* old = Find(key, false);
        if (!old)
            return false;
        m_map.Remove(key);
        Release()(old);
        return true;
    }

    // Releases every value and empties the map (the bucket count stays).
    void RemoveAll()
    {
        ReleaseAll();
        m_map.RemoveAll();
    }

    int GetSize() const { return m_map.GetSize(); }
    const char* GetAt(int index) const { return m_map.GetAt(index); }

    // Calls `visit(key, value)` for every entry in the map's enumeration order; a visitor that
    // returns true ends the walk, and that value is returned.
    template <typename Visit>
    T* FindIf(Visit visit) const
    {
        for (int i = 0; i < m_map.GetSize(); ++i) {
            const char* key = m_map.GetAt(i);
            T* value = key ? Find(key, false) : nullptr;
            if (value && visit(*value))
                return value;
        }
        return nullptr;
    }

    const CUIStringMap& Raw() const { return m_map; }

private:
    void ReleaseAll()
    {
        for (int i = 0; i < m_map.GetSize(); ++i) {
            if (const char* key = m_map.GetAt(i))
                Release()(static_cast<T*>(m_map.Find(key, false)));
        }
    }

    CUIStringMap m_map;
};

// A value from the window's own table, else from the process-wide shared one.
template <typename Map>
auto FindWindowThenShared(const Map& window, const Map& shared, const char* key)
{
    auto* value = window.Find(key);
    return value ? value : shared.Find(key);
}

} // namespace SkinUI
