#!/usr/bin/env python3
"""The mesh check's measures against VTK's own mesh quality filter.

Runs the built program (A2M_PROGRAM, started through A2M_LAUNCHER when that
is set) with --check --vtu on the example decks, the real decks (A2M_DECKS_DIR,
in the default mode and with --whole-model) and a generated deck of randomly
distorted elements, then for every .vtu:
  - reads it with VTK's XML reader (points as Float64, so as double) and
    runs vtkMeshQuality for every measure array the file holds; each value
    must agree to 1e-9 relative (plus 1e-12 of the array's largest value, for
    values that are zero but for rounding);
  - computes the determinant of the isoparametric map at the Gauss points
    and the corners here, with numpy, and requires "valid" to be 1 exactly
    where every Gauss point's is positive;
  - requires the console's minimum, quartiles (nearest rank) and maximum of
    each measure, and the counts of invalid and corner-negative elements,
    to be what these arrays give.
The files written must be byte-identical to a run without --check.

Exits 77 (skipped) when VTK's Python module or numpy is missing, except
under CI (environment CI set), where that is a failure.
"""
import math
import os
import random
import shlex
import subprocess
import sys
import tempfile

try:
    import numpy
    import vtk
    from vtk.util.numpy_support import vtk_to_numpy
except ImportError as missing:
    if os.environ.get("CI"):
        print(f"FAILED: {missing}; CI must install python3-vtk9")
        sys.exit(1)
    print(f"skipped: {missing} (Debian: apt-get install python3-vtk9)")
    sys.exit(77)

EXAMPLES = os.environ["A2M_EXAMPLES_DIR"]
DECKS = os.environ.get("A2M_DECKS_DIR", "")
PROGRAM = os.environ.get("A2M_PROGRAM") or os.environ["A2M_DEFAULT_PROGRAM"]
LAUNCHER = shlex.split(os.environ.get("A2M_LAUNCHER", ""))

QUAD = {"scaled_jacobian": "ScaledJacobian", "jacobian": "Jacobian", "edge_ratio": "EdgeRatio",
        "aspect_ratio": "AspectRatio", "skew": "Skew", "warpage": "Warpage", "area": "Area"}
HEX = {"scaled_jacobian": "ScaledJacobian", "jacobian": "Jacobian", "edge_ratio": "EdgeRatio",
       "max_aspect_frobenius": "MaxAspectFrobenius", "volume": "Volume"}
TITLES = {"scaled_jacobian": "scaled Jacobian", "jacobian": "Jacobian", "edge_ratio": "edge ratio",
          "aspect_ratio": "aspect ratio", "skew": "skew", "warpage": "warpage", "area": "area",
          "max_aspect_frobenius": "max aspect Frobenius", "volume": "volume"}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(folder, *arguments):
    return subprocess.run(LAUNCHER + [PROGRAM, "--batch", *arguments], cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=600)


def read_vtu(path):
    reader = vtk.vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    return reader.GetOutput()


def vtk_quality(grid, hexahedra, measure):
    quality = vtk.vtkMeshQuality()
    quality.SetInputData(grid)
    name = (HEX if hexahedra else QUAD)[measure]
    getattr(quality, ("SetHexQualityMeasureTo" if hexahedra else "SetQuadQualityMeasureTo") + name)()
    quality.Update()
    return vtk_to_numpy(quality.GetOutput().GetCellData().GetArray("Quality")).astype(float)


GAUSS = 1 / math.sqrt(3)
QUAD_REF = numpy.array([[-1, -1], [1, -1], [1, 1], [-1, 1]], dtype=float)
HEX_REF = numpy.array([[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1],
                       [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]], dtype=float)


def determinants(corners, hexahedra, plane):
    """Determinants of the isoparametric map: (cells, Gauss points) and (cells, corners)."""
    ref = HEX_REF if hexahedra else QUAD_REF
    dim = ref.shape[1]

    def at(point):
        # dN_k/d(ref_j) at point, for every node k
        grads = numpy.empty((len(ref), dim))
        for k, node in enumerate(ref):
            for j in range(dim):
                g = node[j] / 2 ** dim
                for i in range(dim):
                    if i != j:
                        g *= 1 + node[i] * point[i]
                grads[k, j] = g
        jac = numpy.einsum("ckx,kj->cxj", corners, grads)  # (cells, 3, dim)
        if hexahedra:
            return numpy.linalg.det(jac)
        ds, dt = jac[:, :, 0], jac[:, :, 1]
        normal = numpy.cross(ds, dt)
        if plane:
            return normal[:, 2]
        centre = at_centre_normal
        return numpy.einsum("cx,cx->c", normal, centre)

    at_centre_normal = None
    if not hexahedra and not plane:
        zero = numpy.zeros(2)
        grads = numpy.array([[n[0] / 4 * (1 + n[1] * zero[1]), n[1] / 4 * (1 + n[0] * zero[0])] for n in ref])
        jac = numpy.einsum("ckx,kj->cxj", corners, grads)
        c = numpy.cross(jac[:, :, 0], jac[:, :, 1])
        length = numpy.linalg.norm(c, axis=1)
        at_centre_normal = c / numpy.where(length > 0, length, 1)[:, None]
    gauss_points = [numpy.array(p) * GAUSS for p in (ref if True else [])]
    gauss = numpy.stack([at(p) for p in gauss_points], axis=1)
    corner = numpy.stack([at(p) for p in ref], axis=1)
    return gauss, corner


def nearest_rank(values, share):
    ordered = numpy.sort(values)
    rank = max(1, math.ceil(share * len(ordered) - 1e-12))
    return ordered[rank - 1]


def console_lines(text):
    return [line.strip() for line in text.decode("latin-1").splitlines()]


def check_run(folder, deck, base, extra):
    plain = run(folder, *extra, deck)
    if plain.returncode == 2:
        print(f"{base} {' '.join(extra)}: not converted (status 2) without --check either; left out")
        return
    files = {}
    for suffix in (".node", ".elem"):
        with open(os.path.join(folder, base + suffix), "rb") as f:
            files[suffix] = f.read()
    result = run(folder, *extra, "--check", "--vtu", base + ".vtu", deck)
    what = f"{base} {' '.join(extra)}".strip()
    check(result.returncode in (0, 3), f"{what}: status {result.returncode}")
    if result.returncode not in (0, 3):
        print(result.stdout.decode("latin-1")[-2000:], result.stderr.decode("latin-1")[-2000:])
        return
    for suffix in (".node", ".elem"):
        with open(os.path.join(folder, base + suffix), "rb") as f:
            check(f.read() == files[suffix], f"{what}: {suffix} the same with and without --check")
    grid = read_vtu(os.path.join(folder, base + ".vtu"))
    cells = grid.GetNumberOfCells()
    lines = console_lines(result.stdout)
    if cells == 0:
        return
    hexahedra = grid.GetCellType(0) == vtk.VTK_HEXAHEDRON
    check(grid.GetPoints().GetData().GetDataType() == vtk.VTK_DOUBLE, f"{what}: points as double")
    data = grid.GetCellData()
    measures = HEX if hexahedra else QUAD
    for measure in measures:
        array = data.GetArray(measure)
        check(array is not None and array.GetDataType() == vtk.VTK_DOUBLE, f"{what}: {measure} as Float64")
        if array is None:
            continue
        ours = vtk_to_numpy(array).astype(float)
        theirs = vtk_quality(grid, hexahedra, measure)
        scale = 1e-12 * max(1e-300, numpy.max(numpy.abs(theirs)))
        close = numpy.abs(ours - theirs) <= 1e-9 * numpy.maximum(numpy.abs(ours), numpy.abs(theirs)) + scale
        bad = numpy.flatnonzero(~close)
        check(len(bad) == 0, f"{what}: {measure} equals vtkMeshQuality's"
              + (f" (cell {bad[0]}: {ours[bad[0]]!r} against {theirs[bad[0]]!r}; {len(bad)} cells differ)" if len(bad) else ""))
        # The console's summary of the measure.
        title = TITLES[measure] + ":"
        found = [line for line in lines if line.startswith(title)]
        check(len(found) == 1, f"{what}: one console line for {measure}")
        if found:
            shown = found[0][len(title):].split()[:5]
            expected = [f"{v:.6g}" for v in (numpy.min(ours), nearest_rank(ours, 0.25), nearest_rank(ours, 0.5),
                                             nearest_rank(ours, 0.75), numpy.max(ours))]
            check(shown == expected, f"{what}: {measure} summary {shown}, expected {expected}")
    valid = data.GetArray("valid")
    check(valid is not None and valid.GetDataType() == vtk.VTK_UNSIGNED_CHAR, f"{what}: valid as UInt8")
    if valid is None:
        return
    points = vtk_to_numpy(grid.GetPoints().GetData()).astype(float)
    per = 8 if hexahedra else 4
    connectivity = vtk_to_numpy(grid.GetCells().GetConnectivityArray()).reshape(-1, per)
    corners = points[connectivity]
    with open(os.path.join(folder, base + ".node"), "rb") as f:
        plane = len(f.readline()) == 42
    gauss, corner = determinants(corners, hexahedra, plane)
    expected_valid = numpy.all(gauss > 0, axis=1)
    check(numpy.array_equal(vtk_to_numpy(valid).astype(bool), expected_valid),
          f"{what}: valid where every Gauss point's determinant is positive")
    invalid = int(numpy.sum(~expected_valid))
    corner_negative = int(numpy.sum(expected_valid & ~numpy.all(corner > 0, axis=1)))
    counts = {line.split(":")[0]: line.split(":")[-1].strip() for line in lines if line.startswith(("Invalid", "Corner-negative"))}
    check(counts.get("Invalid elements (Jacobian not positive at a Gauss point)") == str(invalid),
          f"{what}: {invalid} invalid elements on the console ({counts})")
    check(counts.get("Corner-negative elements (valid, Jacobian not positive at a corner)") == str(corner_negative),
          f"{what}: {corner_negative} corner-negative elements on the console ({counts})")


def distorted_deck(path, solid, seed, gaps=False, n=6):
    """A grid of n elements a side moved at random, some far enough to
    invert, some with two corners at one point; with gaps, every seventh
    element also names a node that no node line defines (left out of the
    VTK file, so the cells after it stand at other positions than their
    records)."""
    rng = random.Random(seed)
    lines = ["*Heading", "*Node"]
    number = {}
    dims = 3 if solid else 2
    grid = [(i, j, k) for k in range(n + 1 if solid else 1) for j in range(n + 1) for i in range(n + 1)]
    for label, (i, j, k) in enumerate(grid, 1):
        number[(i, j, k)] = label
        x = [i + rng.uniform(-0.45, 0.45), j + rng.uniform(-0.45, 0.45), k + rng.uniform(-0.45, 0.45)]
        if rng.random() < 0.05:
            x = [c + rng.uniform(-1.5, 1.5) for c in x]
        if not solid:
            x[2] = 0
        lines.append(f"{label}, " + ", ".join(f"{c:.9f}" for c in x[:dims]))
    lines.append("*Element, type=" + ("C3D8" if solid else "CPS4"))
    label = 0
    for k in range(n if solid else 1):
        for j in range(n):
            for i in range(n):
                label += 1
                corners = [(i, j, k), (i + 1, j, k), (i + 1, j + 1, k), (i, j + 1, k)]
                if solid:
                    corners += [(a, b, c + 1) for a, b, c in corners]
                ids = [number[c] for c in corners]
                if rng.random() < 0.05:
                    ids[2], ids[3] = ids[3], ids[2]
                if gaps and label % 7 == 3:
                    ids[1] = len(grid) + 100
                lines.append(f"{label}, " + ", ".join(map(str, ids)))
    lines.append("*Elset, elset=ALL, generate")
    lines.append(f"1, {label}, 1")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def striped_deck(path, solid, count):
    """Elements of their own nodes: in every sixteen records the first four
    unit squares or cubes and the others distorted at random, so that
    records taken in short runs at even steps tell little of the rest."""
    rng = random.Random(5)
    square = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    corners = square + [(a, b, 1) for a, b, _ in square] if solid else square
    dims = 3 if solid else 2
    nodes, elements = [], []
    for e in range(count):
        base = 3 * e
        ids = []
        for corner in corners:
            x = [base + corner[0], corner[1], corner[2]]
            if e % 16 >= 4:
                x = [c + rng.uniform(-0.3, 0.3) for c in x]
            nodes.append(f"{len(nodes) + 1}, " + ", ".join(f"{c:.9f}" for c in x[:dims]))
            ids.append(len(nodes))
        elements.append(f"{e + 1}, " + ", ".join(map(str, ids)))
    with open(path, "w") as f:
        f.write("\n".join(["*Heading", "*Node"] + nodes + ["*Element, type=" + ("C3D8" if solid else "CPS4")] +
                          elements + ["*Elset, elset=ALL, generate", f"1, {count}, 1"]) + "\n")


def main():
    with tempfile.TemporaryDirectory() as folder:
        for name in sorted(os.listdir(EXAMPLES)):
            if name.endswith(".inp"):
                check_run(folder, os.path.join(EXAMPLES, name), name[:-4], [])
        for solid in (False, True):
            for seed in (1, 2, 3):
                base = f"distorted_{'solid' if solid else 'plane'}_{seed}"
                distorted_deck(os.path.join(folder, base + ".inp"), solid, seed)
                check_run(folder, base + ".inp", base, [])
            base = f"gaps_{'solid' if solid else 'plane'}"
            distorted_deck(os.path.join(folder, base + ".inp"), solid, 4, gaps=True)
            check_run(folder, base + ".inp", base, [])
            # Meshes of over 32,768 elements, whose quartiles the check finds
            # otherwise than for small ones.
            base = f"large_{'solid' if solid else 'plane'}"
            distorted_deck(os.path.join(folder, base + ".inp"), solid, 6, n=34 if solid else 200)
            check_run(folder, base + ".inp", base, [])
            base = f"striped_{'solid' if solid else 'plane'}"
            striped_deck(os.path.join(folder, base + ".inp"), solid, 40000)
            check_run(folder, base + ".inp", base, [])
        if DECKS and os.path.isdir(DECKS):
            for name in sorted(os.listdir(DECKS)):
                if name.endswith(".inp"):
                    for extra in ([], ["--whole-model"]):
                        check_run(folder, os.path.join(DECKS, name), name[:-4], extra)
        else:
            print(f"skipped the real decks: no folder {DECKS!r}")
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("every measure agrees with vtkMeshQuality")


main()
