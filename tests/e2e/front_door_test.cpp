// The Linux front door: --help, --version, the export command's --to, unknown
// --words refused without touching a file, and the program installed into a
// prefix finding its data files, modules and man page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/converter_runs.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

const std::string COMPLETION = "\n\nNavora has completed.\n";

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The usage text as "?" writes it, without the completion message.
std::string question_mark_text() {
    RunResult usage = run_navora({"?"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_GT(usage.out.size(), COMPLETION.size());
    return usage.out.substr(0, usage.out.size() - COMPLETION.size());
}

TEST(FrontDoorTest, HelpIsTheUsageTextThenLongOptionsAndEnvironment) {
    RunResult help = run_navora({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    std::string usage = question_mark_text();
    ASSERT_TRUE(starts_with(help.out, usage)) << help.out;
    std::string rest = help.out.substr(usage.size());
    for (const char* word : {"--help", "--version", "--to png|svg|pdf", "--output PATH", "--size WxH",
                             "--background black|white|none", "--stretch", "--sheet", "--force", "--quiet",
                             "NAVORA_DISPLAY", "NAVORA_ADAPTER", "NAVORA_KEYS", "NAVORA_SNAPSHOT", "NAVORA_LPT1..3",
                             "Exit status", "NAVORA.PDL"}) {
        EXPECT_NE(rest.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(help.out.find("Navora has completed."), std::string::npos);
}

TEST(FrontDoorTest, VersionIsTheNameAndVersion) {
    RunResult version = run_navora({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Navora " NAVORA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// "--help" used to be the option "-" with modifiers, which rewrote FILE in the
// old form. No argument that begins with "--" is an option letter now.
TEST(FrontDoorTest, LongWordsTouchNoFile) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* invalid;  // the word the error line names, or null
    };
    const Case cases[] = {
        {{"--help", "FILE"}, 0, nullptr},
        {{"--version", "FILE"}, 0, nullptr},
        {{"c", "FILE", "--help"}, 0, nullptr},
        {{"--bogus", "FILE"}, 1, "--bogus"},
        {{"--HELP", "FILE"}, 1, "--HELP"},
        {{"--help=all", "FILE"}, 1, "--help=all"},
        {{"--top", "FILE"}, 1, "--top"},
        {{"--", "FILE"}, 1, "--"},
        {{"+", "FILE", "--fast"}, 1, "--fast"},
        {{"i", "LIB", "FILE", "--bogus"}, 1, "--bogus"},
    };
    const std::string usage = question_mark_text();
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        ScratchDir dir;
        const std::vector<std::uint8_t> slide = tools::SlideBuilder{}.colour(1).vector(1, 2, 300, 400).end().bytes();
        write_file(dir / "FILE.SLD", slide);
        RunResult run = run_navora(c.args, in_dir(dir.path));
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.invalid) {
            EXPECT_EQ(run.out, usage + COMPLETION);
            EXPECT_EQ(run.err, "\nError: Invalid option: " + std::string(c.invalid) + ".\n");
        }
        EXPECT_EQ(directory_names(dir.path), std::vector<std::string>{"FILE.SLD"});
        EXPECT_EQ(read_file(dir / "FILE.SLD"), slide);
    }
}

// A slideshow line goes through the same option parsing: "--HELP FILE" there
// is refused too, before FILE is touched.
TEST(FrontDoorTest, ASlideshowLineOfALongWordIsRefused) {
    ScratchDir dir;
    const std::vector<std::uint8_t> slide = tools::SlideBuilder{}.colour(1).vector(1, 2, 300, 400).end().bytes();
    write_file(dir / "FILE.SLD", slide);
    write_text(dir / "SHOW.SHW", "--help file\n");
    RunResult run = run_navora({"p", "show"}, in_dir(dir.path));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\nError: Invalid option: --HELP.\n");
    EXPECT_EQ(directory_names(dir.path), (std::vector<std::string>{"FILE.SLD", "SHOW.SHW"}));
    EXPECT_EQ(read_file(dir / "FILE.SLD"), slide);
}

// Any --to hands the whole command line, as typed, to the export command: not
// an option letter, no banner, no "Invalid option", no name upper-cased.
TEST(FrontDoorTest, ToIsTheExportCommand) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--to", "png", "missing"},
                                          std::vector<std::string>{"c", "missing", "--to=svg"}}) {
        SCOPED_TRACE(args[0]);
        ScratchDir dir;
        RunResult run = run_navora(args, in_dir(dir.path));
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(starts_with(run.out, "\nNavora ")) << run.out;
        EXPECT_EQ(run.err.find("Invalid option"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("MISSING"), std::string::npos) << "upper-cased as a slot: " << run.err;
        EXPECT_TRUE(directory_names(dir.path).empty());
    }
}

TEST(InstallTest, TheInstalledProgramFindsItsFilesModulesAndManPage) {
    if (shell("command -v cmake").status != 0) GTEST_SKIP() << "cmake is not installed";
    ScratchDir dir;
    const fs::path prefix = fs::canonical(dir.path) / "prefix";
    Shell install = shell("cmake --install '" NAVORA_BUILD_DIR "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(install.status, 0) << install.out;

    const fs::path build = NAVORA_BUILD_DIR;
    EXPECT_TRUE(fs::exists(prefix / "bin" / "navora"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "man" / "man1" / "navora.1"));
    EXPECT_EQ(read_file(prefix / "share" / "navora" / "NAVORA.PDL"), read_file(build / "NAVORA.PDL"));
    EXPECT_EQ(fs::exists(prefix / "share" / "navora" / "NAVORA.HLP"), fs::exists(build / "NAVORA.HLP"));
    for (const auto& entry : fs::directory_iterator(build)) {
        if (entry.path().extension() != ".so") continue;  // the loadable modules beside the program
        EXPECT_TRUE(fs::exists(prefix / "lib" / "navora" / entry.path().filename())) << entry.path();
    }

    const std::string program = "'" + (prefix / "bin" / "navora").string() + "'";
    Shell version = shell(program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Navora " NAVORA_VERSION "\n");
    // The printer file is found in share/navora/ and read.
    Shell help = shell(program + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find((prefix / "share" / "navora" / "NAVORA.PDL").string() + " (8 printer records)"),
              std::string::npos)
        << help.out;
    // And the program works: a DXF from a slide.
    tools::SlideBuilder{}.vector(1, 2, 3, 4).end().write((dir / "S.SLD").string());
    Shell dxf = shell("cd '" + dir.path.string() + "' && " + program + " c S");
    EXPECT_EQ(dxf.status, 0) << dxf.out;
    EXPECT_TRUE(fs::exists(dir / "S.DXF"));
    // The picture module is found in lib/navora/.
    if (fs::exists(prefix / "lib" / "navora" / "navora_export.so")) {
        Shell png = shell("cd '" + dir.path.string() + "' && " + program + " --to png S");
        EXPECT_EQ(png.status, 0) << png.out;
        EXPECT_TRUE(fs::exists(dir / "S.png"));
    }

    if (shell("command -v man").status != 0) GTEST_SKIP() << "man is not installed";
    Shell man = shell("MANPATH='" + (prefix / "share" / "man").string() + "' MANWIDTH=80 man --warnings navora");
    EXPECT_EQ(man.status, 0) << man.out;
    EXPECT_NE(man.out.find("NAVORA(1)"), std::string::npos) << man.out;
    for (const char* section : {"OPTION LETTERS", "MODIFIER LETTERS", "ZOOM LETTERS", "LONG OPTIONS", "ENVIRONMENT",
                                "NAVORA_KEYS", "FILES", "EXIT STATUS", "--background"}) {
        EXPECT_NE(man.out.find(section), std::string::npos) << section;
    }
    EXPECT_EQ(man.out.find("warning"), std::string::npos) << man.out;
}

}  // namespace
}  // namespace navora::test
