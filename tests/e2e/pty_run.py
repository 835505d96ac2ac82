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

Nothing here depends on timing beyond generous timeouts, except the pauses
that tell "typed at once" from "typed later".
"""
import codecs
import fcntl
import os
import resource
import select
import signal
import subprocess
import sys
import termios
import time

TIMEOUT = 5.0


class Pty:
    def __init__(self, zorv, args, ignored=()):
        self.master, self.slave = os.openpty()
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
                                     preexec_fn=child, close_fds=True)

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


def unescape(text):
    return codecs.decode(text, "unicode_escape").encode("latin-1")


def main(argv):
    mode, zorv = argv[1], argv[2]
    sep = argv.index("--")
    opts, args = argv[3:sep], argv[sep + 1:]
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
    print(t.finish())
    after = termios.tcgetattr(t.slave)
    print("terminal after it: %s, %s" % (t.mode(), "as before the run" if after == t.before else "CHANGED"))


if __name__ == "__main__":
    main(sys.argv)
