"""farsound.batch: a ladder as Dask tasks on a local cluster of worker processes gives farsound-render's ladder, file
for file and bit for bit; bad files fail by name while the rest are written; existing outputs are skipped unless
overwritten; a worker killed while it renders leaves no partial file."""

import logging
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time

import dask
import numpy as np
import pytest
import soundfile
from distributed import Client, LocalCluster

import farsound
from conftest import noise_and_tone
from farsound.batch import render_ladder

# The Debian release's distributed drives tornado's event loop in a way this tornado deprecates.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

RATE = 48000
SETTINGS = ["--temperature", "5C", "--humidity", "40", "--design", "precise", "--travel", "delay"]


def local_cluster():
    return LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                        silence_logs=logging.ERROR)


@pytest.fixture(scope="module")
def cluster():
    with local_cluster() as running, Client(running) as client:
        yield running, client


def run_batch(*arguments):
    return subprocess.run([sys.executable, "-m", "farsound.batch", *map(str, arguments)],
                          capture_output=True, text=True, timeout=300)


def clips(folder):
    """Three short clips (stereo float, mono 16-bit, 24-bit FLAC), a text file named .wav and a 3-channel file."""
    folder.mkdir()
    soundfile.write(folder / "door.wav", noise_and_tone(int(0.4 * RATE), 2), RATE, subtype="FLOAT")
    soundfile.write(folder / "bell.flac", noise_and_tone(int(0.3 * RATE), 2, seed=5), RATE, subtype="PCM_24")
    soundfile.write(folder / "step.wav", noise_and_tone(int(0.3 * RATE), 1, seed=3)[:, 0], RATE, subtype="PCM_16")
    (folder / "notes.wav").write_text("not audio\n")
    soundfile.write(folder / "three.wav", noise_and_tone(4800, 3), RATE, subtype="FLOAT")
    return folder


def test_ladder_is_the_renderers_and_bad_files_fail_by_name(tmp_path, cluster, render_files):
    folder = clips(tmp_path / "sfx")
    expected = tmp_path / "expected"
    rendered = render_files([folder / "bell.flac", folder / "door.wav", folder / "step.wav"],
                            ["--out-dir", expected, "--distances", "30m,300m,1.5km", *SETTINGS])
    assert rendered.returncode == 0, rendered.stderr

    out = tmp_path / "far"
    batch = run_batch(folder, "--out-dir", out, "--distances", "30m,300m,1.5km", *SETTINGS,
                      "--scheduler", cluster[0].scheduler_address)
    assert batch.returncode == 1, batch.stderr
    assert f"{folder / 'notes.wav'}: Error opening" in batch.stderr
    assert f"{folder / 'three.wav'}: audio: 3 channels; farsound takes mono or stereo" in batch.stderr
    assert "wrote 9 of 15 files, 6 failed" in batch.stderr

    # The same names (no partial file, nothing for the bad files), formats and samples.
    assert sorted(os.listdir(out)) == sorted(os.listdir(expected))
    assert len(os.listdir(out)) == 9
    for name in os.listdir(expected):
        want, want_rate = soundfile.read(expected / name, dtype="float32")
        got, got_rate = soundfile.read(out / name, dtype="float32")
        assert got_rate == want_rate and got.shape == want.shape, name
        assert np.array_equal(got, want), f"{name}: largest difference {np.max(np.abs(got - want))}"
        assert soundfile.info(str(out / name)).subtype == ("PCM_24" if name.endswith(".flac") else "FLOAT")


def test_existing_outputs_are_skipped_unless_overwritten(tmp_path, cluster):
    folder = clips(tmp_path / "sfx")
    (folder / "notes.wav").unlink()
    (folder / "bell.flac").unlink()
    out = tmp_path / "far"
    distances = ["30m", "1.5km"]

    first = render_ladder(cluster[1], folder, out, distances, humidity="40%")
    assert [(pathlib.Path(o.input).name, o.state) for o in first.outcomes] == [
        ("door.wav", "written"), ("door.wav", "written"), ("step.wav", "written"), ("step.wav", "written"),
        ("three.wav", "failed"), ("three.wav", "failed")]
    assert not first.ok and "3 channels" in first.failed[0].reason
    assert sorted(os.listdir(out)) == ["door@1.5km.wav", "door@30m.wav", "step@1.5km.wav", "step@30m.wav"]
    (folder / "three.wav").unlink()
    files = {name: os.stat(out / name).st_ino for name in os.listdir(out)}

    again = render_ladder(cluster[1], folder, out, distances, humidity="40%")
    assert again.ok and len(again.skipped) == 4 and not again.written
    assert {name: os.stat(out / name).st_ino for name in os.listdir(out)} == files

    # Each output is replaced by a new file, renamed into place.
    replaced = run_batch(folder, "--out-dir", out, "--distances", "30m,1.5km", "--humidity", "40%", "--overwrite",
                         "--scheduler", cluster[0].scheduler_address)
    assert replaced.returncode == 0, replaced.stderr
    assert "wrote 4 of 4 files" in replaced.stderr
    inodes = {name: os.stat(out / name).st_ino for name in os.listdir(out)}
    assert inodes.keys() == files.keys() and all(inodes[name] != files[name] for name in files)


# (settings, distances, message): refused before anything renders.
PLAN_ERRORS = [
    (dict(), ["1km", "0.621371mi"], "distances: 1km is given twice"),
    (dict(), ["30m", "3parsecs"], "distance: unknown distance unit 'parsecs'"),
    (dict(temperature="500F"), ["30m"], "temperature: temperature must be"),
    (dict(distance="3km"), ["30m"], "distance: a ladder sets the distance"),
]


@pytest.mark.parametrize("settings, distances, message", PLAN_ERRORS)
def test_bad_settings_and_distances_are_refused_before_rendering(tmp_path, settings, distances, message):
    with pytest.raises(ValueError, match=message):
        render_ladder(None, tmp_path, tmp_path / "far", distances, **settings)
    assert not (tmp_path / "far").exists() or not os.listdir(tmp_path / "far")


def test_the_command_refuses_bad_settings_with_a_usage_error(tmp_path):
    refused = run_batch(tmp_path, "--out-dir", tmp_path / "far", "--distances", "30m", "--design", "fuzzy")
    assert refused.returncode == 2
    assert "design: " in refused.stderr


def partial_files(folder):
    return [name for name in os.listdir(folder) if name.endswith(".part")]


@pytest.mark.parametrize("allowed_failures", [0, 3], ids=["no retry: KilledWorker", "retried on another worker"])
def test_a_worker_killed_while_rendering_leaves_no_partial_file(tmp_path, allowed_failures):
    source = tmp_path / "long.wav"
    audio = noise_and_tone(40 * RATE, 2)  # rendered in about a second: long enough to be caught rendering
    soundfile.write(source, audio, RATE, subtype="FLOAT")
    out = tmp_path / "far"
    settings = dict(design="precise", travel="doppler")

    with dask.config.set({"distributed.scheduler.allowed-failures": allowed_failures}), \
            local_cluster() as running, Client(running) as client:
        client.wait_for_workers(2, timeout=120)
        pids = client.run(os.getpid)
        outcome = {}
        batch = threading.Thread(target=lambda: outcome.update(
            result=render_ladder(client, [source], out, ["3km"], **settings)))
        batch.start()
        # The task's partial file appears when it starts rendering; end that worker's process.
        deadline = time.monotonic() + 120
        while not (out.exists() and partial_files(out)) and time.monotonic() < deadline:
            time.sleep(0.01)
        assert partial_files(out), "the render never started"
        busy = [address for address, keys in client.processing().items() if keys]
        assert len(busy) == 1
        os.kill(pids[busy[0]], signal.SIGKILL)
        batch.join(timeout=240)
        assert not batch.is_alive()
        # How often the scheduler gave the task to a worker: once more after the kill, when it may.
        attempts = client.run_on_scheduler(
            lambda dask_scheduler: sum(t.finish == "processing" for t in dask_scheduler.transition_log))

    assert partial_files(out) == []
    (result,) = outcome["result"].outcomes
    assert result.input == str(source)
    if allowed_failures == 0:
        assert attempts == 1
        assert result.state == "failed" and "KilledWorker" in result.reason
        assert os.listdir(out) == []
    else:
        assert attempts == 2
        assert result.state == "written"
        got, _ = soundfile.read(out / "long@3km.wav", dtype="float32")
        assert np.array_equal(got, farsound.render(audio, RATE, distance="3km", **settings))
