// The rigid-body blocks of one molecule, in the columns of the control file's rigid-body
// atoms: the user pastes them as they stand.
#include <string_view>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/corpex/corpex.h"

namespace lkrn_corpex {

namespace {

namespace rt = lkrn_runtime;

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

std::string label(const Molecule_Type &m, std::size_t k) {
    return lkrn_text::fit(m.Atom_Label[k], 20);
}
std::string species(const Molecule_Type &m, std::size_t k) {
    return lkrn_text::fit(m.Atom_Symbol[k], 4);
}

void write_block(const Block_Kind &b) {
    const Molecule_Type &m = *b.molecule;
    const int n = atom_count(m);
    out("");
    out(b.title);
    out("");
    out(Column_Header);
    out(b.header);
    const Fractional_Values f1 = fractional(1);
    const Vec3 &c1 = m.Atom_Coord[0];
    out(rt::write_fmt("(a4,1x,a4,2x,6f9.5,2f9.3,i3)",
                      {label(m, 0), species(m, 0), f1.x[0], f1.x[1], f1.x[2], f1.biso, f1.occ, b.p6,
                       m.Orientation[1], m.Orientation[0], 0}));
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
                              {label(m, k), species(m, k), f.x[0], f.x[1], f.x[2], m.Atom_Biso[k],
                               m.Atom_Occ[k], r[0], r[1], r[2], 0}));
        } else {
            out(rt::write_fmt("(a4,1x,a4,2x,5f9.5,20x,a7,i3)",
                              {label(m, k), species(m, k), f.x[0], f.x[1], f.x[2], m.Atom_Biso[k],
                               m.Atom_Occ[k], " 0 0 0 ", 0}));
        }
        out(rt::write_fmt("(11x,5f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
        out(rt::write_fmt("(2x,f9.5,2f9.3)", {c[0], c[1], c[2]}));
        out(rt::write_fmt("(2x,3f9.2)", {0.0f, 0.0f, 0.0f}));
    }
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
    for (const Block_Kind &b : blocks) {
        // A work molecule left empty by a failed conversion has no block, whether or not
        // its failure is the one failed_kind names.
        if (failed_kind == b.kind || atom_count(*b.molecule) == 0)
            continue;
        write_block(b);
    }
}

} // namespace lkrn_corpex
