/*
 * Computes structure factors one reflection at a time, summing over atoms and symmetry operators,
 * with the squared value and, on request, the complex value and derivatives. A successful
 * Init_Hkl_Structure_Factor must come before Calc_Hkl_Structure_Factor, while
 * Calc_Listed_Structure_Factor reads the tables of the list set-up. Both prepare per-atom
 * amplitudes, let operator_sums fill the shared HWork arrays and leave the totals to finish.
 * Hkl_Factors_Three_Radiations stands apart: it takes its factors from the species list it is
 * given and uses neither the tables nor HWork. Because tables, work arrays and error state are
 * global, calculations must not run concurrently.
 */
#include "library/structure_factors/structure_factors.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <new>
#include <tuple>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_factors/structure_factors_detail.h"

namespace lkrn_structure_factors {

namespace st = lkrn_scattering_tables;
using std::size_t;

// Sizes and zeroes AFP and AFPP, then hands over to the builder for the radiation. The ready flag
// goes down first and comes up last, so any early return leaves tables that
// Calc_Hkl_Structure_Factor refuses.
void Init_Hkl_Structure_Factor(const Atom_List_Type &Atm, std::optional<std::string_view> Mode,
                               std::optional<float> Lambda, std::optional<int> Lun) {
    const std::string mode = detail::radiation_mode(Mode);
    ERR_Struct_Factors = false;
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    // AFP and AFPP are rewritten here: the list tables no longer hold their factors.
    T.Tables_Ready = false;
    T.Hkl_Tables_Ready = false;
    const auto na = static_cast<size_t>(detail::natoms(Atm));
    for (auto [v, name, mess] : {std::tuple{&T.AFP, "AFP", "Error on memory for AFP"},
                                 std::tuple{&T.AFPP, "AFPP", "Error on memory for AFPP"}}) {
        // Swapping with an empty vector releases the old storage before the new request, so a
        // failed allocation leaves this table empty instead of holding factors of an earlier atom
        // list.
        std::vector<float>().swap(*v);
        try {
            if (detail::Fail_Allocation == name)
                throw std::bad_alloc();
            v->assign(na, 0.0f);
        } catch (const std::bad_alloc &) {
            detail::set_error(mess);
            // Returning at once also preserves the message: Set_Hkl_Form_Factors clears the error
            // flag when it starts.
            return;
        }
    }
    if (mode == "XRA")
        Set_Hkl_Form_Factors(Atm, Lambda, false, Lun);
    else if (mode == "ELE")
        Set_Hkl_Form_Factors(Atm, std::nullopt, true, Lun);
    else if (detail::neutron_mode(mode))
        Set_Neutron_Lengths(Atm, Lun);
    if (ERR_Struct_Factors)
        return;
    // The atom count is the key that later calls compare with their own list. Only the number is
    // compared, so a list of equal length but other elements needs a new set-up.
    T.Hkl_Natoms = static_cast<int>(na);
    T.Hkl_Tables_Ready = true;
}

// Reduces the atoms to distinct form-factor rows and copies the coefficients of each row once, so
// that a reflection evaluates its exponentials per species and not per atom. For X-rays with a
// wavelength it also fills the anomalous parts per atom.
void Set_Hkl_Form_Factors(const Atom_List_Type &Atm, std::optional<float> Lambda, bool Elect,
                          std::optional<int> Lun) {
    ERR_Struct_Factors = false;
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    // The X-ray table is loaded only for the duration of this routine; each way out from here has
    // to remove it again.
    st::Set_Xray_Form();
    const auto na = static_cast<size_t>(detail::natoms(Atm));
    T.Hkl_Species.assign(na, 0);
    const detail::Xray_Species sp = detail::xray_species(Atm);
    if (sp.missing_atom >= 0) {
        detail::set_error(
            detail::species_not_found(Atm.Atom[static_cast<size_t>(sp.missing_atom)]));
        st::Remove_Xray_Form();
        return;
    }
    for (size_t j = 0; j < na; ++j) {
        const int row = sp.row_of_atom[j];
        // The rows are distinct, so at most one k matches. Atoms with rows 8, 6, 8 give the
        // species rows {8, 6} and the 1-based species numbers 1, 2, 1.
        for (size_t k = 0; k < sp.rows.size(); ++k)
            if (sp.rows[k] == row)
                T.Hkl_Species[j] = static_cast<int>(k) + 1;
    }
    const size_t ns = sp.rows.size();
    T.Hkl_NSpecies = static_cast<int>(ns);
    T.Hkl_A.assign(ns, {});
    T.Hkl_B.assign(ns, {});
    T.Hkl_C.assign(ns, 0.0f);
    T.Hkl_Z.assign(ns, 0.0f);
    for (size_t k = 0; k < ns; ++k) {
        // Row numbers are 1-based, hence the - 1. The coefficients are copied because the table is
        // gone once the set-up returns.
        const Xray_Form_Factor_Type &r = st::Xray_Form[static_cast<size_t>(sp.rows[k] - 1)];
        T.Hkl_A[k] = r.a;
        T.Hkl_B[k] = r.b;
        T.Hkl_C[k] = r.c;
        T.Hkl_Z[k] = static_cast<float>(detail::electron_z(r));
    }
    // resize keeps elements that already exist; the zeros that atoms without an anomalous entry
    // rely on come from the assign in Init_Hkl_Structure_Factor.
    T.AFP.resize(na, 0.0f);
    T.AFPP.resize(na, 0.0f);
    // Electrons take no anomalous correction, so for them a wavelength has no effect and AFP and
    // AFPP keep their values.
    if (!Elect && Lambda) {
        st::Set_Delta_Fp_Table();
        const int col = Wavelength_Column(*Lambda);
        // A column of 0 means that no tabulated line is near the wavelength; the loop then never
        // starts and no correction is stored.
        for (size_t j = 0; j < na && col > 0; ++j) {
            const int row =
                st::find_delta_fp_row(lkrn_text::lower(lkrn_text::fit(Atm.Atom[j].Chem_Symbol, 2)));
            // An element without a row in the anomalous table is no error: the atom simply keeps
            // what AFP and AFPP already hold.
            if (row == 0)
                continue;
            const auto &d = st::Delta_Fp[static_cast<size_t>(row - 1)];
            T.AFP[j] = d.Dfp[static_cast<size_t>(col - 1)];
            T.AFPP[j] = d.Dfpp[static_cast<size_t>(col - 1)];
        }
        st::Remove_Delta_Fp_Table();
    }
    if (Lun) {
        if (Elect) {
            detail::write_electron_listing_head(*Lun);
            detail::write_electron_listing_block(*Lun, Atm, sp);
        } else {
            detail::write_xray_listing_head(*Lun, Lambda.has_value());
            detail::write_xray_listing_block(*Lun, Atm, sp, T.AFP, T.AFPP);
        }
    }
    st::Remove_Xray_Form();
}

// S is sin(theta)/lambda itself and is squared here, unlike the SN arguments in the rest of the
// code, which are already squares. At S = 0 the result is C plus the sum of the A coefficients.
float Form_Factor_Sum(float S, const std::array<float, 4> &A, const std::array<float, 4> &B,
                      float C) {
    const float s2 = S * S;
    float f = C;
    for (size_t i = 0; i < 4; ++i)
        f += A[i] * std::exp(-B[i] * s2);
    return f;
}

namespace {

// f and f2 carry the symmetry factors but neither occupancy nor thermal factor. Keeping t free of
// the occupancy lets finish form an occupancy derivative without dividing by it.
struct Atom_Amplitudes {
    double f = 0.0, f2 = 0.0; // scattering factor and anomalous part, with their factors
    double t = 0.0;           // exp(-SN Biso), the thermal factor per unit occupancy
};

// C, S and, with derivatives, P and Q of atom j for indices hr_k . x + ht_k of every operator.
template <class Op>
void operator_sums(size_t j, const Atom_Type &a, int nops, bool sine, bool deriv, Op op_of) {
    // Writes only element j of the work arrays, which size_hkl_work must have sized before. op_of
    // supplies the rotated index hR and the phase shift h.t in cycles, so the same loop serves
    // freshly computed and tabulated operators.
    detail::Hkl_Work &w = detail::HWork;
    double c = 0.0, s = 0.0;
    std::array<double, 9> p{}, q{};
    const bool aniso = detail::is_aniso(a);
    for (int k = 0; k < nops; ++k) {
        double hr[3];
        double ht = 0.0;
        op_of(k, hr, ht);
        const double phi = detail::Two_Pi * (hr[0] * a.X[0] + hr[1] * a.X[1] + hr[2] * a.X[2] + ht);
        double d = 1.0;
        if (aniso) {
            // U enters as dimensionless coefficients of the index products, with no 2 pi^2 or cell
            // lengths, and each off-diagonal term counts twice. For hR = (1, 1, 0) with U11 = U22
            // = 0.01 and U12 = 0.005 the exponent is -(0.01 + 0.01 + 0.01), so d is about 0.970.
            const auto &b = a.U;
            d = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                           2.0 * b[3] * hr[0] * hr[1] + 2.0 * b[4] * hr[0] * hr[2] +
                           2.0 * b[5] * hr[1] * hr[2]));
        }
        const double dc = d * std::cos(phi), ds = d * std::sin(phi);
        c += dc;
        // Without sine sums S and Q stay 0: with a centre at the origin the sines of x and -x
        // cancel.
        if (sine)
            s += ds;
        if (deriv) {
            // The order 11, 22, 33, 12, 13, 23 must match that of U, U_Code and U_Multiplier, as
            // finish pairs them by position.
            const double pr[6] = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2],
                                  hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
            for (int m = 0; m < 3; ++m) {
                // Elements 0 to 2 serve the position derivatives: dC/dx is -2 pi P and dS/dx is +2
                // pi Q. The signs and the 2 pi are left to finish.
                p[static_cast<size_t>(m)] += ds * hr[m];
                if (sine)
                    q[static_cast<size_t>(m)] += dc * hr[m];
            }
            for (int m = 0; m < 6; ++m) {
                // Elements 3 to 8 serve the U derivatives, where dC/dU is -P and dS/dU is -Q; here
                // P collects cosines and Q sines, the reverse of the position part. The doubling
                // of off-diagonal terms is applied in finish.
                p[static_cast<size_t>(3 + m)] += dc * pr[m];
                if (sine)
                    q[static_cast<size_t>(3 + m)] += ds * pr[m];
            }
        }
    }
    w.C[j] = c;
    w.S[j] = s;
    if (deriv) {
        w.P[j] = p;
        w.Q[j] = q;
    }
}

// Applies the chain rule for a refined parameter: mult is the change of the atom's value per unit
// of that parameter. Parameters that share a code add up in one element, which is how constraints
// work. Codes of 0 or below mean not refined.
void add_derivative(std::span<float> deriv, int code, float mult, double d) {
    if (code <= 0 || static_cast<size_t>(code) > deriv.size())
        return;
    deriv[static_cast<size_t>(code - 1)] += static_cast<float>(static_cast<double>(mult) * d);
}

// The sums over atoms, the squared value and the derivatives, from the per-atom values in HWork.
void finish(bool powder, const Atom_List_Type &Atm, const std::vector<Atom_Amplitudes> &amp,
            float SN, float &Sf2, std::span<float> Deriv, std::array<float, 2> *Fc) {
    const detail::Hkl_Work &w = detail::HWork;
    const size_t na = amp.size();
    double aa = 0.0, ba = 0.0, ab = 0.0, bb = 0.0;
    for (size_t j = 0; j < na; ++j) {
        const double frc = Atm.Atom[j].Occ * amp[j].t * amp[j].f;
        const double frs = Atm.Atom[j].Occ * amp[j].t * amp[j].f2;
        // The first letter of the four sums tells the factor (a for f, b for f2) only in part: aa
        // is f with C, ba is f with S, ab is f2 with C and bb is f2 with S.
        aa += frc * w.C[j];
        ba += frc * w.S[j];
        ab += frs * w.C[j];
        bb += frs * w.S[j];
    }
    // This is the product (f + i f2)(C + i S) summed over atoms. For -h the sine sums change sign,
    // giving A = aa + bb and B = ab - ba, and the cross terms cancel in the mean. With aa = 3, ba
    // = 1, ab = 0.5 and bb = 0.2, the squares are 10.09 for h and 10.49 for -h; the powder sum
    // gives their mean, 10.29.
    const double A = aa - bb, B = ba + ab;
    Sf2 = static_cast<float>(powder ? aa * aa + ba * ba + ab * ab + bb * bb : A * A + B * B);
    // Fc is F(h) in both modes, so in powder mode its squared modulus can differ from Sf2.
    if (Fc)
        *Fc = {static_cast<float>(A), static_cast<float>(B)};
    if (Deriv.empty())
        return;
    for (size_t j = 0; j < na; ++j) {
        const Atom_Type &at = Atm.Atom[j];
        // Amplitudes per unit occupancy, so that the occupancy derivative is finite at 0.
        const double uc = amp[j].t * amp[j].f, us = amp[j].t * amp[j].f2;
        const double frc = at.Occ * uc, frs = at.Occ * us;
        const double C = w.C[j], S = w.S[j];
        const auto &P = w.P[j];
        const auto &Q = w.Q[j];
        for (int m = 0; m < 3; ++m) {
            const auto i = static_cast<size_t>(m);
            // Both branches are 2 (A dA + B dB), or its four-sum powder form, with dC = -2 pi P
            // and dS = 2 pi Q put in; hence the common factor 4 pi.
            const double d =
                powder ? 2.0 * detail::Two_Pi *
                             (frc * (ba * Q[i] - aa * P[i]) + frs * (bb * Q[i] - ab * P[i]))
                       : 2.0 * detail::Two_Pi *
                             (-A * (frc * P[i] + frs * Q[i]) - B * (frs * P[i] - frc * Q[i]));
            add_derivative(Deriv, at.X_Code[i], at.X_Multiplier[i], d);
        }
        // Gives the change of Sf2 when this atom's two amplitudes change by rc and rs. Biso scales
        // both amplitudes by -SN, while the occupancy derivative takes the amplitudes per unit
        // occupancy.
        const auto amp_sum = [&](double rc, double rs) {
            return powder ? 2.0 * (rc * (aa * C + ba * S) + rs * (ab * C + bb * S))
                          : 2.0 * (A * (rc * C - rs * S) + B * (rc * S + rs * C));
        };
        add_derivative(Deriv, at.Biso_Code, at.Biso_Multiplier, -SN * amp_sum(frc, frs));
        add_derivative(Deriv, at.Occ_Code, at.Occ_Multiplier, amp_sum(uc, us));
        for (int m = 0; m < 6; ++m) {
            const auto i = static_cast<size_t>(3 + m);
            // Off-diagonal U terms stand twice in the exponent, so their derivative doubles.
            const double wm = m < 3 ? 1.0 : 2.0;
            const double d =
                powder
                    ? -2.0 * wm * (frc * (ba * Q[i] + aa * P[i]) + frs * (bb * Q[i] + ab * P[i]))
                    : -2.0 * wm * (A * (frc * P[i] - frs * Q[i]) + B * (frs * P[i] + frc * Q[i]));
            add_derivative(Deriv, at.U_Code[static_cast<size_t>(m)],
                           at.U_Multiplier[static_cast<size_t>(m)], d);
        }
    }
}

// P and Q are sized only when derivatives are wanted; otherwise they may hold old values, which
// finish never reaches because it returns first.
void size_hkl_work(size_t na, bool deriv) {
    detail::Hkl_Work &w = detail::HWork;
    w.C.resize(na);
    w.S.resize(na);
    if (deriv) {
        w.P.resize(na);
        w.Q.resize(na);
    }
}

// Atom amplitudes per call: kept beside the work arrays so that they are sized once.
std::vector<Atom_Amplitudes> &amplitudes(size_t na) {
    // One buffer serves both calculation routines, and resize leaves old entries in place, so each
    // caller has to set f, f2 and t for every atom.
    static std::vector<Atom_Amplitudes> amp;
    amp.resize(na);
    return amp;
}

// Gives callers a defined result after an error. The derivative array is left as it was.
void zero_result(float &Sf2, std::array<float, 2> *Fc) {
    Sf2 = 0.0f;
    if (Fc)
        *Fc = {0.0f, 0.0f};
}

} // namespace

void Calc_Hkl_Structure_Factor(std::string_view Mode, std::string_view Rad, const Vec3i &H,
                               float SN, const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                               float &Sf2, std::span<float> Deriv, std::array<float, 2> *Fc) {
    const Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    const auto na = static_cast<size_t>(detail::natoms(Atm));
    const char rad = Rad.empty() ? ' ' : Rad[0];
    ERR_Struct_Factors = false;
    // Species numbers are required only for X-rays and electrons, since a neutron set-up does not
    // build them. These size checks are what allow the loops below to index without further tests.
    if (!T.Hkl_Tables_Ready || static_cast<size_t>(T.Hkl_Natoms) != na || T.AFP.size() != na ||
        T.AFPP.size() != na || ((rad == 'X' || rad == 'E') && T.Hkl_Species.size() != na)) {
        detail::set_error("The single-reflection tables do not match the atom list");
        zero_result(Sf2, Fc);
        return;
    }
    const bool powder = !Mode.empty() && (Mode[0] == 'P' || Mode[0] == 'p');
    // For a reflection forbidden by the centring the factor is 0: the sums still run, but the
    // value and all derivative contributions come out as 0.
    const double fac = detail::multiplicity_factor(Grp) * detail::lattice_allowed(H, Grp);
    detail::Hkl_Work &w = detail::HWork;
    w.f0.resize(static_cast<size_t>(T.Hkl_NSpecies));
    if (rad == 'X' || rad == 'E') {
        for (size_t g = 0; g < w.f0.size(); ++g) {
            double f0 = T.Hkl_C[g];
            for (size_t i = 0; i < 4; ++i)
                f0 += static_cast<double>(T.Hkl_A[g][i]) * std::exp(-T.Hkl_B[g][i] * SN);
            if (rad == 'E') {
                if (SN <= 0.0f) {
                    // The neutral-atom limit of (Z - f0) / s^2 at s = 0.
                    double ab = 0.0;
                    for (size_t i = 0; i < 4; ++i)
                        ab += static_cast<double>(T.Hkl_A[g][i]) * T.Hkl_B[g][i];
                    f0 = detail::Mott_Bethe * ab;
                } else {
                    // The branch for SN = 0 avoids a division by zero and joins this one smoothly.
                    // With one Gaussian a = 1, b = 10 and Z = 1, SN = 0.01 gives f0 = 0.905 and a
                    // factor of 0.228, against 0.239 at SN = 0.
                    f0 = detail::Mott_Bethe * (T.Hkl_Z[g] - f0) / SN;
                }
            }
            w.f0[g] = f0;
        }
    }
    std::vector<Atom_Amplitudes> &amp = amplitudes(na);
    const bool deriv = !Deriv.empty();
    size_hkl_work(na, deriv);
    const int nops = detail::num_ops(Grp);
    const bool sine = Grp.Centre_Kind != 2;
    for (size_t j = 0; j < na; ++j) {
        const Atom_Type &a = Atm.Atom[j];
        Atom_Amplitudes &am = amp[j];
        am.f = am.f2 = 0.0;
        if (rad == 'N') {
            am.f = fac * T.AFP[j];
        } else if (rad == 'X' || rad == 'E') {
            const int g = T.Hkl_Species[j];
            // A species number outside the table contributes no form factor instead of reading
            // past the end of f0.
            const double v = g >= 1 && g <= T.Hkl_NSpecies ? w.f0[static_cast<size_t>(g - 1)] : 0.0;
            am.f = fac * (v + (rad == 'X' ? T.AFP[j] : 0.0f));
            if (rad == 'X')
                am.f2 = fac * T.AFPP[j];
        }
        // The isotropic factor applies to every atom; for an anisotropic one it multiplies the
        // operator-dependent factor of operator_sums.
        am.t = std::exp(-static_cast<double>(SN) * a.Biso);
        operator_sums(j, a, nops, sine, deriv, [&](int k, double hr[3], double &ht) {
            const auto &op = Grp.SymOp[static_cast<size_t>(k)];
            // An operator takes x to R x + t, so h.(R x + t) = (hR).x + h.t. Rotating the index
            // once avoids transforming each position, and leaves U unrotated too.
            const Vec3i v = lkrn_reflections_utilities::hr_i(H, op.Rot);
            for (int m = 0; m < 3; ++m)
                hr[m] = v[static_cast<size_t>(m)];
            ht = static_cast<double>(H[0]) * op.Tr[0] + static_cast<double>(H[1]) * op.Tr[1] +
                 static_cast<double>(H[2]) * op.Tr[2];
        });
    }
    finish(powder, Atm, amp, SN, Sf2, Deriv, Fc);
}

// Does the same sums for a reflection of the prepared list, reading indices, phase shifts, form
// factors and thermal factors from the tables. Positions and U come from the atom list at each
// call, whereas TH is used as last computed.
void Calc_Listed_Structure_Factor(std::string_view Mode, std::string_view Rad, int N, float SN,
                                  const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                                  float &Sf2, std::span<float> Deriv, std::array<float, 2> *Fc) {
    const Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    const auto na = static_cast<size_t>(detail::natoms(Atm));
    ERR_Struct_Factors = false;
    // The range test on N protects every table access below, all of which use N - 1 as the column.
    if (!T.Tables_Ready || static_cast<size_t>(T.Natoms) != na ||
        detail::num_ops(Grp) != T.NumOps || N < 1 || N > T.Nref) {
        detail::set_error("The structure-factor tables do not match reflection " +
                          lkrn_runtime::int_text(N) + " or the atom list");
        zero_result(Sf2, Fc);
        return;
    }
    const auto n = static_cast<size_t>(N - 1);
    const bool powder = !Mode.empty() && (Mode[0] == 'P' || Mode[0] == 'p');
    const double allowed = detail::Work.allowed[n];
    std::vector<Atom_Amplitudes> &amp = amplitudes(na);
    const bool deriv = !Deriv.empty();
    size_hkl_work(na, deriv);
    const int nops = T.NumOps;
    const bool sine = Grp.Centre_Kind != 2;
    const char rad = Rad.empty() ? ' ' : Rad[0];
    for (size_t j = 0; j < na; ++j) {
        const Atom_Type &a = Atm.Atom[j];
        Atom_Amplitudes &am = amp[j];
        // Tables are column-major with atoms running fastest: with 10 atoms, atom 4 of reflection
        // 3 is element 3 + 10 * 2 = 23.
        am.f = allowed * (rad == 'N' ? T.AFP[j] : T.AF0[j + na * n]);
        am.f2 = allowed * T.AFPP[j];
        // TH holds Occ exp(-Biso s^2); finish multiplies by Occ again, so take the factor.
        am.t =
            a.Occ != 0.0f ? T.TH[j + na * n] / a.Occ : std::exp(-static_cast<double>(SN) * a.Biso);
        operator_sums(j, a, nops, sine, deriv, [&](int k, double hr[3], double &ht) {
            // The same layout with operators running fastest: operator k of reflection n is at k +
            // nops * n.
            const size_t e = static_cast<size_t>(k) + static_cast<size_t>(nops) * n;
            for (int m = 0; m < 3; ++m)
                hr[m] = T.HR[e][static_cast<size_t>(m)];
            ht = T.HTR[e];
        });
    }
    finish(powder, Atm, amp, SN, Sf2, Deriv, Fc);
}

// Sums neutron, X-ray and electron factors in one pass, since the three share the geometric part.
// The indices are real numbers, so points between the lattice nodes are allowed. Results are
// complex values only, with no derivatives and no error report.
void Hkl_Factors_Three_Radiations(const std::array<float, 3> &H, float SN,
                                  const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                                  const Species_Factor_List_Type &Spf, std::array<float, 2> &Fn,
                                  std::array<float, 2> &Fx, std::array<float, 2> &Fe) {
    Fn = Fx = Fe = {0.0f, 0.0f};
    const auto na = static_cast<size_t>(detail::natoms(Atm));
    const int nops = detail::num_ops(Grp);
    const bool sine = Grp.Centre_Kind != 2;
    // Sum over the centring vectors of exp(2 pi i h.t): NumLat or 0 for integer indices.
    std::complex<double> lat(0.0, 0.0);
    const int nl = std::min(Grp.Num_Centring, static_cast<int>(Grp.Latt_trans.size()));
    // When the operators already include the centring copies, a further sum over the vectors would
    // count them twice.
    if (nl <= 1 || detail::centring_summed(Grp)) {
        lat = 1.0;
    } else {
        for (int i = 0; i < nl; ++i) {
            const auto &t = Grp.Latt_trans[static_cast<size_t>(i)];
            const double ht = static_cast<double>(H[0]) * t[0] + static_cast<double>(H[1]) * t[1] +
                              static_cast<double>(H[2]) * t[2];
            // For body centring with (0, 0, 0) and (1/2, 1/2, 1/2), h = (1, 0, 0) gives 1 - 1 = 0
            // and h = (1, 1, 0) gives 2. Fractional indices can give any complex value between, so
            // lat is not reduced to a flag.
            lat += std::polar(1.0, detail::Two_Pi * ht);
        }
    }
    const double sc = detail::centre_factor(Grp);
    std::complex<double> fn(0.0), fx(0.0), fe(0.0);
    for (size_t j = 0; j < na; ++j) {
        const Atom_Type &a = Atm.Atom[j];
        const int g = a.Ind[0];
        // Ind[0] must hold the atom's 1-based species number in Spf; atoms with a number out of
        // range are left out of all three sums. Only Xcoef has its length tested, so Br, Bi, Dfp
        // and Dfpp must be at least as long as Num_Species.
        if (g < 1 || g > Spf.Num_Species || static_cast<size_t>(g) > Spf.Xcoef.size())
            continue;
        const auto k = static_cast<size_t>(g - 1);
        double c = 0.0, s = 0.0;
        const bool aniso = detail::is_aniso(a);
        for (int o = 0; o < nops; ++o) {
            const auto &op = Grp.SymOp[static_cast<size_t>(o)];
            double hr[3];
            for (int m = 0; m < 3; ++m)
                hr[m] = H[0] * op.Rot(0, static_cast<size_t>(m)) +
                        H[1] * op.Rot(1, static_cast<size_t>(m)) +
                        H[2] * op.Rot(2, static_cast<size_t>(m));
            const double ht = static_cast<double>(H[0]) * op.Tr[0] +
                              static_cast<double>(H[1]) * op.Tr[1] +
                              static_cast<double>(H[2]) * op.Tr[2];
            const double phi =
                detail::Two_Pi * (hr[0] * a.X[0] + hr[1] * a.X[1] + hr[2] * a.X[2] + ht);
            double d = 1.0;
            if (aniso) {
                const auto &b = a.U;
                d = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                               2.0 * b[3] * hr[0] * hr[1] + 2.0 * b[4] * hr[0] * hr[2] +
                               2.0 * b[5] * hr[1] * hr[2]));
            }
            c += d * std::cos(phi);
            if (sine)
                s += d * std::sin(phi);
        }
        const double t = a.Occ * std::exp(-static_cast<double>(SN) * a.Biso);
        const Xray_Form_Factor_Type &x = Spf.Xcoef[k];
        // The root is taken because Form_Factor_Sum squares its argument; the max keeps a negative
        // SN from producing a NaN.
        const double f0 = Form_Factor_Sum(std::sqrt(std::max(SN, 0.0f)), x.a, x.b, x.c);
        const std::complex<double> cs(c, s);
        fn += t * std::complex<double>(Spf.Br[k], Spf.Bi[k]) * cs;
        fx += t * std::complex<double>(f0 + Spf.Dfp[k], Spf.Dfpp[k]) * cs;
        double e = 0.0;
        if (SN <= 0.0f) {
            // The neutral-atom limit of (Z - f0) / s^2 at s = 0.
            for (size_t i = 0; i < 4; ++i)
                e += static_cast<double>(x.a[i]) * x.b[i];
            e *= detail::Mott_Bethe;
        } else {
            e = detail::Mott_Bethe * (x.Z - f0) / SN;
        }
        fe += t * e * cs;
    }
    // The centring sum already contains the number of lattice points, so only the centre factor is
    // added. Both are the same for every atom and are therefore applied once, after the loop.
    const std::complex<double> m = sc * lat;
    fn *= m;
    fx *= m;
    fe *= m;
    Fn = {static_cast<float>(fn.real()), static_cast<float>(fn.imag())};
    Fx = {static_cast<float>(fx.real()), static_cast<float>(fx.imag())};
    Fe = {static_cast<float>(fe.real()), static_cast<float>(fe.imag())};
}

} // namespace lkrn_structure_factors
