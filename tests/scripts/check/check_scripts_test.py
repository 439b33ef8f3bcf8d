#!/usr/bin/env python3
"""The convention checks on small trees of their own: each must fail on the fault it is
there for, naming it, and pass once the fault is gone.

Usage: check_scripts_test.py SCRIPTS-CHECK-DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKS = None


def run(check, root, *args):
    env = dict(os.environ, LATKERN_CHECK_ROOT=root)
    r = subprocess.run([sys.executable, os.path.join(CHECKS, check), *args], env=env,
                       capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class TextIo(unittest.TestCase):
    def test_keyboard_and_screen_only_in_the_console(self):
        body = ("void f(std::string &r) {\n"
                "    lkrn_runtime::read_record(5, r);\n"
                "    rt::write_record(g::Screen_Unit, r);\n"
                "    rt::flush_unit(6);\n"
                "    rt::write_record(g::Listing_Unit, r);\n"
                "    rt::read_record(15, r);\n"
                "}\n")
        with tempfile.TemporaryDirectory() as root:
            for rel in ("engine/driver/a.cpp", "engine/console/a.cpp", "library/x/a.cpp"):
                write(root, rel, body)
            rc, out = run("text-io", root, "engine/driver/a.cpp")
            self.assertNotEqual(rc, 0)
            self.assertIn("engine/driver/a.cpp:2: read_record() of unit 5", out)
            self.assertIn("engine/driver/a.cpp:3: write_record() of the screen unit", out)
            self.assertIn("engine/driver/a.cpp:4: flush_unit() of the screen unit", out)
            self.assertNotIn("a.cpp:5", out)
            self.assertNotIn("a.cpp:6", out)
            rc, out = run("text-io", root, "engine/console/a.cpp", "library/x/a.cpp")
            self.assertEqual(rc, 0, out)


class Layers(unittest.TestCase):
    # control_file -> data_files -> profiles: no include of the reader names the profiles,
    # yet the tools' reader would carry them.
    def tree(self, root, through_data_files):
        files = {
            "engine/front_end/front_end.h": "",
            "engine/model/model.h": '#include "engine/front_end/front_end.h"\n',
            "engine/profiles/profiles.h": '#include "engine/model/model.h"\n',
            "engine/data_files/data.h": '#include "engine/profiles/profiles.h"\n',
            "engine/control_file/reader.cpp": '#include "engine/model/model.h"\n' +
            ('#include "engine/data_files/data.h"\n' if through_data_files else ""),
        }
        for rel, text in files.items():
            write(root, rel, text)
        deps = {
            "engine/front_end": [],
            "engine/model": ["engine/front_end"],
            "engine/profiles": ["engine/model"],
            "engine/data_files": ["engine/profiles"],
            "engine/control_file": ["engine/model"] +
            (["engine/data_files"] if through_data_files else []),
        }
        lines = ["# target folder dependency-folders..."]
        for folder, d in deps.items():
            lines.append(" ".join(["t_" + folder.replace("/", "_"), folder, *d]))
        write(root, "build/latkern-layers.txt", "\n".join(lines) + "\n")
        return os.path.join(root, "build")

    def test_the_tools_closure_stays_off_the_refinement(self):
        with tempfile.TemporaryDirectory() as root:
            rc, out = run("layers", root, self.tree(root, True))
            self.assertNotEqual(rc, 0)
            self.assertIn("engine/control_file/CMakeLists.txt: engine/control_file is linked by "
                          "the editor and the structure converter, but reaches "
                          "engine/profiles through engine/control_file -> "
                          "engine/data_files -> engine/profiles", out)
        with tempfile.TemporaryDirectory() as root:
            rc, out = run("layers", root, self.tree(root, False))
            self.assertEqual(rc, 0, out)

    # Linking the kit is not enough: the editor's section steps stay window-free.
    def test_the_editor_steps_include_no_window(self):
        for with_kit in (True, False):
            with tempfile.TemporaryDirectory() as root:
                write(root, "engine/model/model.h", "")
                write(root, "gui-kit/kit_app.h", "")
                write(root, "editor/model/sections/a.cpp", '#include "engine/model/model.h"\n' +
                      ('#include "gui-kit/kit_app.h"\n' if with_kit else ""))
                write(root, "build/latkern-layers.txt",
                      "t_model engine/model\nt_kit gui-kit\nt_sections editor/model/sections "
                      "engine/model" + (" gui-kit" if with_kit else "") + "\n")
                rc, out = run("layers", root, os.path.join(root, "build"))
                if with_kit:
                    self.assertNotEqual(rc, 0)
                    self.assertIn('editor/model/sections/a.cpp:2: include "gui-kit/kit_app.h": '
                                  "editor/model/sections works with no window", out)
                else:
                    self.assertEqual(rc, 0, out)


    # The plotter's records and readers: no include of the kit or the message windows, and no
    # link that brings one, however far down the chain.
    def test_the_plotter_records_and_readers_reach_no_window(self):
        cases = [
            # (folder of the file, what it includes, its links, what the check says or None)
            ("plotter/files", "gui-kit/kit.h", "gui-kit", 'plotter/files/a.cpp:1: include '
             '"gui-kit/kit.h": plotter/files works with no window'),
            ("plotter/state", "gui-kit/message_windows/boxes.h",
             "gui-kit/message_windows", 'plotter/state/a.cpp:1: include '
             '"gui-kit/message_windows/boxes.h": plotter/state works with no window'),
            ("plotter/files", "plotter/drawing/draw.h", "plotter/drawing",
             "plotter/files/CMakeLists.txt: plotter/files works with no window, but reaches "
             "gui-kit through plotter/files -> plotter/drawing -> gui-kit"),
            ("plotter/files", "plotter/state/records.h", "plotter/state", None),
        ]
        kit = '#include "gui-kit/kit.h"\n'
        for folder, include, links, says in cases:
            with self.subTest(folder=folder, include=include):
                with tempfile.TemporaryDirectory() as root:
                    for rel, text in (("gui-kit/kit.h", ""),
                                      ("gui-kit/message_windows/boxes.h", kit),
                                      ("plotter/drawing/draw.h", kit),
                                      ("plotter/state/records.h", ""),
                                      ("plotter/files/files.h", "")):
                        write(root, rel, text)
                    write(root, folder + "/a.cpp", f'#include "{include}"\n')
                    layers = {"gui-kit": "", "gui-kit/message_windows": "gui-kit",
                              "plotter/drawing": "gui-kit", "plotter/state": "",
                              "plotter/files": ""}
                    layers[folder] = links
                    write(root, "build/latkern-layers.txt",
                          "".join(f"t{i} {f} {d}\n" for i, (f, d) in enumerate(layers.items())))
                    rc, out = run("layers", root, os.path.join(root, "build"))
                    if says:
                        self.assertNotEqual(rc, 0)
                        self.assertIn(says, out)
                    else:
                        self.assertEqual(rc, 0, out)

    # A tool keeps the kit in its window/ folder: outside it, no include of the kit or Qt and
    # no link that reaches one; window/ and the program/ beside it may.
    def test_a_tool_keeps_the_kit_in_its_window_folder(self):
        cases = [
            # (folder of the file, what it includes, its links, what the check says or None)
            ("tools/t", "gui-kit/kit.h", "gui-kit", 'tools/t/a.cpp:1: include "gui-kit/kit.h": '
             "tools/t is outside the tool's window/ folder"),
            ("tools/t", "QWidget", "", 'tools/t/a.cpp:1: include "QWidget": tools/t is outside '
             "the tool's window/ folder"),
            ("tools/t/maths", "tools/u/window/u.h", "tools/u/window",
             "tools/t/maths/CMakeLists.txt: tools/t/maths is outside the tool's window/ "
             "folder, but reaches gui-kit through tools/t/maths -> tools/u/window -> gui-kit"),
            ("tools/t/window", "gui-kit/kit.h", "gui-kit", None),
            ("tools/t/window/parts", "gui-kit/kit.h", "gui-kit", None),
            ("tools/t", "tools/t/maths/m.h", "tools/t/maths", None),
        ]
        for folder, include, links, says in cases:
            with self.subTest(folder=folder, include=include):
                with tempfile.TemporaryDirectory() as root:
                    for rel, text in (("gui-kit/kit.h", ""), ("tools/t/maths/m.h", ""),
                                      ("tools/u/window/u.h", '#include "gui-kit/kit.h"\n')):
                        write(root, rel, text)
                    write(root, "tools/t/maths/CMakeLists.txt", "")
                    write(root, "tools/t/window/CMakeLists.txt", "")
                    write(root, "tools/t/window/parts/CMakeLists.txt", "")
                    write(root, folder + "/a.cpp", f'#include "{include}"\n')
                    layers = {"gui-kit": "", "tools/u/window": "gui-kit", "tools/t/maths": "",
                              "tools/t": "", "tools/t/window": "", "tools/t/window/parts": ""}
                    layers[folder] = links
                    write(root, "build/latkern-layers.txt",
                          "".join(f"t{i} {f} {d}\n" for i, (f, d) in enumerate(layers.items())))
                    rc, out = run("layers", root, os.path.join(root, "build"))
                    if says:
                        self.assertNotEqual(rc, 0)
                        self.assertIn(says, out)
                    else:
                        self.assertEqual(rc, 0, out)


class Aliases(unittest.TestCase):
    def test_an_alias_names_one_namespace(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "engine/a.cpp", "namespace rt = lkrn_runtime;\n")
            write(root, "tests/b.cpp", "\nnamespace rt = ::lkrn_reflection_tables;\n")
            rc, out = run("aliases", root, "engine/a.cpp", "tests/b.cpp")
            self.assertNotEqual(rc, 0)
            self.assertIn("alias rt names 2 namespaces", out)
            self.assertIn("lkrn_reflection_tables: tests/b.cpp:2", out)

    def test_a_relative_target_is_the_namespace_it_names_where_it_stands(self):
        files = {
            # lkrn_x::detail, written relative and qualified; a comment does not count.
            "x.cpp": "namespace lkrn_x {\nnamespace detail {}\nnamespace d = detail;\n}\n",
            "y.cpp": "// namespace d = lkrn_z;\nnamespace d = lkrn_x::detail;\n",
            # lkrn_w::detail, by the same text.
            "w.cpp": "namespace lkrn_w::detail {}\nnamespace lkrn_w {\nvoid f() {}\n"
                     "namespace d = detail;\n}\n",
        }
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                write(root, rel, text)
            rc, out = run("aliases", root, "x.cpp", "y.cpp")
            self.assertEqual(rc, 0, out)
            rc, out = run("aliases", root, "x.cpp", "y.cpp", "w.cpp")
            self.assertNotEqual(rc, 0)
            self.assertIn("lkrn_x::detail: x.cpp:3, y.cpp:2", out)
            self.assertIn("lkrn_w::detail: w.cpp:4", out)


class TestNames(unittest.TestCase):
    # Each file alone is sound C++; together, as one unit includes them, they clash.
    CLASHES = {
        "function overloads": ("std::string lines_of(const std::string &t) { return t; }\n",
                               "namespace {\nstd::vector<int> lines_of(int n)\n{ return {n}; }\n}\n"),
        "constant": ("const fs::path Examples = fs::path(\"a\");\n",
                     "namespace {\n\nconstexpr int Examples[] = {1, 2};\n}\n"),
        "fixture": ("struct Fixture : testing::Test {\n  void SetUp() override {}\n};\n",
                    "namespace {\nclass Fixture final : public testing::Test {};\n}\n"),
        "alias of another type": ("using Lines = std::vector<std::string>;\n",
                                  "using Lines = std::deque<std::string>;\n"),
    }
    # Names that may repeat: the same alias, a named namespace's own, a class's member, a
    # function's parameters and locals, tests and comments.
    ALLOWED = ("namespace fs = std::filesystem;\nusing Lines = std::vector<std::string>;\n"
               "namespace a_test { int helper() { return 1; } }\n"
               "struct S_%d { static int count; };\nint S_%d::count = 0;\n"
               "int twice_%d(int value, const std::string &name = {}) { int local = value;"
               " return 2 * local; }\n"
               "TEST(Suite_%d, Name) { const int local = 1; EXPECT_EQ(local, 1); }\n"
               "// int lines_of(int);\nconst char *text_%d = \"int helper() {\";\n")

    def test_a_name_two_test_files_define_is_named_with_both_places(self):
        for kind, (a, b) in self.CLASHES.items():
            with self.subTest(kind), tempfile.TemporaryDirectory() as root:
                write(root, "tests/x/a_test.cpp", a)
                write(root, "tests/x/b_test.cpp", "#include <vector>\n" + b)
                rc, out = run("test-names", root)
                self.assertNotEqual(rc, 0, out)
                self.assertRegex(out, r"tests/x: \w+ is defined in 2 files: a_test.cpp:1, "
                                      r"b_test.cpp:[2-4]")

    def test_what_may_repeat_passes_and_folders_are_apart(self):
        with tempfile.TemporaryDirectory() as root:
            for i, rel in enumerate(("tests/x/a_test.cpp", "tests/x/b_test.cpp")):
                write(root, rel, self.ALLOWED % ((i,) * 5))
            a, b = self.CLASHES["constant"]
            write(root, "tests/x/c_test.cpp", a)
            write(root, "tests/y/d_test.cpp", a)
            write(root, "tests/x/support.h", a)
            rc, out = run("test-names", root)
            self.assertEqual(rc, 0, out)
            self.assertIn("2 test folders, no name defined twice", out)


if __name__ == "__main__":
    CHECKS = sys.argv.pop(1)
    unittest.main()
