// G(r) recomputed from the distance shells of the pair list: one Gaussian per shell, from
// the current positions and displacement coefficients of its first pair.
#include "tools/pairon/pdf.h"

#include <cmath>
#include <numbers>

#include "library/runtime/clock.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;

namespace {

// The width h in Update_PDF is 2.35482 times a standard deviation. Since 2.7725887 / 2.35482^2 =
// 0.5, the exponent there equals the usual x^2 / (2 sigma^2).
constexpr float Gauss_Norm = 0.93943727f;
constexpr float Gauss_Exp = 2.7725887f;
constexpr float Fwhm_Factor = 2.35482f;

int nint(float x) {
    return static_cast<int>(std::lround(x));
}

} // namespace

// The fields take 10, 10, 20 and 14 bits from the lowest bit up, and higher bits are ignored. A
// code built as 3 + (2 << 10) + (1 << 20) + (6 << 40) gives 3, 2, 1 and 6. Update_PDF uses the
// first three as 1-based indices into Cur_Super_Atoms, Cur_Sites and Trans_List, and the fourth as
// a weight.
void Unpack_Pair_Code(std::uint64_t code, std::array<int, 4> &fields) {
    fields[0] = static_cast<int>(code & 0x3ffu);
    fields[1] = static_cast<int>((code >> 10) & 0x3ffu);
    fields[2] = static_cast<int>((code >> 20) & 0xfffffu);
    fields[3] = static_cast<int>((code >> 40) & 0x3fffu);
}

// Without codes the table keeps its old rows, so its size does not tell that nothing was unpacked.
void Unpack_Pair_Codes(std::span<const std::uint64_t> codes,
                       std::vector<std::array<int, 4>> &table) {
    if (codes.empty())
        return;
    table.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        Unpack_Pair_Code(codes[i], table[i]);
}

void Update_PDF() {
    const double t0 = rt::cpu_time();
    PDF_Pattern &P = Cur_Pattern;
    const PDF_Phase &F = Cur_Phase;
    // np is held to the smallest of the three sizes, so the loops below stay inside both arrays.
    const std::size_t np =
        std::min({static_cast<std::size_t>(std::max(P.npts, 0)), P.Gcalc.size(), P.R.size()});
    std::fill(P.Gcalc.begin(), P.Gcalc.end(), 0.0f);
    // Sites sit in the cell of the supercell atoms, as in the full calculation.
    const std::array<int, 3> nsc = detail::supercell_of(F);
    const int n_types = std::min(F.N_Pair_Types, static_cast<int>(Pairs_PDF.Shells.size()));
    std::array<int, 4> code{};
    for (int t = 1; t <= n_types; ++t) {
        const Pair_Shell &S = Pairs_PDF.Shells[static_cast<std::size_t>(t - 1)];
        const float amp = Cur_Pair_Types.Amp[static_cast<std::size_t>(t - 1)];
        const std::array<float, 6> &q = Cur_Pair_Types.U_Sum[static_cast<std::size_t>(t - 1)];
        for (int s = 0; s < S.N_Shells; ++s) {
            Unpack_Pair_Code(S.Code[static_cast<std::size_t>(s)], code);
            const Atom_Type &A = Cur_Sites.Atom[static_cast<std::size_t>(code[1] - 1)];
            const Atom_Type &B = Cur_Super_Atoms.Atom[static_cast<std::size_t>(code[0] - 1)];
            const Vec3 &T = Trans_List[static_cast<std::size_t>(code[2] - 1)];
            // The occupancies of the shell's first pair, as the full calculation weights it.
            const float ca = A.Occ_Multiplier > 0.0f ? A.Occ / A.Occ_Multiplier : 1.0f;
            const float w = static_cast<float>(code[3]) * amp * ca * B.Occ;
            const Vec3 xa{A.X[0] / static_cast<float>(nsc[0]), A.X[1] / static_cast<float>(nsc[1]),
                          A.X[2] / static_cast<float>(nsc[2])};
            const Vec3 delta = T + B.X - xa;
            const Vec3 v = Cur_Orth * delta;
            const float d = std::sqrt(lkrn_vec3::dot(v, v));
            // A pair at zero distance has no direction, and the divisions by d below would fail.
            if (d <= 0.0f)
                continue;
            const Vec3 u = delta / d;
            // q holds the three diagonal coefficients first and then 12, 13 and 23. The
            // off-diagonal ones count twice because the form is symmetric.
            const float s2 = q[0] * u[0] * u[0] + q[1] * u[1] * u[1] + q[2] * u[2] * u[2] +
                             2.0f * (q[3] * u[0] * u[1] + q[4] * u[0] * u[2] + q[5] * u[1] * u[2]);
            const float c = 1.0f - F.Delta1 / d - F.Delta2 / (d * d) + P.Qbroad * P.Qbroad * d * d;
            // A negative factor would make the square root below meaningless, so the shell is
            // passed over.
            if (s2 < 0.0f || c < 0.0f)
                continue;
            const float h =
                (d <= F.Rcut ? F.Sratio * Fwhm_Factor : Fwhm_Factor) * std::sqrt(s2 * c);
            // A shell without width has no Gaussian.
            if (!(h > 0.0f))
                continue;
            // Turns distances into 1-based grid indices, assuming an even grid that starts at
            // Rmin. With Rmin = 1, Rstep = 0.01, d = 3 and h = 0.1 the range is 180 to 222. At
            // 2.12 h the Gaussian has fallen to about 4e-6 of its peak.
            const int i1 = std::max(nint((d - 2.12f * h - P.Rmin) / P.Rstep + 1.0f), 1);
            const int i2 =
                std::min(nint((d + 2.12f * h - P.Rmin) / P.Rstep + 1.0f), static_cast<int>(np));
            const float a = w * (Gauss_Norm / h);
            const float e = Gauss_Exp / (h * h);
            for (int i = i1; i <= i2; ++i) {
                const float x = P.R[static_cast<std::size_t>(i - 1)] - d;
                P.Gcalc[static_cast<std::size_t>(i - 1)] += a * std::exp(-e * x * x);
            }
        }
    }
    // Occupied atoms per single cell: 32 in a 2 x 2 x 2 supercell give 4.
    const double n_cell =
        detail::occupied_atoms(Cur_Super_Atoms) / static_cast<double>(nsc[0] * nsc[1] * nsc[2]);
    const double density = 4.0 * std::numbers::pi * static_cast<double>(F.Rho0);
    // This must follow the complete shell sum, since it divides by the atom count and by r and
    // then subtracts the density line. R must not contain a zero among these points.
    for (std::size_t i = 0; i < np; ++i) {
        const double r = P.R[i];
        P.Gcalc[i] =
            static_cast<float>((static_cast<double>(P.Gcalc[i]) / n_cell / r - density * r) *
                               static_cast<double>(P.Scale));
    }
    // The damping multiplies the finished curve, density term included, and comes before the Qmax
    // filter; a Qdamp of zero leaves the curve as it is.
    if (P.Qdamp > 0.0f)
        for (std::size_t i = 0; i < np; ++i) {
            const float x = P.Qdamp * P.R[i];
            P.Gcalc[i] *= std::exp(-0.5f * x * x);
        }
    if (P.Use_Qmax)
        detail::qmax_filter(std::span<float>(P.Gcalc.data(), np), P.Qmax, P.Rstep);
    detail::cpu_line(" => CPU-time used to update PDF: ", rt::cpu_time() - t0);
}

} // namespace lkrn_pdf
