#include "host/mio/mio_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "host/gen/gen.h"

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

bool mio_word_ok(const std::string& word, int word_size) {
    if (word.size() != static_cast<size_t>(word_size)) return false;
    for (char c : word)
        if (c != '0' && c != '1') return false;
    return true;
}

bool mio_write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder the file goes into; only the database folder is made when missing.
bool mio_folder_ready(const std::filesystem::path& folder) {
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    struct stat info;
    if (::stat(target.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::filesystem::path db = std::filesystem::path(gen_get_db_dir_path()).parent_path();
    if (folder.lexically_normal() != db.lexically_normal()) return false;
    return ::mkdir(target.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

bool MIO_FILE::set_data_words(const MIO_WORD_VECTOR* words) {
    if (words == nullptr || m_word_size <= 0 || static_cast<int>(words->size()) != m_number_of_words) return false;
    for (const std::string& word : *words)
        if (!mio_word_ok(word, m_word_size)) return false;
    m_words.assign(words->begin(), words->end());
    return true;
}

bool MIO_FILE::can_proceed_with_write() const {
    if (m_file_name.empty() || m_file_type == MIO_FILE_TYPE_NONE) return false;
    if (m_word_size <= 0 || static_cast<int>(m_words.size()) != m_number_of_words) return false;
    for (const std::string& word : m_words)
        if (!mio_word_ok(word, m_word_size)) return false;
    return true;
}

bool MIO_FILE::write_file() {
    if (!can_proceed_with_write()) return false;
    const std::filesystem::path target(m_file_name);
    const std::filesystem::path folder = target.parent_path();
    if (target.filename().empty() || !mio_folder_ready(folder)) return false;
    std::string text = std::to_string(m_word_size) + " " + std::to_string(m_words.size()) + "\n";
    for (const std::string& word : m_words) text += word + "\n";
    std::string temp = ((folder.empty() ? std::filesystem::path(".") : folder) / ".mio_XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = mio_write_all(fd, text);
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), m_file_name.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}


MIO_FILE::MIO_FILE(bool for_fitter) : m_for_fitter(for_fitter) {}

bool MIO_FILE::can_proceed_with_read() const {
    return !m_file_name.empty() && m_file_type != MIO_FILE_TYPE_NONE;
}

bool MIO_FILE::read_failed(MIO_READ_STATUS status, int line) {
    m_read_status = status;
    m_read_error_line = line;
    return false;
}

bool MIO_FILE::read_file(int first_address, int last_address) {
    (void)first_address;
    (void)last_address;
    m_word_size = 0;
    m_number_of_words = 0;
    m_words.clear();
    m_read_status = MIO_READ_OK;
    m_read_error_line = 0;
    m_read_words_found = 0;
    m_read_words_expected = 0;
    if (!can_proceed_with_read()) return read_failed(MIO_READ_NO_NAME);
    struct stat info;
    if (::stat(m_file_name.c_str(), &info) != 0)
        return read_failed(errno == ENOENT || errno == ENOTDIR ? MIO_READ_MISSING : MIO_READ_UNREADABLE);
    if (!S_ISREG(info.st_mode)) return read_failed(MIO_READ_NOT_A_FILE);
    std::ifstream in(m_file_name, std::ios::binary);
    if (!in) return read_failed(MIO_READ_UNREADABLE);

    std::string header;
    if (!std::getline(in, header)) return read_failed(in.bad() ? MIO_READ_UNREADABLE : MIO_READ_EMPTY, 1);
    mio_strip_line_end(&header);
    const size_t blank = header.find(' ');
    long word_size = 0;
    long count = 0;
    if (blank == std::string::npos || !mio_parse_count(header.substr(0, blank), &word_size) ||
        !mio_parse_count(header.substr(blank + 1), &count) || word_size <= 0)
        return read_failed(MIO_READ_BAD_HEADER, 1);

    MIO_WORD_VECTOR words;
    std::string line;
    int line_number = 1;
    while (std::getline(in, line)) {
        ++line_number;
        mio_strip_line_end(&line);
        if (line.size() != static_cast<size_t>(word_size)) return read_failed(MIO_READ_BAD_WORD_LENGTH, line_number);
        for (char c : line)
            if (c != '0' && c != '1') return read_failed(MIO_READ_BAD_WORD_CHARACTER, line_number);
        // Only as many as the count are kept; the rest are counted for the report.
        if (static_cast<long>(words.size()) < count) words.push_back(line);
        ++m_read_words_found;
    }
    if (in.bad()) return read_failed(MIO_READ_UNREADABLE);
    if (static_cast<long>(m_read_words_found) != count) {
        m_read_words_expected = static_cast<int>(count);
        return read_failed(MIO_READ_WRONG_WORD_COUNT);
    }
    m_read_words_found = 0;
    m_word_size = static_cast<int>(word_size);
    m_number_of_words = static_cast<int>(count);
    m_words.swap(words);
    return true;
}

bool MIO_FILE::get_data_words(MIO_WORD_VECTOR* words) const {
    if (words == nullptr) return false;
    words->assign(m_words.begin(), m_words.end());
    return true;
}
