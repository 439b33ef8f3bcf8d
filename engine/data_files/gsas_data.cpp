// One bank of a GSAS powder file: the BANK line, then the bank's records in
// the STD, ESD or ALT layout with CONST or RALF binning, or FXYE triplets.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using namespace detail;

// A fault of the bank, named by file, line and item.
[[noreturn]] void bank_error(int p, long line, std::string_view what) {
    stop(" => Error in the input GSAS-file " + data_file_name(p) + ", line " + rt::int_text(line) +
         ": " + std::string(what));
}

// Items of columns 5-80: each begins at a non-blank after a blank (or at
// column 5) and ends before the next blank.
std::vector<std::string_view> bank_items(std::string_view bank) {
    std::vector<std::string_view> items;
    if (bank.size() > 80)
        bank = bank.substr(0, 80);
    std::size_t i = 4;
    while (i < bank.size()) {
        while (i < bank.size() && bank[i] == ' ')
            ++i;
        const std::size_t b = i;
        while (i < bank.size() && bank[i] != ' ')
            ++i;
        if (i > b)
            items.push_back(bank.substr(b, i - b));
    }
    return items;
}

// The record layouts: value sets a record, characters a set, the record's format.
struct Layout {
    int per_record;
    std::size_t width;
    std::string_view fmt;
};
constexpr Layout Counts{10, 8, "(10(i2,f6.0))"}, Tof_Counts{10, 8, "(10f8.0)"},
    Esd{5, 16, "(10f8.0)"}, Alt{4, 20, "(4(f8.0,f7.4,f5.4))"};

// Reads cnt value sets of one record into the arrays from point off on; the iostat.
int read_sets(const std::string &record, std::string_view fmt, std::size_t off, std::size_t cnt,
              const std::vector<std::span<float>> &reals, std::span<int> ints) {
    std::span<float> a = reals[0].subspan(off, cnt);
    if (!ints.empty()) {
        std::span<int> n = ints.subspan(off, cnt);
        return rt::read_fmt(record, fmt, rt::implied_loop(cnt, n, a));
    }
    if (reals.size() == 1)
        return rt::read_fmt(record, fmt, {a});
    if (reals.size() == 2) {
        std::span<float> b = reals[1].subspan(off, cnt);
        return rt::read_fmt(record, fmt, rt::implied_loop(cnt, a, b));
    }
    std::span<float> b = reals[1].subspan(off, cnt), c = reals[2].subspan(off, cnt);
    return rt::read_fmt(record, fmt, rt::implied_loop(cnt, a, b, c));
}

// Where the bank's records ended: the line of the first and of the last one read, and of a
// point past the count its BANK line declares (0 when none follows).
struct Bank_Extent {
    long first_line = 0, last_line = 0, past_line = 0;
};

// The value sets of the first take that the record writes. Values stand right-justified in
// their fields, so a set that is all blank, or that the record ends inside, was never
// written (a file cut in a line, a line lost): read, its blanks would give zeros.
std::size_t written_sets(const std::string &record, const Layout &lay, std::size_t take) {
    std::size_t k = 0;
    for (; k < take; ++k) {
        const std::size_t from = k * lay.width, to = from + lay.width;
        if (to > record.size() || record.find_first_not_of(' ', from) >= to)
            break;
    }
    return k;
}

// Nothing but blank records up to the end of the file or to the next BANK line
// (stepped back over): the bank ends where the last record stopped.
bool bank_ends_here() {
    std::string next;
    while (rt::read_record(Data_Unit, next) == 0) {
        if (next.compare(0, 4, "BANK") == 0) {
            rt::backspace_unit(Data_Unit);
            return true;
        }
        if (next.find_first_not_of(' ') != std::string::npos)
            return false;
    }
    return true;
}

// The bank's records, one item group per value set, read record by record until np
// points are in, the file ends or the next BANK line comes (stepped back over). A
// record that is neither data nor a BANK line stops the run, naming its line and the
// value set that does not read; so does one that lacks value sets with records after
// it. Where only the file's end follows, the bank ends with the last set written.
// Returns the points read.
int read_records(int p, int np, const Layout &lay, const std::vector<std::span<float>> &reals,
                 std::span<int> ints, Bank_Extent &extent) {
    std::string record;
    int done = 0;
    while (done < np) {
        if (rt::read_record(Data_Unit, record) != 0)
            break;
        const int take = std::min(lay.per_record, np - done);
        const std::size_t off = static_cast<std::size_t>(done);
        if (read_sets(record, lay.fmt, off, static_cast<std::size_t>(take), reals, ints) != 0) {
            if (record.compare(0, 4, "BANK") == 0) {
                rt::backspace_unit(Data_Unit);
                break;
            }
            int bad = 1;
            while (bad < take &&
                   read_sets(record, lay.fmt, off, static_cast<std::size_t>(bad), reals, ints) == 0)
                ++bad;
            const std::size_t from = static_cast<std::size_t>(bad - 1) * lay.width;
            const std::string field =
                from < record.size() ? record.substr(from, lay.width) : std::string();
            bank_error(p, data_line(),
                       "the value set of point " + rt::int_text(done + bad) + " (columns " +
                           rt::int_text(static_cast<long long>(from + 1)) + "-" +
                           rt::int_text(static_cast<long long>(from + lay.width)) +
                           ") does not read: \"" + field + "\"");
        }
        const std::size_t got = written_sets(record, lay, static_cast<std::size_t>(take));
        const long line = data_line();
        if (got > 0) {
            if (extent.first_line == 0)
                extent.first_line = line;
            extent.last_line = line;
            done += static_cast<int>(got);
        }
        if (got < static_cast<std::size_t>(take)) {
            if (!bank_ends_here()) {
                const std::size_t from = got * lay.width;
                bank_error(p, line,
                           "the value set of point " + rt::int_text(done + 1) + " (columns " +
                               rt::int_text(static_cast<long long>(from + 1)) + "-" +
                               rt::int_text(static_cast<long long>(from + lay.width)) +
                               ") is blank");
            }
            break;
        }
    }
    return done;
}

// The x, y, sigma records of an FXYE bank in free format, x in hundredths of a degree (d =
// 100) or in microseconds (d = 1), read until np points are in, the file ends or the next
// BANK line comes (stepped back over); the sigmas go to var. A record that does not read
// stops the run, naming its line. With per_width, the counts of bins that widen (POWGEN's
// SLOG) become counts per unit of x, the density that the profiles give: each y and sigma
// over the width between the neighbouring centres (one-sided at the ends), from the x as
// written (in single precision, x near 7000 us would leave the 3 us widths good to 2e-4).
// Returns the points read.
int read_fxye(int p, int np, float d, bool per_width, std::span<float> x, std::span<float> y,
              std::span<float> var, Bank_Extent &extent) {
    std::string record;
    std::vector<double> xs, ys, ss;
    while (static_cast<int>(xs.size()) < np) {
        if (rt::read_record(Data_Unit, record) != 0)
            break;
        if (record.compare(0, 4, "BANK") == 0) {
            rt::backspace_unit(Data_Unit);
            break;
        }
        // The next bank's "#" heading, after a bank cut short.
        if (record.compare(0, 1, "#") == 0)
            continue;
        double xi = 0.0, yi = 0.0, si = 0.0;
        if (rt::read_list(record, {xi, yi, si}) != 0)
            bank_error(p, data_line(),
                       "the x, y, sigma of point " + rt::int_text(static_cast<int>(xs.size()) + 1) +
                           " do not read: \"" + std::string(lkrn_text::trim(record)) + "\"");
        xs.push_back(xi);
        ys.push_back(yi);
        ss.push_back(si);
        if (extent.first_line == 0)
            extent.first_line = data_line();
        extent.last_line = data_line();
    }
    // One point a line: a line of data before the next BANK line, past the count the BANK line
    // declares (11-BM writes one more than its NCHAN), is a point the bank leaves out. Its line
    // is noted and the file left where the bank ended.
    if (static_cast<int>(xs.size()) == np) {
        int read = 0;
        for (std::string next; rt::read_record(Data_Unit, next) == 0;) {
            ++read;
            if (next.compare(0, 4, "BANK") == 0)
                break;
            if (next.compare(0, 1, "#") != 0 && !lkrn_text::trim(next).empty()) {
                extent.past_line = data_line();
                break;
            }
        }
        for (; read > 0; --read)
            rt::backspace_unit(Data_Unit);
    }
    const std::size_t n = xs.size();
    if (per_width && n == 1)
        bank_error(p, extent.first_line, "one point gives no bin width");
    for (std::size_t i = 0; i < n; ++i) {
        double w = 1.0;
        if (per_width) {
            const std::size_t lo = i == 0 ? 0 : i - 1, hi = std::min(i + 1, n - 1);
            w = (xs[hi] - xs[lo]) / static_cast<double>(hi - lo);
            if (!(w > 0.0))
                bank_error(p, extent.first_line + static_cast<long>(i),
                           "the x of point " + rt::int_text(static_cast<int>(i) + 1) +
                               " does not follow its neighbours'");
        }
        x[i] = static_cast<float>(xs[i] / d);
        y[i] = static_cast<float>(ys[i] / w);
        var[i] = static_cast<float>(ss[i] / w);
    }
    return static_cast<int>(n);
}

// A standard deviation is never negative: squared, a damaged one would pass for a good one.
// The first negative one of the n read stops the run, naming its point and line (per_record
// points a record from the bank's first line). Values that are no numbers are the data
// reader's to refuse.
void refuse_negative_sigmas(int p, std::span<const float> sigma, int n, int per_record,
                            const Bank_Extent &extent) {
    for (int i = 0; i < n; ++i) {
        const float s = sigma[static_cast<std::size_t>(i)];
        if (s < 0.0f)
            bank_error(p, extent.first_line + i / per_record,
                       "negative sigma " +
                           std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", rt::OutList{s}))) +
                           " of point " + rt::int_text(i + 1));
    }
}

// A bank cut short (a file cut in half) keeps the points it holds, with a warning.
// A series stops on it instead: its runs tell only their log, and the next file
// would start from the model of a damaged one.
void report_short_bank(int p, long bank_line, int declared, int read, const Bank_Extent &e) {
    if (read >= declared)
        return;
    if (lkrn_run_globals::Sequential_Mode != 0)
        bank_error(p, bank_line,
                   "the BANK line declares " + rt::int_text(declared) +
                       " points, the file ends after " + rt::int_text(read) + " (line " +
                       rt::int_text(e.last_line) + ")");
    const std::string text = " => Warning: the GSAS bank of " + data_file_name(p) + " (BANK line " +
                             rt::int_text(bank_line) + ") declares " + rt::int_text(declared) +
                             " points, the file holds " + rt::int_text(read) + " (up to line " +
                             rt::int_text(e.last_line) + ")";
    listing(text);
    lkrn_front_end::Write_Message(text);
}

// A bank that holds points past the count its BANK line declares keeps that count, with a
// warning that names the line of the first point left out.
void report_long_bank(int p, long bank_line, int declared, const Bank_Extent &e) {
    if (e.past_line == 0)
        return;
    const std::string text = " => Warning: the GSAS bank of " + data_file_name(p) + " (BANK line " +
                             rt::int_text(bank_line) + ") declares " + rt::int_text(declared) +
                             " points, the file holds more: those from line " +
                             rt::int_text(e.past_line) + " on are not read";
    listing(text);
    lkrn_front_end::Write_Message(text);
}

// Points whose sigma is zero keep a usable weight, a variance of 1; the count is said
// with the line of the first, as the x y sigma reader says it.
struct Zero_Sigmas {
    int count = 0;
    long first_line = 0;
    void note(float variance, long line) {
        if (!(variance > 0.0f) && count++ == 0)
            first_line = line;
    }
    void report(int p) const {
        if (count == 0)
            return;
        const std::string text = " => Warning: " + rt::int_text(count) + " points of " +
                                 data_file_name(p) + " have zero sigma (the first on line " +
                                 rt::int_text(first_line) + "): their variance is taken as 1";
        listing(text);
        lkrn_front_end::Write_Message(text);
    }
};

} // namespace

void Read_GSAS_Data(int p) {
    const Pattern_View v = pattern_view(p);
    const std::size_t k = v.k();
    // 1. The BANK line.
    std::string bank;
    if (Data_File_Open) {
        // Mantid writes two "#" lines before every bank ("# Total flight path ...", "# Data
        // for spectrum :n"): the next bank's BANK line is the first line that is neither
        // such a comment nor blank, listed with them as the heading is.
        for (;;) {
            if (const int ios = read_line(bank); ios != 0) {
                if (ios < 0)
                    bank_error(p, data_line(),
                               "the file ends: it holds no further bank for pattern " +
                                   rt::int_text(p));
                read_error(p, ios);
            }
            if (bank.compare(0, 4, "BANK") == 0)
                break;
            if (bank.compare(0, 1, "#") != 0 && !lkrn_text::trim(bank).empty())
                bank_error(p, data_line(),
                           "a BANK line must begin the bank of pattern " + rt::int_text(p) +
                               ": \"" + std::string(lkrn_text::trim(bank)) + "\"");
            listing("    " + bank);
        }
    } else {
        listing("");
        listing(" => Heading of GSAS file:");
        // Instruments write headings of any length (Mantid's POWGEN files 13 lines, 11-BM's
        // 16): the first BANK line is taken wherever it stands.
        for (bool found = false; !found;) {
            if (const int ios = read_line(bank); ios != 0) {
                if (ios < 0)
                    stop(" => Error in the input GSAS-file: BANK not found!");
                read_error(p, ios);
            }
            listing("    " + bank);
            found = bank.compare(0, 4, "BANK") == 0;
        }
        // The banks go to the patterns that name the file in their order, also when other
        // patterns stand between them (the file is then opened again): this one reads the
        // bank after those of the earlier ones, not the first bank once more.
        const int earlier = earlier_patterns_naming(p, {12});
        for (int b = 1; b <= earlier; ++b) {
            int ios = 0;
            while ((ios = read_line(bank)) == 0 && bank.compare(0, 4, "BANK") != 0) {
            }
            if (ios > 0)
                read_error(p, ios);
            if (ios < 0)
                bank_error(p, data_line(),
                           "the file holds " + rt::int_text(b) + " bank" + (b > 1 ? "s" : "") +
                               ", fewer than the " + rt::int_text(earlier + 1) +
                               " powder patterns that name it up to pattern " + rt::int_text(p));
        }
        if (earlier > 0)
            listing(" => Bank " + rt::int_text(earlier + 1) + " of the file (line " +
                    rt::int_text(data_line()) + "), after the banks of " + rt::int_text(earlier) +
                    " earlier pattern" + (earlier > 1 ? "s" : "") + ":");
    }
    const long bank_line = data_line();
    const bool tof = t::Job[k] < 0;
    const float d = tof ? 1.0f : 100.0f;
    // 3. The items.
    const std::vector<std::string_view> items = bank_items(bank);
    listing_fmt("(a,i2)",
                {" => Number of items read in BANK line: ", static_cast<int>(items.size())});
    int IBANK = 0, NCHAN = 0, NREC = 0;
    auto &b = Gsas_Bank;
    auto number = [&](std::size_t i, auto &target, std::string_view name) {
        if (i >= items.size())
            return;
        if (rt::read_list(items[i], {target}) != 0)
            bank_error(p, bank_line,
                       "the item " + std::string(name) + " does not read: \"" +
                           std::string(items[i]) + "\"");
    };
    number(0, IBANK, "IBANK");
    number(1, NCHAN, "NCHAN");
    number(2, NREC, "NREC");
    if (items.size() > 3)
        b.BINTYP = std::string(items[3].substr(0, 8));
    for (std::size_t c = 0; c < 4; ++c)
        number(4 + c, b.COEFFS[c], "COEFFS");
    b.DATTYP = items.size() > 8 ? std::string(items[8].substr(0, 8)) : std::string("STD");
    listing_fmt("(a,3i5)", {" -> IBANK,NCHAN,NREC: ", IBANK, NCHAN, NREC});
    listing(" -> BINTYP          : " + b.BINTYP);
    listing_fmt("(a,4f14.3)",
                {" -> COEFFS          : ", b.COEFFS[0], b.COEFFS[1], b.COEFFS[2], b.COEFFS[3]});
    listing(" -> DATTYP          : " + b.DATTYP);
    // A bank line must say what it holds; the previous bank's values do not.
    if (items.size() < 2)
        bank_error(p, bank_line, "the BANK line gives no NCHAN");
    if (items.size() < 4)
        bank_error(p, bank_line, "the BANK line gives no BINTYP");
    if (items.size() < 6)
        bank_error(p, bank_line,
                   "the BANK line gives no COEFFS(" +
                       rt::int_text(static_cast<long long>(items.size()) - 3) + ")");
    const bool std_data = b.DATTYP == "STD", esd = b.DATTYP == "ESD", alt = b.DATTYP == "ALT",
               fxye = b.DATTYP == "FXYE";
    if (!std_data && !esd && !alt && !fxye)
        bank_error(p, bank_line, "DATTYP \"" + b.DATTYP + "\" is not STD, ESD, ALT or FXYE");
    // GSAS reads four characters of BINTYP: 11-BM writes CONS for CONST.
    if (b.BINTYP == "CONS")
        b.BINTYP = "CONST";
    if (NCHAN < 1)
        bank_error(p, bank_line, "NCHAN " + rt::int_text(NCHAN) + " gives no points");
    check_point_count(NCHAN);
    int &npts = v.NPTS();
    npts = NCHAN;
    std::span<float> x(v.x, static_cast<std::size_t>(NCHAN)), y(v.y, x.size()),
        var(v.var, x.size());
    std::span<int> iww(v.iww, x.size());
    float sum = 0.0f;
    Bank_Extent extent;
    if (std_data) {
        t::Constant_Step[k] = 1;
        if (b.BINTYP != "CONST")
            stop(" => Only BINTYP=CONST is allowed for standard data");
        v.THMIN() = b.COEFFS[0] / d;
        v.STEP() = b.COEFFS[1] / d;
        v.THMAX() = v.THMIN() + static_cast<float>(NCHAN - 1) * v.STEP();
        if (!tof) {
            npts = read_records(p, NCHAN, Counts, {y}, iww, extent);
        } else {
            npts = read_records(p, NCHAN, Tof_Counts, {y}, {}, extent);
            std::fill(v.iww, v.iww + v.rows, 1);
        }
        if (npts < 1)
            bank_error(p, bank_line, "the bank holds no point");
        report_short_bank(p, bank_line, NCHAN, npts, extent);
        // Counts and their numbers of counters cannot be negative: such a record is
        // damaged (a negative number of counters would give a negative variance).
        for (int i = 1; i <= npts; ++i) {
            const long line = extent.first_line + (i - 1) / Counts.per_record;
            if (v.Y(i) < 0.0f)
                bank_error(p, line,
                           "negative count " + rt::int_text(static_cast<long long>(v.Y(i))) +
                               " of point " + rt::int_text(i));
            if (v.IWW(i) < 0)
                bank_error(p, line,
                           "negative number of counters " + rt::int_text(v.IWW(i)) + " of point " +
                               rt::int_text(i));
        }
        for (int i = 1; i <= npts; ++i) {
            if (v.Y(i) <= 1.0e-5f)
                v.Y(i) = 1.0f;
            if (v.IWW(i) == 0)
                v.IWW(i) = 1;
            v.VAR(i) = v.Y(i) / static_cast<float>(v.IWW(i));
            v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
        }
        v.THMAX() = v.X(npts);
        t::Variance_Ratio[k] = 1.0f;
        return;
    }
    if (fxye) {
        const bool constant = b.BINTYP == "CONST";
        if (!constant) {
            listing(" => Input Data for FXYE with BINTYP " + b.BINTYP +
                    " are internally modified:");
            listing("    Intensities and Standard deviations are divided by the bin width");
            listing("          (X(i+1)-X(i-1))/2, (X(2)-X(1)) and (X(n)-X(n-1)) at the ends");
        }
        npts = read_fxye(p, NCHAN, d, !constant, x, y, var, extent);
        if (npts < 1)
            bank_error(p, bank_line, "the bank holds no point");
        report_short_bank(p, bank_line, NCHAN, npts, extent);
        report_long_bank(p, bank_line, NCHAN, extent);
        refuse_negative_sigmas(p, var, npts, 1, extent);
        t::Constant_Step[k] = constant ? 1 : 0;
        Sigmas_From_File = true;
        Zero_Sigmas zero;
        for (int i = 1; i <= npts; ++i) {
            // A zero sigma keeps a usable weight, as the x y sigma reader gives it.
            const float s2 = v.VAR(i) * v.VAR(i);
            zero.note(s2, extent.first_line + i - 1);
            v.VAR(i) = s2 > 0.0f ? s2 : 1.0f;
            sum += v.VAR(i) / std::max(v.Y(i), 0.001f);
        }
        zero.report(p);
        t::Variance_Ratio[k] = sum / static_cast<float>(npts);
        v.THMIN() = v.X(1);
        v.THMAX() = v.X(npts);
        v.STEP() = npts > 1 ? (v.X(npts) - v.X(1)) / static_cast<float>(npts - 1) : 0.0f;
    } else if (esd) {
        if (b.BINTYP != "CONST")
            stop(" => Only BINTYP=CONST is allowed for ESD data");
        v.THMIN() = b.COEFFS[0] / d;
        v.STEP() = b.COEFFS[1] / d;
        t::Constant_Step[k] = 1;
        npts = read_records(p, NCHAN, Esd, {y, var}, {}, extent);
        if (npts < 1)
            bank_error(p, bank_line, "the bank holds no point");
        report_short_bank(p, bank_line, NCHAN, npts, extent);
        refuse_negative_sigmas(p, var, npts, Esd.per_record, extent);
        Sigmas_From_File = true;
        Zero_Sigmas zero;
        for (int i = 1; i <= npts; ++i) {
            v.VAR(i) = v.VAR(i) * v.VAR(i);
            zero.note(v.VAR(i), extent.first_line + (i - 1) / Esd.per_record);
            sum += v.VAR(i) / std::max(v.Y(i), 0.001f);
            v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
        }
        zero.report(p);
        v.THMAX() = v.X(npts);
        t::Variance_Ratio[k] = sum / static_cast<float>(npts);
    } else if (b.BINTYP == "RALF") {
        t::Constant_Step[k] = 0;
        listing(" => Input Data for format RALF are internally modified");
        listing(" => The format of the triplets TOF,Y,Sigma is read as");
        listing("                FMT = 4(F8.0,F7.4,F5.4)");
        listing("    The input TOF is divided by 32 and then ");
        listing("    Intensities and Standard deviations are trasformed as:");
        listing("          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))");
        listing("          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
        npts = read_records(p, NCHAN, Alt, {x, y, var}, {}, extent);
        if (npts < 2)
            bank_error(p, bank_line, "the bank holds fewer than two points");
        report_short_bank(p, bank_line, NCHAN, npts, extent);
        refuse_negative_sigmas(p, var, npts, Alt.per_record, extent);
        for (int i = 1; i <= npts; ++i)
            v.X(i) = v.X(i) / 32.0f;
        Sigmas_From_File = true;
        Zero_Sigmas zero;
        for (int i = 1; i <= npts - 1; ++i) {
            const float delta = v.X(i + 1) - v.X(i);
            if (delta == 0.0f)
                bank_error(p, bank_line, "two channels share one time of flight");
            v.Y(i) = 1000.0f * v.Y(i) / delta;
            const float s = 1000.0f * v.VAR(i) / delta;
            v.VAR(i) = s * s;
            zero.note(v.VAR(i), extent.first_line + (i - 1) / Alt.per_record);
            sum += v.VAR(i) / std::max(v.Y(i), 0.001f);
        }
        zero.report(p);
        npts -= 1;
        t::Variance_Ratio[k] = sum / static_cast<float>(npts);
        v.THMIN() = b.COEFFS[0] / 32.0f;
        v.STEP() = b.COEFFS[1] / 32.0f;
        v.THMAX() = v.X(npts);
    } else if (b.BINTYP == "CONST") {
        t::Constant_Step[k] = 1;
        npts = read_records(p, NCHAN, Alt, {x, y, var}, {}, extent);
        if (npts < 1)
            bank_error(p, bank_line, "the bank holds no point");
        report_short_bank(p, bank_line, NCHAN, npts, extent);
        refuse_negative_sigmas(p, var, npts, Alt.per_record, extent);
        Sigmas_From_File = true;
        Zero_Sigmas zero;
        for (int i = 1; i <= npts; ++i) {
            v.X(i) = v.X(i) / 32.0f;
            v.VAR(i) = v.VAR(i) * v.VAR(i);
            zero.note(v.VAR(i), extent.first_line + (i - 1) / Alt.per_record);
            sum += v.VAR(i) / std::max(v.Y(i), 0.001f);
        }
        zero.report(p);
        t::Variance_Ratio[k] = sum / static_cast<float>(npts);
        v.THMIN() = b.COEFFS[0];
        v.STEP() = b.COEFFS[1];
        v.THMAX() = v.X(npts);
        // The coefficients and the x column must describe one grid; the x
        // read are what the points are.
        const float step_x =
            npts > 1 ? (v.X(npts) - v.X(1)) / static_cast<float>(npts - 1) : v.STEP();
        auto differ = [](float a, float b2) {
            return std::fabs(a - b2) > 1.0e-4f * std::max(std::fabs(b2), 1.0f);
        };
        if (differ(v.THMIN(), v.X(1)) || (npts > 1 && differ(v.STEP(), step_x))) {
            v.THMIN() = v.X(1);
            v.STEP() = step_x;
        }
    } else {
        stop(" => Only BINTYP=RALF or CONST is allowed for ALT data");
    }
    // 6. The TOFRG range.
    const auto &irf = lkrn_resolution_tables::Irf_Parameters[k];
    const std::array<float, 2> r{irf.Tof_min_i, irf.Tof_max_i};
    if (r[0] > 1.0f && r[1] > 1.0f) {
        int kept = 0;
        for (int i = 1; i <= npts; ++i) {
            if (v.X(i) < r[0])
                continue;
            if (v.X(i) > r[1])
                break;
            ++kept;
            v.X(kept) = v.X(i);
            v.Y(kept) = v.Y(i);
            v.VAR(kept) = v.VAR(i);
        }
        npts = kept;
        if (npts < 1)
            bank_error(p, bank_line, "no point of the bank lies in the TOFRG range");
        v.THMIN() = v.X(1);
        v.THMAX() = v.X(npts);
    }
}

} // namespace lkrn_powder_data
