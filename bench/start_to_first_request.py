#!/usr/bin/python3
"""Time from starting quenlo to its operation's first request.

Makes a fresh demo installation whose endpoint files point at a small TLS
listener on 127.0.0.1 (the demo authority's server identity, client
certificate required, as the demo services ask). For each operation the
program is started as the ERP starts it; the listener notes when the TCP
connection is accepted and when the first bytes of the HTTP request arrive
after the handshake, then drops the connection and the run is ended.

  start_to_first_request.py QUENLO DEMO_ERP [RUNS]

Prints one line per operation: the first (cold) run and the median of the
rest, exec to connect and exec to request. Target: request <= 150 ms.
"""
import os
import shutil
import signal
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TARGET_MS = 150
# Operations whose first step is a request to a service of the tree.
OPERATIONS = [
    ("5 7891000000021 0", "GTIN consult"),
    ("4 1 1", "GNRE send"),
    ("1 41 1", "CT-e endorsement"),
]


class Listener:
    def __init__(self, pki):
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(os.path.join(pki, "server.pem"), os.path.join(pki, "server-key.pem"))
        self.context.load_verify_locations(os.path.join(pki, "ca.pem"))
        self.context.verify_mode = ssl.CERT_REQUIRED
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.port = self.socket.getsockname()[1]
        self.lock = threading.Lock()
        self.arrivals = []  # (connect ns, request ns or None)
        self.event = threading.Event()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.socket.accept()
            connected = time.monotonic_ns()
            requested = None
            try:
                connection.settimeout(5)
                tls = self.context.wrap_socket(connection, server_side=True)
                if tls.recv(1):
                    requested = time.monotonic_ns()
                tls.close()
            except (OSError, ssl.SSLError):
                connection.close()
            with self.lock:
                self.arrivals.append((connected, requested))
            self.event.set()

    def reset(self):
        with self.lock:
            self.arrivals.clear()
        self.event.clear()

    def first(self, timeout):
        self.event.wait(timeout)
        with self.lock:
            return self.arrivals[0] if self.arrivals else None


def make_tree(demo_erp, folder, base):
    out = subprocess.run([demo_erp, "tree", folder, "--https-base", base, "--http-base", base.replace("https", "http")],
                         check=True, capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    env = dict(os.environ, QUENLO_UI="record", QT_QPA_PLATFORM="offscreen")
    env.update({k: v for k, v in values.items() if k.startswith("QUENLO_")})
    env["QUENLO_UI_PREVIEW_DIR"] = os.path.join(folder, "preview")
    return values["company"], env


def one_run(quenlo, company, args, env, cwd, listener):
    listener.reset()
    started = time.monotonic_ns()
    process = subprocess.Popen([quenlo, company, "DEMO", *args.split()], cwd=cwd, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    arrival = listener.first(30)
    process.send_signal(signal.SIGKILL)
    process.wait()
    if arrival is None or arrival[1] is None:
        return None
    return (arrival[0] - started) / 1e6, (arrival[1] - started) / 1e6


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    quenlo, demo_erp = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 11
    folder = tempfile.mkdtemp(prefix="quenlo-start-bench.")
    try:
        subprocess.run([demo_erp, "pki", folder], check=True, stdout=subprocess.DEVNULL)
        listener = Listener(os.path.join(folder, "pki"))
        company, env = make_tree(demo_erp, folder, "https://127.0.0.1:%d" % listener.port)
        os.makedirs(env["QUENLO_UI_PREVIEW_DIR"], exist_ok=True)
        cwd = os.path.dirname(company)
        worst = 0.0
        print("%-18s %-18s %12s %12s %12s" % ("operation", "", "cold request", "connect p50", "request p50"))
        for args, name in OPERATIONS:
            times = [one_run(quenlo, company, args, env, cwd, listener) for _ in range(runs)]
            if any(t is None for t in times):
                print("%-18s %-18s no request arrived" % (args, name))
                worst = float("inf")
                continue
            cold, warm = times[0], times[1:]
            connect = statistics.median(t[0] for t in warm)
            request = statistics.median(t[1] for t in warm)
            worst = max(worst, request)
            print("%-18s %-18s %9.1f ms %9.1f ms %9.1f ms" % (args, name, cold[1], connect, request))
        print("slowest median exec -> first request: %.1f ms (target <= %d ms): %s"
              % (worst, TARGET_MS, "met" if worst <= TARGET_MS else "MISSED"))
        return 0 if worst <= TARGET_MS else 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
