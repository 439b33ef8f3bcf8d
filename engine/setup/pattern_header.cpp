// The first blocks of the set-up report: the data files, the title and the
// conditions of each pattern.
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/setup/numerical_profile.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_run_setup {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

namespace {

// Turns the control values of one pattern at a time into report text, and settles a few run values
// on the way. Pattern_Conditions_Header drives the helpers above it: it loads the profile and
// correction inputs, then writes the job, geometry, weighting, background and profile lines in
// that order, leaving early for single-crystal or integrated-intensity work. Some helpers also
// change shared state, such as the X-ray flag, Ppl and the axial-divergence tables, so dropping a
// text line's routine can alter the run. Patterns count from 1, while most of the tables count
// from 0.
std::size_t idx(int p) {
    // p must be at least 1: pattern 1 gives element 0, but 0 would wrap round to the largest
    // size_t value.
    return static_cast<std::size_t>(p - 1);
}

void job_lines(int p) {
    const std::size_t q = idx(p);
    const int job = t::Job[q];
    // Cry holds for the whole run and the flag for one pattern; either is enough to select the
    // integrated-intensity wording for jobs 0 and 1.
    const bool integrated = t::Cry != 0 || g::Integrated_Intensity_Pattern[q];
    // The absolute value lets a job and its negative share a heading, and the sign then adds a
    // line: job -1 prints the neutron heading followed by the time-of-flight line.
    switch (std::abs(job)) {
    case 0:
        both(integrated ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or "
                          "Monochromatic)"
                        : " => Global Refinement of X-ray powder diffraction data");
        // Must be set before Pattern_Conditions_Header tests it, because the geometry line is
        // printed only for patterns marked as X-ray.
        lkrn_setup_tables::Xray_Pattern[q] = true;
        if (t::Uni[q] == 2)
            both(" => Energy Dispersive X-ray data");
        break;
    case 1:
        both(integrated ? " => Refinement/Calculation of Neutron integrated intensity(Laue or "
                          "monochromatic) data or Flipping Ratios"
                        : " => Global Refinement of neutron powder data ");
        if (job < 0)
            both(" => Neutron Time-Of-Flight data");
        break;
    case 4:
        both(t::Cry != 0
                 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                 : " => Global Refinement of Electron diffraction data ");
        if (job < 0)
            both(" => Calculation of Electron Diffraction structure factors");
        break;
    // Jobs 2 and 3 print nothing here; the caller writes their pattern-calculation lines once it
    // knows that Cry is 0.
    default:
        break;
    }
}

void geometry_line(int ilo) {
    switch (ilo) {
    case 0:
        both("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)");
        break;
    case -1:
        both("    Lorentz-Polarisation not applied: profile LP-corrected");
        break;
    case 1:
        both("    Flat plate with PSD");
        break;
    case 2:
        both("    Transmission Geometry (Flat Sample)");
        break;
    case -2:
        both("    Debye-Scherrer Geometry (X-rays)");
        break;
    case 3:
        both("    Synchrotron Debye-Scherrer Geometry");
        break;
    default:
        break;
    }
}

// Looks at the pattern's own flag alone, since the caller has already returned when Cry is not 0.
void weighting_lines(int p) {
    const std::size_t q = idx(p);
    const bool integrated = g::Integrated_Intensity_Pattern[q];
    // Elements 0 to 5 are the coefficients a to f of the formulas printed below.
    const auto &w = lkrn_work_arrays::Reflection_Arrays.WGHT(q).coefficients;
    switch (t::Iwg[q]) {
    case 1:
        out7(integrated
                 ? " => Same weights for all reflections will be applied, using average variance"
                 : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
        break;
    case 2:
        out7(integrated ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                        : " => Unit weights will be applied");
        break;
    case 3:
        if (integrated) {
            out7(" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + "
                 "e*sin(theta)/Lambda ]");
            out7("    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
            out7("    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
            out7("    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
            out7("");
            out7("    User=gigen weighting coefficients:   a        b        c        d        e "
                 "       f");
            fmt7("(a,6f9.4)",
                 {"    WGHT                            ", w[0], w[1], w[2], w[3], w[4], w[5]});
        } else {
            out7(" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
            out7("    with P = f*max(0,yobs)+(1-f)*ycal");
            out7("");
            out7("    User=gigen weighting coefficients:   a        b        d        f");
            // The powder formula has no c or e term, so elements 2 and 4 are left out and the four
            // values match the headings a, b, d and f.
            fmt7("(a,4f9.4)", {"    WGHT                            ", w[0], w[1], w[3], w[5]});
        }
        break;
    default:
        out7(" => Conventional weights: w=1.0/Variance(yobs)");
        break;
    }
}

void background_kind_line(int p) {
    // The sign matters as much as the size: -4 means a cosine Fourier series, while 4 means linear
    // interpolation between 4 points.
    const int nba = Nba_Written(p);
    switch (nba) {
    case 0:
        out7(" => Background refined by polynomial function");
        return;
    case 1:
        out7(" => Background read from file");
        return;
    case -1:
        out7(" => Background refined by Debye-like and Polynomial functions");
        return;
    case -2:
        out7(" => Background adjusted by Fourier filtering ");
        // More than a report line: Fourier filtering overwrites the pattern's Ppl with 2, whatever
        // it held before.
        t::Ppl[idx(p)] = 2;
        return;
    case -3:
        out7(" => Background adjusted by 12-terms polynomial function ");
        return;
    case -4:
        out7(" => Background adjusted by 12/18-terms cosine Fourier series ");
        return;
    case -5:
        out7(" => Background adjusted by 24-terms Chebychev polynomials ");
        return;
    default:
        break;
    }
    // Only values of 2 or more and of -6 or less get here, and their size is the number of points:
    // 12 reports linear interpolation between 12 points, -12 cubic splines between 12.
    const int n = std::abs(nba);
    if (nba <= -6)
        fmt7("(a,i4,a)",
             {" => Background interpolated by cubic splines between the ", n, " points given"});
    else
        fmt7("(a,i4,a)", {" => Background linearly interpolated between the ", n, " points given"});
}

// Credit lines of the axial-divergence asymmetry; the wording is ours.
void axial_divergence_lines() {
    out7("    This function is convoluted with asymmetry due to axial ");
    out7("    divergence as formulated by: ");
    out7("    the published model of axial-divergence peak asymmetry");
    out7("    and using the method of:");
    out7("    numerical integration over the Debye-Scherrer cone");
    out7("    The implementation follows a published peak-profile routine");
    out7("    (references in the program documentation)");
    // Profiles 7 and 12 both come through here, so this also prepares the tables for them; the
    // flag avoids repeating the work for a later pattern once they are ready.
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
}

void pseudo_voigt_lines() {
    out7(" => Pseudo-Voigt function (ETA variable)");
    out7("                 X-parameter correspond to: ETA=ETA0+X*2theta");
    out7("                       pV(x)= ETA*L(x)+(1-ETA)*G(x)");
}

// A profile number without a case adds no description; the caller has already printed the number
// itself.
void profile_lines(int p) {
    const std::size_t q = idx(p);
    switch (t::Npr[q]) {
    case 4:
        out7(" => Tripled pseudo-Voigt function (ETA unique)");
        out7("      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ");
        out7("          D = Shp1*tan(theta)      ");
        out7("      pV(x) = ETA*L(x)+(1-ETA)*G(x)");
        break;
    case 5:
        pseudo_voigt_lines();
        break;
    case 6:
        out7(" => Normalized Pearson VII (m exponent variable)");
        out7("                 X and Y parameters correspond to:");
        out7("                m=m0+100*X/2theta+10000*Y/2theta**2 ");
        break;
    case 7:
        // Unit 1 is the time-of-flight abscissa, the same code the caller reports as microseconds.
        if (t::Uni[q] == 1) {
            out7(" => T-C-H Pseudo-Voigt function for Time-of-flight");
            out7("    This function is supposedly appropriate for pulse-shaping TOF machines ");
        } else {
            out7(" => T-C-H Pseudo-Voigt function ");
        }
        axial_divergence_lines();
        break;
    case 8:
        out7(" => Numerical profile provided by user in file GLOBAL.SHP");
        break;
    case 9:
    case 10:
        out7(" => T.O.F Profile Function #1 ");
        out7("    Decay double Exponential convoluted with pseudo-Voigt:");
        out7("    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ");
        out7("                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  ");
        break;
    case 11:
        out7(" => Split pseudo-Voigt function ");
        out7("    For x<=0 eta and FWHM (H) are different than for x>0");
        out7("     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)");
        out7("     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)");
        out7("   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}");
        out7("   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)");
        break;
    case 12:
        pseudo_voigt_lines();
        axial_divergence_lines();
        break;
    case 13:
        out7(" => T.O.F Profile Function #3 ");
        out7("    Ikeda-Carpenter function convoluted with pseudo-Voigt:");
        out7("    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  ");
        break;
    default:
        break;
    }
}

} // namespace

// Only trailing blanks go, so "COMM Quartz  " gives " Quartz" with its leading blank. The match is
// case-sensitive and must start at the first character; a title shorter than four characters is
// handled, as substr stops at its end.
std::string Title_Text() {
    std::string_view title = t::Title;
    if (title.substr(0, 4) == "COMM")
        title.remove_prefix(4);
    return std::string(lkrn_text::trim_right(title));
}

int Nba_Written(int p) {
    const std::size_t q = idx(p);
    // The size is taken first, so the result depends on Background_Sign alone and not on the sign
    // Nba holds at the moment. Zero stays zero either way.
    const int n = std::abs(t::Nba[q]);
    return t::Background_Sign[q] < 0 ? -n : n;
}

void Write_Data_File_Lines() {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        const std::size_t q = idx(p);
        std::string text = " => DAT file code: ";
        // The file names are indexed by p itself, unlike the extension and the weight, which use
        // the zero-based q.
        text += lkrn_text::trim(g::Run_File_Names[static_cast<std::size_t>(p)]);
        if (!lkrn_text::trim(g::Data_File_Extension[q]).empty())
            text += lkrn_text::trim(g::Data_File_Extension[q]);
        std::string line = lkrn_text::fit(text, 132);
        const std::string rel =
            rt::write_fmt("(a,f7.4)", {" -> Relative contribution:", t::W_PAT[q]});
        // The contribution is laid over the line from column 40: 26 characters of label and 7 of
        // number fill columns 40 to 72. The heading takes 19 characters, so 20 remain for name and
        // extension before they are overwritten. The line is fitted to 132 first because replace
        // throws if its start lies past the end.
        line.replace(39, rel.size(), rel);
        line.resize(132, ' ');
        both(line);
    }
}

// Goes to the summary only; the listing gets its title inside each powder or integrated pattern's
// conditions.
void Write_Summary_Title() {
    out8(" => Title:" + Title_Text());
}

void Pattern_Conditions_Header(int p) {
    const std::size_t q = idx(p);
    // Both loads run before the heading, so a record they write would appear above it.
    Load_Numerical_Profile(p);
    if (t::Cor[q] != 0)
        Read_Correction_File(p);
    const int nba = Nba_Written(p);
    // Uses the signed value, so -3 marks a background file while 3, meaning three points to
    // interpolate, does not.
    lkrn_setup_tables::Background_File[q] = nba == 1 || nba == -2 || nba == -3;

    both("");
    const std::string head =
        rt::write_fmt("(a,i3)", {" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p});
    both(head);
    both("");
    job_lines(p);
    if (t::Cor[q] != 0)
        both(" => Intensities corrections in file *.cor");
    // With Cry set, the report of this pattern ends here; the units, job check, title, counts and
    // weights below belong to runs with Cry 0.
    if (t::Cry != 0)
        return;
    const int job = t::Job[q];
    if (job == 2) {
        // Job 2 is marked here, since job_lines marks only job 0, and it must come before the
        // geometry test that follows.
        lkrn_setup_tables::Xray_Pattern[q] = true;
        out7(" => Pattern calculation, X-ray");
    }
    if (lkrn_setup_tables::Xray_Pattern[q])
        geometry_line(t::Ilo[q]);
    switch (t::Uni[q]) {
    case 1:
        both(" => Abcisa variable is T.O.F. in microsecs");
        break;
    case 2:
        both(" => Abcisa variable is Energy in Kev");
        break;
    case 3:
        both(" => Abcisa variable is Q in recipr. Angstr");
        break;
    case 4:
        both(" => Abcisa variable is S in recipr. Angstr");
        break;
    default:
        break;
    }
    if (std::abs(job) == 3)
        out7(" => Pattern calculation, Neutrons");
    // A job such as 5 or -5 ends the run here, after its heading has been written.
    if (std::abs(job) > 4)
        lkrn_front_end::Stop_Warning(" Invalid JOBTYP ", 1);
    out7(" => Title:" + Title_Text());
    out7("");
    fmt7("(a,i4)", {" => Number of phases: ", t::Nph});
    fmt7("(a,i4)", {" => Number of excluded regions: ", t::Nex[q]});
    // The sign of Nsc is not part of the count: -2 is reported as 2.
    fmt7("(a,i4)", {" => Number of scattering factors supplied: ", std::abs(t::Nsc[q])});
    switch (t::Nor[q]) {
    case 1:
        out7(" => March-Dollase model for preferred orientation");
        break;
    case 2:
        out7(" => Multi-axial March-Dollase model for preferred orientation");
        break;
    case 3:
        out7(" => Multi-axial March-Dollase-Wright model for preferred orientation");
        break;
    default:
        break;
    }
    weighting_lines(p);
    // Returning here also skips the Ppl change and the axial-divergence table preparation, which
    // happen only inside the background and profile routines.
    if (g::Integrated_Intensity_Pattern[q])
        return;
    out7(" => Asymmetry correction as in the low-angle peak-asymmetry model of the profile");
    background_kind_line(p);
    const std::string sel = rt::write_fmt(
        "(a,i4,a)", {" => The ", t::Npr[q], "th default profile function was selected"});
    both(sel);
    profile_lines(p);
}

} // namespace lkrn_run_setup
