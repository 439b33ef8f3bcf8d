// The keyword input file of the propagation-vector search program vexpro, written from the
// plot's peak list, then offered to the editor and to a run (vexpro_input.cpp). Its values
// are the texts typed, neither parsed nor checked here.
#pragma once

#include <string>

namespace curvista_programs {

// What the dialog last accepted.
struct Vexpro_Module {
    std::string title; // 128
    std::string tolerance = "0.3";
    std::string k_range = "0.0  0.5   0.0  0.5   0.0  0.5";
    std::string points = "100  100  100";
    // Added to the intensities and backgrounds written; the automatic peak search sets it.
    float intensity_offset = 0;
    std::string wavelength_text;
    float wavelength = 0;
    int special_k = 0;
    int short_output = 0, long_output = 0, no_output = 0;
};
inline Vexpro_Module vexpro_module;
// The save dialog's name, kept between calls.
inline std::string vexpro_file_name;

// The menu command: refused without picked points or peaks, then the dialog and the file.
void save_vexpro_points();
void save_as_vexpro_file();
void dialog_box_vexpro();
// Asks the name, writes the file, then asks about editing and running.
void create_vexpro_file();
// The file's text with n peak lines.
std::string vexpro_file_text(const Vexpro_Module &m, int n);

} // namespace curvista_programs
