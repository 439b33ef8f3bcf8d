/*
 * Lists the values that one phase uses in one pattern, each with its place on screen and pointers
 * to its home in the model. Loading returns the screen half of that list; storing builds the list
 * again and writes the values back by position. Both therefore depend on the same order, and Uni,
 * Npr and Nor must not change between a load and its store, since they decide which values are
 * listed.
 */
#include "editor/model/sections/profile_parameters.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

namespace {

constexpr const char *Factor_Format = "(g12.5)";
constexpr const char *Length_Format = "(f11.6)";
constexpr const char *Angle_Format = "(f11.3)";
constexpr const char *Value_Format = "(f12.6)";

// A value and where it lives in the model (no code: a plain value).
struct Placed {
    Profile_Value shown;
    // These point into the model's tables and are used only until the load or store that asked for
    // them returns.
    float *value, *code;
};

// Energy-dispersive patterns are read by the engine as constant-wavelength ones: they take
// that layout whole.
std::vector<Placed> placed(int phase, int pattern, int naxes, bool lambda2) {
    using enum Profile_Grid;
    std::vector<Placed> e;
    auto &table = t::Phase_Param_Table;
    const bool tof = t::Uni(pattern) == 1;
    const int npr = t::Phase_Pattern(phase, pattern).Npr;
    auto put = [&](int block, Profile_Grid grid, int column, int row, const char *format,
                   float *value, float *code) {
        // The two zeros stand in for the value and code, which the loop at the end reads through
        // the pointers.
        e.push_back({{block, grid, column, row, format, code != nullptr, 0, 0}, value, code});
    };
    auto slot = [&](int block, Profile_Grid grid, int column, int s, const char *format,
                    int row = 1) {
        put(block, grid, column, row, format, &table.value(phase, s, pattern),
            &table.code(phase, s, pattern));
    };
    // Steps two columns per slot to leave room for the refine box: {3, 4, 5, 34} from column 1
    // fills 1, 3, 5 and 7, so further widths start at 9.
    auto run = [&](int block, Profile_Grid grid, int column, std::initializer_list<int> slots) {
        for (int s : slots) {
            slot(block, grid, column, s, Value_Format);
            column += 2;
        }
    };
    slot(1, Factors, 1, 1, Factor_Format);
    slot(1, Factors, 3, 2, Factor_Format);
    // The cell values live in their own table, but their codes sit in slots 6 to 11 of the
    // parameter table. The first three are shown as lengths and the rest as angles.
    auto &cell = t::Phase_Cell(phase, pattern);
    for (int i = 1; i <= 6; ++i)
        put(2, Cell, 2 * i - 1, 1, i <= 3 ? Length_Format : Angle_Format,
            &cell[static_cast<std::size_t>(i - 1)], &table.code(phase, 5 + i, pattern));

    run(3, Fwhm, 1, {3, 4, 5, 34});
    if (tof) {
        run(3, Fwhm, 9, {46, 47, 48, 49, 50});
        slot(3, Shape, 1, 17, Value_Format);
        if (npr == 4 || npr > 7)
            run(3, Shape, 3, {41, 42});
    } else {
        if (npr == 11)
            run(3, Fwhm, 9, {46, 47, 48, 41, 42});
        // Slots 41 and 42 change place with Npr outside the Uni 1 layout: Npr 4 shows 41 as a
        // shape value, 8 to 10 show both there, 11 puts them among the widths, and 7 and 12 show
        // them beside the asymmetry. An Npr without a case has no shape values.
        switch (npr) {
        case 4:
            run(3, Shape, 1, {17, 15, 16, 41});
            break;
        case 5:
        case 12:
            run(3, Shape, 1, {17, 15});
            break;
        case 6:
            run(3, Shape, 1, {17, 15, 16});
            break;
        case 7:
            run(3, Shape, 1, {15, 16, 51});
            break;
        case 8:
        case 9:
        case 10:
            run(3, Shape, 1, {41, 42});
            break;
        case 11:
            run(3, Shape, 1, {17, 15, 49, 50});
            break;
        default:
            break;
        }
    }
    if (lambda2)
        run(3, Second_Wavelength, 1, {43, 44, 45});

    run(4, Asymmetry, 1, {14, 35, 36, 37});
    if (tof && npr == 10)
        run(4, Decay_Thermal, 1, {60, 61, 62, 63});
    if (npr == 7 || npr == 12)
        run(4, Asymmetry_Extra, 1, {41, 42});

    auto &pp = t::Phase_Pattern(phase, pattern);
    // Below Nor 2 there is one direction, Pr1 to Pr3, without codes. From 2 on each axis has its
    // own row.
    if (t::Nor(pattern) < 2) {
        float *hkl[] = {&pp.Pr1, &pp.Pr2, &pp.Pr3};
        for (int c = 1; c <= 3; ++c)
            put(5, Axes, c, 1, "", hkl[c - 1], nullptr);
    } else {
        auto &axes = t::PO_Directions(phase, pattern);
        for (int j = 1; j <= std::clamp(naxes, 0, Max_Orientation_Axes); ++j) {
            for (int c = 1; c <= 3; ++c)
                put(5, Axes, c, j, "",
                    &axes[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c - 1)],
                    nullptr);
            // Each axis owns two coded slots: axis 1 has 85 and 86, axis 5 has 93 and 94.
            slot(5, Axes, 4, 83 + 2 * j, Value_Format, j);
            slot(5, Axes, 6, 84 + 2 * j, Value_Format, j);
        }
    }
    run(5, Orientation, 1, {12, 13});
    for (auto &p : e) {
        p.shown.value = *p.value;
        p.shown.code = p.code ? *p.code : 0.0f;
    }
    return e;
}

} // namespace

std::vector<Profile_Value> Load_Profile_Values(int phase, int pattern, int naxes, bool lambda2) {
    std::vector<Profile_Value> v;
    for (const auto &p : placed(phase, pattern, naxes, lambda2))
        v.push_back(p.shown);
    return v;
}

void Store_Profile_Values(int phase, int pattern, int naxes, bool lambda2,
                          const std::vector<Profile_Value> &values) {
    const auto homes = placed(phase, pattern, naxes, lambda2);
    // Stops at the shorter list, so missing values leave the model's and surplus ones are ignored.
    for (std::size_t k = 0; k < std::min(homes.size(), values.size()); ++k) {
        *homes[k].value = values[k].value;
        if (homes[k].code)
            *homes[k].code = values[k].code;
    }
}

std::string Profile_Parameters_Title(int ph, int p) {
    std::string phase_block = "Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ";
    std::string pattern_block = "Pattern " + lkrn_runtime::write_fmt("(i1)", {p}) + " ";
    // Both blocks are set to 10 characters to keep the title's columns fixed; trailing blanks are
    // cut at the end.
    phase_block.resize(10, ' ');
    pattern_block.resize(10, ' ');
    std::string title = "Profile Parameters: " + phase_block + " " + pattern_block;
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

void Store_Profile_Options(int phase, int pattern, const Profile_Options &o) {
    auto &pp = t::Phase_Pattern(phase, pattern);
    // The flag belongs to the pattern and so is shared by its phases, while the axes and steps are
    // kept per phase and pattern.
    t::Second_Wavelength_Flag(pattern) = o.second_wavelength ? 1 : 0;
    if (t::Nor(pattern) >= 2) {
        pp.naxes = std::clamp(o.axes, 0, Max_Orientation_Axes);
        if (t::Nor(pattern) == 3)
            pp.N_Int_steps = o.steps;
    } else {
        // Copies Pr1 to Pr3 from the model, so Store_Profile_Values must have run first for newly
        // typed ones to reach the axis.
        auto &axis = t::PO_Directions(phase, pattern)[0];
        axis[0] = pp.Pr1;
        axis[1] = pp.Pr2;
        axis[2] = pp.Pr3;
    }
}

} // namespace lkrn_vosil
