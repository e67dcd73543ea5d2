#!/usr/bin/env python3
"""Counts the crossings of the covering edges of a Hasse page (latkit hasse
-o FILE.html) as the page first shows it: the positions are the page's own
(x and y, and with a depth z the screen's x = x cos(turn) + z sin(turn)).
Two edges cross when their straight lines meet at a point inside both; edges
with an end in common never count.

    python3 bench/crossings.py fm3n5.html [more pages...]
"""
import json
import math
import sys


def pagedata(path):
    text = open(path, encoding="utf-8").read()
    mark = '<script type="application/json" id="hasse-data">'
    start = text.index(mark) + len(mark)
    return json.loads(text[start:text.index("</script>", start)])


def crossings(p):
    xs, ys = p["x"], p["y"]
    if "z" in p:
        c, s = math.cos(p.get("turn", 0)), math.sin(p.get("turn", 0))
        xs = [x * c + z * s for x, z in zip(p["x"], p["z"])]
    segs = [((xs[a], ys[a]), (xs[b], ys[b]), a, b) for a, b in p["covers"]]

    def side(o, a, b):
        v = (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
        return (v > 1e-9) - (v < -1e-9)

    count = 0
    for i in range(len(segs)):
        p1, p2, a1, b1 = segs[i]
        lo1, hi1 = min(p1[1], p2[1]), max(p1[1], p2[1])
        for j in range(i + 1, len(segs)):
            q1, q2, a2, b2 = segs[j]
            if a1 in (a2, b2) or b1 in (a2, b2):
                continue
            if max(q1[1], q2[1]) <= lo1 or min(q1[1], q2[1]) >= hi1:
                continue
            if side(p1, p2, q1) * side(p1, p2, q2) < 0 and side(q1, q2, p1) * side(q1, q2, p2) < 0:
                count += 1
    return count


for path in sys.argv[1:]:
    for p in pagedata(path)["posets"]:
        print(f"{path}: {p['name']}: {len(p['names'])} elements, {len(p['covers'])} covering pairs, "
              f"{crossings(p)} crossings")
