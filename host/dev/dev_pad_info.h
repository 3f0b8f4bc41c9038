// Pads of a device: the pad table with its banks, the pads with their numbered data and
// the I/O standards each pad supports.
#pragma once

#include <string>
#include <unordered_map>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_numbered_data.h"

class DEV_IO_STANDARD_DESC {
public:
    MEM_CLASS_NEW_DELETE(DEV_IO_STANDARD_DESC)

    DEV_IO_STANDARD_DESC(DEV_IO_STANDARD_ENUM standard, const std::string& name) : m_standard(standard), m_name(name) {}

    DEV_IO_STANDARD_ENUM get_io_standard() const { return m_standard; }
    const std::string& get_name() const { return m_name; }
    // The standard's I/O supply voltage; a separate voltage of the I/O circuits where
    // they differ from it; the reference voltage of a voltage-referenced standard.
    // DEV_VOLTAGE_INVALID where the standard has none.
    DEV_VOLTAGE_ENUM get_voltage_enum() const { return m_voltage; }
    DEV_VOLTAGE_ENUM get_vio_voltage_enum() const { return m_vio_voltage; }
    DEV_VOLTAGE_ENUM get_vref_voltage_enum() const { return m_vref_voltage; }
    void set_voltages(DEV_VOLTAGE_ENUM voltage, DEV_VOLTAGE_ENUM vio_voltage, DEV_VOLTAGE_ENUM vref_voltage) {
        m_voltage = voltage;
        m_vio_voltage = vio_voltage;
        m_vref_voltage = vref_voltage;
    }
    bool is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM key) const { return m_data.is_valid_bool(key); }
    bool get_bool_data(DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM key) const { return m_data.get_bool(key); }

    DEV_NUMBERED_DATA& edit_data() { return m_data; }

private:
    DEV_IO_STANDARD_ENUM m_standard;
    std::string m_name;
    DEV_VOLTAGE_ENUM m_voltage = DEV_VOLTAGE_INVALID;
    DEV_VOLTAGE_ENUM m_vio_voltage = DEV_VOLTAGE_INVALID;
    DEV_VOLTAGE_ENUM m_vref_voltage = DEV_VOLTAGE_INVALID;
    DEV_NUMBERED_DATA m_data;
};

using DEV_IO_STANDARD_DESC_VECTOR = DEV_VECTOR<DEV_IO_STANDARD_DESC*>;

class DEV_PAD {
public:
    MEM_CLASS_NEW_DELETE(DEV_PAD)

    explicit DEV_PAD(int id) : m_id(id) {}

    int get_id() const { return m_id; }

    bool is_valid_bool_enum(DEV_PAD_BOOL_DATA_ENUM key) const { return m_data.is_valid_bool(key); }
    bool get_bool_data(DEV_PAD_BOOL_DATA_ENUM key) const { return m_data.get_bool(key); }
    bool is_valid_int_enum(DEV_PAD_INT_DATA_ENUM key) const { return m_data.is_valid_int(key); }
    int get_int_data(DEV_PAD_INT_DATA_ENUM key) const { return m_data.get_int(key); }
    bool is_valid_string_enum(DEV_PAD_STRING_DATA_ENUM key) const { return m_data.is_valid_string(key); }
    const std::string& get_string_data(DEV_PAD_STRING_DATA_ENUM key) const { return m_data.get_string(key); }

    // The standards the pad supports, in the order the device lists them.
    const DEV_IO_STANDARD_DESC_VECTOR& get_io_standard_descs() const { return m_io_standard_descs; }

    DEV_NUMBERED_DATA& edit_data() { return m_data; }
    void add_io_standard_desc(DEV_IO_STANDARD_DESC* desc) { m_io_standard_descs.push_back(desc); }

private:
    int m_id;
    DEV_NUMBERED_DATA m_data;
    DEV_IO_STANDARD_DESC_VECTOR m_io_standard_descs;
};

class DEV_PAD_INFO {
public:
    MEM_CLASS_NEW_DELETE(DEV_PAD_INFO)

    DEV_PAD_INFO() = default;
    ~DEV_PAD_INFO();
    DEV_PAD_INFO(const DEV_PAD_INFO&) = delete;
    DEV_PAD_INFO& operator=(const DEV_PAD_INFO&) = delete;

    int get_number_of_pads() const { return static_cast<int>(m_pads.size()); }
    // Null for an index without a pad.
    DEV_PAD* get_pad(int index) const;
    // The pad whose block is `gid`; null when the GID is no pad's.
    DEV_PAD* get_pad_by_global_id(DEV_GLOBAL_ID gid) const;
    int get_pad_id_by_global_id(DEV_GLOBAL_ID gid) const;
    // The GID of the pad's block; DEV_ILLEGAL_GLOBAL_ID for a pad without one.
    DEV_GLOBAL_ID get_global_id_of_pad(int pad_id) const;

    bool is_valid_int_enum(DEV_PAD_INFO_INT_DATA_ENUM key) const { return m_data.is_valid_int(key); }
    int get_int_data(DEV_PAD_INFO_INT_DATA_ENUM key) const { return m_data.get_int(key); }
    bool is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_DATA_ENUM key) const {
        return m_data.is_valid_vec_string(key);
    }
    const DEV_STRING_VECTOR& get_vec_string_data(DEV_PAD_INFO_VEC_STRING_DATA_ENUM key) const {
        return m_data.get_vec_string(key);
    }

    // The device's own description of a standard; null when the device lacks it.
    DEV_IO_STANDARD_DESC* get_default_desc_for_io_standard(DEV_IO_STANDARD_ENUM standard) const;

    // For the builder of the device. A pad's id is its index.
    DEV_PAD* add_pad();
    // Records the pad's block as its integer datum DEV_PAD_INT_ELEMENT_GLOBAL_ID.
    void set_pad_global_id(DEV_PAD* pad, DEV_GLOBAL_ID gid);
    DEV_IO_STANDARD_DESC* add_io_standard_desc(DEV_IO_STANDARD_ENUM standard, const std::string& name);
    DEV_NUMBERED_DATA& edit_data() { return m_data; }

private:
    DEV_VECTOR<DEV_PAD*> m_pads;
    // Both ways, hashed and by pad id: the placer's callbacks ask on every move.
    std::unordered_map<DEV_GLOBAL_ID, int, std::hash<DEV_GLOBAL_ID>, std::equal_to<DEV_GLOBAL_ID>,
                       MEM_STL_ALLOCATOR<std::pair<const DEV_GLOBAL_ID, int>>>
        m_pad_by_gid;
    DEV_VECTOR<DEV_GLOBAL_ID> m_gid_of_pad;
    DEV_IO_STANDARD_DESC_VECTOR m_io_standard_descs;
    DEV_NUMBERED_DATA m_data;
};
