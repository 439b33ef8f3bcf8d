/*
 * Moves one pattern's data settings between the model and a plain record. List entries are 1-based
 * positions in the constant arrays below, and both directions use the same arrays, so reordering
 * one changes what an entry means. Entry 0 marks a model value that has no place in the list, and
 * storing it leaves that value alone.
 */
#include "editor/model/sections/profile_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_vosil {

namespace {

namespace g = lkrn_run_globals;
namespace t = lkrn_engine_tables;

constexpr float Anode_Tolerance = 0.0001f;
constexpr std::array<int, 16> Format_Ins = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -4};
constexpr std::array<int, 6> Job_Values = {0, 1, -1, 2, 3, -3};
// Entry 14 (Npr 13) is neither shown nor stored.
constexpr std::array<int, 14> Shape_Npr = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
constexpr int Shown_Shapes = 13;

// Gives the 1-based place or 0: Ins -4 is entry 16 of Format_Ins, and Ins 20 gives 0.
template <std::size_t N> int position(const std::array<int, N> &values, int value) {
    const auto *at = std::find(values.begin(), values.end(), value);
    return at == values.end() ? 0 : static_cast<int>(at - values.begin()) + 1;
}

void keep_or(float &held, const std::optional<float> &typed) {
    if (typed)
        held = *typed;
}

} // namespace

int Anode_Entry_For(float lambda1) {
    const auto &anodes = lkrn_scattering_tables::Anode_Wavelengths;
    // The first match wins, and index 0 becomes entry 2 because entry 1 is the user-defined one.
    // The added 1.0e-6 keeps a difference of just 0.0001 inside despite float rounding.
    for (std::size_t i = 0; i < anodes.size(); ++i)
        if (std::fabs(anodes[i].Kalpha1 - lambda1) <= Anode_Tolerance + 1.0e-6f)
            return static_cast<int>(i) + 2;
    return 1;
}

bool Data_File_Has_Extension(std::string_view name) {
    const auto slash = name.rfind('/');
    // The search starts after the last slash, so the dot of "run.1/data" does not count.
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return name.find('.', start) != std::string_view::npos;
}

void Store_Data_File_Name(int p, std::string_view typed) {
    auto &base = g::Run_File_Names[static_cast<std::size_t>(p)];
    const std::string name = lkrn_text::trimmed(typed);
    if (name.empty()) {
        base.clear();
        return;
    }
    if (!Data_File_Has_Extension(name)) {
        base = name;
        return;
    }
    // The 6 characters include the dot: "dir/si.longext" gives the base "dir/si" and the extension
    // ".longe". The check above ensures that this dot lies in the file name and not in a
    // directory.
    const auto dot = name.rfind('.');
    base = name.substr(0, dot);
    g::Data_File_Extension(p) = name.substr(dot, 6);
}

Profile_Data Load_Profile_Data(int p, std::string_view code_extension) {
    Profile_Data d;
    d.file = t::Single_Pattern_Layout
                 ? lkrn_text::trimmed(g::Run_File_Names[0]) + std::string(code_extension)
                 : lkrn_text::trimmed(g::Run_File_Names[static_cast<std::size_t>(p)]) +
                       lkrn_text::trimmed(g::Data_File_Extension(p));
    d.format = position(Format_Ins, t::Ins(p));
    d.job = position(Job_Values, t::Job(p));
    d.lambda1 = t::Lambda(p)[0];
    d.lambda2 = t::Lambda(p)[1];
    d.ratio = t::Lambda_Weight(p)[1];
    d.variable = t::Uni(p) >= 0 && t::Uni(p) <= 2 ? t::Uni(p) + 1 : 0;
    d.psd = t::PSD(p);
    d.min = t::Thmin(p);
    d.max = t::Thmax(p);
    d.step = t::Step(p);
    d.wdt = t::Wdt(p);
    // Npr 13 is found at entry 14, so shape stays 0 and a later store keeps the 13.
    if (const int e = position(Shape_Npr, t::Npr(p)); e <= Shown_Shapes)
        d.shape = e;
    return d;
}

void Store_Profile_Data(int p, const Profile_Data &d) {
    Store_Data_File_Name(p, d.file.substr(0, std::min<std::size_t>(d.file.size(), 255)));
    if (d.format >= 1 && d.format <= static_cast<int>(Format_Ins.size()))
        t::Ins(p) = Format_Ins[static_cast<std::size_t>(d.format - 1)];
    if (d.job >= 1 && d.job <= static_cast<int>(Job_Values.size()))
        t::Job(p) = Job_Values[static_cast<std::size_t>(d.job - 1)];
    // The wavelengths are taken only with Cry 0 and the first variable chosen; otherwise typed
    // ones are ignored.
    if (t::Cry == 0 && d.variable == 1) {
        keep_or(t::Lambda(p)[0], d.lambda1);
        keep_or(t::Lambda(p)[1], d.lambda2);
        // The model keeps the ratio's magnitude and its sign apart.
        const float ratio = d.ratio ? *d.ratio : std::fabs(t::Lambda_Weight(p)[1]);
        if (ratio < 0.0f)
            t::Second_Wavelength_Flag(p) = 1;
        t::Lambda_Weight(p)[1] = std::fabs(ratio);
    }
    if (d.variable >= 1 && d.variable <= 3)
        t::Uni(p) = d.variable - 1;
    if (d.variable == 1)
        keep_or(t::PSD(p), d.psd);
    keep_or(t::Thmin(p), d.min);
    keep_or(t::Thmax(p), d.max);
    keep_or(t::Step(p), d.step);
    keep_or(t::Wdt(p), d.wdt);
    if (d.shape >= 1 && d.shape <= Shown_Shapes)
        t::Npr(p) = Shape_Npr[static_cast<std::size_t>(d.shape - 1)];
}

} // namespace lkrn_vosil
