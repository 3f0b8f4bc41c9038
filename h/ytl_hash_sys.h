// The older hash map: 61 buckets from construction, doubly linked chains and nodes
// allocated one by one. Host base classes hold some of these, so the field order and
// the node layout are fixed.
#pragma once

#include <cstring>

#include "host/mem/mem.h"
#include "host/ytl/ytl_hash_sizing.h"
#include "host/ytl/ytl_ops.h"

// Plain two-member pair whose default constructor value-initializes both members; insert takes its
// key and value in one and returns an iterator with an inserted flag in another.
template <class A, class B>
struct YTL_PAIR {
    YTL_PAIR() : first(), second() {}
    YTL_PAIR(const A& a, const B& b) : first(a), second(b) {}

    bool operator==(const YTL_PAIR& other) const { return first == other.first && second == other.second; }

    A first;
    B second;
};

// One chain link. insert_helper builds it by brace initialization in member order (key, value,
// next, prev), so reordering these members changes what each initializer sets.
template <class K, class V>
struct YTL_HASH_NODE {
    MEM_CLASS_NEW_DELETE(YTL_HASH_NODE)

    K m_key;
    V m_value;
    YTL_HASH_NODE* m_next;
    YTL_HASH_NODE* m_prev;
};

template <class K, class V, class OPS>
class YTL_HASH;

template <class K, class V, class OPS>
class YTL_HASH_ITERATOR {
public:
    typedef YTL_HASH<K, V, OPS> HASH;
    typedef YTL_HASH_NODE<K, V> NODE;

    YTL_HASH_ITERATOR(const HASH* hash, unsigned bucket, unsigned bucket_cnt, NODE* node)
        : m_hash(hash), m_bucket(bucket), m_bucket_cnt(bucket_cnt), m_node(node) {}

    const K& key() const { return m_node->m_key; }
    V& value() const { return m_node->m_value; }

    // Only the node pointer is compared, so any iterator holding a null node, such as find on a
    // missing key, equals end() whatever bucket it carries.
    bool operator==(const YTL_HASH_ITERATOR& other) const { return m_node == other.m_node; }
    bool operator!=(const YTL_HASH_ITERATOR& other) const { return m_node != other.m_node; }

private:
    const HASH* m_hash;
    unsigned m_bucket;
    unsigned m_bucket_cnt;
    NODE* m_node;
};

template <class K, class V, class OPS = YTL_OPS<K> >
class YTL_HASH {
public:
    typedef YTL_HASH_NODE<K, V> NODE;
    typedef YTL_HASH_ITERATOR<K, V, OPS> ITERATOR;

    MEM_CLASS_NEW_DELETE(YTL_HASH)

    YTL_HASH() : m_bucket_cnt(61), m_size(0), m_buckets(new_bucket_array(61)), m_link_cnt(0) {}

    // Each chain is walked through m_next, with the next link saved before its node is deleted;
    // the bucket array is released last, through mem_delete_wrapper.
    ~YTL_HASH() {
        for (unsigned b = 0; b < m_bucket_cnt; ++b) {
            NODE* node = m_buckets[b];
            while (node != nullptr) {
                NODE* next = node->m_next;
                delete node;
                node = next;
            }
            m_buckets[b] = nullptr;
        }
        mem_delete_wrapper(m_buckets);
    }

    // The nodes are owned one by one; a shallow copy would free them twice.
    YTL_HASH(const YTL_HASH&) = delete;
    YTL_HASH& operator=(const YTL_HASH&) = delete;

    // The key's iterator, and true when it was inserted; an existing key keeps its
    // value.
    YTL_PAIR<ITERATOR, bool> insert(const YTL_PAIR<K, V>& pair) {
        unsigned hash = m_ops.hash(pair.first);
        NODE* node = hash_search(hash, pair.first);
        if (node != nullptr) {
            return YTL_PAIR<ITERATOR, bool>(ITERATOR(this, hash % m_bucket_cnt, m_bucket_cnt, node), false);
        }
        node = insert_helper(hash, pair.first, pair.second);
        // The bucket index is computed after insert_helper, which may have grown the table, so it
        // uses the new bucket count.
        return YTL_PAIR<ITERATOR, bool>(ITERATOR(this, hash % m_bucket_cnt, m_bucket_cnt, node), true);
    }

    ITERATOR find(const K& key) const {
        unsigned hash = m_ops.hash(key);
        return ITERATOR(this, hash % m_bucket_cnt, m_bucket_cnt, hash_search(hash, key));
    }

    ITERATOR end() const { return ITERATOR(this, m_bucket_cnt, m_bucket_cnt, nullptr); }

    unsigned bucket_count() const { return m_bucket_cnt; }
    unsigned size() const { return m_size; }

private:
    static NODE** new_bucket_array(unsigned count) {
        static const MEM_ALLOC_SITE s_site = {MEM_SEGMENT_NAME, "YTL_HASH_BUCKETS"};
        NODE** buckets = static_cast<NODE**>(mem_new_array_wrapper(sizeof(NODE*) * count, &s_site, __FILE__));
        // Zeroing gives every bucket an empty chain, which hash_search, insert_node and the
        // destructor recognise by a null head.
        std::memset(static_cast<void*>(buckets), 0, sizeof(NODE*) * count);
        return buckets;
    }

    NODE* hash_search(unsigned hash, const K& key) const {
        for (NODE* node = m_buckets[hash % m_bucket_cnt]; node != nullptr; node = node->m_next) {
            if (m_ops.equal(node->m_key, key)) return node;
        }
        return nullptr;
    }

    NODE* insert_helper(unsigned hash, const K& key, const V& value) {
        // The chain is scanned again: a key already present gets its value overwritten and no node
        // is added, so m_size and the growth check are reached only for a new key.
        NODE** head = &m_buckets[hash % m_bucket_cnt];
        for (NODE* node = *head; node != nullptr; node = node->m_next) {
            if (m_ops.equal(node->m_key, key)) {
                node->m_value = value;
                return node;
            }
        }
        // The new node becomes the chain's head; m_link_cnt counts each push onto a bucket that
        // already held a node.
        NODE* node = new NODE{key, value, *head, nullptr};
        if (*head != nullptr) {
            (*head)->m_prev = node;
            ++m_link_cnt;
        }
        *head = node;
        ++m_size;
        resize(m_size);
        return node;
    }

    void insert_node(NODE* node) {
        // Nodes keep no hash, so it is recomputed from the stored key; m_bucket_cnt must already
        // hold the new count when this runs.
        NODE** head = &m_buckets[m_ops.hash(node->m_key) % m_bucket_cnt];
        node->m_prev = nullptr;
        node->m_next = *head;
        if (*head != nullptr) {
            (*head)->m_prev = node;
            ++m_link_cnt;
        }
        *head = node;
    }

    // Grows once the bucket count falls below the element count times 5/4.
    void resize(unsigned size) {
        // Integer division rounds down: from 61 buckets, sizes 48 to 51 give 60 and keep the
        // table, and the 52nd element gives 65, so the table grows then.
        unsigned wanted = (size / 4) * 5;
        if (m_bucket_cnt >= wanted) return;
        NODE** old_buckets = m_buckets;
        unsigned old_cnt = m_bucket_cnt;
        // The new count comes from ytl_hash_50_percent_increase_size applied to the wanted count,
        // not from the wanted count itself.
        m_bucket_cnt = ytl_hash_50_percent_increase_size(wanted);
        m_buckets = new_bucket_array(m_bucket_cnt);
        for (unsigned b = 0; b < old_cnt; ++b) {
            NODE* node = old_buckets[b];
            while (node != nullptr) {
                // next is saved first because insert_node rewrites m_next when it relinks the node
                // into the new array.
                NODE* next = node->m_next;
                insert_node(node);
                node = next;
            }
        }
        mem_delete_wrapper(old_buckets);
        // Relinking above counted collisions into the new array; resetting leaves m_link_cnt
        // counting only pushes onto occupied buckets since the last growth.
        m_link_cnt = 0;
    }

    unsigned m_bucket_cnt;
    unsigned m_size;
    NODE** m_buckets;
    OPS m_ops;
    unsigned m_link_cnt;
};
