// The live plot as the run left it against the profile file the run wrote: each reflection's
// tick stands where the file puts the reflection, on every kind of axis.
#include <QImage>

#include <algorithm>
#include <cmath>

#include "library/runtime/format.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace w = lkrn_winteracter;
namespace live = lkrn_live_plot;
using lkrn_test_support::lines_of;
using lkrn_test_support::pixel_of;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

const QColor Tick_Green(0, 128, 0);

// The reflections' positions (Posr) of a tab-separated profile file: the lines whose
// intensity columns are blank.
std::vector<float> reflection_positions(const std::string &prf) {
    std::vector<float> out;
    for (const std::string &l : lines_of(prf)) {
        std::vector<std::string> f;
        std::size_t from = 0;
        for (std::size_t tab; (tab = l.find('\t', from)) != std::string::npos; from = tab + 1)
            f.push_back(l.substr(from, tab - from));
        if (f.size() < 6 || f[1].find_first_not_of(' ') != std::string::npos)
            continue;
        float x = 0;
        if (lkrn_runtime::read_list(f[0], {x}) == 0)
            out.push_back(x);
    }
    return out;
}

class Wkstr_Plot_Prf : public lkrn_test_support::Wkstr_Test {};

// Rule: the tick of a reflection stands at the position the profile file gives it, the
// pattern's zero and shifts included: a time-of-flight zero given by the resolution file
// as well as the control file's (the ticks stood off by the resolution file's zero), the
// zero and the cosine and sine shifts of a constant-wavelength pattern, and the zero and
// quadratic term of an energy-dispersive one.
TEST_F(Wkstr_Plot_Prf, EachTickStandsWhereTheProfileFilePutsItsReflection) {
    struct Case {
        const char *name, *folder, *code;
        std::vector<std::pair<std::string, std::string>> edits; // of code.pcr
        const char *irf;                                        // a resolution file to add
        const char *prf = nullptr; // the profile file, when not code.prf
        float band = 0.5f;         // where in the pane the pattern's band is
    };
    const std::string examples = lkrn_test_paths::examples_dir();
    const std::vector<Case> cases{
        {"time of flight, zero of -2000 in the resolution file",
         "lab6tof",
         "lab6tof",
         {{"   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1",
           "   0   0   0   0   5   0   1   0   0   0  !-> Patt#: 1"},
          {"\nPG3_17541.xye\n", "\nPG3_17541.xye\nlab6tof.irf\n"},
          {"     1.200    0.00 22591.860", "  2001.200    0.00 22591.860"}},
         "LaB6 bank 1 with a zero of its own\nZD2TOF  -2000.0  0.0  0.0\nTWOTH  90.0\nEND\n"},
        {"X-rays, zero, SyCos and SySin",
         "pbso4x",
         "pbso4x",
         {{"   0   0   1   0   0   0   1  12", "   0   0   1   0   0   0   3  12"},
          {"  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.540500",
           "  0.00000   11.0  0.10000    0.0  0.05000    0.0 1.540500"}},
         nullptr},
        {"energy dispersive, zero and StE2",
         "energy_dispersive",
         "nacl_eds",
         {{"   0   0   1   0   0   0   1  10", "   0   0   1   0   0   0   3  10"}},
         nullptr},
        {"the X-ray pattern of two, in its own band",
         "pbso4nx",
         "pbso4nx",
         {{"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 2",
           "   0   0   1   0   0   0   3  12   0   0   0  !-> Patt#: 2"}},
         nullptr,
         "pbso4nx_2.prf",
         0.25f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path from = std::string(c.folder) == "energy_dispersive"
                                  ? fs::path(LATKERN_TEST_DATA) / c.folder
                                  : fs::path(examples) / c.folder;
        const fs::path here = dir / c.code;
        fs::create_directories(here);
        for (const auto &e : fs::directory_iterator(from))
            fs::copy_file(e.path(), here / e.path().filename());
        for (const auto &[a, b] : c.edits)
            edit(here / (std::string(c.code) + ".pcr"), a, b);
        if (c.irf)
            write_text(here / "lab6tof.irf", c.irf);
        fs::current_path(here);
        live::Plot_State = {};
        int checked = 0;
        EXPECT_EQ(
            run_wkstr({std::string(c.code) + ".pcr"}, {[&] {
                          // Asked first, so that a failed check ends the program too.
                          lkrn_test_support::menu("Exit");
                          const QImage img =
                              w::detail::pane(lkrn_gui_roles::Plot_Pane)->canvas().copy();
                          std::vector<float> at = reflection_positions(read_text(
                              here / (c.prf ? std::string(c.prf) : std::string(c.code) + ".prf")));
                          live::Select_Band(c.band);
                          std::sort(at.begin(), at.end());
                          ASSERT_GT(at.size(), 5u);
                          const live::Plot_State_Type s = live::Plot_State;
                          // One phase: its ticks from ymin - h to ymin - 3h.
                          const float h = s.m / 4;
                          const int top = pixel_of(s.xmin, s.ymin - h).y();
                          const int bottom = pixel_of(s.xmin, s.ymin - 3 * h).y();
                          auto column = [&](float x) { return pixel_of(x, s.ymin).x(); };
                          for (std::size_t k = 0; k < at.size(); ++k) {
                              if (!(s.xmin < at[k] && at[k] < s.xmax))
                                  continue;
                              const int x = column(at[k]);
                              // Only ticks with no other within 7 pixels (a
                              // doublet's two in one column count as one).
                              bool alone = true;
                              for (float o : at) {
                                  const int d = std::abs(column(o) - x);
                                  alone = alone && (d <= 1 || d >= 7);
                              }
                              if (!alone)
                                  continue;
                              ++checked;
                              EXPECT_TRUE(lkrn_test_support::colour_in(img, x, top + 1, bottom - 1,
                                                                       Tick_Green))
                                  << "no tick at " << at[k];
                              for (int dx : {-4, -3, 3, 4})
                                  EXPECT_FALSE(lkrn_test_support::colour_in(img, x + dx, top + 1,
                                                                            bottom - 1, Tick_Green))
                                      << "a tick beside " << at[k];
                          }
                      }}),
            0);
        EXPECT_GE(checked, 2);
        fs::current_path(dir);
    }
}

} // namespace
