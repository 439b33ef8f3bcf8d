// The Laue intensity reader: where observations go, their codes, the listing
// lines of forbidden and out-of-band records, the threshold sums, and its
// stops and warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/model/packed_hkl.h"
#include "engine/reflections/laue_data.h"
#include "laue_fixture.h"
#include "library/runtime/program_stop.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;
using lkrn_laue_data::Read_Laue_Data;

class Laue_Reader : public lkrn_test::Laue_Fixture {
protected:
    void SetUp() override {
        Laue_Fixture::SetUp();
        rt_phase(1, "I m -3 m", 5.0f);
        rt_phase(2, "I m -3 m", 5.0f);
    }
    static void files(std::initializer_list<std::pair<std::string, std::string>> fs) {
        t::Intensity_File_Names[0].clear();
        for (const auto &[name, text] : fs) {
            std::ofstream(name) << text;
            t::Intensity_File_Names[0].push_back(name);
        }
        t::Laue_Sets[0] = static_cast<int>(fs.size());
    }
    // "" when the reader returned, else the stop's text.
    static std::string read(int phase = 1) {
        try {
            Read_Laue_Data(1, phase);
        } catch (const lkrn_runtime::Program_Stop &) {
            return lkrn_test::Captured_Messages.back();
        }
        return {};
    }
};

// Two files; records: kept with sigma 0, forbidden, out of band, the end mark,
// then (file 2) d exactly at the limit and one below it.
const char *Set1 = "NaCl-like set 1\n"
                   "! comment\n"
                   "# comment\n"
                   "  1 1 0  100.0  0.0  0.0 3.5355 0.0 10.0 1.5 0.0 0.0\n"
                   "  1 0 0   12.5  1.5  0.0 5.0    0.0  0.0 1.6 0.0 0.0\n"
                   "  2 0 0   50.0  5.0  0.0 2.5    0.0  0.0 3.5 0.0 0.0\n"
                   "  0 0 0    0.0  0.0  0.0 0.0    0.0  0.0 0.0 0.0 0.0\n"
                   "  2 2 0   70.0  5.0  0.0 1.7    0.0  0.0 1.0 0.0 0.0\n";
const char *Set2 = "set 2\n"
                   "  2 1 1   30.0  3.0  0.0 2.0412 0.0  0.0 1.0 0.0 0.0\n"
                   "  3 1 0   40.0  3.0  0.0 1.5811 0.0  0.0 1.0 0.0 0.0\n";

TEST_F(Laue_Reader, StoresFromTheTopWithCodesListingsAndSums) {
    lkrn_reflection_tables::phase_in_pattern(1, 1).Dmin_User = 2.0412f;
    files({{"set1.int", Set1}, {"set2.int", Set2}});
    ASSERT_EQ(read(), "");
    auto &ra = wa::Reflection_Arrays;
    EXPECT_EQ(t::Nref_Int[0][0], 4);
    // Rows MaxREFLX - w + 1: 64, 63, 62 from file 1, 61 from file 2.
    const int icod[] = {1, 0, 0, 1}, iww[] = {1, 1, 1, 2};
    for (int w = 1; w <= 4; ++w) {
        const auto e = row(MaxR - w + 1);
        EXPECT_EQ(ra.ICOD(e, 0), icod[w - 1]) << w;
        EXPECT_EQ(wa::Point_Arrays.IWW(e, 0), iww[w - 1]) << w;
        EXPECT_EQ(ra.Code_ph(e, 0), 1);
    }
    const auto e = row(MaxR);
    EXPECT_FLOAT_EQ(ra.SIGM(e, 0), 2.0f); // sigma 0 is stored as 2
    EXPECT_FLOAT_EQ(ra.REFS(e, 3, 0), 0.5f / 3.5355f);
    EXPECT_FLOAT_EQ(ra.REFS(e, 2, 0), 4.0f * 3.5355f * 3.5355f / 2.25f);
    EXPECT_FLOAT_EQ(ra.REFS(e, 4, 0), 1.5f);
    EXPECT_FLOAT_EQ(ra.BETI(e, 0), 10.0f);
    EXPECT_FLOAT_EQ(ra.HALFL(e, 0), 3.5355f);
    EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(e, 0)).h, 1);
    // Counted: (1 1 0) with its sigma of 2 and (2 1 1) at d = DLIM.
    const auto &F = it::int_file(1, 1);
    EXPECT_EQ(F.All.Nobs, 2);
    EXPECT_FLOAT_EQ(F.All.SumF2, 130.0f);
    EXPECT_FLOAT_EQ(F.All.SumF2w, 2500.0f + 100.0f);
    EXPECT_FLOAT_EQ(F.All.SumF, 10.0f + std::sqrt(30.0f));
    EXPECT_FLOAT_EQ(t::Mean_Variance[0][0], (4.0f + 9.0f) / 2.0f);
    EXPECT_TRUE(said(" => Reading Laue intensities from file set1.int"));
    EXPECT_TRUE(listed(" => Only reflections with d > dmin:  2.0412 Angstroms are considered"));
    EXPECT_TRUE(listed(" -> Reflection: (   1   0   0) with intensity:       12.50(        1.50)"
                       "  of set  1 is forbidden (excluded)"));
    EXPECT_TRUE(listed(" -> Reflection: (   2   0   0) with intensity:       50.00(        5.00)"
                       "  of set  1 is excluded"));
    EXPECT_TRUE(listed("    because it is outside then considered wavelength range. Observed "
                       "Lambda = 3.50000"));
    EXPECT_TRUE(
        listed(" -> Nobserv (I>n*sigma):      2 -> Total Number of reflections:          4"));
    EXPECT_TRUE(listed(" => Conventional weight: w(H)=1.0/Variance(GobsH)"));

    // A second phase of the pattern reads nothing.
    ASSERT_EQ(read(2), "");
    EXPECT_EQ(t::Nref_Int[0][1], 0);
    EXPECT_TRUE(
        listed(" -> Nobserv (I>n*sigma):      0 -> Total Number of reflections:          0"));
}

TEST_F(Laue_Reader, MagneticMatricesKeepForbiddenReflectionsUnlistedAndCounted) {
    t::Phase_Symmetry[0].MagMat = 1;
    files({{"set1.int", Set1}});
    ASSERT_EQ(read(), "");
    EXPECT_EQ(wa::Reflection_Arrays.ICOD(row(MaxR - 1), 0), -1);
    EXPECT_EQ(it::int_file(1, 1).All.Nobs, 2);
    for (const auto &l : listing())
        EXPECT_EQ(l.find("forbidden"), std::string::npos) << l;
    // No limit below 0.001.
    for (const auto &l : listing())
        EXPECT_EQ(l.find("dmin"), std::string::npos) << l;
}

// A pattern without spectrum model (monochromatic data) has no band: both
// ends stay 0, and no wavelength is out of it. The phase's one wavelength
// (anomalous scattering) is that of its observations.
TEST_F(Laue_Reader, WithoutBandEveryWavelengthIsKept) {
    t::Lambda_min[0] = 0.0f;
    t::Lambda_max[0] = 0.0f;
    files({{"set1.int", Set1}});
    ASSERT_EQ(read(), "");
    EXPECT_EQ(wa::Reflection_Arrays.ICOD(row(MaxR - 2), 0), 1); // lambda 3.5
    EXPECT_EQ(it::int_file(1, 1).All.Nobs, 2);
    for (const auto &l : listing())
        EXPECT_EQ(l.find("wavelength range"), std::string::npos) << l;
    // The phase's wavelength: the mean of the three records read (1.5, 1.6, 3.5).
    EXPECT_FLOAT_EQ(t::Lambda_Int[0][0], 2.2f);
    // A later phase reads nothing and takes the pattern's mean as well.
    ASSERT_EQ(read(2), "");
    EXPECT_FLOAT_EQ(t::Lambda_Int[0][1], 2.2f);
}

TEST_F(Laue_Reader, UnitWeightsDivideTheWeightedSumByTheMeanVariance) {
    t::Iwg[0] = 1;
    files({{"set2.int", Set2}});
    ASSERT_EQ(read(), "");
    const auto &F = it::int_file(1, 1);
    EXPECT_FLOAT_EQ(F.Mean_Variance, 9.0f);
    EXPECT_FLOAT_EQ(F.All.SumF2w, (100.0f + 40.0f * 40.0f / 9.0f) / 9.0f);
    EXPECT_TRUE(listed("    Mean Variance for unit Weighting:         9.0"));
}

TEST_F(Laue_Reader, StopsAndWarnings) {
    // No record at all.
    files({{"empty.int", "title only\n! nothing\n"}});
    EXPECT_EQ(read(), " Zero reflections!! ");
    EXPECT_TRUE(said(" No reflection read: Probably the format given in the INT file is wrong"));

    // An unreadable line ends its file with a line naming it; what came before stays.
    lkrn_test::Captured_Messages.clear();
    lkrn_laue_tables::Laue_Files_Read.fill(false);
    files({{"bad.int",
            "t\n 1 1 0 100 2 0 3.5 0 0 1.5 0 0\n 2 0 0 abc\n 2 1 1 30 3 0 2 0 0 1 0 0\n"}});
    EXPECT_EQ(read(), "");
    EXPECT_EQ(t::Nref_Int[0][0], 1);
    EXPECT_TRUE(said(" => WARNING: line 3 of bad.int cannot be read: the rest of the file is "
                     "ignored"));

    // An index the packed code cannot hold stops the run at its line: 128 spilt into the
    // next index's bits, and -2147483648 wrapped round.
    const std::pair<const char *, const char *> big[] = {
        {" 128 0 0 30 3 0 2 0 0 1 0 0", " => Index 128 outside -128..127"},
        {" 1 -2147483648 0 30 3 0 2 0 0 1 0 0", " => Index -2147483648 outside -128..127"}};
    for (const auto &[row, index] : big) {
        lkrn_laue_tables::Laue_Files_Read.fill(false);
        files({{"big.int", std::string("t\n 1 1 0 100 2 0 3.5 0 0 1.5 0 0\n") + row + "\n"}});
        EXPECT_EQ(read(), std::string(index) + " in line 3 of the intensity file: big.int");
    }

    // Nothing above the threshold: the mean variance is 1, with a warning.
    lkrn_test::Captured_Messages.clear();
    lkrn_laue_tables::Laue_Files_Read.fill(false);
    t::Phase_Pattern[0][0].Rmub = 100.0f;
    files({{"weak.int", "t\n 1 1 0 10 2 0 3.5 0 0 1.5 0 0\n"}});
    EXPECT_EQ(read(), "");
    EXPECT_FLOAT_EQ(t::Mean_Variance[0][0], 1.0f);
    EXPECT_TRUE(said(" => WARNING: no observation of phase 1 passes the threshold: mean "
                     "variance taken as 1"));

    // A missing file; fewer point rows than reflection rows.
    lkrn_laue_tables::Laue_Files_Read.fill(false);
    t::Intensity_File_Names[0] = {"none.int"};
    t::Laue_Sets[0] = 1;
    EXPECT_EQ(read(), " => Error opening the intensity file: none.int");
    lkrn_run_dimensions::Run_Dimensions.MaxPOINT = MaxR - 1;
    EXPECT_EQ(read(), " => MaxPOINT (      63) is smaller than MaxREFLX (      64): Laue "
                      "observations need a point row each");
}

} // namespace
