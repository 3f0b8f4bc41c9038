// A whole fit of the Torvik memory-interface part, whose PLL counter the placer rotates:
// after the fit the counter stands where its own output drives every one of its sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design.h"
#include "host/design/design_mint.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The die's blocks and routing elements as the fit's placement report names them.
struct DIE_VIEW {
    explicit DIE_VIEW(const DEV_DEVICE* device)
        : die(device->get_die_info()->get_dygr_die_info()), place(die->get_place_info()), route(die->get_route_info()) {}

    // The block a report location ("<prefix>:X<x>Y<y>S<z>") names; illegal when none.
    DEV_GLOBAL_ID block_named(const std::string& location) const {
        const size_t colon = location.find(':');
        int x = -1, y = -1, z = -1;
        if (colon == std::string::npos || std::sscanf(location.c_str() + colon + 1, "X%dY%dS%d", &x, &y, &z) != 3)
            return DEV_ILLEGAL_GLOBAL_ID;
        for (DEV_GLOBAL_ID gid : place->get_global_ids_at(x, y))
            if (die->get_name(gid) == location) return gid;
        return DEV_ILLEGAL_GLOBAL_ID;
    }

    // The routing elements of a block's ports of one direction (every port type when
    // `port_type` is negative).
    std::set<DEV_GLOBAL_ID> port_elements(DEV_GLOBAL_ID block, DYGR_BLK_PORT_INFO::TYPE direction,
                                          int port_type) const {
        std::set<DEV_GLOBAL_ID> elements;
        const DYGR_PLACE_BLOCK* b = place->get_place_block(block);
        if (b == nullptr) return elements;
        for (const DYGR_BLK_PORT_INFO& port : b->get_phys_impl_info()->get_port_list()) {
            if (port.get_type() != direction || (port_type >= 0 && port.get_port_type_index() != port_type)) continue;
            for (int bit = 0; bit < port.get_bus_width(); ++bit) {
                const DEV_GLOBAL_ID gid = route->get_global_id(port.get_element_enum(), b->get_x(), b->get_y(),
                                                               b->get_z(), port.get_element_base_index() + bit);
                if (gid != DEV_ILLEGAL_GLOBAL_ID) elements.insert(gid);
            }
        }
        return elements;
    }

    std::set<DEV_GLOBAL_ID> reachable_from(const std::set<DEV_GLOBAL_ID>& starts) const {
        std::set<DEV_GLOBAL_ID> seen(starts);
        std::deque<DEV_GLOBAL_ID> queue(starts.begin(), starts.end());
        while (!queue.empty()) {
            const DEV_GLOBAL_ID gid = queue.front();
            queue.pop_front();
            for (DEV_GLOBAL_ID next : die->get_fanouts(gid))
                if (seen.insert(next).second) queue.push_back(next);
        }
        return seen;
    }

    const DYGR_DIE_INFO* die;
    const DYGR_PLACE_INFO* place;
    const DYGR_ROUTE_INFO* route;
};

}  // namespace

TEST(FtkClocksRotationFit, ARotatedCounterDrivesEverySinkFromWhereItWasPlaced) {
    const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name("TRV44M");
    ASSERT_NE(part, nullptr);
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design_create_mint(DEV_FAMILY_TORVIK), catalogue_build_device(*part));
    ASSERT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    // The placer gave the counter another port of its group, and the fit moved it there.
    const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
    const auto rotating = std::find(lines.begin(), lines.end(), "Rotating the following set of output cells:");
    ASSERT_NE(rotating, lines.end());
    ASSERT_GE(lines.end() - rotating, 3);
    EXPECT_EQ(rotating[1].rfind("   From idx ", 0), 0u) << rotating[1];
    EXPECT_NE(rotating[2].find(": mem:u_mem|pll~counter0"), std::string::npos) << rotating[2];

    std::map<int, std::string> placed;
    for (const FITCC_PLACED_ATOM& atom : fitcc_fit_report().periphery_placed) placed[atom.atom_id] = atom.location;
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    const DIE_VIEW view(compile.device());

    int counters = 0;
    for (const auto& [id, location] : placed) {
        const CDB_ATOM_NODE* atom = netlist->get_node(static_cast<unsigned>(id));
        ASSERT_NE(atom, nullptr);
        if (!atom->is_pll_output_counter()) continue;
        ++counters;
        const DEV_GLOBAL_ID counter = view.block_named(location);
        ASSERT_NE(counter, DEV_ILLEGAL_GLOBAL_ID) << location;
        const std::set<DEV_GLOBAL_ID> driven =
            view.reachable_from(view.port_elements(counter, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_DIVCLK));
        const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(DB_OPORT_DIVCLK);
        ASSERT_NE(out, nullptr);
        int sinks = 0;
        for (const CDB_ATOM_ITERM* sink = out->get_first_fanout(); sink != nullptr; sink = sink->get_next_fanout()) {
            const auto where = placed.find(static_cast<int>(sink->get_my_node()->get_id()));
            if (where == placed.end()) continue;
            const DEV_GLOBAL_ID block = view.block_named(where->second);
            ASSERT_NE(block, DEV_ILLEGAL_GLOBAL_ID) << where->second;
            // The DLL output takes its counter inside the PLL group, not over the die's routing.
            const std::set<DEV_GLOBAL_ID> inputs = view.port_elements(block, DYGR_BLK_PORT_INFO::TYPE_INPUT, -1);
            if (inputs.empty()) continue;
            ++sinks;
            bool reached = false;
            for (DEV_GLOBAL_ID input : inputs) reached = reached || driven.count(input) != 0;
            EXPECT_TRUE(reached) << location << " does not drive " << where->second;
        }
        // The configuration clock's buffer and both clock inputs of the PHY clock buffer.
        EXPECT_EQ(sinks, 3) << location;
    }
    EXPECT_EQ(counters, 1);
}
