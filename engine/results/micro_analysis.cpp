/*
 * Writes the micro-structural analysis of one phase in one pattern to a single unit. Opening the
 * file writes the header and clears the shared sums; each analysed reflection then adds to those
 * sums and counts, and closing turns them into averages with a spread. The unit and the sums serve
 * one phase and pattern at a time, so the open, analyse and close calls of two files must not be
 * interleaved. After the close the counts still decide whether the size and strain direction files
 * are written.
 */
#include "engine/results/micro_analysis.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/results/microstructure/size_strain_files.h"
#include "engine/results/resolution_limited.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_micro_analysis {

namespace {

namespace t = lkrn_engine_tables;
namespace rg = lkrn_run_globals;
namespace rt = lkrn_runtime;

// Shared by the header, the averages and the close, so these work on the file that the opening
// step attached to this unit.
constexpr int Mic_Unit = 29;

// Header rows 6 to 51, one or two texts to a line.
struct Header_Row {
    // The two texts are printed one directly after the other, so a blank wanted between them has
    // to be part of one of them.
    const char *first, *second;
};
// The order here is the order in the file. The last row names the columns of the reflection lines,
// so it has to stay last and keep its spacing in step with them.
constexpr Header_Row Header_Rows[] = {
    {"!  Micro-structural analysis based in the parameters used in the input control file PCR",
     ""}, // 6
    {"!  The values are given for each individual reflection in order to take into account",
     " eventual anisotropic broadening"}, // 7
    {"!  In some cases the comment \"<- Resolution limited\" appears, this means that the ",
     "reflection is not broadened"},                                                          // 8
    {"!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk", ""},   // 9
    {"!  If negative values for HG^2 or HL are calculated, the resolution may be wrong", ""}, // 10
    {"!   ", ""},                                                                             // 11
    {"!  A summary of Micro-structural model is given at the end of the file.", ""},          // 12
    {"!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
     ""}, // 13
    {"!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
     ""}, // 14
    {"!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
     ""},                                                                      // 15
    {"!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)", ""}, // 16
    {"!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
     ""}, // 17
    {"!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
     ""}, // 18
    {"!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
     ""},                                                                // 19
    {"!", ""},                                                           // 20
    {"!  An apparent size equal to 99999 means no size broadening", ""}, // 21
    {"!  The following items are output:", ""},                          // 22
    {"!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
     ""}, // 23
    {"!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
     ""}, // 24
    {"!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
     ""},            // 25
    {"!      ", ""}, // 26
    {"!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
     ""},                                                                   // 27
    {"!     For internal calculations we use beta_TCH  (see below)  ", ""}, // 28
    {"!      ", ""},                                                        // 29
    {"!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed",
     " pseudo-Voigt profile "}, // 30
    {"!      ", ""},            // 31
    {"!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
     ""},                                                 // 32
    {"!      ", ""},                                      // 33
    {"!      App-size (Angstroms) =  1/(Beta-size)", ""}, // 34
    {"!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
     ""},                                                                                      // 35
    {"!      ", ""},                                                                           // 36
    {"!      (Beta-size) is obtained from the size parameters contributing to the FWHM:", ""}, // 37
    {"!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)", ""},                          // 38
    {"!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ", ""},                 // 39
    {"!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
     ""},                                                                                  // 40
    {"!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ", ""}, // 41
    {"!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ", ""},             // 42
    {"!      ", ""},                                                                       // 43
    {"!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
     ""},                                                                     // 44
    {"!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))", ""}, // 45
    {"!      ", ""},                                                          // 46
    {"!      The standard deviations appearing in the global average apparent size and strain is",
     ""},                                                                                    // 47
    {"!      calculated using the different reciprocal lattice directions. ", ""},           // 48
    {"!      It is a measure of the degree of anisotropy, not of the estimated error!", ""}, // 49
    {"!      ", ""},                                                                         // 50
    {"!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo",
     "  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   "
     "Beta_TCH"}, // 51
};
// Rows 6 to 51 make 46. The five lines that the header function writes itself come before them, so
// adding or dropping a row means changing the numbering and this check together.
static_assert(std::size(Header_Rows) == 46);

// Decides which reflections are analysed at all; the averages at the close are narrower and ask
// for code 7.
bool analysed_code(int npr) {
    return npr == 7 || npr == 9 || npr == 10 || npr == 13;
}

// Reasons 1 and 3 are common to size and strain. The caller's text is the middle line and must
// bring its own number and indentation to line up with them.
void cannot_be_calculated(const char *head, const char *second_reason) {
    rt::write_unit(Mic_Unit, "(/,a)", {head});
    rt::write_unit(Mic_Unit, "(a)",
                   {"  Possible reasons: (1) The broadening of reflections is resolution limited"});
    rt::write_unit(Mic_Unit, "(a)", {second_reason});
    rt::write_unit(Mic_Unit, "(a)",
                   {"                    (3) The resolution function is not properly given"});
}

// Mean and spread over directions.
void average(double sum, double squares, int n, float &mean, float &spread) {
    const double m = sum / n;
    mean = static_cast<float>(m);
    // For equal values rounding can leave a tiny negative difference, and its square root would be
    // NaN; fabs prevents that.
    spread = static_cast<float>(std::sqrt(std::fabs(squares / n - m * m)));
}

} // namespace

// Takes the phase first, unlike the other functions here, which take the pattern first. Both are
// plain integers, so a swapped call still compiles.
void Write_Mic_Header(int phase, int pattern) {
    const int uni = t::Uni(pattern);
    if (uni == 1) {
        rt::write_unit(Mic_Unit, "(a)",
                       {"!   Microstructural analysis not available at present for T.O.F."});
        // A time-of-flight file holds this notice in place of the whole block, column titles
        // included.
        return;
    }
    if (uni != 0)
        return;
    rt::write_unit(Mic_Unit, "(a)",
                   {"!  MICRO-STRUCTURAL ANALYSIS FROM KESTRAND (still under development!)"});
    rt::write_unit(Mic_Unit, "(a)", {"!  " + std::string(66, '=')});
    // The group in the format repeats for the two pairs of text and number; the phase name is
    // fitted to its 30-character field.
    rt::write_unit(Mic_Unit, "(2(a,i3),1x,a30)",
                   {"!  Pattern No:", pattern, " Phase No: ", phase,
                    lkrn_text::fit(t::Phase_Header(phase).Name, 30)});
    rt::write_unit(Mic_Unit, "(a,a)",
                   {"!  Code of PCR-file: ", lkrn_text::fit(rg::Run_File_Names[0], 512)});
    rt::write_unit(Mic_Unit, "(a,a)",
                   {"!  Date and Time   : ", lkrn_text::fit(lkrn_front_end::Run_Date_Line,
                                                            lkrn_front_end::Run_Date_Line_Length)});
    for (const Header_Row &r : Header_Rows)
        rt::write_unit(Mic_Unit, "(a,a)", {r.first, r.second});
}

void Open_Mic_File(int pattern, int phase) {
    // Flag and message are shared by the run. Without this reset an error left by an earlier open
    // would be taken for a failure of this one and stop the run.
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(24, pattern, phase);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
    // Follows the error test, because it writes to the unit that has just been opened.
    Write_Mic_Header(phase, pattern);
    // Clears counts as well as sums; anything left from the previous phase would enter this
    // phase's averages and could trigger its direction files.
    Mic_Sums = {};
}

void Analyse_Reflection(int pattern, int phase, int reflection, float icalc, float iobs) {
    if (!analysed_code(t::Phase_Pattern(phase, pattern).Npr))
        return;
    auto &m = Mic_Sums;
    // Both start at 0, so a reflection counts unless the call sets a flag to 1. Size and strain
    // are counted apart, since a reflection may give one without the other.
    int no_size = 0, no_strain = 0;
    // The two plain sums go before the two sums of squares, which is not the order of the fields
    // in the struct. All four are doubles, so a mix-up would compile and spoil the averages
    // silently.
    lkrn_resolution_limited::Resolution_Limited(pattern, reflection, icalc, iobs, m.size_sum,
                                                m.strain_sum, m.size_square_sum,
                                                m.strain_square_sum, no_size, no_strain);
    if (no_size != 1)
        ++m.size_count;
    if (no_strain != 1)
        ++m.strain_count;
}

void Close_Mic_File(int pattern, int phase) {
    const auto &m = Mic_Sums;
    // Only constant-wavelength reflections add to the sums, so only their
    // patterns get averages; the counts still decide the direction files.
    if (t::Phase_Pattern(phase, pattern).Npr == 7 && t::Uni(pattern) == 0) {
        // Shared by both averages; each call to average sets the two values before they are
        // printed.
        float mean = 0.0f, spread = 0.0f;
        // A count of zero would divide by zero, so the file then lists possible reasons in place
        // of a number.
        if (m.size_count >= 1) {
            average(m.size_sum, m.size_square_sum, m.size_count, mean, spread);
            rt::write_unit(Mic_Unit, "(/,2(a,f9.2),a)",
                           {"  Average apparent size   and standard deviation (anisotropy): ", mean,
                            " (", spread, ")"});
        } else {
            cannot_be_calculated(
                "  Average apparent size cannot be calculated (no size broadening)! ",
                "                    (2) No size parameter has been refined");
        }
        // Tested apart from the size: a phase can have an average size and no strain, or the
        // reverse.
        if (m.strain_count >= 1) {
            average(m.strain_sum, m.strain_square_sum, m.strain_count, mean, spread);
            rt::write_unit(Mic_Unit, "(2(a,f9.4),a)",
                           {"  Average maximum strain and standard deviation (anisotropy): ", mean,
                            " (", spread, ")"});
        } else {
            cannot_be_calculated("  Average apparent strain cannot be calculated! ",
                                 "                    (2) No strain parameter has been refined");
        }
    }
    // Comes before the test that may return, so the unit is released for the next phase on either
    // path.
    rt::flush_unit(Mic_Unit);
    rt::close_unit(Mic_Unit);
    // Direction files belong to phases whose Jvi is 5 or -5; for the others the work ends with the
    // closed file.
    if (std::abs(t::Phase_Header(phase).Jvi) != 5)
        return;
    int ph = phase, p = pattern;
    // These tests sit outside the averages block, so a phase with code 9, 10 or 13 can get
    // direction files although no averages were printed for it.
    if (m.size_count > 0)
        lkrn_size_strain_files::Write_Size_File(ph, p);
    if (m.strain_count > 0)
        lkrn_size_strain_files::Write_Strain_File(ph, p);
}

} // namespace lkrn_micro_analysis
