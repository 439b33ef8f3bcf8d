#!/usr/bin/env python3
"""scripts/test's count of what ran, scripts/build-steps' count of the build's steps and
scripts/install's progress through them, each on a small CMake tree of its own.

Usage: test_script_test.py SCRIPTS-DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = None


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def configure(src, build, *args):
    subprocess.run(["cmake", "-S", src, "-B", build, "-G", "Ninja", *args], check=True,
                   capture_output=True)


def ctest_step(build):
    # As outside CI, whatever the environment the tests themselves run in.
    env = {k: v for k, v in os.environ.items() if k != "LATKERN_REQUIRE_REFERENCES"}
    r = subprocess.run(["bash", os.path.join(SCRIPTS, "test"), "--step", "ctest", build],
                       capture_output=True, text=True, stdin=subprocess.DEVNULL, env=env)
    return r.returncode, r.stdout + r.stderr


class TestsThatRan(unittest.TestCase):
    """A tree whose tests are /bin/true and /bin/echo, the build's test executables."""

    def tree(self, root, tests):
        src, build = os.path.join(root, "src"), os.path.join(root, "build")
        write(os.path.join(src, "CMakeLists.txt"),
              "cmake_minimum_required(VERSION 3.25)\nproject(t NONE)\nenable_testing()\n" + tests)
        configure(src, build)
        return build

    def programs(self, build, *paths):
        write(os.path.join(build, "test-executables.txt"), "".join(p + "\n" for p in paths))

    def test_every_test_and_executable_ran(self):
        with tempfile.TemporaryDirectory() as root:
            build = self.tree(root, "add_test(NAME one COMMAND /bin/true)\n"
                                    "add_test(NAME two COMMAND /bin/echo two)\n")
            self.programs(build, "/bin/true", "/bin/echo")
            code, out = ctest_step(build)
            self.assertEqual(code, 0, out)
            self.assertIn("ctest: 2 of 2 tests ran (2 passed or failed, 0 skipped), from 2 of 2 test "
                          "executables", out)

    def test_what_did_not_run_fails_and_is_named(self):
        cases = [
            # A disabled test is registered but never runs.
            ("add_test(NAME one COMMAND /bin/true)\nadd_test(NAME off COMMAND /bin/true)\n"
             "set_tests_properties(off PROPERTIES DISABLED TRUE)\n", ["/bin/true"],
             "tests that did not run: off"),
            # An executable of the build that no test starts.
            ("add_test(NAME one COMMAND /bin/true)\n", ["/bin/true", "/bin/echo"],
             "test executables that ran no test: /bin/echo"),
            # A tree without tests: ctest itself refuses to pass.
            ("", ["/bin/true"], "No tests were found"),
            # A tree configured without the test executables.
            ("add_test(NAME one COMMAND /bin/true)\n", [],
             "registers no test executables"),
        ]
        for tests, programs, message in cases:
            with self.subTest(message), tempfile.TemporaryDirectory() as root:
                build = self.tree(root, tests)
                if programs:
                    self.programs(build, *programs)
                code, out = ctest_step(build)
                self.assertNotEqual(code, 0, out)
                self.assertIn(message, out)

    def test_a_test_that_skips_itself_ran(self):
        with tempfile.TemporaryDirectory() as root:
            build = self.tree(root, "add_test(NAME skip COMMAND /bin/sh -c "
                                    "\"printf '[  SKIPPED ] S.T'\")\n"
                                    "set_tests_properties(skip PROPERTIES\n"
                                    "  SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
            self.programs(build, "/bin/sh")
            code, out = ctest_step(build)
            self.assertEqual(code, 0, out)
            self.assertIn("1 of 1 tests ran (0 passed or failed, 1 skipped)", out)

    def test_a_reference_skipped_fails_only_where_references_are_required(self):
        # GoogleTest's lines for a skip, with its reason; a machine's own lack passes anyway.
        cases = [
            # reason, required, passes
            ("python3-cctbx is not installed", False, True),
            ("python3-cctbx is not installed", True, False),
            ("no AVX2 here", True, True),
        ]
        for why, required, passes in cases:
            with self.subTest(why=why, required=required), \
                    tempfile.TemporaryDirectory() as root:
                script = f"printf 'a_test.cpp:7: Skipped\\n{why}\\n[  SKIPPED ] S.T (0 ms)\\n'"
                build = self.tree(root, f'add_test(NAME skip COMMAND /bin/sh -c "{script}")\n'
                                        "set_tests_properties(skip PROPERTIES\n"
                                        "  SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
                self.programs(build, "/bin/sh")
                env = dict(os.environ)
                env.pop("LATKERN_REQUIRE_REFERENCES", None)
                if required:
                    env["LATKERN_REQUIRE_REFERENCES"] = "1"
                r = subprocess.run(["bash", os.path.join(SCRIPTS, "test"), "--step", "ctest",
                                    build], capture_output=True, text=True,
                                   stdin=subprocess.DEVNULL, env=env)
                out = r.stdout + r.stderr
                self.assertEqual(r.returncode == 0, passes, out)
                self.assertIn(f"skipped: skip: {why}", out)

    def test_a_failed_window_test_runs_again_alone(self):
        # A test that fails at its first run and passes at its second, labelled a window test
        # or not, and a window test that fails every time.
        cases = [
            # labels, fails only once, passes, runs again, a line of the output
            ("gui", True, True, True, "ctest: the window tests above passed when run again"),
            ("gui", False, False, True, "Errors while running CTest"),
            ("", True, False, False, "Errors while running CTest"),
        ]
        for labels, once, passes, again, line in cases:
            with self.subTest(labels=labels, once=once), tempfile.TemporaryDirectory() as root:
                mark = os.path.join(root, "ran-once")
                script = f"test -e {mark} || {{ : > {mark}; exit 1; }}" if once else "exit 1"
                build = self.tree(root, f'add_test(NAME t COMMAND /bin/sh -c "{script}")\n' +
                                  (f"set_tests_properties(t PROPERTIES LABELS {labels})\n"
                                   if labels else ""))
                self.programs(build, "/bin/sh")
                code, out = ctest_step(build)
                self.assertEqual(code == 0, passes, out)
                self.assertIn(line, out)
                self.assertEqual("window tests failed; running them again, alone: ^(t)$" in out,
                                 again, out)


class BuildSteps(unittest.TestCase):
    """The count before a build is the number of steps the build then runs."""

    def steps(self, build):
        r = subprocess.run([os.path.join(SCRIPTS, "build-steps"), build], check=True,
                           capture_output=True, text=True)
        return int(r.stdout)

    def built(self, build):
        r = subprocess.run(["ninja", "-C", build], check=True, capture_output=True, text=True)
        return sum(1 for line in r.stdout.splitlines()
                   if line.startswith("[") and "Re-checking globbed" not in line
                   and "Re-running CMake" not in line)

    def test_counts_match_the_build(self):
        with tempfile.TemporaryDirectory() as root:
            src, build = os.path.join(root, "src"), os.path.join(root, "build")
            write(os.path.join(src, "CMakeLists.txt"),
                  "cmake_minimum_required(VERSION 3.25)\nproject(t CXX)\n"
                  "file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*.cpp)\n"
                  "add_executable(t ${srcs})\n")
            write(os.path.join(src, "main.cpp"), "int f();\nint main() { return f(); }\n")
            write(os.path.join(src, "f.cpp"), "int f() { return 0; }\n")
            configure(src, build)
            # Two compiles and the link, where ninja -n stops at the re-check of the glob.
            self.assertEqual(self.steps(build), 3)
            self.assertEqual(self.built(build), 3)
            self.assertEqual(self.steps(build), 0)
            # A new source is found by the re-check: its compile and the link.
            write(os.path.join(src, "g.cpp"), "int g() { return 1; }\n")
            self.assertEqual(self.steps(build), 2)
            self.assertEqual(self.built(build), 2)


class InstallProgress(unittest.TestCase):
    """scripts/install on a small tree of its own: the steps counted as they are done."""

    def install(self, root, sources):
        scripts = os.path.join(root, "scripts")
        os.makedirs(scripts)
        for name in ("install", "build-steps"):
            with open(os.path.join(SCRIPTS, name), encoding="utf-8") as f:
                write(os.path.join(scripts, name), f.read())
            os.chmod(os.path.join(scripts, name), 0o755)
        # The build's packages are not this test's business.
        write(os.path.join(scripts, "install-packages"), "#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(scripts, "install-packages"), 0o755)
        write(os.path.join(root, "CMakeLists.txt"),
              "cmake_minimum_required(VERSION 3.25)\nproject(t CXX)\n"
              "add_executable(t a.cpp b.cpp)\ninstall(TARGETS t)\n")
        for name, text in sources.items():
            write(os.path.join(root, name), text)
        r = subprocess.run(["bash", os.path.join(scripts, "install"), os.path.join(root, "p")],
                           capture_output=True, text=True, stdin=subprocess.DEVNULL)
        return r.returncode, r.stdout + r.stderr

    def test_steps_done_of_all(self):
        with tempfile.TemporaryDirectory() as root:
            code, out = self.install(root, {"a.cpp": "int b();\nint main() { return b(); }\n",
                                            "b.cpp": "int b() { return 0; }\n"})
            self.assertEqual(code, 0, out)
            self.assertIn("scripts/install: building: 3 compile and link steps", out)
            self.assertIn("scripts/install: 3 of 3 steps done\n", out)
            self.assertTrue(os.access(os.path.join(root, "p", "bin", "t"), os.X_OK), out)
            # No windowed programs, no desktop files: nothing to refresh, nothing failed.
            self.assertNotIn("failed", out)

    def test_a_failed_build_is_said_and_fails(self):
        with tempfile.TemporaryDirectory() as root:
            code, out = self.install(root, {"a.cpp": "int main() { return b(); }\n",
                                            "b.cpp": "int b() { return 0; }\n"})
            self.assertNotEqual(code, 0, out)
            self.assertIn("scripts/install: the build failed", out)
            self.assertFalse(os.path.exists(os.path.join(root, "p", "bin", "t")), out)


if __name__ == "__main__":
    SCRIPTS = os.path.abspath(sys.argv.pop(1))
    unittest.main()
