/*
 * Carries point lists and atom orbits from one crystal cell or setting to another. Both
 * conversions invert the cell matrix, add old-lattice translations so that a larger new cell is
 * filled, and drop the points found twice. The atom conversion also sorts its points into orbits
 * of the new space group and keeps one representative per orbit, whose multiplicity and occupancy
 * are then computed afresh. Failures come back through an ifail code for points and through the
 * module's error state for atoms.
 */
#include "library/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_geometry {

using lkrn_crystallographic_symmetry::applyso;
using lkrn_crystallographic_symmetry::lattice_trans;
using lkrn_math_general::modulo_lat;

namespace {

using detail::nint;

// Name and serial in the 12 characters of a point name: every digit is kept,
// the base gives way when the three together do not fit.
std::string serial_name(std::string_view base, int serial) {
    // The underscore and serial are reserved first and the base gets the rest: serial 123 leaves
    // 12 - 4 = 8 characters, so the result is at most 8 + 1 + 3 = 12 long. The cap of 11 keeps at
    // least one character for the base.
    const std::string digits = lkrn_runtime::int_text(serial);
    const std::string_view b = lkrn_text::trim_right(base);
    const std::size_t room = 12 - std::min<std::size_t>(11, digits.size() + 1);
    return std::string(b.substr(0, room)) + "_" + digits;
}

bool invert(const Mat3 &M, Mat3 &Minv) {
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(M, Minv, ifail);
    return ifail == 0;
}

} // namespace

// Rows of M are the new axes expressed in the old cell, and o is the new origin in old
// coordinates. On return ifail is 0 for success, 1 when M cannot be inverted (PLout is then
// untouched) and 2 when PLout filled up early. PLout must arrive already sized, and its
// Point_Orbit is not written.
void Set_Points_New_Cell(const Mat3 &M, const Vec3 &o, const Point_Set &PLin, Point_Set &PLout,
                         int &ifail) {
    ifail = 0;
    Mat3 Minv;
    if (!invert(M, Minv)) {
        ifail = 1;
        return;
    }
    // With the axes stored as rows, coordinates transform by the transposed inverse.
    const Mat3 Mt = lkrn_vec3::transpose(Minv);
    std::array<int, 3> lo{}, hi{};
    for (int m = 0; m < 3; ++m) {
        // Component m of the seven corners of the new cell other than its origin. Their extremes,
        // widened to include 0 and 1, bound the old-cell translations to try: an axis doubled
        // along a gives the range 0 to 2 there.
        const float c[7] = {M(0, m),
                            M(1, m),
                            M(2, m),
                            M(0, m) + M(1, m),
                            M(0, m) + M(2, m),
                            M(1, m) + M(2, m),
                            M(0, m) + M(1, m) + M(2, m)};
        lo[m] = nint(std::min(0.0f, *std::min_element(c, c + 7)));
        hi[m] = nint(std::max(1.0f, *std::max_element(c, c + 7)));
    }
    const int capacity = static_cast<int>(std::min(
        PLout.Point_X.size(), std::min(PLout.Point_Name.size(), PLout.Point_Orbit.size())));
    int count = 0;
    for (int n = 0; n < PLin.Point_Count; ++n)
        for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
            for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
                for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
                    const Vec3 t{float(t1), float(t2), float(t3)};
                    const Vec3 x = modulo_lat(Mt * (PLin.Point_X[n] + t - o));
                    bool repeat = false;
                    // The inclusive range produces repeats by design. With a doubled and o zero, x
                    // = 0.1 gives 0.05, 0.55 and 1.05 for t1 = 0, 1, 2, and the last is the first
                    // again, one cell further on.
                    for (int p = count - 1; p >= 0 && !repeat; --p)
                        repeat = lattice_trans(x - PLout.Point_X[p], "P");
                    if (repeat)
                        continue;
                    if (count >= capacity) {
                        // No room left in the caller's set: report it, keep what fits.
                        PLout.Point_Count = count;
                        ifail = 2;
                        return;
                    }
                    PLout.Point_X[count] = x;
                    ++count;
                    // count is already incremented, so serials start at 1 and run on through all
                    // input points instead of restarting for each one.
                    PLout.Point_Name[count - 1] = serial_name(PLin.Point_Name[n], count);
                }
    PLout.Point_Count = count;
}

// Numbers the orbits 1, 2, 3 and so on in order of their first point in the list.
// Set_Atoms_New_Setting relies on that order to pick out representatives. Zero marks a point not
// yet assigned, so old numbers must be cleared first.
void Set_Point_Orbits(const Space_Group_Type &SpG, Point_Set &PL) {
    std::fill(PL.Point_Orbit.begin(), PL.Point_Orbit.end(), 0);
    const std::string lat(1, SpG.Lattice_Letter);
    int k = 0;
    for (int i = 0; i < PL.Point_Count; ++i) {
        if (PL.Point_Orbit[i] != 0)
            continue;
        ++k;
        PL.Point_Orbit[i] = k;
        for (int s = 0; s < SpG.Multiplicity; ++s) {
            const Vec3 y = modulo_lat(applyso(SpG.SymOp[s], PL.Point_X[i]));
            // Comparing modulo the lattice letter puts points that differ only by a centring
            // translation into the same orbit.
            for (int j = 0; j < PL.Point_Count; ++j)
                if (PL.Point_Orbit[j] == 0 && lattice_trans(PL.Point_X[j] - y, lat))
                    PL.Point_Orbit[j] = k;
        }
    }
}

// An is emptied before anything can fail, so after an error the caller holds an empty list, never
// a stale one. SpGn must already describe the new setting, because orbits and multiplicities are
// derived from it.
void Set_Atoms_New_Setting(const Space_Group_Type &SpGn, const std::vector<Atom_Orbit_Type> &Ate,
                           const Mat3 &Mat, const Vec3 &o, Atom_List_Type &An,
                           std::optional<std::string_view> matkind, bool debug) {
    lkrn_atoms::Deallocate_Atom_List(An);
    An.Natoms = 0;
    // Only a matkind beginning with "it" or "IT" means that the new axes are the columns of Mat.
    // Anything else, including no value, is read as rows and transposed, so M holds columns from
    // here on.
    const bool columns = matkind && matkind->size() >= 2 &&
                         (matkind->substr(0, 2) == "it" || matkind->substr(0, 2) == "IT");
    const Mat3 M = columns ? Mat : lkrn_vec3::transpose(Mat);
    Mat3 Minv;
    if (!invert(M, Minv)) {
        detail::set_error("Inversion Matrix Failed on: Change_Setting_SG");
        return;
    }
    int dbg = 0;
    if (debug) {
        dbg = lkrn_runtime::free_unit();
        if (dbg > 0 && lkrn_runtime::open_unit(dbg, "zazizad_debug.lis",
                                               {.status = lkrn_runtime::Status::Replace,
                                                .action = lkrn_runtime::Action::Write}) == 0) {
            detail::put(dbg, "  Debugging ZAZIZAD calculations  ");
            detail::put(dbg, "  ============================== ");
            detail::put(dbg, "");
        } else {
            // A trace file that cannot be opened only switches tracing off; the conversion goes
            // on.
            dbg = 0;
        }
    }
    auto close_debug = [&] {
        if (dbg > 0)
            lkrn_runtime::close_unit(dbg);
    };
    // The absolute determinant is the volume of the new cell in units of the old one. Above 1, the
    // listed atoms alone cannot fill the new cell and translated copies are needed.
    const float D = std::abs(lkrn_math_3d::determ_a_r(M));
    std::vector<Vec3> trans;
    if (D > 1.0001f) {
        std::array<int, 3> n{};
        for (int m = 0; m < 3; ++m) {
            float big = 0.0f;
            for (int i = 0; i < 3; ++i)
                big = std::max(big, std::abs(M(i, m)));
            // A largest component of 2 along an old axis gives translations 0 and 1, and 3 gives 0
            // to 2. The zero translation is left out below because the untranslated atoms are
            // handled separately.
            n[m] = std::max(nint(big) - 1, 1);
        }
        for (int i = 0; i <= n[0]; ++i)
            for (int j = 0; j <= n[1]; ++j)
                for (int k = 0; k <= n[2]; ++k)
                    if (i != 0 || j != 0 || k != 0)
                        trans.push_back(Vec3{float(i), float(j), float(k)});
    }
    int m_max = 0;
    for (const auto &a : Ate)
        m_max = std::max(m_max, a.Mult);
    // Upper limit on points per input atom, with a factor of two to spare: multiplicity 8 and a
    // doubled volume give 32.
    const int nsize = static_cast<int>(2.0f * float(m_max) * D);
    const long long ntot = static_cast<long long>(Ate.size()) * nsize;
    Point_Set PL;
    // Starts as a failure, so an input with no points, or more than a hundred million, skips
    // allocation and ends in the error branch. ntot is 64-bit so that the product can be tested
    // before it is narrowed to int.
    int status = 1;
    std::vector<std::pair<std::string, Vec3>> work;
    if (ntot > 0 && ntot <= 100000000LL) {
        Allocate_Point_Set(static_cast<int>(ntot), PL, status);
        try {
            work.reserve(static_cast<std::size_t>(ntot));
        } catch (const std::bad_alloc &) {
            status = 2;
        }
    }
    if (status != 0) {
        detail::set_error(" Error allocating PL for " + lkrn_runtime::write_fmt("(i8)", {nsize}) +
                          " values");
        close_debug();
        return;
    }
    auto debug_line = [&](int m, const std::string &base, const Vec3 &x, const Vec3 &y) {
        if (dbg > 0)
            detail::put(dbg, lkrn_runtime::write_fmt(
                                 "(i4,a,3f8.4,a,3f8.4,a)",
                                 {m, "  Atom: " + lkrn_text::fit(base, 12) + " at (", x[0], x[1],
                                  x[2], ") trasform to (", y[0], y[1], y[2], ")"}));
    };
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t a = 0; a < Ate.size(); ++a) {
        const auto &at = Ate[a];
        const std::string first = at.Labels.empty() ? std::string() : at.Labels[0];
        // Drops an orbit serial from the label: "Fe1_3" becomes "Fe1".
        const std::string base = lkrn_text::fit(first.substr(0, first.find('_')), 12);
        const std::string base_t(lkrn_text::trim_right(base));
        PL.Point_Name[a] = base_t;
        std::fill(PL.Point_X.begin(), PL.Point_X.end(), Vec3{});
        std::fill(PL.Point_Orbit.begin(), PL.Point_Orbit.end(), 0);
        const int mult = std::min<int>(at.Mult, static_cast<int>(at.Xyz.size()));
        int m = 0;
        for (int j = 0; j < mult && m < nsize; ++j) {
            // Coordinates are columns and so are the axes of M, hence the plain inverse here, not
            // the transposed one.
            const Vec3 y = Minv * (at.Xyz[j] - o);
            ++m;
            debug_line(m, base, at.Xyz[j], y);
            PL.Point_X[m - 1] = modulo_lat(y);
        }
        if (D > 1.0f && !trans.empty()) {
            for (int j = 0; j < mult && m < nsize; ++j)
                for (std::size_t t = 0; t < trans.size() && m < nsize; ++t) {
                    // Translations are added in the old cell, before the change of basis.
                    const Vec3 y = modulo_lat(Minv * (at.Xyz[j] + trans[t] - o));
                    bool repeat = false;
                    for (int p = 0; p < m && !repeat; ++p)
                        repeat = detail::sum_abs_diff(y, PL.Point_X[p]) < 0.002f;
                    if (repeat)
                        continue;
                    ++m;
                    PL.Point_X[m - 1] = y;
                    debug_line(m, base, at.Xyz[j], y);
                }
        }
        PL.Point_Count = m;
        if (m == 0)
            continue;
        work.push_back({base_t, PL.Point_X[0]});
        Set_Point_Orbits(SpGn, PL);
        // c counts the orbits already represented. As numbers rise by first appearance, a point
        // above c opens the next orbit. The first orbit keeps the bare name and later ones get a
        // letter: Fe1, Fe1a, Fe1b.
        int c = 1, q = 0;
        for (int i = 1; i < m; ++i) {
            if (PL.Point_Orbit[i] <= c)
                continue;
            work.push_back({base_t + std::string(1, letters[q]), PL.Point_X[i]});
            ++c;
            q = (q + 1) % 26;
        }
    }
    const int count = static_cast<int>(work.size());
    int ier = 0;
    // An can be sized only now, since the number of independent atoms is known only after all
    // orbits are split.
    lkrn_atoms::Allocate_Atom_List(count, An, &ier);
    if (ier != 0) {
        const std::string text = lkrn_runtime::write_fmt(
            "(a,i4,a)", {"  Error on Allocate_Atom_List for ", count, " atoms"});
        if (dbg > 0)
            detail::put(dbg, text);
        // Not only in the trace: the caller must learn that the list is empty.
        detail::set_error(text);
        close_debug();
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto &at = An.Atom[i];
        at.Label = work[i].first;
        at.X = work[i].second;
        int mult = 0;
        std::vector<Vec3> orbit;
        lkrn_crystallographic_symmetry::get_orbit(at.X, SpGn, mult, orbit);
        at.Mult = mult;
        // Occupancy is the site multiplicity over the general one, so 4 positions in a group of 8
        // give 0.5. The input atom's own occupancy plays no part.
        at.Occ = float(mult) / float(SpGn.Multiplicity);
    }
    close_debug();
}

} // namespace lkrn_geometry
