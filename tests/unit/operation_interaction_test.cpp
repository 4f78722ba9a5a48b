// What the converters and the export tell their interaction: the count of a
// conversion now and then and its final value once, on a terminal too; the
// failures of an export one by one while the rest is exported, and the one
// that stops it given back instead; the inputs of slides being made counted
// and named in their failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "convert/converters.h"
#include "export/export.h"
#include "plotting/make_slides.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::ScratchDir;

// Keeps every call; declines every overwrite.
struct Recording final : Interaction {
    std::vector<std::string> statuses;
    std::string counter_label;
    std::vector<long> shown;
    int finished = 0;
    std::vector<std::string> failures;

    void status(std::string_view text) override { statuses.emplace_back(text); }
    using Interaction::status;
    void progress_start(std::string_view label) override { counter_label = label; }
    void progress_show(long value) override { shown.push_back(value); }
    void progress_finish() override { ++finished; }
    bool confirm_overwrite(const std::string&) override { return false; }
    void report(const Failure& failure) override { failures.push_back(error_line(failure)); }
};

// Runs in a scratch directory.
struct InScratch {
    ScratchDir dir;
    test::fs::path previous = test::fs::current_path();
    InScratch() { test::fs::current_path(dir.path); }
    ~InScratch() { test::fs::current_path(previous); }
};

void write_slide(const std::string& name, int vectors) {
    tools::SlideBuilder slide;
    slide.colour(1);
    for (int i = 0; i < vectors; ++i) slide.vector(i % 600, i % 400, 5, 7);
    slide.end().write(name);
}

TEST(ConverterProgress, TheCountIsShownNowAndThenAndItsFinalValueLast) {
    InScratch run;
    write_slide("DOOR.SLD", 1200);
    struct Case {
        Result<Outcome> (*convert)(const ConvertRequest&, const Options&, Interaction&);
        const char* label;
        long total;
    };
    // DXF: 56 lines of tables and ends besides the vectors; HPGL: 10 commands and 4 per vector.
    const Case cases[] = {{&write_dxf, "Lines written:", 56 + 1200}, {&write_hpgl, "Commands written:", 10 + 4 * 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recording ui;
        Result<Outcome> result = c.convert({"DOOR", "DOOR"}, Options{}, ui);
        ASSERT_TRUE(result) << error_line(result.error());
        EXPECT_EQ(ui.counter_label, c.label);
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.back(), c.total);
        EXPECT_EQ(ui.finished, 1);
        // Not once per line: the writing loop hears of the count every few hundred.
        EXPECT_LE(ui.shown.size(), static_cast<std::size_t>(c.total / 500 + 3));
        EXPECT_TRUE(std::is_sorted(ui.shown.begin(), ui.shown.end()));
    }
}

// Standard output on a terminal (the slave of a pseudo-terminal) while alive.
struct StdoutOnTerminal {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    int saved = ::dup(STDOUT_FILENO);
    StdoutOnTerminal() {
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);  // the bytes as written, no CR added
        ::tcsetattr(slave, TCSANOW, &raw);
        std::fflush(stdout);
        ::dup2(slave, STDOUT_FILENO);
        ::close(slave);
    }
    ~StdoutOnTerminal() {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(master);
    }
    std::string written() const {
        std::string text;
        char buffer[4096];
        pollfd ready{master, POLLIN, 0};
        while (::poll(&ready, 1, 100) > 0) {
            ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
};

TEST(ConverterProgress, OnATerminalTheCountIsRewrittenInPlaceAndEndsOnce) {
    InScratch run;
    write_slide("DOOR.SLD", 600);
    std::string written;
    {
        StdoutOnTerminal terminal;
        ASSERT_TRUE(isatty(STDOUT_FILENO));
        ConsoleInteraction console;
        Result<Outcome> result = write_dxf({"DOOR", "DOOR"}, Options{}, console);
        written = terminal.written();
        ASSERT_TRUE(result) << error_line(result.error());
    }
    // Back to the line's start, then forward past the label, every 500 lines and at the end.
    EXPECT_EQ(written, "\nLines written:\r\x1b[15C1\r\x1b[15C501\r\x1b[15C656");
}

TEST(ExportInteraction, FailuresAreReportedOneByOneAndTheRestExported) {
    InScratch run;
    for (const char* name : {"A.SLD", "B.SLD", "C.SLD", "D.SLD"}) write_slide(name, 3);
    ExportRequest request;
    request.format = NAVORA_EXPORT_SVG;
    request.inputs = {"A", "MISSING", "B", "C", "D"};
    Recording ui;
    Result<ExportDone> done = export_slides(request, ui);
    ASSERT_TRUE(done) << error_line(done.error());
    EXPECT_TRUE(done->some_failed);
    EXPECT_EQ(ui.failures, std::vector<std::string>{"Error: Can't open slide file: MISSING."});
    for (const char* name : {"A.svg", "B.svg", "C.svg", "D.svg"}) EXPECT_TRUE(test::fs::exists(name)) << name;
    // More than three slides: a status for each, and an empty one when done.
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Exporting 1 of 4: A", "Exporting 2 of 4: B",
                                                    "Exporting 3 of 4: C", "Exporting 4 of 4: D", ""}));
}

TEST(ExportInteraction, AFailureBeforeAnyOutputIsGivenBackAndNothingWritten) {
    InScratch run;
    write_slide("A.SLD", 3);
    write_slide("B.SLD", 3);
    ExportRequest request;
    request.output = "ONE.png";
    request.inputs = {"A", "B"};
    Recording ui;
    Result<ExportDone> done = export_slides(request, ui);
    ASSERT_FALSE(done);
    EXPECT_EQ(error_line(done.error()),
              "Error: --output names one file, but there are 2 outputs; give a directory: ONE.png.");
    EXPECT_TRUE(ui.failures.empty());
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_FALSE(test::fs::exists("ONE.png"));
}

TEST(MakeSlidesInteraction, InputsAreCountedAndEachFailureNamesItsInput) {
    InScratch run;
    for (const char* name : {"A.txt", "B.txt", "C.txt"}) {
        test::write_text(name, "form new\nhigh-x 99\nhigh-y 99\ncolour 1\nvector 0 0 9 9\nend\n");
    }
    test::write_text("BAD.txt", "form new\nvector 1 2\n");
    MakeRequest request;
    request.form = MadeForm::Library;
    request.output = "ALL.SLB";
    request.inputs = {"A.txt", "MISSING.txt", "BAD.txt", "B.txt", "C.txt"};
    Recording ui;
    Result<MadeSlides> made = make_slides(request, ui);
    ASSERT_TRUE(made) << error_line(made.error());
    EXPECT_TRUE(made->some_failed);
    ASSERT_EQ(ui.failures.size(), 2u);
    EXPECT_EQ(ui.failures[0], "Error: Can't read slide text: MISSING.txt: No such file or directory.");
    EXPECT_EQ(ui.failures[1].find("Error: Can't read slide text: BAD.txt: line "), 0u) << ui.failures[1];
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Making 1 of 5: A.txt", "Making 2 of 5: MISSING.txt",
                                                    "Making 3 of 5: BAD.txt", "Making 4 of 5: B.txt",
                                                    "Making 5 of 5: C.txt", ""}));
    // The library of the three good ones: header, directory of three and its end, slides.
    std::vector<std::uint8_t> library = test::read_file("ALL.SLB");
    ASSERT_GT(library.size(), 32u + 4 * 36);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&library[32 + 36 * k])), k < 3 ? std::string(1, "ABC"[k]) : "");
    }
    EXPECT_EQ(library[32 + 32], 32 + 4 * 36);  // the first slide right after the end entry
}

}  // namespace
}  // namespace navora
