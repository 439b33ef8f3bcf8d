// The mouse modes that change data or lists: the fitting range and peaks to fit, the peak
// list and the background points of the "calculation" plot, and the excluded-region band,
// the offset drag and the X and Y scaling of the 2D plots. The arithmetic of each gesture is
// a plain function of the state; the handlers only convert the cursor and feed it.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

// Mouse-edit mode 1: range start, range end, then one peak added or deleted per click.
void Select_Fit_Range_And_Peaks(float x, float y, bool with_width);
// Mouse-edit mode 2 and 3: one insert or delete per click, by the menu's flags.
void Edit_Peak_List(float x, float y);
void Edit_Background_Points(float x, float y);

// The graphics x of a band edge for a cursor at graphics x gx: kept off negative plot x, at
// least the plot area's left edge and at most its right edge.
float Band_Edge_X(float gx);
// The region of a band between two plot x; one profile takes it directly, several through
// the dialog of Add_Excluded_Region.
void Add_Band_Region(float x1, float x2);

// The equation shown for a scale factor: "X' = 1.0500      X0.0000".
std::string Scaling_Equation(char axis, float factor);
// x (axis 'X': points, xmin, xmax, region bounds) or y (axis 'Y': observed intensities and
// the y range) of the chosen profiles multiplied by the factor.
void Scale_Profiles(char axis, float factor, const std::vector<int> &selection);
// The shift text: dx as F8.3, " , ", dy as F8.1, each trimmed.
std::string Offset_Text(float dx, float dy);
// dx and dy added to the chosen profiles (points, extents, region bounds).
void Offset_Profiles(float dx, float dy, const std::vector<int> &selection);
// The confirmation text: two lines, then one name a chosen profile.
std::string Chosen_Profiles_Text(const std::string &head, const std::vector<int> &selection);

void MouseMovement_SelExclReg();
void MouseMovement_OffsetAlign();
void MouseMovement_ScalingX();
void MouseMovement_ScalingY();

// The scaling modes' reference click, kept across changes of the move mode.
struct Scaling_State {
    bool cursor_in_plot = false;
    int drag_state = 0;
    bool reference = false;
    float start_x = 0, start_y = 0, current_x = 0, current_y = 0; // graphics units
    float previous_end = 0;
    bool start_positive = false;
};
inline Scaling_State Scaling_X_State, Scaling_Y_State;
struct Offset_State {
    bool cursor_in_plot = false;
    int drag_state = 0;
    float start_x = 0, start_y = 0, current_x = 0, current_y = 0;
};
inline Offset_State Offset_Drag_State;

} // namespace lkrn_plotter
