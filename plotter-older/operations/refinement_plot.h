// The geometry of a refinement-output plot: the 2theta zero shift, the linearised time of
// flight, and the difference curve and tick rows placed under the profiles
// (refinement_plot.cpp). Slot 1 holds Yobs, 2 Ycalc, 3 the difference, 4 one point a
// reflection.
#pragma once

namespace curvista_operations {

// The shift to subtract from 2theta (degrees): Zero + SyCos cos(theta) + SySin sin(2 theta).
float decalage_angulaire(float two_theta);

// TOF = Zero + t + a t^2 with t = Dtt1 d (Dtt1 = SyCos, Dtt2 = SySin, a = Dtt2/Dtt1^2).
void calcul_tof(float tof, float &t, float &d);

// 1 when point i of slot k lies in an excluded region (limits included); flag is left as it
// was when there is no region.
void test_zone_exclue(int i, int k, int &flag);

// The dialog "Enter 2theta zero shift values:" for Zero, SyCos and SySin; on OK the shift is
// taken off every 2theta abscissa held. dialog_ok says whether it went through.
void dialog_box_zero_shifts();

// Rebuilds the difference curve (slot 3) from slots 1 and 2 for the current window, sets
// diff_offset, and puts the ticks (slot 4) one row a phase below the profiles.
void position_y3y4();

} // namespace curvista_operations
