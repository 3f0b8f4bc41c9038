/*
 * Reads and writes the memory-initialisation text files of MIO_FILE: a header line holding the
 * word size and the word count, then one binary word per line. A read goes through mio_read_text,
 * which locates the name through FIO_FILE_AT, checks that it is a regular file both before and
 * after opening it, and loads the whole text up to MIO_MAX_FILE_BYTES. read_file then parses that
 * text and moves the words, size and count into the object only when every check passes. A write
 * builds the same text from the held words once can_proceed_with_write accepts them, and hands it
 * to FIO_WHOLE_FILE, which commits by replacing the name or, for a claimed write, by staging it.
 */
#include "host/mio/mio_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "host/fio/fio_db_folder.h"
#include "host/fio/fio_file_system.h"
#include "host/fio/fio_whole_file.h"

namespace {

// A whole decimal number of at most nine digits.
bool mio_parse_count(const std::string& text, long* value) {
    // Nine digits cap the value at 999,999,999, so the result never overflows a long and later
    // fits the int casts. Signs and spaces fail: "08" gives 8, while "-1" and " 3" are rejected.
    if (text.empty() || text.size() > 9) return false;
    long result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
}

// getline has already removed the '\n'; dropping one trailing '\r' lets files with CRLF line ends
// parse the same way.
void mio_strip_line_end(std::string* line) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
}

// With a word size of 4, "1010" passes, while "101" (too short) and "10a0" (bad character) fail.
bool mio_word_ok(const std::string& word, int word_size) {
    if (word.size() != static_cast<size_t>(word_size)) return false;
    for (char c : word)
        if (c != '0' && c != '1') return false;
    return true;
}

// The whole file's text, at most MIO_MAX_FILE_BYTES; the status, and the system's error
// in `*error` when it refused, with `*reason` naming the folder when the refusal was its.
// Looked at before it is opened, so a FIFO or a device is never opened.
MIO_READ_STATUS mio_read_text(const std::string& name, std::string* text, int* error, std::string* reason) {
    fio_before_read(name);
    FIO_FILE_AT at;
    // A missing name, or a path running through something that is not a folder, counts as missing.
    // Any other refusal keeps the locator's reason, which read_file prefers over the bare errno
    // text.
    if (!at.locate(name, false)) {
        *error = at.error();
        if (*error == ENOENT || *error == ENOTDIR) return MIO_READ_MISSING;
        *reason = at.reason();
        return MIO_READ_UNREADABLE;
    }
    if (!at.see_staged()) {
        *error = at.error();
        *reason = at.reason();
        return MIO_READ_UNREADABLE;
    }
    struct stat info;
    // Flags of 0 follow a symbolic link, so a link to a regular file is accepted. Checking the
    // type before opening keeps a FIFO from blocking the open.
    if (::fstatat(at.folder(), at.name().c_str(), &info, 0) != 0) {
        *error = errno;
        return *error == ENOENT || *error == ENOTDIR ? MIO_READ_MISSING : MIO_READ_UNREADABLE;
    }
    if (!S_ISREG(info.st_mode)) return MIO_READ_NOT_A_FILE;
    // O_NONBLOCK keeps the open from hanging if the name was swapped for a FIFO after the check.
    const int fd = ::openat(at.folder(), at.name().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Gone between the look and the open: missing all the same.
        *error = errno;
        return *error == ENOENT || *error == ENOTDIR ? MIO_READ_MISSING : MIO_READ_UNREADABLE;
    }
    MIO_READ_STATUS status = MIO_READ_OK;
    // The type and size are checked again on the open descriptor, because the name may have been
    // replaced since fstatat. Any failure here skips the read loop, but the descriptor is still
    // closed.
    if (::fstat(fd, &info) != 0) {
        *error = errno;
        status = MIO_READ_UNREADABLE;
    } else if (!S_ISREG(info.st_mode)) {
        status = MIO_READ_NOT_A_FILE;
    } else if (static_cast<unsigned long long>(info.st_size) > MIO_MAX_FILE_BYTES) {
        status = MIO_READ_TOO_LARGE;
    }
    char buffer[65536];
    while (status == MIO_READ_OK) {
        // A read interrupted by a signal (EINTR) is retried; any other error ends the read as
        // unreadable. A result of 0 means end of file.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n > 0) {
            text->append(buffer, static_cast<size_t>(n));
            // A file that grows while it is read.
            if (text->size() > MIO_MAX_FILE_BYTES) status = MIO_READ_TOO_LARGE;
        } else if (errno != EINTR) {
            *error = errno;
            status = MIO_READ_UNREADABLE;
        }
    }
    ::close(fd);
    return status;
}

}  // namespace

// The words are checked against the shape set earlier, and all of them must pass before any are
// taken. With a shape of 8 words of 2 bits, a list of 3 words fails, and so does a word "0101";
// the held words then stay unchanged.
bool MIO_FILE::set_data_words(const MIO_WORD_VECTOR* words) {
    if (words == nullptr || m_word_size <= 0 || static_cast<int>(words->size()) != m_number_of_words) return false;
    for (const std::string& word : *words)
        if (!mio_word_ok(word, m_word_size)) return false;
    m_words.assign(words->begin(), words->end());
    return true;
}

// This repeats the checks of set_data_words on the held words, because set_word_size or
// set_number_of_words may have changed the shape after the words were taken.
bool MIO_FILE::can_proceed_with_write() const {
    if (m_file_name.empty() || m_file_type == MIO_FILE_TYPE_NONE) return false;
    if (m_word_size <= 0 || static_cast<int>(m_words.size()) != m_number_of_words) return false;
    for (const std::string& word : m_words)
        if (!mio_word_ok(word, m_word_size)) return false;
    return true;
}

bool MIO_FILE::write_file() { return write(false); }

bool MIO_FILE::write_claimed_file() { return write(true); }

bool MIO_FILE::write(bool claim) {
    m_write_error.clear();
    // The status starts as NOT_READY, so a shape that is rejected reports that status; once the
    // text is built, every failure reports FAILED unless the name is taken.
    m_write_status = MIO_WRITE_NOT_READY;
    if (!can_proceed_with_write()) return false;
    // Word size 4 with the words "1010" and "0001" gives "4 2\n1010\n0001\n", the same format that
    // read_file parses.
    std::string text = std::to_string(m_word_size) + " " + std::to_string(m_words.size()) + "\n";
    for (const std::string& word : m_words) text += word + "\n";
    m_write_status = MIO_WRITE_FAILED;
    FIO_FILE_AT at;
    if (!at.locate(m_file_name, true)) {
        m_write_error = at.reason();
        return false;
    }
    int folder = at.folder();
    std::string leaf = at.name();
    // Elsewhere than the database folder the file goes into the folder its name gives,
    // which must exist.
    int own_folder = -1;
    // Outside the database folder, the name's own parent folder is opened, or "." when the name
    // has no folder part. For example, "out/a.mif" opens "out" and writes the leaf "a.mif".
    if (!at.in_db()) {
        const std::filesystem::path target(m_file_name);
        leaf = target.filename().string();
        const std::filesystem::path parent = target.parent_path().empty() ? "." : target.parent_path();
        own_folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (own_folder < 0) {
            m_write_error = fio_error_text(errno);
            return false;
        }
        folder = own_folder;
    }
    FIO_WHOLE_FILE file;
    // A leaf that is empty (a name ending in '/'), "." or ".." names a folder, so the && chain
    // stops before anything is opened.
    bool ok = !leaf.empty() && leaf != "." && leaf != ".." &&
              file.open(folder, leaf, FIO_MEMORY_FILE_TEMP_PREFIX, 0644) && file.write(text.data(), text.size()) &&
              file.commit(claim ? FIO_WHOLE_FILE_STAGE : FIO_WHOLE_FILE_REPLACE, false);
    // The parent descriptor is closed whether or not the commit succeeded.
    if (own_folder >= 0) ::close(own_folder);
    if (ok) {
        m_write_status = MIO_WRITE_OK;
        return true;
    }
    if (file.name_taken()) m_write_status = MIO_WRITE_NAME_TAKEN;
    // When the writer holds no system error, the text for EISDIR is given as the reason.
    m_write_error = file.error() != 0 ? file.reason() : fio_error_text(EISDIR);
    return false;
}

MIO_FILE::MIO_FILE(bool for_fitter) : m_for_fitter(for_fitter) {}

bool MIO_FILE::can_proceed_with_read() const {
    return !m_file_name.empty() && m_file_type != MIO_FILE_TYPE_NONE;
}

// It always returns false, so a caller can return read_failed(...) directly; a line of 0 means no
// particular line is at fault.
bool MIO_FILE::read_failed(MIO_READ_STATUS status, int line) {
    m_read_status = status;
    m_read_error_line = line;
    return false;
}

bool MIO_FILE::read_file(int first_address, int last_address) {
    (void)first_address;
    (void)last_address;
    // Every result field, and the words, size and count, are reset first, so a failed read leaves
    // the object empty and the get_read_* methods report only this call.
    m_word_size = 0;
    m_number_of_words = 0;
    m_words.clear();
    m_read_status = MIO_READ_OK;
    m_read_error_line = 0;
    m_read_words_found = 0;
    m_read_words_expected = 0;
    m_read_error.clear();
    if (!can_proceed_with_read()) return read_failed(MIO_READ_NO_NAME);
    std::string text;
    int error = 0;
    std::string reason;
    const MIO_READ_STATUS opened = mio_read_text(m_file_name, &text, &error, &reason);
    if (error != 0) m_read_error = reason.empty() ? fio_error_text(error) : reason;
    if (opened != MIO_READ_OK) return read_failed(opened);
    std::istringstream in(text);

    std::string header;
    // getline fails only on an empty text; a file holding just "\n" yields an empty header and
    // fails as BAD_HEADER instead.
    if (!std::getline(in, header)) return read_failed(MIO_READ_EMPTY, 1);
    mio_strip_line_end(&header);
    const size_t blank = header.find(' ');
    long word_size = 0;
    long count = 0;
    // The header must be exactly one space between two digit runs. "8 16" passes; "8  16" fails
    // because the count text " 16" starts with a space. A count of 0 is accepted, a word size of 0
    // is not.
    if (blank == std::string::npos || !mio_parse_count(header.substr(0, blank), &word_size) ||
        !mio_parse_count(header.substr(blank + 1), &count) || word_size <= 0)
        return read_failed(MIO_READ_BAD_HEADER, 1);

    MIO_WORD_VECTOR words;
    std::string line;
    int line_number = 1;
    while (std::getline(in, line)) {
        ++line_number;
        mio_strip_line_end(&line);
        // Length is checked before characters, so an empty line, including a blank last line,
        // fails as BAD_WORD_LENGTH.
        if (line.size() != static_cast<size_t>(word_size)) return read_failed(MIO_READ_BAD_WORD_LENGTH, line_number);
        for (char c : line)
            if (c != '0' && c != '1') return read_failed(MIO_READ_BAD_WORD_CHARACTER, line_number);
        // Only as many as the count are kept; the rest are counted for the report.
        if (static_cast<long>(words.size()) < count) words.push_back(line);
        // Every word line is counted. A header count of 2 with 3 word lines keeps 2 words, finds
        // 3, and fails with 2 expected.
        ++m_read_words_found;
    }
    if (static_cast<long>(m_read_words_found) != count) {
        m_read_words_expected = static_cast<int>(count);
        return read_failed(MIO_READ_WRONG_WORD_COUNT);
    }
    // The found count is cleared on success, so it only has meaning after a count mismatch.
    m_read_words_found = 0;
    m_word_size = static_cast<int>(word_size);
    m_number_of_words = static_cast<int>(count);
    m_words.swap(words);
    return true;
}

bool MIO_FILE::get_data_words(MIO_WORD_VECTOR* words) const {
    if (words == nullptr) return false;
    // The caller's list is overwritten with a copy of the held words.
    words->assign(m_words.begin(), m_words.end());
    return true;
}
