#include "engine/control_file/pcr_phase_params.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "engine/codes/cell_constraints.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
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

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// The phase and pattern whose lines are read.
struct Block {
    int j, p;
    float &value(int s) const { return t::Phase_Param_Table.value(j, s, p); }
    float &code(int s) const { return t::Phase_Param_Table.code(j, s, p); }
    t::Phase_Header_Type &head() const { return t::Phase_Header[ix(j)]; }
    t::Phase_Pattern_Type &pp() const { return t::Phase_Pattern[ix(j)][ix(p)]; }
    int uni() const { return t::Uni[ix(p)]; }
    int npr() const { return pp().Npr; }
    bool integrated() const { return std::abs(pp().Irf) == 4 || t::Cry == 4; }
};

// One line of values into the slots given, in order; the fields the template
// has beyond the slots are read and dropped.
bool read_into(const std::string &templ, std::initializer_list<float *> to) {
    std::array<float, 12> v{};
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), templ.size())}))
        return false;
    std::size_t k = 0;
    for (float *f : to)
        *f = v[k++];
    return true;
}

// A value line and its code line over the same slots.
bool read_pair(const Block &b, std::initializer_list<int> slots) {
    const std::string templ(slots.size(), 'f');
    std::array<float, 12> v{};
    std::string line;
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), slots.size())}))
        return false;
    std::size_t k = 0;
    for (int s : slots)
        b.value(s) = v[k++];
    v.fill(0.0f);
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), slots.size())}))
        return false;
    k = 0;
    for (int s : slots)
        b.code(s) = v[k++];
    return true;
}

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

bool read_scale(const Block &b) {
    std::string line;
    auto &h = b.head();
    if (b.integrated()) {
        h.Strain_Model = 0;
        if (h.N_Domains != 0) {
            if (!read_into("ffffff", {&b.value(1), &b.value(2), &b.value(3), &b.value(4),
                                      &b.value(5), &b.value(12)}))
                return false;
        } else if (!Read_Data_Line(line, "ffffffi",
                                   {b.value(1), b.value(2), b.value(3), b.value(4), b.value(5),
                                    b.value(12), b.pp().Num_ScaleFact})) {
            return false;
        }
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
    if (b.npr() < 4 || b.npr() == 7) {
        b.value(17) = 0.0f;
        clear_shape_codes();
    } else if (b.npr() == 5) {
        b.value(17) = std::max(b.value(17), 1.0E-5f);
    }
    if (!read_codes(b, {1, 17, 2, 18, 19, 20}))
        return false;
    if (b.npr() < 4)
        clear_shape_codes();
    return true;
}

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
    return !(n > 18 || (domains && d > 18)) || read_pair(b, {32, 33, 34, 36, 37, 38});
}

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
    if (std::abs(b.code(13)) > 0.001f && h.Ext_Model == 0)
        h.Ext_Model = 1;
    return true;
}

bool read_profile(const Block &b) {
    std::string line;
    if (!Read_Data_Line(line, "fffffffi",
                        {b.value(3), b.value(4), b.value(5), b.value(15), b.value(16), b.value(34),
                         b.value(51), b.head().Size_Model}))
        return false;
    float sum = 0.0f;
    for (int s : {3, 4, 5, 15, 16, 34, 51})
        sum += std::abs(b.value(s));
    if (sum < 1.0E-6f && t::Res[ix(b.p)] == 0) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i2,a)", {" Zero half-width parameters for phase", b.j,
                                       " and NO resolution-file provided! "}),
            0);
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
    const std::string name(lkrn_text::trim(t::Phase_Commands[ix(b.j)].File_Hkl[ix(b.p)]));
    if (name.empty())
        return;
    const int lun = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (lun < 0 || rt::open_unit(lun, name, opt) != 0) {
        lkrn_front_end::Stop_Warning(
            " => Error opening the file " + name + " when checking cell parameters", 1);
        return;
    }
    std::string line;
    rt::read_record(lun, line);
    const int ios = rt::read_record(lun, line);
    rt::close_unit(lun);
    const auto k = line.find("CELL:");
    if (ios != 0 || k == std::string::npos)
        return; // a file without a second line has nothing to check against
    std::array<float, 6> cell{};
    if (rt::read_list(std::string_view(line).substr(std::min(line.size(), k + 6)),
                      {std::span<float>(cell)}) != 0)
        return;
    float diff = 0.0f;
    for (int s = 0; s < 6; ++s)
        diff += std::abs(cell[static_cast<std::size_t>(s)] - b.value(6 + s));
    if (diff > 4.0f)
        for (int s = 0; s < 6; ++s)
            b.value(6 + s) = cell[static_cast<std::size_t>(s)];
}

bool read_cell(const Block &b) {
    std::string line;
    if (!Read_Data_Line(line, "ffffff",
                        {b.value(6), b.value(7), b.value(8), b.value(9), b.value(10), b.value(11)}))
        return false;
    if (b.p == 1)
        if (const auto hash = line.find('#'); hash != std::string::npos)
            t::Cell_Info[ix(b.j)] = lkrn_text::trim_right(line.substr(hash, 80));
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
    for (int s = 6; s <= 11; ++s)
        b.code(s) = 0.0f;
    auto &xv = t::XLambda_Values[ix(b.j)][ix(b.p)];
    auto &xc = t::XLambda_Codes[ix(b.j)][ix(b.p)];
    std::string line;
    if (!Read_Data_Line(line, "fffff", {b.value(35), xv[0], xv[1], xv[2], xv[3]}))
        return false;
    return Read_Data_Line(line, "fffff", {b.code(35), xc[0], xc[1], xc[2], xc[3]});
}

bool read_orientation_axes(const Block &b) {
    auto &pp = b.pp();
    const int nor = t::Nor[ix(b.p)];
    if (nor == 1) {
        if (b.value(12) < 1.0E-5f)
            b.value(12) = 1.0f;
        return true;
    }
    if (nor != 2 && nor != 3)
        return true;
    std::string line;
    if (!Read_Data_Line(line, "ii", {pp.naxes, pp.N_Int_steps}))
        return false;
    if (pp.N_Int_steps == 0 && nor == 3)
        pp.N_Int_steps = 20;
    if (pp.naxes > 5) {
        lkrn_pcr_lines::Set_Pcr_Failure("  Maximum 5 preferred orientation directions", 0, -2);
        return false;
    }
    auto &axes = t::PO_Directions[ix(b.j)][ix(b.p)];
    for (int k = 1; k <= pp.naxes; ++k) {
        auto &ax = axes[ix(k)];
        const int md = 85 + 2 * (k - 1);
        if (!Read_Data_Line(
                line, "fffffff",
                {ax[0], ax[1], ax[2], b.value(md), b.code(md), b.value(md + 1), b.code(md + 1)}))
            return false;
        if (b.value(md) < 1.0E-5f)
            b.value(md) = 1.0f;
    }
    if (pp.naxes >= 1)
        b.code(86 + 2 * (pp.naxes - 1)) = 0.0f;
    return true;
}

bool read_orientation_and_asymmetry(const Block &b) {
    if (b.npr() == 7) {
        if (!read_pair(b, {12, 13, 14, 35, 36, 37, 41, 42}))
            return false;
        if (b.uni() == 1)
            for (int s : {14, 35, 36, 37, 41, 42})
                b.value(s) = b.code(s) = 0.0f;
    } else if (!read_pair(b, {12, 13, 14, 35, 36, 37})) {
        return false;
    }
    if (b.uni() == 1 && b.npr() == 10) {
        std::string line;
        std::array<float, 6> v{};
        if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}))
            return false;
        for (int s = 0; s < 4; ++s)
            b.value(60 + s) = v[static_cast<std::size_t>(s)];
        v.fill(0.0f);
        if (!Read_Data_Line(line, "ffffff", {std::span<float>(v)}))
            return false;
        for (int s = 0; s < 4; ++s)
            b.code(60 + s) = v[static_cast<std::size_t>(s)];
    }
    if (b.pp().Ph_Shift != 0 && !read_pair(b, {95, 96, 97}))
        return false;
    return read_orientation_axes(b);
}

// The size, strain and shift lines and the further parameters are read by
// their own readers; until those exist a phase that has such lines stops.
bool size_strain_lines_asked(const Block &b) {
    const auto &h = b.head();
    const int str = h.Str, sm = h.Size_Model, st = h.Strain_Model;
    const int asz = std::abs(sm);
    if ((str < 2 || str == 4) && (asz == 1 || (sm >= -9 && sm <= -2) || (asz >= 15 && asz <= 22)))
        return true;
    if (str == 0 && (st == 7 || st > 8))
        return true;
    if (str == 2 || sm == 30 || str == 3)
        return true;
    if ((str == 1 || str == -1 || str == 4) &&
        (st == 0 || str == -1 || st == -2 || (st >= 1 && st <= 14)))
        return true;
    if (st != 0 && b.npr() >= 7)
        return true;
    return h.Sol == 1;
}

bool read_pattern_block(const Block &b) {
    auto &pp = b.pp();
    t::PO_Directions[ix(b.j)][ix(b.p)][0] = {pp.Pr1, pp.Pr2, pp.Pr3, 0.0f};
    if (!read_scale(b))
        return false;
    if (!read_scale_factors(b))
        return false;
    if (std::abs(b.head().Jbt) == 2 && b.uni() == 1)
        b.value(17) = b.code(17) = 0.0f;
    if (b.integrated()) {
        if (!read_extinction(b))
            return false;
    } else {
        if (!read_profile(b))
            return false;
        if ((b.npr() == 11 || b.uni() == 1) && !read_pair(b, {46, 47, 48, 49, 50}))
            return false;
    }
    if (!read_cell(b))
        return false;
    if (b.integrated() ? !read_x_lambda(b) : !read_orientation_and_asymmetry(b))
        return false;
    if (t::Second_Wavelength_Flag[ix(b.p)] == 1 && !read_pair(b, {43, 44, 45}))
        return false;
    if (b.npr() == 4 || b.npr() > 7) {
        std::string line;
        if (!Read_Data_Line(line, "ffff", {b.value(41), b.code(41), b.value(42), b.code(42)}))
            return false;
    }
    const auto not_built = [&](const char *what) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,a,a,i3,a,i3)", {" => The control-file reader does not "
                                              "read ",
                                              what, " yet: phase#", b.j, " pattern#", b.p}),
            0);
        return false;
    };
    if (size_strain_lines_asked(b))
        return not_built("the size, strain and shift lines");
    if (b.head().Furth != 0 && std::abs(b.head().Jbt) == 4)
        return not_built("the further (TLS) parameters");
    Process_Phase_Cell(b.j, b.p);
    if (pp.Nsp_Ref != 0)
        return not_built("the special reflections");
    return true;
}

float inverse_d2(const std::array<float, 12> &, const float *s, const float *v) {
    return s[0] * v[0] * v[0] + s[1] * v[1] * v[1] + s[2] * v[2] * v[2] + s[3] * v[1] * v[2] +
           s[4] * v[0] * v[2] + s[5] * v[0] * v[1];
}

} // namespace

void Process_Phase_Cell(int j, int p) {
    const Block b{j, p};
    auto &w = t::Working_Cell;
    for (int s = 0; s < 6; ++s)
        w[static_cast<std::size_t>(s)] = b.value(6 + s);
    lkrn_cell_constraints::Set_Cell_Constraints(j, p);
    auto &cell = t::Phase_Cell[ix(j)][ix(p)];
    for (std::size_t s = 0; s < 6; ++s)
        cell[s] = w[s];
    auto &sym = t::Phase_Symmetry[ix(j)];
    const int kind = std::abs(b.head().Jbt);
    if ((kind == 1 || kind == 5 || kind == 10 || kind == 15) && (sym.Laue < 8 || sym.Laue > 12) &&
        std::abs(cell[3] - 90.0f) + std::abs(cell[4] - 90.0f) + std::abs(cell[5] - 120.0f) <
            0.001f &&
        std::abs(b.code(11)) > 0.5f)
        sym.Laue = 10;
    b.value(6) = w[6];
    b.value(7) = w[7];
    b.value(8) = w[8];
    b.value(9) = w[11];
    b.value(10) = w[10];
    b.value(11) = w[9];
    const float s[6] = {b.value(6), b.value(7), b.value(8), b.value(9), b.value(10), b.value(11)};
    auto set4 = [&](std::array<float, 4> &v) { v[3] = inverse_d2(w, s, v.data()); };
    auto &axes = t::PO_Directions[ix(j)][ix(p)];
    set4(axes[0]);
    set4(t::Microstrain_Axis[ix(j)]);
    set4(t::Platelet_Needle_Vector[ix(j)]);
    set4(t::Shift_Axis[ix(j)]);
    const int nor = t::Nor[ix(p)];
    if (nor == 2 || nor == 3)
        for (int k = 1; k <= std::min(b.pp().naxes, 5); ++k)
            set4(axes[ix(k)]);
}

void Read_Pcr_Phase_Params(int j) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        if (t::Phase_Pattern[ix(j)][ix(p)].Contr == 0)
            continue;
        if (!read_pattern_block(Block{j, p}))
            return;
    }
    if (t::Phase_Header[ix(j)].Nvk != 0)
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i3)", {" => The control-file reader does not read the propagation "
                                     "vectors yet: phase#",
                                     j}),
            0);
}

} // namespace lkrn_pcr_phase_params
