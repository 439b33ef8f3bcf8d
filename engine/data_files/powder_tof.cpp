// Time-of-flight layouts: a constant-step scan with intensities and standard
// deviations on alternate lines (4), consecutive blocks with a count-rate
// correction (-4), and the multi-bank file read one bank per pattern (14).
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "engine/model/resolution_tables.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data::detail {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

std::string read_no_recovery(int n) {
    std::string line;
    if (const int ios = read_line(line); ios != 0)
        read_error(n, ios);
    return line;
}

std::string required_line() {
    std::string line;
    if (read_line(line) != 0)
        error_stop();
    return line;
}

// Non-finite or huge ratios, such as a division by a zero variance, come back as 1, which also
// keeps the cast within int. Small ratios are raised to 1: 0.3 rounds to 0 and returns 1.
int nint_at_least_one(float r) {
    if (!std::isfinite(r) || r > 2.0e9f)
        return 1;
    return std::max(static_cast<int>(std::lround(r)), 1);
}

} // namespace

// Reads the range line, then pairs of lines with ten intensities and ten sigmas. The sigmas are
// repaired first and squared afterwards, so the guards below compare sigmas, not variances.
void read_tof_sigmas(int n) {
    const Pattern_View v = pattern_view(n);
    std::string line;
    do
        line = std::string(lkrn_text::trim_left(read_no_recovery(n)));
    while (!line.empty() && line[0] == '!');
    if (rt::read_list(line, {v.THMIN(), v.STEP(), v.THMAX()}) != 0)
        error_stop();
    const int np = v.NPTS() = point_count(v.THMIN(), v.STEP(), v.THMAX(), 1.5f);
    if (np < 2)
        error_stop();
    // Pairs of lines of ten values; only the rows of the pattern are kept.
    float yv[10], sv[10];
    // For np = 25 three pairs are read and the last gives five rows. For np = 20 a third pair is
    // still required, although none of its values is kept.
    for (int kline = 1; kline <= np / 10 + 1; ++kline) {
        if (rt::read_fmt(required_line(), "(10f8.0)", {std::span<float>(yv)}) != 0 ||
            rt::read_fmt(required_line(), "(10f8.1)", {std::span<float>(sv)}) != 0)
            error_stop();
        for (int j = 0; j < 10; ++j) {
            const int i = 10 * (kline - 1) + j + 1;
            if (i <= np) {
                // The sign has to be checked here, because squaring the sigma later would hide it.
                // The sigma line is the last one read, so data_line() names it.
                refuse_negative_sigma(n, i, sv[j], data_line());
                v.Y(i) = yv[j];
                v.VAR(i) = sv[j];
            }
        }
    }
    Sigmas_From_File = true;
    // Row 1 gets the guard of the others; it has no earlier intensity.
    if (v.VAR(1) < 1.0e-5f)
        v.VAR(1) = 1.0f;
    if (v.Y(1) < 1.0e-5f)
        v.Y(1) = 1.0f;
    v.VAR(1) = v.VAR(1) * v.VAR(1);
    v.X(1) = v.THMIN();
    float sum = v.VAR(1) / v.Y(1);
    // Ascending order matters: a row without intensity takes the already repaired row before it,
    // so 5, 0, 0 becomes 5, 5, 5. No intensity is left at zero for the division in the next loop.
    for (int i = 2; i <= np; ++i) {
        if (v.VAR(i) < 1.0e-5f)
            v.VAR(i) = 1.0f;
        if (v.Y(i) < 1.0e-5f)
            v.Y(i) = v.Y(i - 1);
    }
    for (int i = 2; i <= np; ++i) {
        v.VAR(i) = v.VAR(i) * v.VAR(i);
        v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
        sum += v.VAR(i) / v.Y(i);
    }
    // Mean of variance over intensity. It is 1 when each variance equals its intensity, as in
    // plain counting statistics.
    t::Variance_Ratio[v.k()] = sum / static_cast<float>(np);
    data_identity_line(n);
}

// Each block is read as raw counts and monitor values into Y and VAR, then converted in place to
// normalised intensities and variances. npts grows block by block, and each block's rows follow
// those of the one before.
void read_tof_blocks(int n) {
    const Pattern_View v = pattern_view(n);
    std::string date, title;
    if (rt::read_fmt(required_line(), "(a5,a56)", {date, title}) != 0)
        error_stop();
    listing(title);
    int blocks = 0;
    float M = 0, unused = 0;
    if (rt::read_fmt(required_line(), "(i8,f8.0,f10.0)", {blocks, M, unused}) != 0)
        error_stop();
    if (blocks < 1)
        error_stop();
    int &npts = v.NPTS();
    npts = 0;
    float sum = 0.0f;
    // The date on the first line selects the column layout of the data records.
    const bool oct_feb = date == "OCT85" || date == "FEB86";
    const bool aug = date == "AUG86";
    for (int b = 1; b <= blocks; ++b) {
        float start = 0, end = 0, tt = 0, m0 = 0, g = 0;
        // STEP is overwritten by each block, so after the loop it holds the step of the last one.
        // THMIN comes from the first block and THMAX from the last.
        if (rt::read_fmt(required_line(), "(6f8.0)", {start, v.STEP(), end, tt, m0, g}) != 0)
            error_stop();
        int p = point_count(start, v.STEP(), end, 1.5f);
        if (b == 1)
            v.THMIN() = start;
        if (b == blocks)
            v.THMAX() = end;
        // With p = 5, five records are dropped and four are then stored. The stored points begin
        // one step after the block's start.
        if (b >= 2) {
            // The boundary group before a later block, read and dropped.
            check_point_count(static_cast<long>(npts) + p);
            for (int i = 1; i <= p; ++i) {
                float c = 0, m = 0;
                if (rt::read_fmt(required_line(), "(24x,f7.0,1x,f7.0)", {c, m}) != 0)
                    error_stop();
            }
            p = p - 1;
        }
        check_point_count(static_cast<long>(npts) + p);
        if (!oct_feb && !aug)
            listing("     When was this data taken. OCT85,FEB86 or AUG86 ?");
        for (int i = npts + 1; i <= npts + p && (oct_feb || aug); ++i) {
            float c = 0, m = 0;
            // The two layouts hold the fields in opposite order: count then monitor in the first,
            // monitor then count in the second.
            const int ios = oct_feb ? rt::read_fmt(required_line(), "(24x,f7.0,1x,f7.0)", {c, m})
                                    : rt::read_fmt(required_line(), "(51x,f10.0,1x,f10.0)", {m, c});
            if (ios != 0)
                error_stop();
            v.Y(i) = c;
            // VAR carries the monitor value until the conversion loop replaces it with a variance.
            v.VAR(i) = m;
        }
        // A later block with its own step takes x from its own start.
        const float x0 =
            b == 1 ? v.THMIN() : start + v.STEP() - static_cast<float>(npts) * v.STEP();
        for (int i = npts + 1; i <= npts + p; ++i) {
            // Both raw values are copied out first, since the same two cells are overwritten
            // below.
            const float c = v.Y(i), m = v.VAR(i);
            // x0 cancels the rows already stored. With npts = 100, start = 2000 and a step of 4,
            // x0 is 1604, and row 101 falls at 1604 + 400 = 2004, one step past the start.
            v.X(i) = x0 + static_cast<float>(i - 1) * v.STEP();
            const float d = m - m0;
            if (tt == 0.0f || d == 0.0f || M == 0.0f) // no rate or no net monitor
                error_stop();
            const float r = c / tt;
            // The correction grows with the rate: at r = 40000, f is about 0.9015, and dividing by
            // it raises the rate by about 11 percent.
            const float f = 1.0f - r * 2.4621e-6f;
            const float den = f * tt * d / M;
            if (den == 0.0f || !std::isfinite(den))
                error_stop();
            // The intensity is c / den less the term in g. Taking the variance of the count as c
            // itself and the other factors as exact, the variance is c / den squared.
            v.VAR(i) = c / (den * den);
            v.Y(i) = M * (r / f - g) / d;
            // Values close to zero are replaced because the next line divides by the intensity.
            if (std::fabs(v.Y(i)) < 0.01f)
                v.Y(i) = 1.0f;
            sum += v.VAR(i) / v.Y(i);
        }
        // The count moves on only after both loops, which use the old value as the offset of this
        // block.
        npts += p;
    }
    if (npts < 1)
        error_stop();
    // Blocks whose x do not continue one grid are listed point by point.
    const float step = v.STEP();
    // The grid starts at the first x and uses the last block's step. The tolerance is relative for
    // steps above 1 and absolute below: 0.0004 for a step of 4, 0.0001 for a step of 0.5.
    for (int i = 2; i <= npts; ++i)
        if (std::fabs(v.X(i) - (v.X(1) + static_cast<float>(i - 1) * step)) >
            1.0e-4f * std::max(std::fabs(step), 1.0f)) {
            t::Constant_Step[v.k()] = 0;
            break;
        }
    t::Variance_Ratio[v.k()] = sum / static_cast<float>(npts);
    data_identity_line(n);
}

// Reads one bank for pattern n. The call that finds the file closed also reads the title and
// header and moves to the right bank; a call that finds it open carries on from the current line.
// The intensity factor and bank line live outside the function, so those later calls reuse them.
void read_tof_multibank(int n) {
    const Pattern_View v = pattern_view(n);
    const std::size_t k = v.k();
    float &yf = Multi_Bank_Y_Factor;
    std::string &bank_line = Multi_Bank_Line;
    if (!Data_File_Open) {
        yf = 1000.0f;
        float T = -1.0f;
        const std::string title = read_no_recovery(n);
        const std::size_t p = title.find("T=");
        const std::size_t q = title.rfind('K');
        // At least one character must stand between "T=" and the last "K". "T= 290 K" gives 290;
        // text that is not a number leaves T at -1, and the title is listed without a temperature.
        if (p != std::string::npos && q != std::string::npos && q > p + 2) {
            float temp = 0;
            if (rt::read_list(std::string_view(title).substr(p + 2, q - p - 2), {temp}) == 0) {
                T = temp;
                t::Sample_Temperature[k] = temp;
            }
        }
        listing(" -> Format ISIS multi-bank ");
        listing(" -> Title: " + title);
        if (T > 0.0f)
            listing_fmt("(a,f8.2)", {" -> Temperature read in Kelvin:", t::Sample_Temperature[k]});
        std::string instrument;
        for (;;) {
            const std::string line = read_no_recovery(n);
            if (line.compare(0, 4, "BANK") == 0) {
                bank_line = line;
                break;
            }
            const std::string_view l = line;
            // Call this only for a key already found in the line, as the branches below do; the
            // position is not checked here.
            auto after = [&](std::string_view key) { return l.substr(l.find(key) + key.size()); };
            int ios = 0;
            if (l.find("fac_y") != std::string_view::npos) {
                ios = rt::read_list(after("fac_y"), {yf});
            } else if (l.find("Instrument:") != std::string_view::npos) {
                instrument = std::string(lkrn_text::trim(after("Instrument:")));
            } else if (l.find("Run number :") != std::string_view::npos && !instrument.empty() &&
                       l.find(instrument) != std::string_view::npos) {
                // The number is taken from behind the instrument name, so the "Instrument:" line
                // has to come first. With instrument ABC, "Run number : ABC1234" gives 1234.
                ios = rt::read_list(after(instrument), {t::Numor[k]});
            } else if (l.find("TEMP2") != std::string_view::npos) {
                ios = rt::read_list(after("TEMP2"), {t::Sample_Temperature[k]});
            } else if (l.find("TSAMP") != std::string_view::npos) {
                temperature_keyword(n, line);
            }
            if (ios != 0)
                read_error(n, ios);
            listing(" -> COMMENT: " + line);
        }
        // The banks go to the patterns that name the file in their order, also when other
        // patterns stand between them (the file is then opened again): this one reads the
        // bank after those of the earlier ones, not the first bank once more.
        const int earlier = earlier_patterns_naming(n, {14, -14});
        // The header loop has already consumed the first BANK line, so each pass moves one bank
        // further: two earlier patterns lead to the third bank.
        for (int b = 1; b <= earlier; ++b) {
            std::string skipped;
            int ios = 0;
            while ((ios = read_line(skipped)) == 0 && skipped.compare(0, 4, "BANK") != 0) {
            }
            if (ios > 0)
                read_error(n, ios);
            // At the end of the file in pass b, exactly b BANK lines have been met, which is the
            // count the message reports.
            if (ios < 0)
                stop(" => " + data_file_name(n) + " holds " + rt::int_text(b) + " bank" +
                     (b > 1 ? "s" : "") + ", fewer than the " + rt::int_text(earlier + 1) +
                     " powder patterns that name it up to pattern " + rt::int_text(n));
        }
        if (earlier > 0)
            listing(" => Bank " + rt::int_text(earlier + 1) + " of the file (line " +
                    rt::int_text(data_line()) + "), after the banks of " + rt::int_text(earlier) +
                    " earlier pattern" + (earlier > 1 ? "s" : "") + ":");
    }
    t::Constant_Step[k] = 0;
    t::Variance_Ratio[k] = 1.0f;
    // Once set, the flag is not cleared here, so later calls also treat their banks as RALF data.
    if (bank_line.find("RALF") != std::string::npos || Ralf_Binning) {
        Ralf_Binning = true;
        listing(" => Input Data for RALF binning type are internally modified");
        listing("    Intensities and Standard deviations are trasformed as:");
        listing("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
        listing(
            "          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
    }
    float S = 0.0f, D = 0.0f;
    int m = 0, fields_before = 0;
    long beyond = 0;
    std::string line, fmt;
    for (;;) {
        if (read_line(line) != 0)
            break;
        if (!line.empty() && (line[0] == '!' || line[0] == '#'))
            continue;
        // The heading of the next bank is consumed here, so a following call on the open file
        // starts at that bank's data.
        if (line.compare(0, 4, "BANK") == 0)
            break;
        // The line as the file numbers it, for the message.
        su::init_findfmt(static_cast<int>(data_line()) - 1);
        su::FindFMT(0, line, "fff", fmt);
        const int code = su::FindFMT_State.error_code;
        if (code == -1)
            break;
        if (code != 0)
            free_format_error(n);
        float x = 0, y = 0, s = 0;
        if (rt::read_fmt(line, fmt, {x, y, s}) != 0)
            continue;
        refuse_cut_last_line(n, line, 3, fields_before);
        const auto &irf = lkrn_resolution_tables::Irf_Parameters[k];
        const std::array<float, 2> r{irf.Tof_min_i, irf.Tof_max_i};
        // A limit of 1 or less leaves its side open. Excluded points are dropped before they are
        // counted or added to the sums.
        if ((r[0] > 1.0f && x < r[0]) || (r[1] > 1.0f && x > r[1]))
            continue;
        if (std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f)
            break;
        // Surplus points are counted but not stored, so the message after the loop can give the
        // full number.
        if (m >= max_point()) {
            ++beyond;
            continue;
        }
        ++m;
        refuse_negative_sigma(n, m, s, data_line());
        v.X(m) = x;
        const float sig = s * yf;
        const float var = sig * sig;
        // The sum uses the variances as read, before any substitute is put in, so a zero total
        // means that the bank gave no sigmas.
        S += var;
        const float ys = y * yf;
        // A point below 1.0E-5 with its own sigma keeps its intensity, as in layout 10.
        if (ys < 1.0e-5f && !(var > 0.0f)) {
            v.Y(m) = 1.0e-5f;
            v.VAR(m) = yf;
        } else {
            v.Y(m) = ys;
            v.VAR(m) = var > 0.0f ? var : yf; // a small sigma is the point's own
        }
        // RALF data wait for the division by bin width below, which changes both terms of this
        // ratio.
        if (!Ralf_Binning)
            v.IWW(m) = nint_at_least_one(v.Y(m) / v.VAR(m));
        if (m >= 2)
            D += x - v.X(m - 1);
    }
    if (beyond > 0)
        too_many_points(m + beyond);
    int &npts = v.NPTS();
    if (!Ralf_Binning) {
        if (m < 2)
            error_stop();
        npts = m;
        v.STEP() = D / static_cast<float>(m - 1);
    } else {
        // Each RALF point needs the x of the next one for its width, so m rows give m - 1 points.
        // Three rows are the least that leave two points and a nonzero divisor for the step.
        if (m < 3)
            error_stop();
        // Intensity scales with 1 / delta and variance with its square. Y = 400 and VAR = 640 over
        // a width of 8 become 50 and 10, and the weight is 5.
        for (int i = 1; i <= m - 1; ++i) {
            const float delta = v.X(i + 1) - v.X(i);
            if (delta == 0.0f)
                error_stop();
            v.Y(i) = v.Y(i) / delta;
            v.VAR(i) = v.VAR(i) / (delta * delta);
            v.IWW(i) = nint_at_least_one(v.Y(i) / v.VAR(i));
        }
        npts = m - 1;
        v.STEP() = D / static_cast<float>(npts - 1);
    }
    v.THMIN() = v.X(1);
    v.THMAX() = v.X(npts);
    listing_fmt("(a,f14.6)", {"    Sum of variances: ", S});
    Sigmas_From_File = S > 0.0f;
    // Written as a negation so that a sum that is not a number also takes this branch.
    if (!(S > 0.0f)) {
        for (int i = 1; i <= npts; ++i)
            v.VAR(i) = v.Y(i);
        t::Variance_Ratio[k] = 1.0f;
        listing("    Warning! Problem reading variances! => Variance assumed to be equal to "
                "Intensity ");
    }
    float chi = 0.0f;
    // Gives 100 * sqrt(N / sum of Y squared over VAR). For 100 points with Y = VAR = 400 the sum
    // is 40000 and the result 5 percent.
    for (int i = 1; i <= npts; ++i)
        chi += v.Y(i) * v.Y(i) / v.VAR(i);
    listing_fmt("(a,f12.4)",
                {"    Maximum R-expected: ", 100.0f * std::sqrt(static_cast<float>(npts) / chi)});
}

} // namespace lkrn_powder_data::detail
