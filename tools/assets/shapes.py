"""Hand-built primitives: each returns (vertices, faces) in model space, in a fixed order.

Coordinates are glTF ones (x left, y up, z front). Closed primitives may come out wound either way;
MeshBuilder.add turns them outwards.
"""
import math

from mathutils import Vector


def v3(p):
    return Vector((float(p[0]), float(p[1]), float(p[2])))


def box(center, size):
    cx, cy, cz = center
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    verts = [(cx + sx * hx, cy + sy * hy, cz + sz * hz)
             for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    return verts, faces


def basis(axis):
    """Two unit vectors perpendicular to `axis`, chosen the same way every time."""
    a = v3(axis).normalized()
    ref = Vector((0, 1, 0)) if abs(a.y) < 0.9 else Vector((1, 0, 0))
    u = a.cross(ref).normalized()
    w = a.cross(u).normalized()
    return u, w


def ring(center, axis, radius, n, phase=0.0, scale=(1.0, 1.0)):
    u, w = basis(axis)
    c = v3(center)
    pts = []
    for i in range(n):
        t = phase + 2 * math.pi * i / n
        pts.append(tuple(c + u * (math.cos(t) * radius * scale[0]) + w * (math.sin(t) * radius * scale[1])))
    return pts


def loft(rings, cap_start=True, cap_end=True):
    """Faces between rings of equal length; the ends are closed with one polygon each."""
    n = len(rings[0])
    verts = [p for r in rings for p in r]
    faces = []
    for k in range(len(rings) - 1):
        a, b = k * n, (k + 1) * n
        for i in range(n):
            j = (i + 1) % n
            faces.append((a + i, a + j, b + j, b + i))
    if cap_start:
        faces.append(tuple(reversed(range(n))))
    if cap_end:
        last = (len(rings) - 1) * n
        faces.append(tuple(last + i for i in range(n)))
    return verts, faces


def cylinder(p0, p1, r0, r1=None, n=8, phase=0.0, caps=True):
    r1 = r0 if r1 is None else r1
    axis = v3(p1) - v3(p0)
    return loft([ring(p0, axis, r0, n, phase), ring(p1, axis, r1, n, phase)], caps, caps)


def tube(points, radius, n=6, caps=True):
    """A pipe along a polyline; `radius` is a number or one per point. Rings are turned by parallel
    transport so the pipe does not twist."""
    pts = [v3(p) for p in points]
    radii = radius if isinstance(radius, (list, tuple)) else [radius] * len(pts)
    tangents = []
    for i in range(len(pts)):
        if i == 0:
            t = pts[1] - pts[0]
        elif i == len(pts) - 1:
            t = pts[-1] - pts[-2]
        else:
            t = (pts[i + 1] - pts[i]).normalized() + (pts[i] - pts[i - 1]).normalized()
        tangents.append(t.normalized())
    u, _ = basis(tangents[0])
    rings = []
    for i, p in enumerate(pts):
        t = tangents[i]
        u = (u - t * u.dot(t)).normalized()
        w = t.cross(u)
        r = radii[i]
        rings.append([tuple(p + u * (math.cos(2 * math.pi * k / n) * r) + w * (math.sin(2 * math.pi * k / n) * r))
                      for k in range(n)])
    return loft(rings, caps, caps)


def superellipse(cx, cy, half_w, half_h, n, z, power=2.6, flat_bottom=0.0):
    """A rounded-rectangle section in the plane z = const (for tanks, seats, fairings)."""
    pts = []
    for i in range(n):
        t = 2 * math.pi * (i + 0.5) / n
        c, s = math.cos(t), math.sin(t)
        x = half_w * math.copysign(abs(c) ** (2 / power), c)
        y = half_h * math.copysign(abs(s) ** (2 / power), s)
        if flat_bottom and y < -half_h * (1 - flat_bottom):
            y = -half_h * (1 - flat_bottom)
        pts.append((cx + x, cy + y, z))
    return pts


def lathe_x(profile, center, n=20, phase=0.0):
    """Revolves a closed loop of (x, r) points about the axis through `center` along X (wheels)."""
    cx, cy, cz = center
    m = len(profile)
    verts = []
    for i in range(n):
        t = phase + 2 * math.pi * i / n
        c, s = math.cos(t), math.sin(t)
        for (x, r) in profile:
            verts.append((cx + x, cy + r * c, cz + r * s))
    faces = []
    for i in range(n):
        i2 = (i + 1) % n
        for k in range(m):
            k2 = (k + 1) % m
            faces.append((i * m + k, i * m + k2, i2 * m + k2, i2 * m + k))
    return verts, faces


def lathe_y(profile, center=(0, 0, 0), n=12, phase=0.0, scale=(1.0, 1.0)):
    """Revolves an open (r, y) profile about the vertical axis through `center`; points with r = 0
    become single poles (cones, bottles, trees, coins)."""
    cx, cy, cz = center
    verts, rows = [], []
    for (r, y) in profile:
        if r == 0:
            rows.append([len(verts)])
            verts.append((cx, cy + y, cz))
        else:
            row = []
            for i in range(n):
                t = phase + 2 * math.pi * i / n
                row.append(len(verts))
                verts.append((cx + r * math.cos(t) * scale[0], cy + y, cz + r * math.sin(t) * scale[1]))
            rows.append(row)
    faces = []
    for a, b in zip(rows, rows[1:]):
        if len(a) == 1 and len(b) == 1:
            continue
        for i in range(n):
            j = (i + 1) % n
            if len(a) == 1:
                faces.append((a[0], b[j], b[i]))
            elif len(b) == 1:
                faces.append((a[i], a[j], b[0]))
            else:
                faces.append((a[i], a[j], b[j], b[i]))
    if len(rows[0]) > 1:
        faces.append(tuple(reversed(rows[0])))
    if len(rows[-1]) > 1:
        faces.append(tuple(rows[-1]))
    return verts, faces


def prism(poly, lo, hi, axis):
    """A 2D outline extruded along `axis` ('x': points are (z, y); 'z': points are (x, y)) from lo to hi."""
    def place(p, t):
        return (t, p[1], p[0]) if axis == 'x' else (p[0], p[1], t)
    n = len(poly)
    verts = [place(p, lo) for p in poly] + [place(p, hi) for p in poly]
    faces = [tuple(reversed(range(n))), tuple(n + i for i in range(n))]
    for i in range(n):
        j = (i + 1) % n
        faces.append((i, j, n + j, n + i))
    return verts, faces


def prism_x(poly, x0, x1):
    """A side profile (list of (z, y) points) extruded from x0 to x1."""
    return prism(poly, x0, x1, 'x')


def sphere(center, radius, n_lon=10, n_lat=6, scale=(1.0, 1.0, 1.0)):
    cx, cy, cz = center
    verts = [(cx, cy - radius * scale[1], cz)]
    for j in range(1, n_lat):
        phi = -math.pi / 2 + math.pi * j / n_lat
        for i in range(n_lon):
            t = 2 * math.pi * i / n_lon
            verts.append((cx + radius * scale[0] * math.cos(phi) * math.cos(t),
                          cy + radius * scale[1] * math.sin(phi),
                          cz + radius * scale[2] * math.cos(phi) * math.sin(t)))
    verts.append((cx, cy + radius * scale[1], cz))
    top = len(verts) - 1
    faces = []
    for i in range(n_lon):
        faces.append((0, 1 + (i + 1) % n_lon, 1 + i))
    for j in range(n_lat - 2):
        a, b = 1 + j * n_lon, 1 + (j + 1) * n_lon
        for i in range(n_lon):
            k = (i + 1) % n_lon
            faces.append((a + i, a + k, b + k, b + i))
    last = 1 + (n_lat - 2) * n_lon
    for i in range(n_lon):
        faces.append((last + i, last + (i + 1) % n_lon, top))
    return verts, faces


def transform(verts, fn):
    return [tuple(fn(v3(p))) for p in verts]
