// G(r) of a phase by direct summation over atom pairs: the translation list, the pair
// histogram, the average-density line, damping, scales and the Qmax termination filter.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/foundation/fft.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;

namespace {

// 2 sqrt(ln 2 / pi) and 4 ln 2: a Gaussian of FWHM H with unit area.
constexpr float Gauss_Norm = 0.93943727f;
constexpr float Gauss_Exp = 2.7725887f;
constexpr float Fwhm_Factor = 2.35482f;
constexpr float B_To_U = 0.012665148f; // 1 / (8 pi^2)

float length(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

int nint(float x) {
    return static_cast<int>(std::lround(x));
}

// Rough count of the pairs a window can hold, to size the pair table once.
double pair_estimate(int n_sites, int n_super, float volume, float r_lo, float r_hi) {
    const double rho = volume > 0.0f ? static_cast<double>(n_super) / volume : 0.0;
    const double shell =
        4.0 / 3.0 * std::numbers::pi * (std::pow(static_cast<double>(r_hi), 3) - std::pow(r_lo, 3));
    return 1.25 * n_sites * rho * shell + 1024.0;
}

std::size_t expected_pairs(int n_sites, int n_super, float volume, float r_lo, float r_hi) {
    return static_cast<std::size_t>(
        std::min(pair_estimate(n_sites, n_super, volume, r_lo, r_hi), 5.0e8));
}

// The longest diagonal of the cell, by which the translations reach past the window.
float cell_diagonal(const Cell_Type &cell) {
    float d = 0.0f;
    for (const Vec3 &v : {Vec3{1, 1, 1}, Vec3{-1, 1, 1}, Vec3{1, -1, 1}, Vec3{1, 1, -1}})
        d = std::max(d, length(cell.Cr_Orth_cel * v));
    return d;
}

// Bytes a pair costs from the histogram to the shells: its row, its code and its shell entry.
constexpr double Pair_Bytes = 64.0;
// Bytes of one translation: the work list, its squared length, the sort, the sorted list and
// its Cartesian form with its length.
constexpr double Translation_Bytes = 3.0 * sizeof(Vec3) + 2.0 * sizeof(float) + sizeof(int);

bool fits(double bytes) {
    return bytes < 1.0e18 && rt::memory_allows(static_cast<std::uint64_t>(bytes));
}

} // namespace

namespace detail {

bool calculation_fits(const PDF_Pattern &P, int phase, std::string &why) {
    const std::size_t f = static_cast<std::size_t>(phase - 1);
    const Cell_Type &cell = Cells[f];
    if (!fits(4.0 * sizeof(float) * std::max(P.npts, 0))) {
        why = "the " + rt::int_text(P.npts) +
              " points of the pattern need more memory than "
              "this machine has";
        return false;
    }
    const double t_hi = static_cast<double>(P.Rmax) + cell_diagonal(cell);
    double capacity = 1.0;
    for (std::size_t a = 0; a < 3; ++a)
        capacity *= 2.0 * (t_hi / cell.cell[a] + 2.5) + 1.0;
    const double pairs = pair_estimate(Sites[f].Natoms, Super_Atoms[f].Natoms, cell.CellVol,
                                       std::max(P.Rmin - 0.5f, 0.1f), P.Rmax + 0.5f);
    const std::string up_to = " up to " +
                              std::string(lkrn_text::trim(rt::write_fmt("(f12.2)", {P.Rmax}))) +
                              " angstroms need more memory than this machine has";
    if (!fits(capacity * Translation_Bytes)) {
        why = "the lattice translations" + up_to;
        return false;
    }
    if (!fits(pairs * Pair_Bytes)) {
        why = "the atom pairs" + up_to;
        return false;
    }
    return true;
}

} // namespace detail

void Time_Unit(double seconds, double &factor, std::string &unit) {
    const long n = std::lround(seconds);
    if (n < 60) {
        factor = 1.0;
        unit = " seconds";
    } else if (n > 3600) {
        factor = 1.0 / 3600.0;
        unit = " hours  ";
    } else {
        factor = 1.0 / 60.0;
        unit = " minutes";
    }
}

std::uint64_t Pack_Pair_Code(int atom, int site, int translation, int top) {
    auto field = [](int v, unsigned bits) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) & ((1ull << bits) - 1);
    };
    return field(atom, 10) | field(site, 10) << 10 | field(translation, 20) << 20 |
           field(top, 14) << 40;
}

void Build_Translation_List(const Cell_Type &cell, float r_lo, float r_hi, int &n,
                            std::vector<Vec3> &list) {
    list.clear();
    const float d = cell_diagonal(cell);
    const float t_lo = std::max(r_lo - d, 0.1f);
    const float t_hi = r_hi + d;
    const int na = nint(t_hi / cell.cell[0]) + 2;
    const int nb = nint(t_hi / cell.cell[1]) + 2;
    const int nc = nint(t_hi / cell.cell[2]) + 2;
    std::vector<Vec3> work;
    std::vector<float> squared;
    const std::size_t capacity = static_cast<std::size_t>(2 * na + 1) *
                                 static_cast<std::size_t>(2 * nb + 1) *
                                 static_cast<std::size_t>(2 * nc + 1);
    work.reserve(capacity);
    squared.reserve(capacity);
    work.push_back(Vec3{0, 0, 0});
    squared.push_back(0.0f);
    const float lo2 = t_lo * t_lo, hi2 = t_hi * t_hi;
    for (int i = -na; i <= na; ++i)
        for (int j = -nb; j <= nb; ++j)
            for (int k = -nc; k <= nc; ++k) {
                const Vec3 t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
                const Vec3 c = cell.Cr_Orth_cel * t;
                const float s = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
                if (s >= lo2 && s <= hi2) {
                    work.push_back(t);
                    squared.push_back(s);
                }
            }
    n = static_cast<int>(work.size());
    std::vector<int> index(work.size());
    mg::sort_r(squared, n, index);
    list.resize(work.size());
    for (std::size_t m = 0; m < work.size(); ++m)
        list[m] = work[static_cast<std::size_t>(index[m] - 1)];
}

void Compute_PDF_Pattern(int pattern, int phase, PDF_Pattern &P) {
    const double t0 = rt::cpu_time();
    const std::size_t f = static_cast<std::size_t>(phase - 1);
    const PDF_Phase &F = Phases[f];
    const Cell_Type &cell = Cells[f];
    const Space_Group_Type &spg = SpGroups[f];
    Atom_List_Type &sites = Sites[f];
    const Atom_List_Type &super = Super_Atoms[f];
    const std::vector<int> &parents = Super_Sites[f];
    const Pair_Type_Set &T =
        Pair_Types(static_cast<std::size_t>(pattern - 1), static_cast<std::size_t>(phase - 1));

    const std::size_t np =
        std::min({static_cast<std::size_t>(std::max(P.npts, 0)), P.Gcalc.size(), P.R.size()});
    std::vector<float> hist(np, 0.0f), damp(np, 1.0f);
    if (P.Qdamp > 0.0f)
        for (std::size_t i = 0; i < np; ++i) {
            const float q = P.Qdamp * P.R[i];
            damp[i] = std::exp(-0.5f * q * q);
        }
    const float r_lo = std::max(P.Rmin - 0.5f, 0.1f);
    const float r_hi = P.Rmax + 0.5f;
    std::fill(P.Gcalc.begin(), P.Gcalc.end(), 0.0f);

    Build_Translation_List(cell, P.Rmin, P.Rmax, N_Trans, Trans_List);
    // Cartesian translations and their lengths, in list order (increasing length).
    std::vector<Vec3> trans_c(Trans_List.size());
    std::vector<float> trans_len(Trans_List.size());
    for (std::size_t n = 0; n < Trans_List.size(); ++n) {
        trans_c[n] = cell.Cr_Orth_cel * Trans_List[n];
        trans_len[n] = length(trans_c[n]);
    }

    // Sites are placed in the cell of the supercell atoms, and each cell's atoms count once.
    const std::array<int, 3> nsc = detail::supercell_of(F);
    const double n_cell =
        static_cast<double>(super.Natoms) / static_cast<double>(nsc[0] * nsc[1] * nsc[2]);
    const float general = static_cast<float>(spg.Multiplicity);
    const float lo2 = r_lo * r_lo, hi2 = r_hi * r_hi;

    std::vector<detail::Pair_Row> pairs;
    pairs.reserve(expected_pairs(sites.Natoms, super.Natoms, cell.CellVol, r_lo, r_hi));
    for (int a = 1; a <= sites.Natoms; ++a) {
        Atom_Type &A = sites.Atom[static_cast<std::size_t>(a - 1)];
        const float fa = static_cast<float>(A.Mult) / general;
        A.Occ_Multiplier = fa;
        const float ca = A.Occ / fa;
        const Vec3 xa{A.X[0] / static_cast<float>(nsc[0]), A.X[1] / static_cast<float>(nsc[1]),
                      A.X[2] / static_cast<float>(nsc[2])};
        const bool a_iso = A.Thermal_Kind == "isotr";
        for (int b = 1; b <= super.Natoms; ++b) {
            const Atom_Type &B = super.Atom[static_cast<std::size_t>(b - 1)];
            const int p = parents[static_cast<std::size_t>(b - 1)];
            const int t =
                T.Type_Of(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(a - 1));
            const float w =
                static_cast<float>(A.Mult) * ca * T.Amp[static_cast<std::size_t>(t - 1)] * B.Occ;
            const bool iso = a_iso && B.Thermal_Kind == "isotr";
            const Mat3 Q = iso ? Mat3{} : detail::pair_quadratic_form(A.U, B.U, cell);
            const float s_iso = (A.Biso + B.Biso) * B_To_U;
            const Vec3 base = B.X - xa;
            const Vec3 base_c = cell.Cr_Orth_cel * base;
            const float base_len = length(base_c);
            for (std::size_t n = 0; n < trans_c.size(); ++n) {
                // The list grows in length: no later translation reaches the window.
                if (trans_len[n] - base_len > r_hi + 1.0e-3f)
                    break;
                const Vec3 v = trans_c[n] + base_c;
                const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
                if (d2 < lo2 || d2 > hi2)
                    continue;
                const float d = std::sqrt(d2);
                float s2 = s_iso;
                if (!iso) {
                    const Vec3 u = (Trans_List[n] + base) / d;
                    s2 = lkrn_vec3::dot(u, Q * u);
                }
                if (s2 < 0.0f)
                    continue;
                const float c = 1.0f - F.Delta1 / d - F.Delta2 / d2 + P.Qbroad * P.Qbroad * d2;
                if (c < 0.0f)
                    continue;
                float h = Fwhm_Factor * std::sqrt(s2 * c);
                if (d < F.Rcut)
                    h *= F.Sratio;
                // A pair without width has no Gaussian; it stays in the pair list.
                if (h > 0.0f && np > 0) {
                    const int i1 = std::max(nint((d - 2.12f * h - P.Rmin) / P.Rstep + 1.0f), 1);
                    const int i2 = std::min(nint((d + 2.12f * h - P.Rmin) / P.Rstep + 1.0f),
                                            static_cast<int>(np));
                    const float amp = w * (Gauss_Norm / h);
                    const float e = Gauss_Exp / (h * h);
                    for (int i = i1; i <= i2; ++i) {
                        const float x = P.R[static_cast<std::size_t>(i - 1)] - d;
                        hist[static_cast<std::size_t>(i - 1)] += amp * std::exp(-e * x * x);
                    }
                }
                pairs.push_back({t, d, A.Mult, a, b, h, static_cast<int>(n + 1)});
            }
        }
    }

    const double scale = static_cast<double>(F.Conc) * static_cast<double>(P.Scale);
    const double density = 4.0 * std::numbers::pi * static_cast<double>(F.Rho0);
    for (std::size_t i = 0; i < np; ++i) {
        const double r = P.R[i];
        P.Gcalc[i] = static_cast<float>((static_cast<double>(hist[i]) / n_cell / r - density * r) *
                                        damp[i] * scale);
    }
    if (P.Use_Qmax)
        detail::qmax_filter(std::span<float>(P.Gcalc.data(), np), P.Qmax, P.Rstep);

    const double t1 = rt::cpu_time();
    detail::cpu_line(" => CPU-time used to calculate PDF: ", t1 - t0);
    detail::build_pair_list(pairs, P.Rstep, F.Keep_Pairs, F.N_Pair_Types, t1);
}

namespace detail {

Mat3 pair_quadratic_form(const std::array<float, 6> &ua, const std::array<float, 6> &ub,
                         const Cell_Type &cell) {
    std::array<float, 6> s{};
    for (std::size_t k = 0; k < 6; ++k)
        s[k] = ua[k] + ub[k];
    const Vec3 &r = cell.rcell;
    const Mat3 u{s[0] * r[0] * r[0], s[3] * r[0] * r[1], s[4] * r[0] * r[2],
                 s[3] * r[0] * r[1], s[1] * r[1] * r[1], s[5] * r[1] * r[2],
                 s[4] * r[0] * r[2], s[5] * r[1] * r[2], s[2] * r[2] * r[2]};
    return lkrn_vec3::transpose(cell.GD) * u * cell.GD;
}

void cpu_line(std::string_view prefix, double seconds) {
    double factor = 1.0;
    std::string unit;
    Time_Unit(seconds, factor, unit);
    console(rt::write_fmt("(a,f10.2,a)", {prefix, seconds * factor, unit}));
}

void qmax_filter(std::span<float> g, float qmax, float rstep) {
    const std::size_t n = g.size();
    if (n == 0)
        return;
    const std::size_t m = 2 * n - 1;
    std::vector<lkrn_fft::Complex> a(m, {0.0f, 0.0f});
    for (std::size_t i = 0; i < n; ++i)
        a[i] = {g[i], 0.0f};
    a = lkrn_fft::Fft_1D(a);
    const float product = qmax * rstep * static_cast<float>(m);
    const long kmax =
        static_cast<long>(std::ceil(static_cast<double>(product) / (2.0 * std::numbers::pi)));
    // 1-based kmax … m - kmax + 2: every component with |j| >= kmax - 1.
    const long lo = std::max(kmax, 1L);
    const long hi = std::min(static_cast<long>(m) - kmax + 2, static_cast<long>(m));
    for (long k = lo; k <= hi; ++k)
        a[static_cast<std::size_t>(k - 1)] = {0.0f, 0.0f};
    a = lkrn_fft::Fft_1D(a, std::nullopt, true);
    for (std::size_t i = 0; i < n; ++i)
        g[i] = a[i].real();
}

} // namespace detail

} // namespace lkrn_pdf
