// The plotter's working state: what is shown and how the mouse behaves (x-space, plot mode,
// mouse-edit and move modes, plot window and extents, backing bitmap, drawing page), with
// the flags the main-window handler keeps between messages; and the reset of the
// profile-dependent part when every profile is closed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

struct Hkl_Mark {
    float x = 0;
    float y = 0;
};

struct Plot_State_Type {
    std::string xspace = "----";   // 20
    std::string PlotMode = "none"; // 20: none single multi calculation graph2dcontour graph3d
                                   // graph3dsurf graph_2dcontour
    int MouseEditMode = 0;         // 0 none, 1 fitting, 2 peaks, 3 background, 4 HKL marks
    int MoveMode = 0;              // 0 plain, 1 drag, 2 excluded region, 3 offset, 4/5 scale Y/X
    bool InsertPeak = false, DeletePeak = false;
    bool InsertBackgroundPoint = false, DeleteBackgroundPoint = false;
    float DataXmin = 0, DataXmax = 0, DataYmin = 0, DataYmax = 0;
    float Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
    float PrfYmin = 0;
    float DrawnXmin = 0, DrawnXmax = 0, DrawnYmin = 0, DrawnYmax = 0;
    int FirstContourProfile = 0, LastContourProfile = 0;
    int DrawnFirstProfile = 0, DrawnLastProfile = 0;
    std::array<float, Max_Tick_Phases> TickBottom{}, TickTop{};
    int PhaseCount = 0;
    float DiffBase = 0, DiffSpan = 0;
    float TickStep = 0;
    float Rotation = 0, Elevation = 22.0f;
    std::string SurfaceAxisText;  // 30
    std::string XLegend, YLegend; // 30 each
    int BackingBitmap = 0;
    float PageXmin = 0, PageYmin = 0, PageXmax = 1200, PageYmax = 800;
    float AreaXlow = 0.15f, AreaYlow = 0.15f, AreaXhigh = 0.85f, AreaYhigh = 0.85f;
    bool QuickViewOpen = false;
    int QuickViewWindow = 0, QuickViewBitmap = 0;
    bool ShowYcalc = true, ShowDifference = true, ShowReflections = true, ShowBackground = false;
    bool MixedScatVar = false;
    bool ViewTargetCentred = false;
    float LastXShift = 0, LastYShift = 0;
    bool HklMarksShown = false;
    int HklMarkCount = 0;
    std::vector<Hkl_Mark> HklMarks;
    std::vector<std::string> HklLabels; // 30 each, one a mark
    bool HklDialogOpen = false;
    bool ClipboardDialogOpen = false;
    std::string LineBreak = "\n"; // between the lines of the clipboard's text
    // The profiles chosen by the offset and scaling dialogs (1 chosen), for their mouse modes.
    std::vector<int> SelectedProfiles;
    std::string LastDataFile; // 512, proposed by the next data-file dialog

    // Kept by the main-window handler between messages.
    bool DetectorModeUsed = false; // the 2D-detector mode ran
    bool PeaksAutoDetected = false;
    bool FitRangeSearched = false;
    bool FitResetPending = false;
    bool SpectralLines = false;
    std::array<int, 4> SpectralLineFlags{}; // K-alpha1, K-alpha2, K-beta, L-alpha1 (W)
    bool NumorFolderSet = false;
    int EditorWindow = 0; // the text-editor child window, 0 when none
};
inline Plot_State_Type Plot_State;

// Modeless dialogs of the main window.
inline constexpr int Clipboard_Dialog = 128;
inline constexpr int HklGen_Dialog = 156;

// Empties the profile list and resets the profile-dependent state, records only: the
// window's Close_All_Profiles (plotter/menus/) calls it and clears what the window shows.
void Clear_All_Profiles();

// A fault that correct use cannot reach: stops the program with the text.
[[noreturn]] void Plot_Fault(const std::string &text);
// The profile of the phase and reflection data; stops when PrfLoaded and it lies outside
// the loaded profiles.
int Checked_Prf_Profile();

} // namespace lkrn_plotter
