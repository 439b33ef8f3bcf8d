/*
 * Writes a phase's cell, symbol and atoms as text records in one of two layouts.
 * Write_Drawing_Input opens the file through the run files, sets the lattice globals for the
 * phase, finds where its atoms start and calls the layout that Jvi selects. The first layout
 * spells out the symmetry as operator, inversion and centring records; the second gives the space
 * group symbol and fixed drawing records, then atoms with their labels split in two. Both write to
 * the same fixed unit and read the lattice globals, so the opening and the Phase_Latsym call must
 * come first.
 */
#include "engine/export/drawing_input.h"

#include <string>
#include <string_view>

#include "engine/export/export_support.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_drawing_input {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace cs = lkrn_crystallographic_symmetry;
namespace ed = lkrn_export_support::detail;
using ed::ix;
using std::string;

// Must stay the unit that option 15 of Open_Run_Files connects, since nothing here opens it
// directly.
constexpr int Unit = 18;

bool digit(char c) {
    return c >= '0' && c <= '9';
}

void cell_record(int ph) {
    const auto &c = t::Phase_Cell_Type[ix(ph)];
    rt::write_unit(Unit, "(a,6f10.4)",
                   {"CELL ", c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]});
}

float coordinate(int a, int k) {
    return t::Atom_Param_Table.value(a, k);
}

// The centring records of the lattice letter, each text 19 characters.
void centring_records() {
    const char *A = "X, 1/2+Y, 1/2+Z    ", *B = "1/2+X, Y, 1/2+Z    ", *C = "1/2+X, 1/2+Y, Z    ";
    std::vector<const char *> texts;
    switch (cs::Lat_Symbol) {
    case 'A':
        texts = {A};
        break;
    case 'B':
        texts = {B};
        break;
    case 'C':
        texts = {C};
        break;
    case 'I':
        texts = {"1/2+X, 1/2+Y, 1/2+Z"};
        break;
    case 'R':
        texts = {"1/3+X, 2/3+Y, 2/3+Z", "2/3+X, 1/3+Y, 1/3+Z"};
        break;
    case 'F':
        texts = {A, B, C};
        break;
    default:
        break;
    }
    for (const char *s : texts)
        rt::write_unit(Unit, "(a,a)", {"DUPL ", s});
}

void first_layout(int ph, int offset, int nat) {
    const auto &h = t::Phase_Header[ix(ph)];
    const auto &s = t::Phase_Symmetry[ix(ph)];
    rt::write_unit(Unit, "(a,a70)", {"TITL ", lkrn_text::fit(h.Name, 70)});
    rt::write_unit(Unit, "(a,a)", {"Remark: ", lkrn_text::fit(s.Spg_Symbol, 20)});
    cell_record(ph);
    // A phase without atoms gets one blank record in place of the atom list.
    if (nat <= 0)
        rt::write_record(Unit, "");
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        rt::write_unit(Unit, "(a,1x,a,1x,3f10.5)",
                       {"ATOM", lkrn_text::fit(t::Atom[ix(a)], 6), coordinate(a, 1),
                        coordinate(a, 2), coordinate(a, 3)});
    }
    for (int j = 1; j <= ed::reduced_count(ph); ++j) {
        lkrn_vec3::Mat3i R;
        lkrn_vec3::Vec3 tr;
        ed::reduced_operator(ph, j, R, tr);
        // Each of the three rows goes out as its translation followed by its three rotation
        // integers, in the order the format repeats; changing the loop nesting would put values in
        // the wrong fields.
        rt::OutList items{"SYMM "};
        for (std::size_t k = 0; k < 3; ++k) {
            items.add(tr[k]);
            for (std::size_t c = 0; c < 3; ++c)
                items.add(R(k, c));
        }
        rt::write_unit(Unit, "(a,3(f12.6,3i4))", items);
    }
    // The inversion is written as a record of its own, moved by one whole cell along each axis: x
    // = 0.2 goes to 0.8 instead of -0.2.
    if (s.Cen == 2)
        rt::write_record(Unit, "DUPL  1-X,1-Y,1-Z");
    if (cs::Lat_Count > 1)
        centring_records();
    for (const char *l : {"BOX    0.05  0.05  0.05", "ADD", "END"})
        rt::write_record(Unit, l);
}

void second_layout(int ph, int offset, int nat) {
    const auto &h = t::Phase_Header[ix(ph)];
    const auto &s = t::Phase_Symmetry[ix(ph)];
    // The title always fills 70 columns, which puts the lattice letter in column 79.
    rt::write_unit(Unit, "(a,a70,3x,a)",
                   {"TITL ", lkrn_text::fit(h.Name, 70), string(1, cs::Lat_Symbol)});
    cell_record(ph);
    rt::write_unit(Unit, "(a,a)", {"SPGR ", lkrn_text::fit(s.Spg_Symbol, 20)});
    for (const char *l :
         {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
          "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
          "PARA 1 1 1 1 1 1 1 3.3", "END"})
        rt::write_record(Unit, l);
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        string element, number;
        Split_Drawing_Label(t::Atom[ix(a)], element, number);
        rt::write_unit(Unit, "(a,1x,a,3f10.5)",
                       {element, number, coordinate(a, 1), coordinate(a, 2), coordinate(a, 3)});
    }
}

} // namespace

void Split_Drawing_Label(const string &label, string &element, string &number) {
    // Four characters are needed because l[1] and l[2] are read without a length check. Both
    // splits keep that total, 1 + 3 or 2 + 2, so the coordinates line up after them.
    string l = lkrn_text::fit(label, 4);
    if (digit(l[1])) {
        element = l.substr(0, 1);
        number = l.substr(1, 3);
        return;
    }
    // Without a digit in third place the number becomes 1 and whatever stood there is lost: Fe12
    // gives Fe and 12, but Fe and Fea3 both give Fe and 1. O1 has already left above as O and 1.
    if (!digit(l[2]))
        l.replace(2, 2, " 1");
    element = l.substr(0, 2);
    number = l.substr(2, 2);
}

void Write_Drawing_Input(int ph) {
    // Cleared first, so that an error left by an earlier opening is not taken for one of this
    // file.
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(15, 0, ph);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
    int offset = 0;
    for (int q = 1; q < ph; ++q)
        offset += t::Phase_Header[ix(q)].Nat;
    const auto &h = t::Phase_Header[ix(ph)];
    t::Phase_Latsym(h, t::Phase_Symmetry[ix(ph)], t::Phase_Symmetry[ix(ph)].Spg_Symbol);
    if (h.Jvi == 1)
        first_layout(ph, offset, h.Nat);
    else if (h.Jvi == 2)
        second_layout(ph, offset, h.Nat);
    rt::close_unit(Unit);
}

} // namespace lkrn_drawing_input
