// GFIX and GVARY on non-atomic parameters (scale, cell, profile, background ...),
// the crystal-system ties of the cell, the copy-back and the listing; and the
// clearing of every record's codes.
#include "library/refcodes/refcodes.h"

#include <algorithm>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace {

namespace su = lkrn_string_utilities;

// Switches list parameters in and out of a refinement by keeping each one's code and multiplier in
// step with the shared Refinable_Vector, where a code is a 1-based entry number and 0 means not
// refined. Text runs from Read_NonAtom_Codes through Cut_NonAtom_Line and Read_NonAtom_Piece to
// Set_NonAtom_Code, which adds entries or calls Remove_NonAtom_Code. With the codes in place,
// NonAtom_Params_From_Vector carries numbers back to the list and Write_NonAtom_Params prints
// them. Failures show in the shared Codes_Error_Flag; the setting and reading functions reset it
// on entry, so it must be tested before the next call. Init_Refinement_Codes zeroes codes in the
// records but leaves the vector alone.
int list_count(const NonAtom_Param_List_Type &l) {
    return std::clamp(l.count, 0, static_cast<int>(l.param.size()));
}

// Selection by group and by exact name both go through this lower-cased form, so the case used in
// the list does not matter there.
std::string lower_name(const NonAtom_Param_Type &p) {
    return su::l_case(detail::cut_trim(p.name, 20));
}

// Turns a suffix into the text searched for inside names: 7 gives "07" and 12 gives "12". No
// suffix gives two blanks, which selected() reads as no restriction, while a number outside 0 to
// 99 gives "**", which is not that wildcard.
std::string two_digits(std::optional<int> suffix) {
    if (!suffix)
        return "  ";
    const int n = *suffix;
    if (n < 0 || n > 99)
        return "**";
    return (n < 10 ? "0" : "") + lkrn_runtime::int_text(n);
}

bool starts(const std::string &s, std::string_view p) {
    return s.rfind(p, 0) == 0;
}

// Tells whether a lower-case name belongs to group key, 1 to 8. The numbers follow the order of
// the groups table in Read_NonAtom_Codes, so both must change together. Key 0, a single named
// parameter, is handled by the callers and gives false here.
bool selected(int key, bool gfix, const std::string &name, const std::string &nn) {
    switch (key) {
    case 1:
        return starts(name, "bkg");
    case 2:
        // Only the cell group looks at the suffix: with nn "02" a name must hold both "cell" and
        // "02", and with two blanks "cell" is enough.
        return name.find("cell") != std::string::npos &&
               (nn == "  " || name.find(nn) != std::string::npos);
    case 3:
        return name == "up" || name == "vp" || name == "wp";
    case 4:
        return starts(name, "siz") || starts(name, "gsiz");
    case 5:
        return starts(name, "str") || starts(name, "lstr");
    case 6:
        // Names starting with "bcext" are taken when fixing but not when varying, so a group GVARY
        // never frees them while a group GFIX still releases them.
        return starts(name, "ext") || (gfix && starts(name, "bcext"));
    case 7:
        return starts(name, "sc");
    case 8:
        return true;
    default:
        return false;
    }
}

// Limits, step and condition as read from one directive, handed unchanged to each vector entry
// that the directive creates.
struct Bounds {
    float low, high, step;
    int condition;
};

// A new vector entry for parameter i (1-based); false when the vector is full.
bool add_entry(NonAtom_Param_List_Type &list, int i, const Bounds &b) {
    NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i - 1)];
    // The present value goes into the vector along with the name and the limits, so a caller that
    // forces a value by symmetry must do so before this call. The parameter's own position i is
    // stored as well.
    const int n = detail::append_entry(p.value, detail::cut_trim(p.name, 20), b.low, b.high, b.step,
                                       b.condition, i);
    if (n == 0)
        return false;
    // The code is set only after the append succeeded, so a full vector leaves the parameter
    // uncoded.
    p.code = n;
    p.multiplier = 1.0f;
    return true;
}

// GVARY cell with a crystal system: the six cell parameters follow the system.
// Parameters that already hold a code are left alone, and b (and c) are tied to
// the code a holds, so a second call adds nothing.
void cell_rules(NonAtom_Param_List_Type &list, std::string_view system, const std::string &nn,
                const Bounds &b) {
    const int n = list_count(list);
    int i0 = 0;
    // Stops at the first cell name that fits the suffix; that one is taken as a, and the five
    // after it as b, c, alpha, beta and gamma by position, whatever their names.
    for (int i = 1; i <= n && i0 == 0; ++i)
        if (selected(2, false, lower_name(list.param[static_cast<std::size_t>(i - 1)]), nn))
            i0 = i;
    // All six must lie inside the list: with a at position 3 the last angle is at 8, so a list of
    // 7 is refused. Nothing has been changed at this point.
    if (i0 == 0 || i0 + 5 > n) {
        detail::set_error(
            i0 == 0 ? "No cell parameter in the non-atomic list"
                    : "Fewer than five parameters after the cell parameter " +
                          detail::cut_trim(list.param[static_cast<std::size_t>(i0 - 1)].name, 20));
        return;
    }
    auto par = [&](int k) -> NonAtom_Param_Type & { // 0 a ... 5 gamma
        return list.param[static_cast<std::size_t>(i0 - 1 + k)];
    };
    // The system text is split at its first blank: "Monoclinic b" gives the system "Monoclinic"
    // and the axis "b". The system is compared with its capital letter, and a text that matches no
    // branch changes nothing and sets no error.
    const std::string sys_text(system);
    const auto blank = sys_text.find(' ');
    const std::string sys = detail::cut_trim(sys_text.substr(0, blank), 15);
    const std::string axis =
        blank == std::string::npos ? "" : detail::cut_trim(sys_text.substr(blank + 1), 5);
    // Adds an entry only for a parameter without a code, and stops adding once an error is
    // flagged, so a vector that fills up halfway is not tried again for the remaining parameters.
    auto fresh = [&](int k) {
        if (par(k).code == 0 && !Codes_Error_Flag)
            add_entry(list, i0 + k, b);
    };
    // Shares a's entry instead of making a new one. If a got no entry its code is still 0 and
    // nothing is tied. The multiplier of 1 makes the tied length copy a's value and shift exactly.
    auto tie = [&](int k) {
        if (par(k).code == 0 && par(0).code != 0) {
            par(k).code = par(0).code;
            par(k).multiplier = 1.0f;
        }
    };
    auto angles = [&](float al, float be, float ga) {
        par(3).value = al;
        par(4).value = be;
        par(5).value = ga;
    };
    if (sys == "Triclinic") {
        for (int k = 0; k < 6; ++k)
            fresh(k);
    } else if (sys == "Monoclinic") {
        // The free angle is the one at the named axis: b frees beta, c gamma and a alpha, with the
        // other two set to 90. Without a recognised axis extra stays -1, so only the three lengths
        // are varied and the angles keep their values.
        int extra = -1;
        if (axis.find('b') != std::string::npos) {
            par(3).value = par(5).value = 90.0f;
            extra = 4;
        } else if (axis.find('c') != std::string::npos) {
            par(3).value = par(4).value = 90.0f;
            extra = 5;
        } else if (axis.find('a') != std::string::npos) {
            par(4).value = par(5).value = 90.0f;
            extra = 3;
        }
        for (int k = 0; k < 3; ++k)
            fresh(k);
        if (extra >= 0)
            fresh(extra);
    } else if (sys == "Orthorhombic") {
        angles(90.0f, 90.0f, 90.0f);
        for (int k = 0; k < 3; ++k)
            fresh(k);
    } else if (sys == "Tetragonal" || sys == "Trigonal" || sys == "Hexagonal") {
        // Lengths and angles are made to agree with the system before any code is given. With ten
        // entries in the vector and no codes on the cell yet, a receives code 11, b shares 11 and
        // c receives 12.
        par(1).value = par(0).value;
        if (sys == "Tetragonal")
            angles(90.0f, 90.0f, 90.0f);
        else
            angles(90.0f, 90.0f, 120.0f);
        fresh(0);
        tie(1);
        fresh(2);
    } else if (sys == "Cubic") {
        // One entry serves all three lengths, so a's value overwrites b and c first, even where
        // they already hold codes.
        par(1).value = par(0).value;
        par(2).value = par(0).value;
        angles(90.0f, 90.0f, 90.0f);
        fresh(0);
        tie(1);
        tie(2);
    }
}

} // namespace

// Takes one entry out of the refinement for every parameter that shares it, then closes the gap in
// the numbering. Removing 3 from codes 2, 3, 3, 5 leaves 2, 0, 0, 4.
void Remove_NonAtom_Code(int code, NonAtom_Param_List_Type &list) {
    bool found = false;
    const int n = list_count(list);
    for (int i = 0; i < n; ++i) {
        NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i)];
        if (p.code == code) {
            p.code = 0;
            p.multiplier = 0.0f;
            found = true;
        }
    }
    // Renumbering is a separate pass after the clearing. In a single pass, a code 4 lowered to 3
    // would look like the one being removed if it were tested again.
    for (int i = 0; i < n; ++i) {
        NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i)];
        if (p.code > code)
            --p.code;
    }
    // The vector loses its entry only if some parameter in this list held the code.
    if (found)
        Remove_Refinable_Param(code);
}

// Applies one GFIX or GVARY to the list. Key 0 means the parameter with exactly this name,
// ignoring case, and 1 to 8 mean a group. Keys of 9 or more are an error, whereas a negative key
// or an unknown mode returns quietly without changes.
void Set_NonAtom_Code(int key, std::string_view mode, std::string_view name, float low, float high,
                      float step, int condition, NonAtom_Param_List_Type &list,
                      std::optional<std::string_view> system, std::optional<int> suffix) {
    Reset_Codes_Error();
    const std::string nm = detail::cut_trim(name, 20);
    // The name is required even for a group key, where it plays no part in the selection; callers
    // must therefore pass some non-blank word.
    if (lkrn_text::trim(nm).empty()) {
        detail::set_error("No name for a parameter to be refined");
        return;
    }
    if (key >= 9) {
        detail::set_error("Incompatible information for this Non-atomic parameter " +
                          std::string(lkrn_text::trim(nm)));
        return;
    }
    if (key < 0)
        return;
    const std::string nn = two_digits(suffix);
    const std::string md(lkrn_text::trim(mode));
    const std::string want = su::l_case(lkrn_text::trim(nm));
    const int n = list_count(list);
    const Bounds b{low, high, step, condition};
    // The mode is compared in lower case and in its four-letter form, so "gvary" has to be
    // shortened to "gvar" before the call.
    if (md == "gfix") {
        for (int i = 0; i < n; ++i) {
            NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i)];
            const std::string ln = lower_name(p);
            if (key == 0) {
                if (ln != want)
                    continue;
                // The code is passed by value, which matters because the call zeroes p.code while
                // it still compares the other parameters with it.
                if (p.code != 0)
                    Remove_NonAtom_Code(p.code, list);
                return;
            }
            // Each removal renumbers the codes further down, so p.code is read afresh at every
            // step. With codes 1, 2, 3 all selected, the first removal leaves 0, 1, 2 and the next
            // one removes 1.
            if (selected(key, true, ln, nn) && p.code != 0)
                Remove_NonAtom_Code(p.code, list);
        }
    } else if (md == "gvar") {
        // Only a varied cell group with a given system follows the symmetry rules. Without a
        // system the loop below gives each matching cell parameter an independent entry.
        if (key == 2 && system) {
            cell_rules(list, *system, nn, b);
            return;
        }
        for (int i = 0; i < n && !Codes_Error_Flag; ++i) {
            NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i)];
            const std::string ln = lower_name(p);
            if (key == 0) {
                // A parameter that already has a code is passed over, so repeating a GVARY adds no
                // second entry. If two parameters share a name, a repeat reaches the second one.
                if (ln == want && p.code == 0) {
                    add_entry(list, i + 1, b);
                    return;
                }
                continue;
            }
            if (selected(key, false, ln, nn) && p.code == 0)
                add_entry(list, i + 1, b);
        }
    }
}

// Cuts a directive into pieces, each starting at a name from NonAtom_Name_Table, with any text
// before the first found name as a piece of its own. A line holding none of the names becomes a
// single piece.
void Cut_NonAtom_Line(std::string_view line, int &n, std::span<std::string> pieces) {
    n = 0;
    for (std::string &p : pieces)
        p.assign(132, ' ');
    // The search runs on an upper-cased copy limited to 150 characters, while the pieces are cut
    // from the line itself and so keep their case.
    const std::string buf = lkrn_text::fit(su::u_case(line), 150);
    constexpr std::size_t count = NonAtom_Name_Table.size();
    std::array<int, count> pos{};
    bool any = false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string key = lkrn_text::fit(su::u_case(NonAtom_Name_Table[k]), 10);
        const auto p = buf.find(key);
        // Positions are 1-based so that 0 can stand for a name that does not occur. Only the first
        // occurrence of a name counts.
        pos[k] = p == std::string::npos ? 0 : static_cast<int>(p) + 1;
        any = any || pos[k] > 0;
    }
    bool over = false;
    // Running out of room only raises a mark here; the error is set once at the end, after which
    // no partial result is left.
    auto put = [&](std::string_view s) {
        if (n >= static_cast<int>(pieces.size())) {
            over = true;
            return;
        }
        pieces[static_cast<std::size_t>(n++)] = lkrn_text::fit(lkrn_text::trim_left(s), 132);
    };
    auto slice = [&](int from, int to) -> std::string_view { // 1-based; to = 0: to the end
        const auto a = static_cast<std::size_t>(from - 1);
        if (a >= line.size())
            return {};
        const std::size_t e = to == 0 ? line.size() : std::min<std::size_t>(to, line.size());
        return e > a ? line.substr(a, e - a) : std::string_view();
    };
    if (!any) {
        put(line);
    } else {
        // Sorting puts the absent names, with position 0, ahead of the found ones, and order holds
        // 1-based indices. Names found at 5 and 12 give 0 ... 0, 5, 12, hence pieces from columns
        // 1 to 4, 5 to 11, and 12 to the end.
        std::array<int, count> order{};
        lkrn_math_general::sort_i(pos, static_cast<int>(count), order);
        std::array<int, count> p{};
        for (std::size_t j = 0; j < count; ++j)
            p[j] = pos[static_cast<std::size_t>(order[j] - 1)];
        for (std::size_t j = 0; j < count; ++j) {
            if (p[j] > 0)
                put(slice(p[j], j + 1 < count ? p[j + 1] - 1 : 0));
            else if (j + 1 < count && p[j + 1] >= 2)
                put(slice(1, p[j + 1] - 1));
        }
    }
    // Too many pieces rejects the whole line: the count returns to 0 and all pieces are blanked,
    // so a caller cannot act on the first few.
    if (over) {
        detail::set_error("More than " + lkrn_runtime::int_text(pieces.size()) +
                          " pieces in: " + std::string(lkrn_text::trim(line)));
        n = 0;
        for (std::string &q : pieces)
            q.assign(132, ' ');
    }
}

// Hands one piece to parse_directive with two handlers: one applies the numbers to word itself,
// the other applies them to a label found in the piece.
void Read_NonAtom_Piece(int key, std::string_view mode, std::string_view piece,
                        std::string_view word, NonAtom_Param_List_Type &list,
                        std::optional<std::string_view> system, std::optional<int> suffix) {
    Reset_Codes_Error();
    const std::string ptrim(lkrn_text::trim(piece));
    const std::string nn = two_digits(suffix);
    const int n = list_count(list);
    detail::parse_directive(
        piece, "the piece", "Maximum of 4 numbers in " + detail::cut_trim(word, 20),
        [&](const detail::Directive_Values &v) {
            Set_NonAtom_Code(key, mode, word, v.low, v.high, v.step, v.cond, list, system, suffix);
        },
        [&](const std::string &w, const detail::Directive_Values &v) {
            std::string label = su::u_case(w);
            // A label without the suffix digits gets them added: with suffix 3, SCALE becomes
            // SCALE_03, while SCALE_03 stays as it is.
            if (suffix && label.find(nn) == std::string::npos)
                label = detail::cut_trim(label + "_" + nn, 20);
            int target = 0;
            // The label need only occur somewhere inside a name, and the first such parameter
            // wins, so a short label can match more names than intended. The full name found is
            // what goes on to Set_NonAtom_Code.
            for (int i = 1; i <= n && target == 0; ++i)
                if (su::u_case(
                        detail::cut_trim(list.param[static_cast<std::size_t>(i - 1)].name, 20))
                        .find(label) != std::string::npos)
                    target = i;
            if (target == 0) {
                detail::set_error(" NonAtomic label not found for " + ptrim);
                return false;
            }
            Set_NonAtom_Code(key, mode, list.param[static_cast<std::size_t>(target - 1)].name,
                             v.low, v.high, v.step, v.cond, list, system, suffix);
            return !Codes_Error_Flag;
        });
}

// Carries out the GFIX and GVARY lines between first and last, 1-based and inclusive. The range is
// clipped to the stored lines, and other keywords are skipped. Changes are made as the lines are
// read, so an error leaves the earlier directives in force.
void Read_NonAtom_Codes(const File_List_Type &lines, int first, int last,
                        NonAtom_Param_List_Type &list, std::optional<std::string_view> system,
                        std::optional<int> suffix) {
    Reset_Codes_Error();
    const int lo = std::max(first, 1);
    const int hi = std::min({last, lines.nlines, static_cast<int>(lines.line.size())});
    // The position in this table plus one is the group key used by selected(): "bkg" gives 1,
    // "uvw" 3 and "all" 8.
    static constexpr std::array<std::string_view, 8> groups = {
        "bkg", "cell", "uvw", "asize", "astrain", "extinct", "scalefs", "all"};
    for (int i = lo; i <= hi; ++i) {
        std::string line =
            detail::first132(lkrn_text::trim_left(lines.line[static_cast<std::size_t>(i - 1)]));
        if (lkrn_text::trim(line).empty() || line[0] == '!')
            continue;
        if (const auto bang = line.find('!'); bang != std::string::npos)
            line = line.substr(0, bang);
        // Five characters are compared, so "gfix" needs a blank after it, which the padding
        // supplies when the word stands alone.
        const std::string key = su::l_case(lkrn_text::fit(line, 5));
        std::string mode;
        if (key == "gfix ")
            mode = "gfix";
        else if (key == "gvary")
            mode = "gvar";
        else
            continue;
        su::cutst(line);
        std::array<std::string, 5> pieces;
        int np = 0;
        Cut_NonAtom_Line(line, np, pieces);
        if (Codes_Error_Flag)
            return;
        for (int p = 0; p < np; ++p) {
            std::string piece = pieces[static_cast<std::size_t>(p)];
            const std::string word = su::l_case(detail::cut_trim(piece, 20));
            int gk = 0;
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (word == groups[g])
                    gk = static_cast<int>(g) + 1;
            // The group word is taken off the piece so that it is not read as a label. It still
            // travels on as word, which keeps the name passed to Set_NonAtom_Code from being
            // blank.
            if (gk != 0)
                su::cutst(piece);
            Read_NonAtom_Piece(gk, mode, piece, word, list, mode == "gvar" ? system : std::nullopt,
                               suffix);
            // This test must come after each piece, because Read_NonAtom_Piece resets the error on
            // entry and the next piece would wipe out a failure.
            if (Codes_Error_Flag)
                return;
        }
    }
}

// Copies refined results back to the parameters that hold a code. Mode letter v replaces the
// value, s adds the shift, and any other letter updates only the sigma. Parameters tied to one
// entry all receive the same numbers, each scaled by its own multiplier.
void NonAtom_Params_From_Vector(NonAtom_Param_List_Type &list,
                                std::optional<std::string_view> mode) {
    Reset_Codes_Error();
    const char mc = detail::mode_letter(mode);
    const Refinable_Vector_Type &v = Refinable_Vector;
    // The shortest of the arrays sets the limit, so a code that passes the check below can index
    // value, sigma and shift alike.
    const int top = std::min({v.param_count, static_cast<int>(v.value.size()),
                              static_cast<int>(v.sigma.size()), static_cast<int>(v.shift.size())});
    for (int i = 0; i < list_count(list); ++i) {
        NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i)];
        if (p.code == 0)
            continue;
        // A code outside the vector stops the copy at once; parameters earlier in the list have
        // been updated by then.
        if (p.code < 0 || p.code > top) {
            detail::set_error("Number of Refinable parameters is wrong");
            return;
        }
        const auto k = static_cast<std::size_t>(p.code - 1);
        if (mc == 'v' || mc == 'V')
            p.value = v.value[k] * p.multiplier;
        else if (mc == 's' || mc == 'S')
            p.value += v.shift[k] * p.multiplier;
        p.sigma = p.multiplier * v.sigma[k];
    }
}

// Lists the parameters that hold a valid code, on unit 6 unless another is given. An empty vector
// prints nothing, not even the heading.
void Write_NonAtom_Params(const NonAtom_Param_List_Type &list, std::optional<int> unit) {
    const Refinable_Vector_Type &v = Refinable_Vector;
    if (v.param_count < 1)
        return;
    const int lun = unit.value_or(6);
    using lkrn_runtime::write_unit;
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,i5)", {" => Non-atomic refinable Parameters: ", list.count});
    write_unit(lun, "(a)", {" "});
    write_unit(lun, "(a,a)",
               {"    Name      N.Param   Code-Name       Value        L.Bound       ",
                "U.Bound         Step    Condition   Multiplier   Order in Model"});
    write_unit(lun, "(a,a)", {" " + std::string(66, '='), std::string(59, '=')});
    const int np = std::min(v.param_count, static_cast<int>(v.value.size()));
    for (int i = 0; i < list_count(list); ++i) {
        const NonAtom_Param_Type &p = list.param[static_cast<std::size_t>(i)];
        // Unlike the copy-back, a code beyond the vector is skipped here without an error.
        if (p.code < 1 || p.code > np)
            continue;
        const auto k = static_cast<std::size_t>(p.code - 1);
        // The four f8.4 fields are the value, lower bound, upper bound and step, so limits holds
        // its numbers in that order, matching the heading.
        write_unit(lun, "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)",
                   {detail::cut_trim(p.name, 20), p.code, v.name[k], v.value[k], v.limits[k][0],
                    v.limits[k][1], v.limits[k][2], v.condition[k], p.multiplier, v.owner[k]});
    }
}

// ------------------------------------------------------ clearing of codes

void Init_Refinement_Codes(Atom_List_Type *atoms, Matom_List_Type *matoms, Magdom_Type *domains,
                           Molecular_Crystal_Type *crystal, Molecule_Type *molecule,
                           NonAtom_Param_List_Type *nonatoms) {
    // Shared by the plain atom list and the free atoms of a crystal. Codes and multipliers are
    // zeroed together, and the parameter values themselves stay.
    auto clear_atom = [](lkrn_atoms::Atom_Type &a) {
        a.X_Code = {0, 0, 0};
        a.X_Multiplier = {0.0f, 0.0f, 0.0f};
        a.Occ_Code = 0;
        a.Occ_Multiplier = 0.0f;
        a.Biso_Code = 0;
        a.Biso_Multiplier = 0.0f;
        a.U_Code.fill(0);
        a.U_Multiplier.fill(0.0f);
    };
    auto clear_molecule = [](Molecule_Type &m) {
        m.Centre_Code = {0, 0, 0};
        m.Centre_Mult = {0.0f, 0.0f, 0.0f};
        m.Orientation_Code = {0, 0, 0};
        m.Orientation_Mult = {0.0f, 0.0f, 0.0f};
        m.T_Code.fill(0);
        m.T_Mult.fill(0.0f);
        m.L_Code.fill(0);
        m.L_Mult.fill(0.0f);
        m.S_Code = {};
        m.S_Mult = {};
        // The codes of the molecule as a whole are already cleared by now; only the per-atom
        // arrays depend on there being atoms.
        if (m.N_Atoms <= 0)
            return;
        // Arrays that were never allocated are empty and stay so.
        for (auto &c : m.Atom_Coord_Code)
            c = {0, 0, 0};
        for (auto &c : m.Atom_Coord_Mult)
            c = {0.0f, 0.0f, 0.0f};
        std::fill(m.Atom_Biso_Code.begin(), m.Atom_Biso_Code.end(), 0);
        std::fill(m.Atom_Biso_Mult.begin(), m.Atom_Biso_Mult.end(), 0.0f);
        std::fill(m.Atom_Occ_Code.begin(), m.Atom_Occ_Code.end(), 0);
        std::fill(m.Atom_Occ_Mult.begin(), m.Atom_Occ_Mult.end(), 0.0f);
    };
    // Each record is optional: a null pointer skips its block, so a caller can clear just the
    // kinds it uses. Counts are limited to the size of the storage, and a zero or negative count
    // clears nothing.
    if (atoms) {
        const int n = std::min(atoms->Natoms, static_cast<int>(atoms->Atom.size()));
        for (int i = 0; i < n; ++i)
            clear_atom(atoms->Atom[static_cast<std::size_t>(i)]);
    }
    if (matoms) {
        const int n = std::min(matoms->Natoms, static_cast<int>(matoms->Atom.size()));
        for (int i = 0; i < n; ++i) {
            lkrn_atoms::Matom_Type &a = matoms->Atom[static_cast<std::size_t>(i)];
            a.Sk_Real_Code = {};
            a.Sk_Real_Multiplier = {};
            a.Sk_Imag_Code = {};
            a.Sk_Imag_Multiplier = {};
            a.Mag_Phase_Code = {};
            a.Mag_Phase_Multiplier = {};
            a.Basis_Coef_Code = {};
            a.Basis_Coef_Multiplier = {};
        }
    }
    if (domains) {
        // The count is capped at 24 domains before it is used as an index.
        const int n = std::min(domains->domain_count, 24);
        for (int d = 0; d < n; ++d) {
            domains->population_code[static_cast<std::size_t>(d)] = {0, 0};
            domains->population_mult[static_cast<std::size_t>(d)] = {0.0f, 0.0f};
        }
    }
    // A crystal holds free atoms and molecules side by side, and either part may be empty without
    // affecting the other.
    if (crystal) {
        if (crystal->n_free > 0 && !crystal->atm.empty()) {
            const int n = std::min(crystal->n_free, static_cast<int>(crystal->atm.size()));
            for (int i = 0; i < n; ++i)
                clear_atom(crystal->atm[static_cast<std::size_t>(i)]);
        }
        if (crystal->n_mol > 0 && !crystal->mol.empty()) {
            const int n = std::min(crystal->n_mol, static_cast<int>(crystal->mol.size()));
            for (int m = 0; m < n; ++m)
                clear_molecule(crystal->mol[static_cast<std::size_t>(m)]);
        }
    }
    if (molecule)
        clear_molecule(*molecule);
    // The vector keeps its entries and param_count here, so clearing the list is not the same as
    // calling Remove_NonAtom_Code for each code, which also removes the entry.
    if (nonatoms) {
        const int n = std::min(nonatoms->count, static_cast<int>(nonatoms->param.size()));
        for (int i = 0; i < n; ++i) {
            nonatoms->param[static_cast<std::size_t>(i)].code = 0;
            nonatoms->param[static_cast<std::size_t>(i)].multiplier = 0.0f;
        }
    }
}

} // namespace lkrn_refcodes
