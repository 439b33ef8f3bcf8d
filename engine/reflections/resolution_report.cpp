/*
 * Prints the instrumental resolution of one pattern to the run listing and, for time of flight,
 * zeroes the coefficients that lookup lists replace. Write_Resolution_Info writes the common
 * heading, then picks one of three layouts: a width table, the time-of-flight terms, or the
 * polynomial coefficients per wavelength component. The helpers read the shared resolution tables
 * by 1-based pattern number and print as they go; clear_replaced alone changes those tables. In
 * the time-of-flight path order matters: the widths are printed before they are cleared, so the
 * listing still shows what was held until then.
 */
#include "engine/reflections/resolution.h"

#include <cstddef>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_resolution {

namespace {

namespace et = lkrn_engine_tables;
namespace resol = lkrn_resolution_tables;
namespace io = lkrn_runtime;

constexpr int Out = lkrn_run_globals::Listing_Unit;

void line(std::string_view text) {
    io::write_record(Out, text);
}

void reals(std::string_view fmt, const io::OutList &v) {
    io::write_unit(Out, fmt, v);
}

// The formula text goes at the end of the middle of the three lines, between two bars, so it reads
// as a label for the whole block. The callers pass it in because the table layout and the
// coefficient layout word it differently.
void energy_calibration(const resol::Irf_Parameters_Type &ip, std::string_view formula) {
    line(" => The resolution function is for Energy Dispersive mode");
    reals("(a,f10.5,a)", {" =>    Zero-inst: ", ip.Zero_i, " |"});
    reals("(a,f10.5,a)", {" =>    StE1-inst: ", ip.Dtt1_i, std::string(formula)});
    reals("(a,f10.5,a)", {" =>    StE2-inst: ", ip.Dtt2_i, " |"});
}

// Lists the entries of a width table as stored, without interpolation. Kind 8 carries two
// asymmetry columns more than kind 4, so the heading and the row format must switch together: five
// values per row against three.
void table_block(int p, int res, int uni) {
    const auto &tab = resol::Irf_Table(p);
    if (uni == 2)
        energy_calibration(resol::Irf_Parameters(p),
                           "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
    line("");
    line(res == 8 ? "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)"
                  : "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
    line("");
    for (std::size_t i = 0; i < static_cast<std::size_t>(tab.N); ++i) {
        if (res == 8)
            reals("(f12.4,2x,4(2x,f12.6))",
                  {tab.x[i], tab.HG[i], tab.HL[i], tab.S_L[i], tab.D_L[i]});
        else
            reals("(f12.4,4x,f12.6,3x,f12.6)", {tab.x[i], tab.HG[i], tab.HL[i]});
    }
    line(" ");
}

// Clears the coefficients that the pattern's lookup lists replace, so that
// the instrument is not counted twice; which lists were given, as a code:
// 3 both, 1 alpha/beta only, 2 sigma/gamma only, 0 none.
// The crossover code forms its alpha and beta from the two regimes' terms alone and takes no
// alpha/beta list: for it the list replaces nothing and the file's terms stay. The
// Ikeda-Carpenter code holds the moderator's kappa where the others hold beta1: the list
// gives no kappa, so it stays.
int clear_replaced(int p, int npr) {
    // A reference into the shared table: the zeros written below stay in force after the report
    // and are what later readers of these coefficients see.
    auto &ip = resol::Irf_Parameters(p);
    // The list flags are read but not changed, so a second call for the same pattern and profile
    // code returns the same result and merely writes the same zeros again.
    const auto &given = resol::Irf_Given(p);
    const bool ab = given.LIST_AB && npr != 10;
    if (given.LIST_SG) {
        ip.Sig2_i = ip.Sig1_i = ip.Sig0_i = 0.0f;
        ip.Gamma2_i = ip.Gamma1_i = ip.Gamma0_i = 0.0f;
    }
    // With both lists given, code 10 skips this block and the function returns 2, as if there were
    // a sigma/gamma list alone. Code 13 enters it and returns 3, but leaves Beta1_i as it was.
    if (ab) {
        ip.Alpha0_i = ip.Beta0_i = ip.Alpha1_i = 0.0f;
        if (npr != 13)
            ip.Beta1_i = 0.0f;
    }
    // The two lists add up as separate bits, 1 for alpha/beta and 2 for sigma/gamma, which
    // lookup_table and tof_block then test as one number.
    return (ab ? 1 : 0) + (given.LIST_SG ? 2 : 0);
}

// Expects the code returned by clear_replaced and must not be called with 0, because anything
// other than 3 or 1 falls into the sigma/gamma layout. Both callers test for 0 first. The shift
// column appears when both lists are in force, not with one list alone.
void lookup_table(int p, int lists) {
    const auto &tab = resol::Irf_Table(p);
    line("");
    if (lists == 3) {
        line("      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
        line("          d-spacing           Sigma          Gamma           Alpha           Beta  "
             "     Shift(us)");
    } else if (lists == 1) {
        line("      Variation of alpha and beta decay parameters with d-spacing:");
        line("          d-spacing          Alpha            Beta");
    } else {
        line("      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
        line("          d-spacing          Sigma            Gamma");
    }
    // For time of flight the HG and HL columns of the table hold sigma and gamma against
    // d-spacing, while table_block prints the same columns as half-widths against angle or energy.
    for (std::size_t i = 0; i < static_cast<std::size_t>(tab.N); ++i) {
        if (lists == 3)
            reals("(f19.5,5(2x,f14.6))",
                  {tab.x[i], tab.HG[i], tab.HL[i], tab.alpha[i], tab.beta[i], tab.shift[i]});
        else if (lists == 1)
            reals("(f19.5,2(2x,f14.6))", {tab.x[i], tab.alpha[i], tab.beta[i]});
        else
            reals("(f19.5,2(2x,f14.6))", {tab.x[i], tab.HG[i], tab.HL[i]});
    }
    line(" ");
    if (lists == 3) {
        line("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to "
             "zero! ");
        line("  The calculation of the instrumental parameters are done by interpolating the "
             "above  values for each reflection");
    } else if (lists == 1) {
        line("  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put "
             "to zero! ");
        line("  The calculation of the instrumental Alpha and Beta are done by interpolating the "
             "above  values for each reflection");
    } else {
        line("  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
        line("  The calculation of the instrumental Sigma and Gamma are done by interpolating the "
             "above  values for each reflection");
    }
}

void alpha_beta_block(const resol::Irf_Parameters_Type &ip) {
    line("");
    line("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    reals("(4f14.5)", {ip.Alpha0_i, ip.Beta0_i, ip.Alpha1_i, ip.Beta1_i});
    line("");
}

// Must run before clear_replaced if the listing is to show the file's own sigma and gamma terms;
// after it, a pattern with a sigma/gamma list would print zeros here.
void width_blocks(const resol::Irf_Parameters_Type &ip) {
    line("");
    line("        Sig2_i        Sig1_i        Sig0_i");
    reals("(3f14.5)", {ip.Sig2_i, ip.Sig1_i, ip.Sig0_i});
    line("");
    line("      Gamma2_i      Gamma1_i      Gamma0_i");
    reals("(3f14.5)", {ip.Gamma2_i, ip.Gamma1_i, ip.Gamma0_i});
}

// The terms an alpha/beta list leaves to the codes that do not take them whole.
void kept_terms(int p, int npr) {
    // Without an alpha/beta list nothing was replaced, so there is nothing to report as kept.
    if (!resol::Irf_Given(p).LIST_AB)
        return;
    if (npr == 10)
        line("  Profile function 10 takes no alpha/beta list: Alpha0_i, Beta0_i, Alpha1_i "
             "& Beta1_i are kept");
    else if (npr == 13)
        reals("(a,f14.5)", {"  The alpha/beta list gives no kappa: Kappa_i is kept:",
                            resol::Irf_Parameters(p).Beta1_i});
}

// Kinds 5 and 6 have their own layouts; another kind prints no coefficients here but still passes
// through the final clearing and the range line. Kind 6 adds a second set of terms, the names
// ending in t_i, and the crossover position and width.
void tof_block(int p, int res, int npr) {
    auto &ip = resol::Irf_Parameters(p);
    if (res == 5) {
        line("");
        line("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
        reals("(4f14.5)", {ip.Dtt1_i, ip.Dtt2_i, ip.TwoThetaBank, ip.Zero_i});
        width_blocks(ip);
        // Profile 7 gets no alpha/beta terms and no lookup table in this layout. Its replaced
        // coefficients are cleared by the call after the branches, since the one inside this block
        // is not reached.
        if (npr != 7) {
            if (npr == 13) {
                line("");
                line("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
            }
            // Clearing comes after width_blocks has printed the old values and before
            // lookup_table, whose closing text says that the coefficients have been put to zero.
            const int lists = clear_replaced(p, npr);
            if (lists != 0)
                lookup_table(p, lists);
            kept_terms(p, npr);
            // Alpha and beta are printed from the coefficients while these still apply: when no
            // list replaced anything, or for code 10 with a sigma/gamma list, where the result 2
            // means that its alpha and beta terms were left alone.
            if (lists == 0 || (lists == 2 && npr == 10))
                alpha_beta_block(ip);
        }
    } else if (res == 6) {
        line("");
        line("        Dtt1_i  TwoThetaBank");
        reals("(2f14.5)", {ip.Dtt1_i, ip.TwoThetaBank});
        line("");
        line("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
        reals("(4f14.5)", {ip.Dtt1t_i, ip.Dtt2t_i, ip.xcross_i, ip.wcross_i});
        width_blocks(ip);
        // Unlike kind 5, the alpha and beta terms are printed unconditionally, and so ahead of the
        // clearing below.
        alpha_beta_block(ip);
        line("");
        line("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
        reals("(4f14.5)", {ip.Alpha0t_i, ip.Beta0t_i, ip.Alpha1t_i, ip.Beta1t_i});
        line("");
        // The lists replace terms printed above, as with kind 5: say which, and what they give.
        const int lists = clear_replaced(p, npr);
        if (lists != 0)
            lookup_table(p, lists);
        kept_terms(p, npr);
    }
    // A list replaces its coefficients whatever the code (the crossover's alpha and beta
    // aside): otherwise the instrument would be counted twice.
    clear_replaced(p, npr);
    // The time range is independent of the resolution kind and of the lists, so it is tested
    // outside the branches.
    if (resol::Irf_Given(p).RANGE) {
        line("");
        reals("(a,f12.2,a,f12.2,a)", {"  => Time of flight limited to the range: [", ip.Tof_min_i,
                                      " , ", ip.Tof_max_i, "] microseconds"});
    }
}

// Prints one heading and then a row for each of the two wavelength components. Kind -1 has five
// coefficients: its X_inst and Y_inst columns appear under the headings Eta-inst and X-inst, and
// Z_inst is not printed.
void data_line_block(int p, int res) {
    const std::size_t q = static_cast<std::size_t>(p - 1);
    line("");
    // The pass with c = -1 writes the heading; passes 0 and 1 use c as the 0-based component
    // index, which is why the cast to an unsigned index comes after the continue.
    for (int c = -1; c < 2; ++c) {
        if (c == -1) {
            line(res == -1 ? "   U-inst    V-inst     W-inst     Eta-inst    X-inst   "
                           : "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
            continue;
        }
        const std::size_t j = static_cast<std::size_t>(c);
        if (res == -1)
            reals("(5f11.5)", {resol::U_inst[q][j], resol::V_inst[q][j], resol::W_inst[q][j],
                               resol::X_inst[q][j], resol::Y_inst[q][j]});
        else
            reals("(6f11.5)", {resol::U_inst[q][j], resol::V_inst[q][j], resol::W_inst[q][j],
                               resol::X_inst[q][j], resol::Y_inst[q][j], resol::Z_inst[q][j]});
    }
    line("");
}

} // namespace

// Call it once per pattern: after a run that cleared terms, a second report would print zeros in
// place of the replaced coefficients.
void Write_Resolution_Info(int p) {
    const int res = et::Res(p), npr = et::Npr(p), uni = et::Uni(p);
    line(" => Instrumental Resolution read from file: " +
         std::string(lkrn_text::trim(lkrn_run_globals::Irf_File_Name(p))));
    line(" => Title of data: " + std::string(lkrn_text::trim(resol::Irf_Title)));
    line("");
    reals("(a,i4,a,i4)",
          {" => The resolution function is IRESOL:", res, " for profile function #", npr});
    line("    Input resolution parameters:");
    // The table kinds are tested before the pattern's unit, so a pattern of kind 4 or 8 takes the
    // table layout whatever uni is, and table_block itself adds the energy calibration for uni 2.
    if (res == 4 || res == 8) {
        table_block(p, res, uni);
    } else if (uni == 1) {
        tof_block(p, res, npr);
    } else {
        // What remains is angle or energy with polynomial coefficients. Energy patterns first get
        // their calibration and the meaning of the coefficients, then share the coefficient rows
        // with the angle patterns.
        if (uni == 2) {
            energy_calibration(resol::Irf_Parameters(p),
                               "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
            line("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
            line("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
            if (npr == 7)
                line("    Strains affect U and Sizes affect W in energy space");
        }
        data_line_block(p, res);
    }
}

} // namespace lkrn_resolution
