"""The site link check against small sites, each one fault away from a
clean one: the check must name the fault, and pass the clean site."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-site-links.py")

CLEAN = {
    "index.html": """<html><head>
<link rel="stylesheet" href="assets/style.css">
<script src="assets/site.js"></script>
</head><body><nav><a href="index.html">Start</a> <a href="guide.html">Guide</a></nav>
<div class="md-content"><article>
<h1 id="start">Start</h1>
<p>See <a href="guide.html#first-step">the first step</a>, <a href="#start">this page</a>
and <a href="https://example.org/elsewhere">elsewhere</a>.</p>
<img src="route.png" alt="route"> <img src="my%20picture.svg" alt="spaced">
</article></div></body></html>
""",
    "guide.html": """<html><body><div class="md-content"><article>
<h2 id="first-step">First step</h2><a href="index.html">back</a>
</article></div><script src="assets/site.js"></script></body></html>
""",
    "assets/style.css": "body {}",
    "assets/site.js": "",
    "route.png": "png",
    "my picture.svg": "<svg/>",
}


def run(files, extra=()):
    with tempfile.TemporaryDirectory() as root:
        site = os.path.join(root, "site")
        for name, text in files.items():
            if text is None:
                continue
            # "../NAME" is a file beside the site, as the release's entry page is.
            path = os.path.join(root, name[3:]) if name.startswith("../") else os.path.join(site, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run(
            [sys.executable, SCRIPT, site] + [os.path.join(root, name) for name in extra],
            capture_output=True, text=True)
        return result.returncode, result.stderr


def changed(name, old, new):
    files = dict(CLEAN)
    assert old in files[name], old
    files[name] = files[name].replace(old, new)
    return files


class CheckSiteLinks(unittest.TestCase):
    def test_a_clean_site_passes(self):
        status, errors = run(CLEAN)
        self.assertEqual((status, errors), (0, ""))

    def test_each_fault_is_named_with_its_file_and_line(self):
        cases = [
            ("a link to a missing page",
             changed("index.html", 'href="guide.html#first-step"', 'href="guid.html"'),
             "index.html:7: guid.html: no such file"),
            ("a link to a missing anchor",
             changed("index.html", "#first-step", "#first-steps"),
             'index.html:7: guide.html#first-steps: guide.html has no id "first-steps"'),
            ("a missing anchor on the same page",
             changed("index.html", 'href="#start"', 'href="#begin"'),
             'index.html:7: #begin: index.html has no id "begin"'),
            ("a missing picture",
             dict(CLEAN, **{"route.png": None}),
             "index.html:9: <img> route.png: no such file"),
            ("a stylesheet from the network",
             changed("index.html", "assets/style.css", "https://fonts.example.com/a.css"),
             "index.html:2: <link> https://fonts.example.com/a.css is fetched from the network"),
            ("a script from another host without a scheme",
             changed("guide.html", "assets/site.js", "//cdn.example.com/x.js"),
             "guide.html:3: <script> //cdn.example.com/x.js is fetched from the network"),
            ("a script leaked into the article",
             changed("guide.html", "<a href", "<script>var x = '<a href"),
             "guide.html:2: a <script> inside the article"),
            ("a link to a folder",
             changed("guide.html", 'href="index.html"', 'href="assets/"'),
             "guide.html:2: assets/ names a folder"),
            ("a page no link reaches",
             dict(CLEAN, **{"orphan.html": "<html><body><a href='index.html'>x</a></body></html>"}),
             "orphan.html: no link from index.html reaches this page"),
            ("a page reached only from a page nothing reaches",
             dict(CLEAN, **{"a.html": "<a href='b.html'>b</a>", "b.html": "<a href='a.html'>a</a>"}),
             "b.html: no link from index.html reaches this page"),
            ("a picture no page shows",
             dict(CLEAN, **{"old.png": "png"}),
             "old.png: no page shows this picture"),
        ]
        for label, files, message in cases:
            with self.subTest(label):
                status, errors = run(files)
                self.assertEqual(status, 1, errors)
                self.assertIn(message, errors)

    def test_a_script_outside_the_article_is_the_site_s_own(self):
        # The theme's scripts sit in <head> and after the article; only what
        # is inside the article came from a page's text.
        files = changed("guide.html", "</article></div>", "</article></div><script>var x = 1;</script>")
        self.assertEqual(run(files), (0, ""))

    def test_an_entry_page_outside_the_site_is_checked_too(self):
        entry = '<meta http-equiv="refresh" content="0; url=site/{}"><a href="site/{}">open</a>'
        for target, message in [("index.html", None),
                                ("start.html", "Documentation.html:1: site/start.html: no such file")]:
            with self.subTest(target):
                files = dict(CLEAN, **{"../Documentation.html": entry.format(target, target)})
                status, errors = run(files, extra=["Documentation.html"])
                if message is None:
                    self.assertEqual((status, errors), (0, ""))
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(message, errors)


if __name__ == "__main__":
    unittest.main()
