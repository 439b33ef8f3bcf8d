// The phase header, the per-pattern job and model lines of a phase, its
// magnetic domains, its own profile function and its preferred orientation.
#include <cstdlib>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/setup/magnetic_atom_tables.h"
#include "engine/setup/magnetic_domain_file.h"
#include "engine/setup/phase_common.h"
#include "engine/setup/phase_steps.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using detail::both;
using detail::ix;
using detail::Listing;
using detail::out;
using detail::Summary;

void separator() {
    out(Listing, "(a)", {" " + std::string(80, '-')});
}

// Text on the listing, the same text with the phase number on the summary.
void model_line(std::string_view listing, std::string_view summary, int iph) {
    detail::line(Listing, listing);
    out(Summary, "(a,i3)", {summary, iph});
}

void output_options(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    if (h.More == 0)
        return;
    std::string_view text;
    if (h.Jvi == 1)
        text = " => Schakal File (*.sch) is output for phase:";
    else if (h.Jvi == 2)
        text = " => STRUPLO File (*.sch) is output for phase:";
    else if (std::abs(h.Jvi) == 11 || std::abs(h.Jvi) == 12)
        text = " => Clusters of overlapped reflections is output for phase:";
    if (!lkrn_text::trim(text).empty())
        both("(a,i3)", {lkrn_text::trim_right(text), iph});
}

void model_lines(int iph, int ipat) {
    const std::size_t c = ix(iph);
    auto &h = t::Phase_Header[c];
    const auto &pp = t::Phase_Pattern[c][ix(ipat)];
    if (std::abs(pp.Irf) == 4) {
        h.Str = 0;
        both("(a,i3)",
             {" => Integrated intensities or Flipping Ratios as observations for phase:", iph});
        if (pp.Irf == -4)
            both("(a)", {"    Partial Structure Factors, Fp=A+iB, read from file"});
        if (h.Jbt == 0) {
            detail::line(Listing, " => Crystal Structure Refinement");
            out(Summary, "(a,i2)", {" => Crystal Structure Refinement for phase:", iph});
        }
    }
    static constexpr std::string_view axes = "abc", coords = "xyz";
    const int layer = t::Phase_Commands[c].Layer_Kind;
    if (layer >= 1 && layer <= 3) {
        const std::string head = std::string(" => Layered structure along ") + axes[ix(layer)] +
                                 ": " + coords[ix(layer)] +
                                 "-coordinates in Angstroms trasformed to fractional ";
        model_line(head, head + "for phase:", iph);
    }
    const int jbt = h.Jbt, kind = std::abs(jbt);
    if (kind == 6)
        model_line(
            " => Structural model: Structure refinement in terms of amplitudes of symmetry modes",
            " => Structure refinement in terms of amplitudes of symmetry modes for phase:", iph);
    else if (jbt == 1)
        model_line(" => Magnetic Structure Refinement",
                   " => Magnetic Structure Refinement for phase:", iph);
    else if (jbt == -1) {
        detail::line(Listing, " => Magnetic Structure Refinement (Spherical)");
        detail::line(Summary, " => Magnetic Structure Refinement (Spherical)");
        out(Summary, "(a,i3)", {" for phase:", iph});
    } else if (kind == 10 || kind == 15) {
        if (kind == 15)
            detail::line(Listing, " => Modulated structure description");
        const std::string_view text =
            jbt > 0
                ? " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"
                : " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement";
        model_line(text, std::string(text) + " for phase:", iph);
    }
    if (h.Hel == 1) {
        detail::line(Listing, " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
        detail::line(Listing, "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
        detail::line(Summary, " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    } else if (h.Hel == 2) {
        for (std::string_view l :
             {" => Multi Helical structure described in real space",
              "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be "
              "refined simultaneously)",
              "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
              "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame "
              "(u,v,w)",
              "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix"})
            detail::line(Listing, l);
        detail::line(Summary, " => Multi Helical structure described in real space: Mr, Mi, Chi, "
                              "Phi, Theta, Phase ");
    }
    if (kind == 5)
        detail::Conical_Model_Lines(iph);
    if (t::Time_Reversal_Flag[c])
        detail::line(Listing, " => Time reversal operations used to describe magnetic symmetry");
}

void magnetic_domains(int iph) {
    const int slot = t::Phase_Commands[ix(iph)].Domain_Set_Slot;
    if (slot < 1 || slot > 3)
        return;
    const auto &d = t::Magnetic_Domain_Set[ix(slot)];
    both("(a,i2)", {" => Magnetic Domains read for phase:", iph});
    if (d.Chirality)
        detail::line(Listing, "    Chirality domains are included for this phase");
    for (int k = 1; k <= d.Num_Domains; ++k) {
        const auto &pop = d.Pop[ix(k)];
        const auto &code = d.Pop_Code[ix(k)];
        if (d.Chirality)
            out(Listing, "(a,i2,a,2f12.4,a,2f12.4)",
                {"      Matrix of Magnetic Domain #:", k, " -> Populations: ", pop[0], pop[1],
                 "  Codes:", code[0], code[1]});
        else
            out(Listing, "(a,i2,a,f12.4,a,f12.4)",
                {"      Matrix of Magnetic Domain #:", k, " -> Population: ", pop[0],
                 "  Code:", code[0]});
        const auto &m = d.Rot[ix(k)];
        for (int r = 0; r < 3; ++r)
            out(Listing, "(a,3i4)", {std::string(20, ' '), m[r][0], m[r][1], m[r][2]});
    }
}

void profile_matching(int iph, int ipat) {
    const std::size_t c = ix(iph);
    const int jbt = t::Phase_Header[c].Jbt;
    const int irf = t::Phase_Pattern[c][ix(ipat)].Irf;
    if (std::abs(jbt) == 2) {
        model_line(" => Profile Matching (fixed scale)",
                   " => Profile Matching (fixed scale) for phase:", iph);
        lkrn_phase_setup_tables::Shift_Convergence = false;
        detail::line(Listing, jbt == 2 ? " => Input data if irf=2: Integrated Intensities"
                                       : " => Input data if irf=2: F(H)^2");
    } else if (std::abs(jbt) == 3) {
        model_line(" => Profile Matching (variable scale)",
                   " => Profile Matching (variable scale) for phase:", iph);
        detail::line(Listing, jbt == 3 ? " => Input data if irf=2: Integrated Intensities"
                                       : " => Input data if irf=2: F(H)^2");
        if (irf != 2) {
            lkrn_front_end::Write_Message_Value("  Illegal JBT and IRF for phase:", iph, 0.0f, 1);
            lkrn_front_end::Write_Message("  If ABS(JBT)=3 then IRF must be = 2");
            detail::stop(" Illegal JBT and IRF ");
        }
    }
    if (irf == 3)
        detail::line(Listing, " => Reflection list & partial structure factors read from file");
}

} // namespace

void Phase_Header_Block(int iph) {
    const std::size_t c = ix(iph);
    const auto &h = t::Phase_Header[c];
    separator();
    out(Listing, "(a,i2)", {" => Phase  No.", iph});
    out(Listing, "(6x,a)", {lkrn_text::fit(h.Name, 70)});
    separator();
    output_options(iph);
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int ip = 1; ip <= npatt; ++ip) {
        const std::size_t q = ix(ip);
        const auto &pp = t::Phase_Pattern[c][q];
        if (pp.Contr == 0)
            continue;
        both("(a,i3)", {" =>-------> Pattern#", ip});
        if (pp.Jtyp != t::Job[q]) {
            both("(a,i2)", {" => Different job for phase: ", iph});
            std::string_view kind;
            switch (pp.Jtyp) {
            case 0:
                kind = "    X-ray diffraction data";
                break;
            case 1:
                kind = "    Neutron diffraction data";
                break;
            case -1:
                kind = "    Neutron T.O.F. diffraction data";
                break;
            case 4:
                kind = "    Electron diffraction data";
                break;
            default:
                break;
            }
            if (!kind.empty())
                both("(a)", {kind});
        }
        model_lines(iph, ip);
        magnetic_domains(iph);
        if (t::Hkl[q] == 10)
            lkrn_magnetic_domain_file::Magnetic_Domain_File_Header(iph);
        if (lkrn_run_globals::Integrated_Intensity_Pattern[q])
            continue;
        profile_matching(iph, ip);
        if (pp.Npr != t::Npr[q] && std::abs(pp.Irf) != 4 && t::Cry != 4) {
            both("(a,i4,a,i2)",
                 {" => The ", pp.Npr, "th profile function was selected for phase no. ", iph});
            if ((pp.Npr == 7 || pp.Npr == 12) && !lkrn_powderprofiles_finger::Tables_Ready)
                lkrn_powderprofiles_finger::init_prof_val();
        }
        // The time-of-flight point routine evaluates codes 7, 9, 10 and 13
        // only, and phase types -4 and 7 to 9 (either sign) have no intensity
        // there: such a phase adds nothing to the pattern.
        if (t::Uni[q] == 1) {
            const int jbt = h.Jbt, aj = std::abs(jbt);
            if (pp.Npr != 7 && pp.Npr != 9 && pp.Npr != 10 && pp.Npr != 13)
                both("(a,i2,a,i3,a,i3)",
                     {" => Phase no. ", iph, ": profile code ", pp.Npr,
                      " is not a time-of-flight code; no contribution to pattern", ip});
            else if (jbt == -4 || (aj >= 7 && aj <= 9))
                both("(a,i2,a,i3,a,i3)",
                     {" => Phase no. ", iph, ": phase type Jbt ", jbt,
                      " has no time-of-flight intensity; no contribution to pattern", ip});
        }
        out(Listing, "(a,3f8.4)", {" => Preferred orientation vector: ", pp.Pr1, pp.Pr2, pp.Pr3});
    }
}

} // namespace lkrn_setup_phases
