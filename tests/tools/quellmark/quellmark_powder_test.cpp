// The powder observation reader (groups, merge of equivalent reflections), the term C7, and a
// powder run through the program with its resolution cut, profile term and profile file.
#include "tools/quellmark/quellmark.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
using namespace lkrn_quellmark;
namespace ru = lkrn_reflections_utilities;
using lkrn_test::read_file;

struct Powder_Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

Powder_Structure rutile_structure() {
    Powder_Structure s;
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File(
        std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf", s.cell, s.spg, s.atoms, "LKF");
    EXPECT_FALSE(lkrn_structure_files::ERR_Form);
    return s;
}

void read_powder(const std::string &file, const Powder_Structure &s) {
    Optimiser_Observations = Optimiser_Observations_Type{};
    auto &O = Optimiser_Observations;
    Read_Powder_Observations(file, s.cell, s.spg, true, O.Powder_Observations, O.Opt_Reflections);
}

// Rutile, ascending sin(theta)/lambda: 110 0.154, 101 0.201, 200 0.218, 111 0.229, 210 0.243,
// 211 0.296, 220 0.308. 011 is 101 by the fourfold axis, -1 -1 0 the Friedel mate of 110.
const std::string rutile_lines = "2 1 1 0 0 5\n"
                                 "2 1 0 12.0 1.2 6\n"
                                 "1 1 0 50.0 5.0 1\n"
                                 "1 0 1 0.0 9.0 2\n"
                                 "0 1 1 -1.0 9.0 3\n"
                                 "2 0 0 30.0 3.0 4\n"
                                 "1 1 1 20.0 2.0 7\n"
                                 "2 2 0 8.0 0.8 8\n"
                                 "-1 -1 0 6.0 0.6 9\n"
                                 "0 0 2 0.0 1.0 10\n";

TEST(QuellmarkPowder, GroupsAndMergedReflections) {
    lkrn_test::Scratch_Dir dir;
    const Powder_Structure s = rutile_structure();
    lkrn_test::write_file("obs.INT", "title\nformat\n 1.5406 0 0\n" + rutile_lines);
    read_powder("obs.INT", s);
    const auto &O = Optimiser_Observations;
    const auto &P = O.Powder_Observations;
    EXPECT_FLOAT_EQ(O.Obs_Wavelength, 1.5406f);
    // The trailing 002 closes no group.
    ASSERT_EQ(P.NObs, 6);
    const std::vector<int> sizes = {2, 1, 3, 1, 1, 1};
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(P.Obs[static_cast<std::size_t>(g)].NRef, sizes[static_cast<std::size_t>(g)]);
    const auto &g3 = P.Obs[2];
    EXPECT_FLOAT_EQ(g3.Gobs, 30.0f);
    EXPECT_FLOAT_EQ(g3.SGobs, 3.0f);
    EXPECT_EQ(g3.Hkl[1], (ru::Vec3i{0, 1, 1}));
    EXPECT_EQ(g3.Code, (std::vector<int>{2, 3, 4}));
    EXPECT_FLOAT_EQ(O.Obs_Sum, 12 + 50 + 30 + 20 + 8 + 6);

    // Seven distinct reflections in ascending s; 101 and 011 share one entry, and so do the
    // 110 of group 2 and its Friedel mate in group 6.
    const auto &R = O.Opt_Reflections;
    ASSERT_EQ(R.NRef, 7);
    for (int i = 1; i < R.NRef; ++i)
        EXPECT_LE(R.Ref[static_cast<std::size_t>(i - 1)].S, R.Ref[static_cast<std::size_t>(i)].S);
    EXPECT_EQ(R.Ref[0].H, (ru::Vec3i{1, 1, 0}));
    EXPECT_NEAR(R.Ref[0].S, 0.5 * std::sqrt(2.0) / 4.5937, 1e-6);
    EXPECT_EQ(R.Ref[0].Mult, 4);
    EXPECT_EQ(R.Ref[1].Mult, 8);
    EXPECT_EQ(g3.Ref, (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(P.Obs[1].Ref, (std::vector<int>{1}));
    EXPECT_EQ(P.Obs[5].Ref, (std::vector<int>{1}));
    EXPECT_EQ(P.Obs[0].Ref, (std::vector<int>{6, 5}));
    for (const auto &r : R.Ref)
        EXPECT_EQ(r.Fo, 0.0f);

    // No header under any other name; the wavelength stays.
    lkrn_test::write_file("obs.dat", rutile_lines);
    read_powder("obs.dat", s);
    EXPECT_EQ(O.Obs_Wavelength, 0.0f);
    EXPECT_EQ(O.Powder_Observations.NObs, 6);

    read_powder("none.dat", s);
    EXPECT_TRUE(O.Err_Obs);
    EXPECT_EQ(O.Err_Obs_Mess, "  Error opening the file: none.dat");
    EXPECT_EQ(O.Opt_Reflections.NRef, 0);

    // A record that does not read stops the reading at its line; no closed group is no list.
    lkrn_test::write_file("cut.int", "title\nformat\n 1.5406 0 0\n2 1 1 0 0 5\n2 1 0 12.0\n");
    read_powder("cut.int", s);
    EXPECT_TRUE(O.Err_Obs);
    EXPECT_EQ(O.Err_Obs_Line, 5);
    EXPECT_EQ(O.Err_Obs_Mess,
              "  Error reading the reflection (h k l F sigma code) at line 5 of the file: cut.int");
    // So does an index beyond the lists' four columns (one at the end of int wrapped round).
    for (const char *row : {"2147483647 -2147483648 0 12.0 1 0", "0 0 -1000 12.0 1 0"}) {
        lkrn_test::write_file("big.int", std::string("title\nformat\n 1.5406 0 0\n2 1 1 0 0 5\n") +
                                             row + "\n");
        read_powder("big.int", s);
        EXPECT_TRUE(O.Err_Obs) << row;
        EXPECT_EQ(O.Err_Obs_Line, 5) << row;
        EXPECT_EQ(O.Err_Obs_Mess,
                  "  An index beyond 999 in the reflection at line 5 of the file: big.int");
    }
    lkrn_test::write_file("open.dat", "2 1 1 0 0 5\n");
    read_powder("open.dat", s);
    EXPECT_TRUE(O.Err_Obs);
    EXPECT_EQ(O.Err_Obs_Mess, "  No reflection in the file: open.dat");
}

// C7 = 100 sum_g |Gobs - s G| / Obs_Sum with s = Obs_Sum / sum |Fc| and G the signed sum.
TEST(QuellmarkPowder, FoFcPowderByHand) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("obs.dat", "1 1 0 0 1 0\n1 0 1 30 3 0\n2 0 0 10 1 0\n");
    read_powder("obs.dat", rutile_structure());
    auto &O = Optimiser_Observations;
    auto &R = O.Opt_Reflections.Ref;
    ASSERT_EQ(O.Opt_Reflections.NRef, 3);
    // All Fc 0: scale 1, the whole observation left.
    EXPECT_FLOAT_EQ(Cost_FoFc_Powder(), 100.0f);
    EXPECT_FLOAT_EQ(O.Obs_Scale, 1.0f);
    R[0].Fc = 1.0f;
    R[1].Fc = 2.0f;
    R[2].Fc = 5.0f;
    // s = 40 / 8 = 5: |30 - 15| + |10 - 25| over 40.
    EXPECT_FLOAT_EQ(Cost_FoFc_Powder(), 75.0f);
    EXPECT_FLOAT_EQ(O.Obs_Scale, 5.0f);
}

lkrn_test::Process_Result run_quellmark(const std::vector<std::string> &args) {
    return lkrn_test::run_process(QUELLMARK_PATH, args, fs::current_path(), "\n");
}

std::string contributions(std::initializer_list<float> c) {
    std::string s(24, ' ');
    for (float x : c) {
        char f[16];
        std::snprintf(f, sizeof f, "%12.4f", static_cast<double>(x));
        s += f;
    }
    return s + "\n";
}

// Rutile's O x against the groups above, with C7 and the profile term; MIN-DSPACING 2.0
// (limit 0.2525) keeps 211, the first beyond it, and the four groups ending before 220.
TEST(QuellmarkPowder, PowderRunWithProfileThroughTheProgram) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("obs.int", "title\nformat\n 1.5406 0 0\n" + rutile_lines);
    lkrn_test::write_file("run.spr",
                          "! Npoi  Neff x-unit\n 3 7 0\n! h\n! h\n"
                          "1 1 1 1 500.0 25.0 0.0 10.0 27.4\n" +
                              contributions({1.0f}) + "2 2 2 3 900.0 30.0 0.0 10.0 36.1\n" +
                              contributions({0.5f, 0.7f}) + "3 3 8 8 100.0 10.0 0.0 10.0 80.0\n" +
                              contributions({1.0f}));
    lkrn_test::write_file(
        "abc.lkf", read_file(std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf") +
                       "OPTI fofc-powder 1 powder_profile 1\nHKL-OBS obs.int\nMIN-DSPACING 2.0\n"
                       "WEIGHT 2\nPROFILE-OBS run ! the profile\nVARY XYZ O 0.28 0.32 0.01\n"
                       "SIM_ANN\nTEMPARM 1.0 0.9 5\nALGOR_T 0 1 10 5 0.1\nSEEDVAL 7\n");
    const auto p = run_quellmark({"abc"});
    ASSERT_EQ(p.status, 0) << p.out;
    EXPECT_NE(p.out.find(" => Number of reflections to consider:     6\n    Resolution:   2.0000\n"
                         " => Number of Observations to consider:     4\n"),
              std::string::npos)
        << p.out;
    const std::string listing = read_file("abc.out");
    EXPECT_NE(
        listing.find("    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS(NEUTRONS)"),
        std::string::npos);
    EXPECT_NE(listing.find("  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = "),
              std::string::npos);
    EXPECT_NE(listing.find("C7=Sum|Gobs-Sum(Fcal)|/Sum|Gobs|, with weight:   0.5000  Final Cost:"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("C10=Sum{|yiobs-yicalc|/|yiobs|}, with weight:   0.5000  Final Cost:"),
              std::string::npos);

    // The third point names reflection 8, beyond the six kept: two points, six reflections.
    const auto prf = lkrn_test::lines_of(read_file("abc.prf"));
    ASSERT_EQ(prf.size(), 4u + 2u + 6u);
    EXPECT_EQ(prf[1], "  1      2     1.54060     1.54060     0.00000     0.00000     "
                      "0.00000    0");
    EXPECT_EQ(prf[2], "     6     0     0");
    const double tth =
        2 * std::asin(1.5406 * 0.5 * std::sqrt(2.0) / 4.5937) * 180 / std::numbers::pi;
    EXPECT_NEAR(std::stod(prf[6].substr(0, 12)), tth, 2e-4);
    EXPECT_EQ(prf[6].substr(12), "\t        \t        \t        \t        \t       0\t(  1  1  0)\t"
                                 "  0  1");

    // A weighting scheme written but not read would weight by another: the run stops there.
    std::string job = read_file("abc.lkf");
    job.replace(job.find("WEIGHT 2"), 8, "WEIGHT two");
    lkrn_test::write_file("abc.lkf", job);
    const auto q = run_quellmark({"abc"});
    EXPECT_EQ(q.status, 1) << q.out;
    EXPECT_NE(
        q.out.find(" => WEIGHT: the weighting scheme does not read: two\n => abc.lkf, line 9\n"),
        std::string::npos)
        << q.out;
}

// The same run on counts times 10^-6 (normalised data), 1 and 10^7: the profile file's Yobs
// column keeps the two points' ratio, 5/9, to its last decimal, and four figures of the
// larger (a pattern below 1 written as it stands kept one).
TEST(QuellmarkPowder, ProfileFileOfScaledCountsKeepsTheirFigures) {
    for (const double factor : {1.0e-6, 1.0, 1.0e7}) {
        SCOPED_TRACE(factor);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("obs.int", "title\nformat\n 1.5406 0 0\n" + rutile_lines);
        char points[256];
        std::snprintf(points, sizeof points,
                      "1 1 1 1 %.6E %.6E 0.0 10.0 27.4\n%s2 2 2 3 %.6E %.6E 0.0 10.0 36.1\n%s",
                      500.0 * factor, 25.0 * factor * factor, contributions({1.0f}).c_str(),
                      900.0 * factor, 30.0 * factor * factor, contributions({0.5f, 0.7f}).c_str());
        lkrn_test::write_file("run.spr",
                              std::string("! Npoi  Neff x-unit\n 2 7 0\n! h\n! h\n") + points);
        lkrn_test::write_file("abc.lkf",
                              read_file(std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf") +
                                  "OPTI fofc-powder 1 powder_profile 1\nHKL-OBS obs.int\n"
                                  "MIN-DSPACING 2.0\nPROFILE-OBS run\nVARY XYZ O 0.28 0.32 0.01\n"
                                  "SIM_ANN\nTEMPARM 1.0 0.9 5\nALGOR_T 0 1 10 5 0.1\nSEEDVAL 7\n");
        const auto p = run_quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        const auto prf = lkrn_test::lines_of(read_file("abc.prf"));
        ASSERT_GE(prf.size(), 6u);
        std::vector<std::string> yobs;
        for (std::size_t i = 4; i < 6; ++i) {
            const std::size_t from = prf[i].find('\t') + 1;
            yobs.push_back(prf[i].substr(from, prf[i].find('\t', from) - from));
        }
        const std::size_t point = yobs[1].find('.');
        ASSERT_NE(point, std::string::npos) << yobs[1];
        const std::size_t decimals = yobs[1].size() - point - 1;
        const double a = std::stod(yobs[0]), b = std::stod(yobs[1]);
        std::string digits;
        for (const char c : yobs[1])
            if (c >= '0' && c <= '9' && (c != '0' || !digits.empty()))
                digits += c;
        EXPECT_GE(digits.size(), 4u) << yobs[1];
        EXPECT_NEAR(a, b * 5.0 / 9.0, std::pow(10.0, -static_cast<double>(decimals)))
            << yobs[0] << " " << yobs[1];
    }
}

// The profile file named without its extension in a folder whose name holds a point: ".spr" is
// added to the file's own name, and the run reads it.
TEST(QuellmarkPowder, ProfileNamedInAFolderWithAPoint) {
    for (const std::string name : {"prof.1/run", "./prof.1/run", "prof.1/run.spr"}) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("obs.int", "title\nformat\n 1.5406 0 0\n" + rutile_lines);
        fs::create_directories("prof.1");
        lkrn_test::write_file("prof.1/run.spr", "! Npoi  Neff x-unit\n 1 7 0\n! h\n! h\n"
                                                "1 1 1 1 500.0 25.0 0.0 10.0 27.4\n" +
                                                    contributions({1.0f}));
        lkrn_test::write_file(
            "abc.lkf", read_file(std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf") +
                           "OPTI fofc-powder 1 powder_profile 1\nHKL-OBS obs.int\nPROFILE-OBS " +
                           name +
                           "\nVARY XYZ O 0.28 0.32 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 5\n"
                           "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 7\n");
        const auto p = run_quellmark({"abc"});
        EXPECT_EQ(p.status, 0) << p.out;
        EXPECT_EQ(p.out.find("No profile-file"), std::string::npos) << p.out;
        EXPECT_NE(read_file("abc.out").find("C10=Sum{|yiobs-yicalc|/|yiobs|}"), std::string::npos);
    }
}

} // namespace

namespace {

// A contribution line that is no number stops the run naming the file and its line.
TEST(QuellmarkPowder, UnreadableProfileLineStopsNamingTheFile) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("obs.dat", rutile_lines);
    lkrn_test::write_file("run.spr",
                          "! Npoi\n 1 7 0\n! h\n! h\n1 1 1 1 500.0 25.0 0.0 10.0 27.4\n" +
                              std::string(24, ' ') + "        x.yz\n");
    lkrn_test::write_file(
        "abc.lkf", read_file(std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf") +
                       "OPTI fofc-powder 1 powder_profile 1\nHKL-OBS obs.dat\nPROFILE-OBS run.spr\n"
                       "VARY XYZ O 0.28 0.32 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 5\n"
                       "ALGOR_T 0 1 10 5 0.1\n");
    const auto p = lkrn_test::run_process(QUELLMARK_PATH, {"abc"}, fs::current_path(), "\n");
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.out.find("file run.spr, record 6: "), std::string::npos) << p.out;
    EXPECT_NE(p.out.find(" => Press <Enter> to finish ..."), std::string::npos);
    EXPECT_FALSE(fs::exists("abc_sol.lkf"));
}

// A header or a point whose counts no memory holds stops the run with the reader's refusal, naming
// the file and the line, rather than sizing gigabytes.
TEST(QuellmarkPowder, ProfileCountsBeyondMemoryStopTheRun) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("obs.dat", rutile_lines);
    const std::string job =
        read_file(std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf") +
        "OPTI fofc-powder 1 powder_profile 1\nHKL-OBS obs.dat\nPROFILE-OBS run.spr\n"
        "VARY XYZ O 0.28 0.32 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 5\nALGOR_T 0 1 10 5 0.1\n";
    lkrn_test::write_file("abc.lkf", job);
    struct Case {
        const char *spr, *message;
    };
    const Case cases[] = {
        {"! Npoi\n 2147483647 7 0\n! h\n! h\n1 1 1 1 500.0 25.0 0.0 10.0 27.4\n",
         "file: run.spr, line 2: 2147483647 points, more than the memory holds"},
        {"! Npoi\n 1 7 0\n! h\n! h\n1 1 -2147483647 1 500.0 25.0 0.0 10.0 27.4\n",
         "file: run.spr, line 5: 2147483649 contributions, more than the memory holds"},
    };
    for (const Case &c : cases) {
        lkrn_test::write_file("run.spr", c.spr);
        const auto p = lkrn_test::run_process(QUELLMARK_PATH, {"abc"}, fs::current_path(), "\n");
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_NE(p.out.find(" => Error reading powder profile file"), std::string::npos) << p.out;
        EXPECT_NE(p.out.find(c.message), std::string::npos) << p.out;
        EXPECT_FALSE(fs::exists("abc_sol.lkf"));
    }
}

} // namespace

namespace {

// The reflection lines of a cluster file as a plain parse sees them: nine numbers, three of them
// indices; the wavelength is the first value of the third line.
struct Cluster_File {
    float lambda = 0.0f;
    std::vector<std::vector<double>> rows;
};

Cluster_File parse_cluster_file(const std::string &name) {
    Cluster_File c;
    const auto lines = lkrn_test::lines_of(read_file(name));
    if (lines.size() > 2)
        c.lambda = std::stof(lines[2]);
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (v.size() == 9)
            c.rows.push_back(v);
    }
    return c;
}

} // namespace

// kstr's profile matching with Jvi 11 writes the phase's reflections with the overlapped ones
// grouped; the X-ray file has, after the wavelength, the line of the monochromator's cos^2(2theta)
// and the polarisation, which stopped both of the optimiser's readers at line 4: no observation
// came through. Every reflection line now reads, in X-ray and neutron files alike.
TEST(QuellmarkPowder, ClusterFilesOfKstrReadLineForLine) {
    const struct {
        const char *example, *data;
        int header;
    } cases[] = {{"pbso4x", "PBSO4.XRA", 4}, {"pbso4n", "PBSO4.CWN", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        lkrn_test::Scratch_Dir dir;
        const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / c.example;
        fs::copy_file(example / c.data, c.data);
        std::istringstream pcr(read_file((example / (std::string(c.example) + ".pcr")).string()));
        std::string text, after;
        for (std::string line; std::getline(pcr, line);) {
            if (after == "!Nat")
                line = "   5   0   0   2   0   0   0       1213.0400   0   1\n"
                       "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n  11   0   0   0   0   0      0";
            else if (after == "!NCY")
                line = "  2  0.10  1.00  1.00  1.00  1.00";
            after = line.substr(0, 4);
            text += line + "\n";
        }
        lkrn_test::write_file("match.pcr", text);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path(), "\n");
        ASSERT_EQ(run.status, 0) << run.out;
        const Cluster_File file = parse_cluster_file("match1_cltr.int");
        ASSERT_GT(file.rows.size(), 100u);
        EXPECT_EQ(lkrn_test::lines_of(read_file("match1_cltr.int")).size(),
                  file.rows.size() + static_cast<std::size_t>(c.header));
        int groups = 0;
        double sum = 0.0;
        for (const auto &r : file.rows)
            if (r[3] > 0.0) {
                ++groups;
                sum += r[3];
            }

        Powder_Structure s;
        lkrn_structure_files::ERR_Form = false;
        lkrn_structure_files::Read_Structure_File(std::string(LATKERN_TEST_DATA) +
                                                      "/quellmark/pbso4_start.lkf",
                                                  s.cell, s.spg, s.atoms, "LKF");
        ASSERT_FALSE(lkrn_structure_files::ERR_Form);
        read_powder("match1_cltr.int", s);
        const auto &O = Optimiser_Observations;
        ASSERT_FALSE(O.Err_Obs) << O.Err_Obs_Mess;
        EXPECT_FLOAT_EQ(O.Obs_Wavelength, file.lambda);
        ASSERT_EQ(O.Powder_Observations.NObs, groups);
        int members = 0;
        for (const auto &g : O.Powder_Observations.Obs)
            members += g.NRef;
        EXPECT_EQ(static_cast<std::size_t>(members), file.rows.size());
        EXPECT_NEAR(O.Obs_Sum, sum, 1.0e-5 * sum);

        ru::Reflection_List_Type sx;
        Optimiser_Observations = Optimiser_Observations_Type{};
        Read_SX_Observations("match1_cltr.int", s.cell, s.spg, true, sx);
        ASSERT_FALSE(O.Err_Obs) << O.Err_Obs_Mess;
        ASSERT_EQ(static_cast<std::size_t>(sx.NRef), file.rows.size());
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            EXPECT_EQ(sx.Ref[i].H, (ru::Vec3i{static_cast<int>(file.rows[i][0]),
                                              static_cast<int>(file.rows[i][1]),
                                              static_cast<int>(file.rows[i][2])}));
            EXPECT_FLOAT_EQ(O.Obs_Two_Theta[i], static_cast<float>(file.rows[i][8]));
        }

        // The optimiser run on the file.
        lkrn_test::write_file(
            "opt.lkf", read_file(std::string(LATKERN_TEST_DATA) + "/quellmark/pbso4_start.lkf") +
                           "OPTI fofc-powder 1\nHKL-OBS match1_cltr.int\nMIN-DSPACING 0.5\n"
                           "VARY XYZ O3 0.0 0.2 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                           "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 7\n");
        const auto opt = run_quellmark({"opt"});
        ASSERT_EQ(opt.status, 0) << opt.out;
        char said[64];
        std::snprintf(said, sizeof said, " => Number of Observations to consider: %5d", groups);
        EXPECT_NE(opt.out.find(said), std::string::npos) << opt.out;
    }
}

// The same profile matching of PbSO4's X-ray counts times 10^-6 (normalised data) and as
// they are, on x y sigma lines: the cluster file keeps each group's observation and sigma,
// whose typical ratio is the unscaled file's (the bounds of 1e-4, and a sigma of 1 for an
// observation below 0.001, made them all bounds), and the optimiser takes as many
// observations from either file.
TEST(QuellmarkPowder, ClusterFilesOfScaledCountsKeepTheirFigures) {
    std::vector<double> ratios_unscaled;
    std::string observations;
    for (const double factor : {1.0, 1.0e-6}) {
        SCOPED_TRACE(factor);
        lkrn_test::Scratch_Dir dir;
        const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "pbso4x";
        {
            std::istringstream in(read_file((example / "PBSO4.XRA").string()));
            std::string line;
            std::getline(in, line);
            std::getline(in, line);
            std::ofstream xye("pattern.xye");
            xye.precision(9);
            int i = 0;
            for (long c; in >> c; ++i)
                xye << 10.0 + 0.025 * i << " " << static_cast<double>(c) * factor << " "
                    << std::sqrt(static_cast<double>(std::max(c, 1L))) * factor << "\n";
        }
        std::istringstream pcr(read_file((example / "pbso4x.pcr").string()));
        std::string text, after, previous;
        for (std::string line; std::getline(pcr, line);) {
            if (after == "!Nat")
                line = "   5   0   0   2   0   0   0       1213.0400   0   1\n"
                       "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n  11   0   0   0   0   0      0";
            else if (after == "!NCY")
                line = "  2  0.10  1.00  1.00  1.00  1.00";
            else if (after == "!Fil")
                line = "pattern.xye";
            else if (after == "!Ipr")
                line = "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1";
            else if (previous.rfind("!   Background", 0) == 0) {
                char b[32];
                std::snprintf(b, sizeof b, "%12.4E", 150.0 * factor);
                line.replace(0, 12, b);
            }
            after = line.substr(0, 4);
            previous = line;
            text += line + "\n";
        }
        lkrn_test::write_file("match.pcr", text);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path(), "\n");
        ASSERT_EQ(run.status, 0) << run.out;
        const Cluster_File file = parse_cluster_file("match1_cltr.int");
        ASSERT_GT(file.rows.size(), 100u);
        std::vector<double> ratios;
        for (const auto &r : file.rows)
            if (r[3] > 0.0)
                ratios.push_back(r[4] / r[3]);
        ASSERT_GT(ratios.size(), 50u);
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        const double median = ratios[ratios.size() / 2];
        if (factor == 1.0)
            ratios_unscaled = {median};
        else
            EXPECT_NEAR(median, ratios_unscaled[0], 0.2 * ratios_unscaled[0]);

        lkrn_test::write_file(
            "opt.lkf", read_file(std::string(LATKERN_TEST_DATA) + "/quellmark/pbso4_start.lkf") +
                           "OPTI fofc-powder 1\nHKL-OBS match1_cltr.int\nMIN-DSPACING 0.5\n"
                           "VARY XYZ O3 0.0 0.2 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                           "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 7\n");
        const auto opt = run_quellmark({"opt"});
        ASSERT_EQ(opt.status, 0) << opt.out;
        const std::size_t at = opt.out.find(" => Number of Observations to consider:");
        ASSERT_NE(at, std::string::npos) << opt.out;
        const std::string said = opt.out.substr(at, opt.out.find('\n', at) - at);
        if (factor == 1.0)
            observations = said;
        else
            EXPECT_EQ(said, observations);
    }
}
