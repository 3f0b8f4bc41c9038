// The usages an output can carry as a PHY clock: which memory-interface clock it is.
// Output port types of their own, kept apart from the port list.
#pragma once

#include "host/cdb/cdb_port_types.h"

constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_DQS = static_cast<DB_OUTPUT_PORT_TYPE>(538);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_DQ = static_cast<DB_OUTPUT_PORT_TYPE>(539);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_RSC = static_cast<DB_OUTPUT_PORT_TYPE>(540);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_ADDR = static_cast<DB_OUTPUT_PORT_TYPE>(4523);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_DQ_2X = static_cast<DB_OUTPUT_PORT_TYPE>(4524);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_DQS_2X = static_cast<DB_OUTPUT_PORT_TYPE>(4526);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_PST = static_cast<DB_OUTPUT_PORT_TYPE>(4527);
constexpr DB_OUTPUT_PORT_TYPE DB_OPORT_PHYCLK_CK_2X = static_cast<DB_OUTPUT_PORT_TYPE>(4530);
