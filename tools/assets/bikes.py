"""The five bikes: one shared layout (node tree, wheel geometry) and a body style each.

All positions are glTF model space: origin on the ground under the rear axle, x = the bike's left,
y up, z forward. The wheel geometry matches the physics templates: radius 0.30, axles 1.45 apart.
"""
import math

from mathutils import Vector

import common as C
import shapes as S

WHEEL_RADIUS = 0.30
REAR_AXLE = (0.0, WHEEL_RADIUS, 0.0)
FRONT_AXLE = (0.0, WHEEL_RADIUS, 1.45)


def palette(style):
    """Shared materials plus the bike's own paint."""
    paints = {
        'sport': ('#d81e26', '#f4f1ea'),
        'dirt': ('#f28a12', '#1d2b5c'),
        'cruiser': ('#1b3f8f', '#efe2c0'),
        'street': ('#f5c518', '#262626'),
        'police': ('#f4f4f0', '#1f4fc4'),
    }[style]
    C.material('Paint', paints[0], metallic=0.1, roughness=0.35)
    C.material('PaintAccent', paints[1], metallic=0.1, roughness=0.4)
    C.material('Chrome', '#d9dde3', metallic=1.0, roughness=0.15)
    C.material('Metal', '#7c828a', metallic=0.8, roughness=0.4)
    C.material('Rubber', '#1c1c1e', roughness=0.9)
    C.material('Black', '#2b2b2f', roughness=0.55)
    C.material('SeatLeather', '#3a2a22' if style == 'cruiser' else '#242226', roughness=0.7)
    C.material('Glass', '#5a7390', metallic=0.3, roughness=0.1)
    C.material('Dial', '#e8eef2', roughness=0.3, emission='#3a4650')
    C.material('HeadlightGlass', '#fff3d6', roughness=0.1, emission='#fff1cc')
    C.material('BrakeLightGlass', '#ff1a14', roughness=0.2, emission='#ff140f')
    if style == 'police':
        C.material('LightBarRed', '#ff1f1f', roughness=0.2, emission='#ff1010')
        C.material('LightBarBlue', '#2a5bff', roughness=0.2, emission='#1a4cff')


# ---------------------------------------------------------------- wheels

def wheel(b, center, width, knobby=False, spokes='cast', rim_mat='Black', disc=True, tyre_height=0.085):
    r = WHEEL_RADIUS
    h = tyre_height
    w = width / 2
    profile = [(-w * 0.78, r - h), (-w, r - h * 0.55), (-w * 0.8, r - 0.02), (-w * 0.3, r),
               (w * 0.3, r), (w * 0.8, r - 0.02), (w, r - h * 0.55), (w * 0.78, r - h)]
    n = 24
    verts, faces = S.lathe_x(profile, center, n=n)
    if knobby:
        # Every other segment stands proud: reads as knobs from a distance for no extra triangles.
        cx, cy, cz = center
        knobbed = []
        for i, (x, y, z) in enumerate(verts):
            seg, k = divmod(i, len(profile))
            # The knobs reach the wheel radius; the carcass between them sits lower.
            if seg % 2 == 1 and 2 <= k <= 5:
                d = Vector((0, y - cy, z - cz))
                shrink = 1 - 0.013 / d.length
                knobbed.append((x * 0.92, cy + d.y * shrink, cz + d.z * shrink))
            else:
                knobbed.append((x, y, z))
        verts = [(x, y, z) for (x, y, z) in knobbed]
    b.add(verts, faces, 'Rubber', smooth=not knobby)
    rr = r - h + 0.004
    rim = [(-w * 0.72, rr), (w * 0.72, rr), (w * 0.6, rr - 0.03), (-w * 0.6, rr - 0.03)]
    b.add(*S.lathe_x(rim, center, n=n), rim_mat)
    cx, cy, cz = center
    b.add(*S.cylinder((cx - w * 0.75, cy, cz), (cx + w * 0.75, cy, cz), 0.04, n=10), 'Black')
    if spokes == 'cast':
        for i in range(5):
            t = 2 * math.pi * i / 5 + 0.3
            for dx in (-0.018, 0.018):
                a = (cx + dx, cy + 0.045 * math.cos(t), cz + 0.045 * math.sin(t))
                e = (cx + dx * 1.5, cy + (rr - 0.02) * math.cos(t + 0.12), cz + (rr - 0.02) * math.sin(t + 0.12))
                b.add(*S.tube([a, e], 0.013, n=4), rim_mat)
    elif spokes == 'wire':
        for i in range(16):
            t = 2 * math.pi * i / 16
            side = w * 0.55 if i % 2 else -w * 0.55
            a = (cx + side, cy + 0.04 * math.cos(t), cz + 0.04 * math.sin(t))
            e = (cx, cy + (rr - 0.025) * math.cos(t + 0.35), cz + (rr - 0.025) * math.sin(t + 0.35))
            b.add(*S.tube([a, e], 0.005, n=3), 'Chrome')
    elif spokes == 'disc':
        b.add(*S.cylinder((cx - w * 0.3, cy, cz), (cx + w * 0.3, cy, cz), rr - 0.02, n=n), rim_mat)
    if disc:
        for side in ((-1, 1) if disc == 'twin' else (-1,)):
            x = cx + side * w * 0.62
            b.add(*S.cylinder((x - 0.004, cy, cz), (x + 0.004, cy, cz), 0.12, n=16), 'Metal')


# ---------------------------------------------------------------- steering

class Steering:
    """The steering frame: origin at the top of the head, +Y up the axis, +Z forward."""

    def __init__(self, rake_deg, head_height):
        self.rake = rake_deg
        self.q = C.rot_x(-rake_deg)
        axis = self.q @ Vector((0, 1, 0))
        self.length = (head_height - FRONT_AXLE[1]) / axis.y
        self.pivot = Vector(FRONT_AXLE) + axis * self.length

    def to_model(self, p):
        return tuple(self.pivot + self.q @ Vector(p))

    def pts(self, points):
        return [self.to_model(p) for p in points]


def fork(b, st, half_gap=0.09, lower_r=0.032, upper_r=0.024, fork_mat='Chrome', lower_mat='Black', top=0.03):
    L = st.length
    for x in (-half_gap, half_gap):
        b.add(*S.cylinder(st.to_model((x, -L, 0)), st.to_model((x, -L * 0.45, 0)), lower_r, n=8), lower_mat)
        b.add(*S.cylinder(st.to_model((x, -L * 0.5, 0)), st.to_model((x, top, 0)), upper_r, n=8), fork_mat)
        # Brake caliper behind the leg, on the disc side.
        if x < 0:
            c = st.to_model((x - 0.005, -L + 0.1, -0.05))
            b.add(*S.box(c, (0.03, 0.1, 0.05)), 'Metal')
    # Triple clamps, built in the steering frame so they sit square to the fork.
    for y in (0.0, -0.14):
        verts, faces = S.box((0, y, -0.01), (half_gap * 2 + 0.07, 0.035, 0.09))
        b.add(S.transform(verts, st.to_model), faces, 'Metal')


def bar(b, st, points_left, grip_len=0.11, grip_r=0.02, mat='Black'):
    """A handlebar through `points_left` (steering frame, left half) mirrored to the right, with grips
    at the ends; returns the two grip centres in model space (right, left)."""
    right = [(-x, y, z) for (x, y, z) in reversed(points_left)]
    pts = st.pts(right + points_left[1:] if points_left[0][0] == 0 else right + points_left)
    b.add(*S.tube(pts, 0.012, n=6), mat)
    grips = []
    for side in (-1, 1):
        end = Vector(st.to_model(tuple(Vector(points_left[-1]) * Vector((side, 1, 1)))))
        prev = Vector(st.to_model(tuple(Vector(points_left[-2]) * Vector((side, 1, 1)))))
        d = (end - prev).normalized()
        start = end - d * grip_len
        b.add(*S.cylinder(tuple(start), tuple(end), grip_r, n=8), 'Rubber')
        grips.append(tuple((start + end) / 2))
    return grips[0], grips[1]


def mudguard_front(b, st, radius=0.345, width=0.12, a0=40, a1=150, mat='Paint', lift=0.0):
    """An arc of a shell over the front wheel, from a0 to a1 degrees (0 = forward, 90 = up)."""
    cx, cy, cz = FRONT_AXLE
    rings = []
    n = 7
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        y, z = cy + lift + radius * math.sin(a), cz + radius * math.cos(a)
        y2, z2 = cy + lift + (radius + 0.025) * math.sin(a), cz + (radius + 0.025) * math.cos(a)
        rings.append([(width / 2, y, z), (width / 2, y2, z2), (-width / 2, y2, z2), (-width / 2, y, z)])
    b.add(*S.loft(rings), mat)


def mirrors(b, st, base_left, stalk, mat='Black'):
    for side in (-1, 1):
        p0 = (base_left[0] * side, base_left[1], base_left[2])
        p1 = (p0[0] + stalk[0] * side, p0[1] + stalk[1], p0[2] + stalk[2])
        b.add(*S.tube(st.pts([p0, p1]), 0.008, n=4), mat)
        c = st.to_model(p1)
        b.add(*S.box(c, (0.11, 0.06, 0.03)), mat)


# ---------------------------------------------------------------- body helpers

def loft_sections(b, sections, mat, n=10, power=2.6, front_mat=None, back_mat=None):
    """sections: (z, cy, width, height) tuples from back to front; the end caps may take their own
    materials (a headlight lens, a tail lamp)."""
    rings = [S.superellipse(0, cy, w / 2, h / 2, n, z, power) for (z, cy, w, h) in sections]
    verts, faces = S.loft(rings)
    mats = [mat] * (len(faces) - 2) + [back_mat or mat, front_mat or mat]
    b.add(verts, faces, mats)


def spar(b, p0, p1, thick=0.05, mat='Metal', n=4):
    b.add(*S.tube([p0, p1], thick, n=n), mat)


def swingarm(b, pivot_z, pivot_y, half_gap=0.1, mat='Metal', thick=0.032):
    for x in (-half_gap, half_gap):
        spar(b, (x, pivot_y, pivot_z), (x, REAR_AXLE[1], -0.02), thick, mat)
    spar(b, (-half_gap, pivot_y, pivot_z), (half_gap, pivot_y, pivot_z), 0.03, mat)


def pegs(b, at, mat='Black'):
    x, y, z = at
    for side in (-1, 1):
        b.add(*S.cylinder((side * (x - 0.06), y, z), (side * (x + 0.03), y, z), 0.014, n=6), mat)


def exhaust(b, path, can_start, can_end, can_r, mat='Chrome', can_mat=None, pipe_r=0.025):
    b.add(*S.tube(path, pipe_r, n=6), mat)
    b.add(*S.cylinder(can_start, can_end, can_r, can_r * 0.85, n=8), can_mat or mat)
    tip = Vector(can_end)
    d = (tip - Vector(can_start)).normalized()
    b.add(*S.cylinder(tuple(tip), tuple(tip + d * 0.01), can_r * 0.6, n=8), 'Black')
    return tuple(tip + d * 0.012)


def engine_block(b, center, size, mat='Metal', fins=False):
    cx, cy, cz = center
    b.add(*S.box(center, size), mat)
    # Side covers read as an engine from the side view.
    for side in (-1, 1):
        b.add(*S.cylinder((side * size[0] / 2, cy - size[1] * 0.15, cz - size[2] * 0.1),
                          (side * (size[0] / 2 + 0.025), cy - size[1] * 0.15, cz - size[2] * 0.1),
                          size[1] * 0.32, n=10), 'Chrome' if fins else 'Black')
    if fins:
        for i in range(4):
            y = cy + size[1] / 2 + 0.02 + i * 0.035
            b.add(*S.box((cx, y, cz + 0.03 + i * 0.01), (size[0] * 0.9, 0.018, size[2] * 0.55)), mat)


def drive_chain(body, back, tyre_width):
    """Rear sprocket on the wheel's left (it spins with it) and the chain's two runs to the gearbox."""
    x = tyre_width / 2 * 0.62 + 0.01
    cx, cy, cz = REAR_AXLE
    back.add(*S.cylinder((x - 0.005, cy, cz), (x + 0.005, cy, cz), 0.1, n=14), 'Metal')
    front = (x, 0.4, 0.55)
    for sign, r_front in ((1, 0.045), (-1, 0.045)):
        body.add(*S.tube([(x, front[1] + sign * r_front, front[2]), (x, cy + sign * 0.1, cz + 0.02)], 0.008, n=4),
                 'Black')
    body.add(*S.cylinder((x - 0.01, front[1], front[2]), (x + 0.01, front[1], front[2]), 0.05, n=10), 'Black')


def dash(bar, st):
    """Instruments ahead of the bars, tilted to face the rider: a housing and a faintly lit dial."""
    centre = Vector((0, 0.1, 0.07))
    tilt = C.rot_x(-40)

    def place(v):
        return st.to_model(centre + tilt @ v)
    verts, faces = S.box((0, 0, 0), (0.15, 0.05, 0.09))
    bar.add(S.transform(verts, place), faces, 'Black')
    verts, faces = S.cylinder((0, 0.025, 0), (0, 0.03, 0), 0.04, n=12)
    bar.add(S.transform(verts, place), faces, 'Dial')


# ---------------------------------------------------------------- styles

def style_sport(body, bar_b):
    st = Steering(24, 0.98)
    # Tank, seat, tail.
    loft_sections(body, [(0.52, 0.86, 0.26, 0.10), (0.62, 0.91, 0.38, 0.2), (0.8, 0.95, 0.42, 0.24),
                         (0.98, 0.94, 0.34, 0.2), (1.08, 0.91, 0.2, 0.12)], 'Paint')
    loft_sections(body, [(0.14, 0.84, 0.22, 0.07), (0.3, 0.84, 0.27, 0.08), (0.55, 0.84, 0.25, 0.07)],
                  'SeatLeather')
    loft_sections(body, [(-0.32, 0.93, 0.1, 0.05), (-0.24, 0.92, 0.17, 0.08), (-0.05, 0.87, 0.23, 0.12),
                         (0.16, 0.8, 0.27, 0.12), (0.3, 0.74, 0.26, 0.1)], 'Paint', back_mat='BrakeLightGlass')
    loft_sections(body, [(-0.25, 0.947, 0.1, 0.02), (0.02, 0.915, 0.16, 0.03)], 'PaintAccent', n=8)
    # Number plate hugger under the tail.
    body.add(*S.prism_x([(-0.22, 0.88), (-0.3, 0.72), (-0.34, 0.6), (-0.3, 0.6), (-0.18, 0.84)], -0.03, 0.03),
             'Black')
    body.add(*S.box((0, 0.64, -0.335), (0.18, 0.1, 0.008)), 'PaintAccent')
    # Twin-spar frame and the engine inside the lower fairing.
    for x in (-0.13, 0.13):
        spar(body, (x * 0.5, 0.96, 1.12), (x, 0.88, 0.85), 0.04)
        spar(body, (x, 0.88, 0.85), (x, 0.5, 0.55), 0.04)
    engine_block(body, (0, 0.42, 0.8), (0.3, 0.3, 0.4))
    body.add(*S.box((0, 0.64, 0.92), (0.26, 0.2, 0.2)), 'Black')
    # Side covers under the seat close the gap between the tail and the fairing.
    body.add(*S.prism_x([(0.3, 0.62), (0.64, 0.56), (0.66, 0.82), (0.3, 0.8)], -0.12, 0.12), 'Black')
    loft_sections(body, [(0.62, 0.7, 0.36, 0.22), (0.85, 0.66, 0.44, 0.36), (1.05, 0.7, 0.44, 0.42),
                         (1.16, 0.8, 0.34, 0.3)], 'Paint', n=8, power=2.2)
    loft_sections(body, [(0.6, 0.3, 0.26, 0.1), (0.85, 0.27, 0.34, 0.1), (1.06, 0.36, 0.28, 0.12)],
                  'PaintAccent', n=8, power=2.2)
    swingarm(body, 0.55, 0.47, 0.1)
    pegs(body, (0.17, 0.42, 0.28))
    tip = exhaust(body, [(-0.06, 0.3, 1.0), (-0.08, 0.22, 0.75), (-0.14, 0.28, 0.45), (-0.18, 0.42, 0.3)],
                  (-0.19, 0.44, 0.3), (-0.21, 0.6, -0.02), 0.07, 'Metal', 'Chrome')
    rear_hugger(body)
    # Fork, clip-on bars and the nose fairing with its twin headlights, all steering.
    fork(bar_b, st, 0.085)
    grips = bar(bar_b, st, [(0.08, 0.01, 0.02), (0.18, -0.01, 0.0), (0.3, -0.03, -0.05)])
    nose = [(1.12, 0.95, 0.44, 0.34), (1.3, 0.92, 0.36, 0.28), (1.44, 0.88, 0.26, 0.17), (1.5, 0.87, 0.2, 0.1)]
    loft_sections(bar_b, nose, 'Paint', n=8, power=2.2, front_mat='HeadlightGlass')
    # A thin screen following the nose, narrower at its top edge.
    screen = [(1.33, 1.035, 0.13), (1.15, 1.135, 0.09)]
    rings = [[(w, y, z), (-w, y, z), (-w, y + 0.015, z - 0.01), (w, y + 0.015, z - 0.01)] for (z, y, w) in screen]
    bar_b.add(*S.loft(rings), 'Glass')
    mirrors(bar_b, st, (0.18, 0.05, 0.1), (0.08, 0.05, 0.04))
    mudguard_front(bar_b, st, a0=45, a1=140)
    return dict(steer=st, grips=grips, pegs=(0.17, 0.42, 0.28), seat=(0, 0.88, 0.36),
                headlight=(0, 0.87, 1.5), brake=(0, 0.935, -0.325), exhaust=(tip, tip),
                engine=(0, 0.45, 0.8), tyres=(0.15, 0.19), spokes='cast', rim='PaintAccent', knobby=False,
                disc='twin')


def rear_hugger(body, mat='Black'):
    cx, cy, cz = REAR_AXLE
    rings = []
    for i in range(6):
        a = math.radians(60 + 70 * i / 5)
        r0, r1 = 0.34, 0.36
        rings.append([(0.08, cy + r0 * math.sin(a), cz + r0 * math.cos(a)),
                      (0.08, cy + r1 * math.sin(a), cz + r1 * math.cos(a)),
                      (-0.08, cy + r1 * math.sin(a), cz + r1 * math.cos(a)),
                      (-0.08, cy + r0 * math.sin(a), cz + r0 * math.cos(a))])
    body.add(*S.loft(rings), mat)


def headlight_round(b, center, radius, depth=0.1, shell='Chrome'):
    """A round lamp facing +Z: a shell and a lens cap."""
    cx, cy, cz = center
    prof = [(0, -depth), (radius * 0.6, -depth * 0.9), (radius, -depth * 0.3), (radius, 0)]
    verts, faces = S.lathe_y([(r, y) for (r, y) in prof], (0, 0, 0), n=12)
    # Turn the lathe's Y axis onto +Z.
    verts = [(cx + x, cy - z, cz + y) for (x, y, z) in verts]
    b.add(verts, faces, shell)
    b.add(*S.cylinder((cx, cy, cz - 0.005), (cx, cy, cz + 0.012), radius * 0.92, n=12), 'HeadlightGlass')


def fender(b, center, r0, r1, half_w, a0, a1, mat, n=8):
    """A curved shell around a wheel from angle a0 to a1 (degrees, 0 = forward, 90 = up)."""
    cx, cy, cz = center
    rings = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        c, s_ = math.cos(a), math.sin(a)
        rings.append([(half_w, cy + r0 * s_, cz + r0 * c), (half_w, cy + r1 * s_, cz + r1 * c),
                      (-half_w, cy + r1 * s_, cz + r1 * c), (-half_w, cy + r0 * s_, cz + r0 * c)])
    b.add(*S.loft(rings), mat)


def style_dirt(body, bar_b):
    st = Steering(27, 1.08)
    # Long flat seat over a slim tank, side plates and radiator shrouds.
    loft_sections(body, [(-0.1, 0.94, 0.16, 0.06), (0.2, 0.94, 0.24, 0.08), (0.55, 0.95, 0.24, 0.08),
                         (0.78, 1.0, 0.2, 0.07)], 'SeatLeather', n=8)
    loft_sections(body, [(0.5, 0.9, 0.22, 0.12), (0.7, 0.96, 0.28, 0.16), (0.9, 1.02, 0.22, 0.12),
                         (1.02, 1.04, 0.14, 0.08)], 'Paint', n=8)
    for side in (-1, 1):
        body.add(*S.prism_x([(0.72, 0.72), (1.0, 0.8), (1.02, 1.02), (0.84, 1.02), (0.7, 0.92)],
                            side * 0.13, side * 0.16), 'Paint')
        body.add(*S.prism_x([(-0.02, 0.72), (0.34, 0.76), (0.4, 0.9), (-0.05, 0.92)],
                            side * 0.11, side * 0.14), 'PaintAccent')
    # Rear fender sweeping up behind the seat, lamp at its tip.
    body.add(*S.prism_x([(-0.52, 0.98), (-0.1, 0.9), (0.1, 0.9), (0.1, 0.93), (-0.1, 0.95), (-0.52, 1.02)],
                        -0.09, 0.09), 'Paint')
    body.add(*S.box((0, 1.0, -0.525), (0.08, 0.03, 0.02)), 'BrakeLightGlass')
    # Tube frame, single cylinder engine, skid plate.
    for x in (-0.08, 0.08):
        body.add(*S.tube([(x * 0.3, 1.0, 1.02), (x, 0.86, 0.74), (x, 0.55, 0.5), (x, 0.3, 0.56),
                          (x, 0.22, 0.85), (x * 0.5, 0.5, 1.0), (x * 0.3, 0.92, 1.04)], 0.018, n=5), 'Black')
        body.add(*S.tube([(x, 0.86, 0.74), (x, 0.95, 0.05), (x, 0.6, 0.5)], 0.014, n=5), 'Black')
    engine_block(body, (0, 0.42, 0.72), (0.22, 0.28, 0.32), fins=True)
    body.add(*S.box((0, 0.24, 0.74), (0.2, 0.03, 0.42)), 'Metal')
    swingarm(body, 0.5, 0.47, 0.09, 'Metal', 0.028)
    pegs(body, (0.17, 0.4, 0.34), 'Metal')
    tip = exhaust(body, [(0, 0.6, 0.88), (-0.04, 0.66, 1.0), (-0.1, 0.5, 0.98), (-0.13, 0.55, 0.55),
                         (-0.13, 0.72, 0.3)], (-0.13, 0.74, 0.28), (-0.14, 0.86, -0.12), 0.055, 'Metal', 'Black')
    # Long fork, wide braced bar, high fender, number plate with a small lamp.
    fork(bar_b, st, 0.085, lower_r=0.034, upper_r=0.027, fork_mat='Chrome', lower_mat='Metal')
    grips = bar(bar_b, st, [(0.06, 0.12, -0.06), (0.2, 0.16, -0.1), (0.36, 0.18, -0.11)])
    bar_b.add(*S.tube(st.pts([(-0.2, 0.15, -0.1), (0.2, 0.15, -0.1)]), 0.01, n=4), 'Black')
    bar_b.add(*S.tube(st.pts([(-0.04, 0.0, 0.0), (-0.05, 0.12, -0.06)]), 0.015, n=4), 'Black')
    bar_b.add(*S.tube(st.pts([(0.04, 0.0, 0.0), (0.05, 0.12, -0.06)]), 0.015, n=4), 'Black')
    # High front fender under the lower clamp, curving down at its nose.
    gz = st.to_model((0, -0.2, 0.02))
    bar_b.add(*S.prism_x([(gz[2] - 0.2, gz[1] - 0.02), (gz[2] + 0.05, gz[1] - 0.04), (gz[2] + 0.26, gz[1] - 0.1),
                          (gz[2] + 0.3, gz[1] - 0.16), (gz[2] + 0.32, gz[1] - 0.14), (gz[2] + 0.28, gz[1] - 0.06),
                          (gz[2] + 0.05, gz[1] + 0.0), (gz[2] - 0.2, gz[1] + 0.01)], -0.07, 0.07), 'Paint')
    verts, faces = S.box((0, 0, 0), (0.26, 0.24, 0.02))
    bar_b.add(S.transform(verts, lambda v: st.to_model(v + Vector((0, -0.1, 0.1)))), faces, 'PaintAccent')
    head = st.to_model((0, -0.14, 0.115))
    headlight_round(bar_b, head, 0.045, 0.03, 'Black')
    return dict(steer=st, grips=grips, pegs=(0.17, 0.4, 0.34), seat=(0, 0.98, 0.34),
                headlight=(head[0], head[1], head[2] + 0.015), brake=(0, 1.0, -0.54), exhaust=(tip, tip),
                engine=(0, 0.45, 0.72), tyres=(0.1, 0.12), spokes='wire', rim='Metal', knobby=True, disc=True)


def style_cruiser(body, bar_b):
    st = Steering(32, 0.94)
    # Teardrop tank, stepped low seat with a pillion, deep rear fender.
    loft_sections(body, [(0.55, 0.86, 0.22, 0.12), (0.68, 0.9, 0.36, 0.22), (0.88, 0.93, 0.36, 0.24),
                         (1.02, 0.92, 0.26, 0.18), (1.1, 0.9, 0.12, 0.1)], 'Paint', n=12, power=2.2)
    loft_sections(body, [(0.62, 0.9, 0.08, 0.02), (0.95, 0.94, 0.1, 0.03)], 'PaintAccent', n=6)
    loft_sections(body, [(0.02, 0.78, 0.28, 0.1), (0.2, 0.74, 0.36, 0.1), (0.42, 0.72, 0.34, 0.1),
                         (0.58, 0.8, 0.2, 0.08)], 'SeatLeather', n=10, power=2.4)
    loft_sections(body, [(-0.2, 0.8, 0.22, 0.07), (0.0, 0.82, 0.26, 0.08)], 'SeatLeather', n=8)
    fender(body, REAR_AXLE, 0.33, 0.36, 0.12, 5, 150, 'Paint', n=10)
    body.add(*S.box((0, 0.52, -0.35), (0.08, 0.04, 0.05)), 'BrakeLightGlass')
    body.add(*S.box((0, 0.42, -0.36), (0.18, 0.1, 0.01)), 'PaintAccent')
    # Sissy bar.
    body.add(*S.tube([(0.1, 0.6, -0.12), (0.1, 1.05, -0.22), (-0.1, 1.05, -0.22), (-0.1, 0.6, -0.12)], 0.012, n=5,
                     caps=True), 'Chrome')
    # Low frame, V-twin with finned chrome cylinders, shotgun pipes on the right.
    for x in (-0.07, 0.07):
        body.add(*S.tube([(0, 0.9, 1.1), (x, 0.82, 0.6), (x, 0.5, 0.35), (x, 0.2, 0.45), (x, 0.2, 1.0),
                          (0, 0.62, 1.15)], 0.02, n=5), 'Black')
    body.add(*S.box((0, 0.36, 0.72), (0.26, 0.22, 0.44)), 'Metal')
    for ang in (-28, 28):
        a = math.radians(ang)
        base = Vector((0, 0.46, 0.72 + 0.06 * math.copysign(1, ang)))
        d = Vector((0, math.cos(a), math.sin(a)))
        for i in range(5):
            p = base + d * (0.05 + i * 0.05)
            body.add(*S.cylinder(tuple(p), tuple(p + d * 0.03), 0.085 - i * 0.005, n=10), 'Chrome')
    for side in (-1, 1):
        body.add(*S.cylinder((side * 0.13, 0.34, 0.62), (side * 0.16, 0.34, 0.62), 0.09, n=12), 'Chrome')
    tip1 = exhaust(body, [(-0.02, 0.62, 0.95), (-0.15, 0.5, 0.95), (-0.17, 0.3, 0.7), (-0.17, 0.28, 0.3)],
                   (-0.17, 0.28, 0.3), (-0.18, 0.3, -0.38), 0.04, 'Chrome', 'Chrome', pipe_r=0.03)
    tip2 = exhaust(body, [(-0.02, 0.52, 0.5), (-0.16, 0.44, 0.5), (-0.19, 0.4, 0.3)],
                   (-0.19, 0.4, 0.3), (-0.2, 0.43, -0.36), 0.04, 'Chrome', 'Chrome', pipe_r=0.03)
    swingarm(body, 0.38, 0.36, 0.1, 'Black', 0.03)
    # Forward floorboards.
    for side in (-1, 1):
        body.add(*S.box((side * 0.24, 0.3, 0.86), (0.11, 0.02, 0.24)), 'Rubber')
        body.add(*S.tube([(side * 0.1, 0.3, 0.86), (side * 0.19, 0.3, 0.86)], 0.012, n=4), 'Chrome')
    # Raked chrome fork, wide pull-back bars on risers, big round lamp, skirted fender.
    fork(bar_b, st, 0.1, lower_r=0.036, upper_r=0.03, fork_mat='Chrome', lower_mat='Chrome')
    grips = bar(bar_b, st, [(0.05, 0.14, -0.02), (0.22, 0.18, -0.14), (0.38, 0.2, -0.3), (0.44, 0.19, -0.36)],
                mat='Chrome')
    for x in (-0.05, 0.05):
        bar_b.add(*S.tube(st.pts([(x, 0.0, 0.0), (x, 0.14, -0.02)]), 0.015, n=5), 'Chrome')
    head = st.to_model((0, -0.16, 0.16))
    headlight_round(bar_b, head, 0.09, 0.12)
    for x in (-0.14, 0.14):
        headlight_round(bar_b, st.to_model((x, -0.24, 0.12)), 0.035, 0.05)
    fender(bar_b, FRONT_AXLE, 0.335, 0.36, 0.09, 20, 150, 'Paint', n=10)
    return dict(steer=st, grips=grips, pegs=(0.24, 0.33, 0.86), seat=(0, 0.77, 0.3),
                headlight=(head[0], head[1], head[2] + 0.013), brake=(0, 0.52, -0.38),
                exhaust=(tip2, tip1), engine=(0, 0.45, 0.72), tyres=(0.13, 0.19), spokes='wire',
                rim='Chrome', knobby=False, disc=True)


def style_street(body, bar_b):
    st = Steering(25, 0.98)
    # Angular tank, short up-swept tail, single seat.
    loft_sections(body, [(0.5, 0.86, 0.24, 0.1), (0.6, 0.92, 0.4, 0.22), (0.82, 0.96, 0.44, 0.24),
                         (0.98, 0.94, 0.36, 0.2), (1.08, 0.9, 0.2, 0.12)], 'Paint', n=8, power=1.8)
    loft_sections(body, [(0.56, 0.96, 0.1, 0.04), (1.0, 1.0, 0.1, 0.04)], 'PaintAccent', n=6)
    loft_sections(body, [(0.1, 0.84, 0.22, 0.07), (0.3, 0.84, 0.28, 0.08), (0.52, 0.84, 0.26, 0.07)],
                  'SeatLeather', n=8)
    loft_sections(body, [(-0.3, 1.0, 0.08, 0.04), (-0.2, 0.96, 0.16, 0.08), (0.0, 0.88, 0.24, 0.12),
                         (0.14, 0.8, 0.26, 0.1)], 'Paint', n=8, power=1.8, back_mat='BrakeLightGlass')
    body.add(*S.prism_x([(-0.2, 0.9), (-0.3, 0.72), (-0.34, 0.62), (-0.3, 0.62), (-0.16, 0.86)], -0.03, 0.03),
             'Black')
    body.add(*S.box((0, 0.66, -0.335), (0.18, 0.1, 0.008)), 'PaintAccent')
    # Trellis frame over an exposed four, its headers swept into a stubby can.
    for x in (-0.12, 0.12):
        body.add(*S.tube([(x * 0.4, 0.96, 1.12), (x, 0.86, 0.82), (x, 0.5, 0.52)], 0.02, n=5), 'PaintAccent')
        body.add(*S.tube([(x * 0.4, 0.86, 1.1), (x, 0.6, 0.9), (x, 0.5, 0.52)], 0.018, n=5), 'PaintAccent')
        body.add(*S.tube([(x, 0.86, 0.82), (x, 0.6, 0.7)], 0.016, n=5), 'PaintAccent')
        body.add(*S.tube([(x, 0.86, 0.6), (x * 0.9, 0.86, -0.05)], 0.016, n=5), 'PaintAccent')
    engine_block(body, (0, 0.4, 0.78), (0.36, 0.26, 0.36))
    body.add(*S.box((0, 0.6, 0.86), (0.34, 0.16, 0.2)), 'Black')
    for i in range(4):
        x = -0.12 + i * 0.08
        body.add(*S.tube([(x, 0.6, 0.98), (x, 0.5, 1.08), (x * 0.6, 0.26, 1.0), (x * 0.3, 0.2, 0.75)], 0.016, n=5),
                 'Chrome')
    tip = exhaust(body, [(0, 0.2, 0.75), (-0.1, 0.2, 0.5), (-0.16, 0.28, 0.42)], (-0.16, 0.28, 0.42),
                  (-0.19, 0.36, 0.16), 0.07, 'Chrome', 'Black', pipe_r=0.035)
    swingarm(body, 0.52, 0.47, 0.1, 'Metal')
    pegs(body, (0.17, 0.4, 0.3))
    rear_hugger(body)
    # Fork, flat bar on risers, round headlight with a small fly screen.
    fork(bar_b, st, 0.085, fork_mat='Chrome', lower_mat='Black')
    grips = bar(bar_b, st, [(0.05, 0.1, -0.06), (0.2, 0.11, -0.1), (0.36, 0.12, -0.12)])
    for x in (-0.05, 0.05):
        bar_b.add(*S.tube(st.pts([(x, 0.0, 0.0), (x, 0.1, -0.06)]), 0.014, n=5), 'Black')
    head = st.to_model((0, -0.1, 0.16))
    headlight_round(bar_b, head, 0.085, 0.1, 'Black')
    bar_b.add(*S.prism_x([(head[2] - 0.04, head[1] + 0.08), (head[2] - 0.1, head[1] + 0.2),
                          (head[2] - 0.12, head[1] + 0.19), (head[2] - 0.07, head[1] + 0.07)], -0.09, 0.09), 'Paint')
    mirrors(bar_b, st, (0.2, 0.11, -0.1), (0.04, 0.14, -0.02))
    mudguard_front(bar_b, st, a0=45, a1=140, mat='PaintAccent')
    return dict(steer=st, grips=grips, pegs=(0.17, 0.4, 0.3), seat=(0, 0.88, 0.32),
                headlight=(head[0], head[1], head[2] + 0.013), brake=(0, 1.0, -0.31), exhaust=(tip, tip),
                engine=(0, 0.45, 0.78), tyres=(0.14, 0.18), spokes='cast', rim='PaintAccent', knobby=False,
                disc='twin')


def style_police(body, bar_b):
    st = Steering(27, 1.0)
    # Tourer: tank, two-up seat, panniers with a stripe, rack and the light bar mast.
    loft_sections(body, [(0.55, 0.88, 0.3, 0.14), (0.7, 0.94, 0.44, 0.24), (0.9, 0.97, 0.46, 0.26),
                         (1.06, 0.95, 0.34, 0.2)], 'Paint', n=10, power=2.2)
    loft_sections(body, [(-0.25, 0.9, 0.24, 0.08), (0.0, 0.92, 0.3, 0.1), (0.2, 0.86, 0.34, 0.1),
                         (0.56, 0.86, 0.3, 0.09)], 'SeatLeather', n=10)
    loft_sections(body, [(-0.42, 0.84, 0.18, 0.1), (-0.3, 0.84, 0.26, 0.14), (0.05, 0.8, 0.3, 0.16),
                         (0.3, 0.74, 0.3, 0.14)], 'Paint', n=8, back_mat='BrakeLightGlass')
    for side in (-1, 1):
        body.add(*S.prism_x([(-0.38, 0.42), (0.12, 0.42), (0.14, 0.8), (-0.36, 0.82)],
                            side * 0.16, side * 0.33), 'Paint')
        body.add(*S.prism_x([(-0.38, 0.6), (0.13, 0.6), (0.13, 0.66), (-0.37, 0.66)],
                            side * 0.331, side * 0.336), 'PaintAccent')
    body.add(*S.tube([(0.12, 0.9, -0.3), (0.12, 1.24, -0.36)], 0.015, n=5), 'Black')
    body.add(*S.tube([(-0.12, 0.9, -0.3), (-0.12, 1.24, -0.36)], 0.015, n=5), 'Black')
    body.add(*S.box((0, 1.27, -0.36), (0.44, 0.05, 0.06)), 'Black')
    body.add(*S.box((0.12, 1.32, -0.36), (0.18, 0.07, 0.07)), 'LightBarRed')
    body.add(*S.box((-0.12, 1.32, -0.36), (0.18, 0.07, 0.07)), 'LightBarBlue')
    # Frame, flat-twin engine with its cylinders out to the sides, crash bars, one pipe each side.
    for x in (-0.1, 0.1):
        spar(body, (x * 0.5, 0.98, 1.12), (x, 0.88, 0.75), 0.035, 'Black')
        spar(body, (x, 0.88, 0.75), (x, 0.5, 0.5), 0.035, 'Black')
    body.add(*S.box((0, 0.42, 0.72), (0.26, 0.3, 0.4)), 'Metal')
    for side in (-1, 1):
        body.add(*S.cylinder((side * 0.12, 0.44, 0.86), (side * 0.3, 0.46, 0.88), 0.08, 0.07, n=10), 'Metal')
        body.add(*S.box((side * 0.31, 0.46, 0.88), (0.04, 0.16, 0.14)), 'Black')
        body.add(*S.tube([(side * 0.08, 0.86, 1.05), (side * 0.36, 0.62, 1.02), (side * 0.36, 0.3, 0.95),
                          (side * 0.12, 0.22, 0.9)], 0.016, n=5), 'Chrome')
    tips = []
    for side in (-1, 1):
        tips.append(exhaust(body, [(side * 0.28, 0.38, 0.9), (side * 0.2, 0.25, 0.7), (side * 0.2, 0.3, 0.3)],
                            (side * 0.2, 0.3, 0.3), (side * 0.22, 0.36, -0.2), 0.055, 'Chrome', 'Chrome'))
    swingarm(body, 0.52, 0.45, 0.1, 'Black')
    pegs(body, (0.17, 0.42, 0.36))
    fender(body, REAR_AXLE, 0.335, 0.36, 0.1, 40, 140, 'Paint', n=6)
    # Fork-mounted touring fairing with a tall screen, lamps set in it.
    fork(bar_b, st, 0.09, fork_mat='Chrome', lower_mat='Black')
    grips = bar(bar_b, st, [(0.05, 0.1, -0.08), (0.22, 0.12, -0.16), (0.36, 0.12, -0.2)])
    loft_sections(bar_b, [(1.1, 0.98, 0.62, 0.36), (1.28, 0.96, 0.56, 0.34), (1.42, 0.9, 0.36, 0.22),
                          (1.48, 0.88, 0.22, 0.12)], 'Paint', n=10, power=2.2, front_mat='HeadlightGlass')
    loft_sections(bar_b, [(1.16, 1.0, 0.5, 0.06), (1.3, 0.97, 0.4, 0.05)], 'PaintAccent', n=8)
    screen = [(1.27, 1.12, 0.23), (1.08, 1.42, 0.17)]
    rings = [[(w, y, z), (-w, y, z), (-w, y + 0.01, z - 0.018), (w, y + 0.01, z - 0.018)] for (z, y, w) in screen]
    bar_b.add(*S.loft(rings), 'Glass')
    for x, m in ((0.2, 'LightBarRed'), (-0.2, 'LightBarBlue')):
        bar_b.add(*S.box((x, 0.98, 1.28), (0.08, 0.05, 0.06)), m)
    mudguard_front(bar_b, st, a0=40, a1=145)
    return dict(steer=st, grips=grips, pegs=(0.17, 0.42, 0.36), seat=(0, 0.9, 0.36),
                headlight=(0, 0.88, 1.49), brake=(0, 0.84, -0.43), exhaust=(tips[1], tips[0]),
                engine=(0, 0.45, 0.72), tyres=(0.14, 0.18), spokes='cast', rim='Metal', knobby=False,
                disc='twin')


STYLES = {'sport': style_sport, 'dirt': style_dirt, 'cruiser': style_cruiser, 'street': style_street,
          'police': style_police}


# ---------------------------------------------------------------- assembly

def build(style, path):
    C.reset_scene()
    palette(style)
    body_b, bar_b = C.MeshBuilder(), C.MeshBuilder()
    layout = STYLES[style](body_b, bar_b)
    st = layout['steer']
    front_b, back_b = C.MeshBuilder(), C.MeshBuilder()
    front_w, back_w = layout['tyres']
    wheel(front_b, FRONT_AXLE, front_w, layout['knobby'], layout['spokes'], layout['rim'], layout['disc'])
    wheel(back_b, REAR_AXLE, back_w, layout['knobby'], layout['spokes'], layout['rim'], True)
    drive_chain(body_b, back_b, back_w)
    dash(bar_b, st)

    body = C.make_object('Body', body_b)
    handlebar = C.make_object('Handlebar', bar_b, body, tuple(st.pivot), st.q)
    axle_front = C.make_object('AxleFront', None, handlebar, FRONT_AXLE)
    C.make_object('WheelFront', front_b, axle_front, FRONT_AXLE)
    C.make_object('RightHand', None, handlebar, layout['grips'][0])
    C.make_object('LeftHand', None, handlebar, layout['grips'][1])
    C.make_object('HeadlightPoint', None, handlebar, layout['headlight'])
    axle_back = C.make_object('AxleBack', None, body, REAR_AXLE)
    C.make_object('WheelBack', back_b, axle_back, REAR_AXLE)
    px, py, pz = layout['pegs']
    C.make_object('RightFoot', None, body, (-px, py, pz))
    C.make_object('LeftFoot', None, body, (px, py, pz))
    C.make_object('Seat', None, body, layout['seat'])
    C.make_object('BrakeLightPoint', None, body, layout['brake'], C.rot_y(180))
    for name, tip in zip(('ExhaustLeft', 'ExhaustRight'), layout['exhaust']):
        C.make_object(name, None, body, tip, C.rot_y(180))
    C.make_object('EngineSound', None, body, layout['engine'])
    # Where the rider's rays start: chest height above the seat.
    sx, sy, sz = layout['seat']
    C.make_object('EventPoint', None, body, (sx, sy + 0.62, sz + 0.15))
    tris = sum(bld.triangles() for bld in (body_b, bar_b, front_b, back_b))
    C.export_glb(path)
    return tris
