// A folder a fit makes its files in, opened once while a scope holds it: swapped for a
// link or moved during the fit, it is still the folder the fit's files go into.
#pragma once

#include <mutex>
#include <string>

class FIO_HELD_FOLDER {
public:
    FIO_HELD_FOLDER() = default;
    FIO_HELD_FOLDER(const FIO_HELD_FOLDER&) = delete;
    FIO_HELD_FOLDER& operator=(const FIO_HELD_FOLDER&) = delete;

    // A scope inside another leaves the folder to the outer one; the last one closes it.
    void enter();
    void leave();

    // A descriptor of the folder `dir` that the caller closes. Within a scope the first
    // call opens the folder (following a link there that once) and the later ones get
    // that folder, whatever stands at its path by then; a call for another `dir` opens
    // that one and holds it instead, so a later call for the first path opens it anew.
    // Without a scope each call opens the folder anew. With `make` a missing folder is
    // made first, then opened without following a link put at its name since. -1 when
    // there is none, with the system's error in `*error` and `*making` true when making
    // it failed.
    int open(const std::string& dir, bool make, int* error, bool* making);
    // A descriptor of the folder a scope holds for `dir`, never opened anew; -1 when none
    // is held, or with the system's error in `*error`.
    int held(const std::string& dir, int* error);
    // Until the scopes end, the folder is opened only where no link stands at its path
    // (ELOOP otherwise): nothing stood there when the caller looked.
    void follow_no_link();
    bool follows_no_link();

private:
    std::mutex m_mutex;
    int m_scopes = 0;
    int m_fd = -1;
    bool m_follow_no_link = false;
    // The path the descriptor was opened for: a call that names another folder gets
    // that one.
    std::string m_dir;
};
