// The records that the writers of the crystal+magnetic and modulated phases
// share.
#include <string>

#include "engine/control_file/pcr_atom_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_atoms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;

} // namespace

// The write factors touch only the five values; the codewords below them go out as stored. Slots 1
// to 5 take factors 0 to 4 through ix.
void Write_Atom_Record(int unit, int j, int a, int last) {
    auto &at = t::Atom_Param_Table;
    const auto f = Write_Factors(j);
    const std::string comment(lkrn_text::trim(t::Atom_Comment[ix(a)]));
    const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
    const std::string typ = lkrn_text::fit(t::Typ[ix(a)], 4);
    rt::OutList v{label, typ, t::Mag[ix(a)], t::Vek[ix(a)]};
    for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
        v.add(at.value(a, s) * f[ix(s)]);
    v.add(t::N_t[ix(a)]).add(last);
    // An atom without a comment adds no item, so the last "a" of the format has nothing to print.
    if (!comment.empty())
        v.add(comment);
    lkrn_pcr_records::Write_Record(unit, "(a,1x,a,3x,i4,1x,i2,1x,5f10.5,2i5,2x,a)", v);
    rt::OutList c;
    for (int s = Atom_Slot::X; s <= Atom_Slot::Occ; ++s)
        c.add(at.code(a, s));
    // The 22 blanks are the width before the first value (6+1+4+3+4+1+2+1), which puts each
    // codeword under its value in a field of the same width, 10.
    lkrn_pcr_records::Write_Record(unit, "(22x,5f10.2)", c);
}

// The format is built from the slot count and the indent: slots 19 to 25 with indent 0 give
// "(7f11.5,a)" and "(7f11.2)", and an indent of 4 puts "4x," in front of both. The value format
// holds its "a" even when mark is null and no text item was added.
void Write_Value_Code_Pair(int unit, int a, int from, int to, const char *mark, int indent) {
    auto &at = t::Atom_Param_Table;
    const int n = to - from + 1;
    const std::string lead = indent > 0 ? rt::write_fmt("(i0,a)", {indent, "x,"}) : std::string();
    rt::OutList v;
    for (int s = from; s <= to; ++s)
        v.add(at.value(a, s));
    if (mark)
        v.add(mark);
    lkrn_pcr_records::Write_Record(unit, rt::write_fmt("(a,a,i0,a)", {"(", lead, n, "f11.5,a)"}),
                                   v);
    rt::OutList c;
    for (int s = from; s <= to; ++s)
        c.add(at.code(a, s));
    lkrn_pcr_records::Write_Record(unit, rt::write_fmt("(a,a,i0,a)", {"(", lead, n, "f11.2)"}), c);
}

// Unlike the general pair, the fields are 10 wide here, for the values as for the codewords, so
// the two records line up.
void Write_Beta_Pair(int unit, int a, int indent) {
    auto &at = t::Atom_Param_Table;
    const std::string lead = indent > 0 ? rt::write_fmt("(i0,a)", {indent, "x,"}) : std::string();
    rt::OutList v;
    for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
        v.add(at.value(a, s));
    v.add(" <-Betas");
    lkrn_pcr_records::Write_Record(unit, "(" + lead + "6f10.5,a)", v);
    rt::OutList c;
    for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
        c.add(at.code(a, s));
    lkrn_pcr_records::Write_Record(unit, "(" + lead + "6f10.2)", c);
}

// The split into 19-25 and 26-32 is the one Read_Extra_Lines uses, seven values and seven
// codewords at a time.
void Write_Form_Factor_Pairs(int unit, int a) {
    Write_Value_Code_Pair(unit, a, 19, 25, " <-FormFactor", 0);
    Write_Value_Code_Pair(unit, a, 26, 32, nullptr, 0);
}

} // namespace lkrn_pcr_atoms
