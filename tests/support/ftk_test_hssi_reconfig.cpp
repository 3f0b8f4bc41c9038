/*
 * Builds a transceiver reconfiguration test in two phases. Before start(), the netlist helpers add
 * atoms through the design builder, while the periphery helpers record cells, clusters and links
 * in m_desc. start() hands both to a module fixture on a six-channel Torvik strip, places buffers,
 * PLLs and attenuators by hand, then creates and initialises the reconfiguration operation. Name
 * lookups go to the builder until start() and to the fixture's module after it. The constructor
 * makes a fresh temporary folder the working folder; the destructor leaves and removes it.
 */
#include "tests/support/ftk_test_hssi_reconfig.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

namespace {

// The output that names each kind of atom the trace walks through.
DB_OUTPUT_PORT_TYPE thr_main_output(const CDB_ATOM_NODE* atom) {
    // Picks the output that snmm() and drive() connect from: Q for registers, port-A data out for
    // RAMs, a numbered port for SNMM interfaces, and the combinational output for anything else.
    if (atom->is_ff()) return DB_OPORT_Q;
    if (atom->is_ram()) return DB_OPORT_PORTADATAOUT;
    if (atom->is_hssi_snmm_interface()) return static_cast<DB_OUTPUT_PORT_TYPE>(4616);
    return DB_OPORT_COMBOUT;
}

// mkdtemp rewrites the XXXXXX suffix in place inside pattern's buffer. On failure it records a
// non-fatal test failure and returns an empty path, which the constructor and destructor treat as
// no folder to enter or remove.
std::filesystem::path thr_make_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ftk_reconfig_XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

}  // namespace

FTK_TEST_HSSI_RECONFIG::FTK_TEST_HSSI_RECONFIG()
    : m_folder(thr_make_folder()), m_builder(std::make_unique<DESIGN_BUILDER>("reconfig", DEV_FAMILY_TORVIK)) {
    // Each test starts without an operation, as a fit does.
    if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
    // Runs even when no operation object was left, so compile-wide state from an earlier test is
    // also cleared.
    FTK_HSSI_RECONFIG_OP::reset_compile_state();
    // The copies of the memory files go into the working folder's database folder.
    std::error_code ignored;
    // Errors go to `ignored` rather than throwing; a failed query leaves the saved path empty, and
    // the destructor then skips restoring it.
    m_previous_folder = std::filesystem::current_path(ignored);
    // Relative memory-file paths resolve against this folder only when mkdtemp succeeded.
    if (!m_folder.empty()) std::filesystem::current_path(m_folder, ignored);
}

FTK_TEST_HSSI_RECONFIG::~FTK_TEST_HSSI_RECONFIG() {
    // The operation goes first because start() initialised it with the fixture's environment; the
    // fixture is reset only after that.
    if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
    m_fixture.reset();
    m_builder.reset();
    std::error_code ignored;
    // The old working folder is restored before the temporary one is removed, so the test process
    // no longer sits inside it.
    if (!m_previous_folder.empty()) std::filesystem::current_path(m_previous_folder, ignored);
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::snmm(const std::string& name) {
    // Besides the atom, records a for_atom cell of type HSSI_SNMM_INTERFACE with no parent. That
    // type is in neither placement table, so place_cells looks it up but never places it.
    CDB_ATOM_NODE* atom = m_builder->add_atom(CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, name.c_str());
    m_builder->output(atom, thr_main_output(atom));
    m_desc.cells.push_back({name, "HSSI_SNMM_INTERFACE", true, ""});
    return atom;
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::lcell(const std::string& name) {
    // Netlist only: no periphery cell is recorded, so place_cells never sees it.
    return m_builder->add_atom(CDB_ATOM_BASIC_LCELL_COMB, name.c_str());
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::ff(const std::string& name) {
    return m_builder->add_atom(CDB_ATOM_BASIC_FF, name.c_str());
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::ram(const std::string& name, const std::string& file) {
    CDB_ATOM_NODE* atom = m_builder->add_atom(CDB_ATOM_BASIC_RAM, name.c_str());
    const std::string path =
        file.empty() || std::filesystem::path(file).is_absolute() ? file : (m_folder / file).string();
    m_builder->set_string(atom, CGA_STRING_MEM_INIT_FILE, path.c_str());
    // A whole 32-bit map: one slice of its full width.
    m_builder->set_int(atom, CGA_INT_RAM_PORT_A_DATA_WIDTH, 32);
    return atom;
}

void FTK_TEST_HSSI_RECONFIG::drive(CDB_ATOM_NODE* source, CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE port,
                                   unsigned short index) {
    // Always drives from bit 0 of the source's main output.
    m_builder->connect(source, thr_main_output(source), 0, destination, port, index);
}

std::string FTK_TEST_HSSI_RECONFIG::write_mem_file(const std::string& name, const std::vector<std::string>& words,
                                                   int word_size) {
    const std::filesystem::path path = m_folder / name;
    // Truncates any existing file of the same name; binary mode keeps the newlines as written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A header of word size and word count comes first, then one word per line. Two words at the
    // default size give "32 2" followed by both words.
    out << word_size << ' ' << words.size() << '\n';
    for (const std::string& word : words) out << word << '\n';
    // A failed write only records a non-fatal failure; the path is still returned.
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path.string();
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::channel_cell(const std::string& name, CDB_ATOM_BASIC_TYPE basic_type,
                                                    const std::string& type, const std::string& parent) {
    CDB_ATOM_NODE* atom = m_builder->add_atom(basic_type, name.c_str());
    // Marked for_atom under its own name, so place_cells can find the atom through atom(name).
    m_desc.cells.push_back({name, type, true, parent});
    return atom;
}

void FTK_TEST_HSSI_RECONFIG::cluster(const std::string& name, const std::string& type, const std::string& parent) {
    // Not for_atom, so place_cells skips it; it exists only as a parent for other cells.
    m_desc.cells.push_back({name, type, false, parent});
}

void FTK_TEST_HSSI_RECONFIG::rx_channel(const std::string& prefix) {
    cluster(prefix + "rx_ch", "HSSI_RX_CHANNEL_CLUSTER");
    CDB_ATOM_NODE* buf =
        channel_cell(prefix + "rx_buf", CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "HSSI_PMA_RX_BUF", prefix + "rx_ch");
    CDB_ATOM_NODE* pad = m_builder->add_atom(CDB_ATOM_BASIC_IO_PAD, (prefix + "rx_pin").c_str());
    CDB_ATOM_NODE* ibuf = m_builder->add_atom(CDB_ATOM_BASIC_IO_IBUF, (prefix + "rx_ibuf").c_str());
    // The pin feeds the input buffer, and that buffer feeds the receive buffer; the input ports
    // are given by number.
    m_builder->connect(pad, DB_OPORT_PAD_OUT, 0, ibuf, static_cast<DB_INPUT_PORT_TYPE>(9), 0);
    m_builder->connect(ibuf, DB_OPORT_BUFFER_OUT, 0, buf, static_cast<DB_INPUT_PORT_TYPE>(4459), 0);
    // The CDR multiplexer cluster goes under this channel's cluster.
    cdr_tx_pll(prefix, prefix + "rx_ch");
}

void FTK_TEST_HSSI_RECONFIG::tx_channel(const std::string& prefix) {
    cluster(prefix + "tx_ch", "HSSI_TX_CHANNEL_CLUSTER");
    CDB_ATOM_NODE* buf =
        channel_cell(prefix + "tx_buf", CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "HSSI_PMA_TX_BUF", prefix + "tx_ch");
    CDB_ATOM_NODE* pad = m_builder->add_atom(CDB_ATOM_BASIC_IO_PAD, (prefix + "tx_pin").c_str());
    CDB_ATOM_NODE* obuf = m_builder->add_atom(CDB_ATOM_BASIC_IO_OBUF, (prefix + "tx_obuf").c_str());
    // The transmit buffer drives the output buffer, which drives the pin.
    m_builder->connect(buf, static_cast<DB_OUTPUT_PORT_TYPE>(5535), 0, obuf, DB_IPORT_BUFFER_IN, 0);
    m_builder->connect(obuf, DB_OPORT_BUFFER_OUT, 0, pad, DB_IPORT_PAD_IN, 0);
    channel_cell(prefix + "cgb", CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "HSSI_PMA_TX_CGB", prefix + "tx_ch");
}

void FTK_TEST_HSSI_RECONFIG::cdr_tx_pll(const std::string& prefix, const std::string& parent) {
    cluster(prefix + "cdr_mux", "CDR_PLL_MUX_CLUSTER", parent);
    // Only the CDR_PLL cell is in place_cells' lone table; the reference-clock multiplexer cell is
    // recorded but never placed by hand.
    channel_cell(prefix + "cdr_pll", CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "CDR_PLL", prefix + "cdr_mux");
    channel_cell(prefix + "refclk_mux", CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "HSSI_PMA_CDR_REFCLK_SELECT_MUX",
                 prefix + "cdr_mux");
}

void FTK_TEST_HSSI_RECONFIG::link(const std::string& snmm_name, const std::string& cell_name) {
    // Appended in call order; repeated links are kept.
    m_desc.links.push_back({snmm_name, SNMM_OUT, cell_name, SNMM_IN});
}

void FTK_TEST_HSSI_RECONFIG::set_pad_channel(const std::string& buffer_name, int channel) {
    // The last call for a buffer wins. The value is read only by place_cells, so it must be set
    // before start().
    m_pad_channels[buffer_name] = channel;
}

FTK_HSSI_RECONFIG_OP* FTK_TEST_HSSI_RECONFIG::start(const std::vector<std::pair<std::string, std::string>>& settings) {
    // TRV44H with one strip of six channels: transceiver pads numbered 0 to 5.
    CATALOGUE_HSSI_STRIP_LAYOUT strip;
    strip.channels = 6;
    const CATALOGUE_HSSI_STRIP_LAYOUT strips[] = {strip};
    // The device is passed to the fixture, and place_cells then takes pad global ids from it.
    DEV_DEVICE* device = catalogue_build_device(*catalogue_find_part_by_name("TRV44H"), 1, {}, strips);
    // take() hands the builder's netlist to the fixture, so later atom lookups must go through the
    // fixture's module.
    m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_TORVIK, m_desc, device, m_builder->take());
    for (const auto& setting : settings) m_fixture->compile().set_setting(setting.first.c_str(), setting.second.c_str());
    // A failed refresh is non-fatal. place_cells still runs but returns early when the fixture has
    // no periphery device or design.
    EXPECT_TRUE(m_fixture->refresh());
    place_cells(device);
    FTK_HSSI_RECONFIG_OP::create();
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    op->initialize(m_fixture->env());
    op->initialize_fpp_symbols();
    op->ensure_controller_group_vec();
    return op;
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::atom(const std::string& name) const {
    // Before start() the builder holds the atoms; after it, the fixture's module does.
    return m_fixture ? m_fixture->module()->atom(name) : m_builder->atom(name.c_str());
}

unsigned FTK_TEST_HSSI_RECONFIG::id(const std::string& name) const {
    CDB_ATOM_NODE* found = atom(name);
    EXPECT_NE(found, nullptr) << name;
    // ~0u marks a missing atom, alongside the recorded failure.
    return found ? found->get_id() : ~0u;
}

namespace {

int64_t thr_pad_info_gid(const DEV_PAD_INFO* pads, int pad_id) {
    return static_cast<int64_t>(pads->get_global_id_of_pad(pad_id));
}

// The first pad of the strip's channel; with -1, a pad of no transceiver channel.
int64_t thr_pad_gid(const DEV_DEVICE* device, int channel) {
    const DEV_PAD_INFO* pads = device->get_pad_info();
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        const bool numbered = pad->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID);
        if (channel < 0 ? !numbered : numbered && pad->get_int_data(DEV_PAD_INT_HSSI_CHANNEL_ID) == channel)
            return thr_pad_info_gid(pads, pad->get_id());
    }
    ADD_FAILURE() << "no pad of channel " << channel;
    return -1;
}

FPP_LOCATION* thr_location(FPP_DEVICE* device, const std::string& name, const std::string& type) {
    // A fresh location with one type symbol, created or reused by name.
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->set_name(name);
    location->set_types({FPP_SYMBOL::get_or_create(type.c_str())});
    return location;
}

}  // namespace

// Each for_atom cell is placed according to its type. A buffer gets its own cluster location
// holding the buffer's location and a pad location whose payload is the chosen channel's pad
// global id. A PLL or attenuator gets a lone location. Any other cell is left unplaced.
void FTK_TEST_HSSI_RECONFIG::place_cells(DEV_DEVICE* device) {
    FPP_DEVICE* fpp_device = m_fixture->device();
    FPP_DESIGN* fpp_design = m_fixture->design();
    if (fpp_device == nullptr || fpp_design == nullptr) return;
    static const std::pair<const char*, const char*> s_buffers[] = {
        {"HSSI_PMA_RX_BUF", "HSSI_RX_CHANNEL_CLUSTER"}, {"HSSI_PMA_TX_BUF", "HSSI_TX_CHANNEL_CLUSTER"}};
    static const char* const s_alone[] = {"CDR_PLL", "LC_PLL", "HSSI_PMA_TX_ATT", "HSSI_PMA_RX_ATT"};
    int next_channel = 0;
    for (const FTK_TEST_CELL& cell : m_desc.cells) {
        if (!cell.for_atom) continue;
        FPP_LOCATION* location = nullptr;
        for (const auto& [buffer, cluster_type] : s_buffers) {
            if (cell.type != buffer) continue;
            FPP_LOCATION* cluster = thr_location(fpp_device, cell.name + "_cluster_loc", cluster_type);
            location = thr_location(fpp_device, cell.name + "_loc", cell.type);
            cluster->add_child(location);
            // The receive and transmit halves of one channel ("<p>rx_buf", "<p>tx_buf") share it.
            const std::string prefix = cell.name.substr(0, cell.name.size() - std::min<size_t>(cell.name.size(), 6));
            // Defaults count prefixes in cell order, modulo 6. With prefixes "a_" and "b_" they
            // are 0 and 1, and a seventh prefix wraps to 0.
            if (m_default_channels.count(prefix) == 0) m_default_channels[prefix] = next_channel++ % 6;
            const auto given = m_pad_channels.find(cell.name);
            // An explicit channel wins, but the prefix still uses up a default number, so later
            // prefixes are unaffected.
            const int channel = given != m_pad_channels.end() ? given->second : m_default_channels[prefix];
            FPP_LOCATION* pad = thr_location(fpp_device, cell.name + "_pad_loc", "IO_PAD");
            pad->set_payload(thr_pad_gid(device, channel));
            cluster->add_child(pad);
        }
        for (const char* type : s_alone)
            if (cell.type == type) location = thr_location(fpp_device, cell.name + "_loc", cell.type);
        if (location == nullptr) continue;
        // Looks the cell up by the atom's id; the atom must exist under the cell's name.
        FPP_CELL* fpp_cell = fpp_design->get_cell_by_payload(atom(cell.name)->get_id());
        // Fails when the fixture has no cell for the atom or the cell refuses the location.
        EXPECT_TRUE(fpp_cell != nullptr && fpp_cell->place(location)) << cell.name;
    }
}
