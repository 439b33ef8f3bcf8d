/*
 * Reads and writes the lines that hold one phase's parameters in each pattern of a control file.
 * Values and refinement codes go into two shared tables, indexed by phase, slot and pattern, and a
 * slot's meaning depends on whether the pattern uses the integrated or the profile layout. The
 * reader consumes lines strictly in file order and stops at the first step that fails. After a
 * block's main lines it constrains the cell and replaces slots 6 to 11 by the coefficients of
 * 1/d². The writer therefore prints the cell from Phase_Cell, and otherwise mirrors the reader's
 * order and conditions.
 */
#include "engine/control_file/pcr_phase_params.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/codes/cell_constraints.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/control_file/pcr_size_strain.h"
#include "engine/control_file/pcr_special.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_phase_params {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using lkrn_pcr_lines::Read_Data_Line;

// Phases, patterns, axes and domains count from 1, while the arrays count from 0. An n of 0 would
// wrap to a huge index, so callers pass 1 or more.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// The phase and pattern whose lines are read.
struct Block {
    // Both numbers count from 1. The accessors return references into the shared tables, so a
    // const Block still writes to them, and two Blocks with equal j and p see the same data.
    int j, p;
    float &value(int s) const { return t::Phase_Param_Table.value(j, s, p); }
    float &code(int s) const { return t::Phase_Param_Table.code(j, s, p); }
    t::Phase_Header_Type &head() const { return t::Phase_Header(j); }
    t::Phase_Pattern_Type &pp() const { return t::Phase_Pattern(j, p); }
    int uni() const { return t::Uni(p); }
    int npr() const { return pp().Npr; }
    // Chooses the layout for the reader and the writer alike. Either sign of Irf 4 selects it for
    // this pattern, and Cry 4 selects it for all patterns.
    bool integrated() const { return std::abs(pp().Irf) == 4 || t::Cry == 4; }
};

// One line of values into the slots given, in order; the fields the template
// has beyond the slots are read and dropped.
bool read_into(const std::string &templ, std::initializer_list<float *> to) {
    // Twelve is the longest line this can take, and templ must have at least as many fields as
    // there are slots in the list. Values pass through the buffer, so a failed read leaves the
    // slots as they were.
    std::array<float, 12> v{};
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), templ.size())}))
        return false;
    std::size_t k = 0;
    for (float *f : to)
        *f = v[k++];
    return true;
}

// What a line of the phase's block in a pattern is, with the code that sets its count.
std::string line_name(const Block &b, std::string_view what, std::string_view code = "Npr") {
    // Any code other than "Npr" reports Uni. With "Npr", phase 1 and pattern 2 under Npr 7 give
    // "... of phase 1, pattern 2 (Npr = 7)".
    const int value = code == "Npr" ? b.npr() : b.uni();
    return std::string(what) + " of phase " + rt::int_text(b.j) + ", pattern " + rt::int_text(b.p) +
           " (" + std::string(code) + " = " + rt::int_text(value) + ")";
}

// A value line and its code line over the same slots. With a name, neither line may hold
// more values than the slots (the count is the one a code chose), zeros aside unless
// zeros_pass is false.
bool read_pair(const Block &b, std::initializer_list<int> slots, const std::string &what = {},
               bool zeros_pass = true) {
    // One real field per slot. The buffer bounds the list at twelve slots.
    const std::string templ(slots.size(), 'f');
    const int n = static_cast<int>(slots.size());
    std::array<float, 12> v{};
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), slots.size())}))
        return false;
    // The count is checked before anything is stored, so a value line that is too long leaves the
    // slots unchanged. An empty name skips the check, and surplus values then raise no failure
    // here.
    if (!what.empty() && !lkrn_pcr_lines::Check_Value_Count(line, n, what, zeros_pass))
        return false;
    std::size_t k = 0;
    for (int s : slots)
        b.value(s) = v[k++];
    // Without this reset a field that the next read left alone would carry a parameter's value
    // into the table as its code.
    v.fill(0.0f);
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), slots.size())}))
        return false;
    // The values are already stored at this point. A failure here leaves the new values beside the
    // old codes, so the caller has to give up the block.
    if (!what.empty() &&
        !lkrn_pcr_lines::Check_Value_Count(line, n, "the code line of " + what, zeros_pass))
        return false;
    k = 0;
    for (int s : slots)
        b.code(s) = v[k++];
    return true;
}

// Reads a code line alone, for lines whose value line ends in an integer or needs its values
// adjusted before the codes are read.
bool read_codes(const Block &b, std::initializer_list<int> slots) {
    const std::string templ(slots.size(), 'f');
    std::array<float, 12> v{};
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), slots.size())}))
        return false;
    std::size_t k = 0;
    for (int s : slots)
        b.code(s) = v[k++];
    return true;
}

// The integrated layout has six scale factors here, or a scale with five domain fractions. The
// profile layout has scale, shape, Bov and three strains. The same slots serve both, so slot 2 is
// a second scale factor in one and Bov in the other.
bool read_scale(const Block &b) {
    std::string line;
    auto &h = b.head();
    if (b.integrated()) {
        // The integrated line has no field for the strain model, so a number left from another
        // pattern of the phase is cleared.
        h.Strain_Model = 0;
        if (h.N_Domains != 0) {
            // With domains the line ends after six reals. Without them a seventh field, an
            // integer, gives Num_ScaleFact, which decides how many further lines
            // read_scale_factors takes.
            if (!read_into("ffffff", {&b.value(1), &b.value(2), &b.value(3), &b.value(4),
                                      &b.value(5), &b.value(12)}))
                return false;
        } else if (!Read_Data_Line(line, "ffffffi",
                                   {b.value(1), b.value(2), b.value(3), b.value(4), b.value(5),
                                    b.value(12), b.pp().Num_ScaleFact})) {
            return false;
        }
        // The sixth item sits in slot 12 because slots 6 to 11 belong to the cell.
        return read_codes(b, {1, 2, 3, 4, 5, 12});
    }
    if (!Read_Data_Line(line, "ffffffi",
                        {b.value(1), b.value(17), b.value(2), b.value(18), b.value(19), b.value(20),
                         h.Strain_Model}))
        return false;
    const auto clear_shape_codes = [&] {
        for (int s = 17; s <= 20; ++s)
            b.code(s) = 0.0f;
    };
    // These codes have no use for the shape value, so it is dropped. The code line read next fills
    // slots 17 to 20 again, which is why Npr below 4 clears them a second time after it.
    if (b.npr() < 4 || b.npr() == 7) {
        b.value(17) = 0.0f;
        clear_shape_codes();
    } else if (b.npr() == 5) {
        // Keeps the shape strictly positive under Npr 5: a typed 0 becomes 0.00001, and 0.5 stays
        // 0.5.
        b.value(17) = std::max(b.value(17), 1.0E-5f);
    }
    if (!read_codes(b, {1, 17, 2, 18, 19, 20}))
        return false;
    if (b.npr() < 4)
        clear_shape_codes();
    return true;
}

// Continues the scale line in groups of six, each a value line with its code line. A Num_ScaleFact
// of 13 reads slots 20 to 25 and 26 to 31 and stops; 19 also reads the third group. Domains count
// by the same limits, but only in the integrated layout.
bool read_scale_factors(const Block &b) {
    const int n = b.pp().Num_ScaleFact;
    const int d = b.head().N_Domains;
    const bool domains = d > 6 && b.integrated();
    if (!(n > 6 || domains))
        return true;
    if (!read_pair(b, {20, 21, 22, 23, 24, 25}))
        return false;
    if ((n > 12 || (domains && d > 12)) && !read_pair(b, {26, 27, 28, 29, 30, 31}))
        return false;
    // The group jumps from slot 34 to 36 because slot 35 holds the x-Lambda/2 value, which a later
    // line of the same block fills.
    return !(n > 18 || (domains && d > 18)) || read_pair(b, {32, 33, 34, 36, 37, 38});
}

// Fills slots 13 to 19, of which 17 to 19 hold the shape and strains in the profile layout. The
// line has no size model field, so the phase's Size_Model is set to 0.
bool read_extinction(const Block &b) {
    auto &h = b.head();
    h.Size_Model = 0;
    std::string line;
    if (!Read_Data_Line(line, "fffffffi",
                        {b.value(13), b.value(14), b.value(15), b.value(16), b.value(17),
                         b.value(18), b.value(19), h.Ext_Model}))
        return false;
    if (!read_codes(b, {13, 14, 15, 16, 17, 18, 19}))
        return false;
    // A refined first extinction parameter needs a model to act through. With a code of 21.0 and
    // an Ext_Model of 0 the model becomes 1, while a model that was given is kept.
    if (std::abs(b.code(13)) > 0.001f && h.Ext_Model == 0)
        h.Ext_Model = 1;
    return true;
}

// Reads the seven width parameters and the size model, and rejects a phase whose peaks would have
// no width from any source.
bool read_profile(const Block &b) {
    std::string line;
    if (!Read_Data_Line(line, "fffffffi",
                        {b.value(3), b.value(4), b.value(5), b.value(15), b.value(16), b.value(34),
                         b.value(51), b.head().Size_Model}))
        return false;
    // Absolute values are summed so that terms of opposite sign, such as a negative V against a
    // positive U, cannot cancel and look like an empty line.
    float sum = 0.0f;
    for (int s : {3, 4, 5, 15, 16, 34, 51})
        sum += std::abs(b.value(s));
    if (sum < 1.0E-6f && t::Res(b.p) == 0) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i2,a)", {" Zero half-width parameters for phase", b.j,
                                       " and NO resolution-file provided! "}),
            0);
        // The second line of text is added after the failure is set, and line_count has to be
        // raised with it or the text would not be counted.
        auto &m = su::FindFMT_State.message_lines;
        m.lines[1] = " Please provide a resolution file (Res/=0) or give appropriate values for "
                     "U,V,W,X,Y ..";
        m.line_count = 2;
        return false;
    }
    return read_codes(b, {3, 4, 5, 15, 16, 34, 51});
}

// A FILE_HKL reflection file may carry the cell on its second line.
void cell_from_reflection_file(const Block &b) {
    // A pattern without a file name keeps the cell typed in the control file.
    const std::string name(lkrn_text::trim(t::Phase_Commands(b.j).File_Hkl[ix(b.p)]));
    if (name.empty())
        return;
    const int lun = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (lun < 0 || rt::open_unit(lun, name, opt) != 0) {
        // A file that cannot be opened is more than a missing hint: read_cell looks at error_code
        // after this returns and ends the block if it is set.
        lkrn_front_end::Stop_Warning(
            " => Error opening the file " + name + " when checking cell parameters", 1);
        return;
    }
    std::string line;
    // The first record is read only to get past it, and its status is overwritten by the second
    // read. The unit is closed before any of the returns below, so none of them leaves it open.
    rt::read_record(lun, line);
    const int ios = rt::read_record(lun, line);
    rt::close_unit(lun);
    const auto k = line.find("CELL:");
    if (ios != 0 || k == std::string::npos)
        return; // a file without a second line has nothing to check against
    std::array<float, 6> cell{};
    // Skips the five characters of "CELL:" and the one after them. A line that ends right at the
    // colon has k + 6 beyond its size, and substr would throw without the min.
    if (rt::read_list(std::string_view(line).substr(std::min(line.size(), k + 6)),
                      {std::span<float>(cell)}) != 0)
        return;
    float diff = 0.0f;
    for (int s = 0; s < 6; ++s)
        diff += std::abs(cell[static_cast<std::size_t>(s)] - b.value(6 + s));
    // Differences in lengths and angles are summed together. Three lengths each off by 0.02 give
    // 0.06 and the typed cell stays; an angle of 120 against 90 gives 30 and the file's cell
    // replaces all six numbers.
    if (diff > 4.0f)
        for (int s = 0; s < 6; ++s)
            b.value(6 + s) = cell[static_cast<std::size_t>(s)];
}

// cell_line: the number of the cell's line, for a message about the cell.
bool read_cell(const Block &b, int &cell_line) {
    std::string line;
    if (!Read_Data_Line(line, "ffffff",
                        {b.value(6), b.value(7), b.value(8), b.value(9), b.value(10), b.value(11)}))
        return false;
    // Taken before the code line is read, because that read moves the line number on.
    cell_line = su::FindFMT_State.line_number;
    // The cell information belongs to the phase, not to a pattern, so only pattern 1 sets it. It
    // starts at the '#', which is kept, and holds up to 80 characters.
    if (b.p == 1)
        if (const auto hash = line.find('#'); hash != std::string::npos)
            t::Cell_Info(b.j) = lkrn_text::trim_right(line.substr(hash, 80));
    // This has to come while slots 6 to 11 still hold lengths and angles. Process_Phase_Cell later
    // replaces them with other quantities.
    if (std::abs(b.head().Jbt) == 3) {
        cell_from_reflection_file(b);
        if (su::FindFMT_State.error_code != 0)
            return false;
    }
    return read_codes(b, {6, 7, 8, 9, 10, 11});
}

// The x-Lambda/2 line: value 1 in slot 35, values 2-5 kept apart (their
// parameters are not used yet) so that they do not overwrite Sc22-Sc24.
bool read_x_lambda(const Block &b) {
    // Drops the six cell codes that read_cell has just stored, so the cell of an integrated
    // pattern carries no codes into what follows.
    for (int s = 6; s <= 11; ++s)
        b.code(s) = 0.0f;
    auto &xv = t::XLambda_Values(b.j, b.p);
    auto &xc = t::XLambda_Codes(b.j, b.p);
    std::string line;
    if (!Read_Data_Line(line, "fffff", {b.value(35), xv[0], xv[1], xv[2], xv[3]}))
        return false;
    return Read_Data_Line(line, "fffff", {b.code(35), xc[0], xc[1], xc[2], xc[3]});
}

// Reads the lines that only some values of Nor have. Nor 1 has none and only gets a default for
// slot 12; Nor 2 and 3 have a count line and then one line for each axis.
bool read_orientation_axes(const Block &b) {
    auto &pp = b.pp();
    const int nor = t::Nor(b.p);
    if (nor == 1) {
        // Zero, negative and tiny values alike are replaced by 1.
        if (b.value(12) < 1.0E-5f)
            b.value(12) = 1.0f;
        return true;
    }
    if (nor != 2 && nor != 3)
        return true;
    std::string line;
    if (!Read_Data_Line(line, "ii", {pp.naxes, pp.N_Int_steps}))
        return false;
    // Only Nor 3 uses the step count, so a 0 becomes 20 there and stays 0 under Nor 2.
    if (pp.N_Int_steps == 0 && nor == 3)
        pp.N_Int_steps = 20;
    // Checked before the loop, since the axes take two slots each from 85 up: a sixth would take
    // slots 95 and 96, which hold the phase's own zero and shift terms.
    if (pp.naxes > 5) {
        lkrn_pcr_lines::Set_Pcr_Failure("  Maximum 5 preferred orientation directions", 0, -2);
        return false;
    }
    // A negative count of cone steps has no mean to take. A count of axes of 0 is read: the
    // editor writes it before any axis is given, and the model then has no orientation.
    if (pp.N_Int_steps < 0) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i0,a,i0,a)",
                          {" => Phase#", b.j, ": N_Int_steps = ", pp.N_Int_steps,
                           ": the cones around the multi-axial preferred orientation directions "
                           "need steps of 0 or more"}),
            su::FindFMT_State.line_number);
        return false;
    }
    auto &axes = t::PO_Directions(b.j, b.p);
    for (int k = 1; k <= pp.naxes; ++k) {
        auto &ax = axes[ix(k)];
        // Slot of this axis's coefficient, with its fraction in the slot after it. Axis 1 has 85
        // and 86, axis 3 has 89 and 90, and axis 5 has 93 and 94.
        const int md = 85 + 2 * (k - 1);
        // Value and code alternate on this line, unlike the usual value line followed by a code
        // line. Axis 1 also overwrites the direction that read_pattern_block took from Pr1 to Pr3.
        if (!Read_Data_Line(
                line, "fffffff",
                {ax[0], ax[1], ax[2], b.value(md), b.code(md), b.value(md + 1), b.code(md + 1)}))
            return false;
        // The file keeps two decimals: an axis they write as 0 0 0 would not be read back.
        auto written_zero = [](float v) { return std::abs(static_cast<double>(v)) < 0.005; };
        if (written_zero(ax[0]) && written_zero(ax[1]) && written_zero(ax[2])) {
            lkrn_pcr_lines::Set_Pcr_Failure(
                rt::write_fmt("(a,i0,a,i0,a)",
                              {" => Phase#", b.j, ": preferred orientation direction ", k,
                               " is 0 0 0 to two decimals: it points nowhere"}),
                su::FindFMT_State.line_number);
            return false;
        }
        if (b.value(md) < 1.0E-5f)
            b.value(md) = 1.0f;
    }
    // The fraction of the last axis is left without a code. With three axes this clears slot 90;
    // with none there is nothing to clear.
    if (pp.naxes >= 1)
        b.code(86 + 2 * (pp.naxes - 1)) = 0.0f;
    return true;
}

// The codes that read S_L and D_L on a line of their own after the asymmetry line: the
// asymmetry line of Npr 7, which carries them, would leave that line to the next one. Under
// the other codes S_L and D_L of that line have no use and are dropped.
bool sl_dl_line(const Block &b) {
    return b.npr() == 4 || b.npr() > 7;
}

// Reads the lines between the cell and the second wavelength in the profile layout. Npr sets the
// length of the first pair, and Uni, Ph_Shift and Nor decide which of the optional lines follow
// it.
bool read_orientation_and_asymmetry(const Block &b) {
    const std::string asymmetry = line_name(b, "the preferred orientation and asymmetry line");
    if (b.npr() == 7) {
        if (!read_pair(b, {12, 13, 14, 35, 36, 37, 41, 42}, asymmetry))
            return false;
        // Under Uni 1 only the two orientation values in slots 12 and 13 survive from this line;
        // the rest are cleared together with their codes.
        if (b.uni() == 1)
            for (int s : {14, 35, 36, 37, 41, 42})
                b.value(s) = b.code(s) = 0.0f;
    } else if (!read_pair(b, {12, 13, 14, 35, 36, 37}, sl_dl_line(b) ? asymmetry : std::string(),
                          false)) {
        return false;
    }
    if (b.uni() == 1 && b.npr() == 10) {
        const std::string what = line_name(b, "the alph0t beta0t alph1t beta1t line");
        std::string line;
        std::array<float, 6> v{};
        // Six fields are accepted but four are kept, in slots 60 to 63. The fifth and sixth are
        // read into the buffer and dropped.
        if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}) ||
            !lkrn_pcr_lines::Check_Value_Count(line, 6, what))
            return false;
        for (int s = 0; s < 4; ++s)
            b.value(60 + s) = v[static_cast<std::size_t>(s)];
        v.fill(0.0f);
        if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}) ||
            !lkrn_pcr_lines::Check_Value_Count(line, 6, "the code line of " + what))
            return false;
        for (int s = 0; s < 4; ++s)
            b.code(60 + s) = v[static_cast<std::size_t>(s)];
    }
    // The flag must agree with the file: with it set and no such pair present, the next two lines
    // would be taken as zero and shift terms.
    if (b.pp().Ph_Shift != 0 &&
        !read_pair(b, {95, 96, 97},
                   "the Zero_ph SyCos_ph SySin_ph line of phase " + rt::int_text(b.j) +
                       ", pattern " + rt::int_text(b.p)))
        return false;
    return read_orientation_axes(b);
}

// What the metric of a Laue class asks of a cell (Laue numbers as the phase keeps them).
std::string_view metric_of(int laue) {
    // Supplies text for cell_fits_group's message and takes no part in the decision. Laue numbers
    // without a case of their own get the default wording.
    switch (laue) {
    case 3:
        return "alpha = beta = gamma = 90";
    case 4:
    case 5:
        return "a = b, alpha = beta = gamma = 90";
    case 6:
    case 7:
        return "a = b = c, alpha = beta = gamma (rhombohedral axes)";
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return "a = b, alpha = beta = 90, gamma = 120";
    case 13:
    case 14:
        return "a = b = c, alpha = beta = gamma = 90";
    default:
        return "90 degrees for the two angles at its unique axis";
    }
}

// The cell as given must be one the group's metric allows: the constraints that follow would
// otherwise make a different cell of it without a word (a 55 degree rhombohedral cell under a
// symbol in hexagonal axes becomes one of 90, 90 and 120 degrees and wrong intensities).
// Rounding in the file is allowed for.
bool cell_fits_group(const Block &b, const std::array<float, 6> &given, int cell_line) {
    // Only the angles: lengths made equal by the constraints (a cubic a typed alone in the
    // editor) keep the kind of cell the file meant.
    const auto &cell = t::Phase_Cell(b.j, b.p);
    // Six numbers that span no cell give no reflections and no metric: said at their line.
    const bool spans = lkrn_crystal_metrics::cell_spans_volume({given[0], given[1], given[2]},
                                                               {given[3], given[4], given[5]});
    // Starts from the volume test, so a cell that spans nothing fails whatever its angles. Each
    // angle may move by 0.05 degrees: 89.97 against a constrained 90 passes, 89.90 does not.
    bool fits = spans;
    for (std::size_t s = 3; s < 6; ++s)
        fits = fits && std::abs(cell[s] - given[s]) <= 0.05f;
    if (fits)
        return true;
    const auto &sym = t::Phase_Symmetry(b.j);
    const std::string group(lkrn_text::trim(sym.Spg_Symbol));
    const std::string file(lkrn_text::trim(
        rt::unit_file(lkrn_pcr_lines::Pcr_Unit).value_or(std::string("the control file"))));
    // The first line names the phase, the control file and the reason. Further lines are appended
    // below it, five in all at most, with line_count kept in step.
    lkrn_pcr_lines::Set_Pcr_Failure(
        rt::write_fmt("(a,i3,a)", {" => Phase#", b.j, ": the cell in "}) + file +
            (spans ? " does not fit space group \"" + group + "\"" : " spans no volume"),
        0);
    auto &m = su::FindFMT_State.message_lines;
    m.lines[1] =
        rt::write_fmt("(a,3f10.5,3f9.3)", {"    a b c alpha beta gamma:", given[0], given[1],
                                           given[2], given[3], given[4], given[5]});
    m.line_count = 2;
    if (spans)
        m.lines[m.line_count++] = "    Its metric needs " + std::string(metric_of(sym.Laue));
    // Recognises equal lengths, to one part in a thousand of a, and equal angles other than 90.
    // With a = 5 the lengths may differ by 0.005. A cubic cell is left out by the last test.
    const bool rhombohedral_cell = std::abs(given[0] - given[1]) <= 1.0e-3f * given[0] &&
                                   std::abs(given[0] - given[2]) <= 1.0e-3f * given[0] &&
                                   std::abs(given[3] - given[4]) <= 0.05f &&
                                   std::abs(given[3] - given[5]) <= 0.05f &&
                                   std::abs(given[3] - 90.0f) > 0.05f;
    // The hint is given only for a symbol that begins with R, in Laue numbers 8 and 9. There the
    // typed cell is probably right and only the choice of axes in the symbol is not.
    if (spans && rhombohedral_cell && sym.Laue >= 8 && sym.Laue <= 9 && !group.empty() &&
        (group[0] == 'R' || group[0] == 'r'))
        m.lines[m.line_count++] =
            "    A cell in rhombohedral axes takes the symbol with \":R\": \"" + group + " :R\"";
    // A cell_line of 0 means that no line is known, and the pointer is then left out.
    if (cell_line > 0)
        m.lines[m.line_count++] = lkrn_pcr_lines::Line_Pointer(cell_line);
    return false;
}

// Reads one pattern's block from its scale line to its special reflections. Each step consumes
// lines from the same stream, so the order of the calls is the order of the file, and moving one
// makes the others read the wrong lines.
bool read_pattern_block(const Block &b) {
    auto &pp = b.pp();
    // Gives the first axis a direction for patterns whose Nor reads no axis lines. The fourth
    // element is 1/d², filled in by Process_Phase_Cell once the cell is known.
    t::PO_Directions(b.j, b.p)[0] = {pp.Pr1, pp.Pr2, pp.Pr3, 0.0f};
    if (!read_scale(b))
        return false;
    if (!read_scale_factors(b))
        return false;
    // Must come after read_scale, which fills slot 17, and before read_extinction, which in the
    // integrated layout uses that slot for its fifth parameter.
    if (std::abs(b.head().Jbt) == 2 && b.uni() == 1)
        b.value(17) = b.code(17) = 0.0f;
    if (b.integrated()) {
        if (!read_extinction(b))
            return false;
    } else {
        if (!read_profile(b))
            return false;
        // Slots 46 to 50 serve two different lines: the Lorentzian widths under Uni 1 and the
        // second set of widths under Npr 11. When both hold, one pair is read and it is named
        // after Uni.
        if ((b.npr() == 11 || b.uni() == 1) &&
            !read_pair(b, {46, 47, 48, 49, 50},
                       b.uni() == 1 ? line_name(b, "the Gam-2 Gam-1 Gam-0 LStr LSiz line", "Uni")
                                    : line_name(b, "the Ur Vr Wr Etar0 Xr line")))
            return false;
    }
    int cell_line = 0;
    if (!read_cell(b, cell_line))
        return false;
    // The profiles add slots 95 to 97 only for a phase flagged as having them.
    t::Phase_Own_Zero(b.j, b.p) = !b.integrated() && b.pp().Ph_Shift != 0;
    if (b.integrated() ? !read_x_lambda(b) : !read_orientation_and_asymmetry(b))
        return false;
    if (t::Second_Wavelength_Flag(b.p) == 1 && !read_pair(b, {43, 44, 45}))
        return false;
    if (sl_dl_line(b)) {
        std::string line;
        // Each value is followed by its code on one line. This sets slots 41 and 42, which the
        // longer asymmetry line fills under Npr 7.
        if (!Read_Data_Line(line, "ffff", {b.value(41), b.code(41), b.value(42), b.code(42)}) ||
            !lkrn_pcr_lines::Check_Value_Count(line, 4, line_name(b, "the S_L Code D_L Code line")))
            return false;
    }
    // These read from the same stream right after the shape line and leave it where the further
    // parameters begin.
    if (!lkrn_pcr_size_strain::Read_Pcr_Shift_Lines(b.j, b.p) ||
        !lkrn_pcr_size_strain::Read_Pcr_Size_Strain_Lines(b.j, b.p))
        return false;
    if (!lkrn_pcr_special::Read_Pcr_Further_Parameters(b.j, b.p))
        return false;
    // Copied now because the next call overwrites slots 6 to 11, and cell_fits_group needs the
    // numbers as they were typed.
    const std::array<float, 6> given = {b.value(6), b.value(7),  b.value(8),
                                        b.value(9), b.value(10), b.value(11)};
    Process_Phase_Cell(b.j, b.p);
    if (!cell_fits_group(b, given, cell_line))
        return false;
    // Comes last, when the constrained cell and the 1/d² coefficients are in place.
    return lkrn_pcr_special::Read_Pcr_Special_Reflections(b.j, b.p);
}

// Takes s in the order hh, kk, ll, kl, hl, hk. With s = 0.25, 0.25, 0.25, 0, 0, 0 the direction 1
// 1 0 gives 0.25 + 0.25 = 0.5. Cross terms are not doubled here, so the coefficients must already
// include the factor 2.
float inverse_d2(const std::array<float, 12> &, const float *s, const float *v) {
    return s[0] * v[0] * v[0] + s[1] * v[1] * v[1] + s[2] * v[2] * v[2] + s[3] * v[1] * v[2] +
           s[4] * v[0] * v[2] + s[5] * v[0] * v[1];
}

} // namespace

// Expects lengths and angles in slots 6 to 11 and leaves coefficients of 1/d² there, with the
// constrained cell in Phase_Cell. A second call without putting the cell back would take the
// coefficients for a cell.
void Process_Phase_Cell(int j, int p) {
    const Block b{j, p};
    auto &w = t::Working_Cell;
    // Working_Cell is shared by all phases and patterns. Its first six elements are the cell going
    // in; after the constraints they hold the constrained cell, and the last six hold the
    // coefficients.
    for (int s = 0; s < 6; ++s)
        w[static_cast<std::size_t>(s)] = b.value(6 + s);
    lkrn_cell_constraints::Set_Cell_Constraints(j, p);
    auto &cell = t::Phase_Cell(j, p);
    for (std::size_t s = 0; s < 6; ++s)
        cell[s] = w[s];
    auto &sym = t::Phase_Symmetry(j);
    const int kind = std::abs(b.head().Jbt);
    // A cell of 90, 90, 120 with a code on slot 11 is given Laue 10 when the symbol's number lies
    // outside the hexagonal range 8 to 12. The three angle errors together must stay under 0.001
    // degrees, and only these four kinds of Jbt qualify.
    if ((kind == 1 || kind == 5 || kind == 10 || kind == 15) && (sym.Laue < 8 || sym.Laue > 12) &&
        std::abs(cell[3] - 90.0f) + std::abs(cell[4] - 90.0f) + std::abs(cell[5] - 120.0f) <
            0.001f &&
        std::abs(b.code(11)) > 0.5f)
        sym.Laue = 10;
    b.value(6) = w[6];
    b.value(7) = w[7];
    b.value(8) = w[8];
    // The cross terms change order here: w[9] to w[11] run hk, hl, kl, while slots 9 to 11 run kl,
    // hl, hk. inverse_d2 relies on the slot order.
    b.value(9) = w[11];
    b.value(10) = w[10];
    b.value(11) = w[9];
    // Built from the slots after they are rewritten; taken earlier, it would hold lengths and
    // angles.
    const float s[6] = {b.value(6), b.value(7), b.value(8), b.value(9), b.value(10), b.value(11)};
    auto set4 = [&](std::array<float, 4> &v) { v[3] = inverse_d2(w, s, v.data()); };
    auto &axes = t::PO_Directions(j, p);
    set4(axes[0]);
    set4(t::Microstrain_Axis(j));
    set4(t::Platelet_Needle_Vector(j));
    set4(t::Shift_Axis(j));
    const int nor = t::Nor(p);
    // The other axes are used only under Nor 2 and 3, and the min keeps the loop within five axes.
    // Axis 1 is computed again here with the same result.
    if (nor == 2 || nor == 3)
        for (int k = 1; k <= std::min(b.pp().naxes, 5); ++k)
            set4(axes[ix(k)]);
}

// Handles one phase in all patterns. A pattern with Contr 0 has no block in the file and is
// skipped without consuming a line. After a failed block neither the later patterns nor the
// propagation vectors are read, and nothing is returned to tell the caller.
void Read_Pcr_Phase_Params(int j) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        if (t::Phase_Pattern(j, p).Contr == 0)
            continue;
        if (!read_pattern_block(Block{j, p}))
            return;
    }
    lkrn_pcr_special::Read_Pcr_Propagation_Vectors(j);
}

namespace {

// ---- Writing ----

// Values of the slots, then their codewords, in fmt.
void write_slots(int unit, std::string_view fmt, const Block &b, std::initializer_list<int> slots,
                 rt::OutList between = {}) {
    // Items go out as values, then between, then codes, and fmt must describe them in that order.
    // The scale factors use between for Num_ScaleFact, printed at the end of the value line.
    rt::OutList items;
    for (int s : slots)
        items.add(b.value(s));
    for (const auto &it : between.items())
        items.add(it);
    for (int s : slots)
        items.add(b.code(s));
    lkrn_pcr_records::Write_Record(unit, fmt, items);
}

// Str1-Str3 as stored where no strain line of their own owns slots 18-20.
bool strain_items_kept(const Block &b) {
    // Str 1 with a Strain_Model of 0 keeps the three items. Str 1 with another model, or a Str
    // such as 2, has them written as 0 because the slots then hold something else.
    const auto &h = b.head();
    return h.Str == 0 || h.Str == 3 || (h.Str == 1 && h.Strain_Model == 0);
}

// Size models from -9 to -2 and from 15 up use slot 51 in another way, so LorSiz is written as 0
// for them. Models -1, 0 and 14 keep it.
bool lorsiz_kept(const Block &b) {
    const int sm = b.head().Size_Model;
    return !(sm >= 15 || (sm >= -9 && sm <= -2));
}

void write_cell(int unit, const Block &b) {
    lkrn_pcr_records::Write_Record(
        unit, "(a,a)",
        {"!     a          b         c        alpha", "      beta       gamma      #Cell Info"});
    // The cell comes from Phase_Cell, since slots 6 to 11 hold 1/d² coefficients once the block
    // has been processed. The codes were not moved and still come from the slots.
    const auto &c = t::Phase_Cell(b.j, b.p);
    lkrn_pcr_records::Write_Record(unit, "(6f11.6,3x,a,/,6f11.5)",
                                   {c[0], c[1], c[2], c[3], c[4], c[5],
                                    std::string(lkrn_text::trim(t::Cell_Info(b.j))), b.code(6),
                                    b.code(7), b.code(8), b.code(9), b.code(10), b.code(11)});
}

// Scale, Shape or Extinction, Bov, Str1-Str3 and the Strain-Model.
void write_scale_line(int unit, const Block &b, bool tof) {
    // The two lambdas feed both the format and the items, so the width chosen for a field is
    // chosen for the number that is really printed, 0 included.
    const bool kept = strain_items_kept(b);
    const auto v = [&](int s) { return kept ? b.value(s) : 0.0f; };
    const auto c = [&](int s) { return kept ? b.code(s) : 0.0f; };
    if (tof)
        lkrn_pcr_records::Write_Record(
            unit, "(a,a)",
            {"!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model"});
    else
        lkrn_pcr_records::Write_Record(
            unit, "(a,a)",
            {"!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model"});
    // Extinction or shape, Bov and the strains with the decimals that hold them or that their
    // sigma asks: the layout's four cut a fixed time-of-flight Bov of 0.12345 to 0.1235.
    const int w = tof ? 9 : 10, d = tof ? 4 : 5;
    std::string fmt = "(g12.5";
    fmt += "," + lkrn_pcr_records::Value_Field(b.value(17), b.code(17), w, d);
    fmt += "," + lkrn_pcr_records::Value_Field(b.value(2), b.code(2), w, d);
    for (int s = 18; s <= 20; ++s)
        fmt += "," + lkrn_pcr_records::Value_Field(v(s), c(s), w, d);
    fmt += tof ? ",i8,/,f12.5,5f9.2)" : ",i8,/,f12.5,5f10.3)";
    // The last list gives the positions, counted from 0, of the codes among the items: six values
    // and the Strain_Model take 0 to 6, so the codes are 7 to 12.
    lkrn_pcr_records::Write_Record(unit, fmt,
                                   {b.value(1), b.value(17), b.value(2), v(18), v(19), v(20),
                                    b.head().Strain_Model, b.code(1), b.code(17), b.code(2), c(18),
                                    c(19), c(20)},
                                   {7, 8, 9, 10, 11, 12});
}

// Fields of w columns for the values of slots, each with the decimals from d that hold it, or
// that its sigma asks when refined: the layout's cut the figures given of an instrument's
// profile (a fixed Gam-0 of 0.12345 came back 0.123, an X of 0.0001234 as 0.000123).
std::string held_fields(const Block &b, std::initializer_list<int> slots, int w, int d) {
    std::string f;
    for (int s : slots)
        f += (f.empty() ? "" : ",") + lkrn_pcr_records::Value_Field(b.value(s), b.code(s), w, d);
    return f;
}

void write_profile_line(int unit, const Block &b, int w, int d, std::string_view rest) {
    const bool kept = lorsiz_kept(b);
    // A LorSiz that is not kept gets a plain field for its 0. Asking Value_Field would size the
    // column for whatever else slot 51 holds. The caller's rest must supply the Size_Model field
    // and the seven code fields.
    std::string fmt = "(" + held_fields(b, {3, 4, 5, 15, 16, 34}, w, d) + ",";
    fmt += kept ? lkrn_pcr_records::Value_Field(b.value(51), b.code(51), w, d)
                : "f" + rt::int_text(w) + "." + rt::int_text(d);
    fmt += rest;
    lkrn_pcr_records::Write_Record(unit, fmt,
                                   {b.value(3), b.value(4), b.value(5), b.value(15), b.value(16),
                                    b.value(34), kept ? b.value(51) : 0.0f, b.head().Size_Model,
                                    b.code(3), b.code(4), b.code(5), b.code(15), b.code(16),
                                    b.code(34), kept ? b.code(51) : 0.0f},
                                   {8, 9, 10, 11, 12, 13, 14});
}

void write_orientation_axes(int unit, const Block &b) {
    const int nor = t::Nor(b.p);
    // Axis lines only where the reader reads them (Nor 2 and 3).
    if (nor != 2 && nor != 3)
        return;
    const auto &pp = b.pp();
    if (nor == 2) {
        lkrn_pcr_records::Write_Text(
            unit, "!  March-Dollase multi-axial model for preferred orientation (naxes)");
        lkrn_pcr_records::Write_Record(unit, "(i6)", {pp.naxes});
    } else {
        lkrn_pcr_records::Write_Text(unit,
                                     "!  March-Dollase-Wright multi-axial model for preferred "
                                     "orientation (naxes, N_Int_steps)");
        lkrn_pcr_records::Write_Record(unit, "(2i6)", {pp.naxes, pp.N_Int_steps});
    }
    lkrn_pcr_records::Write_Text(
        unit, "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    const auto &axes = t::PO_Directions(b.j, b.p);
    // Written one axis to a line, value beside code, as read_orientation_axes takes them.
    // Positions 4 and 6 are the two codes among the seven items.
    for (int k = 1; k <= std::min(pp.naxes, 5); ++k) {
        const auto &ax = axes[ix(k)];
        const int md = 85 + 2 * (k - 1);
        lkrn_pcr_records::Write_Record(
            unit, "(3f6.2,2(f12.4,f9.3))",
            {ax[0], ax[1], ax[2], b.value(md), b.code(md), b.value(md + 1), b.code(md + 1)},
            {4, 6});
    }
}

// Writes the profile layout in the order read_pattern_block reads it, from the scale line to the
// orientation axes. Uni and Npr must choose the same optional lines here as there, or the written
// file would not read back.
void write_powder_block(int unit, const Block &b) {
    const bool tof = b.uni() == 1;
    const int npr = b.npr();
    lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                   {"!-------> Profile Parameters for Pattern #", b.p});
    write_scale_line(unit, b, tof);
    if (tof) {
        lkrn_pcr_records::Write_Record(unit, "(a,a)",
                                       {"!     Sig-2      Sig-1      Sig-0        Xt  ",
                                        "       Yt         Z1      Z0      Size-Model"});
        write_profile_line(unit, b, 11, 3, ",i4,/,7f11.2)");
        lkrn_pcr_records::Write_Record(
            unit, "(a,a)", {"!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  "});
        write_slots(unit, "(" + held_fields(b, {46, 47, 48, 49, 50}, 10, 3) + ",/,5f10.2)", b,
                    {46, 47, 48, 49, 50});
    } else {
        if (npr == 11)
            lkrn_pcr_records::Write_Record(unit, "(a,a)",
                                           {"!       Ul        Vl         Wl          Xl  ",
                                            "       Y        GauSiz    LorSiz Size-Model"});
        else
            lkrn_pcr_records::Write_Record(unit, "(a,a)",
                                           {"!       U         V          W           X   ",
                                            "       Y        GauSiz   LorSiz Size-Model"});
        write_profile_line(unit, b, 11, 6, ",i5,/,7f11.3)");
        // Under Uni 1 slots 46 to 50 have already been written in the other branch, so this line
        // appears only for Npr 11 without it.
        if (npr == 11) {
            lkrn_pcr_records::Write_Text(
                unit, "!       Ur        Vr         Wr        Etar0       Xr   ");
            write_slots(unit, "(" + held_fields(b, {46, 47, 48, 49, 50}, 11, 6) + ",/,5f11.2)", b,
                        {46, 47, 48, 49, 50});
        }
    }
    write_cell(unit, b);
    if (tof) {
        lkrn_pcr_records::Write_Text(
            unit, npr == 13 ? "!      Pref1      Pref2        alph0       beta0       "
                              "alph1       Kappa"
                            : "!      Pref1      Pref2        alph0       beta0       "
                              "alph1       beta1");
        write_slots(unit, "(" + held_fields(b, {12, 13, 14, 35, 36, 37}, 12, 6) + ",/,6f12.2)", b,
                    {12, 13, 14, 35, 36, 37});
        // Four values are written here, and the reader's six-field template accepts them as they
        // are.
        if (npr == 10) {
            lkrn_pcr_records::Write_Text(unit, "!     alph0t      beta0t      alph1t      beta1t");
            write_slots(unit, "(" + held_fields(b, {60, 61, 62, 63}, 12, 6) + ",/,4f12.2)", b,
                        {60, 61, 62, 63});
        }
    } else if (npr == 7) {
        lkrn_pcr_records::Write_Text(
            unit, "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
        write_slots(unit,
                    "(" + held_fields(b, {12, 13, 14, 35, 36, 37, 41, 42}, 9, 5) + ",/,8f9.2)", b,
                    {12, 13, 14, 35, 36, 37, 41, 42});
    } else {
        lkrn_pcr_records::Write_Text(unit,
                                     "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
        write_slots(unit, "(" + held_fields(b, {12, 13, 14, 35, 36, 37}, 9, 5) + ",/,6f9.2)", b,
                    {12, 13, 14, 35, 36, 37});
    }
    // Depends on the same flag as the read, so the pair is present exactly when the reader will
    // look for it.
    if (b.pp().Ph_Shift != 0) {
        lkrn_pcr_records::Write_Text(unit, "!      Zero_ph      SyCos_ph      SySin_ph ");
        lkrn_pcr_records::Write_Record(unit, "(3f14.6)", {b.value(95), b.value(96), b.value(97)});
        lkrn_pcr_records::Write_Record(unit, "(3f14.6)", {b.code(95), b.code(96), b.code(97)});
    }
    write_orientation_axes(unit, b);
}

// The domain fractions D(1)..D(u) from their slots, the last one recomputed.
std::array<float, 23> domain_fractions(const Block &b, int u) {
    // Entry k - 1 is the slot of fraction k. Slots 6 to 11 are passed over for the cell, 13 to 19
    // for the extinction and 35 for x-Lambda/2.
    static constexpr std::array<int, 23> slot{2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                                              27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    std::array<float, 23> d{};
    float sum = 0.0f;
    for (int k = 1; k < u; ++k) {
        d[ix(k)] = b.value(slot[ix(k)]);
        sum += d[ix(k)];
    }
    // The last fraction closes the sum to 1 and is not taken from its slot. Three domains with 0.2
    // and 0.3 stored give 0.5 for the third, and a single domain is 1.
    d[ix(u)] = u == 1 ? 1.0f : 1.0f - sum;
    return d;
}

// The repeat count in the format must equal the number of headings added. The wide form gives two
// columns to the number, for domains of 10 and more.
std::string dom_header(std::string_view lead, int from, int to, bool wide) {
    rt::OutList items{lead};
    for (int d = from; d <= to; ++d) {
        items.add(wide ? "       Dom" : "        Dom");
        items.add(d);
    }
    const std::string fmt =
        std::string("(a,") + rt::int_text(to - from + 1) + (wide ? "(a,i2))" : "(a,i1))");
    return std::string(lkrn_text::trim_right(rt::write_fmt(fmt, items)));
}

void write_fraction_run(int unit, const std::array<float, 23> &d, int from, int to) {
    rt::OutList items;
    for (int k = from; k <= to; ++k)
        items.add(d[ix(k)]);
    lkrn_pcr_records::Write_Record(unit, "(1x,7f12.6)", items);
}

// Writes only the first n codes of the list, so a group that is partly used can pass its full list
// of slots.
void write_code_run(int unit, const Block &b, std::initializer_list<int> slots, int n) {
    rt::OutList items;
    int k = 0;
    for (int s : slots)
        if (k++ < n)
            items.add(b.code(s));
    lkrn_pcr_records::Write_Record(unit, "(1x,6f12.2)", items);
}

// count fields of w columns with the given letter and digits for the values of slots, each
// with the digits its standard deviation asks: four figures left a single-crystal scale of
// 144.854 +/- 0.157 at 144.9, 0.3 sigma off.
std::string refined_fields(const Block &b, std::initializer_list<int> slots, char letter, int w,
                           int digits) {
    std::string f;
    for (int s : slots)
        f += (f.empty() ? "" : ",") + std::string(1, letter) + rt::int_text(w) + "." +
             rt::int_text(lkrn_pcr_records::Refined_Digits(letter, digits, b.value(s), b.code(s)));
    return f;
}

void write_domains(int unit, const Block &b) {
    // Capped at 23, the number of fractions that the slot table can place.
    const int u = std::min(b.head().N_Domains, 23);
    const auto d = domain_fractions(b, u);
    if (u <= 6) {
        lkrn_pcr_records::Write_Text(unit, dom_header("!    Scale   ", 1, u, false));
        rt::OutList v{b.value(1)};
        for (int k = 1; k <= u; ++k)
            v.add(d[ix(k)]);
        lkrn_pcr_records::Write_Record(unit,
                                       "(1x," + refined_fields(b, {1}, 'g', 12, 4) + ",6f12.6)", v);
        // The first code is that of the scale, so u codes cover the scale and u - 1 fractions; the
        // last fraction has none. Three domains write slots 1, 2 and 3. Six need slot 12 as well,
        // hence the longer list.
        if (u == 6)
            write_code_run(unit, b, {1, 2, 3, 4, 5, 12}, 6);
        else
            write_code_run(unit, b, {1, 2, 3, 4, 5}, u);
        return;
    }
    lkrn_pcr_records::Write_Text(unit, dom_header("!    Scale   ", 1, 5, false));
    // Past six domains the first line carries the scale and D1 to D5, each with its code; slot 12
    // holds the code of D5.
    lkrn_pcr_records::Write_Record(
        unit, "(1x," + refined_fields(b, {1}, 'g', 12, 4) + ",5f12.6,/,1x,6f12.2)",
        {b.value(1), d[0], d[1], d[2], d[3], d[4], b.code(1), b.code(2), b.code(3), b.code(4),
         b.code(5), b.code(12)});
    // Each further group: a full pair of six, or the last group of up to seven
    // fractions with the codewords of all but the last.
    const auto full = [&](int from, std::initializer_list<int> slots) {
        lkrn_pcr_records::Write_Text(unit, dom_header("!", from, from + 5, true));
        rt::OutList v;
        for (int k = from; k < from + 6; ++k)
            v.add(d[ix(k)]);
        for (int s : slots)
            v.add(b.code(s));
        lkrn_pcr_records::Write_Record(unit, "(1x,6f12.6,/,1x,6f12.2)", v);
    };
    const auto last = [&](int from, std::initializer_list<int> slots, int n) {
        lkrn_pcr_records::Write_Text(unit, dom_header("!", from, u, true));
        write_fraction_run(unit, d, from, u);
        write_code_run(unit, b, slots, n);
    };
    if (u <= 12) {
        // D6 to Du are u - 5 fractions with u - 6 codes. Nine domains write D6 to D9 and the codes
        // of slots 20 to 22; twelve fill the seven columns with D12, which is recomputed and needs
        // no slot.
        last(6, {20, 21, 22, 23, 24, 25}, u - 6);
        return;
    }
    // With more than twelve domains D6 to D11 all have codes, because the recomputed fraction
    // falls in a later group.
    full(6, {20, 21, 22, 23, 24, 25});
    if (u <= 18) {
        last(12, {26, 27, 28, 29, 30, 31}, u - 12);
        return;
    }
    full(12, {26, 27, 28, 29, 30, 31});
    last(18, {32, 33, 34, 36, 37, 38}, 6);
}

void write_scale_factors(int unit, const Block &b) {
    const int n = b.pp().Num_ScaleFact;
    lkrn_pcr_records::Write_Text(unit, "!  Scale Factors ");
    // With no count the sixth value ends the line. The header leaves out Num_ScaleFact to match,
    // and no further group follows.
    if (n == 0) {
        lkrn_pcr_records::Write_Text(
            unit, "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
        write_slots(unit, "(" + refined_fields(b, {1, 2, 3, 4, 5, 12}, 'g', 12, 4) + ",/,6f12.2)",
                    b, {1, 2, 3, 4, 5, 12});
        return;
    }
    lkrn_pcr_records::Write_Text(
        unit, "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
    write_slots(unit, "(" + refined_fields(b, {1, 2, 3, 4, 5, 12}, 'g', 12, 4) + ",i6,/,6f12.2)", b,
                {1, 2, 3, 4, 5, 12}, rt::OutList{n});
    // The limits 7, 13 and 19 are the reader's "more than 6, 12 and 18", so both agree on how many
    // pairs the file holds.
    if (n >= 7) {
        lkrn_pcr_records::Write_Text(
            unit, "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
        write_slots(unit,
                    "(" + refined_fields(b, {20, 21, 22, 23, 24, 25}, 'g', 12, 4) + ",/,6f12.2)", b,
                    {20, 21, 22, 23, 24, 25});
    }
    if (n >= 13) {
        lkrn_pcr_records::Write_Text(
            unit, "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
        write_slots(unit,
                    "(" + refined_fields(b, {26, 27, 28, 29, 30, 31}, 'g', 12, 4) + ",/,6f12.2)", b,
                    {26, 27, 28, 29, 30, 31});
    }
    if (n >= 19) {
        lkrn_pcr_records::Write_Text(
            unit, "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
        write_slots(unit,
                    "(" + refined_fields(b, {32, 33, 34, 36, 37, 38}, 'g', 12, 4) + ",/,6f12.2)", b,
                    {32, 33, 34, 36, 37, 38});
    }
}

// Writes the integrated layout in reading order: scale or domains, extinction, cell, x-Lambda/2.
// N_Domains picks the same form of the first lines that read_scale expects.
void write_integrated_block(int unit, const Block &b) {
    lkrn_pcr_records::Write_Record(
        unit, "(a,i3)", {"!-------> Scale, Extinction and  Cell Parameters for Pattern #", b.p});
    if (b.head().N_Domains != 0) {
        lkrn_pcr_records::Write_Text(unit, "!  Scale Factor + Domain Fractions ");
        write_domains(unit, b);
    } else {
        write_scale_factors(unit, b);
    }
    lkrn_pcr_records::Write_Text(unit, "!  Extinction Parameters ");
    lkrn_pcr_records::Write_Record(unit, "(a,a)",
                                   {"! Ext1       Ext2       Ext3       Ext4",
                                    "       Ext5       Ext6       Ext7   Ext-Model"});
    // The extinction model goes between values and codes, at the end of the value line where
    // read_extinction looks for its integer.
    write_slots(unit,
                "(" + refined_fields(b, {13, 14, 15, 16, 17, 18, 19}, 'g', 11, 4) + ",i4,/,7f11.2)",
                b, {13, 14, 15, 16, 17, 18, 19}, rt::OutList{b.head().Ext_Model});
    write_cell(unit, b);
    lkrn_pcr_records::Write_Text(unit, "! x-Lambda/2  +          Not yet used parameters");
    // Values 2-5 are kept apart, so that slots 36-38 keep Sc22-Sc24.
    const auto &xv = t::XLambda_Values(b.j, b.p);
    const auto &xc = t::XLambda_Codes(b.j, b.p);
    lkrn_pcr_records::Write_Record(
        unit, "(5f12.5,/,5f12.2)",
        {b.value(35), xv[0], xv[1], xv[2], xv[3], b.code(35), xc[0], xc[1], xc[2], xc[3]});
}

// The lines that close the block of every kind.
void write_closing_lines(int unit, const Block &b) {
    if (t::Second_Wavelength_Flag(b.p) == 1) {
        lkrn_pcr_records::Write_Text(unit, "!Additional U,V,W parameters for Lambda2");
        // The remark after the three numbers sits on the value line, and the codes follow on the
        // line below.
        write_slots(unit, "(3f11.6,a,/,3f11.6)", b, {43, 44, 45},
                    rt::OutList{"   <--  U2,V2,W2 for lambda(2) "});
    }
    const int npr = b.npr();
    // The complement of sl_dl_line: only Npr 4 and those above 7 have this line. Npr 7 has already
    // written S_L and D_L with its asymmetry values.
    if (npr != 4 && npr < 8)
        return;
    const rt::OutList items{b.value(41), b.code(41), b.value(42), b.code(42)};
    // Job changes only the heading and the trailing remark. The four items and their order are the
    // same, so one reader serves both forms.
    if (t::Job(b.p) == -1) {
        lkrn_pcr_records::Write_Text(unit, "!Absorption correction parameters");
        lkrn_pcr_records::Write_Record(unit, "(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')",
                                       items);
        return;
    }
    lkrn_pcr_records::Write_Text(unit, npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)"
                                                 : "!Additional shape parameters");
    lkrn_pcr_records::Write_Record(
        unit, "(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", items);
}

} // namespace

// Counterpart of Read_Pcr_Phase_Params. It skips the same patterns with Contr 0 and writes the
// propagation vectors once, after the last pattern.
void Write_Pcr_Phase_Params(int unit, int j) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        const Block b{j, p};
        if (b.pp().Contr == 0)
            continue;
        if (b.integrated())
            write_integrated_block(unit, b);
        else
            write_powder_block(unit, b);
        // These calls keep the reader's order: second wavelength and shape lines, shifts, size and
        // strain, then the special lines.
        write_closing_lines(unit, b);
        lkrn_pcr_size_strain::Write_Pcr_Shift_Lines(unit, j, p);
        lkrn_pcr_size_strain::Write_Pcr_Size_Strain_Lines(unit, j, p);
        lkrn_pcr_special::Write_Pcr_Special_Lines(unit, j, p);
    }
    lkrn_pcr_special::Write_Pcr_Propagation_Vectors(unit, j);
}

} // namespace lkrn_pcr_phase_params
