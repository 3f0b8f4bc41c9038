/*
 * Reads and writes the control-plane bonding settings of HSSI PCS atoms from fixed tables. Each
 * FTK_HSSI_CP_BONDING_PARAM_TABLE names the enum key that holds an atom's consumption value, and
 * lists the key and value writes for master, slave, below and above. The 8G TX, 8G RX and 10G TX
 * utilities differ only in the table that their constructor passes to
 * FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL. That class's setters apply a table's writes in
 * order through cga_current_interface(), and its getters read the consumption key back, where 1
 * means master and any nonzero value means bonded. The file also defines fixed port-type bundles,
 * built by casting integers to the port enums.
 */
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"

namespace {

using CPB_WRITE = FTK_HSSI_CP_BONDING_PARAM_WRITE;

// Each master and slave array first writes the table's consumption key, so set_master(atom, true)
// followed by is_master(atom) reads 1 back, and set_master(atom, false) gives 2, which is_bonded
// counts as bonded and is_master does not.
constexpr CPB_WRITE s_cpb_8g_tx_master[] = {{CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 1},
                                        {CGA_ENUM_HSSI_8G_TX_CTRL_PLANE_BONDING_SLAVE, 0}};
constexpr CPB_WRITE s_cpb_8g_tx_slave[] = {{CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 2},
                                       {CGA_ENUM_HSSI_8G_TX_CTRL_PLANE_BONDING_SLAVE, 1}};
// Below and above write only the consumption key, so the SLAVE setting from an earlier set_master
// stays as it was; below writes the same 2 as slave.
constexpr CPB_WRITE s_cpb_8g_tx_below[] = {{CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 2}};
constexpr CPB_WRITE s_cpb_8g_tx_above[] = {{CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 3}};

// The same values as the 8G TX arrays, written under the RX keys.
constexpr CPB_WRITE s_cpb_8g_rx_master[] = {{CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 1},
                                        {CGA_ENUM_HSSI_8G_RX_CTRL_PLANE_BONDING_SLAVE, 0}};
constexpr CPB_WRITE s_cpb_8g_rx_slave[] = {{CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 2},
                                       {CGA_ENUM_HSSI_8G_RX_CTRL_PLANE_BONDING_SLAVE, 1}};
constexpr CPB_WRITE s_cpb_8g_rx_below[] = {{CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 2}};
constexpr CPB_WRITE s_cpb_8g_rx_above[] = {{CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 3}};

// Master writes consumption 1 and zeros the SLAVE, SLAVE_FIFO and DIRECTION keys.
constexpr CPB_WRITE s_cpb_10g_tx_master[] = {{CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING, 1},
                                         {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_SLAVE, 0},
                                         {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_SLAVE_FIFO, 0},
                                         {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_DIRECTION, 0}};
// Here slave and below both write consumption 3 with direction 2, while above writes 2 with
// direction 1, so only 0 and 1 mean the same through get_consumption for the 8G and 10G tables.
constexpr CPB_WRITE s_cpb_10g_tx_slave[] = {{CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING, 3},
                                        {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_SLAVE, 1},
                                        {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_SLAVE_FIFO, 1},
                                        {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_DIRECTION, 2}};
// Below and above leave SLAVE and SLAVE_FIFO untouched.
constexpr CPB_WRITE s_cpb_10g_tx_below[] = {{CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING, 3},
                                        {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_DIRECTION, 2}};
constexpr CPB_WRITE s_cpb_10g_tx_above[] = {{CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING, 2},
                                        {CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_DIRECTION, 1}};

// Fields in order: consumption key, then the master, slave, below and above writes. The key must
// match the first key that the master array writes, or is_master would read a key that set_master
// never sets.
const FTK_HSSI_CP_BONDING_PARAM_TABLE s_cpb_8g_tx_table = {CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION,
                                                           s_cpb_8g_tx_master, s_cpb_8g_tx_slave, s_cpb_8g_tx_below,
                                                           s_cpb_8g_tx_above};
const FTK_HSSI_CP_BONDING_PARAM_TABLE s_cpb_8g_rx_table = {CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION,
                                                           s_cpb_8g_rx_master, s_cpb_8g_rx_slave, s_cpb_8g_rx_below,
                                                           s_cpb_8g_rx_above};
const FTK_HSSI_CP_BONDING_PARAM_TABLE s_cpb_10g_tx_table = {CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING,
                                                            s_cpb_10g_tx_master, s_cpb_10g_tx_slave,
                                                            s_cpb_10g_tx_below, s_cpb_10g_tx_above};

// Results ignored: a write fails only for a null atom.
void ftk_hssi_cpb_apply(CDB_ATOM_NODE* atom, std::span<const CPB_WRITE> writes) {
    // cga_current_interface() is fetched for every write, and the writes go in array order.
    for (const CPB_WRITE& write : writes) cga_current_interface()->set_enum_data(atom, write.key, write.value);
}

}  // namespace

int FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL::get_consumption(const CDB_ATOM_NODE* atom) const {
    // Starts at 0, the value is_bonded treats as unbonded, in case execution continues past a
    // failed read that FTK_IE_UNLESS was handed.
    int consumption = 0;
    const bool found_consumption = cga_current_interface()->get_enum_data(atom, m_table.consumption, &consumption);
    FTK_IE_UNLESS(found_consumption);
    return consumption;
}

bool FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL::is_master(const CDB_ATOM_NODE* atom) const {
    // Only an exact 1 counts: an 8G slave (2) or a 10G slave (3) is bonded but not master.
    return get_consumption(atom) == 1;
}

bool FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL::is_bonded(const CDB_ATOM_NODE* atom) const {
    // Any nonzero consumption counts, so every master, slave, below or above table leaves the atom
    // bonded.
    return get_consumption(atom) != 0;
}

void FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL::set_consumption_above(CDB_ATOM_NODE* atom) const {
    ftk_hssi_cpb_apply(atom, m_table.above);
}

void FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL::set_consumption_below(CDB_ATOM_NODE* atom) const {
    ftk_hssi_cpb_apply(atom, m_table.below);
}

void FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL::set_master(CDB_ATOM_NODE* atom, bool master) const {
    // The master flag picks between the two arrays; neither choice clears what an earlier below or
    // above write set beyond the keys it lists.
    ftk_hssi_cpb_apply(atom, master ? m_table.master : m_table.slave);
}

// Each constructor binds one namespace-scope table, and all behaviour comes from the shared base
// methods.
FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL::FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL()
    : FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL(s_cpb_8g_tx_table) {}

FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL::FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL()
    : FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL(s_cpb_8g_rx_table) {}

FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL::FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL()
    : FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL(s_cpb_10g_tx_table) {}

namespace {
// Constexpr casts, so the bundles below are filled from constant expressions.
constexpr DB_INPUT_PORT_TYPE ftk_hssi_cpb_in(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE ftk_hssi_cpb_out(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }
}  // namespace

// The UP and DN bundles of one PCS have equal lengths: four for 8G TX, three for 10G TX and eight
// for 8G RX.
const DB_INPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[4] = {
    ftk_hssi_cpb_in(4523), ftk_hssi_cpb_in(4494), ftk_hssi_cpb_in(4531), ftk_hssi_cpb_in(4549)};
const DB_OUTPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[4] = {
    ftk_hssi_cpb_out(5597), ftk_hssi_cpb_out(5559), ftk_hssi_cpb_out(5602), ftk_hssi_cpb_out(5625)};
const DB_OUTPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[4] = {
    ftk_hssi_cpb_out(5598), ftk_hssi_cpb_out(5560), ftk_hssi_cpb_out(5603), ftk_hssi_cpb_out(5626)};
const DB_INPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[4] = {
    ftk_hssi_cpb_in(4522), ftk_hssi_cpb_in(4493), ftk_hssi_cpb_in(4530), ftk_hssi_cpb_in(4548)};
const DB_INPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[3] = {
    ftk_hssi_cpb_in(5650), ftk_hssi_cpb_in(5646), ftk_hssi_cpb_in(5648)};
const DB_OUTPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[3] = {
    ftk_hssi_cpb_out(6529), ftk_hssi_cpb_out(6525), ftk_hssi_cpb_out(6527)};
const DB_OUTPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[3] = {
    ftk_hssi_cpb_out(6534), ftk_hssi_cpb_out(6530), ftk_hssi_cpb_out(6532)};
const DB_INPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[3] = {
    ftk_hssi_cpb_in(5645), ftk_hssi_cpb_in(5641), ftk_hssi_cpb_in(5643)};
// Its first and third entries repeat the first two of the 8G TX UP input bundle, and the DN bundle
// below repeats the 8G TX DN input bundle the same way; 8G RX has input bundles only.
const DB_INPUT_PORT_TYPE FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[8] = {
    ftk_hssi_cpb_in(4523), ftk_hssi_cpb_in(4456), ftk_hssi_cpb_in(4494), ftk_hssi_cpb_in(4497),
    ftk_hssi_cpb_in(4499), ftk_hssi_cpb_in(4517), ftk_hssi_cpb_in(4507), ftk_hssi_cpb_in(4513)};
const DB_INPUT_PORT_TYPE FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[8] = {
    ftk_hssi_cpb_in(4522), ftk_hssi_cpb_in(4455), ftk_hssi_cpb_in(4493), ftk_hssi_cpb_in(4496),
    ftk_hssi_cpb_in(4498), ftk_hssi_cpb_in(4516), ftk_hssi_cpb_in(4506), ftk_hssi_cpb_in(4512)};
