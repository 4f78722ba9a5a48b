// The block that gathers a writer's output. Full blocks are handed to a writer
// thread, so that the system's copying of one block into the file runs beside
// the making of the next; a short output is written at the end, on this thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace navora {

struct BackgroundWriter;

// Output is gathered here and written in large pieces: the writers emit many
// small groups and commands. A failed write is remembered and ends the work.
struct OutputBlock {
    static constexpr std::size_t SIZE = 1 << 18;
    static constexpr std::size_t SLACK = 256;  // one group or command never needs more
    std::FILE* file = nullptr;
    std::vector<char> bytes = std::vector<char>(SIZE + SLACK);
    std::size_t used = 0;
    bool failed = false;
    std::unique_ptr<BackgroundWriter> writer;  // from the first full block on

    OutputBlock();
    ~OutputBlock();  // drops what was not yet written and stops the writer
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;
};

// Hands the gathered bytes on to be written.
void flush_output(OutputBlock& out);

// Writes the rest and waits until every byte has reached the file (the file
// is then this thread's again); false when any write failed.
bool finish_output(OutputBlock& out);

// Room for `count` more bytes (at most SLACK) at out.bytes[out.used].
inline char* output_room(OutputBlock& out, std::size_t count) {
    if (out.used + count > OutputBlock::SIZE + OutputBlock::SLACK) flush_output(out);
    return out.bytes.data() + out.used;
}

// Ends a piece written at output_room: the bytes up to `end` are taken.
inline void commit_output(OutputBlock& out, char* end) {
    out.used = static_cast<std::size_t>(end - out.bytes.data());
    if (out.used >= OutputBlock::SIZE) flush_output(out);
}

// A text of fixed length, without its closing zero, at `at`; gives the end.
template <std::size_t N>
inline char* append(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + (N - 1);
}

inline void put_bytes(OutputBlock& out, const void* data, std::size_t count) {
    const auto* from = static_cast<const char*>(data);
    while (count > OutputBlock::SLACK) {  // a long text goes in block-sized pieces
        std::size_t piece = std::min(count, OutputBlock::SIZE - out.used);
        std::memcpy(out.bytes.data() + out.used, from, piece);
        out.used += piece;
        from += piece;
        count -= piece;
        if (out.used >= OutputBlock::SIZE) flush_output(out);
    }
    char* at = output_room(out, count);
    if (count <= 16) {
        // Commands and group codes are a few bytes: a loop, not a call.
        for (std::size_t i = 0; i < count; ++i) at[i] = from[i];
    } else {
        std::memcpy(at, from, count);
    }
    out.used += count;
    if (out.used >= OutputBlock::SIZE) flush_output(out);
}

inline void put_text(OutputBlock& out, std::string_view text) { put_bytes(out, text.data(), text.size()); }

}  // namespace navora
