// SPDX-License-Identifier: MIT
// Test data made in a few words: runs of a byte, numbered lines, random DOS
// text, files, and bytes shown so that a failure message can be read.
#ifndef TAZBEL_TESTS_TEST_TEXT_HPP
#define TAZBEL_TESTS_TEST_TEXT_HPP

#include <stddef.h>

#include <algorithm>
#include <fstream>
#include <random>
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

// Random DOS text of at least size bytes, of the stretches that mean
// something to the line read: short lines, LF and CR LF, numbered so that a
// candidate miscounted reads differently, one at a time and in runs as long
// as the counting pass's batches; lines near and past the 499-byte limit;
// runs of CRs, short and long; marks (mark: the mark, or a byte and the
// mark, which seldom ends the data); NULs and 0xFF bytes; and text up to a
// block border, give or take a byte, where marks and CRs matter most.
inline std::string random_dos_text(
    std::mt19937& random, size_t size, const std::string& mark = "\x1A")
{
    auto number = [&random](size_t low, size_t high) {
        return std::uniform_int_distribution<size_t>(low, high)(random);
    };
    std::string text;
    auto short_line = [&](int k) {
        text += "n" + std::to_string(k) + repeat('s', number(0, 60)) + (k % 3 ? "\n" : "\r\n");
    };
    for (int k = 0; text.size() < size; ++k) {
        switch (number(0, 19)) {
        case 0:
        case 1:
            text += "L" + std::to_string(k) + repeat('l', number(400, 1600)) + "\n";
            break;
        case 2:
            text += repeat('x', number(1, 600)); // no LF
            break;
        case 3:
        case 4:
            text += repeat('\r', number(1, 3));
            break;
        case 5:
            text += repeat('\r', number(1, 600));
            break;
        case 6:
            text += mark;
            break;
        case 7:
            text += std::string("z\0\xFF", 3) + std::to_string(k);
            break;
        case 8:
            text += "\r\n";
            break;
        case 9:
            text.resize(text.size() + block_size - text.size() % block_size - number(0, 2), 'b');
            break;
        case 10:
            for (size_t end = text.size() + number(1, 40000); text.size() < std::min(end, size);)
                short_line(k++);
            break;
        default:
            short_line(k);
            break;
        }
    }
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
