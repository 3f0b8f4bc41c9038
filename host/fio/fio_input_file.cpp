/*
 * Reads a named input into a string in chunks of 64 KiB. A regular file over the file bound is
 * refused before any read, and any stream is refused once it passes the bound. Each line's length
 * is checked across chunk boundaries with a running count. The result carries the status, the
 * system's error and the number of whole lines before the failure, which `fio_input_failure_text`
 * turns into a message.
 */
#include "host/fio/fio_input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/fio/fio_whole_file.h"

namespace {

const size_t FIO_INPUT_CHUNK = 65536;

// Counts the lines `data` ends and checks the one running on against the bound.
bool fio_input_lines_ok(const char* data, size_t size, const FIO_INPUT_LIMITS& limits, size_t* running,
                        FIO_INPUT_RESULT* result) {
    // `running` carries a line's length from one chunk into the next. With a line bound of 10, a
    // chunk ending in 6 bytes without a newline, then one starting with 5 bytes before its
    // newline, makes 11 and fails. `lines` still counts only the lines ended before that.
    for (const char* end = data + size; data < end;) {
        const char* newline = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        const size_t part = static_cast<size_t>((newline != nullptr ? newline : end) - data);
        *running += part;
        if (limits.line != 0 && *running > limits.line) {
            result->status = FIO_INPUT_LINE_TOO_LONG;
            return false;
        }
        if (newline == nullptr) break;
        ++result->lines;
        *running = 0;
        data = newline + 1;
    }
    return true;
}

}  // namespace

FIO_INPUT_RESULT fio_read_input_file(const std::string& path, const FIO_INPUT_LIMITS& limits, std::string* text) {
    FIO_INPUT_RESULT result;
    text->clear();
    // O_NOCTTY: a terminal named as input does not become the driver's.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        result.status = result.error == EISDIR ? FIO_INPUT_FOLDER : FIO_INPUT_NOT_OPENED;
        return result;
    }
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        ::close(fd);
        result.status = FIO_INPUT_FOLDER;
        return result;
    }
    // A regular file's size is known: one beyond the bound is refused unread.
    if (known && S_ISREG(info.st_mode)) {
        if (static_cast<unsigned long long>(info.st_size) > limits.file) {
            ::close(fd);
            result.status = FIO_INPUT_TOO_LARGE;
            return result;
        }
        text->reserve(static_cast<size_t>(info.st_size));
    }
    size_t running = 0;
    char buffer[FIO_INPUT_CHUNK];
    for (;;) {
        // Reads at most one byte past the bound, which is enough to tell that a stream is too
        // large: with a bound of 100 and 100 bytes held, the room is 1.
        const size_t room = std::min(sizeof buffer, limits.file + 1 - text->size());
        const ssize_t n = ::read(fd, buffer, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            result.status = FIO_INPUT_NOT_READ;
            break;
        }
        if (n == 0) break;
        // A line over the bound stops the read before its chunk is appended, so `text` holds only
        // the earlier chunks.
        if (!fio_input_lines_ok(buffer, static_cast<size_t>(n), limits, &running, &result)) break;
        text->append(buffer, static_cast<size_t>(n));
        if (text->size() > limits.file) {
            result.status = FIO_INPUT_TOO_LARGE;
            break;
        }
    }
    ::close(fd);
    return result;
}

std::string fio_input_failure_text(const FIO_INPUT_RESULT& result, const FIO_INPUT_LIMITS& limits) {
    switch (result.status) {
    case FIO_INPUT_OK:
        return std::string();
    case FIO_INPUT_FOLDER:
        return "is a folder";
    case FIO_INPUT_NOT_OPENED:
        return "cannot open the file: " + fio_error_text(result.error);
    case FIO_INPUT_NOT_READ:
        return (result.lines == 0 ? std::string("cannot read the file: ")
                                  : "cannot read the file after line " + std::to_string(result.lines) + ": ") +
               fio_error_text(result.error);
    case FIO_INPUT_TOO_LARGE:
        return "is larger than " + std::to_string(limits.file) + " bytes";
    case FIO_INPUT_LINE_TOO_LONG:
        return "line " + std::to_string(result.lines + 1) + " is longer than " + std::to_string(limits.line) + " bytes";
    }
    return std::string();
}
