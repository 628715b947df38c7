"""The one markdown table of every figure beside its reference and goal."""

MIB = 1024 * 1024


def _ms(v):
    return f"{v:.3f} ms" if v < 10 else f"{v:.1f} ms"


def _mib(v):
    return f"{v / MIB:.1f} MiB"


def _met(ok):
    return "yes" if ok else "**no**"


def _ratio(a, b):
    return f"{a / b:.2f}" if b else "—"


def rows(r):
    out = []
    if "idle" in r:
        t, f = r["idle"]["tracked"], r["idle"]["fullRepaint"]
        secs = round(t["seconds"])
        out.append((f"1. Idle CPU over {secs} s, % of one core", f"{t['programPercent']:.3f} %",
                    f"{f['programPercent']:.3f} % (EXUI_FULL_REPAINT=1)",
                    _ratio(t["programPercent"], f["programPercent"]), "≤ 0.2 %",
                    _met(t["programPercent"] <= 0.2)))
        out.append(("1. wineserver CPU over the same window", f"{t['wineserverPercent']:.3f} %",
                    f"{f['wineserverPercent']:.3f} % (EXUI_FULL_REPAINT=1)",
                    _ratio(t["wineserverPercent"], f["wineserverPercent"]), "—", "—"))
    if "knock" in r:
        k, reopen, reuse = r["knock"]["knock"], r["knock"]["soundCloseOpenPlay"], r["knock"]["soundReused"]
        out.append(("2. Knock, median after the first (200 knocks)", _ms(k["median"]), "—", "—",
                    "≤ 1 ms", _met(k["median"] <= 1)))
        out.append(("2. Knock, p99 / the first", f"{_ms(k['p99'])} / {_ms(k['first'])}", "—",
                    "—", "—", "—"))
        out.append(("2. Sound, reused device, median", _ms(reuse["median"]),
                    f"{_ms(reopen['median'])} (close/open/play)",
                    _ratio(reuse["median"], reopen["median"]), "< 1 (reuse faster)",
                    _met(reuse["median"] < reopen["median"])))
        out.append(("2. Sound, reused device, p99", _ms(reuse["p99"]),
                    f"{_ms(reopen['p99'])} (close/open/play)",
                    _ratio(reuse["p99"], reopen["p99"]), "—", "—"))
    if "latency" in r:
        lat = r["latency"]
        missed = f", {lat['missed']} missed" if lat["missed"] else ""
        out.append((f"3. Click-to-screen, median of {lat['clicks']} clicks",
                    f"{_ms(lat['medianMs'])} (p90 {_ms(lat['p90Ms'])}, "
                    f"{lat['minMs']:.1f}–{lat['maxMs']:.1f}{missed})",
                    f"{_ms(lat['getImageMs'])} (one XGetImage of the counter)", "—", "—", "—"))
    if "startup" in r:
        s = r["startup"]
        ratio = s["sandalbyMs"] / s["bareMs"]
        out.append((f"4. Start-up to first frame, median of {len(s['sandalbyRuns'])}",
                    _ms(s["sandalbyMs"]), f"{_ms(s['bareMs'])} (bare_window.exe)",
                    f"{ratio:.2f}", "≤ 1.2", _met(ratio <= 1.2)))
    if "memory" in r:
        m = r["memory"]
        bare = m["bare"]
        for key, name in (("resident", "Resident"), ("private", "Private")):
            for when, label in (("started", "after start"), ("first", "after the first knock"),
                                ("knocked", f"after {m['knocks']:,} knocks")):
                diff = m[when][key] - bare[key]
                out.append((f"5. {name} memory {label}", _mib(m[when][key]),
                            f"{_mib(bare[key])} (bare window after start)",
                            f"{diff / MIB:+.1f} MiB", "≤ +3 MiB", _met(diff <= 3 * MIB)))
        total = m["exeBytes"] + m["engineBytes"]
        out.append(("5. Size of Sandalby.exe + ExuiKrnln.dll", f"{total / 1024:.0f} KiB",
                    f"{m['exeBytes'] / 1024:.0f} + {m['engineBytes'] / 1024:.0f} KiB", "—",
                    "≤ 1 MiB", _met(total <= MIB)))
    if "engine" in r:
        e = r["engine"]
        frame, pixman = e["BM_FullFrame"], e["BM_PixmanStickOnly"]
        out.append(("6. Engine: whole frame vs pixman's stick alone", f"{frame:,.0f} ns",
                    f"{pixman:,.0f} ns (pixman)", _ratio(frame, pixman),
                    "≤ 1 and < 0.3 ms", _met(frame <= pixman and frame < 3e5)))
    return out


def markdown(machine, results):
    lines = [f"Machine: {machine['cpu']}, {machine['cores']} cores, {machine['wine']}, "
             f"Linux {machine['kernel']}", "",
             "| figure | ours | reference | ratio | goal | met |",
             "|---|---|---|---|---|---|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows(results)]
    return "\n".join(lines)
