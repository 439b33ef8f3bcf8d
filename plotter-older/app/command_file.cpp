/*
 * Runs a command file, one keyword a line, on the same global parameters that the window's
 * commands use. Run::go opens the file and hands each record to Run::line, which splits it into a
 * keyword and up to ten arguments and either acts at once or calls file, substract, plot, fit or
 * export_plot. A false result travels back to go and ends the run. The order of lines matters:
 * most commands work on the pattern a FILE line read last, and limits set by one line remain for
 * the next.
 */
#include "plotter-older/app/command_file.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/app/command_line.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/formats.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/arithmetic.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/operations/shifts.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace rw = lkrn_realwin;
namespace seam = curvista_seam;
namespace fm = curvista_formats;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// The title used by stop unless the caller gives another.
constexpr std::string_view Title = "Curvista message:";
// The size of slots_; a line with more arguments is refused before anything is read into the
// array.
constexpr std::size_t Max_Arguments = 10;

// A blank slot counts as no number. On failure v is left alone, so callers can load it with a
// default first.
bool real_of(const std::string &slot, float &v) {
    float r = 0;
    if (trim(slot).empty() || rt::read_list(slot, {r}) != 0)
        return false;
    v = r;
    return true;
}

// An exact comparison with each name, case included; callers pass the keyword already upper-cased.
bool any_of(std::string_view key, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (key == n)
            return true;
    return false;
}

// The views point at string literals, so an entry stays valid for the whole program.
struct Transformation {
    std::string_view keyword, from, to;
};

// The conversions of the x axis; those into 2theta have no "_TO_" form.
const Transformation *transformation(std::string_view keyword) {
    static const Transformation table[] = {
        {"TRANSF_2THETA_TO_Q", "2theta", "q"},
        {"TRANSF_2THETA_Q", "2theta", "q"},
        {"TRANSF_2THETA_TO_D", "2theta", "d"},
        {"TRANSF_2THETA_D", "2theta", "d"},
        {"TRANSF_2THETA_TO_STL", "2theta", "stl"},
        {"TRANSF_2THETA_STL", "2theta", "stl"},
        {"TRANSF_2THETA_TO_S", "2theta", "1sd"},
        {"TRANSF_2THETA_S", "2theta", "1sd"},
        {"TRANSF_Q_2THETA", "q", "2theta"},
        {"TRANSF_Q_TO_D", "q", "d"},
        {"TRANSF_Q_D", "q", "d"},
        {"TRANSF_Q_TO_STL", "q", "stl"},
        {"TRANSF_Q_STL", "q", "stl"},
        {"TRANSF_Q_TO_S", "q", "1sd"},
        {"TRANSF_Q_S", "q", "1sd"},
        {"TRANSF_D_2THETA", "d", "2theta"},
        {"TRANSF_D_TO_Q", "d", "q"},
        {"TRANSF_D_Q", "d", "q"},
        {"TRANSF_D_TO_STL", "d", "stl"},
        {"TRANSF_D_STL", "d", "stl"},
        {"TRANSF_D_TO_S", "d", "1sd"},
        {"TRANSF_D_S", "d", "1sd"},
        {"TRANSF_STL_2THETA", "stl", "2theta"},
        {"TRANSF_STL_TO_Q", "stl", "q"},
        {"TRANSF_STL_Q", "stl", "q"},
        {"TRANSF_STL_TO_D", "stl", "d"},
        {"TRANSF_STL_D", "stl", "d"},
        {"TRANSF_STL_TO_S", "stl", "1sd"},
        {"TRANSF_STL_S", "stl", "1sd"},
        {"TRANSF_S_2THETA", "1sd", "2theta"},
        {"TRANSF_S_TO_Q", "1sd", "q"},
        {"TRANSF_S_Q", "1sd", "q"},
        {"TRANSF_S_TO_D", "1sd", "d"},
        {"TRANSF_S_D", "1sd", "d"},
        // From s like the other conversions from s.
        {"TRANSF_S_TO_STL", "1sd", "stl"},
        {"TRANSF_S_STL", "1sd", "stl"},
    };
    // The whole keyword must match. The pointer returned leads into the static table and so
    // outlives the call; null means that the keyword is no conversion.
    for (const Transformation &t : table)
        if (t.keyword == keyword)
            return &t;
    return nullptr;
}

// True only for these four complete keywords; a longer word that begins with one of them does not
// match.
bool starts_with_doublet(std::string_view keyword) {
    return any_of(keyword, {"FIT_SINGLE_DOUBLET_CU", "FIT_SINGLE_DOUBLET_MO",
                            "FIT_SINGLE_DOUBLET_CO", "FIT_SINGLE_DOUBLET_FE"});
}

// One run: the state kept from line to line.
class Run {
public:
    // The name is copied into name_, so the caller's text need not outlive the constructor.
    explicit Run(std::string_view name) : name_(name) {}
    void go();

private:
    // Each returns false when a message stops the run.
    bool line(const std::string &text);
    bool file(const std::string &rest);
    bool substract(const std::string &rest, int nb_words);
    void plot(int nb_words);
    void fit(int nb_words, std::string_view origin);
    void export_plot(bool postscript);
    // Shows the message and returns false, so that a caller can write "return stop(...)" and end
    // the run in one step.
    bool stop(std::string_view text, std::string_view title = Title) {
        cp::message_answer = seam::message_box(text, title);
        return false;
    }
    // Also leaves its text in message_text, then ends the run through stop.
    bool missing(const std::string &file) {
        cp::message_text =
            " ==> " + std::string(trim_right(file)) + " does not exist in the current directory";
        return stop(cp::message_text, "Curvista WARNING:");
    }
    // Reads the file with the reader of its format; false when the format names none.
    bool read(int format) {
        int halt = 0;
        // The format number selects the reader, which takes the path from cp::data_file_name;
        // callers must set that first.
        lecture_fichier_cmd(format, halt);
        // Only ever raised here: a later file that fails to load does not withdraw what an earlier
        // one achieved.
        if (cp::success_flag)
            file_loaded_ = true;
        // A read that fails with a known format does not stop the run; only a format that sets
        // halt does.
        return halt != 1;
    }
    void x_extent(float &lo, float &hi) const {
        // The bounds start reversed, so the first point replaces both. With no pattern they stay
        // that way, lo above hi, and a range test using them keeps no point.
        lo = std::numeric_limits<float>::max();
        hi = -std::numeric_limits<float>::max();
        if (cp::NPAT < 1)
            return;
        for (int i = 1; i <= cp::nombre_de_points(cp::NPAT); ++i) {
            lo = std::min(lo, cp::X(i, cp::NPAT));
            hi = std::max(hi, cp::X(i, cp::NPAT));
        }
    }

    std::string name_;
    // The arguments of the line as text; each command converts those it needs with real_of.
    std::array<std::string, Max_Arguments> slots_;
    bool file_loaded_ = false;
    // The bounds of the last PLOT line that gave a range, kept between lines.
    float x1_ = 0, x2_ = 0;
};

void Run::go() {
    // Checked before opening, so that a wrong name gets a message; a failure to open further down
    // ends the run silently.
    if (!rt::file_exists(name_)) {
        stop("! " + name_ + " command file does not exist !");
        return;
    }
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    // A unit from 60 to 99 is taken; a negative answer means that none could be had.
    const int unit = rt::free_unit(60, 99);
    if (unit < 0 || rt::open_unit(unit, name_, in) != 0)
        return;
    // The file is closed on every way out of the run, a stopping message included.
    struct Closer {
        int unit;
        ~Closer() { rt::close_unit(unit); }
    } closer{unit};
    for (std::string text; rt::read_record(unit, text) == 0;) {
        // A file with Windows line ends leaves a carriage return on each record. Without this step
        // it would stick to the last word, and an empty line would no longer look empty.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.size() > 256)
            text.resize(256);
        // The first false ends the run, and the lines after it are not read.
        if (!line(text))
            return;
    }
}

bool Run::line(const std::string &text) {
    // Keywords are compared upper-cased; names and texts are taken as typed.
    std::string keyword;
    // An empty line is the normal end of a command file, so it returns false without a message.
    if (trim(text).empty() || rt::read_list(macros::u_case(text), {keyword}) != 0 ||
        keyword.empty())
        return false;
    // Cut from the original text by the length of the keyword, so file names keep their case.
    // "plot 10 80" gives the keyword PLOT and the rest "10 80", hence two words.
    const std::string rest =
        std::string(trim_left(text.size() > keyword.size() ? text.substr(keyword.size()) : ""));
    int nb_words = 0;
    if (!trim(rest).empty())
        macros::nombre_de_colonnes(rest, nb_words);
    // This must come before the read below, whose span covers nb_words elements of slots_.
    if (nb_words > static_cast<int>(Max_Arguments))
        return stop(" Too much arguments in the command" + keyword + " !!", "Curvista message");
    // The span limits the read to as many slots as the line has words.
    if (nb_words > 0)
        rt::read_list(rest, {rt::In(std::span<std::string>(slots_.data(),
                                                           static_cast<std::size_t>(nb_words)))});
    // The shared flag is set again for each line, because a reader may have left its own result in
    // it.
    cp::success_flag = file_loaded_;
    // Taken before the command runs; the commands below the test of named need a data file name to
    // have been set by an earlier step.
    const bool named = !trim(cp::data_file_name).empty();
    const std::string &k = keyword;

    if (k == "FILE")
        return file(rest);
    if (k == "SUBSTRACT")
        return substract(rest, nb_words);
    if (k == "RESET") {
        // The run stays a command file's: nobody answers its dialogs after a reset either.
        const bool line_mode = cp::command_line_mode, file_mode = cp::command_file_mode;
        reinitialisation();
        cp::command_line_mode = line_mode;
        cp::command_file_mode = file_mode;
        return true;
    }
    if (k == "SHIFT_X" || k == "SHIFT_Y" || k == "OFFSET_X" || k == "OFFSET_Y") {
        float v = 0;
        if (!real_of(slots_[0], v))
            v = 0;
        // Two letters of the keyword tell the four commands apart: for OFFSET_Y the last is Y and
        // the first is not S, so y_offset_value is the variable written.
        const bool x = k.back() == 'X';
        const bool shift = k[0] == 'S';
        (shift ? (x ? cp::x_shift_value : cp::y_shift_value)
               : (x ? cp::x_offset_value : cp::y_offset_value)) = v;
        // The value is stored in any case, but one within a millionth of zero is not applied to
        // the data.
        if (std::fabs(v) > 1.0E-6f) {
            if (shift)
                curvista_operations::shift_calc(x ? "X" : "Y", v);
            else
                curvista_operations::offset_calc(x ? "X" : "Y", v, cp::NPAT);
        }
        return true;
    }
    if (k == "MULTIPLY_X" || k == "MULTIPLY_Y") {
        float f = 0;
        // A factor that is missing, unreadable or practically zero leaves the data unchanged,
        // which also prevents wiping a pattern with zeros.
        if (real_of(slots_[0], f) && std::fabs(f) > 1.0E-6f && cp::NPAT >= 1) {
            auto &v = k.back() == 'X' ? cp::X : cp::Y;
            // Scaled intensities scale their sigmas, or a saved file pairs them wrongly.
            const int column =
                k.back() == 'Y' ? curvista_operations::own_sigma_column(cp::NPAT) : 0;
            for (int i = 1; i <= cp::nombre_de_points(cp::NPAT); ++i) {
                v(i, cp::NPAT) *= f;
                // A sigma cannot be negative, hence the absolute value: a factor of -2 turns an
                // intensity of 10 with sigma 3 into -20 with sigma 6.
                if (column)
                    cp::sigY(i, column) *= std::fabs(f);
            }
        }
        return true;
    }
    if (k == "WAVE") {
        float w = cp::default_wavelength;
        // A missing, unreadable or too small wavelength, such as "WAVE 0", gives the default one.
        if (nb_words > 0 && (!real_of(slots_[0], w) || w < 0.001f))
            w = cp::default_wavelength;
        if (cp::NPAT >= 1)
            cp::longueur_d_onde(cp::NPAT) = w;
        return true;
    }
    // Commands from here on are passed over without a message, and the run continues, when no data
    // file has been named.
    if (!named)
        return true;
    if (k == "SAVE_AS_XY") {
        // Exactly two arguments set the range to write; with any other number the limits in force
        // are used.
        if (nb_words == 2) {
            real_of(slots_[0], cp::x_limit_min);
            real_of(slots_[1], cp::x_limit_max);
        }
        curvista_data_files::save_as_xy_file("CMD", "", 1.0f);
    } else if (k == "SAVE_AS_INSTRM_0") {
        curvista_data_files::save_as_instrm_0_file("CMD");
    } else if (k == "PLOT") {
        plot(nb_words);
    } else if (any_of(k, {"BITMAP", "BMP", "CREATE_BITMAP", "CREATE_BMP", "EXPORT_AS_BITMAP",
                          "EXPORT_AS_BMP", "SAVE_AS_BITMAP", "SAVE_AS_BMP"})) {
        export_plot(false);
    } else if (any_of(k, {"EPS", "PS", "POSTSCRIPT", "CREATE_EPS", "CREATE_PS", "CREATE_POSTSCRIPT",
                          "EXPORT_AS_EPS", "EXPORT_AS_PS", "EXPORT_AS_POSTSCRIPT", "SAVE_AS_EPS",
                          "SAVE_AS_PS", "SAVE_AS_POSTSCRIPT"})) {
        export_plot(true);
    } else if (any_of(k, {"NORM_UXD", "UXD_NORMA", "NORMALISATION_UXD", "UXD_NORM",
                          "UXD_NORMALISATION", "NORM_XRDML", "XRDML_NORMA", "NORMALISATION_XRDML",
                          "XRDML_NORM", "XRDML_NORMALISATION"})) {
        curvista_data_files::constant_time_normalization("CMD");
    } else if (k == "FIT_SINGLE_PEAK") {
        fit(nb_words, "CMD");
    } else if (starts_with_doublet(k)) {
        // The first 19 characters are "FIT_SINGLE_DOUBLET_", so FIT_SINGLE_DOUBLET_CU passes the
        // origin "CMD_CU".
        fit(nb_words, "CMD_" + k.substr(19));
    } else if (const auto *t = transformation(k)) {
        curvista_data_files::transf_x_space(t->from, t->to);
        // The range a later SAVE_AS_XY writes is the data's in the space reached: limits left
        // in the old space would keep no point, or only some.
        x_extent(cp::x_limit_min, cp::x_limit_max);
    }
    // An unknown keyword reaches this point too and is passed over without a message.
    return true;
}

bool Run::file(const std::string &rest) {
    std::string name;
    int format = 0;
    const std::string words = macros::quoted_paths(rest);
    // Both orders are accepted. In "FILE 3 data.xy" the first attempt takes "3" as the name and
    // fails on "data.xy" as a number; the second then reads format 3 and the name data.xy.
    if (rt::read_list(words, {name, format}) != 0) {
        name.clear();
        if (rt::read_list(words, {format, name}) != 0)
            return stop(" ! Error reading 'FILE' arguments in " + name_ + " !");
    }
    int valid = 0;
    // The format is checked before the path, and data_file_name changes only when both have
    // passed.
    fm::test_format(format, valid);
    if (!valid)
        return stop("! Erroneous Curvista format number !");
    if (!rt::file_exists(name))
        return missing(name);
    cp::data_file_name = name;
    if (!read(format))
        return false;
    if (cp::NPAT >= 1) {
        // The whole pattern becomes both the range to write and the range to draw, replacing any
        // limits that earlier lines had set.
        x_extent(cp::x_limit_min, cp::x_limit_max);
        cp::x_min_user = cp::x_limit_min;
        cp::x_max_user = cp::x_limit_max;
        cp::selected_pattern = cp::NPAT;
        // A one-point pattern has no step.
        const int n = cp::nombre_de_points(cp::NPAT);
        // There is one interval fewer than there are points: 3501 points from 10 to 80 give 70 /
        // 3500 = 0.02.
        cp::x_step = n > 1 ? (cp::x_limit_max - cp::x_limit_min) / static_cast<float>(n - 1) : 0;
        cp::first_drawn_pattern = 1;
        cp::last_drawn_pattern = cp::NPAT;
        cp::plot_step = 1;
    }
    std::string short_name, folder;
    // The folder of this file becomes the working directory, and the short name goes into its own
    // variable.
    macros::get_name_directory(name, short_name, folder);
    cp::working_directory = folder;
    cp::data_file_short_name = short_name;
    cp::current_file_name = name;
    return true;
}

bool Run::substract(const std::string &rest, int nb_words) {
    if (nb_words < 3)
        return stop(" ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, "
                    "common format) !");
    std::string first, second;
    int format = 0;
    float factor = 1.0f;
    const std::string words = macros::quoted_paths(rest);
    // The factor is read only when there are exactly four arguments; otherwise it stays 1.
    const int status = nb_words == 4 ? rt::read_list(words, {first, second, format, factor})
                                     : rt::read_list(words, {first, second, format});
    if (status != 0)
        return stop(" ! Error reading 'SUBSTRACT' arguments in " + name_ + " !");
    int valid = 0;
    fm::test_format(format, valid);
    if (!valid)
        return stop("! Erroneous Curvista format number !");
    // Format 14 passes test_format but is not accepted for this command.
    if (format == 14)
        return stop("! Wrong format (#14) for SUBSTRACT routine !");
    if (!rt::file_exists(first))
        return missing(first);
    // Both files keep their sigmas, so that the difference carries theirs in quadrature.
    if (!cp::sigma_arrays || cp::sigY.extent2() < cp::Max_Patterns) {
        cp::sigma_arrays = true;
        cp::sigY.free();
        cp::sigma.free();
        cp::raw_sigma.free();
        cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
    }
    cp::data_file_name = first;
    if (!read(format))
        return false;
    // Taken between the two reads, so the range written at the end is that of the first file, not
    // of the second.
    x_extent(cp::x_limit_min, cp::x_limit_max);
    cp::data_file_name = second;
    if (!read(format))
        return false;
    curvista_operations::soustraction("CMD");
    // The saved pattern is the one just past the last pattern read, where the difference is
    // expected.
    cp::selected_pattern = cp::NPAT + 1;
    curvista_data_files::save_as_xy_file("CMD", "SUBSTRACT", factor);
    // No pattern counts as loaded any more: MULTIPLY_X, MULTIPLY_Y and WAVE change no data until
    // another FILE line has been read.
    cp::NPAT = 0;
    return true;
}

void Run::plot(int nb_words) {
    if (nb_words == 2) {
        if (real_of(slots_[0], x1_))
            cp::x_min_user = x1_;
        if (real_of(slots_[1], x2_))
            cp::x_max_user = x2_;
        curvista_render::calcul_extrema();
        // Written again after calcul_extrema, so the range used from here on is the typed one
        // whatever that call left in these variables.
        cp::x_min_user = x1_;
        cp::x_max_user = x2_;
        fm::permut_real(cp::x_min_user, cp::x_max_user);
        // The limits must be in place before the y extrema are computed, since those are for the
        // range shown.
        cp::fixed_limits = true;
        curvista_render::calcul_yextrema_range();
    }
    // Unless no_screen is set this enters the window's loop, so the next line of the file is read
    // only once that loop has returned.
    plot_from_cmd(file_loaded_);
}

void Run::fit(int nb_words, std::string_view origin) {
    // Without exactly two bounds, the fit uses the range already in force.
    if (nb_words == 2) {
        real_of(slots_[0], cp::x_min_user);
        real_of(slots_[1], cp::x_max_user);
        fm::permut_real(cp::x_min_user, cp::x_max_user);
    }
    curvista_fit::fit_single_peak_procedure(origin);
}

void Run::export_plot(bool postscript) {
    // An export may come before any PLOT line, so the window is created when there is none yet.
    if (!rw::window_exists(main_window))
        rw_main();
    // Drawn anew before each export, so the picture includes what the lines above have changed.
    dessin();
    if (postscript) {
        cp::ps_orientation = 1;
        curvista_render::create_postscript_file("CMD");
    } else {
        curvista_dialogs::create_bmp_file("CMD");
    }
}

} // namespace

void run_command_file(std::string_view name) {
    // Each call builds its own Run, so arguments, bounds and file_loaded_ do not carry over from
    // one command file to the next.
    Run(trim(name)).go();
}

} // namespace curvista_app
