/*
 * Tests the opportunistic power-down of the transceiver supplies on named catalogue parts. The
 * parameterised test builds a part through FTK_PART_ENV and runs the operation directly. It then
 * reads each supply's per-region voltage back from the chip entry through supplies_powered_down
 * and compares the result with an expected list. On an engineering-sample part that list lacks the
 * RX buffer supply, which must then carry no voltage at all. The second test runs the whole
 * pre-fit step and checks that ftk_skip_power_down leaves every supply untouched.
 */
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/expert/ftk_opportunistic_power_down_op.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/design/design_defaults.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_expert.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The supplies the operation walks: the transceiver supplies, then the clock network.
constexpr DEV_POWER_SUPPLY_ENUM s_supplies[] = {
    DEV_POWER_SUPPLY_HSSI_RX_BUFFER, DEV_POWER_SUPPLY_HSSI_PLL,       DEV_POWER_SUPPLY_HSSI_AUX,
    DEV_POWER_SUPPLY_HSSI_DIGITAL,   DEV_POWER_SUPPLY_HSSI_TX_BUFFER, DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK,
};

// The power regions of the transceiver supplies on a part with strips on both sides.
const std::set<int> s_strip_regions = {DEV_POWER_REGION_HSSI_LEFT, DEV_POWER_REGION_HSSI_RIGHT};

// The environment of a Torvik compile on a catalogue part chosen by name, which the
// family-level compile of the harness does not offer.
class FTK_PART_ENV {
public:
    // Builds the device from the catalogue entry and makes it the current device. Only then does
    // it create the design, the facade over both, and the expert over the facade. The destructor
    // undoes these steps in reverse.
    explicit FTK_PART_ENV(const char* part_name) {
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(part_name);
        EXPECT_NE(part, nullptr) << part_name;
        m_device = catalogue_build_device(*part);
        DMGR_UTILITY::set_current_device(m_device);
        m_design = design_create_default(DEV_FAMILY_TORVIK);
        m_facade = new CMP_FACADE(m_device, m_design, "top");
        m_expert = new FITCC_EXPERT(m_facade, 0);
    }
    // The expert goes before the facade it was given. The current device is cleared before the
    // device is deleted, so the global pointer never names a freed device.
    ~FTK_PART_ENV() {
        delete m_expert;
        delete m_facade;
        DMGR_UTILITY::set_current_device(nullptr);
        delete m_design;
        delete m_device;
    }
    FTK_PART_ENV(const FTK_PART_ENV&) = delete;
    FTK_PART_ENV& operator=(const FTK_PART_ENV&) = delete;

    // The environment belongs to the expert, so the pointer is usable only while this object
    // lives.
    FITCC_ENV* env() const { return m_expert->get_env(); }

private:
    // As a member, the capture is constructed before the constructor body and destroyed after the
    // destructor body. Its lifetime therefore spans every object this class creates and deletes.
    FTK_TEST_CAPTURE m_capture;
    DEV_DEVICE* m_device = nullptr;
    DESIGN* m_design = nullptr;
    CMP_FACADE* m_facade = nullptr;
    FITCC_EXPERT* m_expert = nullptr;
};

// Supplies whose every transceiver region was set to 0 V; a supply with some region
// untouched is left out.
std::vector<DEV_POWER_SUPPLY_ENUM> supplies_powered_down(const CDB_CHIP_DB_ENTRY* chip,
                                                         const std::set<int>& regions) {
    std::vector<DEV_POWER_SUPPLY_ENUM> result;
    for (DEV_POWER_SUPPLY_ENUM supply : s_supplies) {
        bool all = true;
        // The regions are ANDed together, so a supply counts only if each region reads exactly 0.
        // For example, left at 0 and right at any other value leaves the supply out. An empty
        // region set would count every supply.
        for (int region : regions) all = all && chip->get_power_region_voltage(supply, region, 0) == 0;
        if (all) result.push_back(supply);
    }
    return result;
}

struct PART_CASE {
    const char* part;
    bool engineering_sample;
};

// gtest prints the parameter through this overload, so failure messages and test names show the
// part name.
void PrintTo(const PART_CASE& part_case, std::ostream* out) { *out << part_case.part; }

class FtkOpportunisticPowerDown : public testing::TestWithParam<PART_CASE> {};

}  // namespace

TEST_P(FtkOpportunisticPowerDown, PowersDownTheTransceiverSuppliesTheSampleAllows) {
    const PART_CASE& part_case = GetParam();
    FTK_PART_ENV part(part_case.part);
    FTK_OPPORTUNISTIC_POWER_DOWN_OP op(part.env());

    // This is checked apart from the voltages, so a wrong sample classification shows up as its
    // own failure.
    EXPECT_EQ(op.is_part_engineering_sample(), part_case.engineering_sample);
    EXPECT_TRUE(op.do_work());

    const CDB_CHIP_DB_ENTRY* chip = part.env()->get_chip_db_entry();
    std::vector<DEV_POWER_SUPPLY_ENUM> expected(std::begin(s_supplies), std::end(s_supplies));
    if (part_case.engineering_sample) {
        // This removes the RX buffer supply only because it is the first entry of s_supplies.
        // Reordering that array would remove a different supply.
        expected.erase(expected.begin());
        for (int region : s_strip_regions) {
            // An engineering sample must have no voltage recorded for the RX buffer in either
            // strip region, not merely a non-zero one.
            EXPECT_FALSE(chip->has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, region, 0));
        }
    }
    // The vectors are compared whole, so order matters too. supplies_powered_down keeps the order
    // of s_supplies.
    EXPECT_EQ(supplies_powered_down(chip, s_strip_regions), expected);
}

INSTANTIATE_TEST_SUITE_P(Devices, FtkOpportunisticPowerDown,
                         testing::Values(PART_CASE{"TRV44H", false}, PART_CASE{"TRV44H-ES", true}));

namespace {

class FtkPrefitPowerDownStep : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(FtkPrefitPowerDownStep, PowersDownUnlessSkipped) {
    const bool skip = GetParam();
    // TRV44H is the non-sample part, so without the skip setting all six supplies must be down.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, catalogue_build_device(*catalogue_find_part_by_name("TRV44H")));
    if (skip) compile.set_on("ftk_skip_power_down");
    FTK_EXPERT expert(compile.setup());

    EXPECT_TRUE(expert.fitter_preparation());

    const CDB_CHIP_DB_ENTRY* chip = compile.env()->get_chip_db_entry();
    // With skip set, the count must be zero; otherwise it must be std::size(s_supplies), which is
    // 6.
    EXPECT_EQ(supplies_powered_down(chip, s_strip_regions).size(), skip ? 0u : std::size(s_supplies));
    // Releases what fitter_preparation set up on the compile.
    expert.fitter_post_cleanup();
}

INSTANTIATE_TEST_SUITE_P(SkipPowerDown, FtkPrefitPowerDownStep, testing::Bool());
