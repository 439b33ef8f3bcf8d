// G(r) of a phase by direct summation over atom pairs: the translation list, the pair
// histogram, the average-density line, damping, scales and the Qmax termination filter.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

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
// 2 sqrt(2 ln 2), which turns the standard deviation of a Gaussian into its full width at half
// maximum.
constexpr float Fwhm_Factor = 2.35482f;
constexpr float B_To_U = 0.012665148f; // 1 / (8 pi^2)

float length(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
int nint(float x) {
    return static_cast<int>(std::lround(x));
}

// The direct metric in double precision, for the distances the shells are judged on.
std::array<std::array<double, 3>, 3> double_metric(const Cell_Type &cell) {
    // g[i][j] is the dot product of axes i and j. With i = 0 and j = 1 the index 3 - i - j picks
    // ang[2], the angle between a and b.
    std::array<std::array<double, 3>, 3> g{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double ai = cell.cell[i], aj = cell.cell[j];
            // The angle between axes i and j is the one of the third axis.
            g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                i == j
                    ? ai * aj
                    : ai * aj * lkrn_math_general::cosd(static_cast<double>(cell.ang[3 - i - j]));
        }
    return g;
}

// Square root of v·g·v for a fractional v. Rounding can leave a tiny negative sum for a vector
// near zero, and the clamp keeps the root from returning NaN.
double metric_length(const std::array<std::array<double, 3>, 3> &g,
                     const std::array<double, 3> &v) {
    double s = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            s += v[i] * g[i][j] * v[j];
    return std::sqrt(std::max(s, 0.0));
}

// Rough count of the pairs a window can hold, to size the pair table once.
double pair_estimate(int n_sites, int n_super, float volume, float r_lo, float r_hi) {
    // A volume of zero or less gives no density, and the estimate then falls to its constant 1024.
    const double rho = volume > 0.0f ? static_cast<double>(n_super) / volume : 0.0;
    const double shell =
        4.0 / 3.0 * std::numbers::pi * (std::pow(static_cast<double>(r_hi), 3) - std::pow(r_lo, 3));
    // The atoms expected in the spherical shell r_lo … r_hi around each site, with a quarter more
    // as margin. It is a size hint, not a limit.
    return 1.25 * n_sites * rho * shell + 1024.0;
}

// The cap keeps the reservation bounded for a huge window; the vectors still grow past it when
// more pairs turn up.
std::size_t expected_pairs(int n_sites, int n_super, float volume, float r_lo, float r_hi) {
    return static_cast<std::size_t>(
        std::min(pair_estimate(n_sites, n_super, volume, r_lo, r_hi), 5.0e8));
}

// The longest diagonal of the cell, by which the translations reach past the window.
float cell_diagonal(const Cell_Type &cell) {
    float d = 0.0f;
    // The other four sign combinations are the negatives of these and have the same lengths.
    for (const Vec3 &v : {Vec3{1, 1, 1}, Vec3{-1, 1, 1}, Vec3{1, -1, 1}, Vec3{1, 1, -1}})
        d = std::max(d, length(cell.Cr_Orth_cel * v));
    return d;
}

// The longest vector from a site to an atom of the (super)cell, bounded by the box of their
// coordinates: the supercell atoms lie in -0.5 ... 0.5 of a cell, the sites where the job
// file puts them, so a vector can exceed the cell diagonal.
float site_atom_reach(const Atom_List_Type &sites, const Atom_List_Type &super,
                      const Cell_Type &cell, const std::array<int, 3> &nsc) {
    Vec3 lo{}, hi{};
    for (std::size_t m = 0; m < 3; ++m) {
        float a_lo = 0.0f, a_hi = 0.0f, b_lo = 0.0f, b_hi = 0.0f;
        for (int k = 0; k < sites.Natoms; ++k) {
            // Site coordinates are fractions of the single cell, and the division turns them into
            // fractions of the supercell. With two cells along an axis, 0.5 becomes 0.25.
            const float x =
                sites.Atom[static_cast<std::size_t>(k)].X[m] / static_cast<float>(nsc[m]);
            a_lo = k == 0 ? x : std::min(a_lo, x);
            a_hi = k == 0 ? x : std::max(a_hi, x);
        }
        for (int k = 0; k < super.Natoms; ++k) {
            const float x = super.Atom[static_cast<std::size_t>(k)].X[m];
            b_lo = k == 0 ? x : std::min(b_lo, x);
            b_hi = k == 0 ? x : std::max(b_hi, x);
        }
        // The extreme differences atom minus site on this axis. Together the three axes give a box
        // that holds every such vector.
        lo[m] = b_lo - a_hi;
        hi[m] = b_hi - a_lo;
    }
    float d = 0.0f;
    // The bits of c choose lo or hi for each axis. The length is greatest at a corner of the box,
    // so eight corners are enough.
    for (int c = 0; c < 8; ++c) {
        const Vec3 v{(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
        d = std::max(d, length(cell.Cr_Orth_cel * v));
    }
    // The reach is never less than the cell diagonal, and an infinite one falls back to the
    // diagonal alone.
    return std::isfinite(d) ? std::max(d, cell_diagonal(cell)) : cell_diagonal(cell);
}

// Bytes a pair costs from the histogram to the shells: its row, its code and its shell entry.
constexpr double Pair_Bytes = 64.0;
// Bytes of one translation: the work list, its squared length, the sort, the sorted list and
// its Cartesian form with its length.
constexpr double Translation_Bytes = 3.0 * sizeof(Vec3) + 2.0 * sizeof(float) + sizeof(int);

// The bound is tested before the cast because a double too large for 64 bits has no defined
// conversion. A NaN fails the comparison too and counts as not fitting.
bool fits(double bytes) {
    return bytes < 1.0e18 && rt::memory_allows(static_cast<std::uint64_t>(bytes));
}

// The atoms of the (super)cell binned by their place in the cell, so that the pairs of a site
// are sought among the atoms near it and the translations that bring them near: the work
// grows with the pairs of the window, not with the product of sites and atoms.
class Atom_Grid {
public:
    // Sorts the atoms into bins by counting (count, running sum, fill) and then indexes the
    // translations. r_hi must be the upper limit of the pair window, since visit() looks no
    // farther than the reach derived from it.
    Atom_Grid(const Atom_List_Type &atoms, const Cell_Type &cell, float r_hi,
              const std::vector<Vec3> &translations) {
        const std::size_t n = static_cast<std::size_t>(std::max(atoms.Natoms, 0));
        for (std::size_t m = 0; m < 3; ++m) {
            // A point of the window lies within r_hi / d_m lattice planes of the site.
            reach_[m] = r_hi * cell.rcell[m] + 1.0e-3f;
            // The count is rounded down, so a bin is at least as wide as the reach: a reach of 0.3
            // gives 3 bins of 0.333. A reach above one cell leaves a single bin.
            const float per = 1.0f / reach_[m];
            bins_[m] = per >= 1.0f && per < 1.0e6f ? static_cast<int>(per) : 1;
        }
        // A small window in a large cell would give far more bins than atoms. The largest count is
        // halved, rounding up (9, 5, 3, 2, 1), until the table is in proportion to n; wider bins
        // only add candidates and lose none.
        while (static_cast<std::size_t>(bins_[0]) * bins_[1] * bins_[2] > 4 * n + 64) {
            const std::size_t m = static_cast<std::size_t>(
                std::max_element(bins_.begin(), bins_.end()) - bins_.begin());
            bins_[m] = (bins_[m] + 1) / 2;
        }
        const std::size_t nbins = static_cast<std::size_t>(bins_[0]) * bins_[1] * bins_[2];
        floor_.assign(n, Vec3{});
        // The value nbins marks an atom without a bin. Atoms with a non-finite coordinate keep it
        // and are left out of member_, so visit() never reports them.
        std::vector<std::size_t> bin_of(n, nbins);
        start_.assign(nbins + 1, 0);
        for (std::size_t b = 0; b < n; ++b) {
            const Vec3 &x = atoms.Atom[b].X;
            if (!(std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2])))
                continue;
            std::array<int, 3> c{};
            for (std::size_t m = 0; m < 3; ++m) {
                // The whole cells are set aside and only the fraction is binned: with 3 bins, x =
                // -0.2 has floor -1, fraction 0.8 and bin 2. For a tiny negative x the fraction
                // can round to 1.0, which the clamp puts back into the last bin.
                floor_[b][m] = std::floor(x[m]);
                c[m] =
                    std::clamp(static_cast<int>((x[m] - floor_[b][m]) * bins_[m]), 0, bins_[m] - 1);
            }
            bin_of[b] = index(c);
            // Counted one place further on, so that the running sum below turns counts into start
            // positions.
            ++start_[bin_of[b] + 1];
        }
        // Counts of 2, 0 and 3 become the starts 0, 2, 2, 5; bin b then owns the members from
        // start_[b] up to, but not including, start_[b + 1].
        for (std::size_t b = 0; b < nbins; ++b)
            start_[b + 1] += start_[b];
        member_.resize(start_[nbins]);
        // A copy of the starts serves as the next free place of each bin, since start_ itself must
        // stay intact for visit().
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t b = 0; b < n; ++b)
            if (bin_of[b] < nbins)
                member_[fill[bin_of[b]]++] = static_cast<int>(b + 1);
        // The place of every translation of the list, by its three integers.
        for (const Vec3 &t : translations)
            for (std::size_t m = 0; m < 3; ++m)
                span_[m] = std::max(span_[m], static_cast<int>(std::lround(std::fabs(t[m]))));
        // One slot for every integer triple within the largest component on each axis; -1 stands
        // for a triple that is not in the list.
        slot_.assign(static_cast<std::size_t>(2 * span_[0] + 1) * (2 * span_[1] + 1) *
                         (2 * span_[2] + 1),
                     -1);
        for (std::size_t k = 0; k < translations.size(); ++k)
            slot_[slot_of(translations[k])] = static_cast<long>(k);
    }

    // Calls f(atom, translation index) for every atom (1-based) and listed translation that
    // put it within the reach of x on every axis, in no particular order.
    template <class F> void visit(const Vec3 &x, F &&f) const {
        // Bins are numbered here without wrapping, so numbers below 0 or from bins_ upward lie in
        // neighbouring cells. Each number stands for one bin in one cell, so no atom and
        // translation are reported twice. The box encloses the sphere of the window, and the
        // caller still has to test the distance.
        std::array<long long, 3> lo{}, hi{};
        for (std::size_t m = 0; m < 3; ++m) {
            const double nb = bins_[m];
            lo[m] = static_cast<long long>(std::floor((x[m] - reach_[m]) * nb));
            hi[m] = static_cast<long long>(std::floor((x[m] + reach_[m]) * nb));
        }
        for (long long g0 = lo[0]; g0 <= hi[0]; ++g0)
            for (long long g1 = lo[1]; g1 <= hi[1]; ++g1)
                for (long long g2 = lo[2]; g2 <= hi[2]; ++g2) {
                    std::array<int, 3> c{};
                    Vec3 shift;
                    const std::array<long long, 3> g{g0, g1, g2};
                    for (std::size_t m = 0; m < 3; ++m) {
                        long long q = g[m] / bins_[m], r = g[m] % bins_[m];
                        // C++ division truncates towards zero, so negative numbers need a
                        // correction. With 3 bins, g = -1 gives q = 0 and r = -1, which becomes
                        // bin 2 of cell -1.
                        if (r < 0) {
                            r += bins_[m];
                            --q;
                        }
                        c[m] = static_cast<int>(r);
                        shift[m] = static_cast<float>(q);
                    }
                    const std::size_t bin = index(c);
                    for (std::size_t p = start_[bin]; p < start_[bin + 1]; ++p) {
                        const int b = member_[p];
                        // The translation is counted from the atom's stored position, not from its
                        // fraction. An atom at -0.2 (floor -1) met at 0.8 in cell 0 has t = 0 -
                        // (-1) = 1.
                        const Vec3 t = shift - floor_[static_cast<std::size_t>(b - 1)];
                        bool listed = true;
                        // Must come before slot_of(), which would index outside the table for a
                        // component beyond the span.
                        for (std::size_t m = 0; m < 3; ++m)
                            listed = listed && std::fabs(t[m]) <= static_cast<float>(span_[m]);
                        if (!listed)
                            continue;
                        const long k = slot_[slot_of(t)];
                        // A triple inside the span can still be missing, because the list keeps
                        // only translations of suitable length.
                        if (k >= 0)
                            f(b, static_cast<std::size_t>(k));
                    }
                }
    }

private:
    std::size_t index(const std::array<int, 3> &c) const {
        return (static_cast<std::size_t>(c[0]) * bins_[1] + c[1]) * bins_[2] + c[2];
    }
    // Adding the span moves each component from -span … span to 0 … 2 span. Every component of t
    // must already lie in that range.
    std::size_t slot_of(const Vec3 &t) const {
        std::array<std::size_t, 3> k{};
        for (std::size_t m = 0; m < 3; ++m)
            k[m] = static_cast<std::size_t>(std::lround(t[m]) + span_[m]);
        return (k[0] * (2 * span_[1] + 1) + k[1]) * (2 * span_[2] + 1) + k[2];
    }

    std::array<float, 3> reach_{};
    std::array<int, 3> bins_{}, span_{};
    // Whole cells removed from each atom's coordinates, needed to recover the translation from its
    // stored position.
    std::vector<Vec3> floor_;
    std::vector<std::size_t> start_;
    // Atom numbers, 1-based, grouped by bin and ascending within each bin.
    std::vector<int> member_;
    std::vector<long> slot_;
};

} // namespace

namespace detail {

// Estimates the memory for the grid, the translations and the pairs, in that order, before any of
// it is allocated. why is written only on refusal. The phase must already be read, with its
// supercell atoms generated.
bool calculation_fits(const PDF_Pattern &P, int phase, std::string &why) {
    const std::size_t f = static_cast<std::size_t>(phase - 1);
    const Cell_Type &cell = Cells[f];
    // Four arrays of floats per point: R, Gobs, Gcalc and Sigma.
    if (!fits(4.0 * sizeof(float) * std::max(P.npts, 0))) {
        why = "the " + rt::int_text(P.npts) +
              " points of the pattern need more memory than "
              "this machine has";
        return false;
    }
    // The same outer radius that Build_Translation_List() uses: the window's end plus the reach.
    // The two must change together.
    const double t_hi =
        static_cast<double>(P.Rmax) + 0.5 +
        site_atom_reach(Sites[f], Super_Atoms[f], cell, detail::supercell_of(Phases[f]));
    // An upper bound on that function's scan box: nint(x) + 2 is at most x + 2.5 on each side of
    // zero. It is worked out in double, so a huge range cannot overflow an integer before it is
    // refused.
    double capacity = 1.0;
    for (std::size_t a = 0; a < 3; ++a)
        capacity *= 2.0 * (t_hi / cell.cell[a] + 2.5) + 1.0;
    // The window must match r_lo and r_hi of Compute_PDF_Pattern().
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
    // The unit is chosen on the rounded seconds: 59.4 stays in seconds, 59.6 is given as 0.993
    // minutes, and 3600 is still 60 minutes. The unit texts are padded to equal length.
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
        // Going through 32 unsigned bits and the mask keeps a negative or oversized value from
        // spilling into the neighbouring fields. In a 10-bit field 1025 is kept as 1.
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) & ((1ull << bits) - 1);
    };
    return field(atom, 10) | field(site, 10) << 10 | field(translation, 20) << 20 |
           field(top, 14) << 40;
}

void Build_Translation_List(const Cell_Type &cell, float r_lo, float r_hi, int &n,
                            std::vector<Vec3> &list, float reach) {
    list.clear();
    const float d = reach < 0.0f ? cell_diagonal(cell) : reach;
    // The lower limit stays at 0.1 or above, so the scan never meets the null translation, which
    // is entered by hand below. A second copy would count its pairs twice.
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
    // n counts the null translation as well. Its squared length of 0 puts it first after the sort.
    n = static_cast<int>(work.size());
    std::vector<int> index(work.size());
    mg::sort_r(squared, n, index);
    list.resize(work.size());
    // The sort leaves work in place and returns 1-based positions.
    for (std::size_t m = 0; m < work.size(); ++m)
        list[m] = work[static_cast<std::size_t>(index[m] - 1)];
}

// Each site is paired with the supercell atoms around it, each pair adds a Gaussian to hist, and
// hist is then turned into G(r). The job data, Pair_Types and the arrays of P must be ready.
// Besides P.Gcalc it replaces Trans_List and N_Trans and writes Occ_Multiplier of the sites.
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

    // The shortest of the three sizes bounds every loop over the grid; an unallocated pattern
    // gives 0 and only the pairs are collected.
    const std::size_t np =
        std::min({static_cast<std::size_t>(std::max(P.npts, 0)), P.Gcalc.size(), P.R.size()});
    std::vector<float> hist(np, 0.0f), damp(np, 1.0f);
    if (P.Qdamp > 0.0f)
        for (std::size_t i = 0; i < np; ++i) {
            const float q = P.Qdamp * P.R[i];
            // With Qdamp = 0.05 and r = 20, q is 1 and the factor is 0.607.
            damp[i] = std::exp(-0.5f * q * q);
        }
    // The window reaches 0.5 beyond the grid so that pairs centred just outside still add their
    // tails. The floor of 0.1 drops an atom paired with itself and keeps the divisions by d away
    // from zero.
    const float r_lo = std::max(P.Rmin - 0.5f, 0.1f);
    const float r_hi = P.Rmax + 0.5f;
    std::fill(P.Gcalc.begin(), P.Gcalc.end(), 0.0f);

    // Every translation that brings an atom within the pair window of a site.
    const std::array<int, 3> nsc = detail::supercell_of(F);
    Build_Translation_List(cell, r_lo, r_hi, N_Trans, Trans_List,
                           site_atom_reach(sites, super, cell, nsc));
    // Cartesian translations and their lengths, in list order (increasing length).
    std::vector<Vec3> trans_c(Trans_List.size());
    std::vector<float> trans_len(Trans_List.size());
    for (std::size_t n = 0; n < Trans_List.size(); ++n) {
        trans_c[n] = cell.Cr_Orth_cel * Trans_List[n];
        trans_len[n] = length(trans_c[n]);
    }

    // Sites are placed in the cell of the supercell atoms, and each cell's atoms count once.
    const double n_cell =
        detail::occupied_atoms(super) / static_cast<double>(nsc[0] * nsc[1] * nsc[2]);
    const float general = static_cast<float>(spg.Multiplicity);
    const float lo2 = r_lo * r_lo, hi2 = r_hi * r_hi;
    const std::array<std::array<double, 3>, 3> g_exact = double_metric(cell);

    std::vector<detail::Pair_Row> pairs;
    pairs.reserve(expected_pairs(sites.Natoms, super.Natoms, cell.CellVol, r_lo, r_hi));
    const Atom_Grid grid(super, cell, r_hi, Trans_List);
    std::vector<std::uint64_t> near;
    near.reserve(expected_pairs(1, super.Natoms, cell.CellVol, r_lo, r_hi));
    for (int a = 1; a <= sites.Natoms; ++a) {
        Atom_Type &A = sites.Atom[static_cast<std::size_t>(a - 1)];
        // The site's share of the general position. Occ of a site carries this factor, and
        // dividing it out leaves the plain occupancy: Mult 4 in a group of multiplicity 192 gives
        // 0.0208, and an Occ of 0.0208 gives ca = 1.
        const float fa = static_cast<float>(A.Mult) / general;
        A.Occ_Multiplier = fa;
        const float ca = A.Occ / fa;
        const Vec3 xa{A.X[0] / static_cast<float>(nsc[0]), A.X[1] / static_cast<float>(nsc[1]),
                      A.X[2] / static_cast<float>(nsc[2])};
        const bool a_iso = A.Thermal_Kind == "isotr";
        // The pairs of the window, by atom and translation as a scan of every atom over the
        // list would meet them, so that the sums are the same to the last bit.
        near.clear();
        grid.visit(xa, [&](int b, std::size_t n) {
            const Vec3 base = super.Atom[static_cast<std::size_t>(b - 1)].X - xa;
            // By the triangle inequality a pair is at least the translation's length minus this
            // base length apart, so the cheap test comes first; its small margin allows for
            // rounding.
            const Vec3 base_c = cell.Cr_Orth_cel * base;
            // The list grows in length: no later translation reaches the window.
            if (trans_len[n] - length(base_c) > r_hi + 1.0e-3f)
                return;
            const Vec3 v = trans_c[n] + base_c;
            const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            if (d2 < lo2 || d2 > hi2)
                return;
            // Atom in the upper 32 bits, 0-based translation index in the lower, so a plain sort
            // orders by atom and then by translation.
            near.push_back(static_cast<std::uint64_t>(b) << 32 | n);
        });
        std::sort(near.begin(), near.end());
        // Atom numbers start at 1, so 0 makes the first key load its atom.
        int last = 0, t = 0;
        float w = 0.0f, s_iso = 0.0f;
        bool iso = true;
        Mat3 Q{};
        Vec3 base{}, base_c{};
        std::array<double, 3> base_exact{};
        for (const std::uint64_t key : near) {
            const int b = static_cast<int>(key >> 32);
            const std::size_t n = static_cast<std::size_t>(key & 0xffffffffu);
            // The keys of one atom stand together after the sort, so everything that does not
            // depend on the translation is worked out once per atom.
            if (b != last) {
                last = b;
                const Atom_Type &B = super.Atom[static_cast<std::size_t>(b - 1)];
                const int p = parents[static_cast<std::size_t>(b - 1)];
                t = T.Type_Of(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(a - 1));
                // The site stands for all its A.Mult equivalent atoms, which is why only the
                // listed sites are looped over. The division by n_cell at the end brings the sum
                // to one atom.
                w = static_cast<float>(A.Mult) * ca * T.Amp[static_cast<std::size_t>(t - 1)] *
                    B.Occ;
                iso = a_iso && B.Thermal_Kind == "isotr";
                // One anisotropic partner is enough to need the tensor form, because the width
                // then depends on the direction of the pair.
                Q = iso ? Mat3{} : detail::pair_quadratic_form(A.U, B.U, cell);
                // Mean-square relative displacement of the two atoms: B values of 0.5 and 0.5 give
                // 0.0127 square angstroms.
                s_iso = (A.Biso + B.Biso) * B_To_U;
                base = B.X - xa;
                // Widened before subtracting, so the difference loses nothing to single precision.
                for (std::size_t c = 0; c < 3; ++c)
                    base_exact[c] = static_cast<double>(B.X[c]) - static_cast<double>(xa[c]);
                base_c = cell.Cr_Orth_cel * base;
            }
            {
                const Vec3 v = trans_c[n] + base_c;
                const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
                const float d = std::sqrt(d2);
                float s2 = s_iso;
                if (!iso) {
                    // The fractional vector divided by its length in angstroms. With the metric
                    // already inside Q, the product is the variance along the pair.
                    const Vec3 u = (Trans_List[n] + base) / d;
                    s2 = lkrn_vec3::dot(u, Q * u);
                }
                // A negative variance has no width; the pair is left out of both the histogram and
                // the pair list.
                if (s2 < 0.0f)
                    continue;
                // Scales the variance with distance: Delta1 and Delta2 sharpen near pairs, Qbroad
                // widens far ones. With Delta2 = 2 alone, a pair at d = 2 keeps half its variance.
                // A negative result drops the pair entirely, while exactly zero keeps it in the
                // list without a Gaussian.
                const float c = 1.0f - F.Delta1 / d - F.Delta2 / d2 + P.Qbroad * P.Qbroad * d2;
                if (c < 0.0f)
                    continue;
                float h = Fwhm_Factor * std::sqrt(s2 * c);
                if (d < F.Rcut)
                    h *= F.Sratio;
                // A pair without width has no Gaussian; it stays in the pair list.
                if (h > 0.0f && np > 0) {
                    // 2.12 widths are about five standard deviations, where the Gaussian is down
                    // to some 4e-6 of its peak. For Rmin = 0.1, a step of 0.01, d = 2 and h =
                    // 0.265 the points 135 to 247 are summed. If the peak lies wholly off the
                    // grid, i1 exceeds i2 and nothing is added.
                    const int i1 = std::max(nint((d - 2.12f * h - P.Rmin) / P.Rstep + 1.0f), 1);
                    const int i2 = std::min(nint((d + 2.12f * h - P.Rmin) / P.Rstep + 1.0f),
                                            static_cast<int>(np));
                    // Dividing by h keeps the area equal to w whatever the width.
                    const float amp = w * (Gauss_Norm / h);
                    const float e = Gauss_Exp / (h * h);
                    for (int i = i1; i <= i2; ++i) {
                        const float x = P.R[static_cast<std::size_t>(i - 1)] - d;
                        hist[static_cast<std::size_t>(i - 1)] += amp * std::exp(-e * x * x);
                    }
                }
                std::array<double, 3> v_exact{};
                for (std::size_t c = 0; c < 3; ++c)
                    v_exact[c] = static_cast<double>(Trans_List[n][c]) + base_exact[c];
                // Translations are stored 1-based. The last field is the distance in double
                // precision; d is the single-precision one used for the peak.
                pairs.push_back({t, d, A.Mult, a, b, h, static_cast<int>(n + 1),
                                 metric_length(g_exact, v_exact)});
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
    // Comes last because it works on the finished curve, damping and scale included.
    if (P.Use_Qmax)
        detail::qmax_filter(std::span<float>(P.Gcalc.data(), np), P.Qmax, P.Rstep);

    const double t1 = rt::cpu_time();
    detail::cpu_line(" => CPU-time used to calculate PDF: ", t1 - t0);
    detail::build_pair_list(pairs, P.Rstep, F.Keep_Pairs, F.N_Pair_Types, t1);
}

namespace detail {

// Partly occupied atoms count by their share: four atoms with Occ 0.5 make 2.
double occupied_atoms(const Atom_List_Type &atoms) {
    double n = 0.0;
    for (int i = 0; i < atoms.Natoms; ++i)
        n += static_cast<double>(atoms.Atom[static_cast<std::size_t>(i)].Occ);
    return n;
}

// The tensors of the two atoms are added, as for independent motion. Scaling by reciprocal lengths
// gives U*, and GD on both sides lets the result act directly on fractional vectors. The input
// order is 11, 22, 33, 12, 13, 23.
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
    // Padding with n - 1 zeros keeps the cyclic transform from carrying the end of the curve over
    // into its beginning.
    const std::size_t m = 2 * n - 1;
    std::vector<lkrn_fft::Complex> a(m, {0.0f, 0.0f});
    for (std::size_t i = 0; i < n; ++i)
        a[i] = {g[i], 0.0f};
    a = lkrn_fft::Fft_1D(a);
    // Component j stands for Q = 2 pi j / (m rstep), so this finds where qmax falls. For 1991
    // points at 0.01 and qmax = 20, m is 3981, the quotient is 126.7 and kmax is 127.
    const float product = qmax * rstep * static_cast<float>(m);
    const long kmax =
        static_cast<long>(std::ceil(static_cast<double>(product) / (2.0 * std::numbers::pi)));
    // 1-based kmax … m - kmax + 2: every component with |j| >= kmax - 1.
    const long lo = std::max(kmax, 1L);
    // The zeroed block is symmetric: with kmax = 127 and m = 3981 it covers components 126 to
    // 3855, and 3855 mirrors 126. That symmetry keeps the result real. With qmax = 0 everything is
    // cleared; with qmax beyond what the step resolves, lo exceeds hi and nothing is.
    const long hi = std::min(static_cast<long>(m) - kmax + 2, static_cast<long>(m));
    for (long k = lo; k <= hi; ++k)
        a[static_cast<std::size_t>(k - 1)] = {0.0f, 0.0f};
    a = lkrn_fft::Fft_1D(a, std::nullopt, true);
    // The imaginary parts hold only rounding, and the padded tail is dropped.
    for (std::size_t i = 0; i < n; ++i)
        g[i] = a[i].real();
}

} // namespace detail

} // namespace lkrn_pdf
