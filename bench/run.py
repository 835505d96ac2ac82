#!/usr/bin/env python3
"""Times zorv beside the other uudecoders on the benchmark's article sets
and prints one table.  Started by bench/run.sh, which finds the binary.

Each tool decodes each set in a directory of its own (the articles hard
linked from the set, so that every tool reads the same cached bytes); the
outputs are removed before every run and checked byte for byte against the
originals after the first run and after the last timed one.  zorv's
questions are answered "n" (decode no suspects; keep the parts, make no
list), but in the row "parts200y": there the parts are deleted once the
output is decoded (zorv answered "y", which flushes the output to disk
before the parts go; uudeview -c), the articles linked in again before
every run.  Nothing is deleted from the sets themselves.  On the sets of
many outputs zorv is also timed with one worker (ZORV_JOBS=1), beside cp of
the outputs one after another and in parallel, and the speedups are
printed under the table.
"""
import argparse
import filecmp
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SETS = ["one", "crlf", "parts200", "parts200y", "small2000", "small10000", "small50000", "yenc100", "mbox100", "mime64", "mail100", "xx",
        "yenc8", "uu8"]
# A row on the data of another set, and what it does otherwise.
SAME_DATA = {"parts200y": "parts200"}
DELETING = {"parts200y"}
PEERS = ["gnu", "uudeview", "busybox", "munpack"]
TOOLS = ["zorv", "gnu", "uudeview", "busybox", "cat"]
# The sets that only some peers read: yEnc and xx (uudeview; GNU uudecode
# and busybox do not decode them), MIME mail (uudeview and munpack); the
# parts deleted (uudeview -c).
SET_TOOLS = {"yenc100": ["zorv", "uudeview", "cat"], "mbox100": ["zorv", "uudeview", "cat"], "mime64": ["zorv", "uudeview", "munpack", "cp", "cat"],
             "mail100": ["zorv", "zorv1", "uudeview", "munpack", "cp", "cpp", "cat"],
             "yenc8": ["zorv", "zorv1", "uudeview", "cp", "cpp", "cat"],
             "uu8": ["zorv", "zorv1", "uudeview", "cp", "cpp", "cat"],
             "xx": ["zorv", "uudeview", "cat"], "parts200y": ["zorv", "uudeview", "cat"]}
NAMES = {"zorv": "zorv", "before": "zorv before", "gnu": "GNU uudecode", "uudeview": "uudeview -i -a",
         "busybox": "busybox uudecode", "munpack": "munpack", "cat": "cat (floor)",
         "cp": "cp of the outputs", "zorv1": "zorv, one worker", "cpp": "cp of the outputs, in parallel"}
# The sets of many outputs, and what the parallel decoding is to reach on
# each: zorv at least so many times as fast as with one worker, and (on
# yenc8) at most so many times the parallel copy of its outputs.
GOALS = {"yenc8": (4, 2), "uu8": (3, None), "mail100": (3, None)}
DELETING_NAMES = {"zorv": "zorv, answered y", "before": "zorv before, answered y", "uudeview": "uudeview -i -a -c"}
CLEAN = "find . -maxdepth 1 -type f ! -name '*.msg' -delete"


def clean(setdir, deleting):
    """The command run before every run: the outputs go; where the parts
    are deleted, every file goes and the articles are linked in again."""
    if not deleting:
        return CLEAN
    return "find . -maxdepth 1 -type f -delete && cp -al %s/. ." % shlex.quote(os.path.join(setdir, "articles"))


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def read_info(setdir):
    info = {}
    for line in open(os.path.join(setdir, "info")):
        k, _, v = line.rstrip("\n").partition("=")
        info[k] = v
    return info


def command(tool, kind, setdir, zorv, deleting):
    """The shell command that decodes the set in the current directory, and
    its footnote where it is not the plain thing."""
    joined = shlex.quote(os.path.join(setdir, "joined"))
    if tool in ("zorv", "before"):
        return "printf %s | %s '*.*'" % ("yy" if deleting else "nn", shlex.quote(zorv)), None
    if tool == "zorv1":
        # One worker: the decoding as one thread does it.
        return "printf nn | ZORV_JOBS=1 %s '*.*'" % shlex.quote(zorv), None
    if tool == "cat":
        return "cat -- *.msg > /dev/null", None
    if tool == "cp":
        # The other floor: the decoded files copied, one after another.
        return "cp -- %s/* ." % shlex.quote(os.path.join(setdir, "orig")), None
    if tool == "cpp":
        # The floor of a parallel decoder: one cp per decoded file, all at
        # once, each waited for (a failed copy fails the row).
        return ("pids=; for f in %s/*; do cp -- \"$f\" . & pids=\"$pids $!\"; done; "
                "for p in $pids; do wait \"$p\" || exit 1; done" % shlex.quote(os.path.join(setdir, "orig"))), None
    if deleting:
        return "uudeview -i -a -c *.msg", None
    if tool == "uudeview":
        return "uudeview -i -a *.msg", None
    if tool == "munpack":
        return "munpack -q *.msg", None
    if kind == "single":
        return ("uudecode" if tool == "gnu" else "busybox uudecode") + " a00001.msg", None
    if tool == "gnu":
        return "uudecode %s/*.uu" % joined, "joined"
    if kind == "parts":
        return "busybox uudecode %s/big.uu" % joined, "joined"
    return "for f in %s/*.uu; do busybox uudecode \"$f\" || exit 1; done" % joined, "loop"


def check(setdir, work, deleting):
    """None when every original stands in the work directory byte for byte
    (and, where the parts are deleted, no part is left), else what is
    wrong."""
    orig = os.path.join(setdir, "orig")
    bad = [n for n in sorted(os.listdir(orig))
           if not os.path.isfile(os.path.join(work, n))
           or not filecmp.cmp(os.path.join(orig, n), os.path.join(work, n), shallow=False)]
    if bad:
        return "%d of %d outputs missing or different (first: %s)" % (len(bad), len(os.listdir(orig)), bad[0])
    left = [n for n in os.listdir(work) if n.endswith(".msg")] if deleting else []
    if left:
        return "%d parts left (first: %s)" % (len(left), sorted(left)[0])
    return None


def timed(args, cwd, timeout):
    """Runs a command with no input and its output dropped: its exit status,
    or None when it ran out of time (then it is killed with all it started)."""
    p = subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        return p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        return None


def once(cmd, prepare, work, timeout, tmp):
    """One run under /usr/bin/time: (seconds, peak RSS in KiB, exit status),
    seconds None on timeout."""
    subprocess.run(prepare, shell=True, cwd=work, check=True)
    rss = os.path.join(tmp, "rss")
    t0 = time.monotonic()
    status = timed(["/usr/bin/time", "-f", "%M", "-o", rss, "sh", "-c", cmd], work, timeout)
    if status is None:
        return None, None, None
    t = time.monotonic() - t0
    with open(rss) as f:
        kib = int(f.read().split()[-1])
    return t, kib, status


def hyperfine(cmd, prepare, work, tmp, runs, warmup):
    out = os.path.join(tmp, "hf.json")
    args = ["hyperfine", "--style", "none", "--warmup", str(warmup), "--prepare", prepare, "--export-json", out]
    if runs:
        args += ["--runs", str(runs)]
    else:
        args += ["--min-runs", "5", "--max-runs", "30"]
    p = subprocess.run(args + [cmd], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit("hyperfine failed:\n" + p.stderr)
    r = json.load(open(out))["results"][0]
    return r["median"], r["min"], len(r["times"])


def bench_sets(a, data, tmp):
    rows = []
    for s in a.sets:
        setdir = os.path.join(data, SAME_DATA.get(s, s))
        info = read_info(setdir)
        deleting = s in DELETING
        prepare = clean(setdir, deleting)
        tools = SET_TOOLS.get(s, TOOLS)
        for tool in tools[:1] + (["before"] if a.before else []) + tools[1:]:
            cmd, note = command(tool, info["kind"], setdir, a.before if tool == "before" else a.zorv, deleting)
            work = os.path.join(tmp, "work", s, tool)
            os.makedirs(os.path.dirname(work), exist_ok=True)
            subprocess.run(["cp", "-al", os.path.join(setdir, "articles"), work], check=True)
            label = info["label"] + (", the parts deleted" if deleting else "")
            row = {"set": s, "label": label, "tool": tool, "note": note, "deleting": deleting,
                   "articles": int(info["articles"]), "bytes": int(info["bytes"]), "cmd": cmd}
            log("%-10s %-16s %s" % (s, NAMES[tool], cmd))
            t, kib, status = once(cmd, prepare, work, a.timeout, tmp)
            if t is None:
                row["timeout"] = a.timeout
            elif status != 0:
                row["fail"] = "exit status %d" % status
            else:
                row["rss"] = kib
                wrong = None if tool == "cat" else check(setdir, work, deleting)
                if wrong:
                    row["fail"] = wrong
                else:
                    # A slow tool gets three runs, the checking run serving as
                    # its warm-up.
                    slow = t > 10
                    runs = a.runs or (3 if slow else None)
                    row["median"], row["min"], row["runs"] = hyperfine(cmd, prepare, work, tmp, runs, 0 if slow else 1)
                    wrong = None if tool == "cat" else check(setdir, work, deleting)
                    if wrong:
                        row["fail"] = "after the timed runs: " + wrong
            if "fail" in row:
                log("  FAILED: " + row["fail"])
            rows.append(row)
            shutil.rmtree(work)
    return rows


def fmt_time(t):
    return "%.3f" % t if t < 10 else "%.1f" % t


def table(rows):
    out = ["| set | tool | median s | min s | MB/s | peak RSS MiB | × best peer | × floor | per article |",
           "|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    notes = {}
    for s in dict.fromkeys(r["set"] for r in rows):
        group = [r for r in rows if r["set"] == s]
        peers = [r["median"] for r in group if r["tool"] in PEERS and "median" in r]
        best = min(peers) if peers else None
        floor = next((r["median"] for r in group if r["tool"] == "cat" and "median" in r), None)
        first = True
        for r in group:
            name = (DELETING_NAMES if r["deleting"] else NAMES).get(r["tool"], NAMES[r["tool"]])
            if r["note"]:
                mark = {"joined": "¹", "loop": "²"}[r["note"]]
                notes[r["note"]] = True
                name += mark
            label = "%s (%s MB)" % (r["label"], "{:,.1f}".format(r["bytes"] / 1e6)) if first else ""
            first = False
            if "median" in r and "fail" not in r:
                m = r["median"]
                per = "%.1f µs" % (m / r["articles"] * 1e6) if r["set"].startswith("small") else ""
                out.append("| %s | %s | %s | %s | %s | %.1f | %s | %s | %s |" % (
                    label, name, fmt_time(m), fmt_time(r["min"]), "{:,.0f}".format(r["bytes"] / m / 1e6),
                    r["rss"] / 1024, "%.2f" % (m / best) if best else "", "%.2f" % (m / floor) if floor else "", per))
            else:
                what = ("> %d s" % r["timeout"]) if "timeout" in r else "failed"
                out.append("| %s | %s | %s | | | | | | |" % (label, name, what))
    foot = []
    if "joined" in notes:
        foot.append("¹ a single-file decoder: given each posting's encoded text with its parts joined in order and the "
                    "headers left out (made by the data maker, not timed); it neither reads headers nor orders parts.")
    if "loop" in notes:
        foot.append("² busybox uudecode takes one file: one process per posting, on the joined text as in ¹.")
    for r in rows:
        if "fail" in r:
            foot.append("%s on %s failed: %s" % (NAMES[r["tool"]], r["set"], r["fail"]))
    if any(r["tool"] in ("zorv1", "cpp") for r in rows):
        foot.append("cp of the outputs: the decoded files copied one after another; in parallel: one cp per file, "
                    "all at once.")
    foot.append("× best peer and × floor: median time divided by the fastest peer's (GNU uudecode, uudeview, busybox, "
                "munpack: those that read the set) "
                "and by cat's; MB/s: the set's article bytes over the median; per article: the median over the "
                "article count.")
    speed = speedups(rows)
    return "\n".join(out) + "\n\n" + "\n".join(foot) + ("\n\n" + "\n".join(speed) if speed else "")


def speedups(rows):
    """For each set of many outputs: zorv with one worker over zorv (how
    much the workers gain) and zorv over the parallel copy of the outputs
    (how far from the floor), beside the goals."""
    out = []
    for s in dict.fromkeys(r["set"] for r in rows):
        med = {r["tool"]: r["median"] for r in rows if r["set"] == s and "median" in r and "fail" not in r}
        if "zorv" not in med or not ({"zorv1", "cpp"} & set(med)):
            continue
        gain, floor = GOALS.get(s, (None, None))
        parts = []
        if "zorv1" in med:
            parts.append("zorv, one worker / zorv %.2f%s" % (med["zorv1"] / med["zorv"],
                                                            " (goal at least %g)" % gain if gain else ""))
        if "cpp" in med:
            parts.append("zorv / parallel cp %.2f%s" % (med["zorv"] / med["cpp"],
                                                        " (goal at most %g)" % floor if floor else ""))
        out.append("%s: %s" % (s, "; ".join(parts)))
    return out


def callgrind(a, data, tmp):
    setdir = os.path.join(data, "cg")
    info = read_info(setdir)
    work = os.path.join(tmp, "work", "cg")
    os.makedirs(os.path.dirname(work), exist_ok=True)
    subprocess.run(["cp", "-al", os.path.join(setdir, "articles"), work], check=True)
    outf = os.path.join(tmp, "callgrind.out")
    with open(os.devnull, "rb") as devnull:
        subprocess.run(["sh", "-c", "printf nn | valgrind -q --tool=callgrind --callgrind-out-file=%s %s '*.*'"
                        % (shlex.quote(outf), shlex.quote(a.zorv))],
                       cwd=work, check=True, stdin=devnull, stdout=subprocess.DEVNULL)
    wrong = check(setdir, work, False)
    if wrong:
        sys.exit("callgrind run: " + wrong)
    ir = None
    for line in open(outf):
        if line.startswith(("summary:", "totals:")):
            ir = int(line.split()[1])
    shutil.rmtree(work)
    b = int(info["bytes"])
    return "callgrind, %s (%s bytes): %s instructions, %.2f per input byte" % (
        info["label"], "{:,}".format(b), "{:,}".format(ir), ir / b)


def remove_once(a, tmp, n, upper, limit):
    """One zorv /r over n parts: (seconds, peak RSS in MiB), or (None, "")
    when it ran out of time.  The parts are empty files: what they hold
    does not matter to /r, and the file system then has no data blocks to
    free, which made the times depend on the disk's other traffic."""
    work = os.path.join(tmp, "work", "remove")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    names = ["art%05d.txt" % i for i in range(1, n + 1)]
    for name in names:
        open(os.path.join(work, name.upper() if upper else name), "w").close()
    with open(os.path.join(work, "zorv_ok.log"), "w") as f:
        f.write("".join(x + "\n" for x in names))
    rss = os.path.join(tmp, "rss")
    t0 = time.monotonic()
    status = timed(["/usr/bin/time", "-f", "%M", "-o", rss, a.zorv, "/r"], work, limit)
    t = time.monotonic() - t0
    if status is None:
        shutil.rmtree(work)
        return None, ""
    if status != 0:
        sys.exit("zorv /r: exit status %d" % status)
    left = os.listdir(work)
    if left:
        sys.exit("/r left %d files (first: %s)" % (len(left), sorted(left)[0]))
    shutil.rmtree(work)
    return t, "%.1f" % (int(open(rss).read().split()[-1]) / 1024)


def remove_figures(a, tmp):
    """zorv /r over an OK list of N parts whose names on disk are upper case
    (ARTnnnnn.TXT) while the list has them lower case, as a run writes it;
    the same with lower-case names beside it.  A run under 5 s is made three
    times, the median shown."""
    sizes = [int(x) for x in a.remove_sizes.split(",")]
    limits = [int(x) for x in a.remove_timeout.split(",")]
    limits += [limits[-1]] * (len(sizes) - len(limits))
    out = ["| parts | names on disk | zorv /r s | peak RSS MiB |", "|---:|---|---:|---:|"]
    for n, limit in zip(sizes, limits):
        for upper in (True, False):
            log("/r %d %s names" % (n, "upper-case" if upper else "lower-case"))
            times, mem = [], ""
            while len(times) < (3 if times and times[0] < 5 else 1):
                t, m = remove_once(a, tmp, n, upper, limit)
                if t is None:
                    break
                times.append(t)
                mem = m
            cell = "%.2f" % sorted(times)[len(times) // 2] if times else "> %d" % limit
            out.append("| %s | %s | %s | %s |" % ("{:,}".format(n), "ARTnnnnn.TXT" if upper else "artnnnnn.txt",
                                                  cell, mem))
    return "\n".join(out)


def expand_once(a, work, args, limit):
    """One run of zorv ARGS... in work (answers "n"): seconds, or None when
    it ran out of time."""
    t0 = time.monotonic()
    p = subprocess.Popen([a.zorv] + args, cwd=work, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        p.communicate(b"nn", timeout=limit)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        return None
    if p.returncode != 0:
        sys.exit("zorv %s: exit status %d" % (args[0] if len(args) == 1 else "*", p.returncode))
    return time.monotonic() - t0


def expand_figures(a, tmp):
    """zorv * (the shell's expansion: every name given as a pattern of its
    own) beside zorv '*' (one pattern zorv matches itself) in a directory
    of N articles without data (their headers are read, nothing decoded),
    the median of three runs each."""
    out = ["| files | zorv * s | zorv '*' s | ratio |", "|---:|---:|---:|---:|"]
    for n in [int(x) for x in a.expand_sizes.split(",")]:
        work = os.path.join(tmp, "work", "expand")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        names = ["a%05d" % i for i in range(1, n + 1)]
        for name in names:
            with open(os.path.join(work, name), "w") as f:
                f.write("Subject: note %s\n\nno data\n" % name)
        cells = []
        for args in (sorted(names), ["*"]):
            log("expand %d: %s" % (n, "zorv *" if len(args) > 1 else "zorv '*'"))
            times = []
            for _ in range(3):
                t = expand_once(a, work, args, a.expand_timeout)
                if t is None:
                    break
                times.append(t)
                for left in os.listdir(work):
                    if not left.startswith("a"):
                        os.remove(os.path.join(work, left))
            cells.append(sorted(times)[len(times) // 2] if len(times) == 3 else None)
        shutil.rmtree(work)
        fmt = lambda t: "%.2f" % t if t is not None else "> %d" % a.expand_timeout
        ratio = "%.2f" % (cells[0] / cells[1]) if None not in cells else "-"
        out.append("| %s | %s | %s | %s |" % ("{:,}".format(n), fmt(cells[0]), fmt(cells[1]), ratio))
    return "\n".join(out)


def machine():
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    load = open("/proc/loadavg").read().split()[:3]
    return "%s, %d CPUs (nproc), load average %s" % (cpu, os.cpu_count() or 0, " ".join(load))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zorv", required=True, help="the binary to time")
    ap.add_argument("--before", help="an earlier zorv binary, timed beside it in every set (\"zorv before\")")
    ap.add_argument("--smoke", action="store_true", help="tiny sets: checks every output, times nothing worth keeping")
    ap.add_argument("--data", help="keep the sets here (made once, reused); default: a temporary directory")
    ap.add_argument("--sets", default=",".join(SETS), help="comma-separated, of: " + " ".join(SETS))
    ap.add_argument("--runs", type=int, help="timed runs per tool and set (default: hyperfine's choice, 5 to 30)")
    ap.add_argument("--timeout", type=int, default=300, help="seconds a tool may take for one run of a set")
    ap.add_argument("--no-sets", action="store_true", help="skip the decoding table")
    ap.add_argument("--callgrind", action="store_true", help="also zorv's instructions per input byte")
    ap.add_argument("--remove", action="store_true", help="also the zorv /r figures")
    ap.add_argument("--remove-sizes", default="2000,10000,50000", help="part counts for --remove")
    ap.add_argument("--remove-timeout", default="120,300,120",
                    help="seconds per size, one value for all or one per size; a slower run shows as > T")
    ap.add_argument("--expand", action="store_true", help="also zorv * (names the shell expanded) beside zorv '*'")
    ap.add_argument("--expand-sizes", default="10000,100000", help="file counts for --expand")
    ap.add_argument("--expand-timeout", type=int, default=120, help="seconds one run of --expand may take")
    a = ap.parse_args()
    a.zorv = os.path.abspath(a.zorv)
    a.before = os.path.abspath(a.before) if a.before else None
    a.sets = [s for s in a.sets.split(",") if s] if not a.no_sets else []
    if a.smoke:
        a.runs = a.runs or 3
        a.remove_sizes = "20,50"
        a.expand_sizes = "200"

    tmp = tempfile.mkdtemp(prefix="zorv-bench.")
    data = a.data or os.path.join(tmp, "data")
    try:
        wanted = list(dict.fromkeys(SAME_DATA.get(s, s) for s in a.sets)) + (["cg"] if a.callgrind else [])
        if wanted:
            log("making the sets in " + data)
            subprocess.run([sys.executable, os.path.join(HERE, "make_data.py"), data, "--sets", ",".join(wanted)]
                           + (["--smoke"] if a.smoke else []), check=True)
        print("zorv benchmark%s: %s" % (" (smoke sizes)" if a.smoke else "", a.zorv))
        if a.before:
            print("zorv before: " + a.before)
        print("machine: " + machine())
        print()
        failed = False
        if a.sets:
            rows = bench_sets(a, data, tmp)
            print(table(rows))
            print()
            failed = any("fail" in r for r in rows)
        if a.callgrind:
            print(callgrind(a, data, tmp))
            print()
        if a.remove:
            print(remove_figures(a, tmp))
            print()
        if a.expand:
            print(expand_figures(a, tmp))
            print()
        print("load average at the end: " + " ".join(open("/proc/loadavg").read().split()[:3]))
        if failed:
            sys.exit("some outputs were wrong or a tool failed: see the table")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
