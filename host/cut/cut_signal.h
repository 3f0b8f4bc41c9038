// What an input terminal receives: the output that drives it, or the constant it is
// tied to, and whether it is inverted. Two inputs receive the same signal when these
// agree; an unused input receives nothing, which only another unused input matches.
#pragma once

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;

class CUT_SIGNAL {
public:
    // A null terminal receives nothing.
    explicit CUT_SIGNAL(const CDB_ATOM_ITERM* iterm);

    bool is_equal_to(const CUT_SIGNAL& other) const;

    // Null for a constant or nothing.
    const CDB_ATOM_OTERM* get_source() const { return m_source; }
    bool is_used() const { return m_used; }
    bool is_inverted() const { return m_inverted; }

private:
    const CDB_ATOM_OTERM* m_source = nullptr;
    bool m_used = false;
    bool m_inverted = false;
};
