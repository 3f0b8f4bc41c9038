#include "host/fio/fio_db_folder.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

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

// The project folder the database folder `folder` records; empty for none.
std::string fio_db_recorded_project(int folder) {
    const int fd = ::openat(folder, s_fio_db_project_file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat info;
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[4097];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0 && static_cast<size_t>(n) < sizeof buffer) text.assign(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (text.empty() || text.back() != '\n') return std::string();
    text.pop_back();
    return text;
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
    if (fd < 0)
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

void FIO_FILE_AT::see_staged() {
    std::string staged;
    if (fio_staged_temporary(m_folder, m_name, &staged)) m_name = staged;
}

void fio_remove_leftover_db_temporaries() {
    int error = 0;
    std::string reason;
    const int folder = fio_db_folder_open(false, &error, &reason);
    if (folder < 0) return;
    fio_remove_dead_temporaries(folder);
    ::close(folder);
}

FIO_DB_FOLDER_SCOPE::FIO_DB_FOLDER_SCOPE() { fio_db_folder().enter(); }

FIO_DB_FOLDER_SCOPE::~FIO_DB_FOLDER_SCOPE() { fio_db_folder().leave(); }

FIO_DB_FOLDER_OWNER::~FIO_DB_FOLDER_OWNER() {
    if (m_fd < 0) return;
    ::close(m_fd);
    fio_db_folder().leave();
}

bool FIO_DB_FOLDER_OWNER::take(std::string* other, bool* running, std::string* unrecorded) {
    other->clear();
    unrecorded->clear();
    *running = false;
    if (m_fd >= 0) return true;
    // Held until the owner goes: the fit's files go into the folder taken here, whatever
    // stands at its path later.
    fio_db_folder().enter();
    int error = 0;
    std::string reason;
    // A "db" that is missing or no folder is the fit's to make or refuse.
    const int fd = fio_db_folder_open(false, &error, &reason);
    const std::string recorded = fd < 0 ? std::string() : fio_db_recorded_project(fd);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *running = true;
        *other = recorded;
    } else if (fd >= 0 && fio_db_serves_other(recorded, fd)) {
        *other = recorded;
    } else if (fd >= 0) {
        m_fd = fd;
    }
    if (m_fd < 0) {
        if (fd >= 0) ::close(fd);
        fio_db_folder().leave();
        return fd < 0;
    }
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
