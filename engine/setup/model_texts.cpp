// Fixed descriptions of the broadening models, as the listing shows them.
#include "engine/setup/model_texts.h"

#include <initializer_list>
#include <string_view>

#include "engine/model/run_globals.h"
#include "library/runtime/units.h"

namespace lkrn_run_setup {

namespace {

using Lines = std::initializer_list<std::string_view>;

// Shared by the size models 15 to 22, so that a change of wording reaches all of them at once.
constexpr std::string_view Harmonics_Reference =
    "    (expansion in symmetry-adapted harmonics; see the program documentation)";
constexpr std::string_view Strain_9_Reference =
    "    (formula for hexagonal intermetallic hydrides; see the program documentation)";

// Each view becomes one record on the listing, and an empty view a blank line. The views must
// refer to text that lives through the call, which string literals do.
void write(Lines lines) {
    for (std::string_view l : lines)
        lkrn_runtime::write_record(lkrn_run_globals::Listing_Unit, l);
}

} // namespace

// Picks the text by the model number alone; a number without a text, such as 0 or -10, writes
// nothing. The texts from the switch end without a blank line, unlike those of the strain models.
void Write_Size_Model_Text(int size_model) {
    const int m = size_model;
    // Models -2 to -9 share one text, so the range is taken before the switch. Models -1 and -14
    // lie outside it and have cases of their own below.
    if (m <= -2 && m >= -9) {
        // The first factor is the second one in other units: 2/pi times 180/pi times 1.E-03 equals
        // 0.360/pi^2, so the three lines must be changed together. The text announces conditions
        // "below" that this function does not write.
        write({" =>  Broadening of Bragg reflections according to the expressions: ",
               "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
               "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
               "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
               "     SZ is the refined parameter for reflections with hkl satisfying the ",
               "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
               "     The presence of this type of broadening is typical of antiphase domains ",
               ""});
        return;
    }
    switch (m) {
    // For a reflection along [uvw] Phi is 0 and the width term is Y + e; at right angles to it
    // only Y is left.
    case 1:
        write({" => Platelet-like size effect: Lorentzian FWHM",
               "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
               "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
        break;
    // The sine reverses the platelet case: a reflection along [uvw] keeps Y alone, and one at
    // right angles gets Y + e.
    case -1:
        write({" => Needle-like size effect: Lorentzian FWHM",
               "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
               "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
        break;
    // Models 2 to 4 leave one index free and models 5 to 7 leave two: (004) fits model 2, and
    // (120) fits model 5.
    case 2:
        write({" => Only 00L reflections are broadened by size"});
        break;
    case 3:
        write({" => Only 0K0 reflections are broadened by size"});
        break;
    case 4:
        write({" => Only H00 reflections are broadened by size"});
        break;
    case 5:
        write({" => Only HK0 reflections are broadened by size"});
        break;
    case 6:
        write({" => Only H0L reflections are broadened by size"});
        break;
    case 7:
        write({" => Only 0KL reflections are broadened by size"});
        break;
    case 8:
        write({" => Only satellites are broadened by size effects"});
        break;
    // n and m are separate integers, so h and k need only both be odd: (310) fits and (320) does
    // not.
    case 9:
        write({" => Only h=2n+1,k=2m+1 are broadened by size effects"});
        break;
    // The sum decides, not the single indices: (103) has H+L = 4 and fits, (102) has 3 and does
    // not.
    case 10:
        write({" => Only (H0L) wiht H+L=2n are broadened by size effects"});
        break;
    case 11:
        write({" => Only (HKL) with H<>K are broadened by size effects"});
        break;
    case 12:
        write({" => Only (HKL) with h=2n+1 are broadened by size effects"});
        break;
    case 13:
        write({" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"});
        break;
    case 14:
        write({" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"});
        break;
    // The harmonics of models 15 to 22 are all of even order, which inversion leaves unchanged, so
    // hkl and -h-k-l get the same width. A twofold axis along the polar axis keeps even second
    // indices only: 1 term of order 0, 3 of order 2 and 5 of order 4 make the 9 listed.
    case 15:
        write({" => Lorentzian broadening for Monoclinic with b-axis up to",
               "    4th-order (Laue class: 2/m, only lorentzian comp.)",
               "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", Harmonics_Reference});
        break;
    case 16:
        write({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
               "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
               "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", Harmonics_Reference});
        break;
    // The list has five terms for class m -3. Class m -3 m loses K62 and keeps four.
    case 17:
        write({" => Cubic Anisotropic Broadening using Cubic Harmonics up",
               "    to 8-th order (only lorentzian comp.) ",
               "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
               "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
               "    No restrictions for Laue class m -3  (SPG:195-206)", Harmonics_Reference});
        break;
    case 18:
        write({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
               "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
               "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", Harmonics_Reference});
        break;
    // A sixfold axis admits second indices 0 and 6 only, hence six terms up to order 6. Class
    // 6/mmm drops Y66- and keeps five.
    case 19:
        write({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
               "    to 6-th order (only lorentzian comp.) ",
               "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
               "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
               "    No restrictions for Laue class 6/m  (SPG:168-176)", Harmonics_Reference});
        break;
    // A threefold axis admits second indices that are multiples of 3, which up to order 4 leaves
    // Y00, Y20, Y40 and the Y43 pair.
    case 20:
        write({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
               "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
               "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", Harmonics_Reference});
        break;
    case 21:
        write({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
               "    to 6-th order (only lorentzian comp.) ",
               "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
               "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
               "    No restrictions for Laue class 4/m  (SPG:75-88)", Harmonics_Reference});
        break;
    // Inversion is the only symmetry here, so nothing of order 2 drops out: 2*2 + 1 = 5 terms and
    // Y00 make six.
    case 22:
        write({" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
               "    to 2-th order (only lorentzian comp.) ",
               "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ",
               Harmonics_Reference});
        break;
    // Same parity means all even or all odd: (111) and (200) stay sharp, (100) and (110) are
    // broadened.
    case -14:
        write({" => Only (HKL) of the same parity are free from broadening effects "
               "(Cu3Au-Antiphase Domains) "});
        break;
    default:
        break;
    }
}

// Most texts quote the same P: sqrt(8 Ln2) = 2.355 takes a standard deviation to a Gaussian FWHM
// and 180/pi takes radians to degrees, so P is about 0.135 tan(theta). Model 9 has no P.
void Write_Strain_Model_Text(int strain_model) {
    switch (strain_model) {
    // The absolute value gives (hkl) and (khl) the same width, and reflections with H = K get
    // none.
    case 1:
        write({" => Orth. strain in a tetragonal lattice ",
               "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
               "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    case 2:
        write({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
               "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    case 3:
        write({" => Strain along [110] in a monoclinic P112/m lattice ",
               "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
               "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    // The first term is the formula of model 3, so e2 = 0 brings this model back to it. The two
    // widths add as squares.
    case 4:
        write({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
               "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
               "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
               "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
               "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    case 5:
        write({" => Strain along a and/or b in an orthorrombic lattice ",
               "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
               "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
               "    the refined parameters are: sx,sy and corr(ab)",
               "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    case 6:
        write({" => Strain along a, b and c in an orthorrombic lattice ",
               "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
               "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
               "       +sz**2.(l/c)**4}/SQ.SQ ,  where:",
               "    the refined parameters are: sx,sy and sz",
               "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    // The width is greatest, P.E, for reflections along the given direction and falls to 0 at
    // right angles to it.
    case 7:
        write({" => Uniaxial strain along a direction [S1,S2,S3] ",
               "    Gaussian FWHM= P.E.cos(Phi)",
               "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]",
               "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
        break;
    // Here m^2 stands for h^2+k^2+hk. For (110) m^2 = 3 and l = 0, so Var(SQ) = 9 Saa^2, SQ = 3 A
    // and FW = P Saa/A.
    case 8:
        write({" => Strain adapted for hexagonal lattices   ",
               "    3 strain parameters corresponding to: ",
               "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
               "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
               "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ",
               " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
        break;
    // For (002) the third and fourth terms vanish and the second is 16/4 = 4 times Par(2), so FWHM
    // = Sqrt(Par(1) + 4 Par(2)) tan(theta).
    case 9:
        write({" => Strain adapted for compounds LaNi5-like. Formula by:  ", Strain_9_Reference,
               "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
               "    -> S(1) =                                   x   Par(1)",
               "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
               "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
               "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"});
        break;
    // Three sigmas and three correlations make the six parameters. For (h00) only Saa is left, and
    // FW = P Saa/A whatever h is.
    case 10:
        write({" => Strain adapted for Orthogonal lattices   ",
               "    6 strain parameters corresponding to :",
               "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ",
               "  ->     SQ = A h^2+ B k^2 + C l^2 ",
               "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ",
               "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
               "              2 Sbb Scc Cbc k^2 l^2 ",
               " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
        break;
    // The hk term brings a fourth sigma, Sdd. Of the six possible pairs four have a correlation; A
    // with D and B with D have none in the formula.
    case 11:
        write({" => Strain in Monoclinic lattices (001-> 2-fold axis)",
               "    8 strain parameters corresponding to :",
               "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
               "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
               "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+",
               "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
               "              2 Sbb Scc Cbc k^2 l^2 ", "              2 Scc Sdd Ccd h k l^2 ",
               " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"});
        break;
    default:
        // Returns instead of leaving the switch, so an unknown model, 0 included, does not get the
        // closing blank line either.
        return;
    }
    // One blank line closes whichever strain text was written, so a new case must not add its own.
    write({""});
}

} // namespace lkrn_run_setup
