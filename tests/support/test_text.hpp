// SPDX-License-Identifier: MIT
// Test data made in a few words: runs of a byte, numbered lines, files, and
// bytes shown so that a failure message can be read.
#ifndef TAZBEL_TESTS_TEST_TEXT_HPP
#define TAZBEL_TESTS_TEST_TEXT_HPP

#include <stddef.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/block_reader.hpp"

namespace tazbel::testing {

inline std::string repeat(char byte, size_t count)
{
    return std::string(count, byte);
}

// Text padded to a whole 512-byte block with filler.
inline std::string block(const std::string& text, char filler = '#')
{
    return text + repeat(filler, block_size - text.size() % block_size);
}

// "line 1", "line 2", ... each with line_end: distinct lines, so that a
// line miscounted picks another text.
inline std::string numbered_lines(int count, const char* line_end = "\n", int first = 1)
{
    std::string text;
    for (int k = first; k < first + count; ++k)
        text += "line " + std::to_string(k) + line_end;
    return text;
}

inline std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes in double quotes, printable ASCII as it is and the rest as \xNN.
inline std::string quoted(const std::string& bytes)
{
    const char digits[] = "0123456789abcdef";
    std::string text = "\"";
    for (unsigned char byte : bytes)
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    return text + "\"";
}

} // namespace tazbel::testing

#endif
