// Readers of observed PDF files and of numeric tables.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf_detail.h"
#include "tools/pairon/pdf_text.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
using detail::console;
using lkrn_text::trim;

namespace {

constexpr std::size_t Line_Buffer = 132;
constexpr std::size_t Table_Buffer = 100;

// The file on a free unit for reading, or -1 with a line that names it.
int open_old(const std::string &file) {
    int unit = -1;
    su::get_logunit(unit);
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (file.empty() || unit < 0 || rt::open_unit(unit, file, opt) != 0) {
        console(" => Unable to open the file: " + file);
        return -1;
    }
    return unit;
}

// The next record cut to the reader's buffer; its iostat.
int next_line(int unit, std::string &line, std::size_t buffer) {
    const int st = rt::read_record(unit, line);
    // Cuts but does not pad, so a line can come back empty; callers check for that before they
    // look at line[0].
    if (line.size() > buffer)
        line.resize(buffer);
    return st;
}

// Covers only the first npts values, since Gobs can be longer than that; npts must therefore be
// set before the call.
void observed_sums(PDF_Pattern &P) {
    const std::size_t n = static_cast<std::size_t>(std::max(P.npts, 0));
    const auto [lo, hi] = std::minmax_element(P.Gobs.begin(), P.Gobs.begin() + n);
    P.Gobs_Min = n ? *lo : 0.0f;
    P.Gobs_Max = n ? *hi : 0.0f;
    P.Sum_Abs_Gobs = 0.0f;
    for (std::size_t k = 0; k < n; ++k)
        P.Sum_Abs_Gobs += std::fabs(P.Gobs[k]);
}

void table_warning(std::string_view text) {
    console("");
    console("  " + std::string(text));
    console("");
}

void read_error_warning(int ios, const std::string &line, bool with_line) {
    table_warning("Warning: there is something wrong during reading of the file !!!");
    if (!with_line)
        return;
    table_warning(rt::write_fmt("(a,i3)", {"ios = ", ios}));
    table_warning("junk line: " + lkrn_text::fit(line, Table_Buffer));
}

} // namespace

// Finds the end of the header, reads the rows into work arrays sized from the line count, then
// copies those between r_lo and r_hi into P. The range is checked before P is touched, so on
// failure P stays as it was and ok is false.
void Read_Observed_PDF(PDF_Pattern &P, float r_lo, float r_hi, bool &ok) {
    ok = false;
    const std::string file(trim(P.Filename));
    int total = 0;
    su::number_lines(file, total);
    const int u = open_old(file);
    if (u < 0)
        return;
    std::string line;
    int i = 0, n = 0;
    bool four = false, marker = false;
    while (next_line(u, line, Line_Buffer) == 0) {
        ++i;
        if (line.find("start data") == std::string::npos)
            continue;
        marker = true;
        // The search starts at the second character, so the longer mark '##### start data' selects
        // four columns, while '#### start data' at the very start of the line means two.
        four = line.size() > 1 && line.find("#### start data", 1) != std::string::npos;
        n = four ? total - i - 6 : total - i - 4;
        break;
    }
    if (!marker) {
        console("");
        console("    Warning: There is no end in the header!!!");
        console("    Will try to read 2 colomns format from file beginning!!!");
        console("");
        // The search has run to the end of the file, so the unit must go back to the start before
        // data can be read; four is still false, which gives the two-column form.
        rt::rewind_unit(u);
        n = total;
    }
    const std::size_t cap = static_cast<std::size_t>(std::max(n, 0));
    std::vector<float> x(cap, 0.0f), y(cap, 0.0f), s(cap, 0.0f);
    int first = 1, last = 0;
    for (int k = 1;; ++k) {
        // Comment lines are skipped and not counted.
        int st = 0;
        while ((st = next_line(u, line, Line_Buffer)) == 0 && !line.empty() && line[0] == '#') {
        }
        // The limit has to be tested before x[j] is used, as row n + 1 lies past the arrays.
        if (st != 0 || k > n) {
            last = k - 1;
            break;
        }
        const std::size_t j = static_cast<std::size_t>(k - 1);
        // The third column is read only to reach the fourth, sigma, and is then dropped.
        float dr = 0.0f;
        const int rs =
            four ? rt::read_list(line, {x[j], y[j], dr, s[j]}) : rt::read_list(line, {x[j], y[j]});
        if (rs != 0) {
            last = k - 1;
            break;
        }
        // first and last are row numbers from 1, and R must rise down the file. For R = 0.5, 1.0,
        // 1.5, 2.0, 2.5 and a range of 1.0 to 2.0, row 1 moves first to 2 and row 5 sets last to
        // 4: three points, both limits included.
        if (x[j] < r_lo)
            first = k + 1;
        if (x[j] > r_hi) {
            last = k - 1;
            break;
        }
    }
    rt::close_unit(u);
    const int count = last - first + 1;
    if (count < 1) {
        console(" => No point of the file " + file + " lies in the range");
        return;
    }
    if (!four && cap > 0) {
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        const float ymin = *lo, ymax = *hi;
        // Two columns carry no errors, so sigma is 5 % of the height above the minimum plus 1 % of
        // the span. With y from -2 to 8 the lowest point gets 0.005 and the highest 0.505; without
        // the extra term the lowest would get zero.
        for (std::size_t k = 0; k < cap; ++k)
            s[k] = 0.05f * (y[k] - ymin + 0.01f * (ymax - ymin));
    }
    Allocate_PDF_Pattern(P, count);
    for (int k = 0; k < count; ++k) {
        const std::size_t from = static_cast<std::size_t>(first - 1 + k);
        P.R[static_cast<std::size_t>(k)] = x[from];
        P.Gobs[static_cast<std::size_t>(k)] = y[from];
        P.Sigma[static_cast<std::size_t>(k)] = s[from];
    }
    observed_sums(P);
    // The limits come from the points kept, not from r_lo and r_hi, and Rstep is the mean spacing:
    // 1.0 to 2.0 in three points gives 0.5.
    P.Rmin = P.R.front();
    P.Rmax = P.R[static_cast<std::size_t>(count - 1)];
    // One point has no spacing.
    P.Rstep = count > 1 ? (P.Rmax - P.Rmin) / static_cast<float>(count - 1) : 0.0f;
    ok = true;
}

void Read_Observed_PDF_Columns(PDF_Pattern &P, bool &ok) {
    ok = false;
    const std::string file(trim(P.Filename));
    if (!rt::file_exists(file)) {
        console(" => Unable to open the file: " + file);
        return;
    }
    int total = 0;
    su::number_lines(file, total);
    console(
        rt::write_fmt("(a,i6)", {" => Numer of lines read in the file '" + file + "' :", total}));
    Allocate_PDF_Pattern(P, total);
    const int u = open_old(file);
    if (u < 0)
        return;
    std::string line;
    int i = 0, st = 0;
    // Leaves the first data line in line and its number in i. If there is none, i is set to total
    // + 1 and the length test below turns the file down.
    for (;;) {
        st = next_line(u, line, Line_Buffer);
        if (st != 0)
            break;
        ++i;
        if (line.empty() || (line[0] != '!' && line[0] != '#'))
            break;
    }
    if (st != 0)
        i = total + 1;
    if (total - i < 30 || total < 1) {
        rt::close_unit(u);
        return;
    }
    std::size_t rows = 0;
    // The first data line decides the layout for the whole file. In both loops the size test comes
    // first, so that no element past the arrays is handed to read_list.
    const bool three = rt::read_list(line, {P.R[0], P.Gobs[0], P.Sigma[0]}) == 0;
    if (three) {
        rows = 1;
        while (rows < P.R.size() && next_line(u, line, Line_Buffer) == 0 &&
               rt::read_list(line, {P.R[rows], P.Gobs[rows], P.Sigma[rows]}) == 0)
            ++rows;
    } else {
        // The first data line again, as two columns.
        rt::backspace_unit(u);
        while (rows < P.R.size() && next_line(u, line, Line_Buffer) == 0 &&
               rt::read_list(line, {P.R[rows], P.Gobs[rows]}) == 0)
            ++rows;
    }
    rt::close_unit(u);
    P.npts = static_cast<int>(rows);
    observed_sums(P);
    if (!three) {
        // Needs the extremes from observed_sums. g0 lies 1 % of the span below the minimum, which
        // keeps the root's argument from going negative: for values from -2 to 8 it is -2.1, and
        // the lowest point gets 0.316.
        const float g0 = P.Gobs_Min - 0.01f * (P.Gobs_Max - P.Gobs_Min);
        for (std::size_t k = 0; k < rows; ++k)
            P.Sigma[k] = std::sqrt(P.Gobs[k] - g0);
    }
    ok = true;
}

// Goes through the lines to count them, goes back for the columns of the first data row, then goes
// back again for the values. If the file cannot be opened, table is empty, ok is false and dims is
// left alone.
void Read_Numeric_Table(std::string_view file, Dense_Matrix<float> &table,
                        std::optional<std::string_view> separator,
                        std::optional<std::string_view> comment, std::array<int, 2> &dims,
                        bool *ok) {
    table = Dense_Matrix<float>();
    if (ok)
        *ok = false;
    const char sep = separator && !separator->empty() ? (*separator)[0] : ' ';
    // The caller's character is added to this set and replaces none of it.
    std::string comments = "_;!#";
    if (comment && !comment->empty())
        comments.push_back((*comment)[0]);
    const std::string name(trim(file));
    const int u = open_old(name);
    if (u < 0)
        return;

    int lines = 0, blank = 0, header = 0, leading = 0, inner = 0;
    std::string line;
    for (;;) {
        line.clear();
        const int st = next_line(u, line, Table_Buffer);
        if (st == rt::IOSTAT_END)
            break;
        if (st != 0)
            read_error_warning(st, line, true);
        // With the blanks gone, an indented comment shows its mark at line[0].
        lkrn_pdf_text::Strip_All_Blanks(line);
        ++lines;
        const std::size_t len = lkrn_text::len_trim(line);
        if (len == 0)
            ++blank;
        else if (comments.find(line[0]) != std::string::npos ||
                 lkrn_pdf_text::Char_Is_Letter(line[0]))
            ++header;
        if (len == 0) {
            if (lines == blank + header)
                ++leading;
            if (blank + header < lines)
                ++inner;
        }
        if (lines > 10000)
            table_warning(rt::write_fmt(
                "(a,i5,a)", {"Warning: the file seems to have over ", 10000, " lines !!!"}));
    }
    const int rows = lines - header - (inner + leading);
    if (lines != blank + header + rows)
        table_warning("Warning: mismatch with the number of lines !!!");

    // Column positions of a squeezed line: the next column starts after the separator.
    auto next_column = [sep](std::string &l) {
        const std::size_t p = l.find(sep) + 1; // 0 when absent
        const std::size_t len = lkrn_text::len_trim(l);
        // A separator with nothing behind it opens no column, so padding does not count. With ','
        // the line '1.0,2.0,3.0' is cut twice and then refused, which gives three columns.
        if (p > 0 && p < len) {
            l.erase(0, p);
            return true;
        }
        return false;
    };
    auto skip_to_data = [&] {
        rt::rewind_unit(u);
        for (int k = 0; k < header + leading; ++k)
            next_line(u, line, Table_Buffer);
    };
    auto data_line = [&] {
        line.clear();
        const int st = next_line(u, line, Table_Buffer);
        if (st > 0)
            read_error_warning(st, line, false);
        line = lkrn_text::fit(line, Table_Buffer);
        lkrn_pdf_text::Squeeze_Blanks(line);
    };
    skip_to_data();
    data_line();
    int cols = 1;
    while (next_column(line))
        ++cols;
    dims = {rows, cols};
    table = Dense_Matrix<float>(static_cast<std::size_t>(std::max(rows, 0)),
                                static_cast<std::size_t>(cols), 0.0f);
    skip_to_data();
    for (int i = 0; i < rows; ++i) {
        data_line();
        for (int j = 0; j < cols; ++j) {
            float v = 0.0f;
            // A field that cannot be read keeps the 0.0 the table was filled with.
            if (rt::read_list(line, {v}) == 0)
                table(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = v;
            next_column(line);
        }
    }
    if (rows > 0) {
        console(" => Finished reading the file '" + name + "'");
        if (ok)
            *ok = true;
    } else {
        table_warning("Warning: didn''t read everything!!!");
    }
    rt::close_unit(u);
}

} // namespace lkrn_pdf
