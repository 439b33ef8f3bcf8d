// The registered tables. Each line names one table of the model with the
// index the operations move; the moves and the test stamps are generated from
// the table's declared type, one index function per layout, so that a table
// with the phase first, in the middle or last moves the right elements.
#include "engine/model/table_registry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/cycle_state.h"
#include "engine/model/end_of_run_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/numbered.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "library/runtime/format.h"
#include "library/runtime/memory.h"

namespace lkrn_table_registry {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace rs = lkrn_results_state;
namespace pst = lkrn_phase_setup_tables;
namespace sutab = lkrn_setup_tables;
namespace rz = lkrn_resolution_tables;
namespace cstate = lkrn_cycle_state;
namespace g = lkrn_run_globals;
namespace er = lkrn_end_of_run_tables;
namespace rd = lkrn_run_dimensions;

using std::size_t;

// ---- Index functions, one per layout ----------------------------------------

// T[e]: the entry is the only (or outermost) index; an entry is one element.
template <auto &T> struct Outer {
    using Table = std::remove_reference_t<decltype(T)>;
    // entries is how many positions a move, stamp or clear can address, others how many elements
    // belong to one position. The functions further down know a table through these two numbers
    // and at(e, o), so a new layout needs no change in them.
    static constexpr size_t entries = std::tuple_size_v<Table>;
    static constexpr size_t others = 1;
    // The second index is ignored: with others equal to 1 the loops over o run once and pass 0.
    static auto &at(size_t e, size_t) { return T[e]; }
    // Offering table() tells clear_entries that entries times others elements fill the whole
    // object with nothing in between, so that it may be wiped or compared as one block of bytes. A
    // layout that reaches a part of its table must not offer it.
    static auto &table() { return T; }
};

// T[e + 1]: entry 0 of the table belongs to no pattern (the file code).
template <auto &T> struct Outer_After_First {
    using Table = std::remove_reference_t<decltype(T)>;
    // One less than the array holds: Run_File_Names has 81 names, which gives the 80 entries that
    // pattern() demands.
    static constexpr size_t entries = std::tuple_size_v<Table> - 1;
    static constexpr size_t others = 1;
    // Entry e = 0 is T[1], the name of pattern 1. There is no table() here, because wiping the
    // whole array would take the file code in T[0] with it.
    static auto &at(size_t e, size_t) { return T[e + 1]; }
};

// T[o][e]: the entry is the inner index.
template <auto &T> struct Inner {
    using Table = std::remove_reference_t<decltype(T)>;
    // The entry count comes from the inner array and others from the outer one. For a table of 80
    // rows of 16 elements, entries is 16 and others 80, and moving one entry touches one element
    // in each of the 80 rows.
    static constexpr size_t entries = std::tuple_size_v<typename Table::value_type>;
    static constexpr size_t others = std::tuple_size_v<Table>;
    static auto &at(size_t e, size_t o) { return T[o][e]; }
    static auto &table() { return T; }
};

// Get()[o][e] for a table that is a member of a record.
template <auto Get> struct Inner_Of {
    using Table = std::remove_reference_t<decltype(Get())>;
    // Get is a function that returns a reference to the member, so the type and both counts are
    // taken from its result.
    static constexpr size_t entries = std::tuple_size_v<typename Table::value_type>;
    static constexpr size_t others = std::tuple_size_v<Table>;
    static auto &at(size_t e, size_t o) { return Get()[o][e]; }
    static auto &table() { return Get(); }
};
// Get()[e] for a member whose outermost index is the entry, such as the point counts in
// Run_Dimensions.NPTS.
template <auto Get> struct Outer_Of {
    using Table = std::remove_reference_t<decltype(Get())>;
    static constexpr size_t entries = std::tuple_size_v<Table>;
    static constexpr size_t others = 1;
    static auto &at(size_t e, size_t) { return Get()[e]; }
    static auto &table() { return Get(); }
};

// T[o][e].*M: one field of a per-phase-and-pattern record, the pattern as entry.
template <auto &T, auto M> struct Inner_Field {
    using Table = std::remove_reference_t<decltype(T)>;
    // Moving entry e carries the one field M in all records T[o][e] and leaves their other fields
    // alone. This lets the fields of one record have different copy rules when a pattern is
    // copied. The other fields lie between the elements, so there is no table() to clear by bytes.
    static constexpr size_t entries = std::tuple_size_v<typename Table::value_type>;
    static constexpr size_t others = std::tuple_size_v<Table>;
    static auto &at(size_t e, size_t o) { return T[o][e].*M; }
};

// (T[o].*M)[e]: a per-pattern array held in each per-phase record.
template <auto &T, auto M> struct Field_Entries {
    using Table = std::remove_reference_t<decltype(T)>;
    using Field = std::remove_reference_t<decltype(T[0].*M)>;
    // Here the entry count is the length of the array inside the record, and others the number of
    // records. For Phase_Commands.File_Hkl entry e is the pattern and o the phase.
    static constexpr size_t entries = std::tuple_size_v<Field>;
    static constexpr size_t others = std::tuple_size_v<Table>;
    static auto &at(size_t e, size_t o) { return (T[o].*M)[e]; }
};

// A flat table Get() whose element (i, e, k) lies at i + I (e + E k), i < I,
// k < K: the entry e is the middle index.
template <auto Get, size_t I, size_t E, size_t K> struct Strided {
    static constexpr size_t entries = E;
    static constexpr size_t others = I * K;
    // With I = 2, E = 3, K = 2 the table has 12 elements; e = 1 and o = 3 give i = 1, k = 1 and
    // the place 1 + 2 * (1 + 3 * 1) = 9. With K = 1 the entry becomes the outermost index, with I
    // = 1 the innermost.
    static auto &at(size_t e, size_t o) { return Get()[o % I + I * (e + E * (o / I))]; }
    // Offering whole() marks a flat container of plain values, which clear_entries, image_table
    // and the snapshots treat in one piece instead of through at().
    static auto &whole() { return Get(); }
};

// The phase-parameter tables (Get() one of them) hold only the patterns of the
// runs so far: an element beyond the held size is zero and takes no storage.
// Growing one of them grows all four (Hold_Phase_Patterns), in blocks of one
// pattern.
template <auto Get, size_t I, size_t E, size_t K> struct Held_Strided : Strided<Get, I, E, K> {
    // The same place that Strided::at computes, but without touching the storage. The two formulas
    // have to stay equal, or held() would answer for another element than the one at() reads.
    static size_t element(size_t e, size_t o) { return o % I + I * (e + E * (o / I)); }
    // Has to be asked before at(), because at() itself does not check the size of the container.
    static bool held(size_t e, size_t o) { return element(e, o) < Get().size(); }
    // Takes a number of elements and rounds it up to whole patterns: with a block of 100, a
    // request for 101 elements asks for 2 patterns and a request for 100 asks for 1. Since the
    // storage may move when it grows, at() calls Get() afresh instead of keeping a pointer.
    static void grow(size_t elements) {
        constexpr size_t block = t::Phase_Param_Table_Type::Entries_Per_Pattern;
        t::Hold_Phase_Patterns(static_cast<int>((elements + block - 1) / block));
    }
    // Every element of entry e addressable.
    static void hold(size_t e) { grow(element(e, I * K - 1) + 1); }
};

// ---- Moves ------------------------------------------------------------------

template <class A> void move_entries(size_t dst, size_t src, size_t count) {
    // Copies count entries from src to dst within one table, for all elements that belong to them.
    // Source entries outside the destination range keep their old values, so a caller that opens a
    // gap has to fill or clear it. The ranges are not checked against A::entries; the caller keeps
    // src + count and dst + count within it.
    if (count == 0 || dst == src)
        return;
    // Taken by the layouts that have held(), the phase-parameter tables, whose storage can be
    // shorter than entries times others.
    if constexpr (requires { A::held(0, 0); }) {
        // Room for every held element that moves; a source beyond the held
        // size moves a zero.
        size_t need = 0;
        // Finds the highest destination that a stored element will reach. Sources that are not
        // stored do not count, so moving empty patterns to a high place reserves nothing for them;
        // need stays 0 when no source is stored.
        for (size_t o = 0; o < A::others; ++o)
            for (size_t i = 0; i < count; ++i)
                if (A::held(src + i, o))
                    need = std::max(need, A::element(dst + i, o) + 1);
        // Growing comes before the copying, since one() skips a destination without storage and
        // the value would be lost.
        A::grow(need);
        using Element = std::remove_reference_t<decltype(A::at(0, 0))>;
        // Copies one element under the rule that an element without storage is zero. A stored
        // destination receives Element{} from an absent source, so no old value survives there; an
        // absent destination already reads as zero and is skipped, because the growth above made
        // room for every stored source.
        auto one = [](size_t d, size_t s, size_t o) {
            if (A::held(d, o))
                A::at(d, o) = A::held(s, o) ? A::at(s, o) : Element{};
        };
        // The direction matters when the ranges overlap. Moving entries 3 and 4 to 2 and 3 has to
        // copy 3 to 2 first; starting from the end would overwrite entry 3 with entry 4 and then
        // copy that value to 2 as well.
        for (size_t o = 0; o < A::others; ++o) {
            if (dst < src) {
                for (size_t i = 0; i < count; ++i)
                    one(dst + i, src + i, o);
            } else {
                // Upwards the last entry goes first: for 2 and 3 moving to 3 and 4, entry 3 is
                // saved in 4 before 2 overwrites it. Testing i-- > 0 ends the loop at 0 without
                // the unsigned counter passing below it.
                for (size_t i = count; i-- > 0;)
                    one(dst + i, src + i, o);
            }
        }
        return;
    }
    // Tables with fixed storage take the same two directions without the storage tests. Elements
    // are copied by assignment, so texts and vectors in a record get their own contents at the
    // destination.
    for (size_t o = 0; o < A::others; ++o) {
        if (dst < src) {
            for (size_t i = 0; i < count; ++i)
                A::at(dst + i, o) = A::at(src + i, o);
        } else {
            for (size_t i = count; i-- > 0;)
                A::at(dst + i, o) = A::at(src + i, o);
        }
    }
}

// ---- Test stamps ------------------------------------------------------------

// Every leaf value of an entry gets a value derived from the code and the
// leaf's position in the entry; vectors get a length derived from the code.
struct Stamper {
    // True writes the derived values into the entry, false compares them with what it holds. Both
    // ways walk the leaves through the same visit functions, which is what makes the values agree.
    // With image set it is not looked at.
    bool put;
    std::uint32_t code;
    // Number of values drawn so far. It runs on through all elements of an entry, so equal fields
    // in different elements draw from different positions and a mix-up between them can show.
    std::uint32_t n = 0;
    // Starts true and drops to false at the first difference; nothing sets it back.
    bool ok = true;
    // Set: the leaves are appended to it (numbers by their bytes, texts and the lengths of
    // vectors with their contents), nothing put or compared.
    std::string *image = nullptr;
    // Appends the raw bytes of x, so T has to be a plain value. For a record that owns storage
    // this would write pointers instead of contents.
    template <class T> void record(const T &x) {
        image->append(reinterpret_cast<const char *>(&x), sizeof(T));
    }
    // Depends on code and on the count of earlier calls and on nothing else, so a second Stamper
    // with the same code repeats the series. The unsigned products wrap by definition. For code 0
    // the first call has h = 40503, h >> 15 is 1, and the result is 40502. A visit that draws a
    // different number of times when putting and when comparing would shift all later values.
    std::uint32_t next() {
        std::uint32_t h = code * 2654435761u + (++n) * 40503u;
        return h ^ (h >> 15);
    }
    // The comparison is by bytes, so a floating value has to match exactly.
    template <class T> void same(T &x, const T &want) {
        if (image)
            record(x);
        else if (put)
            x = want;
        else if (std::memcmp(&x, &want, sizeof(T)) != 0)
            ok = false;
    }
};

// As an ordinary function this is preferred to the integral template below, which would also
// accept bool. One bit decides the value, so that both states occur among the flags.
void visit(Stamper &s, bool &x) {
    bool want = (s.next() & 1u) != 0;
    if (s.image)
        s.record(x);
    else if (s.put)
        x = want;
    else if (x != want)
        s.ok = false;
}
// Seven bits fit a one-byte type and fifteen a two-byte one without reaching the sign bit, so
// stamps are not negative. Wider types draw a second time and use that value. With code 0 as the
// first leaf, a one-byte integer gets 40502 & 0x7f = 54, while an int gets 81004 & 0x7fff = 15468
// from the second draw.
template <class T> std::enable_if_t<std::is_integral_v<T>> visit(Stamper &s, T &x) {
    T want = static_cast<T>(s.next() & 0x7fu);
    if constexpr (sizeof(T) >= 2)
        want = static_cast<T>(s.next() & 0x7fffu);
    s.same(x, want);
}
// At most 24 bits are kept, up to 16777215, which a float holds exactly. A wider number could be
// rounded, and different stamps could then become equal.
template <class T> std::enable_if_t<std::is_floating_point_v<T>> visit(Stamper &s, T &x) {
    T want = static_cast<T>(s.next() & 0xffffffu);
    s.same(x, want);
}
// The stamp is an s with a number from 0 to 1048575, so it differs from the empty text. An image
// gets the length before the characters, which keeps neighbouring texts apart: "ab", "c" and "a",
// "bc" would otherwise give the same bytes.
void visit(Stamper &s, std::string &x) {
    std::string want = "s" + lkrn_runtime::int_text(static_cast<int>(s.next() & 0xfffffu));
    if (s.image) {
        s.record(x.size());
        s.image->append(x);
    } else if (s.put)
        x = want;
    else if (x != want)
        s.ok = false;
}
// Declared ahead of their definitions because containers nest in one another. The overloads for
// records further down are found as well: Stamper is an argument of each call, so its namespace is
// searched when the template is instantiated.
template <class T, size_t N> void visit(Stamper &s, std::array<T, N> &a);
template <class T, size_t N> void visit(Stamper &s, lkrn_numbered::Numbered<T, N> &a);
template <class T> void visit(Stamper &s, std::vector<T> &v);
template <class T> void visit(Stamper &s, lkrn_vec3::Vec3_<T> &v) {
    for (auto &x : v.e)
        visit(s, x);
}
template <class T> void visit(Stamper &s, lkrn_vec3::Mat3_<T> &m) {
    for (auto &r : m.e)
        for (auto &x : r)
            visit(s, x);
}
template <class T, size_t N> void visit(Stamper &s, std::array<T, N> &a) {
    for (auto &x : a)
        visit(s, x);
}
// Handled as the array it derives from, so that a numbered table draws the same values as a plain
// one.
template <class T, size_t N> void visit(Stamper &s, lkrn_numbered::Numbered<T, N> &a) {
    visit(s, static_cast<std::array<T, N> &>(a));
}
// The stamped length is 1, 2 or 3, so a stamped vector is not empty and a lost one is noticed.
// Putting sizes the vector first and lets the loop fill the elements; an image walks the elements
// that are there. The elements need to bind to a plain reference, which a vector of bool does not
// give.
template <class T> void visit(Stamper &s, std::vector<T> &v) {
    const size_t n = 1 + s.next() % 3u;
    if (s.image)
        s.record(v.size());
    else if (s.put)
        v.assign(n, T{});
    else if (v.size() != n) {
        // Returns before the elements, because the lengths differ and the later draws could not be
        // matched to leaves any more.
        s.ok = false;
        return;
    }
    for (auto &x : v)
        visit(s, x);
}

// Records: every field with storage of its own, and enough plain fields to
// show the record moved whole.
template <class... F> void fields(Stamper &s, F &...f) {
    (visit(s, f), ...);
}

// Every field named here takes part in stamps and images, drawn in the order of the list. Nat is
// in neither, while a move copies the whole record and therefore Nat too.
void visit(Stamper &s, t::Phase_Header_Type &r) {
    // Nat is the atom bookkeeping of the operations; the tests set it.
    fields(s, r.Name, r.Dis, r.Ang, r.Mom, r.Jbt, r.Isy, r.Str, r.Furth, r.ATZ, r.Nvk, r.Nvk_Mark,
           r.More, r.Jvi, r.Jdi, r.Hel, r.Sol, r.More_Mom, r.Ter, r.N_Domains, r.Strain_Model,
           r.Size_Model, r.Ext_Model, r.Max_dst, r.Max_Angle, r.Tolerance, r.Bv_Calc, r.N_cations,
           r.N_anions, r.Cation_Names, r.Anion_Names);
}
// Lists the sixteen fields that the static_assert on the size of this record counts. A further
// field belongs here as well as in the rows of pattern_list.
void visit(Stamper &s, t::Phase_Pattern_Type &r) {
    fields(s, r.Contr, r.Irf, r.Npr, r.Jtyp, r.Nsp_Ref, r.Ph_Shift, r.Pr1, r.Pr2, r.Pr3, r.Brind,
           r.Rmua, r.Rmub, r.Rmuc, r.Num_ScaleFact, r.naxes, r.N_Int_steps);
}
void visit(Stamper &s, t::Phase_Commands_Type &r) {
    fields(s, r.Command_Lines, r.Command_Count, r.Content_Given, r.NN_Grid, r.Layer_Kind,
           r.Layer_Order, r.Mag_Merge, r.Eff_Moment, r.Save_Mag_Strf, r.File_Hkl,
           r.Domain_Set_Slot);
}
// The operators are sized by hand because their element is a record without a visit of its own;
// the loop names its two parts, Rot and Tr. The length rule is the one for vectors, 1 to 3.
void visit(Stamper &s, lkrn_crystallographic_symmetry::Space_Group_Type &r) {
    fields(s, r.Number, r.HM_Symbol, r.Hall_Symbol, r.Laue_Class, r.Latt_trans, r.SymopSymb,
           r.Multiplicity);
    const size_t n = 1 + s.next() % 3u;
    if (s.image)
        s.record(r.SymOp.size());
    else if (s.put)
        r.SymOp.assign(n, {});
    else if (r.SymOp.size() != n) {
        s.ok = false;
        return;
    }
    for (auto &op : r.SymOp)
        fields(s, op.Rot, op.Tr);
}
void visit(Stamper &s, lkrn_magnetic_symmetry::Magnetic_Space_Group_Type &r) {
    fields(s, r.Sh_number, r.BNS_symbol, r.m_cell, r.Latt_trans, r.NumOps);
}
void visit(Stamper &s, lkrn_crystal_metrics::Cell_Type &r) {
    fields(s, r.cell, r.ang, r.cell_aux, r.ang_aux, r.cell_std, r.ang_std, r.rcell, r.rang, r.GD,
           r.GR, r.Cr_Orth_cel, r.Orth_Cr_cel, r.BL_M, r.BL_Minv, r.CellVol, r.RCellVol,
           r.CartType);
}
void visit(Stamper &s, t::Matrix_Entry_Type &r) {
    fields(s, r.index, r.phase);
}
void visit(Stamper &s, t::Phase_Symmetry_Type &r) {
    fields(s, r.Spg_Symbol, r.Spg_Kind, r.Mag_Flag, r.Space_Group, r.Magnetic_Group,
           r.Symmetry_Lines, r.Nsym, r.Cen, r.Laue, r.MagMat, r.DepMat, r.N_Bas, r.NumOps,
           r.Basis_Indicator, r.Rot_Index, r.Translation, r.Mag_Matrix, r.Dep_Matrix, r.TR,
           r.Sf_Factor_Int, r.Sf_Factor, r.User_Operators, r.Generators, r.Basis_Place);
}
void visit(Stamper &s, t::Size_Condition_Type &r) {
    fields(s, r.signs, r.n);
}
void visit(Stamper &s, t::Propagation_Vectors_Type &r) {
    fields(s, r.Nvk, r.Mark, r.k, r.Integral);
}
void visit(Stamper &s, t::Magnetic_Matrices_Type &r) {
    fields(s, r.code, r.phase);
}
void visit(Stamper &s, t::Distance_Restraint_Type &r) {
    fields(s, r.Dis_Labels, r.Dis_Symop, r.Dis_Trans, r.Dis_Value, r.Dis_Sigma, r.Dis_Atoms);
}
void visit(Stamper &s, t::Angle_Restraint_Type &r) {
    fields(s, r.Ang_Labels, r.Ang_Symop, r.Ang_Trans, r.Ang_Value, r.Ang_Sigma, r.Ang_Atoms);
}
void visit(Stamper &s, t::Moment_Restraint_Type &r) {
    fields(s, r.Mom_Label, r.Mom_Value, r.Mom_Sigma);
}
void visit(Stamper &s, lkrn_restraint_sums::Restraint_Statistic &r) {
    fields(s, r.Used, r.Mean, r.Rms);
}
void visit(Stamper &s, lkrn_restraint_sums::Phase_Restraint_Sums_Type &r) {
    fields(s, r.Dis_Calc, r.Ang_Calc, r.Dis_Applied, r.Ang_Applied, r.Distances, r.Angles,
           r.Moments);
}
void visit(Stamper &s, t::Soft_Restraint_Set_Type &r) {
    fields(s, r.Distances, r.Angles, r.Moments);
}
void visit(Stamper &s, rs::Phase_Volume_Entry &r) {
    fields(s, r.V, r.Var_V, r.Var_Scale);
}
void visit(Stamper &s, refl::Phase_Symmetry_Type &r) {
    fields(s, r.Minus_K, r.Eff_Moment, r.Magnetic_Only, r.Layer_Axis, r.Layer_Order,
           r.Special_Ref_Base, r.SpaceGroup_Symbol, r.SpG, r.Cell, r.MagSpG);
}
void visit(Stamper &s, refl::Phase_Pattern_Type &r) {
    fields(s, r.Irf, r.Npr, r.NREF_PH, r.Dmin_User, r.Rmua, r.Special_Reflections);
}
void visit(Stamper &s, refl::Intensity_Correction_Table_Type &r) {
    fields(s, r.n, r.type_code, r.x, r.y);
}
// Correction is itself a record and is walked by the visit for the intensity-correction table, so
// its values and its length are stamped too.
void visit(Stamper &s, refl::Pattern_Working_Type &r) {
    fields(s, r.UVW, r.Xp, r.Yp, r.Correction);
}
void visit(Stamper &s, t::Scattering_Entry_Type &r) {
    fields(s, r.Sf_Name, r.Sf_A, r.Sf_B, r.Sf_Kind, r.count, r.x, r.f, r.value_pairs, r.pairs);
}
void visit(Stamper &s, t::Vary_Fix_Line_Type &r) {
    fields(s, r.vary_line, r.fix_line, r.vary, r.fix);
}
void visit(Stamper &s, rz::Irf_Given_Type &r) {
    fields(s, r.WAVE, r.RPOLARZ, r.RANGE, r.CTHM, r.ASYM, r.LIST_AB, r.LIST_SG, r.LIST_SHIFT);
}
void visit(Stamper &s, rz::Irf_Parameters_Type &r) {
    fields(s, r.Tof_min_i, r.Tof_max_i, r.TwoThetaBank, r.Dtt1_i, r.Dtt2_i, r.Zero_i, r.Zerot_i,
           r.Dtt1t_i, r.Dtt2t_i, r.xcross_i, r.wcross_i, r.Sig2_i, r.Sig1_i, r.Sig0_i, r.Gamma2_i,
           r.Gamma1_i, r.Gamma0_i, r.Alpha0_i, r.Beta0_i, r.Alpha1_i, r.Beta1_i, r.Alpha0t_i,
           r.Beta0t_i, r.Alpha1t_i, r.Beta1t_i);
}
void visit(Stamper &s, rz::Irf_Table_Type &r) {
    fields(s, r.N, r.x, r.HG, r.HL, r.S_L, r.D_L, r.shift, r.alpha, r.beta);
}

void visit(Stamper &s, lkrn_integrated_tables::Int_Data_Sums_Type &r) {
    fields(s, r.Nobs, r.SumF, r.SumF2, r.SumF2w, r.SumSig2);
}
void visit(Stamper &s, lkrn_integrated_tables::Int_File_Type &r) {
    fields(s, r.Title, r.Format, r.Lambda, r.Itypdata, r.iPow, r.polarp, r.polarm, r.UB_mat,
           r.Ext_Model, r.Nuclear_Flag, r.Cthm, r.Pol_Const, r.MuR, r.Has_UB, r.UB, r.Nref_Read,
           r.Fund, r.Sat, r.All, r.Mean_Variance);
}

// Whether the value-initialised element is all zero bytes.
template <class T> bool zero_representation() {
    // A type that is not trivially copyable, for instance one with a text or a vector, may not be
    // wiped by bytes, whatever its empty value looks like.
    if constexpr (!std::is_trivially_copyable_v<T>) {
        return false;
    } else {
        // A plain record can still fail the comparison, when a member has a default such as 1:
        // zeroing it would lose that default. The answer false just sends the caller to a slower
        // way of clearing.
        static constexpr unsigned char zero[sizeof(T)] = {};
        const T v{};
        return std::memcmp(&v, zero, sizeof(T)) == 0;
    }
}

// The bytes a table held when its clear was done, kept from its second clear on: an element
// that still holds them is empty, and the next clear leaves it as it is. A record of many
// texts (the Wyckoff orbits of a space group) costs far more to build than to compare, and a
// control file fills few of the entries. Sound because an empty element owns no storage (its
// texts are short and its vectors unallocated), so that its bytes are its whole state.
template <class A> struct Bytes_After_Clear {
    // One copy for each layout A, compared place by place with the same table, so an element is
    // measured against its own earlier bytes and not against those of a neighbour. That matters
    // for texts, whose bytes may depend on their address.
    static inline std::vector<unsigned char> bytes;
    // Tells the second clear from the first, while bytes is still empty in both.
    static inline bool cleared = false;
};

// Gives x the value of a newly made element, with plain members zero or at their defaults. Storage
// owned by the old value is released.
template <class Element> void rebuild(Element &x) {
    if constexpr (std::is_nothrow_default_constructible_v<Element>) {
        // Built anew in place: a record of many texts then needs no temporary, and an
        // empty text no assignment.
        std::destroy_at(&x);
        // Between the two calls x does not exist. This branch is taken just for types whose
        // construction cannot throw, so nothing can leave the function in that state.
        std::construct_at(&x);
    } else {
        // A constructor that may throw does so here while x is still whole, before the assignment
        // begins.
        x = Element{};
    }
}

// Chooses among four ways by what the layout offers and what the element is: flat containers are
// zeroed or filled, whole tables of plain zeros are wiped, other whole tables are rebuilt where
// their bytes differ from the kept copy, and parts of tables are rebuilt element by element. In
// each case entries and others keep their size, and the result is the empty element everywhere.
template <class A> void clear_entries() {
    using Element = std::remove_reference_t<decltype(A::at(0, 0))>;
    if constexpr (requires { A::whole(); }) {
        // The large flat tables are cleared every control file: pages nobody touches
        // stay untouched.
        auto &w = A::whole();
        // Covers the elements the container holds at this moment; its length does not change, so a
        // phase-parameter table keeps its patterns as zeros.
        if (zero_representation<Element>())
            lkrn_runtime::zero_bytes(w.data(), w.size() * sizeof(Element));
        else
            std::fill(w.begin(), w.end(), Element{});
        return;
    }
    if constexpr (requires { A::table(); }) {
        // A layout over the whole table of plain values clears it in one pass.
        auto &whole = A::table();
        // Holds the promise made by table() at compile time: the byte count of the object equals
        // that of the elements reached through at(). Otherwise the wipe could overwrite something
        // that belongs to no entry.
        static_assert(sizeof(whole) == A::entries * A::others * sizeof(Element));
        if (zero_representation<Element>()) {
            // Not zero_bytes: a static table may lie in pages mapped from the program file.
            std::memset(static_cast<void *>(&whole), 0, sizeof(whole));
            return;
        }
    }
    // Reached by whole tables whose empty element is not all zero bytes, mostly records with
    // texts, vectors or defaults.
    if constexpr (requires { A::table(); }) {
        auto &whole = A::table();
        static_assert(sizeof(whole) == A::entries * A::others * sizeof(Element));
        const auto *base = reinterpret_cast<const unsigned char *>(&whole);
        auto &kept = Bytes_After_Clear<A>::bytes;
        // Three clears in a row show the course. The first rebuilds all elements and notes that it
        // ran; the second rebuilds all again and keeps the bytes; from the third on known is true
        // and elements that have not changed are left alone.
        const bool known = !kept.empty();
        // One comparison settles the frequent case in which nothing was written to the table since
        // the last clear.
        if (known && std::memcmp(base, kept.data(), sizeof(whole)) == 0)
            return;
        for (size_t o = 0; o < A::others; ++o)
            for (size_t e = 0; e < A::entries; ++e) {
                Element &x = A::at(e, o);
                // Byte distance of the element from the start of the table. It is taken from the
                // address, so the comparison does not depend on whether the layout runs over T[e]
                // or T[o][e].
                const auto at =
                    static_cast<size_t>(reinterpret_cast<const unsigned char *>(&x) - base);
                if (known && std::memcmp(&x, kept.data() + at, sizeof(Element)) == 0)
                    continue;
                // Any difference in the bytes leads here, even one in padding or in the unused
                // part of a text. That costs a rebuild but cannot leave a filled element behind.
                rebuild(x);
                // The rebuilt element may hold other bytes than before in places that carry no
                // value. Without renewing the copy, it would look changed at each later clear and
                // be rebuilt again.
                if (known)
                    std::memcpy(kept.data() + at, static_cast<const void *>(&x), sizeof(Element));
            }
        // A program that reads one control file clears once and keeps no copy.
        if (!known && std::exchange(Bytes_After_Clear<A>::cleared, true))
            kept.assign(base, base + sizeof(whole));
        return;
    }
    // For layouts that reach a part of their table, such as one field of a record. Here NREF_PH
    // can be emptied for all patterns while the other fields of the same records keep their
    // values.
    for (size_t o = 0; o < A::others; ++o)
        for (size_t e = 0; e < A::entries; ++e)
            rebuild(A::at(e, o));
}

// Writes the test values for code into all elements of entry e, overwriting the run's data there.
// Checking with holds_entry after a move, at the destination and with the same code, shows whether
// the entry arrived complete.
template <class A> void stamp_entry(size_t e, std::uint32_t code) {
    if constexpr (requires { A::hold(0); })
        A::hold(e);
    // One Stamper serves the whole entry, so the count of draws runs on from one o to the next and
    // swapped rows do not pass as equal.
    Stamper s{true, code};
    for (size_t o = 0; o < A::others; ++o)
        visit(s, A::at(e, o));
}
// Repeats the walk of stamp_entry, with the same order of o and the same draws, and compares
// instead of writing.
template <class A> bool holds_entry(size_t e, std::uint32_t code) {
    // Needed before at() may be used, since an entry can lie beyond the stored patterns. As a
    // result this check can enlarge the phase-parameter tables.
    if constexpr (requires { A::hold(0); })
        A::hold(e);
    Stamper s{false, code};
    // Stops at the first element with a difference. After a vector of the wrong length the draws
    // are out of step, and further comparisons would mean nothing.
    for (size_t o = 0; o < A::others && s.ok; ++o)
        visit(s, A::at(e, o));
    return s.ok;
}

// Turns the contents of a table into one string, so that two states can be compared by comparing
// strings. The table itself is not changed.
template <class A> std::string image_table() {
    std::string image;
    if constexpr (requires { A::whole(); }) {
        // The flat tables of plain values whole, as many elements as they hold.
        const auto &w = A::whole();
        Stamper s{false, 0};
        s.image = &image;
        // The length goes first, so a phase-parameter table that holds more patterns gives another
        // image even when the extra ones are zero.
        s.record(w.size());
        image.append(reinterpret_cast<const char *>(w.data()), w.size() * sizeof(w[0]));
    } else {
        // Neither the code nor put has an effect once image is set: the visits still draw their
        // values but record what the leaves hold. Texts and vectors go in by content rather than
        // by address, so equal contents give equal images.
        Stamper s{false, 0};
        s.image = &image;
        for (size_t o = 0; o < A::others; ++o)
            for (size_t e = 0; e < A::entries; ++e)
                visit(s, A::at(e, o));
    }
    return image;
}

// ---- Snapshots --------------------------------------------------------------

// Every element of the table in one vector, in the order of its entries.
template <class A> Table_Copy snapshot_table() {
    // A flat container is copied as it is, including its present length, which restore_table
    // needs.
    if constexpr (requires { A::whole(); }) {
        return std::make_shared<std::remove_cvref_t<decltype(A::whole())>>(A::whole());
    } else {
        using Element = std::remove_cvref_t<decltype(A::at(0, 0))>;
        // The elements are gathered one by one through at(), so the same code also serves layouts
        // that reach one field or leave out an entry. The copy owns its texts and vectors and does
        // not follow later changes of the table.
        auto copy = std::make_shared<std::vector<Element>>();
        copy->reserve(A::entries * A::others);
        // The order, o outside and e inside, is the one restore_table reads back; the copy stores
        // no indices.
        for (size_t o = 0; o < A::others; ++o)
            for (size_t e = 0; e < A::entries; ++e)
                copy->push_back(A::at(e, o));
        return copy;
    }
}
// Table_Copy does not tell the type of what it holds, and the casts below trust the caller: the
// copy has to come from snapshot_table of the same layout A.
template <class A> void restore_table(const Table_Copy &copy) {
    if constexpr (requires { A::held(0, 0); }) {
        // Patterns held since the copy stay held, as zeros, so that the four
        // tables keep one size.
        auto &table = A::whole();
        const auto &saved =
            *static_cast<const std::remove_reference_t<decltype(table)> *>(copy.get());
        // Taken before the assignment, which sets the length back to that of the copy. With 1
        // pattern saved and 3 held now, size covers 3 patterns; the assignment cuts the table to
        // 1, and the resize adds patterns 2 and 3 again as zeros.
        const size_t size = std::max(table.size(), saved.size());
        table = saved;
        table.resize(size);
    } else if constexpr (requires { A::whole(); }) {
        // These containers simply take over the saved contents and length.
        A::whole() = *static_cast<std::remove_reference_t<decltype(A::whole())> *>(copy.get());
    } else {
        using Element = std::remove_cvref_t<decltype(A::at(0, 0))>;
        const auto &v = *static_cast<const std::vector<Element> *>(copy.get());
        size_t k = 0;
        // k runs through the saved elements in step with the loops. For a table with 2 entries and
        // 3 others, the element e = 1, o = 2 is v[5], the last of six.
        for (size_t o = 0; o < A::others; ++o)
            for (size_t e = 0; e < A::entries; ++e)
                A::at(e, o) = v[k++];
    }
}

// ---- Registration helpers ---------------------------------------------------

// Tables whose reset gives every entry the empty element.
enum Reset { Own_Reset, Cleared };

// Builds the row for one table: the counts of its layout and the functions instantiated for it,
// through which callers work without knowing its type. The values are given by position, so they
// have to follow the order of the members of Model_Table.
template <class A>
constexpr Model_Table entry(std::string_view name, Table_Index ix, Move_Kind k, bool copied,
                            Reset reset) {
    using Element = std::remove_reference_t<decltype(A::at(0, 0))>;
    // After the counts comes the size of one entry in bytes, without the storage that texts or
    // vectors own elsewhere. The two flags that follow split copied by index: one is set for a
    // pattern row, the other for a phase or atom row, and a row has at most one of them set.
    return Model_Table{name,
                       ix,
                       k,
                       A::entries,
                       A::others,
                       sizeof(Element) * A::others,
                       ix == Table_Index::Pattern && copied,
                       ix != Table_Index::Pattern && copied,
                       reset == Cleared,
                       &move_entries<A>,
                       &clear_entries<A>,
                       &stamp_entry<A>,
                       &holds_entry<A>,
                       &snapshot_table<A>,
                       &restore_table<A>,
                       &image_table<A>};
}
// Own_Reset is the default, so a table that should start empty has to say Cleared. Otherwise
// Clear_Reset_Tables passes over it and its values stay until other code sets them.
template <class A> constexpr Model_Table phase(std::string_view name, Reset r = Own_Reset) {
    // Catches a layout with the wrong index. Int_Data_Type has the pattern outside and the phase
    // inside, so its phase row uses Inner; Outer would give the number of patterns here and stop
    // the compilation.
    static_assert(A::entries == t::Max_Phases);
    return entry<A>(name, Table_Index::Phase, Move_Kind::Per_Phase, true, r);
}
// Differs from phase() in the Move_Kind alone; layout test, copying and reset are the same.
template <class A> constexpr Model_Table phase_record(std::string_view name, Reset r = Own_Reset) {
    static_assert(A::entries == t::Max_Phases);
    return entry<A>(name, Table_Index::Phase, Move_Kind::Phase_Record, true, r);
}
// Atom rows stand in phase_list among the phase rows and are told apart by their index,
// Table_Index::Atom.
template <class A> constexpr Model_Table atom(std::string_view name, Reset r = Own_Reset) {
    static_assert(A::entries == t::Max_Atoms);
    return entry<A>(name, Table_Index::Atom, Move_Kind::Per_Atom, true, r);
}
// Copied with its pattern (true) or left to the new pattern's own settings.
template <class A>
constexpr Model_Table pattern(std::string_view name, bool copied = true, Reset r = Own_Reset) {
    // Copying and clearing are separate choices. Anm, for instance, is cleared by the reset but
    // not copied with its pattern.
    static_assert(A::entries == t::Max_Patterns);
    return entry<A>(name, Table_Index::Pattern, Move_Kind::Pattern_Slot, copied, r);
}

// Flat tables: getters, so that a member of a record can be a template argument.
auto &ppt_values() {
    return t::Phase_Param_Table.values;
}
auto &ppt_codes() {
    return t::Phase_Param_Table.codes;
}
// Like its neighbours it returns the live container, so a length changed by Hold_Phase_Patterns is
// seen at the next call.
auto &ppt_third() {
    return t::Phase_Param_Table.third;
}
auto &ppt_numbers() {
    return t::Phase_Param_Numbers;
}
auto &apt_values() {
    return t::Atom_Param_Table.values;
}
auto &apt_codes() {
    return t::Atom_Param_Table.codes;
}
auto &apt_numbers() {
    return t::Atom_Param_Table.param_numbers;
}
auto &apt_multipliers() {
    return t::Atom_Param_Multipliers;
}
auto &kv_values() {
    return t::Kvec_Param_Table.values;
}
auto &kv_codes() {
    return t::Kvec_Param_Table.codes;
}
auto &kv_numbers() {
    return t::Kvec_Param_Table.param_numbers;
}
auto &pg_values() {
    return t::Pattern_Globals.values;
}
auto &pg_codes() {
    return t::Pattern_Globals.codes;
}
auto &pg_numbers() {
    return t::Pattern_Param_Numbers;
}
// The four agreement tables have the phase outside and the pattern inside, so phase_list uses them
// with Outer_Of and pattern_list with Inner_Of.
auto &agree_rbragg() {
    return rs::Phase_Agreement_Tables.R_Bragg;
}
auto &agree_chi2() {
    return rs::Phase_Agreement_Tables.Chi2_Sum;
}
auto &agree_iobs() {
    return rs::Phase_Agreement_Tables.Sum_Iobs;
}
auto &agree_rf() {
    return rs::Phase_Agreement_Tables.RF;
}
auto &npts() {
    return rd::Run_Dimensions.NPTS;
}

// These sizes describe the flat tables. In a phase-parameter table, slot s of phase f in pattern
// p, all from 0, lies at s + MS * (f + NP * p). The phase row reaches it with e = f and o = s + MS
// * p, the pattern row with e = p and o = s + MS * f.
constexpr size_t NP = t::Max_Phases, NA = t::Max_Atoms, NK = t::Max_Patterns;
constexpr size_t MS = t::Phase_Slots, AS = t::Atom_Slots, GS = t::Pattern_Slots;
// One phase's block in the vector tables: three values for each of its Max_Kvectors vectors.
constexpr size_t KV = t::Max_Kvectors * 3;

// A new field of these records has to be placed in the pattern copy below.
static_assert(sizeof(t::Phase_Pattern_Type) == 16 * 4);
// The list of special reflections is copied by assignment of the vector, so the copied pattern
// owns a separate list. A change of its type stops the compilation here, as a reminder to look at
// its row.
static_assert(std::is_same_v<decltype(refl::Phase_Pattern_Type::Special_Reflections),
                             std::vector<refl::Special_Reflection>>);

// clang-format off
const Model_Table phase_list[] = {
    // Phase header and its lines, the counts of the atoms first.
    phase_record<Outer<t::Phase_Header>>("Phase_Header", Cleared),
    phase<Outer<t::Phase_Slot_Count>>("Phase_Slot_Count"),
    phase<Outer<t::Phase_Mark>>("Phase_Mark", Cleared),
    phase_record<Outer<t::Phase_Commands>>("Phase_Commands", Cleared),
    phase<Outer<t::Layer_Axis>>("Layer_Axis"),
    phase<Outer<t::Layer_Reciprocal>>("Layer_Reciprocal"),
    phase<Outer<t::Cell_Transformation>>("Cell_Transformation"),
    phase<Outer<t::Extra_Lines_Mark>>("Extra_Lines_Mark", Cleared),
    // Records with parts of their own: symmetry, cells.
    phase_record<Outer<t::Phase_Symmetry>>("Phase_Symmetry", Cleared),
    phase_record<Outer<refl::Phase_Symmetry>>("lkrn_reflection_tables::Phase_Symmetry"),
    phase<Outer<t::Phase_Cell_Type>>("Phase_Cell_Type", Cleared),
    // Symmetry, vectors and structure-factor marks.
    phase<Outer<t::Nfact>>("Nfact", Cleared),
    phase<Outer<t::Afact>>("Afact", Cleared),
    phase<Outer<t::No_Refined_Atom_Params>>("No_Refined_Atom_Params", Cleared),
    phase_record<Outer<t::Propagation_Vectors>>("Propagation_Vectors", Cleared),
    phase_record<Outer<t::Minus_K_Equivalent>>("Minus_K_Equivalent", Cleared),
    phase<Outer<t::Magnetic_Matrices>>("Magnetic_Matrices", Cleared),
    phase<Outer<t::Time_Reversal_Symbols>>("Time_Reversal_Symbols"),
    phase<Inner<t::Phase_Preparation_Marks>>("Phase_Preparation_Marks", Cleared),
    phase<Outer<t::Chiral_Fraction_Switch>>("Chiral_Fraction_Switch", Cleared),
    phase<Outer<t::Time_Reversal_Flag>>("Time_Reversal_Flag", Cleared),
    phase_record<Outer<t::Structural_Wave_Flag>>("Structural_Wave_Flag", Cleared),
    phase_record<Outer<t::Magnetic_Wave_Flag>>("Magnetic_Wave_Flag", Cleared),
    phase<Strided<kv_values, KV, NP, 1>>("Kvec_Param_Table.values", Cleared),
    phase<Strided<kv_codes, KV, NP, 1>>("Kvec_Param_Table.codes", Cleared),
    phase<Strided<kv_numbers, KV, NP, 1>>("Kvec_Param_Table.param_numbers", Cleared),
    // Per-atom tables.
    atom<Outer<t::Mag>>("Mag", Cleared),
    atom<Outer<t::Vek>>("Vek", Cleared),
    atom<Outer<t::In>>("In", Cleared),
    atom<Outer<t::Fin>>("Fin", Cleared),
    atom<Outer<t::N_t>>("N_t", Cleared),
    atom<Outer<pst::Mult>>("lkrn_phase_setup_tables::Mult"),
    atom<Outer<t::DEG>>("DEG", Cleared),
    atom<Outer<t::KIND>>("KIND", Cleared),
    atom<Outer<t::Rigid_Role>>("Rigid_Role", Cleared),
    atom<Outer<rs::Rigid_Angle_Flag>>("Rigid_Angle_Flag"),
    atom<Outer<rs::Displacement_Waves>>("Displacement_Waves"),
    atom<Outer<t::Dep>>("Dep"),
    atom<Outer<t::Dvek>>("Dvek"),
    // Vectors in use and symmetry-mode counts of the atom blocks.
    phase<Outer<t::Kvec_In_Use>>("Kvec_In_Use"),
    phase<Outer<t::Kvec_Component_In_Use>>("Kvec_Component_In_Use"),
    phase<Outer<t::N_vector_modes>>("N_vector_modes"),
    phase<Outer<t::N_Amplitudes>>("N_Amplitudes"),
    phase_record<Outer<t::Mode_Selection>>("Mode_Selection"),
    // Per phase and pattern, and the smaller per-phase tables.
    phase<Outer<t::Phase_Pattern>>("Phase_Pattern", Cleared),
    phase_record<Outer<refl::Phase_Pattern>>("lkrn_reflection_tables::Phase_Pattern"),
    phase<Outer<refl::Refl_File_Name>>("Refl_File_Name", Cleared),
    phase<Outer<t::Phase_Own_Zero>>("Phase_Own_Zero"),
    phase<Outer<t::PO_Directions>>("PO_Directions", Cleared),
    phase<Inner<t::Int_Data_Type>>("Int_Data_Type", Cleared),
    phase<Inner<t::Nref_Int>>("Nref_Int", Cleared),
    phase<Inner<t::Itypdata>>("Itypdata", Cleared),
    phase<Inner<t::Lambda_Int>>("Lambda_Int", Cleared),
    phase<Inner<t::N_Sigma>>("N_Sigma", Cleared),
    phase<Inner<t::Sigma_Scaling>>("Sigma_Scaling", Cleared),
    phase<Inner<t::Weight_Factor>>("Weight_Factor", Cleared),
    phase<Inner<t::Mean_Variance>>("Mean_Variance", Cleared),
    phase<Inner<t::Chi2_Intens>>("Chi2_Intens", Cleared),
    phase<Inner<t::Ipow>>("Ipow"),
    phase<Outer<t::R_Bragg>>("R_Bragg", Cleared),
    // Laue phases: flags, ordinals and unique counts of the set-up.
    phase<Outer<lkrn_laue_tables::Laue_Phase_Flag>>("Laue_Phase_Flag", Cleared),
    phase<Outer<lkrn_laue_tables::Laue_Ordinal>>("Laue_Ordinal", Cleared),
    phase<Outer<lkrn_laue_tables::NUNIQ_LAUE>>("NUNIQ_LAUE", Cleared),
    phase<Outer_Of<agree_rbragg>>("Phase_Agreement_Tables.R_Bragg"),
    phase<Outer_Of<agree_chi2>>("Phase_Agreement_Tables.Chi2_Sum"),
    phase<Outer_Of<agree_iobs>>("Phase_Agreement_Tables.Sum_Iobs"),
    phase<Outer_Of<agree_rf>>("Phase_Agreement_Tables.RF"),
    phase<Outer<pst::First_Site_Occupancy>>("First_Site_Occupancy"),
    phase<Outer<pst::ATZ_Computed>>("ATZ_Computed"),
    phase<Outer<t::Phase_Cell>>("Phase_Cell", Cleared),
    phase<Outer<rs::Phase_Volume_Table>>("Phase_Volume_Table"),
    phase<Outer<rs::Phase_Cell_Sigma>>("Phase_Cell_Sigma"),
    phase<Outer<t::Phase_Cell_Volume>>("Phase_Cell_Volume", Cleared),
    phase<Outer<t::UB_Matrix>>("UB_Matrix"),
    phase<Outer<t::UB_Given>>("UB_Given"),
    phase<Outer<t::Microstrain_Axis>>("Microstrain_Axis", Cleared),
    phase<Outer<t::Platelet_Needle_Vector>>("Platelet_Needle_Vector", Cleared),
    phase<Outer<t::Shift_Axis>>("Shift_Axis", Cleared),
    phase<Outer<t::Ishif>>("Ishif", Cleared),
    phase<Outer<t::Shift_Conditions>>("Shift_Conditions", Cleared),
    phase<Outer<t::Shift_Null_Conditions>>("Shift_Null_Conditions", Cleared),
    phase<Outer<t::Size_Conditions>>("Size_Conditions", Cleared),
    phase<Outer<t::Size_Null_Conditions>>("Size_Null_Conditions", Cleared),
    phase<Outer<t::XLambda_Values>>("XLambda_Values", Cleared),
    phase<Outer<t::XLambda_Codes>>("XLambda_Codes", Cleared),
    phase<Outer<t::Cell_Constraint_Flag>>("Cell_Constraint_Flag", Cleared),
    phase<Outer<pst::Saved_Cell_Limits>>("Saved_Cell_Limits"),
    phase<Outer<pst::Npar_Phase>>("Npar_Phase"),
    phase<Outer<t::Reduced_Ops_Flag>>("Reduced_Ops_Flag", Cleared),
    phase<Outer<rs::Max_Amplitude_Given>>("Max_Amplitude_Given"),
    phase<Outer<rs::Max_Amplitude>>("Max_Amplitude"),
    atom<Outer<t::Spc>>("Spc", Cleared),
    atom<Outer<pst::Covalent_Radius>>("Covalent_Radius"),
    // Restraints, parameters and texts.
    phase_record<Outer<t::Soft_Restraint_Table>>("Soft_Restraint_Table"),
    phase_record<Outer<lkrn_restraint_sums::Phase_Restraint_Sums>>("Phase_Restraint_Sums", Cleared),
    atom<Inner<t::Species_Index>>("Species_Index", Cleared),
    atom<Strided<apt_values, 1, NA, AS>>("Atom_Param_Table.values", Cleared),
    atom<Strided<apt_numbers, 1, NA, AS>>("Atom_Param_Table.param_numbers", Cleared),
    atom<Strided<apt_codes, 1, NA, AS>>("Atom_Param_Table.codes", Cleared),
    atom<Strided<apt_multipliers, 1, NA, AS>>("Atom_Param_Multipliers", Cleared),
    phase<Held_Strided<ppt_values, MS, NP, NK>>("Phase_Param_Table.values"),
    phase<Held_Strided<ppt_codes, MS, NP, NK>>("Phase_Param_Table.codes"),
    phase<Held_Strided<ppt_third, MS, NP, NK>>("Phase_Param_Table.third"),
    phase<Held_Strided<ppt_numbers, MS, NP, NK>>("Phase_Param_Numbers", Cleared),
    phase_record<Outer<t::Special_Reflections>>("Special_Reflections"),
    phase_record<Outer<t::Amplitude_Names>>("Amplitude_Names"),
    phase<Outer<t::Cell_Info>>("Cell_Info", Cleared),
    // Atom texts last.
    atom<Outer<t::Atom>>("Atom", Cleared),
    atom<Outer<t::Typ>>("Typ", Cleared),
    atom<Outer<t::Atom_Comment>>("Atom_Comment", Cleared),
};

// Several tables stand in both lists with different layouts, because a phase operation and a
// pattern operation cut them along different indices. Marking one of the two rows Cleared is
// enough where that row covers the whole table: Phase_Cell is emptied through its phase row.
// NREF_PH is the opposite case, cleared by its pattern row while the phase row of the full record
// is not. The copied flag is chosen for each row separately.
const Model_Table pattern_list[] = {
    // File names.
    pattern<Outer<g::Irf_File_Name>>("Irf_File_Name", true, Cleared),
    pattern<Outer_After_First<g::Run_File_Names>>("Run_File_Names"),
    pattern<Outer<g::Data_File_Extension>>("Data_File_Extension"),
    pattern<Outer<t::Spr_File_Name>>("Spr_File_Name", true, Cleared),
    // Control items of the job, output, range, background and wavelength lines.
    pattern<Outer<t::Job>>("Job"),
    pattern<Outer<t::Npr>>("Npr"),
    pattern<Outer<t::Nba>>("Nba", true, Cleared),
    pattern<Outer<t::Nex>>("Nex", true, Cleared),
    pattern<Outer<t::Nsc>>("Nsc", true, Cleared),
    pattern<Outer<t::Nor>>("Nor", true, Cleared),
    pattern<Outer<t::Iwg>>("Iwg", true, Cleared),
    pattern<Outer<t::Ilo>>("Ilo", true, Cleared),
    pattern<Outer<t::Res>>("Res", true, Cleared),
    pattern<Outer<t::Ste>>("Ste", true, Cleared),
    pattern<Outer<t::Uni>>("Uni", true, Cleared),
    pattern<Outer<t::Cor>>("Cor", true, Cleared),
    pattern<Outer<t::Anm>>("Anm", false, Cleared),
    pattern<Outer<t::Job_Ilo_Flag>>("Job_Ilo_Flag", true, Cleared),
    pattern<Outer<g::Integrated_Intensity_Pattern>>("Integrated_Intensity_Pattern", false, Cleared),
    pattern<Outer<t::Ipr>>("Ipr", true, Cleared),
    pattern<Outer<t::Ppl>>("Ppl", true, Cleared),
    pattern<Outer<t::Ioc>>("Ioc", true, Cleared),
    pattern<Outer<t::Ls1>>("Ls1", true, Cleared),
    pattern<Outer<t::Ls2>>("Ls2", true, Cleared),
    pattern<Outer<t::Ls2_As_Read>>("Ls2_As_Read", true, Cleared),
    pattern<Outer<t::Ls2_After_Read>>("Ls2_After_Read", true, Cleared),
    pattern<Outer<t::Ls3>>("Ls3", true, Cleared),
    pattern<Outer<t::Prf>>("Prf", true, Cleared),
    pattern<Outer<t::Ins>>("Ins", true, Cleared),
    pattern<Outer<t::Hkl>>("Hkl", true, Cleared),
    pattern<Outer<t::Fou>>("Fou", true, Cleared),
    pattern<Outer<t::Ana>>("Ana", true, Cleared),
    pattern<Outer<t::Thmin>>("Thmin"),
    pattern<Outer<t::Step>>("Step"),
    pattern<Outer<t::Thmax>>("Thmax"),
    pattern<Outer<t::PSD>>("PSD", true, Cleared),
    pattern<Outer<t::Sent0>>("Sent0", true, Cleared),
    pattern<Outer<t::Lambda>>("Lambda", true, Cleared),
    pattern<Outer<t::Lambda_Weight>>("Lambda_Weight", true, Cleared),
    pattern<Outer<t::MuR>>("MuR", true, Cleared),
    pattern<Outer<t::Bkpos>>("Bkpos"),
    pattern<Outer<t::Wdt>>("Wdt"),
    pattern<Outer<t::Cthm>>("Cthm"),
    pattern<Outer<t::AsyLim>>("AsyLim", true, Cleared),
    pattern<Outer<t::Rpolarz>>("Rpolarz", true, Cleared),
    pattern<Outer<t::Iabscor>>("Iabscor", true, Cleared),
    pattern<Outer<t::Second_Wavelength_Flag>>("Second_Wavelength_Flag", true, Cleared),
    pattern<Outer<t::Lambda_Doublet_Ratio>>("Lambda_Doublet_Ratio", true, Cleared),
    pattern<Outer<t::MORE>>("MORE", true, Cleared),
    pattern<Outer<t::Background_Sign>>("Background_Sign"),
    pattern<Outer<t::Background_Position>>("Background_Position", true, Cleared),
    pattern<Outer<t::Background_Refined>>("Background_Refined", true, Cleared),
    pattern<Outer<t::Excluded_Low>>("Excluded_Low", true, Cleared),
    pattern<Outer<t::Excluded_High>>("Excluded_High", true, Cleared),
    pattern<Outer<t::BKG_MODE>>("BKG_MODE", true, Cleared),
    pattern<Outer<t::COS2T_SHIFT>>("COS2T_SHIFT", true, Cleared),
    pattern<Outer<t::Lambda2_Widths>>("Lambda2_Widths", true, Cleared),
    pattern<Outer<t::BKG_POINTS>>("BKG_POINTS", true, Cleared),
    pattern<Outer<t::BKG_FILE_TRANSFORM>>("BKG_FILE_TRANSFORM", true, Cleared),
    pattern<Outer<t::VAR_FACTOR>>("VAR_FACTOR"),
    pattern<Outer<t::Bank_Two_Theta>>("Bank_Two_Theta", true, Cleared),
    pattern<Outer<t::Dtt1_Effective>>("Dtt1_Effective", true, Cleared),
    pattern<Outer<t::Dtt2_Effective>>("Dtt2_Effective", true, Cleared),
    pattern<Outer<t::Dtt1t_Effective>>("Dtt1t_Effective", true, Cleared),
    pattern<Outer<t::Dtt2t_Effective>>("Dtt2t_Effective", true, Cleared),
    pattern<Outer<t::Fourier_Window>>("Fourier_Window", true, Cleared),
    pattern<Outer<t::Background_Profile_Count>>("Background_Profile_Count", true, Cleared),
    pattern<Outer<t::Background_Profile_Codes>>("Background_Profile_Codes", true, Cleared),
    pattern<Outer<t::Vary_Fix_Lines>>("Vary_Fix_Lines", true, Cleared),
    pattern<Outer<t::Constant_Step>>("Constant_Step", true, Cleared),
    pattern<Outer<t::Numor>>("Numor", true, Cleared),
    pattern<Outer<t::Variance_Ratio>>("Variance_Ratio", true, Cleared),
    pattern<Outer<t::Sample_Temperature>>("Sample_Temperature", true, Cleared),
    pattern<Outer<t::Ymax_Observed>>("Ymax_Observed", true, Cleared),
    pattern<Outer<t::Anneal_Pattern_Factor>>("Anneal_Pattern_Factor"),
    pattern<Outer<t::Setup_Pattern_Marker>>("Setup_Pattern_Marker"),
    pattern<Outer<t::Plot_Range>>("Plot_Range", true, Cleared),
    pattern<Outer<t::Dfp>>("Dfp", true, Cleared),
    pattern<Outer<t::Dfpp>>("Dfpp", true, Cleared),
    pattern<Outer<t::Form_Factor_Tables>>("Form_Factor_Tables", true, Cleared),
    pattern<Outer<refl::Pattern_Working>>("Pattern_Working"),
    pattern<Outer<rz::Irf_Parameters>>("Irf_Parameters", false),
    // Where a pattern's section of its resolution file ended: a position of this run's reading.
    pattern<Outer<rz::Irf_Section_End>>("Irf_Section_End", false),
    // The .int files of a pattern: read again by every run.
    pattern<Outer<lkrn_integrated_tables::Int_File>>("Int_File", true, Cleared),
    pattern<Outer<lkrn_integrated_tables::Hist_Lambda>>("Hist_Lambda", true, Cleared),
    pattern<Outer<lkrn_integrated_tables::Hist_Points>>("Hist_Points", true, Cleared),
    pattern<Outer<lkrn_laue_tables::Laue_Files_Read>>("Laue_Files_Read", false, Cleared),
    pattern<Outer<rz::U_inst>>("U_inst"),
    pattern<Outer<rz::V_inst>>("V_inst"),
    pattern<Outer<rz::W_inst>>("W_inst"),
    pattern<Outer<rz::X_inst>>("X_inst"),
    pattern<Outer<rz::Y_inst>>("Y_inst"),
    pattern<Outer<rz::Z_inst>>("Z_inst"),
    pattern<Outer<rz::Irf_Table>>("Irf_Table"),
    pattern<Outer<rz::Irf_Given>>("Irf_Given"),
    pattern<Outer<sutab::Xray_Pattern>>("Xray_Pattern"),
    pattern<Outer<sutab::Background_File>>("Background_File"),
    pattern<Outer<sutab::Corr_Form>>("Corr_Form"),
    pattern<Outer<sutab::Anomalous_Index>>("Anomalous_Index"),
    pattern<Outer<pst::Calculation_Mode>>("Calculation_Mode"),
    pattern<Outer<cstate::Bkg_Recalc>>("Bkg_Recalc"),
    pattern<Outer<cstate::Debye_Bkg>>("Debye_Bkg"),
    pattern<Outer<cstate::Points_Used>>("Points_Used"),
    pattern<Outer<cstate::Points_Bragg>>("Points_Bragg"),
    pattern<Outer<cstate::Weighted_Residual_Sum>>("Weighted_Residual_Sum"),
    pattern<Outer<rs::Fit_Method_Label>>("Fit_Method_Label"),
    pattern<Outer<er::Excluded_Margin>>("Excluded_Margin"),
    pattern<Outer<er::Sav_Range>>("Sav_Range"),
    // The single-crystal and Laue set items stay with the new pattern's own.
    pattern<Outer<t::Laue_Sets>>("Laue_Sets", false),
    pattern<Outer<t::SinTL_Step>>("SinTL_Step", false),
    pattern<Outer<t::Lambda_min>>("Lambda_min", false),
    pattern<Outer<t::Lambda_max>>("Lambda_max", false),
    pattern<Outer<t::Lambda_norm>>("Lambda_norm", false),
    pattern<Outer<t::Flux_Histogram_File>>("Flux_Histogram_File", false),
    pattern<Outer<t::Multiphase_Flag>>("Multiphase_Flag", false),
    pattern<Outer<t::Intensity_File_Names>>("Intensity_File_Names", false),
    pattern<Outer<rs::Inc_Spect>>("Inc_Spect", false),
    pattern<Outer<rs::Abs_Model>>("Abs_Model", false),
    pattern<Outer<rs::Det_Eff>>("Det_Eff", false),
    pattern<Outer<rs::Hist_Wavelength>>("Hist_Wavelength"),
    // Per phase and pattern; the per-phase settings of integrated intensities
    // and the phase's own shift and limits stay with the new pattern's own.
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Contr>>("Phase_Pattern.Contr"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Irf>>("Phase_Pattern.Irf"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Npr>>("Phase_Pattern.Npr"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Jtyp>>("Phase_Pattern.Jtyp"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Nsp_Ref>>("Phase_Pattern.Nsp_Ref"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Ph_Shift>>("Phase_Pattern.Ph_Shift", false),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Pr1>>("Phase_Pattern.Pr1"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Pr2>>("Phase_Pattern.Pr2"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Pr3>>("Phase_Pattern.Pr3"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Brind>>("Phase_Pattern.Brind"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Rmua>>("Phase_Pattern.Rmua"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Rmub>>("Phase_Pattern.Rmub"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Rmuc>>("Phase_Pattern.Rmuc"),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::Num_ScaleFact>>("Phase_Pattern.Num_ScaleFact", false),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::naxes>>("Phase_Pattern.naxes", false),
    pattern<Inner_Field<t::Phase_Pattern, &t::Phase_Pattern_Type::N_Int_steps>>("Phase_Pattern.N_Int_steps", false),
    pattern<Inner_Field<refl::Phase_Pattern, &refl::Phase_Pattern_Type::Irf>>("lkrn_reflection_tables::Phase_Pattern.Irf"),
    pattern<Inner_Field<refl::Phase_Pattern, &refl::Phase_Pattern_Type::Npr>>("lkrn_reflection_tables::Phase_Pattern.Npr"),
    // Counted only for the phases a pattern holds: the others keep none from a run before.
    pattern<Inner_Field<refl::Phase_Pattern, &refl::Phase_Pattern_Type::NREF_PH>>("lkrn_reflection_tables::Phase_Pattern.NREF_PH", true, Cleared),
    pattern<Inner_Field<refl::Phase_Pattern, &refl::Phase_Pattern_Type::Dmin_User>>("lkrn_reflection_tables::Phase_Pattern.Dmin_User", false),
    pattern<Inner_Field<refl::Phase_Pattern, &refl::Phase_Pattern_Type::Rmua>>("lkrn_reflection_tables::Phase_Pattern.Rmua"),
    pattern<Inner_Field<refl::Phase_Pattern, &refl::Phase_Pattern_Type::Special_Reflections>>("lkrn_reflection_tables::Phase_Pattern.Special_Reflections"),
    pattern<Field_Entries<t::Phase_Commands, &t::Phase_Commands_Type::File_Hkl>>("Phase_Commands.File_Hkl"),
    pattern<Inner<t::Phase_Own_Zero>>("Phase_Own_Zero"),
    pattern<Inner<t::PO_Directions>>("PO_Directions"),
    pattern<Outer<t::Int_Data_Type>>("Int_Data_Type", false),
    pattern<Outer<t::Nref_Int>>("Nref_Int", false),
    pattern<Outer<t::Itypdata>>("Itypdata", false),
    pattern<Outer<t::Lambda_Int>>("Lambda_Int", false),
    pattern<Outer<t::N_Sigma>>("N_Sigma", false),
    pattern<Outer<t::Sigma_Scaling>>("Sigma_Scaling", false),
    pattern<Outer<t::Weight_Factor>>("Weight_Factor", false),
    pattern<Outer<t::Mean_Variance>>("Mean_Variance", false),
    pattern<Outer<t::Chi2_Intens>>("Chi2_Intens", false),
    pattern<Outer<t::Ipow>>("Ipow", false),
    pattern<Inner<t::R_Bragg>>("R_Bragg"),
    pattern<Inner_Of<agree_rbragg>>("Phase_Agreement_Tables.R_Bragg", false),
    pattern<Inner_Of<agree_chi2>>("Phase_Agreement_Tables.Chi2_Sum", false),
    pattern<Inner_Of<agree_iobs>>("Phase_Agreement_Tables.Sum_Iobs", false),
    pattern<Inner_Of<agree_rf>>("Phase_Agreement_Tables.RF", false),
    pattern<Inner<t::Phase_Cell>>("Phase_Cell"),
    pattern<Inner<refl::Refl_File_Name>>("Refl_File_Name"),
    pattern<Inner<rs::Phase_Volume_Table>>("Phase_Volume_Table"),
    pattern<Inner<rs::Phase_Cell_Sigma>>("Phase_Cell_Sigma"),
    pattern<Inner<t::Phase_Cell_Volume>>("Phase_Cell_Volume"),
    pattern<Inner<t::XLambda_Values>>("XLambda_Values"),
    pattern<Inner<t::XLambda_Codes>>("XLambda_Codes"),
    pattern<Inner<t::Special_Reflections>>("Special_Reflections"),
    pattern<Outer<t::Species_Index>>("Species_Index"),
    // Parameter slots.
    pattern<Strided<pg_values, GS, NK, 1>>("Pattern_Globals.values", true, Cleared),
    pattern<Strided<pg_codes, GS, NK, 1>>("Pattern_Globals.codes", true, Cleared),
    pattern<Strided<pg_numbers, GS, NK, 1>>("Pattern_Param_Numbers", true, Cleared),
    pattern<Held_Strided<ppt_values, MS * NP, NK, 1>>("Phase_Param_Table.values"),
    pattern<Held_Strided<ppt_codes, MS * NP, NK, 1>>("Phase_Param_Table.codes"),
    pattern<Held_Strided<ppt_third, MS * NP, NK, 1>>("Phase_Param_Table.third"),
    pattern<Held_Strided<ppt_numbers, MS * NP, NK, 1>>("Phase_Param_Numbers"),
    // The refinement flags and the point counts last.
    pattern<Outer<t::Pattern_Flag>>("Pattern_Flag"),
    pattern<Outer<t::W_PAT>>("W_PAT"),
    pattern<Outer_Of<npts>>("NPTS"),
};
// clang-format on

} // namespace

// Gives a view of the static list, valid as long as the program runs. It includes the atom rows,
// and its order is that of Model_Snapshot::phase.
std::span<const Model_Table> Phase_Tables() {
    return phase_list;
}
std::span<const Model_Table> Pattern_Tables() {
    return pattern_list;
}

// Copies all rows of both lists, so a table registered twice is saved twice. Nothing may change
// the tables during the call, or its two copies would disagree and the later one would win in
// Restore_Tables.
Model_Snapshot Snapshot_Tables() {
    Model_Snapshot s;
    for (const auto &table : phase_list)
        s.phase.push_back(table.snapshot());
    for (const auto &table : pattern_list)
        s.pattern.push_back(table.snapshot());
    // The copies carry no names: element i of each vector belongs to row i of its list.
    return s;
}

// Brings back the registered tables and nothing else. Values without a row, such as the phase
// count Nph or the pattern count NPATT, have to be saved and restored by the caller if they are to
// match the tables again.
void Restore_Tables(const Model_Snapshot &s) {
    // The loop ends at the shorter of the two, so an empty snapshot changes nothing. Rows are
    // matched by position, and the copy in s stays intact for another restore.
    for (size_t i = 0; i < s.phase.size() && i < std::size(phase_list); ++i)
        phase_list[i].restore(s.phase[i]);
    // Follows the phase rows. A table in both lists is written a second time here with the same
    // saved contents.
    for (size_t i = 0; i < s.pattern.size() && i < std::size(pattern_list); ++i)
        pattern_list[i].restore(s.pattern[i]);
}

// Has to run before the defaults are set. Lambda shows why: this empties it for all patterns, and
// reset_pattern_items then gives pattern 1 its two wavelengths; in the reverse order they would be
// lost.
void Clear_Reset_Tables() {
    for (const auto &table : phase_list)
        if (table.cleared_by_reset)
            table.clear();
    // Rows marked Own_Reset, such as Job or Thmin, are passed over and keep the last run's values
    // until the reset functions that follow fill them.
    for (const auto &table : pattern_list)
        if (table.cleared_by_reset)
            table.clear();
}

} // namespace lkrn_table_registry
