#include "editor/shell/irf_file.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "engine/control_file/resolution_file.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

constexpr std::size_t Line_Length = 150;

std::string fmt(std::string_view f, const rt::OutList &items) {
    return rt::write_fmt(f, items);
}

// The first `count` values of the text in free format, as a list-directed read takes them
// (more are ignored); a failed read leaves `out` as it was. Read so, a value written back with
// the file's decimals reads again to the same number.
template <std::size_t N>
bool read_reals(const std::string &text, std::array<float, N> &out, std::size_t count = N) {
    std::array<float, N> v = out;
    if (rt::read_list(text, {rt::In(std::span<float>(v.data(), count))}) != 0)
        return false;
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(count), out.begin());
    return true;
}

bool read_real(const std::string &text, float &out) {
    std::array<float, 1> v{};
    if (!read_reals(text, v))
        return false;
    out = v[0];
    return true;
}

std::string word_of(const std::string &text) {
    std::string s(lkrn_text::trim_left(text));
    return lkrn_text::upper(s.substr(0, std::min(s.find(' '), std::size_t(4))));
}

std::string from(const std::string &line, std::size_t column) {
    return line.size() >= column ? line.substr(column - 1) : std::string();
}

// x in the file's field of `base`, with the decimals it needs to read back.
std::string num(float x, std::string_view base) {
    return fmt(Irf_Format(x, base), {x});
}

template <std::size_t N> std::string nums(const std::array<float, N> &x, std::string_view base) {
    std::string s;
    for (float e : x)
        s += num(e, base);
    return s;
}

// The keywords the engine reads on a page that the page has no place for: a save leaves
// them out. Constant wavelength: the energy range and constants, the bank's angle; the table
// of widths: the wavelengths and energy constants before its count; time of flight: the
// profile, the zero terms and the lookup lists.
bool engine_reads_unkept(int ireso, const std::string &word) {
    static const std::array<const char *, 3> cw{"ENRG", "S2ENRG", "TWOTH"};
    static const std::array<const char *, 2> table{"WAVE", "S2ENRG"};
    static const std::array<const char *, 8> tof{
        "NPROF",      "PROF",       "ZD2TOF",    "ZD2TOT", "LIST_SIG_GAM_ALF_BET",
        "LISTALFBET", "LIST_SHIFT", "LISTSIGGAM"};
    const auto any = [&word](const auto &keys) {
        return std::any_of(keys.begin(), keys.end(),
                           [&word](const char *k) { return word.rfind(k, 0) == 0; });
    };
    if (ireso == 4)
        return any(table);
    if (ireso == 5 || ireso == 6)
        return any(tof);
    if (ireso >= -1 && ireso <= 3 && ireso != 0)
        return any(cw);
    return false;
}

} // namespace

std::string Irf_Format(float x, std::string_view base) {
    // The width and decimals of "(fW.D)".
    int w = 0, d = 0, *at = &w;
    for (char c : base)
        if (c >= '0' && c <= '9')
            *at = 10 * *at + (c - '0');
        else if (c == '.')
            at = &d;
    if (base.substr(0, 2) != "(f" || at != &d || !std::isfinite(x))
        return std::string(base);
    // Nine significant digits tell every float apart; a tiny value needs its leading zeros too.
    const int most =
        d + 9 + std::max(0, -static_cast<int>(std::floor(std::log10(std::fabs(x) + 1e-30f))));
    std::string f;
    for (int dd = d, extra = 0; dd <= most; ++dd) {
        f = "(f" + rt::int_text(w + dd - d + extra) + "." + rt::int_text(dd) + ")";
        const std::string s = fmt(f, {x});
        // A value too wide for its field is written after a blank of its own.
        if (s.find('*') != std::string::npos || s.front() != ' ') {
            ++extra;
            --dd;
            continue;
        }
        float y = 0;
        if (rt::read_list(s, {y}) == 0 && y == x)
            return f;
    }
    return f;
}

const std::array<const char *, 6> Irf_Job_Words{"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
const std::array<int, 13> Irf_Profile_Codes{1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};

int Irf_Ireso_Of(const std::string &first_line) {
    const std::size_t at = first_line.find("ireso");
    if (at == std::string::npos)
        return 0;
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    su::getnum(first_line.substr(at + 5), v, iv, n);
    return n == 1 ? iv[0] : 0;
}

bool Irf_Job_Fits(const Irf_Values &v) {
    if (!v.Ticked.JOBT || v.Job == 0)
        return true;
    const bool tof = v.Job >= 5;
    if (v.Ireso == 5 || v.Ireso == 6)
        return tof;
    if (v.Ireso == 4 || v.Ireso == 0)
        return true;
    return !tof;
}

std::string Irf_File_Text(const Irf_Values &v) {
    std::string out;
    auto line = [&out](const std::string &l) {
        out += l;
        out += '\n';
    };
    const std::string title(lkrn_text::trim_right(v.Title));
    const std::size_t at = title.find("ireso");
    // The title before " ireso" and the layout's number, cut so that the line ends within
    // the columns a load reads: past them the number, or the word, would read back as no
    // layout, and the file would open without its table.
    const auto appended = [&v](std::string_view head) {
        const std::string tail = " ireso " + fmt("(i4)", {v.Ireso});
        head = head.substr(0, std::min(head.size(), Line_Length - tail.size()));
        return std::string(lkrn_text::trim_right(head)) + tail;
    };
    if (at == std::string::npos) {
        line(appended(title));
    } else if (Irf_Ireso_Of(title) != 0 || v.Ireso == 0) {
        line(title);
    } else {
        // The word without its number (a title cut at the line's length, or a word of its
        // text): the number goes after it, or the layout would read back as none.
        const std::string word = title.substr(0, at + 5) + fmt("(i4)", {v.Ireso});
        const std::string whole = word + title.substr(at + 5);
        if (whole.size() <= Line_Length && Irf_Ireso_Of(whole) == v.Ireso)
            line(whole);
        else if (word.size() <= Line_Length)
            line(word);
        else
            line(appended(std::string_view(title).substr(0, at)));
    }
    if (v.Ireso == 0)
        return out;
    const bool cw = v.Ireso >= -1 && v.Ireso <= 3;
    const bool tof = v.Ireso == 5 || v.Ireso == 6;
    if (v.Ireso != 4 && v.Ticked.JOBT && (cw || tof)) {
        line("!       JOBT");
        if (v.Job >= 1 && v.Job <= 6)
            line(std::string("JOBT ") + Irf_Job_Words[static_cast<std::size_t>(v.Job - 1)]);
    }
    if (cw) {
        if (v.Ticked.PROF) {
            line("!      Profile      Shape_1     Shape_2     Shape_3");
            const bool tch = v.Profile_Code == 7;
            line(fmt("(a,i6)", {"PROF ", v.Profile_Code}) + "   " +
                 nums(tch ? std::array<float, 3>{} : v.Shape, "(f12.4)"));
        }
        if (v.Ticked.WAVE) {
            line("!         Lambda_1    Lambda_2    Ratio");
            // The control file's six decimals: a synchrotron wavelength cut to four (0.413909
            // to 0.4139) moves every cell by 2e-5 of itself, ten times its deviation.
            line("WAVE " + nums(v.Wave, "(f12.6)"));
        }
        if (v.Ticked.GEOM) {
            static const std::array<const char *, 6> words{"GEOM BRAG", "GEOM DEBY", "GEOM SYNC ",
                                                           "GEOM PSD ", "GEOM TRMB", "GEOM TRMF "};
            line("!   Geometry Type");
            if (v.Geometry >= 1 && v.Geometry <= 6) {
                std::string g = words[static_cast<std::size_t>(v.Geometry - 1)];
                if (v.Geometry == 3 || v.Geometry == 4 || v.Geometry == 6)
                    g += num(v.Geometry_Value, "(f12.4)");
                line(g);
            }
        }
        if (v.Ticked.THRG) {
            line("!         Th_min       Step        Th_max");
            // A detector's step (0.013130) cut to 0.0131 gives a simulated pattern other points.
            line("THRG " + nums(v.Range, "(f12.6)"));
        }
        if (v.Ticked.CTHM) {
            line("!       Cos(TwoThetaMonochromator)^2");
            line("CTHM " + num(v.Cthm, "(f12.4)"));
        }
        if (v.Ticked.RKK) {
            line("!     Polarization factor");
            line("RKK " + num(v.Rkk, "(f12.4)"));
        }
        if (v.Ticked.ASYM) {
            line("!         S_L         S_D");
            line("ASYM " + nums(v.Asym, "(f12.4)"));
        }
        if (v.Ticked.UVW) {
            line(v.Ireso == -1
                     ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
                     : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
            for (int r = 0; r < std::max(1, std::min(v.Uvw_Rows, Irf_Max_Rows)); ++r) {
                const auto &u = v.Uvw[static_cast<std::size_t>(r)];
                line(nums(u, "(f12.5)"));
            }
        }
    } else if (v.Ireso == 4) {
        const int n = std::clamp(v.Points, 0, Irf_Max_Points);
        line("!   Points");
        line(fmt("(i4)", {n}));
        line("!     2-Theta     Gaussian-HW   Lorentzian-HW");
        for (int k = 0; k < n; ++k) {
            const auto &p = v.Point[static_cast<std::size_t>(k)];
            line(num(p[0], "(f15.4)") + num(p[1], "(f15.6)") + num(p[2], "(f15.6)"));
        }
    } else if (tof) {
        if (v.Ticked.TWOTH) {
            line("!     TwoThetaBank");
            line("TWOTH " + num(v.Twoth, "(f14.5)"));
        }
        if (v.Ticked.TOFRG) {
            line("!         Tof_min       Step        Tof_max");
            line("TOFRG " + nums(v.Range, "(f12.4)"));
        }
        if (v.Ticked.D2TOF) {
            if (v.Ireso == 5) {
                line("!      Dtt1_i         Dtt2_i");
                line("D2TOF " + nums(v.D2tof, "(f14.5)"));
            } else {
                line("!      Dtt1_i");
                line("D2TOF " + num(v.D2tof[0], "(f14.5)"));
            }
        }
        auto block = [&](bool ticked, const char *comment, const char *key, const float *x, int n) {
            if (!ticked)
                return;
            line(comment);
            std::string l = key;
            for (int k = 0; k < n; ++k)
                l += num(x[k], "(f14.5)");
            line(l);
        };
        block(v.Ticked.SIGMA, "!      Sig2_i        Sig1_i        Sig0_i", "SIGMA ", v.Sigma.data(),
              3);
        block(v.Ticked.GAMMA, "!      Gamma2_i      Gamma1_i      Gamma0_i", "GAMMA ",
              v.Gamma.data(), 3);
        block(v.Ticked.D2TOT, "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i", "D2TOT ",
              v.D2tot.data(), 4);
        block(v.Ticked.ALFBE, "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i", "ALFBE ",
              v.Alfbe.data(), 4);
        block(v.Ticked.ALFBT, "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i", "ALFBT ",
              v.Alfbt.data(), 4);
    }
    return out;
}

Irf_Read Read_Irf_File(const std::string &name, int ireso, Irf_Values &v) {
    Irf_Read r;
    v = Irf_Values{};
    v.Ireso = ireso;
    const int unit = rt::free_unit();
    const rt::Open_Options old{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};
    std::string record;
    if (unit < 0 || rt::open_unit(unit, name, old) != 0) {
        r.error = "Error reading IRF File! ";
        return r;
    }
    if (rt::read_record(unit, record) != 0) {
        rt::close_unit(unit);
        r.error = "Error reading IRF File! ";
        return r;
    }
    v.Title = lkrn_text::adjust_left(record.substr(0, std::min(record.size(), Line_Length)));
    // Carriage returns that end the title are line ends of an edited CRLF file, not text: kept,
    // each save would drop one more, as the reader takes one off the line.
    while (!v.Title.empty() && (v.Title.back() == ' ' || v.Title.back() == '\r'))
        v.Title.pop_back();
    int points = 0, rows = 0, number = 1;
    bool too_many_points = false, too_many_rows = false;
    std::vector<std::string> unkept;
    // A time-of-flight file shared by several patterns holds one section a pattern, each ended
    // by END: the page holds the first pattern's; read on, the later sections' values took its
    // places without a word.
    const bool tof = ireso == 5 || ireso == 6;
    int section_end = 0;
    while (rt::read_record(unit, record) == 0) {
        ++number;
        const std::string line = std::string(lkrn_text::trim(
            lkrn_text::adjust_left(record.substr(0, std::min(record.size(), Line_Length)))));
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        if (tof && section_end > 0) {
            unkept.push_back(name + ", line " + rt::int_text(number) +
                             ": the sections after the first (line " + rt::int_text(section_end) +
                             ", the later patterns') have no place on the page; a save leaves "
                             "them out");
            break;
        }
        if (tof && line.compare(0, 3, "END") == 0) {
            section_end = number;
            continue;
        }
        std::string key = lkrn_text::upper(line.substr(0, std::min<std::size_t>(5, line.size())));
        key = key.substr(0, key.find(' '));
        const std::string word = lkrn_text::upper(line.substr(0, line.find(' ')));
        const std::string at = name + ", line " + rt::int_text(number) + ": ";
        if (engine_reads_unkept(ireso, word))
            unkept.push_back(at + word + " has no place on the page; a save leaves it out");
        // The engine takes a third D2TOF value of a two-term file as its zero.
        if (key == "D2TOF" && ireso == 5 &&
            lkrn_resolution::Count_Items(from(line, 6), ' ', 127) == 3)
            unkept.push_back(at + "the third value of D2TOF (the zero) has no place on the page; "
                                  "a save leaves it out");
        auto &t = v.Ticked;
        if (key == "JOBT") {
            const std::string w = word_of(from(line, 5));
            v.Job = w == "XR"     ? 1
                    : w == "XRC"  ? 2
                    : w == "NEUT" ? 3
                    : w == "NEUC" ? 4
                    : w == "TOF"  ? 5
                    : w == "TOFC" ? 6
                                  : 0;
            t.JOBT = true;
        } else if (key == "PROF") {
            std::array<float, 4> p{};
            if ((t.PROF = read_reals(from(line, 5), p))) {
                v.Profile_Code = static_cast<int>(p[0]);
                v.Shape = {p[1], p[2], p[3]};
            }
        } else if (key == "THRG") {
            t.THRG = read_reals(from(line, 5), v.Range);
        } else if (key == "WAVE") {
            t.WAVE = read_reals(from(line, 5), v.Wave);
        } else if (key == "GEOM") {
            const std::string w = word_of(from(line, 5));
            v.Geometry = w == "BRAG"               ? 1
                         : w == "DEBY"             ? 2
                         : w == "SYNC"             ? 3
                         : w.substr(0, 3) == "PSD" ? 4
                         : w == "TRMB"             ? 5
                         : w == "TRMF"             ? 6
                                                   : 0;
            // The value just after the word, as the engine takes it: columns 11 and 10 when one
            // blank parts keyword and word, and further on after more blanks.
            if (v.Geometry == 3 || v.Geometry == 4 || v.Geometry == 6) {
                const std::string rest = from(line, 5);
                const std::size_t end = rest.find(' ', rest.find_first_not_of(' '));
                if (end != std::string::npos)
                    read_real(rest.substr(end), v.Geometry_Value);
            }
            t.GEOM = true;
        } else if (key == "CTHM") {
            t.CTHM = read_real(from(line, 5), v.Cthm);
        } else if (key == "RKK") {
            t.RKK = read_real(from(line, 4), v.Rkk);
        } else if (key == "ASYM") {
            t.ASYM = read_reals(from(line, 5), v.Asym);
        } else if (key == "D2TOF") {
            t.D2TOF = read_reals(from(line, 6), v.D2tof, ireso == 5 ? 2 : 1);
        } else if (key == "TWOTH") {
            t.TWOTH = read_real(from(line, 6), v.Twoth);
        } else if (key == "TOFRG") {
            t.TOFRG = read_reals(from(line, 6), v.Range);
        } else if (key == "D2TOT") {
            t.D2TOT = read_reals(from(line, 6), v.D2tot);
        } else if (key == "SIGMA") {
            t.SIGMA = read_reals(from(line, 6), v.Sigma);
        } else if (key == "GAMMA") {
            t.GAMMA = read_reals(from(line, 6), v.Gamma);
        } else if (key == "ALFBE") {
            t.ALFBE = read_reals(from(line, 6), v.Alfbe);
        } else if (key == "ALFBT") {
            t.ALFBT = read_reals(from(line, 6), v.Alfbt);
        } else {
            std::array<float, 10> x{};
            std::array<int, 10> ix{};
            int n = 0;
            su::getnum(line, x, ix, n);
            // The words getnum counted, each taken as the float nearest its text.
            if (n == 3 || n == 6) {
                std::array<float, 10> y = x;
                if (rt::read_list(line, {rt::In(std::span<float>(y.data(), n))}) == 0)
                    x = y;
            }
            if (n == 1) {
                v.Points = ix[0];
            } else if (n == 3) {
                // The tables hold 60 points and two rows: what follows is said, not kept.
                if (points < Irf_Max_Points)
                    v.Point[static_cast<std::size_t>(points++)] = {x[0], x[1], x[2]};
                else
                    too_many_points = true;
            } else if (n == 6) {
                if (rows < Irf_Max_Rows) {
                    auto &u = v.Uvw[static_cast<std::size_t>(rows++)];
                    std::copy(x.begin(), x.begin() + 6, u.begin());
                    t.UVW = true;
                } else {
                    too_many_rows = true;
                }
            }
        }
    }
    rt::close_unit(unit);
    v.Uvw_Rows = rows;
    if (v.Points > Irf_Max_Points) {
        too_many_points = true;
        v.Points = Irf_Max_Points;
    }
    if (too_many_points)
        r.dropped.push_back(name + ": only the first 60 points of the table are kept");
    if (too_many_rows)
        r.dropped.push_back(name + ": only the first two resolution rows are kept");
    r.dropped.insert(r.dropped.end(), unkept.begin(), unkept.end());
    r.ok = true;
    return r;
}

} // namespace lkrn_vosil
