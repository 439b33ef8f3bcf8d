/*
 * Takes the title and the resolution code from the first record, then sorts each later line by its
 * first word. Known keywords go to keyword_line, and the rest go to number_line, which places a
 * row by how many numbers it holds. The first record has to come first, because the number of
 * values read for D2TOF depends on the resolution code. A line that does not parse raises no
 * error: its presence flag, where it has one, is simply not set by it.
 */
#include "plotter/files/irf_reader.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_plotter {

namespace rn = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace {

std::string upper(std::string_view s) {
    return lkrn_string_utilities::u_case(s);
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(s.size(), n)));
}

// Reads n reals from the text into values; true when all of them read.
template <std::size_t N> bool reals(std::string_view text, std::array<float, N> &values, int n) {
    // The read works on a copy of the old values, so a failed read changes nothing and the entries
    // past n stay as they were.
    std::array<float, N> v = values;
    if (rn::read_list(text, {rn::In(std::span<float>(v.data(), static_cast<std::size_t>(n)))}) != 0)
        return false;
    values = v;
    return true;
}

bool real(std::string_view text, float &value) {
    float v = 0;
    if (rn::read_list(text, {v}) != 0)
        return false;
    value = v;
    return true;
}

// A word of up to 4 characters, upper case, blank-padded.
bool word4(std::string_view text, std::string &word) {
    std::string w;
    if (rn::read_list(text, {w}) != 0)
        return false;
    // Padding lets callers compare against fixed four-character words: "tof" becomes "TOF " and so
    // differs from "TOFC".
    word = upper(trim(w)).substr(0, 4);
    word.resize(4, ' ');
    return true;
}

// Expects a line without leading blanks and its first word in upper case. Flags follow a
// successful read, except for GEOM, which is marked present as soon as a word follows it.
void keyword_line(Irf_Data_Type &d, const std::string &key, const std::string &line) {
    // Skips the keyword and one separator, so for "THRG 10 0.05 120" the rest starts at offset 5.
    // The minimum keeps the offset inside a line that holds the keyword alone.
    const std::string_view rest = std::string_view(line).substr(
        std::min(line.size(), key == "RKK" ? std::size_t{3} : key.size() + 1));
    auto set = [&](Irf_Flag f, bool ok) {
        if (ok)
            d.present[f] = 1;
    };
    std::string word;
    if (key == "JOBT") {
        if (!word4(rest, word))
            return;
        // "XR" arrives padded as "XR  ", so its first three characters are "XR " and give job 1.
        // Comparing three characters for "XRC" leaves the fourth free.
        const std::string three = word.substr(0, 3);
        const int job = three == "XR "   ? 1
                        : three == "XRC" ? 2
                        : word == "NEUT" ? 3
                        : word == "NEUC" ? 4
                        : word == "TOF " ? 5
                        : word == "TOFC" ? 6
                                         : 0;
        // An unknown word keeps the job of an earlier JOBT line.
        if (job != 0)
            d.job = job;
        set(Irf_JOBT, d.job != 0);
    } else if (key == "PROF") {
        int code = 0;
        std::array<float, 3> v{};
        // The code and the three values are stored together or not at all, so a short line leaves
        // the previous set whole.
        if (rn::read_list(rest, {code, v[0], v[1], v[2]}) == 0) {
            d.prof = code;
            d.prof_values = v;
            set(Irf_PROF, true);
        }
    } else if (key == "GEOM") {
        if (!word4(rest, word))
            return;
        d.present[Irf_GEOM] = 1;
        const std::string three = word.substr(0, 3);
        // An unknown word gives 0 here although the line is already marked present.
        d.geom = word == "BRAG"   ? 1
                 : word == "DEBY" ? 2
                 : word == "SYNC" ? 3
                 : three == "DSP" ? 4
                 : word == "TRMB" ? 5
                 : word == "TRMF" ? 6
                                  : 0;
        // The parameter stands in a fixed column of the line.
        if (d.geom == 3 || d.geom == 5)
            real(std::string_view(line).substr(std::min<std::size_t>(line.size(), 10)),
                 d.geom_parameter);
        else if (d.geom == 4)
            real(std::string_view(line).substr(std::min<std::size_t>(line.size(), 9)),
                 d.geom_parameter);
    } else if (key == "THRG" || key == "TOFRG") {
        set(key == "THRG" ? Irf_THRG : Irf_TOFRG, reals(rest, d.range, 3));
    } else if (key == "WAVE") {
        set(Irf_WAVE, reals(rest, d.wave, 3));
    } else if (key == "CTHM") {
        set(Irf_CTHM, real(rest, d.cthm));
    } else if (key == "RKK") {
        set(Irf_RKK, real(rest, d.rkk));
    } else if (key == "ASYM") {
        set(Irf_ASYM, reals(rest, d.asym, 2));
    } else if (key == "D2TOF") {
        set(Irf_D2TOF, reals(rest, d.d2tof, d.ireso == 6 ? 2 : 1));
    } else if (key == "TWOTH") {
        set(Irf_TWOTH, real(rest, d.twoth));
    } else if (key == "D2TOT") {
        set(Irf_D2TOT, reals(rest, d.d2tot, 4));
    } else if (key == "SIGMA") {
        set(Irf_SIGMA, reals(rest, d.sigma, 3));
    } else if (key == "GAMMA") {
        set(Irf_GAMMA, reals(rest, d.gamma, 3));
    } else if (key == "ALFBE") {
        set(Irf_ALFBE, reals(rest, d.alfbe, 4));
    } else if (key == "ALFBT") {
        set(Irf_ALFBT, reals(rest, d.alfbt, 4));
    }
}

// This list has to match the branches of keyword_line. A keyword with a branch there but no entry
// here would be sent to number_line instead.
bool is_keyword(const std::string &key) {
    for (const char *k : {"JOBT", "PROF", "GEOM", "THRG", "WAVE", "CTHM", "RKK", "ASYM", "D2TOF",
                          "TWOTH", "TOFRG", "D2TOT", "SIGMA", "GAMMA", "ALFBE", "ALFBT"})
        if (key == k)
            return true;
    return false;
}

// Lines with one, three or six numbers are kept, and other counts are ignored.
void number_line(Irf_Data_Type &d, const std::string &line) {
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    lkrn_string_utilities::getnum(line, v, iv, n);
    // The words counted, each the float nearest its text as the engine reads it (getnum sums
    // the digits in float, a last bit off the engine's value).
    if (n == 3 || n == 6) {
        // Reading into a copy leaves getnum's values in use if the list read fails.
        std::array<float, 10> x = v;
        if (rn::read_list(line,
                          {rn::In(std::span<float>(x.data(), static_cast<std::size_t>(n)))}) == 0)
            v = x;
    }
    if (n == 1) {
        // A later line with a single number replaces an earlier one.
        d.single_number = iv[0];
    } else if (n == 3) {
        // Rows beyond the table are ignored.
        if (d.three_count < static_cast<int>(d.three.size()))
            std::copy_n(v.begin(), 3, d.three[static_cast<std::size_t>(d.three_count++)].begin());
    } else if (n == 6) {
        // The table has two rows. Further rows are dropped, while the presence flag is set all the
        // same.
        if (d.six_count < static_cast<int>(d.six.size()))
            std::copy_n(v.begin(), 6, d.six[static_cast<std::size_t>(d.six_count++)].begin());
        d.present[Irf_Six_Numbers] = 1;
    }
}

} // namespace

void Read_Irf_File(const std::string &name, Irf_Data_Type &irf, int &error, std::string &message) {
    irf = {};
    error = 0;
    const std::string n(trim(name));
    const std::string file = n.find('.') != std::string::npos ? n : n + ".irf";
    const int unit = rn::free_unit();
    if (unit < 0 || !rn::file_exists(file) ||
        rn::open_unit(unit, file, {rn::Status::Old, rn::Action::Read}) != 0) {
        message = "Error when openning the IRF File: " + n + ".irf";
        error = 1;
        return;
    }
    std::string line;
    if (rn::read_record(unit, line) != 0) {
        rn::close_unit(unit);
        message = "Error reading IRF File: " + n + ".irf";
        error = 1;
        return;
    }
    auto &d = irf;
    line = cut(line, 150);
    // The title keeps the whole trimmed line, including the text the resolution code is taken from
    // below.
    d.title = std::string(lkrn_text::trim_right(trim_left(line)));
    // The search is for lower-case "ireso". Unless exactly one number is found after it, the code
    // stays 0.
    if (const auto k = line.find("ireso"); k != std::string::npos) {
        std::string rest = line.substr(k);
        lkrn_string_utilities::cutst(rest);
        std::array<float, 10> v{};
        std::array<int, 10> iv{};
        int count = 0;
        lkrn_string_utilities::getnum(rest, v, iv, count);
        if (count == 1)
            d.ireso = iv[0];
    }
    // The end of the file and a read error both end the loop quietly, with what was read so far
    // kept.
    while (rn::read_record(unit, line) == 0) {
        line = std::string(lkrn_text::trim_right(trim_left(cut(line, 150))));
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        std::string key = cut(line, 5);
        // Five characters are enough for the longest keyword. "thrg 10 0.05" is cut to "thrg ",
        // then at the blank, and becomes "THRG". Without a blank, find returns npos and all five
        // characters stay.
        key = upper(key.substr(0, key.find(' ')));
        if (is_keyword(key))
            keyword_line(d, key, line);
        else
            number_line(d, line);
    }
    rn::close_unit(unit);
}

} // namespace lkrn_plotter
