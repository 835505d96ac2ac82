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
}
PARTS = 200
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


def make_yenc(root, name, size, parts=100):
    """uuenview's yEnc parts of one file (as many lines to a part as make
    about `parts` of them; never fewer than its 200), each in an article."""
    d, _ = new_set(root, name, "")
    data = payload("yenc", size)
    enc = os.path.join(d, "enc")
    os.makedirs(enc, exist_ok=True)
    write(os.path.join(enc, "big.bin"), data)
    shutil.copy(os.path.join(enc, "big.bin"), os.path.join(d, "orig", "big.bin"))
    # The lines of the whole encoded file, as uuenview writes it in one part.
    subprocess.run(["uuenview", "-y", "-o", "big.bin"], cwd=enc, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    whole = open(os.path.join(enc, "big.001"), "rb").read().count(b"\n") - 2
    os.remove(os.path.join(enc, "big.001"))
    # uuenview puts somewhat more data lines in a part than it is asked
    # for: one trial shows how many more, the second run asks for that
    # many fewer.
    def split(lines):
        for n in os.listdir(enc):
            if n != "big.bin":
                os.remove(os.path.join(enc, n))
        subprocess.run(["uuenview", "-y", "-%d" % lines, "-o", "big.bin"], cwd=enc, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return sorted(n for n in os.listdir(enc) if n != "big.bin")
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
    for k, n in enumerate(bodies):
        body = open(os.path.join(enc, n), "rb").read()
        subject = '[1/1] - "big.bin" yEnc (%d/%d)' % (k + 1, len(bodies))
        art = headers("y%d" % (k + 1), subject, k * 60) + body
        write(os.path.join(d, "articles", "a%05d.msg" % (k + 1)), art + b"\n-- \nposted for the benchmark\n")
    shutil.rmtree(enc)
    finish(d, "one %s file in %d yEnc articles" % (human(size), len(bodies)), "yenc", size)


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
    ap.add_argument("--sets", default="one,crlf,parts200,small2000,small10000,small50000,yenc100,mbox100,mime64,mail100,xx")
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
        else:
            make_small(a.dir, s, sizes[s])


if __name__ == "__main__":
    main()
