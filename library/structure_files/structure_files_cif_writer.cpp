/*
 * Writes CIF text from a cell, a space group and an atom list, or an empty powder profile loop.
 * Both public writers open a unit, push their lines through one Cif_Out and close it; the section
 * functions hand each other nothing but that Cif_Out, so the layout of the file is simply the
 * order of the calls. Kinds below 2 surround the structural data with placeholder items marked
 * "?", while other kinds write the structure alone. On the way symbols, occupancies and
 * displacement parameters are turned into CIF conventions, and a value that cannot be derived
 * becomes "?" so that loop rows keep their column count.
 */
#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"
#include "library/symmetry/cif_space_group_symbol.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
namespace cm = lkrn_crystal_metrics;
using lkrn_text::fit;
using lkrn_text::trim;
using lkrn_text::trim_right;

// Moves the charge sign behind the digits: "Fe+3" splits into "Fe", "+" and "3" and comes back as
// "Fe3+". Text of another shape is returned exactly as given, blanks included, so "Fe", "Fe3+" and
// a bare "Na+" pass through unchanged.
std::string cif_ion_symbol(std::string_view symbol) {
    const std::string_view w = trim(symbol);
    // Plain ASCII ranges keep the test independent of the locale and well defined for negative
    // char values.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t n = 0;
    // At most two letters count as the element. With a third letter the sign test below meets that
    // letter and the symbol is left alone.
    while (n < w.size() && n < 2 && letter(w[n]))
        ++n;
    // The length test stands before the reads of w[n], so a symbol that ends after its letters
    // never indexes past the view. It also demands at least one character behind the sign.
    if (n == 0 || n + 1 >= w.size() || (w[n] != '+' && w[n] != '-'))
        return std::string(symbol);
    // One character other than a digit behind the sign rejects the whole rewrite, so labels that
    // merely contain a sign are not rearranged.
    for (std::size_t i = n + 1; i < w.size(); ++i)
        if (!digit(w[i]))
            return std::string(symbol);
    const std::string ion =
        std::string(w.substr(0, n)) + std::string(w.substr(n + 1)) + std::string(1, w[n]);
    // The result is at least as wide as the argument, so a blank-padded field keeps its width:
    // "O-2 " becomes "O2- ". Leading blanks move to the end, because the ion is built from the
    // trimmed text.
    return fit(ion, std::max(symbol.size(), ion.size()));
}

namespace {

// 8 pi squared, the factor in B = 8 pi² U. Dividing by it turns a B of 0.79 into a U of about
// 0.0100.
constexpr double Eight_Pi2 = 78.95683520871486;
// Limit on the sum of the three absolute differences in fractional coordinates, not on a distance
// in ångströms.
constexpr float Same_Site = 0.001f;

// 78 characters in total, the same width to which several comment lines are padded; Long_Rule is
// one character longer.
const std::string Rule = "#" + std::string(77, '=');
const std::string Long_Rule = "#" + std::string(78, '=');
constexpr std::string_view Version_Note = "# Not in version 2.0.1";

// The lines of a CIF form, as the writer lays them out.
struct Cif_Out : detail::Record_Writer {
    void line(std::string_view l) { put(l); }
    // A blank line holds one blank.
    void blank() { put(" "); }
    // name, blanks, "?" in column col, and a note behind it when given.
    void item(std::string_view name, std::size_t col = 38, std::string_view note = {},
              std::size_t note_col = 0, std::initializer_list<std::string_view> more = {}) {
        // Padding to col - 1 puts the "?" in column col. A name too long for that still gets one
        // blank behind it, since a CIF name and its value must be separated; the "?" then slides
        // to the right.
        std::string l = fit(name, std::max(name.size() + 1, col - 1)) + "?";
        note_after(l, note, note_col, more);
    }
    // The powder items' "?" stands in column 35.
    void pd(std::string_view name, std::string_view note = {}, std::size_t note_col = 0,
            std::initializer_list<std::string_view> more = {}) {
        item(name, 35, note, note_col, more);
    }
    // Writes a multi-line CIF value. The name stands on its own line, and body and close must each
    // begin with ";" in the first column, because that is what delimits a CIF text field. A note
    // therefore goes behind the name, never behind the semicolons.
    void text(std::string_view name, std::string_view body = "; ?", std::string_view close = ";",
              std::string_view note = {}, std::size_t note_col = 0,
              std::initializer_list<std::string_view> more = {}) {
        std::string l(name);
        note_after(l, note, note_col, more);
        put(body);
        put(close);
    }
    // The lines are put out as they stand, so the caller supplies the leading "#" itself.
    void comment(std::initializer_list<std::string_view> lines) {
        for (std::string_view l : lines)
            put(l);
    }
    // Shared tail of item and text: l is written with the note starting in column col, and the
    // strings of more follow as comment lines aligned beneath it. The lines of more are written
    // even when note is empty.
    void note_after(std::string l, std::string_view note, std::size_t col,
                    std::initializer_list<std::string_view> more) {
        // col is unsigned and col - 1 is used as a width, so a call that passes a note or more
        // must pass a column of at least 1. The default of 0 goes only with an empty note and an
        // empty more.
        if (!note.empty()) {
            l = fit(l, std::max(l.size() + 1, col - 1)) + "# " + std::string(note);
        }
        put(l);
        for (std::string_view m : more)
            put(std::string(col - 1, ' ') + "# " + std::string(m));
    }
    // Adds the version note in column col and writes no "?" of its own. Callers that need a
    // placeholder build it into name first, while a loop header passes the bare name.
    void version(std::string_view name, std::size_t col) {
        put(fit(name, std::max(name.size() + 1, col - 1)) + std::string(Version_Note));
    }
    // A loop header: names indented and filled to width (0: the name alone).
    void loop(std::initializer_list<std::string_view> names, std::size_t indent,
              std::size_t width) {
        put("loop_");
        for (std::string_view n : names) {
            std::string l = std::string(indent, ' ') + std::string(n);
            // width counts the indent too. Taking the larger of width and the line's own length
            // means a long name is never cut. The caller must follow the header with rows that
            // hold one value per name, in the order of names.
            put(width > 0 ? fit(l, std::max(width, l.size())) : l);
        }
    }
};

// One path from a value and its deviation to text, used for cell, coordinates, displacement
// parameters and occupancies, so these columns share one form. Callers trim the result before
// placing it.
std::string std_text(float value, float sigma) {
    return su::value_text_kept(value, sigma);
}

// The value starts in column 38 with its opening quote. Quotes are needed because symbols such as
// "P n m a" contain blanks, which would otherwise split them into several CIF values.
std::string quoted_item(std::string_view name, std::string_view value) {
    return fit(name, 37) + "'" + std::string(trim_right(value)) + "'";
}

// A group built from operators that no table names has the symbols "unknown", which readers
// take for a symbol (gemmi then reads the block as P 1): CIF's unknown, "?", and the operators
// give the group.
std::string symbol_item(std::string_view name, std::string_view value) {
    // The comparison ignores case and surrounding blanks, matching unknown_symbol. The "?" is
    // written without quotes, since a quoted one would be an ordinary string and no longer CIF's
    // mark for an unknown value.
    const std::string_view v = trim(value);
    if (v.empty() || lkrn_text::lower(v) == "unknown")
        return fit(name, 37) + "?";
    return quoted_item(name, value);
}

// An empty or blank symbol counts as unknown too, so group_symbols tries to fill it in the same
// way as the literal word.
bool unknown_symbol(std::string_view s) {
    return trim(s).empty() || lkrn_text::lower(trim(s)) == "unknown";
}

// The symbols of a group built from its operators, which name none ("unknown"): those of the
// group the operators make, where that group's symbols give the same operators, in their own
// setting and origin. Under "?" a reader that goes by the symbol (gemmi) took the block for
// P 1; a group whose origin no table names keeps "?".
std::pair<std::string, std::string> group_symbols(const Space_Group_Type &spg) {
    namespace cs = lkrn_crystallographic_symmetry;
    // out starts with the group's own symbols and is the fallback: each early return below hands
    // it back untouched, and symbol_item then turns an unknown entry into "?".
    std::pair<std::string, std::string> out(cs::detail::cif_hm_symbol(spg), spg.Hall_Symbol);
    // A negative Multiplicity is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned count. The list size is the second bound, so the loop cannot run past the stored
    // operators.
    const std::size_t n =
        std::min(spg.SymopSymb.size(), static_cast<std::size_t>(std::max(spg.Multiplicity, 0)));
    // Nothing is rebuilt when both symbols are known, or when there are no operators to build
    // from.
    if ((!unknown_symbol(out.first) && !unknown_symbol(out.second)) || n == 0)
        return out;
    // The module's record of the last group built stays the caller's.
    const lkrn_error::State_Guard keep(cs::Lat_Symbol, cs::Lat_Number, cs::Lat_Count,
                                       cs::Lat_Vectors, cs::Hexa_Mode, cs::ERR_Symm,
                                       cs::ERR_Symm_Mess);
    std::vector<std::string> ops;
    for (std::size_t k = 0; k < n; ++k)
        ops.emplace_back(trim(spg.SymopSymb[k]));
    Space_Group_Type made;
    // First trial: a group made from the operator list alone. It is used only as a source of
    // candidate symbols.
    cs::Set_SpaceGroup("  ", made, &ops, static_cast<int>(n), "GEN");
    // The made group must carry a table number and have as many operators as spg; otherwise its
    // symbols would describe a different group.
    if (cs::ERR_Symm || made.Number <= 0 || made.Multiplicity != spg.Multiplicity)
        return out;
    const std::string hm = cs::detail::cif_hm_symbol(made);
    const std::string hall(trim(made.Hall_Symbol));
    Space_Group_Type by_hall, by_hm;
    // Second trial: the candidate Hall symbol is expanded again and its operators are compared
    // with those of spg. If they differ, in setting or origin for example, neither symbol is
    // adopted, not even the Hermann-Mauguin one.
    cs::Set_SpaceGroup(hall, by_hall, nullptr, std::nullopt, "HAL");
    if (cs::ERR_Symm || !cs::same_group_operators(by_hall, spg))
        return out;
    // The Hermann-Mauguin symbol needs a test of its own, because it does not always fix the
    // origin: some groups have two origin choices under one symbol. If it fails, only the Hall
    // symbol is filled in and the H-M entry stays unknown.
    cs::Set_SpaceGroup(hm, by_hm);
    if (unknown_symbol(out.first) && !cs::ERR_Symm && cs::same_group_operators(by_hm, spg))
        out.first = hm;
    // A Hall symbol that was known from the start is kept. The check above has already shown that
    // the candidate gives the operators of spg.
    if (unknown_symbol(out.second))
        out.second = hall;
    return out;
}

// Ueq of the library and its deviation, through the same linear form.
void u_equivalent(const Cell_Type &cell, const lkrn_atoms::Tensor6 &u, const lkrn_atoms::Tensor6 &s,
                  float &ueq, float &sueq) {
    // ueq and sueq are written while u and s are still being read, so the outputs must not refer
    // to elements of the input tensors.
    ueq = cm::u_equiv(cell, u);
    double var = 0.0;
    // Ueq is linear in the six components, so feeding in a tensor with a single 1 yields that
    // component's coefficient c. The variance is then the sum of (c s)², with the components taken
    // as uncorrelated. In an orthogonal cell c is 1/3 for the diagonal terms and 0 for the others,
    // so three diagonal deviations of 0.003 give sqrt(3 * 0.001²), about 0.0017.
    for (int k = 0; k < 6; ++k) {
        lkrn_atoms::Tensor6 e{};
        e[static_cast<std::size_t>(k)] = 1.0f;
        const double c = cm::u_equiv(cell, e);
        var += c * c * static_cast<double>(s[k]) * static_cast<double>(s[k]);
    }
    sueq = static_cast<float>(std::sqrt(var));
}

// Displacement data of one atom, already converted to U. The defaults describe an atom without a
// usable kind except for known, which adp_of clears in that case; type then stays ".", CIF's mark
// for not applicable.
struct Adp {
    bool known = true;
    float u = 0.0f;
    float su = 0.0f;
    std::string type = ".";
    // Set only for anisotropic atoms. It decides whether the atom gets a row in the second loop,
    // and uij and suij are filled only when it is true.
    bool aniso = false;
    lkrn_atoms::Tensor6 uij{};
    lkrn_atoms::Tensor6 suij{};
};

// Brings the stored forms to U, the quantity the CIF items are named for. The kinds are matched
// exactly, so a Thermal_Kind other than "isotr" or "aniso" leaves the atom without a value.
Adp adp_of(const Atom_Type &a, const Cell_Type &cell) {
    Adp d;
    if (a.Thermal_Kind == "isotr") {
        d.type = "Uiso";
        d.u = static_cast<float>(static_cast<double>(a.Biso) / Eight_Pi2);
        d.su = static_cast<float>(static_cast<double>(a.Biso_Std) / Eight_Pi2);
        return d;
    }
    if (a.Thermal_Kind != "aniso") {
        d.known = false;
        return d;
    }
    d.type = "Uani";
    d.aniso = true;
    // Betas depend on the reciprocal cell, so their conversion needs the cell, whereas b_ij differ
    // from U by the constant factor alone. The deviations take the same route as the values, so
    // both end in the same units. Any other U_Kind is taken to be U already.
    if (a.U_Kind == "beta") {
        d.uij = cm::convert_betas_u(a.U, cell);
        d.suij = cm::convert_betas_u(a.U_Std, cell);
    } else if (a.U_Kind == "b_ij") {
        for (std::size_t k = 0; k < 6; ++k) {
            d.uij[k] = static_cast<float>(static_cast<double>(a.U[k]) / Eight_Pi2);
            d.suij[k] = static_cast<float>(static_cast<double>(a.U_Std[k]) / Eight_Pi2);
        }
    } else {
        d.uij = a.U;
        d.suij = a.U_Std;
    }
    // Must come after the conversion: the equivalent value is formed from U components, and
    // feeding it betas or B values would give a number on the wrong scale.
    u_equivalent(cell, d.uij, d.suij, d.u, d.su);
    return d;
}

// The scattering symbol in its 4-character field; an atom without one gives its
// element, so that the row keeps all its values.
std::string type_symbol(const Atom_Type &a) {
    // The trimmed copy only decides which symbol to use. "Fe+3" gives "Fe3+", and a blank
    // scattering symbol with the element "O" gives "O" padded to four characters.
    const std::string s(trim(a.Scatt_Symbol));
    return cif_ion_symbol(fit(s.empty() ? trim(a.Chem_Symbol) : std::string_view(s), 4));
}

// Writes the part of section 6 that comes from real data. For the form kinds the section is not
// finished here: form_sections_6_to_8 continues it with further cell items, so the two calls must
// stay in that order.
void structural_section_6(Cif_Out &out, int kind, const Cell_Type &cell,
                          const Space_Group_Type &spg) {
    out.blank();
    out.line(Rule);
    out.blank();
    // Kinds 0 and 2 share one heading and kind 1 has its own. Another value gets no heading line,
    // but the data are still written.
    if (kind == 0 || kind == 2)
        out.line("# 6. CRYSTAL DATA");
    else if (kind == 1)
        out.line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
    out.blank();
    out.item("_symmetry_cell_setting");
    // Symbols are resolved once as a pair, so both items come from the same decision about the
    // operators.
    const auto [hm, hall] = group_symbols(spg);
    out.line(symbol_item("_symmetry_space_group_name_H-M", hm));
    out.line(symbol_item("_symmetry_space_group_name_Hall", hall));
    out.blank();
    out.line("loop_");
    out.line("    _symmetry_equiv_pos_as_xyz   # The list includes x,y,z");
    // Same bounds as in group_symbols, so the operators listed here are the ones its symbols were
    // checked against.
    const std::size_t n =
        std::min(spg.SymopSymb.size(), static_cast<std::size_t>(std::max(spg.Multiplicity, 0)));
    for (std::size_t k = 0; k < n; ++k)
        out.line("'" + std::string(trim_right(spg.SymopSymb[k])) + "'");
    out.blank();
    const char *names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                            "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (int k = 0; k < 6; ++k) {
        // The first three names take lengths and the last three take angles: k = 4 picks
        // "_cell_angle_beta" and reads ang[1] with ang_std[1].
        const float v = k < 3 ? cell.cell[k] : cell.ang[k - 3];
        const float s = k < 3 ? cell.cell_std[k] : cell.ang_std[k - 3];
        out.line(fit(names[k], 37) + std::string(trim(std_text(v, s))));
    }
    // The number is right-aligned in 14 places after 31 characters, so it ends in column 45. A
    // volume of 160.55 is printed as "160.5500" and starts in column 38, in line with the cell
    // parameters above.
    out.line(fit("_cell_volume", 31) + lkrn_runtime::write_fmt("(f14.4)", {cell.CellVol}));
}

// Works in three passes over the atoms: occupancies first, because the reference must be known
// before a row can be written, then the main loop, and finally the anisotropic loop, which reuses
// the parameters kept from the second pass.
void atom_section_9(Cif_Out &out, const Cell_Type &cell, const Space_Group_Type &spg,
                    const Atom_List_Type &atoms) {
    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
    out.blank();
    out.line("loop_");
    // The header order is the contract for the rows below: label, x, y, z, U, occupancy,
    // displacement type, type symbol. A change here needs the same change where row is assembled.
    for (std::string_view n :
         {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
          "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"})
        out.line("    " + std::string(n));
    out.version("    _atom_site_adp_type", 38);
    out.line("    _atom_site_type_symbol");

    // The count respects both the stored list and Natoms, with a negative Natoms treated as an
    // empty list.
    const std::size_t n =
        std::min(atoms.Atom.size(), static_cast<std::size_t>(std::max(atoms.Natoms, 0)));
    // Multiplicity of the general position, the denominator for the site fractions.
    const float general = static_cast<float>(spg.Multiplicity);
    // Occupancies in the chemical convention, normalised by the first site.
    std::vector<float> occ(n, 0.0f), socc(n, 0.0f);
    std::vector<bool> occ_known(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const Atom_Type &a = atoms.Atom[i];
        if (a.Mult == 0 || general == 0.0f)
            continue;
        // Dividing by the site's share of the general position takes the multiplicity out of the
        // stored occupancy. With general = 8, an atom with Mult = 4 and Occ = 0.5 has f = 0.5 and
        // a chemical occupancy of 1.0.
        const float f = static_cast<float>(a.Mult) / general;
        occ[i] = a.Occ / f;
        socc[i] = a.Occ_Std / f;
        occ_known[i] = true;
    }
    // The first site sets the scale and so prints as 1 when it holds a single atom. If its
    // occupancy is unknown ref stays 0, and the whole occupancy column becomes "?".
    float ref = n > 0 && occ_known[0] ? occ[0] : 0.0f;
    // When the first two atoms share a position, their sum is the reference, so a mixed site is
    // full as a whole: 0.7 and 0.3 give ref = 1.0 and print as 0.7 and 0.3, where the first alone
    // would have printed as 1. Coordinates are compared as stored, without lattice translations,
    // and only this first pair is examined.
    if (n >= 2 && occ_known[0] && occ_known[1]) {
        const Atom_Type &a = atoms.Atom[0];
        const Atom_Type &b = atoms.Atom[1];
        const float d =
            std::fabs(a.X[0] - b.X[0]) + std::fabs(a.X[1] - b.X[1]) + std::fabs(a.X[2] - b.X[2]);
        if (d < Same_Site)
            ref += occ[1];
    }
    // Kept in step with the atom list, one entry per atom, because the anisotropic loop looks its
    // values up by the same index i.
    std::vector<Adp> adps;
    adps.reserve(n);
    bool any_aniso = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Atom_Type &a = atoms.Atom[i];
        adps.push_back(adp_of(a, cell));
        any_aniso = any_aniso || adps.back().aniso;
        std::string row = " " + std::string(trim_right(a.Label));
        for (int k = 0; k < 3; ++k)
            row += " " + std::string(trim_right(std_text(a.X[k], a.X_Std[k])));
        const Adp &d = adps.back();
        // An unknown displacement still writes a "?", since leaving a value out would shift the
        // following columns of the loop.
        row += d.known ? " " + std::string(trim_right(std_text(d.u, d.su))) : std::string(" ?");
        // A zero site multiplicity or reference occupancy leaves nothing to divide by.
        if (occ_known[i] && ref != 0.0f)
            row += " " + std::string(trim_right(std_text(occ[i] / ref, socc[i] / ref)));
        else
            row += " ?";
        row += " " + d.type + " " + type_symbol(a);
        out.line(row);
    }
    // Without an anisotropic atom the second loop is left out entirely, because a CIF loop header
    // with no values behind it is not valid.
    if (!any_aniso)
        return;
    out.blank();
    // The six U names follow the storage order of the tensor, as the row below writes uij[0] to
    // uij[5] straight through. With the label in front and the type symbol behind, each row has
    // eight values.
    out.loop({"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
              "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
              "_atom_site_aniso_U_23"},
             4, 27);
    out.line("    _atom_site_aniso_type_symbol");
    for (std::size_t i = 0; i < n; ++i) {
        // Isotropic and unknown atoms are skipped, so this loop can be shorter than the main one;
        // readers match the rows by label.
        if (!adps[i].aniso)
            continue;
        const Atom_Type &a = atoms.Atom[i];
        std::string row = " " + std::string(trim_right(a.Label));
        for (std::size_t k = 0; k < 6; ++k)
            row += " " + std::string(trim_right(std_text(adps[i].uij[k], adps[i].suij[k])));
        row += "  " + type_symbol(a);
        out.line(row);
    }
}

// Pure comment lines, each starting with "#", so they add nothing to the data block they follow.
void character_set(Cif_Out &out) {
    out.line(fit("# The following lines are used to test the character set of files sent by", 78));
    out.line(fit("# network email or other means. They are not part of the CIF data set.", 78));
    out.line(fit("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
    out.line("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

// The placeholder items of the submission forms (kinds below 2).
void form_global(Cif_Out &out, int kind) {
    if (kind == 0) {
        out.line(std::string(78, '#'));
        out.line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
        out.line(std::string(78, '#'));
        out.blank();
    }
    out.line(Rule);
    out.line("data_global");
    out.line(Rule);
    out.blank();
    out.line("# PROCESSING SUMMARY (IUCr Office Use Only)");
    out.blank();
    out.item("_journal_data_validation_number");
    out.blank();
    for (std::string_view n :
         {"_journal_date_recd_electronic", "_journal_date_to_coeditor",
          "_journal_date_from_coeditor", "_journal_date_accepted", "_journal_date_printers_first",
          "_journal_date_printers_final", "_journal_date_proofs_out", "_journal_date_proofs_in",
          "_journal_coeditor_name", "_journal_coeditor_code"})
        out.item(n);
    out.text("_journal_coeditor_notes");
    out.item("_journal_techeditor_code");
    out.text("_journal_techeditor_notes");
    for (std::string_view n :
         {"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
          "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
          "_journal_suppl_publ_number", "_journal_suppl_publ_pages"})
        out.item(n);

    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 1. SUBMISSION DETAILS");
    out.blank();
    out.item("_publ_contact_author_name", 38, "Name of author for correspondence", 42);
    out.text("_publ_contact_author_address", "; ?", ";", "Address of author for correspondence",
             42);
    for (std::string_view n :
         {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"})
        out.item(n);
    out.blank();
    out.text("_publ_contact_letter");
    out.blank();
    out.item("_publ_requested_journal");
    out.item("_publ_requested_coeditor_name");
    out.item("_publ_requested_category", 38, "Acta C: one of CI/CM/CO/FI/FM/FO", 42);

    out.line(Long_Rule);
    out.blank();
    out.line("# 3. TITLE AND AUTHOR LIST");
    out.blank();
    out.text("_publ_section_title");
    // Body and close are both a bare ";", which makes an empty text field instead of one holding
    // "?".
    out.text("_publ_section_title_footnote", ";", ";");
    out.blank();
    out.comment({"# The loop structure below should contain the names and addresses of all",
                 "# authors, in the required order of publication. Repeat as necessary."});
    out.blank();
    // The three names are answered by the one row below: a "?" for the author, then two text
    // fields, each opened and closed by a semicolon line.
    out.loop({"_publ_author_name", "_publ_author_footnote", "_publ_author_address"}, 4, 0);
    // note_after is called directly because this line is a loop value, not a name with its own
    // "?".
    out.note_after("?", "Last name first", 37, {});
    out.line("; ?");
    out.line(";");
    out.line("; ?");
    out.line(";");

    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 4. TEXT");
    out.blank();
    out.text("_publ_section_synopsis", ";  ?");
    out.text("_publ_section_abstract", "; ?", ";" + std::string(10, ' '));
    out.text("_publ_section_comment");
    // The note runs over two lines: the second string is aligned with the first in column 31,
    // behind the name and ahead of the text field.
    out.text("_publ_section_exptl_prep", "; ?", ";", "Details of the preparation of the sample(s)",
             31, {"should be given here. "});
    for (std::string_view n : {"_publ_section_exptl_refinement", "_publ_section_references",
                               "_publ_section_figure_captions", "_publ_section_acknowledgements"})
        out.text(n);
    out.blank();
    out.line(Rule);
    out.blank();
    out.line(Rule);
    out.comment({"# If more than one structure is reported, the remaining sections should be",
                 "# completed per structure. For each data set, replace the '?' in the",
                 "# data_? line below by a unique identifier."});
}

// First section of the structure's own block, so it has to follow the "data_" line the caller
// writes.
void form_section_5(Cif_Out &out) {
    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 5. CHEMICAL DATA");
    out.blank();
    out.text("_chemical_name_systematic");
    for (std::string_view n :
         {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
          "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
          "_chemical_formula_weight", "_chemical_melting_point"})
        out.item(n, 35);
    out.item("_chemical_compound_source", 35, "for minerals and", 43, {"natural products"});
    out.blank();
    // Six columns are declared: five names from the list and the neutron length, which is written
    // separately to carry its note. The row of placeholders below holds six "?" to match.
    out.line("loop_");
    for (std::string_view n :
         {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
          "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
        out.line(fit("    " + std::string(n), 36));
    out.note_after(fit("    _atom_type_scat_length_neutron", 36), "include if applicable", 42, {});
    out.line("    ?    ?    ?    ?    ?      ?    ");
}

// Carries on section 6 without a heading of its own, then writes sections 7 and 8. Items outside
// the kind tests go into both forms; kind 0 adds crystal and reflection items, and kind 1 adds the
// "_pd_" items for powder work.
void form_sections_6_to_8(Cif_Out &out, int kind) {
    out.item("_cell_formula_units_Z");
    out.item("_cell_measurement_temperature");
    out.text("_cell_special_details");
    if (kind == 0) {
        for (std::string_view n : {"_cell_measurement_reflns_used", "_cell_measurement_theta_min",
                                   "_cell_measurement_theta_max"})
            out.item(n);
        out.blank();
        for (std::string_view n :
             {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
              "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
              "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
              "_exptl_crystal_density_method", "_exptl_crystal_F_000"})
            out.item(n);
    }
    if (kind == 1) {
        out.comment({"# The next three fields give the specimen dimensions in mm.  The equatorial",
                     "# plane contains the incident and diffracted beam."});
        out.blank();
        // The powder items put their "?" in column 35, which leaves room for notes from column 43
        // on.
        out.pd("_pd_spec_size_axial", "perpendicular to", 43, {"equatorial plane"});
        out.pd("_pd_spec_size_equat", "parallel to", 43, {"scattering vector", "in transmission"});
        out.pd("_pd_spec_size_thick", "parallel to", 43, {"scattering vector", "in reflection"});
        out.blank();
        out.comment({"# The next five fields are character fields that describe the specimen."});
        out.blank();
        out.text("_pd_spec_mounting", "; ?", ";", "This field should be", 43,
                 {"used to give details of the", "container."});
        out.pd("_pd_spec_mount_mode", "options are 'reflection'", 43, {"or 'transmission'"});
        out.pd("_pd_spec_shape", "options are 'cylinder'", 43, {"'flat_sheet' or 'irregular'"});
        out.pd("_pd_char_particle_morphology");
        out.pd("_pd_char_colour", "use ICDD colour descriptions", 43);
        out.blank();
        out.comment({"# The following three fields describe the preparation of the specimen.",
                     "# The cooling rate is in K/min.  The pressure at which the sample was",
                     "# prepared is in kPa.  The temperature of preparation is in K."});
        out.blank();
        out.pd("_pd_prep_cool_rate");
        out.pd("_pd_prep_pressure");
        out.pd("_pd_prep_temperature");
    }
    out.blank();
    out.comment({"# The next four fields are normally only needed for transmission experiments."});
    out.blank();
    for (std::string_view n : {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
                               "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
                               "_exptl_absorpt_correction_T_max"})
        out.item(n);
    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 7. EXPERIMENTAL DATA");
    out.blank();
    out.text("_exptl_special_details");
    if (kind == 1) {
        out.blank();
        out.comment({"# The following item is used to identify the equipment used to record",
                     "# the powder pattern when the diffractogram was measured at a laboratory",
                     "# other than the authors' home institution, e.g. when neutron or",
                     "# synchrotron radiation is used."});
        out.blank();
        out.text("_pd_instr_location");
        out.text("_pd_calibration_special_details", "; ?", ";", "description of the method used",
                 43, {"to calibrate the instrument"});
    }
    out.blank();
    for (std::string_view n : {"_diffrn_ambient_temperature", "_diffrn_radiation_type",
                               "_diffrn_radiation_wavelength", "_diffrn_radiation_source",
                               "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"})
        out.item(n);
    out.blank();
    out.item("_diffrn_radiation_monochromator");
    out.item("_diffrn_measurement_device_type");
    out.item("_diffrn_measurement_method");
    // The name is padded to 37 characters and given its "?" here, because version adds only the
    // note. The placeholder thus stands in column 38, like those written by item.
    out.version(fit("_diffrn_detector_area_resol_mean", 37) + "?", 42);
    out.item("_diffrn_detector");
    out.item("_diffrn_detector_type", 38, "make or model of detector", 42);
    if (kind == 1) {
        out.item("_pd_meas_scan_method", 38, "options are 'step', 'cont',", 42,
                 {"'tof', 'fixed' or", "'disp' (= dispersive)"});
        out.text("_pd_meas_special_details", ";  ?");
        out.blank();
        out.comment({"#  The following four items give details of the measured (not processed)",
                     "#  powder pattern.  Angles are in degrees."});
        out.blank();
        for (std::string_view n : {"_pd_meas_number_of_points", "_pd_meas_2theta_range_min",
                                   "_pd_meas_2theta_range_max", "_pd_meas_2theta_range_inc"})
            out.pd(n);
        out.blank();
        out.comment({"# The following three items are used for time-of-flight measurements only."});
        out.blank();
        for (std::string_view n :
             {"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"})
            out.pd(n);
    }
    if (kind == 0) {
        out.blank();
        for (std::string_view n : {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents",
                                   "_diffrn_reflns_av_sigmaI/netI", "_diffrn_reflns_theta_min",
                                   "_diffrn_reflns_theta_max"})
            out.item(n);
        for (std::string_view n :
             {"_diffrn_reflns_theta_full", "_diffrn_measured_fraction_theta_max",
              "_diffrn_measured_fraction_theta_full"})
            out.version(fit(n, 37) + "?", 42);
        for (std::string_view n : {"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max",
                                   "_diffrn_reflns_limit_k_min", "_diffrn_reflns_limit_k_max",
                                   "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                                   "_diffrn_reflns_reduction_process"})
            out.item(n);
        out.blank();
        for (std::string_view n : {"_diffrn_standards_number", "_diffrn_standards_interval_count",
                                   "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"})
            out.item(n);
        // Three index names and three "?" in the row below; a column added to one must be added to
        // the other.
        out.loop({"_diffrn_standard_refln_index_h", "_diffrn_standard_refln_index_k",
                  "_diffrn_standard_refln_index_l"},
                 4, 0);
        out.line("?   ?   ?");
    }
    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 8. REFINEMENT DATA");
    out.blank();
    out.text("_refine_special_details");
    if (kind == 1) {
        out.blank();
        out.comment({"# Use the next field to give any special details about the fitting of the",
                     "# powder pattern."});
        out.blank();
        out.text("_pd_proc_ls_special_details");
        out.blank();
        out.comment({"# The next three items are given as text."});
        out.blank();
        out.pd("_pd_proc_ls_profile_function");
        out.pd("_pd_proc_ls_background_function");
        out.text("_pd_proc_ls_pref_orient_corr");
        out.blank();
        for (std::string_view n : {"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor",
                                   "_pd_proc_ls_prof_wR_expected"})
            out.pd(n);
        out.blank();
        out.comment({"# The following four items apply to angular dispersive measurements.",
                     "# 2theta minimum, maximum and increment (in degrees) are for the",
                     "# intensities used in the refinement."});
        out.blank();
        for (std::string_view n : {"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max",
                                   "_pd_proc_2theta_range_inc", "_pd_proc_wavelength"})
            out.pd(n);
        out.blank();
        out.pd("_pd_block_diffractogram_id", "The id used for the block", 38,
               {"containing the powder pattern profile (section 11)."});
        out.blank();
        out.comment({"# Give appropriate details in the next two text fields."});
        out.blank();
        out.pd("_pd_proc_info_excluded_regions");
        out.pd("_pd_proc_info_data_reduction");
    }
    if (kind == 0) {
        out.blank();
        out.item("_reflns_number_total");
        out.version(fit("_reflns_number_gt", 37) + "?", 41);
        out.version(fit("_reflns_threshold_expression", 37) + "?", 41);
    }
    out.blank();
    for (std::string_view n :
         {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
          "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"})
        out.item(n);
    out.version(fit("_refine_ls_R_factor_gt", 37) + "?", 42);
    out.item("_refine_ls_wR_factor_all");
    out.version(fit("_refine_ls_wR_factor_ref", 37) + "?", 42);
    out.item("_refine_ls_goodness_of_fit_all");
    out.version(fit("_refine_ls_goodness_of_fit_ref", 37) + "?", 42);
    for (std::string_view n :
         {"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
          "_refine_ls_number_parameters", "_refine_ls_number_restraints",
          "_refine_ls_number_constraints", "_refine_ls_hydrogen_treatment",
          "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"})
        out.item(n);
    out.version(fit("_refine_ls_shift/su_max", 37) + "?", 42);
    out.version(fit("_refine_ls_shift/su_mean", 37) + "?", 42);
    for (std::string_view n :
         {"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
          "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
          "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"})
        out.item(n);
    out.blank();
    out.comment({"# The following items are used to identify the programs used."});
    out.blank();
    for (std::string_view n :
         {"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
          "_computing_structure_solution", "_computing_structure_refinement",
          "_computing_molecular_graphics", "_computing_publication_material"})
        out.item(n);
}

// Closes the form with five geometry loops. Each header is followed by a single placeholder row
// that must hold as many "?" as there are names: 6 for bonds, 6 for contacts, 8 for angles, 10 for
// torsions and 11 for hydrogen bonds.
void form_section_10(Cif_Out &out) {
    out.blank();
    out.comment({"# Note: if the displacement parameters were refined anisotropically",
                 "# the U matrices should be given as for single-crystal studies."});
    out.blank();
    out.line(Rule);
    out.blank();
    out.line("# 10. MOLECULAR GEOMETRY");
    out.blank();
    out.item("_geom_special_details");
    out.blank();
    out.loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
              "_geom_bond_site_symmetry_1", "_geom_bond_site_symmetry_2", "_geom_bond_distance",
              "_geom_bond_publ_flag"},
             4, 34);
    out.line("    ?   ?   ?   ?   ?   ?");
    out.blank();
    out.loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2",
              "_geom_contact_distance", "_geom_contact_site_symmetry_1",
              "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
             4, 36);
    out.line("    ?   ?   ?   ?   ?   ?");
    out.blank();
    out.loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
              "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1",
              "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
              "_geom_angle_publ_flag"},
             0, 30);
    out.line("?   ?   ?   ?   ?   ?   ?   ?");
    out.blank();
    out.loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
              "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
              "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
              "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
              "_geom_torsion_publ_flag"},
             0, 32);
    out.line("?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
    out.blank();
    out.loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
              "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D",
              "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
              "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
              "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"},
             0, 30);
    out.line("?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?");
    out.blank();
    out.line(Rule);
    out.blank();
    out.line(Rule);
    out.line(
        fit("# Additional structures (last six sections and associated data_? identifiers)", 78));
    out.line(fit("# may be added at this point.", 78));
    out.line(Rule);
    out.blank();
}

} // namespace

// Kind 0 gives the molecular structure form, kind 1 the powder form, and 2 or more the structural
// data alone. The section calls follow the numbering of the headings, and cell, spg and atoms are
// only read.
void Write_Cif_Template(std::string_view filename, int kind, std::string_view block,
                        const Cell_Type &cell, const Space_Group_Type &spg,
                        const Atom_List_Type &atoms) {
    init_err_form();
    Cif_Out out;
    out.unit = detail::open_for_writing(filename, 61);
    // A negative unit means the file could not be opened. The function then returns before a line
    // is written and leaves no unit to close.
    if (out.unit < 0)
        return;
    if (kind < 2) {
        form_global(out, kind);
    } else {
        out.line(std::string(66, '#'));
        out.line("###    CIF file from Latkern, contains only structural data    ###");
        out.line(std::string(66, '#'));
    }
    out.blank();
    // A blank block name gives "data_?", the identifier that the form's own instructions ask to be
    // replaced. Otherwise only trailing blanks are dropped, so "nacl  " gives "data_nacl".
    out.line("data_" + (trim(block).empty() ? std::string("?") : std::string(trim_right(block))));
    out.blank();
    if (kind < 2)
        form_section_5(out);
    structural_section_6(out, kind, cell, spg);
    // Has to come directly after structural_section_6, whose section it completes, and before the
    // atoms, which open section 9.
    if (kind < 2)
        form_sections_6_to_8(out, kind);
    atom_section_9(out, cell, spg, atoms);
    if (kind < 2) {
        form_section_10(out);
        character_set(out);
    }
    // Reached by both the form and the structure-only path, so each unit opened above is closed
    // here.
    out.close();
}

// Writes a skeleton to be filled in: one data block with an identifier and a profile loop of seven
// columns, answered by a single row of seven "?". No measured points are passed in.
void Write_Cif_Powder_Profile(std::string_view filename, int block) {
    init_err_form();
    Cif_Out out;
    out.unit = detail::open_for_writing(filename, 61);
    if (out.unit < 0)
        return;
    out.line("data_profile");
    out.blank();
    // Block 0 stands for no number and prints "?". Another value is right-aligned in three places
    // after 19 characters, so block 7 has its digit in column 22.
    out.line(block == 0 ? std::string("_pd_block_id      ?")
                        : fit("_pd_block_id", 19) + lkrn_runtime::write_fmt("(i3)", {block}));
    out.blank();
    out.line("loop_");
    out.line("_pd_proc_point_id");
    out.line("_pd_proc_2theta_corrected             # one of ");
    out.line("_pd_proc_energy_incident              # these ");
    out.line("_pd_proc_d_spacing                    # three");
    out.line("_pd_proc_intensity_net");
    out.line("_pd_calc_intensity_net ");
    out.line("_pd_proc_ls_weight      ");
    out.line("?     ?     ?     ?     ?     ?     ?");
    out.blank();
    character_set(out);
    out.close();
}

} // namespace lkrn_structure_files
