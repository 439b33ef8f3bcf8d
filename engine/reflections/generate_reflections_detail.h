// Shared between the generator and its width formulas.
#pragma once

namespace lkrn_generate_reflections::detail {

// Geometry and model terms of one stored reflection, as the widths read them.
struct Width_Input {
    int pattern = 0, phase = 0, n = 0; // n: 0-based row
    int component = 1;
    // kind 0
    float theta = 0, t = 0, t2 = 0, cos2 = 0, lambda = 0, position = 0;
    // kind 1
    float d = 0, d2 = 0, n_e = 1;
    // kind 2: the energy term; kinds 3, 4: q = 2s
    float P = 0, q = 0;
    float DST = 0, SZ = 0;
    float layer = 0; // the layered-structure term
};

// Stores REFS(n, 1), REFS(n, 5..6), HALFG, HALFL and GAM of the row.
void Store_Widths(const Width_Input &in);

} // namespace lkrn_generate_reflections::detail
