// A file name taken apart as the host's file tools see it.
#pragma once

#include <string>

class FIO_PATH {
public:
    explicit FIO_PATH(const std::string& path) : m_path(path) {}

    // The extension of the last path component, without its point; empty when that
    // component has none (a leading point does not start one).
    std::string extension() const;
    // Drops the last component's extension, its point included.
    void no_extension();
    const std::string& fullpath() const { return m_path; }

private:
    // Position of the extension's point in m_path; npos when there is none.
    size_t extension_point() const;

    std::string m_path;
};
