/*
 * Turns a phase into a text structure file, has the library read that file back, and runs the
 * distance, angle and bond-valence calculation on what was read. The calculation therefore sees
 * the values as rounded in the text, not the engine tables themselves. Write_Bond_Input_And_Run
 * drives the sequence: write the .lkf, read it, open the listing, prepare the bond-valence
 * species, compute the geometry, then the sums. Library failures come back through global error
 * flags, which are cleared before the calls they guard and tested after them. Errors met before
 * the .dis listing is open go to the run listing, later ones to the .dis.
 */
#include "engine/export/bond_input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/export/cif_detail.h"
#include "engine/export/export_support.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/bond_valence/bond_valence.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_bond_input {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace su = lkrn_string_utilities;
namespace mg = lkrn_math_general;
namespace ed = lkrn_export_support::detail;
namespace bv = lkrn_bond_valence;
namespace geo = lkrn_geometry;
namespace sf = lkrn_structure_files;
using ed::ix;
using lkrn_model_slots::Atom_Slot;
using std::string;

constexpr int Listing = lkrn_run_globals::Listing_Unit;

string trimmed(std::string_view s) {
    return string(lkrn_text::trim_right(s));
}

string value_text(float v, float s) {
    return trimmed(su::value_text_kept(v, s));
}

// text(1:c-1) // value, with at least one blank before value so that a long
// label or value never runs into the next field.
void place(string &text, std::size_t column, std::string_view value) {
    // column counts from 1. A label of 8 characters makes "Atom " plus label 13 long, so a species
    // meant for column 11 starts at column 15. Since the used length is measured without trailing
    // blanks, the next field returns to its own column when there is room, and the fit does not
    // cut text already placed.
    const std::size_t used = lkrn_text::trim_right(text).size();
    text = lkrn_text::fit(text, std::max(column - 1, used + 1)) + string(value);
}

// Returns the unit, or -1 both when no unit is free and when the open fails, so callers need one
// test. An existing file of that name is replaced.
int open_new(const string &name) {
    int u = -1;
    su::get_logunit(u);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    if (u < 0 || rt::open_unit(u, name, o) != 0)
        return -1;
    return u;
}

// Everything a call opened or allocated, closed and freed on every exit; the
// library tolerance goes back to its default.
struct Call_State {
    // A negative unit means not open; the destructor closes just those that were opened.
    int dis = -1, cif = -1;
    bv::BV_Atom_List_Type bvl;
    // The tolerance of 0.001 holds from here until the object is destroyed, so it covers the
    // reading of the structure file as well as the geometry.
    Call_State() { mg::set_epsg(0.001f); }
    ~Call_State() {
        if (dis >= 0)
            rt::close_unit(dis);
        if (cif >= 0)
            rt::close_unit(cif);
        bv::Free_BV_Atom_List(bvl);
        mg::set_epsg_default();
    }
    // A copy would close the same units and free the list a second time.
    Call_State(const Call_State &) = delete;
    Call_State &operator=(const Call_State &) = delete;
};

void write_structure_file(int n, const string &base) {
    const auto &h = t::Phase_Header[ix(n)];
    const auto &c = t::Phase_Cell_Type[ix(n)];
    const int u = open_new(base + ".lkf");
    if (u < 0) {
        rt::write_unit(Listing, "(a)", {" => Error opening the file: " + base + ".lkf"});
        return;
    }
    auto w = [u](std::string_view s) { rt::write_record(u, trimmed(s)); };
    w("!");
    // The title is cut at 256 characters; the padding that fit adds is removed again by w.
    w("Title " + lkrn_text::fit(" LKF-file generated from Kestrand for phase: " + h.Name, 256));
    w("!");
    string cell = "Cell  ";
    // The leading blank of the value text is trimmed as well, so the six cell values stand one
    // blank apart.
    for (std::size_t i = 0; i < 3; ++i)
        cell += " " + string(lkrn_text::trim(value_text(c.cell[i], c.cell_std[i])));
    for (std::size_t i = 0; i < 3; ++i)
        cell += " " + string(lkrn_text::trim(value_text(c.ang[i], c.ang_std[i])));
    w(cell);
    w("!");
    const string &symbol = t::Phase_Symmetry[ix(n)].Spg_Symbol;
    // The file ends here with a notice in place of the group and atoms. Write_Bond_Input_And_Run
    // tests the same symbol and returns before it would read this truncated file; the two tests
    // have to stay alike.
    if (symbol.find("unknown") != string::npos) {
        w(" Space group unknown! Calculation impossible!");
        w(" In a future release the user-given symmetry operators will be used");
        rt::close_unit(u);
        return;
    }
    w("SpGR  " + symbol);
    w("!");
    if (h.Nat > 0) {
        w("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
        // Atoms of the phases lie one after another in shared tables. With 4 and 3 atoms in phases
        // 1 and 2, the offset for phase 3 is 7 and its first atom is number 8.
        int offset = 0;
        for (int q = 1; q < n; ++q)
            offset += t::Phase_Header[ix(q)].Nat;
        for (int i = 1; i <= h.Nat; ++i)
            w(Lkf_Atom_Line(n, offset + i));
        w("!");
    }
    // These records bypass w, so their trailing blanks are kept.
    rt::write_record(u, "!   QueVALT instructions ");
    if (h.Jdi == 3) {
        rt::write_record(u, "DISTANCE ");
        rt::write_record(u, "RESTRAINTS ");
    }
    rt::write_unit(u, "(a,2f8.4)", {"DMAX ", h.Max_dst, h.Max_Angle});
    rt::write_unit(u, "(a,f8.4)", {"TOL  ", h.Tolerance});
    // The driver reads this file again by name as soon as this function returns, so its records
    // must have left the buffer and the unit must be closed.
    rt::flush_unit(u);
    rt::close_unit(u);
}

void dis_header(int u, const sf::File_List_Type &list) {
    for (const char *s :
         {"", "", "                      ==============================",
          "                      ====== PROGRAM QUEVALT ======",
          "                      ==============================",
          "    ***********************************************************************",
          "    * Distances, angles and Bond-Valence Sums from  *.lkf or *.cif files  *",
          "    ***********************************************************************", "",
          "            (Latkern diffraction suite: distances, angles and bond valences)", "", "",
          " => Content of the Kestrand generated LKF file: ", ""})
        rt::write_record(u, s);
    // Bounded by the line count and by the size of the vector, so a count larger than the stored
    // lines does not read past the end.
    for (int i = 0; i < list.nlines && static_cast<std::size_t>(i) < list.line.size(); ++i)
        rt::write_record(u, "         " + trimmed(list.line[static_cast<std::size_t>(i)]));
    // The counter is printed plus one: a counter of 0 shows as 1.
    rt::write_unit(u, "(/,a,i9,f10.3,/)",
                   {" => PARVAL (Numfile/Temperature): ", rg::Sequential_File_Counter + 1,
                    t::Sample_Temperature[0]});
}

void finished_in_error(int u, const string &mess) {
    rt::write_record(u, trimmed(mess));
    rt::write_record(u, "");
    rt::write_record(u, " => PROGRAM QUEVALT finished in error!");
}

} // namespace

string Bond_File_Base(int n) {
    return trimmed(rg::Run_File_Names[0]) + "_" + rt::int_text(n);
}

string Lkf_Atom_Line(int n, int a) {
    const auto &h = t::Phase_Header[ix(n)];
    auto &at = t::Atom_Param_Table;
    string species = t::Typ[ix(a)];
    // An atom of its own form factor (ANOM, MPOL) is the element of its label.
    if (lkrn_cif_detail::Own_Form_Factor(species, true)) {
        // Cutting or padding to exactly two characters makes species[1] exist for a one-letter
        // label too. "Mn3" gives "Mn", and "O1" gives "O" once its digit is blanked.
        species = lkrn_text::fit(t::Atom[ix(a)], 2);
        if (std::isdigit(static_cast<unsigned char>(species[1])))
            species[1] = ' ';
    }
    // For bond valences the species comes from the phase's ion lists instead, cations numbered
    // first and anions after them. With 2 cations, Spc 2 is the second cation and Spc 3 the first
    // anion. A number of 0, or one beyond the 16 names of a list, leaves the species found above.
    if (trimmed(h.Bv_Calc) == "BVS") {
        const int spc = t::Spc[ix(a)];
        if (spc >= 1 && spc <= h.N_cations && spc <= 16)
            species = h.Cation_Names[ix(spc)];
        else if (spc > h.N_cations && spc - h.N_cations <= 16)
            species = h.Anion_Names[ix(spc - h.N_cations)];
    }
    string line = "Atom " + trimmed(t::Atom[ix(a)]);
    place(line, 11, lkrn_text::fit(lkrn_text::trim(species), 4));
    // Nominal starting columns of x, y, z, Biso and Occ. The loop indexes them by slot number less
    // one, so the five slots must stay consecutive, with X equal to 1.
    const std::size_t columns[5] = {17, 31, 45, 59, 73};
    for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
        place(line, columns[s - 1],
              value_text(at.value(a, s),
                         lkrn_cif_detail::value_sigma(at.param_number(a, s), at.code(a, s))));
    return trimmed(line);
}

void Write_Bond_Input_And_Run(int n) {
    // Declared first so that each return below closes the units, frees the list and resets the
    // tolerance.
    Call_State st;
    const auto &h = t::Phase_Header[ix(n)];
    const string base = Bond_File_Base(n);
    // With Jbt 6 or -6 no file is written, and the read below takes the .lkf already present under
    // this name.
    if (std::abs(h.Jbt) != 6) {
        write_structure_file(n, base);
        if (t::Phase_Symmetry[ix(n)].Spg_Symbol.find("unknown") != string::npos)
            return;
    }
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    sf::File_List_Type list;
    // The flag is global to the library, so an error left by an earlier call would otherwise be
    // taken for a failure of this read.
    sf::ERR_Form = false;
    // Besides cell, group and atoms, the read returns the lines of the file in list, which
    // dis_header echoes into the listing.
    sf::Read_Structure_File(base + ".lkf", cell, spg, atoms, "LKF", std::nullopt, nullptr, &list);
    if (sf::ERR_Form) {
        lkrn_front_end::Write_Message(sf::ERR_Form_Mess);
        rt::write_unit(Listing, "(a)", {""});
        rt::write_unit(Listing, "(a)", {" => " + trimmed(sf::ERR_Form_Mess)});
        rt::write_unit(Listing, "(a)", {" => PROGRAM QUEVALT finished in error!"});
        rt::write_unit(Listing, "(a)", {""});
        return;
    }
    st.dis = open_new(base + ".dis");
    if (st.dis < 0) {
        rt::write_unit(
            Listing, "(a)",
            {" => Error opening the file: " + base + ".dis," +
             " probably there are two instances of the program running simultaneuously"});
        rt::write_unit(Listing, "(a)",
                       {" => No calculation of distances/angles/BVS have been performed "});
        return;
    }
    // The CIF is optional: if it cannot be opened, st.cif stays negative and the calculation goes
    // on without it.
    if (t::Rpa == -1) {
        st.cif = open_new(base + "_dis.cif");
        // A CIF's items belong to a data block, one word.
        if (st.cif >= 0) {
            // filename() drops the directories of the run code. A base of "runs/my test_1" gives
            // the block "data_my_test_1_dis".
            string block = std::filesystem::path(base + "_dis").filename().string();
            std::replace(block.begin(), block.end(), ' ', '_');
            rt::write_record(st.cif, "data_" + block);
        }
    }
    dis_header(st.dis, list);
    lkrn_crystal_metrics::write_crystal_cell(cell, st.dis);
    lkrn_crystallographic_symmetry::write_spacegroup(spg, st.dis, true);
    lkrn_atoms::Write_Atom_List(atoms, std::nullopt, st.dis);
    const bool bvs = trimmed(h.Bv_Calc) == "BVS";
    if (bvs) {
        bv::ERR_BVS = false;
        // The list must be sized before the atoms are copied into it, and the species are derived
        // from those copies.
        bv::Init_BV_Atom_List(atoms.Natoms, st.bvl);
        for (int i = 0; i < atoms.Natoms; ++i)
            st.bvl.Atom[static_cast<std::size_t>(i)] = atoms.Atom[static_cast<std::size_t>(i)];
        bv::Set_Species_From_Atoms(st.bvl, spg.Multiplicity, h.Tolerance);
        // The tables are looked up for the species just set, so this step is skipped when that one
        // failed. The test below catches an error of either and ends the run before the distances.
        if (!bv::ERR_BVS)
            bv::Set_Species_Tables_BVS(st.bvl);
        if (bv::ERR_BVS) {
            finished_in_error(st.dis, bv::ERR_BVS_Mess);
            return;
        }
    }
    geo::ERR_Geom = false;
    if (h.Jdi == 3) {
        int restraints = -1;
        su::get_logunit(restraints);
        // The phase number in the name keeps the restraints of several phases apart.
        const string rfile = "LKRN_Restraints_" + rt::int_text(n) + ".tpcr";
        geo::Write_Dist_Angle_Restraints(
            h.Max_dst, h.Max_Angle, cell, spg, atoms, st.dis, restraints,
            st.cif >= 0 ? std::optional<int>(st.cif) : std::nullopt, rfile);
    } else {
        geo::Write_Dist_Angle_Restraints(h.Max_dst, h.Max_Angle, cell, spg, atoms);
    }
    // A geometry error is told in the listing and on the front end but does not end the call, so
    // the bond-valence sums are still attempted.
    if (geo::ERR_Geom) {
        rt::write_record(st.dis, "");
        rt::write_record(st.dis, lkrn_text::fit(geo::ERR_Geom_Mess, 150));
        lkrn_front_end::Write_Message(geo::ERR_Geom_Mess);
    }
    if (bvs) {
        // Cleared again so that the test after Calc_BVS reports that call alone. An error there
        // adds a message to the listing, and what was written before it stays.
        bv::ERR_BVS = false;
        bv::Calc_BVS(st.bvl, st.dis, std::nullopt, std::nullopt, base);
        if (bv::ERR_BVS) {
            rt::write_record(st.dis, "");
            rt::write_record(st.dis, lkrn_text::fit(bv::ERR_BVS_Mess, 150));
        }
    }
}

} // namespace lkrn_bond_input
