/*
 * Parses the satellite search input into a local Sat_Search_Type, checks it, and publishes it as
 * the global Sat_Search that the k-vector search reads. Read_Sat_File drives everything: a keyword
 * loop fills the settings and the raw list values, later steps settle lattice, grid notes and grid
 * size, and convert turns the values into d*, position and window. Bad lines are thrown as Failed;
 * these and later errors reach the caller through failure. Sat_Search is replaced, and the listing
 * header written, only after the last check has passed.
 */
#include "tools/vexpro/vexpro.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_vexpro {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

namespace {

constexpr int Console = 6;

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

enum class List_Kind { None, Two_Theta, Dstar, Q, D, Tof };

struct Keyword_List {
    std::string_view keyword;
    List_Kind kind;
};
constexpr std::array<Keyword_List, 5> List_Keywords{{{"2THETA_LIST", List_Kind::Two_Theta},
                                                     {"D*_LIST", List_Kind::Dstar},
                                                     {"Q_LIST", List_Kind::Q},
                                                     {"D_LIST", List_Kind::D},
                                                     {"TOF_LIST", List_Kind::Tof}}};

// Thrown in the keyword loop and caught at its end in Read_Sat_File. Lines count from 1; 0 means
// that no single line is to blame.
struct Failed {
    std::string message;
    int line = 0;
};

// What the console line of the run says, once, after the file and the line.
void failure(const std::string &message, int line) {
    // Skips the leading blanks, = and > of the listing style, so " => No unit cell" is stored as
    // "No unit cell". The message must hold some other character, since substr throws on npos.
    Sat_Failure = message.substr(message.find_first_not_of(" =>"));
    Sat_Failure_Line = line;
}

bool finite(std::span<const float> v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// A cell that has a metric: positive edges and angles that close a volume.
bool possible_cell(const std::array<float, 6> &c) {
    if (!finite(c) || !(c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f))
        return false;
    const float d2r = 0.017453292f;
    const float ca = std::cos(c[3] * d2r), cb = std::cos(c[4] * d2r), cg = std::cos(c[5] * d2r);
    // This is the squared volume for unit edges, and bounds_and_parents divides by the same
    // expression. Angles of 90 give 1; 60, 60 and 130 give about -0.23, because the third exceeds
    // the sum of the others.
    return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg > 0.0f;
}

// a = b, alpha = beta = 90 and gamma = 120 degrees, to the digits a cell line gives.
bool hexagonal_axes(const std::array<float, 6> &c) {
    // The edge test is relative, the angle tests absolute: with a = 5, b may differ by 0.005, an
    // angle by less than 0.01 degrees.
    return std::fabs(c[0] - c[1]) <= 1.0e-3f * c[0] && std::fabs(c[3] - 90.0f) < 0.01f &&
           std::fabs(c[4] - 90.0f) < 0.01f && std::fabs(c[5] - 120.0f) < 0.01f;
}

// Gives each list value its d* (S), its position in 2theta or TOF (P) and the half width of its
// window in d* (E), so that Match_Satellites compares in d* whatever the list held. Nothing is
// checked here: a zero d leaves an infinite S for Read_Sat_File to refuse.
void convert(Sat_Search_Type &T, List_Kind kind, std::vector<float> x) {
    const std::size_t n = x.size();
    if (n > 1) {
        // d* grows with 2theta and Q but falls with d and TOF, so the direction wanted depends on
        // the kind. Only the two ends are compared: d values 5, 3, 2 stay and 2, 3, 5 are
        // reversed, which makes d* rise in both cases, but a mixed list is not sorted.
        const bool increasing_dstar =
            kind == List_Kind::Two_Theta || kind == List_Kind::Dstar || kind == List_Kind::Q;
        if (increasing_dstar ? x.front() > x.back() : x.back() > x.front())
            std::reverse(x.begin(), x.end());
    }
    T.Nsat = static_cast<int>(n);
    T.S.assign(n, 0.0f);
    T.P.assign(n, 0.0f);
    T.E.assign(n, 0.0f);
    const float t = T.Tolerance, lambda = T.Lambda, dtt1 = T.Dtt1;
    for (std::size_t i = 0; i < n; ++i) {
        float &S = T.S[i], &P = T.P[i], &E = T.E[i];
        switch (kind) {
        case List_Kind::Two_Theta:
            S = 2.0f * std::sin(x[i] * 0.008726646f) / lambda;
            P = x[i];
            // The derivative of 2 sin(theta)/lambda by 2theta is cos(theta)/lambda, with the
            // tolerance taken to radians. For 2theta = 60, wavelength 1 and tolerance 0.3, S is 1
            // and E is 0.3 * 0.017453 * 0.866 = 0.00453.
            E = t * 0.017453292f * std::cos(x[i] * 0.008726646f) / lambda;
            continue;
        case List_Kind::Tof:
            S = dtt1 / x[i];
            P = x[i];
            // Tolerance times the slope of dtt1/TOF: dtt1 = 5000, TOF = 10000 and a tolerance of
            // 20 give S = 0.5 and E = 0.001.
            E = t * dtt1 / (x[i] * x[i]);
            continue;
        case List_Kind::Dstar:
            S = x[i];
            break;
        case List_Kind::Q:
            S = x[i] / 6.2831855f;
            break;
        case List_Kind::D:
            S = 1.0f / x[i];
            break;
        case List_Kind::None:
            break;
        }
        // The d*, Q and d lists carry no instrument position, so P is worked out for the mode in
        // force; 2theta and TOF lists have already taken theirs from the input.
        if (T.Tof_Mode) {
            if (kind == List_Kind::D) {
                P = dtt1 * x[i];
                E = t * dtt1 / (P * P);
            } else {
                P = dtt1 / S;
                E = t * S * S / dtt1;
            }
        } else {
            const float ls = lambda * S;
            P = 2.0f * std::asin(ls / 2.0f) * 57.29578f;
            // sqrt(4 - ls * ls) is 2 cos(theta), so this equals the window of a 2theta list at the
            // same angle. Once ls exceeds 2 no angle reaches that d*, and P and E both become NaN.
            E = t * 0.008726646f * std::sqrt(4.0f - ls * ls) / lambda;
        }
    }
}

// Reports the settings as the search will use them, so it has to run after convert and after
// Expected_R is known.
void write_header(int u, const Sat_Search_Type &T) {
    for (std::string_view s : {"", "", "   *********************************************",
                               "   *              PROGRAM VEXPRO               *",
                               "   *********************************************",
                               "   (Latkern diffraction suite developers, December 2026)", ""})
        put(u, s);
    std::string title = T.Title;
    title.resize(132, ' ');
    put(u, " => Title: " + title);
    put(u, rt::write_fmt("(a,i5)", {" => NO. of observations:", T.Nsat}));
    if (T.Cw_Mode)
        put(u, rt::write_fmt("(a,f8.4)", {" => Angular tolerance (degrees 2theta):", T.Tolerance}));
    else
        put(u, rt::write_fmt("(a,f12.4)", {" => TOF tolerance (micro-seconds):", T.Tolerance}));
    const auto &c = T.Cell;
    put(u, " => Cell parameters");
    put(u, rt::write_fmt("(a,f10.4,a,f10.4,a,f10.4)",
                         {"              a=", c[0], "    b=", c[1], "      c=", c[2]}));
    put(u, rt::write_fmt("(a,f10.4,a,f10.4,a,f10.4)",
                         {"          alpha=", c[3], " beta=", c[4], "  gamma=", c[5]}));
    if (T.Cw_Mode)
        put(u, rt::write_fmt("(a,f8.5)", {"     Wavelength=", T.Lambda}));
    else
        put(u, rt::write_fmt("(a,f12.3)", {"     TOF = dtt1 * d,  dtt1=", T.Dtt1}));
    put(u, "");
    put(u, rt::write_fmt("(a,i2)", {" => Number of solutions to be retained: ", T.Nsol}));
    put(u, " => Input superstructure reflections:");
    put(u, "");
    if (T.Cw_Mode) {
        put(u, "     2*Theta      Dstar      Error(Dstar)");
        for (int i = 0; i < T.Nsat; ++i)
            put(u, rt::write_fmt("(5x,f7.3,4x,f7.4,4x,f7.4,i5)", {T.P[i], T.S[i], T.E[i], i + 1}));
    } else {
        put(u, "             TOF       Dstar      Error(Dstar)");
        for (int i = 0; i < T.Nsat; ++i)
            put(u, rt::write_fmt("(5x,f12.3,4x,f7.4,4x,f7.4,i5)", {T.P[i], T.S[i], T.E[i], i + 1}));
    }
    put(u, "");
    put(u, " => The R_factor used below is defined as:");
    put(u, "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
    put(u, rt::write_fmt("(a,i3,a)", {"    (where the sum is extended to", T.Nsat, " terms)"}));
    const std::string expected = rt::write_fmt(
        "(a,f10.4)", {" => The expected maximum R-factor for a solution is: ", T.Expected_R});
    put(u, expected);
    put(Console, expected);
    put(u, "");
    put(u, rt::write_fmt("(a,i2,a,i2)",
                         {" => Lattice = ", T.Lattice_Type, " => Harmonic index = ", T.Harmonic}));
    static constexpr std::array<std::string_view, 7> names{
        " => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
        " => F-Centered lattice", " => I-Centered lattice",
        " => C-Centered lattice", " => A-Centered lattice",
        " => B-Centered lattice"};
    // Lattice_Type must be 1 to 7 here. The names follow the letters PRFICAB looked up in
    // Read_Sat_File, as do the cases of centred_allows, so all three must change together.
    put(u, names[T.Lattice_Type - 1]);
    if (!T.Commensurate) {
        const auto &k = T.K_Range;
        put(u, "");
        put(u, " => Propagation vector to be searched between:");
        put(u, rt::write_fmt("(a,2f8.4,a)", {"     (Kxmin, Kxmax) =  (", k[0], k[1], ")"}));
        put(u, rt::write_fmt("(a,2f8.4,a)", {"     (Kymin, Kymax) =  (", k[2], k[3], ")"}));
        put(u, rt::write_fmt("(a,2f8.4,a)", {"     (Kzmin, Kzmax) =  (", k[4], k[5], ")"}));
        put(u, "");
    }
    for (int v : {u, Console}) {
        put(v, "");
        put(v, " => Writing partial results ...");
        put(v, "");
    }
}

// The first six values of a list as written, one blank apart (commas separate them too).
std::string six_words(std::string_view text) {
    // The words are not read as numbers, so the note repeats the user's own digits: "0,0.5, 0 1"
    // becomes "0 0.5 0 1". Fewer than six are returned as they are.
    std::string out;
    int count = 0;
    for (std::size_t at = 0; count < 6;) {
        at = text.find_first_not_of(" ,\t", at);
        if (at == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" ,\t", at), text.size());
        out += (count++ == 0 ? "" : " ") + std::string(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// The first number of a text, free format.
bool first_number(std::string_view text, float &v) {
    return rt::read_list(text, {v}) == 0;
}

} // namespace

void Read_Sat_File(int &error) {
    error = 1;
    Sat_Failure.clear();
    Sat_Failure_Line = 0;
    const std::string name = trimmed(Sat_File_Name);
    if (!rt::file_exists(name)) {
        // This exit writes its own warning and leaves Sat_Failure empty; the later error exits
        // write nothing and fill it.
        put(Console, " => Warning! ... File: " + name + ", not found! ");
        return;
    }
    int n = 0;
    su::number_lines(name, n);
    if (n <= 0) {
        // A folder, or a file the user may not read, is not an empty file.
        failure(rt::file_readable(name) ? "The file contains nothing" : "The file cannot be opened",
                0);
        return;
    }
    std::vector<std::string> lines(n, std::string(132, ' '));
    su::reading_lines(name, n, lines);

    Sat_Search_Type T;
    bool cell_given = false;
    List_Kind kind = List_Kind::None;
    // Line numbers from 1 for the messages; 0 also means that the keyword was not given, which the
    // note on the default grid relies on.
    int list_line = 0, k_div_line = 0, k_range_line = 0;
    std::string range_text = "0 1 0 1 0 1";
    std::vector<float> values;
    try {
        for (int i = 0; i < n; ++i) {
            std::string line = su::u_case(lines[i]);
            line.erase(0, line.find_first_not_of(' ') == std::string::npos
                              ? line.size()
                              : line.find_first_not_of(' '));
            const std::size_t blank = line.find(' ');
            // The longest keyword, K_COMMENSURATE, has 14 characters, so cutting a longer word to
            // 15 cannot turn it into a keyword. A blank line gives an empty key and reaches the
            // continue below.
            std::string key = line.substr(0, blank);
            if (key.size() > 15)
                key.resize(15);
            const std::string args = blank == std::string::npos ? "" : line.substr(blank + 1);
            if (key == "TITLE") {
                T.Title = trimmed(args);
            } else if (key == "SPGR") {
                const std::size_t c = args.find_first_not_of(' ');
                // The index in this string plus one is the lattice type: a symbol starting with F
                // is found at 2 and gives 3. A missing or unknown letter leaves the type as it
                // was.
                const std::size_t at = c == std::string::npos
                                           ? std::string::npos
                                           : std::string_view("PRFICAB").find(args[c]);
                if (at != std::string::npos)
                    T.Lattice_Type = static_cast<int>(at) + 1;
            } else if (key == "LONG-OUTPUT") {
                T.Output = Output_Level::Long;
            } else if (key == "SHORT-OUTPUT") {
                T.Output = Output_Level::Short;
            } else if (key == "NO-OUTPUT") {
                T.Output = Output_Level::None;
            } else if (key == "NSOL") {
                // An unreadable or non-positive number falls back to 10, while one above
                // Max_Solutions is an error. At least one slot is needed, since Insert_Solution
                // looks at R[0] without a test.
                if (rt::read_list(args, {T.Nsol}) != 0 || T.Nsol < 1)
                    T.Nsol = 10;
                if (T.Nsol > Max_Solutions)
                    throw Failed{" => Error reading the NSOL value: at most " +
                                     rt::int_text(Max_Solutions) + " solutions are kept",
                                 i + 1};
            } else if (key == "K_COMMENSURATE") {
                T.Commensurate = true;
            } else if (key == "CWTOL" || key == "TOFTOL") {
                const bool cw = key == "CWTOL";
                // One branch serves both modes. If the pair cannot be read, the first number alone
                // is enough, and the tolerance becomes 0.3 degrees or 20 microseconds.
                float &first = cw ? T.Lambda : T.Dtt1;
                if (rt::read_list(args, {first, T.Tolerance}) != 0) {
                    if (!first_number(args, first))
                        throw Failed{" => Error reading the " + key + " values", i + 1};
                    T.Tolerance = cw ? 0.3f : 20.0f;
                }
                // A negative tolerance gives windows that hold no calculated satellite.
                if (!std::isfinite(first) || !std::isfinite(T.Tolerance) || T.Tolerance < 0.0f)
                    throw Failed{" => Error reading the " + key + " values", i + 1};
                T.Cw_Mode = cw;
                T.Tof_Mode = !cw;
            } else if (key == "CELL") {
                auto &c = T.Cell;
                if (rt::read_list_all(args, {c[0], c[1], c[2], c[3], c[4], c[5]}) != 0 ||
                    !possible_cell(c))
                    throw Failed{" => Error reading the cell parameters", i + 1};
                cell_given = true;
            } else if (key == "HARMONIC") {
                if (rt::read_list(args, {T.Harmonic}) != 0)
                    throw Failed{" => Error reading the HARMONIC value", i + 1};
            } else if (key == "K_RANGE") {
                auto &k = T.K_Range;
                if (rt::read_list_all(args, {k[0], k[1], k[2], k[3], k[4], k[5]}) != 0 ||
                    !finite(k))
                    throw Failed{" => Error reading the k-vectors range values", i + 1};
                k_range_line = i + 1;
                range_text = six_words(args);
            } else if (key == "K_DIV") {
                auto &d = T.K_Div;
                if (rt::read_list_all(args, {d[0], d[1], d[2]}) != 0)
                    throw Failed{" => Error reading number of divisions of k-vector ranges", i + 1};
                k_div_line = i + 1;
            } else {
                const auto it =
                    std::find_if(List_Keywords.begin(), List_Keywords.end(),
                                 [&](const Keyword_List &k) { return k.keyword == key; });
                if (it == List_Keywords.end())
                    continue;
                int count = 0;
                if (rt::read_list(args, {count}) != 0 || count < 0)
                    throw Failed{" => Error reading the number of observation in " +
                                     std::string(it->keyword),
                                 i + 1};
                // The tables are sized from the count, once the file holds its lines; a line
                // without a finite number is refused.
                if (count > n - 1 - i)
                    throw Failed{" => Error reading the satellite list: " + rt::int_text(count) +
                                     " values announced, " + rt::int_text(n - 1 - i) +
                                     " lines follow",
                                 i + 1};
                // A later list replaces an earlier one, values and kind together. The loop does
                // not jump over the value lines; it meets them again, and as they start with a
                // number they match no keyword.
                values.assign(count, 0.0f);
                for (int j = 0; j < count; ++j)
                    if (!first_number(lines[i + 1 + j], values[j]) || !std::isfinite(values[j]))
                        throw Failed{" => Error reading the satellite list", i + 2 + j};
                kind = it->kind;
                list_line = i + 1;
            }
        }
    } catch (const Failed &f) {
        failure(f.message, f.line);
        return;
    }
    if (!cell_given) {
        failure(" => No unit cell parameters have been provided!", 0);
        return;
    }
    if (kind == List_Kind::None) {
        failure(" => No list of satellite peak positions has been provided!", 0);
        return;
    }
    // The R condition -h+k+l = 3n holds on hexagonal axes only; on rhombohedral axes the
    // cell is primitive.
    if (T.Lattice_Type == 2 && !hexagonal_axes(T.Cell))
        T.Lattice_Type = 1;
    // A reversed range, or a range cut in no divisions, is searched at its minimum only, and
    // the defaults are a grid of millions of points: the listing says what is searched.
    if (!T.Commensurate) {
        const std::string at = " => " + trimmed(name) + ", line ";
        for (int a = 0; a < 3; ++a) {
            const std::string k = std::string("k") + "xyz"[a];
            // Axis a has its minimum at 2a and its maximum at 2a + 1. The 1.0e-6 below is the
            // limit grid_divisions uses for an empty range, which gets no note on divisions.
            const float lo = T.K_Range[2 * a], hi = T.K_Range[2 * a + 1];
            const std::string only =
                ": only " + k + " =" + rt::write_fmt("(f8.4)", {lo}) + " is searched";
            if (hi < lo)
                T.Grid_Notes.push_back(at + rt::int_text(k_range_line) + ": the range of " + k +
                                       " is reversed (" + k + "max below " + k + "min)" + only);
            else if (hi - lo >= 1.0e-6f && T.K_Div[a] < 1)
                T.Grid_Notes.push_back(at + rt::int_text(k_div_line) + ": " +
                                       rt::int_text(T.K_Div[a]) + " divisions of the range of " +
                                       k + only);
        }
        // The note gives the grid searched: the defaults of what is missing, the rest as given.
        if (k_range_line == 0 || k_div_line == 0)
            T.Grid_Notes.push_back(" => No " + std::string(k_range_line == 0 ? "K_RANGE" : "") +
                                   (k_range_line == 0 && k_div_line == 0 ? " or " : "") +
                                   (k_div_line == 0 ? "K_DIV" : "") + " in " + trimmed(name) +
                                   ": the default grid is searched (K_RANGE " + range_text +
                                   ", K_DIV " + rt::int_text(T.K_Div[0]) + " " +
                                   rt::int_text(T.K_Div[1]) + " " + rt::int_text(T.K_Div[2]) + ")");
    }
    // The grid is walked point by point with integer counters.
    if (!T.Commensurate) {
        // Each axis has one point more than it has divisions. With 1289 divisions on all three the
        // total is 1290 cubed, 2146689000, and fits; with 1290 it is 2151685171 and the file is
        // refused.
        const std::array<int, 3> nd = grid_divisions(T);
        const long long total = (nd[0] + 1LL) * (nd[1] + 1LL) * (nd[2] + 1LL);
        if (total > std::numeric_limits<int>::max()) {
            failure(" => Error reading number of divisions of k-vector ranges: a grid of more "
                    "than " +
                        rt::int_text(std::numeric_limits<int>::max()) + " points",
                    k_div_line);
            return;
        }
    }
    // Wavelength, dtt1, tolerance and mode may stand on lines after the list, so the conversion
    // waits until the whole file has been read.
    convert(T, kind, values);
    // Positions that give no d* (a d of zero, a 2theta past the wavelength's reach), or no
    // window around it (a 2theta at or past 180 degrees).
    for (int i = 0; i < T.Nsat; ++i)
        if (!std::isfinite(T.S[i]) || !(T.S[i] > 0.0f) || !std::isfinite(T.E[i]) ||
            !(T.E[i] >= 0.0f) || !std::isfinite(T.P[i])) {
            // The line given is that of the list keyword: convert may have reversed the order, so
            // i no longer tells which line held the value. A 2theta of 200 with tolerance 0.3 ends
            // here because cos 100 degrees makes E negative.
            failure(" => Error reading the satellite list", list_line);
            return;
        }
    // Each term is the largest relative misfit at which that satellite still matches. Two
    // satellites with E/S of 0.004 and 0.006 give an Expected_R of 1 and a Max_R of 2, in percent.
    float r = 0.0f;
    for (int i = 0; i < T.Nsat; ++i)
        r += T.E[i] / T.S[i];
    T.Expected_R = 100.0f * r;
    T.Max_R = 2.0f * T.Expected_R;
    Sat_Search = std::move(T);
    error = 0;
    write_header(Kup_Unit, Sat_Search);
}

} // namespace lkrn_vexpro
