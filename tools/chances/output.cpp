// SPDX-License-Identifier: MIT
#include "output.hpp"

#include <string.h>

#include "core/diagnostic.hpp"

namespace tazbel::chances {

namespace {

// The longest number, 2^64 - 1, has 20 digits.
constexpr size_t longest_number = 20;

// Writes the digits of value, at least `least` of them, ending at end;
// returns where they start.
char* digits_before(char* end, uint64_t value, size_t least = 1)
{
    size_t count = 0;
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
        ++count;
    } while (value != 0 || count < least);
    return end;
}

uint64_t power_of_ten(int decimals)
{
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

constexpr const char program_name[] = "tazbel-chances";
// A diagnostic line: long enough for any reason a system gives and a
// long name.
constexpr size_t diagnostic_capacity = 1024;
// The least of a name a shortened diagnostic keeps, however long its
// reason.
constexpr size_t least_name_room = 64;

// The bytes of a well-formed UTF-8 sequence for a printable character at
// text (not a C1 control), or 0.
size_t printable_sequence(const unsigned char* text, size_t length)
{
    unsigned char lead = text[0];
    size_t size = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (size == 0 || size > length || lead > 0xF4)
        return 0;
    uint32_t point = lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (text[i] & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (point < least[size] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return 0;
    return size;
}

bool is_plain_ascii(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

// A byte the shell reads as itself, outside quotes.
bool needs_no_quotes(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
        || (byte >= '0' && byte <= '9') || strchr("%+,-./:@_", byte) != nullptr;
}

bool needs_quotes(const unsigned char* text, size_t length)
{
    if (length == 0)
        return true;
    for (size_t i = 0; i < length;) {
        if (text[i] >= 0x80) {
            size_t size = printable_sequence(text + i, length - i);
            if (size == 0)
                return true;
            i += size;
        } else if (!needs_no_quotes(text[i++])) {
            return true;
        }
    }
    return false;
}

// Text made into room bytes at most, counting what did not fit too.
class quoted_text {
public:
    quoted_text(char* out, size_t room)
        : out(out)
        , room(room)
    {
    }

    void add(char byte)
    {
        if (used < room)
            out[used] = byte;
        ++used;
    }
    void add(const char* text)
    {
        for (; *text != '\0'; ++text)
            add(*text);
    }
    size_t size() const { return used; }

private:
    char* out;
    size_t room;
    size_t used = 0;
};

// The escape of a byte that does not print, inside $'...'.
void add_escape(quoted_text& to, unsigned char byte)
{
    const char* named = nullptr;
    switch (byte) {
    case '\a':
        named = "\\a";
        break;
    case '\b':
        named = "\\b";
        break;
    case '\t':
        named = "\\t";
        break;
    case '\n':
        named = "\\n";
        break;
    case '\v':
        named = "\\v";
        break;
    case '\f':
        named = "\\f";
        break;
    case '\r':
        named = "\\r";
        break;
    default:
        break;
    }
    if (named != nullptr) {
        to.add(named);
        return;
    }
    to.add('\\');
    to.add(static_cast<char>('0' + (byte >> 6)));
    to.add(static_cast<char>('0' + ((byte >> 3) & 7)));
    to.add(static_cast<char>('0' + (byte & 7)));
}

// text as the shell would read it back: 'a b', ''$'\033''[31m', or as it
// stands where it needs no quotes.
void quote(quoted_text& to, const unsigned char* text, size_t length, bool quoted)
{
    if (!quoted) {
        for (size_t i = 0; i < length; ++i)
            to.add(static_cast<char>(text[i]));
        return;
    }
    to.add('\'');
    bool escaping = false;
    for (size_t i = 0; i < length;) {
        size_t size = text[i] >= 0x80 ? printable_sequence(text + i, length - i)
                                      : size_t{is_plain_ascii(text[i])};
        if (size == 0) {
            to.add(escaping ? "" : "'$'");
            escaping = true;
            add_escape(to, text[i++]);
            continue;
        }
        to.add(escaping ? "''" : "");
        escaping = false;
        for (; size > 0; --size, ++i) {
            if (text[i] == '\'')
                to.add("'\\''");
            else
                to.add(static_cast<char>(text[i]));
        }
    }
    to.add('\'');
}

// Where text[0, length) may be cut before `at` without splitting a UTF-8
// sequence.  A lead byte has at most three continuation bytes after it: a
// longer run of them is no character, and is cut where it stands, or a
// name of such bytes would keep nothing of its head.
size_t boundary_at_or_before(const unsigned char* text, size_t at)
{
    for (int back = 0; back < 3 && at > 0 && (text[at] & 0xC0) == 0x80; ++back)
        --at;
    return at;
}

} // namespace

size_t digits_of(uint64_t value)
{
    size_t count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

text_builder& text_builder::text(const char* part)
{
    for (; *part != '\0' && used + 1 < room; ++part)
        buffer[used++] = *part;
    buffer[used] = '\0';
    return *this;
}

text_builder& text_builder::number(uint64_t value)
{
    char digits[longest_number + 1] = {};
    return text(digits_before(digits + longest_number, value));
}

void output::text(const char* text)
{
    writer.write(text);
}

void output::text(const char* text, size_t width)
{
    for (size_t length = strlen(text); length < width; ++length)
        writer.write(" ", 1);
    output::text(text);
}

void output::number(uint64_t value, size_t width)
{
    char digits[longest_number + 1] = {};
    text(digits_before(digits + longest_number, value), width);
}

void output::decimal(uint64_t digits, int decimals, size_t width)
{
    const uint64_t scale = power_of_ten(decimals);
    char formed[2 * longest_number + 2] = {};
    char* start
        = digits_before(formed + sizeof formed - 1, digits % scale, static_cast<size_t>(decimals));
    *--start = '.';
    start = digits_before(start, digits / scale);
    output::text(start, width);
}

void output::scientific(uint64_t digits, int decimals, int64_t exponent, size_t width)
{
    char formed[3 * longest_number + 4] = {};
    char* end = formed + sizeof formed - 1;
    uint64_t size
        = exponent < 0 ? static_cast<uint64_t>(-exponent) : static_cast<uint64_t>(exponent);
    char* start = digits_before(end, size, 2);
    *--start = exponent < 0 ? '-' : '+';
    *--start = 'e';
    const uint64_t scale = power_of_ten(decimals);
    start = digits_before(start, digits % scale, static_cast<size_t>(decimals));
    *--start = '.';
    start = digits_before(start, digits / scale);
    output::text(start, width);
}

uint64_t rounded_fraction(uint64_t part, uint64_t whole, int decimals)
{
    // part * scale stays far below 2^64 for the counts of seeds this is
    // given.
    const uint64_t scale = power_of_ten(decimals);
    return (part * scale * 2 + whole) / (whole * 2);
}

void report_error(platform& system, const char* subject, const char* reason)
{
    char line[diagnostic_capacity];
    write_diagnostic(system, line, sizeof line, program_name, subject, reason);
}

void report_error_about(platform& system, const char* name, bool always_quoted, const char* reason)
{
    // The line holds the program's name, two ": ", the reason and its LF.
    const size_t fixed = strlen(program_name) + 4 + strlen(reason) + 1;
    size_t room = fixed + least_name_room < diagnostic_capacity ? diagnostic_capacity - fixed
                                                                : least_name_room;
    char subject[diagnostic_capacity + 1];
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    const size_t length = strlen(name);
    const bool quoted = always_quoted || needs_quotes(text, length);

    quoted_text whole(subject, room);
    quote(whole, text, length, quoted);
    if (whole.size() >= room) {
        // The longest head and tail, about as long as each other, whose
        // quoted forms fit with the mark between them.
        size_t low = 0, high = length;
        while (low < high) {
            size_t kept = low + (high - low + 1) / 2;
            quoted_text trial(subject, 0);
            quote(trial, text, boundary_at_or_before(text, kept / 2), quoted);
            trial.add("...");
            size_t tail = boundary_at_or_before(text, length - kept / 2);
            quote(trial, text + tail, length - tail, quoted);
            if (trial.size() < room)
                low = kept;
            else
                high = kept - 1;
        }
        quoted_text shortened(subject, room);
        quote(shortened, text, boundary_at_or_before(text, low / 2), quoted);
        shortened.add("...");
        size_t tail = boundary_at_or_before(text, length - low / 2);
        quote(shortened, text + tail, length - tail, quoted);
        subject[shortened.size()] = '\0';
    } else {
        subject[whole.size()] = '\0';
    }
    report_error(system, subject, reason);
}

int finish(platform& system, output& out, int status)
{
    if (!out.flush()) {
        report_error(system, "write error", system.error_text());
        return trouble;
    }
    return status;
}

void progress_line::start(uint64_t whole, const char* what, uint64_t scale)
{
    telling = tool.error_is_terminal();
    if (!telling)
        return;
    output_shares_the_terminal = tool.output_is_terminal();
    total = whole;
    unit = what;
    divisor = scale;
    started = last_shown = tool.milliseconds();
    step = scale;
    next_look = step;
}

void progress_line::look(uint64_t done)
{
    const uint64_t now = tool.milliseconds();
    // Look again about every tenth of a second.
    const uint64_t elapsed = now - started;
    step = elapsed > 0 ? done * 100 / elapsed + 1 : step * 2;
    next_look = done + step;
    // Work of about a second or less is not told; nor more than four
    // times a second.
    if (elapsed < 500 || now - last_shown < 250)
        return;
    uint64_t left_ms = 0;
    if (total > done && done > 0)
        left_ms = static_cast<uint64_t>(static_cast<long double>(total - done)
            * static_cast<long double>(elapsed) / static_cast<long double>(done));
    if (shown == 0 && total != 0 && left_ms < 500)
        return;
    last_shown = now;

    char line[160];
    quoted_text text(line, sizeof line - 1);
    char digits[longest_number + 1] = {};
    text.add('\r');
    text.add(program_name);
    text.add(": ");
    text.add(digits_before(digits + longest_number, done / divisor));
    if (total != 0) {
        text.add(" of ");
        text.add(digits_before(digits + longest_number, total / divisor));
    }
    text.add(" ");
    text.add(unit);
    if (total != 0) {
        text.add(", about ");
        text.add(digits_before(digits + longest_number, (left_ms + 999) / 1000));
        text.add(" s left");
    }
    // Spaces over the rest of a longer line before.
    size_t length = text.size() - 1;
    for (size_t at = length; at < shown; ++at)
        text.add(' ');
    shown = length;
    system.write_error(line, text.size());
}

void progress_line::clear()
{
    if (shown == 0)
        return;
    char line[160];
    quoted_text text(line, sizeof line);
    text.add('\r');
    for (size_t i = 0; i < shown && text.size() < sizeof line - 1; ++i)
        text.add(' ');
    text.add('\r');
    shown = 0;
    system.write_error(line, text.size());
}

void progress_line::stop()
{
    clear();
    telling = false;
    next_look = UINT64_MAX;
}

bool progress_line::write_output(const char* bytes, size_t count)
{
    if (output_shares_the_terminal)
        clear();
    return system.write_output(bytes, count);
}

bool progress_line::write_error(const char* bytes, size_t count)
{
    clear();
    return system.write_error(bytes, count);
}

} // namespace tazbel::chances
