// Opens the HTML documentation from file:// in the system's Chromium, as a
// user opens it from the unpacked release: the entry page beside the
// programs, the start page and the author's guide with their pictures, and
// every other page for errors. Takes the guide's picture of the starter
// scenario's preview page.
//
// Environment: SITE (the site's folder), ENTRY (optional: Documentation.html
// beside it), SOURCE (the repository: mkdocs.yml's nav and the pages'
// Markdown), SCENARIO_TOOL and WORK (for the starter's picture), ARTIFACTS
// (screenshots), CHROMIUM (default /usr/bin/chromium).

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const site = process.env.SITE;
const entry = process.env.ENTRY;
const source = process.env.SOURCE;
const tool = process.env.SCENARIO_TOOL;
const work = process.env.WORK;
const artifacts = process.env.ARTIFACTS;
const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
let failures = 0;

function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

// The pages of mkdocs.yml's nav, in order, as [title, page.md].
function navPages() {
  const config = fs.readFileSync(path.join(source, 'mkdocs.yml'), 'utf8');
  const nav = config.slice(config.indexOf('\nnav:'));
  return [...nav.matchAll(/^\s*-\s*([^:\n]+):\s*(\S+\.md)\s*$/gm)].map((m) => [m[1].trim(), m[2]]);
}

// The Markdown a page of the site is made from: the start page is the README.
function markdownOf(name) {
  const file = name === 'index.md' ? path.join(source, 'README.md') : path.join(source, 'docs', name);
  return fs.readFileSync(file, 'utf8');
}

// Pictures a page's Markdown shows, outside fenced code.
function picturesIn(markdown) {
  let fenced = false;
  let count = 0;
  for (const line of markdown.split('\n')) {
    if (/^\s*(```|~~~)/.test(line)) fenced = !fenced;
    else if (!fenced) count += (line.replace(/`[^`]*`/g, '').match(/!\[/g) || []).length;
  }
  return count;
}

// A page with everything that goes wrong on it recorded: script errors,
// console errors, failed requests and any request that is not file:.
async function open(browser, url, viewport = {width: 1280, height: 900}) {
  const page = await browser.newPage({viewport});
  const problems = [];
  page.on('pageerror', (e) => problems.push(`script error: ${e}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('requestfailed', (r) => problems.push(`failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('request', (r) => {
    if (!r.url().startsWith('file:') && !r.url().startsWith('data:')) problems.push(`network: ${r.url()}`);
  });
  await page.goto(url, {waitUntil: 'load'});
  return {page, problems};
}

// Every picture of the page loaded and the article's count of them.
async function pictures(page) {
  return page.evaluate(() => ({
    broken: [...document.images].filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.src),
    inArticle: document.querySelectorAll('article img').length,
  }));
}

async function checkPage(browser, title, name, shot) {
  const html = name.replace(/\.md$/, '.html');
  const file = path.join(site, html);
  if (!fs.existsSync(file)) {
    check(false, `${title}: ${html} is in the site`);
    return;
  }
  const {page, problems} = await open(browser, pathToFileURL(file).href);
  check(problems.length === 0, `${title}: loads from file:// with no error ${problems.join('; ')}`);
  const seen = await pictures(page);
  const expected = picturesIn(markdownOf(name));
  check(seen.broken.length === 0 && seen.inArticle === expected,
    `${title}: all ${seen.inArticle} of ${expected} pictures shown ${seen.broken.join(' ')}`);
  if (shot) {
    await page.screenshot({path: path.join(artifacts, `${shot}.png`)});
    await page.screenshot({path: path.join(artifacts, `${shot}-full.png`), fullPage: true});
  }
  await page.close();
}

// The entry page lands on the start page; the start page's nav reaches every
// page of the nav, and its "Writing a scenario" link opens the guide.
async function checkEntryAndNav(browser, nav) {
  if (entry) {
    const {page, problems} = await open(browser, pathToFileURL(entry).href);
    await page.waitForURL(/\/docs\/index\.html$/, {timeout: 5000}).catch(() => {});
    check(page.url().endsWith('/docs/index.html') && problems.length === 0,
      `Documentation.html opens docs/index.html (${page.url()}) ${problems.join('; ')}`);
    await page.close();
  } else {
    console.log('note: no Documentation.html given (the site alone, not the release)');
  }
  const {page} = await open(browser, pathToFileURL(path.join(site, 'index.html')).href);
  const links = await page.evaluate(() =>
    [...document.querySelectorAll('nav.md-nav--primary a.md-nav__link[href]')].map((a) => a.href));
  const missing = nav.filter(([, name]) =>
    !links.some((href) => href.split('#')[0].endsWith('/' + name.replace(/\.md$/, '.html'))));
  check(missing.length === 0, `the nav links every page of mkdocs.yml ${missing.map(([t]) => t).join(', ')}`);
  const guide = nav.find(([, name]) => name === 'authoring.md');
  if (guide) {
    await page.locator('nav.md-nav--primary a.md-nav__link', {hasText: guide[0]}).first().click();
    await page.waitForLoadState('load');
    check(page.url().endsWith('/authoring.html'), `"${guide[0]}" in the nav opens authoring.html (${page.url()})`);
  }
  await page.close();
}

// The guide's picture of step "see the route": the starter scenario's page
// at 0.5 m/s² up and 0.6 m/s² down, its first view before any hover.
async function starterPicture(browser) {
  fs.rmSync(work, {recursive: true, force: true});
  fs.mkdirSync(work, {recursive: true});
  execFileSync(tool, ['new', 'mine'], {cwd: work});
  const html = path.join(work, 'mine.html');
  execFileSync(tool, ['preview', 'mine', '--accel', '0.5', '--brake', '0.6', '-o', html], {cwd: work});
  const {page, problems} = await open(browser, pathToFileURL(html).href, {width: 1400, height: 900});
  await page.waitForSelector('body[data-ready="1"]', {timeout: 20000});
  check(problems.length === 0, `starter: its preview page loads with no error ${problems.join('; ')}`);
  await page.screenshot({path: path.join(artifacts, 'preview-starter.png')});
  await page.close();
}

const nav = navPages();
check(nav.length > 0 && nav[0][1] === 'index.md', `mkdocs.yml's nav starts at index.md (${nav.length} pages)`);
fs.mkdirSync(artifacts, {recursive: true});
const browser = await chromium.launch({
  executablePath,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await checkEntryAndNav(browser, nav);
  for (const [title, name] of nav) {
    const shot = {'index.md': 'docs-start', 'authoring.md': 'docs-authoring'}[name];
    await checkPage(browser, title, name, shot);
  }
  if (!nav.some(([, name]) => name === 'authoring.md')) {
    // A page of docs/ outside the nav fails the site's build, so this holds
    // only while the guide is not written.
    check(!fs.existsSync(path.join(source, 'docs', 'authoring.md')), 'the author\'s guide is in the nav');
    console.log('note: no docs/authoring.md yet: the guide\'s page is not checked');
  }
  await starterPicture(browser);
} finally {
  await browser.close();
}
if (failures) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('all site checks passed');
