// Runs the built `ftk-fit` on designs a user would write: the family's embedded design
// as JSON, edited, written to a temporary file.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

struct FTK_TEST_DRIVER_RUN {
    int status = -1;
    std::string output;
};

// The project folder of this process's driver runs unless a run names its own: a fresh
// temporary folder, removed at exit, so that the memory files of an embedded design
// and the database folder stay out of the working folder, and a design that one run
// writes finds them in a later run.
inline const std::string& ftk_test_driver_project_dir() {
    static const struct FTK_TEST_DRIVER_PROJECT {
        std::string path;
        FTK_TEST_DRIVER_PROJECT() {
            std::string pattern = (std::filesystem::temp_directory_path() / "ftk_test_project_XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        }
        ~FTK_TEST_DRIVER_PROJECT() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } s_project;
    return s_project.path;
}

// A command of fixed text, never design text; both streams captured.
inline FTK_TEST_DRIVER_RUN ftk_test_run_command(const std::string& command) {
    FTK_TEST_DRIVER_RUN result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Fixed arguments only, never design text; both streams captured.
inline FTK_TEST_DRIVER_RUN ftk_test_run_driver(const std::string& arguments) {
    const std::string& project = ftk_test_driver_project_dir();
    const std::string project_option =
        project.empty() || arguments.find("--project-dir") != std::string::npos ? "" : "--project-dir " + project + " ";
    return ftk_test_run_command(std::string(FTK_TEST_BIN_DIR) + "/ftk-fit " + project_option + arguments + " 2>&1");
}

// Whether strace runs here: the tests that make system calls fail skip without it.
inline bool ftk_test_have_strace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

// The driver run under strace, the `n`-th call (from 1) of `calls` (a comma-separated
// list, counted together) answered with `injection` ("error=ENOSPC", "signal=KILL"),
// or none when `n` is 0; the trace, each call with the files of its descriptors, in
// `trace` when it is not empty. With `path`, only the calls that name it (as the
// driver spells it, or by a descriptor of it) are counted. The leak check cannot run
// under a tracer.
inline FTK_TEST_DRIVER_RUN ftk_test_run_driver_traced(const std::string& arguments, const std::string& calls, int n,
                                                      const std::string& injection,
                                                      const std::string& trace = std::string(),
                                                      const std::string& path = std::string()) {
    const std::string inject =
        n == 0 ? std::string() : " -e inject=" + calls + ":" + injection + ":when=" + std::to_string(n);
    return ftk_test_run_command("ASAN_OPTIONS=detect_leaks=0 strace -qq -y -s 0 -o " +
                                (trace.empty() ? std::string("/dev/null") : trace) +
                                (path.empty() ? std::string() : " -P " + path) + " -e trace=" + calls + inject + " " +
                                FTK_TEST_BIN_DIR + "/ftk-fit " + arguments + " 2>&1");
}

// The words that run a command after them as an unprivileged user: none when the tests
// run as one; false when they run as root and cannot switch user.
inline bool ftk_test_unprivileged_prefix(std::string* prefix) {
    prefix->clear();
    if (geteuid() != 0) return true;
    const std::string words = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (std::system((words + "true > /dev/null 2>&1").c_str()) != 0) return false;
    *prefix = words;
    return true;
}

// The numbers (from 1) of the calls in a trace (above) whose first descriptor leads to
// a file whose path holds one of `parts`; every call's when `parts` is empty.
inline std::vector<int> ftk_test_traced_calls(const std::filesystem::path& trace,
                                              const std::vector<std::string>& parts) {
    std::vector<int> numbers;
    std::ifstream in(trace);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t open = line.find('(');
        if (open == std::string::npos || line.compare(0, 3, "+++") == 0 || line.compare(0, 3, "---") == 0) continue;
        ++number;
        const size_t start = line.find('<', open);
        const size_t end = line.find('>', start == std::string::npos ? open : start);
        const std::string path = start == std::string::npos || end == std::string::npos
                                     ? std::string()
                                     : line.substr(start + 1, end - start - 1);
        bool wanted = parts.empty();
        for (const std::string& part : parts) wanted = wanted || path.find(part) != std::string::npos;
        if (wanted) numbers.push_back(number);
    }
    return numbers;
}

// The driver's output without its lines of elapsed times, which differ from run to run.
inline std::string ftk_test_driver_untimed(const std::string& output) {
    std::istringstream lines(output);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("elapsed time is") == std::string::npos) kept += line + "\n";
    return kept;
}

// The embedded design the driver writes for `selector` ("--family X" or "--device P"),
// once per process; a null value when the driver fails.
inline nlohmann::ordered_json ftk_test_written_design(const std::string& selector) {
    static std::map<std::string, nlohmann::ordered_json> s_designs;
    auto found = s_designs.find(selector);
    if (found != s_designs.end()) return found->second;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ftk_test_written_" + std::to_string(s_designs.size()) + "_" +
                                                  std::to_string(getpid()) + ".json");
    nlohmann::ordered_json design;
    if (ftk_test_run_driver(selector + " --write-design " + file.string()).status == 0) {
        std::ifstream in(file);
        design = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    std::filesystem::remove(file);
    return s_designs[selector] = design;
}

// The family's embedded design as JSON.
inline nlohmann::ordered_json ftk_test_default_design(const std::string& family) {
    return ftk_test_written_design("--family " + family);
}

// A catalogue part's embedded design as JSON.
inline nlohmann::ordered_json ftk_test_part_design(const std::string& part) {
    return ftk_test_written_design("--device " + part);
}

// A catalogue part's embedded design; a failure of the test when the driver gives none.
inline nlohmann::ordered_json ftk_test_checked_part_design(const std::string& part) {
    nlohmann::ordered_json design = ftk_test_part_design(part);
    EXPECT_TRUE(design.is_object()) << part;
    return design;
}

inline bool ftk_test_output_has(const FTK_TEST_DRIVER_RUN& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

// The driver's own lines ("ftk-fit: ..."): a refused file's reason, a bad switch.
inline std::vector<std::string> ftk_test_driver_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ftk-fit:", 0) == 0) lines.push_back(line);
    return lines;
}

// The reader refused the file (status 2) with one line of its own, whose reason, after the
// file's name, is `message`; no internal error.
inline void ftk_test_expect_refused(const FTK_TEST_DRIVER_RUN& run, const std::string& message) {
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output.find("Internal Error"), std::string::npos) << run.output;
    const std::vector<std::string> lines = ftk_test_driver_lines(run.output);
    ASSERT_EQ(lines.size(), 1u) << run.output;
    const size_t file_end = lines[0].find(".json: ");
    ASSERT_NE(file_end, std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(file_end + 7), message);
}

// The atom of that name; a null JSON value when there is none.
inline nlohmann::ordered_json& ftk_test_design_atom(nlohmann::ordered_json& design, const std::string& name) {
    static nlohmann::ordered_json s_none;
    for (nlohmann::ordered_json& atom : design["atoms"])
        if (atom.value("name", "") == name) return atom;
    s_none = nullptr;
    return s_none;
}

// Fits the design (written to a temporary file) with the further arguments.
inline FTK_TEST_DRIVER_RUN ftk_test_fit_design(const nlohmann::ordered_json& design, const std::string& arguments = "") {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ftk_test_design_" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file);
        out << design.dump(2);
    }
    FTK_TEST_DRIVER_RUN result = ftk_test_run_driver("--design " + file.string() + " " + arguments);
    std::filesystem::remove(file);
    return result;
}
