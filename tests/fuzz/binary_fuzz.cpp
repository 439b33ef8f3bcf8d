// The binary records on stream units: the cell, the atom list and the space group.
// Input: the first byte chooses the record, the rest is the file. A record that reads is
// written back no longer than it stood in the file, and what the library writes reads back
// and is written again byte for byte. (The first write need not repeat the input: a logical
// stored as any non-zero word reads as true and is written in the library's own form.)
//
// LATKERN_FUZZ_SEEDS=DIR makes the harness write one file of each record into DIR first,
// from the library's own writers (scripts/fuzz seeds the corpus with them).
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/fuzz/fuzz_support.h"

namespace cm = lkrn_crystal_metrics;
namespace at = lkrn_atoms;
namespace cs = lkrn_crystallographic_symmetry;
using namespace lkrn_runtime;
using lkrn_fuzz::slurp;

namespace {

constexpr int unit_in = 23, unit_out = 24;

bool open_stream(int unit, const std::string &file, bool write) {
    Open_Options o;
    o.form = Form::UnformattedStream;
    o.status = write ? Status::Replace : Status::Old;
    o.action = write ? Action::Write : Action::Read;
    return open_unit(unit, file, o) == 0;
}

// Reads record `kind` from `file`; when it reads, writes it to `out` and returns true.
bool read_write(unsigned kind, const std::string &file, const std::string &out) {
    if (!open_stream(unit_in, file, false))
        return false;
    bool ok = false;
    cm::Cell_Type cell;
    at::Atom_List_Type atoms;
    cs::Space_Group_Type sg;
    if (kind == 0)
        cm::read_bin_crystal_cell(cell, unit_in, ok);
    else if (kind == 1)
        at::Read_Bin_Atom_List(atoms, unit_in, ok);
    else
        cs::read_bin_spacegroup(sg, unit_in, ok);
    close_unit(unit_in);
    if (!ok)
        return false;
    if (kind == 1)
        // A negative count is read as it stands, over an empty list (the format's rule).
        lkrn_fuzz::check(atoms.Natoms <= static_cast<int>(atoms.Atom.size()) &&
                             (atoms.Natoms >= 0 || atoms.Atom.empty()),
                         "the atom count stays within the list");
    if (!open_stream(unit_out, out, true))
        return false;
    if (kind == 0)
        cm::write_bin_crystal_cell(cell, unit_out);
    else if (kind == 1)
        at::Write_Bin_Atom_List(atoms, unit_out);
    else
        cs::write_bin_spacegroup(sg, unit_out);
    close_unit(unit_out);
    return true;
}

void write_seeds(const char *dir) {
    auto seed = [&](unsigned kind, auto write) {
        std::string file = std::string(dir) + "/record" + std::to_string(kind);
        if (!open_stream(unit_out, file + ".bin", true))
            return;
        write();
        close_unit(unit_out);
        std::ofstream(file, std::ios::binary) << static_cast<char>(kind) << slurp(file + ".bin");
        std::remove((file + ".bin").c_str());
    };
    cm::Cell_Type cell;
    cm::set_crystal_cell({5.43f, 6.1f, 7.2f}, {90.0f, 101.5f, 90.0f}, cell);
    seed(0, [&] { cm::write_bin_crystal_cell(cell, unit_out); });
    at::Atom_List_Type atoms;
    at::Allocate_Atom_List(2, atoms);
    atoms.Atom[0].Label = "Fe1";
    atoms.Atom[1].Label = "O2";
    seed(1, [&] { at::Write_Bin_Atom_List(atoms, unit_out); });
    cs::Space_Group_Type sg;
    cs::Set_SpaceGroup("P 21/c", sg);
    seed(2, [&] { cs::write_bin_spacegroup(sg, unit_out); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (const char *dir = std::getenv("LATKERN_FUZZ_SEEDS"))
        write_seeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    const unsigned kind = data[0] % 3;
    const std::string in = lkrn_fuzz::scratch_file("record.bin");
    const std::string out1 = lkrn_fuzz::scratch_file("record1.bin");
    const std::string out2 = lkrn_fuzz::scratch_file("record2.bin");
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    if (!read_write(kind, in, out1))
        return 0;
    const std::string file = slurp(in), first = slurp(out1);
    lkrn_fuzz::check(first.size() <= file.size(), "a record is written back no longer than read");
    lkrn_fuzz::check(read_write(kind, out1, out2) && slurp(out2) == first,
                     "a binary record written reads and writes again the same");
    return 0;
}
