"""The game's icon for the desktop's menus: four rune tiles, as a piece of the board, on a night-blue
plate with a gold rim. It is drawn with vector paths and gradients only, so one drawing makes both
the pictures of each size and the scalable SVG. Small sizes leave out the detail a few pixels
cannot show and keep the rim and the gaps on whole pixels."""
import math

import cairo

from common import mix, rounded_rect, surf_to_rgba
from palette import GLYPHS, class_rgb

# The four runes of the icon, left to right, top to bottom: red, blue, green, yellow.
ICON_RUNES = (1, 5, 4, 3)
NIGHT_TOP = (0.20, 0.11, 0.32)
NIGHT_BOTTOM = (0.04, 0.04, 0.14)
GOLD = (0.98, 0.80, 0.42)
BRONZE = (0.62, 0.42, 0.20)


def _layout(s):
    """The plate's inset and corner, the rim's width and the tiles' origin, size and gap on an s x s
    canvas; snapped to whole pixels below 64, where a half pixel shows as a blur."""
    if s >= 64:
        inset = s * 0.035
        rim = s * 0.04
        pad = s * 0.06
        gap = s * 0.045
    else:
        inset = 0 if s < 24 else 1
        rim = max(1, round(s * 0.05))
        pad = max(1, round(s * 0.04))
        # the gap takes up the odd pixel, so that both tiles are as wide and start on a pixel
        gap = 1 if (s - 2 * (inset + rim + pad)) % 2 else 2
    inner = s - 2 * (inset + rim + pad)
    tile = (inner - gap) / 2
    return inset, rim, inset + rim + pad, tile, gap


def _glyph(ctx, cls, x, y, size, width):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(width)
    for stroke in GLYPHS[cls]:
        kind = stroke[0]
        if kind == "l":
            ctx.move_to(x + stroke[1] * size, y + stroke[2] * size)
            ctx.line_to(x + stroke[3] * size, y + stroke[4] * size)
            ctx.stroke()
        else:
            ctx.new_sub_path()
            cx, cy, r = x + stroke[1] * size, y + stroke[2] * size, stroke[3] * size
            if kind == "a":
                ctx.arc(cx, cy, r, math.radians(stroke[4]), math.radians(stroke[5]))
            else:
                ctx.arc(cx, cy, r, 0, 2 * math.pi)
            if kind == "d":
                ctx.fill()
            else:
                ctx.stroke()


def _tile(ctx, cls, x, y, t, detail):
    col = class_rgb(cls)
    radius = t * 0.22
    # body: lit from the upper left, as the board's tiles are
    light = cairo.RadialGradient(x + t * 0.3, y + t * 0.25, 0, x + t * 0.3, y + t * 0.25, t * 1.15)
    light.add_color_stop_rgb(0, *mix(col, (1, 1, 1), 0.35))
    light.add_color_stop_rgb(0.55, *col)
    light.add_color_stop_rgb(1, *mix(col, (0, 0, 0), 0.45))
    rounded_rect(ctx, x, y, t, t, radius)
    ctx.set_source(light)
    ctx.fill()
    if not detail:
        return
    rim = max(1.0, t / 28)
    rounded_rect(ctx, x + rim / 2, y + rim / 2, t - rim, t - rim, radius)
    ctx.set_line_width(rim)
    ctx.set_source_rgba(*mix(col, (0, 0, 0), 0.55), 0.7)
    ctx.stroke()
    width = max(1.5, t / 11)
    # the glyph cut into the tile: a light edge below and right, the dark groove over it
    ctx.set_source_rgba(*mix(col, (1, 1, 1), 0.75), 0.8)
    _glyph(ctx, cls, x + t * 0.2 + width * 0.35, y + t * 0.2 + width * 0.35, t * 0.6, width)
    ctx.set_source_rgba(*mix(col, (0.05, 0.02, 0.05), 0.75), 0.92)
    _glyph(ctx, cls, x + t * 0.2, y + t * 0.2, t * 0.6, width)
    # gloss
    ctx.save()
    ctx.translate(x + t * 0.42, y + t * 0.24)
    ctx.scale(t * 0.3, t * 0.13)
    gloss = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    gloss.add_color_stop_rgba(0, 1, 1, 1, 0.45)
    gloss.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(gloss)
    ctx.fill()


def draw_icon(ctx, s):
    """Draws the icon on an s x s canvas through the cairo context ctx."""
    inset, rim, origin, tile, gap = _layout(s)
    detail = s >= 32
    plate = s - 2 * inset
    corner = s * 0.18
    fill = cairo.LinearGradient(0, inset, 0, s - inset)
    fill.add_color_stop_rgb(0, *NIGHT_TOP)
    fill.add_color_stop_rgb(1, *NIGHT_BOTTOM)
    rounded_rect(ctx, inset, inset, plate, plate, corner)
    ctx.set_source(fill)
    ctx.fill()
    gold = cairo.LinearGradient(0, inset, 0, s - inset)
    gold.add_color_stop_rgb(0, *mix(GOLD, (1, 1, 1), 0.2))
    gold.add_color_stop_rgb(0.5, *GOLD)
    gold.add_color_stop_rgb(1, *BRONZE)
    rounded_rect(ctx, inset + rim / 2, inset + rim / 2, plate - rim, plate - rim, corner - rim / 2)
    ctx.set_line_width(rim)
    ctx.set_source(gold)
    ctx.stroke()
    for k, cls in enumerate(ICON_RUNES):
        x = origin + (k % 2) * (tile + gap)
        y = origin + (k // 2) * (tile + gap)
        _tile(ctx, cls, x, y, tile, detail)


def icon(w, h):
    """The icon as a picture of w x h pixels (w = h)."""
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_GOOD)
    draw_icon(ctx, w)
    return surf_to_rgba(surf)


def icon_svg(path, size):
    """The icon as an SVG document of size x size pixels, written to path: paths and gradients."""
    surf = cairo.SVGSurface(path, size, size)
    surf.set_document_unit(cairo.SVGUnit.PX)
    ctx = cairo.Context(surf)
    draw_icon(ctx, size)
    surf.finish()
