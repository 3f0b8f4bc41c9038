#include "host/fio/fio_db_folder.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "host/fio/fio_file_system.h"
#include "host/fio/fio_held_folder.h"
#include "host/fio/fio_whole_file.h"
#include "host/gen/gen.h"

namespace {

FIO_HELD_FOLDER& fio_db_folder() {
    static FIO_HELD_FOLDER s_folder;
    return s_folder;
}

// The folder as a path of the working folder: "db/" without its slash.
std::string fio_db_folder_path() {
    std::string path = gen_get_db_dir_path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

const char* const s_fio_db_project_file = ".ftk_project";

// Why the record, whose mode is `mode`, is no regular file; empty for a regular file.
std::string fio_db_record_not_regular(mode_t mode) {
    const char* kind = fio_kind_of_non_file(mode);
    if (kind == nullptr) return std::string();
    return std::string("its record ") + s_fio_db_project_file + " is " + kind + ", not a regular file";
}

std::string fio_db_record_unreadable(int error) {
    return std::string("its record ") + s_fio_db_project_file + " cannot be read: " + fio_error_text(error);
}

// The project folder the database folder `folder` records, empty for none; false with
// `*problem` when a record stands there that cannot be read as a regular file. Looked at
// before it is opened, and opened without following a link or waiting for a writer.
bool fio_db_recorded_project(int folder, std::string* recorded, std::string* problem) {
    recorded->clear();
    struct stat info;
    if (::fstatat(folder, s_fio_db_project_file, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        *problem = fio_db_record_unreadable(errno);
        return false;
    }
    *problem = fio_db_record_not_regular(info.st_mode);
    if (!problem->empty()) return false;
    const int fd = ::openat(folder, s_fio_db_project_file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Replaced between the look and the open.
        *problem = error == ELOOP ? fio_db_record_not_regular(S_IFLNK) : fio_db_record_unreadable(error);
        return false;
    }
    std::string text;
    if (::fstat(fd, &info) != 0) {
        *problem = fio_db_record_unreadable(errno);
    } else {
        *problem = fio_db_record_not_regular(info.st_mode);
    }
    // A project folder's path, at most PATH_MAX long; a longer text names none.
    char buffer[PATH_MAX + 2];
    while (problem->empty() && text.size() < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            *problem = fio_db_record_unreadable(errno);
        }
    }
    ::close(fd);
    if (!problem->empty()) return false;
    if (text.empty() || text.size() > PATH_MAX + 1 || text.back() != '\n') return true;
    text.pop_back();
    *recorded = text;
    return true;
}

// Whether the folder `project`, not the working one, still has a "db" that is `folder`.
bool fio_db_serves_other(const std::string& project, int folder) {
    struct stat db;
    struct stat other;
    struct stat here;
    struct stat other_db;
    if (project.empty() || ::fstat(folder, &db) != 0 || ::stat(project.c_str(), &other) != 0 ||
        ::stat(".", &here) != 0 || !S_ISDIR(other.st_mode))
        return false;
    if (other.st_dev == here.st_dev && other.st_ino == here.st_ino) return false;
    const std::string other_db_path = project + "/" + fio_db_folder_path();
    return ::stat(other_db_path.c_str(), &other_db) == 0 && other_db.st_dev == db.st_dev &&
           other_db.st_ino == db.st_ino;
}

}  // namespace

bool fio_db_file_leaf(const std::string& name, std::string* leaf) {
    const std::string prefix = gen_get_db_dir_path();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    if (rest.find('/') != std::string::npos || rest == "." || rest == "..") return false;
    *leaf = rest;
    return true;
}

int fio_db_folder_open(bool make, int* error, std::string* reason) {
    const std::string path = fio_db_folder_path();
    bool making = false;
    const int fd = fio_db_folder().open(path, make, error, &making);
    if (fd < 0 && *error == ELOOP && !making && fio_db_folder().follows_no_link())
        *reason = "the database folder " + path +
                  " cannot be opened: a symbolic link was put at its path during the fit";
    else if (fd < 0)
        *reason = "the database folder " + path + (making ? " cannot be created: " : " cannot be opened: ") +
                  fio_error_text(*error);
    return fd;
}

FIO_FILE_AT::~FIO_FILE_AT() {
    if (m_folder >= 0) ::close(m_folder);
}

bool FIO_FILE_AT::locate(const std::string& name, bool make) {
    if (m_folder >= 0) ::close(m_folder);
    m_folder = AT_FDCWD;
    m_error = 0;
    m_reason.clear();
    m_in_db = fio_db_file_leaf(name, &m_name);
    if (!m_in_db) {
        m_name = name;
        return true;
    }
    const int fd = fio_db_folder_open(make, &m_error, &m_reason);
    if (fd < 0) return false;
    m_folder = fd;
    return true;
}

bool FIO_FILE_AT::see_staged() {
    std::string staged;
    int error = 0;
    if (fio_staged_temporary(m_folder, m_name, &staged, &error)) m_name = staged;
    if (error == 0) return true;
    m_error = error;
    m_reason = "its folder cannot be looked at: " + fio_error_text(error);
    return false;
}

FIO_DB_FOLDER_SCOPE::FIO_DB_FOLDER_SCOPE() { fio_db_folder().enter(); }

FIO_DB_FOLDER_SCOPE::~FIO_DB_FOLDER_SCOPE() { fio_db_folder().leave(); }

FIO_DB_FOLDER_OWNER::~FIO_DB_FOLDER_OWNER() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_entered) fio_db_folder().leave();
}

bool FIO_DB_FOLDER_OWNER::take(std::string* other, bool* running, std::string* unrecorded, std::string* problem) {
    other->clear();
    unrecorded->clear();
    problem->clear();
    *running = false;
    if (m_fd >= 0) return true;
    int error = 0;
    std::string reason;
    int fd = -1;
    if (!m_entered) {
        // Held until the owner goes: the fit's files go into the folder opened here (or
        // made by the fit), whatever stands at its path later.
        fio_db_folder().enter();
        m_entered = true;
        fd = fio_db_folder_open(false, &error, &reason);
        if (fd < 0) {
            struct stat info;
            const bool looked = ::fstatat(AT_FDCWD, fio_db_folder_path().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
            const bool nothing_there = !looked && errno == ENOENT;
            // No "db" yet, or a file there that no project shares: the fit makes the
            // folder or refuses the file when it needs it, and a link put there meanwhile
            // is not the user's.
            if ((error == ENOENT && nothing_there) || (error == ENOTDIR && looked && !S_ISLNK(info.st_mode))) {
                fio_db_folder().follow_no_link();
                return true;
            }
            if (error == ENOTDIR) return true;
            *problem = error == ENOENT ? std::string("it is a symbolic link to nothing")
                                       : "it cannot be opened: " + fio_error_text(error);
            return false;
        }
    } else {
        // Later, only the folder the fit opened: its path may lead elsewhere by now.
        fd = fio_db_folder().held(fio_db_folder_path(), &error);
        if (fd < 0) {
            if (error != 0) *unrecorded = fio_error_text(error);
            return true;
        }
    }
    std::string recorded;
    if (!fio_db_recorded_project(fd, &recorded, problem)) {
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            *problem = "the folder cannot be locked: " + fio_error_text(error);
            return false;
        }
        *running = true;
        *other = recorded;
        return false;
    }
    if (fio_db_serves_other(recorded, fd)) {
        ::close(fd);
        *other = recorded;
        return false;
    }
    m_fd = fd;
    // Holding the folder, before this fit begins a file of its own there.
    fio_remove_dead_temporaries(m_fd);
    std::error_code ignored;
    const std::string here = std::filesystem::current_path(ignored).string();
    if (here.empty() || here == recorded) return true;
    FIO_WHOLE_FILE record;
    const std::string text = here + "\n";
    if (!record.open(m_fd, s_fio_db_project_file, FIO_OUTPUT_TEMP_PREFIX, 0644) ||
        !record.write(text.data(), text.size()) || !record.commit(FIO_WHOLE_FILE_REPLACE, false))
        *unrecorded = record.reason();
    return true;
}
