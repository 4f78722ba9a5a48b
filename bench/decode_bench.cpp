// Decodes a slide of 1,000,000 mixed records and compares the time with a plain
// read of the same bytes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "slide/slide_file.h"
#include "slide_builder.h"

namespace {

// Wall-clock seconds since start, taken on the steady clock so that changes to the system clock do
// not move them.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Each of five rounds times three passes over the same file and keeps the best time of each: a
// read in 64 KiB blocks, a read one byte at a time and a full decode. A byte count that differs
// from the file's size, or a slide that does not open, makes it return 1.
int main() {
    const long records = 1000000;
    std::filesystem::path path = std::filesystem::temp_directory_path() / "navora_decode_bench.sld";
    navora::tools::mixed_slide(records).write(path.string());
    auto bytes = std::filesystem::file_size(path);

    // 1e9 stands above any real time, so the first round always replaces it.
    double best_read = 1e9, best_bytes = 1e9, best_decode = 1e9;
    long decoded = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::vector<char> block(1 << 16);
        // sum counts the bytes fread delivers. fread returns 0 at end of file or on a failed read,
        // and either ends the loop; a short total then makes main return 1.
        unsigned long sum = 0;
        while (std::size_t got = std::fread(block.data(), 1, block.size(), file)) sum += got;
        std::fclose(file);
        best_read = std::min(best_read, seconds_since(start));
        if (sum != bytes) return 1;

        // The same bytes one at a time through the stream: what any decoder must do.
        start = std::chrono::steady_clock::now();
        file = std::fopen(path.c_str(), "rb");
        sum = 0;
        unsigned long checksum = 0;
        for (int c; (c = getc_unlocked(file)) != EOF; ++sum) checksum += static_cast<unsigned long>(c);
        if (checksum == 1) std::puts("");  // keeps the loop from being dropped
        std::fclose(file);
        best_bytes = std::min(best_bytes, seconds_since(start));
        if (sum != bytes) return 1;

        start = std::chrono::steady_clock::now();
        file = std::fopen(path.c_str(), "rb");
        navora::SlideFile slide;
        navora::SlideRecord record;
        decoded = 0;
        // open_slide must succeed before any record is read. The loop below ends on the first
        // result that is not a record, so decoded counts only the records read before that result.
        if (!navora::open_slide(slide, file)) return 1;
        while (navora::read_slide_record(slide, record) == navora::SlideRead::Record) ++decoded;
        std::fclose(file);
        best_decode = std::min(best_decode, seconds_since(start));
    }
    std::filesystem::remove(path);
    std::printf("slide of %ld records, %lu bytes\n", decoded, static_cast<unsigned long>(bytes));
    std::printf("plain read in 64 KiB blocks:    %.4f s\n", best_read);
    std::printf("plain read byte by byte:        %.4f s\n", best_bytes);
    // For example, 1,000,000 records decoded in 0.25 s print as 4.0 million per second.
    std::printf("decode:     %.4f s  (%.1f million records per second)\n", best_decode, static_cast<double>(decoded) / best_decode / 1e6);
    // Each ratio is how many times longer the decode takes than that plain read.
    std::printf("decode / block read: %.1f   decode / byte read: %.1f\n", best_decode / best_read,
                best_decode / best_bytes);
    return 0;
}
