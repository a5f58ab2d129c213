/*
 * Maps text keys to untyped values through an array of doubly linked chains, picked by the key's
 * hash modulo the bucket count. New entries go to the front of their chain, and a lookup may move
 * its entry there as well, so frequent keys are found sooner. The values are not owned: removing,
 * replacing or dropping entries frees nodes only. Without buckets the map holds nothing and
 * lookups give null.
 */
#include "CUIStringMap.h"

#include <cstdlib>
#include <cstring>

namespace SkinUI {

// The minimum of 16 applies here only; Resize takes the count as given.
CUIStringMap::CUIStringMap(int buckets) { Resize(buckets < 16 ? 16 : buckets); }

CUIStringMap::~CUIStringMap()
{
    DropAll();
    std::free(m_buckets);
}

// Runs from the last byte to the first and wraps at 32 bits: "ab" gives 98 * 33 + 97 = 3331, which
// is bucket 3 of 16. Bytes are sign-extended, so those from 0x80 up add a negative amount.
uint32_t CUIStringMap::Hash(const char* key)
{
    uint32_t h = 0;
    for (size_t i = std::strlen(key); i > 0; --i)
        h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(key[i - 1])));
    return h;
}

void CUIStringMap::DropAll()
{
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        for (Node* node = m_buckets[b]; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_buckets[b] = nullptr;
    }
    m_count = 0;
}

// Discards all entries instead of rehashing them. They must go before the bucket array is freed,
// as the chains are reached through it.
void CUIStringMap::Resize(int buckets)
{
    DropAll();
    std::free(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
    if (buckets > 0) {
        m_buckets = static_cast<Node**>(std::calloc(static_cast<size_t>(buckets), sizeof(Node*)));
        if (m_buckets)
            m_bucketCount = static_cast<uint32_t>(buckets);
    }
}

CUIStringMap::Node* CUIStringMap::FindNode(const char* key) const
{
    if (m_bucketCount == 0 || m_count == 0)
        return nullptr;
    for (Node* node = m_buckets[Hash(key) % m_bucketCount]; node; node = node->next) {
        if (node->key == key)
            return node;
    }
    return nullptr;
}

// Although const, this reorders the chain by default, which changes the positions GetAt counts.
// Loops over the index should pass false.
void* CUIStringMap::Find(const char* key, bool moveToFront) const
{
    Node* node = FindNode(key);
    if (!node)
        return nullptr;
    Node*& head = m_buckets[Hash(key) % m_bucketCount];
    if (moveToFront && node != head) {
        // A node that is not the head has a predecessor, so no null check is needed.
        node->previous->next = node->next;
        if (node->next)
            node->next->previous = node->previous;
        node->previous = nullptr;
        node->next = head;
        head->previous = node;
        head = node;
    }
    return node->value;
}

bool CUIStringMap::Insert(const char* key, void* value)
{
    // When the key is present, its value stays, but its entry still moves to the front.
    if (m_bucketCount == 0 || Find(key, true))
        return false;
    Node*& head = m_buckets[Hash(key) % m_bucketCount];
    Node* node = new Node;
    node->key = key;
    node->value = value;
    node->next = head;
    if (head)
        head->previous = node;
    head = node;
    ++m_count;
    return true;
}

// Returns the replaced value, null for a new key, or `value` itself when there are no buckets to
// store it in. Replacing leaves the entry's place in the chain alone.
void* CUIStringMap::Set(const char* key, void* value)
{
    if (m_bucketCount == 0)
        return value;
    if (Node* node = FindNode(key)) {
        void* old = node->value;
        node->value = value;
        return old;
    }
    Insert(key, value);
    return nullptr;
}

bool CUIStringMap::Remove(const char* key)
{
    Node* node = FindNode(key);
    if (!node)
        return false;
    Node*& head = m_buckets[Hash(key) % m_bucketCount];
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    delete node;
    --m_count;
    return true;
}

// Counts through the buckets from last to first, so each call walks from the start again. The
// returned key belongs to its node and is gone once that entry is removed.
const char* CUIStringMap::GetAt(int index) const
{
    if (index < 0 || m_bucketCount == 0)
        return nullptr;
    int position = 0;
    for (uint32_t b = m_bucketCount; b > 0; --b) {
        for (const Node* node = m_buckets[b - 1]; node; node = node->next) {
            if (position++ == index)
                return node->key.GetData();
        }
    }
    return nullptr;
}

} // namespace SkinUI
