#include "plotter-older/programs/molecular_weight.h"

#include <optional>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/text_windows.h"

namespace curvista_programs {

namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

void definition_data() {
    struct Entry {
        int z;
        const char *symbol;
        float weight;
    };
    static constexpr Entry table[] = {
        {1, "H", 1.0079f},     {2, "HE", 4.0026f},    {3, "LI", 6.941f},     {4, "BE", 9.01218f},
        {5, "B", 10.81f},      {6, "C", 12.011f},     {7, "N", 14.0067f},    {8, "O", 15.9994f},
        {9, "F", 18.998404f},  {10, "NE", 20.179f},   {11, "NA", 22.98977f}, {12, "MG", 24.305f},
        {13, "AL", 26.98154f}, {14, "SI", 28.0855f},  {15, "P", 30.97376f},  {16, "S", 32.06f},
        {17, "CL", 35.453f},   {18, "AR", 39.9484f},  {19, "K", 39.0983f},   {20, "CA", 40.08f},
        {21, "SC", 44.9559f},  {22, "TI", 47.905f},   {23, "V", 50.9415f},   {24, "CR", 51.996f},
        {25, "MN", 54.938f},   {26, "FE", 55.847f},   {27, "CO", 58.9332f},  {28, "NI", 58.7f},
        {29, "CU", 63.546f},   {30, "ZN", 65.38f},    {31, "GA", 69.72f},    {32, "GE", 72.59f},
        {33, "AS", 74.9216f},  {34, "SE", 78.96f},    {35, "BR", 79.904f},   {36, "KR", 83.8f},
        {37, "RB", 85.4678f},  {38, "SR", 87.62f},    {39, "Y", 88.9059f},   {40, "ZR", 91.22f},
        {41, "NB", 92.9064f},  {42, "MO", 95.94f},    {43, "TC", 98.0f},     {44, "RU", 101.07f},
        {45, "RH", 102.9055f}, {46, "PD", 106.4f},    {47, "AG", 107.868f},  {48, "CD", 112.41f},
        {49, "IN", 114.82f},   {50, "SN", 118.69f},   {51, "SB", 121.75f},   {52, "TE", 127.6f},
        {53, "I", 126.9045f},  {54, "XE", 131.3f},    {55, "CS", 132.9024f}, {56, "BA", 137.33f},
        {57, "LA", 138.9055f}, {58, "CE", 140.12f},   {59, "PR", 140.9077f}, {60, "ND", 144.24f},
        {61, "PM", 145.0f},    {62, "SM", 150.4f},    {63, "EU", 151.96f},   {64, "GD", 157.25f},
        {65, "TB", 158.9254f}, {66, "DY", 162.5f},    {67, "HO", 164.9304f}, {68, "ER", 167.26f},
        {69, "TM", 168.9342f}, {70, "YB", 173.04f},   {71, "LU", 174.967f},  {72, "HF", 178.49f},
        {73, "TA", 180.9479f}, {74, "W", 183.85f},    {75, "RE", 186.207f},  {76, "OS", 190.2f},
        {77, "IR", 192.22f},   {78, "PT", 195.09f},   {79, "AU", 196.9665f}, {80, "HG", 200.59f},
        {81, "TL", 204.37f},   {82, "PB", 207.2f},    {83, "BI", 208.9804f}, {84, "PO", 209.0f},
        {85, "AT", 210.0f},    {86, "RN", 222.0f},    {87, "FR", 223.0f},    {88, "RA", 226.0f},
        {89, "AC", 227.0278f}, {90, "TH", 232.0381f}, {91, "PA", 231.0359f}, {92, "U", 238.029f},
        {93, "NP", 237.0482f}, {94, "PU", 244.0f},    {95, "AM", 243.0f},    {96, "CM", 247.0f},
        {97, "BK", 247.0f},    {98, "CF", 251.0f},    {99, "ES", 252.0f},    {100, "FM", 257.0f},
        {101, "MD", 258.0f},   {102, "NO", 259.0f},   {103, "LW", 260.0f},   {201, "D", 2.0158f},
    };
    element_symbol.fill("");
    element_weight.fill(0.0f);
    for (const Entry &e : table) {
        element_symbol[e.z - 1] = e.symbol;
        element_weight[e.z - 1] = e.weight;
    }
}

namespace {

struct Atom_Type {
    std::string label; // 4
    float count = 0;
    int z = 0;
};

// A question asked until its answer is not empty; nothing once the window is closed.
std::optional<std::string> ask(int window, std::string_view question) {
    for (;;) {
        seam::text_window_line(window, "");
        seam::text_window_line(window, question);
        std::optional<std::string> line = read_typed_line(window);
        if (!line || !lkrn_text::trim(*line).empty())
            return line;
    }
}

// A count above 0, asked again while the answer is no number or not above 0.
std::optional<float> ask_count(int window, int i) {
    for (;;) {
        const std::optional<std::string> line = ask(
            window,
            rt::write_fmt("(a,i2,a)",
                          {"  > Enter number of atoms (integer value) for atom type #", i, ":"}));
        if (!line)
            return std::nullopt;
        float v = 0;
        if (rt::read_list(*line, {v}) == 0 && v > 0.0f)
            return v;
    }
}

void end_with_wait(int &window, std::string_view text) {
    seam::text_window_line(window, "");
    seam::text_window_line(window, text);
    if (read_typed_line(window))
        close_window(window);
    window = 0;
}

} // namespace

void molecular_weight() {
    definition_data();
    close_window(molecular_weight_window);
    int &w = molecular_weight_window;
    w = seam::create_text_window("Molecular weight calculation:", 0.25f, 0.01f, 0.5f, 0.4f);
    for (std::string_view l : {"     -----------------------------------------------",
                               "            Molecular weight calculation",
                               "     -----------------------------------------------", "",
                               "   >> Enter number of different atoms in the molecule (max=10):"})
        seam::text_window_line(w, l);
    int m = 0;
    for (;;) {
        const std::optional<std::string> line = read_typed_line(w);
        if (!line) {
            w = 0;
            return;
        }
        if (lkrn_text::trim(*line).empty()) {
            close_window(w);
            return;
        }
        // What is no number is asked again; a negative count closes the window as 0 does.
        if (rt::read_list(*line, {m}) != 0) {
            seam::text_window_line(
                w, "   >> Enter number of different atoms in the molecule (max=10):");
            continue;
        }
        if (m <= 0 || m > 10) {
            close_window(w);
            return;
        }
        break;
    }

    std::vector<Atom_Type> atoms(static_cast<std::size_t>(m));
    std::string formula;
    for (int i = 1; i <= m; ++i) {
        Atom_Type &a = atoms[static_cast<std::size_t>(i - 1)];
        const std::optional<std::string> typed =
            ask(w, rt::write_fmt("(a,i2,a)", {"  > Enter label for atom type #", i, ":"}));
        if (!typed) {
            w = 0;
            return;
        }
        std::string word;
        rt::read_list(*typed, {word});
        a.label = lkrn_text::upper(
            lkrn_text::trim(word.substr(0, std::min<std::size_t>(word.size(), 4))));
        const std::optional<float> count = ask_count(w, i);
        if (!count) {
            w = 0;
            return;
        }
        a.count = *count;
        for (int z = 1; z <= 201 && a.z == 0; ++z)
            if (!element_symbol[z - 1].empty() && element_symbol[z - 1] == a.label)
                a.z = z;
        if (a.z == 0) {
            seam::text_window_line(w, "");
            seam::text_window_line(w, " >>> incorrect atomic symbol !!");
            end_with_wait(w, " Press [return] key to continue");
            return;
        }
        if (a.label.size() == 2)
            a.label[1] = lkrn_text::lower(a.label[1]);
        const std::string padded = lkrn_text::fit(a.label, 4);
        formula =
            std::string(lkrn_text::trim_right(formula)) + element_symbol[a.z - 1][0] + padded[1];
        formula = std::string(lkrn_text::trim_right(formula));
        const int c = static_cast<int>(a.count);
        if (c < 1000)
            formula += rt::write_fmt(c < 10 ? "(i1,1x)" : c < 100 ? "(i2,1x)" : "(i3,1x)", {c});
    }

    float weight = 0, total = 0;
    for (const Atom_Type &a : atoms) {
        weight += a.count * element_weight[a.z - 1];
        total += a.count;
    }
    seam::text_window_line(w, "");
    seam::text_window_line(w, "");
    seam::text_window_line(
        w, "    Atom   Atomic weight   Stoechiometry        % atomic        % weight");
    seam::text_window_line(w, "");
    for (const Atom_Type &a : atoms) {
        const float atomic = a.count * (1.0f / total) * 100.0f;
        const float by_weight = a.count * element_weight[a.z - 1] * 100.0f * (1.0f / weight);
        seam::text_window_line(w, lkrn_text::trim_right(rt::write_fmt(
                                      "(a8,10x,f8.4,8x,f6.2,2(10x,f6.2))",
                                      {lkrn_text::fit(a.label, 4), element_weight[a.z - 1], a.count,
                                       atomic, by_weight})));
    }
    seam::text_window_line(w, "");
    // Right-aligned to column 49; a longer formula is written whole.
    const std::string f(lkrn_text::trim_right(formula));
    seam::text_window_line(
        w, " >> Molecular formula   :  " + std::string(f.size() < 22 ? 22 - f.size() : 0, ' ') + f);
    seam::text_window_line(w, rt::write_fmt("(a,f22.2)", {" >> Molecular weight (g):  ", weight}));
    end_with_wait(w, "   Press [return] key to exit");
}

} // namespace curvista_programs
