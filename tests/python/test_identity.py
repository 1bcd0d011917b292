"""render() gives the samples farsound-render gives through the VST3 plug-in, bit for bit."""

import numpy as np
import pytest

import farsound
from conftest import noise_and_tone

RATE = 48000

# (name, channels, seconds, render() settings, farsound-render options)
CASES = [
    ("steady Classic", 1, 0.6, dict(distance="1.5km", preset="London (Spring)"),
     ["--distance", "1.5km", "--preset", "London (Spring)"]),
    ("steady Precise", 2, 0.6,
     dict(distance=300, design="precise", altitude="1600m", gain="-3", temperature="68F", humidity=40, ground="water",
          source_height="3m", listener_height="4ft"),
     ["--distance", "300m", "--design", "precise", "--altitude", "1600m", "--gain", "-3", "--temperature", "68F",
      "--humidity", "40", "--ground", "water", "--source-height", "3m", "--listener-height", "4ft"]),
    ("path Classic", 2, 1.0, dict(path=["0s:500m", "0.5s:20m", "1s:500m"], dry_wet="80", distance_att=6),
     ["--path", "0s:500m,0.5s:20m,1s:500m", "--dry-wet", "80", "--distance-att", "6"]),
    ("path Precise with travel time", 1, 1.0, dict(path=["400m", "300m"], design="precise", travel="doppler"),
     ["--path", "400m,300m", "--design", "precise", "--travel", "doppler"]),
    ("pass-by Classic with travel time", 2, 1.0, dict(pass_by=("90km/h", "15m"), travel="doppler"),
     ["--pass-by", "90km/h,15m", "--travel", "doppler"]),
    ("pass-by Precise heard at a time, delay only", 1, 1.0,
     dict(pass_by=("25m/s", "10m", "0.3s"), travel="delay", design="precise"),
     ["--pass-by", "25m/s,10m@0.3s", "--travel", "delay", "--design", "precise"]),
]


@pytest.mark.parametrize("name, channels, seconds, settings, options", CASES, ids=[c[0] for c in CASES])
def test_render_matches_the_renderer_bit_for_bit(tmp_path, render_tool, name, channels, seconds, settings, options):
    audio = noise_and_tone(int(seconds * RATE), channels)
    if channels == 1:
        audio = audio[:, 0]
    expected = render_tool(tmp_path, audio, RATE, options)
    assert np.max(np.abs(expected)) > 0.01  # a sound, not silence
    rendered = farsound.render(audio, RATE, **settings)
    assert rendered.shape == expected.shape
    assert rendered.dtype == np.float32
    assert np.array_equal(rendered, expected), f"{name}: largest difference {np.max(np.abs(rendered - expected))}"
