// The peak steps of the automatic search, on its resampled profile (xs, ys at half the mean
// step) with the smoothed first (dy) and second (d2) derivatives of m points: peaks at the
// zero crossings of dy, shoulders on flanks, a background level under each, weak candidates
// dropped, and the K-alpha2 partners of doublets dropped. Arrays are 0-based here; the
// counts are those of the search (m derivative points, nbg background points).
#pragma once

#include <span>
#include <vector>

namespace lkrn_plotter {

// Candidates in increasing position: peaks where dy changes sign with a swing above
// peak_threshold of the largest, and shoulders whose derivative hump exceeds
// shoulder_threshold times the derivative noise at the background points.
void Find_Peaks_And_Shoulders(std::span<const float> xs, std::span<const float> ys,
                              std::span<const float> dy, std::span<const float> d2, int m,
                              std::span<const float> bx, int nbg, float peak_threshold,
                              float shoulder_threshold, std::vector<float> &positions,
                              std::vector<float> &intensities, int &count);
// The cubic spline through the background points at each position; -1 at or left of the
// first background point.
void Background_Under_Peaks(std::span<const float> positions, int count, std::span<const float> bx,
                            std::span<const float> by, int nbg, std::vector<float> &backgrounds);
// Keeps the peaks whose five neighbouring resampled intensities all stand strictly above
// background * (1 + peak_threshold); order kept.
void Check_Peak_Intensities(std::vector<float> &positions, std::vector<float> &intensities,
                            std::vector<float> &backgrounds, int &count, std::span<const float> xs,
                            std::span<const float> ys, int m, float peak_threshold);
// Drops a peak (2theta, degrees) that is the K-alpha2 line of the peak before it in the
// list as it came: peak_type 2 Cu, 3 Mo, 4 Co; any other type drops nothing.
void Remove_Ka2_Doublets(std::vector<float> &positions, std::vector<float> &intensities,
                         std::vector<float> &backgrounds, int &count, int peak_type);
// Exchange sort of keys(1..n) ascending, the companions (the second one when not empty)
// moving with them.
void Sort_Points_Ascending(std::span<float> keys, std::span<float> companion, int n,
                           std::span<float> second = {});

} // namespace lkrn_plotter
