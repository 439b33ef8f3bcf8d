// Control files of the refinement program for every solution: the consent, the instrument
// (a menu, the older plotter's settings or a resolution file), the background points, the
// fixed lines of each control file, and the EXPO input that may follow it.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/runtime/environment.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Turns the solutions listed in the .ucp file into one control file each, and on request an EXPO
// input as well. The driver at the end settles consent, instrument and background once, then reads
// the solutions one by one into the output state of the run and calls the writers. The writers
// take cell, space group, shift and background from that state, so it must be filled before each
// call. Instrument kind -1 stands throughout for values read from an IRF file.
constexpr int pcr_unit = 26;
constexpr int irf_unit = 27;
constexpr int background_unit = 28;
constexpr int curvista_unit = 29;

// Writes a whole file, one record a line; a failure ends the run with the system's error.
void write_lines(Trinac_Run &run, const std::string &file, const std::vector<std::string> &lines) {
    // The first failure is the one reported: later records are skipped, the unit is still closed,
    // and the status of the close counts only when nothing failed before it.
    int status = rt::open_unit(pcr_unit, file, {rt::Status::Replace, rt::Action::Write});
    for (const std::string &l : lines)
        if (status == 0)
            status = rt::write_record(pcr_unit, l);
    const int closed = rt::close_unit(pcr_unit);
    if (status == 0)
        status = closed;
    if (status != 0) {
        const std::string msg =
            " ! ERROR WRITING THE " + file + " FILE: " + rt::iostat_message(status);
        Write_Console_Line(run, msg);
        throw rt::Program_Stop(msg, 1);
    }
}

void ask(Trinac_Run &run, std::string_view question) {
    rt::write_no_advance(run.console_unit, question);
}

// Only the two given spellings match, so "neu" and "NEU" are recognised but "Neu" is not.
bool starts(std::string_view s, std::string_view lower, std::string_view upper) {
    return s.starts_with(lower) || s.starts_with(upper);
}

// The number after the first occurrence of the lower-case word in the line (of the
// upper-case one when there is none).
void read_after(const std::string &line, std::string_view lower, std::string_view upper,
                float &value) {
    std::size_t p = line.find(lower);
    std::size_t len = lower.size();
    if (p == std::string::npos) {
        p = line.find(upper);
        len = upper.size();
    }
    if (p == std::string::npos)
        return;
    float v = 0;
    // The number is read into a local first, so a missing word or unreadable number leaves the
    // caller's value as it was. For the line "GEOM psd 12.5" the text after the word gives 12.5.
    if (rt::read_list(std::string_view(line).substr(p + len), {v}) == 0)
        value = v;
}

// Reads into a zeroed copy and assigns it only on success, so a line that cannot be read does not
// leave the target half changed.
template <std::size_t N> void read_numbers(std::string_view text, std::array<float, N> &into) {
    std::array<float, N> v{};
    if (rt::read_list(text, {std::span<float>(v)}) == 0)
        into = v;
}

// A choice found in the settings is final and no question is put. Otherwise an empty answer means
// yes, and only a first character n or N refuses.
bool ask_create_pcr(Trinac_Run &run) {
    Trinac_Settings &s = run.settings;
    if (s.PCR_setting_found)
        return s.create_PCR_input_file;
    ask(run, " => Create PCR input files for Kestrand? (y/n): ");
    const std::string a = Read_Answer(run);
    s.create_PCR_input_file = a.empty() || (a[0] != 'n' && a[0] != 'N');
    return s.create_PCR_input_file;
}

// The name has to be stored in the settings before the read, because the reader takes it from
// there. The instrument kind changes to -1 only after a resolution line was reached.
bool ask_irf_file(Trinac_Run &run) {
    ask(run, " => Enter the name of the IRF file: ");
    run.settings.irf_file = std::string(lkrn_text::trim(Read_Answer(run)));
    Read_Irf_Resolution(run);
    if (!run.out.irf_read_ok)
        return false;
    run.out.instrument_kind = -1;
    return true;
}

// The instrument of the control files; false when none is chosen.
bool select_instrument(Trinac_Run &run) {
    Output_State &o = run.out;
    // A file name already in the settings bypasses the menu. If that file gives no resolution line
    // the result is false, and the driver then writes no control files.
    if (!lkrn_text::trim(run.settings.irf_file).empty()) {
        o.instrument_kind = -1;
        Read_Irf_Resolution(run);
        return o.irf_read_ok;
    }
    static constexpr std::string_view labels[9] = {
        "  Conventionnal powder diffractometer",
        "  Synchrotron radiation",
        "  my X-Ray diffractometer",
        "  Neutron powder diffractometer, lambda = 2.343 A",
        "  Neutron powder diffractometer, lambda = 2.42 A",
        "  High-resolution neutron diffractometer, lambda = 1.225 A",
        "  High-resolution neutron diffractometer, lambda = 1.59 A",
        "  my neutron diffractometer",
        "  Read IRF file",
    };
    Write_Console_Line(run,
                       " => Select the option among those below (give a number < 10, <cr>=1 ):");
    for (int k = 1; k <= 9; ++k)
        Write_Console_Line(run, rt::write_fmt("(9x,i2,a)", {k, labels[k - 1]}));
    Write_Console_Line(run, " => Option:");
    const std::string answer = Read_Answer(run);
    int option = 1;
    // A blank answer keeps option 1, while text that is not a number chooses nothing and returns
    // false.
    if (!lkrn_text::trim(answer).empty() && rt::read_list(answer, {option}) != 0)
        return false;
    // The kind is numbered separately for X-rays and neutrons, so it has a meaning only together
    // with the neutron flag: 3 is the user's own X-ray instrument or the third neutron preset.
    // Option 6, for example, becomes neutron kind 3 and later picks the third row of the neutron
    // table. The user's own neutron instrument gets 5, just past the four presets.
    switch (option) {
    case 1:
    case 2:
        o.neutron = false;
        o.instrument_kind = option;
        return true;
    case 4:
    case 5:
    case 6:
    case 7:
        o.neutron = true;
        o.instrument_kind = option - 3;
        return true;
    case 3:
    case 8:
        o.neutron = option == 8;
        Read_Curvista_Resolution(run);
        if (!o.uvw_ok)
            return false;
        o.instrument_kind = option == 3 ? 3 : 5;
        return true;
    case 9:
        return ask_irf_file(run);
    default:
        return false;
    }
}

// Points come from the background file when it exists; otherwise the positions read for the
// observed lines serve as points, with their fourth value as the height. The file thus takes
// precedence and the two sources are not mixed.
void load_background_points(Trinac_Run &run, const std::string &code) {
    Output_State &o = run.out;
    const std::string file = code + "_background.xy";
    if (rt::file_exists(file)) {
        o.background_x.clear();
        o.background_y.clear();
        if (rt::open_unit(background_unit, file, {rt::Status::Old, rt::Action::Read}) != 0)
            Report_File_Error(run, file, 0);
        std::string line;
        int line_no = 0;
        while (rt::read_record(background_unit, line) == 0) {
            // Comments and blank records are counted too, so the number given with an error is the
            // position in the file and not the number of the point.
            ++line_no;
            const std::string_view l = lkrn_text::trim_left(line);
            if (l.empty() || l[0] == '!' || l[0] == '#')
                continue;
            float x = 0, y = 0;
            if (rt::read_list(l, {x, y}) != 0)
                Report_File_Error(run, file, line_no, &line);
            o.background_x.push_back(x);
            o.background_y.push_back(y);
        }
        rt::close_unit(background_unit);
        if (!o.background_x.empty()) {
            o.n_background = static_cast<int>(o.background_x.size());
            o.background_given = true;
        }
        return;
    }
    // A negative line count is treated as zero, so the iterator ranges below stay valid.
    const int n = std::max(run.ol.n_read_lines, 0);
    o.background_x.assign(run.ol.position_read.begin(), run.ol.position_read.begin() + n);
    o.background_y.assign(run.ol.line_value4.begin(), run.ol.line_value4.begin() + n);
    o.n_background = n;
    o.background_given = true;
}

} // namespace

// Reads keyword records until the first one that matches no keyword, which is taken as the
// resolution line and ends the reading. Only reaching that line sets irf_read_ok, so a file that
// cannot be opened or holds nothing but keywords counts as not read. Keyword values must therefore
// stand before the resolution line; any after it are not seen.
void Read_Irf_Resolution(Trinac_Run &run) {
    Output_State &o = run.out;
    Irf_Data &d = o.irf;
    o.irf_read_ok = false;
    const std::string name(lkrn_text::trim_right(run.settings.irf_file));
    if (rt::open_unit(irf_unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
        Write_Console_Line(run, " => Error opening the IRF file: " + name);
        return;
    }
    std::string line;
    // The first record is read and dropped whatever it contains, so a keyword placed there has no
    // effect.
    if (rt::read_record(irf_unit, line) != 0) {
        rt::close_unit(irf_unit);
        return;
    }
    while (rt::read_record(irf_unit, line) == 0) {
        line = std::string(lkrn_text::trim_left(std::string_view(line).substr(0, 256)));
        if (!line.empty() && (line[0] == '!' || line[0] == '#'))
            continue;
        // Keywords are compared in upper case at the start of the trimmed record. RKK has a branch
        // of its own with nothing in it, because without one such a record would fall through to
        // the last branch and be taken for the resolution line.
        const std::string_view key = std::string_view(line).substr(0, 4);
        const std::string_view rest = line.size() > 4 ? std::string_view(line).substr(4) : "";
        if (key == "JOBT") {
            std::string job;
            if (rt::read_list(rest, {job}) != 0) {
                Write_Console_Line(run, " !! JOBT item not defined !!");
                continue;
            }
            job = job.substr(0, 32);
            // A word that fits neither spelling leaves the job as it was.
            if (starts(job, "neu", "NEU"))
                d.irf_job = 1;
            else if (starts(job, "xr", "XR"))
                d.irf_job = 0;
        } else if (key == "THRG") {
            read_numbers(rest, d.thrg);
        } else if (key == "CTHM") {
            float v = 0;
            if (rt::read_list(rest, {v}) == 0)
                d.cthm = v;
        } else if (key.substr(0, 3) == "RKK") {
        } else if (key == "GEOM") {
            std::string word;
            if (rt::read_list(rest, {word}) != 0)
                continue;
            word = word.substr(0, 32);
            // The code ends up in the Ilo column of the control file. Only the psd and trmf forms
            // carry a number, which goes to the PSD column: "GEOM trmf 30" gives code 4 and value
            // 30.
            if (starts(word, "brag", "BRAG") || starts(word, "deby", "DEBY")) {
                d.geometry_code = 0;
            } else if (starts(word, "sync", "SYNC")) {
                d.geometry_code = 3;
            } else if (starts(word, "psd", "PSD")) {
                d.geometry_code = 1;
                read_after(line, "psd", "PSD", d.geometry_value);
            } else if (starts(word, "trmb", "TRMB")) {
                d.geometry_code = 2;
            } else if (starts(word, "trmf", "TRMF")) {
                d.geometry_code = 4;
                read_after(line, "trmf", "TRMF", d.geometry_value);
            }
        } else if (key == "PROF") {
            int npr = 0;
            std::array<float, 3> p{};
            // All four numbers must be readable, or the record is ignored as a whole. For profile
            // 7 just the profile number is kept and the shape values stay as they were.
            if (rt::read_list(rest, {npr, p[0], p[1], p[2]}) != 0)
                continue;
            d.prof_npr = npr;
            if (npr != 7)
                d.prof = p;
        } else if (key == "ASYM") {
            read_numbers(rest, d.asym);
        } else if (key == "WAVE") {
            read_numbers(rest, d.wave);
        } else {
            read_numbers(line, d.resolution);
            // For these profiles the fourth value, and for profile 6 the fifth as well, comes from
            // the PROF record instead of the resolution line. The replacement has to follow the
            // read, which would otherwise overwrite it. These two slots become X and Y in the
            // control file.
            if (d.prof_npr == 5 || d.prof_npr == 12) {
                d.resolution[3] = d.prof[1];
            } else if (d.prof_npr == 6) {
                d.resolution[3] = d.prof[1];
                d.resolution[4] = d.prof[2];
            }
            o.irf_read_ok = true;
            break;
        }
    }
    rt::close_unit(irf_unit);
}

// Takes U, V and W from the plotter's settings when they can be read there and asks the user
// otherwise. A missing folder, file, key line or readable triple all lead to the question. An
// unreadable answer sets neither the triple nor its flag.
void Read_Curvista_Resolution(Trinac_Run &run) {
    Output_State &o = run.out;
    bool taken = false;
    if (auto folder = rt::get_environment("CURVISTA")) {
        std::string f(lkrn_text::trim_right(folder->substr(0, 256)));
        // A trailing separator is dropped because one is added when the path is joined.
        if (!f.empty() && f.back() == rt::Path_Separator)
            f.pop_back();
        const std::string file = f + rt::Path_Separator + "curvista.set";
        if (rt::file_exists(file) &&
            rt::open_unit(curvista_unit, file, {rt::Status::Old, rt::Action::Read}) == 0) {
            std::string line;
            if (Find_Key_Line(curvista_unit, "MY RESOLUTION PARAMETERS (U,V,W", line)) {
                // Only comment records repeat the loop. The first other record after the key line
                // decides, whether its three numbers can be read or not.
                while (rt::read_record(curvista_unit, line) == 0) {
                    if (!line.empty() && line[0] == '!')
                        continue;
                    std::array<float, 3> uvw{};
                    if (rt::read_list(line, {uvw[0], uvw[1], uvw[2]}) == 0) {
                        o.resolution_uvw = uvw;
                        taken = true;
                    }
                    break;
                }
            }
            rt::close_unit(curvista_unit);
        }
    }
    if (taken) {
        o.uvw_ok = true;
        return;
    }
    ask(run, " => Enter U,V,W instrumental resolution parameters: ");
    const std::string answer = Read_Answer(run).substr(0, 16);
    if (lkrn_text::trim(answer).empty()) {
        o.resolution_uvw = {0.0f, 0.0f, 0.02f};
        o.uvw_ok = true;
        return;
    }
    std::array<float, 3> uvw{};
    if (rt::read_list(answer, {uvw[0], uvw[1], uvw[2]}) == 0) {
        o.resolution_uvw = uvw;
        o.uvw_ok = true;
    }
}

// Chooses the instrument values first, then builds every record in memory and writes them together
// at the end. The cell, shift, space group, instrument code and background are read from the
// output state, so the caller has to set them for the solution at hand.
void Write_Solution_PCR(Trinac_Run &run, const std::string &pcr_file, bool neutron,
                        int instrument_kind, std::string_view source_tag) {
    const Output_State &o = run.out;
    const Indexing_Input &in = run.in;
    const Irf_Data &irf = o.irf;
    // Kind -1 is tested before the neutron flag, so with an IRF file the radiation comes from its
    // JOBT record and the flag is not consulted.
    const bool from_irf = instrument_kind == -1;
    // These starting values are the X-ray ones; the IRF and neutron branches replace what differs.
    // X, Y and the asymmetry terms stay zero unless an IRF file supplies them.
    int job = 0, npr = 5, ilo = 0;
    float shape1 = 0.25f, scale = 0.0001f, wdt = 7.0f, cthm = 0;
    float l1 = in.wave_lambda1, l2 = in.wave_lambda2, ratio = in.wave_ratio;
    float x = 0, y = 0, asy3 = 0, asy4 = 0, asylim = 30;
    std::array<float, 3> uvw{};
    if (from_irf) {
        job = irf.irf_job;
        npr = irf.prof_npr;
        shape1 = irf.prof[0];
        scale = job == 1 ? 1.0f : 0.0001f;
        // The width follows the profile number: 0 gives 3, 5 gives 8, 7 gives 10 and every other
        // profile gives 7, so profile 12 is written with 7.
        wdt = npr == 0 ? 3.0f : npr == 5 ? 8.0f : npr == 7 ? 10.0f : 7.0f;
        l1 = irf.wave[0];
        l2 = irf.wave[1];
        ratio = irf.wave[2];
        x = irf.resolution[3];
        y = irf.resolution[4];
        ilo = irf.geometry_code;
        asy3 = irf.asym[0];
        asy4 = irf.asym[1];
        asylim = irf.asym[2];
        uvw = {irf.resolution[0], irf.resolution[1], irf.resolution[2]};
        cthm = irf.cthm;
    } else if (!neutron) {
        static constexpr std::array<float, 3> xray[2] = {{0.008f, -0.008f, 0.009f},
                                                         {0.0f, 0.0f, 0.002f}};
        // Kind 3 uses the triple read or typed for the user's instrument, kind 2 the second row
        // and any other kind the first.
        uvw = instrument_kind == 3 ? o.resolution_uvw : xray[instrument_kind == 2 ? 1 : 0];
        // The value 0.79 is used only when both wavelengths agree within 0.0001 and the kind is
        // not 2. Wavelengths of 1.5406 and 1.5444 differ by 0.0038 and give 0.
        cthm = instrument_kind != 2 && std::fabs(l1 - l2) < 0.0001f ? 0.79f : 0.0f;
    } else {
        job = 1;
        npr = 0;
        shape1 = 0;
        scale = 1;
        wdt = 3;
        static constexpr std::array<float, 3> neutrons[4] = {{0.113f, -0.208f, 0.223f},
                                                             {0.81f, -0.28f, 0.08f},
                                                             {0.306f, -0.468f, 0.236f},
                                                             {0.086f, -0.229f, 0.254f}};
        // Kinds 1 to 4 pick rows 0 to 3. The range test keeps the index inside the table, and kind
        // 5 falls to the user's own values.
        uvw = instrument_kind >= 1 && instrument_kind <= 4 ? neutrons[instrument_kind - 1]
                                                           : o.resolution_uvw;
    }
    const int n = run.ol.n_read_lines;
    float pmin = 0, pmax = 0;
    if (n > 0) {
        pmin = *std::min_element(run.ol.position_read.begin(), run.ol.position_read.begin() + n);
        pmax = *std::max_element(run.ol.position_read.begin(), run.ol.position_read.begin() + n);
    }
    // The kept range reaches a tenth of the line span beyond the outer lines. Lines from 20 to 120
    // give a margin of 10, so 0 to 10 and 130 to 180 are excluded. Lines from 10 to 170 give 16,
    // and both limits are then clamped, to 0.1 and 179.9.
    const float margin = (pmax - pmin) / 10;
    const float low_high = pmin - margin <= 0 ? 0.1f : pmin - margin;
    const float high_low = pmax + margin >= 180.0f ? 179.9f : pmax + margin;
    const int nba = o.background_given ? o.n_background : 0;

    std::vector<std::string> l;
    auto fmt = [](std::string_view f, const rt::OutList &items) { return rt::write_fmt(f, items); };
    // The tag changes nothing but this title record.
    l.push_back(source_tag == "trinac" ? "COMM WTrinac04 solution (Automatic generated PCR file)"
                                       : "COMM TREOR solution (Automatic generated PCR file)");
    l.push_back("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    // Two of these counts describe records further down: nba must equal the number of background
    // points written, and the 2 the number of excluded regions. Changing either block means
    // changing the count here.
    l.push_back(fmt("(5i4)", {job, npr, 1, nba, 2}) + "   0   1   1   0" + fmt("(i4)", {ilo}) +
                (o.background_given ? "   1   0   0   0   0   0   0   0   1"
                                    : "    1   0   0   0   0   0   0   0   1"));
    l.push_back("!");
    l.push_back("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 Syo Prf Ins Rpa Sym Hkl Fou Sho Ana ");
    l.push_back(
        fmt("(17i4)", {0, 0, 1, 0, 1, 0, 0, 0, 0, 3, o.instrument_code, 0, 0, -2, 0, 0, 0}));
    l.push_back("! >>> WARNING: Please check CTHM value  <<<");
    l.push_back("! lambda1 Lambda2    Ratio   Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz");
    l.push_back(fmt("(2f9.6,7f8.4)", {l1, l2, ratio, 40.0f, wdt, cthm, 0.0f, asylim, 0.0f}));
    l.push_back("!");
    l.push_back("!NCY  Eps R_at R_an R_pr R_gl     Thmin      Step     Thmax       PSD    Sent0");
    std::string cycles = fmt("(i4,5f5.2)", {10, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f});
    // The angular range and the PSD value are known only from an IRF file; without one the record
    // ends after the relaxation factors.
    if (from_irf)
        cycles +=
            fmt("(3f10.4,f10.2)", {irf.thrg[0], irf.thrg[1], irf.thrg[2], irf.geometry_value});
    l.push_back(cycles);
    l.push_back("!");
    if (o.background_given) {
        l.push_back("! >>> WARNING: Select manually background points to improve the quality of "
                    "the background <<<");
        l.push_back("!  2Theta/TOF   Background");
        for (int k = 0; k < o.n_background; ++k)
            l.push_back(fmt("(2f13.3)", {o.background_x[k], o.background_y[k]}));
    }
    l.push_back("!");
    l.push_back("! >>> WARNING: Extend the angular range to the whole measured pattern <<<");
    l.push_back("! Excluded regions (LowT  HighT)");
    l.push_back(fmt("(2f12.2)", {0.0f, low_high}));
    l.push_back(fmt("(2f12.2)", {high_low, 180.0f}));
    l.push_back("!");
    // No parameter is declared as refined, and the Code columns of the next value record are zero
    // to match.
    l.push_back(fmt("(i4,10x,a)", {0, "!Number of refined parameters"}));
    l.push_back("!");
    l.push_back("!  Zero   Code   Sycos    Code   Sysin    Code  Lambda     Code");
    // The indexing adds its shift to the observed angles; the refinement adds its zero to the
    // calculated ones: the same correction with the other sign, the pass's shift included.
    const float zero = -(o.line_shift + o.ucp.zero_shift);
    // With a line shift of 0.02 and a zero shift of 0.01 the first column becomes -0.0300.
    l.push_back(fmt("(f8.4,5(2x,f8.4))", {zero, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    // Without points, the count above is 0 and these two starting coefficients take their place.
    if (!o.background_given)
        l.insert(l.end(), {"!", "! Background coefficients", "   50.0", "    0.0"});
    l.push_back("!");
    l.push_back(" phase 1:");
    l.push_back("!");
    l.push_back("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
    // The profile number is repeated here for the phase and has to agree with the one in the
    // general record near the top.
    l.push_back(fmt("(3i4,3f4.1,5i4,2x,f10.2,3i4)",
                    {0, 0, 0, 0.0f, 0.0f, 0.0f, 2, 0, 0, 0, 0, 0.0f, 0, npr, 0}));
    // The file is Latin-1: 0xEB is the e with diaeresis.
    l.push_back(
        "! >>> WARNING: The following space group corresponds to the Lau\xEB group     <<<");
    l.push_back("! >>> in the crystal system that has been found by Trinac06. Please check  <<<");
    l.push_back("! >>> carrefully possible extinctions and Bravais lattice to find the      <<<");
    l.push_back("! >>> correct space group.                                                 <<<");
    l.push_back(lkrn_text::fit(o.default_space_group, 32) + std::string(10, ' ') +
                "<--Space group symbol");
    l.push_back("!  Scale       Shape1      Bov     Str1     Str2     Str3    Strain-Model");
    l.push_back(fmt("(g12.5,1x,f5.2)", {scale, shape1}) +
                "   0.0000   0.0000   0.0000   0.0000       0");
    l.push_back("     0.00000    0.00     0.00     0.00     0.00     0.00");
    l.push_back("!      U       V       W         X         Y     GauSiz   LorSiz Size-Model");
    l.push_back(fmt("(5f8.4)", {uvw[0], uvw[1], uvw[2], x, y}) + "   0.00000   0.00000   0");
    l.push_back("   0.00    0.00    0.00      0.00      0.00      0.00      0.00");
    l.push_back("!     a          b         c        alpha      beta       gamma");
    const auto &c = o.ucp.cell;
    l.push_back(fmt("(6f11.6)", {c[0], c[1], c[2], c[3], c[4], c[5]}));
    l.push_back(fmt("(6f11.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    l.push_back("!  Pref1  Pref2   Asy1    Asy2    Asy3     Asy4");
    l.push_back(fmt("(6f8.5)", {1.0f, 0.0f, 0.0f, 0.0f, asy3, asy4}));
    l.push_back(fmt("(6f8.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    write_lines(run, pcr_file, l);
}

// Asks for the structure name, space group and cell content, and keeps the answers in the
// settings. A blank answer is replaced by a fixed default. The driver calls this inside its loop,
// so the questions come again for every solution.
void Write_Expo_Input(Trinac_Run &run, const std::string &expo_file, int instrument_kind) {
    Trinac_Settings &s = run.settings;
    // The same rule as in the control file: an IRF instrument brings its own wavelength.
    const float wavelength = instrument_kind == -1 ? run.out.irf.wave[0] : run.in.wave_lambda1;
    Write_Console_Line(run, " => Creation of an input file for EXPO ");
    ask(run, " => Name of the structure: ");
    std::string a = Read_Answer(run);
    s.structure = lkrn_text::trim(a).empty() ? "expo structure" : a;
    const std::string group(lkrn_text::trim_right(run.out.default_space_group));
    ask(run, " => The current Space group is: " + group + "  accept it? (y/n): ");
    a = std::string(lkrn_text::trim_left(Read_Answer(run)));
    // Anything but a leading n or N accepts the proposed group, an empty answer included. After a
    // refusal, a blank symbol gives "P 21 21 21" and not the group just refused.
    if (!a.empty() && (a[0] == 'n' || a[0] == 'N')) {
        ask(run, " => Space group: ");
        a = Read_Answer(run);
        s.space_group = lkrn_text::trim(a).empty() ? "P 21 21 21" : a;
    } else {
        s.space_group = run.out.default_space_group;
    }
    ask(run, " => Cell content: ");
    a = Read_Answer(run);
    s.cell_content = lkrn_text::trim(a).empty() ? "C4 O6 H9 N1" : a;
    auto trimmed = [](const std::string &t) { return std::string(lkrn_text::trim_right(t)); };
    const auto &c = run.out.ucp.cell;
    write_lines(run, expo_file,
                {"%struct  " + trimmed(s.structure), "%job     " + trimmed(s.structure), "%init",
                 "%data", "   cont  " + trimmed(s.cell_content),
                 "   wave  " + rt::write_fmt("(f9.6)", {wavelength}),
                 "   cell  " + rt::write_fmt("(6f11.6)", {c[0], c[1], c[2], c[3], c[4], c[5]}),
                 "   space " + trimmed(s.space_group), "   ref2  expo.hkl", "%continue"});
}

// Consent is tested first, so a refusal skips the instrument menu. The background is loaded once
// and shared by all solutions, while the cell, shift and space group are renewed for each one.
void Create_PCR_Files(Trinac_Run &run, const std::string &code) {
    Output_State &o = run.out;
    if (!ask_create_pcr(run) || !select_instrument(run))
        return;
    load_background_points(run, code);
    std::string file_part, dir_part;
    Split_File_Path(code, file_part, dir_part);
    const std::string ucp = code + ".ucp";
    if (rt::open_unit(ucp_unit, ucp, {rt::Status::Old, rt::Action::Read}) != 0)
        Report_File_Error(run, ucp, 0);
    std::string line;
    // A given wavelength line makes the header one record longer, so the first solution is record
    // 8 instead of 7.
    const int header = run.in.wave_line_given ? 7 : 6;
    for (int i = 1; i <= header; ++i) {
        if (rt::read_record(ucp_unit, line) != 0)
            Report_File_Error(run, ucp, i);
        // The fourth header record carries the instrument code in the three characters after its
        // colon; two blanks and a 4 give 4. It has to be stored before the loop below, as every
        // control file prints it.
        if (i == 4) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                Report_File_Error(run, ucp, 0);
            int code_read = 0;
            if (rt::read_fmt(std::string_view(line).substr(colon + 1), "(i3)", {code_read}) != 0)
                Report_File_Error(run, ucp, i);
            o.instrument_code = code_read;
        }
    }
    // Two counters run side by side: i numbers the solutions and goes into the file names, line_no
    // is the record reported on an error.
    for (int i = 1, line_no = header + 1; rt::read_record(ucp_unit, line) == 0; ++i, ++line_no) {
        if (!Read_Ucp_Solution(line, o.ucp))
            Report_File_Error(run, ucp, line_no);
        const auto &shifts = run.solution_line_shifts;
        // Shifts are matched by position, so the third solution takes shifts[2]. A solution beyond
        // the end of the list gets no shift.
        o.line_shift = static_cast<std::size_t>(i) <= shifts.size() ? shifts[i - 1] : 0.0f;
        const std::string pcr = Solution_File_Name(dir_part, file_part, i, ".pcr");
        const std::string expo = Solution_File_Name(dir_part, file_part, i, "_expo.in");
        // When the crystal system yields no symbol, the group already in the state is kept, which
        // may be that of the solution before.
        if (const std::string g = Default_Space_Group(o.ucp.system); !g.empty())
            o.default_space_group = g;
        Write_Solution_PCR(run, pcr, o.neutron, o.instrument_kind, "trinac");
        std::string name, dir;
        Split_File_Path(pcr, name, dir);
        Write_Console_Line(run, "");
        Write_Console_Line(run, " ==> " + name + " file has been created (Kestrand input file)");
        if (run.settings.create_expo_input_file) {
            Write_Expo_Input(run, expo, o.instrument_kind);
            Split_File_Path(expo, name, dir);
            Write_Console_Line(run, "");
            Write_Console_Line(run, " ==> " + name + " file has been created (EXPO input file)");
        }
    }
    rt::close_unit(ucp_unit);
}

} // namespace lkrn_trinac
