// The multi-pattern .xyy text files that the plotter writes: tab-separated columns, one block
// of lines per pattern, optional "sig(" columns after their Y column.
#include "plotter-older/data-files/cvl_xyy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace detail {

// Reads a tab-separated text file into the shared pattern store. The first line holding a tab
// gives the column titles; the store is then emptied and reallocated, and each later line adds a
// point to the pattern of the column where its Y stands. Since the rebuild resets the shared
// parameters, whatever must outlive it is copied first and put back afterwards, in two layers:
// format, file name and command mode here, folders, X legend and sigma flag in the reader's own
// wrapper. Defaults are set before the settings file is read, so that the settings have the last
// word.
void rebuild_store(int patterns, int points) {
    const int format = cp::current_format;
    const std::string name = cp::data_file_name;
    const bool cmd = cp::command_line_mode;
    cp::deallocate_arrays();
    cp::Max_Patterns = patterns;
    cp::Max_Points = points;
    cp::allocate_arrays();
    cp::allocate_tmp_arrays();
    curvista_defaults::init_param();
    curvista_settings::read_curvista_set(false, false);
    curvista_defaults::definition_couleurs();
    cp::current_format = format;
    cp::data_file_name = name;
    cp::command_line_mode = cmd;
    // The reader writes sigY for any pattern up to Max_Patterns, so the arrays are made again when
    // they are absent or have too few columns.
    if (!cp::sigma_arrays || cp::sigY.extent2() < cp::Max_Patterns) {
        cp::sigma_arrays = true;
        cp::sigY.free();
        cp::sigma.free();
        cp::raw_sigma.free();
        cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
    }
}

} // namespace detail

namespace {

constexpr int Unit = 1;
constexpr int Capacity = 1000;

// Empty fields are kept so that a field's index is its column: "1.5", two tabs and "7" give three
// fields, the middle one empty. A line without tabs gives one field, so the result is never empty.
void split_tabs(std::string_view line, std::vector<std::string> &fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view f = line.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        fields.emplace_back(std::string(trim(f)).substr(0, 16));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
}

// Store rebuilt at the .xyy dimensions, what names the file and the session kept.
void rebuild_store() {
    const std::string recent = cp::recent_file_name, folder = cp::working_directory,
                      x_legend = cp::x_legend_text;
    // Worked out from the titles before the rebuild, so it has to be carried across it.
    const bool sig = file_has_sigma_columns;
    detail::rebuild_store(Capacity, Capacity);
    current_file_format = cp::current_format;
    cp::current_file_name = cp::data_file_name;
    cp::recent_file_name = recent;
    cp::working_directory = folder;
    cp::x_legend_text = x_legend;
    file_has_sigma_columns = sig;
    // The file's own folder, when its name has one, takes over from the folder just restored.
    std::string short_name, dir;
    macros::get_name_directory(cp::data_file_name, short_name, dir);
    if (!dir.empty())
        cp::working_directory = dir;
}

} // namespace

void get_tab_nb(std::string_view line, int &nb_tabs) {
    nb_tabs = static_cast<int>(std::count(line.begin(), line.end(), '\t'));
}

void lecture_fichier_xyy() {
    cp::data_file_name = std::string(trim(cp::data_file_name));
    const std::string name = cp::data_file_name;
    if (!detail::open_read(Unit, name)) {
        detail::message(" ERROR OPENING THE " + name + " FILE !", "Curvista message: ");
        cp::success_flag = 0;
        return;
    }
    std::string line;
    int tabs = 0;
    // Lines without a tab are passed over. The store is still untouched here, so a file with no
    // header line ends the read before the rebuild.
    while (tabs == 0) {
        if (rt::read_record(Unit, line) != 0) {
            rt::close_unit(Unit);
            detail::no_data(name);
            return;
        }
        get_tab_nb(line, tabs);
    }
    std::string header(lkrn_text::trim_left(line));
    if (!header.empty() && header[0] == '!')
        header.erase(0, 1);
    std::vector<std::string> titles, fields;
    split_tabs(header, titles);
    std::vector<bool> sig(titles.size(), false);
    for (std::size_t c = 0; c < titles.size(); ++c)
        sig[c] = macros::l_case(titles[c]).rfind("sig(", 0) == 0;
    file_has_sigma_columns = std::find(sig.begin(), sig.end(), true) != sig.end();

    rebuild_store();
    cp::NPAT = 0;
    // No column has the number -1, so the first usable line opens pattern 1.
    int n = 0, previous = -1;
    bool full = false;
    while (!full && rt::read_record(Unit, line) == 0) {
        split_tabs(line, fields);
        std::size_t c = 1;
        // The first filled field after X is the Y: with fields "1.5", "", "", "7.2" the column is
        // 3. A header with a single tab leaves column 1 as the sole choice.
        if (tabs > 1) {
            while (c < fields.size() && fields[c].empty())
                ++c;
        }
        if (c >= fields.size() || c >= titles.size())
            continue; // no Y on the line
        float x = 0, y = 0, s = 0;
        // A line whose numbers do not read is passed over rather than kept half read.
        if (rt::read_list(fields[0], {x}) != 0 || rt::read_list(fields[c], {y}) != 0)
            continue;
        // A sigma counts only from the column just after the Y, and only under a "sig(" title. If
        // it does not read, the point is kept without one.
        const bool with_sigma = tabs > 1 && c + 1 < fields.size() && c + 1 < sig.size() &&
                                sig[c + 1] && rt::read_list(fields[c + 1], {s}) == 0;
        // A change of column closes one pattern and opens the next: lines with their Y in columns
        // 1, 1 and 3 give two patterns of 2 and 1 points. A column that comes back later starts a
        // new pattern.
        if (static_cast<int>(c) != previous) {
            if (cp::NPAT > 0)
                cp::nombre_de_points(cp::NPAT) = n;
            if (cp::NPAT == cp::Max_Patterns) {
                increase_maxpoints(cp::NPAT + 1);
                full = true;
                break;
            }
            ++cp::NPAT;
            n = 0;
            previous = static_cast<int>(c);
            cp::data_file(cp::NPAT).legend = titles[c];
            cp::data_file(cp::NPAT).format_number = cp::current_format;
            cp::data_file(cp::NPAT).full_name = cp::data_file(cp::NPAT).name = name;
        }
        // Tested before n grows, so a pattern may fill Max_Points exactly; one more point ends the
        // read.
        if (n == cp::Max_Points) {
            increase_maxpoints(n + 1);
            full = true;
            break;
        }
        ++n;
        cp::X(n, cp::NPAT) = x;
        cp::Y(n, cp::NPAT) = y;
        if (with_sigma) {
            cp::sigY(n, cp::NPAT) = s;
            cp::sigma(cp::NPAT) = true;
        }
    }
    rt::close_unit(Unit);
    // The last pattern has no change of column after it, so its count is stored here, also when
    // the read stopped on a full store.
    if (cp::NPAT > 0)
        cp::nombre_de_points(cp::NPAT) = n;
    if (full) {
        cp::success_flag = 0;
        return;
    }
    if (cp::NPAT == 0) {
        detail::no_data(name);
        return;
    }
    cp::nb_data_files = cp::NPAT;
    cp::selected_pattern = 1;
    // The file's first title replaces the X legend that rebuild_store had kept.
    cp::x_legend_text = titles[0];
    legends_fixed = true;
    cp::success_flag = 1;
}

} // namespace curvista_data_files
