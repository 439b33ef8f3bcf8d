/*
 * Turns the broadening parameters of one phase in one pattern into a table of apparent size or
 * strain over a hemisphere of directions. Both public writers take the same path: they read the
 * phase's slots, build a model lambda that gives a value and its deviation for one direction, and
 * hand it to write_directions. That template opens the file, runs the model over the grid, scales
 * the grid and passes it to the diagram. Slot_Reader supplies values and deviations, while combine
 * and denominator reduce a Gaussian and a Lorentzian width to one pseudo-Voigt. Grid and stem stay
 * in the header's shared variables after the call.
 */
#include "engine/results/microstructure/size_strain_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "engine/results/microstructure/microstructure_diagram.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/vec3.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_size_strain_files {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
using std::size_t;

constexpr float Sqrt_Pi_Ln2 = 2.1289341f;
constexpr float Pi = 3.14159265f;
constexpr float Eta_Slope = 0.15140873f; // 1/sqrt(pi/ln2) - 1/pi

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// A slot of the phase in the pattern with its refined parameter.
struct Slot_Reader {
    int phase, pattern;
    float v(int s) const { return t::Phase_Param_Table.value(phase, s, pattern); }
    int number(int s) const {
        return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(phase, s, pattern)];
    }
    bool refined(int s) const {
        // The parameter number indexes SVALX directly, so it must stay below the size; NAMPAR is
        // read at number - 1, so there it may equal the size.
        const int n = number(s);
        return n > 0 && static_cast<size_t>(n) < lkrn_work_arrays::Work_Arrays.SVALX.size();
    }
    float sig(int s) const {
        // A parameter that is not refined has deviation 0 and so drops out of every error sum
        // below.
        return refined(s) ? lkrn_work_arrays::Work_Arrays.SVALX(static_cast<size_t>(number(s)))
                          : 0.0f;
    }
    std::string name(int s) const {
        const auto &w = lkrn_work_arrays::Work_Arrays;
        if (!refined(s) || !w.NAMPAR.allocated() ||
            static_cast<size_t>(number(s)) > w.NAMPAR.size())
            return std::string(20, ' ');
        return std::string(w.NAMPAR(ix(number(s))));
    }
    lkrn_vec3::Mat3 metric() const {
        // Only the diagonal and the upper triangle are filled; the lower elements stay zero, so
        // code that reads G must not expect a symmetric matrix.
        lkrn_vec3::Mat3 G{};
        G(0, 0) = v(6);
        G(1, 1) = v(7);
        G(2, 2) = v(8);
        G(1, 2) = v(9);
        G(0, 2) = v(10);
        G(0, 1) = v(11);
        return G;
    }
};

// Width, mixing and their deviations of a Gaussian and a Lorentzian width.
struct Combined {
    // sH2 and seta2 are variances, already squared; the models take one square root at the end.
    float H = 0, eta = 0, sH2 = 0, seta2 = 0;
};
Combined combine(float HG, float HL, float sHG, float sHL) {
    Combined c;
    // With both widths near zero there is no peak to mix: all fields stay 0, which the size model
    // turns into its upper cap and the strain model into 0.
    if (std::fabs(HG) + std::fabs(HL) < 1.0e-6f)
        return c;
    lkrn_peak_functions::Tch_Fwhm_Eta(HG, HL, c.H, c.eta);
    float dH_dG = 0, dH_dL = 0, de_dG = 0, de_dL = 0;
    lkrn_peak_functions::Tch_Derivatives(HG, HL, c.H, dH_dG, dH_dL, de_dG, de_dL);
    // Each variance is a sum of squared derivative times deviation, so the Gaussian and Lorentzian
    // widths count as uncorrelated.
    c.sH2 = dH_dG * sHG * dH_dG * sHG + dH_dL * sHL * dH_dL * sHL;
    c.seta2 = de_dG * sHG * de_dG * sHG + de_dL * sHL * de_dL * sHL;
    return c;
}
// Peak height factor of a pseudo-Voigt: the integral breadth is half the full width divided by it.
// Pure Gaussian (eta 0) gives 0.4697, pure Lorentzian (eta 1) gives 0.3183, so it is not zero for
// any eta from 0 to 1.
float denominator(float eta) {
    return eta / Pi + (1.0f - eta) / Sqrt_Pi_Ln2;
}

// All that differs between the two files apart from the model. The anisotropic slots are
// contiguous: 51 to 59 for size, 18 to 32 for strain.
struct File_Kind {
    const char *stem_word, *extension, *title, *heading, *aniso_heading, *columns, *kind;
    int first_aniso, aniso_count;
};
constexpr File_Kind Size_Kind = {
    "_size_",
    ".siz",
    "  FILE containing size/correlation length (Angstroms) along any direction in space",
    " => Size parameters:  ",
    "    Anisotropic size parameters  : ",
    "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc",
    "size",
    51,
    9};
constexpr File_Kind Strain_Kind = {
    "_strain_",
    ".str",
    "  FILE containing strain along any direction in space",
    " => Strain parameters:  ",
    "    Anisotropic strain parameters  : ",
    "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc",
    "strain",
    18,
    15};

std::string stem_of(const File_Kind &k, int phase) {
    // The field width follows the number so that no blank enters the file name: phase 3 gives
    // _size_3, phase 12 gives _size_12.
    const char *f = phase <= 9 ? "(i1)" : "(i2)";
    return std::string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])) + k.stem_word +
           rt::write_fmt(f, {phase});
}

void report(const std::string &text) {
    lkrn_front_end::Write_Message(text);
    rt::write_unit(lkrn_run_globals::Listing_Unit, "(a)", {text});
}

// The isotropic lines of the header: label, value, deviation.
struct Iso_Line {
    const char *label;
    float value, sigma;
};

// Opens the file and writes its header; -1 when it cannot be opened.
int open_with_header(const File_Kind &k, const std::string &file, const Slot_Reader &sl,
                     std::span<const Iso_Line> iso, const lkrn_vec3::Mat3 &C) {
    const int unit = rt::free_unit(40, 499);
    rt::Open_Options o;
    o.status = rt::Status::Unknown;
    o.action = rt::Action::Write;
    if (unit < 0 || rt::open_unit(unit, file, o) != 0) {
        report(" => Error opening the file: " + file);
        return -1;
    }
    const std::string title = k.title;
    rt::write_unit(unit, "(a)", {title});
    // The titles start with two blanks, so the rule is two characters shorter than the title and
    // lies under its text.
    rt::write_unit(unit, "(a)", {"  " + std::string(title.size() - 2, '-')});
    rt::write_unit(unit, "(a)", {"  "});
    rt::write_unit(unit, "(a)", {" => Unit cell parameters: "});
    const auto &cell = t::Phase_Cell[ix(sl.phase)][ix(sl.pattern)];
    rt::write_unit(unit, "(6f10.4)", {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    rt::write_unit(unit, "(a)", {k.heading});
    for (const Iso_Line &l : iso)
        rt::write_unit(unit, "(2(a,f10.6))", {l.label, l.value, "   +/-", l.sigma});
    rt::write_unit(unit, "(a)", {k.aniso_heading});
    for (int i = 1; i <= k.aniso_count; ++i) {
        // P(i) counts from 1 within the block: for strain P(1) is slot 18 and P(15) is slot 32.
        const int s = k.first_aniso + i - 1;
        const std::string name = sl.name(s);
        rt::write_unit(
            unit, "(a,i2,a,f12.6,a,f12.6,a)",
            {"             P(", i, ")  : ", sl.v(s), "   +/-", sl.sig(s), "    " + name});
    }
    rt::write_unit(unit, "(/,a)", {"    Matrix converting Cartesian to Reciprocal components : "});
    for (size_t r = 0; r < 3; ++r)
        rt::write_unit(unit, "(5x,3f14.6)", {C(r, 0), C(r, 1), C(r, 2)});
    rt::write_unit(unit, "(/,a)", {k.columns});
    rt::write_unit(unit, "(a)", {" " + std::string(92, '-')});
    return unit;
}

// Writes the direction lines, fills and normalises the grid, closes the file
// and draws the diagram; a write failure skips the diagram.
template <class Model>
void write_directions(const File_Kind &k, int phase, int pattern, Direction_Grid &grid,
                      std::string &stem_out, Model &&model, std::span<const Iso_Line> iso) {
    const Slot_Reader sl{phase, pattern};
    const auto &cell = t::Phase_Cell_Type[ix(phase)];
    // C takes a Cartesian unit vector u to the reciprocal components h that the broadening
    // routines expect; the table lists both, h first.
    const lkrn_vec3::Mat3 C = cell.GD * cell.Orth_Cr_cel;
    const std::string stem = stem_of(k, phase);
    const std::string file = stem + k.extension;
    stem_out = stem;
    const int unit = open_with_header(k, file, sl, iso, C);
    if (unit < 0)
        return;
    float largest = 0.0f;
    rt::OutList o;
    // Theta must run innermost in the grid index but outermost here, so the lines of the file go
    // phi first while the stored grid has theta fastest. Phi 0 and 360 are both computed, which
    // closes the surface.
    for (int th = 0; th < Theta_Steps; ++th) {
        const float theta = static_cast<float>(th);
        const float st = mg::sind_sp(theta), ct = mg::cosd_sp(theta);
        for (int ph = 0; ph < Phi_Steps; ++ph) {
            const float phi = static_cast<float>(ph);
            const lkrn_vec3::Vec3 u{st * mg::cosd_sp(phi), st * mg::sind_sp(phi), ct};
            const lkrn_vec3::Vec3 h = C * u;
            float sigma = 0.0f;
            const float value = model(h, sigma);
            // Theta 45, phi 90 lands at 45 + 91 * 90 = 8235; the last element is 90 + 91 * 360 =
            // 32850.
            grid[static_cast<size_t>(th + Theta_Steps * ph)] = value;
            // A NaN value compares false and so never becomes the largest, though it stays in the
            // grid.
            largest = std::max(largest, value);
            o.clear();
            o.add(theta).add(phi).add(value).add(sigma).add(h[0]).add(h[1]).add(h[2]);
            o.add(u[0]).add(u[1]).add(u[2]);
            rt::write_unit(unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)", o);
        }
    }
    // The single writes are not checked; the status of the close decides whether the file counts
    // as written.
    if (rt::close_unit(unit) != 0) {
        report(" => Error writing the file: " + file);
        return;
    }
    if (largest > 0.0f) {
        // The 5 % margin keeps the surface inside the unit radius: a largest value of 200 gives
        // scale 210 and becomes 0.952. One direction at the size cap of 99999 sets the scale for
        // all, and a size of 500 then shrinks to 0.0048.
        const float scale = 1.05f * largest;
        for (float &g : grid)
            g /= scale;
    }
    int p = phase;
    lkrn_microstructure_diagram::Write_Microstructure_Diagram(p, grid, stem, k.kind);
}

} // namespace

void Write_Size_File(int &phase, int &pattern) {
    const Slot_Reader sl{phase, pattern};
    // This test comes first because the conversion below divides by the wavelength.
    if (t::Uni[ix(pattern)] != 0) {
        report(" => File not written (apparent sizes need a constant-wavelength pattern): " +
               stem_of(Size_Kind, phase) + Size_Kind.extension);
        return;
    }
    const float IG = sl.v(34), Y = sl.v(16), sIG = sl.sig(34), sY = sl.sig(16);
    const float kfac = 0.008726646f / t::Lambda[ix(pattern)][0];
    const lkrn_vec3::Mat3 G = sl.metric();
    std::array<float, 9> sP{};
    for (int i = 0; i < 9; ++i)
        sP[static_cast<size_t>(i)] = sl.sig(51 + i);
    // Last non-negative broadening seen, kept between calls of the model; 10 serves if the very
    // first direction is negative. A substituted value therefore depends on the order in which
    // write_directions visits the grid.
    float last = 10.0f;
    std::array<float, 21> deriv{};
    auto model = [&](const lkrn_vec3::Vec3 &h, float &sigma) {
        float F = 0.0f;
        deriv.fill(0.0f);
        lkrn_size_broadening::Size_Broadening(pattern, 1, 1, h[0], h[1], h[2], phase, F, 1.0f, G,
                                              &deriv);
        if (F < 0.0f)
            F = last;
        else
            last = F;
        // IG is a squared width, so its deviation is halved and divided by the root: IG 0.04 with
        // deviation 0.004 gives HG 0.2 and sHG 0.01. The test on rIG avoids a division by zero.
        const float HL = F + Y, rIG = std::sqrt(std::fabs(IG)), HG = rIG;
        const float sHG = rIG > 1.0e-9f ? 0.5f * sIG / rIG : 0.0f;
        float s2 = sY * sY;
        for (size_t i = 0; i < 9; ++i)
            s2 += deriv[i] * sP[i] * deriv[i] * sP[i];
        const Combined c = combine(HG, HL, sHG, std::sqrt(s2));
        const float D = denominator(c.eta);
        const float beta = c.H > 0.0f ? kfac * c.H / D : 0.0f;
        // Sizes above 100000 are capped at 99999, the largest whole number that fits the f10.4
        // column. The branch also catches H = 0, so the divisions by H below are never reached
        // with it.
        if (beta < 1.0e-5f) {
            sigma = 0.0f;
            return 99999.0f;
        }
        // a and b are the magnitudes of the derivatives of D / (kfac * H) by H and by eta; their
        // signs vanish in the squares.
        const float a = D / (kfac * c.H * c.H), b = Eta_Slope / (kfac * c.H);
        sigma = std::sqrt(c.sH2 * a * a + c.seta2 * b * b);
        return 1.0f / beta;
    };
    const Iso_Line iso[] = {{"        Isotropic   Gaussian size parameter: ", IG, sIG},
                            {"        Isotropic Lorentzian size parameter: ", Y, sY}};
    write_directions(Size_Kind, phase, pattern, Size_Grid, Size_Stem, model, iso);
}

void Write_Strain_File(int &phase, int &pattern) {
    const Slot_Reader sl{phase, pattern};
    const int uni = t::Uni[ix(pattern)];
    float Gv = 0.0f, sG = 0.0f, g = 0.0f, kk = 0.0f;
    float L = sl.v(47) + sl.v(49);
    float sL = sl.refined(49) ? sl.sig(49) : sl.refined(47) ? sl.sig(47) : 0.0f;
    // The two branches set the slots and the scale for each kind of pattern. For any other kind g
    // and kk stay 0 and every strain comes out as 0.
    if (uni == 0) {
        Gv = sl.v(3);
        sG = sl.sig(3);
        L = sl.v(15);
        sL = sl.sig(15);
        g = 1.0f;
        kk = 21.816616f;
    } else if (uni == 1) {
        // The time widths are per angstrom of d: over DIFC they are relative widths of d,
        // of which the maximum strain is half (x 10^4), as 1/2 beta* d at constant wavelength.
        Gv = sl.v(4);
        sG = sl.sig(4);
        // Turns a standard deviation into a full width at half maximum, since the time-of-flight
        // widths are variances.
        g = 2.35482f;
        const float difc = t::Dtt1_Effective[ix(pattern)];
        // A DIFC of 5000 gives 0.5; a value that is not positive gives strain 0 instead of a
        // division by zero.
        kk = difc > 0.0f ? 2500.0f / difc : 0.0f;
    }
    const float xi = sl.v(33), sxi = sl.sig(33);
    const lkrn_vec3::Mat3 G = sl.metric();
    std::array<float, 15> sP{};
    for (int i = 0; i < 15; ++i)
        sP[static_cast<size_t>(i)] = sl.sig(18 + i);
    std::array<float, 21> deriv{};
    auto model = [&](const lkrn_vec3::Vec3 &h, float &sigma) {
        float dst2 = 0.0f;
        deriv.fill(0.0f);
        lkrn_strain_broadening::STRAIN(pattern, 1, h[0], h[1], h[2], phase, dst2, 1.0f, G, &deriv);
        float sd2 = 0.0f;
        if (dst2 > 0.0f) {
            for (size_t i = 0; i < 15; ++i)
                sd2 += deriv[i] * sP[i] * deriv[i] * sP[i];
            // Turns the variance of dst2 into that of its square root, which is what enters HL. A
            // dst2 of zero skips this division.
            sd2 *= 0.25f / dst2;
        }
        // DST2 is a squared FWHM for constant wavelength but a variance for time of flight,
        // whose Lorentzian part is g sqrt(DST2), as in the profile.
        const float HL = L + xi * g * std::sqrt(std::fabs(dst2));
        const float sHL = std::sqrt(g * g * (dst2 * sxi * sxi + xi * xi * sd2) + sL * sL);
        const float m = 1.0f - xi;
        // Xi shares the anisotropic width: 1 puts it all into the Lorentzian part, 0 all into the
        // Gaussian. With g 1, L 0.1, Gv 0.07, xi 0.25 and dst2 0.16, HL is 0.1 + 0.25 * 0.4 = 0.2
        // and HG is sqrt(0.07 + 0.5625 * 0.16) = 0.4.
        const float HG = g * std::sqrt(std::fabs(Gv + m * m * dst2));
        const float sHG =
            HG > 0.0f
                ? 0.5f * g *
                      std::sqrt(m * m * (4.0f * dst2 * dst2 * sxi * sxi + m * m * sd2) + sG * sG) /
                      HG
                : 0.0f;
        const Combined c = combine(HG, HL, sHG, sHL);
        const float D = denominator(c.eta);
        // Derivatives of kk * H / D by H and by eta; D falls as eta grows, hence the square of D
        // in the second.
        const float a = kk / D, b = Eta_Slope * kk * c.H / (D * D);
        sigma = std::sqrt(a * a * c.sH2 + b * b * c.seta2);
        return kk * c.H / D;
    };
    const Iso_Line iso[] = {{"        Isotropic   Gaussian strain: ", Gv, sG},
                            {"        Isotropic Lorentzian strain: ", L, sL},
                            {"    Anisotropic mixing parameter Xi: ", xi, sxi}};
    write_directions(Strain_Kind, phase, pattern, Strain_Grid, Strain_Stem, model, iso);
}

} // namespace lkrn_size_strain_files
