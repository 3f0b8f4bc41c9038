/*
 * Holds an exclusive flock on a descriptor of the working folder for the object's life; the
 * destructor closes the descriptor, which drops the lock.
 */
#include "host/fio/fio_project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/fio/fio_whole_file.h"

FIO_PROJECT_LOCK::~FIO_PROJECT_LOCK() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FIO_PROJECT_LOCK::take(bool* in_use, std::string* reason) {
    *in_use = false;
    // Taking the lock again while it is held succeeds without a second open.
    if (m_fd >= 0) return true;
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = "cannot be opened: " + fio_error_text(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        *in_use = error == EWOULDBLOCK;
        *reason = *in_use ? "is in use by another fit" : "cannot be locked: " + fio_error_text(error);
        return false;
    }
    m_fd = fd;
    return true;
}
