// The Hasse page: reads the posets from the JSON of #hasse-data and draws the
// chosen one as SVG, the least elements at the bottom. Every name and term is
// set as text (textContent, setAttribute), never as markup.
(function () {
  'use strict';
  const SVG = 'http://www.w3.org/2000/svg';
  const $ = (id) => document.getElementById(id);
  const data = JSON.parse($('hasse-data').textContent);
  const R = 5;            // radius of a mark, in pixels on the screen
  const HIT = 12;         // a pointer this near a mark's centre (pixels) is on it
  const svg = $('diagram'), world = $('world');

  let P = null;           // the poset drawn, with its order (see prepare)
  let marks = [], lines = [];
  let hovered = -1;       // the element under the pointer
  let chosen = [];        // the elements clicked (one or two)
  let found = -1;         // the element the search found
  let view = { s: 1, a: 1, tx: 0, ty: 0 };  // y is scaled by s * a

  // ---- The order: up-sets and down-sets as bit rows ----

  function prepare(p) {
    const n = p.names.length;
    const W = (n + 31) >>> 5;
    const upper = Array.from({ length: n }, () => []), lower = Array.from({ length: n }, () => []);
    for (const [a, b] of p.covers) { upper[a].push(b); lower[b].push(a); }
    // An order of the elements with every element after those below it.
    const indeg = lower.map((l) => l.length), order = [];
    for (let e = 0; e < n; ++e) if (indeg[e] === 0) order.push(e);
    for (let k = 0; k < order.length; ++k)
      for (const b of upper[order[k]]) if (--indeg[b] === 0) order.push(b);
    const up = new Uint32Array(n * W), down = new Uint32Array(n * W), height = new Int32Array(n);
    for (const e of order) {
      down[e * W + (e >>> 5)] |= 1 << (e & 31);
      for (const a of lower[e]) {
        for (let w = 0; w < W; ++w) down[e * W + w] |= down[a * W + w];
        height[e] = Math.max(height[e], height[a] + 1);
      }
    }
    for (let k = order.length - 1; k >= 0; --k) {
      const e = order[k];
      up[e * W + (e >>> 5)] |= 1 << (e & 31);
      for (const b of upper[e]) for (let w = 0; w < W; ++w) up[e * W + w] |= up[b * W + w];
    }
    const count = (rows, e) => { let c = 0; for (let w = 0; w < W; ++w) c += popcount(rows[e * W + w]); return c; };
    const upsize = new Int32Array(n), downsize = new Int32Array(n);
    for (let e = 0; e < n; ++e) { upsize[e] = count(up, e); downsize[e] = count(down, e); }
    const minimal = [], maximal = [];
    for (let e = 0; e < n; ++e) {
      if (lower[e].length === 0) minimal.push(e);
      if (upper[e].length === 0) maximal.push(e);
    }
    const atoms = minimal.length === 1 && n > 1 ? upper[minimal[0]].slice() : [];
    const coatoms = maximal.length === 1 && n > 1 ? lower[maximal[0]].slice() : [];
    const generators = new Map();  // element -> its generator names
    for (const [e, name] of p.generators || []) {
      if (!generators.has(e)) generators.set(e, []);
      generators.get(e).push(name);
    }
    const index = new Map();
    p.names.forEach((name, e) => { if (!index.has(name)) index.set(name, e); });
    const top = Math.max(0, ...p.y);
    return Object.assign({}, p, { n, W, top, upper, lower, up, down, height, upsize, downsize, atoms, coatoms,
                                  generators, index });
  }

  function popcount(x) {
    x -= (x >>> 1) & 0x55555555;
    x = (x & 0x33333333) + ((x >>> 2) & 0x33333333);
    return (((x + (x >>> 4)) & 0x0f0f0f0f) * 0x01010101) >>> 24;
  }

  const has = (rows, a, b) => (rows[a * P.W + (b >>> 5)] >>> (b & 31)) & 1;
  const leq = (a, b) => has(P.up, a, b) === 1;

  // The least element above both (or the greatest below both): the element
  // of the common up-set (down-set) whose own up-set (down-set) is all of
  // it; -1 when there is none (a poset that is not a lattice).
  function bound(rows, sizes, a, b) {
    const W = P.W;
    let total = 0;
    const common = new Uint32Array(W);
    for (let w = 0; w < W; ++w) { common[w] = rows[a * W + w] & rows[b * W + w]; total += popcount(common[w]); }
    for (let w = 0; w < W; ++w)
      for (let bits = common[w]; bits !== 0; bits &= bits - 1) {
        const e = w * 32 + (31 - Math.clz32(bits & -bits));
        if (sizes[e] === total) return e;
      }
    return -1;
  }
  const join = (a, b) => bound(P.up, P.upsize, a, b);
  const meet = (a, b) => bound(P.down, P.downsize, a, b);

  // ---- Terms, read as latkit reads them: join "+", "v" or "∨", meet "*",
  // "^" or "∧" (binding tighter), both grouping to the left; variables are
  // names of ASCII letters and digits ----

  function tokens(text) {
    const out = [];
    let i = 0;
    const chars = Array.from(text);
    while (i < chars.length) {
      const c = chars[i];
      if (/\s/.test(c)) { ++i; continue; }
      if (/[A-Za-z0-9]/.test(c)) {
        let j = i;
        while (j < chars.length && /[A-Za-z0-9]/.test(chars[j])) ++j;
        const name = chars.slice(i, j).join('');
        out.push({ kind: name === 'v' ? 'join' : 'name', text: name, pos: i + 1 });
        i = j;
        continue;
      }
      const kind = { '+': 'join', '∨': 'join', '*': 'meet', '^': 'meet', '∧': 'meet', '(': 'open', ')': 'close' }[c];
      if (!kind) throw new Error('"' + c + '" at character ' + (i + 1) + ' is not part of a term');
      out.push({ kind, text: c, pos: i + 1 });
      ++i;
    }
    out.push({ kind: 'end', text: '', pos: chars.length + 1 });
    return out;
  }

  // The value of the term text: variables are the generators' names (or,
  // for a poset without generators, element names). Only parentheses
  // recurse, at most maxdepth levels as on the command line (a deeper term
  // is refused before the script's stack runs out).
  const maxdepth = 1000;
  function evaluate(text) {
    const ts = tokens(text);
    let k = 0, depth = 0;
    const fail = (what) => { throw new Error(what + ' at character ' + ts[k].pos); };
    const operand = () => {
      const t = ts[k];
      if (t.kind === 'open') {
        if (depth >= maxdepth) fail('parentheses nested too deeply (deeper than ' + maxdepth + ')');
        ++k;
        ++depth;
        const v = joins();
        --depth;
        if (ts[k].kind !== 'close') fail('")" expected');
        ++k;
        return v;
      }
      if (t.kind !== 'name') fail(t.kind === 'end' ? 'the term ends early' : '"' + t.text + '" unexpected');
      ++k;
      for (const [e, names] of P.generators) if (names.includes(t.text)) return e;
      if (P.generators.size === 0 && P.index.has(t.text)) return P.index.get(t.text);
      throw new Error('"' + t.text + '" is not ' + (P.generators.size ? 'a generator' : 'an element'));
    };
    const meets = () => {
      let v = operand();
      while (ts[k].kind === 'meet') {
        ++k;
        const w = operand(), m = meet(v, w);
        if (m < 0) throw new Error('two elements of the term have no meet');
        v = m;
      }
      return v;
    };
    const joins = () => {
      let v = meets();
      while (ts[k].kind === 'join') {
        ++k;
        const w = meets(), j = join(v, w);
        if (j < 0) throw new Error('two elements of the term have no join');
        v = j;
      }
      return v;
    };
    const v = joins();
    if (ts[k].kind !== 'end') fail('"' + ts[k].text + '" unexpected');
    return v;
  }

  // ---- Drawing ----
  //
  // The layout is in points (x across, z in depth, y up, every element on
  // the row of its height); the page turns it about the vertical axis by
  // the angle turn and shows x cos(turn) + z sin(turn) across. The marks
  // keep their size on the screen (R pixels) while the zoom spreads the
  // drawing, so every redraw puts the marks and lines at their places on
  // the screen; a pan only moves the group that holds them.

  function el(tag, attrs) {
    const e = document.createElementNS(SVG, tag);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    return e;
  }

  function label(e) {
    if (P.terms && $('labels').value === 'terms') return P.terms[e];
    return P.names[e];
  }

  // A name of more than MAXNAME characters is cut with an ellipsis (the
  // panel and the tooltip give it whole).
  const MAXNAME = 24;
  function shortlabel(e) {
    const cs = Array.from(label(e));
    return cs.length <= MAXNAME ? cs.join('') : cs.slice(0, MAXNAME - 1).join('') + '…';
  }

  let turn = 0;           // the angle about the vertical axis
  let wx = null, wy = null;  // each element's place in the turned layout, in points, y downward

  function turned() {
    const c = Math.cos(turn), s = Math.sin(turn);
    for (let e = 0; e < P.n; ++e) {
      wx[e] = P.z ? P.x[e] * c + P.z[e] * s : P.x[e];
      wy[e] = P.top - P.y[e];
    }
  }

  function draw(which) {
    const p = data.posets[which];
    P = prepare(p);
    chosen = [];
    found = -1;
    hovered = -1;
    turn = p.turn || 0;
    wx = new Float64Array(P.n);
    wy = new Float64Array(P.n);
    turned();
    const edges = $('edges'), nodes = $('nodes');
    edges.textContent = nodes.textContent = $('names').textContent = '';
    const fe = document.createDocumentFragment(), fn = document.createDocumentFragment();
    lines = P.covers.map(() => {
      const l = el('line', { class: 'edge' });
      fe.appendChild(l);
      return l;
    });
    const atoms = new Set(P.atoms), coatoms = new Set(P.coatoms);
    marks = [];
    for (let e = 0; e < P.n; ++e) {
      let cls = 'el';
      if (P.generators.has(e)) cls += ' gen';
      else if (atoms.has(e) || coatoms.has(e)) cls += ' ext';
      const c = el('circle', { class: cls, r: R, 'data-i': e });
      c.dataset.base = cls;
      fn.appendChild(c);
      marks.push(c);
    }
    edges.appendChild(fe);
    nodes.appendChild(fn);
    widths = new Map();
    rank = order();

    $('name').textContent = P.name + (P.lattice ? '' : ' (not a lattice)');
    let counts = many(P.n, 'element') + ', ' + many(P.covers.length, 'covering pair');
    if (P.terms) counts += ', ' + many(P.atoms.length, 'atom') + ', ' + many(P.coatoms.length, 'coatom');
    $('counts').textContent = counts;
    $('about').textContent = P.about || '';
    $('labelchoice').hidden = !P.terms;
    $('legendgen').hidden = P.generators.size === 0;
    const g = (p.generators || []).map(([, name]) => name);
    $('query').placeholder = g.length >= 3 ? 'name or term, e.g. ' + g[0] + ' ∧ (' + g[1] + ' ∨ ' + g[2] + ')'
      : 'element name';
    $('query').value = '';
    $('message').textContent = '';
    $('message').className = '';
    tip.hidden = true;
    document.title = P.name + (P.about ? ', ' + P.about : '') + ': Hasse diagram';
    show();
    fit();
  }

  const many = (k, what) => k.toLocaleString('en-US') + ' ' + what + (k === 1 ? '' : 's');

  // The order in which names are offered a place when nothing is chosen:
  // the generators, the least and greatest elements, the atoms and
  // coatoms, then by the number of covers, more first.
  let rank = [];
  function order() {
    const weight = new Float64Array(P.n);
    const atoms = new Set(P.atoms), coatoms = new Set(P.coatoms);
    for (let e = 0; e < P.n; ++e) {
      weight[e] = P.upper[e].length + P.lower[e].length;
      if (atoms.has(e) || coatoms.has(e)) weight[e] += 1000;
      if (P.upper[e].length === 0 || P.lower[e].length === 0) weight[e] += 2000;
      if (P.generators.has(e)) weight[e] += 4000;
    }
    return Array.from({ length: P.n }, (_, e) => e).sort((a, b) => weight[b] - weight[a] || a - b);
  }

  function relabel() {
    widths = new Map();
    render();
  }

  // The width of a name on the screen (12 pixel text), measured once.
  let widths = new Map();
  const measure = document.createElement('canvas').getContext('2d');
  function textwidth(text) {
    let w = widths.get(text);
    if (w === undefined) {
      measure.font = '12px system-ui, sans-serif';
      w = measure.measureText(text).width;
      widths.set(text, w);
    }
    return w;
  }

  // ---- The view: zoom, pan and turn ----

  let pending = 0;
  function place() {
    world.setAttribute('transform', 'translate(' + view.tx + ',' + view.ty + ')');
    if (!pending) pending = requestAnimationFrame(() => { pending = 0; names(); });
  }

  // Marks and lines at their places on the screen (relative to the pan).
  let drawnscale = -1, drawnturn = null;
  function render() {
    const s = view.s;
    if (s * 1e6 + view.a !== drawnscale || turn !== drawnturn) {
      for (let e = 0; e < P.n; ++e) {
        marks[e].setAttribute('cx', (s * wx[e]).toFixed(1));
        marks[e].setAttribute('cy', (s * view.a * wy[e]).toFixed(1));
      }
      P.covers.forEach(([a, b], k) => {
        const l = lines[k];
        l.setAttribute('x1', (s * wx[a]).toFixed(1));
        l.setAttribute('y1', (s * view.a * wy[a]).toFixed(1));
        l.setAttribute('x2', (s * wx[b]).toFixed(1));
        l.setAttribute('y2', (s * view.a * wy[b]).toFixed(1));
      });
      drawnscale = s * 1e6 + view.a;
      drawnturn = turn;
    }
    world.setAttribute('transform', 'translate(' + view.tx + ',' + view.ty + ')');
    names();
  }

  // The names shown: each put to the right of its mark, or else to its
  // left, only where its box touches no other name shown and no mark; the
  // hovered, chosen, found and compared elements and their covers always,
  // first, then the others in the order of rank. Boxes are kept in a grid
  // of cells of 32 pixels.
  const CELL = 32;
  let shownboxes = [];
  function names() {
    const group = $('names');
    group.textContent = '';
    shownboxes = [];
    const r = svg.getBoundingClientRect();
    const s = view.s, W = r.width, H = r.height;
    const sx = (e) => view.tx + s * wx[e], sy = (e) => view.ty + s * view.a * wy[e];
    const inview = (e) => { const x = sx(e), y = sy(e); return x >= -R && x <= W + R && y >= -R && y <= H + R; };
    const grid = new Map();
    const key = (i, j) => i * 100003 + j;
    const add = (box) => {
      for (let i = Math.floor(box[0] / CELL); i <= Math.floor(box[2] / CELL); ++i)
        for (let j = Math.floor(box[1] / CELL); j <= Math.floor(box[3] / CELL); ++j) {
          const k = key(i, j);
          if (!grid.has(k)) grid.set(k, []);
          grid.get(k).push(box);
        }
    };
    const free = (box, own) => {
      for (let i = Math.floor(box[0] / CELL); i <= Math.floor(box[2] / CELL); ++i)
        for (let j = Math.floor(box[1] / CELL); j <= Math.floor(box[3] / CELL); ++j) {
          const cell = grid.get(key(i, j));
          if (!cell) continue;
          for (const o of cell) {
            if (o[4] === own && o[5] === 'mark') continue;
            // Two names 6 pixels apart at least, so that they read as two.
            const gap = o[5] === 'name' ? 6 : 0;
            if (o[0] - gap <= box[2] && box[0] <= o[2] + gap && o[1] <= box[3] && box[1] <= o[3]) return false;
          }
        }
      return true;
    };
    // The marks in view and beside it, where a name near the edge may reach.
    const visible = [];
    for (let e = 0; e < P.n; ++e) {
      const x = sx(e), y = sy(e);
      if (x < -400 || x > W + 400 || y < -20 || y > H + 20) continue;
      add([x - R - 1, y - R - 1, x + R + 1, y + R + 1, e, 'mark']);
      if (inview(e)) visible.push(e);
    }
    const always = [];
    const keep = (e) => { if (e >= 0 && !always.includes(e)) always.push(e); };
    const around = (e) => { keep(e); if (e >= 0) { P.upper[e].forEach(keep); P.lower[e].forEach(keep); } };
    around(hovered);
    chosen.forEach(around);
    around(found);
    if (chosen.length === 2) { keep(join(chosen[0], chosen[1])); keep(meet(chosen[0], chosen[1])); }
    const shown = [];
    const tryplace = (e, force) => {
      const text = shortlabel(e), w = textwidth(text) + 2, x = sx(e), y = sy(e);
      const right = [x + R + 2, y - 8, x + R + 2 + w, y + 8, e, 'name'];
      const left = [x - R - 2 - w, y - 8, x - R - 2, y + 8, e, 'name'];
      const within = (b) => b[0] >= 0 && b[2] <= W;  // a name cut by the edge is not shown
      let box = within(right) && free(right, e) ? right : within(left) && free(left, e) ? left : null;
      if (!box && force) box = right;
      if (!box) return;
      add(box);
      shown.push([e, text, box]);
    };
    for (const e of always) if (inview(e)) tryplace(e, true);
    const alwaysset = new Set(always);
    const limit = 600;
    if (visible.length <= 4000)
      for (const e of rank) {
        if (shown.length >= limit) break;
        if (!alwaysset.has(e) && inview(e)) tryplace(e, false);
      }
    shown.sort((a, b) => a[0] - b[0]);
    const f = document.createDocumentFragment();
    const state = (e) => marks[e].classList.contains('dim') ? 'dim' : '';
    for (const [e, text, box] of shown) {
      const t = el('text', { x: (box[0] + 1 - view.tx).toFixed(1), y: ((box[1] + box[3]) / 2 - view.ty).toFixed(1), 'data-i': e });
      const cls = state(e);
      if (cls) t.setAttribute('class', cls);
      t.textContent = text;
      f.appendChild(t);
      shownboxes.push({ i: e, box: box.slice(0, 4) });
    }
    group.appendChild(f);
  }

  function fit() {
    const r = svg.getBoundingClientRect();
    let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    for (let e = 0; e < P.n; ++e) {
      x0 = Math.min(x0, wx[e]); x1 = Math.max(x1, wx[e]);
      y0 = Math.min(y0, wy[e]); y1 = Math.max(y1, wy[e]);
    }
    if (P.n === 0) x0 = x1 = y0 = y1 = 0;
    // Room for the marks and the names at the sides.
    const padx = R + 60, pady = R + 16;
    const sx = x1 > x0 ? (r.width - 2 * padx) / (x1 - x0) : Infinity;
    const sy = y1 > y0 ? (r.height - 2 * pady) / (y1 - y0) : Infinity;
    // Across and up scaled apart, the one at most three times the other,
    // so that a narrow diagram spreads over the screen for its names.
    view.s = Math.min(4, Math.max(0.005, Math.min(sx, 3 * sy)));
    if (!isFinite(view.s)) view.s = isFinite(sy) ? Math.min(4, sy) : 1;
    view.a = isFinite(sy) ? Math.max(1 / 3, Math.min(3, sy / view.s)) : 1;
    view.tx = r.width / 2 - view.s * (x0 + x1) / 2;
    view.ty = r.height / 2 - view.s * view.a * (y0 + y1) / 2;
    tip.hidden = true;
    render();
  }

  function zoom(factor, cx, cy) {
    const r = svg.getBoundingClientRect();
    if (cx === undefined) { cx = r.width / 2; cy = r.height / 2; }
    const s = Math.min(200, Math.max(0.005, view.s * factor));
    view.tx = cx - (cx - view.tx) * (s / view.s);
    view.ty = cy - (cy - view.ty) * (s / view.s);
    view.s = s;
    tip.hidden = true;
    render();
  }

  // Turns the layout by the angle a about the vertical axis, keeping the
  // middle of the screen where it is.
  function rotate(a) {
    turn = (turn + a) % (2 * Math.PI);
    turned();
    tip.hidden = true;
    render();
  }

  // Element e in the middle of the screen, at a zoom that shows its up-set
  // and its down-set.
  function centre(e) {
    const r = svg.getBoundingClientRect();
    let dx = 0, dy = 0;
    for (let o = 0; o < P.n; ++o)
      if (leq(e, o) || leq(o, e)) {
        dx = Math.max(dx, Math.abs(wx[o] - wx[e]));
        dy = Math.max(dy, view.a * Math.abs(wy[o] - wy[e]));
      }
    const padx = R + 40, pady = R + 12;
    let s = Math.min(dx > 0 ? (r.width / 2 - padx) / dx : Infinity, dy > 0 ? (r.height / 2 - pady) / dy : Infinity);
    if (!isFinite(s)) s = Math.max(view.s, 1);
    view.s = Math.min(200, Math.max(0.005, s));
    view.tx = r.width / 2 - view.s * wx[e];
    view.ty = r.height / 2 - view.s * view.a * wy[e];
    render();
  }

  // ---- What is chosen ----

  function show() {
    const n = P.n;
    const state = new Array(n).fill('');
    const sel = $('selection');
    sel.textContent = '';
    const line = (text) => { const p = document.createElement('p'); p.textContent = text; sel.appendChild(p); };
    if (chosen.length === 1) {
      const c = chosen[0];
      for (let e = 0; e < n; ++e)
        state[e] = e === c ? 'sel' : leq(c, e) ? 'up' : leq(e, c) ? 'down' : 'dim';
      line('Chosen: ' + describe(c));
      line('Above it: ' + many(P.upsize[c] - 1, 'element') + '; below it: ' + many(P.downsize[c] - 1, 'element') + '.');
      line('Height: ' + P.height[c].toLocaleString('en-US') + '.');
    } else if (chosen.length === 2) {
      const [a, b] = chosen, j = join(a, b), m = meet(a, b);
      for (let e = 0; e < n; ++e)
        state[e] = m >= 0 && j >= 0 && leq(m, e) && leq(e, j) ? 'int' : 'dim';
      if (j >= 0) state[j] = 'join';
      if (m >= 0) state[m] = 'meet';
      state[a] = state[b] = 'sel';
      line('Chosen: ' + describe(a) + ' and ' + describe(b));
      line('Join: ' + (j >= 0 ? describe(j) : 'none'));
      line('Meet: ' + (m >= 0 ? describe(m) : 'none'));
      if (j >= 0 && m >= 0) {
        let k = 0;
        for (let e = 0; e < n; ++e) if (leq(m, e) && leq(e, j)) ++k;
        line('The interval from the meet to the join: ' + many(k, 'element') + '.');
      }
    }
    // Only the classes that change are set: on large posets restyling
    // every element is what takes the time.
    for (let e = 0; e < n; ++e) {
      const cls = marks[e].dataset.base + (state[e] ? ' ' + state[e] : '') + (e === found ? ' found' : '');
      if (marks[e].getAttribute('class') !== cls) marks[e].setAttribute('class', cls);
    }
    // An edge is lit when both its ends are in the up-set, both in the
    // down-set, or both in the interval.
    const side = (s) => (s === 'up' ? 1 : s === 'down' ? 2 : s === 'sel' ? 7 : s === 'dim' ? 0 : 4);
    P.covers.forEach(([a, b], k) => {
      const lit = chosen.length > 0 && (side(state[a]) & side(state[b])) !== 0;
      const cls = chosen.length === 0 ? 'edge' : lit ? 'edge lit' : 'edge dim';
      if (lines[k].getAttribute('class') !== cls) lines[k].setAttribute('class', cls);
    });
    if (drawnscale > 0) names();
  }

  function describe(e) {
    let s = P.names[e];
    if (P.terms && P.terms[e] !== P.names[e]) s += ' = ' + P.terms[e];
    return s;
  }

  function choose(e) {
    if (chosen.length === 1 && chosen[0] !== e) chosen = [chosen[0], e];
    else if (chosen.length === 1 && chosen[0] === e) chosen = [];
    else chosen = [e];
    show();
  }

  function clear() {
    chosen = [];
    found = -1;
    $('message').textContent = '';
    show();
  }

  // ---- Search: a name, else a term ----

  function find(text) {
    const q = text.trim();
    const msg = $('message');
    msg.className = '';
    if (!q) return;
    let e = P.index.has(q) ? P.index.get(q) : -1;
    let how = 'by name';
    if (e < 0 && P.terms) { const k = P.terms.indexOf(q); if (k >= 0) { e = k; how = 'by its term'; } }
    let error = '';
    if (e < 0) {
      try { e = evaluate(q); how = 'as the value of the term'; } catch (err) { error = err.message; }
    }
    if (e < 0) {
      msg.className = 'error';
      msg.textContent = 'No element named "' + q + '"' + (error ? '; as a term: ' + error : '') + '.';
      return;
    }
    found = e;
    chosen = [e];
    show();
    centre(e);
    msg.textContent = 'Found ' + how + ': ' + describe(e);
  }

  // ---- Events ----

  // The element whose mark is nearest the point (clientX, clientY), if one
  // is within HIT pixels of it (or within its name shown there); -1 if none.
  function nearest(cx, cy) {
    const r = svg.getBoundingClientRect();
    const px = cx - r.left, py = cy - r.top;
    let best = -1, bestd = HIT * HIT;
    for (let e = 0; e < P.n; ++e) {
      const dx = view.tx + view.s * wx[e] - px, dy = view.ty + view.s * view.a * wy[e] - py;
      const d = dx * dx + dy * dy;
      if (d <= bestd) { best = e; bestd = d; }
    }
    if (best < 0)
      for (const { i, box } of shownboxes)
        if (px >= box[0] && px <= box[2] && py >= box[1] && py <= box[3]) return i;
    return best;
  }

  const tip = $('tip');
  function hover(ev) {
    const e = drag ? -1 : nearest(ev.clientX, ev.clientY);
    if (e !== hovered) { hovered = e; names(); }
    svg.classList.toggle('over', e >= 0);
    if (e < 0) { tip.hidden = true; return; }
    tip.textContent = '';
    const row = (text) => { const d = document.createElement('div'); d.textContent = text; tip.appendChild(d); };
    row(P.terms ? 'vector: ' + P.names[e] : 'name: ' + P.names[e]);
    if (P.terms) row('shortest term: ' + P.terms[e]);
    if (P.generators.has(e)) row('generator ' + P.generators.get(e).join(' = '));
    if (P.atoms.includes(e)) row('an atom');
    if (P.coatoms.includes(e)) row('a coatom');
    row('height: ' + P.height[e]);
    const m = svg.parentNode.getBoundingClientRect();
    tip.style.left = (ev.clientX - m.left + 14) + 'px';
    tip.style.top = (ev.clientY - m.top + 14) + 'px';
    tip.hidden = false;
  }

  // A drag moves the view; with Shift held, it turns the layout about the
  // vertical axis (a screen's width a full turn).
  let drag = null;
  svg.addEventListener('pointerdown', (ev) => {
    drag = { x: ev.clientX, y: ev.clientY, tx: view.tx, ty: view.ty, turn, moved: false, shift: ev.shiftKey };
  });
  svg.addEventListener('pointermove', (ev) => {
    if (!drag) { hover(ev); return; }
    const dx = ev.clientX - drag.x, dy = ev.clientY - drag.y;
    if (!drag.moved && Math.abs(dx) + Math.abs(dy) < 4) return;
    if (!drag.moved) { drag.moved = true; svg.classList.add('dragging'); svg.setPointerCapture(ev.pointerId); tip.hidden = true; }
    if (drag.shift) {
      const a = drag.turn + 2 * Math.PI * dx / svg.getBoundingClientRect().width - turn;
      rotate(a);
      return;
    }
    view.tx = drag.tx + dx;
    view.ty = drag.ty + dy;
    place();
  });
  const release = (ev) => {
    if (!drag) return;
    const d = drag;
    drag = null;
    svg.classList.remove('dragging');
    if (d.moved || ev.type !== 'pointerup') return;
    const e = ev.target instanceof SVGTextElement && ev.target.dataset.i ? Number(ev.target.dataset.i)
      : nearest(ev.clientX, ev.clientY);
    if (e >= 0) choose(e);
    else if (chosen.length) clear();
  };
  svg.addEventListener('pointerup', release);
  svg.addEventListener('pointercancel', release);
  svg.addEventListener('pointerleave', () => { tip.hidden = true; if (hovered >= 0) { hovered = -1; names(); } });
  svg.addEventListener('wheel', (ev) => {
    ev.preventDefault();
    const r = svg.getBoundingClientRect();
    zoom(Math.exp(-ev.deltaY * 0.002), ev.clientX - r.left, ev.clientY - r.top);
  }, { passive: false });
  const STEP = Math.PI / 12;  // a turn by a key or button: 15 degrees
  $('zoomin').addEventListener('click', () => zoom(1.5));
  $('zoomout').addEventListener('click', () => zoom(1 / 1.5));
  $('turnleft').addEventListener('click', () => rotate(-STEP));
  $('turnright').addEventListener('click', () => rotate(STEP));
  $('fit').addEventListener('click', fit);
  $('find').addEventListener('submit', (ev) => { ev.preventDefault(); find($('query').value); });
  $('labels').addEventListener('change', relabel);
  $('choose').addEventListener('change', () => draw(Number($('choose').value)));
  document.addEventListener('keydown', (ev) => {
    if (ev.key === 'Escape') { clear(); return; }
    if (ev.target instanceof HTMLInputElement || ev.target instanceof HTMLSelectElement) return;
    if (ev.key === '+' || ev.key === '=') zoom(1.5);
    else if (ev.key === '-') zoom(1 / 1.5);
    else if (ev.key === '0') fit();
    else if (ev.key === '<' || ev.key === ',') rotate(-STEP);
    else if (ev.key === '>' || ev.key === '.') rotate(STEP);
    else if (ev.key.startsWith('Arrow')) {
      // The arrows move the view by a tenth of the diagram's frame.
      const r = svg.getBoundingClientRect();
      const dx = { ArrowLeft: 1, ArrowRight: -1 }[ev.key] || 0, dy = { ArrowUp: 1, ArrowDown: -1 }[ev.key] || 0;
      view.tx += dx * r.width / 10;
      view.ty += dy * r.height / 10;
      tip.hidden = true;
      place();
      ev.preventDefault();
    }
  });
  window.addEventListener('resize', () => { if (P) render(); });

  // The list to choose from.
  if (data.posets.length > 1) {
    const sel = $('choose');
    data.posets.forEach((p, k) => {
      const o = document.createElement('option');
      o.value = String(k);
      o.textContent = p.name + ' (' + p.names.length.toLocaleString('en-US') + ')';
      sel.appendChild(o);
    });
    $('chooser').hidden = false;
  }
  if (data.posets.length > 0) draw(0);
  else $('name').textContent = 'No poset';

  // For scripts that drive the page (the tests): what is drawn and chosen.
  window.hassepage = {
    poset: () => P,
    chosen: () => chosen.slice(),
    found: () => found,
    draw,
    join: (a, b) => join(a, b),
    meet: (a, b) => meet(a, b),
  };

  // A hook for the tests (not for readers): what the screen shows, in
  // pixels of the page (client coordinates): every mark's centre and
  // radius, each shown name's box, the zoom and the turn.
  window.__hasseLayout = () => {
    const r = svg.getBoundingClientRect();
    return {
      view: { left: r.left, top: r.top, width: r.width, height: r.height, scale: view.s, turn, axis: r.left + view.tx },
      marks: marks.map((m, e) => ({ i: e, x: r.left + view.tx + view.s * wx[e], y: r.top + view.ty + view.s * view.a * wy[e], r: R,
                                    height: P.height[e] })),
      names: Array.from($('names').children, (t) => {
        const b = t.getBoundingClientRect();
        return { i: Number(t.dataset.i), text: t.textContent, x0: b.left, y0: b.top, x1: b.right, y1: b.bottom };
      }),
    };
  };
})();
