#include "engine/control_file/pcr_background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_pattern_params.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_background {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace pp = lkrn_pcr_pattern_params;
using lkrn_pcr_lines::Read_Data_Line;

std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}
float &val(int p, int s) {
    return t::Pattern_Globals.value(p, s);
}
float &cod(int p, int s) {
    return t::Pattern_Globals.code(p, s);
}

int signed_nba(int p) {
    const int n = std::abs(t::Nba[idx(p)]);
    return t::Background_Sign[idx(p)] < 0 ? -n : n;
}

// Six values, then six codes, of the slots from first on.
bool read_set(int p, int first, int n = 6) {
    std::string line;
    std::array<rt::In, 6> v{val(p, first),     val(p, first + 1), val(p, first + 2),
                            val(p, first + 3), val(p, first + 4), val(p, first + 5)};
    std::array<rt::In, 6> c{cod(p, first),     cod(p, first + 1), cod(p, first + 2),
                            cod(p, first + 3), cod(p, first + 4), cod(p, first + 5)};
    const std::string templ(static_cast<std::size_t>(n), 'f');
    return Read_Data_Line(line, templ,
                          std::span<const rt::In>(v.data(), static_cast<std::size_t>(n))) &&
           Read_Data_Line(line, templ,
                          std::span<const rt::In>(c.data(), static_cast<std::size_t>(n)));
}

// An optional set: a record beginning with '!' stands in its place and is consumed. A record
// of more than six values is no set of coefficients but the next pattern's instrument line
// ("Zero Code Dtt1 Code ...", eight or nine values) after a single comment: the set is absent
// and the record left to its reader, which took two of its lines as background before.
bool read_optional_set(int p, int first) {
    std::string line;
    if (lkrn_pcr_lines::Read_Raw_Line(line) != 0)
        return true; // the end of the file is reported by the next reader
    if (!line.empty() && line[0] == '!')
        return true;
    lkrn_pcr_lines::Give_Back_Line();
    if (lkrn_pcr_lines::Count_Values(line) > 6)
        return true;
    if (read_set(p, first))
        return true;
    // A line that is no number (the phase name after a block without its comment lines)
    // stands where either was needed: say which, above FindFMT's pointer to it.
    auto &st = lkrn_string_utilities::FindFMT_State;
    if (st.error_code < 1 || st.error_code > 12)
        return false;
    const char *const set = first == 26 ? "third" : "fourth";
    const std::string file(
        lkrn_text::trim(rt::unit_file(lkrn_pcr_lines::Pcr_Unit).value_or("the control file")));
    // FindFMT's own text gives way; its quoted line, pointer and line number stay.
    auto &m = st.message_lines;
    const std::array<std::string, 3> kept{m.lines[1], m.lines[2], m.lines[3]};
    m.lines[0] = " => " + file + ": background of pattern " + rt::int_text(p) +
                 " (Nba = " + rt::int_text(signed_nba(p)) + ")";
    m.lines[1] = std::string("    its ") + set +
                 " set of six coefficients, or a line beginning with '!' in its place, was "
                 "expected";
    for (std::size_t k = 0; k < 3; ++k)
        m.lines[k + 2] = kept[k];
    m.line_count = 5;
    return false;
}

bool read_profiles(int p) {
    const std::size_t i = idx(p);
    std::string line;
    int count = 0;
    std::array<float, 10> v{}, c{};
    if (!Read_Data_Line(line, "iffffffffff", {count, std::span<float>(v)}))
        return false;
    if (count > 10) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i3)",
                          {" Too many profiles contributing to background of pattern# ", p}),
            0);
        return false;
    }
    count = std::max(count, 0);
    t::Background_Profile_Count[i] = count;
    // A count of 0 has no codes line: FindFMT would skip an empty one and take the next.
    if (count > 0 && !Read_Data_Line(line, "ffffffffff",
                                     {std::span<float>(c.data(), static_cast<std::size_t>(count))}))
        return false;
    for (int k = 0; k < count; ++k) {
        val(p, 291 + k) = v[static_cast<std::size_t>(k)];
        cod(p, 291 + k) = c[static_cast<std::size_t>(k)];
        if (pp::Vary_Has(p, "add_back") && std::abs(cod(p, 291 + k)) < 0.001f)
            cod(p, 291 + k) = 1.0f;
        if (pp::Fix_Has(p, "add_back"))
            cod(p, 291 + k) = 0.0f;
    }
    if (lkrn_pcr_lines::Read_Raw_Line(line) != 0)
        return true;
    if (line.find("Codes") == std::string::npos) {
        lkrn_pcr_lines::Give_Back_Line();
        return true;
    }
    std::array<std::string, 10> words;
    if (!Read_Data_Line(line, "9999999999", {std::span<std::string>(words)}))
        return false;
    for (int k = 0; k < count; ++k)
        t::Background_Profile_Codes[i][static_cast<std::size_t>(k)] =
            lkrn_text::trim(words[static_cast<std::size_t>(k)]);
    return true;
}

// The number after "back_" in a line, when it is there and readable.
int back_count(const std::string &line) {
    const auto at = line.find("back_");
    if (at == std::string::npos)
        return 0;
    int m = 0;
    if (rt::read_list(std::string_view(line).substr(at + 5), {m}) != 0)
        return 0;
    return m;
}

bool apply_back_keywords(int p) {
    const auto &vf = t::Vary_Fix_Lines[idx(p)];
    const int mv = vf.vary ? back_count(vf.vary_line) : 0;
    const int mf = vf.fix ? back_count(vf.fix_line) : 0;
    if (mv > 24 || mf > 24) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i3,a)",
                          {" => Pattern#", p,
                           ": the number after back_ is above 24 background coefficients"}),
            0);
        return false;
    }
    for (int s = 14; s < 14 + mv; ++s)
        if (std::abs(cod(p, s)) < 0.001f)
            cod(p, s) = 1.0f;
    for (int s = 14; s < 14 + mf; ++s)
        cod(p, s) = 0.0f;
    return true;
}

const char *legend(int nba) {
    switch (nba) {
    case 0:
        return "  (Polynomial of 6th degree)";
    case -1:
        return "  (Debye-like + Polynomial of 6th degree)";
    case -3:
        return "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)";
    case -4:
        return "  (Fourier cosine series, up to 18 coefficients)";
    case -5:
        return "  (Chebychev polynomials, up to 24 coefficients)";
    default:
        return "";
    }
}

// The field of slot s: a refined value with the decimals its sigma asks, any other with those
// that hold it.
std::string field(int p, int s, int w, int d) {
    return lkrn_pcr_records::Value_Field(val(p, s), cod(p, s), w, d);
}

void write_set(int unit, int p, int first) {
    rt::OutList items;
    std::string fmt = "(";
    for (int k = 0; k < 6; ++k) {
        items.add(val(p, first + k));
        // Three decimals moved a refined background of normalised counts 0.6 sigma (0.0176
        // +/- 0.0006 came back 0.018), and cut a fixed 3e-6 to 0.000.
        fmt += field(p, first + k, 12, 3) + ",";
    }
    for (int k = 0; k < 6; ++k)
        items.add(cod(p, first + k));
    lkrn_pcr_records::Write_Record(unit, fmt + "/,6f12.2)", items);
}

} // namespace

bool Read_Pcr_Background(int p) {
    const std::size_t i = idx(p);
    for (auto &c : t::Background_Profile_Codes[i])
        c.clear();
    if ((t::MORE[i] == 2 || t::MORE[i] == 3) && !read_profiles(p))
        return false;
    const int nba = signed_nba(p);
    std::string line;
    switch (nba) {
    case 0:
    case -1:
    case -3:
    case -4:
    case -5:
        if (!read_set(p, 14))
            return false;
        if (nba == -1) {
            if (!read_set(p, 26))
                return false;
            std::array<rt::In, 6> v{val(p, 32), val(p, 33), val(p, 34),
                                    val(p, 35), val(p, 36), val(p, 37)};
            if (!Read_Data_Line(line, "ffffff", std::span<const rt::In>(v)))
                return false;
            for (int s = 32; s <= 37; ++s)
                if (val(p, s) < 1e-5f)
                    val(p, s) = 1.0f;
            std::array<rt::In, 6> c{cod(p, 32), cod(p, 33), cod(p, 34),
                                    cod(p, 35), cod(p, 36), cod(p, 37)};
            if (!Read_Data_Line(line, "ffffff", std::span<const rt::In>(c)))
                return false;
        }
        if (nba <= -3 && !read_set(p, 20))
            return false;
        if ((nba == -4 || nba == -5) && !read_optional_set(p, 26))
            return false;
        if (nba == -5 && !read_optional_set(p, 32))
            return false;
        return apply_back_keywords(p);
    case 1:
        if (!read_set(p, 14, 4))
            return false;
        if (val(p, 14) < 1e-10f)
            val(p, 14) = 1.0f;
        return true;
    case -2:
        return Read_Data_Line(line, "f", {t::Fourier_Window[i]});
    default:
        return true;
    }
}

void Write_Pcr_Background(int unit, int p) {
    const std::size_t i = idx(p);
    if (t::MORE[i] == 2 || t::MORE[i] == 3) {
        const int count = t::Background_Profile_Count[i];
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Record(
            unit, "(a,i3)",
            {"! Number and coefficients of profiles contributing to background of Pattern#", p});
        rt::OutList v{count}, c;
        // Four decimals cut the profile of a normalised pattern (a fixed 0.00003 came back
        // 0.0000): each coefficient gets the decimals of a background coefficient.
        std::string fmt = "(i4";
        for (int k = 0; k < count; ++k) {
            v.add(val(p, 291 + k));
            c.add(cod(p, 291 + k));
            fmt += "," + field(p, 291 + k, 12, 4);
        }
        lkrn_pcr_records::Write_Record(unit, fmt + ")", v);
        std::vector<int> codes(static_cast<std::size_t>(std::max(count, 0)));
        for (std::size_t k = 0; k < codes.size(); ++k)
            codes[k] = static_cast<int>(k);
        if (count > 0)
            lkrn_pcr_records::Write_Record(unit, "(4x,10f12.4)", c, codes);
        if (!lkrn_text::trim(t::Background_Profile_Codes[i][0]).empty()) {
            lkrn_pcr_records::Write_Text(
                unit, "! Codes of files containing additional background profiles");
            std::string codes = "    ";
            for (int k = 0; k < count; ++k)
                codes += std::string(lkrn_text::trim(
                             t::Background_Profile_Codes[i][static_cast<std::size_t>(k)])) +
                         "  ";
            lkrn_pcr_records::Write_Text(unit, codes);
        }
    }
    const int nba = signed_nba(p);
    auto header = [&] {
        lkrn_pcr_records::Write_Record(unit, "(a,i3,a)",
                                       {"!   Background coefficients/codes  for Pattern#", p,
                                        lkrn_text::trim_right(legend(nba))});
    };
    switch (nba) {
    case -2:
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Record(
            unit, "(f10.2,a,i3)",
            {t::Fourier_Window[i], "    Window for Fourier filtering for Pattern#", p});
        break;
    case 0:
    case -1:
    case -3:
        header();
        write_set(unit, p, 14);
        if (nba == -3)
            write_set(unit, p, 20);
        if (nba == -1) {
            lkrn_pcr_records::Write_Record(
                unit, "(a,i3)", {"!  Additional background coefficients/codes for Pattern#", p});
            write_set(unit, p, 26);
            write_set(unit, p, 32);
        }
        break;
    case -4:
    case -5:
        lkrn_pcr_records::Write_Text(unit, "!");
        header();
        for (int first : {14, 20, 26})
            write_set(unit, p, first);
        if (nba == -5)
            write_set(unit, p, 32);
        break;
    case 1: {
        lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                       {"!   Background Tranf_coefficients/codes for Pattern#", p});
        // Five decimals cut the transfer coefficients of a normalised background file, as
        // three did the coefficients of the other kinds.
        std::string fmt = "(";
        for (int s = 14; s <= 17; ++s)
            fmt += field(p, s, 14, 5) + ",";
        lkrn_pcr_records::Write_Record(unit, fmt + "/,4f14.5)",
                                       {val(p, 14), val(p, 15), val(p, 16), val(p, 17), cod(p, 14),
                                        cod(p, 15), cod(p, 16), cod(p, 17)});
        break;
    }
    default:
        break;
    }
}

} // namespace lkrn_pcr_background
