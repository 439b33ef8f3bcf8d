// The free-format writer: the header line "first step last  title", then the intensities
// as whole numbers, ten a line.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <cmath>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

void Write_Pattern_Free(std::string_view filename, Diffraction_Pattern &p,
                        std::span<const bool> excluded, std::optional<float> x_low,
                        std::optional<float> x_high) {
    namespace rt = lkrn_runtime;
    init_err_patterns();
    const std::string fname(lkrn_text::trim_right(filename));
    const int unit = rt::free_unit();
    // Written beside the target and renamed over it at the close, so that a failed
    // write leaves the old file as it was.
    if (unit < 0 || rt::open_unit_replacing(unit, fname) != 0) {
        detail::set_error(" Error opening the file: " + fname + " for writing!");
        return;
    }
    const int npts = std::min<int>(p.npts, static_cast<int>(p.x.size()));
    int i1 = 1, i2 = npts;
    if (x_low && npts >= 1) {
        for (int i = 1; i <= npts; ++i)
            if (p.x[i - 1] >= *x_low) {
                i1 = i;
                break;
            }
    }
    if (x_high) {
        for (int i = npts; i >= 1; --i)
            if (p.x[i - 1] <= *x_high) {
                i2 = i;
                break;
            }
    }
    if (!excluded.empty()) {
        const auto marked = [&](int i) {
            return static_cast<std::size_t>(i - 1) < excluded.size() && excluded[i - 1];
        };
        for (int q = i1 + 1; q < i2; ++q) {
            if (!marked(q))
                continue;
            int l = q - 1, r = q + 1;
            while (l >= 1 && marked(l))
                --l;
            while (r <= i2 && marked(r))
                ++r;
            // Without a kept neighbour on both sides the point keeps its value.
            if (l >= 1 && r <= i2)
                p.y[q - 1] = 0.5f * (p.y[l - 1] + p.y[r - 1]);
        }
    }
    std::string rec;
    const float xa = npts >= 1 ? p.x[i1 - 1] : 0.0f, xb = npts >= 1 ? p.x[i2 - 1] : 0.0f;
    rt::write_fmt_append(rec, "(3(1x,f14.6),2x,a)",
                         rt::OutList{xa, p.step, xb, lkrn_text::trim_right(p.title)});
    rt::write_record(unit, rec);
    rec.clear();
    int on_line = 0;
    for (int i = i1; i <= i2; ++i) {
        const double v = std::round(static_cast<double>(p.y[i - 1]));
        if (std::fabs(v) < 1.0e7)
            rt::write_fmt_append(rec, "(i8)", rt::OutList{static_cast<int>(v)});
        else if (std::fabs(v) < 9.0e18) // would fill or overflow the eight columns:
            rt::write_fmt_append(rec, "(1x,i0)", rt::OutList{static_cast<long long>(v)});
        else // in full after one blank, so that the free format reads it back
            rt::write_fmt_append(rec, "(1x,f0.0)", rt::OutList{v});
        if (++on_line == 10) {
            rt::write_record(unit, rec);
            rec.clear();
            on_line = 0;
        }
    }
    if (on_line > 0)
        rt::write_record(unit, rec);
    if (rt::close_unit(unit) != 0)
        detail::set_error(" Error writing the file: " + fname);
}

} // namespace lkrn_patterns
