/*
 * Runs a menu dialogue that finds a magnetic group by number, symbol or label and has its report
 * written, or lists whole families of groups. The database is loaded and the report unit opened
 * before the loop starts, because every option reads the one and the group reports write to the
 * other. The selection dialogues return an entry number counted from 1, with 0 for no selection,
 * and the main loop hands it on to the report step. That step writes to the screen and to the
 * report unit, then may repeat both in a setting the user types. An empty answer leaves a
 * dialogue, and the end of the input counts as one, so the program also stops when its input runs
 * out.
 */
#include "tools/tervolin/tervolin.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <string>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/tervolin/magnetic_database.h"

namespace lkrn_tervolin {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace db = lkrn_magnetic_database;
namespace su = lkrn_string_utilities;

namespace {

// Unit numbers of the runtime. The report writer has its own constant for the screen, also 6, and
// the two must agree for the dialogue and the report to share one output.
constexpr int Console = 6;
constexpr int Keyboard = 5;
constexpr int Report = 33;

void put(std::string_view s) {
    rt::write_record(Console, s);
}
void prompt(std::string_view s) {
    rt::write_no_advance(Console, s);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
// Also cuts: a text longer than n loses its end.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// One answer, cut to the length of the item that receives it; the end of the input is an
// empty answer, so that every dialogue ends.
std::string answer(std::size_t n) {
    std::string line;
    if (rt::read_record(Keyboard, line) != 0)
        line.clear();
    // The cut comes before the trimming, and leading blanks count towards n: with n = 4 the line
    // "10000" becomes "1000".
    if (line.size() > n)
        line.resize(n);
    return trimmed(line);
}

// "cls": the terminal's clear sequence, nothing when the output is no terminal.
void clear_screen() {
    if (::isatty(STDOUT_FILENO))
        prompt("\033[H\033[2J");
}

// "pause ": wait for one line.
void pause() {
    put("Press any key to continue . . .");
    answer(1);
}

// True when the line could be read as an integer. The callers drop n or set it anew when this
// returns false.
bool read_integer(const std::string &line, int &n) {
    return rt::read_list(line, {n}) == 0;
}

// Built from the numbers, not from the stored label. The fixed-width fields leave blanks, as in "
// 45.237" for 45 and 237, and these have to go before the label can equal a typed "45.237".
std::string bns_label(const db::Magnetic_Group &G) {
    return su::pack_string(rt::write_fmt("(i3,a,i3)", {G.Bns_Number[0], ".", G.Bns_Number[1]}));
}
std::string og_label(const db::Magnetic_Group &G) {
    return su::pack_string(rt::write_fmt(
        "(i3,a,i3,a,i4)", {G.Og_Number[0], ".", G.Og_Number[1], ".", G.Og_Number[2]}));
}

// Meant for type-4 groups; both callers test the type first. The text is cut to length before its
// trailing blanks are removed.
std::string og_bns_transformation(const db::Magnetic_Group &G, std::size_t length) {
    const lkrn_vec3::Vec3 o{static_cast<float>(G.Bns_Og_Origin[0]) / G.Bns_Og_Denom,
                            static_cast<float>(G.Bns_Og_Origin[1]) / G.Bns_Og_Denom,
                            static_cast<float>(G.Bns_Og_Origin[2]) / G.Bns_Og_Denom};
    return trimmed(cs::get_trasfm_symbol(db::detail::og_bns_rows(G), o).substr(0, length));
}

void banner() {
    for (std::string_view s : {
             " --------------------------------------------",
             " ----  MAGNETIC SPACE GROUPS INFORMATION ----",
             " --------------------------------------------",
             "  Program to get information about magnetic groups ",
             "  The program uses following database:  ",
             "  Magnetic Space Groups",
             "  Harold T. Stokes and Branton J. Campbell",
             "  Brigham Young University, Provo, Utah, USA",
             "  June 2010",
             "  These data are based on data from:",
             "  Daniel B. Litvin, Magnetic space-group types,",
             "  Acta Cryst. A57 (2001) 729-730, www.iucr.org",
             "  C. J. Bradley and A. P. Cracknell, The Mathematical Theory",
             "  of Symmetry in Solids (Clarendon Press, Oxford, 1972)",
             " ",
             "  Tervolin: Latkern diffraction suite developers, November 2012",
             " ",
         })
        put(s);
}

void menu() {
    for (std::string_view s : {
             " ",
             "     Main Menu ",
             " ======================",
             " ",
             " ",
             " [0] Exit",
             " ",
             " [1] Get Full Information from the Litvin final number",
             " [2] Get Full Information from the OG symbol",
             " [3] Get Full Information from the OG full number label",
             " [4] Get Full Information from the BNS symbol",
             " [5] Get Full Information from the BNS full number label",
             " [6] List of Shubnikov groups from the family of a Space Group (OG)",
             " [7] List of Shubnikov groups from the family of a Space Group (BNS)",
             " [8] List of OG-BNS transformations for Type 4 groups",
             " ",
         })
        put(s);
    // The line stays open, so the answer is typed right after the prompt.
    prompt(" OPTION: ");
}

const std::vector<db::Magnetic_Group> &groups() {
    return db::Magnetic_Database.Groups;
}

// Option 1: the Litvin number, searched over every entry (the entry number lies far from
// it for some groups).
int select_litvin() {
    for (;;) {
        put("");
        prompt(" => Enter the number of the Shubnikov group (Litvin last number): ");
        const std::string line = answer(14);
        int n = 0;
        // An empty or unreadable answer gives up with 0, while a number outside the range below
        // asks again.
        if (line.empty() || !read_integer(line, n))
            return 0;
        if (n < 1 || n > db::Num_Groups) {
            put(" => The number of the Shubnikov group should be between 1 and 1651!");
            continue;
        }
        // Returns the entry number g, not n: the entries stand in BNS order, so the two can
        // differ.
        for (int g = 1; g <= db::Num_Groups; ++g)
            if (groups()[g - 1].Og_Number[2] == n)
                return g;
        put(rt::write_fmt("(a,i4,a,2i5)", {" => The Shubnikov group number n_OG=", n,
                                           "    is outside the range: ", 1, db::Num_Groups}));
    }
}

// Options 2 to 5: an exact, case-sensitive match; only trailing blanks are ignored.
int select_by_text(int option) {
    struct Dialogue {
        const char *prompt;
        const char *before;
        const char *after;
    };
    // Indexed by option - 2. The order has to match the choice of key below: OG symbol, OG label,
    // BNS symbol, BNS label.
    static const std::array<Dialogue, 4> d{{
        {" => Enter the symbol of the Shubnikov group (OG setting): ", " => The OG symbol: ",
         " is illegal! "},
        {" => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
         " => The Litvin (OG) number: ", " is not correct! "},
        {" => Enter the symbol of the Shubnikov group (BNS setting): ", " => The BNS symbol: ",
         " is illegal! "},
        {" => Enter the full label number of the group (BNS setting, eg: 45.237): ",
         " => The BNS number: ", " is not correct! "},
    }};
    const Dialogue &D = d[option - 2];
    for (;;) {
        put("");
        prompt(D.prompt);
        const std::string line = answer(14);
        if (line.empty())
            return 0;
        for (int g = 1; g <= db::Num_Groups; ++g) {
            const db::Magnetic_Group &G = groups()[g - 1];
            const std::string key = option == 2   ? G.Og_Symbol
                                    : option == 3 ? og_label(G)
                                    : option == 4 ? G.Bns_Symbol
                                                  : bns_label(G);
            // The first entry that matches wins. The answer is cut to 14 characters, which holds a
            // whole symbol, and also the longest OG label of 3 + 1 + 3 + 1 + 4 = 12.
            if (trimmed(key) == line)
                return g;
        }
        put(std::string(D.before) + line + D.after);
    }
}

void family_listing(bool og) {
    for (;;) {
        put("");
        prompt(" => Enter the symbol (or the number) of the crystallographic space group (eg: "
               "P2_12_12_1,P6_3/mmc,...): ");
        const std::string line = answer(14);
        if (line.empty())
            return;
        int family = 0;
        // Text that is no number is looked up among the BNS symbols, for the OG listing too, and
        // the first BNS number of the match becomes the family.
        if (!read_integer(line, family)) {
            family = -1;
            for (const db::Magnetic_Group &G : groups())
                if (trimmed(G.Bns_Symbol) == line) {
                    family = G.Bns_Number[0];
                    break;
                }
            if (family < 0) {
                put(" => The space group symbol: " + line + " is illegal! ");
                continue;
            }
        }
        // Numbers the printed rows and, left at 0, shows that no group belongs to the family.
        int c = 0;
        for (int g = 1; g <= db::Num_Groups; ++g) {
            const db::Magnetic_Group &G = groups()[g - 1];
            // The two listings test different numbers, so a group can stand under one family in
            // the OG listing and under another in the BNS one.
            if ((og ? G.Og_Number[0] : G.Bns_Number[0]) != family)
                continue;
            put(rt::write_fmt(
                "(a,i4,a,i4,9a,i1)",
                {"  #", ++c, " -> Group Number: ", g, " BNS: ", padded(G.Bns_Number_Label, 12), " ",
                 padded(G.Bns_Symbol, 14), "  OG: ", padded(G.Og_Number_Label, 12), " ",
                 padded(G.Og_Symbol, 14), "     Magnetic Group type:", G.Group_Type}));
            if (G.Group_Type == 4)
                put("           OG-BNS transformation: " + og_bns_transformation(G, 30));
        }
        // Every family from 1 to 230 has its groups: any other number lists nothing.
        if (c == 0)
            put(" => The number of the space group should be between 1 and 230!");
    }
}

void type4_listing() {
    for (int g = 1; g <= db::Num_Groups; ++g) {
        const db::Magnetic_Group &G = groups()[g - 1];
        if (G.Group_Type != 4)
            continue;
        // The BNS text is at most 6 + 12 + 1 + 14 = 33 characters, so 34 keeps it whole. The
        // transformation then starts after 5 + 34 + 34 + 2 = 75 columns.
        put(rt::write_fmt("(i5)", {g}) +
            padded(trimmed("  BNS:" + G.Bns_Number_Label + " " + G.Bns_Symbol), 34) +
            padded(trimmed(" OG:" + G.Og_Number_Label + " " + G.Og_Symbol), 34) + "  " +
            og_bns_transformation(G, 50));
    }
}

// The report of the selected group, then the offer of a new setting.
void report(int g, int option) {
    // Space groups 143 to 194 are the trigonal and hexagonal ones. The flag is global to the
    // symmetry library and is set here before the first text of the report is made; the main loop
    // clears it again.
    cs::Hexa_Mode = groups()[g - 1].Og_Number[0] >= 143 && groups()[g - 1].Og_Number[0] <= 194;
    write_magnetic_data(g);
    write_magnetic_data(g, Report);
    put(" . . . ");
    // Options 2 and 3 selected by OG data and are offered an OG setting; options 1, 4 and 5 get a
    // BNS one.
    const bool og = option == 2 || option == 3;
    prompt(og ? " => Enter a new OG setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "
              : " => Enter a new BNS setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): ");
    const std::string setting = answer(80);
    // The shortest complete setting, such as "a,b,c;0,0,0", has 11 characters; anything shorter
    // counts as no new setting.
    if (setting.size() <= 10)
        return;
    std::array<std::array<float, 3>, 3> m{};
    std::array<float, 3> v{};
    su::get_transf(setting, m, v);
    lkrn_vec3::Mat3 M;
    // Row i is the i-th basis vector as typed. The report code transposes the matrix to get the
    // vectors as columns.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            M[i][j] = m[i][j];
    const lkrn_vec3::Vec3 p{v[0], v[1], v[2]};
    const double det = lkrn_math_3d::determ_a_r(M);
    // Finiteness is tested first because lround has no defined result for an infinity or a NaN.
    // Rounding absorbs the float error of the entries. The cyclic "b,c,a" has determinant 1 and
    // passes; the swap "b,a,c" has -1 and is refused.
    if (!std::isfinite(det) || std::lround(det) != 1) {
        put(" => The transformation matrix should have a determinant equal to ONE!");
        return;
    }
    // An origin that cannot be read was taken as zero: a report in it would be of another
    // setting than the one typed.
    if (su::ERR_String) {
        std::string why = trimmed(su::ERR_String_Mess);
        // For a message of blanks the search finds nothing and returns npos, and erase then clears
        // the whole string.
        why.erase(0, why.find_first_not_of(' '));
        put(" => " + why);
        return;
    }
    prompt(" => Is this a direct transform (d) or the inverse (i)?: ");
    const std::string dir = answer(80);
    // An empty answer means direct; an answer that starts with anything but a small d means
    // inverse.
    const bool direct = dir.empty() || dir[0] == 'd';
    const char *name = og ? "OG" : "BNS";
    // Asked before either output is written: the report rounds the transformed matrices to
    // integers and does not check them itself.
    if (!setting_keeps_positions_integral(g, M, direct, name)) {
        put(" => The positions of the group are not integral in this setting: no listing!");
        return;
    }
    write_magnetic_data(g, std::nullopt, &M, &p, direct, name);
    write_magnetic_data(g, Report, &M, &p, direct, name);
}

} // namespace

// Returns 1 when the database cannot be loaded or the report file cannot be opened, and 0 after a
// normal exit from the menu.
int tervolin_main() {
    put(" ... Reading database ....");
    bool ok = false;
    std::string message;
    db::Read_Magnetic_Database(ok, message);
    if (!ok) {
        put(" ... Error reading the database ....");
        put(trimmed(message));
        prompt(" ... Press <cr> to finish");
        answer(1);
        return 1;
    }
    put(" ... done ....");
    // Replaces a report file left by an earlier run. Since the database is loaded first, a failed
    // load leaves that file as it was.
    if (rt::open_unit(Report, "tervolin_debug.txt", {rt::Status::Replace, rt::Action::Write}) !=
        0) {
        put(" => The report file tervolin_debug.txt cannot be opened");
        return 1;
    }
    bool first_pass = true;
    for (;;) {
        clear_screen();
        banner();
        // Asked once per run. Only the answer "2" selects the mx,my,mz form; any other, an empty
        // one included, keeps the uvw-like form.
        if (first_pass) {
            prompt(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz "
                   "operators: ");
            Mxmymz_Form = answer(4) == "2";
            first_pass = false;
        }
        menu();
        std::string option = answer(4);
        if (option.empty())
            break;
        option.erase(0, option.find_first_not_of(' '));
        if (option == "0")
            break;
        // Cleared on every pass, so that a trigonal or hexagonal group reported earlier does not
        // affect the next option.
        cs::Hexa_Mode = false;
        int selected = 0;
        if (option == "6" || option == "7") {
            family_listing(option == "6");
            continue;
        }
        if (option == "8") {
            type4_listing();
            put(" ");
            pause();
            continue;
        }
        // Only a single character can be an option. "12" gives 0 and "a" gives 97 - 48 = 49;
        // neither branch below takes them, so selected stays 0.
        const int n = option.size() == 1 ? option[0] - '0' : 0;
        if (n == 1)
            selected = select_litvin();
        else if (n >= 2 && n <= 5)
            selected = select_by_text(n);
        // Also reached when the user left a selection with an empty line.
        if (selected == 0)
            put(" => Error in the previous command ...");
        else
            report(selected, n);
        put(" ");
        pause();
    }
    rt::close_unit(Report);
    return 0;
}

} // namespace lkrn_tervolin
