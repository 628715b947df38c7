"""The native engine frame benchmark's figures, from its JSON output."""
import json
import subprocess
import tempfile
from pathlib import Path


def run(binary):
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "engine.json"
        subprocess.run([str(binary), f"--benchmark_out={out}", "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return read(out)


def read(path):
    """Nanoseconds of one iteration of each benchmark, by name."""
    data = json.loads(Path(path).read_text())
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    return {b["name"]: b["real_time"] * scale[b["time_unit"]] for b in data["benchmarks"]
            if b.get("run_type", "iteration") == "iteration"}
