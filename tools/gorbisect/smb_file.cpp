#include "tools/gorbisect/smb_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"

namespace lkrn_gorbisect {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

namespace {

constexpr std::size_t Line_Length = 80;
const std::string Pir_File = "PIR_data.txt";
constexpr std::string_view Warning_Line =
    "! Warning! The writing of the Irreps from the database PIR_data failed! ";
static_assert(Warning_Line.size() == 72);

std::string rtrim(std::string_view s) {
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string ltrim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string padded(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(n, s.size())));
    r.resize(n, ' ');
    return r;
}

// A label or name in its four columns, the fifth character orbisect reads kept when there is one.
std::string label_field(std::string_view s) {
    return padded(s, std::max<std::size_t>(4, std::min(s.size(), Smb_Label_Length)));
}

std::string prefix_of(std::string_view label) {
    return std::string(label.substr(0, std::min(label.find('_'), label.size())));
}

// The file's numbers are read back digit by digit, which may miss the C library's nearest float.
float read_back(const std::string &number) {
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int count = 0;
    su::getnum(number, v, iv, count);
    return v[0];
}

// In their layouts where those hold the values, else with the digits they need.
std::string xyz(const std::array<float, 3> &x) {
    return rt::write_values_kept(x, "f9.5", read_back);
}

// The first word off the text, the rest left-adjusted in `text`.
std::string take_word(std::string &text) {
    std::string word;
    su::cutst(text, nullptr, &word);
    return word;
}

void add_atom(Smb_Input &in, std::string_view label, const std::array<float, 3> &x, bool &dropped) {
    if (in.natoms >= Max_Smb_Atoms) {
        dropped = true;
        return;
    }
    in.atoms[static_cast<std::size_t>(in.natoms)] = {std::string(label.substr(0, Smb_Label_Length)),
                                                     x};
    ++in.natoms;
}

} // namespace

std::vector<std::string> Smb_Lines(const Smb_Input &in) {
    std::vector<std::string> out;
    out.push_back("TITLE " + rtrim(in.title));
    if (in.space_group.find(',') != std::string::npos)
        out.push_back("GEN  " + rtrim(in.space_group));
    else
        out.push_back("SPGR  " + rtrim(in.space_group));
    out.push_back("KVEC " + rt::write_values_kept(in.kvec, "f8.4", read_back) + " " +
                  padded(in.zone_label, 2));
    std::string basir = "BASIR";
    if (in.polar == 0)
        basir += " AXIAL";
    if (in.cell == 1)
        basir += " CEL";
    out.push_back(basir);
    const int n = std::clamp(in.natoms, 0, Max_Smb_Atoms);
    if (in.sublattice == 0) {
        for (int i = 0; i < n; ++i) {
            const Smb_Atom &a = in.atoms[static_cast<std::size_t>(i)];
            const std::string l = label_field(a.label);
            out.push_back("ATOM " + l + " " + l + xyz(a.x));
        }
        return out;
    }
    // Groups of consecutive atoms with one prefix; only the last group is compared.
    struct Group {
        std::string name;
        int first = 0, count = 0;
    };
    std::vector<Group> groups;
    if (n > 0)
        groups.push_back({label_field(prefix_of(in.atoms[0].label)), 0, 0});
    for (int i = 0; i < n; ++i) {
        const std::string p = label_field(prefix_of(in.atoms[static_cast<std::size_t>(i)].label));
        if (p == groups.back().name)
            ++groups.back().count;
        else
            groups.push_back({p, i, 1});
    }
    for (const Group &g : groups) {
        out.push_back("SUBL " + g.name + rt::write_fmt("(i6)", {g.count}));
        for (int i = g.first; i < g.first + g.count; ++i)
            out.push_back("At   " + xyz(in.atoms[static_cast<std::size_t>(i)].x));
    }
    return out;
}

bool Save_Smb_File(Smb_Input &in, const PIR_Block_Writer &block, Smb_Messages &messages) {
    const std::string file = rtrim(in.code) + ".smb";
    const int unit = rt::free_unit(10, 499);
    if (unit < 0 || rt::open_unit_replacing(unit, file) != 0) {
        messages.errors.push_back("The file " + file +
                                  " cannot be written: " + rt::iostat_message(rt::IOSTAT_OPEN));
        return false;
    }
    const std::vector<std::string> lines = Smb_Lines(in);
    rt::write_record(unit, lines[0]);
    rt::write_record(unit, lines[1]);
    if (in.full_pir == 1) {
        // Without $KESTRAND no suite folder is named: the file is looked for where every
        // program looks, never in the root folder.
        const std::string suite = rtrim(in.suite_folder);
        std::string folder = suite.empty() ? std::string() : suite + in.separator;
        // Not in the suite folder: wherever else the suite keeps its data files.
        std::vector<std::string> tried;
        if (!in.pir_loaded && (suite.empty() || !rt::file_exists(folder + Pir_File))) {
            if (!suite.empty())
                tried.push_back(folder + Pir_File);
            if (const auto found = rt::find_data_file(Pir_File, "", "", &tried))
                folder = found->substr(0, found->size() - Pir_File.size());
            else if (suite.empty() && !tried.empty())
                folder = tried.front().substr(0, tried.front().size() - Pir_File.size());
        }
        std::string message;
        const bool ok = block && block(unit, folder, padded(in.space_group, 80), in.kvec,
                                       in.pir_loaded, message);
        if (!ok)
            rt::write_record(unit, Warning_Line);
        if (!message.empty())
            messages.errors.push_back(message);
        if (!ok && !in.pir_loaded && !tried.empty()) {
            std::string where = "The file " + Pir_File + " was looked for as: ";
            for (std::size_t k = 0; k < tried.size(); ++k)
                if (std::find(tried.begin(), tried.begin() + k, tried[k]) == tried.begin() + k)
                    where += (k ? ", " : "") + tried[k];
            messages.errors.push_back(where);
        }
    }
    for (std::size_t i = 2; i < lines.size(); ++i)
        rt::write_record(unit, lines[i]);
    const int ios = rt::close_unit(unit);
    if (ios != 0) {
        messages.errors.push_back("The file " + file +
                                  " cannot be written: " + rt::iostat_message(ios));
        return false;
    }
    return true;
}

void Read_Smb_Lines(const std::vector<std::string> &lines, Smb_Input &in, Smb_Messages &messages,
                    std::string_view file) {
    in.natoms = 0;
    in.full_pir = 0;
    // Without a BASIR line orbisect takes polar vectors over the positions given.
    in.polar = 1;
    in.cell = 0;
    bool dropped = false, bad_position = false;
    // A line the job cannot take is named, not passed over in silence.
    const auto bad_line = [&](std::size_t i, const std::string &why) {
        messages.errors.push_back(
            (file.empty() ? std::string("Line ") : "The file " + std::string(file) + ", line ") +
            rt::int_text(static_cast<long long>(i) + 1) + ": " + why + " (" +
            rtrim(ltrim(lines[i])) + "); the line is left out");
    };
    auto line_at = [&](std::size_t i) { return ltrim(padded(lines[i], Line_Length)); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = line_at(i);
        const std::string key = su::u_case(padded(line, 4));
        if (key == "TITL") {
            take_word(line);
            in.title = line;
        } else if (key == "SPGR" || key == "GEN ") {
            take_word(line);
            in.space_group = line;
        } else if (key == "LITT" || key == "FULL") {
            in.full_pir = 1;
        } else if (key == "KVEC") {
            // Three numbers and the zone label as the last word; a line written by hand with
            // the three numbers alone keeps its vector and has no label.
            take_word(line);
            const std::string rest = rtrim(line);
            std::size_t words = 0;
            for (std::size_t p = 0; (p = rest.find_first_not_of(' ', p)) != std::string::npos;
                 p = rest.find(' ', p))
                ++words;
            const std::size_t blank = rest.rfind(' ');
            const bool labelled = words > 3 && blank != std::string::npos;
            std::array<float, 10> v{};
            std::array<int, 10> iv{};
            int count = 0;
            su::getnum(labelled ? rest.substr(0, blank) : rest, v, iv, count);
            if (count < 3) {
                bad_line(i, "the propagation vector needs three numbers");
                continue;
            }
            in.kvec = {v[0], v[1], v[2]};
            in.zone_label = labelled ? rest.substr(blank + 1, 2) : std::string();
        } else if (key == "BASI") {
            // As orbisect reads it: only a BASIR line sets the kind, AXI anywhere in it as
            // written asks for axial vectors.
            std::string rest = line;
            if (su::u_case(take_word(rest)) != "BASIR")
                continue;
            in.polar = 1;
            in.cell = 0;
            if (line.find("AXI") != std::string::npos)
                in.polar = 0;
            if (line.find("CEL") != std::string::npos)
                in.cell = 1;
        } else if (key == "ATOM") {
            in.sublattice = 0;
            take_word(line);
            const std::string label = take_word(line);
            take_word(line);
            std::array<float, 10> v{};
            std::array<int, 10> iv{};
            int count = 0;
            su::getnum(line, v, iv, count);
            // orbisect takes the first three numbers (a Biso or an occupancy may follow).
            if (count >= 3)
                add_atom(in, label, {v[0], v[1], v[2]}, dropped);
            else
                bad_line(i, "the atom " + label + " needs three coordinates");
        } else if (key == "SUBL") {
            in.sublattice = 1;
            take_word(line);
            const std::string name = take_word(line).substr(0, Smb_Label_Length);
            std::array<float, 10> v{};
            std::array<int, 10> iv{};
            int count = 0;
            su::getnum(line, v, iv, count);
            // The count as written: getnum's integer of 1E1 is 1, and the positions taken
            // would not be the ones the line announces.
            const int m = su::first_integer_part(line, iv, count);
            for (int j = 1; j <= m && i + 1 < lines.size(); ++j) {
                const std::string pos = padded(lines[++i], Line_Length).substr(4);
                std::array<float, 3> x{};
                if (rt::read_list(pos, {rt::In(std::span<float>(x))}) != 0) {
                    bad_position = true;
                    continue;
                }
                add_atom(in, rtrim(name) + "_" + rt::int_text(j), x, dropped);
            }
        }
    }
    if (dropped)
        messages.infos.push_back("Only the first 10 atoms of the file are kept");
    if (bad_position)
        messages.errors.push_back("Sublattice positions without three coordinates are left out");
}

bool Open_Smb_File(Smb_Input &in, Smb_Messages &messages) {
    const std::string name = rtrim(in.file_name);
    if (name.empty())
        return false;
    const std::string file = name + ".smb";
    if (!rt::file_exists(file)) {
        messages.errors.push_back("File not exists");
        return false;
    }
    const int unit = rt::free_unit(10, 499);
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, file, opt) != 0) {
        messages.errors.push_back("The file " + file +
                                  " cannot be opened: " + rt::iostat_message(rt::IOSTAT_OPEN));
        return false;
    }
    std::vector<std::string> lines;
    for (std::string l; rt::read_record(unit, l) == 0;)
        lines.push_back(l);
    rt::close_unit(unit);
    // A file without one line of a job (empty, or of another kind) is no job to open.
    const bool job_line = std::any_of(lines.begin(), lines.end(), [](const std::string &l) {
        const std::string key = su::u_case(padded(ltrim(l), 4));
        for (const char *k :
             {"TITL", "SPGR", "GEN ", "LITT", "FULL", "KVEC", "BASI", "ATOM", "SUBL"})
            if (key == k)
                return true;
        return false;
    });
    if (!job_line) {
        messages.errors.push_back("The file " + file +
                                  " holds no Orbisect job: none of its lines is a TITL, SPGR, "
                                  "KVEC, BASI, ATOM or SUBL line");
        return false;
    }
    Read_Smb_Lines(lines, in, messages, file);
    return true;
}

} // namespace lkrn_gorbisect
