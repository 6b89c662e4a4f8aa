#!/usr/bin/python3
"""Expected node records of the keyword cases of Whole_Model_Keywords_test.cpp,
worked out here apart from the converter: points by plain formulas in
Python's floats, fields by Python's own decimal rounding ('%.11E').
Prints each case's records as the test writes them."""
import math

def field(v):
    if v == 0:
        return "  0.000000000000E+00"
    m, e = ('%.11E' % abs(v)).split('E')
    digits = m.replace('.', '')
    return ('  ' if v > 0 else ' -') + '0.' + digits + 'E%+03d' % (int(e) + 1)

def show(name, points, columns):
    print('//', name)
    for p in points:
        print('    record({' + ', '.join('"%s"' % field(c) for c in p[:columns]) + '}) +')

def lerp(a, b, t):
    return [a[i] + t * (b[i] - a[i]) for i in range(3)]

def cross(p, q):
    return [p[1]*q[2]-p[2]*q[1], p[2]*q[0]-p[0]*q[2], p[0]*q[1]-p[1]*q[0]]

def unit(p):
    n = math.sqrt(sum(c*c for c in p))
    return [c / n for c in p]

def system(a, b=None, c=None):
    """local (x, y, z) -> a + x e1 + y e2 + z e3"""
    if b is None:
        return lambda p: [a[i] + p[i] for i in range(3)]
    e1 = unit([b[i]-a[i] for i in range(3)])
    w = [c[i]-a[i] for i in range(3)] if c else cross([0, 0, 1], e1)
    e3 = unit(cross(e1, w))
    e2 = cross(e3, e1)
    return lambda p: [a[i] + p[0]*e1[i] + p[1]*e2[i] + p[2]*e3[i] for i in range(3)]

def turn(t, a, b, deg):
    """translate by t, then turn by deg about the axis a->b (Rodrigues' formula on the vector)"""
    u = unit([b[i]-a[i] for i in range(3)])
    th = math.radians(deg)
    def f(p):
        p = [p[i] + t[i] for i in range(3)]
        d = [p[i]-a[i] for i in range(3)]
        ud = sum(u[i]*d[i] for i in range(3))
        x = cross(u, d)
        return [a[i] + d[i]*math.cos(th) + x[i]*math.sin(th) + u[i]*ud*(1-math.cos(th)) for i in range(3)]
    return f

# B: *NGEN 10, 16, 2 between (0, 0) and (1, 2).
a, b = [0, 0, 0], [1, 2, 0]
show('ngen thirds', [a, b, lerp(a, b, 1/3), lerp(a, b, 2/3)], 2)

# C: *System a=(1,2,3), b=(1,3,3); nodes 1 (0,0,0), 5 (4,2,1), *NGEN 1, 5;
# instance shifted by (0.5, 0, 0), turned 30 degrees about z.
s = system([1, 2, 3], [1, 3, 3])
n1, n5 = s([0, 0, 0]), s([4, 2, 1])
place = turn([0.5, 0, 0], [0, 0, 0], [0, 0, 1], 30)
show('ngen under a system in a turned instance', [place(p) for p in [n1, n5] + [lerp(n1, n5, k/4) for k in (1, 2, 3)]], 3)

# D: *System of three points, then one without data.
s = system([1, 0, 0], [1, 1, 0], [1, 0, 1])
show('system of three points, then none', [s([1, 2, 3]), [1, 2, 3]], 3)

# E2: *System a=(2,1,0), b=(3,2,0) in a plane deck (local z the global Z).
s = system([2, 1, 0], [3, 2, 0])
show('system of two points', [s(p) for p in ([0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0])], 2)

# The converter's cosine and sine of right angles are exact (0, 1, -1): a
# node at 90 degrees lies on the axis on every platform's mathematics.
def cosd(t):
    return {0: 1.0, 90: 0.0, 180: -1.0, 270: 0.0}.get(t % 360, math.cos(math.radians(t)))
def sind(t):
    return {0: 0.0, 90: 1.0, 180: 0.0, 270: -1.0}.get(t % 360, math.sin(math.radians(t)))

# F: system=C (r, theta).
cyl = lambda r, t, z=0.0: [r*cosd(t), r*sind(t), z]
show('cylindrical', [cyl(1, 0), cyl(2, 30), cyl(2, 60), cyl(1, 90)], 2)

# G: system=S (r, theta, phi), phi from the x-y plane.
sph = lambda r, t, f: [r*cosd(f)*cosd(t), r*cosd(f)*sind(t), r*sind(f)]
show('spherical', [sph(2, 0, 0), sph(2, 90, 0), sph(2, 45, 30), sph(1, 0, 90)], 3)

# G2: system=C under a *System shift, in an instance shifted by (0, 0, 1).
s = system([1, 1, 0])
show('cylindrical under a system', [[q[0], q[1], q[2] + 1] for q in (s(cyl(2, 45, 0.5)),)], 3)

# I: *NCOPY shift (0,1,0) twice, then the copies shifted by (0.5,0,0) and
# turned 30 degrees about z.
base = [[0, 0, 0], [1, 0, 0]]
up = [[x, y + k, z] for k in (1, 2) for (x, y, z) in base]
t = turn([0.5, 0, 0], [0, 0, 0], [0, 0, 1], 30)
show('ncopy shift', base + up + [t(p) for p in up], 2)

# J: reflections of (1,2,3) and (4,0.5,-1).
S = [[1, 2, 3], [4, 0.5, -1]]
point = lambda p: [2*1 - p[0], 2*1 - p[1], 2*1 - p[2]]
u = unit([1, 1, 0])
def line(p):
    along = sum(u[i]*p[i] for i in range(3))
    return [2*along*u[i] - p[i] for i in range(3)]
n = unit(cross([1, 0, 0], [0, 1, 1]))
def mirror(p):
    d = [p[0], p[1], p[2] - 1]
    along = sum(n[i]*d[i] for i in range(3))
    return [p[i] - 2*along*n[i] for i in range(3)]
show('reflections', S + [point(p) for p in S] + [line(p) for p in S] + [mirror(p) for p in S], 3)

# K: *NGEN, LINE=C: a quarter circle about node 9 (0, 0) from (2, 0) to
# (0, 2); a spiral from (1, 0) to (0, 3) (radius 1 to 3 in equal angles);
# half a circle from (1, 0, 0) to (-1, 0, 0) about (0, 0, 0) with the normal
# (0, 0, 1), in three steps.
pts = [[2, 0], [0, 2], [0, 0], [1, 0], [0, 3], [1, 0], [-1, 0]]
pts += [[2*math.cos(math.radians(22.5*k)), 2*math.sin(math.radians(22.5*k))] for k in (1, 2, 3)]
pts += [[(1 + 2*k/4)*math.cos(math.radians(22.5*k)), (1 + 2*k/4)*math.sin(math.radians(22.5*k))] for k in (1, 2, 3)]
pts += [[math.cos(math.radians(60*k)), math.sin(math.radians(60*k))] for k in (1, 2)]
show('ngen arcs', pts, 2)

# K2: arcs of right angles: half a circle from (1, 0) to (-1, 0) in two
# steps, three quarters from (1, 0) to (0, -1) about the normal (0, 0, 1) in
# three; with the right angles exact as the converter makes them.
pts = [[1, 0], [-1, 0], [0, 0], [1, 0], [0, -1], [cosd(90), sind(90)], [cosd(90), sind(90)], [cosd(180), sind(180)]]
show('ngen arcs of right angles', pts, 2)

# K3: the part (1,0) (2,0) (2,1) (1,1) turned by 90, 180 and -90 degrees
# about z.
part = [[1, 0], [2, 0], [2, 1], [1, 1]]
show('instances turned by right angles',
     [[x*cosd(t) - y*sind(t), x*sind(t) + y*cosd(t)] for t in (90, 180, -90) for (x, y) in part], 2)
