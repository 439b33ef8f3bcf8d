/*
 * Prints fixed-layout text listings of powder and single-crystal numor records to a logical unit,
 * which is 6 unless the caller passes another. The public writers start with the same title block
 * and then add lines from shared helpers for temperatures, sizes, scan limits and the UB matrix.
 * Text goes out through the two put overloads, one for finished lines and one for formatted items.
 * The records are only read. The single-crystal listings also take their angle unit from the
 * global Current_Instrm, so that must describe the right instrument before they are called.
 */
#include "library/raw_data/raw_data.h"

#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_raw_data {

namespace {

using lkrn_runtime::OutList;

// Takes a finished line and no format, so commas or parentheses in a title are not read as edit
// descriptors.
void put(int u, std::string_view line) {
    lkrn_runtime::write_record(u, line);
}
// The descriptors in fmt take the items in order, text with a, int with i and real with f, so a
// change to the list needs a matching change to the format.
void put(int u, std::string_view fmt, const OutList &items) {
    lkrn_runtime::write_unit(u, fmt, items);
}

const std::string Hyphen_Line = " " + std::string(75, '-');

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}

// A template because the two record types are separate; it asks only that both have members of the
// same names.
template <class Numor> void opening(int u, const Numor &n, std::string_view title) {
    put(u, Hyphen_Line);
    put(u, "(a,i6,a)", {title, n.numor, " of instrument " + trimmed(n.instrument)});
    put(u, Hyphen_Line);
    put(u, " ");
    put(u, "         HEADER: " + trimmed(n.header));
    put(u, "          TITLE: " + trimmed(n.title));
    put(u, "      INTRUMENT: " + trimmed(n.instrument));
    put(u, "      SCAN_TYPE: " + trimmed(n.scan_type));
}

// The voltmeter line is optional because the short header listing leaves it out; the three full
// listings pass true.
template <class Numor> void temperatures(int u, const Numor &n, bool voltmeter) {
    put(u, "(a,f14.3,a)", {"    Temp-SETPNT: ", n.setpoint_temp, " Kelvin"});
    put(u, "(a,f14.3,a)", {"    Temp-REGUL.: ", n.regulated_temp, " Kelvin"});
    put(u, "(a,f14.3,a)", {"    Temp-SAMPLE: ", n.sample_temp, " Kelvin"});
    if (voltmeter)
        put(u, "(a,f14.3)", {"      VOLTMETER: ", n.voltmeter});
    put(u, "(a,f14.3)", {" Magnetic Field: ", n.magnetic_field});
}

// Halves away from zero.
int rounded(double x) {
    return static_cast<int>(std::lround(x));
}

// Element (i, j) of a frame array, 0 where the array has none (a header-only record).
float at(const lkrn_dense_matrix::Dense_Matrix<float> &m, std::size_t i, std::size_t j) {
    return i < m.rows() && j < m.cols() ? m(i, j) : 0.0f;
}

template <class Numor> void count_lines(int u, const Numor &n) {
    put(u, "(a,i6)", {"  Calc. angl. type: ", n.angle_calc_type});
    put(u, "(a,i6)", {"  Principal  angle: ", n.principal_angle});
    put(u, "(a,i6)", {"  Number of frames: ", n.frame_count});
    put(u, "(a,i6)", {"  Number of angles: ", n.angle_count});
    put(u, "(a,i6)", {"  Number of pixels: ", n.pixel_count});
}

// Same order as n.angles, which is indexed with the same k. Each label, here and in Scan_Labels,
// is padded to 17 characters so that the f14.3 numbers line up.
const char *const Angle_Labels[5] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ",
                                     "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
const char *const Scan_Labels[3] = {"     SCAN_START: ", "     SCAN_STEP : ", "     SCAN_WIDTH: "};

void hkl_line(int u, std::string_view label, const std::array<float, 3> &v) {
    put(u, "(a,3f8.3)", {label, v[0], v[1], v[2]});
}

void sxtal_scan_lines(int u, const SXTAL_Numor_Type &n) {
    // The unit text is chosen once for all three scan lines. The comparison is made on the trimmed
    // scan type, so padding blanks do not matter, but case does.
    const std::string unit = lkrn_text::trim(n.scan_type) == "phi"
                                 ? std::string(" r.l.u.")
                                 : " " + trimmed(Current_Instrm.angl_units);
    for (std::size_t k = 0; k < 3; ++k)
        put(u, "(a,f14.3,a)", {Scan_Labels[k], n.scan[k], unit});
}

// A row takes 2 + 3 x 12 = 38 columns, which is the length of the dashed rule above it.
void ub_block(int u, const SXTAL_Numor_Type &n) {
    put(u, " ");
    put(u, "       ORIENTATION MATRIX  UB");
    put(u, " " + std::string(38, '-'));
    put(u, " ");
    for (std::size_t i = 0; i < 3; ++i)
        put(u, "(2x,3f12.7)", {n.ub[i][0], n.ub[i][1], n.ub[i][2]});
}

} // namespace

void Write_Numor_Header(const Powder_Numor_Type &n, std::optional<int> unit) {
    const int u = unit.value_or(6);
    opening(u, n, " ---  Header Information about the NUMOR: ");
    // Only the first two scan values appear in this short listing; the full one prints all three
    // from Scan_Labels.
    put(u, "(a,f14.3)", {"     SCAN_START: ", n.scan[0]});
    put(u, "(a,f14.3)", {"     SCAN_STEP : ", n.scan[1]});
    put(u, "(a,f14.3)", {"      MONITOR: ", n.monitor});
    put(u, "(a,f14.3)", {"    TIME(seg): ", n.time});
    temperatures(u, n, false);
    put(u, " ");
}

void Write_Powder_Numor_Info(const Powder_Numor_Type &n, std::optional<int> unit) {
    const int u = unit.value_or(6);
    opening(u, n, " ---  Information about the NUMOR: ");
    for (std::size_t k = 0; k < 5; ++k)
        put(u, "(a,f14.3)", {Angle_Labels[k], n.angles[k]});
    for (std::size_t k = 0; k < 3; ++k)
        put(u, "(a,f14.3)", {Scan_Labels[k], n.scan[k]});
    put(u, "(a,f14.3)", {"      MONITOR: ", n.monitor});
    put(u, "(a,f14.3)", {"    TIME(min): ", n.time});
    temperatures(u, n, true);
    put(u, " ");
    count_lines(u, n);
    put(u, " ");
    put(u, "  Profile with all counts in detector: ");
    for (int f = 0; f < n.frame_count; ++f) {
        // A fresh list for each frame makes every frame start on a new line. The format holds ten
        // values and is reused for the rest, so 25 pixels give lines of 10, 10 and 5.
        OutList line;
        for (int c = 0; c < n.pixel_count; ++c)
            line.add(
                rounded(at(n.counts, static_cast<std::size_t>(c), static_cast<std::size_t>(f))));
        // With no pixels the list is empty, and a frame then prints nothing.
        if (n.pixel_count > 0)
            put(u, "(10i8)", line);
    }
}

void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type &n, std::optional<int> unit) {
    const int u = unit.value_or(6);
    opening(u, n, " ---  Information about the NUMOR: ");
    hkl_line(u, "      HKL(Min.): ", n.hmin);
    hkl_line(u, "      HKL(Max.): ", n.hmax);
    sxtal_scan_lines(u, n);
    temperatures(u, n, true);
    ub_block(u, n);
    put(u, " ");
}

void Write_SXTAL_Numor_Frames(const SXTAL_Numor_Type &n, std::optional<int> unit) {
    const int u = unit.value_or(6);
    opening(u, n, " ---  Information about the NUMOR: ");
    put(u, "(a,f8.3)", {"  COUPLING_FACT: ", n.coupling_factor});
    hkl_line(u, "      HKL(Min.): ", n.hmin);
    hkl_line(u, "      HKL(Max.): ", n.hmax);
    hkl_line(u, "      DELTA-hkl: ", n.dh);
    const std::string angle_unit = " " + trimmed(Current_Instrm.angl_units);
    for (std::size_t k = 0; k < 5; ++k)
        put(u, "(a,f14.3,a)", {Angle_Labels[k], n.angles[k], angle_unit});
    sxtal_scan_lines(u, n);
    put(u, "(a,f14.3)", {"         PRESET: ", n.preset});
    temperatures(u, n, true);
    ub_block(u, n);
    put(u, " ");
    count_lines(u, n);
    put(u, " ");
    put(u, "  Profile with all counts in detector: ");
    // Prints one line per frame with the sum over its pixels, instead of the pixel counts that the
    // powder listing shows.
    for (int f = 0; f < n.frame_count; ++f) {
        const auto j = static_cast<std::size_t>(f);
        float total = 0; // summed in the counts' own precision
        // A record that announces more frames than its counts array holds still gets a line for
        // each, with a total of 0.
        if (j < n.counts.cols())
            for (const float c : n.counts.col(j))
                total += c;
        const auto &v = n.frame_values;
        // Row 3 is moved behind rows 4 and 5 because it is printed as an integer next to the
        // total. The item order must stay in step with the four f12.2 and two i8 fields.
        put(u, "(4f12.2,2i8)",
            {at(v, 1, j), at(v, 2, j), at(v, 4, j), at(v, 5, j), rounded(at(v, 3, j)),
             rounded(total)});
    }
}

} // namespace lkrn_raw_data
