#!/usr/bin/env python3
"""Writes the two ride scenes, assets/scenes/Freemode.json and assets/scenes/Stuntmode.json: the HUD, the
ride set-up and eight levels each, laid out along +X (the spawn heading). What the rider sees of the road,
the ramps and the half-pipes is the track kit (assets/models/kit_*.glb); what the bike rides on are plain
boxes under them, which ride smoother than the kit's meshes would.

Run from the repository root: python3 tools/levels/build_ride_scenes.py
Levels are described below as lists of track pieces; edit them here, not in the JSON.
"""
import json
import math
import os

BOX, CYLINDER, SPHERE, CAPSULE, WEDGE, PLANE = range(6)
ROAD_T = 1.0  # thickness of road boxes (m)
KIT_ROAD_LENGTH = 10.0  # m, one kit road piece
KIT_RAMP = (4.0, 1.5, 6.0)
KIT_HALFPIPE_LENGTH = 16.0  # m  # m, the kit ramp's width, rise and run
SLOW_JUMP_RISE = 2.0  # m; jumps from this high get a slow-motion camera zone


def r(v):
    return round(v, 4)


def mesh(shape, size, color, texture=None, tiling=None, emissive=None, shadows=True, smooth=None):
    m = {"color": [*color, 1] if len(color) == 3 else color}
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = tiling
    if emissive:
        m["emissive"] = emissive
    if smooth is not None:
        m["smoothness"] = smooth
    c = {"type": "MeshRenderer", "shape": shape, "size": [r(s) for s in size], "material": m}
    if not shadows:
        c["castShadows"] = False
    return c


def model(name, shadows=False, draw=None):
    """A piece of the track kit (assets/models/kit_*.glb); draw: the distance (m) past which it is left out."""
    m = {"type": "Model", "model": f"models/kit_{name}.glb", "castShadows": shadows}
    if draw:
        m["drawDistance"] = r(draw)
    return m


# Trackside decor is left out where it has faded into the fog (under 15% of its colour left) or shrunk to a few
# pixels (about 8 px tall on a 720 px screen at the ride camera's 60 degrees), whichever comes first: every
# model drawn costs its vertices on the renderer's main thread, however small it is.
DECOR_FADE = 1.38  # sqrt(-ln 0.15): the fog's exponent where 15% of the colour is left
DECOR_PIXELS_PER_METRE = 80.0  # distance (m) per metre of height at which a thing is 8 px tall


# What stands beside the track is solid on its own layer: the bike and a thrown rider stop against it, and the
# chase camera (its line-of-sight mask) stays on this side of it instead of riding through a wall.
SCENERY = "Scenery"


def layer_number(name):
    """The layer the game's settings (assets/settings/layers.json) give this name."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "settings", "layers.json")
    with open(path) as f:
        return next(int(number) for number, named in json.load(f).items() if named == name)


def box_collider(size, center=None):
    c = {"type": "BoxCollider", "size": [r(s) for s in size]}
    if center:
        c["center"] = [r(x) for x in center]
    return c


def decor_distance(level, height):
    return min(DECOR_FADE / level.theme.get("fog", 0.006), DECOR_PIXELS_PER_METRE * height)


def obj(name, pos, comps=None, rot=None, tag=None, layer=None, children=None, active=None, scale=None):
    o = {"name": name, "position": [r(p) for p in pos]}
    if rot:
        o["rotation"] = [r(x) for x in rot]
    if scale:
        o["scale"] = [r(x) for x in scale]
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


class Level:
    """Lays track pieces along +X; x and y are where the next piece starts (top of the road)."""

    def __init__(self, name, theme, coin, bonus, width=8.0):
        self.name, self.theme, self.coin, self.bonus, self.width = name, theme, coin, bonus, width
        self.x, self.y = -10.0, 0.0
        self.items = []
        self.n = 0
        self.spawn = None
        self.route = []  # (x, target speed) for the development driver
        self.piece_edges = []  # x (m) where one kit road piece meets the next

    def id(self, base):
        self.n += 1
        return f"{base} {self.n}"

    def road_color(self):
        return self.theme["road"]

    def straight(self, length, visible=True):
        """A flat stretch; the kit's road (or, on dirt, its dirt ground) is laid in pieces of about 10 m."""
        kids = self.road_pieces(length) if visible else []
        self.items.append(obj(self.id("Road"), (self.x + length / 2, self.y - ROAD_T / 2, 0), [
            {"type": "BoxCollider", "size": [r(length), ROAD_T, self.width]}],
            tag=self.theme["surface"], layer="Track", children=kids))
        self.x += length

    def road_pieces(self, length):
        # Children of the road box, whose centre sits half a box below the top.
        count = max(1, math.ceil(length / KIT_ROAD_LENGTH - 0.2))
        piece = length / count
        self.piece_edges += [self.x + i * piece for i in range(count + 1)]
        kids = []
        for i in range(count):
            start = -length / 2 + i * piece
            if self.theme["surface"] == "dirt":
                # The dirt ground tile is a plane about its centre; a hair above the box top, which is not drawn.
                kids.append(obj(f"Dirt {i}", (start + piece / 2, ROAD_T / 2 + 0.01, 0), [model("ground_dirt")],
                                scale=(piece / 20, 1, self.width / 20)))
            else:
                # The road piece runs along its +Z from the middle of its start edge; turned to run along +X.
                kids.append(obj(f"Piece {i}", (start, ROAD_T / 2, 0), [model("road_straight")], rot=(0, 90, 0),
                                scale=(self.width / 8, 1, piece / KIT_ROAD_LENGTH)))
        return kids

    def ramp(self, length, degrees, color=None):
        """A straight slope; positive degrees climb. Its top runs from (x, y) to the far end."""
        a = math.radians(degrees)
        dx, dy = length * math.cos(a), length * math.sin(a)
        mx, my = self.x + dx / 2, self.y + dy / 2
        cx, cy = mx + math.sin(a) * ROAD_T / 2, my - math.cos(a) * ROAD_T / 2
        self.items.append(obj(self.id("Ramp"), (cx, cy, 0), [
            {"type": "BoxCollider", "size": [r(length), ROAD_T, self.width]}],
            rot=(0, 0, degrees), tag=self.theme["surface"], layer="Track"))
        # The kit's wedge, stretched to the slope: it stands on the low end and rises towards the high one.
        w, h, run = KIT_RAMP
        low_x, low_y = (self.x, self.y) if dy >= 0 else (self.x + dx, self.y + dy)
        self.items.append(obj(self.id("Ramp Look"), (low_x, low_y, 0), [model("ramp", shadows=True)],
                              rot=(0, 90 if dy >= 0 else -90, 0), scale=(self.width / w, abs(dy) / h, dx / run)))
        self.x += dx
        self.y += dy

    def pillar_under(self, x0, x1, color):
        """A block filling the space below a raised piece down to the ground."""
        h = self.y - self.theme.get("ground_y", 0.0)
        if h <= 0.2:
            return
        size = [r(x1 - x0), r(h - ROAD_T), self.width - 0.4]
        self.items.append(obj(self.id("Block"), ((x0 + x1) / 2, self.y - ROAD_T - (h - ROAD_T) / 2, 0),
                              [{"type": "BoxCollider", "size": size}, mesh(BOX, size, color, shadows=False)], layer="Track"))

    def table(self, length, rise, degrees=9.0):
        """Up a slope, along a flat top, and down again."""
        up = rise / math.sin(math.radians(degrees))
        self.ramp(up, degrees)
        x0 = self.x
        self.straight(length)
        self.pillar_under(x0, self.x, self.theme["block"])
        self.ramp(up, -degrees)

    def jump(self, rise, gap, drop=None, degrees=14.0, pit=True, landing=6.0):
        """A kicker up to rise, a gap with a dead zone in it, and a landing slope that starts drop lower."""
        drop = rise * 0.45 if drop is None else drop
        kick = rise / math.sin(math.radians(degrees))
        self.ramp(kick, degrees)
        x0 = self.x
        self.pillar_under(x0 - 2.0, x0, self.theme["block"])
        gx = self.x
        if rise >= SLOW_JUMP_RISE:
            self.slow_zone(gx, self.y, gap)
        self.x += gap
        self.y -= drop
        if pit:
            # The pit fills the gap from the ground up to below the landing's lip, so a short jump ends there.
            gy = self.theme.get("ground_y", 0.0)
            depth = max(0.4, self.y - 0.4 - gy)
            self.dead_zone(gx + gap / 2, gy + depth / 2, gap, depth, visible=self.theme.get("pit"))
        self.ramp(self.y / math.sin(math.radians(landing)), -landing)

    def slow_zone(self, lip_x, lip_y, gap, time_follow=0.9, time_slow=0.3, time_change=0.4):
        """A slow-motion camera zone at a jump's lip: the camera flies out to the side of the gap and watches
        the flight. The times are game seconds, so the flight lasts time_follow / time_slow real seconds."""
        name = self.id("SlowZone")
        self.items.append(obj(name, (lip_x - 0.5, lip_y + 2.0, 0), [
            {"type": "BoxCollider", "isTrigger": True, "size": [3.0, 5.0, self.width]},
            {"type": "ChangeCamera", "CameraPosition": f"Levels/{self.name}/{name}/CameraPosition",
             "timeFollow": time_follow, "timeSlow": time_slow, "timeChange": time_change}],
            children=[obj("CameraPosition", (gap / 2 + 0.5, 2.5, self.width / 2 + 7.0))]))

    def halfpipe(self, pieces=2, coins=True):
        """The kit's half-pipe laid along the track: a 4 m floor between walls of radius 3.5 m. The bike rides
        a box floor and, on each wall, six slabs along chords of its curve."""
        length = KIT_HALFPIPE_LENGTH * pieces
        x0 = self.x
        name = self.id("HalfPipe")
        kids = [obj(f"Piece {i}", (-length / 2 + i * KIT_HALFPIPE_LENGTH, 0, 0), [model("halfpipe", shadows=True)],
                    rot=(0, 90, 0)) for i in range(pieces)]
        steps = 6
        for side in (-1, 1):
            for k in range(steps):
                a0, a1 = math.radians(90 * k / steps), math.radians(90 * (k + 1) / steps)
                z0, y0 = 2.0 + 3.5 * math.sin(a0), 3.5 * (1 - math.cos(a0))
                z1, y1 = 2.0 + 3.5 * math.sin(a1), 3.5 * (1 - math.cos(a1))
                chord = math.hypot(z1 - z0, y1 - y0)
                slope = math.atan2(y1 - y0, z1 - z0)
                t = 0.4
                # Below the chord by half the slab, so the slab's top face is the chord.
                cz = (z0 + z1) / 2 - (-math.sin(slope)) * t / 2
                cy = (y0 + y1) / 2 - math.cos(slope) * t / 2
                kids.append(obj(f"Wall {'L' if side < 0 else 'R'} {k}", (0, cy, side * cz), [
                    {"type": "BoxCollider", "size": [r(length), t, r(chord)]}],
                    rot=(-side * math.degrees(slope), 0, 0), tag="street", layer="Track"))
        self.items.append(obj(name, (x0 + length / 2, self.y, 0), children=kids))
        self.straight(length, visible=False)  # the floor
        if coins:
            # A row up each wall, for a rider who weaves from side to side.
            for side, at in ((1, x0 + 6), (-1, x0 + length / 2 + 4)):
                self.coins(3, 3.0, z=side * 4.2, height=1.6, at=at)

    def bumps(self, count, spacing=6.0, diameter=4.0, sunk=1.88):
        for i in range(count):
            x = self.x + spacing * (i + 0.5)
            self.items.append(obj(self.id("Bump"), (x, self.y - sunk, 0), [
                {"type": "MeshCollider", "shape": CYLINDER, "size": [diameter, self.width, diameter]},
                mesh(CYLINDER, (diameter, self.width, diameter), self.theme["bump"])],
                rot=(90, 0, 0), tag="dirt", layer="Track"))
        self.straight(spacing * count)

    def dead_zone(self, x, y, length, height, width=None, visible=None):
        comps = [{"type": "BoxCollider", "isTrigger": True, "size": [r(length), r(height), r(width or self.width + 6)]},
                 {"type": "DeadZone"}]
        if visible:
            comps.append(mesh(BOX, (length, height, width or self.width + 6), visible, shadows=False))
        self.items.append(obj(self.id("DeadZone"), (x, y, 0), comps, tag="DeadZone"))

    def coins(self, count, spacing=3.0, z=0.0, height=1.0, at=None):
        x0 = self.x if at is None else at
        for i in range(count):
            # The kit's coin, 0.8 m across, face on to the rider and spinning about the upright; the trigger
            # stays square to the road, so where a bike touches it does not turn with the look.
            look = obj("Look", (0, 0, 0), [model("coin", shadows=True, draw=decor_distance(self, 0.8)),
                                           {"type": "Spinner", "degreesPerSecond": [0, 180, 0]}],
                       rot=(0, 90 + i * 25, 0), scale=(1.33, 1.33, 1.33))
            self.items.append(obj(self.id("Coin"), (x0 + i * spacing, self.y + height, z), [
                {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 1.0, 1.0]}], tag="Coin", children=[look]))

    def bottles(self, count, spacing=2.0, z=2.2):
        for i in range(count):
            self.items.append(obj(self.id("Bottle"), (self.x + i * spacing, self.y + 0.35, z + (i % 2) * 0.6), [
                {"type": "Rigidbody", "mass": 0.4, "useGravity": False},
                {"type": "BoxCollider", "isTrigger": True, "size": [0.3, 0.7, 0.3]},
                mesh(CYLINDER, (0.25, 0.7, 0.25), (0.2, 0.6, 0.3, 0.85), smooth=0.9)], tag="Bottle"))

    def checkpoint(self):
        self.items.append(obj(self.id("CheckPoint"), (self.x, self.y + 2.0, 0), [
            {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 4.0, self.width]}], tag="CheckPoint",
            children=[obj("Arch", (0, -2.0, 0), [model("checkpoint")], rot=(0, 90, 0))]))

    def arch(self, color, y0, name="Arch", checker=False):
        w = self.width / 2 + 0.4
        parts = [obj("Post L", (0, y0 + 0.5, -w), [mesh(BOX, (0.4, 5.0, 0.4), color)]),
                 obj("Post R", (0, y0 + 0.5, w), [mesh(BOX, (0.4, 5.0, 0.4), color)]),
                 obj("Banner", (0, y0 + 2.7, 0), [mesh(BOX, (0.3, 0.9, 2 * w + 0.4), (1, 1, 1) if checker else color,
                                                      "checker" if checker else None, [1, 1] if checker else None)])]
        return obj(name, (0, -2.0, 0), children=parts)

    def finish(self, camera_offset=(14, 4, 10), time_change=2.0):
        fx = self.x + 3
        self.items.append(obj("Finish", (fx, self.y + 2.0, 0), [
            {"type": "BoxCollider", "isTrigger": True, "size": [2.0, 4.0, self.width]},
            {"type": "FinishZone", "CameraPosition": f"Levels/{self.name}/Finish/CameraPosition", "timeChange": time_change,
             "AudioWin": f"Levels/{self.name}/Finish/Jingle"}],
            tag="Finishgame", children=[
                obj("Gate", (0, -2.0, 0), [model("finish")], rot=(0, 90, 0)),
                obj("CameraPosition", camera_offset),
                obj("Jingle", (0, 0, 0), [{"type": "AudioSource", "playOnAwake": False, "clip": "win"}])]))
        self.straight(120)  # room to roll out after the line, then a barrier
        self.items.append(obj("End Barrier", (self.x + 1, self.y + 1.5, 0), [
            {"type": "BoxCollider", "size": [2, 3, self.width + 4]},
            mesh(BOX, (2, 3, self.width + 4), (0.9, 0.9, 0.9), "stripes", [1, 1])], layer="Track"))

    def scenery(self, item):
        self.items.append(item)


def side_rows(level, maker, x0, x1, step, z, jitter=0.0, both=True, seed=1):
    out = []
    i = 0
    x = x0
    while x < x1:
        for side in ((-1, 1) if both else (1,)):
            j = ((i * 7919 + seed * 104729) % 97) / 97.0
            out.append(maker(level, x + j * jitter, side * (z + j * 3.0), i, j))
            i += 1
        x += step
    return out


def building(level, x, z, i, j):
    h = 8 + j * 22
    w = 8 + (i % 3) * 3
    tones = level.theme["buildings"]
    c = tones[i % len(tones)]
    win = [min(1.0, c[0] * 0.6 + 0.4), min(1.0, c[1] * 0.6 + 0.4), min(1.0, c[2] * 0.5 + 0.5)]
    # The windows come before the walls: drawn first, they hide the wall behind them from the renderer's depth
    # test, which then skips shading it (within one batch things are drawn in the scene's order).
    children = []
    if level.theme.get("night"):
        children.append(obj("Windows", (0, 0, -math.copysign(w / 2 + 0.05, z)),
                            [mesh(BOX, (w * 0.8, h * 0.8, 0.1), (0.9, 0.8, 0.5), emissive=[0.6, 0.5, 0.25], shadows=False)]))
    else:
        children.append(obj("Windows", (0, 0, -math.copysign(w / 2 + 0.05, z)),
                            [mesh(BOX, (w * 0.8, h * 0.7, 0.1), win, "stripes", [0.5, 0.5], shadows=False)]))
    children.append(obj("Walls", (0, 0, 0), [mesh(BOX, (w, h, w), c, shadows=False), box_collider((w, h, w))],
                        layer=SCENERY))
    return obj(level.id("Building"), (x, level.theme.get("ground_y", 0) + h / 2, z), children=children)


def tree(level, x, z, i, j):
    h = 4 + j * 4
    gy = level.theme.get("ground_y", 0)
    kind = "tree_pine" if (i + level.n) % 3 else "tree_round"
    k = h / 6.5
    # The trunk, a little thicker than drawn: the lowest branches are what a bike would meet first.
    trunk = {"type": "CapsuleCollider", "radius": 0.35, "height": 6.0, "center": [0, 3.0, 0]}
    return obj(level.id("Tree"), (x, gy, z), [model(kind, draw=decor_distance(level, h)), trunk],
               rot=(0, i * 53 % 360, 0), scale=(k, k, k), layer=SCENERY)


def rock(level, x, z, i, j):
    s = 1.5 + j * 4
    gy = level.theme.get("ground_y", 0)
    k = s / 1.6
    # A box inside the kit rock's facets (1.9 by 1.1 by 1.5 m unscaled): where a facet juts out past it the bike
    # brushes the rock rather than stopping short of it in the air.
    return obj(level.id("Rock"), (x, gy, z), [model("rock", draw=decor_distance(level, 1.1 * k * 0.8)),
                                              box_collider((1.5, 0.9, 1.2), (0.05, 0.45, 0.02))],
               rot=(0, i * 37 % 360, 0), scale=(k, k * 0.8, k), layer=SCENERY)


def container(level, x, z, i, j):
    cols = [(0.75, 0.2, 0.15), (0.15, 0.35, 0.65), (0.2, 0.55, 0.3), (0.85, 0.6, 0.15)]
    stack = 1 + (i % 3)
    gy = level.theme.get("ground_y", 0)
    return obj(level.id("Containers"), (x, gy, z), children=[
        obj(f"Box {k}", (0, 1.3 + k * 2.6, 0), [mesh(BOX, (6, 2.6, 2.5), cols[(i + k) % 4], "stripes", [1, 0.5], shadows=False),
                                              box_collider((6, 2.6, 2.5))], layer=SCENERY)
        for k in range(stack)])


# Metres between night lamps. A pool light costs the renderer most while the camera is over the road piece it
# reaches (the lit shader over the whole piece, filling much of the screen), so that part of the ride is kept
# short: at 44 m a quarter less of the ride than at 32 m.
NIGHT_LAMP_STEP = 44.0


def lamp(level, x, z, i, j):
    gy = level.y if abs(z) < 8 else level.theme.get("ground_y", 0)
    # A flat lantern box, as on a modern street lamp: a sphere here cost thirty times the triangles on every lamp.
    head = [mesh(BOX, (0.7, 0.18, 0.4), (1, 0.95, 0.7), emissive=[1.0, 0.9, 0.6], shadows=False)]
    kids = [obj("Pole", (0, 3, 0), [mesh(CYLINDER, (0.2, 6, 0.2), (0.25, 0.25, 0.28), shadows=False),
                                    box_collider((0.2, 6, 0.2))], layer=SCENERY),
            obj("Head", (0, 6.1, -math.copysign(0.6, z)), head)]
    if level.theme.get("night"):
        # The light that pools on the road sits lower than the head and just inside the kerb: a short range
        # then lights the road brightly under the lamp and little else, and the renderer pays per lit pixel
        # of every piece the range reaches. 2.6 m up with 6 m of range gives a pool about 3 m across the
        # road, as bright in the middle as a higher light with more range.
        inward = abs(z) - (level.width / 2 - 0.5)
        kids.append(obj("Pool", (0, 2.6, -math.copysign(inward, z)), [
            {"type": "Light", "lightType": 1, "color": level.theme.get("lampcolor", [1.0, 0.85, 0.6]),
             "intensity": 3.6, "range": 6.0}]))
    return obj(level.id("Lamp"), (x, gy, z), children=kids)


def lamp_row(level, step, seed=1):
    """Street lamps down the road, one side then the other, leaving darker road between the pools. The first
    stands half a step past the spawn, so the ride starts in the dark with a pool ahead."""
    out = []
    x, i = step / 2, 0
    while x < level.x:
        j = ((i * 7919 + seed * 104729) % 97) / 97.0
        # A lamp where two road pieces meet lights those two; one over a piece's middle would reach the
        # pieces on either side as well.
        edge = min(level.piece_edges, key=lambda e: abs(e - x), default=x)
        at = edge if abs(edge - x) <= step / 5 else x
        out.append(lamp(level, at, (1 if i % 2 == 0 else -1) * (5.5 + j * 1.5), i, j))
        x += step
        i += 1
    return out


def cone(level, x, z, i, j):
    return obj(level.id("Cone"), (x, level.y, z), [model("cone")])


def fence(level, x, z, i, j):
    return obj(level.id("Fence"), (x, level.theme.get("ground_y", 0) + 0.6, z),
               [mesh(BOX, (5.5, 1.2, 0.15), (0.8, 0.8, 0.82), "stripes", [1, 1], shadows=False), box_collider((5.5, 1.2, 0.15))],
               layer=SCENERY)


def level_object(level, index, mode_name):
    theme = level.theme
    settings = {"type": "RenderSettings", "skyColor": theme["sky"], "horizonColor": theme["horizon"],
                "groundColor": theme["groundsky"], "ambientIntensity": theme.get("ambient", 0.45),
                "fogDensity": theme.get("fog", 0.006)}
    sun = {"type": "Light", "intensity": theme.get("sun", 1.1), "color": theme.get("suncolor", [1, 0.97, 0.9]),
           "shadows": theme.get("shadows", not theme.get("night"))}  # a night's moon casts none worth its cost
    children = [obj("Spawn", (0, level.spawn_y + 0.9, 0), rot=(0, 45 + 30 * index, 0)),
                obj("Sky", (0, 0, 0), [settings]),
                obj("Sun", (0, 0, 0), [sun], rot=theme.get("sunrot", (50, -30, 0)))]
    ground_look = []
    if theme.get("ground") is not None:
        gy = theme.get("ground_y", 0.0)
        length = level.x + 300
        # A little below the road, so the road is always the surface drawn where both lie.
        children.append(obj("Ground", (length / 2 - 150, gy - 0.53, 0), [
            {"type": "BoxCollider", "size": [r(length), 1, 400]}], tag="dirt", layer="Track"))
        # What is seen of it is the level's last child: the houses, blocks and kerbs on it are drawn first,
        # and the depth test spares the ground's shading wherever they cover it.
        ground_look.append(obj("Ground Look", (length / 2 - 150, gy - 0.53, 0), [
            mesh(BOX, (length, 1, 400), theme["ground"], theme.get("groundtex"), [0.1, 0.1], shadows=False)],
            layer="Track"))
    if theme.get("water"):
        length = level.x + 300
        children.append(obj("Water", (length / 2 - 150, theme["water_y"], 0), [
            {"type": "BoxCollider", "isTrigger": True, "size": [r(length), 2, 400]}, {"type": "DeadZone"},
            mesh(BOX, (length, 2, 400), (0.12, 0.32, 0.45, 0.9), smooth=0.9, shadows=False)], tag="DeadZone"))
    # The void below the track ends the try wherever the bike leaves it.
    children.append(obj("Void", (level.x / 2, -40, 0), [
        {"type": "BoxCollider", "isTrigger": True, "size": [r(level.x + 600), 10, 600]}, {"type": "DeadZone"}],
        tag="DeadZone"))
    children += level.items + ground_look
    # Past 2.2 / density the fog leaves under 1% of anything's colour: the camera need not draw further.
    view = {"type": "LevelViewDistance", "farClipPlane": r(2.2 / theme.get("fog", 0.006))}
    return obj(level.name, (0, 0, 0), [
        view,
        {"type": "Itemlevel", "InformationLevel": {"SpawnMotor": f"Levels/{level.name}/Spawn", "Coin": level.coin,
                                                     "CoinBonus": level.bonus}},
        {"type": "LevelPar", "parTimes": par_times(mode_name, index)}],
        children=children, active=False)


# Seconds from the moment the controls are given back to the finish of each level, ridden at full throttle
# alone (plain) and with the quickest use of the nitro found (skilled), as tools/levels/measure_par_times.py
# measures them. A plain ride earns two stars and the third asks for the nitro on the right stretches, so a
# level is worth riding again once it is finished.
PLAIN_AND_SKILLED_TIMES = {
    "Freemode": [[7.88, 4.6], [10.34, 8.72], [11.12, 6.74], [9.72, 5.64], [10.64, 7.76], [11.56, 6.42], [11.06, 6.28], [13.8, 8.32]],
    "Stuntmode": [[7.94, 4.5], [10.72, 5.7], [9.92, 5.52], [10.28, 5.7], [12.94, 7.68], [11.4, 6.34], [16.04, 8.6], [12.46, 7.38]],
}


def par_times(mode_name, index):
    plain, skilled = PLAIN_AND_SKILLED_TIMES[mode_name][index]
    half_up = lambda t: math.ceil(t * 2) / 2
    two = half_up(plain * 1.05)
    three = min(half_up(skilled * 1.1), two)
    return [three, two, half_up(plain * 1.8)]


# ---------------------------------------------------------------------------------------------- themes
CITY = {"surface": "street", "road": (0.3, 0.31, 0.33), "texture": "asphalt", "ramp": (0.72, 0.45, 0.2),
        "block": (0.5, 0.48, 0.45), "bump": (0.55, 0.5, 0.45), "sky": [0.3, 0.52, 0.86], "horizon": [0.74, 0.84, 0.93],
        "groundsky": [0.42, 0.4, 0.37], "ground": (0.45, 0.46, 0.44), "groundtex": "asphalt",
        "buildings": [(0.75, 0.7, 0.62), (0.55, 0.6, 0.68), (0.7, 0.5, 0.42), (0.85, 0.82, 0.75)]}
PARK = dict(CITY, ground=(0.3, 0.55, 0.25), groundtex="grass", leaves=(0.22, 0.5, 0.2), ramp=(0.65, 0.55, 0.35))
QUARRY = {"surface": "dirt", "road": (0.5, 0.36, 0.22), "texture": "stripes", "ramp": (0.62, 0.48, 0.3),
          "block": (0.5, 0.4, 0.3), "bump": (0.5, 0.38, 0.25), "sky": [0.45, 0.6, 0.82], "horizon": [0.85, 0.8, 0.7],
          "groundsky": [0.5, 0.42, 0.32], "ground": (0.72, 0.62, 0.45), "groundtex": "grass", "rock": (0.62, 0.55, 0.45),
          "sunrot": (40, -60, 0), "suncolor": [1, 0.92, 0.8]}
HARBOUR = {"surface": "street", "road": (0.42, 0.36, 0.3), "texture": "stripes", "ramp": (0.5, 0.4, 0.3),
           "block": (0.35, 0.3, 0.26), "bump": (0.4, 0.36, 0.3), "sky": [0.4, 0.55, 0.75], "horizon": [0.78, 0.82, 0.86],
           "groundsky": [0.3, 0.35, 0.4], "ground": None, "water": True, "water_y": -4.0, "ground_y": -3.0,
           "fog": 0.008, "buildings": [(0.6, 0.3, 0.2)]}
FOREST = dict(QUARRY, shadows=False, ground=(0.25, 0.42, 0.2), groundtex="grass", leaves=(0.12, 0.36, 0.15), sky=[0.35, 0.55, 0.8],
              horizon=[0.7, 0.8, 0.75], fog=0.01)
CANYON = dict(QUARRY, road=(0.7, 0.45, 0.3), ground=(0.78, 0.5, 0.32), rock=(0.7, 0.4, 0.28), sky=[0.55, 0.45, 0.6],
              horizon=[1.0, 0.65, 0.4], groundsky=[0.6, 0.4, 0.3], sunrot=(12, -80, 0), suncolor=[1.0, 0.7, 0.45],
              sun=1.2, fog=0.004)
MOUNTAIN = {"surface": "street", "road": (0.32, 0.32, 0.34), "texture": "asphalt", "ramp": (0.6, 0.6, 0.62),
            "block": (0.55, 0.55, 0.58), "bump": (0.5, 0.5, 0.5), "sky": [0.25, 0.45, 0.85], "horizon": [0.85, 0.9, 0.98],
            "groundsky": [0.8, 0.82, 0.85], "ground": None, "ground_y": -60.0, "rock": (0.85, 0.86, 0.9),
            "fog": 0.004, "sunrot": (35, 20, 0), "pit": None}
NIGHT = dict(CITY, sky=[0.02, 0.03, 0.1], horizon=[0.12, 0.12, 0.25], groundsky=[0.08, 0.08, 0.12], sun=0.35,
             suncolor=[0.6, 0.7, 1.0], ambient=0.45, night=True, fog=0.01, groundtex=None,
             buildings=[(0.2, 0.2, 0.25), (0.25, 0.22, 0.3), (0.18, 0.2, 0.22)])
ARENA = dict(NIGHT, surface="street", lampcolor=[0.6, 0.8, 1.0], road=(0.22, 0.22, 0.28), ramp=(0.85, 0.15, 0.1), block=(0.25, 0.25, 0.3),
             ground=(0.12, 0.12, 0.15), groundtex=None, pit=(0.55, 0.1, 0.06, 1))
YARD = dict(CITY, ramp=(0.9, 0.75, 0.1), ground=(0.5, 0.5, 0.48), groundtex="checker", pit=(0.1, 0.1, 0.1, 1))
ROOFTOP = dict(CITY, ground=None, ground_y=-30.0, road=(0.5, 0.5, 0.52), texture="checker", ramp=(0.8, 0.3, 0.2),
               block=(0.6, 0.58, 0.55), sky=[0.5, 0.4, 0.7], horizon=[1.0, 0.75, 0.55], sunrot=(15, -70, 0),
               suncolor=[1.0, 0.8, 0.6])
PIER = dict(HARBOUR, ramp=(0.9, 0.8, 0.2), water_y=-3.0, sky=[0.2, 0.5, 0.9], horizon=[0.7, 0.85, 0.95])
SKY = dict(MOUNTAIN, road=(0.55, 0.4, 0.25), texture="stripes", ramp=(0.9, 0.2, 0.2), ground_y=-80.0,
           sky=[0.1, 0.25, 0.7], horizon=[0.95, 0.75, 0.6], sunrot=(10, 70, 0))


def free_levels():
    out = []

    l = Level("Level 1", CITY, 100, 300)
    l.spawn_y = 0
    l.straight(60); l.coins(8, 4); l.straight(50); l.checkpoint(); l.bottles(5); l.straight(60); l.coins(6, 4)
    l.straight(60); l.finish()
    l.items += side_rows(l, building, 0, l.x, 16, 22, 4)
    # A second, taller row behind the first, so the city does not end at the first row of blocks.
    l.items += side_rows(l, building, -20, l.x + 40, 24, 46, 6, seed=5)
    l.items += side_rows(l, lamp, 0, l.x, 30, 5.5)
    out.append(l)

    l = Level("Level 2", PARK, 150, 450)
    l.spawn_y = 0
    l.straight(60); l.coins(6, 4); l.straight(40); l.bumps(4, 7); l.straight(40); l.checkpoint(); l.straight(30)
    l.coins(5, 4, height=1.0); l.table(25, 2.0); l.straight(50); l.coins(6, 4); l.straight(40); l.finish()
    # Trees every 18 m a little back from the fences: each tree in view costs its vertices, near or far.
    l.items += side_rows(l, tree, 0, l.x, 18, 14, 6)
    l.items += side_rows(l, fence, 0, l.x, 6, 6.0, both=True)
    out.append(l)

    l = Level("Level 3", QUARRY, 200, 600)
    l.spawn_y = 0
    l.straight(70); l.bumps(5, 6); l.straight(30); l.coins(6, 4); l.table(30, 3.0); l.straight(30); l.checkpoint()
    l.bumps(6, 6); l.straight(40); l.coins(8, 3); l.straight(40); l.finish()
    l.items += side_rows(l, rock, 0, l.x, 14, 10, 8)
    out.append(l)

    l = Level("Level 4", HARBOUR, 250, 750)
    l.spawn_y = 0
    l.straight(90); l.coins(6, 4); l.straight(40); l.checkpoint(); l.bottles(6); l.straight(60); l.coins(8, 4)
    l.table(25, 2.5); l.straight(60); l.finish()
    l.items += side_rows(l, container, 0, l.x, 14, 9, 3, both=False)
    l.items += side_rows(l, lamp, 0, l.x, 25, 5.5)
    out.append(l)

    l = Level("Level 5", FOREST, 300, 900)
    l.spawn_y = 0
    l.straight(80); l.coins(6, 4); l.bumps(4, 7); l.straight(60); l.checkpoint(); l.coins(4, 3, height=1.0)
    l.jump(2.0, 5.0); l.straight(40); l.bumps(5, 6); l.straight(40); l.coins(6, 4); l.straight(30); l.finish()
    l.items += side_rows(l, tree, 0, l.x, 16, 9, 6)
    l.items += side_rows(l, rock, 0, l.x, 40, 14, 8, seed=3)
    out.append(l)

    l = Level("Level 6", CANYON, 350, 1050)
    l.spawn_y = 0
    l.straight(100); l.coins(8, 4); l.table(30, 3.0); l.straight(50); l.checkpoint(); l.jump(2.5, 7.0)
    l.straight(40); l.coins(6, 4); l.bumps(4, 6); l.straight(40); l.finish()
    l.items += side_rows(l, rock, 0, l.x, 10, 9, 6)
    out.append(l)

    l = Level("Level 7", MOUNTAIN, 400, 1200, width=7.0)
    l.spawn_y = 0
    l.straight(100); l.coins(6, 4); l.straight(40); l.checkpoint(); l.table(25, 2.5); l.straight(40); l.bottles(4)
    l.straight(40); l.jump(2.5, 8.0, pit=True); l.straight(30); l.coins(8, 3); l.straight(40); l.finish()
    l.items += side_rows(l, rock, 0, l.x, 18, 14, 10)
    out.append(l)

    l = Level("Level 8", NIGHT, 500, 1500)
    l.spawn_y = 0
    l.straight(90); l.coins(8, 4); l.bumps(4, 6); l.straight(40); l.checkpoint(); l.table(30, 3.0); l.straight(40)
    l.coins(6, 4); l.jump(2.5, 8.0); l.straight(40); l.bottles(6); l.straight(40); l.checkpoint(); l.table(25, 2.0)
    l.straight(40); l.finish()
    l.items += side_rows(l, building, 0, l.x, 26, 20, 4)
    l.items += lamp_row(l, NIGHT_LAMP_STEP)
    out.append(l)
    return out


def stunt_levels():
    out = []
    # ("jump", rise, gap, pit, drop): a bike leaves a lip at about its speed and falls the drop to the landing,
    # so the gap a jump can take grows with the run-up and the drop.
    plan = [
        ("Level 1", YARD, 120, 360, [("s", 90), ("c", 6), ("jump", 1.5, 4.0), ("s", 40), ("cp",), ("jump", 1.5, 5.0), ("s", 40)], container),
        ("Level 2", dict(YARD, ramp=(0.2, 0.6, 0.9)), 180, 540, [("s", 90), ("table", 25, 2.5), ("s", 30), ("cp",), ("c", 6), ("jump", 2.0, 6.0), ("s", 30), ("table", 20, 3.0), ("s", 40)], container),
        ("Level 3", ROOFTOP, 240, 720, [("s", 100), ("c", 6), ("jump", 2.2, 5.0, False, 1.3), ("s", 30), ("cp",), ("hp", 2), ("s", 30), ("jump", 2.6, 6.0, False, 1.7), ("s", 40)], building),
        ("Level 4", QUARRY, 300, 900, [("s", 110), ("c", 8), ("jump", 3.0, 7.0, True, 2.2), ("s", 30), ("bumps", 4), ("cp",), ("s", 40), ("jump", 3.0, 7.5, True, 2.2), ("s", 40)], rock),
        ("Level 5", PIER, 360, 1080, [("s", 130), ("c", 6), ("jump", 3.0, 6.5, False, 1.8), ("s", 30), ("cp",), ("hp", 2), ("s", 20), ("table", 25, 3.0), ("s", 30), ("jump", 3.5, 7.0, False, 2.0), ("s", 40)], container),
        ("Level 6", CANYON, 420, 1260, [("s", 140), ("jump", 3.5, 9.0, True, 2.7), ("s", 40), ("c", 6), ("cp",), ("bumps", 5), ("s", 40), ("jump", 4.0, 9.0, True, 3.2), ("s", 40)], rock),
        ("Level 7", ARENA, 480, 1440, [("s", 150), ("c", 6), ("jump", 4.0, 8.0, True, 2.0), ("s", 40), ("cp",), ("hp", 3), ("s", 30), ("table", 25, 3.0), ("s", 40), ("jump", 4.0, 8.5, True, 2.0), ("s", 30), ("c", 6), ("s", 30)], fence),
        ("Level 8", SKY, 600, 1800, [("s", 160), ("c", 6), ("jump", 4.5, 8.5, False, 2.2), ("s", 40), ("cp",), ("bumps", 4), ("s", 40), ("jump", 4.5, 9.0, False, 2.2), ("s", 30), ("c", 8), ("s", 30)], rock),
    ]
    for name, theme, coin, bonus, steps, deco in plan:
        l = Level(name, theme, coin, bonus)
        l.spawn_y = 0
        for st in steps:
            k = st[0]
            if k == "s":
                l.straight(st[1])
            elif k == "c":
                l.coins(st[1], 3.5)
            elif k == "cp":
                l.checkpoint()
            elif k == "jump":
                l.jump(st[1], st[2], pit=st[3] if len(st) > 3 else True, drop=st[4] if len(st) > 4 else None,
                       landing=st[5] if len(st) > 5 else 6.0)
            elif k == "table":
                l.table(st[1], st[2])
            elif k == "bumps":
                l.bumps(st[1], 6)
            elif k == "hp":
                l.halfpipe(st[1])
        l.finish()
        l.items += side_rows(l, deco, 0, l.x, 16, 16, 5)
        if theme.get("night"):
            l.items += lamp_row(l, NIGHT_LAMP_STEP, seed=5)
        out.append(l)
    return out


# ---------------------------------------------------------------------------------------------- HUD
def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ui(name, rt, comps=None, children=None, active=None):
    o = {"name": name, "components": [rt] + (comps or [])}
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


def image(sprite=None, color=(1, 1, 1, 1), **kw):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = sprite
    c.update(kw)
    return c


def text(t, size=28, color=(1, 1, 1, 1), align=4):
    return {"type": "Text", "text": t, "fontSize": size, "color": list(color), "alignment": align, "raycastTarget": False}


def call(method, component="UIGameManager", target="GameUI", argument=None, obj_arg=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    if obj_arg:
        c["object"] = obj_arg
    return c


def button(name, rt, label, sprite="button", color=(0.95, 0.55, 0.1, 1), calls=(), icon=None, size=30, active=None,
           down=None, up=None):
    comps = [image(sprite, color), {"type": "Button", "onClick": list(calls)}]
    if down:
        comps[1]["onDown"] = down
        comps[1]["onUp"] = up
    kids = []
    if icon:
        kids.append(ui("Icon", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (56, 56)), [image(icon, raycastTarget=False)]))
    if label:
        kids.append(ui("Label", rect((0, 0), (1, 1)), [text(label, size)]))
    return ui(name, rt, comps, kids, active)


def hud(mode_scene_names):
    C = "Canvas"
    cam = "Main Camera"

    def pad_button(name, pos, anchor, icon, method, down, up, size=120):
        return ui(name, rect(anchor, anchor, pos, (size, size)), [
            image("circle", (1, 1, 1, 0.35)),
            {"type": "Button", "onDown": [call(method, "BikeCamera", cam, down)], "onUp": [call(method, "BikeCamera", cam, up)]}],
            [ui("Icon", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (size * 0.55, size * 0.55)), [image(icon, raycastTarget=False)])])

    dash = ui("Dash", rect((0.5, 0), (0.5, 0), (0, 14), (360, 150), (0.5, 0)), [image("panel", (0.05, 0.06, 0.09, 0.62), raycastTarget=False)], [
        ui("Gauge", rect((0, 0.5), (0, 0.5), (8, 0), (140, 140), (0, 0.5)), [image("gauge", (1, 1, 1, 0.95), raycastTarget=False)], [
            ui("Needle", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (14, 62), (0.5, 0.1)), [image("needle", (1, 0.42, 0.1, 1), raycastTarget=False)]),
            ui("Gear", rect((0.5, 0.5), (0.5, 0.5), (0, -34), (60, 40)), [dict(text("N", 30), wrap=False)])]),
        ui("Speed", rect((1, 1), (1, 1), (-14, -8), (190, 70), (1, 1)), [dict(text("0", 60, align=5), wrap=False)]),
        ui("Unit", rect((1, 1), (1, 1), (-16, -74), (190, 24), (1, 1)), [dict(text("SPEED", 16, (0.7, 0.75, 0.8, 1), 5), wrap=False)]),
        ui("NitroIcon", rect((0, 0), (0, 0), (170, 30), (30, 30)), [image("nitro", (0.3, 0.85, 1, 1), raycastTarget=False, preserveAspect=True)]),
        ui("NitroBar", rect((0, 0), (0, 0), (192, 30), (150, 16), (0, 0.5)), [image("bar", (1, 1, 1, 0.18), raycastTarget=False)], [
            ui("Fill", rect((0, 0), (1, 1)), [image("bar", (0.3, 0.85, 1, 1), imageType=1, fillMethod=0, fillAmount=1, raycastTarget=False)])])])
    # Back to the last checkpoint; it goes with the other riding controls at the finish.
    respawn = button("BtnRespawn", rect((1, 1), (1, 1), (-124, -30), (80, 80), (1, 1)), None, "circle", (0, 0, 0, 0.45),
                     [call("OnClickRespawn", "RideProgress", "Gameplay")], icon="replay")
    respawn["children"].append(ui("Caption", rect((0.5, 0), (0.5, 0), (0, -14), (120, 24)), [text("Respawn", 18)]))
    # The desktop's keys, for the first seconds of a ride; it goes with the riding controls at the finish.
    keys = ui("KeysHint", rect((0.5, 1), (0.5, 1), (0, -30), (700, 36), (0.5, 1)),
              [image("rounded", (0, 0, 0, 0.45)), {"type": "ShownFor", "seconds": 8}], [
                  ui("Text", rect((0, 0), (1, 1)),
                     [text("W/S ride and brake - A/D steer - N nitro - Shift wheelie - Space hand brake - C camera", 16,
                           (1, 1, 1, 0.92))])])
    controller = ui("UIController", rect((0, 0), (1, 1)), [], [
        dash, respawn, keys,
        pad_button("BtnLeft", (110, 110), (0, 0), "arrow_left", "BikeSteer", -1, 0),
        pad_button("BtnRight", (250, 110), (0, 0), "arrow_right", "BikeSteer", 1, 0),
        pad_button("BtnBrake", (-250, 110), (1, 0), "arrow_down", "BikeAccelBack", -1, 0),
        pad_button("BtnThrottle", (-110, 110), (1, 0), "arrow_up", "BikeAccelForward", 1, 0),
        pad_button("BtnNitro", (-110, 250), (1, 0), "nitro", "NoS", True, False, 96),
        pad_button("BtnWheelie", (-230, 250), (1, 0), "arrow_up", "BikeShift", True, False, 96)])
    counter = ui("CoinCounter", rect((0, 1), (0, 1), (30, -30), (230, 64), (0, 1)), [image("rounded", (0, 0, 0, 0.45))], [
        ui("CoinIcon", rect((0, 0.5), (0, 0.5), (36, 0), (48, 48)), [image("coin", raycastTarget=False)]),
        ui("Cash", rect((0, 0), (1, 1), (34, 0), (-70, 0)), [text("0", 32, (1, 0.9, 0.4, 1), 3)])])
    pause = button("BtnPause", rect((1, 1), (1, 1), (-30, -30), (80, 80), (1, 1)), None, "circle", (0, 0, 0, 0.45),
                   [call("OnClickPause")], icon="pause")


    def panel_bg(title, w, h):
        return [ui("Dim", rect((0, 0), (1, 1)), [image(None, (0, 0, 0, 0.55))]),
                ui("Box", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (w, h)), [image("panel", (0.13, 0.15, 0.22, 0.96))], [
                    ui("Title", rect((0, 1), (1, 1), (0, -50), (0, 70)), [text(title, 44, (1, 0.85, 0.3, 1))])])]

    def toggle(name, x, method, on, off):
        # The audio settings' toggle: one icon shows while the sound is on, the other while it is off.
        return ui(name, rect((0.5, 0.5), (0.5, 0.5), (x, 40), (110, 110)), [
            image("circle", (0.25, 0.6, 0.9, 1)),
            {"type": "Button", "onClick": [call(method, "SoundManager", f"{C}/UISetting", 0)]}], [
            ui("On", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (60, 60)), [image(on, raycastTarget=False)]),
            ui("Off", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (60, 60)), [image(off, raycastTarget=False)], active=False)])

    setting = ui("UISetting", rect((0, 0), (1, 1)), [
        {"type": "SoundManager", "EnableSFx": f"{C}/UISetting/BtnSound/On", "DisableSFx": f"{C}/UISetting/BtnSound/Off",
         "EnableMusic": f"{C}/UISetting/BtnMusic/On", "DisbleMusic": f"{C}/UISetting/BtnMusic/Off"}],
        panel_bg("PAUSED", 620, 460) + [
        ui("Note", rect((0.5, 0.5), (0.5, 0.5), (0, 110), (520, 40)), [text("Sound, music and ghost", 24, (0.85, 0.88, 0.95, 1))]),
        # The row's third place, right of the music toggle, is the ghost switch the ride adds in code.
        toggle("BtnSound", -145, "OnClickSFX", "sound_on", "sound_off"),
        toggle("BtnMusic", 0, "OnClickMusic", "music_on", "music_off"),
        button("BtnResume", rect((0.5, 0.5), (0.5, 0.5), (0, -80), (260, 80)), "RESUME", calls=[call("OnClickCloseUI", obj_arg=f"{C}/UISetting")]),
        button("BtnReplay", rect((0.5, 0.5), (0.5, 0.5), (-180, -180), (150, 76)), None, color=(0.3, 0.7, 0.35, 1), calls=[call("OnclickReplay")], icon="replay"),
        button("BtnGarage", rect((0.5, 0.5), (0.5, 0.5), (0, -180), (150, 76)), None, color=(0.3, 0.5, 0.85, 1), calls=[call("OnClickGarage")], icon="settings"),
        button("BtnHomePause", rect((0.5, 0.5), (0.5, 0.5), (180, -180), (150, 76)), None, color=(0.85, 0.35, 0.3, 1), calls=[call("OnclickHome")], icon="home")],
        active=False)
    win = ui("UIWin", rect((0, 0), (1, 1)), [
        {"type": "AnimCoin", "coinUIText": f"{C}/CoinCounter/Cash", "animatedCoinPrefab": f"{C}/UIWin/CoinTemplate",
         "target": f"{C}/CoinCounter/CoinIcon", "maxCoins": 12, "indexCoin": 10, "spread": 60, "easeType": 3},
        {"type": "WinPanelTimes", "textTime": f"{C}/UIWin/TimeRow/Time", "textBest": f"{C}/UIWin/BestRow/Best",
         "stars": [f"{C}/UIWin/Stars/Star{i}" for i in range(3)], "newBest": f"{C}/UIWin/NewBest",
         "textNextStar": f"{C}/UIWin/NextStar"}],
        panel_bg("LEVEL COMPLETE!", 720, 600) + [
        ui("TimeRow", rect((0.5, 0.5), (0.5, 0.5), (-130, 110), (240, 50)), [], [
            ui("Label", rect((0, 0), (0.4, 1)), [text("TIME", 22, (0.75, 0.8, 0.9, 1), 5)]),
            ui("Time", rect((0.4, 0), (1, 1), (8, 0)), [text("0:00.00", 30, (1, 1, 1, 1), 3)])]),
        ui("BestRow", rect((0.5, 0.5), (0.5, 0.5), (130, 110), (240, 50)), [], [
            ui("Label", rect((0, 0), (0.4, 1)), [text("BEST", 22, (0.75, 0.8, 0.9, 1), 5)]),
            ui("Best", rect((0.4, 0), (1, 1), (8, 0)), [text("0:00.00", 30, (1, 0.85, 0.3, 1), 3)])]),
        ui("NewBest", rect((0.5, 0.5), (0.5, 0.5), (250, 180), (180, 48)), [image("rounded", (0.85, 0.2, 0.25, 1))], [
            ui("Label", rect((0, 0), (1, 1)), [text("New best!", 26)])], active=False),
        ui("NextStar", rect((0.5, 0.5), (0.5, 0.5), (0, 70), (600, 28)), [text("", 20, (0.95, 0.8, 0.35, 1))]),
        ui("Stars", rect((0.5, 0.5), (0.5, 0.5), (0, 175), (300, 80)), [], [
            ui(f"Star{i}", rect((0.5, 0.5), (0.5, 0.5), ((i - 1) * 90, 10 if i == 1 else 0), (80, 80)), [image("star_empty", (1, 1, 1, 1), raycastTarget=False)])
            for i in range(3)]),
        ui("RewardRow", rect((0.5, 0.5), (0.5, 0.5), (-130, 20), (220, 70)), [image("rounded", (0, 0, 0, 0.35))], [
            ui("Icon", rect((0, 0.5), (0, 0.5), (40, 0), (50, 50)), [image("coin", raycastTarget=False)]),
            ui("Coin", rect((0, 0), (1, 1), (30, 0), (-60, 0)), [text("0", 36, (1, 0.9, 0.4, 1))])]),
        ui("BonusRow", rect((0.5, 0.5), (0.5, 0.5), (130, 20), (220, 70)), [image("rounded", (0, 0, 0, 0.35))], [
            ui("Icon", rect((0, 0.5), (0, 0.5), (40, 0), (50, 50)), [image("gift", raycastTarget=False)]),
            ui("Reward", rect((0, 0), (1, 1), (30, 0), (-60, 0)), [text("0", 36, (0.6, 1, 0.6, 1))])]),
        button("BtnX3", rect((0.5, 0.5), (0.5, 0.5), (0, -85), (360, 84)), "   GET BONUS", color=(0.3, 0.75, 0.3, 1), calls=[call("OnClickX3Coin")], icon=None),
        ui("VideoIcon", rect((0.5, 0.5), (0.5, 0.5), (-130, -85), (48, 48)), [image("video", raycastTarget=False)]),
        button("BtnHome", rect((0.5, 0.5), (0.5, 0.5), (-140, -205), (220, 80)), "HOME", color=(0.3, 0.5, 0.85, 1), calls=[call("OnclickHome")]),
        button("BtnNext", rect((0.5, 0.5), (0.5, 0.5), (140, -205), (220, 80)), "NEXT", calls=[call("OnclickNext")]),
        ui("TranCoin", rect((0.5, 0.5), (0.5, 0.5), (-130, 20), (10, 10))),
        ui("CoinTemplate", rect((0.5, 0.5), (0.5, 0.5), (0, 0), (44, 44)), [image("coin", raycastTarget=False)], active=False)],
        active=False)
    rate = ui("UIRate", rect((0, 0), (1, 1)), [], panel_bg("ENJOYING THE RIDE?", 600, 360) + [
        ui("Stars", rect((0.5, 0.5), (0.5, 0.5), (0, 20), (400, 80)), [], [
            ui(f"Star{i}", rect((0.5, 0.5), (0.5, 0.5), ((i - 2) * 76, 0), (64, 64)), [image("star_empty", (1, 0.85, 0.2, 1), raycastTarget=False)])
            for i in range(5)]),
        button("BtnLater", rect((0.5, 0.5), (0.5, 0.5), (0, -110), (220, 70)), "LATER", color=(0.4, 0.42, 0.5, 1),
               calls=[call("OnClickCloseUI", obj_arg=f"{C}/UIRate")])], active=False)
    loading = ui("UILoading", rect((0, 0), (1, 1)), [
        image(None, (0.05, 0.06, 0.1, 1)),
        {"type": "Loading", "NameSecne": mode_scene_names, "ActiveMode": True,
         "LoadingFiller": f"{C}/UILoading/BarBack/Bar", "LoadingPercentage": f"{C}/UILoading/Percent"}], [
        ui("Title", rect((0.5, 0.5), (0.5, 0.5), (0, 80), (600, 80)), [text("LOADING", 56, (1, 0.85, 0.3, 1))]),
        ui("BarBack", rect((0.5, 0.5), (0.5, 0.5), (0, -10), (640, 36)), [image("bar", (0.2, 0.22, 0.3, 1))], [
            ui("Bar", rect((0, 0), (1, 1)), [image("bar", (1, 0.6, 0.1, 1), imageType=1, fillAmount=0)])]),
        ui("Percent", rect((0.5, 0.5), (0.5, 0.5), (0, -70), (300, 50)), [text("", 32)])], active=False)
    canvas = {"name": C, "components": [{"type": "Canvas"}], "children": [
        controller, counter, pause, setting, win, rate, loading]}
    game_ui = {"name": "GameUI", "components": [{
        "type": "UIGameManager", "CanvasMotor": C, "CameraMotor": "Main Camera", "UILoading": f"{C}/UILoading",
        "UIWin": f"{C}/UIWin", "UISetting": f"{C}/UISetting", "UIController": f"{C}/UIController", "UIRate": f"{C}/UIRate",
        "BtnHome": f"{C}/UIWin/BtnHome", "BtnNext": f"{C}/UIWin/BtnNext", "BtnPause": f"{C}/BtnPause",
        "BtnX3": f"{C}/UIWin/BtnX3", "textReward": f"{C}/UIWin/BonusRow/Reward", "textCoin": f"{C}/UIWin/RewardRow/Coin",
        "txtCash": f"{C}/CoinCounter/Cash", "TranCoin": f"{C}/UIWin/TranCoin", "AudioBackGroud": "GameUI/Music"}],
        "children": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": True,
                                                       "playOnAwake": True, "volume": 0.4}]}]}
    return [canvas, game_ui]


def scene(levels, mode, scene_names):
    objects = [
        {"template": "services/Manager"},
        {"name": "Main Camera", "position": [-6, 2.5, 0], "rotation": [10, 90, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 1500},
                        {"type": "BikeCamera", "lineOfSightMask": 1 << layer_number(SCENERY), "BikeUI": {
                            "tachometerNeedle": "Canvas/UIController/Dash/Gauge/Needle",
                            "barShiftGUI": "Canvas/UIController/Dash/NitroBar/Fill",
                            "speedText": "Canvas/UIController/Dash/Speed", "GearText": "Canvas/UIController/Dash/Gauge/Gear"}},
                        {"type": "RidingKeys", "controls": "Canvas/UIController"}, {"type": "AudioListener"},
                        # Last on the camera, so it reads the view after the camera has moved this frame.
                        {"type": "MobileMotionBlur", "dividend": 1.0, "motionBlurMaterial": {"shader": "motion_blur"}}]},
        # Every tyre mark of the level; the vertices are world positions, so it stays at the origin.
        {"name": "Skidmarks", "components": [
            {"type": "MeshFilter"},
            {"type": "MeshRenderer", "material": {"color": [1, 1, 1, 1], "transparent": True, "smoothness": 0.05},
             "castShadows": False},
            {"type": "Skidmarks"}]},
        {"name": "Gameplay", "components": [{"type": "GameplayManager", "_timeReset": 1.0,
                                             "bikeControll": ["bikes/Bike0", "bikes/Bike1", "bikes/Bike2", "bikes/Bike3",
                                                              "bikes/BikePolice"],
                                             "CharControll": ["riders/Rider0", "riders/Rider1", "riders/Rider2"],
                                             "SfxCoin": "Gameplay/CoinSound"},
                                            {"type": "RideProgress"}],
         "children": [{"name": "CoinSound", "components": [{"type": "AudioSource", "clip": "coin", "playOnAwake": False}]}]},
        {"name": "Levels", "components": [{"type": "LevelFreeManager", "_Mode": mode}],
         "children": [level_object(l, i, scene_names[mode]) for i, l in enumerate(levels)]},
    ] + hud(scene_names)
    return {"objects": objects}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    names = ["Freemode", "Stuntmode"]
    for mode, levels in ((0, free_levels()), (1, stunt_levels())):
        path = os.path.join(root, "assets", "scenes", names[mode] + ".json")
        with open(path, "w") as f:
            json.dump(scene(levels, mode, names), f, indent=1)
            f.write("\n")
        print(f"{path}: {len(levels)} levels, lengths " + ", ".join(f"{l.x:.0f} m" for l in levels))


if __name__ == "__main__":
    main()
