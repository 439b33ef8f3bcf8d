// Single operator lines and the listing of a magnetic space group.
#include "library/symmetry/crystallographic_symmetry.h"

#include <cmath>

#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/magnetic_space_group_type.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;
namespace rt = lkrn_runtime;

// Prints symmetry operators as text, either one at a time or as the listing of a whole magnetic
// group. write_sym looks the rotation up in the cubic or hexagonal tables, as Hexa_Mode selects,
// and writes its names beside the operator, plus a moment line if Mag_Flag is set; a rotation that
// isn't found still prints, with those names empty. Write_Magnetic_Space_Group writes the header
// data, then the centring vectors through write_translations, then one line per operator. Output
// goes to numbered units through rt::write_unit, and neither function changes the group or
// operator it is given.
void write_sym(int Lun, int Op_Number, const Rot3 &Rot, const Vec3f &Tr, float Mag_Phase,
               bool Mag_Flag) {
    init_err_symm();
    // row of the family table, as the element symbols are found
    const int k = Hexa_Mode ? searchop(Rot, 25, 36) : searchop(Rot, 1, 24);
    int row = 0;
    // Folds the signed result into one positive row. The cubic table has 48 rows: k = 3 is row 3
    // and k = -3 is row 24 + 3 = 27. The hexagonal one has 24: k = 30 is row 6 and k = -30 is row
    // 30 - 12 = 18. Row 0 means not found and must not be used as an index.
    if (k != 0)
        row = !Hexa_Mode ? (k > 0 ? k : 24 - k) : (k > 0 ? k - 24 : -k - 12);
    const std::string text = get_symsymbi(Rot, Tr).substr(0, 35);
    std::string element, kovalev, brace;
    if (row > 0) {
        element = Hexa_Mode ? Hexa_Elements[row - 1] : Cubic_Elements[row - 1];
        kovalev = Hexa_Mode ? Hexa_Kovalev[row - 1] : Cubic_Kovalev[row - 1];
        brace = get_seitz(row, Tr).substr(0, 40);
    }
    rt::write_unit(Lun, "(i4,8a)",
                   {Op_Number, " :: ", std::string(trim_right(element)),
                    " :: ", std::string(trim_right(kovalev)), " :: ", std::string(trim_right(text)),
                    " :: ", std::string(trim_right(brace))});
    if (!Mag_Flag)
        return;
    std::string moment;
    // Both families share one table, with the hexagonal texts after the 48 cubic ones, so
    // hexagonal row 1 is at index 48.
    if (row > 0)
        moment = Moment_Texts[Hexa_Mode ? 48 + row - 1 : row - 1];
    moment = fit(moment, Hexa_Mode ? 19 : 13);
    rt::write_unit(Lun, "(a,i2,a,a,a,f12.4)",
                   {"      (", Op_Number, "): ", moment, " MPhas: ", Mag_Phase});
}

namespace {

// Two translations a line, left and right halves of 50 characters.
void write_translations(int u, const std::vector<Vec3f> &v, std::size_t first, int label0,
                        std::string_view head) {
    const std::size_t n = v.size() > first ? v.size() - first : 0;
    std::vector<std::string> lines(n / 2 + 1, std::string(100, ' '));
    for (std::size_t i = 0; i < n; ++i) {
        const std::string entry =
            rt::write_fmt("(a,i2,a)", {std::string(head), static_cast<int>(i) + label0, "): "}) +
            std::string(trim_right(frac_trans_1dig(v[first + i])));
        // The entry is fitted to exactly 50 characters so that replacing one half leaves the other
        // half in place.
        lines[i / 2].replace(i % 2 == 0 ? 0 : 50, 50, fit(entry, 50));
    }
    for (const std::string &l : lines)
        rt::write_unit(u, "(a)", {l});
}

// Puts a 0 where a component of a three-part text is empty: ",y,z" becomes "0,y,z" and "x,,z"
// becomes "x,0,z". The ends are filled first, so ",," turns into "0,,0" and the single search for
// a double comma is enough to give "0,0,0".
std::string fill_empty_fields(std::string s) {
    if (!s.empty() && s.front() == ',')
        s.insert(s.begin(), '0');
    if (!s.empty() && s.back() == ',')
        s.push_back('0');
    const std::size_t p = s.find(",,");
    if (p != std::string::npos)
        s.insert(p + 1, "0");
    return s;
}

} // namespace

// Without Lun the listing goes to unit 6, and without Full only the reduced operator set is
// listed.
void Write_Magnetic_Space_Group(const lkrn_magnetic_symmetry::Magnetic_Space_Group_Type &MGroup,
                                std::optional<int> Lun, std::optional<bool> Full) {
    const auto &g = MGroup;
    const int u = Lun.value_or(6);
    auto line = [&](std::string_view s) { rt::write_unit(u, "(a)", {std::string(s)}); };
    auto labelled_i = [&](std::string_view label, int v, int w) {
        rt::write_unit(u, "(a,i" + int_text(w) + ")", {std::string(label), v});
    };
    auto labelled = [&](std::string_view label, std::string_view v) {
        line(std::string(label) + std::string(v));
    };
    line("");
    line("");
    line("        Information on Magnetic Space Group: ");
    line("        ------------------------------------ ");
    line("");
    labelled_i(" =>              Shubnikov Number: ", g.Sh_number, 4);
    labelled(" =>                    BNS Number: ", trim_right(fit(g.BNS_number, 15)));
    labelled(" =>                     OG Number: ", trim_right(fit(g.OG_number, 15)));
    labelled(" =>                    BNS Symbol: ", trim_right(fit(g.BNS_symbol, 34)));
    labelled(" =>                     OG Symbol: ", trim_right(fit(g.OG_symbol, 34)));
    labelled_i(" =>        Type of Magnetic group: ", g.MagType, 3);
    labelled_i(" =>           Parent group number: ", g.Parent_num, 3);
    labelled(" =>           Parent group Symbol: ", trim_right(fit(g.Parent_spg, 20)));
    labelled(" =>    Transformation from parent: ", trim_right(fit(g.trn_from_parent, 40)));
    labelled(" =>    Transformation to standard: ", trim_right(fit(g.trn_to_standard, 40)));
    labelled(" =>                Crystal system: ", fit(g.CrystalSys, 12));
    labelled(" =>                  Lattice type: ", std::string(1, g.Lattice_Type));
    labelled(" =>           Lattice type Symbol: ", fit(g.Lattice_Symbol, 2));
    labelled_i(" =>    Number of centring vectors: ", std::max(g.Num_Lat - 1, 0), 3);
    labelled_i(" =>   Number of anti-translations: ", g.Num_aLat, 3);
    labelled_i(" => Number of reduced set of S.O.: ", g.NumOps, 3);
    labelled_i(" =>         General Multiplicitiy: ", g.Multip, 3);
    labelled_i(" =>                       Centred: ", g.Centred, 3);
    if (g.Centred == 0)
        labelled(" =>                     Centre at: ",
                 trim_right(frac_trans_1dig(g.Centre_coord)));
    labelled(" =>                Centrosymmetry: ", fit(g.Centre, 80));
    labelled_i(" =>        Generators (exc. -1&L): ", g.Num_Gen, 3);
    if (g.Num_Lat > 1) {
        labelled_i(" => Centring vectors:", g.Num_Lat - 1, 3);
        // The count is limited to the size of the stored list, so a Num_Lat larger than the list
        // can't run past its end. The first vector is skipped below, matching the Num_Lat - 1
        // printed above.
        std::vector<Vec3f> v(g.Latt_trans.begin(),
                             g.Latt_trans.begin() + std::min<std::size_t>(std::max(g.Num_Lat, 0),
                                                                          g.Latt_trans.size()));
        write_translations(u, v, 1, 1, " => Latt(");
    }
    if (g.Num_aLat > 0) {
        labelled_i(" => Anti-Centring vectors:", g.Num_aLat, 3);
        std::vector<Vec3f> v(g.aLatt_trans.begin(),
                             g.aLatt_trans.begin() +
                                 std::min<std::size_t>(g.Num_aLat, g.aLatt_trans.size()));
        write_translations(u, v, 0, 0, " => aLatt(");
    }
    const int count = Full.value_or(false) ? g.Multip : g.NumOps;
    line("");
    // The heading follows the count and not Full, so a group whose reduced set is already complete
    // is announced as a full list.
    line(count == g.Multip ? " => List of all Symmetry Operators and Symmetry Symbols"
                           : " => Reduced set (no centre & no (anti)centring) of Symmetry "
                             "Operators and Symmetry Symbols");
    line("");
    // Each line reads three parallel lists at the same index, so the shortest of them bounds the
    // loop.
    const int avail =
        static_cast<int>(std::min({g.SymOp.size(), g.SymopSymb.size(), g.MSymOp.size()}));
    for (int l = 0; l < count && l < avail; ++l) {
        Rot3 r{};
        Vec3f t{};
        read_xsym(g.SymopSymb[l], 1, r, &t);
        const std::string element(trim(symmetry_symbol_str(r, t).substr(0, 100)));
        std::string op = remove_blanks(
            fill_empty_fields(get_symsymbi(g.SymOp[l].Rot, g.SymOp[l].Tr).substr(0, 25)));
        // Moments have no translation, so a zero one is passed. The letters go from x, y, z to u,
        // v, w here and to mx, my, mz below: "-x,y,-z" ends as "-mx,my,-mz".
        std::string mom = get_symsymbi(g.MSymOp[l].Rot, {0, 0, 0}).substr(0, 25);
        for (char &c : mom)
            c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
        mom = remove_blanks(fill_empty_fields(mom));
        // A magnetic moment is an axial vector, so without time reversal it transforms as det(R) *
        // R. If the stored moment matrix equals that product the mark is +1, otherwise -1. For the
        // inversion, R = -1 and det = -1 give the identity, so an unchanged moment is marked +1.
        const int det = determ(g.SymOp[l].Rot);
        Rot3 dr = g.SymOp[l].Rot;
        for (auto &row : dr.e)
            for (int &x : row)
                x *= det;
        const std::string mark = g.MSymOp[l].Rot == dr ? "+1" : "-1";
        std::string mtext;
        for (char c : mom)
            mtext += c == 'u' ? "mx" : c == 'v' ? "my" : c == 'w' ? "mz" : std::string(1, c);
        std::string text = rt::write_fmt("(a,i3,a)", {" => SYMM(", l + 1, "): "}) +
                           std::string(trim_right(fit(op + " " + mtext + " " + mark, 80)));
        // Fitting to 59 characters makes "Symbol:" start in the same column on each line.
        text = fit(text, 59) + "Symbol: " + element;
        line(trim_right(text));
    }
}

} // namespace lkrn_crystallographic_symmetry
