// The measured NaCl list (8578 reflections, Fm-3m) through the whole program: counts and
// agreement factors against numpy and cctbx, every average against numpy's weighted means,
// one scale against the SHELXL Fo^2, the free-format and re-indexed runs, and the scale item.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "library/runtime/fixed_text.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;

using Key = std::array<int, 3>;

// The class of a reflection in m-3m: its absolute indices, largest first.
Key cubic_class(int h, int k, int l) {
    Key c{std::abs(h), std::abs(k), std::abs(l)};
    std::sort(c.begin(), c.end(), std::greater<>());
    return c;
}

struct Reference {
    std::map<std::string, double> value;
    std::map<Key, std::array<double, 3>> group; // count, mean, sigma
};

Reference reference() {
    Reference r;
    std::ifstream in(data("siftora/nacl_reference.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string first;
        s >> first;
        if (std::isalpha(static_cast<unsigned char>(first[0]))) {
            s >> r.value[first];
            continue;
        }
        int h = std::stoi(first), k, l;
        double n, m, sg;
        s >> k >> l >> n >> m >> sg;
        r.group[cubic_class(h, k, l)] = {n, m, sg};
    }
    return r;
}

struct Int_Line {
    Key h;
    double inten, sigma;
    int code;
    float key;
};

std::vector<Int_Line> int_lines(const std::vector<std::string> &l) {
    std::vector<Int_Line> out;
    for (std::size_t i = 3; i < l.size(); ++i) {
        const std::string &s = l[i];
        out.push_back(
            {{std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 4)), std::stoi(s.substr(8, 4))},
             std::stod(s.substr(12, 14)),
             std::stod(s.substr(26, 14)),
             std::stoi(s.substr(40, 5)),
             std::stof(s.substr(45, 8))});
    }
    return out;
}

std::string summary_value(const std::string &out, const std::string &label) {
    const std::size_t at = out.find(label);
    if (at == std::string::npos)
        return "missing";
    const std::size_t end = out.find('\n', at);
    return std::string(lkrn_text::trim(out.substr(at + label.size(), end - at - label.size())));
}

class Nacl : public ::testing::Test {
protected:
    Run_Dir dir;
    void SetUp() override { dir.copy(data("single_crystal/NaCl.hkl"), "NaCl.hkl"); }
    lkrn_test::Process_Result run(const std::string &kind_and_more,
                                  const std::string &input = "NaCl.hkl") {
        return dir.red(red_head(input, Nacl_Items + kind_and_more));
    }
};

TEST_F(Nacl, CountsAndAgreementFactorsAgreeWithNumpyAndCctbx) {
    const auto r = run("HKL_T 0\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const Reference ref = reference();
    // The figures are printed with two decimals; the reference has four.
    auto two = [](double v) {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(2);
        s << v;
        return s.str();
    };
    EXPECT_EQ(summary_value(r.out, " => Number of reflections read               : "), "8578");
    EXPECT_EQ(summary_value(r.out, " => Number of valid independent   reflections: "), "111");
    EXPECT_EQ(summary_value(r.out, " => Number of obs. with equival.  reflections: "), "8578");
    EXPECT_EQ(summary_value(r.out, " => Number of rejected (absences) reflections: "), "0");
    EXPECT_EQ(summary_value(r.out, " => R-internal for equivalent reflections (%): "),
              two(ref.value.at("r_internal")));
    EXPECT_NEAR(ref.value.at("r_internal"), 100 * ref.value.at("cctbx_r_int"), 1e-3);
    EXPECT_EQ(summary_value(r.out, " => R-weighted for equivalent reflections (%): "),
              two(ref.value.at("r_weighted")));
    // The mean of the averages, not the sum of every member over the group count.
    EXPECT_EQ(summary_value(r.out, " => Average Intensity of reflections         : "),
              two(ref.value.at("average_intensity")));
    EXPECT_EQ(summary_value(r.out, " => Average sigma for equivalent reflections : "),
              two(ref.value.at("average_sigma")));
    EXPECT_EQ(ref.value.at("independent"), 111);
    // The listing holds the same summary.
    EXPECT_TRUE(contains(dir.text("out.out"),
                         " => Number of valid independent   reflections:        111\n"));
    EXPECT_EQ(dir.text("out.rej"), "");
}

// A scale of 1000 takes the measured intensities to 10^9: each intensity and sigma of the
// listing, observed or averaged, keeps its 12 columns and a blank before it (they were
// asterisks, or a sigma of 10^7 ran into its intensity) and reads back as 1000 times the
// unscaled one; the average intensity keeps its figures (it was asterisks).
TEST_F(Nacl, LargeScaleKeepsEachIntensityApart) {
    ASSERT_EQ(run("HKL_T 0\n").status, 0);
    const auto plain = dir.file("out.out");
    const auto r = run("HKL_T 0\nSCALE 1000\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto scaled = dir.file("out.out");
    // The observation lines and the lines of their averages.
    const auto rows = [](const std::vector<std::string> &listing) {
        std::vector<std::string> out;
        for (const std::string &l : listing) {
            const bool observed = l.size() >= 62 &&
                                  std::isdigit(static_cast<unsigned char>(l[7])) &&
                                  l.substr(20, 18) == std::string(18, ' ');
            const bool averaged = l.rfind("   =>   ", 0) == 0 && l.size() >= 62 &&
                                  std::isdigit(static_cast<unsigned char>(l[19]));
            if (observed || averaged)
                out.push_back(l);
        }
        return out;
    };
    const auto p_rows = rows(plain), s_rows = rows(scaled);
    ASSERT_EQ(p_rows.size(), 8578u + 111u);
    ASSERT_EQ(s_rows.size(), p_rows.size());
    for (std::size_t i = 0; i < p_rows.size(); ++i) {
        const std::string &p = p_rows[i], &s = s_rows[i];
        ASSERT_EQ(s.find('*'), std::string::npos) << s;
        for (const std::size_t at : {38u, 50u}) {
            ASSERT_EQ(s[at], ' ') << s;
            const double v = std::stod(p.substr(at, 12)), w = std::stod(s.substr(at, 12));
            EXPECT_NEAR(w, 1000 * v, 1e-6 * std::fabs(w) + 1) << s;
        }
    }
    const double average =
        std::stod(summary_value(r.out, " => Average Intensity of reflections         : "));
    EXPECT_NEAR(average, 1000 * reference().value.at("average_intensity"), 1e-6 * average);
}

TEST_F(Nacl, EveryAverageMatchesNumpyAndOneScaleFitsTheShelxlFo2) {
    ASSERT_EQ(run("HKL_T 0\n").status, 0);
    const auto l = dir.file("out.int");
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], lkrn_text::fit("TITLE test", 132));
    EXPECT_EQ(l[1], "(3i4,2F14.4,i5,4f8.2)");
    EXPECT_EQ(l[2], "  0.71073   0   0");
    const auto rows = int_lines(l);
    ASSERT_EQ(rows.size(), 111u);
    const Reference ref = reference();

    std::map<Key, double> fo2;
    std::ifstream fcf(data("single_crystal/NaCl.fcf"));
    for (std::string line; std::getline(fcf, line);) {
        std::istringstream s(line);
        int h, k, ll;
        double fc, fo, sg;
        if (s >> h >> k >> ll >> fc >> fo >> sg)
            fo2[cubic_class(h, k, ll)] = fo;
    }
    ASSERT_EQ(fo2.size(), 111u);

    std::vector<double> ratio;
    std::map<Key, int> seen;
    float last_key = 0.0f;
    for (const Int_Line &x : rows) {
        // The asymmetric unit of m-3m: h >= k >= l >= 0.
        EXPECT_TRUE(x.h[0] >= x.h[1] && x.h[1] >= x.h[2] && x.h[2] >= 0)
            << x.h[0] << " " << x.h[1] << " " << x.h[2];
        const Key c = cubic_class(x.h[0], x.h[1], x.h[2]);
        EXPECT_EQ(++seen[c], 1);
        ASSERT_TRUE(ref.group.count(c));
        const auto &g = ref.group.at(c);
        EXPECT_NEAR(x.inten, g[1], 2e-6 * g[1] + 1e-3);
        EXPECT_NEAR(x.sigma, g[2], 2e-5 * g[2] + 1e-3);
        EXPECT_EQ(x.code, 1);
        EXPECT_GE(x.key, last_key);
        last_key = x.key;
        ratio.push_back(x.inten / fo2.at(c));
    }
    double mean = 0.0;
    for (double v : ratio)
        mean += v;
    mean /= ratio.size();
    EXPECT_NEAR(mean, 143.4, 0.5);
    double rms = 0.0;
    for (double v : ratio) {
        EXPECT_NEAR(v / mean, 1.0, 0.05);
        rms += (v / mean - 1) * (v / mean - 1);
    }
    // About 1 % rms: the spread of the averages about one scale.
    EXPECT_NEAR(std::sqrt(rms / ratio.size()), 0.010, 0.0005);
}

// In F -4 3 m without Friedel's law the measured Friedel mates stay apart: cctbx's merge with
// the anomalous flag gives 195 classes, and each keeps an index of its own in the .int file.
TEST_F(Nacl, FriedelMatesOfAnAcentricGroupKeepTheirOwnIndices) {
    const auto r =
        dir.red(red_head("NaCl.hkl", "CELL 5.641087 5.641087 5.641087 90 90 90\nWAVE 0.71073\n"
                                     "SPGR F -4 3 m\nHKL_T 0\nNFRDL\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(summary_value(r.out, " => Number of valid independent   reflections: "), "195");
    const auto rows = int_lines(dir.file("out.int"));
    ASSERT_EQ(rows.size(), 195u);
    std::set<Key> indices;
    int negative = 0;
    for (const Int_Line &x : rows) {
        indices.insert(x.h);
        negative += x.h[0] < 0;
    }
    EXPECT_EQ(indices.size(), 195u);
    // 111 classes of m-3m, 84 of them split into a reflection and its mate.
    EXPECT_EQ(negative, 84);
}

TEST_F(Nacl, FreeFormatGivesTheSameIntFile) {
    ASSERT_EQ(run("HKL_T 0\n").status, 0);
    const std::string fixed = dir.text("out.int");
    dir.copy(data("siftora/NaCl_free.hkl"), "free.hkl");
    ASSERT_EQ(run("HKL_T 1\n", "free.hkl").status, 0);
    EXPECT_EQ(dir.text("out.int"), fixed);
}

TEST_F(Nacl, TransformationReindexesEveryReflection) {
    const auto r = run("HKL_T 0\nTRANSF 0 1 0 1 0 0 0 0 -1\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(summary_value(r.out, " => Number of valid independent   reflections: "), "111");
    EXPECT_EQ(summary_value(r.out, " => Number of obs. with equival.  reflections: "), "8578");
    const auto out = dir.file("out.out");
    EXPECT_TRUE(has_line(out, " => Input indices trasformed with matrix: "));
    EXPECT_TRUE(has_line(out, "         (Hnew)     (   0.00   1.00   0.00 )   (Hold)"));
    EXPECT_TRUE(has_line(out, "         (Knew)  =  (   1.00   0.00   0.00 )   (Kold)"));
    EXPECT_TRUE(has_line(out, "         (Lnew)     (   0.00   0.00  -1.00 )   (Lold)"));
    EXPECT_TRUE(has_line(
        out, "    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE"));
    // Every observation line of the listing against numpy's new = M old, its intensity
    // within the three decimals of the listing.
    std::map<Key, std::vector<double>> listed, expected;
    int n_listed = 0;
    for (const std::string &s : out)
        if (s.size() == 84 && s.compare(20, 18, std::string(18, ' ')) == 0) {
            listed[{std::stoi(s.substr(8, 4)), std::stoi(s.substr(12, 4)),
                    std::stoi(s.substr(16, 4))}]
                .push_back(std::stod(s.substr(38, 12)));
            ++n_listed;
        }
    std::ifstream in(data("siftora/nacl_transformed.txt"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        int h, k, l;
        double i;
        s >> h >> k >> l >> i;
        expected[{h, k, l}].push_back(i);
    }
    EXPECT_EQ(n_listed, 8578);
    ASSERT_EQ(listed.size(), expected.size());
    for (auto &[h, v] : expected) {
        auto &w = listed[h];
        ASSERT_EQ(w.size(), v.size()) << h[0] << " " << h[1] << " " << h[2];
        std::sort(v.begin(), v.end());
        std::sort(w.begin(), w.end());
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_NEAR(w[i], v[i], 6e-4 + 1e-7 * v[i]);
    }
}

TEST_F(Nacl, ScaleDoublesIntensitiesAndSigmas) {
    ASSERT_EQ(run("HKL_T 0\n").status, 0);
    const auto plain = int_lines(dir.file("out.int"));
    const auto r = run("HKL_T 0\nSCALE 2\n");
    ASSERT_EQ(r.status, 0);
    const auto scaled = int_lines(dir.file("out.int"));
    ASSERT_EQ(plain.size(), scaled.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].h, scaled[i].h);
        EXPECT_NEAR(scaled[i].inten, 2 * plain[i].inten, 2e-4 + 1e-7 * plain[i].inten);
        EXPECT_NEAR(scaled[i].sigma, 2 * plain[i].sigma, 2e-4 + 1e-7 * plain[i].sigma);
    }
    EXPECT_TRUE(
        has_line(dir.file("out.out"),
                 " => A scale factor   2.0000 has been applied to intensities and sigmas "));
}

} // namespace
