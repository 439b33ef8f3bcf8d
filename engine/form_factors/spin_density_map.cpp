// The spin-density map of a phase: the Fourier synthesis of the magnetic
// structure factors of its MPOL and multipolar atoms over the unique
// reflections up to sin(theta)/lambda = 1, expanded by symmetry on a grid of
// powers of two and written as a grid file of kind "P".
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/fft.h"
#include "library/geometry/grid_files.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using Cf = std::complex<float>;

constexpr float Two_Pi = 6.2831855f;

// MPOL is left out on purpose of this list: its form factor depends on s2 alone and is handled
// apart from these direction-dependent kinds.
bool multipolar(std::string_view key) {
    for (std::string_view k : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"})
        if (key == k)
            return true;
    return false;
}

// N = int(l / d + 0.5), at least 2 m + 1, raised to the next power of two
// from 8 up to 2^20 (a larger value is left as it is).
int grid_size(float length, float d, int m) {
    // The minimum of 2 m + 1 gives the indices -m .. m separate places on a periodic axis. A
    // length of 10 with d = 0.2 gives 50 and so 64; with m = 40 the minimum is 81 and the result
    // 128.
    int N = static_cast<int>(length / d + 0.5f);
    if (N <= 2 * m)
        N = 2 * m + 1;
    for (int p = 8; p <= (1 << 20); p *= 2)
        if (N <= p)
            return p;
    return N;
}

int wrap(int i, int n) {
    // The remainder takes the sign of i, so negative indices need the shift: wrap(-1, 64) = 63.
    const int r = i % n;
    return r < 0 ? r + n : r;
}

} // namespace

int Spin_Density_Grid_Size(float length, float d, int m) {
    return grid_size(length, d, m);
}

// Sums the MPOL and multipolar atoms iat0 + 1 .. iat0 + nat over the first nop operators. icent =
// 1 marks an acentric structure; otherwise the sine part is dropped and icent multiplies the
// total. Returns the modulus in Fabs, the phase in radians in angle and, if Fout is not null, the
// complex value.
void Magnetic_Structure_Factor(int P, int phase, int nop, int nat, int iat0, int icent,
                               const Vec3 &h, float s2, float &Fabs, float &angle,
                               std::complex<float> *Fout) {
    const auto ps = static_cast<std::size_t>(P - 1), ph = static_cast<std::size_t>(phase - 1);
    const auto &cell = t::Phase_Cell_Type[ph];
    const auto &g = t::Phase_Symmetry[ph].Space_Group;
    const int n_op = std::min(nop, static_cast<int>(g.SymOp.size()));
    const bool acentric = icent == 1;
    auto &at = t::Atom_Param_Table;
    Cf F{};
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        if (t::Species_Index[ps](iat)[0] >= 1)
            continue;
        const std::string_view key = t::Typ(iat);
        float fM = 1.0f;
        const bool mpol = key == "MPOL";
        const bool multi = multipolar(key);
        if (mpol) {
            // A zero species index leaves fM at 0, so such an atom adds nothing.
            const int Jm = std::abs(t::Species_Index[ps](iat)[1]);
            float Fi = 0.0f;
            fM = 0.0f;
            if (Jm >= 1)
                Magnetic_Form_Factor(P, Jm, iat, s2, fM, Fi);
        } else if (!multi) {
            continue;
        }
        // The local axes belong to the atom and not to the operator, so they are set up once,
        // outside the symmetry loop.
        const lkrn_vec3::Mat3 L = multi ? detail::local_frame(iat) : lkrn_vec3::Mat3{};
        std::array<float, 6> beta{};
        for (int k = 0; k < 6; ++k)
            beta[static_cast<std::size_t>(k)] = at.value(iat, Atom_Slot::Beta11 + k);
        Cf sum{};
        for (int n = 0; n < n_op; ++n) {
            const auto &op = g.SymOp[static_cast<std::size_t>(n)];
            Vec3 hp{};
            float ht = 0.0f;
            for (std::size_t m = 0; m < 3; ++m) {
                // Row vector h times the rotation. Since h.(R x + t) = (h R).x + h.t, the atom can
                // stay at its listed position while h is rotated, and the same hp then serves the
                // anisotropic displacement factor and the multipole direction.
                for (std::size_t i = 0; i < 3; ++i)
                    hp[m] += h[i] * static_cast<float>(op.Rot(i, m));
                ht += h[m] * op.Tr[m];
            }
            const float psi = Two_Pi * (hp[0] * at.value(iat, Atom_Slot::X) +
                                        hp[1] * at.value(iat, Atom_Slot::Y) +
                                        hp[2] * at.value(iat, Atom_Slot::Z) + ht);
            const float arg = beta[0] * hp[0] * hp[0] + beta[1] * hp[1] * hp[1] +
                              beta[2] * hp[2] * hp[2] + 2.0f * beta[3] * hp[0] * hp[1] +
                              2.0f * beta[4] * hp[0] * hp[2] + 2.0f * beta[5] * hp[1] * hp[2];
            const float T = std::exp(-arg);
            Cf m(1.0f, 0.0f);
            if (multi) {
                // The form factor of a multipolar atom depends on direction, so it is evaluated
                // for each rotated h, with the unit vector projected on the local axes.
                const Vec3 u2 = lkrn_reflections_utilities::unit_cart_hklr(hp, cell) * L;
                float mr = 0.0f, mi = 0.0f;
                Multipole_Form_Factor_Model(P, iat, s2, u2, mr, mi);
                m = {mr, mi};
            }
            sum += m * Cf(std::cos(psi), acentric ? std::sin(psi) : 0.0f) * T;
        }
        // Occupancy, isotropic displacement and fM are the same for every operator and can stay
        // outside the sum.
        F += at.value(iat, Atom_Slot::Occ) * std::exp(-at.value(iat, Atom_Slot::Biso) * s2) * fM *
             sum;
    }
    // Accounts for the positions the loop leaves out: those from the inversion centre and the
    // lattice centring. A centring count of 0 is taken as 1.
    F *= static_cast<float>(icent) * static_cast<float>(std::max(g.Num_Centring, 1));
    Fabs = std::abs(F);
    if (acentric) {
        const float m2 = std::norm(F);
        // A squared modulus below 1E-5 skips the division, and the clamp keeps rounding from
        // pushing the argument of asin past 1, which would give NaN.
        float v = m2 >= 1.0e-5f ? F.imag() / std::sqrt(m2) : 0.0f;
        v = std::clamp(v, -1.0f, 1.0f);
        angle = m2 >= 1.0e-5f ? std::asin(v) : 0.0f;
        // asin covers only -pi/2 .. pi/2, so a negative real part is reflected about pi/2. For F =
        // -1 - i, asin gives -0.785 and the angle becomes 3.927, in the third quadrant.
        if (F.real() < 0.0f)
            angle = 3.14159265f - angle;
        if (angle < 0.0f)
            angle += 2.0f * 3.14159265f;
    } else {
        angle = F.real() < 0.0f ? 3.14159265f : 0.0f;
    }
    if (Fout)
        *Fout = F;
}

// Fills rho, first index fastest, and n with the grid sizes. Returns false if memory for either
// array runs out; n is already set by then, so only the return value tells whether rho is usable.
bool Spin_Density_Grid(int P, int phase, int iat0, int nat, std::array<int, 3> &n,
                       std::vector<float> &rho) {
    const auto ph = static_cast<std::size_t>(phase - 1);
    const auto &cell = t::Phase_Cell_Type[ph];
    const auto &sym = t::Phase_Symmetry[ph];
    const auto &g = sym.Space_Group;
    // 1. The unique reflections up to sin(theta)/lambda = 1 and their F.
    std::vector<lkrn_reflections_utilities::Reflection_Type> refl(
        static_cast<std::size_t>(std::max(lkrn_run_dimensions::Run_Dimensions.MaxREFLX, 1)));
    int nref = 0;
    lkrn_reflections_utilities::hkl_uni_reflection(cell, g, true, 0.0f, 1.0f, "s", nref, refl);
    std::vector<Cf> F(static_cast<std::size_t>(nref));
    std::array<int, 3> hmax{};
    for (int r = 0; r < nref; ++r) {
        const auto &R = refl[static_cast<std::size_t>(r)];
        const Vec3 h{static_cast<float>(R.H[0]), static_cast<float>(R.H[1]),
                     static_cast<float>(R.H[2])};
        float Fabs = 0.0f, angle = 0.0f;
        Magnetic_Structure_Factor(P, phase, sym.Nsym, nat, iat0, sym.Cen, h, R.S * R.S, Fabs, angle,
                                  &F[static_cast<std::size_t>(r)]);
        // The largest index along each axis sets the minimum grid size further down.
        for (std::size_t i = 0; i < 3; ++i)
            hmax[i] = std::max(hmax[i], std::abs(R.H[i]));
    }
    // 2., 3. Grid step and sizes.
    const auto &div = Spin_Density_Grid_Divisions[ph];
    float d = 0.2f;
    // The requested divisions count only if all three are positive. The finest of the three steps
    // is then used on every axis: cell edges 10, 10, 20 with 50 divisions each give 0.2, 0.2, 0.4
    // and so d = 0.2.
    if (div[0] > 0 && div[1] > 0 && div[2] > 0)
        d = std::min({cell.cell[0] / static_cast<float>(div[0]),
                      cell.cell[1] / static_cast<float>(div[1]),
                      cell.cell[2] / static_cast<float>(div[2])});
    const int nx = grid_size(cell.cell[0], d, hmax[0]);
    const int ny = grid_size(cell.cell[1], d, hmax[1]);
    const int nz = grid_size(cell.cell[2], d, hmax[2]);
    n = {nx, ny, nz};
    const std::size_t npts =
        static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    // 4., 5. The map and the transform array.
    try {
        rho.assign(npts, 0.0f);
    } catch (const std::bad_alloc &) {
        lkrn_front_end::Write_Message(" => Error Allocating memory for RHO array");
        return false;
    }
    std::vector<Cf> a;
    try {
        a.assign(npts, Cf{});
    } catch (const std::bad_alloc &) {
        lkrn_front_end::Write_Message(" => Error Allocating memory for Re[RHO]");
        return false;
    }
    // 6. Expansion by the full operator list: F' at h' and its conjugate at
    // -h' (first index fastest).
    const float V = cell.CellVol;
    // Assigns and does not add: several operators can send a reflection to the same index, as a
    // twofold axis along c does with 00l, and adding would count it once per operator.
    auto put = [&](int i, int j, int k, Cf v) {
        a[static_cast<std::size_t>(wrap(i, nx)) +
          static_cast<std::size_t>(nx) *
              (static_cast<std::size_t>(wrap(j, ny)) +
               static_cast<std::size_t>(ny) * static_cast<std::size_t>(wrap(k, nz)))] = v;
    };
    for (int r = 0; r < nref; ++r) {
        const auto &H = refl[static_cast<std::size_t>(r)].H;
        for (const auto &op : g.SymOp) {
            std::array<int, 3> hp{};
            float ht = 0.0f;
            for (std::size_t m = 0; m < 3; ++m) {
                for (std::size_t i = 0; i < 3; ++i)
                    hp[m] += H[i] * op.Rot(i, m);
                ht += static_cast<float>(H[m]) * op.Tr[m];
            }
            // Moving to h' = h R shifts the phase by -2 pi h.t. With a twofold screw along b, (1,
            // 1, 0) goes to (-1, 1, 0) and F changes sign. Dividing by the cell volume makes the
            // sum a density.
            const Cf Fp = F[static_cast<std::size_t>(r)] / V *
                          Cf(std::cos(Two_Pi * ht), -std::sin(Two_Pi * ht));
            put(hp[0], hp[1], hp[2], Fp);
            // The conjugate at -h' is the condition for a real density, which lets the map be read
            // from the real part alone.
            put(-hp[0], -hp[1], -hp[2], std::conj(Fp));
        }
    }
    // 7., 8. The transform and the map.
    int err = 0;
    lkrn_fft::Fft_3D_Pow2(a, nx, ny, nz, -1, err);
    // The point count scales the transform's output, so this factor and the normalisation in
    // Fft_3D_Pow2 have to change together.
    const float scale = static_cast<float>(npts);
    for (std::size_t i = 0; i < npts; ++i)
        rho[i] = scale * a[i].real();
    return true;
}

void Write_Spin_Density_Map(int P, int phase, int iat0, int nat) {
    std::array<int, 3> n{};
    std::vector<float> rho;
    // The grid routine has already reported the failure, so no file is written.
    if (!Spin_Density_Grid(P, phase, iat0, nat, n, rho))
        return;
    // 9. The file.
    lkrn_grid_files::Write_Grid_File(rho, n[0], n[1], n[2], t::Phase_Cell_Type(phase),
                                     "Spin Density Generated by Kestrand",
                                     lkrn_run_globals::Run_File_Names[0] + "_dens", "P");
}

} // namespace lkrn_form_factors
