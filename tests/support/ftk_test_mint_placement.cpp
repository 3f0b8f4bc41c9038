/*
 * Places a memory-interface fixture's cells for post-placement tests, and lends the placement
 * utility's atom-modification utility for as long as a guard object lives. The placement helper's
 * constructor groups the I/O cluster locations under the device's DQ groups by the primitive DQS
 * logic block location that serves them, giving one region per block in id order. place_pin and
 * place_interface then fill free locations region by region, and each refusal is recorded as a
 * non-fatal test failure. Two free functions find atoms of the current compile's design by name
 * and by the driver of an input.
 */
#include "tests/support/ftk_test_mint_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_order.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"

FTK_TEST_LENT_ATOM_MOD_UTIL::FTK_TEST_LENT_ATOM_MOD_UTIL() {
    FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->setup_atom_mod_util();
}

FTK_TEST_LENT_ATOM_MOD_UTIL::~FTK_TEST_LENT_ATOM_MOD_UTIL() {
    FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
}

AMM_ATOM_MOD_UTILITY* FTK_TEST_LENT_ATOM_MOD_UTIL::get() const {
    return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility();
}

FTK_TEST_MINT_PLACEMENT::FTK_TEST_MINT_PLACEMENT(FTK_TEST_MINT_INTERFACE& t) : m_t(t) {
    FTK_MODULE_MINT* mint = t.mint();
    // Without DQS logic block locations there is no device to read, so the helper keeps no regions
    // and num_regions() is 0.
    if (mint == nullptr || mint->m_dqslb_locs.empty()) {
        ADD_FAILURE() << "no DQS logic block locations";
        return;
    }
    FPP_DEVICE* device = mint->m_dqslb_locs.front()->device();
    std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>> seen;
    for (FPP_LOCATION* group : device->locations(mint->DQ_GROUP)) {
        for (FPP_LOCATION* cluster : group->children_of_type(mint->IO_CLUSTER)) {
            // A cluster under more than one DQ group is put in a region only the first time it is
            // seen.
            if (!seen.insert(cluster).second) continue;
            FPP_LOCATION* block = mint->get_primitive_dqslb_location(cluster);
            auto it =
                std::find_if(m_regions.begin(), m_regions.end(), [block](const REGION& r) { return r.block == block; });
            // Regions are made in first-seen order and sorted by block id afterwards.
            if (it == m_regions.end()) it = m_regions.insert(m_regions.end(), REGION{block, {}});
            it->clusters.push_back(cluster);
        }
    }
    std::sort(m_regions.begin(), m_regions.end(),
              [](const REGION& a, const REGION& b) { return a.block->id() < b.block->id(); });
}

bool FTK_TEST_MINT_PLACEMENT::place(FPP_CELL* cell, FPP_LOCATION* location) {
    int code = 0;
    // The code stays 0 when either pointer is null, because place is then not called.
    const bool placed = cell != nullptr && location != nullptr && cell->place(location, &code);
    EXPECT_TRUE(placed) << (cell ? cell->name() : "(null)") << " on " << (location ? location->name() : "(null)")
                        << ": code " << code;
    return placed;
}

bool FTK_TEST_MINT_PLACEMENT::place_pin(const std::string& pin, size_t region) {
    FPP_CELL* cluster = m_t.cluster(pin);
    if (cluster == nullptr) {
        ADD_FAILURE() << "no cluster of " << pin;
        return false;
    }
    // A differential pair takes the resources of its pads' single-ended locations too.
    const bool differential = cluster->descendants(m_t.mint()->IO_PAD).size() > 1;
    for (FPP_LOCATION* loc : m_regions.at(region).clusters) {
        // A pin goes only to a free location of its own kind, with ~DIFF in the name marking a
        // differential one, and the first location whose place() accepts it wins.
        const bool is_differential = loc->name().find("~DIFF") != std::string::npos;
        if (is_differential == differential && loc->get_cells().empty() && cluster->place(loc)) return true;
    }
    ADD_FAILURE() << "no location for " << pin << " in region " << region;
    return false;
}

bool FTK_TEST_MINT_PLACEMENT::place_interface(const std::vector<std::pair<std::string, size_t>>& pins_elsewhere) {
    bool placed = place(m_t.block(), block_location(0));
    std::vector<std::string> pins = {"dqs"};
    for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i) pins.push_back("dq" + std::to_string(i));
    for (const std::string& pin : pins) {
        size_t region = 0;
        // When a pin is listed twice, the later entry wins: {"dq1",1} then {"dq1",2} puts dq1 in
        // region 2.
        for (const auto& [name, where] : pins_elsewhere)
            if (name == pin) region = where;
        // place_pin comes first in the && so every pin is still tried after an earlier failure.
        placed = place_pin(pin, region) && placed;
    }
    return placed;
}

std::vector<std::string> ftk_test_atom_names_containing(const std::string& text) {
    std::vector<std::string> names;
    FITCC_DESIGN* design = FITCC_ENV::get_env()->get_design();
    // Atom ids can have gaps, so each id up to the maximum is checked for a node before its name
    // is read.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        if (design->get_cdb_atom_node(id) == nullptr) continue;
        const std::string name = design->get_atom_name(id);
        if (name.find(text) != std::string::npos) names.push_back(name);
    }
    return names;
}

CDB_ATOM_NODE* ftk_test_source_atom(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
    const CDB_ATOM_ITERM* iterm = atom == nullptr ? nullptr : atom->get_input_term_by_type(port, index);
    return iterm != nullptr && iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
}
