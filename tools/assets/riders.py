"""The riders: one shared 20-bone armature, three meshes (helmets, suits, builds) and the clips.

Clips are posed by solving two-bone IK here, in the script, against the sport bike's grips and pegs,
then keyed as bone rotations; the engine only ever sees plain rotation/translation channels.
glTF coordinates throughout (x = the rider's left, y up, z front); origin on the ground between the
feet in the rest pose.
"""
import math

import bpy
from mathutils import Matrix, Quaternion, Vector

import bikes
import common as C
import shapes as S

FPS = 30

# name: (head, tail, parent, z-hint): the z-hint is where the bone's local Z points at rest.
FWD, UP = (0, 0, 1), (0, 1, 0)
A = math.radians(48)  # the rest pose's arms hang 48 degrees below horizontal


def _arm(side):
    s = 1 if side == 'L' else -1
    d = Vector((s * math.cos(A), -math.sin(A), 0))
    p0 = Vector((s * 0.17, 1.42, -0.02))
    p1 = p0 + d * 0.29
    p2 = p1 + d * 0.27
    p3 = p2 + d * 0.17
    return {
        f'Shoulder.{side}': ((s * 0.03, 1.41, -0.01), tuple(p0), 'Chest', FWD),
        f'UpperArm.{side}': (tuple(p0), tuple(p1), f'Shoulder.{side}', FWD),
        f'LowerArm.{side}': (tuple(p1), tuple(p2), f'UpperArm.{side}', FWD),
        f'Hand.{side}': (tuple(p2), tuple(p3), f'LowerArm.{side}', FWD),
    }


def _leg(side):
    s = 1 if side == 'L' else -1
    return {
        f'UpperLeg.{side}': ((s * 0.09, 0.92, 0.0), (s * 0.095, 0.5, 0.0), 'Hips', FWD),
        f'LowerLeg.{side}': ((s * 0.095, 0.5, 0.0), (s * 0.1, 0.09, -0.02), f'UpperLeg.{side}', FWD),
        f'Foot.{side}': ((s * 0.1, 0.09, -0.02), (s * 0.1, 0.025, 0.14), f'LowerLeg.{side}', UP),
    }


BONES = {
    'Root': ((0, 0, 0), (0, 0.2, 0), None, FWD),
    'Hips': ((0, 0.95, 0), (0, 1.06, 0), 'Root', FWD),
    'Spine': ((0, 1.06, 0), (0, 1.23, -0.01), 'Hips', FWD),
    'Chest': ((0, 1.23, -0.01), (0, 1.45, -0.01), 'Spine', FWD),
    'Neck': ((0, 1.45, -0.01), (0, 1.55, 0.0), 'Chest', FWD),
    'Head': ((0, 1.55, 0.0), (0, 1.75, 0.0), 'Neck', FWD),
}
for _s in ('L', 'R'):
    BONES.update(_arm(_s))
for _s in ('L', 'R'):
    BONES.update(_leg(_s))

UPPER_ARM, LOWER_ARM = 0.29, 0.27
UPPER_LEG = (Vector(BONES['UpperLeg.L'][1]) - Vector(BONES['UpperLeg.L'][0])).length
LOWER_LEG = (Vector(BONES['LowerLeg.L'][1]) - Vector(BONES['LowerLeg.L'][0])).length

CLIPS = [  # name, seconds
    ('Ride', 1.0), ('LeanLeft', 1.0), ('LeanRight', 1.0), ('FootDown', 1.0), ('Air', 1.0),
    ('LookBack', 1.0), ('Walk', 1.0), ('Idle', 3.0), ('RideUpright', 1.0),
]

RIDERS = {
    0: dict(build=1.0, belly=1.0, suit='#c8242b', accent='#f2f0ea', legs=None, helmet='full',
            helmet_col='#f2f0ea', helmet_accent='#c8242b', gloves='#1e1e22', boots='#1e1e22'),
    1: dict(build=0.88, belly=0.95, suit='#2f9e44', accent='#121417', legs='#121417', helmet='moto',
            helmet_col='#f6d31c', helmet_accent='#121417', gloves='#f6d31c', boots='#e8e8e8'),
    2: dict(build=1.16, belly=1.22, suit='#5b3a26', accent='#2a1b12', legs='#35517e', helmet='open',
            helmet_col='#1d1f24', helmet_accent='#9a9a9a', gloves='#2a1b12', boots='#2a1b12'),
}


# ---------------------------------------------------------------- skeleton

def rest_frames():
    """Each bone's rest frame in model space (columns x, y, z; y along the bone)."""
    out = {}
    for name, (head, tail, _, zhint) in BONES.items():
        y = (Vector(tail) - Vector(head)).normalized()
        z = Vector(zhint)
        z = (z - y * z.dot(y)).normalized()
        x = y.cross(z)
        m = Matrix((x, y, z)).transposed().to_4x4()
        m.translation = Vector(head)
        out[name] = m
    return out


REST = rest_frames()


def make_armature():
    data = bpy.data.armatures.new('Armature')
    arm = bpy.data.objects.new('Armature', data)
    bpy.context.scene.collection.objects.link(arm)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.mode_set(mode='EDIT')
    for name, (head, tail, parent, zhint) in BONES.items():
        eb = data.edit_bones.new(name)
        eb.head = C.to_blender(head)
        eb.tail = C.to_blender(tail)
        eb.align_roll(C.to_blender(zhint))
        if parent:
            eb.parent = data.edit_bones[parent]
            eb.use_connect = (Vector(BONES[parent][1]) - Vector(head)).length < 1e-6
    bpy.ops.object.mode_set(mode='OBJECT')
    for pb in arm.pose.bones:
        pb.rotation_mode = 'QUATERNION'
    # Pose maths must use the rest frames Blender actually made (roll included), not our intent.
    to_gltf = C.TO_BLENDER.inverted()
    for bone in data.bones:
        REST[bone.name] = to_gltf @ bone.matrix_local
    return arm


# ---------------------------------------------------------------- posing

def frame_from(y, zhint):
    y = Vector(y).normalized()
    z = Vector(zhint)
    z = (z - y * z.dot(y)).normalized()
    x = y.cross(z)
    return Matrix((x, y, z)).transposed()


def two_bone(root, target, a, b, pole):
    """The middle joint of a two-bone chain from `root` reaching `target`, bent towards `pole`."""
    root, target, pole = Vector(root), Vector(target), Vector(pole)
    d = target - root
    dist = min(max(d.length, abs(a - b) + 1e-3), (a + b) * 0.999)
    dn = d.normalized()
    cos_a = (a * a + dist * dist - b * b) / (2 * a * dist)
    sin_a = math.sqrt(max(0.0, 1 - cos_a * cos_a))
    p = (pole - dn * pole.dot(dn)).normalized()
    return root + dn * (a * cos_a) + p * (a * sin_a), root + dn * dist


class Pose:
    """World (model-space) bone matrices solved top-down from a few targets."""

    def __init__(self):
        self.m = {}

    def inherit(self, name):
        parent = BONES[name][2]
        if parent is None:
            self.m[name] = REST[name].copy()
        else:
            self.m[name] = self.m[parent] @ REST[parent].inverted() @ REST[name]
        return self.m[name]

    def head_of(self, name):
        return self.inherit(name).translation.copy()

    def rotate(self, name, q, head=None):
        """Sets the bone's world rotation to q times its rest rotation."""
        h = self.head_of(name) if head is None else Vector(head)
        rot = q.to_matrix() @ REST[name].to_3x3()
        m = rot.to_4x4()
        m.translation = h
        self.m[name] = m

    def aim(self, name, direction, zhint):
        h = self.head_of(name)
        m = frame_from(direction, zhint).to_4x4()
        m.translation = h
        self.m[name] = m

    def tail(self, name):
        length = (Vector(BONES[name][1]) - Vector(BONES[name][0])).length
        return self.m[name] @ Vector((0, length, 0))


def solve(hips, hips_q, spine_q, chest_q, neck_q, head_q, wrists, hand_dirs, elbow_poles,
          ankles, foot_dirs, knee_poles):
    """A full pose. Rotations are world rotations relative to rest; the limb targets are per side
    ('L', 'R') in model space."""
    p = Pose()
    p.inherit('Root')
    p.rotate('Hips', hips_q, hips)
    p.rotate('Spine', spine_q)
    p.rotate('Chest', chest_q)
    p.rotate('Neck', neck_q)
    p.rotate('Head', head_q)
    for s in ('L', 'R'):
        p.inherit(f'Shoulder.{s}')
        sh = p.head_of(f'UpperArm.{s}')
        elbow, wrist = two_bone(sh, wrists[s], UPPER_ARM, LOWER_ARM, elbow_poles[s])
        back = -Vector(elbow_poles[s])
        p.aim(f'UpperArm.{s}', elbow - sh, back)
        p.aim(f'LowerArm.{s}', wrist - elbow, back)
        p.aim(f'Hand.{s}', hand_dirs[s], back)
        hip = p.head_of(f'UpperLeg.{s}')
        knee, ankle = two_bone(hip, ankles[s], UPPER_LEG, LOWER_LEG, knee_poles[s])
        p.aim(f'UpperLeg.{s}', knee - hip, knee_poles[s])
        p.aim(f'LowerLeg.{s}', ankle - knee, knee_poles[s])
        p.aim(f'Foot.{s}', foot_dirs[s], UP)
    return p


def basis_of(pose, name):
    parent = BONES[name][2]
    if parent is None:
        return REST[name].inverted() @ pose.m[name]
    return REST[name].inverted() @ REST[parent] @ pose.m[parent].inverted() @ pose.m[name]


def sided(left, right=None):
    """A per-side value; the right side mirrors the left in x unless given."""
    if right is None:
        right = (-left[0], left[1], left[2])
    return {'L': Vector(left), 'R': Vector(right)}


def seated_targets(style):
    """Grips and pegs of a bike relative to its seat: the riding clips are posed on them."""
    layout = bikes.STYLES[style](C.MeshBuilder(), C.MeshBuilder())
    seat = Vector(layout['seat'])
    right_grip, left_grip = (Vector(g) - seat for g in layout['grips'])
    px, py, pz = layout['pegs']
    peg_l = Vector((px, py, pz)) - seat
    return dict(left_grip=left_grip, right_grip=right_grip, left_peg=peg_l, seat_height=seat.y)


SPORT = seated_targets('sport')
CRUISER = seated_targets('cruiser')
SEAT_HEIGHT = SPORT['seat_height']


def ride_pose(t=0.0, lean=0.0, tuck=0.0, look=0.0, foot_down=0.0, sit_up=0.0):
    """Seated on the sport bike. lean: -1 right .. 1 left hang-off; tuck: 0..1 crouched in the air;
    look: 0..1 looking back over the right shoulder; foot_down: 0..1 left foot to the ground;
    sit_up: 1 sits upright on the cruiser instead, feet forward on its boards."""
    bike = CRUISER if sit_up else SPORT
    bob = 0.008 * math.sin(2 * math.pi * t)
    # With a foot down the rider slides a little to that side and drops onto the left hip.
    hips = Vector((0.07 * lean + 0.06 * foot_down, 0.11 + bob + 0.07 * tuck - 0.02 * foot_down,
                   -0.03 + 0.06 * tuck))
    upright = foot_down * 0.35 + look * 0.2 + sit_up * 0.8
    base = 1 - upright
    hips_q = C.rot_z(-14 * lean) @ C.rot_x((26 + 8 * tuck) * base)
    spine_q = C.rot_y(-25 * look) @ C.rot_z(-18 * lean) @ C.rot_x((44 + 12 * tuck) * base)
    chest_q = C.rot_y(-45 * look) @ C.rot_z(-22 * lean) @ C.rot_x((54 + 12 * tuck) * base + 2 * math.sin(2 * math.pi * t))
    neck_q = C.rot_y(-70 * look) @ C.rot_z(-10 * lean) @ C.rot_x(20 * base)
    head_q = C.rot_y(-100 * look) @ C.rot_z(-6 * lean) @ C.rot_x(-8 + 6 * tuck)
    wrist_off = Vector((0, 0.035, -0.075))
    wrists = {'L': bike['left_grip'] + wrist_off, 'R': bike['right_grip'] + wrist_off}
    hand_dirs = sided((0.35, -0.35, 1.0))
    # Looking back (reversing) the right hand leaves the bar for the seat behind the hip; only the left
    # hand is held on its grip then.
    wrists['R'] = wrists['R'].lerp(Vector((-0.2, 0.1, -0.16)), look)
    hand_dirs['R'] = hand_dirs['R'].lerp(Vector((-0.1, -1.0, -0.3)), look)
    elbow_poles = sided((0.9 + 0.4 * tuck - 0.5 * sit_up, -0.8, -0.5))
    ankle_off = Vector((0.01, 0.075, -0.09))
    ankles = sided(bike['left_peg'] + ankle_off)
    # On tiptoe: the seat is nearly as high as the rider's hip, so the ankle stays 0.14 m up and the
    # foot points down to the ground.
    ground = Vector((0.26, -SEAT_HEIGHT + 0.14, 0.12))
    ankles['L'] = ankles['L'].lerp(ground, foot_down)
    foot_dirs = sided((0.05, -0.45 + 0.35 * sit_up, 1.0))
    foot_dirs['L'] = foot_dirs['L'].lerp(Vector((0.1, -0.8, 0.6)), foot_down)
    knee_poles = sided((0.35 + 0.5 * max(lean, 0), 0.3, 1.0), (-0.35 - 0.5 * max(-lean, 0), 0.3, 1.0))
    return solve(hips, hips_q, spine_q, chest_q, neck_q, head_q, wrists, hand_dirs, elbow_poles,
                 ankles, foot_dirs, knee_poles)


def stand_pose(t=0.0, walk=False, span=1.0):
    """Standing (Idle, t in 0..3 s) or walking in place (Walk, t in 0..1 s, two steps)."""
    if walk:
        ph = 2 * math.pi * t
        stride = 0.34
        hips = Vector((0, 0.925 + 0.022 * math.cos(2 * ph), 0))
        ankles, foot_dirs = {}, {}
        for s, off in (('L', 0.0), ('R', math.pi)):
            a = ph + off
            x = 0.1 if s == 'L' else -0.1
            z = stride * math.cos(a)
            lift = max(0.0, math.sin(a)) * 0.13
            ankles[s] = Vector((x, 0.09 + lift, z - 0.02))
            toe_up = 0.25 * math.sin(a + 0.6)
            foot_dirs[s] = Vector((0.0, -0.4 + toe_up, 1.0))
        swing = math.cos(ph)
        wrists = {'L': Vector((0.24, 0.86, -0.02 - 0.2 * swing)), 'R': Vector((-0.24, 0.86, -0.02 + 0.2 * swing))}
        hips_q = C.rot_y(6 * swing) @ C.rot_x(4)
        spine_q = C.rot_y(-2 * swing) @ C.rot_x(5)
        chest_q = C.rot_y(-8 * swing) @ C.rot_x(4)
        neck_q = C.rot_x(2)
        head_q = Quaternion()
    else:
        ph = 2 * math.pi * t / span
        breath = math.sin(ph * 2)
        hips = Vector((0.012 * math.sin(ph), 0.94, 0))
        ankles = sided((0.11, 0.09, -0.02))
        foot_dirs = sided((0.08, -0.4, 1.0), (-0.08, -0.4, 1.0))
        wrists = sided((0.25, 0.84 + 0.005 * breath, 0.02))
        hips_q = C.rot_z(2 * math.sin(ph))
        spine_q = C.rot_x(2 + breath)
        chest_q = C.rot_x(1 + 2 * breath)
        glance = math.sin(ph) * 35
        neck_q = C.rot_y(glance * 0.4)
        head_q = C.rot_y(glance) @ C.rot_x(-3)
    hand_dirs = sided((0.1, -1.0, 0.15))
    elbow_poles = sided((0.2, 0.0, -1.0))
    knee_poles = sided((0.1, 0.0, 1.0))
    return solve(hips, hips_q, spine_q, chest_q, neck_q, head_q, wrists, hand_dirs, elbow_poles,
                 ankles, foot_dirs, knee_poles)


def clip_pose(name, t):
    if name == 'Ride':
        return ride_pose(t)
    if name == 'LeanLeft':
        return ride_pose(t, lean=1.0)
    if name == 'LeanRight':
        return ride_pose(t, lean=-1.0)
    if name == 'FootDown':
        return ride_pose(t, foot_down=1.0)
    if name == 'RideUpright':
        return ride_pose(t, sit_up=1.0)
    if name == 'Air':
        return ride_pose(t, tuck=1.0)
    if name == 'LookBack':
        return ride_pose(t, look=1.0)
    if name == 'Walk':
        return stand_pose(t, walk=True)
    return stand_pose(t, span=3.0)


def key_clips(arm):
    """One action per clip, each on its own muted NLA track so the exporter writes them all."""
    arm.animation_data_create()
    for name, seconds in CLIPS:
        action = bpy.data.actions.new(name)
        action.id_root = 'OBJECT'
        arm.animation_data.action = action
        frames = int(round(seconds * FPS))
        step = 3 if seconds <= 1.0 else 6
        last = {}
        for f in list(range(0, frames, step)) + [frames]:
            # The last key repeats the first so loops close exactly.
            pose = clip_pose(name, (f % frames) / FPS)
            for bname in BONES:
                pb = arm.pose.bones[bname]
                basis = basis_of(pose, bname)
                q = basis.to_quaternion()
                if bname in last and last[bname].dot(q) < 0:
                    q = -q
                last[bname] = q
                pb.rotation_quaternion = q
                pb.keyframe_insert('rotation_quaternion', frame=f, group=bname)
                if bname == 'Hips':
                    pb.location = basis.translation
                    pb.keyframe_insert('location', frame=f, group=bname)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = 'LINEAR' if name == 'Walk' else 'BEZIER'
        track = arm.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 0, action)
        track.mute = True
        arm.animation_data.action = None
    for pb in arm.pose.bones:
        pb.rotation_quaternion = Quaternion()
        pb.location = Vector()


# ---------------------------------------------------------------- mesh

def seg_distance(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / ab.length_squared))
    return (p - (a + ab * t)).length


def auto_weights(verts, bones, sharp=6.0):
    """Weights from the distance to the candidate bones' segments, the two nearest kept: smooth at
    joints, rigid elsewhere, and the same numbers on every run."""
    segs = [(b, Vector(BONES[b][0]), Vector(BONES[b][1])) for b in bones]
    out = []
    for v in verts:
        p = Vector(v)
        ds = sorted(((seg_distance(p, a, c), name) for (name, a, c) in segs))
        if len(ds) == 1:
            out.append({ds[0][1]: 1.0})
            continue
        (d0, b0), (d1, b1) = ds[0], ds[1]
        w0 = 1.0 / (d0 + 1e-3) ** sharp
        w1 = 1.0 / (d1 + 1e-3) ** sharp
        f1 = w1 / (w0 + w1)
        if f1 < 0.02:
            out.append({b0: 1.0})
        else:
            out.append({b0: round(1 - f1, 4), b1: round(f1, 4)})
    return out


def hring(cx, y, cz, hw, hd, n):
    return [(cx + hw * math.sin(2 * math.pi * i / n), y, cz + hd * math.cos(2 * math.pi * i / n)) for i in range(n)]


def add_weighted(b, prim, mat, bones, sharp=6.0):
    verts, faces = prim
    b.add(verts, faces, mat, weights=auto_weights(verts, bones, sharp))


def chain_tube(b, points, radii, mats, bones, n=8, sharp=6.0):
    verts, faces = S.tube(points, radii, n=n)
    if isinstance(mats, str):
        mats = [mats] * len(faces)
    else:
        mats = [mats[k // n] for k in range(len(faces) - 2)] + [mats[0], mats[-1]]
    b.add(verts, faces, mats, weights=auto_weights(verts, bones, sharp))


def build_mesh(cfg):
    b = C.MeshBuilder()
    g, belly = cfg['build'], cfg['belly']
    legs = 'Legs' if cfg['legs'] else 'Suit'
    # Torso: horizontal rounded sections from the seat of the pants to the shoulders.
    rows = [(0.84, 0.25, 0.17, -0.01), (0.9, 0.34, 0.21, 0.0), (1.0, 0.33, 0.21 * belly, 0.01 * belly),
            (1.1, 0.3 * belly, 0.2 * belly, 0.02 * belly), (1.2, 0.33, 0.21, 0.0), (1.31, 0.38, 0.23, -0.01),
            (1.41, 0.42, 0.21, -0.015), (1.47, 0.24, 0.15, -0.015)]
    n = 10
    rings = [hring(0, y, cz, w / 2 * g, d / 2 * g, n) for (y, w, d, cz) in rows]
    verts, faces = S.loft(rings)
    segmats = [legs, 'Suit', 'Suit', 'SuitAccent', 'Suit', 'Suit', 'Suit']
    mats = [segmats[k // n] for k in range(len(faces) - 2)] + [legs, 'Suit']
    b.add(verts, faces, mats, weights=auto_weights(verts, ['Hips', 'Spine', 'Chest'], 4.0))
    # Neck and helmet.
    add_weighted(b, S.cylinder((0, 1.44, -0.01), (0, 1.57, 0.0), 0.055 * g, n=8), 'Suit', ['Chest', 'Neck', 'Head'])
    helmet(b, cfg)
    for s in (1, -1):
        side = 'L' if s > 0 else 'R'
        # Arm: shoulder to wrist, glove on the hand.
        sh = Vector(BONES[f'UpperArm.{side}'][0])
        el = Vector(BONES[f'LowerArm.{side}'][0])
        wr = Vector(BONES[f'Hand.{side}'][0])
        tip = Vector(BONES[f'Hand.{side}'][1])
        pts = [sh + (sh - el).normalized() * 0.02, sh.lerp(el, 0.5), el, el.lerp(wr, 0.55), wr]
        chain_tube(b, pts, [0.068 * g, 0.056 * g, 0.05 * g, 0.047 * g, 0.038 * g],
                   ['Suit', 'SuitAccent', 'Suit', 'Suit'],
                   [f'Shoulder.{side}', f'UpperArm.{side}', f'LowerArm.{side}', f'Hand.{side}'])
        add_weighted(b, S.sphere(tuple(sh), 0.075 * g, 8, 5), 'Suit', [f'Shoulder.{side}', f'UpperArm.{side}'], 8)
        hand = [wr, wr.lerp(tip, 0.45), tip]
        chain_tube(b, hand, [0.04, 0.045, 0.03], 'Gloves', [f'Hand.{side}'], n=6)
        # Leg: hip to ankle, boot on the foot.
        hip = Vector(BONES[f'UpperLeg.{side}'][0])
        kn = Vector(BONES[f'LowerLeg.{side}'][0])
        an = Vector(BONES[f'Foot.{side}'][0])
        # The shin's tube runs down into the boot so no gap opens when the foot turns.
        pts = [hip + Vector((0, 0.03, 0)), hip.lerp(kn, 0.5), kn, kn.lerp(an, 0.4), an.lerp(kn, 0.05)]
        chain_tube(b, pts, [0.095 * g, 0.08 * g, 0.06 * g, 0.062 * g, 0.05],
                   [legs, legs, legs, 'Boots'], ['Hips', f'UpperLeg.{side}', f'LowerLeg.{side}'])
        # Side sections from heel to toe (z, centre height, half width, half height): the sole sits on
        # the ground and the heel rises over the ankle, where the shin's tube ends inside it.
        boot = [(-0.075, 0.07, 0.05, 0.07), (-0.03, 0.095, 0.06, 0.095), (0.04, 0.065, 0.06, 0.065),
                (0.11, 0.045, 0.055, 0.045), (0.17, 0.035, 0.045, 0.035)]
        x = an.x
        rings = [S.superellipse(x, cy, hw, hh, 8, z + an.z + 0.02) for (z, cy, hw, hh) in boot]
        verts, faces = S.loft(rings)
        b.add(verts, faces, 'Boots', weights=auto_weights(verts, [f'LowerLeg.{side}', f'Foot.{side}'], 8))
    return b


def helmet(b, cfg):
    """A shell whose faces take the visor, goggles or face material by where they point, so the
    openings follow the shell instead of floating boxes."""
    c = Vector((0, 1.645, 0.012))
    r = 0.15
    kind = cfg['helmet']
    w = {'Head': 1.0}
    scale = (1.0, 0.98, 1.08)
    verts, faces = S.sphere(tuple(c), r, 14, 9, scale)
    mats = []
    for f in faces:
        m = sum((Vector(verts[i]) for i in f), Vector()) / len(f) - c
        d = Vector((m.x / scale[0], m.y / scale[1], m.z / scale[2])).normalized()
        mat = 'Helmet'
        if abs(d.x) < 0.22 and d.y > 0.3:
            mat = 'HelmetAccent'  # stripe over the crown
        if kind == 'full' and d.z > 0.5 and -0.2 < d.y < 0.32:
            mat = 'Visor'
        elif kind == 'moto' and d.z > 0.45 and 0.0 < d.y < 0.32:
            mat = 'Visor'
        elif kind == 'open' and d.z > 0.5 and d.y < 0.32:
            mat = 'Visor' if d.y > 0.05 else 'Skin'
        mats.append(mat)
    b.add(verts, faces, mats, weights=w)
    if kind == 'full':
        # Chin bar.
        b.add(*S.sphere((0, 1.56, 0.09), 0.085, 10, 5, (1.0, 0.7, 0.9)), 'Helmet', weights=w)
    elif kind == 'moto':
        # Long chin guard and a peak over the goggles.
        b.add(*S.prism_x([(0.1, 1.56), (0.24, 1.52), (0.25, 1.58), (0.13, 1.62)], -0.06, 0.06), 'Helmet', weights=w)
        b.add(*S.prism_x([(0.08, 1.74), (0.3, 1.72), (0.3, 1.745), (0.1, 1.79)], -0.12, 0.12), 'HelmetAccent',
              weights=w)
    if kind in ('moto', 'open'):
        # Goggle strap round the shell.
        y0, y1 = 1.655, 1.685
        rings = [[(r * 1.012 * math.sin(2 * math.pi * i / 14), y, r * 1.012 * scale[2] * math.cos(2 * math.pi * i / 14)
                   + c.z) for i in range(14)] for y in (y0, y1)]
        verts, faces = S.loft(rings, False, False)
        b.add(verts, faces, 'Black', weights=w, closed=False)


def materials(cfg):
    C.material('Suit', cfg['suit'], roughness=0.6)
    C.material('SuitAccent', cfg['accent'], roughness=0.6)
    if cfg['legs']:
        C.material('Legs', cfg['legs'], roughness=0.7)
    C.material('Helmet', cfg['helmet_col'], metallic=0.1, roughness=0.3)
    C.material('HelmetAccent', cfg['helmet_accent'], metallic=0.1, roughness=0.35)
    C.material('Visor', '#20262e', metallic=0.5, roughness=0.1)
    C.material('Gloves', cfg['gloves'], roughness=0.7)
    C.material('Boots', cfg['boots'], roughness=0.6)
    C.material('Black', '#1e1e22', roughness=0.6)
    C.material('Skin', '#e2ad88', roughness=0.7)


def build(index, path):
    C.reset_scene()
    cfg = RIDERS[index]
    materials(cfg)
    arm = make_armature()
    mesh_b = build_mesh(cfg)
    body = C.make_object(f'Rider{index}', mesh_b)
    body.parent = arm
    mod = body.modifiers.new('Armature', 'ARMATURE')
    mod.object = arm
    key_clips(arm)
    C.export_glb(path, animations=True)
    return mesh_b.triangles()
