// Merging of equivalent reflections: the weighted mean and its sigma, the
// lines of the data-reduction file, the rewritten Fourier file, grouping by
// sin(theta)/lambda and by operator, the Friedel flag over two runs, refused
// records, NaCl against cctbx; the phase merge by calculated intensity.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/data_files/merge_equivalents.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace me = lkrn_merge_equivalents;
namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace wa = lkrn_work_arrays;

// A file that does not exist gives an empty vector, not an error, so callers check the size or a
// line before they trust the content. The newline that ends the last record adds no empty line, so
// the size of the result is the number of records.
std::vector<std::string> lines(const std::string &file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Compares whole lines, blanks included, so each expected text also fixes the column positions of
// the output.
bool has(const std::vector<std::string> &v, const std::string &l) {
    return std::find(v.begin(), v.end(), l) != v.end();
}

// One observation as the tests give it: indices, observed value, its sigma, and sin(theta)/lambda.
// The last is written to the record as given, so it need not fit the cell.
struct Line {
    int h, k, l;
    float fobs, sig, st;
};

// Fills the tables of phase 1 with a space group and a cubic cell of edge a. The tables are global
// and keep their values, so a test that needs another group sets it before it merges, and SetUp
// puts P m -3 m back for the next test.
void set_phase(const std::string &group, float a) {
    lkrn_crystallographic_symmetry::Set_SpaceGroup(group, t::Phase_Symmetry[0].Space_Group);
    lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, t::Phase_Cell_Type[0], 'A');
}

class Merge : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir_;
    const std::string fou = "merge_test.fou";
    void SetUp() override {
        lkrn_test::install_capture_roles();
        lkrn_run_globals::Run_File_Names[0] = "merge_test";
        // A merge with Job 0 clears this flag and a later one with Job 1 leaves it cleared, so
        // without this line the result of a test would depend on which tests ran before it.
        me::Friedel_Flag = true; // as at the start of a process
        t::Job[0] = 1;
        set_phase("P m -3 m", 4.0f);
    }
    void TearDown() override {
        rt::close_unit(9);
        for (const char *f : {"merge_test.fou", "merge_test.mrg"})
            std::filesystem::remove(f);
        t::Job[0] = 0;
    }
    // Writes the Fourier file of Fou 5 on unit 9 and merges it.
    void merge(const std::vector<Line> &in) {
        // Replace drops what an earlier merge left under this name, so a test can call this
        // several times and find the result of its last input alone.
        rt::Open_Options o;
        o.status = rt::Status::Replace;
        rt::open_unit(9, fou, o);
        // The calculated value 7.5 and the phase 45 stand before Fobs, sigma and sin(theta)/lambda
        // in the record. They are the same for all lines, so the merged output must show them
        // unchanged.
        for (const auto &x : in)
            rt::write_unit(9, "(3I4,5F14.6,A)",
                           {x.h, x.k, x.l, 7.5f, 45.0f, x.fobs, x.sig, x.st, "     "});
        // The merge gets the unit number while the unit is still open; the flush puts the records
        // in the file before it starts. The unit is closed afterwards, so that the tests can read
        // the rewritten file by name.
        rt::flush_unit(9);
        me::Merge_Equivalents(9, 1);
        rt::close_unit(9);
    }
};

TEST_F(Merge, ThreeEquivalentsGiveTheWeightedMeanAndTheFactors) {
    merge({{1, 0, 0, 100, 10, 0.1f}, {0, 1, 0, 110, 10, 0.1f}, {0, 0, 1, 90, 20, 0.1f}});
    EXPECT_FALSE(me::ERR_Merge);
    const auto m = lines("merge_test.mrg");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], " DATA REDUCTION FILE ");
    EXPECT_EQ(m[1], "");
    EXPECT_TRUE(has(m, "    1   1   0   0                       100.000      10.000                "
                       "0.1000"));
    EXPECT_TRUE(has(m, "    3   0   0   1                        90.000      20.000                "
                       "0.1000"));
    // M = 0.4444 * 100 + 0.4444 * 110 + 0.1111 * 90; S = max(40/3, sqrt(V) = 6.667).
    EXPECT_TRUE(has(m, "   =>   1   0   0     3     1     3     103.333      13.333"));
    EXPECT_TRUE(has(m, "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   "
                       "Sin(Theta)/Lambda"));
    // The digits after 103.3333 are those of the nearest single-precision number, so the line also
    // fixes the precision in which the mean is held.
    EXPECT_TRUE(has(m, "   1   0   0  103.33333588   13.33333302    7.50000000   45.00000000    "
                       "0.10000000"));
    // The summary is the last seven lines, a blank one first. R-internal is the sum of |F - M|
    // over the sum of F: (3.333 + 6.667 + 13.333) / 300 = 7.78 %. R-weighted, with w = 1/sigma^2,
    // is the root of sum w(F - M)^2 over sum wF^2: sqrt(1.0 / 241.25) = 6.44 %. The average sigma
    // is that of the single merged reflection.
    const std::vector<std::string> tail(m.end() - 7, m.end());
    const std::vector<std::string> want{"",
                                        " => Number of reflections read               :      3",
                                        " => Number of valid independent   reflections:      1",
                                        " => Number of equivalent          reflections:      3",
                                        " => R-internal for equivalent reflections (%):   7.78",
                                        " => R-weighted for equivalent reflections (%):   6.44",
                                        " => Average sigfob  equivalent reflections   :  13.33"};
    EXPECT_EQ(tail, want);
    // The same file that held the three input records now holds one: indices, mean, calculated
    // value and phase. Sigma and sin(theta)/lambda are no longer in it.
    const auto f = lines(fou);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], "   1   0   0  103.33333588    7.50000000     45.0000");
}

TEST_F(Merge, GroupingBySinThetaOverLambdaAndOperators) {
    struct Case {
        const char *name;
        std::vector<Line> in;
        int unique;
    };
    // Two records merge if their sin(theta)/lambda agree and an operator relates them; each case
    // breaks or stretches one condition. Equal indices do not help when the written values differ
    // by 2e-5. (3 0 0) and (2 2 1) share h2+k2+l2 = 9 and so the same value, but no operator of P
    // m -3 m links them. In the last case (1 0 0) and (0 0 1) merge across the (1 1 1) between
    // them, so three records give two.
    const Case cases[] = {
        {"one line", {{2, 1, 0, 50, 5, 0.2f}}, 1},
        {"same indices, s apart by 2e-5", {{1, 1, 0, 50, 5, 0.2f}, {1, 1, 0, 60, 5, 0.20002f}}, 2},
        {"same s, not equivalent", {{3, 0, 0, 50, 5, 0.375f}, {2, 2, 1, 60, 5, 0.375f}}, 2},
        {"equivalent but stored apart",
         {{1, 0, 0, 50, 5, 0.125f}, {1, 1, 1, 9, 1, 0.2f}, {0, 0, 1, 60, 5, 0.125f}},
         2},
    };
    for (const auto &c : cases) {
        merge(c.in);
        EXPECT_EQ(static_cast<int>(lines(fou).size()), c.unique) << c.name;
    }
    // One line: nothing to compare.
    merge({{2, 1, 0, 50, 5, 0.2f}});
    // A reflection without a partner counts as independent but not as equivalent. Both R values
    // must then print as 0.00, while the average sigma still takes the reflection's own 5.
    const auto m = lines("merge_test.mrg");
    EXPECT_TRUE(has(m, " => Number of equivalent          reflections:      0"));
    EXPECT_TRUE(has(m, " => R-internal for equivalent reflections (%):   0.00"));
    EXPECT_TRUE(has(m, " => R-weighted for equivalent reflections (%):   0.00"));
    EXPECT_TRUE(has(m, " => Average sigfob  equivalent reflections   :   5.00"));
    EXPECT_TRUE(has(m, "   =>   2   1   0     1     1     1      50.000       5.000"));
}

// The four merges build on each other through the Friedel flag, so their order matters: Job 0 has
// to run before the last one to show that the flag stays cleared.
TEST_F(Merge, FriedelPairsAfterAnXrayRunOnlyByAnOperator) {
    const std::vector<Line> pair{{1, 2, 3, 50, 5, 0.3f}, {-1, -2, -3, 60, 5, 0.3f}};
    set_phase("P 1", 5.0f);
    merge(pair);
    EXPECT_EQ(lines(fou).size(), 1u); // neutrons: Friedel's law holds
    t::Job[0] = 0;
    merge(pair);
    EXPECT_EQ(lines(fou).size(), 2u); // X-rays: P 1 has no inversion
    // The flag is still cleared here. The pair merges because P -1 has the inversion among its own
    // operators.
    set_phase("P -1", 5.0f);
    merge(pair);
    EXPECT_EQ(lines(fou).size(), 1u);
    // The flag is not set again by a later neutron run of the same process.
    t::Job[0] = 1;
    set_phase("P 1", 5.0f);
    merge(pair);
    EXPECT_EQ(lines(fou).size(), 2u);
}

// The bad record is the second one, so the refusal comes after a good record was already there to
// be read. The file must still hold both lines exactly as written, with no partial result in place
// of them.
TEST_F(Merge, RecordsThatCannotBeMergedLeaveTheFileAsWritten) {
    struct Case {
        std::string bad, text;
    };
    const Case cases[] = {
        {"   1   0   0      7.500000     45.000000    100.000000      0.000000      0.100000",
         " => Merging of equivalent reflections: sigma of 0 or less in line 2 of merge_test.fou"},
        {"   1   0   0      7.500000     45.000000    100.000000     -1.000000      0.100000",
         " => Merging of equivalent reflections: sigma of 0 or less in line 2 of merge_test.fou"},
        {"  Phase no.:   1 NaCl",
         " => Merging of equivalent reflections: line 2 of merge_test.fou is not a reflection "
         "record"},
    };
    for (const auto &c : cases) {
        // The message list is compared as a whole below, so it must start empty for each case;
        // this also shows that a refusal is reported exactly once.
        lkrn_test::Captured_Messages.clear();
        rt::Open_Options o;
        o.status = rt::Status::Replace;
        rt::open_unit(9, fou, o);
        const std::string good =
            "   0   1   0      7.500000     45.000000    100.000000     10.000000      0.100000";
        // The records go out as finished text, since the phase heading of the last case could not
        // be written through the numeric format that merge() uses.
        rt::write_record(9, good);
        rt::write_record(9, c.bad);
        rt::flush_unit(9);
        me::Merge_Equivalents(9, 1);
        rt::close_unit(9);
        EXPECT_TRUE(me::ERR_Merge);
        EXPECT_EQ(me::ERR_Merge_Mess, c.text);
        EXPECT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{c.text});
        EXPECT_EQ(lines(fou), (std::vector<std::string>{good, c.bad}));
    }
}

TEST_F(Merge, NaClAgainstCctbx) {
    // NaCl.hkl in the Fourier layout (scripts/fixtures/make_nacl_merge_fixture.py).
    const std::string dir = std::string(LATKERN_TEST_DATA) + "/single_crystal/";
    // Reference figures by name. They are read with at(), which throws for a missing name, whereas
    // operator[] would quietly compare against 0.
    std::map<std::string, double> ref;
    {
        std::ifstream in(dir + "NaCl_merge_reference.txt");
        std::string key;
        double v;
        while (in >> key >> v)
            ref[key] = v;
    }
    // The merge rewrites its input, so it works on a copy and the fixture stays as it is for the
    // next run.
    std::filesystem::copy_file(dir + "NaCl_fourier5.txt", fou,
                               std::filesystem::copy_options::overwrite_existing);
    set_phase("F m -3 m", 5.641087f);
    rt::Open_Options o;
    // Old keeps the copied records; Replace, as in merge(), would empty the file before the merge
    // reads it.
    o.status = rt::Status::Old;
    rt::open_unit(9, fou, o);
    me::Merge_Equivalents(9, 1);
    rt::close_unit(9);
    EXPECT_FALSE(me::ERR_Merge);
    EXPECT_EQ(static_cast<double>(lines(fou).size()), ref.at("unique"));
    const auto m = lines("merge_test.mrg");
    // Returns the number that follows a summary heading. A heading that is not found gives -1,
    // which no count or R value can equal, so a changed heading fails the comparison.
    auto value = [&](const std::string &head) {
        for (const auto &l : m)
            if (l.rfind(head, 0) == 0)
                return std::stod(l.substr(head.size()));
        return -1.0;
    };
    EXPECT_EQ(value(" => Number of reflections read               : "), ref.at("read"));
    EXPECT_EQ(value(" => Number of valid independent   reflections: "), ref.at("unique"));
    // The listing prints two decimals, so half a unit of the last one, 0.005, is the closest
    // agreement that can be asked for. The cctbx value is a fraction and is scaled to per cent;
    // r_weighted is compared as it stands.
    EXPECT_NEAR(value(" => R-internal for equivalent reflections (%): "),
                100 * ref.at("cctbx_r_int"), 0.005);
    EXPECT_NEAR(value(" => R-weighted for equivalent reflections (%): "), ref.at("r_weighted"),
                0.005);
    EXPECT_EQ(value(" => R-internal for equivalent reflections (%): "), 2.43);
    EXPECT_EQ(value(" => R-weighted for equivalent reflections (%): "), 2.70);
}

// --- the phase merge ----------------------------------------------------------

struct Refl {
    // ivk is the number of the propagation vector, counted from 1; 0 means the reflection has
    // none.
    int h, k, l, ivk;
    // ff is the calculated intensity, st is sin(theta)/lambda.
    float fobs, sig, ff, st;
    int cod = 1;
};

// Length of the reflection arrays. It must hold the reflections of the phase under test and one
// for each phase before it, because slots are counted down from the end and the unsigned index
// would wrap below 0.
constexpr int Max_Refl = 64;

// Phase `ph` of pattern `p` (phases before it with one reflection each).
void phase_reflections(int p, int ph, const std::vector<Refl> &rs) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    // The engine finds reflections by counting down from this size, so it must equal the first
    // dimension allocated below.
    d.MaxREFLX = Max_Refl;
    auto &ra = wa::Reflection_Arrays;
    for (auto *a : {&ra.FF, &ra.FOBS, &ra.SIGM, &ra.CORR}) {
        // The arrays are global and may still be held from an earlier test, so they are released
        // before they are allocated. The second dimension, 12, is the highest pattern number the
        // tests use.
        a->release();
        a->allocate({Max_Refl, 12, 1});
        a->fill(1.0f);
    }
    for (auto *a : {&ra.IHKL, &ra.ICOD, &ra.IREFS}) {
        a->release();
        a->allocate({Max_Refl, 12, 1});
        a->fill(0);
    }
    ra.REFS.release();
    ra.REFS.allocate({Max_Refl, 6, 12});
    const auto ps = static_cast<std::size_t>(p - 1);
    // The reflections of a phase follow those of the phases before it. With one reflection in each
    // of these, phase ph starts exactly ph - 1 slots further down.
    for (int k = 1; k < ph; ++k)
        t::Nref_Int[ps][static_cast<std::size_t>(k - 1)] = 1;
    t::Nref_Int[ps][static_cast<std::size_t>(ph - 1)] = static_cast<int>(rs.size());
    for (std::size_t r = 0; r < rs.size(); ++r) {
        // Reflections run from the end of the array towards its start: phase 1 uses slots 63, 62,
        // ..., and phase 3 begins at 64 - 2 - 1 = 61.
        const auto s = static_cast<std::size_t>(Max_Refl - (ph - 1) - 1) - r;
        const auto &x = rs[r];
        // Packs three indices into one integer, one byte each, shifted by 128 so that -128 to 127
        // fit. (1 0 0) becomes 129 * 65536 + 128 * 256 + 128 = 8487040.
        ra.IREFS(s, ps) = (x.h + 128) * 65536 + (x.k + 128) * 256 + (x.l + 128);
        ra.IHKL(s, ps) = x.ivk;
        ra.ICOD(s, ps) = x.cod;
        ra.FOBS(s, ps) = x.fobs;
        ra.SIGM(s, ps) = x.sig;
        ra.FF(s, ps) = x.ff;
        ra.REFS(s, 3, ps) = x.st;
    }
    // The table is global, so values of other tests are cleared before slot 1 is set.
    for (int slot = 1; slot <= 40; ++slot)
        t::Phase_Param_Table.value(ph, slot, p) = 0.0f;
    t::Phase_Param_Table.value(ph, 1, p) = 1.0f;
    // A phase of its own: kinds and vectors an earlier test set change what the reader takes.
    t::Phase_Header[static_cast<std::size_t>(ph - 1)] = {};
    t::Propagation_Vectors[static_cast<std::size_t>(ph - 1)] = {};
    // Lambda and iPow return in the fourth line of the merged .int file; the reset before them
    // makes the Itypdata printed there 0.
    auto &h = lkrn_integrated_tables::int_file(p, ph);
    h = {};
    h.Lambda = 0.8f;
    h.iPow = 0;
    t::Title = "Merge test";
}

class Merge_Int : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir_;
    void SetUp() override {
        lkrn_test::install_capture_roles();
        // Stem of the output names, which continue with the phase and then the pattern, the
        // reverse of the argument order of Merge_Equivalents_Int: pattern 12, phase 11 gives
        // mint_11_12.mrg.
        lkrn_run_globals::Run_File_Names[0] = "mint";
    }
    void TearDown() override {
        // Closed here as well, because a test that stops at a failed ASSERT may not have reached
        // its own close.
        rt::close_unit(me::Merged_Int_Unit);
        for (const auto &e : std::filesystem::directory_iterator("."))
            if (e.path().filename().string().rfind("mint_", 0) == 0)
                std::filesystem::remove(e.path());
    }
};

TEST_F(Merge_Int, EqualSinThetaAndCalculatedIntensityMerge) {
    struct Case {
        float st2, ff2;
        int unique;
    };
    // The first reflection has 0.25 and 12.34. Differences of 8e-6 and 5e-5 still merge; 2e-4 in
    // the intensity alone, or 2e-5 in sin(theta)/lambda alone, keeps the two apart. Both
    // quantities must therefore agree.
    const Case cases[] = {
        {0.250008f, 12.34005f, 1}, {0.250000f, 12.34020f, 2}, {0.250020f, 12.34000f, 2}};
    for (const auto &c : cases) {
        phase_reflections(
            1, 1, {{1, 0, 0, 0, 100, 10, 12.34f, 0.25f}, {0, 1, 0, 0, 90, 10, c.ff2, c.st2}});
        float rf = -1;
        me::Merge_Equivalents_Int(1, 1, rf);
        rt::close_unit(me::Merged_Int_Unit);
        const auto m = lines("mint_1_1.mrg");
        EXPECT_TRUE(has(m, " => Number of valid independent   reflections:      " +
                               std::to_string(c.unique)))
            << c.st2 << " " << c.ff2;
    }
}

TEST_F(Merge_Int, FilesOfTheUniqueReflectionsAndTheirAgreement) {
    // Ic 90 and 55 against M 100 and 50: rf = 100 (10 + 5) / (150 + 0.0201);
    // Ic 0.01 is listed but not kept, 0.0101 kept (both equal to their M).
    phase_reflections(1, 3,
                      {{1, 0, 0, 0, 100, 10, 90, 0.1f},
                       {1, 1, 0, 0, 50, 5, 55, 0.2f},
                       {1, 1, 1, 0, 0.01f, 1, 0.01f, 0.3f},
                       {2, 0, 0, 0, 0.0101f, 1, 0.0101f, 0.4f},
                       {2, 1, 0, 0, 7, 1, 5, 0.5f, 0}}); // ICOD 0 scales nothing: left out
    float rf = -1;
    me::Merge_Equivalents_Int(1, 3, rf);
    EXPECT_NEAR(rf, 1500.0 / 150.0201, 1e-4);
    rt::close_unit(me::Merged_Int_Unit);
    const auto m = lines("mint_3_1.mrg");
    EXPECT_EQ(m.back(), " => RF-factor (obs-calc) after averaging     :  10.00");
    // Four of the five reflections count as read: the one with ICOD 0 is passed over before the
    // counting.
    EXPECT_TRUE(has(m, " => Number of reflections read               :      4"));
    EXPECT_TRUE(has(m, "   1   1   1       0.0100       1.0000  1  0.0100  0.3000"));
    // The .int file opens with the title, the format of its records, a heading and the wavelength
    // line. (1 1 1) is missing here although the listing has it, and its 0.01 still enters the sum
    // under rf.
    const auto f = lines("mint_3_1_merged.int");
    const std::vector<std::string> want{
        "Merge test",
        "(3i4,2f13.4,i3,4f8.4)",
        "!  Lambda  Itypdata  iPow ",
        "  0.8000       0       0",
        "   1   0   0     100.0000      10.0000  1 90.0000  0.1000",
        "   1   1   0      50.0000       5.0000  1 55.0000  0.2000",
        "   2   0   0       0.0101       1.0000  1  0.0101  0.4000"};
    EXPECT_EQ(f, want);
}

TEST_F(Merge_Int, SatellitesCarryTheirVectorAndNamesHoldPlainDigits) {
    phase_reflections(12, 11, {{1, 0, 0, 2, 100, 10, 90, 0.1f}, {1, 0, 0, 0, 50, 5, 55, 0.2f}});
    // Entry 10 is phase 11. The vectors are set after phase_reflections, which clears them for its
    // phase.
    auto &pv = t::Propagation_Vectors[10];
    pv.Nvk = 2;
    pv.k = {{0.5f, 0, 0}, {0, 0, 0.5f}};
    float rf = -1;
    me::Merge_Equivalents_Int(12, 11, rf);
    rt::close_unit(me::Merged_Int_Unit);
    const auto m = lines("mint_11_12.mrg");
    // The last three columns are the indices with the vector added: (1 0 0) with vector 2, (0 0
    // 0.5), gives 1.00 0.00 0.50. With ivk 0 they repeat h, k, l.
    EXPECT_TRUE(has(m, "   1   0   0   2     100.0000      10.0000  1   90.0000    0.1000    "
                       "1.00    0.00    0.50"));
    EXPECT_TRUE(has(m, "   1   0   0   0      50.0000       5.0000  1   55.0000    0.2000    "
                       "1.00    0.00    0.00"));
    const auto f = lines("mint_11_12_merged.int");
    // Nine lines: title, format, heading, wavelength line, number of vectors, two vectors, two
    // reflections.
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[1], "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)");
    EXPECT_EQ(f[4], "    2");
    EXPECT_EQ(f[6], "    2   0.00000   0.00000   0.50000");
    EXPECT_EQ(f[7], "   1   0   0   2     100.0000      10.0000  1   90.00  0.1000    1.00    0.00"
                    "    0.50");
    // The declared format reads every value of the line back, h3 included.
    int h, k, l, ivk, cod;
    float fo, sg, ic, st, h1, h2, h3;
    ASSERT_EQ(rt::read_fmt(f[7], f[1], {h, k, l, ivk, fo, sg, cod, ic, st, h1, h2, h3}), 0);
    EXPECT_EQ(h3, 0.5f);
    EXPECT_EQ(st, 0.1f);
    pv = {};
}

TEST_F(Merge_Int, MergedFileReadsBackAsObservations) {
    phase_reflections(1, 1,
                      {{2, 0, 0, 0, 100, 10, 90, 0.1f},
                       {0, 2, 0, 0, 110, 10, 90, 0.1f},
                       {2, 2, 0, 0, 50, 5, 55, 0.2f}});
    float rf = -1;
    me::Merge_Equivalents_Int(1, 1, rf);
    rt::close_unit(me::Merged_Int_Unit);
    // The reader, on unit 15 through the run-file role, into the same arrays.
    auto roles = lkrn_test::capture_roles();
    // The reader asks for its input through this role. The replacement ignores the arguments and
    // opens the file just merged on unit 15.
    roles.Open_Run_Files = [](int, int, int) {
        rt::open_unit(15, "mint_1_1_merged.int", {rt::Status::Old, rt::Action::Read});
    };
    lkrn_front_end::install_roles(roles);
    auto &ra = wa::Reflection_Arrays;
    // The reader needs these further arrays, which phase_reflections does not provide. They are
    // released at the end of the test.
    for (auto *a : {&ra.MLT})
        a->allocate({Max_Refl, 12, 1});
    for (auto *a : {&ra.GAM, &ra.ASFA, &ra.BSFA})
        a->allocate({Max_Refl, 12, 1});
    ra.extraSXinfo.allocate(Max_Refl, 12);
    wa::Point_Arrays.IWW.allocate({Max_Refl, 12, 1});
    auto &sym = lkrn_reflection_tables::phase_symmetry(1);
    sym = {};
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", sym.SpG);
    lkrn_crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, sym.Cell);
    // phase_reflections left a count of 3 here; clearing it makes the 2 checked below the reader's
    // own result.
    t::Nref_Int = {};
    rt::open_unit(7, "mint_listing.out", {rt::Status::Replace, rt::Action::Write});
    lkrn_integrated_intensity_file::Read_Integrated_Intensities(1, 1);
    rt::close_unit(7);
    ASSERT_EQ(t::Nref_Int[0][0], 2);
    // Before the read these two slots held 100 and 110, the unmerged input, so 105 and 50 can come
    // only from the file. Sigma is the larger of the mean 10 and 1/sqrt(0.02) = 7.07.
    EXPECT_EQ(ra.FOBS(Max_Refl - 1, 0), 105.0f); // (2 0 0) and (0 2 0), equal weights
    EXPECT_EQ(ra.SIGM(Max_Refl - 1, 0), 10.0f);
    EXPECT_EQ(ra.FOBS(Max_Refl - 2, 0), 50.0f);
    for (auto *a : {&ra.GAM, &ra.ASFA, &ra.BSFA})
        a->release();
    ra.MLT.release();
    ra.extraSXinfo.release();
    wa::Point_Arrays.IWW.release();
    std::filesystem::remove("mint_listing.out");
}

TEST_F(Merge_Int, ZeroSigmaRefusesTheMerge) {
    phase_reflections(1, 1, {{1, 0, 0, 0, 100, 0, 90, 0.1f}});
    float rf = -1;
    me::Merge_Equivalents_Int(1, 1, rf);
    EXPECT_TRUE(me::ERR_Merge);
    EXPECT_EQ(me::ERR_Merge_Mess,
              " => Merging of phase 1: sigma of 0 or less for (1 0 0) of pattern 1");
    // A refused merge leaves no listing behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists("mint_1_1.mrg"));
}

} // namespace

namespace {

// The phase line of the Fourier file by layout: a SHELX-type file (|Fou| 2) gets none for its
// first phase and the end record 0 0 0 before that of a later phase; the others get theirs.
TEST(Fourier_Phase_Line, ShelxTypeFilesHoldRecordsAlone) {
    lkrn_test::Scratch_Dir dir;
    // `wanted` is the return value, whether the caller is to write a phase line; `written` is what
    // the call itself adds to the file, empty for nothing. The sign of fou makes no difference.
    const struct {
        int fou;
        bool after_records, wanted;
        const char *written;
    } cases[] = {
        {2, false, false, ""},
        {-2, false, false, ""},
        {2, true, true, "   0   0   0    0.00    0.00"},
        {-2, true, true, "   0   0   0    0.00    0.00"},
        {1, false, true, ""},
        {1, true, true, ""},
        {5, true, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fou);
        rt::open_unit(9, "run.fou", {rt::Status::Replace, rt::Action::ReadWrite});
        // One reflection record stands for an earlier phase; without it the file is empty, as
        // before the first phase.
        if (c.after_records)
            rt::write_record(9, "   1   0   0   10.00    1.00");
        EXPECT_EQ(me::Fourier_Phase_Line_Wanted(9, c.fou), c.wanted);
        rt::close_unit(9);
        std::ifstream in("run.fou");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        // The record written above does not count as output of the call: with it the file must
        // have more than one line before its last line is taken.
        const std::string last = lines.size() > (c.after_records ? 1u : 0u) ? lines.back() : "";
        EXPECT_EQ(last, c.written);
    }
}

} // namespace
