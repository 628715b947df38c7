"""Reads the X server directly through Xlib: a box of the screen's pixels in a few
milliseconds, the pointer's position, and a run of shots of a box while something happens."""
import ctypes
import ctypes.util
import threading
import time
from functools import lru_cache

from . import bench as benchmod
from .layout import box_on_screen, client_box

# Seconds between shots in watch(): shots come about as often as the animation's timers
# tick, yet the X server and the action's thread still get some time.
WATCH_INTERVAL = 0.002


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


@lru_cache(maxsize=1)
def _xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    ulong_p, int_p = ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)
    lib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ulong_p, ulong_p, int_p,
                                  int_p, int_p, int_p, ctypes.POINTER(ctypes.c_uint)]
    return lib


class FastGrab:
    """Grabs a screen box straight from the X server in a few milliseconds (ImageMagick's
    import takes ~100 ms, longer than a whole swing). Use as a context manager."""

    Z_PIXMAP = 2
    ALL_PLANES = 0xFFFFFFFF

    def __init__(self, bench):
        self.lib = _xlib()
        self.display = self.lib.XOpenDisplay(bench.display.encode())
        if not self.display:
            raise benchmod.BenchError(f"cannot open X display {bench.display}")
        self.root = self.lib.XDefaultRootWindow(self.display)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def grab(self, box):
        """The screen box (left, top, width, height) as an RGB image."""
        left, top, w, h = box
        img = self.lib.XGetImage(self.display, self.root, left, top, w, h, self.ALL_PLANES,
                                 self.Z_PIXMAP)
        if not img:
            raise benchmod.BenchError(f"XGetImage failed for {box}")
        try:
            x = img.contents
            if x.bits_per_pixel != 32:
                raise benchmod.BenchError(f"unexpected {x.bits_per_pixel} bits per pixel")
            raw = ctypes.string_at(x.data, x.bytes_per_line * h)
        finally:
            self.lib.XDestroyImage(img)
        stride = x.bytes_per_line
        if stride != w * 4:
            raw = b"".join(raw[r * stride:r * stride + w * 4] for r in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]  # BGRX
        return benchmod.Image(w, h, bytes(rgb))

    def pointer(self):
        """The pointer's position on the screen."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, wx, wy = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        self.lib.XQueryPointer(self.display, self.root, ctypes.byref(root),
                               ctypes.byref(child), ctypes.byref(x), ctypes.byref(y),
                               ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return x.value, y.value

    def client(self, window):
        return self.grab(client_box(window))


def watch(grab, window, box, seconds, action=None, interval=WATCH_INTERVAL):
    """Shots of a client box for `seconds`, each with its time, keeping only those that
    differ from the one before. `action` (e.g. a click) runs in a thread started after
    the first shot, so the shots see what follows it at once."""
    screen_box = box_on_screen(window, box)
    frames = [(0.0, grab.grab(screen_box))]
    worker = threading.Thread(target=action) if action else None
    start = time.monotonic()
    if worker:
        worker.start()
    while (now := time.monotonic()) - start < seconds:
        shot = grab.grab(screen_box)
        if shot.data != frames[-1][1].data:
            frames.append((now - start, shot))
        time.sleep(interval)  # leaves the X server and the action's thread some time
    if worker:
        worker.join()
    return frames
