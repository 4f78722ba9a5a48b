#include "convert/output_block.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/threads.h"

namespace navora {

namespace {
constexpr std::size_t BLOCKS_IN_FLIGHT = 4;  // blocks handed on and not yet written
}  // namespace

struct BackgroundWriter {
    struct Filled {
        std::vector<char> bytes;
        std::size_t used;
    };
    std::FILE* file;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Filled> filled;              // waiting to be written, in order
    std::vector<std::vector<char>> spare;   // written, ready to be filled again
    std::size_t blocks = 0;                 // blocks made beside the one being filled
    bool closing = false;                   // no more blocks will come
    bool dropping = false;                  // what waits is not wanted any more
    bool failed = false;
    std::thread thread;

    explicit BackgroundWriter(std::FILE* output) : file(output) {}

    void run() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return !filled.empty() || closing; });
            if (filled.empty() || dropping) return;
            Filled next = std::move(filled.front());
            filled.pop_front();
            bool skip = failed;
            held.unlock();
            bool written = skip || std::fwrite(next.bytes.data(), 1, next.used, file) == next.used;
            held.lock();
            if (!written) failed = true;
            spare.push_back(std::move(next.bytes));
            changed.notify_all();
        }
    }

    // Takes a filled block and gives an empty one, waiting while too many are in flight.
    std::vector<char> hand_on(std::vector<char> bytes, std::size_t used, bool& any_failed) {
        std::unique_lock<std::mutex> held(lock);
        filled.push_back({std::move(bytes), used});
        changed.notify_all();
        if (spare.empty() && blocks < BLOCKS_IN_FLIGHT) {
            ++blocks;
            any_failed = failed;
            held.unlock();
            return std::vector<char>(OutputBlock::SIZE + OutputBlock::SLACK);
        }
        changed.wait(held, [&] { return !spare.empty(); });
        std::vector<char> empty = std::move(spare.back());
        spare.pop_back();
        any_failed = failed;
        return empty;
    }

    bool stop(bool drop) {
        {
            std::lock_guard<std::mutex> held(lock);
            closing = true;
            dropping = drop;
            changed.notify_all();
        }
        thread.join();
        return !failed;
    }
};

OutputBlock::OutputBlock() = default;

OutputBlock::~OutputBlock() {
    if (writer) writer->stop(true);
}

namespace {
void write_here(OutputBlock& out) {
    if (!out.failed && std::fwrite(out.bytes.data(), 1, out.used, out.file) != out.used) out.failed = true;
}
}  // namespace

void flush_output(OutputBlock& out) {
    if (out.used == 0) return;
    if (!out.writer && out.used >= OutputBlock::SIZE) {
        // A long output: from here on the writing runs beside the making.
        auto writer = std::make_unique<BackgroundWriter>(out.file);
        BackgroundWriter* self = writer.get();
        writer->thread = start_helper_thread([self] { self->run(); });
        if (writer->thread.joinable()) out.writer = std::move(writer);
    }
    if (!out.writer) {
        write_here(out);
    } else {
        bool any_failed = false;
        out.bytes = out.writer->hand_on(std::move(out.bytes), out.used, any_failed);
        if (any_failed) out.failed = true;
    }
    out.used = 0;
}

bool finish_output(OutputBlock& out) {
    flush_output(out);
    if (out.writer) {
        if (!out.writer->stop(false)) out.failed = true;
        out.writer.reset();
    }
    return !out.failed;
}

}  // namespace navora
