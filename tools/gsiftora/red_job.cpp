/*
 * Reads and writes the text file of a siftora job, one keyword line per item, and turns a Red_Job
 * into those lines. Reading goes record by record through one Fortran-style unit: Read_Red_File
 * opens and closes it, read_red_lines handles the keyword lines, and read_twin takes over the same
 * unit for the records of a TWIN block. Values that may be absent carry a "given" flag, set on
 * reading and asked on writing, so an item that was not given does not turn up in the file as a
 * zero. Error texts are handed back to the caller, which shows them.
 */
#include "tools/gsiftora/red_job.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"

namespace lkrn_gsiftora {

namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// Columns are 1-based; the text from column c to the end.
std::string_view from(std::string_view line, std::size_t c) {
    // A line shorter than c gives an empty view: column 6 of "CELL 5.64" starts at "5.64", while a
    // bare "CELL" has nothing there. The view points into the caller's text, which must outlive
    // it.
    return line.size() >= c ? line.substr(c - 1) : std::string_view();
}

// At most the first n bytes; a shorter text comes back whole.
std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(n, s.size())));
}

// Free-format numbers of a text; false when fewer can be read.
bool numbers(std::string_view text, std::span<float> out) {
    // The targets refer to the elements of out, so the read stores straight into the caller's
    // values.
    std::vector<rt::In> targets;
    for (float &v : out)
        targets.emplace_back(v);
    // A read that fails halfway may already have stored some numbers. The copy puts the old ones
    // back, so out is either wholly read or unchanged.
    std::vector<float> keep(out.begin(), out.end());
    if (rt::read_list_all(text, std::span<const rt::In>(targets)) == 0)
        return true;
    std::copy(keep.begin(), keep.end(), out.begin());
    return false;
}

// Nine numbers, row by row: m[1][2] comes from v[5]. They go through a local array, so m stays as
// it was when the text does not hold nine.
bool matrix(std::string_view text, Matrix &m) {
    std::array<float, 9> v{};
    if (!numbers(text, v))
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = v[3 * i + j];
    return true;
}

// Only trailing blanks go; leading ones are part of the text.
std::string text_of(const std::string &s) {
    return std::string(trim_right(s));
}

// Values laid out in 132 columns, trimmed.
std::string laid_out(std::string_view values) {
    // The nine f12.4 numbers of a matrix take 108 columns; with the nine of "TWIN_trf " the line
    // has 117, within the 132 that the reader keeps of a record.
    return std::string(trim(lkrn_text::fit(values, 132)));
}

// How a TWIN block ended. Error makes the caller stop reading the whole file.
enum class Twin_End { Done, Error };

// Consumes records up to and including TWIN_end, so that the caller's loop goes on with the line
// after the block. The end of the file closes the block too. Item names are compared as written,
// with no change of case, and unknown items are passed over.
Twin_End read_twin(int unit, Red_Job &job, std::vector<std::string> &messages) {
    // The matrices of this block replace those the job held, rather than being added to them.
    job.n_domains = 0;
    bool told_full = false;
    std::string raw;
    while (rt::read_record(unit, raw) == 0) {
        // Files with CR LF line ends leave the CR on the record. Without this a blank line would
        // not count as empty and the last value would carry the CR.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // The cut comes before the trim, so leading blanks count towards the 132 columns.
        const std::string line(trim_left(cut(raw, 132)));
        if (line.empty() || line[0] == '!' || line[0] == '#')
            continue;
        const auto bang = line.find('!');
        // Numbers and short texts are taken from body, where a trailing "! remark" is gone.
        // TWIN_nam reads line instead, so a name may hold an exclamation mark.
        const std::string_view body =
            bang == std::string::npos ? trim_right(line) : std::string_view(line).substr(0, bang);
        const std::string item = line.substr(0, std::min<std::size_t>(8, line.size()));
        const std::string_view values = from(body, 9);
        // Adds the message and gives the result to return, so a bad item ends the block in one
        // statement.
        auto fail = [&](const std::string &name) {
            messages.push_back("Error reading the TWIN law file, item: " + name);
            return Twin_End::Error;
        };
        if (item == "TWIN_nam") {
            // Left-adjusted, so that a read-and-save cycle does not add a blank.
            job.twin_name = cut(trim(from(line, 9)), 80);
        } else if (item == "TWIN_typ") {
            // Read into a local first: job.twin_type changes only once the number is known to be
            // 1, 2 or 3.
            int it = 0;
            if (rt::read_list(values, {it}) != 0)
                return fail("TWIN_typ");
            if (it < 1 || it > 3) {
                messages.emplace_back("Illegal TWIN_typ: It should be 1,2 or 3!");
                return Twin_End::Error;
            }
            job.twin_type = it;
        } else if (item == "TWIN_trf") {
            job.twin_trf_given = true;
            if (!matrix(values, job.twin_trf))
                return fail("TWIN_trf");
        } else if (item == "TWIN_mat") {
            // Keeps the index below within domains. A 25th matrix is skipped and n_domains stays
            // 24; told_full limits the message to one however many follow.
            if (job.n_domains >= Max_Domains) {
                if (!told_full)
                    messages.emplace_back("More than 24 TWIN_mat items: the further ones are "
                                          "ignored");
                told_full = true;
                continue;
            }
            ++job.n_domains;
            if (!matrix(values, job.domains[job.n_domains - 1]))
                return fail("TWIN_mat");
        } else if (item == "TWIN_ubm") {
            job.ub_given = true;
            if (!matrix(values, job.ub))
                return fail("TWIN_ubm");
        } else if (item == "TWIN_mac") {
            job.diffractometer = cut(trim(values), 20);
        } else if (item == "TWIN_spg") {
            job.twin_spg_given = true;
            job.twin_spg = cut(trim(values), 40);
        } else if (item == "TWIN_end") {
            return Twin_End::Done;
        }
    }
    return Twin_End::Done;
}

} // namespace

// Assigns a fresh record, so the code and file names are emptied as well and friedel returns to
// true. A caller that needs the names must set them after the reset.
void Reset_Red_Job(Red_Job &job) {
    job = Red_Job{};
}

std::string Values_Text(std::span<const float> values, std::string_view edit) {
    return rt::write_values_kept(values, edit);
}

std::string Matrix_Text(const Matrix &m, std::string_view edit) {
    const std::array<float, 9> v{m[0][0], m[0][1], m[0][2], m[1][0], m[1][1],
                                 m[1][2], m[2][0], m[2][1], m[2][2]};
    return Values_Text(v, edit);
}

int read_red_lines(int unit, const std::string &name, Red_Job &job,
                   std::vector<std::string> &messages);

int Read_Red_File(std::string_view file, Red_Job &job, std::vector<std::string> &messages) {
    // An own copy of the name: callers pass the file_name of the very job that is being filled.
    const std::string name(trim(file));
    if (!rt::file_exists(name)) {
        messages.emplace_back("Cannot Found the Input Siftora File!");
        return -1;
    }
    const int unit = rt::free_unit(10, 99);
    if (rt::open_unit(unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
        messages.emplace_back("Open procedure was impossible for the Input Siftora File!");
        return -1;
    }
    // The reading is a function of its own so that the unit is closed here on each of its ways
    // out, early errors included.
    const int status = read_red_lines(unit, name, job, messages);
    rt::close_unit(unit);
    return status;
}

// Returns 0, or -1 for a bad KVEC, an error in the TWIN block or a file without a job line. The
// job may be partly filled by then; a caller that wants the old one back must have kept a copy.
int read_red_lines(int unit, const std::string &name, Red_Job &job,
                   std::vector<std::string> &messages) {
    // A malformed number keeps the old value and flag; the reading goes on.
    auto bad = [&](std::string_view key) {
        messages.push_back("Error reading the " + std::string(key) + " line of the file " + name +
                           ": the value is kept");
    };
    // A file without one line of a job (empty, or of another kind) is no job to open.
    static constexpr std::array<std::string_view, 16> job_keys{
        "TITLE", "INPFI", "OUTFI", "KVEC ", "TRANS", "SCALE", "SPGR ", "EPSIL",
        "NFRDL", "CELL ", "WAVE ", "HKL_T", "WARN ", "POWDE", "TWIN ", "DOMAI"};
    bool job_line = false;
    std::string raw;
    while (rt::read_record(unit, raw) == 0) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string line(trim_left(cut(raw, 132)));
        // A '#' starts a remark only inside a TWIN block; here such a line is just an unknown key
        // and is passed over.
        if (line.empty() || line[0] == '!')
            continue;
        // A record is blank beyond its end: a bare "TWIN" or "CELL" line has its blank.
        std::string key = lkrn_string_utilities::u_case(lkrn_text::fit(line, 5));
        // siftora takes its four-letter keys whatever follows them (a tab, a colon, a longer
        // word), TWIN aside, whose TWIN_ items belong to its block.
        for (const std::string_view four : {"KVEC", "SPGR", "CELL", "WAVE", "WARN"})
            if (key.starts_with(four))
                key = std::string(four) + " ";
        // Once true it stays true. STATI is not in the list, so it does not make a file a job by
        // itself.
        job_line = job_line || std::find(job_keys.begin(), job_keys.end(), key) != job_keys.end();
        // The value starts at the first blank, whatever the length of the key word, and keeps
        // blanks inside it: "INPFIL my data.hkl" gives "my data.hkl".
        auto after_blank = [&]() -> std::string {
            const auto b = line.find(' ');
            return b == std::string::npos ? std::string() : std::string(trim(line.substr(b)));
        };
        if (key == "TITLE") {
            job.title = cut(trim(from(line, 6)), 80);
        } else if (key == "INPFI") {
            job.reflection_file = cut(after_blank(), 256);
        } else if (key == "OUTFI") {
            job.output_code = cut(after_blank(), 256);
        } else if (key == "KVEC ") {
            // Unlike the other numeric lines, a bad propagation vector ends the reading.
            if (!numbers(from(line, 6), job.kvec)) {
                messages.emplace_back("Error reading the propagation vector!");
                return -1;
            }
            job.k_given = true;
        } else if (key == "TRANS") {
            const auto b = line.find(' ');
            if (b != std::string::npos && matrix(std::string_view(line).substr(b), job.transf))
                job.transf_given = true;
            else
                bad("TRANSF");
        } else if (key == "SCALE") {
            // A one-element copy, because numbers fills a span; job.scale changes only when the
            // read succeeds. EPSIL, WAVE and WARN work the same way.
            std::array<float, 1> v{job.scale};
            if (numbers(from(line, 7), v)) {
                job.scale = v[0];
                job.scale_given = true;
            } else {
                bad("SCALE");
            }
        } else if (key == "SPGR ") {
            job.space_group = cut(trim(from(line, 6)), 60);
        } else if (key == "EPSIL") {
            std::array<float, 1> v{job.epsilon};
            if (numbers(from(line, 7), v)) {
                job.epsilon = v[0];
                job.epsilon_given = true;
            } else {
                bad("EPSIL");
            }
        } else if (key == "NFRDL") {
            // The line can only switch friedel off. Its absence changes nothing, so the job must
            // be reset beforehand to get the default of true.
            job.friedel = false;
        } else if (key == "CELL ") {
            // Six numbers or none: lengths and angles are stored together, so a line with only
            // three lengths leaves the old cell whole.
            std::array<float, 6> v{};
            if (numbers(from(line, 6), v)) {
                job.cell_lengths = {v[0], v[1], v[2]};
                job.cell_angles = {v[3], v[4], v[5]};
                job.cell_given = true;
            } else {
                bad("CELL");
            }
        } else if (key == "WAVE ") {
            std::array<float, 1> v{job.wavelength};
            if (numbers(from(line, 6), v)) {
                job.wavelength = v[0];
                job.wave_given = true;
            } else {
                bad("WAVE");
            }
        } else if (key == "HKL_T") {
            int k = 0;
            if (rt::read_list(from(line, 6), {k}) == 0)
                job.hkl_format = k;
            else
                bad("HKL_T");
        } else if (key == "WARN ") {
            std::array<float, 1> v{job.warn};
            if (numbers(from(line, 7), v)) {
                job.warn = v[0];
                job.warn_given = true;
            } else {
                bad("WARN");
            }
        } else if (key == "POWDE") {
            job.powder = true;
        } else if (key == "TWIN ") {
            // Reads on in the same unit; twin is set only after the block has ended without an
            // error.
            if (read_twin(unit, job, messages) == Twin_End::Error)
                return -1;
            job.twin = true;
        } else if (key == "DOMAI") {
            job.domain = true;
        } else if (key == "STATI") {
            job.statistics = true;
        }
    }
    if (!job_line) {
        messages.push_back("The file " + name +
                           " holds no Siftora job: none of its lines is a TITLE, INPFIL, OUTFIL, "
                           "CELL, SPGR ... line");
        return -1;
    }
    return 0;
}

// The keys and columns must stay those that read_red_lines and read_twin expect. The shell also
// compares these lines to find unsaved changes, so equal jobs must give equal lines.
std::vector<std::string> Red_File_Lines(const Red_Job &j) {
    std::vector<std::string> out;
    out.push_back("TITLE " + text_of(j.title));
    out.push_back("INPFIL " + text_of(j.reflection_file));
    // The outputs keep the name the job gives them; a job without one names them by its code.
    const std::string_view outputs = trim(j.output_code);
    // With the code "nacl" and no output name this gives "OUTFIL nacl".
    out.push_back("OUTFIL " + std::string(outputs.empty() ? trim(j.code) : outputs));
    if (j.cell_given)
        out.push_back("CELL " + laid_out(Values_Text(j.cell_lengths, "f12.6") +
                                         Values_Text(j.cell_angles, "f12.4")));
    if (!trim(j.space_group).empty())
        out.push_back("SPGR " + std::string(trim(j.space_group)));
    if (j.wave_given)
        out.push_back("WAVE " + laid_out(Values_Text({&j.wavelength, 1}, "f12.5")));
    out.push_back("HKL_T " + rt::write_fmt("(i4)", {j.hkl_format}));
    if (j.transf_given)
        out.push_back("TRANSF " + laid_out(Matrix_Text(j.transf, "f12.4")));
    if (!j.friedel)
        out.push_back("NFRDL ");
    if (j.scale_given)
        out.push_back("SCALE " + Values_Text({&j.scale, 1}, "g12.4"));
    if (j.powder)
        out.push_back("POWDER ");
    if (j.epsilon_given)
        out.push_back("EPSIL " + Values_Text({&j.epsilon, 1}, "f12.4"));
    if (j.warn_given)
        out.push_back("WARN " + Values_Text({&j.warn, 1}, "f12.4"));
    if (j.k_given)
        out.push_back("KVEC " + Values_Text(j.kvec, "f12.4"));
    if (j.domain)
        out.push_back("DOMAIN ");
    if (j.statistics)
        out.push_back("STATI ");
    // The block is written only for a twin job; the name, type and TWIN_mac lines then appear even
    // when they are blank or zero.
    if (j.twin) {
        auto mat = [](const Matrix &m) { return laid_out(Matrix_Text(m, "f12.4")); };
        out.push_back("TWIN ");
        out.push_back("TWIN_nam " + text_of(j.twin_name));
        out.push_back("TWIN_typ " + rt::write_fmt("(i4)", {j.twin_type}));
        if (j.twin_trf_given)
            out.push_back("TWIN_trf " + mat(j.twin_trf));
        // The second bound keeps the loop inside the array should n_domains hold a larger number.
        for (int d = 0; d < j.n_domains && d < Max_Domains; ++d)
            out.push_back("TWIN_mat " + mat(j.domains[d]));
        if (j.ub_given)
            out.push_back("TWIN_ubm " + mat(j.ub));
        out.push_back("TWIN_mac " + text_of(j.diffractometer));
        if (j.twin_spg_given)
            out.push_back("TWIN_spg " + std::string(trim(j.twin_spg)));
        out.push_back("TWIN_end ");
    }
    return out;
}

int Write_Red_File(std::string_view file, const Red_Job &job, std::string &message) {
    std::string text;
    // The whole text is built first, so the file is replaced in one call.
    for (const std::string &l : Red_File_Lines(job))
        text += l + "\n";
    const std::string name(trim(file));
    if (rt::replace_file_text(name, text) != 0) {
        message = "Save procedure was impossible for the Input Siftora File! (" + name + ")";
        return -1;
    }
    return 0;
}

} // namespace lkrn_gsiftora
