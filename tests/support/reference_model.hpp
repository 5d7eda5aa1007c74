// SPDX-License-Identifier: MIT
// A second, deliberately plain account of what one run prints, written from
// the rules rather than from the program: whole strings, one block, one byte
// and one candidate at a time, no buffers to refill.  The fuzzer and the
// unit tests compare the program with it.  It calls none of the program's
// code, and is one of the three places the DOS text rules hold, which must
// agree (HACKING.md, "Three places, one set of rules").
#ifndef TAZBEL_TESTS_REFERENCE_MODEL_HPP
#define TAZBEL_TESTS_REFERENCE_MODEL_HPP

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/tazbel.hpp"
#include "memory_platform.hpp"
#include "test_text.hpp"

namespace tazbel::testing {

// One run: the file, the seed, how the system splits reads and where a read
// fails (past the end of the file: never), and whether the file is read in
// place, in windows of so many bytes (whole blocks), or read (0).
struct run_case {
    std::string data;
    uint16_t seed = 0;
    size_t largest_read = static_cast<size_t>(-1);
    size_t fail_at = static_cast<size_t>(-1);
    size_t window = 0;
};

struct run_outcome {
    std::string output;
    std::string errors;
    int status = 0;

    bool operator==(const run_outcome& other) const
    {
        return output == other.output && errors == other.errors && status == other.status;
    }
    bool operator!=(const run_outcome& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const run_outcome& outcome)
{
    return out << "{output " << quoted(outcome.output) << ", errors " << quoted(outcome.errors)
               << ", status " << outcome.status << "}";
}

// A fuzzer input: two bytes of seed, two of the largest read (0: no limit),
// two of the offset of a read error (past the file: none), then the file.
inline run_case case_from_bytes(const uint8_t* bytes, size_t size)
{
    auto take16 = [&bytes, &size] {
        unsigned value = 0;
        for (int i = 0; i < 2 && size > 0; ++i, ++bytes, --size)
            value |= unsigned{*bytes} << (8 * i);
        return value;
    };
    run_case c;
    c.seed = static_cast<uint16_t>(take16());
    unsigned read = take16();
    c.largest_read = read == 0 ? static_cast<size_t>(-1) : read;
    c.fail_at = take16();
    if (size > 0)
        c.data.assign(reinterpret_cast<const char*>(bytes), size);
    return c;
}

// The same run read in place, in windows of 1 to 2048 blocks that the
// largest read gives (no limit: 1 MiB, the size of the program's reads).
inline run_case in_place(run_case c)
{
    c.window = block_size * (c.largest_read / block_size % 2048 + 1);
    return c;
}

// The program's run with the given pass, on an in-memory system.
inline run_outcome program_run(const run_case& c, const selection_pass& pass)
{
    auto system = memory_platform::seeded(c.seed, c.data);
    system.largest_read = c.largest_read;
    system.fail_at = c.fail_at;
    system.window = c.window;
    run_outcome outcome;
    outcome.status = run(system, pass);
    outcome.output = system.output;
    outcome.errors = system.errors;
    return outcome;
}

// The candidates a file holds, in order: DOS text decoded block by block,
// cut into lines and 499-byte pieces.  failed tells whether the pass ends
// on a read error rather than at the end of the data.
struct decoded_file {
    std::vector<std::string> candidates;
    bool failed = false;
};

inline decoded_file decode(const std::string& data, size_t fail_at)
{
    const size_t block = 512;
    const size_t longest_candidate = 499;
    // A read error loses the block it falls in; the blocks before it are read.
    bool fails = fail_at <= data.size();
    size_t readable = fails ? fail_at - fail_at % block : data.size();

    decoded_file file;
    std::string pending;
    bool ended = false; // by a block with nothing before its mark
    for (size_t start = 0; start < readable && !ended; start += block) {
        std::string raw = data.substr(start, block);
        size_t mark = raw.find('\x1A');
        std::string text;
        for (char byte : raw.substr(0, mark))
            if (byte != '\r')
                text += byte;
        if (text.empty() && mark == std::string::npos)
            continue; // only CRs
        if (text.empty()) {
            // The data ends here, for this read only: a candidate in
            // progress is delivered and the next starts with the next block.
            ended = pending.empty();
            if (!ended)
                file.candidates.push_back(pending);
            pending.clear();
            continue;
        }
        for (char byte : text) {
            pending += byte;
            if (byte == '\n' || pending.size() == longest_candidate) {
                file.candidates.push_back(pending);
                pending.clear();
            }
        }
    }
    file.failed = fails && !ended;
    if (!pending.empty() && !file.failed)
        file.candidates.push_back(pending);
    return file;
}

// The generator and the rule, on their own: the index of the last candidate
// taken out of count, or count when none is (only when count is 0).
inline uint64_t last_taken(uint16_t seed, uint64_t count)
{
    uint32_t state = seed;
    uint64_t taken = count;
    for (uint64_t k = 1; k <= count; ++k) {
        state = state * 22695477u + 1u;
        uint64_t draw = (state >> 16) & 0x7FFF;
        if (k == 1 || draw * k < 32767)
            taken = k - 1;
    }
    return taken;
}

// A string as the program writes it: up to its first NUL, LF as CR LF.
inline std::string as_written(const std::string& text)
{
    std::string written;
    for (char byte : text.substr(0, text.find('\0'))) {
        if (byte == '\n')
            written += '\r';
        written += byte;
    }
    return written;
}

// The candidate a run chooses, as it stands in the file (empty when none is
// taken), or that the pass fails on a read error.
struct model_choice {
    bool failed;
    std::string chosen;
};

inline model_choice choice_of(const run_case& c)
{
    decoded_file file = decode(c.data, c.fail_at);
    if (file.failed)
        return {true, ""};
    uint64_t taken = last_taken(c.seed, file.candidates.size());
    return {false, taken < file.candidates.size() ? file.candidates[taken] : ""};
}

inline run_outcome reference_run(const run_case& c)
{
    model_choice choice = choice_of(c);
    run_outcome outcome;
    if (choice.failed) {
        outcome.errors = std::string("tazbel: tazbel.dat: ") + strerror(EIO) + "\n";
        outcome.status = 1;
        return outcome;
    }
    outcome.output = as_written(choice.chosen);
    return outcome;
}

} // namespace tazbel::testing

#endif
