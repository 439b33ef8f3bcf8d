// The registry of the model's fixed tables indexed by phase, atom or pattern:
// one list of every such table, walked by the operations that change the
// model's shape (deleting or copying a phase or a pattern), by the reset of the
// run state and by the tests. A table added to the model and left out of this
// list keeps stale data for the next control file the editor writes, so every
// table is registered here, where the operations and the tests see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_table_registry {

// The index of the table that the operations move.
enum class Table_Index { Phase, Atom, Pattern };

// A copy of one table's every element, as snapshot takes it and restore gives
// it back; its type is the table's own.
using Table_Copy = std::shared_ptr<void>;

// How a phase or pattern operation treats the table: one entry per phase, one
// slot per atom (the atoms of all phases in one sequence), a per-phase record
// whose parts own storage (moved by record assignment, so a moved entry holds
// copies of its own), one slot per pattern.
enum class Move_Kind { Per_Phase, Per_Atom, Phase_Record, Pattern_Slot };

struct Model_Table {
    std::string_view name;
    Table_Index index;
    Move_Kind kind;
    std::size_t entries;      // declared extent of the indexed dimension
    std::size_t others;       // elements per entry: product of the other extents
    std::size_t entry_bytes;  // storage of one entry as declared
    bool copied_with_pattern; // pattern tables: taken over by a pattern copy
    bool copied_with_phase;   // phase and atom tables: taken over by a phase copy
    bool cleared_by_reset;    // the reset of the run state gives it empty entries
    // Entries dst .. dst + count - 1 take what entries src .. src + count - 1
    // held (0-based), for every value of the other indices over their declared
    // extents, as if through a temporary (the ranges may overlap either way).
    void (*move)(std::size_t dst, std::size_t src, std::size_t count);
    // Every entry back to the empty (value-initialised) element.
    void (*clear)();
    // Test support: every element of entry e is given a value derived from
    // code and the element's other indices; holds(e, code) tells whether entry e
    // still holds exactly those values.
    void (*stamp)(std::size_t e, std::uint32_t code);
    bool (*holds)(std::size_t e, std::uint32_t code);
    // A copy of the whole table, and the table given back that copy.
    Table_Copy (*snapshot)();
    void (*restore)(const Table_Copy &copy);
    // Test support: the values of the fields stamp writes, every entry in turn, in one text
    // (numbers by their bytes, texts and vectors with their lengths): two images are equal
    // when those fields hold the same values.
    std::string (*image)();
};

// Per-phase and per-atom tables, in the order the phase operations move them.
std::span<const Model_Table> Phase_Tables();
// Per-pattern tables (the pattern index is the declared 80-pattern capacity),
// in the order the pattern operations move them; the point counts come last.
std::span<const Model_Table> Pattern_Tables();

// Copies of every registered table, in list order, and their return: a window
// keeps one to take back what an edit or a dialog changed.
struct Model_Snapshot {
    std::vector<Table_Copy> phase, pattern;
};
Model_Snapshot Snapshot_Tables();
void Restore_Tables(const Model_Snapshot &snapshot);

// Clears every registered table marked cleared_by_reset (the reset of the run
// state calls it with its phase blocks).
void Clear_Reset_Tables();

} // namespace lkrn_table_registry
