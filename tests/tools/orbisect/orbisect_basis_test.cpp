// Basis functions through the program: the known magnetic structure of LaMnO3, the
// functions of three sites against projection operators built independently in numpy, and
// the control-file block read back by the refinement engine's reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/orbisect/orbisect_run_support.h"
#include "tools/orbisect/orbisect.h"

namespace fs = std::filesystem;
using orbisect_test::Output;
using orbisect_test::run_orbisect;
using orbisect_test::split_lines;

namespace {

// Mn of LaMnO3 (shared/realdata/magnetic/LaMnO3.cif, Pnma): Wyckoff 4b at (0, 0, 1/2).
std::string lamno3(bool axial) {
    return std::string("TITLE LaMnO3, Mn on 4b\nSPGR P n m a\n") + (axial ? "BASIR AXIAL\n" : "") +
           "KVEC 0 0 0 GM\nATOM Mn2 Mn 0.0 0.0 0.5\n";
}

// "   3 Irep_k( 1) + 3 Irep_k( 3)" -> {1: 3, 3: 3}.
std::map<int, int> decomposition(const Output &r, const std::string &head) {
    std::map<int, int> out;
    for (const std::string &l : r.obr_lines()) {
        if (l.rfind(head, 0) != 0)
            continue;
        std::string t = l.substr(head.size());
        for (char &c : t)
            if (c == '+' || c == '(' || c == ')')
                c = ' ';
        std::istringstream in(t);
        int n = 0, v = 0;
        std::string word;
        while (in >> n >> word >> v)
            out[v] = n;
    }
    return out;
}

// The character of each irrep at element e, from the decomposition's character lines.
std::map<int, double> characters_at(const Output &r, int e) {
    std::map<int, double> out;
    const auto lines = r.obr_lines();
    for (std::size_t n = 0; n + 1 < lines.size(); ++n)
        if (lines[n].rfind("Irep_k(", 0) == 0) {
            const int v = std::stoi(lines[n].substr(7, 2));
            // Ten blanks, then per element a blank and two f4.1 fields.
            out[v] = std::stod(lines[n + 1].substr(10 + 9 * (e - 1) + 1, 4));
        }
    return out;
}

struct Block {
    int irrep = 0;
    int nbas = 0;
    std::vector<std::vector<float>> re, im; // per sublattice, 3 nbas values
};

std::vector<float> numbers(const std::string &s) {
    std::istringstream in(s);
    std::vector<float> v;
    for (float x; in >> x;)
        v.push_back(x);
    return v;
}

std::vector<Block> ks_blocks(const Output &r) {
    std::vector<Block> out;
    const auto lines = r.ks_lines();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].rfind("    Representation number    :", 0) == 0) {
            out.push_back({});
            out.back().irrep = std::stoi(lines[n].substr(31, 2));
        }
        if (lines[n].rfind("! Nsym", 0) == 0)
            out.back().nbas = static_cast<int>(numbers(lines[n + 1])[4]);
        if (lines[n].rfind("BASR", 0) == 0)
            out.back().re.push_back(numbers(lines[n].substr(4)));
        if (lines[n].rfind("BASI", 0) == 0)
            out.back().im.push_back(numbers(lines[n].substr(4)));
    }
    return out;
}

// The sublattice positions of site 1 as the ks file lists them, reduced into [0, 1).
std::vector<std::array<float, 3>> ks_positions(const Output &r) {
    std::vector<std::array<float, 3>> out;
    for (const std::string &l : r.ks_lines())
        if (l.rfind(" -> ", 0) == 0) {
            const auto v = numbers(l.substr(l.find(':') + 1, 24));
            std::array<float, 3> p{};
            for (int c = 0; c < 3; ++c)
                p[static_cast<std::size_t>(c)] =
                    v[static_cast<std::size_t>(c)] - std::floor(v[static_cast<std::size_t>(c)]);
            out.push_back(p);
        }
    return out;
}

int projection_check(const Output &r, const std::string &symbol, bool axial) {
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "orbisect_projection_check.py";
    const auto p =
        lkrn_test::run_process("/usr/bin/python3",
                               {script.string(), (r.dir / "XX.obr").string(),
                                (r.dir / "XX.ks").string(), symbol, axial ? "axial" : "polar"},
                               r.dir);
    EXPECT_NE(p.out.find("OK"), std::string::npos) << p.out;
    return p.status;
}

bool have_gemmi() {
    lkrn_test::Scratch_Dir d;
    return lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi, numpy"}, d.path())
               .status == 0;
}

// The little group of k and its irreps computed in this process, written back as a
// LITTLE_GROUP block: the elements as listed (translations in [0, 1)) and each irrep as
// moduli and phases to six decimals, as a block of the input holds them.
std::string little_group_block(const std::string &symbol, const std::string &k) {
    namespace ob = lkrn_orbisect;
    lkrn_test::write_file("g.smb", "SPGR " + symbol + "\nKVEC " + k + "\n");
    ob::reset_run_state();
    lkrn_runtime::Open_Options in;
    in.status = lkrn_runtime::Status::Old;
    in.action = lkrn_runtime::Action::Read;
    EXPECT_EQ(lkrn_runtime::open_unit(ob::Unit_Input, "g.smb", in), 0);
    lkrn_runtime::open_text_unit(ob::Unit_Listing);
    ob::Orbisect_Run(2);
    lkrn_runtime::close_unit(ob::Unit_Listing);
    lkrn_math_general::set_epsg_default();
    std::ostringstream b;
    b.setf(std::ios::fixed);
    b.precision(6);
    b << "LITTLE_GROUP " << ob::num_gk_ops << " " << ob::num_irreps;
    for (int j = 0; j < ob::num_irreps; ++j)
        b << " " << -ob::irrep_dims[static_cast<std::size_t>(j)];
    b << "\n";
    for (int i = 1; i <= ob::num_gk_ops; ++i) {
        const auto g = static_cast<std::size_t>(i - 1);
        b << "SG_SYMM: "
          << lkrn_crystallographic_symmetry::get_symsymbi(ob::gk_rotations[g],
                                                          ob::gk_translations[g])
          << "\n";
        for (int j = 1; j <= ob::num_irreps; ++j) {
            const int d = ob::irrep_dims[static_cast<std::size_t>(j - 1)];
            b << "IRREPR#" << j << (j < 10 ? " " : "");
            for (int r = 1; r <= d; ++r)
                for (int c = 1; c <= d; ++c)
                    b << " " << ob::irrep_modulus(r, c, j, i);
            b << "\nPHASE    ";
            for (int r = 1; r <= d; ++r)
                for (int c = 1; c <= d; ++c)
                    b << " " << ob::irrep_phase(r, c, j, i);
            b << "\n";
        }
    }
    return b.str();
}

} // namespace

TEST(OrbisectBasis, LaMnO3GivesTheKnownMagneticModes) {
    lkrn_test::Scratch_Dir dir;
    const Output r = run_orbisect(lamno3(true));
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find(" => Normal End ... Results in file: XX.obr"), std::string::npos);
    for (const char *line :
         {"   +++ PROGRAM:Orbisect (Version 1.10, December 2026)+++", " => Title:LaMnO3, Mn on 4b",
          " => Number of elements of G_k:   8",
          "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = "
          "Sk(j) for all L  ",
          " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: "
          "coefficients u,v,w,p,q ....(may be complex!)"})
        EXPECT_TRUE(r.has(line)) << line;

    // The inversion is element 5 of the listing.
    EXPECT_NE(r.obr.find(" -> SYMM_K( 5):  -x,-y,-z "), std::string::npos);
    const auto chi = characters_at(r, 5);
    const auto magnetic = decomposition(r, " -> GAMMA(Magnetic):");
    const auto perm = decomposition(r, " -> GAMMA(Permutation):");
    std::set<int> even;
    for (const auto &[v, c] : chi)
        if (c > 0)
            even.insert(v);
    ASSERT_EQ(even.size(), 4u);
    std::set<int> in_magnetic, in_perm;
    for (const auto &[v, n] : magnetic) {
        EXPECT_EQ(n, 3);
        in_magnetic.insert(v);
    }
    for (const auto &[v, n] : perm) {
        EXPECT_EQ(n, 1);
        in_perm.insert(v);
    }
    EXPECT_EQ(in_magnetic, even);
    EXPECT_EQ(in_perm, even);

    // Sign patterns of the x, y and z components over Mn(0,0,1/2), Mn(1/2,0,0),
    // Mn(1/2,1/2,0), Mn(0,1/2,1/2); the first is the A-type order with ferromagnetic b.
    const std::array<std::array<float, 3>, 4> order = {
        {{0, 0, 0.5f}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}}};
    const auto pos = ks_positions(r);
    ASSERT_EQ(pos.size(), 4u);
    std::array<std::size_t, 4> at{};
    for (std::size_t q = 0; q < 4; ++q)
        for (std::size_t j = 0; j < 4; ++j)
            if (pos[j] == order[q])
                at[q] = j;
    using Patterns = std::array<std::string, 3>;
    const std::set<Patterns> want = {{"++--", "++++", "+-+-"},
                                     {"+-+-", "+--+", "++--"},
                                     {"++++", "++--", "+--+"},
                                     {"+--+", "+-+-", "++++"}};
    std::set<Patterns> got;
    const auto blocks = ks_blocks(r);
    ASSERT_EQ(blocks.size(), 4u);
    for (const Block &b : blocks) {
        EXPECT_EQ(b.nbas, 3);
        Patterns p;
        for (int c = 0; c < 3; ++c)
            for (int n = 0; n < b.nbas; ++n) {
                const auto k = static_cast<std::size_t>(3 * n + c);
                if (b.re[at[0]][k] == 0)
                    continue;
                for (std::size_t q = 0; q < 4; ++q) {
                    const float x = b.re[at[q]][k];
                    EXPECT_EQ(std::fabs(x), 1.0f) << "integer components";
                    p[static_cast<std::size_t>(c)] += x > 0 ? '+' : '-';
                }
            }
        for (const auto &row : b.im)
            for (float x : row)
                EXPECT_EQ(x, 0.0f);
        got.insert(p);
    }
    EXPECT_EQ(got, want);
    // BASR integer fields in columns 6-14 and 16-24.
    EXPECT_NE(r.ks.find("\nBASR   1  0  0   0  1  0   0  0  1\n"), std::string::npos) << r.ks;
    EXPECT_NE(r.ks.find("\nBASI   0  0  0   0  0  0   0  0  0\n"), std::string::npos);
    EXPECT_TRUE(r.has("       Sk(1): (u,v,w)"));

    // Polar vectors: the irreps odd on the inversion, three times each; no exchange multiplets.
    const Output polar = run_orbisect(lamno3(false));
    ASSERT_EQ(polar.status, 0) << polar.screen;
    std::set<int> odd, in_mech;
    for (const auto &[v, c] : chi)
        if (c < 0)
            odd.insert(v);
    for (const auto &[v, n] : decomposition(polar, " -> GAMMA(Mechanic):")) {
        EXPECT_EQ(n, 3);
        in_mech.insert(v);
    }
    EXPECT_EQ(in_mech, odd);
    EXPECT_EQ(polar.obr.find(" => Exchange multiplets: "), std::string::npos);
    EXPECT_TRUE(polar.has(" => Warning no BASIR keyword given ... default calculation for "
                          "polar vectors"));
}

TEST(OrbisectBasis, FunctionsAreFixedByIndependentProjectionOperators) {
    if (!have_gemmi())
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *input, *symbol;
        bool axial;
    };
    // Centred lattices too; gemmi names the library's origin of F d -3 m with ":2".
    // The screw axes of P 41 3 2 and P 43 3 2 at R give matrices with cells of modulus
    // 1/sqrt(2) that are purely imaginary.
    const std::array<Case, 8> cases = {{
        {"SPGR P n m a\nBASIR AXIAL\nKVEC 0 0 0\nATOM Mn2 Mn 0 0 0.5\n", "P n m a", true},
        {"SPGR P n m a\nKVEC 0 0 0\nATOM Mn2 Mn 0 0 0.5\n", "P n m a", false},
        {"SPGR F m -3 m\nBASIR AXIAL\nKVEC 0.5 0.5 0.5 L\nATOM Mn Mn 0 0 0\n", "F m -3 m", true},
        {"SPGR P n m a\nBASIR AXIAL\nKVEC 0.1 0 0\nATOM Mn2 Mn 0 0 0.5\n", "P n m a", true},
        {"SPGR F d -3 m\nBASIR AXIAL\nKVEC 0.5 0.5 0.5\nATOM A A 0.5 0.5 0.5\n", "F d -3 m:2",
         true},
        {"SPGR C m c m\nKVEC 0 0 0.5\nATOM A A 0 0.3 0.25\n", "C m c m", false},
        {"SPGR P 41 3 2\nBASIR AXIAL\nKVEC 0.5 0.5 0.5 R\nATOM A A 0.125 0.125 0.125\n", "P 41 3 2",
         true},
        {"SPGR P 43 3 2\nKVEC 0.5 0.5 0.5 R\nATOM A A 0.375 0.375 0.375\n", "P 43 3 2", false},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const Output r = run_orbisect(c.input);
        ASSERT_EQ(r.status, 0) << r.screen;
        EXPECT_EQ(projection_check(r, c.symbol, c.axial), 0);
    }
}

TEST(OrbisectBasis, CombinationsOfKeptFunctionsAreNotNewOnes) {
    if (!have_gemmi())
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    // A candidate that is a complex multiple of a kept function, up to the rounding of
    // single-precision matrices or of matrices read with six decimals, is no new function:
    // each irrep gets N d functions (N times in GAMMA, dimension d) that span the range of
    // its projector. Computed irreps and the same irreps read back from a block.
    struct Case {
        const char *symbol, *gemmi_symbol, *k, *atom;
        bool read_back;
    };
    const std::array<Case, 5> cases = {{
        {"P a -3", "P a -3", "0.5 0.5 0.5", "0 0 0", false},
        {"P 63/m m c", "P 63/m m c", "0 0 0.5", "0.3333333 0.6666667 0.25", true},
        {"P 41 3 2", "P 41 3 2", "0.5 0.5 0.5", "0.125 0.125 0.125", true},
        {"P n m a", "P n m a", "0.5 0 0", "0 0 0.5", true},
        {"F d -3 m", "F d -3 m:2", "1 0 0", "0.5 0.5 0.5", true},
    }};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + (c.read_back ? ", read back" : ""));
        const std::string block = c.read_back ? little_group_block(c.symbol, c.k) : "";
        const Output r = run_orbisect(std::string("SPGR ") + c.symbol + "\n" + block +
                                      "BASIR AXIAL\nKVEC " + c.k + "\nATOM A A " + c.atom + "\n");
        ASSERT_EQ(r.status, 0) << r.screen;
        EXPECT_EQ(r.screen.find("Warning!"), std::string::npos) << r.screen;
        // " => Basis functions of Representation IRrep( 3) of dimension  4 contained 1
        // times in GAMMA" and, two lines on in XX.ks, "    Number of basis functions:  4".
        const auto lines = r.ks_lines();
        int irreps = 0;
        for (std::size_t n = 0; n + 2 < lines.size(); ++n)
            if (lines[n].rfind(" => Basis functions of Representation IRrep(", 0) == 0) {
                const std::string &l = lines[n];
                const int d = std::stoi(l.substr(l.find("of dimension") + 12, 3));
                const int times = std::stoi(l.substr(l.find("contained") + 9, 3));
                const int want = times * d;
                EXPECT_EQ(lines[n + 2],
                          "    Number of basis functions: " + std::string(want < 10 ? " " : "") +
                              std::to_string(want))
                    << l;
                ++irreps;
            }
        EXPECT_GT(irreps, 0) << r.ks;
        EXPECT_EQ(projection_check(r, c.gemmi_symbol, true), 0);
    }
}

TEST(OrbisectBasis, GeneratorsGiveTheSameFunctionsAndALatticeLetter) {
    lkrn_test::Scratch_Dir dir;
    const Output sym = run_orbisect(lamno3(true));
    const Output gen = run_orbisect("GEN  x+1/2,-y+1/2,-z+1/2;-x,y+1/2,-z;-x,-y,-z\nBASIR AXIAL\n"
                                    "KVEC 0 0 0\nATOM Mn2 Mn 0 0 0.5\n");
    ASSERT_EQ(gen.status, 0) << gen.screen;
    EXPECT_NE(gen.ks.find("\nP -1                           <--Space group symbol for hkl "
                          "generation\n"),
              std::string::npos)
        << gen.ks;
    EXPECT_EQ(decomposition(gen, " -> GAMMA(Magnetic):"),
              decomposition(sym, " -> GAMMA(Magnetic):"));
}

TEST(OrbisectBasis, MnOHasOneFunctionAlong111AndTwoPerpendicular) {
    lkrn_test::Scratch_Dir dir;
    const Output r =
        run_orbisect("SPGR F m -3 m\nBASIR AXIAL\nKVEC 0.5 0.5 0.5 L\nATOM Mn Mn 0 0 0\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    const auto blocks = ks_blocks(r);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].nbas, 1);
    EXPECT_EQ(blocks[0].re[0], (std::vector<float>{1, 1, 1}));
    ASSERT_EQ(blocks[1].nbas, 2);
    for (int n = 0; n < 2; ++n) {
        std::complex<float> dot = 0;
        for (int c = 0; c < 3; ++c)
            dot += std::complex<float>(blocks[1].re[0][static_cast<std::size_t>(3 * n + c)],
                                       blocks[1].im[0][static_cast<std::size_t>(3 * n + c)]);
        EXPECT_LT(std::abs(dot), 2e-4f) << "function " << n + 1 << " is perpendicular to [111]";
    }
    // The constants of the complex functions: cos and sin of 60 degrees.
    EXPECT_TRUE(r.has("              r0 =   0.500000    r1 =   0.866025"));
}

TEST(OrbisectBasis, ComplexFunctionsTakeThePhaseForm) {
    lkrn_test::Scratch_Dir dir;
    const Output r = run_orbisect("SPGR P n m a\nBASIR AXIAL\nKVEC 0.1 0 0\nATOM Mn2 Mn 0 0 0.5\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    // exp(-2 pi i 0.05) = cos(0.1 pi) - i sin(0.1 pi): r0 = 0.951057, r1 = 0.309017.
    EXPECT_TRUE(r.has("       Sk(2): (r0-i.r1).(-u,v,w) = (-u,v,w) . exp{-2.pi.i. 0.0500000}"))
        << r.obr;
    EXPECT_TRUE(r.has("              r0 =   0.951057    r1 =   0.309017"));
    EXPECT_NE(r.ks.find("\nBASR  -0.9511  0.0000  0.0000   0.0000  0.9511  0.0000"),
              std::string::npos);
}

TEST(OrbisectBasis, ThirtySixFunctionsAreKeptAndLongLinesWhole) {
    // The general position of P 63/m m c at k = (0, 0, 1/2) holds an irrep of dimension 4
    // twelve times: 48 functions, of which 36 have a coefficient letter.
    lkrn_test::Scratch_Dir dir;
    const Output r =
        run_orbisect("SPGR P 63/m m c\nBASIR AXIAL\nKVEC 0 0 0.5\nATOM A A 0.11 0.23 0.37\n");
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string w = " => Warning! 48 basis functions found, only the first 36 are kept";
    EXPECT_NE(r.screen.find(w), std::string::npos);
    EXPECT_TRUE(r.has(w));
    EXPECT_NE(r.ks.find("    Number of basis functions: 36\n" + w + "\n"), std::string::npos);
    bool long_line = false;
    for (const std::string &l : r.ks_lines())
        if (l.rfind("BASR", 0) == 0 && l.size() > 256) {
            long_line = true;
            EXPECT_EQ(numbers(l.substr(4)).size(), 108u) << l;
        }
    EXPECT_TRUE(long_line);
}
