#!/usr/bin/env python3
"""Builds the HTML documentation from README.md, docs/ and mkdocs.yml.

    build-docs-site.py SOURCE_DIR STAGE SITE [--mkdocs PROGRAM]

STAGE is emptied and receives mkdocs.yml and a copy of docs/ in which the
README is the start page, index.md. The pages are written to be read on a
forge too, where the README links into docs/ and a page links back to
../README.md: both become links inside the site. Any other link that leaves
docs/ would be dead in the release, so it is refused with its page and line.

SITE is emptied and receives mkdocs' output, less what a site read from
file:// cannot use or what differs from run to run (the dated sitemap, the
404 page, source maps, the search's scripts), so that two builds of the same
pages are equal byte for byte.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
LINK_TARGET = re.compile(r"\]\(([^)\s]*)")
# Any link that leaves docs/: up a folder, or from the file system's root.
LEAVES = re.compile(r"^(\.\./|/)")
NAV_ENTRY = re.compile(r":\s*(\S+\.md)\s*$", re.MULTILINE)
TRIMMED = ["sitemap.xml", "sitemap.xml.gz", "404.html",
           "assets/javascripts/lunr", "assets/javascripts/workers"]


def links_leaving(page, text):
    """Each 'page:line: target' whose Markdown link leaves docs/."""
    found = []
    in_fence = False
    for number, line in enumerate(text.split("\n"), start=1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        if in_fence:
            continue
        # Code spans show link syntax, they do not make links.
        line = re.sub(r"`[^`]*`", "", line)
        for target in LINK_TARGET.findall(line):
            if LEAVES.match(target):
                found.append(f"{page}:{number}: ({target}) leaves docs/ and breaks in the site")
    return found


def stage(source, stage_dir):
    failures = []
    shutil.rmtree(stage_dir, ignore_errors=True)
    shutil.copytree(os.path.join(source, "docs"), os.path.join(stage_dir, "docs"))
    shutil.copy(os.path.join(source, "mkdocs.yml"), stage_dir)
    pages = os.path.join(stage_dir, "docs")
    if os.path.exists(os.path.join(pages, "index.md")):
        failures.append("docs/index.md: the README is the start page, index.md; the name is taken")

    with open(os.path.join(source, "mkdocs.yml"), encoding="utf-8") as f:
        nav = set(NAV_ENTRY.findall(f.read()))

    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    readme = readme.replace("](docs/", "](").replace("](./docs/", "](")
    failures += links_leaving("README.md", readme)
    with open(os.path.join(pages, "index.md"), "w", encoding="utf-8") as f:
        f.write(readme)

    for name in sorted(os.listdir(pages)):
        if not name.endswith(".md") or name == "index.md":
            continue
        path = os.path.join(pages, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = text.replace("](../README.md", "](index.md")
        failures += links_leaving(f"docs/{name}", text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        # mkdocs builds a page missing from the nav, and says so only at its
        # info level: the site's reader would have no way to it.
        if name not in nav:
            failures.append(f"docs/{name}: not in mkdocs.yml's nav")
    for name in sorted(nav - set(os.listdir(pages))):
        failures.append(f"mkdocs.yml: the nav names {name}, which docs/ does not hold")
    return failures


def trim(site):
    for name in TRIMMED:
        path = os.path.join(site, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".map"):
                os.remove(os.path.join(folder, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("stage")
    parser.add_argument("site")
    parser.add_argument("--mkdocs", default="mkdocs")
    args = parser.parse_args()

    failures = stage(args.source, args.stage)
    if failures:
        print("the documentation cannot be built:", file=sys.stderr)
        print("\n".join(failures), file=sys.stderr)
        return 1
    shutil.rmtree(args.site, ignore_errors=True)
    status = subprocess.call([args.mkdocs, "build", "--quiet",
                              "-f", os.path.join(args.stage, "mkdocs.yml"),
                              "-d", os.path.abspath(args.site)])
    if status != 0:
        # Half a site must not pass for the last good one.
        shutil.rmtree(args.site, ignore_errors=True)
        return status
    trim(args.site)
    return 0


if __name__ == "__main__":
    sys.exit(main())
