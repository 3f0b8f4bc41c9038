#include "host/fio/fio_db_folder.h"

#include <unistd.h>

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
