// A clock module on a small device with one PLL group, for the netlist updates after
// placement: the test makes the periphery locations of the group's blocks it needs and
// places cells of its atoms on them by hand, and the atom-modification utility is lent
// as during a periphery operation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "tests/support/ftk_test_clock_device.h"

struct FTK_TEST_CLOCK_PLL {
    // Takes `design` over; the group sits on the bottom row with its halves side by side.
    FTK_TEST_CLOCK_PLL(DEV_FAMILY_ENUM family, DESIGN* design, int counters = 6) {
        FTK_TEST_CLOCK_DEVICE device;
        device.family = family;
        device.pll_groups = {{1, 0, 1, 0, counters}};
        f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(device, design);
        f->create_placement_util();
        m = f->create_for_device();
        fpp_design = std::make_unique<FPP_DESIGN>(f->fpp_device.get());
        m->set_design(fpp_design.get());
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->setup_atom_mod_util();
    }
    ~FTK_TEST_CLOCK_PLL() {
        if (FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created())
            FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
        m->set_design(nullptr);
    }
    FTK_TEST_CLOCK_PLL(const FTK_TEST_CLOCK_PLL&) = delete;
    FTK_TEST_CLOCK_PLL& operator=(const FTK_TEST_CLOCK_PLL&) = delete;

    // The index-th block of the kind, in the die's order (counters and PLLs in their
    // group's order).
    DEV_GLOBAL_ID gid(DEV_ELEMENT_ENUM element, int index) const {
        return f->compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(element,
                                                                                                          index);
    }
    // The periphery location of that block, made on first use.
    FPP_LOCATION* location(FPP_SYMBOL type, DEV_ELEMENT_ENUM element, int index) {
        const DEV_GLOBAL_ID block = gid(element, index);
        auto found = locations.find(block);
        if (found != locations.end()) return found->second;
        FPP_LOCATION* made = FPP_LOCATION::create(f->fpp_device.get());
        made->set_types({type});
        made->set_payload(block);
        made->set_name(std::string(type.cname()) + "_" + std::to_string(index));
        locations[block] = made;
        return made;
    }
    FPP_LOCATION* counter_location(int index) { return location(m->PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_OUTPUT_COUNTER, index); }
    FPP_LOCATION* pll_location(int index) { return location(m->FRACTIONAL_PLL, DEV_ELEMENT_FRACTIONAL_PLL, index); }

    // The atom's cell, unplaced, or placed at the location.
    FPP_CELL* cell(const CDB_ATOM_NODE* atom, FPP_SYMBOL type) {
        FPP_CELL* made = FPP_CELL::create(fpp_design.get(), nullptr);
        made->set_type(type);
        made->set_name(atom->get_string_hpath());
        made->set_payload(static_cast<int64_t>(atom->get_id()));
        return made;
    }
    FPP_CELL* place(const CDB_ATOM_NODE* atom, FPP_LOCATION* at) {
        FPP_CELL* made = cell(atom, at->type());
        EXPECT_TRUE(fpp_std_place(made, at, true, false)) << made->name();
        return made;
    }

    FITCC_ENV* env() const { return f->compile.env(); }
    FTK_TEST_CAPTURE& capture() const { return f->compile.capture(); }
    bool debug(const std::string& needle) const { return capture().has_debug_line_containing(needle); }
    static int enum_of(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key) {
        int value = -1;
        cga_current_interface()->get_enum_data(atom, key, &value);
        return value;
    }
    static unsigned long long lutmask_of(const CDB_ATOM_NODE* atom) {
        CDB_LUTMASK mask;
        cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &mask);
        return mask.get_value();
    }

    std::unique_ptr<FTK_TEST_CLOCK_MODULE_FIXTURE> f;
    FTK_MODULE_CLOCKS* m = nullptr;
    std::unique_ptr<FPP_DESIGN> fpp_design;
    std::map<DEV_GLOBAL_ID, FPP_LOCATION*> locations;
};

// The atom driving the input, null when nothing does; and the output index it drives from.
inline const CDB_ATOM_NODE* ftk_test_source_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                               unsigned short index = 0) {
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    return iterm != nullptr && iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
}
inline unsigned short ftk_test_source_index(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                            unsigned short index = 0) {
    return atom->get_input_term_by_type(port, index)->get_source()->get_literal_index();
}
