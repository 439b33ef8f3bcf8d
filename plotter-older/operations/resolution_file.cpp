#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/resolution.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Caption = "Curvista message:";
constexpr std::size_t Line_Length = 256;
constexpr int Irf_Unit = 46;

// The job the reader fills while the program has not linked the fit's.
struct Stand_In_Job {
    std::array<float, 3000> value{};
    std::array<std::int16_t, 3000> code{};
    float dtt1 = 1.0f;
    float sigma[3] = {0, 0, 0};
};
Stand_In_Job &stand_in() {
    static Stand_In_Job job;
    return job;
}

// Set by read_irf_file at the start of each reading and consulted by end_steps and table_read once
// the values are in place.
bool show_window = false;

// The lines of a file, each cut to 256 characters and left-adjusted.
struct Lines {
    std::vector<std::string> all;
    std::size_t next = 0;
    // At the end of the lines the caller's string is left as it was, so a caller that goes on
    // after false still holds the previous line.
    bool get(std::string &line) {
        if (next >= all.size())
            return false;
        line = all[next++];
        return true;
    }
};

// Takes in the whole file and closes the unit before parsing starts, so the readers can return at
// any point without a unit left open.
bool load(const std::string &file, Lines &lines) {
    rt::Open_Options old;
    old.status = rt::Status::Old;
    old.action = rt::Action::Read;
    if (rt::open_unit(Irf_Unit, file, old) != 0)
        return false;
    for (std::string l; rt::read_record(Irf_Unit, l) == 0;) {
        // A file with CR LF line ends would otherwise keep the CR as part of its last value or
        // keyword text.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        // The cut comes before the left adjustment, so leading blanks count towards the 256
        // characters.
        if (l.size() > Line_Length)
            l.resize(Line_Length);
        lines.all.push_back(lkrn_text::adjust_left(l));
    }
    rt::close_unit(Irf_Unit);
    return true;
}

// Plain, case-sensitive prefix test with no check for a word end: "JOBTX" also matches "JOBT". A
// line shorter than the keyword does not match.
bool starts(std::string_view line, std::string_view keyword) {
    return line.substr(0, keyword.size()) == keyword;
}
// Columns from (1-based) to the end.
std::string from_column(const std::string &line, std::size_t column) {
    // Column is the keyword length plus one for the text right after it: "WAVE 1.54" from column 5
    // gives " 1.54". A line that is too short gives an empty string.
    return line.size() >= column ? line.substr(column - 1) : std::string();
}
// Reads into a temporary first, so a failed read leaves the caller's values unchanged.
bool read_numbers(const std::string &text, std::span<float> values) {
    std::vector<float> v(values.size());
    if (rt::read_list(text, {rt::In(std::span<float>(v))}) != 0)
        return false;
    std::copy(v.begin(), v.end(), values.begin());
    return true;
}

// Reports and lowers success_flag but does not stop anything; the callers return right after it.
void problem(std::string_view what, const std::string &file) {
    seam::message_box(std::string(what) + file + " file ", Caption);
    cp::success_flag = 0;
}

float &dtt1() {
    return resolution_link().dtt1 ? resolution_link().dtt1() : stand_in().dtt1;
}
float *tof_job_sigma() {
    return resolution_link().tof_job_sigma ? resolution_link().tof_job_sigma() : stand_in().sigma;
}
// Number of background points in the fit, 2 when no fit is linked; the peak parameters start after
// them, so it shifts their indices.
int nbac() {
    return resolution_link().cw_nbac ? resolution_link().cw_nbac() : 2;
}

// Common finish of the time-of-flight and constant-wavelength readers. The codes of parameters 1
// to 9 go to 0, and the window is written last because it prints the values just stored.
void end_steps() {
    for (int i = 1; i <= 9; ++i)
        cw_code(i) = 0;
    if (cp::irf_kind != 0) {
        cp::irf_loaded = true;
        if (show_window)
            write_irf_info();
    }
}

// Each bank overwrites the values of the one before, so reading has to stop at the right END for
// the wanted bank's values to remain.
void tof_read(Lines &lines, const std::string &file) {
    int banks = 0;
    std::string line;
    while (lines.get(line)) {
        if (starts(line, "END")) {
            // With bank 2 wanted, the first END finds banks at 1 and is passed over; the second
            // finds 2 and finishes. Without multi-bank data the first END finishes.
            if (!cp::multi_bank_data || banks == cp::bank_number) {
                end_steps();
                return;
            }
            continue;
        }
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        if (starts(line, "JOBT")) {
            irf_keyword_text[Jobt] = from_column(line, 5);
            irf_keyword_flag[Jobt] = true;
        } else if (starts(line, "TOFRG")) {
            irf_keyword_text[Tofrg] = from_column(line, 6);
            irf_keyword_flag[Tofrg] = true;
        } else if (starts(line, "TWOTH")) {
            irf_keyword_text[Twoth] = from_column(line, 6);
            irf_keyword_flag[Twoth] = true;
        } else if (starts(line, "D2TOF")) {
            float v = 0;
            // The number is stored, and its text flagged for display, on condition that it can be
            // read; otherwise the earlier dtt1 stands.
            if (read_numbers(from_column(line, 6), std::span(&v, 1))) {
                dtt1() = v;
                irf_keyword_text[D2tof] = from_column(line, 6);
                irf_keyword_flag[D2tof] = true;
            }
        } else if (starts(line, "SIGMA")) {
            read_numbers(from_column(line, 6), irf_sigma);
            std::copy(irf_sigma, irf_sigma + 3, tof_job_sigma());
            // The SIGMA line is what counts a bank, so it must come before that bank's END.
            ++banks;
        } else if (starts(line, "GAMMA")) {
            read_numbers(from_column(line, 6), irf_gamma);
        } else if (starts(line, "ALFBE")) {
            read_numbers(from_column(line, 6), irf_alpha_beta);
        } else if (starts(line, "ALFBT")) {
            read_numbers(from_column(line, 6), irf_alpha_beta_t);
        }
    }
    // Reached when the lines run out before a finishing END. That is accepted unless fewer banks
    // were counted than the number asked for.
    if (cp::multi_bank_data && cp::bank_number > banks) {
        seam::message_box("! NO IRF defined for the BANK #" +
                              rt::write_fmt("(I1)", {cp::bank_number}) + " in the " + file +
                              " IRF file !",
                          Caption);
        cp::success_flag = 0;
        return;
    }
    end_steps();
}

// Keyword and comment lines may come in any order; the first line that is neither must hold the
// six resolution numbers, and reading stops after it.
void cw_read(Lines &lines, const std::string &file) {
    struct Text_Keyword {
        std::string_view name;
        Irf_Keyword key;
    };
    constexpr Text_Keyword texts[] = {{"JOBT", Jobt}, {"THRG", Thrg}, {"CTHM", Cthm},
                                      {"GEOM", Geom}, {"PROF", Prof}, {"RKK", Rkk}};
    std::string line;
    while (lines.get(line)) {
        bool text = false;
        for (const Text_Keyword &t : texts)
            if (starts(line, t.name)) {
                irf_keyword_text[t.key] = from_column(line, 5);
                irf_keyword_flag[t.key] = true;
                text = true;
                break;
            }
        if (text)
            continue;
        // These two numbers go to the fit's parameters 2 and 3 as well as to irf_asym, which the
        // window prints.
        if (starts(line, "ASYM")) {
            read_numbers(from_column(line, 6), irf_asym);
            irf_keyword_flag[Asym] = true;
            cw_param(2) = irf_asym[0];
            cw_param(3) = irf_asym[1];
            continue;
        }
        if (!line.empty() && (line[0] == '!' || line[0] == '#'))
            continue;
        if (starts(line, "WAVE")) {
            read_wave(from_column(line, 5));
            // A wavelength that cannot be read abandons the file here, without end_steps, so the
            // codes stay and no window appears.
            if (cp::success_flag == 0)
                return;
            continue;
        }
        float p[6] = {0, 0, 0, 0, 0, 0};
        if (!read_numbers(line, p)) {
            problem("Problem reading ", file);
            return;
        }
        cp::resolution_u = p[0];
        cp::resolution_v = p[1];
        cp::resolution_w = p[2];
        cp::resolution_x = p[3];
        cp::resolution_y = p[4];
        cp::resolution_z = p[5];
        // Stored twice on purpose of use: headings and window print the resolution_ values, while
        // caglioti_formula computes from parameters 4 to 6.
        cw_param(4) = p[0];
        cw_param(5) = p[1];
        cw_param(6) = p[2];
        // One parameter per peak, four apart: with nbac at 2 these are 14, 18, 22 and so on. In
        // the order nine general parameters, background heights, then position, height, width
        // shift and mixing shift, that is the width shift.
        for (int k = 1; k <= cp::nb_peaks; ++k)
            cw_param(nbac() + 12 + 4 * (k - 1)) = 0.0f;
        // For kind -1 the fourth and fifth numbers are the constant and linear terms of the
        // mixing, and they fill parameters 8 and 9.
        if (cp::irf_kind == -1) {
            cw_param(8) = p[3];
            cw_param(9) = p[4];
        }
        cp::irf_loaded = true;
        break;
    }
    end_steps();
}

// The next line that is not a comment: the editor writes a heading between the count and
// the points, which the engine passes over.
bool data_line(Lines &lines, std::string &line) {
    // An empty line is handed back, not passed over; it then has to stand as a count or a row.
    while (lines.get(line))
        if (line.empty() || (line[0] != '!' && line[0] != '#'))
            return true;
    return false;
}

// Expects an optional WAVE line, the number of points, then that many rows of 2theta, Gaussian
// width and Lorentzian width.
void table_read(Lines &lines, const std::string &file) {
    // Allocated once at full size and reused, so a later table of another length needs no new
    // memory.
    for (auto *a : {&cp::X_IRESO_4, &cp::HG_IRESO_4, &cp::HL_IRESO_4})
        if (!a->allocated())
            a->allocate(Max_Ireso_Points, 0.0f);
    std::string line;
    if (!data_line(lines, line)) {
        problem("Problem reading ", file);
        return;
    }
    if (starts(line, "WAVE")) {
        read_wave(from_column(line, 5));
        // At the end of the file get leaves the WAVE text in place; clearing it keeps that text
        // from being parsed as the count.
        if (!lines.get(line))
            line.clear();
    }
    int count = 0;
    // More rows than the table holds are refused, not written past its end.
    if (rt::read_list(line, {count}) != 0 || count < 0 || count > Max_Ireso_Points) {
        problem("Problem reading number of points in ", file);
        return;
    }
    nb_ireso_points = count;
    for (int i = 1; i <= count; ++i) {
        float row[3] = {0, 0, 0};
        if (!data_line(lines, line) || !read_numbers(line, row)) {
            problem("Problem reading values of HG,HL in ", file);
            return;
        }
        cp::X_IRESO_4(i) = row[0];
        cp::HG_IRESO_4(i) = row[1];
        cp::HL_IRESO_4(i) = row[2];
    }
    // Finishes by itself instead of through end_steps, so the codes of parameters 1 to 9 are not
    // touched for tabulated kinds.
    cp::irf_loaded = true;
    if (show_window)
        write_irf_info();
}

} // namespace

// The object is built on first use and shared by all callers, so callbacks can be installed at
// start-up whatever the order of initialisation.
Resolution_Link &resolution_link() {
    static Resolution_Link link;
    return link;
}

float &cw_param(int i) {
    return resolution_link().cw_param ? resolution_link().cw_param(i)
                                      : stand_in().value[static_cast<std::size_t>(i - 1)];
}
std::int16_t &cw_code(int i) {
    return resolution_link().cw_code ? resolution_link().cw_code(i)
                                     : stand_in().code[static_cast<std::size_t>(i - 1)];
}

// Button numbers start at 1, and 0 means none chosen. The current kind is looked up first so that
// its button starts selected.
void select_ireso_value() {
    int choice = 0;
    for (std::size_t b = 0; b < Ireso_Kinds.size(); ++b)
        if (Ireso_Kinds[b] == cp::irf_kind)
            choice = static_cast<int>(b) + 1;
    std::vector<seam::Dialog_Item> items;
    for (std::size_t b = 0; b < Ireso_Buttons.size(); ++b) {
        seam::Dialog_Item r;
        r.kind = seam::Item_Kind::Radio;
        r.text = std::string(Ireso_Buttons[b]);
        // The radio buttons all point at this one local variable, which must outlive the dialog
        // call.
        r.value = &choice;
        r.id = static_cast<int>(b) + 1;
        items.push_back(r);
    }
    items.push_back({seam::Item_Kind::Ok, "OK"});
    items.push_back({seam::Item_Kind::Cancel, "Cancel"});
    const int answer = seam::dialog_box(items, "Select IRESO value:");
    cp::dialog_ok = false;
    // Cleared before the answer is tested: cancelling loses the previous kind, and OK with no
    // button chosen leaves 0 with dialog_ok true.
    cp::irf_kind = 0;
    if (answer != seam::Dialog_Ok)
        return;
    if (choice >= 1 && choice <= static_cast<int>(Ireso_Kinds.size()))
        cp::irf_kind = Ireso_Kinds[static_cast<std::size_t>(choice - 1)];
    // Kind 5 is the time-of-flight one; the two flags are kept opposite because read_irf_file
    // chooses its reader by them.
    cp::data_tof = cp::irf_kind == 5;
    cp::data_2theta = !cp::data_tof;
    cp::dialog_ok = true;
}

// Accepts one to three numbers and completes them to three. The flag is lowered first, so it takes
// nombre_de_colonnes to raise it for the reading to go on.
void read_wave(std::string_view text) {
    cp::success_flag = 0;
    int count = 0;
    macros::nombre_de_colonnes(text, count);
    if (count < 1 || cp::success_flag == 0) {
        cp::success_flag = 0;
        return;
    }
    if (count > 3)
        return;
    float w[3] = {0, 0, 0};
    if (!read_numbers(std::string(text), std::span(w, static_cast<std::size_t>(count)))) {
        cp::success_flag = 0;
        return;
    }
    // A single 1.54 becomes 1.54, 1.54, 1. Two numbers closer than epsilon are treated the same
    // way, while 1.5406 and 1.5444 get 0.5 as the third value.
    if (count == 1) {
        w[1] = w[0];
        w[2] = 1.0f;
    } else if (count == 2) {
        if (std::abs(w[1] - w[0]) < cp::epsilon) {
            w[1] = w[0];
            w[2] = 1.0f;
        } else {
            w[2] = 0.5f;
        }
    }
    // Copied at the very end, so a line that fails leaves the previous wavelengths in the store.
    std::copy(w, w + 3, cp::wave);
    irf_keyword_flag[Wave] = true;
}

void read_irf_file(std::string_view show) {
    show_window = show == "yes";
    cp::success_flag = 1;
    // The keyword texts of an earlier file stay in memory; lowering the flags is what keeps them
    // out of the window.
    irf_keyword_flag.fill(false);
    const std::string file(trim_right(cp::irf_file_name));
    Lines lines;
    std::string title;
    // A missing or empty file reads nothing: it is reported, not taken as read.
    if (!load(file, lines) || !lines.get(title)) {
        problem("Problem reading ", file);
        return;
    }
    // With no kind chosen the title alone is consumed, and success_flag stays at 1.
    if (cp::irf_kind == 0)
        return;
    // The tabulated kinds are tested before the data type, since their layout differs from that of
    // the other constant-wavelength files.
    if (cp::irf_kind == 4 || cp::irf_kind == 8)
        table_read(lines, file);
    else if (cp::data_tof)
        tof_read(lines, file);
    else if (cp::data_2theta)
        cw_read(lines, file);
    else
        end_steps();
}

void write_irf_info() {
    // The earlier window is removed first, so repeated readings do not pile up windows.
    if (seam::window_exists(irf_info_window))
        seam::destroy_window(irf_info_window);
    irf_info_window =
        seam::create_text_window(" Instrumental Resolution Function:  ", 0.2f, 0.05f, 0.6f, 0.35f);
    auto put = [](const std::string &line) {
        seam::text_window_line(irf_info_window, trim_right(line));
    };
    put(" => Instrumental Resolution read from file: " +
        std::string(trim_right(cp::irf_file_name)));
    put("");
    if (irf_keyword_flag[Wave])
        put(" WAVE " + rt::write_fmt("(3F10.5)", {cp::wave[0], cp::wave[1], cp::wave[2]}));
    const std::pair<Irf_Keyword, const char *> texts[] = {{Jobt, " JOBT "}, {Thrg, " THRG "},
                                                          {Cthm, " CTHM "}, {Rkk, " RKK  "},
                                                          {Geom, " GEOM "}, {Prof, " PROF "}};
    for (const auto &[key, label] : texts)
        if (irf_keyword_flag[key])
            put(label + std::string(trim_right(irf_keyword_text[key])));
    if (irf_keyword_flag[Asym])
        put(" ASYM " + rt::write_fmt("(2(2X,F8.4))", {irf_asym[0], irf_asym[1]}));
    const std::pair<Irf_Keyword, const char *> tof[] = {
        {Tofrg, " TOFRG "}, {D2tof, " D2TOT "}, {Twoth, " TWOTH "}};
    for (const auto &[key, label] : tof)
        if (irf_keyword_flag[key])
            put(label + std::string(trim_right(irf_keyword_text[key])));
    put("");
    put(" => The resolution function is IRESOL:" + rt::write_fmt("(I4)", {cp::irf_kind}));
    put("    Input resolution parameters:");
    // Tabulated kinds list their rows and return, because the six coefficients printed at the end
    // do not describe them.
    if (cp::irf_kind == 4 || cp::irf_kind == 8) {
        put("");
        put("    2-Theta    Gaussian-HW   Lorentzian-HW");
        put("");
        for (int i = 1; i <= nb_ireso_points; ++i)
            put(rt::write_fmt("(F12.4,'  ',F12.6,'   ',F12.6)",
                              {cp::X_IRESO_4(i), cp::HG_IRESO_4(i), cp::HL_IRESO_4(i)}));
        put("");
        return;
    }
    if (cp::data_tof) {
        if (cp::irf_kind != 5)
            return;
        put("");
        put("        Dtt1_i");
        put(rt::write_fmt("(F14.5)", {dtt1()}));
        put("");
        put("        Sig2          Sig1          Sig0");
        put(rt::write_fmt("(3F14.5)", {irf_sigma[0], irf_sigma[1], irf_sigma[2]}));
        put("");
        put("      Gamma2        Gamma1        Gamma0");
        put(rt::write_fmt("(3F14.5)", {irf_gamma[0], irf_gamma[1], irf_gamma[2]}));
        put("");
        put("      Alpha0         Beta0         Alpha1        Beta1");
        put(rt::write_fmt("(4F14.5)", {irf_alpha_beta[0], irf_alpha_beta[1], irf_alpha_beta[2],
                                       irf_alpha_beta[3]}));
        put("");
        return;
    }
    // Here q stands for theta, and the formula shown tells how to read the six numbers below: for
    // kind 3 the Gaussian square is a polynomial in 2q, for kinds 1 and 2 in tan(q).
    switch (cp::irf_kind) {
    case -1:
        put("   H**2 = (UINS tan(q)+VINS)*tan(q)+WINS");
        put("   ETA  = XINS +YINS *q +ZINS *q*q");
        put("   (HG and HL are calculated for each reflection)");
        break;
    case 1:
        put("   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS");
        put("   HL    = XINS*tan(q)  + YINS/cos(q) + ZINS");
        break;
    case 2:
        put("   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS");
        put("   HL    = (XINS*2q+YINS)*2q+ZINS");
        break;
    case 3:
        put("   HG**2 = (UINS*2q+VINS)*2q+WINS");
        put("   HL    = (XINS*2q+YINS)*2q+ZINS");
        break;
    default:
        break;
    }
    put("");
    put("   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst");
    put("");
    put(rt::write_fmt("(6F11.5)", {cp::resolution_u, cp::resolution_v, cp::resolution_w,
                                   cp::resolution_x, cp::resolution_y, cp::resolution_z}));
}

} // namespace curvista_operations
