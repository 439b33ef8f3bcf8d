// The contour map of several profiles on the same abscissae: the grid of a part of them
// (abscissae, profile numbers or temperatures, intensities) and its drawing in one of five
// graph types.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

struct Profile_Grid_Type {
    std::vector<float> GridX; // nx
    std::vector<float> GridY; // ny: profile numbers or temperatures
    std::vector<float> GridZ; // nx by ny, x fastest
    int nx = 0, ny = 0;
};
inline Profile_Grid_Type Profile_Grid;

// The grid of profiles first to last (1-based) between xmin and xmax; on failure, failed and
// the message, the previous grid unchanged.
void Build_Profile_Grid(float xmin, float xmax, int first, int last, bool &failed,
                        std::string &message);
// The levels and granularity of graph type 5 from the preferences, limited and written
// back: levels 4 to 20 in fours, granularity 3 to 50.
void Contour_Levels(int &levels, int &granularity);
// The key texts of L filled levels: "1 Min", 2 .. L - 1, "L Max".
std::vector<std::string> Contour_Key_Labels(int levels);
// The present grid as a map over xmin .. xmax of profiles first to last, into a new backing
// bitmap.
void Plot_Contour(float xmin, float xmax, int first, int last);

} // namespace lkrn_plotter
