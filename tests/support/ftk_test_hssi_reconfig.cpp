#include "tests/support/ftk_test_hssi_reconfig.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_env.h"

namespace {

// The output that names each kind of atom the trace walks through.
DB_OUTPUT_PORT_TYPE thr_main_output(const CDB_ATOM_NODE* atom) {
    if (atom->is_ff()) return DB_OPORT_Q;
    if (atom->is_ram()) return DB_OPORT_PORTADATAOUT;
    if (atom->is_hssi_snmm_interface()) return static_cast<DB_OUTPUT_PORT_TYPE>(4616);
    return DB_OPORT_COMBOUT;
}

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
    // The copies of the memory files go into the working folder's database folder.
    std::error_code ignored;
    m_previous_folder = std::filesystem::current_path(ignored);
    if (!m_folder.empty()) std::filesystem::current_path(m_folder, ignored);
}

FTK_TEST_HSSI_RECONFIG::~FTK_TEST_HSSI_RECONFIG() {
    if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
    m_fixture.reset();
    m_builder.reset();
    std::error_code ignored;
    if (!m_previous_folder.empty()) std::filesystem::current_path(m_previous_folder, ignored);
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::snmm(const std::string& name) {
    CDB_ATOM_NODE* atom = m_builder->add_atom(CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, name.c_str());
    m_builder->output(atom, thr_main_output(atom));
    m_desc.cells.push_back({name, "HSSI_SNMM_INTERFACE", true, ""});
    return atom;
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::lcell(const std::string& name) {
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
    m_builder->connect(source, thr_main_output(source), 0, destination, port, index);
}

std::string FTK_TEST_HSSI_RECONFIG::write_mem_file(const std::string& name, const std::vector<std::string>& words,
                                                   int word_size) {
    const std::filesystem::path path = m_folder / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << word_size << ' ' << words.size() << '\n';
    for (const std::string& word : words) out << word << '\n';
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path.string();
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::channel_cell(const std::string& name, CDB_ATOM_BASIC_TYPE basic_type,
                                                    const std::string& type, const std::string& parent) {
    CDB_ATOM_NODE* atom = m_builder->add_atom(basic_type, name.c_str());
    m_desc.cells.push_back({name, type, true, parent});
    return atom;
}

void FTK_TEST_HSSI_RECONFIG::cluster(const std::string& name, const std::string& type, const std::string& parent) {
    m_desc.cells.push_back({name, type, false, parent});
}

void FTK_TEST_HSSI_RECONFIG::rx_channel(const std::string& prefix) {
    cluster(prefix + "rx_ch", "HSSI_RX_CHANNEL_CLUSTER");
    CDB_ATOM_NODE* buf =
        channel_cell(prefix + "rx_buf", CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "HSSI_PMA_RX_BUF", prefix + "rx_ch");
    CDB_ATOM_NODE* pad = m_builder->add_atom(CDB_ATOM_BASIC_IO_PAD, (prefix + "rx_pin").c_str());
    CDB_ATOM_NODE* ibuf = m_builder->add_atom(CDB_ATOM_BASIC_IO_IBUF, (prefix + "rx_ibuf").c_str());
    m_builder->connect(pad, DB_OPORT_PAD_OUT, 0, ibuf, static_cast<DB_INPUT_PORT_TYPE>(9), 0);
    m_builder->connect(ibuf, DB_OPORT_BUFFER_OUT, 0, buf, static_cast<DB_INPUT_PORT_TYPE>(4459), 0);
    cdr_tx_pll(prefix, prefix + "rx_ch");
}

void FTK_TEST_HSSI_RECONFIG::tx_channel(const std::string& prefix) {
    cluster(prefix + "tx_ch", "HSSI_TX_CHANNEL_CLUSTER");
    CDB_ATOM_NODE* buf =
        channel_cell(prefix + "tx_buf", CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "HSSI_PMA_TX_BUF", prefix + "tx_ch");
    CDB_ATOM_NODE* pad = m_builder->add_atom(CDB_ATOM_BASIC_IO_PAD, (prefix + "tx_pin").c_str());
    CDB_ATOM_NODE* obuf = m_builder->add_atom(CDB_ATOM_BASIC_IO_OBUF, (prefix + "tx_obuf").c_str());
    m_builder->connect(buf, static_cast<DB_OUTPUT_PORT_TYPE>(5535), 0, obuf, DB_IPORT_BUFFER_IN, 0);
    m_builder->connect(obuf, DB_OPORT_BUFFER_OUT, 0, pad, DB_IPORT_PAD_IN, 0);
    channel_cell(prefix + "cgb", CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "HSSI_PMA_TX_CGB", prefix + "tx_ch");
}

void FTK_TEST_HSSI_RECONFIG::cdr_tx_pll(const std::string& prefix, const std::string& parent) {
    cluster(prefix + "cdr_mux", "CDR_PLL_MUX_CLUSTER", parent);
    channel_cell(prefix + "cdr_pll", CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "CDR_PLL", prefix + "cdr_mux");
    channel_cell(prefix + "refclk_mux", CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "HSSI_PMA_CDR_REFCLK_SELECT_MUX",
                 prefix + "cdr_mux");
}

void FTK_TEST_HSSI_RECONFIG::link(const std::string& snmm_name, const std::string& cell_name) {
    m_desc.links.push_back({snmm_name, SNMM_OUT, cell_name, SNMM_IN});
}

FTK_HSSI_RECONFIG_OP* FTK_TEST_HSSI_RECONFIG::start(const std::vector<std::pair<std::string, std::string>>& settings) {
    m_fixture = std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_TORVIK, m_desc, m_builder->take());
    for (const auto& setting : settings) m_fixture->compile().set_setting(setting.first.c_str(), setting.second.c_str());
    EXPECT_TRUE(m_fixture->refresh());
    FTK_HSSI_RECONFIG_OP::create();
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    op->initialize(m_fixture->env());
    op->initialize_fpp_symbols();
    op->ensure_controller_group_vec();
    return op;
}

CDB_ATOM_NODE* FTK_TEST_HSSI_RECONFIG::atom(const std::string& name) const {
    return m_fixture ? m_fixture->module()->atom(name) : m_builder->atom(name.c_str());
}

unsigned FTK_TEST_HSSI_RECONFIG::id(const std::string& name) const {
    CDB_ATOM_NODE* found = atom(name);
    EXPECT_NE(found, nullptr) << name;
    return found ? found->get_id() : ~0u;
}
