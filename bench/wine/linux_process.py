"""CPU and memory of the Linux processes behind Wine programs, read from /proc."""
import os
from pathlib import Path

from harness.sound_capture import wakeups

_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User plus system time of all the process's threads."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    # After the command name: state is field 3, utime 14 and stime 15 (1-based).
    return (int(fields[11]) + int(fields[12])) / _TICKS


# Voluntary context switches of all the process's live threads: each is a wake-up after a
# wait (a thread that ended in between takes its count with it).
voluntary_switches = wakeups


def memory_bytes(pid):
    """Resident and private bytes. Private counts anonymous pages only, like Windows'
    private bytes: a library's pages count as "private" in smaps whenever no other process
    happens to map it, which would make the figure depend on what else runs."""
    values = {}
    for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == "kB":
            values[parts[0].rstrip(":")] = int(parts[1]) * 1024
    return {"resident": values["Rss"], "private": values["Anonymous"]}


def _environ_has(pid, entry):
    try:
        return entry in Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    except OSError:
        return False


def _cmdline(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return b""


def find(prefix, name):
    """The PIDs whose command line contains name and that run on this Wine prefix (other
    benches run the same programs on their own prefixes)."""
    entry = f"WINEPREFIX={prefix}".encode()
    return [int(p) for p in os.listdir("/proc") if p.isdigit()
            and name.encode() in _cmdline(p) and _environ_has(p, entry)]


def wineserver(prefix):
    found = find(prefix, "wineserver")
    return found[0] if found else None
