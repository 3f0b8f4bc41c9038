#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct RUN_RESULT {
    int status = -1;
    std::string output;
};

// Runs the built driver with fixed arguments (never design text) and captures both streams.
RUN_RESULT run_driver(const std::string& arguments) {
    std::string command = std::string(FTK_TEST_BIN_DIR) + "/ftk-fit " + arguments + " 2>&1";
    RUN_RESULT result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace

TEST(FtkFit, ReportsRegistrationAndLeavesNothingAfterUnload) {
    RUN_RESULT r = run_driver("--mem-report");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("messages registered at load: 7 classes, 172 numbers"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("184000-184053: 54"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("library unloaded"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("segment FTK: 0 live objects, 0 bytes"), std::string::npos) << r.output;
}

TEST(FtkFit, BadInputEndsWithStatusTwo) {
    struct CASE {
        const char* arguments;
        const char* expected;
    };
    const CASE cases[] = {
        {"--library /nonexistent/libftk.so", "cannot load the library /nonexistent/libftk.so"},
        {"--set novalue", "setting 'novalue'"},
        {"--ini /nonexistent/settings.ini", "/nonexistent/settings.ini"},
    };
    for (const CASE& c : cases) {
        RUN_RESULT r = run_driver(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.arguments << "\n" << r.output;
    }
}

TEST(FtkFit, LibraryWithoutEntryPointIsRefused) {
    // The host library loads but has no ftk_execute.
    RUN_RESULT r = run_driver(std::string("--library ") + FTK_TEST_BIN_DIR + "/libftkhost.so");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("has no entry point ftk_execute"), std::string::npos) << r.output;
}

TEST(FtkFit, FamilyAndDeviceSelectTheCatalogueDeviceAndDefaultDesign) {
    struct CASE {
        const char* arguments;
        const char* device_line;
        const char* design_line;
    };
    const CASE cases[] = {
        {"", "Device TRV44A: family Torvik (44)", "Design torvik_default (torvik)"},
        {"--family dralen", "Device DRL8A: family Dralen (8)", "Design dralen_default (dralen)"},
        {"--family mirtel", "Device MRT15A: family Mirtel (15)", "Design mirtel_default (mirtel)"},
        {"--device MRT15A", "Device MRT15A: family Mirtel (15)", "Design mirtel_default (mirtel)"},
    };
    for (const CASE& c : cases) {
        RUN_RESULT r = run_driver(c.arguments);
        EXPECT_EQ(r.status, 0) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.device_line), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.design_line), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find("fit: succeeded"), std::string::npos) << c.arguments << "\n" << r.output;
    }
}

TEST(FtkFit, TraceShowsTheStagesAndAFailingOperationFailsTheFit) {
    RUN_RESULT ok = run_driver("--trace");
    EXPECT_EQ(ok.status, 0) << ok.output;
    for (const char* op : {"FSAC_PRE_FIT_NETLIST_ADJUST_OP", "core placer", "fitter_post_cleanup"})
        EXPECT_NE(ok.output.find(op), std::string::npos) << op << "\n" << ok.output;

    RUN_RESULT failed = run_driver("--trace --set host_fail_ops=FSAC_JTAG_PLACE_OP");
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("fit: failed"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("FSAC_JTAG_PLACE_OP() FAILED"), std::string::npos) << failed.output;
    EXPECT_EQ(failed.output.find("core placer"), std::string::npos) << failed.output;
}

TEST(FtkFit, DesignWrittenAndReadBackIsIdentical) {
    const std::string first = "ftk_fit_test_first.json";
    const std::string second = "ftk_fit_test_second.json";
    RUN_RESULT w = run_driver("--family dralen --write-design " + first);
    ASSERT_EQ(w.status, 0) << w.output;
    RUN_RESULT r = run_driver("--family dralen --design " + first + " --write-design " + second);
    ASSERT_EQ(r.status, 0) << r.output;
    auto slurp = [](const std::string& path) {
        std::string text;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) return text;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
        std::fclose(f);
        return text;
    };
    std::string a = slurp(first);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, slurp(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(FtkFit, BadDeviceOrDesignEndsWithStatusTwo) {
    const std::string bad = "ftk_fit_test_bad.json";
    FILE* f = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"format\": ", f);
    std::fclose(f);
    struct CASE {
        std::string arguments;
        const char* expected;
    };
    const CASE cases[] = {
        {"--family norvane", "unknown family 'norvane'"},
        {"--device NOPE1", "unknown device 'NOPE1'"},
        {"--family torvik --device MRT15A", "is not of family"},
        {"--design " + bad, bad.c_str()},
        {"--family mirtel --design /nonexistent/design.json", "/nonexistent/design.json"},
    };
    for (const CASE& c : cases) {
        RUN_RESULT r = run_driver(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.arguments << "\n" << r.output;
    }
    std::remove(bad.c_str());
}
