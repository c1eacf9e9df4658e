"""Renders exported .glb files side by side to a PNG, to look at the art (the PNGs stay out of git).

blender -b --factory-startup --python-exit-code 1 --python tools/assets/preview.py -- \
    OUT.png VIEW GAP FILE.glb [FILE.glb ...]
VIEW is one of: front34, rear34, side (the right), left, front, rear, top, low, row. GAP is the spacing in metres along the row
(0 lays them out by their widths). A file may be followed by @ANIM:FRAME to pose a rider; an entry
starting with = shares the previous slot, moved by a glTF offset given last: =FILE@ANIM:FRAME@X,Y,Z
(a rider on the previous bike's seat).
"""
import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still uses numpy.bool, which numpy 1.24 removed.
if not hasattr(numpy, 'bool'):
    numpy.bool = bool

args = sys.argv[sys.argv.index('--') + 1:]
out, view, gap = args[0], args[1], float(args[2])
files = args[3:]

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene

placed = []
x = 0.0
last_shift = 0.0
for entry in files:
    overlay = entry.startswith('=')
    parts = entry.lstrip('=').split('@')
    path = parts[0]
    anim = parts[1] if len(parts) > 1 else ''
    offset = [float(c) for c in parts[2].split(',')] if len(parts) > 2 else [0, 0, 0]
    before = set(bpy.data.objects)
    bpy.ops.import_scene.gltf(filepath=path)
    new = [o for o in bpy.data.objects if o not in before]
    roots = [o for o in new if o.parent is None]
    if anim:
        name, _, frame = anim.partition(':')
        for o in new:
            if o.type == 'ARMATURE':
                # Each rider gets its own NLA strip shifted so that scene frame 0 shows the wanted frame
                # (the scene has one current frame for everything).
                o.animation_data_create()
                action = next(a for a in bpy.data.actions if a.name.split('_')[0] == name)
                for tr in o.animation_data.nla_tracks:
                    tr.mute = True
                o.animation_data.action = None
                track = o.animation_data.nla_tracks.new()
                track.strips.new(name, -int(frame or 0), action)
        scene.frame_set(0)
    bpy.context.view_layer.update()
    pts = [o.matrix_world @ Vector(c) for o in new if o.type == 'MESH' for c in o.bound_box]
    along_z = os.environ.get('PREVIEW_AXIS') == 'z'
    lo = min(-p.y if along_z else p.x for p in pts)
    hi = max(-p.y if along_z else p.x for p in pts)
    width = hi - lo
    if overlay:
        slot = Vector((0, -last_shift, 0)) if os.environ.get('PREVIEW_AXIS') == 'z' else Vector((last_shift, 0, 0))
        for r in roots:
            r.location += slot + Vector((offset[0], -offset[2], offset[1]))
        placed.extend(new)
        continue
    shift = x - lo if gap == 0 else x
    for r in roots:
        if os.environ.get('PREVIEW_AXIS') == 'z':
            r.location.y -= shift
        else:
            r.location.x += shift
    last_shift = shift
    x += (width + 0.4) if gap == 0 else gap
    placed.extend(new)
bpy.context.view_layer.update()

pts = [o.matrix_world @ Vector(c) for o in placed if o.type == 'MESH' for c in o.bound_box]
lo = Vector((min(p.x for p in pts), min(p.y for p in pts), min(p.z for p in pts)))
hi = Vector((max(p.x for p in pts), max(p.y for p in pts), max(p.z for p in pts)))
centre = (lo + hi) / 2
size = (hi - lo).length

# Ground, light, sky.
mesh = bpy.data.meshes.new('Ground')
g = max(size * 3, 20)
mesh.from_pydata([(-g, -g, 0), (g, -g, 0), (g, g, 0), (-g, g, 0)], [], [(0, 1, 2, 3)])
ground = bpy.data.objects.new('Ground', mesh)
gm = bpy.data.materials.new('GroundMat')
gm.use_nodes = True
gm.node_tree.nodes['Principled BSDF'].inputs['Base Color'].default_value = (0.32, 0.42, 0.24, 1)
mesh.materials.append(gm)
scene.collection.objects.link(ground)
ground.location.z = lo.z - 0.001

sun = bpy.data.objects.new('Sun', bpy.data.lights.new('Sun', 'SUN'))
sun.data.energy = 3.5
sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(35))
scene.collection.objects.link(sun)
world = bpy.data.worlds.new('World')
world.use_nodes = True
world.node_tree.nodes['Background'].inputs['Color'].default_value = (0.55, 0.7, 0.9, 1)
world.node_tree.nodes['Background'].inputs['Strength'].default_value = 0.8
scene.world = world

# glTF +Z front is Blender -Y; the bike's right side is Blender -X.
dirs = {
    'front34': Vector((-0.8, -1.0, 0.45)),
    'rear34': Vector((-0.7, 1.0, 0.5)),
    'cockpit': Vector((0.0, 1.0, 0.9)),
    'side': Vector((-1.0, 0.0, 0.12)),
    'left': Vector((1.0, 0.0, 0.12)),
    'rear': Vector((0.0, 1.0, 0.25)),
    'front': Vector((0.0, -1.0, 0.2)),
    'top': Vector((0.01, 0.01, 1.0)),
    'low': Vector((-0.5, -1.0, 0.12)),
    'row': Vector((0.0, -1.0, 0.18)),
}
d = dirs[view].normalized()
cam = bpy.data.objects.new('Camera', bpy.data.cameras.new('Camera'))
scene.collection.objects.link(cam)
rot = (-d).to_track_quat('-Z', 'Y')
right, up = rot @ Vector((1, 0, 0)), rot @ Vector((0, 1, 0))
aspect = int(os.environ.get('PREVIEW_W', 1280)) / int(os.environ.get('PREVIEW_H', 720))
rs = [p.dot(right) for p in pts]
us = [p.dot(up) for p in pts]
mid = right * ((min(rs) + max(rs)) / 2) + up * ((min(us) + max(us)) / 2)
mid += d * d.dot(centre)
span = max(max(rs) - min(rs), (max(us) - min(us)) * aspect) * 1.1
cam.rotation_euler = rot.to_euler()
if os.environ.get('PREVIEW_PERSP'):
    cam.data.lens = 40
    cam.location = mid + d * (span / (2 * math.tan(cam.data.angle / 2)) + size * 0.3)
else:
    cam.data.type = 'ORTHO'
    cam.data.ortho_scale = span
    cam.location = mid + d * (size * 2 + 10)
    cam.data.clip_end = size * 6 + 100
scene.camera = cam

scene.render.engine = 'BLENDER_EEVEE'
scene.eevee.taa_render_samples = 16
scene.eevee.use_soft_shadows = True
scene.render.resolution_x = int(os.environ.get('PREVIEW_W', 1280))
scene.render.resolution_y = int(os.environ.get('PREVIEW_H', 720))
scene.render.filepath = out
scene.view_settings.view_transform = 'Standard'
bpy.ops.render.render(write_still=True)
