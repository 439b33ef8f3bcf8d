/*
 * Looks for a unit cell that gives near-integer indices to the flagged points and the differences
 * between them. The vectors are sorted by length, grouped by direction and averaged; triples of
 * the averages serve as trial reciprocal bases, and those that pass the volume and misfit tests
 * are reduced to conventional cells and ranked. The best one overwrites the first cell in
 * Vis_Data, and its matrix then indexes the points and, through them, the planes. Nothing in
 * Vis_Data changes before a cell has been accepted.
 */
#include "visualiser/cell_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace cm = lkrn_crystal_metrics;
namespace m3 = lkrn_math_3d;
namespace mg = lkrn_math_general;
namespace rt = lkrn_runtime;

// Serves twice: as the shortest vector kept and as the length tolerance when a direction is
// averaged.
constexpr float Min_Length = 0.008f;
constexpr double Parallel_Degrees = 5.0;
constexpr float Min_Volume = 40.0f;
constexpr float Max_Volume = 8000.0f;
// Limit on the mean per vector of the three index deviations added together, a sum that can reach
// 1.5 at most.
constexpr float Max_Misfit = 0.2f;
constexpr std::size_t Max_Cells = 50;

struct Candidate {
    float volume = 0;
    std::array<float, 6> cell{};
    std::array<int, 3> triple{}; // 0-based positions in the non-parallel list
};

// q turns a vector into its indices in this cell; r is the mean misfit by which the cells are
// ranked.
struct Distinct_Cell {
    std::array<float, 6> cell{};
    float r = 0;
    Mat3 q{};
    std::string type;
};

float length(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The angle tests in double, lengths included: 5 degrees apart must not come out as 4.99997.
double norm(const Vec3 &v) {
    return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}

// Adds up how far the indices lie from whole numbers: (1.1, -0.2, 2.0) contributes 0.1 + 0.2 + 0 =
// 0.3. The callers divide by the number of vectors.
float misfit(const Mat3 &q, const std::vector<Vec3> &vectors) {
    float sum = 0;
    for (const Vec3 &w : vectors) {
        const Vec3 h = q * w;
        for (std::size_t i = 0; i < 3; ++i)
            sum += std::abs(h[i] - std::round(h[i])); // halves away from zero, as nint
    }
    return sum;
}

// The vectors are the columns, so the inverse of this matrix turns a vector into its coefficients
// along them, which are its trial indices.
Mat3 basis(const std::vector<Vec3> &vectors, const std::array<int, 3> &t) {
    Mat3 m;
    for (std::size_t c = 0; c < 3; ++c)
        m.set_col(c, vectors[static_cast<std::size_t>(t[c])]);
    return m;
}

// Upper limit for the vectors kept: the second module of the tenth plane, or of the last when
// there are fewer, so 4 planes use index 3 and 12 planes use index 9.
float length_limit() {
    const Visualiser_Data &d = Vis_Data;
    // Without a plane there is no plane length to take: the resolution limit bounds it.
    if (d.ed_loaded && d.n_ed_planes > 0)
        return d.ed_planes[static_cast<std::size_t>(std::min(d.n_ed_planes, 10) - 1)].u2_module;
    return 1.0f / d.d_min;
}

} // namespace

void Find_Cells_From_ED_Planes(bool &found) {
    found = false;
    Visualiser_Data &d = Vis_Data;
    // A negative count becomes 0, and the smaller of the two array sizes keeps p within both.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(d.n_spots, 0)),
                                   std::min(d.spots.size(), d.spot_mask.size()));
    const float l_max = length_limit();
    auto position = [&](std::size_t p) {
        return Vec3{d.spots[p][0], d.spots[p][1], d.spots[p][2]};
    };

    // Point vectors first, then the differences of every flagged pair.
    std::vector<Vec3> vectors;
    std::vector<float> lengths;
    // Upper bound for points plus pairs: 4 points give 4 + 4 * 3 / 2 = 10. The inner test keeps
    // the unsigned n - 1 from wrapping at 0.
    vectors.reserve(n + n * (n - (n > 0 ? 1 : 0)) / 2);
    lengths.reserve(vectors.capacity());
    auto keep = [&](const Vec3 &v) {
        const float l = length(v);
        if (l >= Min_Length && l <= l_max) {
            vectors.push_back(v);
            lengths.push_back(l);
        }
    };
    for (std::size_t p = 0; p < n; ++p)
        if (d.spot_mask[p])
            keep(position(p));
    for (std::size_t p = 0; p + 1 < n; ++p)
        if (d.spot_mask[p])
            for (std::size_t q = p + 1; q < n; ++q)
                if (d.spot_mask[q])
                    keep(position(p) - position(q));

    const int nv = static_cast<int>(vectors.size());
    std::vector<int> order(vectors.size());
    if (nv > 0)
        mg::sort_r(lengths, nv, order);
    std::vector<Vec3> v(vectors.size());
    std::vector<float> len(vectors.size());
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        // The sort gives 1-based positions, shortest vector first, hence the - 1.
        v[i] = vectors[static_cast<std::size_t>(order[i] - 1)];
        len[i] = lengths[static_cast<std::size_t>(order[i] - 1)];
    }
    console_line(" => Number of spot + inter-spot vectors: " + rt::write_fmt("(i6)", {nv}));

    // Group parallel (+i) and antiparallel (-i) vectors under their shortest member i; the
    // longest entry never stands for itself.
    std::vector<int> flag(v.size(), 0);
    std::vector<int> reps;
    for (int i = 1; i <= nv - 1; ++i) {
        int &fi = flag[static_cast<std::size_t>(i - 1)];
        // No shorter vector has claimed this one, so it leads a group of its own.
        if (fi == 0)
            fi = i;
        if (std::abs(fi) < i)
            continue;
        reps.push_back(i);
        const Vec3 &vi = v[static_cast<std::size_t>(i - 1)];
        const double li = norm(vi);
        for (int j = i + 1; j <= nv; ++j) {
            int &fj = flag[static_cast<std::size_t>(j - 1)];
            if (fj != 0)
                continue;
            const Vec3 &vj = v[static_cast<std::size_t>(j - 1)];
            const double dot =
                double(vi[0]) * vj[0] + double(vi[1]) * vj[1] + double(vi[2]) * vj[2];
            // Rounding can push the cosine just past 1, where acos gives NaN. Neither length is
            // zero, since keep dropped everything below Min_Length.
            const double c = std::clamp(dot / li / norm(vj), -1.0, 1.0);
            const double angle = std::acos(c) * 180.0 / std::numbers::pi;
            // With i = 1, a vector 3 degrees away gets flag 1 and one at 178 degrees gets -1; the
            // sign later tells the averaging to reverse it.
            if (angle < Parallel_Degrees)
                fj = i;
            else if (angle > 180.0 - Parallel_Degrees)
                fj = -i;
        }
    }

    // Average each direction over the members of its own length (multiples stay out).
    const int nrep = static_cast<int>(reps.size());
    console_line(" => There are " + rt::write_fmt("(i6)", {nrep}) + " non-parallel vectors");
    std::vector<Vec3> rep_vector(reps.size());
    for (int k = 0; k < nrep; ++k) {
        const int r = reps[static_cast<std::size_t>(k)];
        const float lr = len[static_cast<std::size_t>(r - 1)];
        Vec3 sum{};
        float sum_len = 0;
        int count = 0;
        for (int e = 1; e <= nv; ++e) {
            const int fe = flag[static_cast<std::size_t>(e - 1)];
            const float le = len[static_cast<std::size_t>(e - 1)];
            // With lr at 0.100, a member of length 0.105 is averaged in and one of 0.200 is not.
            // The leader passes its own test, so count is at least 1 and the division below is
            // defined.
            if (std::abs(fe) != r || std::abs(le - lr) >= Min_Length)
                continue;
            ++count;
            sum_len += le;
            const Vec3 &ve = v[static_cast<std::size_t>(e - 1)];
            sum = fe < 0 ? sum - ve : sum + ve;
        }
        const float inv = 1.0f / static_cast<float>(count);
        rep_vector[static_cast<std::size_t>(k)] = inv * sum;
        console_line(rt::write_fmt("(2i6,f10.4,a,3f10.4,a)",
                                   {k + 1, count, sum_len * inv, ": [",
                                    rep_vector[static_cast<std::size_t>(k)][0],
                                    rep_vector[static_cast<std::size_t>(k)][1],
                                    rep_vector[static_cast<std::size_t>(k)][2], "]"}));
    }

    // Triples of the shortest directions as trial reciprocal bases.
    std::vector<Candidate> cand;
    const float nrep_f = static_cast<float>(nrep);
    // The directions run from short to long, so low i and j favour short bases. The bound on k
    // also covers i and j, which are smaller, and the search ends at Max_Cells candidates.
    for (int i = 0; i < 4 && cand.size() < Max_Cells; ++i) {
        for (int j = i + 1; j <= i + 5 && cand.size() < Max_Cells; ++j) {
            for (int k = j + 1; k < nrep && cand.size() < Max_Cells; ++k) {
                const std::array<int, 3> t{i, j, k};
                const Mat3 m = basis(rep_vector, t);
                const float volume = 1.0f / std::abs(m3::determ_a_r(m));
                // Written as a negation so that a NaN is rejected too. Coplanar vectors with a
                // zero determinant give an infinite volume and drop out here.
                if (!(volume >= Min_Volume && volume <= Max_Volume))
                    continue;
                // Volumes within 5 percent count as the same cell and the earlier one stays: after
                // 100, a volume of 104 is skipped and 106 goes on. The comparison is with accepted
                // candidates, so a basis that indexed badly blocks nothing.
                const bool same = std::any_of(cand.begin(), cand.end(), [&](const Candidate &c) {
                    return std::abs(volume - c.volume) * 100.0f / c.volume < 5.0f;
                });
                if (same)
                    continue;
                Candidate c;
                c.volume = volume;
                c.triple = t;
                lkrn_sxtal_geometry::Get_Cell_From_UB(m, std::nullopt, &c.cell);
                if (misfit(m3::invert_sp(m), rep_vector) / nrep_f <= Max_Misfit)
                    cand.push_back(c);
            }
        }
    }
    console_line(" => A total of " + rt::write_fmt("(i4)", {static_cast<int>(cand.size())}) +
                 " different cells has been found");

    // Niggli, then conventional cell of each candidate, kept when it still indexes well.
    std::vector<Distinct_Cell> cells;
    for (const Candidate &c : cand) {
        std::array<float, 6> niggli = c.cell;
        cm::Cell_Type reduced, conventional;
        Mat3 tn = Mat3::identity();
        // Cleared for each candidate, so that the test below reflects this reduction and not an
        // earlier one.
        cm::init_err_crys();
        cm::niggli_cell_abc(niggli, nullptr, &reduced, &tn);
        // A failed reduction fills nothing: the candidate has no cell to go on with.
        if (cm::ERR_Crys) {
            cm::init_err_crys();
            continue;
        }
        console_line("Niggli Cell: " +
                     rt::write_fmt("(6f10.4)", {niggli[0], niggli[1], niggli[2], niggli[3],
                                                niggli[4], niggli[5]}));
        cm::Twofold_Set_Type twofold;
        cm::get_twofold_axes(reduced, static_cast<float>(Parallel_Degrees), twofold);
        std::string type;
        Mat3 t = tn;
        // Without a twofold axis the lattice has no symmetry beyond inversion, so the Niggli cell
        // itself is taken as the conventional one.
        if (twofold.n_axes == 0) {
            type = "Triclinic cell (Niggli Cell)";
            conventional = reduced;
        } else {
            lkrn_vec3::Mat3i tr;
            bool ok = false;
            cm::get_conventional_cell(twofold, conventional, tr, type, ok, 0.4f);
            if (!ok)
                continue;
            // The Niggli step comes first and therefore stands on the right of the product.
            t = lkrn_vec3::mat3_cast<float>(tr) * tn;
        }
        // Indices transform like the direct cell axes: a step that doubles a doubles h. So t
        // multiplies the inverse of the trial basis from the left.
        const Mat3 q = t * m3::invert_sp(basis(rep_vector, c.triple));
        const float r = misfit(q, rep_vector) / nrep_f;
        if (r <= Max_Misfit)
            cells.push_back({{conventional.cell[0], conventional.cell[1], conventional.cell[2],
                              conventional.ang[0], conventional.ang[1], conventional.ang[2]},
                             r,
                             q,
                             lkrn_text::trimmed_right(type)});
    }
    // Leaves found false and the first cell untouched.
    if (cells.empty())
        return;

    std::vector<float> rs(cells.size());
    for (std::size_t m = 0; m < cells.size(); ++m)
        rs[m] = cells[m].r;
    std::vector<int> rank(cells.size());
    mg::sort_r(rs, static_cast<int>(rs.size()), rank);
    console_line(" => Printing the list of distinct cells");
    for (std::size_t m = 0; m < cells.size(); ++m) {
        const Distinct_Cell &c = cells[static_cast<std::size_t>(rank[m] - 1)];
        console_line(rt::write_fmt("(a,i4,a,3f8.3,3f8.2,a,f8.4,a)",
                                   {" -> Cell #", static_cast<int>(m + 1), ": ", c.cell[0],
                                    c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5],
                                    "  RFactor: ", c.r, "  Cell-Type: "}) +
                     c.type);
    }

    const Distinct_Cell &best = cells[static_cast<std::size_t>(rank[0] - 1)];
    cm::set_crystal_cell({best.cell[0], best.cell[1], best.cell[2]},
                         {best.cell[3], best.cell[4], best.cell[5]}, d.cells[0]);
    // Grows the list when needed but does not shorten it.
    d.spot_hkl.resize(std::max(d.spot_hkl.size(), n));
    for (std::size_t p = 0; p < n; ++p) {
        // Unflagged points are indexed as well; the loop does not look at spot_mask.
        const Vec3 h = best.q * position(p);
        d.spot_hkl[p] = {nint(h[0]), nint(h[1]), nint(h[2])};
    }
    if (d.ed_loaded) {
        for (int k = 0; k < d.n_ed_planes; ++k) {
            ED_Plane &plane = d.ed_planes[static_cast<std::size_t>(k)];
            const int s1 = plane.basis1_spot, s2 = plane.basis2_spot;
            // Spot numbers are 1-based, so 0 or a number above n skips the plane, which then keeps
            // its earlier indices and uvw.
            if (s2 < 1 || s2 > static_cast<int>(n) || s1 < 1 || s1 > static_cast<int>(n) ||
                !d.spot_mask[static_cast<std::size_t>(s2 - 1)])
                continue;
            plane.basis1_hkl = d.spot_hkl[static_cast<std::size_t>(s1 - 1)];
            plane.basis2_hkl = d.spot_hkl[static_cast<std::size_t>(s2 - 1)];
            // The direct-lattice direction normal to the plane is the cross product of two index
            // triples lying in it: (2,0,0) and (0,2,0) give (0,0,4), which reduces to [0 0 1].
            const Vec3i normal = m3::cross_product_in(plane.basis1_hkl, plane.basis2_hkl);
            Vec3i &uvw = d.plane_uvw[static_cast<std::size_t>(k)];
            mg::co_prime_vector(normal.e, uvw.e);
            console_line(
                rt::write_fmt("(a,i3,a,3i5,a,3i5,a,3i5,a)",
                              {"  Reciprocal plane #", k + 1, "  basis indices: (",
                               plane.basis1_hkl[0], plane.basis1_hkl[1], plane.basis1_hkl[2],
                               ")  (", plane.basis2_hkl[0], plane.basis2_hkl[1],
                               plane.basis2_hkl[2], ")    uvw =[", uvw[0], uvw[1], uvw[2], "]"}));
        }
    }
    found = true;
}

} // namespace lkrn_visualiser
