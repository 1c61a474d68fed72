# SPDX-License-Identifier: MIT
# A BinHex file posted in five news articles, as old Mac newsgroups carry
# them: the file made with macutils' binhex, its lines split by hand into
# articles with "Subject: NAME (n/5)" and cut lines around each piece.
# Writes into the directory argv[1]:
#   expect.bin            the file the articles carry
#   in/shuffled/*.txt     one article a file, named out of part order
#   in/missing/*.txt      the same without part 3
#   in/damaged/*.txt      the same with one character of part 2 changed
#   in/inorder.mbox       all five in one mailbox, in part order
#   in/shuffled.mbox      all five in one mailbox, out of order
#   in/tail/*.txt         three articles, the last holding the closing line alone
#   in/cut.hqx            the five pieces in one file, in order, with only cut
#                         lines (and a little text) between them
#   in/cutmissing.hqx     the same without piece 3
import os
import random
import subprocess
import sys

out = sys.argv[1]
NAME = "Read Me.sit"
PARTS = 5

rng = random.Random(30)
# Noise, with runs the run-length layer shortens and a 0x90 or two.
data = bytes(rng.randrange(256) for _ in range(30000))
data += bytes(4000) + b"\x90" * 300 + bytes(rng.randrange(256) for _ in range(20000))
work = os.path.join(out, "work")
os.makedirs(work, exist_ok=True)
with open(os.path.join(work, NAME), "wb") as f:
    f.write(data)
with open(os.path.join(out, "expect.bin"), "wb") as f:
    f.write(data)
hqx = subprocess.run(["binhex", "-d", NAME], cwd=work, check=True, capture_output=True).stdout
lines = hqx.decode("ascii").split("\n")
intro = lines[0]
body = [line for line in lines[1:] if line.strip()]
assert body[0].startswith(":") and body[-1].endswith(":")

per = -(-len(body) // PARTS)
pieces = [body[k * per : (k + 1) * per] for k in range(PARTS)]


def article(n, piece, parts=PARTS):
    text = [
        "From: mac-poster@example.org",
        "Newsgroups: comp.binaries.mac",
        f"Subject: {NAME} ({n}/{parts})",
        f"Message-ID: <part{n}.readme@example.org>",
        "",
    ]
    text += [f"--- part {n} of {parts} ---"]
    if n == 1:
        text += [intro, ""]
    text += piece + [f"--- end of part {n} ---", "-- ", "Poster"]
    return "\n".join(text) + "\n"


articles = {n: article(n, pieces[n - 1]) for n in range(1, PARTS + 1)}
damaged = dict(articles)
line = pieces[1][10]
swap = "A" if line[20] != "A" else "B"
damaged[2] = article(2, pieces[1][:10] + [line[:20] + swap + line[21:]] + pieces[1][11:])

order = [4, 2, 5, 1, 3]
for kind, arts, skip in (("shuffled", articles, 0), ("missing", articles, 3),
                         ("damaged", damaged, 0)):
    os.makedirs(os.path.join(out, "in", kind), exist_ok=True)
    for k, n in enumerate(order):
        if n == skip:
            continue
        # The files' names sort in the shuffled order.
        with open(os.path.join(out, "in", kind, f"article-{k}.txt"), "w") as f:
            f.write(arts[n])


def mbox(numbers):
    return "".join(f"From news@example.org Sun Jan  3 08:00:00 1995\n{articles[n]}\n"
                   for n in numbers)


with open(os.path.join(out, "in", "inorder.mbox"), "w") as f:
    f.write(mbox(range(1, PARTS + 1)))
with open(os.path.join(out, "in", "shuffled.mbox"), "w") as f:
    f.write(mbox(order))

# The closing line, shorter than the others, in an article of its own.
os.makedirs(os.path.join(out, "in", "tail"), exist_ok=True)
half = (len(body) - 1) // 2
tail = [body[:half], body[half:-1], body[-1:]]
for n in (3, 1, 2):
    with open(os.path.join(out, "in", "tail", f"post-{3 - n}.txt"), "w") as f:
        f.write(article(n, tail[n - 1], 3))

# One file, no headers: the pieces kept apart by cut lines of several
# kinds, some with blank lines and a signature around them.
between = {
    1: ["--- part 2 of 5 ---"],
    2: ["", "---", "cut here", ""],
    3: ["--- end of part 3 ---", "-- ", "Poster", "", "--- part 4 of 5 ---"],
    4: ["---"],
}


def cut_file(numbers):
    text = [intro]
    for n in numbers:
        text += pieces[n - 1] + (between[n] if n in between else [])
    return "\n".join(text) + "\n"


with open(os.path.join(out, "in", "cut.hqx"), "w") as f:
    f.write(cut_file(range(1, PARTS + 1)))
with open(os.path.join(out, "in", "cutmissing.hqx"), "w") as f:
    f.write(cut_file([1, 2, 4, 5]))
