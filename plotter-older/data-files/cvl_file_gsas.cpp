// GSAS powder data files: BANK records and their STD, ESD, ALT, FXYE or FXY blocks.
#include "plotter-older/data-files/cvl_file_gsas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

constexpr int Unit = 1;
constexpr const char *Title = "Curvista message: GSAS data";

void refuse(std::string_view text, std::string_view log) {
    detail::message(text, Title);
    detail::log_line(log);
    cp::success_flag = 0;
}

struct Bank {
    int ibank = 0, nchan = 0, nrec = 0;
    std::string bintyp;
    float bcoef[4] = {0, 0, 0, 0};
    std::string type = "STD";
};

Bank bank_record(std::string_view line) {
    Bank b;
    const std::string rest(line.substr(4, 124));
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < rest.size() && words.size() < 40) {
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        const std::size_t j = rest.find(' ', i);
        if (i < rest.size())
            words.push_back(rest.substr(i, j == std::string::npos ? std::string::npos : j - i));
        i = j == std::string::npos ? rest.size() : j;
    }
    const auto word = [&](std::size_t k) -> const std::string * {
        return k < words.size() ? &words[k] : nullptr;
    };
    if (const auto *w = word(0))
        rt::read_list(*w, {b.ibank});
    if (const auto *w = word(1))
        rt::read_list(*w, {b.nchan});
    if (const auto *w = word(2))
        rt::read_list(*w, {b.nrec});
    if (const auto *w = word(3))
        b.bintyp = macros::u_case(*w);
    for (int k = 0; k < 4; ++k)
        if (const auto *w = word(4 + static_cast<std::size_t>(k)))
            rt::read_list(*w, {b.bcoef[k]});
    if (const auto *w = word(8))
        b.type = macros::u_case(w->substr(0, 5));
    return b;
}

void block_error() {
    macros::gestion_des_erreurs(std::string(trim(cp::data_file_name)), "Error reading GSAS data");
    cp::success_flag = 0;
}

// Whether more data follow, past any lines of blanks (not the end of the file or the next
// BANK): a line of blanks inside a bank, with records after it, ended the bank there without a
// word. The unit is left where it was.
bool data_follows() {
    std::string rec;
    int read = 0;
    while (rt::read_record(Unit, rec) == 0) {
        ++read;
        if (!trim(rec).empty()) {
            for (; read > 0; --read)
                rt::backspace_unit(Unit);
            return rec.substr(0, 4) != "BANK";
        }
    }
    // Only blanks to the end of the file: nothing is left to read.
    return false;
}

// The fixed-column block of up to n points, `per` groups of `width` columns a record, into
// the arrays: a record that ends before its groups ends the bank, which keeps the points its
// records hold (the blank fields of a short last record read as zeros, points the file lacks).
// The points read, or -1 (the failure shown) for a block of fewer than two points (a point
// has no step), a group that does not read, or data after a short record (values lost in a
// line).
template <class... A>
int fixed_block(std::string_view fmt, int per, int width, int n, const A &...arrays) {
    int done = 0;
    std::string rec;
    std::vector<rt::In> items;
    while (done < n) {
        if (rt::read_record(Unit, rec) != 0)
            break;
        const auto w = static_cast<std::size_t>(width);
        const int in_record = static_cast<int>((lkrn_text::len_trim(rec) + w - 1) / w);
        const int k = std::min({per, n - done, in_record});
        if (k == 0 || rec.substr(0, 4) == "BANK") {
            rt::backspace_unit(Unit);
            break;
        }
        items.clear();
        for (int i = 0; i < k; ++i)
            (items.emplace_back(arrays[static_cast<std::size_t>(done + i)]), ...);
        cp::ios = rt::read_fmt(rec, fmt, std::span<const rt::In>(items));
        if (cp::ios != 0) {
            block_error();
            return -1;
        }
        done += k;
        if (k < std::min(per, n - done + k))
            break;
    }
    if (done < std::min(n, 2) || (done < n && data_follows())) {
        cp::ios = rt::IOSTAT_OPTION_CONFLICT;
        block_error();
        return -1;
    }
    return done;
}

// The records of an FXYE (x, y, sigma) or FXY (x, y) bank, one point a line, until n points
// are in, the file ends or the next BANK line comes (stepped back over): a bank cut short
// keeps the points it holds, as kstr reads it. A line of data after the n points, before the
// next BANK line, is a point the bank leaves out (11-BM writes one more than its NCHAN): past
// receives its line, or 0. The points read, or -1 (the failure shown) for a record that does
// not read or a bank of no point.
int listed_block(bool sigma, int n, std::span<float> x, std::span<float> y, std::span<float> s,
                 long &past) {
    past = 0;
    int done = 0;
    std::string rec;
    while (done < n) {
        if (rt::read_record(Unit, rec) != 0)
            break;
        if (rec.substr(0, 4) == "BANK") {
            rt::backspace_unit(Unit);
            break;
        }
        // The next bank's "#" heading, after a bank cut short.
        if (rec.substr(0, 1) == "#")
            continue;
        const auto i = static_cast<std::size_t>(done);
        cp::ios = sigma ? rt::read_list(rec, {x[i], y[i], s[i]}) : rt::read_list(rec, {x[i], y[i]});
        if (cp::ios != 0) {
            if (cp::ios < 0)
                cp::ios = rt::IOSTAT_OPTION_CONFLICT;
            block_error();
            return -1;
        }
        ++done;
    }
    if (done < 1) {
        cp::ios = rt::IOSTAT_OPTION_CONFLICT;
        block_error();
        return -1;
    }
    if (done == n) {
        int read = 0;
        while (rt::read_record(Unit, rec) == 0) {
            ++read;
            if (rec.substr(0, 4) == "BANK")
                break;
            if (rec.substr(0, 1) != "#" && !trim(rec).empty()) {
                past = rt::unit_record(Unit).value_or(0);
                break;
            }
        }
        for (; read > 0; --read)
            rt::backspace_unit(Unit);
    }
    return done;
}

} // namespace

void read_gsas() {
    std::string line;
    int b = 0;
    bool asked = false;
    float divisor = 1.0f;
    for (;;) {
        // The next BANK line, after a heading of any length (instruments write a dozen lines
        // and more); the end of the file after the last bank is the normal end.
        bool found = false;
        for (int l = 0; !found; ++l) {
            cp::ios = rt::read_record(Unit, line);
            if (cp::ios != 0) {
                if (cp::ios > 0)
                    macros::gestion_des_erreurs(std::string(trim(cp::data_file_name)),
                                                "Error reading GSAS data");
                else if (b == 0 && l > 0)
                    refuse("=> Error in the input GSAS-file: BANK not found!",
                           "=> Problem: Error in the input GSAS-file: BANK not found!");
                else if (b == 0)
                    detail::no_data(std::string(trim(cp::data_file_name)));
                return;
            }
            found = line.substr(0, 4) == "BANK";
        }
        ++b;
        if (b > 1)
            ++cp::NPAT;
        if (cp::NPAT > cp::Max_Patterns) {
            refuse("! Too many banks: increase Max_Patterns in \"curvista.set !", "");
            return;
        }
        const int p = cp::NPAT;
        const long bank_line = rt::unit_record(Unit).value_or(0);
        const Bank bank = bank_record(std::string_view(line).substr(0, 128));
        file_npts = bank.nchan;
        if (file_npts > cp::Max_Points) {
            file_npts = cp::Max_Points;
            increase_maxpoints(bank.nchan);
            return;
        }
        int n = std::max(file_npts, 0);
        std::size_t un = static_cast<std::size_t>(n);
        auto x = cp::X.column(p).first(un);
        auto y = cp::Y.column(p).first(un);
        // With a column of sigmas per pattern each bank fills its own: through column 1, which
        // the dispatcher moves to the last pattern alone, the earlier banks' were lost.
        auto s = cp::sigY.column(cp::sigma_arrays && cp::sigY.extent2() >= p ? p : 1).first(un);
        auto k = cp::tempo_X.all().first(un);
        const bool alt = bank.type == "ALT";
        // GSAS reads four characters of BINTYP: 11-BM writes CONS for CONST.
        const bool constant = bank.bintyp == "CONST" || bank.bintyp == "CONS";
        // FXYE and FXY banks give every x: a binning other than constant steps (POWGEN's
        // SLOG) changes nothing in how they are read.
        const bool listed_x = bank.type == "FXYE" || bank.type == "FXY";
        if (bank.type != "STD" && bank.type != "ESD" && !alt && bank.type != "FXYE" &&
            bank.type != "FXY") {
            const std::string text =
                " !! " + std::string(trim(bank.type)) + " keyword not recognized by Curvista !!";
            refuse(text, text);
            return;
        }
        if (!alt && !constant && !listed_x) {
            if (bank.type == "ESD")
                refuse("=> Only BINTYP=CONST is allowed for ESD data",
                       "=> Problem: only BINTYP=CONST is allowed for ESD data");
            else
                refuse(" => Only BINTYP=CONST is allowed for standard data",
                       " => Problem: Only BINTYP=CONST is allowed for standard data");
            return;
        }
        if (alt && !constant && bank.bintyp != "RALF") {
            refuse(" => Only BINTYP=RALF or CONST is allowed for ALT data",
                   " => Problem: only BINTYP=RALF or CONST is allowed for ALT data");
            return;
        }
        if (!alt) {
            if (!asked) {
                asked = true;
                // Command lines and command files ask nobody: the kind of the patterns held
                // (constant wavelength at first, the dialog's first choice), time of flight
                // for a binning that only time of flight has.
                const bool unattended = cp::command_line_mode || cp::command_file_mode;
                const int answer = unattended ? (cp::data_tof || !constant ? 2 : 1)
                                              : curvista_hooks::call("dialog_box_2theta_tof",
                                                                     dialog_box_2theta_tof);
                if (answer == 0) {
                    cp::success_flag = 0;
                    return;
                }
                cp::data_tof = answer == 2;
                cp::data_2theta = !cp::data_tof;
                cp::data_energy = false;
                // The kind chosen for this file decides its unit: kept from an earlier file,
                // a time of flight left a constant-wavelength file's steps in centidegrees.
                gsas_x_unit = cp::data_tof ? -1 : 1;
                divisor = gsas_x_unit == 1 ? 100.0f : 1.0f;
            }
            scan_start = bank.bcoef[0] / divisor;
            scan_step = bank.bcoef[1] / divisor;
            scan_end = scan_start + static_cast<float>(n - 1) * scan_step;
        }

        // A bank cut short keeps the points its records hold.
        const auto kept = [&](int read) {
            if (read < 0)
                return false;
            n = file_npts = read;
            un = static_cast<std::size_t>(n);
            if (!alt)
                scan_end = scan_start + static_cast<float>(n - 1) * scan_step;
            return true;
        };
        if (bank.type == "STD") {
            if (!kept(fixed_block("(10(F2.0,F6.0))", 10, 8, n, k, y)))
                return;
            for (int i = 0; i < n; ++i) {
                if (y[i] < 1.0E-5f)
                    y[i] = 1.0f;
                if (k[i] < 1.0E-5f)
                    k[i] = 1.0f;
                x[i] = scan_start + static_cast<float>(i) * scan_step;
                s[i] = std::sqrt(std::fabs(y[i] / k[i]));
            }
        } else if (bank.type == "ESD") {
            if (!kept(fixed_block("(10F8.0)", 5, 16, n, y, s)))
                return;
            for (int i = 0; i < n; ++i) {
                if (s[i] <= 1.0E-5f)
                    s[i] = 1.0f;
                x[i] = scan_start + static_cast<float>(i) * scan_step;
            }
        } else if (alt) {
            if (!kept(fixed_block("(4(F8.0,F7.4,F5.4))", 4, 20, n, x, y, s)))
                return;
            for (int i = 0; i < n; ++i) {
                if (s[i] <= 1.0E-5f)
                    s[i] = 1.0f;
                x[i] /= 32.0f;
            }
            if (constant) {
                scan_start = bank.bcoef[0];
                scan_step = bank.bcoef[1];
            } else {
                // Intensities per bin width: a single point has no width.
                if (n < 2) {
                    refuse("! Problem with THmin, step & THmax !",
                           "! Problem with THmin, step & THmax !");
                    return;
                }
                float w = 1.0f;
                for (int i = 0; i < n; ++i) {
                    if (i < n - 1)
                        w = x[i + 1] - x[i];
                    if (std::fabs(w) < 1.0E-12f) {
                        refuse("! Problem with THmin, step & THmax !",
                               "! Problem with THmin, step & THmax !");
                        return;
                    }
                    y[i] = 1000.0f * y[i] / w;
                    s[i] = 1000.0f * s[i] / w;
                }
                scan_start = bank.bcoef[0] / 32.0f;
                scan_step = bank.bcoef[1] / 32.0f;
            }
            scan_end = n > 0 ? x[un - 1] : scan_start;
        } else {
            const bool fxye = bank.type == "FXYE";
            long past = 0;
            if (!kept(listed_block(fxye, n, x, y, s, past)))
                return;
            if (past != 0) {
                const std::string text =
                    " => Warning: BANK " + detail::int_text(bank.ibank) + " (line " +
                    detail::int_text(static_cast<int>(bank_line)) + ") of " +
                    std::string(trim(cp::data_file_name)) + " declares " + detail::int_text(n) +
                    " points, the file holds more: those from line " +
                    detail::int_text(static_cast<int>(past)) + " on are not read";
                detail::message(text, Title);
                detail::log_line(text.substr(4)); // the log puts its own " => " first
            }
            // GSAS writes a constant-wavelength x in centidegrees: the file's own kind says
            // so, whatever unit a file read before left (11-BM's 2theta would otherwise run
            // to 6000); a time of flight is read as written.
            const float x_unit = cp::data_tof ? 1.0f : 100.0f;
            for (int i = 0; i < n; ++i) {
                x[i] /= x_unit;
                if (!fxye)
                    s[i] = std::sqrt(std::fabs(y[i]));
                if (y[i] < 1.0E-5f)
                    y[i] = 1.0f;
                if (s[i] < 1.0E-5f)
                    s[i] = 1.0f;
            }
        }
        cp::raw_sigma(p) = true;
        cp::success_flag = 1;
        if (!(cp::NPAT >= 100 && bank.ibank >= 10))
            cp::data_file(p).legend = "BANK_" + detail::int_text(bank.ibank);
        if (scan_start > 180.0f) {
            cp::data_tof = true;
            cp::data_2theta = cp::data_energy = false;
        }
        cp::nombre_de_points(p) = file_npts;
    }
}

} // namespace curvista_data_files
