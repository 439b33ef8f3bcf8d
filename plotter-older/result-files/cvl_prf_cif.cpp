/*
 * Loads a refinement profile file through unit 1, picks the reader from the current format number
 * and turns the result into numbered curves with legends. State lives in shared globals: the
 * readers report through success_flag, the growth routines through allocation_ok, and the curve
 * counters NPAT and nb_data_files are rolled back when a load fails. lecture_rietveld_file drives
 * the sequence: open, count the first curve, read, count the remaining curves, check, then name
 * curves and axes. The other routines support it with message, logging and line-reading helpers,
 * array growth, a folder listing and the format dialog.
 */
#include "plotter-older/result-files/cvl_prf_cif.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/operations/refinement_plot.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// The one unit number shared by the open, the line reads and the closes here, so a file has to be
// closed before another is opened on it.
constexpr int Unit = 1;
constexpr std::string_view Message_Title = "Curvista message: ";

std::string name_trimmed() {
    return std::string(trim(cp::data_file_name));
}

std::string short_name(std::string_view path, std::string *directory = nullptr) {
    std::string name, dir;
    macros::get_name_directory(path, name, dir);
    if (directory)
        *directory = dir;
    return name;
}

// Curve numbers start at 1. A number outside the store is ignored, so callers can label a full set
// of curves without checking the room first. With with_format false the curve keeps the format
// number it already has.
void set_curve(int c, std::string_view legend, bool with_format = true) {
    if (c < 1 || c > cp::data_file.size())
        return;
    cp::data_file(c).legend = std::string(legend);
    if (with_format)
        cp::data_file(c).format_number = cp::current_format;
}

// The curves of a read added to both counters, as far as the store holds them.
void add_curves(int n) {
    cp::NPAT += n;
    cp::nb_data_files += n;
}

// The order of the tests matters: the three on-screen plots come first, so a leftover
// time-of-flight or energy flag cannot override them. The y legend starts as intensity and is
// replaced only for F2calc, flipping ratio and PDF plots. With legends_fixed set, both texts stay
// as they are.
void axis_legends() {
    if (legends_fixed)
        return;
    cp::y_legend_text = cp::legend_intensity;
    if (cp::prf_on_screen && cp::plot_intensity_stl) {
        cp::x_legend_text = cp::legend_stl;
    } else if (cp::prf_on_screen && sx_f2calc_vs_f2obs) {
        cp::x_legend_text = cp::legend_f2obs;
        cp::y_legend_text = cp::legend_f2calc;
    } else if (cp::prf_on_screen && sx_flipping_ratio) {
        cp::x_legend_text = cp::legend_reflection_number;
        cp::y_legend_text = cp::legend_flipping_ratio;
    } else if (cp::pdf_plot) {
        cp::x_legend_text = cp::legend_pdf_distance;
        cp::y_legend_text = cp::legend_pdf;
    } else if (cp::data_tof) {
        cp::x_legend_text = cp::legend_tof;
    } else if (cp::data_energy) {
        cp::x_legend_text = cp::legend_energy;
    } else {
        cp::x_legend_text = cp::legend_2theta;
    }
}

// Picks legends from the format and from NPAT, so it has to run after the curves of the file have
// been counted. A total that matches no known set, for instance 8 after a second four-curve file,
// gives just the last curve its own file name.
void curve_legends() {
    const int f = cp::current_format;
    // Format 106 falls on either side: with xnd_hkl_file it is labelled like the profile formats,
    // otherwise it shares the branch of 104.
    const bool profile_like =
        f == 101 || f == 102 || f == 103 || f == 105 || (f == 106 && cp::xnd_hkl_file);
    const auto own_name = [] {
        if (cp::NPAT >= 1 && cp::NPAT <= cp::data_file.size())
            cp::data_file(cp::NPAT).legend = short_name(cp::data_file(cp::NPAT).name);
    };
    const auto first_name_to_data = [] {
        std::string dir;
        cp::data_file_short_name = short_name(cp::data_file(1).name, &dir);
        cp::working_directory = dir;
    };
    if (profile_like) {
        if (!cp::prf_on_screen) {
            if (cp::NPAT == 3 || cp::NPAT == 4) {
                set_curve(1, "Yobs");
                set_curve(2, "Ycalc");
                set_curve(3, "Yobs-Ycalc");
            }
            // The fourth curve is either the distance row of a PDF plot or the Bragg positions;
            // the first three legends are common to both.
            if (cp::NPAT == 4) {
                if (cp::pdf_plot) {
                    set_curve(4, "Distance r (A)");
                    cp::x_space = -10;
                    cp::write_y_negative_graduations = false;
                } else {
                    set_curve(4, "Bragg_position");
                }
            }
            if (cp::NPAT != 3 && cp::NPAT != 4)
                own_name();
        } else if (cp::plot_intensity_stl) {
            set_curve(1, "F2obs");
            set_curve(2, "F2calc");
            set_curve(3, "F2obs-F2calc");
            cp::x_space = 4;
        } else if (sx_f2calc_vs_f2obs) {
            set_curve(1, "F2calc");
            cp::x_space = -1;
        } else if (sx_flipping_ratio) {
            set_curve(1, "R+/-_obs");
            set_curve(2, "R+/-_calc");
            set_curve(3, "R+/-_obs - R+/-_calc");
            cp::x_space = -2;
        }
    } else if (f == 104 || f == 106) {
        first_name_to_data();
        if (cp::NPAT == 4) {
            const char *legends[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points"};
            for (int c = 1; c <= 4; ++c) {
                set_curve(c, legends[c - 1]);
                // The curves of one file share its name, so the name held by curve 1 is copied to
                // the others.
                cp::data_file(c).name = cp::data_file(1).name;
            }
        } else {
            own_name();
        }
    } else if (f == 100) {
        first_name_to_data();
        if (cp::NPAT == 5) {
            const char *legends[5] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points",
                                      "Bragg_position"};
            // Passing false leaves the format numbers of the five curves untouched.
            for (int c = 1; c <= 5; ++c)
                set_curve(c, legends[c - 1], false);
        } else {
            own_name();
        }
    }
}

} // namespace

// Gives the last write time as a count of clock ticks in text form. It is fit for comparing with
// another such text, not for showing as a date. A file that cannot be queried gives an empty
// string instead of an exception.
std::string file_time(const std::string &name) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(std::string(trim(name)), ec);
    if (ec)
        return {};
    return rt::int_text(static_cast<long long>(t.time_since_epoch().count()));
}

// The single instance is built on the first call and lives until the program ends, so hooks set
// through the returned reference stay in force for later loads.
Hooks &hooks() {
    static Hooks h;
    return h;
}

namespace detail {

void message(std::string_view text, std::string_view title) {
    cp::message_text = std::string(trim_right(text));
    cp::message_answer = curvista_seam::message_box(cp::message_text, title);
}

void log_line(std::string_view text) {
    if (!cp::write_log)
        return;
    curvista_log::write_log_file(" => " + std::string(text));
    curvista_log::write_log_file(" ");
}

// Reads one record and passes the status on to the shared error handling. A negative status clears
// success_flag. The result is the flag itself, not just the state of this read: once something has
// cleared it, later calls return false even if their record was read.
bool read_line(std::string &line, std::string_view message) {
    cp::ios = rt::read_record(Unit, line);
    macros::gestion_des_erreurs(cp::data_file_name, message);
    if (cp::ios < 0)
        cp::success_flag = 0;
    return cp::success_flag != 0;
}

} // namespace detail

// Shows the message and clears success_flag but does not leave the reader; the caller still has to
// return.
void info_erroneous_format() {
    detail::message("! Erroneous format!", std::string(Message_Title) + name_trimmed());
    cp::success_flag = 0;
}

// Grows the point arrays to n rows and never shrinks them. Callers have to test allocation_ok
// afterwards, since a failure is reported by that flag and a message, not by an exception.
void verif_allocate_xy(int n) {
    allocation_ok = true;
    if (n <= cp::Max_Points)
        return;
    // Built aside and moved in: a failure leaves the arrays and Max_Points as they were.
    try {
        // A one-shot switch that forces the failure path; it is reset before the throw so that the
        // next growth runs normally.
        if (detail::fail_next_growth) {
            detail::fail_next_growth = false;
            throw std::bad_alloc();
        }
        // The count comes from a file: what the memory cannot hold is refused before it is
        // asked for (x, y, their sigmas and the work arrays that follow them).
        if (!lkrn_runtime::memory_allows(lkrn_runtime::array_bytes(
                {n, 2 * cp::Max_Patterns + std::max(cp::sigY.extent2(), 1) + 7}, sizeof(float))))
            throw std::bad_alloc();
        cp::Array2<float> x, y, s;
        x.allocate(n, cp::Max_Patterns, 0.0f);
        y.allocate(n, cp::Max_Patterns, 0.0f);
        if (cp::sigY.allocated())
            s.allocate(n, std::max(cp::sigY.extent2(), 1), 0.0f);
        // The points held come along: the G(r) reader grows for its distances after its
        // profile.
        const auto keep = [](cp::Array2<float> &to, cp::Array2<float> &from) {
            // Copies only the rows and columns both arrays have; the added rows keep the 0.0 they
            // were allocated with.
            for (int j = 1; j <= std::min(to.extent2(), from.extent2()); ++j)
                std::copy_n(from.column(j).begin(), std::min(from.extent1(), to.extent1()),
                            to.column(j).begin());
        };
        keep(x, cp::X);
        keep(y, cp::Y);
        if (cp::sigY.allocated())
            keep(s, cp::sigY);
        cp::X = std::move(x);
        cp::Y = std::move(y);
        if (cp::sigY.allocated())
            cp::sigY = std::move(s);
        cp::Max_Points = n;
        // The work arrays follow, keeping the CIF's d column and the saved pattern 1.
        std::vector<float> tx(cp::tmp_X.all().begin(), cp::tmp_X.all().end()),
            ty(cp::tmp_Y.all().begin(), cp::tmp_Y.all().end()),
            ts(cp::tmp_sigY.all().begin(), cp::tmp_sigY.all().end());
        cp::allocate_tmp_arrays();
        std::copy(tx.begin(), tx.end(), cp::tmp_X.all().begin());
        std::copy(ty.begin(), ty.end(), cp::tmp_Y.all().begin());
        std::copy(ts.begin(), ts.end(), cp::tmp_sigY.all().begin());
        if (cp::code.allocated())
            cp::code.allocate(n, 1);
    } catch (const std::bad_alloc &) {
        allocation_ok = false;
        detail::message(" ! Error allocating X and Y arrays !", Message_Title);
        detail::log_line("! Error allocating X and Y arrays !");
    }
}

// Same scheme as verif_allocate_xy for the reflection records, with the failure text supplied by
// the caller. The existing records are moved, not copied, into the larger array, and only after
// its allocation has succeeded.
void verif_allocate_reflexions(int n, std::string_view failure) {
    allocation_ok = true;
    if (n <= cp::Max_Refl)
        return;
    try {
        if (detail::fail_next_growth) {
            detail::fail_next_growth = false;
            throw std::bad_alloc();
        }
        if (!lkrn_runtime::memory_allows(
                lkrn_runtime::array_bytes({n}, sizeof(cp::reflexion_record))))
            throw std::bad_alloc();
        cp::Array1<cp::reflexion_record> h;
        h.allocate(n);
        for (int k = 1; k <= cp::H_ref.size(); ++k)
            h(k) = std::move(cp::H_ref(k));
        cp::H_ref = std::move(h);
        cp::Max_Refl = n;
    } catch (const std::bad_alloc &) {
        allocation_ok = false;
        detail::message(failure, Message_Title);
        detail::log_line(trim(failure));
    }
}

// Lists the regular files beside the current one, whatever their extension, sorted by name for
// browsing. File system errors end the listing without an exception. With one file or none it
// returns before touching prf_file_index or prf_browsing.
void dir_prf_files() {
    std::string dir;
    cp::data_file_short_name = short_name(trim(cp::data_file_name), &dir);
    prf_file_list.clear();
    std::error_code ec;
    const std::filesystem::path folder =
        dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec))
            prf_file_list.push_back(it->path().filename().string().substr(0, 256));
    std::sort(prf_file_list.begin(), prf_file_list.end());
    prf_file_count = static_cast<int>(prf_file_list.size());
    if (prf_file_count <= 1)
        return;
    prf_file_index = 0;
    // The index counts from 1, so the first name in the list gives 1, and 0 means the current file
    // was not found.
    for (int j = 1; j <= prf_file_count; ++j)
        if (lkrn_text::equal_trimmed(prf_file_list[static_cast<std::size_t>(j - 1)],
                                     cp::data_file_short_name)) {
            prf_file_index = j;
            break;
        }
    prf_browsing = true;
}

void select_rietveld_format(curvista_seam::File_Filter &filter) {
    namespace seam = curvista_seam;
    // The radio buttons write into this local, so current_format changes only once the dialog is
    // accepted. A current format outside 100 to 106 starts from the default profile format.
    int choice = cp::current_format >= 100 && cp::current_format <= 106
                     ? cp::current_format
                     : cp::default_profile_format;
    std::vector<seam::Dialog_Item> items;
    items.push_back({seam::Item_Kind::Bold_Text, "Select the format of the Rietveld file:"});
    for (int f = 100; f <= 106; ++f) {
        // Rows of prof_fit_file count from 1: format 100 is row 1 and 106 is row 7. A format
        // without a row shows its bare number, and on acceptance leaves the filter unchanged.
        const int row = f - 99;
        const std::string label = row <= cp::prof_fit_file.size()
                                      ? std::string(trim_right(cp::prof_fit_file(row).label))
                                      : rt::int_text(f);
        items.push_back({seam::Item_Kind::Radio, label, nullptr, &choice, f});
    }
    items.push_back({seam::Item_Kind::Ok, "OK"});
    items.push_back({seam::Item_Kind::Cancel, "Cancel"});
    cp::dialog_ok = seam::dialog_box(items, "Rietveld file format") == seam::Dialog_Ok &&
                    choice >= 100 && choice <= 106;
    if (!cp::dialog_ok)
        return;
    cp::current_format = choice;
    const int row = choice - 99;
    if (row <= cp::prof_fit_file.size())
        filter = {std::string(trim_right(cp::prof_fit_file(row).label)),
                  std::string(trim_right(cp::prof_fit_file(row).filter))};
}

// Expects the name in data_file_name and the format in current_format. With unit_already_open the
// caller has opened unit 1 and reading goes on from there.
void lecture_rietveld_file() {
    const std::string name = name_trimmed();
    if (!unit_already_open) {
        rt::close_unit(Unit);
        if (rt::open_unit(Unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
            detail::message("! ERROR OPENING THE " + name + " FILE !", Message_Title);
            cp::success_flag = 0;
            return;
        }
    }
    // Both counters are saved before any change, so undo restores them however many curves were
    // added in between.
    const int npat_before = cp::NPAT, screen_before = cp::nb_data_files;
    if (!cp::buffer_file_mode) {
        cp::NPAT += 1;
        cp::nb_data_files += 1;
        if (cp::nb_data_files == 1)
            cp::selected_pattern = 1;
        cp::room_for_extra = cp::NPAT + 2 != cp::Max_Patterns;
    }
    const auto undo = [&] {
        cp::NPAT = npat_before;
        cp::nb_data_files = screen_before;
    };
    // Tested after the increment: with 8 places and 8 curves held, NPAT becomes 9 and the load is
    // refused before data_file is indexed. The unit is closed here even if the caller opened it.
    if (cp::NPAT < 1 || cp::NPAT > cp::data_file.size()) {
        undo();
        rt::close_unit(Unit);
        detail::message("!! Max_Patterns = " + rt::int_text(cp::Max_Patterns) +
                            " in Curvista.set !!",
                        "Curvista warning!");
        cp::success_flag = 0;
        return;
    }
    cp::data_file(cp::NPAT).name = cp::data_file(cp::NPAT).full_name = name;
    cp::data_file(cp::NPAT).format_number = cp::current_format;
    cp::nb_extra_patterns = 0;
    // Has to be set before the reader runs: read_line returns this flag, so a 0 left from an
    // earlier failure would make its reads look failed.
    cp::success_flag = 1;

    const int f = cp::current_format;
    // Whether the reader ran; an unknown number reads nothing and is no success.
    bool known = true;
    switch (f) {
    case 100:
        curvista_hooks::call("lecture_fichier_zlt", hooks().lecture_fichier_zlt);
        cp::raw_data_read = false;
        cp::zlt_file = cp::rietveld_file_loaded = cp::zlt_file_read = true;
        cp::data_file(cp::NPAT).format_number = 100;
        // Added to the curve counted before the read: 1 + 4 gives the five curves that
        // curve_legends expects for format 100.
        add_curves(4);
        break;
    case 101:
        if (!cp::command_line_mode && !cp::multi_pattern_profile)
            dir_prf_files();
        lecture_fichier_prf();
        // An on-screen plot whose dialog was not accepted is abandoned quietly: counters restored,
        // unit closed, no message.
        if (cp::prf_on_screen && !cp::dialog_ok) {
            cp::prf_on_screen = false;
            cp::success_flag = 0;
            rt::close_unit(Unit);
            undo();
            return;
        }
        cp::raw_data_read = false;
        cp::rietveld_file_loaded = cp::kestrand_prf_read = true;
        // In buffer mode the counters were not advanced before the read, and they stay put here
        // too. Otherwise a profile makes 1 + 3 = 4 curves, an on-screen plot 1 + 2 = 3, and F2calc
        // against F2obs just 1.
        if (!cp::buffer_file_mode) {
            if (!cp::prf_on_screen)
                add_curves(3);
            else if (!sx_f2calc_vs_f2obs)
                add_curves(2);
        }
        if (cp::success_flag)
            prf_file_time = file_time(name);
        break;
    case 102:
        if (!cp::command_line_mode && !cp::multi_pattern_profile)
            dir_prf_files();
        lecture_fichier_jana2000_2006_prf();
        cp::raw_data_read = false;
        cp::rietveld_file_loaded = cp::jana_prf_read = true;
        cp::data_file(cp::NPAT).format_number = 102;
        add_curves(3);
        break;
    case 103:
    case 104:
    case 106:
        if (f == 103)
            lecture_fichier_rietan2000_pat();
        else if (f == 104)
            lecture_fichier_debvin_gra();
        else
            lecture_fichier_xnd();
        cp::raw_data_read = false;
        cp::rietveld_file_loaded = true;
        (f == 103 ? cp::rietan_pat_read : f == 104 ? cp::debvin_gra_read : cp::xnd_prf_read) = true;
        cp::data_file(cp::NPAT).format_number = f;
        add_curves(3);
        break;
    case 105:
        // Runs first, and the profile is read only if it leaves success_flag set; otherwise none
        // of the CIF flags are changed.
        lecture_fichier_cif_profile_nb_pattern();
        if (cp::success_flag) {
            lecture_fichier_cif_profile();
            cp::raw_data_read = false;
            cp::rietveld_file_loaded = cp::powder_cif_read = true;
            cp::data_file(cp::NPAT).format_number = 105;
            // An empty fourth row is not counted as a curve, giving 3 curves in place of 4.
            add_curves(cp::nombre_de_points(4) == 0 ? 2 : 3);
        }
        break;
    default:
        known = false;
        cp::success_flag = 0;
        break;
    }
    if (known)
        for (int c = 1; c <= std::min(cp::NPAT, cp::sigma.size()); ++c)
            cp::sigma(c) = false;

    // The unit stays open while a powder CIF or a multi-pattern profile is loaded.
    if (!cp::powder_cif_read && !cp::multi_pattern_profile)
        rt::close_unit(Unit);

    // A single point in the first curve is taken as a sign of the wrong format, even though the
    // reader reported success. The zlt and kestrand flags exempt a load from this test.
    if (cp::success_flag && !cp::zlt_file && !cp::kestrand_prf_read &&
        cp::nombre_de_points(1) == 1) {
        cp::success_flag = 0;
        detail::message("! Erroneous format: NPTS = 1 !", std::string(Message_Title) + name);
        detail::log_line("! Erroneous format: NPTS = 1 !");
    }
    if (!cp::success_flag) {
        undo();
        if (f != 100 && f != 105)
            cp::kestrand_prf_read = false;
        if (known)
            detail::message("Problem reading the data file: erroneous format ?",
                            std::string(Message_Title) + name);
        return;
    }
    // Reached only after a successful load, when NPAT is final. The short name and working
    // directory come from curve 1, which need not belong to the file just read.
    std::string dir;
    cp::prf_file_short_name = short_name(cp::data_file(1).name, &dir);
    cp::working_directory = dir;
    curve_legends();
    axis_legends();
}

} // namespace curvista_result_files
