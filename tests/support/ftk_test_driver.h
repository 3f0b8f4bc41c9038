// Runs the built `ftk-fit` on designs a user would write: the family's embedded design
// as JSON, edited, written to a temporary file.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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
