// The abscissae of the plotted patterns, the excluded regions and the window moved from one x
// space to a neighbouring one, in place (x_space.cpp). None of these sets x_space or the legend
// or touches Y; decreasing maps leave the points in the order they had. Each returns false
// when its question was refused, having converted nothing.
#pragma once

namespace curvista_operations {

bool passage_q_2theta();
bool passage_2theta_q();
bool passage_d_2theta();
bool passage_2theta_d();
bool passage_q_energy();
bool passage_energy_q();
bool passage_energy_d_d_energy();
bool passage_d_tof();
bool passage_tof_d();
bool passage_d_q_q_d();
bool passage_q_stl();
bool passage_stl_q();
bool passage_stl_d_d_stl();
void multiplication_x(float factor);

// 2theta in degrees from s = sin(theta): 180 for s^2 >= 1 and for NaN.
void bragg_get_2theta(float s, float &two_theta);

} // namespace curvista_operations
