// The stand-in core placer: a legal, deterministic placement of every core atom, read
// back through the working placement, and a clean failure when the device is too small.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_working_placement.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fitcc/fmain_vpr_facade.h"
#include "host/gen/gen.h"
#include "host/u2b/u2b_config_db.h"
#include "tests/support/ftk_test_compile.h"

namespace {

using SIGNAL = std::pair<long long, bool>;
using POSITION = std::tuple<int, int, int>;

// Identifies the driver of one input as the pair (source node id, inverted). An absent or unmarked
// input gives {-1, false}, and a connected input with no source gives -2. The per-LAB sets use
// this pair as their key, so two registers on the same driver and polarity count once, while an
// inverted use counts as a separate signal.
SIGNAL signal_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
    if (!iterm || !iterm->is_marked_connected()) return {-1, false};
    return {iterm->get_source() ? static_cast<long long>(iterm->get_source()->get_my_node()->get_id()) : -2,
            iterm->is_inverted()};
}

// Only the first fanout of COUT is followed. The result is null when the atom has no COUT term or
// that term drives nothing, which is how a chain's last cell is recognised.
const CDB_ATOM_NODE* chain_next(const CDB_ATOM_NODE* atom) {
    const CDB_ATOM_OTERM* cout = atom->get_output_term_by_type(DB_OPORT_COUT);
    return cout && cout->get_first_fanout() ? cout->get_first_fanout()->get_my_node() : nullptr;
}

// Both ends of a chain count: the head has a next cell but no CIN, and the tail has a CIN but no
// next cell.
bool in_chain(const CDB_ATOM_NODE* atom) {
    return chain_next(atom) != nullptr || cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_CIN));
}

// Checks every rule the post-fit checks rely on, independently of the placer's own
// bookkeeping; returns the number of core atoms it saw placed.
int expect_legal_core_placement(FITCC_ENV* env) {
    const FITCC_DEVICE* device = env->get_device();
    const DYGR_PLACE_INFO* place_info = device->get_dev_device()->get_die_info()->get_dygr_die_info()->get_place_info();
    // The placement is read back through a fresh working placement loaded from the post-fitter
    // placement. The checks therefore see what the placer wrote out, not what it holds internally.
    FITCC_WORKING_PLACEMENT placement(env, FMAIN_IN_FORCE_SOURCE);
    placement.load_post_fitter_placement();

    // `labs` groups LAB atoms by their (x, y) for the per-LAB rules; `where` keeps each placed
    // core atom's location for the chain checks after the main loop.
    std::map<std::pair<int, int>, std::vector<const CDB_ATOM_NODE*>> labs;
    std::map<const CDB_ATOM_NODE*, FITCC_ATOM_LOCATION> where;
    int placed = 0;
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        const FITCC_CORE_SITE_KIND kind = FITCC_DEVICE::get_core_site_kind(atom->get_atom_type(), atom->get_mode());
        // Atoms with no core site kind, such as pads, are outside the core placer's job and are
        // skipped.
        if (kind == FITCC_CORE_SITE_NONE) continue;
        SCOPED_TRACE(atom->get_string_hpath());
        FITCC_ATOM_LOCATION location;
        // An unplaced core atom is reported and not counted, so the returned count falls short of
        // the caller's expectation as well.
        if (!placement.get_atom_location(atom->get_id(), location)) {
            ADD_FAILURE() << "not placed";
            continue;
        }
        ++placed;
        where[atom] = location;
        // The check runs both ways: the location found for the atom must also map back to this
        // same atom id.
        EXPECT_EQ(placement.get_atom_at_loc(location.x, location.y, location.sub_location),
                  static_cast<int>(atom->get_id()));
        EXPECT_TRUE(device->can_atom_type_and_mode_be_placed_at_location(
            atom->get_atom_type(), atom->get_mode(), location.x, location.y, location.sub_location));
        // The atom's own location index must name a real place block that agrees with the working
        // placement. This tests what the placer wrote onto the atom, not only its internal
        // records.
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(atom->get_location_index());
        if (block == nullptr) {
            ADD_FAILURE() << "no block at location index " << atom->get_location_index();
            continue;
        }
        // An atom of a LAB sits on the cell of its sub-location.
        if (location.element == DEV_ELEMENT_LAB) {
            EXPECT_EQ(block->get_element_enum(), DEV_ELEMENT_LAB_CELL);
            EXPECT_EQ(block->get_z(), location.sub_location);
        } else {
            EXPECT_EQ(block->get_element_enum(), location.element);
        }
        EXPECT_EQ(std::make_pair(block->get_x(), block->get_y()), std::make_pair(location.x, location.y));
        // Only LAB atoms go on to the per-LAB control-signal and ALM rules.
        if (location.element == DEV_ELEMENT_LAB) labs[{location.x, location.y}].push_back(atom);
    }

    for (const auto& [xy, atoms] : labs) {
        SCOPED_TRACE(stl_sprintf("LAB X%dY%d", xy.first, xy.second));
        bool has_lutram = false;
        std::set<SIGNAL> clocks;
        std::set<std::pair<SIGNAL, SIGNAL>> clk_ena_pairs;
        std::set<SIGNAL> aclrs;
        std::map<int, std::vector<const CDB_ATOM_NODE*>> luts_of_alm;
        for (const CDB_ATOM_NODE* atom : atoms) {
            has_lutram |= atom->is_lutram();
            // Registers in LAB mode contribute clock, clock/enable and clear signals. Every other
            // atom is grouped by ALM, found as its sub-location divided by
            // FITCC_ALM_NUM_SUB_LOCATIONS.
            if (atom->is_ff() && atom->get_mode() == DEV_PHYS_IMPL_LAB) {
                clocks.insert(signal_of(atom, DB_IPORT_CLK));
                clk_ena_pairs.insert({signal_of(atom, DB_IPORT_CLK), signal_of(atom, DB_IPORT_ENA)});
                aclrs.insert(signal_of(atom, DB_IPORT_ACLR));
            } else {
                luts_of_alm[where[atom].sub_location / FITCC_ALM_NUM_SUB_LOCATIONS].push_back(atom);
            }
        }
        // A LAB holding any LUT-RAM must hold nothing else, so that check runs over every atom of
        // that LAB.
        if (has_lutram) {
            for (const CDB_ATOM_NODE* atom : atoms) EXPECT_TRUE(atom->is_lutram()) << atom->get_string_hpath();
        }
        // An unconnected input enters the sets as {-1, false}, so it counts as a signal too. For
        // example, registers clocked by A, by B and by nothing give three clocks and fail the
        // limit of two.
        EXPECT_LE(clocks.size(), 2u);
        EXPECT_LE(clk_ena_pairs.size(), 3u);
        EXPECT_LE(aclrs.size(), 2u);
        // Two LUTs share an ALM only as neighbours in a carry chain.
        for (const auto& [alm, luts] : luts_of_alm) {
            // An ALM holding a single LUT needs no check.
            if (luts.size() < 2) continue;
            for (const CDB_ATOM_NODE* lut : luts) EXPECT_TRUE(in_chain(lut)) << lut->get_string_hpath();
        }
    }

    // A chain starts at sub-location 0 or 30 and runs on in steps of 3, from 57 into
    // the LAB below.
    for (const auto& [atom, location] : where) {
        // The chain rules apply only to combinational cells; registers and LUT-RAM are skipped.
        if (!atom->is_lcell_comb()) continue;
        // A chain head is a cell with no CIN that still drives a next cell. A lone cell with
        // neither is not a chain and may sit anywhere.
        if (!cdb_is_connected(atom->get_input_term_by_type(DB_IPORT_CIN)) && chain_next(atom)) {
            EXPECT_TRUE(location.sub_location == 0 || location.sub_location == 30) << atom->get_string_hpath();
        }
        const CDB_ATOM_NODE* next = chain_next(atom);
        if (next == nullptr) continue;
        // Worked example: a cell at sub-location 54 expects its next cell at 57 in the same LAB. A
        // cell at 57 expects its next cell at (x, y-1, 0). This gives twenty cells per LAB,
        // counting 0, 3, ..., 57.
        const POSITION expected = location.sub_location == 57
                                      ? POSITION(location.x, location.y - 1, 0)
                                      : POSITION(location.x, location.y, location.sub_location + 3);
        const FITCC_ATOM_LOCATION& at = where[next];
        EXPECT_EQ(POSITION(at.x, at.y, at.sub_location), expected) << next->get_string_hpath();
    }
    // The caller compares this count with the number of core atoms it expects.
    return placed;
}

// This is a linear scan by hierarchical path. It returns the first match, or null when no atom has
// that name.
const CDB_ATOM_NODE* find_atom(FITCC_ENV* env, const std::string& name) {
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if ((*it)->get_string_hpath() == name) return *it;
    }
    return nullptr;
}

// The positions of every placed atom, by name.
std::map<std::string, POSITION> placement_by_name(FITCC_ENV* env) {
    // Names, rather than ids or pointers, are the keys, so maps from two separate compiles can be
    // compared.
    FITCC_WORKING_PLACEMENT placement(env, FMAIN_IN_FORCE_SOURCE);
    placement.load_post_fitter_placement();
    std::map<std::string, POSITION> result;
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        FITCC_ATOM_LOCATION location;
        // Atoms with no location, such as periphery atoms, are left out of the map.
        if (placement.get_atom_location((*it)->get_id(), location))
            result[(*it)->get_string_hpath()] = {location.x, location.y, location.sub_location};
    }
    return result;
}

// A Torvik design that needs every rule: a carry chain longer than a LAB, registers
// on five clocks, LUT-RAM of two addressings, plain logic, RAM and DSP blocks.
DESIGN* stress_design(int chain_length) {
    // The chain is built by connecting each cell's COUT to the next cell's CIN, with add[0] as its
    // head. With a length of 25 it spills past one LAB's twenty cells.
    DESIGN_BUILDER b("stress", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* previous = nullptr;
    for (int i = 0; i < chain_length; ++i) {
        CDB_ATOM_NODE* cell = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, stl_sprintf("add[%d]", i).c_str());
        if (previous) b.connect(previous, DB_OPORT_COUT, cell, DB_IPORT_CIN);
        previous = cell;
    }
    // `address` drives the LUT-RAM addresses of every cell but mem[5], which uses `other_address`.
    // `address` also drives every register's data input.
    CDB_ATOM_NODE* address = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "address");
    CDB_ATOM_NODE* other_address = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "other_address");
    // Each of the five registers has its own clock driver. With at most two clocks per LAB, they
    // need at least three LABs.
    for (int i = 0; i < 5; ++i) {
        CDB_ATOM_NODE* clock = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, stl_sprintf("clock%d", i).c_str());
        CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, stl_sprintf("reg%d", i).c_str());
        b.connect(clock, DB_OPORT_COMBOUT, reg, DB_IPORT_CLK);
        b.connect(address, DB_OPORT_COMBOUT, reg, DB_IPORT_DATAIN);
    }
    // Twelve LUT-RAM cells are created; all take their data from the last chain cell's COMBOUT.
    for (int i = 0; i < 12; ++i) {
        CDB_ATOM_NODE* cell = b.add_atom(CDB_ATOM_BASIC_LUTRAM, stl_sprintf("mem[%d]", i).c_str());
        b.connect(i == 5 ? other_address : address, DB_OPORT_COMBOUT, cell, DB_IPORT_PORTAADDR);
        b.connect(previous, DB_OPORT_COMBOUT, cell, DB_IPORT_PORTADATAIN);
    }
    // The design adds two RAM blocks and one MAC, so the atom total is 25 + 2 + 5 + 5 + 12 + 3 =
    // 52.
    for (const char* name : {"ram0", "ram1"}) b.add_atom(CDB_ATOM_BASIC_RAM, name);
    b.add_atom(CDB_ATOM_BASIC_MAC, "mult");
    return b.take();
}

class CorePlacerFamilies : public ::testing::TestWithParam<DEV_FAMILY_ENUM> {};

}  // namespace

// The suite places the fixture's default design on each family and checks the result with the
// shared legality check.
TEST_P(CorePlacerFamilies, PlacesTheDefaultDesignLegally) {
    FTK_TEST_COMPILE compile(GetParam());
    FITCC_ENV* env = compile.setup();
    FMAIN_VPR_FACADE placer;
    ASSERT_TRUE(placer.place(env));
    // Three logic cells, eight registers, the RAM and the DSP block; on Torvik also the
    // registers of the four LVDS receivers' and transmitters' data, of which the
    // soft-CDR receiver's, on its own periphery clock, takes a LAB of its own; on Mirtel
    // the register between its receiver and its transmitter.
    const bool torvik = GetParam() == DEV_FAMILY_TORVIK;
    const bool mirtel = GetParam() == DEV_FAMILY_MIRTEL;
    // Worked count: Torvik expects 13 + 4 = 17 placed core atoms, Mirtel 13 + 1 = 14, and Dralen
    // 13.
    const size_t lvds_registers = torvik ? 4 : mirtel ? 1 : 0;
    EXPECT_EQ(expect_legal_core_placement(env), static_cast<int>(13 + lvds_registers));
    // The LAB's configuration record holds its cells and registers.
    const U2B_CONFIG* record = env->get_u2b_config_db()->lookup_config(find_atom(env, "core:u_core|cnt~0"));
    ASSERT_NE(record, nullptr);
    // Of Torvik's four LVDS registers, three join this LAB, giving 14 atoms; the soft-CDR one has
    // its own LAB. That LAB is why Torvik expects two configuration records instead of one.
    EXPECT_EQ(record->get_atom_list().size(), 11u + (torvik ? 3u : mirtel ? 1u : 0u));
    EXPECT_EQ(env->get_u2b_config_db()->get_num_configs(), torvik ? 2u : 1u);
    // A legal placement must post no messages, and the trace must show that the core placer ran
    // exactly once.
    EXPECT_TRUE(compile.capture().records().empty());
    EXPECT_EQ(compile.trace_ops(), std::vector<std::string>{"core placer"});
}

INSTANTIATE_TEST_SUITE_P(Families, CorePlacerFamilies,
                         ::testing::Values(DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL));

// The stress design is placed twice, each time in a fresh compile, and the positions must match by
// name. The layout assertions run only on the second pass, once the runs have been compared.
TEST(CorePlacer, KeepsChainsLutRamAndControlSignalsLegalAndIsDeterministic) {
    std::map<std::string, POSITION> first;
    for (int run = 0; run < 2; ++run) {
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, stress_design(25));
        FITCC_ENV* env = compile.setup();
        FMAIN_VPR_FACADE placer;
        ASSERT_TRUE(placer.place(env));
        // The 52 core atoms are the 25 chain cells, 2 address cells, 5 clock drivers with 5
        // registers, 12 LUT-RAM cells, and 2 RAMs with 1 MAC.
        EXPECT_EQ(expect_legal_core_placement(env), 25 + 2 + 10 + 12 + 3);
        const std::map<std::string, POSITION> positions = placement_by_name(env);
        if (run == 0) {
            first = positions;
            continue;
        }
        EXPECT_EQ(positions, first);
        // The chain fills the top LAB of the first column and goes on below it.
        const POSITION head = positions.at("add[0]");
        // The chain head sits at sub-location 0. Cells add[0] to add[19] fill sub-locations 0 to
        // 57, so add[20] opens the LAB one row below.
        EXPECT_EQ(std::get<2>(head), 0);
        EXPECT_EQ(positions.at("add[20]"), POSITION(std::get<0>(head), std::get<1>(head) - 1, 0));
        // LUT-RAM of another addressing takes its own memory LAB; the others fill one
        // LAB of ten ALMs and go on in a second.
        auto lab_of = [&](const char* name) {
            return std::make_pair(std::get<0>(positions.at(name)), std::get<1>(positions.at(name)));
        };
        // The eleven cells on `address` give ten in one LAB (mem[0] with mem[10], skipping mem[5])
        // and mem[11] in a second LAB. mem[5] is in neither.
        EXPECT_EQ(lab_of("mem[0]"), lab_of("mem[10]"));
        EXPECT_NE(lab_of("mem[0]"), lab_of("mem[11]"));
        EXPECT_NE(lab_of("mem[5]"), lab_of("mem[0]"));
        EXPECT_NE(lab_of("mem[5]"), lab_of("mem[11]"));
    }
}

TEST(CorePlacer, WritesTheLocationIndexAndTheFitterPlacementConstraint) {
    // After placement, the RAM's fitter-placement constraint must name an M10K block. Converting
    // that block's coordinates back to a global id must give the RAM's location index.
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    FITCC_ENV* env = compile.setup();
    FMAIN_VPR_FACADE placer;
    ASSERT_TRUE(placer.place(env));
    const CDB_ATOM_NODE* ram = find_atom(env, "core:u_core|buffer:u_buffer|ram");
    ASSERT_NE(ram, nullptr);
    FMAIN_LOCKED_CONSTRAINT locked;
    ASSERT_TRUE(env->get_design()->get_atom_location_constraint(ram->get_id()).get_locked_constraint(
        locked, FMAIN_FITTER_PLACEMENT_SOURCE));
    EXPECT_TRUE(locked.specifies_block());
    EXPECT_EQ(locked.get_element(), DEV_ELEMENT_M10K);
    EXPECT_EQ(env->get_device()->get_gid_for_atom(ram, locked.get_x(), locked.get_y(), locked.get_sub_location()),
              ram->get_location_index());
    // Periphery atoms are not the core placer's.
    const CDB_ATOM_NODE* pad = find_atom(env, "clk");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->get_location_index(), -1);
}

namespace {

// Each case holds the name used for the test and its printed parameter, the family, a factory for
// its design, and the expected error text.
struct TOO_SMALL_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    DESIGN* (*design)();
    const char* text;
};

// PrintTo makes gtest print the case by name instead of dumping the struct's bytes.
void PrintTo(const TOO_SMALL_CASE& c, std::ostream* os) { *os << c.name; }

class CorePlacerTooSmall : public ::testing::TestWithParam<TOO_SMALL_CASE> {};

}  // namespace

// A failed placement must post exactly one no-room error naming one atom, and must leave every
// location index at -1. It must also leave no atom in the fitter-placement source, so no partial
// placement survives.
TEST_P(CorePlacerTooSmall, FailsWithAMessageAndPlacesNothing) {
    const TOO_SMALL_CASE& c = GetParam();
    FTK_TEST_COMPILE compile(c.family, c.design());
    FITCC_ENV* env = compile.setup();
    FMAIN_VPR_FACADE placer;
    EXPECT_FALSE(placer.place(env));

    const std::vector<MSG_RECORD> records = compile.capture().records_with_number(FITCC_MSG_CORE_PLACEMENT_NO_ROOM);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(records[0].text, c.text);
    EXPECT_EQ(records[0].atom_ids.size(), 1u);
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        EXPECT_EQ((*it)->get_location_index(), -1) << (*it)->get_string_hpath();
    }
    FITCC_WORKING_PLACEMENT placement(env, FMAIN_FITTER_PLACEMENT_SOURCE);
    placement.load_post_fitter_placement();
    EXPECT_EQ(placement.get_num_placed_atoms(), 0u);
}

// Each case's name becomes its test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorePlacerTooSmall,
    ::testing::Values(
        // The default Torvik part has one M10K column of eighteen blocks.
        TOO_SMALL_CASE{"RamBlocks", DEV_FAMILY_TORVIK,
                       [] {
                           // Nineteen RAMs compete for eighteen M10K blocks, and the expected
                           // error names the nineteenth, ram18.
                           DESIGN_BUILDER b("rams", DEV_FAMILY_TORVIK);
                           for (int i = 0; i < 19; ++i) b.add_atom(CDB_ATOM_BASIC_RAM, stl_sprintf("ram%d", i).c_str());
                           return b.take();
                       },
                       "Core placement cannot place RAM block \"ram18\": no legal location is left on the device"},
        // A column of eighteen LABs holds a chain of 360 cells at most.
        TOO_SMALL_CASE{"CarryChain", DEV_FAMILY_TORVIK, [] { return stress_design(361); },
                       "Core placement cannot place carry chain \"add[0]\": no legal location is left on the device"},
        // Mirtel parts have no memory LABs.
        TOO_SMALL_CASE{"LutRam", DEV_FAMILY_MIRTEL,
                       [] {
                           // A single LUT-RAM cell is enough to fail on a Mirtel part.
                           DESIGN_BUILDER b("lutram", DEV_FAMILY_MIRTEL);
                           b.add_atom(CDB_ATOM_BASIC_LUTRAM, "mem");
                           return b.take();
                       },
                       "Core placement cannot place LUT-RAM cell \"mem\": no legal location is left on the device"}),
    [](const ::testing::TestParamInfo<TOO_SMALL_CASE>& info) { return std::string(info.param.name); });
