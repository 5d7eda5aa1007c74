// Data files that every platform's program must print the same bytes for,
// given the same seed: the Linux, Windows and DOS process tests each run
// their program on them and compare with the reference model (or, for DOS,
// whose seed comes from its own clock, with the core on the host).
#ifndef TAZBEL_TESTS_PLATFORM_CASES_HPP
#define TAZBEL_TESTS_PLATFORM_CASES_HPP

#include <stdint.h>

#include <string>
#include <vector>

#include "test_text.hpp"

namespace tazbel::testing {

struct platform_file {
    const char* name;
    std::string data;
};

inline std::vector<platform_file> platform_files()
{
    std::string long_lines;
    for (int k = 1; k <= 12; ++k)
        long_lines += std::string(static_cast<size_t>(k) * 131, static_cast<char>('a' + k)) + "\n";
    std::string early_mark = numbered_lines(120);
    early_mark[100] = '\x1A'; // the rest of the first block is dropped
    std::string nuls;
    for (int k = 1; k <= 40; ++k)
        nuls += "line " + std::to_string(k) + std::string("\0 rest\n", 7);
    return {
        {"fifty LF lines", numbered_lines(50)},
        {"fifty CR LF lines and a mark", numbered_lines(50, "\r\n") + "\x1A"},
        {"a thousand lines, many blocks", numbered_lines(1000, "\r\n")},
        {"long lines in pieces of 499 bytes", long_lines},
        {"a mark in the first block", early_mark},
        {"NUL ends the printed line", nuls},
        {"bytes above 0x7F", "\xFF\xFE\n\x80\r\n\xE9t\xE9\n"},
    };
}

// Seeds that take the first, a middle and a late line of these files.
constexpr uint16_t platform_seeds[] = {0, 1, 7002, 12345, 65535};

} // namespace tazbel::testing

#endif
