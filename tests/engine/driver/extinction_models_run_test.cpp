// kstr's extinction models on single-crystal F^2 of NaCl (strong reflections beyond 2theta 90
// degrees, up to 125), PbSO4 and a
// P 21/c organic: cctbx's F^2 and each model's y applied by hand with numpy (SHELXL's EXTI and
// its anisotropic form, Becker & Coppens 1974 with cos 2theta signed), written by
// scripts/fixtures/make_extinction_fixtures.py. The listing's y and F2cal equal the hand
// values with the same parameters; a refinement from displaced parameters ends at scipy's
// least-squares values with its sigmas; the warning that a correction is fixed to 1.0 appears
// for a reflection beyond the sphere of reflection under models 1 to 4, and only then; the
// intensities a calculation-only run (Cry 4) writes carry each model's y and are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace extinction_models {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "extinction";

struct Atom {
    const char *label, *type;
    double x, y, z, b, occ;
};

struct Structure {
    const char *name, *group;
    double cell[6], scale;
    std::vector<Atom> atoms;
    std::map<int, std::vector<double>> params; // the fixture's parameters of models 1 to 4
};

const Structure Structures[] = {
    {"nacl",
     "F m -3 m",
     {5.641087, 5.641087, 5.641087, 90, 90, 90},
     150.0,
     {{"Cl", "Cl", 0, 0, 0, 0.4, 1.0 / 48}, {"Na", "Na", 0.5, 0, 0, 0.5, 1.0 / 48}},
     {{1, {0.003}}, {2, {0.1, 0.3}}, {3, {0.1, 0.3}}, {4, {0.094, 0.094, 0.094}}}},
    {"pbso4",
     "P n m a",
     {8.48, 5.398, 6.958, 90, 90, 90},
     2.5,
     {{"Pb", "Pb", 0.18820, 0.25, 0.16700, 1.0, 0.5},
      {"S", "S", 0.06300, 0.25, 0.68600, 0.6, 0.5},
      {"O1", "O", -0.09500, 0.25, 0.60000, 1.2, 0.5},
      {"O2", "O", 0.18100, 0.25, 0.54300, 1.2, 0.5},
      {"O3", "O", 0.08500, 0.02600, 0.80600, 1.2, 1.0}},
     {{1, {0.01}},
      {2, {0.001, 0.001}},
      {3, {0.001, 0.001}},
      {4, {0.14, 0.3, 0.2, 0.02, -0.01, 0.03}}}},
    {"p21c",
     "P 1 21/c 1",
     {7.12, 9.53, 10.21, 90, 104.7, 90},
     10.0,
     {{"O1", "O", 0.1234, 0.0812, 0.2231, 2.5, 1},
      {"N1", "N", 0.3321, 0.2110, 0.1123, 2.2, 1},
      {"C1", "C", 0.2011, 0.1532, 0.3120, 2.0, 1},
      {"C2", "C", 0.4410, 0.3020, 0.2050, 2.1, 1},
      {"C3", "C", 0.0220, 0.4010, 0.3900, 2.3, 1}},
     {{1, {0.5}}, {2, {0.03, 0.02}}, {3, {0.03, 0.02}}, {4, {10, 6, 5, 1, -0.5, 0.3}}}},
};

struct Reflection {
    int h, k, l;
    double F2, y[5], z; // y[0] = 1
};

std::vector<Reflection> reflections(const Structure &s) {
    std::ifstream in(Data / (std::string(s.name) + "_ext.txt"));
    std::vector<Reflection> v;
    std::string line;
    std::getline(in, line);
    for (Reflection r{};
         in >> r.h >> r.k >> r.l >> r.F2 >> r.y[1] >> r.y[2] >> r.y[3] >> r.y[4] >> r.z;) {
        r.y[0] = 1.0;
        v.push_back(r);
    }
    return v;
}

std::string fmt(const char *f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// F2obs = scale y F2 + z sigma (noise 0 or 1), sigma = 0.02 I + 2, as the fixture's fit has it.
void write_int(const fs::path &file, const std::vector<Reflection> &refl, double scale, int model,
               double noise, const std::string &extra = {}) {
    std::ofstream out(file);
    out << "extinction model " << model << "\n(3i4,2f12.2,i4)\n0.71073 0 0\n";
    char b[80];
    for (const Reflection &r : refl) {
        const double I = scale * r.y[model] * r.F2, sig = 0.02 * I + 2.0;
        std::snprintf(b, sizeof b, "%4d%4d%4d%12.2f%12.2f%4d\n", r.h, r.k, r.l,
                      I + noise * r.z * sig, sig, 1);
        out << b;
    }
    out << extra;
}

// A control file of the structure with its atoms fixed; the scale and the extinction
// parameters of the given slots refined when cycles > 0.
std::string control_file(const Structure &s, int model, const std::vector<double> &ext,
                         double scale, const std::vector<int> &slots, int cycles,
                         const std::string &data) {
    const int refined = cycles > 0 ? 1 + static_cast<int>(slots.size()) : 0;
    std::ostringstream p;
    p << s.name << " extinction model " << model << "\nNPATT   1   1\nW_PAT   1.000\n"
      << "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
      << "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      << "   0   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1\n"
      << "!File names of data(patterns) files\n"
      << data << "\n!\n!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n"
      << "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
      << "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl\n " << cycles << "  0.01  1.00  1.00  1.00  1.00\n"
      << "    " << refined << "    !Number of refined parameters\n"
      << "!  Data for PHASE number:   1\n"
      << s.name << "\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   "
      << s.atoms.size() << "   0   0   0   0   0   0          0.0000   0   0\n"
      << "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
      << "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   4   0    0      0      0\n"
      << "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      << "  0.000  0.000  1.000  1.000  1.000  3.000  0.000\n!\n"
      << s.group << "                  <--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    for (const Atom &a : s.atoms) {
        char b[160];
        std::snprintf(b, sizeof b, "%-6s %-6s %9.5f%9.5f%9.5f%9.5f %10.7f   0   0   0    0\n",
                      a.label, a.type, a.x, a.y, a.z, a.b, a.occ);
        p << b << "                   0.00     0.00     0.00     0.00     0.00\n";
    }
    p << "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n!  Scale Factors\n"
      << fmt("%10.4f", scale) << "   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
      << (refined ? "    11.00" : "     0.00") << "     0.00     0.00     0.00     0.00     0.00\n"
      << "!  Extinction Parameters\n"
      << "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n";
    for (int i = 0; i < 7; ++i)
        p << fmt(" %10.7f",
                 i < static_cast<int>(ext.size()) ? ext[static_cast<std::size_t>(i)] : 0.0);
    p << "   " << model << "\n";
    for (int i = 0; i < 7; ++i) {
        double code = 0;
        for (std::size_t j = 0; refined && j < slots.size(); ++j)
            if (slots[j] == i)
                code = 10.0 * static_cast<double>(j + 2) + 1.0;
        p << fmt(" %10.2f", code);
    }
    p << "\n!     a          b         c        alpha      beta       gamma      #Cell Info\n";
    for (double c : s.cell)
        p << fmt(" %10.6f", c);
    p << "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "! x-Lambda/2  +          Not yet used parameters\n"
      << "    0.00000     0.00000     0.00000     0.00000     0.00000\n"
      << "       0.00        0.00        0.00        0.00        0.00\n";
    return p.str();
}

struct Listed {
    int h, k, l;
    double F2obs, F2cal, y;
};

// The last reflection block of the listing (the " Excl" mark read over).
std::vector<Listed> listing_rows(const std::string &out) {
    const auto at = out.rfind(" => F2cal= scale*Corr*F2\n   h   k   l ivk   cod      F2obs");
    std::vector<Listed> rows;
    if (at == std::string::npos)
        return rows;
    std::istringstream s(out.substr(out.find('\n', out.find('\n', at) + 1) + 1));
    for (std::string line; std::getline(s, line);) {
        if (line.size() > 92 && line.compare(88, 5, " Excl") == 0)
            line.replace(88, 5, "     ");
        std::istringstream f(line);
        Listed r{};
        int ivk = 0, cod = 0;
        double mag = 0, dif = 0;
        if (!(f >> r.h >> r.k >> r.l >> ivk >> cod >> r.F2obs >> r.F2cal >> mag >> dif >> r.y))
            break;
        rows.push_back(r);
    }
    return rows;
}

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const char *const Extinction_Names[] = {"No correction", "Shelx-like Isotropic",
                                        "Becker-Coppens Gaussian", "Becker-Coppens Lorentzian",
                                        "Shelx-like Anisotropic"};

const std::string Fixed = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ";

TEST(Extinction_Models_Run, EachModelGivesTheHandFactorAndWarnsOnlyBeyondTheSphere) {
    lkrn_test::Scratch_Dir dir;
    int n = 0;
    for (const Structure &s : Structures) {
        const std::vector<Reflection> refl = reflections(s);
        ASSERT_GT(refl.size(), 100u) << s.name;
        for (int model = 0; model <= 4; ++model)
            for (const bool far : {false, true}) {
                // NaCl also with 0 0 20, beyond the sphere of Mo K-alpha (sin theta 1.26).
                if (far && std::string(s.name) != "nacl")
                    continue;
                SCOPED_TRACE(std::string(s.name) + ", model " + std::to_string(model) +
                             (far ? ", with 0 0 20" : ""));
                const fs::path folder = dir.path() / std::to_string(++n);
                fs::create_directories(folder);
                const std::vector<double> ext =
                    model == 0 ? std::vector<double>{} : s.params.at(model);
                write_int(folder / "x.int", refl, s.scale, model, 0.0,
                          far ? "   0   0  20     1000.00       22.00   1\n" : "");
                lkrn_test::write_file(folder / "x.pcr",
                                      control_file(s, model, ext, s.scale, {}, 0, "x.int"));
                const auto run = lkrn_test::run_process(KSTR_PATH, {"x"}, folder);
                ASSERT_EQ(run.status, 0) << run.out;
                const std::vector<Listed> rows =
                    listing_rows(lkrn_test::read_file(folder / "x.out"));
                ASSERT_EQ(rows.size(), refl.size() + (far ? 1 : 0));
                double dy = 0, sum = 0, diff = 0;
                for (std::size_t i = 0; i < refl.size(); ++i) {
                    const Reflection &r = refl[i];
                    ASSERT_EQ(std::tie(rows[i].h, rows[i].k, rows[i].l), std::tie(r.h, r.k, r.l));
                    dy = std::max(dy, std::abs(rows[i].y - r.y[model]));
                    const double want = s.scale * r.y[model] * r.F2;
                    sum += want;
                    diff += std::abs(rows[i].F2cal - want);
                }
                // The engine's f' and f'' are Sasaki's to three decimals: |F|^2 differs from
                // cctbx's by a few 1e-4, y by less.
                EXPECT_LT(dy, 3e-4);
                EXPECT_LT(diff / sum, 2e-3);
                const int warned = count_of(run.out, Fixed);
                if (far && model > 0) {
                    EXPECT_GT(warned, 0);
                    EXPECT_NE(
                        run.out.find(Fixed + "    0.00    0.00   20.00  Check cell parameters !!!"),
                        std::string::npos);
                    EXPECT_DOUBLE_EQ(rows.back().y, 1.0);
                } else {
                    EXPECT_EQ(warned, 0) << run.out;
                }
            }
    }
}

// Time-of-flight single-crystal data (Job -1): NaCl in a bank at 2theta 150 degrees, each
// reflection at its own wavelength, with the hand y of the fixture for every model.
TEST(Extinction_Models_Run, TimeOfFlightSingleCrystalGivesTheHandFactor) {
    lkrn_test::Scratch_Dir dir;
    struct Tof_Reflection {
        int h, k, l;
        double lambda, F2, y[5];
    };
    std::vector<Tof_Reflection> refl;
    {
        std::ifstream in(Data / "nacl_tof_ext.txt");
        std::string line;
        std::getline(in, line);
        for (Tof_Reflection r{};
             in >> r.h >> r.k >> r.l >> r.lambda >> r.F2 >> r.y[1] >> r.y[2] >> r.y[3] >> r.y[4];) {
            r.y[0] = 1.0;
            refl.push_back(r);
        }
    }
    ASSERT_GT(refl.size(), 500u);
    const Structure &s = Structures[0];
    const std::map<int, std::vector<double>> params{
        {0, {}}, {1, {0.5}}, {2, {0.05, 0.02}}, {3, {0.05, 0.02}}, {4, {10, 10, 10}}};
    for (const auto &[model, ext] : params) {
        SCOPED_TRACE("model " + std::to_string(model));
        const fs::path folder = dir.path() / std::to_string(model);
        fs::create_directories(folder);
        {
            std::ofstream out(folder / "t.int");
            out << "NaCl time of flight\n(3i4,2f12.2,i4,4f8.4)\n1.0 0 0\n";
            char b[96];
            for (const Tof_Reflection &r : refl) {
                const double I = 10.0 * r.y[model] * r.F2;
                std::snprintf(b, sizeof b, "%4d%4d%4d%12.2f%12.2f%4d%8.4f%8.3f%8.4f%8.4f\n", r.h,
                              r.k, r.l, I, 0.02 * I + 0.1, 1, r.lambda, 150.0, 0.0, 2.0);
                out << b;
            }
        }
        std::string pcr = control_file(s, model, ext, 10.0, {}, 0, "t.int");
        const std::string cw =
            "\n   0   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt";
        ASSERT_NE(pcr.find(cw), std::string::npos);
        pcr.replace(pcr.find(cw), 5, "\n  -1");
        lkrn_test::write_file(folder / "t.pcr", pcr);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"t"}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string out = lkrn_test::read_file(folder / "t.out");
        EXPECT_NE(out.find(" -> Extinction correction of type: " +
                           std::string(Extinction_Names[static_cast<std::size_t>(model)])),
                  std::string::npos);
        const std::vector<Listed> rows = listing_rows(out);
        ASSERT_EQ(rows.size(), refl.size());
        double dy = 0;
        for (std::size_t i = 0; i < refl.size(); ++i) {
            ASSERT_EQ(std::tie(rows[i].h, rows[i].k, rows[i].l),
                      std::tie(refl[i].h, refl[i].k, refl[i].l));
            dy = std::max(dy, std::abs(rows[i].y - refl[i].y[model]));
        }
        EXPECT_LT(dy, 3e-4);
    }
}

// scipy's least squares of the same noisy data (the fixture script's output): the scale and
// the refined extinction parameters, and their sigmas scaled by Chi2 when above 1.
struct Refinement {
    const char *structure;
    int model;
    std::vector<int> slots;
    std::vector<double> value, sigma;
};

const Refinement Refinements[] = {
    {"nacl", 1, {0}, {150.013, 0.00238021}, {0.3114, 0.003344}},
    {"nacl", 3, {0, 1}, {149.663, 0.0976441, 0.307982}, {0.5846, 0.002895, 0.03086}},
    {"pbso4", 1, {0}, {2.49934, 0.0100269}, {0.003824, 0.0002725}},
    {"pbso4", 2, {0, 1}, {2.49979, 0.00099943, 0.00101179}, {0.004521, 2.531e-05, 7.071e-05}},
    {"pbso4", 3, {0, 1}, {2.49976, 0.000993154, 0.00102344}, {0.004546, 6.875e-05, 0.0001415}},
    {"pbso4",
     4,
     {0, 1, 2, 3, 4, 5},
     {2.49858, 0.132403, 0.314991, 0.210236, 0.06011, -0.0359215, -0.00726943},
     {0.003874, 0.009854, 0.01879, 0.01458, 0.03003, 0.02689, 0.03793}},
    {"p21c", 1, {0}, {9.9954, 0.510385}, {0.01459, 0.009254}},
    {"p21c", 2, {0, 1}, {9.99523, 0.0335675, 0.020001}, {0.01503, 0.003003, 0.005259}},
    {"p21c",
     4,
     {0, 1, 2, 3, 4, 5},
     {9.99331, 10.3977, 6.15191, 5.04381, 1.24929, -0.567195, 0.0172024},
     {0.01484, 0.4728, 0.3607, 0.2369, 0.6101, 0.5913, 0.6547}},
};

// Value and sigma of refined parameter i in the final list.
std::pair<double, double> refined_value(const std::string &out, int i) {
    const std::string head = "      ->  Parameter number" + std::string(i < 10 ? "    " : "   ") +
                             std::to_string(i) + " :";
    const auto at = out.rfind(head);
    if (at == std::string::npos)
        return {NAN, NAN};
    std::istringstream s(out.substr(at + head.size()));
    std::string name, open;
    double v = NAN, e = NAN;
    s >> name >> v >> open;
    if (open == "(")
        s >> open; // "+/-" apart
    s >> e;
    return {v, e};
}

TEST(Extinction_Models_Run, RefinementFromADisplacedStartEndsAtTheLeastSquaresValues) {
    lkrn_test::Scratch_Dir dir;
    int n = 0;
    for (const Refinement &c : Refinements) {
        SCOPED_TRACE(std::string(c.structure) + ", model " + std::to_string(c.model));
        const Structure *s = nullptr;
        for (const Structure &t : Structures)
            if (std::string(t.name) == c.structure)
                s = &t;
        ASSERT_NE(s, nullptr);
        const fs::path folder = dir.path() / std::to_string(++n);
        fs::create_directories(folder);
        write_int(folder / "x.int", reflections(*s), s->scale, c.model, 1.0);
        // Every refined parameter starts half as large again, the scale 20 % low.
        std::vector<double> start = s->params.at(c.model);
        for (int i : c.slots)
            start[static_cast<std::size_t>(i)] *= 1.5;
        lkrn_test::write_file(folder / "x.pcr", control_file(*s, c.model, start, 0.8 * s->scale,
                                                             c.slots, 30, "x.int"));
        const auto run = lkrn_test::run_process(KSTR_PATH, {"x"}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string out = lkrn_test::read_file(folder / "x.out");
        EXPECT_EQ(count_of(out, "Convergence reached at this CYCLE"), 1);
        EXPECT_EQ(count_of(run.out, Fixed), 0);
        for (std::size_t i = 0; i < c.value.size(); ++i) {
            SCOPED_TRACE("parameter " + std::to_string(i + 1));
            const auto [v, e] = refined_value(out, static_cast<int>(i + 1));
            // |F|^2 a few 1e-4 off cctbx's moves the scale by as much, well within 1 sigma.
            EXPECT_NEAR(v, c.value[i], i == 0 ? 2e-3 * c.value[i] : 0.1 * c.sigma[i]);
            EXPECT_NEAR(e, c.sigma[i], 0.03 * c.sigma[i]);
        }
    }
}

// Cry 4 on the PbSO4 structure of the fixture: the written file's y is the hand y of each
// model and its Gcalc s y F^2; refined from that file with the same model the scale comes
// back. The generated reflections had no Becker-Coppens terms: models 2 and 3 wrote y = 1.
TEST(Extinction_Models_Run, CalculatedIntensitiesCarryEachModelAndReadBack) {
    lkrn_test::Scratch_Dir dir;
    const Structure &s = Structures[1];
    std::map<std::tuple<int, int, int>, Reflection> hand;
    for (const Reflection &r : reflections(s))
        hand[{r.h, r.k, r.l}] = r;
    const std::string zero_ext =
        "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0";
    const std::string sim = lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "single_crystal" /
                                                 "pbso4_simulation.pcr");
    ASSERT_NE(sim.find(zero_ext), std::string::npos);
    for (int model = 0; model <= 4; ++model) {
        SCOPED_TRACE("model " + std::to_string(model));
        const fs::path folder = dir.path() / std::to_string(model);
        fs::create_directories(folder);
        std::string ext;
        const std::vector<double> p = model == 0 ? std::vector<double>{} : s.params.at(model);
        for (int i = 0; i < 7; ++i)
            ext += fmt(" %10.6f",
                       i < static_cast<int>(p.size()) ? p[static_cast<std::size_t>(i)] : 0.0);
        ext += "   " + std::to_string(model);
        std::string pcr = sim;
        pcr.replace(pcr.find(zero_ext), zero_ext.size(), ext);
        lkrn_test::write_file(folder / "sim.pcr", pcr);
        const auto run = lkrn_test::run_process(KSTR_PATH, {"sim"}, folder);
        ASSERT_EQ(run.status, 0) << run.out;

        // h k l Gcalc pseudo-sigma code y q, under five header lines.
        std::istringstream in(lkrn_test::read_file(folder / "sim.int"));
        std::string line;
        for (int i = 0; i < 5; ++i)
            std::getline(in, line);
        int n = 0;
        double sum = 0, diff = 0;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            int h = 0, k = 0, l = 0, cod = 0;
            double G = 0, sig = 0, y = 0, q = 0;
            if (!(f >> h >> k >> l >> G >> sig >> cod >> y >> q))
                break;
            const auto at = hand.find({h, k, l});
            ASSERT_NE(at, hand.end()) << line;
            const Reflection &r = at->second;
            EXPECT_NEAR(y, r.y[model], 3e-4) << line;
            sum += s.scale * r.y[model] * r.F2;
            diff += std::abs(G - s.scale * r.y[model] * r.F2);
            ++n;
        }
        EXPECT_GT(n, 250);
        EXPECT_LT(diff / sum, 2e-3);

        // The file as data of a refinement of the scale with the same model.
        fs::copy_file(folder / "sim.int", folder / "back.int");
        lkrn_test::write_file(folder / "back.pcr",
                              control_file(s, model, p, 2.0, {}, 10, "back.int"));
        const auto back = lkrn_test::run_process(KSTR_PATH, {"back"}, folder);
        ASSERT_EQ(back.status, 0) << back.out;
        const std::string out = lkrn_test::read_file(folder / "back.out");
        // Every line is read; the pseudo-sigma of 0.1 leaves float noise above the shift test.
        EXPECT_NE(out.find(" -> Total Number of reflections: " + fmt("%8.0f", n)),
                  std::string::npos);
        EXPECT_NEAR(refined_value(out, 1).first, s.scale, 1e-4 * s.scale);
    }
}

} // namespace extinction_models
