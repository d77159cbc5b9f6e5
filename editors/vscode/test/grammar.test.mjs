// The grammars against the readers: the carried texts and a generated route,
// as `scenario_tool` writes them, get every header, key word, number and
// station name scoped, and every key word `scenario_tool explain` lists is
// scoped in a row made from it, so that a new row kind fails here until the
// grammars, the Notepad++ file and the Neovim syntax know it.
// SCENARIO_TOOL names the tool (default: scenario_tool on the PATH).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const here = dirname(fileURLToPath(import.meta.url));
const extension = join(here, '..');
const editors = join(extension, '..');
const tool = process.env.SCENARIO_TOOL || 'scenario_tool';

const kGrammarFiles = {
  'source.scenario-common': 'scenario-common.tmLanguage.json',
  'source.scenario-line': 'scenario-line.tmLanguage.json',
  'source.scenario-train': 'scenario-train.tmLanguage.json',
};

async function loadGrammars() {
  const wasm = readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) => {
      const file = kGrammarFiles[scopeName];
      if (!file) return null;
      const path = join(extension, 'syntaxes', file);
      return vsctm.parseRawGrammar(readFileSync(path, 'utf8'), path);
    },
  });
  return {
    line: await registry.loadGrammar('source.scenario-line'),
    train: await registry.loadGrammar('source.scenario-train'),
  };
}

// Lines with their tokens; the editor hands the grammar lines without their
// line ends. The texts are code page 1252: latin1 keeps one character per
// byte, which is all the byte-based patterns need.
function tokenize(grammar, text) {
  let state = vsctm.INITIAL;
  return text.split(/\r?\n/).map((line) => {
    const r = grammar.tokenizeLine(line, state);
    state = r.ruleStack;
    return { line, tokens: r.tokens };
  });
}

// Every token overlapping [start, end) carries a scope starting with `scope`.
function assertScoped({ line, tokens }, start, end, scope, what) {
  assert.ok(end > start, `${what}: empty range in "${line}"`);
  for (const t of tokens) {
    if (t.endIndex <= start || t.startIndex >= end) continue;
    assert.ok(t.scopes.some((s) => s.startsWith(scope)),
      `${what} "${line.slice(start, end)}" in "${line}" lacks ${scope}: ${t.scopes.join(' ')} ` +
      `at "${line.slice(t.startIndex, t.endIndex)}"`);
  }
}

// Items of a row as the readers split them: at commas, blanks around trimmed.
function items(line) {
  const out = [];
  let start = 0;
  for (const part of line.split(',')) {
    const lead = part.length - part.trimStart().length;
    const text = part.trim();
    out.push({ text, start: start + lead, end: start + lead + text.length });
    start += part.length + 1;
  }
  return out;
}

function checkText(lines, { stationNames }) {
  let seen = { headers: 0, keys: 0, numbers: 0, stations: 0 };
  for (const row of lines) {
    const parts = items(row.line);
    const [first] = parts;
    if (first.text === '') continue;
    if (first.text.includes('[')) {
      assertScoped(row, first.start, first.end, 'entity.name.section', 'header');
      ++seen.headers;
      continue;
    }
    assertScoped(row, first.start, first.end, 'keyword.other', 'key word');
    ++seen.keys;
    const values = parts.slice(1);
    const isStation = stationNames && /stazione/i.test(first.text);
    values.forEach((item, i) => {
      if (isStation && i === values.length - 1) {
        assertScoped(row, item.start, item.end, 'string.unquoted.station-name', 'station name');
        ++seen.stations;
        return;
      }
      // orologio writes its numbers apart by blanks only.
      for (const m of item.text.matchAll(/-?\d+(?:\.\d+)?/g)) {
        if (!/^[-\d.\s]+$/.test(item.text)) break;
        assertScoped(row, item.start + m.index, item.start + m.index + m[0].length, 'constant.numeric', 'number');
        ++seen.numbers;
      }
    });
  }
  return seen;
}

function texts(args) {
  const dir = mkdtempSync(join(tmpdir(), 'grammar-'));
  try {
    execFileSync(tool, [...args, dir], { stdio: 'pipe' });
    return {
      line: readFileSync(join(dir, 'line.txt')).toString('latin1'),
      train: readFileSync(join(dir, 'train.txt')).toString('latin1'),
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// `explain`'s list: "zone title:" lines, then "  KEY   summary" rows.
function explainedKeys() {
  const out = execFileSync(tool, ['explain'], { encoding: 'utf8' });
  const keys = { line: [], train: [] };
  let zone = null;
  for (const l of out.split('\n')) {
    if (/^line description/.test(l)) zone = 'line';
    else if (/^train description/.test(l)) zone = 'train';
    else if (zone && /^  \S/.test(l)) keys[zone].push(l.trim().split(/\s{2,}/)[0]);
    else if (l.trim() === '') zone = zone && l.trim() === '' ? zone : null;
  }
  assert.ok(keys.line.length >= 10 && keys.train.length >= 8, `explain's list not understood:\n${out}`);
  return keys;
}

const grammars = await loadGrammars();

test('the carried texts: every header, key word, number and station name scoped', () => {
  const { line, train } = texts(['example']);
  const l = checkText(tokenize(grammars.line, line), {});
  const t = checkText(tokenize(grammars.train, train), { stationNames: true });
  assert.ok(l.headers >= 6 && l.keys > 100 && l.numbers > 300, JSON.stringify(l));
  assert.equal(t.stations, 26);
  assert.ok(t.headers >= 7 && t.keys > 60, JSON.stringify(t));
});

test('the generated 1000 km route: the same', () => {
  const { line, train } = texts(['synthesize', '--length', '1000000']);
  checkText(tokenize(grammars.line, line), {});
  const t = checkText(tokenize(grammars.train, train), { stationNames: true });
  assert.ok(t.stations > 26, JSON.stringify(t));
});

test('every key word explain lists is scoped, as written and in capitals where case is ignored', () => {
  const keys = explainedKeys();
  for (const zone of ['line', 'train']) {
    for (const key of keys[zone]) {
      const rows = tokenize(grammars[zone], `[generale]\n${key},  100`);
      assertScoped(rows[1], 0, key.length, 'keyword.other', `${zone} key word`);
      assertScoped(rows[1], key.length + 3, key.length + 6, 'constant.numeric', 'number');
    }
  }
  // The readers ignore case for these and find the words anywhere in the item.
  for (const [zone, row] of [['train', 'STAZIONE 1,  5'], ['train', 'Velocità,  5'], ['line', 'Curva D 3,  5, 9'],
                             ['line', 'la lunghezza del percorso, 5']]) {
    const rows = tokenize(grammars[zone], `[generale]\n${row}`);
    assertScoped(rows[1], 0, row.indexOf(','), 'keyword.other', `${zone} key word`);
  }
});

test('what the grammars leave alone: unknown keys, text items, a preamble, hyphen items, quotes', () => {
  const rows = tokenize(grammars.train, [
    'written before the header, 12',
    '[generale]',
    'sabbai,  300',
    '-, 5',
    'stazione, 0, 2, 700, 1, 1, 0, 4,1,0, 2,1,1, 1, 18,20, 0, "VAL, DORNO"',
    'segnale 12x, 2850',
  ].join('\n'));
  assertScoped(rows[0], 0, rows[0].line.length, 'comment.line.preamble', 'preamble');
  assert.ok(rows[2].tokens.every((t) => !t.scopes.some((s) => s.startsWith('keyword'))), 'sabbai is no key word');
  assertScoped(rows[3], 0, 1, 'comment.line.hyphen', 'hyphen item');
  const q = rows[4].line.indexOf('"');
  assertScoped(rows[4], q, rows[4].line.length, 'string.quoted.double', 'quoted name');
  // A digit inside a key item is no number.
  assert.ok(rows[5].tokens.every((t) => t.endIndex <= 11 ? !t.scopes.some((s) => s.startsWith('constant')) : true));
});

// The key words' words as the other editors list them.
function notepadKeys() {
  const xml = readFileSync(join(editors, 'notepad++', 'scenario-descriptions.xml'), 'utf8');
  const words = [];
  for (const m of xml.matchAll(/<Keywords name="Keywords[12]">([^<]*)<\/Keywords>/g)) {
    for (const w of m[1].matchAll(/"([^"]+)"|(\S+)/g)) words.push(w[1] ?? w[2]);
  }
  return words;
}
function neovimKeys() {
  const vim = readFileSync(join(editors, 'neovim', 'syntax', 'scenario.vim'), 'utf8');
  const words = [];
  for (const m of vim.matchAll(/^\s*" key: (.+)$/gm)) words.push(m[1].trim());
  return words;
}

test('the Notepad++ file and the Neovim syntax know the key words explain lists', () => {
  const keys = explainedKeys();
  const all = [...keys.line, ...keys.train];
  // Notepad++ takes its key words as prefixes, case ignored: each key word
  // explain lists starts with one of them, and none starts no key word.
  const udl = notepadKeys().map((w) => w.toLowerCase());
  for (const key of all) assert.ok(udl.some((w) => key.startsWith(w)), `the Notepad++ file misses ${key}`);
  for (const w of udl) assert.ok(all.some((key) => key.startsWith(w)), `the Notepad++ file lists ${w}`);
  assert.deepEqual([...new Set(neovimKeys())].sort(), [...all].sort());
});
