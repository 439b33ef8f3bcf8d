/*
 * Keeps the first cell consistent with the space group: the name of the crystal system decides
 * which of the six parameters are free, and the others are derived or fixed. Change_Space_Group
 * replaces the group in Vis_Data; Change_First_Cell reads the system from that group, ties the
 * dialog's values and writes the cell and its view axes, so a new group has to be set first for
 * its ties to apply. The field and slider functions touch no shared state and answer from their
 * arguments alone.
 */
#include "visualiser/cell_change.h"

#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "visualiser/section_frames.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace cm = lkrn_crystal_metrics;
namespace cs = lkrn_crystallographic_symmetry;

// Indices into Cell_Parameters. The lengths come before Alpha, and the tests p < Alpha rely on
// that to tell lengths from angles.
enum { A, B, C, Alpha, Beta, Gamma };

bool one_of(std::string_view s, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (s == n)
            return true;
    return false;
}

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Free values are taken as they stand and the dependent ones overwritten; Triclinic or an unlisted
// name changes nothing. Tetragonal lengths 4, 5, 6 become 4, 4, 6 with all angles 90.
void Constrain_Cell_Parameters(std::string_view system, Cell_Parameters &p) {
    if (system == "Monoclinic") {
        p[Alpha] = p[Gamma] = 90;
    } else if (system == "Orthorhombic") {
        p[Alpha] = p[Beta] = p[Gamma] = 90;
    } else if (system == "Tetragonal") {
        p[B] = p[A];
        p[Alpha] = p[Beta] = p[Gamma] = 90;
    } else if (system == "Trigonal" || system == "Hexagonal") {
        p[B] = p[A];
        p[Alpha] = p[Beta] = 90;
        p[Gamma] = 120;
    } else if (system == "Cubic") {
        p[B] = p[C] = p[A];
        p[Alpha] = p[Beta] = p[Gamma] = 90;
    }
}

Cell_Field_States Field_States_For(std::string_view system) {
    Cell_Field_States s;
    auto free = [&s](std::initializer_list<int> ps) {
        // Once a system is recognised every edit field starts read-only and the free ones are
        // opened again; without a call to this lambda the edit states stay at -1.
        s.edit.fill(2);
        for (int p : ps) {
            const auto i = static_cast<std::size_t>(p);
            s.edit[i] = s.slider[i] = s.check[i] = 1;
        }
    };
    if (system == "Triclinic")
        free({A, B, C, Alpha, Beta, Gamma});
    else if (system == "Monoclinic")
        free({A, B, C, Beta});
    else if (system == "Orthorhombic")
        free({A, B, C});
    else if (one_of(system, {"Tetragonal", "Trigonal", "Hexagonal"}))
        free({A, C});
    else if (system == "Cubic")
        free({A});
    return s;
}

// Position 0 gives base itself; with base 5 and divisor 100, position 10 gives (0.1 + 1) * 5 =
// 5.5.
float Slider_Value(int position, float divisor, float base) {
    return (static_cast<float>(position) / divisor + 1.0f) * base;
}

Slider_Effect Slider_Targets(int p, std::string_view system) {
    Slider_Effect e;
    const bool low = one_of(system, {"Triclinic", "Monoclinic", "Orthorhombic"});
    const bool axial = one_of(system, {"Tetragonal", "Trigonal", "Hexagonal"});
    switch (p) {
    case A:
        e.acts = low || axial || system == "Cubic";
        // The followers mirror the equal lengths set in Constrain_Cell_Parameters, so the two must
        // be changed together.
        e.follows[B] = axial || system == "Cubic";
        e.follows[C] = system == "Cubic";
        break;
    case B:
        e.acts = low;
        break;
    case C:
        e.acts = low || axial;
        break;
    case Alpha:
    case Gamma:
        e.acts = system == "Triclinic";
        break;
    case Beta:
        e.acts = one_of(system, {"Triclinic", "Monoclinic"});
        break;
    default:
        break;
    }
    return e;
}

float Slider_Divisor(int p, bool fine) {
    if (!fine)
        return 100.0f;
    return p < Alpha ? 1000.0f : 200.0f;
}

std::string Slider_Range_Text(int p, bool fine) {
    if (!fine)
        return "100%";
    return p < Alpha ? "10%" : "20%";
}

bool Change_Space_Group(std::string_view symbol) {
    Visualiser_Data &d = Vis_Data;
    symbol = trim_right(symbol);
    if (symbol.find_first_not_of(' ') == std::string_view::npos ||
        symbol == trim_right(d.space_group.HM_Symbol))
        return false;
    // Set_SpaceGroup writes straight into the shared group, so a copy is needed to undo a failed
    // call.
    const cs::Space_Group_Type kept = d.space_group;
    cs::init_err_symm();
    cs::Set_SpaceGroup(symbol, d.space_group);
    if (cs::ERR_Symm) {
        report_error(cs::ERR_Symm_Mess.substr(0, 150));
        d.space_group = kept;
        cs::init_err_symm();
    }
    // Also reached after an error, with the old group back in place.
    return true;
}

void Change_First_Cell(const Cell_Parameters &fields) {
    Visualiser_Data &d = Vis_Data;
    Visualiser_View &v = Vis_View;
    Dynamic_Cell_State &s = Dynamic_Cell;
    s.crystal_system = std::string(trim_right(d.space_group.Crystal_System));
    s.working = fields;
    Constrain_Cell_Parameters(s.crystal_system, s.working);
    const Cell_Parameters &p = s.working;
    cm::set_crystal_cell({p[A], p[B], p[C]}, {p[Alpha], p[Beta], p[Gamma]}, d.cells[0]);
    // The turn of the view as it was drawn, before the layout resets it.
    const Mat3 turn = v.view_cell_basis;
    Set_Cell_Axes();
    Cell_Axes &axes = v.cell_axes[0];
    for (std::size_t k = 0; k < 3; ++k) {
        // Entries 0 to 2 are left alone; the three axis vectors start at 3, 6 and 9.
        const Vec3 a{axes[3 + 3 * k], axes[4 + 3 * k], axes[5 + 3 * k]};
        const Vec3 r = turn * a;
        for (std::size_t i = 0; i < 3; ++i)
            axes[3 + 3 * k + i] = r[i];
    }
    v.reference_axes[0] = axes;
}

} // namespace lkrn_visualiser
