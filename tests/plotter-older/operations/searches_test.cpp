// The automatic background and peak searches: the background rule on fixtures and on the
// real LaB6 Cu Kalpha scan (numpy re-computation), the peak detector and its filters on
// hand-made derivatives, and the whole search against scipy's find_peaks.
#include "plotter-older/operations/searches.h"

#include <unistd.h>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "plotter-older/core/math.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace fs = std::filesystem;
using lkrn_test_support::Curvista_Seam_Stub;
using lkrn_test_support::Operations;

// Numbers read from search_refs.txt. A grid row holds x and y, a background row holds position,
// height and a flag, and an sgrid row holds x, y, first derivative and second derivative.
struct Refs {
    std::vector<std::vector<double>> grid, background, sgrid;
    std::vector<double> reject, maximum, ka1, ka2;
    double shoulder = 0;
};
// Parses the reference file on the first call and returns the same object afterwards. A line is a
// key followed by numbers; a line with another key is skipped. The keys that store v[0] need at
// least one number on their line.
const Refs &search_refs() {
    static const Refs r = [] {
        Refs o;
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/search_refs.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            std::vector<double> v;
            // Reading stops at the first token that is not a number, so the length of v is the
            // number of columns found.
            for (double d; s >> d;)
                v.push_back(d);
            if (key == "grid")
                o.grid.push_back(v);
            else if (key == "background")
                o.background.push_back(v);
            else if (key == "sgrid")
                o.sgrid.push_back(v);
            else if (key == "reject")
                o.reject.push_back(v[0]);
            else if (key == "maximum")
                o.maximum.push_back(v[0]);
            else if (key == "ka1")
                o.ka1.push_back(v[0]);
            else if (key == "ka2")
                o.ka2.push_back(v[0]);
            else if (key == "shoulder")
                o.shoulder = v[0];
        }
        return o;
    }();
    return r;
}

// Returns the lines without their line ends. A file that cannot be opened gives an empty vector,
// just like an empty file, so check the size before indexing.
std::vector<std::string> search_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Fixture for searches that work on global state: it resets the parameters, moves into the test's
// own directory and frees the shared arrays afterwards, so that one test's settings do not reach
// the next.
class Searches : public Operations {
public:
    // Working directory before the test, put back in TearDown.
    std::string here;
    void SetUp() override {
        Operations::SetUp();
        here = fs::current_path().string();
        // The searches write background.xy and peak.aps under relative names, and the tests read
        // them back the same way, so the directory has to change before any search runs.
        fs::current_path(root);
        op::peaks_search_mode = op::background_search_mode = false;
        // The plot's side of the search, which these tests do not look at.
        op::search_link() = {};
        // Empty bodies let a search call these without a plot. MoreThanHundredPeaksGetNoFitJob
        // swaps two of them for recorders.
        op::Search_Link &s = op::search_link();
        s.set_fit_job = [](const op::Search_Fit_Job &) {};
        s.disable_profile_fitting = [] {};
        s.write_peaks_window = s.write_background_window = [](int) {};
        op::peaks_window() = 0;
        op::search_fit_job = {};
        // Several tests change these globals (threshold 0, no smoothing, d-spacing axis, doublet
        // kinds) and do not put them back; they rely on this reset.
        cp::peak_threshold = 0.02f;
        cp::shoulder_threshold = 2.0f;
        cp::background_threshold = 0.05f;
        cp::smoothing_iterations = 3;
        cp::searched_peak_kind = 1;
        cp::kestrand_prf_read = false;
        cp::x_space = 1;
        // Shows up in the full name of a result pattern ("/data/peak.aps"), although the file
        // itself lands in the current directory.
        cp::working_directory = "/data/";
    }
    void TearDown() override {
        fs::current_path(here);
        // Drops callbacks that may hold references to a finished test's local variables.
        op::search_link() = {};
        // Later tests check whether background_X is allocated after a search, so nothing may be
        // left over from an earlier one.
        for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic,
                        &cp::background_X, &cp::background_Y})
            a->free();
        Operations::TearDown();
    }
    // Loads the LaB6 scan as a new pattern and returns its number. Blank lines and lines starting
    // with '!' are skipped, and columns after the second are ignored. The window is set to 20-80,
    // which a test can narrow afterwards.
    int add_lab6() {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/lab6_20_80.xye");
        std::vector<float> x, y;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '!')
                continue;
            std::istringstream s(line);
            float a = 0, b = 0;
            s >> a >> b;
            x.push_back(a);
            y.push_back(b);
        }
        const int k = add(x, y, {}, "NIST660CBI.xye");
        // This number comes back in the "! Format:" header line of background.xy.
        cp::data_file(k).format_number = 1;
        cp::x_min_user = 20.0f;
        cp::x_max_user = 80.0f;
        return k;
    }
    // Peaks: the store's lists (position, intensity, background) of n entries.
    void peaks(std::initializer_list<std::array<float, 3>> list) {
        const int n = static_cast<int>(list.size());
        cp::position_pic.allocate(n);
        cp::intensite_pic.allocate(n);
        cp::background_pic.allocate(n);
        int i = 0;
        for (const auto &p : list) {
            // The store counts from 1, so the index moves before the first write.
            ++i;
            cp::position_pic(i) = p[0];
            cp::intensite_pic(i) = p[1];
            cp::background_pic(i) = p[2];
        }
    }
    // Copies as many positions as the last pattern has points. This is meaningful only after a
    // successful peak search, when the last pattern is the peaks pattern.
    std::vector<float> found() const {
        return {cp::position_pic.all().begin(),
                cp::position_pic.all().begin() + cp::nombre_de_points(cp::NPAT)};
    }
    // Returns the first box with this title, or null. The pointer refers into stub.boxes, so use
    // it before that list is cleared or grows.
    const Curvista_Seam_Stub::Box *box_titled(std::string_view title) const {
        for (const auto &b : stub.boxes)
            if (b.title == title)
                return &b;
        return nullptr;
    }
};

constexpr std::string_view Not_Enough =
    "! Not enough data points to determine correctly background points !\n"
    "   ==> Increase number of data points or change the background threshold";

// ---- Background points -----------------------------------------------------------------------

TEST_F(Searches, TooFewBackgroundPointsGiveTheMessageOfTheMode) {
    struct Case {
        const char *what;
        int n;
        bool straight, peak_mode;
        float threshold;
        const char *caption;
    };
    // The caption depends on the mode flag alone; the text is the same for all three cases. For 3
    // points the segment count is the integer part of sqrt(3), which is 1.
    const Case cases[] = {
        {"straight profile", 400, true, false, 0.05f,
         "Curvista message: Background points search procedure"},
        {"threshold 0", 400, false, true, 0.0f, "Curvista message: Peak search procedure:"},
        {"3 points, one segment", 3, false, false, 0.05f,
         "Curvista message: Background points search procedure"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stub.boxes.clear();
        // Starts the numbering again, so each case's profile is pattern 1 and the later check on
        // NPAT shows that no result pattern was added.
        cp::NPAT = 0;
        std::vector<float> x, y;
        for (int i = 0; i < c.n; ++i) {
            x.push_back(10.0f + 0.01f * static_cast<float>(i));
            // The Gaussian sits at 12.0, inside the 10.00-13.99 range of 400 points. With 3 points
            // x ends at 10.02, so its contribution vanishes and the profile is flat.
            const float d = x.back() - 12.0f;
            y.push_back(c.straight ? 100.0f + 2.0f * x.back()
                                   : 100.0f + 1000.0f * std::exp(-d * d / 0.01f));
        }
        add(x, y);
        cp::x_min_user = 0;
        cp::x_max_user = 100;
        cp::background_threshold = c.threshold;
        // automatic_search is called directly here, so the test has to set the mode flag itself,
        // exactly one of the two.
        op::peaks_search_mode = c.peak_mode;
        op::background_search_mode = !c.peak_mode;
        op::automatic_search();
        ASSERT_EQ(stub.boxes.size(), 1u);
        EXPECT_EQ(stub.boxes[0].text, Not_Enough);
        EXPECT_EQ(stub.boxes[0].title, c.caption);
        // A search that gives up must clear both flags, or the program would stay in search mode
        // without a result.
        EXPECT_FALSE(op::peaks_search_mode || op::background_search_mode);
        EXPECT_EQ(cp::NPAT, 1);
        EXPECT_FALSE(fs::exists("background.xy"));
    }
}

TEST_F(Searches, ThousandPointsMakeThirtyOneSegments) {
    std::vector<float> x(1000), y(1000), d1(1998, 0.0f);
    for (int i = 0; i < 1000; ++i) {
        x[i] = static_cast<float>(i);
        // Neighbouring values always differ, so a mean taken around the wrong point would not
        // match below.
        y[i] = static_cast<float>((i * 37) % 101);
    }
    d1[1000] = 1.0f; // the scale; everything else is flat
    cp::background_X.allocate(31);
    cp::background_Y.allocate(31);
    // The segment count is the integer part of the square root: sqrt(1000) = 31.6 gives 31.
    int nb = static_cast<int>(std::sqrt(1000.0));
    ASSERT_EQ(nb, 31);
    op::recherche_du_bruit_de_fond(x, y, 1000, d1, 1998, nb);
    EXPECT_EQ(nb, 31);
    EXPECT_TRUE(stub.boxes.empty());
    for (int k = 1; k <= 31; ++k) {
        // x equals the 0-based index, so j is the 1-based number of the chosen point. For X = 40,
        // j = 41 and the mean covers y[39], y[40] and y[41]: the point and its two neighbours.
        const int j = static_cast<int>(cp::background_X(k)) + 1;
        EXPECT_FLOAT_EQ(cp::background_Y(k), (y[j - 2] + y[j - 1] + y[j]) * 0.33333334f);
    }
}

TEST_F(Searches, Lab6BackgroundEqualsNumpyRule) {
    add_lab6();
    op::search_command(false);
    ASSERT_TRUE(op::background_search_mode);
    const Refs &r = search_refs();
    std::vector<std::vector<double>> expected;
    // Only reference rows whose flag is 0 are required to appear in the result.
    for (const auto &b : r.background)
        if (b[2] == 0)
            expected.push_back(b);
    const int nb = cp::nombre_de_points(cp::NPAT);
    std::vector<float> xs(cp::background_X.all().begin(), cp::background_X.all().begin() + nb);
    for (const auto &b : expected) {
        const auto it =
            std::find_if(xs.begin(), xs.end(), [&](float v) { return std::abs(v - b[0]) < 1e-4; });
        // Must stop the test on a miss, because the iterator is turned into an index right after.
        ASSERT_NE(it, xs.end()) << b[0];
        const int i = static_cast<int>(it - xs.begin()) + 1;
        EXPECT_NEAR(cp::background_Y(i), b[1], 1e-6 * b[1]);
    }
    // Positions that the rule has to refuse may not appear among the points found.
    for (double x : r.reject)
        EXPECT_TRUE(
            std::none_of(xs.begin(), xs.end(), [&](float v) { return std::abs(v - x) < 1e-4; }));
    // The scan has 4569 points, and sqrt(4569) = 67.6 gives 67 segments with at most one
    // background point each.
    EXPECT_LE(nb, 67);
    // The result pattern and the file.
    const int k = cp::NPAT;
    EXPECT_EQ(k, 2);
    EXPECT_EQ(cp::data_file(k).name, "background");
    EXPECT_TRUE(cp::set_pattern(k) == (cp::pattern_features{32768, 5, 3.0f, 1, 1}));
    const auto lines = search_lines("background.xy");
    // Three header lines, then one line for each background point.
    ASSERT_EQ(static_cast<int>(lines.size()), nb + 3);
    EXPECT_EQ(lines[0], "! Data file: " + cp::data_file(1).full_name);
    EXPECT_EQ(lines[1], "! Format:       1");
    EXPECT_EQ(lines[2], "! position      background_value");
    EXPECT_EQ(lines[3],
              lkrn_runtime::write_fmt("(2F15.5)", {cp::background_X(1), cp::background_Y(1)}));
}

// ---- Peak detection ------------------------------------------------------------------------

TEST_F(Searches, DetectorFindsZeroCrossingsAndShoulders) {
    // A straight crossing between 10.0 and 10.1 on a ten-point grid.
    std::vector<float> x, y, d1, d2(10, 0.0f);
    for (int i = 0; i < 10; ++i) {
        x.push_back(9.7f + 0.1f * static_cast<float>(i));
        y.push_back(100.0f + static_cast<float>(i));
    }
    // The derivative goes from 2.0 at x = 10.0 to -2.0 at 10.1, so linear interpolation puts the
    // zero halfway, at 10.05. The intensity is interpolated the same way between 103 and 104,
    // giving 103.5. The second derivative is zero throughout, so no shoulder can add a peak.
    d1 = {0.5f, 1.0f, 1.5f, 2.0f, -2.0f, -1.0f, -0.5f, -0.2f, -0.1f, -0.05f};
    cp::position_pic.allocate(10);
    cp::intensite_pic.allocate(10);
    int n = 0;
    op::new_recherche_de_pics(x, y, d1, d2, 10, n, 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(cp::position_pic(1), 10.05f, 1e-5);
    EXPECT_NEAR(cp::intensite_pic(1), 103.5f, 1e-4);

    // The rising walk stops at grid point 2: R = D1(2) = 5.
    d1 = {9.0f, 5.0f, -1.0f, -0.5f, 0.1f, -0.1f, -0.2f, -0.5f, -1.0f, -0.3f};
    cp::peak_threshold = 0.0f;
    // The small crossing has A = 0.1 - (-1.0) = 1.1, the large one 5 - (-1) = 6 (it would be
    // 10 if the walk took grid point 1, and the small one would pass at 0.18 then too).
    for (float t : {0.0f, 0.18f, 0.19f}) {
        cp::peak_threshold = t;
        // The detector starts its count afresh: n still holds the previous result on entry, and
        // the expected values are not sums.
        op::new_recherche_de_pics(x, y, d1, d2, 10, n, 0);
        // The small crossing is measured against the largest one: 1.1 / 6 = 0.183. It therefore
        // passes at 0.18 and is dropped at 0.19, while the large one always stays.
        EXPECT_EQ(n, t < 0.185f ? 2 : 1) << t;
    }
}

TEST_F(Searches, FallingShoulderAtTheSecondDerivativeMinimum) {
    const Refs &r = search_refs();
    std::vector<float> x, y, d1, d2;
    for (const auto &g : r.sgrid) {
        x.push_back(static_cast<float>(g[0]));
        y.push_back(static_cast<float>(g[1]));
        d1.push_back(static_cast<float>(g[2]));
        d2.push_back(static_cast<float>(g[3]));
    }
    const int m = static_cast<int>(x.size());
    // Background points in the flat tails set the noise level.
    cp::background_X.allocate(2);
    // Allocated along with the positions but not filled; this test supplies positions only.
    cp::background_Y.allocate(2);
    cp::background_X(1) = 9.1f;
    cp::background_X(2) = 10.9f;
    cp::position_pic.allocate(m);
    // One slot per grid point is more than the detector can need here.
    cp::intensite_pic.allocate(m);
    int n = 0;
    op::new_recherche_de_pics(x, y, d1, d2, m, n, 2);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(cp::position_pic(1), 10.0f, 2e-3);
    // The shoulder has no zero crossing of its own, so its position comes from the second
    // derivative; the main peak at 10.0 comes first in the list.
    EXPECT_NEAR(cp::position_pic(2), r.shoulder, 1e-5);
}

TEST_F(Searches, IntensityCheckDropsNegativeBackgroundsAndPeaksAtTheLevel) {
    std::vector<float> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(10.0f + 0.01f * static_cast<float>(i));
        y.push_back(200.0f);
    }
    // Peak 2 sits where a profile point equals (1 + 0.02) x 196.07843 (level of 200).
    y[25] = 102.0f;
    peaks({{10.05f, 200.0f, -1.0f}, {10.20f, 200.0f, 100.0f}, {10.25f, 200.0f, 100.0f}});
    int n = 3;
    op::verif_intensite(x, y, 40, n);
    // n goes in as 3 and comes back as the number kept. The survivor moves to the front of the
    // list, so 10.20 is now entry 1.
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(cp::position_pic(1), 10.20f);
    const auto &w = stub.window_lines[op::peaks_window()];
    // Only the negative background is reported, after a blank line; the peak dropped at the level
    // leaves no message.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], "");
    EXPECT_EQ(w[1], "  X=        10.05000 :   >> negative background value !");
}

TEST_F(Searches, BackgroundUnderPeaksIsTheSplineRightOfTheFirstPoint) {
    cp::background_X.allocate(3);
    cp::background_Y.allocate(3);
    const float bx[3] = {10.1f, 10.5f, 11.0f}, by[3] = {100.0f, 120.0f, 130.0f};
    for (int i = 1; i <= 3; ++i) {
        cp::background_X(i) = bx[i - 1];
        cp::background_Y(i) = by[i - 1];
    }
    peaks({{9.9f, 0, 0}, {10.1f, 0, 0}, {10.5f, 0, 0}, {11.5f, 0, 0}});
    op::bruit_de_fond_pic(4, 3);
    // A peak at or left of the first background point gets -1, which verif_intensite later treats
    // as a negative background and drops. The second peak, exactly on 10.1, shows that the limit
    // itself counts as outside.
    EXPECT_FLOAT_EQ(cp::background_pic(1), -1.0f);
    EXPECT_FLOAT_EQ(cp::background_pic(2), -1.0f);
    EXPECT_NEAR(cp::background_pic(3), 120.0f, 1e-4);
    // Beyond the last point the end interval's cubic goes on rising.
    EXPECT_GT(cp::background_pic(4), 130.0f);
}

TEST_F(Searches, DoubletFilterDropsKalpha2Companions) {
    // Position of the second line for the same lattice spacing: sin(theta) scales with the
    // wavelength ratio r, and p is 2 theta in degrees. For p = 30 and the Cu ratio, the result is
    // about 30.08.
    auto ka2 = [](float p, double r) {
        return static_cast<float>(360.0 / 3.141592653589793 *
                                  std::asin(r * std::sin(3.141592653589793 * p / 360.0)));
    };
    const double cu = 1.54439 / 1.540598, fe = 1.94002 / 1.93608;
    struct Case {
        int kind;
        double ratio;
        int kept;
    };
    // The third case pairs the Cu kind with a ratio of 1.012. The companions then lie too far away
    // to match, so all five peaks stay.
    for (const Case c : {Case{2, cu, 3}, Case{5, fe, 3}, Case{2, 1.012, 5}}) {
        SCOPED_TRACE(c.kind);
        cp::searched_peak_kind = c.kind;
        // Two pairs at net ratio 0.5, then a companion at net ratio 0.75.
        peaks({{30.0f, 1100.0f, 100.0f},
               {ka2(30.0f, c.ratio), 600.0f, 100.0f},
               {40.0f, 2100.0f, 100.0f},
               {ka2(40.0f, c.ratio), 1100.0f, 100.0f},
               {ka2(ka2(40.0f, c.ratio), c.ratio), 850.0f, 100.0f}});
        int n = 5;
        op::search_doublets(n);
        EXPECT_EQ(n, c.kept);
        if (c.kept == 3) {
            // The kept entries close up, and intensities move together with their positions.
            EXPECT_FLOAT_EQ(cp::position_pic(2), 40.0f);
            EXPECT_FLOAT_EQ(cp::intensite_pic(3), 850.0f);
        }
    }
}

// ---- The whole search ------------------------------------------------------------------------

TEST_F(Searches, GridIsTheClampedSplineEndingOnTheLastPoint) {
    add_lab6();
    const auto x = column_x(1);
    const std::vector<float> y(cp::Y.column(1).begin(), cp::Y.column(1).begin() + 4569);
    std::vector<float> gx, gy;
    op::half_step_grid(x, y, 4569, gx, gy);
    // One extra point between each pair of neighbours: 2 x 4569 - 1 = 9137.
    ASSERT_EQ(gx.size(), 9137u);
    EXPECT_EQ(gx.back(), x.back());
    EXPECT_EQ(gy.back(), y.back());
    const Refs &r = search_refs();
    for (std::size_t i = 0; i < r.grid.size(); ++i) {
        // The reference holds every 97th grid value, so up to 95 rows fit (97 x 94 = 9118).
        const std::size_t k = 97 * i;
        EXPECT_NEAR(gx[k], r.grid[i][0], 1e-5 * r.grid[i][0]);
        EXPECT_NEAR(gy[k], r.grid[i][1], 1e-5 * std::abs(r.grid[i][1])) << gx[k];
    }
}

TEST_F(Searches, Lab6PeaksMatchScipyMaximaAndTheCuSearchDropsKalpha2) {
    add_lab6();
    const Refs &r = search_refs();
    op::search_command(true);
    ASSERT_TRUE(op::peaks_search_mode);
    std::vector<float> single = found();
    // Each reference maximum must be found within 0.02 degrees; further peaks in the result are
    // not counted as errors.
    for (double p : r.maximum)
        EXPECT_TRUE(std::any_of(single.begin(), single.end(), [&](float v) {
            return std::abs(v - p) < 0.02;
        })) << p;
    // peak.aps reads as the peaks pattern.
    const auto lines = search_lines("peak.aps");
    // Two header lines, then one line for each peak.
    ASSERT_EQ(lines.size(), single.size() + 2);
    EXPECT_EQ(lines[0], "! NIST660CBI.xye");
    EXPECT_EQ(lines[1], "! peak_position   peak_intensity   background");
    for (std::size_t i = 0; i < single.size(); ++i) {
        std::istringstream s(lines[i + 2]);
        float a = 0, b = 0, c = 0;
        ASSERT_TRUE(s >> a >> b >> c);
        EXPECT_NEAR(a, cp::X(static_cast<int>(i) + 1, 2), 1e-5);
        EXPECT_NEAR(b, cp::Y(static_cast<int>(i) + 1, 2), 1e-5 * std::abs(b) + 1e-5);
    }
    // The pattern's display name and the name of the file on disk differ by one letter, so each is
    // checked separately.
    EXPECT_EQ(cp::data_file(2).name, "peaks.aps");
    EXPECT_EQ(cp::data_file(2).full_name, "/data/peak.aps");
    EXPECT_TRUE(cp::set_pattern(2) == (cp::pattern_features{32768, 1, 0.0f, 4, 1}));
    const auto *count = box_titled("Curvista message: Automatic peaks search results:");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, lkrn_runtime::write_fmt("(I3)", {static_cast<int>(single.size())}) +
                               " peaks have been found");
    EXPECT_EQ(cp::selected_points_count, static_cast<int>(single.size()));
    // A search that hands over a fit job frees the background points at its end; compare the
    // 101-peak case, where they stay.
    EXPECT_FALSE(cp::background_X.allocated());

    // The Cu doublet search replaces the peaks pattern and keeps the Kalpha1 alone.
    cp::searched_peak_kind = 2;
    op::search_command(true);
    // Still 2: the second search takes the place of the first peaks pattern instead of adding a
    // third.
    EXPECT_EQ(cp::NPAT, 2);
    const std::vector<float> cu = found();
    for (double p : r.ka1)
        EXPECT_TRUE(std::any_of(cu.begin(), cu.end(), [&](float v) {
            return std::abs(v - p) < 0.02;
        })) << p;
    for (double p : r.ka2)
        EXPECT_TRUE(std::none_of(cu.begin(), cu.end(), [&](float v) {
            return std::abs(v - p) < 0.02;
        })) << p;
    const op::Search_Fit_Job &job = op::search_fit_job;
    // The doublet search gives job type 1 with 0.5 as its first value, while the single-line
    // search below gives type 2 with 0 and a wavelength ratio of 1.
    EXPECT_EQ(job.jobt, 1);
    EXPECT_FLOAT_EQ(job.values[0], 0.5f);
    EXPECT_FLOAT_EQ(job.lambda1, 1.540598f);
    EXPECT_FLOAT_EQ(job.lambda2, 1.54439f);
    EXPECT_NEAR(job.ratio_lambda, 1.0024613, 1e-7);
}

// 101 or 100 Gaussians on a sloping base line, 0.5 degrees apart.
void gaussians(Operations &t, int count) {
    std::vector<float> x, y;
    // Each peak brings 0.6 degrees of data but takes up 0.5, so a flat tail follows the last one.
    // For 100 peaks the last centre is 59.75 and the data end at 69.99.
    for (int i = 0; i < 60 * count; ++i) {
        const float v = 10.0f + 0.01f * static_cast<float>(i);
        float s = 100.0f + 0.1f * v;
        // Only the nearest Gaussian is added; at the halfway distance of 0.25 the others
        // contribute practically nothing.
        const int near = static_cast<int>(std::lround((v - 10.25f) / 0.5f));
        if (near >= 0 && near < count) {
            const float d = v - (10.25f + 0.5f * static_cast<float>(near));
            // 2.7725887 is 4 ln 2, so the full width at half height is sqrt(0.0025) = 0.05
            // degrees.
            s += 1000.0f * std::exp(-d * d * 2.7725887f / 0.0025f);
        }
        x.push_back(v);
        y.push_back(s);
    }
    t.add(x, y);
    cp::x_min_user = 0;
    cp::x_max_user = 1000;
}

TEST_F(Searches, MoreThanHundredPeaksGetNoFitJob) {
    for (int count : {101, 100}) {
        SCOPED_TRACE(count);
        cp::NPAT = 0;
        stub.boxes.clear();
        op::search_fit_job = {};
        op::peaks_search_mode = op::background_search_mode = false;
        // An arbitrary marker: it must survive when no job is made and become 100 when one is.
        cp::selected_points_count = 7;
        bool greyed = false;
        op::search_link().disable_profile_fitting = [&] { greyed = true; };
        std::vector<op::Search_Fit_Job> handed;
        op::search_link().set_fit_job = [&](const op::Search_Fit_Job &j) { handed.push_back(j); };
        gaussians(*this, count);
        op::search_command(true);
        // The limit of 100 concerns the fit alone; with 101 peaks the full list is still stored as
        // a pattern.
        ASSERT_EQ(cp::nombre_de_points(cp::NPAT), count);
        const auto *warning = box_titled("Curvista Warning !");
        if (count == 101) {
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(warning->text,
                      "! Number of peaks is greater than 100: automatic fit will not be allowed !");
            EXPECT_TRUE(greyed);
            EXPECT_TRUE(handed.empty());
            EXPECT_EQ(cp::selected_points_count, 7);
            EXPECT_TRUE(cp::background_X.allocated());
            continue;
        }
        EXPECT_EQ(warning, nullptr);
        ASSERT_EQ(handed.size(), 1u);
        const op::Search_Fit_Job &job = handed[0];
        EXPECT_EQ(job.npeak, 100);
        EXPECT_EQ(cp::nb_peaks, 100);
        EXPECT_EQ(job.jobt, 2);
        EXPECT_FLOAT_EQ(job.ratio_lambda, 1.0f);
        const std::vector<float> first9 = {0, 0, 0, 0.2f, -0.1f, 0.2f, 0, 0.1f, 0};
        for (int i = 0; i < 9; ++i) {
            EXPECT_FLOAT_EQ(job.values[i], first9[i]);
            EXPECT_EQ(job.codes[i], 0);
        }
        // Layout of the job: 9 leading values, nbac background heights, then 4 values per peak.
        ASSERT_EQ(job.values.size(), std::size_t(9 + job.nbac + 400));
        for (int p = 0; p < 100; ++p) {
            // Start of peak p's block, with p counted from 0. With nbac = 3, peak 2 starts at 9 +
            // 3 + 8 = 20. The block opens with the position and the height above background, and
            // of its codes only the height's is 1.
            const std::size_t k = 9 + job.nbac + 4 * p;
            EXPECT_FLOAT_EQ(job.values[k], cp::position_pic(p + 1));
            EXPECT_FLOAT_EQ(job.values[k + 1],
                            cp::intensite_pic(p + 1) - cp::background_pic(p + 1));
            EXPECT_EQ(job.codes[k], 0);
            EXPECT_EQ(job.codes[k + 1], 1);
            EXPECT_EQ(job.codes[k + 2] + job.codes[k + 3], 0);
        }
        // The lower limit is the first data point inside the window, not the user's limit of 0.
        EXPECT_FLOAT_EQ(job.ain, 10.0f);
        EXPECT_EQ(cp::selected_points_count, 100);
    }
}

TEST_F(Searches, FitBackgroundIsTheLowestOfEachGroupOfFive) {
    struct Case {
        int nb;
        std::vector<int> chosen; // 1-based background points
    };
    // With 10 points the first and last are taken. Beyond that, each full group of five gives its
    // lowest point and an incomplete group gives none: for 14 points, the low point 12 is ignored,
    // and it appears only when 15 points complete the third group.
    const Case cases[] = {{10, {1, 10}}, {11, {2, 6}}, {14, {2, 6}}, {15, {2, 6, 12}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nb);
        // A slow sine: the lowest of 1-5 is point 2 (a tie with 4 keeps 2), of 6-10 point 6.
        const std::vector<float> heights = {5, 1, 3, 1, 4, 0, 2, 2, 2, 2, 9, 0.5f, 9, 9, 9};
        cp::background_X.allocate(c.nb);
        cp::background_Y.allocate(c.nb);
        for (int i = 1; i <= c.nb; ++i) {
            cp::background_X(i) = static_cast<float>(i);
            cp::background_Y(i) = heights[static_cast<std::size_t>(i - 1)];
        }
        peaks({{3.5f, 50.0f, 1.0f}});
        op::fill_search_fit_job(1, c.nb, 1.0f, 20.0f, 0.0f);
        const op::Search_Fit_Job &job = op::search_fit_job;
        ASSERT_EQ(job.nbac, static_cast<int>(c.chosen.size()));
        for (std::size_t i = 0; i < c.chosen.size(); ++i) {
            EXPECT_FLOAT_EQ(job.bac_pos[i], static_cast<float>(c.chosen[i]));
            EXPECT_FLOAT_EQ(job.values[9 + i], heights[static_cast<std::size_t>(c.chosen[i] - 1)]);
            EXPECT_EQ(job.codes[9 + i], 0);
        }
        // Follows the 9 leading values, the background heights and the peak's position: 50 - 1 =
        // 49.
        EXPECT_FLOAT_EQ(job.values[9 + c.chosen.size() + 1], 49.0f);
    }
}

TEST_F(Searches, WindowLimitsAreInclusiveAndDSpacingIsSorted) {
    // d-spacings stored descending; the window's limits are points 400 and 100.
    std::vector<float> x, y;
    for (int i = 0; i < 500; ++i) {
        // Runs down from 3.5 to 2.502 in steps of 0.002, so the peak at 3.0 is index 250, midway
        // between the window's limits.
        const float d = 3.5f - 0.002f * static_cast<float>(i);
        x.push_back(d);
        const float e = d - 3.0f;
        y.push_back(50.0f + 500.0f * std::exp(-e * e / 0.0002f));
    }
    add(x, y);
    cp::x_space = 3;
    // Because the values descend, the lower limit is the point with the higher index.
    cp::x_min_user = x[400];
    cp::x_max_user = x[100];
    const int inside = static_cast<int>(std::count_if(
        x.begin(), x.end(), [](float v) { return v >= cp::x_min_user && v <= cp::x_max_user; }));
    op::search_command(true);
    ASSERT_TRUE(op::peaks_search_mode);
    // Points 100 to 400 with both ends counted: 400 - 100 + 1 = 301.
    EXPECT_EQ(inside, 301);
    // Both limits are themselves data points, so the job's range equals them only if neither end
    // is cut off.
    EXPECT_FLOAT_EQ(op::search_fit_job.ain, cp::x_min_user);
    EXPECT_FLOAT_EQ(op::search_fit_job.afin, cp::x_max_user);
    EXPECT_EQ(cp::nombre_de_points(2), 1);
    EXPECT_NEAR(cp::X(1, 2), 3.0f, 2e-3);
}

TEST_F(Searches, PeakFileThatCannotBeOpenedEndsTheSearch) {
    add_lab6();
    cp::x_min_user = 21.0f;
    cp::x_max_user = 22.0f;
    // A directory of that name makes opening the file for writing fail.
    fs::create_directory("peak.aps");
    op::search_command(true);
    const auto *box = box_titled("Curvista message: Automatic peaks search procedure:");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, " Problem opening the 'peak.aps' file: please check the file properties.");
    EXPECT_TRUE(fs::is_directory("peak.aps"));
    // The failed search leaves no trace: modes cleared, no result pattern, background points
    // freed.
    EXPECT_FALSE(op::peaks_search_mode || op::background_search_mode);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_FALSE(cp::background_X.allocated());
}

TEST_F(Searches, RefinementPlotSearchesTheLiftedDifferenceCurve) {
    cp::data_file_name = std::string(LATKERN_TEST_DATA) + "/output/prf_fixed_cw.prf";
    cp::current_format = 101;
    curvista_result_files::lecture_rietveld_file();
    ASSERT_EQ(cp::success_flag, 1);
    // The search takes the difference curve, pattern 3, when a refinement plot has been read, so
    // this flag is a precondition for the rest of the test.
    ASSERT_TRUE(cp::kestrand_prf_read);
    ASSERT_EQ(cp::nombre_de_points(3), 17);
    // The file's difference is flat; a slope and a broad bump give it a search.
    const float bump[17] = {0, 0, 0, 0, 0, 0, 0.5f, 4, 5, 4, 0.5f, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 17; ++i)
        cp::Y(i, 3) = 0.25f + 0.01f * static_cast<float>(i) + bump[i - 1];
    // The offset may be used inside the search but must not show in the files. The top of the
    // curve is 0.25 + 0.09 + 5 = 5.34 at point 9, and a leftover 3 would push it out of the 4 to 6
    // range checked below.
    cp::diff_offset = 3.0f;
    cp::smoothing_iterations = 0; // 17 points: smoothing would spread the bump everywhere
    cp::x_min_user = -100.0f;
    cp::x_max_user = 100.0f;
    const int before = cp::NPAT;
    op::search_command(true);
    ASSERT_TRUE(op::peaks_search_mode);
    // background.xy and peak.aps are in the plotted coordinates of the difference curve.
    const auto bg = search_lines("background.xy");
    // Three header lines and at least two background points.
    ASSERT_GE(bg.size(), 5u);
    for (std::size_t l = 3; l < bg.size(); ++l) {
        std::istringstream s(bg[l]);
        float x = 0, h = 0;
        s >> x >> h;
        int j = 0;
        for (int i = 1; i <= 17; ++i)
            if (std::abs(cp::X(i, 3) - x) < 1e-4f)
                j = i;
        // j stays 0 if no point matches, and it must be above 1 because the mean below reads its
        // left neighbour.
        ASSERT_GT(j, 1) << x;
        EXPECT_NEAR(h, (cp::Y(j - 1, 3) + cp::Y(j, 3) + cp::Y(j + 1, 3)) / 3.0f, 2e-5);
    }
    const int k = cp::NPAT;
    EXPECT_EQ(k, before + 1);
    ASSERT_GE(cp::nombre_de_points(k), 1);
    const auto aps = search_lines("peak.aps");
    // The first peak line, after the two header lines.
    std::istringstream s(aps[2]);
    float x = 0, h = 0, b = 0;
    s >> x >> h >> b;
    EXPECT_NEAR(x, cp::X(9, 3), 0.03f);
    EXPECT_NEAR(h, cp::Y(1, k), 1e-5f);
    EXPECT_GT(h, 4.0f);
    EXPECT_LT(h, 6.0f);
    // The sloping base without the bump is 0.34 at point 9.
    EXPECT_NEAR(b, 0.3f, 0.1f);
    // The flag is a global that this fixture's TearDown does not clear itself.
    cp::kestrand_prf_read = false;
}

} // namespace
