#!/usr/bin/env python3
"""The include check on small trees: what it must report, and what it must let pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_includes.py")

# Two libraries, low below high; high declares low.
BASE_TREE = {
    "low/a.h": "#pragma once\n#include <glm/vec2.hpp>\n",
    "low/a.cpp": '#include "low/a.h"\n',
    "high/b.cpp": '#include "high/b.h"\n#include "low/a.h"\n',
    "high/b.h": "#pragma once\n",
}
BASE_NOTES = ["low|{root}/low||dep::glm|", "high|{root}/high||low|"]


def run_check(tree, notes):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        notes_path = os.path.join(root, "notes.txt")
        with open(notes_path, "w") as f:
            f.write("\n".join(n.format(root=root) for n in notes) + "\n")
        done = subprocess.run([sys.executable, SCRIPT, notes_path, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class IncludeCheckTest(unittest.TestCase):
    # Guards against arrows slipping through (or sound trees being refused): each case names
    # the fault and the words the report must carry (file:line, the include and the arrow).
    def test_cases(self):
        cases = [
            ("a declared tree passes", {}, BASE_NOTES, 0, ["cross only declared arrows"]),
            ("an upward include is an undeclared arrow",
             {"low/a.cpp": '#include "low/a.h"\n#include "high/b.h"\n'}, BASE_NOTES, 1,
             ['low/a.cpp:2: #include "high/b.h"', "low -> high is not declared"]),
            ("a third-party header needs its dep:: target",
             {"high/b.cpp": '#include "low/a.h"\n#include <nlohmann/json.hpp>\n'}, BASE_NOTES, 1,
             ["high/b.cpp:2: #include <nlohmann/json.hpp>", "high -> dep::json is not declared"]),
            ("a declared dependency that nothing includes",
             {}, ["low|{root}/low||dep::glm,dep::zip|", "high|{root}/high||low|"], 1,
             ["low declares dep::zip but includes nothing of it"]),
            ("an excluded subfolder belongs to its own target",
             {"low/sub/c.cpp": '#include "high/b.h"\n'},
             ["low|{root}/low|sub|dep::glm|", "high|{root}/high||low|", "sub|{root}/low/sub||high|"], 0, []),
            ("a folder inside another is checked as its own target",
             {"low/sub/c.cpp": '#include "high/b.h"\n'},
             ["low|{root}/low|sub|dep::glm|", "high|{root}/high||low|", "sub|{root}/low/sub|||"], 1,
             ["sub -> high is not declared"]),
            ("implicit dependencies may go unused",
             {}, ["low|{root}/low||dep::glm|GTest::gtest", "high|{root}/high||low|"], 0, []),
            ("a folder with no code yet keeps its planned list",
             {}, BASE_NOTES + ["later|{root}/later||low,dep::sqlite|"], 0, []),
        ]
        for name, changes, notes, code, words in cases:
            with self.subTest(name):
                tree = dict(BASE_TREE, **changes)
                rc, out = run_check(tree, notes)
                self.assertEqual(rc, code, out)
                for w in words:
                    self.assertIn(w, out)


if __name__ == "__main__":
    unittest.main()
