// The reflection files of the ten data kinds, the repair of intensities and sigmas, the
// ordering by two-theta and the scale factor.
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/siftora/siftora.h"

namespace lkrn_siftora {

namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
namespace ru = lkrn_reflections_utilities;

namespace {

bool integral(const Vec3 &h) {
    return mg::zbelongv(std::span<const float>(h.data(), 3));
}

Vec3 rounded(const Vec3 &h) {
    return {static_cast<float>(mg::nint(h[0])), static_cast<float>(mg::nint(h[1])),
            static_cast<float>(mg::nint(h[2]))};
}

void removed(const Vec3 &h) {
    rt::write_unit(Console, "(a,3f8.3)",
                   {" => Removed reflection (non-integer): ", h[0], h[1], h[2]});
}

bool integer_kind(int kind) {
    return kind == 0 || kind == 3 || kind == 4 || kind == 7;
}

// Indices, key and repairs of one record; false when the record is dropped.
bool accept(Siftora_Run &R, Observation &o) {
    const auto &S = R.S;
    const int kind = S.Data_Kind;
    if (integer_kind(kind)) {
        if (kind == 7 && S.K_Given && o.Arm >= 1 && o.Arm <= static_cast<int>(R.Kind7_K.size()))
            o.H += R.Kind7_K[o.Arm - 1];
        if (S.Trans_Given)
            o.H = S.Trans * o.H;
    } else if (integral(o.H)) {
        o.H = S.Trans_Given ? S.Trans * o.H : rounded(o.H);
    } else if (kind == 8) {
        if (!S.Trans_Given) {
            removed(o.H);
            return false;
        }
        o.H = S.Trans * o.H;
    } else if (S.K_Given) {
        // Satellites follow the matrix like k itself, so that both stay in one setting.
        if (S.Trans_Given)
            o.H = S.Trans * o.H;
        R.Real_Indices = true;
    } else if (!S.Trans_Given) {
        removed(o.H);
        return false;
    } else {
        o.H = S.Trans * o.H;
    }
    // Without a vector the matrix must lead to integral indices, whatever the kind and the
    // indices read: a fractional result was rounded to a neighbour and averaged with it.
    if (S.Trans_Given && !S.K_Given && !integral(o.H)) {
        removed(o.H);
        return false;
    }

    if (kind == 7) {
        o.Key = lkrn_reflections_utilities::hs_r(o.H, S.Cell);
    } else if (kind == 0 || kind == 1 || (S.Cell_Given && S.Wave_Given)) {
        const float s = lkrn_reflections_utilities::hs_r(o.H, S.Cell);
        o.Key = 2.0f * mg::asind_sp(S.Lambda * s);
    }

    if (kind == 0 || kind == 1 || kind == 7) {
        if (o.Inten < 1.0e-4f)
            o.Inten = 1.0e-4f;
        if (o.Sigma < 1.0e-5f)
            o.Sigma = std::sqrt(std::abs(o.Inten));
    }
    if (o.Inten <= 0.0f)
        o.Inten = 0.001f;
    if (o.Sigma <= 0.0f)
        o.Sigma = 0.004f;
    return true;
}

// A record that cannot be read, or that holds a number that is no finite real, stops the run
// at its line: the data used to end there without a word, and NaN reached the .int file.
[[noreturn]] void bad_record(const Siftora_Run &R,
                             const std::string &reason = "the reflection record cannot be read") {
    const long line = rt::unit_record(Unit_Reflections).value_or(0);
    stop({" => Error reading the reflection file " + R.S.Input_File + " at line " +
          rt::int_text(line)},
         {R.S.Input_File, line, reason});
}

// Whether a read gave a record: false at the end of the file.
bool more(const Siftora_Run &R, int ier) {
    if (ier == rt::IOSTAT_END)
        return false;
    if (ier != 0)
        bad_record(R);
    return true;
}

// One record of a fixed layout whose sigma field begins at column sigma_col. A line that ends
// before it (cut short) is refused: its blank fields would read as zeros, and the repaired
// sigma of a zero intensity outweighs every measurement of its group. A blank line keeps the
// meaning that its zeros give it.
int read_fixed(const Siftora_Run &R, std::string_view fmt, std::size_t sigma_col,
               rt::InList targets) {
    std::string line;
    const int ier = rt::read_record(Unit_Reflections, line);
    if (ier != 0)
        return ier;
    const std::size_t used = lkrn_text::trim_right(line).size();
    if (used > 0 && used < sigma_col)
        bad_record(R, "the record ends before its sigma column " +
                          rt::int_text(static_cast<long>(sigma_col)));
    const int status = rt::read_fmt(line, fmt, targets);
    return status == rt::IOSTAT_END ? rt::IOSTAT_EOR : status;
}

// The refinement program's reader gives a record of its .int files the reals that the format
// lacks after the code (its lists of extracted F^2 carry three angles, not four): here they
// are read past the end of the record, as zeros, where the format's reversion would take the
// next line for them.
std::string with_spare_reals(std::string fmt) {
    if (const std::size_t close = fmt.rfind(')'); close != std::string::npos)
        fmt.insert(close, ",4f8.0");
    return fmt;
}

bool finite(const Observation &o) {
    for (float v : {o.H[0], o.H[1], o.H[2], o.Inten, o.Sigma, o.Key, o.Angle[0], o.Angle[1],
                    o.Angle[2], o.Laue[0], o.Laue[1], o.Laue[2], o.Laue[3]})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Indices 0 0 0 are the direct beam, no reflection: in the .int file such a line would end
// the refinement's list before any reflection (the list is ordered by two-theta).
bool origin(const Vec3 &h) {
    return integral(h) && mg::nint(h[0]) == 0 && mg::nint(h[1]) == 0 && mg::nint(h[2]) == 0;
}

void store(Siftora_Run &R, Observation &o) {
    if (!finite(o))
        bad_record(R);
    if (!ru::hkl_listable(o.H))
        bad_record(R, "an index is beyond 999");
    if (!accept(R, o))
        return;
    if (origin(o.H)) {
        rt::write_unit(Console, "(a,i8)",
                       {" => Removed reflection (0 0 0) at line ",
                        static_cast<int>(rt::unit_record(Unit_Reflections).value_or(0))});
        return;
    }
    if (!ru::hkl_listable(o.H))
        bad_record(R, "an index is beyond 999 after the transformation");
    R.Obs.push_back(o);
}

Vec3 vec(const std::array<int, 3> &h) {
    return {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

// Kinds 4, 5, 6 and 9: run number, indices, intensity, sigma and four angles on one line.
template <class Index>
void read_one_line_kind(Siftora_Run &R, std::string_view fmt, std::size_t sigma_col,
                        bool stop_at_zero) {
    while (true) {
        Observation o;
        std::array<Index, 3> h{};
        std::array<float, 4> a{};
        if (!more(R, read_fixed(
                         R, fmt, sigma_col,
                         {o.Numor, std::span<Index>(h), o.Inten, o.Sigma, std::span<float>(a)})))
            return;
        if (stop_at_zero && o.Numor == 0)
            return;
        o.H = {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
        o.Key = a[0];
        o.Angle = {a[1], a[2], a[3]};
        store(R, o);
    }
}

// The format of a kind-5 file from the places of the first two dots of its first line.
std::string kind5_format(const std::string &first, const std::string &input_file,
                         std::size_t &sigma_col) {
    if (first.size() >= 10 && first[9] == '.') {
        sigma_col = 6 + 3 * 6 + 8 + 1;
        return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
    }
    const std::size_t p0 = first.find('.');
    const std::size_t p1 = p0 == std::string::npos ? std::string::npos : first.find('.', p0 + 1);
    const long p = static_cast<long>(p0) + 1;
    const long w = p1 == std::string::npos ? 0 : static_cast<long>(p1 - p0);
    const long d = w - p + 6;
    // A format that cannot be built would read every line wrongly.
    if (p1 == std::string::npos || w >= 100 || d < 0 || d > 9)
        stop({" => Cannot build the reading format from the first line of the file:",
              " => " + std::string(lkrn_text::trim_right(first))},
             {input_file, 1, {}});
    const std::string fmt = "(i6,3f" + rt::int_text(w) + "." + rt::int_text(d) + ",2f10.2,4f8.2)";
    sigma_col = static_cast<std::size_t>(6 + 3 * w + 10 + 1);
    rt::write_record(Console, " => Will use format " + fmt);
    return fmt;
}

void read_kind7(Siftora_Run &R) {
    auto &S = R.S;
    std::string line;
    auto copy = [&](bool required) {
        if (rt::read_record(Unit_Reflections, line) != 0)
            return !required;
        R.Line_Buffer = line;
        rt::write_record(Unit_Int, line);
        return true;
    };
    while (true) {
        if (rt::read_record(Unit_Reflections, line) != 0)
            return;
        R.Line_Buffer = line;
        rt::write_record(Unit_Int, line);
        if (!line.empty() && line[0] == '(')
            break;
    }
    const std::string_view f = lkrn_text::trim(line);
    R.Kind7_Format = std::string(f.substr(0, std::min<std::size_t>(50, f.size())));
    if (!copy(true))
        return;
    if (S.K_Given) {
        int nk = 0;
        if (!copy(true) || rt::read_list(line, {nk}) != 0)
            return;
        for (int i = 0; i < nk; ++i) {
            int num = 0;
            std::array<float, 3> k{};
            if (!copy(true) || rt::read_list_all(line, {num, std::span<float>(k)}) != 0)
                return;
            R.Kind7_K.push_back({k[0], k[1], k[2]});
        }
        R.Real_Indices = true;
    }
    while (rt::read_record(Unit_Reflections, line) == 0) {
        R.Line_Buffer = line;
        if (!line.empty() && (line[0] == '#' || line[0] == '!')) {
            rt::write_record(Unit_Int, line);
            continue;
        }
        Observation o;
        std::array<int, 3> h{};
        int ier;
        if (S.K_Given)
            ier = rt::read_fmt(
                line, R.Kind7_Format,
                {std::span<int>(h), o.Arm, o.Inten, o.Sigma, o.Code, std::span<float>(o.Laue)});
        else
            ier = rt::read_fmt(
                line, R.Kind7_Format,
                {std::span<int>(h), o.Inten, o.Sigma, o.Code, std::span<float>(o.Laue)});
        if (ier != 0)
            bad_record(R);
        if (h[0] == 0 && h[1] == 0 && h[2] == 0 && o.Arm == 0)
            return;
        // A vector the header does not hold left the satellite at the indices of a main
        // reflection, and it was averaged with it.
        if (S.K_Given && (o.Arm < 0 || o.Arm > static_cast<int>(R.Kind7_K.size())))
            bad_record(R, "vector " + rt::int_text(o.Arm) + " is not one of the " +
                              rt::int_text(static_cast<long>(R.Kind7_K.size())) + " of the header");
        o.H = vec(h);
        store(R, o);
    }
}

} // namespace

void Read_Reflections(Siftora_Run &R) {
    auto &S = R.S;
    const int kind = S.Data_Kind;
    const bool needs_cell = kind == 0 || kind == 1 || kind == 2 || kind == 7 || kind == 8;
    const bool needs_wave = kind == 0 || kind == 1 || kind == 2 || kind == 8;
    // A missing cell or wavelength is the control file's: an interactive run has none to
    // name, and the reflection file lacks nothing.
    const std::string input = S.Control_Mode ? S.Control_File : std::string();
    if (needs_cell && !S.Cell_Given)
        stop({" => UNIT CELL not GIVEN! Modify your input file."}, {input, 0, {}});
    if (needs_wave && !S.Wave_Given)
        stop({" => WAVELENGTH not GIVEN! Modify your input file."}, {input, 0, {}});

    std::string line;
    switch (kind) {
    case 0:
        while (true) {
            Observation o;
            std::array<int, 3> h{};
            if (!more(R, read_fixed(R, "(3i4,2f8.2)", 21, {std::span<int>(h), o.Inten, o.Sigma})))
                break;
            if (h[0] == 0 && h[1] == 0 && h[2] == 0)
                break;
            o.H = vec(h);
            store(R, o);
        }
        break;
    case 1:
        while (true) {
            Observation o;
            // One line, one reflection: a short line must not take the numbers of the next.
            const int ier = rt::read_record(Unit_Reflections, line);
            if (!more(R, ier))
                break;
            if (lkrn_text::trim(line).empty())
                continue;
            const int got =
                rt::read_list_all(line, {std::span<float>(o.H.data(), 3), o.Inten, o.Sigma});
            if (got == rt::IOSTAT_END)
                bad_record(R, "the line holds fewer than the five numbers h k l F2 sigma");
            if (got != 0)
                bad_record(R);
            store(R, o);
        }
        break;
    case 2: {
        static constexpr std::string_view fmt = "(i6,3f7.3,2f10.2,3f8.2)";
        R.Line_Buffer = fmt;
        while (true) {
            Observation o;
            std::array<float, 3> a{};
            if (!more(R, read_fixed(R, fmt, 38,
                                    {o.Numor, std::span<float>(o.H.data(), 3), o.Inten, o.Sigma,
                                     std::span<float>(a)})))
                break;
            o.Angle = a;
            const bool second = rt::read_record(Unit_Reflections, line) == 0;
            store(R, o);
            if (!second)
                break;
        }
        break;
    }
    case 3: {
        std::string fmt;
        float lambda = 0.0f;
        if (rt::read_record(Unit_Reflections, line) != 0)
            break;
        R.Line_Buffer = line;
        // The refinement program's own .int files have comment lines after the title, which
        // its reader passes over: the space group and cell of an extracted list before the
        // format line, "!  Lambda  Itypdata  iPow" and a column heading after it.
        auto next = [&] {
            int ier = 0;
            while ((ier = rt::read_record(Unit_Reflections, line)) == 0) {
                const std::string_view v = lkrn_text::trim_left(line);
                if (v.empty() || (v[0] != '!' && v[0] != '#'))
                    break;
            }
            return ier;
        };
        if (next() != 0)
            break;
        R.Line_Buffer = line;
        fmt = std::string(lkrn_text::trim(line));
        const std::string record_fmt = with_spare_reals(fmt);
        if (next() != 0)
            break;
        R.Line_Buffer = line;
        if (rt::read_list(line, {lambda}) != 0)
            break;
        S.Lambda = lambda;
        while (true) {
            Observation o;
            std::array<int, 3> h{};
            int code = 0;
            const int ier = next();
            if (!more(R, ier))
                break;
            R.Line_Buffer = line;
            if (rt::read_fmt(line, record_fmt,
                             {std::span<int>(h), o.Inten, o.Sigma, code, o.Key,
                              std::span<float>(o.Angle)}) != 0)
                bad_record(R);
            o.H = vec(h);
            store(R, o);
        }
        break;
    }
    case 4:
        read_one_line_kind<int>(R, "(i6,3i4,2f10.2,4f8.2)", 29, true);
        break;
    case 5: {
        if (rt::read_record(Unit_Reflections, line) != 0)
            break;
        R.Line_Buffer = line;
        std::size_t sigma_col = 0;
        const std::string fmt = kind5_format(line, S.Input_File, sigma_col);
        rt::rewind_unit(Unit_Reflections);
        read_one_line_kind<float>(R, fmt, sigma_col, false);
        break;
    }
    case 6:
        read_one_line_kind<float>(R, "(i4,3f6.2,2f10.2,4f8.2)", 33, false);
        break;
    case 7:
        read_kind7(R);
        break;
    case 8: {
        static constexpr std::string_view fmt = "(i8,6f8.3,2f10.2)";
        R.Line_Buffer = fmt;
        while (true) {
            Observation o;
            float om = 0, ga = 0, nu = 0;
            if (!more(R, read_fixed(R, fmt, 67,
                                    {o.Numor, std::span<float>(o.H.data(), 3), om, ga, nu, o.Inten,
                                     o.Sigma})))
                break;
            o.Angle = {om, nu, ga};
            store(R, o);
        }
        break;
    }
    case 9:
        read_one_line_kind<float>(R, "(i6,3f10.4,2f10.2,4f8.2)", 47, false);
        break;
    default:
        break;
    }

    const int n = static_cast<int>(R.Obs.size());
    rt::write_unit(Console, "(a,i6)", {" => Total number of reflections read: ", n});
    // A format with no layout reads nothing: the fault is its HKL_T line, not the file.
    const bool no_layout = kind < 0 || kind > 9;
    if (n < 3)
        stop({" => The number of reflections is TOO LOW! ... there is a problem!",
              " => Last read line: " + std::string(lkrn_text::trim(R.Line_Buffer))},
             no_layout && S.Control_Mode ? Stop_Place{S.Control_File, S.Data_Kind_Line,
                                                      "HKL_T " + rt::int_text(kind) +
                                                          " is not a reflection format (0 to 9)"}
                                         : Stop_Place{S.Input_File, 0, {}});
}

void Order_Reflections(Siftora_Run &R) {
    const int n = static_cast<int>(R.Obs.size());
    std::vector<float> key(n);
    for (int i = 0; i < n; ++i)
        key[i] = R.Obs[i].Key;
    std::vector<int> indx(n);
    mg::sort_r(key, n, indx);
    std::vector<Observation> ordered;
    ordered.reserve(n);
    for (int i = 0; i < n; ++i)
        ordered.push_back(R.Obs[indx[i] - 1]);
    R.Obs.swap(ordered);
    if (R.S.Scale_Given)
        for (Observation &o : R.Obs) {
            o.Inten *= R.S.Scale;
            o.Sigma *= R.S.Scale;
        }
}

void Write_Kind_Description(const Siftora_Run &R) {
    std::vector<std::string> l;
    switch (R.S.Data_Kind) {
    case 0:
        l = {
            " Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)"};
        break;
    case 1:
        l = {" Format of the reflections file =>  FREE format:  h k l intens sigma "};
        break;
    case 2:
        l = {" Data from an integration file with two lines per reflection (*.fsq)",
             " Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) ",
             " For reading the items: Numor, h k l Int Sigma gamma nu phi"};
        break;
    case 3:
        l = {" Data in Kestrand *.int format           ",
             " Format of the reflections read in the file ",
             " For reading the items:  h k l Int Sigma angles(1:4)"};
        break;
    case 4:
        l = {" Data from an integration file, one line per reflection, integer indices (*.col)",
             " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) ",
             " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
        break;
    case 5:
        l = {" Data from an integration file, one line per reflection, real indices (*.col)",
             " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) ",
             " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
        break;
    case 6:
        l = {" Data from an integration file of a second instrument, four-digit numors (*.col)",
             " Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) ",
             " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
        break;
    case 7:
        l = {" Data from a time-of-flight Laue list written for the refinement program",
             " Format of the reflections file => " + std::string(lkrn_text::trim(R.Kind7_Format)),
             R.S.K_Given
                 ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                 : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "};
        break;
    case 8:
        l = {" Data from a flipping-ratio file (*.bpbres)",
             " (Warning: if the orientation of the crytal is not in a  ",
             "  symmetry direction, use 'P 1' as space group)",
             " Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) ",
             " For reading the items: Numor, h k l omega gamma nu R Sigma(R) "};
        break;
    case 9:
        l = {
            " Data from a modified integration file, one line per reflection, real indices (*.col)",
            " Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) ",
            " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
        break;
    default:
        return;
    }
    for (const std::string &s : l)
        rt::write_record(Unit_Listing, s);
    rt::write_record(Unit_Listing, "");
}

} // namespace lkrn_siftora
