#!/usr/bin/env python3
"""The test BIOS's GTE mesh: two cubes turned, projected, lit and depth-cued
by the GTE, their faces that face the viewer drawn as Gouraud
quadrilaterals in the order of an ordering table by the Z that the GTE
averaged, in the display's right half beside the scene.

Usage: mesh.py OUTPUT.h
writes the tables the BIOS loads into the GTE. gpu_model.py draws what the
GTE model makes of them; check_boot.py checks the results the BIOS keeps."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', '..', 'devices', 'cpu', 'psx'))
import gte_model  # noqa: E402
from gte_model import FLAG, MAC0, OTZ, RGB, RGB0, RGB1, RGB2, SXY0, SXY1, SXY2  # noqa: E402

# where it draws, and the ordering table's size
AREA = (320, 0, 511, 199)
BACKGROUND = 0x00301810
OT_SIZE = 256
HALF = 120  # half a cube's edge, in model units

# the commands, sf 1; lighting with lm 1, so that a light from behind adds nothing
RTPT, RTPS, NCLIP, AVSZ4 = 0x0080030, 0x0080001, 0x1400006, 0x158002e
NCDT, NCDS = 0x0080416, 0x0080413
POLYGON_CODE = 0x38

# corner k has x, y and z positive as its bits 0, 1 and 2 are set
CORNERS = [tuple(HALF if k & (1 << axis) else -HALF for axis in range(3)) for k in range(8)]
NORMAL_LENGTH = 0x1000
NORMALS = [tuple(round(NORMAL_LENGTH * c / (HALF * math.sqrt(3))) for c in corner) for corner in CORNERS]
# each face's corners in the GPU's order (two triangles 0 1 2 and 1 2 3),
# wound so that a face towards the viewer has a positive area, and its colour
FACES = (((0, 1, 2, 3), 0x3040e0), ((5, 4, 7, 6), 0x40d030), ((4, 0, 6, 2), 0xf06040),
         ((1, 5, 3, 7), 0x40e0e0), ((4, 5, 0, 1), 0xd040d0), ((2, 3, 6, 7), 0xd0d040))  # 0xBBGGRR


def fixed(value):
    return int(round(value * 0x1000))


def rotation(ax, ay, az):
    """rows of Rz Ry Rx in 1.3.12"""
    cx, sx, cy, sy, cz, sz = math.cos(ax), math.sin(ax), math.cos(ay), math.sin(ay), math.cos(az), math.sin(az)
    rx = ((1, 0, 0), (0, cx, -sx), (0, sx, cx))
    ry = ((cy, 0, sy), (0, 1, 0), (-sy, 0, cy))
    rz = ((cz, -sz, 0), (sz, cz, 0), (0, 0, 1))

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(rz, mul(ry, rx))


def light_matrix(turn):
    """two lights from the viewer's side, taken back into the cube's own
    frame (their directions times the rotation) so that the unturned
    normals light as the turned faces would"""
    lights = []
    for direction in ((-0.45, -0.55, -0.7), (0.8, 0.2, -0.55), (0.0, 0.0, 0.0)):
        size = math.sqrt(sum(c * c for c in direction)) or 1
        unit = [c / size for c in direction]
        lights.append([fixed(sum(unit[i] * turn[i][j] for i in range(3))) for j in range(3)])
    return lights


def pack(lo, hi):
    return (lo & 0xffff) | ((hi & 0xffff) << 16)


def matrix_words(m):
    e = [m[i][j] for i in range(3) for j in range(3)]
    return [pack(e[0], e[1]), pack(e[2], e[3]), pack(e[4], e[5]), pack(e[6], e[7]), e[8] & 0xffff]


# the two cubes: a near one to the upper left, a far one turned otherwise
CUBES = ((rotation(0.55, 0.75, 0.1), (-50, -30, 900)), (rotation(-0.35, 0.4, 0.6), (80, 60, 1150)))
COLOURS = ((0x1000, 0x0300, 0), (0x0e00, 0x0500, 0), (0x0c00, 0x0b00, 0))  # rows R, G, B; one column per light


def control(cube):
    """the 32 control registers for one cube"""
    turn, translation = cube
    rows = [[fixed(c) for c in row] for row in turn]
    cr = matrix_words(rows)
    cr += [t & 0xffffffff for t in translation]
    cr += matrix_words(light_matrix(turn))
    cr += [0x180, 0x160, 0x200]  # the background colour
    cr += matrix_words(COLOURS)
    cr += [0x0200, 0x0300, 0x0700]  # the far colour
    cr += [416 << 16, 100 << 16, 240]  # the screen's centre, the projection distance
    cr += [(-1100) & 0xffff, 1100 * 19000]  # IR0 0 near, about 0x900 at the back
    cr += [0, 0x40, 0]  # ZSF4: OTZ is a sixteenth of the four Z's sum
    return cr


def vertex_words(points):
    words = []
    for x, y, z in points:
        words += [pack(x, y), z & 0xffff]
    return words


class Run:
    """The GTE model through the BIOS's steps: the faces drawn with their
    ordering table index, in the order they were put in it, and the results
    of the first face drawn."""

    def __init__(self):
        self.faces = []
        self.results = None
        for cube in CUBES:
            gte = gte_model.Gte([0] * 32, [0] * 32)
            for reg, value in enumerate(control(cube)):
                gte.write_cr(reg, value)
            for corners, colour in FACES:
                self.face(gte, corners, colour)

    @staticmethod
    def load(gte, first, words):
        for k, word in enumerate(words):
            gte.write_dr(first + k, word)

    def face(self, gte, corners, colour):
        points = [CORNERS[c] for c in corners]
        normals = [NORMALS[c] for c in corners]
        self.load(gte, 0, vertex_words(points[:3]))
        gte.docop2(RTPT)
        gte.docop2(NCLIP)
        if gte_model.s32(gte.read_dr(MAC0)) <= 0:
            return
        xy = [gte.read_dr(SXY0)]
        self.load(gte, 0, vertex_words(points[3:]))
        gte.docop2(RTPS)
        flag_rtps = gte.read_cr(FLAG)
        xy += [gte.read_dr(SXY0), gte.read_dr(SXY1), gte.read_dr(SXY2)]
        gte.docop2(AVSZ4)
        otz = gte.read_dr(OTZ)
        self.load(gte, 0, vertex_words(normals[:3]))
        gte.write_dr(RGB, colour | (POLYGON_CODE << 24))
        gte.docop2(NCDT)
        flag_ncdt = gte.read_cr(FLAG)
        rgb = [gte.read_dr(RGB0), gte.read_dr(RGB1), gte.read_dr(RGB2)]
        self.load(gte, 0, vertex_words(normals[3:]))
        gte.docop2(NCDS)
        rgb.append(gte.read_dr(RGB2))
        if self.results is None:
            self.results = (flag_rtps, xy[3], flag_ncdt, otz, rgb[3])
        words = []
        for k in range(4):
            words += [rgb[k], xy[k]]
        self.faces.append((min(otz, OT_SIZE - 1), words))

    def order(self):
        """the packets as the list reaches them: the table from its last
        entry down, and in each entry the last one put in first"""
        out = []
        for index in range(OT_SIZE - 1, -1, -1):
            out += [words for z, words in reversed(self.faces) if z == index]
        return out


def environment():
    """the GP0 words the BIOS sends before the list"""
    x1, y1, x2, y2 = AREA
    return [0xe1000000, 0xe3000000 | x1 | (y1 << 10), 0xe4000000 | x2 | (y2 << 10), 0xe5000000, 0xe6000000,
            0x02000000 | BACKGROUND, (y1 << 16) | x1, ((y2 - y1 + 1) << 16) | (x2 - x1 + 1)]


def draw(gpu):
    """the mesh as the BIOS draws it, into gpu_model's GPU"""
    for word in environment():
        gpu.write(word)
    for words in Run().order():
        for word in words:
            gpu.write(word)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__ + '\n')
        return 2
    lines = ['/* Generated by mesh.py; do not edit. */',
             '#define MESH_OT_SIZE %du' % OT_SIZE,
             '#define MESH_CUBES %du' % len(CUBES),
             '#define MESH_FACES %du' % len(FACES),
             '#define MESH_ENVIRONMENT_WORDS %du' % len(environment()),
             '#define MESH_RTPT 0x%07xu' % RTPT, '#define MESH_RTPS 0x%07xu' % RTPS,
             '#define MESH_NCLIP 0x%07xu' % NCLIP, '#define MESH_AVSZ4 0x%07xu' % AVSZ4,
             '#define MESH_NCDT 0x%07xu' % NCDT, '#define MESH_NCDS 0x%07xu' % NCDS,
             '#define MESH_CODE 0x%02xu' % POLYGON_CODE]

    def array(name, words):
        lines.append('static const u32 %s[] = {' % name)
        lines.extend('\t' + ', '.join('0x%08x' % w for w in words[i:i + 8]) + ',' for i in range(0, len(words), 8))
        lines.append('};')
    array('mesh_environment', environment())
    array('mesh_control', [w for cube in CUBES for w in control(cube)])
    array('mesh_corners', vertex_words(CORNERS))
    array('mesh_normals', vertex_words(NORMALS))
    lines.append('/* each face: four corners, then its colour */')
    array('mesh_faces', [w for corners, colour in FACES for w in list(corners) + [colour]])
    with open(argv[1], 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
