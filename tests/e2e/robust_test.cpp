// What a Linux machine does to a program that a DOS PC never did: runs side by
// side on one directory and on one library, links at the names the program
// uses, FIFOs, devices and directories where files are expected, foreign and
// damaged libraries, termination signals. Nothing may be lost or hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tools::library_of;
using Slides = std::vector<std::pair<std::string, Bytes>>;

// A small slide that differs by `seed`, and is `pad` bytes longer after its end record.
Bytes slide_of(int seed, std::size_t pad = 0) {
    Bytes bytes = tools::SlideBuilder().colour(seed % 16).vector(seed, 0, 100, seed).end().bytes();
    bytes.insert(bytes.end(), pad, static_cast<std::uint8_t>(seed));
    return bytes;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Every name in the directory (and below), sorted: a run must leave no more and no fewer.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.insert(entry.path().lexically_relative(dir).string());
    }
    return names;
}

// The entries of library bytes with the slide bytes each one holds.
Slides contents_of(const Bytes& lib) {
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (std::size_t at = 32; at + 36 <= lib.size() && lib[at] != 0; at += 36) {
        const char* name = reinterpret_cast<const char*>(lib.data() + at);
        entries.emplace_back(std::string(name, strnlen(name, 32)), read_le32(lib.data() + at + 32));
    }
    Slides slides;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t end = i + 1 < entries.size() ? entries[i + 1].second : lib.size();
        if (entries[i].second > end || end > lib.size()) return {};
        slides.emplace_back(entries[i].first, Bytes(lib.begin() + entries[i].second, lib.begin() + end));
    }
    return slides;
}

class RobustTest : public ::testing::Test {
   protected:
    ScratchDir dir;

    RunResult navora(const std::vector<std::string>& args, const std::string& input = "") {
        RunOptions options;
        options.cwd = dir.path;
        options.program = "navora";
        options.input = input;
        options.timeout_seconds = 20;
        return run_navora(args, options);
    }
    void put(const std::string& name, const Bytes& bytes) { write_file(dir / name, bytes); }
    Bytes get(const std::string& name) { return read_file(dir / name); }

    // Runs each command line in `runs` at once, from the scratch directory,
    // and gives their exit statuses in order.
    std::vector<int> side_by_side(const std::vector<std::string>& runs) {
        std::string script = "cd " + quoted(dir.path) + " && (";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            script += "(" + std::string(NAVORA_EXE) + " " + runs[i] + " >/dev/null 2>&1 </dev/null; echo " +
                      std::to_string(i) + ":$?) & ";
        }
        script += "wait) | sort";
        std::string out = output_of(script);
        std::vector<int> statuses;
        for (std::size_t at = 0; (at = out.find(':', at)) != std::string::npos; ++at) {
            statuses.push_back(std::atoi(out.c_str() + at + 1));
        }
        return statuses;
    }

    void expect_no_temporaries() {
        for (const std::string& name : names_in(dir.path)) {
            EXPECT_EQ(name.find(".navora-"), std::string::npos) << name;
        }
    }
};

// ---- runs side by side --------------------------------------------------------------------

TEST_F(RobustTest, RunsOnTwoLibrariesInOneDirectoryKeepToTheirOwn) {
    Slides first, second;
    for (int i = 0; i < 100; ++i) {
        first.emplace_back("F" + std::to_string(i), slide_of(i, 1000));
        second.emplace_back("T" + std::to_string(i), slide_of(i + 1, 1000));
    }
    put("S.SLD", slide_of(99));
    Slides first_after = first;
    first_after.emplace_back("S", slide_of(99));
    Slides second_after = second;
    second_after.erase(second_after.begin() + 4);
    for (int round = 0; round < 20; ++round) {
        put("L1.SLB", library_of(first));
        put("L2.SLB", library_of(second));
        EXPECT_EQ(side_by_side({"a L1 S", "d L2 T4"}), (std::vector<int>{0, 0})) << "round " << round;
        ASSERT_EQ(get("L1.SLB"), library_of(first_after)) << "round " << round;
        ASSERT_EQ(get("L2.SLB"), library_of(second_after)) << "round " << round;
    }
    expect_no_temporaries();
}

TEST_F(RobustTest, RunsOnOneLibraryTakeTurns) {
    Slides old;
    for (int i = 0; i < 100; ++i) old.emplace_back("E" + std::to_string(i), slide_of(i, 2000));
    fs::create_directory(dir / "sub");
    put("B.SLD", slide_of(201));
    put("sub/C.SLD", slide_of(202));
    put("D.SLD", slide_of(203));
    for (int round = 0; round < 10; ++round) {
        put("L.SLB", library_of(old));
        // One from this directory, one from below it, and a delete.
        std::vector<std::string> runs = {"a L B", "a L sub/C", "d L E7"};
        if (round % 2) runs = {"a L B", "a L D", "m L L"};
        side_by_side(runs);
        Slides after = contents_of(get("L.SLB"));
        std::set<std::string> names;
        for (const auto& [name, bytes] : after) names.insert(name);
        EXPECT_TRUE(names.count("B")) << "round " << round;
        EXPECT_TRUE(names.count(round % 2 ? "D" : "C")) << "round " << round;
        EXPECT_EQ(names.count("E7"), round % 2 ? 1u : 0u) << "round " << round;
        // Every slide is still whole.
        for (const auto& [name, bytes] : after) {
            if (name == "B") {
                EXPECT_EQ(bytes, slide_of(201));
            } else if (name[0] == 'E') {
                EXPECT_EQ(bytes, slide_of(std::stoi(name.substr(1)), 2000)) << name;
            }
        }
    }
    expect_no_temporaries();
}

// ---- links ----------------------------------------------------------------------------------

TEST_F(RobustTest, LinksAtAnyNameTheProgramMightUse) {
    // The names the DOS program wrote to, and the shell's entry slide, lead to
    // a file that must stay as it is; the library, the outputs and the slides
    // are links to files elsewhere, which are replaced where they lie.
    const Bytes victim = {'k', 'e', 'e', 'p'};
    fs::create_directory(dir / "real");
    tools::SlideBuilder house;
    house.vector(0, 0, 100, 100).end();
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* link;  // the link whose target the run replaces
    } cases[] = {
        {{"a", "lib", "b"}, "", "LIB.SLB"},
        {{"d", "lib", "a"}, "", "LIB.SLB"},
        {{"u", "lib", "a"}, "", "LIB.SLB"},
        {{"m", "lib", "other"}, "", "LIB.SLB"},
        {{"i", "lib", "b"}, "y", "LIB.SLB"},
        {{"c", "house"}, "y", "HOUSE.DXF"},
        {{"h", "house"}, "y", "HOUSE.PLT"},
        {{"e", "lib", "a"}, "y", "A.SLD"},
        {{"x", "lib"}, "y", "A.SLD"},
        {{"-", "house"}, "", "HOUSE.SLD"},
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove_all(entry.path());
        fs::create_directory(dir / "real");
        put("VICTIM", victim);
        for (const char* name : {"NAVORA.$$1", "NAVORA.$$2", "TMPSLD$$.SLD"}) fs::create_symlink("VICTIM", dir / name);
        put("real/LIB.SLB", library_of({{"A", slide_of(1)}}));
        put("OTHER.SLB", library_of({{"O", slide_of(2)}}));
        put("B.SLD", slide_of(3));
        put("real/HOUSE.SLD", house.bytes());
        put("real/OLD", {'o', 'l', 'd'});
        fs::create_symlink("real/LIB.SLB", dir / "LIB.SLB");
        fs::create_symlink("real/HOUSE.SLD", dir / "HOUSE.SLD");
        for (const char* name : {"HOUSE.DXF", "HOUSE.PLT", "A.SLD"}) {
            fs::copy_file(dir / "real/OLD", dir / "real" / name);
            fs::create_symlink(std::string("real/") + name, dir / name);
        }
        const Bytes before = get(std::string("real/") + c.link);
        RunResult r = navora(c.args, c.input);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(get("VICTIM"), victim) << what;
        for (const char* name : {"NAVORA.$$1", "NAVORA.$$2", "TMPSLD$$.SLD", "LIB.SLB", "HOUSE.SLD", "HOUSE.DXF",
                                 "HOUSE.PLT", "A.SLD"}) {
            EXPECT_TRUE(fs::is_symlink(dir / name)) << what << ": " << name;
        }
        EXPECT_NE(get(std::string("real/") + c.link), before) << what;
        expect_no_temporaries();
    }
}

// ---- what is no file -------------------------------------------------------------------------

TEST_F(RobustTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    put("GOOD.SLB", library_of({{"A", slide_of(1)}}));
    put("S.SLD", slide_of(2));
    // An archive of the two: a file, but no library and no slide.
    ASSERT_EQ(std::system(("cd " + quoted(dir.path) + " && tar cf ARCHIVE.SLB GOOD.SLB S.SLD && "
                           "cp ARCHIVE.SLB ARCHIVE.SLD").c_str()),
              0);
    ASSERT_EQ(::mkfifo((dir / "FIFO.SLB").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "FIFO.SLD").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "ZERO.SLB");
    fs::create_symlink("/dev/zero", dir / "ZERO.SLD");
    fs::create_directory(dir / "DIR.SLB");
    fs::create_directory(dir / "DIR.SLD");
    const Bytes archive = get("ARCHIVE.SLB");
    const Bytes good = get("GOOD.SLB");
    const std::set<std::string> names = names_in(dir.path);

    const std::vector<std::vector<std::string>> as_library = {
        {"a", "@", "s"}, {"d", "@", "a"}, {"u", "@", "s"}, {"e", "@", "a"}, {"x", "@"},        {"r", "@", "a"},
        {"l", "@"},      {"w", "@"},      {"m", "@", "good"}, {"m", "good", "@"}, {"v", "@", "a"}, {"f", "@"},
    };
    const std::vector<std::vector<std::string>> as_slide = {
        {"c", "@"}, {"h", "@"}, {"+", "@"}, {"-", "@"}, {"s", "@"}, {"i", "new", "@"}, {"a", "good", "@"},
    };
    for (const char* kind : {"ARCHIVE", "FIFO", "ZERO", "DIR"}) {
        for (bool library : {true, false}) {
            for (std::vector<std::string> args : library ? as_library : as_slide) {
                // A regular file is stored as a slide as it is; only its readers look inside.
                if (!library && std::string(kind) == "ARCHIVE" && (args[0] == "i" || args[0] == "a")) continue;
                std::replace(args.begin(), args.end(), std::string("@"), std::string(kind));
                std::string what = args[0] + " " + args[1] + (args.size() > 2 ? " " + args[2] : "");
                RunResult r = navora(args);
                EXPECT_EQ(r.status, 1) << what << ": " << r.out;
                bool expected = r.err.find("Error: Can't open") != std::string::npos ||
                                r.err.find("Error: Damaged") != std::string::npos;
                EXPECT_TRUE(expected) << what << ": " << r.err;
                EXPECT_EQ(get("ARCHIVE.SLB"), archive) << what;
                EXPECT_EQ(get("GOOD.SLB"), good) << what;
                EXPECT_EQ(names_in(dir.path), names) << what;
            }
        }
    }
    // A file that is no library is named as such.
    EXPECT_EQ(navora({"a", "archive", "s"}).err, "\nError: Damaged library file: ARCHIVE.SLB (not a slide library).\n");
}

TEST_F(RobustTest, ConvertersRefuseAScreenSizeThatIsNotPositive) {
    struct Case {
        std::int16_t high_x, high_y;
        int level;
        std::vector<const char*> options;  // "+" needs an old-form slide, "-" a new-form one
    } cases[] = {
        {0, 479, 1, {"c", "h", "+"}},  {639, 0, 2, {"cb", "h", "-"}},
        {-1, 479, 2, {"c", "h", "-"}}, {639, -200, 1, {"cb", "h", "+"}},
    };
    for (const Case& c : cases) {
        tools::SlideBuilder slide;
        slide.level = c.level;
        slide.high_x = c.high_x;
        slide.high_y = c.high_y;
        slide.vector(0, 0, 10, 10).end();
        const Bytes bytes = slide.bytes();
        put("Z.SLD", bytes);
        for (const char* option : c.options) {
            RunResult r = navora({option, "z"});
            EXPECT_EQ(r.status, 1) << option << " " << c.high_x << " " << c.high_y;
            EXPECT_EQ(r.err, "\nError: Damaged slide file: Z.SLD (its screen size is not positive).\n") << option;
            EXPECT_EQ(names_in(dir.path), std::set<std::string>{"Z.SLD"}) << option;
            EXPECT_EQ(get("Z.SLD"), bytes);
        }
    }
}

// ---- signals ----------------------------------------------------------------------------------

TEST_F(RobustTest, TerminationDuringAConversionLeavesNothing) {
    // A slide of over 50 MB: the records of a mixed slide, without its end
    // record, again and again (each piece starts from whole records).
    {
        tools::SlideBuilder piece = tools::mixed_slide(20'000, 3);
        std::string records(piece.body.begin(), piece.body.end() - 2);
        const Bytes header = piece.header();
        std::string bytes(header.begin(), header.end());
        while (bytes.size() < 52'000'000) bytes += records;
        bytes += std::string(piece.body.end() - 2, piece.body.end());
        write_text(dir / "BIG.SLD", bytes);
    }
    ASSERT_GT(fs::file_size(dir / "BIG.SLD"), 50'000'000u);
    struct Case {
        const char* option;
        int signal_number;
    } cases[] = {{"c", SIGTERM}, {"h", SIGHUP}, {"cb", SIGTERM}};
    for (const Case& c : cases) {
        pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(NAVORA_EXE, "navora", c.option, "BIG", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the output is being written, the run is ended.
        bool writing = wait_until(
            [&] {
                for (const std::string& name : names_in(dir.path)) {
                    if (name != "BIG.SLD") return true;
                }
                return false;
            },
            20);
        EXPECT_TRUE(writing) << c.option;
        ::kill(child, c.signal_number);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << c.option << " " << status;
        EXPECT_EQ(names_in(dir.path), std::set<std::string>{"BIG.SLD"}) << c.option;
    }
}

// ---- damaged and foreign libraries ---------------------------------------------------------------

TEST_F(RobustTest, DamagedEntriesAreNotExtracted) {
    const Bytes a = slide_of(1), b = slide_of(2, 50), c = slide_of(3);
    const Bytes sound = library_of({{"A", a}, {"B", b}, {"C", c}});
    // Cut inside its last slide.
    const Bytes cut(sound.begin(), sound.end() - 1);
    // Two entries at one offset: the first is empty.
    Bytes shared = sound;
    write_le32(shared.data() + 32 + 36 + 32, read_le32(shared.data() + 32 + 2 * 36 + 32));
    // An entry that holds no slide.
    Bytes garbage = sound;
    std::fill(garbage.begin() + read_le32(garbage.data() + 32 + 32), garbage.begin() + read_le32(garbage.data() + 32 + 36 + 32), 0x41);
    struct Damage {
        const char* what;
        Bytes library;
        std::string bad;  // the damaged entry
    } damages[] = {{"cut short", cut, "C"}, {"one offset", shared, "B"}, {"no slide", garbage, "A"}};
    for (const Damage& d : damages) {
        for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove_all(entry.path());
        put("LIB.SLB", d.library);
        RunResult one = navora({"e", "lib", d.bad});
        EXPECT_EQ(one.status, 1) << d.what;
        EXPECT_EQ(one.err, "\nError: Damaged library file: LIB.SLB (entry " + d.bad + " is empty or cut short).\n")
            << d.what;
        EXPECT_FALSE(fs::exists(dir / (d.bad + ".SLD"))) << d.what;
        // Explode writes the others, then reports.
        RunResult all = navora({"x", "lib"});
        EXPECT_EQ(all.status, 1) << d.what;
        EXPECT_EQ(all.err, one.err) << d.what;
        EXPECT_FALSE(fs::exists(dir / (d.bad + ".SLD"))) << d.what;
        // The others as they lie in the library (before an empty entry, a slide runs on over its bytes).
        for (const auto& [name, bytes] : contents_of(d.library)) {
            if (name != d.bad) {
                EXPECT_EQ(get(name + ".SLD"), bytes) << d.what << " " << name;
            }
        }
        // Delete of another entry keeps the damaged one byte for byte.
        Slides before = contents_of(d.library);
        std::string other = d.bad == "A" ? "C" : "A";
        ASSERT_EQ(navora({"d", "lib", other}).status, 0) << d.what;
        Slides after = contents_of(get("LIB.SLB"));
        before.erase(std::find_if(before.begin(), before.end(), [&](const auto& s) { return s.first == other; }));
        EXPECT_EQ(after, before) << d.what;
        expect_no_temporaries();
    }
}

TEST_F(RobustTest, NoLibrarySignatureNoLibrary) {
    // A file whose byte 32 is zero would read as an empty library.
    Bytes zeros(200, 0);
    Bytes other_signature = library_of({{"A", slide_of(1)}});
    std::memcpy(other_signature.data(), "AutoCAD Slide 2.0", 17);
    for (const Bytes& bytes : {zeros, other_signature}) {
        put("P.SLB", bytes);
        put("S.SLD", slide_of(2));
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"a", "p", "s"}, {"l", "p"}, {"x", "p"}, {"m", "p", "p"}, {"d", "p", "a"}}) {
            RunResult r = navora(args);
            EXPECT_EQ(r.status, 1) << args[0];
            EXPECT_EQ(r.err, "\nError: Damaged library file: P.SLB (not a slide library).\n") << args[0];
            EXPECT_EQ(get("P.SLB"), bytes);
        }
    }
    expect_no_temporaries();
}

TEST_F(RobustTest, ForeignNamesInAnyCaseAndWithControlCharacters) {
    const Bytes door = slide_of(1), mixed = slide_of(2), bell = slide_of(3), escape = slide_of(4);
    const Bytes lib = library_of({{"door", door}, {"Mixed", mixed}, {"BEL\aX", bell}, {"ESC\x1b[2J", escape}});
    put("LIB.SLB", lib);
    // Listings show control characters as "?".
    RunResult list = navora({"l", "lib"});
    EXPECT_NE(list.out.find("\n     door\n     Mixed\n     BEL?X\n     ESC?[2J\n     \n"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
    // Names are found ignoring case when no entry has the exact name.
    RunResult one = navora({"e", "lib", "DOOR"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(get("door.SLD"), door);
    RunResult two = navora({"e", "lib", "mixed"});
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(get("Mixed.SLD"), mixed);
    // Extraction writes control characters as "_".
    RunResult all = navora({"x", "lib"}, "yy");
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(get("BEL_X.SLD"), bell);
    EXPECT_EQ(get("ESC_[2J.SLD"), escape);
    EXPECT_EQ(names_in(dir.path),
              (std::set<std::string>{"LIB.SLB", "door.SLD", "Mixed.SLD", "BEL_X.SLD", "ESC_[2J.SLD"}));
    // Delete and update reach them too, and copy the others byte for byte.
    put("MIXED.SLD", slide_of(9));
    ASSERT_EQ(navora({"d", "lib", "DOOR"}).status, 0);
    ASSERT_EQ(navora({"u", "lib", "MIXED"}).status, 0);
    EXPECT_EQ(contents_of(get("LIB.SLB")),
              (Slides{{"BEL\aX", bell}, {"ESC\x1b[2J", escape}, {"MIXED", slide_of(9)}}));
}

// ---- one entry name per slide ----------------------------------------------------------------------

TEST_F(RobustTest, SlidesThatCutToOneEntryNameAreRefused) {
    fs::create_directory(dir / "sub");
    for (const char* name : {"C3D_ANNO_EXHB.SLD", "C3D_ANNO_STCK.SLD", "A.SLD", "sub/A.SLD", "B.SLD",
                             "ABCDEFG\xc3\xa9" "1.SLD", "ABCDEFG\xc3\xa9" "2.SLD"}) {
        put(name, slide_of(static_cast<int>(std::strlen(name))));
    }
    const Bytes old = library_of({{"B", slide_of(5)}});
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"i", "new", "c3d_anno_exhb", "b", "c3d_anno_stck"},
         "Two slides have the same entry name: C3D_ANNO (C3D_ANNO_EXHB.SLD and C3D_ANNO_STCK.SLD)."},
        {{"i", "new", "a", "sub\\a"}, "Two slides have the same entry name: A (A.SLD and SUB\\A.SLD)."},
        {{"i", "lib", "a", "sub/a"}, "Two slides have the same entry name: A (A.SLD and SUB/A.SLD)."},
        {{"a", "lib", "c3d_anno_exhb", "c3d_anno_stck"},
         "Two slides have the same entry name: C3D_ANNO (C3D_ANNO_EXHB.SLD and C3D_ANNO_STCK.SLD)."},
        // Names are cut at a character boundary: both become ABCDEFG.
        {{"a", "lib", "ABCDEFG\xc3\xa9" "1", "ABCDEFG\xc3\xa9" "2"},
         "Two slides have the same entry name: ABCDEFG (ABCDEFG\xc3\xa9" "1.SLD and ABCDEFG\xc3\xa9" "2.SLD)."},
        {{"a", "lib", "a", "b"}, "Slide to add already in library: B."},
    };
    for (const Case& c : cases) {
        put("LIB.SLB", old);
        RunResult r = navora(c.args, "y");
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_EQ(r.err, "\nError: " + c.error + "\n");
        EXPECT_EQ(r.out.find("overwrite"), std::string::npos) << "asked before refusing: " << r.out;
        EXPECT_EQ(get("LIB.SLB"), old);
        EXPECT_FALSE(fs::exists(dir / "NEW.SLB"));
        expect_no_temporaries();
    }
    // The real slides of one family, one by one, still go in under names of their own.
    RunResult r = navora({"i", "new", "c3d_anno_exhb", "a"});
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace navora::test
