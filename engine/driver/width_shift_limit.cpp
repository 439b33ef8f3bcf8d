#include "engine/driver/width_shift_limit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/driver/cycle_normal_equations.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/strain_broadening.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_width_shift_limit {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Phase_Slot;

constexpr int Max_Halvings = 20;

// One width slot of a phase in a pattern: its parameter and the move of its
// value per unit of the parameter's shift.
struct Width_Slot {
    int n = 0;
    float per_shift = 0.0f;
};

// U, V, W, GauSiz of the first wavelength set, U, V, W of the second, then
// the fifteen strain coefficients.
constexpr std::size_t Caglioti_Slots = 7, Strain_Slots = 15;
using Width_Slots = std::array<Width_Slot, Caglioti_Slots + Strain_Slots>;

Width_Slots width_slots(int ph, int q, int n_params) {
    constexpr std::array<int, Caglioti_Slots> caglioti{
        Phase_Slot::U,      Phase_Slot::V,          Phase_Slot::W,         Phase_Slot::GSize,
        Phase_Slot::U_Lam2, Phase_Slot::U_Lam2 + 1, Phase_Slot::U_Lam2 + 2};
    Width_Slots w{};
    for (std::size_t j = 0; j < w.size(); ++j) {
        const int slot = j < Caglioti_Slots
                             ? caglioti[j]
                             : Phase_Slot::Strain1 + static_cast<int>(j - Caglioti_Slots);
        const int n = t::Phase_Param_Table.number(ph, slot, q);
        if (n < 1 || n > n_params)
            continue;
        w[j] = {n, t::R_pr * t::Phase_Param_Table.multiplier(ph, slot, q)};
    }
    return w;
}

float slot_move(const Width_Slot &s) {
    const auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    return s.n == 0 ? 0.0f
                    : static_cast<float>(s.per_shift * vx(static_cast<std::size_t>(s.n - 1)));
}

bool strain_refined(const Width_Slots &w) {
    for (std::size_t j = Caglioti_Slots; j < w.size(); ++j)
        if (w[j].n != 0)
            return true;
    return false;
}

// The tan^2 theta coefficients that each strain slot adds to U for reflection k, per unit of
// its slot's move, before the factor mix; false when the reflection has none.
bool strain_terms(int k, int q, std::array<float, Strain_Slots> &terms, float &mix) {
    lkrn_reflection_context::Reflection_Context c;
    terms.fill(0.0f);
    if (!lkrn_reflection_context::begin_reflection(k, q, c))
        return false;
    float dst2 = 0.0f;
    std::array<float, 21> d{};
    lkrn_strain_broadening::STRAIN(q, k, c.h[0], c.h[1], c.h[2], c.ph, dst2, c.Q, c.metric, &d);
    // Profile 7 mixes (1 - z)^2 of the strain into the Gaussian width.
    mix = 1.0f;
    if (c.code == 7) {
        const float z = t::Phase_Param_Table.value(c.ph, Phase_Slot::LorStr, q);
        mix = (1.0f - z) * (1.0f - z);
    }
    std::copy_n(d.begin(), Strain_Slots, terms.begin());
    return true;
}

// The change of the strain term (the tan^2 theta coefficient it adds to U) of
// reflection k with the strain shifts as they stand.
float strain_change(const Width_Slots &w, int k, int q) {
    std::array<float, Strain_Slots> terms{};
    float mix = 1.0f;
    if (!strain_terms(k, q, terms, mix))
        return 0.0f;
    float change = 0.0f;
    for (std::size_t j = 0; j < Strain_Slots; ++j)
        change += terms[j] * slot_move(w[Caglioti_Slots + j]);
    return change * mix;
}

// The change of HG^2 of reflection k at tan(theta) t with the shifts as they
// stand, times f.
float hg2_change(const Width_Slots &w, bool second_set, float t2, float t1, float f, float strain) {
    const std::size_t o = second_set ? 4 : 0;
    const float dU = slot_move(w[o]) + strain, dV = slot_move(w[o + 1]), dW = slot_move(w[o + 2]);
    const float dG = slot_move(w[3]);
    return f * ((dU * t2 + dV * t1 + dW) + dG * (1.0f + t2));
}

// A position inside the pattern's range and outside its excluded regions. The
// widths of the reflections beyond (those of the list's margin) no point of
// the pattern measures: holding the shifts for them kept U, V and W on a bound
// that the data never ask for.
bool observed(int q, float tt) {
    if (tt < t::Thmin(q) || tt > t::Thmax(q))
        return false;
    const int nex = std::clamp(t::Nex(q), 0, t::Max_Excluded_Regions);
    for (int e = 0; e < nex; ++e) {
        const std::size_t j = static_cast<std::size_t>(e);
        if (tt >= t::Excluded_Low(q)[j] && tt <= t::Excluded_High(q)[j])
            return false;
    }
    return true;
}

struct Worst {
    bool any = false;
    float at = 0.0f;
};

// True when the change takes a positive HG^2 below zero.
bool crosses_zero(float hg2, float change) {
    return change < 0.0f && hg2 > 0.0f && hg2 + change < 0.0f;
}

// The reflections of pattern q, of every phase, as the tables hold them.
int reflections_of(int q) {
    int nref = 0;
    for (int p = 1; p <= t::Nph && p <= t::Max_Phases; ++p)
        nref += lkrn_reflection_tables::phase_in_pattern(p, q).NREF_PH;
    return std::min(nref, lkrn_run_dimensions::Run_Dimensions.MaxREFLX);
}

// A position whose HG^2 the width shifts lower: a reflection k (1-based) of the phase or
// an end of the range (k 0), with its HG^2 and its change at the fraction f of the shifts.
struct Position {
    int k = 0;
    float at = 0.0f, t1 = 0.0f, hg2 = 0.0f, change = 0.0f;
    bool second_set = false;
};

// Every reflection of phase ph inside the pattern's range whose HG^2 the shifts times f
// lower, then the ends of the range, where no reflection may lie: past the last
// reflection a falling HG^2 would go below zero unseen. The ends' HG^2 has the phase's
// Caglioti and size terms only (the strain term belongs to a reflection). A width already
// held at the floor has no sign left to keep: holding the shifts for it would only freeze
// them while the other parameters move on. visit returns true to stop the walk.
template <class Visit>
bool walk_positions(int ph, int q, const Width_Slots &w, float f, Visit visit) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    const int nref = reflections_of(q);
    const bool l2 = t::Lambda2_Widths(q);
    const bool strain = strain_refined(w);
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq));
        if (u.phase != ph)
            continue;
        const float tt = ra.REFS(kk, 1, qq);
        if (!observed(q, tt))
            continue;
        const float theta = 0.5f * tt * 0.017453292f;
        if (!(theta > 0.0f && theta < 1.5707963f))
            continue;
        const float t1 = std::tan(theta);
        const float ds = strain ? strain_change(w, k + 1, q) : 0.0f;
        const bool second = l2 && u.component == 2;
        const float change = hg2_change(w, second, t1 * t1, t1, f, ds);
        if (change >= 0.0f)
            continue;
        const float hg = ra.HALFG(kk, qq);
        if (lkrn_reflection_context::width_held(hg))
            continue;
        if (visit(Position{k + 1, tt, t1, hg * hg, change, second}))
            return true;
    }
    const auto &pt = t::Phase_Param_Table;
    for (const float tt : {t::Thmin(q), t::Thmax(q)}) {
        const float theta = 0.5f * tt * 0.017453292f;
        if (!(theta > 0.0f && theta < 1.5707963f))
            continue;
        const float t1 = std::tan(theta), c = std::cos(theta);
        for (int set = 0; set < (l2 ? 2 : 1); ++set) {
            const int su = set == 1 ? Phase_Slot::U_Lam2 : Phase_Slot::U;
            const float hg2 = pt.value(ph, su + 2, q) +
                              pt.value(ph, Phase_Slot::GSize, q) / (c * c) +
                              (pt.value(ph, su + 1, q) + pt.value(ph, su, q) * t1) * t1;
            const float change = hg2_change(w, set == 1, t1 * t1, t1, f, 0.0f);
            if (visit(Position{0, tt, t1, hg2, change, set == 1}))
                return true;
        }
    }
    return false;
}

// True when, with the shifts times f, a reflection of phase ph inside the
// pattern's range, or an end of the range, would get a negative HG^2 that its
// change does not raise; worst names the position found.
bool goes_negative(int ph, int q, const Width_Slots &w, float f, Worst &worst) {
    return walk_positions(ph, q, w, f, [&](const Position &p) {
        if (!crosses_zero(p.hg2, p.change))
            return false;
        worst = {true, p.at};
        return true;
    });
}

// One line on the console and in the listing for parameter n: its shift halved
// `halvings` times, or shortened (0), for the position at (a time of flight for tof).
void report(int n, int halvings, float at, int ph, bool tof = false) {
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    const std::string name =
        static_cast<std::size_t>(n) <= names.size()
            ? std::string(lkrn_text::trim(names(static_cast<std::size_t>(n - 1))))
            : rt::int_text(n);
    const std::string line =
        tof && halvings > 0
            ? rt::write_fmt("(a,a,a,i3,a,f14.4,a,i4)",
                            {" WARNING, shift of ", name, " halved", halvings,
                             " times: Gaussian variance < 0 at TOF:", at, " for phase no. ", ph})
        : tof
            ? rt::write_fmt("(a,a,a,f14.4,a,i4)", {" WARNING, shift of ", name,
                                                   " shortened: Gaussian variance < 0 at TOF:", at,
                                                   " for phase no. ", ph})
        : halvings > 0 ? rt::write_fmt("(a,a,a,i3,a,f8.3,a,i4)",
                                       {" WARNING, shift of ", name, " halved", halvings,
                                        " times: Square of FWHM(G) < 0 at 2theta: ", at,
                                        " for phase no. ", ph})
                       : rt::write_fmt("(a,a,a,f8.3,a,i4)",
                                       {" WARNING, shift of ", name,
                                        " shortened: Square of FWHM(G) < 0 at 2theta: ", at,
                                        " for phase no. ", ph});
    lkrn_front_end::Write_Message(line);
    rt::write_unit(lkrn_run_globals::Listing_Unit, "(a)", {line});
}

// The parameters (0-based) of the width shifts cut this cycle, over every
// phase and pattern, each once; reused from cycle to cycle.
std::vector<std::size_t> &cut_params() {
    static std::vector<std::size_t> cut;
    return cut;
}

bool is_cut(std::size_t j) {
    const auto &cut = cut_params();
    return std::find(cut.begin(), cut.end(), j) != cut.end();
}

// Solves the m x m system held with its right-hand side in column m of a (rows `stride`
// apart) by Gauss-Jordan with partial pivots; column m then holds the solution. False on
// a vanishing pivot.
bool solve_in_place(double *a, std::size_t m, std::size_t stride) {
    auto at = [&](std::size_t r, std::size_t k) -> double & { return a[r * stride + k]; };
    for (std::size_t k = 0; k < m; ++k) {
        std::size_t piv = k;
        for (std::size_t r = k + 1; r < m; ++r)
            if (std::fabs(at(r, k)) > std::fabs(at(piv, k)))
                piv = r;
        if (piv != k)
            for (std::size_t j = 0; j <= m; ++j)
                std::swap(at(k, j), at(piv, j));
        if (!(std::fabs(at(k, k)) > 1.0e-30))
            return false;
        for (std::size_t r = 0; r < m; ++r) {
            if (r == k)
                continue;
            const double g = at(r, k) / at(k, k);
            for (std::size_t j = k; j <= m; ++j)
                at(r, j) -= g * at(k, j);
        }
    }
    for (std::size_t r = 0; r < m; ++r)
        at(r, m) /= at(r, r);
    return true;
}

// The other shifts were solved together with the full width shifts, which they
// partly make up for (X and Y take over a Gaussian width that falls): left as
// they stand beside cut width shifts they overshoot, and the fit ends worse
// than it started. Each other shift becomes the least-squares solution at the
// widths' final shifts d'_w, s_o + C_ow C_ww^-1 (d'_w - s_w), from the solved
// shifts s and the inverse normal matrix C, halved where the damping halved
// its solved shift. previous_shift follows a shift it held.
void follow_cut_widths(int n_params, std::span<double> previous_shift,
                       std::span<const double> solution) {
    const auto &c = lkrn_work_arrays::Work_Arrays.RJAC;
    auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    const auto &cut = cut_params();
    const std::size_t m = cut.size(), n = static_cast<std::size_t>(n_params);
    if (m == 0 || solution.size() < n)
        return;
    static std::vector<double> work;
    work.assign(m * (m + 1), 0.0);
    auto a = [&](std::size_t r, std::size_t k) -> double & { return work[r * (m + 1) + k]; };
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t k = 0; k < m; ++k)
            a(r, k) = c(cut[r], cut[k]);
        a(r, m) = vx(cut[r]) - solution[cut[r]];
    }
    // C_ww is a block of a covariance matrix.
    if (!solve_in_place(work.data(), m, m + 1))
        return;
    for (std::size_t o = 0; o < n; ++o) {
        if (is_cut(o))
            continue;
        double best = solution[o];
        for (std::size_t r = 0; r < m; ++r)
            best += c(o, cut[r]) * a(r, m);
        const double before = vx(o);
        const bool damped = before != solution[o];
        vx(o) = damped ? 0.5 * best : best;
        if (o < previous_shift.size() && previous_shift[o] == before)
            previous_shift[o] = vx(o);
    }
}

// The position whose HG^2 the shifts take below zero soonest (the least fraction
// hg2 / -change of them that it allows), with the coefficient of each slot's move in
// its HG^2, which is linear in them.
struct Binding {
    bool any = false;
    float at = 0.0f;
    float hg2 = 0.0f;
    float ratio = 0.0f;
    float t2 = 0.0f;
    std::array<float, Caglioti_Slots + Strain_Slots> coef{};
};

bool binds_sooner(const Binding &b, float hg2, float change) {
    return crosses_zero(hg2, change) && (!b.any || hg2 / -change < b.ratio);
}

void take(Binding &b, float hg2, float change, float at, bool second_set, float t1) {
    const std::size_t o = second_set ? 4 : 0;
    b.any = true;
    b.ratio = hg2 / -change;
    b.hg2 = hg2;
    b.at = at;
    b.t2 = t1 * t1;
    b.coef.fill(0.0f);
    b.coef[o] = t1 * t1;
    b.coef[o + 1] = t1;
    b.coef[o + 2] = 1.0f;
    b.coef[3] = 1.0f + t1 * t1;
}

// Over the same positions as goes_negative, at the whole shifts.
Binding binding_point(int ph, int q, const Width_Slots &w) {
    Binding b;
    int strain_k = 0;
    walk_positions(ph, q, w, 1.0f, [&](const Position &p) {
        if (binds_sooner(b, p.hg2, p.change)) {
            take(b, p.hg2, p.change, p.at, p.second_set, p.t1);
            strain_k = p.k;
        }
        return false;
    });
    if (b.any && strain_k > 0 && strain_refined(w)) {
        std::array<float, Strain_Slots> terms{};
        float mix = 1.0f;
        if (strain_terms(strain_k, q, terms, mix))
            for (std::size_t j = 0; j < Strain_Slots; ++j)
                b.coef[Caglioti_Slots + j] = b.t2 * terms[j] * mix;
    }
    return b;
}

// Scaling alone only crawls where the Gaussian width of one position already stands
// near zero: every fraction of shifts that lower it there takes it below, and U, V and
// W stayed behind while the rest converged around them. The width shifts become instead
// the least-squares step on which the HG^2 of each binding position falls by half at
// most: d' = d - C A' (A C A')^-1 (A d - t), with A the HG^2 of those positions per
// unit of each parameter's shift, t = -hg2/2 and C the inverse normal matrix. A
// position that the step then takes below zero joins them, up to four. The other
// shifts then follow the cut widths as any cut does. False when the step is left as
// it was.
constexpr std::size_t Max_Binding = 4;

template <class Slot_Set, class Bind>
bool project_on_binding(const Slot_Set &w, Bind binding, int n_params,
                        std::span<double> previous_shift, float &at) {
    const auto &c = lkrn_work_arrays::Work_Arrays.RJAC;
    auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    const std::size_t n = static_cast<std::size_t>(n_params);
    constexpr std::size_t Slots = Caglioti_Slots + Strain_Slots;
    // The width parameters of the phase, each once, not cut for an earlier phase.
    std::array<std::size_t, Slots> param{};
    std::array<double, Slots> d{};
    std::size_t m = 0;
    for (const Width_Slot &s : w) {
        if (s.n == 0)
            continue;
        const std::size_t i = static_cast<std::size_t>(s.n - 1);
        if (i >= n || is_cut(i) ||
            std::find(param.begin(), param.begin() + m, i) != param.begin() + m)
            continue;
        param[m] = i;
        d[m++] = vx(i);
    }
    if (m == 0)
        return false;
    // Row r of A by parameter, and its target.
    std::array<std::array<double, Slots>, Max_Binding> a{};
    std::array<double, Max_Binding> target{};
    std::size_t rows = 0;
    bool moved = false;
    while (rows < Max_Binding) {
        const Binding b = binding(w);
        if (!b.any)
            break;
        auto &row = a[rows];
        row.fill(0.0);
        for (std::size_t j = 0; j < w.size(); ++j) {
            if (w[j].n == 0 || b.coef[j] == 0.0f)
                continue;
            const std::size_t i = static_cast<std::size_t>(w[j].n - 1);
            const auto at_param = std::find(param.begin(), param.begin() + m, i);
            if (at_param != param.begin() + m)
                row[static_cast<std::size_t>(at_param - param.begin())] +=
                    static_cast<double>(w[j].per_shift) * b.coef[j];
        }
        target[rows] = -0.5 * static_cast<double>(b.hg2);
        ++rows;
        // (A C A') mu = A d - t.
        std::array<double, Max_Binding *(Max_Binding + 1)> g{};
        const std::size_t stride = Max_Binding + 1;
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t k = 0; k < rows; ++k) {
                double sum = 0.0;
                for (std::size_t u = 0; u < m; ++u)
                    for (std::size_t v = 0; v < m; ++v)
                        sum += a[r][u] * c(param[u], param[v]) * a[k][v];
                g[r * stride + k] = sum;
            }
            double ad = 0.0;
            for (std::size_t u = 0; u < m; ++u)
                ad += a[r][u] * d[u];
            g[r * stride + rows] = ad - target[r];
        }
        if (!solve_in_place(g.data(), rows, stride))
            break;
        std::array<double, Max_Binding> mu{};
        for (std::size_t r = 0; r < rows; ++r)
            mu[r] = g[r * stride + rows];
        for (std::size_t u = 0; u < m; ++u) {
            double shift = d[u];
            for (std::size_t v = 0; v < m; ++v) {
                double atmu = 0.0;
                for (std::size_t r = 0; r < rows; ++r)
                    atmu += a[r][v] * mu[r];
                shift -= c(param[u], param[v]) * atmu;
            }
            const std::size_t i = param[u];
            const double before = vx(i);
            vx(i) = shift;
            if (i < previous_shift.size() && previous_shift[i] == before)
                previous_shift[i] = vx(i);
            moved = true;
        }
        if (rows == 1)
            at = b.at;
    }
    return moved;
}

// The width shifts of slots w times f, each parameter cut once over the phases and
// patterns; each one moved gets its line.
void cut_slots(std::span<const Width_Slot> w, float f, std::span<double> previous_shift,
               int halvings, float at, int ph, bool tof) {
    auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    for (const Width_Slot &s : w) {
        const std::size_t i = static_cast<std::size_t>(s.n - 1);
        if (s.n == 0 || is_cut(i))
            continue;
        cut_params().push_back(i);
        if (vx(i) == 0.0)
            continue;
        const double before = vx(i);
        vx(i) *= f;
        if (i < previous_shift.size() && previous_shift[i] == before)
            previous_shift[i] = vx(i);
        report(s.n, std::min(halvings, Max_Halvings), at, ph, tof);
    }
}

// The fraction f of the width shifts, halved until negative(f, worst) no longer holds; 0
// after Max_Halvings.
template <class Negative> float scaled_fraction(Negative negative, Worst &worst, int &halvings) {
    float f = 1.0f;
    halvings = 0;
    while (negative(f, worst)) {
        if (++halvings > Max_Halvings)
            return 0.0f;
        f *= 0.5f;
    }
    return f;
}

// Scaling that keeps a sixteenth of the width shifts or less only crawls along a width
// that stands near zero at one position (it takes them below zero there at any
// fraction): the widths then stay behind while the rest converges around them.
constexpr int Crawling_Halvings = 4;

void limit_phase(int ph, int q, int n_params, std::span<double> previous_shift) {
    const Width_Slots w = width_slots(ph, q, n_params);
    if (std::all_of(w.begin(), w.end(), [](const Width_Slot &s) { return s.n == 0; }))
        return;
    Worst worst;
    int halvings = 0;
    const auto negative = [&](float f, Worst &at) { return goes_negative(ph, q, w, f, at); };
    float f = scaled_fraction(negative, worst, halvings);
    if (halvings == 0)
        return;
    float projected_at = 0.0f;
    if (halvings >= Crawling_Halvings &&
        project_on_binding(
            w, [&](const Width_Slots &s) { return binding_point(ph, q, s); }, n_params,
            previous_shift, projected_at)) {
        f = scaled_fraction(negative, worst, halvings);
    }
    cut_slots(w, f, previous_shift, halvings, halvings > 0 ? worst.at : projected_at, ph, false);
}

// Time of flight: the Gaussian variance of reflection k, s0 + (s1 + (s2 + Z1) d^2) d^2 plus
// terms no shift moves here, is HALFG itself. Its shifts are halved together until no
// variance inside the range goes below zero: a variance held at the floor leaves its
// parameters without derivative, and Sig-2 had crawled on below zero at every peak.
constexpr std::array<int, 4> Tof_Variance{Phase_Slot::Sig2, Phase_Slot::Z1, Phase_Slot::Sig1,
                                          Phase_Slot::Sig0};
using Tof_Slots = std::array<Width_Slot, Tof_Variance.size()>;

// Every reflection of phase ph inside the pattern's range whose variance is not held at the
// floor, with its time of flight, variance, d^2 and the change of the variance at the fraction
// f of the shifts. visit returns true to stop the walk.
template <class Visit> bool walk_tof(int ph, int q, const Tof_Slots &w, float f, Visit visit) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    const int nref = reflections_of(q);
    const float d4 = f * (slot_move(w[0]) + slot_move(w[1])), d2 = f * slot_move(w[2]),
                d0 = f * slot_move(w[3]);
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        if (lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq)).phase != ph)
            continue;
        const float tof = ra.REFS(kk, 1, qq);
        if (!observed(q, tof))
            continue;
        const float variance = ra.HALFG(kk, qq);
        if (lkrn_reflection_context::width_held(variance))
            continue;
        const float d = ra.REFS(kk, 3, qq), dd = d * d;
        if (visit(tof, variance, dd, d0 + (d2 + d4 * dd) * dd))
            return true;
    }
    return false;
}

bool tof_goes_negative(int ph, int q, const Tof_Slots &w, float f, Worst &worst) {
    return walk_tof(ph, q, w, f, [&](float tof, float variance, float, float change) {
        if (change >= 0.0f || variance + change >= 0.0f)
            return false;
        worst = {true, tof};
        return true;
    });
}

// The reflection whose variance the whole shifts take below zero soonest, with each slot's
// coefficient in it (d^4, d^4, d^2, 1).
Binding tof_binding_point(int ph, int q, const Tof_Slots &w) {
    Binding b;
    walk_tof(ph, q, w, 1.0f, [&](float tof, float variance, float dd, float change) {
        if (!binds_sooner(b, variance, change))
            return false;
        b.any = true;
        b.ratio = variance / -change;
        b.hg2 = variance;
        b.at = tof;
        b.coef.fill(0.0f);
        b.coef[0] = b.coef[1] = dd * dd;
        b.coef[2] = dd;
        b.coef[3] = 1.0f;
        return false;
    });
    return b;
}

void limit_tof_phase(int ph, int q, int n_params, std::span<double> previous_shift) {
    Tof_Slots w{};
    for (std::size_t j = 0; j < w.size(); ++j) {
        const int n = t::Phase_Param_Table.number(ph, Tof_Variance[j], q);
        if (n >= 1 && n <= n_params)
            w[j] = {n, t::R_pr * t::Phase_Param_Table.multiplier(ph, Tof_Variance[j], q)};
    }
    if (std::all_of(w.begin(), w.end(), [](const Width_Slot &s) { return s.n == 0; }))
        return;
    Worst worst;
    int halvings = 0;
    const auto negative = [&](float g, Worst &at) { return tof_goes_negative(ph, q, w, g, at); };
    float f = scaled_fraction(negative, worst, halvings);
    if (halvings == 0)
        return;
    // Halving crawls here as it does on a Caglioti width: Sig-2 and Sig-1 of opposite signs
    // hold the variance near zero at one d, and the widths stayed behind.
    float projected_at = 0.0f;
    if (halvings >= Crawling_Halvings &&
        project_on_binding(
            w, [&](const Tof_Slots &s) { return tof_binding_point(ph, q, s); }, n_params,
            previous_shift, projected_at))
        f = scaled_fraction(negative, worst, halvings);
    cut_slots(w, f, previous_shift, halvings, halvings > 0 ? worst.at : projected_at, ph, true);
}

} // namespace

void Limit_Width_Shifts(int n_params, std::span<double> previous_shift,
                        std::span<const double> solution, std::span<const double> to_limit) {
    if (n_params <= 0)
        return;
    cut_params().clear();
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int q = 1; q <= npatt; ++q) {
        const std::size_t qq = static_cast<std::size_t>(q - 1);
        if (t::Pattern_Flag[qq] == 0 || (t::Uni(q) != 0 && t::Uni(q) != 1) ||
            lkrn_run_globals::Integrated_Intensity_Pattern[qq])
            continue;
        for (int ph = 1; ph <= t::Nph && ph <= t::Max_Phases; ++ph)
            if (t::Phase_Pattern(ph, q).Contr != 0) {
                if (t::Uni(q) == 1)
                    limit_tof_phase(ph, q, n_params, previous_shift);
                else
                    limit_phase(ph, q, n_params, previous_shift);
            }
    }
    const std::size_t n = static_cast<std::size_t>(n_params);
    if (cut_params().empty() || to_limit.size() < n) {
        follow_cut_widths(n_params, previous_shift, solution);
        return;
    }
    // The other shifts follow the cut widths; one that the following takes past its guard's
    // limit is held at no shift with them, and the rest follow again from where they were.
    auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    const std::vector<double> shifts(vx.data(), vx.data() + n);
    const std::vector<double> reference(previous_shift.begin(), previous_shift.end());
    std::vector<std::size_t> held;
    for (;;) {
        follow_cut_widths(n_params, previous_shift, solution);
        const std::size_t before = held.size();
        for (std::size_t k = 0; k < n; ++k)
            if (to_limit[k] != 0.0 && !is_cut(k) && vx(k) / to_limit[k] > 1.0)
                held.push_back(k);
        if (held.size() == before)
            break;
        std::copy(shifts.begin(), shifts.end(), vx.data());
        std::copy(reference.begin(), reference.end(), previous_shift.begin());
        for (std::size_t k : held) {
            vx(k) = 0.0;
            previous_shift[k] = 0.0;
            if (!is_cut(k))
                cut_params().push_back(k);
        }
    }
    lkrn_cycle_normal_equations::Report_Held_At_Limit(std::vector<int>(held.begin(), held.end()));
}

} // namespace lkrn_width_shift_limit
