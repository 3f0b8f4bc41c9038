// Slots that own the object they point to.
#pragma once

// Hands `slot` the object `value` (null allowed), deleting the one it held unless it is
// that same object.
template <typename T>
void gen_replace_owned(T*& slot, T* value) {
    if (value == slot) return;
    delete slot;
    slot = value;
}
