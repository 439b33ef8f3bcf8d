// The run options report: restraints, output options, data formats,
// wavelengths, cycle control, background points, excluded regions and the
// scattering factors; and the run summary (.rpa) and symmetry (.sym) files.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_files/scattering_species.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_run_setup {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

namespace {

// Runtime unit numbers of the two optional files. Every record written to them in this code goes
// through these constants, after Open_Run_Summary_Files has opened the files.
constexpr int Rpa_Unit = 2;
constexpr int Sym_Unit = 3;

// Patterns count from 1 and the tables from 0. A p of 0 would wrap to the largest size_t, so
// callers start their loops at 1.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}
int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}
// Patterns of integrated intensities have no measured profile, so the reports on data format,
// background and excluded regions pass over them.
bool profile_pattern(int p) {
    return !g::Integrated_Intensity_Pattern[idx(p)];
}

// The data-format line of Ins; the instrument names are ours.
std::string_view format_line(int ins) {
    // The views point at string literals and stay valid after the return. A negative code has a
    // line only for -4 and -11, which share those of 4 and 11; any other unlisted code gives an
    // empty view, which Write_Output_Options tests to report an invalid instrument parameter.
    switch (ins) {
    case 0:
        return " => Data supplied in free format for pattern:";
    case 1:
        return " => Data in two-axis layout 1 (fixed columns) format for pattern:";
    case 2:
        return " => Data in two-axis layout 2, Step=0.2 in 2theta format for pattern:";
    case 3:
        return " => Data in two-axis layout 3 (counts and monitor) format for pattern:";
    case 4:
    case -4:
        return " => Data in synchrotron layout (several blocks) format for pattern:";
    case 5:
        return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
    case 6:
        return " => Data in two-axis layout 6 (summed detector banks) format for pattern:";
    case 7:
        return " => Data in two-axis layout 7 (multidetector) format for pattern:";
    case 8:
        return " => Data in two-axis layout 8 (two blocks) format for pattern:";
    case 9:
        return " => UXD data from Socabim Eva-2 Software for pattern:";
    case 10:
        return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
    case 11:
    case -11:
        return " => Variable time data collection (format as LHPM) for pattern:";
    case 12:
        return " => Data read from GSAS file for pattern:";
    default:
        return {};
    }
}

// Reached from Write_Output_Options for patterns with Uni of 0 or less. Patterns with a positive
// Uni get just the number of their absorption correction instead of this block.
void wavelength_block(int p) {
    const std::size_t q = idx(p);
    const std::string w =
        rt::write_fmt("(a,2f8.5)", {" => Wavelengths: ", t::Lambda[q][0], t::Lambda[q][1]});
    both(w);
    fmt7("(a,f8.4)", {" => Alpha2/Alpha1 ratio: ", t::Lambda_Weight[q][1]});
    if (t::Second_Wavelength_Flag[q] != 0)
        out7(" => Different U,V,W parameters for Lambda(2) will be read");
    both(rt::write_fmt("(a,f8.4)", {" => Cos(Monochromator angle)= ", t::Cthm[q]}));
    // The test is on 4 alone: a pattern with Ins = -4 shares the data-format line but gets no
    // polarization line.
    if (t::Ins[q] == 4)
        both(rt::write_fmt("(a,f8.4)", {" => Polarization= ", t::Rpolarz[q]}));
    fmt7("(a,f8.3,a)",
         {" => Asymmetry correction for angles lower than ", t::AsyLim[q], " degrees"});
    both(rt::write_fmt("(a,2f8.4)",
                       {" => Absorption correction (AC), muR-eff = ", t::MuR[q][0], t::MuR[q][1]}));
    // The correction is named only when the first muR is above a small threshold, so a zero value
    // left with rounding noise names none. Codes other than 1, 2 and 4 add no line even then.
    if (t::MuR[q][0] > 1.0E-6f) {
        switch (t::Iabscor[q]) {
        case 1:
            both(" => AC : Transmission geometry (STOE)");
            break;
        case 2:
            both(" => AC : Cylinder Debye-Scherrer (Hewat formula)");
            break;
        case 4:
            both(" => AC : Cylinder Debye-Scherrer (interpolated absorption formula)");
            break;
        default:
            break;
        }
    }
}

// Drops the blanks that the closing 3x or 2x of a format and short fields can leave at the end of
// a record.
std::string rpa_line(std::string_view fmt, const rt::OutList &items) {
    return std::string(lkrn_text::trim_right(rt::write_fmt(fmt, items)));
}

} // namespace

void Write_Linear_Restraints() {
    // The count is capped to the table size before use, so the number printed in the heading is
    // the number of restraints listed.
    const int nli = std::min(t::NLI, t::Max_Linear_Restraints);
    if (nli <= 0)
        return;
    out7("");
    out7(" ==>  GLOBAL LINEAR RESTRAINTS");
    out7("");
    out7(rt::write_fmt("(a,i2,a)",
                       {" =>  A set of ", nli, " linear restraints have been provided:"}));
    for (int s = 0; s < nli; ++s) {
        const auto &lr = t::Linear_Restraint_Table[static_cast<std::size_t>(s)];
        const int n = std::clamp(lr.LR_N_Coeff, 0, t::Max_Linear_Terms);
        out7(rt::write_fmt("(a,a,a,i3,a)", {"    Restraint named: ", lr.LR_Identifier, " with ", n,
                                            " coefficients"}));
        std::string terms;
        // Each term takes 21 characters and ends in a plus sign, which the step after the loop
        // turns into the arrow. Coefficients 1 and -1 on parameters 3 and 5 give "1.0000 * Par(
        // 3) + -1.0000 * Par(  5) ->", followed by the value and its sigma.
        for (int j = 0; j < n; ++j)
            terms +=
                rt::write_fmt("(f8.4,a,i3,a)", {lr.LR_Coeff[static_cast<std::size_t>(j)], " * Par(",
                                                lr.LR_Param[static_cast<std::size_t>(j)], ") +"});
        // The text is held to 256 characters, room for twelve whole terms of 21.
        terms = std::string(lkrn_text::trim_right(terms.substr(0, 256)));
        // A restraint without coefficients leaves an empty text; size() - 1 would then wrap and
        // replace would throw.
        if (!terms.empty())
            terms.replace(terms.size() - 1, 1, "->");
        out7(terms + rt::write_fmt("(f10.5,a,f10.5)", {lr.LR_Value, "+/-", lr.LR_Sigma}));
    }
}

// Each file is opened and checked before anything is written to it, and a failure on the first is
// handled before the second is tried. The symmetry file gets its title only for Sym = 1; a larger
// value opens it without one.
void Open_Run_Summary_Files() {
    if (t::Sym > 0) {
        lkrn_front_end::Open_Run_Files(3, 1, 1);
        Stop_On_Open_Error();
    }
    if (t::Rpa > 0) {
        lkrn_front_end::Open_Run_Files(4, 1, 1);
        Stop_On_Open_Error();
    }
    out7(" ==> INPUT/OUTPUT OPTIONS:");
    if (t::Sym == 1)
        Write_Symmetry_Title();
    if (t::Rpa > 0)
        Write_Rpa_Header();
}

void Write_Symmetry_Title() {
    rt::write_record(Sym_Unit, " " + Title_Text());
}

// Writes the head of the summary as REM records naming columns, followed by tagged rows of values.
// The values must stay in the order of the names in the REM record above them, since nothing else
// ties the two together. Options are written as they stand at the call; Write_Output_Options may
// still set Ls3 to 0.
void Write_Rpa_Header() {
    const int n = npatt();
    auto w = [](const std::string &s) { rt::write_record(Rpa_Unit, s); };
    w("TITL " + Title_Text());
    // Entry 0 of the file names is the control file and entry p the data file of pattern p, which
    // is why the loop below indexes with p and not with idx(p).
    w("FILES => PCR-file : " + std::string(lkrn_text::trim(g::Run_File_Names[0])));
    {
        // Codes 1-3 in fields of 54, 512, 512; each further line four codes in
        // fields of 512, 54, 512, 512 (an A field keeps the leftmost characters).
        std::string line = "FILES => DAT-files: ";
        int field = 0;
        for (int p = 1; p <= n; ++p) {
            const std::string code = lkrn_text::fit(g::Run_File_Names[std::size_t(p)], 512);
            // New lines start at patterns 4, 8, 12 and so on. With five patterns the first record
            // holds codes 1 to 3, and the second holds code 4 in 512 characters and code 5 in 54.
            if (p > 3 && (p - 4) % 4 == 0) {
                w(std::string(lkrn_text::trim_right(line)));
                line.clear();
                field = 0;
            }
            // On the first line the short field is pattern 1; on later lines it is the second
            // field, as for patterns 5 and 9. The reset of field at each break keeps this position
            // right.
            const bool short_field = p <= 3 ? p == 1 : field == 1;
            line += short_field ? code.substr(0, 54) : code;
            ++field;
        }
        // The loop writes a line only when the next one begins, so the last line, full or not, is
        // written here.
        w(std::string(lkrn_text::trim_right(line)));
    }
    w("DATE & TIME " + lkrn_text::fit(lkrn_front_end::Run_Date_Line, 70));
    w("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
    // The tag GLB1 is used twice: once for this run-wide row and then for a row per pattern with
    // other columns. A reader has to go by the REM record before the row, not by the tag alone.
    w(rpa_line("(a,5(i5,3x))", {"GLB1 ", t::Nph, t::Dum, t::Ias, t::Nre, t::Cry}));
    w("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        w(rpa_line("(a,6(i5,3x))",
                   {"GLB1 ", t::Job[q], t::Npr[q], t::Nba[q], t::Nex[q], t::Nsc[q], t::Nor[q]}));
    }
    w("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        w(rpa_line("(a,6(i5,3x))",
                   {"GLB2 ", t::Iwg[q], t::Ilo[q], t::Res[q], t::Ste[q], t::Uni[q], t::Cor[q]}));
    }
    w("REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        // Mat, Pcr and NLI belong to the whole run and are repeated in the row of every pattern;
        // the other seven values are the pattern's own.
        w(rpa_line("(a,10(i4,2x))", {"OUT1 ", t::Ipr[q], t::Ppl[q], t::Ioc[q], t::Mat, t::Pcr,
                                     t::Ls1[q], t::Ls2[q], t::Ls3[q], t::NLI, t::Prf[q]}));
    }
    w("REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        w(rpa_line("(a,7(i4,2x))",
                   {"OUT2 ", t::Ins[q], t::Rpa, t::Sym, t::Hkl[q], t::Fou[q], t::Sho, t::Ana[q]}));
    }
    w("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
    // From here the options above are written again in narrower groups: run-wide ones once, then
    // the rows of each pattern. OUT1 and OUT2 thus occur with two different sets of columns.
    w(rpa_line("(a,6(i4,2x))", {"OUT1 ", t::Mat, t::Pcr, t::NLI, t::Rpa, t::Sym, t::Sho}));
    w("REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        w(rpa_line("(a,6(i4,2x))",
                   {"OUT2 ", t::Ipr[q], t::Ppl[q], t::Ioc[q], t::Ls1[q], t::Ls2[q], t::Ls3[q]}));
    }
    w("REM  PL_PRF INSTR  JLKH JFOU  IANALY");
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        w(rpa_line("(a,5(i4,2x))",
                   {"OUT3 ", t::Prf[q], t::Ins[q], t::Hkl[q], t::Fou[q], t::Ana[q]}));
    }
}

// Lists the options in three parts: output choices per pattern, choices of the whole run, then
// data format and corrections per pattern. The first and last parts need Cry = 0 and leave out
// integrated-intensity patterns. Besides listing, it can change Ls3.
void Write_Output_Options() {
    const int n = npatt();
    if (t::Cry == 0) {
        for (int p = 1; p <= n; ++p) {
            if (!profile_pattern(p))
                continue;
            const std::size_t q = idx(p);
            if (t::Ipr[q] != 0)
                out7(" => Output Obs and Calc intensities on last cycle");
            if (t::Ppl[q] == 1)
                out7(" => Generate line printer plot");
            else if (t::Ppl[q] == 2)
                out7(" => Generate bacground file *.bac");
            else if (t::Ppl[q] == 3)
                out7(" => Difference curve in file *.bac ");
            if (t::Prf[q] != 0)
                out7(" => Generate file *.PRF for plot");
            if (t::Ioc[q] != 0)
                out7(" => Output Integrated Intensities");
            if (t::Ls1[q] != 0)
                out7(" => Print reflection list");
        }
    }
    // The matrix is announced only from two refined parameters up, as a single one has nothing to
    // correlate with. Refined_Parameter_Count must therefore be set before this call.
    if (t::Mat != 0 && g::Refined_Parameter_Count > 1)
        out7(" => Output Correlation Matrix");
    if (t::Pcr != 0)
        out7(" => Generate new input file *.PCR");
    if (t::Cry != 0)
        return;
    for (int p = 1; p <= n; ++p) {
        if (!profile_pattern(p))
            continue;
        const std::size_t q = idx(p);
        both("");
        const std::string_view line = format_line(t::Ins[q]);
        // An unknown instrument code is reported and the routine carries on with the pattern's
        // other lines; the run is not stopped here.
        if (line.empty())
            fmt8("(a,i3)", {" => Invalid instr parameter for pattern:", p});
        else
            both(rt::write_fmt("(a,i3)", {line, p}));
        // This changes the option itself, not just the listing: in a run with one phase, code that
        // reads Ls3 later finds 0 even if the input asked for a merged list.
        if (t::Nph == 1)
            t::Ls3[q] = 0;
        if (t::Ls3[q] != 0)
            out7(" => Print merged reflection list");
        if (t::Ls2[q] == 1)
            out7(" => Print corrected data");
        else if (t::Ls2[q] == 4)
            out7(" => Plot pattern at each cycle");
        if (t::Ana[q] == 1)
            out8(" => Analysis of refinement at the end");
        if (t::Uni[q] <= 0)
            wavelength_block(p);
        else
            both(rt::write_fmt("(a,i2)", {" => Absorption correction type:", t::Iabscor[q]}));
        both(rt::write_fmt("(a,f8.2)", {" => Base of peaks: 2.0*HW*", t::Wdt[q]}));
    }
}

// Settles the number of cycles first, then prints it with the relaxation factors and the
// convergence limit, so the listing shows the number in force and not the one read.
void Cycle_Control() {
    const int n = npatt();
    // One calculated pattern is enough to bring the whole run down to a single cycle, even if the
    // others are refined. Cry of 2 or more does the same.
    for (int p = 1; p <= n; ++p)
        if (Pattern_Calculation(p) || t::Cry >= 2)
            t::NCY = 1;
    out7("");
    fmt7("(a,i4)", {" => Number of cycles: ", t::NCY});
    if (t::Cry == 0) {
        fmt7("(a,f5.2)", {" => Relaxation factors ==>    for coordinates: ", t::R_at});
        fmt7("(a,f5.2)", {" => for anisotropic temperature factors: ", t::R_an});
        fmt7("(a,f5.2)", {" => for halfwidth/strain/size parameters: ", t::R_pr});
        fmt7("(a,f5.2)", {" => for lattice constants and propagation vectors: ", t::R_gl});
    } else {
        fmt7("(a,f5.2)", {" => Relaxation factors ==>    for coordinates: ", t::R_at});
        fmt7("(a,f5.2)", {" => for anisotropic temperature factors: ", t::R_an});
    }
    // Runs with Cry of 2 or more, or -2 or less, print no convergence limit.
    if (std::abs(t::Cry) < 2)
        fmt7("(a,f6.1)", {" => EPS-value for convergence: ", t::Eps});
    for (int p = 1; p <= n; ++p) {
        if (!profile_pattern(p))
            continue;
        const std::size_t q = idx(p);
        const int ilo = t::Ilo[q];
        // The low-angle scaling is announced only when three things hold together: a positive
        // limit angle, Ilo equal to 0, 3 or -1, and an X-ray pattern.
        if (t::Sent0[q] > 0.0f && (ilo == 0 || ilo == 3 || ilo == -1) &&
            lkrn_setup_tables::Xray_Pattern[q])
            fmt7("(a,f8.2)",
                 {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=",
                  t::Sent0[q]});
    }
}

// Per pattern, lists the background points, fixes those that lie in excluded regions and lists the
// regions. The points are printed before the fixing, so their third column shows the codes as they
// were, and the messages that follow tell which became 0.
void Background_Points_And_Regions() {
    if (t::Cry != 0)
        return;
    const int n = npatt();
    for (int p = 1; p <= n; ++p) {
        if (!profile_pattern(p))
            continue;
        const std::size_t q = idx(p);
        const int nba = t::Nba[q];
        // Nba may exceed the table, so the loops run over the capped count. The tests on nba
        // itself still use the number given: below 6 no table is printed.
        const int points = std::min(nba, t::Max_Background_Points);
        if (nba >= 6 && !lkrn_setup_tables::Background_File[q]) {
            out7(" => Background ==> ");
            out7("    Position   Intensity");
            // Point j has its height in slot Background - 1 + j, so point 1 falls on slot
            // Background itself. The same expression picks the value, the code and the code to
            // clear further down.
            for (int j = 1; j <= points; ++j)
                fmt7("(3f12.2)", {t::Background_Position[q][std::size_t(j - 1)],
                                  t::Pattern_Globals.value(p, Pattern_Slot::Background - 1 + j),
                                  t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j)});
            out7("");
        }
        if (t::Nex[q] > 0 && t::Background_Refined[q] && nba > 0) {
            const int nex = std::min(t::Nex[q], t::Max_Excluded_Regions);
            for (int k = 0; k < nex; ++k) {
                const float lo = t::Excluded_Low[q][std::size_t(k)];
                const float hi = t::Excluded_High[q][std::size_t(k)];
                for (int j = 1; j <= points; ++j) {
                    const float x = t::Background_Position[q][std::size_t(j - 1)];
                    // Both limits belong to the region: with 20 to 30 excluded, a point at exactly
                    // 30 is fixed too. A point covered by two regions is reported twice.
                    if (x >= lo && x <= hi) {
                        // Clearing the code takes the height out of the refinement but keeps its
                        // value, which the message then prints.
                        t::Pattern_Globals.code(p, Pattern_Slot::Background - 1 + j) = 0.0f;
                        fmt7("(a,f12.2,a,f12.2)",
                             {" => Background height fixed to",
                              t::Pattern_Globals.value(p, Pattern_Slot::Background - 1 + j),
                              " at point (in excluded region): ", x});
                    }
                }
            }
        }
        // The regions are listed even when no background is refined; the fixing above needs that
        // as well as at least one point.
        if (t::Nex[q] > 0) {
            out7("");
            fmt7("(a,i3)", {" => Excluded regions for Pattern#", p});
            out7("    From     to");
            const int nex = std::min(t::Nex[q], t::Max_Excluded_Regions);
            for (int k = 0; k < nex; ++k)
                fmt7("(2f12.4)",
                     {t::Excluded_Low[q][std::size_t(k)], t::Excluded_High[q][std::size_t(k)]});
        }
    }
}

namespace {

// A declared species is species j of the pattern's list, searched by its symbol like any
// other, with its values as the anomalous terms (the scattering length for neutrons). The
// Mott-Bethe factor of an electron pattern needs Z, which nine coefficients do not give:
// that of the symbol's row of the X-ray table, else of its element.
void declare_species(int p, int j, const t::Scattering_Entry_Type &e, bool electrons) {
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    S.symbol(p, j) = lkrn_text::fit(e.Sf_Name, 4);
    S.fermi_dfp(p, j) = e.Sf_A;
    S.dfpp(p, j) = e.Sf_B;
    if (electrons && e.Sf_Kind == 0) {
        namespace st = lkrn_scattering_tables;
        int z = 0;
        // The row number counts from 1, and 0 means that the symbol has no row; the element lookup
        // then supplies Z.
        if (const int row = st::find_xray_form_row(lkrn_text::fit(e.Sf_Name, 4))) {
            z = st::Xray_Form[std::size_t(row - 1)].Z;
        } else {
            std::string chem;
            st::Get_Chem_Symbol(e.Sf_Name, chem, &z);
        }
        // Z starts at 0, so a symbol that neither lookup resolves arrives here. The text goes to
        // the listing before the run is stopped with the same message.
        if (z < 1) {
            const std::string text = " => No element for the declared species *" +
                                     lkrn_text::fit(e.Sf_Name, 4) + "* of pattern " +
                                     rt::int_text(p) + ": the Mott-Bethe formula needs its Z";
            out7(text);
            lkrn_front_end::Stop_Run(text);
        }
        lkrn_scattering_species::Species_Coeff(p, j)[10] = static_cast<float>(z);
    }
}

} // namespace

// Passes the declared scattering entries of each pattern to the species tables and then lists them
// in one of three forms: scattering lengths, coefficients, or interpolation tables. The sign of
// Nsc chooses between the last two, positive for coefficients and negative for tables; its size is
// the number of entries, capped to the table.
void Scattering_Factors_Report() {
    const int n = npatt();
    for (int p = 1; p <= n; ++p) {
        const std::size_t q = idx(p);
        const int nsc = t::Nsc[q];
        if (nsc == 0)
            continue;
        const int count = std::min(std::abs(nsc), t::Max_Scattering_Entries);
        auto &tab = t::Form_Factor_Tables[q];
        const int job = t::Job[q];
        const bool neutron = std::abs(job) == 1 || std::abs(job) == 3;
        bool all_kind0 = true;
        // An electron pattern, refined (4) or calculated (-4), has X-ray coefficients and no
        // anomalous terms.
        const bool electrons = std::abs(job) == 4;
        // The order inside this loop matters. The terms of electron entries are zeroed and names
        // put in lower case before declare_species copies them, and the coefficients of kind 2 are
        // set after the species exists.
        for (int j = 1; j <= count; ++j) {
            auto &e = tab[std::size_t(j - 1)];
            if (e.Sf_Kind != 0)
                all_kind0 = false;
            if (electrons && nsc > 0) {
                e.Sf_A = 0.0f;
                e.Sf_B = 0.0f;
            }
            if (!neutron && e.Sf_Kind == 0)
                e.Sf_Name = lkrn_text::lower(e.Sf_Name);
            // Z is looked up only for electron patterns given by coefficients; with interpolation
            // tables the last argument is false and an unknown element does not stop the run.
            declare_species(p, j, e, electrons && nsc > 0);
            // The arguments are species first and pattern second, the reverse of declare_species
            // just above.
            if (e.Sf_Kind == 2)
                lkrn_scattering_species::Set_Xray_Coefficients(j, p);
        }
        // A single entry of another kind clears all_kind0 and sends the whole pattern to the
        // factor listing below.
        if (job != 0 && job != 2 && !electrons && all_kind0) {
            out7(" => Scattering lengths (real & imaginary parts) ==>");
            for (int j = 1; j <= count; ++j) {
                const auto &e = tab[std::size_t(j - 1)];
                fmt7("(a,a,1x,2f10.6)", {"    For ", e.Sf_Name, e.Sf_A, e.Sf_B});
            }
            // The lengths just listed live in Sf_A and Sf_B, so clearing the nine coefficients
            // loses none of them and leaves no form factor for these entries.
            for (int j = 1; j <= count; ++j)
                std::fill_n(tab[std::size_t(j - 1)].f.begin(), 9, 0.0f);
            continue;
        }
        out7(" => Scattering factors ==>");
        if (nsc > 0) {
            if (electrons) {
                out7(" => Electron diffraction, scattering factors calculated using the Mott "
                     "formula fe=(Z-fx(s))/s^2");
                out7("    The coefficients below correspond to the calculation of fx(s)= "
                     "Sum{a(i)exp(-b(i)*s^2)}+c  ");
            }
            for (int j = 1; j <= count; ++j) {
                const auto &e = tab[std::size_t(j - 1)];
                fmt7("(a,a,a,f10.6,a,f10.6)",
                     {" -> For ", e.Sf_Name, " Dfp=", e.Sf_A, " Dfpp=", e.Sf_B});
                // The nine coefficients are gathered in a list first, so that they come out on one
                // line under a single format.
                rt::OutList c;
                c.add("    Coefficients: ");
                for (int i = 0; i < 9; ++i)
                    c.add(e.f[std::size_t(i)]);
                fmt7("(a,9f10.6)", c);
            }
        } else {
            out7("");
            out7("     *(Tables for Linear Interpolation)*");
            out7("");
            for (int j = 1; j <= count; ++j) {
                const auto &e = tab[std::size_t(j - 1)];
                fmt7("(a,a,a,f10.6,a,f10.6)",
                     {" => For ", e.Sf_Name, " Dfp=", e.Sf_A, " Dfpp=", e.Sf_B});
                out7(" =>  R*=1000/d       F(R*)   ");
                out7("");
                // The number of pairs is capped to the size of the arrays. By the column heading,
                // a first column of 500 stands for d = 2.
                const int m = std::min(e.count, t::Max_Form_Factor_Pairs);
                for (int i = 0; i < m; ++i)
                    fmt7("(4x,f10.5,4x,f10.5)", {e.x[std::size_t(i)], e.f[std::size_t(i)]});
                out7("");
            }
        }
    }
}

// Prints the count as it stands and computes nothing, so it must be called after the count is set.
void Write_Parameter_Count() {
    fmt7("(a,i5)", {" => Number of Least-Squares parameters varied: ", g::Refined_Parameter_Count});
}

} // namespace lkrn_run_setup
