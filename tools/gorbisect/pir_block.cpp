/*
 * Writes the block of irreducible representations that belong to one space group and one k vector,
 * taken from the PIR data table. Write_PIR_Irreps loads the table once, turns the group's text
 * into a number, finds the group's range of records and selects those whose first arm falls on k.
 * It then computes all operator symbols and matrices in memory before writing a line. Records and
 * space groups are numbered from 1, while the table's arrays start at 0. The range and arm helpers
 * read the shared PIR_Data, so they are of use only after it has been loaded.
 */
#include "tools/gorbisect/pir_block.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/gorbisect/pir_data.h"

namespace lkrn_gorbisect {

namespace rt = lkrn_runtime;
namespace pd = lkrn_pir_data;
namespace cs = lkrn_crystallographic_symmetry;
namespace ms = lkrn_magnetic_symmetry;

namespace {

constexpr int Max_Selected = 24;
// Bounds the sum of the three absolute differences between k and a record's arm, not each one. The
// cast keeps the float's value, which is slightly above 0.001, for a comparison done in double.
constexpr double K_Tolerance = static_cast<double>(0.001f);

// First and last record of some groups in the complete data file.
struct Telling_Row {
    // Record numbers count from 1 and both ends belong to the range.
    int sg, first, last;
};
constexpr std::array<Telling_Row, 9> Telling_Rows{{
    {1, 1, 9},
    {2, 10, 26},
    {3, 27, 53},
    {14, 302, 327},
    {62, 2776, 2833},
    {136, 6454, 6516},
    {221, 9791, 9862},
    {225, 10022, 10075},
    {230, 10259, 10294},
}};

// Turns a 1-based record number into an array index; n must be at least 1, since 0 would wrap to a
// huge index.
std::size_t ri(int n) {
    return static_cast<std::size_t>(n - 1);
}

// A complete file fills every slot; its ranges must then be those of the data file.
bool ranges_agree(std::string &message) {
    // A single slot with space group 0 means the table is only partly filled, and its ranges are
    // then accepted without comparison.
    for (int n = 1; n <= pd::PIR_Records; ++n)
        if (pd::PIR_Data.sgnumber[ri(n)] == 0)
            return true;
    // For example, group 3 must run from record 27 to 53; a shifted or missing record changes one
    // of the ends and the block is refused.
    for (const Telling_Row &r : Telling_Rows) {
        int first = 0, last = 0;
        if (!pir_sg_range(r.sg, first, last) || first != r.first || last != r.last) {
            message = "PIR_data.txt: the records of space group " + rt::int_text(r.sg) +
                      " are not " + rt::int_text(r.first) + " to " + rt::int_text(r.last);
            return false;
        }
    }
    return true;
}

// The first arm of record n evaluated with the parameters set to k; zero denominators
// count as 1.
std::array<double, 3> first_arm(int n, const std::array<float, 3> &k) {
    // The record holds four groups of three numerators and a denominator: a constant, then the
    // factors of k[0], k[1] and k[2]. With 0 1 0 2, then 1 0 0 1, then zeros, k = (0.3, 0.5, 0)
    // gives (0.3, 1/2, 0).
    const auto &s = pd::PIR_Data;
    const std::size_t p = static_cast<std::size_t>(s.kvec_start[ri(n)] - 1);
    auto e = [&](int i) {
        return static_cast<double>(s.kvec_store[p + static_cast<std::size_t>(i)]);
    };
    auto den = [&](int i) { return e(i) == 0 ? 1.0 : e(i); };
    std::array<double, 3> kappa{};
    for (int j = 1; j <= 3; ++j)
        kappa[static_cast<std::size_t>(j - 1)] = e(j - 1) / den(3) + e(3 + j) * k[0] / den(7) +
                                                 e(7 + j) * k[1] / den(11) +
                                                 e(11 + j) * k[2] / den(15);
    return kappa;
}

// Lets rounding noise pass: -0.999999 counts as -1, while a single 0.5 makes the whole matrix
// non-integral.
bool integral(std::span<const double> m) {
    return std::all_of(m.begin(), m.end(),
                       [](double v) { return std::abs(v - std::round(v)) <= 1.0e-5; });
}

} // namespace

// Brings a symbol to the spelling of pir_sg_symbols by joining its words and marking screw axes:
// "P 21/c" becomes "P2_1/c" and "P 21 21 21" becomes "P2_12_12_1". Within quotes a blank is
// dropped without ending the word.
std::string pir_compact_symbol(std::string_view text) {
    std::string out;
    std::string word;
    bool quoted = false;
    auto flush = [&] {
        if (word.size() >= 2)
            for (std::size_t i = 0; i + 1 < word.size(); ++i)
                if (word[i] >= '1' && word[i] <= '6' && word[i + 1] >= '1' && word[i + 1] <= '6') {
                    // Only the first pair of adjacent digits from 1 to 6 in a word is split, so
                    // the blanks between axes matter.
                    word.insert(i + 1, "_");
                    break;
                }
        out += word;
        word.clear();
    };
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted)
            flush();
        else if (c != ' ')
            word += c;
    }
    // The last word has no blank after it and would be lost without this call.
    flush();
    return out;
}

// Accepts a number or a symbol, giving 62 for "62", and 0 for an unknown symbol. A number is
// returned as read, so the caller has to check that it lies in 1 to 230.
int pir_sg_number(std::string_view text) {
    int n = 0;
    if (rt::read_list(text, {rt::In(n)}) == 0)
        return n;
    const std::string compact = pir_compact_symbol(text);
    for (std::size_t i = 0; i < pir_sg_symbols.size(); ++i)
        if (pir_sg_symbols[i] == compact)
            return static_cast<int>(i) + 1;
    return 0;
}

// Scans for the first and last record of the group that have a k vector; both ends are 0 when
// there is none. Records between them are not checked, so a caller has to test nkvec again.
bool pir_sg_range(int sg, int &first, int &last) {
    first = last = 0;
    if (pd::PIR_Data.sgnumber.empty())
        return false;
    for (int n = 1; n <= pd::PIR_Records; ++n)
        if (pd::PIR_Data.sgnumber[ri(n)] == sg && pd::PIR_Data.nkvec[ri(n)] > 0) {
            if (first == 0)
                first = n;
            last = n;
        }
    return first != 0;
}

// Returns true only after the whole block is written. False with an empty message means there is
// nothing to write, such as a blank group or no matching record; false with a message means a
// failure. The caller keeps loaded between calls so that the table is read once, and a failed read
// leaves it false.
bool Write_PIR_Irreps(int unit, std::string_view folder, std::string_view space_group,
                      const std::array<float, 3> &k, bool &loaded, std::string &message) {
    message.clear();
    if (!loaded) {
        if (!pd::pir_data_read(folder)) {
            message = pd::ERR_PIR_Mess;
            return false;
        }
        loaded = true;
    }
    const std::string text(space_group.substr(0, std::min<std::size_t>(80, space_group.size())));
    if (text.find_first_not_of(' ') == std::string::npos)
        return false;
    const int sg = pir_sg_number(text);
    if (sg < 1 || sg > 230)
        return false;
    if (!ranges_agree(message))
        return false;
    int first = 0, last = 0;
    if (!pir_sg_range(sg, first, last))
        return false;

    cs::Space_Group_Type group;
    // The group is built from its number, so the spelling of the symbol has no influence on it.
    cs::Set_SpaceGroup(rt::int_text(sg), group);
    ms::Kvector_Group_Type gk;
    ms::Set_Group_Of_K({k[0], k[1], k[2]}, group, gk);
    const int nk = gk.nk;
    const auto &s = pd::PIR_Data;

    std::vector<int> selected;
    for (int i = first; i <= last; ++i) {
        // The distance test alone is not enough: an arm that simply repeats the three parameters
        // equals any k. Comparing the star count with nk drops such a record at a special point.
        if (s.nkvec[ri(i)] < 1 || s.nstar[ri(i)] != nk)
            continue;
        const auto kappa = first_arm(i, k);
        const double d =
            std::abs(kappa[0] - k[0]) + std::abs(kappa[1] - k[1]) + std::abs(kappa[2] - k[2]);
        // An arm fixed at 1/3 is taken for k = 0.333, which is off by 0.00033, but not for 0.33,
        // which is off by 0.0033.
        if (d <= K_Tolerance)
            selected.push_back(i);
    }
    if (selected.empty())
        return false;
    if (selected.size() > Max_Selected) {
        message = "More than 24 representations of space group " + rt::int_text(sg) +
                  " match k: no block of irreducible representations is written";
        return false;
    }

    // Everything is computed before the first line goes out, so a failure writes nothing.
    const int nops = s.nops[ri(first)];
    // Sized for the largest operator count, so that a record's operator number can index them
    // directly.
    std::vector<std::string> symbols(pd::PIR_Max_Ops);
    std::vector<std::vector<std::vector<double>>> mats(
        selected.size(), std::vector<std::vector<double>>(pd::PIR_Max_Ops));
    for (std::size_t g = 0; g < selected.size(); ++g) {
        const int i = selected[g];
        const int d = s.irdim[ri(i)];
        // The matrices are computed at the record's own arm, so a k typed as 0.333 is replaced by
        // the 1/3 that the record holds.
        const auto kappa = first_arm(i, k);
        std::fill(symbols.begin(), symbols.end(), std::string());
        for (int m = 1; m <= s.nops[ri(i)]; ++m) {
            pd::Op_Matrix op{};
            if (!pd::pir_data_unpack_operatormatrix(i, m, op)) {
                message = pd::ERR_PIR_Mess;
                return false;
            }
            cs::Rot3 r{};
            cs::Vec3f t{};
            for (std::size_t a = 0; a < 3; ++a) {
                for (std::size_t b = 0; b < 3; ++b)
                    r(a, b) = op[a][b] / op[3][3];
                // op[3][3] is the common denominator. The casts make this a floating-point
                // division: 1 over 2 gives 0.5.
                t[a] = static_cast<float>(op[a][3]) / static_cast<float>(op[3][3]);
            }
            symbols[static_cast<std::size_t>(m - 1)] = cs::get_symsymbi(r, t).substr(0, 40);
            std::vector<double> &mat = mats[g][static_cast<std::size_t>(m - 1)];
            // A dimension below 1 still gets one element, and the same max(d, 1) is passed on as
            // the matrix size.
            mat.assign(static_cast<std::size_t>(std::max(d, 1) * std::max(d, 1)), 0.0);
            if (!pd::pir_data_get_irmatrix(i, kappa[0], kappa[1], kappa[2], op, mat,
                                           std::max(d, 1))) {
                message = pd::ERR_PIR_Mess;
                return false;
            }
            // Single precision, as the block keeps its matrices.
            for (double &v : mat)
                v = static_cast<double>(static_cast<float>(v));
        }
    }

    auto trimmed = [](std::string_view v) {
        const auto b = v.find_first_not_of(' ');
        return b == std::string_view::npos
                   ? std::string()
                   : std::string(v.substr(b, v.find_last_not_of(' ') - b + 1));
    };
    // From here on only output follows; the checks that can refuse the block are all above.
    rt::write_record(unit, "! Put the number of operators, irreps and dimensions of each irrep   " +
                               trimmed(text));
    rt::OutList head{"FULL_GROUP_IR ", nops, static_cast<int>(selected.size())};
    for (int i : selected)
        head.add(s.irdim[ri(i)]);
    rt::write_unit(unit, "(a,2i4,48i3)", head);
    for (int f = 1; f <= nops; ++f) {
        rt::write_record(unit, "SG_SYMM: " + trimmed(symbols[static_cast<std::size_t>(f - 1)]));
        for (std::size_t g = 0; g < selected.size(); ++g) {
            const int d = s.irdim[ri(selected[g])];
            const std::vector<double> &mat = mats[g][static_cast<std::size_t>(f - 1)];
            std::vector<double> rows;
            // Row by row; the matrix is held column by column.
            for (int a = 0; a < d; ++a)
                for (int b = 0; b < d; ++b)
                    rows.push_back(mat.empty() ? 0.0 : mat[static_cast<std::size_t>(b * d + a)]);
            // The number is the position among the selected representations, counted from 1, not
            // the record number in the table.
            const std::string label = "IRREPR#" + rt::int_text(g + 1) + "  ";
            rt::OutList line{label};
            // The format is chosen for each matrix, so one representation can have integer lines
            // and decimal lines for different operators.
            if (integral(rows)) {
                for (double v : rows)
                    line.add(static_cast<int>(std::lround(v)));
                rt::write_unit(unit, "(a,2304i3)", line);
            } else {
                for (double v : rows)
                    line.add(v);
                rt::write_unit(unit, "(a,2304f10.5)", line);
            }
        }
    }
    return true;
}

} // namespace lkrn_gorbisect
