/*
 * Opens the magnetic-domain file when it is first needed and writes the heading block of one
 * phase: the title, the populations and matrix of each domain, and the column labels for the
 * reflection rows. The phase points to its domain set by a slot number, and the set's chirality
 * and translation flags choose the layout. The unit stays open on return, so headings of later
 * phases follow in the same file.
 */
#include "engine/setup/magnetic_domain_file.h"

#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_domain_file {

namespace {
namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
} // namespace

void Magnetic_Domain_File_Header(int iph) {
    const int slot = t::Phase_Commands(iph).Domain_Set_Slot;
    // Slots count from 1. A slot outside the table, 0 among them, means there is no set, and the
    // return comes before the file is touched.
    if (slot < 1 || slot > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return;
    const auto &d = t::Magnetic_Domain_Set[static_cast<std::size_t>(slot - 1)];
    const int u = Magnetic_Domain_Unit;
    // A later phase of the same run adds its header to the open file.
    if (!rt::unit_opened(u)) {
        // The blanks around the stored name must go first, or they would end up inside the file
        // name: "abc   " gives "abc_mdom.hkl".
        const std::string file =
            std::string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])) + "_mdom.hkl";
        rt::Open_Options o;
        o.status = rt::Status::Replace;
        o.action = rt::Action::ReadWrite;
        // After a failed open nothing may be written to the unit, so the phase gets no heading if
        // the warning call returns.
        if (rt::open_unit(u, file, o) != 0) {
            lkrn_front_end::Stop_Warning(" => Error opening the magnetic-domain file: " + file, 1);
            return;
        }
    }
    rt::write_unit(u, "(A,I2)",
                   {" => Contributions to the square of Magnetic interaction vector of Magnetic "
                    "Domains for phase:",
                    iph});
    rt::write_record(u, " => Calculations displayed only for the first cycle");
    if (d.Chirality)
        rt::write_record(u, "  => Chirality domains are included for this phase");
    const int n = d.Num_Domains;
    for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const auto &pop = d.Pop[i];
        const auto &code = d.Pop_Code[i];
        // With chirality each domain has two populations and two codes; without it only the first
        // of each pair is printed.
        if (d.Chirality)
            rt::write_unit(u, "(a,i2,a,2f12.4,a,2f12.4)",
                           {"      Matrix of Magnetic Domain #:", k, " -> Populations: ", pop[0],
                            pop[1], "  Codes:", code[0], code[1]});
        else
            rt::write_unit(u, "(a,i2,a,f12.4,a,f12.4)",
                           {"      Matrix of Magnetic Domain #:", k, " -> Population: ", pop[0],
                            "  Code:", code[0]});
        const auto &m = d.Rot[i];
        for (std::size_t r = 0; r < 3; ++r) {
            // Row r of the matrix is followed by component r of the translation, so a domain
            // always takes three lines.
            if (d.Translations)
                rt::write_unit(u, "(a,3i4,f8.4)",
                               {std::string(20, ' '), m[r][0], m[r][1], m[r][2], d.Tr[i][r]});
            else
                rt::write_unit(u, "(a,3i4)", {std::string(20, ' '), m[r][0], m[r][1], m[r][2]});
        }
    }
    const std::string rule = "  " + std::string(85, '=');
    rt::write_record(u, "   ");
    rt::write_record(u, rule);
    rt::write_record(u, d.Chirality ? "  = h      k      l      F2mag      F2-for each domain + "
                                      "F2-for each chirality domain ="
                                    : "  = h      k      l      F2mag                  F2-for "
                                      "each domain                    =");
    rt::write_record(u, rule);
    // Built to its full length: any number of domains keeps its labels.
    std::string labels(31, ' ');
    // Each label is 10 characters wide, 8 of text and 2 of number, after 31 blanks. Two domains
    // with chirality give 31 + 4 * 10 = 71 characters, the D labels first and then the Ch labels.
    for (int k = 1; k <= n; ++k)
        labels += "      D:" + rt::write_fmt("(I2)", {k});
    if (d.Chirality)
        for (int k = 1; k <= n; ++k)
            labels += "     Ch:" + rt::write_fmt("(I2)", {k});
    rt::write_record(u, lkrn_text::trim_right(labels));
}

} // namespace lkrn_magnetic_domain_file
