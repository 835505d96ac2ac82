#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from
real encoders: GNU uuencode (sharutils), uuenview (uudeview) and Python's
binascii.  The payloads are fixed pseudo-random bytes, so the seeds come
out the same on every run.  Each corpus stays a few KB.

Seed layouts follow the comments at the top of each fuzz_<target>.cpp."""

import binascii
import os
import random
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
SEP = b"\x01\x02\x03"


def payload(n, seed):
    return random.Random(seed).randbytes(n)


def gnu_uuencode(data, name):
    with tempfile.NamedTemporaryFile() as f:
        f.write(data)
        f.flush()
        return subprocess.run(["uuencode", f.name, name], check=True, capture_output=True).stdout


def uuenview(data, name):
    d = tempfile.mkdtemp()
    try:
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
        subprocess.run(["uuenview", "-u", "-od", d, name], cwd=d, check=True, capture_output=True)
        out = [p for p in sorted(os.listdir(d)) if p != name]
        return b"".join(open(os.path.join(d, p), "rb").read() for p in out)
    finally:
        shutil.rmtree(d)


def uuenview_yenc(data, name):
    d = tempfile.mkdtemp()
    try:
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
        subprocess.run(["uuenview", "-y", "-o", name], cwd=d, check=True, capture_output=True)
        out = [p for p in sorted(os.listdir(d)) if p != name]
        return b"".join(open(os.path.join(d, p), "rb").read() for p in out)
    finally:
        shutil.rmtree(d)


def python_uu(data, name):
    out = [b"begin 666 " + name.encode() + b"\n"]
    for at in range(0, len(data), 45):
        out.append(binascii.b2a_uu(data[at:at + 45]))
    out.append(binascii.b2a_uu(b""))
    out.append(b"end\n")
    return b"".join(out)


def yenc_parts(data, name, partsize, line=32):
    """yEnc bodies of data as posting programs write them (small parts and
    lines, to keep the seeds small)."""
    crc = binascii.crc32(data)
    starts = list(range(0, len(data), partsize)) or [0]
    out = []
    for k, at in enumerate(starts, 1):
        piece = data[at:at + partsize]
        enc, cur = [], bytearray()
        for b in piece:
            c = (b + 42) & 255
            cur += bytes([61, (c + 64) & 255]) if c in (0, 10, 13, 61) else bytes([c])
            if len(cur) >= line:
                enc.append(bytes(cur))
                cur = bytearray()
        if cur:
            enc.append(bytes(cur))
        text = b"=ybegin part=%d total=%d line=%d size=%d name=%s\n" % (k, len(starts), line, len(data), name.encode())
        text += b"=ypart begin=%d end=%d\n" % (at + 1, at + len(piece))
        text += b"\n".join(enc) + b"\n"
        text += b"=yend size=%d part=%d pcrc32=%08x" % (len(piece), k, binascii.crc32(piece))
        text += (b" crc32=%08x\n" % crc) if k == len(starts) else b"\n"
        out.append(text)
    return out


def headers(subject, name, date="Mon, 3 Apr 95 10:00:00 GMT"):
    return (b"From: poster@example.org\nNewsgroups: alt.binaries.test\n"
            b"Subject: " + subject.encode() + b"\nDate: " + date.encode() +
            b"\nMessage-ID: <" + name.encode() + b"@example.org>\n\n")


def split_lines(text, cuts):
    """The encoded text cut into parts before the given line numbers."""
    lines = text.splitlines(keepends=True)
    parts, last = [], 0
    for c in cuts + [len(lines)]:
        parts.append(b"".join(lines[last:c]))
        last = c
    return parts


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def xx_encode(data, name):
    """The text uuenview -x writes."""
    xx = b"+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    table = bytes.maketrans(bytes(range(32, 96)) + b"`", xx + xx[:1])
    lines = [b"begin 644 " + name.encode() + b"\n"]
    lines += [binascii.b2a_uu(data[i:i + 45], backtick=True)[:-1].translate(table) + b"\n"
              for i in range(0, len(data), 45)]
    return b"".join(lines) + b"+\nend\n"


def binhex_text(data, name):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
        return subprocess.run(["binhex", "-d", name], cwd=d, check=True, capture_output=True).stdout


def article_seeds():
    def seed(name, flags, keys, body):
        write("article", name, bytes([flags, len(keys)]) + keys + body)

    seed("gnu-100", 0, b"", headers("pic.gif (1/1)", "a1") + gnu_uuencode(payload(100, 1), "pic.gif"))
    seed("gnu-empty-log", 1, b"", headers("empty", "a2") + gnu_uuencode(b"", "empty.dat"))
    # An existing pic.gif (planted, bit 3) overwritten after o.
    seed("uuenview-overwrite", 8, b"o", uuenview(payload(300, 2), "pic.gif"))
    # A shortened name, changed at the C/K prompt; 90 bytes: no short line.
    seed("python-rename", 0, b"cnew.dat\n", headers("long name", "a3") + python_uu(payload(90, 3), "verylongname.jpeg"))
    crlf = gnu_uuencode(payload(60, 4), "link.gif").replace(b"\n", b"\r\n")
    seed("gnu-crlf-link", 2 | 16, b"o", headers("through a link?", "a4").replace(b"\n", b"\r\n") + crlf)
    seed("two-files", 0, b"", headers("two", "a5") + gnu_uuencode(payload(50, 5), "one.bin") + b"\ntext\n" +
         python_uu(payload(46, 6), "two.bin"))
    seed("names-itself", 0, b"rother.bin\n", gnu_uuencode(payload(20, 7), "art"))
    # An output named as the run's own OK list, overwritten: it must not
    # take the list's place (the clean-up would delete what it names).
    seed("own-ok-list", 2, b"ooo", headers("mine", "a6") + gnu_uuencode(b"victim\n", "zorv_ok.log") +
         gnu_uuencode(b"x", "ZORV.LOG"))
    seed("yenc-two-parts-one-file", 0, b"", headers("y.bin", "a7") + b"\n".join(yenc_parts(payload(120, 8), "y.bin", 60)))
    seed("yenc-single", 1, b"k", headers("one", "a8") + uuenview_yenc(payload(200, 9), "one.bin"))
    seed("hostile-names", 1, b"kk", gnu_uuencode(b"x", "../../x") +
         gnu_uuencode(b"y", "C:\\x") + gnu_uuencode(b"z", "zorv_ok.log"))
    # The other encodings: xx, begin-base64, a MIME mail with base64 and
    # quoted-printable attachments beside a uu posting in its text part.
    seed("xx", 0, b"", headers("x.bin (1/1)", "a9") + xx_encode(payload(100, 8), "x.bin"))
    seed("begin-base64", 0, b"", headers("b.bin (1/1)", "a10") + b"begin-base64 644 b.bin\n" +
         binascii.b2a_base64(payload(80, 9)) + b"====\n")
    # yEnc as posters break it: =ypart on the =ybegin line, a 64-bit part
    # CRC, lines longer than line=, a last part without =yend.
    quirks = yenc_parts(payload(150, 13), "q.bin", 50)
    quirks = [re.sub(rb"\n=ypart", b" =ypart", q, count=1) for q in quirks]
    quirks[0] = re.sub(rb"pcrc32=", b"pcrc32=ffffffff", quirks[0]).replace(b"line=32", b"line=16")
    quirks[2] = quirks[2][:quirks[2].index(b"=yend")]
    seed("yenc-quirks", 0, b"", headers("q.bin", "a12") + b"".join(quirks))
    seed("binhex", 0, b"", headers("h.bin (1/1)", "a11") + binhex_text(payload(200, 12) + b"\x90" * 9, "h.bin"))
    seed("mime", 0, b"k", b"Subject: m (1/1)\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\n" +
         gnu_uuencode(payload(40, 10), "u.bin") + b"--b\nContent-Type: application/octet-stream; name=\"a.bin\"\n"
         b"Content-Transfer-Encoding: base64\n\n" + binascii.b2a_base64(payload(70, 11)) +
         b"--b\nContent-Disposition: attachment; filename*=utf-8''q%C3%A9.txt\n"
         b"Content-Transfer-Encoding: quoted-printable\n\nsoft=\nbreak =3D\n--b--\n")


def listrun_seeds():
    def seed(name, flags, naming, keys, parts):
        write("listrun", name, bytes([flags, naming, len(keys)]) + keys + SEP.join(parts))

    text = gnu_uuencode(payload(400, 10), "pic.gif")
    body = split_lines(text, [4, 8])
    parts = [headers("pic.gif (%d/3)" % (k + 1), "l%d" % k) + p for k, p in enumerate(body)]
    seed("gnu-three-parts", 0, 3, b"yy", parts)
    seed("gnu-missing-part-range-log", 2 | 4, 0, b"yl", [parts[0], parts[2]])
    # Part 2 saved as two files, the rest without headers right after it;
    # part 2 posted twice, the first copy with a line that lost a character.
    head, rest = split_lines(body[1], [2])
    seed("gnu-part-in-two-files", 8, 0, b"ny", [parts[0], headers("pic.gif (2/3)", "l1") + head, rest, parts[2]])
    damaged = body[1].replace(body[1][10:11], b"", 1)
    seed("gnu-doubled-damaged", 8, 0, b"ny", [parts[0], headers("pic.gif (2/3)", "l1") + damaged, parts[1], parts[2]])

    text = uuenview(payload(300, 11), "data.bin")
    body = split_lines(text, [8])
    parts = [headers("[ data.bin ] [%d/2]" % (k + 1), "u%d" % k, "Tue, %d Apr 95 10:00:00 GMT" % (4 + k)) + p
             for k, p in enumerate(body)]
    seed("uuenview-doubled-part", 8, 18, b"y", parts + [parts[0]])

    ybodies = yenc_parts(payload(300, 13), "y.bin", 100)
    yparts = [headers('"y.bin" yEnc (%d/3)' % (k + 1), "y%d" % k) + b for k, b in enumerate(ybodies)]
    seed("yenc-three-parts-delete", 8, 0, b"nn", yparts)
    seed("yenc-out-of-order", 0, 5, b"yy", [yparts[2], yparts[0], yparts[1]])
    seed("yenc-missing-part", 8, 1, b"yy", [yparts[0], yparts[2]])
    # Part 2 saved as two files, the rest without headers: right after it
    # in name order, and (the names rotated) elsewhere.
    head, rest = split_lines(ybodies[1], [3])
    ysplit = [yparts[0], headers('"y.bin" yEnc (2/3)', "y1") + head, rest, yparts[2]]
    seed("yenc-part-in-two-files", 8, 0, b"nn", ysplit)
    seed("yenc-part-in-two-files-apart", 8, 2, b"nn", ysplit)

    # BinHex in three parts, and with its last part missing.
    hbody = split_lines(binhex_text(payload(600, 16) + b"\x90" * 5 + b"\0" * 100, "h.bin"), [5, 9])
    hparts = [headers("h.bin (%d/3)" % (k + 1), "b%d" % k) + p for k, p in enumerate(hbody)]
    seed("binhex-three-parts", 8, 0, b"yy", hparts)
    seed("binhex-missing-part", 8, 0, b"yy", hparts[:2])

    seed("python-and-text", 1, 5, b"nn", [headers("file.dat", "p1") + python_uu(payload(46, 12), "file.dat"),
                                         headers("Re: a question", "p2") + b"Just a text.\n"])

    # Two postings of one output name, the second written over the first;
    # the halves of two postings whose part numbers make one run.
    one = [headers("pic.gif (1/1)", "s%d" % k) + gnu_uuencode(payload(90, 13 + k), "pic.gif") for k in range(2)]
    seed("same-name-overwritten", 0, 0, b"noy", one)
    halves = split_lines(gnu_uuencode(payload(200, 15), "a.gif"), [3])
    seed("halves-of-two-postings", 0, 0, b"ny",
         [headers("%s.gif (%d/2)" % ("ab"[k], k + 1), "h%d" % k) + p for k, p in enumerate(halves)])


def subject_seeds():
    subjects = [" pic.gif (2/12)", " [10/12]", " x (1/1000)", " hello world", "   Re: a/b", " part /5",
                " 1/2 of file (3/4)", " file (1/2) 12/25/95", "pic (1/2)", " x (1/99999)",
                " [ pic.gif ] (001/003)", " pic.gif (0/3)", "\tx (7/100)"]
    for k, s in enumerate(subjects):
        write("subject", "s%02d" % k, s.encode())


def naming_seeds():
    names = ["pic.gif", "verylongname.jpeg", "a.b.c", "file+name.txt", ".profile", "name.", "Ab-c#d.TXT",
             "../../x", "/etc/x", "C:\\x", "con", "\x01\x7f\xe9t\xe9.gif", "x" * 300 + ".tar.gz"]
    for k, n in enumerate(names):
        write("naming", "n%02d" % k, n.encode("latin-1"))


def lines_seeds():
    # Shape bytes, split byte, damage byte (0: clean), payload size.
    shapes = [(0, 0, 0, 100), (1 | 2, 0, 1, 44), (4, 2, 2, 46), (6 | 8, 0, 0, 90), (16 | 32, 1, 5, 200),
              (64 | 128, 4, 6, 1), (96, 0, 9, 45), (2, 0, 0, 0), (1, 16 | 32 | 64 | 128, 2 | 8, 900),
              (1 | 64, 8 | 16, 1 | 12, 1400)]
    for k, (a, b, c, n) in enumerate(shapes):
        write("lines", "shape%02d" % k, bytes([a, b, c, 0]) + payload(n, 20 + k))
    # One posting damaged in each way (damage kinds 1 to 7), in three parts.
    for kind in range(1, 8):
        write("lines", "damage%d" % kind, bytes([1, 0, 2 | 16, kind | (kind * 40 & 0xf8)]) + payload(1400, 40 + kind))
    # Clean postings in two and three parts with a line of capitals after
    # each part's data but the last (each of the four texts).
    for k in range(4):
        write("lines", "capitals%d" % k, bytes([0, 32 * (k & 1), 1 + (k & 1) | 8, (1 | k << 1) << 3]) + payload(1400, 60 + k))
    # A part cut inside its last line, 45 of its characters left (the
    # shape byte's bit 0 gives the cut's length its sixth bit).
    write("lines", "cutlong", bytes([0, 1, 2 | 16, 6 | 12 << 3]) + payload(1400, 70))
    # A middle part saved as two files, the rest right after it (and a file
    # of other data there); a part posted twice, one copy with a line that
    # lost a character (the damaged copy first, and the clean one first).
    write("lines", "restfile", bytes([0, 0, 2 | 16, 4 | 2 << 3]) + payload(1400, 71))
    write("lines", "wrongrest", bytes([0, 0, 2 | 16, 4 | 6 << 3]) + payload(1400, 72))
    write("lines", "twice", bytes([0, 0, 2 | 16, 2 | 2 << 3]) + payload(1400, 73))
    write("lines", "twiceclean", bytes([0, 0, 2 | 16, 2 | 6 << 3]) + payload(1400, 74))


def simd_seeds():
    # A target byte, then encoded characters: a full line's worth, a short
    # line's, and characters of every code.
    full = binascii.b2a_uu(payload(45, 30), backtick=True)[1:61]
    seeds = [bytes([0]) + full, bytes([1]) + full[:23], bytes([2]) + bytes(range(256)), bytes([3]) + full * 3]
    for k, s in enumerate(seeds):
        write("simd", "s%02d" % k, s)


def mime_seeds():
    # Mails as Python's email package writes them: one and two
    # attachments, an RFC 2231 name, quoted-printable, a nested multipart,
    # a fragment of a partial message; and mpack's split form by hand.
    from email import encoders
    from email.message import EmailMessage
    from email.mime.base import MIMEBase
    from email.mime.multipart import MIMEMultipart
    from email.mime.text import MIMEText
    from email.policy import compat32

    def boundaries(m, k):
        # Fixed boundaries, so the seeds come out the same on every run.
        for n, part in enumerate(m.walk()):
            if part.is_multipart():
                part.set_boundary("=_b%d_%d" % (k, n))
        return m.as_bytes()

    seeds = []
    m = EmailMessage()
    m["Subject"] = "one file"
    m.set_content("see attached\n")
    m.add_attachment(payload(300, 40), maintype="application", subtype="octet-stream", filename="one.bin")
    m.add_attachment(b"second\n", maintype="text", subtype="plain", filename="\u00dcberblick gr\u00f6\u00dfer.txt")
    seeds.append(boundaries(m, 0))
    a = MIMEBase("application", "octet-stream")
    a.set_payload(b"line one = one\nline\ttwo   \n" + bytes(range(128, 160)))
    encoders.encode_quopri(a)
    a.add_header("Content-Disposition", "attachment", filename="qp.txt")
    inner = MIMEMultipart("alternative")
    inner.attach(MIMEText("plain"))
    inner.attach(a)
    outer = MIMEMultipart()
    outer.attach(MIMEText("hello"))
    outer.attach(inner)
    seeds.append(boundaries(outer, 1))
    seeds.append(b"Subject: f (1/2)\nContent-Type: message/partial; number=1; total=2;\n\t id=\"x@y\"\n\n"
                 b"Content-Type: multipart/mixed; boundary=\"-\"\n\n---\nContent-Type: application/octet-stream;"
                 b" name=\"f.bin\"\nContent-Transfer-Encoding: base64\n\n" + binascii.b2a_base64(payload(90, 41)) +
                 b"-----\n")
    seeds.append(b"Content-Type: application/octet-stream; name*0*=iso-8859-1''%E9t%E9; name*1=\".bin\"\n"
                 b"Content-Transfer-Encoding: base64\n\n" + binascii.b2a_base64(payload(50, 42)) + b"junk!\n")
    for k, s in enumerate(seeds):
        write("mime", "m%02d" % k, s)


def base64_seeds():
    # A target byte, a piece-size byte, then a body: 76-character lines,
    # CR LF, padding of both kinds, a stray character.
    def lines(data, width, eol):
        flat = binascii.b2a_base64(data, newline=False)
        return b"".join(flat[k:k + width] + eol for k in range(0, len(flat), width))
    seeds = [bytes([0, 0]) + lines(payload(200, 50), 76, b"\n"), bytes([1, 7]) + lines(payload(100, 51), 64, b"\r\n"),
             bytes([2, 3]) + lines(payload(31, 52), 60, b"\n") + b"==\n", bytes([3, 16]) + b"QUJD!RE\x00VG=\n"]
    for k, s in enumerate(seeds):
        write("base64", "b%02d" % k, s)

def yenc_seeds():
    # A target byte, a layout byte, then text: uuenview's yEnc lines (CR LF
    # between some), and text dense with escapes and line ends.
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "y.bin")
        with open(src, "wb") as f:
            f.write(payload(3000, 40))
        subprocess.run(["uuenview", "-y", "-o", src], cwd=d, check=True, capture_output=True)
        text = open(os.path.join(d, "y.001"), "rb").read()
    body = text.split(b"\n", 1)[1][:900]
    seeds = [bytes([0, 3]) + body, bytes([1, 0x81]) + body.replace(b"\n", b"\r\n"),
             bytes([2, 7]) + b"==\r\n=\n.." * 20 + body[:200], bytes([3, 200]) + payload(600, 41)]
    for k, s in enumerate(seeds):
        write("yenc", "y%02d" % k, s)


def par2_seeds():
    # Small sets made by par2: an index file and its volumes, one of them
    # cut inside a packet.
    with tempfile.TemporaryDirectory() as d:
        for name, n, seed in (("a.bin", 3000, 50), ("b.bin", 700, 51)):
            with open(os.path.join(d, name), "wb") as f:
                f.write(payload(n, seed))
        subprocess.run(["par2", "create", "-q", "-q", "-s512", "-c3", "-n2", "s.par2", "a.bin", "b.bin"],
                       cwd=d, check=True, capture_output=True)
        for k, p in enumerate(sorted(f for f in os.listdir(d) if f.endswith(".par2"))):
            data = open(os.path.join(d, p), "rb").read()
            write("par2", "p%02d" % k, data)
            if k == 1:
                write("par2", "cut", data[:len(data) * 2 // 3])


def mbox_seeds():
    # A mode byte (0 mboxrd, 1 mboxcl2, 2 unquoted; 0xf0 and up: raw bytes),
    # then the messages' description; and two real mbox files as raw bytes.
    for k, desc in enumerate([bytes([0, 3, 0, 5, 2, 0, 1, 0, 3, 1, 0, 4]), bytes([1, 2, 7, 0, 2, 1, 0, 5, 3]),
                              bytes([2, 4, 6, 0, 2, 0, 1, 1, 0, 2, 2, 0, 3, 1, 5])]):
        write("mbox", "m%02d" % k, desc)
    frm = b"From a@b.c Mon Apr  3 10:00:00 1995\n"
    write("mbox", "raw0", b"\xf3" + frm + b"Subject: a\n\nx\n>From y\n\n" + frm + b"Subject: b\n\nz\n")
    write("mbox", "raw1", b"\xf7" + frm + b"Content-Length: 3\n\nx\n\n\n" + frm + b"Subject: b\n\n" + frm)


def binhex_seeds():
    # A mode byte (top bit: a payload to encode), then macutils' BinHex
    # text, or a payload with runs in it.
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "b.bin")
        with open(src, "wb") as f:
            f.write(payload(600, 50) + b"\x90" * 40 + b"\0" * 300)
        text = subprocess.run(["binhex", "-d", "b.bin"], cwd=d, check=True, capture_output=True).stdout
    body = text[text.index(b":") + 1:]
    seeds = [bytes([3]) + body, bytes([0x7f]) + body.replace(b"\n", b"\r\n"),
             bytes([0x85]) + payload(300, 51) + b"\x90" * 30 + b"a" * 300]
    for k, s in enumerate(seeds):
        write("binhex", "h%02d" % k, s)


def targets():
    """The fuzz targets: one for each fuzz_<target>.cpp here."""
    return sorted(f[len("fuzz_"):-len(".cpp")] for f in os.listdir(HERE)
                  if f.startswith("fuzz_") and f.endswith(".cpp"))


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    # Every target has its <target>_seeds() above.
    for t in targets():
        globals()[t + "_seeds"]()


if __name__ == "__main__":
    main()
