// String-valued parameters: the builder, the JSON round trip, copying and comparison.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/design/design_json.h"

namespace {

// Writes the design to JSON text and returns it. A failed write is only a non-fatal expectation
// failure here, so the text is returned either way and the error message is attached to the
// failure report.
std::string string_parameters_written(const DESIGN& design) {
    std::string text;
    std::string error;
    EXPECT_TRUE(design_write_json_text(design, &text, &error)) << error;
    return text;
}

}  // namespace

TEST(DesignStringParameters, MemoryFileNameSurvivesTheJsonRoundTrip) {
    DESIGN_BUILDER b("strings", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ram = b.add_atom(CDB_ATOM_BASIC_RAM, "ctrl|map_ram");
    CDB_ATOM_NODE* empty = b.add_atom(CDB_ATOM_BASIC_RAM, "ctrl|other_ram");
    // The file name has embedded double quotes, so the writer has to escape them. The check on the
    // written text below expects each quote written as a backslash and a quote.
    b.set_string(ram, CGA_STRING_MEM_INIT_FILE, "maps/channel \"map\".mif");
    b.set_string(empty, CGA_STRING_MEM_INIT_FILE, "");
    std::string value;
    EXPECT_TRUE(cga_current_interface()->get_string_data(ram, CGA_STRING_MEM_INIT_FILE, &value));
    EXPECT_EQ(value, "maps/channel \"map\".mif");
    // Only the key that was set answers with a value. Reading another key answers false.
    EXPECT_FALSE(cga_current_interface()->get_string_data(ram, static_cast<CGA_STRING_DATA_ENUM>(2), &value));
    // CGA_STRING_DATA_MAX marks the end of the key range, so a write with it is refused rather
    // than stored.
    EXPECT_FALSE(cga_current_interface()->set_string_data(ram, CGA_STRING_DATA_MAX, "x"));

    std::unique_ptr<DESIGN> built(b.take());
    const std::string text = string_parameters_written(*built);
    // String parameters are written as a "string" object keyed by the enum's number in text. The
    // raw literal shows the quotes of the value escaped in the output.
    EXPECT_NE(text.find(R"("string":{"1":"maps/channel \"map\".mif"})"), std::string::npos) << text;
    // The atom whose file name was set to an empty string still gets an entry. A set but empty
    // value is therefore written, not dropped.
    EXPECT_NE(text.find(R"("string":{"1":""})"), std::string::npos) << text;
    std::string error;
    std::unique_ptr<DESIGN> copy(design_read_json_text(text, "strings.json", &error));
    ASSERT_NE(copy, nullptr) << error;
    // Writing the read copy must reproduce the first text exactly, which checks the reader and the
    // writer against each other.
    EXPECT_EQ(string_parameters_written(*copy), text);
}

TEST(DesignStringParameters, BadStringParametersAreBadInput) {
    struct CASE {
        const char* parameters;
        const char* error;
    };
    // Each case pairs a parameters object with the exact tail of the message. The reader prefixes
    // that tail with the file name and the atom's name and index.
    const CASE cases[] = {
        {R"({"string":{"1":7}})", "field 'parameters.string.1': expected a string, found an integer"},
        {R"({"string":{"64":"a.mif"}})", "field 'parameters.string.64': unknown string parameter key (a number below 64)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.parameters);
        // A minimal one-atom design in which only the parameters object changes between cases, so
        // each error comes from the string parameters alone.
        const std::string text = std::string(R"({"format":"ftk-design","version":1,"name":"x","family":"torvik","atoms":[)") +
                                 R"({"name":"r","type":"torvik_ram_block","parameters":)" + c.parameters + "}]}";
        std::string error;
        std::unique_ptr<DESIGN> design(design_read_json_text(text, "x.json", &error));
        // Bad input gives a null design together with the message, not a partly read design.
        EXPECT_EQ(design, nullptr);
        EXPECT_EQ(error, std::string("x.json: atom 'r' (atoms[0]): ") + c.error);
    }
}
