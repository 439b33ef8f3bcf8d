/*
 * Sorts atoms into free atoms, group heads and members, and builds a format just wide enough for
 * an integer. An atom's entry in the role table decides first; its label is parsed only when that
 * entry is none of the three set roles.
 */
#include "engine/model/pcr_labels.h"

#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_pcr_labels {

namespace {

bool is_digit_1_9(char c) {
    return c >= '1' && c <= '9';
}

} // namespace

bool Only_Zero_Digits(std::string_view text) {
    for (char c : lkrn_text::trim_right(text))
        if (is_digit_1_9(c))
            return false;
    return true;
}

bool Label_Number_Is_One(std::string_view label) {
    const std::string_view l = lkrn_text::trim_right(label);
    std::size_t from = 0;
    // The number may start at the second or third character: C01 reads 1, C10 reads 10, and C001
    // finds no start.
    if (l.size() >= 2 && is_digit_1_9(l[1]))
        from = 1;
    else if (l.size() >= 3 && is_digit_1_9(l[2]))
        from = 2;
    else
        return false;
    int n = 0;
    if (lkrn_runtime::read_list(l.substr(from), {n}) != 0)
        return false;
    // A list-directed read stops at a blank: "1 x" would pass, "1a" does not.
    return n == 1;
}

Rigid_Atom_Kind Rigid_Kind_Of_Label(std::string_view label) {
    // Tested first, so that C0 or a blank label is free instead of ending as Member.
    if (Only_Zero_Digits(label))
        return Rigid_Atom_Kind::Ordinary;
    return Label_Number_Is_One(label) ? Rigid_Atom_Kind::Head : Rigid_Atom_Kind::Member;
}

Rigid_Atom_Kind Rigid_Kind_Of_Atom(int a) {
    namespace t = lkrn_engine_tables;
    if (a < 1 || a > t::Max_Atoms)
        return Rigid_Atom_Kind::Ordinary;
    const auto i = static_cast<std::size_t>(a - 1);
    switch (t::Rigid_Role[i]) {
    case Rigid_Role_Ordinary:
        return Rigid_Atom_Kind::Ordinary;
    case Rigid_Role_Head:
        return Rigid_Atom_Kind::Head;
    case Rigid_Role_Member:
        return Rigid_Atom_Kind::Member;
    default:
        return Rigid_Kind_Of_Label(t::Atom[i]);
    }
}

bool Frame_Point_Head(int a) {
    namespace t = lkrn_engine_tables;
    // The kind test goes first: an atom number out of range is Ordinary and never reaches the
    // table.
    return Rigid_Kind_Of_Atom(a) == Rigid_Atom_Kind::Head &&
           std::lround(std::abs(
               t::Atom_Param_Table.value(a, lkrn_model_slots::Atom_Slot::RGB_Option))) == 3;
}

void Integer_Format(int n, std::string &format, int *width) {
    int k = 1;
    // Widened before negation, as the lowest int has no positive counterpart. For -12, k reaches
    // 2, then 3 with the sign.
    long long m = n < 0 ? -static_cast<long long>(n) : n;
    while (m >= 10) {
        m /= 10;
        ++k;
    }
    if (n < 0)
        ++k;
    format = "(a,i" + lkrn_runtime::int_text(k) + ")";
    if (width)
        *width = k;
}

} // namespace lkrn_pcr_labels
