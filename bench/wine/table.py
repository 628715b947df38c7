"""The one markdown table of every figure beside its reference and goal."""

MIB = 1024 * 1024


def _ms(v):
    return f"{v:.3f} ms" if v < 10 else f"{v:.1f} ms"


def _mib(v):
    return f"{v / MIB:.1f} MiB"


def _met(ok):
    return "yes" if ok else "**no**"


def _span(values):
    return f"{min(values):.0f}–{max(values):.0f} ms"


def _ratio(a, b):
    return f"{a / b:.2f}" if b else "—"


def rows(r):
    out = []
    if "idle" in r:
        t, f, floor = r["idle"]["tracked"], r["idle"]["fullRepaint"], r["idle"]["bareTimer"]
        secs = round(t["seconds"])
        for key, name in (("programPercent", f"1. Idle CPU over {secs} s, % of one core"),
                          ("wineserverPercent", "1. wineserver CPU over the same time")):
            goal = ("≤ 0.2 %", _met(t[key] <= 0.2)) if key == "programPercent" else ("—", "—")
            out.append((name, f"{t[key]:.3f} %", f"{f[key]:.3f} % (EXUI_FULL_REPAINT=1)",
                        _ratio(t[key], f[key]), *goal))
            out.append((f"{name}: Wine's floor", f"{t[key]:.3f} %",
                        f"{floor[key]:.3f} % (bare window, empty 5 ms timer)",
                        _ratio(t[key], floor[key]), "—", "—"))
    if "idle" in r and "knocked" in r["idle"]:
        i = r["idle"]
        for state, ours, ref, ref_name in (
                ("right after start", i["tracked"], i["bare"], "bare window at rest"),
                ("5 s after 3 knocks", i["knocked"], i["bareSound"],
                 "bare window after playing the sound")):
            woken = ours["wakeupsPerSecond"]
            out.append((f"1. At rest {state}: wake-ups per second (all threads)",
                        f"{woken:.1f}", f"{ref['wakeupsPerSecond']:.1f} ({ref_name})", "—",
                        "≤ 5", _met(woken <= 5)))
            cpu = ours["programPercent"] + ours["wineserverPercent"]
            ref_cpu = ref["programPercent"] + ref["wineserverPercent"]
            out.append((f"1. At rest {state}: CPU, program + wineserver",
                        f"{ours['programPercent']:.3f} + {ours['wineserverPercent']:.3f} %",
                        f"{ref['programPercent']:.3f} + {ref['wineserverPercent']:.3f} % "
                        f"({ref_name})", _ratio(cpu, ref_cpu), "≤ 0.2 %", _met(cpu <= 0.2)))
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
    if "sound" in r:
        out += _sound_rows(r["sound"])
    if "device" in r:
        for d in r["device"]["periods"]:
            # The goal holds for the period the device asks for; the other is shown for
            # why it is not asked for.
            asked = d["period"] == "default"
            dry_free = d["minDepthMs"] >= d["periodMs"] and d["dryTicks"] == 0
            out.append((f"7. Sound device at its {d['period']} period, {d['periodMs']:.0f} ms"
                        f"{' (asked for)' if asked else ''}, {d['costs']} file costs (fake "
                        f"WASAPI, {d['knocks']} knocks): lowest queue while the sound plays; "
                        "ticks short", f"{_ms(d['minDepthMs'])}; {d['dryTicks']}",
                        f"{_ms(d['periodMs'])} (the period)",
                        _ratio(d["minDepthMs"], d["periodMs"]),
                        "≥ 1 (never dry)" if asked else "— (not asked for)",
                        _met(dry_free) if asked else "—"))
        for d in r["device"]["periods"]:
            if d["period"] == "default" and "longestStepMs" in d:
                out.append((f"7. Sound device: the sound thread's longest step (a knock or a "
                            f"pump), {d['costs']} file costs (fake WASAPI's clock)",
                            f"{_ms(d['longestStepMs'])} ({d['longestStep'] or 'nothing costly'})",
                            "—", "—", "—", "—"))
        default = [d for d in r["device"]["periods"] if d["period"] == "default"][0]
        out.append(("7. Sound device on the fake WASAPI: knock to its first sample in the "
                    "buffer, median", f"{default['firstSampleUs']:.1f} µs", "—", "—", "—", "—"))
        c = r["device"]["costs"]
        for key, name in (("open", "opening a 5 s MP3"), ("seek", "a seek past 1 s"),
                          ("firstPiece", "the first 8,192-frame piece")):
            if c.get(key):
                out.append((f"7. The file's cost on the sound thread: {name}, median / worst "
                            f"of {c['runs']}", f"{_ms(c[key]['medianMs'])} / "
                            f"{_ms(c[key]['worstMs'])}", "—", "—", "—", "—"))
    if "seams" in r:
        out += _seams_rows(r["seams"])
    if "startup" in r:
        s = r["startup"]
        runs = len(s["sandalbyRuns"])
        ours = f"{_ms(s['sandalbyMs'])} ({_span(s['sandalbyRuns'])})"
        if "fairMs" in s:
            ratio = s["sandalbyMs"] / s["fairMs"]
            out.append((f"4. Start-up to first frame, median of {runs}", ours,
                        f"{_ms(s['fairMs'])} (bare_window.exe drawing \"今日功德：\"; "
                        f"{_span(s['fairRuns'])})", f"{ratio:.2f}", "≤ 1.05", _met(ratio <= 1.05)))
        ratio = s["sandalbyMs"] / s["bareMs"]
        out.append((f"4. Start-up to first frame, median of {runs}: against the empty window",
                    ours, f"{_ms(s['bareMs'])} (bare_window.exe, empty; {_span(s['bareRuns'])})",
                    f"{ratio:.2f}", "—", "—"))
    if "startup" in r and "steps" in r["startup"]:
        st = r["startup"]["steps"]
        names = {"beforeMain": "Wine starts the process, up to main",
                 "engineLoad": "loading the engine",
                 "screen": "the screen's size (the first question starts Wine's display "
                           "driver)",
                 "prepare": "starting the work ahead (pictures, font) on the engine's work-ahead thread",
                 "window": "the host window and its hidden owner (the work ahead runs "
                           "meanwhile)",
                 "controls": "the controls, collecting the pictures and the font",
                 "firstFrame": "the first frame, with the first text in the CJK font"}
        names = {k: v for k, v in names.items() if k in st}
        total = sum(st[k] for k in names)
        for key, name in names.items():
            out.append((f"4. Start-up step: {name}", _ms(st[key]),
                        f"{100 * st[key] / total:.0f} % of {_ms(total)} (median of 5)", "—", "—",
                        "—"))
        for key, which, how in (("fair", "the fair reference", "steps"),
                                ("owned", "the fair reference with the program's window "
                                          "(a hidden owner, the icons)", "owned-steps")):
            if key in st:
                ref = st[key]
                out.append((f"4. Start-up steps of {which}: before main / the screen's "
                            "size / the window / the first frame",
                            " / ".join(_ms(ref[k]) for k in ref),
                            f"{_ms(sum(ref.values()))} in all (bare_window.exe {how}, "
                            "median of 5)", "—", "—", "—"))
        out.append(("4. Start-up parts alone: fish / stick picture, first text",
                    f"{_ms(st['fishPicture'])} / {_ms(st['stickPicture'])}, "
                    f"{_ms(st['firstText'])}", "each in a fresh process", "—", "—", "—"))
    if "memory" in r:
        out += _memory_rows(r["memory"])
    if "engine" in r:
        e = r["engine"]
        frame, pixman = e["BM_FullFrame"], e["BM_PixmanStickOnly"]
        out.append(("6. Engine: whole frame vs pixman's stick alone", f"{frame:,.0f} ns",
                    f"{pixman:,.0f} ns (pixman)", _ratio(frame, pixman),
                    "≤ 1 and < 0.3 ms", _met(frame <= pixman and frame < 3e5)))
        if "BM_FullFrameAtScale2" in e:
            frame, pixman = e["BM_FullFrameAtScale2"], e["BM_PixmanStickOnlyAtScale2"]
            out.append(("6. Engine at scale 2 (704 × 528): whole frame vs pixman's stick alone",
                        f"{frame:,.0f} ns", f"{pixman:,.0f} ns (pixman)", _ratio(frame, pixman),
                        "< 1", _met(frame < pixman)))
    return out


def _mib2(v):
    return f"{v / MIB:.2f} MiB"


def _memory_rows(m):
    out = []
    # The goal: at rest after one knock, the program keeps no more than the bare program
    # doing the same platform work keeps, plus half a MiB (private) or one (resident).
    goals = {"private": 0.5 * MIB, "resident": 1.0 * MIB}
    for dpi, d in m["byDpi"].items():
        ours, ref, bare = d["ours"], d["bareProgram"], d["bare"]
        for key, name in (("private", "Private"), ("resident", "Resident")):
            for when, label in (("started", "after start"),
                                ("first", "at rest 3 s after one knock"),
                                ("knocked", f"after {m['knocks']:,} knocks")):
                diff = ours[when][key] - ref[when][key]
                goal = f"≤ +{goals[key] / MIB:.1f} MiB" if when == "first" else "—"
                met = _met(diff <= goals[key]) if when == "first" else "—"
                spread = max(ours[when][key + "Spread"], ref[when][key + "Spread"])
                out.append((f"5. {name} memory {label}, {dpi} dpi (median of {d['rounds']})",
                            _mib2(ours[when][key]),
                            f"{_mib2(ref[when][key])} (bare program; spread ≤ "
                            f"{spread / MIB:.2f} MiB)", f"{diff / MIB:+.2f} MiB", goal, met))
            out.append((f"5. {name} memory after start, {dpi} dpi: the bare program against "
                        "the floor of an empty window", _mib2(ref["started"][key]),
                        f"{_mib2(bare[key])} (bare window after start)", f"{(ref['started'][key] - bare[key]) / MIB:+.2f} MiB", "—", "—"))
    if "reference" in m:
        # The reference player (the program's own decoder and device on a plain window):
        # what the sound stack alone adds to a window, at 96 dpi.
        rp = m["reference"]
        for key, name in (("private", "Private"), ("resident", "Resident")):
            out.append((f"5. {name} memory of the reference player after start / after its "
                        "first knock, 96 dpi", f"{_mib2(rp['started'][key])} / "
                        f"{_mib2(rp['played'][key])}", "—", "—", "—", "—"))
    if m.get("hour"):
        h, knock = m["hour"], m["byDpi"]["96"]["ours"]
        for when, label, against in (("started", "after start", "started"),
                                     ("knocked", f"after {h['knocks']} knocks", "first")):
            diff = h[when]["resident"] - knock[against]["resident"]
            out.append((f"5. Resident memory {label}: a one-hour MP3 as the sound",
                        _mib(h[when]["resident"]), f"{_mib(knock[against]['resident'])} "
                        "(the knock sound)", f"{diff / MIB:+.1f} MiB", "≤ +8 MiB",
                        _met(diff <= 8 * MIB)))
    total = m["exeBytes"] + m["engineBytes"]
    out.append(("5. Size of Sandalby.exe + ExuiKrnln.dll", f"{total / 1024:.0f} KiB",
                f"{m['exeBytes'] / 1024:.0f} + {m['engineBytes'] / 1024:.0f} KiB", "—",
                "≤ 1 MiB", _met(total <= MIB)))
    return out


def _opt_ms(v):
    return _ms(v) if v is not None else "not heard"


def _sound_rows(s):
    out = []
    ours, ref = s["sandalby"], s["reference"]
    runs, later = s["rounds"], s["later"]
    for key, name, goal in (("firstMs", f"7. Click-to-sound, first knock 1 s after start, median of {runs}", 1.3),
                            ("laterMs", f"7. Click-to-sound, later knocks 0.6 s apart, median of {runs} × {later}", 1.1)):
        a, b = ours[key], ref[key]
        ok = a is not None and b is not None and a <= goal * b
        out.append((name, _opt_ms(a), f"{_opt_ms(b)} (reference player)",
                    _ratio(a, b) if a is not None and b else "—", f"≤ {goal}", _met(ok)))
    # Against the reference with its device kept open, the speed a knock can have at best.
    kept = s.get("referenceKeptOpen")
    for key, label, goal in (("firstMs", "first knock", 1.1), ("laterMs", "later knocks", 1.05)):
        a, b = ours[key], kept[key] if kept else None
        ok = a is not None and b is not None and a <= goal * b
        out.append((f"7. Click-to-sound, {label}: against the reference with waveOut kept open",
                    _opt_ms(a), f"{_opt_ms(b)} (reference, kept open)",
                    _ratio(a, b) if a is not None and b else "—", f"≤ {goal}", _met(ok)))
    hour = s.get("sandalbyHour")
    if hour:
        for key, label in (("firstMs", "first knock"), ("laterMs", "later knocks")):
            a, b = hour[key], ours[key]
            ok = a is not None and b is not None and a <= 1.1 * b
            out.append((f"7. Click-to-sound, {label}: a one-hour MP3 as the sound",
                        _opt_ms(a) + (f" ({hour['missed']} not heard)" if hour["missed"] else ""),
                        f"{_opt_ms(b)} (the program, the knock sound)",
                        _ratio(a, b) if a is not None and b else "—", "≤ 1.1", _met(ok)))
    out.append(("7. Click-to-sound, later knocks p90; not heard",
                f"{_opt_ms(ours['laterP90Ms'])}; {ours['missed']}",
                f"{_opt_ms(ref['laterP90Ms'])}; {ref['missed']} (reference player)", "—", "—", "—"))
    for name, label in (("commandString", "the command-string path the program had before"),
                        ("referenceKeptOpen", "reference, waveOut kept open after the sound"),
                        ("wasapi", "reference on WASAPI, released after the sound"),
                        ("wasapiKeptOpen", "reference on WASAPI, stopped (kept) after the sound")):
        o = s[name]
        out.append((f"7. Click-to-sound, first / later: {label}",
                    f"{_opt_ms(o['firstMs'])} / {_opt_ms(o['laterMs'])}"
                    + (f" ({o['missed']} not heard)" if o["missed"] else ""),
                    f"{_opt_ms(ref['firstMs'])} / {_opt_ms(ref['laterMs'])} (reference player)",
                    "—", "—", "—"))
    for name, label in (("sandalby", "the program"),
                        ("sandalbyHour", "the program, a one-hour MP3 as the sound"),
                        ("sandalbyUnknocked", "the program, never knocked (its timers alone)"),
                        ("reference", "the reference player"),
                        ("referenceKeptOpen", "the reference, waveOut kept open"),
                        ("wasapi", "the reference on WASAPI, released"),
                        ("wasapiKeptOpen", "the reference on WASAPI, stopped"),
                        ("commandString", "the command-string path")):
        if name not in s:
            continue
        rest = s[name]["rest"]
        wake = rest["wakeupsPerS"] + rest["serverWakeupsPerS"]
        cpu = rest["cpuPercent"] + rest["serverCpuPercent"]
        goal = name == "sandalby"
        out.append((f"7. At rest 5 s after the last sound, process + wineserver: {label}",
                    f"{wake:.0f} wake-ups/s, {cpu:.2f} % "
                    f"({rest['wakeupsPerS']:.0f} + {rest['serverWakeupsPerS']:.0f}; "
                    f"{rest['cpuPercent']:.2f} + {rest['serverCpuPercent']:.2f} %)",
                    "—", "—", "≤ 5 /s, ≤ 0.2 %" if goal else "—",
                    _met(wake <= 5 and cpu <= 0.2) if goal else "—"))
        if name in ("sandalby", "sandalbyHour"):
            out.append((f"7. Wake-ups per second of the process alone 5 s after the last sound: "
                        f"{label}", f"{rest['wakeupsPerS']:.1f}", "—", "—", "0",
                        _met(rest["wakeupsPerS"] < 0.5)))
    for key, label in (("decodeKnock", "the knock file, best of 20"),
                       ("decodeTenMinutes", "a 10-minute 128 kbit/s MP3, best of 3")):
        d = s.get(key)
        if d:
            out.append((f"7. Decode time: {label}", _ms(d["bestMs"]),
                        f"{d['frames'] / 44100:.2f} s of sound", "—", "—", "—"))
    return out


def _seams_rows(s):
    out = []
    d = s["dropouts"]
    for which, label in (("first", "first knock after start"), ("later", "a later knock")):
        f = d[which]
        out.append((f"7. Dropouts per minute of playing, {label} (sweeps of 1.5, 2 and 10 s, "
                    "WAV and MP3)", f"{f['dropoutsPerMinute']:.1f}",
                    f"{f['plays']} plays, {f['minutes'] * 60:.0f} s; min window correlation "
                    f"{f['minCorrelation']:.3f}", "—", "0", _met(f["dropoutsPerMinute"] == 0)))
    c = s["cuts"]
    a, b = c["sandalby"], c["referenceKeptOpen"]
    ok = a["medianMs"] is not None and b["medianMs"] is not None and a["medianMs"] <= 1.1 * b["medianMs"]
    out.append((f"7. Cut-to-sound, a knock 0.3–1.6 s into a playing 2 s sound, median of "
                f"{a['cuts']}", _opt_ms(a["medianMs"]) + (f" ({a['missed']} not heard)" if a["missed"] else ""),
                f"{_opt_ms(b['medianMs'])} (reference, waveOut kept open, waveOutReset)"
                + (f" ({b['missed']} not heard)" if b["missed"] else ""),
                _ratio(a["medianMs"], b["medianMs"]) if ok or (a["medianMs"] and b["medianMs"]) else "—",
                "≤ 1.1", _met(ok)))
    out.append(("7. Cut-to-sound p90", _opt_ms(a["p90Ms"]), f"{_opt_ms(b['p90Ms'])} (reference)",
                "—", "—", "—"))
    out.append(("7. The recorder's pipe, bytes (each stream's, once shrunk)",
                ", ".join(map(str, s["pipes"])) or "never shrunk", "—", "—", "4096", "—"))
    return out


def markdown(machine, results):
    lines = [f"Machine: {machine['cpu']}, {machine['cores']} cores, {machine['wine']}, "
             f"Linux {machine['kernel']}", "",
             "| figure | ours | reference | ratio | goal | met |",
             "|---|---|---|---|---|---|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows(results)]
    return "\n".join(lines)
