// kstr on single-crystal F^2 contaminated by lambda/2 (the reflection 2h seen at the angle of
// h), made with cctbx's structure factors (scripts/fixtures/make_lambda_half_fixtures.py) from
// known values and without noise: a diamond-type crystal at the generating model, a
// monoclinic one (also with Becker-Coppens extinction) and two twins refined from a start away
// from them. Every list holds records
// whose code excludes them (and the Si list an absent reflection whose double is absent too),
// which have no lambda/2 companion: the reflections after them must still be given their own.
// In one twin, absent reflections are seen through their doubles alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

// Named apart: the test files of a folder share units.
namespace lambda_half_run {

using lkrn_test::final_values;
using lkrn_test::Refined;

// The observed and calculated values of every counted observation of the final reflection
// list, by columns: a single-crystal row holds both after its indices and code; a group's
// observation line holds them under the same columns, below its own row. The mark " Excl" of
// the row (after the extinction column) says the observation is not counted.
std::vector<std::pair<double, double>> listed_observations(const std::string &listing) {
    const std::size_t from = listing.rfind("=> F2cal= scale*Corr*F2");
    const std::size_t to = listing.find("R-Factors and Chi2 for Integrated", from);
    std::vector<std::pair<double, double>> out;
    if (from == std::string::npos)
        return out;
    auto blank = [](const std::string &l, std::size_t at, std::size_t n) {
        return l.size() <= at || l.substr(at, n).find_first_not_of(' ') == std::string::npos;
    };
    auto excluded = [](const std::string &l) {
        return l.size() < 93 || l.substr(88, 5) == " Excl";
    };
    bool counted = false;
    for (const std::string &l : lkrn_test::lines_of(listing.substr(from, to - from))) {
        if (l.find("F2obs") != std::string::npos || l.size() < 48)
            continue; // the column heads, blank lines
        if (blank(l, 22, 13) || blank(l, 35, 13))
            counted = !excluded(l); // a row of a group, its observation below
        else if (blank(l, 0, 22) ? counted : !excluded(l))
            out.emplace_back(std::stod(l.substr(22, 13)), std::stod(l.substr(35, 13)));
    }
    return out;
}

double listed(const std::string &listing, const std::string &head) {
    const std::size_t at = listing.rfind(head);
    return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + head.size()));
}

// The control file with its phase as a crystal and magnetic phase (Jbt 10) of the same atoms,
// none magnetic.
std::string as_crystal_and_magnetic(const std::string &pcr) {
    std::string out, after;
    bool atoms = false;
    for (std::string line : lkrn_test::lines_of(pcr)) {
        if (after.rfind("!Nat", 0) == 0)
            line.replace(12, 4, "  10");
        if (line.rfind("!Atom", 0) == 0) {
            atoms = true;
            line = "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_type Spc";
        } else if (line.rfind("!-------> Scale", 0) == 0) {
            atoms = false;
        } else if (atoms && !line.empty() && line[0] != ' ') {
            std::istringstream in(line);
            std::vector<std::string> f;
            for (std::string w; in >> w;)
                f.push_back(w);
            // Atom Typ X Y Z Biso Occ In Fin N_t Spc: no moment, no vector.
            line = f[0] + "  " + f[1] + "   0   0";
            for (std::size_t i = 2; i <= 6; ++i)
                line += "  " + f[i];
            line += "   " + f[9] + "    " + f[10];
        }
        after = line;
        out += line + "\n";
    }
    return out;
}

// Rule: the agreement factors, the reflection list and the Chi2 that steers the cycles give each
// observation the lambda/2 contribution the least squares gave it, from its own companion and
// with its scale; a reflection without one (code 0, or its double forbidden) takes no
// companion's place. A crystal and magnetic phase (Jbt 10) of the same atoms gives the same:
// the nuclear part of a companion was taken only for a reflection code the companion's slot
// never held, and the doubles added nothing (R(F^2) 2 % on Si, the scale and x of the others
// refined away from the generating values).
TEST(Lambda_Half_Run, EachObservationKeepsItsOwnCompanionPastTheExcludedOnes) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "lambda_half";
    struct Case {
        std::string code;
        std::size_t observations;
        // Refined values and their standard deviations (the script's least squares).
        std::map<std::string, Refined> refined;
        // The Chi2 of noisy data; 0: the data are the model's.
        double chi2 = 0;
        // The agreement of the refined values, in their standard deviations.
        double within = 1e-4;
    };
    const std::vector<Case> cases{
        {"si_l2", 21, {}},
        {"mono_l2",
         267,
         {{"Scale1_ph1_pat1", {300.0, 0.20488572}}, {"x-Lamb1_2_ph1_pat1", {0.05, 0.00016062913}}}},
        {"twin_l2",
         79,
         {{"Scale_ph1_pat1", {250.0, 0.33787944}},
          {"Dom_x1_ph1_pat1", {0.7, 0.0011270254}},
          {"x-Lamb1_2_ph1_pat1", {0.05, 0.00035013686}}}},
        // h 0 0 of odd h, which the screw axis forbids, is seen through the other domain's
        // 0 h 0 and through its double, with the overall scale times its domain's fraction.
        {"twin_screw_l2",
         99,
         {{"Scale_ph1_pat1", {250.0, 0.30573186}},
          {"Dom_x1_ph1_pat1", {0.7, 0.00075846757}},
          {"x-Lamb1_2_ph1_pat1", {0.05, 0.00049567818}}}},
        // With noise, and the reflections the group forbids seen through their doubles alone:
        // the scale their doubles take has its derivative, or the cycles stop short of the
        // least-squares minimum.
        {"absent_l2",
         267,
         {{"Scale1_ph1_pat1", {300.342607, 0.60942864}},
          {"x-Lamb1_2_ph1_pat1", {0.0495944966, 0.00061961962}}},
         1.03042},
        // Becker-Coppens extinction (Gaussian mosaic) with g and b refined: the double 2h,
        // measured in the same crystal at lambda/2, is extinguished with its own path factor,
        // and its extinction enters the derivatives of g and b.
        {"bc_l2",
         267,
         {{"Scale1_ph1_pat1", {300.0, 0.2973713}},
          {"x-Lamb1_2_ph1_pat1", {0.05, 0.00016832267}},
          {"Ext1_ph1_pat1", {0.4, 0.010075687}},
          {"Ext2_ph1_pat1", {0.3, 0.013439038}}},
         // The file's four decimals move g's minimum by about 2e-4 of its deviation.
         0,
         5e-4},
        // Si with a Lorentzian mosaic: its scale and g are so correlated that the single
        // precision of the cycles leaves them within 0.03 of their deviations.
        {"bc_lor_l2",
         21,
         {{"Scale1_ph1_pat1", {5000.0, 25.444866}},
          {"x-Lamb1_2_ph1_pat1", {0.05, 0.00037238806}},
          {"Ext1_ph1_pat1", {1.0, 0.086865365}}},
         0,
         0.05},
        // Time of flight: each reflection at its own wavelength, its double in the same channel
        // at half of it, with the path factor of that wavelength.
        {"bc_tof_l2",
         267,
         {{"Scale1_ph1_pat1", {300.0, 0.23314753}},
          {"x-Lamb1_2_ph1_pat1", {0.05, 0.00016197734}},
          {"Ext1_ph1_pat1", {0.4, 0.015943814}}},
         0,
         5e-4},
    };
    for (const Case &c : cases)
        for (const bool jbt10 : {false, true}) {
            SCOPED_TRACE(c.code + (jbt10 ? " as Jbt 10" : ""));
            lkrn_test::Scratch_Dir dir;
            fs::copy_file(data / (c.code + ".int"), c.code + ".int");
            const std::string pcr = lkrn_test::read_file(data / (c.code + ".pcr"));
            lkrn_test::write_file(c.code + ".pcr", jbt10 ? as_crystal_and_magnetic(pcr) : pcr);
            const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            const std::string out = lkrn_test::read_file(c.code + ".out");
            EXPECT_NE(out.find("Convergence reached at this CYCLE"), std::string::npos);
            const auto v = final_values(out);
            EXPECT_EQ(v.size(), c.refined.size());
            for (const auto &[name, ref] : c.refined) {
                ASSERT_EQ(v.count(name), 1u) << name;
                EXPECT_NEAR(v.at(name).value, ref.value, 1e-6 * ref.value + c.within * ref.sigma)
                    << name;
                EXPECT_NEAR(v.at(name).sigma, ref.sigma, 2e-3 * ref.sigma) << name;
            }
            const auto obs = listed_observations(out);
            EXPECT_EQ(obs.size(), c.observations);
            if (c.chi2 > 0) {
                EXPECT_NEAR(listed(out, " =>    Chi2(Intens): "), c.chi2, 0.005);
                continue;
            }
            // The data are the model's: every observation comes back, and the factors are 0.
            for (const auto &[o, cal] : obs)
                EXPECT_NEAR(cal, o, 1e-4 * o + 0.01) << o;
            EXPECT_LT(listed(out, " =>    RF2 -factor : "), 0.01);
            EXPECT_LT(listed(out, " =>    Chi2(Intens): "), 1e-4);
            EXPECT_LT(listed(out, " => Global user-weigthed Chi2 (Bragg contrib.): "), 1e-4);
        }
}

// Rule: the double 2h of a member of a powder peak cluster diffracts lambda/2 at the angle of h
// with the multiplicity of h: its intensity takes the member's whole correction jLP, as the
// clusters of cctbx's F^2 were made (scripts/fixtures/make_lambda_half_cluster_fixtures.py), a
// cubic cluster list without absorption and a monoclinic one with muR 0.4. The companion took
// the 0 of a slot no reader fills: x refined left the matrix singular.
TEST(Lambda_Half_Run, PeakClustersTakeTheirMembersCorrectionForTheirDoubles) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "lambda_half";
    const struct {
        std::string code;
        std::map<std::string, Refined> refined;
    } cases[] = {
        {"si_cl2",
         {{"Scale1_ph1_pat1", {50.0, 0.14047939}}, {"x-Lamb1_2_ph1_pat1", {0.05, 0.00033376046}}}},
        {"mono_cl2",
         {{"Scale1_ph1_pat1", {300.0, 0.32261586}}, {"x-Lamb1_2_ph1_pat1", {0.05, 0.00020625709}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        for (const char *ext : {".pcr", ".int"})
            fs::copy_file(data / (c.code + ext), c.code + ext);
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string out = lkrn_test::read_file(c.code + ".out");
        EXPECT_NE(out.find("Convergence reached at this CYCLE"), std::string::npos);
        const auto v = final_values(out);
        for (const auto &[name, ref] : c.refined) {
            ASSERT_EQ(v.count(name), 1u) << name;
            EXPECT_NEAR(v.at(name).value, ref.value, 0.01 * ref.sigma) << name;
            EXPECT_NEAR(v.at(name).sigma, ref.sigma, 2e-3 * ref.sigma) << name;
        }
        EXPECT_LT(listed(out, " =>    RF2 -factor : "), 0.01);
        EXPECT_LT(listed(out, " =>    Chi2(Intens): "), 1e-4);
    }
}

// The rows of the final reflection list: h k l ivk, the magnetic part F2cal(mag) and the
// lambda/2 contribution, by the list's whitespace-separated columns; the mark " Excl" of an
// excluded row passed over.
struct Row {
    std::array<int, 4> hkln;
    double calculated, magnetic, lambda2;
};
std::vector<Row> listed_rows(const std::string &listing) {
    const std::size_t from = listing.rfind("=> F2cal= scale*Corr*F2");
    const std::size_t to = listing.find("R-Factors and Chi2 for Integrated", from);
    std::vector<Row> out;
    if (from == std::string::npos)
        return out;
    for (std::string l : lkrn_test::lines_of(listing.substr(from, to - from))) {
        if (const auto at = l.find(" Excl"); at != std::string::npos)
            l.erase(at, 5);
        std::istringstream in(l);
        Row r{};
        int cod = 0;
        double obs = 0, dif = 0, y = 0, s = 0;
        if (in >> r.hkln[0] >> r.hkln[1] >> r.hkln[2] >> r.hkln[3] >> cod >> obs >> r.calculated >>
            r.magnetic >> dif >> y >> s >> r.lambda2)
            out.push_back(r);
    }
    return out;
}

// The indices of a listed row, for a failure's message.
std::string indices_text(const std::array<int, 4> &hkln) {
    std::string at;
    for (const int i : hkln)
        at += " " + std::to_string(i);
    return at;
}

// How a fixture's run reads its reflections: refined F^2 as written, refined F, a calculation
// of the phase's generated list, or F^2 without lambda/2.
enum class Kind { refined, moduli, calculated, without };

// The fixture's control file and data written here as a run of the kind reads them; the
// lambda/2 share of the run.
double write_run_files(const fs::path &data, const std::string &code, Kind kind) {
    std::string int_text = lkrn_test::read_file(data / (code + ".int"));
    std::string pcr = lkrn_test::read_file(data / (code + ".pcr"));
    auto replace = [](std::string &text, const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    double x = 0.05;
    if (kind == Kind::moduli) {
        replace(int_text, "\n1.00000 0 0\n", "\n1.00000 1 0\n");
    } else if (kind == Kind::calculated) {
        replace(pcr, "   1   0   0   0   0   0   0\n", "   1   0   0   0   4   0   0\n");
        pcr += "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n"
               " 1.00000   0   0   0.0000   0.0000   0\n";
    } else if (kind == Kind::without) {
        replace(pcr, "\n    0.05000     0.00000", "\n    0.00000     0.00000");
        x = 0;
    }
    lkrn_test::write_file(code + ".int", int_text);
    lkrn_test::write_file(code + ".pcr", pcr);
    return x;
}

// Rule: the lambda/2 companion of a satellite h + k is the reflection of twice its scattering
// vector, 2h + 2k, with the propagation vector that indexes it: the fundamental 2h + (0 0 1)
// for k = (0 0 1/2), the -k satellite of 2h + (0 0 1) for k = (0 0 1/3), no reflection for
// k = (0 0 0.3). A list of k alone holds that -k satellite as its Friedel mate, the +k
// satellite of -2h - (0 0 1), of the same F^2 (k = (0 0 1/3) and (1/3 1/3 0)). In the I, C and
// F lattices a satellite G + k, or a double, of a G that a centring forbids is no reflection
// (the sites the centring relates differ by the phase of k), nor is a fundamental it forbids,
// which takes the nuclear part alone: all took the sum of the allowed ones, as the satellite
// (1 0 0) + (0 0 1/3), the fundamental (1 0 0) with its double and every double of a
// satellite in I. A Fe3+ sinusoid
// (scripts/fixtures/make_lambda_half_satellite_fixtures.py, periodictable's <j0> and b) in the
// refinement's list and in a calculation's generated one: every satellite's double was taken
// as a fundamental of the nuclear part at 2h + 2k, b^2 wherever it lay; with k alone, the
// doubles at G - k were 0.
TEST(Lambda_Half_Run, TheDoubleOfASatelliteIsTheReflectionOfTwiceItsVector) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "lambda_half";
    const double x = 0.05, scale = 100.0, b2 = 0.945 * 0.945;
    for (const char *code :
         {"sat_half_l2", "sat_third_l2", "sat_incomm_l2", "sat_third_k_l2", "sat_diag_k_l2",
          "sat_incomm_k_l2", "sat_i_third_k_l2", "sat_c_diag_k_l2", "sat_f_half_l2"})
        for (const bool calculation : {false, true}) {
            SCOPED_TRACE(std::string(code) + (calculation ? " calculated" : ""));
            std::map<std::array<int, 4>, std::string> ref;
            double centrings = 1; // F^2 of a lattice point takes their number squared
            for (const std::string &l :
                 lkrn_test::lines_of(lkrn_test::read_file(data / (std::string(code) + ".ref")))) {
                std::istringstream in(l);
                std::array<int, 4> key{};
                std::string v;
                if (l.rfind("# centrings ", 0) == 0)
                    centrings = std::stod(l.substr(12));
                else if (l.rfind('#', 0) != 0 && in >> key[0] >> key[1] >> key[2] >> key[3] >> v)
                    ref[key] = v;
            }
            const double nuclear = x * scale * b2 * centrings * centrings;
            lkrn_test::Scratch_Dir dir;
            write_run_files(data, code, calculation ? Kind::calculated : Kind::refined);
            const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            int satellites = 0;
            for (const Row &row : listed_rows(lkrn_test::read_file(std::string(code) + ".out"))) {
                const std::string at = indices_text(row.hkln);
                const auto it = ref.find(row.hkln);
                if (row.hkln[3] == 0) {
                    // A fundamental's double is the fundamental 2h; one that a centring
                    // forbids is seen through it alone.
                    EXPECT_NEAR(row.lambda2, nuclear, 1e-4) << at;
                    if (it != ref.end() && it->second == "absent") {
                        EXPECT_NEAR(row.calculated, row.lambda2, 1e-4) << at << " is no reflection";
                    }
                    continue;
                }
                if (it == ref.end())
                    continue;
                ++satellites;
                if (it->second == "absent") {
                    EXPECT_NEAR(row.magnetic, 0.0, 1e-6) << at << " is no reflection";
                    continue;
                }
                const double expected =
                    it->second == "nuclear" ? nuclear : std::stod(it->second) * x * row.magnetic;
                EXPECT_NEAR(row.lambda2, expected, 2e-3 * expected + 1e-5) << at;
            }
            EXPECT_GE(satellites, 7);
        }
}

// Rule: a reflection carries a lambda/2 double unless the group forbids the double itself, at
// twice the reflection's scattering vector: for a satellite h + k that is 2h + 2k, never 2h.
// One Fe at a general position in groups of screw axes, a d glide and the C, I, F and R
// centrings (scripts/fixtures/make_lambda_half_group_fixtures.py, cctbx's direct F^2 and
// neutron b), each 2k a lattice vector, so that every double is a fundamental: its lambda/2
// part is x scale F^2(2q), and 0 where the group forbids 2q. The code was decided on 2h: the
// doubles (1 0 2) of (0 0 1) + (1/2 0 0) in P 41, (3 1 1) of (1 0 0) + (1/2 1/2 1/2) in F d d 2
// or (0 0 3) of (0 0 1) + (0 0 1/2) in R 3 were dropped, and doubles that the I or R centring
// forbids, as (2 0 1) of (1 0 0) + (0 0 1/2) in I 41, were kept with a structure factor of the
// allowed reflections. In the refinement's list, a calculation's generated one, and without
// lambda/2.
TEST(Lambda_Half_Run, TheDoubleOfASatelliteIsKeptOrForbiddenWhereItLies) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "lambda_half";
    const double scale = 100.0;
    for (const char *code :
         {"grp_p41_l2", "grp_i41_l2", "grp_i41_c_l2", "grp_fdd2_l2", "grp_c2_l2", "grp_r3_l2"})
        for (const Kind kind : {Kind::refined, Kind::calculated, Kind::without}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(static_cast<int>(kind)));
            std::map<std::array<int, 4>, double> ref;
            for (const std::string &l :
                 lkrn_test::lines_of(lkrn_test::read_file(data / (std::string(code) + ".ref")))) {
                std::istringstream in(l);
                std::array<int, 4> key{};
                double v = 0;
                if (l.rfind('#', 0) != 0 && in >> key[0] >> key[1] >> key[2] >> key[3] >> v)
                    ref[key] = v;
            }
            lkrn_test::Scratch_Dir dir;
            const double x = write_run_files(data, code, kind);
            const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            int checked = 0;
            for (const Row &row : listed_rows(lkrn_test::read_file(std::string(code) + ".out"))) {
                const auto it = ref.find(row.hkln);
                if (it == ref.end())
                    continue;
                ++checked;
                const std::string at = indices_text(row.hkln);
                const double expected = x * scale * it->second;
                EXPECT_NEAR(row.lambda2, expected, 2e-3 * expected + 1e-4) << at;
            }
            EXPECT_GE(checked, 10);
        }
}

} // namespace lambda_half_run

namespace lambda_half_run {

// Rule: the lambda/2 double 2h of a reflection of a commensurate magnetic phase (k = 0) is the
// reflection 2h with its nuclear and magnetic parts, dropped only where the lattice centring
// forbids it: a screw axis or a glide that forbids the nuclear 2h leaves the moments, whose
// time reversals let them scatter there, as the reflection 2h itself is kept. One Fe3+ with a
// moment in P 61 with 6_1' and in F d d 2 with d' glides
// (scripts/fixtures/make_lambda_half_k0_magnetic_fixtures.py: gemmi's operators, periodictable's
// b and <j0>): the doubles (0 0 2) and (0 0 4) of (0 0 1) and (0 0 2) in P 61, also of a purely
// magnetic phase generated under P 61, and (0 2 0) of (0 1 0) in F d d 2, which the lattice
// forbids and is seen through its double alone, were taken as no reflection. In the
// refinement's list of F^2 and of F, a calculation's generated one, and without lambda/2.
TEST(Lambda_Half_Run, TheDoubleOfACommensurateMomentIsTheMagneticReflectionItReaches) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "lambda_half";
    const double scale = 100.0;
    for (const char *code : {"k0_p61_l2", "k0_fdd2_l2", "k0_p61_mag_l2"})
        for (const Kind kind : {Kind::refined, Kind::moduli, Kind::calculated, Kind::without}) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(static_cast<int>(kind)));
            // h k l, then F^2(h) ("centring" where the lattice forbids h) and F^2(2h).
            std::map<std::array<int, 4>, std::pair<std::string, double>> ref;
            for (const std::string &l :
                 lkrn_test::lines_of(lkrn_test::read_file(data / (std::string(code) + ".ref")))) {
                std::istringstream in(l);
                std::array<int, 4> key{};
                std::string own;
                double twice = 0;
                if (l.rfind('#', 0) != 0 && in >> key[0] >> key[1] >> key[2] >> own >> twice)
                    ref[key] = {own, twice};
            }
            lkrn_test::Scratch_Dir dir;
            const double x = write_run_files(data, code, kind);
            const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            int checked = 0;
            for (const Row &row : listed_rows(lkrn_test::read_file(std::string(code) + ".out"))) {
                const auto it = ref.find(row.hkln);
                if (it == ref.end())
                    continue;
                ++checked;
                const std::string at = indices_text(row.hkln);
                const double expected = x * scale * it->second.second;
                EXPECT_NEAR(row.lambda2, expected, 2e-4 * expected + 1e-3) << at;
                if (it->second.first != "centring") {
                    const double own = scale * std::stod(it->second.first);
                    EXPECT_NEAR(row.calculated - row.lambda2, own, 2e-4 * own + 1e-3) << at;
                }
            }
            EXPECT_GE(checked, kind == Kind::calculated ? 2 : 8);
        }
}

} // namespace lambda_half_run
