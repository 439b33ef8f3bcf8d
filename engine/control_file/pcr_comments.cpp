// The data lines of the old and the new text are matched by their shapes (the words as they
// stand, every number alike): values change in a write-back, labels, names and the count of
// fields do not. Records the writer adds or leaves out fall outside the match, and a comment
// then goes with the nearest data line that is matched on either side.
#include "engine/control_file/pcr_comments.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "engine/control_file/pcr_lines.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_comments {

namespace {

namespace rt = lkrn_runtime;

std::vector<std::string> input_lines;

enum class Kind { Data, Comment, Blank, Block };

// Blank lines and lines that begin, after their indent, with "!" or "#" are skipped by the
// reader; the first line is the title whatever it holds.
Kind kind_of(std::string_view line, std::size_t index) {
    if (index == 0)
        return Kind::Data;
    const std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return Kind::Blank;
    return line[b] == '!' || line[b] == '#' ? Kind::Comment : Kind::Data;
}

// The kinds of a text's lines. The comment lines of a magnetic space-group block, from its
// symbol line to the line that names the atoms, are lines of the block (Block): the writer
// writes the block back as it was read, so they are neither its own headings nor comments
// to put back.
std::vector<Kind> kinds_of(const std::vector<std::string> &lines) {
    std::vector<Kind> kinds(lines.size());
    bool block = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        kinds[i] = kind_of(lines[i], i);
        if (block && lines[i].find("Atom") != std::string::npos)
            block = false;
        else if (!block && i > 0 && kinds[i] == Kind::Data &&
                 lines[i].find("Magnetic Space group symbol") != std::string::npos)
            block = true;
        if (block && kinds[i] == Kind::Comment)
            kinds[i] = Kind::Block;
    }
    return kinds;
}

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A number as the writer writes one, or a field of asterisks.
bool is_number(std::string_view w) {
    if (w.find_first_not_of('*') == std::string_view::npos)
        return true;
    std::size_t i = 0;
    if (w[i] == '+' || w[i] == '-')
        ++i;
    bool digits = false;
    while (i < w.size() && (is_digit(w[i]) || w[i] == '.')) {
        digits = digits || is_digit(w[i]);
        ++i;
    }
    if (!digits)
        return false;
    if (i < w.size() && std::string_view("EeDd").find(w[i]) != std::string_view::npos) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-'))
            ++i;
        const std::size_t e = i;
        while (i < w.size() && is_digit(w[i]))
            ++i;
        if (i == e)
            return false;
    }
    return i == w.size();
}

// The words of a line, blanks collapsed, each number as "#", a data line's words in upper case;
// in a comment the digits inside words too ("Pattern#  2:" is the heading of every pattern).
std::string shape_of(std::string_view line, bool comment) {
    std::string shape;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t b = line.find_first_not_of(" \t", i);
        if (b == std::string_view::npos)
            break;
        const std::size_t e = std::min(line.find_first_of(" \t", b), line.size());
        const std::string_view w = line.substr(b, e - b);
        if (!shape.empty())
            shape += ' ';
        if (is_number(w)) {
            shape += '#';
        } else if (!comment) {
            // The reader takes keywords in either case ("npatt" for "NPATT"); the writer
            // spells them its way.
            for (const char ch : w)
                shape += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        } else {
            for (std::size_t k = 0; k < w.size(); ++k)
                if (!is_digit(w[k]))
                    shape += w[k];
                else if (k == 0 || !is_digit(w[k - 1]))
                    shape += '#';
        }
        i = e;
    }
    return shape;
}

// Where the remark after the values of a data line begins: a "!" after a blank, with
// something before it; npos for none. The reader takes the fields before it and no more.
std::size_t remark_at(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    for (std::size_t i = line.find('!'); i != std::string_view::npos; i = line.find('!', i + 1))
        if (first != std::string_view::npos && i > first &&
            (line[i - 1] == ' ' || line[i - 1] == '\t'))
            return i;
    return std::string_view::npos;
}

std::string data_shape(std::string_view line) {
    return shape_of(line.substr(0, std::min(remark_at(line), line.size())), false);
}

// Every comment the writer writes, or the start of it, as the writer's records spell it: one
// it writes in another configuration of a file (another Npr, Job, size model ...) is its own
// heading as well, not a remark of the user's.
constexpr std::string_view Writer_Comments[] = {
    "!",
    "! ",
    "!          K00           K41           K61           K81   (Strain)",
    "!         K00            K41           K61           K62           K81   ",
    "!       C1       C2        C3        C4   ",
    "!       Mr       Mi        Chi        Phi   ",
    "!       Rm      Rphi   Rtheta        Im   ",
    "!       Rx       Ry        Rz        Ix   ",
    "!       S_022         S_112         S_310         S_130",
    "!       S_022         S_121         S_301         S_103",
    "!       S_400         S_004         S_112",
    "!       S_400         S_004         S_112         S_211",
    "!       S_400         S_004         S_220         S_202",
    "!       S_400         S_040         S_004         S_220         S_202",
    "!       S_400         S_220",
    "!       U         V          W           X   ",
    "!       Ul        Vl         Wl          Xl  ",
    "!       Ur        Vr         Wr        Etar0       Xr   ",
    "!       Y00           Y20           Y22+          Y22-          Y40  (Strain)",
    "!       Y00           Y20           Y40           Y43+   (Strain)",
    "!       Y00           Y20           Y40           Y43-  (Strain)",
    "!       Y00           Y20           Y40           Y44+   (Strain)",
    "!       Y00           Y20           Y40           Y44+  (Strain)",
    "!       Y00           Y20           Y40           Y60      (Strain)",
    "!       Y00           Y20           Y40           Y60     (Strain)",
    "!       Y42+          Y42-          Y44+          Y44-               (Strain)",
    "!       Y43-                                             (Strain)",
    "!       Y44-          Y60           Y64+          Y64-  (Strain)",
    "!       Y60           Y63-          Y66+                (Strain)",
    "!       Y60           Y64+                               (Strain)",
    "!       Y66+                                               (Strain)",
    "!       Y66+          Y66-                                (Strain)",
    "!      Emin      <Step>       Emax    -> Patt#:",
    "!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)",
    "!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)",
    "!      Pref1      Pref2        alph0       beta0       ",
    "!      S_400        S_040        S_004        S_220        S_202        S_022",
    "!      Y00          Y20          Y22+         Y40          Y42+         Y44+  ",
    "!      Zero_ph      SyCos_ph      SySin_ph ",
    "!      beta11   beta22   beta33   beta12",
    "!      h2           k2           l2          2hk          2hl          2kl",
    "!     C4     C5     C6      C7      C8      C9      MagPh",
    "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh",
    "!     Ix     Iy     Iz    beta11  beta22  ",
    "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff",
    "!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ",
    "!     Sig-2      Sig-1      Sig-0        Xt  ",
    "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:",
    "!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)",
    "!     Y00           Y20          Y22+          Y22-           Y40  (Strain)",
    "!     Y22-                                                         (Strain)",
    "!     Y42+          Y42-         Y44+          Y44-                (Strain)",
    "!     Zeff",
    "!     a          b         c        alpha",
    "!     alph0t      beta0t      alph1t      beta1t",
    "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      ",
    "!    Gam-2     Gam-1     Gam-0     LStr",
    "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)",
    "!    Scale   ",
    "!    TOF-min      <Step>       TOF-max  -> Patt#:",
    "!    Wavelength         Flux             Code",
    "!    Zero    Code      Dtt1    Code",
    "!    Zero    Code      StE1    Code",
    "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank ",
    "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank ",
    "!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes",
    "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      ",
    "!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ",
    "!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ",
    "!   A(42+)    A(43+)    A(44+)    Zed(4)",
    "!   Background Tranf_coefficients/codes for Pattern#",
    "!   Background coefficients/codes  for Pattern#",
    "!   D2_200      D2_002     (Laue:-3 H)",
    "!   D2_200      D2_002     (Laue:-3 R)  ",
    "!   D2_200      D2_002     (Laue:-31m)",
    "!   D2_200      D2_002     (Laue:-3m R)",
    "!   D2_200      D2_002     (Laue:-3m1)",
    "!   D2_200      D2_002     (Laue:4/m)",
    "!   D2_200      D2_002     (Laue:4/mmm) ",
    "!   D2_200      D2_002     (Laue:6/m)",
    "!   D2_200      D2_002     (Laue:6/mmm)",
    "!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)",
    "!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ",
    "!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)",
    "!   D2_200      D2_020      D2_002    (Laue:mmm)",
    "!   D2_200     (Laue: m3)",
    "!   D2_200     (Laue: m3m)",
    "!   D4_022      D4_112      D4_310      D4_130",
    "!   D4_022      D4_121      D4_301      D4_103",
    "!   D4_022      D4_211      D4_121      D4_112      D4_310",
    "!   D4_301      D4_130      D4_103      D4_013      D4_031",
    "!   D4_400      D4_004      D4_112",
    "!   D4_400      D4_004      D4_112      D4_211",
    "!   D4_400      D4_004      D4_220      D4_202 ",
    "!   D4_400      D4_040      D4_004      D4_220      D4_202",
    "!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022",
    "!   D4_400      D4_220    ",
    "!   Information about Laue patterns",
    "!   Information about Monochromatic multiphasic single crystals",
    "!   K00        K41         K61        K62         K81 ",
    "!   Lambda_min     Lambda_max    Lambda_norm",
    "!   List of Intensity files:",
    "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau",
    "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh",
    "!   Phi & Theta  of Cone-axis + unused params",
    "!   S_022         S_211         S_121         S_112         S_310",
    "!   S_301         S_130         S_103         S_013         S_031",
    "!   S_400         S_040         S_004         S_220         S_202",
    "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6",
    "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact",
    "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ",
    "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ",
    "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ",
    "!   Shift1    Shift2    Shift3    ModS",
    "!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ",
    "!   Y00        Y20         Y22+       Y22-        Y40       Y42+",
    "!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ",
    "!   Y00        Y20         Y40        Y43+        Y43- ",
    "!   Y00        Y20         Y40        Y43-        Y60       Y63 ",
    "!   Y00        Y20         Y40        Y44+        Y44-      Y60 ",
    "!   Y00        Y20         Y40        Y60         Y66+      Y66- ",
    "!   Y42-       Y44+        Y44-",
    "!   Y64+       Y64-+ ",
    "!   Y66+ ",
    "!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ",
    "!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ",
    "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code",
    "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot",
    "!  Additional background coefficients/codes for Pattern#",
    "!  Bkpos        Wdt    Iabscor for Pattern#",
    "!  Data for PHASE number: ",
    "!  Extinction Parameters ",
    "!  File name (or filecode) of the *.spr file containing ",
    "!  File name of the *.spr file containing profile points information",
    "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ",
    "!  Lorentzian strain coeff.+ code ",
    "!  March-Dollase multi-axial model for preferred orientation (naxes)",
    "!  March-Dollase-Wright multi-axial model for preferred ",
    "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions",
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ",
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
    "!  Resolution file for Pattern# ",
    "!  Scale        Shape1      Bov      Str1",
    "!  Scale       Extinc      Bov     Str1",
    "!  Scale Factor + Domain Fractions ",
    "!  Scale Factors ",
    "!  Set of ",
    "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf",
    "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random",
    "!  Zero    Code    SyCos    Code   SySin",
    "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      ",
    "! 12 Additional strain parameters:",
    "! 12 General strain parameters:",
    "! 5 additional strain parameters (IstrainModel>8)",
    "! A, B, C, D coefficients (exponential) and codes",
    "! Absorption Chebychev coefficients for horizontal variable ",
    "! Absorption Chebychev coefficients for vertical variable ",
    "! Absorption Coefficients for pseudo-spherical correction ",
    "! Additional scattering factors for Pattern#",
    "! Amplitudes of Symmetry Modes  ",
    "! Angle and axis of rotation matrix to local orthogonal frame",
    "! Anisotropic displacement parameters (bet11, bet22, bet33, ",
    "! Chebychev coefficients for modelling the incident spectrum (up ",
    "! Chiral fraction + code",
    "! Codes are hidden, for refining use: VARY abs_n (max: VARY ",
    "! Codes are hidden, for refining use: VARY flux_n (max: VARY ",
    "! Codes of files containing additional background profiles",
    "! Coefficients for Real/Imag switch",
    "! Coefficients for modelling the absorption correction",
    "! Detector Efficiency correction coefficients ... (codes hidden, ",
    "! Excluded regions (LowT  HighT) for Pattern#",
    "! Exponent(n) & Radial Model :",
    "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):",
    "! Exponents(np, ns) & Radial Model :",
    "! Ext1       Ext2       Ext3       Ext4",
    "! Current global Chi2 (Bragg contrib.) = ",
    "! Files => DAT-file: ",
    "! Form-factor refinable parameters",
    "! Generalised size parameters (quadratic form):",
    "! Generalised size parameters (quadratic form): ",
    "! Histogram coefficients for interpolating the incident spectrum ",
    "! ISwap     Var-Real/Imag",
    "! IT convention : (a',b',c') = (a, b, c) . M ",
    "! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local ",
    "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat",
    "! Lambda1  Lambda2    Ratio",
    "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   ",
    "! Limits for selected parameters (+ steps & BoundCond for SA):",
    "! Limits for selected parameters :",
    "! Max_dst(dist) (angles)  Bond-Valence Calc.",
    "! Microabsorption coefficients for Pattern#",
    "! Multiple Cell Transformation (origin in old cell)",
    "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor",
    "! Nconfg   Nsolu  Num_Ref  Nscalef",
    "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff",
    "! Nsym   Cen  Laue Ireps N_Bas",
    "! Number and coefficients of profiles contributing to background of Pattern#",
    "! Parameters for Single X-tal calculations",
    "! Phi(00+)   Zeff(p)   Zeff(s)",
    "! Phi(21-)    A(20+)  Phi(20+)      Zeff",
    "! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)",
    "! Polarisation Vectors of Symmetry Modes for each atom ",
    "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#",
    "! Propagation vectors: ",
    "! Real(0)-Imaginary(1) indicator for Ci",
    "! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   ",
    "! Selective Size-Broadening:",
    "! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ",
    "! Soft angle constraints:",
    "! Soft distance constraints:",
    "! Soft moment constraints:",
    "! Special reflections: ",
    "! TLS parameters: ",
    "! The First coefficient is the synchrotron polarisation: rho ",
    "! The incident spectrum is fixed and stored in the file below",
    "! Time Reversal Operations on Crystal Space Group",
    "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t  ",
    "! UB_matrix",
    "! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)",
    "! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   ",
    "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par   ",
    "! x-Lambda/2  +          Not yet used parameters",
    "!-------> Profile Parameters for Pattern #",
    "!-------> Scale, Extinction and  Cell Parameters for Pattern #",
    "!2Theta/TOF/E(Kev)   Background  for Pattern#",
    "!Absorption correction parameters",
    "!Additional U,V,W parameters for Lambda2",
    "!Additional asymmetry parameters (S_L, D_L)",
    "!Additional shape parameters",
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc ",
    "!Atom   Typ       x        y        z         B      Occ       P6     ",
    "!Atom   Typ    Mag Vek      X         Y    ",
    "!Atom   Typ  Mag Vek    X      Y      Z    ",
    "!Contributions (0/1) of this phase to the",
    "!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph",
    "!File names of data(patterns) files",
    "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
    "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3",
    "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#",
    "!Job Npr Nba Nex Nsc Nor",
    "!Job Npr Nph Nba Nex Nsc Nor Dum",
    "!Jvi Jdi Hel Sol Mom Ter  Brind",
    "!Jvi Jdi Hel Sol Mom Ter  N_Domains",
    "!Line below:Codes",
    "!Line below:Codes ",
    "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph",
    "!Mat Pcr NLI Rpa Sym Sho",
    "!NCY  Eps  R_at  R_an  R_pr  R_gl",
    "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt",
    "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More",
    "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt",
    "!Nph Dum Ias Nre Cry Opt Aut",
    "!Nsym Cen Laue DepMat MagMat",
    "!Nsym Cen Laue MagMat",
    "!S11 S12 S13     T1        S21 S22 S23     T2",
};

// The shapes of the table, made once.
const std::vector<std::string> &writer_shapes() {
    static const std::vector<std::string> shapes = [] {
        std::vector<std::string> v;
        for (std::string_view c : Writer_Comments)
            v.push_back(shape_of(c, true));
        return v;
    }();
    return shapes;
}

bool writer_shape(const std::string &shape) {
    for (const std::string &w : writer_shapes())
        if (shape == w || (w.size() > 1 && shape.size() > w.size() && shape.starts_with(w) &&
                           shape[w.size()] == ' '))
            return true;
    return false;
}

// For each element of a, the index of its partner in b, or -1: a longest common
// subsequence, after the common head and tail are taken off.
std::vector<int> match(const std::vector<std::string> &a, const std::vector<std::string> &b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<int> to(n, -1);
    std::size_t head = 0;
    while (head < n && head < m && a[head] == b[head]) {
        to[head] = static_cast<int>(head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) {
        to[n - 1 - tail] = static_cast<int>(m - 1 - tail);
        ++tail;
    }
    const std::size_t rn = n - head - tail, rm = m - head - tail;
    if (rn == 0 || rm == 0)
        return to;
    // A table past this size (thousands of records changed) is matched line by line.
    if (rn * rm > (std::size_t{1} << 26) || rn > 65535 || rm > 65535) {
        for (std::size_t i = 0; i < std::min(rn, rm); ++i)
            if (a[head + i] == b[head + i])
                to[head + i] = static_cast<int>(head + i);
        return to;
    }
    const std::size_t w = rm + 1;
    std::vector<std::uint16_t> len((rn + 1) * w, 0);
    for (std::size_t i = rn; i-- > 0;)
        for (std::size_t j = rm; j-- > 0;)
            len[i * w + j] = a[head + i] == b[head + j]
                                 ? static_cast<std::uint16_t>(len[(i + 1) * w + j + 1] + 1)
                                 : std::max(len[(i + 1) * w + j], len[i * w + j + 1]);
    std::size_t i = 0, j = 0;
    while (i < rn && j < rm) {
        if (a[head + i] == b[head + j]) {
            to[head + i] = static_cast<int>(head + j);
            ++i;
            ++j;
        } else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return to;
}

struct User_Comment {
    std::size_t gap = 0;    // the number of data lines above it
    std::string after;      // the shape of the writer's comment above it in its gap, if any
    std::string before;     // and of the one below it
    std::size_t offset = 0; // the writer's comments above it in its gap
    std::string text;
};

// The gap of the new text (the number of its data lines above) that takes a comment of the
// old gap k: the one above the data line that followed it, else the one below the data line
// it followed, else the nearest matched one. first and last bound the gaps between the
// matched data lines on either side, where the writer may have added records.
struct Gaps {
    std::size_t gap = 0, first = 0, last = 0;
};

Gaps new_gaps(const std::vector<int> &to, std::size_t k, std::size_t m) {
    const std::size_t n = to.size();
    std::optional<std::size_t> below, above;
    for (std::size_t j = std::min(k, n); j-- > 0 && !below;)
        if (to[j] >= 0)
            below = static_cast<std::size_t>(to[j]) + 1;
    for (std::size_t j = k; j < n && !above; ++j)
        if (to[j] >= 0)
            above = static_cast<std::size_t>(to[j]);
    Gaps g;
    g.first = below.value_or(0);
    g.last = above.value_or(m);
    if (k < n && to[k] >= 0)
        g.gap = g.last;
    else if (k > 0 && to[k - 1] >= 0)
        g.gap = g.first;
    else
        g.gap = above ? g.last : g.first;
    return g;
}

} // namespace

void Keep_Input_Lines(int unit) {
    input_lines.clear();
    if (rt::unit_record(unit).value_or(-1) != 0)
        return;
    std::string line;
    while (rt::read_record(unit, line) == 0)
        input_lines.push_back(line);
    rt::rewind_unit(unit);
}

void Forget_Input_Lines() {
    input_lines.clear();
}

bool Writer_Comment(std::string_view line) {
    return writer_shape(shape_of(line, true));
}

const std::vector<std::string> &Input_Lines() {
    return input_lines;
}

std::vector<std::string> &Kept_Input_Lines() {
    return input_lines;
}

namespace {

// The new text: the shapes of its comments and data lines, where each data line stands.
struct New_Text {
    std::set<std::string> own;
    std::vector<std::string> data;
    std::vector<std::size_t> at;
};

New_Text new_text(const std::vector<std::string> &written) {
    New_Text t;
    const std::vector<Kind> kinds = kinds_of(written);
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Kind k = kinds[i];
        if (k == Kind::Comment)
            t.own.insert(shape_of(written[i], true));
        else if (k == Kind::Data) {
            t.data.push_back(data_shape(written[i]));
            t.at.push_back(i);
        }
    }
    return t;
}

// The old text: the shapes and remarks of its data lines, and the user's comments.
struct Old_Text {
    std::vector<std::string> data, remarks;
    std::vector<User_Comment> users;
};

Old_Text old_text(const std::set<std::string> &own) {
    Old_Text t;
    std::string after;
    std::size_t offset = 0, open_from = 0; // the users' comments still without a "before"
    const std::vector<Kind> kinds = kinds_of(input_lines);
    for (std::size_t i = 0; i < input_lines.size(); ++i) {
        const std::string &line = input_lines[i];
        const Kind k = kinds[i];
        if (k == Kind::Data) {
            t.data.push_back(data_shape(line));
            const std::size_t r = i == 0 ? std::string::npos : remark_at(line);
            t.remarks.push_back(r == std::string::npos
                                    ? std::string()
                                    : std::string(lkrn_text::trim_right(line.substr(r))));
            after.clear();
            offset = 0;
            open_from = t.users.size();
        } else if (k == Kind::Comment) {
            const std::string shape = shape_of(line, true);
            if (own.count(shape) != 0 || writer_shape(shape)) {
                for (; open_from < t.users.size(); ++open_from)
                    t.users[open_from].before = shape;
                after = shape;
                ++offset;
            } else {
                t.users.push_back(
                    {t.data.size(), after, {}, offset, std::string(lkrn_text::trim_right(line))});
            }
        }
    }
    return t;
}

// A remark after the values goes back after the same fields, on a line that the writer gives
// no remark of its own (nor the title, which is written as it was read).
void put_remarks(std::vector<std::string> &lines, const Old_Text &old, const New_Text &now,
                 const std::vector<int> &to) {
    // The writer's own remarks ("!Number of refined parameters"), wherever it writes them now.
    std::set<std::string> own;
    for (const std::size_t at : now.at)
        if (const std::size_t r = at == 0 ? std::string::npos : remark_at(lines[at]);
            r != std::string::npos)
            own.insert(shape_of(lines[at].substr(r), true));
    // Only onto a line matched with a neighbour: a line of the same shape elsewhere (the end
    // marker of a table the file did not have) may be one the reader takes without a remark.
    const auto anchored = [&](std::size_t k) {
        const int j = to[k];
        return j >= 0 &&
               ((k > 0 && to[k - 1] == j - 1) || (k + 1 < to.size() && to[k + 1] == j + 1));
    };
    for (std::size_t k = 0; k < old.data.size(); ++k) {
        if (old.remarks[k].empty() || !anchored(k) ||
            own.count(shape_of(old.remarks[k], true)) != 0 ||
            writer_shape(shape_of(old.remarks[k], true)))
            continue;
        const std::size_t at = now.at[static_cast<std::size_t>(to[k])];
        std::string &line = lines[at];
        const std::string with = std::string(lkrn_text::trim_right(line)) + "  " + old.remarks[k];
        if (at != 0 && line.find('!') == std::string::npos &&
            with.size() <= lkrn_pcr_lines::Line_Length)
            line = with;
    }
}

// Where each user's comment goes: before written[pos], with its index in the old text's list.
// Beside the writer's comment it stood beside, else where it stood among them.
std::vector<std::pair<std::size_t, std::size_t>> places_of(const std::vector<std::string> &written,
                                                           const Old_Text &old, const New_Text &now,
                                                           const std::vector<int> &to) {
    const std::size_t m = now.data.size();
    const std::vector<Kind> kinds = kinds_of(written);
    const auto gap_start = [&](std::size_t gap) { return gap == 0 ? 0 : now.at[gap - 1] + 1; };
    const auto gap_end = [&](std::size_t gap) { return gap == m ? written.size() : now.at[gap]; };
    // The first comment of the shape in [from, to): the place after it or before it.
    const auto find = [&](std::size_t from, std::size_t to_, const std::string &shape,
                          bool after_it) -> std::optional<std::size_t> {
        if (!shape.empty())
            for (std::size_t i = from; i < to_; ++i)
                if (kinds[i] == Kind::Comment && shape_of(written[i], true) == shape)
                    return after_it ? i + 1 : i;
        return std::nullopt;
    };
    // The header of the multi-pattern layout is read line by line: the "NPATT" line must
    // follow the title's comments, which end at the first line without a "!", and the "W_PAT"
    // line follows it at once. A comment that would stand where the reader takes either goes
    // below the "W_PAT" line, where the job lines are read past comments.
    const bool npatt_header = m > 2 && written[now.at[1]].starts_with("NPATT");
    const auto header_safe = [&](std::size_t pos, const std::string &text) {
        const bool sharp = lkrn_text::trim_left(text).starts_with("#");
        if (npatt_header && pos <= now.at[2] && (pos > now.at[1] || sharp))
            return now.at[2] + 1;
        return pos;
    };
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t u = 0; u < old.users.size(); ++u) {
        const User_Comment &c = old.users[u];
        const Gaps g = new_gaps(to, c.gap, m);
        const std::size_t start = gap_start(g.gap), end = gap_end(g.gap);
        const std::size_t first = gap_start(g.first), last = gap_end(g.last);
        std::optional<std::size_t> pos = find(start, end, c.after, true);
        if (!pos)
            pos = find(start, end, c.before, false);
        if (!pos)
            pos = find(first, last, c.after, true);
        if (!pos)
            pos = find(first, last, c.before, false);
        // Between two data lines only below the title, whose comments the reader passes over,
        // or where it stood between the same two: elsewhere such a place may lie inside a
        // block the reader takes line by line (the coefficients of a background, after a
        // phase was deleted), and the comment goes before the next comment of the writer.
        const bool same_neighbours =
            c.gap > 0 && c.gap < to.size() && to[c.gap - 1] >= 0 && to[c.gap] == to[c.gap - 1] + 1;
        if (!pos && !same_neighbours && c.gap > 1) {
            pos = written.size();
            for (std::size_t i = start; i < written.size(); ++i)
                if (kinds[i] == Kind::Comment) {
                    pos = i;
                    break;
                }
        }
        places.emplace_back(
            header_safe(pos.value_or(start + std::min(c.offset, end - start)), c.text), u);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    return places;
}

} // namespace

std::vector<std::string> With_User_Comments(const std::vector<std::string> &written) {
    if (input_lines.empty())
        return written;
    const New_Text now = new_text(written);
    const Old_Text old = old_text(now.own);
    const bool remarks = std::any_of(old.remarks.begin(), old.remarks.end(),
                                     [](const std::string &r) { return !r.empty(); });
    if (old.users.empty() && !remarks)
        return written;

    const std::vector<int> to = match(old.data, now.data);
    std::vector<std::string> lines = written;
    put_remarks(lines, old, now, to);
    const auto places = places_of(written, old, now, to);
    std::vector<std::string> merged;
    merged.reserve(lines.size() + places.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        while (next < places.size() && places[next].first == i)
            merged.push_back(old.users[places[next++].second].text);
        if (i < lines.size())
            merged.push_back(lines[i]);
    }
    return merged;
}

} // namespace lkrn_pcr_comments
