// ftk-fit: the stand-in host's command line. Loads the family back end and reports.
#include <dlfcn.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_summary.h"
#include "host/cfg/cfg.h"
#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/design/design_device_check.h"
#include "host/design/design_hssi.h"
#include "host/design/design_lvds.h"
#include "host/design/design_mint.h"
#include "host/design/design_scaled.h"
#include "host/design/design_json.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dloc_translator.h"
#include "host/dev/dmgr_utility.h"
#include "host/fio/fio_db_folder.h"
#include "host/fio/fio_dump.h"
#include "host/fio/fio_project_lock.h"
#include "host/fio/fio_whole_file.h"
#include "host/cdb/wys_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"

namespace {

struct OPTIONS {
    std::string family;
    std::string device;
    std::string design;
    // The design file's text, read before the project folder is taken.
    std::string design_text;
    std::string write_design;
    std::string write_fitted_design;
    std::string library;
    std::string ini;
    // The settings file's keys with their lines, and its name as the user gave it.
    std::vector<CFG_INI_KEY> ini_keys;
    std::string ini_given;
    std::vector<std::string> sets;
    int debug = -1;
    int size = 1;
    bool free_transceivers = false;
    bool profile = false;
    bool mem_report = false;
    bool trace = false;
    bool list_parts = false;
    std::string dump_dir = "ftk_dumps";
    std::string project_dir;
};

std::string default_library_path() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "libftk.so";
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path() / "libftk.so").string();
}

void print_registered(const std::vector<std::vector<unsigned>>& before, const std::vector<std::vector<unsigned>>& after) {
    std::vector<std::vector<unsigned>> added(after.begin() + std::min(before.size(), after.size()), after.end());
    size_t total = 0;
    for (const auto& group : added) total += group.size();
    std::printf("messages registered at load: %zu classes, %zu numbers\n", added.size(), total);
    for (const auto& group : added) {
        if (group.empty()) continue;
        auto [lo, hi] = std::minmax_element(group.begin(), group.end());
        std::printf("  %u-%u: %zu\n", *lo, *hi, group.size());
    }
}

// The device from the catalogue and the design from a file or the family's default.
bool load_device_and_design(const OPTIONS& opt, std::unique_ptr<DEV_DEVICE>& device, std::unique_ptr<DESIGN>& design) {
    const CATALOGUE_PART_DESC* part = nullptr;
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    std::string error;
    if (!opt.design.empty()) {
        design.reset(design_read_json_text(opt.design_text, opt.design, &error));
        if (!design) {
            std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
            return false;
        }
    }
    if (!opt.family.empty()) {
        family = DEV_FAMILY_MANAGER().find_family_by_name(opt.family);
        if (family == DEV_FAMILY_INVALID || catalogue_find_family(family) == nullptr) {
            std::fprintf(stderr, "ftk-fit: unknown family '%s' (torvik, dralen or mirtel)\n", opt.family.c_str());
            return false;
        }
    }
    if (!opt.device.empty()) {
        part = catalogue_find_part_by_name(opt.device);
        if (part == nullptr) {
            std::fprintf(stderr, "ftk-fit: unknown device '%s'\n", opt.device.c_str());
            return false;
        }
        if (family != DEV_FAMILY_INVALID && part->family != family) {
            std::fprintf(stderr, "ftk-fit: device '%s' is not of family '%s'\n", opt.device.c_str(), opt.family.c_str());
            return false;
        }
    } else {
        // Without a family or device, a design file chooses its own family's part.
        if (family == DEV_FAMILY_INVALID && design) family = design->get_family();
        part = catalogue_default_part_of(family == DEV_FAMILY_INVALID ? DEV_FAMILY_TORVIK : family);
    }
    if (part == nullptr) {
        std::fprintf(stderr, "ftk-fit: the catalogue has no device for this family\n");
        return false;
    }
    family = part->family;

    if (opt.free_transceivers && (opt.size <= 1 || design))
        std::fprintf(stderr, "ftk-fit: warning: --free-transceivers has no effect %s\n",
                     design ? "with --design: it changes only the embedded design's copies"
                            : "at --size 1: it changes only the copies of a larger size");
    if (design) {
        if (design->get_family() != family) {
            std::fprintf(stderr, "ftk-fit: %s: the design is for another family than device %s\n", opt.design.c_str(),
                         part->name);
            return false;
        }
    } else {
        // The embedded design, scaled with the part.
        bool left_free = false;
        design.reset(design_create_for_part(*part, opt.size, &error, opt.free_transceivers, &left_free));
        if (!design) {
            std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
            return false;
        }
        if (opt.free_transceivers && opt.size > 1 && !left_free)
            std::fprintf(stderr, "ftk-fit: warning: --free-transceivers has no effect: no copy of %s's embedded "
                         "design has a reference-clock pin to leave free\n", part->name);
    }
    device.reset(catalogue_build_device(*part, opt.size));
    DMGR_UTILITY::set_current_device(device.get());
    if (!design_check_against_device(*design, *device, opt.design.empty() ? design->get_name() : opt.design,
                                     &error)) {
        std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The dump folder must be a folder, or one that can be made where the path leads; it is
// made at the first dump, so a fit that dumps nothing needs no right to write there.
bool dump_dir_is_usable(const std::string& dir, std::string& problem) {
    std::error_code ec;
    std::filesystem::path path = dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
    // A path the system cannot take (too long, say) is named with the system's reason.
    const std::filesystem::file_status link = std::filesystem::symlink_status(path, ec);
    if (ec && link.type() != std::filesystem::file_type::not_found) {
        problem = "cannot be used: " + ec.message();
        return false;
    }
    if (std::filesystem::is_symlink(link) && !std::filesystem::exists(path, ec)) {
        problem = ec ? "cannot be used: " + ec.message() : "is a symbolic link to nothing";
        return false;
    }
    if (std::filesystem::exists(path, ec)) {
        if (!std::filesystem::is_directory(path, ec)) {
            problem = "is not a folder";
            return false;
        }
        return true;
    }
    std::filesystem::path parent = std::filesystem::absolute(path, ec).parent_path();
    while (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        if (parent == parent.parent_path()) break;
        parent = parent.parent_path();
    }
    if (!std::filesystem::is_directory(parent, ec)) {
        problem = "cannot be created: " + fio_error_text(ENOTDIR);
        return false;
    }
    return true;
}

// The fit runs in the project folder, made when missing; the files named on the command
// line keep meaning the files they named from the folder ftk-fit was started in.
bool enter_project_dir(OPTIONS& opt, bool dump_dir_given, std::string& problem) {
    if (opt.project_dir.empty()) return true;
    std::error_code ec;
    for (std::string* name : {&opt.design, &opt.write_design, &opt.write_fitted_design, &opt.library, &opt.ini}) {
        if (!name->empty()) *name = std::filesystem::absolute(*name, ec).string();
    }
    if (dump_dir_given && !opt.dump_dir.empty()) opt.dump_dir = std::filesystem::absolute(opt.dump_dir, ec).string();
    const std::filesystem::path dir(opt.project_dir);
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
        problem = "is not a folder";
        return false;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        problem = "cannot be created" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    if (chdir(dir.c_str()) != 0) {
        problem = "cannot be entered: " + fio_error_text(errno);
        return false;
    }
    return true;
}

void print_fit_status(bool fitted, const DESIGN& design) {
    std::string status = fitted ? "succeeded" : "failed";
    std::printf("fit: %s (%zu errors, %zu warnings)", status.c_str(), MSG_LOG::get().count(MSG_POST_TYPE_ERROR),
                MSG_LOG::get().count(MSG_POST_TYPE_WARNING));
    const FITCC_FIT_REPORT& report = fitcc_fit_report();
    if (!fitted && !report.failed_stage.empty()) std::printf(" in stage %s", report.failed_stage.c_str());
    // A forced failure is named whatever came of it: the one that ended the fit, else the
    // first, which the fit went past.
    if (!fitted && !report.ending_operation.empty()) {
        std::printf(", at operation %s", report.ending_operation.c_str());
    } else {
        for (const FITCC_TRACE_ENTRY& entry : fitcc_trace()) {
            if (!entry.failed) continue;
            std::printf(", though operation %s failed", entry.op.c_str());
            break;
        }
    }
    std::printf("\n");
    if (!report.periphery_placed.empty()) {
        std::printf("periphery placement: %zu atoms\n", report.periphery_placed.size());
        for (const FITCC_PLACED_ATOM& placed : report.periphery_placed)
            std::printf("  %-32s %-40s %s%s%s\n", WYS_INFO::get_wysiwyg_string_name(placed.type, design.get_family()),
                        placed.name.c_str(), placed.location.c_str(), placed.clock_type.empty() ? "" : " ",
                        placed.clock_type.c_str());
    }
    unsigned unplaced = 0;
    for (const auto& entry : report.unplaced_by_type) unplaced += entry.second;
    if (unplaced == 0) return;
    std::printf("unplaced atoms: %u\n", unplaced);
    for (const auto& entry : report.unplaced_by_type)
        std::printf("  %-32s %u\n", WYS_INFO::get_wysiwyg_string_name(entry.first, design.get_family()), entry.second);
}

// Settings and failure names that nothing in the fit asked for are mistakes of the
// command line or the settings file: a setting is warned about, a failure name that no
// operation of a fit that ran to its end performed is an error (status 2). So is a value
// the fit could not read as its setting's type (it ran with the default instead); only
// the fit knows the types.
bool check_unused_settings(const OPTIONS& opt) {
    std::fflush(stdout);
    // A fit that stopped early had not yet reached every setting it reads.
    const bool ran_to_end = fitcc_fit_report().ran_to_end;
    const auto warn_unread = [ran_to_end](const std::string& where, const std::string& key) {
        if (ran_to_end)
            std::fprintf(stderr, "ftk-fit: warning: %sunknown setting '%s' (nothing in the fit reads it)\n",
                         where.c_str(), key.c_str());
        else
            std::fprintf(stderr, "ftk-fit: warning: %ssetting '%s' not read before the fit stopped\n", where.c_str(),
                         key.c_str());
    };
    std::set<std::string> set_keys;
    for (const std::string& assignment : opt.sets) {
        std::string key = cfg_override_key(assignment);
        if (key.empty() || !set_keys.insert(key).second || cfg_was_read(key)) continue;
        warn_unread("", key);
    }
    // A file's key that --set gave again was named above.
    for (const CFG_INI_KEY& entry : opt.ini_keys) {
        if (set_keys.count(entry.key) != 0 || cfg_was_read(entry.key)) continue;
        warn_unread(opt.ini_given + ":" + std::to_string(entry.line) + ": ", entry.key);
    }
    bool ok = true;
    for (const CFG_BAD_VALUE& bad : cfg_bad_values()) {
        std::fprintf(stderr, "ftk-fit: setting '%s': expected %s, found \"%s\"\n", bad.key.c_str(), bad.expected.c_str(),
                     bad.value.c_str());
        ok = false;
    }
    for (const std::string& name : fitcc_trace_fail_op_names()) {
        if (fitcc_trace_op_was_consulted(name)) continue;
        if (ran_to_end) {
            std::fprintf(stderr, "ftk-fit: host_fail_ops: operation '%s' not performed by the fit, which ran to its "
                         "end\n", name.c_str());
            ok = false;
        } else {
            std::fprintf(stderr, "ftk-fit: host_fail_ops: operation '%s' not reached before the fit stopped\n",
                         name.c_str());
        }
    }
    return ok;
}

// The project folder as the user named it, else the working folder.
std::string project_folder_name(const OPTIONS& opt) {
    std::error_code ignored;
    return opt.project_dir.empty() ? std::filesystem::current_path(ignored).string() : opt.project_dir;
}

// The database folder serves this project, or the fit is refused naming both projects,
// or naming the folder and why it cannot serve.
bool take_db_folder(const OPTIONS& opt, FIO_DB_FOLDER_OWNER* owner) {
    std::string other;
    bool running = false;
    std::string unrecorded;
    std::string problem;
    if (owner->take(&other, &running, &unrecorded, &problem)) {
        if (!unrecorded.empty())
            std::fprintf(stderr, "ftk-fit: warning: database folder db: cannot write .ftk_project, which names the "
                         "project it serves: %s\n", unrecorded.c_str());
        return true;
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "ftk-fit: project folder '%s' cannot use its database folder db: %s\n",
                     project_folder_name(opt).c_str(), problem.c_str());
        return false;
    }
    const std::string named = other.empty() ? std::string("another project") : "project folder '" + other + "'";
    std::fprintf(stderr, "ftk-fit: project folder '%s' shares its database folder db with %s%s; a database "
                 "folder serves one project\n",
                 project_folder_name(opt).c_str(), named.c_str(), running ? ", whose fit is running" : "");
    return false;
}

int run(int argc, char** argv);

// Standard output that took the whole report; false with the reason when a write of it
// failed (a full disk, a closed pipe).
bool report_written(std::string* reason) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout)) return true;
    *reason = error != 0 ? fio_error_text(error) : "a write failed";
    return false;
}

}  // namespace

// A host fault outside the fit (the fit itself turns one into error 170000) ends the
// driver with a line, not an abort.
int main(int argc, char** argv) {
    // A reader that stops taking the report (`| head`) is a failed write, told and
    // counted as one, not a signal that ends the driver halfway.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const int status = run(argc, argv);
        // A report that did not reach its reader is no success.
        std::string reason;
        if (report_written(&reason)) return status;
        std::fprintf(stderr, "ftk-fit: standard output: cannot write the report: %s\n", reason.c_str());
        return status == 3 ? status : 2;
    } catch (const HOST_INTERNAL_ERROR& e) {
        std::fprintf(stderr, "ftk-fit: internal error of the host: %s (%s:%d)\n", e.condition().c_str(),
                     std::filesystem::path(e.file()).filename().c_str(), e.line());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ftk-fit: internal error of the host: %s\n", e.what());
    }
    return 3;
}

namespace {

int run(int argc, char** argv) {
    OPTIONS opt;
    CLI::App app{"ftk-fit: fits a design with the ftk family back end on the stand-in host"};
    app.add_option("--family", opt.family, "device family: torvik, dralen or mirtel (default torvik)");
    app.add_option("--device", opt.device, "catalogue part (default: the family's default part)");
    app.add_option("--size", opt.size, "scale of the part, for benchmarks: 1, 4, 16 or 64 times its I/O and core "
                   "(default 1)")
        ->check(CLI::IsMember({1, 4, 16, 64}));
    app.add_flag("--free-transceivers", opt.free_transceivers,
                 "with --size: put no reference clock of a copy's transceiver instances on a pin of its own "
                 "strips; what the embedded design leaves free stays free in every copy");
    app.add_option("--design", opt.design, "design file (JSON; default: the family's embedded design)");
    app.add_option("--write-design", opt.write_design, "write the design as JSON to this file");
    app.add_option("--write-fitted-design", opt.write_fitted_design,
                   "write the design as the fit left it as JSON to this file");
    app.add_option("--library", opt.library, "path of libftk.so (default: next to ftk-fit)");
    app.add_option("--ini", opt.ini, "settings file (key=value lines)");
    app.add_option("--set", opt.sets, "setting override key=value (repeatable)");
    app.add_option("--debug", opt.debug, "debug level for every debug area");
    app.add_flag("--profile", opt.profile, "print the profile tree");
    app.add_flag("--trace", opt.trace, "print the host's operation trace");
    app.add_flag("--mem-report", opt.mem_report, "print what is left allocated after the library is unloaded");
    app.add_option("--dump-dir", opt.dump_dir, "folder for debug dumps (default ftk_dumps in the project folder)");
    app.add_option("--project-dir", opt.project_dir,
                   "folder the fit runs in, created when missing: the embedded design's memory files and the "
                   "database folder db/ go there (default: the working folder)");
    app.add_flag("--list-parts", opt.list_parts, "print the catalogue's parts, one name a line, and stop");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        // One line, and the status of every other bad input.
        std::string text = e.what();
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::fprintf(stderr, "ftk-fit: %s (see --help)\n", text.c_str());
        return 2;
    }
    if (opt.list_parts) {
        for (const CATALOGUE_PART_DESC& part : catalogue_parts()) std::printf("%s\n", part.name);
        return 0;
    }

    std::string error;
    // The inputs first: one that waits for its writer (a FIFO) holds no project folder.
    if (!opt.design.empty() && !design_read_json_source(opt.design, &opt.design_text, &error)) {
        std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
        return 2;
    }
    opt.ini_given = opt.ini;
    if (!opt.ini.empty() && !cfg_load_ini(opt.ini, error, &opt.ini_keys)) {
        std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
        return 2;
    }
    // The settings next: a refused one takes no folder and writes nothing.
    for (const std::string& assignment : opt.sets) {
        if (!cfg_apply_override(assignment, error)) {
            std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
            return 2;
        }
    }
    // Every number a setting takes is an int: one past that range is wrong whatever its key.
    std::string key;
    std::string value;
    if (cfg_find_whole_number_out_of_range(key, value)) {
        std::fprintf(stderr, "ftk-fit: setting '%s': %s is outside the range %d to %d of a whole number\n",
                     key.c_str(), value.c_str(), INT_MIN, INT_MAX);
        return 2;
    }
    // A failure name that no operation of the host has is wrong whatever the fit does.
    bool unknown_op = false;
    for (const std::string& name : fitcc_trace_fail_op_names()) {
        if (fitcc_trace_op_is_known(name)) continue;
        std::fprintf(stderr, "ftk-fit: host_fail_ops: unknown operation '%s'\n", name.c_str());
        unknown_op = true;
    }
    if (unknown_op) return 2;
    if (!enter_project_dir(opt, app.count("--dump-dir") > 0, error)) {
        std::fprintf(stderr, "ftk-fit: project folder '%s' %s\n", opt.project_dir.c_str(), error.c_str());
        return 2;
    }
    // Before anything is written: a second fit in the folder would mix its files with
    // this one's.
    FIO_PROJECT_LOCK project_lock;
    bool in_use = false;
    if (!project_lock.take(&in_use, &error)) {
        std::error_code ignored;
        const std::string folder =
            opt.project_dir.empty() ? std::filesystem::current_path(ignored).string() : opt.project_dir;
        std::fprintf(stderr, "ftk-fit: project folder '%s' %s\n", folder.c_str(), error.c_str());
        return 2;
    }
    // Only of fits that no longer run, before this one begins a file of its own; those of
    // db/ once it is this project's.
    fio_remove_dead_temporaries(AT_FDCWD);
    FIO_DB_FOLDER_OWNER db_owner;
    if (!take_db_folder(opt, &db_owner)) return 2;
    if (opt.debug >= 0) msg_set_debug_level("*", opt.debug);
    std::string problem;
    if (!dump_dir_is_usable(opt.dump_dir, problem)) {
        std::fprintf(stderr, "ftk-fit: dump folder '%s' %s\n", opt.dump_dir.c_str(), problem.c_str());
        return 2;
    }
    cfg_set_value("dump_dir", opt.dump_dir.c_str());
    fio_remove_leftover_dumps();

    std::unique_ptr<DEV_DEVICE> device;
    std::unique_ptr<DESIGN> design;
    // The named host operations fail in the fit, not while the driver builds its input.
    const std::string fail_ops = cfg_get_value("host_fail_ops");
    if (!fail_ops.empty()) cfg_set_value("host_fail_ops", "");
    const bool loaded = load_device_and_design(opt, device, design);
    if (!fail_ops.empty()) cfg_set_value("host_fail_ops", fail_ops.c_str());
    // What building the input asked of the failure switch is not the fit's.
    fitcc_trace_clear();
    if (!loaded) return 2;
    // The files an embedded design ships with, in the project folder before the fit reads them.
    if (opt.design.empty()) {
        if (!design_write_memory_files(*design, &error)) {
            std::fprintf(stderr, "ftk-fit: project folder '%s': %s\n", project_folder_name(opt).c_str(),
                         error.c_str());
            return 2;
        }
        for (const DESIGN_MEMORY_FILE& file : design->get_memory_files())
            std::printf("memory file written: %s\n", file.name.c_str());
    }
    std::printf("%s", catalogue_format_summary(catalogue_summarize(*device)).c_str());
    std::printf("%s", design_format_summary(*design).c_str());
    if (!opt.write_design.empty() && !design_write_json_file(*design, opt.write_design, &error)) {
        std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
        return 2;
    }

    std::string library = opt.library.empty() ? default_library_path() : opt.library;
    auto before = MSG_INDEX::get_default_index().registered_groups();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "ftk-fit: cannot load the library %s: %s\n", library.c_str(), dlerror());
        return 2;
    }
    using EXECUTE_FN = bool (*)(CMP_FACADE*);
    auto execute = reinterpret_cast<EXECUTE_FN>(dlsym(handle, "ftk_execute"));
    if (execute == nullptr) {
        std::fprintf(stderr, "ftk-fit: %s has no entry point ftk_execute\n", library.c_str());
        dlclose(handle);
        return 2;
    }
    std::printf("library: %s\n", library.c_str());
    print_registered(before, MSG_INDEX::get_default_index().registered_groups());

    bool fitted = false;
    {
        CMP_FACADE facade(device.get(), design.get(), design->get_name());
        facade.get_option_interface()->set_project_defaults();
        fitted = execute(&facade);
    }
    // A database folder the fit made is this project's from now on.
    const bool db_taken = take_db_folder(opt, &db_owner);
    std::printf("messages:\n");
    for (const MSG_RECORD& record : MSG_LOG::get().records()) std::printf("%s\n", MSG_LOG::format(record).c_str());
    print_fit_status(fitted, *design);
    bool settings_ok = check_unused_settings(opt);
    // Whatever the fit's result: a failed fit's netlist shows where it stopped.
    bool written = true;
    if (!opt.write_fitted_design.empty() && !design_write_json_file(*design, opt.write_fitted_design, &error)) {
        std::fprintf(stderr, "ftk-fit: %s\n", error.c_str());
        written = false;
    }
    if (opt.trace) {
        std::printf("trace:\n%s", fitcc_trace_format().c_str());
        // The trace holds set-up and clean-up notes too; only what the fit asked about can fail.
        std::printf("host_fail_ops can make fail:\n");
        for (const std::string& op : fitcc_trace_consulted_ops()) std::printf("  %s\n", op.c_str());
    }

    dlclose(handle);
    // A library that stays mapped would keep its file-level objects past the unload.
    void* still_loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still_loaded != nullptr) {
        dlclose(still_loaded);
        std::printf("library still loaded after dlclose\n");
    } else {
        std::printf("library unloaded\n");
    }
    if (opt.profile) std::printf("profile:\n%s", GEN_PROFILE_BINS::report().c_str());
    design.reset();
    DMGR_UTILITY::set_current_device(nullptr);
    device.reset();
    dloc_delete_translators();
    if (opt.mem_report) std::printf("memory left:\n%s", MEM_MANAGER::get_default_segment().report().c_str());
    if (!settings_ok || !written || !db_taken) return 2;
    return fitted ? 0 : 1;
}

}  // namespace
