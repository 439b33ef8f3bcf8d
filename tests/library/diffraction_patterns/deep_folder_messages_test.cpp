// A file refused at one of its lines is named with that line however deep its folder: the
// message keeps its text and its line, and the folder gives way from its front.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/diffraction_patterns/diffraction_patterns.h"

namespace {

namespace lp = lkrn_patterns;
namespace fs = std::filesystem;

// A folder of some 230 characters, as measurement archives sorted by year, user and sample
// give them.
fs::path deep_folder() {
    // Each level adds 41 characters with its separator, so the six levels add 246 whatever the
    // temporary directory is. That is enough for the length the test below asks for.
    fs::path dir = fs::temp_directory_path() / "latkern_patterns_deep";
    for (int i = 0; i < 6; ++i)
        dir /= "measurement_archive_level_" + std::to_string(i) + "_of_the_group";
    // Missing parents are created and folders left by an earlier run are accepted.
    fs::create_directories(dir);
    return dir;
}

// The expected message is put together from a head (text and " in ..."), the kept end of the path,
// and a tail with the line number. Head and tail are compared exactly; the middle is whatever
// remains between them.
TEST(DeepFolderMessages, TheLineOfTheFaultStaysInTheMessage) {
    const struct {
        const char *name, *mode, *text, *message;
        int line;
    } cases[] = {
        {"word.xye", "XYSIGMA", "10.0 100 10\n10.1 110 10\n10.2 abc 11\n",
         " Error reading X,Y, Sigma Ycalc in profile DATA file", 3},
        {"alone.xye", "XYSIGMA", "10.0 100 10\n10.1 110 10\n10.2\n",
         " Error reading X,Y, Sigma Ycalc in profile DATA file, no intensity", 3},
        {"bank.gsa", "GSAS", "title\nBANK 1 x 1 CONST 1000 5 0 0 STD\n",
         " Error in Intensity file, unreadable BANK line", 2},
        {"short.gsa", "GSAS",
         "title\nBANK 1 4 2 CONST 1000 5 0 0 ESD\n    100.      3.\n"
         "    300.      5.    400.     6.\n",
         " Error in Intensity file, a record ends before its values", 3},
        {"cut.xrdml", "PANALYTICAL",
         "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n"
         "<kAlpha2 unit=\"Angstrom\">1.5444</kAlpha2>\n<kBeta unit=\"Angstrom\">1.3922</kBeta>\n"
         "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
         "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n"
         "<endPosition>10.2</endPosition>\n<intensities unit=\"counts\">10 20 30\n",
         " Error reading a profile XRDML-DATA file: no </intensities>", 9},
    };
    const fs::path dir = deep_folder();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the read. Binary mode writes the line ends as they stand.
        std::ofstream(file, std::ios::binary) << c.text;
        // With a path this long the message has to be shortened; a shorter one would leave the cut
        // untested.
        ASSERT_GT(file.string().size(), 200u);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(file.string(), p, c.mode);
        ASSERT_TRUE(lp::ERR_Patterns);
        const std::string head = std::string(c.message) + " in ...";
        const std::string tail = ", line " + std::to_string(c.line);
        const std::string &m = lp::ERR_Patterns_Mess;
        // The whole message fills exactly 150 characters. For word.xye the head takes 52 + 7 = 59
        // and the tail 8, which leaves 83 for the end of the path.
        EXPECT_EQ(m.size(), 150u) << m;
        EXPECT_EQ(m.substr(0, head.size()), head) << m;
        // The sizes are unsigned, so a message shorter than the tail would wrap the subtraction
        // below and make substr throw.
        ASSERT_GE(m.size(), tail.size());
        EXPECT_EQ(m.substr(m.size() - tail.size()), tail) << m;
        // What the folder keeps is the end of the file's own path.
        const std::string kept = m.substr(head.size(), m.size() - head.size() - tail.size());
        EXPECT_TRUE(file.string().ends_with(kept)) << m;
        // The file name survives whole, with the separator before it.
        EXPECT_TRUE(kept.ends_with(std::string("/") + c.name)) << m;
    }
}

TEST(DeepFolderMessages, AShortPathIsNamedWhole) {
    // With /tmp as the temporary directory the message has 52 + 4 + 10 + 8 = 74 characters, below
    // the 150 of a shortened one, so no dots appear.
    const fs::path file = fs::temp_directory_path() / "w.xye";
    std::ofstream(file, std::ios::binary) << "10.0 100 10\n10.2 abc 11\n";
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(file.string(), p, "XYSIGMA");
    ASSERT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error reading X,Y, Sigma Ycalc in profile DATA file in " +
                                         file.string() + ", line 2");
}

} // namespace
