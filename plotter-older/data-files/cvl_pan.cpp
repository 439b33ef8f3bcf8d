// PANalytical and Philips scans: .UDF, .JCP, .CSV, .XRDML and the older Philips scan file.
#include "plotter-older/data-files/cvl_pan.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr int Unit = 1;
constexpr std::size_t Xrdml_Line_Length = 256000;

std::string file_name() {
    return std::string(trim(cp::data_file_name));
}

bool starts(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

std::string_view from(std::string_view line, std::size_t column) {
    return column - 1 < line.size() ? line.substr(column - 1) : std::string_view();
}

void erroneous_format() {
    cp::success_flag = 0;
    detail::message("! Erroneous format !", "Curvista message: " + file_name());
    detail::log_line("! Erroneous format !");
}

// A header line of at most 132 characters; false (the common failure shown) at its end or
// on an error.
bool header_line(std::string &line) {
    cp::ios = rt::read_record(Unit, line);
    if (cp::ios != 0) {
        erroneous_format();
        return false;
    }
    if (line.size() > 132)
        line.resize(132);
    return true;
}

// A free value of the field: an empty field keeps it; false with the message on a bad one.
template <class T> bool value(std::string_view field, T &v, std::string_view message) {
    cp::ios = rt::read_list(field, {v});
    macros::gestion_des_erreurs(file_name(), message);
    return cp::success_flag != 0;
}

// Counts read beyond the store: the store's count and the message.
int clamped(int n) {
    if (n <= cp::Max_Points)
        return n;
    increase_maxpoints(n);
    return cp::Max_Points;
}

// Each reader writes its sigmas into column 1, unless every pattern has its own column.
int sigma_column(int p) {
    return cp::sigma_arrays && cp::sigY.extent2() >= p ? p : 1;
}

void constant_step_with_sigma(int n, int p) {
    const int s = sigma_column(p);
    for (int i = 1; i <= n; ++i) {
        cp::X(i, p) = scan_start + static_cast<float>(i - 1) * scan_step;
        cp::sigY(i, s) = detail::derived_sigma(cp::Y(i, p));
    }
}

// The text between the first "open" of the line (its end with after_open) and "close".
std::string between(std::string_view line, std::string_view open, std::string_view close,
                    bool after_open) {
    std::size_t a = line.find(open);
    if (a == std::string_view::npos)
        return {};
    a += after_open ? open.size() : 1;
    const std::size_t b = line.find(close, a);
    return std::string(
        line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
}

// The counts of a UDF block closed by "/": eight a record before the closing one, and the
// fields of 8 columns and a separator before the "/" on it.
int udf_block_values(const std::vector<std::string> &records) {
    const std::string &last = records.back();
    const std::size_t end =
        last.substr(0, last.find('/')).find_last_not_of(" \t\r,") + 1; // npos + 1 is 0
    return 8 * static_cast<int>(records.size() - 1) + static_cast<int>((end + 8) / 9);
}

// Whether n points from first in steps of step end within a step of last (to a hundredth of
// a step, for the rounding of the header's figures).
bool udf_count_fits_range(float first, float last, float step, int n) {
    const double steps = (static_cast<double>(last) - first) / step;
    return n > 0 && std::fabs(static_cast<double>(n - 1) - steps) < 0.99;
}

} // namespace

int dialog_box_cps(std::string_view title) {
    if (dialog_hooks.cps)
        return dialog_hooks.cps(title);
    int choice = cp::data_cps ? 2 : 1;
    std::vector<seam::Dialog_Item> items(4);
    items[0].kind = items[1].kind = seam::Item_Kind::Radio;
    items[0].text = "Countings";
    items[1].text = "Counts per second";
    items[0].value = items[1].value = &choice;
    items[0].id = 1;
    items[1].id = 2;
    items[2].kind = seam::Item_Kind::Ok;
    items[2].text = "OK";
    items[3].kind = seam::Item_Kind::Cancel;
    items[3].text = "Cancel";
    if (seam::dialog_box(items, title) != seam::Dialog_Ok) {
        cp::dialog_ok = false;
        return 0;
    }
    cp::dialog_ok = true;
    cp::data_cps = choice == 2;
    return 1;
}

void data_panalytical_udf() {
    const int p = cp::NPAT;
    bool monochromator = false;
    std::string line;
    for (;;) {
        if (!header_line(line))
            return;
        const std::string_view l = line;
        // The value runs to the line's end less its ",/".
        const auto field = [&](std::size_t column) {
            std::string_view f = from(l, column);
            return f.substr(0, f.size() >= 2 ? f.size() - 2 : 0);
        };
        if (starts(l, "SampleIdent,")) {
            cp::title_text = std::string(trim(field(13)));
        } else if (starts(l, "DiffrType,")) {
            std::string name;
            if (!value(field(11), name, "Error reading the \"DiffrType\" value"))
                return;
            cp::diffractometer(p) = name.substr(0, 64);
        } else if (starts(l, "LabdaAlpha1,")) {
            if (!value(field(13), cp::wave[0], "Error reading the \"LabdaAlpha1\" value"))
                return;
            cp::longueur_d_onde(p) = cp::wave[0];
        } else if (starts(l, "LabdaAlpha2,")) {
            if (!value(field(13), cp::wave[1], "Error reading the \"LabdaAlpha2\" value"))
                return;
        } else if (starts(l, "RatioAlpha21,")) {
            if (!value(field(14), cp::wave[2], "Error reading the \"RatioAlpha21\" value"))
                return;
        } else if (starts(l, "MonochromatorUsed,")) {
            std::string used;
            if (!value(field(19), used, "Error reading the \"MonochromatorUsed\" value"))
                return;
            monochromator = used.substr(0, 16).rfind("YES", 0) == 0;
        } else if (starts(l, "DataAngleRange,")) {
            const std::string_view f = field(16);
            const std::size_t comma = f.find(',');
            if (comma == std::string_view::npos) {
                cp::success_flag = 0;
                return;
            }
            if (!value(f.substr(0, comma), scan_start, "Error reading the \"2Thmin\" value") ||
                !value(f.substr(comma + 1), scan_end, "Error reading the \"2Thmax\" value"))
                return;
        } else if (starts(l, "ScanStepSize,")) {
            if (!value(field(14), scan_step, "Error reading the \"ScanStepSize\" value"))
                return;
            // A step that gives no count of points (zero, or an infinite range) is no step.
            const double steps = (double(scan_end) - scan_start) / scan_step + 1.5;
            if (!(std::isfinite(steps) && steps >= 1)) {
                cp::ios = rt::IOSTAT_BAD_VALUE;
                macros::gestion_des_erreurs(file_name(),
                                            "Error reading the \"ScanStepSize\" value");
                return;
            }
            cp::nombre_de_points(p) = clamped(static_cast<int>(std::min(steps, 2.0e9)));
        } else if (starts(l, "RawScan")) {
            break;
        }
    }
    // The block's records up to the one that closes it with "/" (or the end of the file). A
    // line of blanks holds no counts: it is passed over, not read as zeros that push the
    // counts after it past the scan's end.
    std::vector<std::string> records;
    bool ended = false;
    const auto read_records = [&](auto more) {
        while (more() && !(ended = rt::read_record(Unit, line) != 0))
            if (line.find_first_not_of(" \t") != std::string::npos)
                records.push_back(line);
    };
    const auto closed = [&] {
        return !records.empty() && records.back().find('/') != std::string::npos;
    };
    read_records([&] { return !closed(); });
    // The counts of a closed block are the points, each at its step from the start, where its
    // last lies within a step of the range's end: a range whose end is off the grid of steps
    // gives a count one off either way. A block a whole step short is a scan cut short.
    if (closed()) {
        const int counted = udf_block_values(records);
        if (counted != cp::nombre_de_points(p) &&
            udf_count_fits_range(scan_start, scan_end, scan_step, counted))
            cp::nombre_de_points(p) = clamped(counted);
    }
    const int n = cp::nombre_de_points(p);
    // Records of eight past a "/" that closed the block too early for its range.
    read_records([&] { return !ended && records.size() < static_cast<std::size_t>((n + 7) / 8); });
    float v[8];
    int i = 0;
    std::size_t next = 0;
    // A data line that is missing or does not read (a file cut short, a count lost) refuses
    // the file: its points were taken for zeros.
    const auto data_line = [&](std::string_view fmt, std::size_t count) {
        std::fill(v, v + 8, 0.0f);
        if (next < records.size() &&
            rt::read_fmt(records[next++], fmt, {std::span<float>(v, count)}) == 0)
            return true;
        erroneous_format();
        return false;
    };
    for (int k = 0; k < n / 8; ++k) {
        if (!data_line("(7(F8.0,1X),F8.0)", 8))
            return;
        for (int j = 0; j < 8; ++j)
            cp::Y(++i, p) = v[j];
    }
    if (const int r = n % 8; r != 0) {
        if (!data_line("(" + detail::int_text(r) + "(F8.0,1x))", static_cast<std::size_t>(r)))
            return;
        for (int j = 0; j < r; ++j)
            cp::Y(++i, p) = v[j];
    }
    cp::success_flag = 1;
    constant_step_with_sigma(n, p);
    cp::longueur_d_onde(p) = cp::wave[0];
    if (monochromator) {
        cp::wave[1] = cp::wave[0];
        cp::wave[2] = 1.0f;
    }
}

void data_panalytical_jcp() {
    const int p = cp::NPAT;
    std::string line;
    for (;;) {
        if (!header_line(line))
            return;
        const std::string_view l = line;
        if (starts(l, "## TITLE=")) {
            cp::title_text = std::string(trim(from(l, 10)));
        } else if (starts(l, "##$WAVELENGTH ALPHA1=")) {
            if (!value(from(l, 22), cp::wave[0],
                       "Error reading the \"##$WAVELENGTH ALPHA1=\" line "))
                return;
            cp::longueur_d_onde(p) = cp::wave[0];
        } else if (starts(l, "##$WAVELENGTH ALPHA2=")) {
            if (!value(from(l, 22), cp::wave[1],
                       "Error reading the \"##$WAVELENGTH ALPHA2=\" line "))
                return;
        } else if (starts(l, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
            if (!value(from(l, 34), cp::wave[2],
                       "Error reading the \"##$INTENSITY RATIO ALPHA2/ALPHA1=\" line "))
                return;
        } else if (starts(l, "## FIRSTX=")) {
            if (!value(from(l, 11), scan_start, "Error reading the \"## FIRSTX=\" line "))
                return;
        } else if (starts(l, "## LASTX= ")) {
            if (!value(from(l, 11), scan_end, "Error reading the \"## LASTX=\" line "))
                return;
        } else if (starts(l, "## DELTAX=")) {
            if (!value(from(l, 11), scan_step, "Error reading the \"## DELTAX=\" line "))
                return;
        } else if (starts(l, "## NPOINTS=")) {
            int n = 0;
            if (!value(from(l, 12), n, "Error reading the \"## NPOINTS=\" line "))
                return;
            cp::nombre_de_points(p) = clamped(n);
        } else if (starts(l, "## XYDATA= X++<Y..Y>")) {
            const int n = cp::nombre_de_points(p);
            // Only each line's first x is the file's: the others follow from the step.
            for (int i = 1;; i += 5) {
                float x = 0.0f, y[5] = {0, 0, 0, 0, 0};
                cp::ios = rt::read_record(Unit, line);
                if (cp::ios != 0) {
                    erroneous_format();
                    return;
                }
                const std::string at_line =
                    " at line " +
                    detail::int_text(static_cast<int>(rt::unit_record(Unit).value_or(0)));
                cp::ios = rt::read_fmt(line, "(F9.3,1X,5F11.3)", {x, std::span<float>(y, 5)});
                macros::gestion_des_erreurs(file_name(), "Error reading the data" + at_line);
                if (cp::success_flag == 0)
                    return;
                // Blank fields read as zero: a point of the count the line does not give (its
                // angle or its intensity) refuses the file, not shown as a point of no counts.
                for (int k = 0; k < 5 && i + k <= n; ++k)
                    if (lkrn_text::blank_columns(line, 11 + 11 * static_cast<std::size_t>(k), 11) ||
                        lkrn_text::blank_columns(line, 1, 9)) {
                        cp::ios = rt::IOSTAT_BAD_VALUE;
                        macros::gestion_des_erreurs(
                            file_name(), "No value for point " + detail::int_text(i + k) + at_line);
                        return;
                    }
                for (int k = 0; k < 5 && i + k <= cp::Max_Points; ++k) {
                    cp::X(i + k, p) = x + static_cast<float>(k) * scan_step;
                    cp::Y(i + k, p) = y[k];
                }
                if (i + 5 > n)
                    break;
            }
            cp::success_flag = 1;
        } else if (starts(l, "## END=")) {
            const int n = cp::nombre_de_points(p), s = sigma_column(p);
            for (int i = 1; i <= n; ++i)
                cp::sigY(i, s) = detail::derived_sigma(cp::Y(i, p));
            return;
        }
    }
}

void data_panalytical_csv() {
    const int p = cp::NPAT;
    std::string line;
    for (;;) {
        if (!header_line(line))
            return;
        const std::string_view l = line;
        if (starts(l, "Title 1")) {
            cp::title_text = std::string(trim(from(l, 9)));
        } else if (starts(l, "K-Alpha1 wavelength")) {
            if (!value(from(l, 21), cp::wave[0], "Error reading the \"K-Alpha1 wavelength\" line "))
                return;
            cp::longueur_d_onde(p) = cp::wave[0];
        } else if (starts(l, "K-Alpha2 wavelength")) {
            if (!value(from(l, 21), cp::wave[1], "Error reading the \"K-Alpha2 wavelength\" line "))
                return;
        } else if (starts(l, "Ratio K-Alpha2/K-Alpha1")) {
            if (!value(from(l, 25), cp::wave[2],
                       "Error reading the \"Ratio K-Alpha2/K-Alpha1\" line "))
                return;
        } else if (starts(l, "Data angle range")) {
            cp::ios = rt::read_list(from(l, 18), {scan_start, scan_end});
            macros::gestion_des_erreurs(file_name(),
                                        "Error reading the \"Data angle range\" line ");
            if (!cp::success_flag)
                return;
        } else if (starts(l, "Scan step size")) {
            if (!value(from(l, 16), scan_step, "Error reading the \"Scan step size\" line "))
                return;
        } else if (starts(l, "No. of points")) {
            int n = 0;
            if (!value(from(l, 15), n, "Error reading the \"No. of points\" line "))
                return;
            cp::nombre_de_points(p) = clamped(n);
        } else if (starts(l, "[Scan points]")) {
            break;
        }
    }
    if (!header_line(line))
        return;
    const int n = cp::nombre_de_points(p), s = sigma_column(p);
    // The data end at the end of the file or at a line that does not read: a scan cut short
    // keeps the points it has, not a point (0, 0) for each line it lacks. A line of blanks, or
    // an empty row of commas alone, is passed over: the points after it are read.
    int m = 0;
    for (float x = 0.0f, y = 0.0f; m < n; ++m) {
        int ios = 0;
        while ((ios = rt::read_record(Unit, line)) == 0 &&
               line.find_first_not_of(" \t,") == std::string::npos) {
        }
        if (ios != 0 || rt::read_list(line, {x, y}) != 0)
            break;
        cp::X(m + 1, p) = x;
        cp::Y(m + 1, p) = y;
    }
    if (m == 0) {
        erroneous_format();
        return;
    }
    cp::nombre_de_points(p) = m;
    cp::success_flag = 1;
    for (int i = 1; i <= m; ++i)
        cp::sigY(i, s) = detail::derived_sigma(cp::Y(i, p));
}

namespace {

// The XRDML file line by line, whole and left-adjusted.
class Xrdml_Reader {
public:
    std::string line;

    // The next line; false at the end (ios < 0) or on an error (ios > 0, the message shown).
    bool next(std::string_view message) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios == 0)
            line = std::string(trim_left(line));
        if (cp::ios > 0)
            macros::gestion_des_erreurs(file_name(), message);
        return cp::ios == 0;
    }
    // Lines until one holds the tag.
    bool search(std::string_view tag, std::string_view message) {
        while (next(message))
            if (line.find(tag) != std::string::npos)
                return true;
        return false;
    }
};

float xrdml_number(const std::string &text, float kept) {
    float v = kept;
    rt::read_list(text, {v});
    return v;
}

} // namespace

void data_panalytical_xrdml(std::string_view mode) {
    const bool multi = mode.substr(0, 5) == "multi";
    const std::string kalpha1_message = " \"<kAlpha1\" string has not been found ";
    Xrdml_Reader r;
    float ka1 = cp::wave[0], ka2 = cp::wave[1], ratio = cp::wave[2];
    int p = cp::NPAT;

    const auto finish = [&] {
        cp::XRDML_line.free();
        cp::XRDML_intensities_line.free();
    };
    cp::XRDML_line.allocate(1, std::string());
    cp::XRDML_intensities_line.allocate(1, std::string());

    // The header, each search from the start of the file.
    r.search("<usedWavelength intended=", kalpha1_message);
    if (cp::ios > 0)
        return finish();
    struct Tag {
        const char *open, *close;
        float *target;
    };
    for (const Tag &t :
         {Tag{"<kAlpha1 unit=", "</kAlpha1>", &ka1}, Tag{"<kAlpha2 unit=", "</kAlpha2>", &ka2},
          Tag{"<ratioKAlpha2KAlpha1", "</ratioKAlpha2KAlpha1>", &ratio}}) {
        if (r.search(t.open, kalpha1_message))
            *t.target = xrdml_number(between(r.line, ">", t.close, false), *t.target);
        if (cp::ios > 0)
            return finish();
        rt::rewind_unit(Unit);
    }
    if (r.search("<entry>Diffractometer system=",
                 " \"Diffractometer system\" string has not been found ")) {
        std::string name;
        if (rt::read_list(between(r.line, "=", "</entry>", false), {name}) == 0)
            cp::diffractometer(p) = name.substr(0, 64);
    }
    cp::success_flag = 1;
    rt::rewind_unit(Unit);

    if (multi)
        cp::NPAT = 0;
    for (;;) {
        if (multi) {
            std::string peek;
            if (rt::read_record(Unit, peek) != 0)
                return finish();
            rt::backspace_unit(Unit);
            if (cp::NPAT + 1 > cp::Max_Patterns) {
                const std::string text =
                    "!! Max_Patterns = " + rt::write_fmt("(I3)", {cp::Max_Patterns}) +
                    " in Curvista.set !!";
                detail::message(text, "Curvista warning:");
                if (cp::write_log)
                    detail::log_line("WARNING: " + text);
                return finish();
            }
            p = ++cp::NPAT;
        }
        // A scan counted but never found is no pattern.
        const auto no_scan = [&] {
            if (multi)
                --cp::NPAT;
            finish();
        };
        const std::string start_message = " \"<startPosition>\" string has not been found ";
        bool found = false;
        while (r.next(start_message)) {
            if (r.line.substr(0, 18) == "</xrdMeasurements>")
                break;
            if (r.line.find("<startPosition>") != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (cp::ios < 0 && (!multi || cp::NPAT == 1)) {
                cp::ios = rt::IOSTAT_OPTION_CONFLICT;
                macros::gestion_des_erreurs(file_name(), start_message);
            }
            return no_scan();
        }
        scan_start =
            xrdml_number(between(r.line, "<startPosition>", "</startPosition>", true), scan_start);
        struct Step {
            const char *tag, *open, *close, *message;
            bool after_open;
            float *target;
        };
        for (const Step &s :
             {Step{"<endPosition>", "<endPosition>", "</endPosition>",
                   " \"<endPosition>\" string has not been found ", true, &scan_end},
              Step{"<commonCountingTime", ">", "</commonCountingTime>",
                   " \"<commonCountingTime\" string has not been found ", false,
                   &cp::Moniteur(p)}}) {
            if (!r.search(s.tag, s.message)) {
                if (cp::ios < 0) {
                    cp::ios = rt::IOSTAT_OPTION_CONFLICT;
                    macros::gestion_des_erreurs(file_name(), s.message);
                }
                return no_scan();
            }
            *s.target = xrdml_number(between(r.line, s.open, s.close, s.after_open), *s.target);
        }

        if (!cp::command_line_mode && !cp::command_file_mode && !cp::data_cps_given) {
            std::string shown, dir;
            macros::get_name_directory(file_name(), shown, dir);
            if (dialog_box_cps(shown + " :") == 0) {
                cp::success_flag = 0;
                return no_scan();
            }
        }
        if (cp::data_cps && cp::Moniteur(p) < 1.0E-6f) {
            detail::message(" \"commonCountingTime\" item not defined in the .XRDML file !",
                            "Curvista message: ");
            cp::success_flag = 0;
            rt::close_unit(Unit);
            return no_scan();
        }

        const std::string open = "<intensities unit=\"counts\">";
        const std::string counts_message =
            " \"<intensities unit=\"counts\">\" string has not been found ";
        if (!r.search(open, counts_message)) {
            if (cp::ios < 0) {
                cp::ios = rt::IOSTAT_OPTION_CONFLICT;
                macros::gestion_des_erreurs(file_name(), counts_message);
            }
            return no_scan();
        }
        std::string &counts = cp::XRDML_intensities_line(1);
        counts.clear();
        // A tab is XML white space, as a blank: the counts are counted and read alike.
        const auto append = [&](std::string_view piece) {
            counts = std::string(trim(counts)) + " " + rt::xml_blank_separated(piece);
            if (counts.size() > Xrdml_Line_Length)
                counts.resize(Xrdml_Line_Length);
        };
        std::size_t begin = r.line.find(open) + open.size();
        for (;;) {
            const std::size_t close = r.line.find("</intensities>", begin);
            if (close != std::string::npos) {
                append(std::string_view(r.line).substr(begin, close - begin));
                break;
            }
            const std::size_t bang = r.line.find('!', begin);
            if (bang == std::string::npos) {
                erroneous_format();
                return no_scan();
            }
            append(std::string_view(r.line).substr(begin, bang - begin));
            if (!r.next(counts_message)) {
                if (cp::ios < 0) {
                    cp::ios = rt::IOSTAT_OPTION_CONFLICT;
                    macros::gestion_des_erreurs(file_name(), counts_message);
                }
                return no_scan();
            }
            begin = 0;
        }

        int n = 0;
        macros::nombre_de_colonnes(counts, n);
        if (trim(counts).empty() || n < 2) {
            // One point has no step.
            erroneous_format();
            return no_scan();
        }
        scan_step = (scan_end - scan_start) / static_cast<float>(n - 1);
        const int kept = clamped(n);
        cp::nombre_de_points(p) = kept;
        cp::step_size(p) = scan_step;
        cp::Xmin(p) = scan_start;
        cp::Xmax(p) = scan_end;
        std::vector<float> y(static_cast<std::size_t>(n), 0.0f);
        rt::read_list(counts, {std::span<float>(y)});
        for (int i = 1; i <= kept; ++i)
            cp::Y(i, p) = y[static_cast<std::size_t>(i - 1)];
        cp::Ymin(p) = cp::Y(1, p);
        cp::Ymax(p) = cp::Y(kept, p);

        // "intended" names the line the instrument converts angles with (K-Alpha 1 in files of
        // the K-alpha doublet, as Empyrean's); the radiation is the one the file lists, so its
        // K-alpha2 and ratio are kept.
        ka1 = ka1 > 0.0f ? ka1 : cp::wave[0];
        cp::longueur_d_onde(p) = cp::wave[0] = ka1;
        cp::wave[1] = ka2;
        cp::wave[2] = ratio;

        cp::success_flag = 1;
        const int s = sigma_column(p);
        const float t = cp::Moniteur(p);
        for (int i = 1; i <= kept; ++i) {
            cp::X(i, p) = scan_start + static_cast<float>(i - 1) * scan_step;
            const float c = std::sqrt(std::fabs(cp::Y(i, p)));
            if (cp::data_cps) {
                // The sigma of C/t is sqrt(C)/t.
                cp::Y(i, p) /= t;
                cp::sigY(i, s) = c / t;
            } else {
                cp::sigY(i, s) = c;
            }
            if (!(cp::sigY(i, s) > 1.0E-5f) && !std::isnan(cp::sigY(i, s)))
                cp::sigY(i, s) = 1.0f;
        }
        if (!multi)
            return finish();
    }
}

void data_old_philips() {
    int p = cp::NPAT, k = 1;
    const auto next_value = [&](auto &v) {
        std::string line;
        return rt::read_record(Unit, line) == 0 && rt::read_list(line, {v}) == 0;
    };
    for (;;) {
        int m = 0;
        if (!next_value(m) || !next_value(k))
            break;
        const int n = m + 1;
        p += k - 1;
        // Blocks beyond the store are not read.
        if (p < 1 || p > cp::Max_Patterns) {
            p = std::min(std::max(p, 1), cp::Max_Patterns);
            break;
        }
        if (n > cp::Max_Points || n < 2) {
            increase_maxpoints(n);
            break;
        }
        cp::nombre_de_points(p) = n;
        float start = 0.0f, end = 0.0f;
        if (!next_value(cp::Moniteur(p)) || !next_value(start) || !next_value(end))
            break;
        scan_start = 0.1f * start;
        scan_end = 0.1f * end;
        const float step = (scan_end - scan_start) / (static_cast<float>(n) - 1.5f);
        scan_step = step;
        const int s = sigma_column(p);
        bool complete = true;
        for (int i = 1; i <= n; ++i) {
            cp::X(i, p) = scan_start + static_cast<float>(i - 1) * step;
            if (!next_value(cp::Y(i, p))) {
                complete = false;
                break;
            }
            cp::sigY(i, s) = detail::derived_sigma(cp::Y(i, p));
        }
        if (!complete)
            break;
    }
    if (k != 1)
        several_patterns_read = true;
    cp::NPAT = p;
}

} // namespace curvista_data_files
