#include "host/mio/mio_file.h"

#include <fstream>

namespace {

// A whole decimal number of at most nine digits.
bool mio_parse_count(const std::string& text, long* value) {
    if (text.empty() || text.size() > 9) return false;
    long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

void mio_strip_line_end(std::string* line) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
}

}  // namespace

MIO_FILE::MIO_FILE(bool for_fitter) : m_for_fitter(for_fitter) {}

bool MIO_FILE::can_proceed_with_read() const {
    return !m_file_name.empty() && m_file_type != MIO_FILE_TYPE_NONE;
}

bool MIO_FILE::read_file(int first_address, int last_address) {
    (void)first_address;
    (void)last_address;
    m_word_size = 0;
    m_words.clear();
    if (!can_proceed_with_read()) return false;
    std::ifstream in(m_file_name, std::ios::binary);
    if (!in) return false;

    std::string header;
    if (!std::getline(in, header)) return false;
    mio_strip_line_end(&header);
    const size_t blank = header.find(' ');
    if (blank == std::string::npos) return false;
    long word_size = 0;
    long count = 0;
    if (!mio_parse_count(header.substr(0, blank), &word_size) || !mio_parse_count(header.substr(blank + 1), &count))
        return false;
    if (word_size <= 0) return false;

    MIO_WORD_VECTOR words;
    std::string line;
    while (std::getline(in, line)) {
        mio_strip_line_end(&line);
        if (line.size() != static_cast<size_t>(word_size)) return false;
        for (char c : line)
            if (c != '0' && c != '1') return false;
        if (static_cast<long>(words.size()) == count) return false;
        words.push_back(line);
    }
    if (static_cast<long>(words.size()) != count) return false;
    m_word_size = static_cast<int>(word_size);
    m_words.swap(words);
    return true;
}

bool MIO_FILE::get_data_words(MIO_WORD_VECTOR* words) const {
    if (words == nullptr) return false;
    words->assign(m_words.begin(), m_words.end());
    return true;
}
