// G(r) of PAIRON against independent numpy sums over the cctbx P1 cells of NaCl, PbSO4 and
// NAC, ordered and with partly occupied sites; the distance shells against numpy's coordination
// shells; the shell grouping, pair codes, translation list and processor-time units.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/tools/pairon/pairon_test_util.h"
#include "tools/pairon/pdf.h"
#include "tools/pairon/pdf_detail.h"

namespace pdf = lkrn_pdf;
namespace rt = lkrn_runtime;
using pairon_test::Data;

namespace {

// Runs PAIRON on a fixture job in dir; returns its screen.
std::string run_case(const lkrn_test::Scratch_Dir &dir, const std::string &name) {
    std::filesystem::copy_file(Data / (name + ".lkf"), dir.path() / (name + ".lkf"));
    const auto r = pairon_test::run_pairon(dir.path(), {name});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
}

} // namespace

TEST(PdfCompute, GrAgreesWithNumpy) {
    struct Case {
        std::string name;
        double tolerance; // of max |G|
    };
    // NaCl neutron: the element table's Cl length is 0.9577, periodictable's 0.95792; with
    // the table's own lengths the sum agrees to 2e-5.
    const std::vector<Case> cases{
        {"nacl_xray", 1e-4},
        {"nacl_xray_broad", 1e-4},
        {"nacl_xray_qmax", 1e-4},
        {"nacl_neutron", 2e-4},
        {"nacl_neutron_broad", 2e-4},
        {"pbso4_neutron", 1e-3},
        {"pbso4_neutron_broad", 1e-3},
        {"nac_xray", 1e-3},
        {"nac_xray_broad", 1e-3},
        // Hexagonal and rhombohedral axes, anisotropic U: the metric and the U tensors off
        // the orthogonal, one structure in two settings.
        {"corundum_xray", 1e-3},
        {"corundum_xray_broad", 1e-3},
        {"corundumr_xray", 1e-3},
        {"corundumr_xray_broad", 1e-3},
        // Sites written at 1/2 and near 1, whose vectors to the atoms of the cell (placed in
        // -1/2 ... 1/2) are longer than the cell diagonal: pairs up to Rmax are all found.
        {"perovskite_xray", 1e-4},
        // Ti's negative length (Sears' lengths of cctbx in the reference).
        {"perovskite_neutron", 1e-4},
        {"edge_xray", 1e-4},
        // Disorder: each atom counts by its occupancy in the pairs, in the atoms that
        // normalise their sum and in the number density. A fifth of NaCl's Na sites empty;
        // its Na site as two halves at one place, the G(r) of the whole site; corundum with
        // 30 % Cr for Al on one site.
        {"vacancy_xray", 1e-4},
        {"split_xray", 1e-4},
        {"ruby_xray", 1e-4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const std::string screen = run_case(dir, c.name);
        const auto ref = pairon_test::columns(Data / (c.name + "_gr.txt"), 2);
        const auto got = pairon_test::columns(dir.path() / (c.name + ".xys"), 2);
        ASSERT_EQ(got[1].size(), ref[1].size());
        double gmax = 0, worst = 0;
        for (std::size_t i = 0; i < ref[1].size(); ++i) {
            gmax = std::max(gmax, std::fabs(ref[1][i]));
            worst = std::max(worst, std::fabs(got[1][i] - ref[1][i]));
            EXPECT_NEAR(got[0][i], ref[0][i], 6e-4);
        }
        EXPECT_LT(worst, c.tolerance * gmax);
        const bool acentric =
            screen.find("    Warning! The space group is acentric, don't forget to fix one of the "
                        "coordinates\n") != std::string::npos;
        EXPECT_EQ(acentric, c.name.rfind("nac_", 0) == 0 || c.name.rfind("edge_", 0) == 0);
    }
}

namespace {

struct Shell {
    double dist;
    int mult;
};

// Shells of the pair list file by the species of their label ("Cl1-Na1" gives "Cl Na").
std::map<std::string, std::vector<Shell>> listed_shells(const std::filesystem::path &file) {
    std::map<std::string, std::vector<Shell>> out;
    std::string key;
    bool label_line = false;
    for (const std::string &l : pairon_test::file_lines(file)) {
        if (l.rfind("# Label", 0) == 0) {
            label_line = true;
            continue;
        }
        if (label_line) {
            std::string label = l.substr(2, 8);
            label = label.substr(0, label.find(' '));
            auto species = [](std::string s) {
                while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.back())))
                    s.pop_back();
                return s;
            };
            const std::size_t dash = label.find('-');
            key = species(label.substr(0, dash)) + " " + species(label.substr(dash + 1));
            label_line = false;
            continue;
        }
        if (l.empty() || l[0] == '#' || key.empty())
            continue;
        std::istringstream in(l);
        int num = 0, mult = 0;
        double d = 0, w = 0;
        if (in >> num >> d >> w >> mult)
            out[key].push_back({d, mult});
    }
    return out;
}

} // namespace

TEST(PdfCompute, NaClShellsAreTheCoordinationShells) {
    lkrn_test::Scratch_Dir dir;
    run_case(dir, "nacl_xray");
    const auto got = listed_shells(dir.path() / "nacl_xray_pairs.lst");
    std::map<std::string, std::vector<Shell>> ref;
    for (const std::string &l : pairon_test::file_lines(Data / "nacl_shells.txt")) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream in(l);
        std::string a, b;
        Shell s{};
        in >> a >> b >> s.dist >> s.mult;
        ref[a + " " + b].push_back(s);
    }
    ASSERT_EQ(got.size(), 3u);
    for (const auto &[key, shells] : ref) {
        SCOPED_TRACE(key);
        ASSERT_EQ(got.count(key), 1u);
        const std::vector<Shell> &g = got.at(key);
        ASSERT_EQ(g.size(), shells.size());
        for (std::size_t s = 0; s < g.size(); ++s) {
            EXPECT_NEAR(g[s].dist, shells[s].dist, 1.5e-4);
            EXPECT_EQ(g[s].mult, shells[s].mult);
        }
    }
    // Six chlorines around each of four sodiums, and the reverse: at a / 2.
    EXPECT_NEAR(got.at("Cl Na")[0].dist, 5.641087 / 2, 1e-4);
    EXPECT_EQ(got.at("Cl Na")[0].mult, 48);
}

// Shells of cells of 40 A, whose distances lie a few 1e-6 A below a half of the fourth
// decimal: the shells are those of the distances in double precision, listed as their
// rounding to 1e-4 A, and grouped as those roundings give (tol = 5 with Rstep 0.001).
// Reference: numpy over the cctbx P 1 expansion of each cell, in double.
TEST(PdfCompute, ShellsOfLargeCellsAreJudgedInDoublePrecision) {
    struct Case {
        std::string spgr, cell;
        std::vector<Shell> shells;
    };
    const std::vector<Case> cases{
        // b at 40.0001, a at 40.000549: 4 apart in 1e-4 A, one shell.
        {"P 1", "40.000549 40.0001 45 90 90 90", {{40.0001, 4}}},
        {"P 6/m m m", "40.000549 40.000549 45 90 90 120", {{40.0005, 6}}},
        // The twelve neighbours at a / sqrt(2) = 40.000544 of the four atoms of the cell.
        {"F m -3 m", "56.569312 56.569312 56.569312 90 90 90", {{40.0005, 48}}},
        // The eight at 40.0001 and the four at 40.000544 of every atom: one shell.
        {"F m m m", "56.569312 56.569312 56.568056 90 90 90", {{40.0001, 48}}},
        {"P 1 2/m 1", "40.000549 50 45 90 100 90", {{40.0005, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spgr);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "big.lkf",
                              "TITLE big\nPATTERN_1   1.0\n   RADIATION X\n"
                              "   PDF_RANGE 39.9 0.001 40.1\nPHASE_1   1.0\nCell " +
                                  c.cell + "\nSpgr " + c.spgr + "\nAtom Cu1 Cu 0 0 0 0.5\n");
        const auto r = pairon_test::run_pairon(dir.path(), {"big"});
        ASSERT_EQ(r.status, 0) << r.out;
        const auto got = listed_shells(dir.path() / "big_pairs.lst");
        ASSERT_EQ(got.count("Cu Cu"), 1u);
        const std::vector<Shell> &g = got.at("Cu Cu");
        ASSERT_EQ(g.size(), c.shells.size()) << g.front().dist << " " << g.front().mult;
        for (std::size_t s = 0; s < g.size(); ++s) {
            EXPECT_NEAR(g[s].dist, c.shells[s].dist, 1e-7);
            EXPECT_EQ(g[s].mult, c.shells[s].mult);
        }
    }
}

namespace {

using lkrn_pdf::detail::Pair_Row;

std::vector<Pair_Row> rows(const std::vector<float> &d, int type = 1) {
    std::vector<Pair_Row> p;
    int k = 0;
    for (float x : d) {
        ++k;
        p.push_back({type, x, k, 1, k, 0.1f * static_cast<float>(k), 1, x});
    }
    return p;
}

} // namespace

TEST(PdfCompute, ShellsJudgedAgainstTheirFirstPair) {
    pairon_test::Console_Capture console;
    rt::fix_cpu_time(0.0);
    struct Case {
        std::vector<float> dist;
        float rstep;
        std::vector<int> mults; // multiplicity of each shell: the sum of the pairs' M
        std::vector<float> shell_dist;
    };
    const std::vector<Case> cases{
        {{2.50000f, 2.50004f, 2.50008f}, 0.01f, {6}, {2.5f}},
        {{2.0f, 2.50000f, 2.50004f, 2.50008f}, 0.01f, {1, 9}, {2.0f, 2.5f}},
        {{2.5000f, 2.5040f, 2.5080f}, 0.01f, {3, 3}, {2.5f, 2.508f}},
        {{2.5f, 2.50001f}, 0.00009f, {1, 2}, {2.5f, 2.5f}},
        {{3.25f}, 0.01f, {1}, {3.25f}},
    };
    for (const Case &c : cases) {
        std::vector<Pair_Row> p = rows(c.dist);
        // A pair of another type between them changes nothing.
        p.push_back({2, 2.5002f, 7, 1, 9, 0.5f, 3, 2.5002});
        pdf::detail::build_pair_list(p, c.rstep, true, 2, 0.0);
        ASSERT_EQ(pdf::Pairs_PDF.N_Types, 2);
        const pdf::Pair_Shell &S = pdf::Pairs_PDF.Shells[0];
        EXPECT_EQ(S.Mult, c.mults);
        EXPECT_EQ(S.Dist, c.shell_dist);
        EXPECT_EQ(S.N_Shells, static_cast<int>(c.mults.size()));
        EXPECT_EQ(S.Fwhm.front(), 0.1f);
        EXPECT_EQ(pdf::Pairs_PDF.Shells[1].Mult, (std::vector<int>{7}));
        // The shell code is the first pair's with the multiplicity on top.
        EXPECT_EQ(S.Code.front(), pdf::Pack_Pair_Code(1, 1, 1, c.mults.front()));
        EXPECT_EQ(pdf::Pairs_PDF.Codes.size(), c.dist.size() + 1);
    }
    std::vector<Pair_Row> p = rows({2.0f});
    pdf::detail::build_pair_list(p, 0.01f, false, 1, 0.0);
    EXPECT_EQ(pdf::Pairs_PDF.N_Types, 0);
    EXPECT_TRUE(pdf::Pairs_PDF.Shells.empty());
    rt::fix_cpu_time(std::nullopt);
    EXPECT_EQ(console.lines().front(),
              " => CPU-time used to construct Pairs_PDF histogram:       0.00 seconds");
}

TEST(PdfCompute, PairCodeFields) {
    const std::uint64_t c = pdf::Pack_Pair_Code(5, 2, 7, 3);
    EXPECT_EQ(static_cast<std::uint32_t>(c), 5u + 2u * 1024u + 7u * 1048576u);
    EXPECT_EQ(static_cast<std::uint32_t>(c >> 32), 3u * 256u);
    EXPECT_EQ(pdf::Pack_Pair_Code(1023, 1023, 1048575, 16383), (1ull << 54) - 1);
    EXPECT_EQ(pdf::Pack_Pair_Code(1024 + 5, 0, 0, 16384 + 1), 5u + (1ull << 40));
}

TEST(PdfCompute, TranslationListOfACubicCell) {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({4, 4, 4}, {90, 90, 90}, cell);
    std::vector<pdf::Vec3> list;
    int n = 0;
    pdf::Build_Translation_List(cell, 0.0f, 4.0f, n, list);
    // D = 4 sqrt(3): every translation up to 4 + D long, the null one first.
    const double hi = 4.0 + 4.0 * std::sqrt(3.0);
    int count = 1;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j)
            for (int k = -5; k <= 5; ++k) {
                const double len = 4.0 * std::sqrt(double(i * i + j * j + k * k));
                count += len >= 0.1 && len <= hi;
            }
    EXPECT_EQ(n, count);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(list[0], (pdf::Vec3{0, 0, 0}));
    for (std::size_t m = 2; m < list.size(); ++m) {
        auto len2 = [](const pdf::Vec3 &v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
        EXPECT_LE(len2(list[m - 1]), len2(list[m]));
    }
}

TEST(PdfCompute, TimeUnits) {
    struct Case {
        double seconds;
        double factor;
        std::string unit;
    };
    for (const Case &c : std::vector<Case>{{0.2, 1.0, " seconds"},
                                           {59.4, 1.0, " seconds"},
                                           {59.5, 1.0 / 60, " minutes"},
                                           {3600.4, 1.0 / 60, " minutes"},
                                           {3600.6, 1.0 / 3600, " hours  "}}) {
        double f = 0;
        std::string u;
        pdf::Time_Unit(c.seconds, f, u);
        EXPECT_EQ(f, c.factor) << c.seconds;
        EXPECT_EQ(u, c.unit) << c.seconds;
    }
}

TEST(PdfCompute, SupercellGivesTheGrOfItsCell) {
    lkrn_test::Scratch_Dir dir;
    run_case(dir, "nacl_xray");
    std::string text = pairon_test::read_text(Data / "nacl_xray.lkf");
    text.replace(text.find("Cell"), 0, "SUPCEL 2 1 3 N\n");
    lkrn_test::write_file(dir.path() / "super.lkf", text);
    const auto r = pairon_test::run_pairon(dir.path(), {"super"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto cell = pairon_test::columns(dir.path() / "nacl_xray.xys", 2);
    const auto super = pairon_test::columns(dir.path() / "super.xys", 2);
    ASSERT_EQ(super[1].size(), cell[1].size());
    double gmax = 0;
    for (double g : cell[1])
        gmax = std::max(gmax, std::fabs(g));
    for (std::size_t i = 0; i < cell[1].size(); ++i)
        EXPECT_NEAR(super[1][i], cell[1][i], 1e-4 * gmax) << cell[0][i];
}

TEST(PdfCompute, PairsWithoutWidthStayOutOfTheHistogram) {
    lkrn_test::Scratch_Dir dir;
    pairon_test::Console_Capture console;
    ASSERT_EQ(rt::open_text_unit(88), 0);
    pdf::Lun_Out = 88;
    lkrn_test::write_file(dir.path() / "flat.lkf",
                          "PATTERN_1\nPDF_RANGE 1 0.01 10\nPHASE_1\nPAIRFILE\n" +
                              pairon_test::read_text(Data / "one_site_cubic.lkf") +
                              "U_ij 0 0 0 0 0 0\n");
    bool ok = false;
    pdf::Read_Pairon_LKF("flat", "LKF", ok);
    ASSERT_TRUE(ok);
    pdf::Set_Pair_Scattering();
    pdf::PDF_Pattern &P = pdf::Patterns[0];
    pdf::Allocate_PDF_Pattern(P, 901);
    for (int i = 0; i < 901; ++i)
        P.R[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i) * 0.01f;
    pdf::Compute_PDF_Pattern(1, 1, P);
    // Only the average-density line is left.
    const double rho = 1.0 / 64.0;
    for (int i = 0; i < 901; i += 50)
        EXPECT_NEAR(P.Gcalc[static_cast<std::size_t>(i)],
                    -4 * std::numbers::pi * rho * P.R[static_cast<std::size_t>(i)], 1e-5);
    ASSERT_EQ(pdf::Pairs_PDF.N_Types, 1);
    const pdf::Pair_Shell &S = pdf::Pairs_PDF.Shells[0];
    ASSERT_GE(S.N_Shells, 3);
    EXPECT_EQ(S.Dist[0], 4.0f);
    EXPECT_EQ(S.Mult[0], 6);
    EXPECT_EQ(S.Fwhm[0], 0.0f);
    rt::close_unit(88);
    pdf::Lun_Out = 6;
}

TEST(PdfCompute, SupercellAtomsKeepTheirSite) {
    lkrn_test::Scratch_Dir dir;
    pairon_test::Console_Capture console;
    ASSERT_EQ(rt::open_text_unit(88), 0);
    pdf::Lun_Out = 88;
    std::filesystem::copy_file(Data / "nacl_xray.lkf", dir.path() / "nacl.lkf");
    bool ok = false;
    pdf::Read_Pairon_LKF("nacl", "LKF", ok);
    ASSERT_TRUE(ok);
    pdf::Set_Pair_Scattering();
    pdf::PDF_Pattern &P = pdf::Patterns[0];
    pdf::Allocate_PDF_Pattern(P, 1901);
    for (int i = 0; i < 1901; ++i)
        P.R[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i) * 0.01f;
    pdf::Compute_PDF_Pattern(1, 1, P);
    const std::vector<float> before = P.Gcalc;
    // Labels that no cut of an atom's label gives back.
    pdf::Sites[0].Atom[0].Label = "Chlorine_site_1";
    pdf::Sites[0].Atom[1].Label = "Sodium_site_1";
    pdf::Generate_Supercell_Atoms(pdf::Sites[0], pdf::SpGroups[0], pdf::Cells[0], pdf::Phases[0],
                                  pdf::Super_Atoms[0], &pdf::Super_Sites[0]);
    EXPECT_EQ(pdf::Super_Atoms[0].Atom[0].Label, "Chlorine_sit_000000");
    pdf::Compute_PDF_Pattern(1, 1, P);
    EXPECT_EQ(P.Gcalc, before);
    rt::close_unit(88);
    pdf::Lun_Out = 6;
}
