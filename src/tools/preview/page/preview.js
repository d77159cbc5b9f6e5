'use strict';
let D = JSON.parse(document.getElementById('route-data').textContent);
const $ = (id) => document.getElementById(id);
const view = $('view'), planC = $('plan'), profC = $('prof'), labelsEl = $('labels'), tip = $('tip');
const FONT = '11px sans-serif';
const LEFT = 112, RIGHT = 16, LABEL_H = 12, GAP = 3;
// Lanes of labels one above the other: the placer keeps GAP between boxes,
// so lanes closer than this would refuse every other one.
const LANE = LABEL_H + GAP + 1;
const measureCtx = document.createElement('canvas').getContext('2d');
measureCtx.font = FONT;
const widthCache = new Map();
function textWidth(t) {
  let w = widthCache.get(t);
  if (w === undefined) { w = Math.ceil(measureCtx.measureText(t).width) + 2; widthCache.set(t, w); }
  return w;
}
// Set from the data, which carries the tool's own tables: a cell kind's code
// by its key, its name by its code, the cells' field names, the colours.
let KIND, KIND_NAME, CELL_FIELDS, COLOURS;

let M = null;        // the model derived from D
let v0 = 0, v1 = 1000;  // the metres shown
let layout = null;

function buildModel() {
  KIND = Object.fromEntries(D.cellKinds.map((k) => [k.key, k.code]));
  KIND_NAME = Object.fromEntries(D.cellKinds.map((k) => [k.code, k.name]));
  CELL_FIELDS = D.cellFields;
  // The comparison's colours come with it: a page without one carries the
  // palette it always did.
  COLOURS = Object.assign({}, D.colours, D.against ? D.against.colours : {});
  const kinds = new Map();
  D.kinds.forEach((k) => kinds.set(k.id, k));
  const byKind = new Map();
  for (const o of D.objects) {
    const k = o[2];
    if (!byKind.has(k)) byKind.set(k, []);
    byKind.get(k).push(o);
  }
  // Rows by kind, in order of the position they act at.
  const rowsByKindPos = new Map();
  D.rows.forEach((r, i) => {
    if (r[7] < 0) return;
    if (!rowsByKindPos.has(r[0])) rowsByKindPos.set(r[0], []);
    rowsByKindPos.get(r[0]).push([r[7], i]);
  });
  for (const list of rowsByKindPos.values()) list.sort((a, b) => a[0] - b[0]);
  const rowsByKindCell = new Map();
  D.rows.forEach((r, i) => { if (r[6] >= 0) rowsByKindCell.set(r[0] + ':' + r[6], i); });
  const rowsByLine = new Map();
  D.rows.forEach((r, i) => rowsByLine.set(r[1] + ':' + r[2], i));
  // Objects check places past the builder's stop are drawn apart, never
  // among the ones a player gets.
  const unplacedCells = new Set(D.unplaced.map((u) => u[1]));
  M = {kinds, byKind, rowsByKindCell, rowsByKindPos, rowsByLine, unplacedCells,
    pick: (ks) => ks.flatMap((k) => byKind.get(k) || []).filter((o) => !unplacedCells.has(o[1])).sort((a, b) => a[0] - b[0])};
  // What a row occupies, by the row: [text, [[from, to, role, first cell, last cell]]].
  M.footprints = new Map(D.footprints.map((f) => [f[0], [f[1], f[2]]]));
  // The profile row each unplaced object is drawn apart in.
  M.unplaced = D.unplaced.map((u) => ({m: u[0], cell: u[1], row: rowOfKind(u[2]), ri: u[3], stop: u[4] + ':' + u[5]}))
    .filter((u) => u.row).sort((a, b) => a.m - b.m);
  M.signals = M.pick([KIND.signal]);
  M.boards = M.pick([KIND.speed_board]);
  M.points = M.pick([KIND.point_with_speed, KIND.point_without_speed]);
  M.texts = M.pick([KIND.text_board]);
  M.markers = M.pick([KIND.montagna_marker]);
  M.before = M.pick([KIND.before_warning]);
  // A station past the builder's stop keeps its name and its line in the
  // table; its stop is drawn apart with the other such objects.
  M.stations = D.stations.slice().sort((a, b) => a.pos - b.pos);
  for (const st of M.stations) {
    const stop = st.footprint.find((f) => f[2] === 'stop');
    st.unplaced = !!stop && unplacedCells.has(stop[3]);
  }
  M.problems = D.diagnostics.map((d, i) => [d.m, i]).filter((p) => p[0] !== null).sort((a, b) => a[0] - b[0]);
  const p = D.profiles;
  // The older version's profiles share the rows' scales, so that a dashed
  // step above the new one means a higher value.
  const old = D.against ? D.against.oldProfiles : {gradient: [], speed: [], adhesion: []};
  M.gradRange = range(p.gradient.concat(old.gradient), true); M.speedMax = Math.max(10, ...p.speed.map((r) => r[2]),
    ...old.speed.map((r) => r[2]), ...D.slow.map((s) => s[2]), ...D.warn.map((w) => w[1])) + 10;
  M.adhRange = range(p.adhesion.concat(old.adhesion), false);
  buildChanges();
  // The legs of the fastest run by where they start; each ends at a station
  // the train stops at.
  M.legs = (D.run ? D.run.legs : []).slice().sort((a, b) => a.from - b.from);
}
// The profile row that shows a row kind's objects.
function rowOfKind(kind) {
  const rows = {signals: 'signals', boards: 'boards', points: 'points', texts: 'texts', slow: 'speed',
    stations: 'stations', montagna: 'montagna'};
  for (const [key, row] of Object.entries(rows)) if ((D.rowKinds[key] || []).includes(kind)) return row;
  return null;
}
function range(runs, zero) {
  let lo = zero ? 0 : Infinity, hi = zero ? 0 : -Infinity;
  for (const r of runs) { lo = Math.min(lo, r[2]); hi = Math.max(hi, r[2]); }
  if (!isFinite(lo)) { lo = 0; hi = 1; }
  if (hi <= lo) hi = lo + 1;
  return [lo, hi];
}
function lowerBound(arr, m, key) {
  let a = 0, b = arr.length;
  while (a < b) { const c = (a + b) >> 1; if (key(arr[c]) < m) a = c + 1; else b = c; }
  return a;
}
// Ranges sorted by their end: those that end at or after v0 (the caller
// stops at the first that starts after v1).
function fromView(arr, endKey) { return arr.slice(lowerBound(arr, v0, endKey)); }
function inView(arr, key, pad) {
  const a = lowerBound(arr, v0 - pad, key), b = lowerBound(arr, v1 + pad, key);
  return arr.slice(a, b);
}
const km = (m) => (m / 1000).toFixed(m % 1000 === 0 ? 0 : (m % 100 === 0 ? 1 : 3));

// ---- the marks: what the drawing uses and the legend explains ----
// key: [name, colour key, shape]
const MARKS = {
  gradient: ['gradient', 'gradient', 'line'],
  speed: ['line speed', 'speed', 'line'],
  fastest: ['fastest run', 'fastest', 'line'],
  slow: ['slow-down', 'slow', 'bar'],
  warning: ['warning board', 'warning', 'triangle'],
  beforeWarning: ['cells before a warning board', 'beforeWarning', 'triangle'],
  adhesion: ['adhesion', 'adhesion', 'line'],
  curveL: ['curve left', 'curveL', 'band'],
  curveR: ['curve right', 'curveR', 'band'],
  montagna: ['montagna range', 'montagna', 'band'],
  marker: ['montagna marker', 'montagna', 'tick'],
  signal: ['signal', 'signal', 'tick'],
  board: ['speed board', 'board', 'tick'],
  point: ['abbattimento point', 'point', 'tick'],
  text: ['text board', 'text', 'tick'],
  station: ['station stop', 'station', 'stop'],
  passed: ['station passed without stopping', 'passed', 'hollow'],
  area: ['station area', 'area', 'band'],
  footprint: ['cells an object occupies (hover: across all rows)', 'footprint', 'faint'],
  unplaced: ['past the builder\'s stop: a player never gets it', 'unplaced', 'hatch'],
  problem: ['error', 'problem', 'triangle'],
  warnProblem: ['warning', 'warnProblem', 'triangle'],
  changeAdded: ['added since the older version', 'changeAdded', 'ring'],
  changeRemoved: ['removed: where it stood', 'changeRemoved', 'ghost'],
  changeMoved: ['moved: from where it stood', 'changeMoved', 'arrow'],
  changeChanged: ['changed, renamed or retimed', 'changeChanged', 'ring'],
  changeStretch: ['profile stretch that differs', 'changeChanged', 'band'],
  oldProfile: ['the older version\'s profile', 'oldProfile', 'dashed'],
};
const colour = (mark) => COLOURS[MARKS[mark][1]];
// The object under the pointer: its footprint is drawn across every row.
let highlight = null;

// ---- layout of the profile rows ----
const ROWS = [
  {id: 'gradient', title: 'gradient', unit: 'per mille', h: 80},
  {id: 'speed', title: 'speed', unit: 'km/h', h: 100},
  {id: 'adhesion', title: 'adhesion', unit: '', h: 44},
  {id: 'curves', title: 'curves', unit: 'side, class', h: 28},
  {id: 'montagna', title: 'montagna', unit: 'type', h: 22},
  {id: 'signals', title: 'signals', h: 22},
  {id: 'boards', title: 'speed boards', h: 22 + LABEL_H + 2},
  {id: 'points', title: 'abbattimento', h: 22},
  {id: 'texts', title: 'text boards', h: 22 + LABEL_H + 4},
  {id: 'stations', title: 'stations', h: 22 + 3 * LANE + 2},
  {id: 'problems', title: 'problems', h: 22},
  {id: 'axis', title: 'km', h: 28},
];
function doLayout() {
  const w = view.clientWidth;
  let total = 8;
  for (const r of ROWS) { r.top = total; total += r.h + 4; }
  const planH = Math.max(240, view.clientHeight - total - 4);
  const dpr = window.devicePixelRatio || 1;
  for (const [c, h] of [[planC, planH], [profC, total]]) {
    c.style.width = w + 'px'; c.style.height = h + 'px';
    c.width = Math.round(w * dpr); c.height = Math.round(h * dpr);
    c.getContext('2d').setTransform(dpr, 0, 0, dpr, 0, 0);
  }
  labelsEl.style.width = w + 'px';
  layout = {w, planH, profH: total, plotW: w - LEFT - RIGHT};
}
const mx = (m) => LEFT + (m - v0) / (v1 - v0) * layout.plotW;
const xm = (x) => v0 + (x - LEFT) / layout.plotW * (v1 - v0);

// ---- labels: greedy placement, so that no two ever overlap ----
class Placer {
  constructor() { this.boxes = []; this.cell = 64; this.grid = new Map(); }
  keys(b) {
    const out = [];
    for (let gx = Math.floor(b.x0 / this.cell); gx <= Math.floor(b.x1 / this.cell); gx++)
      for (let gy = Math.floor(b.y0 / this.cell); gy <= Math.floor(b.y1 / this.cell); gy++) out.push(gx + ',' + gy);
    return out;
  }
  free(b) {
    for (const k of this.keys(b)) for (const o of this.grid.get(k) || [])
      if (b.x0 < o.x1 + GAP && o.x0 < b.x1 + GAP && b.y0 < o.y1 + GAP && o.y0 < b.y1 + GAP) return false;
    return true;
  }
  add(b) { for (const k of this.keys(b)) { if (!this.grid.has(k)) this.grid.set(k, []); this.grid.get(k).push(b); } this.boxes.push(b); }
  // The first candidate box that is free, or null. A box must lie in [minX, maxX].
  place(text, cls, candidates, minX, maxX, title) {
    const w = textWidth(text);
    for (const [x, y] of candidates) {
      const b = {x0: x, y0: y, x1: x + w, y1: y + LABEL_H, text, cls, title};
      if (b.x0 < minX || b.x1 > maxX) continue;
      if (this.free(b)) { this.add(b); return b; }
    }
    return null;
  }
}
function renderLabels(placer) {
  const parts = [];
  for (const b of placer.boxes) {
    parts.push('<div class="lbl ' + b.cls + '" style="left:' + b.x0 + 'px;top:' + b.y0 + 'px;width:' +
      (b.x1 - b.x0) + 'px"' + (b.title ? ' data-title="' + esc(b.title) + '"' : '') + '>' + esc(b.text) + '</div>');
  }
  labelsEl.innerHTML = parts.join('');
}
function esc(s) { return String(s).replace(/[&<>"]/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c])); }

// ---- the plan ----
let planFit = null;
function planLevel() {
  const levels = D.plan.levels;
  const span = v1 - v0;
  for (const l of levels) if (span / l.stride <= 3000) return l;
  return levels[levels.length - 1];
}
function planPoint(level, m) {
  const ms = level.m;
  let i = lowerBound(ms, m, (x) => x);
  if (i <= 0) return [level.x[0], level.y[0]];
  if (i >= ms.length) return [level.x[ms.length - 1], level.y[ms.length - 1]];
  const t = (m - ms[i - 1]) / Math.max(1, ms[i] - ms[i - 1]);
  return [level.x[i - 1] + t * (level.x[i] - level.x[i - 1]), level.y[i - 1] + t * (level.y[i] - level.y[i - 1])];
}
function drawPlan(placer) {
  const g = planC.getContext('2d');
  const w = layout.w, h = layout.planH;
  g.clearRect(0, 0, w, h);
  g.fillStyle = '#fbfbf8'; g.fillRect(0, 0, w, h);
  g.fillStyle = '#222'; g.font = 'bold 12px sans-serif'; g.fillText('plan', 10, 18);
  if (!D.plan) {
    g.font = FONT; g.fillText('no line plan: the line text built none', LEFT, 40);
    planFit = null; M.hiddenPlanStations = 0; return;
  }
  const level = planLevel();
  const a = Math.max(0, lowerBound(level.m, v0, (x) => x) - 1);
  const b = Math.min(level.m.length, lowerBound(level.m, v1, (x) => x) + 1);
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  for (let i = a; i < b; i++) {
    minX = Math.min(minX, level.x[i]); maxX = Math.max(maxX, level.x[i]);
    minY = Math.min(minY, level.y[i]); maxY = Math.max(maxY, level.y[i]);
  }
  if (!isFinite(minX)) { [minX, minY, maxX, maxY] = D.plan.bbox; }
  const pad = 40, pw = w - LEFT - RIGHT - 2 * pad, ph = h - 2 * pad;
  const spanX = Math.max(maxX - minX, 1), spanY = Math.max(maxY - minY, 1);
  const s = Math.min(pw / spanX, ph / spanY);
  const ox = LEFT + pad + (pw - spanX * s) / 2, oy = pad + (ph - spanY * s) / 2;
  const px = (x) => ox + (x - minX) * s, py = (y) => oy + (maxY - y) * s;
  planFit = {px, py, s, level};
  // The whole route faint, the part in view strong.
  const coarse = D.plan.levels[0];
  g.strokeStyle = COLOURS.planFaint; g.lineWidth = 1; g.beginPath();
  for (let i = 0; i < coarse.m.length; i++) { const X = px(coarse.x[i]), Y = py(coarse.y[i]); i ? g.lineTo(X, Y) : g.moveTo(X, Y); }
  g.stroke();
  g.strokeStyle = COLOURS.plan; g.lineWidth = 2.5; g.lineJoin = 'round'; g.beginPath();
  const p0 = planPoint(level, Math.max(v0, 0));
  g.moveTo(px(p0[0]), py(p0[1]));
  for (let i = a; i < b; i++) if (level.m[i] > v0 && level.m[i] < v1) g.lineTo(px(level.x[i]), py(level.y[i]));
  const p1 = planPoint(level, Math.min(v1, D.lengthM));
  g.lineTo(px(p1[0]), py(p1[1]));
  g.stroke();
  // Scale bar: the plan keeps one scale on both axes.
  const bar = niceStep(200 / s);
  g.strokeStyle = '#555'; g.lineWidth = 2; g.beginPath();
  g.moveTo(LEFT + 10, h - 16); g.lineTo(LEFT + 10 + bar * s, h - 16); g.stroke();
  g.fillStyle = '#555'; g.font = FONT; g.fillText(bar >= 1000 ? bar / 1000 + ' km' : bar + ' m', LEFT + 10, h - 22);
  // Stations: dots, then names where they fit.
  const stations = M.stations.filter((st) => st.pos >= v0 && st.pos <= v1);
  for (const st of stations) {
    const [x, y] = planPoint(level, st.pos);
    g.fillStyle = colour(st.passed ? 'passed' : 'station'); g.beginPath(); g.arc(px(x), py(y), st.passed ? 3.5 : 4.5, 0, 7); g.fill();
  }
  let hidden = 0;
  for (const st of stations) {
    const [x, y] = planPoint(level, st.pos), X = px(x), Y = py(y);
    const t = st.name, tw = textWidth(t);
    // Beside the dot, above and below it, then at its corners.
    const c = [[X + 8, Y - 6], [X - 8 - tw, Y - 6], [X - tw / 2, Y - 20], [X - tw / 2, Y + 8],
      [X + 6, Y - 19], [X - 6 - tw, Y - 19], [X + 6, Y + 7], [X - 6 - tw, Y + 7]];
    if (!placer.place(t, st.passed ? 'plan-station passed' : 'plan-station', c, LEFT, w - RIGHT, 'station ' + st.name)) hidden++;
  }
  M.hiddenPlanStations = hidden;
  hiddenNote(placer, hidden, 28, 'plan');
  // Kilometre marks along the line.
  const step = niceStep((v1 - v0) / 12);
  g.fillStyle = COLOURS.board;
  for (let m = Math.ceil(v0 / step) * step; m <= v1; m += step) {
    const [x, y] = planPoint(level, m), X = px(x), Y = py(y);
    g.beginPath(); g.arc(X, Y, 2.5, 0, 7); g.fill();
    const t = km(m) + ' km', tw = textWidth(t);
    placer.place(t, 'plan-km', [[X + 6, Y + 2], [X - 6 - tw, Y - 14], [X + 6, Y - 14], [X - 6 - tw, Y + 2]], LEFT, w - RIGHT);
  }
}
function niceStep(x) {
  const p = Math.pow(10, Math.floor(Math.log10(Math.max(x, 1e-9))));
  for (const f of [1, 2, 5, 10]) if (f * p >= x) return f * p;
  return 10 * p;
}

// ---- the profiles ----
function drawProfiles(placer) {
  const g = profC.getContext('2d');
  const w = layout.w, H = layout.profH, top0 = layout.planH;
  g.clearRect(0, 0, w, H);
  g.font = FONT;
  const R = Object.fromEntries(ROWS.map((r) => [r.id, r]));
  for (const r of ROWS) {
    g.fillStyle = r.id === 'axis' ? '#fff' : '#fbfbf8';
    g.fillRect(LEFT, r.top, layout.plotW, r.h);
    g.fillStyle = '#222'; g.font = 'bold 11px sans-serif'; g.fillText(r.title, 8, r.top + 13);
    if (r.unit) { g.fillStyle = '#777'; g.font = '10px sans-serif'; g.fillText(r.unit, 8, r.top + 25); }
    g.font = FONT;
  }
  g.save(); g.beginPath(); g.rect(LEFT, 0, layout.plotW, H); g.clip();
  // Kilometre grid over every row.
  const major = niceStep((v1 - v0) / Math.max(2, layout.plotW / 90));
  g.strokeStyle = '#ececec'; g.lineWidth = 1;
  for (let m = Math.ceil(v0 / major) * major; m <= v1; m += major) {
    const x = Math.round(mx(m)) + 0.5; g.beginPath(); g.moveTo(x, 0); g.lineTo(x, R.axis.top); g.stroke();
  }
  valueAxis(g, placer, R.gradient, M.gradRange, 'per mille');
  valueAxis(g, placer, R.speed, [0, M.speedMax], 'km/h');
  footprintBands(g, R);
  oldSteps(g, 'gradient', R.gradient, M.gradRange);
  steps(g, D.profiles.gradient, R.gradient, M.gradRange, colour('gradient'), true, true);
  // The fastest run under the line speed: where it runs at the limit the
  // limit stays readable, and it shows where it falls below.
  drawFastest(g, R.speed);
  oldSteps(g, 'speed', R.speed, [0, M.speedMax]);
  steps(g, D.profiles.speed, R.speed, [0, M.speedMax], colour('speed'), false, true);
  oldSteps(g, 'adhesion', R.adhesion, M.adhRange);
  steps(g, D.profiles.adhesion, R.adhesion, M.adhRange, colour('adhesion'), false);
  const sy = (v) => R.speed.top + R.speed.h - 4 - v / M.speedMax * (R.speed.h - 8);
  for (const s of fromView(D.slow, (s) => s[1])) {
    if (s[0] > v1) break;
    if (M.unplacedCells.has(s[3])) continue;
    const x0 = mx(s[0]), x1 = Math.max(mx(s[1]), x0 + 4), y = sy(s[2]);
    g.strokeStyle = colour('slow'); g.lineWidth = 4; g.beginPath(); g.moveTo(x0, y); g.lineTo(x1, y); g.stroke();
    placer.place(String(s[2]), 'slow', [[x0, top0 + y - 16], [x0, top0 + y + 4]], LEFT, w - RIGHT, 'slow-down ' + s[2] + ' km/h');
  }
  for (const wv of inView(D.warn, (x) => x[0], 0)) if (!M.unplacedCells.has(wv[2])) triangle(g, mx(wv[0]), sy(wv[1]), colour('warning'));
  for (const o of inView(M.before, (x) => x[0], 0)) triangle(g, mx(o[0]), R.speed.top + 12, colour('beforeWarning'));
  // Curves: left above the middle, right below, darker by class.
  const cm = R.curves.top + R.curves.h / 2;
  for (const c of D.curves) {
    if (c[1] < v0 || c[0] > v1) continue;
    const x0 = mx(c[0]), x1 = Math.max(mx(c[1]), x0 + 2);
    g.fillStyle = colour(c[2] === 'L' ? 'curveL' : 'curveR');
    g.globalAlpha = 0.35 + 0.1 * Math.min(c[3], 6);
    g.fillRect(x0, c[2] === 'L' ? cm - 10 : cm + 1, x1 - x0, 9);
    g.globalAlpha = 1;
    const t = c[2] + c[3];
    if (x1 - x0 > g.measureText(t).width + 4) { g.fillStyle = '#fff'; g.fillText(t, x0 + 2, c[2] === 'L' ? cm - 2 : cm + 9); }
  }
  g.strokeStyle = '#ccc'; g.lineWidth = 1; g.beginPath(); g.moveTo(LEFT, cm + 0.5); g.lineTo(w - RIGHT, cm + 0.5); g.stroke();
  for (const r of fromView(D.profiles.montagna, (x) => x[1])) {
    if (r[0] > v1) break;
    if (!r[2]) continue;
    g.fillStyle = colour('montagna'); g.globalAlpha = 0.25 + 0.07 * Math.min(r[2], 10);
    g.fillRect(mx(r[0]), R.montagna.top + 4, Math.max(mx(r[1]) - mx(r[0]), 1), R.montagna.h - 8);
    g.globalAlpha = 1;
  }
  ticks(g, M.markers, R.montagna, colour('marker'), 0.5);
  ticks(g, M.signals, R.signals, colour('signal'), 1);
  ticks(g, M.boards, R.boards, colour('board'), 1, 22);
  ticks(g, M.points, R.points, colour('point'), 1);
  ticks(g, M.texts, R.texts, colour('text'), 1, 22);
  for (const o of inView(M.boards, (x) => x[0], 0)) {
    const x = mx(o[0]);
    placer.place(o[3], 'board', [[x - 2, top0 + R.boards.top + 22]], LEFT, w - RIGHT, 'speed board ' + o[3] + ' km/h (left board)');
  }
  for (const o of inView(M.texts, (x) => x[0], 0)) {
    const x = mx(o[0]);
    placer.place(o[3], 'text', [[x - 2, top0 + R.texts.top + 23], [x - textWidth(o[3]) + 2, top0 + R.texts.top + 23]], LEFT, w - RIGHT, 'text board');
  }
  // Stations: areas as bands, positions as ticks, names over three lanes.
  const st = R.stations;
  const visible = M.stations.filter((s) => s.to >= v0 && s.from <= v1);
  for (const s of visible) {
    g.fillStyle = colour('area'); g.fillRect(mx(s.from), st.top + 4, Math.max(mx(s.to) - mx(s.from), 1), 14);
  }
  // A stop: a solid tick with a dot where the train stops; a station passed
  // without stopping: a hollow tick and no stop mark.
  for (const s of visible) {
    const x = mx(s.pos);
    if (s.unplaced) continue;
    if (s.passed) {
      g.strokeStyle = colour('passed'); g.lineWidth = 1.5; g.strokeRect(x - 2, st.top + 3, 4, 16);
    } else {
      g.strokeStyle = colour('station'); g.lineWidth = 2; g.beginPath(); g.moveTo(x, st.top + 2); g.lineTo(x, st.top + 20); g.stroke();
      const stop = s.footprint.find((f) => f[2] === 'stop');
      if (stop) { g.fillStyle = colour('station'); g.beginPath(); g.arc(mx((stop[0] + stop[1]) / 2), st.top + 11, 3, 0, 7); g.fill(); }
    }
  }
  let hidden = 0;
  for (const s of visible) {
    if (s.pos < v0 || s.pos > v1) continue;
    const x = mx(s.pos), t = s.name + (s.time ? ' ' + s.time : ''), tw = textWidth(t);
    const c = [];
    for (let lane = 0; lane < 3; lane++) {
      const y = top0 + st.top + 22 + lane * LANE;
      // Right of the tick, or left of it ending on it (a station at the
      // route's end stands on the plot's right edge).
      c.push([Math.max(LEFT, x - 1), y], [Math.min(x + 1, w - RIGHT) - tw, y]);
    }
    if (!placer.place(t, s.passed || s.unplaced ? 'station passed' : 'station', c, LEFT, w - RIGHT,
      'station ' + s.name + (s.passed ? ', passed without stopping' : ''))) hidden++;
  }
  M.hiddenStations = hidden;
  drawUnplaced(g, placer, R, top0);
  drawChanges(g, R);
  drawHighlight(g, R);
  // Problems where they are.
  for (const [m, i] of inView(M.problems, (x) => x[0], 0)) {
    const d = D.diagnostics[i];
    triangle(g, mx(m), R.problems.top + 16, colour(d.severity === 'error' ? 'problem' : 'warnProblem'), 7);
  }
  g.restore();
  // The kilometre axis.
  const ax = R.axis;
  g.strokeStyle = '#555'; g.lineWidth = 1; g.beginPath(); g.moveTo(LEFT, ax.top + 0.5); g.lineTo(w - RIGHT, ax.top + 0.5); g.stroke();
  const minor = major / 5;
  for (let m = Math.ceil(v0 / minor) * minor; m <= v1; m += minor) {
    const x = Math.round(mx(m)) + 0.5, isMajor = Math.abs(m / major - Math.round(m / major)) < 1e-6;
    g.beginPath(); g.moveTo(x, ax.top); g.lineTo(x, ax.top + (isMajor ? 7 : 4)); g.stroke();
    if (isMajor) {
      const t = km(Math.round(m)) + ' km', tw = textWidth(t);
      placer.place(t, 'km', [[x - tw / 2, top0 + ax.top + 10], [x + 2, top0 + ax.top + 10], [x - tw - 2, top0 + ax.top + 10]], 0, w);
    }
  }
  hiddenNote(placer, hidden, top0 + st.top + 20, 'row');
}
// How many station names found no room, in the title column left of the
// plot: two short lines, as the column is narrow.
function hiddenNote(placer, hidden, y, part) {
  if (!hidden) return;
  const lines = [hidden + ' name' + (hidden > 1 ? 's' : '') + ' hidden:', 'zoom in to see'];
  lines.forEach((t, i) => placer.place(t, 'note note-' + part, [[8, y + i * LANE]], 0, LEFT - 4,
    hidden + ' station name' + (hidden > 1 ? 's' : '') + ' not labelled here for want of room'));
}
// Ticks of a profile row's values at a round step, faint lines across the
// plot, and their labels in the title column (through the placer: they
// never overlap the row's title or each other).
function valueAxis(g, placer, row, [lo, hi], unit) {
  const y = (v) => row.top + row.h - 4 - (v - lo) / (hi - lo) * (row.h - 8);
  const step = niceStep((hi - lo) / 4);
  g.strokeStyle = '#e4e4e4'; g.lineWidth = 1;
  for (let v = Math.ceil(lo / step) * step; v <= hi + 1e-9; v += step) {
    const Y = Math.round(y(v)) + 0.5, t = String(Math.round(v * 100) / 100), tw = textWidth(t);
    g.beginPath(); g.moveTo(LEFT, Y); g.lineTo(LEFT + layout.plotW, Y); g.stroke();
    placer.place(t, 'axis-value', [[LEFT - 4 - tw, layout.planH + Y - LABEL_H / 2]], 0, LEFT, t + ' ' + unit);
  }
}
function steps(g, runs, row, [lo, hi], colour, zeroLine, hasAxis) {
  const y = (v) => row.top + row.h - 4 - (v - lo) / (hi - lo) * (row.h - 8);
  if (!hasAxis) {
    g.fillStyle = '#888'; g.font = '9px sans-serif';
    g.fillText(String(hi), LEFT - 4 - g.measureText(String(hi)).width, row.top + 10);
    g.fillText(String(lo), LEFT - 4 - g.measureText(String(lo)).width, row.top + row.h - 2);
    g.font = FONT;
  }
  if (zeroLine && lo < 0) { g.strokeStyle = '#bbb'; g.lineWidth = 1; g.beginPath(); g.moveTo(LEFT, y(0)); g.lineTo(LEFT + layout.plotW, y(0)); g.stroke(); }
  g.strokeStyle = colour; g.lineWidth = 1.6; g.beginPath();
  let first = true;
  for (const r of fromView(runs, (x) => x[1])) {
    if (r[0] > v1) break;
    const x0 = mx(r[0]), x1 = mx(r[1]), Y = y(r[2]);
    if (first) { g.moveTo(x0, Y); first = false; } else g.lineTo(x0, Y);
    g.lineTo(x1, Y);
  }
  g.stroke();
}
// The fastest run of each leg over the limits it keeps to. Between two
// knots the square of the speed changes linearly with the distance (a
// constant rate), so the curve is sampled as such; two knots at one metre
// are a step, and a knot without a speed (nothing bounds it there) leaves a
// gap. Only the part of a piece in view is sampled: a piece of 20 km seen
// at 200 m would otherwise take thousands of points.
function drawFastest(g, row) {
  const y = (v) => row.top + row.h - 4 - Math.min(v, M.speedMax) / M.speedMax * (row.h - 8);
  g.strokeStyle = colour('fastest'); g.lineWidth = 1.6; g.lineJoin = 'round';
  for (const leg of M.legs) {
    if (leg.to < v0 || leg.from > v1 || !leg.knots.length) continue;
    g.beginPath();
    let prev = null;
    for (const [m, v] of leg.knots) {
      if (v === null) { prev = null; continue; }
      if (!prev) { g.moveTo(mx(m), y(v)); prev = [m, v]; continue; }
      const [pm, pv] = prev;
      if (m > pm && v !== pv && m >= v0 && pm <= v1) {
        const ta = Math.max(0, (v0 - pm) / (m - pm)), tb = Math.min(1, (v1 - pm) / (m - pm));
        const n = Math.max(2, Math.ceil((tb - ta) * (mx(m) - mx(pm)) / 4));
        for (let k = 0; k <= n; k++) {
          const t = ta + (tb - ta) * k / n;
          g.lineTo(mx(pm + (m - pm) * t), y(Math.sqrt(pv * pv + (v * v - pv * pv) * t)));
        }
      }
      g.lineTo(mx(m), y(v));
      prev = [m, v];
    }
    g.stroke();
  }
}
// The fastest run's speed at m: a number, null where nothing bounds it, or
// undefined where no leg covers m.
function fastestAt(m) {
  const i = lowerBound(M.legs, m + 1e-9, (l) => l.from) - 1;
  const leg = M.legs[i];
  if (!leg || m > leg.to || !leg.knots.length) return undefined;
  const k = leg.knots;
  let j = lowerBound(k, m, (q) => q[0]);
  if (j >= k.length) j = k.length - 1;
  if (j === 0 || k[j][0] === m) return k[j][1];
  const [pm, pv] = k[j - 1], [nm, nv] = k[j];
  if (pv === null || nv === null) return null;
  const t = (m - pm) / (nm - pm);
  return Math.sqrt(pv * pv + (nv * nv - pv * pv) * t);
}
// The row whose object occupies cells, as a faint band in the object's own
// row: a signal's approach cells, a slow-down's board and the cells before
// it, a station's area, stop and approach cells.
function footprintBands(g, R) {
  g.fillStyle = colour('footprint'); g.globalAlpha = 0.18;
  // In the station row the band keeps to the ticks, clear of the names.
  const band = (parts, row, h) => {
    for (const f of parts) {
      if (f[1] < v0 || f[0] > v1 || f[2] === 'area') continue;
      g.fillRect(mx(f[0]), row.top, Math.max(mx(f[1]) - mx(f[0]), 2), h || row.h);
    }
  };
  for (const [ri, [, parts]] of M.footprints) {
    if (M.unplacedCells.has(D.rows[ri][6])) continue;
    band(parts, keysOf('slow').includes(D.rows[ri][0]) ? R.speed : R.signals);
  }
  for (const s of M.stations) if (!s.unplaced) band(s.footprint, R.stations, 22);
  g.globalAlpha = 1;
}
// The footprint of the object under the pointer, across every row.
function drawHighlight(g, R) {
  if (!highlight) return;
  for (const f of highlight) {
    if (f[1] < v0 || f[0] > v1) continue;
    const x0 = mx(f[0]), x1 = Math.max(mx(f[1]), x0 + 2);
    g.fillStyle = colour('footprint'); g.globalAlpha = f[2] === 'area' ? 0.12 : 0.35;
    g.fillRect(x0, 0, x1 - x0, R.axis.top);
    g.globalAlpha = 1;
  }
}
// Objects check places past the builder's stop: hatched in the lower half
// of their row, labelled once per row.
function drawUnplaced(g, placer, R, top0) {
  const labelled = new Set();
  for (const u of M.unplaced) {
    if (u.m < v0 - D.cellM || u.m > v1) continue;
    const row = R[u.row], x0 = mx(u.m), x1 = Math.max(mx(u.m + D.cellM), x0 + 5);
    const y0 = row.top + row.h / 2, y1 = row.top + row.h - 2;
    g.save(); g.beginPath(); g.rect(x0 - 1, y0, x1 - x0 + 2, y1 - y0); g.clip();
    g.strokeStyle = colour('unplaced'); g.lineWidth = 1;
    g.beginPath();
    for (let x = x0 - (y1 - y0); x < x1 + 2; x += 3) { g.moveTo(x, y1); g.lineTo(x + (y1 - y0), y0); }
    g.stroke(); g.restore();
    g.strokeStyle = colour('unplaced'); g.strokeRect(x0 - 1 + 0.5, y0 + 0.5, x1 - x0 + 1, y1 - y0 - 1);
    if (labelled.has(u.row)) continue;
    // Left of the first one in view: the others follow it to the right.
    const t = 'past the builder\'s stop (' + fileLine(u.stop, true) + ')';
    if (placer.place(t, 'unplaced', [[x0 - textWidth(t) - 3, top0 + y0], [x1 + 3, top0 + y0]], LEFT, layout.w - RIGHT,
      'check places these objects, but the builder never reads their rows')) labelled.add(u.row);
  }
}
function fileLine(stop, short) {
  const [f, line] = stop.split(':');
  let file = D.files[f] || f;
  if (short) file = file.split(/[\\/]/).pop();
  return line === '0' ? file : file + ':' + line;
}
function ticks(g, objs, row, colour, width, height) {
  g.strokeStyle = colour; g.lineWidth = width;
  g.beginPath();
  let last = -10;
  for (const o of inView(objs, (x) => x[0], 0)) {
    const x = Math.round(mx(o[0])) + 0.5;
    if (x - last < 0.5) continue;
    last = x; g.moveTo(x, row.top + 3); g.lineTo(x, row.top + (height || row.h) - 3);
  }
  g.stroke();
}
function triangle(g, x, y, colour, size) {
  const s = size || 5;
  g.fillStyle = colour; g.beginPath(); g.moveTo(x, y - s * 1.6); g.lineTo(x - s, y); g.lineTo(x + s, y); g.closePath(); g.fill();
}

// ---- what changed since an older version (preview --against) ----
// The profile row each lane's marks go in.
const LANE_ROW = {signals: 'signals', boards: 'boards', points: 'points', texts: 'texts', stations: 'stations',
  slow: 'speed', speed: 'speed', gradient: 'gradient', adhesion: 'adhesion', montagna: 'montagna', curves: 'curves'};
const STRETCH_LANES = new Set(['speed', 'gradient', 'adhesion', 'montagna', 'curves']);
// The change under the panel's last click, drawn louder for a moment.
let flash = null;
function buildChanges() {
  const A = D.against;
  M.changes = A ? A.changes : [];
  M.changeByRow = new Map();
  for (const c of M.changes) if (c.row >= 0 && !M.changeByRow.has(c.row)) M.changeByRow.set(c.row, c);
  M.changeMarks = [];
  M.oldRuns = {};
  for (const id of ['gradient', 'speed', 'adhesion']) M.oldRuns[id] = A ? differingRuns(A.oldProfiles[id], D.profiles[id]) : [];
}
const has = (c, kind) => c.kinds.includes(kind);
const isStretch = (c) => has(c, 'stretch') && STRETCH_LANES.has(c.lane);
// The mark that stands for a change in the legend and the panel.
function changeMark(c) {
  if (isStretch(c)) return 'changeStretch';
  if (has(c, 'added')) return 'changeAdded';
  if (has(c, 'removed')) return 'changeRemoved';
  if (has(c, 'moved')) return 'changeMoved';
  return 'changeChanged';
}
// Where on the route a change's view goes: its stretch, or both its places.
function changeSpan(c) {
  if (isStretch(c)) return [c.m, c.toM === null ? D.lengthM : c.toM];
  const at = [c.m, c.oldM].filter((m) => m !== null);
  return at.length ? [Math.min(...at), Math.max(...at)] : null;
}
// The height a lane's marks stand at: over the object's tick, or over a
// slow-down's bar.
function laneY(c, row) {
  if (c.lane === 'slow') {
    const s = D.slow.find((q) => q[0] === c.m) || null;
    return s ? row.top + row.h - 4 - s[2] / M.speedMax * (row.h - 8) : row.top + 12;
  }
  return row.top + 11;
}
// The builder puts a signal or a board into the cell its row's metre
// falls in, or a later free one; its tick stands at that cell. The marks
// stand on the tick, and a moved one's ghost as far from its old metre, so
// that the arrow is as long as the move.
const TICK_LANES = new Set(['signals', 'boards', 'points', 'texts']);
function tickShift(c) {
  if (!TICK_LANES.has(c.lane) || c.row < 0 || c.m === null || D.rows[c.row][6] < 0) return 0;
  return D.rows[c.row][6] * D.cellM - c.m;
}
function drawChanges(g, R) {
  M.changeMarks = [];
  if (!M.changes.length) return;
  const pad = (v1 - v0) / layout.plotW * 12;
  const seen = (m) => m !== null && m >= v0 - pad && m <= v1 + pad;
  for (const c of M.changes) {
    const row = R[LANE_ROW[c.lane]];
    if (!row) continue;
    const loud = flash === c.id;
    if (isStretch(c)) {
      const to = c.toM === null ? D.lengthM : c.toM;
      if (to < v0 || c.m > v1) continue;
      const x0 = mx(c.m), x1 = Math.max(mx(to), x0 + 3);
      g.fillStyle = colour('changeStretch'); g.globalAlpha = loud ? 0.35 : 0.16;
      g.fillRect(x0, row.top, x1 - x0, row.h);
      g.globalAlpha = 1; g.fillRect(x0, row.top, x1 - x0, 2);
      M.changeMarks.push({id: c.id, kind: 'stretch', m: c.m, x: (x0 + x1) / 2, y: row.top + row.h / 2, row: row.id});
      continue;
    }
    const y = laneY(c, row), shift = tickShift(c);
    if (has(c, 'removed')) {
      if (!seen(c.oldM)) continue;
      const x = mx(c.oldM);
      g.save(); g.strokeStyle = colour('changeRemoved'); g.lineWidth = loud ? 2.5 : 1.5; g.setLineDash([3, 2]);
      g.strokeRect(x - 4, y - 8, 8, 16); g.setLineDash([]);
      g.beginPath(); g.moveTo(x - 4, y - 8); g.lineTo(x + 4, y + 8); g.moveTo(x + 4, y - 8); g.lineTo(x - 4, y + 8); g.stroke();
      g.restore();
      M.changeMarks.push({id: c.id, kind: 'removed', m: c.oldM, x, y, row: row.id, ghost: true});
      continue;
    }
    if (has(c, 'moved') && c.oldM !== null && (seen(c.oldM) || seen(c.m))) {
      const xa = mx(c.oldM + shift), xb = mx(c.m + shift);
      g.save(); g.strokeStyle = colour('changeMoved'); g.lineWidth = 1.5;
      // The ghost where it stood, faint, then an arrow to where it stands.
      g.globalAlpha = 0.6; g.setLineDash([2, 2]);
      g.beginPath(); g.moveTo(xa, y - 8); g.lineTo(xa, y + 8); g.stroke();
      g.setLineDash([]); g.globalAlpha = 1; g.lineWidth = loud ? 2.5 : 1.5;
      const dir = xb >= xa ? 1 : -1, tipX = xb - dir * 7;
      g.beginPath(); g.moveTo(xa, y); g.lineTo(tipX, y); g.stroke();
      g.fillStyle = colour('changeMoved'); g.beginPath();
      g.moveTo(tipX, y); g.lineTo(tipX - dir * 6, y - 4); g.lineTo(tipX - dir * 6, y + 4); g.closePath(); g.fill();
      g.restore();
      M.changeMarks.push({id: c.id, kind: 'moved', m: c.oldM, x: xa, y, row: row.id, ghost: true});
    }
    if (!seen(c.m)) continue;
    // A ring around the object as it stands: added, or changed in place
    // (a move that changed nothing else is the arrow alone).
    const only = has(c, 'moved') && c.kinds.length === 1;
    const x = mx(c.m + shift);
    if (!only) {
      g.strokeStyle = colour(has(c, 'added') ? 'changeAdded' : 'changeChanged'); g.lineWidth = loud ? 3 : 2;
      g.beginPath(); g.arc(x, y, 7, 0, 7); g.stroke();
    }
    M.changeMarks.push({id: c.id, kind: has(c, 'added') ? 'added' : only ? 'moved' : c.kinds[0], m: c.m, x, y, row: row.id});
  }
}
// The words a tip adds for a change: what it is, and what it was.
function changeTip(c) {
  return 'since ' + D.against.label + ': ' + c.text + (c.was ? '\nwas: ' + c.was : '');
}
// The change whose mark is nearest the pointer in a profile row, within a
// few pixels; a stretch when the pointer is over it.
function changeAt(rowId, x, m) {
  let best = null, bd = 8;
  for (const k of M.changeMarks) {
    if (k.row !== rowId || k.kind === 'stretch') continue;
    const d = Math.abs(k.x - x);
    if (d < bd) { bd = d; best = k; }
  }
  if (best) return {c: M.changes[best.id], ghost: !!best.ghost};
  const s = M.changes.find((c) => isStretch(c) && LANE_ROW[c.lane] === rowId && m >= c.m && m < (c.toM === null ? D.lengthM : c.toM));
  return s ? {c: s, ghost: false} : null;
}
// The older profile's runs cut to where its value differs from the new
// one's: drawn everywhere, the dashes would lie on the new line and make it
// look dashed too.
function differingRuns(old, now) {
  const out = [];
  let j = 0;
  for (const [a, b, v] of old) {
    while (j < now.length && now[j][1] <= a) j++;
    for (let k = j; k < now.length && now[k][0] < b; k++) {
      const from = Math.max(a, now[k][0]), to = Math.min(b, now[k][1]);
      if (from < to && now[k][2] !== v) {
        const last = out[out.length - 1];
        if (last && last[1] === from && last[2] === v) last[1] = to; else out.push([from, to, v]);
      }
    }
    // Past the new route's end the old one is all difference.
    const end = now.length ? now[now.length - 1][1] : 0;
    if (b > Math.max(a, end)) out.push([Math.max(a, end), b, v]);
  }
  return out;
}
function oldSteps(g, id, row, [lo, hi]) {
  if (!D.against) return;
  const y = (v) => row.top + row.h - 4 - (v - lo) / (hi - lo) * (row.h - 8);
  g.save(); g.setLineDash([5, 3]); g.strokeStyle = colour('oldProfile'); g.lineWidth = 1.6; g.beginPath();
  let end = null;
  for (const r of fromView(M.oldRuns[id], (x) => x[1])) {
    if (r[0] > v1) break;
    const x0 = mx(r[0]), Y = y(r[2]);
    // Runs that touch are one step line; apart, each stands alone.
    if (end === r[0]) g.lineTo(x0, Y); else g.moveTo(x0, Y);
    g.lineTo(mx(r[1]), Y);
    end = r[1];
  }
  g.stroke(); g.restore();
}
function showChange(c) {
  const span = changeSpan(c);
  if (!span) return;
  const [a, b] = span, half = Math.max(Math.min(v1 - v0, GO_SPAN), (b - a) * 1.25) / 2, mid = (a + b) / 2;
  setView(mid - half, mid + half);
  flash = c.id;
  document.body.dataset.flash = c.id;
  setTimeout(() => { if (flash === c.id) { flash = null; redraw(); } }, 1500);
}
function fillChanges() {
  const sec = $('changes');
  const A = D.against;
  sec.hidden = !A;
  $('against').textContent = A ? 'against ' + A.label + ': ' + A.changes.length + ' change' + (A.changes.length === 1 ? '' : 's') : '';
  if (!A) return;
  sec.querySelector('h2').textContent = 'Changes (' + A.changes.length + ') against ' + A.label;
  // A change with a place on the route is a link there; a general row or a
  // document has none and does not look like a link.
  const items = A.changes.map((c) => {
    const placed = changeSpan(c) !== null && c.lane !== null;
    const mark = changeMark(c);
    return '<li class="change' + (placed ? ' placed' : '') + '" data-id="' + c.id + '" data-kinds="' + esc(c.kinds.join(' ')) + '"' +
      (placed ? ' title="show on the route"' : '') + '>' + swatch(MARKS[mark][2], colour(mark)) +
      ' <span class="where">' + esc(c.new || c.old || '') + '</span><br><span class="change-text">' + esc(c.text) + '</span></li>';
  });
  sec.querySelector('ul').innerHTML = items.length ? items.join('') : '<li class="none">no change</li>';
}
$('changes').addEventListener('click', (e) => {
  const li = e.target.closest('li.placed[data-id]');
  if (li) showChange(M.changes[+li.dataset.id]);
});

// ---- drawing, panning, zooming ----
let pending = false;
function redraw() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(() => { pending = false; drawNow(); });
}
function drawNow() {
  if (!layout || layout.w !== view.clientWidth) doLayout();
  const placer = new Placer();
  // Station names first: they matter more than kilometre numbers.
  drawProfiles(placer);
  drawPlan(placer);
  renderLabels(placer);
  $('range').textContent = km(Math.round(v0)) + ' – ' + km(Math.round(v1)) + ' km';
  document.body.dataset.view = Math.round(v0) + ',' + Math.round(v1);
}
// The view the author chose. An update keeps it even when it cannot show it
// (a route that is shorter for a moment), so that it comes back with the route.
let wanted = null;
function setView(a, b) { showView(a, b); wanted = [v0, v1]; }
function showView(a, b) {
  const L = D.lengthM, minSpan = Math.min(L, 200);
  let span = Math.max(minSpan, Math.min(b - a, L));
  a = Math.max(0, Math.min(a, L - span));
  v0 = a; v1 = a + span;
  redraw();
}
function zoomAt(m, factor) { setView(m - (m - v0) * factor, m + (v1 - m) * factor); }
// A link to a place: centred on it, and zoomed in to a few kilometres
// unless the view is closer already.
const GO_SPAN = 5000;
function goTo(m) { const half = Math.min(v1 - v0, GO_SPAN) / 2; setView(m - half, m + half); }
function metreAtPlan(x, y) {
  if (!planFit) return null;
  const l = planFit.level;
  let best = null, bd = Infinity;
  const a = Math.max(0, lowerBound(l.m, v0, (q) => q) - 1), b = Math.min(l.m.length, lowerBound(l.m, v1, (q) => q) + 1);
  for (let i = a; i < b; i++) {
    const dx = planFit.px(l.x[i]) - x, dy = planFit.py(l.y[i]) - y, d = dx * dx + dy * dy;
    if (d < bd) { bd = d; best = l.m[i]; }
  }
  return best === null ? null : {m: best, d: Math.sqrt(bd)};
}
view.addEventListener('wheel', (e) => {
  e.preventDefault();
  const factor = Math.exp(e.deltaY * 0.0015);
  const r = view.getBoundingClientRect();
  const x = e.clientX - r.left, y = e.clientY - r.top + view.scrollTop;
  let m;
  if (y < layout.planH) { const p = metreAtPlan(x, y); m = p ? p.m : (v0 + v1) / 2; } else m = xm(x);
  zoomAt(Math.max(v0, Math.min(v1, m)), factor);
}, {passive: false});
let drag = null;
view.addEventListener('mousedown', (e) => {
  const r = view.getBoundingClientRect();
  const x = e.clientX - r.left, y = e.clientY - r.top + view.scrollTop;
  const onPlan = y < layout.planH;
  drag = {x, y, a: v0, b: v1, onPlan, m: onPlan ? (metreAtPlan(x, y) || {}).m : null};
  view.style.cursor = 'grabbing';
});
window.addEventListener('mouseup', () => { drag = null; view.style.cursor = ''; });
view.addEventListener('mousemove', (e) => {
  const r = view.getBoundingClientRect();
  const x = e.clientX - r.left, y = e.clientY - r.top + view.scrollTop;
  if (drag) {
    tip.style.display = 'none';
    if (!drag.onPlan) {
      const dm = (x - drag.x) / layout.plotW * (drag.b - drag.a);
      setView(drag.a - dm, drag.b - dm);
    } else if (drag.m != null) {
      // Dragging the plan moves the route under the pointer along with it.
      const p = metreAtPlan(x, y);
      if (p) { const dm = p.m - drag.m; setView(v0 - dm, v1 - dm); }
    }
    return;
  }
  hover(x, y);
});
view.addEventListener('mouseleave', () => {
  tip.style.display = 'none';
  if (highlight) { highlight = null; redraw(); }
});
view.addEventListener('dblclick', () => setView(0, D.lengthM));
$('fit').addEventListener('click', () => setView(0, D.lengthM));
window.addEventListener('resize', () => { layout = null; redraw(); });

// ---- hover: the row as written and its cell ----
function rowText(ri) {
  if (ri === undefined || ri === null) return 'row: not logged by this compile';
  const r = D.rows[ri], k = M.kinds.get(r[0]) || {names: [], units: [], key: '?', summary: ''};
  const lines = [(D.files[r[1]] || r[1]) + ':' + r[2] + (r[3] ? ':' + r[3] : '') + '  ' + k.summary,
    '  ' + r[4] + (r[5].length ? ', ' + r[5].join(', ') : '')];
  r[5].forEach((item, i) => lines.push('  ' + (k.names[i] || 'value ' + (i + 1)) + ' = ' + item + (k.units[i] ? ' ' + k.units[i] : '')));
  return lines.join('\n');
}
function cellText(cell) {
  const f = D.cells[String(cell)];
  if (!f) return 'cell ' + cell + ' (' + km(cell * D.cellM) + ' km)';
  const parts = CELL_FIELDS.map((n, i) => n + ' ' + f[i]);
  return 'cell ' + cell + ' at ' + km(cell * D.cellM) + ' km: ' + (KIND_NAME[f[0]] || 'kind ' + f[0]) + '\n  ' + parts.join(', ');
}
// The row that put an object into `cell`; else the row of those kinds that
// acts at `m` (exact) or last before it (a profile's row).
function rowForCell(kindIds, cell, m, exact) {
  for (const id of kindIds) {
    const ri = M.rowsByKindCell.get(id + ':' + cell);
    if (ri !== undefined) return ri;
  }
  if (m === undefined) return undefined;
  let best;
  for (const id of kindIds) {
    const list = M.rowsByKindPos.get(id) || [];
    const i = lowerBound(list, m + 1, (q) => q[0]) - 1;
    if (i < 0) continue;
    if (exact && list[i][0] !== m) continue;
    if (best === undefined || list[i][0] > D.rows[best][7]) best = list[i][1];
  }
  return best;
}
function nearest(objs, key, x) {
  let best = null, bd = 7;
  for (const o of inView(objs, key, (v1 - v0) / layout.plotW * 8)) {
    const d = Math.abs(mx(key(o)) - x);
    if (d < bd) { bd = d; best = o; }
  }
  return best;
}
function runAt(runs, m) { const i = lowerBound(runs, m, (r) => r[1]); return runs[Math.min(i, runs.length - 1)]; }
// The row kinds whose rows set what a profile row shows, by their ids.
const keysOf = (id) => D.rowKinds[id] || [];
function hover(x, y) {
  let text = null, fp = null;
  if (y < layout.planH) {
    const p = metreAtPlan(x, y);
    if (p && p.d < 12) {
      const st = M.stations.find((s) => Math.abs(s.pos - p.m) <= Math.max(D.cellM, 10 / planFit.s));
      text = st ? stationText(st) : 'plan at ' + km(p.m) + ' km\n' + cellText(Math.floor(p.m / D.cellM));
    }
  } else {
    const py = y - layout.planH, row = ROWS.find((r) => py >= r.top && py < r.top + r.h + 4);
    if (!row || x < LEFT) { tip.style.display = 'none'; return; }
    const m = xm(x), id = row.id;
    const lists = {signals: M.signals, boards: M.boards, points: M.points, texts: M.texts};
    const apart = py >= row.top + row.h / 2 ? nearest(M.unplaced.filter((u) => u.row === id), (q) => q.m, x) : null;
    if (apart) {
      text = 'check places this object, but the builder stops reading at ' + fileLine(apart.stop) +
        ' before it: a player never gets it\n' + rowText(apart.ri);
    } else if (lists[id]) {
      const o = nearest(lists[id], (q) => q[0], x);
      if (o) {
        const ri = rowForCell(keysOf(id), o[1], o[0], true);
        text = (KIND_NAME[o[2]] || '') + (o[3] ? ' ' + o[3] : '') + occupies(ri) + '\n' + rowText(ri) + '\n' + cellText(o[1]);
        fp = footprintOf(ri);
      }
    } else if (id === 'stations') {
      const s = nearest(M.stations, (q) => q.pos, x);
      if (s) { text = stationText(s); fp = s.footprint; }
    } else if (id === 'problems') {
      const p = nearest(M.problems, (q) => q[0], x);
      if (p) text = diagText(D.diagnostics[p[1]]);
    } else if (id === 'curves') {
      const c = D.curves.find((q) => m >= q[0] && m <= q[1]);
      if (c) text = 'curve ' + (c[2] === 'L' ? 'left' : 'right') + ', class ' + c[3] + ', ' + km(c[0]) + ' – ' + km(c[1]) + ' km\n' + rowText(c[4]);
      else if (!D.curves.length) text = 'curves come from the logged rows; this compile logged none';
    } else if (id === 'speed') {
      const s = D.slow.find((q) => m >= q[0] && m <= q[1]);
      const r = runAt(D.profiles.speed, m);
      const f = fastestAt(m);
      text = 'line speed ' + (r ? r[2] : '?') + ' km/h at ' + km(Math.round(m)) + ' km' +
        (f === undefined ? '' : f === null ? ', fastest run unbounded here' : ', fastest run ' + Math.round(f) + ' km/h') +
        (r ? '\n' + rowText(rowForCell(keysOf('speed'), -1, r[0] + D.cellM / 2)) : '');
      const w = s ? null : D.warn.find((q) => Math.abs(mx(q[0]) - x) < 6) || M.before.find((q) => Math.abs(mx(q[0]) - x) < 6);
      const slowRow = s ? rowForCell(keysOf('slow'), s[3], s[0] + D.cellM / 2) : w ? slowRowOfCell(w[w.length === 3 ? 2 : 1]) : undefined;
      if (s) text += '\nslow-down ' + s[2] + ' km/h, ' + km(s[0]) + ' – ' + km(s[1]) + ' km' + occupies(slowRow) + '\n' + rowText(slowRow) + '\n' + cellText(s[3]);
      else if (slowRow !== undefined) text += '\n' + cellText(w[w.length === 3 ? 2 : 1]) + occupies(slowRow) + '\n' + rowText(slowRow);
      fp = footprintOf(slowRow);
    } else if (id === 'gradient' || id === 'adhesion' || id === 'montagna') {
      const r = runAt(D.profiles[id], m);
      if (r) text = id + ' ' + r[2] + ' from ' + km(r[0]) + ' to ' + km(r[1]) + ' km\n' + rowText(rowForCell(keysOf(id), -1, r[0] + D.cellM / 2));
    } else if (id === 'axis') {
      text = km(Math.round(m)) + ' km, cell ' + Math.floor(m / D.cellM);
    }
    // A change's mark: the old place's ghost tells only what stood there; a
    // mark on an object as it stands puts what it was above the object's
    // tip, which is long enough to run off the view.
    const ch = D.against ? changeAt(id, x, m) : null;
    if (ch) text = ch.ghost || !text ? changeTip(ch.c) : changeTip(ch.c) + '\n\n' + text;
  }
  if ((fp || null) !== highlight) { highlight = fp || null; redraw(); }
  if (!text) { tip.style.display = 'none'; return; }
  tip.textContent = text;
  tip.style.display = 'block';
  const tw = tip.offsetWidth;
  tip.style.left = Math.min(x + 14, layout.w - tw - 4) + 'px';
  tip.style.top = (y + 14) + 'px';
}
function stationText(s) {
  return 'station ' + s.name + ' at ' + km(s.pos) + ' km, kind ' + s.kind + (s.time ? ', ' + s.time : '') +
    (s.passed ? ', passes without stopping' : '') +
    '\narea ' + km(s.from) + ' – ' + km(s.to) + ' km\noccupies: ' + s.occupies + '\n' +
    rowText(rowForCell(keysOf('stations'), -1, s.pos, true)) + '\n' + cellText(s.cell);
}
function footprintOf(ri) { const f = M.footprints.get(ri); return f ? f[1] : null; }
function occupies(ri) { const f = M.footprints.get(ri); return f ? '\noccupies: ' + f[0] : ''; }
// The slow-down row whose warning board or cells before it stand in `cell`.
function slowRowOfCell(cell) {
  for (const [ri, [, parts]] of M.footprints) {
    if (keysOf('slow').includes(D.rows[ri][0]) && parts.some((f) => f[3] <= cell && cell <= f[4])) return ri;
  }
  return undefined;
}
function diagText(d) {
  return d.severity + (d.code ? ' code ' + d.code : '') + ' [' + d.rule + ']\n' + where(d) + '\n' + d.message +
    d.notes.map((n) => '\n  note: ' + (D.files[n.file] || '') + ':' + n.line + ': ' + n.message).join('');
}
function where(d) { return d.line ? (D.files[d.file] || d.file) + ':' + d.line + (d.column ? ':' + d.column : '') : (D.files[d.file] || ''); }

// ---- side panel ----
function fillPanel() {
  $('title').textContent = D.title;
  document.title = D.title + ' – route preview';
  const ul = document.querySelector('#diagnostics ul');
  const errors = D.diagnostics.filter((d) => d.severity === 'error').length;
  document.querySelector('#diagnostics h2').textContent = D.readError ? 'Problems (a text cannot be read)' :
    'Problems (' + errors + ' error' + (errors === 1 ? '' : 's') + ', ' + (D.diagnostics.length - errors) + ' warning' +
    (D.diagnostics.length - errors === 1 ? '' : 's') + ')';
  // A problem with a place on the route is a link there; one without (a
  // whole text, a [generale] row) does not look like one.
  const items = D.diagnostics.map((d, i) => '<li class="diag ' + esc(d.severity) + (d.m !== null ? ' placed' : '') +
    '" data-i="' + i + '"' + (d.m !== null ? ' title="show on the route"' : '') + '><b>' + esc(d.severity) +
    (d.code ? ' ' + esc(d.code) : '') + '</b> <span class="where">' + esc(where(d)) +
    (d.m !== null ? ' · ' + (d.near ? 'near ' : '') + km(d.m) + ' km' : '') + '</span><br>' + esc(d.message) + '</li>');
  // While a text cannot be read the server keeps the last compile and lists
  // only the read problem.
  if (D.readError) items.unshift('<li class="read-error">' + esc(D.readError) +
    '<br>The view shows the last texts that could be read.</li>');
  ul.innerHTML = items.length ? items.join('') : '<li class="none">no problem found</li>';
  const st = $('status');
  st.textContent = D.readError ? 'a text cannot be read' : errors ? errors + ' error' + (errors > 1 ? 's' : '') : 'compiles cleanly';
  st.className = errors || D.readError ? 'bad' : '';
  // A leg's figures go on the row of the station that ends it.
  const legTo = new Map(M.legs.map((l) => [l.to, l]));
  $('stations').querySelector('tbody').innerHTML = M.stations.map((s) => {
    const leg = legTo.get(s.pos);
    const slackless = leg && leg.slack !== null && leg.slack <= 0;
    return '<tr class="station-row' + (slackless ? ' no-slack' : '') + '" data-m="' + s.pos + '"' +
      (slackless ? ' title="no slack: the schedule is at or below the fastest run"' : '') + '><td>' +
      esc(s.name) + '</td><td class="n">' + (s.pos / 1000).toFixed(3) + '</td><td class="n">' + s.kind + '</td><td class="n">' +
      (s.from / 1000).toFixed(3) + '–' + (s.to / 1000).toFixed(3) + '</td><td>' + (s.passed ? 'passes without stopping' : esc(s.time)) +
      '</td>' + legCells(leg) + '</tr>';
  }).join('');
  $('run-caption').textContent = runCaption();
  fillChanges();
  // A mark whose colour the data lacks belongs to a comparison this page
  // does not hold.
  $('legend').innerHTML = '<h2>Legend</h2>' + Object.keys(MARKS).filter((k) => colour(k)).map((k) =>
    '<div class="mark" data-mark="' + k + '">' + swatch(MARKS[k][2], colour(k)) + '<span>' + esc(MARKS[k][0]) + '</span></div>').join('');
}
// The scheduled time, the fastest run and the slack of the leg that ends
// at a station, in seconds; a leg the schedule cannot judge (stations or
// times out of order) shows dashes, titled with the rule that tells why.
function legCells(leg) {
  if (!leg) return '<td class="n sched"></td><td class="n fastest"></td><td class="n slack"></td>';
  const sec = (v) => v === null ? '—' : String(v);
  if (leg.notJudged) {
    const t = ' title="not judged: ' + esc(leg.notJudged) + '"';
    return '<td class="n sched"' + t + '>' + sec(leg.sched) + '</td><td class="n fastest"' + t + '>—</td><td class="n slack"' + t + '>—</td>';
  }
  const unknown = leg.fastest === null ? ' title="no fastest run while a speed or slow-down row has a fault"' : '';
  const share = leg.share === null ? '' : ' title="' + leg.share.toFixed(1) + ' % of the fastest run"';
  return '<td class="n sched">' + sec(leg.sched) + '</td><td class="n fastest"' + unknown + '>' + sec(leg.fastest) +
    '</td><td class="n slack"' + (unknown || share) + '>' + sec(leg.slack) + '</td>';
}
// What the fastest run assumes, under the station table.
function runCaption() {
  if (!D.run) return '';
  const unknown = D.run.speedsUnknownAt ? '; none while the row at ' + fileLine('T:' + D.run.speedsUnknownAt, true) + ' has a fault' : '';
  return 'fastest run: ' + D.run.rates.words + unknown + '. Each leg in seconds, on the row of the stop that ends it.';
}
// A mark's shape as the drawing makes it, small.
function swatch(shape, c) {
  const body = {
    line: '<path d="M1 9 H8 V4 H15 V7 H21" fill="none" stroke="' + c + '" stroke-width="1.6"/>',
    bar: '<rect x="1" y="5" width="20" height="4" fill="' + c + '"/>',
    triangle: '<path d="M11 2 L16 10 L6 10 Z" fill="' + c + '"/>',
    band: '<rect x="1" y="2" width="20" height="9" fill="' + c + '"/>',
    tick: '<rect x="10" y="0" width="2" height="12" fill="' + c + '"/>',
    stop: '<rect x="8" y="0" width="2" height="12" fill="' + c + '"/><circle cx="14" cy="6" r="3" fill="' + c + '"/>',
    hollow: '<rect x="9" y="1" width="4" height="10" fill="none" stroke="' + c + '" stroke-width="1.5"/>',
    faint: '<rect x="1" y="0" width="20" height="12" fill="' + c + '" fill-opacity="0.3"/>',
    ring: '<circle cx="11" cy="6" r="4.5" fill="none" stroke="' + c + '" stroke-width="2"/>',
    ghost: '<rect x="7" y="1" width="8" height="10" fill="none" stroke="' + c + '" stroke-dasharray="2 1.5"/><path d="M7 1 L15 11 M15 1 L7 11" stroke="' + c + '"/>',
    arrow: '<path d="M2 2 V10" stroke="' + c + '" stroke-dasharray="2 2"/><path d="M2 6 H15" stroke="' + c + '" stroke-width="1.5"/><path d="M15 2 L21 6 L15 10 Z" fill="' + c + '"/>',
    dashed: '<path d="M1 9 H8 V4 H15 V7 H21" fill="none" stroke="' + c + '" stroke-width="1.6" stroke-dasharray="3 2"/>',
    hatch: '<rect x="1.5" y="1.5" width="19" height="9" fill="none" stroke="' + c + '"/><path d="M2 11 L11 2 M8 11 L17 2 M14 11 L21 4" stroke="' + c + '"/>',
  }[shape];
  return '<svg width="22" height="12" viewBox="0 0 22 12">' + body + '</svg>';
}
document.querySelector('#diagnostics ul').addEventListener('click', (e) => {
  const li = e.target.closest('li[data-i]');
  if (!li) return;
  const d = D.diagnostics[+li.dataset.i];
  if (d.m !== null) goTo(d.m);
});
$('stations').addEventListener('click', (e) => {
  const tr = e.target.closest('tr[data-m]');
  if (tr) goTo(+tr.dataset.m);
});

function load(keepView) {
  buildModel();
  fillPanel();
  document.body.dataset.version = D.version || 0;
  if (keepView && wanted) showView(wanted[0], wanted[1]); else setView(0, D.lengthM);
}
load(false);
drawNow();
document.body.dataset.ready = '1';
window.preview = {setView, view: () => [v0, v1], hiddenStations: () => M.hiddenStations,
  hiddenPlanStations: () => M.hiddenPlanStations, redraw: drawNow, unplaced: () => M.unplaced.length,
  // Where metre m of a profile row lies in the view, for tests that point at it.
  at: (id, m) => ({x: mx(m), y: layout.planH + ROWS.find((r) => r.id === id).top + 10 - view.scrollTop}),
  // A profile row's band on the profiles' canvas, in CSS pixels.
  band: (id) => { const r = ROWS.find((q) => q.id === id); return {top: r.top, h: r.h, left: LEFT, w: layout.plotW}; },
  // The change marks drawn in the view, each where it stands on the
  // profiles' canvas: {id, kind, m, x, y, row}.
  changeMarks: () => M.changeMarks.map((k) => Object.assign({}, k))};

if (LIVE) {
  const live = $('live');
  const source = new EventSource('/events');
  let shown = D.version || 0;
  source.addEventListener('hello', (e) => { live.textContent = 'live'; if (+e.data !== shown) refresh(); });
  source.addEventListener('update', () => refresh());
  source.onerror = () => { live.textContent = 'server gone: the page stays as it was'; };
  async function refresh() {
    try {
      const r = await fetch('/data', {cache: 'no-store'});
      D = await r.json();
      shown = D.version;
      load(true);
      drawNow();
      live.textContent = 'live · updated ' + new Date().toLocaleTimeString();
    } catch (err) { live.textContent = 'update failed: ' + err; }
  }
}
