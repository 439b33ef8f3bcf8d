/*
 * Turns the run's viewer command into a VESTA input file. The command is cut at semicolons into
 * items, and the items are searched for a box, bonds and polyhedra before the file is opened, so
 * the writing is one pass from top to bottom. Run_Data is only read here. The structure itself is
 * not written but named for import, as the run's code with _gen.cif added.
 */
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace rt = lkrn_runtime;
using lkrn_text::adjust_left;
using lkrn_text::trim_right;

namespace {

constexpr std::size_t Item_Length = 30;

// The item's characters from 1-based column c to its end (30 characters at most).
std::string rest_of(const std::string &item, std::size_t c) {
    return c <= item.size() ? item.substr(c - 1) : std::string();
}

} // namespace

void Write_Optimiser_Vesta() {
    // Every item is kept, however many the line holds.
    std::vector<std::string> items;
    const std::string &cmd = Run_Data.Kst_Command;
    for (std::size_t from = 0;;) {
        const std::size_t semi = cmd.find(';', from);
        const std::string item =
            cmd.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        // A command without a semicolon gives one item, and an empty command one empty item that
        // matches no keyword. Text past an item's 30th character reaches neither the search below
        // nor the file.
        items.push_back(item.substr(0, std::min(item.size(), Item_Length)));
        if (semi == std::string::npos)
            break;
        from = semi + 1;
    }
    std::string box = " ";
    bool box_found = false;
    std::vector<std::string> bonds, polyhedra;
    int poly_flag = 0;
    for (const std::string &item : items) {
        const std::string up = lkrn_text::upper(item);
        // The search runs on the upper-case copy but the cut is made in the item, which keeps the
        // case of the symbols. The first BOX item wins. For "BOX 0 1", p is 0 and the rest starts
        // at column 4, just past the keyword.
        if (const std::size_t p = up.find("BOX"); !box_found && p != std::string::npos) {
            box = rest_of(item, p + 1 + 3);
            box_found = true;
        }
        // CONN is tried before POLY, so an item holding both words counts as a bond and sets no
        // polyhedron.
        if (const std::size_t p = up.find("CONN"); p != std::string::npos) {
            bonds.push_back(adjust_left(rest_of(item, p + 1 + 4)));
        } else if (const std::size_t q = up.find("POLY"); q != std::string::npos) {
            polyhedra.push_back(lkrn_text::fit(adjust_left(rest_of(item, q + 1 + 4)), 2));
            poly_flag = 1;
        }
    }

    const std::string code(trim_right(Run_Data.File_Code));
    const std::string file = code + ".vesta";
    const int u = rt::free_unit();
    // Having no free unit counts as an open error, so open_unit is not called with a negative
    // unit.
    const int st =
        u < 0
            ? rt::IOSTAT_OPEN
            : rt::open_unit(u, file, {.status = rt::Status::Replace, .action = rt::Action::Write});
    if (st != 0) {
        rt::write_record(Console, " => Error opening the file " + file + ": " +
                                      rt::iostat_message(rt::IOSTAT_OPEN));
        // The run's end names the file and fails.
        rt::note_write_failure(file, st);
        return;
    }
    auto put = [u](std::string_view s) { rt::write_record(u, s); };
    put("#VESTA_FORMAT_VERSION 3.1.9");
    put(" ");
    put(" ");
    put("CRYSTAL");
    put("TITLE");
    const std::string &title = Run_Data.Cif_Title;
    put("  " + std::string(trim_right(title.size() > 4 ? title.substr(4) : std::string())));
    put(" ");
    put("IMPORT_STRUCTURE");
    put(code + "_gen.cif");
    put(" ");
    put(" ");
    put("BOUND");
    if (lkrn_text::trim(box).empty())
        put("    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
    else
        put(trim_right(box));
    put("  0   0   0   0  0");
    put("SBOND");
    for (std::size_t n = 0; n < bonds.size(); ++n) {
        const std::string &b = bonds[n];
        // The polyhedron flag of a bond depends on its first word: with the items "CONN Ni O 0
        // 2.2" and "POLY Ni", f becomes 1. Both symbols go through the same two-character fit,
        // without which "O" could differ from its fitted form. Case counts in the comparison.
        const std::string first = lkrn_text::fit(b.substr(0, b.find(' ')), 2);
        int f = 0;
        for (const std::string &p : polyhedra)
            if (p == first)
                f = 1;
        put(rt::write_fmt("(i3,a,5i3)", {static_cast<int>(n + 1), "  " + std::string(trim_right(b)),
                                         0, 1, f, 0, 1}));
    }
    put("  0 0 0 0");
    put(" ");
    put("STYLE");
    put("MODEL   2  1  0");
    put("SURFS   0  1  1");
    put("SECTS  96  0");
    put(rt::write_fmt("(a,i1)", {"POLYS  ", poly_flag}));
    rt::close_unit(u);
}

} // namespace lkrn_quellmark
