/*
 * Reads reflection files into the arrays of one run, and the head of a chosen file into what the
 * dialog shows. Read_Absensor_Reflections picks the layout: powder list, fixed columns, free list
 * or CIF, where find_refln_loop decides between reading by item name and the fixed columns. Every
 * layout stores through one closure that counts in nref, and Imax is raised along the way; a false
 * result means that a message has been shown and the check must stop. The CIF functions share one
 * open unit and depend on where the previous call left it. Read_Reflection_Header opens and closes
 * its own unit.
 */
#include "tools/absensor/absensor_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_absensor {

using lkrn_atoms::Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Set_SpaceGroup;
using lkrn_crystallographic_symmetry::Space_Group_Type;

namespace {

using lkrn_runtime::In;

// The result is a view into the argument: when that is a temporary string, it must be copied
// within the same expression. Tabs are not removed.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char &c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void show_error(std::string_view text) {
    lkrn_runtime::show_message(Messages.error, text, text);
}

// The list entry (1-6) of a crystal-system text by its first three letters; 0 for none.
int system_entry_of(std::string_view sys) {
    // The position gives the entry, so "Tetragonal" matches the third key and returns 3. Case
    // counts in the comparison.
    static constexpr std::array<std::string_view, 6> keys{"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
    sys = trim(sys);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (sys.substr(0, 3) == keys[i])
            return static_cast<int>(i) + 1;
    return 0;
}

// The next record of a free-format list: a list-directed read passes over blank records to
// the next one, so a blank line between reflections is none and ends nothing.
int read_free_record(int unit, std::string &line) {
    for (;;) {
        const int ios = lkrn_runtime::read_record(unit, line);
        // A line of tabs or a lone carriage return is blank too. At the end of the file the status
        // is passed on to end the caller's loop.
        if (ios != 0 || line.find_first_not_of(" \t\r") != std::string::npos)
            return ios;
    }
}

// Takes the line number from the present position of the unit, so it must be called right after
// the offending record has been read.
void index_beyond(int unit, std::string_view file_name) {
    show_error("An index beyond 999 in the reflection at line " +
               lkrn_runtime::int_text(lkrn_runtime::unit_record(unit).value_or(0)) +
               " of the file " + std::string(trim(file_name)));
}

// A reflection loop from elsewhere (cctbx, gemmi, an fcf) may give its items in any order,
// indented, with others between them, its values one blank apart: its rows are read by the
// item names (case aside), as CIF means them. Only a loop that opens at column 1 with h, k, l,
// F2 and its sigma, whose first row fills the fixed columns, keeps those columns: its older
// files were written in them, and their fields may touch.
struct Refln_Loop {
    int loop_line = 0; // 1-based line of "loop_"
    int first_row = 0; // 0-based index of the line after the names
    // In lower case and file order; the place of a name is the place of its value in a row.
    std::vector<std::string> names;
    bool fixed_columns = false;
};

// The order matters: the row reader fills h, k, l, F2 and sigma by position in this list, and the
// fixed-column test expects the names in this sequence. They are put in lower case before
// comparing.
constexpr std::array<std::string_view, 5> refln_needed{"_refln_index_h", "_refln_index_k",
                                                       "_refln_index_l", "_refln_F_squared_meas",
                                                       "_refln_F_squared_sigma"};

// The word w must be given in lower case. A text shorter than w fails the first comparison, so the
// character after the word is never read beyond the end. "loop_x" does not count as "loop_".
bool starts_word(std::string_view l, std::string_view w) {
    return lower(l.substr(0, w.size())) == w &&
           (l.size() == w.size() || l[w.size()] == ' ' || l[w.size()] == '\t');
}

// Unlike trim, this takes tabs as well, which CIF allows between values and as indentation.
std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Leaves the unit rewound, so a reader that works on the unit can start from the top afterwards.
std::vector<std::string> read_all_records(int unit) {
    lkrn_runtime::rewind_unit(unit);
    std::vector<std::string> lines;
    for (std::string line; lkrn_runtime::read_record(unit, line) == 0;)
        lines.push_back(line);
    lkrn_runtime::rewind_unit(unit);
    return lines;
}

// True when each of the five fields I4, I5, I5, F9, F9 holds one value that ends at the
// field's last column, as a fixed-column writer leaves it.
bool fills_fixed_columns(std::string_view row) {
    // Neighbouring edges bound one field: 0 to 4 is the first index, 9 to 14 the third and 23 to
    // 32 the sigma.
    static constexpr std::array<std::size_t, 6> edge{0, 4, 9, 14, 23, 32};
    if (row.size() < edge.back())
        return false;
    for (std::size_t f = 0; f + 1 < edge.size(); ++f) {
        const std::string_view v = trim_blanks(row.substr(edge[f], edge[f + 1] - edge[f]));
        // An empty field, a value that stops short of the last column, or two values in one field
        // all point to free spacing.
        if (v.empty() || row[edge[f + 1] - 1] == ' ' || v.find_first_of(" \t") != v.npos)
            return false;
    }
    return true;
}

// The first loop that carries "_refln_index_h"; nullopt when the file has none.
std::optional<Refln_Loop> find_refln_loop(const std::vector<std::string> &lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!starts_word(trim_blanks(lines[i]), "loop_"))
            continue;
        Refln_Loop loop;
        loop.loop_line = static_cast<int>(i) + 1;
        // Tested on the raw line rather than the trimmed one, because Read_CIF_Reflection_Items
        // later looks for this name at column 1 and would not find an indented one.
        bool sigma_at_column_1 = false;
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::string_view l = trim_blanks(lines[j]);
            // Blank lines and comments may stand between the names without ending them.
            if (l.empty() || l[0] == '#')
                continue;
            // The first line that is no name ends the header, and j stays on it as the first data
            // row.
            if (l[0] != '_')
                break;
            const std::string_view name = l.substr(0, l.find_first_of(" \t"));
            loop.names.push_back(lower(name));
            sigma_at_column_1 |= lines[j].starts_with("_refln_F_squared_sigma");
        }
        // A loop of something else, such as atoms, is passed over and the search goes on.
        if (std::find(loop.names.begin(), loop.names.end(), "_refln_index_h") == loop.names.end())
            continue;
        loop.first_row = static_cast<int>(j);
        // The order of these tests matters: the size test guards the comparison of five names, and
        // the test of j guards lines[j] when the file ends after the names. Further names after
        // the five are allowed.
        loop.fixed_columns =
            sigma_at_column_1 && loop.names.size() >= refln_needed.size() &&
            std::equal(refln_needed.begin(), refln_needed.end(), loop.names.begin(),
                       [](std::string_view a, const std::string &b) { return lower(a) == b; }) &&
            j < lines.size() && fills_fixed_columns(lines[j]);
        return loop;
    }
    return std::nullopt;
}

// Splits a data line into its values; quoted values keep their blanks, lose their quotes.
void split_values(std::string_view l, std::vector<std::string> &out) {
    // Values are appended without clearing out, so a row that runs over several lines gathers
    // piece by piece.
    std::size_t p = 0;
    while (p < l.size()) {
        if (l[p] == ' ' || l[p] == '\t' || l[p] == '\r') {
            ++p;
            continue;
        }
        // Starts a comment only where a value would begin; inside a value such as a#b it is an
        // ordinary character.
        if (l[p] == '#')
            return;
        if (l[p] == '\'' || l[p] == '"') {
            const char q = l[p];
            std::size_t e = p + 1;
            // A quote closes only before a blank or the end of the line, so 'a'b c' is the single
            // value a'b c. Without a closing quote the value runs to the end of the line.
            while (e < l.size() && !(l[e] == q && (e + 1 == l.size() || l[e + 1] == ' ' ||
                                                   l[e + 1] == '\t' || l[e + 1] == '\r')))
                ++e;
            out.emplace_back(l.substr(p + 1, e - p - 1));
            p = e + 1;
            continue;
        }
        const std::size_t e = l.find_first_of(" \t\r", p);
        out.emplace_back(l.substr(p, e == std::string_view::npos ? l.npos : e - p));
        p = e == std::string_view::npos ? l.size() : e;
    }
}

template <typename T> bool cif_number(std::string_view v, T &x) {
    // A CIF number may carry its su, 1234.5(67): the value is the number before it.
    v = v.substr(0, v.find('('));
    // In CIF "?" stands for unknown and "." for not applicable; neither is a number, so the caller
    // gets false.
    if (v.empty() || v == "?" || v == ".")
        return false;
    return lkrn_runtime::read_list_all(v, {In(x)}) == 0;
}

// An unreadable value or an incomplete row stops the check with a message here, whereas the fixed
// and free layouts take an unreadable line as the end of the list.
bool read_refln_rows_by_name(const std::vector<std::string> &lines, const Refln_Loop &loop,
                             std::string_view file_name,
                             const std::function<bool(const Vec3i &, float, float)> &store,
                             float &Imax) {
    const std::string file(trim(file_name));
    const std::string at_loop = " the reflection loop at line " +
                                lkrn_runtime::int_text(loop.loop_line) + " of the file " + file;
    // For each needed item, its place in a row. Names in the order l, k, h, sigma, F2 give 2, 1,
    // 0, 4, 3.
    std::array<std::size_t, refln_needed.size()> col{};
    for (std::size_t n = 0; n < refln_needed.size(); ++n) {
        const auto it = std::find(loop.names.begin(), loop.names.end(), lower(refln_needed[n]));
        if (it == loop.names.end()) {
            show_error("The item " + std::string(refln_needed[n]) + " is missing from" + at_loop);
            return false;
        }
        col[n] = static_cast<std::size_t>(it - loop.names.begin());
    }
    const std::size_t width = loop.names.size();
    std::vector<std::string> row;
    int row_line = 0;
    for (std::size_t i = static_cast<std::size_t>(loop.first_row); i < lines.size(); ++i) {
        const std::string_view l = trim_blanks(lines[i]);
        // A new item name, loop or data block ends the rows of this loop.
        if (!l.empty() &&
            (l[0] == '_' || starts_word(l, "loop_") || lower(l.substr(0, 5)) == "data_"))
            break;
        // Remembers where the row began, so a message about a row spread over several lines names
        // its first line.
        if (row.empty())
            row_line = static_cast<int>(i) + 1;
        split_values(l, row);
        // Rows need not match lines. With five names, a line of seven values completes one row and
        // leaves two values for the next. The width is at least five here, as all the needed names
        // were found, so every round uses up values.
        while (row.size() >= width) {
            const std::string line_text = " at line " + lkrn_runtime::int_text(row_line);
            Vec3i h{};
            float in = 0, sg = 0;
            for (std::size_t n = 0; n < refln_needed.size(); ++n) {
                const std::string &v = row[col[n]];
                // The first three items are read as integers into h, the fourth into the intensity
                // and the fifth into the sigma.
                const bool ok =
                    n < 3 ? cif_number(v, h[static_cast<int>(n)]) : cif_number(v, n == 3 ? in : sg);
                if (!ok) {
                    show_error("Unreadable value '" + v + "' of the item " +
                               std::string(refln_needed[n]) + line_text + " of the file " + file);
                    return false;
                }
            }
            // Indices 0 0 0 mark the end of the list, as in the SHELX layout, and whatever follows
            // is not read.
            if (h[0] == 0 && h[1] == 0 && h[2] == 0)
                return true;
            if (!lkrn_reflections_utilities::hkl_listable(h)) {
                show_error("An index beyond 999 in the reflection" + line_text + " of the file " +
                           file);
                return false;
            }
            // A full array ends the reading with the reflections stored so far.
            if (!store(h, in, sg))
                return true;
            Imax = std::max(Imax, in);
            row.erase(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(width));
            // Values left over after this row came from the present line, so the next row begins
            // here.
            row_line = static_cast<int>(i) + 1;
        }
    }
    // Values remain that do not fill a row, which means that the loop and its names do not agree.
    if (!row.empty()) {
        show_error("The reflection at line " + lkrn_runtime::int_text(row_line) +
                   " lacks values for the items of" + at_loop);
        return false;
    }
    return true;
}
} // namespace

// Assigns rather than resizes, so old contents are wiped too and every mark starts at 0.
void Absensor_Reflections::resize(int n) {
    h.assign(n, Vec3i{0, 0, 0});
    good.assign(n, 0);
    intensity.assign(n, 0.0f);
    sigma.assign(n, 0.0f);
    tth.assign(n, 0.0f);
    fwhm.assign(n, 0.0f);
}

bool Read_Absensor_Reflections(int unit, std::string_view file_name, bool powder, int format,
                               float max_angle, float nfwhm, Absensor_Reflections &r, int &nref,
                               float &Imax, std::string &title) {
    // Reset here, so the results do not depend on what the caller passed in. The title is written
    // for powder files only.
    nref = 0;
    Imax = 0.0f;
    std::string line;
    // nref is both the count and the next free place. The angle and width are not set here; the
    // powder branch adds them itself.
    const auto store = [&](const Vec3i &h, float in, float sg) {
        if (nref >= static_cast<int>(r.h.size()))
            return false;
        r.h[nref] = h;
        r.intensity[nref] = in;
        r.sigma[nref] = sg;
        ++nref;
        return true;
    };
    if (powder) {
        // A missing first line gives an empty title.
        if (lkrn_runtime::read_record(unit, line) != 0)
            line.clear();
        title = std::string(trim(line.substr(0, std::min<std::size_t>(line.size(), 80))));
        int n = 0;
        if (lkrn_runtime::read_record(unit, line) != 0 ||
            lkrn_runtime::read_list(line, {In(n)}) != 0) {
            show_error("Error reading the number of reflections in file " +
                       std::string(trim(file_name)));
            return false;
        }
        // Tests the number announced in the file; fewer reflections may still be read below.
        if (n < 5) {
            show_error("The number of reflections read " + lkrn_runtime::write_fmt("(i2)", {n}) +
                       " is too low!");
            return false;
        }
        // The announced number is an upper bound: the end of the file or an unreadable line ends
        // the list earlier without a message.
        for (int i = 0; i < n; ++i) {
            if (read_free_record(unit, line) != 0)
                break;
            Vec3i h{};
            // The fourth column is read and dropped, so that the intensity and the values after it
            // land in the right variables.
            int unused = 0;
            float in = 0, sg = 0, tt = 0, fw = 0;
            if (lkrn_runtime::read_list(line, {In(h[0]), In(h[1]), In(h[2]), In(unused), In(in),
                                               In(sg), In(tt), In(fw)}) != 0)
                break;
            if (!lkrn_reflections_utilities::hkl_listable(h)) {
                index_beyond(unit, file_name);
                return false;
            }
            Imax = std::max(Imax, in);
            // The limit reaches past the maximum angle by some line widths: 40 degrees with nfwhm
            // 1.5 and a width of 0.2 gives 40.3. Nothing after the first line beyond it is read,
            // so the file has to be in order of rising angle.
            if (tt > max_angle + nfwhm * fw)
                break;
            if (!store(h, in, sg))
                break;
            // The store has already advanced nref, so the reflection just added sits at nref - 1.
            r.tth[nref - 1] = tt;
            r.fwhm[nref - 1] = fw;
        }
        return true;
    }
    bool nonius = false;
    std::string_view fmt;
    // Format 0 has fixed SHELX columns, 1 is the free list, which needs no format text, and any
    // other number means CIF.
    if (format == 0)
        fmt = "(3i4,2f8.2)";
    else if (format != 1) {
        const std::vector<std::string> lines = read_all_records(unit);
        // Only a loop without the old fixed columns is read by name; otherwise the unit is read
        // again by columns.
        if (const auto loop = find_refln_loop(lines); loop && !loop->fixed_columns)
            return read_refln_rows_by_name(lines, *loop, file_name, store, Imax);
        // Must come before the reading loop, since it places the unit on the first data line.
        nonius = Read_CIF_Reflection_Items(unit);
        fmt = nonius ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
    }
    while ((format == 1 ? read_free_record(unit, line) : lkrn_runtime::read_record(unit, line)) ==
           0) {
        Vec3i h{};
        float in = 0, sg = 0;
        const int ios =
            format == 1
                ? lkrn_runtime::read_list(line, {In(h[0]), In(h[1]), In(h[2]), In(in), In(sg)})
                : lkrn_runtime::read_fmt(line, fmt, {In(h[0]), In(h[1]), In(h[2]), In(in), In(sg)});
        // A line that does not fit the layout ends the list quietly, so text after the reflections
        // does no harm.
        if (ios != 0)
            break;
        // The CIF loop and the SHELX list end at their 0 0 0 line; the free list keeps it.
        if (format != 1 && h[0] == 0 && h[1] == 0 && h[2] == 0)
            break;
        // Tested before storing, so an index out of range never reaches the arrays.
        if (!lkrn_reflections_utilities::hkl_listable(h)) {
            index_beyond(unit, file_name);
            return false;
        }
        if (!store(h, in, sg))
            break;
        Imax = std::max(Imax, in);
        // In the nonius layout each reflection takes two records; the second is read and dropped.
        if (nonius && lkrn_runtime::read_record(unit, line) != 0)
            break;
    }
    return true;
}

bool Read_CIF_Reflection_Items(int unit) {
    lkrn_runtime::rewind_unit(unit);
    std::string line;
    // Counts the lines to pass over on the second reading. If the sigma item is not found, it
    // covers the whole file, and the caller then reads no reflection.
    int count = 0;
    bool found = false;
    while (lkrn_runtime::read_record(unit, line) == 0) {
        ++count;
        if (line.substr(0, 22) == "_refln_F_squared_sigma") {
            found = true;
            break;
        }
    }
    bool nonius = false;
    if (found) {
        // The loop notices the end of the names only after it has read the first data line.
        while (lkrn_runtime::read_record(unit, line) == 0 && !line.empty() && line[0] == '_') {
            ++count;
            const std::string_view item = trim(line);
            if (item == "_refln_nonius_diffracted_cos_cstar" ||
                item == "_nonius_refln_diffracted_cos_cstar")
                nonius = true;
        }
    }
    lkrn_runtime::rewind_unit(unit);
    for (int i = 0; i < count; ++i)
        lkrn_runtime::read_record(unit, line);
    return nonius;
}

namespace {

// The value of the first line beginning with the item: the rest from the column after the
// name, left-adjusted, "?" as absent, single quotes removed. nullopt when no line has it.
std::optional<std::string> cif_item_value(int unit, std::string_view item) {
    // Searches from the top, wherever the last search ended. On success the unit is left just
    // after the line found, and the wavelength reader goes on from there.
    lkrn_runtime::rewind_unit(unit);
    std::string line;
    while (lkrn_runtime::read_record(unit, line) == 0) {
        std::string_view l = trim(line);
        if (l.substr(0, item.size()) != item)
            continue;
        std::string_view v = trim(l.substr(item.size()));
        if (v == "?")
            v = {};
        // Quotes are removed only as a pair; a single one stays part of the value.
        if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
            v = v.substr(1, v.size() - 2);
        return std::string(v.substr(0, 64));
    }
    return std::nullopt;
}

} // namespace

// The key is compared without regard to case; an unknown key leaves the value untouched.
void Read_CIF_Diffraction_Header(int unit, std::string_view key, std::string &value) {
    const std::string k = lower(key);
    if (k == "wave") {
        value.clear();
        const auto v = cif_item_value(unit, "_diffrn_radiation_wavelength");
        if (!v)
            return;
        value = *v;
        // A value on the item's own line is enough. An empty one can mean that the item is a
        // column name in a loop, so the next lines are looked at.
        if (!value.empty())
            return;
        std::string line;
        if (lkrn_runtime::read_record(unit, line) != 0)
            return;
        // The name of the id column must follow directly, and the line after it is taken as the
        // first row: "0.71073 1" gives "0.71073".
        if (lower(trim(line)).starts_with("_diffrn_radiation_wavelength_id") &&
            lkrn_runtime::read_record(unit, line) == 0) {
            // The first value of the row, without the su a CIF number may carry.
            std::string_view first = trim(std::string_view(line).substr(0, 64));
            first = first.substr(0, first.find_first_of(" ,"));
            first = first.substr(0, first.find('('));
            float w = 0;
            // Kept as text, and only when it reads as a number; otherwise the value stays empty.
            if (!first.empty() && lkrn_runtime::read_list(first, {In(w)}) == 0)
                value = std::string(first);
        }
    } else if (k == "symmetry") {
        value = cif_item_value(unit, "_symmetry_cell_setting").value_or("");
    }
}

// The CIF branch takes the cell and the system from the structure reader, the other branch from
// marks in the first two lines. If the file cannot be opened, the result holds what was found
// until then.
Reflection_Header Read_Reflection_Header(std::string_view file_name, bool cif,
                                         Absensor_Input &state) {
    Reflection_Header out;
    if (cif) {
        // A CIF is always treated as single-crystal data, whatever the state said before.
        state.powder = false;
        out.format_entry = 3;
        Cell_Type cell;
        Space_Group_Type grp;
        Atom_List_Type atoms;
        lkrn_structure_files::Read_Structure_File(file_name, cell, grp, atoms, "cif");
        out.cell_text = lkrn_runtime::write_fmt(
            "(3(2x,f15.5),3(2x,f8.4))",
            {cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0], cell.ang[1], cell.ang[2]});
        out.system_entry = system_entry_of(grp.Crystal_System);
        const int unit = lkrn_runtime::free_unit();
        lkrn_runtime::Open_Options ro;
        ro.action = lkrn_runtime::Action::Read;
        if (lkrn_runtime::open_unit(unit, file_name, ro) != 0)
            return out;
        std::string value;
        // Falls back on the item in the file only when the space group gave no system.
        if (out.system_entry == 0) {
            Read_CIF_Diffraction_Header(unit, "symmetry", value);
            static constexpr std::array<std::pair<std::string_view, int>, 9> names{
                {{"monoclinic", 1},
                 {"orthorhombic", 2},
                 {"tetragonal", 3},
                 {"rhomboedric", 4},
                 {"trigonalh", 4},
                 {"trigonal", 4},
                 {"rhombohedral", 4},
                 {"hexagonal", 5},
                 {"cubic", 6}}};
            // The whole value must match, in lower case; several spellings lead to entry 4.
            for (const auto &[name, entry] : names)
                if (value == name)
                    out.system_entry = entry;
        }
        Read_CIF_Diffraction_Header(unit, "wave", value);
        // A CIF number may carry its su, 0.6889(1): the value is the number before it.
        if (const auto su = value.find('('); su != std::string::npos)
            value.erase(su);
        float w = 0;
        // The wavelength goes both into the state and into the result, and neither changes when
        // the text is no number.
        if (!value.empty() && lkrn_runtime::read_list(value, {In(w)}) == 0) {
            state.lambda = w;
            out.lambda = w;
            out.lambda_text = lkrn_runtime::write_fmt("(f12.5)", {w});
        }
        lkrn_runtime::close_unit(unit);
        return out;
    }
    const int unit = lkrn_runtime::free_unit();
    lkrn_runtime::Open_Options ro;
    ro.action = lkrn_runtime::Action::Read;
    if (lkrn_runtime::open_unit(unit, file_name, ro) != 0)
        return out;
    std::string line;
    if (lkrn_runtime::read_record(unit, line) == 0) {
        line = line.substr(0, 150);
        // The word "Pattern" in the first line marks a powder file and selects entry 4; without it
        // the entry is 1.
        state.powder = line.find("Pattern") != std::string::npos;
        out.format_entry = state.powder ? 4 : 1;
        if (const auto p = line.find("Lambda:"); p != std::string::npos) {
            // Skips the seven characters of "Lambda:". From " 1.5406, CELL: 5 5 5 90 90 90" the
            // number is 1.5406, and the rest from the comma on is kept for the cell search.
            line = line.substr(p + 7);
            float w = 0;
            std::string_view rest = trim(line);
            const auto end = rest.find_first_of(" ,");
            const std::string number(rest.substr(0, end));
            if (lkrn_runtime::read_list(number, {In(w)}) == 0) {
                state.lambda = w;
                out.lambda = w;
                out.lambda_text = lkrn_runtime::write_fmt("(f12.4)", {w});
                // The new string is built before it replaces line, which matters because rest is a
                // view into line.
                line = std::string(end == std::string_view::npos ? "" : rest.substr(end));
            }
        }
        if (const auto p = line.find("CELL:"); p != std::string::npos)
            out.cell_text = std::string(trim(line.substr(p + 5)));
    }
    if (lkrn_runtime::read_record(unit, line) == 0) {
        line = line.substr(0, 150);
        const auto p = line.find("SPGr:");
        if (p != std::string::npos) {
            // The symbol is what stands between the two marks: "SPGr: P n m a <-" gives "P n m a".
            // Without the closing mark nothing is taken.
            const auto q = line.find("<-", p + 5);
            if (q != std::string::npos) {
                const std::string symbol(trim(line.substr(p + 5, q - p - 5)));
                if (!symbol.empty()) {
                    // Fills the table of settings before a symbol is looked up.
                    lkrn_symmetry_tables::set_spgr_info();
                    Space_Group_Type grp;
                    Set_SpaceGroup(symbol, grp);
                    // An unrecognised system leaves the entry at zero, so the dialog keeps its
                    // choice.
                    if (const int e = system_entry_of(grp.Crystal_System); e != 0)
                        out.system_entry = e;
                }
            }
        }
    }
    lkrn_runtime::close_unit(unit);
    return out;
}

} // namespace lkrn_absensor
