/*
 * Reads and writes the refined-parameter count and the line group of each pattern: zero shift, two
 * further terms, wavelength or bank angle, and where asked the crossover and microabsorption
 * terms. Values and codes live in the shared Pattern_Globals slots; the reader fills them, lets
 * the pattern's VARY and FIX keywords change the codes, and derives the effective constants from
 * them and the resolution file's terms. Uni, Npr, Res and the resolution parameters must therefore
 * be set before a pattern is read. The writer picks its lines by the same conditions as the
 * reader, so that its output can be read back.
 */
#include "engine/control_file/pcr_pattern_params.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_pattern_params {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using lkrn_pcr_lines::Read_Data_Line;

// Patterns are numbered from 1 and the tables from 0; a p of 0 would wrap to a huge index.
std::size_t idx(int p) {
    return static_cast<std::size_t>(p - 1);
}
// Slots in use here: 1 zero shift, 2 and 3 SyCos and SySin or Dtt1 and Dtt2, 4 to 8 the crossover
// terms, 9 wavelength or bank, 10 to 12 P0, Cp and Tau. The code of a value has the same slot
// number.
float &val(int p, int s) {
    return t::Pattern_Globals.value(p, s);
}
float &cod(int p, int s) {
    return t::Pattern_Globals.code(p, s);
}

// Degrees to radians, in single precision like the values it multiplies.
constexpr float Deg = static_cast<float>(std::numbers::pi / 180.0);

// TOF and energy-dispersive lines carry the crossover terms with Npr 10.
bool has_crossover(int p) {
    const int uni = t::Uni[idx(p)];
    return (uni == 1 || uni == 2) && t::Npr[idx(p)] == 10;
}

} // namespace

// True when the pattern has a VARY line and the keyword occurs anywhere in it as plain text, with
// upper and lower case told apart.
bool Vary_Has(int p, std::string_view keyword) {
    const auto &v = t::Vary_Fix_Lines[idx(p)];
    return v.vary && v.vary_line.find(keyword) != std::string::npos;
}

bool Fix_Has(int p, std::string_view keyword) {
    const auto &v = t::Vary_Fix_Lines[idx(p)];
    return v.fix && v.fix_line.find(keyword) != std::string::npos;
}

// VARY gives a code to a parameter that has none, and FIX then clears it. A code of 0 becomes 1.0,
// while one of 21.0 is kept because it may already tie the parameter to others; with the keyword
// on both lines the result is 0.
void Apply_Keyword(int p, std::string_view keyword, float &code) {
    if (Vary_Has(p, keyword) && std::abs(code) < 0.001f)
        code = 1.0f;
    if (Fix_Has(p, keyword))
        code = 0.0f;
}

// Reads the count into the run globals and tells the caller through groups whether pattern groups
// follow. Returns false for an unreadable line or a count outside 0..MaxPARAM.
bool Read_Pcr_Parameter_Count(bool &groups) {
    std::string line;
    // A reference to the global count, so the resets below change the run's own number.
    int &count = g::Refined_Parameter_Count;
    if (!Read_Data_Line(line, "i", {count}))
        return false;
    const int n = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= n; ++p) {
        // One pattern is enough to clear the count for the whole run: Job 2, 3 or -2 does so, Job
        // 1, -1 or 4 does not.
        const int job = std::abs(t::Job[idx(p)]);
        if (job > 1 && job != 4)
            count = 0;
    }
    if (t::Cry == 4) {
        count = 0;
        t::Nre = 0;
    }
    groups = t::Cry == 0;
    // The count sizes the name, value and matrix tables of the run: a count past
    // their dimension would write beyond them.
    const int max_param = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    // Tested after the resets, so a count that was set to zero passes whatever the file said.
    if (count < 0 || count > max_param) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i0,a,i0)", {" => Number of refined parameters = ", count,
                                          " is negative or above MaxPARAM = ", max_param}),
            lkrn_string_utilities::FindFMT_State.line_number);
        return false;
    }
    return true;
}

// Reads pattern p's main line, then the crossover pair and the microabsorption line if they apply.
// The keywords act on each group's codes right after it is read. Slot 9 of a bank leaves here as 2
// sin(theta), with the angle itself in Bank_Two_Theta.
bool Read_Pcr_Pattern_Params(int p) {
    const std::size_t i = idx(p);
    std::string line;
    if (!Read_Data_Line(line, "ffffffffi",
                        {val(p, 1), cod(p, 1), val(p, 2), cod(p, 2), val(p, 3), cod(p, 3),
                         val(p, 9), cod(p, 9), t::MORE[i]}))
        return false;
    // Taken now, while the reader still stands on this line, for the pointer in the bank-angle
    // message.
    const int bank_line = lkrn_string_utilities::FindFMT_State.line_number;
    // The line of a time-of-flight or energy-dispersive bank, as the writer writes it, has no
    // code for the bank angle: its eighth value is MORE, which the template would give to
    // that code (and a microabsorption or profile line to the background that follows).
    if ((t::Uni[i] == 1 || t::Uni[i] == 2) && lkrn_pcr_lines::Count_Values(line) == 8) {
        // For a line ending in "90.0 1", the 1 was read as the code of slot 9; it moves to MORE
        // and the code becomes 0.
        t::MORE[i] = static_cast<int>(std::lround(cod(p, 9)));
        cod(p, 9) = 0.0f;
    }
    // VARY first, then FIX, keyword by keyword: FIX wins.
    for (auto [kw, s] :
         {std::pair{"zero", 1}, {"sycos", 2}, {"dtt1", 2}, {"sysin", 3}, {"dtt2", 3}})
        if (Vary_Has(p, kw) && std::abs(cod(p, s)) < 0.001f)
            cod(p, s) = 1.0f;
    for (auto [kw, s] :
         {std::pair{"zero", 1}, {"sycos", 2}, {"dtt1", 2}, {"sysin", 3}, {"dtt2", 3}})
        if (Fix_Has(p, kw))
            cod(p, s) = 0.0f;
    const int uni = t::Uni[i];
    const auto &irf = lkrn_resolution_tables::Irf_Parameters[i];
    if (uni == 1 || uni == 2) {
        // The control file gives shifts on top of the resolution file's constants. The slots keep
        // the shifts, which are what is refined and written back; the sums go into tables of their
        // own.
        t::Dtt1_Effective[i] = val(p, 2) + irf.Dtt1_i;
        t::Dtt2_Effective[i] = val(p, 3) + irf.Dtt2_i;
        const int res = t::Res[i];
        if (res == 1 || res == 5 || res == 6) {
            // Without its TWOTH line the file leaves a time-of-flight bank at 2theta = 0, where
            // the Lorentz factor gives every reflection no intensity and the run ends in a
            // singular matrix that names none.
            const std::string &file = g::Irf_File_Name(p);
            // A file that was neither checked nor found is not blamed for a missing TWOTH line;
            // the angle test applies once the file could have been read.
            const bool read = lkrn_pcr_lines::Named_Files_Checked || rt::file_exists(file);
            if (uni == 1 && read && !(irf.TwoThetaBank > 0.0f && irf.TwoThetaBank < 180.0f)) {
                lkrn_pcr_lines::Set_Pcr_Failure(" => Resolution file " +
                                                    std::string(lkrn_text::trim(file)) +
                                                    ": no TWOTH line gives 2theta of the bank",
                                                0);
                // Further lines are added after Set_Pcr_Failure has set the first, and line_count
                // must be raised to match.
                auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
                m.lines[1] = "    Pattern " + rt::int_text(p) + " (Res = " + rt::int_text(res) +
                             ") takes the bank angle from that file: TWOTH and 2theta in "
                             "degrees, above 0 and below 180";
                m.line_count = 2;
                return false;
            }
            // With these Res values the resolution file's angle replaces whatever the control file
            // gave.
            val(p, 9) = irf.TwoThetaBank;
        } else if (uni == 1 && lkrn_pcr_lines::Wavelengths_Checked &&
                   !(val(p, 9) > 0.0f && val(p, 9) < 180.0f)) {
            // The same bank at 0 from the control file's own field.
            const std::string file(lkrn_text::trim(
                rt::unit_file(lkrn_pcr_lines::Pcr_Unit).value_or(std::string("the control file"))));
            lkrn_pcr_lines::Set_Pcr_Failure(
                " => " + file + ": the 2ThetaBank of pattern " + rt::int_text(p) +
                    " (time of flight) is " +
                    std::string(lkrn_text::trim(rt::write_fmt("(f12.3)", {val(p, 9)}))),
                0);
            auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
            m.lines[1] = "    2theta of the bank lies above 0 and below 180 degrees";
            m.lines[2] = lkrn_pcr_lines::Line_Pointer(bank_line);
            m.line_count = 3;
            return false;
        }
        const float v = val(p, 9);
        // 2 sin(theta) cannot exceed 2, so a larger number is taken as an angle in degrees and a
        // smaller one as already converted. An input of 90 stores the angle 90 and slot 9 = 2
        // sin(45) = 1.41421; an input of 1.41421 leads back to 90.
        if (v > 2.0f) {
            t::Bank_Two_Theta[i] = v;
            val(p, 9) = 2.0f * std::sin(v * 0.5f * Deg);
        } else {
            t::Bank_Two_Theta[i] = 2.0f * std::asin(v * 0.5f) / Deg;
        }
        // The bank angle is never refined, so a code given for it is dropped.
        cod(p, 9) = 0.0f;
        // With no resolution file and no usable first term, an energy-dispersive pattern gets it
        // from the bank: slot 9 at 0.1 gives 123.98419. This has to follow the conversion above,
        // as it divides by 2 sin(theta), and the lower limit on slot 9 keeps the quotient bounded.
        // Slot 2 is set too, so the writer puts out the derived term.
        if (uni == 2 && res == 0 && t::Dtt1_Effective[i] <= 1e-6f && val(p, 9) >= 0.001f) {
            t::Dtt1_Effective[i] = 12.398419f / val(p, 9);
            val(p, 2) = t::Dtt1_Effective[i];
        }
        if (t::Npr[i] == 10) {
            const std::string what = "the Zerot Dtt1t Dtt2t x-cross Width line of pattern " +
                                     rt::int_text(p) + " (Npr = 10)";
            // The order of this chain matters: the value line's count is checked before the code
            // line is read into the same string.
            if (!Read_Data_Line(line, "fffff",
                                {val(p, 4), val(p, 5), val(p, 6), val(p, 7), val(p, 8)}) ||
                !lkrn_pcr_lines::Check_Value_Count(line, 5, what) ||
                !Read_Data_Line(line, "fffff",
                                {cod(p, 4), cod(p, 5), cod(p, 6), cod(p, 7), cod(p, 8)}) ||
                !lkrn_pcr_lines::Check_Value_Count(line, 5, "the code line of " + what))
                return false;
            // The names stand in slot order, so name k belongs to slot 4 + k.
            const char *kws[] = {"Zt", "dtt1t", "dtt2t", "xcross", "width"};
            for (int k = 0; k < 5; ++k)
                if (Vary_Has(p, kws[k]) && std::abs(cod(p, 4 + k)) < 0.001f)
                    cod(p, 4 + k) = 1.0f;
            for (int k = 0; k < 5; ++k)
                if (Fix_Has(p, kws[k]))
                    cod(p, 4 + k) = 0.0f;
            // The same sum of shift and resolution-file constant as for Dtt1 and Dtt2.
            t::Dtt1t_Effective[i] = val(p, 5) + irf.Dtt1t_i;
            t::Dtt2t_Effective[i] = val(p, 6) + irf.Dtt2t_i;
        }
    }
    // Tested here because an eight-value bank line has its MORE set only after the first read.
    if (t::MORE[i] == 1 || t::MORE[i] == 3) {
        if (!Read_Data_Line(
                line, "ffffff",
                {val(p, 10), cod(p, 10), val(p, 11), cod(p, 11), val(p, 12), cod(p, 12)}))
            return false;
        const char *kws[] = {"P0", "Cp", "Tau"};
        for (int k = 0; k < 3; ++k)
            if (Vary_Has(p, kws[k]) && std::abs(cod(p, 10 + k)) < 0.001f)
                cod(p, 10 + k) = 1.0f;
        // "Microabs" on the FIX line clears all three codes at once; VARY has no such group word
        // here and needs each name.
        for (int k = 0; k < 3; ++k)
            if (Fix_Has(p, kws[k]) || Fix_Has(p, "Microabs"))
                cod(p, 10 + k) = 0.0f;
    }
    return true;
}

void Write_Pcr_Parameter_Count(int unit) {
    lkrn_pcr_records::Write_Text(unit, "!");
    lkrn_pcr_records::Write_Record(
        unit, "(i8,a)", {g::Refined_Parameter_Count, "    !Number of refined parameters"});
}

// Mirror of Read_Pcr_Pattern_Params: the same conditions on Uni, Npr and MORE choose the lines,
// and each heading starts with "!".
void Write_Pcr_Pattern_Params(int unit, int p) {
    const std::size_t i = idx(p);
    const int uni = t::Uni[i];
    const auto &irf = lkrn_resolution_tables::Irf_Parameters[i];
    const int res = t::Res[i];
    lkrn_pcr_records::Write_Text(unit, "!");
    if (uni == 1 || uni == 2) {
        // The file holds the bank's angle; the run keeps its 2 sin(theta) in slot 9 for the
        // writers that follow (the profiles of each phase, the reflection files).
        const float bank = t::Bank_Two_Theta[i];
        const bool tof = uni == 1;
        // With a resolution file, an extra "!" line shows the sums of constants and shifts for the
        // reader of the file. The data line below still holds the shifts alone, so the constants
        // are not added twice when it is read back.
        if (tof && res == 5) {
            lkrn_pcr_records::Write_Text(
                unit, "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank "
                      "(Only shifts are refined)");
            lkrn_pcr_records::Write_Record(unit, "(a,4f14.5)",
                                           {"!", val(p, 1) + irf.Zero_i, val(p, 2) + irf.Dtt1_i,
                                            val(p, 3) + irf.Dtt2_i, irf.TwoThetaBank});
        } else if (tof && res == 6) {
            lkrn_pcr_records::Write_Text(
                unit, "! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
            lkrn_pcr_records::Write_Record(
                unit, "(a,3f14.5)",
                {"!", val(p, 1) + irf.Zero_i, val(p, 2) + irf.Dtt1_i, irf.TwoThetaBank});
        } else if (!tof && res != 0) {
            lkrn_pcr_records::Write_Text(
                unit, "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank "
                      "(Only shifts are refined)");
            lkrn_pcr_records::Write_Record(unit, "(a,4f14.5)",
                                           {"!", val(p, 1) + irf.Zero_i, val(p, 2) + irf.Dtt1_i,
                                            val(p, 3) + irf.Dtt2_i, irf.TwoThetaBank});
        }
        if (tof)
            lkrn_pcr_records::Write_Record(unit, "(a,a,i2)",
                                           {"!    Zero    Code      Dtt1    Code",
                                            "      Dtt2    Code   2ThetaBank  -> Patt#", p});
        else
            lkrn_pcr_records::Write_Record(unit, "(a,a,i2)",
                                           {"!    Zero    Code      StE1    Code",
                                            "      StE2    Code    2ThetaBank  -> Patt#", p});
        // The layout's decimals cut a calibration given or refined finer (a Dtt2 of -0.28345
        // came back -0.283): each term gets the decimals that hold it or that its sigma asks.
        std::string fmt = "(";
        // Builds three pairs of a ten-wide value and its f8.2 code. The last argument is 3 for
        // time of flight and 5 for energy-dispersive patterns.
        for (int s = 1; s <= 3; ++s)
            fmt += lkrn_pcr_records::Value_Field(val(p, s), cod(p, s), 10, tof ? 3 : 5) + ",f8.2,";
        // Three value-code pairs, the bank in degrees and MORE make eight values, the count by
        // which the reader knows that the bank has no code.
        lkrn_pcr_records::Write_Record(
            unit, fmt + "f10.3,i4)",
            {val(p, 1), cod(p, 1), val(p, 2), cod(p, 2), val(p, 3), cod(p, 3), bank, t::MORE[i]});
        // Energy-dispersive patterns with Npr 10 read the crossover lines too.
        if (has_crossover(p)) {
            if (res == 6) {
                lkrn_pcr_records::Write_Text(unit, "! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   "
                                                   "xcross_i+SHF   wcross_i+SHF");
                // Listed in the order of slots 4 to 8, since the loop adds entry k to slot 4 + k.
                const float inst[5] = {irf.Zerot_i, irf.Dtt1t_i, irf.Dtt2t_i, irf.xcross_i,
                                       irf.wcross_i};
                rt::OutList shifted{"!"};
                for (int k = 0; k < 5; ++k)
                    shifted.add(val(p, 4 + k) + inst[k]);
                lkrn_pcr_records::Write_Record(unit, "(a,5f14.5)", shifted);
            }
            lkrn_pcr_records::Write_Text(
                unit, "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
            std::string cross = "(";
            for (int s = 4; s <= 8; ++s)
                cross += lkrn_pcr_records::Value_Field(val(p, s), cod(p, s), 14, 4) + ",";
            // The slash in the format starts a new record, so this one call writes both the value
            // line and the code line that the reader takes separately.
            lkrn_pcr_records::Write_Record(unit, cross + "/,5f14.2)",
                                           {val(p, 4), val(p, 5), val(p, 6), val(p, 7), val(p, 8),
                                            cod(p, 4), cod(p, 5), cod(p, 6), cod(p, 7), cod(p, 8)});
        }
    } else {
        // Every other powder kind reads the constant-wavelength line.
        lkrn_pcr_records::Write_Record(unit, "(a,a,i2)",
                                       {"!  Zero    Code    SyCos    Code   SySin",
                                        "    Code  Lambda     Code MORE ->Patt#", p});
        // Here slot 9 is the wavelength and can be refined, so it has its code and the line holds
        // nine values.
        lkrn_pcr_records::Write_Record(unit, "(3(f9.5,f7.1),f9.6,f8.2,i4)",
                                       {val(p, 1), cod(p, 1), val(p, 2), cod(p, 2), val(p, 3),
                                        cod(p, 3), val(p, 9), cod(p, 9), t::MORE[i]});
    }
    // The reader asks for this line under the same condition; writing it in other cases would
    // shift all that follows.
    if (t::MORE[i] == 1 || t::MORE[i] == 3) {
        lkrn_pcr_records::Write_Text(unit, "!");
        lkrn_pcr_records::Write_Record(unit, "(a,i3)",
                                       {"! Microabsorption coefficients for Pattern#", p});
        lkrn_pcr_records::Write_Text(unit, "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
        // The decimals that hold each or that its sigma asks: four cut a fixed Cp of 0.12345.
        std::string fmt = "(";
        // Appends a value field and its code field for P0, Cp and Tau in turn, and closes the
        // format's bracket after the last.
        for (int s = 10; s <= 12; ++s)
            fmt += lkrn_pcr_records::Value_Field(val(p, s), cod(p, s), 8, 4) + ",f8.2" +
                   (s < 12 ? "," : ")");
        lkrn_pcr_records::Write_Record(
            unit, fmt, {val(p, 10), cod(p, 10), val(p, 11), cod(p, 11), val(p, 12), cod(p, 12)});
    }
}

} // namespace lkrn_pcr_pattern_params
