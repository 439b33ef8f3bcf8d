/*
 * Builds the menu bar from one flat table and finds its records again for later changes of state.
 * menu_definition walks the table with the recursive fill, which reads the texts that depend on
 * settings, reserves a block of the pool for each header's entries and passes the finished record
 * to the kit. The bar's top-level records live in a static array and all lower ones in the pool,
 * which menu_item and menu_header search. Before menu_definition has run the pool is empty, and
 * both lookups return null.
 */
#include "plotter-older/app/menus.h"

#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
using lkrn_text::trim_right;

namespace {

// One record of the bar in display order, each submenu right after its header; children
// counts the direct entries of a menu or submenu header.
struct Row {
    // Says where fill gets the row's texts and flags. Fixed rows use the table as it stands; the
    // other kinds replace the label, the status text or the flags with values from
    // curvista_params, read while the menu is being built.
    enum Kind { Fixed, Edit_File, User_Program, Web_Link, Refinement_Run, Help_Files };
    // Null for the Edit_File, User_Program and Web_Link rows, whose text comes from the settings.
    // In the other rows "&" marks the keyboard letter, and for a submenu it is also part of the
    // text that menu_header compares, so a changed label must be changed in menu_state.cpp too.
    const char *label;
    const char *status;
    // The command number, 0 for headers and separators, which send no command. In rows filled from
    // numbered settings it also gives the index of the setting, so such ids must stay consecutive
    // and keep their base.
    int id;
    // Start-up flags in their Windows values: 0 for a plain entry, 1 for one that begins greyed,
    // 2048 for a separator. They hold when the bar is built; menu_state.cpp changes the states
    // afterwards.
    int flags;
    // Counts direct entries, separators and submenu headers included, but not what lies inside
    // those submenus. "&File" has 25, although its part of the table holds 39 rows below the
    // header: the other 14 belong to four submenus of 4, 5, 2 and 3 entries. The count must be
    // corrected whenever a row is added or removed.
    int children;
    // Null where there is no shortcut; in this table the refinement run alone has one.
    const char *accelerator;
    Kind kind;
};

// The order of the rows is the structure: fill has no other way to tell where a menu ends than the
// children counts. Were the 25 of "&File" written as 24, its last entry "E&xit" would be read as
// the second menu of the bar, each later menu would move one place on, and "&Help" would drop off
// the end. The byte \xC5 is the Angstrom sign in Latin-1, and the literals are split after it so
// that no following character can be read as part of the hexadecimal escape.
const Row Rows[] = {
    {"&File", "File and high-level functions", 0, 0, 25, nullptr, Row::Fixed},
    {"&Open pattern file", "Open pattern file", 101, 0, 0, nullptr, Row::Fixed},
    {"Open &raw data file", "Open raw data file", 102, 0, 0, nullptr, Row::Fixed},
    {"Open &Rieveld/profile file", "Open a file for a Rietveld plot", 103, 0, 0, nullptr,
     Row::Fixed},
    {"Open &Microstructural file", "Open a file for microstructural analysis", 0, 0, 4, nullptr,
     Row::Fixed},
    {"Open &KS_MIC file", "Open a MIC file (created by Kestrand)", 105, 0, 0, nullptr, Row::Fixed},
    {"Open &WHP file", "Open a WHP file for a Williamson Hall Plot", 106, 0, 0, nullptr,
     Row::Fixed},
    {"Open &ASS file", "Open a ASS file for Average Size Strain plot", 107, 0, 0, nullptr,
     Row::Fixed},
    {"Open &IPC file", "Open a IPC file (created by Curvista)", 108, 0, 0, nullptr, Row::Fixed},
    {"open XYY &multicolumns file", "Open a multicolumns file with TAB separator (.XYY file)", 109,
     0, 0, nullptr, Row::Fixed},
    {"open &Buffer file", "Buffer file contains a file name list", 110, 0, 0, nullptr, Row::Fixed},
    {"open .&Cvl file", "Open a Curvista file.CVL", 111, 0, 0, nullptr, Row::Fixed},
    {"open .&Cgf file", "Open a Curvista file.CGF", 112, 0, 0, nullptr, Row::Fixed},
    {"&Select files", "select loaded files to plot", 113, 1, 0, nullptr, Row::Fixed},
    {"&select section", "select sections to plot", 114, 1, 0, nullptr, Row::Fixed},
    {"&View file", "View text of data file", 115, 0, 0, nullptr, Row::Fixed},
    {"file &Infos", "Display infos about files", 116, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"save Sup file", "Save data created by the calculation option", 117, 1, 0, nullptr,
     Row::Fixed},
    {"save data as ...", "Save data", 0, 0, 5, nullptr, Row::Fixed},
    {"save data as multicolumns file", "Save data in a multicolumns format", 119, 1, 0, nullptr,
     Row::Fixed},
    {"save data as XYY file", "Save data in a multicolumns format with one X and several Y columns",
     120, 1, 0, nullptr, Row::Fixed},
    {"save data as XY file", "Save data in a 2 columns XY format", 121, 1, 0, nullptr, Row::Fixed},
    {"save data as INSTRM_0 file", "Save data in a free format (INSTRM=0)", 122, 1, 0, nullptr,
     Row::Fixed},
    {"save UXD file as single scans",
     "Save individual scans from multiple scan UXD file (INSTRM10 format)", 123, 1, 0, nullptr,
     Row::Fixed},
    {"save graphics &as", "Save graphics", 0, 0, 2, nullptr, Row::Fixed},
    {"Save as .&Cvl file", "Save Curvista plot in a file.CVL", 125, 1, 0, nullptr, Row::Fixed},
    {"Save as .&Cgf file", "Save Curvista plot in a file.CGF", 126, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Reset", "Reset all the arrays", 127, 0, 0, nullptr, Row::Fixed},
    {"Load a setting file", "Load a particular Curvista settings file", 128, 0, 0, nullptr,
     Row::Fixed},
    {"&Save settings", "Save Curvista settings in Curvista.set", 129, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Print", "Print plot", 130, 1, 0, nullptr, Row::Fixed},
    {"&Export graphics", "Export graphics", 0, 0, 3, nullptr, Row::Fixed},
    {"export as PostScript file", "Save as PostScript file (.EPS)", 132, 1, 0, nullptr, Row::Fixed},
    {"export as HPGL file", "Save as HPGL file (.HPG)", 133, 1, 0, nullptr, Row::Fixed},
    {"export as BMP file", "Save as Bitmap file (.BMP)", 134, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"E&xit", "Exit the Curvista program", 16385, 0, 0, nullptr, Row::Fixed},
    {"&Plot", "Plot on screen", 0, 0, 20, nullptr, Row::Fixed},
    {"&Focus", "Change X extrema", 201, 1, 0, nullptr, Row::Fixed},
    {"&Zoom", "Change X and Y extrema", 202, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Zero shift on 2Theta", "Zero shift on 2Theta", 203, 1, 0, nullptr, Row::Fixed},
    {"&Shift on X,Y", "X and Y plot shifts", 204, 1, 0, nullptr, Row::Fixed},
    {"&Offset on X,Y", "X and Y offset", 205, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"plot  3D", "Plot in a pseudo-3D mode", 0, 0, 5, nullptr, Row::Fixed},
    {"plot  3D -", "Plot in a pseudo-3D mode (default negative parameters)", 207, 1, 0, nullptr,
     Row::Fixed},
    {"plot &3D +", "Plot in a pseudo-3D mode (default positive parameters)", 208, 1, 0, nullptr,
     Row::Fixed},
    {"&Hidden part", "Plot or not the hidden parts", 209, 1, 0, nullptr, Row::Fixed},
    {"&3d lines", "Plot or not 3D lines", 210, 1, 0, nullptr, Row::Fixed},
    {"&Reverse order", "Reverse plot order", 211, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Frame width", "Enter the frame width", 212, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Error bars", "Plot the Y's sigma as error bars", 213, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"e&xcluded regions", "Enter excluded regions", 216, 1, 0, nullptr, Row::Fixed},
    {"excluded regions &color", "Select a color for the excluded regions", 217, 1, 0, nullptr,
     Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"draw &horizontal line", "Draw an horizontal line (Y constant)", 218, 1, 0, nullptr,
     Row::Fixed},
    {"draw &vertical line", "Draw an vertical line (X constant)", 219, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"selected (hkl) reflexion", "Select and display (hkl) reflexion (single crystal data)", 220, 1,
     0, nullptr, Row::Fixed},
    {"&Options", "Graphic options", 0, 0, 9, nullptr, Row::Fixed},
    {"Y scale", "Change Y scale", 0, 0, 4, nullptr, Row::Fixed},
    {"Linear Y scale", "Plot data with linear Y scale", 302, 1, 0, nullptr, Row::Fixed},
    {"Log Y scale", "Plot data with log Y scale", 303, 1, 0, nullptr, Row::Fixed},
    {"SQRT(Y) scale", "Plot data with SRQT(Y) scale", 304, 1, 0, nullptr, Row::Fixed},
    {"I.Q2 scale", "Plot data as a I(Q).Q2 curve", 305, 1, 0, nullptr, Row::Fixed},
    {"&Graduations", "Select number of graduations", 306, 1, 0, nullptr, Row::Fixed},
    {"Grid", "Plot X,Y grid", 307, 1, 0, nullptr, Row::Fixed},
    {"Patterns &Colors", "Change the text colors", 308, 1, 0, nullptr, Row::Fixed},
    {"Patterns &Markers", "Select type and size of markers", 309, 1, 0, nullptr, Row::Fixed},
    {"Patterns &Style", "Select style plot", 310, 1, 0, nullptr, Row::Fixed},
    {"Patterns &Pen width", "Select the pen width", 311, 1, 0, nullptr, Row::Fixed},
    {"Background colors", "Change background colors", 0, 0, 4, nullptr, Row::Fixed},
    {"Background &Screen color", "Change the screen color in the background", 312, 0, 0, nullptr,
     Row::Fixed},
    {"Background &Text color", "Change the text color in the background", 313, 0, 0, nullptr,
     Row::Fixed},
    {"Background &Plot color", "Change the background plot color", 314, 0, 0, nullptr, Row::Fixed},
    {"&Frame color", "Change the frame color", 315, 0, 0, nullptr, Row::Fixed},
    {"Frame features", "Change frame features", 316, 1, 0, nullptr, Row::Fixed},
    {"Points &Selection", "Select and save points", 0, 0, 16, nullptr, Row::Fixed},
    {"Automatic peak search", "Search Bragg peaks on pattern", 401, 1, 0, nullptr, Row::Fixed},
    {"Automatic satellites search (on .PRF file)", "Search satellite peaks on PRF file", 402, 1, 0,
     nullptr, Row::Fixed},
    {"Save peaks", "Save results of the automatic peaks search", 403, 1, 0, nullptr, Row::Fixed},
    {"Save peaks as .PRN file", "Save results of the automatic peaks search in a .PRN file", 404, 1,
     0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Automatic background", "Automatic search of background points", 405, 1, 0, nullptr,
     Row::Fixed},
    {"&Select background points", "Select background points", 406, 1, 0, nullptr, Row::Fixed},
    {"Sa&Ve background points", "Save background selected points", 407, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Select points", "Select points", 408, 1, 0, nullptr, Row::Fixed},
    {"Sa&Ve selected points", "Save selected points", 409, 1, 0, nullptr, Row::Fixed},
    {"Save &as ...", "Save selected points as ... file", 0, 1, 6, nullptr, Row::Fixed},
    {"Save points for Trinac0&6", "Save points in .QDX file for WinTrinac06", 411, 1, 0, nullptr,
     Row::Fixed},
    {"Save points for &TREOR", "Save points in .INP file for WinZerix90", 412, 1, 0, nullptr,
     Row::Fixed},
    {"Save points for &ITO", "Save points in .ITO file for WinKarpo", 413, 1, 0, nullptr,
     Row::Fixed},
    {"Save points for &McMaille", "Save points in .DAT file for McMaille (black box mode)", 414, 1,
     0, nullptr, Row::Fixed},
    {"Save points for &SuperCell", "Save points in .SAT file for SuperCELL", 415, 1, 0, nullptr,
     Row::Fixed},
    {"Save points for &Vexpro", "Save points in .SAT file for Vexpro", 416, 1, 0, nullptr,
     Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Add peaks/background points", "Add reflexions to the automatic peaks list", 417, 1, 0,
     nullptr, Row::Fixed},
    {"&Remove peaks/background points", "Remove reflexions from the automatic peaks list", 418, 1,
     0, nullptr, Row::Fixed},
    {"Cancel display of peaks/background points", "Cancel display of all peaks/background points",
     419, 1, 0, nullptr, Row::Fixed},
    {"&X space", "Change the X space", 0, 0, 14, nullptr, Row::Fixed},
    {"&Enter wavelength (\xC5"
     ")",
     "Enter wavelength (\xC5"
     ")",
     501, 1, 0, nullptr, Row::Fixed},
    {"Change X to &2Theta/T.O.F./Energy", "Plot in 2Theta / time of flight or Energy space", 502, 1,
     0, nullptr, Row::Fixed},
    {"Change X to &Q (\xC5"
     "-1)",
     "Plot in Q space", 503, 1, 0, nullptr, Row::Fixed},
    {"Change X to &d (\xC5"
     ")",
     "Plot in d(\xC5"
     ") space",
     504, 1, 0, nullptr, Row::Fixed},
    {"Change X to &sinTheta/l", "Plot in sinTheta / lambda space", 505, 1, 0, nullptr, Row::Fixed},
    {"Change X to s = 1/&d", "Plot in 1/ d  space", 506, 1, 0, nullptr, Row::Fixed},
    {"Change X_space from X1 to X2", "Change X space", 507, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Change to W.H. plot", "Display Williamson Hall plot [beta* = f(d*)]", 508, 1, 0, nullptr,
     Row::Fixed},
    {"Save data as WHP file", "Save data as Williamson Hall plot file [beta* = f(d*)]", 509, 1, 0,
     nullptr, Row::Fixed},
    {"&Change to ASS plot", "Display Average Size Strain plot [(beta*/d*)2 = f(beta*/d*2)]", 510, 1,
     0, nullptr, Row::Fixed},
    {"Save data as ASS file",
     "Save data as Average Size Strain plot file [(beta*/d*)2 = f(beta*/d*2)]", 511, 1, 0, nullptr,
     Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Change wavelength", "Display powder pattern with another wavelength", 512, 1, 0, nullptr,
     Row::Fixed},
    {"&Calculations", "Calculation on the data", 0, 0, 29, nullptr, Row::Fixed},
    {"&Summation", "Plot the data summation", 601, 1, 0, nullptr, Row::Fixed},
    {"&Difference", "Plot the difference curve", 602, 1, 0, nullptr, Row::Fixed},
    {"&Average", "Plot the averaged curve", 603, 1, 0, nullptr, Row::Fixed},
    {"&Multiply X and/or Y", "Multiply X and Y values by a constant value", 604, 1, 0, nullptr,
     Row::Fixed},
    {"&Derivative data", "Derivative data calculation", 605, 1, 0, nullptr, Row::Fixed},
    {"&Smoothing", "Smoothing data", 0, 0, 2, nullptr, Row::Fixed},
    {"&Conventional Smoothing", "Conventional Smoothing", 606, 1, 0, nullptr, Row::Fixed},
    {"&Fourier Filtering", "Smoothing with Fourier Filtering", 607, 1, 0, nullptr, Row::Fixed},
    {"&Normalization", "Plot normalized data", 608, 1, 0, nullptr, Row::Fixed},
    {"Multi-scans data &normalisation", "Create normalized data from multiscans data", 609, 1, 0,
     nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Centroid", "Centroid of points", 610, 1, 0, nullptr, Row::Fixed},
    {"&Integration", "Integration between selected_points", 611, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Profile fitting", "Profile peaks fitting", 612, 1, 0, nullptr, Row::Fixed},
    {"&Reload data file", "Reload previous data file", 613, 1, 0, nullptr, Row::Fixed},
    {"&Fit with CWL .PIK/.NEW", "Profile fitting from a CWL PIK file", 614, 0, 0, nullptr,
     Row::Fixed},
    {"&Fit with TOF .PIK/.NEW", "Profile fitting from a TOF PIK file", 615, 0, 0, nullptr,
     Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"Fit &single peak", "Fit automatically data with a single peak", 616, 1, 0, nullptr,
     Row::Fixed},
    {"Fit X-ray Ka doublet", "Fit automatically data with a single doublet", 0, 0, 4, nullptr,
     Row::Fixed},
    {"K_alpha Cu", "Fit X-ray K_alpha Cupper doublet", 617, 1, 0, nullptr, Row::Fixed},
    {"K_alpha Mo", "Fit X-ray K_alpha Molydenum doublet", 618, 1, 0, nullptr, Row::Fixed},
    {"K_alpha Co", "Fit X-ray K_alpha Cobalt doublet", 619, 1, 0, nullptr, Row::Fixed},
    {"K_alpha Fe", "Fit X-ray K_alpha Iron doublet", 620, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Background substraction", "Background substraction", 0, 0, 2, nullptr, Row::Fixed},
    {"&Background points", "Selection of background points", 621, 1, 0, nullptr, Row::Fixed},
    {"&Data - background", "Remove background contribution", 622, 1, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&FWHM (Caglioti)", "Fwhm calculation (Caglioti formula)", 623, 0, 0, nullptr, Row::Fixed},
    {"&I.R.F. (U,V,W,X,Y,Z) [IRESO=+1]", "Instrumental Resolution Fonction", 624, 0, 0, nullptr,
     Row::Fixed},
    {"&Read I.R.F. file", "Read I.R.F. file", 625, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Linear fit", "Lineat fit of the microstructural plot", 626, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Polymer crystallinity rate", "Determination of the crystallinity rate of a polymer", 627, 0,
     0, nullptr, Row::Fixed},
    {"&Rietveld plot options", "Rietveld files plot options", 0, 0, 9, nullptr, Row::Fixed},
    {"&(hkl) list", "Bragg reflexions list", 701, 1, 0, nullptr, Row::Fixed},
    {"&Zero difference", "Plot Yobs-Ycalc = 0", 702, 1, 0, nullptr, Row::Fixed},
    {"&Reload Rietveld file", "Reload and plot the Rietveld file", 703, 1, 0, nullptr, Row::Fixed},
    {"&Excluded regions", "Plot or not in excluded regions", 704, 1, 0, nullptr, Row::Fixed},
    {"&Tics and diff. curve positions", "Manage tics and difference curve positions", 705, 1, 0,
     nullptr, Row::Fixed},
    {"&Colored tics", "Colored tics (yes//no)", 706, 1, 0, nullptr, Row::Fixed},
    {"&Plot equi-F2 line", "Plot or not the y = x line", 707, 1, 0, nullptr, Row::Fixed},
    {"&Save as PRF template", "Save as PRF template", 708, 1, 0, nullptr, Row::Fixed},
    {"&Open and apply PRF file template", "Open and apply a PRF template", 709, 1, 0, nullptr,
     Row::Fixed},
    {"&Text", "text display", 0, 0, 11, nullptr, Row::Fixed},
    {"&Open reflexions file", "Open reflexions text file", 800, 1, 0, nullptr, Row::Fixed},
    {"&Write reflexions text", "Write reflexions text (hkl indices, positions)", 801, 1, 0, nullptr,
     Row::Fixed},
    {"&Display reflexions list", "Display reflexions list)", 802, 1, 0, nullptr, Row::Fixed},
    {"&Filename (ON/OFF)", "Write or not the filenames", 803, 1, 0, nullptr, Row::Fixed},
    {"Display filenames in a &Window (ON/OFF)", "Write or not the filenames in a window", 804, 1, 0,
     nullptr, Row::Fixed},
    {"legend &Text", "Enter legends", 805, 1, 0, nullptr, Row::Fixed},
    {"&Write graduations", "Write or not the X and Y graduations", 806, 1, 0, nullptr, Row::Fixed},
    {"&Negative graduations", "Write or not the Y negative graduations", 807, 1, 0, nullptr,
     Row::Fixed},
    {"text colors", "Change text colors (legend, graduations)", 0, 0, 6, nullptr, Row::Fixed},
    {"main legend &Color", "Change the main legend color", 808, 1, 0, nullptr, Row::Fixed},
    {"X legend color", "Change the X legend color", 809, 1, 0, nullptr, Row::Fixed},
    {"Y legend color", "Change the Y legend color", 810, 1, 0, nullptr, Row::Fixed},
    {"X graduations color", "Select X graduations color", 811, 1, 0, nullptr, Row::Fixed},
    {"Y graduations color", "Select Y graduations color", 812, 1, 0, nullptr, Row::Fixed},
    {"Indices color", "Select (hkl) indices color", 813, 1, 0, nullptr, Row::Fixed},
    {"text fonts", "Change text fonts (legend, graduations)", 0, 0, 7, nullptr, Row::Fixed},
    {"main legend &Font", "Change the main legend font", 814, 1, 0, nullptr, Row::Fixed},
    {"X legend font", "Change the X legend font", 815, 1, 0, nullptr, Row::Fixed},
    {"Y legend font", "Change the Y legend font", 816, 1, 0, nullptr, Row::Fixed},
    {"X graduations font", "Select X graduations font", 817, 1, 0, nullptr, Row::Fixed},
    {"Y graduations font", "Select Y graduations font", 818, 1, 0, nullptr, Row::Fixed},
    {"File name font", "Select file name font", 819, 1, 0, nullptr, Row::Fixed},
    {"(hkl) indices font", "Select (hkl) indices font", 820, 1, 0, nullptr, Row::Fixed},
    {"&Legends positions", "Change positions and rotation values for legends", 821, 1, 0, nullptr,
     Row::Fixed},
    {"&External applications", "External applications", 0, 0, 22, nullptr, Row::Fixed},
    {"&DOS window", "Open a DOS window", 901, 0, 0, nullptr, Row::Fixed},
    {"&Explorer", "Run the Windows explorer in the current folder", 902, 0, 0, nullptr, Row::Fixed},
    {"Edit a file", "Edit a file", 0, 0, 15, nullptr, Row::Fixed},
    {"*.* file", "Edit a file", 903, 0, 0, nullptr, Row::Fixed},
    {"*.&PCR file", "Edit PCR file (input file for Kestrand)", 904, 0, 0, nullptr, Row::Fixed},
    {"*.&PIK file", "Edit PIK file (input file for profile fitting)", 905, 0, 0, nullptr,
     Row::Fixed},
    {"*.&QDX file", "Edit QDX file (input file for Trinac)", 906, 0, 0, nullptr, Row::Fixed},
    {"*.&INP file", "Edit IND file (input file for TREOR)", 907, 0, 0, nullptr, Row::Fixed},
    {"*.I&TO file", "Edit ITO file (input file for ITO)", 908, 0, 0, nullptr, Row::Fixed},
    {"*.&SAT file", "Edit SAT file (input file for SuperCell)", 909, 0, 0, nullptr, Row::Fixed},
    {nullptr, nullptr, 910, 0, 0, nullptr, Row::Edit_File},
    {nullptr, nullptr, 911, 0, 0, nullptr, Row::Edit_File},
    {nullptr, nullptr, 912, 0, 0, nullptr, Row::Edit_File},
    {nullptr, nullptr, 913, 0, 0, nullptr, Row::Edit_File},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"Curvista.set file", "Edit the Curvista.set settings file", 914, 0, 0, nullptr, Row::Fixed},
    {"WTrinac04.ini file", "Edit the WTrinac04.ini settings file", 915, 0, 0, nullptr, Row::Fixed},
    {"WZerix90.ini file", "Edit the WZerix90.ini settings file", 916, 0, 0, nullptr, Row::Fixed},
    {"Run &Kestrand", "Run \" + trimmed `rietveld_program_name` + \" Rietveld program", 917, 0, 0,
     "ctrl+f", Row::Refinement_Run},
    {"Run &Trinac", "Run Trinac program", 923, 0, 0, nullptr, Row::Fixed},
    {"Run &TREOR", "Run TREOR90 program", 924, 0, 0, nullptr, Row::Fixed},
    {"Run &ITO", "Run WinKarpo program", 925, 0, 0, nullptr, Row::Fixed},
    {"Run &SuperCell", "Run SuperCell program", 926, 0, 0, nullptr, Row::Fixed},
    {"Run &Vosil", "Run Vosil program (edition of PCR files)", 927, 0, 0, nullptr, Row::Fixed},
    {"Run &GQueVALT", "Run GQueVALT program (Distance/Angle/BVS calculations)", 928, 0, 0, nullptr,
     Row::Fixed},
    {"Run &Denscope", "Run Denscope program (Fourier Maps calculations)", 929, 0, 0, nullptr,
     Row::Fixed},
    {"Run user's programs", "Run programs defined by user", 0, 0, 12, nullptr, Row::Fixed},
    {nullptr, nullptr, 930, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 931, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 932, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 933, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 934, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 935, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 936, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 937, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 938, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 939, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 940, 0, 0, nullptr, Row::User_Program},
    {nullptr, nullptr, 941, 0, 0, nullptr, Row::User_Program},
    {"Select EXE file", "Select EXE file to run", 942, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"Define applications",
     "Define system appplications (editor, PDF reader, PostScript viewer ...)", 943, 0, 0, nullptr,
     Row::Fixed},
    {"Launch PDF reader", "Run the PDF reader with a selected .pdf file ", 944, 0, 0, nullptr,
     Row::Fixed},
    {"Launch PostScript viewer", "Run the PostScript viewer with a selected PS file ", 945, 0, 0,
     nullptr, Row::Fixed},
    {"Launch BMP viewer", "Run the BMP viewer with a selected BMP file ", 946, 0, 0, nullptr,
     Row::Fixed},
    {"Launch HGL viewer", "Run the HGL viewer with a selected HGL file ", 947, 0, 0, nullptr,
     Row::Fixed},
    {"Launch CIF viewer", "Run the CIF viewer with a selected CIF file ", 948, 0, 0, nullptr,
     Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"Run the Windows calculator", "Run the Windows calculator", 949, 0, 0, nullptr, Row::Fixed},
    {"&Tools", "Some crystallographic tools", 0, 0, 11, nullptr, Row::Fixed},
    {"Create buffer file", "Create a buffer file with a particular extension", 1001, 0, 0, nullptr,
     Row::Fixed},
    {"Run a script", "Launch script (.bat) file", 1002, 0, 0, nullptr, Row::Fixed},
    {"Run Curvista command file", "Run Curvista command file", 1003, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&PCR space group info", "get info about space group in PCR file", 1004, 0, 0, nullptr,
     Row::Fixed},
    {"&Space groups info", "get info about space group", 1005, 0, 0, nullptr, Row::Fixed},
    {"hkl list generation", "Generation of hkl list", 1006, 0, 0, nullptr, Row::Fixed},
    {"Unit cell &volume calculation", "Calculation of the volume of a unit cell", 1007, 0, 0,
     nullptr, Row::Fixed},
    {"Molecular &weight calculation", "Calculation of molecular weight", 1008, 0, 0, nullptr,
     Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"Remove blank lines in a file", "Remove blank lines in a file", 1009, 0, 0, nullptr,
     Row::Fixed},
    {"&Help", "Help and About", 0, 0, 16, nullptr, Row::Fixed},
    {"&User's guides", "Edit user's guides", 0, 0, 9, nullptr, Row::Fixed},
    {"Curvista user's guide", "Edit Curvista user's gide", 0, 0, 2, nullptr, Row::Fixed},
    {"Curvista user's guide (ASCII format)", "Edit Curvista user's guide (ASCII document)", 1101, 0,
     0, nullptr, Row::Fixed},
    {"&Curvista user's guide (PDF format)", "Display Curvista user's guide (Curvista.pdf)", 1102, 0,
     0, nullptr, Row::Fixed},
    {"Kestrand user's guide", "Edit Kestrand user's guide", 0, 0, 5, nullptr, Row::Fixed},
    {"Kestrand user's guide (ASCII format)", "Edit Kestrand user's guide", 1103, 0, 0, nullptr,
     Row::Fixed},
    {"&Kestrand manual (PDF format)", "Display Kestrand user's guide (Kestrand_manual.pdf)", 1104,
     0, 0, nullptr, Row::Fixed},
    {"&Kestrand manual (HTML format)", "Display Kestrand user's guide (Ks_frame.HTML)", 1105, 0, 0,
     nullptr, Row::Fixed},
    {"&Kestrand and tof data treatmant",
     "Display 'Kestrand and TOF data' user's guide (TOF_kestrand.pdf)", 1106, 0, 0, nullptr,
     Row::Fixed},
    {"&Kestrand and microstructural effects",
     "Display 'Micro-structural effects and Kestrand (microstructural_effects.pdf)", 1107, 0, 0,
     nullptr, Row::Fixed},
    {"&Trinac user's guide", "Edit Trinac user's guide", 1108, 0, 0, nullptr, Row::Fixed},
    {"&Treor user's guide", "Edit Treor user's guide", 1109, 0, 0, nullptr, Row::Fixed},
    {"&ITO user's guide", "Edit ITO user's guide", 1110, 0, 0, nullptr, Row::Fixed},
    {"&SuperCell user's guide", "Edit SuperCell user's guide", 1111, 0, 0, nullptr, Row::Fixed},
    {"&Kestrand Studio user's guide", "Kestrand Studio user's guide", 1112, 0, 0, nullptr,
     Row::Fixed},
    {"Orbisect user's guide", "Edit Orbisect user's guide", 0, 0, 2, nullptr, Row::Fixed},
    {"Orbisect user's guide (ASCII format)", "Edit Orbisect user's guide", 1113, 0, 0, nullptr,
     Row::Fixed},
    {"&Orbisect manual (HTML format)", "Display Orbisect user's guide (Orbisect.htm)", 1114, 0, 0,
     nullptr, Row::Fixed},
    {"Siftora user's guide", "Edit Siftora user's guide", 0, 0, 2, nullptr, Row::Fixed},
    {"Siftora user's guide (ASCII format)", "Edit Siftora user's guide", 1115, 0, 0, nullptr,
     Row::Fixed},
    {"&Siftora manual (HTML format)", "Display Siftora user's guide (Siftora.htm)", 1116, 0, 0,
     nullptr, Row::Fixed},
    {"Curvista news?", "What's new in Curvista ?", 0, 0, 3, nullptr, Row::Fixed},
    {"Curvista news? (ASCII format)", "What's new in Curvista ? (ASCII document)", 1117, 0, 0,
     nullptr, Row::Fixed},
    {"Curvista news? (HTML format)", "What's new in Curvista ? (HTML document)", 1118, 0, 0,
     nullptr, Row::Fixed},
    {"Curvista news? (Curvista web site)", "What's new in Curvista ? (link to Curvista web site)",
     1119, 0, 0, nullptr, Row::Fixed},
    {"Kestrand news?", "What's new in Kestrand", 0, 0, 3, nullptr, Row::Fixed},
    {"Kestrand news? (ASCII format)", "What's new in Kestrand ? (ASCII document)", 1120, 0, 0,
     nullptr, Row::Fixed},
    {"Kestrand news? (HTML format)", "What's new in Kestrand ? (HTML document)", 1121, 0, 0,
     nullptr, Row::Fixed},
    {"Kestrand news? (KSS web site)", "What's new in Kestrand ? (link to KSS web site at Ostrel)",
     1122, 0, 0, nullptr, Row::Fixed},
    {"&Settings", "Curvista.set", 1123, 0, 0, nullptr, Row::Fixed},
    {"&Environment variables", "CURVISTA and KESTRAND Environment variables", 1124, 0, 0, nullptr,
     Row::Fixed},
    {"Help Files (ON/OFF)", "Display or not help files", 1125, 0, 0, nullptr, Row::Help_Files},
    {"Curvista Help file", "load the Curvista.HLP file", 1126, 0, 0, nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&Curvista web site", "Internet access to the Curvista web site", 1127, 0, 0, nullptr,
     Row::Fixed},
    {"&Download Curvista", "Download Curvista in the Curvista web site", 1128, 0, 0, nullptr,
     Row::Fixed},
    {"&Kestrand Suite Web site", "Link to the Kestrand Suite web site at Ostrel", 1129, 0, 0,
     nullptr, Row::Fixed},
    {"Download &Kestrand Suite", "Download Kestrand Suite in the Kestrand web site", 1130, 0, 0,
     nullptr, Row::Fixed},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"Links to", "Links to powder diffraction web sites", 0, 0, 7, nullptr, Row::Fixed},
    {"CCP14", "Link to the CCP14 web site", 1132, 0, 0, nullptr, Row::Fixed},
    {"IUCr", "Link to the IUCr web site (powder commission)", 1133, 0, 0, nullptr, Row::Fixed},
    {nullptr, nullptr, 1134, 0, 0, nullptr, Row::Web_Link},
    {nullptr, nullptr, 1135, 0, 0, nullptr, Row::Web_Link},
    {nullptr, nullptr, 1136, 0, 0, nullptr, Row::Web_Link},
    {nullptr, nullptr, 1137, 0, 0, nullptr, Row::Web_Link},
    {nullptr, nullptr, 1138, 0, 0, nullptr, Row::Web_Link},
    {"", "", 0, 2048, 0, nullptr, Row::Fixed},
    {"&About", "What can you tell me about the program", 1139, 0, 0, nullptr, Row::Fixed},
};

// Every record of the bar; each menu's entries side by side, as the kit takes them.
std::vector<rw::Menu_Item_Type> &pool() {
    // A function-local static, built at first use, so it exists whichever function asks first. It
    // keeps its storage between calls, and the kit's records point into it, so nothing outside
    // menu_definition and fill should change its size.
    static std::vector<rw::Menu_Item_Type> records;
    return records;
}

// Removes the padding blanks at the end of a setting. A blank setting gives an empty label, but
// its row still takes its place in the menu, because the header's count includes it.
std::string text(const std::string &s) {
    return std::string(trim_right(s));
}

// Fills `item` from row r; a header's entries take the next free block of the pool.
// Returns the row after r's subtree.
std::size_t fill(rw::Menu_Item_Type &item, std::size_t r) {
    // Works depth first. For a header it takes the block for all direct entries at once, then
    // fills them one by one, and a nested header takes its own block behind that. For "&File" the
    // pool gets 25 records at 0 to 24; the microstructural submenu then takes 25 to 28, "save data
    // as ..." 29 to 33, "save graphics &as" 34 and 35, and "&Export graphics" 36 to 38. "&Plot"
    // starts at 39.
    const Row &row = Rows[r];
    // The rows filled from settings have null texts, and a std::string must not be built from
    // null, so these start empty and are replaced in the switch.
    std::string label = row.label ? row.label : "";
    std::string status = row.status ? row.status : "";
    int flags = row.flags;
    switch (row.kind) {
    case Row::Edit_File:
        // The ids 910 to 913 stand for settings 1 to 4: id 911 gives 911 - 909 = 2, the second
        // user file. The extension becomes the label and the file name goes into the status text.
        label = text(cp::user_file_extension(row.id - 909));
        status = "Edit " + text(cp::user_file_name(row.id - 909));
        break;
    case Row::User_Program:
        // The ids 930 to 941 map to user programs 1 to 12 in the same way, so 930 is program 1 and
        // 941 program 12. Here the label is the program's name and the status text its help line.
        label = text(cp::user_progr_name(row.id - 929));
        status = text(cp::user_progr_help(row.id - 929));
        break;
    case Row::Web_Link:
        // The ids 1134 to 1138 map to sites 1 to 5. The two fixed links before them, 1132 and
        // 1133, don't count, hence the base of 1133.
        label = text(cp::web_site_name(row.id - 1133));
        status = "Link to the " + text(cp::web_site_comment(row.id - 1133));
        break;
    case Row::Refinement_Run:
        // Keeps the label of the table and replaces the status text alone, so the status names the
        // program that is set at this moment and the table's own status text is not displayed.
        status = "Run " + text(cp::rietveld_program_name) + " Rietveld program";
        break;
    case Row::Help_Files:
        // The check mark shows the option as it was when the bar was built. A later change of
        // help_files has no effect on this record by itself; the entry has to be updated, or the
        // bar built again.
        flags = cp::help_files ? rw::MF_CHECKED : 0;
        break;
    case Row::Fixed:
        break;
    }
    // Stays empty for a plain entry. For a header it views the block in the pool, so it holds a
    // pointer and a length and does not own the records.
    std::span<rw::Menu_Item_Type> children;
    // The row after this one. A plain entry returns it unchanged, while a header moves it past its
    // whole subtree, one fill at a time. For "&File" in row 0 it starts at 1 and is returned as
    // 40, the row of "&Plot".
    std::size_t next = r + 1;
    if (row.children > 0) {
        auto &records = pool();
        const std::size_t first = records.size();
        // Grows the pool for all children before the first is filled, which keeps siblings side by
        // side even when one of them is a header that adds a block of its own. The nested calls
        // resize the pool while the loop below still walks this block, so the growth must not move
        // the storage; menu_definition sees to that with its reserve.
        records.resize(first + static_cast<std::size_t>(row.children));
        children = std::span(records).subspan(first, static_cast<std::size_t>(row.children));
        for (rw::Menu_Item_Type &child : children)
            next = fill(child, next);
    }
    // A separator is handed over with its flag alone, without texts, id or children. The
    // comparison is for equality, so a separator row must not carry a further flag. For the other
    // rows an id or flags of 0 is passed as "not given" and not as a value. The call comes after
    // the loop over the children, so a header is set once its entries are complete.
    if (flags == rw::MF_SEPARATOR)
        rw::set_menu_item(item, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, flags);
    else
        rw::set_menu_item(item, label, status,
                          row.accelerator ? std::optional<std::string_view>(row.accelerator)
                                          : std::nullopt,
                          children, row.id ? std::optional<int>(row.id) : std::nullopt,
                          flags ? std::optional<int>(flags) : std::nullopt);
    return next;
}

} // namespace

// Rebuilds the bar from the table and the current settings. Names of user files, programs and web
// sites are read here, so a change in them shows in the menu after another call. The records are
// made anew in their table state, and states set through menu_state.cpp before the call have to be
// applied again.
void menu_definition() {
    // Static because menu_bar keeps a view of it after the function returns. The 11 must equal the
    // number of top-level menus in the table: with a larger number the loop would read past the
    // last row, with a smaller one the last menus would be missing.
    static rw::Menu_Item_Type bar[11];
    auto &records = pool();
    // Ends the life of the old records, so a pointer obtained earlier from menu_item or
    // menu_header must not be used after this. The capacity is kept, and on a second call the
    // reserve below has nothing to do.
    records.clear();
    // Reserved whole, so that no child array moves while the kit holds it.
    records.reserve(std::size(Rows));
    // Each call of fill returns the row where the next menu begins, so the loop needs no list of
    // start rows: 0 for "&File", 40 for "&Plot", and so on to "&Help".
    std::size_t r = 0;
    for (rw::Menu_Item_Type &menu : bar)
        r = fill(menu, r);
    menu_bar = std::span(bar);
}

// Returns the record of a command so that its state can be changed in place, or null when no entry
// has the id. The search is linear and stops at the first match, so ids must be unique in the
// table. The pointer holds until the next menu_definition.
rw::Menu_Item_Type *menu_item(int command_id) {
    // Headers and separators are left out explicitly because they were set without an id; a search
    // for 0 should not find one of them.
    for (rw::Menu_Item_Type &item : pool())
        if (item.command_id == command_id && item.child_count == 0 &&
            item.flags != rw::MF_SEPARATOR)
            return &item;
    return nullptr;
}

// Finds a submenu header by its full label, "&" and case included: "&Smoothing" is found,
// "Smoothing" is not. The titles of the bar itself, such as "&File" or "&Help", are not in the
// pool, so asking for one of them gives null. If two submenus had the same label, the one earlier
// in the pool would be returned.
rw::Menu_Item_Type *menu_header(std::string_view label) {
    for (rw::Menu_Item_Type &item : pool())
        if (item.child_count > 0 && item.label == label)
            return &item;
    // Callers have to test for null: a label edited in the table but not at the caller ends here,
    // and put_header then does nothing, without any message.
    return nullptr;
}

} // namespace curvista_app
