#include "host/fio/fio_path.h"

// Every extension question goes through this one position.
size_t FIO_PATH::extension_point() const {
    const size_t slash = m_path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t point = m_path.find_last_of('.');
    // In 'a/.rc' and 'a.b/c' the point is first in, or before, the last component, so neither has
    // an extension.
    if (point == std::string::npos || point <= start) return std::string::npos;
    return point;
}

std::string FIO_PATH::extension() const {
    const size_t point = extension_point();
    return point == std::string::npos ? std::string() : m_path.substr(point + 1);
}

void FIO_PATH::no_extension() {
    const size_t point = extension_point();
    if (point != std::string::npos) m_path.erase(point);
}
