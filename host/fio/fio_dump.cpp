#include "host/fio/fio_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "host/cfg/cfg.h"
#include "host/fio/fio_msgs.h"

namespace {

// What may stand at a dump's name instead of a file the dump can use.
struct FIO_DUMP_KIND {
    mode_t type;
    const char* reason;
};

const FIO_DUMP_KIND s_fio_dump_kinds[] = {
    {S_IFLNK, "a symbolic link stands at its path in the dump folder"},
    {S_IFIFO, "a FIFO stands at its path in the dump folder"},
    {S_IFSOCK, "a socket stands at its path in the dump folder"},
    {S_IFDIR, "a folder stands at its path in the dump folder"},
    {S_IFCHR, "a device stands at its path in the dump folder"},
    {S_IFBLK, "a device stands at its path in the dump folder"},
};

// Temporary names start with a point, which no safe name keeps, so none is ever a
// dump's name.
const char* const s_fio_dump_temp_prefix = ".ftk_dump_";
const int FIO_DUMP_TEMP_ATTEMPTS = 16;

// The folder a scope keeps open, shared by every thread that dumps.
struct FIO_DUMP_FOLDER_STATE {
    std::mutex mutex;
    int scopes = 0;
    int fd = -1;
    // The setting the descriptor was opened for: a test that names another folder
    // gets that one.
    std::string dir;
    unsigned long next_temp = 0;
};

FIO_DUMP_FOLDER_STATE& fio_dump_folder_state() {
    static FIO_DUMP_FOLDER_STATE s_state;
    return s_state;
}

std::string fio_dump_error_text(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Null for a regular file.
const char* fio_dump_kind_reason(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    for (const FIO_DUMP_KIND& kind : s_fio_dump_kinds)
        if ((mode & S_IFMT) == kind.type) return kind.reason;
    return "something other than a file stands at its path in the dump folder";
}

// The dump folder's descriptor, the folder made when missing; the caller closes it
// when `*owned`. -1 with `*reason` when there is none.
int fio_dump_folder_open(FIO_DUMP_FOLDER_STATE& state, const std::string& dir, bool* owned, std::string* reason) {
    *owned = false;
    if (state.scopes > 0 && state.fd >= 0 && state.dir == dir) return state.fd;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        *reason = "the dump folder " + dir + " cannot be created";
        return -1;
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = "the dump folder " + dir + " cannot be opened: " + fio_dump_error_text(errno);
        return -1;
    }
    if (state.scopes == 0) {
        *owned = true;
        return fd;
    }
    if (state.fd >= 0) ::close(state.fd);
    state.fd = fd;
    state.dir = dir;
    return fd;
}

// A new file under a temporary name, renamed over `safe` at once: whatever stood at the
// name is replaced without being opened, and the temporary name never outlives this call.
int fio_dump_replace(FIO_DUMP_FOLDER_STATE& state, int folder, const std::string& safe, std::string* reason) {
    for (int attempt = 0; attempt < FIO_DUMP_TEMP_ATTEMPTS; ++attempt) {
        const std::string temp =
            s_fio_dump_temp_prefix + std::to_string(::getpid()) + "_" + std::to_string(state.next_temp++);
        const int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *reason = fio_dump_error_text(errno);
            return -1;
        }
        if (::renameat(folder, temp.c_str(), folder, safe.c_str()) == 0) return fd;
        const int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        ::close(fd);
        const bool folder_there = error == EISDIR || error == ENOTEMPTY || error == EEXIST;
        *reason = folder_there ? fio_dump_kind_reason(S_IFDIR) : fio_dump_error_text(error);
        return -1;
    }
    *reason = "no temporary name was free in the dump folder";
    return -1;
}

// Appends only to a regular file of one link; O_NONBLOCK keeps a FIFO from holding the
// open up.
int fio_dump_append(int folder, const std::string& safe, std::string* reason) {
    const int fd =
        ::openat(folder, safe.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat info;
    if (fd < 0) {
        const int error = errno;
        const char* kind = ::fstatat(folder, safe.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                               ? fio_dump_kind_reason(info.st_mode)
                               : nullptr;
        *reason = kind != nullptr ? kind : fio_dump_error_text(error);
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        *reason = fio_dump_error_text(errno);
    } else if (const char* kind = fio_dump_kind_reason(info.st_mode)) {
        *reason = kind;
    } else if (info.st_nlink != 1) {
        *reason = "the file at its path in the dump folder has another hard link";
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    return -1;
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
    std::string named = safe;
    std::string reason;
    int fd = -1;
    {
        FIO_DUMP_FOLDER_STATE& state = fio_dump_folder_state();
        const std::lock_guard<std::mutex> lock(state.mutex);
        bool owned = false;
        const int folder = fio_dump_folder_open(state, dir, &owned, &reason);
        if (folder >= 0) {
            named = (std::filesystem::path(dir) / safe).string();
            fd = append ? fio_dump_append(folder, safe, &reason) : fio_dump_replace(state, folder, safe, &reason);
            if (owned) ::close(folder);
        }
    }
    if (fd < 0) {
        fio_msg_dump_not_written(named.c_str(), reason.c_str())->post();
        return nullptr;
    }
    FILE* file = ::fdopen(fd, append ? "a" : "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        fio_msg_dump_not_written(named.c_str(), fio_dump_error_text(error).c_str())->post();
    }
    return file;
}

bool fio_write_dump_file(const std::string& file_name, const std::string& text, bool append) {
    FILE* file = fio_open_dump_file(file_name, append);
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

FIO_DUMP_FOLDER_SCOPE::FIO_DUMP_FOLDER_SCOPE() {
    FIO_DUMP_FOLDER_STATE& state = fio_dump_folder_state();
    const std::lock_guard<std::mutex> lock(state.mutex);
    ++state.scopes;
}

FIO_DUMP_FOLDER_SCOPE::~FIO_DUMP_FOLDER_SCOPE() {
    FIO_DUMP_FOLDER_STATE& state = fio_dump_folder_state();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (--state.scopes > 0) return;
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    std::string().swap(state.dir);
}
