// Powdraw against kstr on the PbSO4 X-ray example: kstr refines a copy, a copy of its refined
// control file with one wavelength, the polarisation of a tube without monochromator, no
// asymmetry or zero and only the scale refined is run again, and the calculated pattern of its
// tabbed profile file less kstr's background is Powdraw's pattern of the refined model up to
// one scale. With Ilo 0, no absorption and Cthm 1 kstr's Lorentz-polarisation factor is
// (1 + cos^2(2theta))/(2 sin^2(theta) cos(theta)), Powdraw's X-ray weight up to a constant.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"
#include "tests/tools/powdraw/powdraw_test_support.h"

using namespace lkrn_powdraw;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> words(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;)
        w.push_back(t);
    return w;
}

std::string joined(const std::vector<std::string> &w) {
    std::string s;
    for (const std::string &t : w)
        s += " " + t;
    return s;
}

std::string zeros(std::size_t n) {
    return joined(std::vector<std::string>(n, "0.00"));
}

// The index of the first line starting with head (anywhere in it: inside).
std::size_t find_line(const std::vector<std::string> &l, const std::string &head,
                      bool inside = false) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (inside ? l[i].find(head) != std::string::npos : l[i].starts_with(head))
            return i;
    ADD_FAILURE() << "no line " << head;
    return l.size() - 1;
}

struct Refined_Model {
    std::array<float, 6> cell{};
    float lambda = 0, U = 0, V = 0, W = 0, X = 0, Y = 0, gausiz = 0;
    std::vector<std::vector<std::string>> atoms; // label, type, x, y, z, Biso, Occ
};

// Reads the refined model from lines and turns them into the scale-only control file.
Refined_Model scale_only(std::vector<std::string> &l) {
    Refined_Model m;
    std::size_t i = find_line(l, "!Ipr Ppl") + 1;
    auto w = words(l[i]);
    w[6] = "3"; // the tabbed profile file with its background column
    l[i] = joined(w);
    i = find_line(l, "! Lambda1  Lambda2") + 1;
    w = words(l[i]);
    m.lambda = std::stof(w[0]);
    w[1] = w[0];
    w[2] = "0.0";
    w[5] = "1.0";
    l[i] = joined(w);
    l[find_line(l, "!NCY") + 1] = " 5  0.10  1.00  1.00  1.00  1.00";
    l[find_line(l, "!Number of refined parameters", true)] =
        "       1    !Number of refined parameters";
    i = find_line(l, "!  Zero    Code") + 1;
    w = words(l[i]);
    w[0] = "0.0";
    w[1] = "0.0";
    l[i] = joined(w);
    i = find_line(l, "!   Background coefficients") + 2;
    l[i] = zeros(6);
    i = find_line(l, "!Nat Dis") + 1;
    const int nat = std::stoi(words(l[i])[0]);
    i = find_line(l, "!Atom   Typ") + 1;
    for (int a = 0; a < nat; ++a, i += 2) {
        w = words(l[i]);
        m.atoms.push_back({w.begin(), w.begin() + 7});
        l[i + 1] = zeros(5);
    }
    i = find_line(l, "!  Scale") + 2;
    l[i] = " 11.00" + zeros(5); // parameter 1
    i = find_line(l, "!       U         V") + 1;
    w = words(l[i]);
    m.U = std::stof(w[0]);
    m.V = std::stof(w[1]);
    m.W = std::stof(w[2]);
    m.X = std::stof(w[3]);
    m.Y = std::stof(w[4]);
    m.gausiz = std::stof(w[5]);
    l[i + 1] = zeros(7);
    i = find_line(l, "!     a          b") + 1;
    w = words(l[i]);
    for (int k = 0; k < 6; ++k)
        m.cell[k] = std::stof(w[k]);
    l[i + 1] = zeros(6);
    i = find_line(l, "!  Pref1") + 1;
    w = words(l[i]);
    w[6] = w[7] = "0.0";
    l[i] = joined(w);
    l[i + 1] = zeros(8);
    return m;
}

void write_lines(const fs::path &p, const std::vector<std::string> &l) {
    std::ofstream f(p);
    for (const std::string &s : l)
        f << s << "\n";
}

} // namespace

TEST_F(PowdrawTest, PatternOfTheRefinedPbSO4ModelIsKstrsCalculatedPattern) {
    const fs::path ex = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    for (const char *f : {"pbso4x.pcr", "PBSO4.XRA"})
        fs::copy_file(ex / f, f);
    auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> pcr = lines_of("pbso4x.pcr");
    const Refined_Model m = scale_only(pcr);
    write_lines("scale.pcr", pcr);
    r = lkrn_test::run_process(KSTR_PATH, {"scale"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;

    // kstr's calculated pattern less its background, and its reflections (K 1 only).
    std::vector<double> tt, yk;
    std::vector<double> kstr_pos;
    for (const std::string &line : lines_of("scale.prf")) {
        std::vector<std::string> c;
        std::stringstream in(line);
        for (std::string t; std::getline(in, t, '\t');)
            c.push_back(t);
        if (c.size() < 5)
            continue;
        char *end = nullptr;
        const double x = std::strtod(c[0].c_str(), &end);
        if (end == c[0].c_str() || *end != '\0') // the column heads
            continue;
        if (words(c[1]).empty()) {
            // A reflection: position, blanks, (hkl), then its wavelength 1 or 2 last.
            if (c.size() >= 8 && words(c.back()).back() == "1")
                kstr_pos.push_back(x);
        } else if (x < 159.99) {
            tt.push_back(x);
            yk.push_back(std::stod(c[2]) - std::stod(c[4]));
        }
    }
    ASSERT_GT(tt.size(), 5000u);

    // Powdraw's input from the refined model (a key is the first seven characters of a line).
    constexpr double to_deg = 57.29578;
    std::ofstream lkf("pbso4x.lkf");
    lkf << "Title  PbSO4 refined by kstr\nCell";
    for (float v : m.cell)
        lkf << " " << v;
    lkf << "\nSpgr P n m a\nJobtype   X-rays\nLambda " << m.lambda << "\nUVWX    " << m.U << " "
        << m.V << " " << m.W << " " << m.X << "\nPattern 10.0 0.025 160.0\nBackgd 0.0\n"
        << "Size_LG " << (m.Y == 0 ? 1e8 : m.lambda * to_deg / m.Y) << " "
        << (m.gausiz == 0 ? 1e8 : m.lambda * to_deg / std::sqrt(m.gausiz)) << "\n";
    for (const auto &a : m.atoms)
        lkf << "Atom " << a[0] << " " << a[1] << " " << a[2] << " " << a[3] << " " << a[4] << " "
            << a[5] << " " << a[6] << "\n";
    lkf.close();
    read_input("pbso4x.lkf");
    ASSERT_EQ(State.state, 0);
    EXPECT_EQ(State.cond.job, 0);
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
    const auto &pat = Work.pattern;
    ASSERT_EQ(pat.npts, 6001);

    // One scale by least squares, then every point within 1 % of the strongest peak.
    std::vector<double> yp(tt.size());
    double num = 0, den = 0, ymax = 0;
    for (std::size_t i = 0; i < tt.size(); ++i) {
        const int k = static_cast<int>(std::lround((tt[i] - 10.0) / 0.025));
        ASSERT_NEAR(pat.x[k], tt[i], 1e-3);
        yp[i] = pat.calculated[k];
        num += yk[i] * yp[i];
        den += yp[i] * yp[i];
        ymax = std::max(ymax, yk[i]);
    }
    const double s = num / den;
    double worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < tt.size(); ++i)
        if (std::fabs(yk[i] - s * yp[i]) > worst) {
            worst = std::fabs(yk[i] - s * yp[i]);
            at = i;
        }
    EXPECT_LT(worst, 0.01 * ymax) << "at 2theta " << tt[at];

    // Every reflection of kstr at Powdraw's position (kstr prints four decimals).
    std::vector<double> mine;
    for (int k = 0; k < Work.reflections.NRef; ++k) {
        const double p = 2.0 * std::asin(Work.reflections.Ref[k].S * m.lambda) * to_deg;
        if (p <= 160.0)
            mine.push_back(p);
    }
    std::sort(mine.begin(), mine.end());
    std::size_t inside = 0;
    for (double p : kstr_pos) {
        if (p > 160.0)
            continue;
        ++inside;
        const auto it = std::lower_bound(mine.begin(), mine.end(), p);
        double d = 1e9;
        if (it != mine.end())
            d = *it - p;
        if (it != mine.begin())
            d = std::min(std::fabs(d), p - *std::prev(it));
        EXPECT_LT(std::fabs(d), 0.001) << "kstr reflection at " << p;
    }
    EXPECT_GT(inside, 300u);
    EXPECT_EQ(mine.size(), inside);
}

// The pattern file is read whole by the plotter (its free format) and by kstr (INSTRM=0),
// which count the points from the header's first angle, step and last angle: whatever the
// maximum asked, on the grid or a fraction of a step past it, both read the points written,
// Powdraw's floor((max - min)/step + 1.02), at the angles and with the counts written.
TEST_F(PowdrawTest, PatternFileReadsWholeWhereverTheMaximumFalls) {
    const fs::path ex = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    std::string pcr = lkrn_test::read_file(ex / "pbso4x.pcr");
    for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\nPBSO4.XRA\n", "\nabc_powdraw.dat\n"},
             {"   1   0   0   0   1  12   0", "   1   0   0   0   1   0   0"},
             {"\n 20  0.10", "\n  1  0.10"}}) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    lkrn_test::write_file(dir / "run.pcr", pcr);
    struct Case {
        float min, step, max;
    } const cases[] = {
        {20.0f, 0.1f, 30.0f},    {20.0f, 0.1f, 30.03f},  {20.0f, 0.1f, 30.05f},
        {20.0f, 0.1f, 30.07f},   {15.0f, 0.02f, 60.0f},  {15.0f, 0.02f, 59.999f},
        {10.0f, 0.025f, 80.02f}, {5.0f, 0.05f, 120.03f},
    };
    ASSERT_TRUE(Write_Template_LKF_File("abc.lkf"));
    for (const Case &c : cases) {
        Read_Powder_LKF();
        State.cond.Thmin = c.min;
        State.cond.step = c.step;
        State.cond.Thmax = c.max;
        State.cond.Smax = max_sin_theta_over_lambda(State.cond);
        State.output_file = "abc_powdraw.dat";
        Calculate_Powder_Pattern();
        ASSERT_EQ(State.state, 0);
        const auto n = static_cast<std::size_t>(
            std::floor((static_cast<double>(c.max) - c.min) / c.step + 1.02));
        const std::string what = std::to_string(c.min) + " " + std::to_string(c.max);
        std::vector<double> written;
        {
            std::ifstream in(dir / "abc_powdraw.dat");
            std::string l;
            std::getline(in, l);
            std::getline(in, l);
            for (double v; in >> v;)
                written.push_back(v);
        }
        ASSERT_EQ(written.size(), n) << what;

        lkrn_patterns::Diffraction_Pattern p;
        lkrn_patterns::Read_Pattern((dir / "abc_powdraw.dat").string(), p, "FreeFormat");
        ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << what << lkrn_patterns::ERR_Patterns_Mess;
        ASSERT_EQ(static_cast<std::size_t>(p.npts), n) << what;
        for (std::size_t i = 0; i < n; i += n - 1) {
            EXPECT_NEAR(p.x[i], c.min + static_cast<double>(i) * c.step, 1e-3) << what;
            EXPECT_NEAR(p.y[i], written[i], 1e-3 * std::max(1.0, written[i])) << what;
        }

        const auto r = lkrn_test::run_process(KSTR_PATH, {"run"}, dir);
        const std::string out = lkrn_test::read_file(dir / "run.out");
        const std::size_t at = out.find("No. of points:");
        ASSERT_NE(at, std::string::npos) << what << r.out;
        EXPECT_EQ(std::stoul(out.substr(at + 14)), n) << what;
        const std::size_t last = out.find("2Thmax:");
        ASSERT_NE(last, std::string::npos) << what;
        EXPECT_NEAR(std::stod(out.substr(last + 7)), c.min + static_cast<double>(n - 1) * c.step,
                    1e-3)
            << what;
    }
}
