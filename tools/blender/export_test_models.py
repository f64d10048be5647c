"""Builds a small figure in Blender and exports it as the loader's Blender test models.

Usage (an authoring step, not part of the build; the exported files are committed):
    blender --background --factory-startup --python tools/blender/export_test_models.py -- OUT_DIR

The figure: a column 2 m tall (8 sides, 8 rings) skinned to an armature of two bones, "Lower"
from the origin to 1 m up and "Upper" from there to 2 m, the vertex groups blending linearly
between 0.75 m and 1.25 m; a base colour from a 4 x 4 texture (left half red, right half blue)
made here, and a vertex colour per point that darkens the bottom ring. Exported twice by Blender's
own glTF exporter: Blender.glb (binary, texture inside) and Blender.gltf with Blender.bin and
BlenderTexture.png beside it.
"""
import math
import os
import sys

import bmesh
import bpy

out = sys.argv[sys.argv.index("--") + 1] if "--" in sys.argv else "."
os.makedirs(out, exist_ok=True)

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene

# The column, Blender's +Z up (the exporter turns it to glTF's +Y up).
mesh = bpy.data.meshes.new("Column")
bm = bmesh.new()
sides, rings, radius, height = 8, 8, 0.15, 2.0
grid = []
for r in range(rings + 1):
    z = height * r / rings
    grid.append([bm.verts.new((radius * math.cos(2 * math.pi * k / sides),
                               radius * math.sin(2 * math.pi * k / sides), z)) for k in range(sides)])
for r in range(rings):
    for k in range(sides):
        k2 = (k + 1) % sides
        bm.faces.new((grid[r][k], grid[r][k2], grid[r + 1][k2], grid[r + 1][k]))
bm.faces.new(list(reversed(grid[0])))
bm.faces.new(grid[rings])
uv = bm.loops.layers.uv.new("UVMap")
for face in bm.faces:
    for loop in face.loops:
        x, y, z = loop.vert.co
        loop[uv].uv = ((math.atan2(y, x) / (2 * math.pi)) % 1.0, z / height)
bm.to_mesh(mesh)
bm.free()
# One colour per vertex (point domain): linear 0.25 grey on the bottom ring, white above.
colour = mesh.color_attributes.new("Col", "FLOAT_COLOR", "POINT")
for v in mesh.vertices:
    shade = 0.25 if v.co.z < 1e-6 else 1.0
    colour.data[v.index].color = (shade, shade, shade, 1.0)
column = bpy.data.objects.new("Column", mesh)
scene.collection.objects.link(column)

# Its texture, made here: left half red, right half blue.
image = bpy.data.images.new("BlenderTexture", 4, 4, alpha=True)
pixels = []
for y in range(4):
    for x in range(4):
        pixels += [1.0, 0.0, 0.0, 1.0] if x < 2 else [0.0, 0.0, 1.0, 1.0]
image.pixels = pixels
image.file_format = "PNG"
image.pack()

material = bpy.data.materials.new("Painted")
material.use_nodes = True
nodes, links = material.node_tree.nodes, material.node_tree.links
bsdf = nodes["Principled BSDF"]
tex = nodes.new("ShaderNodeTexImage")
tex.image = image
tex.interpolation = "Closest"
links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
bsdf.inputs["Roughness"].default_value = 0.8
bsdf.inputs["Metallic"].default_value = 0.0
mesh.materials.append(material)

# The armature and the weights.
armature = bpy.data.armatures.new("Rig")
rig = bpy.data.objects.new("Rig", armature)
scene.collection.objects.link(rig)
bpy.context.view_layer.objects.active = rig
bpy.ops.object.mode_set(mode="EDIT")
lower = armature.edit_bones.new("Lower")
lower.head, lower.tail = (0, 0, 0), (0, 0, 1)
upper = armature.edit_bones.new("Upper")
upper.head, upper.tail = (0, 0, 1), (0, 0, 2)
upper.parent = lower
upper.use_connect = True
bpy.ops.object.mode_set(mode="OBJECT")

groups = {name: column.vertex_groups.new(name=name) for name in ("Lower", "Upper")}
for v in mesh.vertices:
    t = min(max((v.co.z - 0.75) / 0.5, 0.0), 1.0)
    if t < 1.0:
        groups["Lower"].add([v.index], 1.0 - t, "REPLACE")
    if t > 0.0:
        groups["Upper"].add([v.index], t, "REPLACE")
column.parent = rig
modifier = column.modifiers.new("Rig", "ARMATURE")
modifier.object = rig

common = dict(use_selection=False, export_apply=False, export_animations=False, export_skins=True,
              export_colors=True, export_materials="EXPORT", export_yup=True)
bpy.ops.export_scene.gltf(filepath=os.path.join(out, "Blender.glb"), export_format="GLB", **common)
bpy.ops.export_scene.gltf(filepath=os.path.join(out, "Blender.gltf"), export_format="GLTF_SEPARATE", **common)
