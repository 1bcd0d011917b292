"""Shared helpers: the module under test and the command-line renderer it must agree with."""

import os
import pathlib
import subprocess

import numpy as np
import pytest
import soundfile

REPO = pathlib.Path(__file__).resolve().parents[2]


def _built(variable, default):
    """What ctest names in the environment (which must exist), else the default build tree's."""
    if variable in os.environ:
        path = pathlib.Path(os.environ[variable])
        if not path.exists():
            pytest.fail(f"{variable} names {path}, which does not exist")
        return path
    path = REPO / "build" / default
    if not path.exists():
        pytest.skip(f"{path} is not built")
    return path


@pytest.fixture(scope="session")
def render_tool():
    """Renders through farsound-render and the VST3 bundle, as a user does on the command line."""
    tool = _built("FARSOUND_RENDER", "tools/farsound-render")
    bundle = _built("FARSOUND_VST3", "Farsound_artefacts/Release/VST3/Farsound.vst3")

    def run(tmp_path, audio, sample_rate, options):
        source = tmp_path / "in.wav"
        result = tmp_path / "out.wav"
        soundfile.write(source, audio, sample_rate, subtype="FLOAT")
        subprocess.run([str(tool), str(source), str(result), "--plugin", str(bundle), *options],
                       check=True, capture_output=True, timeout=300)
        rendered, rate = soundfile.read(result, dtype="float32", always_2d=audio.ndim == 2)
        assert rate == sample_rate
        return rendered

    return run


@pytest.fixture(scope="session")
def render_files():
    """farsound-render over files with options (a ladder: --out-dir, --distances), through the VST3 bundle."""
    tool = _built("FARSOUND_RENDER", "tools/farsound-render")
    bundle = _built("FARSOUND_VST3", "Farsound_artefacts/Release/VST3/Farsound.vst3")

    def run(inputs, options):
        return subprocess.run([str(tool), *map(str, inputs), "--plugin", str(bundle), "--quiet", *options],
                              capture_output=True, text=True, timeout=300)

    return run


def noise_and_tone(frames, channels, seed=7):
    """Noise and a tone: broadband, so every section of the cascade is heard."""
    rng = np.random.default_rng(seed)
    t = np.arange(frames) / 48000.0
    signal = 0.25 * rng.standard_normal((frames, channels)) + 0.3 * np.sin(2 * np.pi * 440.0 * t)[:, None]
    return signal.astype(np.float32)
