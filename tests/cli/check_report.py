#!/usr/bin/env python3
"""The report of --report on real runs, checked against its schema and field
by field against what the files hold.

Runs the built program (A2M_PROGRAM, through A2M_LAUNCHER when set) on a
clean deck, on decks with problems (the first illegal line and its line
number, also of a large deck read in parallel parts and in small windows)
and on two decks of which one is missing, validates each report with jsonschema against
docs/report.schema.json, and checks its fields: counts from the records of
the files, sizes and SHA-256 from the files (hashlib), per-material counts
from the last field of the element records, the note and error lines as
written out here, the statuses.

Exits 77 (skipped) when jsonschema is missing, except under CI, where that
is a failure.
"""
import gzip
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError as missing:
    if os.environ.get("CI"):
        print(f"FAILED: {missing}; CI must install python3-jsonschema")
        sys.exit(1)
    print(f"skipped: {missing}")
    sys.exit(77)

SCHEMA = json.load(open(os.path.join(os.environ["A2M_SOURCE_DIR"], "docs", "report.schema.json")))
LAUNCHER = shlex.split(os.environ.get("A2M_LAUNCHER", ""))
PROGRAM_PATH = os.environ.get("A2M_PROGRAM") or os.environ["A2M_DEFAULT_PROGRAM"]
PROGRAM = LAUNCHER + [PROGRAM_PATH]
# The program's test entry beside it (Abaqus2Morvex_test_entry[.exe]): the
# same program, reading the deck in windows of A2M_WINDOW_BYTES bytes.
TEST_ENTRY = LAUNCHER + ["_test_entry".join(os.path.splitext(PROGRAM_PATH))]

CLEAN = """*Heading
*Node
1, 0., 0.
2, 1., 0.
3, 2., 0.
4, 0., 1.
5, 1., 1.
6, 2., 1.
*Element, type=CPS4R
1, 1, 2, 5, 4
2, 2, 3, 6, 5
*Elset, elset=left, generate
1, 1, 1
*Elset, elset=right, generate
2, 2, 1
"""
# An illegal node line (reported once per line, two lines), a second *Node
# block (noted), and the element header in upper case (no elements, noted
# with its line).
PROBLEM = """*Node
1, 0., 0.
2, 1.
3, 1., 1.
4, 0.
*Node
5, 3., 3.
*ELEMENT, TYPE=CPS4R
1, 1, 2, 3, 4
"""

# Illegal element lines (one with four items, one with four after blanks)
# behind CR LF lines, a line that a CR alone ends, a comment and a blank
# line: the deck's line numbers count every line end once.
ELEMENTS = ("*Heading\r\n** a comment\r\n*Node\r\n1, 0., 0.\r\n2, 1., 0.\r\n3, 1., 1.\r\n4, 0., 1.\r\n"
            "*Element, type=CPS4R\r\n\r** comment 2\r\n   \r\n1, 1, 2, 3, 4\r\n2, 1, 2, 3\r\n3, 1, 2, 3, 9\r\n"
            "  4, 4, 3, 2\r\n")
# Node labels on two lines: label 2 again at line 4, 1 again at line 6.
LABELS = "*Node\n1, 0., 0.\n2, 1., 0.\n2, 1., 1.\n4, 0., 1.\n1, 5., 5.\n*Element, type=CPS4\n1, 1, 2, 4, 1\n"
LABEL = "*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n** again\n3, 5., 5.\n*Element, type=CPS4\n1, 1, 2, 4, 3\n"
# Further blocks (not "*Node Output"): the first header of each keyword
# left out, at lines 11 and 13.
FURTHER = ("*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4\n1, 1, 2, 3, 4\n"
           "*Node Output\nU\n** c\r\n*Node, nset=More\r\n5, 0., 2.\r\n*Element, type=CPS4\n2, 1, 2, 3, 4\n"
           "*Node\n6, 1., 2.\n")
ILLEGAL = "Error :: illegal node definition! Morvex supports only Quad4 and Hexa8 elements!"

# Two instances of one part with a section, a *Tie (one constraint: its
# line in parentheses) and an *ELGEN that cannot be applied (its line).
WHOLE = """*Heading
*Part, name=Plate
*Node
1, 0., 0.
2, 1., 0.
3, 1., 1.
4, 0., 1.
*Element, type=CPS4R, elset=All
5, 1, 2, 3, 4
*Solid Section, elset=All, material=Steel
*End Part
*Assembly, name=A
*Instance, name=Left, part=Plate
*End Instance
*Instance, name=Right, part=Plate
2., 0., 0.
*End Instance
*Tie, name=T
s1, s2
*End Assembly
*Material, name=Steel
*ELGEN
1, 2
"""


def large_deck():
    """About 3 MB of node lines (read in several parallel parts, or in many
    windows) with illegal lines at rows 61234 and 97001 (0-based), and the
    1-based line number of the first, counted here."""
    lines = ["*Heading", "*Node"]
    illegal = {61234: "61235, 1.", 97001: "97002"}
    for row in range(120000):
        lines.append(illegal.get(row, f"{row + 1}, {row % 97}.5, {row % 89}.25"))
    first_line = lines.index("61235, 1.") + 1
    lines += ["*Element, type=CPS4R", "1, 1, 2, 3, 4"]
    return "\n".join(lines) + "\n", first_line


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(folder, arguments, environment=None, program=None):
    result = subprocess.run((program or PROGRAM) + arguments, cwd=folder, stdin=subprocess.DEVNULL,
                            capture_output=True, env=dict(os.environ, **(environment or {})))
    report = open(os.path.join(folder, "r.json"), "rb").read()
    check(report.endswith(b"}\r\n") and b"\n" not in report.replace(b"\r\n", b""), "report lines end in CR LF")
    document = json.loads(report)
    jsonschema.validate(document, SCHEMA)
    return result.returncode, document


def file_facts(path):
    data = open(path, "rb").read()
    return len(data), hashlib.sha256(data).hexdigest(), data.count(b"\n")


def materials_of(elem_path):
    counts = {}
    for record in open(elem_path, "rb").read().split(b"\r\n")[:-1]:
        material = int(record.split()[-1])
        counts[material] = counts.get(material, 0) + 1
    return counts


def check_outputs(folder, deck, base):
    roles = [output["role"] for output in deck["outputs"]]
    check(roles == ["node", "elem"], f"{base}: outputs {roles}")
    for output in deck["outputs"]:
        path = os.path.join(folder, base + "." + output["role"])
        # The folder as the program's platform writes it (Z:\... under Wine).
        written = output["path"].replace("\\", "/")
        check(written.endswith("/" + base + "." + output["role"]), f"{base}: path {output['path']}")
        size, digest, records = file_facts(path)
        check(output["bytes"] == size, f"{base}.{output['role']}: bytes {output['bytes']} != {size}")
        check(output["sha256"] == digest, f"{base}.{output['role']}: sha256")
        check(deck["nodes" if output["role"] == "node" else "elements"] == records, f"{base}: count of {output['role']}")


def message(kind, text, printed=1, count=None, first=None, line=None):
    return {"kind": kind, "text": text, "printed": printed, "count": printed if count is None else count,
            "first": first, "line": line}


with tempfile.TemporaryDirectory() as folder:
    open(os.path.join(folder, "clean.inp"), "w").write(CLEAN)
    open(os.path.join(folder, "problem.inp"), "w").write(PROBLEM)

    status, document = run(folder, ["--batch", "--quiet", "--report", "r.json", "clean.inp"])
    check(status == 0 and document["status"] == 0, f"clean: status {status}, {document['status']}")
    check(document["options"]["batch"] and document["options"]["quiet"], "clean: options")
    check(document["options"]["whole_model"] is False and document["options"]["map"] is False, "clean: options")
    [deck] = document["decks"]
    check(deck["path"] == "clean.inp" and deck["mode"] == "default" and deck["status"] == 0, "clean: deck")
    check((deck["nodes"], deck["elements"]) == (6, 2), f"clean: counts {deck['nodes']}, {deck['elements']}")
    check(deck["messages"] == [], f"clean: messages {deck['messages']}")
    check_outputs(folder, deck, "clean")
    expected = [{"material": 1, "name": "left", "elements": 1}, {"material": 2, "name": "right", "elements": 1}]
    check(deck["materials"] == expected, f"clean: materials {deck['materials']}")
    check(materials_of(os.path.join(folder, "clean.elem")) == {1: 1, 2: 1}, "clean: the element file's materials")

    status, document = run(folder, ["problem.inp", "--batch", "--quiet", "--rep=r.json"])
    check(status == 3 and document["status"] == 3, f"problem: status {status}")
    [deck] = document["decks"]
    check((deck["nodes"], deck["elements"]) == (4, 0), f"problem: counts {deck['nodes']}, {deck['elements']}")
    expected = [
        message("error", "Error :: illegal node definition! Morvex supports only Quad4 and Hexa8 elements!", 2,
                first='"2, 1."', line=3),
        message("note", "Note :: 1 more *Node block (1 node) is not converted: only the first block is; "
                "run with --whole-model.", 1, 1, first='"*Node"', line=6),
        message("error", "Error :: no legal elements found in Abaqus *.inp file!"),
        message("note", "Note :: the deck has *ELEMENT at line 8; keywords are matched in exact case: "
                "run with --ignore-case.", line=8),
    ]
    check(deck["messages"] == expected, "problem: messages " + json.dumps(deck["messages"], indent=1))
    check(deck["materials"] == [], f"problem: materials {deck['materials']}")
    check_outputs(folder, deck, "problem")

    # The same deck compressed: read through its copy, the same lines.
    open(os.path.join(folder, "packed.inp.gz"), "wb").write(gzip.compress(PROBLEM.encode()))
    status, document = run(folder, ["--batch", "--quiet", "--report", "r.json", "packed.inp.gz"])
    [packed] = document["decks"]
    check(status == 3 and packed["path"] == "packed.inp.gz" and packed["messages"] == expected,
          "compressed problem: messages " + json.dumps(packed["messages"], indent=1))

    # The first case and the deck line of lines that name neither in their
    # text (illegal lines, the line of a repeated label), and of those that
    # name them; the console as it always was.
    problem_cases = [
        ("elements", ELEMENTS, 3, (4, 4), [
            message("error", ILLEGAL, 2, first='"2, 1, 2, 3"', line=13),
            message("error", 'Error :: 3 element lines refer to nodes that no *Node line defines, the first: '
                    '"2, 1, 2, 3"', 1, 3, first='"2, 1, 2, 3"', line=13),
        ]),
        ("further", FURTHER, 3, (4, 1), [
            message("note", "Note :: 2 more *Node blocks (2 nodes) are not converted: only the first block is; "
                    "run with --whole-model.", 1, 2, first='"*Node, nset=More"', line=11),
            message("note", "Note :: 1 more *Element block (1 element) is not converted: only the first block "
                    "is; run with --whole-model.", first='"*Element, type=CPS4"', line=13),
        ]),
        ("labels", LABELS, 3, (5, 1), [
            message("error", "Error :: 2 node labels stand on more than one *Node line, the first: 2; elements "
                    "refer to the first line of each.", 1, 2, first="2", line=4),
        ]),
        ("label", LABEL, 3, (5, 1), [
            message("error", "Error :: node label 3 stands on more than one *Node line; elements refer to its "
                    "first line.", first="3", line=7),
        ]),
    ]
    for name, text, expected_status, counts, expected in problem_cases:
        open(os.path.join(folder, name + ".inp"), "wb").write(text.encode())
        status, document = run(folder, ["--batch", "--quiet", "--report", "r.json", name + ".inp"])
        [deck] = document["decks"]
        check(status == expected_status and (deck["nodes"], deck["elements"]) == counts,
              f"{name}: {status}, {deck['nodes']}, {deck['elements']}")
        check(deck["messages"] == expected, f"{name}: messages " + json.dumps(deck["messages"], indent=1))
        plain = subprocess.run(PROGRAM + ["--batch", "--quiet", name + ".inp"], cwd=folder,
                               stdin=subprocess.DEVNULL, capture_output=True)
        reported = subprocess.run(PROGRAM + ["--batch", "--quiet", "--report", "r.json", name + ".inp"],
                                  cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
        check(plain.stdout == reported.stdout and plain.stderr == reported.stderr, f"{name}: the console")

    # A deck entered at the prompt, blanks around its name: the name as the
    # run takes it.
    prompted = subprocess.run(PROGRAM + ["--report", "r.json"], cwd=folder, input=b"  clean.inp  \n\n\n\n",
                              capture_output=True)
    document = json.load(open(os.path.join(folder, "r.json"), "rb"))
    jsonschema.validate(document, SCHEMA)
    [deck] = document["decks"]
    check(prompted.returncode == 0 and document["options"]["batch"] is False and deck["path"] == "clean.inp"
          and (deck["nodes"], deck["elements"]) == (6, 2), f"prompted: {prompted.returncode}, {deck['path']!r}")

    # A number that cannot be read: the run-time error with the deck line its
    # report quotes, in both modes; no counts, no files.
    open(os.path.join(folder, "number.inp"), "w").write("*Node\n1, 0., 0.\n2, 1.x, 0.\n")
    for mode in ([], ["--whole-model"]):
        status, document = run(folder, ["--batch", "--quiet", "--report", "r.json", "number.inp"] + mode)
        [deck] = document["decks"]
        expected = [message("run-time error", "Bad real number in item 2 of list input", first='"2, 1.x, 0."')]
        check(status == 2 and deck["messages"] == expected and deck["outputs"] == [] and deck["nodes"] is None,
              f"number {mode}: {status}, {deck['messages']}, {deck['outputs']}")

    # The whole model with every option that the report names, and every
    # kind of output file.
    open(os.path.join(folder, "whole.inp"), "w").write(WHOLE)
    status, document = run(folder, ["--batch", "--quiet", "--whole", "--map", "-oout", "--preview", "out/w.png",
                                    "--preview-size", "64x48", "--vtu", "out/w.vtu", "--ignore-case",
                                    "--materials=sections", "--report", "r.json", "whole.inp"])
    check(status == 3 and document["status"] == 3, f"whole: status {status}")
    check(document["program"] == "Abaqus2Morvex" and document["version"] == "1.0", "whole: program and version")
    options = {"batch": True, "quiet": True, "ignore_case": True, "output_dir": "out", "whole_model": True,
               "materials": "sections", "map": True, "preview": "out/w.png", "preview_size": "64x48",
               "vtu": "out/w.vtu", "split": False, "check": False, "color": "material"}
    check(document["options"] == options, f"whole: options {document['options']}")
    # The options of the split, the check and the picture's colours.
    status, split_document = run(folder, ["--batch", "--quiet", "--whole", "--split", "--check", "--color=quality",
                                          "--preview", "s.png", "--report", "r.json", "whole.inp"])
    named = {key: split_document["options"][key] for key in ("whole_model", "split", "check", "color")}
    check(named == {"whole_model": True, "split": True, "check": True, "color": "quality"},
          f"split: options {split_document['options']}")
    [deck] = document["decks"]
    check(deck["path"] == "whole.inp" and deck["mode"] == "whole-model" and deck["status"] == 3, "whole: deck")
    check((deck["nodes"], deck["elements"]) == (8, 2), f"whole: counts {deck['nodes']}, {deck['elements']}")
    check(deck["materials"] == [{"material": 1, "name": "Steel", "elements": 2}], f"whole: {deck['materials']}")
    lines = WHOLE.split("\n")
    expected = [
        message("note", f"Note :: *ELGEN at line {lines.index('*ELGEN') + 1} of whole.inp is not applied: the "
                "elements it would make are missing (element 1 is not defined before it)", line=22),
        message("note", "Note :: 1 *Tie constraint is not carried: the parts it joins are written unconnected "
                f"(at line {lines.index('*Tie, name=T') + 1} of whole.inp)", line=18),
    ]
    check(deck["messages"] == expected, "whole: messages " + json.dumps(deck["messages"], indent=1))
    roles = [("node", "whole.node"), ("elem", "whole.elem"), ("node map", "whole.node.map"),
             ("elem map", "whole.elem.map"), ("preview", "w.png"), ("vtu", "w.vtu")]
    check([output["role"] for output in deck["outputs"]] == [role for role, _ in roles], "whole: outputs")
    for output, (role, name) in zip(deck["outputs"], roles):
        check(output["path"].replace("\\", "/") == "out/" + name, f"whole: path {output['path']}")
        size, digest, records = file_facts(os.path.join(folder, "out", name))
        check((output["bytes"], output["sha256"]) == (size, digest), f"whole: bytes and sha256 of {name}")
    check(file_facts(os.path.join(folder, "out", "whole.elem"))[2] == 2, "whole: the element file's records")
    check(deck["elapsed_seconds"] <= document["elapsed_seconds"], "whole: the deck's time within the run's")

    # The first illegal line of a large deck, however its reading is cut:
    # in parallel parts of one window, or in windows of 1024 bytes.
    text, first_line = large_deck()
    open(os.path.join(folder, "large.inp"), "w").write(text)
    for name, environment, program in (("parts", {}, PROGRAM),
                                       ("windows", {"A2M_WINDOW_BYTES": "1024"}, TEST_ENTRY)):
        status, document = run(folder, ["--batch", "--quiet", "--report", "r.json", "large.inp"], environment,
                               program)
        [deck] = document["decks"]
        illegal = deck["messages"][0]
        check(status == 3 and illegal["printed"] == 2 and illegal["first"] == '"61235, 1."'
              and illegal["line"] == first_line, f"large deck in {name}: {illegal}")

    # Two decks, the second missing: its run-time error, no counts, no
    # files; the run's status the largest.
    status, document = run(folder, ["--batch", "--quiet", "--report=r.json", "clean.inp", "missing.inp"])
    check(status == 2 and document["status"] == 2, f"two decks: status {status}")
    first, second = document["decks"]
    check(first["status"] == 0 and first["nodes"] == 6, "two decks: the first")
    check(second["path"] == "missing.inp" and second["status"] == 2, "two decks: the second")
    check(second["nodes"] is None and second["elements"] is None and second["outputs"] == [], "two decks: no counts")
    check(second["messages"][0] == message("error", "ERROR :: the Abaqus inp file does not exsist!"),
          f"two decks: {second['messages']}")
    check(len(second["messages"]) == 2 and second["messages"][1]["kind"] == "run-time error"
          and second["messages"][1]["text"].startswith("Cannot open file 'missing.inp': "),
          f"two decks: {second['messages']}")

print("failures:", len(failures))
sys.exit(1 if failures else 0)
