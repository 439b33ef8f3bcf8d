// A run the user ends by the finish request after some cycle writes back what a run whose
// cycles ran out there writes: the P 1 supercell of PbSO4 on X-rays, ended after its
// twentieth cycle, wrote the overshoot of its last step (a run from its file started at Chi2
// 5.13, where the run had printed 3.62); ended in a cycle whose Chi2 rose, it wrote the
// halved step from a point above the best (4.34). Seeded poor starts of the neutron PbSO4
// and the magnetic LaMnO3 examples, ended after an overshoot, wrote 2650 after 357 and 63
// after 50.2.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test_support::lines_of;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

class Finish_Request : public lkrn_test_support::Wkstr_Test {
protected:
    // The control file with its cycle count set to cycles.
    static std::string with_cycles(const std::string &text, int cycles) {
        std::vector<std::string> lines = lines_of(text);
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string l = lines[i];
            if (i > 0 && lines[i - 1].starts_with("!NCY  Eps")) {
                const std::size_t first = l.find_first_not_of(' ');
                const std::size_t end = l.find(' ', first);
                const std::string n = std::to_string(cycles);
                l = std::string(end - n.size(), ' ') + n + l.substr(end);
            }
            out += l + "\n";
        }
        return out;
    }
    // The Chi2 of each " => R-Factors:" line of the pane, in the order printed.
    static std::vector<double> chi2_lines(const std::vector<std::string> &pane) {
        std::vector<double> v;
        for (const std::string &l : pane)
            if (const std::size_t at = l.find("Chi2:");
                l.find(" => R-Factors:") == 0 && at != std::string::npos)
                v.push_back(std::stod(l.substr(at + 5)));
        return v;
    }
    // The roles as installed, with the finish request written once the cycle `at` begins.
    void finish_after(int at) {
        auto roles = lkrn_front_end::installed_roles();
        roles.Write_Message_Value = [this, at, f = roles.Write_Message_Value](
                                        std::string_view text, int i, float r, int kind) {
            f(text, i, r, kind);
            if (text.find(">>> CYCLE:") != std::string_view::npos && i == at)
                write_text(home / "kestrand.tmp", "KESTRAND FINISH REQUIRED\n");
        };
        lkrn_front_end::install_roles(roles);
    }
};

// Rule: the cycle after which the user ends a run is its last: its point, when above the best
// met, gives the best back, and its step is weighed before it is written. A run of one cycle
// from the file written back starts no higher than the lowest Chi2 the ended run printed.
TEST_F(Finish_Request, AnEndedRunWritesBackNoStepAboveTheBestPointMet) {
    struct Case {
        const char *name;
        const char *example; // the shipped example whose data the run reads
        const char *pcr;     // under the test data
        int at;              // the cycle after which the run is ended
    };
    const Case cases[] = {
        {"X-rays, after the step that overshoots", "pbso4x", "pbso4_supercells/pbso4x_p1_1x1x1",
         20},
        {"X-rays, in a cycle whose Chi2 rose", "pbso4x", "pbso4_supercells/pbso4x_p1_1x1x1", 17},
        {"neutrons, a seeded poor start", "pbso4n", "engine/pbso4n_start_5", 5},
        {"magnetic neutrons, a seeded poor start", "lamno3n", "engine/lamno3n_start_13", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        copy_example(c.example);
        const std::string code = fs::path(c.pcr).filename().string();
        const fs::path pcr = dir / (code + ".pcr");
        const std::string start =
            with_cycles(read_text(fs::path(LATKERN_TEST_DATA) / (std::string(c.pcr) + ".pcr")), 40);
        fs::create_directories(home);
        fs::remove(home / "kestrand.tmp");
        // The command line's run is one cycle; the run of the test is the second, from the
        // start, ended after cycle c.at.
        write_text(pcr, with_cycles(start, 1));
        std::vector<std::string> ended, again;
        EXPECT_EQ(run_wkstr({code + ".pcr"}, {[&] {
                                                  fs::remove(dir / (code + ".new"));
                                                  write_text(pcr, start);
                                                  finish_after(c.at);
                                                  lkrn_test_support::menu("Run");
                                              },
                                              [&] {
                                                  ended = lkrn_test_support::pane_lines();
                                                  fs::remove(home / "kestrand.tmp");
                                                  if (fs::exists(dir / (code + ".new")))
                                                      fs::rename(dir / (code + ".new"), pcr);
                                                  write_text(pcr, with_cycles(read_text(pcr), 1));
                                                  lkrn_test_support::menu("Run");
                                              },
                                              [&] {
                                                  again = lkrn_test_support::pane_lines();
                                                  lkrn_test_support::menu("Exit");
                                              }}),
                  0);
        const std::string at = std::to_string(c.at);
        const std::string forced =
            " => Termination forced by user at cycle" + std::string(8 - at.size(), ' ') + at;
        const auto said = std::find(ended.begin(), ended.end(), forced);
        ASSERT_NE(said, ended.end());
        const std::vector<double> before =
            chi2_lines(std::vector<std::string>(ended.begin(), said));
        ASSERT_GE(before.size(), static_cast<std::size_t>(c.at));
        const double lowest = *std::min_element(before.begin(), before.end());
        // Past the ended run's own lines: the first cycle of the run from its file.
        auto rerun = std::find(again.begin(), again.end(), forced);
        ASSERT_NE(rerun, again.end());
        rerun = std::find_if(rerun, again.end(), [](const std::string &l) {
            return l.find(">>> CYCLE:       1") != std::string::npos;
        });
        const std::vector<double> after = chi2_lines(std::vector<std::string>(rerun, again.end()));
        ASSERT_FALSE(after.empty());
        // The printed Chi2 has three figures; the best point is kept within 0.1 %.
        EXPECT_LE(after.front(), lowest * 1.005) << "ended after " << lowest;
    }
}

} // namespace
