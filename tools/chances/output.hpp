// SPDX-License-Identifier: MIT
// What tazbel-chances writes: its standard output (text, columns and every
// number it prints, formatted here alone, in the same bytes on every
// system), its diagnostics, and the progress line of long work.
#ifndef TAZBEL_TOOLS_OUTPUT_HPP
#define TAZBEL_TOOLS_OUTPUT_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/output_writer.hpp"
#include "core/platform.hpp"

namespace tazbel::chances {

// What the tool asks of the system beyond what tazbel asks of it.
class tool_system {
public:
    // Makes standard input the data file that read_data reads.
    virtual bool open_standard_input() = 0;
    // The size in bytes of the named file ("-": standard input), or 0 when
    // it has none that can be known ahead (a pipe, a terminal).
    virtual uint64_t size_of(const char* name) = 0;
    // Whether the error stream is a terminal, where a progress line shows,
    // and whether standard output is one, where it would mix with it.
    virtual bool error_is_terminal() = 0;
    virtual bool output_is_terminal() = 0;
    // Milliseconds from some fixed moment, never going back.
    virtual uint64_t milliseconds() = 0;

protected:
    ~tool_system() = default;
};

// The digits of a number in decimal.
size_t digits_of(uint64_t value);

// Text made of parts, in a buffer of room bytes: what did not fit is
// left out, and the text always ends with a NUL.
class text_builder {
public:
    text_builder(char* buffer, size_t room)
        : buffer(buffer)
        , room(room)
    {
        buffer[0] = '\0';
    }
    text_builder& text(const char* part);
    text_builder& number(uint64_t value);
    const char* c_str() const { return buffer; }

private:
    char* buffer;
    size_t room;
    size_t used = 0;
};

class output {
public:
    // Standard output, its LFs as they stand or as CR LF.
    output(platform& system, line_ends ends)
        : writer(system, buffer, sizeof buffer, ends)
    {
    }

    void text(const char* text);
    // Right-aligned in a column of width bytes.
    void text(const char* text, size_t width);
    void number(uint64_t value, size_t width = 0);
    // digits / 10^decimals with its decimals: 4922 and 4 as 0.4922.
    void decimal(uint64_t digits, int decimals, size_t width = 0);
    // digits / 10^decimals * 10^exponent, one digit before the point and
    // the exponent in at least two: 1933, 3 and -1330 as 1.933e-1330.
    void scientific(uint64_t digits, int decimals, int64_t exponent, size_t width = 0);

    // Once a write has failed, nothing more is written.
    bool failed() const { return writer.failed(); }
    // Writes out what is buffered; false if any write failed.
    bool flush() { return writer.flush(); }

private:
    char buffer[65536] = {};
    output_writer writer;
};

// part / whole in decimals, rounded to the nearest, a half up: the digits
// that output::decimal prints.
uint64_t rounded_fraction(uint64_t part, uint64_t whole, int decimals);

// A diagnostic on the error stream, "tazbel-chances: subject: reason", in
// one write so that it cannot mix with another writer's.
void report_error(platform& system, const char* subject, const char* reason);

// The same about something the user named (a file, an argument), quoted
// as the GNU tools quote it: in single quotes where the shell would need
// them (always, with always_quoted), the bytes that would not print shown
// as $'\033'; a name too long for the line is shortened in its middle,
// marked by "...", so that the reason always shows.
void report_error_about(platform& system, const char* name, bool always_quoted, const char* reason);

// The exit status of a run that wrote its output: status, or 2 with the
// reason when standard output could not be written.
int finish(platform& system, output& out, int status);

// The status of everything that went wrong: a usage error, a file that
// cannot be read, output that cannot be written.
constexpr int trouble = 2;

// A line on the error stream that tells how long work is going, for a
// terminal only and work that takes more than about a second: done, of
// total, and the time left.  It is the platform the rest of the run writes
// through: it clears itself before a diagnostic, and before standard
// output when that is a terminal too, so that the two never mix there.
class progress_line final : public platform {
public:
    progress_line(platform& system, tool_system& tool)
        : system(system)
        , tool(tool)
    {
    }

    // Starts telling work of whole units (0: not known), which `what`
    // names ("lines listed"), in units of scale ("MiB read", 1 << 20).
    void start(uint64_t whole, const char* what, uint64_t scale = 1);
    // Cheap enough to call for every unit done.
    void advance(uint64_t done)
    {
        if (done >= next_look)
            look(done);
    }
    // Clears the line, if shown, and stops telling.
    void stop();

    bool open_data(const char* name) override { return system.open_data(name); }
    long read_data(unsigned char* buffer, size_t size) override
    {
        return system.read_data(buffer, size);
    }
    in_place_result read_in_place(in_place_work& work) override
    {
        return system.read_in_place(work);
    }
    bool write_output(const char* bytes, size_t count) override;
    bool write_error(const char* bytes, size_t count) override;
    const char* error_text() override { return system.error_text(); }
    uint32_t calendar_time() override { return system.calendar_time(); }
    uint16_t process_number() override { return system.process_number(); }

private:
    void look(uint64_t done);
    void clear();

    platform& system;
    tool_system& tool;
    bool telling = false;
    bool output_shares_the_terminal = false;
    uint64_t total = 0;
    uint64_t divisor = 1;
    const char* unit = "";
    uint64_t started = 0; // milliseconds
    uint64_t next_look = UINT64_MAX; // the count at which to look at the clock again
    uint64_t step = 1;
    uint64_t last_shown = 0; // milliseconds
    size_t shown = 0; // the bytes of the line on the terminal, 0 for none
};

} // namespace tazbel::chances

#endif
