"""Shared pieces of the asset scripts: scene reset, palette materials, a mesh builder and the exporter.

Geometry is written in glTF coordinates (x = the model's left, y = up, z = the model's front) and turned
into Blender's Z-up frame only when an object is made, so every script reads like the contract in
README.md. Meshes are built from explicit vertex and face lists in a fixed order: Blender's own
primitive operators do not always give the same face order between runs, which would break
byte-identical rebuilds.
"""
import math

import bpy
from mathutils import Matrix, Quaternion, Vector

# glTF (x, y, z) -> Blender (x, -z, y): a proper rotation, so windings and handedness survive.
TO_BLENDER = Matrix(((1, 0, 0, 0), (0, 0, -1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))


def to_blender(p):
    return Vector((p[0], -p[2], p[1]))


def reset_scene():
    """An empty scene with nothing left over from the previous model."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    scene.frame_start = 0
    scene.frame_end = 30
    return scene


def srgb(r, g, b):
    """Palette colours are picked by eye in sRGB; materials want linear values."""
    def lin(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return (lin(r), lin(g), lin(b), 1.0)


def hexcol(code):
    code = code.lstrip('#')
    return srgb(int(code[0:2], 16) / 255, int(code[2:4], 16) / 255, int(code[4:6], 16) / 255)


def material(name, color, metallic=0.0, roughness=0.6, emission=None, texture=None):
    """A Principled material; `color` is a '#rrggbb' string or a linear RGBA tuple."""
    existing = bpy.data.materials.get(name)
    if existing is not None:
        return existing
    if isinstance(color, str):
        color = hexcol(color)
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes['Principled BSDF']
    bsdf.inputs['Base Color'].default_value = color
    bsdf.inputs['Metallic'].default_value = metallic
    bsdf.inputs['Roughness'].default_value = roughness
    bsdf.inputs['Specular'].default_value = 0.3
    if emission is not None:
        if isinstance(emission, str):
            emission = hexcol(emission)
        bsdf.inputs['Emission'].default_value = emission
        bsdf.inputs['Emission Strength'].default_value = 1.0
    if texture is not None:
        image = bpy.data.images.load(texture, check_existing=True)
        node = mat.node_tree.nodes.new('ShaderNodeTexImage')
        node.image = image
        node.interpolation = 'Linear'
        mat.node_tree.links.new(node.outputs['Color'], bsdf.inputs['Base Color'])
    mat.diffuse_color = color
    return mat


def _signed_volume(verts, faces):
    vol = 0.0
    for f in faces:
        a = verts[f[0]]
        for i in range(1, len(f) - 1):
            b, c = verts[f[i]], verts[f[i + 1]]
            vol += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
                    + a[2] * (b[0] * c[1] - b[1] * c[0]))
    return vol / 6.0


def _is_solid(verts, faces):
    """True if the faces close a volume: every edge, matched by position, is met once in each direction.
    Only such a surface may cull its back faces: through a hole or past an open edge its inside shows."""
    keys = {}
    def key(i):
        v = verts[i]
        return keys.setdefault((round(v[0], 5), round(v[1], 5), round(v[2], 5)), len(keys))
    edges = {}
    for f in faces:
        corners = [key(i) for i in f]
        for a, b in zip(corners, corners[1:] + corners[:1]):
            if a != b:
                edges[(a, b)] = edges.get((a, b), 0) + 1
    return bool(edges) and all(n == 1 and edges.get((b, a)) == 1 for (a, b), n in edges.items())


class MeshBuilder:
    """Collects primitives (vertices in model space, faces, a material per face, optional UVs)."""

    def __init__(self):
        self.verts = []
        self.faces = []
        self.face_mats = []
        self.face_uvs = []
        self.face_smooth = []
        self.mat_names = []
        self.has_uvs = False
        self.weights = []
        self.two_sided = set()  # materials on a surface that is not solid: drawn from both sides

    def add(self, verts, faces, mat, uvs=None, smooth=False, closed=True, weights=None):
        """Appends one primitive. A closed primitive is turned outwards if it came out inside-out.
        `mat` is a material name or one name per face; `uvs`, if given, is one (u, v) list per face,
        corner for corner; `weights`, if given, is one {bone: weight} per vertex (or one for all)."""
        verts = [tuple(float(c) for c in v) for v in verts]
        faces = [list(f) for f in faces]
        if closed and _signed_volume(verts, faces) < 0:
            faces = [list(reversed(f)) for f in faces]
            if uvs is not None:
                uvs = [list(reversed(u)) for u in uvs]
        mats = mat if isinstance(mat, (list, tuple)) else [mat] * len(faces)
        for m in mats:
            if m not in self.mat_names:
                self.mat_names.append(m)
        if not (closed and _is_solid(verts, faces)):
            self.two_sided.update(mats)
        if weights is None:
            weights = {}
        if isinstance(weights, dict):
            weights = [weights] * len(verts)
        base = len(self.verts)
        self.verts.extend(verts)
        self.weights.extend(weights)
        for i, f in enumerate(faces):
            self.faces.append([base + k for k in f])
            self.face_mats.append(self.mat_names.index(mats[i]))
            self.face_smooth.append(smooth)
            if uvs is not None:
                self.has_uvs = True
                self.face_uvs.append([tuple(uv) for uv in uvs[i]])
            else:
                self.face_uvs.append([(0.0, 0.0)] * len(f))
        return self

    def transformed(self, fn):
        """Maps every vertex added so far through fn (model space to model space)."""
        self.verts = [tuple(fn(v)) for v in self.verts]
        return self

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)


def make_object(name, builder=None, parent=None, position=(0, 0, 0), rotation=None, collection=None):
    """An object at `position` (model space) with an optional rotation (a mathutils Quaternion in glTF
    axes); the builder's vertices are in model space and are moved into the object's own frame."""
    world = Matrix.Translation(Vector(position))
    if rotation is not None:
        world = world @ rotation.to_matrix().to_4x4()
    if builder is not None and builder.faces:
        mesh = bpy.data.meshes.new(name)
        inv = world.inverted()
        local = [TO_BLENDER @ (inv @ Vector(v)) for v in builder.verts]
        mesh.from_pydata([tuple(v) for v in local], [], builder.faces)
        for mname in builder.mat_names:
            mesh.materials.append(bpy.data.materials[mname])
            if mname in builder.two_sided:
                bpy.data.materials[mname]['two_sided'] = True
        for i, poly in enumerate(mesh.polygons):
            poly.material_index = builder.face_mats[i]
            poly.use_smooth = builder.face_smooth[i]
        if builder.has_uvs:
            layer = mesh.uv_layers.new(name='UVMap')
            for i, poly in enumerate(mesh.polygons):
                for k, li in enumerate(poly.loop_indices):
                    layer.data[li].uv = builder.face_uvs[i][k]
        mesh.validate(clean_customdata=False)
        mesh.update()
        obj = bpy.data.objects.new(name, mesh)
        groups = {}
        for i, w in enumerate(builder.weights):
            for bone in sorted(w):
                if bone not in groups:
                    groups[bone] = obj.vertex_groups.new(name=bone)
                groups[bone].add([i], w[bone], 'REPLACE')
    else:
        obj = bpy.data.objects.new(name, None)
        obj.empty_display_size = 0.05
    (collection or bpy.context.scene.collection).objects.link(obj)
    blender_world = TO_BLENDER @ world @ TO_BLENDER.inverted()
    if parent is not None:
        obj.parent = parent
        obj.matrix_parent_inverse = Matrix.Identity(4)
        obj.matrix_basis = parent.matrix_world.inverted() @ blender_world
    else:
        obj.matrix_basis = blender_world
    obj.rotation_mode = 'QUATERNION'
    bpy.context.view_layer.update()
    return obj


def rot_x(deg):
    return Quaternion((1, 0, 0), math.radians(deg))


def rot_y(deg):
    return Quaternion((0, 1, 0), math.radians(deg))


def rot_z(deg):
    return Quaternion((0, 0, 1), math.radians(deg))


def export_glb(path, animations=False):
    # A material only ever seen on solids culls its back faces: half the triangles a renderer sets up.
    for mat in bpy.data.materials:
        mat.use_backface_culling = not mat.get('two_sided', False)
    bpy.context.view_layer.update()
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format='GLB',
        export_yup=True,
        export_apply=True,
        export_texcoords=True,
        export_normals=True,
        export_materials='EXPORT',
        export_image_format='AUTO',
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_animations=animations,
        export_frame_range=False,
        export_force_sampling=True,
        export_optimize_animation_size=animations,
        export_nla_strips=True,
        export_def_bones=False,
        export_skins=animations,
        export_morph=False,
        use_selection=False,
    )
