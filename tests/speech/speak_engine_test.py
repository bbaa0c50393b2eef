#!/usr/bin/env python3
"""vemba-cli speak through the real engine: Qt's speech dispatcher plugin, speech-dispatcher and
eSpeak NG, playing into a PulseAudio null sink. The test starts its own PulseAudio and its own
speech-dispatcher, each with a runtime folder of the test's, so it needs no sound card, no
desktop session and no display, and leaves nothing running.

Usage: speak_engine_test.py VEMBA_CLI
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

LIMIT = 10  # seconds each speak may take


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(path, process, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            return
        if process.poll() is not None:
            fail(f"{what} ended with status {process.returncode}")
        time.sleep(0.05)
    fail(f"{what} did not make {path} within {seconds} s")


def espeak_data_without_variants(scratch):
    """The system's eSpeak NG data seen through a folder of links that leaves out the voice
    variants. Every language is there; the dispatcher then lists about a hundred voices instead
    of more than ten thousand (one per language and variant), which a busy machine takes many
    seconds to send through its one-byte reads."""
    found = glob.glob("/usr/lib/*/espeak-ng-data") + glob.glob("/usr/share/espeak-ng-data")
    if not found:
        return None
    source = found[0]
    data = os.path.join(scratch, "espeak", "espeak-ng-data")
    os.makedirs(os.path.join(data, "voices", "!v"))
    for name in os.listdir(source):
        if name != "voices":
            os.symlink(os.path.join(source, name), os.path.join(data, name))
    for name in os.listdir(os.path.join(source, "voices")):
        if name != "!v":
            os.symlink(os.path.join(source, "voices", name), os.path.join(data, "voices", name))
    return os.path.dirname(data)


def main():
    if len(sys.argv) != 2:
        fail("usage: speak_engine_test.py VEMBA_CLI")
    cli = sys.argv[1]
    for program in ("pulseaudio", "speech-dispatcher"):
        if shutil.which(program) is None:
            fail(f"{program} is missing: the Makefile's package list installs it")

    scratch = tempfile.mkdtemp(prefix="vemba-speak-")
    runtime = os.path.join(scratch, "run")
    home = os.path.join(scratch, "home")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(home)
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "PULSE_RUNTIME_PATH": os.path.join(runtime, "pulse"),
        "PULSE_SERVER": "unix:" + os.path.join(runtime, "pulse", "native"),
        "LANG": "C.UTF-8",
    }
    data = espeak_data_without_variants(scratch)
    if data is not None:
        env["ESPEAK_DATA_PATH"] = data
    # A sanitizer build keeps its settings (the suppressions of the speech client's leaks).
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]

    processes = []
    try:
        pulse = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--load=module-null-sink",
             "--load=module-native-protocol-unix", "--exit-idle-time=-1",
             "--use-pid-file=no", "--disable-shm=yes"],
            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(scratch, "pulse.log"), "w"))
        processes.append(pulse)
        wait_for(os.path.join(runtime, "pulse", "native"), pulse, "PulseAudio")

        socket = os.path.join(runtime, "speech-dispatcher", "speechd.sock")
        os.makedirs(os.path.dirname(socket), mode=0o700)
        dispatcher = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--log-level", "3",
             "--log-dir", os.path.join(scratch, "speechd-log"),
             "--communication-method", "unix_socket", "--socket-path", socket],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(dispatcher)
        wait_for(socket, dispatcher, "speech-dispatcher")

        cases = [
            (["--language", "hu", "Jó napot kívánok"], 0, None),
            (["--language", "en", "Good morning"], 0, None),
            (["--language", "xx", "hello"], 1, "Nincs hang ehhez a nyelvhez: xx"),
        ]
        for arguments, status, message in cases:
            started = time.monotonic()
            try:
                result = subprocess.run([cli, "speak"] + arguments, env=env, capture_output=True,
                                        text=True, timeout=LIMIT)
            except subprocess.TimeoutExpired:
                fail(f"speak {' '.join(arguments)} took more than {LIMIT} s")
            took = time.monotonic() - started
            print(f"speak {' '.join(arguments)}: status {result.returncode} in {took:.2f} s "
                  f"{result.stderr.strip()}")
            if result.returncode != status:
                fail(f"speak {' '.join(arguments)} ended with {result.returncode}, not {status}: "
                     f"{result.stderr.strip()}")
            if message is not None and message not in result.stderr:
                fail(f"speak {' '.join(arguments)} said {result.stderr.strip()!r}, "
                     f"not {message!r}")
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
