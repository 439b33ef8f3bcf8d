// A plot's picture compared with another's: the frame found on each (its longest dark lines),
// the thickness of its sides, and what lies inside it cell by cell, so that a hard copy can be
// held against the screen whatever its resolution, margins or anti-aliasing.
#pragma once

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace lkrn_test_support {

struct Plot_Frame {
    bool found = false;
    int left = 0, top = 0, right = 0, bottom = 0; // outer edges, pixels
    int thickness = 0;                            // rows of the top side
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

inline bool dark(QRgb c) {
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

// The frame: the outermost rows and columns whose longest dark run is within 10 % of the
// picture's longest (a quarter of its width at least, across; a sixth of its height, up);
// its thickness, the run of such rows from the top side down.
inline Plot_Frame plot_frame(const QImage &image) {
    Plot_Frame f;
    if (image.isNull())
        return f;
    const int w = image.width(), h = image.height();
    auto longest = [&](bool row, int i) {
        int best = 0, run = 0;
        for (int j = 0; j < (row ? w : h); ++j) {
            run = dark(row ? image.pixel(j, i) : image.pixel(i, j)) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    std::vector<int> across(static_cast<std::size_t>(h)), up(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y)
        across[static_cast<std::size_t>(y)] = longest(true, y);
    for (int x = 0; x < w; ++x)
        up[static_cast<std::size_t>(x)] = longest(false, x);
    const int most_across = *std::max_element(across.begin(), across.end());
    const int most_up = *std::max_element(up.begin(), up.end());
    if (most_across < w / 4 || most_up < h / 6)
        return f;
    std::vector<bool> rows(static_cast<std::size_t>(h));
    int first_row = -1, last_row = -1, first_col = -1, last_col = -1;
    for (int y = 0; y < h; ++y)
        if ((rows[static_cast<std::size_t>(y)] =
                 across[static_cast<std::size_t>(y)] >= 0.9 * most_across)) {
            first_row = first_row < 0 ? y : first_row;
            last_row = y;
        }
    for (int x = 0; x < w; ++x)
        if (up[static_cast<std::size_t>(x)] >= 0.9 * most_up) {
            first_col = first_col < 0 ? x : first_col;
            last_col = x;
        }
    if (first_row < 0 || first_col < 0 || last_row - first_row < 10 || last_col - first_col < 10)
        return f;
    f.found = true;
    f.left = first_col, f.right = last_col, f.top = first_row, f.bottom = last_row;
    while (first_row + f.thickness < h && rows[static_cast<std::size_t>(first_row + f.thickness)])
        ++f.thickness;
    return f;
}

// The inside of the frame in cols x rows cells: whether each holds ink, a pixel away from
// the inside's commonest colour (the plot's background) by more than a third of full scale.
inline std::vector<bool> inked_cells(const QImage &image, const Plot_Frame &f, int cols, int rows) {
    const int margin = f.thickness + 1;
    const int x0 = f.left + margin, x1 = f.right - margin, y0 = f.top + margin,
              y1 = f.bottom - margin;
    std::map<QRgb, int> counts;
    for (int y = y0; y <= y1; y += 3)
        for (int x = x0; x <= x1; x += 3)
            ++counts[image.pixel(x, y)];
    QRgb ground = qRgb(255, 255, 255);
    int most = 0;
    for (const auto &[c, n] : counts)
        if (n > most)
            most = n, ground = c;
    std::vector<bool> cells(static_cast<std::size_t>(cols * rows));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const QRgb c = image.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(c) - qRed(ground)), std::abs(qGreen(c) - qGreen(ground)),
                          std::abs(qBlue(c) - qBlue(ground))});
            if (d > 85) {
                const int cx = std::min(cols - 1, (x - x0) * cols / std::max(1, x1 - x0));
                const int cy = std::min(rows - 1, (y - y0) * rows / std::max(1, y1 - y0));
                cells[static_cast<std::size_t>(cy * cols + cx)] = true;
            }
        }
    return cells;
}

// The share of cells where one picture has ink and the other none.
inline double cell_disagreement(const QImage &a, const Plot_Frame &fa, const QImage &b,
                                const Plot_Frame &fb, int cols = 40, int rows = 25) {
    const std::vector<bool> ca = inked_cells(a, fa, cols, rows),
                            cb = inked_cells(b, fb, cols, rows);
    int differ = 0;
    for (std::size_t i = 0; i < ca.size(); ++i)
        differ += ca[i] != cb[i] ? 1 : 0;
    return static_cast<double>(differ) / static_cast<double>(ca.size());
}

} // namespace lkrn_test_support
