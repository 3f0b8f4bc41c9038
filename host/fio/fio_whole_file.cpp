#include "host/fio/fio_whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const int FIO_WHOLE_FILE_TEMP_ATTEMPTS = 16;
// Links followed from a user's output name before giving up, as the system does.
const int FIO_WHOLE_FILE_MAX_LINKS = 40;

std::atomic<unsigned long>& fio_whole_file_next_temp() {
    static std::atomic<unsigned long> s_next{0};
    return s_next;
}

bool fio_whole_file_write_all(int fd, const char* data, size_t size, int* error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Renames without replacing; a file system that cannot do that in one step gets a
// hard link, which fails as well when the name is taken.
int fio_whole_file_rename_new(int folder, const std::string& temp, const std::string& name) {
    if (::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
    if (::linkat(folder, temp.c_str(), folder, name.c_str(), 0) != 0) return errno;
    ::unlinkat(folder, temp.c_str(), 0);
    return 0;
}

// `prefix`, a process id, '_' and a number; the process id in `*pid`.
bool fio_whole_file_is_temporary(const char* entry, const std::string& prefix, pid_t* pid) {
    const std::string name = entry;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t underscore = name.find('_', prefix.size());
    if (underscore == std::string::npos || underscore == prefix.size() || underscore + 1 == name.size()) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (i != underscore && (name[i] < '0' || name[i] > '9')) return false;
    if (underscore - prefix.size() > 9) return false;
    *pid = static_cast<pid_t>(std::stol(name.substr(prefix.size(), underscore - prefix.size())));
    return true;
}

bool fio_whole_file_process_runs(pid_t pid) {
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string fio_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

FIO_WHOLE_FILE::~FIO_WHOLE_FILE() {
    abandon();
    if (m_folder >= 0) ::close(m_folder);
}

bool FIO_WHOLE_FILE::fail(int error) {
    if (m_error == 0) m_error = error;
    abandon();
    return false;
}

bool FIO_WHOLE_FILE::open(int folder, const std::string& name, const char* temp_prefix, mode_t mode) {
    abandon();
    if (m_folder >= 0) ::close(m_folder);
    m_error = 0;
    m_name_taken = false;
    m_name = name;
    // A descriptor of its own: the rename at the end goes into the folder the file was
    // begun in, whatever the caller does with theirs.
    m_folder = folder == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_folder < 0) return fail(errno);
    for (int attempt = 0; attempt < FIO_WHOLE_FILE_TEMP_ATTEMPTS; ++attempt) {
        const std::string temp = std::string(temp_prefix) + std::to_string(::getpid()) + "_" +
                                 std::to_string(fio_whole_file_next_temp()++);
        const int fd = ::openat(m_folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = temp;
            return true;
        }
        if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
}

bool FIO_WHOLE_FILE::write(const char* data, size_t size) {
    if (m_fd < 0) return fail(m_error != 0 ? m_error : EBADF);
    int error = 0;
    if (!fio_whole_file_write_all(m_fd, data, size, &error)) return fail(error);
    return true;
}

void FIO_WHOLE_FILE::set_mode(mode_t mode) {
    if (m_fd >= 0 && ::fchmod(m_fd, mode) != 0) fail(errno);
}

bool FIO_WHOLE_FILE::commit(FIO_WHOLE_FILE_PLACING placing, bool durable) {
    if (m_fd < 0) return fail(m_error != 0 ? m_error : EBADF);
    if (durable && ::fsync(m_fd) != 0) return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return fail(errno);
    int error = 0;
    if (placing == FIO_WHOLE_FILE_NEW_NAME) {
        error = fio_whole_file_rename_new(m_folder, m_temp, m_name);
        m_name_taken = error == EEXIST;
    } else if (::renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) return fail(error);
    m_temp.clear();
    // The name itself on disk too, for a file the user keeps.
    if (durable) ::fsync(m_folder);
    return true;
}

void FIO_WHOLE_FILE::abandon() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty() && m_folder >= 0) ::unlinkat(m_folder, m_temp.c_str(), 0);
    m_temp.clear();
}

std::string FIO_WHOLE_FILE::reason() const { return fio_error_text(m_error); }

bool fio_write_user_file(const std::string& path, const std::string& text, std::string* reason) {
    namespace fs = std::filesystem;
    fs::path target(path);
    struct stat info;
    bool exists = false;
    for (int links = 0;; ++links) {
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                *reason = fio_error_text(errno);
                return false;
            }
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            break;
        }
        if (links == FIO_WHOLE_FILE_MAX_LINKS) {
            *reason = fio_error_text(ELOOP);
            return false;
        }
        std::error_code error;
        const fs::path leads_to = fs::read_symlink(target, error);
        if (error) {
            *reason = error.message();
            return false;
        }
        target = leads_to.is_absolute() ? leads_to : target.parent_path() / leads_to;
    }
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        *reason = fio_error_text(EISDIR);
        return false;
    }
    const fs::path folder_path = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *reason = fio_error_text(errno);
        return false;
    }
    FIO_WHOLE_FILE file;
    bool ok = file.open(folder, name, ".ftk_out_", 0666);
    ::close(folder);
    if (ok && exists && S_ISREG(info.st_mode)) file.set_mode(info.st_mode & 07777);
    ok = ok && file.write(text.data(), text.size()) && file.commit(FIO_WHOLE_FILE_REPLACE, true);
    if (!ok) *reason = file.reason();
    return ok;
}

void fio_remove_leftover_temporaries(int folder, const char* prefix, bool any_writer) {
    const int fd = folder == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    if (entries == nullptr) {
        ::close(fd);
        return;
    }
    ::rewinddir(entries);
    for (const dirent* entry = ::readdir(entries); entry != nullptr; entry = ::readdir(entries)) {
        pid_t pid = 0;
        if (!fio_whole_file_is_temporary(entry->d_name, prefix, &pid)) continue;
        if (pid == ::getpid() || (!any_writer && fio_whole_file_process_runs(pid))) continue;
        struct stat info;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(entries);
}
