/*
 * Loads the whole list into memory, closes the unit, and then parses the stored lines in two
 * steps. The first loop takes the header and leaves in `first` the index of the line that stopped
 * it. The second loop starts at that same line and turns each line into an entry, until a blank
 * one or the end.
 */
#include "plotter/files/buffer_files.h"

#include <string_view>

#include "library/runtime/units.h"

namespace lkrn_plotter {

namespace {

std::string trim_right(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string left_adjust(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : trim_right(s.substr(b));
}

} // namespace

void Read_Buffer_File(const std::string &name, char separator, Buffer_File_Type &buffer,
                      int &status, std::string &message) {
    namespace rt = lkrn_runtime;
    buffer = {};
    status = -1;
    rt::Open_Options read_only;
    read_only.status = rt::Status::Old;
    read_only.action = rt::Action::Read;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, name, read_only) != 0) {
        message = "Unable to read buffer file ";
        return;
    }
    std::vector<std::string> lines;
    for (std::string line; rt::read_record(unit, line) == 0;) {
        // The carriage return goes before the blank tests and the cut, so a line holding nothing
        // else counts as blank and no path ends in one.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, 256));
    }
    rt::close_unit(unit);

    // Header: comments and title lines, up to the first other line or a blank one.
    std::size_t first = 0;
    for (; first < lines.size(); ++first) {
        const std::string t = left_adjust(lines[first]);
        if (t.empty())
            break;
        if (t[0] == '!' || t[0] == '#')
            continue;
        std::string title;
        // The offsets are the word plus one separating character: "TITLE My run" gives "My run"
        // from position 6. The match is case-sensitive.
        if (t.rfind("COMMENT", 0) == 0)
            title = t.size() > 8 ? t.substr(8) : std::string();
        else if (t.rfind("TITLE", 0) == 0)
            title = t.size() > 6 ? t.substr(6) : std::string();
        else
            break;
        buffer.titled = true;
        buffer.title = trim_right(title.substr(0, 50));
    }

    const auto last = name.rfind(separator);
    const std::string buffer_folder =
        last == std::string::npos ? std::string() : name.substr(0, last);
    for (std::size_t n = first; n < lines.size(); ++n) {
        const std::string &line = lines[n];
        if (trim_right(line).empty())
            break;
        Buffer_Entry e;
        if (const auto p = line.rfind(separator); p != std::string::npos) {
            e.folder = trim_right(line.substr(0, p));
            e.file = left_adjust(line.substr(p + 1));
        } else {
            e.file = left_adjust(line);
        }
        // With the list at "/d/list.buf" and '/' as separator, the line "  a.dat" becomes
        // "/d/a.dat". A line with its own folder is kept as written, less its trailing blanks.
        e.path =
            e.folder.empty() ? trim_right(buffer_folder) + separator + e.file : trim_right(line);
        buffer.entries.push_back(std::move(e));
    }
    status = 0;
}

} // namespace lkrn_plotter
