// SPDX-License-Identifier: MIT
// libFuzzer target for the counting pass: every input is one run (see
// case_from_bytes).  The pass reads through a buffer of the program's own
// read size, split as the input says, with every kernel set this processor
// runs, and must choose as the portable pass's line read and the reference
// model do; the whole run must print, report and exit as the model says.
#include <stdint.h>
#include <stdlib.h>

#include <iostream>

#include "core/block_reader.hpp"
#include "core/tazbel.hpp"
#include "every_kernel_set.hpp"
#include "pass_runs.hpp"
#include "reference_model.hpp"

using namespace tazbel::testing;

namespace {

// The program's reads, as the build gives them to the core.
constexpr size_t read_size = TAZBEL_READ_BLOCKS * tazbel::block_size;

template <typename result>
void expect_same(const run_case& c, const char* what, const result& got, const result& expected)
{
    if (got == expected)
        return;
    std::cerr << "seed " << c.seed << ", reads of at most " << c.largest_read << ", read error at "
              << c.fail_at << ", " << c.data.size() << " bytes\n"
              << what << " " << got << "\nreference " << expected << "\n";
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    run_case c = case_from_bytes(bytes, size);
    expect_same(c, "program", program_run(c, tazbel::counting_pass()), reference_run(c));
    choice expected = by_the_model(c);
    expect_same(c, "line read", by_reading(c, read_size), expected);
    for (const tazbel::kernel_set* kernels : every_kernel_set())
        expect_same(c, kernels->name, by_counting(*kernels, c, read_size), expected);
    return 0;
}
