/*
 * Supplies the CIF and VESTA writers with a checked output file and with the texts and numbers
 * they print. Export_File remembers the first failure, ignores later lines and tells the user at
 * close, so writers need not test each record. The value functions read the engine tables by
 * global atom index, which atom_offset gives for a phase, and scale each parameter's standard
 * deviation by the code of the value that carries it. Displacements and occupancies are converted
 * here from the refined quantities to those a CIF expects.
 */
#include "engine/export/cif_detail.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/export/export_support.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"

namespace lkrn_cif_detail {

namespace {
namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;
using lkrn_model_slots::Phase_Slot;
// 8 pi squared, the factor in B = 8 pi^2 U; a Biso of 0.79 gives a U of about 0.010.
constexpr double Eight_Pi2 = 78.95683520871486;
} // namespace

namespace {
// Another component still writing the same file would interleave its records
// with ours; its stream is not ours to close, so the file is not written.
bool held_by_a_unit(const std::string &name) {
    std::error_code ec;
    // Resolved paths make "./a.cif" and "a.cif" compare equal, and the weak form also accepts a
    // file that does not exist yet.
    const auto self = std::filesystem::weakly_canonical(name, ec);
    for (int u = 1; u <= 499; ++u) {
        const auto f = rt::unit_file(u);
        if (!f)
            continue;
        std::error_code e2;
        const auto other = std::filesystem::weakly_canonical(*f, e2);
        // If either path cannot be resolved, the names are compared as written.
        if (!ec && !e2 ? other == self : *f == name)
            return true;
    }
    return false;
}
} // namespace

Export_File::Export_File(std::string name) : name_(std::move(name)) {
    // A file held by another unit is treated like a lack of free units: the object is marked
    // failed and nothing is opened or replaced.
    const int u = held_by_a_unit(name_) ? -1 : rt::free_unit(60, 499);
    if (u < 0) {
        failed_ = true;
        return;
    }
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    if (rt::open_unit(u, name_, o) != 0) {
        failed_ = true;
        return;
    }
    // Set only after the open succeeded, so a unit number here means a connection this object has
    // to close.
    unit_ = u;
}

Export_File::~Export_File() {
    // An explicit close() has already set unit_ to -1, so the unit is not closed twice.
    if (unit_ >= 0)
        close();
}

void Export_File::line(std::string_view text) {
    // After the first failed write the remaining lines are dropped, since the file is incomplete
    // anyway.
    if (unit_ < 0 || failed_)
        return;
    if (rt::write_record(unit_, text) != 0)
        failed_ = true;
}

void Export_File::lines(std::span<const std::string_view> block) {
    for (std::string_view l : block)
        line(l);
}

bool Export_File::close() {
    if (unit_ >= 0) {
        // A failing close counts as a failed write, because buffered records may reach the disk
        // only at this point.
        if (rt::close_unit(unit_) != 0)
            failed_ = true;
        unit_ = -1;
    }
    if (failed_)
        lkrn_front_end::Write_Message(Write_Failure_Text(name_));
    // The result is saved before the flag is cleared, so a second close() gives no second message
    // and returns true.
    const bool ok = !failed_;
    failed_ = false; // reported once
    return ok;
}

std::string Write_Failure_Text(std::string_view file) {
    return " => The file " + std::string(lkrn_text::trim(file)) +
           " could not be written completely";
}

std::string value_text(float value, float sigma) {
    return std::string(lkrn_text::trim_right(lkrn_string_utilities::value_text_kept(value, sigma)));
}

float valx(int n) {
    // Entry 0 is not a parameter, so a fixed value with number 0 gives 0, as does a number past
    // the end of the array.
    const auto &w = lkrn_work_arrays::Work_Arrays.VALX;
    return n > 0 && static_cast<std::size_t>(n) < w.size() ? w(static_cast<std::size_t>(n)) : 0.0f;
}
float svalx(int n) {
    const auto &w = lkrn_work_arrays::Work_Arrays.SVALX;
    return n > 0 && static_cast<std::size_t>(n) < w.size() ? w(static_cast<std::size_t>(n)) : 0.0f;
}

float value_sigma(int n, float code) {
    const auto &own = lkrn_results_state::Param_Sigma;
    if (n <= 0 || static_cast<std::size_t>(n) >= own.size())
        return 0.0f;
    // A composed codeword of number n lies at 10 n or beyond; a multiplier below 10.
    const float c = std::fabs(code), ten_n = 10.0f * static_cast<float>(n);
    // For parameter 12 a composed codeword of 120.5 gives a multiplier of 0.5, and a plain code of
    // 0.5 gives the same. With a parameter sigma of 0.02 both yield 0.01. The margin of 0.5 keeps
    // a codeword rounded slightly below 10 n on the composed side.
    const float m = c >= ten_n - 0.5f ? c - ten_n : c;
    return m * own[static_cast<std::size_t>(n)];
}

int atom_offset(int ph) {
    int n = 0;
    // A negative Nat counts as no atoms. With 4 and 3 atoms in the first two phases, phase 3 gets
    // 7 and its first atom is 8.
    for (int q = 1; q < ph && q <= t::Max_Phases; ++q)
        n += std::max(t::Phase_Header(q).Nat, 0);
    return n;
}

std::array<std::string, 6> cell_texts(int ph, int p) {
    std::array<std::string, 6> out;
    const int laue = t::Phase_Symmetry(ph).Laue;
    const bool hexagonal = laue >= 8 && laue <= 12;
    for (int j = 0; j < 6; ++j) {
        // Cell parameters are phase slots 6 to 11.
        const int n =
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, Phase_Slot::Cell_A + j, p)];
        const float plain = t::Phase_Cell(ph, p)[static_cast<std::size_t>(j)];
        // A standard deviation is shown only for a parameter with a number, that is, a refined
        // one. In the hexagonal Laue classes 8 to 12 the angles are fixed by symmetry and stay
        // plain.
        if (n != 0 && !(hexagonal && j >= 3))
            out[static_cast<std::size_t>(j)] = value_text(
                plain, lkrn_results_state::Phase_Cell_Sigma[ph - 1][static_cast<std::size_t>(p - 1)]
                                                           [static_cast<std::size_t>(j)]);
        else
            out[static_cast<std::size_t>(j)] = value_text(plain, 0.0f);
    }
    // Copying the finished text gives b the same digits and standard deviation as a, whatever b's
    // own table entry holds.
    if (hexagonal)
        out[1] = out[0];
    return out;
}

bool Own_Form_Factor(std::string_view typ, bool multipoles) {
    const std::string_view key = lkrn_text::trim(typ);
    // A refined f' f'', a shell or a shape: "AnOM" named no element.
    if (key == "SPHS" || key == "PARA" || key == "ELLI" || key == "CYLI" || key == "SASH" ||
        key == "TORE" || key == "SPHE" || key == "ANOM")
        return true;
    return multipoles && (key == "DIPO" || key == "QUAD" || key == "HXAP" || key == "OCTU" ||
                          key == "DISP" || key == "MULT" || key == "MPOL");
}

std::string type_symbol(int a, int jbt, bool multipoles) {
    const std::string typ = lkrn_text::fit(t::Typ(a), 4);
    // Padded to six characters so that s[0] and s[1] exist for short types as well.
    std::string s = lkrn_text::fit(typ, 6);
    if (Own_Form_Factor(typ, multipoles)) {
        const std::string label = lkrn_text::fit(t::Atom(a), 6);
        s = lkrn_text::fit(label.substr(0, 2), 6);
        // A one-letter element is followed by its number in the label: "O1" becomes "O".
        if (s[1] >= '0' && s[1] <= '9')
            s[1] = ' ';
    }
    // A magnetic atom's Typ names its magnetic form factor (MMN3): the element is its 2nd and
    // 3rd characters, in a phase of magnetic atoms alone (Jbt 1) as in a combined one.
    const int nt = t::N_t(a);
    // Comes after the label rule and overrides it. "MMN3" yields "MN", which the case step below
    // turns into "Mn"; for a one-letter element the digit in second place is blanked.
    if ((std::abs(jbt) == 10 || std::abs(jbt) == 1) && (nt == 1 || nt == 3)) {
        s = lkrn_text::fit(typ.substr(1, 2), 6);
        if (s[1] >= '0' && s[1] <= '9')
            s[1] = ' ';
    }
    // Only the first two characters change case, so a charge after them is kept for
    // cif_ion_symbol.
    if (s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    if (s[1] >= 'A' && s[1] <= 'Z')
        s[1] = static_cast<char>(s[1] - 'A' + 'a');
    return lkrn_structure_files::cif_ion_symbol(s);
}

float u_equivalent(const lkrn_crystal_metrics::Tensor6 &u,
                   const lkrn_crystal_metrics::Cell_Type &cell, bool absolute) {
    // Tensor order 11, 22, 33, 12, 13, 23; off-diagonal terms count twice.
    static constexpr int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
    double sum = 0.0;
    for (int k = 0; k < 6; ++k) {
        const std::size_t i = static_cast<std::size_t>(I[k]), j = static_cast<std::size_t>(J[k]);
        // In an orthogonal cell the diagonal coefficients are 1 and the others 0, so U values of
        // 0.01, 0.02 and 0.03 give 0.02.
        double c = static_cast<double>(cell.rcell[i]) * cell.rcell[j] * cell.GD[i][j];
        if (k >= 3)
            c *= 2.0;
        // In an oblique cell some cross terms are negative. For standard deviations they would
        // cancel the others, so their size is added instead.
        if (absolute)
            c = std::fabs(c);
        sum += c * u[static_cast<std::size_t>(k)];
    }
    return static_cast<float>(sum / 3.0);
}

std::string aniso_row(int a, const lkrn_crystal_metrics::Cell_Type &cell, std::size_t max_length) {
    const Displacement disp = displacement(a, cell);
    std::string buf = " " + lkrn_text::fit(t::Atom(a), 6);
    // The buffer is trimmed before a value is added, so the fields are separated by blanks but not
    // aligned in columns.
    for (std::size_t k = 0; k < 6; ++k)
        buf = std::string(lkrn_text::trim_right(buf)) + " " + value_text(disp.uij[k], disp.suij[k]);
    return std::string(lkrn_text::trim_right(buf.substr(0, std::min(buf.size(), max_length))));
}

Displacement displacement(int a, const lkrn_crystal_metrics::Cell_Type &cell) {
    auto &at = t::Atom_Param_Table;
    Displacement d;
    // N_t 0, 1 and 4 carry an isotropic B, and 2, 3 and 5 the six betas. Another N_t leaves the
    // default kind "." with zeros.
    switch (t::N_t(a)) {
    case 0:
    case 1:
    case 4: {
        d.kind = "Uiso";
        const int nb = at.param_number(a, Atom_Slot::Biso);
        d.u = static_cast<float>(at.value(a, Atom_Slot::Biso) / Eight_Pi2);
        d.su = static_cast<float>(value_sigma(nb, at.code(a, Atom_Slot::Biso)) / Eight_Pi2);
        break;
    }
    case 2:
    case 3:
    case 5: {
        d.kind = "Uani";
        lkrn_crystal_metrics::Tensor6 beta{}, sbeta{};
        for (int k = 0; k < 6; ++k) {
            // The six betas occupy consecutive slots from Beta11 on, in the tensor order that
            // u_equivalent expects.
            beta[static_cast<std::size_t>(k)] = at.value(a, Atom_Slot::Beta11 + k);
            sbeta[static_cast<std::size_t>(k)] = value_sigma(
                at.param_number(a, Atom_Slot::Beta11 + k), at.code(a, Atom_Slot::Beta11 + k));
        }
        d.uij = lkrn_crystal_metrics::convert_betas_u(beta, cell);
        // The conversion scales each component by a factor of the cell, so it serves for the
        // standard deviations too.
        d.suij = lkrn_crystal_metrics::convert_betas_u(sbeta, cell);
        d.u = u_equivalent(d.uij, cell, false);
        d.su = u_equivalent(d.suij, cell, true);
        break;
    }
    default:
        break;
    }
    return d;
}

std::optional<std::array<float, 2>> occupancy(int a, int ph, int group_multiplicity) {
    if (group_multiplicity == 0)
        return std::nullopt;
    // The refined Occ includes the site multiplicity over that of the group, so this ratio is
    // divided out, then the value of the first site. For a site of 4 in a group of 8, an Occ of
    // 0.25 and a norm of 0.5 give 0.25 / 0.5 / 0.5 = 1. The standard deviation takes the same
    // divisors.
    const float m = static_cast<float>(lkrn_export_support::detail::site_multiplicity(a, ph)) /
                    static_cast<float>(group_multiplicity);
    const float norm = lkrn_export_support::detail::first_site_occupancy(ph);
    if (m == 0.0f || norm == 0.0f)
        return std::nullopt;
    auto &at = t::Atom_Param_Table;
    const float occ = at.value(a, Atom_Slot::Occ) / m / norm;
    const float s =
        value_sigma(at.param_number(a, Atom_Slot::Occ), at.code(a, Atom_Slot::Occ)) / m / norm;
    if (!std::isfinite(occ) || !std::isfinite(s))
        return std::nullopt;
    return std::array<float, 2>{occ, s};
}

bool Anisotropic_Atom(int a) {
    const int nt = t::N_t(a);
    // The same values as the "Uani" cases in displacement; a change to one needs the other, or an
    // atom's kind and its aniso row would disagree.
    return nt == 2 || nt == 3 || nt == 5;
}

int Aniso_Indicator(int ph) {
    const int n0 = atom_offset(ph);
    for (int i = 1; i <= t::Phase_Header(ph).Nat; ++i)
        if (Anisotropic_Atom(n0 + i))
            return 1;
    return 0;
}

std::string block_name(std::string_view text, std::string_view fallback) {
    std::string s(lkrn_text::trim(text));
    // Outer blanks are dropped first, so only inner ones turn into underscores: " Fe2 O3 " gives
    // "Fe2_O3".
    if (s.empty())
        return std::string(fallback);
    for (char &c : s)
        if (c == ' ' || c == '\t')
            c = '_';
    return s;
}

std::string unique_block_name(std::string name, int number, std::vector<std::string> &taken) {
    const auto used = [&](const std::string &n) {
        const std::string low = lkrn_text::lower(n);
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string &t) { return lkrn_text::lower(t) == low; });
    };
    // With "Phase" taken, "PHASE" and number 2 give "PHASE_2", and if that is taken too,
    // "PHASE_2_2". The name grows on each pass, so the loop ends once it is longer than the names
    // in the list.
    while (used(name))
        name += "_" + rt::int_text(number);
    taken.push_back(name);
    return name;
}

} // namespace lkrn_cif_detail
