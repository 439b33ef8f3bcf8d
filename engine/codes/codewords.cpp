// Decoding, composing and automatic numbering of the codewords.
#include "engine/codes/codewords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"

namespace lkrn_codewords {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_model_slots::Phase_Slot;

int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
int max_param() {
    return lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
}
std::size_t ix(int one_based) {
    return static_cast<std::size_t>(one_based - 1);
}

// VALX(n), or null when the array has no such row.
float *valx(int n) {
    auto &v = lkrn_work_arrays::Work_Arrays.VALX;
    if (n < 0 || static_cast<std::size_t>(n) >= v.size())
        return nullptr;
    return &v(static_cast<std::size_t>(n));
}

void report_out_of_range(float c) {
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 100;
    auto &m = st.message_lines;
    for (auto &l : m.lines)
        l.clear();
    m.lines[0] =
        lkrn_runtime::write_fmt("(a,f12.2)", {"                        Error in a code: ", c});
    m.lines[1] = lkrn_runtime::write_fmt(
        "(a,i4)", {"    The maximum number of parameters is: ", max_param()});
    m.line_count = 2;
}

int atom_offset(int phase) {
    int off = 0;
    for (int p = 1; p < phase; ++p)
        off += std::max(t::Phase_Header(p).Nat, 0);
    return off;
}
// Atoms of the phase that lie in the table.
int atom_count(int phase) {
    return std::clamp(t::Phase_Header(phase).Nat, 0,
                      std::max(t::Max_Atoms - atom_offset(phase), 0));
}
int kvec_count(int phase) {
    return std::clamp(t::Phase_Header(phase).Nvk, 0, t::Max_Kvectors);
}
// The phase's magnetic-domain set with the parameter numbers of its
// populations, or nulls.
struct Domains {
    t::Magnetic_Domain_Set_Type *set = nullptr;
    std::array<std::array<float, 2>, 24> *numbers = nullptr;
    explicit operator bool() const { return set != nullptr; }
};
Domains domain_set(int phase) {
    const int s = t::Phase_Commands(phase).Domain_Set_Slot;
    if (s < 1 || s > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return {};
    return {&t::Magnetic_Domain_Set[ix(s)], &t::Domain_Population_Numbers[ix(s)]};
}
int domain_count(const Domains &d) {
    return std::clamp(d.set->Num_Domains, 0, t::Max_Magnetic_Domains);
}
bool atoms_skipped(int phase) {
    const int j = std::abs(t::Phase_Header(phase).Jbt);
    return j == 2 || j == 3;
}

// Decoding first runs in check mode: the same walk with the same error rules,
// changing nothing, so that a rejected code leaves the model as it was.
bool Check_Only = false;
struct Check_Pass {
    Check_Pass() { Check_Only = true; }
    ~Check_Pass() { Check_Only = false; }
    Check_Pass(const Check_Pass &) = delete;
    Check_Pass &operator=(const Check_Pass &) = delete;
};

// One entry of the A3 rule: split the codeword (0 when zero_first), check the
// number, keep the largest, store number and multiplier, fill VALX. False when
// out of range.
template <class N>
bool decode_entry(float value, float &code, N &number, int &max_number, bool zero_first = false) {
    const float c_in = zero_first ? 0.0f : code;
    const Codeword_Parts c = Split_Codeword(c_in);
    if (c.n > max_param()) {
        report_out_of_range(c_in);
        return false;
    }
    max_number = std::max(max_number, c.n);
    if (Check_Only)
        return true;
    number = static_cast<N>(c.n);
    code = c.m;
    if (c.m > 0.0f)
        if (float *v = valx(c.n); v && std::fabs(*v) <= 1.0e-6f)
            *v = value;
    return true;
}

// The helix constraint on one atom: the dependent component follows the
// others and is fixed. Below a denominator of 1e-6 the component keeps its
// value, still fixed; an arc-cosine argument beyond +-1 is clamped.
void helix_constraint(int phase, int a) {
    auto &at = t::Atom_Param_Table;
    const int jbt = t::Phase_Header(phase).Jbt;
    auto V = [&](int k) { return at.value(a, k); };
    auto fix = [&](int k) {
        at.code(a, k) = 0.0f;
        at.param_number(a, k) = 0;
    };
    if (jbt == 1) {
        if (at.param_number(a, Atom_Slot::Rz) == 0)
            return;
        // The cell of pattern 1 (its slots hold the reciprocal metric).
        const auto &cell = t::Phase_Cell(phase)[0];
        const float ca = lkrn_math_general::cosd_sp(cell[3]);
        const float cb = lkrn_math_general::cosd_sp(cell[4]);
        const float cg = lkrn_math_general::cosd_sp(cell[5]);
        const float den = V(Atom_Slot::Rx) * cb + V(Atom_Slot::Rz) + V(Atom_Slot::Ry) * ca;
        const float num =
            V(Atom_Slot::Rx) * V(Atom_Slot::Ix) + V(Atom_Slot::Ry) * V(Atom_Slot::Iy) +
            (V(Atom_Slot::Rx) * V(Atom_Slot::Iy) + V(Atom_Slot::Ry) * V(Atom_Slot::Ix)) * cg +
            V(Atom_Slot::Rz) * (V(Atom_Slot::Ix) * cb + V(Atom_Slot::Iy) * ca);
        if (std::fabs(den) >= 1.0e-6f) {
            const float v11 = -num / den;
            if (std::isfinite(v11))
                at.value(a, Atom_Slot::Iz) = v11;
        }
        fix(Atom_Slot::Iz);
    } else if (jbt == -1) {
        if (at.param_number(a, Atom_Slot::RPhi) == 0)
            return;
        if (std::fabs(V(Atom_Slot::RThet) - V(Atom_Slot::IThet)) > 90.0f) {
            at.value(a, Atom_Slot::IPhi) = V(Atom_Slot::RPhi);
            at.value(a, Atom_Slot::IThet) = V(Atom_Slot::RThet) + 90.0f;
        } else {
            const float t8 = lkrn_math_general::tand_sp(V(Atom_Slot::RThet));
            const float t11 = lkrn_math_general::tand_sp(V(Atom_Slot::IThet));
            const float arg = -(1.0f / t8) * (1.0f / t11);
            if (t8 != 0.0f && t11 != 0.0f && std::isfinite(arg))
                at.value(a, Atom_Slot::IPhi) =
                    V(Atom_Slot::RPhi) + lkrn_math_general::acosd_sp(std::clamp(arg, -1.0f, 1.0f));
        }
        fix(Atom_Slot::IPhi);
    }
}

// Steps A5 and A6: the propagation vectors and the domain populations.
bool decode_phase_vectors_domains(int phase, int &max_number) {
    auto &kv = t::Kvec_Param_Table;
    const bool excluded = Phase_Excluded[ix(phase)];
    for (int j = 1; j <= kvec_count(phase); ++j)
        for (int c = 1; c <= 3; ++c)
            if (!decode_entry(kv.value(phase, j, c), kv.code(phase, j, c),
                              kv.param_number(phase, j, c), max_number, excluded))
                return false;
    const Domains d = domain_set(phase);
    if (!d || domain_count(d) < 1)
        return true;
    const int nd = domain_count(d);
    auto &code = d.set->Pop_Code;
    const int kinds = d.set->Chirality ? 2 : 1;
    if (!Check_Only && !d.set->Chirality)
        for (int i = 1; i <= nd; ++i)
            code[ix(i)][1] = 0.0f;
    for (int i = 1; i <= nd; ++i)
        for (int k = 1; k <= kinds; ++k) {
            // The last domain's chirality (with it) or population (without) is fixed.
            const bool zero = i == nd && k == kinds;
            if (!decode_entry(d.set->Pop[ix(i)][ix(k)], code[ix(i)][ix(k)],
                              (*d.numbers)[ix(i)][ix(k)], max_number, zero))
                return false;
        }
    return true;
}

// Step B for one pattern.
bool decode_pattern(int k, int &max_number) {
    auto &ph = t::Phase_Param_Table;
    auto &gl = t::Pattern_Globals;
    const bool refined = t::Pattern_Flag(k) != 0;
    for (int p = 1; p <= nph(); ++p) {
        const std::size_t base = t::Phase_Param_Table_Type::block(p, k);
        for (std::size_t s = 0; s < static_cast<std::size_t>(t::Phase_Slots); ++s)
            if (!decode_entry(ph.values[base + s], ph.codes[base + s],
                              t::Phase_Param_Numbers[base + s], max_number, !refined))
                return false;
    }
    const std::size_t base = t::Pattern_Globals_Type::block(k);
    for (std::size_t s = 0; s < static_cast<std::size_t>(t::Pattern_Slots); ++s)
        if (!decode_entry(gl.values[base + s], gl.codes[base + s],
                          t::Pattern_Param_Numbers[base + s], max_number, !refined))
            return false;
    return true;
}

// Steps P3, A and B; false when a codeword was out of range.
bool decode_walk(int &max_number) {
    for (int p = 1; p <= t::Max_Phases; ++p) {
        bool contributes = false;
        for (int k = 1; k <= npatt(); ++k)
            if (t::Phase_Pattern(p, k).Contr + t::Pattern_Flag(k) == 2)
                contributes = true;
        Phase_Excluded[ix(p)] = !contributes;
    }
    bool ok = true;
    for (int p = 1; p <= nph(); ++p) {
        if (!atoms_skipped(p))
            ok = Decode_Phase_Atom_Codes(p, atom_count(p), atom_offset(p), max_number,
                                         Phase_Excluded[ix(p)]) &&
                 ok;
        if (!decode_phase_vectors_domains(p, max_number))
            return false;
    }
    for (int k = 1; k <= npatt(); ++k)
        if (!decode_pattern(k, max_number))
            return false;
    return ok;
}

// The check pass, then the decoding when every code passed: a rejected code
// leaves the model composed.
bool decode_all(int &max_number) {
    {
        const Check_Pass check;
        int top = 0;
        if (!decode_walk(top))
            return false;
    }
    return decode_walk(max_number);
}

// The numbering walk: pattern globals of all patterns, then per phase its
// phase slots of all patterns, its vectors, its domain populations and its
// atoms. f(value, multiplier, number) with number an int or a real. Atoms of
// phases whose codewords are never decoded are left out: their codeword
// fields hold codewords, not multipliers.
template <class F> void walk_numbered(F &&f) {
    auto &gl = t::Pattern_Globals;
    const std::size_t globals = t::Pattern_Globals_Type::block(npatt() + 1);
    for (std::size_t i = 0; i < globals; ++i)
        f(gl.values[i], gl.codes[i], t::Pattern_Param_Numbers[i]);
    auto &ph = t::Phase_Param_Table;
    auto &kv = t::Kvec_Param_Table;
    auto &at = t::Atom_Param_Table;
    for (int p = 1; p <= nph(); ++p) {
        for (int k = 1; k <= npatt(); ++k) {
            const std::size_t base = t::Phase_Param_Table_Type::block(p, k);
            for (std::size_t s = base; s < base + t::Phase_Slots; ++s)
                f(ph.values[s], ph.codes[s], t::Phase_Param_Numbers[s]);
        }
        for (int j = 1; j <= kvec_count(p); ++j)
            for (int c = 1; c <= 3; ++c) {
                const std::size_t i = t::Kvec_Param_Table_Type::index(p, j, c);
                f(kv.values[i], kv.codes[i], kv.param_numbers[i]);
            }
        if (const Domains d = domain_set(p))
            for (int i = 1; i <= domain_count(d); ++i)
                for (std::size_t k = 0; k < 2; ++k)
                    f(d.set->Pop[ix(i)][k], d.set->Pop_Code[ix(i)][k], (*d.numbers)[ix(i)][k]);
        if (atoms_skipped(p))
            continue;
        const int off = atom_offset(p);
        for (int a = off + 1; a <= off + atom_count(p); ++a)
            for (int s = 1; s <= t::Atom_Slots; ++s) {
                const std::size_t i = t::Atom_Param_Table_Type::index(a, s);
                f(at.values[i], at.codes[i], at.param_numbers[i]);
            }
    }
}

// Every codeword of every table, decoded or not, with its number field.
template <class F> void walk_all_codewords(F &&f) {
    auto &gl = t::Pattern_Globals;
    const std::size_t globals = t::Pattern_Globals_Type::block(npatt() + 1);
    for (std::size_t i = 0; i < globals; ++i)
        f(gl.codes[i], t::Pattern_Param_Numbers[i]);
    auto &ph = t::Phase_Param_Table;
    auto &kv = t::Kvec_Param_Table;
    auto &at = t::Atom_Param_Table;
    for (int p = 1; p <= nph(); ++p) {
        for (int k = 1; k <= npatt(); ++k) {
            const std::size_t base = t::Phase_Param_Table_Type::block(p, k);
            for (std::size_t s = base; s < base + t::Phase_Slots; ++s)
                f(ph.codes[s], t::Phase_Param_Numbers[s]);
        }
        for (int j = 1; j <= kvec_count(p); ++j)
            for (int c = 1; c <= 3; ++c) {
                const std::size_t i = t::Kvec_Param_Table_Type::index(p, j, c);
                f(kv.codes[i], kv.param_numbers[i]);
            }
        if (const Domains d = domain_set(p))
            for (int i = 1; i <= domain_count(d); ++i)
                for (std::size_t k = 0; k < 2; ++k)
                    f(d.set->Pop_Code[ix(i)][k], (*d.numbers)[ix(i)][k]);
        const int off = atom_offset(p);
        for (int a = off + 1; a <= off + atom_count(p); ++a)
            for (int s = 1; s <= t::Atom_Slots; ++s) {
                const std::size_t i = t::Atom_Param_Table_Type::index(a, s);
                f(at.codes[i], at.param_numbers[i]);
            }
    }
}

template <class N> int as_int(N n) {
    if constexpr (std::is_same_v<N, int>)
        return n;
    else
        return static_cast<int>(n);
}

} // namespace

Codeword_Parts Split_Codeword(float c) {
    const float a = std::fabs(c);
    const float q = a / 10.0f;
    Codeword_Parts r;
    if (!(q < 2147483520.0f)) { // also NaN
        r.n = Out_Of_Range_Number;
        r.m = 0.0f;
        return r;
    }
    r.n = static_cast<int>(q);
    r.m = a - 10.0f * static_cast<float>(r.n);
    if (c < 0.0f)
        r.m = -r.m;
    return r;
}

float Join_Codeword(int n, float m) {
    const float c = 10.0f * static_cast<float>(n) + std::fabs(m);
    return m < 0.0f ? -c : c;
}

bool Decode_Phase_Atom_Codes(int phase, int atom_count, int atom_offset, int &max_number,
                             bool excluded) {
    if (phase < 1 || phase > t::Max_Phases || atoms_skipped(phase))
        return true;
    auto &at = t::Atom_Param_Table;
    const int jbt = t::Phase_Header(phase).Jbt;
    const bool helix = t::Phase_Header(phase).Hel == 1 && !Check_Only;
    int unused_level = 0;
    int &level = Check_Only ? unused_level : Atom_Extras_Level[ix(phase)];
    level = 0;
    const int last = std::min(atom_offset + atom_count, t::Max_Atoms);
    for (int a = atom_offset + 1; a <= last; ++a) {
        const int nt = t::N_t(a);
        if (nt == 2 || nt == 3)
            level = std::max(level, 1);
        if (nt == 4 || nt == 5)
            level = std::max(level, 3);
        for (int k = 1; k <= t::Atom_Slots; ++k) {
            const std::size_t i = t::Atom_Param_Table_Type::index(a, k);
            if (!decode_entry(at.values[i], at.codes[i], at.param_numbers[i], max_number, excluded))
                return false;
            if (std::fabs(at.values[i]) >= 1.0e-9f && k >= 9 && k <= 11 && jbt != 4)
                level = std::max(level, 2);
        }
        if (helix)
            helix_constraint(phase, a);
    }
    if (std::abs(jbt) == 4)
        level = std::max(level, 1);
    return true;
}

void Decode_Codewords_Max(int &max_number) {
    max_number = 0;
    decode_all(max_number);
}

void Max_Codeword_Number(int &max_number) {
    // The number of a codeword grows with its magnitude, so the largest
    // magnitude gives the largest number. Magnitudes compare as the integers
    // of their bits (a NaN above infinity, as its number is the largest), which
    // spares a division for each of the millions of codewords of a large file.
    std::uint32_t top = 0;
    walk_all_codewords([&](float c, auto &) {
        std::uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        top = std::max(top, bits & 0x7fffffffu);
    });
    float a;
    std::memcpy(&a, &top, sizeof a);
    max_number = top == 0 ? 0 : Split_Codeword(a).n;
}

bool Number_Auto_Codes(int M) {
    M = std::max(M, 0);
    auto &N_Refined = lkrn_run_globals::Refined_Parameter_Count;
    // 1. Holes: numbers up to M that nothing uses.
    std::vector<int> count(static_cast<std::size_t>(M) + 1, 0);
    walk_numbered([&](float, float, auto &n) {
        const int q = as_int(n);
        if (q >= 1 && q <= M)
            ++count[static_cast<std::size_t>(q)];
    });
    std::vector<int> holes;
    for (int q = 1; q <= M; ++q)
        if (count[static_cast<std::size_t>(q)] == 0)
            holes.push_back(q);
    const int used = M - static_cast<int>(holes.size());
    // 2. New numbers for refined entries without one; counted first, so that a
    // number above MaxPARAM is refused before any entry changes.
    {
        std::size_t hole = 0;
        int next = M + 1;
        bool overflow = false;
        walk_numbered([&](float, float m, auto &n) {
            if (overflow || std::fabs(m) <= 0.001f || as_int(n) != 0)
                return;
            const int num = hole < holes.size() ? holes[hole++] : next++;
            if (num > max_param()) {
                if (std::fabs(m) > 1.001f)
                    m = m < 0.0f ? -(std::fabs(m) - 1.0f) : std::fabs(m) - 1.0f;
                report_out_of_range(Join_Codeword(num, m));
                overflow = true;
            }
        });
        if (overflow)
            return false;
    }
    std::size_t next_hole = 0;
    int next_new = M + 1, newly = 0, beyond = 0;
    walk_numbered([&](float value, float &m, auto &n) {
        if (std::fabs(m) <= 0.001f || as_int(n) != 0)
            return;
        if (std::fabs(m) > 1.001f)
            m = m < 0.0f ? -(std::fabs(m) - 1.0f) : std::fabs(m) - 1.0f;
        const int num = next_hole < holes.size() ? holes[next_hole] : next_new;
        if (next_hole < holes.size()) {
            ++next_hole;
            ++count[static_cast<std::size_t>(num)];
        } else {
            ++next_new;
            ++beyond;
        }
        n = static_cast<std::remove_reference_t<decltype(n)>>(num);
        if (float *v = valx(num))
            *v = value;
        ++newly;
    });
    // 3. The count, and the numbers above it moved down into the holes left.
    if (next_hole == holes.size()) {
        N_Refined = M + beyond;
        return true;
    }
    N_Refined = used + newly;
    if (N_Refined >= M)
        return true;
    std::vector<int> move_to(static_cast<std::size_t>(M) + 1, 0);
    bool any = false;
    for (int q = M; q > N_Refined && next_hole < holes.size(); --q)
        if (count[static_cast<std::size_t>(q)] > 0) {
            move_to[static_cast<std::size_t>(q)] = holes[next_hole++];
            any = true;
        }
    if (!any)
        return true;
    walk_numbered([&](float value, float m, auto &n) {
        const int q = as_int(n);
        if (q < 1 || q > M || move_to[static_cast<std::size_t>(q)] == 0)
            return;
        const int h = move_to[static_cast<std::size_t>(q)];
        n = static_cast<std::remove_reference_t<decltype(n)>>(h);
        if (m > 0.0f)
            if (float *v = valx(h))
                *v = value;
    });
    return true;
}

namespace {

// Profile matching leaves numbers unused that the file gave: the codes of the
// atom lines a phase keeps, and the scale the set-up fixes for Jbt = +-2.
bool profile_matching_phase() {
    for (int p = 1; p <= nph(); ++p)
        if (atoms_skipped(p))
            return true;
    return false;
}

} // namespace

void Decode_Codewords() {
    auto &N_Refined = lkrn_run_globals::Refined_Parameter_Count;
    bool &Aut = t::Aut;
    const bool close_holes = profile_matching_phase();
    // Step P.
    const bool nothing_automatic = !Aut && N_Refined == 0;
    int refined = 0;
    for (int k = 1; k <= npatt(); ++k)
        refined += t::Pattern_Flag(k);
    const bool aut_held = Aut;
    if (refined < npatt())
        Aut = true;
    // Steps A and B; a rejected code leaves the model composed.
    int M = 0;
    if (!decode_all(M)) {
        Aut = aut_held;
        return;
    }
    // Step C.
    Codes_Decoded = true;
    // They are closed up as for an excluded pattern, Aut kept as read: the
    // written file then has those codes 0 and the other numbers closed up.
    if ((Aut || close_holes) && !Number_Auto_Codes(M)) {
        // No number fits: back to the codewords, multipliers of unnumbered
        // entries kept.
        walk_numbered([](float, float &code, auto &n) { code = Join_Codeword(as_int(n), code); });
        Codes_Decoded = false;
        Aut = aut_held;
        return;
    }
    Maximum_Lcode = M;
    if (nothing_automatic) {
        N_Refined = 0;
        Aut = false;
    }
}

void Compose_Codewords() {
    const bool aut = t::Aut;
    auto compose = [aut](float &code, auto &n) {
        const int q = as_int(n);
        code = (q == 0 && !aut) ? 0.0f : Join_Codeword(q, code);
    };
    walk_all_codewords(compose);
    Codes_Decoded = false;
}

void Copy_Cell_Limits() {
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t listed =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(t::Nre, 0)), w.ILI.size());
    for (int p = 1; p <= npatt(); ++p) {
        if (t::Pattern_Flag(p) == 0)
            continue;
        for (int f = 1; f <= nph(); ++f)
            for (std::size_t m = 0; m < listed; ++m) {
                const int n = w.ILI(m);
                // Numbers outside the work arrays name no limits.
                if (n < 1 || n > max_param() || ix(n) >= w.VLIM1.size() || ix(n) >= w.VLIM2.size())
                    continue;
                const auto &saved = lkrn_phase_setup_tables::Saved_Cell_Limits(f);
                for (int i = 1; i <= 6; ++i)
                    if (t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(
                            f, Phase_Slot::Cell_A - 1 + i, p)] == n) {
                        w.VLIM1(ix(n)) = saved[2 * ix(i)];
                        w.VLIM2(ix(n)) = saved[2 * ix(i) + 1];
                    }
            }
    }
}

void Mark_Phases_Without_Codes() {
    auto &at = t::Atom_Param_Table;
    for (int p = 1; p <= nph(); ++p) {
        bool refined = false;
        const int off = atom_offset(p);
        for (int a = off + 1; a <= off + atom_count(p) && !refined; ++a)
            for (int k = 1; k <= t::Atom_Slots; ++k)
                if (at.param_number(a, k) != 0) {
                    refined = true;
                    break;
                }
        const int jbt = std::abs(t::Phase_Header(p).Jbt);
        if (!refined && (jbt == 4 || jbt == 6)) {
            const int last =
                std::min(t::Fixed_Phase_Slots + t::Phase_Header(p).Furth, t::Phase_Slots);
            for (int s = t::Fixed_Phase_Slots + 1; s <= last; ++s)
                if (t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(p, s, 1)] != 0) {
                    refined = true;
                    break;
                }
        }
        if (!refined)
            No_Atom_Derivatives[ix(p)] = true;
    }
}

std::set<int> Numbers_In_Use() {
    std::set<int> used;
    auto keep = [&](int n) {
        if (n > 0 && n != Out_Of_Range_Number)
            used.insert(n);
    };
    if (Codes_Decoded)
        walk_numbered([&](float, float, auto &n) { keep(as_int(n)); });
    else
        walk_all_codewords([&](float c, auto &) { keep(Split_Codeword(c).n); });
    return used;
}

} // namespace lkrn_codewords
