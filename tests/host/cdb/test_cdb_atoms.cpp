// Atoms: kinds, family classes, per-port properties, parameters and LUT masks.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cdb_lcell_atoms.h"
#include "host/cdb/cga_interface.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// The caller owns the returned atom. The result is null when the family has no atom of that kind,
// as the checks at the end of LogicCellsAreTheFamilyGroupsOwnClasses and the skip in
// KindsCarryTheParametersTheBackEndReadsFromTheirCreation rely on.
std::unique_ptr<CDB_ATOM_NODE> make(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type) {
    return std::unique_ptr<CDB_ATOM_NODE>(CDB_ATOM_NODE::create_node(family, basic_type, false, false));
}

TEST(CdbAtoms, EachKindAnswersItsOwnPredicateOnly) {
    using PREDICATE = bool (CDB_ATOM_NODE::*)() const;
    // Pairs each basic type with the member predicate that should recognise it. Each atom is
    // tested against every row.
    struct {
        CDB_ATOM_BASIC_TYPE basic_type;
        PREDICATE predicate;
    } const kinds[] = {
        {CDB_ATOM_BASIC_LCELL_COMB, &CDB_ATOM_NODE::is_lcell_comb},
        {CDB_ATOM_BASIC_FF, &CDB_ATOM_NODE::is_ff},
        {CDB_ATOM_BASIC_IO_PAD, &CDB_ATOM_NODE::is_io_pad},
        {CDB_ATOM_BASIC_IO_IBUF, &CDB_ATOM_NODE::is_io_ibuf},
        {CDB_ATOM_BASIC_IO_OBUF, &CDB_ATOM_NODE::is_io_obuf},
        {CDB_ATOM_BASIC_RAM, &CDB_ATOM_NODE::is_ram},
        {CDB_ATOM_BASIC_MAC, &CDB_ATOM_NODE::is_mac},
        {CDB_ATOM_BASIC_FRACTIONAL_PLL, &CDB_ATOM_NODE::is_fractional_pll},
        {CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, &CDB_ATOM_NODE::is_pll_output_counter},
        {CDB_ATOM_BASIC_CLKBUF, &CDB_ATOM_NODE::is_clkbuf},
        {CDB_ATOM_BASIC_DDIO_IN, &CDB_ATOM_NODE::is_ddio_in},
        {CDB_ATOM_BASIC_DDIO_OUT, &CDB_ATOM_NODE::is_ddio_out},
        {CDB_ATOM_BASIC_DELAY_CHAIN, &CDB_ATOM_NODE::is_delay_chain},
        {CDB_ATOM_BASIC_DQS_DELAY_CHAIN, &CDB_ATOM_NODE::is_dqs_delay_chain},
        {CDB_ATOM_BASIC_DQS_CONFIG, &CDB_ATOM_NODE::is_dqs_config},
        {CDB_ATOM_BASIC_DQS_ENABLE_CTRL, &CDB_ATOM_NODE::is_dqs_enable_ctrl},
        {CDB_ATOM_BASIC_IO_CONFIG, &CDB_ATOM_NODE::is_io_config},
        {CDB_ATOM_BASIC_VFIFO, &CDB_ATOM_NODE::is_vfifo},
        {CDB_ATOM_BASIC_CLK_PHASE_SELECT, &CDB_ATOM_NODE::is_clk_phase_select},
        {CDB_ATOM_BASIC_READ_FIFO, &CDB_ATOM_NODE::is_read_fifo},
        {CDB_ATOM_BASIC_IR_FIFO_USERDES, &CDB_ATOM_NODE::is_ir_fifo_userdes},
        {CDB_ATOM_BASIC_DUTY_CYCLE_ADJUSTMENT, &CDB_ATOM_NODE::is_duty_cycle_adjustment},
        {CDB_ATOM_BASIC_INPUT_PHASE_ALIGNMENT, &CDB_ATOM_NODE::is_input_phase_alignment},
        {CDB_ATOM_BASIC_DLL, &CDB_ATOM_NODE::is_dll},
        {CDB_ATOM_BASIC_PHY_CLKBUF, &CDB_ATOM_NODE::is_phy_clkbuf},
        {CDB_ATOM_BASIC_PLL_DLL_OUTPUT, &CDB_ATOM_NODE::is_pll_dll_output},
        {CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, &CDB_ATOM_NODE::is_pseudo_diff_out},
        {CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, &CDB_ATOM_NODE::is_leveling_delay_chain},
        {CDB_ATOM_BASIC_DDIO_OE, &CDB_ATOM_NODE::is_ddio_oe},
        {CDB_ATOM_BASIC_OUTPUT_PHASE_ALIGNMENT, &CDB_ATOM_NODE::is_output_phase_alignment},
        {CDB_ATOM_BASIC_DLL_OFFSET_CTRL, &CDB_ATOM_NODE::is_dll_offset_ctrl},
        {CDB_ATOM_BASIC_IO_CLOCK_DIVIDER, &CDB_ATOM_NODE::is_io_clock_divider},
        {CDB_ATOM_BASIC_LFIFO, &CDB_ATOM_NODE::is_lfifo},
        {CDB_ATOM_BASIC_READ_FIFO_READ_ENABLE, &CDB_ATOM_NODE::is_read_fifo_read_enable},
        {CDB_ATOM_BASIC_MEM_PHY, &CDB_ATOM_NODE::is_mem_phy},
        {CDB_ATOM_BASIC_HMC, &CDB_ATOM_NODE::is_hmc},
    };
    for (const auto& kind : kinds) {
        std::unique_ptr<CDB_ATOM_NODE> atom = make(DEV_FAMILY_MIRTEL, kind.basic_type);
        ASSERT_NE(atom, nullptr) << kind.basic_type;
        for (const auto& other : kinds) {
            // The rows are compared by address, so only the atom's own row expects true. For
            // example, an FF atom asked is_ram must answer false.
            EXPECT_EQ((atom.get()->*other.predicate)(), &other == &kind)
                << "atom of basic type " << kind.basic_type << " asked for basic type " << other.basic_type;
        }
    }
}

// The two atoms are built with opposite settings of the last two create_node flags.
TEST(CdbAtoms, LogicCellsAreTheFamilyGroupsOwnClasses) {
    std::unique_ptr<CDB_ATOM_NODE> torvik(
        CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_LCELL_COMB, false, true));
    std::unique_ptr<CDB_ATOM_NODE> mirtel(
        CDB_ATOM_NODE::create_node(DEV_FAMILY_MIRTEL, CDB_ATOM_BASIC_LCELL_COMB, true, false));
    EXPECT_NE(dynamic_cast<CDB_ATOM_TORVIK_LCELL_COMB*>(torvik.get()), nullptr);
    // A Mirtel logic cell is built as the Dralen class.
    EXPECT_NE(dynamic_cast<CDB_ATOM_DRALEN_LCELL_COMB*>(mirtel.get()), nullptr);
    EXPECT_EQ(torvik->get_wysiwyg_type(), CDB_TORVIK_LCELL_COMB_ENUM);
    // The atom belongs to no netlist yet, so it has no id.
    EXPECT_EQ(torvik->get_id(), CDB_ILLEGAL_ATOM_ID);
    // Created with the third argument false, the Torvik cell has no output terms yet.
    EXPECT_TRUE(torvik->get_output_terms().empty());
    // With terminals: one per bit of each output port, combout first.
    ASSERT_EQ(mirtel->get_output_terms().size(), 4u);
    EXPECT_EQ(mirtel->get_primary_output_term()->get_port_type(), DB_OPORT_COMBOUT);

    // Initialised, a new LUT computes GND over the type's inputs.
    CDB_LUTMASK mask;
    // Built with the fourth argument true, the Torvik cell has a sum mask to read. The Mirtel
    // cell, built with it false, has none, so its read below fails.
    ASSERT_TRUE(cga_current_interface()->get_lutmask_data(torvik.get(), CGA_LUTMASK_SUM, &mask));
    EXPECT_EQ(mask, CDB_LUTMASK::get_gnd_mask(6));
    EXPECT_FALSE(cga_current_interface()->get_lutmask_data(mirtel.get(), CGA_LUTMASK_SUM, &mask));

    // A cell constructed directly rather than through create_node still reports its kind and atom
    // type.
    std::unique_ptr<CDB_ATOM_NODE> direct(new CDB_ATOM_DRALEN_LCELL_COMB(false));
    EXPECT_TRUE(direct->is_lcell_comb());
    EXPECT_EQ(direct->get_atom_type(), CDB_ATOM_DRALEN_LCELL_COMB_ENUM);

    // A Dralen atom type requested for Torvik, and a memory PHY that Torvik lacks, both yield
    // null.
    EXPECT_EQ(CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, CDB_DRALEN_FF_ENUM, false, false), nullptr);
    EXPECT_EQ(CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_MEM_PHY, false, false), nullptr);
}

// A register is modal and starts in the LAB mode, while a pad has no modes and reports the invalid
// mode. An unplaced atom's location index is -1.
TEST(CdbAtoms, RegistersStartInTheirDefaultMode) {
    std::unique_ptr<CDB_ATOM_NODE> ff(CDB_ATOM_NODE::create_node(DEV_FAMILY_DRALEN, CDB_ATOM_BASIC_FF, false, true));
    std::unique_ptr<CDB_ATOM_NODE> pad(
        CDB_ATOM_NODE::create_node(DEV_FAMILY_DRALEN, CDB_ATOM_BASIC_IO_PAD, false, true));
    EXPECT_TRUE(ff->is_modal());
    EXPECT_EQ(ff->get_mode(), DEV_PHYS_IMPL_LAB);
    EXPECT_FALSE(pad->is_modal());
    EXPECT_EQ(pad->get_mode(), DEV_PHYS_IMPL_INVALID);
    EXPECT_EQ(ff->get_location_index(), -1);
}

// Per-port facts are looked up from the FF's type. ACLR is active-low, invertible and named CLRN.
// IN_CLK is active-high, not invertible and has no name, so its name lookup returns nullptr.
TEST(CdbAtoms, PortPropertiesComeFromTheType) {
    std::unique_ptr<CDB_ATOM_NODE> ff = make(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_FF);
    EXPECT_FALSE(ff->is_active_high(DB_IPORT_ACLR));
    EXPECT_TRUE(ff->has_programmable_invert(DB_IPORT_ACLR));
    EXPECT_TRUE(ff->is_active_high(DB_IPORT_CLK));
    EXPECT_FALSE(ff->has_programmable_invert(DB_IPORT_DATAIN));
    EXPECT_TRUE(ff->is_active_high(DB_IPORT_IN_CLK));
    EXPECT_FALSE(ff->has_programmable_invert(DB_IPORT_IN_CLK));
    EXPECT_STREQ(ff->get_input_port_name(DB_IPORT_ACLR), "CLRN");
    EXPECT_STREQ(ff->get_output_port_name(DB_OPORT_Q), "Q");
    EXPECT_EQ(ff->get_input_port_name(DB_IPORT_IN_CLK), nullptr);
    EXPECT_EQ(ff->get_dev_element_enum(), DEV_ELEMENT_LAB);
}

TEST(CdbAtoms, ParametersAreCarriedOnceSetAndReadBackByKey) {
    std::unique_ptr<CDB_ATOM_NODE> atom = make(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_DDIO_OUT);
    CGA_INTERFACE* cga = cga_current_interface();
    ASSERT_NE(cga, nullptr);

    // Both start at sentinel values so the test can tell whether a failed read wrote to them.
    bool flag = true;
    int number = 77;
    EXPECT_FALSE(cga->get_bool_data(atom.get(), CGA_BOOL_USES_LOCAL_DELAY_CHAIN, &flag));
    EXPECT_TRUE(flag) << "a failed read leaves the result alone";
    // The cut_ getters return the caller's default when the key is unset, so passing false gives
    // false and passing true gives true.
    EXPECT_FALSE(cut_cga_get_bool_data(atom.get(), CGA_BOOL_USES_LOCAL_DELAY_CHAIN, false));
    EXPECT_TRUE(cut_cga_get_bool_data(atom.get(), CGA_BOOL_USES_LOCAL_DELAY_CHAIN, true));

    EXPECT_TRUE(cut_cga_set_bool_data(atom.get(), CGA_BOOL_USES_LOCAL_DELAY_CHAIN, false));
    // Once a key is set, the stored false wins over the default of true.
    EXPECT_FALSE(cut_cga_get_bool_data(atom.get(), CGA_BOOL_USES_LOCAL_DELAY_CHAIN, true));
    EXPECT_TRUE(cga->set_int_data(atom.get(), CGA_INT_DQS_NETWORK_WIDTH, 18));
    EXPECT_TRUE(cga->get_int_data(atom.get(), CGA_INT_DQS_NETWORK_WIDTH, &number));
    EXPECT_EQ(number, 18);
    // An int key that was never set returns the given default, -3.
    EXPECT_EQ(cut_cga_get_int_data(atom.get(), static_cast<CGA_INT_DATA_ENUM>(5), -3), -3);
    EXPECT_TRUE(cga->set_enum_data(atom.get(), CGA_ENUM_SERDES_DPA_MODE, 2));
    // Two enumeration keys are set, DPA mode first.
    EXPECT_TRUE(cga->set_enum_data(atom.get(), CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 5));
    EXPECT_TRUE(cga->get_enum_data(atom.get(), CGA_ENUM_SERDES_DPA_MODE, &number));
    EXPECT_EQ(number, 2);
    // Kinds are separate stores.
    EXPECT_FALSE(cga->get_int_data(atom.get(), static_cast<CGA_INT_DATA_ENUM>(CGA_ENUM_SERDES_DPA_MODE), &number));

    // Into an enumeration holder, as the library reads its typed enumerations.
    enum DPA_MODE { DPA_OFF = 0, DPA_RX = 2 };
    // The holder exposes typed get and set of the enumeration, so the stored 2 reads back as
    // DPA_RX.
    struct HOLDER {
        DPA_MODE value = DPA_OFF;
        DPA_MODE get_value() const { return value; }
        void set_value(DPA_MODE v) { value = v; }
    } holder;
    EXPECT_TRUE(cga->get_enum_data(atom.get(), CGA_ENUM_SERDES_DPA_MODE, &holder));
    EXPECT_EQ(holder.value, DPA_RX);
    // The mimic key was never set, so the read into the holder fails.
    EXPECT_FALSE(cga->get_enum_data(atom.get(), CGA_ENUM_MIMIC_FBCLK_TYPE, &holder));

    // The keys do not come back in the order they were set: the physical clock source, set second,
    // is listed first.
    CGA_KEY_VECTOR<CGA_ENUM_DATA_ENUM> enum_keys = cga->get_enum_keys(atom.get());
    ASSERT_EQ(enum_keys.size(), 2u);
    EXPECT_EQ(enum_keys[0], CGA_ENUM_PHYSICAL_CLOCK_SOURCE);
    EXPECT_EQ(enum_keys[1], CGA_ENUM_SERDES_DPA_MODE);

    // The out-of-range key DATA_MAX is rejected. A null atom fails both set and get and has no
    // keys.
    EXPECT_FALSE(cga->set_enum_data(atom.get(), CGA_ENUM_DATA_MAX, 1));
    EXPECT_FALSE(cga->set_bool_data(nullptr, CGA_BOOL_HALF_RATE_MODE, true));
    EXPECT_FALSE(cga->get_bool_data(nullptr, CGA_BOOL_HALF_RATE_MODE, &flag));
    EXPECT_TRUE(cga->get_bool_keys(nullptr).empty());

    // Clearing removes every stored value, so the key lists become empty.
    cga->clear_all_data(atom.get());
    EXPECT_TRUE(cga->get_int_keys(atom.get()).empty());
    EXPECT_TRUE(cga->get_enum_keys(atom.get()).empty());
}

TEST(CdbAtoms, LutMasksKeepOnlyTheirRows) {
    // A 2-input mask has four rows, so 0xF6 keeps only its low four bits: 0xF6 & 0xF = 0x6.
    CDB_LUTMASK xor2(2, 0xF6);
    EXPECT_EQ(xor2.get_value(), 0x6u);
    EXPECT_EQ(xor2.get_num_inputs(), 2u);
    EXPECT_FALSE(xor2.is_independent_of(0));
    EXPECT_FALSE(xor2.is_independent_of(1));
    // Input 2 does not exist in a 2-input mask, so the mask is independent of it.
    EXPECT_TRUE(xor2.is_independent_of(2));

    // 0xC sets rows 2 and 3, exactly the rows where input 1 is high. The mask therefore depends
    // only on input 1.
    CDB_LUTMASK only_b(2, 0xC);
    EXPECT_TRUE(only_b.is_independent_of(0));
    EXPECT_FALSE(only_b.is_independent_of(1));

    // The VCC mask sets every row: all 64 bits for six inputs, and eight rows (0xFF) for three.
    EXPECT_EQ(CDB_LUTMASK::get_vcc_mask(6).get_value(), ~uint64_t(0));
    EXPECT_EQ(CDB_LUTMASK::get_vcc_mask(3).get_value(), 0xFFu);
    EXPECT_EQ(CDB_LUTMASK::get_gnd_mask(4), CDB_LUTMASK(4, 0));
    // Masks with different input counts are unequal even when their values match.
    EXPECT_NE(CDB_LUTMASK(4, 0), CDB_LUTMASK(3, 0));

    // The capture catches the internal error raised when a 7-input mask fails the num_inputs <=
    // MAX_INPUTS check.
    FTK_TEST_CAPTURE capture;
    FTK_EXPECT_INTERNAL_ERROR(CDB_LUTMASK(7, 0), "num_inputs <= MAX_INPUTS");
}

// Parameters the back end reads of every atom of a kind, which a design may leave out:
// each kind carries them from its creation, as a synthesized netlist would, in every
// family that has the kind, and the writer leaves them out at that value.
TEST(CdbAtoms, KindsCarryTheParametersTheBackEndReadsFromTheirCreation) {
    struct CREATION_CASE {
        CDB_ATOM_BASIC_TYPE basic_type;
        CGA_ENUM_DATA_ENUM key;
        int value;
    } const cases[] = {
        {CDB_ATOM_BASIC_FRACTIONAL_PLL, CGA_ENUM_MIMIC_FBCLK_TYPE, 1},
        {CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, CGA_ENUM_X1_CLOCK_SOURCE_SEL, CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_UNUSED},
        {CDB_ATOM_BASIC_HSSI_8G_TX_PCS, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0},
        {CDB_ATOM_BASIC_HSSI_8G_RX_PCS, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0},
        {CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH, CGA_ENUM_HD_PCS8G_PIPE_INTERFACE_TOP_CTRL_PLANE_BONDING_CONSUMPTION, 0},
        {CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP, CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_NOT_CVP},
        {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0, CDB_CDR_REFCLK_SELECT_UNUSED},
        {CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CGA_ENUM_HSSI_CDR_REFCLK_SELECT_4, CDB_CDR_REFCLK_SELECT_UNUSED},
    };
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const CREATION_CASE& c : cases) {
        for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
            std::unique_ptr<CDB_ATOM_NODE> atom = make(family, c.basic_type);
            // A kind the family lacks comes back null and that family is skipped.
            if (atom == nullptr) continue;
            SCOPED_TRACE(std::to_string(family) + " " + std::to_string(c.basic_type) + " " + std::to_string(c.key));
            // The value starts at -1 so a read that writes nothing is detected.
            int value = -1;
            EXPECT_TRUE(cga->get_enum_data(atom.get(), c.key, &value));
            EXPECT_EQ(value, c.value);
            // The creation value counts as default, while the next value up does not.
            EXPECT_TRUE(atom->is_creation_default(c.key, c.value));
            EXPECT_FALSE(atom->is_creation_default(c.key, c.value + 1));
        }
    }
}

}  // namespace
