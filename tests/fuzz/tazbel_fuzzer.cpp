// SPDX-License-Identifier: MIT
// libFuzzer target: every input is one run (see case_from_bytes), and the
// program on the portable pass must print, report and exit exactly as the
// reference model says.
#include <stdint.h>
#include <stdlib.h>

#include <iostream>

#include "core/portable_pass.hpp"
#include "reference_model.hpp"

using namespace tazbel::testing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    run_case c = case_from_bytes(bytes, size);
    run_outcome program = program_run(c, tazbel::portable_pass());
    run_outcome reference = reference_run(c);
    if (program != reference) {
        std::cerr << "seed " << c.seed << ", reads of at most " << c.largest_read
                  << ", read error at " << c.fail_at << ", " << c.data.size() << " bytes\n"
                  << "program   " << program << "\nreference " << reference << "\n";
        abort();
    }
    return 0;
}
