// The "Summation" and "Difference" commands through their dialogs.
#include "plotter/profiles/profile_sums.h"

#include <QComboBox>
#include <QPushButton>

#include <cmath>
#include <fstream>
#include <sstream>

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"
#include "tests/functional/process.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using Profile_Sums = lkrn_test_support::Plotter_Test;

// The clicks are queued with later before each command is sent, because they must run while the
// command has its dialog open. The checks after command() then see the finished result.
TEST_F(Profile_Sums, SummationAndDifferenceThroughTheirDialogs) {
    start_plotter();
    add_profile(20, 10, 1, "a.dat");
    add_profile(20, 10, 1, "b.prf");
    add_profile(20, 10, 1, "c.dat");
    auto &l = p::Profile_List;
    // Makes row 2 the refinement profile, the one that the button 1332 must leave unticked. It has
    // to be set before the dialog fills its grid.
    l.ProfileInfos[1].kind = "PRF";
    p::Plot_ReMake();
    later([] {
        EXPECT_EQ(w::WGridInfoRows(1331), 3);
        static_cast<QPushButton *>(w::detail::field_widget(141, 1332))->click();
        // The ticks are read in a callback of their own, so that the click above has been handled
        // first.
        later([] {
            int ticks[3] = {};
            for (int i = 1; i <= 3; ++i)
                w::WGridGetCellCheckBox(1331, 4, i, ticks[i - 1]);
            EXPECT_EQ(ticks[0], 1);
            EXPECT_EQ(ticks[1], 0);
            EXPECT_EQ(ticks[2], 1);
            // A tick put into the refinement row anyway is not taken.
            w::WGridPutCellCheckBox(1331, 4, 2, 1);
            static_cast<QPushButton *>(w::detail::field_widget(141, 1))->click();
        });
    });
    command(40100);
    // Three profiles plus the sum make four, so the sum sits at index 3.
    ASSERT_EQ(l.nperfiles, 4);
    EXPECT_EQ(l.ProfileInfos[3].kind, "SUMM");
    // Profiles a and c are equal here, as their difference of 0 further down shows, so each gives
    // 5 at this point. Had the refinement profile been taken too, the sum would be 15.
    EXPECT_FLOAT_EQ(l.Profiles[3].y[5], 10);

    // Cancel: nothing made, nothing shown.
    const std::size_t asked_before = asked().size();
    later([] { static_cast<QPushButton *>(w::detail::field_widget(141, 2))->click(); });
    command(40123);
    EXPECT_EQ(l.nperfiles, 4);
    // The number of requests asked so far is compared, so a message box shown on Cancel would be
    // noticed even if it was answered.
    EXPECT_EQ(asked().size(), asked_before);

    // Difference of c and a, chosen in the two lists.
    later([] {
        auto *a = static_cast<QComboBox *>(w::detail::field_widget(139, 1226));
        // The sum made above is offered as well, hence four entries for three original profiles.
        EXPECT_EQ(a->count(), 4);
        // List indexes count from 0 but the entries show numbers from 1, right-aligned in five
        // places: index 2 reads as 3. Only this list is set. The other keeps its preset choice,
        // which the title below shows to be a.dat.
        EXPECT_EQ(a->itemText(2).toStdString(), "    3. c.dat");
        a->setCurrentIndex(2);
        static_cast<QPushButton *>(w::detail::field_widget(139, 1))->click();
    });
    command(40101);
    ASSERT_EQ(l.nperfiles, 5);
    EXPECT_EQ(l.Profiles[4].title, "Difference of profiles: c.dat - a.dat");
    EXPECT_FLOAT_EQ(l.Profiles[4].y[5], 0);
}

// A measured file as a profile: its variances, or its standard deviations.
void add_measured_profile(const std::string &file, bool variance) {
    // Appends the file straight to the shared list without going through a dialog. Nothing is
    // redrawn here, so the caller runs Plot_ReMake once its profiles are in.
    auto &l = p::Profile_List;
    std::vector<float> x, y, e;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        float a = 0, b = 0, c = 0;
        // Blank lines, lines starting with # and rows with fewer than three numbers are skipped
        // whole, so x, y and e keep the same length.
        if (!line.empty() && line[0] != '#' && row >> a >> b >> c) {
            x.push_back(a);
            y.push_back(b);
            e.push_back(c);
        }
    }
    // The list counts from 0, so the index nperfiles is the first free slot. The count is raised
    // only at the end, when the slot is filled.
    auto &pat = l.Profiles[l.nperfiles];
    // x and y are replaced as whole vectors below, but sigma is written element by element and
    // needs its size beforehand.
    lkrn_patterns::Allocate_Diffraction_Pattern(pat, static_cast<int>(x.size()));
    pat.x = x;
    pat.y = y;
    // The flag and the stored values must agree: a file sigma of 3 is stored as 9 with the flag
    // set and as 3 without it.
    pat.sigma_is_variance = variance;
    for (std::size_t j = 0; j < e.size(); ++j)
        pat.sigma[j] = variance ? e[j] * e[j] : e[j];
    l.ProfileInfos[l.nperfiles].file_name = file;
    l.ProfileInfos[l.nperfiles].kind = "DATA";
    ++l.nperfiles;
}

// The sum, the average and the difference of measured patterns through their dialogs, with
// their sigmas, against numpy: sqrt(sum s^2), that over n, sqrt(s1^2 + s2^2), whether the
// profiles hold variances or standard deviations.
TEST_F(Profile_Sums, SumsAverageAndDifferenceOfMeasuredPatternsCarryTheSigmas) {
    start_plotter();
    const std::string a = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye";
    const std::string b = std::string(LATKERN_TEST_DATA) + "/curvista/PBSO4_XRA_b.xye";
    // The three profiles mix both forms of sigma, and the first file comes in once in each, so a
    // sum that added the stored numbers without looking at the flag would miss the reference.
    add_measured_profile(a, true);
    add_measured_profile(b, false);
    add_measured_profile(a, false);
    auto &l = p::Profile_List;
    p::Plot_ReMake();
    // Brings either form to a standard deviation, the form in which the reference gives its
    // sigmas.
    auto sd = [](const p::Diffraction_Pattern &q, std::size_t j) {
        return q.sigma_is_variance ? std::sqrt(q.sigma[j]) : q.sigma[j];
    };
    auto numpy = [&](std::vector<std::string> args) {
        const auto ref = lkrn_test::run_fixture_script("curvista_operations_check.py", args, start);
        // A failed run does not stop the test here. The rows are then whatever was printed, and
        // the size check in worst reports the mismatch.
        EXPECT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        std::vector<std::vector<double>> rows;
        std::istringstream out(ref.out);
        for (std::string line; std::getline(out, line);) {
            std::istringstream row(line);
            std::vector<double> v;
            for (double d; row >> d;)
                v.push_back(d);
            rows.push_back(v);
        }
        return rows;
    };
    // Profile `made` against columns y and sigma of the rows.
    auto worst = [&](int made, const std::vector<std::vector<double>> &rows, std::size_t cy,
                     std::size_t ce) {
        // made is a profile number counted from 1, so nperfiles can be passed directly to mean the
        // newest profile.
        const auto &q = l.Profiles[static_cast<std::size_t>(made - 1)];
        EXPECT_EQ(q.y.size(), rows.size());
        double w = 0;
        // The size check above does not end the function, so the loop is bounded by both lengths.
        for (std::size_t j = 0; j < rows.size() && j < q.y.size(); ++j) {
            // The error is relative for reference values above 1 and absolute below. A deviation
            // of 0.001 counts as 1e-6 at 1000 but as 0.001 at 0.5, which avoids dividing by values
            // near zero.
            w = std::max({w,
                          std::fabs(q.y[j] - rows[j][cy]) / std::max(1.0, std::fabs(rows[j][cy])),
                          std::fabs(sd(q, j) - rows[j][ce]) / std::max(1.0, rows[j][ce])});
        }
        return w;
    };
    const auto three = numpy({"combine", a, b, a});
    for (int id : {40100, 40123}) {
        later([] {
            for (int i = 1; i <= 3; ++i) // not a sum made before
                w::WGridPutCellCheckBox(1331, 4, i, 1);
            static_cast<QPushButton *>(w::detail::field_widget(141, 1))->click();
        });
        command(id);
        // The reference rows hold the sum and its sigma in columns 0 and 1, the average and its
        // sigma in columns 2 and 3.
        const std::size_t col = id == 40100 ? 0 : 2;
        EXPECT_LT(worst(l.nperfiles, three, col, col + 1), 2e-6) << id;
    }
    // The difference of the second and the first.
    later([] {
        auto *first = static_cast<QComboBox *>(w::detail::field_widget(139, 1226));
        // Index 1 is the second profile, b. The other list stays on its preset first profile,
        // which gives b - a, the order passed to the reference below.
        first->setCurrentIndex(1);
        static_cast<QPushButton *>(w::detail::field_widget(139, 1))->click();
    });
    command(40101);
    EXPECT_EQ(l.ProfileInfos[static_cast<std::size_t>(l.nperfiles - 1)].kind, "DIFF");
    EXPECT_LT(worst(l.nperfiles, numpy({"difference", b, a, "1"}), 1, 2), 2e-6);
    // l is a reference, so this empties the shared list itself and leaves no measured profile
    // behind.
    l = {};
}

} // namespace
