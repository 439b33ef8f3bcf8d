#include "engine/setup/phase_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/codes/param_names.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/profiles/intensity_corrections.h"
#include "engine/setup/integrated_phase_block.h"
#include "engine/setup/model_texts.h"
#include "engine/setup/phase_common.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
namespace pst = lkrn_phase_setup_tables;
using detail::ix;
using detail::Listing;
using detail::out;

struct Slots {
    int ph, p;
    float &v(int s) const { return t::Phase_Param_Table.value(ph, s, p); }
    float &c(int s) const { return t::Phase_Param_Table.code(ph, s, p); }
};

constexpr std::array<std::string_view, 14> Laue_Symbols = {
    " -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
    " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

void blank() {
    detail::line(Listing, "");
}

// Values or codewords of consecutive slots.
lkrn_runtime::OutList slot_list(const Slots &s, bool codes, std::initializer_list<int> slots) {
    lkrn_runtime::OutList l;
    for (int k : slots)
        l.add(codes ? s.c(k) : s.v(k));
    return l;
}
lkrn_runtime::OutList slot_range(const Slots &s, bool codes, int first, int last) {
    lkrn_runtime::OutList l;
    for (int k = first; k <= last; ++k)
        l.add(codes ? s.c(k) : s.v(k));
    return l;
}
void labelled(std::string_view fmt, std::string_view label, const lkrn_runtime::OutList &values) {
    lkrn_runtime::OutList l{label};
    for (const auto &o : values.items())
        l.add(o);
    out(Listing, fmt, l);
}

float cell_volume(const std::array<float, 6> &c) {
    namespace mg = lkrn_math_general;
    const float ca = mg::cosd_sp(c[3]), cb = mg::cosd_sp(c[4]), cg = mg::cosd_sp(c[5]);
    return c[0] * c[1] * c[2] * std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
}

void shift_model(int iph, const Slots &s) {
    const std::size_t c = ix(iph);
    const int ishif = t::Ishif[c];
    if (ishif == 0)
        return;
    blank();
    out(Listing, "(a,i2,a)", {" => The ", ishif, "th model for hkl-dependent Shift is used"});
    blank();
    auto lines = [](std::initializer_list<std::string_view> ls) {
        for (auto l : ls)
            detail::line(Listing, l);
        blank();
    };
    if (ishif == 2)
        lines({" =>  Shift of Bragg reflections of the form (Ishif= 2): ",
               "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
               "     Where coeff(hkl) is a user-given coefficient for each",
               "     reflection read in CODFILn.hkl"});
    else if (ishif == 1 || ishif == -1)
        lines({" => Uniaxial shifts along a direction [S1,S2,S3] ",
               "     Shift of Bragg reflections of the form: ",
               "             Shv = Shift1 * cos(Phi)    (Ishif= 1)",
               "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
               "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"});
    else if (ishif >= -10 && ishif <= -2)
        lines({" =>  Shifts of Bragg reflections according to the expressions: ",
               "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
               "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
               "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
               "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
               "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
               "     The presence of this type of shifts is typical of stacking and twin faults "});
    else if (ishif == -102 || (ishif >= 101 && ishif <= 114))
        lines({" =>  Shifts of Bragg reflections according to the expressions: ",
               "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
               "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
               "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
               "     Shift is calculated according to a general expression of the form:",
               "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K "
               "l^L}",
               "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
               "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are "
               "refinable "});
    else
        out(Listing, "(a,i3)", {" ==> Sorry, no shift model available! ", ishif});
    blank();
    labelled("(a,3f10.5)", " => Shift parameters: ", slot_list(s, false, {38, 39, 40}));
    labelled("(a,3f10.5)", "              Codes : ", slot_list(s, true, {38, 39, 40}));
    blank();
    if (ishif == 1 || ishif == -1) {
        const auto &ax = t::Shift_Axis[c];
        out(Listing, "(a,3f8.4)",
            {" => Shift-cos(1) or Shift-sin(-1) axis: ", ax[0], ax[1], ax[2]});
        blank();
    }
    if (ishif >= -10 && ishif <= -2) {
        detail::line(Listing, " => Shift conditions and shift parameters");
        t::Shift_Null_Conditions[c] = 0;
        for (int j = 1; j <= -ishif; ++j) {
            const auto &n = t::Shift_Conditions[c][ix(j)];
            if (n[0] == 0 && n[1] == 0 && n[2] == 0)
                ++t::Shift_Null_Conditions[c];
            out(Listing, "(3x,i3,a,i3,a,i3,a,i3,a,i3,a,a,f12.5,a,f10.3)",
                {n[0], "H + ", n[1], "K + ", n[2], "L = ", n[3], "n +/- ", n[4], " ; ",
                 "   Shift-param:", s.v(63 + j), "  Code: ", s.c(63 + j)});
        }
    }
}

struct Harmonics {
    int m;
    std::string_view lattice;
    std::string_view names1;
    int n1;
    std::string_view names2;
    int n2;
};
constexpr std::array<Harmonics, 8> Size_Harmonics = {{
    {15, "    broadening for a monoclinic lattice (b-unique)",
     "    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6,
     "    Y42+       Y42-        Y40", 3},
    {16, "    broadening for a trigonal lattice (hexagonal setting)",
     "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", 7, "", 0},
    {17, "    broadening for a cubic lattice",
     "    K00        K41         K61        K62         K81 ", 5, "", 0},
    {18, "    broadening for an orthorhombic lattice ",
     "    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6, "", 0},
    {19, "    broadening for a hexagonal lattice ",
     "    Y00        Y20         Y40        Y60         Y66+      Y66-", 6, "", 0},
    {20, "    broadening for a trigonal lattice (hexagonal setting)",
     "    Y00        Y20         Y40        Y43+        Y43- ", 5, "", 0},
    {21, "    broadening for a tetragonal lattice ",
     "    Y00        Y20         Y40        Y44+        Y44-      Y60", 6, "    Y64+       Y64-",
     2},
    {22, "    broadening for a triclinic lattice ",
     "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6, "", 0},
}};

struct Strain_Group {
    std::string_view label;
    int first, last;
};

// The S_HKL terms of the generalized strain by Laue class, from slot 18 on.
std::vector<Strain_Group> strain_groups(int model) {
    constexpr std::string_view g5 =
        "    S_400         S_040         S_004         S_220         S_202";
    switch (model) {
    case 1:
        return {{g5, 18, 22},
                {"    S_022         S_211         S_121         S_112         S_310", 23, 27},
                {"    S_301         S_130         S_103         S_013         S_031", 28, 32}};
    case 2:
        return {{g5, 18, 22}, {"        S_022         S_121         S_301         S_103", 23, 26}};
    case -2:
        return {{"        S_400         S_040         S_004         S_220         S_202", 18, 22},
                {"        S_022         S_112         S_310         S_130", 23, 26}};
    case 3:
        return {{"       S_400        S_040        S_004        S_220        S_202        S_022",
                 18, 23}};
    case 4:
    case 5:
        return {{"        S_400         S_004         S_220         S_202", 18, 21}};
    case 6:
    case 7:
        return {{"        S_400         S_004         S_112         S_211", 18, 21}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return {{"        S_400         S_004         S_112", 18, 20}};
    case 13:
    case 14:
        return {{"        S_400         S_220", 18, 19}};
    default:
        return {};
    }
}

void size_model(int iph, const Slots &s) {
    const std::size_t c = ix(iph);
    const int m = t::Phase_Header[c].Size_Model;
    out(Listing, "(a,i3,a)", {" => The ", m, "th model for size is used"});
    blank();
    lkrn_run_setup::Write_Size_Model_Text(m);
    if (m == 1 || m == -1) {
        const auto &ax = t::Platelet_Needle_Vector[c];
        out(Listing, "(a,3f8.4)", {" => Platelet(1) or Needle(-1) axis: ", ax[0], ax[1], ax[2]});
        blank();
    } else if (m >= -9 && m <= -2) {
        detail::line(Listing, " => Size-Broadening hkl-conditions and corresponding size "
                              "parameter (p=1000/D): ");
        for (int k = 1; k <= -m; ++k) {
            const auto &sc = t::Size_Conditions[c][ix(k)];
            out(Listing, "(3x,f6.2,a,f6.2,a,f6.2,a,f6.2,a,f6.2,a,a,f12.5,a,f10.3,a,3i3)",
                {sc.n[0], " H + ", sc.n[1], " K + ", sc.n[2], " L = ", sc.n[3], " n +/- ", sc.n[4],
                 " ; ", "   Size-param:", s.v(50 + k), "  Code: ", s.c(50 + k),
                 "  Additional condition:", sc.signs[0], sc.signs[1], sc.signs[2]});
        }
    } else {
        const int am = std::abs(m);
        for (const auto &hm : Size_Harmonics) {
            if (hm.m != am)
                continue;
            detail::line(Listing,
                         am == 17
                             ? " => Coefficients of Cubic Harmonics for anisotropic size "
                             : " => Coefficients of Spherical Harmonics for anisotropic size ");
            detail::line(Listing, hm.lattice);
            detail::line(Listing, hm.names1);
            const std::string n1 = lkrn_runtime::int_text(hm.n1);
            out(Listing, "(" + n1 + "f11.6)", slot_range(s, false, 51, 50 + hm.n1));
            out(Listing, "(" + n1 + "f11.4)", slot_range(s, true, 51, 50 + hm.n1));
            if (hm.n2 > 0) {
                const std::string n2 = lkrn_runtime::int_text(hm.n2);
                detail::line(Listing, hm.names2);
                out(Listing, "(" + n2 + "f11.6)",
                    slot_range(s, false, 51 + hm.n1, 50 + hm.n1 + hm.n2));
                out(Listing, "(" + n2 + "f11.4)",
                    slot_range(s, true, 51 + hm.n1, 50 + hm.n1 + hm.n2));
            }
        }
    }
}

void strain_model(int iph) {
    const std::size_t c = ix(iph);
    const int m = t::Phase_Header[c].Strain_Model;
    out(Listing, "(a,i3,a)", {" => The ", m, "th model for strain is used"});
    lkrn_run_setup::Write_Strain_Model_Text(m);
    if (m == 7) {
        const auto &ax = t::Microstrain_Axis[c];
        out(Listing, "(a,3f8.4)", {" => Microstrain axis: ", ax[0], ax[1], ax[2]});
        blank();
    }
}

} // namespace

namespace {
void cw_codewords(const Slots &s, int iph, int ipat);
void tof_codewords(const Slots &s, int npr);
void tof_values(const Slots &s, int npr, const std::array<float, 6> &cell);
void cw_values(const Slots &s, const std::array<float, 6> &cell);
void codeword_tail(int iph, int ipat, const Slots &s);
void shape_lines(int iph, int ipat, const Slots &s);
void model_tail(int iph, int ipat, const Slots &s);
} // namespace

std::string_view Strain_Laue_Symbol(int n) {
    if (n < 1 || n > 14)
        return "     ";
    return Laue_Symbols[ix(n)];
}

void Write_Profile_Codewords(int iph, int ipat) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const auto &pp = t::Phase_Pattern[c][q];
    if (pp.Contr == 0)
        return;
    const Slots s{iph, ipat};
    if (std::abs(pp.Irf) == 4 || t::Cry == 4) {
        Integrated_Codeword_Lines(iph, ipat);
        codeword_tail(iph, ipat, s);
        return;
    }
    blank();
    out(Listing, "(a,i3)", {" ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", ipat});
    if (t::Uni[q] == 1) {
        tof_codewords(s, pp.Npr);
    } else {
        cw_codewords(s, iph, ipat);
    }
    codeword_tail(iph, ipat, s);
}

namespace {

void cw_codewords(const Slots &s, int iph, int ipat) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const auto &pp = t::Phase_Pattern[c][q];
    const auto &h = t::Phase_Header[c];
    blank();
    auto cw = [&](std::string_view label, const lkrn_runtime::OutList &v, int n) {
        labelled("(a," + lkrn_runtime::int_text(n) + "f8.3)", label, v);
    };
    cw(" => Overall scale factor: ", slot_list(s, true, {1}), 1);
    cw(" => ETA (p-Voigt) OR M (Pearson VII): ", slot_list(s, true, {17}), 1);
    cw(" => Overall temperature factor: ", slot_list(s, true, {2}), 1);
    cw(" => Halfwidth U,V,W: ", slot_list(s, true, {3, 4, 5}), 3);
    cw(" => X and Y parameters: ", slot_list(s, true, {15, 16}), 2);
    cw(" => Direct cell parameters: ", slot_range(s, true, 6, 11), 6);
    cw(" => Preferred orientation parameters: ", slot_list(s, true, {12, 13}), 2);
    cw(" => Asymmetry parameters     : ", slot_list(s, true, {14, 35, 36, 37}), 4);
    if (h.Str == 0)
        cw(" => Strain parameters        : ", slot_list(s, true, {18, 19, 20}), 3);
    else
        cw(" => Strain parameters        : ", {0.0f, 0.0f, 0.0f}, 3);
    cw(" => Size   parameters        : ", slot_list(s, true, {34, 51}), 2);
    if (t::Lambda2_Widths[q])
        cw(" => CU2,CV2,CW2 for lambda(2) :", slot_list(s, true, {43, 44, 45}), 3);
    if (pp.Npr == 11) {
        cw(" => Split pV right halfwidth parameters CUr,CVr,CWr: ",
           slot_list(s, true, {46, 47, 48}), 3);
        cw(" => Split pV right CEtaR0 and CXr parameters: ", slot_list(s, true, {49, 50}), 2);
        cw(" => Left and right CPar (FWHM~Par/TanT):", slot_list(s, true, {41, 42}), 2);
    } else if (pp.Npr == 4) {
        cw(" => Further shape parameters :", slot_list(s, true, {41, 42}), 2);
    }
}

void tof_codewords(const Slots &s, int npr) {
    blank();
    labelled("(a,e13.6)", " => Codeword - Overall scale factor: ", slot_list(s, true, {1}));
    labelled("(a,f8.4)", " => Codeword  - T.O.F. Extinction parameter: ", slot_list(s, true, {17}));
    labelled("(a,f12.5)", " => Codeword  - Overall temperature factor: ", slot_list(s, true, {2}));
    labelled("(a,3f12.5)", " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ",
             slot_list(s, true, {3, 4, 5}));
    labelled("(a,2f12.4)",
             " => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", slot_list(s, true, {15, 16}));
    labelled("(a,2f12.5)", " => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ",
             slot_list(s, true, {34, 51}));
    labelled("(a,3f12.5)", " => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ",
             slot_list(s, true, {46, 47, 48}));
    labelled("(a,2f12.5)",
             " => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ",
             slot_list(s, true, {49, 50}));
    labelled("(a,6f9.4)", " => Codewords - Direct cell parameters: ", slot_range(s, true, 6, 11));
    labelled("(a,2f8.4)",
             " => Codewords - Preferred orientation parameters: ", slot_list(s, true, {12, 13}));
    labelled("(a,4f12.5)",
             " => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ",
             slot_list(s, true, {14, 35, 36, 37}));
    labelled("(a,3f12.5)",
             " => Codewords - Strain parameters s2,s1,s0: ", slot_list(s, true, {18, 19, 20}));
    blank();
    if (npr == 10)
        labelled("(a,4f10.4)", " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t: ",
                 slot_range(s, true, 60, 63));
}

// The TOF parameter lines in place of the constant-wavelength ones.
void tof_values(const Slots &s, int npr, const std::array<float, 6> &cell) {
    blank();
    out(Listing, "(a,e14.6)", {" => Overall scale factor: ", s.v(1)});
    out(Listing, "(a,f8.4)", {" => T.O.F. Extinction parameter: ", s.v(17)});
    out(Listing, "(a,f12.5)", {" => Overall temperature factor: ", s.v(2)});
    labelled("(a,3f12.5)",
             " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", slot_list(s, false, {3, 4, 5}));
    labelled("(a,2f12.4)", " => T.O.F. <Unused> Xt,Yt parameters: ", slot_list(s, false, {15, 16}));
    labelled("(a,2f12.5)", " => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ",
             slot_list(s, false, {34, 51}));
    labelled("(a,3f12.5)",
             " => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", slot_list(s, false, {46, 47, 48}));
    labelled("(a,2f12.5)", " => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ",
             slot_list(s, false, {49, 50}));
    out(Listing, "(a,6f9.4)",
        {" => Direct cell parameters: ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    labelled("(a,2f8.4)", " => Preferred orientation parameters: ", slot_list(s, false, {12, 13}));
    labelled("(a,4f12.5)", " => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ",
             slot_list(s, false, {14, 35, 36, 37}));
    labelled("(a,3f12.5)", " => Strain parameters s2,s1,s0: ", slot_list(s, false, {18, 19, 20}));
    blank();
    if (npr == 10)
        labelled("(a,4f10.4)",
                 " => Thermal alpha0t,beta0t,alpha1t,beta1t (thermal and epithermal shape):",
                 slot_range(s, false, 60, 63));
}

// Step 4 of the codeword listing, for every form.
void codeword_tail(int iph, int ipat, const Slots &s) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const auto &pp = t::Phase_Pattern[c][q];
    const auto &h = t::Phase_Header[c];
    // Step 4, every form.
    if (h.Strain_Model > 8) {
        detail::line(Listing, " => Additional strain parameters and codes: ");
        out(Listing, "(5e14.5)", slot_range(s, false, 21, 25));
        out(Listing, "(5e14.5)", slot_range(s, true, 21, 25));
    }
    const int kind = std::abs(h.Jbt);
    if (h.Furth != 0 && kind == 4) {
        blank();
        blank();
        detail::line(Listing, " => TLS parameters : ");
        blank();
        blank();
        const auto &names = t::Amplitude_Names[c];
        for (int i = 1; i <= h.Furth; ++i) {
            const auto n = static_cast<std::size_t>(i - 1);
            const std::string name = n < names.size() ? names[n] : std::string();
            out(Listing, "(2x,a,2f12.4)", {lkrn_text::fit(name, 14), s.v(97 + i), s.c(97 + i)});
        }
    }
    if (h.Furth != 0 && kind == 6) {
        if (lkrn_results_state::Max_Amplitude_Given[c]) {
            const float L = lkrn_results_state::Max_Amplitude[c];
            out(Listing, "(a,2f8.4,a)",
                {" => Amplitudes of symmetry modes limited to interval: (", -L, L, " )"});
            for (int i = 1; i <= h.Furth; ++i)
                s.v(97 + i) = std::min(L, std::max(-L, s.v(97 + i)));
        } else {
            detail::line(Listing, " => Amplitudes of symmetry modes not constrained ");
        }
    }
    if (h.Str == 0) {
        // Step 4.7 only.
    } else {
        if (h.Str != 2) {
            if (h.Strain_Model != 0) {
                blank();
                blank();
                out(Listing, "(2a)",
                    {" => Generalized S_HKL Strain parameters and codes for Laue Class ",
                     Strain_Laue_Symbol(std::abs(h.Strain_Model))});
                const std::string_view w = h.Strain_Model == 3 ? "f13.6)" : "f14.6)";
                for (const auto &g : strain_groups(h.Strain_Model)) {
                    const std::string n = "(" + lkrn_runtime::int_text(g.last - g.first + 1);
                    detail::line(Listing, g.label);
                    out(Listing, n + std::string(w), slot_range(s, false, g.first, g.last));
                    out(Listing, n + std::string(w), slot_range(s, true, g.first, g.last));
                }
            } else {
                blank();
                blank();
                detail::line(Listing, " => Generalized Strain parameters and codes");
                blank();
                blank();
                out(Listing, "(5e14.6)", slot_range(s, false, 18, 22));
                out(Listing, "(5f14.6)", slot_range(s, true, 18, 22));
                out(Listing, "(5e14.6)", slot_range(s, false, 23, 27));
                out(Listing, "(5f14.6)", slot_range(s, true, 23, 27));
            }
        }
        if (h.Str >= 2 || (h.Str == -1 && h.Strain_Model != 0)) {
            blank();
            blank();
            detail::line(Listing, " => Generalized Size parameters and codes");
            blank();
            blank();
            out(Listing, "(6e14.6)", slot_range(s, false, 51, 56));
            out(Listing, "(6f14.6)", slot_range(s, true, 51, 56));
        }
    }
    if (h.Strain_Model != 0 && pp.Npr >= 7) {
        detail::line(Listing, " =>  Lorentzian strain coeff.+ code ");
        out(Listing, "(2f14.6)", {s.v(33), s.c(33)});
    }
}

// A refined scale factor that starts at 0 gives every parameter of the phase a derivative
// of 0, its own too (taken as the intensity over the scale): the matrix is singular, and
// its stop would name whichever parameter of the phase comes first. Profile matching holds
// the scale where it stands, and at 0 extracts nothing.
void refined_scale_starts(int iph, int ipat, const Slots &s, bool matching) {
    const bool refined = std::fabs(s.c(Phase_Slot::Scale)) >= 1.0e-7f;
    if (!(refined || matching) || s.v(Phase_Slot::Scale) != 0.0f)
        return;
    std::string name;
    lkrn_param_names::Phase_Param_Name(iph, Phase_Slot::Scale, ipat, name);
    const std::string line =
        lkrn_runtime::write_fmt(
            "(a,i3,a,i3,a)",
            {" => Phase", iph, ", pattern", ipat,
             refined && !matching ? ": the refined scale factor " : ": the scale factor "}) +
        std::string(lkrn_text::trim(name)) +
        " starts from 0, where no parameter of the phase has a derivative: start it from a "
        "value other than 0";
    lkrn_runtime::write_record(Listing, line);
    lkrn_front_end::Write_Message(line);
    lkrn_front_end::Stop_Warning(" The refinement stops; the control file is not rewritten", 1);
}

} // namespace

void Phase_Profile_Parameters(int iph, int ipat) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const auto &pp = t::Phase_Pattern[c][q];
    if (pp.Contr == 0)
        return;
    const auto &h = t::Phase_Header[c];
    const Slots s{iph, ipat};
    const bool integrated_heading = pp.Irf == 4 || t::Cry == 4;
    blank();
    out(Listing, "(a,i3)",
        {integrated_heading
             ? " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:"
             : " =>-------> PROFILE PARAMETERS FOR PATTERN:",
         ipat});
    const auto &cell = t::Phase_Cell[c][q];
    t::Phase_Cell_Volume[c][q][0] = cell_volume(cell);
    const int iabs = t::Iabscor[q];
    if ((pp.Npr == 4 || pp.Npr > 7) && t::Uni[q] == 1 && (iabs == 2 || iabs == 4))
        lkrn_intensity_corrections::Absorption_Coeffs_MuR(
            ipat, 0.5f * t::Pattern_Globals.value(ipat, Pattern_Slot::TOF_2Theta));
    if (!integrated_heading)
        refined_scale_starts(iph, ipat, s, std::abs(h.Jbt) == 2);
    if (std::abs(h.Jbt) == 2 && std::fabs(s.c(1)) >= 1.0e-7f) {
        lkrn_front_end::Write_Message_Value(" Scale factor fixed for phase:", iph, 0.0f, 1);
        s.c(1) = 0.0f;
    }
    if (std::abs(pp.Irf) == 4 || t::Cry == 4) {
        Integrated_Phase_Block(iph, ipat);
        model_tail(iph, ipat, s);
        return;
    }
    // A refined March-Dollase parameter exactly at 1 has no derivative.
    if (t::Nor[q] == 1 && std::fabs(s.c(12)) >= 0.2f && std::fabs(s.v(12) - 1.0f) < 1.0e-5f)
        s.v(12) = 0.999f;
    if (t::Uni[q] == 1) {
        tof_values(s, pp.Npr, cell);
    } else {
        cw_values(s, cell);
    }
    shape_lines(iph, ipat, s);
}

namespace {

void cw_values(const Slots &s, const std::array<float, 6> &cell) {
    blank();
    out(Listing, "(a,e14.6)", {" => Overall scale factor: ", s.v(1)});
    out(Listing, "(a,f8.4)", {" => ETA (p-Voigt) OR M (Pearson VII): ", s.v(17)});
    out(Listing, "(a,f12.5)", {" => Overall temperature factor: ", s.v(2)});
    labelled("(a,3f12.5)", " => Halfwidth U,V,W: ", slot_list(s, false, {3, 4, 5}));
    labelled("(a,2f12.4)", " => X and Y parameters: ", slot_list(s, false, {15, 16}));
    out(Listing, "(a,6f9.4)",
        {" => Direct cell parameters: ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    labelled("(a,2f8.4)", " => Preferred orientation parameters: ", slot_list(s, false, {12, 13}));
    labelled("(a,4f12.5)",
             " => Asymmetry parameters     : ", slot_list(s, false, {14, 35, 36, 37}));
    labelled("(a,3f12.5)", " => Strain parameters        : ", slot_list(s, false, {18, 19, 20}));
    labelled("(a,2f12.5)", " => Size   parameters        : ", slot_list(s, false, {34, 51}));
}

void shape_lines(int iph, int ipat, const Slots &s) {
    const std::size_t c = ix(iph), q = ix(ipat);
    const auto &pp = t::Phase_Pattern[c][q];
    // Shape sub-blocks.
    if (t::Lambda2_Widths[q])
        labelled("(a,3f12.5)", " => U2,V2,W2 for lambda(2) :", slot_list(s, false, {43, 44, 45}));
    if (pp.Npr == 11) {
        labelled("(a,3f12.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ",
                 slot_list(s, false, {46, 47, 48}));
        labelled("(a,2f12.5)",
                 " => Split pV right EtaR0 and Xr parameters: ", slot_list(s, false, {49, 50}));
        labelled("(a,2f12.5)",
                 " => Left and right Par (FWHM ~ Par/tanT):", slot_list(s, false, {41, 42}));
    } else if (pp.Npr == 4) {
        labelled("(a,2f12.5)", " => Further shape parameters :", slot_list(s, false, {41, 42}));
    } else if (pp.Npr == 12 || (pp.Npr == 7 && t::Uni[q] == 0)) {
        labelled("(a,2f12.5)",
                 " => Further shape parameters (S_L and D_L):", slot_list(s, false, {41, 42}));
        out(Listing, "(a/a)",
            {"    S_L is source width/detector distance",
             "    D_L is detector width/detector distance"});
    }
    if (pp.Npr == 7 && (s.v(15) < 0.0f || s.v(16) < 0.0f)) {
        lkrn_front_end::Write_Message(" Input X and/or Y parameters negative!");
        lkrn_front_end::Write_Message("                (value fixed at 0.001)");
        if (s.v(15) < 0.0f)
            s.v(15) = 0.001f;
        if (s.v(16) < 0.0f)
            s.v(16) = 0.001f;
    }
    if (t::Nor[q] == 2 || t::Nor[q] == 3) {
        detail::line(Listing, " =>  March-Dollase multi-axial model for preferred orientation "
                              "(naxes, NOrstp)");
        out(Listing, "(2i5)", {pp.naxes, pp.N_Int_steps});
        detail::line(Listing,
                     "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
        const auto &axes = t::PO_Directions[c][q];
        for (int i = 1; i <= std::min(pp.naxes, 5); ++i) {
            const auto &ax = axes[ix(i)];
            out(Listing, "(3f6.2,4f12.4)",
                {ax[0], ax[1], ax[2], s.v(83 + 2 * i), s.c(83 + 2 * i), s.v(84 + 2 * i),
                 s.c(84 + 2 * i)});
        }
    }
    model_tail(iph, ipat, s);
}

// The codeword listing, the size and strain models and the shift model.
void model_tail(int iph, int ipat, const Slots &s) {
    const auto &h = t::Phase_Header[ix(iph)];
    Write_Profile_Codewords(iph, ipat);
    if (h.Str <= 1 && h.Size_Model != 0)
        size_model(iph, s);
    if (h.Str == 0 && h.Strain_Model != 0)
        strain_model(iph);
    shift_model(iph, s);
}

} // namespace

} // namespace lkrn_setup_phases
