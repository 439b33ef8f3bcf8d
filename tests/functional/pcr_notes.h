// Remarks put into a control file where a user puts them, for the tests that check that a
// rewrite keeps them: after the title, above the first heading of every run of comments, and
// at the end.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace lkrn_pcr_notes {

inline bool comment(const std::string &line) {
    const std::size_t b = line.find_first_not_of(' ');
    return b != std::string::npos && (line[b] == '!' || line[b] == '#');
}

inline bool data(const std::string &line) {
    return !comment(line) && line.find_first_not_of(' ') != std::string::npos;
}

inline bool note(const std::string &line) {
    return line.rfind("! note ", 0) == 0;
}

// The words of a line, every number (a word that begins with a digit, a sign or a point)
// as "#": what a rewrite must keep.
inline std::string shape(const std::string &line) {
    std::string s;
    std::size_t i = 0;
    while ((i = line.find_first_not_of(' ', i)) != std::string::npos) {
        const std::size_t e = std::min(line.find(' ', i), line.size());
        const std::string w = line.substr(i, e - i);
        const bool number = std::isdigit(static_cast<unsigned char>(w[0])) ||
                            (w.size() > 1 && std::string("+-.").find(w[0]) != std::string::npos &&
                             std::isdigit(static_cast<unsigned char>(w.back())));
        s += (s.empty() ? "" : " ") + (number ? std::string("#") : w);
        i = e;
    }
    return s;
}

// A remark after the title, above the first heading of every run of comments, and at the end;
// none where the reader takes the line after a record as it stands (the background's
// "Codes", the magnetic block's "Atom", the plot range).
inline std::vector<std::string> with_notes(const std::vector<std::string> &lines) {
    std::vector<std::string> out{lines[0], "! note on the title"};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (i > 1 && comment(l) && data(lines[i - 1]) && l.find("Codes") == std::string::npos &&
            l.find("Atom") == std::string::npos && l.find("Pattern to plot") == std::string::npos)
            out.push_back("! note " + std::to_string(i));
        out.push_back(l);
    }
    out.push_back("! note at the end");
    return out;
}

inline std::string joined(const std::vector<std::string> &lines) {
    std::string t;
    for (const std::string &l : lines)
        t += l + "\n";
    return t;
}

} // namespace lkrn_pcr_notes
