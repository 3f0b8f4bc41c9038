// The package of a device: its pins with their numbered data.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_numbered_data.h"

class DEV_PKG_INFO {
public:
    MEM_CLASS_NEW_DELETE(DEV_PKG_INFO)

    DEV_PKG_INFO() = default;
    ~DEV_PKG_INFO();
    DEV_PKG_INFO(const DEV_PKG_INFO&) = delete;
    DEV_PKG_INFO& operator=(const DEV_PKG_INFO&) = delete;

    int get_number_of_pins() const { return static_cast<int>(m_pins.size()); }

    // A pin index out of range is never valid.
    bool is_valid_pin_bool_enum(int pin, DEV_PIN_BOOL_DATA_ENUM key) const;
    bool get_pin_bool_data(int pin, DEV_PIN_BOOL_DATA_ENUM key) const;
    bool is_valid_pin_int_enum(int pin, DEV_PIN_INT_DATA_ENUM key) const;
    int get_pin_int_data(int pin, DEV_PIN_INT_DATA_ENUM key) const;
    bool is_valid_pin_string_enum(int pin, DEV_PIN_STRING_DATA_ENUM key) const;
    const std::string& get_pin_string_data(int pin, DEV_PIN_STRING_DATA_ENUM key) const;
    bool is_valid_pin_vec_int_enum(int pin, DEV_PIN_VEC_INT_DATA_ENUM key) const;
    const DEV_INT_VECTOR& get_pin_vec_int_data(int pin, DEV_PIN_VEC_INT_DATA_ENUM key) const;

    // For the builder of the device: a new pin's index.
    int add_pin();
    DEV_NUMBERED_DATA& edit_pin_data(int pin);

private:
    const DEV_NUMBERED_DATA* pin_data(int pin) const;
    const DEV_NUMBERED_DATA& existing_pin_data(int pin) const;

    DEV_VECTOR<DEV_NUMBERED_DATA*> m_pins;
};
