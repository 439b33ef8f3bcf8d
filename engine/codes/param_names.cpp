// Names of the refinable parameters and the walk that names the refined ones.
#include "engine/codes/param_names.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string_view>

#include "engine/codes/codewords.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_param_names {

namespace {

namespace t = lkrn_engine_tables;

// Turns a one-based number into an array index. A value of 0 would wrap round to the largest
// size_t, so callers start their loops at 1 or test the lower bound before they come here.
std::size_t ix(int one_based) {
    return static_cast<std::size_t>(one_based - 1);
}
std::string num(int n) {
    return lkrn_runtime::int_text(n);
}

// Items written one after the other into a name of fixed length; the first
// item that does not fit ends the composition. The suffix ("_ph" with its
// number, "_pat" with its number) is one item, so that a marked name keeps
// its mark within the length.
class Composer {
public:
    // With a cap of 16, "Strain", 12 and "_ph1_pat1" need 6 + 2 + 9 = 17 characters, so the suffix
    // is left out and the result reads "Strain12 ..?".
    explicit Composer(std::size_t cap) : cap_(cap) {}
    Composer &add(std::string_view s) {
        // Once an item has been refused, later ones are dropped too, even if they would fit.
        // Otherwise a short item could follow a gap and the name would read as a different
        // parameter.
        if (overflow_)
            return *this;
        if (text_.size() + s.size() > cap_) {
            overflow_ = true;
            return *this;
        }
        text_ += s;
        return *this;
    }
    Composer &add(int n) { return add(num(n)); }
    // The composition ran into an item it could not write.
    Composer &fail() {
        // Forces the mark without testing the length. Pattern_Param_Name uses this for an index
        // that is written although the rest of the name can't follow.
        overflow_ = true;
        return *this;
    }
    std::string result() const {
        if (!overflow_)
            return lkrn_text::fit(text_, cap_);
        // Trailing blanks go first, so that the mark follows the last written character after
        // exactly one blank.
        std::string marked(lkrn_text::trim_right(text_));
        marked += " ..?";
        return lkrn_text::fit(marked, cap_);
    }

private:
    std::size_t cap_;
    std::string text_;
    bool overflow_ = false;
};

// Base name and index (0: none) of a phase slot; an empty base is a blank name.
struct Base {
    std::string_view base;
    int index = 0;
};

// Slots 1-40 depend on the data kind and on the profile. The cell slots 6-11 come first because
// they are common to both layouts; irf 4 then has a layout of its own, and the other cases share
// the second switch.
Base phase_slot_1_40(int slot, int irf, int n_domains, int uni, int npr) {
    static constexpr std::string_view cell[6] = {"Cell_A", "Cell_B", "Cell_C",
                                                 "Cell_D", "Cell_E", "Cell_F"};
    if (slot >= 6 && slot <= 11)
        return {cell[slot - 6]};
    if (irf == 4) {
        // With domains, slot 1 is the overall scale and the following scale slots become fractions
        // numbered from 1. Without them, slot 1 is simply the first scale, "Scale1".
        const bool dom = n_domains != 0;
        switch (slot) {
        case 1:
            return {dom ? "Scale" : "Scale1"};
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            return {"Ext", slot - 12};
        case 35:
            return {uni == 1 ? "Beta0" : "x-Lamb1_2"};
        case 39:
            return {"Chir_frac"};
        case 40:
            // The slots not named in the switch are the scale slots, which are scattered over the
            // table and get one running number below.
            return {};
        default:
            break;
        }
        // The scales (or domain fractions) fill slots 2-5, 12, 20-34 and 36-38.
        int k = 0;
        // The pieces join without a gap: 5 gives 5, 12 gives 6, 20 gives 7, 34 gives 21, 36 gives
        // 22 and 38 gives 24. scale_slot is the inverse of this mapping, so the two have to change
        // together.
        if (slot >= 2 && slot <= 5)
            k = slot;
        else if (slot == 12)
            k = 6;
        else if (slot >= 20 && slot <= 34)
            k = slot - 13;
        else if (slot >= 36 && slot <= 38)
            k = slot - 14;
        // Slot 12 has k = 6, which is "Scale6" without domains and "Dom_x5" with them, as the
        // overall scale takes the first place.
        return dom ? Base{"Dom_x", k - 1} : Base{"Scale", k};
    }
    const bool tof = uni == 1;
    // A uni that is neither 0 nor 1 has no width names, so these slots stay blank. The test has to
    // precede the switch, which would otherwise give them the names used for uni 0.
    if (!tof && uni != 0 && ((slot >= 3 && slot <= 5) || (slot >= 15 && slot <= 17)))
        return {};
    const bool split = npr == 11;
    switch (slot) {
    case 1:
        return {"Scale"};
    case 2:
        return {"Bover"};
    case 3:
        return {tof ? "Sig-2" : split ? "U-left" : "U-Cagl"};
    case 4:
        return {tof ? "Sig-1" : split ? "V-left" : "V-Cagl"};
    case 5:
        return {tof ? "Sig-0" : split ? "W-left" : "W-Cagl"};
    case 12:
        return {"Or1"};
    case 13:
        return {"Or2"};
    case 14:
        return {tof ? "Alpha0" : "Asym1"};
    case 15:
        return {tof ? "XTOF" : split ? "X-left" : "X-tan"};
    case 16:
        return {tof ? "YTOF" : split ? "Y-left" : "Y-cos"};
    case 17:
        // This slot depends on the profile code as well as on the data kind. A profile code
        // outside the three tested leaves it without a name.
        if (tof)
            return {"ExtTOF"};
        if (npr == 5 || npr == 12)
            return {"EtaPV"};
        if (npr == 6)
            return {"MPears"};
        return {};
    case 33:
        return {"LorStr"};
    case 34:
        return {tof ? "Z1" : "G-Size"};
    case 35:
        return {tof ? "Beta0" : "Asym2"};
    case 36:
        return {tof ? "Alpha1" : "Asym3"};
    case 37:
        return {tof ? "Beta1" : "Asym4"};
    case 38:
    case 39:
    case 40:
        return {"Shift", slot - 37};
    default:
        // Slots 6-11 have returned before the switch, so 18-32 remain here and give "Strain1" to
        // "Strain15". A slot outside 1-40 would also end up here, hence the caller's split at 40.
        return {"Strain", slot - 17}; // 18-32
    }
}

// Expects a slot from 41 to 94, because the last return takes whatever the earlier tests let
// through. Slots 85-94 alternate there: 85 is "PO_MDol_1", 86 is "PO_Frac_1", and so on up to 94,
// "PO_Frac_5".
Base phase_slot_41_94(int slot, int uni, int npr, int mods) {
    const bool tof = uni == 1;
    const bool axial = npr == 7 || npr == 12;
    switch (slot) {
    case 41:
        return {tof ? "TOF_Abs1" : axial ? "SL_asym" : "Shp1"};
    case 42:
        return {tof ? "TOF_Abs2" : axial ? "DL_asym" : "Shp2"};
    case 43:
        return {"U-Lam2"};
    case 44:
        return {"V-Lam2"};
    case 45:
        return {"W-Lam2"};
    case 46:
        return {tof ? "Gam-2" : "U-Rght"};
    case 47:
        return {tof ? "Gam-1" : "V-Rght"};
    case 48:
        return {tof ? "Gam-0" : "W-Rght"};
    case 49:
        return {tof ? "LStr" : "EtaRght0"};
    case 50:
        return {tof ? "LSiz" : "X-Rght"};
    case 51:
        return {tof ? "Z0" : "L-Size"};
    case 60:
        return {"Alph0t"};
    case 61:
        return {"Beta0t"};
    case 62:
        return {"Alph1t"};
    case 63:
        return {"Beta1t"};
    default:
        break;
    }
    // The index begins at 2, since slot 51 has a name of its own above: 52 is "Size2" and 59 is
    // "Size9". When a name is read back, "Size1" is accepted for slot 51.
    if (slot >= 52 && slot <= 59)
        return {"Size", slot - 50};
    if (slot >= 64 && slot <= 84) {
        // From a magnitude of 100 the 21 shift slots split into two families, 6 of the first and
        // 15 of the second. Slot 70 is then "D4_Shf1", whereas below 100 it is "Shf7".
        if (std::abs(mods) >= 100)
            return slot <= 69 ? Base{"D2_Shf", slot - 63} : Base{"D4_Shf", slot - 69};
        return {"Shf", slot - 63};
    }
    // 85-94
    return slot % 2 == 1 ? Base{"PO_MDol_", (slot - 83) / 2} : Base{"PO_Frac_", (slot - 84) / 2};
}

// The parameter number of a value: the stored number once decoded, otherwise
// the number in its codeword.
int number_of(float code, int stored) {
    // The type of the stored number selects the overload, so walk_named can pass integer and real
    // tables alike.
    return lkrn_codewords::Codes_Decoded ? stored : lkrn_codewords::Split_Codeword(code).n;
}
// A domain population keeps its number as a real: truncated.
int number_of(float code, float stored) {
    if (!lkrn_codewords::Codes_Decoded)
        return lkrn_codewords::Split_Codeword(code).n;
    // Converting a float outside the int range, or a NaN, is undefined in C++. The bound 2.0e9
    // lies below the int limit of 2147483647, and a value that fails the test counts as 0, which
    // names no parameter.
    return std::isfinite(stored) && std::fabs(stored) < 2.0e9f ? static_cast<int>(stored) : 0;
}

// Slot before the first special-reflection slot of the phase in the pattern:
// the reader stores the reflections of earlier phases first.
int special_base(int phase, int pattern) {
    // Each reflection takes five slots. If the phase's slot count is 97 and the earlier phases
    // have 2 and 1 reflections in this pattern, the result is 97 + 5 * 3 = 112 and the phase's
    // first reflection slot is 113. Negative counts are taken as 0.
    int before = 0;
    for (int q = 1; q < phase; ++q)
        before += std::max(t::Phase_Pattern(q, pattern).Nsp_Ref, 0);
    return t::Phase_Slot_Count(phase) + 5 * before;
}

} // namespace

// Builds a format whose integer widths match the digits of the two indices: i = 12 and j = 3 give
// "(a,i2,a,i1)". When i is zero or negative, format keeps the value it had.
void Pair_Index_Format(int i, int j, std::string &format) {
    if (i <= 0)
        return;
    const char a = i <= 9 ? '1' : i <= 99 ? '2' : '3';
    const char b = j <= 9 ? '1' : '2';
    format = std::string("(a,i") + a + ",a,i" + b + ")";
}

void Atom_Param_Name(int atom, int kind, int phase, std::string &name, std::size_t length) {
    // The blank name is set before the range test, so an invalid atom, kind or phase gives a name
    // of the requested length that is blank, not one left from an earlier call.
    name.assign(length, ' ');
    if (kind <= 0 || kind > t::Atom_Slots || atom < 1 || atom > t::Max_Atoms || phase < 1 ||
        phase > t::Max_Phases)
        return;
    std::string base;
    // Kinds 19 and up are numbered coefficients: kind 19 is "FF1_". Kinds 1-5 and 16-18 have fixed
    // names; those between depend on the phase header.
    if (kind >= 19) {
        base = "FF" + num(kind - 18) + "_";
    } else if (kind <= 5 || kind >= 16) {
        static constexpr std::string_view fixed[] = {"X_",   "Y_",     "Z_",     "Biso_",
                                                     "Occ_", "bet12_", "bet13_", "bet23_"};
        // Kinds 1-5 use entries 0-4 and kinds 16-18 go on with entries 5-7, so 16 gives "bet12_".
        base = fixed[kind <= 5 ? kind - 1 : kind - 11];
    } else {
        const auto &h = t::Phase_Header(phase);
        // Columns: Isy -2, Hel 2, Jbt +-1/+-10 (two), 5, 4, other; "" skips a test.
        static constexpr std::string_view rows[10][7] = {
            {"C1_", "Mr_", "Rx_", "Rmom_", "Rmom_", "Rmom_", "Rmom_"},       // 6
            {"C2_", "Mi_", "Ry_", "RPhi_", "RPhi_", "ThRGB_", "ThRGB_"},     // 7
            {"C3_", "HChi_", "Rz_", "RThet_", "Mphas_", "PhRGB_", "PhRGB_"}, // 8
            {"C4_", "HPhi_", "Ix_", "Imon_", "PhCon_", "Dm_In_", "Dm_In_"},  // 9
            {"C5_", "HThet_", "Iy_", "IPhi_", "ThCon_", "TheIn_", "TheIn_"}, // 10
            {"C6_", "", "Iz_", "IThet_", "PhiIn_", "PhiIn_", "PhiIn_"},      // 11
            {"", "", "Mphas_", "X_RGB_", "X_RGB_", "X_RGB_", "X_RGB_"},      // 12
            {"C7_", "", "bet11_", "bet11_", "bet11_", "Y_RGB_", "bet11_"},   // 13
            {"C8_", "", "bet22_", "bet22_", "bet22_", "Z_RGB_", "bet22_"},   // 14
            {"C9_", "", "bet33_", "bet33_", "bet33_", "ChRGB_", "bet33_"},   // 15
        };
        static_assert(sizeof(rows) / sizeof(rows[0]) == 10);
        const auto &row = rows[kind - 6];
        int col = 0;
        // The first condition that holds decides, so Isy outranks Hel and Hel outranks Jbt. An
        // empty cell passes the choice on: with Isy -2, kind 12 has no name in the first column,
        // and with Jbt 4 it becomes "X_RGB_".
        if (h.Isy == -2 && !row[0].empty())
            col = 0;
        else if (h.Hel == 2 && !row[1].empty())
            col = 1;
        else if (h.Jbt == 1 || h.Jbt == 10)
            col = 2;
        else if (h.Jbt == -1 || h.Jbt == -10)
            col = 3;
        else if (h.Jbt == 5)
            col = 4;
        else if (h.Jbt == 4)
            col = 5;
        else
            col = 6;
        base = row[col];
    }
    Composer c(length);
    // The base and the atom label lose their trailing blanks so that the parts join closely: kind
    // 1 of an atom labelled "Fe1" in phase 2 is "X_Fe1_ph2".
    c.add(lkrn_text::trim_right(base))
        .add(lkrn_text::trim_right(t::Atom(atom)))
        .add("_ph" + num(phase));
    name = c.result();
}

void Kvec_Param_Name(int phase, int vector, int component, std::string &name, std::size_t length) {
    static constexpr std::string_view base[3] = {"Kx_", "Ky_", "Kz_"};
    Composer c(length);
    // Phase 2, vector 1, component 3 give "Kz_1_ph2". A component outside 1-3 still yields a
    // visible name, which keeps the bad value from being used as an array index.
    c.add(component >= 1 && component <= 3 ? base[component - 1] : "PVK_unknown")
        .add(vector)
        .add("_ph" + num(phase));
    name = c.result();
}

void MagDom_Param_Name(int phase, int kind, int domain, std::string &name, std::size_t length) {
    Composer c(length);
    // Kind 1 of domain 3 in phase 1 is "Pop_MagD_3_ph1". walk_named passes the second index of the
    // population table as the kind, which is why the domain comes last in this call and the kind
    // before it.
    c.add(kind == 1   ? "Pop_MagD_"
          : kind == 2 ? "Pop_Chir_MagD_"
                      : "PMagD_unknown")
        .add(domain)
        .add("_ph" + num(phase));
    name = c.result();
}

// Phase and pattern are checked before they index a table; when they or a slot above Phase_Slots
// are invalid, the name stays blank. A slot of zero or less is reported as "PAR_unknown" with the
// suffix instead. Slot 2 of phase 1 in pattern 1 is "Bover_ph1_pat1".
void Phase_Param_Name(int phase, int slot, int pattern, std::string &name) {
    name.assign(Name_Length, ' ');
    if (phase < 1 || phase > t::Max_Phases || pattern < 1 || pattern > t::Max_Patterns ||
        slot > t::Phase_Slots)
        return;
    const std::string suffix = "_ph" + num(phase) + "_pat" + num(pattern);
    Composer c(Name_Length);
    if (slot <= 0) {
        name = c.add("PAR_unknown").add(suffix).result();
        return;
    }
    const auto &h = t::Phase_Header(phase);
    const auto &pp = t::Phase_Pattern(phase, pattern);
    const int uni = t::Uni(pattern);
    if (slot >= 95 && slot <= 97) {
        static constexpr std::string_view zero[3] = {"phZero", "phSyCos", "phSySin"};
        // This name bypasses Composer, so it never gets the " ..?" mark.
        name = lkrn_text::fit(std::string(zero[slot - 95]) + suffix, Name_Length);
        return;
    }
    if (slot >= 98) {
        const int last = t::Phase_Slot_Count(phase);
        // From slot 98 on, the phase's further parameters come first if it has them, named by
        // their own texts. What lies past the phase's slot count belongs to the special
        // reflections.
        if (h.Furth > 0 && slot <= last) {
            const auto &user = t::Amplitude_Names(phase);
            const std::size_t k = static_cast<std::size_t>(slot - 98);
            std::string text(k < user.size() ? lkrn_text::trim_right(user[k]) : "");
            name = lkrn_text::fit(text + suffix, Name_Length);
            return;
        }
        const int j = slot - special_base(phase, pattern);
        // A slot at or before the base, or a phase without special reflections in this pattern,
        // has no name. The test also keeps the remainder below from being taken of a negative
        // number.
        if (pp.Nsp_Ref <= 0 || j <= 0)
            return;
        static constexpr std::string_view special[5] = {"DYG2_ref", "DHG2_ref", "DHLo_ref",
                                                        "Shft_ref", "DUS1_ref"};
        // The remainder picks the quantity and the quotient picks the reflection. For j = 7, 7 % 5
        // = 2 gives "DHLo_ref" and (7 - 1) / 5 + 1 gives reflection 2. The fifth quantity has
        // remainder 0, which is why "DYG2_ref" stands first in the table.
        name = c.add(special[j % 5]).add((j - 1) / 5 + 1).add(suffix).result();
        return;
    }
    const Base b = slot <= 40 ? phase_slot_1_40(slot, pp.Irf, h.N_Domains, uni, pp.Npr)
                              : phase_slot_41_94(slot, uni, pp.Npr, t::Ishif(phase));
    // A slot with no meaning for this data kind or profile keeps the blank name; without this
    // return it would show a bare suffix.
    if (b.base.empty())
        return;
    c.add(b.base);
    if (b.index > 0)
        c.add(b.index);
    name = c.add(suffix).result();
}

void Pattern_Param_Name(int slot, int pattern, std::string &name) {
    name.assign(Name_Length, ' ');
    if (pattern < 1 || pattern > t::Max_Patterns)
        return;
    const int uni = t::Uni(pattern);
    Composer c(Name_Length);
    if (uni == 10) {
        if (slot <= 0)
            return;
        // Index 0 (slots 12 and 40) has no pair format: the one-number format
        // of the pattern takes the index and has no room for the rest, so the
        // name is marked.
        const Base b = slot <= 11   ? Base{"Laue_DEff_", slot}
                       : slot <= 39 ? Base{"Laue_Abs_", slot - 12}
                                    : Base{"Laue_flux_", slot - 40};
        c.add(b.base);
        if (b.index <= 0) {
            // For pattern 1, slot 12 becomes "Laue_Abs_0 ..?". The pattern number sets the width
            // given to the index, and fail() adds the mark without a pattern suffix.
            name = c.add(lkrn_text::fit_right("0", pattern <= 9 ? 1 : 2)).fail().result();
            return;
        }
        name = c.add(b.index).add("_pat" + num(pattern)).result();
        return;
    }
    if (slot <= 0) {
        name = c.add("GLB_unknown_pat").add(pattern).result();
        return;
    }
    static constexpr std::string_view cw[13] = {
        "Zero",   "SyCos",  "SySin",   "Ztherm",  "Dtt1t",    "Dtt2t",     "Xcross",
        "Wcross", "Lambda", "P0_mabs", "Cp_mabs", "Tau_mabs", "Lambda_rat"};
    if (slot <= 13) {
        std::string_view base = cw[slot - 1];
        // Three of the 13 fixed slots change their meaning when uni is not 0; the others keep one
        // name for each kind handled here. pattern_slot_of accepts both spellings.
        if (uni != 0 && slot == 2)
            base = "Dtt1";
        else if (uni != 0 && slot == 3)
            base = "Dtt2";
        else if (uni != 0 && slot == 9)
            base = "TOF_2Theta";
        name = c.add(base).add("_pat" + num(pattern)).result();
        return;
    }
    // Background coefficients count from 0, so slot 14 is "Bck_0". Here the index 0 is a regular
    // one, unlike in the uni 10 branch.
    name = c.add("Bck_").add(slot - 14).add("_pat" + num(pattern)).result();
}

namespace {

// Every value of the run's tables in the naming order: visit(q, compose) with q the
// value's parameter number and compose() writing its name into `name`.
template <class Visit> void walk_named(std::string &name, Visit &&visit) {
    // The counts are clamped to the table sizes, so a value outside them cannot lead the walk past
    // the tables. The order is part of the result: for each phase its atoms, vectors and domains,
    // then for each pattern the phase slots followed by the pattern's own slots.
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
    auto &at = t::Atom_Param_Table;
    auto &kv = t::Kvec_Param_Table;
    int offset = 0;
    for (int p = 1; p <= nph; ++p) {
        const auto &h = t::Phase_Header(p);
        // Atoms of all phases lie one after the other in one table. The limit is what remains
        // after the earlier phases: with offset 90 and a maximum of 100, a phase claiming 20 atoms
        // is walked for 10.
        const int nat = std::clamp(h.Nat, 0, std::max(t::Max_Atoms - offset, 0));
        for (int a = offset + 1; a <= offset + nat; ++a)
            for (int k = 1; k <= t::Atom_Slots; ++k) {
                const std::size_t i = t::Atom_Param_Table_Type::index(a, k);
                // The name is passed as a function and not as text, so that a visitor which skips
                // the number doesn't pay for composing it.
                visit(number_of(at.codes[i], at.param_numbers[i]),
                      [&] { Atom_Param_Name(a, k, p, name); });
            }
        // Advances by the full count, not the clamped one. Once the offset has passed the maximum,
        // the following phases get no atoms.
        offset += std::max(h.Nat, 0);
        const int nvk = std::clamp(h.Nvk, 0, t::Max_Kvectors);
        for (int j = 1; j <= nvk; ++j)
            for (int c = 1; c <= 3; ++c) {
                const std::size_t i = t::Kvec_Param_Table_Type::index(p, j, c);
                visit(number_of(kv.codes[i], kv.param_numbers[i]),
                      [&] { Kvec_Param_Name(p, j, c, name); });
            }
        const int s = t::Phase_Commands(p).Domain_Set_Slot;
        // A slot outside the list of domain sets, 0 included, means the phase has no domain
        // populations to visit.
        if (s >= 1 && s <= static_cast<int>(t::Magnetic_Domain_Set.size())) {
            const auto &set = t::Magnetic_Domain_Set[ix(s)];
            const auto &numbers = t::Domain_Population_Numbers[ix(s)];
            const int nd = std::clamp(set.Num_Domains, 0, t::Max_Magnetic_Domains);
            for (int d = 1; d <= nd; ++d)
                for (int k = 1; k <= 2; ++k)
                    visit(number_of(set.Pop_Code[ix(d)][ix(k)], numbers[ix(d)][ix(k)]),
                          [&] { MagDom_Param_Name(p, k, d, name); });
        }
    }
    auto &ph = t::Phase_Param_Table;
    auto &gl = t::Pattern_Globals;
    for (int k = 1; k <= npatt; ++k) {
        for (int p = 1; p <= nph; ++p) {
            const std::size_t base = t::Phase_Param_Table_Type::block(p, k);
            for (int s = 1; s <= t::Phase_Slots; ++s) {
                const std::size_t i = base + ix(s);
                visit(number_of(ph.codes[i], t::Phase_Param_Numbers[i]),
                      [&] { Phase_Param_Name(p, s, k, name); });
            }
        }
        for (int s = 1; s <= t::Pattern_Slots; ++s) {
            const std::size_t i = t::Pattern_Globals_Type::index(k, s);
            visit(number_of(gl.codes[i], t::Pattern_Param_Numbers[i]),
                  [&] { Pattern_Param_Name(s, k, name); });
        }
    }
}

} // namespace

// Fills the name table for parameters 1 to N. Several values may share one number; the first in
// the walk's order gives the name, so an atom parameter wins over a profile parameter tied to it.
// Entries whose number no value carries are left as they were.
void Get_Param_Name(int &N) {
    if (N < 1)
        return;
    auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    // One element more than N lets the parameter number serve directly as index; element 0 stays
    // unused.
    std::vector<bool> named(static_cast<std::size_t>(N) + 1, false);
    std::string name;
    // Names value q once, when it is a number 1..N not yet named.
    walk_named(name, [&](int q, auto &&compose) {
        if (q < 1 || q > N || named[static_cast<std::size_t>(q)])
            return;
        // Marked before the size test, so a number that has no place in the table is dealt with
        // once and not looked at again.
        named[static_cast<std::size_t>(q)] = true;
        if (static_cast<std::size_t>(q) > names.size())
            return;
        compose();
        names.set(ix(q), name);
    });
}

// Lists the values whose number is greater than N. Unlike Get_Param_Name it does not drop repeats:
// a number shared by three values gives three entries, in the order of the walk.
std::vector<Numbered_Name> Names_Beyond(int N) {
    std::vector<Numbered_Name> out;
    std::string name;
    walk_named(name, [&](int q, auto &&compose) {
        if (q <= N)
            return;
        compose();
        out.push_back({q, std::string(lkrn_text::trim(name))});
    });
    return out;
}

namespace {

bool same_nocase(std::string_view a, std::string_view b) {
    // The size test rejects outer blanks in a, while b may be padded. This refuses "Zero _pat1",
    // whose base "Zero " would otherwise match once trimmed.
    return lkrn_text::equal_trimmed_nocase(a, b) && lkrn_text::trim(a).size() == a.size();
}

// Fixed phase-slot names of every column (any data kind, Irf, profile code).
struct Fixed_Name {
    std::string_view name;
    int slot;
};
// Several names can lead to one slot, because a name is read back without asking which data kind
// or profile the pattern has. A new unnumbered name in phase_slot_1_40 or phase_slot_41_94 needs
// an entry here too, or it cannot be read back.
constexpr Fixed_Name Fixed_Phase_Names[] = {
    {"Scale", 1},      {"Bover", 2},     {"U-Cagl", 3},   {"V-Cagl", 4},    {"W-Cagl", 5},
    {"U-left", 3},     {"V-left", 4},    {"W-left", 5},   {"Sig-2", 3},     {"Sig-1", 4},
    {"Sig-0", 5},      {"Cell_A", 6},    {"Cell_B", 7},   {"Cell_C", 8},    {"Cell_D", 9},
    {"Cell_E", 10},    {"Cell_F", 11},   {"Or1", 12},     {"Or2", 13},      {"Asym1", 14},
    {"Alpha0", 14},    {"X-tan", 15},    {"X-left", 15},  {"XTOF", 15},     {"Y-cos", 16},
    {"Y-left", 16},    {"YTOF", 16},     {"EtaPV", 17},   {"MPears", 17},   {"ExtTOF", 17},
    {"LorStr", 33},    {"G-Size", 34},   {"Z1", 34},      {"Asym2", 35},    {"Beta0", 35},
    {"x-Lamb1_2", 35}, {"Asym3", 36},    {"Alpha1", 36},  {"Asym4", 37},    {"Beta1", 37},
    {"Chir_frac", 39}, {"Shp1", 41},     {"SL_asym", 41}, {"TOF_Abs1", 41}, {"Shp2", 42},
    {"DL_asym", 42},   {"TOF_Abs2", 42}, {"U-Lam2", 43},  {"V-Lam2", 44},   {"W-Lam2", 45},
    {"U-Rght", 46},    {"Gam-2", 46},    {"V-Rght", 47},  {"Gam-1", 47},    {"W-Rght", 48},
    {"Gam-0", 48},     {"EtaRght0", 49}, {"LStr", 49},    {"X-Rght", 50},   {"LSiz", 50},
    {"L-Size", 51},    {"Size1", 51},    {"Z0", 51},      {"Alph0t", 60},   {"Beta0t", 61},
    {"Alph1t", 62},    {"Beta1t", 63},   {"phZero", 95},  {"phSyCos", 96},  {"phSySin", 97},
};

// Families with an index: slot of index i, 0 when i is outside the family.
int scale_slot(int i) { // Irf 4 without domains
    // Inverse of the running number in phase_slot_1_40: 6 gives slot 12, 7 gives 20, 21 gives 34,
    // 22 gives 36 and 24 gives 38.
    if (i == 1 || (i >= 2 && i <= 5))
        return i;
    if (i == 6)
        return 12;
    if (i >= 7 && i <= 21)
        return i + 13;
    if (i >= 22 && i <= 24)
        return i + 14;
    return 0;
}
int family_slot(std::string_view base, int i) {
    auto is = [&](std::string_view f) { return same_nocase(base, f); };
    if (is("Strain"))
        return i >= 1 && i <= 15 ? 17 + i : 0;
    if (is("Scale"))
        return scale_slot(i);
    // The fractions run one behind the scales, so "Dom_x5" asks for scale 6 and gets slot 12.
    if (is("Dom_x"))
        return i >= 1 && i <= 23 ? scale_slot(i + 1) : 0;
    if (is("Ext"))
        return i >= 1 && i <= 7 ? 12 + i : 0;
    if (is("Shift"))
        return i >= 1 && i <= 3 ? 37 + i : 0;
    if (is("Size"))
        return i >= 1 && i <= 9 ? 50 + i : 0;
    if (is("D2_Shf"))
        return i >= 1 && i <= 6 ? 63 + i : 0;
    if (is("D4_Shf"))
        return i >= 1 && i <= 15 ? 69 + i : 0;
    if (is("Shf"))
        return i >= 1 && i <= 21 ? 63 + i : 0;
    // Undoes the alternation of slots 85-94: index 1 gives 83 + 2 = 85 here and 84 + 2 = 86 for
    // the other family; index 5 gives 93 and 94.
    if (is("PO_MDol_"))
        return i >= 1 && i <= 5 ? 83 + 2 * i : 0;
    if (is("PO_Frac_"))
        return i >= 1 && i <= 5 ? 84 + 2 * i : 0;
    return 0;
}

// A base with its trailing decimal index split off (index -1: none).
struct Indexed {
    std::string_view base;
    int index = -1;
};
Indexed split_index(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && s[e - 1] >= '0' && s[e - 1] <= '9')
        --e;
    // No split takes place without trailing digits, when the text is digits throughout, or with
    // more than six of them. The last limit keeps v below 1000000, so the sum can't overflow.
    // "DHG2_ref12" splits into "DHG2_ref" and 12; digits inside the base don't matter.
    if (e == s.size() || e == 0 || s.size() - e > 6)
        return {s};
    int v = 0;
    for (std::size_t i = e; i < s.size(); ++i)
        v = v * 10 + (s[i] - '0');
    return {s.substr(0, e), v};
}

// The number in text; a failed reading gives its status (never 0 or 1).
int read_number(std::string_view text, int &value) {
    value = 0;
    const int status = lkrn_runtime::read_list(text, {value});
    // Status 1 is replaced because Refcode_Name uses error 1 for a name it doesn't recognise; a
    // number that can't be read must remain distinguishable from that.
    return status == 0 || status == 1 ? (status == 0 ? 0 : lkrn_runtime::IOSTAT_BAD_VALUE) : status;
}

// Returns the slot for a name without its suffix, or 0 if there is none. Whole names are compared
// before an index is split off, since names such as "Asym1", "Or2" or "Beta0" end in a digit that
// is part of the name.
int phase_slot_of(std::string_view base, int phase, int pattern) {
    for (const Fixed_Name &f : Fixed_Phase_Names)
        if (same_nocase(base, f.name))
            return f.slot;
    // Further parameters of the phase, then its special reflections.
    const int last = t::Phase_Slot_Count(phase);
    const auto &user = t::Amplitude_Names(phase);
    // User texts occupy slots from 98 up to the phase's slot count, as in Phase_Param_Name. Blank
    // texts are skipped so that an empty base doesn't match one of them.
    if (t::Phase_Header(phase).Furth > 0)
        for (std::size_t k = 0; k < user.size() && static_cast<int>(k) + 98 <= last; ++k)
            if (!lkrn_text::trim(user[k]).empty() && same_nocase(base, lkrn_text::trim(user[k])))
                return static_cast<int>(k) + 98;
    const Indexed x = split_index(base);
    if (x.index < 0)
        return 0;
    // Here the five quantities stand in slot order, while Phase_Param_Name has them in order of
    // remainder, with the last one first. The two lists must keep describing the same sequence.
    static constexpr std::string_view special[5] = {"DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref",
                                                    "DYG2_ref"};
    const int nsp = t::Phase_Pattern(phase, pattern).Nsp_Ref;
    // "DHLo_ref2" has m = 1 and index 2, which gives the base + 5 * 1 + 1 + 1 = base + 7, the slot
    // that Phase_Param_Name names this way. An index beyond the phase's reflections in this
    // pattern gives 0.
    for (int m = 0; m < 5; ++m)
        if (same_nocase(x.base, special[m]))
            return x.index >= 1 && x.index <= nsp
                       ? special_base(phase, pattern) + 5 * (x.index - 1) + m + 1
                       : 0;
    return family_slot(x.base, x.index);
}

int pattern_slot_of(std::string_view base) {
    static constexpr Fixed_Name names[] = {
        {"Zero", 1},     {"SyCos", 2},    {"Dtt1", 2},      {"SySin", 3},
        {"Dtt2", 3},     {"Ztherm", 4},   {"Dtt1t", 5},     {"Dtt2t", 6},
        {"Xcross", 7},   {"Wcross", 8},   {"Lambda", 9},    {"TOF_2Theta", 9},
        {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Lambda_rat", 13}};
    for (const Fixed_Name &f : names)
        if (same_nocase(base, f.name))
            return f.slot;
    const Indexed x = split_index(base);
    // Index 0 is valid here, as "Bck_0" is slot 14, and the upper limit makes the largest index
    // end on the last pattern slot.
    if (x.index >= 0 && x.index <= t::Pattern_Slots - 14 && same_nocase(x.base, "Bck_"))
        return 14 + x.index;
    return 0;
}

} // namespace

// Reads a composed name back into the numbers that identify the parameter. The suffixes decide the
// kind: phase and pattern give 3, pattern alone 1, and phase alone either a vector component, 4,
// or an atom parameter, 2. On success error is 0; it is 1 for a name that fits nothing, and
// otherwise the status of a number that could not be read.
Param_Identity Refcode_Name(std::string_view name, int &error) {
    error = 1;
    const std::string_view n = lkrn_text::trim(name);
    // Searching from the end finds the suffix even if the base contains the same letters. The
    // phase mark is then looked for before the pattern mark, where the composing functions put it.
    const std::size_t pat = n.rfind("_pat");
    const std::size_t ph = n.rfind("_ph", pat == std::string_view::npos ? n.npos : pat);
    Param_Identity id;
    if (pat != n.npos && ph != n.npos && ph < pat) {
        int phase = 0, pattern = 0;
        int st = read_number(n.substr(ph + 3, pat - ph - 3), phase);
        if (st == 0)
            st = read_number(n.substr(pat + 4), pattern);
        if (st != 0) {
            error = st;
            return {};
        }
        if (phase < 1 || phase > t::Max_Phases || pattern < 1 || pattern > t::Max_Patterns)
            return {};
        // For "Strain3_ph2_pat1" the base is "Strain3", which splits into "Strain" and 3 and gives
        // slot 17 + 3 = 20 of phase 2 in pattern 1.
        const int slot = phase_slot_of(n.substr(0, ph), phase, pattern);
        if (slot == 0)
            return {};
        id = {3, slot, 0, 0, phase, pattern};
    } else if (pat != n.npos) {
        int pattern = 0;
        const int st = read_number(n.substr(pat + 4), pattern);
        if (st != 0) {
            error = st;
            return {};
        }
        // "Bck_3_pat2" gives slot 14 + 3 = 17 of pattern 2; the phase in the result stays 0.
        const int slot = pattern_slot_of(n.substr(0, pat));
        if (slot == 0 || pattern < 1 || pattern > t::Max_Patterns)
            return {};
        id = {1, slot, 0, 0, 0, pattern};
    } else {
        const std::size_t p = n.rfind("_ph");
        if (p == n.npos)
            return {};
        int phase = 0;
        const int st = read_number(n.substr(p + 3), phase);
        if (st != 0) {
            error = st;
            return {};
        }
        if (phase < 1 || phase > t::Max_Phases)
            return {};
        const std::string_view head = n.substr(0, 2);
        // In their own case: "kx..." is no vector component.
        if (head == "Kx" || head == "Ky" || head == "Kz") {
            const std::size_t u = n.find('_');
            int vector = 0;
            // In "Kx_1_ph2" the first underscore is at 2 and the phase mark at 4, leaving "1" for
            // the vector. In "Kx_ph2" both are the same underscore, so there is no number to read
            // and the status for a bad value is returned.
            const int sv = u < p ? read_number(n.substr(u + 1, p - u - 1), vector)
                                 : lkrn_runtime::IOSTAT_BAD_VALUE;
            if (sv != 0) {
                error = sv;
                return {};
            }
            // The letters x, y and z follow one another in the character set, so the second
            // character gives component 1, 2 or 3.
            id = {4, n[1] - 'x' + 1, 0, vector, phase, 0};
        } else {
            // The phase's atom and kind whose composed name this is.
            int offset = 0;
            for (int q = 1; q < phase; ++q)
                offset += std::max(t::Phase_Header(q).Nat, 0);
            // The offset and the limit follow the same rule as in walk_named, so the atom number
            // found counts through the whole run and not within the phase.
            const int nat =
                std::clamp(t::Phase_Header(phase).Nat, 0, std::max(t::Max_Atoms - offset, 0));
            std::string composed;
            // Atom names are found by composing each candidate and comparing, because their base
            // depends on the phase header and the label is free text. If two atoms of a phase
            // share a label, the first one is returned; the outer loop ends as soon as a kind is
            // set.
            for (int a = offset + 1; a <= offset + nat && id.kind == 0; ++a)
                for (int k = 1; k <= t::Atom_Slots; ++k) {
                    // The length of 64 leaves room for long labels. A name that had been shortened
                    // and marked would not match the full name being looked up.
                    Atom_Param_Name(a, k, phase, composed, 64);
                    if (same_nocase(n, lkrn_text::trim(composed))) {
                        id = {2, k, a, 0, phase, 0};
                        break;
                    }
                }
            if (id.kind == 0)
                return {};
        }
    }
    error = 0;
    return id;
}

// Lists names by position, whether or not a parameter is refined, each fitted to 30 characters.
// Slots without a name add blank entries. With Cry of 1 or more, the pattern globals and the
// vectors are left out and the first pattern alone is used.
std::vector<std::string> All_Param_Names() {
    constexpr std::size_t Width = 30;
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
    const bool single = t::Cry >= 1;
    auto global_count = [](int p) {
        // The sign is kept apart from the magnitude and is put back here, since the negative
        // values select fixed counts. With 0 the result is 13 + 6 = 19 slots, which end at
        // "Bck_5"; with -3 it is 13 + 12 = 25.
        const int nba = std::abs(t::Nba(p)) * (t::Background_Sign(p) < 0 ? -1 : 1);
        const int n = nba >= 2                   ? nba
                      : nba == 0                 ? 6
                      : (nba == -1 || nba == -4) ? 18
                      : nba == -3                ? 12
                                                 : 0;
        return std::min(13 + n, t::Pattern_Slots);
    };
    auto atom_count = [](int a, int phase) {
        const int nt = t::N_t(a);
        if (nt == 0)
            return std::abs(t::Phase_Header(phase).Jbt) == 4 ? 15 : 5;
        return nt == 1 ? 12 : nt <= 3 ? 18 : 32;
    };
    // The last slot of a phase in a pattern that can carry a name.
    auto last_slot = [&](int phase, int p) {
        if (single)
            return 19;
        const int nsp = std::max(t::Phase_Pattern(phase, p).Nsp_Ref, 0);
        if (nsp == 0)
            return std::max(t::Phase_Slot_Count(phase), t::Fixed_Phase_Slots);
        // The special reflections of earlier phases lie before this phase's own, so the range
        // includes their slots. With a base of 97 and 2 reflections the last slot is 97 + 10 =
        // 107, unless Phase_Slots is smaller.
        return std::min(special_base(phase, p) + 5 * nsp, t::Phase_Slots);
    };
    struct Atoms {
        int first, count;
    };
    std::vector<Atoms> atoms(static_cast<std::size_t>(nph));
    std::size_t size = 0;
    int offset = 0;
    for (int q = 1; q <= nph; ++q) {
        const auto &h = t::Phase_Header(q);
        const int nat = std::clamp(h.Nat, 0, std::max(t::Max_Atoms - offset, 0));
        atoms[ix(q)] = {offset + 1, nat};
        offset += nat;
        // 32 is the largest value atom_count returns, so the reservation is an upper bound for the
        // atoms, and the loop below may add fewer names.
        size += static_cast<std::size_t>(nat) * 32;
        if (!single)
            size += 3 * static_cast<std::size_t>(std::clamp(h.Nvk, 0, t::Max_Kvectors));
    }
    const int patterns = single ? std::min(npatt, 1) : npatt;
    for (int p = 1; p <= patterns; ++p) {
        if (!single)
            size += static_cast<std::size_t>(global_count(p));
        for (int q = 1; q <= nph; ++q)
            size += static_cast<std::size_t>(last_slot(q, p));
    }
    std::vector<std::string> names;
    try {
        names.reserve(size);
    } catch (const std::bad_alloc &) {
        // An empty list is the answer when the memory for the names can't be reserved.
        return {};
    }
    std::string name;
    auto put = [&](const std::string &n) { names.push_back(lkrn_text::fit(n, Width)); };
    if (!single)
        for (int p = 1; p <= npatt; ++p)
            for (int s = 1; s <= global_count(p); ++s) {
                Pattern_Param_Name(s, p, name);
                put(name);
            }
    for (int q = 1; q <= nph; ++q) {
        const Atoms &a = atoms[ix(q)];
        for (int at = a.first; at < a.first + a.count; ++at)
            for (int k = 1; k <= atom_count(at, q); ++k) {
                Atom_Param_Name(at, k, q, name, Width);
                put(name);
            }
        if (single)
            continue;
        const int nvk = std::clamp(t::Phase_Header(q).Nvk, 0, t::Max_Kvectors);
        for (int j = 1; j <= nvk; ++j)
            for (int c = 1; c <= 3; ++c) {
                Kvec_Param_Name(q, j, c, name, Width);
                put(name);
            }
    }
    // The phase parameters come last and are ordered by pattern first, then phase. The atoms and
    // vectors above don't depend on the pattern and are listed once.
    for (int p = 1; p <= patterns; ++p)
        for (int q = 1; q <= nph; ++q)
            for (int s = 1; s <= last_slot(q, p); ++s) {
                Phase_Param_Name(q, s, p, name);
                put(name);
            }
    return names;
}

} // namespace lkrn_param_names
