#include "plotter/dialogs/pattern_export.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/widened_field.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;

namespace {

constexpr char CR = '\r';
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr int Xmin_Field = 1674, Xmax_Field = 1681, A_Field = 1685, B_Field = 1686;

std::string trim_right(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// The file to write, with ext appended to a file name without a point; false when the user
// cancels or declines to overwrite.
bool export_name(std::string_view filter, std::string_view ext, std::string_view caption,
                 std::string &name) {
    name.clear();
    w::WSelectFile(filter, w::SaveDialog, name, "Export Pattern File");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || trim_right(name).empty())
        return false;
    name = trim_right(name);
    if (std::filesystem::path(name).filename().string().find('.') == std::string::npos)
        name += ext;
    if (std::filesystem::exists(name)) {
        w::WMessageBox(w::YesNo, w::StopIcon, 2,
                       std::string("The file exist,") + CR + "Do you want overwrite it?", caption);
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return false;
    }
    return true;
}

// No command selects profiles: the first one is exported.
int exported_profile() {
    return Profile_List.nperfiles > 0 ? 1 : 0;
}

// √variance, and √|y| for profiles that keep no sigma (raw data and buffer profiles), the
// readers' own rule for counts.
float deviation(const Diffraction_Pattern &p, std::size_t j) {
    if (j < p.sigma.size())
        return std::sqrt(std::fabs(p.sigma[j]));
    return std::sqrt(std::fabs(p.y[j]));
}

// The readers split the values at blanks: the field grows past 8 where a value, its sign
// and its decimals would fill it (a hundred thousand counts and more) or overflow it.
int free_format_width(const std::vector<float> &values, int decimals) {
    const double scale = std::pow(10.0, decimals);
    int longest = 0;
    for (const float v : values) {
        double a = std::round(std::fabs(static_cast<double>(v)) * scale) / scale;
        int digits = 1;
        for (; a >= 10.0; a /= 10.0)
            ++digits;
        longest = std::max(longest, digits + 1 + decimals + (v < 0.0f ? 1 : 0));
    }
    return std::max(8, longest + 1);
}

// The readers count the points from the header's start, step and end: the step takes more
// decimals where six would give them another count (a step of 0.0039995 written 0.003999
// made 7001 of 7000 points).
std::string free_format_header(const Diffraction_Pattern &p, float step, int n) {
    for (int decimals = 6;; ++decimals) {
        const std::string fmt = "(1x,f14.6,1x,f14." + rt::int_text(decimals) + ",1x,f14.6,2x,a)";
        std::string header = rt::write_fmt(fmt, {p.x_min, step, p.x_max, trim_right(p.title)});
        float first = 0, read_step = 0, last = 0;
        if (decimals == 10 ||
            (rt::read_list(header, {first, read_step, last}) == 0 && read_step > 0.0f &&
             std::fabs((last - first) / read_step - static_cast<float>(n - 1)) < 0.25f))
            return header;
    }
}

} // namespace

void Export_Free_Format_File() {
    const int k = exported_profile();
    std::string name;
    if (!export_name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat",
                     "Overwrite DAT file?", name))
        return;
    if (k == 0 || Profile_List.Profiles[k - 1].npts < 2) {
        Error_Message("Number of Points to Save was Wrong!");
        return;
    }
    const Diffraction_Pattern &p = Profile_List.Profiles[k - 1];
    const int n = p.npts;
    const float step = (p.x_max - p.x_min) / static_cast<float>(n - 1);
    std::vector<float> d2(static_cast<std::size_t>(n)), resampled(static_cast<std::size_t>(n));
    const std::span<const float> x(p.x.data(), static_cast<std::size_t>(n));
    const std::span<const float> y(p.y.data(), static_cast<std::size_t>(n));
    lkrn_math_general::second_derivative(x, y, n, d2);
    float top = -3.4028235e38f, bottom = 3.4028235e38f;
    for (int i = 0; i < n; ++i) {
        resampled[static_cast<std::size_t>(i)] =
            lkrn_math_general::splint(x, y, d2, n, p.x_min + static_cast<float>(i) * step);
        top = std::max(top, resampled[static_cast<std::size_t>(i)]);
        bottom = std::min(bottom, resampled[static_cast<std::size_t>(i)]);
    }
    // Six figures of the largest value, the deepest of a profile wholly at or below zero (a
    // difference): below 10 a decimal more for each power of ten, so that a profile
    // normalised to 1 keeps the figures counts have.
    const float largest = top > 0.0f ? top : -bottom;
    const long big = std::lround(largest);
    const int decimals = big <= 9      ? 4 + rt::count_decimals(largest, 10.0f)
                         : big <= 99   ? 4
                         : big <= 999  ? 3
                         : big <= 9999 ? 2
                                       : 1;
    const std::string fmt = "(10f" + rt::int_text(free_format_width(resampled, decimals)) + "." +
                            rt::int_text(decimals) + ")";
    std::string text = free_format_header(p, step, n) + "\n";
    rt::OutList values;
    values.add_all(std::span<const float>(resampled));
    for (const std::string &line : rt::write_records(fmt, values))
        text += line + "\n";
    if (rt::replace_file_text(name, text) != 0)
        Error_Message("Unable to write Free Format Pattern File!");
}

// The decimals of the x column: four, or more when the closest points written would
// otherwise come out more than 5 % off their step or merge, as the steps of a fine 2theta
// scan do in d or s.
static int x_decimals(const Diffraction_Pattern &p, float xmin, float xmax) {
    return lkrn_runtime::x_decimals_keeping_steps(
        static_cast<std::size_t>(std::max(p.npts, 0)), [&p](std::size_t i) { return p.x[i]; }, xmin,
        xmax);
}

void Export_Xys_File() {
    const int k = exported_profile();
    if (k == 0)
        return;
    const Diffraction_Pattern &p = Profile_List.Profiles[k - 1];
    float xmin = p.x_min, xmax = p.x_max, a = 0, b = 0;
    w::WDialogLoad(Xys_Export_Dialog);
    w::WDialogPutReal(Xmin_Field, xmin);
    w::WDialogPutReal(Xmax_Field, xmax);
    w::WDialogPutReal(A_Field, 0.0f);
    w::WDialogPutReal(B_Field, 0.0f);
    w::WDialogShow(-1, -1, 0, w::Modal);
    if (w::WInfoDialog(w::ExitButton) != Ok_Button) {
        w::WDialogUnload(Xys_Export_Dialog);
        return;
    }
    const struct {
        int field;
        float &value;
        const char *caption;
    } read[] = {{Xmin_Field, xmin, "Xmin"},
                {Xmax_Field, xmax, "Xmax"},
                {A_Field, a, "Background A"},
                {B_Field, b, "Background B"}};
    for (const auto &r : read) {
        const auto v = detail::read_real_field(r.field);
        if (!v) {
            w::WDialogUnload(Xys_Export_Dialog);
            Error_Message(detail::unread_field_message(r.caption));
            return;
        }
        r.value = *v;
    }
    w::WDialogUnload(Xys_Export_Dialog);

    std::string name;
    if (!export_name("XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?", name))
        return;
    const std::string var = trim_right(p.scattering_variable);
    std::string text = "XYDATA\nTITLE: " + trim_right(p.title) +
                       "\n! File saved from Curvista-2006\n! File name: " + name +
                       "\n! Scattering variable: " + var + "\n! " + var + "     Intensity\n";
    const std::string layout = "(f14." + rt::int_text(x_decimals(p, xmin, xmax)) + ")";
    // The intensities keep six figures of their largest value: four decimals, and one more for
    // each power of ten it lies below 10 (counts normalised to a monitor); the sigmas keep the
    // figures a sigma of one count has, one more decimal for each power of ten their largest
    // lies below 1. Each value stands after a blank, however large or far below zero.
    float largest_y = 0.0f, largest_sigma = 0.0f;
    for (std::size_t j = 0; j < static_cast<std::size_t>(p.npts); ++j) {
        const float xj = p.x[j];
        if (xj < xmin || xj > xmax)
            continue;
        largest_y = std::max(largest_y, std::fabs(p.y[j] - (a * xj + b)));
        largest_sigma = std::max(largest_sigma, deviation(p, j));
    }
    const int y_decimals = 4 + rt::count_decimals(largest_y, 10.0f);
    const int sigma_decimals = 4 + rt::count_decimals(largest_sigma, 1.0f);
    for (std::size_t j = 0; j < static_cast<std::size_t>(p.npts); ++j) {
        const float xj = p.x[j];
        if (xj < xmin || xj > xmax)
            continue;
        rt::write_fmt_append(text, layout, {xj});
        text += "  " + rt::spaced_f(16, y_decimals, p.y[j] - (a * xj + b)) +
                rt::spaced_f(16, sigma_decimals, deviation(p, j)) + '\n';
    }
    if (rt::replace_file_text(name, text) != 0)
        Error_Message("Unable to write XY Pattern File!");
}

void Register_Export_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource r;
    r.number = Xys_Export_Dialog;
    r.caption = "Export Data as *.xys";
    r.fields = {{Xmin_Field + 1000, K::Label, "Xmin"},
                {Xmin_Field, K::Real, ""},
                {Xmax_Field + 1000, K::Label, "Xmax"},
                {Xmax_Field, K::Real, ""},
                {A_Field + 1000, K::Label, "Backg=  A  *  X  +  B"},
                {A_Field, K::Real, ""},
                {B_Field, K::Real, ""},
                {Ok_Button, K::Push_Button, "OK"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    r.companion.formats = {{A_Field, "(f10.4)"}, {B_Field, "(f10.4)"}};
    kit::register_dialog(r);
}

} // namespace lkrn_plotter
