// Dralen and Mirtel LVDS channels for design-stage tests: PLLs with their LVDS and DPA
// outputs, LVDS pins, FIFOs and receivers, and queries of the cells they become.
#pragma once

#include <string>

#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

// A PLL whose counter feeds a PLL LVDS output, and its DPA output.
struct FTK_TEST_LVDS_PLL {
    CDB_ATOM_NODE* lvds_out = nullptr;
    CDB_ATOM_NODE* dpa_out = nullptr;
};

// A PLL on the reference pin "<name>_ref", whose standard the caller gives.
struct FTK_TEST_LVDS_REFERENCE_PLL {
    CDB_ATOM_NODE* pad;
    CDB_ATOM_NODE* pll;
};

inline FTK_TEST_LVDS_REFERENCE_PLL ftk_test_lvds_add_reference_pll(DESIGN_BUILDER& b, const std::string& name) {
    FTK_TEST_LVDS_REFERENCE_PLL r;
    r.pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "_ref").c_str());
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "_ref~input").c_str());
    b.connect(r.pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    r.pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, name.c_str());
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, r.pll, DB_IPORT_REFCLK);
    b.output(r.pll, DB_OPORT_FBCLK);
    b.set_enum(r.pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
    return r;
}

inline FTK_TEST_LVDS_PLL ftk_test_lvds_add_pll(DESIGN_BUILDER& b, const std::string& name, bool with_dpa_out) {
    const FTK_TEST_LVDS_REFERENCE_PLL reference = ftk_test_lvds_add_reference_pll(b, name);
    b.set_enum(reference.pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* pll = reference.pll;
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, (name + "~fast").c_str());
    b.connect(pll, DB_OPORT_VCOPH, counter, DB_IPORT_VCOPH0);
    FTK_TEST_LVDS_PLL p;
    p.lvds_out = b.add_atom(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, (name + "~lvds").c_str());
    b.connect(counter, DB_OPORT_DIVCLK, 0, p.lvds_out, DB_IPORT_LVDS_COUNTER_IN, 0);
    b.output(p.lvds_out, DB_OPORT_LOADEN);
    if (with_dpa_out) {
        p.dpa_out = b.add_atom(CDB_ATOM_BASIC_PLL_DPA_OUTPUT, (name + "~dpa").c_str());
        b.connect(pll, DB_OPORT_VCOPH, p.dpa_out, DB_IPORT_DPA_VCOPH);
        b.output(p.dpa_out, DB_OPORT_PHOUT);
    }
    return p;
}

// An input pin of the standard, differential with its negative pad, and its buffer.
inline CDB_ATOM_NODE* ftk_test_lvds_add_input(DESIGN_BUILDER& b, const std::string& name, bool differential) {
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "~input").c_str());
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.set_enum(pad, CGA_ENUM_IO_STANDARD, differential ? DEV_IO_STANDARD_LVDS : DEV_IO_STANDARD_SSTL_15);
    if (differential) {
        CDB_ATOM_NODE* neg = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "(n)").c_str());
        b.connect(neg, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
        b.set_enum(neg, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVDS);
    }
    return ibuf;
}

// A differential output pin pair and the buffer (or pseudo-differential splitter) whose
// data input the returned atom and port name.
inline CDB_ATOM_NODE* ftk_test_lvds_add_output(DESIGN_BUILDER& b, const std::string& name, bool pseudo) {
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "~output").c_str());
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    CDB_ATOM_NODE* neg = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "(n)").c_str());
    for (CDB_ATOM_NODE* p : {pad, neg}) b.set_enum(p, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVDS);
    if (!pseudo) {
        b.connect(obuf, DB_OPORT_BUFFER_OUT_BAR, neg, DB_IPORT_PAD_IN);
        return obuf;
    }
    CDB_ATOM_NODE* splitter = b.add_atom(CDB_PSEUDO_DIFF_OUT_ENUM, (name + "~splitter").c_str());
    CDB_ATOM_NODE* neg_obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "(n)~output").c_str());
    b.connect(splitter, DB_OPORT_BUFFER_OUT, obuf, DB_IPORT_BUFFER_IN);
    b.connect(splitter, DB_OPORT_BUFFER_OUT_BAR, neg_obuf, DB_IPORT_BUFFER_IN);
    b.connect(neg_obuf, DB_OPORT_BUFFER_OUT, neg, DB_IPORT_PAD_IN);
    return splitter;
}

inline CDB_ATOM_NODE* ftk_test_lvds_add_fifo(DESIGN_BUILDER& b, const std::string& name, int mode) {
    CDB_ATOM_NODE* fifo = b.add_atom(CDB_ATOM_BASIC_IR_FIFO_USERDES, name.c_str());
    b.set_enum(fifo, CGA_ENUM_A_RB_FIFO_MODE, mode);
    return fifo;
}

// A Dralen receiver: pin, buffer, DPA, BSLIP FIFO and DESER FIFO into the core.
struct FTK_TEST_LVDS_DR_RX {
    CDB_ATOM_NODE* ibuf;
    CDB_ATOM_NODE* dpa;
    CDB_ATOM_NODE* bslip;
    CDB_ATOM_NODE* deser;
};

inline FTK_TEST_LVDS_DR_RX ftk_test_lvds_add_dr_rx(DESIGN_BUILDER& b, const std::string& name, bool differential, int deser_source_mode = 2) {
    FTK_TEST_LVDS_DR_RX rx;
    rx.ibuf = ftk_test_lvds_add_input(b, name, differential);
    rx.dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, (name + "~dpa").c_str());
    b.connect(rx.ibuf, DB_OPORT_BUFFER_OUT, rx.dpa, DB_IPORT_DPA_DATAIN);
    rx.bslip = ftk_test_lvds_add_fifo(b, name + "~bslip", deser_source_mode);
    b.connect(rx.dpa, DB_OPORT_ULVDSIN, rx.bslip, DB_IPORT_DINFIFORX);
    rx.deser = ftk_test_lvds_add_fifo(b, name + "~deser", 3);
    b.connect(rx.bslip, DB_OPORT_BSLIPOUT, rx.deser, DB_IPORT_BSLIPIN);
    b.output(rx.deser, DB_OPORT_DATAOUT);
    return rx;
}

// The parameters a compiled design's SERDES DPA atom carries, by its mode (0 transmitter,
// 1 receiver); a transmitter's own bools 49 to 51 and ints 96, 402 to 404 differ from a
// receiver's (true and key + 1000 against false and 0), so that a copy shows.
inline void ftk_test_lvds_set_dpa_parameters(DESIGN_BUILDER& b, CDB_ATOM_NODE* dpa, int mode) {
    b.set_enum(dpa, CGA_ENUM_SERDES_DPA_MODE, mode);
    b.set_enum(dpa, CGA_ENUM_DPA_TEST_SELECT_MODE, 1);
    for (int key : {43, 560, 561, 562, 563, 564}) b.set_bool(dpa, static_cast<CGA_BOOL_DATA_ENUM>(key), key % 2 == 0);
    const bool tx = mode == 0;
    for (int key : {49, 50, 51}) b.set_bool(dpa, static_cast<CGA_BOOL_DATA_ENUM>(key), tx);
    for (int key : {96, 402, 403, 404}) b.set_int(dpa, static_cast<CGA_INT_DATA_ENUM>(key), tx ? key + 1000 : 0);
}

// A Dralen transmitter: SER FIFO, DPA clocked by the PLL, and an output pair, true or
// pseudo-differential.
struct FTK_TEST_LVDS_DR_TX {
    CDB_ATOM_NODE* ser;
    CDB_ATOM_NODE* dpa;
    CDB_ATOM_NODE* buffer;
};

inline FTK_TEST_LVDS_DR_TX ftk_test_lvds_add_dr_tx(DESIGN_BUILDER& b, const std::string& name,
                                                   const FTK_TEST_LVDS_PLL& pll, bool pseudo) {
    FTK_TEST_LVDS_DR_TX tx;
    tx.ser = ftk_test_lvds_add_fifo(b, name + "~ser", 4);
    tx.dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, (name + "~dpa").c_str());
    ftk_test_lvds_set_dpa_parameters(b, tx.dpa, 0);
    b.connect(tx.ser, DB_OPORT_TXOUT, tx.dpa, DB_IPORT_DPA_ULVDSOUT);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, tx.dpa, DB_IPORT_DPA_TX_FCLK);
    b.connect(pll.lvds_out, DB_OPORT_LOADEN, tx.dpa, DB_IPORT_DPA_TX_LOADEN);
    tx.buffer = ftk_test_lvds_add_output(b, name, pseudo);
    b.connect(tx.dpa, DB_OPORT_DPA_TXOUT, tx.buffer, pseudo ? DB_IPORT_IBUF_IN : DB_IPORT_BUFFER_IN);
    return tx;
}

// Mirtel channels on one PLL without a DPA output: a receiver "rx0" straight from its
// buffer into BSLIP and DESER FIFOs, and a serialiser on the pseudo-differential
// transmitter "tx0"; the PLL LVDS output clocks every FIFO.
struct FTK_TEST_LVDS_MT_CHANNELS {
    CDB_ATOM_NODE* ibuf;
    CDB_ATOM_NODE* bslip;
    CDB_ATOM_NODE* deser;
    CDB_ATOM_NODE* ser;
    CDB_ATOM_NODE* splitter;
};

inline FTK_TEST_LVDS_MT_CHANNELS ftk_test_lvds_add_mt_channels(DESIGN_BUILDER& b) {
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", false);
    FTK_TEST_LVDS_MT_CHANNELS c;
    c.ibuf = ftk_test_lvds_add_input(b, "rx0", true);
    c.bslip = ftk_test_lvds_add_fifo(b, "rx0~bslip", 2);
    b.connect(c.ibuf, DB_OPORT_BUFFER_OUT, c.bslip, DB_IPORT_DINFIFORX);
    c.deser = ftk_test_lvds_add_fifo(b, "rx0~deser", 3);
    b.connect(c.bslip, DB_OPORT_BSLIPOUT, c.deser, DB_IPORT_BSLIPIN);
    b.output(c.deser, DB_OPORT_DATAOUT);
    c.ser = ftk_test_lvds_add_fifo(b, "tx0~ser", 4);
    c.splitter = ftk_test_lvds_add_output(b, "tx0", true);
    b.connect(c.ser, DB_OPORT_TXOUT, c.splitter, DB_IPORT_IBUF_IN);
    for (CDB_ATOM_NODE* fifo : {c.bslip, c.deser, c.ser})
        b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, fifo, DB_IPORT_FIFO_WRITECLK);
    return c;
}

inline FPP_CELL* ftk_test_lvds_cell(const FPP_DESIGN* design, const CDB_ATOM_NODE* atom) {
    return design->get_cell_by_payload(atom->get_id());
}

inline FPP_CELL* ftk_test_lvds_named(const FPP_DESIGN* design, const std::string& name) {
    FPP_CELL* found = nullptr;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL))
        if (cell->name() == name) found = cell;
    return found;
}

inline int ftk_test_lvds_requirements(const FPP_CELL* cell, const char* name) {
    int count = 0;
    for (const FPP_REQUIREMENT& r : cell->requirements())
        if (r.name() == ftk_symbol(name) && r.value() == FPP_NULL && r.amount() == 1 && r.kind() == 0) ++count;
    return count;
}

inline FPP_CELL* ftk_test_lvds_cluster_of(const FPP_DESIGN* design, const CDB_ATOM_NODE* buffer) {
    return ftk_test_lvds_cell(design, buffer)->ancestor(ftk_symbol("IO_CLUSTER"));
}

