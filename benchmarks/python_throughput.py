"""The Python module's throughput, as ratios measured in one run (run by hand; no pass or fail):

1. farsound.render of a 60 s stereo file (read, render, write with soundfile) against farsound-render on the same file
   with the same settings through the VST3 plug-in; the goal is at most 1.1 times the renderer's time.
2. farsound.batch on a local Dask cluster of two single-threaded worker processes against one, over a folder; the goal
   is at least 1.7 times faster. Needs two free cores: run it on a quiet machine (the load is printed).

    PYTHONPATH=build/python /usr/bin/python3 benchmarks/python_throughput.py [--build build]
"""

import argparse
import logging
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np
import soundfile

RATE = 48000
SETTINGS = dict(distance="1km", temperature="5C", humidity="40")
AIR = {key: value for key, value in SETTINGS.items() if key != "distance"}  # a ladder's distances are its own
OPTIONS = ["--distance", "1km", "--temperature", "5C", "--humidity", "40"]


def noise_and_tone(seconds, seed):
    rng = np.random.default_rng(seed)
    frames = int(seconds * RATE)
    t = np.arange(frames) / RATE
    return (0.25 * rng.standard_normal((frames, 2)) + 0.3 * np.sin(2 * np.pi * 440.0 * t)[:, None]).astype(np.float32)


def best_in_turn(runs, works):
    """The shortest timing of each work, the works taken in turn run after run so that all see the same other work on
    the machine: the timings least disturbed by it."""
    times = [[] for _ in works]
    for _ in range(runs):
        for work, taken in zip(works, times):
            start = time.perf_counter()
            work()
            taken.append(time.perf_counter() - start)
    return [min(taken) for taken in times]


def render_against_renderer(folder, tool, bundle, runs):
    import farsound

    source = folder / "sixty.wav"
    soundfile.write(source, noise_and_tone(60, 1), RATE, subtype="FLOAT")

    def through_module():
        audio, rate = soundfile.read(source, dtype="float32")
        soundfile.write(folder / "module.wav", farsound.render(audio, rate, **SETTINGS), rate, subtype="FLOAT")

    def through_renderer():
        subprocess.run([str(tool), str(source), str(folder / "renderer.wav"), "--plugin", str(bundle), "--quiet",
                        *OPTIONS], check=True)

    def render_only():
        farsound.render(audio, RATE, **SETTINGS)

    audio, _ = soundfile.read(source, dtype="float32")
    renderer, module, alone = best_in_turn(runs, [through_renderer, through_module, render_only])
    print(f"60 s stereo, {', '.join(f'{k}={v}' for k, v in SETTINGS.items())} (best of {runs}, taken in turn):")
    print(f"  farsound-render file to file      {renderer:7.3f} s")
    print(f"  farsound.render file to file      {module:7.3f} s   ratio {module / renderer:.2f}x (goal <= 1.1x)")
    print(f"  farsound.render alone (no files)  {alone:7.3f} s   ratio {alone / renderer:.2f}x")


def batch_on_one_and_two_workers(folder, files, seconds, runs):
    """The two clusters taken in turn, run after run, each up alone while it is timed (an idle cluster's scheduler,
    nannies and heartbeats would take from the other's two cores); start-up and a warm-up task are not timed."""
    from distributed import Client, LocalCluster

    from farsound.batch import render_ladder

    clips = folder / "clips"
    clips.mkdir()
    for i in range(files):
        soundfile.write(clips / f"clip{i}.wav", noise_and_tone(seconds, 10 + i), RATE, subtype="FLOAT")
    distances = ["30m", "300m"]
    timings = {1: [], 2: []}
    for _ in range(runs):
        for workers in (1, 2):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0",
                              silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
                render_ladder(client, clips / "clip0.wav", folder / "warm-up", distances[:1], overwrite=True)
                start = time.perf_counter()
                result = render_ladder(client, clips, folder / f"far{workers}", distances, overwrite=True, **AIR)
                timings[workers].append(time.perf_counter() - start)
                assert result.ok and len(result.written) == files * len(distances), result.failed
    one, two = min(timings[1]), min(timings[2])
    print(f"farsound.batch, {files} files of {seconds:g} s stereo x {len(distances)} distances = "
          f"{files * len(distances)} tasks (best of {runs}, taken in turn):")
    print(f"  one worker    {one:7.3f} s")
    print(f"  two workers   {two:7.3f} s   {one / two:.2f}x faster (goal >= 1.7x)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(pathlib.Path(__file__).resolve().parents[1] / "build"),
                        help="the build tree with farsound-render and the VST3 plug-in (default: build/)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=30.0)
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build)
    tool = build / "tools" / "farsound-render"
    bundle = build / "Farsound_artefacts" / "Release" / "VST3" / "Farsound.vst3"
    for needed in (tool, bundle):
        if not needed.exists():
            sys.exit(f"{needed} is not built")
    print(f"{os.cpu_count()} cores; load average {os.getloadavg()[0]:.2f} at the start")
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        render_against_renderer(folder, tool, bundle, arguments.runs)
        batch_on_one_and_two_workers(folder, arguments.files, arguments.seconds, arguments.runs)
    print(f"load average {os.getloadavg()[0]:.2f} at the end")


if __name__ == "__main__":
    main()
