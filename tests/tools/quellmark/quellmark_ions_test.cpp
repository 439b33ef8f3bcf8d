// X-ray structure factors of ions whose type is written as a CIF writes it (Ca2+, Na+, O2-),
// through Quellmark as a process, against cctbx's IT1992 form factors of the same ions
// (scripts/fixtures/ion_structure_factors_cctbx.py at test time).
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;

std::string python() {
    const std::string p = "/usr/bin/python3";
    if (!fs::exists(p) ||
        lkrn_test::run_process(p, {"-c", "import cctbx"}, fs::current_path()).status != 0)
        return {};
    return p;
}

std::string script() {
    return (fs::path(LATKERN_TEST_DATA).parent_path().parent_path() /
            "scripts/fixtures/ion_structure_factors_cctbx.py")
        .string();
}

// The rows of the final reflection list: indices, |Fobs| and |Fc|.
struct Row {
    int h, k, l;
    double fo, fc;
};
std::vector<Row> final_rows(const std::string &listing) {
    std::vector<Row> rows;
    std::istringstream in(listing);
    bool table = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("   H   K   L   Mult  SinTh/Lda    |Fobs|") != std::string::npos) {
            table = true;
            rows.clear();
            continue;
        }
        std::istringstream w(l);
        Row r{};
        int mult = 0;
        double s = 0, sig = 0;
        if (table && (w >> r.h >> r.k >> r.l >> mult >> s >> r.fo >> sig >> r.fc))
            rows.push_back(r);
    }
    return rows;
}

const char *annealing = "RADI x-rays\n"
                        "WAVE 1.5405\n"
                        "OPTI fobs-fcal\n"
                        "HKL-OBS ions.hkl\n"
                        "%VARY%\n"
                        "SIM_ANN\n"
                        "TEMPARM 2.0 0.9 3\n"
                        "ALGOR_T 0 1 20 10 0.1\n"
                        "SEEDVAL 146\n";

std::string with_vary(const std::string &vary) {
    std::string t = annealing;
    t.replace(t.find("%VARY%"), 6, vary);
    return t;
}

} // namespace

// Rule: an ion's scattering symbol finds the X-ray form factor of that ion whichever order its
// charge and sign are written in (Ca2+ and Ca+2, Na+ and Na+1), so that a structure file in
// the CIF notation (as a CIF has it, and as quevalt writes LKF_file.lkf from one) computes
// instead of stopping on "The Species ca2+ was not found". The family: a cubic acentric group
// with anisotropic atoms (NAC, its LKF written by quevalt from the GSAS-II CIF), a primitive
// tetragonal, a rhombohedral group on hexagonal axes, a face-centred cubic with ions written
// without a number, and operators of a shifted origin with the table's notation (O-1) beside
// the CIF's. Oxygen is otherwise neutral: the table's O2- is not cctbx's IT1992 one.
TEST(QuellmarkIons, CifNotationIonsGiveCctbxStructureFactors) {
    const std::string py = python();
    if (py.empty())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    struct Case {
        const char *name;
        std::string structure; // empty: quevalt's LKF_file.lkf of NAC.cif
        const char *vary;
    };
    const std::vector<Case> cases = {
        {"NAC", "", "VARY X_F1 0.1382 0.1383 0.00005"},
        {"rutile",
         "Title rutile\nCell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
         "Atom Ti Ti4+ 0.0 0.0 0.0 0.42\nAtom O O 0.30478 0.30478 0.0 0.35\n",
         "VARY X_O 0.3047 0.3048 0.00005"},
        {"corundum",
         "Title corundum\nCell 4.7602 4.7602 12.9933 90 90 120\nSpgr R -3 c\n"
         "Atom Al Al3+ 0.0 0.0 0.35216 0.23\nAtom O O 0.30624 0.0 0.25 0.27\n",
         "VARY Z_Al 0.3521 0.3522 0.00005"},
        {"NaCl",
         "Title NaCl\nCell 5.64109 5.64109 5.64109 90 90 90\nSpgr F m -3 m\n"
         "Atom Cl Cl- 0.0 0.0 0.0 1.4156\nAtom Na Na+ 0.5 0.0 0.0 1.6809\n",
         "VARY B_Na 1.6805 1.6810 0.0001"},
        {"quartz",
         "Title quartz\nCell 4.916 4.916 5.4054 90 90 120\n"
         "SYMM x,y,z\nSYMM y,x,-z+2/3\nSYMM -y,x-y,z+2/3\nSYMM -x,-x+y,-z+1/3\n"
         "SYMM -x+y,-x,z+1/3\nSYMM x-y,-y,-z\n"
         "Atom Si Si4+ 0.4697 0.0 0.0 0.62\nAtom O O-1 0.4135 0.2669 0.1191 1.06\n",
         "VARY X_Si 0.4696 0.4697 0.00005"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        std::string structure = c.structure;
        if (structure.empty()) {
            fs::copy_file(std::string(LATKERN_TEST_DATA) + "/structure_files/cif/NAC.cif",
                          "NAC.cif");
            const auto q = lkrn_test::run_process(QUEVALT_PATH, {"NAC"}, dir.path());
            ASSERT_EQ(q.status, 0) << q.out;
            structure = lkrn_test::read_file("LKF_file.lkf");
            ASSERT_NE(structure.find(" Ca2+ "), std::string::npos);
            ASSERT_NE(structure.find(" F1- "), std::string::npos);
        }
        lkrn_test::write_file("ions.lkf", structure + with_vary(c.vary));
        const auto ref =
            lkrn_test::run_process(py, {script(), "ions.lkf", "1.0", "ions.hkl"}, dir.path());
        ASSERT_EQ(ref.status, 0) << ref.out;
        std::map<std::array<int, 3>, double> cctbx;
        {
            std::ifstream f("ions.hkl");
            int h, k, l;
            double fo, sig;
            while (f >> h >> k >> l >> fo >> sig)
                cctbx[{h, k, l}] = fo;
        }
        ASSERT_GT(cctbx.size(), 5u);
        const auto p = lkrn_test::run_process(QUELLMARK_PATH, {"ions"}, dir.path(), "\n");
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string listing = lkrn_test::read_file("ions.out");
        const std::vector<Row> rows = final_rows(listing);
        // Every observation is listed, and each |Fc| is cctbx's |F| of the ion.
        EXPECT_EQ(rows.size(), cctbx.size());
        for (const Row &r : rows) {
            ASSERT_TRUE(cctbx.count({r.h, r.k, r.l})) << r.h << " " << r.k << " " << r.l;
            const double f = cctbx[{r.h, r.k, r.l}];
            EXPECT_NEAR(r.fc, f, 3e-4 * f + 0.01) << r.h << " " << r.k << " " << r.l;
        }
    }
}

// An ion the form-factor table does not hold is still refused, naming the symbol as written:
// S6+ has no row (only neutral S), so the run stops with status 1.
TEST(QuellmarkIons, IonWithoutATableRowIsRefused) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("ions.hkl", "   0   0   2     32.1669   1.000\n"
                                      "   0   1   1      4.4405   1.000\n");
    lkrn_test::write_file("ions.lkf", "Title PbSO4\nCell 8.48 5.398 6.958 90 90 90\nSpgr P n m a\n"
                                      "Atom Pb Pb2+ 0.1882 0.25 0.167 1.0\n"
                                      "Atom S S6+ 0.063 0.25 0.686 1.0\n"
                                      "Atom O1 O2- -0.095 0.25 0.600 1.0\n" +
                                          with_vary("VARY X_Pb 0.16 0.22 0.005"));
    const auto p = lkrn_test::run_process(QUELLMARK_PATH, {"ions"}, dir.path(), "\n");
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.out.find("The Species s6+  was not found"), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("The Species pb2+"), std::string::npos) << p.out;
}
