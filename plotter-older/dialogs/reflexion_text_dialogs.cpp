// Which texts the plot writes beside the reflection markers.
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using Kind = seam::Item_Kind;

namespace {

constexpr std::string_view title = "- Reflexion text - ";

// The boxes as the last OK left them: the dialogs are built at their first opening, the
// per-phase one again when the phase count changes.
struct Kept {
    // One flag for each of the two dialogs without phases; the per-phase dialog needs none,
    // because the size of its vector shows whether it was built.
    bool one_built = false, two_built = false;
    // The wording is chosen at the first opening and stays until reset_reflexion_states.
    std::string one_label;
    int one = 0;
    int position = 0, d = 0;
    std::vector<int> phases; // three boxes a phase
};
Kept &kept() {
    static Kept k;
    return k;
}

// The arrays count from 1 and may be shorter than the number of phases; an index outside them
// reads as false instead of reaching past the end.
bool flag(const cp::Array1<bool> &a, int i) {
    return i >= 1 && i <= a.size() && a(i);
}

} // namespace

void reflexion_text_dialog_box1() {
    Kept &k = kept();
    if (!k.one_built) {
        k.one_built = true;
        k.one_label =
            cp::reflexions_file_loaded ? "Write reflexions comments" : "Write reflexions position";
        k.one = curvista_render::write_positions ? 1 : 0;
    }
    // The box works on a local, so a tick followed by Cancel is not kept.
    int box = k.one;
    std::vector<seam::Dialog_Item> items{{Kind::Check_Box, k.one_label, nullptr, &box, 0, 100},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    k.one = box;
    // The switch that OK sets is decided by whether a reflections file is loaded at this moment.
    if (cp::reflexions_file_loaded)
        cp::reflexion_texts_from_file = box != 0;
    else
        curvista_render::write_positions = box != 0;
    redraw();
}

void reflexion_text_dialog_box_2t_d() {
    Kept &k = kept();
    // The globals are read at the first opening; later ones start from the last accepted boxes,
    // even if the globals have changed elsewhere since.
    if (!k.two_built) {
        k.two_built = true;
        k.position = curvista_render::write_positions ? 1 : 0;
        k.d = curvista_render::write_d_in_search ? 1 : 0;
    }
    int position = k.position, d = k.d;
    std::vector<seam::Dialog_Item> items{
        {Kind::Check_Box, "Write reflexions position", nullptr, &position, 0, 100},
        {Kind::Check_Box, "Write reflexions d_hkl", nullptr, &d, 0, 100},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    k.position = position;
    k.d = d;
    curvista_render::write_positions = position != 0;
    curvista_render::write_d_in_search = d != 0;
    redraw();
}

void reflexion_text_dialog_box3(int phases) {
    // Nothing to list without a phase; dialog_ok keeps its earlier value here, since it is cleared
    // further down.
    if (phases < 1)
        return;
    Kept &k = kept();
    // The size stands for the phase count: 2 phases hold 6 boxes, so going to 3 needs 9 and
    // rebuilds them all from the flags. With the same count, the boxes of the last OK are kept.
    if (k.phases.size() != static_cast<std::size_t>(3 * phases)) {
        k.phases.assign(static_cast<std::size_t>(3 * phases), 0);
        for (int i = 1; i <= phases; ++i) {
            // First box of phase i in the flat list: phase 2 starts at 3 and owns 3, 4 and 5, in
            // the order indices, position, d. The items and the reading after OK use the same
            // layout.
            const auto r = static_cast<std::size_t>(3 * (i - 1));
            k.phases[r] = flag(cp::write_indices_reflexion, i);
            k.phases[r + 1] = flag(cp::write_position_reflexion, i);
            k.phases[r + 2] = flag(cp::write_d_reflexion, i);
        }
    }
    // Cancel drops this copy. The items take addresses of its elements, so it must not grow or
    // shrink before the dialog has returned.
    std::vector<int> boxes = k.phases;
    std::vector<seam::Dialog_Item> items{
        {Kind::Text, " Phase      Write indices     Write position     Write d(A)"}};
    for (int i = 1; i <= phases; ++i) {
        items.push_back({Kind::Text, rt::write_fmt("(i2)", {i}) + ": "});
        for (int c = 0; c < 3; ++c)
            items.push_back({Kind::Check_Box, "", nullptr,
                             &boxes[static_cast<std::size_t>(3 * (i - 1) + c)], 0, 10});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    cp::dialog_ok = false;
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    k.phases = boxes;
    bool indices = false, positions = false;
    for (int i = 1; i <= phases; ++i) {
        const auto r = static_cast<std::size_t>(3 * (i - 1));
        // Phases beyond the end of an array are skipped, so a box without a matching element
        // changes no flag there.
        auto set = [i](cp::Array1<bool> &a, int v) {
            if (i <= a.size())
                a(i) = v != 0;
        };
        set(cp::write_indices_reflexion, boxes[r]);
        set(cp::write_position_reflexion, boxes[r + 1]);
        set(cp::write_d_reflexion, boxes[r + 2]);
        // Gathers the boxes over the phases, because the switches set below are global. If just
        // the d box of phase 2 is ticked, indices stays false and positions becomes true.
        indices = indices || boxes[r];
        positions = positions || boxes[r + 1] || boxes[r + 2];
    }
    cp::reflexion_texts_from_file = indices;
    // The d texts share this switch with the positions, so a phase that writes d alone also turns
    // it on.
    curvista_render::write_positions = positions;
    cp::dialog_ok = true;
    redraw();
}

void reset_reflexion_states() {
    // An empty phases vector cannot match the 3 or more boxes of a real call, so the per-phase
    // dialog is rebuilt along with the other two.
    kept() = Kept{};
}

} // namespace curvista_dialogs
