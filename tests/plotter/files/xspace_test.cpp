// The plot's x-space on the records, with no window: the check of a new profile over its
// decision tables and with the constants it asks for, the converters on real patterns against
// numpy (scripts/fixtures/make_xspace_fixtures.py) and on hand values, and the notices of the
// excluded regions they delete.
#include "plotter/files/xspace.h"

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plotter/state/plot_state.h"
#include "tests/plotter/records_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::make_profile;

class Xspace : public testing::Test {
protected:
    void SetUp() override {
        p::Plot_State = {};
        p::Profile_List = {};
    }
    void TearDown() override { SetUp(); }
};

std::vector<float> xye_column(const std::string &path) {
    std::ifstream in(path);
    std::vector<float> x;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        x.push_back(std::strtof(line.c_str(), nullptr));
    }
    return x;
}

const std::string CR = "\r";

TEST_F(Xspace, CheckFollowsTheDecisionTables) {
    struct Case {
        const char *space, *var;
        int flag;
        std::string message;
    };
    const std::string merge = "It is not possible to merge different x-spaces";
    const std::vector<Case> cases = {
        {"----", "2Theta", -1, "Unknown scattering variable: 2Theta"},
        {"----", " 2theta", -1, "Unknown scattering variable:  2theta"},
        {"----", "d-space", -1, "Unknown scattering variable: d-space"},
        {"----", "2theta   ", 0, "noerror"},
        {"2theta", "2theta", 0, "noerror"},
        {"2theta", "TOF", -1,
         "Present space: 2theta, file in TOF," + CR +
             "It is not possible to merge different scattering variables "},
        {"TOF", "2theta", -1,
         "Present space: TOF, file in 2theta," + CR +
             "It is not possible to merge different scattering variables"},
        {"2theta", "d-space", -1, "Unknown scattering variable: d-space"},
        {"2theta", "mono", -1,
         "Present Space: 2theta, file type Integrated Intensity," + CR +
             "conversion of xspace is not permitted"},
        {"TOF", "Energy", -1, "Present Space: TOF, file type: General Abcisa," + CR + merge},
        {"mono", "mono", -1,
         "Present space: Integrated Intensity, file type Integrated Intensity," + CR +
             "only one profile of type Integrated Intensity can be plotted at same time"},
        {"mono", "Time", -1,
         "Present Space: Integrated Intensity, file type: General Abcisa," + CR + merge},
        {"d-space", "Lambda", -1,
         "Present Space: d-spacing, file type: General Abcisa," + CR + merge},
        {"q-space", "mono", -1,
         "Present Space: q-space, file type Integrated Intensity ," + CR +
             "only one profile of type Integrated Intensity is allowed at same time"},
        {"s-space", "q-space", -1, "Unknown scattering variable: q-space"},
        {"Lambda", "Lambda", 0, "noerror"},
        {"Lambda", "Energy", -1, "Present Space: Lambda, file type General Abcisa " + CR + merge},
        {"Distance", "2theta", -1, "Present space: Distance, file in 2Theta," + CR + merge},
        {"Time", "mono", -1, "Present Space: Time, file type Integrated Intensity " + CR + merge},
        {"Time", "x", -1, "Unknown scattering variable: x"},
        {"2Theta", "2theta", -1, "Curvista in unknown X-space "},
    };
    std::vector<std::string> notices;
    for (const Case &c : cases) {
        p::Plot_State.xspace = c.space;
        auto &pat = make_profile(1, {10, 20}, c.var);
        int flag = 5;
        std::string message = "old";
        p::Check_Xspace_Records(pat, p::Profile_List.ProfileInfos[0], nullptr, flag, message,
                                notices);
        EXPECT_EQ(flag, c.flag) << c.space << " / " << c.var;
        EXPECT_EQ(message, c.message) << c.space << " / " << c.var;
        // Only an empty plot takes the profile's variable.
        const bool first = std::string(c.space) == "----" && c.flag == 0;
        EXPECT_EQ(p::Plot_State.xspace, first ? "2theta" : c.space);
    }
    EXPECT_EQ(std::string("It is not possible to merge different scattering variables ").size(),
              59u);

    // A long file name is cut at the caller's length.
    p::Plot_State.xspace = "2theta";
    auto &pat = make_profile(1, {10}, "Energy");
    int flag = 0;
    std::string message;
    p::Check_Xspace_Records(pat, p::Profile_List.ProfileInfos[0], nullptr, flag, message, notices,
                            20);
    EXPECT_EQ(message, "Present Space: 2thet");
}

TEST_F(Xspace, FirstGeneralProfileTakesItsOwnLegend) {
    for (const std::string legend : {"", "  ", "T (K)"}) {
        p::Plot_State = {};
        p::Plot_State.XLegend = "before";
        auto &pat = make_profile(1, {1, 2}, "Temperature");
        pat.legend_x = legend;
        int flag = -1;
        std::string message;
        std::vector<std::string> notices;
        p::Check_Xspace_Records(pat, p::Profile_List.ProfileInfos[0], nullptr, flag, message,
                                notices);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(p::Plot_State.xspace, "Temperature");
        EXPECT_EQ(p::Plot_State.XLegend, legend == "T (K)" ? "T (K)" : "Temperature");
        EXPECT_EQ(p::Plot_State.YLegend, "F(Temperature)");
    }
}

// A profile joining a reduced plot without its constant: asked once, with the file's record
// and whether it is in TOF; the answer decides, and the regions the conversion deletes come
// back as notices, in the order deleted.
TEST_F(Xspace, ConstantsAreAskedOnceAndRegionsDeletedComeBackAsNotices) {
    struct Case {
        bool ask;       // an ask function at all
        bool given;     // its answer
        float constant; // the constant it puts
        int flag;
        std::string message;
    };
    const std::vector<Case> cases = {
        {false, false, 0, -1, "Load profile cancelled"},
        {true, false, 1.54f, -1, "Load profile cancelled"},
        {true, true, 0, -1, "lambda<=0 - Value incorrect for cw.xy" + CR + "Operation cancelled."},
        {true, true, 1.54f, 0, ""}, // the flag decides; the message is not read
    };
    for (const Case &c : cases) {
        p::Plot_State.xspace = "d-space";
        auto &cw = make_profile(1, {20, 30, 40}, "2theta", 0, 0, "cw.xy");
        auto &info = p::Profile_List.ProfileInfos[0];
        info.nexcl = 2;
        info.excl_low = {22, 0};
        info.excl_high = {23, 35};
        int asked = 0;
        const p::Ask_Xspace_Constants ask = [&](p::Diffraction_Pattern &pat,
                                                const p::Profile_Info &i, bool tof) {
            ++asked;
            EXPECT_EQ(&pat, &cw);
            EXPECT_EQ(i.file_name, "cw.xy");
            EXPECT_FALSE(tof);
            pat.conversion[0] = c.constant;
            return c.given;
        };
        int flag = 5;
        std::string message = "kept";
        std::vector<std::string> notices;
        p::Check_Xspace_Records(cw, info, c.ask ? ask : nullptr, flag, message, notices);
        EXPECT_EQ(asked, c.ask ? 1 : 0);
        EXPECT_EQ(flag, c.flag) << c.message;
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        if (c.flag != 0) {
            EXPECT_TRUE(notices.empty());
            EXPECT_FLOAT_EQ(cw.x[0], 20);
            continue;
        }
        // Converted to d (ascending), the region with a limit 0 deleted with its notice.
        EXPECT_NEAR(cw.x[2], 1.54 / (2 * std::sin(10 * M_PI / 180)), 1e-5);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], "The excluded region No.   2 of" + CR +
                                  "cw.xy contains an invalid value." + CR +
                                  "This excluded region will be deleted");
        EXPECT_EQ(info.nexcl, 1);
        EXPECT_EQ(p::Plot_State.xspace, "d-space");
    }
}

std::map<std::string, std::vector<std::pair<int, double>>> fixture() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/xspace_maps.txt");
    std::map<std::string, std::vector<std::pair<int, double>>> m;
    std::string map;
    int i = 0;
    double v = 0;
    while (in >> map >> i >> v)
        m[map].push_back({i, v});
    return m;
}

TEST(Xspace_Maps, RealPatternsAgainstNumpy) {
    const auto ref = fixture();
    ASSERT_EQ(ref.size(), 3u);
    const std::string data = LATKERN_TEST_DATA;

    // PbSO4 X-ray, 2theta -> d -> q -> d -> 2theta.
    const auto tt = xye_column(data + "/diffraction_patterns/PBSO4_XRA.xye");
    ASSERT_EQ(tt.size(), 6000u);
    auto &pat = make_profile(1, tt, "2theta", 1.5405f);
    auto &info = p::Profile_List.ProfileInfos[0];
    const int n = pat.npts;
    std::vector<std::string> notices;
    p::Convert_2Theta_D(pat, info, notices);
    for (auto [i, d] : ref.at("pbso4_d"))
        EXPECT_NEAR(pat.x[i], d, 4e-7 * d) << i;
    // y, sigma and background reversed with x.
    EXPECT_FLOAT_EQ(pat.y[0], 10.0f * (n - 1));
    EXPECT_FLOAT_EQ(pat.sigma[0], static_cast<float>(n - 1));
    EXPECT_FLOAT_EQ(pat.background[n - 1], 100.0f);
    EXPECT_FLOAT_EQ(pat.x_min, pat.x[0]);
    EXPECT_FLOAT_EQ(pat.x_max, pat.x[n - 1]);
    p::Convert_D_Q(pat, info);
    for (auto [i, q] : ref.at("pbso4_q"))
        EXPECT_NEAR(pat.x[n - 1 - i], q, 4e-7 * q) << i;
    p::Convert_Q_D(pat, info);
    p::Convert_D_2Theta(pat, info);
    for (int j = 0; j < n; ++j)
        ASSERT_NEAR(pat.x[j], tt[j], 1e-4) << j;
    EXPECT_FLOAT_EQ(pat.y[0], 0);

    // NAC time of flight with POWGEN_1066's difC and difA.
    const auto t = xye_column(data + "/data_files/PG3_22048.xye");
    auto &tof = make_profile(1, t, "TOF", 22600.2479192f, -0.900917699636f);
    p::Convert_TOF_D(tof, info, notices);
    for (auto [i, d] : ref.at("pg3_d"))
        EXPECT_NEAR(tof.x[i], d, 1e-6 * d) << i;
    p::Convert_D_TOF(tof, info);
    for (std::size_t j = 0; j < t.size(); ++j)
        ASSERT_NEAR(tof.x[j], t[j], 2e-6 * t[j]) << j;
}

TEST_F(Xspace, ConvertersOnHandValues) {
    auto &info = p::Profile_List.ProfileInfos[0];
    std::vector<std::string> notices;
    // d 1, 2, 4 to s, the region [1, 2] becoming [0.5, 1].
    auto &d = make_profile(1, {1, 2, 4}, "d-space");
    d.calculated = {7, 8, 9};
    info.nexcl = 1;
    info.excl_low[0] = 1;
    info.excl_high[0] = 2;
    p::Convert_D_S(d, info);
    EXPECT_EQ(d.x, (std::vector<float>{0.25f, 0.5f, 1.0f}));
    EXPECT_EQ(d.y, (std::vector<float>{20, 10, 0}));
    EXPECT_EQ(d.calculated, (std::vector<float>{9, 8, 7}));
    EXPECT_FLOAT_EQ(info.excl_low[0], 0.5f);
    EXPECT_FLOAT_EQ(info.excl_high[0], 1.0f);
    // s -> q by 2 pi in double, order kept.
    p::Convert_S_Q(d, info);
    EXPECT_FLOAT_EQ(d.x[0], static_cast<float>(0.25 * 6.283185307179586));
    EXPECT_FLOAT_EQ(info.excl_low[0], static_cast<float>(0.5 * 6.283185307179586));

    // 2theta 30 with 1.54056; a point of 0 inside takes the d of the point after it; a
    // reflection at 0 gets 0; d below lambda/2 goes back to 180.
    auto &cw = make_profile(1, {20, 0, 30}, "2theta", 1.54056f);
    info.nref = 2;
    info.position = {30, 0};
    info.nexcl = 0;
    p::Convert_2Theta_D(cw, info, notices);
    EXPECT_NEAR(cw.x[0], 2.976, 5e-4);
    EXPECT_FLOAT_EQ(cw.x[1], cw.x[0]);
    EXPECT_NEAR(info.position[0], 2.976, 5e-4);
    EXPECT_FLOAT_EQ(info.position[1], 0);
    cw.x = {0.5f, 1, 2};
    p::Convert_D_2Theta(cw, info);
    EXPECT_FLOAT_EQ(cw.x[2], 180);

    // A region with a limit 0: one notice, with the number before any deletion, and removed.
    auto &bad = make_profile(1, {20, 30, 40}, "2theta", 1.54056f, 0, "pb.xy   ");
    info.nref = 0;
    info.nexcl = 3;
    info.excl_low = {0, 22, 25};
    info.excl_high = {21, 23, 26};
    notices.clear();
    p::Convert_2Theta_D(bad, info, notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "The excluded region No.   1 of" + CR +
                              "pb.xy contains an invalid value." + CR +
                              "This excluded region will be deleted");
    EXPECT_EQ(info.nexcl, 2);
    EXPECT_LT(info.excl_low[0], info.excl_high[0]);
    EXPECT_NEAR(info.excl_high[0], 1.54056 / (2 * std::sin(11 * M_PI / 180)), 1e-5);
    EXPECT_NEAR(info.excl_low[1], 1.54056 / (2 * std::sin(13 * M_PI / 180)), 1e-5);

    // TOF: dtt2 0 is t / dtt1 exactly; no real root gives the vertex, finite and ordered.
    EXPECT_EQ(p::Tof_To_D(5000, 1000, 0), 5.0f);
    const float vertex = 1000.0f / 20;
    EXPECT_FLOAT_EQ(p::Tof_To_D(1e6f, 1000, -10), vertex);
    EXPECT_LE(p::Tof_To_D(24000, 1000, -10), vertex);
    EXPECT_NEAR(p::Tof_To_D(24000, 1000, -10), (1000 - std::sqrt(1e6 - 40.0 * 24000)) / 20, 1e-3);

    // No points: the widest empty extents.
    auto &empty = make_profile(1, {}, "d-space");
    p::Convert_D_Q(empty, info);
    EXPECT_EQ(empty.x_min, 3.4028235E+38f);
    EXPECT_EQ(empty.x_max, -3.4028235E+38f);
}

} // namespace
