// The rigid-body blocks of one molecule, in the columns of the control file's rigid-body
// atoms: the user pastes them as they stand.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/corpex/corpex.h"

namespace lkrn_corpex {

namespace {

namespace rt = lkrn_runtime;

constexpr int Console = 6;

struct Block_Kind {
    const Molecule_Type *molecule;
    int kind;
    const char *title;
    const char *header;
    float p6;
    int kind_code;
};

constexpr const char *Column_Header =
    "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc";
constexpr const char *Internal_Header =
    "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND";
constexpr const char *Zmatrix_Header =
    "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND";

void out(std::string_view s) {
    rt::write_record(Output_Unit, s);
}

int atom_count(const Molecule_Type &m) {
    return std::min<int>(m.N_Atoms, static_cast<int>(m.Atom_Coord.size()));
}

// Position, Biso and occupancy of atom i from the fractional form; zeros when that form
// holds no such atom (its conversion failed).
struct Fractional_Values {
    Vec3 x{};
    float biso = 0.0f, occ = 0.0f;
};
Fractional_Values fractional(int i) {
    if (i > atom_count(Mol_Fractional))
        return {};
    const auto k = static_cast<std::size_t>(i - 1);
    return {Mol_Fractional.Atom_Coord[k], Mol_Fractional.Atom_Biso[k], Mol_Fractional.Atom_Occ[k]};
}

// The refinement program expands every atom by all the group's operators, so the control file
// gives an atom the molecule's occupancy times its share of the general position: one over
// the number of images of the molecule's atoms that fall on the atom. A lone atom gets m/M;
// an SO4 group lying on a mirror shares every site with the mirror's images, O3 and its
// mirror partner included. Without a group, or without the fractional form, every share is 1.
std::vector<float> site_shares(int n) {
    std::vector<float> share(static_cast<std::size_t>(n), 1.0f);
    if (!Group_Given || atom_count(Mol_Fractional) < n)
        return share;
    namespace cs = lkrn_crystallographic_symmetry;
    const auto &ops = Crystal_Group.SymOp;
    const std::size_t nops =
        std::min(static_cast<std::size_t>(std::max(Crystal_Group.Multiplicity, 0)), ops.size());
    lkrn_math_general::set_epsg(0.001f);
    for (std::size_t a = 0; a < share.size(); ++a) {
        int images = 0;
        for (std::size_t b = 0; b < share.size(); ++b)
            for (std::size_t j = 0; j < nops; ++j)
                if (cs::lattice_trans(cs::applyso(ops[j], Mol_Fractional.Atom_Coord[b]) -
                                          Mol_Fractional.Atom_Coord[a],
                                      "P"))
                    ++images;
        if (images > 0)
            share[a] = 1.0f / static_cast<float>(images);
    }
    lkrn_math_general::set_epsg_default();
    return share;
}

// The refinement program tells a group by its labels: one or two letters shared by all its
// atoms and then a number, 1 for the first atom (the group's origin) and another for each of
// the others. Labels that do not say so, cut to the block's four columns, give way to the
// first atom's letters numbered in atom order.
std::string_view letters_of(std::string_view label) {
    return label.substr(0, std::min(label.find_first_of("0123456789"), label.size()));
}

bool reads_as_group(const std::vector<std::string> &labels) {
    std::string_view group;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const std::string l(lkrn_text::trim(lkrn_text::fit(labels[k], 4)));
        const std::string_view letters = letters_of(l);
        const std::string_view digits = std::string_view(l).substr(letters.size());
        if (letters.empty() || letters.size() > 2 || digits.empty() ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        int n = 0;
        for (char c : digits)
            n = 10 * n + (c - '0');
        if (k == 0)
            group = std::string_view(labels[0]).substr(0, letters.size());
        if ((k == 0) != (n == 1) || n == 0 || letters != group)
            return false;
    }
    return true;
}

std::vector<std::string> group_labels(const Molecule_Type &m) {
    const std::size_t n = static_cast<std::size_t>(atom_count(m));
    std::vector<std::string> labels(m.Atom_Label.begin(), m.Atom_Label.begin() + n);
    for (std::string &l : labels)
        l = std::string(lkrn_text::trim(l));
    if (reads_as_group(labels))
        return labels;
    std::string group;
    for (char c : labels.empty() ? std::string() : labels[0])
        if (std::isalpha(static_cast<unsigned char>(c)) && group.size() < 2)
            group += c;
        else
            break;
    if (group.empty())
        group = "X";
    for (std::size_t k = 0; k < n; ++k)
        labels[k] = group + rt::int_text(static_cast<int>(k) + 1);
    return labels;
}

std::string label(const std::vector<std::string> &labels, std::size_t k) {
    return lkrn_text::fit(labels[k], 20);
}
std::string species(const Molecule_Type &m, std::size_t k) {
    return lkrn_text::fit(m.Atom_Symbol[k], 4);
}

void write_block(const Block_Kind &b) {
    const Molecule_Type &m = *b.molecule;
    const int n = atom_count(m);
    const std::vector<std::string> labels = group_labels(m);
    const std::vector<float> share = site_shares(n);
    out("");
    out(b.title);
    out("");
    out(Column_Header);
    out(b.header);
    const Fractional_Values f1 = fractional(1);
    const Vec3 &c1 = m.Atom_Coord[0];
    out(rt::write_fmt("(a4,1x,a4,2x,6f9.5,2f9.3,i3)",
                      {label(labels, 0), species(m, 0), f1.x[0], f1.x[1], f1.x[2], f1.biso,
                       f1.occ * share[0], b.p6, m.Orientation[1], m.Orientation[0], 0}));
    out(rt::write_fmt("(11x,8f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    out(rt::write_fmt("(2x,f9.5,2f9.3,3f9.5,2f9.3,2i6)",
                      {c1[0], c1[1], c1[2], m.Centre[0], m.Centre[1], m.Centre[2], m.Orientation[2],
                       0.0f, 1, b.kind_code}));
    out(rt::write_fmt("(2x,7f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    for (int i = 2; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const Fractional_Values f = fractional(i);
        const Vec3 &c = m.Atom_Coord[k];
        if (b.kind == Kind_Zmatrix) {
            const auto &r = m.Atom_Connect[k];
            out(rt::write_fmt("(a4,1x,a4,2x,5f9.5,8x,3i4,7x,i3)",
                              {label(labels, k), species(m, k), f.x[0], f.x[1], f.x[2],
                               m.Atom_Biso[k], m.Atom_Occ[k] * share[k], r[0], r[1], r[2], 0}));
        } else {
            out(rt::write_fmt("(a4,1x,a4,2x,5f9.5,20x,a7,i3)",
                              {label(labels, k), species(m, k), f.x[0], f.x[1], f.x[2],
                               m.Atom_Biso[k], m.Atom_Occ[k] * share[k], " 0 0 0 ", 0}));
        }
        out(rt::write_fmt("(11x,5f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
        out(rt::write_fmt("(2x,f9.5,2f9.3)", {c[0], c[1], c[2]}));
        out(rt::write_fmt("(2x,3f9.2)", {0.0f, 0.0f, 0.0f}));
    }
}

// Tells on the console which labels the blocks give in place of the molecule's.
void report_renamed(const Molecule_Type &m) {
    const std::vector<std::string> labels = group_labels(m);
    std::string pairs;
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (labels[k] != lkrn_text::trim(m.Atom_Label[k]))
            pairs += "  " + std::string(lkrn_text::trim(m.Atom_Label[k])) + " -> " + labels[k];
    if (pairs.empty())
        return;
    rt::write_record(Console, " => Atoms renamed in the rigid-body blocks (a group's atoms share "
                              "their letters; the origin atom's number is 1):");
    rt::write_record(Console, "   " + pairs);
}

} // namespace

void Write_Rigid_Body_Blocks(int &failed_kind) {
    const std::array<Block_Kind, 3> blocks{{
        {&Mol_Spherical, Kind_Spherical, " => Spherical internal coordinates r,the,phi",
         Internal_Header, 1.0f, 0},
        {&Mol_Cartesian, Kind_Cartesian, " => Cartesian internal coordinates xc,yc,zc",
         Internal_Header, 1.0f, 1},
        {&Mol_Zmatrix, Kind_Zmatrix, " => Z-matrix type: distance - bond angle - torsion angle",
         Zmatrix_Header, 4.0f, 3},
    }};
    bool reported = false;
    for (const Block_Kind &b : blocks) {
        // A work molecule left empty by a failed conversion has no block, whether or not
        // its failure is the one failed_kind names.
        if (failed_kind == b.kind || atom_count(*b.molecule) == 0)
            continue;
        if (!reported)
            report_renamed(*b.molecule);
        reported = true;
        write_block(b);
    }
}

} // namespace lkrn_corpex
