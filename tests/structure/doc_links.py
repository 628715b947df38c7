#!/usr/bin/env python3
"""Fails when a relative link in README.md or docs/ leads nowhere: a file or folder that is
not in the tree (or lies outside it), or a #anchor that no heading of the page it names
makes. Links inside code (`...` and fenced blocks) are text, not links; links with a scheme
(https:, mailto:) are not ours to check.

Before the tree, the checker is shown a page with one good link, a missing file and a
missing anchor, and must find exactly the two broken ones: a checker that finds nothing
fails too.
"""
import re
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
FENCE = re.compile(r"^(```|~~~).*?^\1", re.M | re.S)
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
HEADING = re.compile(r"^#{1,6}\s+(.+?)\s*#*\s*$", re.M)
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def pages(root):
    return [root / "README.md", *sorted((root / "docs").rglob("*.md"))]


def prose(text):
    """The page without its code, where brackets and parentheses are not links."""
    return CODE_SPAN.sub("", FENCE.sub("", text))


def anchors(page):
    """The anchors a page's headings make, as GitHub makes them: lower case, the markup and
    punctuation dropped, spaces as hyphens, a repeated one numbered."""
    seen, made = {}, set()
    for heading in HEADING.findall(FENCE.sub("", page.read_text(encoding="utf-8"))):
        text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text only
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        made.add(slug if count == 0 else f"{slug}-{count}")
    return made


def broken_links(root):
    """(page, link, why) for every relative link that does not resolve."""
    root = root.resolve()
    faults = []
    for page in pages(root):
        if not page.exists():
            continue
        for target in LINK.findall(prose(page.read_text(encoding="utf-8"))):
            if SCHEME.match(target):
                continue
            path, _, anchor = target.partition("#")
            where = (page.parent / path).resolve() if path else page
            if where != root and root not in where.parents:
                faults.append((page, target, "outside the tree"))
            elif not where.exists():
                faults.append((page, target, "no such file or folder"))
            elif anchor and (where.suffix != ".md" or anchor not in anchors(where)):
                faults.append((page, target, "no such heading"))
    return faults


def catches_broken_links():
    """Whether the checker finds a missing file and a missing anchor, and nothing else."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        (root / "docs").mkdir()
        (root / "docs" / "part.md").write_text("# A part\n\n## Its first section\n")
        (root / "README.md").write_text(
            "# Sample\n\n[good](docs/part.md#its-first-section), `[code](nowhere.md)`,\n"
            "[missing](docs/nowhere.md) and [no anchor](docs/part.md#no-such-section).\n")
        found = sorted(target for _, target, _ in broken_links(root))
    return found == ["docs/nowhere.md", "docs/part.md#no-such-section"]


def main():
    if not catches_broken_links():
        print("the link checker misses broken links in its own sample page")
        return 1
    faults = broken_links(ROOT)
    for page, target, why in faults:
        print(f"{page.relative_to(ROOT)}: ({target}): {why}")
    checked = sum(len(LINK.findall(prose(p.read_text(encoding="utf-8"))))
                  for p in pages(ROOT) if p.exists())
    print(f"{len(faults)} broken of {checked} links in README.md and docs/")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
