// Profile files read back: the engine's own files of real refinements in every layout it
// writes, and small files that show each rule, each message and each mended fault.
#include "plotter/files/prf_reader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"
#include "tests/plotter/kstr_runs.h"

namespace {

namespace p = lkrn_plotter;
namespace rn = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_test_support::read_text;
using lkrn_test_support::refined;
using lkrn_test_support::scratch_root;
using lkrn_test_support::write_text;

constexpr const char *Heads3 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK";
constexpr const char *Heads_3 = " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK";

struct Read {
    lkrn_patterns::Diffraction_Pattern pat;
    p::Profile_Info info;
    int status = 99;
    std::string message;
};

Read read(const fs::path &f) {
    Read r;
    const int free_before = rn::free_unit();
    p::Read_Prf_File(f.string(), r.pat, r.info, r.status, r.message);
    // Whatever the outcome, the reader leaves no unit open.
    EXPECT_EQ(rn::free_unit(), free_before) << f;
    return r;
}

// The items of a line, blank-separated.
std::vector<std::string> items(const std::string &line) {
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string x; s >> x;)
        w.push_back(x);
    return w;
}

std::string line_of(const fs::path &f, int n) {
    std::istringstream in(read_text(f));
    std::string line;
    for (int i = 0; i < n; ++i)
        std::getline(in, line);
    return line;
}

std::string point(float x, float yo, float yc, float bg) {
    return rn::write_fmt("(f12.4,4('\t',f8.2))", {x, yo, yc, yo - yc, bg});
}
std::string tick(float pos, int height, int h, int k, int l, int iv = 0, int wave = 1) {
    return rn::write_fmt(
        "(F12.4,'\t        \t        \t        \t        \t',I8,'\t(',3I3,')\t',2I3)",
        {pos, height, h, k, l, iv, wave});
}

class Prf_Reader : public testing::Test {
protected:
    static void TearDownTestSuite() { fs::remove_all(scratch_root()); }
    fs::path file(const std::string &name, const std::string &text) {
        const fs::path f = scratch_root() / "files" / name;
        write_text(f, text);
        return f;
    }
};

// ---- the engine's files of real refinements ---------------------------------------------

TEST_F(Prf_Reader, PbSO4InTheThreeLayoutsReadsTheSame) {
    const fs::path f1 = refined("pbso4n", "pbso4n", 1);
    const Read fixed = read(f1), plus = read(refined("pbso4n", "pbso4n", 3)),
               minus = read(refined("pbso4n", "pbso4n", -3));
    ASSERT_EQ(line_of(f1, 2).substr(0, 4), "3111");
    for (const Read *r : {&fixed, &plus, &minus}) {
        ASSERT_EQ(r->status, 0) << r->message;
        EXPECT_EQ(r->pat.scattering_variable, "2theta");
        EXPECT_EQ(r->info.kind, "PRF");
        EXPECT_EQ(r->info.file_name, "pbso4n.prf");
        EXPECT_EQ(r->info.nphases, 1);
    }
    const int npts = fixed.pat.npts;
    ASSERT_GT(npts, 2000);
    EXPECT_GT(fixed.info.nref, 100);
    for (const Read *r : {&plus, &minus}) {
        ASSERT_EQ(r->pat.npts, npts);
        ASSERT_EQ(r->info.nref, fixed.info.nref);
        for (int i = 0; i < npts; ++i) {
            // Both layouts write two decimals at these intensities.
            ASSERT_NEAR(r->pat.y[i], fixed.pat.y[i], 0.0051f) << i;
            ASSERT_NEAR(r->pat.calculated[i], fixed.pat.calculated[i], 0.0051f) << i;
            ASSERT_NEAR(r->pat.x[i], fixed.pat.x[i], 2e-4f) << i;
        }
        for (int j = 0; j < fixed.info.nref; ++j) {
            const auto a = p::Decode_Reflection_Code(fixed.info.hkl_code[j]);
            const auto b = p::Decode_Reflection_Code(r->info.hkl_code[j]);
            ASSERT_EQ(std::make_tuple(a.h, a.k, a.l, a.phase),
                      std::make_tuple(b.h, b.k, b.l, b.phase))
                << j;
            ASSERT_EQ(r->info.phase[j], 1);
            ASSERT_EQ(fixed.info.phase[j], 1);
        }
        EXPECT_EQ(r->info.label[0].substr(0, 18), fixed.info.label[0].substr(0, 18));
    }
    // x(i) = thmin + (i - 1) step less the shift, from the file's own header lines.
    const auto l3 = items(line_of(f1, 3)), l4 = items(line_of(f1, 4));
    const double thmin = std::stod(l3[1]), step = std::stod(l3[2]), zero = std::stod(l4[4]);
    ASSERT_EQ(std::stod(l4[5]), 0.0);
    for (int i : {0, 1, 1000, npts - 1})
        EXPECT_NEAR(fixed.pat.x[i], thmin + i * step - zero, 1e-4) << i;
    EXPECT_FLOAT_EQ(fixed.pat.x_min, static_cast<float>(thmin));

    // The observed intensities are the data file's, times one constant.
    lkrn_patterns::Diffraction_Pattern gsas;
    lkrn_patterns::Read_Pattern(
        (fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "PBSO4.CWN").string(), gsas,
        "GSAS");
    ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
    ASSERT_GE(gsas.npts, npts);
    int top = 0;
    for (int i = 0; i < npts; ++i)
        if (gsas.y[i] > gsas.y[top])
            top = i;
    const double c = fixed.pat.y[top] / gsas.y[top];
    for (int i = 0; i < npts; ++i)
        ASSERT_NEAR(fixed.pat.y[i], c * gsas.y[i], 0.0051 + 1e-6 * gsas.y[i]) << i;
}

// With Zero, SyCos and SySin all non-zero the column layouts write each reflection where the
// engine puts its peak; shifted back, every tick is the reflection's own 2theta, as the
// fixed layout writes it and as the listing's d-spacing gives it.
TEST_F(Prf_Reader, ShiftedTicksFallOnTheReflections) {
    auto shifted = [](std::string &pcr) {
        const std::string from = "  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.540500";
        const auto at = pcr.find(from);
        ASSERT_NE(at, std::string::npos);
        pcr.replace(at, from.size(), "  0.03000   11.0  0.01000    0.0  0.02000    0.0 1.540500");
    };
    const fs::path f1 = refined("pbso4x", "pbso4x", 1, "_shifted", shifted);
    const Read fixed = read(f1);
    ASSERT_EQ(fixed.status, 0) << fixed.message;

    // d of each reflection from the listing: No. Code H K L Mult Hw 2theta ... d-hkl CORR.
    std::map<std::tuple<int, int, int>, double> d;
    {
        std::istringstream in(read_text(f1.parent_path() / "pbso4x.out"));
        for (std::string line; std::getline(in, line);) {
            const auto w = items(line);
            if (w.size() == 16 && w[1] == "1" && w[7].find('.') != std::string::npos)
                d[{std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4])}] = std::stod(w[14]);
        }
    }
    ASSERT_GT(d.size(), 100u);

    for (int code : {3, -3}) {
        const fs::path f = refined("pbso4x", "pbso4x", code, "_shifted", shifted);
        const Read r = read(f);
        ASSERT_EQ(r.status, 0) << r.message;
        const auto head = items(line_of(f, 2));
        const double lambda[2] = {std::stod(head[2]), std::stod(head[3])};
        ASSERT_EQ(std::stod(head[5]), 0.01);
        ASSERT_EQ(std::stod(head[6]), 0.02);
        ASSERT_NE(std::stod(head[4]), 0.0);
        ASSERT_EQ(r.info.nref, fixed.info.nref);
        int checked = 0;
        for (int j = 0; j < r.info.nref; ++j) {
            const auto c = p::Decode_Reflection_Code(r.info.hkl_code[j]);
            const auto it = d.find({c.h, c.k, c.l});
            // The listing ends with the last point; the file goes a little further.
            if (it == d.end()) {
                ASSERT_GT(r.info.position[j], 159.0f) << j;
                continue;
            }
            const auto at = r.info.label[j].find("Lambda:");
            ASSERT_NE(at, std::string::npos) << r.info.label[j];
            const int wave = std::stoi(r.info.label[j].substr(at + 7));
            const double lam = lambda[wave - 1];
            if (lam / (2 * it->second) >= 1.0)
                continue;
            const double theta = std::asin(lam / (2 * it->second));
            const double two_theta = 2 * theta * 180 / M_PI;
            // Half the fourth written decimal and the rounding of the header's shifts, with
            // what half the sixth decimal of d makes of 2theta, and the engine's single
            // precision: sin(theta) to half a float's epsilon, 2theta kept as a float.
            const double half_eps = 6e-8;
            const double tol = 6e-5 + 5e-7 / it->second * 2 * std::tan(theta) * 180 / M_PI +
                               half_eps * (2 * std::tan(theta) * 180 / M_PI + two_theta);
            ASSERT_NEAR(r.info.position[j], two_theta, tol) << code << " " << j;
            ASSERT_NEAR(r.info.position[j], fixed.info.position[j], 5.6e-4) << code << " " << j;
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

TEST_F(Prf_Reader, PositionShiftByHand) {
    struct Case {
        float x, zero, c, s;
        bool zero_only;
        double want;
    };
    // cos of half the angle, sin of the angle itself: the engine's peak-position terms.
    for (const Case &k :
         {Case{60, 0.1f, 0.2f, 0.3f, false, 0.1 + 0.2 * 0.8660254 + 0.3 * 0.8660254},
          Case{90, 0, 0.2f, 0.3f, false, 0.2 * 0.70710678 + 0.3},
          Case{180, -0.05f, 0.2f, 0.3f, false, -0.05}, Case{40, 0, 0, 1, false, 0.64278761},
          Case{90, 0.4f, 0.2f, 0.3f, true, 0.4}})
        EXPECT_NEAR(p::Prf_Position_Shift(k.x, k.zero, k.c, k.s, k.zero_only), k.want, 1e-6) << k.x;
}

TEST_F(Prf_Reader, TwoPhasesFallInTheirTickRows) {
    const Read fixed = read(refined("lamno3n", "lamno3n_two_phases", 1));
    ASSERT_EQ(fixed.status, 0) << fixed.message;
    for (int code : {3, -3}) {
        const fs::path f = refined("lamno3n", "lamno3n_two_phases", code);
        const Read r = read(f);
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(r.info.nphases, 2);
        ASSERT_EQ(r.info.nref, fixed.info.nref);
        // The counts line of the file: reflections of phase 1, of phase 2.
        const auto counts = items(line_of(f, 3));
        const int n1 = std::stoi(counts[0]), n2 = std::stoi(counts[1]);
        ASSERT_EQ(n1 + n2, r.info.nref);
        int in1 = 0, in2 = 0;
        for (int j = 0; j < r.info.nref; ++j) {
            in1 += r.info.phase[j] == 1;
            in2 += r.info.phase[j] == 2;
            ASSERT_EQ(r.info.phase[j], fixed.info.phase[j]) << code << " " << j;
            ASSERT_EQ(p::Decode_Reflection_Code(r.info.hkl_code[j]).phase, r.info.phase[j]);
        }
        EXPECT_EQ(in1, n1);
        EXPECT_EQ(in2, n2);
    }
}

TEST_F(Prf_Reader, TimeOfFlightKeepsTheHeaderConstants) {
    for (int code : {1, 3, -3}) {
        const fs::path f = refined("lab6tof", "lab6tof", code);
        const Read r = read(f);
        ASSERT_EQ(r.status, 0) << code << r.message;
        EXPECT_EQ(r.pat.scattering_variable, "TOF") << code;
        const auto h = items(line_of(f, 2));
        ASSERT_GE(h.size(), 7u);
        EXPECT_FLOAT_EQ(r.pat.conversion[0], std::stof(h[5])) << code;
        EXPECT_FLOAT_EQ(r.pat.conversion[1], std::stof(h[6])) << code;
        // Time of flight loses the zero only: the first row after the headings.
        const std::string text = read_text(f);
        const float x1 = std::stof(items(text.substr(text.find("\tK\n") + 3))[0]);
        EXPECT_NEAR(r.pat.x[0], x1 - std::stof(h[4]), 1e-3) << code;
    }
}

// The first field of the line after the heading that begins with head, replaced by value.
void set_first_field(std::string &pcr, const std::string &head, const std::string &value) {
    const auto at = pcr.find("\n" + head);
    ASSERT_NE(at, std::string::npos) << head;
    const auto line = pcr.find('\n', at + 1) + 1;
    const auto first = pcr.find_first_not_of(' ', line);
    const auto end = pcr.find(' ', first);
    pcr.replace(first, end - first, value);
}

// A calculated profile far above the observed one, as before a first cycle with a wrong
// scale and zero: the difference column, offset by -M/4, goes below what its decimals let
// eight columns hold, most near the top of each decade of the scaled maximum M. The file
// keeps its columns and every value, read by the plotter's columns and checked by tabs:
// Yobs-Ycal is Yobs - Ycal - M/4 on every point outside the excluded regions.
TEST_F(Prf_Reader, DifferencesFarBelowTheObservedKeepTheirColumns) {
    struct Case {
        const char *example, *scale, *zero;
        int code;
    };
    // Decimals 2, 1 and 0 of constant-wavelength neutrons, an X-ray pattern whose counts are
    // scaled by 0.1 before they are written, one whose misfit lies among the lines that hold a
    // reflection beside the point (-3), and a time-of-flight pattern.
    for (const Case &c :
         {Case{"pbso4n", "4.4170", "1.5", 3}, Case{"pbso4n", "44.170", "1.5", -3},
          Case{"pbso4n", "441.70", "1.5", 3}, Case{"pbso4x", "0.1571", "1.0", -3},
          Case{"pbso4x", "0.0170", "1.0", -3}, Case{"lab6tof", "1389.0", "300.0", 3}}) {
        const std::string what = std::string(c.example) + " " + c.scale;
        const fs::path f = refined(
            c.example, c.example, c.code, std::string("_far") + c.scale, [&](std::string &pcr) {
                set_first_field(pcr, "!NCY", "0");
                set_first_field(pcr, "!  Scale", c.scale);
                set_first_field(pcr, std::string(c.example) == "lab6tof" ? "!    Zero" : "!  Zero",
                                c.zero);
            });
        const Read r = read(f);
        ASSERT_EQ(r.status, 0) << what << ": " << r.message;
        std::istringstream in(read_text(f));
        std::string line;
        while (std::getline(in, line) && line.find("\tK") == std::string::npos) {
        }
        struct Row {
            double yo, yc, diff, tol;
        };
        std::vector<Row> rows;
        double M = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            for (std::size_t a = 0, b; a <= line.size(); a = b + 1) {
                b = std::min(line.find('\t', a), line.size());
                cells.push_back(line.substr(a, b - a));
            }
            ASSERT_GE(cells.size(), 5u) << what << ": " << line;
            if (cells[1].find_first_not_of(' ') == std::string::npos)
                continue; // a reflection line of code 3
            // Half the last written digit of a field.
            auto half = [](const std::string &s) {
                const auto dot = s.find('.');
                return dot == std::string::npos ? 0.5
                                                : 0.5 * std::pow(10.0, -double(s.size() - dot - 1));
            };
            ASSERT_EQ(cells[0].size(), 12u) << what << ": " << line;
            for (int k = 1; k <= 4; ++k) {
                ASSERT_EQ(cells[k].size(), 8u) << what << ": " << line;
                ASSERT_EQ(cells[k].find('*'), std::string::npos) << what << ": " << line;
            }
            const Row w{std::stod(cells[1]), std::stod(cells[2]), std::stod(cells[3]),
                        half(cells[1]) + half(cells[2]) + half(cells[3])};
            M = std::max({M, w.yo, w.yc});
            rows.push_back(w);
        }
        ASSERT_EQ(static_cast<int>(rows.size()), r.pat.npts) << what;
        double lowest = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row &w = rows[i];
            bool excluded = false;
            for (int e = 0; e < r.info.nexcl; ++e)
                excluded = excluded ||
                           (r.info.excl_low[e] <= r.pat.x[i] && r.pat.x[i] <= r.info.excl_high[e]);
            const double want = (excluded ? 0.0 : w.yo - w.yc) - 0.25 * M;
            ASSERT_NEAR(w.diff, want, w.tol + 0.25 * w.tol) << what << " point " << i;
            ASSERT_FLOAT_EQ(r.pat.y[i], static_cast<float>(w.yo)) << what << " point " << i;
            ASSERT_FLOAT_EQ(r.pat.calculated[i], static_cast<float>(w.yc))
                << what << " point " << i;
            lowest = std::min(lowest, w.diff);
        }
        // The case reaches what the decimals of its maximum cannot hold in eight columns.
        const int decimals = M < 100 ? 4 : M < 1e3 ? 3 : M < 1e4 ? 2 : M < 1e5 ? 1 : 0;
        const double limit = -std::pow(10.0, 6 - decimals);
        EXPECT_LT(lowest, limit) << what;
    }
}

// A background constant far below zero, as a first look with a wrong background gives: the
// calculated block of the fixed layout holds values below what the maximum's decimals let
// seven columns hold (f7.2 ends at -999.99, f7.0 at -99999.). The file reads, and every
// calculated value is the background constant and peaks above it: none below it, the lowest
// (between the peaks) at it.
TEST_F(Prf_Reader, FixedLayoutKeepsCalculatedValuesBelowZero) {
    struct Case {
        const char *example, *background;
        float b0;
    };
    // One, two decimals dropped and a whole number; another structure and wavelength.
    for (const Case &c :
         {Case{"pbso4n", "-1200.0", -1200.0f}, Case{"pbso4n", "-12000.0", -12000.0f},
          Case{"pbso4n", "-120000.0", -120000.0f}, Case{"lamno3n", "-1200.0", -1200.0f}}) {
        const std::string what = std::string(c.example) + " " + c.background;
        const fs::path f = refined(
            c.example, c.example, 1, std::string("_below") + c.background, [&](std::string &pcr) {
                set_first_field(pcr, "!NCY", "0");
                set_first_field(pcr, "!   Background coefficients", c.background);
            });
        const Read r = read(f);
        ASSERT_EQ(r.status, 0) << what << ": " << r.message;
        ASSERT_EQ(line_of(f, 2).substr(0, 4), "3111") << what;
        ASSERT_GT(r.pat.npts, 2000) << what;
        float lowest = r.pat.calculated[0];
        for (int i = 0; i < r.pat.npts; ++i) {
            ASSERT_GE(r.pat.calculated[i], c.b0 - 0.5f) << what << " point " << i;
            ASSERT_GE(r.pat.y[i], 0.0f) << what << " point " << i;
            lowest = std::min(lowest, r.pat.calculated[i]);
        }
        EXPECT_NEAR(lowest, c.b0, 0.5f + 1e-3f * std::fabs(c.b0)) << what;
    }
}

// An example's data file with every count times factor, for kstr, and the counts as read
// there, in the order of the points: a GSAS step scan as a free-format step scan (Ins 0: the
// fixed layout wants a constant step), an x y sigma file as one again (Ins 10).
struct Scaled_Counts {
    std::vector<double> y;
    std::string name, text;
    int ins = 0;
};
Scaled_Counts scaled_counts(const std::string &example, const std::string &file, double factor) {
    const fs::path f = fs::path(lkrn_test_paths::examples_dir()) / example / file;
    const bool xye = f.extension() == ".xye";
    Scaled_Counts s;
    std::vector<double> x;
    if (xye) {
        std::istringstream in(read_text(f));
        for (std::string line; std::getline(in, line);)
            if (const auto w = items(line); w.size() >= 2 && w[0][0] != '#') {
                x.push_back(std::stod(w[0]));
                s.y.push_back(std::stod(w[1]));
            }
    } else {
        lkrn_patterns::Diffraction_Pattern gsas;
        lkrn_patterns::Read_Pattern(f.string(), gsas, "GSAS");
        EXPECT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
        for (int i = 0; i < gsas.npts; ++i) {
            x.push_back(gsas.x[i]);
            s.y.push_back(gsas.y[i]);
        }
    }
    if (x.size() < 2)
        return s;
    s.text = "# counts times a constant\n";
    s.name = xye ? "counts.xye" : "counts.dat";
    s.ins = xye ? 10 : 0;
    if (!xye)
        s.text += rn::write_fmt("(3f12.4)", {x.front(), x[1] - x[0], x.back()}) + "\n";
    for (std::size_t i = 0; i < x.size(); ++i)
        s.text +=
            (xye ? rn::write_fmt("(f16.6,2es16.7)",
                                 {x[i], s.y[i] * factor, std::sqrt(std::max(s.y[i], 1.0)) * factor})
                 : rn::write_fmt("(es16.7)", {s.y[i] * factor})) +
            "\n";
    return s;
}

// Counts in other units than the detector's (absolute units, a monitor normalisation): an
// example's data file with every count times factor, and its control file set to read it
// with the scales and the background times factor, for a first look (no cycle). The profile
// file keeps the pattern's figures at every size: each observed value read back by the
// plotter is the data file's times one power of ten to a ten-thousandth of the maximum read
// (a maximum of 0.0025 written with four decimals held a figure or two), and each reflection
// of a second phase stands in that phase's tick row (below a maximum of 16 every phase's
// ticks were at 0, and the plotter put all in phase 1).
TEST_F(Prf_Reader, PatternsOfEverySizeKeepTheirFiguresAndPhases) {
    struct Case {
        const char *example, *job, *data;
        double factor;
        int code;
        double scale = 0; // the phases' scale before the factor, when not the file's
    };
    // Neutrons, X-rays (at the scale they refine to) and time of flight; two phases; counts
    // 1e-6 to 1e4 times the file's.
    for (const Case &c : {Case{"pbso4n", "pbso4n", "PBSO4.CWN", 1e-6, 1},
                          Case{"pbso4n", "pbso4n", "PBSO4.CWN", 1e-6, 3},
                          Case{"pbso4n", "pbso4n", "PBSO4.CWN", 1e-6, -3},
                          Case{"pbso4n", "pbso4n", "PBSO4.CWN", 1e4, 3},
                          Case{"pbso4x", "pbso4x", "PBSO4.XRA", 1e-5, 1, 5.9128e-4},
                          Case{"lab6tof", "lab6tof", "PG3_17541.xye", 1e-4, 3},
                          Case{"lamno3n", "lamno3n_two_phases", "LaMnO3_50k.gsas", 1e-3, 3},
                          Case{"lamno3n", "lamno3n_two_phases", "LaMnO3_50k.gsas", 1e-3, -3}})
        [&] {
            const std::string what = std::string(c.job) + " x" +
                                     rn::write_fmt("(es8.1)", {c.factor}) + " Prf " +
                                     std::to_string(c.code);
            SCOPED_TRACE(what);
            const Scaled_Counts data = scaled_counts(c.example, c.data, c.factor);
            const std::vector<double> &y = data.y;
            ASSERT_GT(y.size(), 1000u);
            const auto edit = [&](std::string &pcr) {
                set_first_field(pcr, "!NCY", "0");
                const auto name = pcr.find('\n', pcr.find("\n!File names") + 1) + 1;
                pcr.replace(name, pcr.find('\n', name) - name, data.name);
                // Ins, the item after Prf.
                const auto at = pcr.find('\n', pcr.find("\n!Ipr") + 1) + 1;
                const auto ins = pcr.find(" 12 ", at);
                if (ins != std::string::npos && ins < pcr.find('\n', at))
                    pcr.replace(ins, 4, rn::write_fmt("(i3,1x)", {data.ins}));
                // Every phase's scale and the flat background, times the factor.
                for (const std::string head : {"\n!  Scale", "\n!   Background coefficients"})
                    for (auto h = pcr.find(head); h != std::string::npos;
                         h = pcr.find(head, h + 1)) {
                        const auto line = pcr.find('\n', h + 1) + 1;
                        const auto first = pcr.find_first_not_of(' ', line);
                        const auto end = pcr.find(' ', first);
                        const double v0 = std::stod(pcr.substr(first, end - first));
                        const double v =
                            (head == "\n!  Scale" && c.scale != 0 ? c.scale : v0) * c.factor;
                        pcr.replace(first, end - first, rn::write_fmt("(es14.6)", {v}));
                    }
            };
            const std::string variant = "_times" + rn::write_fmt("(es8.1)", {c.factor});
            const std::map<std::string, std::string> files{{data.name, data.text}};
            const Read r = read(refined(c.example, c.job, c.code, variant, edit, files));
            ASSERT_EQ(r.status, 0) << r.message;
            ASSERT_GT(r.pat.npts, 1000);
            ASSERT_LE(static_cast<std::size_t>(r.pat.npts), y.size());
            int top = 0;
            for (int i = 0; i < r.pat.npts; ++i)
                if (y[i] > y[top])
                    top = i;
            const double ratio = r.pat.y[top] / y[top];
            const double power = std::round(std::log10(ratio));
            ASSERT_NEAR(std::log10(ratio), power, 1e-4);
            const double scale = std::pow(10.0, power);
            // The decimals follow the larger of the observed and calculated maxima.
            double read_max = 0;
            for (int i = 0; i < r.pat.npts; ++i)
                read_max = std::max({read_max, double(r.pat.y[i]), double(r.pat.calculated[i])});
            for (int i = 0; i < r.pat.npts; ++i)
                ASSERT_NEAR(r.pat.y[i], scale * y[i], 1e-4 * read_max + 1e-6 * scale * y[i]) << i;
            if (std::string(c.job) != "lamno3n_two_phases")
                return;
            const Read fixed = read(refined(c.example, c.job, 1, variant, edit, files));
            ASSERT_EQ(fixed.status, 0) << fixed.message;
            ASSERT_EQ(line_of(refined(c.example, c.job, 1, variant, edit, files), 2).substr(0, 4),
                      "3111");
            ASSERT_EQ(r.info.nref, fixed.info.nref);
            int second = 0;
            for (int j = 0; j < r.info.nref; ++j) {
                // The fixed layout's packed codes carry the phase itself.
                const int phase = p::Decode_Reflection_Code(fixed.info.hkl_code[j]).phase;
                ASSERT_EQ(r.info.phase[j], phase) << j;
                second += phase == 2;
            }
            EXPECT_GT(second, 10);
        }();
}

// An energy-dispersive profile in the fixed and the tabbed layouts: the engine's x-unit code 2
// makes the axis energy, with the 1/d-to-energy constants kept and x losing the zero alone,
// whatever the size of StE1 (above 10 keV A the tabbed file was taken for time of flight, below
// for 2-theta with StE1 as a shift; the fixed one always for 2-theta).
TEST_F(Prf_Reader, EnergyDispersiveProfileReadsInKeV) {
    const double hc = 12.398419843, a = 5.63, zero = 0.05, ste2 = 0.5;
    for (double two_theta : {10.0, 100.0})
        for (int code : {1, 3, -3}) {
            SCOPED_TRACE(std::to_string(two_theta) + " " + std::to_string(code));
            const fs::path dir = scratch_root() / ("eds" + std::to_string(int(two_theta)) + "_" +
                                                   std::to_string(code + 3));
            fs::create_directories(dir);
            std::string pcr =
                read_text(fs::path(LATKERN_TEST_DATA) / "energy_dispersive" / "nacl_eds.pcr");
            // A calculated pattern (Job 2) with Zero 0.05, the detector angle and Prf wanted.
            auto swap = [&](const std::string &from, const std::string &to) {
                const auto at = pcr.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                pcr.replace(at, from.size(), to);
            };
            swap("   0   7   0   0   0   0   0   0   0   0   2",
                 "   2   7   0   0   0   0   0   0   0   0   2");
            swap("   0   0   1   0   0   0   1  10",
                 rn::write_fmt("(a,i4,a)", {"   0   0   1   0   0   0", code, "  10"}));
            swap("   0.00000   11.00   0.00000    0.00   0.50000    0.00    10.000",
                 rn::write_fmt(
                     "(a,f10.3)",
                     {"   0.05000    0.00   0.00000    0.00   0.50000    0.00", float(two_theta)}));
            write_text(dir / "nacl_eds.pcr", pcr);
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "energy_dispersive" / "nacl_eds.dat",
                          dir / "nacl_eds.dat", fs::copy_options::overwrite_existing);
            const std::vector<std::string> args{KSTR_PATH, "nacl_eds"};
            ASSERT_TRUE(
                lkrn_runtime::run_process(args, (dir / "screen.txt").string(), true, dir.string())
                    .ok());
            const Read r = read(dir / "nacl_eds.prf");
            ASSERT_EQ(r.status, 0) << r.message;
            EXPECT_EQ(r.pat.scattering_variable, "Energy");
            const double ste1 = hc / (2 * std::sin(two_theta / 2 * M_PI / 180));
            EXPECT_NEAR(r.pat.conversion[0], ste1, 2e-4);
            EXPECT_NEAR(r.pat.conversion[1], ste2, 1e-6);
            EXPECT_NEAR(r.pat.x[0], 10.0 - zero, 1e-4);
            EXPECT_NEAR(r.pat.x[r.pat.npts - 1], 60.0 - zero, 1e-4);
            ASSERT_GT(r.info.nref, 7);
            for (int j = 0; j < r.info.nref; ++j) {
                const auto c = p::Decode_Reflection_Code(r.info.hkl_code[j]);
                const double d = a / std::sqrt(c.h * c.h + c.k * c.k + c.l * c.l);
                // The fixed layout writes the positions as stored, StE1/d, and keeps them.
                ASSERT_NEAR(r.info.position[j], ste1 / d + (code == 1 ? 0.0 : ste2 / (d * d)),
                            1e-3 + 1e-5 * ste1 / d)
                    << j;
            }
        }
}

TEST_F(Prf_Reader, EngineIgorFileIsRefused) {
    const Read r = read(refined("pbso4n", "pbso4n", 2));
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.message, "ERROR: file type IGOR");
}

TEST_F(Prf_Reader, SingleCrystalListAsTheEngineWritesIt) {
    // The engine's layout: its title, heading and row format.
    std::string text = " NaCl at 296 K\n Sinthet/lamb       Gobs        Gcal      Sigma     "
                       "DIF/Sigma  h   k   l   iv        Additional information            \n";
    text +=
        rn::write_fmt("(F12.5,4F12.2,3I4,I5,A)", {0.1f, 50.0f, 40.0f, 5.0f, 2.0f, 2, 0, 0, 0, ""}) +
        "\n";
    text += rn::write_fmt("(F12.5,4F12.2,3I4,I5,A)",
                          {0.3f, 100.0f, 81.0f, 10.0f, 1.9f, 1, 0, -2, 0, " x"}) +
            "\n";
    const Read r = read(file("sx.prf", text));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.kind, "MONO");
    EXPECT_EQ(r.pat.scattering_variable, "mono");
    EXPECT_EQ(r.info.nphases, 1);
    ASSERT_EQ(r.pat.npts, 2);
    ASSERT_EQ(r.info.nref, 2);
    EXPECT_EQ(r.info.hkl_code[1], 159481982);
    EXPECT_EQ(r.info.label[1], " (  1  0 -2) ph: 1");
    EXPECT_EQ(r.pat.sigma[1], 10.0f);
    EXPECT_EQ(r.info.position[0], 0.1f);
    EXPECT_FLOAT_EQ(r.pat.x_max, 0.3f);
    EXPECT_EQ(r.pat.y_max, 100.0f);
    EXPECT_EQ(r.pat.y_min, 50.0f);
    // An empty list is a complete one; a line that does not read names its line.
    EXPECT_EQ(read(file("sx0.prf", "t\n Sin\n")).status, 0);
    const Read bad = read(file("sx1.prf", "t\n Sin\n 0.1 1 2 3 4 1 0 0\n 0.2 oops\n"));
    EXPECT_EQ(bad.status, -1);
    EXPECT_EQ(bad.message, "ERROR: Reading reflection line #4");
    // An index beyond the code's byte (a large cell): read, labelled with its index.
    const Read large = read(file("sx2.prf", "t\n Sin\n 0.1 1 2 3 4 950245 0 0\n"));
    ASSERT_EQ(large.status, 0) << large.message;
    EXPECT_EQ(large.info.label[0], " (***  0  0) ph: 1");
}

// ---- the column layout by hand ----------------------------------------------------------

TEST_F(Prf_Reader, HeaderTitleAndTicks) {
    // Two phases, largest intensity 1600: tick rows at 0 and -100.
    std::string t = "  Title: PbSO4 TEMP: 10.5\n";
    t += rn::write_fmt("(I3,I7,5F12.5,I5)", {2, 3, 1.5f, 1.5f, 0.1f, 0.0f, 0.0f, 0}) + "\n";
    t += "    1     1     0     0     1\n     20.00000      21.00000\n";
    t += std::string(Heads3) + "\n" + point(10, 1600, 1500, 5) + "\n" + point(20, 10, 20, 5) +
         "\n" + point(30, 5, 8, 5) + "\n";
    t += tick(15, 0, 1, 1, 1) + "\n" + tick(25, -100, 2, 0, 0, 0, 2) + "\n";
    const Read r = read(file("two.prf", t));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pat.title, " PbSO4 TEMP: 10.5");
    EXPECT_FLOAT_EQ(r.pat.sample_temperature, 10.5f);
    EXPECT_EQ(r.info.phase, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.info.hkl_code[1], 2 * 134217728 + 16777216 + 130 * 65536 + 128 * 256 + 128);
    EXPECT_EQ(r.info.label[1], " (  2  0  0) ph: 2  Lambda:  2");
    // Positions and points lose the zero; a point in the excluded region does not raise the
    // y maximum but lowers the minimum.
    EXPECT_FLOAT_EQ(r.pat.x[0], 9.9f);
    EXPECT_FLOAT_EQ(r.info.position[0], 14.9f);
    EXPECT_FLOAT_EQ(r.info.excl_low[0], 19.9f);
    EXPECT_FLOAT_EQ(r.pat.y_max, 1600.0f);
    EXPECT_FLOAT_EQ(r.pat.y_min, 5.0f);
    EXPECT_FLOAT_EQ(r.pat.x_max, 29.9f);
    EXPECT_EQ(r.info.file_folder, (scratch_root() / "files").string());
}

TEST_F(Prf_Reader, ColumnCountDecidesTheHeaderAndTimeOfFlight) {
    struct Case {
        std::string header;
        int status;
        std::string var_or_message;
    };
    const std::string tail =
        std::string("    0     0     0\n") + Heads3 + "\n" + point(1000, 5, 5, 1) + "\n";
    const Case cases[] = {
        // 9 items, a last value 0: 2-theta whatever glb8.
        {rn::write_fmt("(I3,I7,5F12.5,2I5)", {1, 1, 1.f, 1.f, 0.f, 20.f, 0.f, 0, 7}), 0, "2theta"},
        {rn::write_fmt("(I3,I7,5F12.5,2I5)", {1, 1, 1.f, 1.f, 0.f, 0.f, 0.f, 1, 7}), 0, "TOF"},
        // The engine's line: 8 items, time of flight by glb8 alone.
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 20.f, 0.f, 0}), 0, "TOF"},
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 10.5f, 0.f, 0}), 0, "TOF"},
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 10.0f, 0.f, 0}), 0, "2theta"},
        // The x-unit code 2 of an energy-dispersive pattern, in either count, whatever glb8.
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 8.f, 0.f, 2}), 0, "Energy"},
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 20.f, 0.f, 2}), 0, "Energy"},
        {rn::write_fmt("(I3,I7,5F12.5,2I5)", {1, 1, 1.f, 1.f, 0.f, 20.f, 0.f, 2, 7}), 0, "Energy"},
        {"  1      1     1.00000     1.00000     0.00000     0.00000     0.00000", -1,
         "Error in number of columns"},
        {rn::write_fmt("(I3,I7,5F12.5,3I5)", {1, 1, 1.f, 1.f, 0.f, 0.f, 0.f, 0, 0, 0}), -1,
         "Error in number of columns"},
        {"1\t1\t1.0\t1.0\t0\t0\t0\t0", -1, "Error in number of columns"},
        {"  x      1     1.00000     1.00000     0.00000     0.00000     0.00000    0    0", -1,
         "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ..."},
        {"  x      1     1.00000     1.00000     0.00000     0.00000     0.00000    0", -1,
         "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."},
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 0, 1.f, 1.f, 0.f, 0.f, 0.f, 0}), -1,
         "ERROR Format Special: npts <= 0"},
        {rn::write_fmt("(I3,I7,5F12.5,I5)", {17, 1, 1.f, 1.f, 0.f, 0.f, 0.f, 0}), -1,
         "ERROR: more than 16 phases in the profile file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const Read r = read(file("h.prf", "t\n" + c.header + "\n" + tail));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(c.status == 0 ? r.pat.scattering_variable : r.message, c.var_or_message);
        if (c.var_or_message == "TOF") {
            EXPECT_FLOAT_EQ(r.pat.conversion[0], c.header.find("10.5") != std::string::npos ? 10.5f
                                                 : c.header.find("20.0") != std::string::npos
                                                     ? 20.f
                                                     : 0.f);
        }
    }
    EXPECT_EQ(p::Count_Columns("  a b  c "), 2);
    EXPECT_EQ(p::Count_Columns("a\tb"), 0);
}

TEST_F(Prf_Reader, EveryFailureOfTheCommonStepsAndColumns) {
    const std::string h1 =
        rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 2, 1.f, 1.f, 0.f, 0.f, 0.f, 0}) + "\n";
    const std::string pts = point(1, 5, 5, 1) + "\n" + point(2, 5, 5, 1) + "\n";
    const std::string h47(47, 'x');
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "ERROR: Reading line 1"},
        {"title\n", "ERROR: Reading line 2"},
        {"IGOR\n", "ERROR: file type IGOR"},
        {"t\n" + h1, "Error reading: ic, nvk"},
        {"t\n" + h1 + "1 x 0\n", "Error reading: ic, nvk"},
        {"t\n" + h1 + "1 1 0\n",
         "Error reading propagation vectors: 1 vectors announced, 0 lines follow"},
        {"t\n" + h1 + "1 1 0\n  x\n", "Error reading propagation vectors"},
        {"t\n" + h1 + "1 0 1\n", "Error reading excluded regions"},
        {"t\n" + h1 + "1 0 101\n", "ERROR: more than 100 excluded regions in the profile file"},
        {"t\n" + h1 + "1 0 0\n", "Error reading headings of columns"},
        {"t\n" + h1 + "1 0 0\n" + h47 + "\n",
         "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + h47},
        {"t\n" + h1 + "1 0 0\n" + Heads3 + "\n" + point(1, 5, 5, 1) + "\n",
         "Error reading profile for Prf=+3: 2 points announced, 1 lines follow"},
        {"t\n" + h1 + "1 0 0\n" + Heads3 + "\n" + point(1, 5, 5, 1) + "\n   xx\n",
         "Error reading profile for Prf=+3"},
        {"t\n" + h1 + "1 0 0\n" + Heads3 + "\n" + pts,
         "Error reading reflections for Prf=+3: 1 reflections announced, 0 lines follow"},
        {"t\n" + h1 + "1 0 0\n" + Heads3 + "\n" + pts + "  x\n",
         "Error reading reflections for Prf=+3"},
        // A tick in no phase's row.
        {"t\n" + h1 + "1 0 0\n" + Heads3 + "\n" + pts + tick(1.5, -7, 1, 0, 0) + "\n",
         "Error reading reflections for Prf=+3"},
        {"t\n" + h1 + "1 0 0\n" + Heads_3 + "\n" + point(1, 5, 5, 1) + "\n",
         "Error reading profile for Prf=-3: 2 points announced, 1 lines follow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Read r = read(file("f.prf", c.text));
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.message, c.message);
    }
    const Read missing = read(scratch_root() / "none.prf");
    EXPECT_EQ(missing.message, "ERROR 00: File not found");
    fs::create_directories(scratch_root() / "dir.prf");
    EXPECT_EQ(read(scratch_root() / "dir.prf").message, "Error open file");
    // The headings message is cut at the caller's length.
    Read cut;
    p::Read_Prf_File(file("f.prf", "t\n" + h1 + "1 0 0\n" + std::string(150, 'y') + "\n").string(),
                     cut.pat, cut.info, cut.status, cut.message, 100);
    EXPECT_EQ(cut.message.size(), 100u);
}

TEST_F(Prf_Reader, MendedFaultsOfTheColumnLayout) {
    // Phase 9 of 9: the engine's negative code, which decodes back to phase 9 and its indices.
    const int code = p::Reflection_Code(9, -3, 2, 1);
    EXPECT_LT(code, 0);
    const auto d = p::Decode_Reflection_Code(code);
    EXPECT_EQ(std::make_tuple(d.h, d.k, d.l, d.phase, d.wavelength),
              std::make_tuple(-3, 2, 1, 9, 1));
    EXPECT_EQ(p::Decode_Reflection_Code(p::Reflection_Code(16, 1, 2, 3)).phase, 16);

    std::string t =
        "t\n" + rn::write_fmt("(I3,I7,5F12.5,I5)", {9, 2, 1.f, 1.f, 0.f, 0.f, 0.f, 0}) + "\n";
    t += "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0\n" + std::string(Heads3) + "\n";
    t += point(1, 1600, 5, 1) + "\n" + point(2, 5, 5, 1) + "\n" + tick(1.5, -800, 1, 2, 3) + "\n";
    Read r = read(file("nine.prf", t));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.nphases, 9);
    EXPECT_EQ(r.info.phase[0], 9);
    EXPECT_EQ(p::Decode_Reflection_Code(r.info.hkl_code[0]).phase, 9);
    EXPECT_EQ(p::Decode_Reflection_Code(r.info.hkl_code[0]).l, 3);

    // -3 with more reflections than points keeps the reflections that have a row.
    t = "t\n" + rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 0.f, 0.f, 0}) +
        "\n3 0 0\n" + Heads_3 + "\n" + point(1, 5, 5, 1) + "\t" +
        rn::write_fmt("(f12.4,'\t',i8,'\t(',3i3,')\t',2i3)", {1.2f, 0, 1, 1, 0, 0, 1}) + "\n";
    r = read(file("short.prf", t));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.nref, 1);
    EXPECT_EQ(r.info.label.size(), 1u);

    // Vector numbers: within the phase's count, beyond it, and kinds without vectors.
    t = "t\n" + rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 0.f, 0.f, 0}) +
        "\n3 1 0\n" + "   0.50000   0.00000   0.25000\n" + Heads3 + "\n" + point(1, 5, 5, 1) +
        "\n" + tick(2, 0, 1, 0, 0, 1) + "\n" + tick(3, 0, 1, 0, 0, 2) + "\n" +
        tick(4, 0, 1, 0, 0, 0) + "\n";
    r = read(file("kvec.prf", t));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.label[0], " (  1  0  0) ph: 1, nvk[ 0.5000 0.0000 0.2500]  Lambda:  1");
    EXPECT_EQ(r.info.label[1], " (  1  0  0) ph: 1  Lambda:  1");
    EXPECT_EQ(r.info.label[2], " (  1  0  0) ph: 1  Lambda:  1");
    t = "t\n" + rn::write_fmt("(I3,I7,5F12.5,I5)", {1, 1, 1.f, 1.f, 0.f, 0.f, 0.f, 0}) +
        "\n3 0 0\n" + Heads3 + "\n" + point(1, 5, 5, 1) + "\n" + tick(2, 0, 1, 0, 0, 1) + "\n" +
        tick(3, 0, 1, 0, 0, 2) + "\n" + tick(4, 0, 1, 0, 0, 3) + "\n";
    r = read(file("kinds.prf", t));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.label[0], " (  1  0  0) ph: 1 ->    Mag.");
    EXPECT_EQ(r.info.label[1], " (  1  0  0) ph: 1 -> Nuc.+Mag.");
    EXPECT_EQ(r.info.label[2], " (  1  0  0) ph: 1  Lambda:  1");
}

// A fit-result file of npts points and npeaks peaks, its records as given.
std::string zlt_file(int npts, int npeaks, const std::string &records) {
    return "Title: fit\nzltt\nv\nNumber of points: " + std::to_string(npts) +
           "\nNumber of peaks : " + std::to_string(npeaks) + "\n x y yc d b\n" + records;
}

// Header counts of a small file that ask for gigabytes are refused before anything is sized
// from them, with the message of the read they announce and the lines the file has; a real
// pattern of 10^5 points still reads.
TEST_F(Prf_Reader, CountsBeyondTheFileAreRefusedBeforeSizing) {
    const std::string pts = point(1, 5, 5, 1) + "\n" + point(2, 5, 5, 1) + "\n";
    auto columns = [&](int npts, const std::string &counts, const char *heads) {
        return "t\n" + rn::write_fmt("(I3,I7,5F12.5,I5)", {2, npts, 1.f, 1.f, 0.f, 0.f, 0.f, 0}) +
               "\n" + counts + "\n" + heads + "\n" + pts;
    };
    auto fixed = [](int npts, const std::string &counts) {
        return "t\n3111\n" + rn::write_fmt("(2f8.3,f8.5,2i8)", {10.1f, 10.0f, 0.05f, 8, 0}) + "\n" +
               rn::write_fmt("(i3,i7,5f10.5)", {2, npts, 1.54f, 1.54f, 0.f, 0.f, 0.f}) + "\n" +
               counts + "\n  10.00   20.00\n  11.00   19.00\n\n\n       0\n";
    };
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {columns(999999, "0 0 0 0 0", Heads3),
         "Error reading profile for Prf=+3: 999999 points announced, 2 lines follow"},
        {columns(2, "2000000000 2000000000 0 0 0", Heads3),
         "Error reading reflections for Prf=+3: 4000000000 reflections announced, 0 lines "
         "follow"},
        {columns(2, "0 0 2000000000 2000000000 0", Heads3),
         "Error reading propagation vectors: 4000000000 vectors announced, 3 lines follow"},
        {columns(999999, "0 0 0 0 0", Heads_3),
         "Error reading profile for Prf=-3: 999999 points announced, 2 lines follow"},
        {fixed(9999999, "    0    0  0  0"),
         "ERROR: reading Yobs values: 9999999 points announced, 5 lines follow"},
        {fixed(2, "2000000000 2000000000 0 0"),
         "ERROR: loading reflection codes: 4000000000 reflections announced, 3 lines follow"},
        {fixed(2, "    0    0 2000000000 0"),
         "ERROR: reading propagation vectors: 2000000000 vectors announced, 0 lines follow"},
        {zlt_file(999999999, 0, "1 2 3 4 5\n"),
         "ERROR: Reading numeric line #     2 in ZLT file: 999999999 points announced, 1 lines "
         "follow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Read r = read(file("big.prf", c.text));
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.message, c.message);
        EXPECT_LE(r.pat.x.size(), 2u);
        EXPECT_LE(r.info.label.size(), 2u);
    }

    // Counts past the data that the layouts drop quietly: reflections beyond the last row of
    // -3, peaks beyond the last point, points and distances of a pair list past its end.
    Read r = read(file("drop.prf", columns(2, "2000000000 2000000000 0 0 0", Heads_3)));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.nref, 2);
    r = read(file("a.zlt", zlt_file(1, 999999999, "1 10 11 0 1 1.5 1.5 1.0 0.25 0.5\n")));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.nref, 1);
    const fs::path pairs =
        file("x.pairs", "# pairs\n# Number of different kind of pairs: 2000000000\n#\n");
    r = read(file("pdf.prf", "t\n# R \nPairs file for phase 'X' : " + pairs.string() +
                                 "\nNPOINTS: 2000000000\na\nb\n1 2 3 4\n"));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pat.npts, 1);
    EXPECT_EQ(r.info.nref, 0);

    // 10^5 points and 4000 reflections of two phases, as the engine writes +3.
    std::string big =
        "big\n" + rn::write_fmt("(I3,I7,5F12.5,I5)", {2, 100000, 1.54f, 1.54f, 0.f, 0.f, 0.f, 0}) +
        "\n2000 2000 0 0 0\n" + Heads3 + "\n";
    for (int i = 0; i < 100000; ++i)
        big +=
            point(5.0f + 0.0015f * static_cast<float>(i), i == 7 ? 1600.f : 10.f, 9.f, 1.f) + "\n";
    for (int j = 0; j < 4000; ++j)
        big +=
            tick(5.0f + 0.03f * static_cast<float>(j), j % 2 == 0 ? 0 : -100, 1, 0, j % 9) + "\n";
    r = read(file("big.prf", big));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pat.npts, 100000);
    ASSERT_EQ(r.info.nref, 4000);
    EXPECT_EQ(r.info.phase[3999], 2);
}

// ---- the fixed-format layout ------------------------------------------------------------

std::string fixed_file(int nph, const std::string &counts, int nref, const std::string &tail = "") {
    std::string t = "Fixed  CELL: 1 1 1   SPGR: P 1   TEMP:   300.00\n3111   1.0000   0.0000\n";
    t += rn::write_fmt("(2f8.3,f8.5,2i8)", {10.1f, 10.0f, 0.05f, 8, 0}) + "\n";
    t += rn::write_fmt("(i3,i7,5f10.5)", {nph, 3, 1.54f, 1.54f, 0.1f, 0.0f, 0.0f}) + "\n";
    t += counts + "\n";
    t += "  10.00   20.00    5.00\n  11.00   19.00    6.00\n";
    rn::OutList codes, pos;
    for (int j = 0; j < nref; ++j) {
        codes.add(p::Reflection_Code(1 + j % nph, 1, 0, j % 50));
        pos.add(10.0f + 0.01f * static_cast<float>(j));
    }
    for (const auto &l : rn::write_records("(8i10)", codes))
        t += l + "\n";
    for (const auto &l : rn::write_records("(10f8.3)", pos))
        t += l + "\n";
    if (nref == 0)
        t += "\n\n";
    return t + (tail.empty() ? "       1\n   10.05   10.06\n" : tail);
}

TEST_F(Prf_Reader, FixedFormatCountsAndGrid) {
    struct Case {
        int nph;
        std::string counts;
        int nref;
    };
    const Case cases[] = {
        {1, "    2    0", 2},
        // Five phases as the engine writes them (16I5) and as the fields read them.
        {5, "    1    1    1    1    1    0    0    0    0    0", 5},
        {5, "    1    1    1    1    1  0  0  0  0  0", 5},
        // Full fields run together: read by the fields.
        {2, "    110000    0    0", 10001},
        {9, "    1    1    1    1    1    1    1    1  0  0  0  0  0  0  0  0\n    1    0    7", 9},
        {9,
         "    1    1    1    1    1    1    1    1    0    0    0    0    0    0    0    0\n    1  "
         "  0",
         9},
        {11,
         "    1    1    1    1    1    1    1    1  0  0  0  0  0  0  0  0\n    1    1    1    0   "
         " 0    0    9",
         11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counts);
        const Read r = read(file("fx.prf", fixed_file(c.nph, c.counts, c.nref)));
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(r.info.nphases, c.nph);
        ASSERT_EQ(r.info.nref, c.nref);
        for (int j = 0; j < c.nref; ++j)
            ASSERT_EQ(r.info.phase[j], 1 + j % c.nph) << j;
    }
    const Read r = read(file("fx.prf", fixed_file(1, "    2    0", 2)));
    EXPECT_EQ(r.pat.scattering_variable, "2theta");
    EXPECT_FLOAT_EQ(r.pat.sample_temperature, 300.0f);
    ASSERT_EQ(r.pat.npts, 3);
    // The grid less the zero; positions as read; the region shifted.
    EXPECT_FLOAT_EQ(r.pat.x[2], 10.1f - 0.1f);
    EXPECT_FLOAT_EQ(r.info.position[1], 10.01f);
    EXPECT_FLOAT_EQ(r.info.excl_low[0], 9.95f);
    EXPECT_EQ(r.info.label[1], " (  1  0  1) ph: 1  Lambda:  1");
    // The region (9.95 to 9.96) holds point 2: y max from points 1 and 3; y min of Yobs only.
    EXPECT_FLOAT_EQ(r.pat.y_max, 11.0f);
    EXPECT_FLOAT_EQ(r.pat.y_min, 5.0f);
    EXPECT_FLOAT_EQ(r.pat.x_min, 10.0f);
}

TEST_F(Prf_Reader, FixedFormatMessagesAndVectors) {
    const std::string head = "t\n3111\n";
    const std::string l3 = rn::write_fmt("(2f8.3,f8.5,2i8)", {10.1f, 10.0f, 0.05f, 8, 0}) + "\n";
    const std::string l4 =
        rn::write_fmt("(i3,i7,5f10.5)", {1, 3, 1.54f, 1.54f, 0.f, 0.f, 0.f}) + "\n";
    const std::string l4_9 =
        rn::write_fmt("(i3,i7,5f10.5)", {9, 3, 1.54f, 1.54f, 0.f, 0.f, 0.f}) + "\n";
    const std::string y = "  10.00   20.00    5.00\n";
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {head + "x\n", "ERROR: thmax,thmin,ste,ivers"},
        {head + l3 + "x\n", "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9"},
        {head + l3 + rn::write_fmt("(i3,i7,5f10.5)", {1, 0, 1.f, 1.f, 0.f, 0.f, 0.f}) + "\n",
         "ERROR: npts <= 0"},
        {head + l3 + rn::write_fmt("(i3,i7,5f10.5)", {17, 3, 1.f, 1.f, 0.f, 0.f, 0.f}) + "\n",
         "ERROR: more than 16 phases in the profile file"},
        {head + l3 + l4_9, "ERROR: reading nphases > 8 (Part 1)"},
        {head + l3 + l4_9 + "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
         "ERROR: reading nphases > 8 (Part 2)"},
        {head + l3 + l4, "ERROR: reading nphases <= 8"},
        {head + l3 + l4 + "    1    0\n",
         "ERROR: reading Yobs values: 3 points announced, 0 lines follow"},
        {head + l3 + l4 + "    1    0\n" + y, "ERROR: reading Ycalc values"},
        {head + l3 + l4 + "    1    0\n" + y + y,
         "ERROR: loading reflection codes: 1 reflections announced, 0 lines follow"},
        // A code of phase 2 in a file of one phase.
        {head + l3 + l4 + "    1    0\n" + y + y +
             rn::write_fmt("(i10)", {p::Reflection_Code(2, 1, 1, 1)}) + "\n",
         "ERROR: loading reflection codes"},
        {head + l3 + l4 + "    1    0\n" + y + y +
             rn::write_fmt("(i10)", {p::Reflection_Code(1, 1, 1, 1)}) + "\n",
         "ERROR: loading angular positions of reflections"},
        {head + l3 + l4 + "    0    0\n" + y + y + "\n\n",
         "ERROR: reading number of excluded regions"},
        {head + l3 + l4 + "    0    0\n" + y + y + "\n\n       1\n",
         "ERROR: reading excluded regions"},
        {head + l3 + l4 + "    0    0\n" + y + y + "\n\n     101\n",
         "ERROR: more than 100 excluded regions in the profile file"},
        {head + l3 + l4 + "    0    1\n" + y + y + "\n\n       0\n",
         "ERROR: reading propagation vectors: 1 vectors announced, 0 lines follow"},
        {head + l3 + l4 + "    1    1\n" + y + y +
             rn::write_fmt("(i10)", {p::Reflection_Code(1, 1, 1, 1)}) +
             "\n  10.000\n       0\n   0.50000   0.00000   0.00000\n",
         "ERROR: reading indices of propagation vectors"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Read r = read(file("fm.prf", c.text));
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.message, c.message);
    }
    const Read r = read(file("fv.prf", cases[16].text + "  1\n"));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.info.label[0], " (  1  1  1) ph: 1, nvk[ 0.5000 0.0000 0.0000]    Lambda:  1");
    // A first x above 180 is time of flight.
    const std::string tof = "t\n3111\n" +
                            rn::write_fmt("(2f8.3,f8.5,2i8)", {1002.f, 1000.f, 1.f, 8, 0}) + "\n" +
                            l4 + "    0    0\n" + y + y + "\n\n       0\n";
    EXPECT_EQ(read(file("ft.prf", tof)).pat.scattering_variable, "TOF");
}

// ---- fit results and pair distributions -------------------------------------------------

std::string zlt(const std::string &line2, const std::string &line3, int npts, int npeaks,
                const std::string &records) {
    return "Title: fit TEMP: 5\n" + line2 + "\n" + line3 +
           "\nNumber of points: " + std::to_string(npts) +
           "\nNumber of peaks : " + std::to_string(npeaks) + "\n x y yc d b\n" + records;
}

TEST_F(Prf_Reader, FitResults) {
    const std::string recs = "1 10 11 0 1 1.5 1.5 123456789.0 0.25 0.5\n2 20 21 0 1\n3 5 4 0 1\n";
    Read r = read(file("a.zlt", zlt("anything", "Scattering Variable:   Distance", 3, 1, recs)));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pat.scattering_variable, "Distance");
    EXPECT_EQ(r.pat.legend_x, "Distance (Pixels)");
    EXPECT_EQ(r.info.kind, "PRF");
    EXPECT_EQ(r.info.nref, 1);
    EXPECT_EQ(r.info.label[0], " Intensity: ************  Fwhm:       0.2500  Eta:      0.5000");
    EXPECT_EQ(r.info.position[0], 1.5f);
    EXPECT_EQ(r.pat.conversion[0], 1.0f);
    EXPECT_EQ(r.pat.y_max, 21.0f);
    EXPECT_EQ(r.pat.y_min, 4.0f);
    EXPECT_EQ(r.pat.x_max, 3.0f);
    // Upper-case extension: only with "zltt"; a record split over two lines reads as one.
    r = read(file("b.ZLT", zlt("zltt", "no variable", 2, 0, "1 2\n 3 4 5\n2 2 2 2 2\n")));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pat.scattering_variable, "2Theta");
    EXPECT_TRUE(r.info.label.empty());
    EXPECT_TRUE(r.info.hkl_code.empty());
    EXPECT_EQ(r.pat.background[0], 5.0f);
    EXPECT_EQ(read(file("c.ZLT", zlt("x", "v", 2, 0, "1 2 3 4 5\n"))).message,
              "Error in number of columns");
    EXPECT_EQ(
        read(file("d.zlt", zlt("x", "Scattering Variable: distance", 2, 0, recs))).pat.legend_x,
        "");

    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {"t\nzltt\n", "ERROR: Reading line 3 in ZLT file"},
        {"t\nzltt\nv\n", "ERROR: Reading line 4 in ZLT file containing npts"},
        {"t\nzltt\nv\nno colon\n", "ERROR: Reading npts in ZLT file, ':' is missing!"},
        {"t\nzltt\nv\nn: x\n", "ERROR: Reading npts in ZLT file"},
        {"t\nzltt\nv\nn: 0\n", "ERROR: Reading npts in ZLT file"},
        {"t\nzltt\nv\nn: 2\nno colon\n", "ERROR: Reading npeaks in ZLT file, ':' is missing!"},
        {"t\nzltt\nv\nn: 2\np: x\n", "ERROR: Reading npeaks in ZLT file"},
        {zlt("zltt", "v", 2, 0, "1 2 3 4 5\n"),
         "ERROR: Reading numeric line #     2 in ZLT file: 2 points announced, 1 lines follow"},
        {zlt("zltt", "v", 2, 0, "1 2 3 4 5\nx\n"),
         "ERROR: Reading numeric line #     2 in ZLT file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Read e = read(file("e.zlt", c.text));
        EXPECT_EQ(e.status, -1);
        EXPECT_EQ(e.message, c.message);
    }
}

TEST_F(Prf_Reader, PairDistributions) {
    const fs::path pairs =
        file("x.pairs", "# List of generated pairs for given compound of formula: X\n"
                        "# Number of different kind of pairs:      2\n"
                        "# Number of distances for each kind:\n"
                        "       2 Ni-O\n       1 O-O\n"
                        "# Label      bi          bj           amp\n"
                        "Ni-O   1.0 2.0 3.0\n#   Num   Rij         fwhm        mult\n"
                        "   1   2.0850   0.01   6\n   2   3.6100   0.01   8\n"
                        "# Label      bi          bj           amp\n"
                        "O-O   1.0 2.0 3.0\n#   Num   Rij         fwhm        mult\n"
                        "   1   2.9500   0.01  12\n");
    const std::string text =
        "Title: Observed-Calculated PDF(r) for NiO\n"
        "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)\n"
        "Pairs file for phase 'NiO' : C:" +
        pairs.string() +
        "\nNPOINTS:      4\nLegend_X    Distance(Angstroms)\nLegend_Y      G(R)\n"
        "1.0 0.0123 0.001 0.02\n2.0 0.5 0.001 0.4\n3.0 -0.1 0.001 0.0\n";
    // The data end after 3 of 4 points: the lists keep the 3 read.
    const Read r = read(file("nio.prf", text));
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.pat.scattering_variable, "Distance");
    ASSERT_EQ(r.pat.npts, 3);
    EXPECT_EQ(r.pat.x.size(), 3u);
    EXPECT_FLOAT_EQ(r.pat.y[0], 12.3f);
    EXPECT_FLOAT_EQ(r.pat.y_min, -100.0f);
    EXPECT_FLOAT_EQ(r.pat.x_max, 3.0f);
    EXPECT_EQ(r.info.nphases, 1);
    ASSERT_EQ(r.info.nref, 3);
    EXPECT_EQ(r.info.label[0], " d=  2.0850 Ni-O mult=   6");
    EXPECT_EQ(r.info.label[2], " d=  2.9500 O-O mult=  12");
    EXPECT_EQ(r.info.hkl_code[2], 2);
    EXPECT_FLOAT_EQ(r.info.position[1], 3.61f);
    // A missing pair file adds nothing; no point line ':' fails quietly.
    const Read none = read(file("n.prf", "t\n# R \nPairs file for phase 'X' : C:\\data\\x.pairs\n"
                                         "NPOINTS: 1\na\nb\n1 2 3 4\n"));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.info.nref, 0);
    EXPECT_EQ(none.info.nphases, 1);
    const Read quiet = read(file("q.prf", "t\n# R \nNPOINTS 1\n"));
    EXPECT_EQ(quiet.status, -1);
    EXPECT_EQ(quiet.message, "");
}

} // namespace
