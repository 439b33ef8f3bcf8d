/*
 * Splits a phase's atoms into free atoms and rigid blocks by the number inside each label, and
 * builds the rows and labels that go with them. The number decides: none or 0 makes a free atom, 1
 * begins a block, and a higher one joins the block begun last, so the grouping depends on atom
 * order. Atoms come from the engine tables, where the phases share one running numbering.
 */
#include "editor/model/sections/rigid_body_atoms.h"

#include <algorithm>
#include <cctype>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

// The block number a label encodes: from characters 2 to 4 when the second is a digit, from
// 3 and 4 when the third is; -1 for none.
int label_number(const std::string &label) {
    auto digits = [&label](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t k = from;
             k < std::min(to, label.size()) && std::isdigit(static_cast<unsigned char>(label[k]));
             ++k)
            n = 10 * n + (label[k] - '0');
        return n;
    };
    // "C12" gives 12; three digits at most are read.
    if (label.size() > 1 && std::isdigit(static_cast<unsigned char>(label[1])))
        return digits(1, 4);
    if (label.size() > 2 && std::isdigit(static_cast<unsigned char>(label[2])))
        return digits(2, 4);
    return -1;
}

std::string block_name(const std::string &label) {
    // The one caller passes labels numbered 1, so there is a '1' to cut at: "Fe1" gives "Fe".
    return label.substr(0, label.find('1'));
}

} // namespace

// Appends to both lists without clearing them; after false they keep what was gathered so far.
bool Classify_Rigid_Atoms(int ph, std::vector<int> &free_atoms, std::vector<Rigid_Block> &blocks) {
    int o = 0;
    // With 5 and 3 atoms in the phases before it, phase 3 starts at atom 9.
    for (int k = 1; k < ph; ++k)
        o += std::max(0, t::Phase_Header(k).Nat);
    for (int i = 1; i <= std::max(0, t::Phase_Header(ph).Nat); ++i) {
        const int a = o + i;
        const std::string label(lkrn_text::trim(t::Atom(a)));
        const int n = label_number(label);
        if (n <= 0) {
            free_atoms.push_back(a);
        } else if (n == 1) {
            blocks.push_back({block_name(label), {a}});
        } else if (blocks.empty()) {
            // A next atom with no block begun belongs nowhere.
            return false;
        } else {
            blocks.back().atoms.push_back(a);
        }
    }
    return true;
}

Atom_Row Rigid_Row_Start(int ph, int position) {
    const auto held = detail::Edited_Phase::Of(ph);
    Atom_Row r;
    r.n_t = held.n_t(position);
    r.spc = held.spc(position);
    for (int s = 1; s <= static_cast<int>(r.codes.size()); ++s)
        r.codes[static_cast<std::size_t>(s - 1)] = held.code(position, s);
    return r;
}

std::string Rigid_Block_Atom_Label(std::string_view name, int j) {
    // Trimming comes before the cut, so leading blanks do not use up the three characters.
    return std::string(lkrn_text::trim(name)).substr(0, 3) + lkrn_runtime::int_text(j);
}

} // namespace lkrn_vosil
