#!/usr/bin/python3
"""An independent check of split meshes: converts decks with
--whole-model --split and checks the files against the deck, with numpy and
a small deck reader of its own (not the converter's code).

  * every face of the output's hexahedra (edges of its quadrilaterals) is
    shared by at most two elements;
  * the output's boundary covers the deck's: the same model nodes stand on
    it, and it has the same area (length in the plane);
  * every child has a positive Jacobian determinant at each corner;
  * the children of each straight-sided parent add up to its volume (area);
  * CalculiX (ccx) solves a split tetrahedral mesh written back as C3D8
    elements without an error.

Decks: the real decks of A2M_DECKS_DIR that split, decks that gmsh writes
(tetrahedra, second-order tetrahedra, triangles), and a grid of tetrahedra
large enough to be split by several threads, whose files must be the same
when the converter runs on one processor. Exit 77 when numpy or the
program is missing (the test is then skipped).
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
except ImportError:
    print("numpy is missing")
    sys.exit(77)

PROGRAM = os.environ.get("A2M_DEFAULT_PROGRAM", "")
DECKS = os.environ.get("A2M_DECKS_DIR", "")

# Abaqus's node orders. Faces of solids (corner indices), edges of planes.
SOLID = {
    "tet": (4, [(0, 1, 2), (0, 1, 3), (1, 2, 3), (0, 2, 3)]),
    "wedge": (6, [(0, 1, 2), (3, 4, 5), (0, 1, 4, 3), (1, 2, 5, 4), (2, 0, 3, 5)]),
    "hex": (8, [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]),
}
# Midside node of each edge (corner a, corner b) -> node index.
MIDSIDES = {
    ("tet", 10): {(0, 1): 4, (1, 2): 5, (0, 2): 6, (0, 3): 7, (1, 3): 8, (2, 3): 9},
    ("wedge", 15): {(0, 1): 6, (1, 2): 7, (0, 2): 8, (3, 4): 9, (4, 5): 10, (3, 5): 11, (0, 3): 12, (1, 4): 13,
                    (2, 5): 14},
    ("hex", 20): {(0, 1): 8, (1, 2): 9, (2, 3): 10, (0, 3): 11, (4, 5): 12, (5, 6): 13, (6, 7): 14, (4, 7): 15,
                  (0, 4): 16, (1, 5): 17, (2, 6): 18, (3, 7): 19},
    ("tri", 6): {(0, 1): 3, (1, 2): 4, (0, 2): 5},
    ("quad", 8): {(0, 1): 4, (1, 2): 5, (2, 3): 6, (0, 3): 7},
}
CHILDREN = {"tet": 4, "wedge": 6, "hex": 8, "tri": 3, "quad": 4}
# Decks whose split mesh the solver checks.
SOLVED = ("gmsh_tet4", "c3d4_tet_crlf")


def shape_of(type_name):
    t = type_name.upper()
    if re.match(r"^(R3D|R2D|RAX|SFM)", t):
        return None
    m = re.match(r"^(C3D|DC3D|DCC3D|AC3D)(\d+)(?!\d)([A-Z]*)$", t)
    if m and not m.group(3).startswith("V"):
        return {"4": ("tet", 4), "10": ("tet", 10), "6": ("wedge", 6), "15": ("wedge", 15), "8": ("hex", 8),
                "20": ("hex", 20)}.get(m.group(2))
    m = re.match(r"^(CPS|CPE|CAX|S|M3D|DS)(\d+)(?!\d)", t)
    if m:
        return {"3": ("tri", 3), "6": ("tri", 6), "4": ("quad", 4), "8": ("quad", 8)}.get(m.group(2))
    return None


def keyword_options(line):
    items = [s.strip() for s in line.split(",")]
    options = {}
    for item in items[1:]:
        if "=" in item:
            k, v = item.split("=", 1)
            options[k.strip().upper()] = v.strip()
        elif item:
            options[item.upper()] = ""
    return items[0][1:].strip().upper().replace(" ", ""), options


def deck_lines(path):
    with open(path, "r", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if line.startswith("**"):
                continue
            if line.upper().startswith("*INCLUDE"):
                _, opt = keyword_options(line)
                yield from deck_lines(os.path.join(os.path.dirname(path), opt["INPUT"]))
                continue
            yield line


def rotation_matrix(axis, angle_deg):
    a = np.asarray(axis, float)
    a = a / np.linalg.norm(a)
    t = math.radians(angle_deg)
    k = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
    return np.eye(3) + math.sin(t) * k + (1 - math.cos(t)) * k @ k


class Piece:
    def __init__(self):
        self.labels = []  # node labels in deck order
        self.xyz = []
        self.elements = []  # (shape, nodes, label)


def read_deck(path):
    """Pieces (parts, instance meshes, the assembly) and the model's order."""
    parts, pieces = {}, []
    assembly = Piece()
    instances = []  # (part piece or None, own piece, (translation, rotation))
    current = assembly
    block = None
    shape = None
    pending = []
    instance = None
    instance_lines = 0
    for line in deck_lines(path):
        if line.startswith("*"):
            pending = []
            word, opt = keyword_options(line)
            block = None
            if word == "PART":
                current = Piece()
                parts[opt.get("NAME", "").upper()] = current
            elif word in ("ENDPART", "ASSEMBLY", "ENDASSEMBLY"):
                current = assembly
            elif word == "INSTANCE":
                own = Piece()
                instance = [parts.get(opt.get("PART", "").upper()), own, [np.zeros(3), None]]
                instances.append(instance)
                current = own
                block = "INSTANCE"
                instance_lines = 0
            elif word == "ENDINSTANCE":
                current = assembly
                instance = None
            elif word == "NODE":
                block = "NODE"
            elif word == "ELEMENT":
                shape = shape_of(opt.get("TYPE", ""))
                block = "ELEMENT"
            continue
        if not line.strip():
            continue
        if block == "INSTANCE":
            values = [float(v) for v in line.split(",") if v.strip()]
            if instance_lines == 0:
                instance[2][0] = np.array((values + [0, 0, 0])[:3])
            elif instance_lines == 1:
                v = (values + [0] * 7)[:7]
                instance[2][1] = (np.array(v[:3]), np.array(v[3:6]) - np.array(v[:3]), v[6])
            instance_lines += 1
        elif block == "NODE":
            values = [v for v in line.split(",") if v.strip()]
            current.labels.append(int(values[0]))
            current.xyz.append([float(v) for v in (values[1:] + ["0", "0", "0"])[:3]])
        elif block == "ELEMENT":
            pending += [int(v) for v in line.split(",") if v.strip()]
            if line.rstrip().endswith(",") and shape and len(pending) < shape[1] + 1:
                continue
            if shape:
                current.elements.append((shape, pending[1:shape[1] + 1], pending[0]))
            pending = []
    return parts, instances, assembly


def placed(xyz, placement):
    p = np.asarray(xyz, float).reshape(-1, 3) + placement[0]
    if placement[1] is not None:
        point, axis, angle = placement[1]
        if np.linalg.norm(axis) > 0:
            r = rotation_matrix(axis, angle)
            p = (p - (point + placement[0])) @ r.T + (point + placement[0])
    return p


def model_mesh(path):
    """Nodes in the whole model's order and its continuum elements, as
    (shape, node count, positions of nodes)."""
    parts, instances, assembly = read_deck(path)
    xyz, elements = [], []
    count = 0

    def place(piece_list, placement):
        nonlocal count
        lookup = {}
        for piece in piece_list:
            for k, label in enumerate(piece.labels):
                lookup.setdefault(label, count + k)
            if piece.xyz:
                xyz.append(placed(piece.xyz, placement))
            count += len(piece.labels)
        for piece in piece_list:
            for shape, nodes, label in piece.elements:
                if all(n in lookup for n in nodes):
                    elements.append((shape, [lookup[n] for n in nodes]))

    for part, own, placement in instances:
        place([p for p in (part, own) if p is not None], placement)
    place([assembly], (np.zeros(3), None))
    xyz = np.vstack(xyz) if xyz else np.zeros((0, 3))
    solid = any(s[0] in SOLID for s, _ in elements)
    elements = [(s, n) for s, n in elements if (s[0] in SOLID) == solid]
    return xyz, elements, solid


def read_records(path, width):
    rows = []
    with open(path, "rb") as f:
        for raw in f.read().split(b"\r\n"):
            if raw:
                rows.append([raw[i:i + width] for i in range(0, len(raw), width)])
    return rows


def hex_corner_jacobians(p):
    frame = [(1, 3, 4), (2, 0, 5), (3, 1, 6), (0, 2, 7), (7, 5, 0), (4, 6, 1), (5, 7, 2), (6, 4, 3)]
    return [np.linalg.det(np.array([p[a] - p[v], p[b] - p[v], p[c] - p[v]])) for v, (a, b, c) in enumerate(frame)]


def hex_volume(p):
    g = 1 / math.sqrt(3)
    total = 0.0
    signs = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
    for x in (-g, g):
        for y in (-g, g):
            for z in (-g, g):
                d = np.zeros((3, 3))
                for (sx, sy, sz), q in zip(signs, p):
                    d[0] += sx * (1 + sy * y) * (1 + sz * z) / 8 * q
                    d[1] += sy * (1 + sx * x) * (1 + sz * z) / 8 * q
                    d[2] += sz * (1 + sx * x) * (1 + sy * y) / 8 * q
                total += np.linalg.det(d)
    return total


def parent_volume(shape, p):
    if shape == "tet":
        return np.linalg.det(np.array([p[1] - p[0], p[2] - p[0], p[3] - p[0]])) / 6
    if shape == "wedge":
        # Three tetrahedra of a straight-sided wedge with planar faces.
        t = [(0, 1, 2, 3), (1, 2, 3, 4), (2, 3, 4, 5)]
        return sum(abs(np.linalg.det(np.array([p[b] - p[a], p[c] - p[a], p[d] - p[a]]))) / 6 for a, b, c, d in t)
    return hex_volume(p)


def polygon_area3(p):
    n = np.zeros(3)
    for k in range(len(p)):
        n += np.cross(p[k], p[(k + 1) % len(p)])
    return np.linalg.norm(n) / 2


def straight(shape, count, xyz, nodes):
    mids = MIDSIDES.get((shape, count))
    if not mids:
        return True
    scale = np.max(np.ptp(xyz[nodes], axis=0)) or 1.0
    return all(np.linalg.norm(xyz[nodes[m]] - (xyz[nodes[a]] + xyz[nodes[b]]) / 2) <= 1e-12 * scale
               for (a, b), m in mids.items())


def region_splits(elements, node_count):
    parent = list(range(node_count))

    def root(n):
        while parent[n] != n:
            parent[n] = parent[parent[n]]
            n = parent[n]
        return n

    for _, nodes in elements:
        for n in nodes[1:]:
            a, b = root(nodes[0]), root(n)
            if a != b:
                parent[a] = b
    marked = set()
    for (shape, count), nodes in elements:
        if not ((shape == "hex" and count == 8) or (shape == "quad" and count == 4)):
            marked.add(root(nodes[0]))
    return [root(nodes[0]) in marked for _, nodes in elements]


def check(deck, out_dir, extra=()):
    name = os.path.splitext(os.path.basename(deck))[0]
    run = subprocess.run([PROGRAM, "--batch", "--quiet", "--whole-model", "--split", *extra, deck], cwd=out_dir,
                         capture_output=True)
    sys.stdout.write(run.stdout.decode(errors="replace"))
    problems = []
    if run.returncode not in (0, 3):
        return ["%s: status %d: %s" % (name, run.returncode, run.stdout.decode(errors="replace"))]
    xyz_in, elements, solid = model_mesh(deck)
    columns = 3 if solid else 2
    node_rows = read_records(os.path.join(out_dir, name + ".node"), 20)
    xyz = np.array([[float(v) for v in row] for row in node_rows]).reshape(-1, columns)
    elem_rows = read_records(os.path.join(out_dir, name + ".elem"), 10)
    per = 8 if solid else 4
    children = np.array([[int(v) for v in row[:per]] for row in elem_rows], dtype=np.int64).reshape(-1, per) - 1
    if len(xyz_in) != 0 and len(xyz) < len(xyz_in):
        return ["%s: %d nodes written, the model has %d" % (name, len(xyz), len(xyz_in))]
    if children.size and (children.min() < 0 or children.max() >= len(xyz)):
        return ["%s: an element names a node the node file does not hold" % name]
    if not solid:
        xyz = np.hstack([xyz, np.zeros((len(xyz), 1))])
        # A model turned into the x-y plane: lengths and areas are kept.
        turned = np.any(xyz_in[:, 2] != 0)
    else:
        turned = False

    # Parents and their children.
    splits = region_splits(elements, len(xyz_in))
    at = 0
    bad_volume = 0
    for ((shape, count), nodes), split in zip(elements, splits):
        k = CHILDREN[shape] if split else 1
        kids = children[at:at + k]
        at += k
        if not split or not straight(shape, count, xyz_in, nodes):
            continue
        corners = xyz_in[nodes]
        if solid:
            whole = parent_volume(shape, corners)
            parts_sum = sum(hex_volume(xyz[c]) for c in kids)
        else:
            n = 3 if shape == "tri" else 4
            whole = polygon_area3(corners[:n])
            parts_sum = sum(polygon_area3(xyz[c]) for c in kids)
        # The files' 12 digits: each coordinate within 1e-12 of the largest,
        # against the parent's smallest height.
        height = np.min(np.ptp(corners, axis=0))
        if shape == "tet":
            faces = [polygon_area3(corners[list(f)]) for f in SOLID["tet"][1]]
            height = min(height, 3 * abs(whole) / max(faces))
        reach = np.max(np.abs(xyz_in)) if len(xyz_in) else 1.0
        if abs(whole - parts_sum) > 1e-10 * abs(whole) * max(1.0, reach / max(height, 1e-300)):
            bad_volume += 1
    if at != len(children):
        problems.append("%s: %d elements written, the parents give %d" % (name, len(children), at))
    if bad_volume:
        problems.append("%s: %d parents whose children do not add up to their volume" % (name, bad_volume))

    # Jacobians.
    if solid:
        bad = sum(1 for c in children if min(hex_corner_jacobians(xyz[c])) <= 0)
    else:
        bad = 0
        for c in children:
            p = xyz[c]
            for v in range(4):
                a, b = p[(v + 1) % 4] - p[v], p[(v + 3) % 4] - p[v]
                if a[0] * b[1] - a[1] * b[0] <= 0:
                    bad += 1
                    break
    # Children of strongly curved parents may come out inverted: the run
    # must then say how many.
    said = re.search(r"Note :: (\d+) childr?e?n? of curved elements? (is|are) inverted", run.stdout.decode(errors="replace"))
    reported = int(said.group(1)) if said else 0
    parents_said = "inverted (a Jacobian that is not positive at a corner) and split" in run.stdout.decode(errors="replace")
    if bad != reported and not (parents_said and bad > reported):
        problems.append("%s: %d elements with a Jacobian that is not positive, %d reported" % (name, bad, reported))

    # Faces of the output: shared by two at most; those of one element are
    # the boundary.
    out_faces = {}
    for cell in children:
        for face in (SOLID["hex"][1] if solid else [(0, 1), (1, 2), (2, 3), (3, 0)]):
            nodes = [int(cell[i]) for i in face]
            out_faces.setdefault(tuple(sorted(nodes)), [0, nodes])[0] += 1
    over = sum(1 for v in out_faces.values() if v[0] > 2)
    if over:
        problems.append("%s: %d faces shared by more than two elements" % (name, over))
    out_boundary = [v[1] for v in out_faces.values() if v[0] == 1]

    in_faces = {}
    for (shape, count), nodes in elements:
        corners = 3 if shape == "tri" else 4
        table = SOLID[shape][1] if solid else [(k, (k + 1) % corners) for k in range(corners)]
        mids = MIDSIDES.get((shape, count), {})
        for face in table:
            key = tuple(sorted(nodes[i] for i in face))
            # The face's own midside nodes stand on the boundary with it.
            ring = [(face[k], face[(k + 1) % len(face)]) for k in range(len(face) if solid else 1)]
            extra = [nodes[mids[tuple(sorted(e))]] for e in ring if tuple(sorted(e)) in mids]
            in_faces.setdefault(key, [0, [nodes[i] for i in face], extra])[0] += 1
    in_boundary = [v[1] for v in in_faces.values() if v[0] == 1]
    in_nodes = set(n for v in in_faces.values() if v[0] == 1 for n in v[1] + v[2])
    out_nodes = set(n for f in out_boundary for n in f if n < len(xyz_in))
    if in_nodes != out_nodes:
        problems.append("%s: %d model nodes on one boundary and not on the other" % (name, len(in_nodes ^ out_nodes)))

    def measure(p, face):
        q = p[list(face)]
        return polygon_area3(q) if solid else np.linalg.norm(q[1] - q[0])

    if all(straight(s, c, xyz_in, n) for (s, c), n in elements):
        a_in = sum(measure(xyz_in, f) for f in in_boundary)
        a_out = sum(measure(xyz, f) for f in out_boundary)
        if abs(a_in - a_out) > 1e-7 * max(a_in, 1e-300):
            problems.append("%s: boundary measure %.12g written, %.12g in the deck" % (name, a_out, a_in))
    if solid and name in SOLVED:
        problems += solver_check(name, out_dir, xyz, children)
    print("%s: %d parents, %d elements, %d nodes%s: %s" % (name, len(elements), len(children), len(xyz),
                                                           " (turned)" if turned else "",
                                                           "ok" if not problems else "FAILED"))
    return problems


def solver_check(name, out_dir, xyz, children):
    """The split mesh written back as C3D8 elements and solved by CalculiX
    (one end fixed, a load at the other): the solver must end without an
    error, a Jacobian one above all."""
    ccx = shutil.which("ccx")
    if not ccx:
        print("%s: no ccx, the solver check is skipped" % name)
        return []
    low, high = xyz[:, 0].min(), xyz[:, 0].max()
    job = os.path.join(out_dir, name + "_c3d8")
    with open(job + ".inp", "w") as f:
        f.write("*NODE, NSET=NALL\n")
        for i, p in enumerate(xyz):
            f.write("%d, %.12e, %.12e, %.12e\n" % (i + 1, p[0], p[1], p[2]))
        f.write("*ELEMENT, TYPE=C3D8, ELSET=EALL\n")
        for i, c in enumerate(children):
            f.write("%d, %s\n" % (i + 1, ", ".join(str(int(n) + 1) for n in c)))
        for set_name, x in (("FIX", low), ("LOAD", high)):
            f.write("*NSET, NSET=%s\n" % set_name)
            f.write("\n".join(str(i + 1) for i in np.nonzero(np.abs(xyz[:, 0] - x) < 1e-9 * max(1.0, abs(x)))[0]) + "\n")
        f.write("*MATERIAL, NAME=STEEL\n*ELASTIC\n210000., 0.3\n*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL\n"
                "*STEP\n*STATIC\n*BOUNDARY\nFIX, 1, 3, 0.\n*CLOAD\nLOAD, 1, 1.\n*END STEP\n")
    run = subprocess.run([ccx, os.path.basename(job)], cwd=out_dir, capture_output=True, timeout=600)
    text = run.stdout.decode(errors="replace")
    if run.returncode != 0 or re.search(r"jacobian|\*ERROR", text, re.I):
        return ["%s: the solver fails on the split mesh: %s" % (name, text[-400:])]
    print("%s: solved by ccx as C3D8 without error" % name)
    return []


def gmsh_decks(folder):
    gmsh = shutil.which("gmsh")
    if not gmsh:
        return []
    geo3 = os.path.join(folder, "body.geo")
    with open(geo3, "w") as f:
        f.write('SetFactory("OpenCASCADE");\nBox(1) = {0, 0, 0, 2, 1, 1};\nSphere(2) = {1, 0.5, 0.5, 0.35};\n'
                'BooleanDifference{ Volume{1}; Delete; }{ Volume{2}; Delete; }\nMesh.MeshSizeMax = 0.25;\n'
                'Mesh.HighOrderOptimize = 2;\n')
    geo2 = os.path.join(folder, "plate.geo")
    with open(geo2, "w") as f:
        f.write('SetFactory("OpenCASCADE");\nRectangle(1) = {0, 0, 0, 2, 1};\nDisk(2) = {1, 0.5, 0, 0.3};\n'
                'BooleanDifference{ Surface{1}; Delete; }{ Surface{2}; Delete; }\nMesh.MeshSizeMax = 0.1;\n')
    decks = []
    for geo, dim, order, name in ((geo3, 3, 1, "gmsh_tet4"), (geo3, 3, 2, "gmsh_tet10"), (geo2, 2, 1, "gmsh_tri3"),
                                  (geo2, 2, 2, "gmsh_tri6")):
        out = os.path.join(folder, name + ".inp")
        run = subprocess.run([gmsh, geo, "-%d" % dim, "-order", str(order), "-format", "inp", "-o", out],
                             capture_output=True)
        if run.returncode != 0 or not os.path.exists(out):
            print("gmsh failed for %s: %s" % (name, run.stderr.decode(errors="replace")))
            sys.exit(1)
        # gmsh writes the elements of lower dimensions too (lines, surface
        # triangles as CPS3 in a solid); the model's own shape is what counts.
        decks.append(out)
    return decks


def grid_deck(folder):
    """A grid of cubes cut into six tetrahedra each (more elements than the
    converter splits on one thread), its inner nodes moved a little so that
    no two new nodes fall together by chance."""
    nx, ny, nz = 24, 12, 10
    rng = np.random.default_rng(7)
    index = lambda i, j, k: (k * (ny + 1) + j) * (nx + 1) + i + 1
    lines = ["*Heading", "a grid of tetrahedra", "*Node"]
    xyz = {}
    for k in range(nz + 1):
        for j in range(ny + 1):
            for i in range(nx + 1):
                p = np.array([i, j, k], dtype=float)
                if 0 < i < nx and 0 < j < ny and 0 < k < nz:
                    p += rng.uniform(-0.05, 0.05, 3)
                xyz[index(i, j, k)] = p
                lines.append("%d, %.6f, %.6f, %.6f" % (index(i, j, k), p[0], p[1], p[2]))
    lines.append("*Element, type=C3D4, elset=GRID")
    label = 0
    axes = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                for order in ((0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0)):
                    at = np.array([i, j, k])
                    tet = [index(*at)]
                    for a in order:
                        at = at + axes[a]
                        tet.append(index(*at))
                    p = [xyz[n] for n in tet]
                    if np.linalg.det(np.array([p[1] - p[0], p[2] - p[0], p[3] - p[0]])) < 0:
                        tet[1], tet[2] = tet[2], tet[1]
                    label += 1
                    lines.append("%d, %s" % (label, ", ".join(map(str, tet))))
    lines += ["*Solid Section, elset=GRID, material=STEEL", "*Material, name=STEEL", "*Elastic", "210000., 0.3"]
    path = os.path.join(folder, "grid_tet4.inp")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def same_on_one_processor(deck, out_dir):
    """The split mesh of a run on one processor is the same, byte for byte,
    as that of a run on all of them."""
    name = os.path.splitext(os.path.basename(deck))[0]
    if not hasattr(os, "sched_setaffinity"):
        return []
    one = os.path.join(out_dir, "one")
    os.makedirs(one, exist_ok=True)
    first = min(os.sched_getaffinity(0))
    subprocess.run([PROGRAM, "--batch", "--quiet", "--whole-model", "--split", deck], cwd=one, capture_output=True,
                   preexec_fn=lambda: os.sched_setaffinity(0, {first}))
    for suffix in (".node", ".elem"):
        paths = [os.path.join(folder, name + suffix) for folder in (out_dir, one)]
        if not all(os.path.exists(p) for p in paths):
            return ["%s: no %s file on one processor" % (name, suffix)]
        with open(paths[0], "rb") as a, open(paths[1], "rb") as b:
            if a.read() != b.read():
                return ["%s: the %s file differs on one processor" % (name, suffix)]
    print("%s: the same files on one processor" % name)
    return []


def main():
    if not PROGRAM or not os.path.exists(PROGRAM):
        print("the program is missing")
        return 77
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        decks = []
        if DECKS and os.path.isdir(DECKS):
            for name in ("c3d4_tet_crlf", "cps3_particles_127parts", "c3d20_one_element",
                         "mixed_cps3_cps4r_compact_tension", "c3d8r_cube_8el",
                         "c3d8r_two_instances", "multipart_c3d8r_s4r_rivet"):
                path = os.path.join(DECKS, name + ".inp")
                if os.path.exists(path):
                    decks.append(path)
        else:
            print("no real decks (A2M_DECKS_DIR): only generated ones are checked")
        decks += gmsh_decks(folder)
        grid = grid_deck(folder)
        decks.append(grid)
        for deck in decks:
            problems += check(deck, folder)
        problems += same_on_one_processor(grid, folder)
    for p in problems:
        print("FAILED: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
