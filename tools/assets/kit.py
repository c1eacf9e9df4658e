"""The track kit: one piece per file, one mesh node each, sizes and origins as in README.md.

glTF coordinates (x = the piece's left, y up, z along the piece). Ride surfaces are closed solids so
they can double as collision meshes; textured faces get UVs by planar projection.
"""
import math

from mathutils import Vector

import common as C
import shapes as S

ROAD_WIDTH = 8.0
DASH_PERIOD = 10.0  # metres of road per repeat of asphalt_road.png (one dash and one gap)


def kit_materials(tex):
    C.material('Road', '#ffffff', roughness=0.85, texture=tex['asphalt_road'])
    C.material('Asphalt', '#ffffff', roughness=0.85, texture=tex['asphalt'])
    C.material('Dirt', '#ffffff', roughness=0.95, texture=tex['dirt'])
    C.material('Grass', '#ffffff', roughness=0.95, texture=tex['grass'])
    C.material('Planks', '#ffffff', roughness=0.8, texture=tex['planks'])
    C.material('Concrete', '#bdb7aa', roughness=0.9)
    C.material('ConcreteDark', '#8f8a80', roughness=0.9)
    C.material('Kerb', '#d8d4ca', roughness=0.8)
    C.material('Wood', '#8a5a32', roughness=0.8)
    C.material('Steel', '#8d949c', metallic=0.7, roughness=0.4)
    C.material('BarrierRed', '#d8392b', roughness=0.6)
    C.material('White', '#f0efe9', roughness=0.6)
    C.material('Black', '#222226', roughness=0.6)
    C.material('ConeOrange', '#ff7a1a', roughness=0.5)
    C.material('Bark', '#6b4a2f', roughness=0.9)
    C.material('Leaves', '#4a9a3c', roughness=0.9)
    C.material('LeavesDark', '#2f7038', roughness=0.9)
    C.material('Rock', '#918c84', roughness=0.95)
    C.material('WallCream', '#ead9b0', roughness=0.9)
    C.material('WallBlue', '#7396c0', roughness=0.9)
    C.material('WallBrick', '#b3563c', roughness=0.9)
    C.material('WallGrey', '#a9adb3', roughness=0.9)
    C.material('Roof', '#8e3b2d', roughness=0.8)
    C.material('RoofGrey', '#5b5f66', roughness=0.8)
    C.material('Window', '#8fb8d8', metallic=0.3, roughness=0.15)
    C.material('Door', '#6a4126', roughness=0.8)
    C.material('Awning', '#e64b3c', roughness=0.7)
    C.material('BannerBlue', '#2a62d8', roughness=0.6)
    C.material('BannerYellow', '#ffc928', roughness=0.6)
    C.material('Gold', '#ffc21a', metallic=0.9, roughness=0.25, emission='#4a3000')
    C.material('GoldDark', '#d99a0b', metallic=0.9, roughness=0.3, emission='#3a2400')
    C.material('BottleBlue', '#1f6fe0', metallic=0.3, roughness=0.25, emission='#06204a')
    C.material('Chrome', '#d9dde3', metallic=1.0, roughness=0.15)
    C.material('Water', '#3a8fd0', metallic=0.1, roughness=0.05)


# ---------------------------------------------------------------- helpers

def planar_uvs(verts, faces, scale=4.0, top=None):
    """Per-corner UVs projected on the plane facing each face; `top(v)` overrides upward faces."""
    uvs = []
    for f in faces:
        pts = [Vector(verts[i]) for i in f]
        n = Vector((0, 0, 0))
        for i in range(len(pts)):
            a, b = pts[i], pts[(i + 1) % len(pts)]
            n += Vector(((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)))
        ax = max(range(3), key=lambda k: abs(n[k]))
        if ax == 1 and top is not None:
            uvs.append([top(p) for p in pts])
        elif ax == 1:
            uvs.append([(p.x / scale, p.z / scale) for p in pts])
        elif ax == 0:
            uvs.append([(p.z / scale, p.y / scale) for p in pts])
        else:
            uvs.append([(p.x / scale, p.y / scale) for p in pts])
    return uvs


def prism_z(poly, z0, z1):
    """A cross-section (list of (x, y)) extruded from z0 to z1."""
    return S.prism(poly, z0, z1, 'z')


def jitter(verts, amount, seed):
    """Moves vertices by a fixed pseudo-random offset (a hash of the index), so rocks and trees look
    hand-made but rebuild identically."""
    out = []
    for i, (x, y, z) in enumerate(verts):
        h = [math.sin((i + 1) * 12.9898 + seed * 78.233 + k * 37.719) * 43758.5453 for k in range(3)]
        d = [(v - math.floor(v)) * 2 - 1 for v in h]
        out.append((x + d[0] * amount, y + d[1] * amount, z + d[2] * amount))
    return out


def grid_plane(size, cells, y=0.0):
    h = size / 2
    verts, faces = [], []
    for j in range(cells + 1):
        for i in range(cells + 1):
            verts.append((-h + size * i / cells, y, -h + size * j / cells))
    for j in range(cells):
        for i in range(cells):
            a = j * (cells + 1) + i
            faces.append((a, a + cells + 1, a + cells + 2, a + 1))
    return verts, faces


# ---------------------------------------------------------------- ride surfaces

def road_straight(b):
    verts, faces = S.box((0, -0.1, 5), (ROAD_WIDTH, 0.2, 10))
    uvs = planar_uvs(verts, faces, 4.0, top=lambda p: ((p.x + ROAD_WIDTH / 2) / ROAD_WIDTH, p.z / DASH_PERIOD))
    b.add(verts, faces, ['Road' if i == 3 else 'Kerb' for i in range(len(faces))], uvs=uvs)


def road_curve(b, radius=20.0, angle=45.0, segments=8):
    """Bends to the piece's right (-x): the centre of the turn is at (-radius, 0, 0)."""
    half = ROAD_WIDTH / 2
    arc = math.radians(angle) * radius
    periods = max(1, round(arc / DASH_PERIOD))
    rings, vs = [], []
    for i in range(segments + 1):
        t = math.radians(angle) * i / segments
        c, s = math.cos(t), math.sin(t)
        ring = []
        for (r, y) in ((radius + half, 0.0), (radius - half, 0.0), (radius - half, -0.2), (radius + half, -0.2)):
            ring.append((-radius + r * c, y, r * s))
        rings.append(ring)
        vs.append(periods * i / segments)
    verts, faces = S.loft(rings)
    uvs = []
    for k, f in enumerate(faces[:-2]):
        seg, side = divmod(k, 4)
        if side == 0:  # top: from the outer to the inner edge
            uvs.append([(0.0, vs[seg]), (1.0, vs[seg]), (1.0, vs[seg + 1]), (0.0, vs[seg + 1])])
        else:
            uvs.append([(0.0, 0.0)] * 4)
    uvs += [[(0.0, 0.0)] * 4, [(0.0, 0.0)] * 4]
    mats = ['Road' if k % 4 == 0 and k < len(faces) - 2 else 'Kerb' for k in range(len(faces))]
    b.add(verts, faces, mats, uvs=uvs)


def profile_solid(b, profile, width, top_mat, side_mat, top_scale=None, planks=False):
    """A ride surface from its side profile (list of (z, y) along the top, ground at both ends),
    `width` across x. The top gets its own material and UVs (U across, V along the surface)."""
    hw = width / 2
    top = list(profile)
    rings = []
    for (z, y) in top:
        rings.append([(hw, y, z), (-hw, y, z), (-hw, 0.0, z), (hw, 0.0, z)])
    # A ring with zero height at either end would make degenerate faces: lift the ends a hair.
    verts, faces = S.loft(rings)
    dist = [0.0]
    for (z0, y0), (z1, y1) in zip(top, top[1:]):
        dist.append(dist[-1] + math.hypot(z1 - z0, y1 - y0))
    scale = top_scale or 4.0
    uvs = []
    mats = []
    for k, f in enumerate(faces[:-2]):
        seg, side = divmod(k, 4)
        if side == 0:
            v0, v1 = dist[seg] / scale, dist[seg + 1] / scale
            u0, u1 = (0.0, 1.0) if planks else (0.0, width / scale)
            uvs.append([(u1, v0), (u0, v0), (u0, v1), (u1, v1)])
            mats.append(top_mat)
        else:
            uvs.append([(Vector(verts[i]).z / 4.0, Vector(verts[i]).y / 4.0) for i in f])
            mats.append(side_mat)
    for f in faces[-2:]:
        uvs.append([(Vector(verts[i]).x / 4.0, Vector(verts[i]).y / 4.0) for i in f])
        mats.append(side_mat)
    b.add(verts, faces, mats, uvs=uvs)


def ramp(b):
    profile = [(0.0, 0.02), (6.0, 1.5), (6.0, 0.02)]
    profile_solid(b, [(0.0, 0.02), (6.0, 1.5)], 4.0, 'Planks', 'Wood', top_scale=6.0 / 1.0, planks=True)
    del profile
    # Legs under the high end.
    for x in (-1.8, 1.8):
        b.add(*S.box((x, 0.75, 5.9), (0.15, 1.5, 0.15)), 'Wood')


def kicker(b):
    pts = []
    for i in range(9):
        t = i / 8
        pts.append((2.5 * t, 0.02 + 0.88 * t * t))
    profile_solid(b, pts, 3.0, 'Planks', 'Wood', top_scale=2.8, planks=True)


def table(b):
    pts = [(0.0, 0.02), (5.0, 1.5), (11.0, 1.5), (16.0, 0.02)]
    profile_solid(b, pts, 5.0, 'Dirt', 'Dirt', top_scale=5.0)


def bank(b):
    """A 30 degree bank: the surface rises across the piece towards +x."""
    w = 4.0
    h = w * math.tan(math.radians(30))
    poly = [(0.0, 0.0), (w, h), (w, 0.0)]
    poly = [(0.0, 0.02), (w, 0.0), (w, h)]
    verts, faces = prism_z(poly, 0.0, 10.0)
    uvs = planar_uvs(verts, faces, 5.0)
    mats = ['Dirt'] * len(faces)
    b.add(verts, faces, mats, uvs=uvs)


def bridge(b):
    length, width = 24.0, 7.0
    verts, faces = S.box((0, -0.3, length / 2), (width, 0.6, length))
    uvs = planar_uvs(verts, faces, 4.0, top=lambda p: ((p.x + ROAD_WIDTH / 2) / ROAD_WIDTH, p.z / DASH_PERIOD))
    b.add(verts, faces, ['Road' if i == 3 else 'Concrete' for i in range(len(faces))], uvs=uvs)
    for z in (8.0, 16.0):
        b.add(*S.box((0, -3.3, z), (5.0, 5.4, 1.2)), 'ConcreteDark')
    for side in (-1, 1):
        x = side * (width / 2 - 0.1)
        b.add(*S.box((x, 0.95, length / 2), (0.12, 0.1, length)), 'Steel')
        b.add(*S.box((x, 0.5, length / 2), (0.08, 0.08, length)), 'Steel')
        for i in range(9):
            b.add(*S.box((x, 0.5, 0.3 + i * (length - 0.6) / 8), (0.1, 1.0, 0.1)), 'Steel')
        b.add(*S.box((side * (width / 2 + 0.05), -0.45, length / 2), (0.1, 0.3, length)), 'BarrierRed')


def halfpipe(b):
    r, floor, top = 3.5, 2.0, 3.5
    poly = [(-6.0, -0.2), (6.0, -0.2), (6.0, top)]
    n = 8
    for i in range(n + 1):
        phi = math.radians(90 * i / n)
        poly.append((floor + r * math.cos(phi), top - r * math.sin(phi)))
    for i in range(n + 1):
        phi = math.radians(90 - 90 * i / n)
        poly.append((-floor - r * math.cos(phi), top - r * math.sin(phi)))
    poly.append((-6.0, top))
    # Tidy duplicates: the arcs begin at the wall top.
    clean = []
    for p in poly:
        if not clean or (abs(clean[-1][0] - p[0]) > 1e-6 or abs(clean[-1][1] - p[1]) > 1e-6):
            clean.append(p)
    # Counter-clockwise seen from +Z with y up means the ride surface runs right to left over the top.
    verts, faces = prism_z(list(reversed(clean)), 0.0, 16.0)
    uvs = planar_uvs(verts, faces, 4.0)
    b.add(verts, faces, 'Concrete', uvs=uvs)
    for x in (-5.55, 5.55):
        b.add(*S.cylinder((x, top + 0.02, 0.0), (x, top + 0.02, 16.0), 0.06, n=6), 'Steel')


# ---------------------------------------------------------------- props

def barrier(b):
    poly = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.08), (0.12, 0.25), (0.08, 0.8), (-0.08, 0.8), (-0.12, 0.25),
            (-0.3, 0.08)]
    poly = [(z, y) for (z, y) in poly]
    b.add(*S.prism_x(list(reversed(poly)), -1.0, 0.0), 'BarrierRed')
    b.add(*S.prism_x(list(reversed(poly)), 0.0, 1.0), 'White')


def cone(b):
    b.add(*S.box((0, 0.015, 0), (0.4, 0.03, 0.4)), 'ConeOrange')
    b.add(*S.lathe_y([(0.16, 0.03), (0.11, 0.25)], n=10), 'ConeOrange')
    b.add(*S.lathe_y([(0.11, 0.25), (0.085, 0.36)], n=10), 'White')
    b.add(*S.lathe_y([(0.085, 0.36), (0.03, 0.55), (0, 0.55)], n=10), 'ConeOrange')


def fence(b):
    for x in (-1.45, 0.0, 1.45):
        b.add(*S.box((x, 0.6, 0), (0.1, 1.2, 0.1)), 'Wood')
    for y in (0.45, 0.95):
        b.add(*S.box((0, y, 0.06), (3.0, 0.12, 0.035)), 'Wood')


def tree_pine(b):
    b.add(*S.cylinder((0, 0, 0), (0, 1.4, 0), 0.2, 0.14, n=6), 'Bark')
    tiers = [(1.0, 1.5, 3.4), (2.6, 1.2, 4.6), (4.0, 0.85, 6.9)]
    for i, (y0, r, y1) in enumerate(tiers):
        verts, faces = S.lathe_y([(r, y0), (r * 0.25, (y0 + y1) / 2 + 0.4), (0, y1)], n=7, phase=i * 0.5)
        b.add(jitter(verts, 0.08, i + 1), faces, 'LeavesDark' if i % 2 else 'Leaves')


def tree_round(b):
    b.add(*S.cylinder((0, 0, 0), (0, 2.4, 0), 0.22, 0.15, n=6), 'Bark')
    b.add(*S.cylinder((0, 1.9, 0), (0.7, 2.8, 0.2), 0.08, n=5), 'Bark')
    for i, (c, r) in enumerate((((0, 3.8, 0), 1.7), ((0.9, 3.1, 0.5), 1.1), ((-0.8, 3.3, -0.5), 1.1))):
        verts, faces = S.sphere(c, r, 8, 5, (1.0, 0.85, 1.0))
        b.add(jitter(verts, 0.16 * r, 10 + i), faces, 'Leaves' if i == 0 else 'LeavesDark')


def rock(b):
    verts, faces = S.sphere((0, 0.45, 0), 1.0, 7, 5, (0.9, 0.65, 0.75))
    verts = jitter(verts, 0.14, 7)
    verts = [(x, max(y, 0.0), z) for (x, y, z) in verts]
    b.add(verts, faces, 'Rock')


def windows_band(b, w, d, y, h, inset, skip_front=False):
    """A glass band around a box building at height y (one per floor)."""
    for (cx, cz, sx, sz) in ((0, d / 2 + 0.02, w - inset, 0.04), (0, -d / 2 - 0.02, w - inset, 0.04),
                             (w / 2 + 0.02, 0, 0.04, d - inset), (-w / 2 - 0.02, 0, 0.04, d - inset)):
        if skip_front and cz > 0:
            continue
        b.add(*S.box((cx, y, cz), (sx, h, sz)), 'Window')


def house(b):
    b.add(*S.box((0, 1.75, 0), (8.0, 3.5, 8.0)), 'WallCream')
    b.add(*S.prism_x([(-4.3, 3.5), (4.3, 3.5), (0.0, 6.0)], -4.3, 4.3), 'Roof')
    b.add(*S.box((2.2, 5.2, -1.5), (0.7, 1.8, 0.7)), 'WallBrick')
    b.add(*S.box((0, 1.05, 4.03), (1.1, 2.1, 0.08)), 'Door')
    for x in (-2.4, 2.4):
        b.add(*S.box((x, 2.0, 4.03), (1.4, 1.1, 0.06)), 'Window')
        b.add(*S.box((x, 2.0, -4.03), (1.4, 1.1, 0.06)), 'Window')
    for z in (-2.0, 2.0):
        b.add(*S.box((4.03, 2.0, z), (0.06, 1.1, 1.4)), 'Window')
        b.add(*S.box((-4.03, 2.0, z), (0.06, 1.1, 1.4)), 'Window')


def shop(b):
    b.add(*S.box((0, 2.2, 0), (10.0, 4.4, 8.0)), 'WallBlue')
    b.add(*S.box((0, 4.6, 0), (10.3, 0.4, 8.3)), 'White')
    b.add(*S.box((0, 1.6, 4.03), (7.0, 2.2, 0.06)), 'Window')
    b.add(*S.box((0, 3.45, 4.3), (8.0, 0.12, 1.2)), 'Awning')
    b.add(*S.box((0, 4.0, 4.08), (5.0, 0.7, 0.12)), 'BannerYellow')
    windows_band(b, 10.0, 8.0, 2.6, 1.2, 3.0, skip_front=True)


def tower(b):
    b.add(*S.box((0, 9.0, 0), (8.0, 18.0, 8.0)), 'WallBrick')
    b.add(*S.box((0, 18.2, 0), (8.4, 0.4, 8.4)), 'WallGrey')
    b.add(*S.box((1.5, 19.0, 1.0), (2.0, 1.2, 2.0)), 'WallGrey')
    for i in range(5):
        windows_band(b, 8.0, 8.0, 3.5 + i * 3.2, 1.3, 1.2)
    b.add(*S.box((0, 1.2, 4.03), (2.2, 2.4, 0.06)), 'Window')


def garage(b):
    b.add(*S.box((0, 2.0, 0), (7.0, 4.0, 6.0)), 'WallGrey')
    b.add(*S.box((0, 4.1, 0), (7.3, 0.2, 6.3)), 'RoofGrey')
    b.add(*S.box((0, 1.5, 3.03), (4.6, 3.0, 0.06)), 'Steel')
    for i in range(5):
        b.add(*S.box((0, 0.4 + i * 0.55, 3.07), (4.6, 0.05, 0.03)), 'WallGrey')
    b.add(*S.box((0, 3.5, 3.05), (5.5, 0.5, 0.08)), 'BarrierRed')


def checkpoint(b):
    for side in (-1, 1):
        x = side * 4.7
        for i in range(5):
            b.add(*S.box((x, 0.45 + i * 0.9, 0), (0.6, 0.9, 0.6)), 'BarrierRed' if i % 2 == 0 else 'White')
    b.add(*S.box((0, 4.6, 0), (10.0, 0.8, 0.5)), 'BannerBlue')
    b.add(*S.box((0, 4.6, 0), (9.0, 0.22, 0.56)), 'BannerYellow')


def finish(b):
    for side in (-1, 1):
        b.add(*S.box((side * 5.7, 3.0, 0), (0.6, 6.0, 0.6)), 'White')
        b.add(*S.box((side * 5.7, 0.3, 0), (0.8, 0.6, 0.8)), 'Black')
    b.add(*S.box((0, 5.3, 0), (11.0, 1.2, 0.2)), 'Black')
    for row in range(2):
        for col in range(11):
            if (row + col) % 2:
                continue
            x = -5.5 + col + 0.5
            y = 4.7 + row * 0.6 + 0.3
            for z in (0.105, -0.105):
                b.add(*S.box((x, y, z), (1.0, 0.6, 0.005)), 'White')


def coin(b):
    b.add(*S.cylinder((0, 0, -0.05), (0, 0, 0.05), 0.3, n=16), 'Gold')
    b.add(*S.cylinder((0, 0, -0.06), (0, 0, 0.06), 0.2, n=16), 'GoldDark')


def bottle(b):
    b.add(*S.lathe_y([(0, -0.3), (0.11, -0.3), (0.12, -0.26), (0.12, 0.1), (0.1, 0.16), (0.045, 0.2),
                      (0.045, 0.22), (0, 0.22)], n=10), 'BottleBlue')
    b.add(*S.lathe_y([(0.123, -0.12), (0.123, 0.0)], n=10), 'White')
    b.add(*S.lathe_y([(0, 0.21), (0.05, 0.21), (0.05, 0.3), (0, 0.3)], n=10), 'Chrome')


def water(b):
    verts, faces = grid_plane(100.0, 10)
    b.add(verts, faces, 'Water', closed=False)


def ground(b, mat):
    verts, faces = grid_plane(20.0, 4)
    uvs = [[((verts[i][0] + 10) / 5.0, (verts[i][2] + 10) / 5.0) for i in f] for f in faces]
    b.add(verts, faces, mat, uvs=uvs, closed=False)


PIECES = [
    ('road_straight', 'RoadStraight', road_straight),
    ('road_curve', 'RoadCurve', road_curve),
    ('ramp', 'Ramp', ramp),
    ('kicker', 'Kicker', kicker),
    ('table', 'Table', table),
    ('bank', 'Bank', bank),
    ('bridge', 'Bridge', bridge),
    ('halfpipe', 'HalfPipe', halfpipe),
    ('barrier', 'Barrier', barrier),
    ('cone', 'Cone', cone),
    ('fence', 'Fence', fence),
    ('tree_pine', 'TreePine', tree_pine),
    ('tree_round', 'TreeRound', tree_round),
    ('rock', 'Rock', rock),
    ('house', 'House', house),
    ('shop', 'Shop', shop),
    ('tower', 'Tower', tower),
    ('garage', 'Garage', garage),
    ('checkpoint', 'Checkpoint', checkpoint),
    ('finish', 'Finish', finish),
    ('coin', 'Coin', coin),
    ('bottle', 'Bottle', bottle),
    ('water', 'Water', water),
    ('ground_grass', 'GroundGrass', lambda b: ground(b, 'Grass')),
    ('ground_dirt', 'GroundDirt', lambda b: ground(b, 'Dirt')),
]


def build(piece, tex, path):
    C.reset_scene()
    kit_materials(tex)
    name, fn = next((n, f) for (p, n, f) in PIECES if p == piece)
    b = C.MeshBuilder()
    fn(b)
    C.make_object(name, b)
    # Only the materials the piece uses go into its file.
    for m in list(C.bpy.data.materials):
        if m.name not in b.mat_names:
            C.bpy.data.materials.remove(m)
    C.export_glb(path)
    return b.triangles()
