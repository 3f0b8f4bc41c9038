/*
 * Tests the RAM enable conversion utility against a compile that holds one block RAM in partition
 * core. The utility is created after setup and handed to the host, and it refuses a second
 * creation. Each gate it builds is checked for its name, family, output port, membership in the
 * design, partition and recorded netlist edits. Its six-input LUT mask is then compared, bit by
 * bit, with the gate's truth function. The utility is destroyed before the compile that holds its
 * environment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fitter/ftk/logic/ftk_ram_enable_conversion_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// A block RAM "u_core|r" in the partition "core" of a compile with the family's utility.
class RamEnableConversion : public ::testing::Test {
protected:
    // Maps u_core to partition core before setup, then creates the utility. The cast relies on
    // get_utility returning the instance that create_utility just made.
    void compile(DEV_FAMILY_ENUM family) {
        DESIGN_BUILDER builder("rams", family);
        m_ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "u_core|r");
        m_compile = std::make_unique<FTK_TEST_COMPILE>(family, builder.take());
        m_compile->set_setting("fitcc_design_partitions", "core=u_core");
        m_compile->setup();
        FTK_RAM_ENABLE_CONVERSION_UTIL::create_utility();
        m_util = static_cast<FTK_RAM_ENABLE_CONVERSION_UTIL*>(FSAC_RAM_ENABLE_CONVERSION_UTIL::get_utility());
    }
    // Same order as the loop below: the utility goes first, then the compile.
    void TearDown() override {
        FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility();
        m_compile.reset();
    }

    // Reads the sum LUT mask through the current CGA interface and requires six inputs, so the
    // 64-bit value has one bit per input combination.
    static uint64_t mask_of(const CDB_ATOM_NODE* atom) {
        CDB_LUTMASK mask;
        EXPECT_TRUE(cga_current_interface()->get_lutmask_data(atom, CGA_LUTMASK_SUM, &mask));
        EXPECT_EQ(mask.get_num_inputs(), 6u);
        return mask.get_value();
    }

    CDB_ATOM_NODE* m_ram = nullptr;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    FTK_RAM_ENABLE_CONVERSION_UTIL* m_util = nullptr;
};

TEST_F(RamEnableConversion, CreatedOnceAndHandedToTheHost) {
    compile(DEV_FAMILY_DRALEN);
    EXPECT_EQ(FMAIN_ENV::get_ram_enable_conversion_util(), m_util);
    FTK_EXPECT_INTERNAL_ERROR(FTK_RAM_ENABLE_CONVERSION_UTIL::create_utility(), "s_utility == NULL");
    // On this family these four builders return null instead of an atom.
    EXPECT_EQ(m_util->create_1_input_inverter_atom(m_ram), nullptr);
    EXPECT_EQ(m_util->create_4_input_or_gate_atom(m_ram), nullptr);
    EXPECT_EQ(m_util->create_dff_atom(m_ram), nullptr);
    EXPECT_EQ(m_util->create_dffe_atom(m_ram), nullptr);
    // A null RAM atom raises an internal error rather than returning null.
    FTK_EXPECT_INTERNAL_ERROR(m_util->create_2_input_and_gate_atom(nullptr), "atom != NULL");
}

TEST_F(RamEnableConversion, GatesAreNamedAfterTheRamInItsPartitionWithTheirMasks) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        // Member pointer to the builder under test, called through m_util.
        CDB_ATOM_NODE* (FTK_RAM_ENABLE_CONVERSION_UTIL::*create)(CDB_ATOM_NODE*);
        const char* suffix;
        uint64_t mask;
        // The gate's output for inputs 0 to 2.
        bool (*function)(bool, bool, bool);
    };
    // Worked example for AND: within each nibble only bit 0 (a=0, b=0) is set, giving 0x1 per hex
    // digit. OR clears only bit 3, giving 0x7. DUAL sets bits 0 to 2 while c is low, giving 0x07
    // per byte.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, &FTK_RAM_ENABLE_CONVERSION_UTIL::create_2_input_and_gate_atom, "RAM_ENABLE_AND",
         0x1111111111111111ull, [](bool a, bool b, bool) { return !a && !b; }},
        {DEV_FAMILY_MIRTEL, &FTK_RAM_ENABLE_CONVERSION_UTIL::create_2_input_or_gate_atom, "RAM_ENABLE_OR",
         0x7777777777777777ull, [](bool a, bool b, bool) { return !(a && b); }},
        {DEV_FAMILY_DRALEN, &FTK_RAM_ENABLE_CONVERSION_UTIL::create_dual_gate_atom, "RAM_ENABLE_DUAL",
         0x0707070707070707ull, [](bool a, bool b, bool c) { return !c && !(a && b); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.suffix);
        // The utility goes before the environment it reports its edits to.
        FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility();
        m_compile.reset();
        compile(c.family);
        CDB_ATOM_NODE* first = (m_util->*c.create)(m_ram);
        // Building twice checks that names are made unique: the second gate gets ~1, and the
        // modification table counts both builds.
        CDB_ATOM_NODE* second = (m_util->*c.create)(m_ram);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::string(first->get_string_hpath()), std::string("u_core|r~") + c.suffix);
        EXPECT_EQ(std::string(second->get_string_hpath()), std::string("u_core|r~") + c.suffix + "~1");
        EXPECT_TRUE(first->is_lcell_comb());
        EXPECT_TRUE(first->get_type_desc()->is_for_family(c.family));
        EXPECT_NE(first->get_output_term_by_type(DB_OPORT_COMBOUT), nullptr);
        // The gate must be found in the design under its own id.
        EXPECT_EQ(m_compile->env()->get_design()->get_cdb_atom_node(static_cast<int>(first->get_id())), first);
        FITCC_BOUNDARY_PORT_MANAGER* bpm = m_compile->env()->get_boundary_port_manager();
        ASSERT_NE(bpm, nullptr);
        EXPECT_EQ(bpm->get_partition_id(first), bpm->get_partition_id(m_ram));
        EXPECT_EQ(bpm->get_partition_name(bpm->get_partition_id(first)), "core");
        EXPECT_EQ(m_util->get_netlist_mod_table().get_entries().size(), 2u);

        const uint64_t mask = mask_of(first);
        EXPECT_EQ(mask, c.mask);
        // Each function ignores inputs 3 to 5, so every one of the 64 bits must match the pattern
        // of its low three bits.
        for (unsigned i = 0; i < 64; ++i) {
            const bool expected = c.function(i & 1u, i & 2u, i & 4u);
            EXPECT_EQ(((mask >> i) & 1u) != 0, expected) << "input combination " << i;
        }
    }
}

}  // namespace
