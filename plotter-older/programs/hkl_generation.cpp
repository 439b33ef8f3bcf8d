/*
 * Lists the reflections of a crystal cell between two 2theta limits and writes them to two text
 * files. hkl_generation drives the run: defaults on first use, a dialog, the constraints of the
 * crystal system, then generation, sorting and output. The inputs and results live in the shared
 * hkl_gen_module, so a later run opens the dialog with the previous entries. The order matters,
 * because the limits and the cell sent to the library are computed from the values that the dialog
 * and the constraints leave in the module.
 */
#include "plotter-older/programs/hkl_generation.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/space_groups.h"
#include "plotter-older/programs/text_windows.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
namespace cs = lkrn_crystallographic_symmetry;
namespace cm = lkrn_crystal_metrics;
namespace ru = lkrn_reflections_utilities;
using lkrn_text::trim_right;

namespace {

// The Cu K-alpha1 wavelength in angstroms, the default when none usable is stored.
constexpr float Copper_Ka1 = 1.540598f;
constexpr double Pi = 3.14159265358979323846;

// A field that cannot be read gives an empty result, which callers must keep apart from a valid 0.
std::optional<float> read_real(const std::string &field) {
    float v = 0;
    if (rt::read_list(field, {v}) != 0)
        return std::nullopt;
    return v;
}

// Long texts, such as library errors or paths, are cut to 256 characters before display.
void message(std::string text) {
    if (text.size() > 256)
        text.resize(256);
    seam::message_box(trim_right(text), "Curvista message:");
}

} // namespace

// s is sin(theta)/lambda, so x is sin(theta). The arc sine is taken as atan(x / sqrt(1 - x * x)):
// x = 0.5 gives theta = 30 and a result of 60 degrees.
void calcul_2theta(float s, float lambda, float &two_theta) {
    const float x = s * lambda;
    // At x = 1 the root would be 0 and beyond it the square root has no real value. Those cases
    // and a NaN all give 180 degrees.
    if (std::isnan(x) || x * x >= 1.0f) {
        two_theta = 180.0f;
        return;
    }
    const float root = std::sqrt(1.0f - x * x);
    const float theta = std::atan(x / root);
    two_theta = static_cast<float>((theta + theta) * 180.0 * (1.0 / Pi));
}

// Forces the cell to fit the crystal system of the space group number. The tests run from the
// highest range down, so each needs only its lower bound. Group 225 with a = 5.4 and b = 10
// becomes 5.4 on all three edges with right angles; groups 1 and 2 are left as entered.
void verif_cell_parameters() {
    Hkl_Gen_Module &m = hkl_gen_module;
    auto &l = m.cell_lengths;
    auto &a = m.cell_angles;
    const int n = m.spg_number;
    if (n >= 195) {
        l[1] = l[2] = l[0];
        a = {90, 90, 90};
    } else if (n >= 143) {
        // The trigonal groups 143 to 167 are included, so they are treated on hexagonal axes with
        // gamma at 120.
        l[1] = l[0];
        a = {90, 90, 120};
    } else if (n >= 75) {
        l[1] = l[0];
        a = {90, 90, 90};
    } else if (n >= 16) {
        a = {90, 90, 90};
    } else if (n >= 3) {
        // Monoclinic cells take b as the unique axis, so beta is the one angle left free.
        a[0] = a[2] = 90;
    }
}

void init_hkl_generation_parameters() {
    Hkl_Gen_Module &m = hkl_gen_module;
    m.cell_lengths = {cp::cell_a, cp::cell_b, cp::cell_c};
    m.cell_angles = {cp::cell_alpha, cp::cell_beta, cp::cell_gamma};
    // A wavelength already set to 0.1 or more is kept; only a smaller one is replaced.
    if (m.hkl_wavelength < 0.1f)
        m.hkl_wavelength = Copper_Ka1;
    // hkl_generation tests this flag, so the defaults are set once and later runs keep what the
    // user entered.
    m.hkl_initialized = 1;
    m.two_theta_max = 180;
    m.two_theta_min = 0;
    m.hkl_title = std::string(32, ' ');
}

// ok becomes 1 only once every number has been read and accepted; each early return leaves it at
// 0, and the caller then stops.
void get_hkl_generation_parameters(int &ok) {
    Hkl_Gen_Module &m = hkl_gen_module;
    ok = 0;
    // Each entry reads like "225. F m -3 m". The number before the dot is parsed back after the
    // dialog, so this format and that parsing must change together.
    std::vector<std::string> entries(230);
    for (int n = 1; n <= 230; ++n)
        entries[n - 1] = lkrn_text::fit(rt::write_fmt("(i3)", {n}) + ". " +
                                            std::string(trim_right(list_space_groups[n - 1])),
                                        32);
    // Lengths and angles that are unset or too small to be real are shown as 10 and 90 instead.
    for (float &v : m.cell_lengths)
        if (v < 0.1f)
            v = 10.0f;
    for (float &v : m.cell_angles)
        if (v < 0.1f)
            v = 90.0f;
    // Group numbers count from 1, and group - 1 indexes the entries below, so 0 must not get
    // through.
    if (m.spg_number == 0)
        m.spg_number = 1;

    std::string title(trim_right(m.hkl_title));
    std::array<std::string, 6> cell;
    // Lengths take slots 0 to 2 and angles 3 to 5, while the dialog shows them in pairs: a with
    // alpha, b with beta, c with gamma.
    for (int i = 0; i < 3; ++i) {
        cell[i] = rt::write_fmt("(f10.5)", {m.cell_lengths[i]});
        cell[i + 3] = rt::write_fmt("(f10.3)", {m.cell_angles[i]});
    }
    std::string lambda = rt::write_fmt("(f10.5)", {m.hkl_wavelength}), t_min, t_max, chosen;
    macros::transf_variable_text_formate(m.two_theta_min, t_min);
    macros::transf_variable_text_formate(m.two_theta_max, t_max);
    int group = m.spg_number;
    using K = seam::Item_Kind;
    // The items hold pointers to the local strings, so the dialog's edits land in them directly.
    // These strings must outlive the call to dialog_box.
    std::vector<seam::Dialog_Item> items{
        {K::Text, "TITLE :"},
        {K::Edit, "", &title, nullptr, 0, 32},
        {K::Text, "a (A):"},
        {K::Edit, "", &cell[0], nullptr, 0, 10},
        {K::Text, "alpha (deg):"},
        {K::Edit, "", &cell[3], nullptr, 0, 10},
        {K::Text, "b (A):"},
        {K::Edit, "", &cell[1], nullptr, 0, 10},
        {K::Text, "beta (deg) :"},
        {K::Edit, "", &cell[4], nullptr, 0, 10},
        {K::Text, "c (A):"},
        {K::Edit, "", &cell[2], nullptr, 0, 10},
        {K::Text, "gamma (deg):"},
        {K::Edit, "", &cell[5], nullptr, 0, 10},
        {K::Text, "Enter wavelength (A):"},
        {K::Edit, "", &lambda, nullptr, 0, 10},
        {K::Text, "2Theta_min (deg):"},
        {K::Edit, "", &t_min, nullptr, 0, 10},
        {K::Text, "2Theta_max (deg):"},
        {K::Edit, "", &t_max, nullptr, 0, 10},
        {K::Text, "Space group:"},
        {K::Combo, "", &chosen, &group, 0, 32, entries},
        {K::Ok, "OK", nullptr, nullptr, seam::Dialog_Ok},
        {K::Cancel, "Cancel", nullptr, nullptr, seam::Dialog_Cancel},
    };
    // The items already point at chosen, so setting it here still preselects the current group.
    chosen = entries[static_cast<std::size_t>(group - 1)];
    const int button = seam::dialog_box(items, "Enter HKL generation parameters:");
    // A blank cell field ends the call even when OK was pressed.
    for (const std::string &c : cell)
        if (lkrn_text::trim(c).empty())
            return;
    if (button != seam::Dialog_Ok)
        return;
    m.hkl_title = lkrn_text::fit(title, 32);
    // This list and the next one run in parallel: entry i of one is the target of field i of the
    // other.
    std::array<float *, 7> values{&m.cell_lengths[0], &m.cell_lengths[1], &m.cell_lengths[2],
                                  &m.cell_angles[0],  &m.cell_angles[1],  &m.cell_angles[2],
                                  &m.hkl_wavelength};
    std::array<const std::string *, 7> fields{&cell[0], &cell[1], &cell[2], &cell[3],
                                              &cell[4], &cell[5], &lambda};
    // Values are stored one by one, so a bad field leaves the earlier ones updated. A value below
    // 1e-6 is stored too before the return; for a cell length or angle the next dialog then shows
    // 10 or 90 in its place.
    for (int i = 0; i < 7; ++i) {
        const std::optional<float> v = read_real(*fields[i]);
        if (!v)
            return;
        *values[i] = *v;
        if (*v < 1e-6f)
            return;
    }
    const std::optional<float> lo = read_real(t_min);
    if (!lo)
        return;
    // A lower limit that is negative or nearly zero becomes 0, while an upper limit of that kind
    // becomes 180 below, so entering 0 there means no upper limit.
    m.two_theta_min = *lo < 1e-6f ? 0.0f : *lo;
    const std::optional<float> hi = read_real(t_max);
    if (!hi)
        return;
    m.two_theta_max = *hi < 1e-6f ? 180.0f : *hi;
    // Reversed limits are not swapped but replaced by the full range: 40 and 20 become 0 and 180.
    // Equal limits are kept.
    if (m.two_theta_max < m.two_theta_min) {
        m.two_theta_max = 180;
        m.two_theta_min = 0;
    }
    ok = 1;
    // For "225. F m -3 m" the dot is at index 3: "225" becomes the group number and " F m -3 m"
    // the symbol text. The number selects the cell constraints and the symbol goes to the symmetry
    // library, so both must come from the same entry. Without a dot, the whole text is the symbol
    // and the old number stays.
    const std::string entry = chosen.substr(0, std::min<std::size_t>(chosen.size(), 20));
    const std::size_t dot = entry.find('.');
    int number = 0;
    if (dot != std::string::npos && rt::read_list(entry.substr(0, dot), {number}) == 0)
        m.spg_number = number;
    m.spg_text = lkrn_text::fit(dot == std::string::npos ? entry : entry.substr(dot + 1), 20);
    cp::cell_a = m.cell_lengths[0];
    cp::cell_b = m.cell_lengths[1];
    cp::cell_c = m.cell_lengths[2];
    cp::cell_alpha = m.cell_angles[0];
    cp::cell_beta = m.cell_angles[1];
    cp::cell_gamma = m.cell_angles[2];
}

void hkl_generation() {
    Hkl_Gen_Module &m = hkl_gen_module;
    if (m.hkl_initialized == 0) {
        init_hkl_generation_parameters();
        definition_space_groups();
    }
    int ok = 0;
    get_hkl_generation_parameters(ok);
    if (ok == 0)
        return;
    // Must come before the cell is built below, so that the volume and the spacings use the
    // constrained edges and angles.
    verif_cell_parameters();
    const float lambda = m.hkl_wavelength;
    // 2theta in degrees times Pi / 360 is theta in radians. With a wavelength of 1.540598, a limit
    // of 60 degrees gives 0.5 / 1.540598, about 0.3246, and 180 degrees gives about 0.6491, the
    // largest value that wavelength can reach.
    m.stl_min = static_cast<float>(std::sin(m.two_theta_min * Pi / 360.0) / lambda);
    m.stl_max = static_cast<float>(std::sin(m.two_theta_max * Pi / 360.0) / lambda);

    // A cell or a symbol the library refuses is said, and nothing is written.
    cm::Cell_Type cell;
    // The error state belongs to the library and outlives a call, so it is reset before each use;
    // otherwise an earlier refusal could be taken for one of this run.
    cm::init_err_crys();
    cm::set_crystal_cell(lkrn_vec3::Vec3{m.cell_lengths[0], m.cell_lengths[1], m.cell_lengths[2]},
                         lkrn_vec3::Vec3{m.cell_angles[0], m.cell_angles[1], m.cell_angles[2]},
                         cell);
    if (cm::ERR_Crys) {
        message(cm::ERR_Crys_Mess);
        return;
    }
    m.ref_count = ru::get_maxnumref(m.stl_max, cell.CellVol, m.stl_min);
    // No machine holds the list (a cell edge in another unit, say): said before any is made.
    if (m.ref_count > 10'000'000) {
        message("Too many reflections between the limits");
        return;
    }
    // The estimate is only a starting size; a negative one is taken as 0.
    std::size_t capacity = static_cast<std::size_t>(std::max(m.ref_count, 0));
    std::vector<ru::Hkl_Reflection_Type> reflections;
    cs::init_err_symm();
    cs::Set_SpaceGroup(trim_right(m.spg_text), m.hkl_space_group);
    if (cs::ERR_Symm) {
        message(cs::ERR_Symm_Mess);
        return;
    }
    // The volume estimate falls short for a thin shell of a large cell: a list cut at the
    // estimate would pass for the whole, so the array grows until every reflection fits.
    for (;;) {
        reflections.assign(capacity, {});
        ru::init_err_refl();
        ru::hkl_gen(cell, m.hkl_space_group, true, m.stl_min, m.stl_max, m.ref_count, reflections);
        // The loop ends on success, on an error that left room in the array and so has another
        // cause, or once the capacity has passed ten million.
        if (!ru::ERR_Refl || m.ref_count < static_cast<int>(capacity) || capacity > 10'000'000)
            break;
        // The added 64 lets an empty array grow as well: 0, 64, 192, 448.
        capacity = 2 * capacity + 64;
    }
    if (ru::ERR_Refl) {
        message(ru::ERR_Refl_Mess);
        return;
    }
    // The count comes from the generation, not from the capacity; the array can be longer, and its
    // entries past n are unused.
    const int n = m.ref_count;
    std::vector<float> s(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = reflections[static_cast<std::size_t>(i)].S;
    // Receives positions counted from 1, hence the - 1 where the reflections are read. The
    // reflections themselves are not moved.
    std::vector<int> order(s.size());
    lkrn_math_general::sort_r(s, n, order);

    m.hkl_out_file = in_current_folder("gen_hkl.out");
    m.hkl_txt_file = in_current_folder("gen_hkl_out.txt");
    std::string out, txt;
    // Both files share this header. The lead character opens each line except the column titles,
    // which carry their own; it is a blank in the listing and '!' in the plain text file.
    auto head = [&](char lead, std::string &f) {
        const std::string b(1, lead);
        auto line = [&f](const std::string &l) { f += l + "\n"; };
        line(b + "HKL list generation:");
        line(b + "-------------------");
        line(b);
        line(b + "Title:       " + lkrn_text::fit(m.hkl_title, 32));
        line(b + "Wavelength:  " + rt::write_fmt("(f10.5)", {lambda}));
        line(b + "2theta_min:  " + rt::write_fmt("(f10.5)", {m.two_theta_min}));
        line(b + "2theta_max:  " + rt::write_fmt("(f10.5)", {m.two_theta_max}));
        line(b + "Space group: " + lkrn_text::fit(m.hkl_space_group.HM_Symbol, 20));
        line(b + "Cell parameters: " +
             rt::write_fmt("(3f10.5)", {m.cell_lengths[0], m.cell_lengths[1], m.cell_lengths[2]}));
        line(b + "Cell angles:     " +
             rt::write_fmt("(3f10.5)", {m.cell_angles[0], m.cell_angles[1], m.cell_angles[2]}));
        line(b);
        line(b + "> Number of reflexions: " + rt::write_fmt("(i6)", {n}));
        line(b);
        line(lead == ' ' ? "          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)"
                         : "!         2theta(deg)    h   k   l");
        line(b);
    };
    head(' ', out);
    head('!', txt);
    for (int i = 1; i <= n; ++i) {
        const ru::Hkl_Reflection_Type &r =
            reflections[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)] - 1)];
        // S is sin(theta)/lambda, so by Bragg's law d = 1 / (2 * S): an S of 0.25 gives a spacing
        // of 2 angstroms.
        const float d = 0.5f / r.S;
        float tt = 0;
        calcul_2theta(r.S, lambda, tt);
        out += rt::write_fmt("(i6,1x,3i4,i6,6x,f8.5,4x,f8.5,8x,f7.3)",
                             {i, r.H[0], r.H[1], r.H[2], r.Mult, r.S, d, tt}) +
               "\n";
        txt += rt::write_fmt("(f7.3,3x,a,3i4,a)", {tt, "(", r.H[0], r.H[1], r.H[2], ")"}) + "\n";
    }
    // The first file that fails ends the run with no list window; if it is the second, the first
    // has already been replaced.
    for (const auto &[path, text] : {std::pair{&m.hkl_out_file, &out}, {&m.hkl_txt_file, &txt}})
        if (rt::replace_file_text(*path, *text) != 0) {
            message("The file " + *path + " cannot be written");
            return;
        }
    // Each run opens a list window of its own; the earlier ones stay.
    m.list_window = 0;
    // The window is given the path of the listing, so it is opened only after both files are
    // written.
    show_file(m.list_window, "HKL list: " + std::string(trim_right(m.hkl_out_file)),
              {0.5f, 0.05f, 0.45f, 0.45f}, m.hkl_out_file);
    message("hkl list stored in the " + std::string(trim_right(m.hkl_out_file)) + " and " +
            std::string(trim_right(m.hkl_txt_file)) + " file");
}

} // namespace curvista_programs
