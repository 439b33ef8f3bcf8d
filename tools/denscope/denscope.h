// denscope: the graphical front end of the console program fourier. It edits fourier's
// command file (.inp), runs fourier on it and shows the density map that it writes.
//
// The program state, the configuration and the input record are program-wide, as the
// handlers of the windows share them. This header and the .cpp files it names are Qt-free;
// the windowed parts sit in window/denscope_window.h.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"

namespace lkrn_denscope {

inline constexpr std::string_view Version = "04.06";
inline constexpr int Max_Atoms = 800;
inline constexpr int Levels = 20;
// The unit through which the input file is read.
inline constexpr int Input_Unit = 31;

// The content of one Fourier input file.
struct Fourier_Input {
    std::string Title = "****---- Isodens Program ----****";
    std::array<float, 3> Cell_Length{};
    std::array<float, 3> Cell_Angle{};
    std::string Spg_Symbol;
    lkrn_atoms::Atom_List_Type Atoms;
    std::string Atom_File;
    int Fourier_Kind = 1; // 1 Fobs, 2 Fcal, 3 Fo-Fc, 4 Patterson Fo, 5 Patterson Fc, 6 A,B
    std::array<int, 3> Grid{};
    float F000 = 0.0f;
    float Scale = 1.0f;
    float Smin = 0.0f;
    float Smax = 0.0f;
    float Sigma_Cut = 0.0f;
    // Columns of h, k, l, Fo, Fc, sigma, phase, A, B in the reflections file; 0 absent.
    std::array<int, 9> Columns{};
    std::string Reflection_File;
    std::string Binary_File;
    bool Binary_Wanted = false;
    int Peak_Search = 0;
    int List_Mode = 0;                // 0 none, 1 atoms, 2 distances, 3 both
    std::array<float, 3> Distances{}; // dmin, dmax, dmax of the angles
};

// Program state and configuration.
struct Denscope_State {
    std::string Working_Directory;
    std::string Code;
    std::string Input_File;
    std::string Binary_File;
    std::string Ascii_File;
    std::string Output_File;
    std::string Last_Save_Name; // the name last chosen in the save dialog
    int Source_Kind = 0;        // 0 .inp, 1 .bin, 2 .asc, 3 .map
    bool Error = false;
    bool Cancel = false;
    bool Modified = false;
    bool Settings_Changed = false;
    bool Run_Success = false;
    int Viewer_Handle = 0;

    std::string Os_Tag = "UNIX";
    char Separator = '/';
    std::string Suite_Folder;
    std::string Settings_File;
    std::string Last_Directory_File;
    std::string Launcher_Settings;
    std::string Browser;
    int Background = 0;
    int Foreground = 0;
    int Colour_Mode = 1;
    std::array<int, Levels> Level_Type{};
    std::array<int, Levels> Level_Width{};
    std::array<std::array<int, 3>, Levels> User_Colour{};
    // The colour table that the drawings use: 0 the background, 120 the foreground,
    // 196 + i contour level i.
    std::array<int, 256> Palette{};
};

Denscope_State &state();
Fourier_Input &input();

// Start-up values of the state and of the input record (denscope_config.cpp); a file
// opened later keeps the configuration that the settings gave (colours, line styles).
void Init_Denscope_Globals(bool keep_configuration = false);
// The contour palettes, level 1 first, as r + 256 g + 65536 b.
const std::array<int, Levels> &Default_Palette();
const std::array<int, Levels> &Second_Palette();
void Load_Default_Palette();
// The lines of a text file; nullopt when it cannot be opened.
std::optional<std::vector<std::string>> Read_Text_Lines(std::string_view file);
// "Date: dd-mm-yyyy" with blank-padded fields.
std::string Status_Date(int year, int month, int day);

// The last working directory: mode "w..." writes the current directory, any other reads
// and moves there (denscope_config.cpp).
void Read_Denscope_Last_Directory(std::string_view mode = "r");

// denscope.set (window/denscope_settings.cpp): the name of the file, its reading (values applied
// to the palette) and its writing through write-then-replace; false when it could not be
// written.
std::string Settings_File_Name();
void Read_Denscope_Settings(std::string_view variable = "KESTRAND");
bool Write_Denscope_Settings(std::string_view variable = "KESTRAND");

// The input file (fourier_input.cpp). Read_Fourier_Input reads the file open on
// Input_Unit; Read_Fourier_Input_File opens, reads and closes one. The text is what
// Save_Input_File writes, line by line.
void Read_Fourier_Input();
void Read_Fourier_Input_File(std::string_view file);
std::string Fourier_Input_Text(const Fourier_Input &in);
// The column list of the " Form " line.
std::string Form_List(const std::array<int, 9> &columns);
// Writes the record through write-then-replace; false (and the error flag) when it fails.
bool Write_Fourier_Input_File(std::string_view file);

} // namespace lkrn_denscope
