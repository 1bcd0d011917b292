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


def best_of(runs, work):
    """The shortest of runs timings: the one least disturbed by other work on the machine."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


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
    module = best_of(runs, through_module)
    renderer = best_of(runs, through_renderer)
    alone = best_of(runs, render_only)
    print(f"60 s stereo, {', '.join(f'{k}={v}' for k, v in SETTINGS.items())} (best of {runs}):")
    print(f"  farsound-render file to file      {renderer:7.3f} s")
    print(f"  farsound.render file to file      {module:7.3f} s   ratio {module / renderer:.2f}x (goal <= 1.1x)")
    print(f"  farsound.render alone (no files)  {alone:7.3f} s   ratio {alone / renderer:.2f}x")


def batch_on_one_and_two_workers(folder, files, seconds, runs):
    from distributed import Client, LocalCluster

    from farsound.batch import render_ladder

    clips = folder / "clips"
    clips.mkdir()
    for i in range(files):
        soundfile.write(clips / f"clip{i}.wav", noise_and_tone(seconds, 10 + i), RATE, subtype="FLOAT")
    distances = ["30m", "300m"]
    timings = {}
    for workers in (1, 2):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0",
                          silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
            out = folder / f"far{workers}"
            render_ladder(client, clips / "clip0.wav", out, distances[:1], overwrite=True)  # the workers warmed up

            def ladder():
                result = render_ladder(client, clips, out, distances, overwrite=True, **AIR)
                assert result.ok and len(result.written) == files * len(distances), result.failed

            timings[workers] = best_of(runs, ladder)
    tasks = files * len(distances)
    print(f"farsound.batch, {files} files of {seconds} s stereo x {len(distances)} distances = {tasks} tasks "
          f"(best of {runs}):")
    print(f"  one worker    {timings[1]:7.3f} s")
    print(f"  two workers   {timings[2]:7.3f} s   {timings[1] / timings[2]:.2f}x faster (goal >= 1.7x)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(pathlib.Path(__file__).resolve().parents[1] / "build"),
                        help="the build tree with farsound-render and the VST3 plug-in (default: build/)")
    parser.add_argument("--runs", type=int, default=3)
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
