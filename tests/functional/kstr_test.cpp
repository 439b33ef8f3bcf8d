// kstr from its command line: banner, failures and their exit status, the start
// of a run's listing, and the stop of the work-array allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

using lkrn_test::lines_of;
using lkrn_test::run_process;

namespace {

// Holds eight lines, so whatever a run prints after the banner starts at index 8 of its output.
// The comparisons are exact, so the last entry's two blanks count.
const std::vector<std::string> Screen_Banner{
    " =>         **********************************************************",
    " =>         ** PROGRAM Kestrand (Version 1.00 - Dec2026) **",
    " =>         **********************************************************",
    " =>                        M U L T I -- P A T T E R N",
    " =>             Rietveld, Profile Matching & Integrated Intensity",
    " =>                  Refinement of X-ray and/or Neutron Data",
    " =>                      (Multi_Pattern: Linux-version)",
    "  ",
};

// Fills s with blanks up to n columns; a longer s would be cut to n. The listing files write two
// of their banner lines filled to 66 columns and the others unfilled.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

std::vector<std::string> with_banner(std::vector<std::string> tail) {
    std::vector<std::string> all = Screen_Banner;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

} // namespace

// The output is compared whole, so any extra line fails the test. The absent abc.out shows that no
// listing is left behind when the control file cannot be opened.
TEST(Kstr, MissingControlFileStopsWithItsName) {
    lkrn_test::Scratch_Dir dir;
    const auto r = run_process(KSTR_PATH, {"abc"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), with_banner({" => Error opening file: abc.pcr Unit: 1"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "abc.out"));
}

TEST(Kstr, NoCodeAtThePromptStops) {
    lkrn_test::Scratch_Dir dir;
    // Input that ends at once, an empty line and a line of blanks must all count as no code given.
    for (const std::string input : {"", "\n", "   \n"}) {
        const auto r = run_process(KSTR_PATH, {}, dir.path(), input);
        EXPECT_EQ(r.status, 1);
        // The two literals have no comma between them and join into one expected line: the prompt
        // ends without a line break, so the message follows it on the same line.
        EXPECT_EQ(lines_of(r.out), with_banner({"  ==> Give the code of the files (xx for xx.pcr): "
                                                " =>   No input file has been provided!"}));
    }
}

// The file is left missing on purpose, because the error then shows the name that was tried:
// abc.pcr, not abc.pcr.pcr.
TEST(Kstr, CodeTypedWithItsExtensionOpensThatControlFile) {
    lkrn_test::Scratch_Dir dir;
    const auto r = run_process(KSTR_PATH, {}, dir.path(), "abc.pcr\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" => Error opening file: abc.pcr Unit: 1"), std::string::npos) << r.out;
}

TEST(Kstr, RunListingStartsWithBannerDateAndCode) {
    lkrn_test::Scratch_Dir dir;
    // The text ends before any phase name, so the run gets far enough to start its listings and
    // then stops at a known place.
    lkrn_test::write_file(dir.path() / "abc.pcr",
                          "COMM a title\n   0   7   1\n   0   0   1\n1.54 "
                          "1.54 0 40 8\n  1\n  0\n 0 0 0 0 0 0 1.54 0 0\n 0\n 0\n");
    const auto r = run_process(KSTR_PATH, {"abc"}, dir.path());
    EXPECT_EQ(r.status, 1);
    const auto out = lines_of(r.out);
    // Eight banner lines, a blank one, the date and the four compared below make 14; the indexing
    // that follows relies on them.
    ASSERT_GE(out.size(), 14u);
    EXPECT_EQ(out[8], "  ");
    EXPECT_EQ(out[9].rfind(" => START Date:", 0), 0u);
    // The date and time change with each run, so only the line's start and length are checked.
    EXPECT_EQ(out[9].size(), 47u);
    EXPECT_EQ(std::vector<std::string>(out.begin() + 10, out.end()),
              (std::vector<std::string>{" => Reading control file *.PCR ...",
                                        " =>  Error reading the PCR file:",
                                        " =>  Error reading the phase name in PCR file. Phase:   1",
                                        " =>  Program interrupted"}));
    for (const char *file : {"abc.out", "abc.sum"}) {
        SCOPED_TRACE(file);
        const auto listing = lines_of(lkrn_test::read_file(dir.path() / file));
        ASSERT_EQ(listing.size(), 13u);
        const std::vector<std::string> head{
            "",
            "",
            "        **********************************************************",
            "        ** PROGRAM Kestrand (Version 1.00 - Dec2026) **",
            "        **********************************************************",
            padded("                       M U L T I -- P A T T E R N", 66),
            padded("            Rietveld, Profile Matching & Integrated Intensity", 66),
            "                 Refinement of X-ray and/or Neutron Data",
            "",
            ""};
        EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.begin() + 10), head);
        EXPECT_EQ(listing[10].size(), 70u);
        EXPECT_EQ(listing[10].rfind("    Date: ", 0), 0u);
        // "    Date: " fills columns 0 to 9 and the date columns 10 to 19, which puts the time
        // label at column 20.
        EXPECT_EQ(listing[10].substr(20, 8), "  Time: ");
        EXPECT_EQ(listing[11], "");
        EXPECT_EQ(listing[12], " => PCR file code: abc");
    }
}

TEST(Kstr, WorkArraysTooLargeStopWithTheReport) {
    lkrn_test::Scratch_Dir dir;
    // This control file also lacks its phase name, so the allocation has to fail before the phases
    // are read for the report to come last.
    lkrn_test::write_file(dir.path() / "abc.pcr",
                          "COMM a title\n   0   7   1\n   0   0   1\n1.54 "
                          "1.54 0 40 8\n  1\n  0\n 0 0 0 0 0 0 1.54 0 0\n 0\n 0\n");
    lkrn_test::write_file(dir.path() / "kestrand.dim",
                          "MaxPOINT = 70000 !\nMaxREFLX = 20000 !\nMaxPARAM = 1000000 !\n"
                          "MaxOVERL = 2024 !\n");
    // The sanitizer's allocator must answer a refused allocation, not abort.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept and joined by a colon: "a=1" gives
    // "ASAN_OPTIONS=a=1:allocator_may_return_null=1". An unset variable gives no leading colon,
    // and its null pointer never reaches std::string.
    const std::string options = "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                (asan && *asan ? ":" : "") + "allocator_may_return_null=1";
    const auto r = run_process(KSTR_PATH, {"abc"}, dir.path(), "", {options});
    EXPECT_EQ(r.status, 1);
    const auto out = lines_of(r.out);
    ASSERT_GE(out.size(), 3u);
    // Only the end is compared, as the earlier lines include the date. The byte total is exact, so
    // resizing or reordering the arrays allocated before RJAC changes it.
    EXPECT_EQ(std::vector<std::string>(out.end() - 3, out.end()),
              (std::vector<std::string>{" => Error allocating RJAC",
                                        " =>     Already allocated memory:  169726924 bytes",
                                        " =>     Deallocation of memory and stop proceeds"}));
}
