// Loads the preview pages in the system's Chromium and checks what a reader
// sees: the plan, the profiles, every station, the problems, labels that
// never overlap, a save that reaches the open page of `--serve`, and the
// marks and panel of what changed since an older version (`--against`).
//
// Environment: SCENARIO_TOOL (the tool), WORK (a scratch directory),
// ARTIFACTS (screenshots and figures), CHROMIUM (default /usr/bin/chromium).

import {spawn, spawnSync, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {chromium} from 'playwright-core';

const tool = process.env.SCENARIO_TOOL;
const work = process.env.WORK;
const artifacts = process.env.ARTIFACTS;
const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
const bounds = {pageBytes: 6 * 1024 * 1024, firstPaintMs: 5000, updateMs: 3000};
const figures = {};
let failures = 0;

function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

function run(...args) { return execFileSync(tool, args, {encoding: 'utf8'}); }

// What `check` reports for the texts: the panel must list the same.
function checked(line, train) {
  const r = spawnSync(tool, ['check', '--format', 'json', line, train], {encoding: 'utf8'});
  return JSON.parse(r.stdout).map((d) => ({severity: d.severity, rule: d.rule, line: d.line}));
}

// The three texts: the carried scenario, the generated 1000 km route, and
// the carried scenario with a signal put into a cell already taken, a row
// of a key word the builder does not know (an error and a warning, both
// with a place on the route), a sand value that is no whole number (an
// error of a [generale] row, with no place) and BORGO ALTINO's time brought
// forward to 18:35, so that the leg to it has less time than its fastest
// run (952 s) and the one after it keeps its slack.
function prepare() {
  fs.rmSync(work, {recursive: true, force: true});
  fs.mkdirSync(work, {recursive: true});
  run('export-carried', path.join(work, 'lorvena'));
  run('synthesize', path.join(work, 'long'), '--length', '1000000');
  const lor = path.join(work, 'lorvena');
  const line = fs.readdirSync(lor).find((f) => f.endsWith('_linea.txt'));
  const train = fs.readdirSync(lor).find((f) => f.endsWith('-.txt'));
  const bad = path.join(work, 'problems');
  fs.mkdirSync(bad);
  fs.copyFileSync(path.join(lor, line), path.join(bad, line));
  const text = fs.readFileSync(path.join(lor, train), 'latin1');
  const lines = text.split('\r\n');
  const signal = lines.findIndex((l) => l.startsWith('segnale'));
  lines.splice(signal + 1, 0, lines[signal], 'frobnicate,    3000, 1');
  const sand = lines.findIndex((l) => l.startsWith('sabbia'));
  lines[sand] = lines[sand].replace(/\d+$/, '$&.5');
  const borgo = lines.findIndex((l) => l.endsWith('BORGO ALTINO'));
  lines[borgo] = lines[borgo].replace('18,44', '18,35');
  fs.writeFileSync(path.join(bad, train), lines.join('\r\n'), 'latin1');
  return {
    lorvena: [path.join(lor, line), path.join(lor, train)],
    long: [path.join(work, 'long', 'line.txt'), path.join(work, 'long', 'train.txt')],
    problems: [path.join(bad, line), path.join(bad, train)],
  };
}

// Station names, a text board and file names that would end or reopen a
// script element if they reached the page raw. The texts are code page 1252
// ('latin1' here agrees with it for Ò); the page must show them as written.
const hostileNames = {VALDORNO: 'VALDÒRNO <!--<script>', PORTELLA: 'PORTELLA </script>',
  'SAN GREVIO': 'SAN GREVIO <script>'};
const hostileBoard = '(BIVIO <!--<script> </script>)';
function prepareHostile([line, train]) {
  // The folder "<" puts "</script>" into both paths.
  const dir = path.join(work, 'hostile', '<!--<script>', '<');
  fs.mkdirSync(dir, {recursive: true});
  const to = [path.join(dir, 'script>_linea.txt'), path.join(dir, 'script>_KQ3390-.txt')];
  const lineText = fs.readFileSync(line, 'latin1');
  fs.writeFileSync(to[0], lineText.replace('(BIVIO GRESSA)', hostileBoard), 'latin1');
  let trainText = fs.readFileSync(train, 'latin1');
  for (const [from, name] of Object.entries(hostileNames)) {
    trainText = trainText.replace(new RegExp(`(stazione,[^\r\n]*,\\s*)${from}\r`), `$1${name}\r`);
  }
  // A row the builder ignores: its warning names the train text's path.
  trainText = trainText.replace(/\r\nsegnale/, '\r\nfrobnicate,    3000, 1$&');
  fs.writeFileSync(to[1], trainText, 'latin1');
  return to;
}

// The page's script ran whole: the stations are listed by their names as
// written, no element came out of a text, the problems show the paths.
async function checkHostilePage(page, name, errors, [, train]) {
  const ready = await page.waitForSelector('body[data-ready="1"]', {timeout: 20000}).then(() => true, () => false);
  check(ready && errors.length === 0,
    `${name}: the page's script ran to its end (${ready ? 'ready' : 'never ready'}; ${errors.join('; ') || 'no script error'})`);
  if (!ready) return;
  const s = await page.evaluate(() => ({
    data: JSON.parse(document.getElementById('route-data').textContent),
    rows: [...document.querySelectorAll('#stations tbody tr')].map((r) => r.cells[0].textContent),
    scripts: document.scripts.length,
    strayLabels: document.querySelectorAll('#labels *:not(.lbl)').length,
    strayCells: document.querySelectorAll('#stations td *').length,
    where: [...document.querySelectorAll('#diagnostics li.diag .where')].map((e) => e.textContent),
  }));
  const names = s.data.stations.map((st) => st.name);
  check(names.length > 0 && s.rows.length === names.length && names.every((n, i) => s.rows[i] === n),
    `${name}: all ${names.length} stations are in the table`);
  const wanted = Object.values(hostileNames);
  check(wanted.every((n) => s.rows.includes(n)), `${name}: the names show as written (${wanted.join(', ')})`);
  check(s.data.objects.some((o) => o[2] === 14 && o[3] === hostileBoard), `${name}: the text board reads ${hostileBoard}`);
  check(s.scripts === 2 && s.strayLabels === 0 && s.strayCells === 0,
    `${name}: no element came out of a text (${s.scripts} scripts, ${s.strayLabels + s.strayCells} stray elements)`);
  check(s.where.some((w) => w.startsWith(train + ':')), `${name}: a problem names ${train} as written`);
}

async function hostilePages(browser, texts) {
  const html = path.join(work, 'hostile.html');
  run('preview', texts[0], texts[1], '-o', html);
  const page = await browser.newPage({viewport: {width: 1600, height: 1000}});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto('file://' + html);
  await checkHostilePage(page, 'hostile', errors, texts);
  await page.close();

  // The live page is the same page: served, it holds the same data.
  const port = 20000 + Math.floor(Math.random() * 2000);
  const server = spawn(tool, ['preview', texts[0], texts[1], '--serve', '--port', String(port)], {stdio: ['ignore', 'pipe', 'inherit']});
  let log = '';
  server.stdout.on('data', (d) => { log += d; });
  const exited = new Promise((resolve) => server.on('exit', resolve));
  for (let i = 0; i < 100 && !log.includes('serving'); i++) await new Promise((r) => setTimeout(r, 100));
  check(log.includes('serving'), 'hostile served: the server listens');
  const live = await browser.newPage({viewport: {width: 1600, height: 1000}});
  const liveErrors = [];
  live.on('pageerror', (e) => liveErrors.push(String(e)));
  await live.goto(`http://127.0.0.1:${port}/`);
  await checkHostilePage(live, 'hostile served', liveErrors, texts);
  await live.close();
  server.kill('SIGTERM');
  if (await Promise.race([exited, new Promise((r) => setTimeout(() => r('timeout'), 5000))]) === 'timeout') {
    server.kill('SIGKILL');
  }
}

async function labelsOverlap(page) {
  return page.evaluate(() => {
    const boxes = [...document.querySelectorAll('.lbl')].map((e) => e.getBoundingClientRect());
    boxes.sort((a, b) => a.left - b.left);
    const bad = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length && boxes[j].left < boxes[i].right; j++) {
        const a = boxes[i], b = boxes[j];
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) bad.push([i, j]);
      }
    }
    return {count: boxes.length, overlaps: bad.length};
  });
}

// No station name is dropped without a word: on the plan and in the station
// row, the names shown and the number in that part's note add up to the
// stations in view; the notes stay in the title column, left of the plot.
async function checkStationNames(page, name, when) {
  const s = await page.evaluate(() => {
    const data = JSON.parse(document.getElementById('route-data').textContent);
    const [a, b] = window.preview.view();
    const noted = (part) => {
      const n = document.querySelector('.lbl.note-' + part);
      return n ? parseInt(n.textContent, 10) : 0;
    };
    const plotLeft = window.preview.at('stations', a).x + document.getElementById('view').getBoundingClientRect().left;
    return {
      inView: data.stations.filter((st) => st.pos >= a && st.pos <= b).length,
      row: document.querySelectorAll('.lbl.station').length, rowNoted: noted('row'),
      plan: document.querySelectorAll('.lbl.plan-station').length, planNoted: noted('plan'),
      // Each note in full: its two lines.
      noteLines: ['row', 'plan'].map((part) => document.querySelectorAll('.lbl.note-' + part).length),
      notesRight: Math.max(0, ...[...document.querySelectorAll('.lbl.note')].map((e) => e.getBoundingClientRect().right)),
      plotLeft,
    };
  });
  check(s.row + s.rowNoted === s.inView && s.plan + s.planNoted === s.inView,
    `${name}, ${when}: ${s.inView} stations in view; row ${s.row} named + ${s.rowNoted} noted, plan ${s.plan} named + ${s.planNoted} noted`);
  check([s.rowNoted, s.planNoted].every((n, i) => s.noteLines[i] === (n ? 2 : 0)),
    `${name}, ${when}: each note shown whole (${s.noteLines.join(' and ')} lines)`);
  check(s.notesRight <= s.plotLeft, `${name}, ${when}: the notes end at ${Math.round(s.notesRight)} px, left of the plot at ${Math.round(s.plotLeft)} px`);
  return s;
}

// A problem with a place is a link that brings the view there; one without
// does not look like a link.
async function checkProblemLinks(page, name) {
  const count = await page.locator('#diagnostics li.diag').count();
  for (let i = 0; i < count; i++) {
    await page.evaluate(() => window.preview.setView(0, Infinity));
    const li = page.locator('#diagnostics li.diag').nth(i);
    const {m, cursor} = await li.evaluate((e) => ({
      m: JSON.parse(document.getElementById('route-data').textContent).diagnostics[+e.dataset.i].m,
      cursor: getComputedStyle(e).cursor}));
    check((m !== null) === (cursor === 'pointer'), `${name}: problem ${i + 1} at ${m} m, cursor ${cursor}`);
    if (m === null) continue;
    await li.click();
    await page.waitForTimeout(50);
    const [a, b] = await page.evaluate(() => window.preview.view());
    check(a <= m && m <= b && b - a <= 5000, `${name}: a click on problem ${i + 1} shows ${(a / 1000).toFixed(1)}–${(b / 1000).toFixed(1)} km`);
  }
}

// At the whole route, a click on a station's row goes there.
async function checkStationRowLink(page, name) {
  await page.locator('#fit').click();
  const row = page.locator('#stations tbody tr').nth(Math.floor(await page.locator('#stations tbody tr').count() / 2));
  const m = +(await row.getAttribute('data-m'));
  await row.click();
  await page.waitForTimeout(50);
  const [a, b] = await page.evaluate(() => window.preview.view());
  check(a <= m && m <= b && b - a <= 5000, `${name}: a click on the station at ${m} m shows ${(a / 1000).toFixed(1)}–${(b / 1000).toFixed(1)} km`);
}

async function inspectPage(page, name, expected) {
  const state = await page.evaluate(() => {
    const data = JSON.parse(document.getElementById('route-data').textContent);
    const inked = (id) => {
      const c = document.getElementById(id);
      const g = c.getContext('2d');
      const px = g.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < px.length; i += 4) if (px[i] < 200 || px[i + 1] < 200 || px[i + 2] < 200) n++;
      return n;
    };
    const rows = [...document.querySelectorAll('#stations tbody tr')].map((r) => r.cells[0].textContent);
    return {
      planInk: inked('plan'), profInk: inked('prof'),
      stations: data.stations.map((s) => s.name), rows,
      diagnostics: data.diagnostics.map((d) => ({severity: d.severity, rule: d.rule, line: d.line})),
      diagItems: document.querySelectorAll('#diagnostics li.diag').length,
      errorItems: document.querySelectorAll('#diagnostics li.diag.error').length,
      warningItems: document.querySelectorAll('#diagnostics li.diag.warning').length,
    };
  });
  check(state.planInk > 500, `${name}: the plan is drawn (${state.planInk} pixels)`);
  check(state.profInk > 2000, `${name}: the profiles are drawn (${state.profInk} pixels)`);
  check(state.stations.length > 0 && state.stations.every((s, i) => state.rows[i] === s),
    `${name}: all ${state.stations.length} stations are in the table`);
  check(JSON.stringify(state.diagnostics) === JSON.stringify(expected),
    `${name}: the page holds check's ${expected.length} diagnostics`);
  const errors = expected.filter((d) => d.severity === 'error').length;
  check(state.diagItems === expected.length && state.errorItems === errors &&
    state.warningItems === expected.length - errors,
    `${name}: listed errors ${state.errorItems}, warnings ${state.warningItems}`);
  const first = await labelsOverlap(page);
  check(first.count > 0 && first.overlaps === 0, `${name}: ${first.count} labels, none overlapping, at the first view`);
  const namesFirst = await checkStationNames(page, name, 'first view');
  // The README's picture: the first view, with no tooltip.
  await page.screenshot({path: path.join(artifacts, `preview-${name}.png`)});
  // Hover over the first station: its row as written, with the values named.
  const box = await page.locator('#view').boundingBox();
  const station = await page.evaluate(() => {
    const d = JSON.parse(document.getElementById('route-data').textContent);
    return {p: window.preview.at('stations', d.stations[0].pos), name: d.stations[0].name};
  });
  await page.mouse.move(box.x + station.p.x, box.y + station.p.y);
  const tipText = await page.locator('#tip').textContent();
  check(tipText.includes("station " + station.name) && /:\d+/.test(tipText) && tipText.includes('position_m ='),
    `${name}: hover on ${station.name} shows its row (${tipText.split('\n')[2] || tipText})`);
  await page.screenshot({path: path.join(artifacts, `preview-${name}-hover.png`)});
  // Zoom in with the wheel over the middle of the profiles.
  const prof = await page.locator('#prof').boundingBox();
  await page.mouse.move(prof.x + prof.width / 2, prof.y + 120);
  for (let i = 0; i < 4; i++) await page.mouse.wheel(0, -400);
  await page.waitForTimeout(300);
  const zoomed = await labelsOverlap(page);
  const view = await page.evaluate(() => window.preview.view());
  check(zoomed.overlaps === 0, `${name}: ${zoomed.count} labels, none overlapping, zoomed in to ${(view[0] / 1000).toFixed(1)}–${(view[1] / 1000).toFixed(1)} km`);
  const namesZoomed = await checkStationNames(page, name, 'zoomed in');
  check(namesZoomed.rowNoted <= namesFirst.rowNoted && namesZoomed.planNoted <= namesFirst.planNoted,
    `${name}: station names hidden in the row ${namesFirst.rowNoted} → ${namesZoomed.rowNoted}, on the plan ${namesFirst.planNoted} → ${namesZoomed.planNoted} when zoomed in`);
  await page.screenshot({path: path.join(artifacts, `preview-${name}-zoomed.png`)});
  await checkStationRowLink(page, name);
  await checkProblemLinks(page, name);
}

// Every mark of the drawing is in the legend, the speed and gradient rows
// carry value axes, a slow-down and a station show what they occupy, a
// station passed without stopping says so, and objects past the builder's
// stop are drawn apart.
const legendNames = ['gradient', 'line speed', 'fastest run', 'slow-down', 'warning board', 'cells before a warning board',
  'adhesion', 'curve left', 'curve right', 'montagna range', 'montagna marker', 'signal', 'speed board',
  'abbattimento point', 'text board', 'station stop', 'station passed without stopping', 'station area',
  'cells an object occupies (hover: across all rows)', 'past the builder\'s stop: a player never gets it',
  'error', 'warning'];
async function checkMarks(page, name) {
  await page.evaluate(() => window.preview.setView(0, Infinity));
  await page.waitForTimeout(50);
  const legend = await page.evaluate(() => [...document.querySelectorAll('#legend .mark span')].map((e) => e.textContent));
  check(JSON.stringify(legend) === JSON.stringify(legendNames), `${name}: the legend names every mark (${legend.length})`);
  const axes = await page.evaluate(() => {
    const top = document.getElementById('view').getBoundingClientRect().top;
    const rowOf = (id) => { const a = window.preview.at(id, 0); return a.y; };
    return [...document.querySelectorAll('.lbl.axis-value')].map((e) => ({v: +e.textContent, y: e.getBoundingClientRect().top - top}))
      .map((l) => ({...l, row: l.y < rowOf('speed') - 10 ? 'gradient' : 'speed'}));
  });
  for (const row of ['gradient', 'speed']) {
    const ls = axes.filter((l) => l.row === row).sort((a, b) => b.y - a.y);
    const rising = ls.every((l, i) => i === 0 || l.v > ls[i - 1].v);
    check(ls.length >= 3 && rising, `${name}: the ${row} row's axis reads ${ls.map((l) => l.v).join(', ')} upward`);
  }
  const box = await page.locator('#view').boundingBox();
  const data = await page.evaluate(() => JSON.parse(document.getElementById('route-data').textContent));
  const slowIds = data.rowKinds.slow;
  const slow = data.footprints.find((f) => slowIds.includes(data.rows[f[0]][0]) && f[2].some((p) => p[2] === 'before_warning'));
  if (slow) {
    const start = slow[2].find((p) => p[2] === 'start');
    const warn = slow[2].find((p) => p[2] === 'warning');
    await page.evaluate(([a, b]) => window.preview.setView(a, b), [warn[0] - 600, start[1] + 600]);
    await page.waitForTimeout(50);
    const at = await page.evaluate((m) => window.preview.at('speed', m), (start[0] + start[1]) / 2);
    await page.mouse.move(box.x + at.x, box.y + at.y + 30);
    await page.waitForTimeout(80);
    const tip = await page.locator('#tip').textContent();
    check(tip.includes('occupies: warning board in cell ' + warn[3]) && tip.includes('before the board'),
      `${name}: hover on a slow-down lists what it occupies (${(tip.split('\n').find((l) => l.startsWith('occupies')) || tip)})`);
    await page.screenshot({path: path.join(artifacts, `preview-${name}-footprints.png`)});
  } else check(name !== 'lorvena', `${name}: a slow-down with cells before its board to hover`);
  const passed = data.stations.find((s) => s.passed);
  if (passed) {
    await page.evaluate((m) => window.preview.setView(m - 3000, m + 3000), passed.pos);
    await page.waitForTimeout(50);
    const at = await page.evaluate((m) => window.preview.at('stations', m), passed.pos);
    await page.mouse.move(box.x + at.x, box.y + at.y);
    await page.waitForTimeout(80);
    const tip = await page.locator('#tip').textContent();
    check(tip.includes(passed.name) && tip.includes('passes without stopping') && tip.includes('occupies: area'),
      `${name}: hover on ${passed.name} says it is passed without stopping`);
    await page.screenshot({path: path.join(artifacts, `preview-${name}-passed.png`)});
  } else check(name !== 'lorvena', `${name}: a station passed without stopping`);
  const unplaced = await page.evaluate(() => window.preview.unplaced());
  if (name === 'problems') {
    check(unplaced > 0, `${name}: ${unplaced} objects past the builder's stop drawn apart`);
    const u = data.unplaced.find((x) => data.rowKinds.signals.includes(x[2]));
    await page.evaluate((m) => window.preview.setView(m - 2000, m + 2000), u[0]);
    await page.waitForTimeout(50);
    const at = await page.evaluate((m) => window.preview.at('signals', m), u[0] + data.cellM / 2);
    await page.mouse.move(box.x + at.x, box.y + at.y + 6);
    await page.waitForTimeout(80);
    const tip = await page.locator('#tip').textContent();
    const label = await page.evaluate(() => [...document.querySelectorAll('.lbl.unplaced')].map((e) => e.textContent));
    check(tip.includes('a player never gets it') && label.some((t) => t.startsWith("past the builder's stop (")),
      `${name}: hover on an object past the builder's stop says a player never gets it (${label[0]})`);
    await page.screenshot({path: path.join(artifacts, `preview-unplaced.png`)});
  } else {
    check(unplaced === 0, `${name}: no object past the builder's stop (${unplaced})`);
  }
}

async function staticPages(browser, texts) {
  for (const [name, [line, train]] of Object.entries(texts)) {
    const html = path.join(work, `${name}.html`);
    run('preview', line, train, '-o', html);
    const bytes = fs.statSync(html).size;
    figures[`${name}PageBytes`] = bytes;
    check(bytes < bounds.pageBytes, `${name}: page ${(bytes / 1048576).toFixed(2)} MB`);
    const page = await browser.newPage({viewport: {width: 1600, height: 1000}});
    const blocked = [];
    page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:')) blocked.push(r.url()); });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto('file://' + html);
    await page.waitForSelector('body[data-ready="1"]', {timeout: 20000});
    const paint = await page.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())))));
    figures[`${name}FirstPaintMs`] = Math.round(paint);
    check(paint < bounds.firstPaintMs, `${name}: first paint after ${Math.round(paint)} ms`);
    check(errors.length === 0, `${name}: no script error ${errors.join('; ')}`);
    check(blocked.length === 0, `${name}: no network request ${blocked.join(' ')}`);
    const expected = checked(line, train);
    if (name === 'lorvena') check(expected.length === 0, `${name}: check finds no problem`);
    if (name === 'problems') {
      check(expected.some((d) => d.severity === 'error') && expected.some((d) => d.severity === 'warning'),
        `${name}: check finds an error and a warning`);
    }
    await inspectPage(page, name, expected);
    await checkMarks(page, name);
    await page.close();
  }
}

// The fastest run's pixels in the speed row: its colour, give or take the
// edges' antialiasing.
async function fastestInk(page) {
  return page.evaluate(() => {
    const data = JSON.parse(document.getElementById('route-data').textContent);
    const hex = data.colours.fastest;
    const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    const c = document.getElementById('prof'), dpr = c.width / c.clientWidth;
    const b = window.preview.band('speed');
    const px = c.getContext('2d').getImageData(Math.round(b.left * dpr), Math.round(b.top * dpr),
      Math.round(b.w * dpr), Math.round(b.h * dpr)).data;
    let n = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (want.every((v, k) => Math.abs(px[i + k] - v) <= 24)) n++;
    }
    return n;
  });
}

// Each leg's figures stand on the row of the station that ends it, as the
// data gives them; a row without slack is marked.
async function legCells(page) {
  return page.evaluate(() => {
    const data = JSON.parse(document.getElementById('route-data').textContent);
    const rows = new Map([...document.querySelectorAll('#stations tbody tr')].map((r) => [+r.dataset.m, r]));
    const text = (v) => v === null ? '—' : String(v);
    const wrong = [];
    for (const leg of data.run.legs) {
      const r = rows.get(leg.to);
      const cells = r ? ['sched', 'fastest', 'slack'].map((k) => r.querySelector('td.' + k).textContent) : [];
      const want = [text(leg.sched), text(leg.fastest), text(leg.slack)];
      if (JSON.stringify(cells) !== JSON.stringify(want)) wrong.push(leg.to + ': ' + cells.join('/') + ' for ' + want.join('/'));
    }
    return {legs: data.run.legs, wrong, noSlack: [...document.querySelectorAll('#stations tr.no-slack')].map((r) => r.cells[0].textContent),
      caption: document.getElementById('run-caption').textContent};
  });
}

// The carried scenario at 0.5 m/s² up and 0.6 m/s² down: the fastest run
// curves up from each stop and down into the next, under the line speed.
async function fastestRun(browser, [line, train], problems) {
  const html = path.join(work, 'lorvena-fastest.html');
  run('preview', line, train, '--accel', '0.5', '--brake', '0.6', '-o', html);
  const page = await browser.newPage({viewport: {width: 1600, height: 1000}});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto('file://' + html);
  await page.waitForSelector('body[data-ready="1"]', {timeout: 20000});
  check(errors.length === 0, `fastest: no script error ${errors.join('; ')}`);
  const ink = await fastestInk(page);
  figures.fastestRunPixels = ink;
  check(ink > 300, `fastest: the fastest run is drawn in the speed row (${ink} pixels)`);
  const cells = await legCells(page);
  check(cells.legs.length === 9 && cells.wrong.length === 0,
    `fastest: the ${cells.legs.length} legs' sched., fastest and slack cells are the data's ${cells.wrong.join('; ')}`);
  check(cells.legs.every((l) => l.slack > 0) && cells.noSlack.length === 0, 'fastest: every carried leg has slack, none is marked');
  check(cells.caption.includes('accelerating at 0.5 m/s², braking at 0.6 m/s²'), `fastest: the caption names the rates (${cells.caption})`);
  // VALDORNO to BORGO ALTINO, where the run speeds up from the first stop
  // and brakes into the second; hover in the middle names its speed.
  await page.evaluate(() => window.preview.setView(-500, 20500));
  await page.waitForTimeout(100);
  const box = await page.locator('#view').boundingBox();
  const at = await page.evaluate(() => window.preview.at('speed', 10000));
  await page.mouse.move(box.x + at.x, box.y + at.y + 20);
  await page.waitForTimeout(80);
  const tip = await page.locator('#tip').textContent();
  check(/fastest run \d+ km\/h/.test(tip), `fastest: hover on the speed row names the fastest run's speed (${tip.split('\n')[0]})`);
  await page.mouse.move(5, 5);  // off the view: no tip in the picture
  await page.waitForTimeout(80);
  await page.screenshot({path: path.join(artifacts, 'preview-lorvena-fastest.png')});
  await page.close();

  // The problems page: BORGO ALTINO's leg has no slack, and only its row is marked.
  const bad = path.join(work, 'problems-fastest.html');
  run('preview', problems[0], problems[1], '-o', bad);
  const p2 = await browser.newPage({viewport: {width: 1600, height: 1000}});
  await p2.goto('file://' + bad);
  await p2.waitForSelector('body[data-ready="1"]', {timeout: 20000});
  const marked = await legCells(p2);
  check(marked.noSlack.length === 1 && marked.noSlack[0] === 'BORGO ALTINO' && marked.wrong.length === 0,
    `problems: exactly one row without slack (${marked.noSlack.join(', ')})`);
  await p2.close();
}

async function request(port, method, target) {
  const r = await fetch(`http://127.0.0.1:${port}${target}`, {method});
  return r.status;
}

async function served(browser, [line, train]) {
  // Port 0: the system chooses a free one, and the server names it.
  const server = spawn(tool, ['preview', line, train, '--serve', '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  let log = '';
  server.stdout.on('data', (d) => { log += d; });
  const exited = new Promise((resolve) => server.on('exit', (code, signal) => resolve({code, signal})));
  const serving = () => log.match(/serving http:\/\/127\.0\.0\.1:(\d+)\/ \(Ctrl\+C ends\)\n/);
  for (let i = 0; i < 100 && !serving(); i++) await new Promise((r) => setTimeout(r, 100));
  check(serving() !== null, `serve: the server listens and names its port (${serving()?.[1] ?? log.trim()})`);
  const port = serving() ? Number(serving()[1]) : 0;
  check(await request(port, 'GET', '/nothing') === 404, 'serve: an unknown path is refused (404)');
  check(await request(port, 'POST', '/') === 405, 'serve: another method is refused (405)');
  check(await request(port, 'GET', '/data') === 200, 'serve: the data endpoint answers');

  const page = await browser.newPage({viewport: {width: 1600, height: 1000}});
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForSelector('body[data-ready="1"]');
  await page.waitForFunction(() => document.getElementById('live').textContent.startsWith('live'));
  await page.evaluate(() => window.preview.setView(10000, 30000));
  await page.waitForTimeout(200);
  const before = await page.evaluate(() => document.body.dataset.view);

  check(await page.locator('#diagnostics li.diag').count() === 0, 'serve: no problem listed at first');

  // A save that renames a station and adds a row the builder ignores.
  const text = fs.readFileSync(train, 'latin1');
  const renamed = text.replace(/(stazione,[^\r\n]*,\s*)PORTELLA/, '$1PORTELLA NUOVA\r\nfrobnicate,    3000, 1');
  check(renamed !== text, 'serve: the text to change holds PORTELLA');
  const started = Date.now();
  fs.writeFileSync(train, renamed, 'latin1');
  await page.waitForFunction(() => document.querySelector('#stations tbody').textContent.includes('PORTELLA NUOVA'),
    null, {timeout: 10000, polling: 20});
  const update = Date.now() - started;
  figures.saveToPageMs = update;
  check(update < bounds.updateMs, `serve: the save shows in the page after ${update} ms`);
  const warnings = await page.locator('#diagnostics li.diag.warning').allTextContents();
  check(warnings.length === 1 && warnings[0].includes('frobnicate'),
    `serve: the save's warning is listed with the model (${warnings.join('; ')})`);
  const after = await page.evaluate(() => document.body.dataset.view);
  check(after === before, `serve: the view stays where it was (${before} → ${after})`);
  await page.screenshot({path: path.join(artifacts, 'preview-serve.png')});

  // An editor that saves by renaming leaves the text missing for a moment:
  // the page lists only that, keeps the last compile and the view, and
  // takes the text up again once it is back.
  const panel = () => page.evaluate(() => ({
    view: document.body.dataset.view,
    readError: document.querySelector('#diagnostics li.read-error')?.textContent || '',
    problems: [...document.querySelectorAll('#diagnostics li.diag')].map((e) => e.textContent),
    stations: document.querySelectorAll('#stations tbody tr').length,
  }));
  const stations = (await panel()).stations;
  const aside = train + '.saving';
  fs.renameSync(train, aside);
  await page.waitForFunction(() => document.querySelector('#diagnostics li.read-error') !== null,
    null, {timeout: 10000, polling: 20});
  const missing = await panel();
  check(missing.problems.length === 0 && missing.view === before && missing.stations === stations,
    `serve: a missing text is the only problem listed, the route and the view stay (${missing.readError.slice(0, 60)}…; ` +
    `${missing.problems.length} problems, view ${missing.view}, ${missing.stations} stations)`);
  await page.screenshot({path: path.join(artifacts, 'preview-serve-unreadable.png')});
  await new Promise((r) => setTimeout(r, 1000));
  fs.renameSync(aside, train);
  await page.waitForFunction(() => document.querySelector('#diagnostics li.read-error') === null,
    null, {timeout: 10000, polling: 20});
  const back = await panel();
  check(back.view === before && back.problems.length === 1 && back.problems[0].includes('frobnicate'),
    `serve: the text back, its one warning is listed again and the view stays (${back.view}; ${back.problems.join('; ')})`);
  await page.close();

  server.kill('SIGTERM');
  const end = await Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 5000))]);
  check(end !== null && end.code === 0, `serve: SIGTERM ends the server cleanly (${JSON.stringify(end)})`);
  if (end === null) server.kill('SIGKILL');
}

// ---- against an older version ----

// The carried scenario (ex) and a copy with fourteen edits of every sort
// (ex2): stations renamed, moved and retimed, signals changed, moved, added
// and removed, a text board, a slow-down, three profile stretches, a curve,
// the clock and a line of the notes.
function prepareAgainst() {
  const dir = path.join(work, 'against');
  fs.rmSync(dir, {recursive: true, force: true});
  const ex = path.join(dir, 'ex'), ex2 = path.join(dir, 'ex2');
  run('example', ex);
  run('example', ex2);
  const edit = (file, pairs) => {
    const at = path.join(ex2, file);
    let text = fs.readFileSync(at, 'latin1');
    for (const [from, to] of pairs) {
      const next = text.replace(from, to);
      check(next !== text, `against: ${file} holds ${from}`);
      text = next;
    }
    fs.writeFileSync(at, text, 'latin1');
  };
  edit('train.txt', [
    [/(orologio,\s*18\s+)19/, '$129'],
    [/(velocita,\s*20750,\s*)95/, '$185'],
    [/(rallentamento,\s*67000,\s*60,\s*)100/, '$1300'],
    [/SAN GREVIO\r/, 'SAN GREGORIO\r'],
    [/(stazione,\s*)19500(,.*BORGO ALTINO)/, '$119700$2'],
    [/(19,\s*)7(, 0, SANT'ELVIO)/, '$19$2'],
    [/(segnale,\s*18400,\s*2,\s*)3/, '$14'],
    [/(segnale,\s*)30300,/, '$130500,'],
    [/(segnale,\s*)36800,/, '$133500,'],
  ]);
  edit('line.txt', [
    [/(pendenza,\s*29300,\s*)24/, '$118'],
    [/curvad3(,\s*7000,)/, 'curvad4$1'],
    ['(BIVIO GRESSA)', '(BIVIO GRESSA NORD)'],
  ]);
  edit('notes.txt', [['la precedenza, ma', 'la precedenza; ma']]);
  return {dir, ex, ex2};
}

// The page of ex2 against ex lists what `diff` lists, in its order and
// words; marks each change where it is; tells the old values on hover; and
// takes the view to a change from the panel.
async function against(browser) {
  // Run beside the two folders, so that the page names them as an author
  // would: "ex/train.txt:68".
  const {dir} = prepareAgainst();
  const ex = 'ex', html = path.join(work, 'against.html');
  execFileSync(tool, ['preview', 'ex2', '--against', ex, '-o', html], {cwd: dir});
  const r = spawnSync(tool, ['diff', ex, 'ex2', '--format', 'json'], {encoding: 'utf8', cwd: dir});
  check(r.status === 1, `against: diff finds changes (status ${r.status}${r.stderr ? ', ' + r.stderr.trim() : ''})`);
  const listed = r.status === 1 ? JSON.parse(r.stdout).changes : [];

  const page = await browser.newPage({viewport: {width: 1600, height: 1000}});
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto('file://' + html);
  await page.waitForSelector('body[data-ready="1"]', {timeout: 20000});
  check(errors.length === 0, `against: no script error ${errors.join('; ')}`);
  const data = await page.evaluate(() => JSON.parse(document.getElementById('route-data').textContent));
  const A = data.against;
  const panel = await page.evaluate(() => [...document.querySelectorAll('#changes li.change')].map((e) => ({
    text: e.querySelector('.change-text').textContent, placed: e.classList.contains('placed'),
    cursor: getComputedStyle(e).cursor})));
  check(listed.length === 14 && panel.length === listed.length && listed.every((c, i) => panel[i].text === c.text),
    `against: the panel lists diff's ${listed.length} changes in its order and words (${panel.length} listed)`);
  const head = await page.evaluate(() => [document.querySelector('#changes h2').textContent, document.getElementById('against').textContent]);
  check(head[0] === `Changes (${A.changes.length}) against ${ex}` && head[1] === `against ${ex}: ${A.changes.length} changes`,
    `against: the panel and the header name the older version (${head.join('; ')})`);
  const unplaced = A.changes.filter((c) => c.lane === null);
  check(unplaced.length === 2 && unplaced.every((c) => !panel[c.id].placed && panel[c.id].cursor !== 'pointer') &&
    A.changes.filter((c) => c.lane !== null).every((c) => panel[c.id].placed && panel[c.id].cursor === 'pointer'),
    `against: the clock and the notes are no links, every other entry is (${unplaced.map((c) => c.section).join(', ')})`);
  const legend = await page.evaluate(() => [...document.querySelectorAll('#legend .mark span')].map((e) => e.textContent));
  check(JSON.stringify(legend.slice(0, legendNames.length)) === JSON.stringify(legendNames) && legend.length === legendNames.length + 6,
    `against: the legend adds the six marks of a comparison (${legend.slice(legendNames.length).join('; ')})`);

  // Every change with a place has its mark, of its kind, at its metre.
  await page.evaluate(() => window.preview.setView(0, Infinity));
  await page.waitForTimeout(50);
  const marks = await page.evaluate(() => window.preview.changeMarks());
  for (const kind of ['moved', 'added', 'removed', 'changed', 'stretch']) {
    const cs = A.changes.filter((c) => c.lane !== null && c.kinds.includes(kind));
    const ok = cs.length > 0 && cs.every((c) => marks.some((k) => k.id === c.id &&
      k.m === (kind === 'removed' ? c.oldM : c.m) && (k.kind === kind || (kind === 'changed' && k.kind !== 'moved'))));
    check(ok, `against: each ${kind} change is marked at its metre (${cs.map((c) => c.section + ' ' + (c.m ?? c.oldM)).join(', ')})`);
  }
  // The older speed profile differs from the new one only over the edited stretch.
  const speedAt = (runs, m) => (runs.find((q) => q[0] <= m && m < q[1]) || [0, 0, null])[2];
  const differ = [];
  for (let m = 0; m < data.lengthM; m += data.cellM) {
    if (speedAt(A.oldProfiles.speed, m) !== speedAt(data.profiles.speed, m)) differ.push(m);
  }
  check(differ[0] === 20750 && differ[differ.length - 1] === 28700 && differ.length === 160,
    `against: the older speed differs over ${differ[0]}–${differ[differ.length - 1] + data.cellM} m only (${differ.length} cells)`);

  // The picture: the first 45 km, where most of the marks are.
  await page.evaluate(() => window.preview.setView(3000, 48000));
  await page.waitForTimeout(100);
  const overlaps = await labelsOverlap(page);
  check(overlaps.overlaps === 0, `against: ${overlaps.count} labels, none overlapping`);
  await page.screenshot({path: path.join(artifacts, 'preview-against.png')});

  // Hover on the moved signal, closer: its tip says what it was and where.
  await page.evaluate(() => window.preview.setView(26000, 36000));
  await page.waitForTimeout(100);
  const moved = A.changes.find((c) => c.section === 'signals' && c.kinds.includes('moved'));
  const mark = (await page.evaluate(() => window.preview.changeMarks())).find((k) => k.id === moved.id && !k.ghost);
  const box = await page.locator('#prof').boundingBox();
  await page.mouse.move(box.x + mark.x, box.y + mark.y);
  await page.waitForTimeout(100);
  const tip = await page.locator('#tip').textContent();
  const oldPlace = path.join(ex, 'train.txt') + ':68';
  check(tip.includes('\nwas: ') && tip.includes(oldPlace) && tip.includes(moved.text),
    `against: hover on the moved signal tells what it was (${tip.split('\n').filter((l) => l.startsWith('was')).join('')})`);
  await page.screenshot({path: path.join(artifacts, 'preview-against-hover.png')});
  await page.mouse.move(5, 5);

  // A click on the gradient's entry brings its whole stretch into view.
  const gradient = A.changes.find((c) => c.section === 'gradient');
  await page.evaluate(() => window.preview.setView(100000, 150000));
  await page.locator(`#changes li[data-id="${gradient.id}"]`).click();
  await page.waitForTimeout(50);
  const [a, b] = await page.evaluate(() => window.preview.view());
  const flashed = await page.evaluate(() => document.body.dataset.flash);
  check(a <= 29300 && 31250 <= b && b - a <= 6000 && flashed === String(gradient.id),
    `against: a click on the gradient's entry shows ${(a / 1000).toFixed(2)}–${(b / 1000).toFixed(2)} km, its mark flashed`);
  await page.close();
}

const texts = prepare();
fs.mkdirSync(artifacts, {recursive: true});
const browser = await chromium.launch({
  executablePath,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await staticPages(browser, texts);
  await fastestRun(browser, texts.lorvena, texts.problems);
  await hostilePages(browser, prepareHostile(texts.lorvena));
  await served(browser, texts.lorvena);
  await against(browser);
} finally {
  await browser.close();
}
fs.writeFileSync(path.join(artifacts, 'preview-figures.json'), JSON.stringify(figures, null, 2) + '\n');
console.log(JSON.stringify(figures));
if (failures) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('all browser checks passed');
