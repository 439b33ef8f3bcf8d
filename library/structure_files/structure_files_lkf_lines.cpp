/*
 * Parses the lines of an LKF text into atoms, cell, wavelengths, ranges, space group symbol and
 * axis transformation. Atom data flows from the item list of lkf_atom_items through
 * read_atom_item, which runs the atom reader and then the anisotropic one, into the atom list or
 * point list. The other readers look up a single keyword between first and last and turn its
 * values into output arguments, some with defaults when it is absent. Failures are reported
 * through the shared ERR_Form state, so a caller has to test that after a call.
 */
#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
using lkrn_text::fit;
using lkrn_text::lower;
using lkrn_text::trim_left;
using lkrn_text::trim_right;
using lkrn_text::upper;

namespace {

// Longer labels are cut, so two labels that differ only after their fifth character become equal.
constexpr std::size_t Lkf_Label_Length = 5;
constexpr std::size_t Working_Line_Length = 132;

std::string head(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(n, s.size())));
}

// Reads the text as numbers with standard deviations, as read_key_valuestd does
// on a one-line list under the keyword.
int numbers_std(std::string_view keyword, std::string_view rest, std::span<float> v,
                std::span<float> s) {
    // The keyword is put back because the callers have already cut the leading words off. The
    // length limit covers keyword and blank too: with "atm", 128 characters of the values remain,
    // and anything beyond is lost.
    std::string line =
        head(std::string(keyword) + " " + std::string(trim_right(rest)), Working_Line_Length);
    const std::array<std::string, 1> list{line};
    int first = 1;
    int n = 0;
    su::read_key_valuestd(list, first, 1, keyword, v, s, n);
    return n;
}

// The digit at 1-based position p of t: a blank or an unreadable character is 0;
// `found` tells whether a digit stood there.
int digit_at(std::string_view t, std::size_t p, bool &found) {
    // The lower bound is tested first, since p is unsigned and p - 1 would wrap for 0.
    found = p >= 1 && p <= t.size() && t[p - 1] >= '0' && t[p - 1] <= '9';
    return found ? t[p - 1] - '0' : 0;
}

// Charge written in a type word: Fe3+, Fe+3 give 3, O2- gives -2. A sign with no
// digit beside it (K+, Cl-) is a single charge.
float charge_from_type(std::string_view t) {
    // Looks only at the first occurrence of the sign and at the characters beside it. `has`
    // reports the sign even when the result is 0, which keeps the caller from trying the other
    // one.
    auto from_sign = [&](char sign, bool &has) {
        std::size_t q = t.find(sign);
        has = q != std::string_view::npos;
        if (!has)
            return 0;
        const std::size_t p = q + 1;
        bool found = false;
        int d = 0;
        // Positions are 1-based. In "Fe3+" the sign is at 4 and the digit at 3; in "O-2" the sign
        // is at 2 and the digit again at 3.
        if (p == 2 || p == 4) {
            d = digit_at(t, 3, found);
        } else if (p == 3) {
            // With the sign third, the digit before it wins: "O2-" finds 2 at once, while "Fe+3"
            // finds "e" there and goes on to position 4. A sign in first place, or beyond the
            // fourth, gives 0.
            d = digit_at(t, 2, found);
            if (!found)
                d = digit_at(t, 4, found);
        } else {
            return 0;
        }
        return found ? d : 1;
    };
    bool has = false;
    int c = from_sign('+', has);
    if (!has)
        c = -from_sign('-', has);
    return static_cast<float>(c);
}

std::string chem_from_type(std::string_view t) {
    if (t.empty())
        return {};
    std::string c(1, lkrn_text::upper(t[0]));
    // A digit or sign in second place ends the symbol, so "O2-" gives "O" and "FE3+" gives "Fe".
    if (t.size() >= 2 && std::string_view("0123456789+-").find(t[1]) == std::string_view::npos)
        c.push_back(lkrn_text::lower(t[1]));
    return c;
}

} // namespace

namespace detail {
std::string chem_symbol_of(std::string_view t) {
    return chem_from_type(t);
}
} // namespace detail

// Consumes `line`: the leading words are cut from it one by one, so the caller must pass a copy if
// it still needs the text. After an error the atom is only partly filled, for example with its
// label but no coordinates.
void Read_LKF_Atom(std::string &line, Atom_Type &atom) {
    init_err_form();
    // The list readers pass the same Atom_Type for item after item, so it is initialised before
    // anything is read into it.
    lkrn_atoms::Init_Atom(atom);
    if (std::size_t h = line.find('#'); h != std::string::npos)
        atom.Info = std::string(trim_right(head(std::string_view(line).substr(h + 1), 40)));
    std::string word;
    su::cutst(line, nullptr, &word);
    // Only the first four letters count, in either case, so "Atoms" passes as well.
    if (upper(head(word, 4)) != "ATOM") {
        detail::set_error(" Error reading the ATOM keyword", 0, "Atom");
        return;
    }
    su::cutst(line, nullptr, &word);
    atom.Label = head(word, Lkf_Label_Length);
    su::cutst(line, nullptr, &word);
    // The charge and the chemical symbol come from this five-character word, while the stored
    // scattering symbol keeps four.
    const std::string t = head(word, 5);
    atom.Scatt_Symbol = head(t, 4);
    atom.Chem_Symbol = chem_from_type(t);
    std::array<float, 10> v{};
    std::array<float, 10> s{};
    const int n = numbers_std("atm", line, v, s);
    if (n < 1) {
        detail::set_error("Error reading parameters of atom:" + fit(atom.Label, 20), 0, "x y z");
        return;
    }
    if (n < 3) {
        detail::set_error("Error reading Coordinates of atom:" + fit(atom.Label, 20), 0, "x y z");
        return;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        atom.X[k] = v[k];
        atom.X_Std[k] = s[k];
    }
    // The values are positional: Biso, Occ, Moment and Charge can only be left out from the end.
    // Those missing keep what Init_Atom gave.
    if (n >= 4) {
        atom.Biso = v[3];
        atom.Biso_Std = s[3];
    }
    if (n >= 5) {
        atom.Occ = v[4];
        atom.Occ_Std = s[4];
    }
    if (n >= 6)
        atom.Moment = v[5];
    if (n >= 7)
        atom.Charge = v[6];
    // A charge written as zero counts as not given, so "Fe3+" with 0.0 in the seventh place still
    // ends up with 3.
    if (std::abs(atom.Charge) < 1.0e-5f)
        atom.Charge = charge_from_type(t);
}

void Read_LKF_Aniso(std::string_view line, Atom_Type &atom, std::string_view kind) {
    init_err_form();
    // Set before the values are read, so it changes even on failure; U, U_Std and Thermal_Kind
    // change only when exactly six values were read.
    atom.U_Kind.assign(kind);
    std::string copy(line);
    su::cutst(copy);
    std::array<float, 6> v{};
    std::array<float, 6> s{};
    const int n = numbers_std("Uval", copy, v, s);
    if (n != 6) {
        detail::set_error("  Error reading the anisotropic thermal parameters of atom:" +
                              fit(atom.Label, 20),
                          0, std::string(kind));
        return;
    }
    atom.U = v;
    atom.U_Std = s;
    atom.Thermal_Kind = "aniso";
}

namespace detail {

// Reads the atom (and its anisotropic line) of one item; false when it fails,
// with the error pair set and placed at the failing line.
bool read_atom_item(Lines lines, const Lkf_Atom_Item &item, Atom_Type &atom) {
    std::string copy(line_at(lines, item.line));
    Read_LKF_Atom(copy, atom);
    // Returning here matters: Read_LKF_Aniso starts with init_err_form and must not run over a
    // failed atom.
    if (ERR_Form) {
        // The atom reader sees a single line and reports place 0, so the real line is filled in
        // here.
        ERR_Form_Place.line = item.line;
        return false;
    }
    if (item.aniso_line > 0) {
        Read_LKF_Aniso(line_at(lines, item.aniso_line), atom, item.aniso_kind);
        if (ERR_Form) {
            ERR_Form_Place.line = item.aniso_line;
            return false;
        }
    }
    return true;
}

} // namespace detail

// The size of list.Atom is the capacity and is never changed here. Items that fail are skipped
// without leaving a gap, and Natoms counts the atoms stored.
void Read_LKF_Atoms(Lines lines, int first, int last, Atom_List_Type &list) {
    int c = 0;
    Atom_Type atom;
    for (const detail::Lkf_Atom_Item &item : detail::lkf_atom_items(lines, first, last)) {
        if (!detail::read_atom_item(lines, item, atom))
            continue;
        if (c >= static_cast<int>(list.Atom.size())) {
            detail::set_error(" => Too many atoms for the atom list: room for " +
                                  lkrn_runtime::int_text(list.Atom.size()) + " atoms",
                              item.line, "Atom");
            break;
        }
        list.Atom[static_cast<std::size_t>(c++)] = atom;
    }
    list.Natoms = c;
}

void Read_LKF_Atom_Points(Lines lines, int first, int last, Atom_Point_List_Type &points) {
    int c = 0;
    Atom_Type atom;
    const std::size_t room =
        std::min({points.point_name.size(), points.point_tag.size(), points.xyz.size()});
    // Taken by value so that aniso_line can be zeroed, which makes read_atom_item skip the tensor;
    // a bad anisotropic line then cannot cost the point.
    for (detail::Lkf_Atom_Item item : detail::lkf_atom_items(lines, first, last)) {
        item.aniso_line = 0;
        if (!detail::read_atom_item(lines, item, atom))
            continue;
        if (static_cast<std::size_t>(c) >= room) {
            detail::set_error(" => Too many atoms for the point list: room for " +
                                  lkrn_runtime::int_text(room) + " points",
                              item.line, "Atom");
            break;
        }
        const auto k = static_cast<std::size_t>(c++);
        points.xyz[k] = atom.X;
        points.point_tag[k] = 0;
        points.point_name[k] = head(atom.Label, 12);
    }
    points.npoints = c;
}

void Read_LKF_Cell_Values(Lines lines, int first, int last, std::array<float, 6> &cell) {
    init_err_form();
    std::array<float, 6> v{};
    std::array<int, 6> iv{};
    int n = 0;
    int i = lkf_keyword_line(lines, first, last, "cell");
    if (i > 0)
        su::read_key_value(lines, i, i, "cell", v, iv, n);
    // A missing keyword leaves n at 0 and so ends in the same error as a wrong count. `cell` is
    // untouched in both cases.
    if (n != 6) {
        detail::set_error(" Bad Cell Parameters...", i, "cell");
        return;
    }
    cell = v;
}

void Read_LKF_Wavelength(Lines lines, int first, int last, float &lambda1, float &lambda2,
                         float &ratio) {
    init_err_form();
    std::array<float, 3> v{};
    std::array<int, 3> iv{};
    int n = 0;
    int i = lkf_keyword_line(lines, first, last, "wave");
    if (i > 0)
        su::read_key_value(lines, i, i, "wave", v, iv, n);
    lambda1 = 1.54056f;
    ratio = 0.0f;
    // No value leaves both wavelengths at the default; one value serves for both, with ratio 0.
    // Two values imply a ratio of 0.5, and a third replaces it. A missing keyword is no error.
    switch (n) {
    case 0:
        lambda2 = lambda1;
        break;
    case 1:
        lambda1 = lambda2 = v[0];
        break;
    case 2:
        lambda1 = v[0];
        lambda2 = v[1];
        ratio = 0.5f;
        break;
    default:
        lambda1 = v[0];
        lambda2 = v[1];
        ratio = v[2];
        break;
    }
}

void Read_LKF_Stl_Range(Lines lines, int first, int last, float &stlmin, float &stlmax) {
    init_err_form();
    std::array<float, 2> v{};
    std::array<int, 2> iv{};
    int n = 0;
    int i = lkf_keyword_line(lines, first, last, "rngsl");
    if (i > 0)
        su::read_key_value(lines, i, i, "rngsl", v, iv, n);
    stlmin = 0.0f;
    stlmax = 1.0f;
    // A single value is the upper limit: "rngsl 0.6" gives 0 to 0.6.
    if (n == 1) {
        stlmax = v[0];
    } else if (n >= 2) {
        stlmin = v[0];
        stlmax = v[1];
    }
}

void Read_LKF_Spg_Symbol(Lines lines, int first, int last, std::string &symbol,
                         std::optional<bool> flag, std::size_t symbol_length) {
    init_err_form();
    symbol.clear();
    auto take = [&](std::string_view key) {
        if (auto item = detail::find_lkf_keyword(lines, first, last, key))
            symbol = std::string(trim_right(head(item->value, symbol_length)));
    };
    // The presence of the flag decides, not its value: an optional holding false still selects
    // "subg".
    take(flag ? "subg" : "spgr");
    // A keyword that is found but has a blank value also leads to the second keyword.
    if (symbol.empty())
        take("spaceg");
    if (symbol.empty())
        detail::set_error(" Problems reading the Space Group symbol/number", 0, "spgr");
}

void Read_LKF_Transformation(Lines lines, int first, int last, lkrn_vec3::Mat3 &matrix,
                             lkrn_vec3::Vec3 &origin) {
    init_err_form();
    std::array<float, 12> v{};
    std::array<int, 12> iv{};
    int n = 0;
    int i = lkf_keyword_line(lines, first, last, "trans");
    std::string rest;
    if (i > 0)
        su::read_key_value(lines, i, i, "trans", v, iv, n, '#', &rest);
    // Saved now because get_transf below works with the same error state of the string utilities.
    const bool numbers_ok = !su::ERR_String;
    const std::string text = head(lower(rest), 80);
    if (n == 12 && numbers_ok) {
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                matrix(r, c) = v[3 * r + c];
        for (std::size_t k = 0; k < 3; ++k)
            origin[k] = v[9 + k];
        return;
    }
    // Without twelve good numbers the setting must come as text. With none, as when the keyword is
    // missing, matrix and origin keep their values.
    if (lkrn_text::trim(text).empty()) {
        detail::set_error(" Bad matrix/origin setting...", 0, "trans");
        return;
    }
    std::array<std::array<float, 3>, 3> m{};
    std::array<float, 3> o{};
    su::get_transf(text, m, o);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            matrix(r, c) = m[r][c];
    for (std::size_t k = 0; k < 3; ++k)
        origin[k] = o[k];
    // Tested after the copy, so on this error matrix and origin have already been overwritten.
    if (su::ERR_String)
        detail::set_error(" Bad matrix/origin setting in string: " + std::string(trim_right(text)) +
                              " -> " + std::string(trim_right(su::ERR_String_Mess)),
                          i, "trans");
}

} // namespace lkrn_structure_files
