/*
 * Copies the title, the calculation flags and the annealing settings between the engine's tables
 * and plain structs. Most values pass unchanged; the title, the seed and the switch list follow
 * rules of their own. Storing a title derives the shown text from the model again, so it must run
 * while the model still holds the title that was loaded.
 */
#include "editor/model/sections/general.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

namespace {

// The control file's title line.
constexpr std::size_t Title_Length = 150;

std::string first_80(const std::string &s) {
    return s.substr(0, std::min<std::size_t>(s.size(), 80));
}

// The title as the field shows it, not yet cut to the field's 80 characters.
std::string title_shown_whole() {
    std::string title = lkrn_text::adjust_left(t::Title);
    // Only blanks can stand before this "COMM", so the search in the unshifted title finds the
    // same one. "COMM My run" is shown as "My run".
    if (title.compare(0, 4, "COMM") == 0)
        title = lkrn_text::adjust_left(
            t::Title.substr(std::min<std::size_t>(t::Title.size(), t::Title.find("COMM") + 4)));
    return title;
}

} // namespace

General_Section Load_General() {
    General_Section g;
    g.title = first_80(title_shown_whole());
    g.cry = t::Cry;
    g.opt = t::Opt;
    return g;
}

void Store_General(const General_Section &g) {
    std::string title(lkrn_text::trim_right(first_80(g.title)));
    // The field holds 80 characters of a longer title: left as shown, the title stays whole.
    if (const std::string whole = title_shown_whole();
        title == lkrn_text::trim_right(first_80(whole)))
        title = lkrn_text::trim_right(whole);
    // The mark counts towards the length: a title of 148 characters grows to 153 and loses its
    // last three.
    title = t::Single_Pattern_Layout ? "COMM " + title : title;
    t::Title = title.substr(0, std::min<std::size_t>(title.size(), Title_Length));
    t::Cry = g.cry;
    t::Opt = g.opt;
}

Annealing_Options Load_Annealing() {
    const auto &c = t::Search_Conditions;
    Annealing_Options a;
    a.nalgor = c.NAlgor;
    a.init_conf = c.InitConf;
    a.iswap = c.ISwap;
    a.num_ref = t::Num_Ref;
    a.nscalef = c.Nscalef;
    a.nsolu = c.Nsolu;
    a.t_ini = c.T_ini;
    a.anneal = c.Anneal;
    a.accept = c.Accept;
    a.num_temps = c.NumTemps;
    a.ncyclm = c.NCyclM;
    a.numthcyc = c.NumThCyc;
    a.seed = c.Seed_Random >= 1 ? c.Seed_Random : 0;
    a.switch_count = std::min(c.Var_Real_Imag, t::Max_Switch_Coefficients);
    a.switches = c.RealImag_Switch_List;
    return a;
}

void Store_Annealing(const Annealing_Options &a) {
    auto &c = t::Search_Conditions;
    c.NAlgor = a.nalgor;
    c.InitConf = a.init_conf;
    c.ISwap = a.iswap;
    t::Num_Ref = a.num_ref;
    c.Nscalef = a.nscalef;
    c.Nsolu = a.nsolu;
    c.T_ini = a.t_ini;
    c.Anneal = a.anneal;
    c.NumTemps = a.num_temps;
    c.NCyclM = a.ncyclm;
    c.Accept = a.accept;
    c.NumThCyc = a.numthcyc;
    // Filling Seeds only on a change lets the separate seeds survive when a positive seed comes
    // back as it was loaded.
    if (a.seed != c.Seed_Random) {
        c.Seed_Random = a.seed;
        c.Seeds.fill(a.seed);
    }
    const int n = std::clamp(a.switch_count, 0, t::Max_Switch_Coefficients);
    // A count of 0 or less leaves both the count and the flags in the model. A count of 3 rewrites
    // the first three flags as 0 or 1 and leaves the later ones.
    if (n != 0) {
        c.Var_Real_Imag = n;
        for (std::size_t r = 0; r < static_cast<std::size_t>(n); ++r)
            c.RealImag_Switch_List[r] = a.switches[r] != 0 ? 1 : 0;
    }
}

} // namespace lkrn_vosil
