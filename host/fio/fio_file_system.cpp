/*
 * Answers questions about names through FIO_FILE_AT, which turns a name into a folder descriptor
 * and a name within it, so that stat and unlink act relative to that folder. `exists` looks at the
 * name itself without following a link, while `same_file` follows links on both names and compares
 * device and inode. A hook that is empty until set runs before each read.
 */
#include "host/fio/fio_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/fio/fio_db_folder.h"

namespace {

std::function<void(const std::string&)>& fio_read_hook() {
    static std::function<void(const std::string&)> s_hook;
    return s_hook;
}

// False for an empty name or one the locator cannot place; `follow` chooses between the link
// itself and what it leads to.
bool fio_file_stat(const std::string& name, bool follow, struct stat* info) {
    FIO_FILE_AT at;
    if (name.empty() || !at.locate(name, false) || !at.see_staged()) return false;
    return ::fstatat(at.folder(), at.name().c_str(), info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

struct FIO_NON_FILE_KIND {
    mode_t type;
    const char* name;
};

const FIO_NON_FILE_KIND s_fio_non_file_kinds[] = {
    {S_IFLNK, "a symbolic link"}, {S_IFIFO, "a FIFO"},   {S_IFDIR, "a folder"},
    {S_IFSOCK, "a socket"},       {S_IFCHR, "a device"}, {S_IFBLK, "a device"},
};

}  // namespace

const char* fio_kind_of_non_file(mode_t mode) {
    // A regular file is answered first, so the table need not list it; a type that is not in the
    // table gets the generic text.
    if (S_ISREG(mode)) return nullptr;
    for (const FIO_NON_FILE_KIND& kind : s_fio_non_file_kinds)
        if ((mode & S_IFMT) == kind.type) return kind.name;
    return "something other than a file";
}

bool FIO_FILE_SYSTEM::exists(const std::string& name) {
    struct stat info;
    return fio_file_stat(name, false, &info);
}

bool FIO_FILE_SYSTEM::same_file(const std::string& name, const std::string& other) {
    struct stat one;
    struct stat two;
    return fio_file_stat(name, true, &one) && fio_file_stat(other, true, &two) && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

bool FIO_FILE_SYSTEM::remove(const std::string& name) {
    FIO_FILE_AT at;
    if (name.empty() || !at.locate(name, false)) return false;
    return ::unlinkat(at.folder(), at.name().c_str(), 0) == 0;
}

void fio_set_read_hook(std::function<void(const std::string& name)> hook) { fio_read_hook() = std::move(hook); }

void fio_before_read(const std::string& name) {
    if (fio_read_hook()) fio_read_hook()(name);
}
