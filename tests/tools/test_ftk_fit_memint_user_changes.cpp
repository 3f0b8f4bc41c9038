// Whole fits of the memory-interface parts' designs as users change them: a design moved
// to a part without the blocks it needs, a hard PHY's chains or data bits rewired, pins
// or DQS logic taken out of their groups, the memory-interface module switched off. Each
// ends in a numbered error or the reader's one line, never an internal error.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using MEM_CHANGE_JSON = nlohmann::ordered_json;

struct MEM_CHANGE_CASE {
    const char* name;
    // The part whose embedded design is changed, and the part it is fitted to.
    const char* design_part;
    const char* device;
    std::function<void(MEM_CHANGE_JSON&)> change;
    const char* arguments;
    int status;
    // Status 1: the fit's numbered error; status 2: the reader's line after the file's name.
    const char* message;
};

// The design without its I/O bank sections, which name banks another part does not have.
void mem_change_drop_sections(MEM_CHANGE_JSON& design) { design.erase("sections"); }

void mem_change_data_chain_source(MEM_CHANGE_JSON& design, int source) {
    MEM_CHANGE_JSON& values = ftk_test_design_atom(design, "mem:u_mem|dq_ldc")["parameters"]["enum"];
    if (source < 0)
        values.erase("134");
    else
        values["134"] = source;
}

// Data pin 0 copied as pin 8 without a location: its DDIO output takes the PHY's bit 0 too.
void mem_change_copy_data_pin(MEM_CHANGE_JSON& design) {
    for (const char* name : {"mem_dq[0]", "mem_dq[0]~input", "mem_dq[0]~output", "mem:u_mem|dq_ddio_in[0]",
                             "mem:u_mem|dq_ddio_out[0]", "mem:u_mem|rdfifo[0]"}) {
        std::string text = ftk_test_design_atom(design, name).dump();
        for (size_t at = text.find("[0]"); at != std::string::npos; at = text.find("[0]", at + 3))
            text.replace(at, 3, "[8]");
        MEM_CHANGE_JSON copy = MEM_CHANGE_JSON::parse(text);
        copy.erase("location");
        design["atoms"].push_back(copy);
    }
}

void mem_change_rewire(MEM_CHANGE_JSON& design, const std::string& atom, int port, const char* source, int output) {
    for (MEM_CHANGE_JSON& input : ftk_test_design_atom(design, atom)["inputs"])
        if (input["port"] == port) input = {{"port", port}, {"source", source}, {"output", output}};
}

// Data pin 6 clocked from the core clock, in and out: no strobe or clock phase select
// puts it into the DQS group whose PHY bit 24 it sends.
void mem_change_data_pin_from_core(MEM_CHANGE_JSON& design) {
    for (const char* ddio : {"mem:u_mem|dq_ddio_out[6]", "mem:u_mem|dq_ddio_in[6]"})
        mem_change_rewire(design, ddio, 6, "mem:u_mem|config_clk", 21);
}

// The data's clock phase select cut from its DQS configuration, the data pins clocked from
// the core and the select clocking a core register alone.
void mem_change_select_to_core(MEM_CHANGE_JSON& design) {
    MEM_CHANGE_JSON& select = ftk_test_design_atom(design, "mem:u_mem|dq_cps");
    MEM_CHANGE_JSON inputs = MEM_CHANGE_JSON::array();
    for (const MEM_CHANGE_JSON& input : select["inputs"])
        if (input["port"] != 3390) inputs.push_back(input);
    select["inputs"] = inputs;
    for (MEM_CHANGE_JSON& atom : design["atoms"]) {
        if (atom["name"].get<std::string>().rfind("mem:u_mem|dq_ddio_out[", 0) == 0)
            mem_change_rewire(design, atom["name"].get<std::string>(), 6, "mem:u_mem|config_clk", 21);
    }
    design["atoms"].push_back({{"name", "core_reg"},
                               {"type", design["family"].get<std::string>() + "_ff"},
                               {"outputs", {{{"port", 9}}}},
                               {"inputs",
                                {{{"port", 18}, {"tie", "vcc"}},
                                 {{"port", 6}, {"source", "mem:u_mem|dq_cps"}, {"output", 383}}}}});
}

// The strobe's bus delay chain taken off the strobe and fed by data pin 6's DDIO output,
// whose output buffer is left without it: that DDIO output, on no pin's path, is still fed
// by a PHY bit.
void mem_change_ddio_out_off_its_pin(MEM_CHANGE_JSON& design) {
    mem_change_rewire(design, "mem:u_mem|dqs_bus_delay", 18, "mem:u_mem|dq_ddio_out[6]", 2);
    for (MEM_CHANGE_JSON& input : ftk_test_design_atom(design, "mem_dq[6]~output")["inputs"])
        if (input["port"] == 8) input = {{"port", 8}};
}

std::string mem_change_reader_line(const std::string& output) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t file_end = line.find(".json: ");
        if (line.rfind("ftk-fit:", 0) == 0 && file_end != std::string::npos) return line.substr(file_end + 7);
    }
    return "";
}

std::string mem_change_no_block(const char* atom, const char* type, const char* part) {
    return std::string("Error (181053): Cannot place ") + atom + " of type " + type + ": the part " + part +
           " has no PHY_CLKBUF block. Select a part with the memory-interface blocks the design uses";
}

std::string mem_change_same_chain_source(const char* family, const char* value) {
    return std::string("atom 'mem:u_mem|dq_ldc' (atoms[11]): field 'parameters.enum.134': ") + family +
           "_leveling_delay_chain enum 134, the physical clock source, is " + value +
           " (a chain left without one has 0), as is that of 'mem:u_mem|dqs_ldc', and both clock the hard PHY "
           "'mem:u_mem|hphy': the chains that clock one PHY pass on clocks of their own, each with its own physical "
           "clock source (the strobe's 0, the data's 2)";
}

// The data's clock phase select behind the strobe's chain, or of the address/command source.
std::string mem_change_dq_launch(const char* family, bool address_command) {
    const std::string tail =
        "but the select clocks 'mem:u_mem|dq_ddio_out[0]', which launches bits of the hard PHY 'mem:u_mem|hphy''s DQ "
        "output 5918: the PHY's DQ bits leave on the data's clock, from a select behind the data's chain (enum 134 = "
        "2)";
    const std::string at = std::string("atom 'mem:u_mem|dq_cps' (atoms[12]): field '");
    if (address_command)
        return at + "parameters.enum.134': " + family +
               "_clk_phase_select enum 134, the physical clock source, is 5 (the address/command clock), " + tail;
    return at + "inputs': " + family +
           "_clk_phase_select: input 3075 is driven by 'mem:u_mem|dqs_ldc', a leveling delay chain of the strobe's "
           "physical clock source (enum 134 = 0; a chain left without one has 0), " +
           tail;
}

// A data pin's DDIO output clocked by the address/command select: the reader names the pin,
// where the fit would count the select's address pins among the strobe's DQ pins (181001).
std::string mem_change_data_pin_on_address_clock(const char* family, int ddio_index) {
    return std::string("atom 'mem:u_mem|dq_ddio_out[3]' (atoms[") + std::to_string(ddio_index) +
           "]): field 'inputs': " + family +
           "_ddio_out: input 6 is driven by 'mem:u_mem|addr_cmd_cps', a clock phase select of the address/command "
           "clock (enum 134 = 5), but the DDIO drives the DQ pin 'mem_dq[3]', which the strobe 'mem_dqs' captures: a "
           "DQ pin's output leaves on the data's clock (enum 134 = 2), and a select of the address/command clock "
           "would take the DQ group of a pin it launches for its address and command pins";
}

const char* const MEM_CHANGE_PIN_WITHOUT_GROUP =
    "Error (181057): Bit 24 of the DQ output of the hard PHY mem:u_mem|hphy drives pin mem_dq[6], which belongs to no "
    "DQS group. The PHY's DQ bits reach the pins of its DQS groups: clock the pin's DDIO registers from its group's "
    "strobe or clock phase select, or assign the pin to a group with DQ_GROUP";

const char* const MEM_CHANGE_SELECT_WITHOUT_GROUP =
    "Error (181058): The DQS logic of mem:u_mem|dq_cps serves no DQS group: it reaches no pin of a group, nor the DQS "
    "configuration of one. Connect it to the pins of its group, or remove it";

const char* const MEM_CHANGE_COPIED_BIT =
    "Error (181054): Bit 0 of output 5918 of the hard PHY mem:u_mem|hphy drives both mem:u_mem|dq_ddio_out[0] and "
    "mem:u_mem|dq_ddio_out[8], which lead to different pins. A PHY bit reaches the I/O of one pin: give each pin a "
    "bit of its own";

}  // namespace

TEST(FtkFitMemintUserChanges, EndInANumberedErrorOrTheReadersLine) {
    const std::string no_clkbuf_dr = mem_change_no_block("mem:u_mem|phy_clkbuf", "dralen_phy_clkbuf", "DRL8A");
    const std::string no_clkbuf_dr_l = mem_change_no_block("mem:u_mem|phy_clkbuf", "dralen_phy_clkbuf", "DRL8L");
    const std::string no_clkbuf_dr_h = mem_change_no_block("mem:u_mem|phy_clkbuf", "dralen_phy_clkbuf", "DRL8H");
    const std::string no_clkbuf_mt = mem_change_no_block("mem:u_mem|phy_clkbuf", "mirtel_phy_clkbuf", "MRT15A");
    const std::string no_clkbuf_mt_h = mem_change_no_block("mem:u_mem|phy_clkbuf", "mirtel_phy_clkbuf", "MRT15H");
    const std::string dr_omitted = mem_change_same_chain_source("dralen", "0");
    const std::string mt_omitted = mem_change_same_chain_source("mirtel", "0");
    const std::string dr_on_strobe_chain = mem_change_dq_launch("dralen", false);
    const std::string mt_on_strobe_chain = mem_change_dq_launch("mirtel", false);
    const std::string mt_address_command = mem_change_dq_launch("mirtel", true);
    const auto data_select_on_strobe_chain = [](MEM_CHANGE_JSON& d) {
        mem_change_rewire(d, "mem:u_mem|dq_cps", 3075, "mem:u_mem|dqs_ldc", 383);
    };
    const auto none = [](MEM_CHANGE_JSON&) {};
    const auto data_pin_on_address_clock = [](MEM_CHANGE_JSON& d) {
        mem_change_rewire(d, "mem:u_mem|dq_ddio_out[3]", 6, "mem:u_mem|addr_cmd_cps", 383);
    };
    const std::string tk_on_address_clock = mem_change_data_pin_on_address_clock("torvik", 38);
    const std::string dr_on_address_clock = mem_change_data_pin_on_address_clock("dralen", 39);
    const std::string mt_on_address_clock = mem_change_data_pin_on_address_clock("mirtel", 39);
    const auto omitted = [](MEM_CHANGE_JSON& d) { mem_change_data_chain_source(d, -1); };
    const auto zero = [](MEM_CHANGE_JSON& d) { mem_change_data_chain_source(d, 0); };
    const char* const mint_off = "--set ftk_periphery_placement_module_mint_enable=off";
    const MEM_CHANGE_CASE cases[] = {
        // Parts without PHY clock buffers.
        {"on the high-end part's default", "DRL8M", "DRL8A", mem_change_drop_sections, "", 1, no_clkbuf_dr.c_str()},
        {"hard controller on the low-cost part", "DRL8MC", "DRL8L", mem_change_drop_sections, "", 1,
         no_clkbuf_dr_l.c_str()},
        {"on the transceiver part", "DRL8M", "DRL8H", mem_change_drop_sections, "", 1, no_clkbuf_dr_h.c_str()},
        {"on the default part", "MRT15M", "MRT15A", mem_change_drop_sections, "", 1, no_clkbuf_mt.c_str()},
        {"hard controller on the transceiver part", "MRT15MC", "MRT15H", mem_change_drop_sections, "", 1,
         no_clkbuf_mt_h.c_str()},
        // The data's chain with the strobe's source, left out or given.
        {"data chain source left out", "DRL8MC", "DRL8MC", omitted, "", 2, dr_omitted.c_str()},
        {"data chain source 0", "DRL8MC", "DRL8MC", zero, "", 2, dr_omitted.c_str()},
        {"data chain source left out", "MRT15MC", "MRT15MC", omitted, "", 2, mt_omitted.c_str()},
        {"data chain source 0", "MRT15MC", "MRT15MC", zero, "", 2, mt_omitted.c_str()},
        // The PHY's DQ bits launched on the strobe's chain or the address/command clock.
        {"data select on the strobe chain", "DRL8MC", "DRL8MC", data_select_on_strobe_chain, "", 2,
         dr_on_strobe_chain.c_str()},
        {"data select on the strobe chain", "MRT15MC", "MRT15MC", data_select_on_strobe_chain, "", 2,
         mt_on_strobe_chain.c_str()},
        {"data select of the address/command source", "MRT15MC", "MRT15MC",
         [](MEM_CHANGE_JSON& d) { ftk_test_design_atom(d, "mem:u_mem|dq_cps")["parameters"]["enum"]["134"] = 5; }, "",
         2, mt_address_command.c_str()},
        // A data pin launched by the address/command clock.
        {"data pin on the address/command select", "TRV44M", "TRV44M", data_pin_on_address_clock, "", 2,
         tk_on_address_clock.c_str()},
        {"data pin on the address/command select", "DRL8M", "DRL8M", data_pin_on_address_clock, "", 2,
         dr_on_address_clock.c_str()},
        {"data pin on the address/command select", "MRT15M", "MRT15M", data_pin_on_address_clock, "", 2,
         mt_on_address_clock.c_str()},
        // One PHY bit to two pins.
        {"copied data pin", "DRL8MC", "DRL8MC", mem_change_copy_data_pin, "", 1, MEM_CHANGE_COPIED_BIT},
        {"copied data pin", "MRT15MC", "MRT15MC", mem_change_copy_data_pin, "", 1, MEM_CHANGE_COPIED_BIT},
        // A PHY bit that clocks a pin's DDIO input goes where the device routes no PHY bit.
        {"PHY bit clocks a DDIO input", "MRT15MC", "MRT15MC",
         [](MEM_CHANGE_JSON& d) { mem_change_rewire(d, "mem:u_mem|dq_ddio_in[1]", 6, "mem:u_mem|hphy", 5918); }, "", 2,
         "atom 'mem:u_mem|hphy' (atoms[22]): field 'outputs': mirtel_mem_phy: one of its outputs may drive only input "
         "547 or 548 of a mirtel_ddio_out; output 5918 drives input 6 of 'mem:u_mem|dq_ddio_in[1]' (atoms[31]), a "
         "mirtel_ddio_in"},
        // A PHY bit's DDIO output on no pin's path is the I/O module's to report.
        {"PHY bit's DDIO output off its pin", "MRT15MC", "MRT15MC", mem_change_ddio_out_off_its_pin, "", 1,
         "Error (184018): The Norvane Fitter detected an I/O configuration that is not currently supported."},
        // A data pin outside every DQS group, and DQS logic serving none.
        {"data pin clocked from the core", "DRL8MC", "DRL8MC", mem_change_data_pin_from_core, "", 1,
         MEM_CHANGE_PIN_WITHOUT_GROUP},
        {"data pin clocked from the core", "MRT15MC", "MRT15MC", mem_change_data_pin_from_core, "", 1,
         MEM_CHANGE_PIN_WITHOUT_GROUP},
        {"data select clocks a core register", "TRV44M", "TRV44M", mem_change_select_to_core, "", 1,
         MEM_CHANGE_SELECT_WITHOUT_GROUP},
        {"data select clocks a core register", "DRL8M", "DRL8M", mem_change_select_to_core, "", 1,
         MEM_CHANGE_SELECT_WITHOUT_GROUP},
        {"data select clocks a core register", "MRT15M", "MRT15M", mem_change_select_to_core, "", 1,
         MEM_CHANGE_SELECT_WITHOUT_GROUP},
        // Without the memory-interface module its atoms stay where no module put them.
        {"module off", "DRL8M", "DRL8M", none, mint_off, 1, "Error (170012): The fit left 10 atom(s) without a location"},
        {"module off", "DRL8MC", "DRL8MC", none, mint_off, 1,
         "Error (170012): The fit left 14 atom(s) without a location"},
        {"module off", "MRT15MC", "MRT15MC", none, mint_off, 1,
         "Error (170012): The fit left 14 atom(s) without a location"},
    };
    for (const MEM_CHANGE_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.design_part) + " on " + c.device + ": " + c.name);
        MEM_CHANGE_JSON design = ftk_test_checked_part_design(c.design_part);
        ASSERT_TRUE(design.is_object());
        c.change(design);
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_fit_design(design, std::string("--device ") + c.device + " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        if (c.status == 2) {
            EXPECT_EQ(mem_change_reader_line(run.output), c.message) << run.output;
        } else {
            EXPECT_TRUE(ftk_test_output_has(run, c.message)) << run.output;
        }
    }
}

// The data's chain with the data's source, as the embedded design has it, still fits;
// so does one bit of the PHY fed to both data inputs of a pin's DDIO output, which is one
// I/O.
TEST(FtkFitMemintUserChanges, ThePhysOwnShapesStillFit) {
    for (const char* part : {"DRL8MC", "MRT15MC"}) {
        SCOPED_TRACE(part);
        MEM_CHANGE_JSON design = ftk_test_checked_part_design(part);
        ASSERT_TRUE(design.is_object());
        mem_change_data_chain_source(design, 2);
        for (MEM_CHANGE_JSON& input : ftk_test_design_atom(design, "mem:u_mem|dq_ddio_out[0]")["inputs"]) {
            if (input["port"] == 547) input = {{"port", 547}, {"source", "mem:u_mem|hphy"}, {"output", 5918}};
        }
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, std::string("--device ") + part);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    }
}

// The data pin clocked from the core joins the strobe's group by its DQ_GROUP assignment,
// as the error about it advises, and the design fits.
TEST(FtkFitMemintUserChanges, ADataPinClockedFromTheCoreFitsInTheGroupItIsAssignedTo) {
    for (const char* part : {"DRL8MC", "MRT15MC"}) {
        SCOPED_TRACE(part);
        MEM_CHANGE_JSON design = ftk_test_checked_part_design(part);
        ASSERT_TRUE(design.is_object());
        mem_change_data_pin_from_core(design);
        ftk_test_design_atom(design, "mem_dq[6]")["assignments"].push_back(
            {{"variable", 817}, {"from", "mem_dqs"}, {"value", "9"}});
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, std::string("--device ") + part);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    }
}

// The module's debug switches on the catalogue's own designs. The device checks pass on
// every part with the module's blocks, whichever way the PHY clock buffers are modelled;
// the Torvik PHY-clock network forced on a design without a memory interface has no chains
// to drive and is refused, naming the part, unless the memory-interface model is kept.
TEST(FtkFitMemintUserChanges, TheSwitchesEndInAFitOrANumberedRefusal) {
    struct SWITCH_CASE {
        const char* device;
        const char* arguments;
        const char* refusal;
    };
    const char* const checks = "--set ftk_module_mint_do_all_device_checks=on";
    const char* const forced = "--set ftk_module_mint_always_build_phy_clk=on";
    const std::string x4 = std::string(checks) + " --set enable_x4_groups_for_all_torvik_devices=on";
    const std::string modelled = std::string(checks) + " --set ftk_module_mint_use_logical_phyclk=off";
    const std::string logical = std::string(checks) + " --set ftk_module_mint_use_logical_phyclk=on";
    const std::string unmodelled = std::string(checks) + " --set ftk_module_mint_do_not_model_phyclk=on";
    const std::string kept = std::string(forced) + " --set ftk_module_mint_autodisable=off";
    const std::string no_chains_a = "Error (181055): Cannot build the PHY clock network of the part TRV44A: the setting "
                                    "ftk_module_mint_always_build_phy_clk asks for it, but the design has no "
                                    "memory-interface atoms";
    const std::string no_chains_h = "Error (181055): Cannot build the PHY clock network of the part TRV44H:";
    const SWITCH_CASE cases[] = {
        {"TRV44M", checks, nullptr},
        {"TRV44M-ES", x4.c_str(), nullptr},
        {"DRL8M", checks, nullptr},
        {"DRL8M", modelled.c_str(), nullptr},
        {"DRL8MC", checks, nullptr},
        {"MRT15M", checks, nullptr},
        {"MRT15MC", checks, nullptr},
        {"MRT15MC", logical.c_str(), nullptr},
        {"MRT15MC", unmodelled.c_str(), nullptr},
        {"TRV44A", forced, no_chains_a.c_str()},
        {"TRV44H", forced, no_chains_h.c_str()},
        {"TRV44A", kept.c_str(), nullptr},
        {"TRV44M", forced, nullptr},
    };
    for (const SWITCH_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.arguments);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver(std::string("--device ") + c.device + " " + c.arguments);
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.status, 0) << run.output;
        } else {
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_TRUE(ftk_test_output_has(run, c.refusal)) << run.output;
        }
    }
}
