#!/usr/bin/env python3
"""Independent check of the node file of a whole-model run.

Reads the deck with its own small reader (keywords in any case, include
files, parts, instances with their translation and rotation lines, node
blocks), places every node with its own transform (a rotation quaternion,
not the converter's matrix), puts the nodes in the order the node file must
hold them (instances in deck order, each its part's nodes then its own; the
assembly's nodes last) and compares every coordinate with the node file.

    tests/whole_whole_model/check_placement.py DECK.inp NODE_FILE

Prints the number of nodes compared and the largest difference; exits 1 on
a count mismatch or a difference beyond the 12 digits of a field.

When the Python mesh library meshio is importable (Debian: python3-meshio,
run with /usr/bin/python3), the node lines of each part, of each instance's
own mesh and of the assembly are also read by it, one piece at a time (it
reads no assemblies), and must give the same coordinates as this reader.
"""
import math
import os
import re
import sys
import tempfile

try:
    import meshio
except ImportError:
    meshio = None


def deck_lines(path, seen=()):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    for line in re.split(r"\r\n|\r|\n", text):
        stripped = line.strip()
        if stripped.lower().startswith("*include"):
            name = re.search(r"input\s*=\s*(.*)$", stripped, re.I).group(1).strip().strip("'\"")
            sub = os.path.join(os.path.dirname(path), name)
            yield from deck_lines(sub, seen + (path,))
        else:
            yield stripped


def keyword(line):
    parts = [p.strip() for p in line[1:].split(",")]
    name = parts[0].replace(" ", "").upper()
    params = {}
    for p in parts[1:]:
        if "=" in p:
            k, v = p.split("=", 1)
            params[k.strip().replace(" ", "").upper()] = v.strip().strip('"')
        elif p:
            params[p.replace(" ", "").upper()] = ""
    return name, params


HEX = ("C3D8", "DC3D8", "DCC3D8", "AC3D8", "SC8", "COH3D8", "GK3D8", "Q3D8", "CSS8")


def is_hex(t):
    return any(t.startswith(f) and (len(t) == len(f) or not t[len(f)].isdigit()) for f in HEX)


def read(path):
    parts, instances, assembly = {}, [], {"nodes": [], "hex": False}
    scope = assembly
    instance = None
    pending = None  # the instance whose placement lines come next
    in_nodes = False
    for line in deck_lines(path):
        if not line or line.startswith("**"):
            continue
        if line.startswith("*"):
            name, params = keyword(line)
            in_nodes = False
            pending = None
            if name == "PART":
                scope = parts.setdefault(params.get("NAME", "").upper(), {"nodes": [], "hex": False})
            elif name in ("ENDPART", "ASSEMBLY", "ENDASSEMBLY"):
                scope, instance = assembly, None
            elif name == "INSTANCE":
                instance = {"part": params.get("PART", "").upper(), "lines": [], "own": {"nodes": [], "hex": False}}
                instances.append(instance)
                pending = instance
            elif name == "ENDINSTANCE":
                instance = None
            elif name == "NODE":
                in_nodes = True
            elif name == "ELEMENT":
                if is_hex(params.get("TYPE", "").upper()):
                    (instance["own"] if instance else scope)["hex"] = True
            continue
        if pending is not None and len(pending["lines"]) < 2:
            pending["lines"].append([float(v) if v.strip() else 0.0 for v in line.rstrip(",").split(",")])
            continue
        if in_nodes:
            values = [float(v) for v in line.rstrip(",").split(",")[1:4]]
            values += [0.0] * (3 - len(values))
            piece = instance["own"] if instance else scope
            piece["nodes"].append(values)
            piece.setdefault("lines", []).append(line)
    return parts, instances, assembly


def meshio_difference(pieces):
    """Largest difference between this reader's and meshio's coordinates of
    every piece's nodes, and the number of pieces compared."""
    worst, compared = 0.0, 0
    for piece in pieces:
        if not piece["nodes"]:
            continue
        with tempfile.NamedTemporaryFile("w", suffix=".inp", delete=False) as f:
            f.write("*Node\n" + "\n".join(piece["lines"]) + "\n")
            name = f.name
        try:
            points = meshio.read(name, file_format="abaqus").points
        finally:
            os.remove(name)
        if len(points) != len(piece["nodes"]):
            return math.inf, compared
        for mine, theirs in zip(piece["nodes"], points):
            for c in range(len(theirs)):
                worst = max(worst, abs(mine[c] - theirs[c]))
        compared += 1
    return worst, compared


def quaternion_rotate(point, a, b, degrees):
    axis = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in axis))
    if length == 0 or degrees == 0:
        return point
    half = math.radians(degrees) / 2
    w = math.cos(half)
    x, y, z = (math.sin(half) * c / length for c in axis)
    p = [point[i] - a[i] for i in range(3)]
    # q p q*, written out
    tw = -x * p[0] - y * p[1] - z * p[2]
    tx = w * p[0] + y * p[2] - z * p[1]
    ty = w * p[1] + z * p[0] - x * p[2]
    tz = w * p[2] + x * p[1] - y * p[0]
    r = [tx * w - tw * x - ty * z + tz * y,
         ty * w - tw * y - tz * x + tx * z,
         tz * w - tw * z - tx * y + ty * x]
    return [r[i] + a[i] for i in range(3)]


def expected_nodes(path):
    parts, instances, assembly = read(path)
    if meshio is not None:
        worst, compared = meshio_difference(list(parts.values()) + [i["own"] for i in instances] + [assembly])
        print(f"{os.path.basename(path)}: meshio read {compared} pieces, largest difference {worst:.1e}")
        if worst != 0.0:
            sys.exit(1)
    placed = []
    solid = assembly["hex"]
    for inst in instances:
        part = parts.get(inst["part"])
        lines = inst["lines"] + [[], []]
        t = (lines[0] + [0.0] * 3)[:3]
        r = (lines[1] + [0.0] * 7)[:7]
        for piece in ([part] if part else []) + [inst["own"]]:
            solid = solid or piece["hex"]
            for p in piece["nodes"]:
                q = [p[i] + t[i] for i in range(3)]
                placed.append(quaternion_rotate(q, r[0:3], r[3:6], r[6]))
    placed += assembly["nodes"]
    return placed, solid


def main():
    deck, node_file = sys.argv[1], sys.argv[2]
    placed, solid = expected_nodes(deck)
    columns = 3 if solid else 2
    with open(node_file, "rb") as f:
        records = f.read().split(b"\r\n")[:-1]
    if len(records) != len(placed):
        print(f"{os.path.basename(deck)}: {len(records)} records, {len(placed)} nodes expected")
        return 1
    worst = 0.0
    for rec, p in zip(records, placed):
        for c in range(columns):
            got = float(rec[20 * c:20 * c + 20])
            scale = max(1.0, abs(p[c]))
            worst = max(worst, abs(got - p[c]) / scale)
    ok = worst <= 1e-11
    print(f"{os.path.basename(deck)}: {len(placed)} nodes, {columns} columns, largest difference {worst:.1e}"
          f" {'ok' if ok else 'TOO LARGE'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
