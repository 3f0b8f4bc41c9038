// A compile of a small I/O design with the host's I/O manager, for the I/O-standard
// and complement-pin tests: pins by name, their standards and placement on the
// catalogue device's pads.
#pragma once

#include <string>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cut/cut_atom_io.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_compile.h"

struct FTK_TEST_IO_PINS {
    FTK_TEST_IO_PINS(DESIGN* design, DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : compile(family, design) {
        FSAC_IO_MANAGER::create_manager(compile.setup());
    }
    ~FTK_TEST_IO_PINS() { FSAC_IO_MANAGER::destroy_manager(); }
    FTK_TEST_IO_PINS(const FTK_TEST_IO_PINS&) = delete;
    FTK_TEST_IO_PINS& operator=(const FTK_TEST_IO_PINS&) = delete;

    FITCC_ENV* env() const { return compile.env(); }
    CDB_ATOM_NETLIST* netlist() const { return env()->get_atom_netlist(); }
    FIOMGR_IO_MANAGER* io_manager() const { return FIOMGR_IO_MANAGER::get_manager(); }
    // Null when no atom has the name.
    CDB_ATOM_NODE* atom(const std::string& name) const {
        const HDB_INSTANCE_NAME* found = netlist()->get_name_table()->find(name.c_str());
        return found ? netlist()->find_node_by_name(found) : nullptr;
    }
    DEV_IO_STANDARD_ENUM io_std(const std::string& name) const {
        return CUT_ATOM_IO::get_atom_io_std_using_cga(atom(name));
    }
    void freeze(const std::string& name) { io_manager()->set_atom_property_change_allowed(atom(name), false); }
    // The index of the device pad of that name; -1 when there is none.
    int pad_named(const std::string& name) const {
        const DEV_PAD_INFO* pad_info = compile.device()->get_pad_info();
        for (int index = 0; index < pad_info->get_number_of_pads(); ++index)
            if (pad_info->get_pad(index)->get_string_data(DEV_PAD_STRING_NAME) == name) return index;
        return -1;
    }
    // Places the pin on the device pad of that index.
    void place(const std::string& name, int pad_index) {
        const DEV_PAD* pad = compile.device()->get_pad_info()->get_pad(pad_index);
        atom(name)->set_location_index(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    }

    FTK_TEST_COMPILE compile;
};

// Adds pad `name` with its input buffer "<name>~input".
inline CDB_ATOM_NODE* ftk_test_add_input_pin(DESIGN_BUILDER& b, const std::string& name,
                                            DEV_IO_STANDARD_ENUM io_std = DEV_IO_STANDARD_INVALID) {
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "~input").c_str());
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    if (io_std != DEV_IO_STANDARD_INVALID) b.set_enum(pad, CGA_ENUM_IO_STANDARD, io_std);
    return pad;
}

// Adds pad `name` driven by its output buffer "<name>~output".
inline CDB_ATOM_NODE* ftk_test_add_output_pin(DESIGN_BUILDER& b, const std::string& name,
                                             DEV_IO_STANDARD_ENUM io_std = DEV_IO_STANDARD_INVALID) {
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "~output").c_str());
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    if (io_std != DEV_IO_STANDARD_INVALID) b.set_enum(pad, CGA_ENUM_IO_STANDARD, io_std);
    return pad;
}
