// SPDX-License-Identifier: MIT
// Writes the corpus files of the block shapes (test_blocks.hpp) into the
// folder named, so that the fuzzer starts from every boundary of the
// counting pass: block-<shape> for each shape, and block-long-lines.  Each
// is a fuzzer input (case_from_bytes): a seed that takes one of the last
// candidates, so that a candidate miscounted anywhere before shows, no
// limit on reads, no read error, then the file.
#include <stdint.h>

#include <iostream>
#include <string>

#include "reference_model.hpp"
#include "test_blocks.hpp"
#include "test_text.hpp"

using namespace tazbel::testing;

namespace {

std::string fuzzer_input(const std::string& data)
{
    // The read error's offset is two bytes: past a file this short, none.
    const unsigned no_error = 0xFFFF;
    if (data.size() >= no_error)
        return "";
    uint64_t candidates = decode(data, no_error).candidates.size();
    for (unsigned seed = 1; seed <= 0xFFFF; ++seed)
        if (last_taken(static_cast<uint16_t>(seed), candidates) + candidates / 20 >= candidates) {
            const char head[] = {static_cast<char>(seed & 0xFF), static_cast<char>(seed >> 8), 0, 0,
                static_cast<char>(no_error & 0xFF), static_cast<char>(no_error >> 8)};
            return std::string(head, sizeof head) + data;
        }
    return "";
}

bool write_input(const std::string& folder, const std::string& name, const std::string& data)
{
    std::string input = fuzzer_input(data);
    if (input.empty()) {
        std::cerr << "write_block_shapes: " << name << ": no input for the fuzzer\n";
        return false;
    }
    write_file(folder + "/" + name, input);
    return true;
}

} // namespace

int main(int count, char** arguments)
{
    if (count != 2) {
        std::cerr << "usage: write_block_shapes folder\n";
        return 2;
    }
    bool written = write_input(arguments[1], "block-long-lines", long_lines_file());
    for (const block_shape& shape : boundary_shapes())
        written &= write_input(arguments[1], "block-" + shape.name, shape_file(shape));
    return written ? 0 : 1;
}
