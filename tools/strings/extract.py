#!/usr/bin/env python3
"""Lists candidate (number, text) pairs of the string table quoted in a folder of design notes.

Usage: extract.py NOTES_DIR > candidates.txt
Prints "number<TAB>text<TAB>where" lines, sorted by number; the same number with different texts
shows up on separate lines. The output is only a starting point: data/strings.txt is kept by hand.
"""
import re
import sys
from pathlib import Path

QT = r'"([^"\n]*)"'
KEY = r'(?:resource strings?|resource texts?|resource ids?|resource|res|strings?|string-table(?: entry)?|string table(?: entry)?|texts?|ids?)'
# keyword, then "123 "text"" and further ", 124 "text"" items of the same list
LIST_AFTER_KEY = re.compile(KEY + r' (\d{1,4}),? ' + QT + r'((?:(?:,| and|;)? (?:\w+ )?\d{1,4},? ' + QT + r')*)')
LIST_ITEM = re.compile(r'(\d{1,4}),? ' + QT)
# "text" (123) / "text" (string 123 / "text" (resource 123) / "text" (resource id 123)
TEXT_THEN_NO = re.compile(QT + r',? \((?:' + KEY + r' )?(\d{1,4})[;),]')
# "text", string 280 / "text" (string 280 of ...
TEXT_COMMA_KEY = re.compile(QT + r',? \(?(?:resource string|string|resource) (\d{1,4})\b')
# | control | 330 | "Project Information" |
TABLE_ROW = re.compile(r'^\|[^|]*\| *([\d, ]+) *\| *((?:"[^"]*"(?:, )?)+) *\|')


# 463 "Address of Control", only where the surrounding paragraph or table talks about the table
NO_THEN_TEXT = re.compile(r'(?<![\w.(\-])(\d{2,4}),? ' + QT)
CONTEXT = re.compile(r'(?i)resource|string|\bres\b')


def scan(path):
    found = []
    lines = path.read_text(encoding='utf-8').splitlines()
    table_has_id = False
    context = ''  # the paragraph before a table, and the table itself
    for no, line in enumerate(lines, 1):
        where = f'{path.name}:{no}'
        if not line.strip():
            if not context.startswith('|'):
                context = context.split('\n')[-1]
            continue
        if line.startswith('|') and not context.startswith('|') and '|' not in context:
            context = context + '\n' + line
        else:
            context = (context + '\n' + line) if line.startswith('|') else line
        if CONTEXT.search(context):
            for m in NO_THEN_TEXT.finditer(line):
                found.append((int(m.group(1)), m.group(2), where + ':ctx'))
        if line.startswith('|'):
            header = line.lower()
            if re.match(r'^\| *control *\| *id *\|', header) or re.match(r'^\| *string *\|', header):
                table_has_id = True
            if table_has_id:
                m = TABLE_ROW.match(line)
                if m:
                    nums = [int(x) for x in re.findall(r'\d+', m.group(1))]
                    texts = re.findall(QT, m.group(2))
                    if len(nums) == len(texts):
                        found += [(n, t, where) for n, t in zip(nums, texts)]
        else:
            table_has_id = False
        for m in LIST_AFTER_KEY.finditer(line):
            found.append((int(m.group(1)), m.group(2), where))
            for item in LIST_ITEM.finditer(m.group(3)):
                found.append((int(item.group(1)), item.group(2), where))
        for pat in (TEXT_THEN_NO, TEXT_COMMA_KEY):
            for m in pat.finditer(line):
                found.append((int(m.group(2)), m.group(1), where))
    return found


def main():
    seen = {}
    for path in sorted(Path(sys.argv[1]).glob('*.md')):
        for num, text, where in scan(path):
            seen.setdefault((num, text), []).append(where)
    for (num, text), where in sorted(seen.items()):
        print(f'{num}\t{text}\t{" ".join(where[:4])}')


if __name__ == '__main__':
    main()
