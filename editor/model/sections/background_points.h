// A pattern's background as points (position, intensity and its codeword) as their dialog
// edits them, read from the model, stored back or imported from a .bgr file with no window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lkrn_vosil {

// Empty values are cells that did not read as numbers.
struct Background_Point {
    std::optional<float> position, height;
    float code = 0.0f;
};
// Linear interpolation (Nba the count) or cubic splines (Nba minus the count).
struct Background_Points {
    bool splines = false;
    std::vector<Background_Point> points;
};

// The points the pattern's Nba counts, at most the model's; none for a function.
Background_Points Load_Background_Points(int p);
// The first n points the model holds, whatever its Nba counts (at most the model's).
std::vector<Background_Point> Held_Background_Points(int p, int n);
// Nothing is stored unless every value is there and the count is one of the kind's (two
// points or more, splines six or more): false otherwise. Codes are stored for linear
// interpolation only; Nba becomes the signed count.
bool Store_Background_Points(int p, const Background_Points &points);
// The points of a .bgr file into pattern p's model: positions, intensities, and codes from a
// third number (0 without). Returns the count, at most the model's 277; splines is set when
// a line had three numbers, or when nothing was read.
int Import_Background_File(int p, const std::string &file, bool &splines, bool &truncated);

} // namespace lkrn_vosil
