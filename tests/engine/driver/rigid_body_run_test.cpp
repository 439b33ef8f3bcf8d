// A whole run of the PbSO4 neutron data with the sulphate as one rigid group
// (origin x, z and the angle about b refined; the O offsets those of the
// GSAS-II refinement), started from the Wyckoff position of S and 3 degrees
// off: the group must land on the peer's free-atom positions, keep its shape,
// and the written-back control file must start the next run where this one
// ended (the angles go out in degrees and come back in radians).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Data = fs::path(LATKERN_TEST_DATA);

float rigid_value(int atom, int slot) {
    return lkrn_engine_tables::Atom_Param_Table.value(atom, slot);
}

// The final a, b, c, read from the written-back file's cell line.
std::array<float, 3> cell_of(const fs::path &pcr) {
    const std::vector<std::string> lines = lkrn_test::lines_of(pcr);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("#Cell Info") != std::string::npos) {
            std::istringstream s(lines[i + 1]);
            std::array<float, 3> c{};
            s >> c[0] >> c[1] >> c[2];
            return c;
        }
    return {};
}

} // namespace

TEST(Rigid_Body_Run, SulphateGroupLandsOnThePeerPositionsAndKeepsItsShape) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Data / "rigid_bodies" / "pbso4n_rigid.pcr", dir.path() / "rb.pcr");
    fs::copy_file(Data / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                  dir.path() / "PBSO4.CWN");
    ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
    for (const auto &m : lkrn_test::Captured_Messages)
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
    EXPECT_EQ(lkrn_test::count_lines("rb.out", "Convergence reached at this CYCLE"), 1);

    // GSAS-II's free-atom refinement (PbSO4_neutron_GSASII_refined.cif).
    struct Peer {
        int atom;
        float xyz[3];
    };
    const Peer peer[] = {{1, {0.18747f, 0.25f, 0.16703f}},
                         {2, {0.0660f, 0.25f, 0.6843f}},
                         {3, {-0.09209f, 0.25f, 0.59528f}},
                         {4, {0.19396f, 0.25f, 0.54336f}},
                         {5, {0.08098f, 0.02715f, 0.80844f}}};
    for (const Peer &p : peer)
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(rigid_value(p.atom, c), p.xyz[c - 1], 1.5e-3f)
                << "atom " << p.atom << " " << c;
    // Theta (radians during the run) back to the orientation of the offsets.
    EXPECT_NEAR(rigid_value(2, 7), 0.0f, 0.01f);

    // The S-O distances from the refined positions and cell are those of the
    // offsets: the group moved as a whole.
    const std::array<float, 3> cell = cell_of("rb.pcr");
    ASSERT_GT(cell[0], 8.0f);
    const double offsets[3] = {std::hypot(-1.338181, 0.0, -0.618402),
                               std::hypot(1.083140, 0.0, -0.979079),
                               std::hypot(0.126801, -1.200716, 0.862373)};
    for (int o = 0; o < 3; ++o) {
        double d2 = 0.0;
        for (int c = 1; c <= 3; ++c) {
            const double d =
                (rigid_value(3 + o, c) - rigid_value(2, c)) * cell[static_cast<std::size_t>(c - 1)];
            d2 += d * d;
        }
        EXPECT_NEAR(std::sqrt(d2), offsets[o], 2.0e-4) << "S-O" << o + 1;
    }
    // GSAS-II reaches Rwp 4.62 % with free atoms and 32 parameters; six
    // fewer here.
    const float rwp = lkrn_test::final_rwp("rb.out");
    EXPECT_GE(rwp, 4.0f);
    EXPECT_LE(rwp, 5.5f);
    const std::vector<float> chi2 = lkrn_test::listed_chi2("rb.out");
    ASSERT_GE(chi2.size(), 2u);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    // Run again from the written-back file: it starts at the final Chi2.
    ASSERT_EQ(lkrn_test::run_refinement("rb"), 0);
    const std::vector<float> again = lkrn_test::listed_chi2("rb.out");
    ASSERT_GE(again.size(), 1u);
    EXPECT_NEAR(again.front(), chi2.back(), 3.0e-3f * chi2.back() + 0.005f);
    EXPECT_NEAR(rigid_value(2, 7), 0.0f, 0.01f);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The same group with TLS motion in place of the atoms' own B: the 21 terms
// are read as further phase parameters, four of them refined, listed by
// name, and written back so that the next run starts where this one ended.
TEST(Rigid_Body_Run, TlsTermsRefineAndRoundTripThroughTheControlFile) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Data / "rigid_bodies" / "pbso4n_tls.pcr", dir.path() / "tls.pcr");
    fs::copy_file(Data / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN",
                  dir.path() / "PBSO4.CWN");
    ASSERT_EQ(lkrn_test::run_refinement("tls"), 0);
    EXPECT_EQ(lkrn_test::count_lines("tls.out", "Convergence reached at this CYCLE"), 1);
    EXPECT_EQ(lkrn_test::count_lines("tls.out", "Symbolic Name:    T11_RGB1_ph1_pat1"), 1);
    const float rwp = lkrn_test::final_rwp("tls.out");
    EXPECT_GE(rwp, 4.0f);
    EXPECT_LE(rwp, 5.0f);
    // Translations stay positive; the group still sits on the peer's S.
    for (int m = 1; m <= 3; ++m)
        EXPECT_GT(lkrn_engine_tables::Phase_Param_Table.value(1, 97 + m, 1), 0.0f) << m;
    EXPECT_NEAR(rigid_value(2, 1), 0.0660f, 1.5e-3f);
    EXPECT_NEAR(rigid_value(2, 3), 0.6843f, 1.5e-3f);
    const std::vector<float> chi2 = lkrn_test::listed_chi2("tls.out");
    ASSERT_GE(chi2.size(), 2u);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    ASSERT_EQ(lkrn_test::run_refinement("tls"), 0);
    const std::vector<float> again = lkrn_test::listed_chi2("tls.out");
    ASSERT_GE(again.size(), 1u);
    EXPECT_NEAR(again.front(), chi2.back(), 3.0e-3f * chi2.back() + 0.005f);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// A group member's internal-coordinate line cut short by a hand edit: the run
// stops at reading, naming the atom and the line, and leaves the control file
// as it was, whatever the kind of the coordinates (Cartesian, spherical,
// Z-matrix) and however many numbers are left. A zero written out is a
// coordinate, not a cut.
TEST(Rigid_Body_Run, MemberLineCutShortStopsTheRunNamingTheLine) {
    struct Case {
        const char *name;
        std::string kind_line, cut_from, cut_to, atom;
        int line, found;
    };
    const std::string head = "    0.00000  0.00000  0.00000  0.06300  0.25000  0.68600  0.00000  "
                             "0.00000     1     ";
    const Case cases[] = {
        {"Cartesian, z gone", head + "1", "   -1.338181  0.000000 -0.618402",
         "   -1.338181  0.000000", "S2", 69, 2},
        {"Cartesian, one left", head + "1", "    0.126801 -1.200716  0.862373", "    0.126801",
         "S4", 77, 1},
        {"spherical", head + "0", "    1.083140  0.000000 -0.979079", "    1.083140  0.000000",
         "S3", 73, 2},
        {"Z-matrix", head + "3", "    1.083140  0.000000 -0.979079", "    1.083140", "S3", 73, 1},
        {"a written zero", head + "1", "   -1.338181  0.000000 -0.618402",
         "   -1.338181  0.000000  0", "", 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        std::stringstream in;
        in << std::ifstream(Data / "rigid_bodies" / "pbso4n_rigid.pcr").rdbuf();
        std::string text = in.str();
        for (const auto &[from, to] :
             {std::pair{head + "1", c.kind_line}, std::pair{c.cut_from, c.cut_to}}) {
            const auto at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        if (c.kind_line == head + "3")
            text.replace(text.find("1.00000  3.00000  0.00000  0"), 7, "4.00000");
        std::ofstream("cut.pcr") << text;
        fs::copy_file(Data / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN", "PBSO4.CWN");
        const int status = lkrn_test::run_refinement("cut");
        lkrn_work_arrays::Deallocate_Work_Arrays();
        if (c.atom.empty()) {
            EXPECT_EQ(status, 0);
            continue;
        }
        EXPECT_NE(status, 0);
        std::string all;
        for (const auto &m : lkrn_test::Captured_Messages)
            all += m + "\n";
        EXPECT_NE(all.find(" => Rigid-body atom " + c.atom +
                           ": its internal coordinates need three numbers, the line has " +
                           std::to_string(c.found)),
                  std::string::npos)
            << all;
        EXPECT_NE(all.find(" => Please check your input file at line:     " +
                           std::to_string(c.line) + " !"),
                  std::string::npos)
            << all;
        std::stringstream after;
        after << std::ifstream("cut.pcr").rdbuf();
        EXPECT_EQ(after.str(), text);
    }
}

// The sulphate as a group of three frame points (S, O1, O2 at their GSAS-II positions, O3
// beside them), its atoms given in each coordinate kind, the angles in radians or degrees:
// the set-up turns the positions into spherical internal coordinates, and the cycles after
// it and the control file written back must read them so. The next run starts where this
// one ended, from the same structure.
TEST(Rigid_Body_Run, FramePointGroupStartsTheNextRunWhereItEnded) {
    const std::string frame =
        "S1     S        0.06600  0.25000  0.68430  0.78957  0.50000  3.00000  0.00000  0.00000  "
        "0\n"
        "                   0.00     0.00     0.00   141.00     0.00     0.00     0.00     0.00\n"
        "   -0.09209  0.25000  0.59528  0.19396  0.25000  0.54336  0.00000  0.00000     DEG     "
        "KIND\n"
        "                   0.00     0.00     0.00   111.00     0.00   121.00     0.00\n"
        "S2     O       -0.09209  0.25000  0.59528  0.78957  0.50000   0   0   0    0\n"
        "                   0.00     0.00     0.00   151.00     0.00\n"
        "    0.000000  0.000000  0.000000\n"
        "                   0.00     0.00     0.00\n"
        "S3     O        0.19396  0.25000  0.54336  0.78957  0.50000   0   0   0    0\n"
        "                   0.00     0.00     0.00   161.00     0.00\n"
        "    0.000000  0.000000  0.000000\n"
        "                   0.00     0.00     0.00\n"
        "S4     O        0.08098  0.02715  0.80844  0.78957  1.00000   0   0   0    0\n"
        "                   0.00     0.00     0.00   171.00     0.00\n"
        "    0.000000  0.000000  0.000000\n"
        "                   0.00     0.00     0.00\n";
    std::stringstream in;
    in << std::ifstream(Data / "rigid_bodies" / "pbso4n_rigid.pcr").rdbuf();
    const std::string fixture = in.str();
    const auto from = fixture.find("S1     S"), to = fixture.find("!-------> Profile Parameters");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // Kinds and angle units as the head gives them; a negative kind asks for a conversion
    // at reading, a negative unit for radians read and degrees kept.
    const std::pair<const char *, const char *> heads[] = {{"0", "0"},  {"0", "1"},   {"1", "0"},
                                                           {"1", "1"},  {"2", "0"},   {"2", "1"},
                                                           {"0", "-1"}, {"-10", "0"}, {"-21", "1"}};
    for (const auto &[kind, deg] : heads) {
        SCOPED_TRACE(std::string("KIND ") + kind + " DEG " + deg);
        lkrn_test::Scratch_Dir dir;
        std::string block = frame;
        block.replace(block.find("DEG"), 3, deg);
        block.replace(block.find("KIND"), 4, kind);
        // The angle about b no longer refined: its number goes to the cell's c.
        std::string text = fixture.substr(0, from) + block + fixture.substr(to);
        for (const auto &[old, now] :
             {std::pair<std::string, std::string>{"      25    !Number", "      24    !Number"},
              {"  231.00000  241.00000  251.00000", "  231.00000  241.00000  131.00000"}}) {
            const auto at = text.find(old);
            ASSERT_NE(at, std::string::npos) << old;
            text.replace(at, old.size(), now);
        }
        std::ofstream("fp.pcr") << text;
        fs::copy_file(Data / ".." / ".." / "examples" / "pbso4n" / "PBSO4.CWN", "PBSO4.CWN");
        ASSERT_EQ(lkrn_test::run_refinement("fp"), 0);
        EXPECT_EQ(lkrn_test::count_lines("fp.out", "Convergence reached at this CYCLE"), 1);
        const std::vector<float> chi2 = lkrn_test::listed_chi2("fp.out");
        ASSERT_GE(chi2.size(), 2u);
        EXPECT_LT(chi2.back(), 6.0f);
        // The frame of the three points (scipy's ZYZ angles of its axes): its third axis
        // along b, the first from O1 to S; written in the unit the head asks for.
        {
            const std::vector<std::string> lines = lkrn_test::lines_of(fs::path("fp.pcr"));
            const auto h = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
                return l.rfind("S1 ", 0) == 0;
            });
            ASSERT_TRUE(h != lines.end() && lines.end() - h > 2);
            auto fields = [](const std::string &l) {
                std::istringstream f(l);
                std::vector<std::string> w;
                for (std::string x; f >> x;)
                    w.push_back(x);
                return w;
            };
            const std::vector<std::string> top = fields(*h), frame_line = fields(h[2]);
            ASSERT_GE(top.size(), 10u);
            ASSERT_GE(frame_line.size(), 10u);
            const bool degrees = std::string(deg) != "0";
            const double unit = degrees ? 1.0 : 3.14159265358979 / 180.0;
            EXPECT_NEAR(std::stod(top[8]), 90.0 * unit, 2e-3 * unit) << *h;
            EXPECT_NEAR(std::stod(top[9]), 90.0 * unit, 2e-3 * unit) << *h;
            EXPECT_NEAR(std::stod(frame_line[6]), -114.79843 * unit, 2e-3 * unit) << h[2];
            EXPECT_EQ(frame_line[8], degrees ? "1" : "0") << h[2];
            EXPECT_EQ(frame_line[9], "0") << h[2];
        }
        std::array<float, 12> kept{};
        for (int a = 2; a <= 5; ++a)
            for (int c = 1; c <= 3; ++c)
                kept[static_cast<std::size_t>(3 * (a - 2) + c - 1)] = rigid_value(a, c);
        lkrn_work_arrays::Deallocate_Work_Arrays();

        ASSERT_EQ(lkrn_test::run_refinement("fp"), 0);
        const std::vector<float> again = lkrn_test::listed_chi2("fp.out");
        ASSERT_GE(again.size(), 1u);
        EXPECT_NEAR(again.front(), chi2.back(), 3.0e-3f * chi2.back() + 0.005f);
        for (int a = 2; a <= 5; ++a)
            for (int c = 1; c <= 3; ++c)
                EXPECT_NEAR(rigid_value(a, c), kept[static_cast<std::size_t>(3 * (a - 2) + c - 1)],
                            2.0e-4f)
                    << "atom " << a << " " << c;
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}
