// The parameters the memory-interface module reads from its atoms: every atom carries
// them from its creation, so designs that leave them out fit with those values.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/design/design_mint.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_part_device.h"

namespace {

// One row per parameter: the kind of atom, whether it is a boolean (else an integer),
// the key and the value the atom is created with.
struct CREATION_VALUE {
    bool (CDB_ATOM_NODE::*kind)() const;
    bool is_bool;
    int key;
    int value;
};

constexpr CREATION_VALUE s_creation_values[] = {
    {&CDB_ATOM_NODE::is_ddio_out, true, CGA_BOOL_HALF_RATE_MODE, 0},
    {&CDB_ATOM_NODE::is_ddio_in, true, CGA_BOOL_DDIO_IN_USE_CLKN, 0},
    {&CDB_ATOM_NODE::is_clk_phase_select, true, CGA_BOOL_USE_PHASECTRLIN, 0},
    {&CDB_ATOM_NODE::is_clk_phase_select, false, CGA_INT_PHASECTRLIN_USE, 0},
};

const std::pair<DEV_FAMILY_ENUM, const char*> s_creation_parts[] = {
    {DEV_FAMILY_TORVIK, "TRV44M"}, {DEV_FAMILY_DRALEN, "DRL8M"}, {DEV_FAMILY_MIRTEL, "MRT15M"}};

}  // namespace

// The embedded interfaces set none of these by hand; they fit, and after the fit every
// atom of a row's kind still reads the row's value.
TEST(FtkModuleMintCreationValues, EmbeddedInterfacesFitOnTheValuesAtomsAreCreatedWith) {
    for (const auto& [family, part] : s_creation_parts) {
        SCOPED_TRACE(part);
        FTK_TEST_COMPILE compile(family, design_create_mint(family), ftk_test_shared_part_device(part));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        int checked = 0;
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            const CDB_ATOM_NODE* atom = *it;
            for (const CREATION_VALUE& row : s_creation_values) {
                if (!(atom->*row.kind)()) continue;
                int value = -1;
                bool flag = true;
                const bool carried =
                    row.is_bool
                        ? cga_current_interface()->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(row.key), &flag)
                        : cga_current_interface()->get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(row.key), &value);
                if (row.is_bool) value = flag ? 1 : 0;
                EXPECT_TRUE(carried) << atom->get_string_hpath() << " " << row.key;
                EXPECT_EQ(value, row.value) << atom->get_string_hpath() << " " << row.key;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}
