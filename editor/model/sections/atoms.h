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

// The first atom of phase ph is entry Phase_Atom_Offset(ph) + 1 of the model.
int Phase_Atom_Offset(int ph);

namespace detail {

// The phase edited: atom i of the grid is entry offset + i of the model. A row past the stored
// atoms is new: it reads as zeros, blanks, kind and species 0.
struct Edited_Phase {
    int phase = 0, offset = 0;
    static Edited_Phase Of(int ph) { return {ph, Phase_Atom_Offset(ph)}; }
    bool stored(int i) const;
    int count() const; // the stored atoms, never negative
    float value(int i, int slot) const;
    float code(int i, int slot) const;
    std::string label(int i) const;
    std::string typ(int i) const;
    int n_t(int i) const;
    int spc(int i) const;
    int mag(int i) const;
    int vek(int i) const;
};

} // namespace detail

// The control file holds at most six further moment sets per atom.
inline constexpr int Max_Moment_Sets = 6;
// An atom's further moment sets: their count and each one's Dep and Dvek.
struct Moment_Sets {
    int count = 0;
    std::array<int, Max_Moment_Sets> dep{}, dvek{};
};
Moment_Sets Load_Moment_Sets(const detail::Edited_Phase &p, int i);
// The rows as Store_Phase_Atoms stores them, then each atom's sets; false (the model
// unchanged) when the atoms would pass the model's.
bool Store_Moment_Set_Atoms(int ph, const std::vector<Atom_Row> &rows,
                            const std::vector<Moment_Sets> &sets);

// The reader's rule: a SASH atom with a special form factor has a shape record.
bool Has_Sash_Shape(int atom);
// The number of shape records held by the atoms before atom.
int Sash_Shapes_Before(int atom);

} // namespace lkrn_vosil
