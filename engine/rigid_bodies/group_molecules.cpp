// Build_Group_Molecules: the Z-matrix groups of a phase as molecule records,
// converted to Cartesian and fractional positions written back to the atom
// table, with the offsets the structure factor reads.
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/rigid_bodies/engine_molecules.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/rigid_bodies/rigid_detail.h"
#include "library/foundation/math_3D.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_rigid_bodies {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
namespace em = lkrn_engine_molecules;

// Each Z-matrix group goes through two records: R, kept in Group_Molecules, holds distances and
// angles, and a copy L of it is turned into Cartesian and then into fractional coordinates.
// fill_record loads R from the atom table, zmatrix_jacobian displaces further copies of R for the
// derivatives, and Build_Group_Molecules runs both and stores the positions found in L. The group
// counts, first atoms and atom counts must be set beforehand. Conversion failures come back
// through the error flag shared with lkrn_engine_molecules, which is why it is reset before a
// build.
constexpr double To_Degrees = 57.29577951308232;

std::size_t ix(int a) {
    return static_cast<std::size_t>(a - 1);
}
float deg(float rad) {
    return static_cast<float>(static_cast<double>(rad) * To_Degrees);
}

void fill_record(em::Engine_Molecule_Type &R, int first, int n) {
    // A record that already has n atoms keeps its arrays and is overwritten in place.
    if (static_cast<int>(R.coords.size()) != n)
        em::Allocate_Molecule_Atoms(R, n);
    std::string prefix;
    int number = 0;
    Split_Label(t::Atom(first), prefix, number);
    Atom_Prefix[ix(first)] = prefix;
    Atom_Label_Number[ix(first)] = number;
    R.name = "RGB_" + std::string(lkrn_text::trim(prefix));
    R.coordinate_kind = 'Z';
    R.connectivity_set = true;
    // The listing looks for T, L and S in positions 1, 2 and 3; I, S and O match none of them, so
    // no tensor is printed.
    R.thermal_kind = "ISO";
    R.centre = Vec3{t::Atom_Param_Table.value(first, Atom_Slot::X_RGB),
                    t::Atom_Param_Table.value(first, Atom_Slot::Y_RGB),
                    t::Atom_Param_Table.value(first, Atom_Slot::Z_RGB)};
    const float phi = t::Atom_Param_Table.value(first, Atom_Slot::PhRGB),
                the = t::Atom_Param_Table.value(first, Atom_Slot::ThRGB),
                chi = t::Atom_Param_Table.value(first, Atom_Slot::ChRGB);
    R.orientation = Vec3{deg(phi), deg(the), deg(chi)};
    // Takes the radians of the table, while orientation keeps the same angles in degrees: phi =
    // 0.5 is stored there as 28.6479.
    R.euler_matrix = lkrn_geometry::Euler_Rotation_Matrix(phi, the, chi);
    R.placed = true;
    for (int j = 1; j <= n; ++j) {
        const int k = first + j - 1;
        const auto uj = ix(j);
        R.labels[uj] = t::Atom(k);
        R.types[uj] = t::Typ(k);
        R.coords[uj] = Vec3{t::Atom_Param_Table.value(k, Atom_Slot::Dm_In),
                            deg(t::Atom_Param_Table.value(k, Atom_Slot::TheIn)),
                            deg(t::Atom_Param_Table.value(k, Atom_Slot::PhiIn))};
        R.biso[uj] = t::Atom_Param_Table.value(k, Atom_Slot::Biso);
        R.occ[uj] = t::Atom_Param_Table.value(k, Atom_Slot::Occ);
        // Reference numbers are stored as floats; rounding keeps a 2.9999 at 3 where a plain cast
        // would give 2.
        for (std::size_t i = 0; i < 3; ++i)
            R.conn[uj][i] = static_cast<int>(std::lround(
                t::Atom_Param_Table.value(k, Atom_Slot::ZM_Connect + static_cast<int>(i))));
    }
    // The first atom has nothing before it to refer to, so its references are zeroed whatever the
    // table holds.
    R.conn[0] = {0, 0, 0};
}

// The Cartesian molecule-frame positions of R's Z-matrix with internal value
// (member k, column c) moved by delta; false when the frame degenerates.
bool shifted_positions(const em::Engine_Molecule_Type &R, int k, int c, float delta,
                       std::vector<Vec3> &out) {
    em::Engine_Molecule_Type T = R;
    T.coords[ix(k)][static_cast<std::size_t>(c)] += delta;
    em::init_err_engine_molecule();
    em::Engine_Zmatrix_to_Cartesian(T);
    if (em::Engine_Molecule_Error)
        return false;
    out.assign(T.coords.begin(), T.coords.end());
    return true;
}

// d(E v_j)/dq for every refined internal column: the Z-matrix moves every
// later atom that hangs on the one changed, so the chain has no closed form
// worth keeping; a Richardson-extrapolated central difference of the build
// (once per set-up, not per reflection) is exact to float rounding.
void zmatrix_jacobian(int m, const em::Engine_Molecule_Type &R, int t0, int n) {
    auto &J = Zmatrix_Jacobian[ix(m)];
    auto &refined = Zmatrix_Column_Refined[ix(m)];
    const auto un = static_cast<std::size_t>(n);
    // The index is ((k - 1) * 3 + c) * n + j - 1: with n = 4, k = 2, c = 1 and j = 3 it is 18.
    // Unrefined columns stay at zero.
    J.assign(un * 3 * un, Vec3{});
    refined.assign(un * 3, 0);
    std::vector<Vec3> p1, m1, p2, m2;
    for (int k = 1; k <= n; ++k)
        for (int c = 0; c < 3; ++c) {
            if (t::Atom_Param_Table.param_number(t0 + k - 1, Atom_Slot::Dm_In + c) == 0)
                continue;
            // Distances in A; the builder reads angles in degrees, the
            // table holds radians.
            const float h = c == 0 ? 0.02f : 1.0f;
            // Turns a derivative per degree into one per radian; distances need no factor.
            const double per = c == 0 ? 1.0 : To_Degrees;
            // One failed displaced build drops the whole column: its flag stays 0 and its
            // derivatives stay zero.
            if (!shifted_positions(R, k, c, h, p1) || !shifted_positions(R, k, c, -h, m1) ||
                !shifted_positions(R, k, c, 0.5f * h, p2) ||
                !shifted_positions(R, k, c, -0.5f * h, m2))
                continue;
            const std::size_t row = (ix(k) * 3 + static_cast<std::size_t>(c)) * un;
            refined[ix(k) * 3 + static_cast<std::size_t>(c)] = 1;
            for (std::size_t j = 0; j < un; ++j) {
                Vec3 d{};
                for (std::size_t i = 0; i < 3; ++i) {
                    const double wide = (static_cast<double>(p1[j][i]) - m1[j][i]) / (2.0 * h);
                    // The half steps lie h apart, so the divisor is h. Combining both estimates
                    // cancels the error in h squared: for q cubed at 0 with h = 1, wide is 1,
                    // narrow is 0.25, and (4 * 0.25 - 1) / 3 gives the exact 0.
                    const double narrow = (static_cast<double>(p2[j][i]) - m2[j][i]) / h;
                    d[i] = static_cast<float>((4.0 * narrow - wide) / 3.0 * per);
                }
                // The rotation does not depend on the internal columns, so it can be applied after
                // the differencing.
                J[row + j] = R.euler_matrix * d;
            }
        }
}
} // namespace

void Build_Group_Molecules(int iph) {
    const auto p = ix(iph);
    // Counts the groups of earlier phases: with 2, 1 and 3 groups, phase 3 gets first = 3 and
    // handles groups 4 to 6.
    int first = 0;
    for (std::size_t k = 0; k < p; ++k)
        first += Zmatrix_Groups_Per_Phase[k];
    const auto &cell = t::Phase_Cell_Type[p];
    const bool listed = Rigid_Body_Refresh_Cycle == 1;
    const int unit = lkrn_run_globals::Listing_Unit;
    for (int m = first + 1; m <= first + Zmatrix_Groups_Per_Phase[p] && m <= Max_Groups; ++m) {
        const int t0 = Zmatrix_Group_First_Atom[ix(m)];
        const int n = Zmatrix_Group_Atom_Count[ix(m)];
        if (t0 < 1 || n < 1)
            continue;
        em::Engine_Molecule_Type &R = Group_Molecules[ix(m)];
        fill_record(R, t0, n);
        em::Engine_Molecule_Type L;
        em::Reset_Engine_Molecule(L, n);
        L = R;
        if (listed)
            em::Write_Engine_Molecule(L, unit);
        em::init_err_engine_molecule();
        em::Engine_Zmatrix_to_Cartesian(L);
        if (em::Engine_Molecule_Error) {
            detail::message(em::Engine_Molecule_Error_Mess);
            detail::stop(" => Z-matrix rigid-body group " + R.name.substr(0, 80) +
                         " cannot be built: collinear or wrong reference atoms");
        }
        if (listed)
            em::Write_Engine_Molecule(L, unit);
        // Needs R, since the coordinates in L are already Cartesian here.
        zmatrix_jacobian(m, R, t0, n);
        for (int j = 1; j <= n; ++j) {
            const int k = t0 + j - 1;
            // Must be read before the fractional conversion below overwrites L.coords. The
            // spherical values come from the unrotated v, the stored Cartesian ones from v after
            // the Euler rotation.
            const Vec3 v = L.coords[ix(j)];
            Group_Atom_Cartesian[ix(k)] = L.euler_matrix * v;
            Vec3 s{};
            lkrn_math_3d::get_spheric_coord_sp(v, s[0], s[1], s[2]);
            Group_Atom_Spherical[ix(k)] = s;
        }
        em::Engine_Cartesian_to_Fractional(L, cell);
        for (int j = 1; j <= n; ++j) {
            const int k = t0 + j - 1;
            for (int c = 0; c < 3; ++c)
                t::Atom_Param_Table.value(k, Atom_Slot::X + c) =
                    L.coords[ix(j)][static_cast<std::size_t>(c)];
        }
        if (listed)
            em::Write_Engine_Molecule(L, unit);
    }
}

} // namespace lkrn_rigid_bodies
