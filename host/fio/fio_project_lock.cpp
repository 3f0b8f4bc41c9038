#include "host/fio/fio_project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/fio/fio_whole_file.h"

namespace {

const char* const s_fio_lock_file = ".ftk_lock";

}  // namespace

FIO_PROJECT_LOCK::~FIO_PROJECT_LOCK() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FIO_PROJECT_LOCK::take(bool* in_use, std::string* reason) {
    *in_use = false;
    if (m_fd >= 0) return true;
    // O_NONBLOCK: a FIFO put at the name must not hold the fit up.
    int fd = ::open(s_fio_lock_file, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    // A folder the fit may not write in: the lock file as it is, else the folder itself.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = ::open(s_fio_lock_file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        *reason = std::string("its lock file ") + s_fio_lock_file + " cannot be opened: " + fio_error_text(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        ::close(fd);
        *reason = std::string("its lock file ") + s_fio_lock_file + " is not a file";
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
