#!/usr/bin/env python3
"""scripts/fuzz's verdicts and what it leaves on the disk, on a small tree of its own: a copy
of the script, cmake and the package installer stood in for, and fuzzers that are small
scripts doing what a case asks (end with a status, leave findings, fill their scratch folder).

Usage: fuzz_script_test.py SCRIPTS-DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = None

# A fuzzer: given -artifact_prefix it fuzzes (FAKE_FUZZ says how), given an input it
# reproduces it, printing the input as the sanitizer's report; of the time-outs it leaves,
# "slow" takes 3 s of the clock and hardly any CPU, "spin" takes CPU without end.
FUZZER = """#!/usr/bin/env python3
import os, sys, time
args, mode = sys.argv[1:], os.environ.get("FAKE_FUZZ", "")
if "-runs=0" in args:
    sys.exit(0)
prefix = next((a.split("=", 1)[1] for a in args if a.startswith("-artifact_prefix=")), None)
if prefix is None:
    data = open(args[-1]).read()
    if data == "slow":
        time.sleep(3)
        sys.exit(0)
    while data == "spin":
        pass
    print("ERROR: AddressSanitizer: " + data)
    sys.exit(1)
open(os.path.join(os.environ["TMPDIR"], "fork-corpus"), "w").write("x" * 4096)
if "crash" in mode:
    open(prefix + "crash-1", "w").write("known-bug")
    open(prefix + "crash-2", "w").write("new-bug")
if "slow" in mode:
    open(prefix + "timeout-1", "w").write("slow")
if "spin" in mode:
    open(prefix + "timeout-2", "w").write("spin")
sys.exit(1 if "fail" in mode else 0)
"""


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


class FuzzScript(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        r = self.root
        os.makedirs(os.path.join(r, "scripts"))
        # A hang at 1 s of CPU rather than 10, so that a case of it stays short.
        with open(os.path.join(SCRIPTS, "fuzz"), encoding="utf-8") as f:
            script = f.read()
        self.assertIn("\nTIMEOUT = 10 ", script)
        write(os.path.join(r, "scripts", "fuzz"), script.replace("\nTIMEOUT = 10 ", "\nTIMEOUT = 1 "))
        exe = 0o755
        write(os.path.join(r, "scripts", "install-packages"), "#!/bin/sh\nexit 0\n", exe)
        write(os.path.join(r, "bin", "cmake"), "#!/bin/sh\nexit 0\n", exe)
        write(os.path.join(r, "tests", "fuzz", "a_fuzz.cpp"), "")
        write(os.path.join(r, "tests", "fuzz", "seeds.py"),
              "import os, sys\nos.makedirs(os.path.join(sys.argv[1], 'a_fuzz'))\n"
              "open(os.path.join(sys.argv[1], 'a_fuzz', 's'), 'w').write('seed')\n")
        write(os.path.join(r, "tests", "fuzz", "known-findings.txt"),
              "a_fuzz\tcrash\tknown-bug\tbeing mended\n")
        for name in ("a_fuzz", "binary_fuzz"):
            write(os.path.join(r, "build-fuzz", "tests", "fuzz", name), FUZZER, exe)
        self.build = os.path.join(r, "build-fuzz")

    def fuzz(self, mode=""):
        env = dict(os.environ, FAKE_FUZZ=mode, LATKERN_FUZZ_JOBS="1",
                   PATH=os.path.join(self.root, "bin") + os.pathsep + os.environ["PATH"])
        p = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "fuzz"), "1"],
                           capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL)
        return p.returncode, p.stdout, p.stderr

    def test_verdicts(self):
        cases = [
            # mode, passes, a line of the output
            ("", True, "fuzz: no new findings"),
            ("fail", False, "fuzz: failed: 1 fuzzer(s) stopped early"),
            ("crash", False, "fuzz: 1 new finding(s)"),
            # Over the time-out by the clock of a loaded machine, not by CPU: no finding.
            ("slow", True, "ends within 1 s of CPU run alone: not a hang"),
            ("spin", False, "fuzz: 1 new finding(s)"),
        ]
        for mode, passes, line in cases:
            with self.subTest(mode=mode):
                code, out, err = self.fuzz(mode)
                self.assertEqual(code == 0, passes, out + err)
                self.assertIn(line, out + err)
                self.assertNotIn("Traceback", err)

    def test_only_what_a_new_finding_needs_is_left(self):
        code, out, err = self.fuzz("crash")
        self.assertIn("known crash (being mended)", out)
        self.assertEqual(os.listdir(os.path.join(self.build, "findings", "a_fuzz")), ["crash-2"])
        self.assertFalse(os.path.exists(os.path.join(self.build, "scratch", "a_fuzz")))
        self.assertFalse(os.path.exists(os.path.join(self.build, "seeds")))
        self.assertEqual(os.listdir(os.path.join(self.build, "corpus", "a_fuzz")), ["s"])

    def test_a_folder_it_cannot_make_is_one_failure_line(self):
        write(os.path.join(self.build, "scratch"), "a file where the scratch folders go")
        code, out, err = self.fuzz()
        self.assertEqual(code, 1, out + err)
        self.assertNotIn("Traceback", err)
        self.assertRegex(err.strip().splitlines()[-1],
                         r"^fuzz: failed: .*: .*build-fuzz/scratch/a_fuzz$")

    def test_a_list_of_unlinked_objects_behind_the_code_builds_everything_and_says_so(self):
        # A cmake whose build fails while the configure leaves objects out (FAKE_LINK=stale)
        # or always (FAKE_LINK=broken); each call is logged.
        log = os.path.join(self.root, "cmake.log")
        write(os.path.join(self.root, "bin", "cmake"),
              "#!/bin/sh\necho \"$*\" >> " + log + "\n"
              "case \"$*\" in *SKIP_UNLINKED=ON*) echo on > " + log + ".state;;"
              " *SKIP_UNLINKED=OFF*) echo off > " + log + ".state;; esac\n"
              "case \"$1 $FAKE_LINK\" in '--build broken') exit 1;;"
              " '--build stale') grep -q on " + log + ".state && exit 1;; esac\nexit 0\n", 0o755)
        for link, passes in (("", True), ("stale", True), ("broken", False)):
            with self.subTest(link=link):
                if os.path.exists(log):
                    os.remove(log)
                env = dict(os.environ, FAKE_LINK=link, PATH=os.path.join(self.root, "bin") +
                           os.pathsep + os.environ["PATH"])
                p = subprocess.run([sys.executable, os.path.join(self.root, "scripts", "fuzz"),
                                    "--build"], capture_output=True, text=True, env=env,
                                   stdin=subprocess.DEVNULL)
                self.assertEqual(p.returncode == 0, passes, p.stdout + p.stderr)
                self.assertNotIn("Traceback", p.stderr)
                calls = [c.split()[0] + (" off" if "SKIP_UNLINKED=OFF" in c else "")
                         for c in open(log).read().splitlines()]
                self.assertEqual(calls, ["-S", "--build"] if not link else
                                 ["-S", "--build", "-S off", "--build"])
                self.assertEqual("unlinked-objects.txt leaves out" in p.stderr, link == "stale")


if __name__ == "__main__":
    SCRIPTS = os.path.abspath(sys.argv.pop(1))
    unittest.main()
