// Lines "to the listing" go to the console role, then to the .out unit (7)
// and the .sum unit (8) when they are open.
#include "engine/global_opt/search_listing.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/studio_file.h"
#include "engine/front_end/front_end.h"
#include "engine/global_opt/current_structure.h"
#include "engine/global_opt/magnetic_frames.h"
#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_global_searches {
namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_runtime;
namespace g = lkrn_run_globals;
using lkrn_front_end::Write_Message;

std::size_t ix(int n) {
    // The tables count from 1, so n must be at least 1: 0 would wrap round to the largest size_t.
    return static_cast<std::size_t>(n - 1);
}

// A unit that is not open is passed over without an error, so the callers need not know which
// listings this run has.
void to_unit(int unit, std::string_view fmt, const rt::OutList &items) {
    if (rt::unit_opened(unit))
        rt::write_unit(unit, fmt, items);
}
void out_sum(std::string_view fmt, const rt::OutList &items) {
    to_unit(g::Listing_Unit, fmt, items);
    to_unit(g::Summary_Unit, fmt, items);
}
// Console, .out, .sum.
void listing(std::string_view fmt, const rt::OutList &items) {
    Write_Message(rt::write_fmt(fmt, items));
    out_sum(fmt, items);
}

// i is a position in the search list, not a parameter number: if ILI holds 17 at position 3,
// name_of(3) gives the name of parameter 17.
std::string name_of(int i) {
    const int p = wa::Work_Arrays.ILI(ix(i));
    return lkrn_text::fit(wa::Work_Arrays.NAMPAR(ix(p)), 8);
}

// Blocks of up to eight parameters: names, numbers, then each value row.
template <class Emit>
void blocks(int n, const std::vector<const std::vector<float> *> &rows, Emit emit) {
    // With n = 19 the blocks cover positions 1-8, 9-16 and 17-19; with n = 0 nothing is emitted.
    for (int g0 = 1; g0 <= n; g0 += 8) {
        const int g1 = std::min(n, g0 + 7);
        rt::OutList names, nums;
        std::array<std::string, 8> keep; // the list refers to its texts
        for (int i = g0; i <= g1; ++i) {
            keep[static_cast<std::size_t>(i - g0)] = name_of(i);
            names.add(keep[static_cast<std::size_t>(i - g0)]);
            nums.add(wa::Work_Arrays.ILI(ix(i)));
        }
        emit("(2x,8(1x,a8))", names);
        emit("(2x,8i9)", nums);
        // The rows are indexed by search position, unlike the names, and are read without a bounds
        // check, so each must hold at least n values.
        for (const auto *r : rows) {
            rt::OutList vals;
            for (int i = g0; i <= g1; ++i)
                vals.add((*r)[ix(i)]);
            emit("(2x,8f9.4)", vals);
        }
    }
}

// The padding at the end of the stored name is cut off, or it would stand between the run code and
// the extension.
std::string run_code() {
    return std::string(lkrn_text::trim_right(g::Run_File_Names[0]));
}

} // namespace

void Annealing_Files::open(int ipat) {
    const std::string head = "! Simulated Anneling Run from Kestrand";
    anl_ = rt::free_unit(60, 499);
    rt::open_unit(anl_, run_code() + ".anl");
    // A unit is asked for after the previous file has been opened; asked for together, the two
    // calls could return the same free number.
    cfg_ = rt::free_unit(60, 499);
    rt::open_unit(cfg_, run_code() + ".cfg");
    rt::write_unit(anl_, "(a)", {head});
    rt::write_unit(cfg_, "(a)", {head});
    // For other values of Ls2 the unit stays 0, and snl_header and frame then return at once, so
    // callers may call them in every run.
    if (t::Ls2(ipat) == 6) {
        snl_ = rt::free_unit(60, 499);
        rt::open_unit(snl_, run_code() + ".snl");
    }
}

void Annealing_Files::snl_header(int ipat, int iph) {
    if (snl_ == 0)
        return;
    const auto ph = ix(iph);
    const auto &c = t::Search_Conditions;
    const std::string title(lkrn_text::trim(t::Title));
    rt::write_unit(snl_, "(a)", {"   Kestrand Simulated Annealing for: " + title});
    // The count is capped to fit the i4 field: 200 temperatures of 60 cycles would be 12000 frames
    // and are written as 9999.
    rt::write_unit(snl_, "(a,i4)", {"NFRAMES ", Frame_Count(c.NumTemps, c.NCyclM)});
    const auto &cell = t::Phase_Cell[ph][ix(ipat)];
    rt::write_unit(snl_, "(a,6f12.7)",
                   {"CELL ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    const std::string latt(1, t::Phase_Symmetry[ph].Space_Group.Lattice_Letter);
    rt::write_unit(snl_, "(a,a)", {"LATT ", latt});
    // The sign of Jbt plays no part in the choice of structure kind here, nor in frame and
    // viewer_file.
    const int jbt = std::abs(t::Phase_Header[ph].Jbt);
    if (jbt == 0 || jbt == 4) {
        rt::write_unit(snl_, "(a)", {"Crystal Structure "});
    } else if (jbt == 1 || jbt == 5) {
        rt::write_unit(snl_, "(a)", {"Magnetic Structure "});
        const auto &pv = t::Propagation_Vectors[ph];
        // With Mark 'Y' half of the vectors are listed, so Nvk = 4 writes two.
        const int v = pv.Mark == 'Y' ? pv.Nvk / 2 : pv.Nvk;
        rt::write_unit(snl_, "(a,i3)", {"VECK ", v});
        // The second test keeps the index inside the stored list when it is shorter than the
        // count.
        for (int k = 1; k <= v && static_cast<std::size_t>(k) <= pv.k.size(); ++k) {
            const auto &q = pv.k[ix(k)];
            rt::write_unit(snl_, "(a,i1,a,3f9.5)", {"Vk_", k, " ", q[0], q[1], q[2]});
        }
    }
}

// Must use the atoms of the same phase as snl_header. A Jbt outside the two groups adds no frame.
void Annealing_Files::frame(int iph, int atom_offset) {
    if (snl_ == 0)
        return;
    const int jbt = std::abs(t::Phase_Header(iph).Jbt);
    if (jbt == 0 || jbt == 4)
        Write_Cell_Atoms(iph, atom_offset, snl_);
    else if (jbt == 1 || jbt == 5 || jbt == 10)
        Write_Magnetic_Sk_Lines(iph, atom_offset, snl_);
}

void Annealing_Files::viewer_file(int iph, int atom_offset) {
    const int jbt = std::abs(t::Phase_Header(iph).Jbt);
    const int u = rt::free_unit(60, 499);
    rt::Open_Options o;
    // The name is fixed and each call replaces the file, so it holds the latest configuration and
    // not a history.
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    // A file that cannot be opened is skipped for this cycle.
    if (u < 0 || rt::open_unit(u, "simann.kst", o) != 0)
        return;
    // The last argument tells the writer the structure kind: 0 for Jbt 0 and 4, -1 for 1 and 5,
    // -10 for 10. Jbt 6 has its own writer, and any other value leaves an empty file.
    if (jbt == 0 || jbt == 4)
        lkrn_studio_file::Write_Studio_File(iph, atom_offset, u, 0);
    else if (jbt == 1 || jbt == 5 || jbt == 10)
        lkrn_studio_file::Write_Studio_File(iph, atom_offset, u, jbt == 10 ? -10 : -1);
    else if (jbt == 6)
        Write_Current_Structure(iph, u);
    rt::flush_unit(u);
    rt::close_unit(u);
}

void Annealing_Files::phase_headers(int, int iph, int n) {
    // The records below stop at the same 46 parameters, so each value stays under its name.
    const int m = std::min(n, 46);
    const std::string title = lkrn_text::fit(t::Phase_Header(iph).Name, 30);
    rt::write_unit(anl_, "(a,a30)", {"! ", title});
    rt::OutList h{"! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   "};
    rt::OutList c{"! NT    Temp   R-optimum"};
    std::vector<std::string> names; // the lists refer to their texts
    // Reserving is necessary, not just faster: if the vector grew by moving its strings, the lists
    // h and c would refer to texts that no longer exist.
    names.reserve(static_cast<std::size_t>(m));
    for (int i = 1; i <= m; ++i) {
        names.push_back(name_of(i));
        h.add(names.back());
        c.add(names.back());
    }
    rt::write_unit(anl_, "(a,46(2x,a8))", h);
    rt::write_unit(cfg_, "(a,46(2x,a8))", c);
}

// Writes NT, two reals and up to 46 parameter values, in the column order of the .cfg header.
void Annealing_Files::cycle_record(int NT, float T, float C, const std::vector<float> &x) {
    rt::OutList r{NT, T, C};
    for (std::size_t i = 0; i < std::min<std::size_t>(x.size(), 46); ++i)
        r.add(x[i]);
    rt::write_unit(cfg_, "(i4,51f10.4)", r);
}

void Annealing_Files::temperature_record(int NT, float T, float cost, float acc, float step,
                                         float Cp, const std::vector<float> &avg) {
    // Five reals follow NT, and with 46 parameters this makes the 51 of the format; a further
    // column needs a wider format and a new look at the cap of 46.
    rt::OutList r{NT, T, cost, acc, step, Cp};
    for (std::size_t i = 0; i < std::min<std::size_t>(avg.size(), 46); ++i)
        r.add(avg[i]);
    rt::write_unit(anl_, "(i4,51f10.4)", r);
}

void Annealing_Files::close() {
    // The test leaves out files that were not opened (0) as well as a negative unit number, which
    // viewer_file also treats as having no free unit.
    if (anl_ > 0)
        rt::close_unit(anl_);
    if (cfg_ > 0)
        rt::close_unit(cfg_);
    if (snl_ > 0)
        rt::close_unit(snl_);
    // Back at 0, a second close does nothing and a later frame call is ignored.
    anl_ = cfg_ = snl_ = 0;
}

// x is in search-list order and must hold Nre values.
void List_Initial_Configuration(float cost, const std::vector<float> &x) {
    const std::string title = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
    Write_Message(" ");
    Write_Message(lkrn_text::fit(title, 132));
    // The slashes give the blank lines in the files; the console gets its own through the separate
    // blank messages.
    out_sum("(/,a,/)", {title});
    Write_Message(" ");
    listing("(a,f8.2)", {" => Initial configuration cost: ", cost});
    listing("(a)", {" => Initial configuration state vector: "});
    blocks(t::Nre, {&x}, [](std::string_view f, const rt::OutList &l) { listing(f, l); });
}

void List_Temperature(int NT, float T, float acc, float step, const std::string &label, float cost,
                      float abs_dc, float Cp, int evaluations, const std::vector<float> &avg,
                      const std::vector<float> &sig, const std::vector<float> &steps) {
    // The group in the format repeats four times, for temperature, acceptance, step and cost. The
    // line is built once so that console and files show the same digits.
    const std::string line =
        rt::write_fmt("(a,i4,4(a,f8.4))", {" => NT:", NT, " Temp:", T, " (%Acc):", acc,
                                           "  <Step>:", step, "  " + label + ":", cost});
    Write_Message(line);
    out_sum("(/,a)", {line});
    out_sum("(a,f10.4,a,g14.5,a,i10)",
            {"   Abs|R-F|:", abs_dc, "     Cp:", Cp, "     Num-RF-Evaluations: ", evaluations});
    out_sum("(a)", {" => Average value of parameters, sigmas and steps:"});
    // Averages, sigmas and steps go to the files alone, whereas the initial configuration is also
    // shown on the console.
    blocks(t::Nre, {&avg, &sig, &steps},
           [](std::string_view f, const rt::OutList &l) { out_sum(f, l); });
}

void List_Best_Configurations(int iph, bool annealing, const std::string &label) {
    auto &sol = Phase_Solutions(iph);
    auto &w = wa::Work_Arrays;
    std::string conf = " -> Configuration parameters (       reflections):";
    // Overwrites six of the seven blanks after the bracket, which stands at index 29; 250
    // reflections give "(   250 reflections):". Changing the wording before the bracket means
    // changing the 30.
    conf.replace(30, 6, rt::write_fmt("(i6)", {t::Num_Ref}));
    if (annealing) {
        const std::string text = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
        Write_Message(std::string(64, ' '));
        lkrn_front_end::Write_Message_Value(text, iph, 0.0f, 1);
        to_unit(g::Listing_Unit, "(/,5x,a,i3,/)", {text, iph});
        to_unit(g::Summary_Unit, "(/,5x,a,i3,/)", {text, iph});
    } else {
        const std::string text = "     => BEST STARTING CONFIGURATIONS FOR PHASE:";
        Write_Message(" ");
        lkrn_front_end::Write_Message_Value(text, iph, 0.0f, 1);
        out_sum("(/,5x,a,i3,/)", {std::string(lkrn_text::trim(text)), iph});
    }
    Write_Message(conf);
    out_sum("(a,/)", {conf});
    // Rank 1 is the best, since Store_Best_Configuration inserts by rank and moves the others
    // down.
    for (int k = 1; k <= sol.count; ++k) {
        const float cost = sol.Best_RF2_List[ix(k)];
        const std::string mid =
            annealing ? " " + std::string(lkrn_text::trim(label)) + ": " : std::string(" RF2=");
        const rt::OutList items{" Sol#:", k, mid, cost, " :: "};
        if (annealing)
            Write_Message("   ");
        else
            Write_Message(" ");
        Write_Message(rt::write_fmt("(a,i2,a,f8.3,a)", items));
        to_unit(g::Summary_Unit, "(/,a,i2,a,f8.3,a)", items);
        to_unit(g::Listing_Unit, "(/,a,i2,a,f8.3,a)", items);
        // Values are stored by parameter number and are gathered here by search position. The max
        // keeps a negative Nre from becoming a huge size.
        std::vector<float> vals(static_cast<std::size_t>(std::max(t::Nre, 0)));
        for (int i = 1; i <= t::Nre; ++i)
            vals[ix(i)] = sol.value(w.ILI(ix(i)), k);
        for (int g0 = 1; g0 <= t::Nre; g0 += 8) {
            const int g1 = std::min(t::Nre, g0 + 7);
            rt::OutList names, nums, v;
            std::array<std::string, 8> keep; // the list refers to its texts
            for (int i = g0; i <= g1; ++i) {
                keep[static_cast<std::size_t>(i - g0)] = name_of(i);
                names.add(keep[static_cast<std::size_t>(i - g0)]);
                nums.add(w.ILI(ix(i)));
                v.add(vals[ix(i)]);
            }
            // The Monte Carlo listing shows parameter numbers and values without the row of names;
            // this is why the layout is repeated here instead of calling blocks, which emits the
            // names each time.
            if (annealing)
                listing("(2x,8(1x,a8))", names);
            listing("(2x,8i9)", nums);
            listing("(2x,8f9.4)", v);
        }
    }
}

void List_Cluster_Profile(int ipat) {
    const std::string dashes(92, '-');
    to_unit(g::Listing_Unit, "(/,/,a)", {dashes});
    to_unit(g::Listing_Unit, "(a)",
            {"--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED "
             "ANNEALING ---"});
    to_unit(g::Listing_Unit, "(a,/,/)", {dashes});
    // The background is added back to both intensities, so the columns compare full profiles: yobs
    // 120 and ycal 110 over a background of 30 print as 150 and 140. The list is read as it
    // stands, so ycal must already belong to the best configuration.
    for (const auto &q : Peak_Clusters(ipat).clusters)
        to_unit(g::Listing_Unit, "(4f14.5)",
                {q.position, q.yobs + q.backg, q.ycal + q.backg, q.backg});
}

} // namespace lkrn_global_searches
