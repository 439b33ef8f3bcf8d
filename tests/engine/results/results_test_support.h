// A small run for the cycle-results tests: the support run of the reflection
// tests with every table the results read set to a plain one-pattern state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/reflection_run.h"

namespace results_test {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rg = lkrn_run_globals;

// Splits at newlines and keeps empty lines in between; the newline that ends the text adds no
// empty last line. "a\n\nb\n" gives "a", "" and "b", and an empty text gives no lines at all.
inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}
inline std::vector<std::string> unit_lines(int u) {
    return lines_of(lkrn_test::unit_contents(u));
}
// Compares whole lines, so leading and trailing blanks count and a part of a line is not found.
inline bool has_line(const std::vector<std::string> &lines, const std::string &l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}
inline bool has_message(const std::string &m) {
    return has_line(lkrn_test::Captured_Messages, m);
}

inline auto &work() {
    return lkrn_work_arrays::Work_Arrays;
}
// Parameter n with the cycle's shift and the diagonal of the inverse matrix.
inline void set_param(int n, float vx, float rjac) {
    // Parameter numbers start at 1. VX, RJAC and DVX hold parameter n at n - 1, while VALX and
    // SVALX are read at n itself, so parameter 5 has its shift in VX(4) and its value in VALX(5).
    work().VX(static_cast<std::size_t>(n - 1)) = vx;
    work().RJAC(static_cast<std::size_t>(n - 1), static_cast<std::size_t>(n - 1)) = rjac;
}
inline float valx(int n) {
    return work().VALX(static_cast<std::size_t>(n));
}
inline float svalx(int n) {
    return work().SVALX(static_cast<std::size_t>(n));
}
inline float dvx(int n) {
    return work().DVX(static_cast<std::size_t>(n - 1));
}

// Slot s of phase 1 in pattern 1 with its parameter number and multiplier.
inline void set_phase_slot(int s, float v, int n = 0, float m = 0.0f) {
    // One index serves the value, the multiplier and the parameter number, which keeps the three
    // tables in step. Leaving out n and m writes zeros there, so a later call with a value alone
    // also drops the refinement set up for the slot before.
    const std::size_t i = t::Phase_Param_Table_Type::index(1, s, 1);
    t::Phase_Param_Table.values[i] = v;
    t::Phase_Param_Table.codes[i] = m;
    t::Phase_Param_Numbers[i] = n;
}
inline float phase_value(int s) {
    return t::Phase_Param_Table.values[t::Phase_Param_Table_Type::index(1, s, 1)];
}
inline float phase_mult(int s) {
    return t::Phase_Param_Table.codes[t::Phase_Param_Table_Type::index(1, s, 1)];
}
inline void set_global(int s, float v, int n = 0, float m = 0.0f) {
    t::Pattern_Globals.value(1, s) = v;
    t::Pattern_Globals.code(1, s) = m;
    t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(1, s)] = n;
}
// A cubic metric of a = 5 in the cell slots.
inline void cubic_cell() {
    // 0.04 is 1/5^2, so slots 6 to 8 carry the squared reciprocal edges and slots 9 to 11 the
    // cross terms, which vanish for right angles.
    for (int s = 6; s <= 8; ++s)
        set_phase_slot(s, 0.04f);
    for (int s = 9; s <= 11; ++s)
        set_phase_slot(s, 0.0f);
}

// The allocation leaves the per-parameter arrays as they come.
inline void clear_work_arrays() {
    // Each braced list of pointers must have a single element type, which is why the arrays are
    // cleared in separate groups.
    auto &w = work();
    for (auto *a : {&w.NUMPAR, &w.JPOUT, &w.IANA})
        a->fill(0);
    for (auto *a : {&w.SHF, &w.VLIM1, &w.VLIM2, &w.DVX, &w.VALX, &w.SVALX})
        a->fill(0.0f);
    w.VX.fill(0.0);
    w.RJAC.fill(0.0);
    w.NAMPAR.blank();
}

// The tables are globals that outlive a test, so SetUp puts back everything a test may have
// changed. A derived fixture calls this SetUp before writing its own state, which would otherwise
// be wiped, and this TearDown after its own clean-up.
class Results_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 1);
        // Has to come after the run is started, since that is what allocates these arrays.
        clear_work_arrays();
        std::fill(t::Phase_Param_Table.values.begin(), t::Phase_Param_Table.values.end(), 0.0f);
        std::fill(t::Phase_Param_Table.codes.begin(), t::Phase_Param_Table.codes.end(), 0.0f);
        std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
        std::fill(t::Pattern_Globals.values.begin(), t::Pattern_Globals.values.end(), 0.0f);
        std::fill(t::Pattern_Globals.codes.begin(), t::Pattern_Globals.codes.end(), 0.0f);
        std::fill(t::Pattern_Param_Numbers.begin(), t::Pattern_Param_Numbers.end(), 0);
        auto &at = t::Atom_Param_Table;
        std::fill(at.values.begin(), at.values.end(), 0.0f);
        std::fill(at.codes.begin(), at.codes.end(), 0.0f);
        std::fill(at.param_numbers.begin(), at.param_numbers.end(), 0);
        t::Phase_Header = {};
        t::Phase_Pattern = {};
        t::Phase_Commands = {};
        for (auto &c : t::Phase_Cell)
            c = {};
        t::Phase_Symmetry[0].Laue = 0;
        t::Phase_Symmetry[0].MagMat = 0;
        t::Phase_Symmetry[0].DepMat = 0;
        t::Phase_Symmetry[0].Spg_Symbol = "P 1";
        lkrn_codewords::Phase_Excluded.fill(false);
        rs::Reset_Results_State();
        t::NCY = 5;
        t::Sho = 0;
        t::Nre = 0;
        t::Cry = 0;
        t::Rpa = 0;
        t::NLI = 0;
        t::Nph = 0;
        t::R_at = t::R_an = t::R_pr = t::R_gl = 1.0f;
        t::Pattern_Flag.fill(0);
        // Only the first pattern is switched on, matching the pattern 1 that the slot helpers
        // write to.
        t::Pattern_Flag[0] = 1;
        t::Uni.fill(0);
        t::MORE.fill(0);
        t::Iwg.fill(0);
        t::Job.fill(0);
        t::Npr.fill(0);
        t::Res.fill(0);
        t::Iabscor.fill(0);
        t::Nor.fill(0);
        // The profile code reads the peak-shift model of every phase: a test that set one
        // would shift the next test's reflections.
        t::Ishif.fill(0);
        // Both entries are the same wavelength, the 1.5406 from which the size tests work out
        // their expected values.
        t::Lambda.fill({1.5406f, 1.5406f});
        t::Lambda_Weight.fill({1.0f, 0.5f});
        rg::Integrated_Intensity_Pattern.fill(false);
        rg::Refined_Parameter_Count = 5;
        rg::Global_Chi2 = 1.56f;
    }
    void TearDown() override { lkrn_test::end_small_run(); }
};

} // namespace results_test
