#include "host/fio/fio_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>

#include "host/cfg/cfg.h"
#include "host/fio/fio_file_system.h"
#include "host/fio/fio_held_folder.h"
#include "host/fio/fio_msgs.h"
#include "host/fio/fio_whole_file.h"

namespace {

const char* const s_fio_dump_hard_link = "the file at its path in the dump folder has another hard link";
const char* const s_fio_dump_cut = "the fit stopped before the file was complete";

FIO_HELD_FOLDER& fio_dump_folder() {
    static FIO_HELD_FOLDER s_folder;
    return s_folder;
}

// Empty for a regular file.
std::string fio_dump_kind_reason(mode_t mode) {
    const char* kind = fio_kind_of_non_file(mode);
    return kind == nullptr ? std::string() : std::string(kind) + " stands at its path in the dump folder";
}

// A dump on its way: a whole file under its temporary name, or the file appended to
// with its length before. What fails is told once, when the dump is closed.
struct FIO_DUMP_STREAM {
    std::string shown;
    FIO_WHOLE_FILE whole;
    int folder = -1;
    std::string name;
    int append_fd = -1;
    off_t append_start = 0;
    bool append_made = false;
    int error = 0;
    std::string reason;

    ~FIO_DUMP_STREAM() {
        if (append_fd >= 0) ::close(append_fd);
        if (folder >= 0) ::close(folder);
    }
};

// Every dump still open, as the C library keeps every open stream: one whose caller
// never closes it (an internal error in between) stays reachable, as its FILE does.
// Never destroyed, so that it outlives every stream.
struct FIO_DUMP_OPEN_STREAMS {
    std::mutex mutex;
    std::set<FIO_DUMP_STREAM*> streams;
};

FIO_DUMP_OPEN_STREAMS& fio_dump_open_streams() {
    static FIO_DUMP_OPEN_STREAMS* s_open = new FIO_DUMP_OPEN_STREAMS;
    return *s_open;
}

void fio_dump_stream_opened(FIO_DUMP_STREAM* stream, bool open) {
    FIO_DUMP_OPEN_STREAMS& open_streams = fio_dump_open_streams();
    const std::lock_guard<std::mutex> lock(open_streams.mutex);
    if (open) open_streams.streams.insert(stream);
    else open_streams.streams.erase(stream);
}

ssize_t fio_dump_stream_write(void* cookie, const char* data, size_t size) {
    FIO_DUMP_STREAM* stream = static_cast<FIO_DUMP_STREAM*>(cookie);
    if (stream->error == 0) {
        if (stream->append_fd < 0) {
            if (!stream->whole.write(data, size)) stream->error = stream->whole.error();
        } else {
            for (size_t done = 0; done < size && stream->error == 0;) {
                const ssize_t n = ::write(stream->append_fd, data + done, size - done);
                if (n > 0) done += static_cast<size_t>(n);
                else if (n == 0) stream->error = EIO;
                else if (errno != EINTR) stream->error = errno;
            }
        }
    }
    if (stream->error == 0) return static_cast<ssize_t>(size);
    // A stream's write function tells a failure by writing nothing, never by a negative count.
    errno = stream->error;
    return 0;
}

// An appended dump that failed goes back to what it held; one this dump made goes.
// False when neither could be done.
bool fio_dump_stream_undo_append(FIO_DUMP_STREAM* stream) {
    struct stat opened;
    struct stat named;
    if (stream->append_made && ::fstat(stream->append_fd, &opened) == 0 &&
        ::fstatat(stream->folder, stream->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        return ::unlinkat(stream->folder, stream->name.c_str(), 0) == 0;
    }
    return ::ftruncate(stream->append_fd, stream->append_start) == 0;
}

int fio_dump_stream_close(void* cookie) {
    FIO_DUMP_STREAM* stream = static_cast<FIO_DUMP_STREAM*>(cookie);
    // Closed while an internal error unwinds the fit: the text stops halfway.
    const bool cut = std::uncaught_exceptions() > 0;
    if (stream->error == 0 && cut) stream->reason = s_fio_dump_cut;
    if (stream->append_fd < 0) {
        if (stream->error != 0 || cut) {
            stream->whole.abandon();
        } else if (!stream->whole.commit(FIO_WHOLE_FILE_REPLACE, false)) {
            stream->error = stream->whole.error();
            // The folder another program put there after the open.
            if (stream->error == EISDIR || stream->error == ENOTEMPTY || stream->error == EEXIST)
                stream->reason = fio_dump_kind_reason(S_IFDIR);
        }
    } else {
        if ((stream->error != 0 || cut) && !fio_dump_stream_undo_append(stream) && stream->error == 0)
            stream->error = errno;
        const int fd = stream->append_fd;
        stream->append_fd = -1;
        if (::close(fd) != 0 && stream->error == 0 && !cut) stream->error = errno;
    }
    const bool failed = stream->error != 0 || cut;
    if (failed) {
        const std::string reason = !stream->reason.empty() ? stream->reason : fio_error_text(stream->error);
        fio_msg_dump_not_written(stream->shown.c_str(), reason.c_str())->post();
    }
    const int error = stream->error != 0 ? stream->error : EIO;
    fio_dump_stream_opened(stream, false);
    delete stream;
    if (!failed) return 0;
    errno = error;
    return -1;
}

// The dump folder's descriptor, the folder made when missing. -1 with `*reason` when
// there is none.
int fio_dump_folder_open(const std::string& dir, std::string* reason) {
    int error = 0;
    bool making = false;
    const int fd = fio_dump_folder().open(dir, true, &error, &making);
    if (fd >= 0) return fd;
    *reason = "the dump folder " + dir + (making ? " cannot be created: " : " cannot be opened: ") +
              fio_error_text(error);
    return -1;
}

// A new file under a temporary name, named only when it is closed whole: whatever stood
// at the name is then replaced without being opened. A folder there is told at once.
bool fio_dump_start_whole(FIO_DUMP_STREAM* stream, std::string* reason) {
    struct stat info;
    if (::fstatat(stream->folder, stream->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
        *reason = fio_dump_kind_reason(S_IFDIR);
        return false;
    }
    if (stream->whole.open(stream->folder, stream->name, FIO_DUMP_TEMP_PREFIX, 0644)) return true;
    *reason = stream->whole.reason();
    return false;
}

// Appends only to a regular file of one link. What stands at the name is looked at
// before it is opened, so a device or a FIFO is never opened; O_NONBLOCK and the
// second look cover one put there in between.
bool fio_dump_start_append(FIO_DUMP_STREAM* stream, std::string* reason) {
    const int folder = stream->folder;
    const char* name = stream->name.c_str();
    struct stat info;
    const bool there = ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there && errno != ENOENT) {
        *reason = fio_error_text(errno);
        return false;
    }
    if (there) {
        if (std::string kind = fio_dump_kind_reason(info.st_mode); !kind.empty()) {
            *reason = kind;
            return false;
        }
        if (info.st_nlink != 1) {
            *reason = s_fio_dump_hard_link;
            return false;
        }
    }
    const int fd = ::openat(folder, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        const std::string kind =
            ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? fio_dump_kind_reason(info.st_mode) : "";
        *reason = !kind.empty() ? kind : fio_error_text(error);
        return false;
    }
    if (::fstat(fd, &info) != 0) {
        *reason = fio_error_text(errno);
    } else if (std::string kind = fio_dump_kind_reason(info.st_mode); !kind.empty()) {
        *reason = kind;
    } else if (info.st_nlink != 1) {
        *reason = s_fio_dump_hard_link;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        stream->append_fd = fd;
        stream->append_start = info.st_size;
        stream->append_made = !there && info.st_size == 0;
        return true;
    }
    ::close(fd);
    return false;
}

}  // namespace

std::string fio_get_dump_dir() {
    const char* folder = cfg_get_value("dump_dir");
    return folder && *folder ? folder : "ftk_dumps";
}

std::string fio_safe_file_name(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        safe += keep ? c : '_';
    }
    while (!safe.empty() && safe[0] == '.') safe.erase(0, 1);
    return safe;
}

std::string fio_dump_file_path(const std::string& file_name) {
    const std::string safe = fio_safe_file_name(file_name);
    if (safe.empty()) return std::string();
    return (std::filesystem::path(fio_get_dump_dir()) / safe).string();
}

FILE* fio_open_dump_file(const std::string& file_name, bool append) {
    const std::string safe = fio_safe_file_name(file_name);
    if (safe.empty()) {
        fio_msg_dump_not_written(file_name.c_str(), "its name keeps no character a file name may hold")->post();
        return nullptr;
    }
    const std::string dir = fio_get_dump_dir();
    std::string reason;
    FIO_DUMP_STREAM* stream = new (std::nothrow) FIO_DUMP_STREAM;
    if (stream == nullptr) {
        fio_msg_dump_not_written(safe.c_str(), fio_error_text(ENOMEM).c_str())->post();
        return nullptr;
    }
    stream->name = safe;
    stream->shown = safe;
    stream->folder = fio_dump_folder_open(dir, &reason);
    bool started = false;
    if (stream->folder >= 0) {
        stream->shown = (std::filesystem::path(dir) / safe).string();
        started = append ? fio_dump_start_append(stream, &reason) : fio_dump_start_whole(stream, &reason);
    }
    FILE* file = nullptr;
    if (started) {
        const cookie_io_functions_t functions = {nullptr, fio_dump_stream_write, nullptr, fio_dump_stream_close};
        file = ::fopencookie(stream, "w", functions);
        if (file == nullptr) reason = fio_error_text(errno);
    }
    if (file != nullptr) {
        fio_dump_stream_opened(stream, true);
        return file;
    }
    fio_msg_dump_not_written(stream->shown.c_str(), reason.c_str())->post();
    // Told as not written already, whatever the undo leaves.
    const bool undone = stream->append_fd < 0 || fio_dump_stream_undo_append(stream);
    (void)undone;
    delete stream;
    return nullptr;
}

bool fio_write_dump_file(const std::string& file_name, const std::string& text, bool append) {
    FILE* file = fio_open_dump_file(file_name, append);
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

void fio_remove_leftover_dumps() {
    int error = 0;
    bool making = false;
    const int folder = fio_dump_folder().open(fio_get_dump_dir(), false, &error, &making);
    if (folder < 0) return;
    fio_remove_dead_temporaries(folder);
    ::close(folder);
}

FIO_DUMP_FOLDER_SCOPE::FIO_DUMP_FOLDER_SCOPE() { fio_dump_folder().enter(); }

FIO_DUMP_FOLDER_SCOPE::~FIO_DUMP_FOLDER_SCOPE() { fio_dump_folder().leave(); }
