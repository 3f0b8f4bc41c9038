/*
 * Implements a packed bit vector over 32-bit words and a proxy reference to one bit. Bit i lives
 * in word i/32 at bit i%32. Every operation keeps the bits past the size zero, so equality can
 * compare whole words. A zero-length vector holds no words at all, and fresh words are zeroed when
 * allocated.
 */
#include <algorithm>
#include <cstring>

#include "h/ytl_bool_vector_sys.h"

namespace {

const MEM_ALLOC_SITE s_words_site = {MEM_SEGMENT_NAME, "YTL_BOOL_VECTOR"};

// Rounds up: 33 bits need (33+31)/32 = 2 words, and 0 bits need none.
size_t ytl_word_count(YTL_BOOL_VECTOR::size_type bits) { return (size_t(bits) + 31) / 32; }

uint32_t* ytl_new_words(size_t count) {
    if (count == 0) return nullptr;
    uint32_t* words = static_cast<uint32_t*>(mem_new_array_wrapper(count * sizeof(uint32_t), &s_words_site, __FILE__));
    std::memset(words, 0, count * sizeof(uint32_t));
    return words;
}

// Keeps the bits past the size clear, so that whole words compare.
void ytl_clear_tail(uint32_t* words, YTL_BOOL_VECTOR::size_type bits) {
    // For 33 bits the last word keeps only bit 0, through the mask (1<<1)-1 = 1. A size on a word
    // boundary needs no mask.
    if (bits % 32 != 0) words[bits / 32] &= (1u << (bits % 32)) - 1u;
}

}  // namespace

YTL_BIT_REF::operator bool() const { return (*m_word & m_mask) != 0; }

// Writes through the word pointer, so the change shows in the vector the reference came from.
YTL_BIT_REF& YTL_BIT_REF::operator=(bool value) {
    if (value) {
        *m_word |= m_mask;
    } else {
        *m_word &= ~m_mask;
    }
    return *this;
}

// Copies the bit's value rather than rebinding, so one vector's bit can be assigned to another's
// like a bool.
YTL_BIT_REF& YTL_BIT_REF::operator=(const YTL_BIT_REF& other) { return *this = static_cast<bool>(other); }

YTL_BOOL_VECTOR::YTL_BOOL_VECTOR() : m_words(nullptr), m_size(0) {}

// Starting from no words lets assign allocate exactly the words the size needs.
YTL_BOOL_VECTOR::YTL_BOOL_VECTOR(size_type size, bool value) : m_words(nullptr), m_size(0) { assign(size, value); }

// A zero-size source gives null words, and nothing is copied.
YTL_BOOL_VECTOR::YTL_BOOL_VECTOR(const YTL_BOOL_VECTOR& other)
    : m_words(ytl_new_words(ytl_word_count(other.m_size))), m_size(other.m_size) {
    if (m_words != nullptr) std::memcpy(m_words, other.m_words, ytl_word_count(m_size) * sizeof(uint32_t));
}

YTL_BOOL_VECTOR::~YTL_BOOL_VECTOR() { mem_delete_wrapper(m_words); }

// The new words are filled before the old ones are freed.
YTL_BOOL_VECTOR& YTL_BOOL_VECTOR::operator=(const YTL_BOOL_VECTOR& other) {
    if (this == &other) return *this;
    uint32_t* words = ytl_new_words(ytl_word_count(other.m_size));
    if (words != nullptr) std::memcpy(words, other.m_words, ytl_word_count(other.m_size) * sizeof(uint32_t));
    mem_delete_wrapper(m_words);
    m_words = words;
    m_size = other.m_size;
    return *this;
}

// With tails kept clear, equal sizes let whole words be compared; two empty vectors are equal
// without touching their null words.
bool YTL_BOOL_VECTOR::operator==(const YTL_BOOL_VECTOR& other) const {
    if (m_size != other.m_size) return false;
    size_t count = ytl_word_count(m_size);
    return count == 0 || std::memcmp(m_words, other.m_words, count * sizeof(uint32_t)) == 0;
}

// Reallocates only when the word count changes and otherwise works in place. Growing with true
// sets each new bit; the tail is then cleared, which on shrinking drops the bits past the new
// size. Shrinking 40 bits to 10 copies one word and masks it to bits 0 to 9.
void YTL_BOOL_VECTOR::resize(size_type size, bool value) {
    size_t old_count = ytl_word_count(m_size);
    size_t new_count = ytl_word_count(size);
    uint32_t* words = m_words;
    if (new_count != old_count) {
        words = ytl_new_words(new_count);
        if (words != nullptr && m_words != nullptr) {
            std::memcpy(words, m_words, std::min(old_count, new_count) * sizeof(uint32_t));
        }
    }
    if (value) {
        for (size_type i = m_size; i < size; ++i) words[i / 32] |= 1u << (i % 32);
    }
    // Words are null only when the new size is zero.
    if (words != nullptr) ytl_clear_tail(words, size);
    if (words != m_words) {
        mem_delete_wrapper(m_words);
        m_words = words;
    }
    m_size = size;
}

void YTL_BOOL_VECTOR::assign(size_type size, bool value) {
    size_t count = ytl_word_count(size);
    if (count != ytl_word_count(m_size)) {
        uint32_t* words = ytl_new_words(count);
        mem_delete_wrapper(m_words);
        m_words = words;
    }
    if (count != 0) {
        // Filling with 0xff sets every bit of the last word, so the tail clear is needed to keep
        // the bits past the size zero.
        std::memset(m_words, value ? 0xff : 0, count * sizeof(uint32_t));
        ytl_clear_tail(m_words, size);
    }
    m_size = size;
}

YTL_BIT_REF YTL_BOOL_VECTOR::operator[](int index) {
    // Indexes outside 0 to size-1 are reported as internal errors.
    if (!(index >= 0 && (YTL_BOOL_VECTOR::size_type)index < this->m_size)) {
        MSG_INTERNAL_ERROR::report("index >= 0 && (YTL_BOOL_VECTOR::size_type)index < this->m_size", "YTL", __FILE__,
                                   __LINE__);
    }
    return YTL_BIT_REF(&m_words[index / 32], 1u << (index % 32));
}

YTL_STL_STRING YTL_BOOL_VECTOR::to_string() const {
    // Character i is bit i, so the lowest bit prints first: a 4-bit vector with bits 0 and 2 set
    // gives "1010".
    YTL_STL_STRING text(m_size, '0');
    for (size_type i = 0; i < m_size; ++i) {
        if ((m_words[i / 32] >> (i % 32)) & 1u) text[i] = '1';
    }
    return text;
}
