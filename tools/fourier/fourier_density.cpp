/*
 * Turns the reflection list into a density map on the cell's grid. Each reflection first gets a
 * coefficient A + iB chosen by the map kind, parked in two spare fields of the reflection; the
 * transform step then spreads it over the symmetry images of its index, completes the conjugate
 * mates, and transforms the grid in place. The results and counters go back into the settings,
 * which must already hold the grid, cell, group and reflections. A failed step is reported through
 * the shared fail helper and ends the calculation early.
 */
#include "tools/fourier/fourier.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "library/foundation/fft.h"
#include "library/foundation/math_gen.h"
#include "library/maps/maps.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace mg = lkrn_math_general;

// A goes to Spare2 and B to Spare3, where Calc_Density_FFT picks them up. Spare1 weights kinds 1
// and 2 only. For kind 3 with Fo = 50, Fc = 40 and a phase of 90 degrees, A is about 0 and B is
// 10. Kinds 4 and 5 ignore the phase and leave B at 0.
void Set_Fourier_Coefficients(Fourier_Settings &F) {
    for (Reflection_Type &r : F.Reflections) {
        const float c = mg::cosd_sp(r.Phase), s = mg::sind_sp(r.Phase);
        float aa = 0.0f, bb = 0.0f;
        switch (F.Map_Kind) {
        case 1:
            aa = r.Spare1 * r.Fo * c, bb = r.Spare1 * r.Fo * s;
            break;
        case 2:
            aa = r.Spare1 * r.Fc * c, bb = r.Spare1 * r.Fc * s;
            break;
        case 3:
            aa = (r.Fo - r.Fc) * c, bb = (r.Fo - r.Fc) * s;
            break;
        case 4:
            aa = r.Fo * r.Fo;
            break;
        case 5:
            aa = r.Fc * r.Fc;
            break;
        default:
            aa = r.F_Real, bb = r.F_Imag;
            break;
        }
        r.Spare2 = aa;
        r.Spare3 = bb;
    }
}

void Calc_Density_FFT(Fourier_Settings &F) {
    const int nx = F.nx, ny = F.ny, nz = F.nz;
    F.Reflections_Used = 0;
    F.Coefficients_Placed = 0;
    F.Box = {0, 1, 0, 1, 0, 1};
    F.Steps = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny),
               1.0f / static_cast<float>(nz)};
    const float V = F.Cell.CellVol;
    // The density and the complex grid of the transform, asked for at once.
    if (!lkrn_runtime::memory_allows(lkrn_runtime::array_bytes(
            {nx, ny, nz}, sizeof(float) + sizeof(std::complex<float>) + 1))) {
        F.Reading_File = F.Input_File;
        F.Reading_Line = F.Grid_Line;
        detail::fail(F, "Allocating RHO: a grid of " + lkrn_runtime::int_text(nx) + " x " +
                            lkrn_runtime::int_text(ny) + " x " + lkrn_runtime::int_text(nz) +
                            " points needs more memory than this machine has");
        return;
    }
    Set_Fourier_Coefficients(F);
    const std::size_t N =
        static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    F.Rho.assign(N, 0.0f);
    std::vector<std::complex<float>> grid(N);
    std::vector<unsigned char> placed(N, 0);
    const bool patterson = F.Map_Kind == 4 || F.Map_Kind == 5;
    // The remainder of a negative index is negative in C++, hence the second step: -3 on 16 points
    // gives -3, then 13.
    auto wrap = [](int m, int n) { return ((m % n) + n) % n; };
    auto at = [&](const lkrn_vec3::Vec3i &h) {
        return static_cast<std::size_t>(wrap(h[0], nx)) +
               static_cast<std::size_t>(nx) *
                   (static_cast<std::size_t>(wrap(h[1], ny)) +
                    static_cast<std::size_t>(ny) * static_cast<std::size_t>(wrap(h[2], nz)));
    };
    float f000 = 0.0f;
    const auto &ops = F.SpG.SymOp;
    const int nops = F.SpG.Multiplicity;
    for (const Reflection_Type &r : F.Reflections) {
        // Written as a negated test so that a NaN in S, Fo or SFo also drops the reflection.
        if (!(F.smin <= r.S && r.S <= F.smax && r.Fo >= F.Sigma_Cut * r.SFo))
            continue;
        ++F.Reflections_Used;
        // The constant term stays 0 when no reflection passes the limits.
        f000 = F.F000 / V;
        const std::complex<double> C(r.Spare2, r.Spare3);
        for (int s = 0; s < nops; ++s) {
            const auto &op = ops[static_cast<std::size_t>(s)];
            lkrn_vec3::Vec3i hp{};
            for (std::size_t j = 0; j < 3; ++j)
                hp[j] = r.H[0] * op.Rot(0, j) + r.H[1] * op.Rot(1, j) + r.H[2] * op.Rot(2, j);
            std::complex<double> Cp = C / static_cast<double>(V);
            if (!patterson) {
                // A translation shifts the phase of the image: h·t = 1/2 gives a factor of -1.
                // Squared amplitudes carry no phase, so Patterson maps skip this.
                const double ht = r.H[0] * static_cast<double>(op.Tr[0]) +
                                  r.H[1] * static_cast<double>(op.Tr[1]) +
                                  r.H[2] * static_cast<double>(op.Tr[2]);
                Cp *= std::polar(1.0, -2.0 * std::numbers::pi * ht);
            }
            // Assigned, not added: operators that give the same index must not pile up on one grid
            // point. Coefficients_Placed still counts each of these writes.
            grid[at(hp)] = std::complex<float>(Cp);
            placed[at(hp)] = 1;
            ++F.Coefficients_Placed;
        }
    }
    // Friedel's mates where no operator gave one. A centre of symmetry gives -h itself: with
    // the anomalous terms of X-ray coefficients, A + iB of -h is not the conjugate of h's, and
    // writing both made a map without the group's symmetry (PbSO4 off its mirror by a tenth of
    // the Pb peak); the real part of the transform keeps it.
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // A point that is its own mate, such as the origin, is never rewritten, because
                // both flags are then the same one.
                const std::size_t p = at({i, j, k}), m = at({-i, -j, -k});
                if (placed[p] && !placed[m]) {
                    grid[m] = std::conj(grid[p]);
                    placed[m] = 1;
                }
            }
    int err = 0;
    lkrn_fft::Fft_3D_Pow2(grid, nx, ny, nz, -1, err);
    if (err != 0) {
        detail::fail(F, "Grid dimensions must be powers of two from 8 to 1048576");
        // An empty Rho keeps the zeros assigned above from passing for a map.
        F.Rho.clear();
        return;
    }
    const float fN = static_cast<float>(N);
    // F000/V is added after the transform, so it takes the scale but not the factor N.
    for (std::size_t p = 0; p < N; ++p)
        F.Rho[p] = F.Scale * (fN * grid[p].real() + f000);
    lkrn_maps::Map_Statistics(F.Rho, {nx, ny, nz}, F.Rho_Max, F.Rho_Min, F.Rho_Average,
                              F.Rho_Sigma);
}

} // namespace lkrn_fourier
