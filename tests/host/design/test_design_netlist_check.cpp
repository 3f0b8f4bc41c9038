// The reader's checks of what a synthesized netlist always holds: each catalogue part's
// embedded design, with one parameter left out or one atom deleted as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_families.h"
#include "host/design/design_json.h"
#include "host/design/design_scaled.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

using JSON = nlohmann::ordered_json;

// The part's embedded design as the writer writes it, once per process.
const JSON& netlist_check_part_design(const std::string& part) {
    // Caches each part's written design, parsed once and kept for the process. Every caller copies
    // the returned JSON into a local before editing it, so the cached value stays as the writer
    // wrote it. References to std::map entries stay valid when other parts are inserted later, so
    // the returned reference outlives further calls.
    static std::map<std::string, JSON> s_designs;
    auto found = s_designs.find(part);
    if (found != s_designs.end()) return found->second;
    std::string error;
    // The design is made at size 1 for the part looked up by name. A failed creation is a
    // non-fatal failure; it caches a null JSON, so that part is not tried again in the process and
    // its cases fail on the empty design.
    std::unique_ptr<DESIGN> design(design_create_for_part(ftk_test_part_named(part.c_str()), 1, &error));
    EXPECT_NE(design, nullptr) << error;
    // ordered_json keeps the keys in the order the parsed text gives them, so an unedited design
    // dumps with the writer's key order.
    JSON text = design != nullptr ? JSON::parse(ftk_test_design_json(*design)) : JSON();
    return s_designs[part] = text;
}

// Returns the first atom whose "name" equals name, found by a linear scan of "atoms". Atom names
// are unique in the embedded designs used here, so the first match is the atom meant.
JSON& netlist_check_atom(JSON& design, const std::string& name) {
    for (JSON& atom : design["atoms"])
        if (atom["name"] == name) return atom;
    // On a miss the test records a failure and hands back a function-local static null JSON, so
    // the caller can go on indexing without dereferencing anything missing; the case then fails on
    // the reader's comparison as well.
    ADD_FAILURE() << "no atom " << name;
    static JSON s_none;
    return s_none;
}

// The atom gone; the inputs it drove stay listed, unconnected, and the assignments that
// name it go with it.
void netlist_check_delete_atom(JSON& design, const std::string& name) {
    // The kept atoms go into a new array that replaces "atoms", so every atom after the deleted
    // one moves down one index in the reader's errors. Deleting "lvds:u_lvds|rx~dpa" (atoms[9])
    // from DRL8L leaves "lvds:u_lvds|rx~bslip", which was atoms[10], reported as atoms[9].
    // Deleting "lvds:u_lvds|rx~bslip" in turn makes "lvds:u_lvds|rx~deser" atoms[10].
    JSON kept = JSON::array();
    for (JSON& atom : design["atoms"]) {
        if (atom["name"] == name) continue;
        if (atom.contains("inputs")) {
            for (JSON& input : atom["inputs"]) {
                // Only the connection keys are erased, so the entry keeps its "port" and "index"
                // and the reader sees a listed input with no driver. An input without a "source"
                // key reads as "" here and is left alone.
                if (input.value("source", "") != name) continue;
                for (const char* key : {"source", "output", "output_index", "inverted"}) input.erase(key);
            }
        }
        if (atom.contains("assignments")) {
            JSON assignments = JSON::array();
            // Assignments whose "from" names the deleted atom are dropped; the others keep their
            // order. The list is rewritten even when nothing was dropped.
            for (const JSON& assignment : atom["assignments"])
                if (assignment.value("from", "") != name) assignments.push_back(assignment);
            atom["assignments"] = assignments;
        }
        kept.push_back(atom);
    }
    // The rebuilt array replaces "atoms" only after the loop, never while it is being iterated.
    design["atoms"] = kept;
}

// kind is the parameter class, such as "bool", "int", "enum" or "string", and key is the
// parameter's number as text. A missing kind or key fails the ASSERT. An ASSERT inside a void
// helper returns only from the helper, so the caller still reads the unedited design and its
// comparison shows what that design gave.
void netlist_check_drop_parameter(JSON& design, const std::string& name, const std::string& kind,
                                  const std::string& key) {
    JSON& parameters = netlist_check_atom(design, name)["parameters"];
    ASSERT_TRUE(parameters.contains(kind) && parameters[kind].contains(key)) << name << " " << kind << " " << key;
    parameters[kind].erase(key);
}

// The reader's error for the design; empty when it reads.
std::string netlist_check_read(const JSON& design) {
    // The dumped text is read under the name "edit.json", so every error begins "edit.json: ", and
    // with the reader's default flags, not the fragment reads of the round-trip tests. An empty
    // string means the design read. Otherwise the reader's error is returned whole, so each case
    // compares the complete message.
    std::string error;
    std::unique_ptr<DESIGN> read(design_read_json_text(design.dump(), "edit.json", &error));
    return read != nullptr ? "" : error;
}

// One edit of a part's embedded design, with the reader's complete expected error.
struct NETLIST_CHECK_CASE {
    const char* part;
    // The atom edited, and the parameter left out of it ("kind key"); none: the atom deleted.
    const char* atom;
    // parameter is "kind key", for example "enum 3604". The loop splits it at its first space into
    // the two arguments of netlist_check_drop_parameter.
    const char* parameter;
    // In the parameter cases this string carries the "edit.json: " prefix itself. The deletion
    // cases leave it out, and their loop adds it.
    const char* error;
};

// Common path of the RAM slices of TRV44H's reconfiguration channel map. The two slices are this
// path followed by "0" and by "20", atoms[47] and atoms[48] of that part's design.
const std::string NETLIST_CHECK_CHANNEL_MAP =
    "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a";

// Each catalogue part is made at sizes 1 and 4, written and read back, and must read with no
// error. The fourth argument of design_create_for_part is true only in the third combination.
// Because the expected value is "", any reader error appears in full in the failure message.
TEST(DesignNetlistCheck, EmbeddedDesignsOfEveryPartAndSizeRead) {
    for (const CATALOGUE_PART_DESC& part : catalogue_parts()) {
        for (int size : {1, 4}) {
            for (bool free_transceivers : {false, true}) {
                // Only the transceiver parts' copies keep their reference clocks apart.
                if (free_transceivers && (size == 1 || !part.hssi_strips)) continue;
                SCOPED_TRACE(std::string(part.name) + " x" + std::to_string(size) + (free_transceivers ? " free" : ""));
                std::string error;
                std::unique_ptr<DESIGN> design(design_create_for_part(part, size, &error, free_transceivers));
                ASSERT_NE(design, nullptr) << error;
                EXPECT_EQ(netlist_check_read(JSON::parse(ftk_test_design_json(*design))), "");
            }
        }
    }
}

// A parameter that decides what the atom is, left out where the atom's connections show
// that its creation value cannot be meant.
TEST(DesignNetlistCheck, ParametersNoCreationValueStandsForAreRequired) {
    // Each case drops one parameter from an atom whose connections rule out the creation value the
    // reader then gives it. For DRL8L, "lvds:u_lvds|rx~bslip" loses enum 3604, the FIFO mode, and
    // so reads as 0, no LVDS FIFO. Yet its input 4867 is driven by the DPA "lvds:u_lvds|rx~dpa",
    // so the reader refuses it and lists the modes an LVDS FIFO gives. The TRV44A case drops bool
    // 44 instead. Its error comes from the receiver's inputs: with neither soft-CDR nor an
    // external clock, input 32 must come from a PLL's LVDS output.
    const NETLIST_CHECK_CASE cases[] = {
        {"DRL8L", "lvds:u_lvds|rx~bslip", "enum 3604",
         "edit.json: atom 'lvds:u_lvds|rx~bslip' (atoms[10]): field 'parameters.enum.3604': dralen_ir_fifo_userdes "
         "enum 3604, the FIFO mode, is 0 while input 4867 is driven by 'lvds:u_lvds|rx~dpa' (atoms[9]), a "
         "dralen_serdes_dpa; a file that leaves it out gets 0 (no LVDS FIFO), but an LVDS FIFO gives its mode: 2 "
         "(BSLIP), 3 (DESER) or 4 (SER)"},
        {"MRT15A", "lvds:u_lvds|tx~ser", "enum 3604",
         "edit.json: atom 'lvds:u_lvds|tx~ser' (atoms[53]): field 'parameters.enum.3604': mirtel_ir_fifo_userdes enum "
         "3604, the FIFO mode, is 0 while input 4869 is driven by 'lvds:u_lvds|pll~lvds' (atoms[46]), a "
         "mirtel_pll_lvds_output; a file that leaves it out gets 0 (no LVDS FIFO), but an LVDS FIFO gives its mode: 2 "
         "(BSLIP), 3 (DESER) or 4 (SER)"},
        {"TRV44H", "xcvr:u_bonded|master_cgb", "enum 3593",
         "edit.json: atom 'xcvr:u_bonded|master_cgb' (atoms[13]): field 'parameters.enum.3593': torvik_hssi_pma_tx_cgb "
         "enum 3593, the x1 clock source selection, is 10 while input 5978 is driven by 'xcvr:u_bonded|lc_pll' "
         "(atoms[12]), a torvik_hssi_lc_pll; a file that leaves it out gets 10 (no x1 clock), but a block with an x1 "
         "clock gives the selection of the input that clock uses"},
        {"DRL8H", "xcvr:u_duplex|cgb", "enum 3593",
         "edit.json: atom 'xcvr:u_duplex|cgb' (atoms[51]): field 'parameters.enum.3593': dralen_hssi_pma_tx_cgb enum "
         "3593, the x1 clock source selection, is 10 while input 4769 is driven by 'xcvr:u_duplex|cmu' (atoms[49]), a "
         "dralen_hssi_channel_pll; a file that leaves it out gets 10 (no x1 clock), but a block with an x1 clock gives "
         "the selection of the input that clock uses"},
        // A PCS with bonding inputs driven is one of a bonded group, whichever its place.
        {"TRV44H", "xcvr:u_bonded|ch0|tx_pcs", "enum 3493",
         "edit.json: atom 'xcvr:u_bonded|ch0|tx_pcs' (atoms[16]): field 'parameters.enum.3493': torvik_hssi_8g_tx_pcs "
         "enum 3493, the control-plane bonding consumption, is 0 while input 4523 is driven by "
         "'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]), a torvik_hssi_8g_tx_pcs; a file that leaves it out gets 0 (not "
         "bonded), but a PCS of a bonded group gives its place in it: 1 (the master), 2 or 3 (a slave above or below "
         "it)"},
        {"MRT15H", "xcvr:u_pcie|ch1|rx_pcs", "enum 3436",
         "edit.json: atom 'xcvr:u_pcie|ch1|rx_pcs' (atoms[155]): field 'parameters.enum.3436': mirtel_hssi_8g_rx_pcs "
         "enum 3436, the control-plane bonding consumption, is 0 while input 4522 is driven by "
         "'xcvr:u_pcie|ch0|rx_pcs' (atoms[135]), a mirtel_hssi_8g_rx_pcs; a file that leaves it out gets 0 (not "
         "bonded), but a PCS of a bonded group gives its place in it: 1 (the master), 2 or 3 (a slave above or below "
         "it)"},
        // A DPA on a receiver's data is no transmitter's.
        {"DRL8L", "lvds:u_lvds|rx_cdr~dpa", "enum 191",
         "edit.json: atom 'lvds:u_lvds|rx_cdr~dpa' (atoms[27]): field 'parameters.enum.191': dralen_serdes_dpa enum "
         "191, the DPA mode, is 0 while input 3371 is driven by 'rx_cdr~input' (atoms[26]), a dralen_io_ibuf; a file "
         "that leaves it out gets 0 (transmitter), but a receiver's DPA gives its mode: 1 (receiver) or 2 (both)"},
        // A receiver left without soft-CDR is one clocked by a PLL's LVDS output.
        {"TRV44A", "lvds:u_lvds|cdr_rx", "bool 44",
         "edit.json: atom 'lvds:u_lvds|cdr_rx' (atoms[64]): field 'inputs': torvik_lvds_rx without an external clock "
         "(bool 565) and without soft-CDR (bool 44): input 32 must be driven by output 4355 of a "
         "torvik_pll_lvds_output; it is not connected"},
    };
    // Each case starts from a fresh copy of the cached design for its part, so one case's edit
    // never reaches the next.
    for (const NETLIST_CHECK_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.atom + " " + c.parameter);
        JSON design = netlist_check_part_design(c.part);
        const std::string parameter = c.parameter;
        // "enum 3604" splits into the kind "enum" and the key "3604". The parameter is the text
        // after the first space.
        netlist_check_drop_parameter(design, c.atom, parameter.substr(0, parameter.find(' ')),
                                     parameter.substr(parameter.find(' ') + 1));
        EXPECT_EQ(netlist_check_read(design), c.error);
    }

    // The RAM slices of a transceiver reconfiguration controller's channel map, known by
    // their names: one memory file, or none (which the fit reports), and with one, as
    // wide as its words, each slice reading a part of them. "@" in an error stands for the
    // slices' common path.
    struct MAP_CASE {
        // slices lists the slices to edit, one character each. '0' picks the slice ending "0" and
        // any other character the slice ending "20", so "01" edits both.
        const char* slices;
        const char* kind;
        const char* key;
        // The parameter's new value; none: left out.
        const char* value;
        // error omits the "edit.json: " prefix and writes "@" for the common path. A null error
        // means the design must read.
        const char* error;
    };
    // Dropping string 1, the memory file, from slice 0 alone leaves slice 20 naming
    // "reconfig_channel_map.mif" against none, which is refused; dropping it from both slices
    // leaves no file, which reads. With a file, a missing int 191 is refused. int 187 set to -1 or
    // to 2147483647 falls outside 1 to 32 and is refused, while 32 or a missing int 187 reads.
    const MAP_CASE map_cases[] = {
        {"0", "string", "1", nullptr,
         "atom '@20' (atoms[48]): field 'parameters.string.1': torvik_ram_block string 1, the "
         "memory-initialisation file, is \"reconfig_channel_map.mif\", but '@0' (atoms[47]), a "
         "torvik_ram_block of the same channel map names none: the slices of a transceiver reconfiguration channel "
         "map name one memory file"},
        {"01", "string", "1", nullptr, nullptr},
        {"0", "int", "191", nullptr,
         "atom '@0' (atoms[47]): field 'parameters.int.191': torvik_ram_block int 191, the logical width, "
         "is missing: a transceiver reconfiguration channel map with a memory file is 32 bits wide in every slice"},
        {"0", "int", "187", "-1",
         "atom '@0' (atoms[47]): field 'parameters.int.187': torvik_ram_block int 187, the port A data width, is -1: "
         "a slice of a transceiver reconfiguration channel map reads 1 to 32 bits of its words"},
        {"1", "int", "187", "2147483647",
         "atom '@20' (atoms[48]): field 'parameters.int.187': torvik_ram_block int 187, the port A data width, is "
         "2147483647: a slice of a transceiver reconfiguration channel map reads 1 to 32 bits of its words"},
        {"1", "int", "187", "32", nullptr},
        {"1", "int", "187", nullptr, nullptr},
    };
    for (const MAP_CASE& c : map_cases) {
        SCOPED_TRACE(std::string(c.slices) + " " + c.kind + " " + c.key);
        JSON design = netlist_check_part_design("TRV44H");
        // The loop walks the characters of slices up to its terminating null, one slice per
        // character.
        for (const char* slice = c.slices; *slice != '\0'; ++slice) {
            const std::string name = NETLIST_CHECK_CHANNEL_MAP + (*slice == '0' ? "0" : "20");
            if (c.value == nullptr)
                netlist_check_drop_parameter(design, name, c.kind, c.key);
            else
                netlist_check_atom(design, name)["parameters"][c.kind][c.key] = JSON::parse(c.value);
        }
        // The prefix is added only where an error is expected, so a null error compares against
        // "". Each "@" is replaced by the common path. The next search starts at the spliced path,
        // which holds no "@", so each marker is replaced once.
        std::string error = c.error != nullptr ? std::string("edit.json: ") + c.error : "";
        for (size_t at = error.find('@'); at != std::string::npos; at = error.find('@', at))
            error.replace(at, 1, NETLIST_CHECK_CHANNEL_MAP);
        EXPECT_EQ(netlist_check_read(design), error);
    }
    // Two spellings of one file name one file.
    JSON design = netlist_check_part_design("TRV44H");
    // file refers into the local design, so the assignment edits slice 0's memory file in place
    // and gives it a "./" before the name. Slice 20 keeps the bare name, and the design must still
    // read with the two spellings taken as one file.
    JSON& file = netlist_check_atom(design, NETLIST_CHECK_CHANNEL_MAP + "0")["parameters"]["string"]["1"];
    file = "./" + file.get<std::string>();
    EXPECT_EQ(netlist_check_read(design), "");
}

// One atom deleted: the reader names the atom that lacks it and what it must connect to.
TEST(DesignNetlistCheck, AtomsANetlistCarriesInPairsAreRequired) {
    // Each case deletes one atom, and the reader reports the atom that needed it. Deleting the pad
    // "din" leaves its buffer "din~input" with input 9 listed but not connected. Deleting the pad
    // "dout" leaves output 113 of "dout~output" driving nothing. Deleting "lvds:u_lvds|pll~fast"
    // cuts bit 0 of input 3305, and the error also names bit 1, still driven by
    // "lvds:u_lvds|pll~load". The atom indexes are those after the deletion.
    const NETLIST_CHECK_CASE cases[] = {
        // Pins, buffers and on-chip termination.
        {"TRV44A", "din", nullptr,
         "atom 'din~input' (atoms[4]): field 'inputs': torvik_io_ibuf: input 9 must be driven by output 115 of a "
         "torvik_io_pad; it is not connected"},
        {"TRV44A", "dout", nullptr,
         "atom 'dout~output' (atoms[22]): field 'outputs': torvik_io_obuf: output 113 must drive input 116 of a "
         "torvik_io_pad; it drives nothing"},
        {"TRV44A", "rzq~input", nullptr,
         "atom 'oct:u_oct|cal' (atoms[40]): field 'inputs': torvik_termination: input 3620 must be driven by output "
         "113 of a torvik_io_ibuf; it is not connected"},
        {"TRV44A", "oct:u_oct|cal", nullptr,
         "atom 'oct:u_oct|logic' (atoms[41]): field 'inputs': torvik_termination_logic: input 5125 must be driven by "
         "output 6102 of a torvik_termination; it is not connected"},
        {"TRV44A", "term_out~output", nullptr,
         "atom 'oct:u_oct|logic' (atoms[42]): field 'outputs': torvik_termination_logic: output 6103 must drive input "
         "3622 of a torvik_io_obuf; it drives nothing"},
        {"DRL8L", "ptx_out(n)~output", nullptr,
         "atom 'ptx_out~splitter' (atoms[34]): field 'outputs': dralen_pseudo_diff_out: output 114 must drive input 8 "
         "of a dralen_io_obuf; it drives nothing"},
        // PLLs.
        {"TRV44A", "clocks:u_clocks|pll", nullptr,
         "atom 'clocks:u_clocks|pll~counter0' (atoms[11]): field 'inputs': torvik_pll_output_counter: input 4967 or "
         "4968 bit 0 must be driven by output 4346 of a torvik_fractional_pll; it is not connected"},
        {"TRV44A", "lvds:u_lvds|pll~fast", nullptr,
         "atom 'lvds:u_lvds|pll~lvds' (atoms[47]): field 'inputs': torvik_pll_lvds_output: input 3305 bit 0 must be "
         "driven by output 4423 of a torvik_pll_output_counter; bit 0 is not connected, but input 3305 bit 1 is driven "
         "by output 4423 of 'lvds:u_lvds|pll~load' (atoms[46]), a torvik_pll_output_counter"},
        {"DRL8MC", "mem:u_mem|pll~lvds_output", nullptr,
         "atom 'mem:u_mem|phy_clkbuf' (atoms[5]): field 'inputs': dralen_phy_clkbuf: input 68 must be driven by "
         "output 4355 or 4375 of a dralen_pll_lvds_output; it is not connected"},
        // LVDS channels of Torvik.
        {"TRV44A", "lvds:u_lvds|pll~lvds", nullptr,
         "atom 'lvds:u_lvds|tx' (atoms[50]): field 'inputs': torvik_lvds_tx without an external clock (bool 565): "
         "input 32 must be driven by output 4355 of a torvik_pll_lvds_output; it is not connected"},
        {"TRV44A", "lvds_tx~output", nullptr,
         "atom 'lvds:u_lvds|tx' (atoms[51]): field 'outputs': torvik_lvds_tx: output 2 must drive input 8 of a "
         "torvik_io_obuf; it drives nothing"},
        {"TRV44A", "lvds:u_lvds|cdr_clk", nullptr,
         "atom 'lvds:u_lvds|cdr_rx' (atoms[64]): field 'outputs': torvik_lvds_rx with soft-CDR (bool 44): output 14 "
         "must drive input 68 of a torvik_clkena; it drives nothing"},
        {"TRV44A-ES", "lvds:u_lvds|pll~dpa", nullptr,
         "atom 'lvds:u_lvds|cdr_rx' (atoms[63]): field 'inputs': torvik_lvds_rx with DPA (bool 36) and soft-CDR (bool "
         "44): input 226 must be driven by output 5941 of a torvik_pll_dpa_output; it is not connected"},
        // LVDS FIFOs and DPAs of Dralen and Mirtel.
        {"DRL8L", "lvds:u_lvds|rx~bslip", nullptr,
         "atom 'lvds:u_lvds|rx~deser' (atoms[10]): field 'inputs': dralen_ir_fifo_userdes in DESER mode (enum 3604 = "
         "3): input 4866 must be driven by output 5878 of a dralen_ir_fifo_userdes in mode 2 (enum 3604); it is not "
         "connected"},
        {"DRL8L", "lvds:u_lvds|rx~dpa", nullptr,
         "atom 'lvds:u_lvds|rx~bslip' (atoms[9]): field 'inputs': dralen_ir_fifo_userdes in BSLIP mode (enum 3604 = "
         "2): input 4867 must be driven by output 4599 of a dralen_serdes_dpa; it is not connected"},
        {"DRL8L", "rx_in~input", nullptr,
         "atom 'lvds:u_lvds|rx~dpa' (atoms[8]): field 'inputs': dralen_serdes_dpa that feeds a receiver's FIFO (output "
         "4599): input 3371 must be driven by output 113 of a dralen_io_ibuf; it is not connected"},
        {"DRL8L", "lvds:u_lvds|tx~ser", nullptr,
         "atom 'lvds:u_lvds|tx~dpa' (atoms[14]): field 'inputs': dralen_serdes_dpa that drives a transmitter's pin "
         "(output 4603): input 3370 must be driven by output 5889 of a dralen_ir_fifo_userdes in mode 4 (enum 3604); "
         "it is not connected"},
        {"DRL8L", "ptx_out~splitter", nullptr,
         "atom 'lvds:u_lvds|ptx~dpa' (atoms[33]): field 'outputs': dralen_serdes_dpa fed by a SER FIFO (input 3370): "
         "output 4603 must drive input 8 of a dralen_io_obuf or input 9 of a dralen_pseudo_diff_out; it drives "
         "nothing"},
        {"DRL8L", "lvds:u_lvds|rx_cdr~clk", nullptr,
         "atom 'lvds:u_lvds|rx_cdr~dpa' (atoms[27]): field 'outputs': dralen_serdes_dpa with soft-CDR (bool 44): "
         "output 4604 must drive input 68 of a dralen_clkena; it drives nothing"},
        {"MRT15A", "lvds:u_lvds|pll~lvds", nullptr,
         "atom 'lvds:u_lvds|rx~bslip' (atoms[49]): field 'inputs': mirtel_ir_fifo_userdes in an LVDS mode (enum 3604 "
         "= 2, 3 or 4): input 4875 must be driven by output 4355 of a mirtel_pll_lvds_output; it is not connected"},
        {"MRT15A", "tx_out~splitter", nullptr,
         "atom 'lvds:u_lvds|tx~ser' (atoms[53]): field 'outputs': mirtel_ir_fifo_userdes in SER mode (enum 3604 = 4): "
         "output 5889 must drive input 3370 of a mirtel_serdes_dpa or input 9 of a mirtel_pseudo_diff_out or input 8 "
         "of a mirtel_io_obuf; it drives nothing"},
        // Memory interfaces.
        {"TRV44M", "mem:u_mem|dqs_ldc", nullptr,
         "atom 'mem:u_mem|dqs_cps' (atoms[8]): field 'inputs': torvik_clk_phase_select: input 3075 bit 0 must be driven "
         "by output 383 of a torvik_leveling_delay_chain; it is not connected"},
        {"TRV44M", "mem:u_mem|dqs_config", nullptr,
         "atom 'mem:u_mem|dqs_bus_delay' (atoms[16]): field 'inputs': torvik_delay_chain: input 268 bit 0 must be "
         "driven by an atom; it is not connected"},
        {"TRV44M", "mem_dqs~input", nullptr,
         "atom 'mem:u_mem|dqs_delay_chain' (atoms[14]): field 'inputs': torvik_dqs_delay_chain: input 555 must be "
         "driven by output 113 of a torvik_io_ibuf; it is not connected"},
        {"DRL8MC", "mem_dq[0]~input", nullptr,
         "atom 'mem:u_mem|dq_ddio_in[0]' (atoms[25]): field 'inputs': dralen_ddio_in: input 18 must be driven by "
         "output 113 of a dralen_io_ibuf or output 2 of a dralen_delay_chain; it is not connected"},
        {"DRL8MC", "mem_dq[0]~output", nullptr,
         "atom 'mem:u_mem|dq_ddio_out[0]' (atoms[26]): field 'outputs': dralen_ddio_out at full rate (bool 270): output 2 must drive a "
         "dralen_io_obuf or a dralen_pseudo_diff_out or a dralen_delay_chain; it drives nothing"},
        {"DRL8MC", "mem:u_mem|dq_ddio_in[0]", nullptr,
         "atom 'mem:u_mem|rdfifo[0]' (atoms[63]): field 'inputs': dralen_ir_fifo_userdes read by an LFIFO (input "
         "4871): input 31 must be driven by a dralen_ddio_in or a dralen_half_rate_input or a "
         "dralen_input_phase_alignment; it is not connected"},
        // Transceivers: the PMA chain and its clocks, the PCS on each side, the hard IP's lanes.
        {"TRV44H", "xcvr:u_bonded|refclk~input", nullptr,
         "atom 'xcvr:u_bonded|refclk_div' (atoms[10]): field 'inputs': torvik_hssi_refclk_divider: input 3255 must be "
         "driven by output 113 of a torvik_io_ibuf; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|lc_pll", nullptr,
         "atom 'xcvr:u_bonded|master_cgb' (atoms[12]): field 'inputs': torvik_hssi_pma_tx_cgb: input 3150, 4767 to "
         "4771, 5978 or 5979 must be driven by an atom, or input 4773 to 4796 must be driven by output 5800 of a "
         "torvik_hssi_pma_tx_cgb other than itself; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|master_cgb", nullptr,
         "atom 'xcvr:u_bonded|ch0|cgb' (atoms[13]): field 'inputs': torvik_hssi_pma_tx_cgb: input 3150, 4767 to 4771, "
         "5978 or 5979 must be driven by an atom, or input 4773 to 4796 must be driven by output 5800 of a "
         "torvik_hssi_pma_tx_cgb other than itself; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch0|cgb", nullptr,
         "atom 'xcvr:u_bonded|ch0|ser' (atoms[17]): field 'inputs': torvik_hssi_pma_tx_ser: input 3071 must be driven "
         "by output 4190 of a torvik_hssi_pma_tx_cgb; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch0|tx_pcs", nullptr,
         "atom 'xcvr:u_bonded|ch0|tx_pld' (atoms[15]): field 'outputs': torvik_hssi_tx_pld_pcs_interface: one of its "
         "outputs must drive input 4459 of a torvik_hssi_8g_tx_pcs or input 3367 of a torvik_hssi_10g_tx_pcs or a "
         "torvik_hssi_gen3_tx_pcs, or one of its outputs must drive a torvik_hssi_tx_pcs_pma_interface; it drives "
         "nothing"},
        {"DRL8H", "xcvr:u_cpri|tx_ch|tx_pld", nullptr,
         "atom 'xcvr:u_cpri|tx_ch|tx_pcs' (atoms[204]): field 'inputs': dralen_hssi_8g_tx_pcs: input 4459 must be "
         "driven by output 5818 of a dralen_hssi_tx_pld_pcs_interface; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch0|tx_pma", nullptr,
         "atom 'xcvr:u_bonded|ch0|tx_pcs' (atoms[16]): field 'outputs': torvik_hssi_8g_tx_pcs: output 5535 must drive "
         "input 4811 of a torvik_hssi_tx_pcs_pma_interface; it drives nothing"},
        {"TRV44H", "xcvr:u_bonded|ch0|ser", nullptr,
         "atom 'xcvr:u_bonded|ch0|cgb' (atoms[14]): field 'outputs': torvik_hssi_pma_tx_cgb taking a bonded clock from "
         "another block (input 4773 to 4796): output 4190 must drive input 3071 of a torvik_hssi_pma_tx_ser; it "
         "drives nothing"},
        {"TRV44H", "xcvr:u_bonded|ch0|tx_buf", nullptr,
         "atom 'xcvr:u_bonded|ch0|ser' (atoms[18]): field 'outputs': torvik_hssi_pma_tx_ser with data (input 4459): "
         "output 5535 must drive input 4459 of a torvik_hssi_pma_tx_buf; it drives nothing"},
        {"TRV44H", "xcvr:u_bonded|ch0|tx~output", nullptr,
         "atom 'xcvr:u_bonded|ch0|tx_buf' (atoms[19]): field 'outputs': torvik_hssi_pma_tx_buf: output 5535 must drive "
         "input 8 of a torvik_io_obuf; it drives nothing"},
        {"TRV44H", "xcvr:u_bonded|ch1|rx~input", nullptr,
         "atom 'xcvr:u_bonded|ch1|rx_buf' (atoms[39]): field 'inputs': torvik_hssi_pma_rx_buf: input 4459 must be "
         "driven by output 113 of a torvik_io_ibuf; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch1|rx_buf", nullptr,
         "atom 'xcvr:u_bonded|ch1|cdr' (atoms[41]): field 'inputs': torvik_hssi_channel_pll that clocks a deserializer "
         "(output 4266): input 2891 must be driven by output 5535 of a torvik_hssi_pma_rx_buf; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch1|cdr_mux", nullptr,
         "atom 'xcvr:u_bonded|ch1|cdr' (atoms[41]): field 'inputs': torvik_hssi_channel_pll: input 3150 must be driven "
         "by output 4509 of a torvik_hssi_cdr_refclk_select_mux; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch1|cdr", nullptr,
         "atom 'xcvr:u_bonded|ch1|cdr_mux' (atoms[41]): field 'outputs': torvik_hssi_cdr_refclk_select_mux: output "
         "4509 must drive input 3150 of a torvik_hssi_channel_pll; it drives nothing"},
        {"TRV44H", "xcvr:u_bonded|ch1|rx_deser", nullptr,
         "atom 'xcvr:u_bonded|ch1|rx_pma' (atoms[43]): field 'inputs': torvik_hssi_rx_pcs_pma_interface: input 4802 "
         "must be driven by output 4194 of a torvik_hssi_pma_rx_deser; it is not connected"},
        {"TRV44H", "xcvr:u_bonded|ch1|rx_pma", nullptr,
         "atom 'xcvr:u_bonded|ch1|rx_deser' (atoms[43]): field 'outputs': torvik_hssi_pma_rx_deser: output 4194 must "
         "drive input 4802 of a torvik_hssi_rx_pcs_pma_interface; it drives nothing"},
        {"TRV44H", "xcvr:u_bonded|ch1|rx_pcs", nullptr,
         "atom 'xcvr:u_bonded|ch1|rx_pma' (atoms[44]): field 'outputs': torvik_hssi_rx_pcs_pma_interface: one of its "
         "outputs must drive a torvik_hssi_8g_rx_pcs or a torvik_hssi_10g_rx_pcs or a torvik_hssi_gen3_rx_pcs, or one "
         "of its outputs must drive a torvik_hssi_rx_pld_pcs_interface; it drives nothing"},
        // The controller's logic the back end traces from a reconfiguration interface.
        {"TRV44H", "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|snmm_address[0]", nullptr,
         "atom 'xcvr:u_bonded|ch1|snmm' (atoms[53]): field 'inputs': torvik_hssi_snmm_interface: input 3354 reaches, "
         "through core logic, the arbiter register of logical interface 0, "
         "'xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[0]|map_q[0]' "
         "(atoms[49]), a torvik_ff, but input 3356 reaches none (the reader finds the arbiter registers by their "
         "hierarchy names, which hold \"tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[<n>]\" with <n> the logical "
         "interface's number): the controller addresses a reconfiguration interface from the logical interface that "
         "writes it"},
        {"DRL8H", "xcvr:u_pcie|ch1|tx_pld", nullptr,
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'outputs': dralen_hssi_hd_bxlpe2_hip_top lane 1 has a receiver "
         "but no transmitter: output 5265 must drive input 4851 of a dralen_hssi_tx_pld_pcs_interface; it drives "
         "nothing"},
        {"DRL8H", "xcvr:u_pcie|ch2|rx_pld", nullptr,
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'inputs': dralen_hssi_hd_bxlpe2_hip_top lane 2 has a transmitter "
         "but no receiver: input 4143 must be driven by output 5827 of a dralen_hssi_rx_pld_pcs_interface; it is not "
         "connected"},
    };
    // The trace names the part and the deleted atom, as the cases have no parameter.
    for (const NETLIST_CHECK_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " without " + c.atom);
        JSON design = netlist_check_part_design(c.part);
        netlist_check_delete_atom(design, c.atom);
        // The "edit.json: " prefix is added here, as these expected errors leave it out.
        EXPECT_EQ(netlist_check_read(design), std::string("edit.json: ") + c.error);
    }
}

// One input of an atom, rewired: to output `output` of `source`, left unconnected (no
// source) or taken out of the atom's list ("").
struct NETLIST_WIRING_EDIT {
    // atom is the atom whose input is edited, found by name.
    const char* atom;
    // port and index pick the input entry; an entry without "index" counts as bit 0.
    int port;
    int index;
    // source is the new driver's name. nullptr leaves the input listed but open, and "" removes
    // the entry from the list.
    const char* source;
    // output is the driver's output port, used only with a named source.
    int output;
};

// A case with one edit leaves the second value-initialised with a null atom, and the loop skips
// that edit.
struct NETLIST_WIRING_CASE {
    const char* part;
    NETLIST_WIRING_EDIT edits[2];
    const char* error;
};

// The atom's input list is rebuilt. Entries for other ports or bits are kept in order. The matched
// entry is dropped for "", or has its connection replaced. A named source the list lacks gets a
// new entry. The named source's output list is then made to show the driven port.
void netlist_check_rewire(JSON& design, const NETLIST_WIRING_EDIT& edit) {
    JSON& atom = netlist_check_atom(design, edit.atom);
    JSON inputs = JSON::array();
    bool found = false;
    for (JSON& input : atom["inputs"]) {
        // port compares the JSON number with the int. A missing "index" is read as 0, so the
        // writer's entries for bit 0 match an edit of bit 0.
        if (input["port"] != edit.port || input.value("index", 0) != edit.index) {
            inputs.push_back(input);
            continue;
        }
        found = true;
        // An empty source drops the matched entry: the input is no longer listed at all.
        if (edit.source != nullptr && *edit.source == '\0') continue;
        // "tie" goes with the connection keys, so a null source leaves an input that was tied
        // open. For example, DRL8MC's LFIFO input 3400 then reads "it is open" and not as tied to
        // vcc.
        for (const char* key : {"source", "output", "output_index", "inverted", "tie"}) input.erase(key);
        if (edit.source != nullptr) {
            input["source"] = edit.source;
            input["output"] = edit.output;
        }
        inputs.push_back(input);
    }
    // A new driver for an input the atom does not list is appended. It gets "index" only for a bit
    // other than 0, since a missing index reads as bit 0.
    if (!found && edit.source != nullptr && *edit.source != '\0') {
        JSON input = {{"port", edit.port}, {"source", edit.source}, {"output", edit.output}};
        if (edit.index != 0) input["index"] = edit.index;
        inputs.push_back(input);
        found = true;
    }
    // Clearing or removing an input the atom does not list makes the case itself fail here, as
    // there was nothing to edit.
    EXPECT_TRUE(found) << edit.atom << " input " << edit.port;
    atom["inputs"] = inputs;
    // An output a file leaves out because it drove nothing is listed once it drives.
    if (edit.source == nullptr || *edit.source == '\0') return;
    JSON& outputs = netlist_check_atom(design, edit.source)["outputs"];
    for (const JSON& output : outputs)
        if (output["port"] == edit.output && output.value("index", 0) == 0) return;
    outputs.push_back({{"port", edit.output}});
}

// An input driven by the wrong kind of output, an output driving what it may not or more
// loads than the back end follows, a bonded group broken: the reader names the atom, what
// it may connect to and what it has.
TEST(DesignNetlistCheck, ConnectionsTheBackEndCannotFollowAreRefused) {
    // Each case rewires one or two inputs, and the reader names the atom at fault, what it may
    // connect to and what it has. A pair of edits often removes bit 0 (source "") and drives a
    // higher bit, so the error names both bits. On MRT15A, removing input 4967 and driving 4968
    // from the PLL is refused, since a Mirtel counter takes input 4967 only, while Torvik and
    // Dralen errors accept 4967 or 4968. A nullptr edit opens an input, as when DRL8MC's hard PHY
    // is cut from its controller.
    const NETLIST_WIRING_CASE cases[] = {
        // Only a pin's own buffers reach it, and a pin reaches only its input buffer.
        {"TRV44A",
         {{"din", 116, 0, "core:u_core|dout_reg", 9}},
         "atom 'din' (atoms[4]): field 'inputs': torvik_io_pad: input 116, where connected, must be driven by output "
         "113 or 114 of a torvik_io_obuf; input 116 is driven by output 9 of 'core:u_core|dout_reg' (atoms[19]), a "
         "torvik_ff"},
        {"TRV44A",
         {{"core:u_core|sync[0]", 18, 0, "din", 115}},
         "atom 'din' (atoms[4]): field 'outputs': torvik_io_pad: output 115 may drive only input 9 or 10 of a "
         "torvik_io_ibuf; output 115 drives input 18 of 'core:u_core|sync[0]' (atoms[8]), a torvik_ff"},
        {"TRV44A",
         {{"rst~input", 9, 0, "din", 115}},
         "atom 'din' (atoms[4]): field 'outputs': torvik_io_pad: output 115 may drive only one input of an atom (a pin "
         "has one input buffer); it drives input 9 of 'rst~input' (atoms[3]), a torvik_io_ibuf, and input 9 of "
         "'din~input' (atoms[5]), a torvik_io_ibuf"},
        {"MRT15A",
         {{"core:u_core|cnt~0", 12, 0, "tx_out~splitter", 114}},
         "atom 'tx_out~splitter' (atoms[54]): field 'outputs': mirtel_pseudo_diff_out: output 113 or 114 may drive only "
         "input 8 of a mirtel_io_obuf; output 114 drives input 12 of 'core:u_core|cnt~0' (atoms[14]), a "
         "mirtel_lcell_comb"},
        {"TRV44A",
         {{"core:u_core|cnt[0]", 18, 0, "oct:u_oct|logic", 6103}},
         "atom 'oct:u_oct|logic' (atoms[42]): field 'outputs': torvik_termination_logic: output 6103 may drive only "
         "input 3622 of a torvik_io_obuf; output 6103 drives input 18 of 'core:u_core|cnt[0]' (atoms[17]), a "
         "torvik_ff"},
        {"TRV44A",
         {{"dout~output", 3622, 0, "core:u_core|gate", 8}},
         "atom 'dout~output' (atoms[22]): field 'inputs': torvik_io_obuf: input 3622, where connected, must be driven "
         "by output 6103 of a torvik_termination_logic; input 3622 is driven by output 8 of 'core:u_core|gate' "
         "(atoms[16]), a torvik_lcell_comb"},
        // A Mirtel counter takes the phases of the first PLL of its pair only.
        {"MRT15A",
         {{"clocks:u_clocks|pll~counter0", 4967, 0, "", 0},
          {"clocks:u_clocks|pll~counter0", 4968, 0, "clocks:u_clocks|pll", 4346}},
         "atom 'clocks:u_clocks|pll~counter0' (atoms[12]): field 'inputs': mirtel_pll_output_counter: input 4967 bit "
         "0 must be driven by output 4346 of a mirtel_fractional_pll; it is not connected"},
        // A bus whose first bit the back end follows, driven on another bit only.
        {"DRL8A",
         {{"clocks:u_clocks|pll~counter0", 4967, 0, "", 0},
          {"clocks:u_clocks|pll~counter0", 4967, 2, "clocks:u_clocks|pll", 4346}},
         "atom 'clocks:u_clocks|pll~counter0' (atoms[12]): field 'inputs': dralen_pll_output_counter: input 4967 or "
         "4968 bit 0 must be driven by output 4346 of a dralen_fractional_pll; bit 0 is not connected, but input 4967 "
         "bit 2 is driven by output 4346 of 'clocks:u_clocks|pll' (atoms[11]), a dralen_fractional_pll"},
        {"TRV44M",
         {{"mem:u_mem|addr_cmd_cps", 3075, 0, "", 0},
          {"mem:u_mem|addr_cmd_cps", 3075, 3, "mem:u_mem|dqs_ldc", 383}},
         "atom 'mem:u_mem|addr_cmd_cps' (atoms[39]): field 'inputs': torvik_clk_phase_select: input 3075 bit 0 must be"
         " driven by output 383 of a torvik_leveling_delay_chain; bit 0 is not connected, but input 3075 bit 3 is "
         "driven by output 383 of 'mem:u_mem|dqs_ldc' (atoms[8]), a torvik_leveling_delay_chain"},
        {"MRT15MC",
         {{"mem:u_mem|dqs_bus_delay", 268, 0, "", 0},
          {"mem:u_mem|dqs_bus_delay", 268, 6, "mem:u_mem|dqs_config", 535}},
         "atom 'mem:u_mem|dqs_bus_delay' (atoms[18]): field 'inputs': mirtel_delay_chain: input 268 bit 0 must be "
         "driven by an atom; bit 0 is not connected, but input 268 bit 6 is driven by output 535 of "
         "'mem:u_mem|dqs_config' (atoms[17]), a mirtel_dqs_config"},
        // A clock buffer's clock reaches an I/O register's clock input, not its data or a read enable.
        {"DRL8A",
         {{"core:u_core|ddr_launch", 547, 0, "clocks:u_clocks|gclk", 21}},
         "atom 'core:u_core|ddr_launch' (atoms[36]): field 'inputs': dralen_ddio_out: input 547 or 548, where "
         "connected, may not be driven by a dralen_clkena; input 547 is driven by output 21 of 'clocks:u_clocks|gclk' "
         "(atoms[13]), a dralen_clkena"},
        {"MRT15MC",
         {{"mem:u_mem|rdfifo[3]", 4871, 0, "mem:u_mem|config_clk", 21}},
         "atom 'mem:u_mem|rdfifo[3]' (atoms[67]): field 'inputs': mirtel_ir_fifo_userdes: input 4871, where connected,"
         " may not be driven by a mirtel_clkena; input 4871 is driven by output 21 of 'mem:u_mem|config_clk' "
         "(atoms[7]), a mirtel_clkena"},
        // A DDIO output in one output path.
        {"TRV44M",
         {{"mem:u_mem|dq_ddio_out[1]", 547, 0, "mem:u_mem|dq_ddio_out[0]", 2}},
         "atom 'mem:u_mem|dq_ddio_out[0]' (atoms[23]): field 'outputs': torvik_ddio_out: output 2 may drive only one "
         "input of an atom (a DDIO output sits in one output path: its pin's, or a full-rate output's behind it); it "
         "drives input 8 of 'mem_dq[0]~output' (atoms[21]), a torvik_io_obuf, and input 547 of "
         "'mem:u_mem|dq_ddio_out[1]' (atoms[28]), a torvik_ddio_out"},
        // A transmit buffer with a second pin's output buffer.
        {"TRV44H",
         {{"xcvr:u_bonded|ch2|tx~output", 8, 0, "xcvr:u_bonded|ch1|tx_buf", 5535}},
         "atom 'xcvr:u_bonded|ch1|tx_buf' (atoms[27]): field 'outputs': torvik_hssi_pma_tx_buf: output 5535 may "
         "drive only one input of an atom (a transmit buffer drives its one pin's output buffer); it drives input 8 of "
         "'xcvr:u_bonded|ch1|tx~output' (atoms[28]), a torvik_io_obuf, and input 8 of 'xcvr:u_bonded|ch2|tx~output' "
         "(atoms[36]), a torvik_io_obuf"},
        // Mirtel's leveling chains take the PHY clock through a PHY clock buffer.
        {"MRT15M",
         {{"mem:u_mem|dq_ldc", 3075, 0, "mem:u_mem|pll~lvds_output", 4355}},
         "atom 'mem:u_mem|dq_ldc' (atoms[11]): field 'inputs': mirtel_leveling_delay_chain: input 3075, where "
         "connected, may not be driven by a mirtel_pll_lvds_output; input 3075 is driven by output 4355 of "
         "'mem:u_mem|pll~lvds_output' (atoms[6]), a mirtel_pll_lvds_output"},
        // A Torvik receive PCS's core clock from elsewhere than its PLD-PCS interface.
        {"TRV44H",
         {{"xcvr:u_bonded|ch1|rx_pcs", 4485, 0,
           "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a0",
           60}},
         "atom 'xcvr:u_bonded|ch1|rx_pcs' (atoms[45]): field 'inputs': torvik_hssi_8g_rx_pcs: input 4485, where "
         "connected, must be driven by output 5855 of a torvik_hssi_rx_pld_pcs_interface; input 4485 is driven by "
         "output 60 of "
         "'xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a0' "
         "(atoms[47]), a torvik_ram_block"},
        // A hard controller cut from its hard PHY.
        {"DRL8MC",
         {{"mem:u_mem|hphy", 18, 0, nullptr, 0}},
         "atom 'mem:u_mem|hmc' (atoms[21]): field 'outputs': dralen_hmc connects to no atom of kind dralen_mem_phy, "
         "through its inputs or its outputs; a hard controller drives one hard PHY"},
        // LVDS: a channel's clock, and the SER FIFO's and the DPA's data to the pin's buffer alone.
        {"TRV44A",
         {{"lvds:u_lvds|cdr_rx", 32, 0, "lvds:u_lvds|dpa_rx_data", 9}},
         "atom 'lvds:u_lvds|cdr_rx' (atoms[64]): field 'inputs': torvik_lvds_rx: input 32, where connected, must be "
         "driven by output 4355 of a torvik_pll_lvds_output or output 113 of a torvik_io_ibuf; input 32 is driven by "
         "output 9 of 'lvds:u_lvds|dpa_rx_data' (atoms[61]), a torvik_ff"},
        {"TRV44A",
         {{"core:u_core|sync[0]", 18, 0, "lvds:u_lvds|tx", 2}},
         "atom 'lvds:u_lvds|tx' (atoms[51]): field 'outputs': torvik_lvds_tx: output 2 may drive only input 8 of a "
         "torvik_io_obuf; output 2 drives input 18 of 'core:u_core|sync[0]' (atoms[8]), a torvik_ff"},
        {"MRT15A",
         {{"core:u_core|sync[0]", 18, 0, "lvds:u_lvds|tx~ser", 5889}},
         "atom 'lvds:u_lvds|tx~ser' (atoms[53]): field 'outputs': mirtel_ir_fifo_userdes in SER mode (enum 3604 = 4): "
         "output 5889 may drive only input 3370 of a mirtel_serdes_dpa or input 9 of a mirtel_pseudo_diff_out or "
         "input 8 of a mirtel_io_obuf; output 5889 drives input 18 of 'core:u_core|sync[0]' (atoms[8]), a mirtel_ff"},
        {"DRL8L",
         {{"lvds:u_lvds|rx_cdr~bslip", 4867, 0, "rx_cdr~input", 113}},
         "atom 'lvds:u_lvds|rx_cdr~bslip' (atoms[29]): field 'inputs': dralen_ir_fifo_userdes in BSLIP mode (enum "
         "3604 = 2): input 4867 must be driven by output 4599 of a dralen_serdes_dpa; input 4867 is driven by output "
         "113 of 'rx_cdr~input' (atoms[26]), a dralen_io_ibuf"},
        {"DRL8L",
         {{"tx_out~output", 8, 0, "lvds:u_lvds|tx~ser", 5889}, {"lvds:u_lvds|tx~dpa", 3370, 0, nullptr, 0}},
         "atom 'lvds:u_lvds|tx~ser' (atoms[14]): field 'outputs': dralen_ir_fifo_userdes in SER mode (enum 3604 = 4): "
         "output 5889 must drive input 3370 of a dralen_serdes_dpa or input 9 of a dralen_pseudo_diff_out; output 5889 "
         "drives input 8 of 'tx_out~output' (atoms[16]), a dralen_io_obuf"},
        {"DRL8L",
         {{"core:u_core|rx_dpa_hold", 18, 0, "lvds:u_lvds|tx~dpa", 4603}},
         "atom 'lvds:u_lvds|tx~dpa' (atoms[15]): field 'outputs': dralen_serdes_dpa: output 4603 may drive only input "
         "8 of a dralen_io_obuf or input 9 of a dralen_pseudo_diff_out; output 4603 drives input 18 of "
         "'core:u_core|rx_dpa_hold' (atoms[13]), a dralen_ff"},
        {"DRL8L",
         {{"lvds:u_lvds|tx~ser", 4875, 0, nullptr, 0}},
         "atom 'lvds:u_lvds|tx~dpa' (atoms[15]): field 'outputs': dralen_serdes_dpa fed by a SER FIFO (input 3370): "
         "output 4601 must drive input 4875 of a dralen_ir_fifo_userdes in mode 4 (enum 3604); it drives nothing"},
        {"DRL8L",
         {{"lvds:u_lvds|tx2~ser", 4875, 0, "lvds:u_lvds|tx~dpa", 4601}},
         "atom 'lvds:u_lvds|tx~dpa' (atoms[15]): field 'outputs': dralen_serdes_dpa: output 4601 may drive only one "
         "input of an atom (a DPA clocks its one SER FIFO); it drives input 4875 of 'lvds:u_lvds|tx~ser' (atoms[14]), "
         "a dralen_ir_fifo_userdes, and input 4875 of 'lvds:u_lvds|tx2~ser' (atoms[19]), a dralen_ir_fifo_userdes"},
        // Memory interfaces: the PHY clock tree, the DLL, the hard PHY and controller, the read path.
        {"MRT15MC",
         {{"mem:u_mem|pll~dll_output", 68, 0, "mem:u_mem|config_clk", 21}},
         "atom 'mem:u_mem|pll~dll_output' (atoms[4]): field 'inputs': mirtel_pll_dll_output: input 68, where "
         "connected, must be driven by output 4423 of a mirtel_pll_output_counter; input 68 is driven by output 21 of "
         "'mem:u_mem|config_clk' (atoms[7]), a mirtel_clkena"},
        {"TRV44M",
         {{"mem:u_mem|phy_clkbuf", 68, 1, "refclk~input", 113}},
         "atom 'mem:u_mem|phy_clkbuf' (atoms[5]): field 'inputs': torvik_phy_clkbuf: input 68, where connected, must "
         "be driven by output 4423 of a torvik_pll_output_counter; input 68 is driven by output 113 of 'refclk~input' "
         "(atoms[1]), a torvik_io_ibuf"},
        {"TRV44M",
         {{"mem:u_mem|phy_clkbuf", 68, 1, nullptr, 0}},
         "atom 'mem:u_mem|phy_clkbuf' (atoms[5]): field 'inputs': torvik_phy_clkbuf: output 21 bit 1 drives input "
         "3075 of 'mem:u_mem|dq_ldc' (atoms[10]), a torvik_leveling_delay_chain, but input 68 bit 1 is not driven: "
         "the buffer passes on each clock on the bit it comes in on"},
        {"TRV44M",
         {{"mem:u_mem|dqs_config", 6, 0, "mem:u_mem|dqs_cps", 383}},
         "atom 'mem:u_mem|dqs_cps' (atoms[9]): field 'outputs': torvik_clk_phase_select: output 383 may drive only a "
         "torvik_ddio_out or a torvik_ddio_in or a torvik_ddio_oe or a torvik_output_phase_alignment or a "
         "torvik_input_phase_alignment or a torvik_io_clock_divider or a torvik_dqs_enable_ctrl or a "
         "torvik_read_fifo or a torvik_ff or a torvik_duty_cycle_adjustment; output 383 drives input 6 of "
         "'mem:u_mem|dqs_config' (atoms[16]), a torvik_dqs_config"},
        {"TRV44M",
         {{"mem:u_mem|dq_ldc", 268, 0, "mem:u_mem|dqs_config", 535}},
         "atom 'mem:u_mem|dq_ldc' (atoms[10]): field 'inputs': torvik_leveling_delay_chain: input 268, where "
         "connected, must be driven by output 250 of a torvik_dll; input 268 is driven by output 535 of "
         "'mem:u_mem|dqs_config' (atoms[16]), a torvik_dqs_config"},
        {"TRV44M",
         {{"mem:u_mem|dqs_bus_delay", 268, 0, "mem:u_mem|dll", 250}},
         "atom 'mem:u_mem|dqs_bus_delay' (atoms[17]): field 'inputs': torvik_delay_chain: input 268, where connected, "
         "must be driven by output 527, 528, 529, 4519, 4520 or 4521 of a torvik_io_config or output 535, 4613, 541, "
         "4611, 542 or 543 of a torvik_dqs_config or output 4658, 4659 or 4660 of a torvik_dqs_enable_ctrl; input 268 "
         "is driven by output 250 of 'mem:u_mem|dll' (atoms[7]), a torvik_dll"},
        {"TRV44M",
         {{"mem:u_mem|dq_ddio_in[1]", 18, 0, "mem_dq[0]~input", 113}},
         "atom 'mem_dq[0]~input' (atoms[20]): field 'outputs': torvik_io_ibuf: output 113 may drive only one input 18 "
         "of a torvik_ddio_in (a pin's input path has one DDIO input); it drives input 18 of 'mem:u_mem|dq_ddio_in[0]' "
         "(atoms[22]), a torvik_ddio_in, and input 18 of 'mem:u_mem|dq_ddio_in[1]' (atoms[27]), a torvik_ddio_in"},
        {"DRL8MC",
         {{"mem:u_mem|hphy", 4949, 0, "mem:u_mem|phy_clkbuf", 21}},
         "atom 'mem:u_mem|hphy' (atoms[22]): field 'inputs': dralen_mem_phy: input 4949 to 4951, where connected, must "
         "be driven by output 383 of a dralen_leveling_delay_chain; input 4949 is driven by output 21 of "
         "'mem:u_mem|phy_clkbuf' (atoms[5]), a dralen_phy_clkbuf"},
        {"DRL8MC",
         {{"mem:u_mem|hmc", 4251, 0, "mem:u_mem|phy_clkbuf", 21}},
         "atom 'mem:u_mem|hmc' (atoms[21]): field 'inputs': dralen_hmc: input 4251, where connected, must be driven by "
         "output 383 of a dralen_leveling_delay_chain; input 4251 is driven by output 21 of 'mem:u_mem|phy_clkbuf' "
         "(atoms[5]), a dralen_phy_clkbuf"},
        {"MRT15MC",
         {{"mem:u_mem|hphy", 4913, 2, "", 0}},
         "atom 'mem:u_mem|hphy' (atoms[22]): field 'inputs': mirtel_mem_phy: input 4913 bit 2 must be tied to vcc or "
         "driven (the fitter connects a tied read-data-valid bit to the LFIFO); it is not listed"},
        {"DRL8MC",
         {{"mem:u_mem|lfifo", 3400, 0, nullptr, 0}},
         "atom 'mem:u_mem|lfifo' (atoms[63]): field 'inputs': dralen_lfifo: input 3400 must be tied to vcc (the "
         "fitter takes a tied LFIFO for one it may bypass); it is open"},
        {"DRL8MC",
         {{"mem:u_mem|dq_ddio_out[0]", 548, 0, "mem:u_mem|lfifo", 4651}},
         "atom 'mem:u_mem|lfifo' (atoms[63]): field 'outputs': dralen_lfifo: output 4651 may drive only input 4871 of "
         "a dralen_ir_fifo_userdes; output 4651 drives input 548 of 'mem:u_mem|dq_ddio_out[0]' (atoms[27]), a "
         "dralen_ddio_out"},
        {"DRL8MC",
         {{"mem:u_mem|dq_ddio_out[0]", 547, 0, "mem:u_mem|dq_ddio_in[0]", 509}},
         "atom 'mem:u_mem|dq_ddio_in[0]' (atoms[26]): field 'outputs': dralen_ddio_in: output 509 drives input 31 of "
         "a dralen_ir_fifo_userdes, so output 508 or 509 may drive nothing else (a DDIO input's registers feed its "
         "pin's one read FIFO); they drive input 547 of 'mem:u_mem|dq_ddio_out[0]' (atoms[27]), a dralen_ddio_out, "
         "and input 31 of 'mem:u_mem|rdfifo[0]' (atoms[64]), a dralen_ir_fifo_userdes"},
        {"DRL8MC",
         {{"mem:u_mem|rdfifo[1]", 31, 0, "mem:u_mem|dq_ddio_in[2]", 508}},
         "atom 'mem:u_mem|dq_ddio_in[2]' (atoms[36]): field 'outputs': dralen_ddio_in: output 509 drives input 31 of "
         "a dralen_ir_fifo_userdes, so output 508 or 509 may drive nothing else (a DDIO input's registers feed its "
         "pin's one read FIFO); they drive input 31 of 'mem:u_mem|rdfifo[2]' (atoms[66]), a dralen_ir_fifo_userdes, "
         "and input 31 of 'mem:u_mem|rdfifo[1]' (atoms[65]), a dralen_ir_fifo_userdes"},
        // A hard PHY's memory signals reach the data inputs of DDIO outputs only.
        {"MRT15MC",
         {{"mem:u_mem|dq_ddio_in[1]", 6, 0, "mem:u_mem|hphy", 5918}},
         "atom 'mem:u_mem|hphy' (atoms[22]): field 'outputs': mirtel_mem_phy: one of its outputs may drive "
         "only input 547 or 548 of a mirtel_ddio_out; output 5918 drives input 6 of 'mem:u_mem|dq_ddio_in[1]' "
         "(atoms[31]), a mirtel_ddio_in"},
        {"DRL8MC",
         {{"mem:u_mem|rdfifo[1]", 4871, 0, "mem:u_mem|hphy", 5918}},
         "atom 'mem:u_mem|hphy' (atoms[22]): field 'outputs': dralen_mem_phy: one of its outputs may drive "
         "only input 547 or 548 of a dralen_ddio_out; output 5918 drives input 4871 of 'mem:u_mem|rdfifo[1]' "
         "(atoms[65]), a dralen_ir_fifo_userdes"},
        // The fitter would pass a transceiver clock from a calibration pin through a divider,
        // and the termination block's input with it.
        {"MRT15H",
         {{"xcvr:u_duplex|cmu_mux", 4699, 0, "rzq~input", 113}},
         "atom 'rzq~input' (atoms[40]): field 'outputs': mirtel_io_ibuf: output 113 drives input 3620 of a "
         "mirtel_termination, so output 113 may drive nothing else (a calibration pin feeds its termination block "
         "alone); they drive input 3620 of 'oct:u_oct|cal' (atoms[41]), a mirtel_termination, and input 4699 of "
         "'xcvr:u_duplex|cmu_mux' (atoms[62]), a mirtel_hssi_cdr_refclk_select_mux"},
        // Likewise a transceiver clock from a receiver's data pin.
        {"TRV44H-ES",
         {{"xcvr:u_bonded|lc_pll", 6068, 0, "xcvr:u_bonded|ch1|rx~input", 113}},
         "atom 'xcvr:u_bonded|ch1|rx~input' (atoms[39]): field 'outputs': torvik_io_ibuf: output 113 drives input "
         "4459 of a torvik_hssi_pma_rx_buf, so output 113 may drive nothing else (a transceiver receiver's pin feeds "
         "its receive buffer alone); they drive input 6068 of 'xcvr:u_bonded|lc_pll' (atoms[12]), a "
         "torvik_hssi_lc_pll, and input 4459 of 'xcvr:u_bonded|ch1|rx_buf' (atoms[40]), a torvik_hssi_pma_rx_buf"},
        // Transceivers: clocks, the wires of a channel, its PCS and a bonded group.
        {"TRV44H",
         {{"xcvr:u_bonded|master_cgb", 5978, 0, "xcvr:u_bonded|refclk_div", 5816}},
         "atom 'xcvr:u_bonded|master_cgb' (atoms[13]): field 'inputs': torvik_hssi_pma_tx_cgb: input 4767 to 4771, "
         "5978 or 5979, where connected, must be driven by output 5106 of a torvik_hssi_channel_pll or output 6981 of "
         "a torvik_hssi_lc_pll; input 5978 is driven by output 5816 of 'xcvr:u_bonded|refclk_div' (atoms[11]), a "
         "torvik_hssi_refclk_divider"},
        {"TRV44H",
         {{"core:u_core|sync[1]", 6, 0, "xcvr:u_bonded|ch1|tx_buf", 5535}},
         "atom 'xcvr:u_bonded|ch1|tx_buf' (atoms[27]): field 'outputs': torvik_hssi_pma_tx_buf: output 5535 may drive "
         "only input 8 of a torvik_io_obuf; output 5535 drives input 6 of 'core:u_core|sync[1]' (atoms[5]), a "
         "torvik_ff"},
        // The pin's input buffer straight to a multiplexer: the fitter passes that clock through
        // the pin's divider, which must then be the one in use.
        {"DRL8H",
         {{"xcvr:u_duplex|cmu_mux", 4699, 0, "xcvr:u_duplex|refclk~input", 113}},
         "atom 'xcvr:u_duplex|refclk_div' (atoms[47]): field 'parameters.enum.62': dralen_hssi_refclk_divider enum "
         "62, the in-use flag, is 0 while 'xcvr:u_duplex|refclk~input' (atoms[46]), a dralen_io_ibuf, which drives "
         "its input 3255, also drives input 4699 of 'xcvr:u_duplex|cmu_mux' (atoms[48]), a "
         "dralen_hssi_cdr_refclk_select_mux; a file that leaves it out gets 0 (not in use), but the divider of a pin "
         "that also clocks a CDR multiplexer or an LC PLL directly gives 1 (in use), as the fitter passes those "
         "clocks through the pin's one divider"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch1|ser", 3071, 0, nullptr, 0}},
         "atom 'xcvr:u_bonded|ch1|cgb' (atoms[22]): field 'outputs': torvik_hssi_pma_tx_cgb taking a bonded clock from "
         "another block (input 4773 to 4796): output 4190 must drive input 3071 of a torvik_hssi_pma_tx_ser; it "
         "drives nothing"},
        {"TRV44H",
         {{"xcvr:u_bonded|master_cgb", 4774, 0, "", 0}},
         "atom 'xcvr:u_bonded|master_cgb' (atoms[13]): field 'inputs': torvik_hssi_pma_tx_cgb that drives bonded "
         "clocks (output 5800): input 4773 to 4796 must be driven by output 5800 of a torvik_hssi_pma_tx_cgb, its "
         "own; it is not connected"},
        // A master that takes its bonded clock from another group's master.
        {"DRL8H",
         {{"xcvr:u_pcie|ch0|cgb", 4774, 0, "xcvr:u_pll_channel|master_cgb", 5800}},
         "atom 'xcvr:u_pcie|ch0|cgb' (atoms[121]): field 'inputs': dralen_hssi_pma_tx_cgb that drives bonded clocks "
         "(output 5800): input 4773 to 4796 must be driven by output 5800 of a dralen_hssi_pma_tx_cgb, its own; input "
         "4774 is driven by output 5800 of 'xcvr:u_pll_channel|master_cgb' (atoms[78]), a dralen_hssi_pma_tx_cgb"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch0|tx_pma", 4801, 0, "xcvr:u_bonded|refclk_div", 5816}},
         "atom 'xcvr:u_bonded|ch0|tx_pma' (atoms[17]): field 'inputs': torvik_hssi_tx_pcs_pma_interface: input 4801, "
         "where connected, must be driven by output 5813 of a torvik_hssi_pma_tx_ser; input 4801 is driven by output "
         "5816 of 'xcvr:u_bonded|refclk_div' (atoms[11]), a torvik_hssi_refclk_divider"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch0|tx_pma", 4801, 0, nullptr, 0}},
         "atom 'xcvr:u_bonded|ch0|tx_pma' (atoms[17]): field 'inputs': torvik_hssi_tx_pcs_pma_interface: input 4801 "
         "must be driven by output 5813 of a torvik_hssi_pma_tx_ser; it is not connected"},
        // The PCS-PMA interface, before the serializer in atom order, finds its serializer gone.
        {"DRL8H",
         {{"xcvr:u_pll_channel|ch0|ser", 4459, 0, nullptr, 0}},
         "atom 'xcvr:u_pll_channel|ch0|tx_pma' (atoms[82]): field 'outputs': dralen_hssi_tx_pcs_pma_interface: output "
         "5861 must drive input 4459 of a dralen_hssi_pma_tx_ser, or input 4801 must be driven by output 5813 of a "
         "dralen_hssi_pma_tx_ser; it drives nothing"},
        {"DRL8H",
         {{"xcvr:u_cpri|rx_ch|rx_pld", 4811, 0, nullptr, 0}},
         "atom 'xcvr:u_cpri|rx_ch|rx_pld' (atoms[202]): field 'inputs': dralen_hssi_rx_pld_pcs_interface: one of its "
         "inputs must be driven by output 5535 of a dralen_hssi_8g_rx_pcs or a dralen_hssi_rx_pcs_pma_interface; input "
         "4835 is "
         "driven by output 21 of 'xcvr:u_groups|pld_clk' (atoms[72]), a dralen_clkena"},
        {"DRL8H",
         {{"xcvr:u_pcie|ch0|rx_datapath", 4677, 0, nullptr, 0}},
         "atom 'xcvr:u_pcie|ch0|rx_datapath' (atoms[119]): field 'inputs': dralen_hssi_rx_pcs_datapath: input 4677 "
         "must be driven by output 5555 of a dralen_hssi_8g_rx_pcs; it is not connected"},
        // A receiver's PCS auxiliary block cut from both its CDR and its PIPE.
        {"DRL8H",
         {{"xcvr:u_pcie|ch2|rx_aux", 3219, 0, nullptr, 0}, {"xcvr:u_pcie|ch2|rx_pipe", 4666, 0, nullptr, 0}},
         "atom 'xcvr:u_pcie|ch2|rx_aux' (atoms[156]): field 'inputs': dralen_hssi_rx_pcs_aux: input 3219 must be "
         "driven by output 4255 of a dralen_hssi_channel_pll, or output 5702 must drive input 4666 of a "
         "dralen_hssi_rx_pipe; it is not connected"},
        {"DRL8H",
         {{"xcvr:u_duplex|rx_pcs", 4441, 0, "xcvr:u_duplex|tx_pcs", 5535}},
         "atom 'xcvr:u_duplex|rx_pcs' (atoms[69]): field 'inputs': dralen_hssi_8g_rx_pcs: input 4441, where "
         "connected, must be driven by output 5817 of a dralen_hssi_tx_pcs_pma_interface; input 4441 is driven by "
         "output 5535 of 'xcvr:u_duplex|tx_pcs' (atoms[54]), a dralen_hssi_8g_tx_pcs"},
        {"DRL8H",
         {{"xcvr:u_pcie|ch1|rx_pma", 4802, 0, "xcvr:u_pcie|ch0|rx_deser", 4194}},
         "atom 'xcvr:u_pcie|ch0|rx_deser' (atoms[114]): field 'outputs': dralen_hssi_pma_rx_deser: output 4194 may "
         "drive only one input 4802 of a dralen_hssi_rx_pcs_pma_interface (a wire of one channel); it drives input "
         "4802 of 'xcvr:u_pcie|ch0|rx_pma' (atoms[115]), a dralen_hssi_rx_pcs_pma_interface, and input 4802 of "
         "'xcvr:u_pcie|ch1|rx_pma' (atoms[135]), a dralen_hssi_rx_pcs_pma_interface"},
        // A reconfiguration interface left with its receiver's CDR PLL alone.
        {"TRV44H",
         {{"xcvr:u_bonded|ch1|rx_buf", 3355, 0, "", 0}, {"xcvr:u_bonded|ch1|tx_buf", 3355, 0, "", 0}},
         "atom 'xcvr:u_bonded|ch1|snmm' (atoms[54]): field 'outputs': torvik_hssi_snmm_interface: one of its outputs "
         "must drive a torvik_hssi_pma_rx_buf or a torvik_hssi_pma_tx_buf or a torvik_hssi_channel_pll joined to no "
         "receiver (by input 2891 from output 5535 of a torvik_hssi_pma_rx_buf, output 4266 to input 3073 of a "
         "torvik_hssi_pma_rx_deser or output 4255 to input 3219 of a torvik_hssi_rx_pcs_aux) or a torvik_hssi_lc_pll "
         "or a torvik_hssi_pma_rx_att or a torvik_hssi_pma_tx_att; output 4616 drives input 3355 of "
         "'xcvr:u_bonded|ch1|cdr' (atoms[42]), a torvik_hssi_channel_pll"},
        // A reconfiguration interface served by no one logical interface of its controller.
        {"TRV44H",
         {{"xcvr:u_bonded|ch1|snmm", 3356, 0, "", 0}},
         "atom 'xcvr:u_bonded|ch1|snmm' (atoms[54]): field 'inputs': torvik_hssi_snmm_interface: input 3354 reaches, "
         "through core logic, the arbiter register of logical interface 0, "
         "'xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[0]|map_q[0]' "
         "(atoms[49]), a torvik_ff, but input 3356 reaches none (the reader finds the arbiter registers by their "
         "hierarchy names, which hold \"tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[<n>]\" with <n> the logical "
         "interface's number): the controller addresses a reconfiguration interface from the logical interface that "
         "writes it"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch1|snmm", 3356, 0, 
           "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[0]|map_q[0]",
           9},
          {"xcvr:u_bonded|ch1|snmm", 3354, 0, 
           "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[0]|map_q[20]",
           9}},
         "atom 'xcvr:u_bonded|ch1|snmm' (atoms[54]): field 'inputs': torvik_hssi_snmm_interface: its inputs reach, "
         "through core logic, the channel-map RAM "
         "'xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a0' "
         "(atoms[47]), a torvik_ram_block, but inputs 3356 and 3354 reach no arbiter register naming a logical "
         "interface (the reader finds the arbiter registers by their hierarchy names, which hold "
         "\"tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[<n>]\" with <n> the logical interface's number): the "
         "controller serves a reconfiguration interface from one of them"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch0|tx_pcs", 4523, 0, "xcvr:u_bonded|ch0|tx_pld", 5877}},
         "atom 'xcvr:u_bonded|ch0|tx_pcs' (atoms[16]): field 'inputs': torvik_hssi_8g_tx_pcs in a bonded group (enum "
         "3493, the control-plane bonding consumption, is 2): input 4523, where connected, must be driven by bonding "
         "output 5597 of another torvik_hssi_8g_tx_pcs; it is driven by output 5877 of 'xcvr:u_bonded|ch0|tx_pld' "
         "(atoms[15]), a torvik_hssi_tx_pld_pcs_interface"},
        // A bonding input chained through another position's output.
        {"TRV44H-ES",
         {{"xcvr:u_bonded|ch1|tx_pcs", 4522, 0, "xcvr:u_bonded|ch2|tx_pcs", 5625}},
         "atom 'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]): field 'inputs': torvik_hssi_8g_tx_pcs in a bonded group (enum "
         "3493, the control-plane bonding consumption, is 1): input 4522, where connected, must be driven by bonding "
         "output 5598 of another torvik_hssi_8g_tx_pcs; it is driven by output 5625 of 'xcvr:u_bonded|ch2|tx_pcs' "
         "(atoms[32]), a torvik_hssi_8g_tx_pcs"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch1|tx_pcs", 4522, 0, "", 0}},
         "atom 'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]): field 'inputs': torvik_hssi_8g_tx_pcs in a bonded group (enum "
         "3493, the control-plane bonding consumption, is 1): input 4522 must be listed, as every bonding input is, "
         "connected or not"},
        {"TRV44H",
         {{"xcvr:u_bonded|ch0|tx_pcs", 4549, 0, nullptr, 0}, {"xcvr:u_bonded|ch1|tx_pcs", 4549, 0, nullptr, 0}},
         "atom 'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]): field 'parameters.enum.3493': torvik_hssi_8g_tx_pcs enum 3493, "
         "the control-plane bonding consumption, is 1 (the master of a bonded group), but no PCS of its group (3, "
         "chained through outputs 5598 and 5597) has input 4549 driven: the PCSs of a master's group drive each "
         "other's bonding inputs from their bonding outputs"},
        // A pad with both buffers is one pin: the same one of its pair on both sides, and a
        // transceiver's transmitter or receiver, not both.
        {"MRT15H",
         {{"rzq~input", 9, 0, "tx_out(n)", 115}},
         "atom 'tx_out(n)' (atoms[58]): field 'outputs': mirtel_io_pad: input 116 is driven by output 113 of "
         "'tx_out(n)~output' (atoms[57]), a mirtel_io_obuf fed by output 114 of 'tx_out~splitter' (atoms[54]), a "
         "mirtel_pseudo_diff_out, so the pad is the negative pin of its pair and output 115 may drive only input 10 of "
         "a mirtel_io_ibuf (a pin is the same one of its pair on its output and its input side); it drives input 9 of "
         "'rzq~input' (atoms[40]), a mirtel_io_ibuf"},
        {"MRT15H",
         {{"diff_in~input", 10, 0, "tx_out", 115}},
         "atom 'tx_out' (atoms[56]): field 'outputs': mirtel_io_pad: input 116 is driven by output 113 of "
         "'tx_out~output' (atoms[55]), a mirtel_io_obuf, so the pad is the positive pin of its pair and output 115 may "
         "drive only input 9 of a mirtel_io_ibuf (a pin is the same one of its pair on its output and its input side); "
         "it drives input 10 of 'diff_in~input' (atoms[30]), a mirtel_io_ibuf"},
        {"DRL8H",
         {{"xcvr:u_pcie|ch2|rx~input", 9, 0, "xcvr:u_pll_channel|ch2|tx", 115}},
         "atom 'xcvr:u_pll_channel|ch2|tx' (atoms[102]): field 'outputs': dralen_io_pad: input 116 is driven by output "
         "113 of 'xcvr:u_pll_channel|ch2|tx~output' (atoms[101]), a dralen_io_obuf fed by output 5535 of "
         "'xcvr:u_pll_channel|ch2|tx_buf' (atoms[100]), a dralen_hssi_pma_tx_buf, so output 115 may drive no input "
         "buffer of a transceiver receiver (a transceiver's pin transmits or receives); it drives input 9 of "
         "'xcvr:u_pcie|ch2|rx~input' (atoms[150]), a dralen_io_ibuf, whose output 113 drives input 4459 of "
         "'xcvr:u_pcie|ch2|rx_buf' (atoms[151]), a dralen_hssi_pma_rx_buf"},
    };
    // Both edits apply in order to a fresh copy of the part's design. The trace names only the
    // first edit's atom and port, which is the one each case is listed by.
    for (const NETLIST_WIRING_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.edits[0].atom + " input " + std::to_string(c.edits[0].port));
        JSON design = netlist_check_part_design(c.part);
        for (const NETLIST_WIRING_EDIT& edit : c.edits)
            if (edit.atom != nullptr) netlist_check_rewire(design, edit);
        // Every expected error here leaves out the "edit.json: " prefix, which is added here.
        EXPECT_EQ(netlist_check_read(design), std::string("edit.json: ") + c.error);
    }
}

// An output the back end takes as given, left out of the atom's list with what it drove.
TEST(DesignNetlistCheck, OutputsTheBackEndTakesAsGivenAreListed) {
    // Each case names an atom and an output port the reader requires to be listed, with the error
    // expected once that output and everything it drove are removed.
    const struct {
        const char* part;
        const char* atom;
        int port;
        const char* error;
    } cases[] = {
        {"TRV44A", "clocks:u_clocks|gclk", 21,
         "atom 'clocks:u_clocks|gclk' (atoms[13]): field 'outputs': torvik_clkena: output 21 must be listed, as every "
         "torvik_clkena's is, whether it drives anything or not"},
        {"TRV44M", "mem:u_mem|dqs_bus_delay", 2,
         "atom 'mem:u_mem|dqs_bus_delay' (atoms[17]): field 'outputs': torvik_delay_chain: output 2 must be listed, as "
         "every torvik_delay_chain's is, whether it drives anything or not"},
        {"TRV44A", "clocks:u_clocks|pll~counter0", 4423,
         "atom 'clocks:u_clocks|pll~counter0' (atoms[12]): field 'outputs': torvik_pll_output_counter: output 4423 "
         "must be listed, as every torvik_pll_output_counter's is, whether it drives anything or not"},
        {"MRT15MC", "mem:u_mem|dqs_delay_chain", 259,
         "atom 'mem:u_mem|dqs_delay_chain' (atoms[16]): field 'outputs': mirtel_dqs_delay_chain: output 259 must be "
         "listed, as every mirtel_dqs_delay_chain's is, whether it drives anything or not"},
    };
    // For each case, every listed entry of the port goes, whatever its bit. Every input in the
    // design that it drove is then cleared, listed but open, so the only thing left to refuse is
    // the missing output.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.atom);
        JSON design = netlist_check_part_design(c.part);
        JSON& atom = netlist_check_atom(design, c.atom);
        JSON outputs = JSON::array();
        for (const JSON& output : atom["outputs"])
            if (output["port"] != c.port) outputs.push_back(output);
        // "outputs" is erased and put back only when entries remain. An atom whose only listed
        // output was removed then has no "outputs" key.
        atom.erase("outputs");
        if (!outputs.empty()) atom["outputs"] = outputs;
        for (JSON& other : design["atoms"]) {
            if (!other.contains("inputs")) continue;
            for (JSON& input : other["inputs"]) {
                // An input without "output" counts as output 0. Only inputs naming both this atom
                // and this port are cleared; inputs fed by the atom's other outputs stay
                // connected.
                if (input.value("source", "") != c.atom || input.value("output", 0) != c.port) continue;
                for (const char* key : {"source", "output", "output_index", "inverted"}) input.erase(key);
            }
        }
        EXPECT_EQ(netlist_check_read(design), std::string("edit.json: ") + c.error);
    }
    // Without loads, listed, the clock buffer reads.
    JSON design = netlist_check_part_design("TRV44A");
    // The same loads are cleared from the global clock buffer while its output 21 stays listed,
    // and this design reads. So the reader asks for the output to be listed, not for it to drive
    // anything.
    for (JSON& other : design["atoms"])
        if (other.contains("inputs"))
            for (JSON& input : other["inputs"])
                if (input.value("source", "") == "clocks:u_clocks|gclk")
                    for (const char* key : {"source", "output", "output_index", "inverted"}) input.erase(key);
    EXPECT_EQ(netlist_check_read(design), "");
}

// The receiver's and the transmitter's DPA of one block (the transmitter's input 3365 from
// the receiver's output 244) on modes or test selects that do not let them share it: the
// LVDS module explains that after placement (180005), so the reader reads them.
TEST(DesignNetlistCheck, DpasSharingABlockAreLeftToTheModule) {
    // Each case sets one enum on a DPA of DRL8L to a value the reader must still accept. The
    // parameter cases' error text gives enum 191 as the DPA mode: 0 transmitter, 1 receiver, 2
    // both. Here the transmitter's "lvds:u_lvds|tx2~dpa" becomes 1 and the receiver's
    // "lvds:u_lvds|rx~dpa" becomes 2, and in the third case the receiver's enum 192 becomes 1.
    const struct {
        const char* atom;
        int key;
        int value;
    } cases[] = {
        {"lvds:u_lvds|tx2~dpa", 191, 1},
        {"lvds:u_lvds|rx~dpa", 191, 2},
        {"lvds:u_lvds|rx~dpa", 192, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.atom) + " enum " + std::to_string(c.key));
        JSON design = netlist_check_part_design("DRL8L");
        // operator[] creates "parameters", "enum" or the key where the atom lacks them, so the
        // value is set whether or not the writer listed it.
        netlist_check_atom(design, c.atom)["parameters"]["enum"][std::to_string(c.key)] = c.value;
        EXPECT_EQ(netlist_check_read(design), "");
    }
}

// An atom copied whole, inputs and all, as a user duplicating it: the copy has no loads.
TEST(DesignNetlistCheck, CopiesOfAtomsTheBackEndPairsAreRefused) {
    // Each case copies one atom and gives the error the reader reports for the copy or for the
    // atom that now meets two copies.
    const struct {
        const char* part;
        const char* atom;
        const char* error;
    } cases[] = {
        {"MRT15MC", "mem:u_mem|hphy",
         "atom 'mem:u_mem|hmc' (atoms[21]): field 'outputs': mirtel_hmc connects to 2 atoms of kind mirtel_mem_phy: "
         "'mem:u_mem|hphy' (atoms[22]), a mirtel_mem_phy, and 'mem:u_mem|hphy_copy' (atoms[23]), a mirtel_mem_phy; a "
         "hard controller drives one hard PHY"},
        {"TRV44H", "xcvr:u_bonded|ch1|snmm",
         "atom 'xcvr:u_bonded|ch1|snmm_copy' (atoms[55]): field 'outputs': torvik_hssi_snmm_interface: one of its "
         "outputs must drive a torvik_hssi_pma_rx_buf or a torvik_hssi_pma_tx_buf or a torvik_hssi_channel_pll joined "
         "to no receiver (by input 2891 from output 5535 of a torvik_hssi_pma_rx_buf, output 4266 to input 3073 of a "
         "torvik_hssi_pma_rx_deser or output 4255 to input 3219 of a torvik_hssi_rx_pcs_aux) or a torvik_hssi_lc_pll "
         "or a torvik_hssi_pma_rx_att or a torvik_hssi_pma_tx_att; it drives nothing"},
        {"DRL8H", "xcvr:u_pll_channel|master_cgb",
         "atom 'xcvr:u_pll_channel|master_cgb_copy' (atoms[79]): field 'outputs': dralen_hssi_pma_tx_cgb taking a "
         "bonded clock from another block (input 4773 to 4796): output 4190 must drive input 3071 of a "
         "dralen_hssi_pma_tx_ser; it drives nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.atom);
        JSON design = netlist_check_part_design(c.part);
        // The copy is a value, so renaming it leaves the original alone. It keeps the original's
        // inputs and outputs, so it is driven as the original is, but no input in the design names
        // it, so it has no loads.
        JSON copy = netlist_check_atom(design, c.atom);
        copy["name"] = std::string(c.atom) + "_copy";
        // location is dropped, so only the copy's name and its place in the list differ from the
        // original.
        copy.erase("location");
        JSON atoms = JSON::array();
        for (const JSON& atom : design["atoms"]) {
            atoms.push_back(atom);
            // The copy goes right after its original, taking the next index and moving every later
            // atom up one. "mem:u_mem|hphy" stays atoms[22], and its copy is atoms[23]. The DRL8H
            // master clock block at atoms[78] has its copy at atoms[79].
            if (atom["name"] == c.atom) atoms.push_back(copy);
        }
        design["atoms"] = atoms;
        EXPECT_EQ(netlist_check_read(design), std::string("edit.json: ") + c.error);
    }
}

// An output buffer of a pseudo-differential output's leg, made differential to drive a
// second pin: the pseudo-differential output makes the pair itself.
TEST(DesignNetlistCheck, ALegOfAPseudoDifferentialOutputDrivesOnePin) {
    // The leg's buffer gets output 114 listed, and the pad "tx2_out(n)" has its first listed input
    // replaced whole, by port 116 driven from that output. The buffer's own input 8 comes from
    // output 114 of the pseudo-differential output, so the reader refuses its driving a second
    // pad.
    JSON design = netlist_check_part_design("DRL8L");
    netlist_check_atom(design, "ptx_out(n)~output")["outputs"].push_back({{"port", 114}});
    netlist_check_atom(design, "tx2_out(n)")["inputs"][0] = {{"port", 116}, {"source", "ptx_out(n)~output"},
                                                              {"output", 114}};
    EXPECT_EQ(netlist_check_read(design),
              "edit.json: atom 'ptx_out(n)~output' (atoms[37]): field 'outputs': dralen_io_obuf: input 8 is driven by "
              "output 114 of 'ptx_out~splitter' (atoms[34]), a dralen_pseudo_diff_out, so output 114 may drive "
              "nothing (the pseudo-differential output makes the pair of pins); it drives input 116 of 'tx2_out(n)' "
              "(atoms[23]), a dralen_io_pad");
}

// The far end present but of the wrong kind is named as well.
TEST(DesignNetlistCheck, AWrongKindAtTheOtherEndIsNamed) {
    // The counter's first listed input is replaced whole by port 4967 driven from the clock pin's
    // input buffer. The error names the driver found, output 113 of a torvik_io_ibuf, where
    // deleting the PLL gives "it is not connected" instead.
    JSON design = netlist_check_part_design("TRV44A");
    JSON& counter = netlist_check_atom(design, "clocks:u_clocks|pll~counter0");
    counter["inputs"][0] = {{"port", 4967}, {"source", "clk~input"}, {"output", 113}};
    EXPECT_EQ(netlist_check_read(design),
              "edit.json: atom 'clocks:u_clocks|pll~counter0' (atoms[12]): field 'inputs': torvik_pll_output_counter: "
              "input 4967 or 4968 bit 0 must be driven by output 4346 of a torvik_fractional_pll; input 4967 is driven by "
              "output 113 of 'clk~input' (atoms[1]), a torvik_io_ibuf");
}

// The atoms of a channel (those named `channel|...`, only the listed ones when there are
// any) copied after the design's atoms as `copy|...`, wired among themselves as the
// originals are and to the rest of the design as they are.
void netlist_check_copy_channel(JSON& design, const std::string& channel, const std::string& copy,
                                std::initializer_list<const char*> only = {}) {
    // A name belongs to the channel when it starts with the channel followed by "|". rfind from
    // position 0 tests that prefix, and the "|" keeps "xcvr:u_pcie|ch1" from taking
    // "xcvr:u_pcie|ch1c|...". With names in only, the leaf after that "|" must equal one of them
    // exactly.
    const auto copied = [&](const std::string& name) {
        if (name.rfind(channel + "|", 0) != 0) return false;
        if (only.size() == 0) return true;
        const std::string leaf = name.substr(channel.size() + 1);
        return std::any_of(only.begin(), only.end(), [&](const char* one) { return leaf == one; });
    };
    // Replaces the channel prefix with copy, so "xcvr:u_pcie|ch1|tx_pld" becomes
    // "xcvr:u_pcie|ch1c|tx_pld". It is applied only to names that copied accepts.
    const auto renamed = [&](const std::string& name) { return copy + name.substr(channel.size()); };
    // Copies are gathered first and appended after the scan, so "atoms" does not grow while it is
    // iterated. Every copy comes after all the originals, which is why the DRL8H copy's receive
    // PCS is atoms[220].
    JSON copies = JSON::array();
    for (const JSON& atom : design["atoms"]) {
        if (!copied(atom["name"])) continue;
        JSON twin = atom;
        twin["name"] = renamed(atom["name"]);
        // location and assignments are dropped. Inputs from copied atoms are pointed at their
        // twins, and other inputs keep their sources. Outputs stay as the originals list them, so
        // a copied lane still drives and is driven by the same outside atoms.
        twin.erase("location");
        twin.erase("assignments");
        if (twin.contains("inputs"))
            for (JSON& input : twin["inputs"])
                if (input.contains("source") && copied(input["source"])) input["source"] = renamed(input["source"]);
        copies.push_back(twin);
    }
    for (const JSON& twin : copies) design["atoms"].push_back(twin);
}

// The names are collected first, because each deletion replaces "atoms" wholesale. The "|" in the
// prefix test keeps a "ch1" channel from taking "ch1c". Each deletion also clears the inputs that
// the channel's atoms drove elsewhere, such as the hard IP's lane ports.
void netlist_check_delete_channel(JSON& design, const std::string& channel) {
    std::vector<std::string> names;
    for (const JSON& atom : design["atoms"])
        if (atom["name"].get<std::string>().rfind(channel + "|", 0) == 0) names.push_back(atom["name"]);
    for (const std::string& name : names) netlist_check_delete_atom(design, name);
}

// What the back end counts a hard IP's link and a bonded group's chain from: the lanes
// from 0 up, one transmit channel per lane output, one neighbour per bonding output, one
// master per group.
TEST(DesignNetlistCheck, HardIpLinksAndBondedGroupsAreWhole) {
    // The leaves copied for a channel's transmit half, passed to netlist_check_copy_channel as its
    // list of names to take.
    const std::initializer_list<const char*> tx_half = {"cgb", "tx_pld", "tx_pcs", "tx_pma",
                                                        "ser", "tx_buf", "tx~output", "tx"};
    const struct {
        const char* part;
        const char* what;
        // edit changes the design copy a case starts from. The capturing lambdas hold tx_half by
        // reference, and it lives until the function returns.
        std::function<void(JSON&)> edit;
        // The expected error leaves out the "edit.json: " prefix.
        const char* error;
    } cases[] = {
        {"MRT15H", "lane 1's transmit half copied",
         [&](JSON& d) { netlist_check_copy_channel(d, "xcvr:u_pcie|ch1", "xcvr:u_pcie|ch1c", tx_half); },
         "atom 'xcvr:u_pcie|hip' (atoms[120]): field 'outputs': mirtel_hssi_hd_bxlpe2_hip_top: output 5265 may drive "
         "only one input 4851 of a mirtel_hssi_tx_pld_pcs_interface (a hard IP lane has one transmit channel); it "
         "drives input 4851 of 'xcvr:u_pcie|ch1|tx_pld' (atoms[159]), a mirtel_hssi_tx_pld_pcs_interface, and input "
         "4851 of 'xcvr:u_pcie|ch1c|tx_pld' (atoms[167]), a mirtel_hssi_tx_pld_pcs_interface"},
        // Cut from the lane output, a whole copy still joins the link's bonded group.
        {"DRL8H", "lane 1 copied, the copy's input 4851 cut",
         [](JSON& d) {
             // The whole of lane 1 is copied, receive half included, so the copy's receive PCS is
             // also driven by the same bonding output as lane 1's.
             netlist_check_copy_channel(d, "xcvr:u_pcie|ch1", "xcvr:u_pcie|ch1c");
             // The copy's input 4851 is replaced by a bare port entry, listed and unconnected. The
             // hard IP's lane output then drives only the original transmit channel, and the error
             // that remains is the bonded group's.
             for (JSON& input : netlist_check_atom(d, "xcvr:u_pcie|ch1c|tx_pld")["inputs"])
                 if (input["port"] == 4851) input = {{"port", 4851}};
         },
         "atom 'xcvr:u_pcie|ch0|rx_pcs' (atoms[118]): field 'outputs': dralen_hssi_8g_rx_pcs in a bonded group (enum "
         "3436, the control-plane bonding consumption, is 1): output 5598 may drive the bonding inputs of only one "
         "other dralen_hssi_8g_rx_pcs, its neighbour in the group's chain; it drives input 4522 of "
         "'xcvr:u_pcie|ch1|rx_pcs' (atoms[138]), a dralen_hssi_8g_rx_pcs, and input 4522 of "
         "'xcvr:u_pcie|ch1c|rx_pcs' (atoms[220]), a dralen_hssi_8g_rx_pcs"},
        {"DRL8H", "a three-lane link", [](JSON& d) { netlist_check_delete_channel(d, "xcvr:u_pcie|ch3"); },
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'inputs': dralen_hssi_hd_bxlpe2_hip_top runs lanes 0, 1 and 2: "
         "a hard IP runs lanes 0 to n-1 of its inputs 4141 to 4148 and outputs 5264 to 5271, n being 1, 2, 4 or 8"},
        // Lane 1 left out breaks the bonded group too; the lanes are met first.
        {"DRL8H", "lane 1 left out", [](JSON& d) { netlist_check_delete_channel(d, "xcvr:u_pcie|ch1"); },
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'inputs': dralen_hssi_hd_bxlpe2_hip_top runs lanes 0, 2 and 3: "
         "a hard IP runs lanes 0 to n-1 of its inputs 4141 to 4148 and outputs 5264 to 5271, n being 1, 2, 4 or 8"},
        {"DRL8H", "lanes 1 and 3 left out",
         [](JSON& d) {
             // Deleting lanes 1 and 3 leaves lanes 0 and 2. Two lanes is a legal count, so the
             // error names the gap at lane 1 and its port numbers instead of the count.
             netlist_check_delete_channel(d, "xcvr:u_pcie|ch1");
             netlist_check_delete_channel(d, "xcvr:u_pcie|ch3");
         },
         "atom 'xcvr:u_pcie|hip' (atoms[106]): field 'inputs': dralen_hssi_hd_bxlpe2_hip_top runs lanes 0 and 2 but "
         "not lane 1 (input 4142 and output 5265): a hard IP runs lanes 0 to n-1 of its inputs 4141 to 4148 and "
         "outputs 5264 to 5271, n being 1, 2, 4 or 8"},
        {"TRV44H-ES", "the master's transmit half copied",
         [&](JSON& d) { netlist_check_copy_channel(d, "xcvr:u_bonded|ch1", "xcvr:u_bonded|ch1c", tx_half); },
         "atom 'xcvr:u_bonded|ch0|tx_pcs' (atoms[16]): field 'outputs': torvik_hssi_8g_tx_pcs in a bonded group (enum "
         "3493, the control-plane bonding consumption, is 2): output 5598 may drive the bonding inputs of only one "
         "other torvik_hssi_8g_tx_pcs, its neighbour in the group's chain; it drives input 4522 of "
         "'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]), a torvik_hssi_8g_tx_pcs, and input 4522 of "
         "'xcvr:u_bonded|ch1c|tx_pcs' (atoms[49]), a torvik_hssi_8g_tx_pcs"},
        {"TRV44H", "a slave made a second master",
         [](JSON& d) { netlist_check_atom(d, "xcvr:u_bonded|ch2|tx_pcs")["parameters"]["enum"]["3493"] = 1; },
         "atom 'xcvr:u_bonded|ch1|tx_pcs' (atoms[24]): field 'parameters.enum.3493': torvik_hssi_8g_tx_pcs enum 3493, "
         "the control-plane bonding consumption, is 1 (the master of a bonded group), as is that of "
         "'xcvr:u_bonded|ch2|tx_pcs' (atoms[32]), a torvik_hssi_8g_tx_pcs, which its bonding terminals join it to (3 "
         "PCSs): a bonded group has one master"},
    };
    // Each case edits a fresh copy of its part's design through its lambda, then compares the
    // reader's complete error.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + ": " + c.what);
        JSON design = netlist_check_part_design(c.part);
        c.edit(design);
        EXPECT_EQ(netlist_check_read(design), std::string("edit.json: ") + c.error);
    }
    // Lanes 2 and 3 left out make an x2 link, which reads.
    JSON design = netlist_check_part_design("DRL8H");
    // Removing lanes 2 and 3 leaves lanes 0 and 1, an x2 link with no gap, so the reader accepts
    // it.
    netlist_check_delete_channel(design, "xcvr:u_pcie|ch2");
    netlist_check_delete_channel(design, "xcvr:u_pcie|ch3");
    EXPECT_EQ(netlist_check_read(design), "");
}

}  // namespace
