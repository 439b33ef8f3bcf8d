// Every program that writes files, run as a process: on a disk whose writes fail (the
// run-time's fault seam, LATKERN_WRITE_FAULT) the run ends with status 1 and names each file
// it could not write, and every file of an earlier good run is still whole; a kstr killed at
// any moment leaves its earlier results; names with blanks, quotes and other printable
// characters are taken whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/runtime/files.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Outputs_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Output_Examples = Outputs_Data / ".." / ".." / "examples";

// ENOSPC, the error of a full disk.
const std::string Full_Disk = "LATKERN_WRITE_FAULT=28";

bool output_has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

void copy_in(const fs::path &from, const fs::path &to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A program, the files it reads (put in the folder by `prepare`, named by the code given)
// and its command line for that code.
struct Program {
    std::string name;
    std::string exe;
    std::function<void(const fs::path &dir, const std::string &code)> prepare;
    std::function<std::vector<std::string>(const std::string &code)> args;
    std::string input = "\n";
};

const std::string Nacl_Red_Items = "CELL 5.641087 5.641087 5.641087 90 90 90\n"
                                   "WAVE 0.71073\n"
                                   "SPGR F m -3 m\n"
                                   "HKL_T 0\n";

const std::string Fourier_Commands = "TITL NaCl from SHELXL\n"
                                     "cell 5.641087 5.641087 5.641087 90 90 90\n"
                                     "spgr F m -3 m\n"
                                     "four fobs\n"
                                     "file fou nacl.fou\n"
                                     "scan 5\n"
                                     "file bin\n"
                                     "list dist\n";

const std::string Rutile_Optimisation = "OPTI bond-valence 1\n"
                                        "KST_CMD conn Ti O 0 2.1\n"
                                        "VARY XYZ O 0.2 0.4 0.01\n"
                                        "SIM_ANN\n"
                                        "TEMPARM 1.0 0.9 20\n"
                                        "ALGOR_T 0 1 30 5 0.1\n"
                                        "SEEDVAL 123\n";

std::vector<std::string> code_only(const std::string &code) {
    return {code};
}

const std::vector<Program> &programs() {
    static const std::vector<Program> list{
        {"siftora", SIFTORA_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "single_crystal" / "NaCl.hkl", d / "NaCl.hkl");
             write_file(d / (code + ".red"),
                        "TITLE test\nINPFIL NaCl.hkl\nOUTFIL " + code + "\n" + Nacl_Red_Items);
         },
         code_only},
        {"fourier", FOURIER_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "fourier" / "nacl.fou", d / "nacl.fou");
             write_file(d / (code + ".inp"), Fourier_Commands);
         },
         code_only},
        {"orbisect", ORBISECT_PATH,
         [](const fs::path &d, const std::string &code) {
             write_file(d / (code + ".smb"),
                        "SPGR F m -3 m\nBASIR AXIAL\nKVEC 0.5 0.5 0.5 L\nATOM Mn Mn 0 0 0\n");
         },
         code_only},
        {"vexpro", VEXPRO_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "vexpro" / "mno.sat", d / (code + ".sat"));
         },
         code_only},
        {"PAIRON", PAIRON_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "pairon" / "nacl_xray.lkf", d / (code + ".lkf"));
         },
         code_only},
        {"quevalt", QUEVALT_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "quevalt" / "rutile.cif", d / (code + ".cif"));
         },
         code_only},
        {"CORPEX", CORPEX_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "corpex" / "so4.lkf", d / (code + ".lkf"));
         },
         code_only},
        {"Quellmark", QUELLMARK_PATH,
         [](const fs::path &d, const std::string &code) {
             write_file(d / (code + ".lkf"),
                        read_file(Outputs_Data / "quevalt" / "rutile.lkf") + Rutile_Optimisation);
         },
         code_only},
        {"trinac06", TRINAC06_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "trinac06" / "lab6.qdx", d / (code + ".qdx"));
         },
         [](const std::string &code) { return std::vector<std::string>{code + ".qdx"}; }},
        {"Phasmoro", PHASMORO_PATH,
         [](const fs::path &d, const std::string &code) {
             copy_in(Outputs_Data / "structure_files" / "cif" / "PbSO4_neutron_GSASII_refined.cif",
                     d / (code + ".cif"));
         },
         [](const std::string &code) { return std::vector<std::string>{code + ".cif"}; }},
        {"kstr", KSTR_PATH,
         [](const fs::path &d, const std::string &code) {
             for (const char *f : {"PBSO4.CWN", "inst_neutron.prm"})
                 copy_in(Output_Examples / "pbso4n" / f, d / f);
             copy_in(Output_Examples / "pbso4n" / "pbso4n.pcr", d / (code + ".pcr"));
         },
         code_only},
    };
    return list;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> files_of(const fs::path &dir) {
    std::map<std::string, std::string> m;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            m[e.path().filename().string()] = read_file(e.path());
    return m;
}

// The program run with no room for a byte in a file (ulimit -f 0), its standard output
// passed on through a pipe, which the limit does not bound; the status is its own.
lkrn_test::Process_Result run_without_file_room(const Program &p, const std::string &code,
                                                const fs::path &dir) {
    std::vector<std::string> args{
        "-c", "{ (ulimit -f 0 && exec \"$0\" \"$@\"); echo \"status $?\"; } | cat", p.exe};
    for (const std::string &a : p.args(code))
        args.push_back(a);
    auto r = run_process("/bin/sh", args, dir, p.input);
    const std::size_t at = r.out.rfind("status ");
    r.status = at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 7));
    r.out.resize(at == std::string::npos ? r.out.size() : at);
    return r;
}

// On a full disk, or past the size a file may have, every program ends with status 1, names
// the files it could not write and leaves every file of the good run before it as it was,
// with no new file beside them.
TEST(ProgramOutputs, AFullDiskDestroysNothing) {
    struct Failure {
        const char *what;
        std::function<lkrn_test::Process_Result(const Program &, const fs::path &)> run;
        std::string reason;
    };
    const std::vector<Failure> failures{
        {"full disk",
         [](const Program &p, const fs::path &dir) {
             return run_process(p.exe, p.args("job"), dir, p.input, {Full_Disk});
         },
         "No space left on device"},
        // The signal of the limit ended the run unseen, its outputs lost with no word.
        {"size limit",
         [](const Program &p, const fs::path &dir) { return run_without_file_room(p, "job", dir); },
         "File too large"},
    };
    for (const Failure &x : failures)
        for (const Program &p : programs()) {
            SCOPED_TRACE(p.name + ", " + x.what);
            lkrn_test::Scratch_Dir scratch;
            const fs::path dir = scratch.path() / "run";
            fs::create_directories(dir);
            p.prepare(dir, "job");
            const auto inputs = files_of(dir);
            const auto good = run_process(p.exe, p.args("job"), dir, p.input);
            ASSERT_EQ(good.status, 0) << good.out;
            const auto before = files_of(dir);
            std::vector<std::string> outputs;
            for (const auto &[name, text] : before)
                if (!inputs.count(name) || inputs.at(name) != text)
                    outputs.push_back(name);
            ASSERT_FALSE(outputs.empty());

            const auto full = x.run(p, dir);
            EXPECT_EQ(full.status, 1) << full.out;
            int named = 0;
            for (const std::string &f : outputs)
                named +=
                    output_has(full.out, " => Error writing file: " + f + " (" + x.reason + ")");
            EXPECT_GE(named, 1) << full.out;
            // A failed write is not blamed on a file that was read.
            for (const auto &[name, text] : inputs)
                EXPECT_FALSE(output_has(full.out, " => " + name + ": Error writing")) << full.out;
            // Nothing that could not be written is announced as written.
            for (const char *said :
                 {"see output file", "has been created", "Results in file", "PLEASE READ THE"})
                EXPECT_FALSE(output_has(full.out, said)) << full.out;
            const auto after = files_of(dir);
            EXPECT_EQ(after.size(), before.size());
            for (const auto &[name, text] : before) {
                ASSERT_TRUE(after.count(name)) << name;
                EXPECT_TRUE(after.at(name) == text) << name << " changed";
            }
        }
}

// A text with one part replaced (the first, which must be there).
void edit_file(const fs::path &file, const std::string &from, const std::string &to) {
    std::string text = read_file(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    write_file(file, text.replace(at, from.size(), to));
}

// A run refused after it opened its outputs leaves every file of the good run before it as it
// was, no new file beside them, and names the input at fault.
TEST(ProgramOutputs, ARefusedRunKeepsEarlierResults) {
    struct Refusal {
        std::string program;
        std::string file; // of the code "job"
        std::string from, to;
    };
    const std::vector<Refusal> refusals = {
        {"siftora", "NaCl.hkl", "", "1000   0   0   10.00    1.00\n"},
        {"fourier", "job.inp", "spgr F m -3 m", "spgr X q -3 m"},
        {"orbisect", "job.smb", "KVEC 0.5 0.5 0.5 L\n", ""},
        {"CORPEX", "job.lkf", "CELL 8.46468", "CELL NaN"},
        {"Quellmark", "job.lkf", "TEMPARM 1.0 0.9 20", "TEMPARM 1.0 0.9 0"},
        {"vexpro", "job.sat", "CWTOL 1.0000 0.100", "CWTOL 1.0000 nan"},
        {"PAIRON", "job.lkf", "RADIATION X", "RADIATION electrons"},
    };
    for (const Refusal &x : refusals) {
        SCOPED_TRACE(x.program);
        const auto p = std::find_if(programs().begin(), programs().end(),
                                    [&](const Program &q) { return q.name == x.program; });
        ASSERT_NE(p, programs().end());
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        p->prepare(dir, "job");
        const auto good = run_process(p->exe, p->args("job"), dir, p->input);
        ASSERT_EQ(good.status, 0) << good.out;
        edit_file(dir / x.file, x.from, x.to);
        const auto before = files_of(dir);
        const auto refused = run_process(p->exe, p->args("job"), dir, p->input);
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_TRUE(output_has(refused.out, " => " + x.file)) << refused.out;
        const auto after = files_of(dir);
        EXPECT_EQ(after.size(), before.size());
        for (const auto &[name, text] : before) {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == text) << name << " changed";
        }
    }
}

// The temporaries a killed run left beside its outputs are cleared by the next run, in every
// program that writes files; one that a running writer holds (its lock taken here) is left
// to it.
TEST(ProgramOutputs, TheNextRunClearsWhatAKilledRunLeft) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"siftora", {"job.out", "job.int", "job.rej"}},
        {"fourier", {"job.fout", "job.pks", "job.bin", "job.vts", "job.pdb", "job.pgrid"}},
        {"orbisect", {"job.obr", "job.ks"}},
        {"vexpro", {"job.kup"}},
        {"PAIRON", {"job_pdf.out", "job.prf", "job.xys", "job_pairs.lst"}},
        {"quevalt", {"job.bvs", "LKF_file.lkf"}},
        {"CORPEX", {"job.tpcr"}},
        {"Quellmark",
         {"job.out", "job.kst", "job.vesta", "job_gen.cif", "job_sol.lkf", "summary.bvs"}},
        {"trinac06", {"job.ind", "job.ucp", "job.ord", "job_1.cry", "job_trinac_cell.sum"}},
        {"Phasmoro", {"job.pcr"}},
    };
    for (const auto &[name, outputs] : cases) {
        SCOPED_TRACE(name);
        const auto p = std::find_if(programs().begin(), programs().end(),
                                    [&n = name](const Program &q) { return q.name == n; });
        ASSERT_NE(p, programs().end());
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        p->prepare(dir, "job");
        for (const std::string &f : outputs)
            write_file(dir / ("." + f + ".new-a1B2c3"), "left by a killed run\n");
        const fs::path held = dir / ("." + outputs[0] + ".new-Held00");
        write_file(held, "still being written\n");
        const int fd = ::open(held.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const auto r = run_process(p->exe, p->args("job"), dir, p->input);
        ::close(fd);
        EXPECT_EQ(r.status, 0) << r.out;
        for (const std::string &f : outputs) {
            EXPECT_TRUE(fs::exists(dir / f)) << f;
            EXPECT_FALSE(fs::exists(dir / ("." + f + ".new-a1B2c3"))) << f;
        }
        EXPECT_TRUE(fs::exists(held));
    }
}

// An input without line ends (a device) is refused at the first line past the bound, naming
// the file and the line, with status 1: it was read whole into memory until the kernel
// stopped the program.
TEST(ProgramOutputs, AnInputWithoutLineEndsIsRefused) {
    struct Reader {
        std::string exe, input;
        std::vector<std::string> args;
        std::string commands = {}; // a file that names the input, when the program needs one
    };
    const std::vector<Reader> readers = {
        {SIFTORA_PATH,
         "z.hkl",
         {"j"},
         "TITLE t\nINPFIL z.hkl\nOUTFIL o\nCELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\nHKL_T 1\n"},
        {FOURIER_PATH,
         "z.fou",
         {"j"},
         "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou z.fou\n"},
        {CORPEX_PATH, "z.lkf", {"z"}},
        {ORBISECT_PATH, "z.smb", {"z.smb"}},
        {VEXPRO_PATH, "z.sat", {"z"}},
        {QUELLMARK_PATH, "z.lkf", {"z"}},
        {QUEVALT_PATH, "z.cif", {"z.cif"}},
        {KSTR_PATH, "z.pcr", {"z"}},
        {PHASMORO_PATH, "z.cif", {"z.cif"}},
        {TRINAC06_PATH, "z.qdx", {"z.qdx"}},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.exe);
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path();
        fs::create_symlink("/dev/zero", dir / r.input);
        if (!r.commands.empty())
            write_file(dir / (r.exe == SIFTORA_PATH ? "j.red" : "j.inp"), r.commands);
        const auto run = run_process(r.exe, r.args, dir, "\n");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(output_has(run.out, " => " + r.input +
                                            ", line 1: a line longer than 16777216 "
                                            "characters: not a text file of the suite\n"))
            << run.out;
    }
}

namespace {

// The lines of a written file less those that tell the clock (dates, times, CPU seconds and
// minutes).
std::string clockless(const std::string &text) {
    static const std::regex clock(
        "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]|CPU|TIME|[Tt]ime|seconds|[0-9] minutes");
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        if (!std::regex_search(line, clock))
            out += line;
        at = end;
    }
    return out;
}

// The text with each line end (LF or CR LF) made `end`.
std::string with_line_ends(const std::string &text, const char *end) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            continue;
        out += text[k] == '\n' ? std::string(end) : std::string(1, text[k]);
    }
    return out;
}

} // namespace

// Inputs as other systems and editors leave them: CR LF line ends, old Mac CR line ends, a
// byte-order mark, a DOS end-of-file Ctrl-Z, a last line without its line end give the plain
// run's files and console.
TEST(ProgramOutputs, InputsFromOtherSystemsGiveThePlainRun) {
    struct Form {
        const char *name;
        std::string (*make)(const std::string &);
    };
    const Form forms[] = {
        {"crlf", [](const std::string &t) { return with_line_ends(t, "\r\n"); }},
        {"cr", [](const std::string &t) { return with_line_ends(t, "\r"); }},
        {"bom cr", [](const std::string &t) { return "\xEF\xBB\xBF" + with_line_ends(t, "\r"); }},
        {"dos ctrl-z", [](const std::string &t) { return with_line_ends(t, "\r\n") + "\x1A"; }},
        {"bom", [](const std::string &t) { return "\xEF\xBB\xBF" + t; }},
        {"no final line end",
         [](const std::string &t) { return t.substr(0, t.find_last_not_of('\n') + 1); }},
    };
    for (const Program &p : programs()) {
        lkrn_test::Scratch_Dir scratch;
        const fs::path plain_dir = scratch.path() / "plain";
        fs::create_directories(plain_dir);
        p.prepare(plain_dir, "z");
        const auto inputs = files_of(plain_dir);
        const auto plain = run_process(p.exe, p.args("z"), plain_dir, p.input);
        ASSERT_EQ(plain.status, 0) << p.name << plain.out;
        const auto written = files_of(plain_dir);
        for (const Form &f : forms) {
            SCOPED_TRACE(p.name + " " + f.name);
            const fs::path dir = scratch.path() / f.name;
            fs::create_directories(dir);
            for (const auto &[name, text] : inputs) {
                const bool is_text = text.find('\0') == std::string::npos;
                write_file(dir / name, is_text ? f.make(text) : text);
            }
            const auto r = run_process(p.exe, p.args("z"), dir, p.input);
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(clockless(r.out), clockless(plain.out));
            const auto got = files_of(dir);
            for (const auto &[name, text] : written) {
                if (inputs.count(name))
                    continue;
                ASSERT_TRUE(got.count(name)) << name;
                EXPECT_EQ(clockless(got.at(name)), clockless(text)) << name;
            }
            EXPECT_EQ(got.size(), written.size());
        }
    }
}

// Names as users give them: a code with blanks, quotes and other printable characters is
// the name of the files read and written, whole.
TEST(ProgramOutputs, NamesAreTakenWhole) {
    for (const std::string code :
         {"a b", "q\"t", "x'y&z;w", "\xC3\x85ngstr\xC3\xB6m \xC3\xA9", "-lead", "tab\there"}) {
        for (const Program &p : programs()) {
            SCOPED_TRACE(p.name + " with " + code);
            lkrn_test::Scratch_Dir scratch;
            const fs::path dir = scratch.path() / "run";
            fs::create_directories(dir);
            p.prepare(dir, code);
            const auto inputs = files_of(dir);
            const auto r = run_process(p.exe, p.args(code), dir, p.input);
            EXPECT_EQ(r.status, 0) << r.out;
            bool named = false;
            for (const auto &[name, text] : files_of(dir))
                named = named || (!inputs.count(name) && name.rfind(code, 0) == 0);
            EXPECT_TRUE(named) << "no new file begins with the code";
        }
    }
}

// A code in another folder, whose folders hold points: the files are read from there and
// every output lands beside them, none in the folder the program runs in.
TEST(ProgramOutputs, OutputsLandBesideACodeInAFolderWithPoints) {
    for (const std::string code : {"sub.d/job", "../up.1/job", "./a.b/c.d/job"}) {
        for (const Program &p : programs()) {
            SCOPED_TRACE(p.name + " with " + code);
            lkrn_test::Scratch_Dir scratch;
            const fs::path dir = scratch.path() / "run";
            const fs::path beside = (dir / code).parent_path();
            fs::create_directories(beside);
            p.prepare(dir, code);
            const auto here = files_of(dir);
            const auto inputs = files_of(beside);
            const auto r = run_process(p.exe, p.args(code), dir, p.input);
            EXPECT_EQ(r.status, 0) << r.out;
            bool named = false;
            for (const auto &[name, text] : files_of(beside))
                named = named || (!inputs.count(name) && name.rfind("job", 0) == 0);
            EXPECT_TRUE(named) << "no new file beside the input";
            // Files of fixed names (a settings file, the summaries of a run without a code)
            // belong to the folder the program runs in.
            for (const auto &[name, text] : files_of(dir))
                EXPECT_TRUE(here.count(name) || name == "trinac04.ini" || name == "summary.bvs" ||
                            name == "LKF_file.lkf")
                    << name << " written where the program ran";
        }
    }
}

// An output whose name is taken by a folder is not written: the run ends with status 1 and
// names it, and the folder is left as it was. kstr's viewer file, fourier's exports,
// PAIRON's listing and Quellmark's viewer, CIF, VESTA and bond-valence files were passed over
// with status 0.
TEST(ProgramOutputs, AnOutputThatIsAFolderIsNamed) {
    for (const Program &p : programs()) {
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        p.prepare(dir, "job");
        const auto inputs = files_of(dir);
        ASSERT_EQ(run_process(p.exe, p.args("job"), dir, p.input).status, 0) << p.name;
        for (const auto &[name, text] : files_of(dir)) {
            if (inputs.count(name))
                continue;
            SCOPED_TRACE(p.name + ", " + name);
            fs::remove(dir / name);
            fs::create_directory(dir / name);
            const auto r = run_process(p.exe, p.args("job"), dir, p.input);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_TRUE(output_has(r.out, name)) << r.out;
            EXPECT_TRUE(fs::is_directory(dir / name));
            fs::remove(dir / name);
            write_file(dir / name, text);
        }
    }
}

// The input named by the code missing, empty or a folder: every program ends with status 1
// and names it. A folder was "a file that contains nothing" to vexpro, PAIRON, Quellmark and
// Phasmoro.
TEST(ProgramOutputs, AnInputMissingEmptyOrAFolderIsNamed) {
    struct Fault {
        const char *what;
        void (*make)(const fs::path &);
    };
    const Fault faults[] = {
        {"missing", [](const fs::path &f) { fs::remove(f); }},
        {"empty", [](const fs::path &f) { write_file(f, ""); }},
        {"folder",
         [](const fs::path &f) {
             fs::remove(f);
             fs::create_directory(f);
         }},
    };
    for (const Fault &x : faults)
        for (const Program &p : programs()) {
            // kstr's control file has tests of its own.
            if (p.name == "kstr")
                continue;
            SCOPED_TRACE(p.name + ", " + x.what);
            lkrn_test::Scratch_Dir scratch;
            const fs::path dir = scratch.path() / "run";
            fs::create_directories(dir);
            p.prepare(dir, "job");
            // The one file of the code.
            std::string input;
            for (const auto &[name, text] : files_of(dir))
                if (name.starts_with("job."))
                    input = name;
            x.make(dir / input);
            const auto r = run_process(p.exe, p.args("job"), dir, p.input);
            EXPECT_EQ(r.status, 1) << r.out;
            // quevalt looks for the code's .lkf, then its .cif, and names both in one line.
            const bool both = p.name == "quevalt" && std::string(x.what) == "missing";
            EXPECT_TRUE(output_has(r.out, both ? "job.lkf (or .cif) does'nt exist!" : input))
                << r.out;
            if (std::string(x.what) == "folder") {
                EXPECT_FALSE(output_has(r.out, "contains nothing")) << r.out;
            }
        }
}

// An input named as an output of its own run (by its name, or through a link) is refused
// before anything is written, naming it, with status 1: it was read, then replaced by the
// output, and the run ended with status 0.
TEST(ProgramOutputs, AnInputNamedAsItsOutputIsKept) {
    struct Case {
        std::string exe;
        std::vector<std::string> args;
        // The input and the file of tests/data it holds (none: a magnetic group's irreps).
        std::string input, data;
        std::string commands = {}, command_file = {};
        std::string link = {}; // a link to the input, named as an output
    };
    const std::string nacl_fou = "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n"
                                 "four fobs\nfile fou ";
    const std::vector<Case> cases{
        {CORPEX_PATH, {"job.tpcr"}, "job.tpcr", "corpex/so4.lkf"},
        {CORPEX_PATH, {"so4.lkf", "out"}, "so4.lkf", "corpex/so4.lkf", "", "", "out.tpcr"},
        {ORBISECT_PATH, {"job.obr"}, "job.obr", ""},
        {ORBISECT_PATH, {"job.ks"}, "job.ks", ""},
        {TRINAC06_PATH, {"job.ind"}, "job.ind", "trinac06/lab6.qdx"},
        {TRINAC06_PATH, {"job.ucp"}, "job.ucp", "trinac06/lab6.qdx"},
        {VEXPRO_PATH, {"job.kup"}, "job.kup", "vexpro/mno.sat"},
        {SIFTORA_PATH,
         {"job"},
         "job.int",
         "single_crystal/NaCl.hkl",
         "TITLE t\nINPFIL job.int\nOUTFIL job\nCELL 5.641087 5.641087 5.641087 90 90 90\n"
         "WAVE 0.71073\nSPGR F m -3 m\nHKL_T 0\n",
         "job.red"},
        {FOURIER_PATH,
         {"job"},
         "job.pks",
         "fourier/nacl.fou",
         nacl_fou + "job.pks\nscan 5\n",
         "job.inp"},
        {FOURIER_PATH,
         {"job", "job.inp"},
         "job.inp",
         "fourier/nacl.fou",
         nacl_fou + "nacl.fou\n",
         "job.inp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fs::path(c.exe).filename().string() + " " + c.input);
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path();
        const fs::path input = dir / (c.command_file == c.input ? "nacl.fou" : c.input);
        if (c.data.empty())
            write_file(input, "SPGR F m -3 m\nBASIR AXIAL\nKVEC 0.5 0.5 0.5 L\nATOM Mn Mn 0 0 0\n");
        else
            copy_in(Outputs_Data / c.data, input);
        if (!c.command_file.empty())
            write_file(dir / c.command_file, c.commands);
        if (!c.link.empty())
            fs::create_symlink(c.input, dir / c.link);
        const auto before = files_of(dir);
        const auto r = run_process(c.exe, c.args, dir, "\n\n\n");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(output_has(r.out, " => " + c.input +
                                          ": the run would write its output over this input: "
                                          "nothing is written") ||
                    output_has(r.out, " => " + c.input +
                                          ": The run would write its output over this input: "
                                          "nothing is written"))
            << r.out;
        const auto after = files_of(dir);
        for (const auto &[name, text] : before) {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == text) << name << " changed";
        }
        EXPECT_TRUE(c.link.empty() || fs::is_symlink(dir / c.link));
    }
}

// A folder the user may read but not write: every program ends with status 1, names an
// output it could not create and leaves the folder as it was. trinac06 said its listing was
// "not found", as of a missing input.
TEST(ProgramOutputs, AFolderThatCannotBeWrittenIsNamed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "runs the programs as another user, which needs root";
    static const std::regex not_found(" => (.*): not found");
    for (const Program &p : programs()) {
        SCOPED_TRACE(p.name);
        lkrn_test::Scratch_Dir scratch;
        const std::string exe = lkrn_test::unprivileged_copy(p.exe, scratch.path());
        if (exe.empty())
            GTEST_SKIP() << "the user nobody cannot enter the scratch folder";
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        p.prepare(dir, "job");
        const auto inputs = files_of(dir);
        fs::permissions(scratch.path(), fs::perms::all);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        const auto r = run_process(exe, p.args("job"), dir, p.input, {}, true);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(output_has(r.out, "job")) << r.out;
        for (std::sregex_iterator m(r.out.begin(), r.out.end(), not_found), end; m != end; ++m)
            EXPECT_TRUE(inputs.count((*m)[1].str())) << m->str();
        EXPECT_FALSE(output_has(r.out, "has been created")) << r.out;
        EXPECT_TRUE(files_of(dir) == inputs);
    }
}

// Tabulon's files, asked for in a session fed from a script: one that cannot be created ends
// the session with status 1, naming it (the session ended with 0); a long name is the name
// of the file written, whole (a name past 80 characters was cut).
TEST(ProgramOutputs, TabulonNamesTheFilesItCouldNotWrite) {
    const std::string long_name = std::string(200, 'u') + ".hkl";
    const auto unique_list = [](const std::string &name) {
        return "2\n5\nP m -3 m\n4 4 4 90 90 90\n0 0.3\n" + name + "\n\n0 0\n0\n0\n\n\n";
    };
    struct Case {
        std::string file, keys;
        bool blocked; // a folder takes the file's name
    };
    const std::vector<Case> cases{
        {"uniq.hkl", unique_list("uniq.hkl"), true},
        {"symoper.dat", "1\n2\nP 21/c\nF\n\n0\n0\n\n\n", true},
        {long_name, unique_list(long_name), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.substr(0, 20));
        lkrn_test::Scratch_Dir scratch;
        if (c.blocked)
            fs::create_directory(scratch.path() / c.file);
        const auto r = run_process(TABULON_PATH, {}, scratch.path(), c.keys);
        EXPECT_EQ(r.status, c.blocked ? 1 : 0) << r.out;
        EXPECT_EQ(output_has(r.out, "Error writing file: " + c.file + " (Is a directory)"),
                  c.blocked)
            << r.out;
        EXPECT_EQ(fs::is_directory(scratch.path() / c.file), c.blocked);
        if (!c.blocked) {
            EXPECT_TRUE(output_has(read_file(scratch.path() / c.file), "LIST OF UNIQUE"));
        }
    }
}

// A code in a folder whose name holds a dot ("v1.2/job", "./v1.2/job"), as gorbisect gives
// orbisect a whole path: the dot begins no extension, and the files read and written are
// those of the code in that folder. orbisect looked for "v1.2/job" itself.
TEST(ProgramOutputs, AFolderWithADotInTheCodeIsAFolder) {
    for (const std::string code : {"v1.2/job", "./v1.2/job"})
        for (const Program &p : programs()) {
            // Their control files name the other inputs from the run's folder; vexpro,
            // PAIRON and CORPEX cut the code at a dot wherever it stands, as their
            // descriptions give it.
            if (p.name == "siftora" || p.name == "fourier" || p.name == "kstr" ||
                p.name == "vexpro" || p.name == "PAIRON" || p.name == "CORPEX")
                continue;
            SCOPED_TRACE(p.name + " " + code);
            lkrn_test::Scratch_Dir scratch;
            const fs::path dir = scratch.path() / "run", sub = dir / "v1.2";
            fs::create_directories(sub);
            p.prepare(sub, "job");
            const auto inputs = files_of(sub);
            const auto beside = files_of(dir);
            const auto r = run_process(p.exe, p.args(code), dir, p.input);
            EXPECT_EQ(r.status, 0) << r.out;
            int written = 0;
            for (const auto &[name, text] : files_of(sub))
                written += !inputs.count(name) && name.starts_with("job");
            EXPECT_GE(written, 1) << r.out;
            for (const auto &[name, text] : files_of(dir))
                EXPECT_TRUE(beside.count(name) || !name.starts_with("v1")) << name;
        }
}

// A code whose path is longer than 256 characters, each of its names within the limit:
// the files read and written are those of the whole path. trinac06 cut its argument at 256.
TEST(ProgramOutputs, ALongPathIsTakenWhole) {
    const std::string folder(100, 'd'), code(160, 'c');
    for (const Program &p : programs()) {
        // Their control files name the other inputs from the run's folder.
        if (p.name == "siftora" || p.name == "fourier" || p.name == "kstr")
            continue;
        SCOPED_TRACE(p.name);
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run", sub = dir / folder;
        fs::create_directories(sub);
        p.prepare(sub, code);
        const auto inputs = files_of(sub);
        const auto r = run_process(p.exe, p.args(folder + "/" + code), dir, p.input);
        EXPECT_EQ(r.status, 0) << r.out;
        int written = 0;
        for (const auto &[name, text] : files_of(sub))
            written += !inputs.count(name) && name.starts_with(code);
        EXPECT_GE(written, 1) << r.out;
    }
}

// A code near the folder's limit of 255 bytes: the outputs, whose names fit, are written
// (the new file beside each had a name too long, and the run failed); a new file that a
// killed run left, its name cut to fit, is cleared by the next run. No name is cut: orbisect
// (at 40 characters), PAIRON (140), CORPEX (150), siftora's control lines (132) and
// Quellmark's viewer file (132) looked for an input of another name or wrote another file.
TEST(ProgramOutputs, ANameNearTheLimitIsWritten) {
    const std::string code(240, 'L');
    // The output whose new file a killed run left (".NAME.new-XXXXXX", NAME cut), or none.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"kstr", ".out"}, {"fourier", ".fout"}, {"vexpro", ""}, {"quevalt", ""}, {"Quellmark", ""},
        {"Phasmoro", ""}, {"orbisect", ""},     {"PAIRON", ""}, {"CORPEX", ""},  {"siftora", ""}};
    for (const auto &[name, output] : cases) {
        SCOPED_TRACE(name);
        const auto p = std::find_if(programs().begin(), programs().end(),
                                    [&n = name](const Program &q) { return q.name == n; });
        ASSERT_NE(p, programs().end());
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        p->prepare(dir, code);
        const std::string left = "." + (code + output).substr(0, 243) + ".new-a1B2c3";
        const bool clears = !output.empty();
        ASSERT_TRUE(!clears || left.size() == 255u);
        const auto inputs = files_of(dir);
        if (clears)
            write_file(dir / left, "left by a killed run\n");
        const auto r = run_process(p->exe, p->args(code), dir, p->input);
        EXPECT_EQ(r.status, 0) << r.out;
        int written = 0;
        for (const auto &[file, text] : files_of(dir))
            written += !inputs.count(file) && file.rfind(code, 0) == 0;
        EXPECT_GE(written, 1) << r.out;
        EXPECT_FALSE(fs::exists(dir / left));
        for (const auto &e : fs::directory_iterator(dir)) {
            const std::string file = e.path().filename().string();
            EXPECT_FALSE(file.starts_with(".")) << file;
            // A name begun with the code holds all of it.
            EXPECT_TRUE(!file.starts_with(code.substr(0, 30)) || file.starts_with(code))
                << file.size() << " characters: " << file.substr(file.size() - 8);
        }
    }
}

// A kstr killed at any moment of a run leaves the results of the run before it whole: each
// of its files is the old one, or a new one of as many lines and bytes.
TEST(ProgramOutputs, AKilledKstrLeavesItsEarlierResults) {
    lkrn_test::Scratch_Dir scratch;
    const fs::path dir = scratch.path() / "run";
    fs::create_directories(dir);
    const Program &k = programs().back();
    k.prepare(dir, "pbso4n");
    // Each run starts from the same control file, which a run rewrites.
    const std::string pcr = read_file(dir / "pbso4n.pcr");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(run_process(k.exe, k.args("pbso4n"), dir).status, 0);
    write_file(dir / "pbso4n.pcr", pcr);
    const auto run_time = std::chrono::steady_clock::now() - t0;
    const std::vector<std::string> results{"pbso4n.sum", "pbso4n.out", "pbso4n.prf"};
    std::map<std::string, std::string> good;
    for (const std::string &f : results)
        good[f] = read_file(dir / f);
    const int moments = 12;
    for (int m = 1; m <= moments; ++m) {
        SCOPED_TRACE("killed at " + std::to_string(m) + "/" + std::to_string(moments + 1));
        write_file(dir / "pbso4n.pcr", pcr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            const std::string out = (dir.parent_path() / "kstr.stdout").string();
            FILE *o = freopen(out.c_str(), "w", stdout);
            FILE *i = freopen("/dev/null", "r", stdin);
            (void)o;
            (void)i;
            execl(k.exe.c_str(), k.exe.c_str(), "pbso4n", static_cast<char *>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(run_time * m / (moments + 1));
        kill(pid, SIGKILL);
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        for (const std::string &f : results) {
            const std::string now = read_file(dir / f);
            // A new whole file differs from the old one in its times only.
            EXPECT_TRUE(now.size() == good[f].size() &&
                        lkrn_test::lines_of(now).size() == lkrn_test::lines_of(good[f]).size())
                << f << " is cut: " << now.size() << " bytes of " << good[f].size();
        }
    }
}

// A program started as a process in dir with its arguments, its standard output to a file
// beside dir.
pid_t start_program(const std::string &exe, const std::vector<std::string> &args,
                    const fs::path &dir) {
    std::vector<char *> argv{const_cast<char *>(exe.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        const std::string out = (dir.parent_path() / "program.stdout").string();
        FILE *o = freopen(out.c_str(), "w", stdout);
        FILE *i = freopen("/dev/null", "r", stdin);
        (void)o;
        (void)i;
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// The run summary (.rpa) that each run extends by one block of records, from "TITL" to a
// line of dashes: a run interrupted at any moment (Ctrl-C, the job manager's SIGTERM, a
// kill), also as soon as one of its files changes, leaves it as it was or with its run's
// block whole; the control file and the listings are the old ones or whole new ones, and
// the next run reads them and starts as the first did. A block larger than the file's
// buffer (two patterns) reached the file in parts during the run.
TEST(ProgramOutputs, AnInterruptedKstrExtendsItsRunSummaryByWholeBlocks) {
    struct Case {
        std::string example, code;
    };
    const std::vector<Case> cases{
        {"pbso4nx", "pbso4nx"}, {"lamno3n", "lamno3n_two_phases"}, {"pbso4n", "pbso4n"}};
    const std::string dashes(80, '-');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        for (const auto &e : fs::directory_iterator(Output_Examples / c.example))
            copy_in(e.path(), dir / e.path().filename());
        std::vector<std::string> pcr = lkrn_test::lines_of(read_file(dir / (c.code + ".pcr")));
        const auto flags = std::find(pcr.begin(), pcr.end(), "!Mat Pcr NLI Rpa Sym Sho");
        ASSERT_NE(flags, pcr.end());
        *(flags + 1) = "   0   1   0   1   0   0";
        std::string text;
        for (const std::string &l : pcr)
            text += l + "\n";
        write_file(dir / (c.code + ".pcr"), text);
        // Every run starts from the control file of the first one, so that a whole new listing
        // has the old one's lines.
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir).status, 0);
        const std::string refined = read_file(dir / (c.code + ".pcr"));
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir).status, 0);
        const auto run_time = std::chrono::steady_clock::now() - t0;
        const fs::path rpa = dir / (c.code + ".rpa");
        const std::size_t block_lines = lkrn_test::lines_of(read_file(rpa)).size() / 2;
        ASSERT_GT(block_lines, 10u);
        const std::vector<std::string> files{c.code + ".rpa", c.code + ".pcr", c.code + ".out",
                                             c.code + ".sum"};
        struct Moment {
            int signal;
            int eighths; // of the run's time; 0: as soon as one of its files changes
        };
        const std::vector<Moment> moments{{SIGKILL, 0}, {SIGINT, 0},  {SIGTERM, 0},
                                          {SIGINT, 2},  {SIGTERM, 4}, {SIGKILL, 6}};
        for (const Moment &m : moments) {
            SCOPED_TRACE("signal " + std::to_string(m.signal) + " at " + std::to_string(m.eighths) +
                         "/8");
            write_file(dir / (c.code + ".pcr"), refined);
            std::map<std::string, std::string> before;
            std::map<std::string, std::optional<lkrn_runtime::File_Stamp>> stamps;
            for (const std::string &f : files) {
                before[f] = read_file(dir / f);
                stamps[f] = lkrn_runtime::file_stamp((dir / f).string());
            }
            const pid_t pid = start_program(KSTR_PATH, {c.code}, dir);
            if (m.eighths > 0) {
                std::this_thread::sleep_for(run_time * m.eighths / 8);
            } else {
                for (bool changed = false; !changed && waitpid(pid, nullptr, WNOHANG) == 0;) {
                    for (const std::string &f : files)
                        changed =
                            changed || lkrn_runtime::file_stamp((dir / f).string()) != stamps[f];
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            }
            kill(pid, m.signal);
            waitpid(pid, nullptr, 0);
            const std::string now = read_file(rpa);
            ASSERT_GE(now.size(), before[files[0]].size());
            EXPECT_EQ(now.compare(0, before[files[0]].size(), before[files[0]]), 0);
            const auto added = lkrn_test::lines_of(now.substr(before[files[0]].size()));
            if (!added.empty()) {
                EXPECT_EQ(added.size(), block_lines);
                EXPECT_TRUE(added.front().starts_with("TITL ")) << added.front();
                EXPECT_EQ(added.back(), dashes);
                EXPECT_EQ(now.back(), '\n');
            }
            for (std::size_t k = 1; k < files.size(); ++k) {
                const std::string f = read_file(dir / files[k]);
                EXPECT_TRUE(
                    f == before[files[k]] ||
                    (f.size() == before[files[k]].size() &&
                     lkrn_test::lines_of(f).size() == lkrn_test::lines_of(before[files[k]]).size()))
                    << files[k] << " is cut: " << f.size() << " bytes of "
                    << before[files[k]].size();
            }
        }
        // The next run reads what the interrupted ones left and clears their new files.
        const std::size_t blocks = lkrn_test::lines_of(read_file(rpa)).size() / block_lines;
        EXPECT_EQ(lkrn_test::lines_of(read_file(rpa)).size() % block_lines, 0u);
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir).status, 0);
        EXPECT_EQ(lkrn_test::lines_of(read_file(rpa)).size(), (blocks + 1) * block_lines);
        for (const auto &e : fs::directory_iterator(dir))
            EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
    }
}

// A structure converted into a control file (Phasmoro) is saved through a scratch copy that
// is read back first: a run interrupted at any moment, also while that copy is there, leaves
// the control file of the run before it whole and no other file named like a control file
// (the copy, cut or whole, stood beside it as "job.pcr.savingPID.pcr"); the next run clears
// what was left and writes the same control file.
TEST(ProgramOutputs, AnInterruptedSaveLeavesNoCopyOfTheControlFile) {
    const auto p = std::find_if(programs().begin(), programs().end(),
                                [](const Program &q) { return q.name == "Phasmoro"; });
    ASSERT_NE(p, programs().end());
    lkrn_test::Scratch_Dir scratch;
    const fs::path dir = scratch.path() / "run";
    fs::create_directories(dir);
    p->prepare(dir, "job");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(run_process(p->exe, p->args("job"), dir, p->input).status, 0);
    const auto run_time = std::chrono::steady_clock::now() - t0;
    const auto good = files_of(dir);
    ASSERT_TRUE(good.count("job.pcr"));
    const auto scratch_there = [&dir] {
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".saving") != std::string::npos)
                return true;
        return false;
    };
    struct Moment {
        int signal;
        int eighths; // of the run's time; 0: as soon as the scratch copy is there
    };
    const std::vector<Moment> moments{{SIGINT, 0}, {SIGTERM, 0}, {SIGKILL, 0},
                                      {SIGINT, 3}, {SIGTERM, 5}, {SIGKILL, 7}};
    int caught = 0;
    for (const Moment &m : moments) {
        SCOPED_TRACE("signal " + std::to_string(m.signal) + " at " + std::to_string(m.eighths) +
                     "/8");
        const pid_t pid = start_program(p->exe, p->args("job"), dir);
        if (m.eighths > 0) {
            std::this_thread::sleep_for(run_time * m.eighths / 8);
        } else {
            while (!scratch_there() && waitpid(pid, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            caught += scratch_there();
        }
        kill(pid, m.signal);
        waitpid(pid, nullptr, 0);
        for (const auto &[name, text] : files_of(dir)) {
            if (name.starts_with("."))
                continue;
            ASSERT_TRUE(good.count(name)) << name << " (" << text.size() << " bytes)";
            EXPECT_TRUE(text == good.at(name)) << name << " changed";
        }
    }
    EXPECT_GT(caught, 0);
    ASSERT_EQ(run_process(p->exe, p->args("job"), dir, p->input).status, 0);
    EXPECT_FALSE(scratch_there());
    EXPECT_TRUE(files_of(dir) == good);
}

// The side files that a run writes from their first line (the background or difference
// pattern of Ppl 2 to 4, the profile CIF named from the data file): a run interrupted at
// any moment, also as soon as one of them changes, leaves each as it was or whole as an
// uninterrupted run writes it, never new lines over old ones (the .bac was written in place,
// in parts, and cut only at its close); the next run clears the new files the interrupted
// ones left beside them.
TEST(ProgramOutputs, AnInterruptedKstrLeavesItsSideFilesOldOrWhole) {
    struct Case {
        std::string example, code;
        int ppl, rpa;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases{
        {"pbso4n", "pbso4n", 2, 0, {"pbso4n.bac"}},
        {"pbso4n", "pbso4n", 3, 0, {"pbso4n.bac"}},
        {"pbso4n", "pbso4n", 4, 0, {"pbso4n.bac"}},
        {"lamno3n", "lamno3n", 0, -1, {"LaMnO3_50k_prof.cif"}},
        {"pbso4nx", "pbso4nx", 2, -1, {"PBSO4_prof.cif", "PBSO4_2_prof.cif"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + " Ppl " + std::to_string(c.ppl) + " Rpa " + std::to_string(c.rpa));
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path() / "run";
        fs::create_directories(dir);
        for (const auto &e : fs::directory_iterator(Output_Examples / c.example))
            copy_in(e.path(), dir / e.path().filename());
        std::vector<std::string> pcr = lkrn_test::lines_of(read_file(dir / (c.code + ".pcr")));
        // The flag under a heading set; the flags are written again four columns each.
        const auto set_field = [&pcr](const std::string &heading, std::size_t field, int value) {
            const auto at = std::find_if(pcr.begin(), pcr.end(), [&](const std::string &l) {
                return l.starts_with(heading);
            });
            ASSERT_NE(at, pcr.end()) << heading;
            std::string &line = *(at + 1);
            const std::size_t bang = line.find('!');
            std::istringstream in(line.substr(0, bang));
            std::vector<std::string> flags{std::istream_iterator<std::string>(in), {}};
            ASSERT_LT(field, flags.size()) << line;
            flags[field] = std::to_string(value);
            std::string rebuilt;
            for (const std::string &f : flags)
                rebuilt += std::string(4 - std::min<std::size_t>(f.size(), 4), ' ') + f;
            line = rebuilt + (bang == std::string::npos ? "" : "  " + line.substr(bang));
        };
        set_field("!Ipr Ppl", 1, c.ppl);
        set_field("!Mat Pcr NLI Rpa", 3, c.rpa);
        std::string text;
        for (const std::string &l : pcr)
            text += l + "\n";
        write_file(dir / (c.code + ".pcr"), text);
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir).status, 0);
        const std::string refined = read_file(dir / (c.code + ".pcr"));
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir).status, 0);
        const auto run_time = std::chrono::steady_clock::now() - t0;
        // What a whole run from the refined file writes, and an old file of the same size
        // whose every digit differs.
        std::map<std::string, std::string> whole, old;
        for (const std::string &f : c.files) {
            whole[f] = read_file(dir / f);
            ASSERT_GT(whole[f].size(), 1000u) << f;
            old[f] = whole[f];
            for (char &ch : old[f])
                if (ch >= '0' && ch <= '9')
                    ch = ch == '7' ? '8' : '7';
        }
        struct Moment {
            int signal;
            int eighths; // of the run's time; 0: as soon as one of the files changes
        };
        const std::vector<Moment> moments{{SIGKILL, 0}, {SIGINT, 0}, {SIGTERM, 0}, {SIGKILL, 7}};
        for (const Moment &m : moments) {
            SCOPED_TRACE("signal " + std::to_string(m.signal) + " at " + std::to_string(m.eighths) +
                         "/8");
            write_file(dir / (c.code + ".pcr"), refined);
            std::map<std::string, std::optional<lkrn_runtime::File_Stamp>> stamps;
            for (const std::string &f : c.files) {
                write_file(dir / f, old[f]);
                stamps[f] = lkrn_runtime::file_stamp((dir / f).string());
            }
            const pid_t pid = start_program(KSTR_PATH, {c.code}, dir);
            if (m.eighths > 0) {
                std::this_thread::sleep_for(run_time * m.eighths / 8);
            } else {
                for (bool changed = false; !changed && waitpid(pid, nullptr, WNOHANG) == 0;) {
                    for (const std::string &f : c.files)
                        changed =
                            changed || lkrn_runtime::file_stamp((dir / f).string()) != stamps[f];
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            }
            kill(pid, m.signal);
            waitpid(pid, nullptr, 0);
            for (const std::string &f : c.files) {
                const std::string now = read_file(dir / f);
                EXPECT_TRUE(now == old[f] || now == whole[f])
                    << f << ": " << now.size()
                    << " bytes, neither the old file nor a whole new one";
            }
        }
        write_file(dir / (c.code + ".pcr"), refined);
        const fs::path left = dir / ("." + c.files[0] + ".new-a1B2c3");
        write_file(left, "left by a killed run\n");
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir).status, 0);
        for (const std::string &f : c.files)
            EXPECT_TRUE(read_file(dir / f) == whole[f]) << f;
        for (const auto &e : fs::directory_iterator(dir))
            EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
    }
}

} // namespace
