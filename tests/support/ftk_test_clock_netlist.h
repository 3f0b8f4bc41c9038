// A netlist for the clock module's netlist passes, built with the design builder: logic
// cells, wire and inverter LUTs, registers and clock buffers, on a clock test device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"

// A netlist on a clock test device with a clock-buffer site of each type; the module is
// made once the netlist is complete.
struct FTK_TEST_CLOCK_NETLIST {
    FTK_TEST_CLOCK_NETLIST() : b("net", DEV_FAMILY_TORVIK) {}
    ~FTK_TEST_CLOCK_NETLIST() {
        if (m != nullptr && fpp_design != nullptr) m->set_design(nullptr);
    }
    FTK_TEST_CLOCK_NETLIST(const FTK_TEST_CLOCK_NETLIST&) = delete;
    FTK_TEST_CLOCK_NETLIST& operator=(const FTK_TEST_CLOCK_NETLIST&) = delete;

    FTK_MODULE_CLOCKS* create() {
        device.clock_drivers = {{1, 7, 1, DEV_PHYS_IMPL_CLKENA_GCLK},
                                {2, 7, 1, DEV_PHYS_IMPL_CLKENA_QCLK},
                                {3, 7, 1, DEV_PHYS_IMPL_CLKENA_PCLK}};
        f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(device, b.take());
        m = f->create();
        return m;
    }
    // A module on a periphery device whose core region model is built, with an empty
    // periphery design.
    FTK_MODULE_CLOCKS* create_for_core() {
        f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(device, b.take());
        if (with_placement_util) f->create_placement_util();
        m = f->create_for_device();
        FTK_CLOCKS_XY_TO_LOCATIONS xy;
        m->add_all_locations_to_xy(&xy);
        m->create_core_region_locations();
        fpp_design = std::make_unique<FPP_DESIGN>(f->fpp_device.get());
        m->set_design(fpp_design.get());
        return m;
    }
    // A module on a periphery device of 16 spine-clock regions with 8 spine-clock wires
    // each and `gclks` global clock-driver locations, and an empty periphery design.
    FTK_MODULE_CLOCKS* create_for_promotion(int gclks) {
        device.sclk_regions = 16;
        for (int i = 0; i < 128; ++i) device.route_elements.push_back({DEV_ELEMENT_SCLK, i % 8, i / 8 % 8, 1, i, 1});
        f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(device, b.take());
        if (with_placement_util) f->create_placement_util();
        m = f->create_for_device();
        for (int i = 0; i < gclks; ++i) {
            FPP_LOCATION* location = FPP_LOCATION::create(f->fpp_device.get());
            location->add_type(m->CLKMUX_GROUP);
            location->set_name("GCLK" + std::to_string(i));
            m->add_clkmux_resources_for_clock_type(location, m->GCLK);
        }
        fpp_design = std::make_unique<FPP_DESIGN>(f->fpp_device.get());
        m->set_design(fpp_design.get());
        return m;
    }

    static DB_OUTPUT_PORT_TYPE oport(const CDB_ATOM_NODE* atom) {
        if (atom->is_clkbuf()) return DB_OPORT_CLOCK_OUT;
        if (atom->is_ff()) return DB_OPORT_Q;
        if (atom->is_io_ibuf()) return DB_OPORT_BUFFER_OUT;
        return DB_OPORT_COMBOUT;
    }
    static CDB_ATOM_OTERM* out(const CDB_ATOM_NODE* atom) { return atom->get_output_term_by_type(oport(atom)); }
    static const CDB_ATOM_NODE* source_atom(const CDB_ATOM_ITERM* iterm) {
        return iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
    }

    // A logic cell that computes the AND of two inputs.
    CDB_ATOM_NODE* logic(const char* name) {
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name);
        b.set_lutmask(atom, CGA_LUTMASK_SUM, 2, 0x8);
        b.output(atom, DB_OPORT_COMBOUT);
        return atom;
    }
    // A logic cell passing `from` on, or its inverse.
    CDB_ATOM_NODE* wire(const char* name, CDB_ATOM_NODE* from, bool inverter = false) {
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name);
        b.set_lutmask(atom, CGA_LUTMASK_SUM, 1, inverter ? 0x1 : 0x2);
        b.output(atom, DB_OPORT_COMBOUT);
        if (from != nullptr) feed(from, atom, DB_IPORT_DATAA);
        return atom;
    }
    CDB_ATOM_ITERM* feed(CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) {
        return b.connect(from, oport(from), to, port);
    }
    // A register whose input `port` `from` drives.
    CDB_ATOM_ITERM* reg(const char* name, CDB_ATOM_NODE* from, DB_INPUT_PORT_TYPE port = DB_IPORT_CLK) {
        return feed(from, b.add_atom(CDB_ATOM_BASIC_FF, name), port);
    }
    CDB_ATOM_NODE* clkbuf(const char* name, CDB_CLKBUF_CLOCK_TYPE_ENUM type, CDB_ATOM_NODE* from) {
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_CLKBUF, name);
        CUT_CLKBUF_UTIL::set_clock_type(atom, type);
        b.output(atom, DB_OPORT_CLOCK_OUT);
        if (from != nullptr) feed(from, atom, DB_IPORT_IN_CLK);
        return atom;
    }

    FITCC_DESIGN* design() const { return f->compile.env()->get_design(); }
    FTK_TEST_CAPTURE& capture() const { return f->compile.capture(); }
    bool debug(const std::string& needle) const { return capture().has_debug_line_containing(needle); }
    std::string name(const CDB_ATOM_NODE* atom) const { return atom != nullptr ? atom->get_string_hpath() : ""; }
    // The clock buffers the fitter made, in id order.
    std::vector<CDB_ATOM_NODE*> created_clkbufs() const {
        std::vector<CDB_ATOM_NODE*> result;
        for (int id = first_new_id; id <= design()->get_max_atom_id(); ++id) {
            if (design()->get_atom(id) != nullptr && design()->get_atom(id)->is_clkbuf())
                result.push_back(design()->get_atom(id));
        }
        return result;
    }
    void mark_end_of_design() { first_new_id = design()->get_max_atom_id() + 1; }

    DESIGN_BUILDER b;
    FTK_TEST_CLOCK_DEVICE device;
    std::unique_ptr<FTK_TEST_CLOCK_MODULE_FIXTURE> f;
    std::unique_ptr<FPP_DESIGN> fpp_design;
    FTK_MODULE_CLOCKS* m = nullptr;
    int first_new_id = 0;
    // The core and promotion modules' compile also has the library's periphery placement
    // utility.
    bool with_placement_util = false;
};
