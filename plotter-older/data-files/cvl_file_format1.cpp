// The free-format reader of formats 1 (X,Y data) and 16 (DIFFAX .spc): the header
// conventions, then the layout that the numbers of the first data line give.
#include "plotter-older/data-files/cvl_file_format1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Loads x, y and sometimes sigma from free-format text on unit 1 into the pattern store.
// lecture_fichier_format1 recognises the header by its first lines and the file extension, places
// the unit at the data, and lets the count of numbers on the first data line choose the layout.
// That line is already consumed, so it is handed on to the column readers. The layouts report
// through cp::ios, cp::success_flag and the point count of the slot, and the column layouts are
// followed by a check that the x values suit the kind of data already held.
constexpr int Unit = 1;
constexpr float Same_X = 1.0E-6f;

void untab(std::string &line) {
    std::replace(line.begin(), line.end(), '\t', ' ');
}

bool starts_with(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

// A read that failed: the error handler's box with the step's message. An early end of
// the file counts as an error here, since the reader expected the line.
void fail_read(std::string_view name, std::string_view message) {
    // Zero is changed as well as a negative status: a failed column count arrives here through
    // success_flag, with cp::ios still 0 from the last good read.
    if (cp::ios <= 0)
        cp::ios = rt::IOSTAT_OPTION_CONFLICT;
    macros::gestion_des_erreurs(name, message);
}

// 0 with the next line (tabs as blanks), < 0 at the end of the file, > 0 after the error box.
int next_line(std::string &line, std::string_view name, std::string_view message) {
    // A positive status has already been shown to the user when this returns; the end of the file
    // has not, and is left to the caller, since it is often the normal end of the data.
    cp::ios = rt::read_record(Unit, line);
    if (cp::ios > 0) {
        macros::gestion_des_erreurs(name, message);
        return cp::ios;
    }
    if (cp::ios == 0)
        untab(line);
    return cp::ios;
}

// The difference is absolute. From 16 upwards neighbouring floats lie further apart than the
// tolerance, so there only identical values match.
bool same_x(float a, float b) {
    return std::fabs(a - b) < Same_X;
}

// Called with the IGOR line already read. Two more header lines are passed, then pairs are taken
// until a line starting with END or the end of the file.
void igor_layout(std::string_view name, int slot) {
    std::string line;
    for (int i = 0; i < 2; ++i) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios != 0) {
            fail_read(name, "");
            return;
        }
    }
    int n = 0;
    float x = 0, y = 0;
    for (;;) {
        const int st = next_line(line, name, "Error reading X and Y data");
        if (st > 0)
            return;
        if (st < 0 || starts_with(trim_left(line), "END"))
            break;
        // Tested once another data line is in hand, so a file that exactly fills the store is
        // still accepted.
        if (n == cp::Max_Points) {
            cp::nombre_de_points(slot) = n;
            increase_maxpoints(n);
            return;
        }
        cp::ios = rt::read_list(line, {x, y});
        if (cp::ios != 0) {
            cp::nombre_de_points(slot) = n;
            fail_read(name, "Error reading X and Y data");
            return;
        }
        // Of consecutive points with the same x, the first is kept and the later ones are dropped.
        if (n > 0 && same_x(x, cp::X(n, slot)))
            continue;
        ++n;
        cp::X(n, slot) = x;
        cp::Y(n, slot) = y;
        cp::sigY(n, 1) = detail::derived_sigma(y);
    }
    cp::nombre_de_points(slot) = n;
    if (n == 0)
        detail::no_data(name);
}

// The .chi layout: three header lines, the number of points, then X and Y a line.
void chi_layout(std::string_view name, int slot) {
    std::string line;
    // The caller has consumed one header line before choosing this layout, so two remain before
    // the line with the count.
    for (int i = 0; i < 2; ++i)
        if (next_line(line, name, "! Error reading header line !") != 0) {
            fail_read(name, "! Error reading header line !");
            return;
        }
    int n = 0;
    cp::ios = next_line(line, name, " ! Error reading the number of points (line 4) !");
    if (cp::ios == 0)
        cp::ios = rt::read_list(line, {n});
    if (cp::ios != 0) {
        fail_read(name, " ! Error reading the number of points (line 4) !");
        return;
    }
    // Checked before any point is stored, since the loop below trusts n as its bound.
    if (n > cp::Max_Points) {
        cp::nombre_de_points(slot) = cp::Max_Points;
        increase_maxpoints(n);
        return;
    }
    if (n <= 0) {
        detail::no_data(name);
        return;
    }
    float x = 0, y = 0;
    for (int i = 1; i <= n; ++i) {
        cp::ios = next_line(line, name, "Error reading X and Y data");
        if (cp::ios == 0)
            cp::ios = rt::read_list(line, {x, y});
        if (cp::ios != 0) {
            cp::nombre_de_points(slot) = i - 1;
            fail_read(name, "Error reading X and Y data");
            return;
        }
        // Unlike the other layouts, which pass over a repeated x, this one stops the load here
        // with the points before it counted and success_flag cleared.
        if (i > 1 && same_x(x, cp::X(i - 1, slot))) {
            detail::message("!! Continuous points have same X = " + rt::write_fmt("(F12.5)", {x}) +
                                " values !!",
                            "Curvista message:");
            cp::nombre_de_points(slot) = i - 1;
            cp::success_flag = 0;
            return;
        }
        cp::X(i, slot) = x;
        cp::Y(i, slot) = y;
        cp::sigY(i, 1) = detail::derived_sigma(y);
    }
    cp::nombre_de_points(slot) = n;
}

// Reading of the one-, two- and three-number layouts; the first data line is in line.
void column_layout(std::string_view name, int slot, int nb_columns, std::string &line) {
    // In format 16 the third number is read but not used as a sigma; sigmas are derived from y
    // instead.
    const bool spc = cp::current_format == 16;
    const char *first_message = nb_columns == 1   ? "Error reading X and Y data"
                                : nb_columns == 2 ? "Error reading X and Y data"
                                : spc             ? "Error reading .spc DIFFAX data"
                                                  : "Error reading X, Y and sigmas data";
    const char *message = nb_columns == 1   ? "Error reading Y data"
                          : nb_columns == 2 ? "Error reading X and Y data"
                                            : "Error reading X, Y and sigmas data";
    int n = 0;
    float x = 0, y = 0, s = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            const int st = next_line(line, name, message);
            if (st > 0) {
                cp::nombre_de_points(slot) = n;
                return;
            }
            if (st < 0)
                break;
        }
        // A blank line is passed over in a single column of intensities, but ends the data when
        // there are two or three columns.
        if (trim(line).empty()) {
            if (nb_columns == 1)
                continue;
            break;
        }
        if (nb_columns == 1) {
            cp::ios = rt::read_list(line, {y});
            // A single column has no x, so the point number stands in: intensities 5 and 7 get x =
            // 1 and 2.
            x = static_cast<float>(n + 1);
        } else if (nb_columns == 2) {
            cp::ios = rt::read_list(line, {x, y});
        } else {
            cp::ios = rt::read_list(line, {x, y, s});
        }
        if (cp::ios < 0)
            break; // fewer numbers than the layout's
        if (cp::ios > 0) {
            cp::nombre_de_points(slot) = n;
            macros::gestion_des_erreurs(name, first ? first_message : message);
            return;
        }
        // A single column is left out of this test because its x is a counter and cannot repeat.
        if (nb_columns > 1 && n > 0 && same_x(x, cp::X(n, slot)))
            continue;
        ++n;
        cp::X(n, slot) = x;
        cp::Y(n, slot) = y;
        cp::sigY(n, 1) = nb_columns == 3 && !spc ? detail::read_sigma(s) : detail::derived_sigma(y);
        // Checked straight after storing, so the next pass never writes beyond the last row.
        if (n == cp::Max_Points) {
            cp::nombre_de_points(slot) = n;
            increase_maxpoints(n + 1);
            return;
        }
    }
    cp::nombre_de_points(slot) = n;
    if (nb_columns == 2 || (nb_columns == 3 && !spc))
        cp::KS_format(slot) = 10;
    // Marks the slot only when the sigmas came from the file, which is the same condition that
    // chose read_sigma above.
    if (nb_columns == 3 && !spc)
        cp::raw_sigma(slot) = true;
}

// X and m columns of Y, which become patterns 1 to m.
void multi_column_layout(std::string_view name, int nb_numbers, std::string &line) {
    // x_space_test looks at this later: the several patterns of one such file must not be taken
    // for patterns of different kinds.
    is_multi_column_file = true;
    // One number of each line is x, so five numbers make four patterns. Columns beyond
    // Max_Patterns are not read, because the target holds only m + 1 values.
    const int m = std::min(nb_numbers - 1, cp::Max_Patterns);
    std::vector<float> values(static_cast<std::size_t>(m) + 1);
    const rt::In targets[] = {rt::In(std::span<float>(values))};
    int n = 0;
    // Every way out of the reading loop must pass through here, errors included: it makes m the
    // current pattern, gives all patterns the same count and copies the x values, which the loop
    // stores in column 1 alone.
    const auto finish = [&] {
        cp::NPAT = m;
        for (int k = 1; k <= m; ++k) {
            cp::nombre_de_points(k) = n;
            if (k > 1)
                std::copy_n(cp::X.column(1).begin(), n, cp::X.column(k).begin());
        }
    };
    for (bool first = true;; first = false) {
        if (!first) {
            const int st = next_line(line, name, "Error reading X and Y data");
            if (st > 0) {
                finish();
                return;
            }
            if (st < 0)
                break;
        }
        cp::ios = rt::read_list(line, targets);
        if (cp::ios < 0)
            break;
        if (cp::ios > 0) {
            finish();
            macros::gestion_des_erreurs(name, "Error reading X and Y data");
            return;
        }
        if (n > 0 && same_x(values[0], cp::X(n, 1)))
            continue;
        ++n;
        cp::X(n, 1) = values[0];
        for (int k = 1; k <= m; ++k)
            cp::Y(n, k) = values[static_cast<std::size_t>(k)];
        // One sigma is kept per point, derived from the first column of intensities.
        cp::sigY(n, 1) = detail::derived_sigma(values[1]);
        if (n == cp::Max_Points) {
            // The counts are set before the store is asked to grow, while n and m still describe
            // what was read.
            finish();
            increase_maxpoints(n + 1);
            return;
        }
    }
    finish();
}

// Judges the whole pattern by its first x: above 180 it cannot be an angle and is taken as time of
// flight. A first x of 5000 in a lone pattern switches the program to time of flight, but is
// refused when other patterns are held as another kind. A first x of 180 or less is refused while
// time of flight is set.
void x_space_test(std::string_view name, int slot) {
    const float x1 = cp::X(1, slot);
    bool refuse = false;
    if (x1 > 180.0f) {
        if (!is_multi_column_file && cp::NPAT > 1 && !cp::data_tof)
            refuse = true;
        else {
            cp::data_tof = true;
            cp::data_2theta = cp::data_energy = false;
        }
    } else if (cp::data_tof) {
        refuse = true;
    }
    if (!refuse)
        return;
    detail::message("! Constant wavelength data cannot be mixed with time of flight data !",
                    "Curvista message: " + std::string(trim(name)));
    detail::log_line(
        "! Problem: constant wavelength data cannot be mixed with time of flight data !");
    cp::success_flag = 0;
}

} // namespace

void lecture_fichier_format1() {
    const std::string name(trim(cp::data_file_name));
    const int slot = cp::NPAT;
    // A file that stops early must not show the points of an earlier one.
    cp::nombre_de_points(slot) = 0;
    // Set before the reads, because the tests of the flag further down take zero as a failure in
    // this file.
    cp::success_flag = 1;

    std::string ext;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        ext = macros::l_case(name.substr(dot));

    std::string line;
    if (next_line(line, name, "Error reading line 1") != 0) {
        if (cp::ios < 0)
            detail::no_data(name);
        return;
    }
    const std::string_view head = trim_left(line);
    // The second line is the title and four more lines follow, then any number of lines starting
    // with an exclamation mark.
    if (starts_with(head, "XYDATA")) {
        if (next_line(line, name, "Error reading \"XYDATA\" line") != 0) {
            fail_read(name, "Error reading \"XYDATA\" line");
            return;
        }
        cp::title_text = std::string(trim_right(line)).substr(0, 256);
        for (int i = 0; i < 4; ++i)
            if (next_line(line, name, "Error reading comment line") != 0) {
                if (cp::ios < 0)
                    detail::no_data(name);
                return;
            }
        int count = 0;
        while (next_line(line, name, "Error reading comment line") == 0 &&
               starts_with(trim_left(line), "!"))
            ++count;
        if (cp::ios > 0)
            return;
        // The counting loop has to read one line too many to find the end of the comments, so the
        // file is reopened past the header: three comment lines make nine to pass, and the tenth
        // is the first data line.
        if (!detail::reopen_past(Unit, name, 6 + count, "Error reading comment line"))
            return;
    } else if (starts_with(head, "GENERAL") && ext == ".int") {
        // Only the first of the two header lines has been read so far; reopening passes both.
        if (!detail::reopen_past(Unit, name, 2, "Error reading comment line"))
            return;
    } else if (starts_with(head, "IGOR") && ext == ".int") {
        igor_layout(name, slot);
        return;
    } else {
        const int st = next_line(line, name, "Error reading line 1");
        if (st > 0)
            return;
        // A second line of dashes ends a two-line header, and the unit already stands at the data.
        // Anything else, including a file of one line, is reopened from the top so that the
        // comment reader sees the first two lines again.
        if (st != 0 || !starts_with(line, "----------")) {
            if (!detail::open_read(Unit, name)) {
                fail_read(name, "Error reading comment line");
                return;
            }
            lecture_lignes_commentaires(Unit, name);
            if (!cp::success_flag)
                return;
        }
    }

    const int st = next_line(line, name, "Error reading X and Y data");
    if (st != 0) {
        // A file that ends with its header holds no data.
        if (st < 0)
            detail::no_data(name);
        return;
    }
    // Commas become blanks in a copy used only for counting, so 1.0,2.0,3.0 counts as three
    // numbers while the line handed to the layouts stays as read.
    std::string counted = line;
    std::replace(counted.begin(), counted.end(), ',', ' ');
    if (trim(counted).empty()) {
        detail::no_data(name);
        return;
    }
    int nb = 0;
    macros::nombre_de_colonnes(counted, nb);
    if (!cp::success_flag) {
        fail_read(name, "Error reading X and Y data");
        return;
    }
    // The extension decides before the number count does, as the line in hand still belongs to the
    // header in this layout.
    if (ext == ".chi") {
        chi_layout(name, slot);
        return;
    }
    if (nb <= 3)
        column_layout(name, slot, nb, line);
    else
        multi_column_layout(name, nb, line);
    if (!cp::success_flag)
        return;
    // Uses cp::NPAT rather than slot, because the multi-column layout moves it to the last pattern
    // it filled.
    if (cp::nombre_de_points(cp::NPAT) == 0) {
        detail::no_data(name);
        return;
    }
    x_space_test(name, cp::NPAT);
}

} // namespace curvista_data_files
