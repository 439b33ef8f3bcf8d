// Symcalix's displays: the texts of the output field, line by line, and the echo of the
// operator, Wyckoff and orbit lines on standard output.
#include <algorithm>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/units.h"
#include "tools/symcalix/symcalix.h"

namespace lkrn_symcalix {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Indexed by orbit number minus one, so orbit 1 gets a and orbit 3 gets c.
constexpr std::string_view Site_Letters = "abcdefghijklmnopqrstuvwxyz";

// The one text that the displays share. Writing through the reference changes the program state
// itself, which put_output later copies to the window.
std::string &out() {
    return Symcalix.output_text;
}

// Line breaks count towards the limit, and the cut may fall in the middle of a line.
void cut_output() {
    if (out().size() > Output_Text_Length)
        out().resize(Output_Text_Length);
}

// Trailing blanks go both from the text so far and from the new line, then the break is appended
// after the trimming. The limit is applied on each call, so a long list cannot grow past it.
void add_line(std::string_view line) {
    out().resize(trim_right(out()).size());
    out() += trim_right(line);
    out() += Symcalix.line_break;
    cut_output();
}

void add_blank() {
    add_line("");
}

// Unit 6 is standard output by Fortran convention.
void echo(std::string_view line) {
    rt::write_record(6, trim_right(line));
}

// An item written from column col (from 1) on, over what the line held there.
void put_at(std::string &line, std::size_t col, std::string_view text) {
    // Columns count from 1 and string positions from 0: a four-character number put at column 7
    // takes positions 6 to 9.
    const std::size_t from = col - 1;
    // Blanks fill the gap when the item ends beyond the line, so a short line can take an item at
    // any later column. An item of 40 characters at column 30 needs 69.
    if (line.size() < from + text.size())
        line.resize(from + text.size(), ' ');
    // As many characters are replaced as are written, so what stands to the right keeps its
    // column. A later item wins over an earlier one where they overlap.
    line.replace(from, text.size(), text);
}

std::string fixed(std::string_view text, std::size_t width) {
    return lkrn_text::fit(text, width);
}

// Builds a Fortran edit descriptor: width 3 gives (i3), which right-aligns 7 behind two blanks.
std::string i_field(int value, int width) {
    return rt::write_fmt("(i" + rt::int_text(width) + ")", {value});
}

// Width 12 with 4 decimals becomes (f12.4); the width includes the sign and the point.
std::string f_field(float value, int width, int decimals) {
    return rt::write_fmt("(f" + rt::int_text(width) + "." + rt::int_text(decimals) + ")", {value});
}

// Three values of a row, then six blanks, then three of another.
std::string two_rows(const std::array<float, 3> &a, int da, const std::array<float, 3> &b, int db) {
    // Each row takes 36 columns, so a line is 36 + 6 + 36 = 78 wide. The two tables have their own
    // decimals because their values differ in size.
    std::string s;
    for (float v : a)
        s += f_field(v, 12, da);
    s += "      ";
    for (float v : b)
        s += f_field(v, 12, db);
    return s;
}

} // namespace

// An option yields a count, not a selection, so it relies on the order of SymopSymb: the reduced
// set first, the centring copies last. An unknown option lists nothing.
int Listed_Operators(const cs::Space_Group_Type &group, int option) {
    int n = 0;
    switch (option) {
    case Full_List:
        n = group.Multiplicity;
        break;
    case Reduced_Set:
        n = group.Num_Reduced_Ops;
        break;
    case No_Centring:
        // Kind 1 is the only one whose reduced set is not doubled: 4 reduced operators list as 4
        // for kind 1 and as 8 for the others.
        n = group.Centre_Kind == 1 ? group.Num_Reduced_Ops : 2 * group.Num_Reduced_Ops;
        break;
    default:
        break;
    }
    // The counts and the list are separate members of the group. Holding the result to the list's
    // size lets callers index SymopSymb[i - 1] without a check of their own.
    return std::clamp(n, 0, static_cast<int>(group.SymopSymb.size()));
}

// Has two results: the returned values for the dialog fields and the grid, and a new output text.
// A caller has to put both on screen to keep them in step.
Group_Fields Show_Group_Information(int option) {
    const cs::Space_Group_Type &g = Symcalix.group;
    Group_Fields f;
    f.number = g.Number;
    f.hm_symbol = trim_right(g.HM_Symbol);
    f.hall_symbol = trim_right(g.Hall_Symbol);
    f.general_symbol = trim_right(g.Gen_Hall_Symbol);
    f.crystal_system = trim_right(g.Crystal_System);
    f.laue_class = trim_right(g.Laue_Class);
    f.point_group = trim_right(g.Point_Group);
    f.lattice = std::string(1, g.Lattice_Letter);
    f.reduced_ops = g.Num_Reduced_Ops;
    f.multiplicity = g.Multiplicity;
    f.centre = trim_right(g.Centre_Text);
    const int n = Listed_Operators(g, option);
    // The grid gets at least six rows. Four operators give four editable rows and two blank
    // read-only ones; an empty list gives six blank ones.
    for (int i = 1; i <= std::max(n, 6); ++i) {
        if (i <= n)
            f.rows.push_back({i_field(i, 3), fixed(g.SymopSymb[i - 1], 50), true});
        else
            f.rows.push_back({" ", " ", false});
    }
    // The assignment drops the text of the previous display; everything after it appends.
    out() = "Setting: " + std::string(trim_right(g.Setting_Type)) + Symcalix.line_break;
    // Groups of two origins (International Tables' origin choices 1 and 2) say which one.
    const std::string_view choice = trim(g.Setting_Choice);
    if (!choice.empty() && (choice[0] == '1' || choice[0] == '2'))
        out() += "Origin choice: " + std::string(1, choice[0]) + Symcalix.line_break;
    out() += Symcalix.line_break;
    // The count is held to the array's size before it is used as an index limit.
    const int nc = std::min(g.Num_Centring, static_cast<int>(g.Latt_trans.size()));
    // Vector 0 is left out and the index serves as the printed number: a count of 4 prints # 1 to
    // # 3, a count of 1 prints none.
    for (int k = 1; k < nc; ++k)
        add_line("   Lattice centring vector # " + i_field(k, 3) + "   " +
                 std::string(trim_right(su::frac_trans_2dig(g.Latt_trans[k]))));
    // The lines appended directly above have not passed through add_line, and without centring
    // vectors nothing else would apply the limit.
    cut_output();
    return f;
}

void Show_Symmetry_Operators(int option) {
    const cs::Space_Group_Type &g = Symcalix.group;
    const int n = Listed_Operators(g, option);
    out().clear();
    for (int i = 1; i <= n; ++i) {
        const std::string &op = g.SymopSymb[i - 1];
        bool valid = false;
        std::string symbol;
        // The same string receives the check's own text, so for an operator that does not pass,
        // that text is printed in place of a symbol.
        cs::check_generator(op, valid, &symbol);
        if (valid)
            symbol = cs::symmetry_symbol_xyz(op);
        std::string line(260, ' ');
        put_at(line, 1, "SymmOp");
        put_at(line, 7, i_field(i, 4));
        put_at(line, 11, ":");
        put_at(line, 14, fixed(op, 50));
        // Has to follow the operator, whose 50 characters run from column 14 to 63. The symbol
        // starts at 45 and overwrites the tail, leaving 31 columns for the operator.
        put_at(line, 45, "Symbol: " + fixed(symbol, 80));
        line.resize(std::min<std::size_t>(line.size(), 260));
        echo(line);
        // The break goes before each line but the first, so this text, unlike those built with
        // add_line, does not end in one.
        if (!trim(out()).empty())
            out() += Symcalix.line_break;
        out() += trim_right(line);
    }
    cut_output();
}

// Only formats what Symcalix.cell holds, so the cell has to be read, and any setting applied,
// before the call.
void Show_Cell_Metrics() {
    const cm::Cell_Type &c = Symcalix.cell;
    out().clear();
    auto rows = [](const lkrn_vec3::Mat3 &m, std::size_t r) { return m.e[r]; };
    add_line(" => Direct cell parameters:");
    add_line("         a = " + f_field(c.cell[0], 12, 4) +
             "      b = " + f_field(c.cell[1], 12, 4) + "      c = " + f_field(c.cell[2], 12, 4));
    add_line("     alpha = " + f_field(c.ang[0], 12, 3) + "   beta = " + f_field(c.ang[1], 12, 3) +
             "  gamma = " + f_field(c.ang[2], 12, 3));
    add_line("                        Direct Cell Volume = " + f_field(c.CellVol, 12, 4));
    add_blank();
    add_line(" => Reciprocal cell parameters:");
    // Reciprocal values shrink as the cell grows, hence more decimals than for the direct cell: 6
    // for the lengths and 8 for the volume.
    add_line("         a*= " + f_field(c.rcell[0], 12, 6) +
             "      b*= " + f_field(c.rcell[1], 12, 6) + "      c*= " + f_field(c.rcell[2], 12, 6));
    add_line("     alpha*= " + f_field(c.rang[0], 12, 3) +
             "   beta*= " + f_field(c.rang[1], 12, 3) + "  gamma*= " + f_field(c.rang[2], 12, 3));
    add_line("                    Reciprocal Cell Volume = " + f_field(c.RCellVol, 12, 8));
    add_blank();
    add_line(" => Direct and Reciprocal Metric Tensors:");
    add_line("                   GD                                       GR");
    for (std::size_t r = 0; r < 3; ++r)
        add_line(two_rows(rows(c.GD, r), 4, rows(c.GR, r), 6));
    add_blank();
    // Any type other than 'A' is described as the frame with z along c.
    add_line(c.CartType == 'A'
                 ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
                 : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
    add_line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
    add_line("              Cr_Orth_cel                               Orth_Cr_cel  ");
    for (std::size_t r = 0; r < 3; ++r)
        add_line(two_rows(rows(c.Cr_Orth_cel, r), 4, rows(c.Orth_Cr_cel, r), 6));
    add_blank();
    add_line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
    add_line("                BL_M                                      BL_Minv  ");
    // The decimals are swapped against the tables above, since here the matrix in reciprocal units
    // stands on the left.
    for (std::size_t r = 0; r < 3; ++r)
        add_line(two_rows(rows(c.BL_M, r), 6, rows(c.BL_Minv, r), 4));
}

// A group without stored orbits leaves the output text empty, without even the heading.
void Show_Wyckoff_Positions() {
    const cs::Space_Group_Type &g = Symcalix.group;
    out().clear();
    const int orbits = std::min<int>(g.Wyckoff.Orbit_Count, g.Wyckoff.Orbits.size());
    if (orbits <= 0)
        return;
    add_line("Special Wyckoff Positions for " + std::string(trim_right(g.HM_Symbol)));
    add_line("    Multp    Site           Representative Coordinates (centring translations "
             "excluded)");
    // Runs from the last letter down to a, the order of International Tables: three orbits print
    // as c, b, a.
    for (int k = orbits; k >= 1; --k) {
        const cs::Wyckoff_Position_Type &o = g.Wyckoff.Orbits[k - 1];
        const std::string mult = i_field(o.Orbit_Mult, 3);
        echo("  Wyck: " + mult);
        const int count = std::clamp(o.Point_Count, 0, 48);
        // Three points to a line: 8 points give lines of 3, 3 and 2. An orbit without points is
        // echoed by its multiplicity but adds no line to the text.
        for (int first = 0; first < count; first += 3) {
            std::string line(4, ' ');
            // Only the first line of an orbit carries the multiplicity and letter; on the others
            // those columns stay blank.
            if (first == 0) {
                put_at(line, 5, mult);
                put_at(line, 15, std::string(1, Site_Letters[k - 1]) + std::string(11, ' '));
            }
            // The points start at columns 30, 50 and 70 but are 40 wide, so each overwrites the
            // second half of the one before. They have to be written from left to right.
            for (int j = 0; j < 3 && first + j < count; ++j)
                put_at(line, 30 + 20 * j, fixed(o.Orbit_Points[first + j], 40));
            add_line(line);
            echo("  " + line.substr(std::min<std::size_t>(4, line.size())));
        }
    }
}

void Show_Systematic_Extinctions() {
    // The search fills these strings and sets n. The loop below is bounded by both, so a count
    // above the size of the vector is not followed.
    std::vector<std::string> lines(100);
    int n = 0;
    lkrn_reflections_utilities::search_extinctions_file(Symcalix.group, n, lines);
    out().clear();
    for (int i = 0; i < std::min<int>(n, lines.size()); ++i)
        add_line(std::string_view(lines[i]).substr(0, std::min<std::size_t>(132, lines[i].size())));
}

// The coordinates are parsed before the output text is touched, which is what keeps the previous
// display when they cannot be read.
bool Show_Atom_Orbit(std::string_view point_field) {
    const std::string_view text =
        point_field.substr(0, std::min<std::size_t>(90, point_field.size()));
    float x = 0, y = 0, z = 0;
    if (rt::read_list_all(text, {x, y, z}) != 0) {
        const std::string text = "The coordinates in (x,y,z)-field are not correct!";
        lkrn_runtime::show_message(Show_Box, text, Box_Kind::Error, text);
        return false;
    }
    int m = 0;
    // 192 is the largest general multiplicity of any space group, so the orbit of any point fits.
    std::vector<cs::Vec3f> points(192);
    cs::get_orbit({x, y, z}, Symcalix.group, m, points);
    // An empty group has no operator to map the point: it stands alone.
    if (m <= 0) {
        m = 1;
        points.assign(1, cs::Vec3f{x, y, z});
    }
    out() =
        "  Equivalent positions of the atom provided in Orbit of an Atom" + Symcalix.line_break +
        "  =============================================================" + Symcalix.line_break +
        Symcalix.line_break;
    for (int i = 1; i <= std::min<int>(m, points.size()); ++i) {
        const cs::Vec3f &p = points[i - 1];
        const std::string line = i_field(i, 3) + ": " + f_field(p[0], 10, 6) +
                                 f_field(p[1], 10, 6) + f_field(p[2], 10, 6);
        echo(line);
        add_line(line);
    }
    return true;
}

} // namespace lkrn_symcalix
