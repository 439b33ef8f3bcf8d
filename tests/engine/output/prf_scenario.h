// A pattern set up for the profile-file writers: its point and reflection
// arrays, the phase values they read, unit 17 on a text, and everything put
// back to zero afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace lkrn_test {

namespace prf_t = lkrn_engine_tables;

struct Prf_Point {
    float x, y, yc, bk;
};
// Phases count from 1. d and ihkl have defaults, so a test can end its braces after position.
struct Prf_Reflection {
    int phase, h, k, l, w;
    float position, d = 1.0f;
    int ihkl = 0;
};

// Every value the writers read, cleared for patterns 1 and 2 and all phases.
inline void clear_prf_state() {
    // Runs at the start and at the end of a scenario. A further table value that the writers come
    // to read has to be added here, or one test would leave it behind for the next.
    prf_t::Title.clear();
    for (auto &c : prf_t::Phase_Cell[0][0])
        c = 0.0f;
    prf_t::Phase_Symmetry[0].Spg_Symbol.clear();
    prf_t::Nph = 0;
    prf_t::Cry = 0;
    for (std::size_t k = 0; k < 16; ++k)
        prf_t::Phase_Header[k].Nvk = 0;
    for (int p = 1; p <= 2; ++p) {
        // value and phase_in_pattern count patterns and phases from 1 and the plain arrays from 0,
        // hence both p and q.
        const std::size_t q = static_cast<std::size_t>(p - 1);
        lkrn_run_dimensions::Run_Dimensions.NPTS[q] = 0;
        prf_t::Sample_Temperature[q] = 0.0f;
        prf_t::Uni[q] = prf_t::Npr[q] = prf_t::Nex[q] = prf_t::Prf[q] = prf_t::Ins[q] = 0;
        prf_t::Nba[q] = prf_t::BKG_MODE[q] = 0;
        prf_t::Thmin[q] = prf_t::Step[q] = prf_t::Thmax[q] = 0.0f;
        prf_t::Lambda[q] = {0.0f, 0.0f};
        prf_t::Job_Ilo_Flag[q] = false;
        lkrn_run_globals::Integrated_Intensity_Pattern[q] = false;
        lkrn_resolution_tables::Irf_Parameters[q] = {};
        prf_t::Dtt1_Effective[q] = prf_t::Dtt2_Effective[q] = 0.0f;
        prf_t::Excluded_Low[q] = {};
        prf_t::Excluded_High[q] = {};
        for (int s = 1; s <= 3; ++s)
            prf_t::Pattern_Globals.value(p, s) = 0.0f;
        for (int k = 1; k <= 16; ++k) {
            // reflections adds to this count, so a leftover would be carried into the next test.
            lkrn_reflection_tables::phase_in_pattern(k, p).NREF_PH = 0;
            // For constant wavelength, slots 95 to 97 hold what a phase adds to the three
            // Pattern_Globals values.
            for (int s = 95; s <= 97; ++s)
                prf_t::Phase_Param_Table.value(k, s, p) = 0.0f;
        }
    }
    for (int k = 1; k <= 16; ++k)
        for (int n = 1; n <= 4; ++n)
            for (int c = 1; c <= 3; ++c)
                prf_t::Kvec_Param_Table.value(k, n, c) = 0.0f;
}

// Holds unit 17 and the global arrays for its lifetime. Since these are shared, two scenarios must
// not live at the same time: the first to end would release what the other still uses.
class Prf_Scenario {
public:
    // Room for npts points and nref reflections in each of two patterns.
    Prf_Scenario(int npts = 64, int nref = 64) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const std::size_t n = static_cast<std::size_t>(npts), r = static_cast<std::size_t>(nref);
        // The indices are point and pattern; REFS has a column index between reflection and
        // pattern. The arrays are zeroed after allocation, so a test that sets a few entries finds
        // zeros in the rest.
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.BK}) {
            a->allocate({n, 2, 1});
            a->fill(0.0f);
        }
        ra.REFS.allocate({r, 6, 2});
        ra.REFS.fill(0.0f);
        for (auto *a : {&ra.IREFS, &ra.IHKL}) {
            a->allocate({r, 2, 1});
            a->fill(0);
        }
        clear_prf_state();
        lkrn_runtime::open_text_unit(17);
    }
    ~Prf_Scenario() {
        lkrn_runtime::close_unit(17);
        auto &pa = lkrn_work_arrays::Point_Arrays;
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.BK})
            a->release();
        ra.REFS.release();
        ra.IREFS.release();
        ra.IHKL.release();
        clear_prf_state();
    }
    // The destructor of a copy would release the arrays and close the unit while the original is
    // still in use.
    Prf_Scenario(const Prf_Scenario &) = delete;
    Prf_Scenario &operator=(const Prf_Scenario &) = delete;

    // The title, phase 1's cell and symbol and pattern 1's temperature.
    static void header(const std::string &title = "COMMPbSO4 at room temperature") {
        // To be called after construction, which clears these values. The tabbed writer leaves out
        // the leading COMM of the default title.
        prf_t::Title = title;
        prf_t::Phase_Cell[0][0] = {8.48f, 5.397f, 6.958f, 90.0f, 90.0f, 90.0f};
        prf_t::Phase_Symmetry[0].Spg_Symbol = "P n m a";
        prf_t::Sample_Temperature[0] = 295.5f;
    }
    static void points(int p, const std::vector<Prf_Point> &pts) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        const std::size_t q = static_cast<std::size_t>(p - 1);
        // The count is replaced, but values beyond it stay in the arrays from an earlier, longer
        // list. The list must fit the npts given to the constructor.
        lkrn_run_dimensions::Run_Dimensions.NPTS[q] = static_cast<int>(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            pa.TXV(i, q) = pts[i].x;
            pa.Y(i, q) = pts[i].y;
            pa.YC(i, q) = pts[i].yc;
            pa.BK(i, q) = pts[i].bk;
        }
    }
    // The reflections in order; each phase's count is added to NREF_PH.
    static void reflections(int p, const std::vector<Prf_Reflection> &refs) {
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const std::size_t q = static_cast<std::size_t>(p - 1);
        for (std::size_t j = 0; j < refs.size(); ++j) {
            const Prf_Reflection &r = refs[j];
            ra.IREFS(j, q) = lkrn_packed_hkl::Pack_Hkl(r.h, r.k, r.l, r.w, r.phase);
            ra.REFS(j, 1, q) = r.position;
            ra.REFS(j, 3, q) = r.d;
            ra.IHKL(j, q) = r.ihkl;
            // Adds to the count and does not set it, so a second call for the same pattern needs
            // NREF_PH put back to 0 first, while the stored entries are overwritten from the first
            // one on.
            ++lkrn_reflection_tables::phase_in_pattern(r.phase, p).NREF_PH;
        }
    }
    // What unit 17 holds, then emptied for the next write.
    static std::string take() {
        // The text is fetched before the unit is opened again, because opening empties it.
        std::string s = lkrn_runtime::unit_text(17).value_or("");
        lkrn_runtime::open_text_unit(17);
        return s;
    }
};

inline std::vector<std::string> prf_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t a = 0;
    // A line end at the very end gives no extra line, so two ended lines give two entries. An
    // empty line in the middle is kept, and text after the last line end counts as a line too.
    while (a < text.size()) {
        std::size_t b = text.find('\n', a);
        if (b == std::string::npos)
            b = text.size();
        lines.push_back(text.substr(a, b - a));
        a = b + 1;
    }
    return lines;
}

} // namespace lkrn_test
