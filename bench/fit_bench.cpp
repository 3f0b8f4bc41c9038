// Whole fits through ftk_execute on the scaled catalogue parts (x1 to x64) with the
// designs made for them, as ftk-fit runs them: the processor time per periphery atom
// placed and the peak memory of the fit with its device and design. `--profile` instead
// fits each part's x64 version once and prints where that fit's time went.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design.h"
#include "host/design/design_scaled.h"
#include "host/dev/dloc_translator.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen_profile_bins.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"

namespace {

// The parts of the default layout: Torvik's default part, each family's transceiver part
// and Dralen's LVDS part; then each family's memory-interface part.
const char* const s_fit_bench_parts[] = {"TRV44A", "TRV44H", "DRL8H", "DRL8L", "MRT15H", "TRV44M", "DRL8M", "MRT15M"};
const int s_fit_bench_sizes[] = {1, 4, 16, 64};
// The transceiver parts again with every copy's transceiver instances left free over the
// strips (`ftk-fit --free-transceivers`), as a user's design leaves them.
const char* const s_fit_bench_free_parts[] = {"DRL8H", "MRT15H"};
const int s_fit_bench_free_sizes[] = {4, 16, 64};
// The memory-interface module's post-processing after each placement, whose time per
// atom should stay flat as the design grows.
const char* const s_fit_bench_post_process_bin = "FTK_MODULE_MINT::post_process_legal_placement";

using FIT_BENCH_EXECUTE = bool (*)(CMP_FACADE*);

// A fit's inputs and the library, loaded for each fit as ftk-fit loads it: the library
// keeps per-process state (its second placement pass runs once while it is loaded).
struct FIT_BENCH_INPUT {
    std::unique_ptr<DEV_DEVICE> device;
    std::unique_ptr<DESIGN> design;
    void* library = nullptr;
    FIT_BENCH_EXECUTE execute = nullptr;
};

std::string fit_bench_library_path() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "libftk.so";
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path() / "libftk.so").string();
}

void fit_bench_free(FIT_BENCH_INPUT& input) {
    if (input.library != nullptr) dlclose(input.library);
    input.library = nullptr;
    input.design.reset();
    DMGR_UTILITY::set_current_device(nullptr);
    input.device.reset();
    dloc_delete_translators();
}

bool fit_bench_make(const CATALOGUE_PART_DESC& part, int size, FIT_BENCH_INPUT& input, std::string& error,
                    bool free_transceivers = false) {
    input.design.reset(design_create_for_part(part, size, &error, free_transceivers));
    if (!input.design) return false;
    // The memory files the design ships with go where the fit reads them, as ftk-fit writes them.
    if (!design_write_memory_files(*input.design, &error)) return false;
    input.device.reset(catalogue_build_device(part, size));
    DMGR_UTILITY::set_current_device(input.device.get());
    const std::string library = fit_bench_library_path();
    input.library = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (input.library != nullptr)
        input.execute = reinterpret_cast<FIT_BENCH_EXECUTE>(dlsym(input.library, "ftk_execute"));
    if (input.execute == nullptr) {
        error = "cannot load ftk_execute from " + library;
        fit_bench_free(input);
        return false;
    }
    return true;
}

bool fit_bench_execute(FIT_BENCH_INPUT& input) {
    MSG_LOG::get().clear();
    fitcc_trace_clear();
    CMP_FACADE facade(input.device.get(), input.design.get(), input.design->get_name());
    facade.get_option_interface()->set_project_defaults();
    return input.execute(&facade);
}

size_t fit_bench_unplaced() {
    size_t unplaced = 0;
    for (const auto& entry : fitcc_fit_report().unplaced_by_type) unplaced += entry.second;
    return unplaced;
}

// The process's processor time: on a shared machine the wall time is mostly the load.
double fit_bench_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The wall-clock seconds of every profile bin of that title, wherever it sits in the tree.
double fit_bench_bin_seconds(const char* title) {
    double seconds = 0;
    for (const GEN_PROFILE_BIN_INFO& bin : GEN_PROFILE_BINS::bins())
        if (bin.title == title) seconds += bin.seconds;
    return seconds;
}

// The process's peak resident memory, in MB, since the last reset; the memory a previous
// fit freed goes back to the system first, so that it does not count again.
void fit_bench_reset_peak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double fit_bench_peak_mb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_ftk_fit(benchmark::State& state, const CATALOGUE_PART_DESC* part, bool free_transceivers) {
    const int size = static_cast<int>(state.range(0));
    size_t periphery = 0;
    double peak = 0;
    double seconds = 0;
    double post_process_seconds = 0;
    int fits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fit_bench_reset_peak();
        FIT_BENCH_INPUT input;
        std::string error;
        if (!fit_bench_make(*part, size, input, error, free_transceivers)) {
            state.SkipWithError(error.c_str());
            break;
        }
        GEN_PROFILE_BINS::reset();
        state.ResumeTiming();
        const double start = fit_bench_cpu_seconds();
        const bool fitted = fit_bench_execute(input);
        seconds += fit_bench_cpu_seconds() - start;
        ++fits;
        state.PauseTiming();
        post_process_seconds += fit_bench_bin_seconds(s_fit_bench_post_process_bin);
        periphery = fitcc_fit_report().periphery_placed.size();
        const size_t unplaced = fit_bench_unplaced();
        peak = fit_bench_peak_mb();
        fit_bench_free(input);
        // A benchmark of a fit that fails, or leaves something behind, measures nothing.
        if (!fitted || unplaced != 0 || MEM_MANAGER::get_default_segment().live_objects("FTK") != 0) {
            for (const MSG_RECORD& record : MSG_LOG::get().records())
                std::fprintf(stderr, "%s\n", MSG_LOG::format(record).c_str());
            state.SkipWithError(fitted ? "atoms left unplaced or library objects left allocated" : "the fit failed");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["periphery_atoms"] = static_cast<double>(periphery);
    if (fits > 0 && periphery > 0) {
        state.counters["us_per_periphery_atom"] = seconds * 1e6 / fits / static_cast<double>(periphery);
        if (post_process_seconds > 0)
            state.counters["mint_post_us_per_atom"] =
                post_process_seconds * 1e6 / fits / static_cast<double>(periphery);
    }
    state.counters["peak_MB"] = peak;
}

void fit_bench_register() {
    for (const char* name : s_fit_bench_parts) {
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(name);
        benchmark::internal::Benchmark* bench =
            benchmark::RegisterBenchmark((std::string("BM_ftk_fit/") + name).c_str(), BM_ftk_fit, part, false);
        for (int size : s_fit_bench_sizes) bench->Arg(size);
        bench->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    for (const char* name : s_fit_bench_free_parts) {
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(name);
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(
            (std::string("BM_ftk_fit_free_transceivers/") + name).c_str(), BM_ftk_fit, part, true);
        for (int size : s_fit_bench_free_sizes) bench->Arg(size);
        bench->Unit(benchmark::kMillisecond)->Iterations(1);
    }
}

// Where the time of each part's x64 fit goes, bin by bin.
int fit_bench_profile() {
    int status = 0;
    for (const char* name : s_fit_bench_parts) {
        FIT_BENCH_INPUT input;
        std::string error;
        if (!fit_bench_make(*catalogue_find_part_by_name(name), 64, input, error)) {
            std::fprintf(stderr, "ftk-bench: %s\n", error.c_str());
            return 1;
        }
        GEN_PROFILE_BINS::reset();
        const bool fitted = fit_bench_execute(input);
        std::printf("profile of %s x64 (%s):\n%s", name, fitted ? "fitted" : "failed",
                    GEN_PROFILE_BINS::report().c_str());
        if (!fitted) status = 1;
        fit_bench_free(input);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    bool profile = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--profile") == 0)
            profile = true;
        else
            arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    if (profile) return fit_bench_profile();
    fit_bench_register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
