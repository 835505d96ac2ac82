#!/usr/bin/env python3
"""Runs zorv on a pseudo-terminal, as a user at a real terminal would.

  pty_run.py keys ZORV STEP... -- ARG...
      Each STEP is TEXT=>BYTES: once TEXT has appeared in the console output
      (after what the steps before waited for) and zorv waits for a key (the
      terminal in raw mode), BYTES are typed (backslash escapes as in
      Python; "<pause>" splits them into writes 200 ms apart).  Prints the
      console bytes (the terminal's CR LF as LF), then how zorv ended.

  pty_run.py signal ZORV SIG [ignored] [KEYS] -- ARG...
      Waits for the first key prompt, shows the terminal's mode there, and
      sends SIG from outside (with "ignored", the signal is ignored when
      zorv starts, as nohup does).  Then shows how zorv ended and whether
      the terminal is back as it was before the run.  If zorv is still
      running, KEYS are typed at the prompts to finish the run.

  pty_run.py tty PROGRAM [OPTION...] STEP... -- ARG...
      Runs PROGRAM ARG... on a pseudo-terminal (the Windows build: wine's
      run.sh with zorv.exe as first ARG).  Each STEP is TEXT=>BYTES: once
      TEXT has come (after what the steps before waited for) and the
      program waits for input, BYTES are typed.  Options:
        --env NAME=VALUE  in the program's environment (the locale)
        --cols N          the terminal's width (80 by default)
        --quiet           "waits for input" is taken as a second
                          without output (a program whose reads cannot be
                          seen from here: wine's)
        --raw             prints the bytes the terminal got, "cat -v" style
        --screen          prints the terminal's screen after the run, as a
                          terminal shows it (needs the pyte module)
        --left            prints what was typed that nobody read, as the
                          shell would find it after the run
      Then how the program ended.

Nothing here depends on timing beyond generous timeouts, except the pauses
that tell "typed at once" from "typed later", and --quiet.
"""
import codecs
import fcntl
import os
import re
import resource
import select
import signal
import subprocess
import sys
import termios
import struct
import time

TIMEOUT = 5.0


class Pty:
    def __init__(self, zorv, args, ignored=(), env=None, cols=80):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 60, cols, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.out = b""
        self.seen = 0

        def child():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for sig in ignored:
                signal.signal(sig, signal.SIG_IGN)

        self.proc = subprocess.Popen([zorv] + args, stdin=self.slave, stdout=self.slave, stderr=self.slave,
                                     preexec_fn=child, close_fds=True, env=env)

    def pump(self, wait):
        """Reads what zorv wrote, waiting up to `wait` seconds for it."""
        ready, _, _ = select.select([self.master], [], [], wait)
        if ready:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                data = b""
            self.out += data
            return bool(data)
        return False

    def raw(self):
        lflag = termios.tcgetattr(self.slave)[3]
        return not (lflag & termios.ECHO) and not (lflag & termios.ICANON)

    def mode(self):
        lflag = termios.tcgetattr(self.slave)[3]
        return "echo %s, icanon %s" % ("on" if lflag & termios.ECHO else "off",
                                       "on" if lflag & termios.ICANON else "off")

    def wait_prompt(self, text=b""):
        """True once `text` has come after what was seen and a key is awaited."""
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            at = self.out.find(text, self.seen)
            if at >= 0 and self.raw():
                self.seen = at + len(text)
                return True
            if self.proc.poll() is not None:
                self.pump(0)
                return False
            self.pump(0.02)
        return False

    def wait_output(self):
        """Waits until zorv writes something more (it took the key): the
        next question is asked after that, and a key typed before it would
        be typed ahead."""
        had = len(self.out)
        end = time.monotonic() + TIMEOUT
        while len(self.out) == had and self.proc.poll() is None and time.monotonic() < end:
            self.pump(0.02)

    def type(self, keys):
        for k, part in enumerate(keys.split(b"<pause>")):
            if k:
                time.sleep(0.2)
            os.write(self.master, part)

    def finish(self):
        """How zorv ended (killing it when it waits on and on)."""
        end = time.monotonic() + TIMEOUT
        while self.proc.poll() is None and time.monotonic() < end:
            self.pump(0.02)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            return "[still waiting for a key: killed]"
        while self.pump(0.05):
            pass
        st = self.proc.returncode
        return "[exit %d]" % st if st >= 0 else "[ended by %s]" % signal.Signals(-st).name

    def transcript(self):
        return self.out.replace(b"\r\n", b"\n").decode("latin-1")


def cat_v(data):
    """Bytes as "cat -v" shows them (line ends kept)."""
    out = []
    for b in data:
        if b == 10:
            out.append("\n")
            continue
        pre = ""
        if b >= 128:
            pre, b = "M-", b - 128
        if b < 32:
            out.append(pre + "^" + chr(b + 64))
        elif b == 127:
            out.append(pre + "^?")
        else:
            out.append(pre + chr(b))
    return "".join(out)


class Tty(Pty):
    """A run at a terminal, with the terminal's screen kept as a terminal
    draws it (when pyte is there) to find the prompts on."""

    def __init__(self, program, args, env, cols, quiet):
        super().__init__(program, args, env=env, cols=cols)
        self.quiet = quiet
        self.screen = self.stream = None
        try:
            import pyte
            self.screen = pyte.Screen(cols, 60)
            self.stream = pyte.ByteStream(self.screen)
        except ImportError:
            pass
        self.fed = 0
        self.last = time.monotonic()

    def pump(self, wait):
        got = super().pump(wait)
        if got:
            self.last = time.monotonic()
        if self.stream is not None and self.fed < len(self.out):
            self.stream.feed(self.out[self.fed:])
            self.fed = len(self.out)
        return got

    def text(self):
        """The output as text, the cursor moves of wine's console (which
        writes blanks as moves to the right) taken back to blanks and other
        control sequences left out."""
        t = re.sub(rb"\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or b"1"), self.out)
        t = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", b"", t)
        return t.decode("latin-1")

    def reading(self):
        """Whether the program waits in a read of its standard input."""
        if self.quiet:
            return time.monotonic() - self.last > 1.0
        try:
            with open("/proc/%d/syscall" % self.proc.pid) as f:
                call = f.read().split()
        except OSError:
            return self.raw()
        # read(0, ...) on x86-64 and on arm64
        return len(call) > 1 and call[0] in ("0", "63") and int(call[1], 16) == 0

    def wait_text(self, text):
        end = time.monotonic() + TIMEOUT * (4 if self.quiet else 1)
        while time.monotonic() < end:
            self.pump(0.02)
            t = self.text()
            at = t.find(text, self.seen)
            if at >= 0 and self.reading():
                self.seen = at + len(text)
                return True
            if self.proc.poll() is not None:
                self.pump(0)
                return False
        return False

    def left(self):
        """What was typed and not read: the terminal's input queue."""
        attrs = termios.tcgetattr(self.slave)
        attrs[3] &= ~termios.ICANON
        attrs[6][termios.VMIN] = 0
        attrs[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        data = b""
        while select.select([self.slave], [], [], 0.1)[0]:
            chunk = os.read(self.slave, 4096)
            if not chunk:
                break
            data += chunk
        return data


def tty_mode(program, opts, args):
    env = dict(os.environ)
    cols, quiet, shows, steps = 80, False, [], []
    k = 0
    while k < len(opts):
        o = opts[k]
        if o == "--env":
            name, value = opts[k + 1].split("=", 1)
            env[name] = value
            k += 1
        elif o == "--cols":
            cols = int(opts[k + 1])
            k += 1
        elif o == "--quiet":
            quiet = True
        elif o in ("--raw", "--screen", "--left"):
            shows.append(o)
        else:
            steps.append(o)
        k += 1
    t = Tty(program, args, env, cols, quiet)
    for step in steps:
        text, keys = step.split("=>", 1)
        if not t.wait_text(text):
            print("[no question after %r]" % text)
            break
        t.type(unescape(keys))
        # Where the program's reads cannot be seen, keys typed before it
        # asked are discarded as typed ahead: typed again when nothing
        # came of them (a key taken too often is typed ahead of the next
        # question, which discards it).
        for _ in range(3 if quiet else 0):
            had = len(t.out)
            end = time.monotonic() + 3.0
            while len(t.out) == had and t.proc.poll() is None and time.monotonic() < end:
                t.pump(0.05)
            if len(t.out) != had or t.proc.poll() is not None:
                break
            t.type(unescape(keys))
    how = t.finish()
    for show in shows:
        if show == "--raw":
            print("--- the bytes the terminal got")
            sys.stdout.write(cat_v(t.out.replace(b"\r\n", b"\n")))
            print("<<end>>")
        elif show == "--screen":
            if t.screen is None:
                print("[no pyte: no screen]")
                continue
            lines = [l.rstrip() for l in t.screen.display]
            while lines and not lines[-1]:
                lines.pop()
            print("--- the screen after the run")
            for l in lines:
                print("|" + l)
        elif show == "--left":
            print("--- typed and left unread: %r" % t.left())
    print(how)


def unescape(text):
    return codecs.decode(text, "unicode_escape").encode("latin-1")


def main(argv):
    mode, zorv = argv[1], argv[2]
    sep = argv.index("--")
    opts, args = argv[3:sep], argv[sep + 1:]
    if mode == "tty":
        tty_mode(zorv, opts, args)
        return
    if mode == "keys":
        t = Pty(zorv, args)
        for step in opts:
            text, keys = step.split("=>", 1)
            if not t.wait_prompt(text.encode("latin-1")):
                print("[no key prompt after %r]" % text)
                break
            t.type(unescape(keys))
        how = t.finish()
        sys.stdout.write(t.transcript())
        print(how)
        return
    # signal
    sig = getattr(signal, opts[0])
    ignored = "ignored" in opts[1:]
    keys = [unescape(o) for o in opts[1:] if o != "ignored"]
    t = Pty(zorv, args, (sig,) if ignored else ())
    if not t.wait_prompt():
        print("[no key prompt]")
        print(t.finish())
        return
    print("at the question: %s" % t.mode())
    os.kill(t.proc.pid, sig)
    end = time.monotonic() + 1.0
    while t.proc.poll() is None and time.monotonic() < end:
        t.pump(0.02)
    if t.proc.poll() is None:
        print("%s: still at the question" % opts[0])
        for k in keys:
            if t.wait_prompt():
                t.type(k)
                t.wait_output()
    print(t.finish())
    after = termios.tcgetattr(t.slave)
    print("terminal after it: %s, %s" % (t.mode(), "as before the run" if after == t.before else "CHANGED"))


if __name__ == "__main__":
    main(sys.argv)
