// The job files of the front ends, read into the record their dialog shows and saved from it,
// apart from the window: gquevalt's .lkf, gsiftora's .red and gorbisect's .smb.
// Input: the first byte chooses the front end; the rest is the file.
// A job that opens as the form could save it is saved and opened again: the second record saves
// to the same lines as the first, so that opening and saving a job as it stands changes nothing
// more than the first save did.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/kit_fuzz_support.h"
#include "tools/gorbisect/smb_file.h"
#include "tools/gquevalt/quevalt_input.h"
#include "tools/gsiftora/red_job.h"

namespace {

std::string joined(const std::vector<std::string> &lines) {
    std::string t;
    for (const std::string &l : lines)
        t += l + "\n";
    return t;
}

// Whether the lines could come from the form: its fields hold no control character.
bool typed(const std::vector<std::string> &lines) {
    return std::none_of(lines.begin(), lines.end(), [](const std::string &l) {
        return std::any_of(l.begin(), l.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    });
}

// The two saves, when they differ.
void same_lines(const std::vector<std::string> &first, const std::vector<std::string> &again,
                const char *what) {
    if (first != again)
        lkrn_fuzz::broken(what, joined(first) + "-- then --\n" + joined(again));
}

void write_file(const std::string &file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The numbers of a crystal's job, below 1000 in size: the file's fixed fields run larger ones
// into their neighbours.
bool crystal_sized(const lkrn_gsiftora::Red_Job &j) {
    std::vector<float> v(j.cell_lengths.begin(), j.cell_lengths.end());
    v.insert(v.end(), j.cell_angles.begin(), j.cell_angles.end());
    v.insert(v.end(), j.kvec.begin(), j.kvec.end());
    v.insert(v.end(), {j.wavelength, j.scale, j.epsilon, j.warn});
    for (const auto *m : {&j.transf, &j.twin_trf, &j.ub})
        for (const auto &row : *m)
            v.insert(v.end(), row.begin(), row.end());
    for (const auto &m : j.domains)
        for (const auto &row : m)
            v.insert(v.end(), row.begin(), row.end());
    return std::all_of(v.begin(), v.end(), [](float x) { return std::fabs(x) < 1000; });
}

void quevalt(std::string_view text) {
    namespace q = lkrn_gquevalt;
    write_file("j.lkf", text);
    q::Quevalt_Input first;
    q::Quevalt_Structure st;
    std::string message;
    if (q::Read_Quevalt_LKF("j.lkf", first, st, message) <= 0 || !message.empty())
        return;
    // The structure reader keeps 132 characters of a line.
    const auto lines = q::Quevalt_LKF_Lines(first);
    if (!typed(lines))
        return;
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string &l) { return l.size() > 132; }))
        return;
    lkrn_fuzz::check(q::Write_Quevalt_LKF("k.lkf", first, message), "the .lkf saved", message);
    // The record keeps the last CELL and SPGR lines and the structure reader checks the first:
    // a file with two may save one that does not read.
    q::Quevalt_Input again;
    if (q::Read_Quevalt_LKF("k.lkf", again, st, message) <= 0 || !message.empty())
        return;
    same_lines(lines, q::Quevalt_LKF_Lines(again), "the .lkf saved twice the same");
}

void siftora(std::string_view text) {
    namespace s = lkrn_gsiftora;
    write_file("j.red", text);
    s::Red_Job first;
    std::vector<std::string> messages;
    // A job whose opening showed error boxes is not one to save as it stands, nor a twin
    // without its type, which the form holds only as one of its three entries.
    if (s::Read_Red_File("j.red", first, messages) != 0 || !messages.empty() ||
        (first.twin && (first.twin_type < 1 || first.twin_type > 3)) || !crystal_sized(first))
        return;
    const auto lines = s::Red_File_Lines(first);
    if (!typed(lines))
        return;
    // A value wider than its fixed field is written as stars, which read back as no value; the
    // readers of the front end and of siftora keep 132 characters of a line, so a longer
    // reflection-file name comes back cut.
    if (std::any_of(lines.begin(), lines.end(), [](const std::string &l) {
            return l.find("**") != std::string::npos || l.size() > 132;
        }))
        return;
    std::string message;
    lkrn_fuzz::check(s::Write_Red_File("k.red", first, message) == 0, "the .red saved", message);
    s::Red_Job again;
    messages.clear();
    lkrn_fuzz::check(s::Read_Red_File("k.red", again, messages) == 0, "the saved .red opens",
                     joined(messages));
    same_lines(lines, s::Red_File_Lines(again), "the .red saved twice the same");
}

void orbisect(std::string_view text) {
    namespace o = lkrn_gorbisect;
    write_file("j.smb", text);
    o::Smb_Input first;
    first.file_name = "j";
    o::Smb_Messages messages;
    // The form saves no job without a zone label; a KVEC line without one loses its vector.
    // The file's fixed fields hold k and the coordinates of a crystal, below 10 in size: larger
    // ones run into their neighbours or fill with stars.
    if (!o::Open_Smb_File(first, messages) ||
        first.zone_label.find_first_not_of(' ') == std::string::npos)
        return;
    const auto small = [](const std::array<float, 3> &v) {
        return std::all_of(v.begin(), v.end(), [](float x) { return std::fabs(x) < 10; });
    };
    // The reader keeps 80 characters of a line: a longer title or space group loses its end.
    const auto fits = [](const std::string &t) {
        const std::size_t end = t.find_last_not_of(' ');
        return end == std::string::npos || end < 74;
    };
    if (!small(first.kvec) || !fits(first.title) || !fits(first.space_group))
        return;
    for (int i = 0; i < std::min(first.natoms, o::Max_Smb_Atoms); ++i)
        if (!small(first.atoms[static_cast<std::size_t>(i)].x))
            return;
    const auto lines = o::Smb_Lines(first);
    if (!typed(lines))
        return;
    first.code = "k";
    // The block of representations is the representations file's, not the job's.
    const o::PIR_Block_Writer no_block = [](int, std::string_view, std::string_view,
                                            const std::array<float, 3> &, bool &,
                                            std::string &) { return false; };
    lkrn_fuzz::check(o::Save_Smb_File(first, no_block, messages), "the .smb saved");
    o::Smb_Input again;
    again.file_name = "k";
    lkrn_fuzz::check(o::Open_Smb_File(again, messages), "the saved .smb opens",
                     joined(messages.errors));
    // The file's numbers are read digit by digit in single precision: a number written with
    // more digits than a float holds may read back a unit in the last place off, and then no
    // text at all gives it back. Within that, the file holds what was read.
    const auto near = [](float a, float b) {
        return std::fabs(a - b) <=
               4.0f * std::numeric_limits<float>::epsilon() * std::max(1.0f, std::fabs(a));
    };
    o::Smb_Input held = first;
    for (std::size_t c = 0; c < 3; ++c)
        if (near(held.kvec[c], again.kvec[c]))
            held.kvec[c] = again.kvec[c];
    for (int i = 0; i < std::min(first.natoms, o::Max_Smb_Atoms); ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            float &x = held.atoms[static_cast<std::size_t>(i)].x[c];
            if (near(x, again.atoms[static_cast<std::size_t>(i)].x[c]))
                x = again.atoms[static_cast<std::size_t>(i)].x[c];
        }
    same_lines(o::Smb_Lines(held), o::Smb_Lines(again), "the .smb saved twice the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 32768)
        return 0;
    static const bool entered = ::chdir(lkrn_fuzz::scratch().c_str()) == 0;
    lkrn_fuzz::check(entered, "the scratch folder entered");
    lkrn_fuzz::answer_kit_quietly();
    const std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        quevalt(text);
        break;
    case 1:
        siftora(text);
        break;
    default:
        orbisect(text);
        break;
    }
    lkrn_runtime::close_all_units();
    for (const char *f : {"j.lkf", "k.lkf", "j.red", "k.red", "j.smb", "k.smb"})
        std::remove(f);
    return 0;
}
