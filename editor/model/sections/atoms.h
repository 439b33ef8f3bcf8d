// The atoms of a phase as the atoms dialogs edit them, stored back with no window: the later
// phases' atoms and SASH shape records move by the change of its count.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace lkrn_vosil {

// One atom as the grids give it: label, type, thermal kind, species, and the parameter slots
// the dialog shows (value and code each); with_mag: the rotation and vector numbers too.
struct Atom_Row {
    std::string label, typ;
    int n_t = 0, spc = 0, mag = 0, vek = 0;
    bool with_mag = false;
    std::array<float, 64> values{}, codes{};
    std::array<bool, 64> given{};
    void set(int slot, float value, float code) {
        const auto k = static_cast<std::size_t>(slot - 1);
        values[k] = value;
        codes[k] = code;
        given[k] = true;
    }
};
// The shape of a SASH atom: kind "ylmp" or "klj", its terms, indices [term][row], matrix.
struct Sash_Rows {
    std::string kind;
    int nterms = 0;
    std::array<std::array<int, 3>, 12> indices{};
    std::array<std::array<float, 3>, 3> matrix{}; // [row][column]
};

// The atoms of phase ph become rows: the later phases' atoms and SASH shapes move by the
// change of its count. shapes replace the phase's shape records; null keeps them. False (the
// model unchanged) when the atoms of all phases would pass the model's 830.
bool Store_Phase_Atoms(int ph, const std::vector<Atom_Row> &rows,
                       const std::vector<Sash_Rows> *shapes);
// The atoms of every phase but ph, plus n: what the model would hold.
int Atoms_With_Count(int ph, int n);

// The reader's rule: a SASH atom with a special form factor has a shape record.
bool Has_Sash_Shape(int atom);
// The number of shape records held by the atoms before atom.
int Sash_Shapes_Before(int atom);

} // namespace lkrn_vosil
