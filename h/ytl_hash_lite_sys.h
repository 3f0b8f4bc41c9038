// Chained hash map: the table of YTL_HASH_SET_LITE with a value beside each key.
#pragma once

#include "h/ytl_hash_set_lite_sys.h"

template <class K, class V>
struct YTL_HASH_LITE_NODE {
    typedef K KEY_TYPE;
    // Handed to YTL_MEM_POOL when the table makes its node pool; the set's nodes use their own
    // table.
    static constexpr YTL_MEM_POOL_SETUP_TABLE s_pool_setup = {4, 512, 4096, 4, 3};

    K m_key;
    V m_value;
    // Links the next node of the same bucket chain, or the next free node once the node is
    // recycled.
    YTL_HASH_LITE_NODE* m_next;
};

template <class K, class V, class OPS>
class YTL_HASH_LITE;

template <class K, class V, class OPS>
class YTL_HASH_LITE_ITERATOR {
public:
    typedef YTL_HASH_LITE<K, V, OPS> HASH;
    typedef YTL_HASH_LITE_NODE<K, V> NODE;

    YTL_HASH_LITE_ITERATOR() = default;
    // The bucket count is recorded here so that check_current can later see whether the table has
    // grown since.
    YTL_HASH_LITE_ITERATOR(const HASH* hash, NODE* prev, NODE* node, unsigned bucket)
        : m_hash(hash), m_prev(prev), m_node(node), m_bucket(bucket) {
        if (!(hash != 0)) MSG_INTERNAL_ERROR::report("hash != 0", "FTK", __FILE__, __LINE__);
        m_bucket_cnt = hash->bucket_count();
    }

    const K& key() const { return m_node->m_key; }
    V& value() const { return m_node->m_value; }

    YTL_HASH_LITE_ITERATOR& operator++() {
        check_current();
        // Moves down the current chain, then on to the head of the next non-empty bucket; past the
        // last bucket the node is null, which equals end().
        m_hash->advance(m_prev, m_node, m_bucket);
        return *this;
    }
    YTL_HASH_LITE_ITERATOR operator++(int) {
        YTL_HASH_LITE_ITERATOR old = *this;
        ++*this;
        return old;
    }

    // Every end iterator equals every other.
    bool operator==(const YTL_HASH_LITE_ITERATOR& other) const { return m_node == other.m_node; }
    bool operator!=(const YTL_HASH_LITE_ITERATOR& other) const { return m_node != other.m_node; }

private:
    void check_current() const {
        // A growth changes the bucket count and rehashes every chain, so advancing or erasing
        // through an older iterator reports an internal error rather than walking freed buckets.
        if (!((m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count()))) {
            MSG_INTERNAL_ERROR::report("(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())", "FTK", __FILE__,
                                       __LINE__);
        }
    }

    const HASH* m_hash = nullptr;
    // The node before m_node in its chain, or null at the head; erase uses it to unlink without
    // rescanning the chain.
    NODE* m_prev = nullptr;
    NODE* m_node = nullptr;
    unsigned m_bucket = 0;
    unsigned m_bucket_cnt = 0;

    friend class YTL_HASH_LITE<K, V, OPS>;
};

template <class K, class V, class OPS = YTL_OPS<K> >
class YTL_HASH_LITE : public YTL_HASH_LITE_TABLE<YTL_HASH_LITE_NODE<K, V>, OPS> {
    typedef YTL_HASH_LITE_TABLE<YTL_HASH_LITE_NODE<K, V>, OPS> TABLE;

public:
    typedef YTL_HASH_LITE_NODE<K, V> NODE;
    typedef YTL_HASH_LITE_ITERATOR<K, V, OPS> ITERATOR;

    MEM_CLASS_NEW_DELETE(YTL_HASH_LITE)

    // Sized for max(requested, 24) elements; allocates nothing.
    explicit YTL_HASH_LITE(unsigned requested = 24) : TABLE(requested) {}
    // TABLE(other) copies only the sizing; copy_nodes then builds buckets and pool when the source
    // holds anything.
    YTL_HASH_LITE(const YTL_HASH_LITE& other) : TABLE(other) { this->copy_nodes(other); }
    // Values are destroyed, not deleted: owned pointers are the owner's to free.
    ~YTL_HASH_LITE() = default;

    YTL_HASH_LITE& operator=(const YTL_HASH_LITE& other) {
        if (this != &other) {
            // Frees both pool and buckets first, because copy_nodes expects an empty, unallocated
            // table.
            this->clear(false, false);
            this->copy_nodes(other);
        }
        return *this;
    }

    // True when the key was new; an existing key keeps its value.
    bool insert(const K& key, const V& value) {
        static thread_local bool s_inserted;
        // insert_or_find sets the flag only when it links a new node, so it must be cleared before
        // each call.
        s_inserted = false;
        insert_or_find(key, value, s_inserted);
        return s_inserted;
    }

    // The key's value, added value-initialised when absent.
    V& operator[](const K& key) {
        bool inserted = false;
        // The V() is copied only into a new node; for an existing key it is dropped.
        return insert_or_find(key, V(), inserted)->m_value;
    }

    ITERATOR find(const K& key) const {
        NODE* prev;
        NODE* node;
        unsigned bucket;
        this->find_node(key, prev, node, bucket);
        // A miss gives a null node, so the result compares equal to end().
        return ITERATOR(this, prev, node, bucket);
    }

    ITERATOR begin() const {
        NODE* node;
        unsigned bucket;
        this->first_node(node, bucket);
        return ITERATOR(this, nullptr, node, bucket);
    }
    ITERATOR end() const { return ITERATOR(this, nullptr, nullptr, this->m_bucket_cnt); }

    // The erased element's iterator must not be advanced afterwards.
    void erase(const ITERATOR& it) {
        // An end or missed-find iterator makes erase a no-op.
        if (it.m_node == nullptr) return;
        it.check_current();
        this->unlink_and_recycle(it.m_prev, it.m_node, it.m_bucket);
    }

private:
    // Nodes never move in memory, so the node stays valid across the growth.
    NODE* insert_or_find(const K& key, const V& value, bool& inserted) {
        static thread_local NODE* s_chain;
        if (this->m_buckets == nullptr) {
            this->create_bucket_array();
            // The pool is made only if none survives from an earlier clear.
            if (this->m_node_pool == nullptr) this->create_node_pool();
        }
        unsigned bucket = this->bucket_of(key);
        for (s_chain = this->m_buckets[bucket]; s_chain != nullptr; s_chain = s_chain->m_next) {
            if (this->m_ops.equal(s_chain->m_key, key)) return s_chain;
        }
        // New nodes go to the head of their bucket, so a chain lists its newest key first.
        NODE* node = create_node(key, value, this->m_buckets[bucket]);
        this->m_buckets[bucket] = node;
        ++this->m_size;
        inserted = true;
        // Growth happens after linking, so the returned node is already counted and rehashed into
        // the larger table.
        if (this->m_size > this->m_resize_threshold) resize_hash(0);
        return node;
    }

    NODE* create_node(const K& key, const V& value, NODE* next) {
        static thread_local NODE* s_node;
        // A recycled node is reused first; its key was reset to KEY() but its old value stays
        // until overwritten here.
        s_node = this->m_free_list;
        if (s_node != nullptr) {
            this->m_free_list = s_node->m_next;
            s_node->m_key = key;
            s_node->m_value = value;
            s_node->m_next = next;
        } else {
            // Constructs the node in place in pool memory; the pool owns the storage.
            s_node = new (this->allocate_node()) NODE{key, value, next};
        }
        return s_node;
    }

    void resize_hash(unsigned n) { this->resize_table(n); }

    friend class YTL_HASH_LITE_ITERATOR<K, V, OPS>;
};
