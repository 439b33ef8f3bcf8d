/*
 * Loads the tables of magnetic space groups from a text file or a binary copy into the shared
 * Magnetic_Database, and writes that binary copy. One set of templates, from database down through
 * group to the operator, lattice and site lists, visits the values in a fixed order; the IO type
 * passed in decides whether a visit parses text, copies bytes from memory or writes them. Damage
 * found on the way is thrown as Damaged and turned into a message by the public functions. The
 * writer takes its values from the shared tables, so a read must have succeeded before it.
 */
#include "tools/tervolin/magnetic_database.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "library/runtime/environment.h"
#include "library/runtime/format.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_database {

namespace rt = lkrn_runtime;

namespace {

// A type of its own, so the handlers below catch only faults in the data and let others, such as a
// failed allocation, pass through.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The list-directed reads of the text file: each read starts on a new line, goes on over as
// many lines as its values need, and passes over what its last line holds beyond them.
class Free_Reader {
public:
    Free_Reader(std::string text, std::string file)
        : text_(std::move(text)), file_(std::move(file)) {}

    void begin() {
        ++line_;
        if (pos_ >= text_.size())
            fail("end of file");
    }
    void end() {
        // A last line without a newline moves the position to the end of the text, where the next
        // begin fails.
        std::size_t e = text_.find('\n', pos_);
        pos_ = e == std::string::npos ? text_.size() : e + 1;
    }
    // A read of an empty list: one line passed over.
    void skip_line() {
        begin();
        end();
    }
    int get_int() {
        const std::string_view t = token(false);
        int v = 0, sign = 1;
        std::size_t i = 0;
        if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
            sign = t[0] == '-' ? -1 : 1;
            i = 1;
        }
        // Refuses a sign with no digits after it.
        if (i == t.size())
            fail("an integer expected, found \"" + std::string(t) + "\"");
        for (; i < t.size(); ++i) {
            // Testing v before it is multiplied keeps the result within int: at most 100000000 *
            // 10 + 9 = 1000000009.
            if (t[i] < '0' || t[i] > '9' || v > 100000000)
                fail("an integer expected, found \"" + std::string(t) + "\"");
            v = v * 10 + (t[i] - '0');
        }
        return sign * v;
    }
    std::string get_text() { return std::string(token(true)); }
    long line() const { return line_; }
    [[noreturn]] void fail(const std::string &what) const {
        throw Damaged("Error reading " + file_ + ", line " + rt::int_text(line_) + ": " + what);
    }

private:
    // Returns the next value as a view into text_ or, for quoted text, into quoted_, which the
    // next quoted value overwrites; get_text therefore copies it. A run of blanks and commas
    // counts as one separator, so two commas do not stand for an empty value.
    std::string_view token(bool text) {
        for (;;) {
            while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',' ||
                                           text_[pos_] == '\t' || text_[pos_] == '\r'))
                ++pos_;
            if (pos_ < text_.size() && text_[pos_] != '\n')
                break;
            if (pos_ >= text_.size())
                fail("end of file inside a read");
            ++pos_; // the read goes on on the next line
            ++line_;
        }
        const char q = text_[pos_];
        if (text && (q == '"' || q == '\'')) {
            // Built in a separate string because a doubled quote must shrink to one, which a view
            // of the file text cannot show.
            std::string &s = quoted_;
            s.clear();
            for (++pos_;; ++pos_) {
                if (pos_ >= text_.size() || text_[pos_] == '\n')
                    fail("unterminated text");
                if (text_[pos_] == q) {
                    // A doubled quote stands for one: 'a''b' gives a'b. The step here and the one
                    // in the loop header pass over both characters.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == q) {
                        s += q;
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    return s;
                }
                s += text_[pos_];
            }
        }
        const std::size_t b = pos_;
        // A slash ends a word but is not skipped as a separator, so 1/2 gives 1 and the next value
        // fails with nothing read.
        while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != ',' &&
               text_[pos_] != '\n' && text_[pos_] != '\t' && text_[pos_] != '\r' &&
               text_[pos_] != '/')
            ++pos_;
        if (pos_ == b)
            fail("a value expected");
        return std::string_view(text_).substr(b, pos_ - b);
    }

    std::string text_;
    std::string file_;
    std::string quoted_;
    std::size_t pos_ = 0;
    long line_ = 0;
};

// Trailing blanks go after the cut to width, so a text padded in the binary copy comes back equal
// to the one from the text file.
std::string cut(std::string s, std::size_t n) {
    if (s.size() > n)
        s.resize(n);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string group_name(int g, const Magnetic_Group &G) {
    return "group " + rt::int_text(g) + " (BNS " + G.Bns_Number_Label + ")";
}

// A count from the file, checked against the table's capacity.
int checked_count(int n, int cap, std::string_view what, int g, const Magnetic_Group &G) {
    if (n < 0 || n > cap)
        throw Damaged("Damaged database: " + group_name(g, G) + " has " + rt::int_text(n) + " " +
                      std::string(what) + " (at most " + rt::int_text(cap) + ")");
    return n;
}

// Reads and writes share one walk over the values, so that the binary copy holds exactly
// what the text file holds, in its order.
struct Text_Source {
    Free_Reader &r;
    void begin() { r.begin(); }
    void end() { r.end(); }
    void empty() { r.skip_line(); }
    void value(int &v) { v = r.get_int(); }
    void value(std::string &s, std::size_t n) { s = cut(r.get_text(), n); }
    void value(char &c) {
        const std::string s = r.get_text();
        c = s.empty() ? ' ' : s[0];
    }
    // Tells the shared walk to size its lists before filling them; the sink has false, and its
    // lists are left as they are.
    static constexpr bool reading = true;
};

// The binary copy is taken whole in one read and walked from memory.
struct Bin_Source {
    const std::string &bytes;
    std::size_t pos = 0;
    // The binary copy has no lines, so the calls that mark them do nothing here or in Bin_Sink.
    void begin() {}
    void end() {}
    void empty() {}
    const char *take(std::size_t n) {
        // Subtracting cannot wrap, since pos only moves after this test and so never passes the
        // size.
        if (bytes.size() - pos < n)
            throw Damaged("Error reading the binary database: it ends after " +
                          rt::int_text(bytes.size()) + " bytes");
        const char *p = bytes.data() + pos;
        pos += n;
        return p;
    }
    void value(int &v) {
        // Always four bytes, whatever the size of int. They are copied rather than read through a
        // pointer because texts of 10 or 14 bytes before them can leave pos unaligned.
        std::int32_t x = 0;
        std::memcpy(&x, take(4), 4);
        v = x;
    }
    void value(std::string &s, std::size_t n) { s = cut(std::string(take(n), n), n); }
    void value(char &c) { c = *take(1); }
    static constexpr bool reading = true;
};

struct Bin_Sink {
    int unit;
    int ios = 0;
    void begin() {}
    void end() {}
    void empty() {}
    // Keeps the first failure, so a later status cannot hide the one that started the trouble.
    void keep(int i) {
        if (ios == 0)
            ios = i;
    }
    void value(int &v) { keep(rt::stream_write(unit, static_cast<std::int32_t>(v))); }
    void value(std::string &s, std::size_t n) {
        std::string b = s;
        // Pads or cuts to exactly n bytes, the width Bin_Source takes back; a different width
        // would shift everything after it.
        b.resize(n, ' ');
        keep(rt::stream_write(unit, std::string_view(b)));
    }
    void value(char &c) { keep(rt::stream_write(unit, std::string_view(&c, 1))); }
    static constexpr bool reading = false;
};

template <class IO> void matrix_by_rows(IO &io, Mat3i &m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            io.value(m[i][j]);
}
// The first index runs fastest: the second value goes to m[1][0], where matrix_by_rows puts it in
// m[0][1].
template <class IO> void matrix_by_columns(IO &io, Mat3i &m) {
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            io.value(m[i][j]);
}

template <class IO> void point_operator(IO &io, int row, Point_Operator &p, bool hexa) {
    io.begin();
    // A copy, so a reader can overwrite it and have it compared with row below, while the sink
    // simply writes row. For the binary copy the number is read but not compared.
    int n = row;
    io.value(n);
    io.value(p.Label, 8);
    io.value(p.Symbol, 10);
    matrix_by_rows(io, p.Matrix);
    io.end();
    if (IO::reading && n != row && !std::is_same_v<IO, Bin_Source>)
        throw Damaged(hexa ? "Error in numbering of hexagonal point operators"
                           : "Error in numbering of nonhexagonal point operators");
}

template <class IO> void one_count(IO &io, int &n) {
    io.begin();
    io.value(n);
    io.end();
}

template <class IO> void operators(IO &io, int n, std::vector<Magnetic_Operator> &ops) {
    if (IO::reading)
        ops.assign(n, {});
    // An empty list still takes up one line of the text file, which has to be passed over to stay
    // in step.
    if (n == 0) {
        io.empty();
        return;
    }
    // One read covers the whole list. Ending it inside the loop would drop the operators that
    // share a line with the one just read.
    io.begin();
    for (int k = 0; k < n; ++k) {
        Magnetic_Operator &o = ops[k];
        io.value(o.Number);
        for (int &t : o.Trans)
            io.value(t);
        io.value(o.Denom);
        io.value(o.Time_Inv);
    }
    io.end();
}

template <class IO> void lattice(IO &io, int n, std::vector<Lattice_Vector> &v) {
    if (IO::reading)
        v.assign(n, {});
    if (n == 0) {
        io.empty();
        return;
    }
    io.begin();
    for (int k = 0; k < n; ++k) {
        for (int &t : v[k].Vector)
            io.value(t);
        io.value(v[k].Denom);
    }
    io.end();
}

template <class IO> void wyckoff(IO &io, int g, Magnetic_Group &G, bool og) {
    one_count(io, G.Wyckoff_Count);
    checked_count(G.Wyckoff_Count, Max_Sites, "Wyckoff sites", g, G);
    // Only ever grows: the second pass of a type 4 group comes through here again, and clearing
    // Sites would lose the Bns positions read in the first.
    if (IO::reading && static_cast<int>(G.Sites.size()) < G.Wyckoff_Count)
        G.Sites.resize(G.Wyckoff_Count);
    for (int j = 0; j < G.Wyckoff_Count; ++j) {
        Wyckoff_Site &S = G.Sites[j];
        io.begin();
        io.value(S.Pos_Count);
        io.value(S.Mult);
        io.value(S.Letter);
        io.end();
        checked_count(S.Pos_Count, Max_Positions, "positions in a Wyckoff site", g, G);
        // Both passes share Pos_Count, Mult and Letter, and the second overwrites them; only the
        // position lists are separate.
        std::vector<Wyckoff_Position> &P = og ? S.Og : S.Bns;
        if (IO::reading)
            P.assign(S.Pos_Count, {});
        for (int k = 0; k < S.Pos_Count; ++k) {
            io.begin();
            for (int &f : P[k].Fract)
                io.value(f);
            io.value(P[k].Denom);
            matrix_by_columns(io, P[k].Xyz);
            matrix_by_columns(io, P[k].Mag);
            io.end();
        }
    }
}

// The order and text widths here are also the layout of the binary copy, so changing one makes
// existing copies unreadable.
template <class IO> void group(IO &io, int g, Magnetic_Group &G) {
    io.begin();
    io.value(G.Bns_Number[0]);
    io.value(G.Bns_Number[1]);
    io.value(G.Bns_Number_Label, 12);
    io.value(G.Bns_Symbol, 14);
    for (int &n : G.Og_Number)
        io.value(n);
    io.value(G.Og_Number_Label, 12);
    io.value(G.Og_Symbol, 14);
    io.end();
    one_count(io, G.Group_Type);
    // Only type 4 carries the transformation and a second set of operators, lattice vectors and
    // sites, so this flag decides how many values the group takes up.
    const bool type4 = G.Group_Type == 4;
    if (type4) {
        io.begin();
        matrix_by_columns(io, G.Bns_Og_Matrix);
        for (int &o : G.Bns_Og_Origin)
            io.value(o);
        io.value(G.Bns_Og_Denom);
        io.end();
    }
    one_count(io, G.Op_Count);
    operators(io, checked_count(G.Op_Count, Max_Operators, "operators", g, G), G.Bns_Ops);
    one_count(io, G.Bns_Lattice_Count);
    lattice(io, checked_count(G.Bns_Lattice_Count, Max_Lattice, "lattice vectors", g, G),
            G.Bns_Lattice);
    wyckoff(io, g, G, false);
    if (!type4)
        return;
    // Read into the same field as the BNS count, which has already served its list above.
    one_count(io, G.Op_Count);
    operators(io, checked_count(G.Op_Count, Max_Operators, "operators", g, G), G.Og_Ops);
    one_count(io, G.Og_Lattice_Count);
    lattice(io, checked_count(G.Og_Lattice_Count, Max_Lattice, "lattice vectors", g, G),
            G.Og_Lattice);
    wyckoff(io, g, G, true);
    // A write walks the BNS lists with these counts too. With 4 BNS operators against 8 in OG, it
    // would run past the end of Bns_Ops had the list not grown to 8.
    if (IO::reading) {
        // The shared counts now hold the OG values; the BNS lists keep room for them.
        if (static_cast<int>(G.Bns_Ops.size()) < G.Op_Count)
            G.Bns_Ops.resize(G.Op_Count);
        for (int j = 0; j < G.Wyckoff_Count; ++j)
            if (static_cast<int>(G.Sites[j].Bns.size()) < G.Sites[j].Pos_Count)
                G.Sites[j].Bns.resize(G.Sites[j].Pos_Count);
    }
}

// There is no header and no count of groups: 48 operators, 24 hexagonal ones and Num_Groups groups
// are expected in this order.
template <class IO> void database(IO &io, Magnetic_Database_Tables &T) {
    for (int i = 0; i < 48; ++i)
        point_operator(io, i + 1, T.Nonhex_Point_Op[i], false);
    for (int i = 0; i < 24; ++i)
        point_operator(io, i + 1, T.Hex_Point_Op[i], true);
    if (IO::reading)
        T.Groups.assign(Num_Groups, {});
    // Counted from 1 for the messages, hence the g - 1 in the index.
    for (int g = 1; g <= Num_Groups; ++g)
        group(io, g, T.Groups[g - 1]);
}

// The whole file in one transfer; false when it cannot be opened or read.
bool whole_file(const std::string &file, std::string &bytes) {
    std::error_code ec;
    // The size is needed first, because the buffer is allotted in full before the single read.
    // With the error code a missing file gives false instead of an exception.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return false;
    const int u = rt::free_unit();
    if (rt::open_unit(u, file,
                      {rt::Status::Old, rt::Action::Read, rt::Position::Rewind,
                       rt::Form::UnformattedStream}) != 0)
        return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    const int ios = rt::stream_read(u, bytes);
    // Closed before the status is looked at, so a failed read does not leave the unit open.
    rt::close_unit(u);
    return ios == 0;
}

} // namespace

void Read_Magnetic_Database_File(const std::string &file, bool &ok, std::string &message) {
    ok = false;
    message.clear();
    std::string text;
    if (!whole_file(file, text)) {
        message = "     Error opening the data base: " + file;
        return;
    }
    Free_Reader r(std::move(text), file);
    Text_Source src{r};
    Magnetic_Database_Tables T;
    try {
        database(src, T);
    } catch (const Damaged &e) {
        message = e.what();
        return;
    }
    // Reached only when the whole walk went through; after a failure the tables loaded earlier
    // stay in place.
    Magnetic_Database = std::move(T);
    ok = true;
}

void Read_Magnetic_Database(bool &ok, std::string &message) {
    ok = false;
    message.clear();
    // Collects the paths tried, so the message can show where the file was looked for.
    std::vector<std::string> tried;
    const std::optional<std::string> file =
        rt::find_data_file("magnetic_data.txt", "Docs", "tools/tervolin/data", &tried);
    if (!file) {
        message = "     Error opening the data base magnetic_data.txt, looked for as: ";
        for (std::size_t k = 0; k < tried.size(); ++k)
            message += (k ? ", " : "") + tried[k];
        return;
    }
    Read_Magnetic_Database_File(*file, ok, message);
}

bool Write_Magnetic_Database_Bin(std::string &message, const std::string &file) {
    message.clear();
    const int u = rt::free_unit();
    if (rt::open_unit(u, file,
                      {rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                       rt::Form::UnformattedStream}) != 0) {
        message = "Error opening " + file;
        return false;
    }
    Bin_Sink sink{u};
    // Not const, because the walk takes its values by plain reference for readers and writer
    // alike; the sink only reads them.
    Magnetic_Database_Tables &T = Magnetic_Database;
    try {
        database(sink, T);
    } catch (const Damaged &e) {
        message = e.what();
    }
    const int ios = rt::close_unit(u);
    // A message about damage takes precedence, then the first failed write, then a failure on
    // closing.
    if (message.empty() && (sink.ios != 0 || ios != 0))
        message = "Error writing " + file + ": " + rt::iostat_message(sink.ios ? sink.ios : ios);
    return message.empty();
}

bool Read_Magnetic_Database_Bin(std::string &message, const std::string &file) {
    message.clear();
    std::string bytes;
    if (!whole_file(file, bytes)) {
        message = "Error opening " + file;
        return false;
    }
    Magnetic_Database_Tables T;
    // Holds a reference to bytes, which must outlive the walk.
    Bin_Source src{bytes};
    try {
        database(src, T);
    } catch (const Damaged &e) {
        message = e.what();
        return false;
    }
    Magnetic_Database = std::move(T);
    return true;
}

// Gives the transposed matrix: r[0][1] comes from Bns_Og_Matrix[1][0].
Mat3i detail::og_bns_rows(const Magnetic_Group &G) {
    Mat3i r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = G.Bns_Og_Matrix[j][i];
    return r;
}

} // namespace lkrn_magnetic_database
