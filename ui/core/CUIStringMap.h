#pragma once

#include "ui/core/CUIString.h"

#include <cstdint>

namespace SkinUI {

// A chained hash map from texts to untyped pointers. It owns its nodes and their key copies, never
// the values: callers that store owned objects delete them before Remove, Resize or destruction.
// A null value is never stored (a lookup giving null reads as absence).
class CUIStringMap {
public:
    // Every map of the framework has this many buckets.
    static constexpr int kDefaultBuckets = 83;

    explicit CUIStringMap(int buckets = kDefaultBuckets);
    ~CUIStringMap();
    CUIStringMap(const CUIStringMap&) = delete;
    CUIStringMap& operator=(const CUIStringMap&) = delete;

    // Drops every entry and makes an empty table of `buckets` (below 0 counts as 0).
    void Resize(int buckets);
    void RemoveAll() { Resize(static_cast<int>(m_bucketCount)); }
    // With moveToFront a hit becomes the head of its chain, so repeated lookups stay short.
    void* Find(const char* key, bool moveToFront = true) const;
    // False when the map has no buckets or the key is present (its value is kept).
    bool Insert(const char* key, void* value);
    // Returns the previous value, null for a new key; without buckets the new value comes back.
    void* Set(const char* key, void* value);
    bool Remove(const char* key);
    int GetSize() const { return static_cast<int>(m_count); }
    // The key of the index-th entry: buckets from the last to the first, chains head to tail.
    const char* GetAt(int index) const;
    const char* operator[](int index) const { return GetAt(index); }

    static uint32_t Hash(const char* key);

private:
    struct Node {
        CUIString key;
        void* value = nullptr;
        Node* previous = nullptr;
        Node* next = nullptr;
    };

    Node* FindNode(const char* key) const;
    void DropAll();

    Node** m_buckets = nullptr;
    uint32_t m_bucketCount = 0;
    uint32_t m_count = 0;
};

} // namespace SkinUI
