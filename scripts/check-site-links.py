#!/usr/bin/env python3
"""Checks a static HTML site as it is read from file://, with no network.

    check-site-links.py [--verbose] SITE [FILE...]

Every *.html under SITE, and each FILE (a page outside SITE that links into
it, such as the release's Documentation.html), is read and fails, naming
file, line and target, on:
  - a link to a file that is missing or to a folder (from file:// a folder
    opens a listing, not a page), or to a #fragment that is no id or name of
    its target page;
  - a picture, stylesheet, script or media source that is missing, or that
    is fetched from the network;
  - a <script> inside the article: raw HTML that leaked from Markdown, which
    turns the rest of the page into script text;
  - a page that no link from SITE/index.html reaches, or a picture in SITE
    that no page shows.
Links to other sites are allowed and are not fetched (the machine may be
offline); --verbose lists them. Exit status 0 when all is well, 1 otherwise.
"""
import argparse
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

PICTURES = (".png", ".svg", ".jpg", ".jpeg", ".gif", ".webp", ".ico")
# Element and attribute that load a resource the page needs to show.
ASSET_ATTRIBUTES = {("img", "src"), ("link", "href"), ("script", "src"),
                    ("source", "src"), ("source", "srcset"), ("video", "src"),
                    ("audio", "src"), ("iframe", "src"), ("embed", "src"),
                    ("object", "data"), ("input", "src")}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
        "meta", "source", "track", "wbr"}


class Page(HTMLParser):
    """What one page offers (its ids) and asks for (its links and assets)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []    # (line, href)
        self.assets = []   # (line, tag, url)
        self.leaked = []   # lines of <script> inside the article
        self.refresh = []  # (line, url) of a meta refresh
        self.article_depth = 0
        self.stack = []

    def handle_starttag(self, tag, attrs):
        line = self.getpos()[0]
        values = dict(attrs)
        for name in ("id", "name"):
            if values.get(name):
                if name == "id" or tag in ("a", "map"):
                    self.ids.add(values[name])
        classes = (values.get("class") or "").split()
        starts_article = tag == "article" or "md-content" in classes
        if tag not in VOID:
            self.stack.append((tag, starts_article))
            if starts_article:
                self.article_depth += 1
        if tag == "script" and self.article_depth:
            self.leaked.append(line)
        if tag == "a" and values.get("href") is not None:
            self.links.append((line, values["href"]))
        if tag == "meta" and (values.get("http-equiv") or "").lower() == "refresh":
            content = values.get("content") or ""
            _, _, url = content.partition("url=")
            if url:
                self.refresh.append((line, url.strip().strip("'\"")))
        for attribute in ("src", "href", "srcset", "data"):
            url = values.get(attribute)
            if url and (tag, attribute) in ASSET_ATTRIBUTES:
                # A <link> that loads nothing (a canonical address) is a link.
                if tag == "link" and not set((values.get("rel") or "").split()) & {
                        "stylesheet", "icon", "preload", "modulepreload", "manifest"}:
                    continue
                if attribute == "srcset":
                    for part in url.split(","):
                        self.assets.append((line, tag, part.strip().split(" ")[0]))
                else:
                    self.assets.append((line, tag, url))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID and self.stack and self.stack[-1][0] == tag:
            self.handle_endtag(tag)

    def handle_endtag(self, tag):
        # Close up to the matching open element: HTML allows end tags to be
        # left out, and a stray one must not unbalance the article's depth.
        for index in range(len(self.stack) - 1, -1, -1):
            if self.stack[index][0] == tag:
                for _, was_article in self.stack[index:]:
                    if was_article:
                        self.article_depth -= 1
                del self.stack[index:]
                return


def is_external(url):
    parts = urlsplit(url)
    return bool(parts.scheme) or url.startswith("//")


class Checker:
    def __init__(self, site, verbose):
        self.site = os.path.realpath(site)
        self.verbose = verbose
        self.pages = {}
        self.failures = []
        self.external = set()

    def page(self, path):
        path = os.path.realpath(path)
        if path not in self.pages:
            parser = Page()
            with open(path, encoding="utf-8", errors="replace") as f:
                parser.feed(f.read())
            parser.close()
            self.pages[path] = parser
        return self.pages[path]

    def name(self, path):
        relative = os.path.relpath(path, self.site)
        return path if relative.startswith("..") else relative

    def fail(self, path, line, message):
        self.failures.append(f"{self.name(path)}:{line}: {message}")

    def resolve(self, source, url):
        """The local file a relative url names, and its fragment."""
        parts = urlsplit(url)
        target = unquote(parts.path)
        if not target:
            return source, unquote(parts.fragment)
        return os.path.realpath(os.path.join(os.path.dirname(source), target)), unquote(parts.fragment)

    def check_page(self, path):
        """Checks one page; returns the pages and files it reaches."""
        page = self.page(path)
        reached = set()
        for line in page.leaked:
            self.fail(path, line, "a <script> inside the article: raw HTML leaked from the text")
        for line, tag, url in page.assets:
            if url.startswith("data:"):
                continue
            if is_external(url):
                self.fail(path, line, f"<{tag}> {url} is fetched from the network")
                continue
            target, _ = self.resolve(path, url)
            if not os.path.isfile(target):
                self.fail(path, line, f"<{tag}> {url}: no such file")
            else:
                reached.add(target)
        for line, url in page.links + page.refresh:
            if is_external(url):
                if urlsplit(url).scheme in ("http", "https", "mailto", ""):
                    self.external.add(url)
                    continue
                self.fail(path, line, f"{url}: a link to a {urlsplit(url).scheme}: address")
                continue
            target, fragment = self.resolve(path, url)
            if os.path.isdir(target):
                self.fail(path, line, f"{url} names a folder, which file:// shows as a listing")
                continue
            if not os.path.isfile(target):
                self.fail(path, line, f"{url}: no such file")
                continue
            reached.add(target)
            if fragment and target.endswith(".html") and fragment not in self.page(target).ids:
                self.fail(path, line, f"{url}: {self.name(target)} has no id \"{fragment}\"")
        return reached

    def run(self, files):
        index = os.path.join(self.site, "index.html")
        if not os.path.isfile(index):
            self.failures.append(f"{self.site}: no index.html")
            return
        all_pages, pictures = set(), set()
        for folder, _, names in os.walk(self.site):
            for file_name in names:
                full = os.path.realpath(os.path.join(folder, file_name))
                if file_name.endswith(".html"):
                    all_pages.add(full)
                elif file_name.lower().endswith(PICTURES):
                    pictures.add(full)

        shown = set()
        for extra in files:
            if not os.path.isfile(extra):
                self.failures.append(f"{extra}: no such file")
                continue
            shown |= self.check_page(extra)
        # Every page is checked; reachability follows the links from index.html.
        reached_from = {}
        for path in sorted(all_pages):
            reached_from[path] = self.check_page(path)
            shown |= reached_from[path]
        seen, queue = {os.path.realpath(index)}, [os.path.realpath(index)]
        while queue:
            for target in reached_from.get(queue.pop(), ()):
                if target in all_pages and target not in seen:
                    seen.add(target)
                    queue.append(target)
        for path in sorted(all_pages - seen):
            self.failures.append(f"{self.name(path)}: no link from index.html reaches this page")
        for path in sorted(pictures - shown):
            self.failures.append(f"{self.name(path)}: no page shows this picture")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbose", action="store_true", help="list the links to other sites")
    parser.add_argument("site")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    checker = Checker(args.site, args.verbose)
    checker.run(args.files)
    if args.verbose:
        for url in sorted(checker.external):
            print(f"not fetched: {url}")
    for failure in checker.failures:
        print(failure, file=sys.stderr)
    if checker.failures:
        print(f"check-site-links: {len(checker.failures)} problem(s) in {args.site}", file=sys.stderr)
        return 1
    print(f"check-site-links: {len(checker.pages)} pages checked, no problem")
    return 0


if __name__ == "__main__":
    sys.exit(main())
