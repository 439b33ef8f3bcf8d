// Small phases for the search tests, built in the engine tables as the
// control-file reader and the run set-up would fill them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/table_registry.h"
#include "tests/engine/structure_factors/sf_support.h"

namespace search_test {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
using sf_test::Vec3;

inline constexpr int Max_Param = 64;
inline constexpr int Max_Refl = sf_test::Max_Refl;

// Tables of a run of one pattern: reflections at the top of the arrays.
inline void reset_search_tables() {
    // Every table that a run starts empty, the phase commands among them, as a run starts.
    lkrn_table_registry::Clear_Reset_Tables();
    sf_test::clear_tables();
    sf_test::allocate_arrays();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.MaxREFLX = Max_Refl;
    d.MaxPOINT = 2 * Max_Refl;
    d.MaxPARAM = Max_Param;
    auto &w = wa::Work_Arrays;
    for (auto *a : {&w.ILI, &w.NUMPAR, &w.JPOUT, &w.IANA}) {
        a->release();
        a->allocate({Max_Param, 1, 1});
        a->fill(0);
    }
    for (auto *a : {&w.SHF, &w.VLIM1, &w.VLIM2, &w.DERIV, &w.DVX}) {
        a->release();
        a->allocate({Max_Param, 1, 1});
        a->fill(0.0f);
    }
    w.VX.release();
    w.VX.allocate({Max_Param, 1, 1});
    w.VX.fill(0.0);
    for (auto *a : {&w.VALX, &w.SVALX}) {
        a->release();
        a->allocate({Max_Param + 1, 1, 1});
        a->fill(0.0f);
    }
    w.SOLUC.release();
    w.SOLUC.allocate({Max_Param, 10, 1});
    w.SOLUC.fill(0.0f);
    w.NAMPAR.release();
    w.NAMPAR.allocate(Max_Param, 1);
    for (int i = 0; i < Max_Param; ++i)
        w.NAMPAR.set(static_cast<std::size_t>(i), "");
    auto &ra = wa::Reflection_Arrays;
    ra.WGHT.release();
    ra.WGHT.allocate({2, 1, 1});
    ra.WGHT.fill({});
    auto &pa = wa::Point_Arrays;
    for (auto *a : {&pa.TXV, &pa.Y, &pa.YC}) {
        a->release();
        a->allocate({2 * Max_Refl, 2, 1});
        a->fill(0.0f);
    }
    std::fill(t::Phase_Param_Table.values.begin(), t::Phase_Param_Table.values.end(), 0.0f);
    std::fill(t::Phase_Param_Table.codes.begin(), t::Phase_Param_Table.codes.end(), 0.0f);
    std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
    std::fill(t::Atom_Param_Table.codes.begin(), t::Atom_Param_Table.codes.end(), 0.0f);
    for (auto &h : t::Phase_Header)
        h = {};
    for (auto &s : t::Magnetic_Domain_Set)
        s = {};
    for (auto &n : t::Domain_Population_Numbers)
        for (auto &d : n)
            d = {0, 0};
    for (auto &p : t::Nref_Int)
        p.fill(0);
    for (auto &p : t::Lambda_Int)
        p.fill(0.0f);
    t::Ipr.fill(0);
    t::Iwg.fill(0);
    t::Ls2.fill(0);
    t::Search_Conditions = {};
    t::Num_Ref = 0;
    t::Nre = 0;
    t::Nph = 1;
    lkrn_integrated_tables::Reset_Integrated_Tables();
    for (auto &k : t::Propagation_Vectors)
        k = {};
}

// Searched parameter m (1-based line) with number n and its limits.
inline void add_limit(int m, int n, float lo, float hi, float step, int bound,
                      const std::string &name) {
    auto &w = wa::Work_Arrays;
    const auto mi = static_cast<std::size_t>(m - 1), ni = static_cast<std::size_t>(n - 1);
    w.ILI(mi) = n;
    w.VLIM1(ni) = lo;
    w.VLIM2(ni) = hi;
    w.DVX(mi) = step < 0 ? -step : step;
    w.VX(mi) = step < 0 ? 1.0f : 0.0f;
    w.JPOUT(mi) = bound;
    w.NUMPAR(ni) = 1;
    w.NAMPAR.set(ni, name);
    t::Nre = std::max(t::Nre, m);
}

// Atom slot s of atom a refined as parameter n with multiplier m.
inline void refine_atom(int a, int s, int n, float m = 1.0f) {
    t::Atom_Param_Table.param_number(a, s) = n;
    t::Atom_Param_Table.code(a, s) = m;
}

inline void refine_phase_slot(int ph, int s, int n, float m = 1.0f, int p = 1) {
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, s, p)] = n;
    t::Phase_Param_Table.code(ph, s, p) = m;
}

// The metric slots 6..11 of an orthorhombic cell.
inline void set_metric(int ph, float a, float b, float c) {
    t::Phase_Param_Table.value(ph, 6, 1) = 1.0f / (a * a);
    t::Phase_Param_Table.value(ph, 7, 1) = 1.0f / (b * b);
    t::Phase_Param_Table.value(ph, 8, 1) = 1.0f / (c * c);
}

struct Obs {
    int h, k, l;
    float fobs, sigma, stl;
    int icod = 1;
};

// The reflections of phase 1 (the only phase), top-down from position
// MaxREFLX - n + 1; sums of the observations as the reader keeps them.
inline void set_reflections(const std::vector<Obs> &obs, int ph = 1) {
    auto &ra = wa::Reflection_Arrays;
    const int n = static_cast<int>(obs.size());
    const int first = Max_Refl - n + 1;
    auto &f = lkrn_integrated_tables::int_file(1, ph);
    f.All = {};
    for (int i = 0; i < n; ++i) {
        const auto j = static_cast<std::size_t>(first + i - 1);
        const Obs &o = obs[static_cast<std::size_t>(i)];
        ra.IREFS(j, 0) = lkrn_packed_hkl::Pack_Hkl(o.h, o.k, o.l, 0, ph);
        ra.IHKL(j, 0) = 0;
        ra.FOBS(j, 0) = o.fobs;
        ra.SIGM(j, 0) = o.sigma;
        ra.ICOD(j, 0) = o.icod;
        ra.REFS(j, 3, 0) = o.stl;
        ra.CORR(j, 0) = 1.0f;
        if (o.fobs > 0) {
            ++f.All.Nobs;
            f.All.SumF2 += o.fobs;
        }
    }
    t::Nref_Int[0][static_cast<std::size_t>(ph - 1)] = n;
}

} // namespace search_test
