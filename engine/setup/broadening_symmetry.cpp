/*
 * Stops the run when a size, strain or peak-shift coefficient is in use although its term breaks
 * the symmetry of the phase. Check_Broadening_Symmetry finds the models active for a phase and
 * pattern and hands each to check_family with its term names and first slot. There the terms are
 * evaluated by the profile routines at a few probe reflections and at their images under the
 * group's operators, and the values are compared. One index links a term's name, its value and its
 * parameter slot, so the name lists must keep the order of the slots.
 */
#include "engine/setup/broadening_symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codes/param_names.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/profiles/broadening_harmonics.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
using Names = std::vector<std::string_view>;

// The terms of each model in slot order, by the names of the control file's headings.
Names size_terms(int m) {
    // The position in the list is the offset from the first slot, so an entry must not be moved or
    // left out. A model without a list gives an empty one, and check_family then has nothing to
    // test.
    switch (m) {
    case 15:
        return {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"};
    case 16:
        return {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63-", "Y66+"};
    case 17:
        return {"K00", "K41", "K61", "K62", "K81"};
    case 18:
        return {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"};
    case 19:
        return {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"};
    case 20:
        return {"Y00", "Y20", "Y40", "Y43+", "Y43-"};
    case 21:
        return {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"};
    case 22:
        return {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"};
    default:
        return {};
    }
}

Names quartic_terms(int m) {
    // Models 2 and -2 differ in their last three terms: the odd powers fall on the first and third
    // index for 2, and on the first and second for -2.
    switch (m) {
    case 1:
        return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121",
                "S_112", "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"};
    case 2:
        return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"};
    case -2:
        return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"};
    case 3:
        return {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"};
    case 4:
    case 5:
        return {"S_400", "S_004", "S_220", "S_202"};
    case 6:
    case 7:
        return {"S_400", "S_004", "S_112", "S_211"};
    case 13:
    case 14:
        return {"S_400", "S_220"};
    default:
        return m >= 8 && m <= 12 ? Names{"S_400", "S_004", "S_112"} : Names{};
    }
}

Names harmonic_strain_terms(int m) {
    // Most models borrow the list of a size model, so a change in size_terms also changes the
    // strain check. Models 5, 12 and 14 have lists of their own: those of 4, 11 and 13 without the
    // "-" terms or, for 14, without "K62".
    switch (m) {
    case 1:
        return size_terms(22);
    case 2:
    case -2:
        return size_terms(15);
    case 3:
        return size_terms(18);
    case 4:
        return size_terms(21);
    case 5:
        return {"Y00", "Y20", "Y40", "Y44+", "Y60", "Y64+"};
    case 6:
    case 8:
        return size_terms(20);
    case 7:
    case 9:
    case 10:
        return size_terms(16);
    case 11:
        return size_terms(19);
    case 12:
        return {"Y00", "Y20", "Y40", "Y60", "Y66+"};
    case 13:
        return size_terms(17);
    case 14:
        return {"K00", "K41", "K61", "K81"};
    default:
        return {};
    }
}

// The quadratic terms of the peak-shift forms; their quartic ones are those of the strain.
Names shift_quadratic_terms(int m) {
    // The numbers are those of the strain models with 100 added to the size, so 103 goes with 3
    // and -102 with -2.
    switch (m) {
    case 101:
        return {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"};
    case 102:
        return {"D2_200", "D2_020", "D2_002", "D2_101"};
    case -102:
        return {"D2_200", "D2_020", "D2_002", "D2_110"};
    case 103:
        return {"D2_200", "D2_020", "D2_002"};
    case 113:
    case 114:
        return {"D2_200"};
    default:
        return m >= 104 && m <= 112 ? Names{"D2_200", "D2_002"} : Names{};
    }
}

// Selects in terms_at the routine that evaluates the terms.
enum class Family { Size, Quartic, Harmonic_Strain, Shift };

// Indices in general position: no two alike, none zero, so that no term vanishes on
// all of them by accident.
constexpr std::array<std::array<float, 3>, 6> Probes = {
    {{1, 2, 3}, {3, 1, 5}, {2, 5, 1}, {4, 1, 2}, {1, 3, 7}, {5, 4, 3}}};

// Quadratic form of the indices. Each mixed product is added once, from the upper triangle, so Q
// must hold its whole coefficient: (1, 2, 3) gives Q00 + 4 Q11 + 9 Q22 + 2 Q01 + 3 Q02 + 6 Q12.
struct Metric {
    lkrn_vec3::Mat3 Q{};
    float sq(const std::array<float, 3> &h) const {
        float s = 0.0f;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = i; j < 3; ++j)
                s += Q(i, j) * h[i] * h[j];
        return s;
    }
};

// The values of the model's terms for the reflection h, coefficients aside.
std::array<float, 21> terms_at(Family f, int iph, int ipat, int sm, const Metric &m,
                               const std::array<float, 3> &h) {
    // Starts at zero, so an element the routine does not set is the same for all reflections and
    // cannot be reported.
    std::array<float, 21> d{};
    // Worked out again for each reflection, images included, because the routines take it along
    // with the indices.
    const float SQ = m.sq(h);
    float v = 0.0f;
    switch (f) {
    case Family::Size:
        lkrn_size_broadening::Size_Broadening(ipat, 1, 1, h[0], h[1], h[2], iph, v, SQ, m.Q, &d);
        break;
    case Family::Quartic:
        lkrn_strain_broadening::STRAIN(ipat, 1, h[0], h[1], h[2], iph, v, SQ, m.Q, &d);
        break;
    case Family::Shift:
        lkrn_hkl_peak_shift::Hkl_Peak_Shift(ipat, 1, 1, h[0], h[1], h[2], iph, 1.0f, v, SQ, m.Q,
                                            &d);
        break;
    case Family::Harmonic_Strain: {
        // The strain is the square of the harmonic sum: its terms are the functions.
        const int laue = t::Phase_Symmetry(iph).Laue;
        const lkrn_vec3::Vec3 c = lkrn_broadening_detail::harmonic_direction(
            t::Phase_Cell(iph, ipat), laue, h[0], h[1], h[2], SQ);
        lkrn_broadening_detail::harmonic_terms(sm, c[0], c[1], c[2], d.data(),
                                               lkrn_broadening_detail::two_fold_along_a(laue));
        break;
    }
    }
    return d;
}

[[noreturn]] void refuse(int iph, int ipat, int slot, std::string_view term, std::string_view what,
                         std::string_view laue) {
    // Filled with the parameter's own name, so that the message points to the coefficient to be
    // changed.
    std::string name;
    lkrn_param_names::Phase_Param_Name(iph, slot, ipat, name);
    const std::string text = " => Phase " + lkrn_runtime::int_text(iph) + ", pattern " +
                             lkrn_runtime::int_text(ipat) + ": the " + std::string(what) +
                             " term " + std::string(term) + " (" +
                             std::string(lkrn_text::trim(name)) +
                             ") differs between reflections equivalent in the Laue class " +
                             std::string(laue) + ": fix it at 0 or choose the model of that class";
    lkrn_front_end::Stop_Warning(text, 1);
    // Keeps the promise of [[noreturn]] should Stop_Warning come back.
    throw lkrn_runtime::Program_Stop(text, 1);
}

// The term in element i of the family's values is in slot first_slot + i; the peak-shift
// forms put their quartic terms from element 6 (slot 70) on.
void check_family(Family f, int iph, int ipat, int sm, const Names &names, int first_slot,
                  std::string_view what) {
    const auto &group = t::Phase_Symmetry(iph).Space_Group;
    if (group.SymOp.empty() || names.empty())
        return;
    auto &table = t::Phase_Param_Table;
    Metric m;
    // Fills just the diagonal and the upper triangle, the elements Metric::sq reads. Cell_D,
    // Cell_E and Cell_F go to the pairs (1, 2), (0, 2) and (0, 1).
    m.Q(0, 0) = table.value(iph, Phase_Slot::Cell_A, ipat);
    m.Q(1, 1) = table.value(iph, Phase_Slot::Cell_B, ipat);
    m.Q(2, 2) = table.value(iph, Phase_Slot::Cell_C, ipat);
    m.Q(1, 2) = table.value(iph, Phase_Slot::Cell_D, ipat);
    m.Q(0, 2) = table.value(iph, Phase_Slot::Cell_E, ipat);
    m.Q(0, 1) = table.value(iph, Phase_Slot::Cell_F, ipat);
    // No more than the 21 elements that terms_at returns.
    const std::size_t n = std::min<std::size_t>(names.size(), 21);
    // For each term, scale collects the largest size seen and spread the largest change between a
    // probe and an image, over all probes and operators.
    std::vector<float> scale(n, 0.0f), spread(n, 0.0f);
    for (const auto &h : Probes) {
        const auto base = terms_at(f, iph, ipat, sm, m, h);
        for (const auto &op : group.SymOp) {
            // Reflections go with the rows of the operator: h' = h R.
            std::array<float, 3> e{};
            // Row vector times matrix: for the operator -y, x-y, z the probe (1, 2, 3) becomes (2,
            // -3, 3).
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t i = 0; i < 3; ++i)
                    e[j] += h[i] * static_cast<float>(op.Rot(i, j));
            const auto other = terms_at(f, iph, ipat, sm, m, e);
            for (std::size_t i = 0; i < n; ++i) {
                scale[i] = std::max({scale[i], std::fabs(base[i]), std::fabs(other[i])});
                spread[i] = std::max(spread[i], std::fabs(other[i] - base[i]));
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The limit is relative, so rounding does not count as a difference. A term going as the
        // fourth power of the first index is 1 at (1, 2, 3) and 16 at (2, -1, 3), far beyond it.
        // Blank names mark unused elements, and a term that is zero throughout passes.
        if (names[i].empty() || !(spread[i] > 1.0e-3f * scale[i]))
            continue;
        const int slot = first_slot + static_cast<int>(i);
        // A term that breaks the symmetry is accepted while both value and code are 0. A code
        // alone is enough to refuse it, since refinement could move the value away from 0.
        if (table.value(iph, slot, ipat) != 0.0f || table.code(iph, slot, ipat) != 0.0f)
            refuse(iph, ipat, slot, names[i], what, lkrn_text::trim(group.Laue_Class));
    }
}

} // namespace

void Check_Broadening_Symmetry(int iph, int ipat) {
    const auto &h = t::Phase_Header(iph);
    if (t::Phase_Pattern(iph, ipat).Contr == 0)
        return;
    const int size = h.Size_Model, sm = h.Strain_Model;
    // The strain models with a symmetry-bound list of terms; other values of Strain_Model are not
    // tested as strain.
    const bool laue_sm = sm == -2 || (sm >= 1 && sm <= 14);
    if (!lkrn_size_broadening::Quadratic_Size_Form(iph) && size >= 15 && size <= 22)
        check_family(Family::Size, iph, ipat, size, size_terms(size), Phase_Slot::Size1, "size");
    // The quartic form here and the harmonic form at the end both start at Strain1, so Str decides
    // how those slots are read.
    if ((h.Str == 1 || h.Str == -1) && laue_sm)
        check_family(Family::Quartic, iph, ipat, sm, quartic_terms(sm), Phase_Slot::Strain1,
                     "strain");
    const int mods = t::Ishif(iph);
    if (mods == -102 || (mods >= 101 && mods <= 114)) {
        Names names = shift_quadratic_terms(mods);
        // Pads with blank names up to six, so that the quartic terms begin at element 6 whatever
        // the model. Model 103 has three quadratic names, three blanks, and then "D4_400" for slot
        // 64 + 6 = 70.
        names.resize(6);
        // Owns the text of the quartic names, since names holds only views. It is filled
        // completely before the views are taken, because a growing vector may move its strings,
        // and it must outlive the call of check_family.
        std::vector<std::string> quartic;
        for (std::string_view q : quartic_terms(mods == -102 ? -2 : mods - 100))
            quartic.push_back("D4_" + std::string(q.substr(2)));
        for (const auto &q : quartic)
            names.push_back(q);
        // mods is passed in the place of the strain model, which terms_at reads only for the
        // harmonic strain.
        check_family(Family::Shift, iph, ipat, mods, names, 64, "peak-shift");
    }
    if (h.Str == 4 && laue_sm)
        check_family(Family::Harmonic_Strain, iph, ipat, sm, harmonic_strain_terms(sm),
                     Phase_Slot::Strain1, "strain");
}

} // namespace lkrn_setup_phases
