// Numbered sections of a compile's project settings. The project options of the
// compiler facade are the compiler-settings section; the host keeps no other.
#pragma once

class CMP_FACADE;
class CMP_PROJECT_OPTIONS;

enum HDB_SECTION_TYPE : int {
    HDB_SECTION_COMPILER_SETTINGS = 12,
};

class HDB_SECTION {
public:
    // Null for a null facade and for a section the project does not have.
    static const CMP_PROJECT_OPTIONS* find_section(const CMP_FACADE* cmp, int section);
};
