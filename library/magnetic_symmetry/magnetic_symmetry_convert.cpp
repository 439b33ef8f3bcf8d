// Conversions between the magnetic space-group and propagation-vector records, the
// Shubnikov group listing, induced moments, moment phases and form-factor keys.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <cmath>
#include <numbers>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
namespace su = lkrn_string_utilities;
using lkrn_runtime::write_unit;

// The fraction text comes back through s and loses its trailing blanks here, so callers can put it
// at the end of a line or pad it to a width of their own.
std::string frac_text(const Vec3f &v) {
    std::string s;
    su::frac_trans_1dig(v.e, s);
    return std::string(lkrn_text::trim_right(s));
}

} // namespace

// Fills MGp in one of two ways: "mc" keeps the magnetic cell as a primitive lattice, while "cc"
// takes the lattice letter of the parent group. Both give a single zero propagation vector and one
// magnetic matrix per operator. MGp is reset before the mode is looked at, so a refused mode
// leaves just the initial record behind; an unknown mode does the same but sets no error.
void Set_Symmetry_K_From_Magnetic_Group(const Magnetic_Space_Group_Type &MSpG,
                                        std::string_view Mode, Magnetic_Symmetry_K_Type &MGp) {
    MGp = Magnetic_Symmetry_K_Type{};
    Init_Magnetic_Symmetry_K(MGp);

    // A parent counts as given when it has a positive number or a non-blank symbol, and in both
    // cases the transformation text must be non-blank as well.
    bool parent = (MSpG.Parent_num > 0 || !lkrn_text::trim(MSpG.Parent_spg).empty()) &&
                  !lkrn_text::trim(MSpG.trn_from_parent).empty();
    if (parent) {
        // Only whether the transformation reads matters here; the caller's string error
        // state is left as it was.
        lkrn_error::State_Guard guard(su::ERR_String, su::ERR_String_Mess);
        // The matrix and origin are thrown away; they exist because get_transf needs somewhere to
        // put its results.
        std::array<std::array<float, 3>, 3> mat{};
        std::array<float, 3> origin{};
        su::get_transf(MSpG.trn_from_parent, mat, origin);
        parent = !su::ERR_String;
    }
    const std::string mode = lkrn_text::lower(lkrn_text::fit(Mode, 2));
    if (mode == "mc") {
        if (!MSpG.m_cell) {
            detail::set_error(" The magnetic cell in the Magnetic_Space_Group_Type is not "
                              "provided! Use mode CC!");
            return;
        }
        MGp.Model_Name = "Using the magnetic cell";
        MGp.Lattice_Type = 'P';
    } else if (mode == "cc") {
        if (!parent) {
            detail::set_error(" This option is available only if the parent group and the "
                              "transformation has ben provided! Use mode MC!");
            return;
        }
        MGp.Model_Name = lkrn_text::trim_right(
            std::string_view("Using the crystal cell and k-vectors ").substr(0, 31));
        // The first character of the parent symbol serves as the lattice letter, so "Pnma" gives
        // P; without a symbol the letter is a blank.
        MGp.Lattice_Type = MSpG.Parent_spg.empty() ? ' ' : MSpG.Parent_spg[0];
    } else {
        return;
    }
    MGp.Coeff_Frame = "Crystal_Frame";
    MGp.BNS_number = MSpG.BNS_number;
    MGp.OG_number = MSpG.OG_number;
    MGp.BNS_symbol = MSpG.BNS_symbol;
    MGp.OG_symbol = MSpG.OG_symbol;
    MGp.MagType = MSpG.MagType;
    MGp.Parent_num = MSpG.Parent_num;
    MGp.Parent_spg = MSpG.Parent_spg;
    // Zero irreps selects the description by magnetic matrices, which is the branch
    // Write_Magnetic_Structure then takes. N_Msym of 1 matches the single inner entry given to
    // each operator below.
    MGp.n_irreps = 0;
    MGp.N_Msym = 1;
    MGp.Centred = 1;
    MGp.MCentred = 1;
    MGp.n_kv = 1;
    MGp.kv = {};
    // No centring or inversion is left to be expanded: NumOps takes the full multiplicity, so the
    // centring count and both centre flags stay at 1.
    MGp.Num_Lat = 1;
    MGp.Latt_trans = {};
    MGp.NumOps = MSpG.Multip;
    MGp.Multip = MSpG.Multip;
    // A negative multiplicity is treated as zero, because the cast to an unsigned size would
    // otherwise ask for a huge list.
    const std::size_t n = static_cast<std::size_t>(std::max(MSpG.Multip, 0));
    MGp.SymopSymb.assign(n, std::string());
    MGp.SymOp.assign(n, Symmetry_Operator_Type{});
    MGp.MSymopSymb.assign(n, std::vector<std::string>(1));
    MGp.MSymOp.assign(n, std::vector<Magnetic_Rotation_Type>(1));
    // The source lists may be shorter than Multip. Each one is tested on its own, and an operator
    // it does not reach keeps the default entry assigned above.
    for (std::size_t i = 0; i < n; ++i) {
        if (i < MSpG.SymOp.size())
            MGp.SymOp[i] = MSpG.SymOp[i];
        if (i < MSpG.SymopSymb.size())
            MGp.SymopSymb[i] = MSpG.SymopSymb[i];
        if (i < MSpG.MSymOp.size())
            MGp.MSymOp[i][0] = MSpG.MSymOp[i];
        const std::string text = i < MSpG.MSymopSymb.size() ? MSpG.MSymopSymb[i] : std::string();
        if (MSpG.mcif) {
            // Turns the mcif moment notation into the u,v,w form and appends a zero phase. For
            // example "mx,-my,mz" loses its m letters and becomes "u,-v,w, 0.0"; signs, digits and
            // commas pass through unchanged.
            std::string uvw;
            for (char c : text) {
                if (c == 'm' || c == ' ')
                    continue;
                uvw += c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
            }
            MGp.MSymopSymb[i][0] = uvw + ", 0.0";
        } else {
            MGp.MSymopSymb[i][0] = text;
        }
    }
    // Without source operators the list is emptied again, since default entries would look like
    // real ones. The structure listing bounds its loop over atom images by this size and then
    // lists no images.
    if (MSpG.SymOp.empty())
        MGp.SymOp.clear();
}

// Leaves MSpG freshly initialised whatever MGp holds, so its earlier content is lost on every
// call. The lists are freed before the initial values are set.
void Set_Magnetic_Group_From_Symmetry_K(const Magnetic_Symmetry_K_Type &MGp,
                                        Magnetic_Space_Group_Type &MSpG) {
    (void)MGp; // no transfer is defined between the two descriptions
    detail::clear_magnetic_space_group(MSpG);
    Init_Magnetic_Space_Group(MSpG);
}

// Writes the group to unit Lun, or to unit 6, the customary standard output, when none is given.
void Write_Magnetic_Group_Info(const Shubnikov_Group_Type &Shub_Group, std::optional<int> Lun) {
    const int u = Lun.value_or(6);
    const Space_Group_Type &g = Shub_Group.Group;
    auto text = [](std::string_view s) { return lkrn_text::trim_right(s); };
    write_unit(u, "(/,/,A)", {"        Information on Space Group: "});
    write_unit(u, "(A,/)", {"        --------------------------- "});
    write_unit(u, "(A,A)", {" =>       Shubnikov Symbol: ", lkrn_text::fit(Shub_Group.Symbol, 30)});
    write_unit(u, "(A,I3)", {" =>  Number of Space group: ", g.Number});
    write_unit(u, "(A,A)", {" => Hermann-Mauguin Symbol: ", text(g.HM_Symbol)});
    write_unit(u, "(A,A)", {" =>            Hall Symbol: ", text(g.Hall_Symbol)});
    write_unit(u, "(A,A)", {" =>   Table Setting Choice: ", text(g.Setting_Choice)});
    write_unit(u, "(A,A)", {" =>           Setting Type: ", text(g.Setting_Type)});
    write_unit(u, "(A,A)", {" =>         Crystal System: ", text(g.Crystal_System)});
    write_unit(u, "(A,A)", {" =>             Laue Class: ", text(g.Laue_Class)});
    write_unit(u, "(A,A)", {" =>            Point Group: ", text(g.Point_Group)});
    write_unit(u, "(A,A)", {" =>        Bravais Lattice: ", std::string(1, g.Lattice_Letter)});
    write_unit(u, "(A,A)", {" =>         Lattice Symbol: ", text(g.Bravais_Symbol)});
    write_unit(u, "(A,I3)", {" => Reduced Number of S.O.: ", g.Num_Reduced_Ops});
    write_unit(u, "(A,I3)", {" =>   General multiplicity: ", g.Multiplicity});
    write_unit(u, "(A,A)", {" =>         Centrosymmetry: ", text(g.Centre_Text)});
    write_unit(u, "(A,I3)", {" => Generators (exc. -1&L): ", g.Num_Generators});
    static const char axes[3] = {'x', 'y', 'z'};
    // Only the first axis carries the label. The other two get 28 blanks, the length of that
    // label, so that the limits line up in one column.
    for (std::size_t i = 0; i < 3; ++i)
        write_unit(u, "(A,F6.3,A,F6.3)",
                   {i == 0 ? std::string(" =>        Asymmetric unit: ") : std::string(28, ' '),
                    g.Asym_Unit[i][0], std::string(" <= ") + axes[i] + " <= ", g.Asym_Unit[i][1]});
    // Kind 0 is a centre away from the origin, the one case in which its coordinates are worth
    // printing.
    if (g.Centre_Kind == 0)
        write_unit(u, "(A,A)", {" =>              Centre at: ", frac_text(g.Centre_Coords)});
    if (g.Lattice_Letter == 'Z')
        write_unit(u, "(A,I3)", {" => Non-conventional Centring vectors:", g.Num_Centring});
    else
        write_unit(u, "(A,I3)", {" => Centring vectors:", g.Num_Centring - 1});
    // Centring vectors are laid out two to a line in fields of 50 characters. Vector 1 goes to
    // column 0 and vector 2 to column 50, after which a new blank line is opened for vector 3. An
    // even count, or no vector at all, therefore ends with a blank line.
    std::vector<std::string> lines(1, std::string(100, ' '));
    // Entry 0 is left out, and the list size limits the loop in case the stated count is larger.
    for (int t = 1; t < g.Num_Centring && t < static_cast<int>(g.Latt_trans.size()); ++t) {
        const std::string entry = lkrn_text::fit(
            lkrn_runtime::write_fmt(
                "(A,I2,A,A)",
                {" => Latt(", t, "): ", frac_text(g.Latt_trans[static_cast<std::size_t>(t)])}),
            50);
        lines.back().replace(t % 2 == 1 ? 0 : 50, 50, entry);
        if (t % 2 == 0)
            lines.emplace_back(100, ' ');
    }
    for (const std::string &l : lines)
        write_unit(u, "(A)", {l});
    write_unit(u, "(/,A,/)", {" => List of all Symmetry Operators and Symmetry Symbols"});
    // Operators are numbered from 1 in the listing and stored from 0. The shorter of the
    // multiplicity and the symbol list ends the loop.
    for (int i = 1; i <= g.Multiplicity && i <= static_cast<int>(g.SymopSymb.size()); ++i) {
        const std::string &op = g.SymopSymb[static_cast<std::size_t>(i - 1)];
        write_unit(
            u, "(A,I3,2A,T50,2A)",
            {" => SYMM(", i, "): ", text(op), "Symbol: ", text(cs::symmetry_symbol_xyz(op))});
    }
}

// Gives each atom the moment M = Chi H for a field of strength Field along Dir, with Dir in
// crystal components. Dir must have a non-zero length, as the field is divided by it. Earlier
// Fourier coefficients in the first slot of each atom are overwritten.
void Calc_Induced_Moments(const lkrn_crystal_metrics::Cell_Type &Cell, const Space_Group_Type &SpG,
                          float Field, const Vec3f &Dir, lkrn_atoms::Matom_List_Type &Atoms,
                          std::optional<int> Lun) {
    const float length = lkrn_math_3d::veclength(Cell.Cr_Orth_cel, Dir);
    // The length is measured in the Cartesian frame through Cr_Orth_cel, because crystal axes need
    // be neither equal nor orthogonal. With a Dir of length 2 and a Field of 5 the factor is 2.5,
    // and H has length 5.
    const Vec3f H = Dir * (Field / length);
    if (Lun)
        write_unit(*Lun, "(A,3F8.4)", {" => Applied Magnetic Field: ", H[0], H[1], H[2]});
    // These three are declared outside the loop, so what one call leaves in them is what the next
    // atom starts from.
    lkrn_atoms::Codes6 codes{1, 2, 3, 4, 5, 6};
    lkrn_crystal_metrics::Tensor6 mult{1, 1, 1, 1, 1, 1};
    int code = 1;
    const int n = std::min(Atoms.Natoms, static_cast<int>(Atoms.Atom.size()));
    for (int i = 0; i < n; ++i) {
        lkrn_atoms::Matom_Type &a = Atoms.Atom[static_cast<std::size_t>(i)];
        // The constraints come before the product, so that the moment is computed from the tensor
        // as this call leaves it.
        lkrn_atoms::Get_Site_Tensor_Constraints(a.X, a.Chi, SpG, code, codes, mult);
        const auto &c = a.Chi;
        // Chi is stored as 11, 22, 33, 12, 13, 23, and the symmetric matrix is written out by
        // hand: c[3] couples the first two axes, c[4] the first and third, c[5] the last two.
        const Vec3f M{c[0] * H[0] + c[3] * H[1] + c[4] * H[2],
                      c[3] * H[0] + c[1] * H[1] + c[5] * H[2],
                      c[4] * H[0] + c[5] * H[1] + c[2] * H[2]};
        // An induced moment is purely real, so the imaginary part is cleared along with the
        // assignment to slot 0.
        a.Sk_Real[0] = {M[0], M[1], M[2]};
        a.Sk_Imag[0] = {0.0f, 0.0f, 0.0f};
        if (Lun) {
            write_unit(
                *Lun, "(A,I3,A,6F8.4)",
                {" Atom # ", i + 1, " Chi      values: ", c[0], c[1], c[2], c[3], c[4], c[5]});
            write_unit(*Lun, "(A,6I4,6F6.2)",
                       {"            Chi constraints: ", codes[0], codes[1], codes[2], codes[3],
                        codes[4], codes[5], mult[0], mult[1], mult[2], mult[3], mult[4], mult[5]});
            write_unit(*Lun, "(A,3F8.4)", {"            Induced  Moment: ", M[0], M[1], M[2]});
        }
    }
}

// Rotates a complex moment and multiplies it by exp(2 pi i Phase), where Phase counts full turns.
// A Phase of 0.5 gives c = -1 and s close to 0, which reverses the rotated vector.
Vec3c Apply_Magnetic_Rotation(const Magnetic_Rotation_Type &Op, const Vec3c &V) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(Op.Phase);
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    Vec3c W{};
    for (std::size_t i = 0; i < 3; ++i) {
        std::complex<float> w{};
        for (std::size_t j = 0; j < 3; ++j)
            w += static_cast<float>(Op.Rot(i, j)) * V[j];
        // This is the complex product (c + i s) w written out in real and imaginary parts.
        W[i] = {w.real() * c - w.imag() * s, w.real() * s + w.imag() * c};
    }
    return W;
}

// Builds an upper-case key of at most six characters from an atom label: J, two letters and a
// charge for rare earths, otherwise M, the symbol and a charge. "Tb3+" gives "JTB3" and "Fe3+"
// gives "MFE3". The charge is written in a one-digit field.
std::string Magnetic_Form_Factor_Key(std::string_view Label) {
    static constexpr std::array<std::string_view, 12> rare_earths = {
        "ce", "pr", "nd", "sm", "eu", "gd", "tb", "dy", "ho", "er", "tm", "yb"};
    std::string name = lkrn_text::lower(lkrn_text::fit(Label, 6));
    bool rare_earth = false;
    for (std::string_view code : rare_earths)
        if (name.find(code) != std::string::npos) {
            rare_earth = true;
            break;
        }
    std::string key;
    if (rare_earth) {
        std::string rest = name.substr(2, 4);
        // A rare earth without a plus sign is taken as trivalent, so "Ce" gives "JCE3", whereas
        // "Ce4+" gives "JCE4".
        int charge = 3;
        if (const std::size_t q = rest.find('+'); q != std::string::npos) {
            rest[q] = ' ';
            // The charge is set again after a failed read, whatever the read may have left in it.
            if (lkrn_runtime::read_list(rest, {charge}) != 0)
                charge = 3;
        }
        key = lkrn_runtime::write_fmt("(A,I1)", {"J" + name.substr(0, 2), charge});
    } else {
        // Other labels without a plus sign get charge 2, so "Fe" becomes "MFE2".
        int charge = 2;
        if (const std::size_t q = name.find('+'); q != std::string::npos) {
            name[q] = ' ';
            charge = 3;
            if (q >= 1) {
                // The digit is read into a separate variable, so that a failed read keeps the
                // default of 3.
                int v = 0;
                if (lkrn_runtime::read_list(name.substr(q - 1, 1), {v}) == 0)
                    charge = v;
                // The charge digit is blanked as well as the sign; otherwise "fe3+" would keep its
                // 3 in the symbol and show the charge twice.
                name[q - 1] = ' ';
            }
        }
        key = lkrn_runtime::write_fmt("(A,I1)",
                                      {"M" + std::string(lkrn_text::trim_right(name)), charge});
    }
    return std::string(lkrn_text::trim_right(lkrn_text::upper(lkrn_text::fit(key, 6))));
}

} // namespace lkrn_magnetic_symmetry
