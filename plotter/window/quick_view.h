// The quick view: a child window that leafs through the refinement profiles (.prf) and fit
// results (.zlt) of one folder, one at a time, with its own profile record outside the
// profile list; the mouse zooms, and one button adds the shown profile to the main window.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

inline constexpr int QuickView_Toolbar = 30105;
inline constexpr int QuickView_Progress_Dialog = 120, QuickView_Progress_Bar = 1221;
inline constexpr int QuickView_Scan = 40127, QuickView_Previous = 40103, QuickView_Next = 40131,
                     QuickView_Add = 40126, QuickView_Close = 40114;

struct QuickView_State_Type {
    std::string folder;                    // 250
    std::vector<std::string> valid;        // names read without error, in list order
    std::vector<std::string> temperatures; // 40 each, one per valid name
    int current = 0;                       // 1-based index into valid
    std::string unreadable;                // CR-separated names, 250
    Diffraction_Pattern pattern;
    Profile_Info info;
    std::array<float, 4> full{}, window{}, plotted{}; // x1, x2, y1, y2
    int dragging = 0;
    std::array<float, 4> box{}; // first and second corner, page units
};
inline QuickView_State_Type QuickView;

void Open_QuickView_Window();
// The quick-view window's current message.
void ihand_winqvprf();
void Plot_QuickView_Profile(float &x1, float &x2, float &y1, float &y2);
void Draw_QuickView_Prompt();

void Register_QuickView_Resources();

} // namespace lkrn_plotter
