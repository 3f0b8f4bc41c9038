/*
 * Both answers are false without a facade, otherwise whatever the facade answers.
 */
#include "host/fitcc/fitcc_eco.h"

#include "host/fitcc/cmp_facade.h"

bool FITCC_ECO::is_eco_compile() const { return m_cmp != nullptr && m_cmp->is_eco_compile(); }

bool FITCC_ECO::eco_skip_vpr() const { return m_cmp != nullptr && m_cmp->eco_skip_vpr(); }
