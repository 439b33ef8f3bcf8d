// The block of free atoms of a molecular crystal file: an ATOM header with the
// count, then one line per atom, each marked line followed by its multipliers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "library/crystal/atoms.h"
#include "library/foundation/string_util.h"
#include "library/molecules/molecules.h"
#include "library/molecules/molecules_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_molecules {

namespace {

// Characters beyond this width are dropped before anything is parsed, so numbers there are never
// seen.
constexpr std::size_t Record_Length = 80;
// Five numbers are taken; one slot more tells a longer line.
constexpr std::size_t Slots = 6;

// Numbers found on one line: v as reals, iv as integers, n how many. One object is reused for all
// lines, so only the first n slots may be trusted to belong to the current line.
struct Numbers {
    std::array<float, Slots> v{};
    std::array<int, Slots> iv{};
    int n = 0;
};

void read_numbers(std::string_view text, Numbers &num) {
    lkrn_string_utilities::getnum(text, num.v, num.iv, num.n);
}

// The next record, cut or padded to 80 characters and left-adjusted.
bool next_record(int unit, std::string &line) {
    std::string record;
    if (lkrn_runtime::read_record(unit, record) != 0)
        return false;
    // The cut comes before the shift to the left, so leading blanks use up part of the 80
    // characters.
    line = lkrn_text::adjust_left(lkrn_text::fit(record, Record_Length));
    return true;
}

// The messages of this reader end in blanks that tell them apart.
void fail(std::string_view text) {
    detail::set_error(text);
    // Stored again as passed, so that the closing blanks are sure to be kept.
    ERR_Molec_Mess = std::string(text);
}

} // namespace

// Searches for the header, takes the count and fills atoms from the front. The count is set before
// the atom lines are read, so after a later failure it still holds the full number although only
// the first entries were filled; callers test ERR_Molec first.
void Read_Free_Atoms(int unit, std::span<lkrn_atoms::Atom_Type> atoms, int &atom_count) {
    init_err_molec();
    atom_count = 0;
    std::string line;
    for (;;) {
        if (!next_record(unit, line)) {
            fail("Atoms Information not found in file! ");
            return;
        }
        // Only four characters are compared, in either case, so "Atoms 12" also opens the block.
        // Records before the header are skipped.
        if (lkrn_text::upper(line.substr(0, 4)) == "ATOM")
            break;
    }
    // Takes off the header word, leaving the count as the only number expected.
    lkrn_string_utilities::cutst(line);
    Numbers num;
    read_numbers(line, num);
    // A fraction is cut off, so 3.7 counts as 3. A count of 0 is accepted and reads no atom lines.
    const int n = num.n == 1 ? static_cast<int>(std::trunc(num.v[0])) : 0;
    // A negative count names no block.
    if (num.n != 1 || n < 0) {
        fail("Number of Free atoms not found in file! ");
        return;
    }
    // The size is checked while atom_count is still 0, so a refused block reports no atoms.
    if (static_cast<std::size_t>(n) > atoms.size()) {
        fail("Error in Read_Free_Atoms: more free atoms than the atom array holds");
        return;
    }
    atom_count = n;
    for (int i = 0; i < n; ++i) {
        if (!next_record(unit, line)) {
            fail("Free atoms Information was incomplete ");
            return;
        }
        std::string label, symbol;
        // Each call removes one word from the front of the line: first the label, then the symbol.
        // What remains is numbers and perhaps the mark.
        lkrn_string_utilities::cutst(line, nullptr, &label);
        lkrn_string_utilities::cutst(line, nullptr, &symbol);
        label =
            std::string(lkrn_text::trim(label.substr(0, std::min<std::size_t>(6, label.size()))));
        symbol = symbol.substr(0, std::min<std::size_t>(4, symbol.size()));
        // Label and symbol are already gone, so a label containing "vary" is not taken for the
        // mark. Text from the mark onward is cut off before the numbers are read.
        std::string rest = lkrn_text::upper(line);
        const std::size_t vary = rest.find("VARY");
        if (vary != std::string::npos)
            rest.resize(vary);
        read_numbers(rest, num);
        if (num.n > 5) {
            fail("Error in Read_Free_Atoms: more than five numbers on the line of atom: " + label);
            return;
        }
        std::array<float, 5> v{};
        for (std::size_t k = 0; k < 5; ++k)
            v[k] = num.v[k];
        // The order is x, y, z, Biso, Occ. Two numbers or fewer give the origin, Biso 0 and Occ 1;
        // three keep the position with Biso 0 and Occ 1; "0.1 0.2 0.3 0.5" gives Biso 0.5 and Occ
        // 1.
        if (num.n <= 2)
            v = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        else if (num.n == 3)
            v[3] = 0.0f;
        if (num.n <= 4)
            v[4] = 1.0f;
        lkrn_atoms::Atom_Type &a = atoms[static_cast<std::size_t>(i)];
        a.Label = label;
        a.Chem_Symbol = lkrn_text::fit(symbol, 2);
        a.X = Vec3{v[0], v[1], v[2]};
        a.Biso = v[3];
        a.Occ = v[4];
        // An unmarked atom has no multiplier line, and its multipliers keep the values the
        // caller's array held.
        if (vary == std::string::npos)
            continue;
        // Lines starting with '!' between an atom and its multipliers are passed over; the end of
        // the file here is an error.
        do {
            if (!next_record(unit, line)) {
                fail("Error reading the refinement codes of free atoms ");
                return;
            }
        } while (!line.empty() && line[0] == '!');
        read_numbers(line, num);
        if (num.n != 3 && num.n != 5) {
            fail("Error reading the refinement codes of free atoms  ");
            return;
        }
        a.X_Multiplier = Vec3{num.v[0], num.v[1], num.v[2]};
        // With three numbers only the position is covered, and the Biso and Occ multipliers stay
        // as they were.
        if (num.n == 5) {
            a.Biso_Multiplier = num.v[3];
            a.Occ_Multiplier = num.v[4];
        }
    }
}

} // namespace lkrn_molecules
