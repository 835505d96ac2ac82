#!/usr/bin/env python3
"""Makes the benchmark's article sets, the same bytes on every run (seeded).

    make_data.py DIR [--smoke] [--sets a,b,...]

Every set is a directory DIR/SET with
    articles/   the article files, one article per file (what zorv reads)
    orig/       the original files, to check every decoded output against
    joined/     each posting's encoded text on its own, its parts joined in
                order with their headers left out: for the single-file
                decoders that cannot join parts themselves
    info        the set's label, article count and input bytes

Sets (full size; --smoke makes them tiny):
    one        one article of about 92 MB: 64 MiB random payload encoded by
               GNU uuencode, with news headers
    crlf       the same article with CR LF line ends
    parts200   one 64 MiB file posted in 200 articles, Subject "... (k/200)"
    small2000, small10000, small50000
               that many small articles, four to a posting, a few KiB each,
               named in shuffled order
    cg         one article of 8 MiB payload (for the instruction count)
    yenc100    one 64 MiB file in 100 yEnc articles as uuenview -y writes
               them, Subject "[1/1] - "big.bin" yEnc (k/100)"
    mbox100    the yenc100 articles in one mbox file (all.msg), in shuffled
               order, as a mail program keeps them ("From " lines quoted)
    mail100    100 mails, each a text part and a 5 MiB attachment in base64 (a
               file of its own each), as Python's email package writes them
    mime64     one mail of about 88 MB: a text part and a 64 MiB attachment in
               base64, 76 characters a line, as Python's email package writes it
    xx         the "one" article's payload xxencoded (as uuenview -x writes it)
    yenc8      eight different 64 MiB files, each in 50 yEnc articles as
               uuenview -y writes them (about 555 MB of articles),
               Subject "[f/8] - "fileF.bin" yEnc (k/50)"
    uu8        the same eight files as GNU uuencode writes them, each in 200
               articles, Subject "fileF.bin (k/200)"

The three multi-output sets at full size (yenc8, uu8, mail100) take about
3.6 GB in DIR (1.1, 1.3 and 1.2); a set the disk has no room for is refused.
"""
import argparse
import binascii
import os
import random
import shutil
import subprocess
import sys

MiB = 1 << 20
SEED = 14

FULL = {
    "one": 64 * MiB,
    "crlf": 64 * MiB,
    "parts200": 64 * MiB,
    "small2000": 2000,
    "small10000": 10000,
    "small50000": 50000,
    "cg": 8 * MiB,
    "yenc100": 64 * MiB,
    "mbox100": 64 * MiB,
    "mime64": 64 * MiB,
    "mail100": 5 * MiB,
    "xx": 64 * MiB,
    "yenc8": 64 * MiB,
    "uu8": 64 * MiB,
}
SMOKE = {
    "one": 256 * 1024,
    "crlf": 256 * 1024,
    "parts200": 200 * 1024,
    "small2000": 20,
    "small10000": 40,
    "small50000": 80,
    "cg": 64 * 1024,
    "yenc100": 200 * 1024 + 1000,
    "mbox100": 200 * 1024 + 1000,
    "mime64": 256 * 1024,
    "mail100": 16 * 1024,
    "xx": 256 * 1024,
    "yenc8": 64 * 1024 + 500,
    "uu8": 40 * 1024 + 500,
}
PARTS = 200
# The eight-file sets: FILES outputs, in about YENC8_PARTS yEnc articles
# each (fewer at smoke size, where uuenview's least part of 200 lines
# makes three) or in UU8_PARTS uu articles each.
FILES = 8
YENC8_PARTS = 50
UU8_PARTS = {False: 200, True: 10}
# The set's bytes on disk for each payload byte (originals, articles,
# joined texts), to refuse a set that the disk has no room for.
ON_DISK = {"one": 3.8, "crlf": 3.8, "parts200": 3.8, "cg": 3.8, "xx": 3.8, "yenc100": 2.1, "mbox100": 2.1,
           "mime64": 3.7, "mail100": 2.4, "yenc8": 2.1, "uu8": 2.4}
COUNT = {"mail100": 100, "yenc8": FILES, "uu8": FILES}
PER_POSTING = 4


def payload(tag, size):
    return random.Random("%d/%s" % (SEED, tag)).randbytes(size)


def uuencode_gnu(path, name):
    """The encoded text of a file as GNU uuencode (sharutils) writes it."""
    return subprocess.run(["uuencode", path, name], check=True, stdout=subprocess.PIPE).stdout


def uuencode_py(data, name):
    """The same text as GNU uuencode writes: mode 644, 45 bytes a line, a
    backquote for zero (the maker checks the two agree)."""
    lines = [b"begin 644 " + name.encode() + b"\n"]
    lines += [binascii.b2a_uu(data[i:i + 45], backtick=True) for i in range(0, len(data), 45)]
    lines += [b"`\n", b"end\n"]
    return b"".join(lines)


XX = b"+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
UU_TO_XX = bytes.maketrans(bytes(range(32, 96)) + b"`", XX + XX[:1])


def xxencode(data, name):
    """The text uuenview -x writes: uu's layout (45 bytes a line, the last
    line padded to whole groups) in the xx alphabet, "+" as the terminator."""
    lines = [b"begin 644 " + name.encode() + b"\n"]
    for i in range(0, len(data), 45):
        lines.append(binascii.b2a_uu(data[i:i + 45], backtick=True)[:-1].translate(UU_TO_XX) + b"\n")
    lines += [b"+\n", b"end\n"]
    return b"".join(lines)


def headers(msgid, subject, when):
    return ("From: poster@example.org\n"
            "Newsgroups: alt.binaries.test\n"
            "Subject: %s\n"
            "Date: Mon, 3 Apr 1995 %02d:%02d:%02d GMT\n"
            "Message-ID: <%s@example.org>\n"
            "Lines: 1000\n\n" % (subject, when // 3600 % 24, when // 60 % 60, when % 60, msgid)).encode()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def new_set(root, name, label):
    d = os.path.join(root, name)
    for sub in ("articles", "orig", "joined"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)
    return d, label


def finish(d, label, kind, size):
    arts = os.path.join(d, "articles")
    names = os.listdir(arts)
    total = sum(os.path.getsize(os.path.join(arts, n)) for n in names)
    with open(os.path.join(d, "info"), "w") as f:
        f.write("label=%s\nkind=%s\nsize=%d\narticles=%d\nbytes=%d\n" % (label, kind, size, len(names), total))


def make_single(root, name, size, crlf):
    label = "one article%s, %s payload" % (", CR LF" if crlf else "", human(size))
    d, label = new_set(root, name, label)
    data = payload("one", size)
    orig = os.path.join(d, "orig", "big.bin")
    write(orig, data)
    text = uuencode_gnu(orig, "big.bin")
    art = headers("big", "big.bin (1/1)", 0) + text + b"\n-- \nposted for the benchmark\n"
    if crlf:
        art = art.replace(b"\n", b"\r\n")
    write(os.path.join(d, "articles", "a00001.msg"), art)
    write(os.path.join(d, "joined", "big.uu"), art)
    finish(d, label, "single", size)


def mime_mail(data, filename, msgid):
    """A mail of a text part and data attached in base64, 76 characters a
    line."""
    b = b"=_zorv_bench_0001"
    body = b"".join(binascii.b2a_base64(data[i:i + 57]) for i in range(0, len(data), 57))
    return (b"From: poster@example.org\nTo: reader@example.org\nSubject: " + filename + b" (1/1)\n"
            b"Date: Mon, 3 Apr 1995 10:00:00 GMT\nMessage-ID: <" + msgid + b"@example.org>\nMIME-Version: 1.0\n"
            b"Content-Type: multipart/mixed; boundary=\"" + b + b"\"\n\n"
            b"--" + b + b"\nContent-Type: text/plain; charset=\"us-ascii\"\nContent-Transfer-Encoding: 7bit\n\n"
            b"Here is the file.\n\n"
            b"--" + b + b"\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
            b"Content-Disposition: attachment; filename=\"" + filename + b"\"\n\n" + body + b"\n--" + b + b"--\n")


def make_mails(root, name, size, count=100):
    d, label = new_set(root, name, "%d mails, a %s base64 attachment each" % (count, human(size)))
    for k in range(count):
        data = payload("mail%03d" % (k + 1), size)
        fn = "f%03d.bin" % (k + 1)
        write(os.path.join(d, "orig", fn), data)
        write(os.path.join(d, "articles", "m%03d.msg" % (k + 1)), mime_mail(data, fn.encode(), b"mail%03d" % (k + 1)))
    finish(d, label, "mails", size)


def make_mime(root, name, size):
    d, label = new_set(root, name, "one mail, %s base64 attachment" % human(size))
    data = payload("mime", size)
    write(os.path.join(d, "orig", "big.bin"), data)
    b = b"=_zorv_bench_0001"
    body = b"".join(binascii.b2a_base64(data[i:i + 57]) for i in range(0, len(data), 57))
    mail = (b"From: poster@example.org\nTo: reader@example.org\nSubject: big.bin (1/1)\n"
            b"Date: Mon, 3 Apr 1995 10:00:00 GMT\nMessage-ID: <mime@example.org>\nMIME-Version: 1.0\n"
            b"Content-Type: multipart/mixed; boundary=\"" + b + b"\"\n\n"
            b"--" + b + b"\nContent-Type: text/plain; charset=\"us-ascii\"\nContent-Transfer-Encoding: 7bit\n\n"
            b"Here is the file.\n\n"
            b"--" + b + b"\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
            b"Content-Disposition: attachment; filename=\"big.bin\"\n\n" + body + b"\n--" + b + b"--\n")
    write(os.path.join(d, "articles", "a00001.msg"), mail)
    write(os.path.join(d, "joined", "big.eml"), mail)
    finish(d, label, "single", size)


def make_xx(root, name, size):
    d, label = new_set(root, name, "one article, %s payload in xx" % human(size))
    data = payload("one", size)
    write(os.path.join(d, "orig", "big.bin"), data)
    art = headers("big", "big.bin (1/1)", 0) + xxencode(data, "big.bin") + b"\n-- \nposted for the benchmark\n"
    write(os.path.join(d, "articles", "a00001.msg"), art)
    write(os.path.join(d, "joined", "big.xx"), art)
    finish(d, label, "single", size)


def make_parts(root, name, size):
    d, label = new_set(root, name, "one %s file in %d articles" % (human(size), PARTS))
    data = payload("parts", size)
    orig = os.path.join(d, "orig", "big.bin")
    write(orig, data)
    text = uuencode_gnu(orig, "big.bin")
    write(os.path.join(d, "joined", "big.uu"), text)
    lines = text.splitlines(True)
    n = len(lines)
    for k in range(PARTS):
        body = b"".join(lines[k * n // PARTS:(k + 1) * n // PARTS])
        art = headers("big%d" % (k + 1), "big.bin (%d/%d)" % (k + 1, PARTS), k * 60) + body
        write(os.path.join(d, "articles", "a%05d.msg" % (k + 1)), art + b"\n-- \nposted for the benchmark\n")
    finish(d, label, "parts", size)


def yenc_bodies(enc, fname, data, parts):
    """uuenview's yEnc parts of one file (as many lines to a part as make
    about `parts` of them; never fewer than its 200), made in the scratch
    directory enc: their texts in order."""
    os.makedirs(enc, exist_ok=True)
    write(os.path.join(enc, fname), data)
    stem = fname.rsplit(".", 1)[0]
    # The lines of the whole encoded file, as uuenview writes it in one part.
    subprocess.run(["uuenview", "-y", "-o", fname], cwd=enc, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    whole = open(os.path.join(enc, stem + ".001"), "rb").read().count(b"\n") - 2
    os.remove(os.path.join(enc, stem + ".001"))
    # uuenview puts somewhat more data lines in a part than it is asked
    # for: one trial shows how many more, the second run asks for that
    # many fewer.
    def split(lines):
        for n in os.listdir(enc):
            if n != fname:
                os.remove(os.path.join(enc, n))
        subprocess.run(["uuenview", "-y", "-%d" % lines, "-o", fname], cwd=enc, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return sorted(n for n in os.listdir(enc) if n != fname)
    want = -(-whole // parts)
    lines = max(200, want)
    bodies = split(lines)
    if len(bodies) > 1 and lines > 200:
        extra = open(os.path.join(enc, bodies[0]), "rb").read().count(b"\n") - 3 - lines
        lines = max(200, want - max(extra, 0))
        bodies = split(lines)
        while len(bodies) > parts:
            lines += 8
            bodies = split(lines)
    texts = [open(os.path.join(enc, n), "rb").read() for n in bodies]
    shutil.rmtree(enc)
    return texts


def make_yenc(root, name, size, parts=100):
    """One file in yEnc articles as uuenview -y writes them."""
    d, _ = new_set(root, name, "")
    data = payload("yenc", size)
    write(os.path.join(d, "orig", "big.bin"), data)
    bodies = yenc_bodies(os.path.join(d, "enc"), "big.bin", data, parts)
    for k, body in enumerate(bodies):
        subject = '[1/1] - "big.bin" yEnc (%d/%d)' % (k + 1, len(bodies))
        art = headers("y%d" % (k + 1), subject, k * 60) + body
        write(os.path.join(d, "articles", "a%05d.msg" % (k + 1)), art + b"\n-- \nposted for the benchmark\n")
    finish(d, "one %s file in %d yEnc articles" % (human(size), len(bodies)), "yenc", size)


def eight_payloads(size):
    """The eight different files of the sets yenc8 and uu8 (the same bytes
    in both): their names and contents, one at a time."""
    for f in range(1, FILES + 1):
        yield "file%d.bin" % f, payload("eight%d" % f, size)


def make_yenc8(root, name, size):
    """Eight files, each in about YENC8_PARTS yEnc articles as uuenview -y
    writes them, Subject "[f/8] - "fileF.bin" yEnc (k/n)"; the articles
    named in posting order."""
    d, _ = new_set(root, name, "")
    at = 0
    counts = []
    for f, (fname, data) in enumerate(eight_payloads(size), 1):
        write(os.path.join(d, "orig", fname), data)
        bodies = yenc_bodies(os.path.join(d, "enc"), fname, data, YENC8_PARTS)
        counts.append(len(bodies))
        for k, body in enumerate(bodies):
            subject = '[%d/%d] - "%s" yEnc (%d/%d)' % (f, FILES, fname, k + 1, len(bodies))
            at += 1
            art = headers("y%dp%d" % (f, k + 1), subject, at * 60) + body
            write(os.path.join(d, "articles", "a%05d.msg" % at), art + b"\n-- \nposted for the benchmark\n")
    per = "%d" % counts[0] if len(set(counts)) == 1 else "%d to %d" % (min(counts), max(counts))
    finish(d, "%d files of %s, %s yEnc articles each" % (FILES, human(size), per), "yenc", size)


def make_uu8(root, name, size, parts):
    """The same eight files as GNU uuencode writes them, each split into
    `parts` articles, Subject "fileF.bin (k/n)" (no joined texts: the
    single-file decoders are not timed on it)."""
    d, _ = new_set(root, name, "")
    at = 0
    for f, (fname, data) in enumerate(eight_payloads(size), 1):
        orig = os.path.join(d, "orig", fname)
        write(orig, data)
        text = uuencode_gnu(orig, fname)
        lines = text.splitlines(True)
        n = len(lines)
        for k in range(parts):
            body = b"".join(lines[k * n // parts:(k + 1) * n // parts])
            at += 1
            art = headers("u%dp%d" % (f, k + 1), "%s (%d/%d)" % (fname, k + 1, parts), at * 60) + body
            write(os.path.join(d, "articles", "a%05d.msg" % at), art + b"\n-- \nposted for the benchmark\n")
    finish(d, "%d files of %s, %d uu articles each" % (FILES, human(size), parts), "parts", size)


def make_mbox(root, name, size):
    """The yEnc set's articles in one mbox file, their order shuffled."""
    make_yenc(root, name, size)
    d = os.path.join(root, name)
    arts = os.path.join(d, "articles")
    names = sorted(os.listdir(arts))
    random.Random(SEED).shuffle(names)
    with open(os.path.join(arts, "all.msg.new"), "wb") as f:
        for n in names:
            art = open(os.path.join(arts, n), "rb").read()
            f.write(b"From poster@example.org Mon Apr  3 10:00:00 1995\n")
            f.write(art.replace(b"\nFrom ", b"\n>From "))
            f.write(b"\n")
            os.remove(os.path.join(arts, n))
    os.rename(os.path.join(arts, "all.msg.new"), os.path.join(arts, "all.msg"))
    finish(d, "the yEnc set's %d articles in one mbox, shuffled" % len(names), "yenc", size)


def make_small(root, name, count):
    d, label = new_set(root, name, "%d small articles" % count)
    rng = random.Random("%d/%s" % (SEED, name))
    postings = count // PER_POSTING
    names = ["a%05d.msg" % (i + 1) for i in range(postings * PER_POSTING)]
    rng.shuffle(names)
    at = 0
    for p in range(postings):
        out = "p%05d.bin" % (p + 1)
        data = rng.randbytes(rng.randint(6000, 12000))
        write(os.path.join(d, "orig", out), data)
        text = uuencode_py(data, out)
        write(os.path.join(d, "joined", "p%05d.uu" % (p + 1)), text)
        lines = text.splitlines(True)
        n = len(lines)
        for k in range(PER_POSTING):
            body = b"".join(lines[k * n // PER_POSTING:(k + 1) * n // PER_POSTING])
            art = headers("p%dk%d" % (p + 1, k + 1), "%s (%d/%d)" % (out, k + 1, PER_POSTING), p * 60 + k) + body
            write(os.path.join(d, "articles", names[at]), art + b"\n-- \nposted for the benchmark\n")
            at += 1
    finish(d, label, "small", count)


def human(size):
    return "%d MiB" % (size // MiB) if size % MiB == 0 else "%d KiB" % (size // 1024)


def check_encoder(root):
    """The small sets are encoded here rather than by a process per posting;
    this checks that the text is the one GNU uuencode writes."""
    data = payload("check", 10007)
    path = os.path.join(root, "check.bin")
    write(path, data)
    same = uuencode_gnu(path, "c.bin") == uuencode_py(data, "c.bin")
    if not same:
        sys.exit("make_data: the built-in encoder differs from GNU uuencode")
    # And the xx one from uuenview -x (when uuenview is there).
    if shutil.which("uuenview"):
        xx = subprocess.run(["uuenview", "-x", path], check=True, stdout=subprocess.PIPE).stdout
        if xx.strip() != xxencode(data, "check.bin").strip():
            sys.exit("make_data: the built-in xx encoder differs from uuenview -x")
    os.remove(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("dir")
    ap.add_argument("--smoke", action="store_true", help="tiny sizes")
    ap.add_argument("--sets", default="one,crlf,parts200,small2000,small10000,small50000,yenc100,mbox100,mime64,mail100,xx,"
                    "yenc8,uu8")
    a = ap.parse_args()
    sizes = SMOKE if a.smoke else FULL
    os.makedirs(a.dir, exist_ok=True)
    check_encoder(a.dir)
    for s in a.sets.split(","):
        if s not in sizes:
            sys.exit("make_data: no set %r" % s)
        info = os.path.join(a.dir, s, "info")
        if os.path.exists(info):
            if "size=%d\n" % sizes[s] in open(info).read():
                continue  # made already at this size, and the bytes never change
            shutil.rmtree(os.path.join(a.dir, s))
        need = sizes[s] * COUNT.get(s, 1) * ON_DISK.get(s, 0)
        free = shutil.disk_usage(a.dir).free
        if need > free:
            sys.exit("make_data: the set %s needs about %.1f GB in %s, which has %.1f GB free"
                     % (s, need / 1e9, a.dir, free / 1e9))
        if s in ("one", "crlf", "cg"):
            make_single(a.dir, s, sizes[s], s == "crlf")
        elif s == "mime64":
            make_mime(a.dir, s, sizes[s])
        elif s == "mail100":
            make_mails(a.dir, s, sizes[s])
        elif s == "xx":
            make_xx(a.dir, s, sizes[s])
        elif s == "parts200":
            make_parts(a.dir, s, sizes[s])
        elif s == "yenc100":
            make_yenc(a.dir, s, sizes[s])
        elif s == "mbox100":
            make_mbox(a.dir, s, sizes[s])
        elif s == "yenc8":
            make_yenc8(a.dir, s, sizes[s])
        elif s == "uu8":
            make_uu8(a.dir, s, sizes[s], UU8_PARTS[a.smoke])
        else:
            make_small(a.dir, s, sizes[s])


if __name__ == "__main__":
    main()
