// The numerical profile table (profile code 8) and the count lines of the
// global searches.
#include "engine/setup/numerical_profile.h"

#include <array>
#include <span>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/profiles/peak_shape.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_run_setup {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace ps = lkrn_peak_shape;

constexpr int Shp_Unit = 24;

// Falls back to the common file name when the unit has no file attached, so messages can always
// name a file.
std::string shp_name() {
    return rt::unit_file(Shp_Unit).value_or("global.shp");
}

// The unit is closed before the warning because control does not come back from it; the throw
// keeps the noreturn promise for the language.
[[noreturn]] void shp_stop(const std::string &text) {
    rt::close_unit(Shp_Unit);
    lkrn_front_end::Stop_Warning(text, 1);
    throw rt::Program_Stop(text, 1); // Stop_Warning never returns
}

// The message takes the record number and file name from the unit while it is still open; shp_stop
// closes it afterwards.
[[noreturn]] void shp_read_error(int iostat) {
    shp_stop(" => Error reading the numerical profile file " + shp_name() + " at line " +
             rt::int_text(rt::unit_record(Shp_Unit).value_or(0)) + ": " +
             rt::iostat_message(iostat));
}

// Item 2 is one list read whose length the read itself gives: read the two
// counts, step back over the records they took and read the whole item.
void read_counts_and_positions(ps::Numerical_Profile_Type &np) {
    // The record count before the read marks where the item starts, since a list read may run over
    // several records.
    const long before = rt::unit_record(Shp_Unit).value_or(0);
    int npoints = 0, nshapes = 0;
    if (const int ios = rt::read_list_unit(Shp_Unit, {npoints, nshapes}); ios != 0)
        shp_read_error(ios);
    // Both counts are checked before they size a span or bound a loop over the fixed tables.
    if (npoints > ps::Max_Shape_Abscissae)
        shp_stop(" => Too many points in numerical profile!");
    if (nshapes > ps::Max_Shape_Positions || nshapes < 0 || npoints < 0)
        shp_stop(" => The numerical profile file " + shp_name() + " gives " +
                 rt::int_text(nshapes) + " shapes of " + rt::int_text(npoints) +
                 " points: at most " + rt::int_text(ps::Max_Shape_Positions) + " shapes of " +
                 rt::int_text(ps::Max_Shape_Abscissae) + " points fit the table");
    // If the counts were read from record 2 and ended on record 3, before is 1 and two backspaces
    // return to the start of record 2.
    for (long r = rt::unit_record(Shp_Unit).value_or(0); r > before; --r)
        rt::backspace_unit(Shp_Unit);
    // The span views the table's own storage, so the second read puts the positions directly into
    // np.p.
    std::span<float> positions(np.p.data(), static_cast<std::size_t>(nshapes));
    if (const int ios = rt::read_list_unit(Shp_Unit, {npoints, nshapes, positions}); ios != 0)
        shp_read_error(ios);
    np.NSHP_ABS = npoints;
    np.NSHP_POS = nshapes;
}

// A phase may take the numerical profile while the pattern line names another code: its
// peaks need the table all the same, or they would be calculated as nothing.
bool needs_numerical_profile(int p) {
    if (t::Npr(p) == 8)
        return true;
    // A phase counts only if it contributes to this pattern; the loop is also held to the size of
    // the phase table.
    for (int ph = 1; ph <= t::Nph && ph <= t::Max_Phases; ++ph)
        if (t::Phase_Pattern(ph, p).Contr != 0 && t::Phase_Pattern(ph, p).Npr == 8)
            return true;
    return false;
}

} // namespace

void Load_Numerical_Profile(int p) {
    // One table serves the whole run, so later patterns return here once the flag is set.
    if (Numerical_Profile_Read || !needs_numerical_profile(p))
        return;
    // Cleared first, so that an error left by an earlier opening is not taken for a failure of
    // this one.
    lkrn_run_globals::Open_Error_Flag = false;
    lkrn_front_end::Open_Run_Files(20, p, 0);
    Stop_On_Open_Error();
    ps::Numerical_Profile_Type &np = ps::Numerical_Profile;
    np = {};
    std::string title;
    if (const int ios = rt::read_record(Shp_Unit, title); ios != 0)
        shp_read_error(ios);
    read_counts_and_positions(np);
    const std::size_t ns = static_cast<std::size_t>(np.NSHP_POS);
    // Each row holds an abscissa, then the two values of each shape in turn. With two shapes the
    // row reads t, S[0], S2[0], S[1], S2[1], and pairs 2j and 2j+1 belong to shape j.
    std::array<float, 2 * ps::Max_Shape_Positions> pairs{};
    for (int i = 0; i < np.NSHP_ABS; ++i) {
        const std::size_t r = static_cast<std::size_t>(i);
        std::span<float> values(pairs.data(), 2 * ns);
        if (const int ios = rt::read_list_unit(Shp_Unit, {np.t[r], values}); ios != 0)
            shp_read_error(ios);
        for (std::size_t j = 0; j < ns; ++j) {
            np.S[j][r] = pairs[2 * j];
            np.S2[j][r] = pairs[2 * j + 1];
        }
    }
    rt::close_unit(Shp_Unit);
    // Set last, after the whole table has been read.
    Numerical_Profile_Read = true;
}

void Global_Search_Count() {
    // Cry 2 selects the Monte Carlo wording; any other value gets the annealing one.
    const char *what = t::Cry == 2 ? " => Montecarlo search for a number of "
                                   : " => Simulated Annealing for a number of ";
    fmt7("(a,i3,a)", {what, t::Nre, " parameters"});
    fmt8("(a,i3,a)", {what, t::Nre, " parameters"});
    // Tested after the count lines are written, so the zero stands in both outputs before the run
    // stops.
    if (t::Nre == 0)
        lkrn_front_end::Stop_Warning(t::Cry == 2 ? "Montecarlo search for 0 parameters???"
                                                 : "Simulated Annealing for 0 parameters???",
                                     1);
}

} // namespace lkrn_run_setup
