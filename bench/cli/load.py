# The runs of bench/cli/load.sh, one part a call: load, label or print (see there).
# Every command is a whole process; wall clock, CPU (user + system, its
# children's included) and peak resident memory come from wait4, minor page
# faults too. BEFORE, when set, names another guias-print (an older build) run
# beside this one in the label part.
import os, re, statistics, subprocess, sys, time

def timed(argv, want, cwd=None, out=None):
    """Runs Argv; wall s, CPU s, peak MB, minor faults."""
    start = time.monotonic()
    p = subprocess.Popen(argv, stdout=subprocess.PIPE if out is not None else subprocess.DEVNULL,
                         stderr=subprocess.PIPE, cwd=cwd)
    stdout = p.stdout.read() if out is not None else b""   # a line or two: the pipes never fill
    stderr = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != want:
        raise SystemExit(f"load.sh: {argv[0]} ended with {code}, not {want}: {stderr.decode(errors='replace').strip()}")
    if out is not None:
        out.append(stdout.decode(errors="replace"))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, usage.ru_minflt

def loadavg():
    return " ".join(open("/proc/loadavg").read().split()[:3])

env = os.environ
runs = int(env["RUNS"])
work = env["WORK"]
med = lambda xs, k: statistics.median(x[k] for x in xs)

def load_part():
    ours = [env["PRINT"], "NOSUCHCODE", "--pdf", work + "/none.pdf"]
    shell = ["sqlite3", env["DB"], env["STATEMENT"]]
    print(f"== load of 1,000,000 items, {runs} pairs (load average before: {loadavg()})")
    pairs = []
    timed(ours, 2); timed(shell, 0)   # warm the page cache for both
    for i in range(runs):
        g = timed(ours, 2)
        s = timed(shell, 0)
        pairs.append((g, s))
        print(f"  run {i + 1}: guias-print {g[0]:.3f} s wall, {g[1]:.3f} s CPU, {g[2]:.0f} MB | "
              f"shell {s[0]:.3f} s wall, {s[1]:.3f} s CPU, {s[2]:.0f} MB | ratio wall {g[0] / s[0]:.2f}, CPU {g[1] / s[1]:.2f}")
    wall = [g[0] / s[0] for g, s in pairs]
    cpu = [g[1] / s[1] for g, s in pairs]
    rss = max(g[2] for g, _ in pairs)
    print(f"  median ratio wall {statistics.median(wall):.2f} (best {min(wall):.2f}), CPU {statistics.median(cpu):.2f} "
          f"(best {min(cpu):.2f}); goal <= 1.30: {'met' if statistics.median(wall) <= 1.3 else 'NOT MET'} (wall, median)")
    print(f"  peak resident memory {rss:.0f} MB; goal <= 150 MB: {'met' if rss <= 150 else 'NOT MET'}")
    print(f"== load average after: {loadavg()}")

def label_part():
    values = ["A1", "--values", "ItemCode=A1;ItemName=Tornillo M6;CodeBars=8400000000001"]
    commands = [("--values label", [env["PRINT"], *values, "--png", work + "/label"]),
                ("--version", [env["PRINT"], "--version"])]
    if env.get("BEFORE"):
        commands += [("before: --values label", [env["BEFORE"], *values, "--png", work + "/before"]),
                     ("before: --version", [env["BEFORE"], "--version"])]
    if subprocess.run(["sh", "-c", "command -v zint"], stdout=subprocess.DEVNULL).returncode == 0:
        commands.append(("zint, one symbol", ["zint", "-b", "8", "-d", "8400000000001", "-o", work + "/zint.png"]))
    else:
        print("  (zint is not installed: its peer line is left out)")
    count = runs * 4
    print(f"== one label with --values to a 1-bit PNG, --version and the peer, {count} runs each in turn "
          f"(load average: {loadavg()})")
    for _, argv in commands:
        timed(argv, 0)
    times = {name: [] for name, _ in commands}
    for i in range(count):
        for name, argv in commands:
            times[name].append(timed(argv, 0))
    for name, _ in commands:
        xs = times[name]
        print(f"  {name:<24} median {med(xs, 0) * 1000:6.1f} ms wall, {med(xs, 1) * 1000:6.1f} ms CPU "
              f"(best {min(x[1] for x in xs) * 1000:5.1f}), {med(xs, 3):5.0f} page faults, {max(x[2] for x in xs):4.0f} MB")
    label = times["--values label"]
    print(f"  goal <= 25 ms: {'met' if med(label, 0) <= 0.025 else 'NOT MET'} (wall, median); "
          f"CPU {'met' if med(label, 1) <= 0.025 else 'NOT MET'}")
    print(f"== load average after: {loadavg()}")

def print_part():
    code = "A500000"
    peer_dir = work + "/peer"
    os.makedirs(peer_dir, exist_ok=True)
    ours = [env["PRINT"], code, "--printer", "Etiquetas"]
    select = "SELECT ItemCode, ItemName, CodeBars FROM OITM"
    csv = f"sqlite3 -csv -header {env['DB']}"
    lp = "lp -d Etiquetas peer.pdf"
    glabels = f"glabels-3-batch -o peer.pdf {env['TEMPLATE']} >/dev/null 2>&1"
    # The peer looks the item up by its key, as its user would; and reading the
    # whole list, as guias-print reads it, picking the row from it.
    peer_key = ["bash", "-c", f"{csv} \"{select} WHERE ItemCode = '{code}'\" > items.csv && {glabels} && {lp}"]
    peer_list = ["bash", "-c", f"{csv} \"{env['STATEMENT']}\" | awk -F, 'NR == 1 || $1 == \"{code}\"' > items.csv "
                               f"&& {glabels} && {lp}"]
    commands = [("guias-print", ours, None, r"^Etiquetas: job \d+, 1 page\n$"),
                ("peer, key lookup", peer_key, peer_dir, r"^request id is Etiquetas-\d+ \(1 file\(s\)\)\n$"),
                ("peer, whole list", peer_list, peer_dir, r"^request id is Etiquetas-\d+ \(1 file\(s\)\)\n$")]
    print(f"== one label printed over 1,000,000 items, {runs} runs each in turn, to the bench's own queue "
          f"(load average: {loadavg()})")
    times = {name: [] for name, *_ in commands}
    for i in range(runs + 1):
        for name, argv, cwd, said in commands:
            out = []
            t = timed(argv, 0, cwd, out)
            if not re.match(said, out[0]):
                raise SystemExit(f"load.sh: {name} said {out[0]!r}")
            if i > 0:   # the first round warms the page cache
                times[name].append(t)
    items = open(peer_dir + "/items.csv").read().splitlines()
    if len(items) != 2 or not items[1].startswith(code + ","):
        raise SystemExit(f"load.sh: the peer's CSV holds {items!r}")
    for name, *_ in commands:
        xs = times[name]
        print(f"  {name:<18} median {med(xs, 0):6.3f} s wall, {med(xs, 1):6.3f} s CPU, {max(x[2] for x in xs):4.0f} MB")
    for peer in ("peer, key lookup", "peer, whole list"):
        wall = statistics.median(o[0] / p[0] for o, p in zip(times["guias-print"], times[peer]))
        cpu = statistics.median(o[1] / p[1] for o, p in zip(times["guias-print"], times[peer]))
        print(f"  guias-print ÷ {peer}: wall {wall:.2f}, CPU {cpu:.2f} (medians of the pairs); goal <= 1.0: "
              f"{'met' if wall <= 1.0 else 'NOT MET'} (wall)")
    print(f"== load average after: {loadavg()}")

{"load": load_part, "label": label_part, "print": print_part}[sys.argv[1]]()
