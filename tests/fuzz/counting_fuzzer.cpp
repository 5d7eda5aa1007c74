// SPDX-License-Identifier: MIT
// libFuzzer target for the counting pass: every input is one run (see
// case_from_bytes).  The whole run, the counting pass reading through the
// program's own buffer as the input splits the reads, and again in place,
// in windows the input gives, with every kernel set this processor runs and
// with the best, and on the portable pass, must print, report and exit as
// the reference model says.
#include <stdint.h>
#include <stdlib.h>

#include <iostream>

#include "core/portable_pass.hpp"
#include "counting/counting_pass.hpp"
#include "every_kernel_set.hpp"
#include "reference_model.hpp"

using namespace tazbel::testing;

namespace {

void expect_as_the_model(const run_case& c, const run_outcome& reference, const char* pass,
    const tazbel::selection_pass& the_pass)
{
    run_outcome program = program_run(c, the_pass);
    if (program == reference)
        return;
    std::cerr << "seed " << c.seed << ", reads of at most " << c.largest_read << ", read error at "
              << c.fail_at << ", windows of " << c.window << ", " << c.data.size() << " bytes\n"
              << pass << " " << program << "\nreference " << reference << "\n";
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    run_case c = case_from_bytes(bytes, size);
    run_outcome reference = reference_run(c);
    for (const run_case& read : {c, in_place(c)}) {
        const bool mapped = read.window != 0;
        expect_as_the_model(
            read, reference, mapped ? "program in place" : "program", tazbel::counting_pass());
        expect_as_the_model(read, reference, "portable pass", tazbel::portable_pass());
        for (const tazbel::kernel_set* kernels : every_kernel_set())
            expect_as_the_model(read, reference, kernels->name, tazbel::counting_pass(*kernels));
    }
    return 0;
}
