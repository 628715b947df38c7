"""The reading end of a sound device that stops returning: ALSA's file device pipes the
samples into this process, which never reads them. Once the pipe (shrunk to one page, when
it still holds less than that as the reader starts) is full, every write of the player
blocks, as with a driver whose hardware has stalled.

Usage: hanging_reader.py MARKER. Writes MARKER once the pipe is full (the player is stuck
from then on: a write that does not fit whole waits, so "full" is more than half the pipe,
unchanged over a look); ends when the player closes its end (a device opened only to be looked at)
or the player's process is gone."""
import fcntl
import os
import select
import struct
import sys
import termios

F_SETPIPE_SZ, F_GETPIPE_SZ = 1031, 1032
POLL_MS = 100


def pending_bytes():
    return struct.unpack("i", fcntl.ioctl(0, termios.FIONREAD, b"\0" * 4))[0]


def main():
    marker = sys.argv[1]
    try:
        fcntl.fcntl(0, F_SETPIPE_SZ, 4096)
    except OSError:
        pass
    capacity = fcntl.fcntl(0, F_GETPIPE_SZ)
    player = os.getppid()
    hang_up = select.poll()
    hang_up.register(0, 0)  # only POLLHUP and POLLERR: data waiting does not wake it
    noted, last = False, 0
    while os.getppid() == player:
        if hang_up.poll(POLL_MS):
            return
        pending = pending_bytes()
        if not noted and pending > capacity // 2 and pending == last:
            with open(marker, "w") as f:
                f.write(f"{pending} of {capacity}\n")
            noted = True
        last = pending


if __name__ == "__main__":
    main()
