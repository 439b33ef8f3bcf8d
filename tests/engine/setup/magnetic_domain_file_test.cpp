// The header of the magnetic-domain contribution file: its lines with and
// without chirality and translations, label lines of any length, phases
// without a set, a second phase, and a second run replacing the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/setup/magnetic_domain_file.h"
#include "library/runtime/units.h"

namespace {

namespace t = lkrn_engine_tables;
namespace mdf = lkrn_magnetic_domain_file;

// A file that cannot be opened gives an empty vector, so a header that was not written shows up as
// a wrong line count.
std::vector<std::string> lines(const std::string &file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Fills the first domain set and ties phase 1 to it. The slot stored in the phase is counted from
// 1 while the table index starts at 0, and slot 0 stands for no set. Clearing the record first
// drops what an earlier call left in it.
void domain_set(int n, bool chirality, bool translations) {
    auto &d = t::Magnetic_Domain_Set[0];
    d = {};
    d.Num_Domains = n;
    d.Chirality = chirality;
    d.Translations = translations;
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        d.Rot[i] = lkrn_vec3::Mat3i{{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
        d.Tr[i] = {0.5f, 0.0f, 0.25f};
        // The second population and its code are printed only with chirality: the header shows
        // 0.5000 alone without it, and 0.5000 with 0.2500 when it is on.
        d.Pop[i] = {0.5f, 0.25f};
        d.Pop_Code[i] = {21.0f, 0.0f};
    }
    t::Phase_Commands[0].Domain_Set_Slot = 1;
}

class Domain_File : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir_;
    const std::string file = "dfile_mdom.hkl";
    void SetUp() override {
        lkrn_test::install_capture_roles();
        lkrn_run_globals::Run_File_Names[0] = "dfile";
    }
    // The unit is closed before its file is removed. The slots and the set live in global tables
    // that outlast the fixture, so they are put back to none here for the tests that follow.
    void TearDown() override {
        lkrn_runtime::close_unit(mdf::Magnetic_Domain_Unit);
        std::filesystem::remove(file);
        t::Phase_Commands[0].Domain_Set_Slot = 0;
        t::Phase_Commands[1].Domain_Set_Slot = 0;
        t::Magnetic_Domain_Set[0] = {};
    }
    // Closing the unit completes the file before it is read back. It also ends the run as far as
    // the header routine is concerned: the next header call opens the file anew instead of adding
    // to it.
    std::vector<std::string> written() {
        lkrn_runtime::close_unit(mdf::Magnetic_Domain_Unit);
        return lines(file);
    }
};

TEST_F(Domain_File, HeaderWithoutChirality) {
    domain_set(2, false, false);
    mdf::Magnetic_Domain_File_Header(1);
    const std::string rule = "  " + std::string(85, '=');
    const std::vector<std::string> want{
        " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for "
        "phase: 1",
        " => Calculations displayed only for the first cycle",
        "      Matrix of Magnetic Domain #: 1 -> Population:       0.5000  Code:     21.0000",
        "                       1   0   0",
        "                       0  -1   0",
        "                       0   0   1",
        "      Matrix of Magnetic Domain #: 2 -> Population:       0.5000  Code:     21.0000",
        "                       1   0   0",
        "                       0  -1   0",
        "                       0   0   1",
        "   ",
        rule,
        "  = h      k      l      F2mag                  F2-for each domain                    =",
        rule,
        std::string(31, ' ') + "      D: 1      D: 2"};
    EXPECT_EQ(written(), want);
}

TEST_F(Domain_File, ChiralityAndTranslations) {
    domain_set(1, true, true);
    mdf::Magnetic_Domain_File_Header(1);
    const auto l = written();
    // Two opening lines, the chirality line, the matrix title with its three rows, a blank line,
    // the column title between two rules and the label line: 2 + 1 + 4 + 1 + 3 + 1 = 12.
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[2], "  => Chirality domains are included for this phase");
    EXPECT_EQ(l[3], "      Matrix of Magnetic Domain #: 1 -> Populations:       0.5000      "
                    "0.2500  Codes:     21.0000      0.0000");
    // With translations on, the three components of Tr (0.5, 0, 0.25) close the three matrix rows
    // in turn.
    EXPECT_EQ(l[4], "                       1   0   0  0.5000");
    EXPECT_EQ(l[5], "                       0  -1   0  0.0000");
    EXPECT_EQ(l[6], "                       0   0   1  0.2500");
    EXPECT_EQ(l[9], "  = h      k      l      F2mag      F2-for each domain + F2-for each "
                    "chirality domain =");
    EXPECT_EQ(l[11], std::string(31, ' ') + "      D: 1     Ch: 1");
}

TEST_F(Domain_File, LabelLinesOfAnyLength) {
    // Twelve domains with chirality: 31 + 24 * 10 characters.
    domain_set(12, true, false);
    mdf::Magnetic_Domain_File_Header(1);
    const auto l = written();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back().size(), 31u + 240u);
    // The chirality labels alternate with the domain labels, and a two-digit number takes a blank
    // from the padding, so a label stays ten characters wide.
    EXPECT_EQ(l.back().substr(l.back().size() - 20), "     Ch:11     Ch:12");
}

TEST_F(Domain_File, OnlyPhasesWithASetAndOneFilePerRun) {
    mdf::Magnetic_Domain_File_Header(1); // no set
    EXPECT_FALSE(lkrn_runtime::unit_opened(mdf::Magnetic_Domain_Unit));
    EXPECT_FALSE(std::filesystem::exists(file));
    // A second qualifying phase adds its header to the open file.
    domain_set(1, false, false);
    t::Phase_Commands[1].Domain_Set_Slot = 1;
    mdf::Magnetic_Domain_File_Header(1);
    mdf::Magnetic_Domain_File_Header(2);
    auto l = written();
    // One domain without chirality makes a header of 2 + 4 + 1 + 3 + 1 = 11 lines. Two headers
    // give 22, and index 11 is the first line of the second one.
    ASSERT_EQ(l.size(), 22u);
    EXPECT_EQ(l[11].substr(l[11].size() - 8), "phase: 2");
    // The next run replaces the file.
    mdf::Magnetic_Domain_File_Header(1);
    l = written();
    // Eleven lines, not 33: the unit was closed by the earlier read, so this header started the
    // file again.
    EXPECT_EQ(l.size(), 11u);
}

} // namespace
