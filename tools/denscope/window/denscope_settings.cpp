/*
 * Keeps the colours, level styles and help browser of denscope in a text file and carries them
 * into the palette. Reading goes through the file in a fixed order: the two ground colours, the
 * colour mode, one line a level, then the browser. A line that does not parse leaves the values in
 * state() as they were. Writing produces the same order with "!" headings, so the reader and the
 * writer must be changed together.
 */
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui-kit/kit_seam.h"
#include "library/foundation/string_util.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/denscope/denscope.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace tx = lkrn_text;
namespace fs = std::filesystem;

namespace {

// The suite folder: $KESTRAND, else HOME/.kss; blank when neither is set.
std::string suite_place() {
    if (const auto k = rt::suite_folder())
        return std::string(tx::trim(*k));
    if (const auto h = rt::home_folder())
        return std::string(tx::trim(*h)) + rt::Path_Separator + ".kss";
    return {};
}

// One line's numbers as floats and as integers; n says how many were found, so test it before
// using an entry.
struct Numbers {
    std::array<float, 10> v{};
    std::array<int, 10> i{};
    int n = 0;
};

Numbers numbers_of(std::string_view text) {
    Numbers r;
    su::getnum(text, r.v, r.i, r.n);
    return r;
}

// A cursor over the whole file, read at once. An unreadable file counts as empty, so the first
// next() returns false.
class Lines {
public:
    explicit Lines(const std::string &file)
        : lines_(Read_Text_Lines(file).value_or(std::vector<std::string>{})) {}
    // The next line, left-adjusted; false at the end.
    bool next(std::string &line) {
        if (next_ >= lines_.size())
            return false;
        line = lines_[next_++];
        line = tx::adjust_left(line.substr(0, std::min<std::size_t>(line.size(), 150)));
        line = std::string(tx::trim_right(line));
        return true;
    }
    // Skips blank lines and comments; an indented "!" is caught too, because next() has already
    // left-adjusted the line.
    bool next_data(std::string &line) {
        while (next(line))
            if (!line.empty() && line[0] != '!')
                return true;
        return false;
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// Mode 2 takes the second palette and mode 3 the user's colours, while another mode keeps the
// entries already in the palette. The default palette must therefore be loaded beforehand.
void apply_settings() {
    Denscope_State &st = state();
    st.Palette[0] = st.Background;
    st.Palette[120] = st.Foreground;
    for (int i = 0; i < Levels; ++i) {
        const auto l = static_cast<std::size_t>(i);
        int colour = st.Palette[197 + l];
        if (st.Colour_Mode == 2)
            colour = Second_Palette()[l];
        else if (st.Colour_Mode == 3)
            colour =
                st.User_Colour[l][0] + 256 * st.User_Colour[l][1] + 65536 * st.User_Colour[l][2];
        st.Palette[197 + l] = colour;
    }
    lkrn_gui_kit::set_help_browser(std::string(tx::trim(st.Browser)));
}

} // namespace

// Without a suite folder the bare name is used, which is relative to the current directory.
std::string Settings_File_Name() {
    const std::string place = suite_place();
    return place.empty() ? std::string("denscope.set")
                         : place + rt::Path_Separator + "denscope.set";
}

void Read_Denscope_Settings(std::string_view variable) {
    Denscope_State &st = state();
    if (const auto v = rt::get_environment(variable))
        st.Suite_Folder = std::string(tx::trim(*v));
    st.Settings_File = Settings_File_Name();
    std::error_code ec;
    // With no file the function leaves before apply_settings, so the palette stays as loaded.
    if (!fs::is_regular_file(st.Settings_File, ec))
        return;

    Lines in(st.Settings_File);
    std::string line;
    bool more = in.next_data(line);
    if (more) {
        const Numbers n = numbers_of(line);
        if (n.n >= 2) {
            st.Background = n.i[0];
            st.Foreground = n.i[1];
        }
        more = in.next_data(line);
    }
    if (more) {
        const Numbers n = numbers_of(line);
        if (n.n == 1)
            st.Colour_Mode = n.i[0];
        // Level lines come as they are, comments and all.
        const bool user = st.Colour_Mode == 3;
        if (st.Colour_Mode >= 1 && st.Colour_Mode <= 3) {
            for (int i = 0; i < Levels && more; ++i) {
                more = in.next(line);
                if (!more)
                    break;
                const auto l = static_cast<std::size_t>(i);
                // A line with too few numbers still uses up its level, which keeps its earlier
                // type and width.
                const Numbers m = numbers_of(line);
                if (user && m.n >= 3) {
                    // Unpacks the colour that the writer packs: 33023 gives 255, 128 and 0, as 255
                    // + 256 * 128 = 33023.
                    const int c = m.i[0];
                    st.User_Colour[l] = {c % 256, (c / 256) % 256, (c / 65536) % 256};
                    st.Level_Type[l] = m.i[1];
                    st.Level_Width[l] = m.i[2];
                } else if (!user && m.n >= 2) {
                    st.Level_Type[l] = m.i[0];
                    st.Level_Width[l] = m.i[1];
                }
            }
        }
    }
    // The search ends at the first line starting with "Brow", even if it has no "=" and the
    // browser stays unchanged.
    while (more && in.next_data(line)) {
        if (line.compare(0, 4, "Brow") == 0) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                st.Browser = std::string(tx::trim(line.substr(eq + 1)));
            break;
        }
    }
    apply_settings();
}

// The folder is created before the file is written. An error there is not reported by itself; the
// result depends on whether the text could be put in place.
bool Write_Denscope_Settings(std::string_view variable) {
    Denscope_State &st = state();
    if (const auto v = rt::get_environment(variable))
        st.Suite_Folder = std::string(tx::trim(*v));
    const std::string place = suite_place();
    std::error_code ec;
    if (!place.empty())
        fs::create_directories(place, ec);
    st.Settings_File = Settings_File_Name();

    std::string t;
    const auto line = [&t](std::string_view s) {
        t += s;
        t += '\n';
    };
    // next_data() passes over these headings. None may stand among the level lines, which are read
    // one for one.
    line("!---- Background /Foreground ----!");
    line(rt::write_fmt("(2i20)", {st.Background, st.Foreground}));
    line("!---- Levels ----!");
    line(rt::write_fmt("(i3)", {st.Colour_Mode}));
    for (int i = 0; i < Levels; ++i) {
        const auto l = static_cast<std::size_t>(i);
        // Other modes write no level lines, and the reader expects none for them.
        if (st.Colour_Mode == 1 || st.Colour_Mode == 2) {
            line(rt::write_fmt("(2i5)", {st.Level_Type[l], st.Level_Width[l]}));
        } else if (st.Colour_Mode == 3) {
            const int c =
                st.User_Colour[l][0] + 256 * st.User_Colour[l][1] + 65536 * st.User_Colour[l][2];
            line(rt::write_fmt("(i15,2i5)", {c, st.Level_Type[l], st.Level_Width[l]}));
        }
    }
    line("!---- Browser for Linux version ----!");
    line("  Browser = " + tx::fit(st.Browser, 150));
    line(" ");
    return rt::replace_file_text(st.Settings_File, t) == 0;
}

} // namespace lkrn_denscope
