// Files on disk for tests of what a fit writes: fresh folders, their entries, and writes
// that fail as on a full disk, without root rights: a file-size limit with SIGXFSZ
// ignored makes a write beyond it fail with EFBIG.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

// A fresh folder, removed with everything in it.
struct FTK_TEST_FOLDER {
    std::filesystem::path path;
    FTK_TEST_FOLDER() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ftk_test_files_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~FTK_TEST_FOLDER() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    FTK_TEST_FOLDER(const FTK_TEST_FOLDER&) = delete;
    FTK_TEST_FOLDER& operator=(const FTK_TEST_FOLDER&) = delete;
};

// The names in a folder (not below it); empty when it is missing.
inline std::set<std::string> ftk_test_folder_entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// Those of them that begin with a point.
inline std::set<std::string> ftk_test_hidden_entries(const std::filesystem::path& folder) {
    std::set<std::string> hidden;
    for (const std::string& name : ftk_test_folder_entries(folder))
        if (name[0] == '.') hidden.insert(name);
    return hidden;
}

// Lets another user reach the folder `path` and do anything in it: each folder on the way
// (the tests' private temporary folder, say) that they cannot pass through gets that
// right, where this process may give it.
inline void ftk_test_let_others_in(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::all, std::filesystem::perm_options::add, ignored);
    for (std::filesystem::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        const std::filesystem::perms now = std::filesystem::status(folder, ignored).permissions();
        if ((now & std::filesystem::perms::others_exec) == std::filesystem::perms::none)
            std::filesystem::permissions(folder, std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::add, ignored);
        if (folder == folder.parent_path()) break;
    }
}

// Whether a process holds a `flock` lock of the file or folder `path`, as the system
// lists them (looking never takes the lock, so the holder is never kept out).
inline bool ftk_test_lock_held(const std::filesystem::path& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find(" FLOCK ") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

// Waits up to a minute for a process to hold that lock; whether one does.
inline bool ftk_test_wait_for_lock(const std::filesystem::path& path) {
    for (int tries = 0; tries < 6000; ++tries) {
        if (ftk_test_lock_held(path)) return true;
        usleep(10000);
    }
    return false;
}

// Runs `body` in a child process whose files cannot grow beyond `bytes`; what it
// returns, empty when all went as expected, or how the child ended otherwise.
inline std::string ftk_test_with_file_size_limit(rlim_t bytes, const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
        close(pipe_fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {bytes, bytes};
        std::string result = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : "setrlimit failed";
        for (size_t done = 0; done < result.size();) {
            const ssize_t n = write(pipe_fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipe_fds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += "the child ended with status " + std::to_string(status);
    return result;
}

// The shell's words that run a command after them with the same limit.
inline std::string ftk_test_file_size_limit_prefix(size_t bytes) {
    // ulimit counts blocks of 512 bytes.
    return "trap '' XFSZ; ulimit -f " + std::to_string(bytes / 512) + "; ";
}
