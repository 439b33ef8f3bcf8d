// Through the program: the listing of G_k and its irreps, the ATOM and SUBL sites, the site
// representations and their decomposition.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/tools/orbisect/orbisect_run_support.h"
#include "tools/orbisect/orbisect.h"

namespace ob = lkrn_orbisect;
using orbisect_test::Output;
using orbisect_test::run_orbisect;

namespace {

std::size_t count_of(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The first line where two texts part, with its number; empty when they are equal.
std::string first_difference(const std::string &a, const std::string &b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb)
            return "";
        if (ga != gb || la != lb)
            return "line " + std::to_string(n) + ": \"" + (ga ? la : "") + "\" against \"" +
                   (gb ? lb : "") + "\"";
    }
}

// A LITTLE_GROUP block on the identity only: one complex irrep per phase (in turns).
std::string p1_block(const std::vector<float> &phases) {
    std::ostringstream b;
    b << "LITTLE_GROUP 1 " << phases.size();
    for (std::size_t i = 0; i < phases.size(); ++i)
        b << " -1";
    b << "\nSG_SYMM: x,y,z\n";
    for (std::size_t i = 0; i < phases.size(); ++i)
        b << "IRREPR#" << i + 1 << (i + 1 < 10 ? "  1\n" : " 1\n") << "PHASE   " << phases[i]
          << "\n";
    return b.str();
}

// The summary lines of site s: " -> label: x y z : operator".
std::vector<std::string> atom_lines(const Output &r) {
    std::vector<std::string> out;
    const auto lines = r.obr_lines();
    const auto at =
        std::find(lines.begin(), lines.end(), " => List of atoms within a primitive unit cell: ");
    for (auto it = at; it != lines.end() && it->rfind("     CALCULATIONS", 0) != 0; ++it)
        if (it->rfind(" -> ", 0) == 0)
            out.push_back(*it);
    return out;
}

// Orbisect_Run in this process on a two-line input, the listing to a text unit; the
// library tolerance is restored afterwards.
void run_in_process(const std::string &input) {
    lkrn_test::write_file("c.smb", input);
    ob::reset_run_state();
    lkrn_runtime::Open_Options in;
    in.status = lkrn_runtime::Status::Old;
    in.action = lkrn_runtime::Action::Read;
    ASSERT_EQ(lkrn_runtime::open_unit(ob::Unit_Input, "c.smb", in), 0);
    lkrn_runtime::open_text_unit(ob::Unit_Listing);
    ob::Orbisect_Run(2);
    lkrn_runtime::close_unit(ob::Unit_Listing);
    lkrn_math_general::set_epsg_default();
}

} // namespace

TEST(OrbisectListing, CellTextsPhaseSymbolsAndConstants) {
    lkrn_test::Scratch_Dir dir;
    // Phases 1/4 (" i", letter a used), 1/3 (" b"), 5/6 (half a turn from 1/3: "-b").
    const Output r =
        run_orbisect("SPGR P 1\n" + p1_block({0.25f, 0.333333f, 0.833333f}) + "KVEC 0 0 0\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    for (const char *line :
         {" => Number of elements of G_k:   1",
          " => Number of irreducible representations of G_k:   3", " => Dimensions:  1 1 1",
          "                      i ", "                     -0.5000+0.8660i ",
          "                      0.5000-0.8660i ", " IRrep( 1):     i", " IRrep( 2):     b",
          " IRrep( 3):    -b", " The propagation vector is k=( 0.00000, 0.00000, 0.00000)",
          "  Phase factor:  i = exp{2.pi.i. 0.25000} = ( 0.00000, 1.00000)     Exponent(fraction "
          "2pi) = 1/4",
          "  Phase factor:  b = exp{2.pi.i. 0.33333} = (-0.50000, 0.86603)     Exponent(fraction "
          "2pi) = 1/3",
          "  Phase factor: -b = exp{2.pi.i. 0.83333} = ( 0.50000,-0.86603)     Exponent(fraction "
          "2pi) = 5/6"})
        EXPECT_TRUE(r.has(line)) << line << "\n" << r.obr;
}

TEST(OrbisectListing, ImaginaryCellsKeepTheirModulus) {
    lkrn_test::Scratch_Dir dir;
    // Purely imaginary cells of modulus 1/sqrt(2) (as in the irreps at R of P 41 3 2) keep
    // their four decimals; whole moduli stay integers; a real cell is unchanged.
    const Output r = run_orbisect("SPGR P 1\nLITTLE_GROUP 1 1 -2\nSG_SYMM: x,y,z\n"
                                  "IRREPR#1  0.7071 0.7071 2 0.5\nPHASE    0.25 0.75 0.25 0.5\n"
                                  "KVEC 0 0 0\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    for (const char *line :
         {"                      0.7071i  -0.7071i ", "                      2i  -0.5000 "})
        EXPECT_TRUE(r.has(line)) << line << "\n" << r.obr;
}

TEST(OrbisectListing, RealCellsTranslationsAndSeitzSymbols) {
    lkrn_test::Scratch_Dir dir;
    // Two elements; the second has a translation -1/2 along z, reduced to +1/2 with L = 1,
    // which adds k_z = 1/2 to the phases of its matrices.
    const std::string block = "LITTLE_GROUP 2 2 1 2\n"
                              "SG_SYMM: x,y,z\nIRREPR#1  1\nIRREPR#2  1 0 0 1\n"
                              "SG_SYMM: x+1/2,-y,-z-1/2\nIRREPR#1  1\nIRREPR#2  1 0 0 -1\n";
    const Output r = run_orbisect("SPGR P 1\n" + block + "KVEC 0 0 0.5\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    const auto lines = r.obr_lines();
    const auto e2 = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.rfind(" -> SYMM_K( 2):  x+1/2,-y,-z+1/2 ", 0) == 0;
    });
    ASSERT_NE(e2, lines.end()) << r.obr;
    EXPECT_NE(e2->find("2 ( x, 0, 0)"), std::string::npos);
    EXPECT_EQ(e2[1], "    Phase factor for correcting input data:  0.5000");
    EXPECT_EQ(e2[3], "                     -1 ");
    EXPECT_EQ(e2[5], "                     -1   0 ");
    EXPECT_EQ(e2[6], "                      0   1 ");
    EXPECT_NE(r.obr.find("{2_x00|p0p}   "), std::string::npos);
    EXPECT_NE(r.obr.find("{1|000}       "), std::string::npos);
}

TEST(OrbisectListing, FullCubicGroupAndItsCharacters) {
    lkrn_test::Scratch_Dir dir;
    const Output r = run_orbisect("SPGR P m -3 m\nKVEC 0 0 0\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_TRUE(r.has(std::string(686, '-')));
    EXPECT_TRUE(r.has(" => Number of elements of G_k:  48"));
}

TEST(OrbisectListing, StoredCharactersAndDeterminants) {
    // In-process: the characters left for the sites are those of irreps (orthogonal, the
    // dimension at the identity) and the determinants tell the improper elements.
    lkrn_test::Scratch_Dir dir;
    run_in_process("SPGR P 4/m m m\nKVEC 0.5 0.5 0\n");
    const int N = ob::num_gk_ops;
    ASSERT_EQ(N, 16);
    for (int a = 0; a < ob::num_irreps; ++a) {
        EXPECT_NEAR(ob::irrep_characters[0][static_cast<std::size_t>(a)][0],
                    ob::irrep_dims[static_cast<std::size_t>(a)], 1e-5);
        for (int b = 0; b < ob::num_irreps; ++b) {
            std::complex<double> s = 0;
            for (int g = 0; g < N; ++g) {
                const auto gg = static_cast<std::size_t>(g);
                const std::complex<double> x(
                    ob::irrep_characters[0][static_cast<std::size_t>(a)][gg],
                    ob::irrep_characters[1][static_cast<std::size_t>(a)][gg]);
                const std::complex<double> y(
                    ob::irrep_characters[0][static_cast<std::size_t>(b)][gg],
                    ob::irrep_characters[1][static_cast<std::size_t>(b)][gg]);
                s += x * std::conj(y);
            }
            EXPECT_NEAR(std::abs(s - std::complex<double>(a == b ? N : 0, 0)), 0, 1e-3)
                << a << " " << b;
        }
    }
    int improper = 0;
    for (int g = 0; g < N; ++g) {
        const auto gg = static_cast<std::size_t>(g);
        const int det = ob::gk_determinants[gg];
        EXPECT_EQ(std::abs(det), 1);
        improper += det < 0;
        // Reduced translations lie in [0, 1).
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(ob::gk_translations[gg][c] >= 0 && ob::gk_translations[gg][c] < 1);
    }
    EXPECT_EQ(improper, 8);
}

TEST(OrbisectListing, MoreIrrepsAndPhasesThanTheLettersAndLargeDimensions) {
    lkrn_test::Scratch_Dir dir;
    std::vector<float> phases;
    for (int n = 1; n <= 21; ++n)
        phases.push_back(0.01f * static_cast<float>(n));
    const Output r = run_orbisect("SPGR P 1\n" + p1_block(phases) + "KVEC 0 0 0\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    std::string twenty;
    for (int n = 0; n < 20; ++n)
        twenty += " 1";
    // Twenty dimensions a record, the 21st on the next.
    EXPECT_TRUE(r.has(" => Dimensions: " + twenty));
    EXPECT_TRUE(r.has(std::string(16, ' ') + " 1"));
    EXPECT_NE(r.obr.find("  Phase factor:  w = exp{2.pi.i. 0.20000}"), std::string::npos);
    EXPECT_NE(r.obr.find("  Phase factor:  a1 = exp{2.pi.i. 0.21000}"), std::string::npos);
    // A read irrep of dimension 7: seven rows of seven cells.
    std::string block = "LITTLE_GROUP 1 1 7\nSG_SYMM: x,y,z\nIRREPR#1 ";
    for (int a = 0; a < 7; ++a)
        for (int b = 0; b < 7; ++b)
            block += a == b ? " 1" : " 0";
    const Output big = run_orbisect("SPGR P 1\n" + block + "\nKVEC 0 0 0\n");
    ASSERT_EQ(big.status, 0) << big.screen;
    EXPECT_TRUE(big.has("                      1   0   0   0   0   0   0 "));
    EXPECT_TRUE(big.has("                      0   0   0   0   0   0   1 "));
    EXPECT_TRUE(big.has(" IRrep( 1):1 0 0 0 0 0 0"));
    EXPECT_TRUE(big.has("           0 0 0 0 0 0 1"));
}

TEST(OrbisectSites, GeneralPositionAndCellPositions) {
    lkrn_test::Scratch_Dir dir;
    const std::string in = "SPGR P n m a\nKVEC 0 0 0\nATOM Fe Fe 0.1 0.2 0.3\n";
    const Output keep = run_orbisect(in);
    ASSERT_EQ(keep.status, 0) << keep.screen;
    const auto a = atom_lines(keep);
    ASSERT_EQ(a.size(), 8u) << keep.obr;
    for (int j = 1; j <= 8; ++j)
        EXPECT_EQ(a[static_cast<std::size_t>(j - 1)].substr(0, 14),
                  " -> Fe_" + std::to_string(j) + "    : ");
    EXPECT_EQ(a[1],
              " -> Fe_2    :   0.4000 -0.2000  0.8000  : (-x+1/2,-y,z+1/2)" + std::string(43, ' '));
    EXPECT_TRUE(keep.has(" => No. of sites:    1"));

    const Output cel =
        run_orbisect("SPGR P n m a\nBASIR CEL\nKVEC 0 0 0\nATOM Fe Fe 0.1 0.2 0.3\n");
    ASSERT_EQ(cel.status, 0) << cel.screen;
    const auto c = atom_lines(cel);
    ASSERT_EQ(c.size(), 8u);
    for (std::size_t j = 0; j < 8; ++j) {
        std::istringstream v(c[j].substr(14, 24));
        for (int k = 0; k < 3; ++k) {
            float x = -1;
            v >> x;
            EXPECT_TRUE(x >= 0 && x < 1) << c[j];
        }
        if (j > 0) {
            EXPECT_NE(c[j].find(") + "), std::string::npos) << c[j];
        }
    }
    EXPECT_EQ(orbisect_test::rtrim(c[1]),
              " -> Fe_2    :   0.4000  0.8000  0.8000  : (-x+1/2,-y,z+1/2) + (0,1,0)");
    // Eight sublattices: one continuation line in the site representation.
    EXPECT_NE(keep.obr.find("\n" + std::string(23, ' ') + "5" + std::string(15, ' ') + "6"),
              std::string::npos);
}

TEST(OrbisectSites, OrbitSplitsUnderTheLittleGroup) {
    lkrn_test::Scratch_Dir dir;
    // 4c of Pnma under G_k of k = (0.1, 0, 0) (the four elements 1, 2_x, m_y, n_z... that
    // keep k): two orbits of two atoms each.
    const Output r = run_orbisect("SPGR P n m a\nKVEC 0.1 0 0\nATOM La1 La 0.048 0.25 -0.008\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    for (const char *line : {"   -> The atom site: La1   is split in  2 orbits",
                             "   -> The total number of sites has been increased consequently",
                             " => No. of sites:    2", "     CALCULATIONS FOR SITE : 2"})
        EXPECT_TRUE(r.has(line)) << line << "\n" << r.obr;
    const auto a = atom_lines(r);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].substr(0, 12), " -> La11_1  ");
    EXPECT_EQ(a[1].substr(0, 12), " -> La11_2  ");
    EXPECT_EQ(a[2].substr(0, 12), " -> La12_1  ");

    // The full group read from the input: the orbit is not split.
    std::string full = "FULL_GROUP_IR 8 1 1\n";
    for (const char *op : {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2",
                           "-x,-y,-z", "x+1/2,y,-z+1/2", "x,-y+1/2,z", "-x+1/2,y+1/2,z+1/2"})
        full += std::string("SG_SYMM: ") + op + "\nIRREPR#1  1\n";
    const Output f =
        run_orbisect("SPGR P n m a\n" + full + "KVEC 0.1 0 0\nATOM La1 La 0.048 0.25 -0.008\n");
    ASSERT_EQ(f.status, 0) << f.screen;
    EXPECT_TRUE(f.has(" => No. of sites:    1")) << f.obr;
    EXPECT_EQ(f.obr.find("is split in"), std::string::npos);

    // A block whose only irrep is twice the trivial one: N_nu doubles and the functions do
    // not; the count is checked for a little group, never for the full group.
    for (const std::string key : {"LITTLE_GROUP", "FULL_GROUP_IR"}) {
        std::string twice = key + " 8 1 1\n";
        for (const char *op : {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2",
                               "-x,-y,-z", "x+1/2,y,-z+1/2", "x,-y+1/2,z", "-x+1/2,y+1/2,z+1/2"})
            twice += std::string("SG_SYMM: ") + op + "\nIRREPR#1  2\n";
        const Output t =
            run_orbisect("SPGR P n m a\n" + twice + "KVEC 0 0 0\nATOM La1 La 0.048 0.25 -0.008\n");
        ASSERT_EQ(t.status, 0) << t.screen;
        EXPECT_EQ(
            t.screen.find(" => Warning! less basis functions than expected ... continue ...") !=
                std::string::npos,
            key == "LITTLE_GROUP")
            << t.screen;
    }

    // Eleven split atoms: ten notes are kept, all 22 sites are made.
    std::string many = "SPGR P n m a\nKVEC 0.1 0 0\n";
    for (int n = 0; n < 11; ++n)
        many += "ATOM La" + std::to_string(n) + " La 0.048 0.25 -0.008\n";
    const Output m = run_orbisect(many);
    ASSERT_EQ(m.status, 0) << m.screen;
    EXPECT_EQ(count_of(m.obr, "is split in  2 orbits"), 10u);
    EXPECT_TRUE(m.has(" => No. of sites:   22"));
}

TEST(OrbisectSites, EveryOrbitOfASplitAtomHasItsOwnLabel) {
    lkrn_test::Scratch_Dir dir;
    // A general position of P 4/m m m under the identity alone: sixteen orbits, so orbit
    // numbers of two digits follow the label; a five-character label gives way to them.
    struct Case {
        std::string atom;
        std::vector<std::string> tenth_on; // orbits 10 to 16
    };
    const std::vector<Case> cases{
        {"A", {"A10", "A11", "A12", "A13", "A14", "A15", "A16"}},
        {"Fe1", {"Fe110", "Fe111", "Fe112", "Fe113", "Fe114", "Fe115", "Fe116"}},
        {"Mn2ab", {"Mn210", "Mn211", "Mn212", "Mn213", "Mn214", "Mn215", "Mn216"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.atom);
        const Output r = run_orbisect("SPGR P 4/m m m\nBASIR AXIAL\nKVEC 0.1 0.2 0.3\nATOM " +
                                      c.atom + " Fe 0.11 0.23 0.37\n");
        ASSERT_EQ(r.status, 0) << r.screen;
        std::vector<std::string> labels;
        for (const std::string &l : atom_lines(r))
            labels.push_back(orbisect_test::rtrim(l.substr(4, 8)));
        ASSERT_EQ(labels.size(), 16u) << r.obr;
        for (std::size_t o = 9; o < 16; ++o)
            EXPECT_EQ(labels[o], c.tenth_on[o - 9] + "_1");
        std::vector<std::string> sorted = labels;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << "two sites share a label";
    }
}

TEST(OrbisectSites, GivenSublatticesAndRefusedLines) {
    lkrn_test::Scratch_Dir dir;
    const std::string head = "SPGR P n m a\nKVEC 0 0 0\n";
    const Output ok = run_orbisect(head + "SUBL Mn 2\nMn_1 0 0 0.5\nMn_2 0.5 0 0\n");
    ASSERT_EQ(ok.status, 0) << ok.screen;
    const auto a = atom_lines(ok);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(orbisect_test::rtrim(a[1]),
              " -> Mn_2    :   0.5000  0.0000  0.0000  : (-x+1/2,-y,z+1/2) + (0,0,-1)");

    const Output bad = run_orbisect(head + "SUBL Mn 2\nMn_1 0 0 0.5\nMn_2 0.1 0.2 0.3\n");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.screen.find(": The program has finished with errors!"), std::string::npos);
    // The run writes no listing: the reason is on the console.
    EXPECT_TRUE(bad.obr.empty()) << bad.obr;
    EXPECT_NE(bad.screen.find("\n Fatal error: analysis for site  1\n"), std::string::npos)
        << bad.screen;
    EXPECT_NE(bad.screen.find("\n => The atom at (  0.1000  0.2000  0.3000) does not belong to "
                              "the same sublattice as that of (  0.0000  0.0000  0.5000)\n"),
              std::string::npos);

    // More positions than a site holds, an unreadable position: the SUBL error line.
    const std::string error = "  ERROR! -> exception occurred when reading sublattice positions ";
    for (const std::string &subl :
         {std::string("SUBL Mn 49\n"), std::string("SUBL Mn 2\nMn_1 0 0 0.5\nMn_2 0.5 x 0\n")}) {
        const Output r = run_orbisect(head + subl);
        EXPECT_EQ(r.status, 0) << r.screen;
        EXPECT_TRUE(r.has(error)) << subl << r.obr;
    }

    const Output short_atom = run_orbisect(head + "ATOM Mn Mn 0 0\n");
    EXPECT_NE(short_atom.status, 0);
    EXPECT_NE(short_atom.screen.find(": Error reading ATOM Mn Mn 0 0"), std::string::npos)
        << short_atom.screen;
    // Numbers as written: getnum reads "e5" and "." as 0, "1.2.3" as 1.23, stops at "1,5".
    for (const std::string bad : {"e5", ".", "1.2.3", "1,5"}) {
        const std::string atom = "ATOM Mn Mn 0 " + bad + " 0";
        const Output r = run_orbisect(head + atom + "\n");
        EXPECT_EQ(r.status, 1) << atom;
        EXPECT_NE(r.screen.find(": Error reading " + atom + ": \"" + bad + "\" is not a number"),
                  std::string::npos)
            << r.screen;
    }

    std::string crowd = "SPGR P 1\nKVEC 0 0 0\n";
    for (int n = 0; n < 251; ++n)
        crowd += "ATOM A A 0 0 " + std::to_string(n * 0.001) + "\n";
    const Output many = run_orbisect(crowd);
    ASSERT_EQ(many.status, 0) << many.screen;
    for (const char *line :
         {" => No. of sites:  251", " => Too many sites! Diminish the input number of atoms!",
          " => The number of sites is limited to: 250",
          " => Calculation of basis functions omitted ... too many atoms given! "})
        EXPECT_TRUE(many.has(line)) << line;
}

// Given positions a lattice translation apart (a centring vector, a whole cell, none at all)
// are one atom of the primitive cell: the site is refused with both named, whatever the
// lattice, and the positions without the repeat are taken as before.
TEST(OrbisectSites, ASublatticeGivenTwiceIsRefused) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string head, kept, repeat, named;
    };
    const std::vector<Case> cases = {
        {"SPGR I 4/m m m\nBASIR AXIAL\nKVEC 0 0 1\n", "Fe_1 0 0.5 0\nFe_2 0.5 0 0\n",
         "Fe_3 0.5 0 0.5\n",
         "(  0.5000  0.0000  0.5000) is the atom at (  0.0000  0.5000  0.0000)"},
        {"SPGR F m -3 m\nKVEC 0 0 0\n", "Fe_1 0.25 0.25 0.25\nFe_2 0.75 0.75 0.75\n",
         "Fe_3 0.25 0.75 0.75\n",
         "(  0.2500  0.7500  0.7500) is the atom at (  0.2500  0.2500  0.2500)"},
        {"SPGR C 1 2/m 1\nKVEC 0 0 0\n", "Fe_1 0.1 0 0.2\nFe_2 0.9 0 0.8\n", "Fe_3 0.6 0.5 0.2\n",
         "(  0.6000  0.5000  0.2000) is the atom at (  0.1000  0.0000  0.2000)"},
        {"SPGR R -3 m\nKVEC 0 0 0\n", "Fe_1 0 0 0.1\nFe_2 0 0 0.9\n",
         "Fe_3 0.666667 0.333333 0.433333\n",
         "(  0.6667  0.3333  0.4333) is the atom at (  0.0000  0.0000  0.1000)"},
        {"SPGR P n m a\nKVEC 0 0 0\n", "Mn_1 0 0 0.5\nMn_2 0.5 0 0\n", "Mn_3 1 0 0.5\n",
         "(  1.0000  0.0000  0.5000) is the atom at (  0.0000  0.0000  0.5000)"},
        {"SPGR P n m a\nKVEC 0 0 0\n", "Mn_1 0 0 0.5\nMn_2 0.5 0 0\n", "Mn_3 0.5 0 0\n",
         "(  0.5000  0.0000  0.0000) is the atom at (  0.5000  0.0000  0.0000)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head + c.repeat);
        const std::string label = c.kept.substr(0, 2);
        const Output kept = run_orbisect(c.head + "SUBL " + label + " 2\n" + c.kept);
        ASSERT_EQ(kept.status, 0) << kept.screen << kept.obr;
        EXPECT_EQ(atom_lines(kept).size(), 2u) << kept.obr;
        const Output twice = run_orbisect(c.head + "SUBL " + label + " 3\n" + c.kept + c.repeat);
        EXPECT_NE(twice.status, 0) << twice.obr;
        EXPECT_NE(twice.screen.find(": The program has finished with errors!"), std::string::npos);
        EXPECT_TRUE(twice.obr.empty()) << twice.obr;
        EXPECT_NE(twice.screen.find("\n Fatal error: analysis for site  1\n"), std::string::npos)
            << twice.screen;
        EXPECT_NE(
            twice.screen.find("\n => The atom at " + c.named + " moved by a lattice translation\n"),
            std::string::npos)
            << twice.screen;
    }
}

// A SUBL site whose positions cannot all be read is refused whole: the listing says so and
// the run goes on as if the site had not been given, so neither the listing nor the block of
// the control file holds basis functions of a half-read site, whatever the group, the
// vector, the position that fails or the sites around it.
TEST(OrbisectSites, ASublatticeSiteNotReadIsLeftOut) {
    lkrn_test::Scratch_Dir dir;
    const std::string error = "  ERROR! -> exception occurred when reading sublattice positions ";
    struct Case {
        std::string head, before, bad, after;
    };
    const std::string pnma = "SPGR P n m a\nKVEC 0 0 0\n";
    const std::string ho = "SPGR I 4/m m m\nBASIR AXIAL\nKVEC 0 0 1\n";
    const std::vector<Case> cases = {
        {pnma, "", "SUBL Mn 2\nMn_1 0 0 0.5\nMn_2 0.5 x 0\n", "ATOM O O 0.1 0.25 0.3\n"},
        {pnma, "", "SUBL Mn 2\nMn_1 0 0 x\nMn_2 0.5 0 0\n", "ATOM O O 0.1 0.25 0.3\n"},
        // The position lines cut short: the next keyword line is no position.
        {pnma, "", "SUBL Mn 3\nMn_1 0 0 0.5\nMn_2 0.5 0 0\n", "ATOM O O 0.1 0.25 0.3\n"},
        // The file ends before the positions do; the site before it is kept.
        {pnma, "ATOM O O 0.1 0.25 0.3\n", "SUBL Mn 2\nMn_1 0 0 0.5\n", ""},
        {ho, "ATOM Ho Ho 0 0 0.3\n", "SUBL Fe 2\nFe_1 0.25 0.25 0.25\nFe_2 0.75 0.y5 0.25\n",
         "SUBL Cu 2\nCu_1 0 0.5 0\nCu_2 0.5 0 0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bad);
        const Output with = run_orbisect(c.head + c.before + c.bad + c.after);
        const Output without = run_orbisect(c.head + c.before + c.after);
        ASSERT_EQ(without.status, 0) << without.screen;
        EXPECT_EQ(with.status, 0) << with.screen;
        EXPECT_EQ(count_of(with.obr, error), 1u) << with.obr;
        EXPECT_EQ(first_difference(with.ks, without.ks), "");
        const auto from_atoms = [](const std::string &obr) {
            return obr.substr(std::min(obr.find("DATA ABOUT ATOMS"), obr.size()));
        };
        EXPECT_EQ(first_difference(from_atoms(with.obr), from_atoms(without.obr)), "");
    }
}

// Sites belong to the little group of the vector before them: a later KVEC, which builds
// another G_k and clears the sites' operators, starts the sites anew. The run is that of the
// same input without the sites given before it, whichever group, vectors and kinds of site.
TEST(OrbisectSites, AKvecStartsTheSitesAnew) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string head, first_k, before, second_k, after;
    };
    const std::vector<Case> cases = {
        {"SPGR P n m a\n", "KVEC 0 0 0\n", "ATOM O O 0.1 0.25 0.3\n", "KVEC 0.5 0 0\n",
         "ATOM Mn Mn 0 0 0\n"},
        // The same vector again: its G_k is the same, and the sites before it are still left.
        {"SPGR P n m a\nBASIR AXIAL\n", "KVEC 0 0 0\n", "ATOM Mn Mn 0 0 0\n", "KVEC 0 0 0\n",
         "ATOM O O 0.1 0.25 0.3\n"},
        {"SPGR I 4/m m m\nBASIR AXIAL\n", "KVEC 0 0 1\n",
         "SUBL Cu 2\nCu_1 0 0.5 0\nCu_2 0.5 0 0\nATOM Ho Ho 0 0 0.3\n", "KVEC 0.5 0.5 0\n",
         "ATOM Fe Fe 0.25 0.25 0.25\n"},
        // Nothing given after the second vector: no site is analysed.
        {"SPGR P n m a\n", "KVEC 0 0 0\n", "ATOM O O 0.1 0.25 0.3\n", "KVEC 0 0.5 0\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head + c.before);
        const Output with = run_orbisect(c.head + c.first_k + c.before + c.second_k + c.after);
        const Output without = run_orbisect(c.head + c.first_k + c.second_k + c.after);
        ASSERT_EQ(without.status, 0) << without.screen;
        EXPECT_EQ(with.status, 0) << with.screen;
        EXPECT_EQ(first_difference(with.ks, without.ks), "");
        const auto from_atoms = [](const std::string &obr) {
            return obr.substr(std::min(obr.find("DATA ABOUT ATOMS"), obr.size()));
        };
        EXPECT_EQ(first_difference(from_atoms(with.obr), from_atoms(without.obr)), "");
    }
}

TEST(OrbisectSites, RepresentationCharactersAndSigns) {
    lkrn_test::Scratch_Dir dir;
    const std::string site = "KVEC 0 0 0\nATOM Mn2 Mn 0 0 0.5\n";
    const Output axial = run_orbisect("SPGR P n m a\nBASIR AXIAL\n" + site);
    const Output polar = run_orbisect("SPGR P n m a\n" + site);
    ASSERT_EQ(axial.status, 0);
    ASSERT_EQ(polar.status, 0);
    // The identity: na sublattices fixed, Ch(V) 3, Chr(T) 3 na; the inversion (element 5)
    // is the identity on axial vectors and minus it on polar ones.
    EXPECT_EQ(count_of(axial.obr, "      Ch(V):  3.0  Chr(P):  4.0  Chr(T): 12.0\n"), 2u);
    EXPECT_EQ(count_of(polar.obr, "      Ch(V):  3.0  Chr(P):  4.0  Chr(T): 12.0\n"), 1u);
    // -12 does not fit the four columns of the character line.
    EXPECT_TRUE(polar.has("      Ch(V): -3.0  Chr(P):  4.0  Chr(T): ****"));
    EXPECT_TRUE(polar.has("      Vector Representation: (-Mx,-My,-Mz)      "));

    const Output general = run_orbisect("SPGR P n m a\nKVEC 0.1 0 0\nATOM Mn2 Mn 0 0 0.5\n");
    ASSERT_EQ(general.status, 0);
    EXPECT_TRUE(general.has(
        "      Ch(V):  3.000 Chr(P):  4.000 Chi(P):  0.000 Chr(T): 12.000 Chi(T):  0.000"));

    // k = (1/2, 0, 0): the inversion sends (1/2, 0, 0) to (-1/2, 0, 0), one period away.
    const Output half = run_orbisect("SPGR P -1\nBASIR AXIAL\nKVEC 0.5 0 0\nATOM A A 0.5 0 0\n");
    ASSERT_EQ(half.status, 0) << half.screen;
    const auto lines = half.obr_lines();
    const auto inv = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.rfind(" SYMM_K( 2): -x,-y,-z", 0) == 0;
    });
    ASSERT_NE(inv, lines.end()) << half.obr;
    EXPECT_EQ(inv[2], "       Phase:          -");
    EXPECT_EQ(inv[3], "      Vector:     1.0 0.0 0.0");
    EXPECT_EQ(inv[5], "      Ch(V):  3.0  Chr(P): -1.0  Chr(T): -3.0");
}

TEST(OrbisectSites, MultiplicitiesRoundWithinTheTolerance) {
    // In-process on hand-set characters: one element, one irrep.
    lkrn_test::Scratch_Dir dir;
    ob::reset_run_state();
    lkrn_math_general::set_epsg(0.001f);
    ob::num_gk_ops = 1;
    ob::num_irreps = 1;
    ob::irrep_characters = {};
    ob::irrep_characters[0][0][0] = 1;
    ob::chi_vector[0] = 1;
    ob::chi_perm_im[0] = 0;
    for (const float x : {0.9995f, 0.998f}) {
        ob::chi_perm_re[0] = x;
        lkrn_runtime::open_text_unit(ob::Unit_Listing);
        testing::internal::CaptureStdout();
        ob::Decompose_Representation();
        const std::string screen = testing::internal::GetCapturedStdout();
        const std::string text = lkrn_runtime::unit_text(ob::Unit_Listing).value_or("");
        lkrn_runtime::close_unit(ob::Unit_Listing);
        EXPECT_EQ(ob::irrep_multiplicity[0], 1);
        EXPECT_NE(text.find(" -> GAMMA(Mechanic):   1 Irep_k( 1)"), std::string::npos);
        EXPECT_EQ(screen.find(" => Warning! Non-integer N_nu! -> 0.99800") != std::string::npos,
                  x == 0.998f)
            << screen;
    }
    lkrn_math_general::set_epsg_default();
}

TEST(OrbisectSites, CentredAssignmentTriesEveryCentringVector) {
    lkrn_test::Scratch_Dir dir;
    run_in_process("SPGR F m -3 m\nKVEC 0 0 0\n");
    ob::site_num_sublattices[0] = 3;
    ob::sublattice_positions[0][0] = {0, 0, 0};
    ob::sublattice_positions[0][1] = {0.5f, 0.5f, 0};
    ob::sublattice_positions[0][2] = {0.3f, 0.1f, 0.2f};
    ob::sublattice_operators[0][2] = "kept";
    ob::Assign_Sublattice_Operators_Centred(1);
    EXPECT_EQ(ob::sublattice_operators[0][0], "(x,y,z) + (0,0,0)");
    EXPECT_EQ(ob::sublattice_operators[0][1], "(x,y,z) + (1/2,1/2,0)");
    EXPECT_EQ(ob::sublattice_symbols[0][1], "x+1/2,y+1/2,z");
    EXPECT_EQ(ob::sublattice_operators[0][2], "kept");
}

TEST(OrbisectSites, SitesAreTheLittleGroupOrbitsCountedByNumpy) {
    lkrn_test::Scratch_Dir dir;
    if (lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi, numpy"}, dir.path())
            .status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    const std::string script =
        std::string(LATKERN_TEST_DATA) + "/../../scripts/fixtures/orbisect_orbit_count.py";
    struct Case {
        const char *symbol, *k, *x;
    };
    const std::array<Case, 6> cases = {{
        {"P n m a", "0.1 0 0", "0.048 0.25 -0.008"},
        {"P n m a", "0.1 0 0", "0.1 0.2 0.3"},
        {"P n m a", "0.1 0 0", "0 0 0.5"},
        {"P 4/m m m", "0.1 0 0", "0.1 0.2 0.3"},
        {"P m -3 m", "0.1 0.2 0.3", "0.1 0.2 0.3"},
        {"P 63/m m c", "0.1 0 0", "0.3333333 0.6666667 0.25"},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " k " + c.k + " x " + c.x);
        std::vector<std::string> args = {script, c.symbol};
        std::istringstream words(std::string(c.k) + " " + c.x);
        for (std::string w; words >> w;)
            args.push_back(w);
        const auto count = lkrn_test::run_process("/usr/bin/python3", args, dir.path());
        ASSERT_EQ(count.status, 0) << count.out;
        const int want = std::stoi(count.out);
        const Output r = run_orbisect(std::string("SPGR ") + c.symbol + "\nKVEC " + c.k +
                                      "\nATOM A A " + c.x + "\n");
        ASSERT_EQ(r.status, 0) << r.screen;
        char line[40];
        std::snprintf(line, sizeof line, " => No. of sites:%5d", want);
        EXPECT_TRUE(r.has(line)) << line;
    }
}
