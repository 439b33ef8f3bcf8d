/*
 * Reads the merged HKL, MIC and DIS files and the .SEQ file of a sequential run and turns them
 * into curves with one point per data file. For the merged kinds a lecture_ function reserves a
 * curve and lists the reflections or distances, a dialog stores the chosen index, and a read_
 * function fills X, Y and sigY and ends in finish_curve. The .SEQ reader instead fills all its
 * curves at once and asks afterwards which to show. Shared state links the steps: NPAT is the
 * current curve, seq_dialog_ok tells the caller whether to keep it, and the mode flags steer the
 * previous and next commands.
 */
#include "plotter-older/programs/sequential_plots.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/sequential.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Message = "Curvista message: ";
// The same words that the merge step writes in the second record; the two must stay alike.
constexpr std::string_view Count_Line = "Number of data files:";
// This text is 111 characters long, and its eleven column names give the order of the values read
// from each reflection row, with App-size tenth and Max-strain last.
constexpr std::string_view Mic_Header =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo "
    " App-size Max-strain";

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Every line of the file (256 characters, line ends dropped); false when it cannot be read.
bool read_lines(const std::string &file, std::vector<std::string> &lines) {
    lines.clear();
    const int unit = rt::free_unit(60, 99);
    if (unit < 0 || rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) != 0)
        return false;
    std::string line;
    int r = 0;
    while ((r = rt::read_record(unit, line)) == 0) {
        // A carriage return left from a DOS line end would stop a blank line from testing as empty
        // and would spoil the last column.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, std::min<std::size_t>(line.size(), 256)));
    }
    rt::close_unit(unit);
    // A negative code is the end of the file and the normal way out; a positive one is a read
    // error. The lines read so far stay in the vector either way.
    return r < 0;
}

// Columns from..to (1-based) of the line as read; blank beyond its end.
std::string columns(std::string_view line, std::size_t from, std::size_t to) {
    if (line.size() < from)
        return {};
    // Columns 22 to 36 become substr(21, 15); a line that ends inside the range gives what it has.
    return std::string(line.substr(from - 1, to - from + 1));
}

// Blank text counts as no value and is turned away before the list read, so v then keeps its old
// content.
template <class T> bool read_value(std::string_view s, T &v) {
    return !trim(s).empty() && rt::read_list(s, {v}) == 0;
}

void refuse(const std::string &what) {
    curvista_seam::message_box(what, Message, curvista_seam::MB_ICONEXCLAMATION);
}

// The count of data files from line 2; false (with the message of a count of 0 or too many)
// when there is none to read.
bool file_count(const std::vector<std::string> &lines) {
    // The merge step writes the count as the second record, hence lines[1].
    if (lines.size() < 2 || !contains(lines[1], Count_Line))
        return false;
    const std::string_view l = lines[1];
    // The count goes straight into the shared seq_file_count, so a refused value also replaces the
    // earlier one.
    if (!read_value(l.substr(l.find(':') + 1), seq_file_count))
        return false;
    if (seq_file_count == 0) {
        curvista_seam::message_box("Number of data files = 0 !", "Curvista");
        return false;
    }
    // The count becomes the row index of X, Y and sigY, so it must stay within the allocated
    // points.
    if (seq_file_count < 0 || seq_file_count > cp::Max_Points) {
        refuse("Number of data files = " + rt::int_text(seq_file_count) +
               ": the plot holds at most " + rt::int_text(cp::Max_Points) + " points !");
        return false;
    }
    return true;
}

// The first curve rebuilds the arrays for 1000 curves of 1000 points; later ones are added.
int new_sequential_curve() {
    // The curve is counted before anything is known about the file; callers keep the old NPAT, or
    // step it back, when they give up.
    cp::NPAT += 1;
    if (cp::NPAT == 1) {
        // The rebuild reads the settings and defaults again, which would overwrite these names and
        // flags, so they are held in locals and put back afterwards.
        const std::string control = cp::pcr_file_name, folder = cp::working_directory,
                          legend = cp::x_legend_text, seq = cp::seq_file_name;
        const std::string kestrand = cp::kestrand_directory;
        const bool suite = cp::kestrand_env_set;
        cp::deallocate_arrays();
        // The limits must be set before the allocation, which takes its sizes from them.
        cp::Max_Patterns = Max_Sequential;
        cp::Max_Points = Max_Sequential;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_settings::read_curvista_set(false, false);
        curvista_defaults::definition_couleurs();
        curvista_defaults::init_param();
        cp::pcr_file_name = control;
        cp::working_directory = folder;
        cp::x_legend_text = legend;
        cp::seq_file_name = seq;
        cp::kestrand_directory = kestrand;
        cp::kestrand_env_set = suite;
        cp::NPAT = 1;
        cp::nb_data_files = 1;
    }
    // Also runs for added curves, because the curves already on screen may come from a format
    // without sigmas.
    if (!cp::sigma_arrays || !cp::sigY.allocated()) {
        cp::sigma_arrays = true;
        cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
    }
    return cp::NPAT;
}

// Common end of the three merged readers. It expects X, and sigY where sigma_rule is set, to be
// filled for rows 1 to seq_file_count of curve p.
void finish_curve(int p, std::string_view label, bool x_check, bool sigma_rule, bool &mode) {
    cp::nombre_de_points(p) = seq_file_count;
    cp::data_file(p).legend = text(label);
    cp::data_file(p).name = text(label);
    if (x_check) {
        float lo = 1e30f, hi = -1e30f;
        for (int j = 1; j <= seq_file_count; ++j) {
            lo = std::min(lo, cp::X(j, p));
            hi = std::max(hi, cp::X(j, p));
        }
        // If all external values agree within 1.0E-4 the points would lie on one vertical line, so
        // X becomes 1, 2, 3 and so on, with the legend to match.
        if (hi - lo < 1.0E-4f) {
            for (int j = 1; j <= seq_file_count; ++j)
                cp::X(j, p) = static_cast<float>(j);
            x_is_file_order = true;
            cp::x_legend_text = cp::legend_file_order;
        } else {
            x_is_file_order = false;
        }
    }
    bool any = false;
    if (sigma_rule)
        for (int j = 1; j <= seq_file_count; ++j)
            any = any || cp::sigY(j, p) >= 1.0E-4f;
    // Error bars appear if at least one sigma reaches 1.0E-4; without sigma_rule they are switched
    // off.
    sigma_shown = any;
    cp::sigma(p) = any;
    cp::error_bars_on = any;
    // mode refers to one of these three flags, so the clearing has to come first; the other way
    // round the new mode would be lost.
    seq_hkl_mode = seq_dis_mode = seq_mic_mode = false;
    mode = true;
    cp::x_space = 0;
    cp::selected_pattern = p;
    cp::trace_pattern(p) = true;
    cp::success_flag = 1;
}

// Four columns per index: 1 1 0 gives "(   1   1   0)", 14 characters. The title code in
// read_ksseq_hkl_file relies on the first three indices ending at character 13.
std::string hkl_label(const std::vector<int> &v) {
    std::string l = "(";
    for (int i : v)
        l += rt::write_fmt("(i4)", {i});
    return l + ")";
}

// The caption of a list dialog: the phase digit follows the text when a phase is known.
std::string list_caption(std::string_view head, std::string_view phase) {
    // A suffix such as _2.hkl has its phase digit at position 1. The file choice passes "?"
    // because it does not know the phase.
    if (phase.empty() || phase[0] == '?')
        return std::string(head) + ":";
    return std::string(head) + " for phase #" + std::string(phase.substr(1, 1)) + ": ";
}

// The curves just read, drawn anew: a window update alone would keep the start screen.
void plot_new_curves(int kind) {
    curvista_hooks::call("new_sequential_plot", hooks().new_sequential_plot, kind);
}

// After a list dialog: the new curve stays and is drawn, or goes.
void after_list_dialog(std::string_view pair) {
    // Without an accepted choice the curve reserved by new_sequential_curve is given back.
    if (!seq_dialog_ok) {
        cp::NPAT -= 1;
        return;
    }
    // The MIC reader also comes with the pair "hkl", since both share the same buttons;
    // seq_mic_mode then tells the two plots apart.
    plot_new_curves(pair == "dist" ? 2 : seq_mic_mode ? 3 : 1);
    curvista_seam::update_menus();
    int &state = pair == "dist" ? cp::dist_button_state : cp::hkl_button_state;
    if (state == 0)
        curvista_hooks::call("modif_toolbar", refinement_hooks().modif_toolbar, pair);
}

// The fixed columns of a merged HKL reflection line: h k l m, I, sigma, position, FWHM.
bool hkl_values(std::string_view line, std::array<int, 4> &hklm, std::array<float, 4> &v) {
    static constexpr std::array<std::pair<int, int>, 4> ints{{{1, 4}, {5, 8}, {9, 12}, {13, 16}}};
    static constexpr std::array<std::pair<int, int>, 4> reals{
        {{22, 36}, {37, 51}, {52, 64}, {65, 77}}};
    for (std::size_t i = 0; i < 3; ++i)
        if (!read_value(columns(line, ints[i].first, ints[i].second), hklm[i]))
            return false;
    // The fourth index is optional: blank columns mean 0, but text there that is not a number
    // rejects the line.
    hklm[3] = 0;
    const std::string m = columns(line, 13, 16);
    if (!trim(m).empty() && !read_value(m, hklm[3]))
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!read_value(columns(line, reals[i].first, reals[i].second), v[i]))
            return false;
    return true;
}

// The index of the first reflection line after the count record at `at`, skipping the
// propagation vectors; the count of vectors in nk.
bool after_vectors(const std::vector<std::string> &lines, std::size_t &at, int &nk) {
    // Files without a vector record leave the index where it is and report 0 vectors.
    nk = 0;
    if (at < lines.size() && contains(lines[at], "Number of propagation vectors:")) {
        const std::string_view l = lines[at];
        if (!read_value(l.substr(l.find(':') + 1), nk) || nk < 0)
            return false;
        // Steps over the record itself and its nk lines: at = 5 with two vectors moves on to 8.
        // The result may equal the number of lines, so callers test the index again before using
        // it.
        at += 1 + static_cast<std::size_t>(nk);
    }
    return at <= lines.size();
}

std::size_t line_with(const std::vector<std::string> &lines, std::size_t from,
                      std::string_view part) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (contains(lines[i], part))
            return i;
    // The size of the vector means not found. Callers add 1 to reach the line after the match, so
    // they must test with >=, not ==.
    return lines.size();
}

// Compares at most 111 characters after the leading blanks, so whatever the file writes to the
// right of Max-strain plays no part.
bool is_mic_header(std::string_view line) {
    const std::string_view l = trim_left(line);
    return l.substr(0, std::min<std::size_t>(l.size(), 111)) ==
           Mic_Header.substr(0, std::min<std::size_t>(Mic_Header.size(), 111));
}

// The distance section's labels of a line: the atoms (17-21, 25-29) and the translation
// (48-59 after "(" at 47, or after column 70 up to ")"), 5 added to each component.
std::string distance_label(std::string_view line) {
    auto atom = [&](std::size_t from, std::size_t to) {
        std::string a(trim_left(columns(line, from, to)));
        // Atom names are cut or padded to four characters so that the labels line up in the list.
        a = a.substr(0, std::min<std::size_t>(a.size(), 4));
        a.resize(4, ' ');
        return a;
    };
    std::array<int, 3> t{0, 0, 0};
    // Two layouts are told apart by the bracket in column 47. In this one a component that cannot
    // be read simply stays 0.
    if (columns(line, 47, 47) == "(") {
        read_value(columns(line, 48, 49), t[0]);
        read_value(columns(line, 53, 54), t[1]);
        read_value(columns(line, 58, 59), t[2]);
    } else if (line.size() > 70) {
        std::string rest(line.substr(70));
        if (const std::size_t close = rest.find(')'); close != std::string::npos)
            rest.erase(close);
        // A failed list read may already have filled some components, so all three go back to 0.
        if (rt::read_list(rest, {t[0], t[1], t[2]}) != 0)
            t = {0, 0, 0};
    }
    std::string digits;
    for (int v : t) {
        // The offset makes small negative translations one digit: (0, 0, -1) becomes 554, and no
        // translation is 555. Anything outside -5 to 4 shows as *.
        const int d = v + 5;
        digits += d >= 0 && d <= 9 ? static_cast<char>('0' + d) : '*';
    }
    return text("(" + atom(17, 21) + " - " + atom(25, 29)) + "_" + digits;
}

// A refined parameter's line: its index, then its name (the refinement program writes it
// right after the index, in the index's six columns), value and esd.
bool parameter_line(std::string_view l, int &index, std::string &name, float *value = nullptr,
                    float *esd = nullptr) {
    const std::size_t i = l.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return false;
    // The index ends at the first character that is not a digit, which also separates a name
    // joined to it: "1Bck_0 35.2 0.4" gives index 1, name Bck_0 and the two numbers.
    const std::size_t j = l.find_first_not_of("0123456789", i);
    if (j == i || j == std::string_view::npos || !read_value(l.substr(i, j - i), index))
        return false;
    const std::string_view rest = trim_left(l.substr(j));
    // The name must be followed by a blank; a line that ends with the name is rejected.
    const std::size_t b = rest.find(' ');
    if (rest.empty() || b == std::string_view::npos)
        return false;
    name = std::string(rest.substr(0, b));
    if (!value)
        return true;
    return rt::read_list(rest.substr(b), {*value, *esd}) == 0;
}

// Uses the same prefix test as the loop that fills the curves in lecture_seq_file. The two must
// agree, or the number of curves would not match the columns filled.
bool is_background(std::string_view l) {
    int index = 0;
    std::string name;
    return parameter_line(l, index, name) && name.starts_with("Bck_");
}

bool starts_trimmed(std::string_view line, std::string_view head) {
    return trim_left(line).substr(0, head.size()) == head;
}

} // namespace

// ---- Merged HKL file ------------------------------------------------------------------------

void lecture_ksseq_hkl_list(std::string_view phase) {
    // Kept so that each failure below can withdraw the curve that new_sequential_curve is about to
    // add.
    const int before = cp::NPAT;
    new_sequential_curve();
    std::vector<std::string> lines;
    // The count follows the first "Pattern#" line, wherever a temperature line puts it.
    const bool read = read_lines(text(seq_hkl_file), lines);
    // The count stands on the line after the mark. If the mark is missing or the file could not be
    // read, the index ends at or past the last line and the next test gives up.
    std::size_t at = read ? line_with(lines, 0, "Pattern#") + 1 : lines.size();
    int count = 0, nk = 0;
    if (at >= lines.size() || !read_value(lines[at], count) || count < 0) {
        cp::NPAT = before;
        return;
    }
    ++at;
    if (!after_vectors(lines, at, nk)) {
        cp::NPAT = before;
        return;
    }
    // The labels go into the fixed array H_ref, so a longer list is refused before the first one
    // is stored.
    if (count > cp::H_ref.size()) {
        refuse("The file holds " + rt::int_text(count) + " reflections: at most " +
               rt::int_text(cp::H_ref.size()) + " can be listed !");
        cp::NPAT = before;
        return;
    }
    seq_reflection_count = 0;
    for (int i = 1; i <= count && at < lines.size(); ++i, ++at) {
        std::array<int, 4> hklm{};
        std::array<float, 4> v{};
        // The list ends at the first line that does not fit the columns; the count then covers
        // just the reflections listed.
        if (!hkl_values(lines[at], hklm, v))
            break;
        std::vector<int> numbers{hklm[0], hklm[1], hklm[2]};
        // The fourth index enters the label only if the file declares propagation vectors and the
        // index is not 0.
        if (nk > 0 && hklm[3] != 0)
            numbers.push_back(hklm[3]);
        cp::H_ref(i).hkl_label = hkl_label(numbers);
        seq_reflection_count = i;
    }
    hkl_list_dialog_box(phase);
    after_list_dialog("hkl");
}

void hkl_list_dialog_box(std::string_view phase) {
    using curvista_seam::Item_Kind;
    std::vector<std::string> labels;
    for (int i = 1; i <= seq_reflection_count; ++i)
        labels.push_back(text(cp::H_ref(i).hkl_label));
    // 0 means nothing has been chosen yet; otherwise the dialog opens on the previous reflection.
    int chosen = seq_reflection_index == 0 ? 1 : seq_reflection_index;
    // The radios store the number of the chosen item: 2 is intensity, 3 position, 4 FWHM.
    int quantity = 2;
    std::string legend = text(cp::x_legend_text);
    std::vector<curvista_seam::Dialog_Item> items = {
        {Item_Kind::List, "", nullptr, &chosen, 1, 20, {}, &labels},
        {Item_Kind::Radio, "Intensity", nullptr, &quantity, 2},
        {Item_Kind::Radio, "Position", nullptr, &quantity, 3},
        {Item_Kind::Radio, "FWHM(\xB0)", nullptr, &quantity, 4},
        {Item_Kind::Text, "X legend: "},
        {Item_Kind::Edit, "", &legend, nullptr, 6},
        {Item_Kind::Ok, ""},
        {Item_Kind::Cancel, ""},
    };
    // Cleared before the dialog opens, so a cancel leaves it false and after_list_dialog drops the
    // curve.
    seq_dialog_ok = false;
    if (curvista_seam::dialog_box(items, list_caption("Select reflexion to plot", phase)) !=
        curvista_seam::Dialog_Ok)
        return;
    seq_reflection_index = chosen;
    seq_quantity = quantity == 3 ? "position" : quantity == 4 ? "fwhm" : "intensity";
    cp::x_legend_text = text(legend);
    seq_dialog_ok = true;
    read_ksseq_hkl_file();
}

// Fills curve NPAT with one quantity of the chosen reflection. It opens the file again instead of
// using the listing, so the previous and next commands can call it directly. Each early return
// comes before finish_curve and leaves the mode flags and the curve's point count as they were.
void read_ksseq_hkl_file() {
    const int p = cp::NPAT;
    std::vector<std::string> lines;
    read_lines(text(seq_hkl_file), lines);
    if (!file_count(lines))
        return;
    std::size_t at = 2;
    int m = 0;
    for (int j = 1; j <= seq_file_count; ++j) {
        // The search goes on from the reflection just read, so it finds the mark of the next data
        // file.
        at = line_with(lines, at, "Pattern#") + 1;
        int count = 0, unused = 0;
        float x = 0;
        // The record after the mark holds the reflection count, a number not used here and the
        // external parameter that becomes X.
        if (at >= lines.size() || rt::read_list(lines[at], {count, unused, x}) != 0)
            return;
        seq_reflection_count = count;
        ++at;
        int nk = 0;
        if (!after_vectors(lines, at, nk))
            return;
        // The count may differ between data files, so the chosen index is checked again for each
        // block.
        if (seq_reflection_index < 1 || seq_reflection_index > count)
            return;
        // at stands on the first reflection, so index 1 adds nothing.
        at += static_cast<std::size_t>(seq_reflection_index - 1);
        std::array<int, 4> hklm{};
        std::array<float, 4> v{};
        if (at >= lines.size() || !hkl_values(lines[at], hklm, v))
            return;
        m = hklm[3];
        cp::X(j, p) = x;
        // Position and FWHM come without a sigma in this file; only the intensity has one, and
        // finish_curve decides from it whether to draw error bars.
        if (seq_quantity == "position") {
            cp::Y(j, p) = v[2];
            cp::sigY(j, p) = 0;
        } else if (seq_quantity == "fwhm") {
            cp::Y(j, p) = v[3];
            cp::sigY(j, p) = 0;
        } else {
            cp::Y(j, p) = v[0];
            cp::sigY(j, p) = v[1];
        }
    }
    const std::string label = text(cp::H_ref(seq_reflection_index).hkl_label);
    if (p == 1)
        cp::title_text = m != 0 ? text(label.substr(0, 13) + "  \\ k#" +
                                       label.substr(std::min<std::size_t>(13, label.size())))
                                : label;
    else
        cp::title_text.clear();
    cp::y_legend_text = seq_quantity == "position" ? cp::legend_bragg_position
                        : seq_quantity == "fwhm"   ? cp::legend_fwhm
                                                   : cp::legend_intensity;
    finish_curve(p, label, true, true, seq_hkl_mode);
}

// ---- Merged MIC file ------------------------------------------------------------------------

void lecture_seq_mic(std::string_view phase) {
    // The earlier count is restored if the file has no complete table or too many reflections.
    const int before = cp::NPAT;
    new_sequential_curve();
    std::vector<std::string> lines;
    read_lines(text(seq_mic_file), lines);
    seq_reflection_count = 0;
    std::size_t at = 0;
    // Without a header the loop stops at the end, the next one does not start, and ended stays
    // false.
    while (at < lines.size() && !is_mic_header(lines[at]))
        ++at;
    bool ended = false;
    for (++at; at < lines.size(); ++at) {
        // A blank line closes the table. A table that runs to the end of the file without one
        // counts as incomplete and the curve is withdrawn.
        if (trim(lines[at]).empty()) {
            ended = true;
            break;
        }
        if (seq_reflection_count >= cp::H_ref.size()) {
            refuse("More than " + rt::int_text(cp::H_ref.size()) +
                   " reflections: the list cannot hold them !");
            cp::NPAT = before;
            return;
        }
        std::array<int, 3> hkl{};
        // The three indices take six columns each from column 111: 111-116, 117-122 and 123-128.
        // One that cannot be read stays 0.
        for (std::size_t i = 0; i < 3; ++i)
            read_value(columns(lines[at], 111 + 6 * i, 116 + 6 * i), hkl[i]);
        ++seq_reflection_count;
        cp::H_ref(seq_reflection_count).hkl_label = hkl_label({hkl[0], hkl[1], hkl[2]});
    }
    if (!ended) {
        cp::NPAT = before;
        return;
    }
    mic_hkl_list_dialog_box(phase);
    after_list_dialog("hkl");
}

void mic_hkl_list_dialog_box(std::string_view phase) {
    using curvista_seam::Item_Kind;
    std::vector<std::string> labels;
    for (int i = 1; i <= seq_reflection_count; ++i)
        labels.push_back(text(cp::H_ref(i).hkl_label));
    int chosen = seq_reflection_index == 0 ? 1 : seq_reflection_index;
    // Two quantities here: item 2 is the size, item 3 the maximum strain.
    int quantity = 2;
    std::string legend = text(cp::x_legend_text);
    std::vector<curvista_seam::Dialog_Item> items = {
        {Item_Kind::List, "", nullptr, &chosen, 1, 20, {}, &labels},
        {Item_Kind::Radio, "Size", nullptr, &quantity, 2},
        {Item_Kind::Radio, "Max_strain", nullptr, &quantity, 3},
        {Item_Kind::Text, "X legend:"},
        {Item_Kind::Edit, "", &legend, nullptr, 5},
        {Item_Kind::Ok, ""},
        {Item_Kind::Cancel, ""},
    };
    seq_dialog_ok = false;
    if (curvista_seam::dialog_box(items, list_caption("Select reflexion to plot", phase)) !=
        curvista_seam::Dialog_Ok)
        return;
    seq_reflection_index = chosen;
    seq_quantity = quantity == 3 ? "Max_strain" : "Size";
    cp::x_legend_text = text(legend);
    seq_dialog_ok = true;
    read_ksseq_mic_file();
}

// Fills curve NPAT from the row of the chosen reflection in each table, with the file's place in
// the series as X.
void read_ksseq_mic_file() {
    const int p = cp::NPAT;
    std::vector<std::string> lines;
    read_lines(text(seq_mic_file), lines);
    if (!file_count(lines))
        return;
    std::size_t at = 2;
    for (int j = 1; j <= seq_file_count; ++j) {
        while (at < lines.size() && !is_mic_header(lines[at]))
            ++at;
        // at is on the header, so adding the index lands on that reflection's row: index 1 is the
        // line right below. The next turn searches on from there for the following header.
        at += static_cast<std::size_t>(seq_reflection_index);
        std::array<float, 11> v{};
        if (at >= lines.size() || rt::read_list(lines[at], {v[0], v[1], v[2], v[3], v[4], v[5],
                                                            v[6], v[7], v[8], v[9], v[10]}) != 0)
            return;
        // Elements 9 and 10 are the App-size and Max-strain columns of the header.
        cp::Y(j, p) = seq_quantity == "Max_strain" ? v[10] : v[9];
        cp::sigY(j, p) = 0;
        cp::X(j, p) = static_cast<float>(j);
    }
    const std::string label = text(cp::H_ref(seq_reflection_index).hkl_label);
    cp::title_text = p == 1 ? label : std::string();
    cp::y_legend_text = seq_quantity == "Max_strain" ? cp::legend_strain : cp::legend_size;
    // The X check is left out when file order is already set: X runs 1, 2, 3 here, and with two or
    // more files the check would find a spread and clear that flag.
    finish_curve(p, label, !x_is_file_order, false, seq_mic_mode);
}

// Moves to a neighbouring reflection of the kind now shown. At either end the index is held and
// nothing is redrawn.
void plot_following_hkl(int step) {
    seq_reflection_index += step;
    if (seq_reflection_index < 1) {
        seq_reflection_index = 1;
        return;
    }
    if (seq_reflection_index > seq_reflection_count) {
        seq_reflection_index = seq_reflection_count;
        return;
    }
    // The readers write to curve NPAT, so this makes the new reflection replace the first curve;
    // curves added after it are no longer counted.
    cp::NPAT = 1;
    if (seq_hkl_mode)
        read_ksseq_hkl_file();
    else if (seq_mic_mode)
        read_ksseq_mic_file();
    plot_new_curves(seq_mic_mode ? 3 : 1);
}

// ---- Merged DIS file ------------------------------------------------------------------------

void lecture_seq_dist(std::string_view phase) {
    const int before = cp::NPAT;
    new_sequential_curve();
    std::vector<std::string> lines;
    read_lines(text(seq_dis_file), lines);
    seq_distance_count = 0;
    seq_distance_labels.clear();
    // The labels come from the first program block alone: the second "PROGRAM QUEVALT" line ends
    // the scan.
    bool in_block = false;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string_view l = trim_left(lines[at]);
        if (contains(l, "PROGRAM QUEVALT")) {
            if (in_block)
                break;
            in_block = true;
            continue;
        }
        if (!l.starts_with("Distances less than"))
            continue;
        // The distance rows start nine lines below the section title; a dashed line or a # record
        // closes them.
        for (at += 9; at < lines.size(); ++at) {
            if (starts_trimmed(lines[at], "----------") || starts_trimmed(lines[at], "#"))
                break;
            // Rows of distances are known by their bracket; other lines between them are passed
            // over.
            if (!contains(lines[at], "("))
                continue;
            if (seq_distance_count >= Max_Sequential) {
                refuse("More than " + rt::int_text(Max_Sequential) +
                       " distances: the list cannot hold them !");
                cp::NPAT = before;
                return;
            }
            ++seq_distance_count;
            // Labels and count grow together; the dialog's index starts at 1, so label i is
            // element i - 1.
            seq_distance_labels.push_back(distance_label(lines[at]));
        }
    }
    seq_dist_list_dialog_box(phase);
    after_list_dialog("dist");
}

void seq_dist_list_dialog_box(std::string_view phase) {
    using curvista_seam::Item_Kind;
    int chosen = seq_distance_index == 0 ? 1 : seq_distance_index;
    std::string legend = text(cp::x_legend_text);
    std::vector<curvista_seam::Dialog_Item> items = {
        {Item_Kind::List, "", nullptr, &chosen, 1, 20, {}, &seq_distance_labels},
        {Item_Kind::Text, "X legend:"},
        {Item_Kind::Edit, "", &legend, nullptr, 3},
        {Item_Kind::Ok, ""},
        {Item_Kind::Cancel, ""},
    };
    seq_dialog_ok = false;
    if (curvista_seam::dialog_box(items, list_caption("Select calculated distance to plot",
                                                      phase)) != curvista_seam::Dialog_Ok)
        return;
    seq_distance_index = chosen;
    cp::x_legend_text = text(legend);
    seq_dialog_ok = true;
    read_seq_dis_file();
}

// Fills curve NPAT with the chosen distance, one point per program block. X is the block's place
// in the series.
void read_seq_dis_file() {
    const int p = cp::NPAT;
    std::vector<std::string> lines;
    read_lines(text(seq_dis_file), lines);
    if (!file_count(lines))
        return;
    std::size_t at = 2;
    bool first_seen = false;
    for (int j = 1; j <= seq_file_count; ++j) {
        cp::X(j, p) = static_cast<float>(j);
        for (; at < lines.size(); ++at) {
            const std::string_view l = trim_left(lines[at]);
            if (l.empty())
                continue;
            if (contains(l, "PROGRAM QUEVALT")) {
                // The first program line opens block 1. Later ones close the current block, and
                // the step past the line lets the next file start inside its own block; otherwise
                // the same line would end that block at once.
                if (first_seen) {
                    ++at;
                    break;
                }
                first_seen = true;
                continue;
            }
            if (!l.starts_with("Distances less than"))
                continue;
            int count = 0;
            // Starts two lines below the title and ends at the double rule.
            for (at += 2; at < lines.size(); ++at) {
                const std::string &d = lines[at];
                if (starts_trimmed(d, "=========="))
                    break;
                // A distance row has its atom pair bracketed at columns 16 and 30; the rows are
                // numbered in the order they come.
                if (columns(d, 16, 16) != "(" || columns(d, 30, 30) != ")")
                    continue;
                if (++count == seq_distance_index) {
                    std::string item(trim_left(columns(d, 32, 46)));
                    // The field holds value and esd as one word, so it is cut at the first blank
                    // before being taken apart.
                    item = item.substr(0, item.find(' '));
                    float v = 0, e = 0;
                    macros::get_value_esd(item, v, e);
                    // A value that could not be read leaves the point's Y and sigma as they were.
                    if (cp::success_flag != 0) {
                        cp::Y(j, p) = v;
                        cp::sigY(j, p) = e;
                    }
                }
            }
        }
    }
    // The index may be out of range for the current list, and the label is then empty.
    const std::string label =
        seq_distance_index >= 1 && seq_distance_index <= seq_distance_count
            ? text(seq_distance_labels[static_cast<std::size_t>(seq_distance_index - 1)])
            : std::string();
    cp::title_text = p == 1 ? "dist_" + label : std::string();
    cp::y_legend_text = cp::legend_distance;
    finish_curve(p, label, true, true, seq_dis_mode);
}

// Steps to a neighbouring distance, holds at the ends without redrawing, and otherwise puts the
// result in curve 1.
void plot_next_dist(int step) {
    seq_distance_index += step;
    if (seq_distance_index < 1) {
        seq_distance_index = 1;
        return;
    }
    if (seq_distance_index > seq_distance_count) {
        seq_distance_index = seq_distance_count;
        return;
    }
    cp::NPAT = 1;
    read_seq_dis_file();
    plot_new_curves(2);
}

// ---- The .SEQ file --------------------------------------------------------------------------

void skip_background_box() {
    // Anything but an explicit No counts as yes, so closing the box also skips the background.
    skip_background =
        curvista_seam::message_box("Do you want to skip refined background parameters  ? ",
                                   "Curvista \\ Plot of SEQ file parameters:",
                                   curvista_seam::MB_YESNO | curvista_seam::MB_ICONQUESTION) !=
        curvista_seam::IDNO;
}

// Works in two passes over the lines. The first takes the numbers of parameters, phases and
// background terms from the first refinement, which fix how many curves are needed; the second
// fills them. NPAT stays at its old value until the user has ticked curves, so the new ones are
// written at s + 1 onwards.
void lecture_seq_file() {
    // Taken now: the first curve's rebuild of the arrays resets the phase count.
    const bool one_phase_shown = cp::nb_phases == 1;
    std::vector<std::string> lines;
    cp::success_flag = 0;
    if (!read_lines(text(cp::seq_file_name), lines)) {
        refuse("! ERROR OPENING THE " + text(cp::seq_file_name) + " FILE !");
        return;
    }
    int k = 0, phases = 0, background = 0, blocks = 0;
    for (const std::string &l : lines) {
        std::string first, second;
        // The scan stops at the first line that does not hold two items, and otherwise at the
        // second refinement.
        if (rt::read_list(l, {first, second}) != 0)
            break;
        if (first == "NUMPAR")
            read_value(columns(l, 7, l.size()), k);
        else if (first == "NPHASE")
            read_value(columns(l, 7, l.size()), phases);
        else if (first == "NEW_REFINEMENT" && ++blocks == 2)
            break;
        if (is_background(l))
            ++background;
    }
    // One curve for the global chi-square, four per phase and one per parameter: 12 parameters and
    // 2 phases give 12 + 8 + 1 = 21.
    const int total = k + 4 * phases + 1;
    if (total < 1) {
        curvista_seam::message_box("Unknown number of refined parameters !!", Message);
        return;
    }
    if (phases == 0) {
        curvista_seam::message_box("Number of phase not defined !!", Message);
        return;
    }
    bool skip = false;
    if (background > 0) {
        skip_background_box();
        skip = skip_background;
    }
    // With 6 background terms left out, those 21 curves become 15.
    const int curves = skip ? total - background : total;
    int refinements = 0;
    // Counted beforehand over the whole file, so that the limit on points can be checked before a
    // value is stored.
    for (const std::string &l : lines)
        refinements += l.starts_with("NEW_REFINEMENT") ? 1 : 0;
    if (cp::NPAT == 0) {
        // The rebuild for the first curve resets the format and the command-line flag, so both are
        // carried across it.
        const int kept = cp::current_format;
        const bool mode = cp::command_line_mode;
        new_sequential_curve();
        // new_sequential_curve has counted one curve; the count goes back to 0 because the slots
        // below are worked out from it.
        cp::NPAT = 0;
        cp::nb_data_files = 0;
        cp::current_format = kept;
        cp::command_line_mode = mode;
        cp::data_file_name = cp::seq_file_name;
    } else if (!cp::sigY.allocated()) {
        cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::sigma_arrays = true;
    }
    const int s = cp::NPAT;
    // Both limits are checked before seq_loaded is set and before the first write to the arrays.
    if (s + curves > std::min(cp::Max_Patterns, Max_Sequential)) {
        refuse("The file gives " + rt::int_text(curves) + " curves: the plot holds at most " +
               rt::int_text(std::min(cp::Max_Patterns, Max_Sequential) - s) + " more !");
        return;
    }
    if (refinements > std::min(cp::Max_Points, Max_Sequential)) {
        refuse("The file holds " + rt::int_text(refinements) +
               " refinements: the plot holds at most " +
               rt::int_text(std::min(cp::Max_Points, Max_Sequential)) + " points !");
        return;
    }
    seq_loaded = true;

    std::vector<int> file_numbers;
    int n = 0;
    float v = 0;
    // Ends the read with success_flag at 0, which makes select_ksseq_file clear seq_loaded.
    auto invalid = [&](std::string_view what) {
        curvista_seam::message_box(what, Message);
        cp::success_flag = 0;
    };
    auto phase_line = [&](std::string_view l, std::string &label, float &a, float &b) {
        int number = 0;
        return rt::read_list(l, {number, label, a, b}) == 0;
    };
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string &l = lines[at];
        if (l.starts_with("NEW_REFINEMENT")) {
            ++n;
            // Until a PARVAL line gives the real number, a refinement is numbered by its place in
            // the file.
            file_numbers.push_back(static_cast<int>(file_numbers.size()) + 1);
        } else if (l.starts_with("PARVAL")) {
            int number = 0;
            // PARVAL carries the data file's number and the external parameter. It must follow a
            // NEW_REFINEMENT line, since n - 1 indexes file_numbers.
            if (n < 1 || rt::read_list(columns(l, 7, l.size()), {number, v}) != 0)
                return invalid("Invalid PARVAL line !");
            file_numbers[static_cast<std::size_t>(n - 1)] = number;
        } else if (l.starts_with("GLOBAL_CHI_2")) {
            // This line opens a fixed run of records: three lines per phase, then k parameter
            // lines. The loop index moves along with them, so a missing line is caught as invalid
            // instead of shifting the columns.
            float chi2 = 0;
            if (n < 1 || !read_value(columns(l, 13, l.size()), chi2))
                return invalid("Invalid GLOBAL_CHI_2 line !");
            cp::Y(n, s + 1) = chi2;
            cp::sigY(n, s + 1) = 0;
            cp::X(n, s + 1) = v;
            cp::data_file(s + 1).name = "GLOBAL_CHI_2";
            for (int p = 1; p <= phases; ++p) {
                const std::string pn = rt::int_text(p);
                std::string label;
                float a = 0, b = 0;
                if (++at >= lines.size() || !phase_line(lines[at], label, a, b))
                    return invalid("Invalid phase line !");
                // With s = 0, phase 1 fills curves 2 to 5 and phase 2 fills 6 to 9; curve 1 is the
                // chi-square. These two come from one line and have no esd.
                const int rb = s + 4 * p - 2, rf = s + 4 * p - 1;
                cp::Y(n, rb) = a;
                cp::Y(n, rf) = b;
                cp::sigY(n, rb) = cp::sigY(n, rf) = 0;
                cp::X(n, rb) = cp::X(n, rf) = v;
                // After a one-phase refinement plot the curves take the file's own label.
                if (one_phase_shown) {
                    cp::data_file(rb).name = std::string(trim_left(label));
                    cp::data_file(rf).name = "RF (%):";
                } else {
                    cp::data_file(rb).name = "RB_" + pn + " (%)";
                    cp::data_file(rf).name = "RF_" + pn + " (%)";
                }
                // The two other phase curves have a line each, with value and esd; their names
                // come from the file, without the closing colon and with the phase number added.
                for (int slot : {s + 4 * p, s + 4 * p + 1}) {
                    if (++at >= lines.size() || !phase_line(lines[at], label, a, b))
                        return invalid("Invalid phase line !");
                    cp::Y(n, slot) = a;
                    cp::sigY(n, slot) = b;
                    cp::X(n, slot) = v;
                    std::string name(trim_left(label));
                    if (!name.empty() && name.back() == ':')
                        name.pop_back();
                    cp::data_file(slot).name = name + "_" + pn;
                }
            }
            // The last phase curve; the counter is raised before each store, so the first
            // parameter goes one further, to curve 10 for two phases.
            int slot = s + 4 * phases + 1;
            for (int j = 1; j <= k; ++j) {
                int index = 0;
                std::string name;
                float value = 0, esd = 0;
                if (++at >= lines.size() || !parameter_line(lines[at], index, name, &value, &esd))
                    return invalid("Invalid parameter line !");
                // The line is still read but takes no slot, so the parameters after it close up
                // and the total stays equal to curves.
                if (skip && name.starts_with("Bck_"))
                    continue;
                ++slot;
                cp::Y(n, slot) = value;
                cp::sigY(n, slot) = esd;
                cp::X(n, slot) = v;
                cp::data_file(slot).name = std::string(trim_left(name)).substr(0, 64);
            }
        }
    }
    cp::success_flag = 1;
    for (int c = s + 1; c <= s + curves; ++c) {
        cp::nombre_de_points(c) = n;
        // No curve is shown until it is ticked in the dialog that follows.
        cp::trace_pattern(c) = false;
        cp::sigma(c) = c != s + 2 && c != s + 3;
        cp::pattern(c).style = 0;
    }
    cp::x_space = 0;
    cp::error_bars_on = true;
    seq_file_count = n;
    dialog_box_select_files_seq(curves);
    // After a cancel the dialog has already set the curve count to 0.
    if (!seq_dialog_ok)
        return;
    if (n > 1 && !x_is_file_order) {
        float lo = 1e30f, hi = -1e30f;
        for (int c = s + 1; c <= s + curves; ++c)
            for (int j = 1; j <= n; ++j) {
                lo = std::min(lo, cp::X(j, c));
                hi = std::max(hi, cp::X(j, c));
            }
        // Equal values, or none above 1.0E-4, cannot serve as an axis. Without PARVAL lines all X
        // are 0 and end up here.
        if (hi - lo < 1.0E-4f || hi < 1.0E-4f) {
            x_is_file_order = true;
            cp::x_legend_text = cp::legend_file_order;
            curvista_seam::message_box(
                " >> Unknown or erroneous external parameter values :  File order will be used !",
                Message);
        }
    }
    if (x_is_file_order)
        for (int c = s + 1; c <= s + curves; ++c)
            for (int j = 1; j <= n; ++j)
                cp::X(j, c) = static_cast<float>(file_numbers[static_cast<std::size_t>(j - 1)]);
    int plotted = 0;
    for (int c = s + 1; c <= s + curves; ++c)
        plotted += cp::trace_pattern(c) ? 1 : 0;
    // With no box ticked nothing is drawn and the curve count stays as it was.
    if (plotted > 0) {
        curvista_seam::update_menus();
        cp::title_text.clear();
        static const std::array<std::string_view, 6> diffraction{
            "2 Theta (deg.)", "t.o.f. (microsec.)", "Energy (Kev)", "sinTheta / lambda (\xC5-1)",
            "F2obs",          "reflection number"};
        const std::string legend = text(cp::x_legend_text);
        // An axis title left from a diffraction pattern would be wrong for this plot, so a legend
        // equal to one of these is replaced.
        if (trim(legend).empty() ||
            std::find(diffraction.begin(), diffraction.end(), legend) != diffraction.end())
            cp::x_legend_text = "PARVAL";
        // Counts the unticked curves too; they keep their slots and are hidden by trace_pattern.
        cp::NPAT = s + curves;
        cp::nb_data_files = cp::NPAT;
        plot_new_curves(0);
        curvista_seam::update_menus();
    }
}

void dialog_box_select_files_seq(int curves) {
    using curvista_seam::Item_Kind;
    const int s = cp::NPAT;
    // Sized once, before the items take addresses into it; growing it later would leave those
    // pointers dangling.
    std::vector<int> on(static_cast<std::size_t>(curves));
    std::vector<curvista_seam::Dialog_Item> items;
    for (int k = 1; k <= curves; ++k) {
        on[static_cast<std::size_t>(k - 1)] = cp::trace_pattern(s + k) ? 1 : 0;
        items.push_back({Item_Kind::Check_Box,
                         rt::write_fmt("(i3)", {k}) + "- " + text(cp::data_file(s + k).name),
                         nullptr, &on[static_cast<std::size_t>(k - 1)], k, 100});
    }
    int mode = x_is_file_order ? 1 : 2;
    std::string legend = text(cp::x_legend_text);
    items.push_back({Item_Kind::Radio, " File order", nullptr, &mode, 1});
    items.push_back({Item_Kind::Radio, " External parameter", nullptr, &mode, 2});
    items.push_back({Item_Kind::Text, "X legend: "});
    items.push_back({Item_Kind::Edit, "", &legend, nullptr, curves + 4, 80});
    items.push_back({Item_Kind::Ok, ""});
    items.push_back({Item_Kind::Cancel, ""});
    std::string name, folder;
    macros::get_name_directory(text(cp::seq_file_name), name, folder);
    // The boxes fill columns of 20; the dialog is as wide as its columns.
    seq_dialog_width = 100 * ((curves + 19) / 20) + 50;
    seq_dialog_ok = false;
    if (curvista_seam::dialog_box(items, "SEQ file: " + name) != curvista_seam::Dialog_Ok) {
        // A cancel drops the curves that were there before as well, not just the new ones.
        cp::NPAT = 0;
        cp::nb_data_files = 0;
        return;
    }
    int plotted = 0;
    for (int k = 1; k <= curves; ++k) {
        cp::trace_pattern(s + k) = on[static_cast<std::size_t>(k - 1)] != 0;
        if (!cp::trace_pattern(s + k))
            continue;
        // The first ticked curve becomes the selected one and lends its name to the Y axis; a
        // second one clears that legend, since one name no longer fits.
        if (++plotted == 1) {
            cp::selected_pattern = s + k;
            cp::y_legend_text = text(cp::data_file(s + k).name);
        } else {
            cp::y_legend_text.clear();
        }
    }
    x_is_file_order = mode == 1;
    cp::x_legend_text = std::string(trim(legend));
    if (cp::x_legend_text.empty())
        cp::x_legend_text = x_is_file_order ? "File order" : "External parameter";
    seq_dialog_ok = true;
}

// ---- The file choice and the commands --------------------------------------------------------

void select_ksseq_file(std::string_view kind, const std::function<void()> &chosen_hook) {
    curvista_seam::File_Filter filter;
    // Points at the shared name for the kind, so the store below is the same for all four; an
    // unknown kind leaves before a dialog opens.
    std::string *name = nullptr;
    if (kind == "seq") {
        filter = {"SEQ files (Sequential Kestrand output)", "*.SEQ"};
        name = &cp::seq_file_name;
    } else if (kind == "hkl") {
        filter = {"Sequential Kestrand HKL files", "*_ksseq.hkl"};
        name = &seq_hkl_file;
    } else if (kind == "dis") {
        filter = {"Sequential Kestrand .dis files", "*_seq.dis"};
        name = &seq_dis_file;
    } else if (kind == "mic") {
        filter = {"Sequential Kestrand .mic files", "*_seq.mic"};
        name = &seq_mic_file;
    } else {
        return;
    }
    std::string chosen;
    if (curvista_seam::open_file_name(chosen, "Select sequential " + std::string(kind) + " file",
                                      cp::working_directory, {&filter, 1}) == 0)
        return;
    // Runs only once a file has been chosen, so a cancel leaves the present plot alone. It comes
    // before the name and folder are stored because it may reset them.
    if (chosen_hook)
        chosen_hook();
    *name = text(chosen);
    std::string bare, folder;
    macros::get_name_directory(*name, bare, folder);
    cp::working_directory = folder;
    cp::success_flag = 1;
    if (kind == "seq") {
        // Set before the read, which carries the format across the rebuild of the arrays.
        cp::current_format = cp::format_seq;
        lecture_seq_file();
    } else if (kind == "hkl") {
        // "?" tells the caption that the phase is not known.
        lecture_ksseq_hkl_list("?");
    } else if (kind == "dis") {
        lecture_seq_dist("?");
    } else {
        lecture_seq_mic("?");
    }
    if (kind == "seq" && cp::success_flag == 0)
        seq_loaded = false;
}

// The result tells the caller whether the command was dealt with here.
bool sequential_plot_command(int id) {
    auto log = [](std::string_view line) {
        if (cp::write_log)
            curvista_log::write_log_file(line);
    };
    switch (id) {
    case Plot_Seq_Command:
        log("> Display refined parameters after Kestrand sequential mode");
        select_ksseq_file(
            "seq",
            seq_loaded ? std::function<void()>{} : [] { curvista_seam::reinitialisation(); });
        return true;
    case Plot_Seq_Hkl_Command:
        log("> Display hkl features from sequential refinement with Kestrand");
        select_ksseq_file("hkl");
        return true;
    case Plot_Seq_Dis_Command:
        log("> Display interatomic distances from sequential refinement with Kestrand");
        select_ksseq_file("dis");
        return true;
    case Plot_Seq_Mic_Command:
        log("> Display microstructural parameters from sequential refinement with Kestrand");
        select_ksseq_file("mic");
        return true;
    case Hkl_Previous:
    case Hkl_Next:
        // Without an HKL or MIC plot on screen the command is left to others by returning false.
        if (seq_hkl_mode || seq_mic_mode) {
            plot_following_hkl(id == Hkl_Next ? 1 : -1);
            return true;
        }
        return false;
    case Dist_Previous:
    case Dist_Next:
        // The log's blanks before "from" (four, five) are as users' logs have always had them.
        log(id == Dist_Previous ? "> Display evolution of previous interatomic distance coming    "
                                  "from sequential Kestrand refinements"
                                : "> Display evolution of next interatomic distance coming     "
                                  "from sequential Kestrand refinements");
        // The distance commands are logged and count as handled even when no distance plot is
        // shown.
        if (seq_dis_mode)
            plot_next_dist(id == Dist_Next ? 1 : -1);
        return true;
    default:
        return false;
    }
}

} // namespace curvista_programs
