/*
 * Turns the command-line argument, a keyword file and the text of the cell field into the program
 * state. Read_Absensor_Command_Line has to run before Read_Absensor_Input, because it changes to
 * the work folder and sets the bare file name that the second one opens. A keyword that is
 * missing, or whose number cannot be read, leaves its field as it was. A file that does not open,
 * a bad crystal system or a cell text without six numbers shows a message and sets input_error
 * instead of throwing.
 */
#include "tools/absensor/absensor_check.h"

#include <array>
#include <cctype>
#include <filesystem>

#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/units.h"

namespace lkrn_absensor {

namespace {

using lkrn_runtime::In;

// Also drops a trailing carriage return, so files with CR LF line ends give the same values.
std::string left_adjusted(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// line(n:), 1-based column n.
std::string_view from_column(std::string_view line, std::size_t n) {
    // A line shorter than n columns gives an empty view, where substr alone would throw; n must be
    // at least 1.
    return n - 1 < line.size() ? line.substr(n - 1) : std::string_view{};
}

// The cast is needed because toupper is undefined for negative char values.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// An unreadable number keeps the value it had.
template <class T> void read_value(std::string_view text, T &value) {
    // Read into a temporary, so a failed reading cannot leave a half-changed value.
    T v{};
    if (lkrn_runtime::read_list(text, {In(v)}) == 0)
        value = v;
}

} // namespace

// "/data/run/lab.lkf" gives the folder "/data/run/", the code "lab" and the file "lab.lkf"; plain
// "lab" gives the same code and file and leaves the folder alone. An empty argument changes
// nothing.
void Read_Absensor_Command_Line(std::string_view arg, Absensor_Input &s) {
    std::string name(arg.substr(0, std::min<std::size_t>(arg.size(), 256)));
    name = left_adjusted(name);
    if (name.empty())
        return;
    if (const auto p = name.rfind(s.separator); p != std::string::npos) {
        s.work_dir = name.substr(0, p + 1);
        std::error_code ec;
        // The file name kept below has no folder, so it is looked up in the folder set here.
        std::filesystem::current_path(s.work_dir, ec);
        name = name.substr(p + 1);
    }
    // The code ends at the first dot: "a.b.c" gives the code "a", while the file name stays whole.
    if (const auto dot = name.find('.'); dot != std::string::npos) {
        s.code = name.substr(0, dot);
    } else {
        s.code = name;
        name += ".lkf";
    }
    s.cmdline_file = name;
}

// Unknown keywords are passed over, and a repeated keyword overwrites the earlier value.
void Read_Absensor_Input(Absensor_Input &s) {
    const int unit = lkrn_runtime::free_unit();
    lkrn_runtime::Open_Options ro;
    ro.action = lkrn_runtime::Action::Read;
    ro.status = lkrn_runtime::Status::Old;
    if (!lkrn_runtime::file_exists(s.cmdline_file) ||
        lkrn_runtime::open_unit(unit, s.cmdline_file, ro) != 0) {
        {
            const std::string text = "Error opening the file: " + left_adjusted(s.cmdline_file);
            lkrn_runtime::show_message(Messages.error, text, text);
        }
        s.input_error = true;
        return;
    }
    std::string line;
    while (lkrn_runtime::read_record(unit, line) == 0) {
        line = line.substr(0, std::min<std::size_t>(line.size(), 132));
        // The first four characters decide, in either case, so "Title" works as "TITL".
        std::string key = line.substr(0, std::min<std::size_t>(line.size(), 4));
        for (char &c : key)
            c = upper(c);
        // Gives a blank when no value follows the keyword; the checks after the loop look for that
        // blank.
        const auto first_char = [&](std::size_t col) {
            const std::string v = left_adjusted(from_column(line, col));
            return v.empty() ? ' ' : v[0];
        };
        if (key == "TITL")
            s.title = left_adjusted(from_column(line, 6)).substr(0, 80);
        else if (key == "FILE")
            s.hkl_file = left_adjusted(from_column(line, 6));
        else if (key == "SYST")
            s.crystal_system = first_char(5);
        else if (key == "CENT")
            s.centring = first_char(5);
        else if (key == "THRE")
            read_value(from_column(line, 5), s.threshold);
        else if (key == "NSIG")
            read_value(from_column(line, 5), s.nsigma);
        else if (key == "HKL_")
            read_value(from_column(line, 6), s.format);
        else if (key == "LAMB" || key == "WAVE")
            read_value(from_column(line, 5), s.lambda);
        else if (key == "CELL") {
            // The six numbers go through a temporary array, so an unreadable CELL line changes
            // neither lengths nor angles.
            std::array<float, 6> v{};
            if (lkrn_runtime::read_list(from_column(line, 5), {In(v[0]), In(v[1]), In(v[2]),
                                                               In(v[3]), In(v[4]), In(v[5])}) ==
                0) {
                s.cell = {v[0], v[1], v[2]};
                s.angles = {v[3], v[4], v[5]};
            }
        } else if (key == "POWD")
            s.powder = true;
        else if (key == "ANGM")
            read_value(from_column(line, 5), s.max_angle);
        else if (key == "DFWH")
            read_value(from_column(line, 5), s.nfwhm);
    }
    lkrn_runtime::close_unit(unit);
    const auto titled = [&](const std::string &text) {
        lkrn_runtime::show_message(Messages.titled, text, text, "");
        s.input_error = true;
    };
    if (s.crystal_system == ' ') {
        titled("Crystallographic system was undefined!");
    } else {
        s.crystal_system = upper(s.crystal_system);
        // The same six letters that crystal_system_range knows; they are compared after raising,
        // so "m" passes as "M".
        if (std::string_view("MOTRHC").find(s.crystal_system) == std::string_view::npos) {
            titled("Illegal crystal system: " + std::string(1, s.crystal_system));
        } else {
            // Only N switches centred groups off; a blank or any other letter ends up as Y.
            s.centring = s.centring == ' ' ? 'Y' : upper(s.centring);
            if (s.centring == 'N')
                s.centred_groups = false;
            else
                s.centring = 'Y';
        }
    }
    // A folder in front of the name is dropped, so the reflection file is looked for in the
    // current folder.
    if (const auto p = s.hkl_file.rfind(s.separator); p != std::string::npos)
        s.hkl_file = s.hkl_file.substr(p + 1);
}

bool Read_Cell_Text(std::string_view text, Absensor_Input &s) {
    // Ten places rather than six, so that a seventh number is counted and the text refused instead
    // of being cut to six.
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    lkrn_string_utilities::getnum(text.substr(0, std::min<std::size_t>(text.size(), 80)), v, iv, n);
    if (n != 6) {
        lkrn_runtime::show_message(Messages.error, "Bad Cell Parameters!", "Bad Cell Parameters!");
        s.input_error = true;
        return false;
    }
    s.cell = {v[0], v[1], v[2]};
    s.angles = {v[3], v[4], v[5]};
    return true;
}

} // namespace lkrn_absensor
