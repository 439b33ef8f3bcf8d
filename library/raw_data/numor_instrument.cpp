/*
 * Reads a keyword file into the shared Current_Instrm and Current_Orient, writes them out as a
 * keyword file or as a listing, loads built-in defaults, and replaces the wavelength and matrix in
 * an existing file. Reading takes all lines into memory and walks them with one cursor, which
 * keywords with following value lines move further. Orientations go through Set_Current_Instrm_UB,
 * which stores the matrix already multiplied by the setting matrix, together with its inverse; the
 * file writer takes that product apart again. An update needs Current_Instrm_Set, which reading or
 * loading the defaults turns on.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"

namespace lkrn_raw_data {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

namespace {

using detail::set_error;

constexpr std::size_t Instrm_Line_Length = 120;

// One keyword line: left-adjusted, cut to 120 characters.
std::string instrument_line(std::string_view record) {
    // The cut precedes the trim, so leading blanks use up part of the 120 characters.
    std::string_view s = record.substr(0, std::min(record.size(), Instrm_Line_Length));
    return std::string(lkrn_text::trim(s));
}

// Expects a line that is already trimmed: the marker is looked for in the first character only.
// The test for an empty line has to come first, before line[0] is used.
bool is_comment_or_empty(std::string_view line) {
    return line.empty() || line[0] == '!' || line[0] == '#';
}

// Keyword (upper case) and value (left-adjusted, without trailing blanks) of a line.
void split_keyword(std::string_view line, std::string &keyword, std::string &value) {
    // Only a blank ends the keyword, a tab does not. "wave 1.5" gives "WAVE" and "1.5"; a line
    // without a blank is all keyword, with an empty value.
    const std::size_t b = line.find(' ');
    keyword = lkrn_text::upper(line.substr(0, b));
    value =
        b == std::string_view::npos ? std::string() : std::string(lkrn_text::trim(line.substr(b)));
}

std::string cut(std::string_view text, std::size_t width) {
    return std::string(lkrn_text::trim_right(text.substr(0, std::min(width, text.size()))));
}

// Free-format read that goes on over the following lines when the targets are not all
// filled, as a list-directed read of a unit does; `next` is the line after the last one
// taken. Empty lines are passed over.
bool read_over_lines(const std::vector<std::string> &lines, std::size_t &next,
                     std::span<const lkrn_runtime::In> targets) {
    // The text grows by one line per attempt and is read again from its start. For three targets,
    // "0.1 0.2" runs out of data, and adding the next line "0.3" fills them all. The blank put
    // between the lines keeps the last number of one from running into the first of the next.
    std::string text;
    while (next < lines.size()) {
        text += ' ';
        text += lines[next++];
        const int st = lkrn_runtime::read_list(text, targets);
        if (st == 0)
            return true;
        // Only running out of data asks for another line; a value that cannot be converted fails
        // at once. In both cases `next` has already moved past the line.
        if (st != lkrn_runtime::IOSTAT_END)
            return false;
    }
    return false;
}

// The search is case-sensitive and finds the word anywhere in the geometry text. The answer
// decides whether the file form holds a wavelength band or a matrix with efficiencies.
bool has_laue(const Diffractometer_Type &d) {
    return d.geom.find("Laue") != std::string::npos;
}

// Negative sizes count as 0, since the cast would turn them into huge dimensions.
void set_alphas(int horiz, int vert, float value) {
    Current_Instrm.alphas.assign(static_cast<std::size_t>(std::max(horiz, 0)),
                                 static_cast<std::size_t>(std::max(vert, 0)), value);
}

// What one file read keeps besides the instrument itself.
struct Instrm_Read {
    bool ub_read = false;
    bool setting_read = false;
    bool alphas_read = false;
    // Motor counts taken from the file being read. Zero means that no count has come yet, which
    // makes a limits block an error even if Current_Instrm still holds a count from before.
    int n_ang = 0;
    int n_disp = 0;
    // Grid size for the efficiencies when the file has no DIM_XY line.
    int horiz = 32;
    int vert = 32;
    bool wave_given = false;
    float wave = 0;
    Mat3 ub{};
    Mat3 setting = Mat3::identity();
};

// Motor lines: name (12), minimum, maximum, offset.
template <std::size_t N>
bool read_motors(const std::vector<std::string> &lines, std::size_t &next, int count,
                 std::array<std::string, N> &names, std::array<std::array<float, 2>, N> &limits,
                 std::array<float, N> &offsets) {
    // The caller must keep count within N, as nothing is checked here; the NUM_ANG and NUM_DISP
    // branches see to it.
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        std::string name;
        float lo = 0, hi = 0, off = 0;
        // Read into locals first, so a line that fails leaves the table entry of that motor
        // unchanged. Entries read before it remain stored.
        const lkrn_runtime::In t[] = {name, lo, hi, off};
        if (!read_over_lines(lines, next, t))
            return false;
        names[k] = cut(name, 12);
        limits[k] = {lo, hi};
        offsets[k] = off;
    }
    return true;
}

// One keyword line; false with the message suffix on a failure.
bool keyword_line(const std::string &keyword, const std::string &value,
                  const std::vector<std::string> &lines, std::size_t &next, Instrm_Read &r,
                  std::string &suffix) {
    using lkrn_runtime::read_list;
    // This is the shared instrument itself, not a copy: what earlier lines have set stays set when
    // a later line fails.
    Diffractometer_Type &d = Current_Instrm;
    if (keyword == "INFO") {
        d.info = cut(value, 80);
    } else if (keyword == "NAME") {
        d.name = cut(value, 12);
    } else if (keyword == "GEOM") {
        // The cut covers the code and the text together: "2 4C-Diff High-Chi" becomes "2 4C-Diff
        // High-", giving code 2 and geometry "4C-Diff High-".
        const std::string v = value.substr(0, std::min<std::size_t>(value.size(), 15));
        int code = 0;
        if (read_list(v, {code}) != 0) {
            suffix = ", reading the geometry code";
            return false;
        }
        d.geom_code = code;
        const std::size_t b = v.find(' ');
        d.geom = b == std::string::npos ? std::string() : std::string(lkrn_text::trim(v.substr(b)));
    } else if (keyword == "BLFR") {
        d.bl_frame = cut(value, 6);
    } else if (keyword == "DIST_UNITS") {
        d.dist_units = cut(value, 4);
    } else if (keyword == "ANGL_UNITS") {
        d.angl_units = cut(value, 4);
    } else if (keyword == "DET_TYPE") {
        d.det_type = cut(value, 30);
        // Value used when the text carries no "ipsd" part. With "Flat_rect ipsd 1" the number
        // after the word replaces it, while det_type keeps the whole text.
        d.ipsd = 2;
        const std::size_t p = d.det_type.find("ipsd");
        if (p != std::string::npos) {
            int ipsd = 0;
            if (read_list(std::string_view(d.det_type).substr(p + 4), {ipsd}) != 0) {
                suffix = ", reading the type of detector (ipsd)";
                return false;
            }
            d.ipsd = ipsd;
        }
    } else if (keyword == "DIST_DET") {
        if (read_list(value, {d.dist_sdetr}) != 0) {
            suffix = ", reading the distance sample-detector";
            return false;
        }
    } else if (keyword == "WAVE") {
        // Read into a local, so that a damaged line leaves the stored limits alone. A single
        // wavelength is kept as a band of zero width.
        float w = 0;
        if (read_list(value, {w}) != 0) {
            suffix = ", reading the wavelength";
            return false;
        }
        d.lambda_min = d.lambda_max = w;
        r.wave = w;
        r.wave_given = true;
    } else if (keyword == "WAVE_LIMITS") {
        // If the file has both WAVE and WAVE_LIMITS, the later line wins. Limits of 0.7 and 5.5
        // give an orientation wavelength of 3.1.
        float lo = 0, hi = 0;
        if (read_list(value, {lo, hi}) != 0) {
            suffix = ", reading the wavelength limits";
            return false;
        }
        d.lambda_min = lo;
        d.lambda_max = hi;
        // The orientation takes the centre of the band.
        r.wave = (lo + hi) * 0.5f;
        r.wave_given = true;
    } else if (keyword == "DIM_XY") {
        float hs = 0, vs = 0;
        int hp = 0, vp = 0;
        // The pixels size the detector's efficiencies: a damaged line must not size them.
        if (read_list(value, {hs, vs, hp, vp}) != 0 ||
            !lkrn_runtime::memory_allows(
                lkrn_runtime::array_bytes({std::max(hp, 0), std::max(vp, 0)}, sizeof(float)))) {
            suffix = ", reading the dimensions of the detector";
            return false;
        }
        d.horiz_size = hs;
        d.vert_size = vs;
        // The pixel counts are also kept in r, where DET_ALPHAS takes its grid size from; DIM_XY
        // therefore has to come before it in the file.
        d.horiz_pxel = r.horiz = hp;
        d.vert_pxel = r.vert = vp;
    } else if (keyword == "GAPS_DET") {
        if (read_list(value, {d.anode_gap, d.cathode_gap}) != 0) {
            suffix = ", reading the gaps between anodes and between cathodes";
            return false;
        }
    } else if (keyword == "UBMAT") {
        // Each row starts on a new line and may run over several. The matrix is only collected
        // here and is applied once the whole file has been read.
        for (std::size_t i = 0; i < 3; ++i) {
            const lkrn_runtime::In t[] = {r.ub(i, 0), r.ub(i, 1), r.ub(i, 2)};
            if (!read_over_lines(lines, next, t)) {
                suffix = ", reading the UB-matrix";
                return false;
            }
        }
        r.ub_read = true;
    } else if (keyword == "SETTING") {
        // All nine numbers must stand on the keyword line itself, e1 first, then e2 and e3. They
        // become the columns of the setting matrix, not its rows.
        float v[9] = {};
        if (read_list(value, {std::span<float>(v)}) != 0) {
            suffix = ", reading the setting vectors";
            return false;
        }
        d.e1 = Vec3{v[0], v[1], v[2]};
        d.e2 = Vec3{v[3], v[4], v[5]};
        d.e3 = Vec3{v[6], v[7], v[8]};
        r.setting = Mat3::from_cols(d.e1, d.e2, d.e3);
        r.setting_read = true;
    } else if (keyword == "NUM_ANG" || keyword == "NUM_DISP") {
        const bool ang = keyword == "NUM_ANG";
        int n = 0;
        // A count that cannot be read is no error: the stored count stays and is the one used for
        // the limits block.
        if (read_list(value, {n}) == 0) {
            // The motor tables hold 15 angular and 10 displacement motors.
            if (n > (ang ? 15 : 10)) {
                suffix = ang ? ", reading the number of angular motors (at most 15)"
                             : ", reading the number of displacement motors (at most 10)";
                return false;
            }
            (ang ? d.number_ang : d.number_disp) = n;
        }
        (ang ? r.n_ang : r.n_disp) = ang ? d.number_ang : d.number_disp;
    } else if (keyword == "ANG_LIMITS") {
        // NUM_ANG has to precede this keyword, because the number of motor lines to take is known
        // only from it.
        if (r.n_ang == 0) {
            suffix = ", Number of angular motors missing!";
            return false;
        }
        // A negative count passes without taking any motor lines.
        if (r.n_ang > 0 &&
            !read_motors(lines, next, r.n_ang, d.ang_names, d.ang_limits, d.ang_offsets)) {
            suffix = ", reading the angular limits";
            return false;
        }
    } else if (keyword == "DISP_LIMITS") {
        if (r.n_disp == 0) {
            suffix = ", Number of displacement motors missing!";
            return false;
        }
        if (r.n_disp > 0 &&
            !read_motors(lines, next, r.n_disp, d.disp_names, d.disp_limits, d.disp_offsets)) {
            suffix = ", reading the displacement limits";
            return false;
        }
    } else if (keyword == "DET_OFF") {
        if (read_list(value, {d.det_offset[0], d.det_offset[1], d.det_offset[2]}) != 0) {
            suffix = ", reading the detector offsets";
            return false;
        }
    } else if (keyword == "DET_ALPHAS") {
        // Row i of the file is the i-th vertical line of pixels: alphas(1..horiz, i).
        set_alphas(r.horiz, r.vert, 0.0f);
        // With 32 x 32 pixels this takes 32 rows of 32 values, and each row may be spread over
        // several lines.
        for (int i = 0; i < std::max(r.vert, 0); ++i) {
            const lkrn_runtime::In t[] = {Current_Instrm.alphas.col(static_cast<std::size_t>(i))};
            // A row without pixels has no targets to fill, so one line is passed over for it; the
            // file writer puts out an empty line for such a row.
            if (r.horiz <= 0) {
                if (next >= lines.size()) {
                    suffix = ", reading the efficiency of 2D-detector";
                    return false;
                }
                ++next;
            } else if (!read_over_lines(lines, next, t)) {
                suffix = ", reading the efficiency of 2D-detector";
                return false;
            }
        }
        // Keeps Read_Current_Instrm from overwriting the values with 1 at the end.
        r.alphas_read = true;
    }
    // A keyword that matches none of the branches is ignored without an error.
    return true;
}

} // namespace

void Read_Current_Instrm(std::string_view file_name) {
    const std::string name(lkrn_text::trim_right(file_name));
    int lun = 0;
    lkrn_string_utilities::get_logunit(lun);
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    if (lun < 1 || lkrn_runtime::open_unit(lun, name, opt) != 0) {
        set_error("Error opening the file: " + name);
        return;
    }
    // Keyword lines are taken as their first 120 characters; the value lines that follow
    // a keyword (matrix, motors, efficiencies) are read whole, as a free-format read of
    // the file reads them: a row of 32 efficiencies is longer than 120 characters.
    std::vector<std::string> lines;
    std::string record;
    while (lkrn_runtime::read_record(lun, record) == 0)
        lines.push_back(record);
    // Closed before any line is interpreted, so the early returns below leave no unit open.
    lkrn_runtime::close_unit(lun);

    Diffractometer_Type &d = Current_Instrm;
    // Reached only after the file has been opened and read, so a failed open leaves the current
    // instrument untouched. Fields not reset here keep their earlier value unless the file gives a
    // new one.
    d.det_offset = Vec3{};
    d.ang_limits = {};
    d.disp_limits = {};
    d.lambda_min = d.lambda_max = 0.5f;
    d.e1 = Vec3{1, 0, 0};
    d.e2 = Vec3{0, 1, 0};
    d.e3 = Vec3{0, 0, 1};

    Instrm_Read r;
    std::size_t next = 0;
    std::string keyword, value, suffix;
    while (next < lines.size()) {
        // The cursor moves on before the keyword is handled, so keyword_line finds its value lines
        // starting at `next`.
        const std::string line = instrument_line(lines[next++]);
        if (is_comment_or_empty(line))
            continue;
        split_keyword(line, keyword, value);
        if (!keyword_line(keyword, value, lines, next, r, suffix)) {
            set_error("Error in file: " + name + suffix);
            return;
        }
    }
    // Done after the loop because WAVE and SETTING may stand after UBMAT in the file. Without a
    // UBMAT block the orientation, including its wavelength, stays as it was.
    if (r.ub_read) {
        // Without a wavelength in the file the orientation keeps the one it has.
        const float wave = r.wave_given ? r.wave : Current_Orient.wave;
        if (r.setting_read)
            Set_Current_Instrm_UB(wave, r.ub, r.setting);
        else
            Set_Current_Instrm_UB(wave, r.ub);
    }
    // Without an efficiency block each pixel gets efficiency 1; for a Laue geometry the table is
    // left alone.
    if (!r.alphas_read && !has_laue(d))
        set_alphas(r.horiz, r.vert, 1.0f);
    Current_Instrm_Set = true;
}

// The setting matrix multiplies from the left, and the product is what gets stored. Callers must
// pass the matrix without the setting, or it would be applied twice.
void Set_Current_Instrm_UB(float wave, const Mat3 &ub, std::optional<Mat3> setting) {
    Mat3 m = ub;
    if (setting) {
        Current_Orient.setting = *setting;
        m = *setting * ub;
    } else {
        Current_Orient.setting = Mat3::identity();
    }
    // Tested before the inverse is taken, and on the product, so a degenerate setting matrix is
    // caught too. The matrix in Set_Default_Instrm has a determinant of about 0.0043, well above
    // the limit.
    if (std::abs(lkrn_math_3d::determ_a_r(m)) < 1.0e-5f) {
        set_error("Singular UB or Setting Matrix");
        return;
    }
    Current_Orient.wave = wave;
    Current_Orient.ub = m;
    Current_Orient.orient_set = true;
    Current_Orient.ub_inv = lkrn_math_3d::invert_sp(m);
}

namespace {

void put(int unit, std::string_view line) {
    lkrn_runtime::write_record(unit, line);
}
void put(int unit, std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(unit, fmt, items);
}

// "DET_TYPE" value: the text, with the "ipsd" part (if it carries one) given by the field.
std::string det_type_text(const Diffractometer_Type &d) {
    // The writer appends " ipsd " and the number itself, so the old part has to go: "Flat_rect
    // ipsd 1" is cut to "Flat_rect" and does not end up with the word twice.
    std::string t = d.det_type;
    const std::size_t p = t.find("ipsd");
    if (p != std::string::npos)
        t.resize(p);
    return std::string(lkrn_text::trim_right(t));
}

void write_instrument_file(int u) {
    // The order of the lines matters to keyword_line: DIM_XY goes before DET_ALPHAS, each motor
    // count before its limits, and WAVE before WAVE_LIMITS.
    const Diffractometer_Type &d = Current_Instrm;
    const Orient_Type &o = Current_Orient;
    const bool laue = has_laue(d);
    using lkrn_text::fit;
    put(u, "INFO " + fit(d.info, 80));
    put(u, "NAME " + fit(d.name, 12));
    put(u, "(a,i3,a)", {"GEOM ", d.geom_code, "  " + fit(d.geom, 15)});
    put(u, "BLFR " + fit(d.bl_frame, 6));
    put(u, "DIST_UNITS " + fit(d.dist_units, 4));
    put(u, "ANGL_UNITS " + fit(d.angl_units, 4));
    put(u, "(a,i3)", {"DET_TYPE " + det_type_text(d) + " ipsd ", d.ipsd});
    put(u, "(a,f8.3)", {"DIST_DET ", d.dist_sdetr});
    put(u, "(a,2f8.3,2i5)", {"DIM_XY ", d.horiz_size, d.vert_size, d.horiz_pxel, d.vert_pxel});
    put(u, "(a,2f8.4)", {"GAPS_DET ", d.anode_gap, d.cathode_gap});
    put(u, "(a,f8.5)", {"WAVE ", o.wave});
    if (laue) {
        // The band of a Laue instrument, read back after the WAVE line.
        put(u, "(a,2f8.5)", {"WAVE_LIMITS ", d.lambda_min, d.lambda_max});
    } else {
        // The matrix as read: the stored one carries the setting matrix already.
        const Mat3 ub = lkrn_math_3d::invert_sp(o.setting) * o.ub;
        // Reading multiplies by the SETTING line written further down, so writing the stored
        // product here would apply the setting a second time.
        put(u, "UBMAT");
        for (std::size_t i = 0; i < 3; ++i)
            put(u, "(3f14.9)", {ub(i, 0), ub(i, 1), ub(i, 2)});
    }
    put(u, "(a,9f6.1)",
        {"SETTING ", d.e1[0], d.e1[1], d.e1[2], d.e2[0], d.e2[1], d.e2[2], d.e3[0], d.e3[1],
         d.e3[2]});
    put(u, "(a,i4)", {"NUM_ANG  ", d.number_ang});
    put(u, "(a,i4)", {"NUM_DISP ", d.number_disp});
    // Without motors the block would make the file unreadable ("motors missing").
    const int n_ang = std::min(d.number_ang, 15);
    if (n_ang > 0) {
        put(u, "ANG_LIMITS");
        for (std::size_t i = 0; i < static_cast<std::size_t>(n_ang); ++i)
            put(u, "(a,2f8.2,f10.4)",
                {"      " + fit(d.ang_names[i], 12), d.ang_limits[i][0], d.ang_limits[i][1],
                 d.ang_offsets[i]});
    }
    // Capped at the size of the displacement table, so that a larger count does not index past its
    // end.
    const int n_disp = std::min(d.number_disp, 10);
    if (n_disp > 0) {
        put(u, "DISP_LIMITS");
        for (std::size_t i = 0; i < static_cast<std::size_t>(n_disp); ++i)
            put(u, "(a,2f8.2,f10.4)",
                {"      " + fit(d.disp_names[i], 12), d.disp_limits[i][0], d.disp_limits[i][1],
                 d.disp_offsets[i]});
    }
    put(u, "(a,3f10.4)", {"DET_OFF ", d.det_offset[0], d.det_offset[1], d.det_offset[2]});
    const auto h = static_cast<std::size_t>(std::max(d.horiz_pxel, 0));
    const auto v = static_cast<std::size_t>(std::max(d.vert_pxel, 0));
    // The table is written only when its shape agrees with the pixel counts of the DIM_XY line, as
    // the reader takes its row length and number of rows from there. Grids with more than 512
    // pixels in either direction are left out.
    if (!laue && d.vert_pxel <= 512 && d.horiz_pxel <= 512 && d.alphas.rows() == h &&
        d.alphas.cols() == v) {
        put(u, "DET_ALPHAS");
        // The repeat count comes from the pixels: 32 gives "(   32f8.4)", which puts a whole row
        // on one line.
        const std::string fmt = "(" + lkrn_runtime::write_fmt("(i5)", {d.horiz_pxel}) + "f8.4)";
        for (std::size_t i = 0; i < v; ++i) {
            if (h == 0) {
                put(u, "");
                continue;
            }
            lkrn_runtime::OutList row;
            for (const float x : d.alphas.col(i))
                row.add(x);
            put(u, fmt, row);
        }
    }
}

const std::string Hyphen_Line = " " + std::string(75, '-');

void write_instrument_listing(int u) {
    // This form is meant for people: its labels are not the keywords that the reader knows.
    const Diffractometer_Type &d = Current_Instrm;
    const Orient_Type &o = Current_Orient;
    const bool laue = has_laue(d);
    // Texts at their full width, as the file form writes them.
    using lkrn_text::fit;
    const std::string units = " " + fit(d.dist_units, 4);
    put(u, Hyphen_Line);
    put(u, " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
    put(u, Hyphen_Line);
    put(u, " ");
    put(u, "        INFO: " + fit(d.info, 80));
    put(u, "        NAME: " + fit(d.name, 12));
    put(u, "        GEOM: " + fit(d.geom, 15));
    put(u, "    BL_FRAME: " + fit(d.bl_frame, 6));
    put(u, "  DIST_UNITS: " + fit(d.dist_units, 4));
    put(u, "  ANGL_UNITS: " + fit(d.angl_units, 4));
    put(u, "    DET_TYPE: " + fit(d.det_type, 30));
    put(u, "(a,f8.3,a)", {"  DIST_SDETR: ", d.dist_sdetr, units});
    if (laue) {
        put(u, "(a,f8.3,a)", {"  LAMBDA_MIN: ", d.lambda_min, " Angstroms"});
        put(u, "(a,f8.3,a)", {"  LAMBDA_MAX: ", d.lambda_max, " Angstroms"});
    }
    put(u, "(a,f8.3,a)", {"  HORIZ_SIZE: ", d.horiz_size, units});
    put(u, "(a,f8.3,a)", {"   VERT_SIZE: ", d.vert_size, units});
    put(u, "(a,f8.3,a)", {"   ANODE_GAP: ", d.anode_gap, units});
    put(u, "(a,f8.3,a)", {" CATHODE_GAP: ", d.cathode_gap, units});
    put(u, "(a,i5)", {"  HORIZ_PXEL: ", d.horiz_pxel});
    put(u, "(a,i5)", {"   VERT_PXEL: ", d.vert_pxel});
    if (d.number_ang > 0) {
        put(u, "(a,i5)", {"  NUMBER_ANG: ", d.number_ang});
        put(u, "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::min(d.number_ang, 15)); ++i)
            put(u, "(a,3f9.3)",
                {"         " + fit(d.ang_names[i], 12), d.ang_limits[i][0], d.ang_limits[i][1],
                 d.ang_offsets[i]});
    }
    if (d.number_disp > 0) {
        put(u, "(a,i5)", {"  NUMBER_DISP: ", d.number_disp});
        put(u, "  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::min(d.number_disp, 10)); ++i)
            put(u, "(a,3f9.3)",
                {"         " + fit(d.disp_names[i], 12), d.disp_limits[i][0], d.disp_limits[i][1],
                 d.disp_offsets[i]});
    }
    put(u, "(a,3f8.2)", {"  DET_OFFSET: ", d.det_offset[0], d.det_offset[1], d.det_offset[2]});
    put(u, "(a,3f8.3)", {"   e1_COMPNT: ", d.e1[0], d.e1[1], d.e1[2]});
    put(u, "(a,3f8.3)", {"   e2_COMPNT: ", d.e2[0], d.e2[1], d.e2[2]});
    put(u, "(a,3f8.3)", {"   e3_COMPNT: ", d.e3[0], d.e3[1], d.e3[2]});
    put(u, " ");
    put(u, "       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
    put(u, Hyphen_Line);
    put(u, " ");
    // Each line pairs a row of the matrix with the same row of its inverse. The matrix appears
    // here with the setting included, unlike in the file form.
    for (std::size_t i = 0; i < 3; ++i)
        put(u, "(2x,3f11.6,8x,3f11.5)",
            {o.ub(i, 0), o.ub(i, 1), o.ub(i, 2), o.ub_inv(i, 0), o.ub_inv(i, 1), o.ub_inv(i, 2)});
    put(u, " ");
    // A Laue instrument has its wavelength band near the top of the listing instead.
    if (!laue)
        put(u, "(a,f8.4,a)", {"  WAVELENGTH:", o.wave, " angstroms"});
}

} // namespace

void Write_Current_Instrm(std::optional<int> unit, bool file_form) {
    const int u = unit.value_or(6);
    if (file_form)
        write_instrument_file(u);
    else
        write_instrument_listing(u);
}

void Set_Default_Instrm(bool laue, std::optional<std::array<float, 2>> band) {
    Diffractometer_Type &d = Current_Instrm;
    d.det_offset = Vec3{};
    d.disp_offsets = {};
    d.disp_limits = {};
    d.disp_names = {};
    d.ang_limits = {};
    d.ang_names = {};
    d.e1 = Vec3{1, 0, 0};
    d.e2 = Vec3{0, 1, 0};
    d.e3 = Vec3{0, 0, 1};
    float wave = 0;
    if (laue) {
        d.info = "Default Laue diffractrometer";
        d.name = "LaueDiff";
        d.geom = "Laue";
        d.geom_code = 3;
        // The band argument is used in this branch only; without it the limits are 0.7 and 5.5.
        d.lambda_min = band ? (*band)[0] : 0.7f;
        d.lambda_max = band ? (*band)[1] : 5.5f;
        d.horiz_size = 256.0f;
        d.vert_size = 198.0f;
        d.anode_gap = d.cathode_gap = 0.0f;
        // Together with the sizes above this gives 0.1 per pixel both ways: 256 / 2560 and 198 /
        // 1980.
        d.horiz_pxel = 2560;
        d.vert_pxel = 1980;
        d.ang_names[0] = "Gamma";
        d.ang_limits[0] = {2.0f, 175.0f};
        wave = 2.0f;
    } else {
        d.info = "Default 4-cercles diffractrometer";
        d.name = "4C-Diff";
        // Fifteen characters remain: "4C-Diff High-Ch".
        d.geom = cut("4C-Diff High-Chi, Eulerian cradle", 15);
        d.geom_code = 2;
        d.horiz_size = d.vert_size = 64.0f;
        d.anode_gap = d.cathode_gap = 2.0f;
        d.horiz_pxel = d.vert_pxel = 32;
        d.ang_names[0] = "2Theta";
        d.ang_limits[0] = {2.0f, 130.0f};
        wave = 0.71f;
    }
    d.bl_frame = "z-up";
    d.dist_units = "mm";
    d.angl_units = "deg";
    d.det_type = "Flat_rect";
    d.ipsd = 2;
    d.dist_sdetr = 488.0f;
    // Motor 0 is set in the branches above, Gamma or 2Theta; motors 1 to 3 are the same for both
    // kinds.
    d.number_ang = 4;
    d.number_disp = 0;
    d.ang_names[1] = "Omega";
    d.ang_limits[1] = {1.0f, 49.0f};
    d.ang_names[2] = "Chi";
    d.ang_limits[2] = {77.0f, 202.0f};
    d.ang_names[3] = "Phi";
    d.ang_limits[3] = {-180.0f, 180.0f};
    // Must follow the branches, which set the pixel counts. The Laue grid takes 2560 x 1980
    // floats, about 20 million bytes.
    set_alphas(d.horiz_pxel, d.vert_pxel, 1.0f);
    const Mat3 ub = Mat3::from_rows({-0.0989455f, 0.0045075f, -0.1588914f},
                                    {0.0671905f, -0.1487497f, -0.0460609f},
                                    {-0.1005396f, -0.0642365f, 0.0607861f});
    // No setting is passed, so the identity is stored, which agrees with the unit vectors given to
    // e1, e2 and e3. Both kinds share this matrix and differ only in wavelength.
    Set_Current_Instrm_UB(wave, ub);
    Current_Instrm_Set = true;
}

} // namespace lkrn_raw_data

namespace lkrn_raw_data {

namespace {

// Line index (0-based) of the first keyword line with that keyword, -1 when none.
long keyword_index(const std::vector<std::string> &lines, std::string_view key) {
    // Uses the same line rules as the reader, so comment lines are passed over and lower-case
    // keywords are found; `key` itself must be upper case. Whole keywords are compared, so "WAVE"
    // does not stop at a WAVE_LIMITS line.
    std::string keyword, value;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = instrument_line(lines[i]);
        if (is_comment_or_empty(line))
            continue;
        split_keyword(line, keyword, value);
        if (keyword == key)
            return static_cast<long>(i);
    }
    return -1;
}

} // namespace

void Update_Current_Instrm_UB(std::string_view file_name, const Mat3 &ub, float wave) {
    // The setting vectors used further down come from the current instrument, so one has to be
    // loaded first.
    if (!Current_Instrm_Set) {
        set_error(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
        return;
    }
    const std::string name(lkrn_text::trim_right(file_name));
    int n = 0;
    lkrn_string_utilities::number_lines(name, n);
    if (n <= 0) {
        set_error("Error opening the file: " + name + " => ZERO lines found!");
        return;
    }
    int lun = 0;
    lkrn_string_utilities::get_logunit(lun);
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    if (lun < 1 || lkrn_runtime::open_unit(lun, name, opt) != 0) {
        set_error("Error opening the file: " + name);
        return;
    }
    // Lines are kept whole: only the wave line and the three matrix lines change.
    std::vector<std::string> lines;
    std::string record;
    while (lkrn_runtime::read_record(lun, record) == 0)
        lines.push_back(record);
    lkrn_runtime::close_unit(lun);

    // Both keywords are looked up before anything is written, so a file without them is left as it
    // is and gets no backup.
    const long iw = keyword_index(lines, "WAVE");
    const long iu = keyword_index(lines, "UBMAT");
    if (iw < 0) {
        set_error("Error updating the file: " + name + " => no WAVE line!");
        return;
    }
    // The three matrix rows must follow the keyword directly. With UBMAT at index 5 the last row
    // is at index 8, so at least 9 lines are needed.
    if (iu < 0 || iu + 3 >= static_cast<long>(lines.size())) {
        set_error("Error updating the file: " + name + " => no UBMAT line with the matrix!");
        return;
    }
    // The copy is made while the file still has its old content; if it fails, the update stops
    // with nothing changed.
    if (lkrn_runtime::copy_file(name, name + ".bak") != 0) {
        set_error("Error opening the backup file: " + name + ".bak");
        return;
    }
    std::string &wl = lines[static_cast<std::size_t>(iw)];
    // Keeps the indentation and the spelling of the keyword and replaces all that follows: "  wave
    // 1.54" with 0.71 becomes "  wave    0.71000". The search for the blank starts at the keyword,
    // as the indentation would otherwise match.
    const std::size_t key_start = wl.find_first_not_of(' ');
    const std::size_t blank = wl.find(' ', key_start);
    wl = (blank == std::string::npos ? wl + " " : wl.substr(0, blank + 1)) +
         lkrn_runtime::write_fmt("(f10.5)", {wave});
    // The rows go out without the setting matrix, since the reader multiplies by the SETTING line
    // of the file.
    for (std::size_t i = 0; i < 3; ++i)
        lines[static_cast<std::size_t>(iu) + 1 + i] =
            lkrn_runtime::write_fmt("(3f12.7)", {ub(i, 0), ub(i, 1), ub(i, 2)});

    const Diffractometer_Type &d = Current_Instrm;
    // Here the setting is applied, built from the same vectors that a SETTING line fills, so the
    // stored orientation holds the product just as after a read.
    Set_Current_Instrm_UB(wave, ub, Mat3::from_cols(d.e1, d.e2, d.e3));

    // A new file beside the old one replaces it only once it is complete.
    std::string text;
    for (const std::string &l : lines) {
        text += l;
        text += '\n';
    }
    if (lkrn_runtime::replace_file_text(name, text) != 0)
        set_error("Error updating the file: " + name);
}

} // namespace lkrn_raw_data
