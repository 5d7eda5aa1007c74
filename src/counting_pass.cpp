#include "counting_pass.hpp"

#include "block_scan.hpp"
#include "taken_lines.hpp"

namespace tazbel {

namespace {

unsigned count_bits(uint64_t bits)
{
    // Few bits are set where this is used; it needs no popcount instruction.
    unsigned count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// The set bits of words at bit positions [from, to).
unsigned count_bits_between(const uint64_t* words, size_t from, size_t to)
{
    unsigned count = 0;
    for (size_t position = from; position < to;) {
        size_t word = position / 64;
        size_t end = to < (word + 1) * 64 ? to : (word + 1) * 64;
        uint64_t bits = words[word] >> (position % 64);
        if (end - position < 64)
            bits &= (uint64_t{1} << (end - position)) - 1;
        count += count_bits(bits);
        position = end;
    }
    return count;
}

// Follows the line read over the decoded text: the number of lines it has
// delivered, the bytes of the line it is in, and a copy of that line when it
// is the next one taken.
class line_counter {
public:
    line_counter(uint16_t seed, char* chosen, size_t capacity)
        : taken(seed)
        , chosen(chosen)
        , limit(capacity - 1)
        , whole_line_blocks_possible(limit >= block_size - 64)
        , pieces_per_block(block_size / limit)
        , bytes_over(block_size % limit)
    {
        wanted = taken.next();
    }

    // One block of the file; false when it ends the data.
    bool block(const unsigned char* bytes, size_t size, const block_summary* summary)
    {
        if (summary != nullptr && !summary->has_mark && count_without_copying(bytes, *summary))
            return true;
        return decode(bytes, size);
    }

    // A batch of short lines counted as one; false when a line of it may
    // be taken, or when the limit is too short for its lines.
    bool whole_batch(const batch_summary& batch, size_t count)
    {
        if (limit < 2 * batch_window)
            return false;
        uint64_t lines = batch.line_feed_count;
        split_into_pieces(stored + batch.first_line_feed, lines);
        if (wanted <= delivered + lines + 1)
            return false;
        delivered += lines;
        stored = count * block_size - 1 - batch.last_line_feed;
        return true;
    }

    // Blocks with no LF, CR or mark only lengthen the line in progress,
    // which the line read delivers in pieces of limit bytes.
    void plain_blocks(const unsigned char* bytes, size_t count)
    {
        if (count == 0)
            return;
        // Each block is whole pieces and some bytes over; the bytes over of
        // a batch of blocks make at most a piece more at the usual limit,
        // so no division waits on the line before.
        uint64_t pieces = count * pieces_per_block;
        size_t over = split_into_pieces(stored + count * bytes_over, pieces);
        if (wanted > delivered + pieces + 1) {
            delivered += pieces;
            stored = over;
            return;
        }
        // The line taken next starts among them.
        constexpr block_summary plain = {};
        for (size_t b = 0; b < count; ++b, bytes += block_size)
            if (!count_without_copying(bytes, plain))
                decode(bytes, block_size);
    }

    // The end of the file: a line cut short by it is still a line.
    void end_of_file()
    {
        if (stored > 0)
            end_line();
    }

private:
    // Counts a block none of whose lines is taken; false when one may be.
    bool count_without_copying(const unsigned char* bytes, const block_summary& summary)
    {
        uint64_t lines;
        size_t left;
        if (!count_from_summary(summary, lines, left)) {
            block_masks masks;
            scan(bytes, 1, &masks);
            count_lines(masks, lines, left);
        }
        // The lines that touch this block: the one in progress, those it
        // ends and the one it leaves in progress.
        if (wanted <= delivered + lines + 1)
            return false;
        delivered += lines;
        stored = left;
        return true;
    }

    // The usual blocks, from their summary alone: one inside a long line,
    // with no LF at all, or one whose LFs each end exactly one line but the
    // first, which may end a long one.
    bool count_from_summary(const block_summary& summary, uint64_t& lines, size_t& left) const
    {
        lines = 0;
        if (summary.line_feed_count == 0) {
            if (summary.has_carriage_return)
                return false;
            left = split_into_pieces(stored + block_size, lines);
            return true;
        }
        // CRs only shorten lines, so raw lengths are safe bounds; without
        // CRs they are exact.
        size_t first = size_t{64} * summary.first_line_feed_word
            + static_cast<size_t>(__builtin_ctzll(summary.first_line_feeds));
        size_t last = size_t{64} * summary.last_line_feed_word + 63
            - static_cast<size_t>(__builtin_clzll(summary.last_line_feeds));
        if (summary.has_carriage_return) {
            if (stored + first >= limit || last < block_size - 64)
                return false;
        } else
            split_into_pieces(stored + first, lines);
        // Between the first and last LF no line reaches the limit when they
        // are close, or when an LF in the middle words leaves no gap of
        // seven words.
        if (last - first > limit && !(whole_line_blocks_possible && summary.middle_has_line_feed))
            return false;
        lines += summary.line_feed_count;
        left = block_size - 1 - last;
        if (summary.has_carriage_return)
            left -= count_bits(summary.last_carriage_returns >> (last - (block_size - 64)) >> 1);
        left = split_into_pieces(left, lines);
        return true;
    }

    // Any block without a mark, line by line: a line longer than the limit
    // is delivered in pieces of limit bytes.
    void count_lines(const block_masks& masks, uint64_t& lines, size_t& left) const
    {
        auto length_between = [&masks](size_t from, size_t to) {
            if (!masks.has_carriage_return)
                return to - from;
            return to - from - count_bits_between(masks.carriage_returns, from, to);
        };
        lines = 0;
        size_t carried = stored;
        size_t start = 0;
        for (size_t w = 0; w < words_per_block; ++w)
            for (uint64_t bits = masks.line_feeds[w]; bits != 0; bits &= bits - 1) {
                size_t end = 64 * w + static_cast<size_t>(__builtin_ctzll(bits));
                split_into_pieces(carried + length_between(start, end), lines);
                ++lines;
                carried = 0;
                start = end + 1;
            }
        left = split_into_pieces(carried + length_between(start, block_size), lines);
    }

    // Adds the whole pieces of limit bytes in length to lines and returns
    // the bytes left over.  Most lengths are below the limit.  The others
    // here are at most a piece and a block, so at the usual limit there are
    // at most two pieces, found without a branch: inside long lines where a
    // piece ends is anyone's guess, and a wrong guess costs more than the
    // comparisons.
    size_t split_into_pieces(size_t length, uint64_t& lines) const
    {
        if (length < limit)
            return length;
        if (length < 3 * limit) {
            size_t pieces = size_t{1} + size_t{length >= 2 * limit};
            lines += pieces;
            return length - pieces * limit;
        }
        for (; length >= limit; length -= limit)
            ++lines;
        return length;
    }

    // The exact decoding, byte by byte: CRs dropped, the text cut at a mark.
    bool decode(const unsigned char* bytes, size_t size)
    {
        bool kept = false;
        for (size_t i = 0; i < size; ++i) {
            char byte = static_cast<char>(bytes[i]);
            if (byte == end_of_file_mark)
                return kept || end_of_data();
            if (byte != carriage_return) {
                kept = true;
                add(byte);
            }
        }
        return true;
    }

    // A mark first in its block: a line in progress ends there and the text
    // goes on with the next block; otherwise the data ends.
    bool end_of_data()
    {
        if (stored == 0)
            return false;
        end_line();
        return true;
    }

    void add(char byte)
    {
        if (stored == 0 && delivered + 1 == wanted)
            copying = true;
        if (copying)
            chosen[stored] = byte;
        if (++stored == limit || byte == line_feed)
            end_line();
    }

    void end_line()
    {
        ++delivered;
        if (copying) {
            chosen[stored] = '\0';
            copying = false;
            wanted = taken.next();
        }
        stored = 0;
    }

    taken_lines taken;
    uint64_t wanted; // the number of the next line taken
    uint64_t delivered = 0; // lines the line read has delivered
    size_t stored = 0; // bytes of the line in progress
    bool copying = false; // the line in progress is the one taken
    char* chosen;
    const size_t limit;
    const bool whole_line_blocks_possible;
    const size_t pieces_per_block; // block_size in whole pieces
    const size_t bytes_over; // and the bytes left over
    const block_scanner scan = fastest_block_scanner();
};

} // namespace

read_result choose_by_counting(platform& system, uint16_t seed, unsigned char* buffer, size_t size,
    char* chosen, size_t capacity)
{
    const block_summariser summarise = fastest_block_summariser();
    const batch_summariser summarise_batch = fastest_batch_summariser();
    // Few enough that the summaries stay in the first-level cache.
    static block_summary summaries[summarised_together];
    line_counter counter(seed, chosen, capacity);
    size -= size % block_size;
    for (;;) {
        fill_result fill = fill_blocks(system, buffer, size);
        size_t whole_blocks = fill.filled / block_size;
        for (size_t first = 0; first < whole_blocks; first += summarised_together) {
            size_t count = whole_blocks - first < summarised_together ? whole_blocks - first
                                                                      : summarised_together;
            const unsigned char* blocks = buffer + first * block_size;
            batch_summary batch;
            if (summarise_batch != nullptr && summarise_batch(blocks, count, batch)
                && counter.whole_batch(batch, count))
                continue;
            size_t summarised = summarise(blocks, count, summaries);
            size_t counted = 0; // blocks of this batch
            for (size_t s = 0; s < summarised; ++s) {
                const block_summary& summary = summaries[s];
                counter.plain_blocks(blocks + counted * block_size, summary.block - counted);
                if (!counter.block(blocks + summary.block * block_size, block_size, &summary))
                    return read_result::end;
                counted = summary.block + size_t{1};
            }
            counter.plain_blocks(blocks + counted * block_size, count - counted);
        }
        // Only the file's last block can be short.
        size_t rest = fill.filled % block_size;
        if (rest > 0 && !counter.block(buffer + fill.filled - rest, rest, nullptr))
            return read_result::end;
        if (fill.failed)
            return read_result::error;
        if (fill.ended) {
            counter.end_of_file();
            return read_result::end;
        }
    }
}

} // namespace tazbel
