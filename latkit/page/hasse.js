// The Hasse page: reads the posets from the JSON of #hasse-data and draws the
// chosen one as SVG, the least elements at the bottom. Every name and term is
// set as text (textContent, setAttribute), never as markup.
(function () {
  'use strict';
  const SVG = 'http://www.w3.org/2000/svg';
  const $ = (id) => document.getElementById(id);
  const data = JSON.parse($('hasse-data').textContent);
  const R = 7;            // radius of a mark, in layout points
  let named = 1.3;        // names are shown from this zoom on (see spacing)
  const svg = $('diagram'), world = $('world');

  let P = null;           // the poset drawn, with its order (see prepare)
  let marks = [], lines = [], texts = [];
  let chosen = [];        // the elements clicked (one or two)
  let found = -1;         // the element the search found
  let view = { s: 1, tx: 0, ty: 0 };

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

  function el(tag, attrs) {
    const e = document.createElementNS(SVG, tag);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    return e;
  }

  function label(e) {
    if (P.terms && $('labels').value === 'terms') return P.terms[e];
    return P.names[e];
  }

  function draw(which) {
    const p = data.posets[which];
    P = prepare(p);
    chosen = [];
    found = -1;
    const top = P.top;
    const edges = $('edges'), nodes = $('nodes'), names = $('names');
    edges.textContent = nodes.textContent = names.textContent = '';
    const X = (e) => P.x[e], Y = (e) => top - P.y[e];
    const fe = document.createDocumentFragment(), fn = document.createDocumentFragment(),
      ft = document.createDocumentFragment();
    lines = P.covers.map(([a, b]) => {
      const l = el('line', { class: 'edge', x1: X(a), y1: Y(a), x2: X(b), y2: Y(b) });
      fe.appendChild(l);
      return l;
    });
    const atoms = new Set(P.atoms), coatoms = new Set(P.coatoms);
    marks = [];
    texts = [];
    for (let e = 0; e < P.n; ++e) {
      let cls = 'el';
      if (P.generators.has(e)) cls += ' gen';
      else if (atoms.has(e) || coatoms.has(e)) cls += ' ext';
      const c = el('circle', { class: cls, cx: X(e), cy: Y(e), r: R, 'data-i': e });
      c.dataset.base = cls;
      fn.appendChild(c);
      marks.push(c);
      const t = el('text', { x: X(e) + R + 2, y: Y(e) });
      t.textContent = label(e);
      ft.appendChild(t);
      texts.push(t);
    }
    edges.appendChild(fe);
    nodes.appendChild(fn);
    names.appendChild(ft);

    $('name').textContent = P.name + (P.lattice ? '' : ' (not a lattice)');
    const many = (k, what) => k.toLocaleString('en-US') + ' ' + what + (k === 1 ? '' : 's');
    let counts = many(P.n, 'element') + ', ' + many(P.covers.length, 'covering pair');
    if (P.terms) counts += ', ' + many(P.atoms.length, 'atom') + ', ' + many(P.coatoms.length, 'coatom');
    $('counts').textContent = counts;
    $('about').textContent = P.about || '';
    $('labelchoice').hidden = !P.terms;
    $('legendgen').hidden = P.generators.size === 0;
    const g = (p.generators || []).map(([, name]) => name);
    $('query').placeholder = g.length >= 3 ? 'name or term, e.g. ' + g[0] + ' ∧ (' + g[1] + ' ∨ ' + g[2] + ')'
      : 'element name';
    $('message').textContent = '';
    $('message').className = '';
    document.title = P.name + ': Hasse diagram';
    show();
    spacing();
    fit();
  }

  function relabel() {
    for (let e = 0; e < P.n; ++e) texts[e].textContent = label(e);
    spacing();
  }

  // The zoom from which names are shown: where the usual gap between two
  // neighbours on a level holds the usual name (about 6 pixels a character
  // at 12 pixels).
  function spacing() {
    const byy = new Map();
    for (let e = 0; e < P.n; ++e) {
      if (!byy.has(P.y[e])) byy.set(P.y[e], []);
      byy.get(P.y[e]).push(P.x[e]);
    }
    const gaps = [];
    for (const xs of byy.values()) {
      xs.sort((a, b) => a - b);
      for (let k = 1; k < xs.length; ++k) gaps.push(xs[k] - xs[k - 1]);
    }
    const lengths = [];
    for (let e = 0; e < P.n; ++e) lengths.push(Array.from(label(e)).length);
    const median = (v) => { v.sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
    const gap = gaps.length ? median(gaps) : Infinity, length = median(lengths);
    named = Math.max(0.6, Math.min(8, (6 * length + 6) / Math.max(gap - 2 * R, 4)));
    if (world) place();
  }

  // ---- The view: zoom and pan ----

  function place() {
    world.setAttribute('transform', 'translate(' + view.tx + ',' + view.ty + ') scale(' + view.s + ')');
    world.classList.toggle('named', view.s >= named);
    // Names keep one size on the screen.
    $('names').style.fontSize = (12 / view.s) + 'px';
  }

  function fit() {
    const r = svg.getBoundingClientRect();
    const top = P.top;
    const xs = P.x, ys = P.y.map((y) => top - y);
    const x0 = Math.min(...xs) - R - 30, x1 = Math.max(...xs) + R + 30;
    const y0 = Math.min(...ys) - R - 10, y1 = Math.max(...ys) + R + 20;
    view.s = Math.min(2.5, Math.max(0.02, Math.min(r.width / (x1 - x0), r.height / (y1 - y0))));
    view.tx = (r.width - view.s * (x0 + x1)) / 2;
    view.ty = (r.height - view.s * (y0 + y1)) / 2;
    place();
  }

  function zoom(factor, cx, cy) {
    const r = svg.getBoundingClientRect();
    if (cx === undefined) { cx = r.width / 2; cy = r.height / 2; }
    const s = Math.min(40, Math.max(0.01, view.s * factor));
    view.tx = cx - (cx - view.tx) * (s / view.s);
    view.ty = cy - (cy - view.ty) * (s / view.s);
    view.s = s;
    place();
  }

  function centre(e) {
    const r = svg.getBoundingClientRect();
    if (view.s < named) view.s = named;
    const top = P.top;
    view.tx = r.width / 2 - view.s * P.x[e];
    view.ty = r.height / 2 - view.s * (top - P.y[e]);
    place();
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
      line('Above it: ' + (P.upsize[c] - 1) + ' elements; below it: ' + (P.downsize[c] - 1) + ' elements.');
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
        line('The interval from the meet to the join: ' + k + ' elements.');
      }
    }
    // Only the classes that change are set: on large posets restyling
    // every element is what takes the time.
    for (let e = 0; e < n; ++e) {
      const cls = marks[e].dataset.base + (state[e] ? ' ' + state[e] : '') + (e === found ? ' found' : '');
      if (marks[e].getAttribute('class') !== cls) marks[e].setAttribute('class', cls);
      const tcls = state[e] === 'dim' ? 'dim' : '';
      if ((texts[e].getAttribute('class') || '') !== tcls) texts[e].setAttribute('class', tcls);
    }
    // An edge is lit when both its ends are in the up-set, both in the
    // down-set, or both in the interval.
    const side = (s) => (s === 'up' ? 1 : s === 'down' ? 2 : s === 'sel' ? 7 : s === 'dim' ? 0 : 4);
    P.covers.forEach(([a, b], k) => {
      const lit = chosen.length > 0 && (side(state[a]) & side(state[b])) !== 0;
      const cls = chosen.length === 0 ? 'edge' : lit ? 'edge lit' : 'edge dim';
      if (lines[k].getAttribute('class') !== cls) lines[k].setAttribute('class', cls);
    });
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

  const tip = $('tip');
  function hover(ev) {
    const t = ev.target;
    if (!(t instanceof SVGCircleElement) || !t.dataset.i || drag) { tip.hidden = true; return; }
    const e = Number(t.dataset.i);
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

  let drag = null;
  svg.addEventListener('pointerdown', (ev) => {
    drag = { x: ev.clientX, y: ev.clientY, tx: view.tx, ty: view.ty, moved: false, target: ev.target };
  });
  svg.addEventListener('pointermove', (ev) => {
    if (!drag) { hover(ev); return; }
    const dx = ev.clientX - drag.x, dy = ev.clientY - drag.y;
    if (!drag.moved && Math.abs(dx) + Math.abs(dy) < 4) return;
    if (!drag.moved) { drag.moved = true; svg.classList.add('dragging'); svg.setPointerCapture(ev.pointerId); tip.hidden = true; }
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
    const t = d.target;
    if (t instanceof SVGCircleElement && t.dataset.i) choose(Number(t.dataset.i));
    else if (chosen.length) clear();
  };
  svg.addEventListener('pointerup', release);
  svg.addEventListener('pointercancel', release);
  svg.addEventListener('pointerleave', () => { tip.hidden = true; });
  svg.addEventListener('wheel', (ev) => {
    ev.preventDefault();
    const r = svg.getBoundingClientRect();
    zoom(Math.exp(-ev.deltaY * 0.002), ev.clientX - r.left, ev.clientY - r.top);
  }, { passive: false });
  $('zoomin').addEventListener('click', () => zoom(1.5));
  $('zoomout').addEventListener('click', () => zoom(1 / 1.5));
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
    else if (ev.key.startsWith('Arrow')) {
      // The arrows move the view by a tenth of the diagram's frame.
      const r = svg.getBoundingClientRect();
      const dx = { ArrowLeft: 1, ArrowRight: -1 }[ev.key] || 0, dy = { ArrowUp: 1, ArrowDown: -1 }[ev.key] || 0;
      view.tx += dx * r.width / 10;
      view.ty += dy * r.height / 10;
      place();
      ev.preventDefault();
    }
  });
  window.addEventListener('resize', () => { if (P) place(); });

  // The list to choose from.
  if (data.posets.length > 1) {
    const sel = $('choose');
    data.posets.forEach((p, k) => {
      const o = document.createElement('option');
      o.value = String(k);
      o.textContent = p.name + ' (' + p.names.length + ')';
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
})();
