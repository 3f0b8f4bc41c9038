// One fit at a time in a project folder: a fit holds the lock of its folder from before
// it writes anything until it ends. The system releases it when the process dies, so a
// killed fit leaves no lock behind.
#pragma once

#include <string>

class FIO_PROJECT_LOCK {
public:
    FIO_PROJECT_LOCK() = default;
    ~FIO_PROJECT_LOCK();
    FIO_PROJECT_LOCK(const FIO_PROJECT_LOCK&) = delete;
    FIO_PROJECT_LOCK& operator=(const FIO_PROJECT_LOCK&) = delete;

    // Takes the lock of the working folder, the folder itself (`flock`), never waiting:
    // a copy of the folder, hard-linked files and all, is a folder of its own, and no
    // file of it can stand in the lock's way. Nothing is written. False with `*in_use`
    // when another fit holds it, else with the system's reason.
    bool take(bool* in_use, std::string* reason);

private:
    int m_fd = -1;
};
