// The older plotter's settings file curvista.set: the reader of its sections of options,
// formats, resolution, wavelengths, programs and applications, and the menu command that
// loads another one (settings_reader.cpp, run_programs.cpp). Every value lands in the store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace curvista_settings {

// Reads setting_file, then curvista.dir. irf_message: a missing IRF file is said (start-up
// only). restart_log: the log file is deleted so that it restarts (start-up and full reset;
// the data readers that re-read the settings after resizing the store keep it).
void read_curvista_set(bool irf_message = false, bool restart_log = false);
// The second half: programs, applications, web sites, after-run choices, then curvista.dir.
// exists comes in as whether the settings file exists and leaves as whether curvista.dir
// does.
void read_curvista_set_suite(bool &exists);
// Menu command: curvista.set written back from the live state after a Yes, the old file kept
// as .bak. 0.
int save_curvista_setup();
// The lines that save_curvista_setup writes.
std::vector<std::string> settings_file_lines();
// Menu command: another settings file chosen, then the full reset. 0.
int load_setting_file();

// The terminal of the console-window command and the calculator (SYSTEM APPLICATIONS keys
// "Terminal" and "Calculator"): the Windows ones have no counterpart to assume here, so a
// blank one refuses its command.
inline std::string terminal_program, calculator_program;

// One RUN PROGRAMS line dispatched to its key ("KESTRAND" … "VOSIL" or "USER"); set_ok 0
// refuses it and ends the section.
void set_run_program(std::string_view line, std::string_view key, bool link, bool &given);
inline int set_ok = 0;

namespace detail {

// The settings file held whole, each line cut at 132 characters, so that every section can
// be searched from the start.
class Settings_Lines {
public:
    // False when the file is missing or does not open; the lines are then none.
    bool load(const std::string &file);
    // The index of the line after the first one holding the title (case-blind, after left
    // adjustment; a line with "=" is a value, never a title), or -1 when there is none or the
    // hit is a "!" or "#" line.
    int find(std::string_view title) const;
    // Line i, false past the end.
    bool line(int i, std::string &out) const;

private:
    std::vector<std::string> lines_;
};

// The file of this reading; the second half and the program sections read it too.
Settings_Lines &settings();
bool flag_of(std::string_view line);

// Line line_index as a colour ("name: value", an integer or an RGB text); ok false when the
// line is missing or its value neither.
void read_color(int line_index, int &colour, bool &ok);
void read_curve_tables(bool exists);
void read_3d_options();
void read_screen_colours(bool exists);
void read_frame();
void read_text_appearance(bool exists);
void read_edit_files();
void read_run_programs(bool exists);
void read_system_applications(bool exists);
void read_web_sites(bool exists);
void read_after_run(bool exists);

} // namespace detail

} // namespace curvista_settings
