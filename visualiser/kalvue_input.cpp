/*
 * Loads one input file into Vis_Data step by step: the crystal first, then the extra cells, the
 * keywords, the detector block and the data files that keywords name. The structure-file reader
 * also hands back the text it read, and later keyword searches run over those lines through
 * Key_Lines. The order matters: the first cell and the resolution limit are settled before
 * reflections are calculated, and the geometry before angles are parsed. A helper that fails sets
 * data_error, read_input returns, and the entry point restores the state it copied beforehand.
 */
#include "visualiser/kalvue_input.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors.h"
#include "library/structure_files/structure_files.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "visualiser/ed_planes.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace su = lkrn_string_utilities;
namespace ru = lkrn_reflections_utilities;
namespace rt = lkrn_runtime;

constexpr int Eld_Unit = 26;

// The file's lines and the searches over them, each from line 1 unless said otherwise.
struct Key_Lines {
    std::vector<std::string> lines;
    int n = 0;

    // Callers take an empty result as the keyword being absent, so an optional file that is not
    // named is skipped, not failed.
    std::string text(std::string_view key) const {
        int start = 1;
        std::string value;
        su::read_key_str(lines, start, n, key, value);
        return lkrn_text::trimmed(value);
    }
    // Returns how many numbers the keyword carries, with 0 taken as not found. Given line, the
    // search starts there and the place it reached is written back, which lets read_cells step
    // through a repeated keyword. The integer readings in iv are dropped.
    int values(std::string_view key, std::span<float> v, int *line = nullptr) const {
        int start = line ? *line : 1;
        std::array<int, 20> iv{};
        int count = 0;
        su::read_key_value(lines, start, n, key, v, iv, count);
        if (line)
            *line = start;
        return count;
    }
};

// Fails the reading with one box.
void fail(std::string_view message) {
    report_error(message);
    Vis_Data.data_error = true;
}

// Walks through at most three cell lines. The first is only counted, because the structure-file
// reader has already filled cells[0]; the next two go to cells[1] and cells[2]. Running out of
// lines is a normal end, while a line with other than six numbers fails the whole reading.
void read_cells(const Key_Lines &k) {
    Visualiser_Data &d = Vis_Data;
    d.n_cells = 0;
    int start = 1;
    for (;;) {
        std::array<float, 20> v{};
        int line = start;
        const int count = k.values("cell", v, &line);
        if (count == 0)
            return;
        if (count != 6) {
            fail("The number of items for defining the Cell Parameters is wrong");
            return;
        }
        ++d.n_cells;
        if (d.n_cells > 1)
            lkrn_crystal_metrics::set_crystal_cell(
                {v[0], v[1], v[2]}, {v[3], v[4], v[5]},
                d.cells[static_cast<std::size_t>(d.n_cells - 1)]);
        if (d.n_cells == 3 || line >= k.n)
            return;
        start = line + 1;
    }
}

// Fills the shared Current_Detector, not Vis_Data. Without a line holding just psd_data it returns
// before touching the detector, which keeps its present values. With one, the defaults are set
// first and the following lines override them up to the end of the text, since no closing keyword
// is looked for.
void read_psd_block(const Key_Lines &k) {
    auto &det = lkrn_sxtal_geometry::Current_Detector;
    std::size_t i = 0;
    const auto lower = [&k](std::size_t j) {
        std::string l = lkrn_text::trimmed(su::l_case(k.lines[j]));
        return l.substr(0, std::min<std::size_t>(l.size(), 80));
    };
    for (; i < static_cast<std::size_t>(k.n); ++i)
        if (lower(i) == "psd_data")
            break;
    if (i >= static_cast<std::size_t>(k.n))
        return;
    det.name_inst = Default_Psd_Instrument;
    det.x_offset = det.z_offset = det.y_offset = 0.0f;
    det.distance = 764.0f;
    det.h_spacing = 2.5f;
    det.v_spacing = 1.5625f;
    det.n_horizontal = 640;
    det.n_vertical = 256;
    det.ipsd = 3;
    for (++i; i < static_cast<std::size_t>(k.n); ++i) {
        const std::string line = lower(i);
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        // Twelve is the length of nh_nv_pixels, and of pixel_mm_hv with the blank after it, so the
        // tail starts at the numbers. A line too short to hold any gives an empty tail.
        const std::string tail = line.size() > 12 ? line.substr(12) : std::string();
        if (line.compare(0, 9, "name_inst") == 0) {
            // The name as written, not lower-cased.
            const std::string as_written = lkrn_text::trimmed(k.lines[i]);
            std::string name =
                lkrn_text::trimmed(as_written.size() > 9 ? as_written.substr(9) : std::string());
            det.name_inst = name.substr(0, std::min<std::size_t>(name.size(), 12));
        } else if (line.compare(0, 12, "nh_nv_pixels") == 0) {
            // The numbers are read straight into the detector, so after a failure both are set
            // again and the pair is never half read and half default. The spacings below follow
            // the same rule.
            if (rt::read_list(tail, {det.n_horizontal, det.n_vertical}) != 0) {
                det.n_horizontal = 640;
                det.n_vertical = 256;
            }
        } else if (line.compare(0, 12, "pixel_mm_hv ") == 0) {
            if (rt::read_list(tail, {det.h_spacing, det.v_spacing}) != 0) {
                det.h_spacing = 2.5f;
                det.v_spacing = 1.5625f;
            }
        }
    }
}

// The lines of a data file named by a keyword (80 characters each); false after a failure.
bool data_file_lines(const std::string &file, const char *missing, std::vector<std::string> &out) {
    if (!rt::file_exists(file)) {
        fail(missing);
        return false;
    }
    int n = 0;
    su::number_lines(file, n);
    if (n <= 0) {
        fail("No lines could be read for " + file);
        return false;
    }
    out.assign(static_cast<std::size_t>(n), std::string());
    su::reading_lines(file, n, out);
    for (std::string &l : out)
        if (l.size() > 80)
            l.resize(80);
    return true;
}

constexpr const char *Missing_Reflections = "Reflection file not found. Please check it!";

// Returns the count of numbers on the last line, -1 after a failure, 0 without a file.
int read_hkl_file(const Key_Lines &k, int &n_lines) {
    Visualiser_Data &d = Vis_Data;
    n_lines = 0;
    const std::string name = k.text("hklfil");
    if (name.empty())
        return 0;
    d.hkl_file = name;
    std::vector<std::string> lines;
    if (!data_file_lines(name, Missing_Reflections, lines))
        return -1;
    n_lines = static_cast<int>(lines.size());
    // One entry per line of the file, so Ref[i] belongs to lines[i] even where that line gives no
    // usable data.
    ru::init_reflist(d.reflections, n_lines);
    int count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::array<float, 20> v{};
        std::array<int, 20> iv{};
        su::getnum(lines[i], v, iv, count);
        ru::Reflection_Type &r = d.reflections.Ref[i];
        const Vec3i h{iv[0], iv[1], iv[2]};
        // Five numbers are h k l Fo SFo, six are h k l Fo Fc SFo: in 1 0 2 35.0 34.2 0.8 the Fc is
        // 34.2 and the SFo 0.8. With five, Fc starts at 0. Any other count leaves these fields as
        // init_reflist set them.
        if (count == 5 || count == 6) {
            r.H = h;
            r.Fo = v[3];
            r.Fc = count == 6 ? v[4] : 0.0f;
            r.SFo = count == 6 ? v[5] : v[4];
        }
        r.S = ru::hs_i(h, d.cells[0]);
    }
    // The counts alone decide what a line is worth, so any error state left by the parsing is
    // cleared before later steps can see it.
    su::init_err_string();
    return count;
}

// A species without scattering data (an isotope written "7Li", an element without a neutron
// length) left every modulus 0 and the file read as if whole: refused, naming the species.
void structure_factor_failure() {
    namespace sfac = lkrn_structure_factors;
    if (!sfac::ERR_Struct_Factors)
        return;
    fail("The structure factors of " + lkrn_text::trimmed(Vis_Data.input_file) +
         " could not be calculated: " + lkrn_text::trimmed(sfac::ERR_Struct_Factors_Mess));
}

// Calculates structure factors in one of two ways. If the last line of the reflection file had
// five numbers, Fc is worked out for each reflection read; otherwise a list is generated out to
// d_min and calculated as a whole. Without atoms the reflections stay as they are.
void structure_factors(int hkl_lines, int last_count) {
    Visualiser_Data &d = Vis_Data;
    namespace sfac = lkrn_structure_factors;
    if (d.atoms.Natoms < 1)
        return;
    // X-rays are the default, also for an empty radiation text. That text was lower-cased by
    // read_input, so Neutrons matches neu here.
    std::string code = "XRA";
    if (d.radiation.find("neu") != std::string::npos)
        code = "NUC";
    else if (d.radiation.find("elec") != std::string::npos)
        code = "ELE";
    if (hkl_lines > 0 && last_count == 5) {
        sfac::Init_Hkl_Structure_Factor(
            d.atoms, code, code == "XRA" ? std::optional<float>(d.wavelength) : std::nullopt);
        for (ru::Reflection_Type &r : d.reflections.Ref) {
            if (sfac::ERR_Struct_Factors)
                break;
            float sf2 = 0.0f;
            sfac::Calc_Hkl_Structure_Factor("S", code, r.H, r.S * r.S, d.atoms, d.space_group, sf2);
            r.Fc = sf2;
        }
        structure_factor_failure();
        return;
    }
    const auto &g = d.space_group;
    const float s_max = 1.0f / d.d_min;
    // The list grows to the sphere of d_min, twice its length at the most as it grows: a
    // limit far below the atoms' spacings asks for more than any machine holds (0.001
    // angstrom, 10^12 reflections).
    if (!Room_For_Reflections(2.0 * Reflections_To(d.d_min, d.cells[0].CellVol),
                              sizeof(ru::Reflection_Type))) {
        d.data_error = true;
        return;
    }
    // Size limit for the generated list: the estimate for the sphere times the symmetry operators,
    // so a Centre_Kind of 2 with 4 reduced operators gives 8 times the estimate. The product is
    // formed in long long and capped at the largest int before it is narrowed. The max with 1
    // keeps a Centre_Kind of 0 from making the limit 0.
    int n = static_cast<int>(std::min<long long>(
        std::numeric_limits<int>::max(),
        static_cast<long long>(std::max(1, g.Centre_Kind)) * g.Num_Reduced_Ops *
            ru::get_maxnumref(s_max, d.cells[0].CellVol, std::nullopt, g.Multiplicity)));
    ru::hkl_gen_sxtal_list(d.cells[0], g, 0.0001f, s_max, n, d.reflections);
    ru::init_err_refl();
    sfac::Init_Structure_Factors(d.reflections, d.atoms, g, code);
    if (!sfac::ERR_Struct_Factors)
        sfac::Calc_Structure_Factors(d.atoms, g, d.reflections, code);
    structure_factor_failure();
}

// The file is optional, so no reffil keyword returns true with nothing loaded. Lines with exactly
// four numbers become points, three coordinates and a value; others are skipped, and only a file
// with no such line fails.
bool read_measured_points(const Key_Lines &k) {
    Visualiser_Data &d = Vis_Data;
    const std::string name = k.text("reffil");
    if (name.empty())
        return true;
    d.ref_file = name;
    std::vector<std::string> lines;
    if (!data_file_lines(name, Missing_Reflections, lines))
        return false;
    // Busy_Cursor is an optional hook, tested before each call. It is switched off before the
    // empty-list failure, so the box does not come up under a busy cursor.
    if (Busy_Cursor)
        Busy_Cursor(true);
    std::vector<Measured_Point> points;
    for (const std::string &l : lines) {
        std::array<float, 20> v{};
        std::array<int, 20> iv{};
        int count = 0;
        su::getnum(l, v, iv, count);
        if (count == 4)
            points.push_back({{v[0], v[1], v[2]}, {}, v[3]});
    }
    su::init_err_string();
    if (Busy_Cursor)
        Busy_Cursor(false);
    if (points.empty()) {
        fail("No valid reflections information could be read for " + name);
        return false;
    }
    d.measured_points = std::move(points);
    d.n_obs = static_cast<int>(d.measured_points.size());
    return true;
}

// A keyword that must carry exactly one number when it carries any.
bool single_value(const Key_Lines &k, std::string_view key, const char *message, float &value,
                  bool &found) {
    // No number is not an error: found is false and value keeps the default the caller put there.
    // Two or more fail.
    std::array<float, 20> v{};
    const int count = k.values(key, v);
    found = count >= 1;
    if (count >= 1 && count != 1) {
        fail(message);
        return false;
    }
    if (found)
        value = v[0];
    return true;
}

bool read_ed_file(const Key_Lines &k) {
    Visualiser_Data &d = Vis_Data;
    const std::string name = k.text("eldfil");
    if (name.empty())
        return true;
    d.eld_file = name;
    if (!rt::file_exists(name)) {
        fail("Electron diffraction file not found. Please check it!");
        return false;
    }
    if (rt::open_unit(Eld_Unit, name, {.status = rt::Status::Old, .action = rt::Action::Read}) !=
        0) {
        fail("Electron diffraction file not found. Please check it!");
        return false;
    }
    Read_ED_Planes(Eld_Unit);
    console_line(" => List of processed Electron Diffraction reciprocal experimental planes");
    console_line("   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
    for (int i = 0; i < d.n_ed_planes; ++i) {
        const ED_Plane &p = d.ed_planes[static_cast<std::size_t>(i)];
        // The centring is a single character and is passed on as text. Each row is 4 x 13 + 10 + 1
        // = 63 characters wide, with this letter last.
        const std::string letter(1, p.centring);
        console_line(rt::write_fmt("(4f13.4,10x,a1)",
                                   {p.u1_module, p.u2_module, p.angle, p.ref_angle, letter}));
    }
    d.ed_loaded = true;
    // Overrides whatever difgeom gave, which is why read_input reads that keyword before calling
    // this function.
    d.geometry = 5;
    rt::close_unit(Eld_Unit);
    return true;
}

// Tells where the numbers of a line go in Angle_Set::v. Only the first count entries of slots are
// used; the rest are 0 and would give the index -1.
struct Angle_Layout {
    int count;
    std::array<int, 6> slots; // 1-based slots of the numbers in order
    const char *message;
};

constexpr std::array<Angle_Layout, 5> Angle_Layouts = {{
    {3, {3, 4, 5}, "Error reading the angles for (bisecting geometry)"},
    {4, {1, 3, 4, 5}, "Error reading the angles for (4C+0D)"},
    {6, {1, 3, 4, 5, 6, 7}, "Error reading the angles for (4C+2D)"},
    {3, {1, 2, 3}, "Error reading the angles for (NB+0D)"},
    {5, {1, 2, 3, 6, 7}, "Error reading the angles for (NB+2D)"},
}};

// Runs last because it needs the final geometry. A geometry of -1, left when difgeom is absent, is
// refused here once an angle file is named. Geometry 5 has no layout, so its sets, one per line,
// keep their initial values.
bool read_angle_file(const Key_Lines &k) {
    Visualiser_Data &d = Vis_Data;
    const std::string name = k.text("angfil");
    if (name.empty())
        return true;
    d.hkl_file = name;
    std::vector<std::string> lines;
    if (!data_file_lines(name, Missing_Reflections, lines))
        return false;
    d.angle_sets.assign(lines.size(), Angle_Set{});
    d.n_obs = static_cast<int>(lines.size());
    if (d.geometry < 0 || d.geometry > 5) {
        fail("Diffractometer Geometry not known!");
        return false;
    }
    if (d.geometry < 5) {
        const Angle_Layout &layout = Angle_Layouts[static_cast<std::size_t>(d.geometry)];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::array<float, 20> v{};
            std::array<int, 20> iv{};
            int count = 0;
            su::getnum(lines[i], v, iv, count);
            // Each line must match the layout's count exactly. A heading therefore fails the file,
            // whereas read_measured_points skips it.
            if (count != layout.count) {
                su::init_err_string();
                fail(layout.message);
                return false;
            }
            for (int j = 0; j < layout.count; ++j)
                d.angle_sets[i]
                    .v[static_cast<std::size_t>(layout.slots[static_cast<std::size_t>(j)] - 1)] =
                    v[static_cast<std::size_t>(j)];
        }
        su::init_err_string();
    }
    d.angles_loaded = true;
    return true;
}

// The reading itself; stops at the first failure with data_error set.
void read_input() {
    Visualiser_Data &d = Vis_Data;
    d.data_error = false;
    d.angles_loaded = false;
    d.ed_loaded = false;
    const std::string rule(49, '-');
    console_line("");
    console_line(rule);
    console_line("-----  Output screen of the program Kalvue  -----");
    console_line(rule);
    console_line("");
    if (lkrn_text::trim(d.input_file).empty()) {
        d.data_error = true;
        return;
    }
    const std::string input = lkrn_text::trimmed(d.input_file);
    if (!rt::file_exists(input)) {
        fail("Input file " + input + " not found. Please check it!");
        return;
    }
    Key_Lines k;
    std::string crystal_error;
    {
        namespace sfl = lkrn_structure_files;
        sfl::File_List_Type list;
        // Cleared, so that a cell the file does not give is not taken from the last one.
        d.cells[0] = {};
        sfl::Read_Structure_File(input, d.cells[0], d.space_group, d.atoms, "LKF", std::nullopt,
                                 nullptr, &list);
        // The message is copied before init_err_form clears it, then held back: it is shown only
        // if the first cell turns out unusable, so a reader error that still left a cell does not
        // stop the reading.
        if (sfl::ERR_Form) {
            crystal_error = lkrn_text::trimmed(sfl::ERR_Form_Mess);
            if (sfl::ERR_Form_Place.line > 0)
                crystal_error += " (line " + rt::int_text(sfl::ERR_Form_Place.line) + ")";
        }
        sfl::init_err_form();
        k.lines = std::move(list.line);
        // The smaller count is taken, so loops up to n cannot index past the lines held.
        k.n = std::min(list.nlines, static_cast<int>(k.lines.size()));
    }
    d.title = k.text("title");
    read_cells(k);
    if (d.data_error)
        return;
    // Every list and view is built on the first cell.
    if (!(d.cells[0].cell[0] > 0.0f)) {
        fail("The crystal of " + input + " could not be read: " +
             (crystal_error.empty() ? std::string("no cell") : crystal_error));
        return;
    }
    if (lkrn_text::trim(d.space_group.Laue_Class).empty()) {
        const std::string laue = k.text("laue");
        d.laue = laue.substr(0, std::min<std::size_t>(laue.size(), 5));
    }
    const std::string radiation = su::l_case(k.text("radiation"));
    d.radiation = radiation.substr(0, std::min<std::size_t>(radiation.size(), 10));

    d.d_max = 50.0f;
    d.d_min = 1.0f;
    std::array<float, 20> v{};
    // The spelling dmin is tried only if d_min gives no number, so v[0] comes from the search that
    // succeeded.
    if (k.values("d_min", v) >= 1 || k.values("dmin", v) >= 1)
        d.d_min = v[0];
    // Every list and limit divides by it.
    if (!(d.d_min > 0.0f)) {
        fail("The resolution limit d_min must be positive");
        return;
    }
    // The limits form a cube reaching 1/d_min each way: a d_min of 0.5 gives -2 to 2 on each axis.
    d.xyz_min = {-1.0f / d.d_min, -1.0f / d.d_min, -1.0f / d.d_min};
    d.xyz_max = {1.0f / d.d_min, 1.0f / d.d_min, 1.0f / d.d_min};

    d.wavelength = 1.54056f;
    bool found = false;
    if (!single_value(k, "wave", "Error reading the Wavelength", d.wavelength, found))
        return;
    // A fallback, searched only if wave carries no number; with neither, the default above stands.
    if (!found && k.values("lambda", v) >= 1)
        d.wavelength = v[0];

    read_psd_block(k);

    int hkl_lines = 0;
    const int last_count = read_hkl_file(k, hkl_lines);
    if (last_count < 0)
        return;
    structure_factors(hkl_lines, last_count);
    if (d.data_error)
        return;
    if (!read_measured_points(k))
        return;

    d.det_distance = 0.0f;
    if (!single_value(k, "detsamp", "Error reading the Distance between Detector and Sample",
                      d.det_distance, found))
        return;
    // Stands for a geometry that was not given. The number read below is truncated, so 2.9 gives
    // 2, and its range is checked only when an angle file is named.
    d.geometry = -1;
    float geometry = 0.0f;
    if (!single_value(k, "difgeom", "Error reading the Diffractometer Geometry", geometry, found))
        return;
    if (found)
        d.geometry = static_cast<int>(geometry);
    if (!read_ed_file(k))
        return;
    // The result can be dropped: nothing follows, and a failure is already recorded in data_error.
    read_angle_file(k);
}

} // namespace

void Read_Kalvue_Input() {
    // A file that fails leaves the data of the last one whole.
    const Visualiser_Data kept = Vis_Data;
    // The detector lives outside Vis_Data and needs its own copy, because read_psd_block may have
    // changed it before a later step fails.
    const auto kept_detector = lkrn_sxtal_geometry::Current_Detector;
    read_input();
    if (Vis_Data.data_error) {
        Vis_Data = kept;
        // The copy brings back the flag of the earlier reading, so it is raised again after the
        // restore; in the other order the failure would be lost.
        Vis_Data.data_error = true;
        lkrn_sxtal_geometry::Current_Detector = kept_detector;
    }
}

} // namespace lkrn_visualiser
