/*
 * Checks a string-keyed hash map whose buckets hold chains of entries. Since enumeration by index
 * follows the buckets and their chains, the tests use it to observe the internal order, with the
 * map's own Hash function telling which bucket a key belongs to. The stored values are small
 * numbers cast to pointers and are never dereferenced.
 */
#include "ui/core/CUIStringMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SkinUI::CUIStringMap;

namespace {

void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

// Two keys that land in the same bucket of an 83-bucket map.
std::pair<std::string, std::string> CollidingKeys()
{
    const uint32_t wanted = CUIStringMap::Hash("key0") % 83;
    // The search has no upper limit and ends at the first numbered key that shares the bucket of
    // key0.
    for (int i = 1;; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (CUIStringMap::Hash(key.c_str()) % 83 == wanted)
            return { "key0", key };
    }
}

std::vector<std::string> Keys(const CUIStringMap& map)
{
    std::vector<std::string> keys;
    for (int i = 0; i < map.GetSize(); ++i)
        keys.push_back(map.GetAt(i));
    return keys;
}

} // namespace

TEST(CUIStringMap, hash_walks_the_bytes_backwards_as_signed)
{
    EXPECT_EQ(CUIStringMap::Hash(""), 0u);
    // The last byte goes in first: 98 for 'b', then 98 * 33 + 97 = 3331.
    EXPECT_EQ(CUIStringMap::Hash("ab"), uint32_t('b') * 33 + uint32_t('a'));
    // Read as a signed char, 0xB1 is -79, which wraps to 4294967217; an unsigned reading would
    // give 177.
    EXPECT_EQ(CUIStringMap::Hash("\xB1"), static_cast<uint32_t>(int32_t(-79)));
}

TEST(CUIStringMap, insert_keeps_the_old_value_and_set_replaces_it)
{
    CUIStringMap map;
    EXPECT_TRUE(map.Insert("font", P(1)));
    EXPECT_FALSE(map.Insert("font", P(2)));
    EXPECT_EQ(map.Find("font"), P(1));
    // Set returns the value it displaced, or null for a new key, so the caller can still release
    // the old one.
    EXPECT_EQ(map.Set("font", P(3)), P(1));
    EXPECT_EQ(map.Set("image", P(4)), nullptr);
    EXPECT_EQ(map.GetSize(), 2);
    EXPECT_EQ(map.Find("Font"), nullptr); // case-sensitive
    EXPECT_TRUE(map.Remove("font"));
    EXPECT_FALSE(map.Remove("font"));
    EXPECT_EQ(map.GetSize(), 1);
    map.RemoveAll();
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_TRUE(map.Insert("again", P(5)));
}

TEST(CUIStringMap, find_moves_a_hit_to_the_front_of_its_chain)
{
    const auto [first, second] = CollidingKeys();
    CUIStringMap map;
    map.Insert(first.c_str(), P(1));
    map.Insert(second.c_str(), P(2)); // now the head
    EXPECT_EQ(Keys(map).front(), second);
    // With false the lookup leaves the chain as it is, so the later insertion stays at the head.
    map.Find(first.c_str(), false);
    EXPECT_EQ(Keys(map).front(), second);
    map.Find(first.c_str(), true);
    EXPECT_EQ(Keys(map).front(), first);
    EXPECT_EQ(Keys(map), (std::vector<std::string> { first, second }));
    EXPECT_TRUE(map.Remove(second.c_str()));
    // The removed key stood behind the found one, so this also checks that the chain was relinked
    // properly by the move.
    EXPECT_EQ(map.Find(first.c_str()), P(1));
}

TEST(CUIStringMap, enumeration_starts_at_the_highest_bucket)
{
    CUIStringMap map(16);
    std::vector<std::pair<uint32_t, std::string>> byBucket;
    for (const char* key : { "a", "b", "c", "window", "caption" }) {
        map.Insert(key, P(1));
        byBucket.push_back({ CUIStringMap::Hash(key) % 16, key });
    }
    std::vector<std::string> keys = Keys(map);
    ASSERT_EQ(keys.size(), 5u);
    // Keys may share one of the 16 buckets, so neighbours are only required not to rise; their
    // order within a bucket is left open.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_GE(CUIStringMap::Hash(keys[i - 1].c_str()) % 16, CUIStringMap::Hash(keys[i].c_str()) % 16);
    EXPECT_EQ(map.GetAt(5), nullptr);
    EXPECT_EQ(map.GetAt(-1), nullptr);
}

TEST(CUIStringMap, a_map_without_buckets_stores_nothing)
{
    CUIStringMap map;
    // A negative size leaves the map with no buckets, so the calls below must cope without taking
    // a hash modulo zero.
    map.Resize(-3);
    EXPECT_FALSE(map.Insert("k", P(1)));
    EXPECT_EQ(map.Set("k", P(7)), P(7)); // handed back for the caller to dispose of
    EXPECT_EQ(map.Find("k"), nullptr);
    EXPECT_EQ(map.GetAt(0), nullptr);
}
