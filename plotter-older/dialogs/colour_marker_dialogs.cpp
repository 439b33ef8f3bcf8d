// The colours and markers of the plotted curves.
#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using Kind = seam::Item_Kind;

namespace {

// Marker kinds count from 1, so kind k is found at k - 1. The order fixes the meaning of the
// stored marker_type values: reordering the names would relabel existing markers.
constexpr const char *marker_names[8] = {"Plus sign",     "Cross",         "Star",
                                         "Circle",        "Filled Circle", "Square",
                                         "Filled square", "Vertical bar"};

// The same-for-all marker when no radio button is on.
struct Common_Marker {
    // These values last between calls, and size is replaced whenever a common size reads.
    int kind = 1;
    float size = 0.0f;
};
Common_Marker &common_marker() {
    static Common_Marker m;
    return m;
}

// The extra patterns count as curves here. The cap at the table's size keeps loops from 1 to this
// number inside the pattern table.
int held_patterns() {
    return std::min(cp::NPAT + cp::nb_extra_patterns, cp::pattern.size());
}

// 16 characters: the kind's name, or blanks for a kind without one (a damaged plot file).
std::string marker_name(int kind) {
    return detail::fixed(kind >= 1 && kind <= 8 ? marker_names[kind - 1] : "", 16);
}

// Writes a line for each curve held, drawn or not, but nothing when NPAT is 0, even if extra
// patterns exist.
void log_markers() {
    if (!cp::write_log || cp::NPAT < 1)
        return;
    for (int i = 1; i <= held_patterns(); ++i) {
        const cp::pattern_features &f = features(i);
        std::string name(lkrn_text::trim_right(curvista_operations::pattern_file_name(i)));
        // The cut must come before the padding below: 24 minus a longer length would wrap round to
        // a huge unsigned count. A name of 7 characters gets 17 blanks in front, which lines the
        // names up on the right.
        if (name.size() > 24)
            name.resize(24);
        detail::log(std::string(8, ' ') + rt::write_fmt("(i3)", {i}) + " " +
                    std::string(24 - name.size(), ' ') + name + marker_name(f.marker_type) + "   " +
                    rt::write_fmt("(f4.0)", {f.marker_size}));
    }
}

} // namespace

// The order of the tests decides which table wins. With both files read, curves 1 to 4 come from
// the profile table and curve 5 from the fit result's; curve 6 goes on to the last line. The
// result is a reference into that table, so assigning to it changes the curve. The index is not
// checked here, and callers keep it within held_patterns().
cp::pattern_features &features(int i) {
    if (i <= 4 && cp::kestrand_prf_read)
        return cp::PRF_pattern(i);
    if (i <= 5 && cp::zlt_file_read)
        return cp::ZLT_pattern(i);
    return cp::microstructure_plot ? cp::MIC_pattern(i) : cp::pattern(i);
}

void change_pattern_color() {
    cp::color_changed = false;
    if (cp::same_for_all) {
        // A negative answer means no colour was chosen; it leaves color_changed false and
        // common_colour as it was.
        const int c = seam::choose_color(0, "Select color for all curves");
        if (c < 0)
            return;
        cp::color_changed = true;
        cp::common_colour = c;
        for (int i = 1; i <= held_patterns(); ++i)
            if (cp::trace_pattern(i))
                features(i).color = c;
        return;
    }
    for (int i = 1; i <= held_patterns(); ++i) {
        // With particular_file only the chosen pattern is asked about, and even that one is
        // skipped when it is not drawn.
        if ((cp::particular_file && i != cp::chosen_pattern) || !cp::trace_pattern(i))
            continue;
        // Per curve the table follows the kind of output file, not the feature rule.
        cp::pattern_features *f = nullptr;
        // With a refinement output loaded, f stays null for curves beyond the table in use, which
        // is why both uses below test it. The picker then starts from colour 0.
        if (!cp::rietveld_file_loaded)
            f = cp::microstructure_plot ? &cp::MIC_pattern(i) : &cp::pattern(i);
        else if (i <= 4 && !cp::zlt_file_read)
            f = &cp::PRF_pattern(i);
        else if (i <= 5 && cp::zlt_file_read)
            f = &cp::ZLT_pattern(i);
        const int c = seam::choose_color(f ? f->color : 0, detail::pattern_label(i));
        // Declining one curve moves on to the next, and colours already given stay.
        if (c < 0)
            continue;
        cp::color_changed = true;
        if (f)
            f->color = c;
    }
}

// The dialog always opens with curve pat's own marker, even when the result is to go to every
// drawn curve. A number outside the curves held returns before any flag changes.
void dialog_box_select_marker(int pat) {
    if (pat < 1 || pat > held_patterns())
        return;
    cp::pattern_features &own = features(pat);
    // A stored kind outside 1 to 8 matches none of the buttons. If none is then picked, the range
    // tests after OK keep that number from being stored.
    int kind = own.marker_type;
    std::string size = rt::write_fmt("(f4.1)", {own.marker_size});
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Select type of marker:"}};
    for (int k = 1; k <= 8; ++k)
        items.push_back({Kind::Radio, marker_names[k - 1], nullptr, &kind, k, 80});
    items.push_back({Kind::Bold_Text, "Select size of marker:"});
    items.push_back(detail::spin_field(size, 0.0, 5.0, 0.5, 1, 5));
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    cp::marker_changed = false;
    const bool all = cp::same_for_all;
    if (seam::dialog_box(items, all ? "Same marker for all curves" : detail::pattern_label(pat)) !=
        seam::Dialog_Ok)
        return;
    // The size spin holds 0 to 5.
    auto clamp = [](float s) { return std::clamp(s, 0.0f, 5.0f); };
    // The flag is raised before the size is read because the kind may already have been stored. A
    // size that does not read then leaves the new kind with the old size, and nothing is logged.
    if (!all) {
        cp::marker_changed = true;
        if (kind >= 1 && kind <= 8)
            own.marker_type = kind;
        const auto s = detail::read_real(size, "");
        if (!s)
            return;
        // The typed text can exceed the spin's limits, so 7.5 is stored as 5.
        own.marker_size = clamp(*s);
    } else {
        cp::marker_changed = true;
        Common_Marker &m = common_marker();
        if (kind >= 1 && kind <= 8)
            m.kind = kind;
        // An emptied size counts as 0 for the common marker.
        const auto s = detail::read_real(size, "0");
        if (!s)
            return;
        m.size = clamp(*s);
        for (int i = 1; i <= held_patterns(); ++i)
            if (cp::trace_pattern(i)) {
                // Curves that are not drawn keep their markers. features() picks the table curve
                // by curve, so one pass can write to several tables.
                features(i).marker_type = m.kind;
                features(i).marker_size = m.size;
            }
    }
    log_markers();
}

} // namespace curvista_dialogs
