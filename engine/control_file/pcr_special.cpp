/*
 * Reads and writes three optional sections of a phase: further named parameters, special
 * reflections and propagation vectors with a possible chiral fraction. Further parameters occupy
 * the slots after the fixed ones, and special reflections the slots after those, shifted by the
 * reflections of earlier phases. The further parameters must therefore be read before the special
 * reflections, because they set the slot count the latter start from. The vectors have their own
 * table, while the chiral fraction goes into a phase slot in each pattern.
 */
#include "engine/control_file/pcr_special.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_special {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using lkrn_pcr_lines::Read_Data_Line;

// Converts a number counted from 1 into an index; n must be at least 1, as 0 would wrap to a huge
// index.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

// The result is always false, so a reader can record the message and leave in one statement.
bool fail(const std::string &text) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
    return false;
}

std::string phase_tag(int j) {
    return rt::write_fmt("(a,i3)", {" => Phase#", j});
}

// Special reflections of the phases before j in pattern p.
int reflections_before(int j, int p) {
    // A negative count adds nothing, so it cannot pull the slots of later phases back. For phase 1
    // the sum is 0.
    int s = 0;
    for (int q = 1; q < j; ++q)
        s += std::max(t::Phase_Pattern(q, p).Nsp_Ref, 0);
    return s;
}

// First slot of the special-reflection parameters of phase j in pattern p,
// less one.
int reflection_base(int j, int p) {
    // If phases 1 and 2 have 2 and 1 special reflections in this pattern, phase 3 starts 15 slots
    // beyond its own slot count. That count and Nsp_Ref of the earlier phases must be set before
    // this is called.
    return t::Phase_Slot_Count(j) + 5 * reflections_before(j, p);
}

// A doubled list holds the vectors as read in its first half.
int written_vectors(const t::Phase_Header_Type &h) {
    // Nvk = 6 with mark 'Y' gives 3, the number of vectors listed in the file. This holds only
    // once the list has been doubled.
    return h.Nvk_Mark == 'Y' ? h.Nvk / 2 : h.Nvk;
}

} // namespace

// Applies to Jbt 4 or -4 only; other phases return true and keep their slot count. Names are
// stored by phase but values and codes by pattern, so reading a further pattern replaces the
// names.
bool Read_Pcr_Further_Parameters(int j, int p) {
    const auto &h = t::Phase_Header(j);
    if (h.Furth == 0 || std::abs(h.Jbt) != 4)
        return true;
    const int room = t::Phase_Slots - t::Fixed_Phase_Slots;
    // The upper limit keeps the last slot used, Fixed_Phase_Slots + Furth, within Phase_Slots.
    if (h.Furth < 0 || h.Furth > room)
        return fail(rt::write_fmt("(a,a,i0,a,i0)", {phase_tag(j), ": Furth = ", h.Furth,
                                                    " further parameters, allowed 0 to ", room}));
    auto &names = t::Amplitude_Names(j);
    names.assign(static_cast<std::size_t>(h.Furth), std::string(14, ' '));
    std::string line;
    for (int i = 1; i <= h.Furth; ++i) {
        const int s = t::Fixed_Phase_Slots + i;
        std::string name;
        // A word of the 14 characters the names are kept and written in, so that a name
        // that the editor takes or that a file was written with reads back whole.
        if (!Read_Data_Line(
                line, "eff",
                {name, t::Phase_Param_Table.value(j, s, p), t::Phase_Param_Table.code(j, s, p)}))
            return false;
        names[ix(i)] = lkrn_text::fit(name, 14);
    }
    // Set once all lines are in; reflection_base starts from this count.
    t::Phase_Slot_Count(j) = t::Fixed_Phase_Slots + h.Furth;
    return true;
}

bool Read_Pcr_Special_Reflections(int j, int p) {
    const int n = t::Phase_Pattern(j, p).Nsp_Ref;
    if (n == 0)
        return true;
    const int base = reflection_base(j, p);
    // Five slots per reflection, all inside the phase's slots.
    if (n < 0 || base + 5 * n > t::Phase_Slots)
        return fail(
            rt::write_fmt("(a,a,i3,a,i0,a,i0,a)", {phase_tag(j), " pattern#", p, ": Nsp_Ref = ", n,
                                                   " special reflections do not fit the ",
                                                   t::Phase_Slots, " phase parameters"}));
    auto &list = t::Special_Reflections(j, p);
    list.assign(static_cast<std::size_t>(n), t::Special_Reflection_Entry{});
    std::string line;
    for (int r = 1; r <= n; ++r) {
        auto &e = list[ix(r)];
        // Reflection r owns slots s + 1 to s + 5. With base = 30, reflection 2 has s = 35 and
        // slots 36 to 40.
        const int s = base + 5 * (r - 1);
        // Both lambdas return references, so the line is read straight into the tables, with each
        // value followed by its code.
        auto v = [&](int m) -> float & { return t::Phase_Param_Table.value(j, s + m, p); };
        auto c = [&](int m) -> float & { return t::Phase_Param_Table.code(j, s + m, p); };
        if (!Read_Data_Line(line, "iiiiffffffffff",
                            {e[0], e[1], e[2], e[3], v(1), c(1), v(2), c(2), v(3), c(3), v(4), c(4),
                             v(5), c(5)}))
            return false;
    }
    return true;
}

// Reads a line of components and a line of codes for each vector. For magnetic phases (Jbt 1 or
// -1) it then settles whether a chiral fraction follows, which needs the lattice letter of the
// phase's symmetry to be set already.
bool Read_Pcr_Propagation_Vectors(int j) {
    auto &h = t::Phase_Header(j);
    if (h.Nvk == 0)
        return true;
    // A list given negative is doubled after the reading.
    const int room = h.Nvk_Mark == 'Y' ? t::Max_Kvectors / 2 : t::Max_Kvectors;
    // Nvk has to be positive here even for a list given negative: mark 'Y' remembers the sign, and
    // the message puts it back.
    if (h.Nvk < 0 || h.Nvk > room)
        return fail(rt::write_fmt("(a,a,i0,a,i0,a)",
                                  {phase_tag(j), ": ", h.Nvk_Mark == 'Y' ? -h.Nvk : h.Nvk,
                                   " propagation vectors given, at most ", room,
                                   h.Nvk_Mark == 'Y' ? " with Nvk negative" : ""}));
    auto &kv = t::Kvec_Param_Table;
    std::string line;
    for (int k = 1; k <= h.Nvk; ++k) {
        if (!Read_Data_Line(line, "fff", {kv.value(j, k, 1), kv.value(j, k, 2), kv.value(j, k, 3)}))
            return false;
        if (!Read_Data_Line(line, "fff", {kv.code(j, k, 1), kv.code(j, k, 2), kv.code(j, k, 3)}))
            return false;
    }
    const bool magnetic = std::abs(h.Jbt) == 1;
    if (!magnetic)
        return true;
    // A reference to the phase's own switch. It turns true at the first vector not equivalent to
    // -K, and stays true only if a chirality record follows.
    auto &chiral = t::Chiral_Fraction_Switch(j);
    chiral = false;
    const char letter = t::Phase_Symmetry(j).Space_Group.Lattice_Letter;
    for (int k = 1; k <= h.Nvk && !chiral; ++k) {
        const lkrn_vec3::Vec3 q{kv.value(j, k, 1), kv.value(j, k, 2), kv.value(j, k, 3)};
        if (!lkrn_magnetic_symmetry::Is_Minus_K_Equivalent(q, std::string_view(&letter, 1)))
            chiral = true;
    }
    if (chiral) {
        // Two or more vectors, or a list given negative, pass this test.
        if (h.Nvk == 1 && h.Nvk_Mark == 'N') {
            lkrn_pcr_lines::Set_Pcr_Failure(
                "  K is not equivalent to -K and you have provided only a single vector: put "
                "Nvk=-1!",
                0, -2);
            return false;
        }
        // The record after the vectors is read whole: the chirality comment,
        // or the first line of the next section, given back.
        std::string record;
        // A record that cannot be read, as at the end of the file, means that there is no chiral
        // fraction. The error code is cleared so that this does not pass for a failure.
        if (lkrn_pcr_lines::Read_Raw_Line(record) != 0) {
            chiral = false;
            su::FindFMT_State.error_code = 0;
        } else if (record.find("Chiral") == std::string::npos) {
            chiral = false;
            // Without this the next section would lose its first line.
            lkrn_pcr_lines::Give_Back_Line();
        } else {
            // The chirality record does not count as a line of the file.
            su::inc_linenum(-1);
            // Slot 39 is also the second peak-shift parameter.
            if (h.Sol == 1)
                return fail(phase_tag(j) + ": a chiral fraction (slot 39) cannot be given "
                                           "with peak-shift lines (Sol 1)");
            // The fraction may differ between patterns, so there is one line of value and code for
            // each, all read in this call.
            for (int p = 1; p <= npatt(); ++p)
                if (!Read_Data_Line(line, "ff",
                                    {t::Phase_Param_Table.value(j, Phase_Slot::Chir_Frac, p),
                                     t::Phase_Param_Table.code(j, Phase_Slot::Chir_Frac, p)}))
                    return false;
        }
    }
    // Reached only by magnetic phases with vectors: Irf = 0 becomes -1 in every pattern, and other
    // values stay.
    for (int p = 1; p <= npatt(); ++p) {
        auto &irf = t::Phase_Pattern(j, p).Irf;
        if (irf == 0)
            irf = -1;
    }
    return true;
}

void Write_Pcr_Special_Lines(int unit, int j, int p) {
    const auto &h = t::Phase_Header(j);
    if (h.Furth != 0 && std::abs(h.Jbt) == 4) {
        lkrn_pcr_records::Write_Text(unit, "! TLS parameters: ");
        const auto &names = t::Amplitude_Names(j);
        for (int i = 1; i <= h.Furth; ++i) {
            const int s = t::Fixed_Phase_Slots + i;
            // A name missing from the list is written as 14 blanks; value and code come from the
            // table in either case.
            const std::string name = ix(i) < names.size() ? names[ix(i)] : std::string(14, ' ');
            lkrn_pcr_records::Write_Record(unit, "(a,f14.6,f14.6)",
                                           {lkrn_text::fit(name, 14),
                                            t::Phase_Param_Table.value(j, s, p),
                                            t::Phase_Param_Table.code(j, s, p)});
        }
    }
    const int n = t::Phase_Pattern(j, p).Nsp_Ref;
    if (n <= 0)
        return;
    lkrn_pcr_records::Write_Text(unit, "! Special reflections: ");
    lkrn_pcr_records::Write_Text(
        unit, "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      "
              "Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
    // Only the field of the first value depends on Uni: three fixed decimals for 1, otherwise five
    // significant digits.
    const char *fmt =
        t::Uni(p) == 1 ? "(3i4,i5,2f12.3,4(f12.5,f12.3))" : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
    const auto &list = t::Special_Reflections(j, p);
    const int base = reflection_base(j, p);
    for (int r = 1; r <= n; ++r) {
        // A list shorter than Nsp_Ref gives a default entry, so the number of lines still matches
        // the count the reader goes by.
        const t::Special_Reflection_Entry e =
            ix(r) < list.size() ? list[ix(r)] : t::Special_Reflection_Entry{};
        rt::OutList items{e[0], e[1], e[2], e[3]};
        for (int m = 1; m <= 5; ++m) {
            const int s = base + 5 * (r - 1) + m;
            items.add(t::Phase_Param_Table.value(j, s, p));
            items.add(t::Phase_Param_Table.code(j, s, p));
        }
        lkrn_pcr_records::Write_Record(unit, fmt, items, {5, 7, 9, 11, 13});
    }
}

void Write_Pcr_Propagation_Vectors(int unit, int j) {
    const auto &h = t::Phase_Header(j);
    if (h.Nvk != 0) {
        lkrn_pcr_records::Write_Text(unit, "! Propagation vectors: ");
        auto &kv = t::Kvec_Param_Table;
        // Only the vectors listed in the file are written; the second half of a doubled list is
        // made again after reading.
        for (int k = 1; k <= written_vectors(h); ++k) {
            lkrn_pcr_records::Write_Record(unit, "(3f12.7,10x,a,i2)",
                                           {kv.value(j, k, 1), kv.value(j, k, 2), kv.value(j, k, 3),
                                            "Propagation Vector ", k});
            lkrn_pcr_records::Write_Record(unit, "(3f12.6)",
                                           {kv.code(j, k, 1), kv.code(j, k, 2), kv.code(j, k, 3)});
        }
    }
    if (!t::Chiral_Fraction_Switch(j))
        return;
    for (int p = 1; p <= npatt(); ++p) {
        // The word "Chiral" in this text is what Read_Pcr_Propagation_Vectors searches for in the
        // record after the vectors. If it were changed, or other text written in between, the
        // fraction would not be recognised.
        lkrn_pcr_records::Write_Text(unit, "! Chiral fraction + code");
        lkrn_pcr_records::Write_Record(unit, "(2f14.5)",
                                       {t::Phase_Param_Table.value(j, Phase_Slot::Chir_Frac, p),
                                        t::Phase_Param_Table.code(j, Phase_Slot::Chir_Frac, p)});
    }
}

} // namespace lkrn_pcr_special
