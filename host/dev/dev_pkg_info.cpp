/*
 * Holds a package's pins as heap-allocated numbered-data records, indexed from zero in the order
 * add_pin created them and freed by the destructor. Readers go through pin_data, which returns
 * null for an index out of range. The is_valid_ queries turn that null into false, while the get_
 * accessors go through existing_pin_data and report an internal error for a missing pin, so
 * callers check validity first.
 */
#include "host/dev/dev_pkg_info.h"

DEV_PKG_INFO::~DEV_PKG_INFO() { mem_stl_delete_all_pointers(m_pins); }

const DEV_NUMBERED_DATA* DEV_PKG_INFO::pin_data(int pin) const {
    // A negative or past-the-end index gives null instead of reading outside m_pins.
    if (pin < 0 || pin >= get_number_of_pins()) return nullptr;
    return m_pins[pin];
}

const DEV_NUMBERED_DATA& DEV_PKG_INFO::existing_pin_data(int pin) const {
    const DEV_NUMBERED_DATA* data = pin_data(pin);
    // Only the get_ accessors use this, since they return a value or reference and cannot return
    // nothing.
    DEV_IE_UNLESS(data != nullptr);
    return *data;
}

bool DEV_PKG_INFO::is_valid_pin_bool_enum(int pin, DEV_PIN_BOOL_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* data = pin_data(pin);
    return data != nullptr && data->is_valid_bool(key);
}

bool DEV_PKG_INFO::get_pin_bool_data(int pin, DEV_PIN_BOOL_DATA_ENUM key) const {
    return existing_pin_data(pin).get_bool(key);
}

bool DEV_PKG_INFO::is_valid_pin_int_enum(int pin, DEV_PIN_INT_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* data = pin_data(pin);
    return data != nullptr && data->is_valid_int(key);
}

int DEV_PKG_INFO::get_pin_int_data(int pin, DEV_PIN_INT_DATA_ENUM key) const {
    return existing_pin_data(pin).get_int(key);
}

bool DEV_PKG_INFO::is_valid_pin_string_enum(int pin, DEV_PIN_STRING_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* data = pin_data(pin);
    return data != nullptr && data->is_valid_string(key);
}

const std::string& DEV_PKG_INFO::get_pin_string_data(int pin, DEV_PIN_STRING_DATA_ENUM key) const {
    return existing_pin_data(pin).get_string(key);
}

bool DEV_PKG_INFO::is_valid_pin_vec_int_enum(int pin, DEV_PIN_VEC_INT_DATA_ENUM key) const {
    const DEV_NUMBERED_DATA* data = pin_data(pin);
    return data != nullptr && data->is_valid_vec_int(key);
}

const DEV_INT_VECTOR& DEV_PKG_INFO::get_pin_vec_int_data(int pin, DEV_PIN_VEC_INT_DATA_ENUM key) const {
    return existing_pin_data(pin).get_vec_int(key);
}

int DEV_PKG_INFO::add_pin() {
    // The first pin gets index 0, the next 1, and so on.
    m_pins.push_back(new DEV_NUMBERED_DATA());
    return get_number_of_pins() - 1;
}

DEV_NUMBERED_DATA& DEV_PKG_INFO::edit_pin_data(int pin) {
    // Unlike the readers, this treats an out-of-range index as an internal error rather than
    // returning null.
    DEV_IE_UNLESS(pin >= 0 && pin < get_number_of_pins());
    return *m_pins[pin];
}
