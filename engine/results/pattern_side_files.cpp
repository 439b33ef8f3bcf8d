/*
 * Writes the optional text files that go with a pattern: a time-of-flight resolution table,
 * background or difference curves, and a simulated pattern with counting noise, plus a listing of
 * the program's array limits. The resolution table is built over several calls that share
 * Tof_Table: open once, then for each bank a header, its rows and its end, and finally close. The
 * curve and simulation writers take their points from the shared point arrays and write to units
 * 12 and 14, which must be open before the call.
 */
#include "engine/results/pattern_side_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/random_deviates.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_pattern_side_files {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace rt = lkrn_runtime;

constexpr int Ppl_Unit = 12;
constexpr int Sim_Unit = 14;
constexpr std::size_t File_Name_Length = 512;

std::size_t ix(int i) {
    return static_cast<std::size_t>(i - 1);
}

int npts(int pattern) {
    // The stored count is limited to the rows allocated, and is 0 without an array, so every loop
    // over points stays inside the arrays.
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[ix(pattern)];
    return std::clamp(n, 0, pa.Y.allocated() ? static_cast<int>(pa.Y.extent(0)) : 0);
}

// Nearest integer, halves away from zero.
int nearest(float v) {
    return static_cast<int>(std::lround(v));
}

// Rows of integers in fields of w columns, `per_line` to a record. The readers (the run's own
// background file, the plotters) take them by blanks: each keeps a blank before it, ten
// million counts in eight columns as well.
void integer_rows(int unit, int w, int n, int per_line, auto value) {
    std::string row;
    for (int i = 1; i <= n; ++i) {
        row += rt::spaced_i(w, value(i));
        // A record ends at each full row and at the last value: 23 values at 10 to a line give
        // records of 10, 10 and 3, while 20 give two and no empty third. With n 0 nothing is
        // written.
        if (i % per_line == 0 || i == n) {
            rt::write_unit(unit, "(a)", {row});
            row.clear();
        }
    }
}

// The header record of a constant-step file: limits, label and a text at its
// declared length.
void step_header(int pattern, float z, std::string_view label, const std::string &text) {
    const std::size_t q = ix(pattern);
    // The zero shift is taken off both limits but not off the step: a start of 10.0 with z 0.05 is
    // written as 9.95, matching the x of the point-by-point files.
    rt::write_unit(Ppl_Unit, "(3f16.6,a,a)",
                   {t::Thmin[q] - z, t::Step[q], t::Thmax[q] - z, std::string(label),
                    lkrn_text::fit(text, File_Name_Length)});
}

// One fixed seed of eight zeros. The shell's own seeding takes a leading zero
// as a request for a clock seed, which would change the noise run by run.
void fixed_seed() {
    const std::array<int, 8> seed{};
    rt::random_seed(seed);
}

// The resolution table: its unit (0 when not open), the row count of the
// current bank and the last d written.
struct Tof_Table_State {
    // Unit 0 can mark a closed table because the search for a free unit starts at 1.
    int unit = 0;
    int rows = 0;
    float last_d = 0.0f;
};
Tof_Table_State Tof_Table;

} // namespace

// Opening, header, rows and end all ask this same question, so a bank is either written whole or
// left out.
bool Tof_Resolution_Requested(int pattern) {
    const std::size_t q = ix(pattern);
    return t::Res[q] == 0 && t::Uni[q] == 1;
}

void Open_Tof_Resolution_Table() {
    // Clears what an earlier run left, so that a return without a file leaves the later calls with
    // unit 0 and nothing to do.
    Tof_Table = {};
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    bool any = false;
    for (int p = 1; p <= npatt && p <= t::Max_Patterns; ++p)
        any = any || Tof_Resolution_Requested(p);
    // No file is created, and an existing one is not replaced, unless at least one pattern asks
    // for it.
    if (!any)
        return;
    const int unit = rt::free_unit(1, 499);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    if (unit < 0 || rt::open_unit(unit, "TOF_irf_file.irf", o) != 0) {
        lkrn_front_end::Write_Message(" => Error opening the file: TOF_irf_file.irf");
        return;
    }
    // Stored only after a successful open; after a failure the bank calls return at once and the
    // run goes on.
    Tof_Table.unit = unit;
    rt::write_unit(unit, "(a)",
                   {"  Instrumental Resolution Parameters for TOF (numerical look-up table)"});
    rt::write_unit(unit, "(a)", {"! To be used with function NPROF=9 in Kestrand (Res=5)"});
}

void Write_Tof_Bank_Header(int pattern) {
    const int u = Tof_Table.unit;
    if (u == 0 || !Tof_Resolution_Requested(pattern))
        return;
    const std::size_t q = ix(pattern);
    rt::write_unit(u, "(a,i2)",
                   {"! ----------------------------------------------------  Bank", pattern});
    rt::write_unit(u, "(a)", {"!  Type of profile function: back-to-back expon * pseudo-Voigt"});
    rt::write_unit(u, "(a)", {"NPROF   9"});
    rt::write_unit(u, "(a)", {"!       Tof-min(us)       step      Tof-max(us)"});
    rt::write_unit(u, "(a,3f14.5)", {"TOFRG", t::Thmin[q], t::Step[q], t::Thmax[q]});
    rt::write_unit(u, "(a)", {"!             Zero        Dtt1              Dtt2"});
    rt::write_unit(u, "(a,3f14.5)",
                   {"ZD2TOF", t::Pattern_Globals.value(pattern, Pattern_Slot::Zero),
                    t::Dtt1_Effective[q], t::Dtt2_Effective[q]});
    rt::write_unit(u, "(a)", {"!     TOF-TWOTH of the bank"});
    rt::write_unit(u, "(a,f12.3)", {"TWOTH", t::Bank_Two_Theta[ix(pattern)]});
    rt::write_unit(u, "(a,i2)",
                   {"!  d-spacing       Sigma^2         Gamma         Alpha          Beta        "
                    "Shift    for pattern #",
                    pattern});
    rt::write_unit(u, "(a)",
                   {"LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by "
                    "editing NPOINTS below"});
    // Each bank starts its own count and its own d scale. Without the reset a second bank would
    // lose its rows until d passed the last one of the bank before.
    Tof_Table.rows = 0;
    Tof_Table.last_d = 0.0f;
}

void Tof_Resolution_Row(int pattern, float d, float sigma2, float gamma, float alpha, float beta,
                        float shift) {
    // Rows must rise in d by more than 0.001 from the last row written, not the last one offered:
    // after 1.0000, a d of 1.0005 is dropped and 1.0020 is kept. The negated test also drops a
    // NaN, and the first row of a bank needs d above 0.001.
    if (Tof_Table.unit == 0 || !Tof_Resolution_Requested(pattern) ||
        !(d - Tof_Table.last_d > 0.001f))
        return;
    rt::write_unit(Tof_Table.unit, "(f12.5,5f14.5)", {d, sigma2, gamma, alpha, beta, shift});
    ++Tof_Table.rows;
    Tof_Table.last_d = d;
}

void End_Tof_Bank(int pattern) {
    if (Tof_Table.unit == 0 || !Tof_Resolution_Requested(pattern))
        return;
    // The number of rows is known only now, after they have gone out one by one, so it follows the
    // list and the text asks the user to move it up.
    rt::write_unit(Tof_Table.unit, "(a,i6,a)",
                   {"NPOINTS", Tof_Table.rows,
                    "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET"});
    rt::write_unit(Tof_Table.unit, "(a)", {"END"});
}

void Close_Tof_Resolution_Table() {
    if (Tof_Table.unit != 0)
        rt::close_unit(Tof_Table.unit);
    // Back to unit 0, so a second close or a late row does nothing.
    Tof_Table = {};
}

// The pattern's own zero plus, when a resolution file is in use (Res not 0), the zero that belongs
// to the instrument.
float Total_Zero_Shift(int pattern) {
    const std::size_t q = ix(pattern);
    const float instrumental =
        t::Res[q] != 0 ? lkrn_resolution_tables::Irf_Parameters[q].Zero_i : 0.0f;
    return t::Pattern_Globals.value(pattern, Pattern_Slot::Zero) + instrumental;
}

void Write_Ppl_File(int pattern) {
    const std::size_t q = ix(pattern);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = npts(pattern);
    const float z = Total_Zero_Shift(pattern);
    const bool constant = t::Constant_Step[q] == 1;
    // Element 0 holds the code name and the data files follow from 1, so the 1-based pattern
    // number is the index as it stands.
    const std::string &data = lkrn_run_globals::Run_File_Names[static_cast<std::size_t>(pattern)];
    const std::string &code = lkrn_run_globals::Run_File_Names[0];
    auto x = [&](int i) { return pa.TXV(ix(i), q) - z; };
    auto bk = [&](int i) { return lkrn_profile_background::Background_At_Point(i, pattern); };
    // The background is taken off separately because YC does not contain it; case 4 leaves this
    // step out and so keeps the background in its curve.
    auto diff = [&](int i) { return pa.Y(ix(i), q) - bk(i) - pa.YC(ix(i), q); };
    // Codes other than 2, 3 and 4 write nothing. Cases 2 and 3 have two layouts: with a constant
    // step the header gives the positions and only rounded integers follow, otherwise each point
    // has its own line of x and value with decimals.
    switch (t::Ppl[q]) {
    case 2:
        if (constant) {
            step_header(pattern, z, "  Background of: ", data);
            integer_rows(Ppl_Unit, 8, n, 10, [&](int i) { return nearest(bk(i)); });
        } else {
            rt::write_unit(Ppl_Unit, "(a,a)",
                           {"!  Background of: ", lkrn_text::fit(data, File_Name_Length)});
            for (int i = 1; i <= n; ++i)
                rt::write_unit(Ppl_Unit, "(2f14.4)", {x(i), bk(i)});
        }
        break;
    case 3:
        if (constant) {
            step_header(pattern, z, "  Difference of: ", code);
            integer_rows(Ppl_Unit, 8, n, 10, [&](int i) { return nearest(diff(i)); });
        } else {
            rt::write_unit(
                Ppl_Unit, "(a,a)",
                {"!  Difference pattern for : ", lkrn_text::fit(code, File_Name_Length)});
            for (int i = 1; i <= n; ++i)
                rt::write_unit(Ppl_Unit, "(2f14.4)", {x(i), diff(i)});
        }
        break;
    case 4:
        rt::write_unit(Ppl_Unit, "(a)", {"XYDATA"});
        rt::write_unit(Ppl_Unit, "(a,a)",
                       {"Zero-corrected difference pattern + background of:",
                        lkrn_text::fit(code, File_Name_Length)});
        rt::write_unit(Ppl_Unit, "(a,f14.6)", {"INTER   1.0  1.0  0", t::Step[q]});
        rt::write_unit(Ppl_Unit, "(a,f12.4)", {"TEMP  ", t::Sample_Temperature[q]});
        rt::write_unit(Ppl_Unit, "(a)", {"2Theta/TOF/E(KeV)     Intensity         Sigma"});
        rt::write_unit(Ppl_Unit, "(a)", {std::string(45, '-')});
        // A negative variance counts as 0, so that the root in the sigma column exists.
        for (int i = 1; i <= n; ++i)
            rt::write_unit(Ppl_Unit, "(f17.4,2f14.2)",
                           {x(i), pa.Y(ix(i), q) - pa.YC(ix(i), q),
                            std::sqrt(std::max(pa.VAR(ix(i), q), 0.0f))});
        break;
    default:
        break;
    }
}

// Replaces each intensity by a Poisson deviate with that intensity as mean. The change is made in
// the shared array itself, so later readers of Y see the noisy counts, and a second call would
// draw from those.
void Write_Simulated_Pattern(int pattern) {
    const std::size_t q = ix(pattern);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = npts(pattern);
    // Seeding on every call makes the noise of a pattern repeatable whatever was drawn before it.
    fixed_seed();
    // A negative calculated intensity is no mean of a count.
    for (int i = 1; i <= n; ++i)
        pa.Y(ix(i), q) = static_cast<float>(
            lkrn_random_deviates::Random_Poisson(std::max(0.0f, pa.Y(ix(i), q))));
    std::string title(lkrn_text::trim(t::Title));
    // Drops the keyword in front of the title: "COMM Sample" is written as " Sample".
    if (title.compare(0, 4, "COMM") == 0)
        title.erase(0, 4);
    // The limits go out as they stand, without the zero shift that the curve files subtract.
    rt::write_unit(Sim_Unit, "(3f16.6,2x,a)", {t::Thmin[q], t::Step[q], t::Thmax[q], title});
    integer_rows(Sim_Unit, 10, n, 8, [&](int i) { return nearest(pa.Y(ix(i), q)); });
}

void Write_Run_Dimensions(int unit) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    const std::string line1 = " " + std::string(66, '-');
    const std::string line2 = " " + std::string(58, '-');
    rt::write_unit(unit, "(/,a)", {line1});
    rt::write_unit(unit, "(a,i2)", {" => Number of bytes for floating point variables:", 4});
    rt::write_unit(unit, "(a)",
                   {" => Dimensions of dynamic allocated arrays in this run of Kestrand:"});
    rt::write_unit(unit, "(a,/)", {line1});
    rt::write_unit(unit, "(a,i9,a,/)",
                   {" => Total approximate array memory (dynamic + static): ",
                    static_cast<std::int64_t>(lkrn_work_arrays::Allocated_Bytes), " bytes"});
    // Name, number and description of one limit, used for both tables.
    struct Row {
        const char *name;
        int value;
        const char *text;
    };
    // Sizes chosen for this run, read from the run dimensions; the table below holds the limits
    // fixed in the program.
    const Row dynamic[] = {
        {"    MaxPOINT= ", d.MaxPOINT,
         " Max.num. of points(+int. Inten.)/diffraction pattern       "},
        {"    MaxREFLT= ", d.MaxREFLX,
         " Max.num. of reflections/diffraction pattern               "},
        {"    MaxPARAM= ", d.MaxPARAM,
         " Max.num. of refinable parameters                          "},
        {"    MaxOVERL= ", d.MaxOVERL,
         " Max.num. of overlapping reflections                       "},
    };
    for (const Row &r : dynamic)
        rt::write_unit(unit, "(a,i8,a)", {r.name, r.value, r.text});
    rt::write_unit(unit, "(/,a)", {line2});
    rt::write_unit(unit, "(a,i2)", {" => Number of bytes for floating point arrays:", 4});
    rt::write_unit(unit, "(a)", {" => Dimensions of fixed arrays in this release of Kestrand:"});
    rt::write_unit(unit, "(a,/)", {line2});
    // Entries taken from the engine tables follow their constants. The plain numbers, such as 384
    // for N_EQ, are typed here and have to be kept in step by hand when a limit changes.
    const Row fixed[] = {
        {"NPATT", t::Max_Patterns, " Max.num. of powder diffraction patterns                    "},
        {"NATS", t::Max_Atoms, " Max.num. of atoms (all kind) in asymmetric unit            "},
        {"MPAR", t::Phase_Slots, " Max.num. of non atomic parameters/phase                    "},
        {"IEXCL", t::Max_Excluded_Regions,
         " Max.num. of excluded regions                               "},
        {"IBACP", t::Max_Background_Points,
         " Max.num. of background points for interpolation            "},
        {"NPHT", t::Max_Phases, " Max.num. of phases                                         "},
        {"NMAGM", 8, " Max.num. of rotation-matrices sets for magnetic structure  "},
        {"NBASIS", 12, " Max.num. of basis functions associated to a single atom    "},
        {"NIREPS", 9, " Max.num. of irreducible representations to be combined     "},
        {"N_EQ", 384, " Max.num. of user-supplied symmetry operators/propagation vectors"},
        {"NGL", t::Pattern_Slots, " Max.num. of global parameters/diffraction pattern          "},
        {"N_LINC", 30, " Max.num. of global linear restraints                        "},
        {"NAT_P", t::Atom_Slots, " Max.num. of atomic parameters per atom                     "},
        {"NCONST", 500, " Max.num. of slack constraints per phase                    "},
        {"N_SPE", t::Max_Species, " Max.num. of different chemical species                     "},
        {"N_FORM", t::Max_Form_Points,
         " Max.num. of scattering factor values in a table            "},
        {"NPR", 150, " Max.num. of points defining a numerical profile            "},
        {"INPR", 25, " Max.num. of different numerical peak shapes                "},
        {"NPRC", 150, " Max.num. of terms in the table for correcting intensities  "},
        {"NSOL", 10, " Max.num. of solutions to be stored in Montecarlo searchs   "},
    };
    // Padding the name to 8 columns puts the equals signs under those of the first table, whose
    // labels are already typed at that width.
    for (const Row &r : fixed)
        rt::write_unit(unit, "(a,i8,a)",
                       {"    " + lkrn_text::fit(r.name, 8) + "= ", r.value, r.text});
}

} // namespace lkrn_pattern_side_files
