/*
 * Keeps one folder descriptor under a mutex, counted by nested scopes: the last `leave` closes it
 * and clears the path and the no-link flag. While a scope lives and the path matches, `open` hands
 * out duplicates of the kept descriptor. Otherwise it opens the folder and, inside a scope, keeps
 * a duplicate for later calls; `held` only ever duplicates.
 */
#include "host/fio/fio_held_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

void FIO_HELD_FOLDER::enter() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_scopes;
}

void FIO_HELD_FOLDER::leave() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_scopes > 0) return;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_follow_no_link = false;
    std::string().swap(m_dir);
}

void FIO_HELD_FOLDER::follow_no_link() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_scopes > 0) m_follow_no_link = true;
}

bool FIO_HELD_FOLDER::follows_no_link() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_scopes > 0 && m_follow_no_link;
}

int FIO_HELD_FOLDER::open(const std::string& dir, bool make, int* error, bool* making) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    *error = 0;
    *making = false;
    if (m_scopes > 0 && m_fd >= 0 && m_dir == dir) {
        // A duplicate, so the caller can close its descriptor and the kept one stays open.
        const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) *error = errno;
        return fd;
    }
    bool made_now = false;
    if (make) {
        std::error_code made;
        // create_directories returns true only when it made the folder now, so a folder that
        // already existed is still opened through a link at its path.
        made_now = std::filesystem::create_directories(dir, made);
        if (made) {
            *error = made.value();
            *making = true;
            return -1;
        }
    }
    // A folder made here is the one opened: a link put at its name meanwhile is not followed.
    const bool no_link = made_now || (m_scopes > 0 && m_follow_no_link);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (no_link ? O_NOFOLLOW : 0));
    if (fd < 0) {
        *error = errno;
        // Some kernels test O_DIRECTORY on the link itself before O_NOFOLLOW: a link
        // is still told as one.
        struct stat info;
        if (no_link && *error == ENOTDIR && ::lstat(dir.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            *error = ELOOP;
        return -1;
    }
    // Outside a scope nothing is kept.
    if (m_scopes == 0) return fd;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // If no copy can be kept, the caller still gets the folder, and a later call simply opens it
    // again.
    if (kept < 0) return fd;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = kept;
    m_dir = dir;
    return fd;
}

int FIO_HELD_FOLDER::held(const std::string& dir, int* error) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    *error = 0;
    if (m_scopes == 0 || m_fd < 0 || m_dir != dir) return -1;
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) *error = errno;
    return fd;
}
