// Numbered section types. The project options of the compiler facade are the
// compiler-settings section; a design's section assignments are kept by type and name.
#pragma once

class CMP_FACADE;
class CMP_PROJECT_OPTIONS;

enum HDB_SECTION_TYPE : int {
    HDB_SECTION_COMPILER_SETTINGS = 12,
    // A design's I/O bank, named as the device names it.
    HDB_SECTION_IO_BANK = 22,
};

class HDB_SECTION {
public:
    // Null for a null facade and for a section the project does not have.
    static const CMP_PROJECT_OPTIONS* find_section(const CMP_FACADE* cmp, int section);
};
