/*
 * Sets to zero, in the chip database, the voltage of every power region fed by the transceiver
 * supplies and the transceiver clock network. The constructor fills a heap array with the
 * transceiver supplies, followed by the clock network entry. do_work walks that array once. It
 * asks the part manager whether the part is an engineering sample, so that such parts keep their
 * receiver buffers powered. The object owns the array and frees it in its destructor.
 */
#include "fitter/ftk/expert/ftk_opportunistic_power_down_op.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_voltage_util.h"
#include "host/dev/dev_part_manager.h"
#include "host/fitcc/fitcc_env.h"

namespace {

// The transceiver supplies, then the transceiver clock network.
constexpr unsigned s_num_power_supplies = FTK_HSSI_POWER_SUPPLY_COUNT + 1;

}  // namespace

FTK_OPPORTUNISTIC_POWER_DOWN_OP::FTK_OPPORTUNISTIC_POWER_DOWN_OP(FITCC_ENV* env)
    : m_env(env), m_hssi_power_supplies(nullptr), m_num_hssi_power_supplies(s_num_power_supplies) {
    static const MEM_ALLOC_SITE s_site = {MEM_SEGMENT_NAME, "DEV_POWER_SUPPLY_ENUM"};
    // The array comes from the host allocator with a tracked allocation site, so it has to be
    // released with mem_delete_wrapper, as the destructor does.
    m_hssi_power_supplies = static_cast<DEV_POWER_SUPPLY_ENUM*>(
        mem_new_array_wrapper(m_num_hssi_power_supplies * sizeof(DEV_POWER_SUPPLY_ENUM), &s_site, __FILE__));
    for (unsigned i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i) m_hssi_power_supplies[i] = FTK_HSSI_POWER_SUPPLY[i];
    m_hssi_power_supplies[FTK_HSSI_POWER_SUPPLY_COUNT] = DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK;
}

FTK_OPPORTUNISTIC_POWER_DOWN_OP::~FTK_OPPORTUNISTIC_POWER_DOWN_OP() {
    mem_delete_wrapper(m_hssi_power_supplies);
    m_hssi_power_supplies = nullptr;
}

bool FTK_OPPORTUNISTIC_POWER_DOWN_OP::do_work() {
    // The result of the initialization is not passed on; do_work always reports success.
    initialize_hssi_power_supplies();
    return true;
}

bool FTK_OPPORTUNISTIC_POWER_DOWN_OP::is_part_engineering_sample() const {
    const CDB_CHIP_DB_ENTRY* chip = m_env->get_chip_db_entry();
    FTK_IE_UNLESS(chip != NULL);
    return DEV_PART_MANAGER().test_part_trait_of(chip->get_part_enum(), DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE);
}

bool FTK_OPPORTUNISTIC_POWER_DOWN_OP::is_hssi_power_valid_for_power_down(DEV_POWER_SUPPLY_ENUM supply,
                                                                         bool engineering_sample) const {
    // The receiver buffers of engineering samples must stay powered.
    return !(engineering_sample && supply == DEV_POWER_SUPPLY_HSSI_RX_BUFFER);
}

bool FTK_OPPORTUNISTIC_POWER_DOWN_OP::initialize_hssi_power_supplies() {
    CDB_CHIP_DB_ENTRY* chip = m_env->get_chip_db_entry();
    FTK_IE_UNLESS(chip != NULL);
    // Read once before the loop, because the answer is the same for every supply.
    const bool engineering_sample = is_part_engineering_sample();
    for (unsigned i = 0; i < m_num_hssi_power_supplies; ++i) {
        const DEV_POWER_SUPPLY_ENUM power_supply = m_hssi_power_supplies[i];
        // Every entry must be a real supply; an invalid entry is an internal error, not something
        // to skip.
        FTK_IE_UNLESS(power_supply != DEV_POWER_SUPPLY_INVALID);
        if (!is_hssi_power_valid_for_power_down(power_supply, engineering_sample)) continue;
        for (int region : CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(power_supply)) {
            chip->set_power_region_voltage(power_supply, region, 0, 0);
        }
    }
    return true;
}
