// Whole runs of the two shipped PbSO4 round-robin examples (neutron 1.909 A
// and Cu K-alpha X-ray), each on a copy in a scratch folder, checked against
// the results of two other programs on the same data; the written-back
// control file run again, and the profile file read back as the plotter
// reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace g = lkrn_run_globals;
namespace fs = std::filesystem;
namespace rn = lkrn_runtime;

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using lkrn_test::count_lines;
using lkrn_test::final_rwp;
using lkrn_test::lines_of;
using lkrn_test::listed_chi2;

// The numbers (up to six) after head on the first line starting with it
// behind the last line starting with after (empty after: from the top).
std::vector<float> numbers_after(const fs::path &file, const std::string &after,
                                 const std::string &head) {
    const std::vector<std::string> lines = lines_of(file);
    std::size_t from = 0;
    if (!after.empty())
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, after.size(), after) == 0)
                from = i + 1;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].compare(0, head.size(), head) != 0)
            continue;
        std::istringstream s(lines[i].substr(head.size()));
        std::vector<float> v;
        for (float x; v.size() < 6 && s >> x;)
            v.push_back(x);
        return v;
    }
    return {};
}

// Rexp of the last block with all non-excluded points (its " => Expected :"
// line).
float final_rexp(const fs::path &out) {
    const std::vector<float> v = numbers_after(
        out, " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS", " => Expected :");
    return v.empty() ? -1.0f : v[0];
}

// The model and the work arrays stay as the run left them until finish().
int run_pbso4(const std::string &code) {
    return lkrn_test::run_refinement(code);
}

void finish() {
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

struct Peer_Atom {
    const char *label;
    float xyz[3];
};

// The final a, b, c of the written-back control file.
std::vector<float> refined_cell(const fs::path &pcr) {
    return numbers_after(pcr, "!     a          b", "");
}

// Checks the refined coordinates of atoms 1.. against the peer, atom a within tol[a - 1].
void expect_atoms(const Peer_Atom *peer, int n, const float *tol) {
    for (int a = 1; a <= n; ++a)
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(lkrn_engine_tables::Atom_Param_Table.value(a, c), peer[a - 1].xyz[c - 1],
                        tol[a - 1])
                << peer[a - 1].label << " coordinate " << c;
}

// Reads code.prf with the pattern plotter's formats (title, calibration
// record, (2f8.3,f8.5,i8), (i3,i7,5f10.5), the count records, then
// (8(f7.0,1x)) for the observed and the calculated points) and compares them
// with the run's points; the file writes them with d decimals.
// The points of a GSAS standard-format file, read here without the engine:
// title, BANK line, records of ten pairs of an I2 counter number (blank: one
// counter) and an I6 count. A point is the mean count of its counters, so its
// variance is the count over the counter number.
struct Std_Points {
    std::vector<float> y, var;
};
Std_Points gsas_std_points(const fs::path &file, int n) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    Std_Points p;
    while (static_cast<int>(p.y.size()) < n && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (std::size_t f = 0; f + 8 <= line.size() && static_cast<int>(p.y.size()) < n; f += 8) {
            const std::string nc = line.substr(f, 2);
            const float counters = nc == "  " ? 1.0f : std::stof(nc);
            p.y.push_back(std::stof(line.substr(f + 2, 6)));
            p.var.push_back(p.y.back() / counters);
        }
    }
    return p;
}

// Rwp and Rexp over the points up to last_two_theta, from the .prf's observed
// and calculated points (background included) with w = 1/variance:
// 100 sqrt(sum w (yo - yc)^2 / sum w yo^2) and 100 sqrt((N - P) / sum w yo^2).
struct Agreement {
    float rwp = -1.0f, rexp = -1.0f;
};
Agreement independent_agreement(const std::vector<float> &y, const std::vector<float> &yc,
                                const std::vector<float> &var, float first, float step,
                                float last_two_theta, int parameters) {
    double num = 0.0, den = 0.0;
    int n = 0;
    for (std::size_t i = 0; i < y.size() && i < var.size(); ++i) {
        if (first + step * static_cast<float>(i) > last_two_theta + 0.5f * step)
            continue;
        const double w = 1.0 / var[i];
        num += w * (y[i] - yc[i]) * (y[i] - yc[i]);
        den += w * y[i] * y[i];
        ++n;
    }
    return {static_cast<float>(100.0 * std::sqrt(num / den)),
            static_cast<float>(100.0 * std::sqrt((n - parameters) / den))};
}

struct Data_File {
    const char *name;
    float first, step, last; // 2theta of the first point, step, last point the peers use
};

// agreement: computed from the .prf points and the data file.
void expect_prf_reads_back(const std::string &code, const Data_File &data, Agreement &agreement) {
    constexpr int u = 18;
    rn::Open_Options opt;
    opt.status = rn::Status::Old;
    opt.action = rn::Action::Read;
    ASSERT_EQ(rn::open_unit(u, code + ".prf", opt), 0);
    std::string rec;
    rn::read_record(u, rec);
    rn::read_record(u, rec);
    float thmax = 0, thmin = 0, step = 0;
    int eight = 0, nph = 0, npts = 0;
    float cal[5]{};
    EXPECT_EQ(rn::read_fmt_unit(u, "(2f8.3,f8.5,i8)", {thmax, thmin, step, eight}), 0);
    EXPECT_EQ(
        rn::read_fmt_unit(u, "(i3,i7,5f10.5)", {nph, npts, cal[0], cal[1], cal[2], cal[3], cal[4]}),
        0);
    const int run_npts = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    ASSERT_EQ(npts, run_npts);
    rn::read_record(u, rec);
    // The writer picks the decimals of the intensity records by their
    // maximum; the first record shows them (blank-separated 7-column fields).
    rn::read_record(u, rec);
    const std::size_t dot = rec.find('.');
    ASSERT_NE(dot, std::string::npos) << rec;
    const std::size_t end = rec.find(' ', dot);
    const int decimals = static_cast<int>((end == std::string::npos ? rec.size() : end) - dot - 1);
    rn::backspace_unit(u);
    const float half_unit = 0.5f * std::pow(10.0f, static_cast<float>(-decimals)) + 1.0e-4f;
    std::vector<float> y(static_cast<std::size_t>(npts)), yc(y.size());
    EXPECT_EQ(rn::read_fmt_unit(u, "(8(f7.0,1x))", {std::span<float>(y)}), 0);
    EXPECT_EQ(rn::read_fmt_unit(u, "(8(f7.0,1x))", {std::span<float>(yc)}), 0);
    rn::close_unit(u);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    int bad = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const float tol_y = half_unit + 1.0e-6f * std::fabs(pa.Y(i, 0));
        const float tol_c = half_unit + 1.0e-6f * std::fabs(pa.YC(i, 0));
        if (std::fabs(y[i] - pa.Y(i, 0)) > tol_y || std::fabs(yc[i] - pa.YC(i, 0)) > tol_c)
            ++bad;
    }
    EXPECT_EQ(bad, 0) << code << ".prf: points that do not read back as the run's";
    EXPECT_GT(yc[y.size() / 2], 0.0f);
    const Std_Points file = gsas_std_points(data.name, npts);
    ASSERT_EQ(static_cast<int>(file.y.size()), npts);
    int other = 0;
    for (std::size_t i = 0; i < file.y.size(); ++i)
        if (std::fabs(y[i] - file.y[i]) > half_unit)
            ++other;
    EXPECT_EQ(other, 0) << code << ".prf: points that are not the data file's";
    agreement = independent_agreement(y, yc, file.var, data.first, data.step, data.last,
                                      g::Refined_Parameter_Count);
}

} // namespace

// Neutron: peer values of GSAS-II on the same data (the data set's README and
// PbSO4_neutron_GSASII_refined.cif): Rwp 4.62 % with 32 parameters;
// ObjCryst++ 4.67 % with 46.
TEST(Pbso4_Run, NeutronAgreesWithThePeersAndRunsAgainFromItsOwnFile) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Examples / "pbso4n" / f, dir.path() / f);
    ASSERT_EQ(run_pbso4("pbso4n"), 0);
    for (const auto &m : lkrn_test::Captured_Messages)
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
    const std::vector<float> chi2 = listed_chi2("pbso4n.out");
    ASSERT_GE(chi2.size(), 2u);
    EXPECT_LT(chi2.back(), 0.1f * chi2.front());
    EXPECT_EQ(count_lines("pbso4n.out", "Convergence reached at this CYCLE"), 1);

    const Peer_Atom peer[5] = {{"Pb", {0.18747f, 0.25f, 0.16703f}},
                               {"S", {0.0660f, 0.25f, 0.6843f}},
                               {"O1", {-0.09209f, 0.25f, 0.59528f}},
                               {"O2", {0.19396f, 0.25f, 0.54336f}},
                               {"O3", {0.08098f, 0.02715f, 0.80844f}}};
    const float tol[5] = {2e-3f, 2e-3f, 2e-3f, 2e-3f, 2e-3f};
    expect_atoms(peer, 5, tol);
    const std::vector<float> cell = refined_cell("pbso4n.pcr");
    const float peer_cell[3] = {8.46468f, 5.38800f, 6.94678f};
    ASSERT_GE(cell.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(cell[i], peer_cell[i], 1.0e-3f * peer_cell[i]) << "cell " << i;
    // 4.36 % with 31 parameters on the peers' points and weights (the Rexp
    // check below): the lower bound is GSAS-II's 4.62 % less the peers' mutual
    // spread of about half a point, the upper bound 5 %.
    const float rwp = final_rwp("pbso4n.out");
    EXPECT_GE(rwp, 4.12f);
    EXPECT_LE(rwp, 5.0f);
    // The listed Rwp is the one the profile file and the data file give
    // (three digits printed).
    Agreement from_files;
    expect_prf_reads_back("pbso4n", {"PBSO4.CWN", 10.0f, 0.05f, 155.85f}, from_files);
    EXPECT_NEAR(rwp, from_files.rwp, 0.006f);
    // The same points and weights as the peer: GSAS-II's Rexp is its Rwp over
    // its goodness of fit, 4.62 / 2.38 = 1.94.
    EXPECT_NEAR(final_rexp("pbso4n.out"), from_files.rexp, 0.006f);
    EXPECT_NEAR(from_files.rexp, 4.62f / 2.38f, 0.01f);
    // The Bragg R-factors of the last cycle: the listed R_B is the stored one,
    // and the intensity factor weighs strong reflections more, so R_F < R_B.
    const std::vector<float> rb =
        numbers_after("pbso4n.out", " => ---------> Pattern#", " =>    Bragg R-factor:");
    const std::vector<float> rf =
        numbers_after("pbso4n.out", " => ---------> Pattern#", " =>    RF-factor     :");
    ASSERT_EQ(rb.size(), 1u);
    ASSERT_EQ(rf.size(), 1u);
    EXPECT_NEAR(rb[0], lkrn_engine_tables::R_Bragg[0][0], 0.01f);
    EXPECT_LT(rb[0], 10.0f);
    EXPECT_LT(rf[0], rb[0]);
    finish();

    // The written-back file carries the final Chi2 in its header line; run
    // again it starts there and is converged at once.
    const std::vector<float> header =
        numbers_after("pbso4n.pcr", "", "! Current global Chi2 (Bragg contrib.) =");
    ASSERT_EQ(header.size(), 1u);
    // The run's files beside the rewritten control file, and no .new.
    for (const char *f : {"pbso4n.out", "pbso4n.sum", "pbso4n.prf"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("pbso4n.new"));
    ASSERT_EQ(run_pbso4("pbso4n"), 0);
    const std::vector<float> again = listed_chi2("pbso4n.out");
    ASSERT_GE(again.size(), 1u);
    // Within 0.1 % of the header's Chi2, half a unit of the listing's third
    // digit (E10.3) on top, and converged by the second cycle. This holds
    // because the intensity factor follows the refined cell: formed at the
    // starting cell, the re-run started 0.14 % higher and took three.
    EXPECT_NEAR(again.front(), header[0], 1.0e-3f * header[0] + 0.005f);
    EXPECT_EQ(count_lines("pbso4n.out", "Convergence reached at this CYCLE"), 1);
    int last_cycle = 0;
    for (const std::string &line : lines_of(fs::path("pbso4n.out")))
        if (line.compare(0, 14, " => CYCLE No.:") == 0)
            last_cycle = std::max(last_cycle, std::stoi(line.substr(14)));
    EXPECT_GE(last_cycle, 1);
    EXPECT_LE(last_cycle, 2);
    finish();
}

// X-ray: GSAS-II Rwp 9.69 % (39 parameters), ObjCryst++ 9.28 % (46); the
// positions of PbSO4_xray_GSASII_refined.cif, each atom within 2e-3 as in the
// neutron run or three of GSAS-II's standard deviations of its coordinates, where
// that is more: the O atoms are X-ray's weak scatterers (O1 0.0011 and 0.0013,
// O2 0.0013 and 0.0017, O3 up to 0.0011).
TEST(Pbso4_Run, XrayAgreesWithThePeers) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"pbso4x.pcr", "PBSO4.XRA"})
        fs::copy_file(Examples / "pbso4x" / f, dir.path() / f);
    ASSERT_EQ(run_pbso4("pbso4x"), 0);
    const std::vector<float> chi2 = listed_chi2("pbso4x.out");
    ASSERT_GE(chi2.size(), 2u);
    EXPECT_LT(chi2.back(), 1.0e-6f * chi2.front());
    const Peer_Atom peer[5] = {{"Pb", {0.18780f, 0.25f, 0.16738f}},
                               {"S", {0.0632f, 0.25f, 0.6837f}},
                               {"O1", {-0.0901f, 0.25f, 0.5936f}},
                               {"O2", {0.1859f, 0.25f, 0.5406f}},
                               {"O3", {0.0788f, 0.0269f, 0.8127f}}};
    const float tol[5] = {2e-3f, 2.1e-3f, 3.9e-3f, 5.1e-3f, 3.3e-3f};
    expect_atoms(peer, 5, tol);
    const std::vector<float> cell = refined_cell("pbso4x.pcr");
    const float peer_cell[3] = {8.48149f, 5.39928f, 6.96101f};
    ASSERT_GE(cell.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(cell[i], peer_cell[i], 1.0e-3f * peer_cell[i]) << "cell " << i;
    const float rwp = final_rwp("pbso4x.out");
    EXPECT_GT(rwp, 0.0f);
    EXPECT_LE(rwp, 10.0f);
    Agreement from_files;
    expect_prf_reads_back("pbso4x", {"PBSO4.XRA", 10.0f, 0.025f, 159.975f}, from_files);
    EXPECT_NEAR(rwp, from_files.rwp, 0.006f);
    EXPECT_NEAR(final_rexp("pbso4x.out"), from_files.rexp, 0.006f);
    finish();
}

// The X-ray example with U and V refined as well: the least squares drive the
// Gaussian width towards zero at the top of the range. A shift that would take
// HG^2 below zero inside the range is halved, one line per halved parameter
// and cycle, so no reflection of the range is held at HG = 1e-10 (where U, V,
// W used to freeze with deviations of 1e-10 at Rwp 9.6 %, thousands of listing
// lines written); only reflections past its end, beyond the last point, may
// be. The fit stays with the fixed-U, V one (8.6 %), W positive and HG^2
// positive over the pattern's range at the refined U, V, W, GauSiz, within
// the six decimals they are written with.
TEST(Pbso4_Run, XrayWithUAndVRefinedKeepsTheGaussianWidthPositive) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Examples / "pbso4x" / "PBSO4.XRA", dir.path() / "PBSO4.XRA");
    std::ifstream in(Examples / "pbso4x" / "pbso4x.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    auto replace = [&](const std::string &a, const std::string &b) {
        const auto at = text.find(a);
        ASSERT_NE(at, std::string::npos) << a;
        text.replace(at, a.size(), b);
    };
    replace("      0.000      0.000    251.000", "    321.000    331.000    251.000");
    replace("      31    !Number", "      33    !Number");
    std::ofstream("widths.pcr") << text;
    ASSERT_EQ(run_pbso4("widths"), 0);
    for (const std::string &line : lines_of(fs::path("widths.out"))) {
        if (line.find("Fixing to HG") != std::string::npos) {
            EXPECT_GT(std::stof(line.substr(line.find("2theta:") + 7, 9)), 160.0f) << line;
        }
    }
    const int halved = count_lines("widths.out", " WARNING, shift of ");
    const int cycles = static_cast<int>(listed_chi2("widths.out").size());
    EXPECT_GT(halved, 0);
    EXPECT_LE(halved, 3 * cycles);
    for (const auto &m : lkrn_test::Captured_Messages)
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
    EXPECT_LE(final_rwp("widths.out"), 8.7f);
    // U V W X Y GauSiz from the written-back file.
    const std::vector<std::string> lines = lines_of(fs::path("widths.pcr"));
    std::vector<float> w;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("!       U         V          W") == 0) {
            std::istringstream f(lines[i + 1]);
            for (float x; f >> x;)
                w.push_back(x);
            break;
        }
    ASSERT_GE(w.size(), 6u);
    const float U = w[0], V = w[1], W = w[2], G = w[5];
    EXPECT_GT(W, 0.0f);
    for (float tt = 10.0f; tt <= 160.0f; tt += 0.5f) {
        const float t = std::tan(tt * 3.14159265f / 360.0f);
        const float rounding = 5.0e-7f * (t * t + t + 1.0f + (1.0f + t * t));
        EXPECT_GT(W + (V + U * t) * t + G * (1.0f + t * t), -rounding) << "2theta " << tt;
    }
    finish();
}

// The X-ray refinement as a P 1 supercell of 192 atoms (written by
// scripts/fixtures/make_pbso4_supercells.py), one cycle: more peaks reach one
// point than the 128 axial-asymmetry set-ups the profile pass kept, so the
// store is sized from the run's widest overlap and every peak of a point keeps
// its set-up. The run fits as the example does.
TEST(Pbso4_Run, XraySupercellKeepsTheSetUpOfEveryPeakAtAPoint) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Examples / "pbso4x" / "PBSO4.XRA", dir.path() / "PBSO4.XRA");
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "pbso4_supercells" / "pbso4x_p1_2x2x2.pcr");
    std::stringstream text;
    text << in.rdbuf();
    std::string pcr = text.str();
    const std::size_t ncy = pcr.find("\n 20  0.10");
    ASSERT_NE(ncy, std::string::npos);
    pcr.replace(ncy, 4, "\n  2");
    std::ofstream("p1.pcr") << pcr;
    // The reflections are generated over the data's whole range, to 160 degrees.
    std::ofstream("kestrand.dim") << "MaxPOINT = 70000 !\nMaxREFLX = 46000 !\nMaxPARAM = 500 !\n"
                                     "MaxOVERL = 2024 !\n";
    ASSERT_EQ(run_pbso4("p1"), 0);
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    const auto &kr = lkrn_work_arrays::Point_Arrays.KR;
    int widest = 0;
    for (int i = 0; i < d.NPTS[0]; ++i) {
        const int code = kr(static_cast<std::size_t>(i), 0);
        const int first = code % d.MaxREFLX, last = code / d.MaxREFLX;
        if (first > 0)
            widest = std::max(widest, last - first + 1);
    }
    EXPECT_GT(widest, 128);
    EXPECT_GE(lkrn_powderprofiles_finger::Peak_Setup_Slots(), static_cast<std::size_t>(widest));
    const std::vector<float> chi2 = listed_chi2("p1.out");
    ASSERT_GE(chi2.size(), 2u);
    EXPECT_LT(chi2.back(), chi2.front());
    finish();
}
