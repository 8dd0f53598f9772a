"""Seeds of GL state a script sets before the engine draws: each hostile setting, made at once, from
a GL node's draw handler or after a frame, that once spoiled every later frame."""

from seeds import in_scene, seed

GL_STENCIL_TEST, GL_FRONT = 0x0B90, 0x0404
GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST = 0x0B44, 0x0B71, 0x0C11
GL_EQUAL, GL_FUNC_REVERSE_SUBTRACT = 0x0202, 0x800B


def drawn_scene(e):
    in_scene(e, "cc.Sprite", "create", "fuzz.png")
    in_scene(e, "cc.LayerColor", "create")


@seed("gl-state-quarter-viewport-from-a-gl-node")
def _(e):
    drawn_scene(e)
    e.gl_state("gl.viewport", "glNode", 0, 0, 160, 240)


@seed("gl-state-reversed-blend-equation")
def _(e):
    drawn_scene(e)
    e.gl_state("gl.blendEquation", "now", GL_FUNC_REVERSE_SUBTRACT)
    e.gl_state("gl.blendEquationSeparate", "glNode", GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT)


@seed("gl-state-stencil-test-nothing-passes")
def _(e):
    drawn_scene(e)
    e.gl_state("gl.enable", "glNode", GL_STENCIL_TEST)
    e.gl_state("gl.stencilFunc", "glNode", GL_EQUAL, 1, 255)


@seed("gl-state-culled-fronts")
def _(e):
    drawn_scene(e)
    e.gl_state("gl.enable", "now", GL_CULL_FACE)
    e.gl_state("gl.cullFace", "glNode", GL_FRONT)


@seed("gl-state-depth-range-and-clear-depth-after-a-frame")
def _(e):
    drawn_scene(e)
    e.gl_state("gl.depthRangef", "afterDraw", 1, 1)
    e.gl_state("gl.clearDepthf", "afterDraw", 0)
    e.gl_state("gl.enable", "afterDraw", GL_DEPTH_TEST)


@seed("gl-state-depth-test-colour-mask-and-scissor-from-a-gl-node")
def _(e):
    drawn_scene(e)
    e.gl_state("gl.scissor", "glNode", 0, 0, 1, 1)
    e.gl_state("gl.enable", "glNode", GL_SCISSOR_TEST)
    e.gl_state("gl.colorMask", "glNode", 0, 0, 0, 0)
    e.gl_state("gl.enable", "glNode", GL_DEPTH_TEST)
