// Bit vector and the enumeration holders that the host's atom-parameter interface
// fills. Only `test` and the destructors below are compiled into the library; the
// rest of YTL_BOOL_VECTOR and YTL_BIT_REF belong to the host.
#pragma once

#include <cstdint>

#include "host/mem/mem.h"
#include "host/msg/msg.h"
#include "host/ytl/ytl_ops.h"

// A writable view of one bit of a YTL_BOOL_VECTOR.
class YTL_BIT_REF {
public:
    YTL_BIT_REF(uint32_t* word, uint32_t mask) : m_word(word), m_mask(mask) {}
    operator bool() const;
    YTL_BIT_REF& operator=(bool value);
    YTL_BIT_REF& operator=(const YTL_BIT_REF& other);

private:
    uint32_t* m_word;
    uint32_t m_mask;
};

// Bit i is bit i mod 32, least significant first, of word i div 32. Bits past the
// size in the last word are kept clear.
class YTL_BOOL_VECTOR {
public:
    typedef unsigned size_type;

    MEM_CLASS_NEW_DELETE(YTL_BOOL_VECTOR)

    YTL_BOOL_VECTOR();
    explicit YTL_BOOL_VECTOR(size_type size, bool value = false);
    YTL_BOOL_VECTOR(const YTL_BOOL_VECTOR& other);
    virtual ~YTL_BOOL_VECTOR();

    YTL_BOOL_VECTOR& operator=(const YTL_BOOL_VECTOR& other);
    bool operator==(const YTL_BOOL_VECTOR& other) const;

    // New bits take value; existing bits keep theirs.
    void resize(size_type size, bool value = false);
    // Every bit, old and new, takes value.
    void assign(size_type size, bool value);

    size_type size() const { return m_size; }

    bool test(int index) const {
        if (!(index >= 0 && (YTL_BOOL_VECTOR::size_type)index < this->m_size)) {
            MSG_INTERNAL_ERROR::report("index >= 0 && (YTL_BOOL_VECTOR::size_type)index < this->m_size", "FTK",
                                       __FILE__, __LINE__);
        }
        return (m_words[index / 32] >> (index % 32)) & 1u;
    }

    // Bounds-checked like test.
    YTL_BIT_REF operator[](int index);

    // One '0' or '1' per bit, bit 0 first.
    YTL_STL_STRING to_string() const;

protected:
    uint32_t* m_words;
    size_type m_size;
};

class YTL_ENUM_BASE {
public:
    virtual ~YTL_ENUM_BASE() {}
};

template <class E>
class YTL_ENUM_TYPE : public YTL_ENUM_BASE {
public:
    explicit YTL_ENUM_TYPE(E value = E(0)) : m_value(static_cast<int>(value)) {}
    ~YTL_ENUM_TYPE() override {}

    E get_value() const { return static_cast<E>(m_value); }
    void set_value(E value) { m_value = static_cast<int>(value); }

private:
    int m_value;
};

// N flags numbered 0 to N-1, indexed by values of E.
template <class E, unsigned N>
class YTL_ENUM_FLAG : public YTL_BOOL_VECTOR {
public:
    YTL_ENUM_FLAG() : YTL_BOOL_VECTOR(N, false) {}
    ~YTL_ENUM_FLAG() override {}

    using YTL_BOOL_VECTOR::operator[];
    using YTL_BOOL_VECTOR::test;
    bool test(E flag) const { return YTL_BOOL_VECTOR::test(static_cast<int>(flag)); }
    YTL_BIT_REF operator[](E flag) { return YTL_BOOL_VECTOR::operator[](static_cast<int>(flag)); }
};
