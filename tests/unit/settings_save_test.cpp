// Saving the defaults block into a program file: finding the marker, writing
// only the block's bytes, trusting a stored position only where the marker
// stands, and leaving the file as it was on every failure.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/byte_order.h"
#include "core/settings.h"
#include "shell/save_settings.h"
#include "support/test_support.h"

namespace navora {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::ScratchDir;
using test::write_file;

// Seven characters. The block written by program_with_block also carries a NUL after them.
const std::string MARKER = "SelfMod";

// A stand-in program file: filler bytes with the block's bytes at `at`.
std::vector<std::uint8_t> program_with_block(std::size_t size, std::size_t at) {
    std::vector<std::uint8_t> bytes(size);
    // The filler is i*7+1 truncated to a byte, so it changes along the file; byte 2 is 15.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    auto block = encode_settings(ProgramSettings{});
    // Copies the marker and its terminating NUL over the first 8 bytes of the encoded block. `at`
    // plus the block's length must not pass `size`.
    std::memcpy(block.data(), "SelfMod", 8);
    std::copy(block.begin(), block.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
}

// A zero position makes the writer search for the marker. The DXF format and colour differ from a
// default block, so the write is visible.
ProgramSettings changed_settings() {
    ProgramSettings settings = program_settings;
    settings.marker_position = 0;
    settings.options.dxf_format = 1;
    settings.normal_color = 14;
    return settings;
}

// Lists every entry, so tests can check that no other file was left beside the program.
std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(FindMarker, GivesTheFirstOccurrenceWhereverTheReadsAreCut) {
    // The offsets include 65533 and 65536; a marker at 65533 covers bytes 65533 to 65539 and so
    // crosses the 65536 offset.
    for (std::size_t at : {std::size_t{0}, std::size_t{65533}, std::size_t{65536}, std::size_t{200000}}) {
        // Every 'S' starts a partial match that fails on the next byte.
        std::vector<std::uint8_t> bytes(at + 5000, 'S');  // many false starts
        std::memcpy(bytes.data() + at, "SelfMod", 7);
        // A second marker 1000 bytes later must not be reported instead of the first.
        std::memcpy(bytes.data() + at + 1000, "SelfMod", 7);
        std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
        auto found = find_marker(file, MARKER);
        ASSERT_TRUE(found) << at;
        EXPECT_EQ(*found, at);
        std::fclose(file);
    }
    // "SelfMo" appears twice, once broken by 'x' and once cut off by the end, so there is no full
    // match.
    std::vector<std::uint8_t> none = {'S', 'e', 'l', 'f', 'M', 'o', 'x', 'S', 'e', 'l', 'f', 'M', 'o'};
    std::FILE* file = fmemopen(none.data(), none.size(), "rb");
    EXPECT_FALSE(find_marker(file, MARKER));
    std::fclose(file);
}

TEST(WriteSettingsBlock, ChangesOnlyTheBlockAndStoresItsPosition) {
    ScratchDir dir;
    fs::path program = dir / "navora";
    // An odd offset that lies beyond 65536.
    auto before = program_with_block(100000, 70001);
    write_file(program, before);
    // Checked again after the write: the permissions must survive.
    fs::permissions(program, fs::perms(0751));

    ProgramSettings settings = changed_settings();
    ASSERT_EQ(write_settings_block(program.string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE), SETTINGS_WRITTEN);
    EXPECT_EQ(settings.marker_position, 70001u);

    auto after = read_file(program);
    ASSERT_EQ(after.size(), before.size());
    auto block = encode_settings(settings);
    // Only the bytes in [70001, 70001 + SETTINGS_BLOCK_SIZE) may differ, and they must equal the
    // new block.
    for (std::size_t i = 0; i < after.size(); ++i) {
        bool in_block = i >= 70001 && i < 70001 + SETTINGS_BLOCK_SIZE;
        ASSERT_EQ(after[i], in_block ? block[i - 70001] : before[i]) << "byte " << i;
    }
    EXPECT_EQ(read_le32(after.data() + 70001 + 8), 70001u);  // the file carries its own position
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0751));
    // No temporary or backup file may remain in the directory.
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"navora"});
}

TEST(WriteSettingsBlock, AStoredPositionIsUsedOnlyWhereTheMarkerStands) {
    ScratchDir dir;
    fs::path program = dir / "navora";
    // Two markers: a search finds the first, a trusted position the second.
    auto bytes = program_with_block(20000, 9000);
    // A second marker at 1000 comes before the block at 9000, so a search would stop there.
    std::memcpy(bytes.data() + 1000, "SelfMod", 7);
    write_file(program, bytes);

    ProgramSettings settings = changed_settings();
    // The stored position points at a real marker, so the block at 9000 is written even though
    // 1000 comes first.
    settings.marker_position = 9000;
    ASSERT_EQ(write_settings_block(program.string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE), SETTINGS_WRITTEN);
    EXPECT_EQ(settings.marker_position, 9000u);
    EXPECT_EQ(read_le32(read_file(program).data() + 9008), 9000u);

    // A position where the marker no longer stands: the file is searched again.
    settings.marker_position = 5000;
    ASSERT_EQ(write_settings_block(program.string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE), SETTINGS_WRITTEN);
    EXPECT_EQ(settings.marker_position, 1000u);
    auto after = read_file(program);
    EXPECT_EQ(read_le32(after.data() + 1008), 1000u);
    EXPECT_EQ(read_le16(after.data() + 1000 + 24), 1);  // dxf_format
}

TEST(WriteSettingsBlock, FailuresLeaveTheProgramFileAsItWas) {
    ScratchDir dir;
    fs::path program = dir / "navora";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int result;
    };
    std::vector<std::uint8_t> no_marker(5000, 'x');
    // The block starts at 2900 and the file is cut to 3100. The marker is found, but only 200
    // bytes of the block fit, which is reported as no marker.
    auto cut_block = program_with_block(3400, 2900);
    cut_block.resize(2900 + 200);  // the marker stands, the block runs past the end
    const Case cases[] = {
        {"no marker", no_marker, SETTINGS_NO_MARKER},
        {"block past the end", cut_block, SETTINGS_NO_MARKER},
    };
    for (const Case& c : cases) {
        write_file(program, c.bytes);
        ProgramSettings settings = changed_settings();
        EXPECT_EQ(write_settings_block(program.string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE), c.result) << c.what;
        // The file keeps its bytes exactly, and no other file is created.
        EXPECT_EQ(read_file(program), c.bytes) << c.what;
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"navora"}) << c.what;
    }
    ProgramSettings settings = changed_settings();
    // A path that does not exist cannot be opened.
    EXPECT_EQ(write_settings_block((dir / "missing").string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE),
              SETTINGS_CANT_OPEN);

    // A read-only program file is not replaced, though the directory would allow it.
    auto bytes = program_with_block(4000, 10);
    write_file(program, bytes);
    fs::permissions(program, fs::perms(0555));
    EXPECT_EQ(write_settings_block(program.string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE), SETTINGS_CANT_OPEN);
    EXPECT_EQ(read_file(program), bytes);
}

// Runs `body` in a child process without the powers that let root write
// anywhere, so a read-only directory refuses it as it refuses anyone else.
int without_override(const std::function<int()>& body) {
    // The child drops the capabilities and exits with the body's result. The parent gets that exit
    // status, or -1 if the child did not exit normally. Only the low 8 bits of the result survive.
    pid_t child = ::fork();
    if (child == 0) {
        // A version 3 header takes two data structs. These three capabilities are numbered below
        // 32, so they sit in data[0].
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        ::syscall(SYS_capget, &header, data);
        // Only the effective set is cleared, which is enough for the kernel's permission checks.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) data[0].effective &= ~(1u << cap);
        ::syscall(SYS_capset, &header, data);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WriteSettingsBlock, AProgramInAReadOnlyDirectoryStaysAsItWas) {
    ScratchDir dir;
    fs::create_directory(dir / "bin");
    fs::path program = dir / "bin" / "navora";
    auto bytes = program_with_block(50000, 30000);
    write_file(program, bytes);
    // The directory becomes read-only, so nothing can be created or renamed in it.
    fs::permissions(dir / "bin", fs::perms(0555));
    int result = without_override([&] {
        ProgramSettings settings = changed_settings();
        return write_settings_block(program.string(), MARKER, 0, settings, SETTINGS_BLOCK_SIZE);
    });
    // Write permission is restored before the checks, so the directory is writable again
    // afterwards.
    fs::permissions(dir / "bin", fs::perms(0755));
    EXPECT_EQ(result, SETTINGS_CANT_OPEN);
    EXPECT_EQ(read_file(program), bytes);
    // Besides the unchanged bytes, no temporary file may have been left in the read-only
    // directory.
    EXPECT_EQ(names_in(dir / "bin"), std::vector<std::string>{"navora"});
}

}  // namespace
}  // namespace navora
