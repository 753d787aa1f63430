#!/usr/bin/env python3
"""Writes IconData.cpp: the path data of the till's two icon sets.

Every icon is drawn from a few filled shapes (no strokes: the colour rule
recolours fills) in a box 1024 high and as wide as the table says. Holes are
cut by drawing the inner outline the other way round (nonzero filling).
Run: python3 make_icons.py > IconData.cpp
"""
import math

def f(v):
    s = ('%.1f' % v).rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s

def clockwise(pts):
    """True when the outline runs clockwise on screen (y grows downwards)."""
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))
    return area > 0

def poly(pts, ccw=False):
    # Shapes run clockwise, holes counter-clockwise, whatever order the points came in.
    if clockwise(pts) == ccw:
        pts = list(reversed(pts))
    return 'M' + ' L'.join('%s %s' % (f(x), f(y)) for x, y in pts) + ' Z'

def rect(x, y, w, h, r=0, ccw=False):
    if r <= 0:
        return poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], ccw)
    r = min(r, w / 2, h / 2)
    if not ccw:
        return ('M%s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s H%s A%s %s 0 0 1 %s %s V%s A%s %s 0 0 1 %s %s Z' % tuple(map(f, (
            x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h, x + r, r, r, x, y + h - r, y + r, r, r, x + r, y))))
    return ('M%s %s A%s %s 0 0 0 %s %s V%s A%s %s 0 0 0 %s %s H%s A%s %s 0 0 0 %s %s V%s A%s %s 0 0 0 %s %s Z' % tuple(map(f, (
        x + r, y, r, r, x, y + r, y + h - r, r, r, x + r, y + h, x + w - r, r, r, x + w, y + h - r, y + r, r, r, x + w - r, y))))

def circle(cx, cy, r, ccw=False):
    sweep = 0 if ccw else 1
    return 'M%s %s A%s %s 0 1 %d %s %s A%s %s 0 1 %d %s %s Z' % (
        f(cx - r), f(cy), f(r), f(r), sweep, f(cx + r), f(cy), f(r), f(r), sweep, f(cx - r), f(cy))

def ring(cx, cy, r, w):
    return circle(cx, cy, r) + ' ' + circle(cx, cy, r - w, True)

def rrect_frame(x, y, w, h, r, t):
    return rect(x, y, w, h, r) + ' ' + rect(x + t, y + t, w - 2 * t, h - 2 * t, max(0, r - t), True)

def line(x1, y1, x2, y2, w):
    """A thick line with round ends, as one filled outline."""
    dx, dy = x2 - x1, y2 - y1
    n = math.hypot(dx, dy) or 1
    px, py = -dy / n * w / 2, dx / n * w / 2
    r = w / 2
    return 'M%s %s L%s %s A%s %s 0 0 1 %s %s L%s %s A%s %s 0 0 1 %s %s Z' % tuple(map(f, (
        x1 + px, y1 + py, x2 + px, y2 + py, r, r, x2 - px, y2 - py, x1 - px, y1 - py, r, r, x1 + px, y1 + py)))

def polyline(pts, w):
    return ' '.join(line(a[0], a[1], b[0], b[1], w) + ' ' + circle(b[0], b[1], w / 2) for a, b in zip(pts, pts[1:]))

def arc_band(cx, cy, r, w, a0, a1):
    """A band along a circle from angle a0 to a1 (degrees, clockwise from east)."""
    ro, ri = r, r - w
    def pt(rr, a):
        t = math.radians(a)
        return cx + rr * math.cos(t), cy + rr * math.sin(t)
    large = 1 if (a1 - a0) % 360 > 180 else 0
    p0, p1, p2, p3 = pt(ro, a0), pt(ro, a1), pt(ri, a1), pt(ri, a0)
    return 'M%s %s A%s %s 0 %d 1 %s %s L%s %s A%s %s 0 %d 0 %s %s Z' % (
        f(p0[0]), f(p0[1]), f(ro), f(ro), large, f(p1[0]), f(p1[1]), f(p2[0]), f(p2[1]), f(ri), f(ri), large, f(p3[0]), f(p3[1]))

def star(cx, cy, ro, ri, n=5):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(-90 + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)

def join(*parts):
    return ' '.join(parts)

# Reusable pictures -------------------------------------------------------

def tick(x0=232, y0=520, s=1.0, w=90):
    return polyline([(x0, y0), (x0 + 200 * s, y0 + 200 * s), (x0 + 560 * s, y0 - 190 * s)], w)

def cross(cx=512, cy=512, r=220, w=90):
    return join(line(cx - r, cy - r, cx + r, cy + r, w), line(cx + r, cy - r, cx - r, cy + r, w))

def magnifier(cx=450, cy=450, r=280, w=90):
    return join(ring(cx, cy, r, w), line(cx + r * 0.72, cy + r * 0.72, 900, 900, w + 10))

def chevron_down(cx=512, cy=600, half=300, w=90, h=280):
    return polyline([(cx - half, cy - h / 2), (cx, cy + h / 2), (cx + half, cy - h / 2)], w)

def triangle_down(W, cx=None):
    cx = W / 2 if cx is None else cx
    return poly([(cx - W * 0.45, 300), (cx + W * 0.45, 300), (cx, 760)])

def triangle_up(W):
    return poly([(W * 0.05, 740), (W * 0.95, 740), (W / 2, 280)])

def person(cx=512, head=330, body_top=600):
    return join(circle(cx, head, 170), rect(cx - 300, body_top, 600, 330, 160))

def scan_corners(W, t=80, L=260, m=100, y0=100, y1=924):
    x0, x1 = m, W - m
    return join(
        poly([(x0, y0), (x0 + L, y0), (x0 + L, y0 + t), (x0 + t, y0 + t), (x0 + t, y0 + L), (x0, y0 + L)]),
        poly([(x1, y0), (x1, y0 + L), (x1 - t, y0 + L), (x1 - t, y0 + t), (x1 - L, y0 + t), (x1 - L, y0)]),
        poly([(x1, y1), (x1 - L, y1), (x1 - L, y1 - t), (x1 - t, y1 - t), (x1 - t, y1 - L), (x1, y1 - L)]),
        poly([(x0, y1), (x0, y1 - L), (x0 + t, y1 - L), (x0 + t, y1 - t), (x0 + L, y1 - t), (x0 + L, y1)]))

def card(W, t=70):
    return join(rrect_frame(60, 200, W - 120, 624, 80, t), rect(60, 360, W - 120, 110))

def gear(cx=512, cy=512, r=380, teeth=8):
    pts = []
    for i in range(teeth * 4):
        a = math.radians(i * 360 / (teeth * 4))
        rr = r if (i % 4) in (0, 1) else r * 0.78
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts) + ' ' + circle(cx, cy, r * 0.35, True)

def tag(color_text_inner=False):
    return poly([(120, 180), (560, 180), (920, 540), (560, 900), (120, 900)])

def bars_text(x, y, w, rows, h=60, gap=120):
    return join(*[rect(x, y + i * gap, w, h, h / 2) for i in range(rows)])

def speech(W=1024):
    return join(rect(80, 140, 864, 600, 120), poly([(260, 720), (460, 720), (260, 900)]))

def switch(W, on):
    track = rect(40, 200, W - 80, 624, 312)
    knob = circle(W - 352 if on else 352, 512, 252)
    return [track, knob]

def checkbox_frame(t=70):
    return rrect_frame(112, 112, 800, 800, 100, t)

def eye(W, closed=False):
    cx = W / 2
    if closed:
        return join(arc_band(cx, 160, 640, 120, 25, 155),
                    line(cx - 330, 640, cx - 480, 860, 110), line(cx, 780, cx, 960, 110), line(cx + 330, 640, cx + 480, 860, 110))
    return join(poly([(cx - 700, 512), (cx - 350, 230), (cx, 170), (cx + 350, 230), (cx + 700, 512), (cx + 350, 794), (cx, 854), (cx - 350, 794)]),
                poly([(cx - 560, 512), (cx - 300, 730), (cx, 774), (cx + 300, 730), (cx + 560, 512), (cx + 300, 294), (cx, 250), (cx - 300, 294)], True),
                circle(cx, 512, 170))

def arrow_left(w=90):
    return polyline([(650, 180), (320, 512), (650, 844)], w)

def plus(cx=512, cy=512, r=300, w=90):
    return join(line(cx - r, cy, cx + r, cy, w), line(cx, cy - r, cx, cy + r, w))

def trash():
    return join(rect(200, 200, 624, 70, 35), rect(420, 120, 184, 100, 30),
                rrect_frame(260, 300, 504, 600, 60, 70), rect(400, 400, 60, 380, 30), rect(564, 400, 60, 380, 30))

def keyboard(W, y0=160, h=560):
    keys = []
    cols = 8
    kw = (W - 240) / cols
    for r in range(3):
        for c in range(cols if r < 2 else 1):
            if r < 2:
                keys.append(rect(140 + c * kw + 12, y0 + 90 + r * 130, kw - 24, 90, 16))
    keys.append(rect(140 + kw * 1.5, y0 + 90 + 2 * 130, kw * 5, 90, 16))
    return join(rrect_frame(60, y0, W - 120, h, 80, 60), *keys)

def bill_lines(x=260, y=300, w=500):
    return bars_text(x, y, w, 4, 60, 140)

def reverse_tick(x0=300, y0=520, s=0.7, w=90):
    # a tick cut out of a filled shape: the same outline drawn the other way
    segs = []
    pts = [(x0, y0), (x0 + 200 * s, y0 + 200 * s), (x0 + 560 * s, y0 - 190 * s)]
    for a, b in zip(pts, pts[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dy)
        px, py = -dy / n * w / 2, dx / n * w / 2
        segs.append(poly([(a[0] + px, a[1] + py), (b[0] + px, b[1] + py), (b[0] - px, b[1] - py), (a[0] - px, a[1] - py)], True))
    return join(*segs)

# The application set ----------------------------------------------------

APP = []
def app(name, width, *paths):
    APP.append((name, width, list(paths)))

def P(d, color, opacity=None, attr='opacity'):
    return (d, color, opacity, attr)

app('xitonggengxin', 1024, P(join(arc_band(512, 512, 400, 90, 200, 500), poly([(512, 520), (712, 330), (512, 140)]), rect(467, 300, 90, 330, 40), poly([(362, 560), (662, 560), (512, 720)])), '#333333'))
app('a_yijingtijiao_1', 1024, P(ring(512, 512, 420, 70), '#29C4A8'), P(tick(300, 520, 0.75, 90), '#29C4A8'))
app('unfold', 1024, P(chevron_down(), '#333333'))
app('gouxuan', 1024, P(join(poly([(1024, 300), (1024, 1024), (300, 1024)]), polyline([(640, 800), (740, 900), (920, 700)], 50)), '#4679FC'))
app('saoma', 1060, P(join(scan_corners(1060), rect(150, 477, 760, 70, 35)), '#666666'))
app('shuaxin', 1024, P(join(arc_band(512, 512, 400, 90, 20, 320), poly([(912, 200), (912, 480), (640, 420)])), '#333333'))
app('jianpan_1', 1203, P(join(keyboard(1203, 80, 560), poly([(450, 780), (753, 780), (601, 940)])), '#979797'))
app('duigou_1', 1024, P(tick(), '#1678FF'))
app('chuzhi', 1293, P(join(card(1293), circle(1000, 680, 90)), '#333333'))
app('morentouxiang', 1024, P(circle(512, 512, 500), '#DADBDF'), P(join(circle(512, 400, 180), rect(232, 620, 560, 260, 130)), '#FFFFFF'))
app('jifendixian', 1024, P(circle(512, 512, 480), '#F4CA24'), P(join(line(360, 300, 512, 480, 70), line(664, 300, 512, 480, 70), rect(340, 500, 344, 60), rect(340, 620, 344, 60), rect(477, 480, 70, 320)), '#FFFFFF'))
app('duigou', 1389, P(polyline([(200, 520), (560, 860), (1190, 200)], 140), '#FFFFFF'))
app('touxiang', 1024,
    P(circle(512, 512, 500), '#E9E9E9'),
    P(circle(512, 420, 190), '#F3DDD4'),
    P(rect(212, 700, 600, 300, 200), '#B3B8C3'),
    P(poly([(420, 700), (604, 700), (512, 830)]), '#FFFFFF'),
    P(rect(492, 720, 40, 180, 20), '#FFFFFF'),
    P(circle(430, 420, 30), '#F8E5DE'),
    P(circle(594, 420, 30), '#F8E5DE'),
    P(rect(452, 520, 120, 40, 20), '#F8E5DE'),
    P(arc_band(512, 420, 200, 90, 190, 350), '#665454'))
app('saomiao', 1024, P(join(scan_corners(1024), rect(140, 477, 744, 70, 35)), '#333333'))
app('dayinshezhi', 1024,
    P(rect(60, 60, 904, 904, 200), '#007EFE'),
    P(join(rect(330, 220, 364, 160, 20), rect(220, 380, 584, 300, 50)), '#FFFFFF'),
    P(rect(330, 600, 364, 220, 20), '#D8EBFF'),
    P(circle(700, 450, 30), '#FFFFFF'))
app('manjianzeng', 1024, P(tag(), '#FFAA44'), P(join(circle(330, 540, 70), rect(450, 380, 300, 70, 35), rect(450, 630, 300, 70, 35)), '#FF7744'))
app('tuige', 1554, P(join(poly([(60, 512), (440, 120), (1494, 120), (1494, 904), (440, 904)]), poly([(520, 512), (620, 820), (1400, 820), (1400, 204), (620, 204)], True), cross(960, 512, 180, 90)), '#333333'))
app('zhifubao', 1280, P(join(rect(80, 80, 1120, 864, 180), rect(260, 260, 760, 70, 35, True), rect(600, 200, 80, 400, 40, True), poly([(300, 760), (820, 420), (880, 470), (360, 820)], True)), '#333333'))
app('weixin', 1170, P(join(rect(60, 120, 720, 560, 280), poly([(180, 620), (280, 620), (160, 780)]), rect(460, 400, 650, 500, 250), poly([(950, 850), (1050, 850), (1060, 980)])), '#333333'))
app('yinhangka', 1293, P(join(card(1293), rect(160, 640, 300, 70, 35)), '#333333'))
app('juhe', 1170, P(join(rect(100, 100, 430, 380, 60), rect(640, 100, 430, 380, 60), rect(100, 544, 430, 380, 60), rect(640, 544, 430, 380, 60)), '#333333'))
app('xianjin', 1724, P(join(rrect_frame(60, 180, 1604, 664, 60, 70), ring(862, 512, 200, 70), circle(300, 512, 60), circle(1424, 512, 60)), '#2c2c2c'))
app('shanchu_1', 1024, P(trash(), '#979797'))
app('shanchu_2', 1024, P(circle(512, 512, 480), '#5C5C5C', '.983'), P(cross(512, 512, 200, 90), '#FFFFFF'))
app('banjia', 1024, P(tag(), '#9CD2FF'), P(join(rect(380, 320, 80, 440, 40), circle(640, 540, 130)), '#359EF4'))
app('cuxiaojia', 1024, P(tag(), '#98E196'), P(join(circle(330, 540, 70), star(620, 540, 200, 90)), '#77D175'))
app('tejia', 1024, P(tag(), '#FFAA44'), P(join(circle(330, 540, 70), star(620, 540, 200, 90)), '#FF7744'))
app('manjian', 1024, P(tag(), '#FFD06C'), P(join(circle(330, 540, 70), rect(450, 500, 300, 80, 40)), '#F8AC1E'))
app('qingkong', 1024, P(join(poly([(140, 520), (520, 140), (884, 504), (504, 884)]), poly([(280, 520), (520, 280), (744, 504), (504, 744)], True), rect(100, 904, 824, 60, 30)), '#333333'))
app('guadan', 1024, P(join(rrect_frame(180, 120, 664, 800, 60, 70), bill_lines(300, 300, 424), circle(512, 120, 70)), '#333333'))
app('cuxiao', 1024, P(join(ring(512, 512, 440, 70), star(512, 512, 300, 130)), '#333333'))
app('shouyingyuan', 1024,
    P(circle(512, 512, 500), '#F1F4F9'),
    P(rect(232, 650, 560, 330, 200), '#EC6B52'),
    P(poly([(440, 650), (584, 650), (512, 760)]), '#FFFFFF'),
    P(circle(512, 420, 190), '#F4D4D3'),
    P(circle(440, 420, 25), '#FFFFFF'),
    P(circle(584, 420, 25), '#FFFFFF'),
    P(rect(492, 700, 40, 220, 20), '#EC6B52'),
    P(arc_band(512, 420, 200, 80, 190, 350), '#CDD2D2'),
    P(rect(300, 270, 424, 50, 25), '#CBCED7'),
    P(rect(280, 600, 80, 80, 20), '#CED4DD'),
    P(rect(664, 600, 80, 80, 20), '#E5E8ED'))
app('squarecheck', 1024, P(checkbox_frame(), '#333333'), P(tick(300, 520, 0.7, 80), '#333333'))
app('guolvxiala', 1640, P(triangle_down(1640), '#BCBCBC'))
app('linshilogo', 1024, P(rect(60, 60, 904, 904, 200), '#2976FF'), P(join(rect(300, 260, 100, 500, 20), rect(300, 660, 424, 100, 20)), '#FFFFFF'))
app('tuxingyanzhengma', 1024, P(rrect_frame(80, 200, 864, 624, 60, 70), '#333333'), P(join(poly([(200, 700), (400, 450), (520, 600), (640, 480), (824, 700)]), circle(700, 360, 60)), '#333333'))
app('yanjing_kai', 1536, P(eye(1536), '#979797'))
app('yanjing_guan', 2368, P(eye(2368, True), '#979797'))
app('yanzhengma', 1024, P(join(poly([(512, 80), (900, 220), (880, 600), (512, 944), (144, 600), (124, 220)]), poly([(512, 170), (210, 280), (225, 580), (512, 850), (799, 580), (814, 280)], True)), '#120718'), P(tick(340, 500, 0.6, 80), '#120718'))
app('shoujihao_copy', 1024, P(rrect_frame(250, 60, 524, 904, 80, 70), '#120718'), P(rect(442, 800, 140, 60, 30), '#120718'))
app('mima', 1024, P(join(rrect_frame(160, 440, 704, 520, 60, 70), arc_band(512, 440, 260, 70, 180, 360), rect(252, 430, 70, 20), rect(702, 430, 70, 20)), '#120718'), P(rect(477, 600, 70, 200, 35), '#120718'))
app('gongsiming', 1024, P(join(rrect_frame(160, 120, 500, 840, 40, 70), rrect_frame(600, 420, 300, 540, 40, 70)), '#120718'), P(join(rect(280, 260, 80, 80), rect(460, 260, 80, 80), rect(280, 440, 80, 80), rect(460, 440, 80, 80), rect(340, 700, 140, 260)), '#120718'))
app('yonghuming', 1024, P(ring(512, 330, 220, 70), '#120718'), P(join(arc_band(512, 1000, 420, 70, 180, 360)), '#120718'))
app('shezhi', 1024, P(gear(), '#333333'))
g = switch(1894, False)
app('guan', 1894, P(g[0], '#D8D8D8'), P(g[1], '#FFFFFF'))
g = switch(1894, True)
app('kai_1', 1894, P(g[0], '#2769FF'), P(g[1], '#FFFFFF'))
app('danxuankuangxuanzhong', 1024, P(join(ring(512, 512, 440, 70), circle(512, 512, 220)), '#2769FF'))
app('danxuankuangweixuanzhong', 1024, P(ring(512, 512, 440, 70), '#BFBFC1'))
app('rili', 1024, P(join(rrect_frame(100, 180, 824, 744, 80, 70), rect(100, 360, 824, 70), rect(290, 90, 70, 190, 35), rect(664, 90, 70, 190, 35), rect(260, 520, 120, 100), rect(452, 520, 120, 100), rect(644, 520, 120, 100), rect(260, 700, 120, 100)), '#9A9A9A'))
app('xiaopiao', 1024, P(join(poly([(180, 80), (844, 80), (844, 944), (734, 880), (623, 944), (512, 880), (401, 944), (290, 880), (180, 944)]), rect(300, 260, 424, 60, 30, True), rect(300, 420, 424, 60, 30, True), rect(300, 580, 260, 60, 30, True)), '#FFFFFF'))
app('xiaoshoudingdan', 1024, P(join(rrect_frame(160, 80, 704, 864, 60, 70), bill_lines(280, 260, 464)), '#A0A8B3'))
app('shangchuan', 1024, P(join(poly([(512, 120), (820, 460), (620, 460), (620, 740), (404, 740), (404, 460), (204, 460)]), rect(160, 830, 704, 80, 40)), '#2769FF'))
app('fupingshezhi', 1024, P(rect(60, 60, 904, 904, 200), '#FE8900'), P(join(rrect_frame(220, 260, 584, 400, 30, 60), rect(440, 660, 144, 120), rect(340, 760, 344, 60, 30)), '#FFFFFF'), P(rect(280, 320, 464, 280), '#FFFFFF', '.722'))
app('tongyongshezhi', 1024, P(rect(60, 60, 904, 904, 200), '#2F6DFB'), P(gear(512, 512, 300), '#FFFFFF'), P(circle(512, 512, 90), '#A7C2FF'))
app('bunengbianji', 1024, P(circle(512, 512, 480), '#E6E6E6'), P(join(line(300, 724, 700, 324, 90), line(300, 300, 724, 724, 60)), '#BFBFBF'))
app('weixuanzhong', 1024, P(ring(512, 512, 440, 60), '#BFBFC1'))
app('xuanzhong', 1024, P(join(circle(512, 512, 440), reverse_tick()), '#2C68FF'))
app('square', 1024, P(checkbox_frame(), '#333333'))
app('qxr_left_back', 1024, P(arrow_left(), '#565656'))
app('zengpin', 1024, P(join(rrect_frame(140, 420, 744, 500, 30, 70), rect(100, 300, 824, 140, 30), rect(477, 300, 70, 620), ring(380, 240, 100, 60), ring(644, 240, 100, 60)), '#333333'))
app('huiyuan', 1024, P(join(poly([(512, 100), (930, 380), (512, 924), (94, 380)]), poly([(512, 220), (230, 400), (512, 780), (794, 400)], True), rect(400, 360, 224, 60, 30)), '#333333'))
app('shanchu', 1024, P(trash(), '#333333'))
app('caidan', 1246, P(join(rect(160, 200, 926, 90, 45), rect(160, 467, 926, 90, 45), rect(160, 734, 926, 90, 45)), '#FFFFFF'))
app('youhuiquan', 1210, P(join(poly([(60, 200), (1150, 200), (1150, 420), (1080, 512), (1150, 604), (1150, 824), (60, 824), (60, 604), (130, 512), (60, 420)]), rect(400, 280, 40, 460, 0, True), circle(780, 512, 120, True)), '#333333'))
app('xiaoxi', 1024, P(join(speech(), rect(280, 320, 464, 60, 30, True), rect(280, 480, 300, 60, 30, True)), '#333333'))
app('sousuo', 1024, P(magnifier(), '#333333'))
app('dayinshangdan', 1066, P(join(rect(300, 100, 466, 220, 20), rrect_frame(80, 320, 906, 420, 60, 70), rrect_frame(280, 560, 506, 380, 10, 60), circle(830, 440, 40)), '#333333'))
app('zhuanshulaoshi', 1024, P(join(ring(512, 330, 200, 70), arc_band(512, 1000, 420, 70, 180, 360), star(780, 700, 120, 55)), '#333333'))
app('lianjie_copy', 1365, P(join(rrect_frame(80, 312, 640, 400, 200, 90), rrect_frame(645, 312, 640, 400, 200, 90)), '#FFFFFF'))
app('close', 1024, P(cross(512, 512, 300, 90), '#333333'))
app('qxr_search', 1024, P(magnifier(440, 440, 300, 80), '#333333'))
app('jianpan', 1024, P(keyboard(1024, 200, 624), '#333333'))
app('gengduo', 1024, P(join(circle(212, 512, 90), circle(512, 512, 90), circle(812, 512, 90)), '#333333'))
app('zaixiankefu_1', 1024, P(join(arc_band(512, 520, 360, 70, 180, 360), rect(100, 480, 160, 280, 50), rect(764, 480, 160, 280, 50), rect(480, 860, 220, 80, 40), line(844, 740, 690, 900, 50)), '#333333'))
app('squarecheckfill', 1024, P(join(rect(112, 112, 800, 800, 100), reverse_tick()), '#333333'))
app('yujing', 1024, P(join(poly([(512, 80), (974, 900), (50, 900)]), rect(467, 330, 90, 340, 45, True), circle(512, 770, 55, True)), '#020202'))
app('add', 1024, P(plus(), '#333333'))
app('move', 1024, P(join(line(512, 120, 512, 904, 80), line(120, 512, 904, 512, 80), poly([(512, 60), (640, 220), (384, 220)]), poly([(512, 964), (384, 804), (640, 804)]), poly([(60, 512), (220, 384), (220, 640)]), poly([(964, 512), (804, 640), (804, 384)])), '#333333'))

# The home menu's pictures: a coloured tile with a white drawing on it.

def menu(name, color, *glyph):
    app(name, 1024, P(rect(40, 40, 944, 944, 220), color), P(join(*glyph), '#FFFFFF'))

menu('dakaiqianxiang', '#FF9F2E',
     rrect_frame(190, 300, 644, 420, 50, 60), rect(190, 450, 644, 50),
     rect(432, 560, 160, 50, 25), rect(250, 740, 524, 60, 30))
menu('tuihuo', '#FF6B5B',
     arc_band(540, 540, 260, 80, 270, 450), rect(300, 720, 240, 80),
     poly([(300, 280), (470, 180), (470, 380)]), rect(440, 260, 100, 80))
menu('quanjudaodingdan', '#2F6DFB',
     rrect_frame(240, 200, 544, 660, 50, 60), rect(400, 160, 224, 110, 30),
     rect(340, 400, 344, 50, 25), rect(340, 520, 344, 50, 25), rect(340, 640, 220, 50, 25))
menu('kucunchaxun', '#00B38A',
     rrect_frame(190, 240, 480, 480, 40, 60), rect(190, 400, 480, 50),
     ring(650, 630, 150, 55), line(750, 730, 840, 820, 70))
menu('yaohuoguanli', '#7B61FF',
     rect(160, 320, 440, 320, 30), poly([(620, 420), (760, 420), (860, 540), (860, 640), (620, 640)]),
     circle(300, 700, 80), circle(740, 700, 80))
menu('xinzenghuiyuan', '#FF7A45',
     circle(420, 380, 150), rect(180, 580, 480, 260, 130),
     rect(690, 420, 180, 60, 30), rect(750, 360, 60, 180, 30))
menu('jifenduihuan', '#F5B400',
     ring(512, 512, 330, 60), star(512, 530, 200, 85))
menu('huiyuanchongzhi', '#FF5C8A',
     rrect_frame(170, 280, 684, 460, 60, 60), rect(170, 400, 684, 60),
     rect(560, 580, 200, 50, 25), rect(635, 505, 50, 200, 25))
menu('xiaoshoudanjuchaxun', '#2F9BFF',
     rrect_frame(200, 170, 480, 640, 40, 60), rect(300, 330, 280, 50, 25), rect(300, 450, 200, 50, 25),
     ring(650, 640, 140, 55), line(745, 735, 840, 830, 70))
menu('xitongpeizhi', '#5B6B8C', gear(512, 512, 320))
menu('jinruhoutai', '#13C2C2',
     rrect_frame(170, 220, 684, 460, 40, 60), rect(440, 680, 144, 90), rect(340, 760, 344, 50, 25),
     line(400, 560, 560, 400, 60), poly([(480, 360), (620, 340), (600, 480)]))
menu('dayinpeizhi', '#3D7BFA',
     rect(330, 200, 364, 150, 20), rect(200, 370, 624, 300, 50),
     rect(330, 600, 364, 230, 20), circle(720, 460, 32))
menu('kuaijiejianshezhi', '#9254DE', keyboard(1024, 260, 500))

# The widget package's set ------------------------------------------------

PKG = []
def pkg(name, width, *paths):
    PKG.append((name, width, list(paths)))

pkg('roundcheckfill', 1024, P(join(circle(512, 512, 460), reverse_tick()), '#333333'))
pkg('roundcheck', 1024, P(ring(512, 512, 460, 70), '#333333'), P(tick(300, 520, 0.7, 80), '#333333'))
pkg('yiguoqi', 2560, P(join(rrect_frame(200, 160, 2160, 704, 352, 80), rect(560, 440, 1440, 80, 40), star(1280, 300, 90, 40)), '#FF6666'))
pkg('square', 1024, P(checkbox_frame(), '#333333'))
pkg('squarecheck', 1024, P(checkbox_frame(), '#333333'), P(tick(300, 520, 0.7, 80), '#333333'))
pkg('jiajianqijian', 5801, P(rect(200, 432, 5401, 160, 80), '#C5C5C5'))
pkg('gouxuan', 1024, P(join(poly([(1024, 300), (1024, 1024), (300, 1024)]), polyline([(640, 800), (740, 900), (920, 700)], 50)), '#2288FC'))
pkg('shouqi', 2240, P(polyline([(300, 760), (1120, 260), (1940, 760)], 140), '#C8C9CE'))
pkg('guanbi_1', 1024, P(ring(512, 512, 460, 40), '#C1C1C1'), P(circle(512, 512, 380), '#C1C1C1'), P(cross(512, 512, 170, 70), '#979797'))
pkg('shoudiantong', 1654, P(join(poly([(80, 300), (700, 300), (1000, 160), (1000, 864), (700, 724), (80, 724)]), rect(1060, 470, 500, 84, 42), line(1080, 260, 1500, 100, 70), line(1080, 764, 1500, 924, 70)), '#333333'))
pkg('xiazai', 1024, P(join(poly([(512, 760), (800, 440), (600, 440), (600, 100), (424, 100), (424, 440), (224, 440)]), rect(140, 840, 744, 80, 40)), '#333333'))
pkg('guanbi', 1024, P(cross(512, 512, 320, 80), '#333333'))
pkg('jinduwancheng', 1024, P(circle(512, 512, 500), '#E8F1FF'), P(circle(512, 512, 340), '#2288FC'), P(tick(370, 520, 0.5, 70), '#FFFFFF'))
pkg('jinduxuanzhong', 1024, P(circle(512, 512, 500), '#E8F1FF'), P(circle(512, 512, 220), '#2288FC'))
pkg('jiantou', 7819, P(join(rect(100, 472, 7300, 80, 40), poly([(7300, 300), (7719, 512), (7300, 724)])), '#E7E7E7'))
pkg('jindu', 1501, P(join(circle(250, 512, 150), rect(450, 482, 600, 60, 30), circle(1250, 512, 150)), '#161616'))
pkg('tianjia', 1024, P(join(circle(512, 512, 460), poly([(300, 467), (467, 467), (467, 300), (557, 300), (557, 467), (724, 467), (724, 557), (557, 557), (557, 724), (467, 724), (467, 557), (300, 557)], True)), '#197DEF'))
pkg('xing', 1024, P(star(512, 540, 480, 200), '#EB3024'))
pkg('xiayibu', 1024, P(polyline([(380, 180), (710, 512), (380, 844)], 90), '#999999'))
pkg('bianjihui', 1024, P(join(poly([(700, 120), (904, 324), (380, 848), (176, 848), (176, 644)]), rect(120, 900, 784, 60, 30)), '#333333', '.345'))
pkg('yiqueren', 1024, P(ring(512, 512, 460, 50), '#97D394'), P(ring(512, 512, 380, 30), '#97D394'), P(tick(330, 520, 0.6, 80), '#97D394'))
pkg('bianji', 1024, P(join(poly([(700, 120), (904, 324), (380, 848), (176, 848), (176, 644)]), rect(120, 900, 784, 60, 30)), '#333333'))
pkg('shanchushangpin', 1024, P(rect(200, 200, 624, 70, 35), '#666666', '.742'), P(rrect_frame(260, 300, 504, 600, 60, 70), '#666666', '.742'), P(join(rect(400, 400, 60, 380, 30), rect(564, 400, 60, 380, 30)), '#666666', '.742'))
pkg('pdasaoma', 1024, P(rrect_frame(280, 80, 464, 864, 60, 60), '#2288FC', '.6'), P(rect(360, 180, 304, 300, 20), '#2288FC'), P(rect(360, 560, 304, 60, 30), '#7AB8FD'), P(join(rect(360, 680, 120, 60, 30), rect(544, 680, 120, 60, 30)), '#2288FC', '.6'))
pkg('saotiaoma', 1085, P(rect(80, 80, 925, 864, 60), '#999999', '.234'), P(scan_corners(1085, 60, 200, 120, 140, 884), '#2288FC', '.6'), P(join(*[rect(260 + i * 90, 300, 40 if i % 2 else 60, 424) for i in range(7)]), '#2288FC'))
pkg('xuanshangpin', 1024, P(join(poly([(200, 300), (824, 300), (760, 900), (264, 900)]), arc_band(512, 300, 180, 60, 180, 360)), '#2288FC'), P(rect(120, 240, 784, 60, 30), '#2288FC', '.6'), P(circle(512, 600, 90), '#2288FC', '.6'))
pkg('danchucengguanbi', 1024, P(circle(512, 512, 480), '#F1F1F1'), P(line(340, 340, 684, 684, 60), '#B1B1B1'), P(line(684, 340, 340, 684, 60), '#B1B1B1'))
pkg('jiajianqijia', 1024, P(plus(512, 512, 360, 110), '#2288FC'))
pkg('guolvxialashang', 1819, P(triangle_up(1819), '#2288FC'))
pkg('guolvxiala', 1640, P(triangle_down(1640), '#BCBCBC'))
pkg('shaixuan', 1024, P(poly([(100, 140), (924, 140), (600, 540), (600, 900), (424, 800), (424, 540)]), '#666666'))
pkg('jingshourentouxiang', 1024, P(circle(512, 512, 500), '#F6F7F9'), P(circle(512, 420, 180), '#DEE9FF'), P(rect(232, 650, 560, 300, 200), '#B3CCFB'))
pkg('fuxuankuangliang', 1024, P(join(rect(112, 112, 800, 800, 100), reverse_tick()), '#2288FC'))
pkg('fuxuankuanghui', 1024, P(checkbox_frame(60), '#D5D6D7'))
pkg('sousuo', 1024, P(magnifier(), '#666666'))
pkg('danxuankuanghui', 1024, P(ring(512, 512, 440, 60), '#D5D6D7'))
pkg('danxuankuangliang', 1024, P(join(circle(512, 512, 440), reverse_tick()), '#2288FC'))
pkg('qingliangshanchu', 1807, P(rect(60, 160, 1687, 704, 352), '#F8F9FD'), P(line(720, 340, 1064, 684, 60), '#C5C6C7'), P(line(1064, 340, 720, 684, 60), '#C5C6C7'))
pkg('dingbusousuo', 1024, P(magnifier(440, 440, 300, 80), '#333333'))
pkg('dingbutianjia', 1024, P(rect(120, 467, 784, 90, 45), '#333333'), P(rect(467, 120, 90, 784, 45), '#333333'))
pkg('fenleijiantou', 1024, P(poly([(360, 200), (720, 512), (360, 824)]), '#BCBCBC'))
pkg('shanchu', 1024, P(circle(512, 512, 480), '#181F26', '.9', 'fill-opacity'), P(cross(512, 512, 190, 80), '#FFFFFF'))
pkg('zhaoxiangji', 1219, P(join(poly([(80, 260), (380, 260), (460, 120), (760, 120), (840, 260), (1139, 260), (1139, 900), (80, 900)]), circle(610, 560, 220, True), circle(610, 560, 140)), '#DBDCDE'))
pkg('xianshigengduo', 2240, P(polyline([(300, 260), (1120, 760), (1940, 260)], 140), '#C8C9CE'))
pkg('dafanhui', 1024, P(arrow_left(100), '#333333'))
pkg('danweixiala', 1024, P(poly([(200, 360), (824, 360), (512, 720)]), '#BCBCBC'))
pkg('saomiao', 1024, P(join(scan_corners(1024), rect(140, 477, 744, 70, 35)), '#666666'))
pkg('wenhao', 1059, P(join(ring(530, 512, 470, 70), arc_band(530, 400, 170, 80, 180, 400), rect(490, 560, 80, 150, 40), circle(530, 790, 50)), '#979797'))

def emit(var, table):
    out = ['const std::vector<IconDrawing>& %s()' % var, '{', '    static const std::vector<IconDrawing> icons = {']
    for name, width, paths in table:
        parts = []
        for d, color, opacity, attr in paths:
            op = ('QStringLiteral("%s")' % opacity) if opacity else 'QString()'
            parts.append('            {QStringLiteral("%s"), QStringLiteral("%s"), %s, %s}' % (
                d, color, op, 'IconPath::FillOpacity' if attr == 'fill-opacity' else 'IconPath::Opacity'))
        out.append('        {QStringLiteral("%s"), %d, {\n%s}},' % (name, width, ',\n'.join(parts)))
    out += ['    };', '    return icons;', '}']
    return '\n'.join(out)

print('// Generated by make_icons.py: the path data of the two icon sets.')
print('#include "kit/icons/IconData.h"')
print()
print('namespace kit::icons {')
print()
print(emit('applicationIcons', APP))
print()
print(emit('packageIcons', PKG))
print()
print('} // namespace kit::icons')
import sys
print('app %d pkg %d' % (len(APP), len(PKG)), file=sys.stderr)
