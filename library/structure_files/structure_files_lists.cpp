/*
 * Small helpers around files and keyword lines: loading a whole file into a list, testing for a
 * directory, stamping the date and time, and reading a cell line. They don't call one another. The
 * loader and the cell reader report failures through the shared error state, while the directory
 * test answers with false.
 */
#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "library/foundation/string_util.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

using lkrn_text::trim_right;

void File_To_FileList(std::string_view filename, File_List_Type &list) {
    list = File_List_Type{};
    const std::string name(trim_right(filename));
    int n = 0;
    lkrn_string_utilities::number_lines(name, n);
    // On failure the list stays empty, as it was reset above, and the message tells a missing file
    // from an unreadable or empty one.
    if (n <= 0) {
        detail::set_error("The file " + name +
                          (!lkrn_runtime::file_exists(name)     ? " was not found"
                           : !lkrn_runtime::file_readable(name) ? " cannot be opened"
                                                                : " contains nothing"));
        ERR_Form_Place.file = name;
        return;
    }
    list.line.assign(static_cast<std::size_t>(n), std::string());
    lkrn_string_utilities::reading_lines(name, n, list.line);
    // The lists hold keyword lines whose words part at blanks: a tab is one (a restraints
    // file of tabbed DFIX lines gave no restraint and a cost of 0).
    for (std::string &l : list.line) {
        std::replace(l.begin(), l.end(), '\t', ' ');
        l = lkrn_text::fit(l, File_List_Line_Length);
    }
    list.nlines = n;
}

bool Directory_Exists(std::string_view path) {
    // A path longer than the work text of 512 characters is cut.
    std::string p(trim_right(path.substr(0, std::min<std::size_t>(path.size(), 512))));
    if (lkrn_text::trim(p).empty())
        return false;
    // Either separator names a directory; a trailing one changes nothing.
    for (char &c : p)
        if (c == '\\')
            c = '/';
    // With an error code the call doesn't throw; a path that cannot be examined gives false.
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(p), ec);
}

void Write_Date_Time(std::optional<int> lun, std::string *stamp, std::size_t stamp_length) {
    const lkrn_runtime::Date_Time t = lkrn_runtime::date_and_time();
    const std::string date =
        lkrn_runtime::write_fmt("(i2.2,a,i2.2,a,i4.4)", {t.day, "/", t.month, "/", t.year});
    const std::string time = lkrn_runtime::write_fmt(
        "(i2.2,a,i2.2,a,i2.2,a,i3.3)", {t.hour, ":", t.minute, ":", t.second, ".", t.millisecond});
    if (lun) {
        lkrn_runtime::write_record(*lun, "");
        lkrn_runtime::write_record(*lun, " => Date: " + date + "  Time: " + time);
    }
    // The full text is exactly 40 characters: 10 up to the date, 10 for it, 8 up to the time and
    // 12 for that. A smaller stamp_length cuts it from the right.
    if (stamp)
        *stamp = std::string(trim_right(lkrn_text::fit(
            lkrn_text::fit("#   Date: " + date + "  Time: " + time, 40), stamp_length)));
}

void Read_Cell_Line(std::string &line, std::array<float, 6> &cell) {
    init_err_form();
    std::string word;
    // Takes the keyword off line, which is the caller's string and stays shortened, so that getnum
    // then meets only the numbers.
    lkrn_string_utilities::cutst(line, nullptr, &word);
    if (lkrn_text::upper(word.substr(0, std::min<std::size_t>(4, word.size()))) != "CELL") {
        detail::set_error(" Error reading the CELL keyword", 0, "CELL");
        return;
    }
    // Read into a local array, so cell changes only when exactly six numbers were found.
    std::array<float, 6> v{};
    std::array<int, 6> iv{};
    int n = 0;
    lkrn_string_utilities::getnum(line, v, iv, n);
    if (n != 6) {
        detail::set_error(" Error reading the Cell Parameters", 0, "cell parameters");
        return;
    }
    cell = v;
}

} // namespace lkrn_structure_files
