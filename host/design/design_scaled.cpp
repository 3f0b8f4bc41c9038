#include "host/design/design_scaled.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/catalogue/catalogue_mint_parts.h"
#include "host/design/design_defaults.h"
#include "host/design/design_hssi.h"
#include "host/design/design_json.h"
#include "host/design/design_lvds.h"
#include "host/design/design_mint.h"
#include "host/gen/gen.h"

namespace {

using SCALED_JSON = nlohmann::ordered_json;

// Primitives a part holds more of as it grows; the rest it holds once.
constexpr const char* s_scaled_stems[] = {"io_pad", "io_ibuf",    "io_obuf", "pseudo_diff_out", "ddio_in",
                                          "ddio_out", "lcell_comb", "ff",      "ram_block",       "mac"};

std::string scaled_stem_of(const std::string& type) {
    const size_t at = type.find('_');
    return at == std::string::npos ? std::string() : type.substr(at + 1);
}

bool scaled_stem_repeats(const std::string& stem) {
    for (const char* repeated : s_scaled_stems)
        if (stem == repeated) return true;
    return false;
}

// The decimal run text[from, to) of one to `max_digits` digits.
bool scaled_decimal(const std::string& text, size_t from, size_t to, size_t max_digits, int* value) {
    if (from >= to || to > text.size() || to - from > max_digits) return false;
    int parsed = 0;
    for (size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        parsed = parsed * 10 + (text[i] - '0');
    }
    *value = parsed;
    return true;
}

// Digits an int holds whatever they are.
constexpr size_t s_scaled_max_digits = 9;

// "PIN_<bank letter><number>" of a bank pad, the bank's dedicated clock pin (number 1)
// included.
bool scaled_bank_pin(const std::string& location, int banks, int pads_per_bank, char* bank, int* number) {
    if (location.size() < 6 || location.compare(0, 4, "PIN_") != 0) return false;
    const char letter = location[4];
    if (letter < 'A' || letter >= 'A' + banks) return false;
    int value = 0;
    if (!scaled_decimal(location, 5, location.size(), s_scaled_max_digits, &value)) return false;
    if (value < 1 || value > pads_per_bank) return false;
    *bank = letter;
    *number = value;
    return true;
}

// A transceiver instance of the embedded design ("xcvr:<name>|..."): its atoms repeat in
// every copy, on the copy's own strips, unless it holds a hard IP the part has only once;
// its clock enable stays shared, as the part's clock drivers do not grow.
std::string scaled_xcvr_instance(const std::string& name) {
    if (name.compare(0, 5, "xcvr:") != 0) return std::string();
    const size_t bar = name.find('|');
    return bar == std::string::npos ? std::string() : name.substr(0, bar + 1);
}

// A block location "<kind>_X<x>_Y<y>_N<n>": its column and row, and where the row's
// digits start and end.
struct SCALED_BLOCK_XY {
    int x = 0;
    int y = 0;
    size_t y_from = 0;
    size_t y_to = 0;
};

// False for a location of any other form.
bool scaled_block_xy(const std::string& location, SCALED_BLOCK_XY* xy) {
    const size_t n_at = location.rfind("_N");
    const size_t y_at = location.rfind("_Y", n_at);
    const size_t x_at = location.rfind("_X", y_at);
    if (n_at == std::string::npos || y_at == std::string::npos || x_at == std::string::npos) return false;
    xy->y_from = y_at + 2;
    xy->y_to = n_at;
    return scaled_decimal(location, x_at + 2, y_at, 6, &xy->x) && scaled_decimal(location, y_at + 2, n_at, 6, &xy->y);
}

// A channel atom's location "<kind>_X<x>_Y<y>_N<n>" in the copy's strip of the same
// column, that many strips up; false when the location has no such form or column.
bool scaled_strip_location(const std::string& location, int copy, std::span<const SCALED_STRIP_COLUMN> strips,
                           std::string* moved) {
    SCALED_BLOCK_XY xy;
    if (!scaled_block_xy(location, &xy)) return false;
    for (const SCALED_STRIP_COLUMN& column : strips) {
        if (column.x != xy.x) continue;
        *moved = location.substr(0, xy.y_from) + std::to_string(xy.y + copy * column.rows) + location.substr(xy.y_to);
        return true;
    }
    return false;
}

// A transceiver pin "PIN_GXB<strip>_<number>" of a strip of the part at size 1, on the
// same pad of the copy's strip in that column: a part stacks its size-1 strips once per
// copy, in their order, and numbers their banks on.
bool scaled_strip_pin(const std::string& location, int copy, std::span<const SCALED_STRIP_COLUMN> strips,
                      std::string* moved) {
    constexpr const char prefix[] = "PIN_GXB";
    constexpr size_t prefix_size = sizeof(prefix) - 1;
    if (location.compare(0, prefix_size, prefix) != 0) return false;
    const size_t bar = location.find('_', prefix_size);
    int strip = 0, number = 0;
    if (bar == std::string::npos || !scaled_decimal(location, prefix_size, bar, 3, &strip) ||
        !scaled_decimal(location, bar + 1, location.size(), s_scaled_max_digits, &number))
        return false;
    if (strip >= static_cast<int>(strips.size())) return false;
    *moved = stl_sprintf("%s%d", prefix, strip + copy * static_cast<int>(strips.size())) + location.substr(bar);
    return true;
}

// Reference-clock pads, of instances the design leaves unplaced, that each copy (the
// first too) puts on a divider of its own strip in a column: with a hard IP in every
// copy, the periphery placement of the copies' free instances over the strips gives up
// (at its backtracking limit) though a placement exists. On Mirtel a copy's hard IP, whose
// CMU has a reference clock of its own, takes both dividers of its strip, so the copy's
// duplex channel and bonded group need both of the other strip's (the group's PLD clock
// is regional); on Dralen the search fails on the PLL-channel group. Dralen's PLL-channel
// group and CPRI channels, whose PLD interfaces' clock is the part's one regional clock,
// take the right strip of their copy, which that clock reaches. The places are those the
// fit at size 1 takes.
constexpr struct {
    DEV_FAMILY_ENUM family;
    const char* pad;
    size_t column;
    int divider;
} s_scaled_refclk_dividers[] = {
    {DEV_FAMILY_DRALEN, "xcvr:u_pcie|refclk", 0, 0},     {DEV_FAMILY_DRALEN, "xcvr:u_duplex|refclk", 0, 1},
    {DEV_FAMILY_DRALEN, "xcvr:u_pll_channel|refclk", 1, 0}, {DEV_FAMILY_DRALEN, "xcvr:u_cpri|refclk", 1, 1},
    {DEV_FAMILY_MIRTEL, "xcvr:u_pcie|refclk", 0, 0},     {DEV_FAMILY_MIRTEL, "xcvr:u_pcie|cmu_refclk", 0, 1},
    {DEV_FAMILY_MIRTEL, "xcvr:u_duplex|refclk", 1, 0},   {DEV_FAMILY_MIRTEL, "xcvr:u_six_pack|refclk", 1, 1},
};

// The pin the copy's pad `name` (its name in the embedded design) takes, or empty.
std::string scaled_refclk_divider_pin(DEV_FAMILY_ENUM family, const std::string& name, int copy,
                                      std::span<const SCALED_STRIP_COLUMN> strips) {
    for (const auto& fixed : s_scaled_refclk_dividers) {
        if (fixed.family != family || name != fixed.pad || fixed.column >= strips.size()) continue;
        const std::vector<std::vector<std::string>>& pins = strips[fixed.column].divider_pins;
        if (static_cast<size_t>(copy) >= pins.size() || static_cast<size_t>(fixed.divider) >= pins[copy].size())
            return std::string();
        return pins[copy][fixed.divider];
    }
    return std::string();
}

// A transceiver group's reference-clock pad that the design leaves unplaced, and the
// group's block that it locates.
struct SCALED_GROUP_REFCLK {
    size_t pad;
    size_t located;
};

// The groups whose reference clock (pad, input buffer, divider) is unplaced while a
// block of theirs is located: in a copy, the pad takes the reference-clock pin of that
// block's triplet, as a user places a group's clock beside its channels. Left free, the
// divider ties between the strip's triplets, and one away from the group's channels
// splits the group.
std::vector<SCALED_GROUP_REFCLK> scaled_group_refclks(const SCALED_JSON& atoms) {
    std::map<std::string, size_t> by_name;
    for (size_t i = 0; i < atoms.size(); ++i) by_name.emplace(atoms[i]["name"].get<std::string>(), i);
    auto source_of = [&](size_t i) -> size_t {
        if (!atoms[i].contains("inputs")) return atoms.size();
        for (const SCALED_JSON& input : atoms[i]["inputs"]) {
            if (!input.contains("source")) continue;
            const auto found = by_name.find(input["source"].get<std::string>());
            if (found != by_name.end()) return found->second;
        }
        return atoms.size();
    };
    std::vector<SCALED_GROUP_REFCLK> refclks;
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (scaled_stem_of(atoms[i]["type"].get<std::string>()) != "hssi_refclk_divider") continue;
        const std::string instance = scaled_xcvr_instance(atoms[i]["name"].get<std::string>());
        const size_t ibuf = source_of(i);
        const size_t pad = ibuf < atoms.size() ? source_of(ibuf) : atoms.size();
        if (instance.empty() || pad == atoms.size() || atoms[pad].contains("location")) continue;
        for (size_t j = 0; j < atoms.size(); ++j) {
            SCALED_BLOCK_XY xy;
            if (atoms[j].contains("location") &&
                scaled_xcvr_instance(atoms[j]["name"].get<std::string>()) == instance &&
                scaled_block_xy(atoms[j]["location"].get<std::string>(), &xy)) {
                refclks.push_back({pad, j});
                break;
            }
        }
    }
    return refclks;
}

// A copy's instances sit under an instance of their own; a pin keeps its name's form
// ("din~input", "diff_in(n)") with the copy's number after the pin's own name.
std::string scaled_copy_name(const std::string& name, int copy) {
    if (name.find('|') != std::string::npos) return stl_sprintf("copy%d:u_copy%d|", copy, copy) + name;
    size_t at = name.find_first_of("~(");
    if (at == std::string::npos) at = name.size();
    return name.substr(0, at) + stl_sprintf("_c%d", copy) + name.substr(at);
}

// LVDS instances ("lvds:<name>|...") repeat whole, with their PLL, on the families whose
// scaled parts give each run of a bank's pads its channels' clock trees and periphery
// clock buffer and each run its PLL groups. Mirtel's FIFO clock trees are still one per
// bank, and its channels take a counter of the PLL that clocks the core.
constexpr DEV_FAMILY_ENUM s_scaled_lvds_families[] = {DEV_FAMILY_DRALEN, DEV_FAMILY_TORVIK};

// LVDS atoms a copy leaves out: Dralen's transmitter on the part's one
// pseudo-differential pair.
constexpr struct {
    DEV_FAMILY_ENUM family;
    const char* prefix;
} s_scaled_lvds_held_once[] = {{DEV_FAMILY_DRALEN, "lvds:u_lvds|ptx~"}};

bool scaled_lvds_repeats(DEV_FAMILY_ENUM family) {
    for (DEV_FAMILY_ENUM repeated : s_scaled_lvds_families)
        if (repeated == family) return true;
    return false;
}

// 1 for an atom of a repeated LVDS instance, 0 for one held once, -1 for no LVDS atom.
int scaled_lvds_atom(DEV_FAMILY_ENUM family, const std::string& name) {
    if (name.compare(0, 5, "lvds:") != 0 || name.find('|') == std::string::npos) return -1;
    if (!scaled_lvds_repeats(family)) return 0;
    for (const auto& held : s_scaled_lvds_held_once)
        if (held.family == family && name.compare(0, std::strlen(held.prefix), held.prefix) == 0) return 0;
    return 1;
}

// The input pads whose buffer feeds a PLL or an LVDS atom of `repeated`: a copy's PLL
// takes its reference clock from a clock pin of the copy's own, and a copy's LVDS
// receiver its data from the copy's own pin, a clock pin too where the first copy's is.
std::vector<bool> scaled_pll_clock_pins(const SCALED_JSON& atoms, const std::vector<std::vector<size_t>>& readers,
                                        const std::vector<bool>& repeated, DEV_FAMILY_ENUM family) {
    std::vector<bool> clock_pins(atoms.size(), false);
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (scaled_stem_of(atoms[i]["type"].get<std::string>()) != "io_pad") continue;
        for (size_t ibuf : readers[i]) {
            if (scaled_stem_of(atoms[ibuf]["type"].get<std::string>()) != "io_ibuf") continue;
            for (size_t r : readers[ibuf]) {
                const bool pll = scaled_stem_of(atoms[r]["type"].get<std::string>()) == "fractional_pll";
                if (repeated[r] && (pll || scaled_lvds_atom(family, atoms[r]["name"].get<std::string>()) == 1))
                    clock_pins[i] = true;
            }
        }
    }
    return clock_pins;
}

// The atoms a copy repeats: of a repeated primitive, those of a repeated transceiver
// instance, and for the rest of the periphery only whole paths: a pad on a bank pin with
// its buffers, a buffer whose sources all repeat, an input that reaches a repeated atom
// (or nothing).
std::vector<bool> scaled_repeated_atoms(const SCALED_JSON& atoms, DEV_FAMILY_ENUM family, int banks,
                                        int pads_per_bank, bool strips_stack, bool hard_ips_stack) {
    const size_t n = atoms.size();
    std::map<std::string, size_t> by_name;
    for (size_t i = 0; i < n; ++i) by_name.emplace(atoms[i]["name"].get<std::string>(), i);
    std::vector<std::vector<size_t>> sources(n), readers(n);
    for (size_t i = 0; i < n; ++i) {
        if (!atoms[i].contains("inputs")) continue;
        for (const SCALED_JSON& input : atoms[i]["inputs"]) {
            if (!input.contains("source")) continue;
            const auto found = by_name.find(input["source"].get<std::string>());
            if (found == by_name.end()) continue;
            sources[i].push_back(found->second);
            readers[found->second].push_back(i);
        }
    }
    std::vector<bool> repeated(n, false);
    std::vector<bool> pin_one(n, false);
    std::map<std::string, bool> xcvr_repeats;
    for (size_t i = 0; i < n; ++i) {
        const std::string instance = scaled_xcvr_instance(atoms[i]["name"].get<std::string>());
        if (instance.empty()) continue;
        const bool hard_ip = scaled_stem_of(atoms[i]["type"].get<std::string>()).find("_hip") != std::string::npos;
        const bool held = hard_ip && !hard_ips_stack;
        const auto [at, added] = xcvr_repeats.emplace(instance, strips_stack && !held);
        if (!added && held) at->second = false;
    }
    for (size_t i = 0; i < n; ++i) {
        const std::string stem = scaled_stem_of(atoms[i]["type"].get<std::string>());
        repeated[i] = scaled_stem_repeats(stem);
        const int lvds = scaled_lvds_atom(family, atoms[i]["name"].get<std::string>());
        if (lvds >= 0) {
            repeated[i] = lvds == 1;
            continue;
        }
        const auto instance = xcvr_repeats.find(scaled_xcvr_instance(atoms[i]["name"].get<std::string>()));
        if (instance != xcvr_repeats.end()) {
            repeated[i] = instance->second && stem != "clkena";
            continue;
        }
        if (stem == "io_pad") {
            char bank = 0;
            int number = 0;
            repeated[i] = atoms[i].contains("location") &&
                          scaled_bank_pin(atoms[i]["location"].get<std::string>(), banks, pads_per_bank, &bank, &number);
            // A dedicated clock pin repeats only for the copy's PLLs and LVDS channels
            // (scaled_pll_clock_pins); Dralen's LVDS channels' pins carry no location.
            pin_one[i] = repeated[i] && number == 1;
            if (pin_one[i]) repeated[i] = false;
            if (!atoms[i].contains("location") && scaled_lvds_repeats(family)) repeated[i] = true;
        }
    }
    const std::vector<bool> clock_pins = scaled_pll_clock_pins(atoms, readers, repeated, family);
    for (size_t i = 0; i < n; ++i)
        if (clock_pins[i] && (pin_one[i] || !atoms[i].contains("location"))) repeated[i] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (!repeated[i]) continue;
            const std::string stem = scaled_stem_of(atoms[i]["type"].get<std::string>());
            const bool periphery = stem == "io_pad" || stem == "io_ibuf" || stem == "io_obuf" || stem == "pseudo_diff_out";
            if (!periphery) continue;
            bool keep = true;
            for (size_t s : sources[i]) keep = keep && repeated[s];
            // An input path that reaches something must reach something the copy repeats.
            const bool input_side = stem == "io_ibuf" || (stem == "io_pad" && sources[i].empty());
            if (input_side && !readers[i].empty()) {
                bool read = false;
                for (size_t r : readers[i]) read = read || repeated[r];
                keep = keep && read;
            }
            if (!keep) {
                repeated[i] = false;
                changed = true;
            }
        }
    }
    return repeated;
}

// A copy's inputs and two-ended assignments follow the sources that repeat into the same
// copy; an assignment from a source held once is dropped.
template <typename REPEATS>
void scaled_follow_sources(SCALED_JSON& result, int copy, const REPEATS& repeats) {
    if (result.contains("inputs")) {
        for (SCALED_JSON& input : result["inputs"]) {
            if (!input.contains("source")) continue;
            const std::string source = input["source"].get<std::string>();
            if (repeats(source)) input["source"] = scaled_copy_name(source, copy);
        }
    }
    if (result.contains("assignments")) {
        SCALED_JSON kept = SCALED_JSON::array();
        for (const SCALED_JSON& assignment : result["assignments"]) {
            if (!assignment.contains("from")) {
                kept.push_back(assignment);
                continue;
            }
            const std::string from = assignment["from"].get<std::string>();
            if (!repeats(from)) continue;
            SCALED_JSON moved = assignment;
            moved["from"] = scaled_copy_name(from, copy);
            kept.push_back(moved);
        }
        if (kept.empty())
            result.erase("assignments");
        else
            result["assignments"] = kept;
    }
}

SCALED_JSON scaled_copy_atom(const SCALED_JSON& atom, int copy, int pads_per_bank, int banks,
                             std::span<const SCALED_STRIP_COLUMN> strips,
                             const std::map<std::string, bool>& repeated_by_name) {
    auto repeats = [&](const std::string& name) {
        const auto found = repeated_by_name.find(name);
        return found != repeated_by_name.end() && found->second;
    };
    SCALED_JSON result = atom;
    result["name"] = scaled_copy_name(atom["name"].get<std::string>(), copy);
    if (atom.contains("location")) {
        char bank = 0;
        int number = 0;
        std::string moved;
        if (scaled_bank_pin(atom["location"].get<std::string>(), banks, pads_per_bank, &bank, &number))
            result["location"] = stl_sprintf("PIN_%c%d", bank, number + copy * pads_per_bank);
        else if (!scaled_xcvr_instance(atom["name"].get<std::string>()).empty() &&
                 scaled_strip_location(atom["location"].get<std::string>(), copy, strips, &moved))
            result["location"] = moved;
        else if (!scaled_xcvr_instance(atom["name"].get<std::string>()).empty() &&
                 scaled_strip_pin(atom["location"].get<std::string>(), copy, strips, &moved))
            result["location"] = moved;
        else
            result.erase("location");
    }
    scaled_follow_sources(result, copy, repeats);
    return result;
}

// A copy's clock pin feeds only the copy's PLLs; its other readers (core registers) keep
// the first copy's clock, as the part's global clock buffers do not grow.
void scaled_keep_shared_clocks(SCALED_JSON& copied, const SCALED_JSON& original,
                               const std::map<std::string, bool>& clock_pin_buffers) {
    if (!copied.contains("inputs") || scaled_stem_of(original["type"].get<std::string>()) == "fractional_pll") return;
    for (size_t k = 0; k < copied["inputs"].size(); ++k) {
        const SCALED_JSON& input = original["inputs"][k];
        if (!input.contains("source")) continue;
        if (clock_pin_buffers.count(input["source"].get<std::string>()) != 0)
            copied["inputs"][k]["source"] = input["source"];
    }
}

// The input buffers of the repeated clock pins that feed a repeated PLL.
std::map<std::string, bool> scaled_clock_pin_buffers(const SCALED_JSON& atoms, const std::vector<bool>& repeated) {
    std::map<std::string, bool> by_name;
    for (size_t i = 0; i < atoms.size(); ++i) by_name[atoms[i]["name"].get<std::string>()] = repeated[i];
    std::map<std::string, bool> buffers;
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (!repeated[i] || scaled_stem_of(atoms[i]["type"].get<std::string>()) != "fractional_pll" ||
            !atoms[i].contains("inputs"))
            continue;
        for (const SCALED_JSON& input : atoms[i]["inputs"]) {
            if (!input.contains("source")) continue;
            const std::string source = input["source"].get<std::string>();
            const auto found = by_name.find(source);
            if (found != by_name.end() && found->second) buffers[source] = true;
        }
    }
    return buffers;
}

// The pads whose input buffer feeds a receiver that uses DPA.
std::vector<bool> scaled_dpa_receiver_pins(const SCALED_JSON& atoms) {
    std::map<std::string, size_t> by_name;
    for (size_t i = 0; i < atoms.size(); ++i) by_name.emplace(atoms[i]["name"].get<std::string>(), i);
    auto source_of = [&](const SCALED_JSON& atom, const char* stem) -> size_t {
        if (!atom.contains("inputs")) return atoms.size();
        for (const SCALED_JSON& input : atom["inputs"]) {
            if (!input.contains("source")) continue;
            const auto found = by_name.find(input["source"].get<std::string>());
            if (found != by_name.end() && scaled_stem_of(atoms[found->second]["type"].get<std::string>()) == stem)
                return found->second;
        }
        return atoms.size();
    };
    std::vector<bool> pins(atoms.size(), false);
    for (const SCALED_JSON& atom : atoms) {
        if (scaled_stem_of(atom["type"].get<std::string>()) != "lvds_rx") continue;
        const SCALED_JSON* dpa = atom.contains("parameters") && atom["parameters"].contains("bool")
                                     ? &atom["parameters"]["bool"]
                                     : nullptr;
        if (dpa == nullptr || !dpa->contains("36") || !(*dpa)["36"].get<bool>()) continue;
        const size_t ibuf = source_of(atom, "io_ibuf");
        if (ibuf == atoms.size()) continue;
        const size_t pad = source_of(atoms[ibuf], "io_pad");
        if (pad != atoms.size()) pins[pad] = true;
    }
    return pins;
}

// Whether bank pin "PIN_<bank letter><number>" of a part `size` times as large lies in
// the upper half of its rows: the banks stand in two columns, each bank's pads two to a
// row, between one row below and one above.
bool scaled_pin_in_upper_half(const std::string& location, int banks, int pads_per_bank, int size) {
    char bank = 0;
    int number = 0;
    if (!scaled_bank_pin(location, banks, pads_per_bank * size, &bank, &number)) return false;
    const int banks_per_side = banks / 2;
    const int rows_per_bank = pads_per_bank * size / 2;
    const int row = 1 + (bank - 'A') % banks_per_side * rows_per_bank + (number - 1) / 2;
    return row > (banks_per_side * rows_per_bank + 2) / 2;
}

// The pin of a copy's DPA receiver moved from the upper half to the copy's run of the
// lowest bank of its column: the first receiver pair there (receivers take every other
// pair) that the design leaves free in the first run, then taken, or "" for none.
std::string scaled_lower_receiver_pin(const std::string& location, int banks, int pads_per_bank, int copy,
                                      std::map<std::string, bool>& taken) {
    const int banks_per_side = banks / 2;
    const char lowest = static_cast<char>('A' + (location[4] - 'A') / banks_per_side * banks_per_side);
    for (int number = 1; number <= pads_per_bank; number += 4) {
        const std::string first = stl_sprintf("PIN_%c%d", lowest, number);
        if (taken.count(first) != 0) continue;
        taken[first] = true;
        return stl_sprintf("PIN_%c%d", lowest, number + copy * pads_per_bank);
    }
    return std::string();
}

// A memory-interface part's pin "PIN_<bank letters><number>" in a left-edge bank of the
// first section, moved to the same bank of section `copy`; false for any other location.
bool scaled_mint_pin(const std::string& location, int copy, int side_banks, std::string* moved) {
    if (location.compare(0, 4, "PIN_") != 0) return false;
    size_t at = 4;
    int bank = -1;
    while (at < location.size() && location[at] >= 'A' && location[at] <= 'Z') {
        bank = (bank + 1) * 26 + (location[at] - 'A');
        ++at;
    }
    if (bank < 0 || bank >= side_banks || at == location.size() || at - 4 > 2) return false;
    for (size_t i = at; i < location.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(location[i]))) return false;
    *moved = "PIN_" + catalogue_mint_bank_letters(bank + copy * side_banks) + location.substr(at);
    return true;
}

// A copy of the interface's atom in section `copy`; the clock buffers stay shared.
SCALED_JSON scaled_mint_copy_atom(const SCALED_JSON& atom, int copy, int side_banks,
                                  const std::map<std::string, bool>& held_by_name) {
    auto copied = [&](const std::string& name) {
        const auto found = held_by_name.find(name);
        return found != held_by_name.end() && !found->second;
    };
    SCALED_JSON result = atom;
    result["name"] = scaled_copy_name(atom["name"].get<std::string>(), copy);
    if (atom.contains("location")) {
        std::string moved;
        if (scaled_mint_pin(atom["location"].get<std::string>(), copy, side_banks, &moved))
            result["location"] = moved;
        else
            result.erase("location");
    }
    scaled_follow_sources(result, copy, copied);
    return result;
}

}  // namespace

DESIGN* design_create_scaled_mint(const DESIGN& base, int size, std::string* error) {
    std::string text;
    if (!design_write_json_text(base, &text, error)) return nullptr;
    SCALED_JSON root = SCALED_JSON::parse(text);
    const SCALED_JSON atoms = root["atoms"];
    const DEV_FAMILY_ENUM family = base.get_family();
    const int side_banks = catalogue_mint_side_banks_per_section(family);
    std::map<std::string, bool> held_by_name;
    for (const SCALED_JSON& atom : atoms)
        held_by_name[atom["name"].get<std::string>()] = scaled_stem_of(atom["type"].get<std::string>()) == "clkena";
    for (int copy = 1; copy < size; ++copy) {
        for (const SCALED_JSON& atom : atoms) {
            if (!held_by_name[atom["name"].get<std::string>()])
                root["atoms"].push_back(scaled_mint_copy_atom(atom, copy, side_banks, held_by_name));
        }
    }
    // Every section's first right-edge bank (after the left edge's and the bottom edge's
    // banks) gets general I/O through the core.
    std::vector<std::string> io_banks;
    for (int section = 0; section < size; ++section)
        io_banks.push_back(catalogue_mint_bank_letters(side_banks * (size + 1 + section)));
    std::unique_ptr<DESIGN> io(design_create_mint_section_io(family, io_banks));
    std::string io_text;
    if (!io) {
        *error = stl_sprintf("no general I/O for the family of design %s", base.get_name());
        return nullptr;
    }
    if (!design_write_json_text(*io, &io_text, error)) return nullptr;
    const SCALED_JSON io_root = SCALED_JSON::parse(io_text);
    for (const SCALED_JSON& atom : io_root["atoms"]) {
        if (held_by_name.count(atom["name"].get<std::string>()) == 0) root["atoms"].push_back(atom);
    }
    // A copy's banks take the voltages of the interface's banks.
    if (root.contains("sections")) {
        const SCALED_JSON sections = root["sections"];
        for (int copy = 1; copy < size; ++copy) {
            for (const SCALED_JSON& section : sections) {
                for (int bank = 0; bank < side_banks; ++bank) {
                    if (section["name"].get<std::string>() != catalogue_mint_bank_name(family, bank)) continue;
                    SCALED_JSON moved = section;
                    moved["name"] = catalogue_mint_bank_name(family, bank + copy * side_banks);
                    root["sections"].push_back(moved);
                }
            }
        }
    }
    root["name"] = stl_sprintf("%s_x%d", base.get_name(), size);
    return design_read_json_text(root.dump(2), "(scaled design)", error);
}

DESIGN* design_create_scaled(const DESIGN& base, int size, int banks, int pads_per_bank, std::string* error,
                             std::span<const SCALED_STRIP_COLUMN> strips, bool dpa_pll_groups_low,
                             bool free_transceivers, bool* left_free) {
    if (left_free != nullptr) *left_free = false;
    std::string text;
    if (!design_write_json_text(base, &text, error)) return nullptr;
    SCALED_JSON root = SCALED_JSON::parse(text);
    const SCALED_JSON atoms = root["atoms"];
    bool hard_ips_stack = false;
    for (const SCALED_STRIP_COLUMN& column : strips) hard_ips_stack = hard_ips_stack || column.hard_ip;
    const std::vector<bool> repeated =
        scaled_repeated_atoms(atoms, base.get_family(), banks, pads_per_bank, !strips.empty(), hard_ips_stack);
    std::map<std::string, bool> repeated_by_name;
    for (size_t i = 0; i < atoms.size(); ++i) repeated_by_name[atoms[i]["name"].get<std::string>()] = repeated[i];
    const std::map<std::string, bool> clock_pin_buffers = scaled_clock_pin_buffers(atoms, repeated);
    const std::vector<SCALED_GROUP_REFCLK> refclks = scaled_group_refclks(atoms);
    // With the switch, every pin a copy would take is noted instead of taken.
    auto take_pin = [&](SCALED_JSON& atom, const std::string& pin) {
        if (!free_transceivers)
            atom["location"] = pin;
        else if (left_free != nullptr)
            *left_free = true;
    };
    const std::vector<bool> dpa_pins = dpa_pll_groups_low ? scaled_dpa_receiver_pins(atoms) : std::vector<bool>();
    std::map<std::string, bool> taken_pins;
    for (const SCALED_JSON& atom : atoms)
        if (atom.contains("location")) taken_pins[atom["location"].get<std::string>()] = true;
    auto place_refclk = [&](size_t original, SCALED_JSON& atom, int copy) {
        if (atom.contains("location")) return;
        const std::string pin =
            scaled_refclk_divider_pin(base.get_family(), atoms[original]["name"].get<std::string>(), copy, strips);
        if (!pin.empty()) take_pin(atom, pin);
    };
    for (size_t i = 0; i < atoms.size(); ++i)
        if (repeated[i]) place_refclk(i, root["atoms"][i], 0);
    for (int copy = 1; copy < size; ++copy) {
        std::map<size_t, size_t> copied_at;
        std::map<std::string, bool> copy_taken = taken_pins;
        for (size_t i = 0; i < atoms.size(); ++i) {
            if (!repeated[i]) continue;
            SCALED_JSON copied = scaled_copy_atom(atoms[i], copy, pads_per_bank, banks, strips, repeated_by_name);
            scaled_keep_shared_clocks(copied, atoms[i], clock_pin_buffers);
            place_refclk(i, copied, copy);
            // No PLL group of the part reaches a DPA receiver of the upper half: the copy's
            // receiver takes a free channel of its run in the lower half.
            if (!dpa_pins.empty() && dpa_pins[i] && copied.contains("location") &&
                scaled_pin_in_upper_half(copied["location"].get<std::string>(), banks, pads_per_bank, size)) {
                const std::string lower = scaled_lower_receiver_pin(copied["location"].get<std::string>(), banks,
                                                                    pads_per_bank, copy, copy_taken);
                if (lower.empty())
                    copied.erase("location");
                else
                    copied["location"] = lower;
            }
            copied_at[i] = root["atoms"].size();
            root["atoms"].push_back(copied);
        }
        for (const SCALED_GROUP_REFCLK& refclk : refclks) {
            const auto pad = copied_at.find(refclk.pad);
            const auto located = copied_at.find(refclk.located);
            if (pad == copied_at.end() || located == copied_at.end()) continue;
            const SCALED_JSON& block = root["atoms"][located->second];
            SCALED_BLOCK_XY xy;
            if (!block.contains("location") || !scaled_block_xy(block["location"].get<std::string>(), &xy)) continue;
            for (const SCALED_STRIP_COLUMN& column : strips) {
                const auto pin = column.refclk_pins.find(xy.y);
                if (column.x == xy.x && pin != column.refclk_pins.end())
                    take_pin(root["atoms"][pad->second], pin->second);
            }
        }
    }
    root["name"] = stl_sprintf("%s_x%d", base.get_name(), size);
    DESIGN* scaled = design_read_json_text(root.dump(2), "(scaled design)", error);
    // Copies name the base's memory files, which ship with the scaled design as well.
    if (scaled != nullptr)
        for (const DESIGN_MEMORY_FILE& file : base.get_memory_files()) scaled->add_memory_file(file);
    return scaled;
}

DESIGN* design_create_for_part(const CATALOGUE_PART_DESC& part, int size, std::string* error,
                               bool free_transceivers, bool* left_free) {
    if (left_free != nullptr) *left_free = false;
    std::unique_ptr<DESIGN> base;
    if (part.part == CATALOGUE_PART_DRALEN_MEMORY_CONTROLLER || part.part == CATALOGUE_PART_MIRTEL_MEMORY_CONTROLLER)
        base.reset(design_create_mint_hmc(part.family));
    else if (part.memory_interface)
        base.reset(design_create_mint(part.family));
    else if (part.hssi_strips)
        base.reset(design_create_hssi(part.family, part.part == CATALOGUE_PART_TORVIK_TRANSCEIVER));
    else if (part.lvds_dpa_channels)
        base.reset(design_create_lvds(part.family));
    else
        base.reset(design_create_default(part.family));
    if (size <= 1) return base.release();
    if (part.memory_interface) return design_create_scaled_mint(*base, size, error);
    const CATALOGUE_FAMILY_DESC* family = catalogue_find_family(part.family);
    std::vector<SCALED_STRIP_COLUMN> strips;
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> first_strips = catalogue_part_hssi_strips(part);
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> all_strips = catalogue_part_hssi_strips(part, size);
    // A part that does not stack its strips (the early-silicon one) keeps its transceiver
    // instances once.
    if (all_strips.size() == first_strips.size() * static_cast<size_t>(size)) {
        for (size_t i = 0; i < first_strips.size(); ++i) {
            const CATALOGUE_HSSI_STRIP_LAYOUT& strip = first_strips[i];
            SCALED_STRIP_COLUMN column{strip.x, strip.channels, {}, all_strips[first_strips.size() + i].hard_ip, {}};
            for (const CATALOGUE_HSSI_STRIP_LAYOUT& stacked : all_strips) {
                if (stacked.x != strip.x) continue;
                for (int y = stacked.first_y; y < stacked.first_y + stacked.channels; ++y) {
                    std::string pin = catalogue_hssi_triplet_refclk_pin(all_strips, strip.x, y);
                    if (!pin.empty()) column.refclk_pins.emplace(y, std::move(pin));
                }
            }
            for (int copy = 0; copy < size; ++copy) {
                std::vector<std::string> pins;
                const size_t stacked = static_cast<size_t>(copy) * first_strips.size() + i;
                for (int d = 0;; ++d) {
                    std::string pin = catalogue_hssi_divider_refclk_pin(all_strips, stacked, d);
                    if (pin.empty()) break;
                    pins.push_back(std::move(pin));
                }
                column.divider_pins.push_back(std::move(pins));
            }
            strips.push_back(std::move(column));
        }
    }
    // An engineering sample clocks a DPA receiver only from a PLL on its own half of the
    // device, and the part's PLL groups, each run's too, stand in its lower half.
    return design_create_scaled(*base, size, family->banks, family->pads_per_bank, error, strips,
                                part.engineering_sample, free_transceivers, left_free);
}
