// Magnetic CIF reader: a line scanner that collects single items and loop rows, then the
// records built from them.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
namespace su = lkrn_string_utilities;
using detail::set_error;
using lkrn_text::trim;
using lkrn_text::trim_right;

// Turns the text of a magnetic CIF into a cell, a magnetic group and a list of atoms. The work is
// done in two passes: scan walks the lines, giving single items to item and loops to loop, which
// notes the column positions and keeps the raw rows in a Scan; build then makes the records from
// those rows. Operators are built before atoms, because site multiplicities and occupancies need
// them. A step that returns false ends the run, and records filled up to then stay as they are.
constexpr std::size_t Line_Width = 132;
// Upper limit for the rows of one loop, checked in rows. The error text there spells out 384 by
// hand, so the two have to change together.
constexpr std::size_t Max_Rows = 384;
// This is 8 pi squared, from B = 8 pi^2 U: build_atoms multiplies U by it to get B and divides B
// by it to get U.
constexpr float B_To_U = 78.95683f;

bool contains(std::string_view s, std::string_view key) {
    return s.find(key) != std::string_view::npos;
}

// A string shorter than the key gives false, since substr stops at its end and the comparison then
// fails.
bool starts(std::string_view s, std::string_view key) {
    return s.substr(0, key.size()) == key;
}

// Removes a comment: "#" at the start of the line or after a blank, outside quotes.
std::string strip_comment(std::string_view l) {
    char quote = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const char c = l[i];
        if (quote) {
            // A quote closes only before a blank or the end of the line, so the apostrophe in
            // 'a'b' stays inside the text and a "#" after it is still no comment.
            if (c == quote && (i + 1 == l.size() || l[i + 1] == ' '))
                quote = 0;
        } else if ((c == '\'' || c == '"') && (i == 0 || l[i - 1] == ' ')) {
            quote = c;
        } else if (c == '#' && (i == 0 || l[i - 1] == ' ')) {
            return std::string(l.substr(0, i));
        }
    }
    return std::string(l);
}

// Blank-separated words; a quoted group (single or double quotes) is one word with its
// quotes. Words are never cut.
std::vector<std::string> words_of(std::string_view s) {
    // Gives "Fe1 'x, y, z' 2" as three words, the second with its blanks and quotes. Runs of
    // blanks count as one separator and an empty line gives an empty list, so callers test the
    // size or go through word_at.
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i >= s.size())
            break;
        std::size_t j = i;
        if (s[i] == '\'' || s[i] == '"') {
            const char q = s[i];
            j = i + 1;
            while (j < s.size() && !(s[j] == q && (j + 1 == s.size() || s[j + 1] == ' ')))
                ++j;
            // Takes in the closing quote. When the quote is never closed, j is already at the end
            // and the min keeps it there, so the rest of the line becomes one word.
            j = std::min(j + 1, s.size());
        } else {
            while (j < s.size() && s[j] != ' ')
                ++j;
        }
        w.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

// Takes the quotes off only when the same mark stands at both ends; other text comes back just
// trimmed. This differs from strip_ends, which drops the end characters whatever they are.
std::string unquote(std::string_view t) {
    t = trim(t);
    if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front())
        return std::string(t.substr(1, t.size() - 2));
    return std::string(t);
}

// The value without its first and last characters, as the quoted items are given.
std::string strip_ends(std::string_view value, std::size_t width) {
    // The cut to width comes before the ends are dropped, so the quotes count towards it. A value
    // of two characters or fewer, such as an empty pair of quotes, gives an empty string.
    std::string_view v = trim(value.substr(0, std::min(value.size(), width)));
    if (v.size() <= 2)
        return {};
    return std::string(trim(v.substr(1, v.size() - 2)));
}

enum class Kind { None, Irreps, Kvec, Types, Constr, Old_Ops, New_Ops, Centring, Sites, Moments };

// Column numbers as word_at takes them: 1 is the first word of a row and 0 means the loop has no
// such column. loop fills them from the data names and the build methods read the rows with them.
struct Columns {
    // irreps: dim, small, direction, action, modes, presence (0 = absent)
    std::array<int, 6> irr{};
    // sites: type, x, y, z, U, B, occ, mult, wyckoff
    std::array<int, 9> site{};
    // moments: label, x, y, z and the number of columns
    std::array<int, 4> mom{1, 0, 0, 0};
    int mom_cols = 4;
    // operators and centrings: operation and magnetic-part columns
    int op_xyz = 2, op_m = 3;
    int cen_xyz = 2, cen_m = 3;
};

// What the scan leaves for the build. ops holds the rows of either operator form; n_old and n_new
// tell which one, as each operator loop sets its own count and puts the other to 0. A second loop
// of the same kind replaces the rows of the first.
struct Scan {
    std::array<float, 6> cell{}, cell_std{};
    std::vector<std::string> irreps, kvecs, types, constr, ops, cens, sites, moms;
    int n_old = 0, n_new = 0;
    bool quoted_k = false;
    Columns col;
};

// The first data name of a loop decides its kind. The name must be in lower case and match in
// full, so "_atom_site_label" and "_atom_site_moment_label" cannot be mixed up; any other name
// gives None and the loop is not collected.
Kind kind_of(std::string_view first) {
    static constexpr std::array<std::pair<std::string_view, Kind>, 16> kinds = {{
        {"_irrep_id", Kind::Irreps},
        {"_magnetic_propagation_vector_seq_id", Kind::Kvec},
        {"_atom_type_symbol", Kind::Types},
        {"_magnetic_atom_site_moment_symmetry_constraints_label", Kind::Constr},
        {"_magnetic_space_group_symop_id", Kind::Old_Ops},
        {"_space_group_symop.magn_id", Kind::New_Ops},
        {"_space_group_symop_magn_id", Kind::New_Ops},
        {"_space_group_symop_magn_operation.id", Kind::New_Ops},
        {"_space_group.magn_symop_id", Kind::New_Ops},
        {"_space_group_symop.magn_centering_id", Kind::Centring},
        {"_space_group_symop_magn_centering_id", Kind::Centring},
        {"_space_group_symop_magn_centering.id", Kind::Centring},
        {"_magnetic_atom_site_label", Kind::Sites},
        {"_atom_site_label", Kind::Sites},
        {"_magnetic_atom_site_moment_label", Kind::Moments},
        {"_atom_site_moment_label", Kind::Moments},
    }};
    for (const auto &[name, k] : kinds)
        if (first == name)
            return k;
    if (first == "_atom_site_moment.label")
        return Kind::Moments;
    return Kind::None;
}

// A row that starts with "_", "loop_" or "data_" in any case ends the rows, and so does an empty
// line. The line is not used up, so the scan meets it again as an item or a new loop.
bool loop_end(std::string_view l) {
    const std::string low = lkrn_text::lower(trim(l));
    return low.empty() || low[0] == '_' || starts(low, "loop_") || starts(low, "data_");
}

// One data row: the words of its own line; "?" and "." stand for nothing.
bool read_int_word(std::string_view w, int &v) {
    return lkrn_runtime::read_list(w, {v}) == 0;
}

// False, v and s 0, for a word that is no CIF number.
bool num_std(std::string_view w, float &v, float &s) {
    return lkrn_structure_files::cif_number_std(w, v, s);
}

// CIF's unknown and inapplicable (or no column) leave a value at 0, as they did.
bool num_std_or_none(std::string_view w, float &v, float &s) {
    // Works because num_std has already put v and s to 0 when it fails: the later tests only
    // decide whether that 0 is accepted. Text such as "abc" still gives false.
    return num_std(w, v, s) || w.empty() || w == "?" || w == ".";
}

// Columns count from 1. A column of 0 or one past the end of the row gives an empty string, so
// callers can ask for an absent column without a test of their own.
std::string word_at(const std::vector<std::string> &w, int col) {
    return col >= 1 && col <= static_cast<int>(w.size()) ? w[col - 1] : std::string();
}

// The chemical symbol of a type symbol or a label: Fe3+ gives Fe, O2- gives O.
std::string chemical_symbol(std::string_view s) {
    std::string out;
    if (s.empty())
        return out;
    // The case is made regular, so FE3+ and fe3+ both give Fe. The second character is kept unless
    // it is a digit or a sign; build_atoms compares the result with the first word of the atom
    // type rows.
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (s.size() >= 2 && std::string_view("1234567890+-").find(s[1]) == std::string_view::npos)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    return out;
}

// The magnetic part of an operator given without one: an axial vector turns with
// det(R) R, and time reversal changes its sign.
Rot3 axial_part(const Rot3 &r, int time_rev) {
    // The determinant is 1 for a proper rotation and -1 for an improper one. For the mirror x,-y,z
    // it is -1, so with time reversal +1 the moment part is -mx,my,-mz, and with -1 it is
    // mx,-my,mz.
    const int det = r(0, 0) * (r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1)) -
                    r(0, 1) * (r(1, 0) * r(2, 2) - r(1, 2) * r(2, 0)) +
                    r(0, 2) * (r(1, 0) * r(2, 1) - r(1, 1) * r(2, 0));
    Rot3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = time_rev * det * r(i, j);
    return m;
}

// Writes the matrix as an operator without translation and puts an m before each axis letter, so
// -x,y,-z becomes -mx,my,-mz. moment_rotation goes the other way.
std::string moment_text(const Rot3 &m) {
    std::string t = cs::get_symsymbi(m, Vec3f{0, 0, 0});
    std::string out;
    for (char c : t) {
        if (c == 'x' || c == 'y' || c == 'z')
            out += 'm';
        out += c;
    }
    return out;
}

Rot3 moment_rotation(std::string_view mtext) {
    std::string t(mtext);
    // Each m becomes a blank and pack_string then closes the gaps, so "-mx,my,-mz" reaches
    // read_xsym as "-x,y,-z". A text that cannot be read shows in cs::ERR_Symm, which the caller
    // has to test.
    for (char &c : t)
        if (c == 'm')
            c = ' ';
    Rot3 r{};
    cs::read_xsym(su::pack_string(t), 1, r);
    return r;
}

// Splits "x,y,z,+1" at its last comma into the operator and the time reversal.
bool split_time_reversal(std::string_view word, std::string &op, int &tr) {
    // The search runs from the right because the operator has commas of its own: "x,y,z,-1" gives
    // "x,y,z" and -1. Without a comma it returns false and leaves op and tr alone; with a bad last
    // part op has already been written.
    const std::size_t c = word.rfind(',');
    if (c == std::string_view::npos)
        return false;
    op = std::string(word.substr(0, c));
    return read_int_word(word.substr(c + 1), tr);
}

// Holds references to the caller's records and a view of the file name, so all of them must
// outlive it. It is made for one run: run moves the lines in, scan fills s_, and build uses s_
// after that.
class Reader {
public:
    Reader(std::string_view name, lkrn_crystal_metrics::Cell_Type &cell,
           Magnetic_Space_Group_Type &g, lkrn_atoms::Matom_List_Type &a)
        : name_(name), cell_(cell), g_(g), atoms_(a) {}

    void run();

private:
    std::string_view name_;
    lkrn_crystal_metrics::Cell_Type &cell_;
    Magnetic_Space_Group_Type &g_;
    lkrn_atoms::Matom_List_Type &atoms_;
    std::vector<std::string> lines_;
    Scan s_;

    bool scan();
    bool item(const std::string &cur, const std::string &low);
    bool loop(std::size_t &i);
    bool rows(std::size_t &i, std::vector<std::string> &store, std::string_view what);
    bool build();
    bool build_ops();
    void build_irreps();
    void build_kvecs();
    bool build_atoms();
};

// The comment goes before the cut to 132 characters, so it takes no room from the data. The last
// trim is needed because the cut can leave a blank at the end.
std::string current_line(const std::string &raw) {
    std::string l(trim(strip_comment(raw)));
    if (l.size() > Line_Width)
        l.resize(Line_Width);
    return std::string(trim_right(l));
}

void Reader::run() {
    lkrn_structure_files::File_List_Type list;
    lkrn_structure_files::File_To_FileList(name_, list);
    lines_ = std::move(list.line);
    // Nothing is built after a failed scan. A file that yields no lines passes the scan and is
    // then refused in build_ops, for want of symmetry operators.
    if (scan())
        build();
}

bool Reader::scan() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string cur = current_line(lines_[i]);
        if (cur.empty())
            continue;
        const std::string low = lkrn_text::lower(cur);
        if (low.substr(0, low.find(' ')) == "loop_") {
            // loop moves i to the last line it used, and the step of the for goes on from there.
            // Rows of a loop that is not collected come through here as well and go to item, where
            // their first word fits no key.
            if (!loop(i))
                return false;
            continue;
        }
        if (!item(cur, low))
            return false;
    }
    return true;
}

bool Reader::item(const std::string &cur, const std::string &low) {
    // The position of the blank is found in the lower-case copy and used to cut cur, which has the
    // same length, so the key is compared without case while the value keeps its own.
    const std::size_t b = low.find(' ');
    const std::string key = low.substr(0, b);
    const std::string value =
        b == std::string::npos ? std::string() : std::string(trim(cur.substr(b)));
    const std::string after = b == std::string::npos ? std::string() : low.substr(b);
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), key) != names.end();
    };
    static constexpr std::array<std::string_view, 6> par = {"a",     "b",    "c",
                                                            "alpha", "beta", "gamma"};
    static constexpr std::array<std::string_view, 6> cell_keys = {
        "length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"};

    if (is({"_magnetic_space_group_standard_setting"})) {
        // The second character is tested because the value is given in quotes: in 'yes' the y
        // comes after the quote mark. The flag is only ever raised here, so another value leaves
        // it as it was.
        if (value.size() >= 2 && (value[1] == 'y' || value[1] == 'Y'))
            g_.standard_setting = true;
    } else if (is({"_parent_space_group.name_h-m", "_parent_space_group_name_h-m",
                   "_parent_space_group.name_h-m_alt"})) {
        g_.Parent_spg = strip_ends(value, 40);
    } else if (is({"_parent_space_group.it_number", "_parent_space_group_it_number"})) {
        if (!read_int_word(after, g_.Parent_num)) {
            set_error(" Error reading the number of the parent space group");
            return false;
        }
    } else if (is({"_magnetic_space_group_bns_number", "_space_group.magn_number_bns",
                   "_space_group_magn.number_bns"})) {
        g_.BNS_number = std::string(trim_right(value.substr(0, 15)));
    } else if (is({"_magnetic_space_group_bns_name", "_space_group.magn_name_bns",
                   "_space_group_magn.name_bns"})) {
        g_.BNS_symbol = strip_ends(value, value.size());
    } else if (is({"_magnetic_space_group_og_number", "_space_group.magn_number_og"})) {
        g_.OG_number = std::string(trim_right(value.substr(0, 15)));
    } else if (is({"_magnetic_space_group_og_name", "_space_group.magn_name_og"})) {
        g_.OG_symbol = strip_ends(value, value.size());
    } else if (is({"_magnetic_space_group.transform_from_parent_pp_abc",
                   "_magnetic_space_group_transform_from_parent_pp_abc"})) {
        g_.trn_from_parent = strip_ends(value, value.size());
    } else if (is({"_magnetic_space_group.transform_to_standard_pp_abc",
                   "_magnetic_space_group_transform_to_standard_pp_abc"})) {
        g_.trn_to_standard = strip_ends(value, value.size());
    } else {
        // k runs over the three lengths and then the three angles, the order in which build hands
        // them to set_crystal_cell. The magnetic and the plain cell names share the same places,
        // so if a file has both, the later one stays.
        for (int k = 0; k < 6; ++k) {
            if (key != "_magnetic_cell_" + std::string(cell_keys[k]) &&
                key != "_cell_" + std::string(cell_keys[k]))
                continue;
            std::array<float, 1> v{}, sd{};
            int ic = 0;
            su::getnum_std(after, v, sd, ic);
            if (su::ERR_String) {
                set_error(" Error reading the magnetic unit cell parameter '" +
                          std::string(par[k]) + "' -> " +
                          std::string(trim_right(su::ERR_String_Mess)));
                return false;
            }
            // getnum_std takes more than CIF's numbers: 5.0e was read as 5.0.
            const std::vector<std::string> words = words_of(after);
            float cv = 0.0f, cs = 0.0f;
            // This is a check only: cv and cs are dropped, and the values stored below are those
            // from getnum_std.
            if (words.empty() || !num_std(words[0], cv, cs)) {
                set_error(" Error reading the magnetic unit cell parameter '" +
                          std::string(par[k]) + "' -> not a number: " + std::string(trim(after)));
                return false;
            }
            s_.cell[k] = v[0];
            s_.cell_std[k] = sd[0];
            // The length a alone marks the cell as given. build sets the crystal cell only when
            // this flag is up, so b, c and the angles without a have no effect.
            if (k == 0)
                g_.m_cell = true;
            break;
        }
    }
    return true;
}

// Rows from line i + 1 on, up to a blank line, a data name, "loop_" or "data_"; comment
// lines inside are passed over. i is left on the last line taken.
bool Reader::rows(std::size_t &i, std::vector<std::string> &store, std::string_view what) {
    store.clear();
    while (i + 1 < lines_.size()) {
        // The raw line is kept beside the cleaned one because both a blank line and a comment line
        // come out empty: the first ends the loop, the second is skipped.
        const std::string raw(trim(lines_[i + 1]));
        const std::string cur = current_line(lines_[i + 1]);
        if (cur.empty() && !raw.empty() && raw[0] == '#') {
            ++i;
            continue;
        }
        if (loop_end(cur))
            break;
        // The test comes before the push, so 384 rows are accepted and a further one makes the
        // whole read fail instead of being dropped.
        if (store.size() >= Max_Rows) {
            set_error(" Too many rows in the " + std::string(what) +
                      " loop of the MCIF file (at most 384): " + std::string(trim_right(name_)));
            return false;
        }
        store.push_back(cur);
        ++i;
    }
    return true;
}

bool Reader::loop(std::size_t &i) {
    if (i + 1 >= lines_.size())
        return true;
    const std::string first_line = current_line(lines_[i + 1]);
    const std::vector<std::string> w = words_of(first_line);
    const Kind kind = w.empty() ? Kind::None : kind_of(lkrn_text::lower(w[0]));
    // From here i stands on the first data name. A loop of no known kind returns at this point,
    // and the scan passes its other names and rows one by one.
    ++i; // on the first data name
    if (kind == Kind::None)
        return true;

    // The data names of the loop after its first one, as written.
    std::vector<std::string> heads;
    // heads[0] is the second data name of the loop, as the first one has already given the kind.
    // So heads[k] belongs to column k + 2, the sum found in the column searches below.
    while (i + 1 < lines_.size()) {
        const std::string h = current_line(lines_[i + 1]);
        // A data name with its value on the line is an item after a loop without rows.
        if (h.empty() || h[0] != '_' || words_of(h).size() > 1)
            break;
        heads.push_back(h);
        ++i;
    }
    // Looks for a part of the name, so "_atom_site_fract_x" is also found in
    // "_magnetic_atom_site_fract_x". The case counts here, unlike for the first name. An index
    // past the last head gives false, so the callers need no size test for safety.
    auto head_in = [&](std::size_t k, std::span<const std::string_view> names) {
        if (k >= heads.size())
            return false;
        for (std::string_view n : names)
            if (contains(heads[k], n))
                return true;
        return false;
    };
    auto head_has = [&](std::size_t k, std::string_view name) {
        return head_in(k, std::span<const std::string_view>(&name, 1));
    };
    Columns &c = s_.col;
    switch (kind) {
    case Kind::Irreps: {
        c.irr = {};
        static constexpr std::array<std::string_view, 6> names = {
            "_irrep_dimension", "_small_irrep_dimension", "_irrep_direction_type",
            "_irrep_action",    "_irrep_modes_number",    "_irrep_presence"};
        for (std::size_t k = 0; k < heads.size(); ++k) {
            for (int n = 0; n < 6; ++n)
                if (contains(heads[k], names[n]) ||
                    (n == 1 && contains(heads[k], "_irrep_small_dimension")))
                    c.irr[n] = static_cast<int>(k) + 2;
        }
        return rows(i, s_.irreps, "_irrep_id");
    }
    case Kind::Kvec: {
        if (heads.empty()) {
            set_error(" Error reading the propagation vector loop");
            return false;
        }
        s_.quoted_k = false;
        for (std::size_t k = 0; k < heads.size(); ++k) {
            if (!contains(heads[k], "_magnetic_propagation_vector")) {
                set_error(" Error reading the propagation vector loop");
                return false;
            }
            // With this name the three components stand in one quoted word, separated by commas;
            // without it each has a column of its own. build_kvecs splits the rows accordingly.
            if (contains(heads[k], "_magnetic_propagation_vector_kxkykz"))
                s_.quoted_k = true;
        }
        if (!rows(i, s_.kvecs, "propagation vector"))
            return false;
        // The group's arrays get their size here, one zero vector per row, so build_kvecs can
        // write by row number and components missing from a row stay 0.
        g_.n_kv = static_cast<int>(s_.kvecs.size());
        g_.kv.assign(s_.kvecs.size(), Vec3f{0, 0, 0});
        g_.kv_label.assign(s_.kvecs.size(), std::string());
        return true;
    }
    case Kind::Types:
        if (heads.size() < 3 || !head_has(0, "_atom_type_symbol") ||
            !head_has(1, "_atom_type_symbol") || !head_has(2, "_atom_type_symbol")) {
            set_error(" Error reading the _atom_type_symbol in loop");
            return false;
        }
        return rows(i, s_.types, "_atom_type_symbol");
    case Kind::Constr:
        if (!head_has(0, "_atom_site_magnetic_moment_symmetry_constraints_mxmymz")) {
            set_error(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop");
            return false;
        }
        g_.m_constr = true;
        return rows(i, s_.constr, "constraints");
    case Kind::Old_Ops:
        if (heads.size() < 3 || !head_has(0, "_magnetic_space_group_symop_operation") ||
            !head_has(1, "_magnetic_space_group_symop_operation") ||
            !head_has(2, "_magnetic_space_group_symop_operation")) {
            set_error(" Error reading the _magnetic_space_group_symop_operation loop");
            return false;
        }
        if (!rows(i, s_.ops, "symmetry operator"))
            return false;
        // The old form lists the whole group, so the row count is the multiplicity itself. The new
        // form leaves Multip to build_ops, since centrings may come later in the file and multiply
        // it.
        s_.n_old = static_cast<int>(s_.ops.size());
        s_.n_new = 0;
        g_.Multip = s_.n_old;
        return true;
    case Kind::New_Ops:
    case Kind::Centring: {
        const bool ops = kind == Kind::New_Ops;
        static constexpr std::array<std::string_view, 3> op_names = {
            "_space_group_symop.magn_operation", "_space_group_symop_magn_operation",
            "_space_group.magn_symop_operation"};
        static constexpr std::array<std::string_view, 2> cen_names = {
            "_space_group_symop.magn_centering", "_space_group_symop_magn_centering"};
        const std::span<const std::string_view> names =
            ops ? std::span<const std::string_view>(op_names)
                : std::span<const std::string_view>(cen_names);
        int xyz = 0, m = 0;
        // Only the second and third columns are looked at, and the first name outside the family
        // ends the search. A missing xyz column is an error. A missing mxmymz column leaves m at
        // 0, and build_ops then works the magnetic part out from the rotation.
        for (std::size_t k = 0; k < heads.size() && k < 2; ++k) {
            if (!head_in(k, names))
                break;
            if (contains(heads[k], "mxmymz"))
                m = static_cast<int>(k) + 2;
            else if (contains(heads[k], "xyz"))
                xyz = static_cast<int>(k) + 2;
        }
        if (xyz == 0) {
            set_error(ops ? " Error reading the _space_group_symop.magn_operation loop"
                          : " Error reading the _space_group_symop.magn_centering loop");
            return false;
        }
        (ops ? c.op_xyz : c.cen_xyz) = xyz;
        (ops ? c.op_m : c.cen_m) = m;
        if (ops) {
            if (!rows(i, s_.ops, "symmetry operator"))
                return false;
            s_.n_new = static_cast<int>(s_.ops.size());
            s_.n_old = 0;
            return true;
        }
        return rows(i, s_.cens, "centring");
    }
    case Kind::Sites: {
        c.site = {};
        static constexpr std::array<std::string_view, 9> names = {
            "_atom_site_type_symbol",    "_atom_site_fract_x",
            "_atom_site_fract_y",        "_atom_site_fract_z",
            "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv",
            "_atom_site_occupancy",      "_atom_site_symmetry_multiplicity",
            "_atom_site_Wyckoff_label"};
        for (std::size_t k = 0; k < heads.size(); ++k)
            for (int n = 0; n < 9; ++n)
                if (contains(heads[k], names[n]))
                    c.site[n] = static_cast<int>(k) + 2;
        // The three coordinates are required; other columns may be absent and stay 0, for which
        // build_atoms uses other sources or defaults.
        if (c.site[1] == 0 || c.site[2] == 0 || c.site[3] == 0) {
            set_error(" Error reading the asymmetric unit of magnetic atoms");
            return false;
        }
        return rows(i, s_.sites, "atom site");
    }
    case Kind::Moments: {
        c.mom = {1, 0, 0, 0};
        for (std::size_t k = 0; k < heads.size(); ++k) {
            if (!contains(heads[k], "_atom_site_moment_crystalaxis") &&
                !contains(heads[k], "_atom_site_moment.crystalaxis"))
                continue;
            // The last letter of the name gives the axis: x, y and z go to places 1, 2 and 3 of
            // mom, while place 0 stays with the label in column 1.
            const char axis = heads[k].back();
            if (axis >= 'x' && axis <= 'z')
                c.mom[axis - 'x' + 1] = static_cast<int>(k) + 2;
        }
        if (c.mom[1] == 0 || c.mom[2] == 0 || c.mom[3] == 0) {
            set_error(" Error reading the magnetic_atom_site_moment loop");
            return false;
        }
        // One more than heads, for the label column. build_atoms refuses a moment row with any
        // other number of words.
        c.mom_cols = static_cast<int>(heads.size()) + 1;
        return rows(i, s_.moms, "moment");
    }
    case Kind::None:
        break;
    }
    return true;
}

bool Reader::build() {
    if (g_.m_cell) {
        lkrn_crystal_metrics::set_crystal_cell({s_.cell[0], s_.cell[1], s_.cell[2]},
                                               {s_.cell[3], s_.cell[4], s_.cell[5]}, cell_);
        cell_.cell_std = {s_.cell_std[0], s_.cell_std[1], s_.cell_std[2]};
        cell_.ang_std = {s_.cell_std[3], s_.cell_std[4], s_.cell_std[5]};
    }
    // Operators come first: build_atoms applies SymOp to find multiplicities and divides by
    // Multip, and both are final only after this call.
    if (!build_ops())
        return false;
    build_irreps();
    build_kvecs();
    return build_atoms();
}

bool Reader::build_ops() {
    auto time_error = [](const std::string &row) {
        set_error(" Error reading the time inversion in line: " + std::string(trim(row)));
        return false;
    };
    auto op_error = [](const std::string &row) {
        set_error(" Error reading the symmetry operator in line: " + std::string(trim(row)));
        return false;
    };
    const Columns &c = s_.col;
    int nbase = 0;
    if (s_.n_old != 0) {
        nbase = g_.Multip;
    } else {
        if (s_.n_new == 0) {
            set_error(" No symmetry operators have been provided in the MCIF file " +
                      std::string(trim(name_)));
            return false;
        }
        nbase = s_.n_new;
        // Each centring row, the first included, stands for a full copy of the base operators: 8
        // operators and 2 centrings give 16. With no centring loop the base list is the whole
        // group.
        g_.Multip = s_.cens.empty() ? nbase : nbase * static_cast<int>(s_.cens.size());
    }
    // The arrays get their full length before anything is filled, so the references into them
    // taken in the centring part stay valid.
    const std::size_t n = static_cast<std::size_t>(g_.Multip);
    g_.SymopSymb.assign(n, std::string());
    g_.SymOp.assign(n, Symmetry_Operator_Type{});
    g_.MSymopSymb.assign(n, std::string());
    g_.MSymOp.assign(n, Magnetic_Rotation_Type{});

    for (int k = 0; k < nbase; ++k) {
        const std::string &row = s_.ops[k];
        const std::vector<std::string> w = words_of(row);
        int tr = 0;
        std::string mtext;
        if (s_.n_old != 0) {
            g_.SymopSymb[k] = word_at(w, 2);
            mtext = word_at(w, 3);
            // The old form has four words in a row: number, operator, magnetic part and time
            // reversal as a separate integer. In the new form the time reversal is the last part
            // of the operator word.
            if (w.size() < 4 || !read_int_word(w[3], tr))
                return time_error(row);
        } else {
            if (!split_time_reversal(word_at(w, c.op_xyz), g_.SymopSymb[k], tr))
                return time_error(row);
            mtext = word_at(w, c.op_m);
        }
        cs::read_xsym(g_.SymopSymb[k], 1, g_.SymOp[k].Rot, &g_.SymOp[k].Tr);
        if (cs::ERR_Symm)
            return op_error(row);
        // CIF's unknown and inapplicable count as no magnetic part, so they take the same path as
        // an absent column.
        if (mtext == "?" || mtext == ".")
            mtext.clear();
        if (mtext.empty()) {
            // Needs the rotation just read into SymOp[k] and the time reversal. The text is made
            // from the matrix afterwards, so symbol and matrix agree.
            g_.MSymOp[k].Rot = axial_part(g_.SymOp[k].Rot, tr);
            mtext = moment_text(g_.MSymOp[k].Rot);
        } else {
            g_.MSymOp[k].Rot = moment_rotation(mtext);
            if (cs::ERR_Symm)
                return op_error(row);
        }
        g_.MSymopSymb[k] = mtext;
        g_.MSymOp[k].Phase = static_cast<float>(tr);
    }

    if (s_.n_old == 0 && s_.cens.size() >= 2) {
        int next = nbase;
        // Starts at the second row, because the base operators already in places 0 to nbase - 1
        // stand for the first. With nbase 8, row 1 fills places 8 to 15 and row 2 places 16 to 23,
        // which is just the length set above.
        for (std::size_t r = 1; r < s_.cens.size(); ++r) {
            const std::string &row = s_.cens[r];
            std::string op;
            int sign = 0;
            if (!split_time_reversal(word_at(words_of(row), c.cen_xyz), op, sign))
                return time_error(row);
            Rot3 rot{};
            Vec3f t{};
            cs::read_xsym(op, 1, rot, &t);
            if (cs::ERR_Symm)
                return op_error(row);
            for (int m = 0; m < nbase; ++m, ++next) {
                auto &so = g_.SymOp[next];
                so.Rot = g_.SymOp[m].Rot;
                for (int j = 0; j < 3; ++j) {
                    const float v = g_.SymOp[m].Tr[j] + t[j];
                    // Brings the sum back into the cell: 0.75 + 0.5 = 1.25 gives 0.25. floor also
                    // does this for negative sums, where -0.25 gives 0.75.
                    so.Tr[j] = v - std::floor(v);
                }
                auto &mo = g_.MSymOp[next];
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        mo.Rot(a, b) = sign * g_.MSymOp[m].Rot(a, b);
                mo.Phase = static_cast<float>(sign) * g_.MSymOp[m].Phase;
                g_.SymopSymb[next] = cs::get_symsymbi(so.Rot, so.Tr);
                g_.MSymopSymb[next] = moment_text(mo.Rot);
            }
        }
    }
    // Runs last because it takes the group with all operators in place. It returns nothing, so
    // success is read from the module's error flag.
    Analyse_Magnetic_Group(g_);
    return !ERR_MagSym;
}

void Reader::build_irreps() {
    const int n = static_cast<int>(s_.irreps.size());
    g_.n_irreps = n;
    if (n == 0)
        return;
    g_.irrep_dim.assign(n, 0);
    g_.small_irrep_dim.assign(n, 0);
    g_.irrep_modes_number.assign(n, 0);
    g_.irrep_id.assign(n, std::string());
    g_.irrep_direction.assign(n, std::string());
    g_.irrep_action.assign(n, std::string());
    const Columns &c = s_.col;
    for (int h = 0; h < n; ++h) {
        const std::vector<std::string> w = words_of(s_.irreps[h]);
        g_.irrep_id[h] = word_at(w, 1).substr(0, 15);
        // One "?" as the identifier voids the whole loop: the count goes back to 0 even if earlier
        // rows were read. The arrays keep their length, so n_irreps and not their size tells what
        // is valid.
        if (trim(g_.irrep_id[h]) == "?") {
            g_.n_irreps = 0;
            return;
        }
        auto get_int = [&](int col, int &v) {
            // These numbers are optional: an absent column or a word that is no integer gives 0
            // and no error.
            v = 0;
            if (col > 0 && !read_int_word(word_at(w, col), v))
                v = 0;
        };
        get_int(c.irr[0], g_.irrep_dim[h]);
        get_int(c.irr[1], g_.small_irrep_dim[h]);
        get_int(c.irr[4], g_.irrep_modes_number[h]);
        if (c.irr[2] > 0)
            g_.irrep_direction[h] = word_at(w, c.irr[2]).substr(0, 20);
        if (c.irr[3] > 0)
            g_.irrep_action[h] = word_at(w, c.irr[3]).substr(0, 20);
    }
}

void Reader::build_kvecs() {
    for (std::size_t i = 0; i < s_.kvecs.size(); ++i) {
        const std::string &row = s_.kvecs[i];
        const std::vector<std::string> w = words_of(row);
        g_.kv_label[i] = word_at(w, 1).substr(0, 15);
        const std::size_t b = row.find(' ');
        // The label is cut off at the first blank and the quotes are removed from the rest, so the
        // row k1 '0,0,1/2' leaves 0,0,1/2 to be split.
        const std::string rest = b == std::string::npos ? std::string() : unquote(row.substr(b));
        std::vector<std::string> comp;
        if (s_.quoted_k) {
            std::size_t p = 0;
            while (true) {
                const std::size_t q = rest.find(',', p);
                // For the last component q is npos, so the length q - p is far too large and
                // substr just stops at the end of the string.
                comp.push_back(su::pack_string(rest.substr(p, q - p)));
                if (q == std::string::npos)
                    break;
                p = q + 1;
            }
        } else {
            comp = words_of(rest);
        }
        for (std::size_t j = 0; j < 3 && j < comp.size(); ++j) {
            float v = 0.0f;
            su::read_fract(comp[j], v);
            g_.kv[i][j] = v;
        }
    }
}

bool Reader::build_atoms() {
    const int na = static_cast<int>(s_.sites.size());
    // Without sites there is nothing to attach to, so the moment, constraint and type rows are not
    // looked at and the read still succeeds.
    if (na == 0)
        return true;
    lkrn_atoms::Allocate_Matom_List(na, atoms_);
    const Columns &c = s_.col;
    std::vector<Vec3f> orbit;
    orbit.reserve(static_cast<std::size_t>(std::max(g_.Multip, 1)));
    for (int k = 0; k < na; ++k) {
        auto &a = atoms_.Atom[k];
        const std::vector<std::string> w = words_of(s_.sites[k]);
        // Labels are cut to 10 characters here, in the moment rows and in the constraint rows
        // alike. The three cuts must stay equal, or long labels would no longer match.
        a.Label = word_at(w, 1).substr(0, 10);
        if (c.site[0] > 0) {
            const std::string t = word_at(w, c.site[0]);
            a.Scatt_Symbol = t.substr(0, 4);
            a.Chem_Symbol = chemical_symbol(t);
        } else {
            a.Chem_Symbol = chemical_symbol(a.Label);
            a.Scatt_Symbol = a.Chem_Symbol;
        }
        // A value that is no number was read as 0 without a word (a position of 0.5( at the
        // origin); CIF's unknown stays allowed where the reader has a default.
        const auto refused = [&](std::string_view what) {
            set_error(" Error reading the " + std::string(what) +
                      " in line: " + std::string(trim(s_.sites[k])));
            return false;
        };
        for (int j = 0; j < 3; ++j)
            if (!num_std(word_at(w, c.site[1 + j]), a.X[j], a.X_Std[j]))
                return refused("atom position");
        // U goes first when both columns are there, and B is then not read. A U of 0.01 gives a B
        // of about 0.79, and its deviation is scaled by the same factor.
        if (c.site[4] > 0) {
            float u = 0, us = 0;
            if (!num_std_or_none(word_at(w, c.site[4]), u, us))
                return refused("Uiso");
            a.Ueq = u;
            a.Biso = u * B_To_U;
            a.Biso_Std = us * B_To_U;
        } else if (c.site[5] > 0) {
            if (!num_std_or_none(word_at(w, c.site[5]), a.Biso, a.Biso_Std))
                return refused("Biso");
            a.Ueq = a.Biso / B_To_U;
        }
        a.U_Kind = "u_ij";
        // An absent column means a full site, 1. A column that is there but holds "?" or "." gives
        // 0, as num_std_or_none leaves it.
        if (c.site[6] > 0) {
            if (!num_std_or_none(word_at(w, c.site[6]), a.Occ, a.Occ_Std))
                return refused("occupancy");
        } else {
            a.Occ = 1.0f;
            a.Occ_Std = 0.0f;
        }
        if (c.site[7] > 0) {
            if (!read_int_word(word_at(w, c.site[7]), a.Mult)) {
                set_error(" Error reading the site multiplicity in line: " +
                          std::string(trim(s_.sites[k])));
                return false;
            }
        } else {
            // Counts the distinct images of the site in one cell. The list starts with the site
            // itself and the loop with operator 1, so operator 0 is taken to be the identity. With
            // x,y,z and -x,-y,-z a site at 0,0,0 has one image, and one at 0.1,0.2,0.3 has two.
            orbit.assign(1, a.X);
            for (int op = 1; op < g_.Multip; ++op) {
                Vec3f x = cs::applyso(g_.SymOp[op], a.X);
                for (int j = 0; j < 3; ++j)
                    x[j] -= std::floor(x[j]);
                bool seen = false;
                for (const Vec3f &p : orbit)
                    if (cs::lattice_trans(x - p, "P")) {
                        seen = true;
                        break;
                    }
                if (!seen)
                    orbit.push_back(x);
            }
            a.Mult = static_cast<int>(orbit.size());
        }
        // Turns the site occupancy into a share of the general position: a full site of
        // multiplicity 1 in a group of 2 operators gets 0.5, and a full general position gets 1.
        // It has to follow the multiplicity.
        if (g_.Multip != 0)
            a.Occ = a.Occ * static_cast<float>(a.Mult) / static_cast<float>(g_.Multip);
        if (c.site[8] > 0)
            a.Wyckoff = word_at(w, c.site[8]).substr(0, 1);
    }

    for (std::size_t r = 0; r < s_.moms.size(); ++r) {
        const std::string &row = s_.moms[r];
        const std::vector<std::string> w = words_of(row);
        if (static_cast<int>(w.size()) != c.mom_cols) {
            set_error(lkrn_runtime::write_fmt(
                          "(A,I4)", {" Error reading magnetic moment #", static_cast<int>(r) + 1}) +
                      " -> 4 items expected in this line: 'Label mx my mz', read: " +
                      std::string(trim(row)));
            return false;
        }
        const std::string label = word_at(w, c.mom[0]).substr(0, 10);
        // There is no break after a match, so a moment goes to each atom with this label. A row
        // whose label fits no atom changes nothing.
        for (auto &a : atoms_.Atom) {
            if (a.Label != label)
                continue;
            for (int j = 0; j < 3; ++j) {
                // "?" and "." give a component of 0; other text that is no number stops the read.
                // The components go into the first Fourier term, whose imaginary part is cleared.
                if (!num_std_or_none(word_at(w, c.mom[1 + j]), a.Sk_Real[0][j],
                                     a.Sk_Real_Std[0][j])) {
                    set_error(" Error reading the magnetic moment in line: " +
                              std::string(trim(row)));
                    return false;
                }
                a.Sk_Imag[0][j] = 0.0f;
                a.Sk_Imag_Std[0][j] = 0.0f;
            }
            a.Moment = 99.0f;
        }
    }

    // Must come after the moment rows, since it multiplies the components they stored.
    for (const std::string &row : s_.constr) {
        const std::size_t b = row.find(' ');
        const std::string label = row.substr(0, std::min<std::size_t>(b, 10));
        std::string con = b == std::string::npos ? std::string() : std::string(trim(row.substr(b)));
        // A constraint may be one text with commas or separate words: mx my 0 becomes mx,my,0.
        // Words after the third are joined to it with blanks, which pack_string later removes, so
        // an expression written with blanks stays whole.
        if (con.find(',') == std::string::npos) {
            const std::vector<std::string> w = words_of(con);
            std::string rest;
            for (std::size_t j = 2; j < w.size(); ++j)
                rest += (j > 2 ? " " : "") + w[j];
            con = word_at(w, 1) + "," + word_at(w, 2) + "," + rest;
        }
        for (char &ch : con)
            if (ch == 'm')
                ch = ' ';
        std::array<std::array<float, 3>, 3> m{};
        // Without its m's the text reads like an operator: mx,mx,0 is passed on as x,x,0, and its
        // matrix turns a moment of (2, 1, 3) into (2, 2, 0).
        su::get_mat_from_symb(su::pack_string(con), m, "xyz");
        for (auto &a : atoms_.Atom) {
            if (a.Label != label)
                continue;
            for (auto &col : a.Sk_Real) {
                // The copy is needed because col is overwritten while the sums still use the old
                // components.
                const std::array<float, 3> v = col;
                for (int i = 0; i < 3; ++i)
                    col[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
            }
            a.Info = row.substr(0, 40);
            a.Moment = 99.0f;
            // The first atom with the label takes the constraint and the search ends, unlike the
            // moment rows, which go on through the whole list.
            break;
        }
    }

    for (const std::string &row : s_.types) {
        const std::vector<std::string> w = words_of(row);
        const std::string sym = word_at(w, 1), scatt = word_at(w, 2).substr(0, 4);
        for (auto &a : atoms_.Atom) {
            // Compares the symbol as it stands in the file with the regular form made by
            // chemical_symbol, so Fe matches but FE does not.
            if (a.Chem_Symbol != sym)
                continue;
            // Replaces the symbol taken from the site row. This has to happen before the form
            // factor search below, which starts from Scatt_Symbol.
            a.Scatt_Symbol = scatt;
            if (scatt != ".")
                a.Moment = 99.0f;
        }
    }

    namespace st = lkrn_scattering_tables;
    // Fills the table that the search reads, so it has to come before the size is taken.
    st::Set_Magnetic_Form();
    const std::size_t nt = std::min<std::size_t>(st::Magnetic_j0.size(), 119);
    for (auto &a : atoms_.Atom) {
        // The key is brought to exactly 4 characters because the table keys are compared over 4
        // characters, padding included.
        const std::string key = lkrn_text::fit(Magnetic_Form_Factor_Key(a.Scatt_Symbol), 4);
        for (std::size_t t = 0; t < nt; ++t)
            if (std::string_view(st::Magnetic_j0[t].Key.data(), 4) == key) {
                // The index counts from 1, so entry 0 of the table is stored as 1. The first match
                // is taken, and an atom without one keeps the value it had from the allocation.
                a.Ind[0] = static_cast<int>(t) + 1;
                break;
            }
    }
    return true;
}

} // namespace

// Clears the group, the atoms and the error state before reading, so nothing from an earlier file
// is left in them. Magnetic_Cell is not reset here and is written only if the file gives a cell.
// There is no return value: callers test the module's error flag, and after an error the records
// may be partly filled.
void Read_Magnetic_Cif(std::string_view File_Name, lkrn_crystal_metrics::Cell_Type &Magnetic_Cell,
                       Magnetic_Space_Group_Type &Group, lkrn_atoms::Matom_List_Type &Atoms) {
    detail::clear_magnetic_space_group(Group);
    Init_Magnetic_Space_Group(Group);
    Atoms = lkrn_atoms::Matom_List_Type{};
    Init_Err_MagSym();
    Reader(File_Name, Magnetic_Cell, Group, Atoms).run();
}

} // namespace lkrn_magnetic_symmetry
