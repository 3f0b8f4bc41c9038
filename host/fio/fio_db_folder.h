// The project's database folder (`gen_get_db_dir_path`), where the fit keeps the files it
// makes for the design. Opened once per fit, as the dump folder is: every file of it is
// made, read, renamed and removed relative to that one descriptor, so the folder swapped
// for a link during the fit sends nothing elsewhere.
#pragma once

#include <fcntl.h>

#include <string>

#include "host/fio/fio_whole_file.h"

// Whether `name` is a file of the database folder as the fit names its own ("db/" and a
// name without a slash); that name in `*leaf`.
bool fio_db_file_leaf(const std::string& name, std::string* leaf);

// A descriptor of the database folder that the caller closes, the folder made when
// missing if `make`; -1 with the system's error in `*error`, and with `*reason` naming
// the folder.
int fio_db_folder_open(bool make, int* error, std::string* reason);

// Where a file name is looked for: the database folder's descriptor and the name in it
// for a file of that folder, else the working folder (AT_FDCWD) and the name as given.
class FIO_FILE_AT {
public:
    FIO_FILE_AT() = default;
    ~FIO_FILE_AT();
    FIO_FILE_AT(const FIO_FILE_AT&) = delete;
    FIO_FILE_AT& operator=(const FIO_FILE_AT&) = delete;

    // False, with the error, when the database folder cannot be opened (or made, with
    // `make`).
    bool locate(const std::string& name, bool make);
    // For a read: the name becomes that of the file staged there (FIO_WHOLE_FILE_STAGE),
    // if one is. False, with the error, when its folder cannot be looked at.
    bool see_staged();
    int folder() const { return m_folder; }
    const std::string& name() const { return m_name; }
    bool in_db() const { return m_in_db; }
    int error() const { return m_error; }
    const std::string& reason() const { return m_reason; }

private:
    int m_folder = AT_FDCWD;
    std::string m_name;
    bool m_in_db = false;
    int m_error = 0;
    std::string m_reason;
};

// A database folder serves one project. The driver takes the working folder's "db" for
// its project (the working folder) before the fit, opening it there once, and holds it
// until it ends: it is the database folder of the fit (as a scope of the folder holds
// it), its lock (`flock` on the folder) keeps out a fit that runs meanwhile, and the
// project folder's path, written in it (".ftk_project") through that descriptor, later
// fits of another project whose "db" leads to the same folder (links to a shared one)
// while the first project's "db" still leads there. A "db" the fit made is taken after
// the fit, as the fit opened it, never by its path again. Nothing of another project's
// is read or replaced, and a record that cannot be read as a regular file is never
// replaced either.
class FIO_DB_FOLDER_OWNER {
public:
    FIO_DB_FOLDER_OWNER() = default;
    ~FIO_DB_FOLDER_OWNER();
    FIO_DB_FOLDER_OWNER(const FIO_DB_FOLDER_OWNER&) = delete;
    FIO_DB_FOLDER_OWNER& operator=(const FIO_DB_FOLDER_OWNER&) = delete;

    // True when there is no "db" folder yet (a file there is the fit's to refuse when it
    // needs the folder) or it is this project's now, with the system's reason in
    // `*unrecorded` when the project could not be written in it (it is this project's
    // for this fit all the same). Holding it, removes the temporaries of fits no longer
    // running there. False when another project's: `*other` names its folder (empty when
    // not known) and `*running` says whether a fit holds it now; or when it cannot serve
    // (it cannot be opened or locked, or its record cannot be read or is not a regular
    // file), with `*problem` saying why.
    bool take(std::string* other, bool* running, std::string* unrecorded, std::string* problem);

private:
    int m_fd = -1;
    // Whether the folder's scope is held: from the first take on.
    bool m_entered = false;
};

// While one is alive, the database folder is opened once, at its first use, and kept
// for the rest of the scope; a folder that is a link then is followed that once. The
// names the scope's files were claimed under stay held while it lives. The host's fitter
// run holds one.
class FIO_DB_FOLDER_SCOPE {
public:
    FIO_DB_FOLDER_SCOPE();
    ~FIO_DB_FOLDER_SCOPE();
    FIO_DB_FOLDER_SCOPE(const FIO_DB_FOLDER_SCOPE&) = delete;
    FIO_DB_FOLDER_SCOPE& operator=(const FIO_DB_FOLDER_SCOPE&) = delete;

private:
    FIO_CLAIM_SCOPE m_claims;
};
