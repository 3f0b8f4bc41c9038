// Powers down the transceiver supplies of a design that leaves them unused.
#pragma once

#include "host/cut/cut_enums.h"
#include "host/mem/mem.h"

class FITCC_ENV;

class FTK_OPPORTUNISTIC_POWER_DOWN_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_OPPORTUNISTIC_POWER_DOWN_OP)

    explicit FTK_OPPORTUNISTIC_POWER_DOWN_OP(FITCC_ENV* env);
    ~FTK_OPPORTUNISTIC_POWER_DOWN_OP();
    FTK_OPPORTUNISTIC_POWER_DOWN_OP(const FTK_OPPORTUNISTIC_POWER_DOWN_OP&) = delete;
    FTK_OPPORTUNISTIC_POWER_DOWN_OP& operator=(const FTK_OPPORTUNISTIC_POWER_DOWN_OP&) = delete;

    bool do_work();
    // Sets every power region of each supply that may be powered down to 0 V.
    bool initialize_hssi_power_supplies();
    bool is_part_engineering_sample() const;
    bool is_hssi_power_valid_for_power_down(DEV_POWER_SUPPLY_ENUM supply, bool engineering_sample) const;

private:
    FITCC_ENV* m_env;
    DEV_POWER_SUPPLY_ENUM* m_hssi_power_supplies;
    unsigned m_num_hssi_power_supplies;
};
