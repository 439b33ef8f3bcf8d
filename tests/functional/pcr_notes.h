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
    return line.rfind("! note ", 0) == 0 || line.rfind("# note ", 0) == 0;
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

// Whether a line holds numbers only, five or more. The reader leaves what follows the fields
// its template names; on a line that holds fewer, the remark stands where a field is read, and
// the reader refuses it: remarks go only into files whose lines of numbers hold their fields.
inline bool numbers_only(const std::string &line) {
    const std::string s = shape(line);
    return s.size() >= 9 && s.find_first_not_of("# ") == std::string::npos;
}

// A remark after the title, above the first heading of every run of comments, and at the end;
// none where the reader takes the line after a record as it stands (the background's
// "Codes", the magnetic block's "Atom", the plot range). With remarks, also a remark after the
// values of every line of numbers. The note on the title begins with title_mark ("!" or "#";
// the reader's own lines skip only "!" lines, its data lines "#" lines too).
inline std::vector<std::string> with_notes(const std::vector<std::string> &lines,
                                           bool remarks = false, char title_mark = '!') {
    const std::string note = "! note ";
    std::vector<std::string> out{lines[0], std::string(1, title_mark) + " note on the title"};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (i > 1 && comment(l) && data(lines[i - 1]) && l.find("Codes") == std::string::npos &&
            l.find("Atom") == std::string::npos && l.find("Pattern to plot") == std::string::npos)
            out.push_back(note + std::to_string(i));
        out.push_back(remarks && numbers_only(l) ? l + "   ! remark " + std::to_string(i) : l);
    }
    out.push_back("! note at the end");
    return out;
}

// The remark after the values of a line, or "".
inline std::string remark(const std::string &line) {
    const std::size_t at = line.find("! remark ");
    return at == std::string::npos ? std::string() : line.substr(at);
}

// The line without its remark and trailing blanks.
inline std::string bare(const std::string &line) {
    std::string b = line.substr(0, line.find("! remark "));
    return b.erase(b.find_last_not_of(' ') + 1);
}

// A text without notes and remarks, line by line (trailing blanks dropped), and the notes and
// remarks it held, in their order (trailing blanks dropped too: the lines of a magnetic
// space-group block are written back in their stored width).
struct Parted {
    std::vector<std::string> bare, notes;
};

inline Parted parted(const std::vector<std::string> &lines) {
    Parted p;
    for (const std::string &l : lines)
        if (note(l))
            p.notes.push_back(bare(l));
        else {
            p.bare.push_back(bare(l));
            if (!remark(l).empty())
                p.notes.push_back(remark(l));
        }
    return p;
}

inline std::string joined(const std::vector<std::string> &lines) {
    std::string t;
    for (const std::string &l : lines)
        t += l + "\n";
    return t;
}

} // namespace lkrn_pcr_notes
