// Read_Pattern: opens the file, chooses the reader by the mode and labels the record.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <cmath>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::set_error;

// The texts that go into a pattern once its format is known. constant_step has three states, so
// that a format whose reader works out the spacing itself keeps that result.
struct Labels {
    const char *code;
    const char *kind;
    const char *variable;
    const char *legend_x;
    const char *legend_y;
    int constant_step; // -1: left to the reader
};

constexpr Labels cw_neutrons{
    "  3  - ", "neutrons_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1};

// Overwrites the descriptive fields of the pattern, so whether it runs before or after a reader
// decides which of the two has the last word. The mode is appended as the caller wrote it, not in
// capitals, and the label is cut to 20 characters.
void label(Diffraction_Pattern &p, const Labels &l, std::string_view mode_given) {
    std::string code = l.code;
    code += mode_given;
    p.instrument_label = detail::cut(code, 20);
    p.experiment_kind = l.kind;
    p.scattering_variable = l.variable;
    p.legend_x = l.legend_x;
    p.legend_y = l.legend_y;
    if (l.constant_step >= 0)
        p.constant_step = l.constant_step == 1;
}

bool any_of(std::string_view m, std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (m == n)
            return true;
    return false;
}

} // namespace

// Opens the file, picks one reader by the mode, labels the result and closes the unit. A missing
// or unknown mode falls to the free-format reader. With sig set, variances are turned into
// standard deviations at the end.
void Read_Pattern(std::string_view filename, Diffraction_Pattern &p,
                  std::optional<std::string_view> mode, std::string *header, bool sig) {
    init_err_patterns();
    const std::string fname(lkrn_text::trim_right(filename));
    if (!lkrn_runtime::file_exists(fname)) {
        set_error(" The file " + fname + " doesn't exist");
        return;
    }
    const int unit = lkrn_runtime::free_unit();
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    if (unit < 0 || lkrn_runtime::open_unit(unit, fname, opt) != 0) {
        set_error(" Error opening the file: " + fname);
        return;
    }
    // Must come before the readers are chosen, since the XYSIGMA branch looks at the extension in
    // p.file_name.
    detail::split_path(fname, p.file_name, p.file_folder);

    std::string work = "DEFAULT";
    std::string bank;
    const std::string_view given = mode ? *mode : std::string_view{};
    if (mode) {
        work = lkrn_text::upper(*mode);
        // Twelve characters are just enough for TIMEVARIABLE, the longest mode compared below.
        if (work.size() > 12)
            work.resize(12);
        work = std::string(lkrn_text::trim_right(work));
        if (work.rfind("GSASTOF", 0) == 0) {
            // The character after GSASTOF selects the bank: GSASTOF2 gives "TOF2", and plain
            // GSASTOF gives "TOF " with a blank. The mode is then reduced to its common name for
            // the comparison below.
            bank = work.size() < 8 ? "TOF " : std::string("TOF") + work[7];
            work = "GSASTOF";
        }
    }

    if (any_of(work, {"R5M", "R92"})) {
        // The label follows the reader here, so it replaces any description the reader stored, and
        // it is applied even when the reader reported an error.
        Read_Pattern_PSD(unit, p);
        label(p, cw_neutrons, given);
    } else if (work == "NLS") {
        Read_Pattern_NLS(unit, p);
        label(p, {"  4  - ", "xrays_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1},
              given);
    } else if (work == "H63") {
        Read_Pattern_Partner_Lab(unit, p);
        label(p,
              {"  5  - ", "neutrons_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1},
              given);
    } else if (any_of(work, {"R5K", "R6K", "7M4", "H64"})) {
        Read_Pattern_Multidetector(unit, p);
        label(p,
              {"  6  - ", "neutrons_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1},
              given);
    } else if (any_of(work, {"R5KOLD", "R6KOLD", "OLDR5K", "OLDR6K"})) {
        Read_Pattern_Old_Multidetector(unit, p);
        label(p,
              {"  1  - ", "neutrons_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1},
              given);
    } else if (any_of(work, {"DMC", "HRPT"})) {
        Read_Pattern_Three_Line(unit, p);
        label(p,
              {"  8  - ", "neutrons_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1},
              given);
    } else if (work == "SOCABIM") {
        Read_Pattern_Socabim(unit, p);
        label(p, {"  9  - ", "xrays_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", 1},
              given);
    } else if (work == "XYSIGMA") {
        const auto dot = p.file_name.rfind('.');
        // Compares the three characters from the last dot on, in lower case only: "sample.gr"
        // matches, "sample.GR" does not.
        const bool pdf = dot != std::string::npos && p.file_name.compare(dot, 3, ".gr") == 0;
        Read_Pattern_XYSigma(unit, p, pdf, header);
        // For a .gr file the kind and the instrument label are left as the reader set them.
        if (!pdf) {
            p.experiment_kind = "unknown";
            p.instrument_label = detail::cut(std::string(" 10  - ") + std::string(given), 20);
        }
        // Only fills a variable that the reader left empty. A scattering angle cannot exceed 180
        // degrees, so a last abscissa of 15000 means time of flight and one of 120 means 2theta.
        if (p.scattering_variable.empty() && p.npts > 0 &&
            static_cast<std::size_t>(p.npts) <= p.x.size())
            p.scattering_variable = p.x[p.npts - 1] > 180.0f ? "TOF" : "2theta";
    } else if (work == "GSAS") {
        Read_Pattern_GSAS(unit, p);
        label(p,
              {" 12  - ", "constant_wavelength", "2theta", "2theta(degrees)",
               "Intensity (arb. units)", -1},
              given);
    } else if (work == "GSASTOF") {
        Read_Pattern_GSAS(unit, p, bank);
        label(
            p,
            {" 12  - ", "neutrons_tof", "TOF", "TOF(micro-seconds)", "Intensity (arb. units)", -1},
            given);
    } else if (work == "PANALYTICAL") {
        // Labelled before reading, unlike most branches, so that the reader for the extension can
        // replace these defaults with what it finds in the file. An extension not listed reads no
        // data and leaves only the labels.
        label(p, {" 13  - ", "xrays_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", -1},
              given);
        const auto dot = fname.rfind('.');
        std::string ext = dot == std::string::npos ? "" : lkrn_text::upper(fname.substr(dot));
        // Six characters, dot included, are what the longest extension compared here, .XRDML,
        // needs.
        if (ext.size() > 6)
            ext.resize(6);
        if (ext == ".CSV")
            Read_Pattern_CSV(unit, p);
        else if (ext == ".UDF")
            Read_Pattern_UDF(unit, p);
        else if (ext == ".JCP")
            Read_Pattern_JCAMP(unit, p);
        else if (ext == ".XRDML")
            Read_Pattern_XRDML(unit, p);
    } else if (work == "TIMEVARIABLE") {
        Read_Pattern_Time_Variable(unit, p);
        label(p, {" 11  - ", "xrays_cw", "2theta", "2theta(degrees)", "Intensity (arb. units)", -1},
              given);
    } else {
        Read_Pattern_Free(unit, p);
        // The labels below look at the last abscissa, which a failed reader may not have supplied.
        // This early return skips the common ending, so it closes the unit itself.
        if (ERR_Patterns) {
            lkrn_runtime::close_unit(unit);
            return;
        }
        p.instrument_label = "  0  - Free format";
        p.experiment_kind = "unknown";
        p.constant_step = true;
        if (p.legend_y.empty())
            p.legend_y = "Intensity (arb. units)";
        // A legend taken from the file is kept; otherwise the last abscissa decides between time
        // of flight and angle, with the same limit of 180.
        if (p.legend_x.empty()) {
            if (p.x[p.npts - 1] > 180.0f) {
                p.scattering_variable = "TOF";
                p.legend_x = "TOF(micro-seconds)";
            } else {
                p.scattering_variable = "2theta";
                p.legend_x = "2theta(degrees)";
            }
        } else if (p.scattering_variable.empty()) {
            p.scattering_variable = "2theta";
        }
    }

    // The status is kept and reported only at the end, so a failed close does not prevent the
    // conversion of sigma.
    const int close_status = lkrn_runtime::close_unit(unit);
    // Roots only of variances: a record that a failed reader left as it was may hold
    // standard deviations already.
    if (sig && p.sigma_allocated && p.sigma_is_variance) {
        for (float &s : p.sigma)
            s = std::sqrt(s);
        // Clearing the flag keeps a later pass from taking the root again: a variance of 400
        // becomes 20 once, not 4.47 the next time.
        p.sigma_is_variance = false;
    }
    if (close_status != 0)
        set_error(" Problems closing the data file: " + fname);
}

} // namespace lkrn_patterns
