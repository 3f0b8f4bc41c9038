#include "host/fio/fio_whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

const char* const FIO_OUTPUT_TEMP_PREFIX = ".ftk_out_";
const char* const FIO_MEMORY_FILE_TEMP_PREFIX = ".mio_";
const char* const FIO_DUMP_TEMP_PREFIX = ".ftk_dump_";

namespace {

const int FIO_WHOLE_FILE_TEMP_ATTEMPTS = 16;
// Links followed from a user's output name before giving up, as the system does.
const int FIO_WHOLE_FILE_MAX_LINKS = 40;

std::atomic<unsigned long>& fio_whole_file_next_temp() {
    static std::atomic<unsigned long> s_next{0};
    return s_next;
}

// The temporaries this process has now (begun, or staged): one of its id that is not
// among them was left by a dead process that had the same id.
struct FIO_LIVE_TEMPS {
    std::mutex mutex;
    std::set<std::string> names;
};

FIO_LIVE_TEMPS& fio_live_temps() {
    static FIO_LIVE_TEMPS s_live;
    return s_live;
}

void fio_temp_live(const std::string& name, bool live) {
    FIO_LIVE_TEMPS& temps = fio_live_temps();
    const std::lock_guard<std::mutex> lock(temps.mutex);
    if (live) {
        temps.names.insert(name);
    } else {
        temps.names.erase(name);
    }
}

bool fio_temp_is_live(const std::string& name) {
    FIO_LIVE_TEMPS& temps = fio_live_temps();
    const std::lock_guard<std::mutex> lock(temps.mutex);
    return temps.names.count(name) != 0;
}

bool fio_whole_file_write_all(int fd, const char* data, size_t size, int* error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Renames without replacing; a file system that cannot do that in one step gets a
// hard link, which fails as well when the name is taken.
int fio_whole_file_rename_new(int folder, const std::string& temp, const std::string& name) {
    if (::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
    if (::linkat(folder, temp.c_str(), folder, name.c_str(), 0) != 0) return errno;
    ::unlinkat(folder, temp.c_str(), 0);
    return 0;
}

// A name this process holds: the folder, the name in it, and the locked file there.
struct FIO_CLAIM {
    dev_t dev;
    ino_t ino;
    std::string name;
    int fd;
};

// A file staged at a name: the folder (its identity and a descriptor of it), the name,
// the temporary holding the file, the earlier file at the name, locked (-1 for none),
// and whether it was written again since it was claimed.
struct FIO_STAGED {
    dev_t dev;
    ino_t ino;
    int folder;
    std::string name;
    std::string temp;
    int lock_fd;
    bool rewritten;
};

struct FIO_CLAIMS {
    std::mutex mutex;
    int scopes = 0;
    std::vector<FIO_CLAIM> held;
    std::vector<FIO_STAGED> staged;
};

FIO_CLAIMS& fio_claims() {
    static FIO_CLAIMS s_claims;
    return s_claims;
}

bool fio_folder_id(int folder, struct stat* info) { return ::fstat(folder, info) == 0; }

bool fio_claim_held(int folder, const std::string& name) {
    struct stat info;
    if (!fio_folder_id(folder, &info)) return false;
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    for (const FIO_CLAIM& claim : claims.held)
        if (claim.dev == info.st_dev && claim.ino == info.st_ino && claim.name == name) return true;
    return false;
}

// `fd`, the locked file now at the name, is kept while a scope lives, else closed.
void fio_claim_keep(int folder, const std::string& name, int fd) {
    struct stat info;
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    if (claims.scopes == 0 || !fio_folder_id(folder, &info)) {
        ::close(fd);
        return;
    }
    for (FIO_CLAIM& claim : claims.held) {
        if (claim.dev == info.st_dev && claim.ino == info.st_ino && claim.name == name) {
            ::close(claim.fd);
            claim.fd = fd;
            return;
        }
    }
    claims.held.push_back(FIO_CLAIM{info.st_dev, info.st_ino, name, fd});
}

bool fio_same_inode(const struct stat& one, const struct stat& two) {
    return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

void fio_staged_drop(const FIO_STAGED& staged) {
    ::unlinkat(staged.folder, staged.temp.c_str(), 0);
    fio_temp_live(staged.temp, false);
    if (staged.lock_fd >= 0) ::close(staged.lock_fd);
    ::close(staged.folder);
}

// The file staged at the name in the folder `info` describes; null for none. Under the
// claims' mutex.
FIO_STAGED* fio_staged_at(FIO_CLAIMS& claims, const struct stat& info, const std::string& name) {
    for (FIO_STAGED& staged : claims.staged)
        if (staged.dev == info.st_dev && staged.ino == info.st_ino && staged.name == name) return &staged;
    return nullptr;
}

bool fio_is_staged(int folder, const std::string& name) {
    struct stat info;
    if (!fio_folder_id(folder, &info)) return false;
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    return fio_staged_at(claims, info, name) != nullptr;
}

// Removes the file staged at the name; the name keeps what it held.
void fio_staged_forget(int folder, const std::string& name) {
    struct stat info;
    if (!fio_folder_id(folder, &info)) return;
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    for (auto it = claims.staged.begin(); it != claims.staged.end(); ++it) {
        if (it->dev != info.st_dev || it->ino != info.st_ino || it->name != name) continue;
        fio_staged_drop(*it);
        claims.staged.erase(it);
        return;
    }
}

// The complete temporary becomes the file staged at the name, in place of one staged
// there before: as a copy when `rewritten` is false, else as its words written again.
// False when nothing is staged there.
bool fio_whole_file_restage(int folder, const std::string& temp, const std::string& name, bool rewritten) {
    struct stat info;
    if (!fio_folder_id(folder, &info)) return false;
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    FIO_STAGED* staged = fio_staged_at(claims, info, name);
    if (staged == nullptr) return false;
    ::unlinkat(staged->folder, staged->temp.c_str(), 0);
    fio_temp_live(staged->temp, false);
    staged->temp = temp;
    staged->rewritten = rewritten;
    return true;
}

// Claims the name for the complete temporary without renaming it there: a regular file
// at the name stays, locked, unless a running writer holds it (EEXIST with `*taken`);
// a folder there is refused.
int fio_whole_file_stage(int folder, const std::string& temp, const std::string& name, bool* taken) {
    struct stat info;
    if (!fio_folder_id(folder, &info)) return errno;
    if (fio_whole_file_restage(folder, temp, name, false)) return 0;
    struct stat standing;
    int lock_fd = -1;
    if (::fstatat(folder, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(standing.st_mode)) return EISDIR;
        if (S_ISREG(standing.st_mode) && !fio_claim_held(folder, name)) {
            lock_fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            // Gone or replaced meanwhile, it holds nothing; else the name is not held unlocked.
            if (lock_fd < 0 && errno != ENOENT && errno != ELOOP) return errno;
            if (lock_fd >= 0 && ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                ::close(lock_fd);
                if (error != EWOULDBLOCK) return error;
                *taken = true;
                return EEXIST;
            }
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    const int kept = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        const int error = errno;
        if (lock_fd >= 0) ::close(lock_fd);
        return error;
    }
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    claims.staged.push_back(FIO_STAGED{info.st_dev, info.st_ino, kept, name, temp, lock_fd, false});
    return 0;
}

bool fio_claim_scope_alive() {
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    return claims.scopes > 0;
}

// Renames the temporary over what stands at the name, unless a running writer holds
// it: a regular file there is locked first, and one locked already is held. Under the
// lock the name must still lead to the file locked, else it is looked at again. EEXIST
// with `*taken` when held.
int fio_whole_file_claim(int folder, const std::string& temp, const std::string& name, bool* taken) {
    for (int attempt = 0; attempt < FIO_WHOLE_FILE_TEMP_ATTEMPTS; ++attempt) {
        struct stat standing;
        if (::fstatat(folder, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return errno;
            const int error = fio_whole_file_rename_new(folder, temp, name);
            if (error != EEXIST) return error;
            continue;
        }
        if (S_ISDIR(standing.st_mode)) return EISDIR;
        if (!S_ISREG(standing.st_mode)) {
            // No writer holds a link or a FIFO: it goes once the new file is whole, and
            // the name is taken only where nothing stands.
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
            continue;
        }
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ELOOP) continue;
            return errno;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) return error;
            *taken = true;
            return EEXIST;
        }
        struct stat locked;
        struct stat now;
        const bool same = ::fstat(fd, &locked) == 0 &&
                          ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                          fio_same_inode(locked, now);
        int error = 0;
        if (same && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) error = errno;
        ::close(fd);
        if (same) return error;
    }
    *taken = true;
    return EEXIST;
}

// `prefix`, a process id, '_' and a number; the process id in `*pid`.
bool fio_whole_file_is_temporary(const char* entry, const std::string& prefix, pid_t* pid) {
    const std::string name = entry;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t underscore = name.find('_', prefix.size());
    if (underscore == std::string::npos || underscore == prefix.size() || underscore + 1 == name.size()) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (i != underscore && (name[i] < '0' || name[i] > '9')) return false;
    if (underscore - prefix.size() > 9) return false;
    *pid = static_cast<pid_t>(std::stol(name.substr(prefix.size(), underscore - prefix.size())));
    return true;
}

// The descriptor a name of the process's own open files stands for (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N); -1 for any other name.
int fio_own_descriptor(const std::string& path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string start(prefix);
        if (path.compare(0, start.size(), start) != 0) continue;
        const std::string number = path.substr(start.size());
        if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(number);
    }
    return -1;
}

// Writes `text` into `fd` as it is: a device, a FIFO, a terminal, or a file the process
// has open. A reader gone is EPIPE, not a signal that ends the driver. 0 or the error.
int fio_write_into(int fd, const std::string& text) {
    // What the process wrote before comes first.
    std::fflush(stdout);
    std::fflush(stderr);
    sigset_t pipe_signal;
    sigset_t before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t pending;
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const bool was_pending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    int error = 0;
    (void)fio_whole_file_write_all(fd, text.data(), text.size(), &error);
    if (error == EPIPE && !was_pending) {
        const struct timespec now = {0, 0};
        ::sigtimedwait(&pipe_signal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

bool fio_whole_file_process_runs(pid_t pid, const char* entry) {
    if (pid == ::getpid()) return fio_temp_is_live(entry);
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string fio_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

FIO_WHOLE_FILE::~FIO_WHOLE_FILE() {
    abandon();
    if (m_folder >= 0) ::close(m_folder);
}

bool FIO_WHOLE_FILE::fail(int error) {
    if (m_error == 0) m_error = error;
    abandon();
    // A staged file that could not be written again is not placed either.
    if (m_at_staged) fio_staged_forget(m_folder, m_name);
    m_at_staged = false;
    return false;
}

bool FIO_WHOLE_FILE::open(int folder, const std::string& name, const char* temp_prefix, mode_t mode) {
    abandon();
    if (m_folder >= 0) ::close(m_folder);
    m_error = 0;
    m_name_taken = false;
    m_at_staged = false;
    m_name = name;
    // A descriptor of its own: the rename at the end goes into the folder the file was
    // begun in, whatever the caller does with theirs.
    m_folder = folder == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    m_folder_failed = m_folder < 0;
    if (m_folder < 0) return fail(errno);
    m_at_staged = fio_is_staged(m_folder, m_name);
    for (int attempt = 0; attempt < FIO_WHOLE_FILE_TEMP_ATTEMPTS; ++attempt) {
        const std::string temp = std::string(temp_prefix) + std::to_string(::getpid()) + "_" +
                                 std::to_string(fio_whole_file_next_temp()++);
        // Live before it exists: a clean-up meanwhile never takes it for a dead one's.
        fio_temp_live(temp, true);
        const int fd = ::openat(m_folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = temp;
            return true;
        }
        const int error = errno;
        fio_temp_live(temp, false);
        if (error != EEXIST) return fail(error);
    }
    return fail(EEXIST);
}

bool FIO_WHOLE_FILE::write(const char* data, size_t size) {
    if (m_fd < 0) return fail(m_error != 0 ? m_error : EBADF);
    int error = 0;
    if (!fio_whole_file_write_all(m_fd, data, size, &error)) return fail(error);
    return true;
}

void FIO_WHOLE_FILE::set_mode(mode_t mode) {
    if (m_fd >= 0 && ::fchmod(m_fd, mode) != 0) fail(errno);
}

bool FIO_WHOLE_FILE::commit(FIO_WHOLE_FILE_PLACING placing, bool durable) {
    if (m_fd < 0) return fail(m_error != 0 ? m_error : EBADF);
    if (durable && ::fsync(m_fd) != 0) return fail(errno);
    const bool stage = placing == FIO_WHOLE_FILE_STAGE && fio_claim_scope_alive();
    if (placing == FIO_WHOLE_FILE_STAGE && !stage) placing = FIO_WHOLE_FILE_CLAIM;
    // The scope may have ended since the file was begun.
    m_at_staged = m_at_staged && fio_is_staged(m_folder, m_name);
    if (stage || m_at_staged) {
        const int fd = m_fd;
        m_fd = -1;
        int error = ::close(fd) != 0 ? errno : 0;
        // Written again, the staged file keeps its claim and waits for the fit's end.
        if (error == 0 && m_at_staged && !fio_whole_file_restage(m_folder, m_temp, m_name, !stage)) error = ENOENT;
        if (error == 0 && !m_at_staged) error = fio_whole_file_stage(m_folder, m_temp, m_name, &m_name_taken);
        if (error != 0) return fail(error);
        // The temporary is the staged file's now.
        m_temp.clear();
        m_at_staged = false;
        return true;
    }
    // A held name is locked from the moment the new file stands there.
    const bool hold = placing == FIO_WHOLE_FILE_CLAIM || fio_claim_held(m_folder, m_name);
    int held_fd = -1;
    if (hold) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) return fail(errno);
        held_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (held_fd < 0) return fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    int error = ::close(fd) != 0 ? errno : 0;
    if (error == 0 && placing == FIO_WHOLE_FILE_CLAIM) {
        error = fio_whole_file_claim(m_folder, m_temp, m_name, &m_name_taken);
    } else if (error == 0 && ::renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        if (held_fd >= 0) ::close(held_fd);
        return fail(error);
    }
    fio_temp_live(m_temp, false);
    m_temp.clear();
    if (held_fd >= 0) fio_claim_keep(m_folder, m_name, held_fd);
    // The name itself on disk too, for a file the user keeps.
    if (durable) ::fsync(m_folder);
    return true;
}

void FIO_WHOLE_FILE::abandon() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty() && m_folder >= 0) ::unlinkat(m_folder, m_temp.c_str(), 0);
    if (!m_temp.empty()) fio_temp_live(m_temp, false);
    m_temp.clear();
}

std::string FIO_WHOLE_FILE::reason() const {
    return (m_folder_failed ? "its folder cannot be opened: " : "") + fio_error_text(m_error);
}

bool fio_write_user_file(const std::string& path, const std::string& text, std::string* reason) {
    namespace fs = std::filesystem;
    fs::path target(path);
    struct stat info;
    bool exists = false;
    for (int links = 0;; ++links) {
        const int own = fio_own_descriptor(target.string());
        if (own >= 0) {
            const int error = fio_write_into(own, text);
            if (error != 0) *reason = fio_error_text(error);
            return error == 0;
        }
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                *reason = fio_error_text(errno);
                return false;
            }
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            break;
        }
        if (links == FIO_WHOLE_FILE_MAX_LINKS) {
            *reason = fio_error_text(ELOOP);
            return false;
        }
        std::error_code error;
        const fs::path leads_to = fs::read_symlink(target, error);
        if (error) {
            *reason = error.message();
            return false;
        }
        target = leads_to.is_absolute() ? leads_to : target.parent_path() / leads_to;
    }
    // A device, a FIFO or a terminal takes the text as it comes; never replaced.
    if (exists && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            *reason = fio_error_text(errno);
            return false;
        }
        int error = ::fstat(fd, &info) != 0 ? errno : 0;
        // Replaced by a regular file meanwhile: that one is replaced whole, below.
        const bool special = error == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
        if (special) error = fio_write_into(fd, text);
        if (::close(fd) != 0 && error == 0 && special) error = errno;
        if (error != 0) *reason = fio_error_text(error);
        if (error != 0 || special) return error == 0;
    } else if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        *reason = "not a regular file, a character device or a FIFO";
        return false;
    }
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        *reason = fio_error_text(EISDIR);
        return false;
    }
    const fs::path folder_path = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *reason = fio_error_text(errno);
        return false;
    }
    // What killed writers of outputs left beside this one.
    fio_remove_dead_temporaries(folder, FIO_OUTPUT_TEMP_PREFIX);
    FIO_WHOLE_FILE file;
    bool ok = file.open(folder, name, FIO_OUTPUT_TEMP_PREFIX, 0666);
    ::close(folder);
    if (ok && exists && S_ISREG(info.st_mode)) file.set_mode(info.st_mode & 07777);
    ok = ok && file.write(text.data(), text.size()) && file.commit(FIO_WHOLE_FILE_REPLACE, true);
    if (!ok) *reason = file.reason();
    return ok;
}

void fio_remove_dead_temporaries(int folder, const char* only_prefix) {
    static const char* const s_prefixes[] = {FIO_OUTPUT_TEMP_PREFIX, FIO_MEMORY_FILE_TEMP_PREFIX,
                                             FIO_DUMP_TEMP_PREFIX};
    const int fd = folder == AT_FDCWD ? ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    if (entries == nullptr) {
        ::close(fd);
        return;
    }
    ::rewinddir(entries);
    for (const dirent* entry = ::readdir(entries); entry != nullptr; entry = ::readdir(entries)) {
        pid_t pid = 0;
        bool temporary = false;
        for (const char* prefix : s_prefixes)
            temporary = temporary || ((only_prefix == nullptr || std::strcmp(prefix, only_prefix) == 0) &&
                                      fio_whole_file_is_temporary(entry->d_name, prefix, &pid));
        if (!temporary || fio_whole_file_process_runs(pid, entry->d_name)) continue;
        struct stat info;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(entries);
}

FIO_CLAIM_SCOPE::FIO_CLAIM_SCOPE() {
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    ++claims.scopes;
}

FIO_CLAIM_SCOPE::~FIO_CLAIM_SCOPE() {
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    if (--claims.scopes > 0) return;
    for (const FIO_STAGED& staged : claims.staged) fio_staged_drop(staged);
    std::vector<FIO_STAGED>().swap(claims.staged);
    for (const FIO_CLAIM& claim : claims.held) ::close(claim.fd);
    std::vector<FIO_CLAIM>().swap(claims.held);
}

bool fio_staged_temporary(int folder, const std::string& name, std::string* staged, int* error) {
    *error = 0;
    {
        FIO_CLAIMS& claims = fio_claims();
        const std::lock_guard<std::mutex> lock(claims.mutex);
        if (claims.staged.empty()) return false;
    }
    const size_t slash = name.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // Looked at, not opened: the folder's identity is all that is needed.
    struct stat info;
    if (::fstatat(folder, parent.empty() ? "." : parent.c_str(), &info, 0) != 0) {
        // No such folder holds nothing staged.
        if (errno != ENOENT && errno != ENOTDIR) *error = errno;
        return false;
    }
    if (!S_ISDIR(info.st_mode)) return false;
    FIO_CLAIMS& claims = fio_claims();
    const std::lock_guard<std::mutex> lock(claims.mutex);
    for (const FIO_STAGED& entry : claims.staged) {
        if (entry.dev != info.st_dev || entry.ino != info.st_ino || entry.name != leaf) continue;
        *staged = parent + entry.temp;
        return true;
    }
    return false;
}

std::vector<FIO_UNPLACED_FILE> fio_place_staged_files(bool first_writes_too) {
    std::vector<FIO_STAGED> staged;
    {
        FIO_CLAIMS& claims = fio_claims();
        const std::lock_guard<std::mutex> lock(claims.mutex);
        staged.swap(claims.staged);
    }
    std::vector<FIO_UNPLACED_FILE> unplaced;
    for (FIO_STAGED& file : staged) {
        if (file.rewritten || first_writes_too) {
            // The claim protocol locks the earlier file anew; the new one is held from the
            // moment it stands there.
            if (file.lock_fd >= 0) ::close(file.lock_fd);
            file.lock_fd = ::openat(file.folder, file.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            int error = file.lock_fd < 0 ? errno : 0;
            if (error == 0 && ::flock(file.lock_fd, LOCK_EX | LOCK_NB) != 0) error = errno;
            bool taken = false;
            if (error == 0) error = fio_whole_file_claim(file.folder, file.temp, file.name, &taken);
            if (error == 0) {
                fio_temp_live(file.temp, false);
                file.temp.clear();
                fio_claim_keep(file.folder, file.name, file.lock_fd);
                file.lock_fd = -1;
            } else {
                char folder_path[PATH_MAX];
                const std::string link = "/proc/self/fd/" + std::to_string(file.folder);
                const ssize_t n = ::readlink(link.c_str(), folder_path, sizeof folder_path - 1);
                const std::string folder = n > 0 ? std::string(folder_path, static_cast<size_t>(n)) + "/" : "";
                unplaced.push_back(FIO_UNPLACED_FILE{folder + file.name, fio_error_text(error)});
            }
        }
        if (!file.temp.empty()) {
            ::unlinkat(file.folder, file.temp.c_str(), 0);
            fio_temp_live(file.temp, false);
        }
        if (file.lock_fd >= 0) ::close(file.lock_fd);
        ::close(file.folder);
    }
    return unplaced;
}
