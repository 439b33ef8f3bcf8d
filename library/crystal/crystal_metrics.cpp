// Unit cells: reciprocal cell, metrics, orthogonalisation, volume deviations, setting changes, the
// cell listing and displacement-parameter conversions.
#include "library/crystal/crystal_metrics.h"

#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_crystal_metrics {

using lkrn_math_general::acosd;
using lkrn_math_general::atand;
using lkrn_math_general::cosd;
using lkrn_math_general::sind;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

namespace {

// Errors go to the module-wide pair ERR_Crys and ERR_Crys_Mess, which every caller shares.
void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Crys, ERR_Crys_Mess, message);
}

// false when singular; b then holds the adjugate, as matrix_inverse leaves it.
bool invert(const Mat3 &a, Mat3 &b) {
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(a, b, ifail);
    return ifail == 0;
}

} // namespace

// set_crystal_cell runs this first, so each new cell wipes an earlier error. A caller that sets
// several cells has to look at ERR_Crys after each one.
void init_err_crys() {
    ERR_Crys = false;
    ERR_Crys_Mess.clear();
}

// Reciprocal lengths carry no factor 2 pi, so that a . a* = 1: edges 2, 4, 5 at 90 degrees give
// vol = 40 and ar[0] = 4 * 5 / 40 = 0.5. The cell must span a volume, since vol and the sines are
// divisors. ar must not be the same object as a, because a[0] is still read after ar[0] is
// written.
void recip(const Vec3 &a, const Vec3 &ang, Vec3 &ar, Vec3 &angr, float &vol, float &volr) {
    const float ca = cosd(ang[0]), cb = cosd(ang[1]), cg = cosd(ang[2]);
    const float sa = sind(ang[0]), sb = sind(ang[1]), sg = sind(ang[2]);
    // The absolute value keeps rounding on a nearly flat cell from putting a negative number under
    // the root.
    vol = a[0] * a[1] * a[2] *
          std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
    volr = 1.0f / vol;
    ar[0] = a[1] * a[2] * sa / vol;
    ar[1] = a[2] * a[0] * sb / vol;
    ar[2] = a[0] * a[1] * sg / vol;
    // The cosine rule for reciprocal angles: with alpha = beta = 90 and gamma = 120, the third
    // line gives acosd(0.5) = 60.
    angr[0] = acosd((cb * cg - ca) / (sb * sg));
    angr[1] = acosd((cg * ca - cb) / (sg * sa));
    angr[2] = acosd((ca * cb - cg) / (sa * sb));
}

// Element (i, j) is the dot product of axes i and j, so each off-diagonal term takes the angle
// named after the third axis: a = 3, b = 4, gamma = 120 gives g(0, 1) = -6. Nothing here is
// specific to direct space; set_crystal_cell passes rcell and rang to get GR.
Mat3 metrics(const Vec3 &a, const Vec3 &angl) {
    Mat3 g;
    g(0, 0) = a[0] * a[0];
    g(1, 1) = a[1] * a[1];
    g(2, 2) = a[2] * a[2];
    g(0, 1) = a[0] * a[1] * cosd(angl[2]);
    g(0, 2) = a[0] * a[2] * cosd(angl[1]);
    g(1, 2) = a[1] * a[2] * cosd(angl[0]);
    g(1, 0) = g(0, 1);
    g(2, 0) = g(0, 2);
    g(2, 1) = g(1, 2);
    return g;
}

// Columns are the Cartesian components of a, b and c. 'A' or 'a' puts a along x and gives an upper
// triangle; any other letter, or none, puts c along z and gives a lower triangle. Unlike recip,
// the roots here take no absolute value, so the angles must already be known to span a volume.
void get_cryst_orthog_matrix(const Vec3 &cellv, const Vec3 &ang, Mat3 &CrystOrth,
                             std::optional<char> CarType) {
    const float ca = cosd(ang[0]), cb = cosd(ang[1]), cg = cosd(ang[2]);
    const float sa = sind(ang[0]), sb = sind(ang[1]), sg = sind(ang[2]);
    // Only the nonzero triangle is assigned below, so the rest has to be cleared first.
    CrystOrth = Mat3{};
    if (CarType && (*CarType == 'A' || *CarType == 'a')) {
        // This is cos alpha*, which fixes how far c leans out of the plane normal to a.
        const float cosals = (cb * cg - ca) / (sb * sg);
        CrystOrth(0, 0) = cellv[0];
        CrystOrth(0, 1) = cellv[1] * cg;
        CrystOrth(1, 1) = cellv[1] * sg;
        CrystOrth(0, 2) = cellv[2] * cb;
        CrystOrth(1, 2) = -cellv[2] * sb * cosals;
        CrystOrth(2, 2) = cellv[2] * sb * std::sqrt(1.0f - cosals * cosals);
    } else {
        // This is cos gamma*. For a = 3, gamma = 120 and the other angles 90 it is 0.5, so column
        // 0 becomes (2.598, -1.5, 0), still of length 3 and at 120 degrees to b along y.
        const float cosgas = (ca * cb - cg) / (sa * sb);
        CrystOrth(0, 0) = cellv[0] * sb * std::sqrt(1.0f - cosgas * cosgas);
        CrystOrth(1, 0) = -cellv[0] * sb * cosgas;
        CrystOrth(2, 0) = cellv[0] * cb;
        CrystOrth(1, 1) = cellv[1] * sa;
        CrystOrth(2, 1) = cellv[1] * ca;
        CrystOrth(2, 2) = cellv[2];
    }
}

bool cell_spans_volume(const Vec3 &cellv, const Vec3 &angl) {
    std::array<double, 3> c{};
    for (int k = 0; k < 3; ++k) {
        // The same substitution as in set_crystal_cell; the two limits must stay equal, or a cell
        // could be checked with other angles than it is stored with. A NaN angle passes through it
        // and is caught by isfinite below.
        const float a = angl[k] < 1.0E-5f ? 90.0f : angl[k];
        if (!(std::isfinite(cellv[k]) && cellv[k] > 0.0f && std::isfinite(a) && a < 180.0f))
            return false;
        c[static_cast<std::size_t>(k)] = cosd(static_cast<double>(a));
    }
    // The squared volume of a cell with unit edges: 1 for three right angles, 0 for 60, 60, 120,
    // whose axes lie in one plane. Near a flat cell it is a small difference of numbers near 1, so
    // it is summed in double; single-precision rounding, about 1e-7, would swamp the 1e-9 limit.
    return 1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2] > 1.0E-9;
}

// Fills the whole record in dependency order: parameters, reciprocal cell, orthogonalisation
// matrix and its inverse, metrics, then the Busing-Levy matrices. Failure is reported only through
// ERR_Crys. By then the parameters and deviations are already replaced while the derived fields
// may still belong to the previous cell, so the record must not be used after an error.
void set_crystal_cell(const Vec3 &cellv, const Vec3 &angl, Cell_Type &Celda,
                      std::optional<char> CarType, std::optional<Vec3> cell_sig,
                      std::optional<Vec3> angl_sig) {
    init_err_crys();
    // Deviations count only as a pair: with just one of them given, both are cleared.
    if (cell_sig && angl_sig) {
        Celda.cell_std = *cell_sig;
        Celda.ang_std = *angl_sig;
    } else {
        Celda.cell_std = Vec3{};
        Celda.ang_std = Vec3{};
        Celda.cell_aux = {};
        Celda.ang_aux = {};
    }
    Celda.cell = cellv;
    Celda.ang = angl;
    // Angles left at zero mean right angles, so an orthogonal cell can be given by its lengths
    // alone. Negative angles become 90 as well.
    for (float &x : Celda.ang)
        if (x < 1.0E-5f)
            x = 90.0f;
    // Six numbers that span no volume invert to noise, not to an error, in single precision:
    // every metric built on them then asks for millions of cells.
    if (!cell_spans_volume(Celda.cell, Celda.ang)) {
        set_error(" Bad cell parameters ");
        return;
    }

    // recip comes before the metrics and the Busing-Levy part, which read rcell and rang.
    recip(Celda.cell, Celda.ang, Celda.rcell, Celda.rang, Celda.CellVol, Celda.RCellVol);
    get_cryst_orthog_matrix(Celda.cell, Celda.ang, Celda.Cr_Orth_cel, CarType);
    Celda.CartType = CarType.value_or('C');

    if (!invert(Celda.Cr_Orth_cel, Celda.Orth_Cr_cel)) {
        set_error(" Bad cell parameters ");
        return;
    }
    Celda.GD = metrics(Celda.cell, Celda.ang);
    Celda.GR = metrics(Celda.rcell, Celda.rang);

    // The rows of Orth_Cr_cel are a*, b*, c* in the Cartesian frame, so its transpose already maps
    // h to Cartesian components. The inverse of a transpose is the transpose of the inverse, hence
    // no second inversion.
    if (Celda.CartType == 'C') {
        Celda.BL_M = transpose(Celda.Orth_Cr_cel);
        Celda.BL_Minv = transpose(Celda.Cr_Orth_cel);
        return;
    }
    // For other letters B is built directly, with x along a* and y in the a*b* plane. This is not
    // the frame of Cr_Orth_cel, so vectors from the two matrices cannot be mixed.
    const Vec3 &r = Celda.rcell;
    Mat3 &bl = Celda.BL_M;
    bl = Mat3{};
    bl(0, 0) = r[0];
    bl(0, 1) = r[1] * cosd(Celda.rang[2]);
    bl(0, 2) = r[2] * cosd(Celda.rang[1]);
    bl(1, 1) = r[1] * sind(Celda.rang[2]);
    bl(1, 2) = -r[2] * sind(Celda.rang[1]) * cosd(Celda.ang[0]);
    // The component of c* normal to a* and b* lies along c and equals 1/c, which spares a product
    // of sines.
    bl(2, 2) = 1.0f / Celda.cell[2];
    if (!invert(bl, Celda.BL_Minv))
        set_error(" Bad cell parameters ");
}

// First-order propagation that treats the six parameters as uncorrelated. With edges of 10, right
// angles and 0.01 on each length, the three length terms are 1 each and sigvol = sqrt(3) = 1.732.
// The cell must span a volume, since q is a divisor.
void volume_sigma_from_cell(const Vec3 &a, const Vec3 &angl, const Vec3 &sa, const Vec3 &sangl,
                            float &vol, float &sigvol) {
    constexpr float dtor = 0.017453292519943295f;
    const float ca = cosd(angl[0]), cb = cosd(angl[1]), cg = cosd(angl[2]);
    const float q = std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    const float abc = a[0] * a[1] * a[2];
    vol = abc * q;
    sigvol = 0.0f;
    const float ssum = std::abs(sa[0]) + std::abs(sa[1]) + std::abs(sa[2]);
    const float asum = std::abs(sangl[0]) + std::abs(sangl[1]) + std::abs(sangl[2]);
    // With no deviations vol is still set and sigvol stays 0.
    if (ssum < 1.0E-5f && asum < 1.0E-5f)
        return;
    // Each term is a partial derivative times its deviation; dtor turns angle deviations from
    // degrees into radians. At three right angles the cosine factors vanish, so angle deviations
    // then add nothing.
    const float t[6] = {
        sa[0] * a[1] * a[2] * q,
        sa[1] * a[0] * a[2] * q,
        sa[2] * a[0] * a[1] * q,
        abc * (sind(angl[0]) / q) * (ca - cb * cg) * sangl[0] * dtor,
        abc * (sind(angl[1]) / q) * (cb - ca * cg) * sangl[1] * dtor,
        abc * (sind(angl[2]) / q) * (cg - ca * cb) * sangl[2] * dtor,
    };
    float s = 0.0f;
    for (float x : t)
        s += x * x;
    sigvol = std::sqrt(s);
}

// The same propagation in relative form: the squares of dV/V are summed and the root is scaled by
// the stored CellVol, so the record must come from set_crystal_cell.
float cell_volume_sigma(const Cell_Type &Cell) {
    constexpr float dtor = 0.017453292519943295f;
    const Vec3 &a = Cell.cell, &sa = Cell.cell_std, &sg = Cell.ang_std;
    const float ssum = std::abs(sa[0]) + std::abs(sa[1]) + std::abs(sa[2]);
    const float asum = std::abs(sg[0]) + std::abs(sg[1]) + std::abs(sg[2]);
    // This return also covers a default record, whose zero lengths would otherwise be divisors
    // below.
    if (ssum < 1.0E-5f && asum < 1.0E-5f)
        return 0.0f;
    float g = 0.0f;
    for (int i = 0; i < 3; ++i)
        g += (sa[i] / a[i]) * (sa[i] / a[i]);
    if (asum > 1.0E-5f) {
        const float ca = cosd(Cell.ang[0]), cb = cosd(Cell.ang[1]), cg = cosd(Cell.ang[2]);
        const float sna = sind(Cell.ang[0]), snb = sind(Cell.ang[1]), sng = sind(Cell.ang[2]);
        const float b = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
        const float s1 = sg[0] * dtor, s2 = sg[1] * dtor, s3 = sg[2] * dtor;
        // dV/V = sin(alpha) (cos(alpha) - cos(beta) cos(gamma)) / B per radian: squared, B^2.
        const float b2 = b * b;
        g += s1 * s1 * sna * sna * (ca - cb * cg) * (ca - cb * cg) / b2;
        g += s2 * s2 * snb * snb * (cb - ca * cg) * (cb - ca * cg) / b2;
        g += s3 * s3 * sng * sng * (cg - ca * cb) * (cg - ca * cb) / b2;
    }
    return Cell.CellVol * std::sqrt(g);
}

// Works through the metric tensor, G' = L G L^T, and reads the new lengths and angles from it. A
// cubic cell of 4 with rows (1,1,0), (-1,1,0), (0,0,1) gives diagonal 32, 32, 16 and g(0, 1) = 0,
// hence 5.657, 5.657, 4 and right angles. The metric does not show handedness, so a matrix of
// negative determinant goes unnoticed.
void change_setting_cell(const Cell_Type &Cell, const Mat3 &Mat, Cell_Type &Celln,
                         std::optional<std::string_view> matkind) {
    Mat3 l = Mat;
    if (matkind && matkind->size() >= 2) {
        const std::string_view k = matkind->substr(0, 2);
        if (k == "it" || k == "IT")
            l = transpose(Mat);
    }
    const Mat3 g = l * Cell.GD * transpose(l);
    Vec3 cellv, angl;
    for (int i = 0; i < 3; ++i)
        cellv[i] = std::sqrt(g(i, i));
    angl[0] = acosd(g(1, 2) / (cellv[1] * cellv[2]));
    angl[1] = acosd(g(0, 2) / (cellv[0] * cellv[2]));
    angl[2] = acosd(g(0, 1) / (cellv[0] * cellv[1]));
    // Celln gets the default frame 'C' and cleared deviations, whatever Cell had. A zero row in
    // the matrix gives a zero length, which is refused here through ERR_Crys. Celln may be the
    // same object as Cell, as the new parameters are already in locals.
    set_crystal_cell(cellv, angl, Celln);
}

// Prints stored fields and recomputes nothing, so the record has to be complete.
void write_crystal_cell(const Cell_Type &Celda, int Iunit) {
    using lkrn_runtime::write_unit;
    const Cell_Type &c = Celda;
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(a)", {"        Metric information:"});
    write_unit(Iunit, "(a)", {"        -------------------"});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(a)", {" => Direct cell parameters:"});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(3(a,f12.4))",
               {"         a = ", c.cell[0], "      b = ", c.cell[1], "      c = ", c.cell[2]});
    write_unit(Iunit, "(3(a,f12.3))",
               {"     alpha = ", c.ang[0], "   beta = ", c.ang[1], "  gamma = ", c.ang[2]});
    write_unit(Iunit, "(a,f12.4)", {"                        Direct Cell Volume = ", c.CellVol});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(a)", {" => Reciprocal cell parameters:"});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(3(a,f12.6))",
               {"         a*= ", c.rcell[0], "      b*= ", c.rcell[1], "      c*= ", c.rcell[2]});
    write_unit(Iunit, "(3(a,f12.3))",
               {"     alpha*= ", c.rang[0], "   beta*= ", c.rang[1], "  gamma*= ", c.rang[2]});
    write_unit(Iunit, "(a,f12.8)", {"                    Reciprocal Cell Volume = ", c.RCellVol});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(a)", {" => Direct and Reciprocal Metric Tensors:"});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(a)", {"                   GD                                       GR"});
    // Prints two matrices side by side, one row of each per line; fmt has to supply six numeric
    // fields.
    auto pair_rows = [&](std::string_view fmt, const Mat3 &m1, const Mat3 &m2) {
        for (int i = 0; i < 3; ++i)
            write_unit(Iunit, fmt, {m1(i, 0), m1(i, 1), m1(i, 2), m2(i, 0), m2(i, 1), m2(i, 2)});
    };
    pair_rows("(3f12.4,6x,3f12.6)", c.GD, c.GR);
    write_unit(Iunit, "(a)", {""});
    if (c.CartType == 'A')
        write_unit(Iunit, "(a)",
                   {" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "});
    else
        write_unit(Iunit, "(a)",
                   {" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "});
    write_unit(Iunit, "(a)", {""});
    write_unit(Iunit, "(a)",
               {"     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"});
    write_unit(Iunit, "(a)",
               {"              Cr_Orth_cel                               Orth_Cr_cel  "});
    pair_rows("(3f12.4,6x,3f12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel);
    write_unit(Iunit, "(a)", {""});
    write_unit(
        Iunit, "(a)",
        {"     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"});
    write_unit(Iunit, "(a)",
               {"                BL_M                                      BL_Minv  "});
    // The formats swap sides here because BL_M holds the small reciprocal lengths and needs the
    // extra decimals.
    pair_rows("(3f12.6,6x,3f12.4)", c.BL_M, c.BL_Minv);
}

// The off-diagonal terms use the plain products a*b*, a*c*, b*c*, not GR(0, 1) and the like, which
// would bring in the cosines of the reciprocal angles. With a* = 0.1, B11 = 1 gives beta11 =
// 0.0025.
Tensor6 convert_b_betas(const Tensor6 &B, const Cell_Type &Cell) {
    const Vec3 &r = Cell.rcell;
    return {0.25f * B[0] * Cell.GR(0, 0), 0.25f * B[1] * Cell.GR(1, 1),
            0.25f * B[2] * Cell.GR(2, 2), 0.25f * B[3] * r[0] * r[1],
            0.25f * B[4] * r[0] * r[2],   0.25f * B[5] * r[1] * r[2]};
}

// The exact reverse of convert_b_betas; the reciprocal lengths are divisors, so the cell must be
// set.
Tensor6 convert_betas_b(const Tensor6 &Beta, const Cell_Type &Cell) {
    const Vec3 &r = Cell.rcell;
    return {4.0f * Beta[0] / Cell.GR(0, 0), 4.0f * Beta[1] / Cell.GR(1, 1),
            4.0f * Beta[2] / Cell.GR(2, 2), 4.0f * Beta[3] / (r[0] * r[1]),
            4.0f * Beta[4] / (r[0] * r[2]), 4.0f * Beta[5] / (r[1] * r[2])};
}

namespace {
// 2 pi^2 and 8 pi^2. Since B = 8 pi^2 U and beta = B a*^2 / 4, beta = 2 pi^2 U a*^2, and the two
// routes to betas agree.
constexpr float two_pi2 = 19.739208f;
constexpr float eight_pi2 = 78.95683f;
} // namespace

Tensor6 convert_u_betas(const Tensor6 &U, const Cell_Type &Cell) {
    const Vec3 &r = Cell.rcell;
    return {two_pi2 * U[0] * Cell.GR(0, 0), two_pi2 * U[1] * Cell.GR(1, 1),
            two_pi2 * U[2] * Cell.GR(2, 2), two_pi2 * U[3] * r[0] * r[1],
            two_pi2 * U[4] * r[0] * r[2],   two_pi2 * U[5] * r[1] * r[2]};
}

Tensor6 convert_betas_u(const Tensor6 &Beta, const Cell_Type &Cell) {
    const Vec3 &r = Cell.rcell;
    return {Beta[0] / (two_pi2 * Cell.GR(0, 0)), Beta[1] / (two_pi2 * Cell.GR(1, 1)),
            Beta[2] / (two_pi2 * Cell.GR(2, 2)), Beta[3] / (two_pi2 * r[0] * r[1]),
            Beta[4] / (two_pi2 * r[0] * r[2]),   Beta[5] / (two_pi2 * r[1] * r[2])};
}

// No cell is needed, as B and U refer to the same axes and differ by a factor: U = 0.01 is B =
// 0.79.
Tensor6 convert_b_u(const Tensor6 &B) {
    Tensor6 u;
    for (int i = 0; i < 6; ++i)
        u[i] = B[i] / eight_pi2;
    return u;
}

Tensor6 convert_u_b(const Tensor6 &U) {
    Tensor6 b;
    for (int i = 0; i < 6; ++i)
        b[i] = eight_pi2 * U[i];
    return b;
}

// The product equals the reciprocal metric, here with its cosines: an isotropic tensor has nonzero
// cross terms on oblique axes. For a* = b* = 0.1, gamma* = 60 and Biso = 2, beta11 = 0.005 and
// beta12 = 0.0025.
Tensor6 get_betas_from_biso(float Biso, const Cell_Type &Cell) {
    const Mat3 g = Cell.Orth_Cr_cel * transpose(Cell.Orth_Cr_cel);
    const float f = Biso / 4.0f;
    return {f * g(0, 0), f * g(1, 1), f * g(2, 2), f * g(0, 1), f * g(0, 2), f * g(1, 2)};
}

// One third of the trace of U in a Cartesian frame. The products a a*, b b*, c c* are 1 for right
// angles, where the result is the plain mean of U11, U22, U33; the factor 2 counts each cross term
// and its mirror.
float u_equiv(const Cell_Type &Cell, const Tensor6 &th_U) {
    const Vec3 &d = Cell.cell, &r = Cell.rcell;
    const float aa = d[0] * r[0], bb = d[1] * r[1], cc = d[2] * r[2];
    return 0.33333334f * (th_U[0] * aa * aa + th_U[1] * bb * bb + th_U[2] * cc * cc +
                          2.0f * th_U[3] * aa * bb * cosd(Cell.ang[2]) +
                          2.0f * th_U[4] * aa * cc * cosd(Cell.ang[1]) +
                          2.0f * th_U[5] * bb * cc * cosd(Cell.ang[0]));
}

} // namespace lkrn_crystal_metrics
