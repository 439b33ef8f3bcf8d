/*
 * Lets the user edit the array limits kept in the dimension file and writes them back into the
 * same text lines. Write_Dimension_File reads the file into a list of lines, parses four integers
 * and one real from them, shows them in a modal dialog, then patches the answers into those lines
 * and replaces the file. The integers are found by line position and the real by the word
 * "shorten". The path comes from Toolbar_State.dimension_file, which Init_Toolbar must have set
 * first.
 */
#include "tools/tks/window/tks.h"

#include <array>
#include <string_view>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_tks {

namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

namespace {

constexpr int Dimensions_Dialog = 101;
// Index i means the same quantity here, in Default_Lines, in Default_Values and in the first four
// lines of the file, so a reordering has to be made in all of them together.
constexpr std::array<int, 4> Value_Fields{1048, 1049, 1050, 1051};
constexpr int Shorten_Field = 1052;

const std::array<std::string, 5> Default_Lines{
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the wkstr program",
};
constexpr std::array<int, 4> Default_Values{50000, 20000, 300, 2000};

// The first number of a text in free format.
std::optional<float> first_number(std::string_view text, int *integer = nullptr) {
    // The text may hold further numbers; up to ten have room here and the first is handed back.
    // With no number found, *integer is left as it was.
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    lkrn_string_utilities::getnum(text, v, iv, n);
    if (n < 1)
        return std::nullopt;
    if (integer)
        *integer = iv[0];
    return v[0];
}

std::optional<int> value_between(const std::string &line) {
    const auto eq = line.find('=');
    const auto ex = line.find('!');
    if (eq == std::string::npos || ex == std::string::npos || ex < eq)
        return std::nullopt;
    // For "MaxPARAM  =   300     ! Maximum" the text handed on is "   300     ", so digits in the
    // description after "!" cannot be taken for the value.
    int value = 0;
    if (!first_number(std::string_view(line).substr(eq + 1, ex - eq - 1), &value))
        return std::nullopt;
    return value;
}

// The value field of lines 1 to 4: from after "=" to two characters before "!".
void put_value(std::string &line, int value, const std::string &fallback) {
    const std::string i7 = rt::write_fmt("(i7)", {value});
    const auto eq = line.find('=');
    const auto ex = line.find('!');
    if (eq != std::string::npos && ex != std::string::npos && ex > eq && ex - eq - 2 >= 7) {
        // The old field is blanked before the new number goes in, so no digit of a longer old
        // value stays behind. In the default MaxPOINT line "=" is at 10 and "!" at 22: ten blanks
        // go to 11 to 20, the seven characters "  50000" to 11 to 17, and "!" does not move.
        line.replace(eq + 1, ex - eq - 2, std::string(ex - eq - 2, ' '));
        line.replace(eq + 1, 7, i7);
        return;
    }
    // Too narrow a field, or no "!": rebuilt so that the readers find the value between
    // "=" and "!".
    const std::string key = eq == std::string::npos ? fallback.substr(0, fallback.find('=') + 1)
                                                    : line.substr(0, eq + 1);
    // A line without "!" gets a bare one, because value_between gives nothing without it:
    // "MaxREFLX = 20000" becomes "MaxREFLX =   20000 !".
    const std::string rest = ex == std::string::npos ? std::string("!") : line.substr(ex);
    line = key + " " + i7 + " " + rest;
}

// The line must hold "="; the caller tests for it before the call.
void put_shorten(std::string &line, float value) {
    const auto eq = line.find('=');
    // A trailing 1x writes nothing at the end of a record: the blank is added here.
    const std::string f = rt::write_fmt("(f6.3)", {value}) + " ";
    // The seven characters written below end at eq + 8, so a shorter line is first padded to reach
    // that far.
    if (line.size() < eq + 9)
        line.resize(eq + 9, ' ');
    // With 0.7 the text is " 0.700 ", which overwrites seven characters in place and leaves the
    // description after them in its column.
    line.replace(eq + 2, 7, f);
}

// Dropping "\r" as well lets a file with CRLF line ends be parsed and written back with plain
// "\n".
std::string trimmed_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace

void Register_Dimension_Dialog() {
    kit::Dialog_Resource d;
    d.number = Dimensions_Dialog;
    d.caption = "Setting the dimensions of Kestrand Arrays";
    using K = kit::Field_Kind;
    // The numbers 1048 to 1052 must agree with Value_Fields and Shorten_Field, and button 1 is the
    // one that Write_Dimension_File takes as consent.
    d.fields = {{1007, K::Label, "Maximum number of data points per pattern"},
                {1048, K::Spin, ""},
                {1008, K::Label, "Maximum number of reflections"},
                {1049, K::Spin, ""},
                {1009, K::Label, "Maximum number of free parameters"},
                {1050, K::Spin, ""},
                {1010, K::Label, "Maximum number of reflections contributing to a point"},
                {1051, K::Spin, ""},
                {1013, K::Label, "Fractional size of the windows reserved for wkstr"},
                {1052, K::Real, ""},
                {1, K::Push_Button, "OK"},
                {2, K::Push_Button, "Cancel"}};
    d.companion.rows = {
        {{1007, 1048}}, {{1008, 1049}}, {{1009, 1050}}, {{1010, 1051}}, {{1013, 1052}}};
    d.companion.formats = {{1052, "(f6.3)"}};
    kit::register_dialog(d);
}

void Write_Dimension_File() {
    const std::string &file = Toolbar_State.dimension_file;
    // Every line is kept: a longer file loses nothing when written back.
    std::vector<std::string> lines;
    if (rt::file_exists(file)) {
        int lun = 0;
        lkrn_string_utilities::get_logunit(lun);
        if (lun >= 0 && rt::open_unit(lun, file, {rt::Status::Old, rt::Action::Read}) == 0) {
            std::string record;
            while (rt::read_record(lun, record) == 0)
                lines.push_back(trimmed_right(record));
            rt::close_unit(lun);
        }
    }
    std::array<int, 4> values = Default_Values;
    float shorten = 0.7f;
    // A file that is missing, does not open or has fewer than four lines ends up here with the
    // five default lines, which agree with the preset values. From here on lines[0] to lines[3]
    // exist, as the patching below needs.
    if (lines.size() < 4) {
        lines.assign(Default_Lines.begin(), Default_Lines.end());
    } else {
        // A line whose value cannot be read falls back to its own default without affecting the
        // other three.
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = value_between(lines[i]).value_or(Default_Values[i]);
        for (std::size_t i = 4; i < lines.size(); ++i) {
            if (lines[i].find("shorten") == std::string::npos)
                continue;
            const auto eq = lines[i].find('=');
            if (eq != std::string::npos)
                shorten = first_number(std::string_view(lines[i]).substr(eq + 1)).value_or(0.7f);
            break;
        }
    }

    // Registration comes first, since WDialogLoad asks for the dialog by the number registered
    // here.
    Register_Dimension_Dialog();
    w::WDialogLoad(Dimensions_Dialog);
    for (std::size_t i = 0; i < 4; ++i)
        w::WDialogPutInteger(Value_Fields[i], values[i]);
    w::WDialogPutReal(Shorten_Field, shorten);
    w::WDialogShow(-1, -1, 0, w::Modal);
    // Leaving by another way than OK returns before any line is patched, so the file stays
    // untouched.
    if (w::WInfoDialog(w::ExitButton) != 1) {
        w::WDialogUnload(Dimensions_Dialog);
        return;
    }
    for (std::size_t i = 0; i < 4; ++i)
        w::WDialogGetInteger(Value_Fields[i], values[i]);
    // A size that reads as no number is not written as the kit's -999.
    w::WInfoError();
    // The WInfoError call above discards any earlier error, so the one tested next belongs to this
    // field alone.
    w::WDialogGetReal(Shorten_Field, shorten);
    const bool unread = w::WInfoError() != 0;
    w::WDialogUnload(Dimensions_Dialog);
    if (unread) {
        lkrn_gui_messages::Error_Message(
            "Fractional size of the windows reserved for wkstr: a number is needed");
        return;
    }

    for (std::size_t i = 0; i < 4; ++i)
        put_value(lines[i], values[i], Default_Lines[i]);
    for (std::size_t i = 4; i < lines.size(); ++i) {
        if (lines[i].find("shorten") != std::string::npos &&
            lines[i].find('=') != std::string::npos) {
            put_shorten(lines[i], shorten);
            break;
        }
    }
    std::string text;
    // Trimmed once more, because put_shorten can leave a blank at the end of a line that has no
    // description.
    for (const std::string &l : lines)
        text += trimmed_right(l) + "\n";
    rt::replace_file_text(file, text);
}

} // namespace lkrn_tks
