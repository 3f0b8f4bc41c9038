// Chained hash set with a prime bucket count, whose buckets and node pool are made on
// the first insertion. The table part is shared with YTL_HASH_LITE.
//
// The host fills and reads some of these containers too, so the field order and the
// node layouts are fixed. Iteration runs through the buckets from 0 upwards and down
// each chain from its head; a chain lists its nodes in the reverse of the order in
// which they were linked, so every rehash and every copy reverses it again. An
// iterator does not survive a growth of its container.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "host/mem/mem.h"
#include "host/msg/msg.h"
#include "host/ytl/ytl_hash_sizing.h"
#include "host/ytl/ytl_mem_pool.h"
#include "host/ytl/ytl_ops.h"

template <class K>
struct YTL_HASH_SET_LITE_NODE {
    typedef K KEY_TYPE;
    static constexpr YTL_MEM_POOL_SETUP_TABLE s_pool_setup = {4, 256, 4096, 4, 3};

    K m_key;
    YTL_HASH_SET_LITE_NODE* m_next;
};

// Fields, sizing, growth, node recycling and clearing of the lite set and map.
template <class NODE, class OPS>
class YTL_HASH_LITE_TABLE {
public:
    typedef typename NODE::KEY_TYPE KEY;

    unsigned bucket_count() const { return m_bucket_cnt; }
    unsigned size() const { return m_size; }

    // keep_buckets keeps the bucket count (outstanding iterators then go undetected);
    // otherwise the table goes back to the sizing for 48 elements. keep_nodes keeps
    // the nodes for reuse; otherwise the pool goes.
    void clear(bool keep_buckets, bool keep_nodes) {
        if (m_node_pool != nullptr) {
            if (keep_nodes) {
                recycle_all_nodes();
            } else {
                delete_node_pool();
            }
        }
        if (m_buckets != nullptr) {
            if (keep_buckets) {
                std::memset(static_cast<void*>(m_buckets), 0, sizeof(NODE*) * m_bucket_cnt);
            } else {
                delete_bucket_array();
                compute_bucket_count_and_resize_threshold(48);
            }
        }
        if (m_buckets != nullptr && m_node_pool == nullptr) {
            create_node_pool();
        } else if (m_buckets == nullptr && m_node_pool != nullptr) {
            create_bucket_array();
        }
        m_size = 0;
    }

protected:
    explicit YTL_HASH_LITE_TABLE(unsigned requested) { compute_bucket_count_and_resize_threshold(requested < 24 ? 24 : requested); }

    // The source's sizing; the elements are the derived class's to copy.
    YTL_HASH_LITE_TABLE(const YTL_HASH_LITE_TABLE& other)
        : m_bucket_cnt(other.m_bucket_cnt), m_resize_threshold(other.m_resize_threshold), m_ops(other.m_ops) {}

    ~YTL_HASH_LITE_TABLE() {
        if (m_node_pool != nullptr) delete_node_pool();
        delete_bucket_array();
    }

    YTL_HASH_LITE_TABLE& operator=(const YTL_HASH_LITE_TABLE&) = delete;

    // Signed 32-bit arithmetic as the host's load factor asks, widened only so that
    // huge requests cannot overflow.
    void compute_bucket_count_and_resize_threshold(unsigned n) {
        const int64_t numerator = ytl_hash_load_factor_to_resize[0];
        const int64_t denominator = ytl_hash_load_factor_to_resize[1];
        int64_t wanted = (int64_t(n) * denominator + numerator - 1) / numerator;
        m_bucket_cnt = ytl_hash_lite_get_next_prime(wanted > UINT32_MAX ? UINT32_MAX : unsigned(wanted));
        m_resize_threshold = unsigned(int64_t(m_bucket_cnt) * numerator / denominator);
    }

    unsigned bucket_of(const KEY& key) const { return m_ops.hash(key) % m_bucket_cnt; }

    void create_bucket_array() {
        static const MEM_ALLOC_SITE s_site = {MEM_SEGMENT_NAME, "YTL_HASH_LITE_BUCKETS"};
        m_buckets = static_cast<NODE**>(mem_new_array_wrapper(sizeof(NODE*) * m_bucket_cnt, &s_site, __FILE__));
        std::memset(static_cast<void*>(m_buckets), 0, sizeof(NODE*) * m_bucket_cnt);
    }

    void delete_bucket_array() {
        mem_delete_wrapper(m_buckets);
        m_buckets = nullptr;
    }

    void create_node_pool() { m_node_pool = new YTL_MEM_POOL(NODE::s_pool_setup); }

    NODE* allocate_node() { return static_cast<NODE*>(m_node_pool->allocate(sizeof(NODE))); }

    // Links at the head of the node's bucket.
    void insert_node(NODE* node) {
        static thread_local NODE** s_chain;
        s_chain = &m_buckets[bucket_of(node->m_key)];
        node->m_next = *s_chain;
        *s_chain = node;
    }

    // n == 0 grows by the host's step. Only the bucket count changes while nothing is
    // allocated yet.
    void resize_table(unsigned n) {
        NODE** old_buckets = m_buckets;
        unsigned old_cnt = m_bucket_cnt;
        m_bucket_cnt = n != 0 ? n : ytl_hash_lite_50_percent_increase_size(old_cnt);
        m_resize_threshold = unsigned(int64_t(m_bucket_cnt) * ytl_hash_load_factor_to_resize[0] /
                                      ytl_hash_load_factor_to_resize[1]);
        if (old_buckets == nullptr) return;
        create_bucket_array();
        for (unsigned b = 0; b < old_cnt; ++b) {
            NODE* node = old_buckets[b];
            while (node != nullptr) {
                NODE* next = node->m_next;
                insert_node(node);
                node = next;
            }
        }
        mem_delete_wrapper(old_buckets);
    }

    // The node keeps its memory and goes to the free list for the next insertion.
    void recycle_node(NODE* node) {
        node->m_key = KEY();
        node->m_next = m_free_list;
        m_free_list = node;
    }

    // The bucket heads are the caller's to reset.
    void recycle_all_nodes() {
        if (m_size == 0) return;
        m_size = 0;
        for (unsigned b = 0; b < m_bucket_cnt; ++b) {
            NODE* node = m_buckets[b];
            while (node != nullptr) {
                NODE* next = node->m_next;
                recycle_node(node);
                node = next;
            }
        }
    }

    void clear_node_pool() {
        while (m_free_list != nullptr) {
            NODE* next = m_free_list->m_next;
            m_free_list->~NODE();
            m_free_list = next;
        }
        if (m_buckets != nullptr) {
            for (unsigned b = 0; b < m_bucket_cnt; ++b) {
                NODE* node = m_buckets[b];
                while (node != nullptr) {
                    NODE* next = node->m_next;
                    node->~NODE();
                    node = next;
                }
                m_buckets[b] = nullptr;
            }
        }
        m_size = 0;
    }

    void delete_node_pool() {
        clear_node_pool();
        delete m_node_pool;
        m_node_pool = nullptr;
    }

    // Copies the source's nodes, keys and values alike, into an empty table. Each
    // lands at the head of its bucket, reversing every chain; an empty source leaves
    // the table unallocated and its sizing as it was.
    void copy_nodes(const YTL_HASH_LITE_TABLE& other) {
        if (other.m_size == 0) return;
        m_bucket_cnt = other.m_bucket_cnt;
        m_resize_threshold = other.m_resize_threshold;
        create_bucket_array();
        create_node_pool();
        for (unsigned b = 0; b < other.m_bucket_cnt; ++b) {
            for (const NODE* from = other.m_buckets[b]; from != nullptr; from = from->m_next) {
                NODE* node = new (allocate_node()) NODE(*from);
                node->m_next = m_buckets[b];
                m_buckets[b] = node;
            }
        }
        m_size = other.m_size;
    }

    // The key's chain position: its bucket, the matching node or null, and the node
    // before it (null at the head).
    void find_node(const KEY& key, NODE*& prev, NODE*& node, unsigned& bucket) const {
        prev = nullptr;
        node = nullptr;
        bucket = 0;
        if (m_size == 0) return;
        bucket = bucket_of(key);
        for (node = m_buckets[bucket]; node != nullptr; prev = node, node = node->m_next) {
            if (m_ops.equal(node->m_key, key)) return;
        }
        prev = nullptr;
    }

    // Steps to the next element, or to the end (node null, bucket count reached).
    void advance(NODE*& prev, NODE*& node, unsigned& bucket) const {
        if (node != nullptr) {
            prev = node;
            node = node->m_next;
        }
        if (node != nullptr) return;
        prev = nullptr;
        if (m_buckets == nullptr) {
            bucket = m_bucket_cnt;
            return;
        }
        while (bucket < m_bucket_cnt) {
            ++bucket;
            if (bucket < m_bucket_cnt && m_buckets[bucket] != nullptr) {
                node = m_buckets[bucket];
                return;
            }
        }
    }

    void first_node(NODE*& node, unsigned& bucket) const {
        node = nullptr;
        bucket = 0;
        if (m_size == 0 || m_bucket_cnt == 0) return;
        node = m_buckets[0];
        if (node == nullptr) {
            NODE* prev = nullptr;
            advance(prev, node, bucket);
        }
    }

    // prev is where the node stood when its iterator was made; an insertion into the
    // same bucket since then moves it, so look again rather than cut the chain.
    void unlink_and_recycle(NODE* prev, NODE* node, unsigned bucket) {
        NODE** link = prev != nullptr ? &prev->m_next : &m_buckets[bucket];
        if (*link != node) {
            link = &m_buckets[bucket];
            while (*link != nullptr && *link != node) link = &(*link)->m_next;
            if (*link == nullptr) return;
        }
        *link = node->m_next;
        recycle_node(node);
        --m_size;
    }

    unsigned m_size = 0;
    unsigned m_bucket_cnt = 0;
    unsigned m_resize_threshold = 0;
    OPS m_ops;
    NODE** m_buckets = nullptr;
    NODE* m_free_list = nullptr;
    YTL_MEM_POOL* m_node_pool = nullptr;
};

template <class K, class OPS>
class YTL_HASH_SET_LITE;

template <class K, class OPS>
class YTL_HASH_SET_LITE_CONST_ITERATOR {
public:
    typedef YTL_HASH_SET_LITE<K, OPS> SET;
    typedef YTL_HASH_SET_LITE_NODE<K> NODE;

    YTL_HASH_SET_LITE_CONST_ITERATOR() = default;
    YTL_HASH_SET_LITE_CONST_ITERATOR(const SET* set, NODE* prev, NODE* node, unsigned bucket)
        : m_set(set), m_prev(prev), m_node(node), m_bucket(bucket) {
        if (!(set != 0)) MSG_INTERNAL_ERROR::report("set != 0", "FTK", __FILE__, __LINE__);
        m_bucket_cnt = set->bucket_count();
    }

    const K& operator*() const { return m_node->m_key; }
    const K* operator->() const { return &m_node->m_key; }

    YTL_HASH_SET_LITE_CONST_ITERATOR& operator++() {
        check_current();
        m_set->advance(m_prev, m_node, m_bucket);
        return *this;
    }
    YTL_HASH_SET_LITE_CONST_ITERATOR operator++(int) {
        YTL_HASH_SET_LITE_CONST_ITERATOR old = *this;
        ++*this;
        return old;
    }

    // Every end iterator equals every other.
    bool operator==(const YTL_HASH_SET_LITE_CONST_ITERATOR& other) const { return m_node == other.m_node; }
    bool operator!=(const YTL_HASH_SET_LITE_CONST_ITERATOR& other) const { return m_node != other.m_node; }

protected:
    void check_current() const {
        if (!((m_set != 0) && (m_bucket_cnt == m_set->bucket_count()))) {
            MSG_INTERNAL_ERROR::report("(m_set != 0) && (m_bucket_cnt == m_set->bucket_count())", "FTK", __FILE__,
                                       __LINE__);
        }
    }

    const SET* m_set = nullptr;
    NODE* m_prev = nullptr;
    NODE* m_node = nullptr;
    unsigned m_bucket = 0;
    unsigned m_bucket_cnt = 0;

    friend class YTL_HASH_SET_LITE<K, OPS>;
};

template <class K, class OPS>
class YTL_HASH_SET_LITE_ITERATOR : public YTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS> {
    typedef YTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS> BASE;

public:
    YTL_HASH_SET_LITE_ITERATOR() = default;
    YTL_HASH_SET_LITE_ITERATOR(const typename BASE::SET* set, typename BASE::NODE* prev, typename BASE::NODE* node,
                               unsigned bucket)
        : BASE(set, prev, node, bucket) {}

    YTL_HASH_SET_LITE_ITERATOR& operator++() {
        BASE::operator++();
        return *this;
    }
    YTL_HASH_SET_LITE_ITERATOR operator++(int) {
        YTL_HASH_SET_LITE_ITERATOR old = *this;
        BASE::operator++();
        return old;
    }
};

template <class K, class OPS = YTL_OPS<K> >
class YTL_HASH_SET_LITE : public YTL_HASH_LITE_TABLE<YTL_HASH_SET_LITE_NODE<K>, OPS> {
    typedef YTL_HASH_LITE_TABLE<YTL_HASH_SET_LITE_NODE<K>, OPS> TABLE;

public:
    typedef YTL_HASH_SET_LITE_NODE<K> NODE;
    typedef YTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS> CONST_ITERATOR;
    typedef YTL_HASH_SET_LITE_ITERATOR<K, OPS> ITERATOR;

    MEM_CLASS_NEW_DELETE(YTL_HASH_SET_LITE)

    // Sized for max(requested, 24) elements; allocates nothing.
    explicit YTL_HASH_SET_LITE(unsigned requested = 24) : TABLE(requested) {}
    YTL_HASH_SET_LITE(const YTL_HASH_SET_LITE& other) : TABLE(other) { this->copy_nodes(other); }
    ~YTL_HASH_SET_LITE() = default;

    YTL_HASH_SET_LITE& operator=(const YTL_HASH_SET_LITE& other) {
        if (this != &other) {
            this->clear(false, false);
            this->copy_nodes(other);
        }
        return *this;
    }

    // True when the key was new.
    bool insert(const K& key) {
        static thread_local NODE* s_chain;
        static thread_local bool s_inserted;
        if (this->m_buckets == nullptr) {
            this->create_bucket_array();
            if (this->m_node_pool == nullptr) this->create_node_pool();
        }
        unsigned bucket = this->bucket_of(key);
        for (s_chain = this->m_buckets[bucket]; s_chain != nullptr; s_chain = s_chain->m_next) {
            if (this->m_ops.equal(s_chain->m_key, key)) return false;
        }
        this->m_buckets[bucket] = create_node(key, this->m_buckets[bucket]);
        ++this->m_size;
        s_inserted = true;
        if (this->m_size > this->m_resize_threshold) resize_set(0);
        return s_inserted;
    }

    CONST_ITERATOR find(const K& key) const {
        NODE* prev;
        NODE* node;
        unsigned bucket;
        this->find_node(key, prev, node, bucket);
        return CONST_ITERATOR(this, prev, node, bucket);
    }
    ITERATOR find(const K& key) {
        NODE* prev;
        NODE* node;
        unsigned bucket;
        this->find_node(key, prev, node, bucket);
        return ITERATOR(this, prev, node, bucket);
    }

    CONST_ITERATOR begin() const {
        NODE* node;
        unsigned bucket;
        this->first_node(node, bucket);
        return CONST_ITERATOR(this, nullptr, node, bucket);
    }
    ITERATOR begin() {
        NODE* node;
        unsigned bucket;
        this->first_node(node, bucket);
        return ITERATOR(this, nullptr, node, bucket);
    }
    CONST_ITERATOR end() const { return CONST_ITERATOR(this, nullptr, nullptr, this->m_bucket_cnt); }
    ITERATOR end() { return ITERATOR(this, nullptr, nullptr, this->m_bucket_cnt); }

    // The erased element's iterator must not be advanced afterwards.
    void erase(const CONST_ITERATOR& it) {
        if (it.m_node == nullptr) return;
        it.check_current();
        this->unlink_and_recycle(it.m_prev, it.m_node, it.m_bucket);
    }

private:
    NODE* create_node(const K& key, NODE* next) {
        static thread_local NODE* s_node;
        s_node = this->m_free_list;
        if (s_node != nullptr) {
            this->m_free_list = s_node->m_next;
            s_node->m_key = key;
            s_node->m_next = next;
        } else {
            s_node = new (this->allocate_node()) NODE{key, next};
        }
        return s_node;
    }

    void resize_set(unsigned n) { this->resize_table(n); }

    friend class YTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS>;
};
