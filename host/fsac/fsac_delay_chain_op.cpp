/*
 * Each delay-chain step is recorded under its number; the utility body only keeps the family it
 * was made for.
 */
#include "host/fsac/fsac_delay_chain_op.h"

bool FSAC_DELAY_CHAIN_OP::work(int step) { return record_step("step " + std::to_string(step)); }

FSAC_DELAY_CHAIN_UTIL_BODY::FSAC_DELAY_CHAIN_UTIL_BODY(DEV_FAMILY_ENUM family) : m_family(family) {}

FSAC_DELAY_CHAIN_UTIL_BODY::~FSAC_DELAY_CHAIN_UTIL_BODY() = default;
