#!/usr/bin/env python3
"""The picture and the VTK file of real runs, read back by independent readers.

Runs the built program (A2M_PROGRAM, started through A2M_LAUNCHER when that
is set, as the Windows suite does) on the example decks with --preview and
--vtu, then
  - reads the .vtu with meshio and requires its points, cells and material
    to equal the .node and .elem files, read here from their text records;
  - decodes the .png with Pillow: its size, every material's legend colour,
    and for a plane mesh of two materials split at x = 0.5, one colour left
    of the split and the other right of it;
  - requires a clear run-time error (status 2) for an output path in a
    missing folder, after both mesh files are complete.

Exits 77 (skipped) when meshio or Pillow is missing, except under CI, where
that is a failure.
"""
import colorsys
import math
import os
import shlex
import subprocess
import sys
import tempfile

try:
    import meshio
    import numpy
    from PIL import Image
except ImportError as missing:
    if os.environ.get("CI"):
        print(f"FAILED: {missing}; CI must install python3-meshio and python3-pil")
        sys.exit(1)
    print(f"skipped: {missing} (Debian: apt-get install python3-meshio python3-pil)")
    sys.exit(77)

EXAMPLES = os.environ["A2M_EXAMPLES_DIR"]
PROGRAM = os.environ.get("A2M_PROGRAM") or os.environ["A2M_DEFAULT_PROGRAM"]
LAUNCHER = shlex.split(os.environ.get("A2M_LAUNCHER", ""))

# The documented palette: material 0 grey, then materials 1, 2, 3, ...
PALETTE = ["A0A0A0", "E69F00", "56B4E9", "009E73", "F0E442", "0072B2", "D55E00", "CC79A7",
           "332288", "CC6677", "117733", "DDCC77", "88CCEE", "882255", "44AA99", "999933",
           "AA4499", "EE3377", "BBCC33", "FFAABB", "663333"]


def colour(material):
    if material > 20:
        # Further materials: hues a golden angle apart from 17 degrees, three
        # lightnesses in turn, two saturations for three materials each.
        k = material - 21
        rgb = colorsys.hls_to_rgb(((k * 137.50776405003785 + 17) % 360) / 360, [0.5, 0.66, 0.36][k % 3],
                                  [0.8, 0.55][(k // 3) % 2])
        return tuple(int(math.floor(c * 255 + 0.5)) for c in rgb)
    text = PALETTE[0] if material <= 0 else PALETTE[material]
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(folder, *arguments):
    return subprocess.run(LAUNCHER + [PROGRAM, "--batch", *arguments], cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=600)


def mesh_files(folder, base):
    """The mesh files' records: coordinates per node, node numbers and material per element."""
    with open(os.path.join(folder, base + ".node"), "rb") as f:
        node_records = f.read().split(b"\r\n")[:-1]
    with open(os.path.join(folder, base + ".elem"), "rb") as f:
        elem_records = f.read().split(b"\r\n")[:-1]
    points = [[float(r[k:k + 20]) for k in range(0, len(r), 20)] for r in node_records]
    points = [p + [0.0] * (3 - len(p)) for p in points]
    elements = [[int(r[k:k + 10]) for k in range(0, len(r), 10)] for r in elem_records]
    return numpy.array(points, dtype=float).reshape(-1, 3), elements


def check_vtu(folder, base):
    points, elements = mesh_files(folder, base)
    grid = meshio.read(os.path.join(folder, base + ".vtu"))
    check(numpy.array_equal(grid.points, points), f"{base}: points of the .vtu equal the .node file")
    check(len(grid.cells) == 1, f"{base}: one cell block")
    block = grid.cells[0]
    per_element = len(elements[0]) - 1
    check(block.type == {4: "quad", 8: "hexahedron"}[per_element], f"{base}: cell type {block.type}")
    # Elements that name a node without a node record are left out.
    kept = [e for e in elements if all(1 <= n <= len(points) for n in e[:-1])]
    expected = numpy.array([e[:-1] for e in kept]).reshape(-1, per_element) - 1
    check(numpy.array_equal(block.data, expected), f"{base}: cells equal the .elem file")
    check(numpy.array_equal(grid.cell_data["material"][0], [e[-1] for e in kept]),
          f"{base}: material equals the .elem file")


def check_png(folder, base, size, elements):
    with Image.open(os.path.join(folder, base + ".png")) as picture:
        check(picture.format == "PNG", f"{base}: a PNG file")
        check(picture.size == size, f"{base}: size {picture.size}, expected {size}")
        present = set(picture.convert("RGB").getdata())
    for material in sorted({e[-1] for e in elements}):
        check(colour(material) in present, f"{base}: colour of material {material} in the picture")


def main():
    for base, size_option, size in [("plate_quad4", [], (1200, 900)),
                                    ("block_hexa8", ["--preview-size", "640x480"], (640, 480)),
                                    ("plate_three_materials", ["--preview-size=300x200"], (300, 200))]:
        with tempfile.TemporaryDirectory() as folder:
            result = run(folder, "-i", os.path.join(EXAMPLES, base + ".inp"), "--preview", base + ".png",
                         *size_option, "--vtu", base + ".vtu")
            check(result.returncode == 0, f"{base}: status {result.returncode}: {result.stderr.decode(errors='replace')}")
            if result.returncode != 0:
                continue
            check_vtu(folder, base)
            check_png(folder, base, size, mesh_files(folder, base)[1])

    # The real decks, where they are: every one whose element file has
    # records (the Python reader cannot read a grid without cells).
    decks = os.environ.get("A2M_DECKS_DIR", "")
    if os.path.isdir(decks):
        for name in sorted(n for n in os.listdir(decks) if n.endswith(".inp")):
            base = name[:-4]
            with tempfile.TemporaryDirectory() as folder:
                result = run(folder, "-i", os.path.join(decks, name), "--vtu", base + ".vtu", "--preview", base + ".png")
                check(result.returncode in (0, 3), f"{base}: status {result.returncode}")
                if result.returncode in (0, 3) and os.path.getsize(os.path.join(folder, base + ".elem")) > 0:
                    check_vtu(folder, base)
                    check_png(folder, base, (1200, 900), mesh_files(folder, base)[1])
    else:
        print(f"real decks not found at '{decks}': only the examples")

    # Strips of 1 to 6 quadrilaterals (one element set each) and of 1 to 3
    # hexahedra: arrays of many sizes, whose blocks readers must find by
    # their offsets.
    for count in range(1, 7):
        for solid in (False, True):
            if solid and count > 3:
                continue
            if solid:
                nodes = [f"{k * 4 + c + 1}, {k}, {c % 2}, {c // 2}" for k in range(count + 1) for c in range(4)]
                elements = [f"{k + 1}, {k * 4 + 1}, {k * 4 + 5}, {k * 4 + 7}, {k * 4 + 3}, "
                            f"{k * 4 + 2}, {k * 4 + 6}, {k * 4 + 8}, {k * 4 + 4}" for k in range(count)]
            else:
                nodes = [f"{k * 2 + c + 1}, {k}, {c}" for k in range(count + 1) for c in range(2)]
                elements = [f"{k + 1}, {k * 2 + 1}, {k * 2 + 3}, {k * 2 + 4}, {k * 2 + 2}" for k in range(count)]
            sets = [line for k in range(count) for line in (f"*Elset, elset=E{k + 1}", f"{k + 1}, {k + 1}, 1")]
            base = f"strip{count}{'s' if solid else 'p'}"
            with tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, base + ".inp"), "w") as f:
                    f.write("\n".join(["*Node", *nodes, "*Element, type=X", *elements, *sets]) + "\n")
                result = run(folder, "-i", base + ".inp", "--vtu", base + ".vtu")
                check(result.returncode == 0, f"{base}: status {result.returncode}")
                if result.returncode == 0:
                    try:
                        check_vtu(folder, base)
                    except Exception as error:
                        check(False, f"{base}: the .vtu cannot be read: {error!r}")

    # Two materials split at x = 0.5: ten columns by four rows of elements,
    # the left five columns in the first element set.
    nodes = [f"{j * 11 + i + 1}, {i / 10}, {j / 10}" for j in range(5) for i in range(11)]
    elements = []
    for i in range(10):
        for j in range(4):
            a = j * 11 + i + 1
            elements.append(f"{len(elements) + 1}, {a}, {a + 1}, {a + 12}, {a + 11}")
    deck = "\n".join(["*Heading", "*Node", *nodes, "*Element, type=CPS4R", *elements,
                      "*Elset, elset=Left, generate", "1, 20, 1", "*Elset, elset=Right, generate", "21, 40, 1"]) + "\n"
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "split.inp"), "w") as f:
            f.write(deck)
        result = run(folder, "-i", "split.inp", "--preview", "split.png")
        check(result.returncode == 0, f"split: status {result.returncode}: {result.stderr.decode(errors='replace')}")
        with Image.open(os.path.join(folder, "split.png")) as picture:
            picture = picture.convert("RGB")
            width, height = picture.size
            pixels = picture.load()
        left, right = colour(1), colour(2)
        # Columns of the mesh hold many pixels of its colours; the legend's
        # swatches only a few.
        left_columns, right_columns = [], []
        for x in range(width):
            column = [pixels[x, y] for y in range(height)]
            if column.count(left) > height // 10:
                left_columns.append(x)
            if column.count(right) > height // 10:
                right_columns.append(x)
        check(left_columns and right_columns, "split: both materials fill columns of the mesh")
        if left_columns and right_columns:
            check(max(left_columns) < min(right_columns), "split: the first material left, the second right")
            middle = (min(left_columns) + max(right_columns)) / 2
            check(abs(middle - (max(left_columns) + min(right_columns)) / 2) <= 2,
                  f"split: the colours meet in the middle of the mesh ({left_columns[0]}..{left_columns[-1]}, "
                  f"{right_columns[0]}..{right_columns[-1]})")
            check(max(left_columns) - min(left_columns) > width // 4, "split: the left half is wide")
        check(colour(1) in set(picture.getdata()) and colour(2) in set(picture.getdata()), "split: legend colours")

    # An output path in a missing folder: a run-time error after the mesh
    # files are complete.
    for option in ["--preview", "--vtu"]:
        with tempfile.TemporaryDirectory() as folder:
            result = run(folder, "-i", os.path.join(EXAMPLES, "plate_quad4.inp"), option, "missing/out.file")
            err = result.stderr.decode(errors="replace")
            check(result.returncode == 2, f"{option} missing/: status {result.returncode}")
            check("Cannot open file 'missing/out.file'" in err and "Error termination." in err,
                  f"{option} missing/: report {err!r}")
            node = os.path.join(folder, "plate_quad4.node")
            elem = os.path.join(folder, "plate_quad4.elem")
            check(os.path.getsize(node) == 20 * 42 and os.path.getsize(elem) == 12 * 52,
                  f"{option} missing/: both mesh files complete")

    checks = "all checks passed" if not failures else f"{len(failures)} checks failed"
    print(f"check_views: {checks}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
