/*
 * Builds the matrix that takes indices to Cartesian coordinates by writing three lattice vectors
 * twice, as Cartesian columns E and as index columns U, and forming E times the inverse of U.
 * Set_Cell_Axes does this for each cell in use and keeps the columns as drawable axes. Every
 * Section_Frame call also overwrites the shared spot_unit, so the last call decides it.
 */
#include "visualiser/section_frames.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace mg = lkrn_math_general;
namespace m3 = lkrn_math_3d;

// Tried in order, so the simplest direction out of the plane wins: for a* and b* it is (0 0 1).
constexpr std::array<Vec3, 16> Trial_Directions = {{
    {1, 0, 0},   // 1
    {0, 1, 0},   // 2
    {0, 0, 1},   // 3
    {1, 1, 0},   // 4
    {1, 0, 1},   // 5
    {0, 1, 1},   // 6
    {-1, 1, 0},  // 7
    {-1, 0, 1},  // 8
    {0, -1, 1},  // 9
    {1, 1, 1},   // 10
    {-1, 1, 1},  // 11
    {1, -1, 1},  // 12
    {1, 1, -1},  // 13
    {-1, -1, 1}, // 14
    {-1, 1, -1}, // 15
    {1, -1, -1}, // 16
}};

} // namespace

// u1 and u2 must be neither zero nor parallel, since their lengths and the sine of their angle are
// divisors.
void Section_Frame(const Vec3 &u1, const Vec3 &u2, const lkrn_crystal_metrics::Cell_Type &cell,
                   Mat3 &F) {
    const Mat3 &G = cell.GR;
    const float a1 = mg::norm_r(u1.e, G);
    const float a2 = mg::norm_r(u2.e, G);
    const float c12 = mg::scalar_r(u1.e, u2.e, G) / (a1 * a2);
    // Rounding can push the squared cosine just above 1; the cap keeps the root real.
    const float sn12 = std::sqrt(1.0f - std::min(1.0f, c12 * c12));
    const Vec3 e1{a1, 0.0f, 0.0f};
    const Vec3 e2{a2 * c12, a2 * sn12, 0.0f};
    Vis_View.spot_unit = 0.7f * a1;

    // The direction is reversed when the determinant is negative, which keeps the three vectors
    // right-handed: (1 0 0) and (0 -1 0) take (0 0 -1).
    Vec3 u3 = Trial_Directions.back();
    float t = m3::determ_v_r(u1, u2, u3);
    for (const Vec3 &v : Trial_Directions) {
        const float tv = m3::determ_v_r(u1, u2, v);
        if (tv > 0.1f || tv < -0.1f) {
            u3 = tv > 0.1f ? v : -1.0f * v;
            t = tv;
            break;
        }
    }
    const float a3 = mg::norm_r(u3.e, G);
    const float c13 = mg::scalar_r(u1.e, u3.e, G) / (a1 * a3);
    const float x3 = a3 * c13;
    // Height is volume over base area. For a cubic reciprocal cell of edge 0.1 that is 0.001 /
    // 0.01 = 0.1.
    const float z3 = std::abs(t) * std::sqrt(m3::determ_a_r(G)) / (sn12 * a1 * a2);
    // Signed, so that F keeps the metric also when alpha* and beta* or gamma* are oblique.
    const float y3 = (mg::scalar_r(u2.e, u3.e, G) - a2 * c12 * x3) / (a2 * sn12);
    const Vec3 e3{x3, y3, z3};

    Mat3 E, U;
    E.set_col(0, e1);
    E.set_col(1, e2);
    E.set_col(2, e3);
    U.set_col(0, u1);
    U.set_col(1, u2);
    U.set_col(2, u3);
    F = E * m3::invert_sp(U);
}

void Set_Cell_Axes() {
    Visualiser_Data &d = Vis_Data;
    Visualiser_View &v = Vis_View;
    const int n = std::min(d.n_cells, 3);
    for (int i = 0; i < n; ++i) {
        Mat3 F;
        Section_Frame({1, 0, 0}, {0, 1, 0}, d.cells[static_cast<std::size_t>(i)], F);
        Cell_Axes &axes = v.reference_axes[static_cast<std::size_t>(i)];
        // The first three numbers stay zero as the cell's origin; axis c starts at 3 + 3c, so the
        // third fills 9 to 11.
        axes.fill(0.0f);
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t r = 0; r < 3; ++r)
                axes[3 + 3 * c + r] = F(r, c);
        if (i == 0)
            v.orientation = F;
    }
    // With the inverse stored, the first cell's axes times orientation give the identity before
    // any turn, and afterwards the turn itself.
    v.orientation = m3::invert_sp(v.orientation);
    v.cell_axes = v.reference_axes;
}

} // namespace lkrn_visualiser
