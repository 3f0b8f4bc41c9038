// The master, bonded and consumption parameters of a control-plane bonded PCS atom.
// Consumption: 0 not bonded, 1 master, 2 slave below its master, 3 slave above it.
#pragma once

#include <span>

#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;

// One parameter write.
struct FTK_HSSI_CP_BONDING_PARAM_WRITE {
    CGA_ENUM_DATA_ENUM key;
    int value;
};

// What one PCS kind reads and writes, each list in the order of the writes.
struct FTK_HSSI_CP_BONDING_PARAM_TABLE {
    CGA_ENUM_DATA_ENUM consumption;
    std::span<const FTK_HSSI_CP_BONDING_PARAM_WRITE> master;
    std::span<const FTK_HSSI_CP_BONDING_PARAM_WRITE> slave;
    std::span<const FTK_HSSI_CP_BONDING_PARAM_WRITE> below;
    std::span<const FTK_HSSI_CP_BONDING_PARAM_WRITE> above;
};

class FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL)

    virtual ~FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL() = default;
    virtual bool is_master(const CDB_ATOM_NODE* atom) const = 0;
    virtual bool is_bonded(const CDB_ATOM_NODE* atom) const = 0;
    virtual void set_consumption_above(CDB_ATOM_NODE* atom) const = 0;
    virtual void set_consumption_below(CDB_ATOM_NODE* atom) const = 0;
    virtual void set_master(CDB_ATOM_NODE* atom, bool master) const = 0;
};

// The three PCS kinds differ only in their table.
class FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL : public FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL {
public:
    explicit FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL(const FTK_HSSI_CP_BONDING_PARAM_TABLE& table)
        : m_table(table) {}
    bool is_master(const CDB_ATOM_NODE* atom) const override;
    bool is_bonded(const CDB_ATOM_NODE* atom) const override;
    void set_consumption_above(CDB_ATOM_NODE* atom) const override;
    void set_consumption_below(CDB_ATOM_NODE* atom) const override;
    void set_master(CDB_ATOM_NODE* atom, bool master) const override;

private:
    int get_consumption(const CDB_ATOM_NODE* atom) const;

    const FTK_HSSI_CP_BONDING_PARAM_TABLE& m_table;
};

class FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL : public FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL {
public:
    FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL();
};

class FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL : public FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL {
public:
    FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL();
};

class FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL : public FTK_HSSI_TABLE_CTRL_PLANE_BONDING_PARAM_UTIL {
public:
    FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL();
};

// The control-plane bonding port bundles: top ports face the channel above, bottom ports
// the channel below; each port is used over its full width.
extern const DB_INPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[4];
extern const DB_OUTPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[4];
extern const DB_OUTPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[4];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[4];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[3];
extern const DB_OUTPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[3];
extern const DB_OUTPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[3];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[3];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[8];
extern const DB_INPUT_PORT_TYPE FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[8];
