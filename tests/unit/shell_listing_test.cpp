// The shell's reading of library directories (the entry list and the on-screen
// listing) and the printed listing's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/menu_actions.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

std::vector<std::uint8_t> small_slide() { return tools::SlideBuilder{}.vector(0, 0, 10, 10).end().bytes(); }

TEST(ShellListingTest, EveryNameIsReadInOrderHoweverManyThereAre) {
    test::ScratchDir dir;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> slides;
    for (int i = 0; i < 300; ++i) slides.push_back({"S" + std::to_string(1000 + i), small_slide()});
    test::write_file(dir / "BIG.SLB", tools::library_of(slides));

    std::vector<std::string> names;
    ASSERT_EQ(read_entry_names((dir / "big.slb").string(), names), NamesRead::Done) << "names match ignoring case";
    ASSERT_EQ(names.size(), 300u);
    EXPECT_EQ(names.front(), "S1000");
    EXPECT_EQ(names[149], "S1149");
    EXPECT_EQ(names.back(), "S1299");
}

TEST(ShellListingTest, ADirectoryCutShortGivesWhatItHoldsAndAMissingFileNothing) {
    test::ScratchDir dir;
    auto bytes = tools::library_of({{"A", small_slide()}, {"LONGERNAME12345", small_slide()}});
    bytes.resize(32 + 36 + 36 + 10);  // the end entry is cut off
    test::write_file(dir / "CUT.SLB", bytes);
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(read_entry_names((dir / "CUT.SLB").string(), names), NamesRead::Done);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "LONGERNAME12345"}));
    EXPECT_EQ(read_entry_names((dir / "NONE.SLB").string(), names), NamesRead::CantOpen);
    EXPECT_TRUE(names.empty());
}

TEST(ShellListingTest, ThePrintedListingPadsNamesToTwelveSixToALine) {
    struct Case {
        std::vector<std::string> names;
        std::string body;  // what follows the header line and the empty line
    };
    const std::string pad = "     ";
    const Case cases[] = {
        {{}, pad + "\f"},
        {{"A", "BB", "CCC"}, pad + "A           BB          CCC         \f"},
        // A name of 12 or more characters gets no padding.
        {{"TWELVECHARSX", "THIRTEENCHARS"}, pad + "TWELVECHARSXTHIRTEENCHARS\f"},
        // After every sixth name: a line feed (sent as CR LF) and five spaces.
        {{"1", "2", "3", "4", "5", "6", "7"},
         pad + "1           2           3           4           5           6           \r\n" + pad +
             "7           \f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library_listing_text("C:\\ACAD\\LIB.SLB", c.names),
                  "Listing of Slide Library: C:\\ACAD\\LIB.SLB\r\n\r\n" + c.body)
            << c.names.size() << " names";
    }
}

}  // namespace
}  // namespace navora
