// SPDX-License-Identifier: MIT
// tazbel: print one line picked at random from "tazbel.dat".
//
// The file is read once; every candidate may replace the one chosen so far,
// the k-th with a chance of about one in k, so no count is needed ahead.
#include "tazbel.hpp"

#include "diagnostic.hpp"
#include "line_selection.hpp"
#include "output_writer.hpp"
#include "selection_pass.hpp"
#include "text_stream.hpp"

#ifndef TAZBEL_VERSION
#error "TAZBEL_VERSION must name the program's version"
#endif

// The blocks read at a time: the build's choice (CMakeLists.txt tells why;
// the DOS program reads one, as the DOS C library did).
#ifndef TAZBEL_READ_BLOCKS
#error "TAZBEL_READ_BLOCKS must give the blocks read at a time"
#endif

namespace tazbel {

// The identification string that what(1) and strings(1) look for.
[[gnu::used]] extern const char identification[] = "@(#)tazbel " TAZBEL_VERSION;

namespace {

constexpr size_t read_buffer_size = TAZBEL_READ_BLOCKS * block_size;
// On a page boundary the kernel copies the file into the buffer page by
// page with aligned stores, measurably faster than at any other offset.
constexpr size_t page_size = 4096;
constexpr size_t read_alignment = read_buffer_size < page_size ? 16 : page_size;

// The original's only diagnostic, kept word for word, on standard output.
constexpr const char open_failure[] = "Memory fault -- core dumped\n";

char chosen[line_capacity];
// The chosen candidate and its line end, or the open failure, in one write.
char output_buffer[2 * line_capacity];
alignas(read_alignment) unsigned char data[read_buffer_size];

// 256 bytes hold every reason a system gives.
constexpr size_t diagnostic_capacity = 256;

void report_error(platform& system, const char* subject, const char* reason)
{
    char line[diagnostic_capacity];
    write_diagnostic(system, line, sizeof line, "tazbel", subject, reason);
}

int finish(platform& system, output_writer& output, int status)
{
    if (!output.flush()) {
        report_error(system, "write error", system.error_text());
        return 1;
    }
    return status;
}

} // namespace

int run(platform& system, const selection_pass& pass)
{
    output_writer output(system, output_buffer, sizeof output_buffer, line_ends::dos);
    if (!system.open_data(data_file_name)) {
        output.write(open_failure);
        return finish(system, output, 1);
    }

    uint16_t seed = seed_from(system.calendar_time(), system.process_number());
    chosen[0] = '\0';
    read_result result = pass.choose(system, seed, data, sizeof data, chosen);
    if (result == read_result::error) {
        report_error(system, data_file_name, system.error_text());
        return 1;
    }

    output.write(chosen);
    return finish(system, output, 0);
}

} // namespace tazbel
