/*
 * Writes one group of the loaded database to an output unit, either as labelled text lines or as
 * unformatted records. Both public functions build the symbol texts first, then run their section
 * writer for the BNS setting and, for a type-4 group, once more for the OG setting. The two
 * section writers share the builders that turn an operator, a lattice vector or a position into
 * text: the listing trims those texts, the records keep them at full length. The tables must be
 * loaded beforehand and are only read here.
 */
#include "tools/tervolin/magnetic_database.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_magnetic_database {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_vec3::Vec3;

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
// Works both ways: a short text gets trailing blanks, a longer one loses its end.
std::string fixed(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// d must not be zero; the structures start their denominators at 1. {1, 0, 2} over 4 gives 0.25,
// 0, 0.5.
Vec3 fraction(const std::array<int, 3> &v, int d) {
    return {static_cast<float>(v[0]) / static_cast<float>(d),
            static_cast<float>(v[1]) / static_cast<float>(d),
            static_cast<float>(v[2]) / static_cast<float>(d)};
}

// The symbol texts of one group, in their fixed lengths.
struct Texts {
    std::string bns, og, transformation;
};

Texts texts(const Magnetic_Group &G) {
    Texts t;
    // With a label of 12 and a symbol of 14 characters the text is 4 + 12 + 1 + 14 = 31 long, so
    // 34 cuts nothing.
    t.bns = fixed(trimmed("BNS:" + G.Bns_Number_Label + " " + G.Bns_Symbol), 34);
    t.og = fixed(trimmed(" OG:" + G.Og_Number_Label + " " + G.Og_Symbol), 34);
    if (G.Group_Type == 4)
        t.transformation = fixed(cs::get_trasfm_symbol(detail::og_bns_rows(G),
                                                       fraction(G.Bns_Og_Origin, G.Bns_Og_Denom)),
                                 30);
    return t;
}

std::string operator_text(const std::vector<Magnetic_Operator> &ops, int k) {
    // A k past the end of the list gives the default entry (row 0, zero translation over 1,
    // Time_Inv 1) instead of a read outside the vector.
    const Magnetic_Operator o = k < static_cast<int>(ops.size()) ? ops[k] : Magnetic_Operator{};
    return fixed(cs::get_seitz_symbol(o.Number, o.Time_Inv, fraction(o.Trans, o.Denom)), 30);
}

std::string lattice_text(const std::vector<Lattice_Vector> &v, int k) {
    const Lattice_Vector L = k < static_cast<int>(v.size()) ? v[k] : Lattice_Vector{};
    return fixed(cs::get_transl_symbol(fraction(L.Vector, L.Denom)), 30);
}

// Matrices from the BNS positions, constant parts from the setting's own.
std::string position_text(const Wyckoff_Site &S, int k, bool og) {
    // S.Bns must hold at least k + 1 positions. The OG list may be shorter: the BNS constant part
    // then stands in.
    const Wyckoff_Position &B = S.Bns[k];
    const Wyckoff_Position &C = og && k < static_cast<int>(S.Og.size()) ? S.Og[k] : B;
    return fixed(cs::get_shubnikov_operator_symbol(B.Xyz, B.Mag, fraction(C.Fract, C.Denom)), 35);
}

// One sequential unformatted record: its length before and after the bytes.
void record(int unit, std::string_view bytes) {
    // The length is a 4-byte integer, so a text of 34 bytes takes 42 on the unit.
    const auto n = static_cast<std::int32_t>(bytes.size());
    rt::stream_write(unit, n);
    rt::stream_write(unit, bytes);
    rt::stream_write(unit, n);
}
// Packs the values one after another, 4 bytes each in the machine's byte order.
std::string int_bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        const auto x = static_cast<std::int32_t>(v);
        char b[4];
        std::memcpy(b, &x, 4);
        s.append(b, 4);
    }
    return s;
}

// Op_Count and Wyckoff_Count hold for both settings, while the lattice count is chosen by setting.
void list_section(int u, const Magnetic_Group &G, bool og) {
    const auto &ops = og ? G.Og_Ops : G.Bns_Ops;
    rt::write_unit(u, "(a,i4)", {og ? "# Operators (OG) :" : "# Operators:", G.Op_Count});
    for (int k = 0; k < G.Op_Count; ++k)
        rt::write_record(u, trimmed(operator_text(ops, k)));
    const int nl = og ? G.Og_Lattice_Count : G.Bns_Lattice_Count;
    rt::write_unit(u, "(a,i4)", {og ? "# Lattice vectors (OG):" : "# Lattice vectors:", nl});
    for (int k = 0; k < nl; ++k)
        rt::write_record(u, trimmed(lattice_text(og ? G.Og_Lattice : G.Bns_Lattice, k)));
    rt::write_unit(u, "(a,i4)",
                   {og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:", G.Wyckoff_Count});
    for (int j = 0; j < G.Wyckoff_Count; ++j) {
        const Wyckoff_Site &S = G.Sites[j];
        rt::write_unit(
            u, "(a,i3,a,2i4,a1)",
            {"Wyckoff site #", j + 1, ": ", S.Pos_Count, S.Mult, std::string(1, S.Letter)});
        for (int k = 0; k < S.Pos_Count; ++k)
            rt::write_record(u, trimmed(position_text(S, k, og)));
    }
}

// Keeps the order of list_section. Each count goes out before its entries, so a reader knows how
// many records to take next.
void record_section(int u, const Magnetic_Group &G, bool og) {
    const auto &ops = og ? G.Og_Ops : G.Bns_Ops;
    record(u, int_bytes({G.Op_Count}));
    for (int k = 0; k < G.Op_Count; ++k)
        record(u, operator_text(ops, k));
    const int nl = og ? G.Og_Lattice_Count : G.Bns_Lattice_Count;
    record(u, int_bytes({nl}));
    for (int k = 0; k < nl; ++k)
        record(u, lattice_text(og ? G.Og_Lattice : G.Bns_Lattice, k));
    record(u, int_bytes({G.Wyckoff_Count}));
    for (int j = 0; j < G.Wyckoff_Count; ++j) {
        const Wyckoff_Site &S = G.Sites[j];
        record(u, int_bytes({S.Pos_Count, S.Mult}) + std::string(1, S.Letter));
        for (int k = 0; k < S.Pos_Count; ++k)
            record(u, position_text(S, k, og));
    }
}

} // namespace

// g counts from 1; at() throws std::out_of_range for a g outside the loaded entries, before
// anything is written.
void Write_Magnetic_Group_Listing(int g, int unit) {
    const Magnetic_Group &G = Magnetic_Database.Groups.at(g - 1);
    const Texts t = texts(G);
    rt::write_record(unit, rt::write_fmt("(a,i5)", {"Group Number:", g}) + " " + trimmed(t.bns) +
                               " " + trimmed(t.og));
    rt::write_unit(unit, "(a,i5)", {"Group Type:", G.Group_Type});
    if (G.Group_Type == 4)
        rt::write_record(unit, trimmed(t.transformation));
    list_section(unit, G, false);
    if (G.Group_Type == 4)
        list_section(unit, G, true);
}

void Write_Magnetic_Group_Record(int g, int unit) {
    const Magnetic_Group &G = Magnetic_Database.Groups.at(g - 1);
    const Texts t = texts(G);
    record(unit, int_bytes({g}));
    record(unit, int_bytes({G.Group_Type}));
    record(unit, t.bns);
    record(unit, t.og);
    // Trimmed, so unlike the two symbol records this one varies in length; its length fields tell
    // how long it is.
    if (G.Group_Type == 4)
        record(unit, trimmed(t.transformation));
    record_section(unit, G, false);
    if (G.Group_Type == 4)
        record_section(unit, G, true);
}

} // namespace lkrn_magnetic_database
